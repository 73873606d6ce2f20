// Calls into a vendor's library (a bank-card terminal, the wallet payment service) block until the
// device or the service answers, and cannot be withdrawn. A VendorCallLane runs such calls one at
// a time, each on a worker thread of its own, for at most a time limit each. The caller either
// waits with the GUI responsive (run(): a local event loop, for callers behind the modal wait UI
// of an operation the cashier started) or goes on and is called back (start()).
//
// A call past its limit ends for the caller as TimedOut. Its worker is left to finish on its own:
// ending a thread inside a vendor library could leave the device, the library or the process
// broken. When it does finish, its result text is logged as a late result. The next call on the
// lane first waits for that worker, up to the new call's own limit; when it is still running then,
// the new call is Refused without being started. A call that runs gets its whole limit.
//
// Use on the GUI thread only. The lane keeps its worker's bookkeeping for as long as the worker
// runs, so a lane is meant to live as long as the process (see lane()).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;

class VendorCallLane : public QObject
{
    Q_OBJECT

public:
    enum Outcome { Finished, TimedOut, Refused };

    // The process-wide lane of that name ("terminal", "wallet"), made on first use.
    static VendorCallLane &lane(const QString &name);

    explicit VendorCallLane(const QString &name, QObject *parent = nullptr);
    ~VendorCallLane() override;

    // Runs work on a worker thread and waits for it at most limitMs. work returns a short text of
    // its result for the log (no secrets), used only when the call ends after its limit.
    Outcome run(std::function<QString()> work, int limitMs);
    // The same without waiting: done follows once, on the lane's thread, with the call's outcome;
    // never from within start(). It is dropped when context (if given) has gone by then; a call
    // still waiting for the lane when its context goes is never started.
    void start(std::function<QString()> work, int limitMs, QObject *context,
        std::function<void(Outcome)> done);

    // A worker (on time or late) is still running.
    bool isBusy() const { return m_worker != nullptr; }

signals:
    // A worker has finished, on time or late.
    void workerFinished();

private:
    struct Call;
    void launch(const std::shared_ptr<Call> &call);
    void limitReached(const std::shared_ptr<Call> &call);
    void end(const std::shared_ptr<Call> &call, Outcome outcome);

    QString m_name;
    QThread *m_worker = nullptr;
};
