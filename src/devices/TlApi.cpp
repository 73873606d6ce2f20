/*
 * Speaks to the bank terminal through '^'-joined texts. TL_FieldText keeps one value per name of a
 * static table, and the request and response classes each supply their own table. exchange fills a
 * template request with the amount and trace number, passes its text to the library's Trans_Str,
 * and parses the answer into a response. transaction picks the exchange by mode number.
 * TL_API_Thread and TlBankTerminal both go through transaction and responseText, so both see at
 * most 1020 bytes of the answer. TlBankTerminal parses those bytes again into a
 * BankTerminalResult.
 */
#include "devices/TlApi.h"

#include "core/logging.h"
#include "devices/BankAmount.h"
#include "devices/VendorLibrary.h"

#include <QTextCodec>
#include <cstring>
#include <exception>

namespace {

const char SEPARATOR = '^';
// 19 separators make the request's 20 fields; 36 make the response's 37.
const int REQUEST_SEPARATORS = 19;
const int RESPONSE_SEPARATORS = 36;
// The longest response text handed on; the fields the till reads lie well inside it.
const int RESPONSE_LIMIT = 1020;

// Each template must pass the 19-separator check, or the request stays all empty. The pieces fill
// the fields in order: CardType "01", three empty fields, then TransType "2" for a sale.
const char SALE_TEMPLATE[] = "01^^^^2^^^^^^^^^^^^^^^";
const char REFUND_TEMPLATE[] = "01^^^^3^^^^^^^^^^^^^^^";
const char SETTLE_TEMPLATE[] = "01^^^^14^^^^^^^^^^^^^^^";
const char READ_PORT_TEMPLATE[] = "01^^^^127^^^^^^^^^^^^^^^";

QList<QByteArray> nameList(std::initializer_list<const char *> names)
{
    QList<QByteArray> list;
    for (const char *name : names)
        list.append(QByteArray(name));
    return list;
}

// The terminal writes its texts in the Chinese code page of the Windows tills it was made for,
// whatever this system's own code page is.
QString terminalText(const QByteArray &bytes)
{
    // The codec is looked up once per process; without a GBK codec the bytes are read as Latin-1.
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

} // namespace

// m_names points at a function-static table, which outlives every text; clear then creates one
// empty entry per name.
TL_FieldText::TL_FieldText(const QList<QByteArray> &names)
    : m_names(&names)
{
    clear();
}

TL_FieldText::~TL_FieldText() = default;

QByteArray TL_FieldText::toString() const
{
    QByteArray text;
    // Every field is written, empty or not, so 20 names always give 19 separators.
    for (int i = 0; i < m_names->size(); ++i) {
        if (i > 0)
            text.append(SEPARATOR);
        text.append(m_values.value(m_names->at(i)));
    }
    return text;
}

QByteArray TL_FieldText::value(const QByteArray &name) const
{
    return m_values.value(name);
}

void TL_FieldText::setValue(const QByteArray &name, const QByteArray &value)
{
    if (m_values.contains(name))
        m_values.insert(name, value);
}

void TL_FieldText::clear()
{
    m_values.clear();
    for (const QByteArray &name : *m_names)
        m_values.insert(name, QByteArray(""));
}

TL_RequestData::TL_RequestData(const char *text)
    : TL_FieldText(fieldNames())
{
    // A text that fromString refuses leaves every field empty.
    if (text)
        fromString(QByteArray(text));
}

bool TL_RequestData::fromString(const QByteArray &text)
{
    // The exact count makes split return exactly 20 pieces, so names().at(i) stays inside the
    // table.
    if (text.count(SEPARATOR) != REQUEST_SEPARATORS)
        return false;
    const QList<QByteArray> pieces = text.split(SEPARATOR);
    for (int i = 0; i < pieces.size(); ++i)
        setValue(names().at(i), pieces.at(i));
    return true;
}

const QList<QByteArray> &TL_RequestData::fieldNames()
{
    static const QList<QByteArray> names = nameList({ "CardType", "PosNumber", "StoreNumber",
        "Operator", "TransType", "Amount", "OldTraceNumber", "TransCheck", "Memo",
        "HostserialNumber", "TransDate", "CardNumber", "ExpireDate", "AuthNumber", "ProductNumber",
        "PayActivity", "PhoneNumber", "ESecuritiesName", "ESecuritiesNumber", "ECardNumber" });
    return names;
}

TL_ResponseData::TL_ResponseData(const char *text)
    : TL_FieldText(fieldNames())
{
    if (text)
        fromString(QByteArray(text));
}

bool TL_ResponseData::fromString(const QByteArray &text)
{
    if (!text.contains(SEPARATOR))
        return false;
    clear();
    // The first fields take the pieces before each separator; the next one takes the rest, which
    // still holds separators when the terminal sent more fields than the table has.
    int start = 0;
    int field = 0;
    // With two separators, AuthNumber and BalanceAmount take the first two pieces, BatchNumber
    // takes the rest, and the other fields stay empty from clear.
    for (; field < RESPONSE_SEPARATORS; ++field) {
        const int separator = text.indexOf(SEPARATOR, start);
        if (separator < 0)
            break;
        setValue(names().at(field), text.mid(start, separator - start));
        start = separator + 1;
    }
    // field is at most 36 here, the last index of the 37 names.
    setValue(names().at(field), text.mid(start));
    return true;
}

const QList<QByteArray> &TL_ResponseData::fieldNames()
{
    static const QList<QByteArray> names = nameList({ "AuthNumber", "BalanceAmount", "BatchNumber",
        "CardBack", "CardName", "CardNumber", "CardType", "ExpireDate", "HostserialNumber",
        "IssName", "IssNumber", "Memo", "MerchantName", "MerchantNumber", "OldTraceNumber",
        "OperatorNumber", "PosNumber", "PosTraceNumber", "ProductName", "ProductNumber", "RejCode",
        "RejCodeExplain", "ShopNumber", "TerminalNumber", "Tips", "Total", "Amount", "TransCheck",
        "TransDate", "TransTime", "TransType", "ProductId", "PayActivity", "PhoneNumber",
        "ESecuritiesName", "ESecuritiesNumber", "ECardNumber" });
    return names;
}

TlApi::TlApi()
{
    // A missing library or entry leaves api null, so every exchange answers the all-empty response
    // without a call.
    VendorLibrary library(QStringLiteral("tlzf.dll"));
    api = library.entry<TlTransStrFn>("Trans_Str");
}

TL_ResponseData TlApi::readPortInfo()
{
    return exchange(READ_PORT_TEMPLATE);
}

TL_ResponseData TlApi::sale(const QString &amount)
{
    // A refused amount makes no call at all and reads as a failure.
    if (!isBankAmount(amount))
        return TL_ResponseData();
    return exchange(SALE_TEMPLATE, amount);
}

TL_ResponseData TlApi::refund(const QString &amount, const QString &oldTraceNumber)
{
    // A separator in either text would shift the fields of the request.
    if (!isBankAmount(amount) || oldTraceNumber.contains(QLatin1Char(SEPARATOR)))
        return TL_ResponseData();
    // Any caret check on the amount is left to isBankAmount.
    return exchange(REFUND_TEMPLATE, amount, oldTraceNumber);
}

TL_ResponseData TlApi::settle()
{
    return exchange(SETTLE_TEMPLATE);
}

TL_ResponseData TlApi::transaction(int mode, const QString &amount, const QString &oldTraceNumber)
{
    switch (mode) {
    case 1:
        return readPortInfo();
    case 2:
        return sale(amount);
    case 3:
        return refund(amount, oldTraceNumber);
    case 4:
        return settle();
    default:
        return TL_ResponseData();
    }
}

QByteArray TlApi::responseText(const TL_ResponseData &response)
{
    // The cut keeps whole bytes and may split a multi-byte character at the end.
    return response.toString().left(RESPONSE_LIMIT);
}

TL_ResponseData TlApi::exchange(
    const char *requestTemplate, const QString &amount, const QString &oldTraceNumber)
{
    TL_RequestData request;
    request.fromString(QByteArray(requestTemplate));
    // An empty text keeps the template's own empty field, so the port read and the settlement send
    // their templates unchanged.
    if (!amount.isEmpty())
        request.setValue("Amount", amount.toUtf8());
    if (!oldTraceNumber.isEmpty())
        request.setValue("OldTraceNumber", oldTraceNumber.toUtf8());

    TL_ResponseData response;
    if (!api)
        return response;
    // A fault inside the vendor's library ends this transaction, never the till: the response
    // keeps what it holds (all empty), which the wait dialog shows as a failed terminal call.
    try {
        // The temporary text's bytes stay valid until the call's full expression ends.
        const char *answer = api(request.toString().constData());
        // The library owns the answer: copy it at once.
        if (answer)
            response.fromString(QByteArray(answer));
    } catch (const std::exception &error) {
        POS_LOG(QStringLiteral("银行卡终端调用异常:") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        POS_LOG(QStringLiteral("银行卡终端调用异常:未知错误"));
    }
    return response;
}

TL_API_Thread::TL_API_Thread(QObject *parent)
    : QThread(parent)
{ }

void TL_API_Thread::setReadPortMode()
{
    mode = 1;
}

void TL_API_Thread::setSaleMode(const QString &saleAmount)
{
    mode = 2;
    amount = saleAmount;
}

void TL_API_Thread::setRefundMode(const QString &refundAmount, const QString &traceNumber)
{
    mode = 3;
    amount = refundAmount;
    oldTraceNumber = traceNumber;
}

void TL_API_Thread::setSettleMode()
{
    mode = 4;
}

void TL_API_Thread::run()
{
    // mode must be set before start; with mode 0 the thread reports the all-empty response's text.
    const QByteArray text = TlApi::responseText(api.transaction(mode, amount, oldTraceNumber));
    // The zeroed buffer is 4 bytes longer than the longest text, so it always ends in NUL; it
    // lives on this thread's stack only until emit returns.
    char buffer[RESPONSE_LIMIT + 4] = {};
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()));
    emit returnRequestResult(buffer);
}

