/*
 * Starts a program in one of two ways: detached when no exit code is wanted, or as a child whose
 * end is awaited, with its output forwarded to the till's own channels.
 */
#include "login/ProcessStart.h"

#include "core/logging.h"

#include <QProcess>

qint64 startProcess(const QString &file, const QString &parameters, bool show,
    const QString &directory, quint32 *exitCode)
{
    Q_UNUSED(show) // a Linux program decides itself whether it opens a window

    QProcess process;
    process.setProgram(file);
    process.setArguments(QProcess::splitCommand(parameters));
    process.setWorkingDirectory(directory);
    qint64 pid = 0;
    if (!exitCode) {
        if (!process.startDetached(&pid)) {
            POS_LOG(QStringLiteral("程序启动失败:") + file);
            return 0;
        }
        return pid;
    }

    // The child's stdout and stderr go to the till's own.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        POS_LOG(QStringLiteral("程序启动失败:") + file);
        return 0;
    }
    pid = process.processId();
    // Blocks the calling thread, the user interface included, until the program ends.
    process.waitForFinished(-1);
    *exitCode = quint32(process.exitCode());
    return pid;
}
