#include "support/tempappdir.h"

#include <QProcess>
#include <QtTest>

// Runs the real executable from a throw-away folder of its own.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startsAndExitsCleanlyOffscreen()
    {
        TempAppDir dir;
        const QString exe = dir.appPath("pos");
        QVERIFY(QFile::copy(QStringLiteral(POS_EXECUTABLE), exe));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.workDir());
        process.start(exe, QStringList());
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QFileInfo(dir.appPath("log")).isDir());
        QVERIFY(QFileInfo(dir.appPath("temp")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
