/*
 * Builds the member search window. A keyword search through MemberSearch fills a tree with one row
 * per member. Each row keeps its member object under Qt::UserRole in column 0 and a bar of action
 * buttons in the action column. Every row button is connected to a slot here, which finds its
 * row's member through senderMember, runs the matching MemberDialogs or MemberSearch call, and
 * then brings the sales screen forward. Actions that report a change click the search button
 * again, so the list is rebuilt from the keyword still in the field.
 */
#include "members/POS_Dlg_VIP_Search.h"

#include "members/MemberCardChange.h"
#include "members/MemberDialogs.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"
#include "ui_POS_Dlg_VIP_Search.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

using MemberSearch::CardAction;

namespace {

// Columns 0 to 3 take the fixed widths set in the constructor; the button bar goes in this column
// and stretches.
const int ACTION_COLUMN = 4;
const int MARGIN = 30;

} // namespace

POS_Dlg_VIP_Search::POS_Dlg_VIP_Search(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_VIP_Search_Class>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->treeWidget->clear();
    QHeaderView *header = ui->treeWidget->header();
    const int widths[] = { 120, 80, 120, 120 };
    for (int column = 0; column < ACTION_COLUMN; ++column)
        header->resizeSection(column, widths[column]);
    header->setStretchLastSection(true);
    // The tree spans the width less MARGIN on each side, from y 120 down to MARGIN above the
    // bottom; an 800x600 dialog gives a 740x450 tree at (30, 120).
    ui->treeWidget->setGeometry(MARGIN, 120, width() - 2 * MARGIN, height() - 120 - MARGIN);
    // Centres the widget horizontally and keeps its y.
    ui->widget->move((width() - ui->widget->width()) / 2, ui->widget->y());
    ui->ledt_search->setFocus();
}

POS_Dlg_VIP_Search::~POS_Dlg_VIP_Search() = default;

void POS_Dlg_VIP_Search::slot_showNum(const QString &text)
{
    ui->ledt_search->setText(text);
}

void POS_Dlg_VIP_Search::slot_confirm(const QString &)
{
    // The argument is ignored: the search reads whatever the field holds, as slot_showNum leaves
    // it.
    ui->btn_search->click();
}

void POS_Dlg_VIP_Search::on_btn_search_clicked()
{
    const std::optional<QJsonArray> members = MemberSearch::search(*this, ui->ledt_search->text());
    // A failed search keeps the old rows; an empty result clears the list.
    if (!members)
        return;
    ui->treeWidget->clear();
    for (const QJsonValue &member : *members)
        addRow(member.toObject());
}

void POS_Dlg_VIP_Search::slot_cancel()
{
    close();
}

void POS_Dlg_VIP_Search::on_btn_cancel_clicked()
{
    done(-1);
}

QPushButton *POS_Dlg_VIP_Search::addButton(
    QWidget *bar, const QString &name, const QString &text, void (POS_Dlg_VIP_Search::*slot)())
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(name);
    button->setFixedSize(80, 35);
    // A row button taking the focus would take the default-button role from the code read-back.
    button->setFocusPolicy(Qt::NoFocus);
    // With this dialog as receiver, sender() inside the slot is the button, which senderMember
    // depends on.
    connect(button, &QPushButton::clicked, this, slot);
    bar->layout()->addWidget(button);
    return button;
}

void POS_Dlg_VIP_Search::addRow(const QJsonObject &member)
{
    auto *item = new QTreeWidgetItem(MemberSearch::rowTexts(member));
    // The whole member object rides on the row so that senderMember can hand it back to a slot.
    item->setData(0, Qt::UserRole, member);
    ui->treeWidget->addTopLevelItem(item);

    // Created without a parent; setItemWidget below gives it to the tree.
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    addButton(bar, QStringLiteral("btn_reissue"), QStringLiteral("换卡"),
        &POS_Dlg_VIP_Search::slot_btn_reissue_clicked);
    QPushButton *recharge = addButton(bar, QStringLiteral("btn_recharge"), QStringLiteral("充值"),
        &POS_Dlg_VIP_Search::slot_btn_recharge_clicked);
    addButton(bar, QStringLiteral("btn_detail"), QStringLiteral("查看"),
        &POS_Dlg_VIP_Search::slot_btn_detail_clicked);
    addButton(bar, QStringLiteral("btn_edit"), QStringLiteral("编辑"),
        &POS_Dlg_VIP_Search::slot_btn_edit_clicked);
    addButton(bar, QStringLiteral("btn_changePassword"), QStringLiteral("修改密码"),
        &POS_Dlg_VIP_Search::slot_btn_changePassword_clicked);
    // cardStateOf picks at most one card button per row, and that button's label comes from the
    // state.
    const MemberSearch::CardState state = MemberSearch::cardStateOf(member);
    switch (state.action) {
    case CardAction::OpenCard:
        addButton(bar, QStringLiteral("btn_openCard"), state.text,
            &POS_Dlg_VIP_Search::slot_btn_openCard_clicked);
        break;
    case CardAction::Hold:
        addButton(bar, QStringLiteral("btn_holdCard"), state.text,
            &POS_Dlg_VIP_Search::slot_btn_holdCard_clicked);
        break;
    case CardAction::Activate:
        addButton(bar, QStringLiteral("btn_activeCard"), state.text,
            &POS_Dlg_VIP_Search::slot_btn_activeCard_clicked);
        break;
    }
    // The recharge button is made in every row and only hidden here, so its place in the bar does
    // not shift.
    recharge->setVisible(state.rechargeShown);
    ui->treeWidget->setItemWidget(item, ACTION_COLUMN, bar);
}

