// The member-card reader as the rest of the till sees it: a worker thread that, in read mode,
// repeats one read attempt (wait for a card, authenticate the sector, read its first block) and
// reports every attempt through returnResult until one succeeds. The device implementation derives
// from this class and runs its attempts in run(); tests use a fake.
//
// Stopping is cooperative: stop() asks the thread to end and waits a bounded time. A reader checks
// stopRequested() between attempts and waits for a card through pauseUnlessStopped(), so a stop is
// seen within one poll. A reader still stuck in the device after the bound is never terminated
// (that can leave the device or its port in an undefined state): it is detached from its owner and
// deletes itself once it ends.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <functional>

class POS_CardReader : public QThread
{
    Q_OBJECT

public:
    using Factory = std::function<POS_CardReader *(QObject *parent)>;

    explicit POS_CardReader(QObject *parent = nullptr);
    ~POS_CardReader() override;

    // How long one read attempt waits for a card, in milliseconds; -1 waits without limit. One
    // value for every reader of the process, set before a reader is started.
    static void setTimeOut(int msecs);
    static int timeOut();

    // Read mode: the reader's port number and the sector key as hex text.
    virtual void setReadMode(int port, const QString &key) = 0;

    // Asks the thread to end after its current step; returns at once.
    void requestStop();

    // Asks the thread to end and waits at most waitMsecs for it. True when it has ended (or never
    // ran). Otherwise the reader is taken from its parent and deletes itself when it ends, so the
    // owner may go away at once. Called on the thread that owns the object.
    bool stop(int waitMsecs);

    // A reader for this till, owned by parent; null when no reader implementation is installed.
    static POS_CardReader *create(QObject *parent);
    // Installs how readers are made (the device implementation, or a fake in tests). An empty
    // factory means no reader.
    static void setFactory(Factory factory);

signals:
    // One per attempt: whether the block was read, the reader's status text, and the block's text
    // (empty unless read).
    void returnResult(bool result, QString resultStr, QString data);

protected:
    bool stopRequested() const;
    // Sleeps up to msecs, waking early on a stop request. False when a stop was requested.
    bool pauseUnlessStopped(int msecs);

private:
    mutable QMutex m_stopMutex;
    QWaitCondition m_stopWake;
    bool m_stopRequested = false;
};
