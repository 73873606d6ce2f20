// The LED pole display: a two-line display of 20 characters a line on a serial port, showing the
// cart's count and amount. One call opens the port, writes both lines and closes the port again,
// so nothing holds the port between refreshes. GUI thread; it blocks for the open and the write.
#pragma once

#include "orders/SaleState.h"

#include <QByteArray>
#include <QString>
#include <functional>

// What one call writes: 0x0C (clears the display), line 1, "\r\n", line 2 - 43 bytes. Each line is
// cut or padded with spaces to 20 characters, converted to GBK (the code page of the display) and
// cut to its first 20 bytes, even where that splits a two-byte character.
QByteArray ledDisplayBytes(const QString &line1, const QString &line2);

// Writes the two lines to the display on that port (a name such as "COM3" or "ttyS0", or a device
// path) at 9600 baud, 8 data bits, no parity, one stop bit. A port that cannot be opened or
// written is passed over silently: the next refresh of the totals tries again.
void showOnLedDisplay(const QString &portName, const QString &line1, const QString &line2);

// The sale's count and amount (SaleState::countText, the amount's label text) on the display.
void showSaleOnLedDisplay(const QString &portName, const SaleState &sale);

// Replaces what showOnLedDisplay does; an empty function restores the serial output. For tests.
void setLedDisplayFunction(
    std::function<void(const QString &portName, const QString &line1, const QString &line2)>
        ledFunction);
