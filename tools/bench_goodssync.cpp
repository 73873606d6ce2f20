// Times a full goods synchronisation: `goods` generated goods (pages of 200, every fourth good with
// a picture, a category link for every good) served by the fake cloud in a process of its own and
// stored by the synchronisation window into a fresh, encrypted "pos.db", beside
//   - the HTTP time alone: the same page requests and picture lookups, signed as the till signs
//     them, sent one after another by a plain client (libcurl, one handle for the whole run) and
//     their replies parsed, with nothing stored;
//   - a bare bulk insert of the same rows into a fresh file: one transaction, one prepared
//     INSERT, the values computed beforehand.
// Each pair (a synchronisation, then the HTTP alone and the bare insert) gives the ratio
// synchronisation / (HTTP alone + bare insert); the pairs follow one another, so a change of the
// machine's load touches both sides of a pair alike. The ratio of every pair and their median are
// printed, and the same HTTP requests sent by the till's own client, for the cost of one request.
// The synchronisation is timed from its first goods request to its end. While it runs, and while
// the first goods search after it runs, a timer on the GUI thread records how late it fires (a
// stalled GUI thread fires it late). Last, the memory the process holds after the run (resident
// set) is set beside that of the same process started again on the same database, doing the
// same after-sync work (the first goods search).
//
//     bench_goodssync [goods, 100000] [--pairs N, 8] [--unflushed]
//       --unflushed: the synchronisation once more without waiting for the disk at each commit
//       bench_goodssync --cloud <goods>      (the cloud process; prints its port)
//       bench_goodssync --restarted <folder> (the restarted process; prints its memory)
//       POS_BENCH_STALL_STACKS=1: the GUI thread's stack at each stall, on stderr (see diag)
#include "api/APITest.h"
#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"
#include "config/GoodsSync.h"
#include "config/POS_Dlg_Sync.h"
#include "config/SyncItemWidget.h"
#include "core/logging.h"
#include "core/pinyin.h"
#include "core/resources.h"
#include "platform/platform.h"
#include "session/POS_App.h"
#include "storage/SqlConnection.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "storage/storagelinks.h"

#include "support/benchcatalogue.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"

#include "benchfigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <curl/curl.h>
#include <execinfo.h>
#include <pthread.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

// With POS_BENCH_STALL_STACKS set, a watchdog thread samples the GUI thread's stack (to stderr,
// between "STALL-STACK <ms>" and "STALL-END") once the stall watch's timer is 40 ms overdue, so a
// stall can be traced to what ran then. A stack that shows the GUI thread waiting in poll means it
// was ready but not given the processor.
namespace diag {
std::atomic<long long> lastTick { 0 };
std::atomic<bool> watching { false };
pthread_t gui;
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void onSample(int)
{
    void *frames[80];
    const int n = backtrace(frames, 80);
    char head[64];
    const int len
        = snprintf(head, sizeof head, "STALL-STACK %lld\n", (nowNs() - lastTick) / 1000000);
    write(2, head, size_t(len));
    backtrace_symbols_fd(frames, n, 2);
    write(2, "STALL-END\n", 10);
}
void startWatchdog()
{
    gui = pthread_self();
    struct sigaction action = {};
    action.sa_handler = onSample;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
    void *warm[4];
    backtrace(warm, 4);
    std::thread([] {
        long long sampledFor = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!watching)
                continue;
            const long long last = lastTick;
            const long long age = (nowNs() - last) / 1000000;
            if (age > 40 && sampledFor != last) {
                sampledFor = last;
                pthread_kill(gui, SIGUSR2);
            }
        }
    }).detach();
}
} // namespace diag

namespace {

const int PICTURE_EVERY = 4;
const char *const COLUMNS[] = { "ID", "NAME", "UNIT_PRICE", "PRODUCT_ID", "IS_ACTIVE", "CREATED_BY",
    "CREATION_TIME", "NUMBER", "SHORT_NAME", "UOM", "PICTURE_ID", "PICTURE_URL", "MEMBER_PRICE1",
    "PRICING_METHOD", "ENABLE_AMOUNT_BUY", "PINYIN", "PY", "TAGCOLOR", "TAGWORD",
    "TAGWORDBACKCOLOR" };
const int COLUMN_COUNT = int(sizeof(COLUMNS) / sizeof(COLUMNS[0]));
const int TICK_MS = 5;
const int STALL_MS = 50;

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
    const bool committed = sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM POS_ITEM", -1, &count, nullptr);
    const bool all
        = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == rows.size();
    sqlite3_finalize(count);
    return committed && all ? seconds : 0;
}

