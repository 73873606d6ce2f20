/*
 * Formats two lines into the display's byte stream and writes it to a serial port opened for that
 * one call, unless a hook set through setLedDisplayFunction takes the call instead.
 */
#include "devices/LedDisplay.h"

#include <QSerialPort>
#include <QTextCodec>

namespace {

const int LINE_WIDTH = 20;
const int WRITE_WAIT_MS = 1000;

// A function-local static, so the hook exists before first use; while it holds a function, the
// serial port is never touched.
std::function<void(const QString &, const QString &, const QString &)> &replacement()
{
    static std::function<void(const QString &, const QString &, const QString &)> function;
    return function;
}

QByteArray displayLine(const QString &text)
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    // Example: "合计" is padded to 20 characters, which GBK makes 22 bytes, so the final cut drops
    // two trailing spaces.
    const QString fitted = text.left(LINE_WIDTH).leftJustified(LINE_WIDTH, QLatin1Char(' '));
    return gbk->fromUnicode(fitted).left(LINE_WIDTH);
}

} // namespace

QByteArray ledDisplayBytes(const QString &line1, const QString &line2)
{
    return QByteArray(1, '\x0c') + displayLine(line1) + QByteArrayLiteral("\r\n")
        + displayLine(line2);
}

void showOnLedDisplay(const QString &portName, const QString &line1, const QString &line2)
{
    if (replacement()) {
        replacement()(portName, line1, line2);
        return;
    }
    QSerialPort port(portName);
    if (!port.open(QIODevice::WriteOnly))
        return;
    port.setBaudRate(QSerialPort::Baud9600);
    port.write(ledDisplayBytes(line1, line2));
    port.flush();
    // Loops until every byte has left, and stops early once a one-second wait ends without
    // progress.
    while (port.bytesToWrite() > 0 && port.waitForBytesWritten(WRITE_WAIT_MS)) { }
    port.close();
}

void setLedDisplayFunction(
    std::function<void(const QString &portName, const QString &line1, const QString &line2)>
        ledFunction)
{
    replacement() = std::move(ledFunction);
}

void showSaleOnLedDisplay(const QString &portName, const SaleState &sale)
{
    showOnLedDisplay(portName, sale.countText(), sale.receivable().text());
}
