// The checkout's money actions (cash, bank card, stored value, mall card, other account, delivery
// platform, Alipay and WeChat) as its slots run them: the refusals, the dimming layer, the payment
// dialog of the kind through the checkout's payment-dialog seam, the booking (MoneyPayments) and
// the view afterwards; the bank-card and wallet actions also give back an earlier payment of the
// sale. One object per action, made on the checkout it works on.
#pragma once

#include <QString>

class MoneyPayments;
class POS_Dlg_Jiesuan;
class PosDetail;

class CheckoutMoneyActions
{
public:
    explicit CheckoutMoneyActions(POS_Dlg_Jiesuan &checkout);

    void cash();
    void bank();
    void storedValue();
    void mall();
    // "OTHER" or "TAKEOUT".
    void accountPayment(const QString &type);
    // 1 Alipay, 2 WeChat.
    void wallet(int payWay);

    // Gives the sales screen's window the keyboard back, when there is one.
    static void activateSalesScreen();
    // The terminal record the accounts come from (empty without an application object).
    static PosDetail terminalDetail();

private:
    void refundOnTerminal(MoneyPayments &money);
    void refundWallet(MoneyPayments &money, int payWay);

    POS_Dlg_Jiesuan &d;
};
