// The cloud's orders report without its window: the request one query sends for each combination
// of filters, the members a typed text finds, the page each paging button asks for, the page size
// check, and the texts of a row.
#include "core/ReportPaging.h"
#include "history/OrdersReport.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// A member with only an id, a mobile phone and a card number, which are the fields that the
// matching and usability checks read.
NativeMember member(const QString &id, const QString &phone, const QString &card)
{
    return NativeMember(
        QJsonObject { { "id", id }, { "mobilePhone", phone }, { "cardNumber", card } });
}

// Turns the members into their ids, so a whole result can be compared in a single QCOMPARE.
QStringList ids(const QVector<NativeMember> &members)
{
    QStringList out;
    for (const NativeMember &m : members)
        out.append(m.getId());
    return out;
}

} // namespace

class TestOrdersReport : public QObject
{
    Q_OBJECT

private slots:
    // The inputs of one query, and the compact JSON that buildRequest gives for them.
    void request_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<bool>("salesPersonChosen");
        QTest::addColumn<QString>("sent"); // the request's JSON, keys sorted
        // The start is 00:00:00 of the start date and the end is 23:59:59 of the stop date.
        // QJsonObject keeps its keys sorted, so the expected texts list them in alphabetical
        // order.
        const QString times
            = R"("transactionEndTime":"2026-12-12 23:59:59","transactionStartTime":"2026-12-10 00:00:00")";
        // Shift "全部" sends no shiftType. The order number is sent even when it is empty, while
        // memberId and salesPersonId are left out when unset.
        QTest::newRow("no filter: the order number is sent empty")
            << "全部"
            << ""
            << "" << false
            << R"({"operatingUnitId":"OU1","orderNumber":"","pageNumber":3,"pageSize":20,"posId":"3",)"
                + times + "}";
        // Each named shift maps to a fixed code; this one gives EARLY.
        QTest::newRow("early shift")
            << "早班"
            << ""
            << "" << false
            << R"({"operatingUnitId":"OU1","orderNumber":"","pageNumber":3,"pageSize":20,"posId":"3","shiftType":"EARLY",)"
                + times + "}";
        // The order number goes out untrimmed, " 0012 ". salesPersonId is sent only because
        // salesPersonChosen is true, and memberId only because it is not empty.
        QTest::newRow("swing shift, member, sales person, number with blanks")
            << "中班"
            << " 0012 "
            << "88" << true
            << R"({"memberId":"88","operatingUnitId":"OU1","orderNumber":" 0012 ","pageNumber":3,"pageSize":20,"posId":"3","salesPersonId":"501","shiftType":"SWING",)"
                + times + "}";
        // This shift gives NIGHT.
        QTest::newRow("night shift")
            << "晚班"
            << ""
            << "" << false
            << R"({"operatingUnitId":"OU1","orderNumber":"","pageNumber":3,"pageSize":20,"posId":"3","shiftType":"NIGHT",)"
                + times + "}";
    }

    void request()
    {
        QFETCH(QString, shift);
        QFETCH(QString, orderNumber);
        QFETCH(QString, memberId);
        QFETCH(bool, salesPersonChosen);
        QFETCH(QString, sent);
        OrdersReport::Query query;
        query.start = QDate(2026, 12, 10);
        query.stop = QDate(2026, 12, 12);
        query.shiftName = shift;
        query.orderNumber = orderNumber;
        query.memberId = memberId;
        // The sales person id is always filled in; only salesPersonChosen decides whether it is
        // sent.
        query.salesPersonId = "501";
        query.salesPersonChosen = salesPersonChosen;
        query.posId = "3";
        query.operatingUnitId = "OU1";
        query.pageSize = 20;
        query.pageNumber = 3;
        // buildRequest only builds the request and makes no call, so no fake cloud is needed here.
        const OrderReportFindRequest request = OrdersReport::buildRequest(query);
        QCOMPARE(request.method, QString("api.pos.order.find.report"));
        // Page number and page size go out as JSON numbers (3 and 20), not as text.
        QCOMPARE(
            QString::fromUtf8(QJsonDocument(request.toJsonObject()).toJson(QJsonDocument::Compact)),
            sent);
    }

    void pageSize_data()
    {
        // Input: the page size text as typed.
        QTest::addColumn<QString>("text");
        // Expected: the value written through the out parameter.
        QTest::addColumn<int>("size");
        // Expected: the refusal message; empty means accepted.
        QTest::addColumn<QString>("refusal");
        // The accepted range is 1 to 200, and both ends are included.
        QTest::newRow("1") << "1" << 1 << "";
        QTest::newRow("200") << "200" << 200 << "";
        QTest::newRow("0") << "0" << 0 << ReportPaging::PAGE_SIZE_TOO_SMALL;
        // The value read is written out even when it is refused: -5 and 201 come back as read.
        QTest::newRow("negative") << "-5" << -5 << ReportPaging::PAGE_SIZE_TOO_SMALL;
        // Letters are read as 0 and refused as too small.
        QTest::newRow("letters") << "ab" << 0 << ReportPaging::PAGE_SIZE_TOO_SMALL;
        QTest::newRow("201") << "201" << 201 << ReportPaging::PAGE_SIZE_TOO_LARGE;
    }

    void pageSize()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QString, refusal);
        // Starts at -1, so the check shows that checkPageSize writes the value in every case.
        int read = -1;
        QCOMPARE(ReportPaging::checkPageSize(text, &read), refusal);
        QCOMPARE(read, size);
    }

    // Inputs: the page typed, the total last shown and the size typed now. Expected: the pages
    // asked for by previous, next and last.
    void paging_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("last");
        // 25 orders at 10 a page make 3 pages: previous stays on 1 and next goes to 2.
        QTest::newRow("page 1 of 3") << 1 << 25 << 10 << 1 << 2 << 3;
        QTest::newRow("middle") << 2 << 25 << 10 << 1 << 3 << 3;
        // On the last page, next asks for page 3 again instead of going past it.
        QTest::newRow("last page asks for itself again") << 3 << 25 << 10 << 2 << 3 << 3;
        // A total of 0 still counts as one page, so every button asks for page 1.
        QTest::newRow("total 0") << 1 << 0 << 10 << 1 << 1 << 1;
        // A typed page 0 moves forward to 1 for previous and for next.
        QTest::newRow("page 0 typed") << 0 << 25 << 10 << 1 << 1 << 3;
        // From page 7, previous falls back to the last page (3), while next asks for page 7
        // itself.
        QTest::newRow("page beyond the count") << 7 << 25 << 10 << 3 << 7 << 3;
        // The page count uses the size typed now: 25 at 5 a page makes 5 pages, so previous gives
        // 2, next gives 4 and last gives 5.
        QTest::newRow("size edited after the query") << 3 << 25 << 5 << 2 << 4 << 5;
        // With size 0 the count is one page: previous gives 1, next stays on page 2, last gives 1.
        QTest::newRow("size 0") << 2 << 25 << 0 << 1 << 2 << 1;
    }

    void paging()
    {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, size);
        QFETCH(int, previous);
        QFETCH(int, next);
        QFETCH(int, last);
        // The report's total as the last page showed it (with any page size); the page and the
        // page size as typed now. Every press asks for a page.
        ReportPaging::PageState state(ReportPaging::Presses::Always);
        // Records the total of 25 as it was last shown, at 10 a page. The size given to each press
        // below is the one used to count the pages.
        state.showPage(total, 10);
        // First ignores the typed page and always gives 1.
        QCOMPARE(state.first(page), std::optional<int>(1));
        QCOMPARE(state.previous(page, size), std::optional<int>(previous));
        QCOMPARE(state.next(page, size), std::optional<int>(next));
        QCOMPARE(state.last(page, size), std::optional<int>(last));
    }

    void serialNumbers()
    {
        // The serial number is (page - 1) * size + index + 1; for example, page 3 at 10 a page,
        // index 4 gives 20 + 4 + 1 = 25.
        QCOMPARE(ReportPaging::serialNumber(1, 10, 0), 1);
        QCOMPARE(ReportPaging::serialNumber(3, 10, 4), 25);
        // Page 0 gives (0 - 1) * 10 + 0 + 1 = -9.
        QCOMPARE(ReportPaging::serialNumber(0, 10, 0), -9); // a typed page 0 numbers as it reads
    }

    void members_data()
    {
        // Input: the typed text. Expected: the ids of the members kept, in the order of the reply.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kept");
        // Both phones that start with 1380000 are kept.
        QTest::newRow("phone") << "1380000" << QStringList { "1", "2" };
        // When no phone matches, the card number is tried; C77 finds member 3.
        QTest::newRow("card number when the phone does not match") << "C77" << QStringList { "3" };
        QTest::newRow("none") << "999999" << QStringList();
        // The text is not trimmed, so a leading blank matches nothing.
        QTest::newRow("blanks are part of the text") << " 1380000" << QStringList();
        // The card number match is case-sensitive.
        QTest::newRow("case matters") << "c77" << QStringList();
    }

    void members()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, kept);
        // Three members: the first two share the phone start 1380000, and the third has card C77.
        const QJsonArray reply { member("1", "13800001111", "C01").toJsonObject(),
            member("2", "13800002222", "C02").toJsonObject(),
            member("3", "13999990000", "C77").toJsonObject() };
        QCOMPARE(ids(membersMatching(reply, text)), kept);
    }

    // Of these ids only "12" makes a usable choice; "0", empty and "abc" do not.
    void usableChoice()
    {
        QVERIFY(OrdersReport::isUsableChoice(member("12", "", "")));
        QVERIFY(!OrdersReport::isUsableChoice(member("0", "", "")));
        QVERIFY(!OrdersReport::isUsableChoice(member("", "", "")));
        QVERIFY(!OrdersReport::isUsableChoice(member("abc", "", "")));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QStringList>("texts");
        // All nine texts are filled: the shift code becomes its name, member name and number are
        // joined by a newline, amount and points are joined by a newline, and the paid amount is
        // shown to two decimals.
        QTest::newRow("full row") << QJsonObject { { "orderTimeDisplay", "2026-12-12 09:30" },
            { "shiftType", "EARLY" }, { "orderNumber", "2026121200007" }, { "typeName", "销售" },
            { "salesPersonName", "导购" }, { "memberName", "张三" }, { "memberNumber", "C01" },
            { "totalAmount", 12345.67 }, { "totalPoint", 1234567 },
            { "actualPaymentAmount", 1234567 }, { "summary", "备注" } }
                                  << QStringList { "2026-12-12 09:30", "早班", "2026121200007",
                                         "销售", "导购", "张三\nC01", "12345.67\n1234567",
                                         "1234567.00", "备注" };
        // A lower-case shift code is not recognised and shows 无. Points keep their fraction (2.5).
        // The paid amount given as the text "12" is not read as a number and shows 0.00.
        QTest::newRow("lower-case shift, no points, fractions")
            << QJsonObject { { "shiftType", "night" }, { "totalAmount", 12.5 },
                   { "totalPoint", 2.5 }, { "actualPaymentAmount", "12" } }
            << QStringList { "", "无", "", "", "", "\n", "12.50\n2.5", "0.00", "" };
        // With nothing in the row, the member text is just "\n", amount and points are "0.00\n0",
        // and the shift shows 无.
        QTest::newRow("missing everything")
            << QJsonObject() << QStringList { "", "无", "", "", "", "\n", "0.00\n0", "0.00", "" };
    }

    void rowTexts()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QStringList, texts);
        // The texts come in column order, from time to summary.
        QCOMPARE(OrdersReport::rowTexts(OrderReport(row)), texts);
    }
};

POS_TEST_GUILESS_MAIN(TestOrdersReport)
#include "tst_ordersreport.moc"
