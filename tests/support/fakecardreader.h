// A member-card reader for tests. Its thread behaves like the device reader: it waits for a card
// (seeing a stop request at once), reports every attempt through returnResult and ends after a
// successful one. The test presents the attempts, and can make the thread hang inside a "device
// call" that ignores stop requests until the test releases it.
//
//     FakeCardReaderFactory readers;                 // every reader made now is a fake
//     POS_Dlg_Keyboard3 pad(0);                      // starts one when a reader is configured
//     readers.last()->presentCard(true, "读取数据成功!", "1234567890");
#pragma once

#include "devices/POS_CardReader.h"

#include <QAtomicInt>
#include <QList>
#include <QPointer>
#include <QSemaphore>

class FakeCardReader : public POS_CardReader
{
    Q_OBJECT

public:
    explicit FakeCardReader(QObject *parent = nullptr);
    ~FakeCardReader() override;

    void setReadMode(int port, const QString &key) override;
    int port() const;
    QString key() const;
    int mode() const; // 0 none, 1 read

    // Queues one read attempt for the thread to report.
    void presentCard(bool result, const QString &resultStr, const QString &data);

    // The thread enters a device call that ignores stop requests until release().
    void hangInDevice();
    // Blocks until the thread is inside that call (false after timeoutMs).
    bool waitUntilHung(int timeoutMs = 5000);
    void release();

    // Attempts the thread has begun to report (counted just before each emission).
    int attemptsReported() const;

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    int m_port = 0;
    QString m_key;
    int m_mode = 0;
    struct Attempt
    {
        bool result;
        QString resultStr;
        QString data;
    };
    QList<Attempt> m_attempts;
    bool m_hang = false;
    QSemaphore m_hung;
    QSemaphore m_released;
    QAtomicInt m_reported { 0 };
};

// While it lives, POS_CardReader::create makes FakeCardReaders. Its destructor restores "no
// reader", releases readers still hanging and lets detached readers finish and delete themselves.
class FakeCardReaderFactory
{
public:
    FakeCardReaderFactory();
    ~FakeCardReaderFactory();
    FakeCardReaderFactory(const FakeCardReaderFactory &) = delete;
    FakeCardReaderFactory &operator=(const FakeCardReaderFactory &) = delete;

    // Readers made so far (null once deleted).
    QList<QPointer<FakeCardReader>> readers() const { return *m_readers; }
    FakeCardReader *last() const { return m_readers->isEmpty() ? nullptr : m_readers->last(); }
    int count() const { return m_readers->size(); }

private:
    std::shared_ptr<QList<QPointer<FakeCardReader>>> m_readers;
};
