/*
 * Checks the recharge rules with no form or network: how typed amounts are previewed and checked
 * against a shop rule, the gift per whole step, which shop account each tender uses, the exact
 * request sent to the cloud, how a cloud reply is judged, and the log line kept when the outcome
 * is unclear. Helpers in the anonymous namespace build RechargeRule, PosDetail and RechargeEntries
 * from JSON so each data row fits on one line. Most slots come in pairs: a _data slot fills a
 * QTest table and the slot of the same name runs once per row.
 */
#include "members/MemberFormRules.h"
#include "members/MemberRechargeRules.h"
#include "support/testsetup.h"

#include <QtTest>

using namespace MemberRechargeRules;

// QTest::addColumn needs each column type known to Qt's meta-type system, so these four
// declarations must come before any data slot uses them as columns.
Q_DECLARE_METATYPE(RechargeRule)
Q_DECLARE_METATYPE(PosDetail)
Q_DECLARE_METATYPE(MemberRechargeRules::Tender)
Q_DECLARE_METATYPE(MemberRechargeRules::Outcome)

namespace {

// A rule of the shop: its step in yuan, points and bonus per step. A null id: no id at all.
RechargeRule rule(const QString &id, double amount, double point = 10,
    std::optional<double> giftAmount = std::nullopt)
{
    // "amount" and "point" are always written, so a rule with no points has to be built from JSON
    // directly, as one table row does.
    QJsonObject object { { QStringLiteral("amount"), amount }, { QStringLiteral("point"), point } };
    // isNull tells QString() apart from an empty string: only QString() leaves "id" out, while
    // QString("") would still be written as an empty id.
    if (!id.isNull())
        object.insert(QStringLiteral("id"), id);
    // An explicit gift of 0 is written, so "a gift of 0" and "no gift" are two different rules
    // that must both give no gift.
    if (giftAmount)
        object.insert(QStringLiteral("giftAmount"), *giftAmount);
    return RechargeRule(object);
}

// A default-constructed rule; rows using it expect a preview of "0" and any positive whole-fen
// amount up to the limit to pass.
const RechargeRule NO_RULE;

QJsonObject account(const QString &id, const QString &type, const QString &code = QString())
{
    QJsonObject object { { QStringLiteral("capitalAccountId"), id },
        { QStringLiteral("capitalAccountType"), type } };
    // The "bank" object holding "code" is added only for a non-empty code, so an account without a
    // code carries no "bank" key at all.
    if (!code.isEmpty())
        object.insert(QStringLiteral("bank"), QJsonObject { { QStringLiteral("code"), code } });
    return object;
}

PosDetail shopWith(const QJsonArray &accounts)
{
    return PosDetail(QJsonObject { { QStringLiteral("shopAccountList"), accounts } });
}

// Every account of every tender, a bank account with a code first so that "any code" is seen to
// take the first of its type.
PosDetail fullShop()
{
    // ALIPAY is listed before WECHAT under THIRD_PAY, so the rows expecting "32" for WeChat show
    // that wallet tenders are matched by code and not by position.
    return shopWith(QJsonArray { account(QStringLiteral("11"), QStringLiteral("CASH")),
        account(QStringLiteral("21"), QStringLiteral("BANK"), QStringLiteral("ICBC")),
        account(QStringLiteral("22"), QStringLiteral("BANK")),
        account(QStringLiteral("31"), QStringLiteral("THIRD_PAY"), QStringLiteral("ALIPAY")),
        account(QStringLiteral("32"), QStringLiteral("THIRD_PAY"), QStringLiteral("WECHAT")) });
}

RechargeEntries entries(Tender tender, const QString &accountId, const QString &transactionId)
{
    // Fixed entries for the request tests; gift, invoiced and remark are left unset, which
    // requestKeys expects to appear as no "giftAmount", "isInvoiced" false and no "summary".
    RechargeEntries e;
    e.memberId = QStringLiteral("9001");
    // 30000 fen is 300 yuan; the request carries it as the number 300.
    e.amount = Money::fromFen(30000);
    e.points = QStringLiteral("30");
    e.dateId = QStringLiteral("20261213");
    e.shiftType = QStringLiteral("1");
    e.tender = tender;
    e.capitalAccountId = accountId;
    e.paymentTransactionId = transactionId;
    e.shopId = QStringLiteral("501");
    return e;
}

} // namespace

