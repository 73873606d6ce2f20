/*
 * Holds the reader time-out and the factory, both shared by the whole process, plus a stop flag
 * for each reader. requestStop sets that flag under m_stopMutex and wakes any thread sleeping in
 * pauseUnlessStopped, so a reader's wait ends at once instead of at the end of its pause.
 */
#include "devices/POS_CardReader.h"

#include <QAtomicInt>

namespace {

// 5000 ms until setTimeOut changes it.
QAtomicInt readerTimeOut(5000);

QMutex factoryMutex;
POS_CardReader::Factory &factory()
{
    // The factory is copied out under the lock in create, so it runs with the mutex released.
    static POS_CardReader::Factory instance;
    return instance;
}

} // namespace

POS_CardReader::POS_CardReader(QObject *parent)
    : QThread(parent)
{ }

POS_CardReader::~POS_CardReader() = default;

void POS_CardReader::setTimeOut(int msecs)
{
    readerTimeOut.storeRelaxed(msecs);
}

int POS_CardReader::timeOut()
{
    return readerTimeOut.loadRelaxed();
}

void POS_CardReader::requestStop()
{
    QMutexLocker lock(&m_stopMutex);
    m_stopRequested = true;
    m_stopWake.wakeAll();
}

bool POS_CardReader::stop(int waitMsecs)
{
    requestStop();
    // A negative wait becomes 0, which only checks.
    if (wait(static_cast<unsigned long>(qMax(0, waitMsecs))))
        return true;

    // Still inside the device: let it finish on its own rather than kill it mid-call.
    setParent(nullptr);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // finished may already have fired between wait() and connect(); this covers that case.
    if (isFinished())
        deleteLater();
    return false;
}

POS_CardReader *POS_CardReader::create(QObject *parent)
{
    Factory make;
    {
        QMutexLocker lock(&factoryMutex);
        make = factory();
    }
    return make ? make(parent) : nullptr;
}

void POS_CardReader::setFactory(Factory newFactory)
{
    QMutexLocker lock(&factoryMutex);
    factory() = std::move(newFactory);
}

bool POS_CardReader::stopRequested() const
{
    QMutexLocker lock(&m_stopMutex);
    return m_stopRequested;
}

bool POS_CardReader::pauseUnlessStopped(int msecs)
{
    QMutexLocker lock(&m_stopMutex);
    if (!m_stopRequested)
        m_stopWake.wait(&m_stopMutex, static_cast<unsigned long>(qMax(0, msecs)));
    return !m_stopRequested;
}
