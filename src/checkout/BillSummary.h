// What the bill summary shows and decides, without its widgets: the figures per payment kind, the
// rows of the line list, the member panel and the order-time check of its finish button. The
// dialog (POS_Dlg_Order_Detail) writes these texts into its labels; tests read them directly.
#pragma once

#include "core/Money.h"
#include "records/OrderRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace BillSummary {

// The money figures and the points.
struct Figures
{
    Money total; // the order head's "totalAmount"
    Money preferential; // POINT + ROUND + TICKET + DISCOUNT
    Money discount;
    Money ticket;
    Money point;
    std::optional<qint64> pointsUsed; // whole points paid (cut), when points were paid
    Money wipe;
    Money pay; // money taken (takeout and other kinds left out)
    Money bank;
    Money cash;
    Money card;
    Money alipay;
    Money wechat;
    Money mall;
    Money takeout;
    Money odd; // the change
    qint64 addPoint = 0; // whole points earned, cut
};

Figures figures(const OrderHeadCreateRequest &head, const PaymentHeadRecord &paymentHead,
    const QVector<PaymentLineCreateRequest> &paymentLines);
// The points label: "[n]积分" in front of the amount when points were paid.
QString pointText(const Figures &figures);
// The money-taken label, as rich text.
QString payText(const Figures &figures);

// The six column texts of one order line.
QStringList lineRow(const OrderLineCreateRequest &line);

// The member panel: "name[card]", the remaining points and the remaining balance; three empty
// texts without a member.
QStringList memberTexts(const NativeMember &member);

// The finish button's judgement of the editor's time against the order's own.
enum class TimeCheck {
    OutOfRange, // moved more than a year either way: refused
    Changed, // moved within a year: the cashier confirms
    Unchanged,
};
TimeCheck checkOrderTime(const QDateTime &given, const QDateTime &edited);

// "yyyy-MM-dd hh:mm:ss", the form order times are kept in.
extern const QString ORDER_TIME_FORMAT;

} // namespace BillSummary
