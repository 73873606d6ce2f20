/*
 * Builds the order report query, lays out its rows and reads one page of the reply. Shift names
 * map to codes through RecentOrders. The date range covers whole days, from the start of
 * query.start to the end of query.stop.
 */
#include "history/OrdersReport.h"

#include "core/helpers.h"
#include "history/RecentOrders.h"

#include <QJsonArray>

namespace {

// Points in plain notation: at most two decimals, without trailing zeros (1234567 stays 1234567).
QString pointText(double points)
{
    QString text = QString::number(points, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // 12.50 becomes "12.5" and 3.00 becomes "3". A tiny negative such as -0.001 prints "-0.00",
    // trims to "-0" and is returned as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

namespace OrdersReport {

OrderReportFindRequest buildRequest(const Query &query)
{
    OrderReportFindRequest request;
    const QString shift = RecentOrders::shiftCodeOfName(query.shiftName);
    if (!shift.isEmpty())
        request.setShiftType(shift);
    if (!query.memberId.isEmpty())
        request.setMemberId(query.memberId);
    // A chosen sales person is sent even with an empty id, while the member and the shift are sent
    // only when set.
    if (query.salesPersonChosen)
        request.setSalesPersonId(query.salesPersonId);
    request.setOrderNumber(query.orderNumber);
    request.setPosId(query.posId);
    request.setOperatingUnitId(query.operatingUnitId);
    request.setTransactionStartTime(query.start.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    request.setTransactionEndTime(query.stop.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    request.setPageSize(query.pageSize);
    request.setPageNumber(query.pageNumber);
    return request;
}

bool isUsableChoice(const NativeMember &member)
{
    // A non-numeric or zero id converts to 0 and is not a usable choice.
    return member.getId().toULongLong() != 0;
}

QStringList rowTexts(const OrderReport &row)
{
    return { row.getOrderTimeDisplay(), RecentOrders::shiftNameOfCode(row.getShiftType()),
        row.getOrderNumber(), row.getTypeName(), row.getSalesPersonName(),
        row.getMemberName() + QLatin1Char('\n') + row.getMemberNumber(),
        QStringLiteral("%1\n%2").arg(
            QString::number(row.getTotalAmount(), 'f', 2), pointText(row.getTotalPoint())),
        QString::number(row.getActualPaymentAmount(), 'f', 2), row.getSummary() };
}

Page readPage(const QJsonObject &reply, int pageSize, int pageNumber)
{
    Page page;
    page.total = reply.value(QStringLiteral("totalCount")).toInt(0);
    page.pageCount = pageCount(page.total, pageSize);
    // The requested page is capped at the page count, so a page past the end reads as the last
    // one.
    page.pageNumber = qMin(pageNumber, page.pageCount);
    page.rows = OrderReport::fromJsonArray(reply.value(QStringLiteral("result")).toArray());
    return page;
}

} // namespace OrdersReport
