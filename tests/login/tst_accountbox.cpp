// The account drop-down of the login window: choosing a kept account, unfolding and folding the
// list, Tab to the password field, and deleting an account from the till (asked first; a delete
// that fails keeps the entry and says so).
#include "login/CustomCombobox.h"
#include "storage/PosUserTable.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Each test starts from a fresh temporary app folder whose database holds three saved accounts,
// and a shown window laid out like the login window with the account box above the password field;
// cleanup tears this down again, so no test sees another test's deletes or its broken trigger.
class TestAccountBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // The window owns the box and the password field as its children, so resetting it destroys
    // both; m_box and m_password point at nothing between cleanup and the next init.
    std::unique_ptr<QWidget> m_window;
    CustomCombobox *m_box = nullptr;
    QLineEdit *m_password = nullptr;

    // Rows are matched by the account stored under Qt::UserRole rather than by the shown text,
    // which for "a&b@1001" is "a&&b@1001"; gives nullptr when no row holds the account.
    QWidget *rowOf(const QString &account) const
    {
        QListWidget *list = m_box->listWidget();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == account)
                return list->itemWidget(list->item(i));
        }
        return nullptr;
    }
    // The accounts in list order, read from Qt::UserRole, so they compare directly with
    // localAccountsNewestFirst().
    QStringList entries() const
    {
        QStringList accounts;
        for (int i = 0; i < m_box->listWidget()->count(); ++i)
            accounts.append(m_box->listWidget()->item(i)->data(Qt::UserRole).toString());
        return accounts;
    }
    // A second click on btn_drop_down folds the list again, as unfoldingAndFolding shows.
    void unfold()
    {
        QTest::mouseClick(m_box->findChild<QPushButton *>("btn_drop_down"), Qt::LeftButton);
        QVERIFY(m_box->listWidget()->isVisible());
    }

