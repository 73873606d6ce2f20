// The sales clerk buttons of the sales screen: the clerk picker opened by the button and by F10,
// the chosen clerk on the button and in the sale, clearing it, the order it goes into and the
// return that keeps it, against the fake cloud's clerk store.
#include "dialogs/POS_Dlg_Clerk_Login.h"
#include "history/POS_Dlg_Return_Order.h"
#include "sales/CheckoutHandOver.h"
#include "sales/POS_Dlg_Main2.h"
#include "storage/SqlTable.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakeclerks.h"
#include "support/fakecloud.h"
#include "support/recordingslipprinting.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using CheckoutFixtures::goodsLine;

namespace {

// Caption the login button shows whenever no clerk is chosen; the tests expect it after opening,
// after clearing, after a completed sale and when sales persons are switched off.
const QString noClerkCaption = QStringLiteral("登录导购员[F10]");

// Answers the next clerk picker: types the key, so that the search checks the first match, and
// leaves with the button (btn_ok or btn_cancel).
DialogDriver::AnswerPtr pickClerk(const QString &key, const QString &button)
{
    // The driver answers only the next modal picker, so each call must come before the key press
    // or click that opens the picker. The returned answer holds the clerk's user name and any
    // failure.
    return DialogDriver::onModal<POS_Dlg_Clerk_Login>(
        [key, button](POS_Dlg_Clerk_Login *picker, DialogDriver::Answer &answer) {
            // Setting the search text runs the picker's search. Reading selectedClerk right after
            // relies on that search having checked the first match already, so in choosingAClerk
            // the key "lq" yields clerk 20002.
            picker->findChild<QLineEdit *>("lineEdit")->setText(key);
            // The name is read before any button is pressed, so even a cancelled picker reports
            // which clerk its search found.
            answer.text = picker->selectedClerk().getUserName();
            DialogDriver::clickButton(picker, button, answer);
        });
}

} // namespace

// Each test calls open to build its own sales screen, started fake cloud and seeded clerk store,
// and cleanup drops them again, so every test starts from a fresh screen.
class TestSalesClerk : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesScreenFixture> m_screen;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeClerks> m_clerks;
    POS_Dlg_Main2 *m_window = nullptr;

    // salesPerson is passed to the fixture and decides whether the clerk panel is available; only
    // the F10 test at the end passes false.
    void open(bool salesPerson)
    {
        m_screen = std::make_unique<SalesScreenFixture>(QJsonObject(), salesPerson);
        QVERIFY(m_screen->catalogue.ok());
        // The cloud is started and made the router before the store and the screen exist, so the
        // screen's clerk searches reach the fake store.
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_clerks = std::make_unique<FakeClerks>(*m_cloud);
        // Two clerks are seeded, 20001 and 20002. Tests pick the first with the keys "wf" or "王"
        // and the second with "lq".
        m_clerks->addClerk(FakeClerks::clerk("20001", "王芳", true));
        m_clerks->addClerk(FakeClerks::clerk("20002", "李强", true));
        // The screen opens last, once the store already holds its clerks.
        m_window = m_screen->open();
    }
    // Valid only after open, since it looks the button up on the open screen.
    QPushButton *button(const char *name) const { return m_screen->get<QPushButton>(name); }
    // Counts the clerk searches the fake cloud received; zero means no picker ran a search.
    int pickerCalls() const { return m_cloud->requests(FakeClerks::FIND_METHOD).size(); }

