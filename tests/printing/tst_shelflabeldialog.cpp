// The shelf-label dialog, driven as a cashier would: searching the local goods, paging, ticking
// rows and printing them (recorded through the slip interface, and once for real to PDF), with
// the messages for nothing ticked, an unusable template, no default printer and an unreadable
// database.
#include "core/ReportPaging.h"
#include "dialogs/POS_LabelPrint.h"
#include "printing/ShelfLabelSearch.h"
#include "storage/goodsqueries.h"
#include "support/dialogdriver.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The two fields, in document order, are the labelFields list printsTickedRows expects for every
// label. Tests write this under the relative name PrintLabel.xml, the name the dialog's template
// messages quote.
const QByteArray TEMPLATE = R"(<template>
  <f name="nameText" x="4" y="20"/>
  <f name="codeText" x="4" y="50"/>
</template>
)";

// Returns false if the file cannot be opened or fewer bytes are written; callers wrap it in
// QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds one goods record. A null number or name leaves that column out entirely, which is how
// matching seeds goods with no NUMBER or no NAME. The keys in more are inserted last, so they can
// add columns or replace any earlier one.
QJsonObject goods(const QString &id, const QJsonValue &number, const QJsonValue &name,
    const QJsonObject &more = QJsonObject())
{
    QJsonObject columns { { "ID", id } };
    if (!number.isNull())
        columns.insert("NUMBER", number);
    if (!name.isNull())
        columns.insert("NAME", name);
    for (auto it = more.begin(); it != more.end(); ++it)
        columns.insert(it.key(), it.value());
    return columns;
}

} // namespace

