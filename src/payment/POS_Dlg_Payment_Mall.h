// Mall-card payment (and refund): one of the shop's "MALL" capital accounts chosen in a drop-down
// list and an amount typed on the keypad. exec() gives 1 for 确定 (no checks), -1 for 取消 or
// Escape; the caller books getPayAmount against getCapitalAccountId.
#pragma once

#include <QDialog>
#include <memory>

class AmountCardKeypad;

namespace Ui {
class POS_Dlg_Payment_Mall_Class;
}

class POS_Dlg_Payment_Mall : public QDialog
{
    Q_OBJECT

public:
    // dueText: the amount due with two decimals, positive also for a refund. The accounts come from
    // the application object's terminal record.
    explicit POS_Dlg_Payment_Mall(const QString &dueText, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Mall() override;

    // Refund captions. Call before exec().
    void setRefundMode();

    // "capitalAccountId" of the chosen account; empty when the shop has no mall account.
    QString getCapitalAccountId() const;
    // The amount typed, or the amount due when the entry lies more than one fen above it.
    QString getPayAmount() const;

private slots:
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();
    void on_btn_enter_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::POS_Dlg_Payment_Mall_Class> ui;
    std::unique_ptr<AmountCardKeypad> keypad;
};
