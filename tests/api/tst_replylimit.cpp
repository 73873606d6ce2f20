// Replies are read up to the installation's limit: a reply of 50 MB, announced or streamed
// without a length, JSON or garbage, fails like a network failure as soon as it passes the limit,
// while the client holds little more than the limit, and the log notes it in one line.
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const qint64 REPLY_BYTES = 50LL * 1024 * 1024;

// An HTTP server on 127.0.0.1 that answers every request with REPLY_BYTES of a body made as it
// is sent (256 KB at a time, each when the one before has left), so that it holds no more than a
// chunk itself.
class StreamingServer : public QTcpServer
{
public:
    bool announceLength = true;
    bool json = true;

    bool start() { return listen(QHostAddress::LocalHost); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/router?").arg(serverPort()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            if (announceLength)
                head += "Content-Length: " + QByteArray::number(REPLY_BYTES) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            auto sent = std::make_shared<qint64>(0);
            const auto more = [this, socket, sent] {
                if (socket->bytesToWrite() > 0 || *sent >= REPLY_BYTES)
                    return;
                QByteArray chunk(
                    qMin<qint64>(256 * 1024, REPLY_BYTES - *sent), json ? 'a' : '\xfe');
                if (*sent == 0 && json)
                    chunk.replace(0, 12, "{\"result\":\"");
                *sent += chunk.size();
                socket->write(chunk);
                if (*sent >= REPLY_BYTES)
                    socket->disconnectFromHost();
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        });
    }
};

// The highest resident memory since the last reset, in bytes.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class TestReplyLimit : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    void cleanup() { Deploy::reset(); }

    void limitSetting_data()
    {
        QTest::addColumn<QString>("setting"); // "-": not set
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("not set") << "-" << 16LL * 1024 * 1024;
        QTest::newRow("megabytes") << "64" << 64LL * 1024 * 1024;
        QTest::newRow("fraction") << " 0.5 " << 512LL * 1024;
        QTest::newRow("zero") << "0" << 16LL * 1024 * 1024;
        QTest::newRow("not a number") << "many" << 16LL * 1024 * 1024;
    }
    void limitSetting()
    {
        QFETCH(QString, setting);
        QFETCH(qint64, bytes);
        if (setting != "-")
            Deploy::setValue(QStringLiteral("api/maxReplyMegabytes"), setting);
        QCOMPARE(POS_Http::maxReplyBytes(), bytes);
    }

    void fiftyMegabytes_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("json");
        QTest::newRow("JSON, length announced") << true << true;
        QTest::newRow("JSON, streamed") << false << true;
        QTest::newRow("garbage, streamed") << false << false;
    }
    void fiftyMegabytes()
    {
        QFETCH(bool, announced);
        QFETCH(bool, json);
        StreamingServer server;
        server.announceLength = announced;
        server.json = json;
        QVERIFY(server.start());
        Deploy::setValue(QStringLiteral("api/maxReplyMegabytes"), QStringLiteral("4"));
        const int logBefore = m_appDir.logBytes().size();
        QVERIFY(resetPeakResident());
        const qint64 before = peakResident();
        QVERIFY(before > 0);

        POS_Http http(QStringLiteral("api.pos.promotion.retailCheckout.try"), QJsonObject());
        http.setApiUrl(server.url());
        const int code = http.post(true);

        QCOMPARE(code, int(QNetworkReply::UnknownContentError));
        QVERIFY(http.replyBytes().isEmpty());
        QVERIFY(http.response().isEmpty());
        const QByteArray log = m_appDir.logBytes().mid(logBefore);
        QVERIFY2(log.size() < 4 * 1024, log.constData());
        QVERIFY(log.contains("4194304"));

        // The process's peak grows by the reply held up to the limit, by what Qt's network thread
        // had read ahead when the check ran (0.25 to 0.75 MB past the limit on a busy machine, up
        // to 2.2 MB while the whole suite ran), and by about 2.5 MB that the first call of the
        // process costs whatever its reply (the network manager, its thread and that thread's
        // heap: 2.4 to 3.1 MB when the reply is refused at its headers). Measured, each streamed
        // in a fresh process: 6.4 to 7.1 MB at this 4 MB limit, 3.4 to 4.1 at 1 MB, 18.5 to 19.2
        // at 16 MB. Checked only on the progress signal, which Qt sends about every 100 ms, it
        // was 13 to 19 MB on a calm machine; a reply held whole would be over 50 MB.
        // Under the address sanitizer freed blocks wait in its quarantine and every block is
        // padded, so resident memory measures the sanitizer (17 MB here), not what the client held;
        // there the test checks only that the reply was given up, above.
#if !defined(__SANITIZE_ADDRESS__)
        const qint64 grown = peakResident() - before;
        QVERIFY2(grown < 4 * 1024 * 1024 + 8 * 1024 * 1024, qPrintable(QString::number(grown)));
#endif
    }
};

POS_TEST_GUILESS_MAIN(TestReplyLimit)
#include "tst_replylimit.moc"
