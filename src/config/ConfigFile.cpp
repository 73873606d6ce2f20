#include "config/ConfigFile.h"

#include "core/clock.h"
#include "core/logging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace ConfigFile {

namespace {

std::function<bool(const QString &)> &beforeCommitHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &readHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// How much of each end of a file its fingerprint holds.
const qint64 SAMPLE_BYTES = 64 * 1024;

// One state of a file, told apart without reading it whole: its size and times, and its first and
// last bytes, which catch a rewrite of the same size within one tick of the file system's clock
// (a small file is compared whole).
struct Fingerprint
{
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    QByteArray head;
    QByteArray tail;

    bool operator==(const Fingerprint &other) const
    {
        return size == other.size && modified == other.modified && changed == other.changed
            && head == other.head && tail == other.tail;
    }
};

// Taken from the open file before its content is read, so that a change made while it is read
// shows as a new state at the next reading.
Fingerprint fingerprint(QFile &file)
{
    Fingerprint print;
    const QFileInfo info(file.fileName());
    print.size = info.size();
    print.modified = info.lastModified();
    print.changed = info.metadataChangeTime();
    print.head = file.read(SAMPLE_BYTES);
    if (print.size > SAMPLE_BYTES && file.seek(print.size - SAMPLE_BYTES))
        print.tail = file.read(SAMPLE_BYTES);
    return print;
}

// A file found broken, with the problem that was reported for it.
struct BrokenFile
{
    Fingerprint print;
    QString problem;
};

// The broken files by absolute path; a file that reads well is taken out.
QHash<QString, BrokenFile> &brokenFiles()
{
    static QHash<QString, BrokenFile> files;
    return files;
}

enum class State { Missing, Unreadable, Empty, Broken, Good };

struct Contents
{
    State state = State::Missing;
    QJsonObject object;
};

QString kindName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Bool:
        return QStringLiteral("布尔值");
    case QJsonValue::Double:
        return QStringLiteral("数字");
    case QJsonValue::String:
        return QStringLiteral("文本");
    case QJsonValue::Array:
        return QStringLiteral("数组");
    case QJsonValue::Object:
        return QStringLiteral("对象");
    default:
        return QStringLiteral("空值");
    }
}

bool hasOtherKind(const QJsonValue &value, QJsonValue::Type expected)
{
    return !value.isUndefined() && !value.isNull() && value.type() != expected;
}

// The keys whose values have another JSON kind than expected, as "key(kind)" texts.
QStringList wrongKinds(const QJsonObject &object, const QVector<ExpectedKind> &expectedKinds)
{
    QStringList found;
    for (const ExpectedKind &expected : expectedKinds) {
        QJsonValue value = object.value(expected.key);
        QString path = expected.key;
        if (!expected.member.isEmpty()) {
            if (!value.isObject())
                continue; // the parent is reported on its own line
            value = value.toObject().value(expected.member);
            path += QLatin1Char('/') + expected.member;
        }
        if (hasOtherKind(value, expected.type))
            found.append(path + QLatin1Char('(') + kindName(expected.type) + QLatin1Char(')'));
    }
    return found;
}

void logWriteFailure(const QString &fileName, const QString &error)
{
    POS_LOG(QStringLiteral("保存配置文件%1失败，原文件未改动:%2").arg(fileName, error));
}

// Reports a problem with a file once: the same problem again (the file unchanged) stays quiet, a
// file that reads well clears the memory so that a later fault is reported anew.
void reportOnce(const QString &fileName, const QString &problem)
{
    static QHash<QString, QString> lastReported;
    QString &last = lastReported[fileName];
    if (!problem.isEmpty() && problem != last)
        POS_LOG(problem);
    last = problem;
}

