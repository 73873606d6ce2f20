#include "storage/posdb.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "storage/opendatabase.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString encryptingCopyPath()
{
    return posDbPath() + QStringLiteral(".encrypting");
}

QString sqliteMessage(sqlite3 *db, int rc)
{
    return QString::fromUtf8(db ? databaseErrorMessage(db) : sqlite3_errstr(rc));
}

bool removeStrayCopy()
{
    const QString path = encryptingCopyPath();
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    POS_LOG(QStringLiteral("无法删除未完成的数据库加密副本: ") + path);
    return false;
}

// Flushes a file or a directory (the directory entry of a rename) to the disk.
bool flushToDisk(const QString &path, bool directory)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// Copies the whole database of `source` into `copy` (a new, keyed file) and closes `copy`.
int copyDatabase(sqlite3 *source, sqlite3 *copy)
{
    // The copy needs no journal: an interrupted copy is thrown away.
    int rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (rc != SQLITE_OK)
        POS_LOG(QStringLiteral("数据库加密复制失败: ") + sqliteMessage(copy, rc));
    const int closed = sqlite3_close(copy);
    return rc != SQLITE_OK ? rc : closed;
}

} // namespace

QString posDbPath()
{
    return Platform::exeDirectory() + QStringLiteral("/pos.db");
}

bool isPosDbEncrypted()
{
    QFile file(posDbPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(15);
    return !head.isEmpty() && head != QByteArrayLiteral("SQLite format 3");
}

sqlite3 *openPosDb()
{
    const QByteArray key = isPosDbEncrypted() ? POS_DB_KEY.toUtf8() : QByteArray();
    sqlite3 *db = nullptr;
    const int rc = openDatabase(posDbPath(), key, &db);
    if (rc == SQLITE_OK)
        return db;
    POS_LOG(QStringLiteral("打开数据库失败: ") + sqliteMessage(db, rc));
    sqlite3_close(db);
    return nullptr;
}

bool encryptPosDb(QByteArray key)
{
    if (!removeStrayCopy() || key.isEmpty())
        return false;
    const QString path = posDbPath();
    const QString copyPath = encryptingCopyPath();

    // The plain file stays under a read lock until the copy has replaced it, so no write to it can
    // slip in between; a connection elsewhere that still holds the old file is refused its next
    // write by SQLite (the file has moved).
    sqlite3 *source = nullptr;
    int rc = openDatabase(path, QByteArray(), &source);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            source, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        POS_LOG(QStringLiteral("数据库加密时无法读取 pos.db: ") + sqliteMessage(source, rc));
        sqlite3_close(source);
        return false;
    }

    sqlite3 *copy = nullptr;
    rc = openDatabase(copyPath, key, &copy);
    if (rc == SQLITE_OK)
        rc = copyDatabase(source, copy);
    else
        sqlite3_close(copy);
    const bool done = rc == SQLITE_OK && flushToDisk(copyPath, false)
        && std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData())
            == 0;
    if (done && !flushToDisk(Platform::exeDirectory(), true))
        POS_LOG(QStringLiteral("数据库加密后无法刷新目录"));
    sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(source);
    if (!done) {
        POS_LOG(QStringLiteral("数据库加密失败, pos.db 保持原样"));
        QFile::remove(copyPath);
    }
    return done;
}

void encryptPosDbAtStart()
{
    removeStrayCopy();
    if (!isPosDbEncrypted())
        encryptPosDb(POS_DB_KEY.toUtf8());
}
