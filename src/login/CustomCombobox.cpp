/*
 * Provides an account picker for the login form: a line edit between a user button and a drop
 * button, with a list of saved accounts below it. The widget grows to show that list. Either
 * button calls slot_drop_down, which sets both buttons' checked state, resizes the widget and
 * calls layoutParts to place and show or hide the list. Each entry keeps its account in
 * Qt::UserRole and shows a CustomComboboxItem row. The row's name button fills the edit; its
 * delete button removes the account from local storage and then removes the entry. The event
 * filter folds the list when it loses focus and moves Tab from the edit to the password field.
 */
#include "login/CustomCombobox.h"

#include "dialogs/POS_Dlg_Message.h"
#include "login/NoFocusRectangleStyle.h"
#include "storage/PosUserTable.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

// With entries 54 px tall, 216 px fits exactly four entries.
const int LIST_HEIGHT = 216;
const QSize ENTRY_SIZE(290, 54);

QFont accountFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

CustomCombobox::CustomCombobox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customCombobox"));
    setStyleSheet(QStringLiteral(
        "QWidget#customCombobox{background-color: white;border:1px solid rgb(220,220,220)}"));

    m_Edit = new QLineEdit(this);
    m_Edit->setObjectName(QStringLiteral("ledt_account"));
    m_Edit->setStyleSheet(QStringLiteral("border:none;"));
    m_Edit->setFont(accountFont());
    // The filter lets eventFilter see the edit's focus loss for the Tab move.
    m_Edit->installEventFilter(this);

    m_dropButton = new QPushButton(QString(QChar(0x25BC)), this);
    m_dropButton->setObjectName(QStringLiteral("btn_drop_down"));
    m_dropButton->setFlat(true);
    // Both buttons are checkable; the drop button's checked state is the open or closed state that
    // layoutParts reads.
    m_dropButton->setCheckable(true);
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_dropButton->setStyleSheet(
        QStringLiteral("QPushButton{color: rgb(150, 150, 150); border:none;}"
                       "QPushButton:checked{color: rgb(102, 102, 102);}"));

    m_userButton = new QPushButton(this);
    m_userButton->setObjectName(QStringLiteral("btn_user"));
    m_userButton->setCheckable(true);
    m_userButton->setFocusPolicy(Qt::NoFocus);
    m_userButton->setStyleSheet(
        QStringLiteral("QPushButton{background-image: url(:/POS/Resource/user_normal.png);"
                       "background-position: center; background-repeat: no-repeat; border:none;}"
                       "QPushButton:checked{"
                       "background-image: url(:/POS/Resource/user_selected.png);}"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setStyle does not take ownership of the style, so the list is made its parent and deletes
    // it.
    auto *listStyle = new NoFocusRectangleStyle;
    listStyle->setParent(m_list);
    m_list->setStyle(listStyle);
    m_list->installEventFilter(this);
    // The list stays hidden until the first drop-down.
    m_list->hide();

    // clicked passes the button's new checked state, so each click toggles the list open or
    // closed.
    connect(m_userButton, &QPushButton::clicked, this, &CustomCombobox::slot_drop_down);
    connect(m_dropButton, &QPushButton::clicked, this, &CustomCombobox::slot_drop_down);
    connect(m_list, &QListWidget::itemClicked, this, &CustomCombobox::slot_listWdiget_itemClicked);
}

QString CustomCombobox::text() const
{
    return m_Edit->text();
}

void CustomCombobox::setText(const QString &text)
{
    m_Edit->setText(text);
}

void CustomCombobox::addItem(const QString &account)
{
    auto *item = new QListWidgetItem;
    // The account is kept in UserRole so that the click, delete and row slots all read it back
    // from the entry.
    item->setData(Qt::UserRole, account);
    item->setSizeHint(ENTRY_SIZE);
    m_list->addItem(item);
    auto *row = new CustomComboboxItem(item, this);
    // The row emits this signal before its entry is deleted, so the slot can still read the
    // account.
    connect(row, &CustomComboboxItem::sign_item_deleted, this, &CustomCombobox::slot_item_deleted);
    m_list->setItemWidget(item, row);
}

void CustomCombobox::slot_item_deleted(QListWidgetItem *pItem)
{
    // The edit is cleared only when it holds exactly the deleted account.
    if (pItem->data(Qt::UserRole).toString() == m_Edit->text())
        m_Edit->setText(QString());
}

void CustomCombobox::slot_drop_down(bool bChecked)
{
    m_dropButton->setChecked(bChecked);
    m_userButton->setChecked(bChecked);
    // Open height covers the field and the list, which starts at y = COLLAPSED_HEIGHT; closed
    // height is the field alone.
    setFixedHeight(bChecked ? COLLAPSED_HEIGHT + LIST_HEIGHT + 1 : COLLAPSED_HEIGHT + 2);
    // The list shows above whatever lies below the field.
    if (bChecked)
        raise();
    layoutParts();
}

void CustomCombobox::slot_listWdiget_itemClicked(QListWidgetItem *pItem)
{
    m_Edit->setText(pItem->data(Qt::UserRole).toString());
}

void CustomCombobox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void CustomCombobox::layoutParts()
{
    const int w = width();
    // h leaves a 1 px border above and below. E.g. at width 300 the drop button sits at x 239 and
    // is 60 wide, and the edit runs from x 40 with width 198.
    const int h = COLLAPSED_HEIGHT - 2;
    m_userButton->setGeometry(1, 1, 40, h);
    m_dropButton->setGeometry(w - 61, 1, 60, h);
    m_Edit->setGeometry(40, 1, m_dropButton->x() - 1 - 40, h);
    m_list->setGeometry(1, COLLAPSED_HEIGHT, w - 2, LIST_HEIGHT);
    // Visibility follows the checked state that slot_drop_down set just before.
    m_list->setVisible(m_dropButton->isChecked());
    if (m_list->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
}

void CustomCombobox::paintEvent(QPaintEvent *)
{
    // A plain QWidget draws its style sheet's background only when asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

bool CustomCombobox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::FocusOut) {
        // Leaving the list folds it, unless the focus went to one of the two buttons.
        emit m_dropButton->clicked(m_dropButton->hasFocus() || m_userButton->hasFocus());
        // The list's focus-out is consumed here.
        return true;
    }
    if (watched == m_Edit && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason && parentWidget()) {
        // The field is looked up by object name among the parent's descendants; nothing happens
        // when it is absent.
        if (auto *password = parentWidget()->findChild<QWidget *>(QStringLiteral("ledt_pwd")))
            password->setFocus(Qt::OtherFocusReason);
    }
    // The edit's own focus-out still passes on.
    return QWidget::eventFilter(watched, event);
}

CustomComboboxItem::CustomComboboxItem(QListWidgetItem *item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    m_deleteButton = new QPushButton(this);
    m_deleteButton->setObjectName(QStringLiteral("btn_delete"));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setStyleSheet(
        QStringLiteral("QPushButton{background-image: url(:/POS/Resource/delete_normal.png);"
                       "background-position: center; background-repeat: no-repeat; border:none;}"
                       "QPushButton:pressed{"
                       "background-image: url(:/POS/Resource/delete_click.png);}"));

    // "&" in an account is shown as it is, not taken for a shortcut mark.
    QString caption = item->data(Qt::UserRole).toString();
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    m_nameButton = new QPushButton(caption, this);
    m_nameButton->setObjectName(QStringLiteral("btn_user_name"));
    m_nameButton->setStyleSheet(QStringLiteral("text-align: left;"));
    m_nameButton->setFont(accountFont());

    connect(m_nameButton, &QPushButton::clicked, this, &CustomComboboxItem::slot_user_clicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &CustomComboboxItem::slot_delete_clicked);
}

void CustomComboboxItem::slot_user_clicked()
{
    // Reusing the list's itemClicked sends a name-button click to the same slot that fills the
    // edit. Nothing happens once the entry has left its list.
    if (QListWidget *list = m_item->listWidget())
        emit list->itemClicked(m_item);
}

void CustomComboboxItem::slot_delete_clicked()
{
    POS_Dlg_Message question(QStringLiteral("提示"), QStringLiteral("确定删除账号？"));
    // Any answer other than Yes leaves the account and the entry as they are.
    if (question.show(POS_Dlg_Message::YesNo, true) != POS_Dlg_Message::Yes)
        return;
    // The account is removed from local storage first; on failure the entry stays.
    if (!deleteLocalAccount(m_item->data(Qt::UserRole).toString())) {
        POS_Dlg_Message(QStringLiteral("错误"), QStringLiteral("删除账号失败,请稍后重试!"))
            .show(POS_Dlg_Message::Yes, true);
        return;
    }
    // Emitted before the delete, while m_item still holds the account.
    emit sign_item_deleted(m_item);
    // Removing the entry also releases this row widget, later.
    delete m_item;
}

void CustomComboboxItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The delete button takes the left 50 px and the name button starts 1 px after it.
    m_deleteButton->setGeometry(0, 0, 50, height());
    m_nameButton->setGeometry(51, 0, width() - 50, height());
}
