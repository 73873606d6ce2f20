// The printers and serial ports installed on this PC, by name, as the printing system and the
// serial-port enumeration list them. Everything that needs these lists asks the current catalog, so
// a test can put a catalog of its own in place and offer printers and ports that the machine does
// not have. The catalog speaks names only: the printing code turns a name into a printer
// (printing/PrintTarget.h), so the rules that choose printers need no printing module.
#pragma once

#include <QSerialPortInfo>
#include <QString>
#include <QStringList>

class DeviceCatalog
{
public:
    virtual ~DeviceCatalog() = default;

    // Names of the installed printers, in the printing system's order; none until start-up has
    // told the system's catalog how to list them (setSystemPrinterNames).
    virtual QStringList printerNames() const;
    // Names of the serial ports (for example "COM3" or "ttyS0").
    virtual QStringList serialPortNames() const;
    // The port of that name; a null description when there is none.
    virtual QSerialPortInfo serialPortInfo(const QString &name) const;

    // The catalog in use: the system's unless a test has set another.
    static const DeviceCatalog &current();
    // Puts a catalog in place (not owned; it must outlive its use). nullptr restores the system's.
    static void setCurrent(const DeviceCatalog *catalog);

    // How the system's catalog lists the installed printers. The printing system's module sits
    // above this library's, so start-up hands its list function in (prepareApplication).
    using PrinterNames = QStringList (*)();
    static void setSystemPrinterNames(PrinterNames list);
};