// Reads and parses the file, reporting every state but a good one (whose kinds the caller checks).
Contents inspect(const QString &fileName, Decoding decoding)
{
    QFile file(fileName);
    if (!file.exists()) {
        reportOnce(fileName, QString());
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reportOnce(fileName,
            QStringLiteral("无法读取配置文件%1，各项按默认值使用:%2")
                .arg(fileName, file.errorString()));
        return { State::Unreadable, {} };
    }
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const Fingerprint print = fingerprint(file);
    const auto known = brokenFiles().constFind(path);
    if (known != brokenFiles().constEnd() && known->print == print) {
        reportOnce(fileName, known->problem);
        return { State::Broken, {} };
    }

    const auto broken = [&](const QString &problem) {
        reportOnce(fileName, problem);
        brokenFiles().insert(path, { print, problem });
        return Contents { State::Broken, {} };
    };
    brokenFiles().remove(path);
    // A settings file is nearly always smaller than the fingerprint's sample, which then holds it.
    QByteArray bytes;
    if (print.size <= SAMPLE_BYTES && file.atEnd()) {
        bytes = print.head;
    } else {
        file.seek(0);
        bytes = file.readAll();
    }
    file.close();
    if (const auto &hook = readHook())
        hook(fileName);
    if (bytes.isEmpty()) {
        reportOnce(fileName, QStringLiteral("配置文件%1为空，各项按默认值使用").arg(fileName));
        return { State::Empty, {} };
    }
    if (decoding == Decoding::RepairUtf8)
        bytes = QString::fromUtf8(bytes).toUtf8();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return broken(QStringLiteral("配置文件%1格式错误(位置%2:%3)，各项按默认值使用")
                          .arg(fileName)
                          .arg(error.offset)
                          .arg(error.errorString()));
    }
    if (!document.isObject())
        return broken(
            QStringLiteral("配置文件%1的内容不是JSON对象，各项按默认值使用").arg(fileName));
    return { State::Good, document.object() };
}

// Copies a broken file beside itself under a dated name that is not taken yet; empty on failure.
QString keepBrokenCopy(const QString &fileName)
{
    const QString stem = fileName + QStringLiteral(".broken-")
        + PosClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(fileName, copy))
        return QString();
    POS_LOG(QStringLiteral("配置文件%1无法解析，覆盖前已另存为%2").arg(fileName, copy));
    return copy;
}

} // namespace

QJsonObject read(
    const QString &fileName, Decoding decoding, const QVector<ExpectedKind> &expectedKinds)
{
    const Contents contents = inspect(fileName, decoding);
    if (contents.state != State::Good)
        return QJsonObject();
    const QStringList wrong = wrongKinds(contents.object, expectedKinds);
    reportOnce(fileName,
        wrong.isEmpty() ? QString()
                        : QStringLiteral("配置文件%1中以下项类型不符，按默认值使用:%2")
                              .arg(fileName, wrong.join(QStringLiteral(", "))));
    return contents.object;
}

bool write(const QString &fileName, const QJsonObject &object, QJsonDocument::JsonFormat format,
    Decoding decoding, QString *keptCopy)
{
    if (keptCopy)
        keptCopy->clear();
    if (inspect(fileName, decoding).state == State::Broken) {
        const QString copy = keepBrokenCopy(fileName);
        if (copy.isEmpty()) {
            logWriteFailure(fileName, QStringLiteral("无法解析的原文件未能另存"));
            return false;
        }
        if (keptCopy)
            *keptCopy = copy;
    }
    const QByteArray bytes = QJsonDocument(object).toJson(format);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        logWriteFailure(fileName, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        logWriteFailure(fileName, error);
        return false;
    }
    const auto &hook = beforeCommitHook();
    if (hook && !hook(fileName)) {
        file.cancelWriting();
        logWriteFailure(fileName, QStringLiteral("保存被中止"));
        return false;
    }
    if (!file.commit()) {
        logWriteFailure(fileName, file.errorString());
        return false;
    }
    return true;
}

void setBeforeCommitHook(std::function<bool(const QString &fileName)> hook)
{
    beforeCommitHook() = std::move(hook);
}

void setReadHook(std::function<void(const QString &fileName)> hook)
{
    readHook() = std::move(hook);
}

} // namespace ConfigFile
