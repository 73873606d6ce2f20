/*
 * Fills the tree with one row per given member, in the order given, and keeps each member's JSON
 * object on its row so selectedMember() rebuilds the record from the row alone. The dialog's own
 * key handler turns Escape and Return or Enter into clicks on the cancel and OK buttons, whose
 * slots end exec() with 0 or 1. Up and Down move the current row, wrapping round.
 */
#include "dialogs/POS_Dlg_User_List.h"

#include "ui_POS_Dlg_User_List.h"

#include <QKeyEvent>

namespace {

// Data role under which column 0 of each row keeps the member's JSON object.
const int MEMBER_ROLE = Qt::UserRole + 1;

} // namespace

POS_Dlg_User_List::POS_Dlg_User_List(QVector<NativeMember> members, QWidget *parent)
    : QDialog(parent)
    , m_members(std::move(members))
    , ui(new Ui::POS_Dlg_User_List_Class())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    QTreeWidget *tree = ui->treeWidget;
    tree->clear();
    for (const NativeMember &member : qAsConst(m_members)) {
        auto *row = new QTreeWidgetItem(
            { member.getCardNumber(), member.getName(), member.getMobilePhone() });
        row->setData(0, MEMBER_ROLE, member.toJsonObject());
        tree->addTopLevelItem(row);
    }
}

POS_Dlg_User_List::~POS_Dlg_User_List() = default;

NativeMember POS_Dlg_User_List::selectedMember() const
{
    QTreeWidget *tree = ui->treeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (row->isSelected()) {
            return NativeMember(row->data(0, MEMBER_ROLE).toJsonObject());
        }
    }
    return NativeMember(QString());
}

void POS_Dlg_User_List::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        ui->btn_cancel->click();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui->btn_ok->click();
        break;
    case Qt::Key_Down:
        moveSelection(1);
        break;
    case Qt::Key_Up:
        moveSelection(-1);
        break;
    default:
        break;
    }
}

// No selection counts as the first row, so Down then selects the second and Up the last.
void POS_Dlg_User_List::moveSelection(int step)
{
    QTreeWidget *tree = ui->treeWidget;
    const int count = tree->topLevelItemCount();
    if (count == 0)
        return;
    int row = 0;
    for (int i = 0; i < count; ++i) {
        if (tree->topLevelItem(i)->isSelected()) {
            row = i;
            break;
        }
    }
    // Adding count keeps the sum from going negative before the modulo. With 3 rows, row 0 and
    // step -1 give (0 - 1 + 3) % 3 = 2, the last row. Row 2 and step 1 give 0.
    row = (row + step + count) % count;
    tree->setCurrentItem(tree->topLevelItem(row));
}

void POS_Dlg_User_List::on_btn_cancel_clicked()
{
    done(0);
}

void POS_Dlg_User_List::on_btn_ok_clicked()
{
    done(1);
}
