// The bank-card terminal of the "新大陆" kind, driven through its vendor library "newlandusb.dll":
// one call per step (USB time-out, port, terminal query, sale, void, settlement). Amounts go to
// the terminal as 12 digits of fen; its answer is a fixed-width text. NewLand_API_Thread runs one
// transaction on a thread of its own; NewLandBankTerminal is this make behind the till's
// bank-terminal interface, its transactions on the terminal lane.
#pragma once

#include "devices/BankTerminal.h"
#include "devices/VendorEntryPoints.h"

#include <QByteArray>
#include <QString>
#include <QThread>

struct NewLandResponse
{
    bool success = false;
    // The answer text cut by position: 2, 6, 12, 12, 14, 6, 19 and 14 characters.
    QByteArray part1;
    QByteArray traceNumber; // the terminal's trace number, sent back to void the payment
    QByteArray part3;
    QByteArray part4;
    QByteArray part5;
    QByteArray part6;
    QByteArray cardNumber;
    QByteArray part8;

    // Fills the texts from an answer, padded with '0' to 85 characters; characters after the
    // 85th are ignored.
    void parseAnswer(const QByteArray &answer);
};

class NewLandApi
{
public:
    NewLandApi();

    // Opens the port ("COM" and its number) and queries the terminal; whether both succeeded.
    bool setPort(const QString &port);
    // amount: yuan as text. Refused, with no library call, unless isBankAmount accepts it and its
    // first 12 characters come to 1 to 999999999999 fen.
    NewLandResponse sale(const QString &port, const QString &amount);
    // Sends the first 6 characters of the trace number.
    NewLandResponse voidSale(const QString &port, const QString &oldTraceNumber);
    // Only success is set.
    NewLandResponse settle(const QString &port);
    // One transaction by NewLand_API_Thread's mode numbers (1 read port: only success is set, 2
    // sale, 3 void, 4 settlement); any other mode answers a failure without a call.
    NewLandResponse transaction(
        int mode, const QString &port, const QString &amount, const QString &oldTraceNumber);

    // The 12-digit fen text sent for an amount; empty when the amount is refused.
    static QByteArray amountText(const QString &amount);

private:
    bool opened = false;
    NewLandSetUsbTimeOutFn NewLand_SetUsbTimeOut = nullptr;
    NewLandSetPortFn NewLand_SetPort = nullptr;
    NewLandGetPosInfoFn NewLand_GetPosInfo = nullptr;
    NewLandSaleFn NewLand_Sale = nullptr;
    NewLandVoidFn NewLand_Void = nullptr;
    NewLandSettleFn NewLand_Settle = nullptr;
};

class NewLand_API_Thread : public QThread
{
    Q_OBJECT

public:
    explicit NewLand_API_Thread(QObject *parent = nullptr);

    void setReadPortMode(const QString &port);
    void setSaleMode(const QString &port, const QString &amount);
    void setVoidMode(const QString &port, const QString &oldTraceNumber);
    void setSettleMode(const QString &port);

signals:
    // Points to a NewLandResponse valid while the signal is delivered: connect it blocking and
    // copy the record.
    void returnRequestResult(void *responseData);

protected:
    void run() override;

private:
    int mode = 0; // 0 none, 1 read port, 2 sale, 3 void, 4 settlement
    NewLandApi api;
    QString port;
    QString amount;
    QString oldTraceNumber;
};

class NewLandBankTerminal : public BankTerminal
{
    Q_OBJECT

public:
    static const QString TYPE; // "新大陆"

    explicit NewLandBankTerminal(QObject *parent = nullptr);

    QString type() const override { return TYPE; }
    QString portFailureText() const override;
    // A refund voids the payment by its trace number only: the terminal takes no amount for it.
    void start(const BankTerminalRequest &request) override;
};
