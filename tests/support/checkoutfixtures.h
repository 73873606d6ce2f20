// Fixtures of the checkout tests: payment lines written as short specs, the terminal record of a
// shop with the capital accounts, wallet credentials and order channels a test names, members, a
// scripted stand-in for the payment dialogs that records what each was offered, and the sale and
// refund checkouts with their payment aggregates open.
#pragma once

#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QStringList>
#include <memory>
#include <optional>

namespace CheckoutFixtures {

// An amount written as the dialogs show it ("80.00"); a text that is no amount is 0.
Money money(const QString &text);

// One payment line as "TYPE:METHOD:amount[:returnAmount[:pointUsed]]"; an empty method is left
// out of the record.
PaymentLineCreateRequest *makeLine(const QString &spec);
void addLines(PaymentHeadCreateRequest &payment, const QStringList &specs);
// The lines as "TYPE:amount" with two decimals, in order.
QStringList lineSummary(const PaymentHeadCreateRequest &payment);

// A capital account: "id" and "capitalAccountId" are both the given id; a wallet account
// (THIRD_PAY) carries its bank code and integration account id.
QJsonObject account(const QString &id, const QString &type, const QString &bankCode = QString(),
    const QString &integrationAccountId = QString());
// Accounts written as "TYPE" or "THIRD_PAY:CODE:integrationId", ids counted from 9001.
QJsonArray accounts(const QStringList &specs);
// The terminal record: "pos" with id and shop, "setting", "shopAccountList",
// "integrationAccountList" (objects with these ids) and "orderChannelList".
QJsonObject terminal(const QJsonArray &shopAccounts = QJsonArray(),
    const QJsonObject &setting = QJsonObject(), const QStringList &integrationIds = QStringList(),
    const QJsonArray &orderChannels = QJsonArray());
// Puts the record in place on the application object (a POS_App must exist).
void useTerminal(const QJsonObject &terminal);

// A cart line of goods sold by count for money ("enableAmountBuy"), at its list price: "商品<id>"
// unless named.
OrderLineCreateRequest goodsLine(
    const QString &itemId, double price, double quantity, const QString &name = QString());

// An order head due the amount; with points of point-bought goods when given.
OrderHeadCreateRequest head(double revenueAmount, std::optional<double> revenuePoint = {});
// A member "张三" with the id, balance 88.5, points and two coupons; when ruleType is given, a
// level with that rule (10.00 per point step, 2 points) and a point rule of 100 points per 1.00 and
// a largest share of 50 %.
NativeMember member(const QString &id, double point = 1000, const QString &ruleType = QString());

// What the scripted payment dialogs answer and what they were offered.
struct PaymentScript
{
    std::optional<PaymentDialogs::Vouchers> vouchers; // no value: cancelled
    std::optional<PaymentDialogs::Points> points;
    std::optional<PaymentDialogs::Cash> cash;
    std::optional<PaymentDialogs::Bank> bank;
    std::optional<PaymentDialogs::TerminalRefund> terminalRefund;
    std::optional<QString> terminalTrace; // the trace number of a terminal sale
    std::optional<QString> card; // the amount taken from the stored value, as typed
    std::optional<PaymentDialogs::Mall> mall;
    std::optional<PaymentLineCreateRequest> other; // the line the dialog builds
    std::optional<PaymentLineCreateRequest> takeout;
    std::optional<PaymentDialogs::Wallet> wallet;
    PaymentDialogs::WalletRefund walletRefund; // result code 0 unless set: a failed refund
    // One entry per dialog opened: its name and arguments, e.g. "group 10.00",
    // "point 900 10.00 1.00 100 50", "cash 80.00", "bank <order id> 80.00",
    // "terminal <order id> 80.00" (a sale on the terminal), "terminal refund <order id> 20.00
    // <trace number>", "card <balance> <due> <name> <card number> <mobile> <birthday>" (fields
    // joined by "|"), "mall 80.00", "other 80.00" and "takeout 80.00" (the template's amount),
    // "wallet <order id> 80.00 <pay way> <switch allowed 0/1>", "wallet refund <order number> <fee
    // in fen> <method>"; the refund checkout's "cash refund 35.00", "bank refund <order id> 35.00"
    // and "mall refund 35.00" (answered like their payments).
    QStringList offered;
    // The templates the other-account and delivery dialogs were given, in order.
    QList<PaymentLineCreateRequest> templates;
    // The waiting texts the wallet refunds showed, in order.
    QStringList walletRefundTexts;
    // The wallet credentials loaded, each as "appId appKey storeId".
    QStringList credentials;
    // Whether the checkout's dimming layer covered it while each dialog was open, in order.
    QList<bool> dimmed;
};

// Makes every checkout built from now on answer from the script; reset() restores the production
// dialogs.
std::shared_ptr<PaymentScript> scriptPaymentDialogs();
void reset();

// The vouchers as the voucher dialog hands them over: code "Vn", id "n" and summary "券n" for the
// n-th amount text, and the total of the amounts.
PaymentDialogs::Vouchers vouchers(const QStringList &amounts);

// A line of an account kind ("OTHER", "TAKEOUT") as its dialog builds it; a null account id is
// left out of the record.
PaymentLineCreateRequest accountLine(const QString &type, const QString &accountId, double amount,
    const QString &summary = QString());

// The cell "row,column" of the named widget in the checkout's payment grid, or "none".
QString gridCell(const QWidget &dialog, const QString &name);

// Whether a checkout (a top-level POS_Dlg_Jiesuan) is covered by its dimming layer now.
bool checkoutDimmed();

// Shows the dialog and waits until it is on screen (fails the calling test otherwise).
void showAndWait(QWidget *dialog);
// Touches the shown widget with the mouse, as a cashier would (fails the test when it is not
// shown).
void touch(QWidget *widget);

// The next message box, answered with the button: its title and text, and whether the checkout
// was dimmed behind it.
struct NoticeAnswer
{
    DialogDriver::AnswerPtr answer;
    std::shared_ptr<bool> dimmed = std::make_shared<bool>(false);
};
NoticeAnswer answerNotice(const QString &button = QStringLiteral("btn_yes"));

// Writes "pos.config" or "pos2.config" into the working directory and loads it, as the login
// does; an empty object removes the file and leaves the settings empty.
void useDeviceConfig(const QJsonObject &config);
void usePosConfig(const QJsonObject &config);

// The upload round's network test answers at once, and lets the upload go: the fake cloud runs on
// the test's thread, which on a loaded machine can answer the real test past its limit, and the
// round is then skipped until the next minute's duty. Undo with APITest::setTryFunction(nullptr).
void answerUploadNetworkTestsAtOnce();

// What a checkout test starts from and leaves behind: its own application directory, no
// "pos.config" or "pos2.config", a terminal record without accounts or switches, the receipt
// switch on. The end forgets scheduled dialog answers, the scripted payment dialogs and the
// terminal record.
class CheckoutEnvironment
{
public:
    CheckoutEnvironment();
    ~CheckoutEnvironment();
    bool isValid() const { return appDir.isValid(); }
    // What the daily log holds so far.
    QByteArray logBytes() const { return appDir.logBytes(); }
    // A path inside the application directory ("pos.db").
    QString appPath(const QString &relative) const { return appDir.appPath(relative); }

private:
    TempAppDir appDir;
};

// The checkout dialog with its payment aggregate open to the test.
class CheckoutProbe : public POS_Dlg_Jiesuan
{
public:
    CheckoutProbe(const OrderHeadCreateRequest &head, const NativeMember &member = NativeMember())
        : POS_Dlg_Jiesuan(
            QVector<OrderLineCreateRequest> { OrderLineCreateRequest() }, head, member)
    { }

