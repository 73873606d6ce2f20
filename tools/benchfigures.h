// The figures the benchmarks report from a run's timings: median, 95th and 99th percentile and
// the slowest, each one of the measured values (no interpolation).
#pragma once

#include <QElapsedTimer>
#include <QVector>
#include <QtGlobal>
#include <algorithm>

struct BenchFigures
{
    double median = 0;
    double p95 = 0;
    double p99 = 0;
    double worst = 0;
};

inline BenchFigures benchFigures(QVector<double> ms)
{
    if (ms.isEmpty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto at
        = [&ms](int percent) { return ms.at(qMin(ms.size() - 1, ms.size() * percent / 100)); };
    return { ms.at(ms.size() / 2), at(95), at(99), ms.last() };
}

// The milliseconds each of `runs` calls of work took.
template<typename Work> QVector<double> benchTimed(int runs, Work work)
{
    QVector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms << timer.nsecsElapsed() / 1e6;
    }
    return ms;
}
