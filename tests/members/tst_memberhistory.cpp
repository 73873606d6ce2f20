// The member history lists without widgets: paging targets, totals, the page request and its
// refusals, and the row texts of the balance, points and spending lists.
#include "core/ReportPaging.h"
#include "members/MemberHistory.h"
#include "support/scriptedmemberscreen.h"
#include "support/testsetup.h"

#include <QtTest>
#include <time.h>

using MemberHistory::Kind;

// Lets Kind fill a QTest data column.
Q_DECLARE_METATYPE(MemberHistory::Kind)

namespace {

// The paging bar as the history lists leave it: the page size and page typed now (as the footer
// reads them: text that is no integer is 0), the total and page count of the last page shown.
struct Paging
{
    int pageSize = 0;
    int page = 0;
    int total = 0;
    // Compared with the page count rebuilt from the total; target() returns -1 when the two
    // disagree.
    int shownPageCount = 0;
};

// Each text goes through QString::toInt, so "x" and "" become 0.
Paging paging(const QString &size, const QString &page, const QString &total, const QString &pages)
{
    return Paging { size.toInt(), page.toInt(), total.toInt(), pages.toInt() };
}

// The list's page state after the page counted in the bar was shown.
ReportPaging::PageState shownState(const Paging &bar)
{
    // OnlyWhenTheyMove fits the rows where first or previous on page 1, and next or end on the
    // last page, give no target.
    ReportPaging::PageState state(ReportPaging::Presses::OnlyWhenTheyMove);
    // The shown page size is the total over the page count, rounded up: 25 rows on 3 pages gives
    // (25 + 3 - 1) / 3 = 9, and 25 rows at 9 per page again make 3 pages. With no rows 10 is used,
    // and the "no rows" row relies on that state counting one page.
    const int shownSize
        = bar.total > 0 ? (bar.total + bar.shownPageCount - 1) / bar.shownPageCount : 10;
    state.showPage(bar.total, shownSize);
    return state;
}

int target(const QString &control, const Paging &bar)
{
    const ReportPaging::PageState state = shownState(bar);
    // No row expects -1, so a bar whose figures disagree fails its row instead of testing a state
    // the list never reaches.
    if (state.pageCount() != bar.shownPageCount)
        return -1; // a bar no page can leave
    std::optional<int> page;
    // Any control other than the four named ones is Enter in the page field.
    if (control == QLatin1String("first"))
        page = state.first(bar.page);
    else if (control == QLatin1String("previous"))
        page = state.previous(bar.page, bar.pageSize);
    else if (control == QLatin1String("next"))
        page = state.next(bar.page, bar.pageSize);
    else if (control == QLatin1String("end"))
        page = state.last(bar.page, bar.pageSize);
    else
        page = state.typed(bar.page, bar.pageSize);
    return page.value_or(0); // 0: the control does nothing
}

// Builds a row object from key and value pairs; a later pair with the same key replaces the
// earlier one, as QJsonObject::insert does.
QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> keys)
{
    QJsonObject object;
    for (const auto &key : keys)
        object.insert(key.first, key.second);
    return object;
}

} // namespace

// Placed at global scope, outside the namespace that defines Paging, as Q_DECLARE_METATYPE
// requires.
Q_DECLARE_METATYPE(Paging)

class TestMemberHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Times are milliseconds since the epoch shown as local time, so a fixed zone at UTC+8
        // makes the expected texts hold on any machine; tzset makes the C library apply the new TZ
        // at once.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void pagingTargets_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Paging>("bar");
        QTest::addColumn<int>("page");
        // 25 rows of 10: three pages.
        QTest::newRow("first on page 1") << "first" << paging("10", "1", "25", "3") << 0;
        // First on page 2 goes to 1; on page 1 it does nothing, because the state answers only
        // presses that move.
        QTest::newRow("first on page 2") << "first" << paging("10", "2", "25", "3") << 1;
        QTest::newRow("previous on page 1") << "previous" << paging("10", "1", "25", "3") << 0;
        QTest::newRow("previous on page 3") << "previous" << paging("10", "3", "25", "3") << 2;
        QTest::newRow("next on the last page") << "next" << paging("10", "3", "25", "3") << 0;
        // Next from page 1 of 3 gives 2.
        QTest::newRow("next on page 1") << "next" << paging("10", "1", "25", "3") << 2;
        QTest::newRow("end on the last page") << "end" << paging("10", "3", "25", "3") << 0;
        QTest::newRow("end on page 1") << "end" << paging("10", "1", "25", "3") << 3;
        // A typed page is held to 1..3: 99 becomes 3, and 0, -4 and a letter (read as 0) become 1.
        QTest::newRow("enter 99") << "enter" << paging("10", "99", "25", "3") << 3;
        QTest::newRow("enter 0") << "enter" << paging("10", "0", "25", "3") << 1;
        QTest::newRow("enter -4") << "enter" << paging("10", "-4", "25", "3") << 1;
        QTest::newRow("enter a letter") << "enter" << paging("10", "x", "25", "3") << 1;
        // Entering the page already shown still gives that page as a target.
        QTest::newRow("enter the same page") << "enter" << paging("10", "2", "25", "3") << 2;
        // A page size typed without Enter counts from the next action on.
        QTest::newRow("page size 5, Enter on page 3")
            << "enter" << paging("5", "3", "25", "3") << 3;
        // With 50 per page the 25 rows fit on one page, so next and end from page 2 both land on
        // 1; page 3 at size 5 stays page 3 on Enter.
        QTest::newRow("page size 50, next on page 2")
            << "next" << paging("50", "2", "25", "3") << 1;
        QTest::newRow("page size 50, end on page 2") << "end" << paging("50", "2", "25", "3") << 1;
        QTest::newRow("page size 5, previous on page 3")
            << "previous" << paging("5", "3", "25", "3") << 2;
        // No rows still counts one page, so end on page 1 does nothing.
        QTest::newRow("no rows, end") << "end" << paging("10", "1", "0", "1") << 0;
    }

    void pagingTargets()
    {
        QFETCH(QString, control);
        QFETCH(Paging, bar);
        QFETCH(int, page);
        QCOMPARE(target(control, bar), page);
    }

    // Balance and points read totalCount only as text of an integer, spending only as a JSON
    // number that is whole; anything else, or no key, gives 0.
    void totals_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonValue>("totalCount");
        QTest::addColumn<int>("total");
        QTest::newRow("balance, text") << Kind::Balance << QJsonValue("25") << 25;
        QTest::newRow("balance, number") << Kind::Balance << QJsonValue(25) << 0;
        QTest::newRow("balance, not a number") << Kind::Balance << QJsonValue("25x") << 0;
        QTest::newRow("points, text") << Kind::Points << QJsonValue("20") << 20;
        QTest::newRow("points, missing") << Kind::Points << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("spending, number") << Kind::Spending << QJsonValue(25) << 25;
        QTest::newRow("spending, text") << Kind::Spending << QJsonValue("25") << 0;
        QTest::newRow("spending, fraction") << Kind::Spending << QJsonValue(25.5) << 0;
    }

    void totals()
    {
        QFETCH(Kind, kind);
        QFETCH(QJsonValue, totalCount);
        QFETCH(int, total);
        QJsonObject reply;
        // An undefined value means the reply carries no totalCount key at all.
        if (!totalCount.isUndefined())
            reply.insert(QStringLiteral("totalCount"), totalCount);
        QCOMPARE(MemberHistory::totalOf(kind, reply), total);
    }

    // Out-of-range page sizes are refused before anything is sent.
    void pageSizes_data()
    {
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<QString>("notice"); // empty: accepted
        // Accepted sizes run from 1 to 200 inclusive; empty, non-numeric, zero and negative texts
        // all get the too-small notice.
        QTest::newRow("0") << "0" << ReportPaging::PAGE_SIZE_TOO_SMALL;
        QTest::newRow("empty") << "" << ReportPaging::PAGE_SIZE_TOO_SMALL;
        QTest::newRow("abc") << "abc" << ReportPaging::PAGE_SIZE_TOO_SMALL;
        QTest::newRow("-3") << "-3" << ReportPaging::PAGE_SIZE_TOO_SMALL;
        QTest::newRow("201") << "201" << ReportPaging::PAGE_SIZE_TOO_LARGE;
        QTest::newRow("1") << "1" << QString();
        QTest::newRow("200") << "200" << QString();
    }

    void pageSizes()
    {
        QFETCH(QString, pageSize);
        QFETCH(QString, notice);
        // One scripted success, total "25" with a single empty row, serves the accepted sizes.
        ScriptedMemberScreen screen;
        screen.answers.push_back(ScriptedMemberScreen::success(
            { { "totalCount", "25" }, { "result", QJsonArray { QJsonObject() } } }));
        const std::optional<MemberHistory::Page> page
            = MemberHistory::fetchPage(screen, Kind::Points, "880001", pageSize, 2);
        // A refused size sends no request, returns no page and shows exactly the notice.
        if (!notice.isEmpty()) {
            QVERIFY(!page);
            QVERIFY(screen.sent.empty());
            QCOMPARE(screen.messages, QStringList { notice });
            return;
        }
        QVERIFY(page);
        QVERIFY(screen.messages.isEmpty());
        QCOMPARE(screen.sent.size(), size_t(1));
        const QJsonObject params = screen.sent.front().params;
        QCOMPARE(params.value("pageSize").toInt(), pageSize.toInt());
        QCOMPARE(params.value("pageNumber").toInt(), 2);
        QCOMPARE(params.value("memberId").toString(), QStringLiteral("880001"));
        QCOMPARE(page->total, 25);
        // The page count is 25 over the size, rounded up: 25 pages at size 1, one page at size
        // 200.
        QCOMPARE(page->pageCount, pageSize == QLatin1String("1") ? 25 : 1);
    }

    // Each kind has its own method; balance and spending share the same wait and failure texts,
    // while points has its own.
    void eachListHasItsCall_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("waitText");
        QTest::addColumn<QString>("failure");
        QTest::newRow("balance") << Kind::Balance
                                 << "api.pos.membership.rechargeTransactions.search"
                                 << "正在查询消费情况……"
                                 << "查询消费情况失败";
        QTest::newRow("points") << Kind::Points << "api.pos.membership.pointTransactions.search"
                                << "正在查询积分情况……"
                                << "查询积分情况失败";
        QTest::newRow("spending") << Kind::Spending << "api.pos.retail.memberOrderHistory.get"
                                  << "正在查询消费情况……"
                                  << "查询消费情况失败";
    }

    void eachListHasItsCall()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, method);
        QFETCH(QString, waitText);
        QFETCH(QString, failure);
        ScriptedMemberScreen screen;
        // A refusal from the server makes fetchPage send once, return no page and show the kind's
        // failure message under one title.
        screen.answers.push_back(ScriptedMemberScreen::refusal("服务忙"));
        QVERIFY(!MemberHistory::fetchPage(screen, kind, "7", "10", 1));
        QCOMPARE(screen.sent.size(), size_t(1));
        QCOMPARE(screen.sent.front().method, method);
        QCOMPARE(screen.sent.front().waitText, waitText);
        QCOMPARE(screen.messages, QStringList { failure });
        QCOMPARE(screen.titles, QStringList { "提示" });
    }

    // Spending reads a numeric totalCount: 25 rows at 10 per page make 3 pages. Serial numbers go
    // on from earlier pages, so on page 2 the first row is (2 - 1) × 10 + 1 = 11.
    void pagesAndSerialNumbers()
    {
        ScriptedMemberScreen screen;
        QJsonArray rows;
        for (int i = 0; i < 10; ++i)
            rows.append(QJsonObject());
        // The non-object entry is kept as an empty object, so the page still has 11 rows.
        rows.append(QStringLiteral("not an object"));
        screen.answers.push_back(
            ScriptedMemberScreen::success({ { "totalCount", 25 }, { "result", rows } }));
        const auto page = MemberHistory::fetchPage(screen, Kind::Spending, "7", "10", 2);
        QVERIFY(page);
        QCOMPARE(page->pageCount, 3);
        QCOMPARE(page->rows.size(), 11);
        QCOMPARE(page->rows.last(), QJsonObject());
        QCOMPARE(page->serialOf(0), 11);
        QCOMPARE(page->serialOf(1), 12);
    }

    // Pages are the total over 10 rounded up, with at least one: 25 gives 3, 20 gives 2, 0 gives
    // 1.
    void pageCounts_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("pages");
        QTest::newRow("25") << "25" << 3;
        QTest::newRow("20") << "20" << 2;
        QTest::newRow("0") << "0" << 1;
    }

    void pageCounts()
    {
        QFETCH(QString, total);
        QFETCH(int, pages);
        ScriptedMemberScreen screen;
        // The reply has no result key, so the page has no rows.
        screen.answers.push_back(ScriptedMemberScreen::success({ { "totalCount", total } }));
        const auto page = MemberHistory::fetchPage(screen, Kind::Balance, "7", "10", 1);
        QVERIFY(page);
        QCOMPARE(page->pageCount, pages);
        QVERIFY(page->rows.isEmpty());
    }

    // The first cell is always empty here; the list fills it with the serial number, as the form
    // tests show.
    void rows_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QStringList>("cells");
        const QString time = QStringLiteral("1765584000000"); // 2025-12-13 00:00 UTC
        // The sample time as shown at UTC+8.
        const QString shown = QStringLiteral("2025-12-13 08:00:00");
        // Time 0 at UTC+8, shown for a missing time, a text that is not a number and a time sent
        // as a JSON number.
        const QString epoch = QStringLiteral("1970-01-01 08:00:00");

        // A nonzero debit is shown and the credit ignored; RECHARGE and ADJUSTMENT share one type
        // text, and isInvoiced true picks the invoiced text.
        QTest::newRow("balance debit")
            << Kind::Balance
            << row({ { "transactionTime", time }, { "debit", 200 }, { "credit", 5 },
                   { "balance", 300 }, { "sourceType", "RECHARGE" }, { "isInvoiced", true },
                   { "summary", "充值送礼" } })
            << QStringList { "", shown, "200.00", "300.00", "充值", "已开票", "充值送礼" };
        // With no debit the credit is shown negated, 35.5 as -35.50.
        QTest::newRow("balance credit")
            << Kind::Balance
            << row({ { "transactionTime", time }, { "credit", 35.5 }, { "balance", 264.5 },
                   { "sourceType", "ORDER" } })
            << QStringList { "", shown, "-35.50", "264.50", "常规消费", "未开票", "" };
        // A debit below a fen shows no change, and type names match only in upper case.
        QTest::newRow("balance without change, unknown type")
            << Kind::Balance
            << row({ { "debit", 0.00005 }, { "balance", 3 }, { "sourceType", "order" } })
            << QStringList { "", epoch, "", "3.00", "", "未开票", "" };
        // A negative balance debit shows no change, a missing balance shows 0.00 and a null
        // summary stays empty.
        QTest::newRow("balance negative debit, adjustment")
            << Kind::Balance
            << row({ { "transactionTime", "abc" }, { "debit", -5 }, { "sourceType", "ADJUSTMENT" },
                   { "summary", QJsonValue::Null } })
            << QStringList { "", epoch, "", "0.00", "充值", "未开票", "" };
        // Only a time sent as text is read; the same value as a JSON number shows time 0.
        QTest::newRow("balance time as a number")
            << Kind::Balance << row({ { "transactionTime", 1765584000000.0 } })
            << QStringList { "", epoch, "", "0.00", "", "未开票", "" };

        // Points put the creating user's name into the fifth cell.
        QTest::newRow("points debit")
            << Kind::Points
            << row({ { "transactionTime", time }, { "debit", 30 }, { "credit", 0 },
                   { "balance", 230 }, { "createUser", QJsonObject { { "name", "张三" } } } })
            << QStringList { "", shown, "30.00", "230.00", "张三", "" };
        QTest::newRow("points credit")
            << Kind::Points << row({ { "debit", 0 }, { "credit", 12 }, { "balance", 5.5 } })
            << QStringList { "", epoch, "-12.00", "5.50", "", "" };
        // Unlike the balance list, a negative points debit is shown as it is.
        QTest::newRow("points negative debit")
            << Kind::Points << row({ { "debit", -5 } })
            << QStringList { "", epoch, "-5.00", "0.00", "", "" };
        QTest::newRow("points below a fen")
            << Kind::Points << row({ { "debit", 0.004 }, { "credit", 0 } })
            << QStringList { "", epoch, "", "0.00", "", "" };
        QTest::newRow("points user without name")
            << Kind::Points << row({ { "createUser", QJsonObject() } })
            << QStringList { "", epoch, "", "0.00", "", "" };

        // STANDARD shares the ORDER type text and FREE has its own; a missing amount shows 0.00
        // and lower-case types show nothing.
        QTest::newRow("spending standard")
            << Kind::Spending
            << row({ { "orderTime", time }, { "revenueAmount", 128.5 }, { "type", "STANDARD" } })
            << QStringList { "", shown, "128.50", "", "常规消费", "" };
        QTest::newRow("spending free, negative")
            << Kind::Spending << row({ { "revenueAmount", -3 }, { "type", "FREE" } })
            << QStringList { "", epoch, "-3.00", "", "赠送", "" };
        QTest::newRow("spending lower case, no amount")
            << Kind::Spending << row({ { "orderTime", "0" }, { "type", "free" } })
            << QStringList { "", epoch, "0.00", "", "", "" };
    }

    void rows()
    {
        QFETCH(Kind, kind);
        QFETCH(QJsonObject, row);
        QFETCH(QStringList, cells);
        QCOMPARE(MemberHistory::rowTexts(kind, row), cells);
        // Each expected row has one cell for every column title of its kind.
        QCOMPARE(cells.size(), MemberHistory::columnTitles(kind).size());
    }
};

POS_TEST_GUILESS_MAIN(TestMemberHistory)
#include "tst_memberhistory.moc"
