/*
 * Looks up a take-out platform and wallet credentials in the lists of the terminal detail.
 */
#include "records/TerminalRecords.h"

TakeoutPlatform PosDetail::getTakeoutById(const QString &id) const
{
    const QJsonArray platforms = JsonField::array(fields(), QStringLiteral("takeoutList"));
    for (const QJsonValue &platform : platforms) {
        const QJsonObject object = platform.toObject();
        if (JsonField::text(object, QStringLiteral("id")) == id)
            return TakeoutPlatform(object);
    }
    return TakeoutPlatform();
}

IntegrationAccount PosDetail::getIntegrationAccount(const QString &id) const
{
    const QVector<IntegrationAccount> accounts = getIntegrationAccountList();
    // A single account is returned even when its id differs, so a capital account whose id matches
    // nothing still finds the shop's only credentials.
    if (accounts.size() == 1)
        return accounts.first();
    for (const IntegrationAccount &account : accounts) {
        if (account.getId() == id)
            return account;
    }
    return IntegrationAccount();
}
