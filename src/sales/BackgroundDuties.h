// The sales screen's one-second timer duties. The tick counter starts at 0, so the first tick runs
// every duty; then
//   every 60 ticks  the held-order badge,
//   every tick      the clock,
//   every 600 ticks the upload load (the queue decides whether it is idle and the network up),
//   every 60 ticks  the one-request network test,
// in that order. The counter grows by one at the end of each tick.
//
// The duties wait for the network in nested event loops, where the timer goes on firing: a tick
// that arrives while one is running is dropped (and not counted), so a slow network test never
// starts the same duties again underneath itself.
#pragma once

#include <QVector>
#include <functional>

class BackgroundDuties
{
public:
    enum Duty { HeldOrders, Clock, UploadLoad, NetworkTest };
    using Runner = std::function<void(Duty)>;

    // The duties of tick number `tick`, in the order they run.
    static QVector<Duty> dutiesOf(quint64 tick);

    explicit BackgroundDuties(Runner runner)
        : m_runner(std::move(runner))
    { }

    // Runs the duties of the current tick, then counts it.
    void tick();

    quint64 tickCount() const { return m_tick; }
    // For tests: the number the next tick runs as.
    void setTickCount(quint64 tick) { m_tick = tick; }

private:
    Runner m_runner;
    quint64 m_tick = 0;
    bool m_running = false;
};
