/*
 * Checks the file log and the output next to it. Critical messages and warnings go to one file per
 * local day in the log folder, while debug and info messages are not written. Each entry is the
 * time, a tab, a colon and three spaces, then the message, then newline, carriage return and
 * newline. Each test uses a temporary application folder and a pinned clock. init routes messages
 * to the daily file, and cleanup clears APP_VERSION so a version set in one test does not reach
 * the next. Other tests cover masking of secrets in warnings and debug output, reports about an
 * unusable pos.ini, and the prefix that POS_LOG adds.
 */
#include "core/deploy.h"
#include "core/logging.h"
#include "core/version.h"
#include "support/guilesssetup.h"
#include "support/stderrcapture.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSetup::logToDailyFile(); }
    void cleanup() { APP_VERSION.clear(); }

    void criticalEntryHasExactBytesAndFileName()
    {
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7)));
        qCritical("abc");

        QFile file(dir.logDir() + "/2017-03-01.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is named after the pinned local date, holds exactly these bytes, and is the
        // only file created.
        QCOMPARE(file.readAll(), QByteArray("09:05:07\t:   abc\n\r\n"));
        QCOMPARE(QDir(dir.logDir()).entryList(QDir::Files), QStringList { "2017-03-01.log" });
    }

    void entriesAppendAndEmptyMessageKeepsFraming()
    {
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        // An empty message still gets its full framing. The second entry, half a second later on
        // the same day, is appended to the same file.
        qCritical("%s", "");
        clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500)));
        qCritical("second");
        QCOMPARE(dir.logBytes(), QByteArray("23:59:59\t:   \n\r\n23:59:59\t:   second\n\r\n"));

        clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
        qCritical("new day");
        // After midnight the entry goes to the new day's file, which holds only that entry.
        QCOMPARE(dir.logBytes(), QByteArray("00:00:01\t:   new day\n\r\n"));
    }

    void debugAndInfoAreNotWritten()
    {
        TempAppDir dir;
        qDebug("debug text");
        qInfo("info text");
        // Debug and info messages do not even create a log file.
        QVERIFY(QDir(dir.logDir()).entryList(QDir::Files).isEmpty());
    }

    // Warnings, Qt's own among them, reach the log marked as such; what they hold of a secret
    // does not.
    void warningsAreWrittenWithoutSecrets_data()
    {
        QTest::addColumn<QString>("category"); // empty: the default category
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << ""
                               << "QIODevice::read: device not open"
                               << "warning: QIODevice::read: device not open";
        QTest::newRow("category") << "qt.network.ssl"
                                  << "handshake failed"
                                  << "warning (qt.network.ssl): handshake failed";
        // In form text the values of app_key, password and sign become ***, while other parameters
        // such as v stay. In JSON, session and token values are masked whether they are strings or
        // numbers.
        QTest::newRow("form secrets")
            << ""
            << "retry of app_key=ABC&password=e10adc39&sign=99AA&v=1.0"
            << "warning: retry of app_key=***&password=***&sign=***&v=1.0";
        QTest::newRow("JSON secrets")
            << ""
            << R"(bad reply {"passport":{"session":"8801","token":7}})"
            << R"(warning: bad reply {"passport":{"session":"***","token":***}})";
        // A key text and the terminal token stored through Deploy in the test are masked wherever
        // they appear.
        QTest::newRow("installation secrets")
            << ""
            << "key 0D6501B4B0FF5164BEF436EC671A6CFF or tok-123 seen"
            << "warning: key *** or *** seen";
    }
    void warningsAreWrittenWithoutSecrets()
    {
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(QString, written);
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        // The token is stored before the warning so that masking can find it. Deploy::reset
        // afterwards removes it for later tests.
        Deploy::setValue(QStringLiteral("terminal/token"), QStringLiteral("tok-123"));
        const QByteArray name = category.toLatin1();
        // With a category, the warning goes through a QMessageLogger that carries that category
        // name. The name then appears in parentheses after the word warning.
        if (category.isEmpty())
            qWarning("%s", qPrintable(message));
        else
            QMessageLogger(nullptr, 0, nullptr, name.constData())
                .warning("%s", qPrintable(message));
        Deploy::reset();
        QCOMPARE(QString::fromUtf8(dir.logBytes()),
            QStringLiteral("10:00:00\t:   ") + written + QStringLiteral("\n\r\n"));
    }

    // The debug switch's output goes to standard error, secrets hidden, and never to the log.
    void debugOutputGoesToStandardError()
    {
        TempAppDir dir;
        QByteArray written;
        {
            StderrCapture capture;
            QVERIFY(capture.isValid());
            writeDebugOutput(QStringLiteral("sign=AB12&method=api.pos.test&名称=测试"));
            written = capture.text();
        }
        // The secret value is masked, other parameters and the Chinese text stay as they were, and
        // one newline is added.
        QCOMPARE(
            QString::fromUtf8(written), QStringLiteral("sign=***&method=api.pos.test&名称=测试\n"));
        // Debug output leaves the log folder empty.
        QVERIFY(QDir(dir.logDir()).entryList(QDir::Files).isEmpty());
    }

    // Reading a "pos.ini" that cannot be used says which file it is and what was wrong with it.
    void unusableSettingsFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a folder in the file's place
        QTest::addColumn<QString>("problem"); // empty: none
        QTest::addColumn<QString>("appKey"); // what the file left of its settings
        QTest::newRow("good") << QByteArray("[api]\nappKey=ABC\n") << ""
                              << "ABC";
        // A format error is reported, but settings read before the bad line are kept, so appKey is
        // still ABC.
        QTest::newRow("unterminated section") << QByteArray("[api\nappKey=ABC\n") << "格式错误"
                                              << "ABC";
        QTest::newRow("line without a value")
            << QByteArray("[api]\nappKey=ABC\nrouterUrl\n") << "格式错误"
            << "ABC";
        // An empty content makes the test put a folder where pos.ini should be, which cannot be
        // read. appKey then stays at the value it has when no file was read.
        QTest::newRow("not a file") << QByteArray() << "无法读取"
                                    << "E203F2D9902CD483B1B1F2E9144C841F";
    }
    void unusableSettingsFileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QFETCH(QString, appKey);
        TempAppDir dir;
        const QString path = dir.appPath(QStringLiteral("pos.ini"));
        if (content.isEmpty()) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString found = Deploy::load();
        QCOMPARE(Deploy::value(QStringLiteral("api/appKey")), appKey);
        // Reading the settings writes nothing: the log is not set up yet when start-up reads them,
        // and start-up logs what load() returned (tst_startup).
        QVERIFY(dir.logBytes().isEmpty());
        Deploy::reset();
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
            return;
        }
        // The report must contain both the file's full path and the problem text.
        QVERIFY2(found.contains(path) && found.contains(problem), qPrintable(found));
    }

    void percentSignsAndChineseAreWrittenVerbatim()
    {
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        // The text is logged unchanged: %1, %s, %n and a bare % are not treated as format
        // arguments, and the Chinese is written as UTF-8.
        logCritical(QString::fromUtf8("保存失败:%1 100% %s %n"));
        QCOMPARE(dir.logBytes(),
            QByteArray("10:00:00\t:   ") + QString::fromUtf8("保存失败:%1 100% %s %n").toUtf8()
                + QByteArray("\n\r\n"));
    }

    void prefixNamesVersionFileAndLine()
    {
        APP_VERSION = QStringLiteral("1.2.3");
        // Only the file name after the last slash or backslash is kept. The version follows two
        // spaces, and a trailing space is added unless the third argument is false. An empty
        // version still leaves its separating space, which gives three leading spaces.
        QCOMPARE(logPrefix("/src/sales/POS_Dlg_Main2.cpp", 512),
            QStringLiteral("  1.2.3 POS_Dlg_Main2.cpp:512 "));
        QCOMPARE(logPrefix("C:\\build\\x.cpp", 7, false), QStringLiteral("  1.2.3 x.cpp:7"));
        APP_VERSION.clear();
        QCOMPARE(logPrefix("a.cpp", 1), QStringLiteral("   a.cpp:1 "));

        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        APP_VERSION = QStringLiteral("%2"); // a version text is never read as a placeholder
        // The line number is taken just above the macro so that it equals the line POS_LOG
        // records.
        const int line = __LINE__ + 1;
        POS_LOG(QStringLiteral("上传失败:%1"));
        // In the file the prefix follows the entry framing, and neither %2 in the version nor %1
        // in the message is replaced.
        QCOMPARE(QString::fromUtf8(dir.logBytes()),
            QStringLiteral("10:00:00\t:     %2 tst_logging.cpp:") + QString::number(line)
                + QStringLiteral(" 上传失败:%1\n\r\n"));
    }

    void missingLogFolderLosesTheMessageQuietly()
    {
        TempAppDir dir;
        QVERIFY(QDir(dir.logDir()).removeRecursively());
        // With the log folder removed, the message is dropped and the folder is not created again.
        qCritical("lost");
        QVERIFY(!QFileInfo::exists(dir.logDir()));
    }
};

POS_TEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
