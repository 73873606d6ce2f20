// Holds every thread of the global thread pool for the life of the object, so that work started
// on it meanwhile (the reading of the goods search texts) waits until the object goes. Shows what
// the GUI thread does without that work.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

class PoolBlocker
{
public:
    PoolBlocker()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
        , m_state(std::make_shared<State>())
    {
        for (int i = 0; i < m_count; ++i) {
            // The tasks share the semaphores: a task may still be leaving acquire() when the
            // object is gone.
            const std::shared_ptr<State> state = m_state;
            QThreadPool::globalInstance()->start([state] {
                state->started.release();
                state->release.acquire();
            });
        }
        m_state->started.acquire(m_count);
    }
    ~PoolBlocker() { m_state->release.release(m_count); }
    PoolBlocker(const PoolBlocker &) = delete;
    PoolBlocker &operator=(const PoolBlocker &) = delete;

private:
    struct State
    {
        QSemaphore started;
        QSemaphore release;
    };
    const int m_count;
    std::shared_ptr<State> m_state;
};
