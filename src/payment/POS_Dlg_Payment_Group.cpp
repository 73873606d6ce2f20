#include "payment/POS_Dlg_Payment_Group.h"

#include "payment/PaymentFrame.h"
#include "ui_POS_Dlg_Payment_Group.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <limits>

using namespace PaymentFrame;

namespace {

// A row's voucher lives in its list item's user-role data.
QJsonObject voucherOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toJsonObject();
}

const QSize ROW_SIZE(340, 40);

} // namespace

POS_Dlg_Payment_Group::POS_Dlg_Payment_Group(Money due, QWidget *parent)
    : QDialog(parent)
    , due(due)
    , ui(new Ui::POS_Dlg_Payment_Group_Class)
{
    ui->setupUi(this);
    setUpKeypadWindow(this);
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });

    ui->lbl_pay->setText(due.text());
    activateWindow();
    ui->listWidget->clear();
    // No field has the focus until the cashier clicks one (or a scanner types into the code
    // field), so typed digits go through the key map into the amount field.
    setFocus();
    placeKeypadPanel(this, ui->widget, ui->ledt_amount);
}

POS_Dlg_Payment_Group::~POS_Dlg_Payment_Group() = default;

QJsonArray POS_Dlg_Payment_Group::getGroupCodes() const
{
    QJsonArray vouchers;
    for (int row = 0; row < ui->listWidget->count(); ++row)
        vouchers.append(voucherOf(ui->listWidget->item(row)));
    return vouchers;
}

Money POS_Dlg_Payment_Group::getGroupAmount() const
{
    return qMin(totalAmount(), due);
}

Money POS_Dlg_Payment_Group::totalAmount() const
{
    // Face values are typed without a digit limit: the sum is held at the largest value rather
    // than wrapping to a negative total.
    qint64 total = 0;
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        const qint64 fen
            = Money::parseOrZero(voucherOf(ui->listWidget->item(row)).value("amount").toString())
                  .fen();
        total = fen > std::numeric_limits<qint64>::max() - total
            ? std::numeric_limits<qint64>::max()
            : total + fen;
    }
    return Money::fromFen(total);
}

bool POS_Dlg_Payment_Group::codeFieldHasFocus() const
{
    return focusWidget() == ui->ledt_group_code;
}

void POS_Dlg_Payment_Group::inputKey(const QString &key)
{
    if (codeFieldHasFocus()) {
        ui->ledt_group_code->setText(ui->ledt_group_code->text() + key);
        return;
    }
    // The amount field has no first-key flag: it starts at 0 and every key extends it.
    ui->ledt_amount->setText(
        PaymentFrame::inputKey(ui->ledt_amount->text(), key, false, EntryPattern::Money).text);
}

void POS_Dlg_Payment_Group::on_btn_add_clicked()
{
    const QString code = ui->ledt_group_code->text();
    const QString trimmedCode = code.trimmed();
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        if (voucherOf(ui->listWidget->item(row)).value("code").toString().trimmed()
            == trimmedCode) {
            showNotice(QStringLiteral("团购券验证码重复,请重新输入！"));
            return;
        }
    }
    const QString amount = ui->ledt_amount->text();
    if (code.isEmpty() || !Money::parseOrZero(amount).isPositive())
        return;

    auto *item = new QListWidgetItem;
    item->setData(Qt::UserRole,
        QJsonObject { { "code", code }, { "amount", amount },
            { "summary", ui->ledt_summary->text() }, { "id", "0" } });
    item->setSizeHint(ROW_SIZE);
    ui->listWidget->addItem(item);
    ui->listWidget->setItemWidget(item, new CustomGroupCodeItem(item));

    // The face value and the remark stay for the next voucher of the same kind.
    ui->ledt_group_code->clear();
    on_listWidget_itemChanged(item);
}

void POS_Dlg_Payment_Group::on_listWidget_itemChanged(QListWidgetItem *)
{
    ui->lbl_paid->setText(totalAmount().text());
}

void POS_Dlg_Payment_Group::on_btn_cancel_clicked()
{
    setFocus();
}

void POS_Dlg_Payment_Group::on_btn_reset_clicked()
{
    if (codeFieldHasFocus())
        ui->ledt_group_code->clear();
    else
        ui->ledt_amount->setText(resetText());
}

void POS_Dlg_Payment_Group::on_btn_Backspace_clicked()
{
    if (codeFieldHasFocus()) {
        QString code = ui->ledt_group_code->text();
        code.chop(1);
        ui->ledt_group_code->setText(code);
    } else {
        ui->ledt_amount->setText(backspaceText(ui->ledt_amount->text()));
    }
}

void POS_Dlg_Payment_Group::on_btn_enter_clicked()
{
    setFocus();
}

void POS_Dlg_Payment_Group::on_btn_finish_clicked()
{
    if (ui->listWidget->count() > 0)
        done(Accepted);
    else
        showNoticeUnderCover(this, QStringLiteral("无团购券输入！"));
}

void POS_Dlg_Payment_Group::on_btn_cancel_2_clicked()
{
    done(Cancelled);
}

bool POS_Dlg_Payment_Group::eventFilter(QObject *watched, QEvent *event)
{
    keypadPanelFollowsFocus(ui->widget, ui->ledt_amount, watched, event);
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_Payment_Group::keyPressEvent(QKeyEvent *event)
{
    // Enter only moves the focus (a scanner ends every code with one); "完成" alone accepts.
    if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel_2))
        QDialog::keyPressEvent(event);
}

CustomGroupCodeItem::CustomGroupCodeItem(QListWidgetItem *item)
    : item(item)
    , codeLabel(this)
    , amountLabel(this)
    , deleteButton(this)
{
    QFont rowFont(QStringLiteral("微软雅黑"));
    rowFont.setPixelSize(16);
    setFont(rowFont);
    const QSize size = item->sizeHint();
    setFixedSize(size);
    const int width = size.width() - 25;

    const QJsonObject voucher = voucherOf(item);
    codeLabel.setObjectName(QStringLiteral("lbl_code"));
    codeLabel.setGeometry(-1, -1, 185, 40);
    codeLabel.setText(voucher.value("code").toString());

    amountLabel.setObjectName(QStringLiteral("lbl_amount"));
    amountLabel.setGeometry(width - 52 - 80, -1, 80, 40);
    amountLabel.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountLabel.setText(Money::parseOrZero(voucher.value("amount").toString()).text());

    deleteButton.setObjectName(QStringLiteral("btn_delete"));
    deleteButton.setGeometry(width - 52, -1, 52, 40);
    deleteButton.setFocusPolicy(Qt::NoFocus);
    deleteButton.setStyleSheet(
        QStringLiteral("QPushButton{border: 1px solid rgb(220,220,220); "
                       "image: url(:/POS/Resource/delete_normal.png);}"
                       "QPushButton:pressed{image: url(:/POS/Resource/delete_click.png);}"));
    connect(
        &deleteButton, &QPushButton::clicked, this, &CustomGroupCodeItem::slot_btn_delete_clicked);
}

void CustomGroupCodeItem::slot_btn_delete_clicked()
{
    // Deleting the item makes the list let go of this widget later, not now, so the slot can
    // finish.
    QListWidget *list = item->listWidget();
    delete item;
    if (list)
        emit list->itemChanged(nullptr);
}
