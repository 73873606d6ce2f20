/*
 * Turns a history kind into its cloud method, wait and failure texts, column titles, stretches and
 * row cells, and fetches one page through a MemberFormScreen. fetchPage checks the typed page
 * size, builds the request with callsOf and pageParams, reads the total with totalOf and collects
 * the "result" array. The frame then turns each row into cells with rowTexts. In every switch the
 * balance list is the case after the switch, so any kind other than Points and Spending is treated
 * as Balance.
 */
#include "members/MemberHistory.h"

#include "core/ReportPaging.h"
#include "core/helpers.h"
#include "records/MemberCardRecords.h"

#include <QDateTime>

namespace MemberHistory {

namespace {

// Amounts of the balance list at or below this show no change.
const double CHANGE_THRESHOLD = 0.0001;

// Unknown source types give an empty type cell. RECHARGE and ADJUSTMENT share one text.
QString balanceTypeText(const QString &sourceType)
{
    if (sourceType == QLatin1String("ORDER"))
        return QStringLiteral("常规消费");
    if (sourceType == QLatin1String("RECHARGE") || sourceType == QLatin1String("ADJUSTMENT"))
        return QStringLiteral("充值");
    return QString();
}

// Any type other than STANDARD or FREE leaves the type cell empty.
QString orderTypeText(const QString &type)
{
    if (type == QLatin1String("STANDARD"))
        return QStringLiteral("常规消费");
    if (type == QLatin1String("FREE"))
        return QStringLiteral("赠送");
    return QString();
}

QStringList balanceRow(const QJsonObject &object)
{
    const RechargeTransaction row(object);
    QString change;
    // A debit above the threshold wins even when a credit is also set. A credit shows negated, so
    // a credit of 50 shows as formatMoney(-50). When neither is above the threshold, the change
    // cell stays empty.
    if (row.getDebit() > CHANGE_THRESHOLD)
        change = formatMoney(row.getDebit());
    else if (row.getCredit() > CHANGE_THRESHOLD)
        change = formatMoney(-row.getCredit());
    // Seven cells, in the order of the balance list's column titles. Column 0 is left for the
    // serial number.
    return { QString(), timeText(object.value(QStringLiteral("transactionTime"))), change,
        formatMoney(row.getBalance()), balanceTypeText(row.getSourceType()),
        row.getIsInvoiced() ? QStringLiteral("已开票") : QStringLiteral("未开票"),
        row.hasSummary() ? row.getSummary() : QString() };
}

QStringList pointRow(const QJsonObject &row)
{
    // The change is judged on its two-decimal text, so a negative debit keeps its sign.
    const QString zero = QStringLiteral("0.00");
    QString change = decimalText(JsonField::number(row, QStringLiteral("debit")), 2);
    // A debit of 0.004 reads "0.00", so the credit is looked at. A credit of 12.5 then shows
    // "-12.50", and a credit that also rounds to "0.00" leaves the cell empty.
    if (change == zero) {
        const double credit = JsonField::number(row, QStringLiteral("credit"));
        change = decimalText(credit, 2) == zero ? QString() : decimalText(-credit, 2);
    }
    const QJsonObject user = JsonField::object(row, QStringLiteral("createUser"));
    // Six cells, in the order of the points titles. The operator is the createUser's name, and the
    // remark cell stays empty.
    return { QString(), timeText(row.value(QStringLiteral("transactionTime"))), change,
        decimalText(JsonField::number(row, QStringLiteral("balance")), 2),
        JsonField::text(user, QStringLiteral("name")), QString() };
}

QStringList spendingRow(const QJsonObject &row)
{
    // The cashier and remark cells stay empty. Only the time, the revenue amount and the type text
    // are filled.
    return { QString(), timeText(row.value(QStringLiteral("orderTime"))),
        formatMoney(JsonField::number(row, QStringLiteral("revenueAmount"))), QString(),
        orderTypeText(JsonField::text(row, QStringLiteral("type"))), QString() };
}

QJsonObject pageParams(Kind kind, const QString &memberId, int pageNumber, int pageSize)
{
    // Only the points list has its own request type. The spending and balance lists both fill the
    // order history request.
    if (kind == Kind::Points) {
        PointTransactionsSearchRequest request;
        request.setMemberId(memberId);
        request.setPageNumber(pageNumber);
        request.setPageSize(pageSize);
        return request.toJsonObject();
    }
    // The balance list sends the order history's keys under its own method.
    MemberOrderHistoryGetRequest request;
    request.setMemberId(memberId);
    request.setPageNumber(pageNumber);
    request.setPageSize(pageSize);
    return request.toJsonObject();
}

} // namespace

Calls callsOf(Kind kind)
{
    switch (kind) {
    case Kind::Points:
        return { PointTransactionsSearchRequest::methodName(), QStringLiteral("正在查询积分情况……"),
            QStringLiteral("查询积分情况失败") };
    case Kind::Spending:
        return { MemberOrderHistoryGetRequest::methodName(), QStringLiteral("正在查询消费情况……"),
            QStringLiteral("查询消费情况失败") };
    case Kind::Balance:
        break;
    }
    // The balance list names its method directly and reuses the spending list's wait and failure
    // texts.
    return { QStringLiteral("api.pos.membership.rechargeTransactions.search"),
        QStringLiteral("正在查询消费情况……"), QStringLiteral("查询消费情况失败") };
}

QStringList columnTitles(Kind kind)
{
    // For each kind, the count of titles must match headLabelNames and columnStretches. The frame
    // indexes both by the title count.
    switch (kind) {
    case Kind::Points:
        return { QStringLiteral("序号"), QStringLiteral("交易日期"), QStringLiteral("积分变化"),
            QStringLiteral("积分余额"), QStringLiteral("操作员"), QStringLiteral("备注") };
    case Kind::Spending:
        return { QStringLiteral("序号"), QStringLiteral("交易日期"), QStringLiteral("订单总金额"),
            QStringLiteral("收银员"), QStringLiteral("类型"), QStringLiteral("备注") };
    case Kind::Balance:
        break;
    }
    return { QStringLiteral("序号"), QStringLiteral("交易日期"), QStringLiteral("金额变化"),
        QStringLiteral("余额"), QStringLiteral("类型"), QStringLiteral("是否开票"),
        QStringLiteral("备注") };
}

QVector<int> columnStretches(Kind kind)
{
    switch (kind) {
    case Kind::Points:
        return { 1, 3, 2, 2, 2, 4 };
    case Kind::Spending:
        return { 1, 3, 2, 2, 3, 4 };
    case Kind::Balance:
        break;
    }
    return { 1, 3, 2, 2, 2, 2, 4 };
}

int totalOf(Kind kind, const QJsonObject &reply)
{
    if (kind == Kind::Spending)
        return JsonField::wholeNumber(reply, QStringLiteral("totalCount"));
    // A text that is not a number reads 0 through toInt.
    return JsonField::text(reply, QStringLiteral("totalCount")).toInt();
}

QString timeText(const QJsonValue &millisecondsText)
{
    bool ok = false;
    // Base 10 only. A negative, empty or non-digit text sets ok to false and gives 0 ms. That 0 ms
    // is the epoch shown in local time, so its clock reading depends on the time zone.
    const qulonglong milliseconds = JsonField::text(millisecondsText).toULongLong(&ok, 10);
    return QDateTime::fromMSecsSinceEpoch(ok ? qint64(milliseconds) : 0, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QStringList rowTexts(Kind kind, const QJsonObject &row)
{
    switch (kind) {
    case Kind::Points:
        return pointRow(row);
    case Kind::Spending:
        return spendingRow(row);
    case Kind::Balance:
        break;
    }
    return balanceRow(row);
}

int Page::serialOf(int index) const
{
    // Numbered from the page number and size the page was fetched with, so the same index gives
    // different serials on different pages.
    return ReportPaging::serialNumber(pageNumber, pageSize, index);
}

std::optional<Page> fetchPage(MemberFormScreen &screen, Kind kind, const QString &memberId,
    const QString &pageSizeText, int pageNumber)
{
    int pageSize = 0;
    // A non-empty refusal means the size text was rejected. pageSize is used only when the refusal
    // is empty, and no call is made otherwise.
    const QString refusal = ReportPaging::checkPageSize(pageSizeText, &pageSize);
    if (!refusal.isEmpty()) {
        screen.showMessage(QStringLiteral("提示"), refusal);
        return std::nullopt;
    }
    const Calls calls = callsOf(kind);
    const CloudResult call = screen.callCloud(
        calls.method, pageParams(kind, memberId, pageNumber, pageSize), calls.waitText);
    // The cashier sees only the kind's failure text. The reply is neither shown nor logged here.
    if (!call.ok()) {
        screen.showMessage(QStringLiteral("提示"), calls.failureText);
        return std::nullopt;
    }
    Page page;
    page.pageNumber = pageNumber;
    page.pageSize = pageSize;
    page.total = totalOf(kind, call.response);
    // The page count is worked out from the reply's total and the size sent, not read from the
    // reply.
    page.pageCount = pageCount(page.total, pageSize);
    // toObject turns any element that is not an object into an empty object, so the row count
    // always equals the array's length.
    for (const QJsonValue &row : JsonField::array(call.response, QStringLiteral("result")))
        page.rows.append(row.toObject());
    return page;
}

} // namespace MemberHistory
