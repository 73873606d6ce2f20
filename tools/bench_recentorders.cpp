// Times the order history on a month of stored orders (300 a day, ten lines each, as finishing
// stores them) in the encrypted "pos.db":
//   - the month's search: the query and the rows of the list (contents parsed, shift filter),
//     then the same with the list window filled;
//   - opening the stored-order detail of a 50-line order.
// Median and worst in milliseconds.
//
//     bench_recentorders [orders a day, 300] [days, 31]
#include "core/helpers.h"
#include "core/ids.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/RecentOrders.h"
#include "session/POS_App.h"

#include "benchfigures.h"
#include "benchmonthorders.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QTemporaryDir dir;
    BenchMonthOrders::Month month;
    QString error;
    if (!BenchMonthOrders::setUpMonth(argc, argv, dir.path(), &month, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    const QDate today = month.last;
    const QDate start = month.first;
    const int perDay = month.perDay;
    const int days = month.days;

    int listed = 0;
    const BenchFigures search = benchFigures(benchTimed(10, [&] {
        listed = RecentOrders::listRows(RecentOrders::findOrders(start, today, Clerk()), QString())
                     .size();
    }));
    POS_Dlg_Recent_Orders list { Clerk() };
    list.findChild<QDateEdit *>(QStringLiteral("dateEdit_startDate"))->setDate(start);
    const BenchFigures window = benchFigures(benchTimed(
        5, [&] { list.findChild<QPushButton *>(QStringLiteral("btn_search"))->click(); }));

    const QJsonObject fifty = BenchMonthOrders::saleContent(
        50, QDateTime(today, QTime(12, 0)), orderNumberFor(today, 1));
    const BenchFigures detail
        = benchFigures(benchTimed(20, [&] { POS_Dlg_Recent_Orders_Detail d(fifty); }));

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
