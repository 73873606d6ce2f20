#include "payment/POS_Dlg_Payment_Point.h"

#include "payment/PaymentFrame.h"
#include "ui_POS_Dlg_Payment_Point.h"

#include <QKeyEvent>

using namespace PaymentFrame;

POS_Dlg_Payment_Point::POS_Dlg_Payment_Point(const QString &balance, Money due, Money ruleAmount,
    const QString &rulePoints, const QString &maxPercent, QWidget *parent)
    : QDialog(parent)
    , rule(readPointsRule(ruleAmount.text(), rulePoints, maxPercent))
    , ui(new Ui::POS_Dlg_Payment_Point_Class)
{
    ui->setupUi(this);
    setUpKeypadWindow(this);
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });
    // The dialog itself holds the focus, so the points field starts without it (and the keypad
    // hidden) while typed digits still reach the field through the key map.
    setFocus();

    ui->lbl_rule->setText(QStringLiteral("%2积分抵%1元").arg(ruleAmount.text(), rulePoints));
    ui->lbl_point_value->setText(balance);

    const PointsCap cap = pointsCap(rule, due, readPoints(balance));
    maxAmount = cap.maxAmount;
    ui->ledt_point->setText(QString::number(cap.maxPoints));
    ui->lbl_max_point->setText(QString::number(cap.maxPoints));
    showPointAmount(cap.amount);

    placeKeypadPanel(this, ui->widget, ui->ledt_point);
}

POS_Dlg_Payment_Point::~POS_Dlg_Payment_Point() = default;

QString POS_Dlg_Payment_Point::getUsedPoints() const
{
    return ui->ledt_point->text();
}

void POS_Dlg_Payment_Point::showPointAmount(Money amount)
{
    pointAmount = amount;
    ui->lbl_point_amount_value->setText(amount.text());
}

void POS_Dlg_Payment_Point::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refused once the dialog is on screen, from its own event loop, so that exec() returns -1
    // whatever the caller checked before.
    if (!rule.isValid() && !ruleRefusalQueued) {
        ruleRefusalQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { refuseRule(); }, Qt::QueuedConnection);
    }
}

void POS_Dlg_Payment_Point::refuseRule()
{
    showNoticeUnderCover(this, QStringLiteral("积分使用规则未设置正确，请重新设置!"));
    done(Cancelled);
}

bool POS_Dlg_Payment_Point::eventFilter(QObject *watched, QEvent *event)
{
    if (keypadPanelFollowsFocus(ui->widget, ui->ledt_point, watched, event) == FocusChange::Lost)
        replaceOnNextKey = true;
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_Payment_Point::inputKey(const QString &key)
{
    const KeyResult result = PaymentFrame::inputKey(
        ui->ledt_point->text(), key, replaceOnNextKey, EntryPattern::Points, FirstKey::AsTyped);
    replaceOnNextKey = result.replaceOnNextKey;
    ui->ledt_point->setText(result.text);
    showValueOfEntry();
}

void POS_Dlg_Payment_Point::showValueOfEntry()
{
    // An entry that is not a whole number (a lone ".") leaves the money value as it was.
    bool isNumber = false;
    const qint64 points = ui->ledt_point->text().toLongLong(&isNumber);
    if (isNumber)
        showPointAmount(pointsValue(rule, points, maxAmount));
}

void POS_Dlg_Payment_Point::on_btn_cancel_clicked()
{
    setFocus();
}

void POS_Dlg_Payment_Point::on_btn_reset_clicked()
{
    ui->ledt_point->setText(resetText());
    // Cleared, the value reads "0" until the next key.
    pointAmount = Money();
    ui->lbl_point_amount_value->setText(QStringLiteral("0"));
}

void POS_Dlg_Payment_Point::on_btn_Backspace_clicked()
{
    ui->ledt_point->setText(backspaceText(ui->ledt_point->text()));
    showValueOfEntry();
}

void POS_Dlg_Payment_Point::on_btn_enter_clicked()
{
    setFocus();
}

void POS_Dlg_Payment_Point::on_btn_finish_clicked()
{
    const qint64 used = readPoints(ui->ledt_point->text());
    const qint64 balance = readPoints(ui->lbl_point_value->text());
    QString refusal;
    if (used > 0) {
        if (used > readPoints(ui->lbl_max_point->text()))
            refusal = QStringLiteral("超过积分限额,请重新输入");
        else if (used > balance)
            refusal = QStringLiteral("使用积分超过积分余额,请重新输入");
        else if (!rule.isValid() || used % rule.points > 0)
            refusal = QStringLiteral("请输入规则的积分的整数倍的使用积分！");
    } else if (balance == 0) {
        refusal = QStringLiteral("积分余额为0!");
    } else {
        refusal = QStringLiteral("未使用积分，请重新输入");
    }
    if (refusal.isEmpty())
        done(Accepted);
    else
        showNoticeUnderCover(this, refusal);
}

void POS_Dlg_Payment_Point::on_btn_cancel_2_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Point::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms the keypad while it shows, and the whole dialog otherwise.
    QAbstractButton *enter = ui->widget->isHidden() ? ui->btn_finish : ui->btn_enter;
    if (!handleKeypadKey(this, event, enter, ui->btn_cancel_2))
        QDialog::keyPressEvent(event);
}
