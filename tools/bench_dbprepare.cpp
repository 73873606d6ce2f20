// What the database preparation at start costs: preparePosDatabase() on a first start (no
// "pos.db" yet), on the plain file of an older installation (its tables without the columns
// later versions added) and on the same file already encrypted, in time and in disk flushes
// (the sync calls that reach SQLite's file layer).
//
//   bench_dbprepare [rounds] [directory] [first|plain|encrypted]
//       (default: 5 rounds of every case in a temporary directory; naming a case runs that one
//       only, e.g. to count the flush system calls under strace -c -f)
#include "core/deploy.h"
#include "platform/platform.h"
#include "storage/posdb.h"
#include "storage/posdbsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A file layer under the till's own that counts the flushes reaching the disk.
int syncs = 0;
sqlite3_vfs *below = nullptr;
sqlite3_io_methods countingMethods;
const sqlite3_io_methods *realMethods = nullptr;

int countingSync(sqlite3_file *file, int flags)
{
    ++syncs;
    return realMethods->xSync(file, flags);
}

int countingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out)
{
    const int rc = below->xOpen(below, name, file, flags, out);
    if (rc == SQLITE_OK && file->pMethods) {
        if (!realMethods) {
            realMethods = file->pMethods;
            countingMethods = *realMethods;
            countingMethods.xSync = countingSync;
        }
        if (file->pMethods == realMethods)
            file->pMethods = &countingMethods;
    }
    return rc;
}

// Must run before the till registers its encrypting layer over the default one.
void installCountingVfs()
{
    static sqlite3_vfs vfs;
    below = sqlite3_vfs_find(nullptr);
    vfs = *below;
    vfs.zName = "counting";
    vfs.xOpen = countingOpen;
    sqlite3_vfs_register(&vfs, 1);
}

const char *const OLD_INSTALLATION = R"(
CREATE TABLE POS_ITEM (ID BIGINT, NAME TEXT, NUMBER TEXT, SHORT_NAME TEXT, UNIT_PRICE DOUBLE,
  IS_ACTIVE INTEGER, PICTURE_URL TEXT, SPECIFICATION TEXT, IS_DELETED INTEGER, CREATED_BY BIGINT,
  CREATION_TIME TEXT);
CREATE TABLE POS_CATEGORY (ID BIGINT, NAME TEXT, DESCRIPTION TEXT, PARENT_ID BIGINT,
  IS_DELETED INTEGER, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE POS_ITEM_CATEGORY (ID BIGINT, ITEM_ID BIGINT, CATEGORY_ID BIGINT,
  IS_DELETED INTEGER, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE POS_ORDER (ID BIGINT, ORDER_NUMBER BIGINT, TYPE TEXT, ORDER_TIME TEXT,
  DATE_ID TEXT, CASHIER_USER_ID BIGINT, SALES_PERSON_ID BIGINT, MEMBER_ID BIGINT,
  MEMBER_NAME TEXT, TOTAL_AMOUNT DOUBLE, REVENUE_AMOUNT DOUBLE, TOTAL_COUNT NUMERIC,
  IS_PAID INTEGER, ORDER_CONTENT TEXT, IS_SYNC INTEGER, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT, LOGIN_PASSWORD TEXT, LOGIN_SALT TEXT, NAME TEXT,
  LAST_UPDATE_TIME TEXT, LOCK_SIGN TEXT, CREATED_BY TEXT, CREATION_TIME TEXT);
CREATE TABLE POS_SETTING (ID TEXT, [KEY] TEXT, VALUE TEXT, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE POS_SHIFT (ID BIGINT, POS_ID BIGINT, DATE_ID BIGINT, SHIFT_TYPE TEXT,
  OPEN_USER_ID BIGINT, OPEN_TIME TEXT, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE POS_SALES_PERSON (ID BIGINT, NAME TEXT, CREATED_BY BIGINT, CREATION_TIME TEXT);
)";

bool writeOldInstallation(const QString &path)
{
    sqlite3 *db = nullptr;
    // Straight through the layer below, so that the file stays plain.
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "counting")
            == SQLITE_OK
        && sqlite3_exec(db, OLD_INSTALLATION, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

struct Figures
{
    std::vector<double> ms;
    std::vector<int> syncs;
};

void report(const char *name, Figures figures)
{
    if (figures.ms.empty())
        return;
    std::sort(figures.ms.begin(), figures.ms.end());
    std::sort(figures.syncs.begin(), figures.syncs.end());
    const size_t middle = figures.ms.size() / 2;
    std::printf("%-34s median %8.1f ms  best %8.1f ms  flushes %d\n", name, figures.ms[middle],
        figures.ms.front(), figures.syncs[middle]);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installCountingVfs();
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir temporary;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();

    const char *const cases[] = { "first", "plain", "encrypted" };
    const char *const titles[] = { "first start (no pos.db)", "older installation, plain file",
        "older installation, encrypted file" };
    Figures figures[3];
    for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c < 3; ++c) {
            if (!only.isEmpty() && only != cases[c])
                continue;
            const QString dir = base + QStringLiteral("/round%1%2").arg(round).arg(cases[c]);
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
            Platform::setExeDirectoryOverride(dir);
            if (c > 0 && !writeOldInstallation(dir + QStringLiteral("/pos.db"))) {
                std::fprintf(stderr, "cannot write the old installation's file\n");
                return 1;
            }
            if (c == 2 && !encryptPosDb(POS_DB_KEY.toUtf8())) {
                std::fprintf(stderr, "cannot encrypt the old installation's file\n");
                return 1;
            }
            syncs = 0;
            QElapsedTimer timer;
            timer.start();
            QString error;
            if (!preparePosDatabase(&error)) {
                std::fprintf(stderr, "preparation failed: %s\n", qPrintable(error));
                return 1;
            }
            figures[c].ms.push_back(timer.nsecsElapsed() / 1e6);
            figures[c].syncs.push_back(syncs);
            QDir(dir).removeRecursively();
        }
    }
    std::printf("database preparation at start, %d rounds, in %s\n", rounds, qPrintable(base));
    for (int c = 0; c < 3; ++c)
        report(titles[c], figures[c]);
    return 0;
}