private slots:
    // Registered once for the whole run, before any init opens the database.
    void initTestCase() { QVERIFY(registerCodecVfs()); }

    void init()
    {
        m_dir.reset(new TempAppDir);
        // Runs after the temporary folder is in place; failedDeleteKeepsTheEntry later opens this
        // database as m_dir->appPath("pos.db").
        QVERIFY(preparePosDatabase());
        {
            // Newest first: demo, o'brien, a&b, each a second older than the one before, so the
            // order does not depend on how many of them fall into one second.
            const QDateTime newest(QDate(2026, 3, 6), QTime(9, 0));
            TestClock clock(newest);
            int age = 0;
            for (const QString &account : QStringList { "demo@1001", "o'brien@1001", "a&b@1001" }) {
                // age is increased after use, so demo is saved at 9:00:00, o'brien at 8:59:59 and
                // a&b at 8:59:58.
                clock.set(newest.addSecs(-age++));
                QVERIFY(
                    saveLoginUser("1", account, "甲", "e10adc3949ba59abbe56e057f20f883e", "[]"));
            }
        }

        // The login window's arrangement: the drop-down beside the password field.
        m_window.reset(new QWidget);
        m_window->resize(600, 500);
        m_box = new CustomCombobox(m_window.get());
        // The folded height of 55 set here is what unfoldingAndFolding checks first.
        m_box->setGeometry(20, 20, 291, 55);
        m_password = new QLineEdit(m_window.get());
        m_password->setObjectName("ledt_pwd");
        m_password->setGeometry(20, 100, 241, 55);
        // Filled newest first, so the list reads demo, o'brien, a&b.
        for (const QString &account : localAccountsNewestFirst())
            m_box->addItem(account);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window goes before the temporary folder its accounts were read from.
        DialogDriver::reset();
        m_window.reset();
        m_dir.reset();
    }

    void choosingAnEntryFillsTheLine()
    {
        QCOMPARE(entries().size(), 3);
        unfold();
        auto *name = rowOf("o'brien@1001")->findChild<QPushButton *>("btn_user_name");
        QCOMPARE(name->text(), QStringLiteral("o'brien@1001"));
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(m_box->text(), QStringLiteral("o'brien@1001"));
        // "&" is shown, not read as a shortcut mark.
        QCOMPARE(rowOf("a&b@1001")->findChild<QPushButton *>("btn_user_name")->text(),
            QStringLiteral("a&&b@1001"));
        QTest::mouseClick(
            rowOf("a&b@1001")->findChild<QPushButton *>("btn_user_name"), Qt::LeftButton);
        QCOMPARE(m_box->text(), QStringLiteral("a&b@1001"));
    }

    void unfoldingAndFolding()
    {
        QCOMPARE(m_box->height(), 55);
        unfold();
        // The box grows to 271 while unfolded; after folding it is 56, not the 55 it started with,
        // and the test holds both values.
        QCOMPARE(m_box->height(), 271);
        QVERIFY(m_box->findChild<QPushButton *>("btn_user")->isChecked());
        QTest::mouseClick(m_box->findChild<QPushButton *>("btn_drop_down"), Qt::LeftButton);
        QCOMPARE(m_box->height(), 56);
        QVERIFY(!m_box->listWidget()->isVisible());
        QVERIFY(!m_box->findChild<QPushButton *>("btn_user")->isChecked());

        // The list folds when it loses the focus.
        unfold();
        // Focus arrives through the event loop, so the check is retried until it holds.
        QTRY_VERIFY(m_box->listWidget()->hasFocus());
        m_password->setFocus();
        QTRY_VERIFY(!m_box->listWidget()->isVisible());
        QCOMPARE(m_box->height(), 56);
    }

    void tabGoesToThePassword()
    {
        // Keyboard focus only moves inside the active window, so the window is activated before
        // any focus check.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_box->lineEdit()->setFocus();
        QTRY_VERIFY(m_box->lineEdit()->hasFocus());
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(m_password->hasFocus());
    }

    void deletingAnAccount_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("shownAfter");
        // Deleting the account the line shows empties the line; deleting it while another account
        // is shown leaves that account in the line.
        QTest::newRow("the shown account: the line empties") << "o'brien@1001"
                                                             << "";
        QTest::newRow("another account: the line stays") << "demo@1001"
                                                         << "demo@1001";
    }
    void deletingAnAccount()
    {
        QFETCH(QString, shown);
        QFETCH(QString, shownAfter);
        m_box->setText(shown);
        unfold();
        // The answer is registered before the click because the question opens during the click.
        auto answer = DialogDriver::answerMessage("btn_yes");
        QTest::mouseClick(
            rowOf("o'brien@1001")->findChild<QPushButton *>("btn_delete"), Qt::LeftButton);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("确定删除账号？"));
        QCOMPARE(answer->visibleButtons.contains("btn_no"), true);

        // The two remaining accounts keep their newest-first order, both in the list and in
        // storage.
        QCOMPARE(entries(), (QStringList { "demo@1001", "a&b@1001" }));
        QCOMPARE(m_box->text(), shownAfter);
        QCOMPARE(localAccountsNewestFirst(), (QStringList { "demo@1001", "a&b@1001" }));
    }

    void answeringNoKeepsTheAccount()
    {
        unfold();
        // Answering no must leave all three accounts in the list and in storage.
        auto answer = DialogDriver::answerMessage("btn_no");
        QTest::mouseClick(
            rowOf("demo@1001")->findChild<QPushButton *>("btn_delete"), Qt::LeftButton);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(entries().size(), 3);
        QCOMPARE(localAccountsNewestFirst().size(), 3);
    }

    void failedDeleteKeepsTheEntry()
    {
        {
            // The probe lives in its own scope so its connection is closed before the box deletes;
            // the trigger aborts every delete on POS_USER.
            DbProbe probe(m_dir->appPath("pos.db"));
            QVERIFY(probe.run("CREATE TRIGGER broken BEFORE DELETE ON POS_USER BEGIN "
                              "SELECT RAISE(ABORT, 'disk I/O error'); END"));
        }
        m_box->setText("demo@1001");
        unfold();
        // Answers are queued in the order the messages appear: first the question, then the error
        // message.
        auto question = DialogDriver::answerMessage("btn_yes");
        auto failure = DialogDriver::answerMessage("btn_yes");
        QTest::mouseClick(
            rowOf("demo@1001")->findChild<QPushButton *>("btn_delete"), Qt::LeftButton);
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QVERIFY2(failure->ok(), qPrintable(failure->failure));
        QCOMPARE(failure->title, QStringLiteral("错误"));
        QCOMPARE(failure->text, QStringLiteral("删除账号失败,请稍后重试!"));
        QCOMPARE(entries().size(), 3);
        QCOMPARE(m_box->text(), QStringLiteral("demo@1001"));
        QCOMPARE(localAccountsNewestFirst().size(), 3);
    }
};

POS_TEST_MAIN(TestAccountBox)
#include "tst_accountbox.moc"
