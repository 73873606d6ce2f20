// The orders report window against the fake cloud, driven as a cashier would: what opening it
// loads and asks for, the filters as sent, each paging button and the fields it leaves, the member
// lookup with its choice list, and the failures a cashier meets.
#include "api/ApiEnvironment.h"
#include "api/POS_Dlg_Http.h"
#include "dialogs/POS_Dlg_User_List.h"
#include "dialogs/dialogwatch.h"
#include "history/POS_Dlg_OrdersReport.h"
#include "reportwindow.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/fakereports.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The clerk list method; initTestCase answers it with m_clerks.
const QString clerkMethod = QStringLiteral("api.pos.humanresource.clerk.find");

// The terminal: pos "3" of shop "7", whose operating unit is "OU7".
QJsonObject terminal()
{
    // These ids come back in the requests: shopId 7 on the clerk call, and posId 3 with
    // operatingUnitId OU7 on the order call.
    return QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } },
        { "shop", QJsonObject { { "id", "7" }, { "operatingUnitId", "OU7" } } } };
}

// Orders "O01" to "O<count>", the i-th with a total of i yuan.
QJsonArray orders(int count)
{
    // Order numbers are padded to two digits, O01 to O25 in init(), so listed rows read "21:O21".
    QJsonArray rows;
    for (int i = 1; i <= count; ++i)
        rows.append(FakeReports::order(QStringLiteral("O%1").arg(i, 2, 10, QLatin1Char('0')), i));
    return rows;
}

// A clerk as the clerk call returns it; the sales-person combo keeps this whole object as the
// item's data.
QJsonObject clerk(const QString &userId, const QString &userName)
{
    return QJsonObject { { "userId", userId }, { "userName", userName } };
}

using ReportWindow::child;
using ReportWindow::click;
using ReportWindow::paging;
using ReportWindow::text;

} // namespace

