// What the other-account and takeaway-platform dialogs share: the line they were handed, the
// exclusive but clearable choice of one capital account on checkable buttons, the check of 确定
// and the buttons that close the dialog. Each dialog builds its own form, lays out its own
// buttons and builds its own line; the slots below are connected by name to its btn_close,
// btn_cancel and btn_enter. GUI thread.
#pragma once

#include "records/PaymentRecords.h"
#include "records/TerminalRecords.h"

#include <QDialog>
#include <QSize>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QPushButton;

class AccountPaymentDialog : public QDialog
{
    Q_OBJECT

public:
    ~AccountPaymentDialog() override;

    // The line from what is shown now; each dialog fills it its own way.
    virtual PaymentLineCreateRequest createPaymentLine() const = 0;

protected:
    // The property holding an account's JSON object on its button.
    static const char *const ACCOUNT_PROPERTY;

    // lineIn: the kind's existing line or a new line holding only the amount still due.
    AccountPaymentDialog(PaymentLineCreateRequest lineIn, QWidget *parent);
    // After the form's setupUi: a frameless window, the close icon, buttons from the top left.
    void setUpWindow(QAbstractButton *close, QGridLayout *grid);

    // A flat, checkable choice button for the account inside parent, in the group, unchecked;
    // the caption is the account name elided to the button's width less captionMargin.
    QPushButton *addChoiceButton(QWidget *parent, const CapitalAccount &account,
        const QString &objectName, QSize size, const QString &styleSheet, int captionMargin);
    // Checks the button when its account is the one of the line handed in.
    void checkIfLineAccount(QPushButton *button, const CapitalAccount &account);
    // The account of the checked button, if one is checked.
    std::optional<CapitalAccount> chosenAccount() const;

    const PaymentLineCreateRequest &lineIn() const { return m_lineIn; }
    QButtonGroup *buttonGroup() const { return m_buttonGroup; }

protected slots:
    void on_btn_close_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();
    void slot_btn_item_pressed();
    void slot_btn_item_released();

private:
    PaymentLineCreateRequest m_lineIn;
    QButtonGroup *m_buttonGroup = nullptr;
};
