// Bytes sent to a printer unchanged, past its driver: only the cash-drawer kick does this, for a
// drawer wired to the receipt printer. Every slip is drawn through the driver instead.
#pragma once

#include <QByteArray>
#include <QString>

// The device file that "pos.ini" names for the printer in its section "rawDevice"; empty when
// none does (the printer's queue is used then).
QString rawDeviceFile(const QString &printerName);

// Sends the bytes to a printer the device catalog lists, through its device file or its queue
// (Platform::writeRawToPrinter). 1 when the printer took every byte, else 0. An empty name, or one
// the catalog does not list, is refused before anything runs; failures are logged, never shown.
int printRaw(const QString &printerName, const QByteArray &bytes);

// The ESC/POS pulse that opens a drawer on connector pin 2: ESC p 0, 60 x 2 ms on, 255 x 2 ms off.
QByteArray cashDrawerKick();

// Sends cashDrawerKick() to the printer through printRaw. True when it was sent; the checkout's
// open-box button does not look at the answer.
bool openCashDrawer(const QString &printerName);
