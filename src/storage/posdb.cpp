#include "storage/posdb.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString encryptingCopyPath()
{
    return posDbPath() + QStringLiteral(".encrypting");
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

// Copies the whole database of `source` (not open: an empty database) into `copy`, a new keyed
// file.
SqlResult copyDatabase(SqlConnection &source, SqlConnection &copy)
{
    // The copy needs no journal and no flushes of its own: an interrupted copy is thrown away, and
    // the whole file is flushed once before it replaces "pos.db".
    SqlResult result = copy.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
    if (result && !source.isOpen()) {
        // Writes page 1, so that even an empty database is a whole encrypted page.
        result = copy.exec(QStringLiteral("PRAGMA user_version=0"));
    } else if (result) {
        sqlite3_backup *backup
            = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        int rc = SQLITE_OK;
        if (!backup) {
            rc = sqlite3_errcode(copy.handle());
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
        if (rc != SQLITE_OK)
            result = SqlResult(rc, copy.errorMessage());
    }
    return result;
}

} // namespace

namespace {
std::atomic<quint64> replacements { 0 };
} // namespace

void notePosDbReplaced()
{
    ++replacements;
}

quint64 posDbReplacements()
{
    return replacements.load();
}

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
    SqlConnection source;
    if (QFileInfo::exists(path)) {
        const SqlResult opened = source.open(path, QByteArray(), SqlConnection::Mode::Existing);
        if (!opened)
            return fail(QStringLiteral("无法读取 pos.db: ") + opened.message());
    }
    SqlTransaction readLock(source);
    if (source.isOpen()) {
        SqlResult locked = readLock.begin(SqlTransaction::Mode::Deferred);
        if (locked)
            locked = source.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!locked) {
            readLock.rollback();
            source.close();
            return fail(QStringLiteral("无法读取 pos.db: ") + locked.message());
        }
    }

    SqlConnection copy;
    SqlResult copied = copy.open(copyPath, key);
    if (copied)
        copied = copyDatabase(source, copy);
    bool done = copied.ok();
    if (!done)
        reason = QStringLiteral("复制失败: ") + copied.message();
    if (done && prepare) {
        const SqlResult prepared = prepare(copy);
        done = prepared.ok();
        if (!done)
            reason = prepared.message();
    }
    copy.close();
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
    if (done)
        notePosDbReplaced();
    if (done && !flushToDisk(Platform::exeDirectory(), true))
        POS_LOG(QStringLiteral("数据库加密后无法刷新目录"));
    readLock.rollback();
    source.close();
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
