// The accounts kept on the till (table POS_USER): every account that logged in online here, so that
// the login window can offer it and offline login can check its password. Accounts are kept
// exactly as typed, surrounding blanks included, and always reach SQL as bound values.
#pragma once

#include "core/credentials.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class PosUserTable : public SqlTable
{
public:
    explicit PosUserTable(SqlConnection &connection = posDbConnection());

    const QString accountColumn = QStringLiteral("ACCOUNT");
    const QString idColumn = QStringLiteral("ID");
    const QString passwordColumn = QStringLiteral("LOGIN_PASSWORD");
    const QString saltColumn = QStringLiteral("LOGIN_SALT");
    const QString nameColumn = QStringLiteral("NAME");
    const QString lockSignColumn = QStringLiteral("LOCK_SIGN");
};

// Keeps an account after a successful online login: the row of the account is rewritten (ID,
// NAME, a new offline verifier of the password digest, LAST_UPDATE_TIME, AUTH), or, when the till
// has none, inserted with the same values and CREATED_BY, CREATION_TIME. A failed update inserts
// nothing. False when the account could not be kept (logged).
bool saveLoginUser(const QString &id, const QString &account, const QString &name,
    const QString &passwordDigest, const QString &auth);

// The kept accounts, the most recently used first, each once.
QStringList localAccountsNewestFirst();

// The first kept row of the account (all columns, as texts); empty when there is none or the
// table could not be read.
QJsonObject findLocalAccount(const QString &account);

// Deletes the account's rows. False when the delete failed (logged).
bool deleteLocalAccount(const QString &account);

// After a successful offline login: the account's LAST_UPDATE_TIME becomes now and, when
// newVerifier holds one, its password columns are replaced (an old row gets its verifier). False on
// failure (logged); the login does not depend on it.
bool recordOfflineLogin(const QString &account, const OfflineVerifier &newVerifier);

// Sets the account's LOCK_SIGN (the verifier of its unlock gesture). False when the account has no
// kept row or the update failed (logged).
bool saveLockSign(const QString &account, const QString &lockSign);

// The account's LOCK_SIGN; a null text when the account has no kept row or no sign.
QString findLockSign(const QString &account);
