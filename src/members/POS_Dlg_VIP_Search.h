// The member search hub: the cashier searches the cloud's members by keyword and works on them
// from the result rows (detail, edit, open card, transaction password, card change, top-up, card
// hold and activation); a second button reads back the verification code the cloud holds for a
// phone number. Enter in the keyword field runs that read-back (the dialog's default button).
//
// The other member dialogs open through MemberDialogs; the work of this one is widget-free
// (MemberSearch). Actions that change a member search again with the keyword in the field.
#pragma once

#include "members/MemberSearch.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>
#include <optional>

class QPushButton;

namespace Ui {
class POS_Dlg_VIP_Search_Class;
}

class POS_Dlg_VIP_Search : public QDialog, private MemberSearchScreen
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_Search(QWidget *parent = nullptr);
    ~POS_Dlg_VIP_Search() override;

public slots:
    void slot_showNum(const QString &text);
    void slot_confirm(const QString &text);
    void on_btn_search_clicked();
    void slot_cancel();
    void slot_btn_reissue_clicked();
    void slot_btn_recharge_clicked();
    void slot_btn_detail_clicked();
    void on_btn_cancel_clicked();
    void slot_btn_edit_clicked();
    void slot_btn_changePassword_clicked();
    void slot_btn_openCard_clicked();
    void slot_btn_holdCard_clicked();
    void slot_btn_activeCard_clicked();
    void on_btn_search_vcode_clicked();

private:
    void addRow(const QJsonObject &member);
    QPushButton *addButton(
        QWidget *bar, const QString &name, const QString &text, void (POS_Dlg_VIP_Search::*slot)());
    // The member of the row whose button sent the signal; nothing when no row holds it.
    std::optional<QJsonObject> senderMember() const;
    void editMember(bool openCard);
    // The member of the clicked row changed in the cloud: the list shows it anew.
    void searchAgain();

    std::unique_ptr<Ui::POS_Dlg_VIP_Search_Class> ui;
};
