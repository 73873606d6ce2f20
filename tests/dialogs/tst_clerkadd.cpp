// The clerk registration form against the fake cloud's clerk store: the checks of the three fields
// in their order, and the cloud's answers.
#include "dialogs/POS_Dlg_Clerk_Add.h"
#include "support/clerkfixtures.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Finds a line edit of the form by its object name, giving null when no child has that name.
QLineEdit *field(const QDialog &form, const char *name)
{
    return form.findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Sets the three fields through setText, so the form sees text changes but no key presses.
void fill(const QDialog &form, const QString &account, const QString &name, const QString &email)
{
    field(form, "lineEdit_account")->setText(account);
    field(form, "lineEdit_name")->setText(name);
    field(form, "lineEdit_email")->setText(email);
}

} // namespace

// Each test opens its own form against a shop that init brings back to the one seeded clerk, and
// cleanup resets DialogDriver so that answers scheduled in one test stay out of the next.
class TestClerkAdd : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // Started once in initTestCase and reset before each test; its cloud is the fake server the
    // form talks to.
    ClerkCloud m_shop;
    // Bound to a member of m_shop, which works only because m_shop is declared, and so
    // constructed, before this reference.
    FakeCloud &m_cloud = m_shop.cloud;

    // Shows the form and makes it the active window, which the focus checks and key clicks need;
    // the caller owns the form, and it is deleted when the test ends.
    std::unique_ptr<POS_Dlg_Clerk_Add> openForm()
    {
        auto form = std::make_unique<POS_Dlg_Clerk_Add>();
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }

    // Presses the yes button, answering the message it shows; the message's text.
    QString pressYes(POS_Dlg_Clerk_Add &form)
    {
        // Scheduled before the click, because the message opens while the click is being handled.
        const auto message = DialogDriver::answerMessage();
        QTest::mouseClick(form.findChild<QPushButton *>("btn_yes"), Qt::LeftButton);
        // Folding a missing message and a wrong title into the returned text lets one QCOMPARE in
        // the caller report either case, e.g. "title X" compared against the expected message.
        if (!message->ok())
            return QStringLiteral("no message: ") + message->failure;
        if (message->title != QStringLiteral("提示"))
            return QStringLiteral("title ") + message->title;
        return message->text;
    }

