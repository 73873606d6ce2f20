// The bank-card terminal of the "通联支付" kind, driven through its vendor library "tlzf.dll" and
// its one call Trans_Str: a request of 20 fields joined by '^' goes in, a response of up to 37
// fields joined the same way comes back. TL_API_Thread runs one transaction on a thread of its own;
// TlBankTerminal is this make behind the till's bank-terminal interface, its transactions on the
// terminal lane.
#pragma once

#include "devices/BankTerminal.h"
#include "devices/VendorEntryPoints.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QThread>

// Named fields of one text of the exchange, every field of its table present (empty at first).
class TL_FieldText
{
public:
    virtual ~TL_FieldText();

    // The values of all fields in table order, joined by '^'.
    QByteArray toString() const;
    // Empty for a name outside the table.
    QByteArray value(const QByteArray &name) const;
    // A name outside the table is ignored.
    void setValue(const QByteArray &name, const QByteArray &value);
    void clear();

protected:
    explicit TL_FieldText(const QList<QByteArray> &names);
    const QList<QByteArray> &names() const { return *m_names; }

private:
    const QList<QByteArray> *m_names;
    QMap<QByteArray, QByteArray> m_values;
};

// A request: CardType, PosNumber, ..., TransType, Amount, OldTraceNumber, ..., ECardNumber.
class TL_RequestData : public TL_FieldText
{
public:
    // A null text stands for the all-empty request.
    explicit TL_RequestData(const char *text = nullptr);
    // Accepts exactly 19 separators; false (and nothing changed) otherwise.
    bool fromString(const QByteArray &text);
    static const QList<QByteArray> &fieldNames();
};

// A response: AuthNumber, ..., PosTraceNumber, ..., RejCode, RejCodeExplain, ..., ECardNumber.
class TL_ResponseData : public TL_FieldText
{
public:
    // A null text stands for the all-empty response.
    explicit TL_ResponseData(const char *text = nullptr);
    // Refuses (false, nothing changed) a text without separator. Otherwise the first fields take
    // the pieces in order; the 37th takes the rest, separators included, when there are more.
    bool fromString(const QByteArray &text);
    static const QList<QByteArray> &fieldNames();
};

// The library's one call. A missing library or entry, or a call that throws inside the library
// (logged), makes the exchange answer the all-empty response, which reads as a failure.
class TlApi
{
public:
    TlApi();

    TL_ResponseData readPortInfo();
    // amount: yuan as text, sent as it stands; an amount that isBankAmount refuses is not sent.
    TL_ResponseData sale(const QString &amount);
    // A trace number holding the field separator is not sent either.
    TL_ResponseData refund(const QString &amount, const QString &oldTraceNumber);
    TL_ResponseData settle();
    // One transaction by TL_API_Thread's mode numbers (1 read port, 2 sale, 3 refund, 4
    // settlement); any other mode answers the all-empty response without a call.
    TL_ResponseData transaction(int mode, const QString &amount, const QString &oldTraceNumber);
    // A response's text as it is handed on: cut to its first 1020 bytes.
    static QByteArray responseText(const TL_ResponseData &response);

private:
    TL_ResponseData exchange(const char *requestTemplate, const QString &amount = QString(),
        const QString &oldTraceNumber = QString());

    TlTransStrFn api = nullptr;
};

class TL_API_Thread : public QThread
{
    Q_OBJECT

public:
    explicit TL_API_Thread(QObject *parent = nullptr);

    void setReadPortMode();
    void setSaleMode(const QString &amount);
    void setRefundMode(const QString &amount, const QString &oldTraceNumber);
    void setSettleMode();

signals:
    // The NUL-terminated response text (at most 1020 bytes), valid while the signal is delivered:
    // connect it blocking and copy what you keep.
    void returnRequestResult(void *responseData);

protected:
    void run() override;

private:
    TlApi api;
    int mode = 0; // 0 none, 1 read port, 2 sale, 3 refund, 4 settlement
    QString amount;
    QString oldTraceNumber;
};

class TlBankTerminal : public BankTerminal
{
    Q_OBJECT

public:
    static const QString TYPE; // "通联支付"

    explicit TlBankTerminal(QObject *parent = nullptr);

    QString type() const override { return TYPE; }
    QString portFailureText() const override;
    void start(const BankTerminalRequest &request) override;

    // The result a response text reports: "RejCode" "00" is success; the explanation, trace and
    // card number are read in the terminal's Chinese code page.
    static BankTerminalResult resultOf(const TL_ResponseData &response);
};
