// Cash payment (and cash refund): the cashier types or picks the amount received and sees the
// change. Built on the caller's stack with the amount due; exec() gives 1 for 确定, -1 for 取消 or
// Escape. After 1, getPayAmount is the amount to book (received minus change), never negative.
#pragma once

#include <QDialog>
#include <memory>

class QPushButton;

namespace Ui {
class POS_Dlg_Payment_Cash_Class;
}

class POS_Dlg_Payment_Cash : public QDialog
{
    Q_OBJECT

public:
    // dueText: the amount due with two decimals, positive also for a refund.
    explicit POS_Dlg_Payment_Cash(const QString &dueText, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Cash() override;

    // Refund captions; the change row is hidden. Call before exec().
    void setRefundMode();

    // The amount received with two decimals; 0.00 for an empty field.
    QString getReceivedAmount() const;
    // The change as shown: "0", or the change with two decimals.
    QString getChangeAmount() const;
    // Received minus change with two decimals: the amount to book.
    QString getPayAmount() const;

private slots:
    void on_btn_Backspace_clicked();
    void on_btn_reset_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();
    void on_ldt_pay_textChanged(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void inputKey(const QString &key);
    void fillQuickAmounts();
    void on_btn_intelligent_clicked(QPushButton *button);

    QString m_due;
    bool replaceOnNextKey = true;
    std::unique_ptr<Ui::POS_Dlg_Payment_Cash_Class> ui;
};
