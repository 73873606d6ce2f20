#include "core/logging.h"

#include "core/clock.h"
#include "core/deploy.h"
#include "core/version.h"
#include "platform/platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// A warning raised while a warning is written (by the file or the stream) must not recurse.
thread_local bool writingEntry = false;

void appendEntry(const QString &message)
{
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

// "warning: <text>", or "warning (<category>): <text>" for a named logging category, so that a
// reader tells Qt's warnings from the till's own failure lines.
QString warningEntry(const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    const QString label = category.isEmpty() || category == QLatin1String("default")
        ? QStringLiteral("warning: ")
        : QStringLiteral("warning (%1): ").arg(category);
    return label + redactSecrets(message);
}

const QString hiddenValue = QStringLiteral("***");

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg && type != QtWarningMsg)
        return;
    if (writingEntry)
        return;
    writingEntry = true;
    appendEntry(type == QtWarningMsg ? warningEntry(context, message) : message);
    writingEntry = false;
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

namespace {

const QStringList &secretKeys()
{
    static const QStringList keys = { QStringLiteral("password"),
        QStringLiteral("transactionPassword"), QStringLiteral("session"), QStringLiteral("sign"),
        QStringLiteral("token"), QStringLiteral("appKey"), QStringLiteral("app_key"),
        QStringLiteral("appSecret"), QStringLiteral("app_secret") };
    return keys;
}

} // namespace

bool isSecretKey(const QString &key)
{
    return secretKeys().contains(key);
}

QString logExcerpt(const QString &text)
{
    if (text.size() <= LOG_EXCERPT_CHARS)
        return text;
    int kept = LOG_EXCERPT_CHARS;
    if (text.at(kept - 1).isHighSurrogate())
        --kept; // never half a character
    return text.left(kept) + QStringLiteral("……(共%1字符)").arg(text.size());
}

QString redactSecrets(const QString &text)
{
    // key=value (a form or a query), "key":"value" or "key":123 (JSON), key: value (free text).
    static const QRegularExpression keyed(
        QStringLiteral(R"((\b(?:%1)\b"?\s*[=:]\s*"?)([^"&\s,;}\]]+))")
            .arg(secretKeys().join(QLatin1Char('|'))));
    QString out = text;
    out.replace(keyed, QStringLiteral("\\1") + hiddenValue);
    for (const char *key : { "api/appSecret", "database/key", "terminal/token" }) {
        const QString secret = Deploy::value(QLatin1String(key));
        if (!secret.isEmpty())
            out.replace(secret, hiddenValue);
    }
    return out;
}

void writeDebugOutput(const QString &text)
{
    const QByteArray bytes = redactSecrets(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
