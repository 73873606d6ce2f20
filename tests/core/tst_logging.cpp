#include "core/logging.h"
#include "core/version.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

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
        QCOMPARE(file.readAll(), QByteArray("09:05:07\t:   abc\n\r\n"));
        QCOMPARE(QDir(dir.logDir()).entryList(QDir::Files), QStringList { "2017-03-01.log" });
    }

    void entriesAppendAndEmptyMessageKeepsFraming()
    {
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        qCritical("%s", "");
        clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500)));
        qCritical("second");
        QCOMPARE(dir.logBytes(), QByteArray("23:59:59\t:   \n\r\n23:59:59\t:   second\n\r\n"));

        clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
        qCritical("new day");
        QCOMPARE(dir.logBytes(), QByteArray("00:00:01\t:   new day\n\r\n"));
    }

    void debugAndWarningAreNotWritten()
    {
        TempAppDir dir;
        qDebug("debug text");
        qWarning("warning text");
        qInfo("info text");
        QVERIFY(QDir(dir.logDir()).entryList(QDir::Files).isEmpty());
    }

    void percentSignsAndChineseAreWrittenVerbatim()
    {
        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        logCritical(QString::fromUtf8("保存失败:%1 100% %s %n"));
        QCOMPARE(dir.logBytes(),
            QByteArray("10:00:00\t:   ") + QString::fromUtf8("保存失败:%1 100% %s %n").toUtf8()
                + QByteArray("\n\r\n"));
    }

    void prefixNamesVersionFileAndLine()
    {
        APP_VERSION = QStringLiteral("1.2.3");
        QCOMPARE(logPrefix("/src/sales/POS_Dlg_Main2.cpp", 512),
            QStringLiteral("  1.2.3 POS_Dlg_Main2.cpp:512 "));
        QCOMPARE(logPrefix("C:\\build\\x.cpp", 7, false), QStringLiteral("  1.2.3 x.cpp:7"));
        APP_VERSION.clear();
        QCOMPARE(logPrefix("a.cpp", 1), QStringLiteral("   a.cpp:1 "));

        TempAppDir dir;
        TestClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
        APP_VERSION = QStringLiteral("%2"); // a version text is never read as a placeholder
        const int line = __LINE__ + 1;
        POS_LOG(QStringLiteral("上传失败:%1"));
        QCOMPARE(QString::fromUtf8(dir.logBytes()),
            QStringLiteral("10:00:00\t:     %2 tst_logging.cpp:") + QString::number(line)
                + QStringLiteral(" 上传失败:%1\n\r\n"));
    }

    void missingLogFolderLosesTheMessageQuietly()
    {
        TempAppDir dir;
        QVERIFY(QDir(dir.logDir()).removeRecursively());
        qCritical("lost");
        QVERIFY(!QFileInfo::exists(dir.logDir()));
    }
};

POS_TEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
