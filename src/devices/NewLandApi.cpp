/*
 * Drives this terminal make through entry points looked up in its vendor library. NewLandApi
 * resolves them when it is built, and each transaction first opens the port and queries the
 * terminal through setPort. It then makes one call that fills an answer buffer, which
 * NewLandResponse::parseAnswer cuts into fixed-width texts. transaction maps a mode number to one
 * of these operations. NewLand_API_Thread::run calls it with its stored mode, and
 * NewLandBankTerminal::start calls it with the request's operation inside a lane job that builds a
 * fresh NewLandApi each time.
 */
#include "devices/NewLandApi.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "devices/BankAmount.h"
#include "devices/VendorLibrary.h"

#include <cstring>

namespace {

// The field widths add up to this: 2+6+12+12+14+6+19+14 = 85.
const int ANSWER_LENGTH = 85;
// The buffer handed to the library leaves room beyond the 85 characters that are read, and its
// last byte is forced to zero after each call.
const int ANSWER_BUFFER = 128;
const int AMOUNT_DIGITS = 12;
const int TRACE_LENGTH = 6;
const qint64 MAX_FEN = 999999999999LL; // what 12 digits hold
// USB time-outs around opening the port: short while looking for the terminal, long for the
// transaction, in which the cardholder acts.
const int OPEN_TIME_OUT = 3;
const int TRANSACTION_TIME_OUT = 120;

// Fourteen digits, year through second, taken from PosClock and passed with every sale and void.
QByteArray dateTimeText()
{
    return PosClock::now().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
}

} // namespace

void NewLandResponse::parseAnswer(const QByteArray &answer)
{
    QByteArray text = answer.left(ANSWER_LENGTH);
    // Short answers are padded with '0' so that every mid() below gets its full width, including
    // an empty answer from a failed call; a 40-character answer, for example, gets 45 zeros.
    if (text.size() < ANSWER_LENGTH)
        text.append(QByteArray(ANSWER_LENGTH - text.size(), '0'));
    // Each offset is the previous offset plus its width; the card number, for example, starts at
    // 2+6+12+12+14+6 = 52.
    part1 = text.mid(0, 2);
    traceNumber = text.mid(2, 6);
    part3 = text.mid(8, 12);
    part4 = text.mid(20, 12);
    part5 = text.mid(32, 14);
    part6 = text.mid(46, 6);
    cardNumber = text.mid(52, 19);
    part8 = text.mid(71, 14);
}

NewLandApi::NewLandApi()
{
    // Every method below treats a null entry point as unavailable and fails without calling it.
    VendorLibrary library(QStringLiteral("newlandusb.dll"));
    NewLand_SetUsbTimeOut = library.entry<NewLandSetUsbTimeOutFn>("NewLand_SetUsbTimeOut");
    NewLand_SetPort = library.entry<NewLandSetPortFn>("NewLand_SetPort");
    NewLand_GetPosInfo = library.entry<NewLandGetPosInfoFn>("NewLand_GetPosInfo");
    NewLand_Sale = library.entry<NewLandSaleFn>("NewLand_Sale");
    NewLand_Void = library.entry<NewLandVoidFn>("NewLand_Void");
    NewLand_Settle = library.entry<NewLandSettleFn>("NewLand_Settle");
}

