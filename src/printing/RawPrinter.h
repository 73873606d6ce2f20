// Bytes sent to a printer unchanged, past its driver: only the cash-drawer kick does this, for a
// drawer wired to the receipt printer. Every slip is drawn through the driver instead.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The device file that "pos.ini" names for the printer in its section "rawDevice"; empty when
// none does (the printer's queue is used then).
QString rawDeviceFile(const QString &printerName);

// Sends the bytes to a printer the device catalog lists, through its device file or its queue
// (Platform::writeRawToPrinter), without waiting for the queue. False when an empty name, or one
// the catalog does not list, is refused before anything runs; otherwise done (may be empty) later
// gets whether the printer took every byte. Failures are logged, never shown.
bool printRaw(
    const QString &printerName, const QByteArray &bytes, std::function<void(bool)> done = {});

// The ESC/POS pulse that opens a drawer on connector pin 2: ESC p 0, 60 x 2 ms on, 255 x 2 ms off.
QByteArray cashDrawerKick();

// Sends cashDrawerKick() to the printer through printRaw and logs the outcome. The checkout's
// open-box button does not wait for it.
bool openCashDrawer(const QString &printerName, std::function<void(bool)> done = {});
