// The member form: registers a new member, edits a member, or opens a member's card with an
// optional first deposit; its "制卡" button writes a card number onto a member card. Two pages,
// the second with birthday, address, remarks and certificate.
//
// Right after construction result() is -1 when the reference data (recharge rule, source types,
// levels) could not be loaded (the cashier has been told; do not show the form), else 1. exec()
// gives 1 after a save, 0 when the cashier closed the form; member() is then the saved member.
//
// The checks, the loads and the save's calls are widget-free (MemberFormRules, MemberFormLoad,
// MemberSave); the form reads its fields for them and is their screen.
#pragma once

#include "members/DialogMemberScreen.h"
#include "members/MemberSave.h"
#include "records/MemberRecords.h"
#include "records/TerminalRecords.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

class QButtonGroup;
class QComboBox;

namespace Ui {
class POS_Dlg_VIP_New_Create_Class;
}

class POS_Dlg_VIP_New_Create : public QDialog, private DialogMemberScreen
{
    Q_OBJECT

public:
    POS_Dlg_VIP_New_Create(const QJsonObject &member, bool openCard, QWidget *parent = nullptr);
    ~POS_Dlg_VIP_New_Create() override;

    NativeMember member() const;

    // Keeps source types for the forms opened later (the twin of the sales screen's levels).
    static void setMemberSourceTypes(const QVector<MemberSourceType> &sourceTypes);

    // The fields as a save reads them.
    MemberFormFields formFields() const;

protected:
    // Enter belongs to the window, whichever of its fields or buttons has the focus: it moves to
    // the second page on the first, and saves on the second.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void on_ledt_number_editingFinished();
    void on_btn_close_clicked();
    void on_btn_next_clicked();
    void on_btn_finish_clicked();
    void on_btn_previous_clicked();
    void on_btn_male_toggled(bool checked);
    void on_btn_female_toggled(bool checked);
    void on_cb_level_currentIndexChanged(int iIndex);
    void on_cb_province_currentIndexChanged(int iIndex);
    void on_cb_city_currentIndexChanged(int iIndex);
    void on_ledt_month_editingFinished();
    void on_ledt_day_editingFinished();
    void on_btn_addcertificate_clicked();
    void on_ledt_certificate_number_editingFinished();
    void on_ckbx_card_vip_clicked();
    void slot_http_response(int iRet, QString response);
    void on_btn_card_make_clicked();
    void on_btn_updateCardNumber_clicked();

private:
    void placeFrame();
    void pressEnter();
    void fillLists(const RechargeRule &rule);
    void setNewMemberDefaults();
    // The edit fill: the stored member's fields and address.
    void setUpdateData();
    void selectRegion(QComboBox *combo, qint64 id);
    // Puts the level list back on the member's level.
    void restoreLevel();
    static MemberSave::Terminal terminal();
    static PosDetail terminalDetail();

    std::unique_ptr<Ui::POS_Dlg_VIP_New_Create_Class> ui;
    QJsonObject location;
    RechargeRule rechargeRule;
    bool existingMember = false;
    NativeMember currentMember;
    std::unique_ptr<MemberSave> m_save;
};
