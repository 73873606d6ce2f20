#include "platform/vendorcall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

// One call on the lane, from start() until done has been called. The worker writes result and
// ends; the lane's thread reads it only after the worker's finished() has arrived. Everything else
// belongs to the lane's thread.
struct VendorCallLane::Call
{
    enum Phase { Waiting, Running, Ended };

    std::function<QString()> work;
    std::function<void(Outcome)> done;
    QPointer<QObject> context;
    bool hasContext = false;
    int limitMs = 0;
    Phase phase = Waiting;
    bool abandoned = false;
    QString result;
    QElapsedTimer started;
    QTimer *limit = nullptr;
    QMetaObject::Connection waitingForWorker;
};

VendorCallLane &VendorCallLane::lane(const QString &name)
{
    // Never destroyed: a worker past its limit may outlive every window.
    static auto *lanes = new QHash<QString, VendorCallLane *>;
    VendorCallLane *&found = (*lanes)[name];
    if (!found)
        found = new VendorCallLane(name);
    return *found;
}

VendorCallLane::VendorCallLane(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{ }

VendorCallLane::~VendorCallLane()
{
    // A worker still running keeps its thread object; it is not ended (see the header).
    if (m_worker)
        m_worker->setParent(nullptr);
}

VendorCallLane::Outcome VendorCallLane::run(std::function<QString()> work, int limitMs)
{
    QEventLoop loop;
    Outcome outcome = Refused;
    bool ended = false;
    start(std::move(work), limitMs, &loop, [&](Outcome callOutcome) {
        outcome = callOutcome;
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return outcome;
}

void VendorCallLane::start(
    std::function<QString()> work, int limitMs, QObject *context, std::function<void(Outcome)> done)
{
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    call->done = std::move(done);
    call->context = context;
    call->hasContext = context != nullptr;
    call->limitMs = qMax(0, limitMs);
    call->limit = new QTimer(this);
    call->limit->setSingleShot(true);
    call->limit->setTimerType(Qt::PreciseTimer); // a limit is a promise to the cashier, not a hint
    connect(call->limit, &QTimer::timeout, this, [this, call] { limitReached(call); });
    if (!m_worker) {
        launch(call);
        return;
    }
    // Calls waiting for the same worker are woken together; the first one takes the lane and the
    // others go on waiting, each up to its own limit.
    call->waitingForWorker = connect(this, &VendorCallLane::workerFinished, this, [this, call] {
        if (call->phase != Call::Waiting || m_worker)
            return;
        if (call->hasContext && !call->context)
            end(call, Refused); // its caller has gone: nobody waits for the answer any more
        else
            launch(call);
    });
    call->limit->start(call->limitMs);
}

void VendorCallLane::launch(const std::shared_ptr<Call> &call)
{
    disconnect(call->waitingForWorker);
    call->phase = Call::Running;
    call->started.start();
    QThread *worker = QThread::create([call] { call->result = call->work(); });
    m_worker = worker;
    connect(worker, &QThread::finished, this, [this, worker, call] {
        worker->deleteLater();
        if (m_worker == worker)
            m_worker = nullptr;
        if (call->abandoned)
            qWarning("%s: a call that ran past its time limit ended after %lld ms: %s",
                qUtf8Printable(m_name), static_cast<long long>(call->started.elapsed()),
                qUtf8Printable(call->result));
        else
            end(call, Finished);
        // After the caller has had its answer, so that what it did with it comes before the next
        // call on the lane starts.
        emit workerFinished();
    });
    // Restarted: a call that waited for the lane still gets its whole limit.
    call->limit->start(call->limitMs);
    worker->start();
}

void VendorCallLane::limitReached(const std::shared_ptr<Call> &call)
{
    if (call->phase == Call::Waiting) {
        qWarning("%s: the previous call is still running; this call was not started",
            qUtf8Printable(m_name));
        end(call, Refused);
    } else if (call->phase == Call::Running) {
        call->abandoned = true;
        qWarning("%s: a call ran past its time limit of %d ms; it is left to finish on its own",
            qUtf8Printable(m_name), call->limitMs);
        end(call, TimedOut);
    }
}

void VendorCallLane::end(const std::shared_ptr<Call> &call, Outcome outcome)
{
    disconnect(call->waitingForWorker);
    call->phase = Call::Ended;
    call->limit->stop();
    call->limit->deleteLater();
    call->limit = nullptr;
    // The work (and what it holds of the caller's) goes with the call; the worker keeps its own
    // copy of call for as long as it runs.
    auto done = std::move(call->done);
    if (done && (!call->hasContext || call->context))
        done(outcome);
}
