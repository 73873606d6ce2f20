// Bank-card payment (and refund). Without a configured bank terminal the cashier types the amount
// and, optionally, the card number, and 确定 accepts. With one ("通联支付" or "新大陆"), 确定 runs
// a card sale for the amount to book on the terminal (POS_Dlg_Bank_Universal) and the dialog
// accepts only when the terminal reports success, keeping its trace number. A refund never drives
// the terminal: 确定 accepts as without one, since a terminal refund needs the trace number of the
// sale being refunded, which the checkout refunds by itself.
//
// exec(): 1 accepted, 0 the terminal sale did not succeed, -1 取消 or Escape. The amount, the card
// number, the keypad and the refund captions are AmountCardDialog's.
#pragma once

#include "payment/AmountCardDialog.h"

#include <memory>

namespace Ui {
class POS_Dlg_Payment_Bank_Class;
}

class POS_Dlg_Payment_Bank : public AmountCardDialog
{
    Q_OBJECT

public:
    // orderReference: the checkout's order id, handed to the terminal; due: the amount due,
    // positive also for a refund.
    POS_Dlg_Payment_Bank(const QString &orderReference, Money due, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Bank() override;

    // The terminal's trace number and type after a terminal sale (also an unsuccessful one); empty
    // otherwise.
    QString getReferenceNumber() const { return referenceNumber; }
    QString getBankPayType() const { return terminalType; }

private slots:
    void on_btn_enter_clicked();

private:
    QString orderReference;
    QString referenceNumber;
    QString terminalType;
    std::unique_ptr<Ui::POS_Dlg_Payment_Bank_Class> ui;
};
