/*
 * Finds the capital account a payment is booked to, by account type and optional bank code, in the
 * session's terminal record or a given one. It also finds the account bound to a delivery platform
 * through the platform's code. Each lookup returns the first match in list order, else a default
 * record.
 */
#include "orders/paymentmethod.h"

#include "session/PosSession.h"

CapitalAccount findPaymentMethod(const QString &type, const QString &code)
{
    return findPaymentMethod(PosSession::current().getPosDetail(), type, code);
}

CapitalAccount findPaymentMethod(const PosDetail &detail, const QString &type, const QString &code)
{
    const QVector<CapitalAccount> accounts = detail.getShopAccountList();
    for (const CapitalAccount &account : accounts) {
        if (account.getCapitalAccountType() != type)
            continue;
        // An empty code matches on the type alone.
        if (code.isEmpty() || account.getBank().getCode() == code)
            return account;
    }
    return CapitalAccount();
}

CapitalAccountListItem findTakeoutCapitalAccount(const QJsonObject &posDetail, const QString &code)
{
    if (code.isEmpty())
        return CapitalAccountListItem();
    const PosDetail detail(posDetail);
    for (const QJsonValue &link :
        JsonField::array(posDetail, QStringLiteral("capitalAccountList"))) {
        const CapitalAccountListItem account(link.toObject());
        if (detail.getTakeoutById(account.getTakeoutId()).getCode() == code)
            return account;
    }
    return CapitalAccountListItem();
}
