// The checkout's money payments driven as a cashier would, with the payment dialogs answered from
// a script: what each kind is offered, the line it books (replacing the kind's earlier one), the
// refusals, giving back card and wallet payments, the wallet credentials, a mixed sale through the
// keys, and the cash dialog itself answered on its keypad.
#include "checkout/MoneyPayments.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "core/helpers.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Message.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "session/SalesScreenServices.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace CheckoutFixtures;

// Registers the dialog answer types with Qt's meta-type system so they can be columns of the
// data-driven tests below.
Q_DECLARE_METATYPE(PaymentDialogs::Cash)
Q_DECLARE_METATYPE(PaymentDialogs::WalletRefund)

namespace {

// Accounts 9001 CASH, 9002 CASH, 9003 BANK, 9004 MALL, 9005 OTHER, 9006 TAKEOUT, 9007 Alipay
// (integration account 5) and 9008 WeChat (6).
const QStringList EVERY_KIND { "CASH", "CASH", "BANK", "MALL", "OTHER", "TAKEOUT",
    "THIRD_PAY:ALIPAY:5", "THIRD_PAY:WECHAT:6" };
// Manual rounding: btn_wipe is offered until money is taken.
const QJsonObject MANUAL_ROUNDING { { "enableRound", true }, { "roundUnit", "YUAN" } };
// A device configuration naming a card terminal's pay type; bankWithTerminal installs it, and the
// booked line's summary starts with that type.
const QJsonObject CARD_TERMINAL { { "bank_pay", QJsonObject { { "bank_pay_type", "通联支付" } } } };

// The sales screen as the checkout reaches it: counts how often its window was asked for.
class RecordingSalesScreen : public SalesScreenServices
{
public:
    // Registering on construction makes this object the sales screen the checkout reaches; init
    // creates it before any dialog.
    RecordingSalesScreen() { registerSalesScreenServices(this); }
    QWidget *mainWindow() override
    {
        // Each request for the main window counts as one activation, which each test compares with
        // the count it expects.
        ++activations;
        return &window;
    }
    void syncNextOrder() override { }
    void uploadPendingOrders() override { }
    void countUnsyncOrders() override { }
    int activations = 0;
    // A real widget is returned so callers get a non-null window.
    QWidget window;
};

// Presses the kind's key, or touches its button where it has no key of its own.
void press(CheckoutProbe &dialog, const QString &kind)
{
    // Cash, bank, card and the two wallets have keys; mall, other and takeout are touched through
    // their "_overlay" widgets.
    static const QHash<QString, Qt::Key> keys { { "cash", Qt::Key_X }, { "bank", Qt::Key_Y },
        { "card", Qt::Key_C }, { "alipay", Qt::Key_A }, { "wechat", Qt::Key_W } };
    static const QHash<QString, QString> buttons { { "mall", "btn_mall" }, { "other", "btn_other" },
        { "takeout", "btn_takeout_pay" } };
    if (keys.contains(kind))
        QTest::keyClick(&dialog, keys.value(kind));
    else
        touch(dialog.widget(buttons.value(kind) + QStringLiteral("_overlay")));
}

QString typeOf(const QString &kind)
{
    // Both wallets book THIRD_PAY lines; an unknown kind gives an empty type.
    static const QHash<QString, QString> types { { "cash", "CASH" }, { "bank", "BANK" },
        { "card", "CARD" }, { "mall", "MALL" }, { "other", "OTHER" }, { "takeout", "TAKEOUT" },
        { "alipay", "THIRD_PAY" }, { "wechat", "THIRD_PAY" } };
    return types.value(kind);
}

// The one-line kinds accept the amount.
void accept(PaymentScript &script, const QString &kind, const QString &amount)
{
    // Cash is answered with the amount as both due and received and no change; card gets the
    // amount as text. Other, takeout and the wallets are not set here and need their own script
    // fields.
    if (kind == QLatin1String("cash"))
        script.cash = PaymentDialogs::Cash { money(amount), Money(), money(amount) };
    else if (kind == QLatin1String("bank"))
        script.bank = PaymentDialogs::Bank { money(amount), QString(), QString(), "6222" };
    else if (kind == QLatin1String("card"))
        script.card = amount;
    else if (kind == QLatin1String("mall"))
        script.mall = PaymentDialogs::Mall { money(amount), "9004" };
}

// Builds a THIRD_PAY line from the "TYPE:method:amount[:returned]" form makeLine reads, e.g.
// ("ALIPAY", "20.00", "SN1", "20.00") gives "THIRD_PAY:ALIPAY:20.00:20.00", a payment already
// given back, with SN1 as its transaction id.
PaymentLineCreateRequest *walletLine(const QString &method, const QString &amount,
    const QString &orderSn, const QString &returned = QString())
{
    PaymentLineCreateRequest *line = makeLine(QStringLiteral("THIRD_PAY:%1:%2").arg(method, amount)
        + (returned.isEmpty() ? QString() : QLatin1Char(':') + returned));
    line->setPaymentTransactionId(orderSn);
    // The account follows EVERY_KIND: 9007 for ALIPAY, 9008 for any other method.
    line->setCapitalAccountId(method == QLatin1String("ALIPAY") ? "9007" : "9008");
    return line;
}

QString surplus(const CheckoutProbe &dialog)
{
    // The remaining amount as the dialog shows it.
    return dialog.widget<QLineEdit>("ldt_surplus")->text();
}

bool wipeShown(const CheckoutProbe &dialog)
{
    // isVisibleTo asks relative to the dialog, so it answers the same whether or not the dialog
    // itself has been shown.
    return dialog.widget("btn_wipe")->isVisibleTo(&dialog);
}

} // namespace

