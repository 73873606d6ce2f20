// What the bill summary shows and decides, without its widgets: the figures per payment kind, the
// rows of the line list, the member panel and the order-time check of its finish button. The
// dialog (POS_Dlg_Order_Detail) writes these texts into its labels; tests read them directly.
#pragma once

#include "records/OrderRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace BillSummary {

// The money figures, each with two decimals, and the points earned.
struct Figures
{
    QString total; // the order head's "totalAmount"
    QString preferential; // POINT + ROUND + TICKET + DISCOUNT
    QString discount;
    QString ticket;
    QString point; // "[n]积分" in front when points were paid
    QString wipe;
    QString pay; // money taken (takeout and other kinds left out), as rich text
    QString bank;
    QString cash;
    QString card;
    QString alipay;
    QString wechat;
    QString mall;
    QString takeout;
    QString odd; // the change
    QString addPoint; // whole points, cut
};

Figures figures(const OrderHeadCreateRequest &head, const PaymentHeadRecord &paymentHead,
    const QVector<PaymentLineCreateRequest> &paymentLines);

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
