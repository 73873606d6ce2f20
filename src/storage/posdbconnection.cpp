#include "storage/posdbconnection.h"

#include "core/logging.h"
#include "storage/posdb.h"
#include "storage/storagelinks.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <memory>
#include <sys/stat.h>

SqlResult openPosDb(SqlConnection &db, SqlConnection::Mode mode)
{
    return db.open(posDbPath(), posDbKey().toUtf8(), mode);
}

namespace {

// Which file a path names: another file put in its place (a new database, a copy renamed over
// it) is another file. An open connection keeps its file, so its inode cannot be reused.
struct FileIdentity
{
    QString path;
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;

    static FileIdentity of(const QString &path)
    {
        FileIdentity identity;
        identity.path = path;
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            identity.exists = true;
            identity.device = quint64(status.st_dev);
            identity.inode = quint64(status.st_ino);
        }
        return identity;
    }
    bool operator==(const FileIdentity &other) const
    {
        return path == other.path && exists == other.exists && device == other.device
            && inode == other.inode;
    }
};

struct ThreadConnection
{
    SqlConnection connection;
    FileIdentity file;
};

std::unique_ptr<ThreadConnection> &threadConnection()
{
    thread_local std::unique_ptr<ThreadConnection> local;
    return local;
}

void closeAtExit()
{
    closePosDbConnection();
}

} // namespace

SqlConnection &posDbConnection()
{
    std::unique_ptr<ThreadConnection> &local = threadConnection();
    if (!local) {
        local = std::make_unique<ThreadConnection>();
        const QCoreApplication *app = QCoreApplication::instance();
        static bool closesAtExit = false;
        if (app && QThread::currentThread() == app->thread() && !closesAtExit) {
            qAddPostRoutine(closeAtExit);
            closesAtExit = true;
        }
    }
    SqlConnection &connection = local->connection;
    const QString path = posDbPath();
    const FileIdentity file = FileIdentity::of(path);
    if (connection.isOpen() && (!(file == local->file) || connection.isSpoilt()))
        connection.close();
    if (!connection.isOpen()) {
        const SqlResult opened = openPosDb(connection);
        if (opened)
            local->file = file.exists ? file : FileIdentity::of(path); // a missing file was made
        else
            POS_LOG(QStringLiteral("打开数据库失败: %1 %2").arg(path, opened.text()));
    }
    return connection;
}

void closePosDbConnection()
{
    if (const std::unique_ptr<ThreadConnection> &local = threadConnection())
        local->connection.close();
}

SqlConnection *currentPosDbConnection()
{
    const std::unique_ptr<ThreadConnection> &local = threadConnection();
    return local && local->connection.isOpen() ? &local->connection : nullptr;
}
