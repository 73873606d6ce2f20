// The clerk picker against the fake cloud's clerk store: loading, the two views, the search by name
// and by pinyin initials, the keys, enabling and disabling, and registering a clerk through the
// form, as a cashier does it.
#include "dialogs/POS_Dlg_Clerk_Add.h"
#include "dialogs/POS_Dlg_Clerk_Login.h"
#include "dialogs/clerkpicking.h"
#include "support/clerkfixtures.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// What btn_ok answers when no clerk is chosen.
const QString noneChosen = QStringLiteral("未选择导购员!");

// The default name is the main list; "searchList" names the list of search results.
QListWidget *list(const QDialog &picker, const char *name = "listWidget")
{
    return picker.findChild<QListWidget *>(QString::fromLatin1(name));
}

// Each row shows its clerk through a QRadioButton set as the item's widget; qobject_cast gives
// null when the row's widget is anything else.
QRadioButton *rowButton(QListWidget *rows, int row)
{
    return qobject_cast<QRadioButton *>(rows->itemWidget(rows->item(row)));
}

// The names on the rows of a list, in order.
QStringList names(QListWidget *rows)
{
    // "?" stands for a row without a radio button, so such a row still shows up in a comparison.
    QStringList texts;
    for (int row = 0; row < rows->count(); ++row)
        texts << (rowButton(rows, row) ? rowButton(rows, row)->text() : QStringLiteral("?"));
    return texts;
}

QPushButton *button(const QDialog &picker, const char *name)
{
    return picker.findChild<QPushButton *>(QString::fromLatin1(name));
}

// The buttons of the bottom row a cashier sees.
QStringList shownButtons(const QDialog &picker)
{
    // The five names are checked in a fixed order, so a comparison checks their order too;
    // isVisibleTo asks whether the button would show along with the picker, whatever the picker's
    // own state.
    QStringList shown;
    for (const char *name :
        { "btn_addClerk", "btn_enableClerk", "btn_disableClerk", "btn_ok", "btn_cancel" }) {
        if (button(picker, name)->isVisibleTo(&picker))
            shown << QString::fromLatin1(name);
    }
    return shown;
}

bool searchShows(const QDialog &picker)
{
    return list(picker, "searchList")->isVisibleTo(&picker);
}

void type(const QDialog &picker, const QString &text)
{
    // setText emits textChanged, and that is what runs the search;
    // changingWithNothingChosenOnlySearchesAgain blocks those signals to set text without a
    // search.
    picker.findChild<QLineEdit *>("lineEdit")->setText(text);
}

void key(const QDialog &picker, Qt::Key key)
{
    // The search field has the focus; the keys it does not use go on to the picker.
    QTest::keyClick(picker.findChild<QLineEdit *>("lineEdit"), key);
}

// Checks the row of the clerk in the list, as a tap on it does.
void tap(const QDialog &picker, const QString &name, const char *listName = "listWidget")
{
    // Checking the radio button stands in for a tap without a mouse event; selectedClerk follows
    // the checked row.
    QListWidget *rows = list(picker, listName);
    const int row = names(rows).indexOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    rowButton(rows, row)->setChecked(true);
}

} // namespace

// Each test opens its own picker on the five clerks that init adds; tests count find requests to
// tell when the picker reloaded from the cloud.
class TestClerkPicker : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    ClerkCloud m_shop;
    FakeCloud &m_cloud = m_shop.cloud;

    int finds() const { return m_cloud.requests(FakeClerks::FIND_METHOD).size(); }

    // Builds and shows the picker, as the sales screen does before exec().
    std::unique_ptr<POS_Dlg_Clerk_Login> openPicker()
    {
        // The focus goes to the search field so that key() routes keys through it, as a cashier's
        // typing does.
        auto picker = std::make_unique<POS_Dlg_Clerk_Login>(nullptr);
        picker->show();
        QApplication::setActiveWindow(picker.get());
        picker->findChild<QLineEdit *>("lineEdit")->setFocus();
        return picker;
    }

