// Setting the PC clock from time servers: the request bytes, which answers count as a server's
// time, three servers on 127.0.0.1 answering in a chosen order or all at once, and the setter of
// the system clock with and without the right to set it.
#include "core/deploy.h"
#include "login/NtpClock.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "support/ntpresponder.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <ctime>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

const QDateTime newYear2024(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime localNow(QDate(2024, 1, 1), QTime(8, 0, 0));

QByteArray withByte(QByteArray datagram, int index, int value)
{
    datagram[index] = char(value);
    return datagram;
}

QByteArray withTransmitSeconds(QByteArray datagram, quint32 seconds)
{
    qToBigEndian(seconds, datagram.data() + 40);
    return datagram;
}

// The calling thread's capabilities (a thread id of 0 is the caller).
bool threadCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(SYS_capget, &header, data) == 0;
}

const int clockRightWord = CAP_SYS_TIME / 32;
const quint32 clockRightBit = 1U << (CAP_SYS_TIME % 32);

bool threadMaySetClock()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return threadCapabilities(data) && (data[clockRightWord].effective & clockRightBit) != 0;
}

// Gives up CAP_SYS_TIME for the calling thread for good; the process's other threads keep theirs.
bool dropClockRight()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!threadCapabilities(data))
        return false;
    data[clockRightWord].effective &= ~clockRightBit;
    data[clockRightWord].permitted &= ~clockRightBit;
    data[clockRightWord].inheritable &= ~clockRightBit;
    __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(SYS_capset, &header, data) == 0;
}

// What the system clock reads, rounded up to the next whole millisecond.
QDateTime nextMillisecond()
{
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + 1, Qt::UTC);
}

} // namespace

class TestNtpClock : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TestClock> m_clock;
    QList<QDateTime> m_clockSettings;

    static int socketCount(const QObject *owner)
    {
        return owner->findChildren<QUdpSocket *>().size();
    }

