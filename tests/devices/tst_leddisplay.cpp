// The LED pole display: the 43 bytes of one refresh (two GBK lines of 20 bytes), written to a
// pseudo-terminal as to the display's serial port, and the replaceable output tests use.
#include "devices/LedDisplay.h"
#include "support/guilesssetup.h"

#include <QTextCodec>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

QByteArray spaces(int count)
{
    return QByteArray(count, ' ');
}

// A pseudo-terminal pair; the display's side is the slave, named by slaveName.
class PtyPair
{
public:
    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            slaveName = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    bool ok() const { return !slaveName.isEmpty(); }

    // What reached the master side, until `size` bytes came or nothing more came for a while.
    QByteArray read(int size) const
    {
        QByteArray bytes;
        while (bytes.size() < size) {
            pollfd ready { master, POLLIN, 0 };
            if (::poll(&ready, 1, 5000) <= 0)
                break;
            char buffer[256];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, int(got));
        }
        return bytes;
    }

    int master = -1;
    int slave = -1;
    QString slaveName;
};

} // namespace

class TestLedDisplay : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setLedDisplayFunction(nullptr); }

    void bytes_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");

        QTest::newRow("padded with spaces")
            << "1"
            << "12.34" << QByteArray("1") + spaces(19) << QByteArray("12.34") + spaces(15);
        QTest::newRow("empty lines") << ""
                                     << "" << spaces(20) << spaces(20);
        QTest::newRow("25 characters cut to 20")
            << "1234567890123456789012345"
            << "0.00" << QByteArray("12345678901234567890") << QByteArray("0.00") + spaces(16);
        // Ten two-byte characters fill a line; the eleventh would be beyond its 20 bytes.
        QTest::newRow("Chinese: 20 bytes")
            << "合计数量一二三四五六七"
            << "金额" << gbk("合计数量一二三四五六") << gbk("金额") + spaces(16);
        QTest::newRow("a two-byte character split at the end")
            << "abc合计数量一二三四五"
            << "x" << QByteArray("abc") + gbk("合计数量一二三四").append(gbk("五").left(1))
            << QByteArray("x") + spaces(19);
    }

    void bytes()
    {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        const QByteArray sent = ledDisplayBytes(line1, line2);
        QCOMPARE(sent.size(), 43);
        QCOMPARE(sent, QByteArray("\x0c") + first + QByteArray("\r\n") + second);
    }

    // The bytes reach the port unchanged: the port is raw (no "\n" to "\r\n" translation).
    void writesToTheSerialPort()
    {
        PtyPair pty;
        QVERIFY(pty.ok());
        showOnLedDisplay(pty.slaveName, QStringLiteral("2.00"), QStringLiteral("17.50"));
        QCOMPARE(pty.read(43), ledDisplayBytes(QStringLiteral("2.00"), QStringLiteral("17.50")));

        // The port is closed again after each call: a second refresh opens it anew.
        showOnLedDisplay(pty.slaveName, QStringLiteral("3.00"), QStringLiteral("21.00"));
        QCOMPARE(pty.read(43), ledDisplayBytes(QStringLiteral("3.00"), QStringLiteral("21.00")));
    }

    // A port that cannot be opened is passed over; the next refresh that finds the port writes
    // as usual.
    void missingPortIsPassedOver()
    {
        showOnLedDisplay(
            QStringLiteral("/nonexistent/ttyLED"), QStringLiteral("1"), QStringLiteral("1.00"));
        PtyPair pty;
        QVERIFY(pty.ok());
        showOnLedDisplay(pty.slaveName, QStringLiteral("1"), QStringLiteral("1.00"));
        QCOMPARE(pty.read(43), ledDisplayBytes(QStringLiteral("1"), QStringLiteral("1.00")));
    }

    void outputCanBeReplaced()
    {
        QStringList calls;
        setLedDisplayFunction([&calls](const QString &port, const QString &a, const QString &b) {
            calls << port + QLatin1Char('|') + a + QLatin1Char('|') + b;
        });
        PtyPair pty;
        QVERIFY(pty.ok());
        showOnLedDisplay(pty.slaveName, QStringLiteral("1.00"), QStringLiteral("3.50"));
        QCOMPARE(calls, QStringList { pty.slaveName + QStringLiteral("|1.00|3.50") });
        // Nothing went to the port.
        pollfd ready { pty.master, POLLIN, 0 };
        QCOMPARE(::poll(&ready, 1, 0), 0);
    }
};

POS_TEST_GUILESS_MAIN(TestLedDisplay)

#include "tst_leddisplay.moc"
