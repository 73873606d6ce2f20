/*
 * Drives the clerk picker. Each clerk becomes a list row carrying its record and initials, plus a
 * radio button carrying its JSON. The rows come from the session's clerk list, which findClerkList
 * reloads. One exclusive button group spans both the state list and the search list, so exactly
 * one chosen row exists across the two. Searching copies the matching rows of the current state
 * into a second list laid over the first. Enable, disable and register each reload the list,
 * refill the rows and rerun the search.
 */
#include "dialogs/POS_Dlg_Clerk_Login.h"

#include "api/POS_Dlg_Http.h"
#include "dialogs/POS_Dlg_Clerk_Add.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/clerklist.h"
#include "dialogs/clerkpicking.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Clerk_Login.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>

namespace {

// What a row of the list carries: the clerk's record and, twice, the initials of its name.
const int CLERK_ROLE = Qt::UserRole + 1;
// Search passes INITIALS_ROLE_2 to clerkMatchesKey and also accepts a row whose INITIALS_ROLE
// value contains the key.
const int INITIALS_ROLE = Qt::UserRole + 8;
const int INITIALS_ROLE_2 = Qt::UserRole + 9;
// Each row's button carries its clerk's JSON. This lets the chosen clerk be read from whichever
// list holds the checked button.
const char *const CLERK_PROPERTY = "JSON_OBJ";

// The indicator is shrunk to zero size, so a checked row shows only the check image centred behind
// the name.
const char *const ROW_STYLE = "QRadioButton{padding-left: 30px; padding-right: 30px; border: none;}"
                              "QRadioButton::indicator{width: 0px; height: 0px;}"
                              "QRadioButton::indicator:checked{width: 0px; height: 0px;}"
                              "QRadioButton:checked{background-image: "
                              "url(:/POS/Resource/clerk_checked.png); background-position: center; "
                              "background-repeat: no-repeat;}";

} // namespace

// The list lives in the session, so all pickers share it and it outlives any one dialog.
QList<Clerk> &POS_Dlg_Clerk_Login::clerkList()
{
    return PosSession::current().clerkList;
}

POS_Dlg_Clerk_Login::POS_Dlg_Clerk_Login(QWidget *callerWindow)
    : QDialog(nullptr)
    , m_callerWindow(callerWindow)
    , ui(new Ui::POS_Dlg_Clerk_Login)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowMaximized);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    // A single exclusive group for both lists means that checking a search row unchecks any row of
    // the main list.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    // A failure has shown its message; the picker opens all the same, with an empty list.
    findClerkList();
    ui->btn_enableClerk->hide();
    // fillClerkList is called directly because setChecked emits toggled only when the state
    // actually changes.
    ui->btn_state->setChecked(true);
    fillClerkList(true);

    // The search list is a sibling laid over the main list. It has no focus so that keys stay with
    // the search field.
    m_searchList = new QListWidget(ui->widget);
    m_searchList->setObjectName(QStringLiteral("searchList"));
    m_searchList->setStyleSheet(ui->listWidget->styleSheet());
    m_searchList->setFocusPolicy(Qt::NoFocus);
    m_searchList->setAlternatingRowColors(true);
    m_searchList->hide();
}

POS_Dlg_Clerk_Login::~POS_Dlg_Clerk_Login() = default;

Clerk POS_Dlg_Clerk_Login::selectedClerk() const
{
    const QAbstractButton *checked = m_group->checkedButton();
    if (!checked)
        return Clerk();
    return Clerk(checked->property(CLERK_PROPERTY).toJsonObject());
}

bool POS_Dlg_Clerk_Login::findClerkList()
{
    // The list is emptied first, so a failed request leaves it empty rather than stale.
    clerkList().clear();
    const ClerkSearch search = findClerks(shopClerksRequest());
    for (const Clerk &clerk : search.clerks)
        clerkList().append(clerk);
    return search.found;
}

