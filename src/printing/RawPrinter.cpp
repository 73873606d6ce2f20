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

int printRaw(const QString &printerName, const QByteArray &bytes)
{
    if (printerName.isEmpty()) {
        qCritical().noquote() << QStringLiteral("未设置打印机,未发送原始数据");
        return 0;
    }
    if (!DeviceCatalog::current().printerNames().contains(printerName)) {
        qCritical().noquote() << QStringLiteral("打印机不存在,未发送原始数据:") + printerName;
        return 0;
    }
    Platform::RawPrinterRoute route;
    route.spooler = Deploy::value(QStringLiteral("print/lpProgram"));
    route.deviceFile = rawDeviceFile(printerName);
    return Platform::writeRawToPrinter(printerName, bytes, route) ? 1 : 0;
}

QByteArray cashDrawerKick()
{
    return QByteArray("\x1b\x70\x00\x3c\xff", 5);
}

bool openCashDrawer(const QString &printerName)
{
    return printRaw(printerName, cashDrawerKick()) == 1;
}