std::optional<QJsonObject> POS_Dlg_VIP_Search::senderMember() const
{
    // Looked up at the click, so a button always finds the member of its own row, however often
    // the list was rebuilt.
    const auto *button = qobject_cast<const QWidget *>(sender());
    if (!button)
        return std::nullopt;
    // Linear scan comparing each row's bar with the button's parent; a button whose bar is in no
    // row matches nothing.
    for (int row = 0; row < ui->treeWidget->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = ui->treeWidget->topLevelItem(row);
        if (ui->treeWidget->itemWidget(item, ACTION_COLUMN) == button->parentWidget())
            return item->data(0, Qt::UserRole).toJsonObject();
    }
    return std::nullopt;
}

void POS_Dlg_VIP_Search::searchAgain()
{
    ui->btn_search->click();
}

void POS_Dlg_VIP_Search::slot_btn_detail_clicked()
{
    if (const std::optional<QJsonObject> member = senderMember())
        MemberDialogs::create()->showDetail(*member);
    // Runs whether or not a member was found, as in every row slot.
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::editMember(bool openCard)
{
    if (const std::optional<QJsonObject> member = senderMember()) {
        // Edit and open card share this path; only a save reported by the dialog refreshes the
        // list.
        if (MemberDialogs::create()->editMember(*member, openCard))
            searchAgain();
    }
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::slot_btn_edit_clicked()
{
    editMember(false);
}

void POS_Dlg_VIP_Search::slot_btn_openCard_clicked()
{
    editMember(true);
}

void POS_Dlg_VIP_Search::slot_btn_recharge_clicked()
{
    if (const std::optional<QJsonObject> member = senderMember()) {
        // A refusal is shown instead of opening the top-up; a top-up does not refresh the list.
        if (const std::optional<QString> refusal = MemberSearch::rechargeRefusal(*member))
            showMessage(QStringLiteral("提示"), *refusal);
        else
            MemberDialogs::create()->recharge(NativeMember(*member));
    }
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::slot_btn_holdCard_clicked()
{
    if (const std::optional<QJsonObject> member = senderMember()) {
        if (MemberSearch::holdCard(*this, *member))
            searchAgain();
    }
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::slot_btn_activeCard_clicked()
{
    if (const std::optional<QJsonObject> member = senderMember()) {
        if (MemberSearch::activateCard(*this, *member))
            searchAgain();
    }
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::on_btn_search_vcode_clicked()
{
    // Sends the keyword field as it stands, without running a search first.
    MemberSearch::showVerificationCode(*this, ui->ledt_search->text());
}

void POS_Dlg_VIP_Search::slot_btn_reissue_clicked()
{
    // The check reads the member setting of the current session's terminal detail.
    if (!MemberCardChange::isSetUp(PosSession::current().getPosDetail().getMemberSetting())) {
        // Refused before anything opens; the search stays in front.
        showMessage(QStringLiteral("提示"), MemberCardChange::NO_RULE_TEXT);
        return;
    }
    if (const std::optional<QJsonObject> member = senderMember()) {
        const std::unique_ptr<MemberDialogs> dialogs = MemberDialogs::create();
        // The new number is read from the same MemberDialogs instance that ran the change.
        if (dialogs->changeCard(NativeMember(*member))) {
            // The list shows the member under its new number.
            ui->ledt_search->setText(dialogs->changedCardNumber());
            searchAgain();
        }
    }
    activateSalesScreen();
}

void POS_Dlg_VIP_Search::slot_btn_changePassword_clicked()
{
    if (const std::optional<QJsonObject> member = senderMember())
        MemberDialogs::create()->changePassword(NativeMember(*member));
    activateSalesScreen();
}
