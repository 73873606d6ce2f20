#include "platform/vendorcall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

// What a worker and the GUI thread share. The worker writes result and ends; the GUI thread reads
// it only after the worker's finished() has arrived.
struct CallState
{
    QString result;
    bool abandoned = false; // GUI thread only
    QElapsedTimer started;
};

} // namespace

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

bool VendorCallLane::waitUntilFree(int limitMs)
{
    if (!m_worker)
        return true;
    // finished() reaches the lane through the event queue, so it cannot be missed between the
    // check above and the loop below.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer); // a limit is a promise to the cashier, not a hint
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &VendorCallLane::workerFinished, &loop, &QEventLoop::quit);
    limit.start(qMax(0, limitMs));
    loop.exec();
    return m_worker == nullptr;
}

VendorCallLane::Outcome VendorCallLane::run(std::function<QString()> work, int limitMs)
{
    if (!waitUntilFree(limitMs)) {
        qWarning("%s: the previous call is still running; this call was not started",
            qUtf8Printable(m_name));
        return Refused;
    }
    auto state = std::make_shared<CallState>();
    state->started.start();
    QThread *worker = QThread::create([work = std::move(work), state] { state->result = work(); });
    m_worker = worker;
    connect(worker, &QThread::finished, this, [this, worker, state] {
        worker->deleteLater();
        if (m_worker == worker)
            m_worker = nullptr;
        if (state->abandoned)
            qWarning("%s: a call that ran past its time limit ended after %lld ms: %s",
                qUtf8Printable(m_name), static_cast<long long>(state->started.elapsed()),
                qUtf8Printable(state->result));
        emit workerFinished();
    });
    worker->start();
    if (waitUntilFree(limitMs))
        return Finished;
    state->abandoned = true;
    qWarning("%s: a call ran past its time limit of %d ms; it is left to finish on its own",
        qUtf8Printable(m_name), limitMs);
    return TimedOut;
}