bool NewLandApi::setPort(const QString &port)
{
    // Without SetPort nothing can be opened, so the open state is cleared.
    if (!NewLand_SetPort) {
        opened = false;
        return false;
    }
    if (NewLand_SetUsbTimeOut)
        NewLand_SetUsbTimeOut(OPEN_TIME_OUT);
    QString number = port.trimmed();
    // "COM3" and " com3 " both become 3; text with no number gives 0 from toInt().
    if (number.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        number = number.mid(3);
    // A 0 return is success for both calls, and opened needs both of them.
    if (NewLand_SetPort(number.toInt()) == 0)
        opened = NewLand_GetPosInfo && NewLand_GetPosInfo() == 0;
    if (NewLand_SetUsbTimeOut)
        NewLand_SetUsbTimeOut(TRANSACTION_TIME_OUT);
    return opened;
}

QByteArray NewLandApi::amountText(const QString &amount)
{
    if (!isBankAmount(amount))
        return QByteArray();
    // Only the first 12 characters are converted to fen.
    const qint64 fen = toFen(amount.left(AMOUNT_DIGITS).toDouble());
    // Zero, negative amounts and amounts over 12 digits are refused.
    if (fen <= 0 || fen > MAX_FEN)
        return QByteArray();
    // A fen value of 1250, for example, is sent as "000000001250".
    return QByteArray::number(fen).rightJustified(AMOUNT_DIGITS, '0');
}

NewLandResponse NewLandApi::sale(const QString &port, const QString &amount)
{
    NewLandResponse response;
    const QByteArray fen = amountText(amount);
    if (fen.isEmpty())
        return response;
    // The amount is checked before the port, so a refused amount never touches the device.
    if (!setPort(port) || !NewLand_Sale)
        return response;
    // The buffer is zeroed so that an answer the library leaves unwritten parses as all '0' after
    // padding.
    char answer[ANSWER_BUFFER] = {};
    response.success = NewLand_Sale(dateTimeText().constData(), fen.constData(), answer) == 0;
    // This keeps QByteArray(answer) inside the buffer even when all 128 bytes are filled.
    answer[ANSWER_BUFFER - 1] = '\0';
    response.parseAnswer(QByteArray(answer));
    return response;
}

NewLandResponse NewLandApi::voidSale(const QString &port, const QString &oldTraceNumber)
{
    NewLandResponse response;
    if (!setPort(port) || !NewLand_Void)
        return response;
    // The 7 zeroed bytes keep a shorter trace number terminated: "123" is sent as "123" followed
    // by zeros.
    char trace[TRACE_LENGTH + 1] = {};
    const QByteArray traceText = oldTraceNumber.toUtf8().left(TRACE_LENGTH);
    std::memcpy(trace, traceText.constData(), static_cast<size_t>(traceText.size()));
    char answer[ANSWER_BUFFER] = {};
    response.success = NewLand_Void(dateTimeText().constData(), trace, answer) == 0;
    answer[ANSWER_BUFFER - 1] = '\0';
    response.parseAnswer(QByteArray(answer));
    return response;
}

NewLandResponse NewLandApi::settle(const QString &port)
{
    NewLandResponse response;
    if (!setPort(port) || !NewLand_Settle)
        return response;
    char answer[ANSWER_BUFFER] = {};
    // The answer is not parsed, so only success carries meaning.
    response.success = NewLand_Settle(answer) == 0;
    return response;
}

NewLandResponse NewLandApi::transaction(
    int mode, const QString &port, const QString &amount, const QString &oldTraceNumber)
{
    NewLandResponse response;
    switch (mode) {
    case 1:
        response.success = setPort(port);
        break;
    case 2:
        response = sale(port, amount);
        break;
    case 3:
        response = voidSale(port, oldTraceNumber);
        break;
    case 4:
        response = settle(port);
        break;
    // An unknown mode leaves success false.
    default:
        break;
    }
    return response;
}

NewLand_API_Thread::NewLand_API_Thread(QObject *parent)
    : QThread(parent)
{ }

void NewLand_API_Thread::setReadPortMode(const QString &portName)
{
    // The setters only store values; the caller starts the thread afterwards, and run reads them
    // on the worker thread.
    mode = 1;
    port = portName;
}

void NewLand_API_Thread::setSaleMode(const QString &portName, const QString &saleAmount)
{
    mode = 2;
    port = portName;
    amount = saleAmount;
}

void NewLand_API_Thread::setVoidMode(const QString &portName, const QString &traceNumber)
{
    mode = 3;
    port = portName;
    oldTraceNumber = traceNumber;
}

void NewLand_API_Thread::setSettleMode(const QString &portName)
{
    mode = 4;
    port = portName;
}

void NewLand_API_Thread::run()
{
    NewLandResponse response = api.transaction(mode, port, amount, oldTraceNumber);
    // response lives on run's stack, so the pointer is valid only while the emit lasts.
    emit returnRequestResult(&response);
}

const QString NewLandBankTerminal::TYPE = QStringLiteral("新大陆");

NewLandBankTerminal::NewLandBankTerminal(QObject *parent)
    : BankTerminal(parent)
{ }

QString NewLandBankTerminal::portFailureText() const
{
    return QStringLiteral("串口设置错误~");
}

void NewLandBankTerminal::start(const BankTerminalRequest &request)
{
    // The operation numbers are the thread's mode numbers; a refund voids by trace number only.
    runOnLane(request, [request] {
        // The request is captured by value, so it outlives start(); each job gets its own
        // NewLandApi.
        NewLandApi api;
        const NewLandResponse response = api.transaction(
            request.operation, request.port, request.amount, request.oldTraceNumber);
        BankTerminalResult result;
        result.success = response.success;
        // Fields from a padded answer come through as strings of '0'.
        result.traceNumber = QString::fromLatin1(response.traceNumber);
        result.cardNumber = QString::fromLatin1(response.cardNumber);
        return result;
    });
}
