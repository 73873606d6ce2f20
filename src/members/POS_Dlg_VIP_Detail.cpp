/*
 * Shows one member's card. The constructor loads the cloud-held figures through MemberDetailView
 * with the dialog as its screen, then fills the labels from those figures and from the member
 * object. Each link label opens its history modally for the member's id.
 */
#include "members/POS_Dlg_VIP_Detail.h"

#include "members/MemberDetailView.h"
#include "members/MemberHistoryFrame.h"
#include "records/ApiObject.h"
#include "ui_POS_Dlg_VIP_Detail.h"

POS_Dlg_VIP_Detail::POS_Dlg_VIP_Detail(QJsonObject member, QWidget *parent)
    : QDialog(parent)
    , m_member(std::move(member))
    , ui(std::make_unique<Ui::POS_Dlg_VIP_Detail_Class>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    // One load supplies every cloud-held label below; the personal labels further down come from
    // the member object alone.
    const MemberDetailView::Figures figures = MemberDetailView::load(*this, m_member);
    ui->lbl_title->setText(MemberDetailView::titleText(m_member, figures.levelName));
    // adjustSize resizes the label to the new text, so a long title or shop name is not cut off.
    ui->lbl_title->adjustSize();
    ui->lbl_balance->setText(figures.balanceLink);
    ui->lbl_location->setText(figures.locationText);
    ui->lbl_reg_shop->setText(figures.shopName);
    ui->lbl_reg_shop->adjustSize();
    ui->lbl_point->setText(figures.pointLink);
    ui->lbl_consume_amount->setText(figures.spendingAmountLink);
    ui->lbl_consume_count->setText(figures.spendingCountLink);

    // Missing values show the unprovided text from MemberDetailView, not an empty label.
    ui->lbl_sex->setText(MemberDetailView::sexText(m_member));
    ui->lbl_birth_date->setText(MemberDetailView::birthdayText(m_member));
    ui->lbl_birth_date->adjustSize();
    ui->lbl_certificate_number->setText(
        MemberDetailView::textOrUnprovided(m_member, QStringLiteral("paperNumber")));
    ui->lbl_phone->setText(
        MemberDetailView::textOrUnprovided(m_member, QStringLiteral("mobilePhone")));
    ui->lbl_mail->setText(MemberDetailView::textOrUnprovided(m_member, QStringLiteral("email")));
    ui->lbl_reg_time->setText(
        MemberDetailView::textOrUnprovided(m_member, QStringLiteral("memberDate")));
}

POS_Dlg_VIP_Detail::~POS_Dlg_VIP_Detail() = default;

void POS_Dlg_VIP_Detail::on_btn_cancel_clicked()
{
    done(-1);
}

template<class History> void POS_Dlg_VIP_Detail::openHistory()
{
    // The history is built without a parent and run modally; activateWindow then returns the focus
    // to this card.
    History history(JsonField::text(m_member, QStringLiteral("id")), nullptr);
    history.exec();
    activateWindow();
}

void POS_Dlg_VIP_Detail::on_lbl_balance_linkActivated(const QString &)
{
    openHistory<POS_Dlg_Detail>();
}

void POS_Dlg_VIP_Detail::on_lbl_consume_amount_linkActivated(const QString &)
{
    openHistory<POS_Dlg_VIP_SpendSearch>();
}

// The spending count opens the same spending history as the amount.
void POS_Dlg_VIP_Detail::on_lbl_consume_count_linkActivated(const QString &)
{
    openHistory<POS_Dlg_VIP_SpendSearch>();
}

void POS_Dlg_VIP_Detail::on_lbl_point_linkActivated(const QString &)
{
    openHistory<POS_Dlg_VIP_PointSearch>();
}
