// Times the goods look-ups of the sales screen on a catalogue of 100,000 goods (stored by the goods
// synchronisation's own writer, 200 categories of 500 goods under 20 top categories):
//   - a category page (queryItemRows, 24 goods at a random page of a random category);
//   - a barcode look-up (findItemsByNumber of a random stored item number);
// each on the encrypted "pos.db" and on a plain copy, with the goods indexes and without them,
// both through the GUI thread's long-lived connection and from another thread, which opens a
// connection of its own at its first look-up and keeps it. p50 and p99 per case, in milliseconds.
//
//     bench_goodsqueries [goods]
#include "core/logging.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/SqlConnection.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"
#include "support/benchcatalogue.h"

#include "benchfigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace {

const int CATEGORY_SIZE = BENCH_CATEGORY_SIZE;
const int PAGE = 24;

// Runs `look` n times (after a few unmeasured ones), on this thread or, with ownConnection, on
// a new thread, whose calls use that thread's own connection.
BenchFigures measure(int n, bool ownConnection, const std::function<int(std::mt19937 &)> &look)
{
    QVector<double> ms;
    int found = 0;
    const auto run = [&] {
        std::mt19937 random(7);
        for (int i = 0; i < 5; ++i)
            look(random);
        for (int i = 0; i < n; ++i) {
            QElapsedTimer timer;
            timer.start();
            found += look(random);
            ms.append(timer.nsecsElapsed() / 1e6);
        }
    };
    if (ownConnection) {
        std::thread other(run);
        other.join();
    } else {
        run();
    }
    if (found == 0)
        qFatal("the look-ups found nothing");
    return benchFigures(ms);
}

bool plainCopy(const QString &target)
{
    SqlConnection source;
    SqlConnection copy;
    if (!openPosDb(source) || !copy.open(target))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    const bool ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    return ok;
}

void dropIndexes()
{
    closeGoodsLookups();
    SqlConnection db;
    if (!openPosDb(db))
        return;
    for (const QString &index : goodsIndexNames()) {
        if (!db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + index))
            qFatal("cannot drop the goods indexes");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int goods = argc > 1 ? qMax(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const int categories = (goods + CATEGORY_SIZE - 1) / CATEGORY_SIZE;

    QTemporaryDir encrypted;
    QTemporaryDir plain;
    QDir(encrypted.path()).mkpath(QStringLiteral("log"));
    QDir(plain.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(encrypted.path());
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!fillBenchCatalogue(goods, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return 1;
    }
    out << "goods: " << goods << " in " << categories << " categories of " << CATEGORY_SIZE
        << ", stored in " << timer.elapsed() / 1000.0 << " s; pages of " << PAGE << " goods\n";
    closeGoodsLookups();
    if (!plainCopy(plain.filePath(QStringLiteral("pos.db")))) {
        out << "cannot make the plain copy\n";
        return 1;
    }

    const auto page = [categories](std::mt19937 &random) {
        const qint64 category = 1000 + qint64(random() % quint32(categories));
        const int offset = int(random() % (CATEGORY_SIZE / PAGE)) * PAGE;
        return queryItemRows(category, offset, PAGE).size();
    };
    const auto scan = [goods](std::mt19937 &random) {
        const int n = 1 + int(random() % quint32(goods));
        return findItemsByNumber(QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'))).size();
    };

    out << "\n"
        << QString::asprintf("%-10s %-8s %-22s %21s %21s\n", "file", "indexes", "connection",
               "category page p50/p99", "barcode p50/p99");
    for (const QTemporaryDir *dir : { &encrypted, &plain }) {
        Platform::setExeDirectoryOverride(dir->path());
        closeGoodsLookups();
        const char *file = dir == &encrypted ? "encrypted" : "plain";
        for (const bool indexes : { true, false }) {
            if (!indexes)
                dropIndexes();
            // Without the indexes every look-up reads the whole table: fewer rounds.
            const int n = indexes ? 2000 : 30;
            for (const bool own : { false, true }) {
                const int rounds = own && indexes ? 300 : n;
                const BenchFigures pages = measure(rounds, own, page);
                const BenchFigures scans = measure(rounds, own, scan);
                out << QString::asprintf("%-10s %-8s %-22s %9.3f / %9.3f %9.3f / %9.3f\n", file,
                    indexes ? "yes" : "no", own ? "another thread's own" : "kept (GUI thread)",
                    pages.median, pages.p99, scans.median, scans.p99);
                out.flush();
            }
        }
    }
    closeGoodsLookups();
    Platform::setExeDirectoryOverride(QString());
    return 0;
}
