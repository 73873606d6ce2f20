/*
 * Lists serial ports through QSerialPortInfo, and printers through a function handed in at
 * start-up, with an empty list until then. Two file-scope pointers hold a test's catalog and that
 * function, and neither is owned.
 */
#include "config/DeviceCatalog.h"

namespace {
const DeviceCatalog *currentCatalog = nullptr;
DeviceCatalog::PrinterNames systemPrinterNames = nullptr;
} // namespace

QStringList DeviceCatalog::printerNames() const
{
    return systemPrinterNames ? systemPrinterNames() : QStringList();
}

QStringList DeviceCatalog::serialPortNames() const
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        names.append(port.portName());
    return names;
}

QSerialPortInfo DeviceCatalog::serialPortInfo(const QString &name) const
{
    return QSerialPortInfo(name);
}

const DeviceCatalog &DeviceCatalog::current()
{
    // Built on the first call and kept until exit, so the reference current() returns stays valid
    // whenever no other catalog is set.
    static const DeviceCatalog system;
    return currentCatalog ? *currentCatalog : system;
}

void DeviceCatalog::setCurrent(const DeviceCatalog *catalog)
{
    currentCatalog = catalog;
}

void DeviceCatalog::setSystemPrinterNames(PrinterNames list)
{
    systemPrinterNames = list;
}
