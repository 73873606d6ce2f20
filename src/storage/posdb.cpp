#include "storage/posdb.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "storage/SqlTransaction.h"
#include "storage/opendatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

// Copies the whole database of `source` (none: an empty database) into `copy`, a new keyed
// file.
int copyDatabase(sqlite3 *source, sqlite3 *copy)
{
    // The copy needs no journal and no flushes of its own: an interrupted copy is thrown away, and
    // the whole file is flushed once before it replaces "pos.db".
    int rc = sqlite3_exec(
        copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !source) {
        // Writes page 1, so that even an empty database is a whole encrypted page.
        rc = sqlite3_exec(copy, "PRAGMA user_version=0", nullptr, nullptr, nullptr);
    } else if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    return rc;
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

bool encryptPosDb(QByteArray key, const PrepareEncryptedCopy &prepare, QString *error)
{
    QString reason;
    const auto fail = [&](const QString &why) {
        reason = why;
        POS_LOG(QStringLiteral("数据库加密失败, pos.db 保持原样: ") + why);
        if (error)
            *error = why;
        return false;
    };
    if (!removeUnfinishedEncryption())
        return fail(QStringLiteral("无法删除未完成的数据库加密副本"));
    if (key.isEmpty())
        return fail(QStringLiteral("没有数据库密钥"));
    const QString path = posDbPath();
    const QString copyPath = encryptingCopyPath();

    // The plain file stays under a read lock until the copy has replaced it, so no write to it can
    // slip in between; a connection elsewhere that still holds the old file is refused its next
    // write by SQLite (the file has moved). A missing file is not created: it stays missing when
    // the copy is refused.
    sqlite3 *source = nullptr;
    if (QFileInfo::exists(path)) {
        const int rc = openDatabase(path, QByteArray(), &source, SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK) {
            const QString why = QStringLiteral("无法读取 pos.db: ") + sqliteMessage(source, rc);
            sqlite3_close(source);
            return fail(why);
        }
    }
    SqlTransaction readLock(source);
    if (source
        && (!readLock.begin(SqlTransaction::Mode::Deferred, &reason)
            || sqlite3_exec(source, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                != SQLITE_OK)) {
        const QString why = QStringLiteral("无法读取 pos.db: ") + sqliteMessage(source, SQLITE_ERROR);
        readLock.rollback();
        sqlite3_close(source);
        return fail(why);
    }

    sqlite3 *copy = nullptr;
    int rc = openDatabase(copyPath, key, &copy);
    if (rc == SQLITE_OK)
        rc = copyDatabase(source, copy);
    bool done = rc == SQLITE_OK;
    if (!done)
        reason = QStringLiteral("复制失败: ") + sqliteMessage(copy, rc);
    if (done && prepare)
        done = prepare(copy, &reason);
    rc = sqlite3_close(copy);
    if (done && rc != SQLITE_OK) {
        done = false;
        reason = QStringLiteral("复制失败: ") + QString::fromUtf8(sqlite3_errstr(rc));
    }
    if (done && !flushToDisk(copyPath, false)) {
        done = false;
        reason = QStringLiteral("无法写入 ") + copyPath;
    }
    if (done
        && std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData())
            != 0) {
        done = false;
        reason = QStringLiteral("无法替换 pos.db");
    }
    if (done && !flushToDisk(Platform::exeDirectory(), true))
        POS_LOG(QStringLiteral("数据库加密后无法刷新目录"));
    readLock.rollback();
    sqlite3_close(source);
    if (!done) {
        QFile::remove(copyPath);
        return fail(reason);
    }
    return true;
}

bool removeUnfinishedEncryption()
{
    const QString path = encryptingCopyPath();
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    POS_LOG(QStringLiteral("无法删除未完成的数据库加密副本: ") + path);
    return false;
}

bool isPosDbWritable(QString *error)
{
    const QString dir = Platform::exeDirectory();
    const QString path = posDbPath();
    QString why;
    QTemporaryFile probe(dir + QStringLiteral("/pos.db.XXXXXX"));
    if (!probe.open()) {
        why = QStringLiteral("数据库所在文件夹不可写: ") + dir;
    } else if (QFileInfo(path).exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            why = QStringLiteral("数据库文件不可写: ") + path;
    }
    const QFileInfo journal(path + QStringLiteral("-journal"));
    if (why.isEmpty() && journal.exists() && !journal.isFile())
        why = QStringLiteral("无法创建数据库日志文件: ") + journal.filePath();
    if (why.isEmpty())
        return true;
    POS_LOG(why);
    if (error)
        *error = why;
    return false;
}

void encryptPosDbAtStart()
{
    removeUnfinishedEncryption();
    if (!isPosDbEncrypted())
        encryptPosDb(POS_DB_KEY.toUtf8());
}
