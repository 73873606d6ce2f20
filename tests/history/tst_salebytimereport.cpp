// The sales by time: the sums over the stored orders (largest first, by channel, the item and
// category filters, returns, quantities added before rounding, the range of whole days), a storage
// failure that still ends the search, and the window driven as a cashier would (filters filled,
// the time of day ignored, "查无数据", the close refused while the worker runs, printing the rows
// as shown).
#include "dialogs/OperationMessageDlg.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_SaleByTime.h"
#include "history/SaleByTime.h"
#include "historyfixtures.h"
#include "reportwindow.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "support/dialogdriver.h"
#include "support/poolblocker.h"
#include "support/recordingslipprinting.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace HistoryFixtures;

// Registers the filter type with Qt's meta-type system so the data table in sums_data can hold it
// in a column and sums() can read it back with QFETCH.
Q_DECLARE_METATYPE(SaleByTime::Filter)

namespace {

// Every order time and the test clock are built through this helper, so day 12 acts as "today" and
// day 11 as the day before, all in the time zone set in initTestCase.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// An order of the lines {itemId, name, quantity}, with the channel when one is given.
QJsonObject order(const QVector<OrderLineCreateRequest> &lines, const QString &channel = QString())
{
    // Every order is paid with the same single cash entry, so only its lines and its channel
    // differ between tests.
    QJsonObject content = saleContent(lines, { "CASH:CASH:1" });
    // An empty channel leaves "channelName" out of the head; that is how these tests model an
    // order sold through no channel.
    return channel.isEmpty() ? content : withHead(content, "channelName", channel);
}

// With no arguments this is the widest search over the seeded day 12: every channel, item and
// category, with the first and last day both 12. Callers pass only the arguments that a case
// narrows.
SaleByTime::Filter filter(const QString &channel = SaleByTime::ALL,
    const QString &itemText = SaleByTime::ALL, const QString &itemId = QString(),
    const QString &category = SaleByTime::ALL, const QDate &start = QDate(2026, 12, 12),
    const QDate &end = QDate(2026, 12, 12))
{
    SaleByTime::Filter f;
    f.channel = channel;
    f.itemText = itemText;
    // Stays empty unless an entry was picked from the list; the cases show that a picked id must
    // agree with itemText for any row to match.
    f.itemId = itemId;
    f.category = category;
    f.first = start;
    f.last = end;
    return f;
}

// Rows as "number|name|quantity|category|channel", the quantity as the list shows it.
QStringList texts(const QVector<SaleByTime::Row> &rows)
{
    // The quantity goes through SaleByTime::quantityText, so the comparisons see the rounded text
    // the list shows. For example, 0.4 + 0.4 is summed to 0.8 and shown as "1".
    QStringList out;
    for (const SaleByTime::Row &row : rows)
        out.append(QStringList { row.itemNumber, row.itemName,
            SaleByTime::quantityText(row.quantity), row.categoryName, row.channelName }
                       .join('|'));
    return out;
}

// Reads the first five columns of each top-level row in the same order as the other overload, so
// rows in the window and rows computed directly compare as the same strings.
QStringList texts(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells.append(tree->topLevelItem(i)->text(column));
        out.append(cells.join('|'));
    }
    return out;
}

// Ends the next notice at once and keeps its text.
DialogDriver::AnswerPtr answerNotice()
{
    // The handler takes the next modal OperationMessageDlg. It copies the text of "label_text"
    // into the answer, then done(0) closes the notice so the code that opened it can go on.
    return DialogDriver::onModal<OperationMessageDlg>(
        [](OperationMessageDlg *notice, DialogDriver::Answer &answer) {
            if (auto *label = notice->findChild<QLabel *>("label_text"))
                answer.text = label->text();
            notice->done(0);
        });
}

} // namespace

