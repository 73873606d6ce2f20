// One order's payment with a wallet (Alipay or WeChat) by the customer's pay code, without
// widgets: the service's fields of the payment (subject, shop, cashier, order number, wallet,
// amount in fen), the payment itself, and 付款确认, which asks the service whether the order was
// paid after all and journals a payment it finds. The calls wait for the service (the caller keeps
// its modal UI locked meanwhile); the wallet client journals the payments it takes itself.
#pragma once

#include "core/Money.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"

#include <QString>

class WalletPayment
{
public:
    struct Outcome
    {
        bool paid = false;
        QString orderSn; // the service's order number of a payment made
        QString error; // the service's error lines of a payment that failed
    };

    // paymentId: the order number sent as store_own_order_id; the shop and the till come from the
    // terminal record, the operator from the cashier's passport.
    WalletPayment(quint64 paymentId, PosDetail terminal, Passport cashier);

    // "ALIPAY" for wallet 1; any other number is WeChat, as only the two are offered.
    static QString payMethod(int payWay);
    QString paymentIdText() const;
    // "<tenant>(<shop>)-<order number>".
    QString subject() const;

    // Takes the amount from the wallet with the pay code.
    Outcome payByCode(const QString &code, int payWay, Money amount) const;
    // Looks the order up at the service; when it was paid with this wallet, journals the payment
    // of this amount as made (a journal that cannot be written is logged, never in the way).
    Outcome confirm(int payWay, Money amount) const;

private:
    void journalConfirmed(const QString &orderSn, int payWay, Money amount) const;

    quint64 m_paymentId;
    PosDetail m_terminal;
    Passport m_cashier;
};
