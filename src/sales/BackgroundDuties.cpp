/*
 * dutiesOf picks a tick's duties from the counter's remainders, and tick() hands each one to the
 * runner, tracking background duties in m_running.
 */
#include "sales/BackgroundDuties.h"

QVector<BackgroundDuties::Duty> BackgroundDuties::dutiesOf(quint64 tick)
{
    QVector<Duty> duties;
    if (tick % 60 == 0)
        duties << HeldOrders;
    duties << Clock;
    if (tick % 600 == 0)
        duties << UploadLoad;
    if (tick % 60 == 0)
        duties << NetworkTest;
    return duties;
}

void BackgroundDuties::tick()
{
    if (m_ticking)
        return;
    m_ticking = true;
    // Example: tick 600 runs HeldOrders, Clock, UploadLoad and NetworkTest, while tick 61 runs
    // only Clock.
    for (const Duty duty : dutiesOf(m_tick)) {
        if (m_running.contains(duty))
            continue; // its last turn is still under way
        if (m_runner(duty))
            m_running.insert(duty);
    }
    ++m_tick;
    m_ticking = false;
}
