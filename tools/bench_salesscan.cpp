// Times how the sales screen finds goods on a catalogue of 100,000 goods in the encrypted "pos.db"
// (the goods benchmarks' catalogue, see benchcatalogue.h), in one run:
//   - a scan: from the scanned barcode to the line in the cart (the look-up on the GUI thread's
//     long-lived connection, the pricing of the line and its merge into a cart of up to 40 lines);
//   - the search the input line runs at every keystroke in search mode, for a goods grid of 23
//     goods: item numbers, full pinyin and pinyin initials typed one character at a time, and
//     texts that find nothing (which look through every row), once the search texts of all
//     goods are in memory; the first search, typed right after a restart, apart: the database
//     answers it on a worker while another reads those texts, and the GUI thread's longest stall
//     meanwhile is what it is judged by (no more than 50 ms).
// Median and p95 in milliseconds.
//
//     bench_salesscan [goods]
#include "core/logging.h"
#include "orders/CartModel.h"
#include "platform/platform.h"
#include "sales/ItemScanner.h"
#include "session/POS_App.h"
#include "storage/goodsqueries.h"
#include "support/benchcatalogue.h"

#include "benchfigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <random>

namespace {

const int GRID_GOODS = 23; // a 4 x 6 grid less the paging cell

QString barcode(int n)
{
    return QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'));
}

// What a cashier types, one keystroke after another: the prefixes of each text.
QStringList keystrokes(const QStringList &texts)
{
    QStringList typed;
    for (const QString &text : texts) {
        for (int length = 1; length <= text.size(); ++length)
            typed << text.left(length);
    }
    return typed;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int goods = argc > 1 ? qMax(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir.path());
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!fillBenchCatalogue(goods, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    out << "goods: " << goods << ", stored in " << timer.elapsed() / 1000.0
        << " s (encrypted pos.db, goods indexes)\n";
    out << "pos.db: " << QFileInfo(dir.filePath(QStringLiteral("pos.db"))).size() / 1048576.0
        << " MiB\n";
    closeGoodsLookups();

    std::mt19937 random(7);
    CartModel cart;
    const ItemScanner scanner(cart);
    const NativeMember walkIn;

    // Scans.
    QVector<double> scans;
    QVector<int> inCart;
    for (int i = -20; i < 3000; ++i) {
        if (cart.count() >= 40) {
            cart.clear();
            inCart.clear();
        }
        // One scan in four repeats goods already in the cart (they merge).
        const int n = i % 4 == 0 && !inCart.isEmpty()
            ? inCart.at(int(random() % quint32(inCart.size())))
            : 1 + int(random() % quint32(goods));
        QElapsedTimer one;
        one.start();
        const ScanResult result = scanner.scanItem(barcode(n), walkIn, false);
        if (result.outcome == ScanResult::Accepted)
            cart.refreshOrderTree(result.line, false);
        const double ms = one.nsecsElapsed() / 1e6;
        if (result.outcome != ScanResult::Accepted) {
            out << "scan of " << barcode(n) << " found no goods\n";
            return 1;
        }
        inCart << n;
        if (i >= 0)
            scans << ms;
    }

    // Search keystrokes, by kind of text.
    QStringList numbers;
    QStringList pinyin;
    QStringList initials;
    const QStringList names = { QStringLiteral("kuangquanshui"), QStringLiteral("lvcha"),
        QStringLiteral("shupian"), QStringLiteral("pingguo"), QStringLiteral("mianbao"),
        QStringLiteral("niunai"), QStringLiteral("binggan"), QStringLiteral("suannai") };
    const QStringList nameInitials = { QStringLiteral("KQS"), QStringLiteral("LC"),
        QStringLiteral("SP"), QStringLiteral("PG"), QStringLiteral("MB"), QStringLiteral("NN"),
        QStringLiteral("BG"), QStringLiteral("SN") };
    for (int i = 0; i < 40; ++i) {
        const int n = 1 + int(random() % quint32(goods));
        numbers << barcode(n).mid(6); // the last seven digits, as a cashier reads them off
        pinyin << names.at(n % 8) + QString::number(n);
        initials << nameInitials.at(n % 8).toLower() + QString::number(n);
    }
    const QStringList nothing
        = { QStringLiteral("zzq"), QStringLiteral("qwx"), QStringLiteral("xq%_'") };

    struct Kind
    {
        const char *name;
        QStringList typed;
    };
    const Kind kinds[]
        = { { "item number", keystrokes(numbers) }, { "full pinyin", keystrokes(pinyin) },
              { "initials", keystrokes(initials) }, { "no match", keystrokes(nothing) } };
    // A cashier types "kqs" right after the screen opened on a restarted till: the search texts
    // are not read yet, so the database answers, on a worker, while another worker reads the
    // texts. What counts is the GUI thread's longest stall (a keystroke's call, or the delivery of
    // rows) and when the last keystroke's rows are there.
    QElapsedTimer first;
    first.start();
    double worstStall = 0;
    int lastRows = -1;
    QObject screen;
    for (const QString &text :
        { QStringLiteral("k"), QStringLiteral("kq"), QStringLiteral("kqs") }) {
        QElapsedTimer one;
        one.start();
        scanner.searchItems(text, GRID_GOODS, &screen, [&lastRows, text](const QJsonArray &rows) {
            if (text == QLatin1String("kqs"))
                lastRows = rows.size();
        });
        worstStall = qMax(worstStall, one.nsecsElapsed() / 1e6);
    }
    while (lastRows < 0) {
        QElapsedTimer one;
        one.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        worstStall = qMax(worstStall, one.nsecsElapsed() / 1e6);
    }
    const double firstSearch = first.nsecsElapsed() / 1e6;
    waitForGoodsSearch();
    const double textsRead = first.nsecsElapsed() / 1e6;
    if (!isGoodsSearchReady()) {
        out << "the search texts were not read\n";
        return 1;
    }

    QVector<double> everySearch;
    QVector<QPair<const char *, BenchFigures>> byKind;
    for (const Kind &kind : kinds) {
        QVector<double> ms;
        for (const QString &text : kind.typed) {
            QElapsedTimer one;
            one.start();
            const QJsonArray rows = scanner.searchItems(text, GRID_GOODS);
            ms << one.nsecsElapsed() / 1e6;
            Q_UNUSED(rows)
        }
        everySearch << ms;
        byKind.append({ kind.name, benchFigures(ms) });
    }

    const BenchFigures scan = benchFigures(scans);
    const BenchFigures search = benchFigures(everySearch);
    out << "\n"
        << QString::asprintf("%-32s %8s %8s %8s %8s\n", "", "runs", "median", "p95", "worst");
    out << QString::asprintf("%-32s %8d %8.3f %8.3f %8.3f\n", "scan -> order line in the cart",
        scans.size(), scan.median, scan.p95, scan.worst);
    out << QString::asprintf("%-32s %8d %8.3f %8.3f %8.3f\n", "search, every keystroke",
        everySearch.size(), search.median, search.p95, search.worst);
    out << QString::asprintf(
        "  %-30s %8s %8.3f\n", "first search's rows (database)", "", firstSearch);
    out << QString::asprintf(
        "  %-30s %8s %8.3f\n", "  longest GUI stall meanwhile", "", worstStall);
    out << QString::asprintf("  %-30s %8s %8.3f\n", "texts read by then (worker)", "", textsRead);
    for (const auto &kind : byKind)
        out << QString::asprintf("  %-30s %8s %8.3f %8.3f %8.3f\n", kind.first, "",
            kind.second.median, kind.second.p95, kind.second.worst);
    closeGoodsLookups();
    Platform::setExeDirectoryOverride(QString());
    return 0;
}
