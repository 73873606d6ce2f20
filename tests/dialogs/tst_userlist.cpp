// The member choice list: its rows in the given order, the keys (Up and Down wrap round, a missing
// selection counts as the first row; Return and Enter are OK, Esc is cancel, other keys do nothing)
// and the member it hands back.
#include "dialogs/POS_Dlg_User_List.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Tests the member choice list dialog through its tree of rows. The widgets are found by object
// name, and members are built from JSON. Keys are sent from inside the dialog's own modal loop by
// execWithKeys, and selectedRow reads the selection back. Button clicks go through DialogDriver,
// whose state cleanup() resets after every test. Each test builds its own dialog, so no selection
// or result carries over from one test to the next.
NativeMember member(
    const QString &id, const QString &name, const QString &card, const QString &phone)
{
    QJsonObject object { { "name", name }, { "cardNumber", card }, { "mobilePhone", phone } };
    // The id key is added only when one is given, so memberWithoutId gets a JSON object with no
    // "id" at all, not an empty one.
    if (!id.isEmpty())
        object.insert(QStringLiteral("id"), id);
    return NativeMember(object);
}

QVector<NativeMember> threeMembers()
{
    // The first two members share a phone number, so rows are told apart by name and card, not by
    // phone.
    return { member("11", "王小明", "88000001", "13800000001"),
        member("12", "李小红", "88000002", "13800000001"),
        member("13", "张大山", "88000003", "13700000003") };
}

QTreeWidget *treeOf(POS_Dlg_User_List &list)
{
    // The helpers use this pointer without a check, so the form's tree must keep this object name.
    return list.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}

int selectedRow(POS_Dlg_User_List &list)
{
    QTreeWidget *tree = treeOf(list);
    // Scans from the top and returns the first selected row, or -1 when none is selected; the key
    // table uses -1 for "no selection".
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

// Runs the list and presses the keys once it shows; the dialog's result.
int execWithKeys(POS_Dlg_User_List &list, const QVector<int> &keys)
{
    // With zero delay the lambda runs only after exec() has entered its modal loop, so the clicks
    // reach the dialog while it shows, not before.
    QTimer::singleShot(0, &list, [&list, keys] {
        for (int key : keys)
            QTest::keyClick(&list, Qt::Key(key));
        // Keys that do not end it leave it open: the test ends it as the window system would not.
        if (list.isVisible())
            list.done(-5);
    });
    // The result is whatever done() was given: 1 for accept, 0 for reject, or -5 from the lambda's
    // fallback.
    return list.exec();
}

} // namespace

