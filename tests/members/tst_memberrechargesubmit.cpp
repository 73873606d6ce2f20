/*
 * Checks member top-up submission: an amount and tender are checked against the recharge rule,
 * taken through a payment dialog, then sent as the newRecharge call. The call's outcome decides
 * what is refunded, printed and said. A Run bundles a scripted screen that answers cloud calls in
 * order, scripted payment dialogs that record what they were offered, and a recorder of printed
 * slips. A booking refreshes balance and points and prints a slip, a refusal gives a taken payment
 * back, and a lost or unclear reply keeps the payment and returns Unknown.
 */
#include "members/MemberRecharge.h"
#include "support/checkoutfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/scriptedmemberscreen.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QFile>
#include <QtTest>

using MemberRecharge::Submitted;
using MemberRechargeRules::Tender;

// Registered so both enums can serve as QTest data columns.
Q_DECLARE_METATYPE(MemberRecharge::Submitted)
Q_DECLARE_METATYPE(MemberRechargeRules::Tender)

namespace {

const QString RECHARGE = QStringLiteral("api.pos.membership.newRecharge");
const QString BALANCE = QStringLiteral("api.pos.membership.memberBalance.get");
const QString POINT = QStringLiteral("api.pos.membership.memberPoint.get");

// Rule id 7 gives each 100 paid 10 points and a gift of 10.5. For the 300 the tests pay, three
// multiples give 30 points and a gift expected as the whole number 31 rather than 31.5.
RechargeRule hundredRule()
{
    return RechargeRule(QJsonObject { { QStringLiteral("id"), QStringLiteral("7") },
        { QStringLiteral("amount"), 100 }, { QStringLiteral("point"), 10 },
        { QStringLiteral("giftAmount"), 10.5 } });
}

NativeMember member()
{
    return NativeMember(QJsonObject { { QStringLiteral("id"), QStringLiteral("9001") },
        { QStringLiteral("cardNumber"), QStringLiteral("C100") },
        { QStringLiteral("name"), QStringLiteral("李四") } });
}

// Builds the till the submission reads. With terminalConfigured a card tender goes through the
// terminal dialog; without it the card is taken as typed in. When withAccounts is false the
// terminal has no capital accounts, and every non-cash tender stops with the no-account message.
// The shop name and code, the template width and the printer name reappear on the printed slip.
MemberRecharge::Till till(bool terminalConfigured, bool withAccounts = true)
{
    MemberRecharge::Till till;
    const QJsonArray accounts = withAccounts
        ? CheckoutFixtures::accounts({ "CASH", "BANK", "THIRD_PAY:WECHAT:1", "THIRD_PAY:ALIPAY:1" })
        : QJsonArray();
    QJsonObject terminal = CheckoutFixtures::terminal(accounts, QJsonObject(), { "1" });
    terminal.insert(QStringLiteral("shop"),
        QJsonObject { { QStringLiteral("name"), QStringLiteral("一号店") },
            { QStringLiteral("code"), QStringLiteral("S01") } });
    terminal.insert(QStringLiteral("template"), QJsonObject { { QStringLiteral("width"), 58 } });
    till.detail = PosDetail(terminal);
    till.shiftType = QStringLiteral("1");
    till.dateId = QStringLiteral("20261213");
    till.userName = QStringLiteral("收银员甲");
    till.terminalConfigured = terminalConfigured;
    till.printerName = QStringLiteral("前台");
    return till;
}

// A recharge reply whose rechargeId is the string "8812". The rows also give "0", the number 8812
// and a reply without the field, and all three end as Unknown. So only a non-zero string id counts
// as booked.
CloudResult booked(const QJsonValue &id = QStringLiteral("8812"))
{
    return ScriptedMemberScreen::success({ { QStringLiteral("rechargeId"), id } });
}

const CloudResult REFUSED = ScriptedMemberScreen::refusal(QStringLiteral("会员已冻结"));

// The balance and points replies that follow a booking; 331 and 130 are what the success message
// and the slip show.
QList<CloudResult> refreshed()
{
    return { ScriptedMemberScreen::success({ { QStringLiteral("balance"), 331 } }),
        ScriptedMemberScreen::success({ { QStringLiteral("point"), 130 } }) };
}

const QString RICH
    = QStringLiteral("<p>充值成功！</p><p>最新余额:<span style='color:#ff0000;'>331.00</span></p>"
                     "<p>最新积分:<span style='color:#ff0000;'>130</span></p>");
const QString REFUSED_TEXT = QStringLiteral("会员已冻结\n充值失败,请重新充值");
const QString UNKNOWN_TEXT
    = QStringLiteral("会员充值结果未知: 充值可能已经入账,请先查询会员余额,不要重复充值");

// Per-test harness. Members initialize in declaration order, so the payment script exists before
// PaymentDialogs::create runs. The destructor calls CheckoutFixtures::reset when each test that
// built a Run ends.
struct Run
{
    Run()
        : script(CheckoutFixtures::scriptPaymentDialogs())
        , payments(PaymentDialogs::create())
    { }
    ~Run() { CheckoutFixtures::reset(); }