void POS_Dlg_Clerk_Login::fillClerkList(bool enabled)
{
    clearRows(ui->listWidget);
    for (const Clerk &clerk : qAsConst(clerkList())) {
        // A row is shown when the clerk's isSalesman flag equals the view's state: true for the
        // enabled view, false for the disabled one.
        if (clerk.getIsSalesman() != enabled)
            continue;
        auto *item = new QListWidgetItem;
        const QString initials = clerkNameInitials(clerk.getUserName());
        item->setData(CLERK_ROLE, clerk.toJsonObject());
        item->setData(INITIALS_ROLE_2, initials);
        item->setData(INITIALS_ROLE, initials);
        ui->listWidget->addItem(item);
        // The item must already be in its list, because setClerkRow reaches the list through
        // item->listWidget().
        setClerkRow(item, clerk, false);
    }
}

void POS_Dlg_Clerk_Login::setClerkRow(QListWidgetItem *item, const Clerk &clerk, bool checked)
{
    auto *button = new QRadioButton(this);
    QFont font = this->font();
    font.setWeight(50);
    font.setPointSize(12);
    font.setFamily(QStringLiteral("微软雅黑"));
    button->setFont(font);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(60);
    button->setStyleSheet(QLatin1String(ROW_STYLE));
    button->setProperty(CLERK_PROPERTY, clerk.toJsonObject());
    // The connected slot does nothing.
    connect(button, &QRadioButton::toggled, this, &POS_Dlg_Clerk_Login::slot_btn_check_toggled);
    m_group->addButton(button);
    item->listWidget()->setItemWidget(item, button);
    button->setText(clerk.getUserName());
    // The button is checked last, after it has joined the group, so exclusivity can uncheck any
    // other row.
    button->setChecked(checked);
}

void POS_Dlg_Clerk_Login::clearRows(QListWidget *list)
{
    // Each button leaves the group before it is unchecked, because an exclusive group refuses to
    // uncheck its checked button. clear() then deletes the rows along with their buttons.
    for (int row = 0; row < list->count(); ++row) {
        if (QAbstractButton *button = rowButton(list, row)) {
            m_group->removeButton(button);
            button->setChecked(false);
        }
    }
    list->clear();
}

void POS_Dlg_Clerk_Login::slot_btn_check_toggled(bool) { }

void POS_Dlg_Clerk_Login::on_btn_cancel_clicked()
{
    done(0);
}

void POS_Dlg_Clerk_Login::on_btn_ok_clicked()
{
    // Only a checked row allows choosing; otherwise a message asks for one.
    if (m_group->checkedButton()) {
        done(1);
        return;
    }
    showMessage(QStringLiteral("未选择导购员!"));
}

void POS_Dlg_Clerk_Login::on_btn_addClerk_clicked()
{
    POS_Dlg_Clerk_Add form(nullptr);
    // After a successful registration the rows are rebuilt, and any row chosen earlier is
    // unchecked.
    if (form.exec() == 1) {
        findClerkList();
        fillClerkList(ui->btn_state->isChecked());
    }
    // The search runs again whatever the outcome. The caller window is activated before the picker
    // so that the picker ends up on top.
    ui->btn_search->click();
    if (m_callerWindow)
        m_callerWindow->activateWindow();
    activateWindow();
}

void POS_Dlg_Clerk_Login::on_lineEdit_textChanged(const QString &)
{
    ui->btn_search->click();
}

void POS_Dlg_Clerk_Login::on_btn_search_clicked()
{
    clearRows(m_searchList);
    const QString key = clerkSearchKey(ui->lineEdit->text());
    // A key that clerkSearchKey reduces to nothing hides the results and shows the full list
    // again.
    if (key.isEmpty()) {
        m_searchList->hide();
        return;
    }
    bool first = true;
    // Only the rows of the current state view are searched. For example, if two of five rows
    // match, the search list gets two rows and the first is checked.
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        const QListWidgetItem *item = ui->listWidget->item(row);
        const Clerk clerk(item->data(CLERK_ROLE).toJsonObject());
        if (!clerkMatchesKey(clerk.getUserName(), item->data(INITIALS_ROLE_2).toString(), key)
            && !item->data(INITIALS_ROLE).toString().contains(key))
            continue;
        auto *match = new QListWidgetItem;
        m_searchList->addItem(match);
        setClerkRow(match, clerk, first);
        first = false;
    }
    // If no row matched, first is still true and the results stay hidden.
    if (first) {
        m_searchList->hide();
        return;
    }
    m_searchList->setGeometry(ui->listWidget->geometry());
    m_searchList->show();
    m_searchList->raise();
}

