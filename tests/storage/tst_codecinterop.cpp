#include "storagetest.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "testpaths.h"

#include <QProcess>
#include <QtTest>

namespace {

const QByteArray key = QByteArrayLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");

// Runs a tool of the system (python3, sqlite3) and returns what it printed; fails the test when
// it cannot run or reports an error.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        qWarning("%s could not be started (scripts/setup installs it)", qPrintable(program));
        return QByteArray("not started");
    }
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray error = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), error.constData());
        return QByteArray("failed");
    }
    return process.readAllStandardOutput();
}

// The independent implementation (no code shared with the till).
QByteArray reference(const QStringList &arguments)
{
    return run(QStringLiteral("python3"),
        QStringList(QStringLiteral(POS_SOURCE_DIR "/tests/storage/pagecodec_ref.py")) + arguments);
}

// Rows printed by the stock sqlite3 tool, one per line.
QStringList sqliteTool(const QString &path, const QString &sql)
{
    const QString out = QString::fromUtf8(run(QStringLiteral("sqlite3"), { "-batch", path, sql }));
    return out.split('\n', Qt::SkipEmptyParts);
}

// checkedItems() as the stock sqlite3 tool reads the file.
QStringList checkedByTool(const QString &path)
{
    return sqliteTool(path, "PRAGMA integrity_check") + sqliteTool(path, itemQuery());
}

QString sqlText(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

} // namespace

// The file format against a second implementation: Python's hashlib for the keys and vectors,
// the openssl command for AES, and the stock sqlite3 tool to read the plain result.
class TestCodecInterop : public QObject
{
    Q_OBJECT

private slots:
    void tillFileDecryptsIndependently_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("1024") << 1024;
        QTest::newRow("4096") << 4096;
    }
    void tillFileDecryptsIndependently()
    {
        QFETCH(int, pageSize);
        TempAppDir dir;
        const QString till = dir.appPath("till.db");
        QCOMPARE(createItems(till, key, 120, pageSize), SQLITE_OK);
        const QString plain = dir.appPath("plain.db");
        reference({ "decrypt", QString::fromLatin1(key.toHex()), till, plain });
        QCOMPARE(sqliteTool(plain, "PRAGMA page_size"), QStringList(QString::number(pageSize)));
        QCOMPARE(checkedByTool(plain), checkedItemRows(1, 120));
    }

    void independentFileOpensInTheTill_data()
    {
        QTest::addColumn<QByteArray>("referenceKey");
        QTest::newRow("same key text") << key;
        QTest::newRow("key text with its zero") << key + '\0';
    }
    void independentFileOpensInTheTill()
    {
        QFETCH(QByteArray, referenceKey);
        TempAppDir dir;
        const QString plain = dir.appPath("plain.db");
        QString script = QStringLiteral("PRAGMA page_size=1024;") + itemTableSql();
        for (const QString &row : itemRows(1, 80)) {
            const QStringList v = row.split('|');
            script += QStringLiteral("INSERT INTO POS_ITEM VALUES(%1, %2, %3, %4);")
                          .arg(v[0], sqlText(v[1]), v[2], sqlText(v[3]));
        }
        QCOMPARE(sqliteTool(plain, script), QStringList());
        const QString encrypted = dir.appPath("encrypted.db");
        reference({ "encrypt", QString::fromLatin1(referenceKey.toHex()), plain, encrypted });
        QVERIFY(!fileBytes(encrypted).startsWith("SQLite format 3"));

        QCOMPARE(checkedItems(encrypted, key), checkedItemRows(1, 80));
    }

    void tillHotJournalPlaysBackIndependently()
    {
        TempAppDir dir;
        const QString path = dir.appPath("till.db");
        QCOMPARE(createItems(path, key, 60, 1024), SQLITE_OK);
        const QByteArray committed = fileBytes(path);
        // The files as a crash in the middle of a transaction larger than the cache leaves them.
        Connection writer(path, key);
        QCOMPARE(writer.exec("PRAGMA cache_size=4; BEGIN; UPDATE POS_ITEM SET NOTE = 'changed', "
                             "PRICE = 0; DELETE FROM POS_ITEM WHERE ID > 50;"),
            SQLITE_OK);
        const QString crashed = dir.appPath("crashed.db");
        QVERIFY(QFile::copy(path, crashed));
        QVERIFY(QFile::copy(path + "-journal", crashed + "-journal"));
        QCOMPARE(writer.exec("ROLLBACK"), SQLITE_OK);
        writer.close();
        QVERIFY(fileBytes(crashed) != committed);

        const QString plain = dir.appPath("plain.db");
        reference(
            { "decrypt", QString::fromLatin1(key.toHex()), crashed, plain, crashed + "-journal" });
        QCOMPARE(checkedByTool(plain), checkedItemRows(1, 60));
    }
};

POS_TEST_GUILESS_MAIN(TestCodecInterop)
#include "tst_codecinterop.moc"
