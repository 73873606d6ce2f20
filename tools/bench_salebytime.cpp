// Times the sales by time in the encrypted "pos.db", in one run:
//   - on a month of stored orders (300 a day, ten lines each, as finishing stores them): one
//     search of the whole month from the click on 查询 to the filled list, and the sums alone;
//   - today's sums (the same 322 orders of today) with 1k, 10k, 50k and 200k orders stored: the
//     series and the ratio of the largest to the smallest, which should stay near 1.
// Median and worst in milliseconds.
//
//     bench_salebytime [orders a day, 300] [days, 31] [largest history, 200000]
#include "history/POS_Dlg_SaleByTime.h"
#include "history/SaleByTime.h"
#include "session/POS_App.h"
#include "storage/SqlConnection.h"

#include "benchfigures.h"
#include "benchmonthorders.h"
#include "storage/posdbconnection.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int largest = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 200000;
    QTemporaryDir dir;
    BenchMonthOrders::Month month;
    QString error;
    if (!BenchMonthOrders::setUpMonth(qMin(argc, 3), argv, dir.path(), &month, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    const QDate today = month.last;
    const QDate start = month.first;
    const int perDay = month.perDay;
    const int days = month.days;

    SaleByTime::Filter filter;
    filter.category = SaleByTime::ALL;
    filter.itemText = SaleByTime::ALL;
    filter.channel = SaleByTime::ALL;
    filter.first = start;
    filter.last = today;
    QVector<SaleByTime::Row> rows;
    const BenchFigures sums = benchFigures(benchTimed(10, [&] {
        const SqlResult result = SaleByTime::sumSales(posDbConnection(), filter, &rows);
        if (!result)
            out << "search failed: " << result.text() << '\n';
    }));

    POS_Dlg_SaleByTime report;
    report.show();
    while (report.findChild<QComboBox *>(QStringLiteral("combox_itemName"))->count() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // filters filled after 100 ms
    report.findChild<QDateTimeEdit *>(QStringLiteral("dateTimeEdit_start"))->setDate(start);
    auto *search = report.findChild<QPushButton *>(QStringLiteral("btn_search"));
    auto *tree = report.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    int listed = 0;
    // The sums are read off the GUI thread: the search ends when the window has shown its rows.
    const BenchFigures window = benchFigures(benchTimed(10, [&] {
        search->click();
        while (report.isSearching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        listed = tree->topLevelItemCount();
    }));

    out << "orders: " << perDay << " a day over " << days << " days, ten lines each; " << listed
        << " items listed\n";
    out << "month's sums alone:                  median " << sums.median << " ms, worst "
        << sums.worst << " ms\n";
    out << "month's search, click to filled list: median " << window.median << " ms, worst "
        << window.worst << " ms\n";
    closePosDbConnection();

    const bool series = BenchMonthOrders::printHistorySeries(
        out, QStringLiteral("today's sales-by-time sums (322 orders)"), largest, [&] {
            SaleByTime::Filter today = filter;
            today.first = today.last = PosClock::now().date();
            QVector<SaleByTime::Row> sums;
            const SqlResult result = SaleByTime::sumSales(posDbConnection(), today, &sums);
            if (!result)
                qFatal("the sums failed");
            return sums.size();
        });
    return series ? 0 : 1;
}