// The disabled view hides "登录", so Return cannot choose a disabled clerk there, and it shows the
// enable button in place of the disable button.
void POS_Dlg_Clerk_Login::on_btn_state_toggled(bool checked)
{
    ui->label_state->setText(checked ? QStringLiteral("查询启用") : QStringLiteral("查询停用"));
    ui->btn_enableClerk->setVisible(!checked);
    ui->btn_disableClerk->setVisible(checked);
    ui->btn_ok->setVisible(checked);
    fillClerkList(checked);
    ui->btn_search->click();
}

void POS_Dlg_Clerk_Login::on_btn_enableClerk_clicked()
{
    changeClerkState(true);
}

void POS_Dlg_Clerk_Login::on_btn_disableClerk_clicked()
{
    changeClerkState(false);
}

void POS_Dlg_Clerk_Login::changeClerkState(bool enable)
{
    // Without a checked row nothing is sent, and only the search runs again.
    if (const QAbstractButton *checked = m_group->checkedButton()) {
        ClerkUpdateRequest request(checked->property(CLERK_PROPERTY).toJsonObject());
        request.setIsSalesman(enable);
        POS_Dlg_Http wait(ClerkUpdateRequest::methodName(), request.params,
            enable ? QStringLiteral("正在启用导购员...") : QStringLiteral("正在停用导购员..."),
            true, nullptr);
        if (wait.execPost(0) != 0) {
            showMessage(enable ? QStringLiteral("启用导购员失败, 请稍后重试!")
                               : QStringLiteral("停用导购员失败, 请稍后重试!"));
        }
        // The cloud's state decides which view the clerk is in, also after a refusal.
        findClerkList();
        // Once its state changes, the clerk belongs to the other view and drops out of this one.
        fillClerkList(ui->btn_state->isChecked());
        activateWindow();
    }
    ui->btn_search->click();
}

// The message box has no parent, so the picker takes the focus back afterwards.
void POS_Dlg_Clerk_Login::showMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text, QPixmap(), nullptr)
        .show(POS_Dlg_Message::Yes, true);
    activateWindow();
}

QListWidget *POS_Dlg_Clerk_Login::listInUse() const
{
    // Visibility is tested relative to ui->widget, so the answer does not depend on whether the
    // dialog itself is showing.
    return m_searchList->isVisibleTo(ui->widget) ? m_searchList : ui->listWidget;
}

QRadioButton *POS_Dlg_Clerk_Login::rowButton(QListWidget *list, int row) const
{
    return qobject_cast<QRadioButton *>(list->itemWidget(list->item(row)));
}

int POS_Dlg_Clerk_Login::checkedRow(QListWidget *list) const
{
    for (int row = 0; row < list->count(); ++row) {
        const QRadioButton *button = rowButton(list, row);
        if (button && button->isChecked())
            return row;
    }
    // -1 means no row of that list is checked.
    return -1;
}

void POS_Dlg_Clerk_Login::moveChoice(bool up)
{
    QListWidget *list = listInUse();
    const int current = checkedRow(list);
    const int next = rowAfterArrowKey(current, list->count(), up);
    // A negative next means there is no row to move to.
    if (next < 0)
        return;
    if (QRadioButton *button = rowButton(list, next))
        button->setChecked(true);
    // The current row follows the choice only when a row was already checked before the key was
    // pressed.
    if (current >= 0)
        list->setCurrentRow(next);
}

void POS_Dlg_Clerk_Login::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        ui->btn_cancel->click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter choose only while "登录" shows, that is, in the enabled view.
        if (ui->btn_ok->isVisibleTo(this))
            ui->btn_ok->click();
        break;
    case Qt::Key_Up:
        moveChoice(true);
        break;
    case Qt::Key_Down:
        moveChoice(false);
        break;
    default:
        // Every other key stays with the picker; none of QDialog's own key handling applies.
        break;
    }
}
