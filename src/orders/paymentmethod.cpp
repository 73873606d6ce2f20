#include "orders/paymentmethod.h"

#include "session/POS_App.h"

CapitalAccount findPaymentMethod(const QString &type, const QString &code)
{
    const POS_App *app = POS_App::instance();
    if (!app)
        return CapitalAccount();
    return findPaymentMethod(app->getPosDetail(), type, code);
}

CapitalAccount findPaymentMethod(const PosDetail &detail, const QString &type, const QString &code)
{
    const QVector<CapitalAccount> accounts = detail.getShopAccountList();
    for (const CapitalAccount &account : accounts) {
        if (account.getCapitalAccountType() != type)
            continue;
        if (code.isEmpty() || account.getBank().getCode() == code)
            return account;
    }
    return CapitalAccount();
}
