// The printers "pos.config" chooses for slips, as printers of the print target in use. Which names
// are chosen is the device configuration's rule (config/DeviceConfig.h); this turns the names into
// printer descriptions.
#pragma once

#include <QList>
#include <QPrinterInfo>

// The printer of mainTicketPrinterName(); a null description when no installed printer matches.
// Never the default printer.
QPrinterInfo mainTicketPrinter();
// The printers of secondTicketPrinterNames(), in that order (a printer listed twice comes twice);
// a name the print target does not describe is left out.
QList<QPrinterInfo> secondTicketPrinter();
