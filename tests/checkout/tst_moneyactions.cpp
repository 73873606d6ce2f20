// The checkout's money actions without the checkout dialog: a view of the test's own records what
// the actions ask of the screen (dimming, refusals, questions, the remaining amount, the kind
// buttons, the manual rounding, the refresh and the sales screen's keyboard), the payment dialogs
// answer from a script, and the lines booked are read from the payment aggregate.
#include "checkout/CheckoutMoneyActions.h"
#include "checkout/CheckoutRules.h"
#include "checkout/CheckoutView.h"
#include "checkout/MoneyPayments.h"
#include "payment/WOSAIApi.h"
#include "session/POS_App.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>
#include <memory>

using namespace CheckoutFixtures;

namespace {

// Accounts 9001 CASH, 9002 BANK, 9003 MALL, 9004 OTHER, 9005 Alipay (integration account 5).
const QStringList KINDS { "CASH", "BANK", "MALL", "OTHER", "THIRD_PAY:ALIPAY:5" };

// Stands in for the checkout screen: each override appends one readable line to calls, so a test
// compares the whole sequence of screen requests, in order, to a list of strings.
class RecordingView : public CheckoutView
{
public:
    void dim() override { calls << QStringLiteral("dim"); }
    void undim() override { calls << QStringLiteral("undim"); }
    void showRefusal(const QString &text, bool dimmed) override
    {
        // Gives "refusal dimmed <text>" for a refusal shown while dimmed and "refusal <text>"
        // otherwise; %1 takes the optional word and %2 the text.
        calls << QStringLiteral("refusal%1 %2")
                     .arg(dimmed ? QStringLiteral(" dimmed") : QString(), text);
    }
    void notice(const QString &title, const QString &text, const QString &picture) override
    {
        calls << QStringLiteral("notice %1|%2|%3").arg(title, text, picture);
    }
    // Records the question and answers it with answerYes, so a test decides the reply before
    // running the action.
    bool ask(const QString &title, const QString &text, const QString &picture) override
    {
        calls << QStringLiteral("ask %1|%2|%3").arg(title, text, picture);
        return answerYes;
    }
    void showRemaining(Money remaining) override
    {
        calls << QStringLiteral("remaining ") + remaining.text();
    }
    void clearKindButton(const QString &button) override
    {
        calls << QStringLiteral("clear ") + button;
    }
    void hideManualRounding() override { calls << QStringLiteral("hide rounding"); }
    void refreshPaymentView() override { calls << QStringLiteral("refresh"); }
    void activateSalesScreen() override { calls << QStringLiteral("activate"); }

    QStringList calls;
    // Questions are accepted unless a test sets this to false.
    bool answerYes = true;
};

// One checkout's state, as the dialog would hold it, with the actions working on it.
struct Checkout
{
    // Members are built in their declaration order, not the order of this list, so rules and
    // actions get references to view, payment, member, setting and dialogs that already exist;
    // moving a declaration below its user would hand over an unbuilt object.
    explicit Checkout(double due, const NativeMember &someone = NativeMember())
        : orderHead(head(due))
        , member(someone)
        , setting(POS_App::instance()->getPosDetail().getSetting())
        , rules(payment, orderHead, member, setting, QStringLiteral("900001"))
        , dialogs(PaymentDialogs::create())
        , actions(view, payment, rules, *dialogs, member)
    {
        // Runs after every member is built, so the payment is set up for the order head before any
        // action reads it.
        rules.setUpPayment();
    }

    RecordingView view;
    PaymentHeadCreateRequest payment;
    OrderHeadCreateRequest orderHead;
    NativeMember member;
    PosSetting setting;
    CheckoutRules rules;
    std::unique_ptr<PaymentDialogs> dialogs;
    CheckoutMoneyActions actions;
};

} // namespace

class TestMoneyActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> m_environment;
    // Shared with the scripted payment dialogs: tests put answers in it and read back what each
    // dialog was offered.
    std::shared_ptr<PaymentScript> m_script;

private slots:
    void init()
    {
        m_environment = std::make_unique<CheckoutEnvironment>();
        QVERIFY(m_environment->isValid());
        m_script = scriptPaymentDialogs();
        // The terminal's accounts follow KINDS, with integration account 5 available for the
        // wallet's account.
        useTerminal(terminal(accounts(KINDS), QJsonObject(), { "5" }));
    }
    void cleanup() { m_environment.reset(); }

    // Each action, accepted, refused and cancelled: what it asks of the view, in order, and the
    // lines it leaves.
    void actions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("lines");

        const QString nothingDue = QStringLiteral("refusal dimmed ") + MoneyPayments::NOTHING_DUE;
        // 80.00 due and no earlier lines, so the cash dialog is offered all 80.00; booking money
        // hides the manual rounding before the refresh.
        QTest::newRow("cash") << "cash" << QStringList() << true << QStringList { "cash 80.00" }
                              << QStringList { "dim", "hide rounding", "refresh", "undim" }
                              << QStringList { "CASH:80.00" };
        // Without an answer the dialog books nothing: the rounding stays, yet the view still
        // refreshes between dim and undim.
        QTest::newRow("cash cancelled")
            << "cash" << QStringList() << false << QStringList { "cash 80.00" }
            << QStringList { "dim", "refresh", "undim" } << QStringList();
        // A BANK line of 80.00 already covers the 80.00 due, so cash is refused while dimmed, with
        // no dialog and no dim or undim.
        QTest::newRow("cash with nothing due")
            << "cash" << QStringList { "BANK:BANK:80.00" } << true << QStringList()
            << QStringList { nothingDue } << QStringList { "BANK:80.00" };
        // After CASH 30.00 the bank dialog is offered 80.00 - 30.00 = 50.00, with the rules'
        // "900001" ahead of it, and the sales screen is activated after the refresh.
        QTest::newRow("bank typed in")
            << "bank" << QStringList { "CASH:CASH:30.00" } << true
            << QStringList { "bank 900001 50.00" }
            << QStringList { "dim", "hide rounding", "refresh", "activate", "undim" }
            << QStringList { "CASH:30.00", "BANK:50.00" };
        QTest::newRow("mall") << "mall" << QStringList() << true << QStringList { "mall 80.00" }
                              << QStringList { "dim", "hide rounding", "refresh", "undim" }
                              << QStringList { "MALL:80.00" };
        // Without a member the card button is cleared and the refusal shown undimmed; no dialog
        // opens.
        QTest::newRow("stored value without member")
            << "card" << QStringList() << true << QStringList()
            << QStringList { "clear btn_card",
                   QStringLiteral("refusal ") + MoneyPayments::NOT_A_MEMBER }
            << QStringList();
        QTest::newRow("other account")
            << "other" << QStringList() << true << QStringList { "other 80.00" }
            << QStringList { "dim", "hide rounding", "refresh", "activate", "undim" }
            << QStringList { "OTHER:80.00" };
        // A cancelled account payment, unlike cancelled cash, skips the refresh but still
        // activates the sales screen.
        QTest::newRow("other account cancelled")
            << "other" << QStringList() << false << QStringList { "other 80.00" }
            << QStringList { "dim", "activate", "undim" } << QStringList();
        // The wallet path never dims: it clears the button first, then refreshes and activates
        // once the payment is booked.
        QTest::newRow("wallet") << "alipay" << QStringList() << true
                                << QStringList { "wallet 900001 80.00 1 1" }
                                << QStringList { "clear btn_alipay", "refresh", "activate" }
                                << QStringList { "THIRD_PAY:80.00" };
    }
    void actions()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, before);
        QFETCH(bool, answered);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, lines);

        Checkout checkout(80);
        addLines(checkout.payment, before);
        if (answered) {
            // The answers pay exactly what is left, e.g. 50.00 in the bank row after the CASH
            // 30.00 line; in unanswered rows the script fields stay unset and the dialogs book
            // nothing.
            const Money due = checkout.payment.getRemainingFen(true, QString(), QString());
            m_script->cash = PaymentDialogs::Cash { due, Money(), due };
            m_script->bank = PaymentDialogs::Bank { due, QString(), QString(), "6222" };
            m_script->mall = PaymentDialogs::Mall { due, "9003" };
            // The other account's answer is a fixed 80.00 line on account 9004, which equals the
            // due in every row.
            m_script->other = accountLine("OTHER", "9004", 80);
            m_script->wallet = PaymentDialogs::Wallet { "ALIPAY", due, "SN1" };
        }
        // Maps the row's action name onto the action under test; any name not listed falls to the
        // Alipay wallet.
        if (action == "cash")
            checkout.actions.cash();
        else if (action == "bank")
            checkout.actions.bank();
        else if (action == "mall")
            checkout.actions.mall();
        else if (action == "card")
            checkout.actions.storedValue();
        else if (action == "other")
            checkout.actions.accountPayment(PaymentKind::Id::Other);
        else
            checkout.actions.wallet(PaymentKinds::get(PaymentKind::Id::Alipay).walletPayWay);

        QCOMPARE(m_script->offered, offered);
        QCOMPARE(checkout.view.calls, calls);
        // lineSummary gives TYPE:amount per line, so a before entry such as BANK:BANK:80.00 shows
        // up as BANK:80.00.
        QCOMPARE(lineSummary(checkout.payment), lines);
    }

    // A wallet payment is given back when its button is pressed again and the cashier agrees: the
    // reversal is booked and the remaining amount shown; declining leaves the payment.
    void walletGivenBack_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::newRow("agreed") << true;
        QTest::newRow("declined") << false;
    }
    void walletGivenBack()
    {
        QFETCH(bool, agreed);
        Checkout checkout(80);
        // One Alipay payment of 80.00 covers the whole due; its transaction id SN1 is what the
        // refund offer carries.
        addLines(checkout.payment, { "THIRD_PAY:ALIPAY:80.00" });
        checkout.payment.findLineByType("THIRD_PAY")->setPaymentTransactionId("SN1");
        checkout.view.answerYes = agreed;
        m_script->walletRefund
            = PaymentDialogs::WalletRefund { WOSAIApi::RefundSucceeded, "R1", QString() };

        // Pressing the wallet while its payment is unrefunded asks about a refund instead of
        // opening a new scan.
        checkout.actions.wallet(PaymentKinds::get(PaymentKind::Id::Alipay).walletPayWay);

        const QString icon = PaymentKinds::get(PaymentKind::Id::Alipay).walletIcon;
        QStringList calls { QStringLiteral("ask 支付宝支付退款|支付宝支付退款?|") + icon };
        // An agreed refund leaves the full 80.00 due again, shown before the refund notice.
        if (agreed)
            calls << "remaining 80.00"
                  << QStringLiteral("notice 支付宝支付|%1|%2").arg(MoneyPayments::REFUNDED, icon);
        calls << "refresh"
              << "activate";
        QCOMPARE(checkout.view.calls, calls);
        // The refund offer gives the amount in fen: 80.00 becomes 8000.
        QCOMPARE(m_script->offered,
            agreed ? QStringList { "wallet refund SN1 8000 ALIPAY" } : QStringList());
        // An agreed refund books a -80.00 reversal beside the original rather than removing it.
        QCOMPARE(lineSummary(checkout.payment),
            agreed ? QStringList({ "THIRD_PAY:80.00", "THIRD_PAY:-80.00" })
                   : QStringList { "THIRD_PAY:80.00" });
    }
};

POS_TEST_APP_MAIN(TestMoneyActions)
#include "tst_moneyactions.moc"
