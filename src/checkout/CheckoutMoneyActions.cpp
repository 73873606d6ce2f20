/*
 * Runs each money button of the checkout. Each action builds a MoneyPayments over the shared
 * payment aggregate and the rules, refuses when nothing is due, covers the view while the kind's
 * dialog is open, books what the dialog returns and refreshes the view. The bank-card and wallet
 * buttons first look for a refundable line of their method; when there is one, the press becomes a
 * refund of that line instead of a new payment. Once money is booked, most actions hide manual
 * rounding; a bank payment taken at a terminal keeps it.
 */
#include "checkout/CheckoutMoneyActions.h"

#include "checkout/MoneyPayments.h"
#include "config/DeviceConfig.h"
#include "payment/WOSAIApi.h"
#include "session/PosSession.h"

namespace {

using Id = PaymentKind::Id;

const PaymentKind &kind(Id id)
{
    return PaymentKinds::get(id);
}

} // namespace

CheckoutMoneyActions::CheckoutMoneyActions(CheckoutView &view, PaymentHeadCreateRequest &payment,
    const CheckoutRules &rules, PaymentDialogs &dialogs, const NativeMember &member)
    : m_view(view)
    , m_payment(payment)
    , m_rules(rules)
    , m_dialogs(dialogs)
    , m_member(member)
{ }

void CheckoutMoneyActions::cash()
{
    MoneyPayments money(m_payment, m_rules);
    const Money due = money.dueFor(kind(Id::Cash));
    // A zero due is refused before the view is covered, so no dialog opens.
    if (due.isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE, true);
        return;
    }
    DimmedWhile dimming(m_view);
    dimming.cover();
    if (const auto paid = m_dialogs.payCash(due)) {
        money.bookCash(*paid, terminalDetail());
        // After money the rounding can no longer be applied by hand.
        m_view.hideManualRounding();
    }
    m_view.refreshPaymentView();
}

void CheckoutMoneyActions::bank()
{
    MoneyPayments money(m_payment, m_rules);
    // A non-empty bankPayType in the config marks terminal card payments; only then can this
    // button refund an earlier bank line.
    const bool terminal = !bankPayType().isEmpty();
    if (terminal && money.refundableLine(kind(Id::Bank).method)) {
        refundOnTerminal(money);
        m_view.refreshPaymentView();
        m_view.activateSalesScreen();
        return;
    }
    const Money due = money.dueFor(kind(Id::Bank));
    if (due.isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE, true);
        return;
    }
    DimmedWhile dimming(m_view);
    dimming.cover();
    if (const auto paid = m_dialogs.payBank(m_rules.paymentOrderId(), due)) {
        money.bookBank(*paid, terminalDetail(), terminal);
        // A card taken at the terminal can still be given back there, so the rounding stays.
        if (!terminal)
            m_view.hideManualRounding();
    }
    m_view.refreshPaymentView();
    m_view.activateSalesScreen();
}

// Called only after refundableLine found a line; the pointer is used without a check. A declined
// question or a refund that does not come back changes nothing. On success a reversal carrying the
// terminal's trace number is booked and the new remaining amount is shown.
void CheckoutMoneyActions::refundOnTerminal(MoneyPayments &money)
{
    PaymentLineCreateRequest *line = money.refundableLine(kind(Id::Bank).method);
    if (!m_view.ask(QStringLiteral("银行卡支付退款"), QStringLiteral("银行卡支付退款?")))
        return;
    // The terminal dialog reports its own failures.
    const auto refund = m_dialogs.refundOnTerminal(
        m_rules.paymentOrderId(), line->getAmount(), line->getPaymentTransactionId());
    if (!refund)
        return;
    money.bookReversal(
        line, refund->traceNumber, refund->bankPayType + QStringLiteral(" 银行卡退款"));
    m_view.showRemaining(money.remaining());
    m_view.notice(QStringLiteral("银行卡支付"), MoneyPayments::REFUNDED);
}

void CheckoutMoneyActions::storedValue()
{
    const PaymentKind &card = kind(Id::Card);
    // The card button is cleared first, even when the press is then refused.
    m_view.clearKindButton(card.button);
    // Unlike the points, any member id that is there will do.
    if (m_member.getId().isEmpty()) {
        m_view.showRefusal(MoneyPayments::NOT_A_MEMBER, false);
        return;
    }
    MoneyPayments money(m_payment, m_rules);
    const Money due = money.dueFor(card);
    if (due.isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE, true);
        return;
    }
    DimmedWhile dimming(m_view);
    dimming.cover();
    // The dialog gets the member's balance, the due amount and the member's details for display.
    // Only the amount it returns is booked.
    if (const auto amount = m_dialogs.payCard(m_member.getBalance(), due, m_member.getName(),
            m_member.getCardNumber(), m_member.getMobilePhone(),
            MoneyPayments::birthdayText(m_member))) {
        money.bookStoredValue(*amount);
        m_view.hideManualRounding();
    }
    m_view.refreshPaymentView();
}