// QTest runs the private slots in declaration order, calling each X_data slot once to fill the
// table that the slot X then runs row by row.
class TestMemberRecharge : public QObject
{
    Q_OBJECT

private slots:
    // One table: what the preview shows after the text, and what a press of submit does with it.
    void amountTextsAndRules_data()
    {
        QTest::addColumn<RechargeRule>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview"); // empty: the preview keeps what it showed
        QTest::addColumn<qint64>("sentFen"); // -1: refused
        QTest::addColumn<QString>("refusal");
        // Compared with check.aboveLimit: true only in the rows refused for going over 1000000.
        QTest::addColumn<bool>("beforeDisable");

        // A 100-yuan step earning 10 points: "250" holds two whole steps, 2 × 10 = "20".
        const RechargeRule hundred = rule(QStringLiteral("7"), 100, 10);
        const QString bad = BAD_AMOUNT_TEXT;
        const QString limit = QStringLiteral("充值金额不能大于1000000,请重新输入\n");
        const QString multiple100 = QStringLiteral("充值金额必须是100的整数倍");
        // A null string; in the refusal column it stands for no refusal, in the preview column for
        // no preview.
        const QString none;

        // Preview and check are judged apart: 250 still previews its two whole steps, although
        // submit refuses it for not being a multiple of 100.
        QTest::newRow("250 earns two steps") << hundred << "250"
                                             << "20" << qint64(-1) << multiple100 << false;
        // 199.99 holds one whole step, so it previews "10" and is still refused.
        QTest::newRow("whole yuan only") << hundred << "199.99"
                                         << "10" << qint64(-1) << multiple100 << false;
        // Text that is no amount gets no preview at all, not "0", so the label keeps its last
        // value.
        QTest::newRow("not a number") << hundred << "abc" << none << qint64(-1) << bad << false;
        QTest::newRow("empty") << hundred << "" << none << qint64(-1) << bad << false;
        QTest::newRow("a multiple") << hundred << "300"
                                    << "30" << qint64(30000) << none << false;
        QTest::newRow("half a yuan off") << hundred << "100.5"
                                         << "10" << qint64(-1) << multiple100 << false;
        // Exactly 1000000 yuan passes and is sent as 100000000 fen.
        QTest::newRow("at the limit, no rule") << NO_RULE << "1000000"
                                               << "0" << qint64(100000000) << none << false;
        // One fen over the limit is refused with the limit message, trailing newline included, and
        // sets aboveLimit.
        QTest::newRow("a fen above the limit") << NO_RULE << "1000000.01"
                                               << "0" << qint64(-1) << limit << true;
        // 30000000 yuan is 3000000000 fen, above 2147483647, the largest signed 32-bit value; the
        // row expects the limit refusal.
        QTest::newRow("beyond 32 bits of fen") << NO_RULE << "30000000"
                                               << "0" << qint64(-1) << limit << true;
        // Too large to preview, yet still judged above the limit rather than as bad text.
        QTest::newRow("beyond any amount")
            << NO_RULE << "99999999999999999999" << none << qint64(-1) << limit << true;
        // Zero and negative amounts preview "0" but are refused with the bad-amount text, not the
        // limit one.
        QTest::newRow("zero") << NO_RULE << "0"
                              << "0" << qint64(-1) << bad << false;
        // More than two decimals is not a whole fen: no preview and a bad-text refusal, for 1.005
        // as for 0.001.
        QTest::newRow("a tenth of a fen")
            << NO_RULE << "0.001" << none << qint64(-1) << bad << false;
        QTest::newRow("half a fen") << NO_RULE << "1.005" << none << qint64(-1) << bad << false;
        QTest::newRow("negative") << NO_RULE << "-5"
                                  << "0" << qint64(-1) << bad << false;
        // With no rule, any positive whole-fen amount is sent as typed: 12.34 becomes 1234 fen.
        QTest::newRow("no rule: any amount") << NO_RULE << "12.34"
                                             << "0" << qint64(1234) << none << false;
        // An id of "0", a missing id, a step under a yuan and a zero step all count as no rule:
        // the preview is "0" and no multiple is required.
        QTest::newRow("rule id 0 is no rule") << rule(QStringLiteral("0"), 100) << "150"
                                              << "0" << qint64(15000) << none << false;
        QTest::newRow("rule without id is no rule") << rule(QString(), 100) << "150"
                                                    << "0" << qint64(15000) << none << false;
        QTest::newRow("a step below a yuan is no rule") << rule(QStringLiteral("7"), 0.5) << "0.75"
                                                        << "0" << qint64(75) << none << false;
        QTest::newRow("a zero step is no rule") << rule(QStringLiteral("7"), 0) << "5"
                                                << "0" << qint64(500) << none << false;
        // A step of 50.5 is used as 50 here: 150 / 50 = 3 steps × 3 points = "9", and 150 is a
        // multiple of 50, so it is sent.
        QTest::newRow("50.5 steps by 50") << rule(QStringLiteral("7"), 50.5, 3) << "150"
                                          << "9" << qint64(15000) << none << false;
        // 75 holds one step of 50 and previews "3"; the refusal names 50, not 50.5.
        QTest::newRow("50.5 names 50") << rule(QStringLiteral("7"), 50.5, 3) << "75"
                                       << "3" << qint64(-1) << "充值金额必须是50的整数倍" << false;
        // Points per step are cut to a whole number before multiplying: 2.5 becomes 2, and 3 steps
        // × 2 = "6", not 7.5.
        QTest::newRow("fractional points cut") << rule(QStringLiteral("7"), 100, 2.5) << "300"
                                               << "6" << qint64(30000) << none << false;
        // Without "point" the preview is "0", while the 100-yuan step still decides what passes.
        QTest::newRow("rule without points") << RechargeRule(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("7") }, { QStringLiteral("amount"), 100 } })
                                             << "300"
                                             << "0" << qint64(30000) << none << false;
        // Blanks around the text are ignored: " 200 " gives 2 steps, "20" points and 20000 fen.
        QTest::newRow("blanks around") << hundred << " 200 "
                                       << "20" << qint64(20000) << none << false;
    }

    void amountTextsAndRules()
    {
        QFETCH(RechargeRule, rule);
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QFETCH(qint64, sentFen);
        QFETCH(QString, refusal);
        QFETCH(bool, beforeDisable);

        const std::optional<QString> shown = previewPoints(text, rule);
        // An empty preview column means previewPoints returns nothing; otherwise it must return
        // exactly that text.
        QCOMPARE(shown.has_value(), !preview.isEmpty());
        if (shown)
            QCOMPARE(*shown, preview);

        const AmountCheck check = checkAmount(text, rule);
        // A sentFen of -1 means checkAmount yields no amount; otherwise the amount must be that
        // many fen.
        QCOMPARE(check.amount.has_value(), sentFen >= 0);
        if (check.amount)
            QCOMPARE(check.amount->fen(), sentFen);
        QCOMPARE(check.refusal, refusal);
        QCOMPARE(check.aboveLimit, beforeDisable);
    }

    // Typing on after a preview: a text that is no amount leaves the last preview standing.
    void previewKeepsTheLastAmountsPoints()
    {
        const RechargeRule hundred = rule(QStringLiteral("7"), 100, 10);
        QString label = QStringLiteral("0");
        // Mimics a label that changes only when a preview comes back: "250" shows "20", "199.99"
        // shows "10", and "abc" returns nothing and leaves "10".
        for (const QString &text :
            { QStringLiteral("250"), QStringLiteral("199.99"), QStringLiteral("abc") }) {
            if (const std::optional<QString> shown = previewPoints(text, hundred))
                label = *shown;
        }
        QCOMPARE(label, QStringLiteral("10"));
        // The text left in the box is still refused on submit.
        QCOMPARE(checkAmount(QStringLiteral("abc"), hundred).refusal, BAD_AMOUNT_TEXT);
    }

    void giftPerWholeStep_data()
    {
        QTest::addColumn<RechargeRule>("rule");
        QTest::addColumn<qint64>("amountFen");
        QTest::addColumn<qint64>("giftFen"); // -1: no "giftAmount" sent

        // 3 steps × 10.50 = 31.50, given as 31.00: the gift is kept to whole yuan, 3100 fen.
        QTest::newRow("10.50 per 100 on 300")
            << rule(QStringLiteral("7"), 100, 10, 10.5) << qint64(30000) << qint64(3100);
        // 250 holds 2 whole steps, 2 × 10 = 20 yuan; the half step earns nothing.
        QTest::newRow("remainder of a step dropped")
            << rule(QStringLiteral("7"), 100, 10, 10) << qint64(25000) << qint64(2000);
        // A zero gift, no gift, no rule id and a zero step all give no gift, so the request
        // carries no "giftAmount".
        QTest::newRow("a gift of 0")
            << rule(QStringLiteral("7"), 100, 10, 0) << qint64(30000) << qint64(-1);
        QTest::newRow("no gift") << rule(QStringLiteral("7"), 100, 10) << qint64(30000)
                                 << qint64(-1);
        QTest::newRow("no rule id") << rule(QString(), 100, 10, 10) << qint64(30000) << qint64(-1);
        QTest::newRow("zero step")
            << rule(QStringLiteral("7"), 0, 10, 10) << qint64(30000) << qint64(-1);
        // Unlike the amount check, the gift counts steps of the full 50.50: 15000 / 5050 fen is 2
        // whole steps, and 2 × 5 = 10 yuan, 1000 fen.
        QTest::newRow("step of 50.50 in fen")
            << rule(QStringLiteral("7"), 50.5, 10, 5) << qint64(15000) << qint64(1000);
    }

    void giftPerWholeStep()
    {
        QFETCH(RechargeRule, rule);
        QFETCH(qint64, amountFen);
        QFETCH(qint64, giftFen);

        const std::optional<Money> given = gift(Money::fromFen(amountFen), rule);
        QCOMPARE(given.has_value(), giftFen >= 0);
        if (given)
            QCOMPARE(given->fen(), giftFen);
    }

    void tenderAccounts_data()
    {
        QTest::addColumn<PosDetail>("shop");
        QTest::addColumn<Tender>("tender");
        QTest::addColumn<QString>("accountId"); // null: refused with the missing account message

        // A shop whose account list is empty.
        const PosDetail empty = shopWith(QJsonArray());
        QTest::newRow("cash") << fullShop() << Tender::Cash << "11";
        // Cash without an account still yields a value, an empty id, while every other tender
        // without an account yields none.
        QTest::newRow("cash without account") << empty << Tender::Cash << "";
        // "21" is the first BANK entry and carries a code; it comes ahead of "22", which has none.
        QTest::newRow("bank takes the first of its type") << fullShop() << Tender::Bank << "21";
        QTest::newRow("bank without account") << empty << Tender::Bank << QString();
        QTest::newRow("wechat by code") << fullShop() << Tender::WeChat << "32";
        QTest::newRow("alipay by code") << fullShop() << Tender::Alipay << "31";
        QTest::newRow("wechat without account") << empty << Tender::WeChat << QString();
        QTest::newRow("alipay without account") << empty << Tender::Alipay << QString();
        // An account whose id is empty counts as no account.
        QTest::newRow("account with an empty id")
            << shopWith(QJsonArray { account(QString(""), QStringLiteral("BANK")) }) << Tender::Bank
            << QString();
    }

    void tenderAccounts()
    {
        QFETCH(PosDetail, shop);
        QFETCH(Tender, tender);
        QFETCH(QString, accountId);

        const std::optional<QString> found = capitalAccountId(shop, tender);
        // A null accountId column means capitalAccountId returns nothing; an empty one means it
        // returns an empty string.
        QCOMPARE(found.has_value(), !accountId.isNull());
        if (found)
            QCOMPARE(*found, accountId);
    }

    // The exact parameters the cloud gets for each tender.
    void requestKeys_data()
    {
        QTest::addColumn<Tender>("tender");
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<QString>("transactionId");
        // Wallet tenders send their own payMethod with the account type THIRD_PAY; cash and bank
        // send the same word for both.
        QTest::addColumn<QString>("payMethod");
        QTest::addColumn<QString>("accountType");

        QTest::newRow("cash") << Tender::Cash << "11"
                              << ""
                              << "CASH"
                              << "CASH";
        // Cash with an empty account id is still sent, with "capitalAccountId" empty.
        QTest::newRow("cash without account") << Tender::Cash << ""
                                              << ""
                                              << "CASH"
                                              << "CASH";
        // With no transaction id the request has no "paymentTransactionId"; with the terminal's
        // reference it has one.
        QTest::newRow("bank without terminal") << Tender::Bank << "22"
                                               << ""
                                               << "BANK"
                                               << "BANK";
        QTest::newRow("bank on the terminal") << Tender::Bank << "22"
                                              << "000123"
                                              << "BANK"
                                              << "BANK";
        QTest::newRow("wechat") << Tender::WeChat << "32"
                                << "7894259244061958"
                                << "WECHAT"
                                << "THIRD_PAY";
        QTest::newRow("alipay") << Tender::Alipay << "31"
                                << "7894259244061959"
                                << "ALIPAY"
                                << "THIRD_PAY";
    }

    void requestKeys()
    {
        QFETCH(Tender, tender);
        QFETCH(QString, accountId);
        QFETCH(QString, transactionId);
        QFETCH(QString, payMethod);
        QFETCH(QString, accountType);

        const MembershipNewRechargeRequest sent
            = request(entries(tender, accountId, transactionId));
        QCOMPARE(sent.method, QStringLiteral("api.pos.membership.newRecharge"));
        // The whole object is compared, so any extra or missing key fails the row; "amount" is the
        // yuan number from 30000 fen, while "point" stays a string.
        QJsonObject expected { { "memberId", "9001" }, { "currencyCode", "CNY" }, { "amount", 300 },
            { "point", "30" }, { "dateId", "20261213" }, { "shiftType", "1" },
            { "payMethod", payMethod }, { "capitalAccountId", accountId },
            { "capitalAccountType", accountType }, { "isInvoiced", false }, { "shopId", "501" } };
        // Only a non-empty transaction id is expected as a key.
        if (!transactionId.isEmpty())
            expected.insert(QStringLiteral("paymentTransactionId"), transactionId);
        QCOMPARE(sent.toJsonObject(), expected);
    }

    void requestCarriesGiftInvoiceAndRemark()
    {
        RechargeEntries e = entries(Tender::Cash, QStringLiteral("11"), QString());
        // 3100 fen is sent as the number 31.
        e.gift = Money::fromFen(3100);
        e.invoiced = true;
        e.remark = QStringLiteral(" 生日充值\n");
        const QJsonObject sent = request(e).toJsonObject();
        QCOMPARE(sent.value(QStringLiteral("giftAmount")), QJsonValue(31));
        QCOMPARE(sent.value(QStringLiteral("isInvoiced")), QJsonValue(true));
        // The remark goes as typed, blanks and all.
        QCOMPARE(sent.value(QStringLiteral("summary")), QJsonValue(QStringLiteral(" 生日充值\n")));

        // A remark made only of blanks is left out altogether, though a remark with text keeps its
        // blanks.
        e.remark = QStringLiteral(" \n ");
        QVERIFY(!request(e).toJsonObject().contains(QStringLiteral("summary")));
    }

    void outcome_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QJsonObject>("response");
        QTest::addColumn<Outcome>("outcome");

        const QByteArray refusal = R"({"errors":[{"message":"会员不存在"}]})";
        // Booked needs code 0 and a "rechargeId" that is a non-zero numeric string; a missing id,
        // "0", a JSON number or "x1" all leave the outcome Unknown.
        QTest::newRow("booked") << 0 << QByteArray() << QJsonObject { { "rechargeId", "8812" } }
                                << Outcome::Booked;
        QTest::newRow("no rechargeId") << 0 << QByteArray() << QJsonObject() << Outcome::Unknown;
        QTest::newRow("rechargeId 0")
            << 0 << QByteArray() << QJsonObject { { "rechargeId", "0" } } << Outcome::Unknown;
        QTest::newRow("rechargeId as a number")
            << 0 << QByteArray() << QJsonObject { { "rechargeId", 8812 } } << Outcome::Unknown;
        QTest::newRow("rechargeId not a number")
            << 0 << QByteArray() << QJsonObject { { "rechargeId", "x1" } } << Outcome::Unknown;
        // Refused needs code -1 together with an error body that parses as JSON; an empty or
        // non-JSON reply under -1 is Unknown.
        QTest::newRow("refused with JSON") << -1 << refusal << QJsonObject() << Outcome::Refused;
        QTest::newRow("closed waiting dialog")
            << -1 << QByteArray() << QJsonObject() << Outcome::Unknown;
        QTest::newRow("not JSON") << -1 << QByteArray("<html>502</html>") << QJsonObject()
                                  << Outcome::Unknown;
        QTest::newRow("network failure") << 99 << QByteArray() << QJsonObject() << Outcome::Unknown;
        // Any other code is Unknown even with the same error body, so a 502 is never taken as a
        // refusal.
        QTest::newRow("HTTP error") << 502 << refusal << QJsonObject() << Outcome::Unknown;
    }

    void outcome()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(QJsonObject, response);
        QFETCH(Outcome, outcome);
        QCOMPARE(judge(code, reply, response), outcome);
    }

    void unknownOutcomeLogLineNamesNobody()
    {
        // WeChat entries with transaction id "78942" and the fixed member and amount.
        RechargeEntries e = entries(Tender::WeChat, QStringLiteral("32"), QStringLiteral("78942"));
        const QString line = unknownLogLine(e);
        // The line must carry the member id, the amount in fen (30000), the pay method and the
        // transaction id.
        QVERIFY(line.contains(QStringLiteral("9001")));
        QVERIFY(line.contains(QStringLiteral("30000")));
        QVERIFY(line.contains(QStringLiteral("WECHAT")));
        QVERIFY(line.contains(QStringLiteral("78942")));
    }
};

POS_TEST_GUILESS_MAIN(TestMemberRecharge)
#include "tst_memberrecharge.moc"
