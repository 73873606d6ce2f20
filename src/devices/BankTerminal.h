// A bank-card terminal, whichever make it is: one operation at a time (port check, sale, refund,
// settlement), run off the GUI thread, its result reported by finished() on the thread that
// started it. The makes run their library's blocking call on the process-wide "terminal"
// VendorCallLane within a time limit of pos.ini: "devices/terminalCallTimeoutSeconds" (120 s, the
// cardholder acts) for a sale, refund or settlement, "devices/vendorCallTimeoutSeconds" (60 s) for
// a port check. A call past its limit ends as failed, telling the cashier to check the terminal
// before taking the money again; the call itself goes on and its late result is logged. The next
// operation waits for it up to its own limit, else it fails unsent. The wait dialog
// (POS_Dlg_Bank_Universal) drives this interface only; the makes are "通联支付" (TlBankTerminal)
// and "新大陆" (NewLandBankTerminal), and tests install a fake through setFactory.
#pragma once

#include <QObject>
#include <QString>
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

    // An operation still running is let go; its answer is dropped.
    ~BankTerminal() override;

    // How long an operation may take, in ms (see above).
    static int timeLimitMs(BankTerminalRequest::Operation operation);

signals:
    void finished(const BankTerminalResult &result);

protected:
    explicit BankTerminal(QObject *parent = nullptr);

    // Runs call, the make's blocking library exchange for request, on the terminal lane's
    // worker; then finished() with its result, or with a failure when it ran past its limit or an
    // earlier operation still held the terminal.
    void runOnLane(const BankTerminalRequest &request, std::function<BankTerminalResult()> call);
};

Q_DECLARE_METATYPE(BankTerminalResult)