private slots:
    void initTestCase() { QVERIFY(m_shop.start()); }
    void init()
    {
        m_shop.reset();
        m_shop.clerks->addClerk(FakeClerks::clerk("20001", "王芳", true)); // account "clerk20001"
    }
    void cleanup() { DialogDriver::reset(); }

    // Each row holds the first failing field and what should follow. In "name empty" the e-mail
    // "bad" is invalid too, yet the name's message is expected, which shows that the name is
    // checked before the e-mail; the last three rows fill both earlier fields so that only the
    // address's format is tested.
    void checksTheFieldsInOrder_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString mail = QStringLiteral("li.si@shop.cn");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "请输入账号!"
                                   << "lineEdit_account";
        QTest::newRow("name empty") << "lisi"
                                    << ""
                                    << "bad"
                                    << "请输入姓名!"
                                    << "lineEdit_name";
        QTest::newRow("e-mail empty") << "lisi"
                                      << "李四"
                                      << ""
                                      << "请输入邮箱!"
                                      << "lineEdit_email";
        QTest::newRow("hyphen") << "lisi"
                                << "李四"
                                << "li-si@shop.cn"
                                << "邮箱格式错误, 请检查后重试!"
                                << "lineEdit_email";
        QTest::newRow("four-letter ending") << "lisi"
                                            << "李四"
                                            << "lisi@shop.info"
                                            << "邮箱格式错误, 请检查后重试!"
                                            << "lineEdit_email";
        QTest::newRow("blank before the address") << "lisi"
                                                  << "李四"
                                                  << " " + mail << "邮箱格式错误, 请检查后重试!"
                                                  << "lineEdit_email";
    }
    // For every row the form must stay open, put the focus on the field named in the row, and send
    // nothing to the cloud's add method.
    void checksTheFieldsInOrder()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const auto form = openForm();
        fill(*form, account, name, email);
        QCOMPARE(pressYes(*form), message);
        QVERIFY(form->isVisible());
        QCOMPARE(form->focusWidget(), field(*form, qPrintable(focus)));
        QVERIFY(m_cloud.requests(FakeClerks::ADD_METHOD).isEmpty());
    }

    // An account of two blanks passes the emptiness check, so the form does not trim before
    // checking, and all three fields reach the cloud unchanged; the address also shows that "|"
    // and "_" pass the format check. The store then holds the seeded clerk and the new one, so 2.
    void sendsTheFieldsAsTyped()
    {
        const auto form = openForm();
        fill(*form, QStringLiteral("  "), QStringLiteral(" 李四"), QStringLiteral("a|b@c_d.cn"));
        QTest::mouseClick(form->findChild<QPushButton *>("btn_yes"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), 1);
        QCOMPARE(m_shop.clerks->additions().size(), 1);
        const QJsonObject sent = m_shop.clerks->additions().first();
        QCOMPARE(sent.value("account").toString(), QStringLiteral("  "));
        QCOMPARE(sent.value("name").toString(), QStringLiteral(" 李四"));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("a|b@c_d.cn"));
        QCOMPARE(sent.value("shopId").toString(), QStringLiteral("31"));
        QCOMPARE(m_shop.clerks->clerks().size(), 2);
    }

    // Both "exists" rows reuse the seeded account "clerk20001"; only "no list" passes false to
    // setExistingAccountReply, and the message must be the same either way. The last two rows make
    // the add method fail with an error text and with HTTP 502, which give the same retry message.
    void cloudRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("account exists") << "exists"
                                        << "该销售员账户已存在!";
        QTest::newRow("account exists, no idList") << "no list"
                                                   << "该销售员账户已存在!";
        QTest::newRow("cloud refuses") << "errors"
                                       << "添加导购员失败, 请稍后重试!";
        QTest::newRow("network failure") << "http"
                                         << "添加导购员失败, 请稍后重试!";
    }
    // Whatever the refusal, exactly one add request goes out, the form stays open with the account
    // as typed, and the store keeps only the seeded clerk.
    void cloudRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        QString account = QStringLiteral("lisi");
        if (refusal == QLatin1String("exists") || refusal == QLatin1String("no list"))
            account = QStringLiteral("clerk20001");
        m_shop.clerks->setExistingAccountReply(refusal != QLatin1String("no list"));
        if (refusal == QLatin1String("errors"))
            m_cloud.failWithErrors(FakeClerks::ADD_METHOD, QStringLiteral("邮箱已被使用"));
        if (refusal == QLatin1String("http"))
            m_cloud.failWithHttpStatus(FakeClerks::ADD_METHOD, 502);

        const auto form = openForm();
        fill(*form, account, QStringLiteral("李四"), QStringLiteral("li.si@shop.cn"));
        QCOMPARE(pressYes(*form), message);
        QVERIFY(form->isVisible());
        QCOMPARE(field(*form, "lineEdit_account")->text(), account); // kept as typed
        QCOMPARE(m_cloud.requests(FakeClerks::ADD_METHOD).size(), 1);
        QCOMPARE(m_shop.clerks->clerks().size(), 1);
    }

    // "no" and Escape give result 0 while the close button gives -1.
    void leavingTheForm_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("no") << "btn_no" << 0;
        QTest::newRow("close") << "btn_close" << -1;
        QTest::newRow("Escape") << "escape" << 0;
    }
    void leavingTheForm()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        const auto form = openForm();
        fill(
            *form, QStringLiteral("lisi"), QStringLiteral("李四"), QStringLiteral("li.si@shop.cn"));
        // Escape goes to the account field; the other rows click the button whose object name is
        // in the row.
        if (how == QLatin1String("escape"))
            QTest::keyClick(field(*form, "lineEdit_account"), Qt::Key_Escape);
        else
            QTest::mouseClick(form->findChild<QPushButton *>(how), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), result);
        QVERIFY(m_shop.clerks->additions().isEmpty());
    }

    // Return in the e-mail field sends the valid form the way the yes button does: result 1 and
    // one addition.
    void returnSendsTheForm()
    {
        const auto form = openForm();
        fill(
            *form, QStringLiteral("lisi"), QStringLiteral("李四"), QStringLiteral("li.si@shop.cn"));
        QTest::keyClick(field(*form, "lineEdit_email"), Qt::Key_Return);
        QCOMPARE(form->result(), 1);
        QCOMPARE(m_shop.clerks->additions().size(), 1);
    }
};

POS_TEST_APP_MAIN(TestClerkAdd)

#include "tst_clerkadd.moc"
