// Times a full goods synchronisation: 100,000 goods (500 pages of 200, every fourth good with a
// picture) served by the fake cloud on 127.0.0.1 and stored by the synchronisation window into a
// fresh "pos.db", beside
//   - the HTTP time alone: the same page requests and picture lookups, answered and parsed, with
//     nothing stored;
//   - a bare bulk insert of the same rows: one transaction, one prepared INSERT, the values
//     computed beforehand.
// The fake cloud runs on the same thread as the client, so the HTTP time includes building the
// replies. The database file is encrypted, as on a till. The synchronisation runs twice: as on a
// till, and once more without waiting for the disk at each page's commit, which tells the cost of
// the disk's flushes from the synchronisation's own.
//
//     bench_goodssync [goods]
#include "api/APITest.h"
#include "api/POS_Http.h"
#include "config/GoodsSync.h"
#include "config/POS_Dlg_Sync.h"
#include "core/logging.h"
#include "core/pinyin.h"
#include "core/resources.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/SqlConnection.h"
#include "storage/posdbsetup.h"
#include "storage/storagelinks.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <sqlite3.h>

namespace {

const int PICTURE_EVERY = 4;
const char *const COLUMNS[] = { "ID", "NAME", "UNIT_PRICE", "PRODUCT_ID", "IS_ACTIVE", "CREATED_BY",
    "CREATION_TIME", "NUMBER", "SHORT_NAME", "UOM", "PICTURE_ID", "PICTURE_URL", "MEMBER_PRICE1",
    "PRICING_METHOD", "ENABLE_AMOUNT_BUY", "PINYIN", "PY", "TAGCOLOR", "TAGWORD",
    "TAGWORDBACKCOLOR" };
const int COLUMN_COUNT = int(sizeof(COLUMNS) / sizeof(COLUMNS[0]));

// The values the synchronisation stores for a generated good, in COLUMNS order.
QVector<QVariant> rowOf(const QJsonObject &good, const QString &pictureUrl)
{
    const QString name = good.value("name").toString();
    const QString pictureId = good.value("pictureId").toString();
    return { good.value("id").toString().toLongLong(), name, good.value("retailPrice").toDouble(),
        good.value("productId").toString().toLongLong(), qint64(1), qint64(10001),
        QStringLiteral("2024-03-15 10:00:05"), good.value("number").toString(),
        good.value("shortName").toString(), good.value("uom").toString(),
        pictureId.isEmpty() ? QVariant() : QVariant(pictureId),
        pictureId.isEmpty() ? QVariant() : QVariant(pictureUrl),
        good.value("memberPrice1").toDouble(), good.value("pricingMethod").toString(), qint64(1),
        QString::fromUtf8(getPinyin(name)), QString::fromUtf8(getPinyinInitials(name)),
        good.value("tagColor").toString(), QString(), QString() };
}

double bareInsert(const QString &path, const QVector<QVector<QVariant>> &rows)
{
    SqlConnection connection;
    if (!connection.open(path, posDbKey().toUtf8()))
        return 0;
    sqlite3 *db = connection.handle();
    QByteArray sql = "INSERT INTO POS_ITEM (";
    QByteArray marks;
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        sql += QByteArray(i ? ", " : "") + COLUMNS[i];
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    for (const QVector<QVariant> &row : rows) {
        for (int i = 0; i < COLUMN_COUNT; ++i) {
            const QVariant &value = row.at(i);
            if (value.isNull()) {
                sqlite3_bind_null(insert, i + 1);
            } else if (value.userType() == QMetaType::LongLong) {
                sqlite3_bind_int64(insert, i + 1, value.toLongLong());
            } else if (value.userType() == QMetaType::Double) {
                sqlite3_bind_double(insert, i + 1, value.toDouble());
            } else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(insert, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_exec(db, "DELETE FROM POS_ITEM", nullptr, nullptr, nullptr);
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    posInitResources();
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    const int goods = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const int pages = int(GoodsSync::PAGE_SIZE);
    const int pageCount = (goods + pages - 1) / pages;

    QTemporaryDir dir;
    Platform::setExeDirectoryOverride(dir.path());
    // The window logs every answer, as on a till: into the temporary folder's daily log.
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    if (!preparePosDatabase()) {
        out << "cannot prepare the database\n";
        return 1;
    }
    FakeCloud cloud;
    if (!cloud.start()) {
        out << "cannot start the fake cloud\n";
        return 1;
    }
    cloud.useAsRouter();
    FakeCatalogue catalogue(cloud, goods);
    catalogue.setPictureEvery(PICTURE_EVERY);
    // The network test answers at once; it is not what is measured.
    APITest::setTryFunction([](const QByteArray &, const QByteArray &, int, QByteArray *) {
        APITest::Try done;
        done.answered = true;
        done.microseconds = 1000;
        return done;
    });
    app.setPassport(Passport(QJsonObject { { "userId", "10001" } }));
    out << "goods: " << goods << " in " << pageCount << " pages of " << pages
        << ", a picture on every " << PICTURE_EVERY << "th; encrypted database file\n";
    out.flush();

    // HTTP alone: every page and its picture lookup, answered and parsed.
    QVector<QVector<QVariant>> rows;
    rows.reserve(goods);
    QElapsedTimer timer;
    timer.start();
    for (int page = 1; page <= pageCount; ++page) {
        POS_Http call(GoodsSync::GOODS_METHOD, GoodsSync::goodsPageParams("3001", quint64(page)));
        if (call.post(true) != 0) {
            out << "page " << page << " failed\n";
            return 1;
        }
        const QJsonArray result = call.result();
        bool ok = false;
        GoodsSync::fetchPicturePaths(GoodsSync::pictureIdsOf(result), &ok);
        if (!ok) {
            out << "picture lookup of page " << page << " failed\n";
            return 1;
        }
    }
    const double httpSeconds = timer.nsecsElapsed() / 1e9;
    for (int page = 1; page <= pageCount; ++page) {
        for (const QJsonValue &good : FakeCatalogue::generatedPage(page, goods, PICTURE_EVERY)) {
            const QString id = good.toObject().value("pictureId").toString();
            rows.append(rowOf(good.toObject(), cloud.baseUrl() + "/pics/" + id + ".png"));
        }
    }
    const double bareSeconds = bareInsert(dir.filePath("pos.db"), rows);

    out << QString::asprintf("HTTP alone (%d page requests and %d picture lookups): %.3f s, "
                             "%.2f ms a page\n",
        pageCount, pageCount, httpSeconds, httpSeconds * 1000 / pageCount);
    out << QString::asprintf(
        "bare insert of the same %d rows in one transaction: %.3f s\n", rows.size(), bareSeconds);
    out.flush();

    // The synchronisation window, from its first goods request to the end of the run. Each run
    // starts afresh (a new data version empties the goods).
    QVector<qint64> pageStarts;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&cloud, &FakeCloud::requestReceived, [&](const QString &method) {
        if (method == GoodsSync::GOODS_METHOD)
            pageStarts.append(clock.nsecsElapsed());
    });
    int version = 1;
    const auto runSync = [&](const char *label) {
        app.setPosDetail(FakeCatalogue::terminalRecord(QString::number(++version)));
        pageStarts.clear();
        POS_Dlg_Sync dialog;
        auto *yes = dialog.findChild<QPushButton *>("btn_yes");
        while (yes->isHidden())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 end = clock.nsecsElapsed();
        if (pageStarts.size() != pageCount) {
            out << "the window asked " << pageStarts.size() << " pages\n";
            return false;
        }
        pageStarts.append(end);
        QVector<double> perPage;
        for (int i = 1; i < pageStarts.size(); ++i)
            perPage.append((pageStarts.at(i) - pageStarts.at(i - 1)) / 1e6);
        const double syncSeconds = (end - pageStarts.first()) / 1e9;
        std::sort(perPage.begin(), perPage.end());
        const double mean = syncSeconds * 1000 / perPage.size();
        out << QString::asprintf("synchronisation%s: %.3f s in total; a page %.2f ms on average, "
                                 "median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms\n",
            label, syncSeconds, mean, perPage.at(perPage.size() / 2),
            perPage.at(perPage.size() * 95 / 100), perPage.last());
        out << QString::asprintf("  / (bare insert + HTTP) = %.2f (aim: at most 1.3)\n",
            syncSeconds / (bareSeconds + httpSeconds));
        out.flush();
        return true;
    };
    if (!runSync(""))
        return 1;
    // Every page commits with its progress, and each commit waits for the disk. The same run
    // without that wait tells the synchronisation's own cost from the disk's (measured only: the
    // till never writes without it).
    GoodsSync::setConnectionHook([](SqlConnection &db) {
        if (!db.exec(QStringLiteral("PRAGMA synchronous=OFF")))
            qFatal("cannot switch the flushes off");
    });
    const bool unflushed = runSync(" without waiting for the disk at each commit");
    GoodsSync::setConnectionHook(nullptr);
    if (!unflushed)
        return 1;
    qlonglong stored = 0;
    {
        SqlConnection db;
        if (db.open(dir.filePath("pos.db"), posDbKey().toUtf8())) {
            SqlStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM POS_ITEM"));
            if (count.next())
                stored = count.int64(0);
        }
    }
    out << "rows stored by the synchronisation: " << stored << '\n';
    APITest::setTryFunction(nullptr);
    Platform::setExeDirectoryOverride(QString());
    return stored == goods ? 0 : 1;
}
