#include "printing/RawPrinter.h"

#include "config/DeviceCatalog.h"
#include "core/deploy.h"
#include "platform/platform.h"

#include <QDebug>

QString rawDeviceFile(const QString &printerName)
{
    if (printerName.isEmpty())
        return QString();
    const QString section = QStringLiteral("rawDevice/");
    const QString path = Deploy::value(section + printerName);
    if (!path.isEmpty())
        return path;
    // The settings reader takes the bytes of a key for Latin-1, so a name with Chinese characters
    // written in UTF-8 arrives in that form.
    return Deploy::value(section + QString::fromLatin1(printerName.toUtf8()));
}

bool printRaw(const QString &printerName, const QByteArray &bytes, std::function<void(bool)> done)
{
    if (printerName.isEmpty()) {
        qCritical().noquote() << QStringLiteral("未设置打印机,未发送原始数据");
        return false;
    }
    if (!DeviceCatalog::current().printerNames().contains(printerName)) {
        qCritical().noquote() << QStringLiteral("打印机不存在,未发送原始数据:") + printerName;
        return false;
    }
    Platform::RawPrinterRoute route;
    route.spooler = Deploy::value(QStringLiteral("print/lpProgram"));
    route.deviceFile = rawDeviceFile(printerName);
    Platform::writeRawToPrinter(printerName, bytes, route, std::move(done));
    return true;
}

QByteArray cashDrawerKick()
{
    return QByteArray("\x1b\x70\x00\x3c\xff", 5);
}

bool openCashDrawer(const QString &printerName, std::function<void(bool)> done)
{
    return printRaw(printerName, cashDrawerKick(), [printerName, done](bool sent) {
        // A failure was logged with its reason where it happened.
        if (sent)
            qInfo().noquote() << QStringLiteral("钱箱开启指令已发送至打印机:") + printerName;
        if (done)
            done(sent);
    });
}
