// Raw printer output and the cash-drawer kick: the bytes, the printers that are refused before
// anything runs, one job through a stub "lp" named in pos.ini, and a printer's device file.
#include "core/deploy.h"
#include "platform/platform.h"
#include "printing/RawPrinter.h"
#include "support/fakedevicecatalog.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <optional>

namespace {

struct RawCall
{
    QString printer;
    QByteArray bytes;
};

const QByteArray KICK("\x1b\x70\x00\x3c\xff", 5);

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestRawPrinter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new TempAppDir);
        m_calls.clear();
    }
    void cleanup()
    {
        Platform::setWriteRawToPrinterFunction({});
        m_dir.reset();
    }

    void kickIsSentOnce()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Kitchen"), QStringLiteral("Receipt80") });
        capture(true);
        QVERIFY(kicked(QStringLiteral("Receipt80")));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.at(0).printer, QStringLiteral("Receipt80"));
        QCOMPARE(m_calls.at(0).bytes, KICK);
        QCOMPARE(cashDrawerKick().toHex(' '), QByteArray("1b 70 00 3c ff"));
    }

    void failedWriteIsReported()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        capture(false);
        QCOMPARE(printed(QStringLiteral("Receipt80"), KICK), 0);
        QVERIFY(!kicked(QStringLiteral("Receipt80")));
        QCOMPARE(m_calls.size(), 2);
    }

    // Names the catalog does not list never reach the platform.
    void unlistedPrinterIsRefused_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "Kitchen";
        QTest::newRow("other case") << "receipt80";
        QTest::newRow("option") << "-x";
        QTest::newRow("blank") << "a b";
        QTest::newRow("shell") << "$(x)";
    }
    void unlistedPrinterIsRefused()
    {
        QFETCH(QString, printer);
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        capture(true);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("未发送原始数据")));
        QCOMPARE(printed(printer, KICK), 0);
        QVERIFY(m_calls.isEmpty());
    }

    // A queue job: the stub records its arguments and its standard input.
    void jobThroughTheQueue_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("plain") << "Receipt80";
        QTest::newRow("Chinese") << "前台打印机";
        QTest::newRow("punctuation") << "TP_POS-58.a@b+1";
    }
    void jobThroughTheQueue()
    {
        QFETCH(QString, printer);
        FakeDeviceCatalog catalog({ printer });
        useStubSpooler(0);
        QVERIFY(kicked(printer));
        QCOMPARE(QString::fromUtf8(readBytes(m_dir->appPath("lp.args"))),
            QStringLiteral("-d\n%1\n-o\nraw\n-t\nBarCode\n").arg(printer));
        QCOMPARE(readBytes(m_dir->appPath("lp.input")), KICK);
    }

    void queueRefusalIsReported()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        useStubSpooler(1);
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression(QStringLiteral("未接收原始数据\\(1\\)")));
        QCOMPARE(printed(QStringLiteral("Receipt80"), KICK), 0);
        QCOMPARE(readBytes(m_dir->appPath("lp.input")), KICK);
    }

    void missingSpoolerIsReported()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        Deploy::setValue(QStringLiteral("print/lpProgram"), m_dir->appPath("no-such-lp"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("无法启动")));
        QCOMPARE(printed(QStringLiteral("Receipt80"), KICK), 0);
    }

    // Even a listed printer is not handed to the queue under a name that could be taken for
    // something else: nothing runs.
    void hostileQueueNameRunsNothing_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("option") << "-x";
        QTest::newRow("blank") << "a b";
        QTest::newRow("shell") << "$(x)";
        QTest::newRow("quote") << "a'b";
        QTest::newRow("line break") << "a\nb";
        QTest::newRow("path") << "../lp0";
    }
    void hostileQueueNameRunsNothing()
    {
        QFETCH(QString, printer);
        FakeDeviceCatalog catalog({ printer });
        useStubSpooler(0);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("打印机名称无效")));
        QCOMPARE(printed(printer, KICK), 0);
        QVERIFY(!QFile::exists(m_dir->appPath("lp.args")));
        QVERIFY(!QFile::exists(m_dir->appPath("lp.input")));
    }

    // A device file named in pos.ini takes the bytes instead of the queue, whatever the name.
    void deviceFileFromPosIni_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("plain") << "Receipt80";
        QTest::newRow("blank in the name") << "TP POS58";
        QTest::newRow("Chinese") << "前台打印机";
    }
    void deviceFileFromPosIni()
    {
        QFETCH(QString, printer);
        FakeDeviceCatalog catalog({ printer });
        const QString device = m_dir->appPath("lp0");
        writeText(device, QByteArray());
        writeStubSpooler(0);
        writeText(m_dir->appPath("pos.ini"),
            QStringLiteral("[print]\nlpProgram=%1\n\n[rawDevice]\n%2=%3\n")
                .arg(m_dir->appPath("lp"), printer, device)
                .toUtf8());
        Deploy::load();
        QCOMPARE(rawDeviceFile(printer), device);
        QVERIFY(kicked(printer));
        QVERIFY(kicked(printer));
        QCOMPARE(readBytes(device), KICK + KICK);
        QVERIFY(!QFile::exists(m_dir->appPath("lp.input")));
    }

    // Nobody waits for the queue program: the call returns while it still runs, and the outcome
    // comes from the event loop once it has ended.
    void queueJobDoesNotBlockTheCaller()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        useStubSpooler(0, 1);
        int outcomes = 0;
        bool sent = false;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(openCashDrawer(QStringLiteral("Receipt80"), [&](bool ok) {
            ++outcomes;
            sent = ok;
        }));
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(outcomes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, 1, 10000);
        QVERIFY(sent);
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(readBytes(m_dir->appPath("lp.input")), KICK);
        QTest::qWait(50);
        QCOMPARE(outcomes, 1);
    }

    void missingDeviceFileIsNotCreated()
    {
        FakeDeviceCatalog catalog({ QStringLiteral("Receipt80") });
        const QString device = m_dir->appPath("lp0");
        Deploy::setValue(QStringLiteral("rawDevice/Receipt80"), device);
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression(QStringLiteral("设备文件.*无法打开")));
        QCOMPARE(printed(QStringLiteral("Receipt80"), KICK), 0);
        QVERIFY(!QFile::exists(device));
    }

