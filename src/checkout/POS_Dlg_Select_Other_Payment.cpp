/*
 * Offers the shop's capital accounts whose type matches the OTHER payment kind, one button per
 * account carrying its JSON. It returns the checked button's JSON rebuilt as a CapitalAccount.
 */
#include "checkout/POS_Dlg_Select_Other_Payment.h"

#include "orders/PaymentKinds.h"
#include "session/PosSession.h"

#include <QButtonGroup>

namespace {

QVector<CapitalAccount> otherAccounts()
{
    QVector<CapitalAccount> accounts;
    const PosSession &session = PosSession::current();
    for (const CapitalAccount &account : session.getPosDetail().getShopAccountList()) {
        // The type is looked up in the payment-kind table rather than written here, so the filter
        // follows that table's entry for the OTHER kind.
        if (account.getCapitalAccountType() == PaymentKinds::get(PaymentKind::Id::Other).type)
            accounts.append(account);
    }
    return accounts;
}

} // namespace

POS_Dlg_Select_Other_Payment::POS_Dlg_Select_Other_Payment(
    const CapitalAccount &current, QWidget *parent)
    : POS_Dlg_Select(QStringLiteral("其他资金账户"), false, parent)
    , current(current)
{
    // The group stays open while buttons are made, so a button made checked cannot be unchecked by
    // the next one. An account is shown chosen when its id equals current's id.
    group->setExclusive(false);
    for (const CapitalAccount &account : otherAccounts()) {
        createButton(account.getCapitalAccountName(), account.toJsonObject(),
            account.getId() == current.getId());
    }
    group->setExclusive(true);
}

POS_Dlg_Select_Other_Payment::~POS_Dlg_Select_Other_Payment() = default;

CapitalAccount POS_Dlg_Select_Other_Payment::getCheckedCapitalAccount() const
{
    const QJsonValue value = firstCheckedValue();
    return value.isUndefined() ? CapitalAccount() : CapitalAccount(value.toObject());
}
