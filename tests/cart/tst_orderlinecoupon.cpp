// The coupon column of the order line edit dialog driven as a cashier drives it: the coupons it
// offers with their captions, one or none chosen by touch (refused on a weighed line), coupon
// numbers looked up in the fake cloud, and the coupon line OK hands back.
#include "api/POS_Dlg_Http.h"
#include "cart/POS_Dlg_OrderLine_Edit.h"
#include "support/checkoutfixtures.h"
#include "support/couponfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakecoupons.h"
#include "support/linefixtures.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using CouponFixtures::definition;
using CouponFixtures::entity;

// Starts from the line fixtures' member and replaces only its coupon list.
NativeMember memberWith(const QJsonArray &coupons)
{
    NativeMember member = LineFixtures::member();
    member.json.insert(QStringLiteral("couponEntityList"), coupons);
    return member;
}

// The coupon buttons in grid order.
QList<QPushButton *> couponButtons(const POS_Dlg_OrderLine_Edit &dialog)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        // Only buttons that carry a definition count as coupons, which skips OK, close and the
        // other plain buttons.
        if (button->property("PROPERTY_COUPON_DEFINITION").isValid())
            buttons << button;
    }
    return buttons;
}

// "id" or "id+entity", "!" when checked.
QStringList shownCoupons(const POS_Dlg_OrderLine_Edit &dialog)
{
    QStringList names;
    for (QPushButton *button : couponButtons(dialog)) {
        names << CouponFixtures::describe(
            CouponDefinition(button->property("PROPERTY_COUPON_DEFINITION").toJsonObject()),
            button->isChecked());
    }
    return names;
}

} // namespace

// Same per-test reset as the whole-order test. The definitions lack the anonymous 6, and here the
// free 2 is offered.
class TestOrderLineCoupon : public QObject
{
    Q_OBJECT