private:
    // Runs the job and waits for its outcome: 1 when the printer took every byte, else 0.
    int printed(const QString &printer, const QByteArray &bytes)
    {
        std::optional<bool> outcome;
        if (!printRaw(printer, bytes, [&outcome](bool ok) { outcome = ok; }))
            return outcome ? -1 : 0; // a refused job reports nothing
        if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 30000))
            return -2; // never told
        return *outcome ? 1 : 0;
    }
    // The drawer kick, waited for: whether the printer took it.
    bool kicked(const QString &printer)
    {
        std::optional<bool> outcome;
        if (!openCashDrawer(printer, [&outcome](bool ok) { outcome = ok; }))
            return false;
        return QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 30000) && *outcome;
    }

    void capture(bool answer)
    {
        Platform::setWriteRawToPrinterFunction(
            [this, answer](const QString &printer, const QByteArray &bytes) {
                m_calls.append({ printer, bytes });
                return answer;
            });
    }

    // The stub spooler; it takes seconds before it reads its input when asked to.
    void writeStubSpooler(int exitCode, int seconds = 0)
    {
        const QString path = m_dir->appPath("lp");
        writeText(path,
            QStringLiteral("#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "printf '%s\\n' \"$@\" > \"$dir/lp.args\"\n"
                           "sleep %2\n"
                           "cat > \"$dir/lp.input\"\n"
                           "exit %1\n")
                .arg(exitCode)
                .arg(seconds)
                .toUtf8());
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The stub named as the spooler in pos.ini, read the way start-up reads it.
    void useStubSpooler(int exitCode, int seconds = 0)
    {
        writeStubSpooler(exitCode, seconds);
        writeText(m_dir->appPath("pos.ini"),
            QStringLiteral("[print]\nlpProgram=%1\n").arg(m_dir->appPath("lp")).toUtf8());
        Deploy::load();
        QCOMPARE(Deploy::value(QStringLiteral("print/lpProgram")), m_dir->appPath("lp"));
    }

    std::unique_ptr<TempAppDir> m_dir;
    QVector<RawCall> m_calls;
};

POS_TEST_GUILESS_MAIN(TestRawPrinter)

#include "tst_rawprinter.moc"
