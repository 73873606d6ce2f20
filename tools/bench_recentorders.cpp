// Times the order history in the encrypted "pos.db", in one run:
//   - a month of stored orders (300 a day, ten lines each, as finishing stores them): the month's
//     search, the query and the rows of the list (contents parsed, shift filter), then the same
//     from the click on 查询 to the filled list window: the first search of a new window, the
//     second, and the later ones;
//   - opening the stored-order detail of a 50-line order;
//   - today's order list (the same 322 orders of today) with 1k, 10k, 50k and 200k orders stored:
//     the series and the ratio of the largest to the smallest, which should stay near 1.
// Median and worst in milliseconds.
//
//     bench_recentorders [orders a day, 300] [days, 31] [largest history, 200000]
#include "core/helpers.h"
#include "core/ids.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/RecentOrders.h"
#include "session/POS_App.h"
#include "storage/SqlConnection.h"

#include "benchfigures.h"
#include "benchmonthorders.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// The list window searching `start` to today: the first, the second and the later searches of
// one window.
void timeWindowSearches(QTextStream &out, const QDate &start, int later)
{
    POS_Dlg_Recent_Orders list { Clerk() };
    list.findChild<QDateEdit *>(QStringLiteral("dateEdit_startDate"))->setDate(start);
    auto *search = list.findChild<QPushButton *>(QStringLiteral("btn_search"));
    list.show();
    const QVector<double> ms = benchTimed(2 + later, [&] {
        search->click();
        QCoreApplication::processEvents(); // painted
    });
    const BenchFigures rest = benchFigures(ms.mid(2));
    out << "month's search with the list window: first " << ms.at(0) << " ms, second " << ms.at(1)
        << " ms, later median " << rest.median << " ms, worst " << rest.worst << " ms ("
        << list.findChild<QTreeWidget *>(QStringLiteral("treeWidget"))->topLevelItemCount()
        << " rows)\n";
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int largest = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 200000;
    {
        QTemporaryDir dir;
        BenchMonthOrders::Month month;
        QString error;
        if (!BenchMonthOrders::setUpMonth(qMin(argc, 3), argv, dir.path(), &month, &error)) {
            out << "cannot fill the database: " << error << '\n';
            return 1;
        }
        const QDate today = month.last;
        const QDate start = month.first;

        // The first search of a new window, before anything else read the orders.
        timeWindowSearches(out, start, 5);
        int listed = 0;
        const BenchFigures search = benchFigures(benchTimed(10,
            [&] { listed = RecentOrders::searchRows(start, today, Clerk(), QString()).size(); }));
        const QJsonObject fifty = BenchMonthOrders::saleContent(
            50, QDateTime(today, QTime(12, 0)), orderNumberFor(today, 1));
        const BenchFigures detail
            = benchFigures(benchTimed(20, [&] { POS_Dlg_Recent_Orders_Detail d(fifty); }));

        out << "orders: " << month.perDay << " a day over " << month.days
            << " days, ten lines each; " << listed << " listed\n";
        out << "month's search (query and rows):   median " << search.median << " ms, worst "
            << search.worst << " ms\n";
        out << "50-line detail opened:             median " << detail.median << " ms, worst "
            << detail.worst << " ms\n";
        closePosDbConnection();
    }

    const bool series = BenchMonthOrders::printHistorySeries(
        out, QStringLiteral("today's order list (322 orders)"), largest, [] {
            const QDate today = PosClock::now().date();
            return RecentOrders::searchRows(today, today, Clerk(), QString()).size();
        });
    return series ? 0 : 1;
}
