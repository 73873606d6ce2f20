// The whole-order edit dialog driven as a cashier drives it: the coupons it offers as buttons, one
// or none chosen by touch, coupon numbers looked up in the fake cloud, the head it hands back, the
// scroll area it builds half a second after it opens, and how it ends.
#include "api/POS_Dlg_Http.h"
#include "cart/POS_Dlg_OrderHead_Edit.h"
#include "support/checkoutfixtures.h"
#include "support/couponfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakecoupons.h"
#include "support/testsetup.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

using CouponFixtures::definition;
using CouponFixtures::entity;

// A member holding the coupons, as the member log-in keeps it.
NativeMember member(const QJsonArray &coupons)
{
    // Only the coupon list changes between tests; the id and name stay fixed, and the dialog
    // offers coupons from the couponEntityList key.
    return NativeMember(
        QJsonObject { { "id", "88" }, { "name", "王小明" }, { "couponEntityList", coupons } });
}

// The buttons' coupons: "id" or "id+entity", "!" when checked.
QStringList shownCoupons(const POS_Dlg_OrderHead_Edit &dialog)
{
    QStringList names;
    // Walks the names P1, P2, … until one is missing, so the buttons must be numbered with no gap.
    // With four buttons, k reaches 5, finds nothing and the loop ends.
    for (int k = 1;; ++k) {
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("P%1").arg(k));
        if (!button)
            break;
        // Each entry is built from the definition stored on the button and its checked state, not
        // from the button's visible text.
        names << CouponFixtures::describe(
            CouponDefinition(button->property("PROPERTY_COUPON_DEFINITION").toJsonObject()),
            button->isChecked());
    }
    return names;
}

// Returns null when no button has that number; callers that use the result directly assume it
// exists.
QPushButton *button(const POS_Dlg_OrderHead_Edit &dialog, int number)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("P%1").arg(number));
}

} // namespace

// One environment and one fake cloud serve the whole run. init and cleanup reset the parts that a
// test changes: routing, failures, recorded requests, the coupons the cloud knows, the terminal
// and the definitions.
class TestOrderHeadEdit : public QObject
{
    Q_OBJECT

