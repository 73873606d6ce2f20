#include "storage/posdbconnection.h"

#include "core/logging.h"
#include "platform/platform.h"
#include "storage/posdb.h"
#include "storage/storagelinks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <atomic>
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
    // What the file was last looked at for: the application directory, this process's own
    // replacements of the file and, on the GUI thread, the event-loop pass.
    QString directory;
    quint64 replacements = 0;
    quint64 pass = 0;
};

// The GUI thread's event-loop passes. A stat of "pos.db" costs as much as a look-up of a few goods
// rows, so the GUI thread looks for a file put in its place by another program once per pass (a
// restore happens between two cashier actions, not within one); the till's own replacement and a
// change of the application directory are seen at once. Other threads look at every use.
std::atomic<quint64> guiPasses { 0 };

// Counts the passes of the GUI thread's event loop from now on; false when it has none.
bool countGuiPasses()
{
    static QPointer<QAbstractEventDispatcher> counted;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    if (counted != dispatcher) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { ++guiPasses; });
        counted = dispatcher;
    }
    return true;
}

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
    const QString directory = Platform::exeDirectory();
    const quint64 replacements = posDbReplacements();
    const QCoreApplication *app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread() && countGuiPasses();
    const quint64 pass = guiPasses.load();
    if (connection.isOpen() && !connection.isSpoilt() && onGui && local->pass == pass
        && local->replacements == replacements && local->directory == directory)
        return connection;
    local->directory = directory;
    local->replacements = replacements;
    local->pass = pass;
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
