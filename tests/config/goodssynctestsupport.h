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

#include <QMutex>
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

// The goods ids the writers insert, in the order they insert them (noted on the run's connection).
class NotedGoods
{
public:
    QVector<qint64> ids() const
    {
        QMutexLocker lock(&m_mutex);
        return m_ids;
    }
    void note(qint64 id)
    {
        QMutexLocker lock(&m_mutex);
        m_ids.append(id);
    }

private:
    mutable QMutex m_mutex;
    QVector<qint64> m_ids;
};

// Notes every goods row the later runs insert. Noting that could not be put on the connection
// shows as no ids at all.
inline std::shared_ptr<NotedGoods> noteStoredGoods()
{
    auto noted = std::make_shared<NotedGoods>();
    GoodsSync::setConnectionHook([noted](SqlConnection &db) {
        sqlite3_create_function(
            db.handle(), "note_goods", 1, SQLITE_UTF8, noted.get(),
            [](sqlite3_context *context, int, sqlite3_value **values) {
                static_cast<NotedGoods *>(sqlite3_user_data(context))
                    ->note(sqlite3_value_int64(values[0]));
                sqlite3_result_null(context);
            },
            nullptr, nullptr);
        sqlite3_exec(db.handle(),
            "CREATE TEMP TRIGGER noted AFTER INSERT ON POS_ITEM "
            "BEGIN SELECT note_goods(NEW.ID); END",
            nullptr, nullptr, nullptr);
    });
    return noted;
}