private slots:
    void initTestCase() { QVERIFY(m_shop.start()); }

    // Four clerks with string ids, of which 20003 is disabled, and 20005 with a number id; the
    // lists below show them in this order.
    void init()
    {
        m_shop.reset();
        m_shop.clerks->addClerk(FakeClerks::clerk("20001", "王芳", true));
        m_shop.clerks->addClerk(FakeClerks::clerk("20002", "李强", true));
        m_shop.clerks->addClerk(FakeClerks::clerk("20003", "王小明", false));
        m_shop.clerks->addClerk(FakeClerks::clerk("20004", "张伟", true));
        m_shop.clerks->addClerk(FakeClerks::clerk(20005, "赵六", true)); // never listed
    }
    void cleanup() { DialogDriver::reset(); }

    // Opening loads once for shop 31 without a userId filter. clerkList keeps every usable clerk,
    // enabled or not, while the main list shows only the enabled ones; the picker starts in the
    // enabled view, with btn_state checked, no enable button, no search list and no choice.
    void opensOnTheEnabledClerks()
    {
        const auto picker = openPicker();
        QCOMPARE(
            m_cloud.lastRequest(FakeClerks::FIND_METHOD).param("shopId"), QStringLiteral("31"));
        QVERIFY(!m_cloud.lastRequest(FakeClerks::FIND_METHOD).hasParam("userId"));

        QStringList kept;
        for (const Clerk &clerk : qAsConst(POS_Dlg_Clerk_Login::clerkList()))
            kept << clerk.getUserName();
        QCOMPARE(kept, (QStringList { "王芳", "李强", "王小明", "张伟" }));

        QCOMPARE(names(list(*picker)), (QStringList { "王芳", "李强", "张伟" }));
        QCOMPARE(picker->findChild<QLabel *>("label_state")->text(), QStringLiteral("查询启用"));
        QVERIFY(button(*picker, "btn_state")->isChecked());
        QCOMPARE(shownButtons(*picker),
            (QStringList { "btn_addClerk", "btn_disableClerk", "btn_ok", "btn_cancel" }));
        QVERIFY(!searchShows(*picker));
        QVERIFY(picker->selectedClerk().getUserId().isEmpty());

        // A row keeps the whole clerk and the initials of its name.
        const QListWidgetItem *first = list(*picker)->item(0);
        // UserRole + 1 holds the clerk as JSON; both UserRole + 8 and + 9 hold "WF" for 王芳.
        QCOMPARE(first->data(Qt::UserRole + 1).toJsonObject(), m_shop.clerks->clerkById("20001"));
        QCOMPARE(first->data(Qt::UserRole + 8).toString(), QStringLiteral("WF"));
        QCOMPARE(first->data(Qt::UserRole + 9).toString(), QStringLiteral("WF"));
    }

    // The "unnamed" row stores a clerk with a number id and one with an empty name, so none is
    // kept; its empty message means that no message is expected.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("shop without clerks") << "empty"
                                             << "当前没有导购员";
        QTest::newRow("cloud refuses") << "errors"
                                       << "获得导购员列表失败";
        QTest::newRow("network failure") << "http"
                                         << "获得导购员列表失败";
        QTest::newRow("every clerk lacks an id or a name") << "unnamed"
                                                           << "";
    }
    void loadFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        if (failure == QLatin1String("empty")) {
            m_shop.clerks->clear();
        } else if (failure == QLatin1String("errors")) {
            m_cloud.failWithErrors(FakeClerks::FIND_METHOD, QStringLiteral("店铺不存在"));
        } else if (failure == QLatin1String("http")) {
            m_cloud.failWithHttpStatus(FakeClerks::FIND_METHOD, 503);
        } else {
            m_shop.clerks->clear();
            m_shop.clerks->addClerk(FakeClerks::clerk(7, "无号", true));
            m_shop.clerks->addClerk(FakeClerks::clerk("20009", "", true));
        }
        // The load runs while the picker is built and shown, so the answer must be scheduled
        // before openPicker.
        DialogDriver::AnswerPtr loadMessage;
        if (!message.isEmpty())
            loadMessage = DialogDriver::answerMessage();
        const auto picker = openPicker();
        if (loadMessage) {
            QVERIFY2(loadMessage->ok(), qPrintable(loadMessage->failure));
            QCOMPARE(loadMessage->title, QStringLiteral("提示"));
            QCOMPARE(loadMessage->text, message);
        }
        QCOMPARE(list(*picker)->count(), 0);
        // The shared list is emptied by the failed load, not left over from an earlier test.
        QVERIFY(POS_Dlg_Clerk_Login::clerkList().isEmpty());

        // Nothing to choose: "登录" says so and the picker stays.
        const auto chooseNothing = DialogDriver::answerMessage();
        QTest::mouseClick(button(*picker, "btn_ok"), Qt::LeftButton);
        QVERIFY2(chooseNothing->ok(), qPrintable(chooseNothing->failure));
        QCOMPARE(chooseNothing->text, noneChosen);
        QVERIFY(picker->isVisible());
        // Down with no rows leaves nothing chosen.
        key(*picker, Qt::Key_Down); // no row to check
        QVERIFY(picker->selectedClerk().getUserId().isEmpty());
    }

    // The enabled clerks are 王芳 (WF), 李强 (LQ) and 张伟 (ZW). "W" matches an initial anywhere in the
    // initials, so it finds both 王芳 and 张伟; " q " matches LQ once its blanks are dropped; "wxm"
    // would match 王小明, who is disabled and so is not searched in this view.
    void searchByNameAndInitials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of a name") << "王" << QStringList { "王芳" };
        QTest::newRow("initials, lower case") << "wf" << QStringList { "王芳" };
        QTest::newRow("one initial in two names") << "W" << QStringList { "王芳", "张伟" };
        QTest::newRow("blanks around") << " q " << QStringList { "李强" };
        QTest::newRow("a disabled clerk is not searched") << "wxm" << QStringList();
        QTest::newRow("no match") << "x" << QStringList();
    }
    void searchByNameAndInitials()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        const auto picker = openPicker();
        type(*picker, typed);
        // The search list shows only when something matches, and found.value(0) is an empty string
        // when nothing does, matching the empty name of no choice.
        QCOMPARE(searchShows(*picker), !found.isEmpty());
        QCOMPARE(names(list(*picker, "searchList")), found);
        // The first match is chosen; with none nothing is.
        QCOMPARE(picker->selectedClerk().getUserName(), found.value(0));
        if (!found.isEmpty())
            QCOMPARE(list(*picker, "searchList")->geometry(), list(*picker)->geometry());
        QCOMPARE(names(list(*picker)), (QStringList { "王芳", "李强", "张伟" }));
    }

    // After a tap on 张伟, typing "l" chooses 李强, the first match; clearing the field hides and
    // empties the results and leaves no clerk chosen, not the tapped 张伟.
    void clearingTheSearchDropsItsChoice()
    {
        const auto picker = openPicker();
        tap(*picker, "张伟");
        QTest::keyClicks(picker->findChild<QLineEdit *>("lineEdit"), "l");
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("李强"));
        picker->findChild<QLineEdit *>("lineEdit")->clear();
        QVERIFY(!searchShows(*picker));
        QCOMPARE(list(*picker, "searchList")->count(), 0);
        QVERIFY(picker->selectedClerk().getUserId().isEmpty());
    }

    // Typing, moving the choice with the arrow keys and Return, without touching the screen.
    void keysChooseAClerk()
    {
        // In the main list of 王芳, 李强 and 张伟, Up with no choice takes row 0 and the keys stop at
        // either end; after typing "w" they move within 王芳 and 张伟 only.
        const auto picker = openPicker();
        key(*picker, Qt::Key_Up); // nothing chosen: the first row
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("王芳"));
        key(*picker, Qt::Key_Up); // no wrapping round
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("王芳"));
        key(*picker, Qt::Key_Down);
        key(*picker, Qt::Key_Down);
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("张伟"));
        QCOMPARE(list(*picker)->currentRow(), 2);
        key(*picker, Qt::Key_Down);
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("张伟"));
        // Sent to the picker itself, not through the search field.
        QTest::keyClick(picker.get(), Qt::Key_A); // other keys are dropped
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("张伟"));
        QVERIFY(picker->isVisible());

        // In the search results the keys move within them.
        type(*picker, "w");
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("王芳"));
        key(*picker, Qt::Key_Down);
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("张伟"));
        key(*picker, Qt::Key_Down);
        QCOMPARE(picker->selectedClerk().getUserName(), QStringLiteral("张伟"));
        key(*picker, Qt::Key_Return);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picker->result(), 1);
        // The accepted choice carries the whole stored record of 张伟.
        QCOMPARE(picker->selectedClerk().toJsonObject(), m_shop.clerks->clerkById("20004"));
    }

    // Escape and cancel reject with 0; Enter, like Return, and 登录 accept with 1.
    void leavingTheKeysAndButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("cancel") << "btn_cancel" << 0;
        QTest::newRow("Enter") << "enter" << 1;
        QTest::newRow("登录") << "btn_ok" << 1;
    }
    void leavingTheKeysAndButtons()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        const auto picker = openPicker();
        tap(*picker, "李强");
        if (how == QLatin1String("escape"))
            key(*picker, Qt::Key_Escape);
        else if (how == QLatin1String("enter"))
            key(*picker, Qt::Key_Enter);
        else
            QTest::mouseClick(button(*picker, qPrintable(how)), Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picker->result(), result);
    }

    // Disabling the chosen 李强 sends one update and takes him out of the enabled list.
    void disableAndEnableMoveTheClerk()
    {
        const auto picker = openPicker();
        tap(*picker, "李强");
        QTest::mouseClick(button(*picker, "btn_disableClerk"), Qt::LeftButton);
        QCOMPARE(m_shop.clerks->updates().size(), 1);
        // The whole clerk goes back, with only "isSalesman" changed.
        QJsonObject sent = m_shop.clerks->updates().first();
        for (auto it = m_shop.clerks->clerkById("20002").constBegin();
             it != m_shop.clerks->clerkById("20002").constEnd(); ++it) {
            // The update carries every value as text, so booleans are compared as "true" or
            // "false" and the rest through toString, against the store's current record.
            const QString expected = it.value().isBool()
                ? QString::fromLatin1(it.value().toBool() ? "true" : "false")
                : it.value().toString();
            QCOMPARE(sent.value(it.key()).toString(), expected);
        }
        QCOMPARE(sent.value("isSalesman").toString(), QStringLiteral("false"));
        QCOMPARE(sent.value("account").toString(), QStringLiteral("clerk20002"));
        QCOMPARE(names(list(*picker)), (QStringList { "王芳", "张伟" }));

        // The disabled view: 李强 is there, and nobody can be chosen in it.
        QTest::mouseClick(button(*picker, "btn_state"), Qt::LeftButton);
        // In the disabled view the label changes, btn_ok is hidden and btn_enableClerk is shown.
        QCOMPARE(picker->findChild<QLabel *>("label_state")->text(), QStringLiteral("查询停用"));
        QCOMPARE(shownButtons(*picker),
            (QStringList { "btn_addClerk", "btn_enableClerk", "btn_cancel" }));
        QCOMPARE(names(list(*picker)), (QStringList { "李强", "王小明" }));
        tap(*picker, "王小明");
        // Return accepts nothing in the disabled view, even with a clerk checked.
        key(*picker, Qt::Key_Return);
        QVERIFY(picker->isVisible());

        // Enabling 王小明 sends his id with isSalesman "true"; back in the enabled view he stands
        // between 王芳 and 张伟, in the lists' usual order rather than at the end.
        QTest::mouseClick(button(*picker, "btn_enableClerk"), Qt::LeftButton);
        QCOMPARE(
            m_shop.clerks->updates().last().value("isSalesman").toString(), QStringLiteral("true"));
        QCOMPARE(
            m_shop.clerks->updates().last().value("userId").toString(), QStringLiteral("20003"));
        QCOMPARE(names(list(*picker)), QStringList { "李强" });
        QTest::mouseClick(button(*picker, "btn_state"), Qt::LeftButton);
        QCOMPARE(names(list(*picker)), (QStringList { "王芳", "王小明", "张伟" }));
        QCOMPARE(shownButtons(*picker),
            (QStringList { "btn_addClerk", "btn_disableClerk", "btn_ok", "btn_cancel" }));
    }

    void aRefusedChangeReloadsTheList_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("message");
        QTest::newRow("enable") << true << "启用导购员失败, 请稍后重试!";
        QTest::newRow("disable") << false << "停用导购员失败, 请稍后重试!";
    }
    void aRefusedChangeReloadsTheList()
    {
        QFETCH(bool, enable);
        QFETCH(QString, message);
        const auto picker = openPicker();
        if (enable)
            QTest::mouseClick(button(*picker, "btn_state"), Qt::LeftButton);
        tap(*picker, enable ? "王小明" : "王芳");
        // Meanwhile the cloud learnt of a new clerk; the reload after the refusal shows it.
        m_shop.clerks->addClerk(FakeClerks::clerk("20006", "陈晨", enable ? false : true));
        m_cloud.failWithErrors(FakeClerks::UPDATE_METHOD, QStringLiteral("无权限"), 1);
        const int findsBefore = finds();
        const auto refusal = DialogDriver::answerMessage();
        QTest::mouseClick(
            button(*picker, enable ? "btn_enableClerk" : "btn_disableClerk"), Qt::LeftButton);
        QVERIFY2(refusal->ok(), qPrintable(refusal->failure));
        QCOMPARE(refusal->title, QStringLiteral("提示"));
        QCOMPARE(refusal->text, message);
        // Exactly one more find request: the refusal reloads once. The refused clerk stays where
        // it was, 王小明 in the disabled list and 王芳 in the enabled one.
        QCOMPARE(finds(), findsBefore + 1);
        const QStringList expected = enable ? QStringList { "王小明", "陈晨" }
                                            : QStringList { "王芳", "李强", "张伟", "陈晨" };
        QCOMPARE(names(list(*picker)), expected);
        QVERIFY(picker->isVisible());
    }

    void changingWithNothingChosenOnlySearchesAgain()
    {
        const auto picker = openPicker();
        const int findsBefore = finds();
        // With nothing chosen, disabling sends no update; btn_state then switches to the disabled
        // view.
        QTest::mouseClick(button(*picker, "btn_disableClerk"), Qt::LeftButton);
        QTest::mouseClick(button(*picker, "btn_state"), Qt::LeftButton);
        QVERIFY(picker->selectedClerk().getUserId().isEmpty());

        // Text in the field that no search has seen yet: the button's search picks it up.
        QLineEdit *field = picker->findChild<QLineEdit *>("lineEdit");
        {
            // The blocker keeps textChanged from firing, so no search has seen "wxm" yet and the
            // results stay hidden.
            const QSignalBlocker quiet(field);
            field->setText(QStringLiteral("wxm"));
        }
        QVERIFY(!searchShows(*picker));
        // With nothing chosen, the enable button runs the search on the field's text instead of
        // sending an update, and in the disabled view "wxm" finds 王小明; no find request goes out,
        // so the search uses the list already loaded.
        QTest::mouseClick(button(*picker, "btn_enableClerk"), Qt::LeftButton);
        QVERIFY(m_shop.clerks->updates().isEmpty());
        QCOMPARE(finds(), findsBefore);
        QVERIFY(searchShows(*picker));
        QCOMPARE(names(list(*picker, "searchList")), QStringList { "王小明" });
    }

    void registersAClerk()
    {
        const auto picker = openPicker();
        // Scheduled before the click that opens the form modally; the handler fills the fields
        // with setText and presses yes.
        const auto form = DialogDriver::onModal<POS_Dlg_Clerk_Add>(
            [](POS_Dlg_Clerk_Add *dialog, DialogDriver::Answer &answer) {
                dialog->findChild<QLineEdit *>("lineEdit_account")->setText("chenchen");
                dialog->findChild<QLineEdit *>("lineEdit_name")->setText("陈晨");
                dialog->findChild<QLineEdit *>("lineEdit_email")->setText("chen.chen@shop.cn");
                DialogDriver::clickButton(dialog, "btn_yes", answer);
            });
        QTest::mouseClick(button(*picker, "btn_addClerk"), Qt::LeftButton);
        QVERIFY2(form->ok(), qPrintable(form->failure));
        QCOMPARE(m_shop.clerks->additions().size(), 1);
        const QJsonObject sent = m_shop.clerks->additions().first();
        QCOMPARE(sent.value("account").toString(), QStringLiteral("chenchen"));
        QCOMPARE(sent.value("name").toString(), QStringLiteral("陈晨"));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("chen.chen@shop.cn"));
        QCOMPARE(sent.value("shopId").toString(), QStringLiteral("31"));
        // The new clerk appears at the end of the enabled list, and the picker stays open.
        QCOMPARE(names(list(*picker)), (QStringList { "王芳", "李强", "张伟", "陈晨" }));
        QVERIFY(picker->isVisible());
    }

    void aFormLeftWithoutAddingChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("no") << "btn_no";
        QTest::newRow("close") << "btn_close";
    }
    void aFormLeftWithoutAddingChangesNothing()
    {
        QFETCH(QString, button);
        const auto picker = openPicker();
        type(*picker, "w");
        const int findsBefore = finds();
        // Presses the row's button in the form when it opens.
        const auto form = DialogDriver::clickInModal<POS_Dlg_Clerk_Add>({ button });
        // The leading :: reaches the helper button(), which the QString named button hides here.
        QTest::mouseClick(::button(*picker, "btn_addClerk"), Qt::LeftButton);
        QVERIFY2(form->ok(), qPrintable(form->failure));
        // Leaving the form sends no add request and no find request.
        QCOMPARE(finds(), findsBefore);
        QVERIFY(m_shop.clerks->additions().isEmpty());
        // The search runs again and keeps its result.
        QCOMPARE(names(list(*picker, "searchList")), (QStringList { "王芳", "张伟" }));
    }
};

POS_TEST_APP_MAIN(TestClerkPicker)

#include "tst_clerkpicker.moc"
