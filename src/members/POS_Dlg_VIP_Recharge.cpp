/*
 * Runs the top-up dialog. The constructor loads the balance, points and rule through
 * MemberRecharge::load and fills the member labels. A press on the recharge button hands the
 * entries and the till's state to a MemberRecharge::Submission. A booked result replaces the held
 * member and closes with 1. An unknown result locks the entries for good, and from then on both
 * the cancel button and Esc pass through mayLeave's confirmation. The rule loaded here also drives
 * the points preview while the amount is typed.
 */
#include "members/POS_Dlg_VIP_Recharge.h"

#include "checkout/MoneyPayments.h"
#include "checkout/PaymentDialogs.h"
#include "config/DeviceConfig.h"
#include "core/clock.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_VIP_Recharge.h"

#include <QButtonGroup>

using MemberRechargeRules::Tender;

const QString POS_Dlg_VIP_Recharge::LEAVE_UNKNOWN_TEXT
    = QStringLiteral("充值结果未知,付款不会退回。确定离开？");

namespace {

// Collects the till's state at the moment of the press: session detail, shift, user, today's date
// as yyyyMMdd, and terminalConfigured, which is false when bankPayType() is empty.
MemberRecharge::Till currentTill()
{
    MemberRecharge::Till till;
    const PosSession &session = PosSession::current();
    till.detail = session.getPosDetail();
    till.shiftType = session.getShiftType();
    till.userName = session.getPassport().getUserName();
    till.dateId = PosClock::now().date().toString(QStringLiteral("yyyyMMdd"));
    till.terminalConfigured = !bankPayType().isEmpty();
    till.printerName = mainTicketPrinterName();
    return till;
}

} // namespace

POS_Dlg_VIP_Recharge::POS_Dlg_VIP_Recharge(NativeMember member, QWidget *parent)
    : QDialog(parent)
    , m_member(std::move(member))
    , ui(std::make_unique<Ui::POS_Dlg_VIP_Recharge_Class>())
{
    // Set first so that result() reads 1 unless the load below fails and turns it to -1.
    setResult(1);
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    // The dialog itself is the load's screen; on failure the constructor returns early, leaving
    // the labels unfilled and no tender group.
    const std::optional<MemberRecharge::Loaded> loaded = MemberRecharge::load(*this, m_member);
    if (!loaded) {
        setResult(-1);
        return;
    }
    m_rule = loaded->rule;
    ui->lbl_balance->setText(loaded->balanceText);
    ui->lbl_old_point->setText(loaded->pointText);
    ui->lbl_card_number->setText(m_member.getCardNumber());
    ui->lbl_member_name->setText(m_member.getName());
    ui->lbl_member_phone->setText(m_member.getMobilePhone());
    ui->lbl_member_birth->setText(MoneyPayments::birthdayText(m_member));

    // Grouping makes the four radios exclusive, so chosenTender meets at most one checked; the
    // group is parented to the dialog.
    m_tenders = new QButtonGroup(this);
    m_tenders->addButton(ui->rd_btn_cash);
    m_tenders->addButton(ui->rd_btn_bank);
    m_tenders->addButton(ui->rd_btn_wechat);
    m_tenders->addButton(ui->rd_btn_alipay);
}

POS_Dlg_VIP_Recharge::~POS_Dlg_VIP_Recharge() = default;

bool POS_Dlg_VIP_Recharge::eventFilter(QObject *, QEvent *)
{
    return false;
}

void POS_Dlg_VIP_Recharge::on_ldt_amount_textChanged(const QString &text)
{
    // Without a preview the label keeps its previous text.
    if (const std::optional<QString> points = MemberRechargeRules::previewPoints(text, m_rule))
        ui->lbl_point->setText(*points);
}

void POS_Dlg_VIP_Recharge::on_btn_recharge_clicked()
{
    // After an unknown outcome a press does nothing.
    if (m_locked)
        return;
    // Disabled while the submission and its payment dialogs run, so a second press cannot start
    // another submission.
    setEnabled(false);
    const std::unique_ptr<PaymentDialogs> payments = PaymentDialogs::create();
    MemberRecharge::Submission submission(*this, *payments, m_member, m_rule, currentTill());
    const MemberRecharge::Submitted submitted = submission.submit(entries());
    setEnabled(true);
    switch (submitted) {
    case MemberRecharge::Submitted::Booked:
        m_member = submission.member();
        done(1);
        return;
    // The dialog stays open with its entries locked instead of closing; Stay leaves everything
    // editable for another try.
    case MemberRecharge::Submitted::Unknown:
        lockEntries();
        return;
    case MemberRecharge::Submitted::Stay:
        return;
    }
}

void POS_Dlg_VIP_Recharge::on_btn_cancel_clicked()
{
    // done(-1) tells the cancel button apart from Esc, which gives 0 through QDialog::reject.
    if (mayLeave())
        done(-1);
}

void POS_Dlg_VIP_Recharge::reject()
{
    if (mayLeave())
        QDialog::reject();
}

bool POS_Dlg_VIP_Recharge::mayLeave()
{
    if (!m_locked)
        return true;
    if (POS_Dlg_Message(QStringLiteral("提示"), LEAVE_UNKNOWN_TEXT)
            .show(POS_Dlg_Message::YesNo, true)
        != POS_Dlg_Message::Yes)
        return false;
    // Logged with the member id because the payment is not returned.
    POS_LOG(QStringLiteral("会员充值结果未知,收银员离开充值,付款未退回: 会员 ") + m_member.getId());
    return true;
}

Tender POS_Dlg_VIP_Recharge::chosenTender() const
{
    if (ui->rd_btn_bank->isChecked())
        return Tender::Bank;
    if (ui->rd_btn_wechat->isChecked())
        return Tender::WeChat;
    if (ui->rd_btn_alipay->isChecked())
        return Tender::Alipay;
    // No checked radio falls back to Cash.
    return Tender::Cash;
}

MemberRecharge::Entries POS_Dlg_VIP_Recharge::entries() const
{
    return { ui->ldt_amount->text(), chosenTender(), ui->cbx_receipt->isChecked(),
        ui->txt_des->toPlainText() };
}

void POS_Dlg_VIP_Recharge::lockEntries()
{
    m_locked = true;
    for (QWidget *entry :
        std::initializer_list<QWidget *> { ui->ldt_amount, ui->rd_btn_cash, ui->rd_btn_bank,
            ui->rd_btn_wechat, ui->rd_btn_alipay, ui->cbx_receipt, ui->txt_des, ui->btn_recharge })
        entry->setEnabled(false);
}
