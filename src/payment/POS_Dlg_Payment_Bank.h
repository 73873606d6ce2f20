// Bank-card payment (and refund). Without a configured bank terminal the cashier types the amount
// and, optionally, the card number, and 确定 accepts. With one ("通联支付" or "新大陆"), 确定 runs
// a card sale for the amount to book on the terminal (POS_Dlg_Bank_Universal) and the dialog
// accepts only when the terminal reports success, keeping its trace number. A refund never drives
// the terminal: 确定 accepts as without one, since a terminal refund needs the trace number of the
// sale being refunded, which the checkout refunds by itself.
//
// exec(): 1 accepted, 0 the terminal sale did not succeed, -1 取消 or Escape.
#pragma once

#include <QDialog>
#include <memory>

class AmountCardKeypad;

namespace Ui {
class POS_Dlg_Payment_Bank_Class;
}

class POS_Dlg_Payment_Bank : public QDialog
{
    Q_OBJECT

public:
    // orderReference: the checkout's order id, handed to the terminal; dueText: the amount due with
    // two decimals, positive also for a refund.
    POS_Dlg_Payment_Bank(
        const QString &orderReference, const QString &dueText, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Bank() override;

    // Refund captions, and 确定 accepts without the terminal. Call before exec().
    void setRefundMode();

    // The amount typed, or the amount due when the entry lies more than one fen above it. The
    // terminal is asked for this amount.
    QString getPayAmount() const;
    // The terminal's trace number and type after a terminal sale (also an unsuccessful one); empty
    // otherwise.
    QString getReferenceNumber() const { return referenceNumber; }
    QString getBankPayType() const { return terminalType; }
    // The card number typed on the keypad.
    QString getBankCardText() const;

private slots:
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();
    void on_btn_enter_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString orderReference;
    QString referenceNumber;
    QString terminalType;
    bool refundMode = false;
    std::unique_ptr<Ui::POS_Dlg_Payment_Bank_Class> ui;
    std::unique_ptr<AmountCardKeypad> keypad;
};
