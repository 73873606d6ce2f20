/*
 * Free functions over POS_USER, each of which builds its own PosUserTable on the thread's
 * connection. Each one fills the table's value map with setText and then runs one update, insert,
 * select or delete, keyed by ACCOUNT bound as a value. Write failures are logged and reported as
 * false, and failed reads come back empty. saveLoginUser tries an update first and inserts only
 * when the update found no row.
 */
#include "storage/PosUserTable.h"

#include "core/clock.h"
#include "core/credentials.h"
#include "core/logging.h"

#include <QJsonArray>
#include <QSet>

namespace {

const QString ACCOUNT_CONDITION = QStringLiteral("ACCOUNT = ?");
const QString LAST_UPDATE_TIME = QStringLiteral("LAST_UPDATE_TIME");
const QString AUTH = QStringLiteral("AUTH");

QString nowText()
{
    return PosClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool failed(const SqlTable &table, int result)
{
    // A negative count and an error recorded in lastResult both count as failure, so a call that
    // returns a count but records an error is still treated as failed.
    return result < 0 || !table.lastResult();
}

void putVerifier(PosUserTable &table, const OfflineVerifier &verifier)
{
    // Password and salt are always written together, so a stored verifier never mixes the two
    // halves of different verifiers.
    table.setText(table.passwordColumn, verifier.password);
    table.setText(table.saltColumn, verifier.salt);
}

} // namespace

PosUserTable::PosUserTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_USER"), connection)
{ }

bool saveLoginUser(const QString &id, const QString &account, const QString &name,
    const QString &passwordDigest, const QString &auth)
{
    // The verifier is made once, so the update and the insert would carry the same password and
    // salt.
    const OfflineVerifier verifier = makeOfflineVerifier(passwordDigest);
    const QString now = nowText();
    PosUserTable table;
    const auto putRow = [&] {
        putVerifier(table, verifier);
        table.setText(table.idColumn, id);
        table.setText(table.nameColumn, name);
        table.setText(LAST_UPDATE_TIME, now);
        table.setText(AUTH, auth);
    };

    putRow();
    // The update returns the number of rows changed; 0 means the till keeps no row for the
    // account.
    const int changed = table.update(ACCOUNT_CONDITION, { account });
    if (failed(table, changed)) {
        // The row may exist: inserting now could give the account a second row.
        POS_LOG(QStringLiteral("保存登录账号失败:") + table.lastResult().text());
        return false;
    }
    // An existing account returns here, so its ACCOUNT, CREATED_BY and CREATION_TIME are never
    // rewritten.
    if (changed > 0)
        return true;

    // The map is filled again for the insert, which also needs ACCOUNT and the creation columns
    // that the update leaves alone.
    putRow();
    table.setText(table.accountColumn, account);
    table.setText(table.createdByColumn, id);
    table.setText(table.creationTimeColumn, now);
    if (table.sqlInsert() != 0) {
        POS_LOG(QStringLiteral("保存登录账号失败:") + table.lastResult().text());
        return false;
    }
    return true;
}

QStringList localAccountsNewestFirst()
{
    PosUserTable table;
    // Accounts never used since they were kept (no time) come last.
    const QJsonArray rows = table.sqlSelect(
        table.accountColumn, QString(), QStringLiteral("ORDER BY LAST_UPDATE_TIME DESC"));
    QStringList accounts;
    QSet<QString> seen;
    for (const QJsonValue &row : rows) {
        const QJsonValue account = row.toObject().value(table.accountColumn);
        // Rows whose account is not a string are skipped, and an account with several rows is
        // listed once, at its newest position.
        if (!account.isString() || seen.contains(account.toString()))
            continue;
        seen.insert(account.toString());
        accounts.append(account.toString());
    }
    return accounts;
}

QJsonObject findLocalAccount(const QString &account)
{
    PosUserTable table;
    const QJsonArray rows = table.sqlSelect(QString(), ACCOUNT_CONDITION, { account });
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

bool deleteLocalAccount(const QString &account)
{
    PosUserTable table;
    const int deleted = table.deleteWhere(ACCOUNT_CONDITION, { account });
    // Deleting an account that has no row deletes 0 rows and still returns true.
    if (failed(table, deleted)) {
        POS_LOG(QStringLiteral("删除登录账号失败:") + table.lastResult().text());
        return false;
    }
    return true;
}

bool recordOfflineLogin(const QString &account, const OfflineVerifier &newVerifier)
{
    PosUserTable table;
    table.setText(LAST_UPDATE_TIME, nowText());
    // An empty password keeps the stored verifier and only refreshes the time.
    if (!newVerifier.password.isEmpty())
        putVerifier(table, newVerifier);
    const int changed = table.update(ACCOUNT_CONDITION, { account });
    if (failed(table, changed)) {
        POS_LOG(QStringLiteral("更新登录账号失败:") + table.lastResult().text());
        return false;
    }
    // A missing account changes 0 rows and still returns true, unlike saveLockSign.
    return true;
}

bool saveLockSign(const QString &account, const QString &lockSign)
{
    PosUserTable table;
    table.setText(table.lockSignColumn, lockSign);
    const int changed = table.update(ACCOUNT_CONDITION, { account });
    if (failed(table, changed)) {
        POS_LOG(QStringLiteral("保存手势密码失败:") + table.lastResult().text());
        return false;
    }
    // Zero changed rows means there is no kept account to hold the sign, so the result is false.
    return changed > 0;
}

QString findLockSign(const QString &account)
{
    PosUserTable table;
    const QJsonArray rows = table.sqlSelect(table.lockSignColumn, ACCOUNT_CONDITION, { account });
    if (rows.isEmpty())
        return QString();
    const QJsonValue sign = rows.first().toObject().value(table.lockSignColumn);
    // A NULL sign is not a string and so comes back as a null text.
    return sign.isString() ? sign.toString() : QString();
}