// Each test seeds goods into the catalogue, drives the dialog's widgets by object name (typing,
// clicking buttons, ticking row checkboxes), then reads the tree, the footer labels, recorded slip
// calls, PDF jobs or answered message boxes.
class TestShelfLabelDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The goods database the dialog searches is pos.db in this directory, as
        // unreadableDatabase shows, so the directory must exist before the catalogue.
        m_dir.reset(new TempAppDir);
        m_catalogue.reset(new SeededCatalogue);
        QVERIFY2(m_catalogue->ok(), qPrintable(m_catalogue->error()));
        // Every seeded item is filed under category 1, so the category has to exist first.
        QVERIFY(m_catalogue->addCategory(1, "饮料"));
        // The dialog is built before any goods are added; a search reads the database when its
        // button is clicked.
        m_dialog.reset(new POS_LabelPrint);
    }
    void cleanup()
    {
        // Clears message answers still armed, so one cannot answer a box in the next test. The
        // dialog is then destroyed before the catalogue and the directory it reads from.
        DialogDriver::reset();
        m_dialog.reset();
        m_catalogue.reset();
        m_dir.reset();
    }

    // Column 0 holds the tick box and columns 1 to 8 the goods texts. With no search yet, the
    // footer still shows one page.
    void startsEmpty()
    {
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(tree()->columnCount(), 9);
        QCOMPARE(text("lineEdit_pageCount"), QStringLiteral("10"));
        QCOMPARE(text("lineEdit_pageNumber"), QStringLiteral("1"));
        QCOMPARE(labelText("label_totalCount"), QStringLiteral("0"));
        QCOMPARE(labelText("label_pageTotalNumber"), QStringLiteral("1"));
    }

    // Both fields empty list every item except ids 2 and 3, which lack a number or a name. X9
    // comes first although it was added last; it is the only item given an ORDER_INDEX. "abc"
    // matches "ABC1" and "xabcx": any position, any case. With both texts filled, a row must match
    // both. Quote and SQL-like text is matched as plain characters; it finds nothing and raises no
    // error.
    void matching_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("numbers");

        QTest::newRow("both empty: NULL number or name never listed")
            << ""
            << "" << QStringList { "X9", "ABC1", "xabcx", "O'K" };
        QTest::newRow("abc finds ABC, anywhere") << "abc"
                                                 << "" << QStringList { "ABC1", "xabcx" };
        QTest::newRow("by name") << ""
                                 << "乐" << QStringList { "ABC1", "xabcx" };
        QTest::newRow("both texts") << "abc"
                                    << "百事" << QStringList { "xabcx" };
        QTest::newRow("an apostrophe is a character") << "'"
                                                      << "" << QStringList { "O'K" };
        QTest::newRow("quotes and SQL are just text") << "' OR 1=1 --"
                                                      << "" << QStringList {};
    }
    // Seeds six goods covering a missing number, a missing name, mixed case, an apostrophe and an
    // ORDER_INDEX, then searches and compares the item numbers shown.
    void matching()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QStringList, numbers);
        QVERIFY(m_catalogue->addItem(goods("1", "ABC1", "可口可乐"), 1));
        QVERIFY(m_catalogue->addItem(goods("2", QJsonValue::Null, "无货号"), 1));
        QVERIFY(m_catalogue->addItem(goods("3", "NONAME", QJsonValue::Null), 1));
        QVERIFY(m_catalogue->addItem(goods("4", "xabcx", "百事可乐"), 1));
        QVERIFY(m_catalogue->addItem(goods("5", "O'K", "好"), 1));
        QVERIFY(m_catalogue->addItem(goods("6", "X9", "排第一", { { "ORDER_INDEX", 1 } }), 1));
        setText("ledt_number", number);
        setText("ledt_name", name);
        click("btn_search");
        QCOMPARE(shownNumbers(), numbers);
        // The total label counts every match, and with at most six it equals the rows shown.
        QCOMPARE(labelText("label_totalCount"), QString::number(numbers.size()));
    }

    // A row shows the goods columns and carries the item record the label prints from.
    void rowContents()
    {
        // The expected item record has no ID but has MEMBER_PRICE2 as 0. The comparison is exact,
        // so any extra or missing key fails it. SPEC_CODE is carried in the record but shown in
        // none of columns 1 to 8.
        QVERIFY(
            m_catalogue->addItem(goods("1", "6901", "可乐",
                                     { { "UOM", "瓶" }, { "UNIT_PRICE", 3.5 },
                                         { "MEMBER_PRICE1", 3 }, { "BRAND_NAME", "百事" },
                                         { "PLACE_OF_ORIGIN", "上海" }, { "SPEC_CODE", "330ml" } }),
                1));
        click("btn_search");
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *row = tree()->topLevelItem(0);
        QStringList cells;
        for (int column = 1; column < 9; ++column)
            cells.append(row->text(column));
        // Prices print with two decimals, and the absent second member price shows as "0.00".
        QCOMPARE(
            cells, (QStringList { "6901", "可乐", "瓶", "3.50", "3.00", "0.00", "百事", "上海" }));
        const QJsonObject item = row->data(0, Qt::UserRole).toJsonObject();
        QCOMPARE(item,
            (QJsonObject { { "NAME", "可乐" }, { "NUMBER", "6901" }, { "UOM", "瓶" },
                { "SPEC_CODE", "330ml" }, { "PLACE_OF_ORIGIN", "上海" }, { "BRAND_NAME", "百事" },
                { "UNIT_PRICE", 3.5 }, { "MEMBER_PRICE1", 3 }, { "MEMBER_PRICE2", 0 } }));
        // The tick box is a widget placed on column 0, not the item's check state.
        const auto *tick = qobject_cast<QCheckBox *>(tree()->itemWidget(row, 0));
        QVERIFY(tick);
        QCOMPARE(tick->size(), QSize(60, 40));
    }

    // 25 matches: what each paging step shows, as "page/pages: first..last".
    void paging_data()
    {
        // A step holding "=" types the text after the first "=" into the named field; any other
        // step clicks the named button. Worked numbers: 25 goods at 10 a page make 3 pages, and
        // page 3 holds G21..G25. At 20 a page there are 2 pages. Page 7 typed, then previous,
        // lands on the last page, 3. Page size 0 shows no rows on page 1 of 1, while the total
        // stays 25.
        QTest::addColumn<QStringList>("steps"); // "button" or "field=text"
        QTest::addColumn<QString>("shown");

        QTest::newRow("search") << QStringList {} << "1/3: G01..G10";
        QTest::newRow("next, next") << QStringList { "btn_next", "btn_next" } << "3/3: G21..G25";
        QTest::newRow("next on the last page does nothing")
            << QStringList { "btn_end", "btn_next" } << "3/3: G21..G25";
        QTest::newRow("previous on page 1 does nothing")
            << QStringList { "btn_previous" } << "1/3: G01..G10";
        QTest::newRow("end, then first")
            << QStringList { "btn_end", "btn_first" } << "1/3: G01..G10";
        QTest::newRow("page size 20, next")
            << QStringList { "lineEdit_pageCount=20", "btn_next" } << "2/2: G21..G25";
        QTest::newRow("page 7 typed, previous")
            << QStringList { "lineEdit_pageNumber=7", "btn_previous" } << "3/3: G21..G25";
        QTest::newRow("page size 0")
            << QStringList { "lineEdit_pageCount=0", "btn_search" } << "1/1: none";
        QTest::newRow("a new search starts at page 1")
            << QStringList { "btn_end", "btn_search" } << "1/3: G01..G10";
    }
    void paging()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        for (int i = 1; i <= 25; ++i) {
            // Zero-padded to two digits, so the numbers run G01 to G25.
            const QString number = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(m_catalogue->addItem(goods(QString::number(i), number, "商品" + number), 1));
        }
        click("btn_search");
        for (const QString &step : steps) {
            if (step.contains('='))
                setText(step.section('=', 0, 0), step.section('=', 1));
            else
                click(step);
        }
        const QStringList numbers = shownNumbers();
        // "none" stands for an empty page, as with page size 0.
        const QString rows = numbers.isEmpty()
            ? QStringLiteral("none")
            : numbers.first() + QStringLiteral("..") + numbers.last();
        QCOMPARE(QStringLiteral("%1/%2: %3")
                     .arg(text("lineEdit_pageNumber"), labelText("label_pageTotalNumber"), rows),
            shown);
        QCOMPARE(labelText("label_totalCount"), QStringLiteral("25"));
    }

    // The buttons follow the footer's page state: figures written over its labels change nothing.
    void pagingFollowsTheStateNotTheLabels()
    {
        for (int i = 1; i <= 25; ++i) {
            const QString number = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(m_catalogue->addItem(goods(QString::number(i), number, "商品" + number), 1));
        }
        click("btn_search");
        // Overwriting the labels must not change paging. next still reaches page 2 (G11 first),
        // end still reaches page 3, and each move writes the labels back from the stored state.
        m_dialog->findChild<QLabel *>("label_pageTotalNumber")->setText("1");
        m_dialog->findChild<QLabel *>("label_totalCount")->setText("0");
        click("btn_next");
        QCOMPARE(text("lineEdit_pageNumber"), QStringLiteral("2"));
        QCOMPARE(shownNumbers().first(), QStringLiteral("G11"));
        m_dialog->findChild<QLabel *>("label_totalCount")->setText("0");
        click("btn_end");
        QCOMPARE(text("lineEdit_pageNumber"), QStringLiteral("3"));
        QCOMPARE(labelText("label_pageTotalNumber"), QStringLiteral("3"));
        QCOMPARE(labelText("label_totalCount"), QStringLiteral("25"));
    }

    void pagingArithmetic()
    {
        // 25 goods shown 10 a page: three pages; a page size typed since then bounds the targets.
        ReportPaging::PageState state(ReportPaging::Presses::OnlyWhenTheyMove);
        state.showPage(25, 10);
        const std::optional<int> none;
        QCOMPARE(state.previous(1, 10), none);
        QCOMPARE(state.previous(7, 10), std::optional<int>(3));
        QCOMPARE(state.next(3, 10), none);
        QCOMPARE(state.next(1, 20), std::optional<int>(2));
        QCOMPARE(state.first(1), none);
        QCOMPARE(state.last(3, 10), none);
        QCOMPARE(state.last(1, 10), std::optional<int>(3));
    }

    void ticksClearedByPaging()
    {
        // 15 goods fill two pages at 10 a page.
        QVERIFY(m_catalogue->addItems(1, 15, 100, "商品"));
        click("btn_search");
        tick(0);
        tick(2);
        QCOMPARE(tickedRows(), (QList<int> { 0, 2 }));
        // Changing page rebuilds the rows, and ticks are not carried over, not even when coming
        // back to page 1.
        click("btn_next");
        QCOMPARE(tickedRows(), QList<int> {});
        click("btn_previous");
        QCOMPARE(tree()->topLevelItemCount(), 10);
        QCOMPARE(tickedRows(), QList<int> {});
    }

    // Each ticked row becomes a label of its own on the default printer, in list order; the ticks
    // stay.
    void printsTickedRows()
    {
        QVERIFY(writeFile("PrintLabel.xml", TEMPLATE));
        QVERIFY(m_catalogue->addItems(1, 5, 100, "商品"));
        // The printing goes to the recording, but the target still supplies a default printer; the
        // messages test shows that without one, nothing prints.
        PdfPrintTarget target;
        target.defaultPrinter = QStringLiteral("Label40x30");
        RecordingSlipPrinting recording;
        click("btn_search");
        // Ticked in the order 3, 0, 1, yet the labels follow list order: rows 0, 1, 3 are the
        // goods named 商品1, 商品2 and 商品4.
        tick(3);
        tick(0);
        tick(1);
        click("btn_print");
        QCOMPARE(recording.slips(),
            (QStringList { "printShelfLabel", "printShelfLabel", "printShelfLabel" }));
        QStringList names;
        for (const RecordingSlipPrinting::Call &call : recording.calls) {
            names.append(call.item.value("NAME").toString());
            // The dialog names no printer, leaving the default to the printing side.
            QCOMPARE(call.printerName, QString());
            QCOMPARE(call.labelFields, (QStringList { "nameText", "codeText" }));
        }
        QCOMPARE(names, (QStringList { "商品1", "商品2", "商品4" }));
        QCOMPARE(tickedRows(), (QList<int> { 0, 1, 3 }));
        // A print that succeeds shows no message box.
        QCOMPARE(DialogDriver::pendingCount(), 0);
    }

    // The real labels: one PDF job per ticked row on the default label printer.
    void printsToTheDefaultPrinter()
    {
        // No recording here, so real PDF jobs are made, one per ticked row.
        QVERIFY(writeFile("PrintLabel.xml", TEMPLATE));
        QVERIFY(m_catalogue->addItems(1, 3, 100, "商品"));
        PdfPrintTarget target;
        target.defaultPrinter = QStringLiteral("Label40x30");
        click("btn_search");
        tick(0);
        tick(2);
        click("btn_print");
        QCOMPARE(target.jobPrinters(), (QStringList { "Label40x30", "Label40x30" }));
        // The second job is the third item, ticked at row 2; its number N102 must appear on the
        // label.
        QVERIFY(pdfText(target.jobFiles().at(1)).contains("商品3"));
        QVERIFY(pdfText(target.jobFiles().at(1)).contains("N102"));
    }

    void messages_data()
    {
        QTest::addColumn<bool>("tickRow");
        // QByteArray() is null, so no file is written. An empty but non-null array would write an
        // empty file instead.
        QTest::addColumn<QByteArray>("templateXml"); // null: no file
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<QString>("message");

        QTest::newRow("none ticked") << false << TEMPLATE << "Label40x30"
                                     << "请先选择商品!";
        // The text is matched by contains, so this row also checks the reason after the file name,
        // while the malformed row checks only the prefix.
        QTest::newRow("no template") << true << QByteArray() << "Label40x30"
                                     << "PrintLabel.xml 无法使用: 文件不存在";
        QTest::newRow("malformed template")
            << true << QByteArray("<template><f name='nameText'>") << "Label40x30"
            << "PrintLabel.xml 无法使用";
        QTest::newRow("no default printer") << true << TEMPLATE << ""
                                            << "没有默认打印机,标签未打印";
        // The default printer "Gone" cannot print, so the count message reports 1 failed out of 1
        // and no job is recorded.
        QTest::newRow("printer fails") << true << TEMPLATE << "Gone"
                                       << "1张标签打印失败(共1张)";
    }
    // Row 1 is ticked, the second of the two goods. The answer is armed before the click so it can
    // answer the box the click opens. It must then have seen the expected title and text.
    void messages()
    {
        QFETCH(bool, tickRow);
        QFETCH(QByteArray, templateXml);
        QFETCH(QString, defaultPrinter);
        QFETCH(QString, message);
        if (!templateXml.isNull())
            QVERIFY(writeFile("PrintLabel.xml", templateXml));
        QVERIFY(m_catalogue->addItems(1, 2, 100, "商品"));
        PdfPrintTarget target;
        target.defaultPrinter = defaultPrinter;
        click("btn_search");
        if (tickRow)
            tick(1);
        auto answer = DialogDriver::answerMessage();
        click("btn_print");
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, QStringLiteral("提示"));
        QVERIFY2(answer->text.contains(message), qPrintable(answer->text));
        QCOMPARE(target.jobCount(), 0);
        // The dialog goes on as before.
        QCOMPARE(tree()->topLevelItemCount(), 2);
    }

    void unreadableDatabase()
    {
        QVERIFY(m_catalogue->addItems(1, 2, 100, "商品"));
        click("btn_search");
        QCOMPARE(tree()->topLevelItemCount(), 2);
        // Called before pos.db is overwritten; the next search then has to read the broken file.
        closeGoodsLookups();
        // 4096 bytes of 'x' are not a database, so the search must fail.
        QVERIFY(writeFile(m_dir->appPath("pos.db"), QByteArray(4096, 'x')));
        auto answer = DialogDriver::answerMessage();
        click("btn_search");
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // A failed search shows a message, empties the list and resets the total to 0.
        QVERIFY2(answer->text.startsWith("查询商品失败"), qPrintable(answer->text));
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(labelText("label_totalCount"), QStringLiteral("0"));
        // Still usable: leaving works.
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        click("btn_cancel");
        QCOMPARE(finished.count(), 1);
        // Cancel still closes the dialog, with result 0 (rejected).
        QCOMPARE(finished.first().first().toInt(), 0);
    }

