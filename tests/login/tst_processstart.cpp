// Starting another program: returning at once while it runs, waiting for its exit code, its
// parameters and directory, and a program that is not there.
#include "login/ProcessStart.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QFile>
#include <QtTest>

namespace {

// Writes a /bin/sh script and makes it executable by its owner only; returns false if opening,
// writing or setting permissions fails.
bool writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Gives an empty array when the file cannot be opened, so a missing output file fails the
// comparison instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProcessStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void returnsAtOnceWhileTheProgramRuns()
    {
        TempAppDir dir;
        // "go" is the file the script waits for; "done" is the file it writes once released.
        const QString go = dir.appPath("go");
        const QString done = dir.appPath("done");
        // Runs until the test says go (at most 10 s), then leaves "done".
        QVERIFY(writeScript(dir.appPath("wait.sh"),
            "i=0\nwhile [ ! -e '" + go.toUtf8()
                + "' ] && [ $i -lt 500 ]; do sleep 0.02; "
                  "i=$((i+1)); done\necho done > '"
                + done.toUtf8() + "'\n"));

        // false asks startProcess not to wait; a positive pid while "done" is still absent shows
        // the call returned while the script was blocked.
        const qint64 pid = startProcess(dir.appPath("wait.sh"), QString(), false, QString());
        QVERIFY(pid > 0);
        QVERIFY(!QFile::exists(done));
        // Creating "go" releases the script; it polls every 0.02 s for at most 500 rounds, which
        // is where the 10 s limit for "done" comes from.
        QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
    }

    void waitsForTheExitCode()
    {
        TempAppDir dir;
        // The script records its argument count and first two arguments joined by "|", writes its
        // working directory, then exits with 7.
        QVERIFY(writeScript(dir.appPath("run.sh"),
            "printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > args.txt\npwd > where.txt\nexit 7\n"));

        quint32 exitCode = 0;
        // The argument string is split like a command line, so the quoted "two words" stays one
        // argument and the count is 2; true makes the call wait and fill exitCode.
        const qint64 pid = startProcess(
            dir.appPath("run.sh"), "one \"two words\"", true, dir.appDir(), &exitCode);
        QVERIFY(pid > 0);
        QCOMPARE(exitCode, quint32(7));
        // It has ended, so its files are complete now.
        QCOMPARE(readFile(dir.appPath("args.txt")), QByteArray("2|one|two words"));
        // The directory the script printed is compared with the canonical path of the application
        // folder passed as the working directory.
        QCOMPARE(readFile(dir.appPath("where.txt")).trimmed(),
            QFileInfo(dir.appDir()).canonicalFilePath().toUtf8());
    }

    void missingProgram()
    {
        TempAppDir dir;
        quint32 exitCode = 99;
        // A missing program yields pid 0 and leaves exitCode at its seeded 99, whether or not the
        // call was asked to wait.
        QCOMPARE(startProcess(dir.appPath("none.sh"), QString(), true, QString(), &exitCode), 0);
        QCOMPARE(exitCode, quint32(99));
        QCOMPARE(startProcess(dir.appPath("none.sh"), QString(), false, QString()), 0);
        // The failure is logged together with the program's name.
        QVERIFY(dir.logBytes().contains("none.sh"));
    }
};

POS_TEST_GUILESS_MAIN(TestProcessStart)
#include "tst_processstart.moc"