private slots:
    void initTestCase()
    {
        // A till in China: UTC+8 all year.
        qputenv("TZ", "CST-8");
        tzset();
        TestSetup::logToDailyFile();
    }

    void init()
    {
        m_dir.reset(new TempAppDir);
        m_clock.reset(new TestClock(localNow));
        m_clockSettings.clear();
        Platform::setSystemClockFunction([this](const QDateTime &utc) {
            m_clockSettings.append(utc);
            return true;
        });
        PosSession::current().systemClockSet = false;
    }
    void cleanup()
    {
        Platform::setSystemClockFunction(nullptr);
        PosSession::current().systemClockSet = false;
        m_clock.reset();
        m_dir.reset();
    }

    void requestBytes()
    {
        const QByteArray expected = QByteArray::fromHex("1b0004fa"
                                                        "00010000"
                                                        "00010000"
                                                        "00000000"
                                                        "0000000000000000"
                                                        "0000000000000000"
                                                        "0000000000000000"
                                                        "e93cef8000000000");
        QCOMPARE(ntpRequest(localNow).toHex(), expected.toHex());
    }

    void replyValidation_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QDateTime>("time"); // invalid: not taken

        const QByteArray valid = NtpResponder::serverReply(newYear2024);
        QTest::newRow("valid") << valid << newYear2024;
        QTest::newRow("stratum 15") << withByte(valid, 1, 15) << newYear2024;
        QTest::newRow("trailing key and digest, time at its place")
            << valid + QByteArray(20, char(0xFF)) << newYear2024;
        QTest::newRow("after the 2036 era change") << withTransmitSeconds(
            valid, 123010304) << QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC);

        QTest::newRow("short") << valid.left(47) << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
        QTest::newRow("client mode") << withByte(valid, 0, 0x23) << QDateTime();
        QTest::newRow("broadcast mode") << withByte(valid, 0, 0x25) << QDateTime();
        QTest::newRow("stratum 0 (kiss of death)") << withByte(valid, 1, 0) << QDateTime();
        QTest::newRow("stratum 16") << withByte(valid, 1, 16) << QDateTime();
        QTest::newRow("zero transmit time") << withTransmitSeconds(valid, 0) << QDateTime();
        QTest::newRow("1990") << NtpResponder::serverReply(QDateTime(QDate(1990, 6, 1), QTime(0, 0),
            Qt::UTC)) << QDateTime();
        QTest::newRow("2101") << NtpResponder::serverReply(QDateTime(QDate(2101, 1, 1), QTime(0, 0),
            Qt::UTC)) << QDateTime();
    }
    void replyValidation()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QDateTime, time);
        QCOMPARE(ntpReplyTime(datagram), time);
    }

    void firstValidAnswerSetsTheClockOnce()
    {
        NtpResponder broken, first, late;
        for (NtpResponder *server : { &broken, &first, &late }) {
            QVERIFY(server->start());
            server->setHeld(true);
        }
        broken.setAnswer(NtpResponder::serverReply(newYear2024).left(40));
        first.setAnswer(NtpResponder::serverReply(newYear2024));
        late.setAnswer(NtpResponder::serverReply(newYear2024.addSecs(3600)));

        QObject window;
        NtpClock clock(&window);
        clock.start({ { "127.0.0.1", broken.port() }, { "127.0.0.1", first.port() },
            { "127.0.0.1", late.port() } });
        for (NtpResponder *server : { &broken, &first, &late }) {
            QTRY_COMPARE(server->requests().size(), 1);
            QCOMPARE(server->requests().first(), ntpRequest(localNow));
        }

        // A broken answer closes its socket and sets nothing.
        broken.release();
        QTRY_COMPARE(socketCount(&clock), 2);
        QVERIFY(m_clockSettings.isEmpty());
        QVERIFY(!PosSession::current().systemClockSet);

        first.release();
        QTRY_COMPARE(m_clockSettings.size(), 1);
        QCOMPARE(m_clockSettings.first(), newYear2024);
        // 08:00 on a till in UTC+8.
        QCOMPARE(m_clockSettings.first().toLocalTime().time(), QTime(8, 0));
        QVERIFY(PosSession::current().systemClockSet);
        QTRY_COMPARE(socketCount(&clock), 1);

        // A later answer only closes its socket.
        late.release();
        QTRY_COMPARE(socketCount(&clock), 0);
        QCOMPARE(m_clockSettings.size(), 1);
    }

    void answersInTheSameTurnSetTheClockOnce()
    {
        NtpResponder server;
        QVERIFY(server.start());
        server.setHeld(true);
        server.setAnswer(NtpResponder::serverReply(newYear2024));
        Deploy::setValue("ntp/servers", " 127.0.0.1,127.0.0.1 , 127.0.0.1,");
        Deploy::setValue("ntp/port", QString::number(server.port()));

        QObject window;
        NtpClock *clock = startClockSetting(&window);
        QCOMPARE(clock->parent(), &window);
        QTRY_COMPARE(server.requests().size(), 3);
        server.release();
        QTRY_COMPARE(socketCount(&window), 0);
        QCOMPARE(m_clockSettings, QList<QDateTime> { newYear2024 });
    }

    void serversFromSettings()
    {
        QVector<NtpServer> servers = ntpServersFromSettings();
        QCOMPARE(servers.size(), 3);
        QCOMPARE(servers.at(0).host, QStringLiteral("ntp1.example.net"));
        QCOMPARE(servers.at(2).host, QStringLiteral("ntp3.example.net"));
        QCOMPARE(servers.at(1).port, quint16(123));

        Deploy::setValue("ntp/servers", "time.a.test");
        Deploy::setValue("ntp/port", "1123");
        servers = ntpServersFromSettings();
        QCOMPARE(servers.size(), 1);
        QCOMPARE(servers.at(0).port, quint16(1123));
    }

    // The real setter, given the time the clock reads now (rounded up to the next millisecond, so
    // the clock is not really moved). Allowed to, it sets the clock; otherwise it leaves it and
    // the log says why. The log gives the offset from the till's clock either way.
    void setterSetsTheClockWhenAllowed()
    {
        Platform::setSystemClockFunction(nullptr);
        const bool allowed = threadMaySetClock();
        const QDateTime now = nextMillisecond();
        QCOMPARE(Platform::setSystemClock(now, now.addSecs(-90).toLocalTime()), allowed);
        const QByteArray log = m_dir->logBytes();
        if (allowed)
            QVERIFY2(log.contains("本机时钟已按网络时间设置,原相差 90000 毫秒"), log.constData());
        else
            QVERIFY2(log.contains("相差 90000 毫秒,本机时钟未改动"), log.constData());
    }

    // Without CAP_SYS_TIME the setter reports the refusal and logs it. The right is dropped on a
    // thread of its own (capabilities belong to a thread), so the test runs the same as root.
    void setterWithoutTheRightLogsTheRefusal()
    {
        Platform::setSystemClockFunction(nullptr);
        bool dropped = false;
        bool set = true;
        std::thread withoutTheRight([&] {
            dropped = dropClockRight() && !threadMaySetClock();
            if (!dropped)
                return;
            const QDateTime now = nextMillisecond();
            set = Platform::setSystemClock(now, now.addSecs(-90).toLocalTime());
        });
        withoutTheRight.join();
        QVERIFY(dropped);
        QVERIFY(!set);
        const QByteArray log = m_dir->logBytes();
        QVERIFY2(log.contains("网络时间与本机时钟相差 90000 毫秒,本机时钟未改动:"
                              "本程序没有设置系统时间的权限(CAP_SYS_TIME)"),
            log.constData());
    }
};

POS_TEST_GUILESS_MAIN(TestNtpClock)
#include "tst_ntpclock.moc"
