// What the goods synchronisation tests share: a prepared "pos.db" in a temporary application
// directory, the logged-in user and terminal record on the application object, a probe on the
// file, and ways to make the writers' storage fail.
#pragma once

#include "config/GoodsSync.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "session/POS_App.h"
#include "storage/PosSettingTable.h"
#include "storage/SqlConnection.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/tempappdir.h"

#include <QtTest>
#include <memory>
#include <sqlite3.h>

const QString SYNC_USER_ID = QStringLiteral("10001");

class SyncStorage
{
public:
    SyncStorage()
    {
        m_ok = preparePosDatabase();
        probe.reset(new DbProbe(dir.appPath(QStringLiteral("pos.db"))));
        POS_App::instance()->setPassport(
            Passport(QJsonObject { { QStringLiteral("userId"), SYNC_USER_ID } }));
    }
    ~SyncStorage()
    {
        GoodsSync::setConnectionHook(nullptr);
        probe.reset();
    }

    bool ok() const { return m_ok; }

    // Puts a 'sync_item' row as an earlier run left it.
    void saveProgress(const QString &dataVersion, int pageNumber, int totalCount)
    {
        GoodsSync::Progress progress;
        progress.dataVersion = dataVersion;
        progress.pageNumber = quint64(pageNumber);
        progress.totalCount = quint64(totalCount);
        saveRow(QStringLiteral("sync_item"), jsonToString(GoodsSync::progressObject(progress)));
    }
    void saveRow(const QString &key, const QString &value)
    {
        QVERIFY2(probe->run(QStringLiteral("DELETE FROM POS_SETTING WHERE KEY = '%1'; "
                                           "INSERT INTO POS_SETTING (ID, KEY, VALUE) VALUES "
                                           "('1', '%1', '%2')")
                                .arg(key, QString(value).replace("'", "''"))),
            qPrintable(probe->error));
    }
    QJsonObject settingRow(const QString &key)
    {
        return stringToJson(
            probe->text(QStringLiteral("SELECT VALUE FROM POS_SETTING WHERE KEY = '%1'").arg(key)));
    }
    qint64 count(const QString &table)
    {
        return probe->number(QStringLiteral("SELECT count(*) FROM ") + table);
    }

    TempAppDir dir;
    std::unique_ptr<DbProbe> probe;

private:
    bool m_ok = false;
};

// The saved download progress ('sync_item'); a failed read shows as a progress that is not empty.
inline QJsonObject savedSyncProgress()
{
    QJsonObject progress;
    const SqlResult loaded = loadItemSyncProgress(&progress);
    return loaded ? progress : QJsonObject { { QStringLiteral("failed"), loaded.text() } };
}

// Every later commit of the writers fails the way SQLite fails it when a commit hook refuses:
// the transaction is rolled back and "commit;" reports an error.
inline void failWriterCommits()
{
    GoodsSync::setConnectionHook([](SqlConnection &db) {
        sqlite3_commit_hook(
            db.handle(), [](void *) { return 1; }, nullptr);
    });
}

// Every later insert into the table fails with an error that is not a refused row (the trigger
// names a table that does not exist), as an I/O failure would.
inline void failWriterInsertsInto(const QString &table)
{
    GoodsSync::setConnectionHook([table](SqlConnection &db) {
        const QByteArray sql = "CREATE TEMP TRIGGER broken BEFORE INSERT ON " + table.toUtf8()
            + " BEGIN INSERT INTO missing_table VALUES (1); END";
        sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, nullptr);
    });
}