class TestMoneyPayments : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CheckoutEnvironment> environment;
    std::unique_ptr<RecordingSalesScreen> salesScreen;
    std::shared_ptr<PaymentScript> script;

    // Offers and lines carry the order id as text, so tests compare against this string.
    QString orderId(const CheckoutProbe &dialog) const { return QString::number(dialog.orderId()); }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    void init()
    {
        environment = std::make_unique<CheckoutEnvironment>();
        QVERIFY(environment->isValid());
        salesScreen = std::make_unique<RecordingSalesScreen>();
        script = scriptPaymentDialogs();
        // Both wallets have integration accounts here, 5 and 6, and manual rounding is on.
        useTerminal(terminal(accounts(EVERY_KIND), MANUAL_ROUNDING, { "5", "6" }));
    }
    void cleanup()
    {
        // Every scripted dialog answer must have been used by the end of a test; a leftover means
        // a dialog the test expected never opened.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        salesScreen.reset();
        environment.reset();
    }

    void oneLineKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("offered"); // %1: the order id
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<int>("activations");

        // Due 100.00 less TICKET 10.00 and ROUND 0.45 gives 89.55; the kind's own 30.00 line is
        // left out of the offer because the answer replaces it.
        QTest::newRow("cash") << "cash"
                              << "cash 89.55"
                              << "9001" << 0;
        // Without a card terminal the bank offer carries the order id, and the sales screen is
        // activated once afterwards.
        QTest::newRow("bank without terminal") << "bank"
                                               << "bank %1 89.55"
                                               << "9003" << 1;
        // The card offer's fields are separated by "|", the first being the member's balance and
        // the second the 89.55 due, as storedValueOffer also shows; the line books on account "0".
        QTest::newRow("stored value") << "card"
                                      << "card 88.50|89.55|张三|||"
                                      << "0" << 0;
        QTest::newRow("mall") << "mall"
                              << "mall 89.55"
                              << "9004" << 0;
    }
    // The amount offered counts the rounding and leaves the kind's own line out; the answer
    // replaces that line.
    void oneLineKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, offered);
        QFETCH(QString, accountId);
        QFETCH(int, activations);

        const QString type = typeOf(kind);
        CheckoutProbe dialog(head(100), member("1001"));
        showAndWait(&dialog);
        QVERIFY(wipeShown(dialog));
        addLines(dialog.aggregate(),
            { "TICKET:NONE:10.00", "ROUND:NONE:0.45", QStringLiteral("%1:%1:30.00").arg(type) });
        // The answer is 50.004, which books as 50.00: amounts are kept to the fen.
        accept(*script, kind, "50.004");
        press(dialog, kind);

        if (offered.contains(QLatin1String("%1")))
            offered = offered.arg(orderId(dialog));
        QCOMPARE(script->offered, QStringList { offered });
        // The one-line kinds open their dialog over a dimmed checkout, which is undimmed again
        // afterwards.
        QCOMPARE(script->dimmed, QList<bool> { true });
        QVERIFY(!checkoutDimmed());
        QCOMPARE(lineSummary(dialog.aggregate()),
            QStringList({ "TICKET:10.00", "ROUND:0.45", type + ":50.00" }));
        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType(type);
        QCOMPARE(line->getAmount(), 50.0);
        QCOMPARE(line->getPaymentMethod(), type);
        QCOMPARE(line->getCapitalAccountId(), accountId);
        QCOMPARE(line->getPaymentOrderId(), orderId(dialog));
        // Only bank without a terminal and mall mark their lines as online.
        QCOMPARE(line->hasIsOnline(), kind == QLatin1String("bank") || kind == "mall");
        if (kind == QLatin1String("bank"))
            QCOMPARE(line->getSummary(), QStringLiteral("6222"));
        QVERIFY(!wipeShown(dialog));
        auto *button = dialog.widget<QPushButton>("btn_" + kind);
        QVERIFY(button->isChecked());
        QCOMPARE(button->text(), QStringLiteral("50.00"));
        // 89.55 - 50.00 leaves 39.55.
        QCOMPARE(surplus(dialog), QStringLiteral("39.55"));
        QCOMPARE(salesScreen->activations, activations);
    }

    void threshold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("booked");

        // For cash, card and mall the kind's 30.00 line is replaced by the answer, or removed when
        // the answer is under a fen; a negative answer is still booked.
        for (const QString kind : { "cash", "card", "mall" }) {
            QTest::addRow("%s 0.00 clears", qPrintable(kind)) << kind << "0.00" << false;
            QTest::addRow("%s 0.004 clears", qPrintable(kind)) << kind << "0.004" << false;
            QTest::addRow("%s 0.01", qPrintable(kind)) << kind << "0.01" << true;
            QTest::addRow("%s -0.50", qPrintable(kind)) << kind << "-0.50" << true;
        }
        // Bank differs only for negatives: -0.50 is not booked and the earlier 30.00 line is
        // removed too.
        QTest::newRow("bank 0.00 clears") << "bank"
                                          << "0.00" << false;
        QTest::newRow("bank 0.01") << "bank"
                                   << "0.01" << true;
        QTest::newRow("bank -0.50") << "bank"
                                    << "-0.50" << false;
    }
    void threshold()
    {
        QFETCH(QString, kind);
        QFETCH(QString, amount);
        QFETCH(bool, booked);

        const QString type = typeOf(kind);
        CheckoutProbe dialog(head(100), member("1001"));
        showAndWait(&dialog);
        addLines(dialog.aggregate(), { QStringLiteral("%1:%1:30.00").arg(type) });
        accept(*script, kind, amount);
        press(dialog, kind);

        // Each press offers the dialog once, whether or not its answer is booked.
        QCOMPARE(script->offered.size(), 1);
        const QStringList expected = booked
            ? QStringList { type + QLatin1Char(':') + formatMoney(amount.toDouble()) }
            : QStringList();
        QCOMPARE(lineSummary(dialog.aggregate()), expected);
        // The rounding button stays hidden after the answer, even when the kind's line was
        // removed.
        QVERIFY(!wipeShown(dialog));
    }

    void nothingDue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QString plain = MoneyPayments::NOTHING_DUE;
        for (const QString kind : { "cash", "bank", "card", "mall", "other", "takeout" })
            QTest::newRow(qPrintable(kind)) << kind << plain;
        // The wallets are refused with their own text.
        QTest::newRow("alipay") << "alipay" << MoneyPayments::NOTHING_DUE_WALLET;
        QTest::newRow("wechat") << "wechat" << MoneyPayments::NOTHING_DUE_WALLET;
    }
    void nothingDue()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);

        CheckoutProbe dialog(head(100), member("1001"));
        showAndWait(&dialog);
        // A ticket of 100.00 covers the whole 100.00 due.
        addLines(dialog.aggregate(), { "TICKET:NONE:100.00" });
        // The notice answer is queued before the press; cleanup's pending check fails if no notice
        // opened.
        const NoticeAnswer notice = answerNotice();
        press(dialog, kind);

        QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        QCOMPARE(notice.answer->text, text);
        // The refusal appears while the checkout is dimmed and the dim is lifted afterwards; no
        // dialog, credentials or activation follow.
        QVERIFY(*notice.dimmed);
        QVERIFY(!checkoutDimmed());
        QVERIFY(script->offered.isEmpty());
        QVERIFY(script->credentials.isEmpty());
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "TICKET:100.00" });
        QCOMPARE(salesScreen->activations, 0);
    }

    void cancelled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("activations");
        // Cash, card and mall return without activating the sales screen; every other kind
        // activates it once even when cancelled.
        QTest::newRow("cash") << "cash" << 0;
        QTest::newRow("bank") << "bank" << 1;
        QTest::newRow("card") << "card" << 0;
        QTest::newRow("mall") << "mall" << 0;
        QTest::newRow("other") << "other" << 1;
        QTest::newRow("takeout") << "takeout" << 1;
        QTest::newRow("alipay") << "alipay" << 1;
        QTest::newRow("wechat") << "wechat" << 1;
    }
    // A cancelled dialog adds nothing and removes nothing.
    void cancelled()
    {
        QFETCH(QString, kind);
        QFETCH(int, activations);

        CheckoutProbe dialog(head(100), member("1001"));
        showAndWait(&dialog);
        const QString type = typeOf(kind);
        // The wallet rows start with a WECHAT payment already given back (30.00 paid, 30.00
        // returned), so pressing either wallet opens a scan instead of asking about a refund.
        const QString earlier = type == QLatin1String("THIRD_PAY")
            ? QStringLiteral("THIRD_PAY:WECHAT:30.00:30.00")
            : QStringLiteral("%1:%1:30.00").arg(type);
        addLines(dialog.aggregate(), { earlier });
        // Nothing is scripted for the kind, so its dialog books nothing.
        press(dialog, kind);

        QCOMPARE(script->offered.size(), 1);
        // The earlier line stays untouched, unlike an answer under a fen in threshold, which
        // removes it.
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { type + ":30.00" });
        // The rounding button stays, as no answer was booked.
        QVERIFY(wipeShown(dialog));
        QCOMPARE(salesScreen->activations, activations);
    }

    void cashChange_data()
    {
        QTest::addColumn<PaymentDialogs::Cash>("answer");
        QTest::addColumn<bool>("hasChange");
        // Cash answers hold the due, the change and the amount received: 100.00 for 80.00 gives
        // 20.00 change.
        QTest::newRow("100.00 for 80.00")
            << PaymentDialogs::Cash { money("80.00"), money("20.00"), money("100.00") } << true;
        QTest::newRow("exact") << PaymentDialogs::Cash { money("80.00"), Money(), money("80.00") }
                               << false;
        // Change of 0.004 is under a fen and counts as none.
        QTest::newRow("under a fen of change")
            << PaymentDialogs::Cash { money("80.00"), money("0.004"), money("80.00") } << false;
    }
    void cashChange()
    {
        QFETCH(PaymentDialogs::Cash, answer);
        QFETCH(bool, hasChange);

        CheckoutProbe dialog(head(80));
        script->cash = answer;
        // The dialog is never shown; the key press still reaches it.
        QTest::keyClick(&dialog, Qt::Key_X);

        QCOMPARE(script->offered, QStringList { "cash 80.00" });
        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("CASH");
        QVERIFY(line);
        QCOMPARE(line->getAmount(), 80.0);
        // Change below a fen leaves the line without an odd amount, which then reads as 0.
        QCOMPARE(line->hasOddAmount(), hasChange);
        QCOMPARE(line->getOddAmount(), hasChange ? 20.0 : 0.0);
        // The received amount is kept as given, 100.00 in the first row, while the line's amount
        // is the 80.00 due.
        QCOMPARE(line->getActualPayAmount(), answer.receivedAmount);
        QCOMPARE(dialog.aggregate().oddAmount, hasChange ? 20.0 : 0.0);
        // The head's cash total counts what was booked, 80.00, not what was received.
        QCOMPARE(dialog.aggregate().paymentHead.getCashAmount(), 80.0);
        QCOMPARE(surplus(dialog), QStringLiteral("0.00"));
    }

    // With a card terminal: the payment keeps the trace number; the next press only offers to give
    // it back; the reversal; then a new payment beside the refunded one.
    void bankWithTerminal()
    {
        useDeviceConfig(CARD_TERMINAL);
        CheckoutProbe dialog(head(100));
        showAndWait(&dialog);
        script->bank = PaymentDialogs::Bank { money("50.00"), "T100", "通联支付", "6222" };
        QTest::keyClick(&dialog, Qt::Key_Y);

        // The bank dialog is offered the whole 100.00 even though the answer pays 50.00.
        QCOMPARE(script->offered, QStringList { "bank " + orderId(dialog) + " 100.00" });
        PaymentLineCreateRequest *paid = dialog.aggregate().findLineByType("BANK");
        QVERIFY(paid);
        QCOMPARE(paid->getAmount(), 50.0);
        QCOMPARE(paid->getPaymentTransactionId(), QStringLiteral("T100"));
        QCOMPARE(paid->getSummary(), QStringLiteral("通联支付 银行卡支付"));
        QCOMPARE(paid->getCapitalAccountId(), QStringLiteral("9003"));
        // With a terminal the line is not marked online, unlike bank without one in oneLineKinds,
        // and the rounding button stays.
        QVERIFY(!paid->hasIsOnline());
        QVERIFY(wipeShown(dialog));
        QCOMPARE(salesScreen->activations, 1);

        // Refund declined at the question.
        NoticeAnswer question = answerNotice("btn_no");
        // A second press with an unrefunded terminal payment asks to give it back rather than
        // opening the bank dialog; declining offers nothing but still activates the sales screen,
        // now twice.
        QTest::keyClick(&dialog, Qt::Key_Y);
        QVERIFY2(question.answer->ok(), qPrintable(question.answer->failure));
        QCOMPARE(question.answer->title, QStringLiteral("银行卡支付退款"));
        QCOMPARE(question.answer->text, QStringLiteral("银行卡支付退款?"));
        QVERIFY(!*question.dimmed);
        QCOMPARE(script->offered.size(), 1);
        QCOMPARE(salesScreen->activations, 2);

        // The terminal refuses: nothing changes, nothing more is said here.
        question = answerNotice("btn_yes");
        // No terminal refund is scripted, so the offer is recorded with the order id, 50.00 and
        // trace T100, and the payment stays unrefunded.
        QTest::keyClick(&dialog, Qt::Key_Y);
        QVERIFY(question.answer->ok());
        QCOMPARE(script->offered.last(),
            QStringLiteral("terminal refund %1 50.00 T100").arg(orderId(dialog)));
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "BANK:50.00" });
        QVERIFY(dialog.aggregate().findUnrefundedLine("BANK"));

        // The terminal gives it back.
        script->terminalRefund = PaymentDialogs::TerminalRefund { "R200", "通联支付" };
        question = answerNotice("btn_yes");
        const NoticeAnswer done = answerNotice();
        // The question and the outcome notice are answered in the order they were queued.
        QTest::keyClick(&dialog, Qt::Key_Y);
        QVERIFY(question.answer->ok());
        QVERIFY2(done.answer->ok(), qPrintable(done.answer->failure));
        QCOMPARE(done.answer->title, QStringLiteral("银行卡支付"));
        QCOMPARE(done.answer->text, QStringLiteral("退款成功！"));
        // The reversal is booked beside the payment: BANK 50.00 and BANK -50.00.
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList({ "BANK:50.00", "BANK:-50.00" }));
        const QVector<PaymentLineCreateRequest *> lines = dialog.aggregate().getPaymentLinePtrs();
        // The original line records 50.00 returned and R200; the reversal carries R200 as both
        // ids, the original's account and the order id.
        QCOMPARE(lines.at(0)->getReturnAmount(), 50.0);
        QCOMPARE(lines.at(0)->getReturnTransactionId(), QStringLiteral("R200"));
        QCOMPARE(lines.at(1)->getPaymentTransactionId(), QStringLiteral("R200"));
        QCOMPARE(lines.at(1)->getReturnTransactionId(), QStringLiteral("R200"));
        QCOMPARE(lines.at(1)->getSummary(), QStringLiteral("通联支付 银行卡退款"));
        QCOMPARE(lines.at(1)->getCapitalAccountId(), QStringLiteral("9003"));
        QCOMPARE(lines.at(1)->getPaymentOrderId(), orderId(dialog));
        // Payment and reversal cancel, so the full 100.00 is due, the button is unchecked and the
        // head's bank total is 0.
        QCOMPARE(surplus(dialog), QStringLiteral("100.00"));
        QVERIFY(!dialog.widget<QPushButton>("btn_bank")->isChecked());
        QCOMPARE(dialog.aggregate().paymentHead.getBankAmount(), 0.0);

        // A new card payment keeps the refunded one and its reversal.
        script->bank = PaymentDialogs::Bank { money("30.00"), "T300", "通联支付", "6222" };
        QTest::keyClick(&dialog, Qt::Key_Y);
        // The offer is again the full 100.00, since the refunded pair nets to zero, and the new
        // 30.00 is added after the pair instead of replacing it, leaving 70.00.
        QCOMPARE(script->offered.last(), "bank " + orderId(dialog) + " 100.00");
        QCOMPARE(lineSummary(dialog.aggregate()),
            QStringList({ "BANK:50.00", "BANK:-50.00", "BANK:30.00" }));
        QCOMPARE(surplus(dialog), QStringLiteral("70.00"));
    }

    void walletPayment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payWay"); // the wallet the scan dialog used
        QTest::addColumn<QString>("offered"); // %1: the order id
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<QString>("credentials");

        // The offer's third number is 1 for the Alipay button and 2 for WeChat; the fourth is the
        // flag otherWalletOffered varies.
        QTest::newRow("Alipay") << "alipay"
                                << "ALIPAY"
                                << "wallet %1 100.00 1 1"
                                << "9007"
                                << "secret5 key5 store5";
        QTest::newRow("WeChat") << "wechat"
                                << "WECHAT"
                                << "wallet %1 100.00 2 1"
                                << "9008"
                                << "secret6 key6 store6";
        // The line's method and account follow the wallet chosen in the dialog (WECHAT, 9008), but
        // the credentials follow the pressed button's integration account 5.
        QTest::newRow("Alipay pressed, WeChat chosen in the dialog") << "alipay"
                                                                     << "WECHAT"
                                                                     << "wallet %1 100.00 1 1"
                                                                     << "9008"
                                                                     << "secret5 key5 store5";
    }
    // The credentials come from the pressed wallet's own account and never reach the log.
    void walletPayment()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payWay);
        QFETCH(QString, offered);
        QFETCH(QString, accountId);
        QFETCH(QString, credentials);

        CheckoutProbe dialog(head(100));
        showAndWait(&dialog);
        script->wallet = PaymentDialogs::Wallet { payWay, money("20.00"), "SN1" };
        press(dialog, kind);

        QCOMPARE(script->offered, QStringList { offered.arg(orderId(dialog)) });
        // The wallet dialog opens over an undimmed checkout, unlike the one-line kinds.
        QCOMPARE(script->dimmed, QList<bool> { false });
        QCOMPARE(script->credentials, QStringList { credentials });
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "THIRD_PAY:20.00" });
        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("THIRD_PAY");
        QCOMPARE(line->getPaymentMethod(), payWay);
        QCOMPARE(line->getCapitalAccountId(), accountId);
        QCOMPARE(line->getPaymentTransactionId(), QStringLiteral("SN1"));
        QCOMPARE(line->getPaymentOrderId(), orderId(dialog));
        // A wallet payment leaves the rounding button shown and activates the sales screen once.
        QVERIFY(wipeShown(dialog));
        QCOMPARE(salesScreen->activations, 1);
        QCOMPARE(surplus(dialog), QStringLiteral("80.00"));

        // Each of the three credential words must be absent from the log written so far.
        const QByteArray log = environment->logBytes();
        for (const QString &secret : credentials.split(QLatin1Char(' ')))
            QVERIFY2(!log.contains(secret.toUtf8()), qPrintable(secret));
    }

    // A second scan replaces only the unrefunded payment of the wallet used.
    void walletPaidAgain()
    {
        CheckoutProbe dialog(head(100));
        // An ALIPAY payment of 10.00 marked as given back, followed by its -10.00 reversal.
        dialog.aggregate().addPaymentLine(walletLine("ALIPAY", "10.00", "SN0", "10.00"));
        dialog.aggregate().addPaymentLine(makeLine("THIRD_PAY:ALIPAY:-10.00"));
        script->wallet = PaymentDialogs::Wallet { "ALIPAY", money("20.00"), "SN1" };
        QTest::keyClick(&dialog, Qt::Key_A);
        // The given-back pair stays and the new 20.00 is added; the offer is the full 100.00 as
        // the pair nets to zero.
        QCOMPARE(lineSummary(dialog.aggregate()),
            QStringList({ "THIRD_PAY:10.00", "THIRD_PAY:-10.00", "THIRD_PAY:20.00" }));
        QCOMPARE(script->offered, QStringList { "wallet " + orderId(dialog) + " 100.00 1 1" });
    }

    void otherWalletOffered_data()
    {
        QTest::addColumn<QString>("alipayLine");
        QTest::addColumn<int>("switchAllowed");
        // An unrefunded ALIPAY payment gives 0 as the offer's last number; the same payment marked
        // as given back gives 1.
        QTest::newRow("Alipay unrefunded") << "" << 0;
        QTest::newRow("Alipay refunded") << "20.00" << 1;
    }
    void otherWalletOffered()
    {
        QFETCH(QString, alipayLine);
        QFETCH(int, switchAllowed);
        CheckoutProbe dialog(head(100));
        dialog.aggregate().addPaymentLine(walletLine("ALIPAY", "20.00", "SN1", alipayLine));
        QTest::keyClick(&dialog, Qt::Key_W);
        // Both rows offer 80.00: the 20.00 line counts toward the paid amount even when marked
        // returned, as no reversal line is booked here.
        QCOMPARE(script->offered,
            QStringList {
                QStringLiteral("wallet %1 80.00 2 %2").arg(orderId(dialog)).arg(switchAllowed) });
    }

    void walletRefund_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<PaymentDialogs::WalletRefund>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");

        // The answer that gets the refund booked: code 4, refund id RF1 and no message.
        const PaymentDialogs::WalletRefund refunded { 4, "RF1", QString() };
        QTest::newRow("Alipay refunded")
            << "ALIPAY" << refunded << "支付宝"
            << "退款成功！" << QStringList { "THIRD_PAY:19.99", "THIRD_PAY:-19.99" };
        QTest::newRow("WeChat refunded")
            << "WECHAT" << refunded << "微信"
            << "退款成功！" << QStringList { "THIRD_PAY:19.99", "THIRD_PAY:-19.99" };
        // A refusal's message is appended to the failure text, and no reversal is booked.
        QTest::newRow("service refuses")
            << "ALIPAY"
            << PaymentDialogs::WalletRefund { 7, QString(), "单号：SN1\n错误编号：E1\n" }
            << "支付宝"
            << "退款失败\n单号：SN1\n错误编号：E1\n"
            << QStringList { "THIRD_PAY:19.99" };
        // The client ended its wait: no answer, so no refund.
        QTest::newRow("client gave up") << "WECHAT" << PaymentDialogs::WalletRefund {} << "微信"
                                        << "退款失败\n"
                                        << QStringList { "THIRD_PAY:19.99" };
    }
    void walletRefund()
    {
        QFETCH(QString, method);
        QFETCH(PaymentDialogs::WalletRefund, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);

        CheckoutProbe dialog(head(100));
        showAndWait(&dialog);
        // A 19.99 payment with transaction id SN1 on the method's account.
        dialog.aggregate().addPaymentLine(walletLine(method, "19.99", "SN1"));
        script->walletRefund = answer;
        // Two notices are queued in order: the question, answered yes, then the outcome.
        const NoticeAnswer question = answerNotice("btn_yes");
        const NoticeAnswer outcome = answerNotice();
        QTest::keyClick(&dialog, method == QLatin1String("ALIPAY") ? Qt::Key_A : Qt::Key_W);

        QVERIFY2(question.answer->ok(), qPrintable(question.answer->failure));
        QCOMPARE(question.answer->title, title + QStringLiteral("支付退款"));
        QCOMPARE(question.answer->text, title + QStringLiteral("支付退款?"));
        QVERIFY(!*question.dimmed);
        QCOMPARE(
            script->offered, QStringList { QStringLiteral("wallet refund SN1 1999 ") + method });
        QVERIFY2(outcome.answer->ok(), qPrintable(outcome.answer->failure));
        QCOMPARE(outcome.answer->title, title + QStringLiteral("支付"));
        QCOMPARE(outcome.answer->text, text);
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        QCOMPARE(salesScreen->activations, 1);

        const QVector<PaymentLineCreateRequest *> booked = dialog.aggregate().getPaymentLinePtrs();
        // Two lines mean the refund was booked.
        if (booked.size() == 2) {
            QCOMPARE(booked.at(0)->getReturnAmount(), 19.99);
            QCOMPARE(booked.at(0)->getReturnTransactionId(), QStringLiteral("RF1"));
            QCOMPARE(booked.at(1)->getPaymentMethod(), method);
            // The reversal keeps the payment's account and takes RF1 as both of its ids.
            QCOMPARE(booked.at(1)->getCapitalAccountId(), booked.at(0)->getCapitalAccountId());
            QCOMPARE(booked.at(1)->getPaymentTransactionId(), QStringLiteral("RF1"));
            QCOMPARE(booked.at(1)->getReturnTransactionId(), QStringLiteral("RF1"));
            QCOMPARE(booked.at(1)->getSummary(), title + QStringLiteral("退款"));
            QCOMPARE(surplus(dialog), QStringLiteral("100.00"));
            return;
        }
        // Not given back: the payment stays open, and so does the sale.
        QVERIFY(dialog.aggregate().findUnrefundedLine(method));
        // The payment stays: 100.00 - 19.99 leaves 80.01.
        QCOMPARE(surplus(dialog), QStringLiteral("80.01"));
        const NoticeAnswer guard = answerNotice();
        // Escape is refused with a notice while an unrefunded third-party payment remains, and the
        // dialog stays open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(guard.answer->ok());
        QCOMPARE(
            guard.answer->text, QStringLiteral("当前有第三方支付金额未退款,请先退款再继续操作！"));
        QVERIFY(dialog.isVisible());
    }

    void walletRefundDeclined()
    {
        CheckoutProbe dialog(head(100));
        dialog.aggregate().addPaymentLine(walletLine("ALIPAY", "19.99", "SN1"));
        // Answering btn_no at the question means no refund is offered and the line stays.
        const NoticeAnswer question = answerNotice("btn_no");
        QTest::keyClick(&dialog, Qt::Key_A);
        QVERIFY(question.answer->ok());
        QVERIFY(script->offered.isEmpty());
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "THIRD_PAY:19.99" });
    }

    // The pressed wallet's account has no integration account of its own (it names one the
    // terminal does not have).
    void walletWithoutCredentials()
    {
        // The wallets' accounts name integration accounts 5 and 6, but this terminal has 6 and 7,
        // so ALIPAY's account 9007 finds none.
        useTerminal(terminal(accounts(EVERY_KIND), MANUAL_ROUNDING, { "6", "7" }));
        CheckoutProbe dialog(head(100));
        auto *button = dialog.widget<QPushButton>("btn_alipay");
        // The button is pre-filled so the test can see the failure clear it.
        button->setChecked(true);
        button->setText("1.00");
        const NoticeAnswer notice = answerNotice();
        // Calls the slot directly rather than pressing A.
        dialog.slot_btn_alipay_clicked();

        QVERIFY(notice.answer->ok());
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        QCOMPARE(notice.answer->text, QStringLiteral("第三方资金账户异常，请检查后台设置！"));
        // The notice appears undimmed; no dialog, credentials or activation follow.
        QVERIFY(!*notice.dimmed);
        QVERIFY(script->offered.isEmpty());
        QVERIFY(script->credentials.isEmpty());
        QVERIFY(!button->isChecked());
        QVERIFY(button->text().isEmpty());
        QCOMPARE(salesScreen->activations, 0);
    }

    void accountKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("earlier"); // the kind has a line already
        QTest::addColumn<QString>("templateAccount"); // of the template offered
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("answerAccount"); // null: no account chosen
        QTest::addColumn<double>("answerAmount");
        QTest::addColumn<bool>("booked");

        // No earlier line, so the template offered has no account and the offer is the 89.55 due.
        QTest::newRow("other, new") << "other" << false << QString() << "other 89.55"
                                    << "9005" << 40.0 << true;
        // With an earlier 30.00 line, that line is the template and its 30.00 is offered in place
        // of the due.
        QTest::newRow("other, earlier line") << "other" << true << "9005"
                                             << "other 30.00"
                                             << "9005" << 40.0 << true;
        // Answers with account "0", amount 0, or no account at all book nothing, and the earlier
        // line is gone as well.
        QTest::newRow("other, account 0") << "other" << true << "9005"
                                          << "other 30.00"
                                          << "0" << 40.0 << false;
        QTest::newRow("other, amount 0") << "other" << true << "9005"
                                         << "other 30.00"
                                         << "9005" << 0.0 << false;
        QTest::newRow("takeout, new") << "takeout" << false << QString() << "takeout 89.55"
                                      << "9006" << 40.0 << true;
        QTest::newRow("takeout, no platform chosen")
            << "takeout" << true << "9006"
            << "takeout 30.00" << QString() << 40.0 << false;
    }
    void accountKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, earlier);
        QFETCH(QString, templateAccount);
        QFETCH(QString, offered);
        QFETCH(QString, answerAccount);
        QFETCH(double, answerAmount);
        QFETCH(bool, booked);

        const QString type = typeOf(kind);
        CheckoutProbe dialog(head(100));
        showAndWait(&dialog);
        addLines(dialog.aggregate(), { "TICKET:NONE:10.00", "ROUND:NONE:0.45" });
        if (earlier)
            dialog.aggregate().addPaymentLine(
                new PaymentLineCreateRequest(accountLine(type, templateAccount, 30, "旧")));
        const PaymentLineCreateRequest answer
            = accountLine(type, answerAccount, answerAmount, "新");
        (kind == QLatin1String("other") ? script->other : script->takeout) = answer;
        press(dialog, kind);

        QCOMPARE(script->offered, QStringList { offered });
        QCOMPARE(script->dimmed, QList<bool> { true });
        QCOMPARE(script->templates.size(), 1);
        // The template handed to the dialog carries the earlier line's account and summary, or
        // none when there was no earlier line.
        QCOMPARE(script->templates.first().getCapitalAccountId(), templateAccount);
        QCOMPARE(
            script->templates.first().getSummary(), earlier ? QStringLiteral("旧") : QString());
        QStringList lines { "TICKET:10.00", "ROUND:0.45" };
        if (booked)
            lines << type + ":40.00";
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        if (booked) {
            const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType(type);
            QCOMPARE(line->getCapitalAccountId(), answerAccount);
            QCOMPARE(line->getSummary(), QStringLiteral("新"));
            QCOMPARE(line->getPaymentOrderId(), orderId(dialog));
        }
        // The rounding button is shown exactly when nothing was booked; the sales screen is
        // activated once either way.
        QCOMPARE(wipeShown(dialog), !booked);
        QCOMPARE(salesScreen->activations, 1);
    }

    void storedValueMember_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no member") << QString() << false;
        // A member id of "0" still counts as a member for stored value.
        QTest::newRow("member id 0") << "0" << true;
        QTest::newRow("member") << "1001" << true;
    }
    // Any member id that is there will do, unlike for the points.
    void storedValueMember()
    {
        QFETCH(QString, memberId);
        QFETCH(bool, offered);

        CheckoutProbe dialog(head(100), memberId.isNull() ? NativeMember() : member(memberId));
        auto *button = dialog.widget<QPushButton>("btn_card");
        // Pre-filled so the test sees both paths clear the button.
        button->setChecked(true);
        button->setText("1.00");
        // The refusal notice is queued only when it is expected, since cleanup fails on an unused
        // answer.
        const NoticeAnswer notice = offered ? NoticeAnswer() : answerNotice();
        QTest::keyClick(&dialog, Qt::Key_C);

        // A member, even with id "0", gets exactly one card offer; without one there is none.
        QCOMPARE(script->offered.size(), offered ? 1 : 0);
        if (!offered) {
            QVERIFY(notice.answer->ok());
            QCOMPARE(notice.answer->text, QStringLiteral("非会员，无法使用充值支付！"));
            QVERIFY(!*notice.dimmed);
        }
        QVERIFY(!button->isChecked());
        QVERIFY(button->text().isEmpty());
    }

    void storedValueOffer()
    {
        QJsonObject details { { "id", "1001" }, { "name", "李四" }, { "balance", 12.5 },
            { "cardNumber", "C8" }, { "mobilePhone", "139" }, { "birthYear", 1990 },
            { "birthMonth", 5 }, { "birthDate", 12 } };
        CheckoutProbe dialog(head(100), NativeMember(details));
        script->card = "12.50";
        QTest::keyClick(&dialog, Qt::Key_C);
        // The offer joins balance, due, name, card number, phone and birthday with "|".
        QCOMPARE(script->offered, QStringList { "card 12.50|100.00|李四|C8|139|1990 / 5 / 12" });
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "CARD:12.50" });
        // 12.50 books as a CARD line and as the head's card total.
        QCOMPARE(dialog.aggregate().paymentHead.getCardAmount(), 12.5);
    }

    void birthday_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << QJsonObject { { "birthYear", 1990 }, { "birthMonth", 5 },
            { "birthDate", 12 } }
                             << "1990 / 5 / 12";
        // A missing year leaves an empty first field, giving " / 5 / 12"; a year alone drops the
        // separators.
        QTest::newRow("month and day")
            << QJsonObject { { "birthMonth", 5 }, { "birthDate", 12 } } << " / 5 / 12";
        QTest::newRow("year") << QJsonObject { { "birthYear", 1990 } } << "1990";
        QTest::newRow("none") << QJsonObject() << "";
    }
    void birthday()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QString, text);
        QCOMPARE(MoneyPayments::birthdayText(NativeMember(member)), text);
    }

    void feeInFen_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("fee");
        QTest::newRow("19.99") << 19.99 << "1999";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, yet the fee is 30 fen.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "30";
        // Large amounts keep every digit: 1234567.89 yuan is 123456789 fen.
        QTest::newRow("1234567.89") << 1234567.89 << "123456789";
    }
    void feeInFen()
    {
        QFETCH(double, amount);
        QFETCH(QString, fee);
        PaymentLineCreateRequest line;
        // The fee is taken from the line's stored amount after Money::fromYuan, not from the raw
        // double.
        line.setAmount(Money::fromYuan(amount));
        QCOMPARE(PaymentDialogs::walletFee(line.getAmount()), fee);
    }

    // Z 5.00, T vouchers, A Alipay 20.00, X the rest: a member's sale paid through the keys.
    void mixedSale()
    {
        CheckoutProbe dialog(head(100), member("1001", 1000, "AMOUNT"));
        showAndWait(&dialog);
        // The pad answers 5 then enter; the loop stops at the first click that fails, leaving the
        // failure in the answer.
        auto pad = DialogDriver::onModal<POS_Dlg_Keyboard2>(
            [](POS_Dlg_Keyboard2 *keyboard, DialogDriver::Answer &answer) {
                for (const QString button : { "btn_num5", "btn_enter" }) {
                    if (!DialogDriver::clickButton(keyboard, button, answer))
                        return;
                }
            });
        // Z opens the pad, whose 5.00 is booked as DISCOUNT_BY_AMOUNT.
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        // T offers vouchers against 100.00 - 5.00 = 95.00 ("group 95.00"); the one 10.00 voucher
        // is booked as TICKET.
        script->vouchers = vouchers({ "10.00" });
        QTest::keyClick(&dialog, Qt::Key_T);
        script->wallet = PaymentDialogs::Wallet { "ALIPAY", money("20.00"), "SN1" };
        // A then offers 85.00 and takes 20.00, leaving 65.00 for cash.
        QTest::keyClick(&dialog, Qt::Key_A);
        script->cash = PaymentDialogs::Cash { money("65.00"), money("35.00"), money("100.00") };
        // Cash receives 100.00 for the 65.00 due, leaving 35.00 change.
        QTest::keyClick(&dialog, Qt::Key_X);

        QCOMPARE(script->offered,
            QStringList(
                { "group 95.00", "wallet " + orderId(dialog) + " 85.00 1 1", "cash 65.00" }));
        QCOMPARE(surplus(dialog), QStringLiteral("0.00"));
        QCOMPARE(lineSummary(dialog.aggregate()),
            QStringList(
                { "DISCOUNT_BY_AMOUNT:5.00", "TICKET:10.00", "THIRD_PAY:20.00", "CASH:65.00" }));
        QCOMPARE(dialog.widget<QPushButton>("btn_cash")->text(), QStringLiteral("65.00"));
        QCOMPARE(dialog.widget<QPushButton>("btn_alipay")->text(), QStringLiteral("20.00"));
        QVERIFY(dialog.widget<QPushButton>("btn_alipay")->isChecked());
        QVERIFY(dialog.widget<QPushButton>("btn_cash")->isChecked());
        QVERIFY(!dialog.widget<QPushButton>("btn_mall")->isChecked());
        // 85.00 of money at 2 points per 10.00.
        QCOMPARE(dialog.widget<QLabel>("lbl_get_point")->text(),
            QStringLiteral("获赠积分：<span style='color:red'>16</span>"));
        const PaymentHeadRecord &totals = dialog.aggregate().paymentHead;
        QCOMPARE(totals.getTotalAmount(), 100.0);
        QCOMPARE(totals.getCashAmount(), 65.0);
        QCOMPARE(totals.getThirdpayAmount(), 20.0);
        QCOMPARE(totals.getTicketAmount(), 10.0);
        // The 5.00 discount counts as the head's other amount.
        QCOMPARE(totals.getOtherAmount(), 5.0);
        QCOMPARE(totals.getBankAmount(), 0.0);
        QCOMPARE(dialog.aggregate().oddAmount, 35.0);
        // Only the wallet activates the sales screen.
        QCOMPARE(salesScreen->activations, 1);
    }

    // The cash dialog itself, answered on its keypad.
    void cashDialog()
    {
        // Removing the factory makes the checkout open the real cash dialog rather than the
        // script.
        PaymentDialogs::setFactory(nullptr);
        CheckoutProbe dialog(head(80));
        auto keys = DialogDriver::onModal<POS_Dlg_Payment_Cash>(
            [](POS_Dlg_Payment_Cash *cash, DialogDriver::Answer &answer) {
                // Keys 1, 0, 0 and E enter 100 received against the 80.00 due.
                PaymentFixtures::pressKeys(cash, "1 0 0 E");
                // A failed key press is reported through answer.text, checked after the dialog
                // closes.
                answer.text = QTest::currentTestFailed() ? "keys failed" : QString();
            });
        QTest::keyClick(&dialog, Qt::Key_X);
        QVERIFY2(keys->ok(), qPrintable(keys->failure));
        QCOMPARE(keys->text, QString());

        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("CASH");
        QVERIFY(line);
        QCOMPARE(line->getAmount(), 80.0);
        // 100 - 80 gives 20.00 change.
        QCOMPARE(line->getOddAmount(), 20.0);
        QCOMPARE(line->getActualPayAmount(), 100.0);
        // The first of the two CASH accounts, 9001, is used.
        QCOMPARE(line->getCapitalAccountId(), QStringLiteral("9001"));
        QCOMPARE(dialog.aggregate().oddAmount, 20.0);
        QCOMPARE(surplus(dialog), QStringLiteral("0.00"));
    }
};

POS_TEST_APP_MAIN(TestMoneyPayments)
#include "tst_moneypayments.moc"