    Submitted submit(Tender tender, bool terminalConfigured, const QString &amount = "300")
    {
        MemberRecharge::Submission submission(
            screen, *payments, member(), hundredRule(), till(terminalConfigured));
        const Submitted result = submission.submit({ amount, tender, false, QString() });
        after = submission.member();
        return result;
    }

    std::shared_ptr<CheckoutFixtures::PaymentScript> script;
    std::unique_ptr<PaymentDialogs> payments;
    ScriptedMemberScreen screen;
    RecordingSlipPrinting slips;
    NativeMember after;
};

} // namespace

class TestMemberRechargeSubmit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // Each tender against each outcome of the recharge call: what is taken, sent, given back and
    // said.
    void tenderAndOutcome_data()
    {
        QTest::addColumn<Tender>("tender");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QList<CloudResult>>("answers");
        QTest::addColumn<bool>("refundSucceeds");
        QTest::addColumn<Submitted>("result");
        QTest::addColumn<QString>("transactionId"); // sent as "paymentTransactionId"; empty: none
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("messages");

        const QString sale = QStringLiteral("terminal 9001 300.00");
        const QString wechat = QStringLiteral("wallet 0 300.00 2 0");
        const QString alipay = QStringLiteral("wallet 0 300.00 1 0");
        // A booked recharge followed by the two refresh replies, in the order the calls are made.
        const QList<CloudResult> ok = QList<CloudResult> { booked() } + refreshed();

        // Cash and a typed-in card take no money through a dialog. They send no transaction id,
        // and a refusal leaves nothing to refund.
        QTest::newRow("cash booked") << Tender::Cash << false << ok << false << Submitted::Booked
                                     << "" << QStringList() << QStringList { RICH };
        QTest::newRow("cash refused: nothing to give back")
            << Tender::Cash << false << QList<CloudResult> { REFUSED } << false << Submitted::Stay
            << "" << QStringList() << QStringList { REFUSED_TEXT };
        QTest::newRow("card typed in, refused: nothing to give back")
            << Tender::Bank << false << QList<CloudResult> { REFUSED } << false << Submitted::Stay
            << "" << QStringList() << QStringList { REFUSED_TEXT };
        QTest::newRow("terminal booked")
            << Tender::Bank << true << ok << false << Submitted::Booked << "000123"
            << QStringList { sale } << QStringList { RICH };
        // A refused terminal sale is refunded for the same amount using the sale's trace number.
        QTest::newRow("terminal refused, given back")
            << Tender::Bank << true << QList<CloudResult> { REFUSED } << true << Submitted::Stay
            << "000123"
            << QStringList { sale, QStringLiteral("terminal refund 9001 300.00 000123") }
            << QStringList { REFUSED_TEXT, QStringLiteral("退款成功！") };
        QTest::newRow("terminal refused, refund fails")
            << Tender::Bank << true << QList<CloudResult> { REFUSED } << false << Submitted::Stay
            << "000123"
            << QStringList { sale, QStringLiteral("terminal refund 9001 300.00 000123") }
            << QStringList { REFUSED_TEXT, QStringLiteral("退款失败\n") };
        // Unknown rows script the refund to succeed, yet offered holds only the sale: a payment
        // whose booking is uncertain is never given back.
        QTest::newRow("terminal, no answer: kept")
            << Tender::Bank << true << QList<CloudResult> { ScriptedMemberScreen::unanswered(99) }
            << true << Submitted::Unknown << "000123" << QStringList { sale }
            << QStringList { UNKNOWN_TEXT };
        QTest::newRow("wechat booked")
            << Tender::WeChat << false << ok << false << Submitted::Booked << "SN1"
            << QStringList { wechat } << QStringList { RICH };
        QTest::newRow("wechat refused, given back")
            << Tender::WeChat << false << QList<CloudResult> { REFUSED } << true << Submitted::Stay
            << "SN1" << QStringList { wechat, QStringLiteral("wallet refund SN1 30000 WECHAT") }
            << QStringList { REFUSED_TEXT, QStringLiteral("微信支付退款成功！") };
        // The scripted wallet reply names WECHAT in every row, while this refund names ALIPAY, so
        // the refund follows the chosen tender rather than the wallet's answer.
        QTest::newRow("alipay refused, refund fails")
            << Tender::Alipay << false << QList<CloudResult> { REFUSED } << false << Submitted::Stay
            << "SN1" << QStringList { alipay, QStringLiteral("wallet refund SN1 30000 ALIPAY") }
            << QStringList { REFUSED_TEXT, QStringLiteral("支付宝支付退款失败\n余额不足") };
        QTest::newRow("wechat, closed waiting dialog: kept")
            << Tender::WeChat << false
            << QList<CloudResult> { ScriptedMemberScreen::unanswered(-1) } << true
            << Submitted::Unknown << "SN1" << QStringList { wechat }
            << QStringList { UNKNOWN_TEXT };
        QTest::newRow("alipay, rechargeId 0: kept")
            << Tender::Alipay << false << QList<CloudResult> { booked(QStringLiteral("0")) } << true
            << Submitted::Unknown << "SN1" << QStringList { alipay }
            << QStringList { UNKNOWN_TEXT };
        QTest::newRow("wechat, rechargeId a number: kept")
            << Tender::WeChat << false << QList<CloudResult> { booked(8812) } << true
            << Submitted::Unknown << "SN1" << QStringList { wechat }
            << QStringList { UNKNOWN_TEXT };
        QTest::newRow("wechat, no rechargeId: kept")
            << Tender::WeChat << false << QList<CloudResult> { ScriptedMemberScreen::success() }
            << true << Submitted::Unknown << "SN1" << QStringList { wechat }
            << QStringList { UNKNOWN_TEXT };
    }

    void tenderAndOutcome()
    {
        QFETCH(Tender, tender);
        QFETCH(bool, terminal);
        QFETCH(QList<CloudResult>, answers);
        QFETCH(bool, refundSucceeds);
        QFETCH(Submitted, result);
        QFETCH(QString, transactionId);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, messages);
        TempAppDir dir;
        Run run;
        run.screen.answers.assign(answers.begin(), answers.end());
        run.script->terminalTrace = QStringLiteral("000123");
        // A terminal refund is scripted only when the row expects it to succeed; left unset, the
        // refund fails.
        if (refundSucceeds)
            run.script->terminalRefund = PaymentDialogs::TerminalRefund { "000124", "TL" };
        run.script->wallet
            = PaymentDialogs::Wallet { QStringLiteral("WECHAT"), Money::fromFen(30000), "SN1" };
        // The wallet refund answers 4 when the row expects success and 2 otherwise. The failure
        // text is what the Alipay row shows after its line break.
        run.script->walletRefund
            = { refundSucceeds ? 4 : 2, QString(), QStringLiteral("余额不足") };

        QCOMPARE(run.submit(tender, terminal), result);
        QCOMPARE(run.script->offered, offered);
        QCOMPARE(run.screen.messages, messages);
        // Every row reaches the recharge call exactly once; no outcome retries it.
        QCOMPARE(run.screen.count(RECHARGE), 1);
        const QJsonObject sent = run.screen.paramsOf(RECHARGE);
        QCOMPARE(sent.value(QStringLiteral("paymentTransactionId")).toString(), transactionId);
        // Whatever the tender, the same 300 goes out with 30 points as a string and a gift of 31,
        // as worked out from hundredRule.
        QCOMPARE(sent.value(QStringLiteral("amount")), QJsonValue(300));
        QCOMPARE(sent.value(QStringLiteral("point")), QJsonValue(QStringLiteral("30")));
        QCOMPARE(sent.value(QStringLiteral("giftAmount")), QJsonValue(31));
        QCOMPARE(run.slips.calls.size(), result == Submitted::Booked ? 1 : 0);
        const bool wallet = tender == Tender::WeChat || tender == Tender::Alipay;
        // Wallet tenders read the wallet credentials once; cash and card read none.
        QCOMPARE(run.script->credentials,
            wallet ? QStringList { "secret1 key1 store1" } : QStringList());
        if (tender == Tender::WeChat && offered.size() > 1)
            QCOMPARE(run.script->walletRefundTexts, QStringList { "微信支付退款处理中……" });
        // An uncertain booking is logged with the member id and the amount in fen (300.00 is
        // 30000), never the member's name.
        if (result == Submitted::Unknown) {
            const QString log = QString::fromUtf8(dir.logBytes());
            QVERIFY(log.contains(QStringLiteral("memberId=9001 fen=30000")));
            QVERIFY(!log.contains(QStringLiteral("李四")));
        }
    }

    // A cancelled terminal or scan dialog, or a tender without its account: nothing is sent.
    void nothingSentWithoutPayment_data()
    {
        QTest::addColumn<Tender>("tender");
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        const QString noAccount = QStringLiteral("没有相关资金账户！\n ");
        // The cancelled rows script no trace and no wallet. The dialog is still offered, but the
        // submission takes this as a cancellation.
        QTest::newRow("terminal cancelled")
            << Tender::Bank << true << QStringList { "terminal 9001 300.00" } << none;
        QTest::newRow("scan cancelled")
            << Tender::WeChat << true << QStringList { "wallet 0 300.00 2 0" } << none;
        QTest::newRow("no card account")
            << Tender::Bank << false << none << QStringList { noAccount };
        QTest::newRow("no wechat account")
            << Tender::WeChat << false << none << QStringList { noAccount };
        QTest::newRow("no alipay account")
            << Tender::Alipay << false << none << QStringList { noAccount };
    }

    void nothingSentWithoutPayment()
    {
        QFETCH(Tender, tender);
        QFETCH(bool, accounts);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, messages);
        Run run;
        // Builds the Submission directly, because these rows need a terminal till that may lack
        // accounts, which Run::submit cannot ask for.
        MemberRecharge::Submission submission(
            run.screen, *run.payments, member(), hundredRule(), till(true, accounts));
        QCOMPARE(submission.submit({ "300", tender, false, QString() }), Submitted::Stay);
        QCOMPARE(run.script->offered, offered);
        QCOMPARE(run.screen.messages, messages);
        QVERIFY(run.screen.sent.empty());
    }

    // The cashier lowered the amount in the scan dialog: the payment goes back, nothing is booked.
    void walletPaidLessIsGivenBack()
    {
        Run run;
        // The scan dialog reports 200.00 against the 300 asked. The 20000 fen are refunded under
        // serial SN2 before anything reaches the cloud, and the refund message comes before the
        // mismatch message.
        run.script->wallet
            = PaymentDialogs::Wallet { QStringLiteral("WECHAT"), Money::fromFen(20000), "SN2" };
        run.script->walletRefund = { 4, QString(), QString() };
        QCOMPARE(run.submit(Tender::WeChat, false), Submitted::Stay);
        QCOMPARE(run.script->offered,
            QStringList({ "wallet 0 300.00 2 0", "wallet refund SN2 20000 WECHAT" }));
        QCOMPARE(run.screen.messages,
            QStringList(
                { "微信支付退款成功！", "实付金额200.00与充值金额300.00不符,已退回付款,未充值" }));
        QVERIFY(run.screen.sent.empty());
    }

    // The wallet's refund messages carry its icon, an image the till holds; the refusal none.
    void walletRefundMessagesShowTheWalletsIcon_data()
    {
        QTest::addColumn<Tender>("tender");
        QTest::addColumn<int>("refundResult");
        QTest::addColumn<QString>("icon");
        QTest::newRow("WeChat given back")
            << Tender::WeChat << 4 << ":/POS/Resource/icon_wechat.png";
        QTest::newRow("Alipay refund failed")
            << Tender::Alipay << 7 << ":/POS/Resource/icon_alipay.png";
    }

    void walletRefundMessagesShowTheWalletsIcon()
    {
        QFETCH(Tender, tender);
        QFETCH(int, refundResult);
        QFETCH(QString, icon);
        Run run;
        // The refusal forces the refund step, so two messages appear: the refusal with no picture,
        // then the refund message with an icon. The wallet reply names WECHAT even in the Alipay
        // row, yet the Alipay icon is expected, so the icon follows the tender.
        run.screen.answers = { REFUSED };
        run.script->wallet
            = PaymentDialogs::Wallet { QStringLiteral("WECHAT"), Money::fromFen(30000), "SN1" };
        run.script->walletRefund = { refundResult, QString(), QString() };
        QCOMPARE(run.submit(tender, false), Submitted::Stay);
        QCOMPARE(run.screen.messages.size(), 2);
        QCOMPARE(run.screen.pictures, (QStringList { QString(), icon }));
        QVERIFY(QFile::exists(icon));
    }

    // A refused amount stops before any payment.
    void refusedAmountTakesNothing()
    {
        Run run;
        // 150 is not a multiple of the rule's 100, so the check stops the submission before the
        // scan dialog is offered.
        QCOMPARE(run.submit(Tender::WeChat, false, "150"), Submitted::Stay);
        QCOMPARE(run.screen.messages, QStringList { "充值金额必须是100的整数倍" });
        QVERIFY(run.script->offered.isEmpty());
        QVERIFY(run.screen.sent.empty());
    }

    void bookingFillsTheSlip()
    {
        Run run;
        run.screen.answers = { booked() };
        for (const CloudResult &call : refreshed())
            run.screen.answers.push_back(call);
        QCOMPARE(run.submit(Tender::Cash, false), Submitted::Booked);
        // A booking is followed by a balance refresh and then a points refresh, each with its own
        // waiting text.
        QCOMPARE(run.screen.methods(), QStringList({ RECHARGE, BALANCE, POINT }));
        QCOMPARE(run.screen.sent[1].waitText, QStringLiteral("会员充值信息获取中……"));
        QCOMPARE(run.screen.sent[2].waitText, QStringLiteral("会员积分信息获取中……"));
        QCOMPARE(run.slips.calls.size(), 1);
        const RecordingSlipPrinting::Call &slip = run.slips.calls.first();
        QCOMPARE(slip.slip, QStringLiteral("printRechargeReceipt"));
        QCOMPARE(slip.printerName, QStringLiteral("前台"));
        // The slip takes its settings from the till's template object and its shop from the
        // terminal's shop object.
        QCOMPARE(slip.billSettings, QJsonObject({ { "width", 58 } }));
        QCOMPARE(slip.receipt.shopName, QStringLiteral("一号店"));
        QCOMPARE(slip.receipt.shopCode, QStringLiteral("S01"));
        const NativeMember printed = slip.receipt.member;
        QCOMPARE(printed.getRechargeAmount(), Money::fromFen(30000));
        // The refreshed 331 becomes 33100 fen. The 30 points added are three multiples of 100 at
        // 10 points each.
        QCOMPARE(printed.getRemainBalance(), Money::fromFen(33100));
        QCOMPARE(printed.getRemainPoint(), 130.0);
        QCOMPARE(printed.getAddPoint(), 30.0);
        QCOMPARE(printed.getRechargeType(), QStringLiteral("现金"));
        QCOMPARE(printed.getName(), QStringLiteral("李四"));
    }

    // The refresh after a booking fails: the plain message, and 0 on the slip.
    void failedRefreshGivesThePlainMessage()
    {
        Run run;
        // The balance refresh goes unanswered while a points answer is still scripted. The outcome
        // stays Booked, but with the plain success message and a zero balance on the slip.
        run.screen.answers = { booked(), ScriptedMemberScreen::unanswered(99),
            ScriptedMemberScreen::success({ { QStringLiteral("point"), 130 } }) };
        QCOMPARE(run.submit(Tender::Cash, false), Submitted::Booked);
        QCOMPARE(run.screen.messages, QStringList { "充值成功！\n " });
        QCOMPARE(run.slips.calls.size(), 1);
        QCOMPARE(run.slips.calls.first().receipt.member.getRemainBalance(), Money());
    }
};

POS_TEST_MAIN(TestMemberRechargeSubmit)
#include "tst_memberrechargesubmit.moc"
