#include "checkout/CheckoutMoneyActions.h"

#include "checkout/DimmingLayer.h"
#include "checkout/MoneyPayments.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "config/DeviceConfig.h"
#include "core/helpers.h"
#include "dialogs/POS_Dlg_Message.h"
#include "payment/WOSAIApi.h"
#include "session/POS_App.h"
#include "session/SalesScreenServices.h"

#include "ui_POS_Dlg_Jiesuan.h"

namespace {

const QString CASH = QStringLiteral("CASH");
const QString BANK = QStringLiteral("BANK");
const QString CARD = QStringLiteral("CARD");
const QString MALL = QStringLiteral("MALL");
const QString OTHER = QStringLiteral("OTHER");

// What differs between the two wallet buttons.
struct WalletKind
{
    QString method; // "ALIPAY" or "WECHAT"
    QString otherMethod;
    QString name; // "支付宝" or "微信"
    QString picture;
};

WalletKind walletKind(int payWay)
{
    if (payWay == 2)
        return { QStringLiteral("WECHAT"), QStringLiteral("ALIPAY"), QStringLiteral("微信"),
            QStringLiteral(":/POS/Resource/icon_wechat.png") };
    return { QStringLiteral("ALIPAY"), QStringLiteral("WECHAT"), QStringLiteral("支付宝"),
        QStringLiteral(":/POS/Resource/icon_alipay.png") };
}

void notice(const QString &title, const QString &text, const QPixmap &picture = QPixmap())
{
    POS_Dlg_Message(title, text, picture).show(POS_Dlg_Message::Ok, true);
}

bool ask(const QString &title, const QString &text, const QPixmap &picture = QPixmap())
{
    return POS_Dlg_Message(title, text, picture).show(POS_Dlg_Message::YesNo, true)
        == POS_Dlg_Message::Yes;
}

} // namespace

CheckoutMoneyActions::CheckoutMoneyActions(POS_Dlg_Jiesuan &checkout)
    : d(checkout)
{ }

void CheckoutMoneyActions::cash()
{
    MoneyPayments money(d.payment, d.rules);
    DimmingLayer dimming;
    if (money.dueFenWithoutType(CASH) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE, true }, dimming);
        return;
    }
    dimming.cover(&d);
    if (const auto paid = d.paymentDialogs->payCash(money.dueTextWithoutType(CASH))) {
        money.bookCash(*paid, terminalDetail());
        // After money the rounding can no longer be applied by hand.
        d.ui->btn_wipe->hide();
    }
    d.refreshPaymentView();
}

void CheckoutMoneyActions::bank()
{
    MoneyPayments money(d.payment, d.rules);
    const bool terminal = !bankPayType().isEmpty();
    if (terminal && money.refundableLine(BANK)) {
        refundOnTerminal(money);
        d.refreshPaymentView();
        activateSalesScreen();
        return;
    }
    DimmingLayer dimming;
    if (money.dueFenWithoutType(BANK) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE, true }, dimming);
        return;
    }
    dimming.cover(&d);
    const auto paid
        = d.paymentDialogs->payBank(d.rules.paymentOrderId(), money.dueTextWithoutType(BANK));
    if (paid && terminal) {
        money.bookTerminalBank(*paid, terminalDetail());
    } else if (paid) {
        money.bookManualBank(*paid, terminalDetail());
        d.ui->btn_wipe->hide();
    }
    d.refreshPaymentView();
    activateSalesScreen();
}

void CheckoutMoneyActions::refundOnTerminal(MoneyPayments &money)
{
    PaymentLineCreateRequest *line = money.refundableLine(BANK);
    if (!ask(QStringLiteral("银行卡支付退款"), QStringLiteral("银行卡支付退款?")))
        return;
    // The terminal dialog reports its own failures.
    const auto refund = d.paymentDialogs->refundOnTerminal(
        d.rules.paymentOrderId(), formatMoney(line->getAmount()), line->getPaymentTransactionId());
    if (!refund)
        return;
    money.bookReversal(
        line, refund->traceNumber, refund->bankPayType + QStringLiteral(" 银行卡退款"));
    d.ui->ldt_surplus->setText(money.remainingText());
    notice(QStringLiteral("银行卡支付"), MoneyPayments::REFUNDED);
}

