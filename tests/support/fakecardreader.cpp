/*
 * Runs a fake reader thread that the test drives through a mutex-guarded queue of attempts and two
 * semaphores. Each pass of run() takes one attempt, emits returnResult for it and ends the thread
 * after a successful one; with nothing queued it pauses briefly and looks again. A requested hang
 * makes the thread signal m_hung and block on m_released, ignoring stop requests. The factory
 * installs a creator that keeps QPointers to every reader, so the test can reach them and cleanup
 * can release and flush them.
 */
#include "support/fakecardreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// How often the fake looks for a presented card while waiting (a stop wakes it at once).
const int CARD_POLL_MS = 5;
} // namespace

FakeCardReader::FakeCardReader(QObject *parent)
    : POS_CardReader(parent)
{ }

FakeCardReader::~FakeCardReader()
{
    // Stop, then release, then wait: without the release, a thread blocked in the fake device call
    // would never reach its stop check.
    requestStop();
    release();
    wait();
}

void FakeCardReader::setReadMode(int port, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_port = port;
    m_key = key;
    // run() reads only in mode 1 and returns at once in any other mode.
    m_mode = 1;
}

int FakeCardReader::port() const
{
    QMutexLocker lock(&m_mutex);
    return m_port;
}

QString FakeCardReader::key() const
{
    QMutexLocker lock(&m_mutex);
    return m_key;
}

int FakeCardReader::mode() const
{
    QMutexLocker lock(&m_mutex);
    return m_mode;
}

void FakeCardReader::presentCard(bool result, const QString &resultStr, const QString &data)
{
    QMutexLocker lock(&m_mutex);
    m_attempts.append({ result, resultStr, data });
}

void FakeCardReader::hangInDevice()
{
    QMutexLocker lock(&m_mutex);
    m_hang = true;
}

bool FakeCardReader::waitUntilHung(int timeoutMs)
{
    return m_hung.tryAcquire(1, timeoutMs);
}

void FakeCardReader::release()
{
    m_released.release();
}

int FakeCardReader::attemptsReported() const
{
    return m_reported.loadRelaxed();
}

void FakeCardReader::run()
{
    if (mode() != 1)
        return;
    while (!stopRequested()) {
        bool hang = false;
        Attempt attempt { false, QString(), QString() };
        bool presented = false;
        {
            QMutexLocker lock(&m_mutex);
            hang = m_hang;
            // The hang flag is consumed, so one hangInDevice() causes one hang; a queued attempt
            // stays for after the release.
            m_hang = false;
            if (!hang && !m_attempts.isEmpty()) {
                attempt = m_attempts.takeFirst();
                presented = true;
            }
        }
        if (hang) {
            m_hung.release();
            m_released.acquire();
            continue;
        }
        if (!presented) {
            pauseUnlessStopped(CARD_POLL_MS);
            continue;
        }
        // Counted before the emission, so the count already includes an attempt whose delivery is
        // still underway.
        m_reported.fetchAndAddRelaxed(1);
        emit returnResult(attempt.result, attempt.resultStr, attempt.data);
        if (attempt.result)
            return;
    }
}

FakeCardReaderFactory::FakeCardReaderFactory()
    : m_readers(std::make_shared<QList<QPointer<FakeCardReader>>>())
{
    auto readers = m_readers;
    POS_CardReader::setFactory([readers](QObject *parent) {
        auto *reader = new FakeCardReader(parent);
        readers->append(reader);
        return reader;
    });
}

FakeCardReaderFactory::~FakeCardReaderFactory()
{
    // The empty factory goes in first so that no new reader appears while existing ones are
    // released.
    POS_CardReader::setFactory({});
    for (const QPointer<FakeCardReader> &reader : qAsConst(*m_readers)) {
        if (reader)
            reader->release();
    }
    // Detached readers delete themselves once they end; give them the chance.
    QElapsedTimer waited;
    waited.start();
    auto anyLeft = [this] {
        for (const QPointer<FakeCardReader> &reader : qAsConst(*m_readers)) {
            // Only parentless readers are waited for; a reader with a parent is left to that
            // parent.
            if (reader && !reader->parent())
                return true;
        }
        return false;
    };
    while (anyLeft() && waited.elapsed() < 5000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
