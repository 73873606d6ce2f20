// Tops up a member's stored value: the member's data beside the amount, the tender, the invoice box
// and a remark. Right after construction result() is -1 when the balance, points or recharge rule
// could not be loaded (the cashier has been told; do not show it), else 1. exec() gives 1 after a
// booked recharge, -1 after the cancel button and 0 on Esc.
//
// The work is widget-free (MemberRechargeRules, MemberRecharge); the dialog reads its entries for
// them and is their screen. When a recharge's outcome is unknown the entries lock: only leaving
// remains, so that the same money is not booked twice by a second press.
#pragma once

#include "members/DialogMemberScreen.h"
#include "members/MemberRecharge.h"
#include "records/MemberRecords.h"

#include <QDialog>
#include <memory>

class QButtonGroup;

namespace Ui {
class POS_Dlg_VIP_Recharge_Class;
}

class POS_Dlg_VIP_Recharge : public QDialog, private DialogMemberScreen
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_Recharge(NativeMember member, QWidget *parent = nullptr);
    ~POS_Dlg_VIP_Recharge() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    static const QString LEAVE_UNKNOWN_TEXT;

public slots:
    // Esc; after an unknown outcome only when the cashier confirms leaving.
    void reject() override;

protected slots:
    void on_ldt_amount_textChanged(const QString &text);
    void on_btn_recharge_clicked();
    void on_btn_cancel_clicked();

private:
    MemberRechargeRules::Tender chosenTender() const;
    MemberRecharge::Entries entries() const;
    void lockEntries();
    // True unless the outcome of a recharge is unknown and the cashier chose to stay.
    bool mayLeave();

    NativeMember m_member;
    RechargeRule m_rule;
    std::unique_ptr<Ui::POS_Dlg_VIP_Recharge_Class> ui;
    QButtonGroup *m_tenders = nullptr;
    bool m_locked = false;
};