// Each test slot starts from a new environment, catalogue and clock made in init and dropped in
// cleanup, so orders stored by one test never reach another.
class TestSaleByTimeReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutFixtures::CheckoutEnvironment> env;
    // Holds the database the report reads through posDbConnection(); its addCategory, addItem and
    // addOrder calls write the rows the tests expect to see summed.
    std::unique_ptr<SeededCatalogue> db;
    // Fixed at 18:00 on day 12; the window test expects its default range to run from 00:00 to
    // 18:00 on that day.
    std::unique_ptr<TestClock> clock;
    // Set back to 1 in init, so the orders of each test get ids counted from 1 again.
    qint64 nextOrderId = 1;

    void store(const QJsonObject &content, const QDateTime &time)
    {
        // If the insert fails, QVERIFY2 reports the database error and returns from this helper
        // only. The id has already advanced, so the next order still gets a new id.
        QVERIFY2(db->addOrder(nextOrderId++, content, time), qPrintable(db->error()));
    }

    // The catalogue: 可乐 (饮料), 薯片 (零食), 矿泉水 linked to a category that does not exist;
    // on the 12th two orders sell 薯片 2 and 矿泉水 7 (no channel), then 可乐 10 (美团); on the
    // 11th 可乐 5 (美团).
    void seedShop()
    {
        QVERIFY(db->addCategory(1, "饮料"));
        QVERIFY(db->addCategory(2, "零食"));
        QVERIFY(db->addItem({ { "ID", "1001" }, { "NAME", "可乐" } }, 1));
        QVERIFY(db->addItem({ { "ID", "1002" }, { "NAME", "薯片" } }, 2));
        // Category 99 is never added, so 矿泉水 sums with an empty category name, as in the
        // "N1003|矿泉水|7||" rows below.
        QVERIFY(db->addItem({ { "ID", "1003" }, { "NAME", "矿泉水" } }, 99));
        store(order({ goods("1001", "可乐", 10, 3) }, "美团"), at(12, 9));
        store(order({ goods("1002", "薯片", 2, 6), goods("1003", "矿泉水", 7, 2) }), at(12, 10));
        // This day-11 order counts only when the range starts on day 11; 可乐 then sums to 5 + 10 =
        // 15.
        store(order({ goods("1001", "可乐", 5, 3) }, "美团"), at(11, 9));
    }

    QStringList sums(const SaleByTime::Filter &f)
    {
        QVector<SaleByTime::Row> rows;
        const SqlResult result = SaleByTime::sumSales(posDbConnection(), f, &rows);
        // A failing query comes back as one "failed: …" entry, so QCOMPARE shows the error text
        // instead of an empty list that could look like "no rows".
        if (!result)
            return { "failed: " + result.text() };
        return texts(rows);
    }

    // Waits until the filters are filled (100 ms after construction).
    static void waitForFilters(POS_Dlg_SaleByTime &dialog)
    {
        auto *items = dialog.findChild<QComboBox *>("combox_itemName");
        QVERIFY(items);
        // QTRY_VERIFY keeps running the event loop until the item box has entries and the wait
        // label has been removed, which is when the worker's choices have arrived.
        QTRY_VERIFY(items->count() > 0 && !dialog.findChild<QLabel *>("lbl_wait"));
    }

    // Starts a search as the cashier does and waits for its rows: the window does not wait for
    // the worker, it goes on when the rows are in.
    static void search(POS_Dlg_SaleByTime &dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        // These two checks run straight after the click and before any event processing: the
        // search must already have started and the wait label must already be shown.
        QVERIFY(dialog.isSearching());
        QVERIFY(dialog.findChild<QLabel *>("lbl_wait"));
        // Only now is the event loop run, until the worker's rows are in and the label is gone.
        QTRY_VERIFY(!dialog.isSearching() && !dialog.findChild<QLabel *>("lbl_wait"));
    }