// A plain HTTP client: one libcurl handle that posts the bodies the till would send and gives the
// reply's bytes.
class PlainClient
{
public:
    explicit PlainClient(const QString &url)
        : m_url(url.toUtf8())
        , m_curl(curl_easy_init())
    {
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &PlainClient::take);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_reply);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~PlainClient() { curl_easy_cleanup(m_curl); }
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    // The reply object of a post; empty when the call failed.
    QJsonObject post(const QByteArray &body)
    {
        m_reply.clear();
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        if (curl_easy_perform(m_curl) != CURLE_OK)
            return {};
        return QJsonDocument::fromJson(m_reply).object();
    }

private:
    static size_t take(char *data, size_t size, size_t count, void *reply)
    {
        static_cast<QByteArray *>(reply)->append(data, int(size * count));
        return size * count;
    }

    QByteArray m_url;
    CURL *m_curl;
    QByteArray m_reply;
};

// Every page and its picture lookup by the plain client, one after another; 0 when one failed.
double plainHttp(int pageCount)
{
    PlainClient client(API_ROUTER_URL);
    QElapsedTimer timer;
    timer.start();
    for (int page = 1; page <= pageCount; ++page) {
        POS_Http goods(GoodsSync::GOODS_METHOD, GoodsSync::goodsPageParams("3001", quint64(page)));
        const QJsonObject reply = client.post(goods.signedBody().toUtf8());
        if (!reply.value(QStringLiteral("result")).isArray())
            return 0;
        const std::unique_ptr<POS_Http> pictures(GoodsSync::picturePathsCall(
            GoodsSync::pictureIdsOf(reply.value(QStringLiteral("result")).toArray())));
        if (!client.post(pictures->signedBody().toUtf8())
                 .value(QStringLiteral("filePathMap"))
                 .isObject())
            return 0;
    }
    return timer.nsecsElapsed() / 1e9;
}

// The same by the till's own client, as the download sends them; 0 when one failed.
double tillHttp(int pageCount)
{
    QElapsedTimer timer;
    timer.start();
    for (int page = 1; page <= pageCount; ++page) {
        POS_Http call(GoodsSync::GOODS_METHOD, GoodsSync::goodsPageParams("3001", quint64(page)));
        call.setQuery(true);
        if (call.post(true) != 0)
            return 0;
        bool ok = false;
        GoodsSync::fetchPicturePaths(GoodsSync::pictureIdsOf(call.result()), &ok);
        if (!ok)
            return 0;
    }
    return timer.nsecsElapsed() / 1e9;
}

// The resident set of this process in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A timer on the GUI thread that notes how much later than asked it fires.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            diag::lastTick = diag::nowNs();
            const double late = (now - m_last) / 1e6 - TICK_MS;
            m_last = now;
            m_worst = qMax(m_worst, late);
            if (late > STALL_MS)
                ++m_stalls;
        });
    }
    void start()
    {
        m_worst = 0;
        m_stalls = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(TICK_MS);
        diag::lastTick = diag::nowNs();
        diag::watching = true;
    }
    void stop()
    {
        diag::watching = false;
        m_timer.stop();
    }
    double worst() const { return m_worst; }
    int stalls() const { return m_stalls; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_worst = 0;
    int m_stalls = 0;
};

// The first goods search after the goods changed, as a cashier's first keystroke makes it, while
// the stall watch runs; then the search texts are let finish.
double firstSearch(StallWatch &watch)
{
    watch.start();
    QElapsedTimer timer;
    timer.start();
    const QJsonArray rows = searchItemsByText(QStringLiteral("zzz"), 11);
    const double ms = timer.nsecsElapsed() / 1e6;
    // The worker's reading of the search texts, if any, with the GUI thread free meanwhile.
    while (!isGoodsSearchReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // woken by the watch
        prepareGoodsSearch();
    }
    QCoreApplication::processEvents();
    watch.stop();
    return ms;
}

int runCloud(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int goods = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 100000;
    FakeCloud cloud;
    if (!cloud.start())
        return 1;
    FakeCatalogue catalogue(cloud, goods);
    catalogue.setPictureEvery(PICTURE_EVERY);
    QJsonArray categories;
    QJsonArray links;
    benchCategories(goods, &categories, &links);
    catalogue.setCategories(categories, links);
    QTextStream(stdout) << cloud.port() << Qt::endl;
    return app.exec();
}

