// Times the order history on a month of stored orders (300 a day, ten lines each, as finishing
// stores them) in the encrypted "pos.db":
//   - the month's search: the query and the rows of the list (contents parsed, shift filter),
//     then the same with the list window filled;
//   - opening the stored-order detail of a 50-line order.
// Median and worst in milliseconds.
//
//     bench_recentorders [orders a day, 300] [days, 31]
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/RecentOrders.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/ordercontent.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbsetup.h"

#include "benchfigures.h"

#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// A sale's content as finishing stores it: `lines` goods lines, paid in cash.
QJsonObject saleContent(int lines, const QDateTime &time, const QString &number)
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

bool fillMonth(int perDay, int days, const QDate &last, QString *error)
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

template<typename Work> QVector<double> timed(int runs, Work work)
{
    QVector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << timer.nsecsElapsed() / 1e6;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int perDay = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    const int days = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 31;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir.path());
    QDir::setCurrent(dir.path());
    const QDate today = PosClock::now().date();
    QString error;
    if (!preparePosDatabase(&error) || !fillMonth(perDay, days, today, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    const QDate start = today.addDays(1 - days);

    int listed = 0;
    const BenchFigures search = benchFigures(timed(10, [&] {
        listed = RecentOrders::listRows(RecentOrders::findOrders(start, today, Clerk()), QString())
                     .size();
    }));
    POS_Dlg_Recent_Orders list { Clerk() };
    list.findChild<QDateEdit *>(QStringLiteral("dateEdit_startDate"))->setDate(start);
    const BenchFigures window = benchFigures(
        timed(5, [&] { list.findChild<QPushButton *>(QStringLiteral("btn_search"))->click(); }));

    const QJsonObject fifty
        = saleContent(50, QDateTime(today, QTime(12, 0)), orderNumberFor(today, 1));
    const BenchFigures detail
        = benchFigures(timed(20, [&] { POS_Dlg_Recent_Orders_Detail d(fifty); }));

    out << "orders: " << perDay << " a day over " << days << " days, ten lines each; " << listed
        << " listed\n";
    out << "month's search (query and rows):   median " << search.median << " ms, worst "
        << search.worst << " ms\n";
    out << "month's search with the list window: median " << window.median << " ms, worst "
        << window.worst << " ms\n";
    out << "50-line detail opened:             median " << detail.median << " ms, worst "
        << detail.worst << " ms\n";
    return 0;
}
