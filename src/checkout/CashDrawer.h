// The checkout's cash-drawer button: a drawer on its own serial port gets the text "open", a
// drawer wired to the receipt printer gets the printer's drawer kick. "pos.config" is read afresh
// at every press, so a changed file takes effect at once. Nothing is ever reported to the cashier:
// a disabled drawer, a port that does not open or a printer that refuses leave the checkout as it
// was. GUI thread.
#pragma once

#include <QString>
#include <functional>

class QSerialPort;

namespace CashDrawer {

// What the drawer press did.
enum class Route {
    None, // the drawer is disabled, or nothing could be sent
    SerialPort, // "open" went out on the drawer's port
    Printer, // the kick went to the main receipt printer
};

// Opens the drawer as "pos.config" says: nothing unless "CONFIG_ENABLE_MONEY_BOX" is true; then
// the port "money_comport" (9600 baud, other line settings as they are) unless it is empty or
// "无", else the kick to the installed printer named "ticket_main_print".
Route open();

// Writes "open" to the serial port of that name (flushed, then closed). False when the port does
// not open or the bytes were not all written.
bool openOnSerialPort(const QString &portName);

// Called with the port while it is open, after the bytes were flushed; for tests that look at the
// line settings. An empty function removes it.
void setPortObserver(std::function<void(QSerialPort &port)> observer);

} // namespace CashDrawer
