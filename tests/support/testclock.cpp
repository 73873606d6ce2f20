/*
 * Installs a now-function on PosClock that reads a mutex-guarded time held in shared state. The
 * lambda holds its own shared_ptr, so the state lives as long as the installed function; the
 * destructor removes that function.
 */
#include "support/testclock.h"

#include <QMutex>

struct TestClock::State
{
    QMutex mutex;
    QDateTime now;
};

TestClock::TestClock(const QDateTime &start)
    : m_state(std::make_shared<State>())
{
    m_state->now = start;
    std::shared_ptr<State> state = m_state;
    PosClock::setNowFunction([state] {
        QMutexLocker lock(&state->mutex);
        return state->now;
    });
}

TestClock::~TestClock()
{
    PosClock::setNowFunction(nullptr);
}

void TestClock::set(const QDateTime &now)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->now = now;
}

void TestClock::advanceMSecs(qint64 msecs)
{
    QMutexLocker lock(&m_state->mutex);
    // Moves the pinned time forward; from 12:34:56, advanceMSecs(1500) gives 12:34:57.500.
    m_state->now = m_state->now.addMSecs(msecs);
}

QDateTime TestClock::now() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->now;
}
