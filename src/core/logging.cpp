#include "core/logging.h"

#include "core/clock.h"
#include "core/version.h"
#include "platform/platform.h"

#include <QFile>
#include <QTextStream>

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;

    const QString entry = PosClock::now().toString(QStringLiteral("hh:mm:ss"))
        + QStringLiteral("\t:   ") + message + QStringLiteral("\n\r");
    const QString path = Platform::exeDirectory() + QStringLiteral("/log/")
        + PosClock::now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // a missing or unwritable log folder loses the message, nothing more
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << entry << '\n';
    stream.flush();
    file.close();
}

QString logPrefix(const char *file, int line, bool trailingBlank)
{
    QString name = QString::fromUtf8(file ? file : "");
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const QString pattern
        = trailingBlank ? QStringLiteral("  %1 %2:%3 ") : QStringLiteral("  %1 %2:%3");
    return pattern.arg(APP_VERSION, name, QString::number(line));
}

void logCritical(const QString &text, const char *file, int line, const char *function)
{
    // "%s" keeps the text out of the format: a percent sign in a server reply stays as it is.
    QMessageLogger(file, line, function).critical("%s", text.toUtf8().constData());
}