int runRestarted(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    posInitResources();
    Platform::setExeDirectoryOverride(QString::fromLocal8Bit(argv[2]));
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    if (!preparePosDatabase())
        return 1;
    StallWatch watch;
    firstSearch(watch);
    QTextStream(stdout) << residentMb() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--cloud") == 0)
        return runCloud(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--restarted") == 0)
        return runRestarted(argc, argv);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    posInitResources();
    if (qEnvironmentVariableIsSet("POS_BENCH_STALL_STACKS"))
        diag::startWatchdog();
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    int goods = 100000;
    int pairCount = 8;
    bool unflushed = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--unflushed") == 0)
            unflushed = true;
        else if (qstrcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairCount = qMax(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            goods = qMax(1, QString::fromLocal8Bit(argv[i]).toInt());
    }
    const int pages = int(GoodsSync::PAGE_SIZE);
    const int pageCount = (goods + pages - 1) / pages;

    // The cloud, in a process of its own.
    QProcess cloudProcess;
    cloudProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cloudProcess.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--cloud"), QString::number(goods) });
    if (!cloudProcess.waitForStarted() || !cloudProcess.waitForReadyRead(30000)) {
        out << "cannot start the fake cloud\n";
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:")
        + QString::fromLatin1(cloudProcess.readLine().trimmed());
    API_ROUTER_URL = base + QStringLiteral("/router?");

    QTemporaryDir dir;
    Platform::setExeDirectoryOverride(dir.path());
    QDir::setCurrent(dir.path());
    // The window logs every answer, as on a till: into the temporary folder's daily log.
    QDir(dir.path()).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    if (!preparePosDatabase()) {
        out << "cannot prepare the database\n";
        return 1;
    }
    // The network test answers at once; it is not what is measured.
    APITest::setTryFunction([](const QByteArray &, const QByteArray &, int, QByteArray *) {
        APITest::Try done;
        done.answered = true;
        done.microseconds = 1000;
        return done;
    });
    app.setPassport(Passport(QJsonObject { { "userId", "10001" } }));
    out << "goods: " << goods << " in " << pageCount << " pages of " << pages
        << ", a picture on every " << PICTURE_EVERY
        << "th; encrypted database file; the cloud in a process of its own\n";
    out.flush();

    // The synchronisation window, from its first goods request (its goods row appears) to the
    // end of the run. Each run starts afresh (a new data version empties the goods).
    int version = 1;
    StallWatch watch;
    QVector<double> syncTimes;
    const auto runSync = [&](const char *label) {
        app.setPosDetail(FakeCatalogue::terminalRecord(QString::number(++version)));
        QElapsedTimer clock;
        clock.start();
        watch.start();
        qint64 goodsStart = -1;
        {
            POS_Dlg_Sync dialog;
            auto *yes = dialog.findChild<QPushButton *>("btn_yes");
            while (yes->isHidden()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (goodsStart < 0 && dialog.rowOf(QStringLiteral("零售物品数据同步")))
                    goodsStart = clock.nsecsElapsed();
            }
        }
        const qint64 end = clock.nsecsElapsed();
        // A stall in closing the window shows as a late tick once the loop runs again.
        QCoreApplication::processEvents();
        watch.stop();
        const double syncSeconds = (end - goodsStart) / 1e9;
        out << QString::asprintf("synchronisation%s: %.3f s from the first goods request, %.3f s "
                                 "with the network test and the categories\n",
            label, syncSeconds, end / 1e9);
        syncTimes.append(syncSeconds);
        out << QString::asprintf("  GUI thread during the run: latest timer %.1f ms late, %d "
                                 "times more than %d ms\n",
            watch.worst(), watch.stalls(), STALL_MS);
        out.flush();
    };
    runSync("");

    qlonglong stored = 0;
    {
        SqlStatement count
            = posDbConnection().prepare(QStringLiteral("SELECT count(*) FROM POS_ITEM"));
        if (count.next())
            stored = count.int64(0);
    }
    out << "rows stored by the synchronisation: " << stored << '\n';

    const double searchMs = firstSearch(watch);
    out << QString::asprintf("first goods search after the run: %.1f ms; GUI thread meanwhile: "
                             "latest timer %.1f ms late, %d times more than %d ms\n",
        searchMs, watch.worst(), watch.stalls(), STALL_MS);
    // The window has a worker hand the freed memory back.
    QThreadPool::globalInstance()->waitForDone();
    const double afterSync = residentMb();
    QProcess restarted;
    restarted.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restarted.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--restarted"), dir.path() });
    restarted.waitForFinished(600000);
    const double afterRestart = restarted.readAllStandardOutput().trimmed().toDouble();
    out << QString::asprintf("resident memory after the run: %.0f MB; the same process "
                             "restarted on that database: %.0f MB; ratio %.2f (aim: at most 1.2)\n",
        afterSync, afterRestart, afterRestart > 0 ? afterSync / afterRestart : 0.0);
    out.flush();

    // The rows of the bare insert, computed beforehand.
    QVector<QVector<QVariant>> rows;
    rows.reserve(goods);
    for (int page = 1; page <= pageCount; ++page) {
        for (const QJsonValue &good : FakeCatalogue::generatedPage(page, goods, PICTURE_EVERY)) {
            const QString id = good.toObject().value("pictureId").toString();
            rows.append(rowOf(good.toObject(), base + "/pics/" + id + ".png"));
        }
    }
    // Into a fresh database of its own, as the synchronisation had one.
    const auto bareRun = [&]() -> double {
        QTemporaryDir bareDir;
        QDir(bareDir.path()).mkpath(QStringLiteral("log"));
        Platform::setExeDirectoryOverride(bareDir.path());
        const bool prepared = preparePosDatabase();
        closePosDbConnection();
        const double seconds = prepared ? bareInsert(bareDir.filePath("pos.db"), rows) : 0;
        Platform::setExeDirectoryOverride(dir.path());
        QDir::setCurrent(dir.path());
        return seconds;
    };

    // The pairs: the first synchronisation ran above; each later one runs right before its
    // HTTP alone and bare insert.
    QVector<double> ratios;
    double plainSum = 0;
    for (int pair = 1; pair <= pairCount; ++pair) {
        if (pair > 1) {
            // The run of the pair before it is let go first, as the window lets it go.
            QThreadPool::globalInstance()->waitForDone();
            runSync(qPrintable(QStringLiteral(" (pair %1)").arg(pair)));
        }
        const double httpSeconds = plainHttp(pageCount);
        const double bareSeconds = bareRun();
        if (httpSeconds <= 0 || bareSeconds <= 0) {
            out << "the HTTP alone or the bare insert failed\n";
            return 1;
        }
        plainSum += httpSeconds;
        const double ratio = syncTimes.last() / (httpSeconds + bareSeconds);
        ratios.append(ratio);
        out << QString::asprintf("pair %d: synchronisation %.3f s / (HTTP alone %.3f s + bare "
                                 "insert %.3f s) = %.2f\n",
            pair, syncTimes.last(), httpSeconds, bareSeconds, ratio);
        out.flush();
    }
    const BenchFigures figures = benchFigures(ratios);
    const int within = int(
        std::count_if(ratios.begin(), ratios.end(), [](double ratio) { return ratio <= 1.0; }));
    QVector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    out << QString::asprintf("ratio over %d pairs: median %.2f (%.2f to %.2f), at most 1.0 in %d "
                             "of %d (aim: at most 1.0 in every pair)\n",
        int(ratios.size()), figures.median, sorted.first(), sorted.last(), within,
        int(ratios.size()));

    // One request's cost: the same requests by the till's own client beside the plain one.
    const double tillSeconds = tillHttp(pageCount);
    if (tillSeconds <= 0) {
        out << "a request of the till's own client failed\n";
        return 1;
    }
    out << QString::asprintf("HTTP alone, %d page requests and %d picture lookups one after "
                             "another: the till's own client %.2f ms a page, the plain client "
                             "%.2f ms a page (mean of the pairs)\n",
        pageCount, pageCount, tillSeconds * 1000 / pageCount,
        plainSum * 1000 / pairCount / pageCount);
    out.flush();

    if (unflushed) {
        // Every batch commits with its progress, and each commit waits for the disk. The same run
        // without that wait tells the synchronisation's own cost from the disk's (measured only:
        // the till never writes without it).
        GoodsSync::setConnectionHook([](SqlConnection &db) {
            if (!db.exec(QStringLiteral("PRAGMA synchronous=OFF")))
                qFatal("cannot switch the flushes off");
        });
        runSync(" without waiting for the disk at each commit");
        GoodsSync::setConnectionHook(nullptr);
        const double bareSeconds = bareRun();
        const double httpSeconds = plainHttp(pageCount);
        out << QString::asprintf(
            "  / (bare insert + HTTP) = %.2f\n", syncTimes.last() / (bareSeconds + httpSeconds));
    }
    APITest::setTryFunction(nullptr);
    cloudProcess.kill();
    cloudProcess.waitForFinished();
    Platform::setExeDirectoryOverride(QString());
    return stored == goods ? 0 : 1;
}