void CheckoutMoneyActions::storedValue()
{
    d.ui->btn_card->setChecked(false);
    d.ui->btn_card->setText(QString());
    MoneyPayments money(d.payment, d.rules);
    DimmingLayer dimming;
    // Unlike the points, any member id that is there will do.
    if (d.member.getId().isEmpty()) {
        d.showRefusal({ MoneyPayments::NOT_A_MEMBER, false }, dimming);
        return;
    }
    if (money.dueFenWithoutType(CARD) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE, true }, dimming);
        return;
    }
    dimming.cover(&d);
    const NativeMember &member = d.member;
    if (const auto amount = d.paymentDialogs->payCard(formatMoney(member.getBalance()),
            money.dueTextWithoutType(CARD), member.getName(), member.getCardNumber(),
            member.getMobilePhone(), MoneyPayments::birthdayText(member))) {
        money.bookStoredValue(*amount);
        d.ui->btn_wipe->hide();
    }
    d.refreshPaymentView();
}

void CheckoutMoneyActions::mall()
{
    MoneyPayments money(d.payment, d.rules);
    DimmingLayer dimming;
    if (money.dueFenWithoutType(MALL) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE, true }, dimming);
        return;
    }
    dimming.cover(&d);
    if (const auto paid = d.paymentDialogs->payMall(money.dueTextWithoutType(MALL))) {
        money.bookMall(*paid);
        d.ui->btn_wipe->hide();
    }
    d.refreshPaymentView();
}

void CheckoutMoneyActions::accountPayment(const QString &type)
{
    MoneyPayments money(d.payment, d.rules);
    DimmingLayer dimming(&d);
    if (money.dueFenWithoutType(type) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE, true }, dimming);
        return;
    }
    const PaymentLineCreateRequest offered = money.templateLine(type);
    const auto line = type == OTHER ? d.paymentDialogs->payOther(offered)
                                    : d.paymentDialogs->payTakeout(offered);
    if (line) {
        if (money.bookAccountLine(type, *line))
            d.ui->btn_wipe->hide();
        d.refreshPaymentView();
    }
    activateSalesScreen();
}

void CheckoutMoneyActions::wallet(int payWay)
{
    const WalletKind kind = walletKind(payWay);
    MoneyPayments money(d.payment, d.rules);
    if (money.refundableLine(kind.method)) {
        refundWallet(money, payWay);
        d.refreshPaymentView();
        activateSalesScreen();
        return;
    }
    DimmingLayer dimming;
    if (money.dueFenWithoutMethod(kind.method) == 0) {
        d.showRefusal({ MoneyPayments::NOTHING_DUE_WALLET, true }, dimming);
        return;
    }
    QPushButton *button = payWay == 2 ? d.ui->btn_wechat : d.ui->btn_alipay;
    button->setChecked(false);
    button->setText(QString());

    // The credentials of the wallet pressed, from the integration account its button was offered
    // for.
    const PosDetail detail = terminalDetail();
    const auto credentials = MoneyPayments::walletCredentials(detail, kind.method);
    if (!credentials) {
        d.showRefusal({ MoneyPayments::WALLET_ACCOUNT_FAULT, false }, dimming);
        return;
    }
    d.paymentDialogs->loadWalletCredentials(
        credentials->appId, credentials->appKey, credentials->storeId);

    const bool switchAllowed = !d.payment.findUnrefundedLine(kind.otherMethod);
    if (const auto paid = d.paymentDialogs->payWallet(
            d.paymentOrderId, money.dueTextWithoutMethod(kind.method), payWay, switchAllowed))
        money.bookWallet(*paid, detail);
    d.refreshPaymentView();
    activateSalesScreen();
}

void CheckoutMoneyActions::refundWallet(MoneyPayments &money, int payWay)
{
    const WalletKind kind = walletKind(payWay);
    const QPixmap picture(kind.picture);
    if (!ask(kind.name + QStringLiteral("支付退款"), kind.name + QStringLiteral("支付退款?"),
            picture))
        return;
    PaymentLineCreateRequest *line = money.refundableLine(kind.method);
    // A refund the client gives up on is a failed one: the payment stays unrefunded, so the sale
    // cannot be left with the customer's money in it.
    const PaymentDialogs::WalletRefund refund = d.paymentDialogs->refundWallet(
        line->getPaymentTransactionId(), MoneyPayments::feeText(*line), kind.method);
    const QString title = kind.name + QStringLiteral("支付");
    if (refund.resultCode != WOSAIApi::RefundSucceeded) {
        notice(title, QStringLiteral("退款失败\n%1").arg(refund.errorDetails), picture);
        return;
    }
    money.bookReversal(line, refund.refundId, kind.name + QStringLiteral("退款"));
    d.ui->ldt_surplus->setText(money.remainingText());
    notice(title, MoneyPayments::REFUNDED, picture);
}

void CheckoutMoneyActions::activateSalesScreen()
{
    if (SalesScreenServices *services = salesScreenServices()) {
        if (QWidget *window = services->mainWindow())
            window->activateWindow();
    }
}

PosDetail CheckoutMoneyActions::terminalDetail()
{
    const POS_App *app = POS_App::instance();
    return app ? app->getPosDetail() : PosDetail();
}
