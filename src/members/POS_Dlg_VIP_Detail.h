// One member's card: the member's own data and the figures only the cloud holds (level, balance,
// points, spending, registration shop, address), fetched while the dialog is built. The balance,
// points and spending figures are links into their histories.
#pragma once

#include "members/DialogMemberScreen.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

namespace Ui {
class POS_Dlg_VIP_Detail_Class;
}

class POS_Dlg_VIP_Detail : public QDialog, private DialogMemberScreen
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_Detail(QJsonObject member, QWidget *parent = nullptr);
    ~POS_Dlg_VIP_Detail() override;

protected slots:
    void on_btn_cancel_clicked();
    void on_lbl_balance_linkActivated(const QString &link);
    void on_lbl_consume_amount_linkActivated(const QString &link);
    void on_lbl_consume_count_linkActivated(const QString &link);
    void on_lbl_point_linkActivated(const QString &link);

private:
    template<class History> void openHistory();

    QJsonObject m_member;
    std::unique_ptr<Ui::POS_Dlg_VIP_Detail_Class> ui;
};
