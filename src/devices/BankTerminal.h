// A bank-card terminal, whichever make it is: one operation at a time (port check, sale, refund,
// settlement), run off the GUI thread, its result reported by finished() on the thread that
// started it. The wait dialog (POS_Dlg_Bank_Universal) drives this interface only; the makes are
// "通联支付" (TlBankTerminal) and "新大陆" (NewLandBankTerminal), and tests install a fake through
// setFactory.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

struct BankTerminalRequest
{
    enum Operation { ReadPort = 1, Sale = 2, Refund = 3, Settle = 4 };

    Operation operation = ReadPort;
    QString port; // "COM" and its number, as the device settings hold it
    QString amount; // yuan as plain decimal text (sale and refund)
    QString oldTraceNumber; // the terminal's trace number of the payment a refund gives back
};

struct BankTerminalResult
{
    bool success = false;
    QString message; // the terminal's own explanation; empty when it gives none
    QString traceNumber;
    QString cardNumber;
};

class BankTerminal : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<BankTerminal>(const QString &type)>;

    // The terminal of that type text, or null when the type names no make the till drives.
    static std::unique_ptr<BankTerminal> create(const QString &type);
    // Replaces create's choice (tests); an empty factory restores the makes.
    static void setFactory(Factory factory);

    // The type text of the device settings that chooses this terminal.
    virtual QString type() const = 0;
    // The failure text of a port check that failed.
    virtual QString portFailureText() const = 0;
    // Starts the operation; finished() follows exactly once, unless the terminal object goes
    // first (its result is then dropped). Call only while no operation runs.
    virtual void start(const BankTerminalRequest &request) = 0;

    // A worker still handing over its answer is let go; the answer is dropped.
    ~BankTerminal() override;

signals:
    void finished(const BankTerminalResult &result);

protected:
    explicit BankTerminal(QObject *parent = nullptr);

    // Runs the operation's worker thread, which deletes itself once it has ended. Its answer is
    // connected blocking to this object (it lives only while the signal is delivered).
    void startWorker(QThread *worker);

private:
    QPointer<QThread> m_worker;
};

Q_DECLARE_METATYPE(BankTerminalResult)
