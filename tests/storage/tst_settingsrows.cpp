/*
 * Tests how settings rows are stored and read in a fresh database for each test. `init` creates a
 * temporary app directory and prepares the POS database in it. A `DbProbe` then opens the same
 * `pos.db` file directly, so tests can read raw columns, insert rows the writer would never
 * produce and add failure triggers. Tests exercise `PosSettingTable` writes and reads and the
 * item-sync progress save/load pair. Several tests check that a failed insert leaves the earlier
 * row readable, so a write must not lose the old value.
 */
#include "core/helpers.h"
#include "storage/PosSettingTable.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QtTest>

namespace {

QJsonObject loadedProgress()
{
    // The stale entry shows whether a successful load replaces the object rather than merging into
    // it; `syncProgressRoundTrip` expects it gone even when no progress row exists.
    QJsonObject progress { { "stale", "value" } };
    const SqlResult loaded = loadItemSyncProgress(&progress);
    // On failure the error text is returned inside the object, so a mismatched `QCOMPARE` shows
    // why the load failed.
    return loaded ? progress : QJsonObject { { "failed", loaded.text() } };
}

// Installed through `TestClock`; its formatted form is the `CREATION_TIME` that
// `syncProgressRoundTrip` expects in the saved row.
const QDateTime NOW(QDate(2024, 3, 15), QTime(10, 0, 5));

// Makes every insert of a row with that key fail, as a crash or a full disk would between the
// writer's delete and its insert.
QString failingInsertOf(const QString &key)
{
    // `RAISE(ABORT)` fails the statement with SQLite's constraint code 19, which
    // `failedProgressSaveKeepsTheOldProgress` checks. The key is spliced in unquoted, so only
    // plain literal keys are passed.
    return QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POS_SETTING WHEN NEW.KEY = '%1' "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
        .arg(key);
}

} // namespace

class TestSettingsRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_dir.reset(new TempAppDir);
        QVERIFY(preparePosDatabase());
        m_probe.reset(new DbProbe(m_dir->appPath("pos.db")));
    }
    void cleanup()
    {
        // The probe is released before the temporary directory holding the database file it reads.
        m_probe.reset();
        m_dir.reset();
    }

    void setValueReplacesTheRow()
    {
        PosSettingTable table;
        QVERIFY(table.setValue("posDetail", R"({"pos":{"id":"1"}})", "7"));
        QVERIFY(table.setValue("posDetail", R"({"pos":{"id":"2"}})", "12345678901234567"));
        // Concatenation turns the key's rows into one string each, so a single comparison checks
        // that only one row remains. It also checks that the 17-digit `CREATED_BY` is kept beyond
        // 32-bit range, that `CREATION_TIME` stays NULL and that `ID` is positive.
        QCOMPARE(m_probe->column("SELECT VALUE || '|' || CREATED_BY || '|' || "
                                 "ifnull(CREATION_TIME, 'null') || '|' || (ID > 0) "
                                 "FROM POS_SETTING WHERE KEY = 'posDetail'"),
            QStringList({ R"({"pos":{"id":"2"}}|12345678901234567|null|1)" }));
        QCOMPARE(table.getPosDetail().toJsonObject(),
            QJsonObject({ { "pos", QJsonObject({ { "id", "2" } }) } }));

        // A non-numeric creator does not fail the write; it is stored as 0.
        QVERIFY(table.setValue("other", "{}", "not a number"));
        QCOMPARE(
            m_probe->text("SELECT CREATED_BY FROM POS_SETTING WHERE KEY = 'other'"), QString("0"));
    }

    void getValue_data()
    {
        QTest::addColumn<QStringList>("values"); // the rows of the key
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("no row") << QStringList() << QJsonObject();
        QTest::newRow("one row") << QStringList { R"({"a":"1"})" } << QJsonObject { { "a", "1" } };
        QTest::newRow("two rows") << QStringList { R"({"a":"1"})", R"({"a":"2"})" }
                                  << QJsonObject();
        QTest::newRow("empty value") << QStringList { "" } << QJsonObject();
        QTest::newRow("array value") << QStringList { R"([{"id":"1"}])" } << QJsonObject();
        QTest::newRow("not JSON") << QStringList { "{oops" } << QJsonObject();
    }

    void getValue()
    {
        QFETCH(QStringList, values);
        QFETCH(QJsonObject, expected);
        // Rows go in through the probe, bypassing `setValue`, so a key can get two rows or a value
        // that is not a JSON object.
        for (const QString &value : values)
            QVERIFY(m_probe->run(
                QStringLiteral("INSERT INTO POS_SETTING (KEY, VALUE) VALUES ('k', '%1')")
                    .arg(value)));
        PosSettingTable table;
        QCOMPARE(table.getValue("k"), expected);
        // `getPosDetail` reads only its own key, so rows under `k` never reach it.
        QCOMPARE(table.getPosDetail().toJsonObject(), QJsonObject());
    }

    void keysAreValuesNotSql()
    {
        PosSettingTable table;
        // If the key were spliced into SQL, the quotes and `OR '1'='1'` would match every row; the
        // count of 2 shows the replace did not delete `posDetail`.
        const QString key = "it's' OR '1'='1";
        QVERIFY(table.setValue("posDetail", R"({"keep":"me"})", "1"));
        QVERIFY(table.setValue(key, R"({"b":"2"})", "1"));
        QCOMPARE(table.getValue(key), QJsonObject({ { "b", "2" } }));
        QCOMPARE(table.getValue("posDetail"), QJsonObject({ { "keep", "me" } }));
        QCOMPARE(m_probe->number("SELECT COUNT(*) FROM POS_SETTING"), qint64(2));
    }

    void remarksAreAnArray()
    {
        PosSettingTable table;
        QVERIFY(table.getArray("remarks").isEmpty());
        const QJsonArray remarks = { QJsonObject { { "id", "1" }, { "name", "少糖" } },
            QJsonObject { { "id", "2" }, { "name", "加冰" } } };
        QVERIFY(table.setValue("remarks", jsonArrayToString(remarks), "1"));
        QCOMPARE(table.getArray("remarks"), remarks);
        // An array stored under the key does not come back from `getValue`, which returns an empty
        // object instead.
        QCOMPARE(table.getValue("remarks"), QJsonObject());
    }

    void failedInsertKeepsTheOldRow()
    {
        PosSettingTable table;
        QVERIFY(table.setValue("posDetail", R"({"pos":"old"})", "1"));
        QVERIFY(m_probe->run(failingInsertOf("posDetail")));
        QVERIFY(!table.setValue("posDetail", R"({"pos":"new"})", "1"));
        QCOMPARE(table.getValue("posDetail"), QJsonObject({ { "pos", "old" } }));
        // The table object is usable after the failure.
        QVERIFY(table.setValue("other", "{}", "1"));
        // Two rows: the untouched old `posDetail` and `other`.
        QCOMPARE(m_probe->number("SELECT COUNT(*) FROM POS_SETTING"), qint64(2));
    }

    void syncProgressRoundTrip()
    {
        TestClock clock(NOW);
        QCOMPARE(loadedProgress(), QJsonObject());
        QVERIFY(saveItemSyncProgress(1, 1, 100, QString("old")));
        // The second save replaces the first, and the data version may be passed as `QString` or
        // `QByteArray`; every field comes back as a string.
        QVERIFY(saveItemSyncProgress(1200, 3, 100, QByteArray("abc")));

        const QJsonObject expected { { "totalCount", "1200" }, { "pageNumber", "3" },
            { "pageSize", "100" }, { "dataVersion", "abc" } };
        QCOMPARE(loadedProgress(), expected);
        // Progress is an ordinary settings row under `sync_item`, readable through the table as
        // well.
        QCOMPARE(PosSettingTable().getValue("sync_item"), expected);
        QCOMPARE(
            m_probe->column(
                "SELECT CREATION_TIME || '|' || (CAST(ID AS INTEGER) > 0) || '|' || CREATED_BY "
                "FROM POS_SETTING WHERE KEY = 'sync_item'"),
            QStringList({ "2024-03-15 10:00:05|1|0" }));
    }

    void unreadableProgressIsNoProgress()
    {
        // A stored array is not a progress object, so loading yields an empty object rather than
        // an error.
        QVERIFY(m_probe->run("INSERT INTO POS_SETTING (KEY, VALUE) VALUES ('sync_item', '[1]')"));
        QCOMPARE(loadedProgress(), QJsonObject());
    }

    void failedProgressSaveKeepsTheOldProgress()
    {
        QVERIFY(saveItemSyncProgress(1200, 3, 100, QString("abc")));
        QVERIFY(m_probe->run(failingInsertOf("sync_item")));
        const SqlResult failed = saveItemSyncProgress(1200, 4, 100, QString("abc"));
        QCOMPARE(failed.code(), 19);
        QVERIFY2(failed.message().contains("disk full"), qPrintable(failed.text()));
        // Page 3 from the first save survives the refused insert of page 4.
        QCOMPARE(loadedProgress().value("pageNumber"), QJsonValue("3"));
    }

private:
    QScopedPointer<TempAppDir> m_dir;
    QScopedPointer<DbProbe> m_probe;
};

POS_TEST_GUILESS_MAIN(TestSettingsRows)
#include "tst_settingsrows.moc"