private:
    // Each helper finds its widget by object name on the dialog under test.
    QTreeWidget *tree() const { return m_dialog->findChild<QTreeWidget *>("treeWidget"); }
    QString text(const char *name) const { return m_dialog->findChild<QLineEdit *>(name)->text(); }
    QString labelText(const char *name) const
    {
        return m_dialog->findChild<QLabel *>(name)->text();
    }
    // Text that survives a Latin-1 round trip is typed key by key, so the field's own key handling
    // runs. Other text is inserted directly. The final check fails if the field did not keep
    // exactly the text given.
    void setText(const QString &name, const QString &value)
    {
        auto *edit = m_dialog->findChild<QLineEdit *>(name);
        QVERIFY(edit);
        edit->clear();
        // Typed where the keys exist; Chinese comes from an input method.
        if (QString::fromLatin1(value.toLatin1()) == value)
            QTest::keyClicks(edit, value);
        else
            edit->insert(value);
        QCOMPARE(edit->text(), value);
    }
    // A QVERIFY inside a helper returns only from the helper; the test is marked failed and the
    // caller carries on.
    void click(const QString &name)
    {
        auto *button = m_dialog->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    // Clicks the box as a user would, so its signals fire, rather than setting the state directly.
    void tick(int row)
    {
        auto *box = qobject_cast<QCheckBox *>(tree()->itemWidget(tree()->topLevelItem(row), 0));
        QVERIFY(box);
        box->click();
    }
    // Returns the indices, on the current page, of rows whose tick box is checked.
    QList<int> tickedRows() const
    {
        QList<int> rows;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            auto *box = qobject_cast<QCheckBox *>(tree()->itemWidget(tree()->topLevelItem(i), 0));
            if (box && box->isChecked())
                rows.append(i);
        }
        return rows;
    }
    // Column 1 holds the item number, the value matching and paging compare.
    QStringList shownNumbers() const
    {
        QStringList numbers;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            numbers.append(tree()->topLevelItem(i)->text(1));
        return numbers;
    }

    // The app directory; pos.db for the goods searches lives in it.
    std::unique_ptr<TempAppDir> m_dir;
    // The seeded goods; category 1 is added to it in init.
    std::unique_ptr<SeededCatalogue> m_catalogue;
    // The dialog under test; cleanup releases the three fields in reverse order of creation.
    std::unique_ptr<POS_LabelPrint> m_dialog;
};

POS_TEST_APP_MAIN(TestShelfLabelDialog)

#include "tst_shelflabeldialog.moc"