const QString TlBankTerminal::TYPE = QStringLiteral("通联支付");

TlBankTerminal::TlBankTerminal(QObject *parent)
    : BankTerminal(parent)
{ }

QString TlBankTerminal::portFailureText() const
{
    return QStringLiteral("设置串口号失败\n 硬件驱动程序错误，请联系POS客服~");
}

void TlBankTerminal::start(const BankTerminalRequest &request)
{
    // The operation numbers are the thread's mode numbers.
    runOnLane(request, [request] {
        // A new TlApi is made for each transaction, so the library entry is looked up again each
        // time.
        TlApi api;
        const QByteArray text = TlApi::responseText(
            api.transaction(request.operation, request.amount, request.oldTraceNumber));
        // The result is parsed from the same cut text the thread hands on, so both paths read the
        // same fields.
        return resultOf(TL_ResponseData(text.constData()));
    });
}

BankTerminalResult TlBankTerminal::resultOf(const TL_ResponseData &response)
{
    BankTerminalResult result;
    result.message = terminalText(response.value("RejCodeExplain"));
    // Only the exact text "00" counts as success; an all-empty response fails with an empty
    // message.
    result.success = response.value("RejCode") == "00";
    result.traceNumber = terminalText(response.value("PosTraceNumber"));
    result.cardNumber = terminalText(response.value("CardNumber"));
    return result;
}
