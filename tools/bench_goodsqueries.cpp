// Times the goods look-ups of the sales screen on a catalogue of 100,000 goods (stored by the goods
// synchronisation's own writer, 200 categories of 500 goods under 20 top categories):
//   - a category page as the goods grid reads it (readItemPage, 24 goods at a random page of a
//     random category, and of each row the texts its tile shows);
//   - a barcode look-up as the scan reads it (readItemsByNumber of a random stored item number);
// each on the encrypted "pos.db" and on a plain copy, with the goods indexes and without them,
// both through the GUI thread's long-lived connection and from another thread, which opens a
// connection of its own at its first look-up and keeps it. p50 and p99 per case, in milliseconds.
// First, the ratios it is judged by: those two look-ups on the till's encrypted file against the
// same statement run bare on the plain copy (prepared once, each column read as text), in
// alternating rounds so that the load of the machine falls on both alike. For comparison the
// same follows for the rows as JSON objects of text (queryItemRows, findItemsByNumber), which the
// grid and the scan no longer use, and for objects built a value at a time, as before.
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
#include <QJsonArray>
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

// The same statement run bare: prepared once on a plain connection, bound, stepped, every column
// read as text.
class BareStatement
{
public:
    BareStatement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                &m_statement, nullptr)
            != SQLITE_OK)
            qFatal("cannot prepare %s", text.constData());
    }
    ~BareStatement() { sqlite3_finalize(m_statement); }
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;
    sqlite3_stmt *bind() { return m_statement; }
    int rows()
    {
        int rows = 0;
        size_t bytes = 0;
        const int columns = sqlite3_column_count(m_statement);
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < columns; ++column) {
                if (sqlite3_column_text(m_statement, column))
                    bytes += size_t(sqlite3_column_bytes(m_statement, column));
            }
        }
        sqlite3_reset(m_statement);
        if (bytes == 0)
            qFatal("the bare statement read nothing");
        return rows;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// A random page of a random category: the category id and the offset.
QPair<qint64, int> randomPage(std::mt19937 &random, int categories)
{
    const qint64 category = 1000 + qint64(random() % quint32(categories));
    return { category, int(random() % (CATEGORY_SIZE / PAGE)) * PAGE };
}

// A random stored item number.
QString randomNumber(std::mt19937 &random, int goods)
{
    return QStringLiteral("69%1").arg(1 + int(random() % quint32(goods)), 11, 10, QLatin1Char('0'));
}

// A category page as the goods grid reads it: the rows, and of each the texts its tile shows
// (caption, corner tag, colour dot, picture); the number of rows.
int readTilePage(qint64 categoryId, int offset)
{
    const GoodsRows rows = readItemPage(categoryId, offset, PAGE);
    int length = 0;
    for (const GoodsRow &row : rows) {
        for (const char *column : { "NAME", "SPEC_CODE", "UNIT_PRICE", "TAGWORDBACKCOLOR",
                 "TAGWORD", "TAGCOLOR", "PICTURE_URL", "PICTURE_ID" })
            length += row.text(column).size();
    }
    if (!rows.isEmpty() && length == 0)
        qFatal("the tiles' texts are empty");
    return rows.size();
}

// One kind of look-up: the till's function and the same statement bare.
struct LookUp
{
    const char *name;
    std::function<int(std::mt19937 &)> till;
    std::function<int(std::mt19937 &)> bare;
};

// p50 of the till's look-ups on its encrypted file and of the bare statements on the plain copy,
// in rounds of 200 of each, one after the other; each ratio is the median of 7 rounds'.
void printBareRatios(QTextStream &out, const QVector<LookUp> &lookUps)
{
    out << "till (encrypted, kept connection) vs the same SQL bare on the plain copy, p50 ratio, "
           "median of 7 rounds (range; last round's p50s):\n";
    for (const LookUp &lookUp : lookUps) {
        QVector<double> ratios;
        double till = 0;
        double bare = 0;
        for (int round = 0; round < 7; ++round) {
            till = measure(200, false, lookUp.till).median;
            bare = measure(200, false, lookUp.bare).median;
            ratios << till / bare;
        }
        std::sort(ratios.begin(), ratios.end());
        out << QString::asprintf("  %-42s %.2fx (%.2f-%.2f; %.4f vs %.4f ms)\n", lookUp.name,
            ratios.at(3), ratios.first(), ratios.last(), till, bare);
        out.flush();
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
        const QPair<qint64, int> at = randomPage(random, categories);
        return readTilePage(at.first, at.second);
    };
    const auto scan = [goods](std::mt19937 &random) {
        return readItemsByNumber(randomNumber(random, goods)).size();
    };

    {
        sqlite3 *bareDb = nullptr;
        if (sqlite3_open_v2(plain.filePath(QStringLiteral("pos.db")).toUtf8().constData(), &bareDb,
                SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
            out << "cannot open the plain copy\n";
            return 1;
        }
        BareStatement pageSql(bareDb, ITEMS_BY_CATEGORY_SQL);
        BareStatement scanSql(bareDb, itemsByNumberSql());
        const auto barePage = [&](std::mt19937 &random) {
            const QPair<qint64, int> at = randomPage(random, categories);
            sqlite3_stmt *statement = pageSql.bind();
            sqlite3_bind_int64(statement, 1, at.first);
            sqlite3_bind_int64(statement, 2, at.second);
            sqlite3_bind_int64(statement, 3, PAGE);
            return pageSql.rows();
        };
        const auto bareScan = [&](std::mt19937 &random) {
            const QByteArray number = randomNumber(random, goods).toUtf8();
            sqlite3_bind_text(
                scanSql.bind(), 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            return scanSql.rows();
        };
        const auto pageRows = [categories](std::mt19937 &random) {
            const QPair<qint64, int> at = randomPage(random, categories);
            return readItemPage(at.first, at.second, PAGE).size();
        };
        const auto pageObjects = [categories](std::mt19937 &random) {
            const QPair<qint64, int> at = randomPage(random, categories);
            return queryItemRows(at.first, at.second, PAGE).size();
        };
        const auto scanObjects = [goods](std::mt19937 &random) {
            return findItemsByNumber(randomNumber(random, goods)).size();
        };
        // How the look-ups made their rows before: one JSON object a row, a value inserted at a
        // time (SqlStatement::rowObject), on the same kept connection.
        const auto rowObjects = [](const QString &sql, const QVariantList &values) {
            QJsonArray rows;
            SqlStatement statement = posDbConnection().cached(sql);
            statement.bindAll(values);
            while (statement.next())
                rows.append(statement.rowObject());
            return rows.size();
        };
        const auto pageInserted = [&](std::mt19937 &random) {
            const QPair<qint64, int> at = randomPage(random, categories);
            return rowObjects(ITEMS_BY_CATEGORY_SQL, { at.first, qint64(at.second), qint64(PAGE) });
        };
        const auto scanInserted = [&](std::mt19937 &random) {
            return rowObjects(itemsByNumberSql(), { randomNumber(random, goods) });
        };
        printBareRatios(out,
            { { "category page as the grid reads it", page, barePage },
                { "barcode look-up as the scan reads it", scan, bareScan },
                { "category page, rows as read, no texts", pageRows, barePage },
                { "category page as JSON objects (unused)", pageObjects, barePage },
                { "barcode look-up as JSON objects", scanObjects, bareScan },
                { "category page, values inserted (before)", pageInserted, barePage },
                { "barcode look-up, values inserted (before)", scanInserted, bareScan } });
        sqlite3_close(bareDb);
    }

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