private slots:
    void initTestCase()
    {
        // The zone is set before any date-time is built, so the local times from at() and the
        // report's day limits fall in one fixed zone whatever the machine uses.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile(); // failures are read back from the daily log
    }

    void init()
    {
        env = std::make_unique<CheckoutFixtures::CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(at(12, 18));
        nextOrderId = 1;
        seedShop();
    }

    void cleanup()
    {
        // A handler from answerNotice or onModal that no dialog used makes the test fail here, so
        // a notice that should have appeared cannot go unseen.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        // Released in the reverse order of creation: clock, then catalogue, then environment.
        clock.reset();
        db.reset();
        env.reset();
    }

    void sums_data()
    {
        QTest::addColumn<SaleByTime::Filter>("filter");
        QTest::addColumn<QStringList>("rows");
        // These expected rows end with an empty channel because, with every channel chosen, the
        // sums are per item only.
        const QString cola = "N1001|可乐|10|饮料|";
        const QString water = "N1003|矿泉水|7||";
        const QString chips = "N1002|薯片|2|零食|";
        // The quantities 10, 7 and 2 give the order: largest first.
        QTest::newRow("everything, largest first")
            << filter() << QStringList { cola, water, chips };
        // With one channel picked, rows are grouped by item and channel and the channel column is
        // filled; the order of 矿泉水 and 薯片, which has no channel, is left out.
        QTest::newRow("one channel: by item and channel, orders without one never match")
            << filter("美团") << QStringList { "N1001|可乐|10|饮料|美团" };
        QTest::newRow("a channel nobody sold through") << filter("饿了么") << QStringList();
        QTest::newRow("picked item: id and name")
            << filter(SaleByTime::ALL, "矿泉水", "1003") << QStringList { water };
        // The id 1003 belongs to 矿泉水, not 可乐, so the two conditions together match no line.
        QTest::newRow("picked id with another name matches nothing")
            << filter(SaleByTime::ALL, "可乐", "1003") << QStringList();
        QTest::newRow("typed name alone")
            << filter(SaleByTime::ALL, "薯片") << QStringList { chips };
        QTest::newRow("typed name of nothing sold")
            << filter(SaleByTime::ALL, "雪碧") << QStringList();
        // Text of blanks only counts as no item filter at all.
        QTest::newRow("blank item text filters nothing")
            << filter(SaleByTime::ALL, "  ") << QStringList { cola, water, chips };
        QTest::newRow("category") << filter(SaleByTime::ALL, SaleByTime::ALL, QString(), "零食")
                                  << QStringList { chips };
        // 矿泉水's category row is missing, so no category other than ALL can ever select it.
        QTest::newRow("a category row that is missing never matches")
            << filter(SaleByTime::ALL, "矿泉水", "1003", "饮料") << QStringList();
        // Days 11 to 12: 可乐 adds 5 + 10 = 15, while the others keep their day-12 sums.
        QTest::newRow("two days") << filter(
            SaleByTime::ALL, SaleByTime::ALL, QString(), SaleByTime::ALL, QDate(2026, 12, 11))
                                  << QStringList { "N1001|可乐|15|饮料|", water, chips };
        // A start after the end gives an empty result, not a failure.
        QTest::newRow("start after end") << filter(SaleByTime::ALL, SaleByTime::ALL, QString(),
            SaleByTime::ALL, QDate(2026, 12, 12), QDate(2026, 12, 11))
                                         << QStringList();
        QTest::newRow("a day without orders") << filter(SaleByTime::ALL, SaleByTime::ALL, QString(),
            SaleByTime::ALL, QDate(2026, 12, 10), QDate(2026, 12, 10))
                                              << QStringList();
    }

    void sums()
    {
        QFETCH(SaleByTime::Filter, filter);
        QFETCH(QStringList, rows);
        QCOMPARE(this->sums(filter), rows);
    }

    void quantitiesAreAddedBeforeRounding_data()
    {
        QTest::addColumn<QVector<double>>("quantities");
        QTest::addColumn<QString>("shown");
        // 0.4 + 0.4 = 0.8 is summed first and then shown as "1"; rounding each line first would
        // give 0 + 0 and show "0".
        QTest::newRow("0.4 + 0.4") << QVector<double> { 0.4, 0.4 } << "1";
        QTest::newRow("2 + 3") << QVector<double> { 2, 3 } << "5";
        // 0.3 × 3 = 0.9 shows as "1", although each 0.3 on its own would round to 0.
        QTest::newRow("0.3 three times") << QVector<double> { 0.3, 0.3, 0.3 } << "1";
        // A negative line cancels an equal positive one: 0.4 − 0.4 shows "0".
        QTest::newRow("a return of 0.4") << QVector<double> { 0.4, -0.4 } << "0";
    }

    void quantitiesAreAddedBeforeRounding()
    {
        QFETCH(QVector<double>, quantities);
        QFETCH(QString, shown);
        QVector<OrderLineCreateRequest> lines;
        for (double quantity : quantities)
            lines.append(goods("2001", "散称糖", quantity, 10, { { "pricingMethod", "WEIGHT" } }));
        store(order(lines), at(12, 11));
        QCOMPARE(sums(filter(SaleByTime::ALL, "散称糖")),
            QStringList { "N2001|散称糖|" + shown + "||" });
    }

    void returnOrderLowersTheSums()
    {
        // A line of −3 in an order whose head type is RETURN lowers 可乐 from 10 to 7. That ties it
        // with 矿泉水, and 可乐 is still expected first.
        QJsonObject refund = order({ goods("1001", "可乐", -3, 3) });
        refund = withHead(refund, "type", "RETURN");
        store(refund, at(12, 12));
        QCOMPARE(sums(filter()).value(0), QString("N1001|可乐|7|饮料|"));
        QCOMPARE(sums(filter()).value(1), QString("N1003|矿泉水|7||"));
    }

    // The range holds its first day from midnight on and its last day to its last second; the
    // seconds just outside do not count.
    void ordersAtTheEdgesOfTheRange()
    {
        const auto sprite
            = [](double quantity) { return order({ goods("2002", "雪碧", quantity, 3) }); };
        // The quantities are distinct powers of ten, so the sum shows which orders were counted.
        // The 1 at 00:00:00 and the 4000 at 23:59:59 on day 12 give 4001, while the 20 from day 11
        // and the 300 from day 13 stay out.
        store(sprite(1), QDateTime(QDate(2026, 12, 12), QTime(0, 0, 0)));
        store(sprite(20), QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59)));
        store(sprite(300), QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)));
        store(sprite(4000), QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)));
        QCOMPARE(sums(filter(SaleByTime::ALL, "雪碧")), QStringList { "N2002|雪碧|4001||" });
        // A range of day 13 alone takes only the order at its midnight: 300.
        QCOMPARE(sums(filter(SaleByTime::ALL, "雪碧", QString(), SaleByTime::ALL,
                     QDate(2026, 12, 13), QDate(2026, 12, 13))),
            QStringList { "N2002|雪碧|300||" });
    }

    void unreadableContentAddsNothing()
    {
        // Sums is built directly here, without storage; addOrder is given raw bytes in two calls
        // and a parsed object in the third.
        SaleByTime::Sums sums(filter(), {});
        // Bytes that are not JSON, and a JSON array instead of an object, add no row.
        sums.addOrder(QByteArray("not json"));
        sums.addOrder(QByteArray("[1, 2]"));
        QJsonObject textless = order({ goods("1001", "可乐", 1, 3) });
        QJsonObject line = textless["orderLineCreateRequestList"].toArray().at(0).toObject();
        // Given as a JSON number instead of the text the stored orders carry, the quantity counts
        // as 0, but the line still gives a row for 1001.
        line["quantity"] = 4; // a number, not the stored text
        textless["orderLineCreateRequestList"] = QJsonArray { line };
        sums.addOrder(textless);
        QCOMPARE(texts(sums.rows()), QStringList { "N1001|可乐|0||" });
    }

    void storageFailureIsReported()
    {
        // Dropping POS_ORDER makes the query fail. The result text names the table, and rows that
        // held one entry beforehand come back empty, so the caller never keeps stale rows.
        QVERIFY(posDbConnection().exec("DROP TABLE POS_ORDER").ok());
        QVector<SaleByTime::Row> rows { SaleByTime::Row() };
        const SqlResult result = SaleByTime::sumSales(posDbConnection(), filter(), &rows);
        QVERIFY(!result.ok());
        QVERIFY2(result.text().contains("POS_ORDER"), qPrintable(result.text()));
        QVERIFY(rows.isEmpty());
    }

    void windowFillsFiltersAndSearches()
    {
        // The terminal offers two channels; the box should list "所有" first and then these two in
        // the order given.
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal(QJsonArray(), QJsonObject(), {},
            QJsonArray { QJsonObject { { "id", "1" }, { "name", "美团" } },
                QJsonObject { { "id", "2" }, { "name", "饿了么" } } }));
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        auto *channels = dialog.findChild<QComboBox *>("combox_channel");
        auto *items = dialog.findChild<QComboBox *>("combox_itemName");
        auto *categories = dialog.findChild<QComboBox *>("combox_categoryName");
        auto *start = dialog.findChild<QDateTimeEdit *>("dateTimeEdit_start");
        auto *end = dialog.findChild<QDateTimeEdit *>("dateTimeEdit_end");
        auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
        QStringList channelTexts;
        for (int i = 0; i < channels->count(); ++i)
            channelTexts.append(channels->itemText(i));
        QCOMPARE(channelTexts, QStringList({ "所有", "美团", "饿了么" }));
        // Four entries: one without data at index 0, then the three items of the catalogue, with
        // 矿泉水 at index 3 carrying the id 1003.
        QCOMPARE(items->count(), 4);
        QCOMPARE(items->itemText(3), QString("矿泉水"));
        QCOMPARE(items->itemData(3).toString(), QString("1003"));
        QVERIFY(!items->itemData(0).isValid());
        // One entry plus the two categories that exist; category 99 does not add one.
        QCOMPARE(categories->count(), 3);
        // The default range starts at midnight of the clock's day and ends at the clock's time.
        QCOMPARE(start->dateTime(), at(12, 0));
        QCOMPARE(end->dateTime(), at(12, 18));

        // The time of day plays no part: orders from 09:00 count with a start at 15:00.
        start->setDateTime(at(12, 15));
        // The start is now 15:00 and the end 08:00 on the same day. Only the dates count, so the
        // orders from 09:00 and 10:00 are still found.
        end->setDateTime(at(12, 8));
        search(dialog);
        QCOMPARE(texts(tree),
            QStringList({ "N1001|可乐|10|饮料|", "N1003|矿泉水|7||", "N1002|薯片|2|零食|" }));
        QVERIFY(!dialog.findChild<QLabel *>("lbl_wait"));

        channels->setCurrentText("美团");
        // With the channel chosen, index 1 is 可乐; the result is its single order in that channel.
        items->setCurrentIndex(1);
        search(dialog);
        QCOMPARE(texts(tree), QStringList({ "N1001|可乐|10|饮料|美团" }));

        // A name typed over the picked entry filters by that name alone.
        channels->setCurrentIndex(0);
        // Setting the edit text over a picked entry is expected to search by that name alone, with
        // no id.
        items->setEditText("薯片");
        search(dialog);
        QCOMPARE(texts(tree), QStringList({ "N1002|薯片|2|零食|" }));
    }

    // A 13-digit barcode as item number is shown whole in the list, at the window's own size.
    void itemNumberColumnFitsABarcode()
    {
        // The given item number replaces the "N"-prefixed number the other rows show.
        store(order({ goods("1004", "矿泉水 550ml", 3, 2, { { "itemNumber", "6901234567892" } }) }),
            at(12, 11));
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        // The fit is checked at the window's own size, 1024×768, and not at a width a test might
        // set.
        QCOMPARE(dialog.size(), QSize(1024, 768));
        search(dialog);
        auto *tree = dialog.findChild<QTreeWidget *>("treeWidget");
        const QList<QTreeWidgetItem *> rows
            = tree->findItems(QStringLiteral("6901234567892"), Qt::MatchExactly, 0);
        QCOMPARE(rows.size(), 1);
        // cutText is expected to return the hidden part of the cell; when it is not empty,
        // QVERIFY2 prints it.
        const QString cut = ReportWindow::cutText(*tree, rows.first(), 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void windowSaysWhenNothingIsFound_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("start after end") << QDate(2026, 12, 12) << QDate(2026, 12, 11);
        QTest::newRow("no orders in the range") << QDate(2026, 12, 1) << QDate(2026, 12, 10);
    }

    void windowSaysWhenNothingIsFound()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        dialog.findChild<QDateTimeEdit *>("dateTimeEdit_start")->setDate(start);
        dialog.findChild<QDateTimeEdit *>("dateTimeEdit_end")->setDate(end);
        // Registered before the search because the notice is modal and appears while search() is
        // waiting.
        auto notice = answerNotice();
        search(dialog);
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->text, QString("查无数据"));
        QCOMPARE(dialog.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
        QVERIFY(!dialog.findChild<QLabel *>("lbl_wait"));
    }

    void storageFailureEndsTheWait()
    {
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        // The table is dropped after the filters are filled, so only the search's query fails and
        // not the filling.
        QVERIFY(posDbConnection().exec("DROP TABLE POS_ITEM_CATEGORY").ok());
        auto notice = answerNotice();
        search(dialog);
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->text, QString("数据查询失败"));
        const QString log = QString::fromUtf8(env->logBytes());
        // The log line must name the source file and line and end with the missing table, which
        // shows the storage error text is kept.
        QVERIFY2(log.contains(QRegularExpression(
                     "POS_Dlg_SaleByTime\\.cpp:\\d+ 销量查询失败:[^\\n]*POS_ITEM_CATEGORY")),
            qPrintable(log));
        QVERIFY(!dialog.isSearching());
        QVERIFY(!dialog.findChild<QLabel *>("lbl_wait"));
        QCOMPARE(dialog.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
    }

    void filterFillingFailureIsReported()
    {
        // Dropped before the window is built, so filling the filters fails; the notice handler is
        // registered first for the same reason.
        QVERIFY(posDbConnection().exec("DROP TABLE POS_CATEGORY").ok());
        auto notice = answerNotice();
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        // The wait stops as soon as the notice has been answered or the driver has recorded a
        // failure, so a wrong dialog fails fast instead of timing out.
        QVERIFY(QTest::qWaitFor([&] { return notice->answered || !notice->failure.isEmpty(); }));
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->text, QString("查询初始化失败"));
        QVERIFY(!dialog.findChild<QLabel *>("lbl_wait"));
        const QString log = QString::fromUtf8(env->logBytes());
        QVERIFY2(log.contains(QRegularExpression(
                     "POS_Dlg_SaleByTime\\.cpp:\\d+ 销量查询初始化失败:[^\\n]*POS_CATEGORY")),
            qPrintable(log));
        // The dates are set all the same.
        QCOMPARE(dialog.findChild<QDateTimeEdit *>("dateTimeEdit_end")->dateTime(), at(12, 18));
    }

    // The filters' choices are read on a worker: the window waits behind its label, live, until
    // they are in.
    void fillingRunsOffTheWindow()
    {
        // While the blocker lives, the filling cannot finish: the test expects an empty item box
        // and a visible wait label until it is reset.
        auto blocker = std::make_unique<PoolBlocker>();
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        QTRY_VERIFY(dialog.findChild<QLabel *>("lbl_wait"));
        // 100 ms, the delay that waitForFilters names, passes without the choices arriving.
        QTest::qWait(100);
        auto *items = dialog.findChild<QComboBox *>("combox_itemName");
        QCOMPARE(items->count(), 0);
        QVERIFY(dialog.findChild<QLabel *>("lbl_wait"));
        // Releasing the blocker lets the fill complete; the box then holds its four entries.
        blocker.reset();
        waitForFilters(dialog);
        QCOMPARE(items->count(), 4);
    }

    void windowCannotBeClosedWhileSearching()
    {
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        // Created after the filters are filled, so it holds the search and not the fill.
        auto blocker = std::make_unique<PoolBlocker>();
        bool stayedOpen = false;
        // The timer fires inside QTRY_VERIFY's event loop. It tries Esc, close() and the cancel
        // button while the search is held, records whether the dialog is still visible and
        // searching, and only then releases the worker.
        QTimer::singleShot(50, &dialog, [&] {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            dialog.findChild<QPushButton *>("btn_cancel")->click();
            stayedOpen = dialog.isVisible() && dialog.isSearching();
            blocker.reset();
        });
        // No event loop of its own: the click returns at once, the worker still held.
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        QVERIFY(dialog.isSearching());
        // The click has returned before the timer fired, so nothing has been recorded yet.
        QVERIFY(!stayedOpen);
        QTRY_VERIFY(!dialog.isSearching());
        // The dialog stayed open through all three attempts to close it.
        QVERIFY(stayedOpen);
        // The held search still delivers the three day-12 rows.
        QCOMPARE(dialog.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 3);
        // Once the search is over, Esc ends the dialog again.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void printHandsOverTheRowsAsShown()
    {
        // Collects the print calls made while it lives, so the test can read which slip was asked
        // for and with which rows.
        RecordingSlipPrinting printing;
        POS_Dlg_SaleByTime dialog;
        dialog.show();
        waitForFilters(dialog);
        search(dialog);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_print"), Qt::LeftButton);
        QCOMPARE(printing.calls.size(), 1);
        const RecordingSlipPrinting::Call &call = printing.calls.first();
        QCOMPARE(call.slip, QString("printSaleByTimeReport"));
        QCOMPARE(call.printerName, QString()); // no receipt printer set: the default one
        QStringList printed;
        // The printed rows carry the quantity as text, in the same order and form as the list.
        for (const SaleByTimeRow &row : call.saleRows)
            printed.append(row.itemNumber + "|" + row.name + "|" + row.quantity);
        QCOMPARE(printed, QStringList({ "N1001|可乐|10", "N1003|矿泉水|7", "N1002|薯片|2" }));
    }

    void recentOrdersOpensIt()
    {
        POS_Dlg_Recent_Orders orders { Clerk(QJsonObject()) };
        // The handler reads the title of the sale dialog when it opens and then ends it through
        // "btn_cancel".
        auto opened = DialogDriver::onModal<POS_Dlg_SaleByTime>(
            [](POS_Dlg_SaleByTime *dialog, DialogDriver::Answer &answer) {
                answer.title = dialog->windowTitle();
                DialogDriver::clickButton(dialog, "btn_cancel", answer);
            });
        auto *sale = orders.findChild<QPushButton *>("btn_sale");
        QVERIFY(sale);
        orders.show();
        // Checked after show(), since a button counts as visible only once its window is shown.
        QVERIFY(sale->isVisible());
        QTest::mouseClick(sale, Qt::LeftButton);
        QVERIFY2(opened->ok(), qPrintable(opened->failure));
        QCOMPARE(opened->title, QString("零售销量情况"));
    }
};

POS_TEST_APP_MAIN(TestSaleByTimeReport)
#include "tst_salebytimereport.moc"
