// The sales screen's one-second timer duties. The tick counter starts at 0, so the first tick runs
// every duty; then
//   every 60 ticks  the held-order badge,
//   every tick      the clock,
//   every 600 ticks the upload load (the queue decides whether it is idle and the network up),
//   every 60 ticks  the one-request network test,
// in that order. The counter grows by one at the end of each tick.
//
// A duty may go on in the background (the network test waits for the cloud on its own thread):
// its runner says so, and the owner reports its end with finished(). A duty still running when its
// next turn comes is skipped for that tick; the tick's other duties run. A tick that arrives while
// the duties of another tick are being run (from inside a duty) is dropped and not counted.
#pragma once

#include <QSet>
#include <QVector>
#include <functional>

class BackgroundDuties
{
public:
    enum Duty { HeldOrders, Clock, UploadLoad, NetworkTest };
    // Runs one duty; true when it goes on in the background until finished(duty).
    using Runner = std::function<bool(Duty)>;

    // The duties of tick number `tick`, in the order they run.
    static QVector<Duty> dutiesOf(quint64 tick);

    explicit BackgroundDuties(Runner runner)
        : m_runner(std::move(runner))
    { }

    // Runs the duties of the current tick that are not still running, then counts it.
    void tick();
    // A duty that went on in the background has ended.
    void finished(Duty duty) { m_running.remove(duty); }
    bool isRunning(Duty duty) const { return m_running.contains(duty); }

    quint64 tickCount() const { return m_tick; }
    // For tests: the number the next tick runs as.
    void setTickCount(quint64 tick) { m_tick = tick; }

private:
    Runner m_runner;
    quint64 m_tick = 0;
    bool m_ticking = false;
    QSet<Duty> m_running;
};
