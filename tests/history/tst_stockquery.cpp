// The stock query: which operating units and storerooms it offers (those of the shop's legal
// entity), what a page query and the printout send, the paging buttons, and the failures as the
// cashier meets them; through the real window against the fake cloud.
#include "api/ApiEnvironment.h"
#include "dialogs/dialogwatch.h"
#include "history/POS_Dlg_Query_Inventory.h"
#include "history/StockQuery.h"
#include "reportwindow.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakereports.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The POS belongs to shop 7; the shop's operatingUnitId chooses the unit whose legal entity
// decides which units are offered.
QJsonObject terminal(const QString &shopUnitId)
{
    return QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } },
        { "shop", QJsonObject { { "id", "7" }, { "operatingUnitId", shopUnitId } } } };
}

// Units U1 (the shop's) and U2 of legal entity LE1, U3 of LE2, U4 of none, and one of LE1 whose id
// is a number; storerooms S1 of U1, S2 of U2, S3 of U3, S4 of U4.
QJsonArray units()
{
    // U4 has no legalEntityId, and the last unit's id is the number 5 rather than a string.
    return QJsonArray { FakeReports::unit("U1", "LE1", "一店"),
        FakeReports::unit("U2", "LE1", "二店"), FakeReports::unit("U3", "LE2", "他店"),
        QJsonObject { { "id", "U4" }, { "name", "无主店" } },
        QJsonObject { { "id", 5 }, { "legalEntityId", "LE1" }, { "name", "数字店" } } };
}

QJsonArray storerooms()
{
    return QJsonArray { FakeReports::storeroom("S1", "U1", "一号库"),
        FakeReports::storeroom("S2", "U2", "二号库"), FakeReports::storeroom("S3", "U3", "他库"),
        FakeReports::storeroom("S4", "U4", "无主库") };
}

// 15 rows in S1 ("N01".. "N15", the odd ones named 矿泉水), 3 in S2, 1 in S3.
QJsonArray stock()
{
    QJsonArray rows;
    // The numbers are zero-padded to two digits (N01…N15). The quantities are i + 0.126, so row 1
    // holds 1.126 and shows 1.13. The odd i give 8 rows named 矿泉水.
    for (int i = 1; i <= 15; ++i)
        rows.append(FakeReports::stock(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')),
            i % 2 ? QStringLiteral("矿泉水") : QStringLiteral("可乐"), i + 0.126, "S1", "U1"));
    // These numbers are already two digits, so no padding is needed.
    for (int i = 16; i <= 18; ++i)
        rows.append(FakeReports::stock(QStringLiteral("N%1").arg(i), "薯片", i, "S2", "U2"));
    // N19 lies in S3 of U3, whose legal entity is LE2, so the shop of U1 never sees it.
    rows.append(FakeReports::stock("N19", "他物", 1, "S3", "U3"));
    return rows;
}

QStringList namesOf(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

QStringList namesOf(const QVector<QJsonObject> &rows)
{
    QStringList names;
    for (const QJsonObject &row : rows)
        names << row.value("name").toString();
    return names;
}

using ReportWindow::child;
using ReportWindow::click;
using ReportWindow::paging;
using ReportWindow::text;

} // namespace

class TestStockQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Started once in initTestCase and kept for the whole run; init clears its failures and
    // recorded requests so each test counts only its own calls.
    FakeCloud m_cloud;
    // Made again in each init with the same units, storerooms and stock; a test that changes them
    // affects only itself.
    std::unique_ptr<FakeReports> m_reports;
    // Installed as an event filter on the application, it records the class names of the dialogs
    // shown, which the tests compare.
    DialogWatch m_dialogs;

    // "row number:item number" of the first row; empty for no rows.
    static QString firstRow(QWidget &dialog)
    {
        auto *tree = child<QTreeWidget>(dialog, "treeWidget");
        if (tree->topLevelItemCount() == 0)
            return QString();
        // Column 0 holds the row number and column 2 the item number, so "1:N01" means the first
        // row of the whole result.
        return tree->topLevelItem(0)->text(0) + ":" + tree->topLevelItem(0)->text(2);
    }
    int stockCalls() const { return m_cloud.requests(FakeReports::STOCK_METHOD).size(); }
    FakeCloud::Request lastStockRequest() const
    {
        return m_cloud.lastRequest(FakeReports::STOCK_METHOD);
    }
    QString log() const { return QString::fromUtf8(m_dir->logBytes()); }

    // The tests read the filter boxes straight after this returns, with no wait, so the units and
    // storerooms are loaded by then.
    std::unique_ptr<POS_Dlg_Query_Inventory> open()
    {
        auto dialog = std::make_unique<POS_Dlg_Query_Inventory>();
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cloud.start());
        qApp->installEventFilter(&m_dialogs);
        TestSetup::logToDailyFile();
    }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(m_dir->isValid());
        // Every test starts with the shop in U1 unless it sets a terminal of its own.
        POS_App::instance()->setPosDetail(PosDetail(terminal("U1")));
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_reports = std::make_unique<FakeReports>(m_cloud);
        m_reports->setUnits(units());
        m_reports->setStorerooms(storerooms());
        m_reports->setStock(stock());
        m_dialogs.shown.clear();
    }

    void cleanup()
    {
        QCOMPARE(DialogDriver::pendingCount(), 0);
        // Cleared only after the check above, so an unused handler is reported first and not
        // carried into the next test.
        DialogDriver::reset();
        m_reports.reset();
        m_dir.reset();
    }

    void unitsOfTheShopsLegalEntity_data()
    {
        QTest::addColumn<QString>("shopUnit");
        QTest::addColumn<QString>("legalEntity");
        QTest::addColumn<QStringList>("unitIds");
        QTest::addColumn<QStringList>("storerooms");
        // The unit whose id is a number reads as an empty id: it owns no storeroom.
        QTest::newRow("shop unit found")
            << "U1"
            << "LE1" << QStringList { "U1", "U2", "" } << QStringList { "一号库", "二号库" };
        // U9 is in no list, so the legal entity is empty and only the units without one are
        // offered: U4, with its storeroom 无主库.
        QTest::newRow("shop unit missing: the units of no legal entity")
            << "U9"
            << "" << QStringList { "U4" } << QStringList { "无主库" };
    }

    void unitsOfTheShopsLegalEntity()
    {
        QFETCH(QString, shopUnit);
        QFETCH(QString, legalEntity);
        QFETCH(QStringList, unitIds);
        QFETCH(QStringList, storerooms);
        const StockQuery::Units found = StockQuery::unitsOfShop(units(), shopUnit);
        QCOMPARE(found.legalEntityId, legalEntity);
        QCOMPARE(found.ids, unitIds);
        QCOMPARE(found.rows.size(), unitIds.size());
        // The leading :: picks the namespace's storerooms(), which the local QStringList of the
        // same name hides.
        const QVector<QJsonObject> rooms = StockQuery::storeroomsOf(::storerooms(), found.ids);
        QCOMPARE(namesOf(rooms), storerooms);
        // An empty unit id is expected to give back every storeroom passed in.
        QCOMPARE(namesOf(StockQuery::storeroomsOfUnit(rooms, QString())), storerooms);
    }

    void rowTexts()
    {
        // 1234567.126 shows as 1234567.13: two decimals and no digit grouping.
        const ItemBalanceReport row(FakeReports::stock("N01", "矿泉水", 1234567.126, "S1", "U1"));
        QCOMPARE(StockQuery::rowTexts(row),
            QStringList({ "矿泉水", "N01", "饮料", "瓶", "1234567.13", "经营单元U1", "库房S1",
                "演示公司" }));
        // An empty report gives empty texts and "0.00" for the quantity.
        QCOMPARE(StockQuery::rowTexts(ItemBalanceReport(QJsonObject())),
            QStringList({ "", "", "", "", "0.00", "", "", "" }));
    }

    void filtersOfferTheLoadedUnitsAndStorerooms()
    {
        auto dialog = open();
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Query_Inventory" });
        QCOMPARE(stockCalls(), 0); // nothing is asked until 查询
        QCOMPARE(
            m_cloud.lastRequest(FakeReports::STOREROOMS_METHOD).param("pageSize"), QString("0"));
        // paging() reads the footer as "page|total|pages"; before any query it shows page 1 of 1
        // with 0 rows.
        QCOMPARE(paging(*dialog), QString("1|0|1"));
        auto *unitBox = child<QComboBox>(*dialog, "comboBox_operatingUnit");
        auto *roomBox = child<QComboBox>(*dialog, "comboBox_storeroom");
        auto *print = child<QPushButton>(*dialog, "btn_print");
        // "所有" plus the three units of LE1, the one with the numeric id included; U3 and U4 are
        // left out.
        QCOMPARE(namesOf(unitBox), QStringList({ "所有", "一店", "二店", "数字店" }));
        // The item data of each unit is its whole JSON object, not just its id.
        QCOMPARE(unitBox->itemData(1).toJsonObject(), units().at(0).toObject());
        QCOMPARE(namesOf(roomBox), QStringList({ "所有", "一号库", "二号库" }));
        QVERIFY(!print->isVisible());
        QVERIFY(!child<QWidget>(*dialog, "widget_listHead")->isVisible());

        // Picking one storeroom shows the print button; choosing a unit narrows the rooms to that
        // unit's own and puts the choice back on "所有", which hides the button again.
        roomBox->setCurrentIndex(2);
        QVERIFY(print->isVisible());
        unitBox->setCurrentText("二店");
        QCOMPARE(namesOf(roomBox), QStringList({ "所有", "二号库" }));
        QVERIFY(!print->isVisible());
        roomBox->setCurrentIndex(1);
        QVERIFY(print->isVisible());
        // Back on every unit, all of LE1's rooms return and the choice stays on "所有".
        unitBox->setCurrentIndex(0);
        QCOMPARE(namesOf(roomBox), QStringList({ "所有", "一号库", "二号库" }));
        QCOMPARE(roomBox->currentIndex(), 0);
        QVERIFY(!print->isVisible());
    }

    void pageQuerySendsTheFilters()
    {
        auto dialog = open();
        click(*dialog, "btn_search");
        FakeCloud::Request request = lastStockRequest();
        // With no unit chosen, every offered id is sent as a JSON array, the empty id of the
        // numeric unit included.
        QCOMPARE(request.param("inventoryOrgId"), QString("LE1"));
        QCOMPARE(QJsonDocument::fromJson(request.param("operatingUnitIds").toUtf8()).array(),
            QJsonArray({ "U1", "U2", "" }));
        // The default page size is 10.
        QCOMPARE(request.param("pageSize"), QString("10"));
        QCOMPARE(request.param("pageNumber"), QString("1"));
        // Filters left at their default are not sent at all, rather than sent empty.
        for (const char *key : { "storeroomId", "itemName", "itemNumber" })
            QVERIFY2(!request.hasParam(key), key);
        // 18 = 15 rows in S1 + 3 in S2 (S3 is not offered), which at 10 a page makes 2 pages.
        QCOMPARE(paging(*dialog), QString("1|18|2"));
        QCOMPARE(firstRow(*dialog), QString("1:N01"));
        const QTreeWidgetItem *row = child<QTreeWidget>(*dialog, "treeWidget")->topLevelItem(0);
        // Row N01 holds 1.126, shown as 1.13 in column 5.
        QCOMPARE(row->text(5), QString("1.13"));
        QCOMPARE(row->text(8), QString("演示公司"));

        child<QComboBox>(*dialog, "comboBox_operatingUnit")->setCurrentText("一店");
        child<QComboBox>(*dialog, "comboBox_storeroom")->setCurrentText("一号库");
        child<QLineEdit>(*dialog, "lineEdit_itemName")->setText(" 矿泉水");
        child<QLineEdit>(*dialog, "lineEdit_itemNumber")->setText("N1");
        click(*dialog, "btn_search");
        request = lastStockRequest();
        QCOMPARE(request.param("storeroomId"), QString("S1"));
        QCOMPARE(QJsonDocument::fromJson(request.param("operatingUnitIds").toUtf8()).array(),
            QJsonArray({ "U1" }));
        // The leading blank is sent as typed, not trimmed.
        QCOMPARE(request.param("itemName"), QString(" 矿泉水")); // blanks as typed
        QCOMPARE(request.param("itemNumber"), QString("N1"));
    }

    // A 13-digit barcode as item number is shown whole in the list, at the window's own size.
    void itemNumberColumnFitsABarcode()
    {
        QJsonArray rows = stock();
        rows.prepend(FakeReports::stock("6901234567892", "矿泉水 550ml", 24, "S1", "U1"));
        m_reports->setStock(rows);
        auto dialog = open();
        QCOMPARE(dialog->size(), QSize(1024, 768));
        click(*dialog, "btn_search");
        auto *tree = child<QTreeWidget>(*dialog, "treeWidget");
        QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("6901234567892"));
        const QString cut = ReportWindow::cutText(*tree, tree->topLevelItem(0), 2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void shopUnitMissingSendsNoInventoryOrganisation()
    {
        // With the shop in U9 and no units at all, only "所有" is offered; inventoryOrgId is then
        // left out and operatingUnitIds is an empty array.
        POS_App::instance()->setPosDetail(PosDetail(terminal("U9")));
        m_reports->setUnits(QJsonArray());
        auto dialog = open();
        QCOMPARE(
            namesOf(child<QComboBox>(*dialog, "comboBox_operatingUnit")), QStringList { "所有" });
        click(*dialog, "btn_search");
        const FakeCloud::Request request = lastStockRequest();
        QVERIFY(!request.hasParam("inventoryOrgId"));
        QCOMPARE(QJsonDocument::fromJson(request.param("operatingUnitIds").toUtf8()).array(),
            QJsonArray());
    }

    void pagingButtons_data()
    {
        ReportWindow::addPagingColumns();

        // 18 rows: after 查询 with size 5, page 1 of 4 is shown; then the page field is typed.
        using ReportWindow::addPagingRow;
        // Arguments: the typed page, the typed size, the button, the page it should ask for (−1
        // means no request), the footer afterwards, the first row, and an optional message.
        addPagingRow("first on page 1 does nothing", "1", "5", "btn_first", -1, "1|18|4", "1:N01");
        addPagingRow("first from the middle", "2", "5", "btn_first", 1, "1|18|4", "1:N01");
        addPagingRow(
            "previous on page 1 does nothing", "1", "5", "btn_previous", -1, "1|18|4", "1:N01");
        // From a typed page 3, "previous" asks for page 2, whose rows are 6 to 10.
        addPagingRow("previous from the middle", "3", "5", "btn_previous", 2, "2|18|4", "6:N06");
        // A typed page 9 lies beyond the 4 pages; "previous" then asks for the last page, 4, not
        // for 8.
        addPagingRow(
            "previous beyond the last page", "9", "5", "btn_previous", 4, "4|18|4", "16:N16");
        addPagingRow("next from page 1", "1", "5", "btn_next", 2, "2|18|4", "6:N06");
        addPagingRow(
            "next on the last page does nothing", "4", "5", "btn_next", -1, "4|18|4", "1:N01");
        addPagingRow("end from the middle", "2", "5", "btn_end", 4, "4|18|4", "16:N16");
        addPagingRow(
            "end on the last page does nothing", "4", "5", "btn_end", -1, "4|18|4", "1:N01");
        addPagingRow("search goes to page 1", "3", "5", "btn_search", 1, "1|18|4", "1:N01");
        // The size of 10, typed after a query with 5, is used for "end": 18 rows make 2 pages, so
        // it asks for page 2, which starts at row 11.
        addPagingRow("size edited after the query", "1", "10", "btn_end", 2, "2|18|2", "11:N11");
        // For a size below 1, in letters, or above 200, a message is shown, no request is sent and
        // the footer keeps what was typed.
        addPagingRow("size 0", "2", "0", "btn_search", -1, "2|18|4", "",
            "每页单据数量最少为1张,请重新设置!");
        addPagingRow("size in letters", "2", "abc", "btn_first", -1, "2|18|4", "",
            "每页单据数量最少为1张,请重新设置!");
        addPagingRow("size 201", "2", "201", "btn_first", -1, "2|18|4", "",
            "每页单据数量最多为200张,请重新设置!");
    }

    void pagingButtons()
    {
        QFETCH(QString, typedPage);
        QFETCH(QString, size);
        QFETCH(QString, button);
        QFETCH(int, asked);
        QFETCH(QString, fields);
        QFETCH(QString, first);
        QFETCH(QString, message);

        auto dialog = open();
        child<QLineEdit>(*dialog, "lineEdit_pageCount")->setText("5");
        click(*dialog, "btn_search");
        // 18 rows at 5 a page make 4 pages, rounded up.
        QCOMPARE(paging(*dialog), QString("1|18|4"));
        child<QLineEdit>(*dialog, "lineEdit_pageNumber")->setText(typedPage);
        child<QLineEdit>(*dialog, "lineEdit_pageCount")->setText(size);
        // Cleared so stockCalls() counts only the request made by the button under test.
        m_cloud.clearRequests();
        DialogDriver::AnswerPtr box;
        // A handler is registered only when a message is expected; an unused one would fail the
        // pendingCount check in cleanup.
        if (!message.isEmpty())
            box = DialogDriver::answerMessage();
        click(*dialog, qPrintable(button));

        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->title, QString("提示"));
            QCOMPARE(box->text, message);
            // The size message is shown to the cashier but is never written to the log.
            QVERIFY(!log().contains(message)); // a typing slip, not logged
        }
        QCOMPARE(stockCalls(), asked < 0 ? 0 : 1);
        if (asked >= 0)
            QCOMPARE(lastStockRequest().param("pageNumber"), QString::number(asked));
        QCOMPARE(paging(*dialog), fields);
        QCOMPARE(firstRow(*dialog), first);
    }

    // The buttons follow the footer's page state: figures written over its labels change nothing.
    void pagingFollowsTheStateNotTheLabels()
    {
        auto dialog = open();
        child<QLineEdit>(*dialog, "lineEdit_pageCount")->setText("5");
        click(*dialog, "btn_search");
        QCOMPARE(paging(*dialog), QString("1|18|4"));
        // The labels are overwritten to read 1 page and 0 rows; "next" still asks for page 2 and
        // "end" for page 4, from the state kept by the last query.
        child<QLabel>(*dialog, "label_pageTotalNumber")->setText("1");
        child<QLabel>(*dialog, "label_totalCount")->setText("0");
        m_cloud.clearRequests();
        click(*dialog, "btn_next");
        QCOMPARE(stockCalls(), 1);
        QCOMPARE(lastStockRequest().param("pageNumber"), QString("2"));
        QCOMPARE(paging(*dialog), QString("2|18|4"));
        child<QLabel>(*dialog, "label_totalCount")->setText("0");
        click(*dialog, "btn_end");
        QCOMPARE(lastStockRequest().param("pageNumber"), QString("4"));
    }

    void totalZeroShowsOnePage()
    {
        m_reports->setStock(QJsonArray());
        auto dialog = open();
        click(*dialog, "btn_search");
        // No rows still shows one page; "end" on it then sends nothing.
        QCOMPARE(paging(*dialog), QString("1|0|1"));
        m_cloud.clearRequests();
        click(*dialog, "btn_end"); // page 1 is already shown
        QCOMPARE(stockCalls(), 0);
    }

    void failedLoadIsNotShown_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");
        QTest::newRow("operating units") << FakeReports::UNITS_METHOD << "获得经营单元列表失败";
        QTest::newRow("storerooms") << FakeReports::STOREROOMS_METHOD << "获得库房列表失败";
    }

    void failedLoadIsNotShown()
    {
        QFETCH(QString, method);
        QFETCH(QString, message);
        // The chosen load method fails with an error text; the stock method is untouched.
        m_cloud.failWithErrors(method, "服务维护中");
        auto box = DialogDriver::answerMessage();
        // The message is answered while the constructor runs, so the load happens during
        // construction.
        POS_Dlg_Query_Inventory dialog;
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QString("提示"));
        QCOMPARE(box->text, message);
        QVERIFY(!box->visibleButtons.contains("btn_no"));
        QVERIFY(dialog.hasLoadFailed());
        // exec() returns 0 without the window itself being shown; only the message dialog is
        // recorded.
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Message" });
        // The log line holds two spaces, one word, the source file and line, the message, and then
        // the server's error text.
        QVERIFY2(log().contains(QRegularExpression(
                     "  \\S* POS_Dlg_Query_Inventory\\.cpp:\\d+ " + message + ":.*服务维护中")),
            qPrintable(log()));
    }

    void failedPageQueryKeepsTheFields()
    {
        auto dialog = open();
        click(*dialog, "btn_search");
        QCOMPARE(paging(*dialog), QString("1|18|2"));
        // Only the stock method fails, with HTTP status 502; the next page is the first call it
        // affects.
        m_cloud.failWithHttpStatus(FakeReports::STOCK_METHOD, 502);
        auto box = DialogDriver::answerMessage();
        click(*dialog, "btn_next");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QString("查询库存失败"));
        // After the failure the footer keeps page 1 of 2 with 18 rows, while the list is left
        // empty.
        QCOMPARE(paging(*dialog), QString("1|18|2"));
        QCOMPARE(firstRow(*dialog), QString());
        QVERIFY2(
            log().contains(QRegularExpression("POS_Dlg_Query_Inventory\\.cpp:\\d+ 查询库存失败:")),
            qPrintable(log()));
    }

    void printHandsOverEveryMatchingRow()
    {
        RecordingSlipPrinting printing;
        auto dialog = open();
        child<QComboBox>(*dialog, "comboBox_storeroom")->setCurrentText("一号库");
        child<QLineEdit>(*dialog, "lineEdit_itemName")->setText("矿泉水");
        // Printing runs its own query and does not need 查询 first.
        click(*dialog, "btn_print");
        const FakeCloud::Request request = lastStockRequest();
        // The print asks for every match at once: pageSize 0 and no pageNumber, with the same
        // filters.
        QCOMPARE(request.param("pageSize"), QString("0"));
        QVERIFY(!request.hasParam("pageNumber"));
        QCOMPARE(request.param("storeroomId"), QString("S1"));
        QCOMPARE(printing.calls.size(), 1);
        QCOMPARE(printing.calls.first().slip, QString("printInventory"));
        QCOMPARE(printing.calls.first().printerName, QString()); // no receipt printer: the default
        QStringList numbers;
        for (const ItemBalanceReport &row : printing.calls.first().stockRows)
            numbers << row.getNumber();
        // Eight rows, more than a page of ten would hold were it 5: every one in reply order.
        QCOMPARE(numbers, QStringList({ "N01", "N03", "N05", "N07", "N09", "N11", "N13", "N15" }));
        // The print fills nothing into the list.
        QVERIFY(child<QTreeWidget>(*dialog, "treeWidget")->topLevelItemCount() == 0);

        // Nothing matching: nothing printed, nothing said.
        child<QLineEdit>(*dialog, "lineEdit_itemName")->setText("没有的");
        // With no match, nothing is printed and no message dialog appears; only the query window
        // itself is recorded.
        click(*dialog, "btn_print");
        QCOMPARE(printing.calls.size(), 1);
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Query_Inventory" });
    }

    void printFailureIsReported()
    {
        RecordingSlipPrinting printing;
        auto dialog = open();
        child<QComboBox>(*dialog, "comboBox_storeroom")->setCurrentText("一号库");
        // The print's stock query fails with an error text; no print call is made, and the log
        // keeps the server's text after the message.
        m_cloud.failWithErrors(FakeReports::STOCK_METHOD, "库存服务不可用");
        auto box = DialogDriver::answerMessage();
        click(*dialog, "btn_print");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QString("查询库存失败"));
        QVERIFY(printing.calls.isEmpty());
        QVERIFY2(
            log().contains(QRegularExpression("查询库存失败:.*库存服务不可用")), qPrintable(log()));

        // A page size the print would refuse as the query does.
        child<QLineEdit>(*dialog, "lineEdit_pageCount")->setText("0");
        m_cloud.clearRequests();
        auto sizeBox = DialogDriver::answerMessage();
        click(*dialog, "btn_print");
        QVERIFY2(sizeBox->ok(), qPrintable(sizeBox->failure));
        QCOMPARE(sizeBox->text, QString("每页单据数量最少为1张,请重新设置!"));
        QCOMPARE(stockCalls(), 0);
    }
};

POS_TEST_APP_MAIN(TestStockQuery)
#include "tst_stockquery.moc"