    CheckoutFixtures::CheckoutEnvironment m_environment;
    FakeCloud m_cloud;
    // Rebuilt in every init on the same cloud; each test adds only the coupons its number lookups
    // should find.
    std::unique_ptr<FakeCoupons> m_coupons;

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        // If the cloud cannot start, initTestCase fails and no test in the class runs.
        QVERIFY(m_cloud.start());
    }
    void init()
    {
        m_cloud.useAsRouter();
        // Failures and requests are cleared per test, so a failure set for one data row does not
        // carry into the next, and lastRequest sees only this test's calls.
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_coupons = std::make_unique<FakeCoupons>(m_cloud);
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal());
        // Five definitions: 1 public amount, 2 public free, 4 public percent at 85, 5 private
        // amount 5, 6 anonymous amount 20. On this dialog only 1 and 4 get buttons of their own.
        // The free 2 never shows, and 5 and 6 appear only through coupons that carry them.
        POS_App::instance()->setCouponDefinitions({ definition("1", "PUBLIC", "DISCOUNT_AMOUNT"),
            definition("2", "PUBLIC", "FREE"), definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85),
            definition("5", "PRIVATE", "DISCOUNT_AMOUNT", 5),
            definition("6", "ANONYMOUS", "DISCOUNT_AMOUNT", 20) });
    }
    void cleanup()
    {
        // The driver's queued answers are dropped, and the definitions are cleared on the shared
        // POS_App instance, so the next test starts from init's list.
        DialogDriver::reset();
        POS_App::instance()->setCouponDefinitions({});
    }

    // The terminal's and the member's coupons; the head's coupon starts checked.
    void offeredCoupons()
    {
        OrderHeadCreateRequest head;
        // Setting the head's coupon to entity 501 is what makes that button start checked.
        head.setPromotionObjectId(QStringLiteral("501"));
        POS_Dlg_OrderHead_Edit dialog(
            head, member({ entity("501", "5"), entity("502", "2"), entity("503", "1") }));
        CheckoutFixtures::showAndWait(&dialog);
        // Terminal definitions come first, then the member's coupons in member order. 502 is left
        // out because its definition 2 is free, and 503 shows as "1+503" because it carries
        // definition 1.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "4", "5+501!", "1+503" }));
        QVERIFY(dialog.findChild<QLabel *>("lbl_coupon")->isVisible());
        // The dialog builds no btn_coupon child at all, so findChild returns null rather than a
        // hidden widget.
        QVERIFY(!dialog.findChild<QWidget *>("btn_coupon"));
        QVERIFY(!dialog.findChild<QWidget *>("wg_left")->isVisible());

        // The look: the kind's caption, the benefit, the corner mark only while checked.
        QPushButton *memberCoupon = button(dialog, 3);
        // Coupon buttons on this dialog are 270 by 94.
        QCOMPARE(memberCoupon->size(), QSize(270, 94));
        // The kind caption follows the definition's kind; here it is the one for definition 5,
        // which is private.
        QCOMPARE(
            memberCoupon->findChild<QLabel *>("lbl_coupon_kind")->text(), QStringLiteral("会员"));
        // The benefit text carries definition 5's amount, 5, formatted as 5.00.
        QVERIFY(memberCoupon->findChild<QLabel *>("lbl_coupon_value")->text().contains("5.00"));
        // Button 3 is checked, so its corner mark shows; unchecked button 1 hides its mark.
        QVERIFY(memberCoupon->findChild<QLabel *>("lbl_mark")->isVisible());
        QVERIFY(!button(dialog, 1)->findChild<QLabel *>("lbl_mark")->isVisible());
        // The definition's name sits in the name label's tooltip.
        QCOMPARE(button(dialog, 1)->findChild<QLabel *>("lbl_coupon_name")->toolTip(),
            QStringLiteral("券1"));
    }

    void noDefinitionsShowOnlyTopBarAndOk()
    {
        // Clearing the definitions after init leaves entity 501 with no known definition. Nothing
        // is offered, and the coupon area, its label and the number entry all hide.
        POS_App::instance()->setCouponDefinitions({});
        POS_Dlg_OrderHead_Edit dialog(OrderHeadCreateRequest(), member({ entity("501", "5") }));
        CheckoutFixtures::showAndWait(&dialog);
        QVERIFY(!dialog.findChild<QWidget *>("wg_coupon")->isVisible());
        QVERIFY(!dialog.findChild<QWidget *>("lbl_coupon")->isVisible());
        QVERIFY(!dialog.findChild<QWidget *>("ledt_input")->isVisible());
        QVERIFY(dialog.findChild<QWidget *>("btn_ok")->isVisible());
        QVERIFY(dialog.findChild<QWidget *>("btn_close")->isVisible());
    }

    // One coupon or none: a touch checks a coupon and unchecks the other; a second touch on the
    // checked coupon leaves the order without one.
    void chooseByTouch()
    {
        OrderHeadCreateRequest head;
        head.setOrderNumber(QStringLiteral("2026121300009"));
        // The amount is set only to show that fields unrelated to coupons survive getOrderHead
        // unchanged.
        head.setPromotionObjectAmount(Money::fromFen(250));
        POS_Dlg_OrderHead_Edit dialog(head, member({ entity("501", "5") }));
        CheckoutFixtures::showAndWait(&dialog);

        CheckoutFixtures::touch(button(dialog, 1));
        QCOMPARE(shownCoupons(dialog), QStringList({ "1!", "4", "5+501" }));
        // Touching a second coupon unchecks the first, so at most one is checked at a time.
        CheckoutFixtures::touch(button(dialog, 3));
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "4", "5+501!" }));
        OrderHeadCreateRequest written = dialog.getOrderHead();
        QCOMPARE(written.getPromotionObjectId(), QStringLiteral("501"));
        // An entity coupon writes its entity id and the type COUPON_ENTITY.
        QCOMPARE(written.getPromotionObjectType(), QStringLiteral("COUPON_ENTITY"));

        CheckoutFixtures::touch(button(dialog, 2));
        written = dialog.getOrderHead();
        QCOMPARE(written.getPromotionObjectId(), QStringLiteral("4"));
        // A definition coupon writes the definition id and COUPON_DEFINITION, and carries the
        // definition itself, so its 85 percent comes back.
        QCOMPARE(written.getPromotionObjectType(), QStringLiteral("COUPON_DEFINITION"));
        QCOMPARE(written.getCouponDefinition().getProfitQuantity(), 85.0);

        // A second touch on the checked button unchecks it, which leaves the order with no coupon.
        CheckoutFixtures::touch(button(dialog, 2));
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "4", "5+501" }));
        written = dialog.getOrderHead();
        // With no coupon, the six keys are removed from params, not left empty.
        for (const char *key : { "promotionObjectId", "promotionObjectName", "promotionObjectType",
                 "isPromotionObject", "promotionType", "couponDefinition" })
            QVERIFY2(!written.params.contains(QLatin1String(key)), key);
        // 250 fen and the order number pass through unchanged.
        QCOMPARE(written.getPromotionObjectAmount(), Money::fromFen(250));
        QCOMPARE(written.getOrderNumber(), head.getOrderNumber());

        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_ok"));
        // OK ends the dialog with result 1.
        QCOMPARE(dialog.result(), 1);
    }

    void closeAndEscapeEnd()
    {
        POS_Dlg_OrderHead_Edit closed { OrderHeadCreateRequest(), NativeMember() };
        CheckoutFixtures::showAndWait(&closed);
        CheckoutFixtures::touch(closed.findChild<QPushButton *>("btn_close"));
        // The close button ends the dialog with -1.
        QCOMPARE(closed.result(), -1);

        POS_Dlg_OrderHead_Edit escaped { OrderHeadCreateRequest(), NativeMember() };
        CheckoutFixtures::showAndWait(&escaped);
        // The result is set to 7 first, so the check below shows that Escape writes 0 itself
        // rather than leaving an earlier value.
        escaped.setResult(7);
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QCOMPARE(escaped.result(), 0);
        QVERIFY(!escaped.isVisible());
    }

    void numberLookup_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message"); // the message box's text, if any
        QTest::addColumn<QString>("entry"); // what the entry holds afterwards
        QTest::addColumn<QStringList>("buttons");

        // The buttons offered before any lookup; every row except the last expects them unchanged.
        const QStringList offered { "1", "4", "5+501" };
        // The fake cloud fails the lookup; the driver closes the HTTP dialog, the entry is cleared
        // and no message box follows.
        QTest::newRow("failure") << "601" << true << QString() << QString() << offered;
        // 999 is not known to the fake cloud: the not-found message shows and the typed number
        // stays for correction.
        QTest::newRow("none") << "999" << false
                              << "查询无此优惠券，该优惠券可能已使用或者已过期，请确认后再重试!"
                              << "999" << offered;
        // 700 is added twice, so the lookup returns two coupons. A result that is not exactly one
        // is handled as not found.
        QTest::newRow("two") << "700" << false
                             << "查询无此优惠券，该优惠券可能已使用或者已过期，请确认后再重试!"
                             << "700" << offered;
        // 800 carries definition 99, which the terminal lacks, so it is dropped with no message
        // and the entry is cleared.
        QTest::newRow("unknown definition") << "800" << false << QString() << QString() << offered;
        // 602 carries the free definition 2, so it is refused for the whole order and the number
        // stays in the entry.
        QTest::newRow("free") << "602" << false << "免费券无法针对整单使用!"
                              << "602" << offered;
        // 501 is already a member button: nothing is added, no message shows and the number stays.
        QTest::newRow("on a button") << "501" << false << QString() << "501" << offered;
        // The spaces are trimmed before the lookup. 601 carries anonymous definition 6, so it is
        // added as a new button, checked, and the entry is cleared.
        QTest::newRow("new bearer coupon") << " 601 " << false << QString() << QString()
                                           << QStringList { "1", "4", "5+501", "6+601!" };
    }
    void numberLookup()
    {
        QFETCH(QString, number);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        QFETCH(QString, entry);
        QFETCH(QStringList, buttons);

        m_coupons->add(entity("601", "6"));
        m_coupons->add(entity("602", "2"));
        // Added twice on purpose, for the "two" row.
        m_coupons->add(entity("700", "1"));
        m_coupons->add(entity("700", "1"));
        m_coupons->add(entity("800", "99"));
        m_coupons->add(entity("501", "5"));
        DialogDriver::AnswerPtr answer;
        // The answer is set up before the dialog is driven and checked only after enterNumber
        // returns. Rows with no message and no failure leave it null.
        if (fails) {
            m_cloud.failWithErrors(FakeCoupons::FIND_METHOD, QStringLiteral("服务不可用"));
            answer = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        } else if (!message.isEmpty()) {
            answer = DialogDriver::answerMessage();
        }

        POS_Dlg_OrderHead_Edit dialog(OrderHeadCreateRequest(), member({ entity("501", "5") }));
        CheckoutFixtures::showAndWait(&dialog);
        CouponFixtures::enterNumber(&dialog, number);
        // ok() confirms that the expected modal appeared and was answered; failure says why not.
        if (answer)
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
        if (!message.isEmpty())
            QCOMPARE(answer->text, message);
        QCOMPARE(dialog.findChild<QLineEdit *>("ledt_input")->text(), entry);
        QCOMPARE(shownCoupons(dialog), buttons);
        // Enter never ends the dialog.
        QVERIFY(dialog.isVisible());

        // The request is checked only on rows where the cloud answers.
        if (!fails) {
            const FakeCloud::Request request = m_cloud.lastRequest(FakeCoupons::FIND_METHOD);
            // ids is a JSON array holding the trimmed number: " 601 " is sent as ["601"].
            QCOMPARE(request.param("ids"), QStringLiteral("[\"%1\"]").arg(number.trimmed()));
            QCOMPARE(request.param("isAvailable"), QStringLiteral("true"));
        }
    }

    // Two coupons found by number both stay checked until the cashier touches one: the first
    // added is the order's.
    void firstFoundNumberWins()
    {
        m_coupons->add(entity("601", "6"));
        m_coupons->add(entity("603", "4"));
        POS_Dlg_OrderHead_Edit dialog { OrderHeadCreateRequest(), NativeMember() };
        CheckoutFixtures::showAndWait(&dialog);
        CouponFixtures::enterNumber(&dialog, "601");
        CouponFixtures::enterNumber(&dialog, "603");
        // Coupons found by number are checked without unchecking the others, so both 601 and 603
        // stay checked.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "4", "6+601!", "4+603!" }));
        const OrderHeadCreateRequest head = dialog.getOrderHead();
        // With two checked, getOrderHead takes the first in button order, 601, and its entity
        // travels inside the written definition.
        QCOMPARE(head.getPromotionObjectId(), QStringLiteral("601"));
        QCOMPARE(head.getPromotionObjectType(), QStringLiteral("COUPON_ENTITY"));
        QCOMPARE(Coupons::entity(head.getCouponDefinition()).getId(), QStringLiteral("601"));
    }

    // The grid moves into a scroll area half a second after the dialog opens; its size is taken
    // then, so coupons found later scroll.
    void scrollAreaKeepsItsSize()
    {
        m_coupons->add(entity("601", "6"));
        m_coupons->add(entity("603", "4"));
        m_coupons->add(entity("604", "1"));
        m_coupons->add(entity("605", "1"));
        POS_Dlg_OrderHead_Edit dialog { OrderHeadCreateRequest(), NativeMember() };
        CheckoutFixtures::showAndWait(&dialog);
        // Right after showing there is no scroll area yet.
        QVERIFY(!dialog.findChild<QScrollArea *>("couponArea"));
        // 600 ms covers the half-second delay with room to spare.
        QTest::qWait(600);
        auto *area = dialog.findChild<QScrollArea *>("couponArea");
        QVERIFY(area);
        const QSize size = area->size();
        // Equal minimum and maximum sizes pin the area at the size taken when it was built.
        QCOMPARE(area->minimumSize(), area->maximumSize());
        for (const char *number : { "601", "603", "604", "605" })
            CouponFixtures::enterNumber(&dialog, number);
        // 2 terminal buttons plus the 4 found by number make 6.
        QCOMPARE(shownCoupons(dialog).size(), 6);
        QCOMPARE(area->size(), size);
        // The scroll range is polled because it may only update once pending layout events run.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // The sixth button was added to the grid inside the area, not beside it.
        QVERIFY(area->widget()->isAncestorOf(button(dialog, 6)));
    }
};

POS_TEST_APP_MAIN(TestOrderHeadEdit)

#include "tst_orderheadedit.moc"
