// Pins the till's clock for the life of the object; the test may move it.
#pragma once

#include "core/clock.h"

#include <QDateTime>
#include <memory>

class TestClock
{
public:
    explicit TestClock(const QDateTime &start);
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    void set(const QDateTime &now);
    void advanceMSecs(qint64 msecs);
    QDateTime now() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
