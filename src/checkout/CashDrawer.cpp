/*
 * Opens the cash drawer by the route the device config chooses, and holds a test hook that sees
 * the serial port while it is open.
 */
#include "checkout/CashDrawer.h"

#include "config/DeviceConfig.h"
#include "printing/RawPrinter.h"

#include <QSerialPort>

namespace {

// A function-local static holds the hook, so it exists at first use; while it is empty, no
// observer is called.
std::function<void(QSerialPort &)> &portObserver()
{
    static std::function<void(QSerialPort &)> observer;
    return observer;
}

} // namespace

namespace CashDrawer {

Route open()
{
    if (!isMoneyBoxEnabled())
        return Route::None;
    const QString port = moneyBoxPort();
    // An empty port or "无" means no port. A port that fails to open gives None without falling
    // back to the printer.
    if (!port.isEmpty() && port != QStringLiteral("无"))
        return openOnSerialPort(port) ? Route::SerialPort : Route::None;
    return openCashDrawer(mainTicketPrinterName()) ? Route::Printer : Route::None;
}

bool openOnSerialPort(const QString &portName)
{
    QSerialPort port(portName);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
    const QByteArray bytes("open");
    const bool taken = port.write(bytes) == bytes.size();
    port.flush();
    // Success needs the whole write accepted and an empty write buffer after the flush.
    const bool written = taken && port.bytesToWrite() == 0;
    if (portObserver())
        portObserver()(port);
    port.close();
    return written;
}

void setPortObserver(std::function<void(QSerialPort &port)> observer)
{
    portObserver() = std::move(observer);
}

} // namespace CashDrawer