class TestUserList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DialogDriver::reset(); }

    void rowsInTheGivenOrder()
    {
        POS_Dlg_User_List list(threeMembers());
        QTreeWidget *tree = treeOf(list);
        QCOMPARE(tree->topLevelItemCount(), 3); // the form's placeholder rows are gone
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("卡号"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("姓名"));
        QCOMPARE(tree->headerItem()->text(2), QStringLiteral("电话"));
        const QStringList names = { "王小明", "李小红", "张大山" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tree->topLevelItem(i)->text(1), names.at(i));
            QCOMPARE(tree->topLevelItem(i)->text(0), threeMembers().at(i).getCardNumber());
            QCOMPARE(tree->topLevelItem(i)->text(2), threeMembers().at(i).getMobilePhone());
        }
        // With sorting off, tree order stays the order of the vector.
        QVERIFY(!tree->isSortingEnabled());
        QCOMPARE(selectedRow(list), -1);
        QCOMPARE(list.windowTitle(), QStringLiteral("会员选择"));
    }

    // From the selection before (-1: none), the keys pressed: the row selected after and the result
    // (-5: still open).
    void keys_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QVector<int>>("keys");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("result");

        // A missing selection counts as row 0, so Down goes to row 1 and Up wraps to row 2.
        QTest::newRow("down without selection") << -1 << QVector<int> { Qt::Key_Down } << 1 << -5;
        QTest::newRow("up without selection") << -1 << QVector<int> { Qt::Key_Up } << 2 << -5;
        QTest::newRow("down on the last row wraps")
            << 2 << QVector<int> { Qt::Key_Down } << 0 << -5;
        QTest::newRow("up on the first row wraps") << 0 << QVector<int> { Qt::Key_Up } << 2 << -5;
        QTest::newRow("down twice") << 0 << QVector<int> { Qt::Key_Down, Qt::Key_Down } << 2 << -5;
        QTest::newRow("letters, digits and tab")
            << 1 << QVector<int> { Qt::Key_A, Qt::Key_5, Qt::Key_Tab, Qt::Key_Space } << 1 << -5;
        QTest::newRow("return") << 1 << QVector<int> { Qt::Key_Return } << 1 << 1;
        QTest::newRow("enter") << 1 << QVector<int> { Qt::Key_Enter } << 1 << 1;
        QTest::newRow("escape") << 1 << QVector<int> { Qt::Key_Escape } << 1 << 0;
        // Return still accepts with nothing selected, and the selection stays at -1.
        QTest::newRow("return without selection")
            << -1 << QVector<int> { Qt::Key_Return } << -1 << 1;
    }
    void keys()
    {
        QFETCH(int, before);
        QFETCH(QVector<int>, keys);
        QFETCH(int, after);
        QFETCH(int, result);

        POS_Dlg_User_List list(threeMembers());
        if (before >= 0)
            treeOf(list)->setCurrentItem(treeOf(list)->topLevelItem(before));
        QCOMPARE(execWithKeys(list, keys), result);
        QCOMPARE(selectedRow(list), after);
    }

    void singleRowAndEmptyList()
    {
        POS_Dlg_User_List one({ member("11", "王小明", "88000001", "138") });
        // With no selection, Down moves from the first row to the next, which wraps back to row 0
        // in a one-row list.
        execWithKeys(one, { Qt::Key_Down });
        QCOMPARE(selectedRow(one), 0);

        POS_Dlg_User_List none({});
        QCOMPARE(execWithKeys(none, { Qt::Key_Down, Qt::Key_Up, Qt::Key_Return }), 1);
        // An empty list still accepts on Return, and it hands back a member whose JSON is empty.
        QCOMPARE(none.selectedMember().toJsonObject(), QJsonObject());
    }

    void selectedMember()
    {
        POS_Dlg_User_List list(threeMembers());
        // Before any row is chosen, the member handed back is empty.
        QCOMPARE(list.selectedMember().toJsonObject(), QJsonObject());
        QVERIFY(list.selectedMember().getId().isEmpty());

        treeOf(list)->setCurrentItem(treeOf(list)->topLevelItem(1));
        const NativeMember chosen = list.selectedMember();
        QCOMPARE(chosen.toJsonObject(), threeMembers().at(1).toJsonObject());
        QCOMPARE(chosen.getId(), QStringLiteral("12"));
        // Any number of times, before or after exec().
        QCOMPARE(list.selectedMember().getName(), QStringLiteral("李小红"));
    }

    void memberWithoutId()
    {
        POS_Dlg_User_List list({ member(QString(), "无编号", "88000009", "139") });
        treeOf(list)->setCurrentItem(treeOf(list)->topLevelItem(0));
        QVERIFY(list.selectedMember().getId().isEmpty());
        QCOMPARE(list.selectedMember().getName(), QStringLiteral("无编号"));
    }

    // The buttons a cashier taps, and a row chosen with the mouse.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "btn_ok" << 1;
        QTest::newRow("cancel") << "btn_cancel" << 0;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);

        POS_Dlg_User_List list(threeMembers());
        // When the list shows modally, the handler clicks the third row with the mouse, then the
        // named button. Any failure is kept in answer and checked after exec().
        auto answer = DialogDriver::onModal<POS_Dlg_User_List>(
            [button](POS_Dlg_User_List *dialog, DialogDriver::Answer &answer) {
                QTreeWidget *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(2)).center());
                DialogDriver::clickButton(dialog, button, answer);
            });
        QCOMPARE(list.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The mouse choice survives either button, so even after cancel the third member, "13", is
        // handed back.
        QCOMPARE(list.selectedMember().getId(), QStringLiteral("13"));
    }
};

POS_TEST_MAIN(TestUserList)

#include "tst_userlist.moc"
