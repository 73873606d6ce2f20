// Fixtures of the checkout tests: payment lines written as short specs, the terminal record of a
// shop with the capital accounts, wallet credentials and order channels a test names, members, and
// a scripted stand-in for the payment dialogs that records what each was offered.
#pragma once

#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"
#include "support/tempappdir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace CheckoutFixtures {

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
    // One entry per dialog opened: its name and arguments, e.g. "group 10.00" or
    // "point 900 10.00 1.00 100 50".
    QStringList offered;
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

// Whether a checkout (a top-level POS_Dlg_Jiesuan) is covered by its dimming layer now.
bool checkoutDimmed();

// Writes "pos.config" or "pos2.config" into the working directory and loads it, as the login
// does; an empty object removes the file and leaves the settings empty.
void useDeviceConfig(const QJsonObject &config);
void usePosConfig(const QJsonObject &config);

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
    template<class Widget = QWidget> Widget *widget(const QString &name) const
    {
        return findChild<Widget *>(name);
    }
};

} // namespace CheckoutFixtures