private slots:
    // The checkout seam and any unused dialog answers are reset first. The screen is destroyed
    // next, and only then the store and the cloud it talks to.
    void cleanup()
    {
        // A checkout test's runner captures a local of that test by reference, so it must not
        // outlive the test.
        CheckoutHandOver::setCheckoutRunner(nullptr);
        DialogDriver::reset();
        m_screen.reset();
        m_clerks.reset();
        m_cloud.reset();
    }

    // Both rows run the same check, once through F10 and once through the login button.
    void choosingAClerk_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F10") << true;
        QTest::newRow("button") << false;
    }
    void choosingAClerk()
    {
        QFETCH(bool, byKey);
        open(true);
        // Before any choice, the button shows the empty caption and the clear button is hidden.
        QCOMPARE(button("btn_clerk_login")->text(), noClerkCaption);
        QVERIFY(button("btn_clerk_clear")->isHidden());

        const auto picker = pickClerk(QStringLiteral("lq"), QStringLiteral("btn_ok"));
        if (byKey)
            QTest::keyClick(m_window, Qt::Key_F10);
        else
            QTest::mouseClick(button("btn_clerk_login"), Qt::LeftButton);
        // The picker answer must have run without a recorded failure; the failure text becomes the
        // test message.
        QVERIFY2(picker->ok(), qPrintable(picker->failure));
        QCOMPARE(picker->text, QStringLiteral("李强"));
        // The clerk search carries the shop id of the fixture's session, 31 here.
        QCOMPARE(
            m_cloud->lastRequest(FakeClerks::FIND_METHOD).param("shopId"), QStringLiteral("31"));

        // After OK, the button shows the clerk's name with the clerk tag, and the clear button
        // appears. The sale holds the whole stored record of 20002.
        QCOMPARE(button("btn_clerk_login")->text(), QStringLiteral("李强 [导购员]"));
        QVERIFY(!button("btn_clerk_clear")->isHidden());
        QCOMPARE(m_window->sale().clerk().toJsonObject(), m_clerks->clerkById("20002"));
    }

    void cancellingKeepsTheEarlierClerk()
    {
        open(true);
        const auto first = pickClerk(QStringLiteral("wf"), QStringLiteral("btn_ok"));
        QTest::keyClick(m_window, Qt::Key_F10);
        QVERIFY2(first->ok(), qPrintable(first->failure));

        // The cashier searches another clerk, then leaves the picker.
        const auto second = pickClerk(QStringLiteral("lq"), QStringLiteral("btn_cancel"));
        QTest::keyClick(m_window, Qt::Key_F10);
        QVERIFY2(second->ok(), qPrintable(second->failure));
        // The second search found 20002, but the picker was left with cancel, so the sale and the
        // button still hold 20001.
        QCOMPARE(second->text, QStringLiteral("李强"));
        QCOMPARE(m_window->sale().clerk().getUserId(), QStringLiteral("20001"));
        QCOMPARE(button("btn_clerk_login")->text(), QStringLiteral("王芳 [导购员]"));
        QVERIFY(!button("btn_clerk_clear")->isHidden());
    }

    void clearingTheClerk()
    {
        open(true);
        const auto picker = pickClerk(QStringLiteral("wf"), QStringLiteral("btn_ok"));
        QTest::mouseClick(button("btn_clerk_login"), Qt::LeftButton);
        QVERIFY2(picker->ok(), qPrintable(picker->failure));

        // Clearing restores the empty caption, hides the clear button and leaves an empty clerk
        // record in the sale.
        QTest::mouseClick(button("btn_clerk_clear"), Qt::LeftButton);
        QCOMPARE(button("btn_clerk_login")->text(), noClerkCaption);
        QVERIFY(button("btn_clerk_clear")->isHidden());
        QVERIFY(m_window->sale().clerk().getUserId().isEmpty());
        QCOMPARE(m_window->sale().clerk().toJsonObject(), QJsonObject());
    }

    // The chosen clerk goes into the order as its salesperson; the finished sale lets go of it.
    void theOrderCarriesTheClerk()
    {
        open(true);
        RecordingSlipPrinting printer;
        // A search by a character of the name also finds clerk 20001.
        const auto picker = pickClerk(QStringLiteral("王"), QStringLiteral("btn_ok"));
        QTest::keyClick(m_window, Qt::Key_F10);
        QVERIFY2(picker->ok(), qPrintable(picker->failure));
        // Puts one goods line in the cart so that checkout has something to send.
        m_window->refreshOrderTree(goodsLine("101", 3.5, 2), true, false);

        OrderHeadCreateRequest sent;
        // The runner stands in for the real checkout. It keeps the order head and returns result 1
        // with the same head, lines and member, which the screen takes as a completed sale.
        CheckoutHandOver::setCheckoutRunner(
            [&sent](const QVector<OrderLineCreateRequest> &lines,
                const OrderHeadCreateRequest &head, const NativeMember &member, bool printReceipt) {
                sent = head;
                CheckoutOutcome outcome;
                outcome.result = 1;
                outcome.printReceipt = printReceipt;
                outcome.head = head;
                outcome.lines = lines;
                outcome.member = member;
                return outcome;
            });
        QTest::mouseClick(button("btn_jiezhang"), Qt::LeftButton);
        // The clerk reaches the order head as salesPersonId and salesPersonName.
        QCOMPARE(sent.toJsonObject().value("salesPersonId").toString(), QStringLiteral("20001"));
        QCOMPARE(sent.toJsonObject().value("salesPersonName").toString(), QStringLiteral("王芳"));
        // After the completed sale, the clerk is gone from the sale and the button shows the empty
        // caption again.
        QVERIFY(m_window->sale().clerk().getUserId().isEmpty());
        QCOMPARE(button("btn_clerk_login")->text(), noClerkCaption);
    }

    // A stored return empties the cart and the member but keeps the clerk, on the button and in
    // the sale: the next order is still credited to it.
    void aReturnKeepsTheClerk()
    {
        open(true);
        RecordingSlipPrinting printer;
        // A terminal with one CASH account and enableSalesPerson set, which the return needs here.
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal(
            CheckoutFixtures::accounts({ "CASH" }), QJsonObject { { "enableSalesPerson", true } }));
        const auto picker = pickClerk(QStringLiteral("wf"), QStringLiteral("btn_ok"));
        QTest::keyClick(m_window, Qt::Key_F10);
        QVERIFY2(picker->ok(), qPrintable(picker->failure));
        m_window->sale().setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        m_window->refreshOrderTree(goodsLine("101", 3.5, 2), true, false);

        // The answer to the return confirmation must be queued before returnOrder opens it.
        const auto confirm = DialogDriver::clickInModal<POS_Dlg_Return_Order>({ "btn_ok" });
        m_window->returnOrder(true);
        QVERIFY2(confirm->ok(), qPrintable(confirm->failure));
        // One row in POS_ORDER shows the return was stored.
        QCOMPARE(SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*")).size(), 1);
        QVERIFY(m_window->sale().cart().isEmpty());
        QVERIFY(m_window->sale().member().getId().isEmpty());
        QCOMPARE(m_window->sale().clerk().getUserId(), QStringLiteral("20001"));
        QCOMPARE(button("btn_clerk_login")->text(), QStringLiteral("王芳 [导购员]"));
        QVERIFY(!button("btn_clerk_clear")->isHidden());

        m_window->refreshOrderTree(goodsLine("102", 1.5, 1), true, false);
        OrderHeadCreateRequest sent;
        // This runner sets no result; the test reads only the head it was given.
        CheckoutHandOver::setCheckoutRunner(
            [&sent](const QVector<OrderLineCreateRequest> &, const OrderHeadCreateRequest &head,
                const NativeMember &, bool printReceipt) {
                sent = head;
                CheckoutOutcome outcome;
                outcome.printReceipt = printReceipt; // left
                return outcome;
            });
        QTest::mouseClick(button("btn_jiezhang"), Qt::LeftButton);
        // The clerk kept through the return is still credited on the next order.
        QCOMPARE(sent.getSalesPersonId(), QStringLiteral("20001"));
        QCOMPARE(sent.getSalesPersonName(), QStringLiteral("王芳"));
    }

    // Without sales persons the clerk panel is hidden and F10 is an ordinary key for the input
    // line.
    void withoutSalesPersonsF10OpensNothing()
    {
        // open(false) builds the screen without sales persons.
        open(false);
        QVERIFY(m_screen->get<QWidget>("wg_clerk")->isHidden());
        QTest::keyClick(m_window, Qt::Key_F10);
        // A short wait gives a picker the chance to open, had F10 triggered one.
        QTest::qWait(50);
        // No search request and no active modal widget show that no picker ran.
        QCOMPARE(pickerCalls(), 0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(button("btn_clerk_login")->text(), noClerkCaption);
    }
};

POS_TEST_APP_MAIN(TestSalesClerk)

#include "tst_salesclerk.moc"