void CheckoutMoneyActions::mall()
{
    MoneyPayments money(m_payment, m_rules);
    const Money due = money.dueFor(kind(Id::Mall));
    if (due.isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE, true);
        return;
    }
    DimmedWhile dimming(m_view);
    dimming.cover();
    if (const auto paid = m_dialogs.payMall(due)) {
        money.bookMall(*paid);
        m_view.hideManualRounding();
    }
    m_view.refreshPaymentView();
}

void CheckoutMoneyActions::accountPayment(PaymentKind::Id id)
{
    const PaymentKind &accountKind = kind(id);
    MoneyPayments money(m_payment, m_rules);
    DimmedWhile dimming(m_view);
    dimming.cover();
    // Unlike the other actions, the cover is already up when the due amount is checked.
    if (money.dueFor(accountKind).isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE, true);
        return;
    }
    // The dialog receives a line already filled for the kind and returns it, possibly edited.
    // Manual rounding is hidden only when bookAccountLine accepts the line, but the view refreshes
    // whenever the dialog returned one.
    const PaymentLineCreateRequest offered = money.templateLine(accountKind);
    // Every kind other than Other opens the takeout dialog.
    const auto line = id == Id::Other ? m_dialogs.payOther(offered) : m_dialogs.payTakeout(offered);
    if (line) {
        if (money.bookAccountLine(accountKind, *line))
            m_view.hideManualRounding();
        m_view.refreshPaymentView();
    }
    m_view.activateSalesScreen();
}

void CheckoutMoneyActions::wallet(int payWay)
{
    // Any number but WeChat's is the Alipay button.
    const PaymentKind &walletKind
        = *(payWay == kind(Id::Wechat).walletPayWay ? &kind(Id::Wechat) : &kind(Id::Alipay));
    MoneyPayments money(m_payment, m_rules);
    // An unrefunded line of this wallet turns the press into its refund.
    if (money.refundableLine(walletKind.method)) {
        refundWallet(money, walletKind);
        m_view.refreshPaymentView();
        m_view.activateSalesScreen();
        return;
    }
    const Money due = money.dueFor(walletKind);
    if (due.isZero()) {
        m_view.showRefusal(MoneyPayments::NOTHING_DUE_WALLET, true);
        return;
    }
    m_view.clearKindButton(walletKind.button);

    // The credentials of the wallet pressed, from the integration account its button was offered
    // for.
    const PosDetail detail = terminalDetail();
    const auto credentials = MoneyPayments::walletCredentials(detail, walletKind.method);
    // Without credentials for the wallet's method the press is refused before any dialog, and
    // nothing is booked.
    if (!credentials) {
        m_view.showRefusal(MoneyPayments::WALLET_ACCOUNT_FAULT, false);
        return;
    }
    m_dialogs.loadWalletCredentials(credentials->appId, credentials->appKey, credentials->storeId);

    // The dialog may switch to the other wallet only while this payment has no unrefunded line of
    // that wallet.
    const bool switchAllowed
        = !m_payment.findUnrefundedLine(PaymentKinds::otherWallet(walletKind).method);
    // The payment order id goes to the dialog as an unsigned number; text that does not parse
    // gives 0.
    if (const auto paid = m_dialogs.payWallet(
            m_rules.paymentOrderId().toULongLong(), due, walletKind.walletPayWay, switchAllowed))
        money.bookWallet(*paid, detail);
    m_view.refreshPaymentView();
    m_view.activateSalesScreen();
}

void CheckoutMoneyActions::refundWallet(MoneyPayments &money, const PaymentKind &walletKind)
{
    const QString &name = walletKind.name;
    if (!m_view.ask(name + QStringLiteral("支付退款"), name + QStringLiteral("支付退款?"),
            walletKind.walletIcon))
        return;
    // wallet() found this line before calling here, so it is not null.
    PaymentLineCreateRequest *line = money.refundableLine(walletKind.method);
    // A refund the client gives up on is a failed one: the payment stays unrefunded, so the sale
    // cannot be left with the customer's money in it.
    const PaymentDialogs::WalletRefund refund = m_dialogs.refundWallet(
        line->getPaymentTransactionId(), line->getAmount(), walletKind.method);
    const QString title = name + QStringLiteral("支付");
    // Any code other than RefundSucceeded leaves the line unrefunded and shows the service's error
    // details.
    if (refund.resultCode != WOSAIApi::RefundSucceeded) {
        m_view.notice(
            title, QStringLiteral("退款失败\n%1").arg(refund.errorDetails), walletKind.walletIcon);
        return;
    }
    money.bookReversal(line, refund.refundId, name + QStringLiteral("退款"));
    m_view.showRemaining(money.remaining());
    m_view.notice(title, MoneyPayments::REFUNDED, walletKind.walletIcon);
}

PosDetail CheckoutMoneyActions::terminalDetail()
{
    return PosSession::current().getPosDetail();
}
