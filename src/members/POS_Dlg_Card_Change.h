// Replaces a member's card by a new card number. The cashier types the number, ticks the
// operator-error box when the change is the shop's own mistake (no fee), may describe why, and
// confirms. exec() gives 1 after the cloud replaced the card, -1 after the cancel button and 0 on
// Esc; a refusal keeps the dialog open as it was. The new number is `ledt_number`'s text.
//
// The work is widget-free (MemberCardChange); the slots hand it the entries.
#pragma once

#include "records/MemberRecords.h"
#include "records/TerminalRecords.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Card_Change_Class;
}

class POS_Dlg_Card_Change : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Card_Change(MemberSetting setting, Member member, QWidget *parent = nullptr);
    ~POS_Dlg_Card_Change() override;

    // The new number as sent: `ledt_number`'s text without blanks around it.
    QString cardNumber() const;

protected slots:
    void on_btn_enter_clicked();
    void on_btn_cancel_clicked();
    void on_cbx_isMiss_clicked();

private:
    void showFee();

    Member member;
    MemberSetting setting;
    std::unique_ptr<Ui::POS_Dlg_Card_Change_Class> ui;
};
