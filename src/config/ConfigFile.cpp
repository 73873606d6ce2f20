#include "config/ConfigFile.h"

#include "core/logging.h"

#include <QFile>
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

} // namespace

QJsonObject read(
    const QString &fileName, Decoding decoding, const QVector<ExpectedKind> &expectedKinds)
{
    QFile file(fileName);
    if (!file.exists()) {
        reportOnce(fileName, QString());
        return QJsonObject();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reportOnce(fileName,
            QStringLiteral("无法读取配置文件%1，各项按默认值使用:%2")
                .arg(fileName, file.errorString()));
        return QJsonObject();
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        reportOnce(fileName, QStringLiteral("配置文件%1为空，各项按默认值使用").arg(fileName));
        return QJsonObject();
    }
    if (decoding == Decoding::RepairUtf8)
        bytes = QString::fromUtf8(bytes).toUtf8();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reportOnce(fileName,
            QStringLiteral("配置文件%1格式错误(位置%2:%3)，各项按默认值使用")
                .arg(fileName)
                .arg(error.offset)
                .arg(error.errorString()));
        return QJsonObject();
    }
    if (!document.isObject()) {
        reportOnce(fileName,
            QStringLiteral("配置文件%1的内容不是JSON对象，各项按默认值使用").arg(fileName));
        return QJsonObject();
    }

    const QJsonObject object = document.object();
    const QStringList wrong = wrongKinds(object, expectedKinds);
    reportOnce(fileName,
        wrong.isEmpty() ? QString()
                        : QStringLiteral("配置文件%1中以下项类型不符，按默认值使用:%2")
                              .arg(fileName, wrong.join(QStringLiteral(", "))));
    return object;
}

bool write(const QString &fileName, const QJsonObject &object, QJsonDocument::JsonFormat format)
{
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

} // namespace ConfigFile
