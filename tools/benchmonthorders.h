// A month of stored sales for the order-history benchmarks: contents as finishing stores them
// (a head, goods lines, one cash payment), written through the till's own order table into the
// prepared "pos.db".
#pragma once

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/ordercontent.h"
#include "platform/platform.h"
#include "storage/PosTables.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbsetup.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonObject>

namespace BenchMonthOrders {

// A sale's content as finishing stores it: `lines` goods lines, paid in cash.
inline QJsonObject saleContent(int lines, const QDateTime &time, const QString &number)
{
    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> goods;
    Money total;
    for (int n = 0; n < lines; ++n) {
        OrderLineCreateRequest line;
        line.setItemId(QString::number(10001 + n));
        line.setItemName(QStringLiteral("商品名称%1号").arg(n));
        line.setItemNumber(QStringLiteral("69%1").arg(10001 + n, 11, 10, QLatin1Char('0')));
        line.setItemUom(QStringLiteral("个"));
        line.setProductId(QString::number(20001 + n));
        line.setCategoryId(QStringLiteral("7001"));
        line.setRequirementStandard(QStringLiteral("[\"少冰\"]"));
        line.setQuantity(1);
        line.setListPrice(6.5);
        line.setUnitPrice(6);
        line.setAmount(6);
        total += Money::fromFen(600);
        goods.append(line);
    }
    head.setOrderNumber(number);
    head.setType(QStringLiteral("STANDARD"));
    head.setOrderTime(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    head.setDateId(time.toString(QStringLiteral("yyyyMMdd")));
    head.setPosId(QStringLiteral("3"));
    head.setShopId(QStringLiteral("7"));
    head.setCashierUserId(QStringLiteral("501"));
    head.setShiftType(QStringLiteral("EARLY"));
    head.setTotalAmount(total);
    head.setRevenueAmount(total);
    head.setTotalCount(lines);
    head.setIsPaid(true);
    PaymentHeadCreateRequest payment;
    auto *cash = new PaymentLineCreateRequest;
    cash->setType(QStringLiteral("CASH"));
    cash->setPaymentMethod(QStringLiteral("CASH"));
    cash->setAmount(total);
    cash->setCapitalAccountId(QStringLiteral("9001"));
    payment.addPaymentLine(cash);
    QJsonObject content = buildOrderPayload(head, goods);
    const QJsonObject paid = buildPaymentPayload(payment.paymentHead, payment.getPaymentLinePtrs());
    for (auto it = paid.begin(); it != paid.end(); ++it)
        content.insert(it.key(), it.value());
    content.insert(QStringLiteral("oddAmount"), QStringLiteral("0.00"));
    return content;
}

// `perDay` sales of ten lines a day over the `days` days up to `last`.
inline bool fillMonth(int perDay, int days, const QDate &last, QString *error)
{
    PosOrderTable orders;
    SqlTransaction transaction(orders.connection());
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    qint64 id = 1;
    for (int day = 0; result && day < days; ++day) {
        const QDate date = last.addDays(day - days + 1);
        for (int n = 0; n < perDay; ++n, ++id) {
            const QDateTime time(date, QTime(8, 0).addSecs(n * 12 * 3600 / perDay));
            const QString stamp = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            const QString number = orderNumberFor(date, quint64(n));
            orders.setInt64(QStringLiteral("ID"), id);
            orders.setInt64(QStringLiteral("ORDER_NUMBER"), number.toLongLong());
            orders.setText(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
            orders.setText(QStringLiteral("ORDER_TIME"), stamp);
            orders.setText(QStringLiteral("DATE_ID"), date.toString(QStringLiteral("yyyyMMdd")));
            orders.setText(
                QStringLiteral("ORDER_CONTENT"), jsonToString(saleContent(10, time, number)));
            orders.setInt64(QStringLiteral("IS_SYNC"), 1);
            orders.setText(QStringLiteral("CREATION_TIME"), stamp);
            if (orders.sqlInsert() != 0)
                result = orders.lastResult();
        }
    }
    if (result)
        result = transaction.commit();
    if (!result)
        *error = result.text();
    return result.ok();
}

// The month a benchmark measures: the arguments [orders a day, 300] [days, 31], its days up to
// today.
struct Month
{
    int perDay = 300;
    int days = 31;
    QDate first;
    QDate last;
};

// Makes `dir` the till's application and working directory with its daily log, prepares the
// encrypted "pos.db" there and fills it with the month the arguments give. False, with the
// reason in *error, when that fails.
inline bool setUpMonth(int argc, char *argv[], const QString &dir, Month *month, QString *error)
{
    if (argc > 1)
        month->perDay = qMax(1, QString::fromLocal8Bit(argv[1]).toInt());
    if (argc > 2)
        month->days = qMax(1, QString::fromLocal8Bit(argv[2]).toInt());
    QDir(dir).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir);
    QDir::setCurrent(dir);
    month->last = PosClock::now().date();
    month->first = month->last.addDays(1 - month->days);
    return preparePosDatabase(error) && fillMonth(month->perDay, month->days, month->last, error);
}

} // namespace BenchMonthOrders
