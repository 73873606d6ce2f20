/*
 * Turns configured slip printer names into printer descriptions through the print target in use.
 */
#include "printing/TicketPrinters.h"

#include "config/DeviceConfig.h"
#include "printing/PrintTarget.h"

QPrinterInfo mainTicketPrinter()
{
    const QString name = mainTicketPrinterName();
    // An empty name gives a null description at once, so the default printer is never chosen.
    return name.isEmpty() ? QPrinterInfo() : PrintTarget::current().printerInfo(name);
}

QList<QPrinterInfo> secondTicketPrinter()
{
    QList<QPrinterInfo> printers;
    const QStringList names = secondTicketPrinterNames();
    for (const QString &name : names) {
        const QPrinterInfo printer = PrintTarget::current().printerInfo(name);
        // Null descriptions are dropped, and duplicate names are kept.
        if (!printer.isNull())
            printers.append(printer);
    }
    return printers;
}
