// Turning one order message of the takeaway aggregator into the till's own orders.
//
// A new order ("put_order", "put_order_check") is priced from the local goods (the platform's
// price as the unit price, the local price as the list price), gets the packing-fee line, is paid
// by the platform ("TAKEOUT", with the platform's capital account, for what the platform pays the
// shop) and by a "DISCOUNT_BY_AMOUNT" line for the rest, and is kept whole and single as a sale
// is:
//   - the row is numbered by the local day and stored first (SOURCE_ID the aggregator's id,
//     SOURCE_TYPE "FM", IS_SYNC 0), claimed in the upload registry, then uploaded at once behind
//     the waiting dialog under its "referenceId";
//   - the cloud's acceptance (or "already synced") marks it uploaded; a refusal deletes it again
//     and fails; no usable reply leaves it to the upload queue and counts as done, so the
//     aggregator does not push it again;
//   - an id already stored is answered as done without a second row; an empty id is never looked
//     up (each such order is new, and logged);
//   - a platform that pays more than the order comes to (a shop that delivers itself keeps the
//     delivery fee) is booked as it pays: its payment line only, no discount line, and the
//     payment head's "otherAmount" negative (the total less the platform's payment);
//   - before it is stored it passes the check every stored order passes (OrderInvariant, as a
//     takeaway order): figures in range and of the right sign, lines, payments and head adding
//     up. A negative platform payment, a quantity that is not a whole number (the aggregator
//     counts pieces), a fee ("shop_fee", "package_fee") that is not a whole number of fen within
//     an order's bounds and a price ("original_price") that is not a number fail the order as
//     well: it is logged, not stored and answered as failed. Absent or null fees and prices read
//     0, as the message records read them.
// A refund ("refund_order") finds the stored order by the aggregator's id and stores the mirror
// RETURN order for the upload queue (ReturnWriter, which checks it the same way), marked
// (SOURCE_TYPE "FM_REFUND") so that a repeated refund books nothing. What the platform paid over
// the order is given back as it was booked, in the payment head's "otherAmount".
//
// The result is the aggregator's answer: true (100) or false (0). Failures are shown through the
// screen. Nothing is printed. Widget-free but for the production screen; GUI thread (it reads the
// application object).
#pragma once

#include "checkout/SaleFinishing.h"
#include "orders/OrderInvariant.h"
#include "records/OrderRecords.h"
#include "records/PaymentRecords.h"
#include "takeaway/FmMessages.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <optional>

class PosDetail;

// A takeaway order as built from its message, before it is numbered and stored.
struct TakeawayOrder
{
    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> lines;
    PaymentHeadRecord paymentHead;
    QVector<PaymentLineCreateRequest> paymentLines;
    Money total;
    // Not empty: the item number that names no goods (or several); nothing else is valid then.
    QString missingPid;
    // A figure of the message the order cannot be built from; nothing else is valid then.
    std::optional<OrderInvariant::Breach> refusal;
};

class TakeawayCommit
{
public:
    // What committing shows and asks.
    class Screen
    {
    public:
        virtual ~Screen();
        // A self-closing failure notice.
        virtual void notice(const QString &text) = 0;
        // A message box ("提示") the cashier closes.
        virtual void message(const QString &text) = 0;
        // The cloud call through the waiting dialog, given up after timeoutMs.
        virtual CloudResult callCloud(const QString &method, const QJsonObject &params,
            const QString &waitText, int timeoutMs)
            = 0;
    };
    // The notices, the message box, the waiting dialog (POS_Dlg_Http) of the real till.
    static Screen &productionScreen();

    static const QString ORDER_FAILED; // "vu订单提交失败! 原因: \n"
    static const QString REFUND_FAILED; // "vu退单提交失败! 原因: \n"
    static const QString SOURCE_TYPE_ORDER; // "FM"
    static const QString SOURCE_TYPE_REFUND; // "FM_REFUND"

    // The packing-fee line is built once by the bridge (preparePackingLine) and used by every
    // order.
    TakeawayCommit(Screen &screen, const OrderLineCreateRequest &packingLine);

    bool commitOrder(const FM_Put_order &message);

    // The aggregator's platform codes ("pay_ebcode") to the codes of the terminal record's
    // "takeoutList".
    static const QMap<QString, QString> &platformCodes();
    // The line of the packing-fee goods (pos2.config "packingFeeItemId"): quantity 1 and the goods'
    // data when exactly one goods row has that id, else a line without goods and quantity.
    static OrderLineCreateRequest preparePackingLine(const QString &packingFeeItemId);

    // Builds the order of a message (goods from the local table). Pure but for the goods
    // look-up.
    static TakeawayOrder buildOrder(const FM_Put_order &message,
        const OrderLineCreateRequest &packingLine, const PosDetail &detail,
        const QString &referenceId);

    // The limit of the upload call (20 s); tests shorten it.
    static void setCallTimeoutMs(int ms);

private:
    bool commitNewOrder(const FM_Put_order &message);
    bool commitRefund(const FM_Put_order &message);
    bool store(const TakeawayOrder &order, const QString &fmId, qint64 id, QString *error);
    void reportMissingItem(const FM_Put_order &message, const QString &pid);

    Screen &m_screen;
    OrderLineCreateRequest m_packingLine;
};
