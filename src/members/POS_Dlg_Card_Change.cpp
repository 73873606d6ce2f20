/*
 * Dialog shell over MemberCardChange. It shows the fee for the state of the operator-error box and
 * caps the number's length by the member setting. On confirm it hands the typed number, the box
 * and the remarks to MemberCardChange::reissue, and closes with 1 only when that succeeds.
 */
#include "members/POS_Dlg_Card_Change.h"

#include "members/DialogMemberScreen.h"
#include "members/MemberCardChange.h"
#include "ui_POS_Dlg_Card_Change.h"

POS_Dlg_Card_Change::POS_Dlg_Card_Change(MemberSetting setting, Member member, QWidget *parent)
    : QDialog(parent)
    , member(std::move(member))
    , setting(std::move(setting))
    , ui(std::make_unique<Ui::POS_Dlg_Card_Change_Class>())
{
    setWindowFlags(Qt::SubWindow);
    ui->setupUi(this);
    showFee();
    ui->cbx_isMiss->setChecked(false);
    // A limit of 0 leaves the field's length uncapped.
    if (const int limit = MemberCardChange::numberLimit(this->setting))
        ui->ledt_number->setMaxLength(limit);
}

POS_Dlg_Card_Change::~POS_Dlg_Card_Change() = default;

QString POS_Dlg_Card_Change::cardNumber() const
{
    return MemberCardChange::cardNumber(ui->ledt_number->text());
}

void POS_Dlg_Card_Change::on_btn_enter_clicked()
{
    DialogMemberScreen screen;
    // The raw text is passed; trimming is MemberCardChange's business, as cardNumber() shows.
    if (MemberCardChange::reissue(screen, member,
            { ui->ledt_number->text(), ui->cbx_isMiss->isChecked(),
                ui->txtedt_remarks->toPlainText() }))
        done(1);
}

void POS_Dlg_Card_Change::on_btn_cancel_clicked()
{
    done(-1);
}

void POS_Dlg_Card_Change::on_cbx_isMiss_clicked()
{
    // Ticking or unticking the box changes the fee, so the label is refreshed at once.
    showFee();
}

void POS_Dlg_Card_Change::showFee()
{
    ui->lbl_fee->setText(MemberCardChange::feeText(setting, ui->cbx_isMiss->isChecked()));
}