    CheckoutFixtures::CheckoutEnvironment m_environment;
    FakeCloud m_cloud;
    std::unique_ptr<FakeCoupons> m_coupons;

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        QVERIFY(m_cloud.start());
    }
    void init()
    {
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_coupons = std::make_unique<FakeCoupons>(m_cloud);
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal());
        POS_App::instance()->setCouponDefinitions({ definition("1", "PUBLIC", "DISCOUNT_AMOUNT"),
            definition("2", "PUBLIC", "FREE"), definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85),
            definition("5", "PRIVATE", "DISCOUNT_AMOUNT", 5) });
    }
    void cleanup()
    {
        DialogDriver::reset();
        POS_App::instance()->setCouponDefinitions({});
    }

    void offeredWithCaptions()
    {
        OrderLineCreateRequest other = LineFixtures::cartLine();
        other.setPromotionObjectId(QStringLiteral("502"));
        // A money line of quantity 3; the other cart line already holds coupon 502.
        const OrderLineCreateRequest line = LineFixtures::cartLine(QStringLiteral("money"), 3);
        POS_Dlg_OrderLine_Edit dialog(
            line, { other, line }, memberWith({ entity("501", "5"), entity("502", "5") }));
        CheckoutFixtures::showAndWait(&dialog);
        // The free definition 2 is offered on a line. Entity 502 is left out because another cart
        // line uses it, and 501 stays.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4", "5+501" }));
        const QList<QPushButton *> buttons = couponButtons(dialog);
        // Each caption is the name, a line break, then the benefit; definition 1 was built without
        // a value and shows 10.00.
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("券1\n优惠金额:10.00元"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("券2\n赠送"));
        // The percent definition shows its 85 as a percentage.
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("券4\n优惠折扣:85%"));
        QCOMPARE(buttons.at(0)->property("PERPORTY_TOOLTIP").toString(), QStringLiteral("券1"));
        // Line coupon buttons are 170 by 50.
        QCOMPARE(buttons.at(0)->size(), QSize(170, 50));
    }

    // One coupon or none by touch; OK makes the coupon line.
    void chooseAndOk()
    {
        const OrderLineCreateRequest line = LineFixtures::cartLine(QStringLiteral("money"), 3);
        POS_Dlg_OrderLine_Edit dialog(line, { line }, LineFixtures::member());
        CheckoutFixtures::showAndWait(&dialog);
        const QList<QPushButton *> buttons = couponButtons(dialog);
        CheckoutFixtures::touch(buttons.at(0));
        CheckoutFixtures::touch(buttons.at(2));
        // Touching index 0 and then index 2 leaves only definition 4 checked.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4!" }));
        CheckoutFixtures::touch(buttons.at(2));
        // A second touch on the checked coupon clears the choice.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4" }));
        CheckoutFixtures::touch(buttons.at(1));
        // getSelectedCoupon reports the checked definition before OK is pressed.
        QCOMPARE(dialog.getSelectedCoupon().getId(), QStringLiteral("2"));

        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_ok"));
        QCOMPARE(dialog.result(), 1);
        // OK splits the line. Of quantity 3, 2 stay paid at 10.00 each (2 × 10 = 20), and 1
        // becomes a separate line at price 0 carrying coupon 2, with its own id.
        const QVector<OrderLineCreateRequest> lines = dialog.getOrderLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).getQuantity(), 2.0);
        QCOMPARE(lines.at(0).getAmount(), 20.0);
        QCOMPARE(lines.at(1).getQuantity(), 1.0);
        QCOMPARE(lines.at(1).getUnitPrice(), 0.0);
        QCOMPARE(lines.at(1).getPromotionObjectId(), QStringLiteral("2"));
        QVERIFY(lines.at(1).getId() != lines.at(0).getId());
    }

    // A weighed line: the touch is undone with the message; a coupon checked by number is refused
    // at OK with the same message and the dialog stays.
    void weighedLineRefused()
    {
        m_coupons->add(entity("601", "4"));
        // A quantity of 1.5 on a WEIGHT line cannot give up a whole unit to a coupon.
        const OrderLineCreateRequest weighed
            = LineFixtures::cartLine(QStringLiteral("money"), 1.5, QStringLiteral("WEIGHT"));
        POS_Dlg_OrderLine_Edit dialog(weighed, { weighed }, LineFixtures::member());
        CheckoutFixtures::showAndWait(&dialog);

        // Set up before the touch, because the message box opens during it.
        DialogDriver::AnswerPtr answer = DialogDriver::answerMessage();
        CheckoutFixtures::touch(couponButtons(dialog).at(0));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("当前商品计数方式为非整数,无法使用优惠券!"));
        // The touch is undone: no button stays checked.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4" }));

        CouponFixtures::enterNumber(&dialog, "601");
        // Looking up a number skips the weighed check, so 601 is added and checked.
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4", "4+601!" }));
        answer = DialogDriver::answerMessage();
        CheckoutFixtures::touch(dialog.findChild<QPushButton *>("btn_ok"));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("当前商品计数方式为非整数,无法使用优惠券!"));
        // OK refuses with the same message; the dialog stays open and the line is not split.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.getOrderLines().size(), 1);
    }

    void numberLookup_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("buttons");

        const QStringList offered { "1", "2", "4", "5+501" };
        // Unlike the whole-order dialog, an unknown number here clears the entry silently.
        QTest::newRow("none") << "999" << QString() << QString() << offered;
        // Two matches for 700 are also dropped silently.
        QTest::newRow("two") << "700" << QString() << QString() << offered;
        // An unknown definition is the case that does show the message here, and the number stays.
        QTest::newRow("unknown definition")
            << "800"
            << "查询无此优惠券，该优惠券可能已使用或者已过期，请确认后再重试!"
            << "800" << offered;
        QTest::newRow("on a button") << "501" << QString() << "501" << offered;
        // 502 is held by another cart line, so it is not added and the number stays.
        QTest::newRow("on another cart line") << "502" << QString() << "502" << offered;
        // A free coupon is refused for the whole order but accepted on a line, where it is added
        // checked.
        QTest::newRow("free is taken here")
            << "602" << QString() << QString() << QStringList { "1", "2", "4", "5+501", "2+602!" };
    }
    void numberLookup()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QString, entry);
        QFETCH(QStringList, buttons);

        m_coupons->add(entity("602", "2"));
        m_coupons->add(entity("700", "1"));
        m_coupons->add(entity("700", "1"));
        m_coupons->add(entity("800", "99"));
        m_coupons->add(entity("501", "5"));
        m_coupons->add(entity("502", "5"));
        DialogDriver::AnswerPtr answer;
        if (!message.isEmpty())
            answer = DialogDriver::answerMessage();

        OrderLineCreateRequest other = LineFixtures::cartLine();
        other.setPromotionObjectId(QStringLiteral("502"));
        const OrderLineCreateRequest line = LineFixtures::cartLine(QStringLiteral("money"), 2);
        POS_Dlg_OrderLine_Edit dialog(
            line, { other, line }, memberWith({ entity("501", "5"), entity("502", "5") }));
        CheckoutFixtures::showAndWait(&dialog);
        CouponFixtures::enterNumber(&dialog, number);
        if (answer) {
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
            QCOMPARE(answer->text, message);
        }
        QCOMPARE(dialog.findChild<QLineEdit *>("ledt_input")->text(), entry);
        QCOMPARE(shownCoupons(dialog), buttons);
        QVERIFY(dialog.isVisible());
        // No row has spaces, so the number is sent as typed.
        QCOMPARE(m_cloud.lastRequest(FakeCoupons::FIND_METHOD).param("ids"),
            QStringLiteral("[\"%1\"]").arg(number));
    }

    void failedLookupClearsTheEntry()
    {
        m_cloud.failWithErrors(FakeCoupons::FIND_METHOD, QStringLiteral("服务不可用"));
        const DialogDriver::AnswerPtr closed
            = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        const OrderLineCreateRequest line = LineFixtures::cartLine();
        POS_Dlg_OrderLine_Edit dialog(line, { line }, LineFixtures::member());
        CheckoutFixtures::showAndWait(&dialog);
        CouponFixtures::enterNumber(&dialog, "601");
        QVERIFY2(closed->ok(), qPrintable(closed->failure));
        // After the HTTP dialog is closed, the entry is emptied and the buttons are unchanged.
        QCOMPARE(dialog.findChild<QLineEdit *>("ledt_input")->text(), QString());
        QCOMPARE(shownCoupons(dialog), QStringList({ "1", "2", "4" }));
    }
};

POS_TEST_APP_MAIN(TestOrderLineCoupon)

#include "tst_orderlinecoupon.moc"