// Tests of POS_Dlg_OrdersReport against the fake cloud. The cloud and the dialog watch live for
// the whole run; reports, members, clerks and the clock are rebuilt in init() for each test.
class TestOrdersReportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Fixes the application's "now" at 2026-12-12 15:20, so opening the report asks for that whole
    // day.
    std::unique_ptr<TestClock> m_clock;
    // Started once in initTestCase; init() clears its recorded requests and its failures between
    // tests.
    FakeCloud m_cloud;
    // Serves the orders report from the rows given to setOrders.
    std::unique_ptr<FakeReports> m_reports;
    // Serves the member search from the members added in init().
    std::unique_ptr<FakeMembers> m_members;
    // Installed as an event filter on the application; it records the class name of each dialog
    // shown, in order.
    DialogWatch m_dialogs;
    // Read by the clerk handler each time a request comes in, so a change here affects the next
    // clerk call.
    QJsonArray m_clerks;

    // The order numbers listed, with their row numbers: "1:O01".
    static QStringList listed(QWidget &dialog)
    {
        // Column 0 holds the row number and column 3 holds the order number.
        QStringList rows;
        auto *tree = child<QTreeWidget>(dialog, "treeWidget");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rows << tree->topLevelItem(i)->text(0) + ":" + tree->topLevelItem(i)->text(3);
        return rows;
    }
    static bool showsEmptyPage(QWidget &dialog)
    {
        // The stacked widget switches to page_empty when there are no rows to list.
        return child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName()
            == QLatin1String("page_empty");
    }
    // The most recent orders report request the fake cloud received.
    FakeCloud::Request lastOrderRequest() const
    {
        return m_cloud.lastRequest(FakeReports::ORDERS_METHOD);
    }
    int orderCalls() const { return m_cloud.requests(FakeReports::ORDERS_METHOD).size(); }
    int memberCalls() const { return m_cloud.requests(FakeMembers::SEARCH_METHOD).size(); }

    // Building the dialog already calls the cloud (failuresOnOpening sees its messages before
    // show()); this helper only adds the show.
    std::unique_ptr<POS_Dlg_OrdersReport> open()
    {
        auto dialog = std::make_unique<POS_Dlg_OrdersReport>();
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        // The fake cloud is started once and the handler stays in place for all tests.
        QVERIFY(m_cloud.start());
        // The lambda reads m_clerks at request time, so each test's own list is the one served.
        m_cloud.setHandler(clerkMethod, [this](const FakeCloud::Request &) {
            return QJsonObject { { "result", m_clerks } };
        });
        // Installed on the application, so every dialog shown is recorded, modal message boxes
        // included.
        qApp->installEventFilter(&m_dialogs);
    }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(m_dir->isValid());
        m_clock = std::make_unique<TestClock>(QDateTime(QDate(2026, 12, 12), QTime(15, 20)));
        POS_App::instance()->setPosDetail(PosDetail(terminal()));
        // Points the router back at the fake cloud; failuresOnOpening moves it to a refused
        // address and relies on this line to undo that.
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_reports = std::make_unique<FakeReports>(m_cloud);
        // 25 orders at 10 a page make 3 pages, the count most paging checks are built on.
        m_reports->setOrders(orders(25));
        m_members = std::make_unique<FakeMembers>(m_cloud);
        m_members->addMember(FakeMembers::member("1001", "王小明", "88000001", "13800000001", ""));
        m_members->addMember(FakeMembers::member("1002", "李小红", "88000002", "13800000002", ""));
        // A member with id "0" and one with an empty id: lookups that end on them send no usable
        // member id.
        m_members->addMember(FakeMembers::member("0", "无编号", "77000000", "17700000000", ""));
        m_members->addMember(FakeMembers::member("", "空编号", "66000000", "16600000000", ""));
        m_clerks = QJsonArray { clerk("u1", "张三"), clerk("u2", "李四") };
        // Forgets the dialogs seen by the previous test.
        m_dialogs.shown.clear();
    }

    void cleanup()
    {
        // Every queued answer must have been used by a dialog that appeared.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        DialogDriver::reset();
        m_members.reset();
        m_reports.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void opensOnTodaysFirstPage()
    {
        auto dialog = open();
        // Opening shows only the report itself and no message box.
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_OrdersReport" });
        QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));

        // The clerk list is asked for shop 7, with page number and page size both 0.
        const FakeCloud::Request clerks = m_cloud.lastRequest(clerkMethod);
        QCOMPARE(clerks.param("shopId"), QString("7"));
        QCOMPARE(clerks.param("pageNumber"), QString("0"));
        QCOMPARE(clerks.param("pageSize"), QString("0"));
        auto *salesPeople = child<QComboBox>(*dialog, "comboBox_salesPerson");
        // The first entry, with no data, stands for every sales person; after it come the two
        // clerks in the order the cloud sent them.
        QCOMPARE(salesPeople->count(), 3);
        QCOMPARE(salesPeople->itemText(0), QString("所有"));
        QVERIFY(!salesPeople->itemData(0).isValid());
        QCOMPARE(salesPeople->itemText(2), QString("李四"));
        QCOMPARE(salesPeople->itemData(2).toJsonObject(), clerk("u2", "李四"));
        auto *shifts = child<QComboBox>(*dialog, "comboBox_shiftType");
        // Four shift entries: the one for all shifts, then the three named shifts.
        QCOMPARE(shifts->count(), 4);
        QCOMPARE(shifts->itemText(3), QString("晚班"));

        // Opening makes exactly one order call: today's first page.
        QCOMPARE(orderCalls(), 1);
        // The whole of today, page 1 at 10 a page. param() gives text, so the numbers are compared
        // as strings.
        const QJsonObject expected { { "transactionStartTime", "2026-12-12 00:00:00" },
            { "transactionEndTime", "2026-12-12 23:59:59" }, { "orderNumber", "" },
            { "posId", "3" }, { "operatingUnitId", "OU7" }, { "pageSize", "10" },
            { "pageNumber", "1" } };
        const FakeCloud::Request sent = lastOrderRequest();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(sent.param(it.key()), it.value().toString());
        // Filters that are not set are left out of the request, not sent empty.
        for (const char *key : { "shiftType", "memberId", "salesPersonId" })
            QVERIFY2(!sent.hasParam(key), key);

        // 25 orders at 10 a page: page 1, a total of 25 and 3 pages.
        QCOMPARE(paging(*dialog), QString("1|25|3"));
        QCOMPARE(listed(*dialog).size(), 10);
        // Rows are numbered from 1 and list O01 to O10.
        QCOMPARE(listed(*dialog).first(), QString("1:O01"));
        QCOMPARE(listed(*dialog).last(), QString("10:O10"));
        QVERIFY(!showsEmptyPage(*dialog));
        const QTreeWidgetItem *row = child<QTreeWidget>(*dialog, "treeWidget")->topLevelItem(0);
        QCOMPARE(row->text(2), QString("早班"));
        // Column 7 joins the amount and the points with a newline, giving "1.00\n1" for O01.
        QCOMPARE(row->text(7), QString("1.00\n1"));
        // Each row keeps the cloud's whole order object under Qt::UserRole + 1.
        QCOMPARE(row->data(0, Qt::UserRole + 1).toJsonObject(), orders(1).first().toObject());

        // The list's columns follow the head's labels.
        dialog->resize(1200, 800);
        auto *tree = child<QTreeWidget>(*dialog, "treeWidget");
        // The widths follow after the resize has been handled, so the check retries. Column 0 has
        // a fixed 50.
        QTRY_COMPARE(tree->columnWidth(1), child<QLabel>(*dialog, "label_orderTime")->width());
        QCOMPARE(tree->columnWidth(0), 50);
        QCOMPARE(tree->columnWidth(9), child<QLabel>(*dialog, "label_mark")->width());
    }

    void filtersAreSent()
    {
        auto dialog = open();
        // Shift 中班, the second clerk u2, an order number with blanks around it, and a new start
        // date.
        child<QComboBox>(*dialog, "comboBox_shiftType")->setCurrentText("中班");
        child<QComboBox>(*dialog, "comboBox_salesPerson")->setCurrentIndex(2);
        child<QLineEdit>(*dialog, "lineEdit_orderNumber")->setText(" O1 ");
        child<QDateEdit>(*dialog, "dateEdit_startDate")->setDate(QDate(2026, 1, 31));
        click(*dialog, "btn_search");
        const FakeCloud::Request request = lastOrderRequest();
        QCOMPARE(request.param("shiftType"), QString("SWING"));
        QCOMPARE(request.param("salesPersonId"), QString("u2"));
        // The order number goes out as typed, blanks included.
        QCOMPARE(request.param("orderNumber"), QString(" O1 "));
        QCOMPARE(request.param("transactionStartTime"), QString("2026-01-31 00:00:00"));
        // The member box is empty, so no memberId is sent.
        QVERIFY(!request.hasParam("memberId"));

        // A start after the stop is refused before any call.
        child<QDateEdit>(*dialog, "dateEdit_startDate")->setDate(QDate(2026, 12, 13));
        // Queued before the press, because the error box is modal and opens inside it.
        auto box = DialogDriver::answerMessage();
        click(*dialog, "btn_search");
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QString("错误"));
        QCOMPARE(box->text, QString("起始日期不能大于终止日期, 请检查后重试!"));
        // Still 2: the call made on opening and the first search. The refused search makes no
        // call.
        QCOMPARE(orderCalls(), 2);
        // The refusal clears the list and resets the fields to a total of 0 and one page.
        QCOMPARE(paging(*dialog), QString("1|0|1"));
        QVERIFY(listed(*dialog).isEmpty());
    }

    void pagingButtons_data()
    {
        // 25 orders, 10 a page, unless a row types another size.
        ReportWindow::addPagingColumns();

        // 25 orders, 10 a page.
        using ReportWindow::addPagingRow;
        // First always asks for page 1.
        addPagingRow("first from the middle", "2", "10", "btn_first", 1, "1|25|3", "1:O01");
        // Previous on page 1 asks for page 1 again and still makes a call.
        addPagingRow("previous on page 1 asks for it again", "1", "10", "btn_previous", 1, "1|25|3",
            "1:O01");
        addPagingRow("previous from the middle", "2", "10", "btn_previous", 1, "1|25|3", "1:O01");
        // From typed page 7, previous asks for the last page, 3, which lists 21 to 25.
        addPagingRow(
            "previous beyond the last page", "7", "10", "btn_previous", 3, "3|25|3", "21:O21");
        addPagingRow("next from page 1", "1", "10", "btn_next", 2, "2|25|3", "11:O11");
        // Next on the last page asks for page 3 again.
        addPagingRow("next on the last page asks for it again", "3", "10", "btn_next", 3, "3|25|3",
            "21:O21");
        addPagingRow("end from page 1", "1", "10", "btn_end", 3, "3|25|3", "21:O21");
        addPagingRow(
            "search asks for the typed page", "2", "10", "btn_search", 2, "2|25|3", "11:O11");
        // Search sends page 5 as typed. No rows come back, and the page field falls back to the
        // last page, 3.
        addPagingRow("search beyond the last page comes back to it", "5", "10", "btn_search", 5,
            "3|25|3", "");
        // Letters in the page field are sent as page 0, and the field then shows 0.
        addPagingRow("letters ask for page 0", "ab", "10", "btn_search", 0, "0|25|3", "");
        // Typed size 5 makes 5 pages of 25. Next goes to 4, which lists 16 to 20.
        addPagingRow("size edited after the query", "3", "5", "btn_next", 4, "4|25|5", "16:O16");
        // At 200 a page, all 25 orders fit on one page.
        addPagingRow("size 200", "1", "200", "btn_search", 1, "1|25|1", "1:O01");
        // A refused size makes no call and shows a message. The typed page stays, while the total
        // resets to 0 and the page count to 1.
        addPagingRow(
            "size 0", "2", "0", "btn_next", -1, "2|0|1", "", "每页单据数量最少为1张,请重新设置!");
        addPagingRow("size in letters", "2", "x", "btn_search", -1, "2|0|1", "",
            "每页单据数量最少为1张,请重新设置!");
        // A size above 200 is refused in the same way, whichever button is pressed.
        addPagingRow("size 201", "1", "201", "btn_first", -1, "1|0|1", "",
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
        // Page and size are typed after opening, so the opening call has already used page 1 at
        // size 10.
        child<QLineEdit>(*dialog, "lineEdit_pageNumber")->setText(typedPage);
        child<QLineEdit>(*dialog, "lineEdit_pageCount")->setText(size);
        // Clears the opening call, so only the call made by the press is counted.
        m_cloud.clearRequests();
        DialogDriver::AnswerPtr box;
        if (!message.isEmpty())
            box = DialogDriver::answerMessage();
        // qPrintable's buffer lives until the end of this full expression, which is long enough
        // for click() to find the button.
        click(*dialog, qPrintable(button));

        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->title, QString("提示"));
            QCOMPARE(box->text, message);
        }
        // A negative asked value means the press must make no call.
        QCOMPARE(orderCalls(), asked < 0 ? 0 : 1);
        if (asked >= 0)
            QCOMPARE(lastOrderRequest().param("pageNumber"), QString::number(asked));
        QCOMPARE(paging(*dialog), fields);
        const QStringList rows = listed(*dialog);
        QCOMPARE(rows.isEmpty() ? QString() : rows.first(), first);
        // The empty page is checked only after a call. It shows exactly when no rows were listed.
        if (asked >= 0)
            QCOMPARE(showsEmptyPage(*dialog), first.isEmpty());
    }

    // The buttons follow the footer's page state: figures written over its labels change nothing.
    void pagingFollowsTheStateNotTheLabels()
    {
        auto dialog = open();
        QCOMPARE(paging(*dialog), QString("1|25|3"));
        // Only the labels are overwritten; the footer's page state still holds a total of 25.
        child<QLabel>(*dialog, "label_totalCount")->setText("0");
        child<QLabel>(*dialog, "label_pageTotalNumber")->setText("1");
        m_cloud.clearRequests();
        click(*dialog, "btn_end");
        QCOMPARE(orderCalls(), 1);
        // End still asks for page 3, and the reply writes the real figures back over the labels.
        QCOMPARE(lastOrderRequest().param("pageNumber"), QString("3"));
        QCOMPARE(paging(*dialog), QString("3|25|3"));
    }

    void totalsZeroAndMissing()
    {
        // With no orders, opening shows a total of 0, one page and the empty page.
        m_reports->setOrders(QJsonArray());
        auto dialog = open();
        QCOMPARE(paging(*dialog), QString("1|0|1"));
        QVERIFY(showsEmptyPage(*dialog));
        QCOMPARE(child<QLabel>(*dialog, "label_empty")->text(), QString("暂无数据"));
        click(*dialog, "btn_end");
        // End on a report with no orders asks for page 1.
        QCOMPARE(lastOrderRequest().param("pageNumber"), QString("1"));

        // Without "totalCount" the rows are listed all the same, on one page of none.
        m_reports->setOrders(orders(12));
        // The reply leaves out totalCount: the 10 rows of page 1 are listed, but the total reads 0
        // and there is one page.
        m_reports->setLeaveOutTotal(true);
        click(*dialog, "btn_search");
        QCOMPARE(paging(*dialog), QString("1|0|1"));
        QCOMPARE(listed(*dialog).size(), 10);
        QVERIFY(!showsEmptyPage(*dialog));
    }

    void memberLookup_data()
    {
        QTest::addColumn<QString>("typed");
        // -2 means no choice list is expected at all.
        QTest::addColumn<int>("choose"); // row picked in the choice list; -1: closed
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("memberId"); // sent; "-" when no order call is made

        // No member found: a message, and no order call.
        QTest::newRow("none") << "999" << -2 << "会员不存在!"
                              << "-";
        // A single match is used directly, without the choice list.
        QTest::newRow("one by phone") << "13800000001" << -2 << ""
                                      << "1001";
        QTest::newRow("one by card number") << "88000002" << -2 << ""
                                            << "1002";
        // A single match whose id is empty sends the order call with no member filter.
        QTest::newRow("one without an id: no member filter") << "66000000" << -2 << ""
                                                             << "";
        // Several matches open the choice list; picking row 1 sends that member's id, 1002.
        QTest::newRow("several, the second chosen") << "138000" << 1 << ""
                                                    << "1002";
        // Closing the list without a choice makes no order call.
        QTest::newRow("several, the list closed") << "138000" << -1 << ""
                                                  << "-";
        // Row 2 holds the member with id "0", who is not a usable choice, so no order call is
        // made.
        QTest::newRow("several, id 0 chosen") << "00000" << 2 << ""
                                              << "-";
        // A text of blanks only makes no member search and searches every member.
        QTest::newRow("blanks only: no lookup") << "   " << -2 << ""
                                                << "";
    }

    void memberLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, choose);
        QFETCH(QString, message);
        QFETCH(QString, memberId);

        auto dialog = open();
        child<QLineEdit>(*dialog, "lineEdit_member")->setText(typed);
        m_cloud.clearRequests();
        DialogDriver::AnswerPtr box;
        if (!message.isEmpty())
            box = DialogDriver::answerMessage();
        DialogDriver::AnswerPtr list;
        // The list is modal and opens inside the search click, so its handler is queued first.
        if (choose != -2) {
            list = DialogDriver::onModal<POS_Dlg_User_List>(
                [choose](POS_Dlg_User_List *dialog, DialogDriver::Answer &answer) {
                    auto *tree = dialog->findChild<QTreeWidget *>("treeWidget");
                    // Records how many rows the list offered, for use when a failure is reported.
                    answer.text = QString::number(tree->topLevelItemCount());
                    if (choose < 0) {
                        QTest::keyClick(dialog, Qt::Key_Escape);
                        return;
                    }
                    tree->setCurrentItem(tree->topLevelItem(choose));
                    // Picks the row first; btn_ok then takes the current item.
                    DialogDriver::clickButton(dialog, "btn_ok", answer);
                });
        }
        click(*dialog, "btn_search");

        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->title, QString("失败"));
            QCOMPARE(box->text, message);
        }
        if (list)
            QVERIFY2(list->ok(), qPrintable(list->failure));
        // The member search runs only when the trimmed text is not empty.
        QCOMPARE(memberCalls(), typed.trimmed().isEmpty() ? 0 : 1);
        if (!typed.trimmed().isEmpty())
            QCOMPARE(m_cloud.lastRequest(FakeMembers::SEARCH_METHOD).param("keyword"), typed);
        // "-": the lookup ended without an order call, and the fields reset to a total of 0 and
        // one page.
        if (memberId == QLatin1String("-")) {
            QCOMPARE(orderCalls(), 0);
            QCOMPARE(paging(*dialog), QString("1|0|1"));
            return;
        }
        QCOMPARE(orderCalls(), 1);
        // memberId is sent only when there is an id to send.
        QCOMPARE(lastOrderRequest().hasParam("memberId"), !memberId.isEmpty());
        QCOMPARE(lastOrderRequest().param("memberId"), memberId);
    }

    void resolvedMemberIsKeptUntilTheTextChanges()
    {
        auto dialog = open();
        auto *member = child<QLineEdit>(*dialog, "lineEdit_member");
        member->setText("13800000001");
        // The first search finds member 1001 by phone.
        click(*dialog, "btn_search");
        // Next reuses the member already found: there is still one member call, and page 2 is
        // asked for with memberId 1001.
        click(*dialog, "btn_next");
        QCOMPARE(memberCalls(), 1);
        QCOMPARE(lastOrderRequest().param("memberId"), QString("1001"));
        QCOMPARE(lastOrderRequest().param("pageNumber"), QString("2"));

        // Any edit, even back to the same text, looks the member up again.
        member->setText("1380000000");
        member->setText("13800000001");
        click(*dialog, "btn_search");
        QCOMPARE(memberCalls(), 2);
        QCOMPARE(lastOrderRequest().param("memberId"), QString("1001"));
    }

    void memberSearchFailureStaysUntilClosed()
    {
        auto dialog = open();
        child<QLineEdit>(*dialog, "lineEdit_member")->setText("138");
        // The member search fails once, with that error text.
        m_cloud.failWithErrors(FakeMembers::SEARCH_METHOD, "会员服务不可用", 1);
        m_cloud.clearRequests();
        // The waiting dialog and then the message box both open inside the search click, so both
        // answers are queued before it.
        auto wait = DialogDriver::onModal<POS_Dlg_Http>(
            [](POS_Dlg_Http *waiting, DialogDriver::Answer &answer) {
                // The failure stays on screen until the cashier closes it.
                QTRY_VERIFY(waiting->findChild<QLabel *>("lbl_msg")->text().contains("请关闭重试"));
                // Keeps the failure text so the test can check that the cloud's error appears in
                // it.
                answer.text = waiting->findChild<QLabel *>("lbl_msg")->text();
                DialogDriver::clickButton(waiting, "btn_close", answer);
            });
        auto box = DialogDriver::answerMessage();
        click(*dialog, "btn_search");
        QVERIFY2(wait->ok(), qPrintable(wait->failure));
        QVERIFY2(wait->text.contains("会员服务不可用"), qPrintable(wait->text));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QString("失败"));
        QCOMPARE(box->text, QString("查询会员信息失败!"));
        // A failed member search makes no order call.
        QCOMPARE(orderCalls(), 0);
    }

    void failuresOnOpening_data()
    {
        // Inputs: which call fails. Expected: the message texts in the order shown, the
        // sales-person entries, the paging fields and the rows listed.
        QTest::addColumn<QString>("failing"); // "clerks", "orders", "network"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("salesPeople");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("rows");
        // If the clerk list fails, only the entry for all sales people is left, and the report
        // still loads its 25 orders.
        QTest::newRow("clerk list fails, the report opens")
            << "clerks" << QStringList { "获得导购员列表失败" } << 1 << "1|25|3" << 10;
        // An HTTP 502 on the order call leaves the clerks loaded but lists nothing.
        QTest::newRow("order call fails")
            << "orders" << QStringList { "查询订单信息失败!" } << 3 << "1|0|1" << 0;
        // With the network down, the clerk message comes first and then the orders message.
        QTest::newRow("network down")
            << "network" << QStringList { "获得导购员列表失败", "查询订单信息失败!" } << 1
            << "1|0|1" << 0;
    }

    void failuresOnOpening()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, messages);
        QFETCH(int, salesPeople);
        QFETCH(QString, fields);
        QFETCH(int, rows);
        if (failing == QLatin1String("clerks"))
            m_cloud.failWithErrors(clerkMethod, "店铺不存在");
        else if (failing == QLatin1String("orders"))
            m_cloud.failWithHttpStatus(FakeReports::ORDERS_METHOD, 502);
        else
            API_ROUTER_URL = FakeCloud::refusedRouterUrl(); // init() points it back

        // Queued before the dialog is built, because its constructor makes both calls and shows
        // the messages.
        QVector<DialogDriver::AnswerPtr> boxes;
        for (int i = 0; i < messages.size(); ++i)
            boxes << DialogDriver::answerMessage();
        // Built but not yet shown: the messages must already have appeared at this point.
        POS_Dlg_OrdersReport dialog;
        for (int i = 0; i < messages.size(); ++i) {
            QVERIFY2(boxes.at(i)->ok(), qPrintable(boxes.at(i)->failure));
            QCOMPARE(boxes.at(i)->text, messages.at(i));
        }
        // Both messages came before the report showed.
        QStringList boxesShown;
        for (int i = 0; i < messages.size(); ++i)
            boxesShown << "POS_Dlg_Message";
        // The watch has recorded only the message boxes so far, not the report.
        QCOMPARE(m_dialogs.shown, boxesShown);
        // Shown only now, so the fields and the list are checked as they appear on screen.
        dialog.show();
        QCOMPARE(child<QComboBox>(dialog, "comboBox_salesPerson")->count(), salesPeople);
        QCOMPARE(paging(dialog), fields);
        QCOMPARE(listed(dialog).size(), rows);
    }
};

POS_TEST_APP_MAIN(TestOrdersReportDialog)
#include "tst_ordersreportdialog.moc"