    PaymentHeadCreateRequest &aggregate() { return payment; }
    quint64 orderId() const { return paymentOrderId; }
    // The slip the checkout chose, as a variant: invalid while none was chosen.
    QVariant numberSlip() const
    {
        const std::optional<QString> &slip = saleState().numberSlip();
        return slip ? QVariant(*slip) : QVariant();
    }
    template<class Widget = QWidget> Widget *widget(const QString &name) const
    {
        return findChild<Widget *>(name);
    }
};

// The refund checkout of a return (a negative amount due) with its payment aggregate open to the
// test.
class RefundProbe : public POS_Dlg_Jiesuan_Refund
{
public:
    explicit RefundProbe(double revenueAmount)
        : POS_Dlg_Jiesuan_Refund(QVector<OrderLineCreateRequest> { OrderLineCreateRequest() },
            head(revenueAmount), NativeMember(), QVector<PaymentLineCreateRequest>())
    { }
    PaymentHeadCreateRequest &aggregate() { return payment; }
    QString orderId() const { return QString::number(paymentOrderId); }
    template<class Widget = QWidget> Widget *widget(const QString &name) const
    {
        return findChild<Widget *>(name);
    }
    QString surplus() const { return widget<QLineEdit>("ldt_surplus")->text(); }
};

} // namespace CheckoutFixtures
