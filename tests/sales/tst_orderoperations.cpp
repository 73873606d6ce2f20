// The order button's popup and the order keys on the sales screen, driven as a cashier drives
// them: the whole-order discount (F5 and the popup), clearing the order, the two returns, the
// whole-order coupon through its dialog, and holding and taking back orders (F6 and the popup)
// with the real pad, list, waiting dialogs and message boxes against a fake member store; the
// held-order badge follows.
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "cart/POS_Dlg_Gua.h"
#include "cart/POS_Dlg_OrderHead_Edit.h"
#include "cart/POS_Dlg_Order_Operate.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "history/POS_Dlg_Return_Order.h"
#include "orders/HeldOrderContent.h"
#include "sales/HeldOrders.h"
#include "sales/MemberLogin.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/PosSession.h"
#include "session/memberlevels.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "support/checkoutfixtures.h"
#include "support/couponfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/heldorderfixtures.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString USER_ID = QStringLiteral("501");
const QString LEVEL_ID = QStringLiteral("7");

// The popup answered with one of its buttons.
DialogDriver::AnswerPtr choose(const QString &button)
{
    return DialogDriver::clickInModal<POS_Dlg_Order_Operate>({ button });
}

// The number pad: its keys (digits and the point), then Enter ("cancel": its cancel key). The
// text it showed first is kept as the answer's text.
DialogDriver::AnswerPtr answerPad(const QString &keys)
{
    return DialogDriver::onModal<POS_Dlg_Keyboard2>(
        [keys](POS_Dlg_Keyboard2 *pad, DialogDriver::Answer &answer) {
            answer.text = pad->text();
            answer.title = pad->findChild<QLabel *>("lbl_p1")->text();
            if (keys == QLatin1String("cancel")) {
                DialogDriver::clickButton(pad, QStringLiteral("btn_cancel"), answer);
                return;
            }
            for (const QChar key : keys) {
                const QString button = key == QLatin1Char('.') ? QStringLiteral("btn_dot")
                                                               : QStringLiteral("btn_num") + key;
                if (!DialogDriver::clickButton(pad, button, answer))
                    return;
            }
            DialogDriver::clickButton(pad, QStringLiteral("btn_enter"), answer);
        });
}

// The held-order list left with a button, or with Escape for an empty name.
DialogDriver::AnswerPtr answerList(const QString &button)
{
    return DialogDriver::onModal<POS_Dlg_Gua>(
        [button](POS_Dlg_Gua *list, DialogDriver::Answer &answer) {
            if (button.isEmpty())
                QTest::keyClick(list, Qt::Key_Escape);
            else
                DialogDriver::clickButton(list, button, answer);
        });
}

// A held order of this cashier and shift.
bool seed(qint64 number, const QVector<OrderLineCreateRequest> &lines,
    const NativeMember &member = NativeMember())
{
    return HeldOrderFixtures::hold(number, USER_ID, QStringLiteral("EARLY"), lines, member);
}

} // namespace

class TestOrderOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesScreenFixture> m_screen;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;
    POS_Dlg_Main2 *m_window = nullptr;

    QString label(const char *name) const { return m_screen->get<QLabel>(name)->text(); }
    CartModel &cart() const { return m_window->sale().cart(); }
    void scan(const QString &code) { m_window->scanItem(code); }
    void key(Qt::Key pressed) { QTest::keyClick(m_window, pressed); }
    void orderButton()
    {
        QTest::mouseClick(m_screen->get<QPushButton>("btn_edit_order"), Qt::LeftButton);
    }
    QStringList prices() const
    {
        QStringList result;
        for (const OrderLineCreateRequest &line : cart().lines())
            result << Money::fromYuan(line.getUnitPrice()).text();
        return result;
    }
    QLabel *badge() const { return m_window->findChild<QLabel *>("lbl_edit_order"); }
    bool memberPageShown() const
    {
        auto *stack = m_screen->get<QStackedWidget>("stackedWidget");
        return stack->currentWidget() == m_screen->get<QWidget>("page_member");
    }
    static void check(const DialogDriver::AnswerPtr &answer)
    {
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
    }

private slots:
    void init()
    {
        m_screen = std::make_unique<SalesScreenFixture>();
        m_screen->catalogue.addCategory(1, QStringLiteral("全部"));
        m_screen->catalogue.addItem({ { "ID", "1001" }, { "NAME", "牛排" }, { "NUMBER", "6901001" },
                                        { "UNIT_PRICE", 9.99 } },
            1);
        m_screen->catalogue.addItem({ { "ID", "1002" }, { "NAME", "薯片" }, { "NUMBER", "6901002" },
                                        { "UNIT_PRICE", 20.0 } },
            1);
        QVERIFY2(m_screen->catalogue.ok(), qPrintable(m_screen->catalogue.error()));
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->setLevels({ FakeMembers::discountLevel(LEVEL_ID, 95) });
        m_members->setPointRule(QJsonObject { { "id", "3" } });
        QJsonObject member
            = FakeMembers::member("11", "王小明", "88000001", "13800000001", LEVEL_ID);
        member.insert("isOpenCard", true);
        member.insert("balance", 120.5);
        member.insert("point", 300);
        m_members->addMember(member);
        PosSession::current().memberLevels.clear();
        PosSession::current().pointRuleCache = PointRule(QJsonObject());
        PosSession::current().setNetworkUp(true);
        POS_Http::setSession(QStringLiteral("880000000000000001"));
        POS_App *app = POS_App::instance();
        app->setPassport(Passport(QJsonObject { { "userId", USER_ID }, { "userName", "张三" } }));
        app->setRights({});
        app->shiftType = QStringLiteral("EARLY");
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" })));
        HeldOrderContent::setPickedHeldOrderNumber(0);
        m_window = m_screen->open(QStringLiteral("EARLY"));
    }

    void cleanup()
    {
        const int pending = DialogDriver::pendingCount();
        DialogDriver::reset();
        posDbConnection().setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
        POS_App::instance()->setCouponDefinitions({});
        m_screen.reset();
        m_members.reset();
        m_cloud.reset();
        POS_Http::setSession(QString());
        PosSession::current().setNetworkUp(false);
        QCOMPARE(pending, 0);
    }

    // F5 and the popup's 整单折扣 open the pad; 88 puts every line at 88 % of its list price.
    void wholeOrderDiscount_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("popup") << false;
    }
    void wholeOrderDiscount()
    {
        QFETCH(bool, byKey);
        scan(QStringLiteral("6901001"));
        scan(QStringLiteral("6901001"));
        scan(QStringLiteral("6901001"));
        scan(QStringLiteral("6901002"));
        DialogDriver::AnswerPtr popup;
        if (!byKey)
            popup = choose(QStringLiteral("btn_discount"));
        auto pad = answerPad(QStringLiteral("88"));
        if (byKey)
            key(Qt::Key_F5);
        else
            orderButton();
        if (popup)
            check(popup);
        check(pad);
        QCOMPARE(pad->title, QStringLiteral("请输入折扣"));
        QCOMPARE(prices(), (QStringList { "8.79", "17.60" }));
        QCOMPARE(cart().line(0).getAmount(), 26.37);
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("43.97"));
    }

    // Points in the cart refuse the discount before any pad; an empty cart and "0" change nothing.
    void discountRefusals()
    {
        key(Qt::Key_F5); // empty cart: nothing opens
        QCOMPARE(DialogDriver::pendingCount(), 0);

        scan(QStringLiteral("6901001"));
        auto zero = answerPad(QStringLiteral("0"));
        key(Qt::Key_F5);
        check(zero);
        QCOMPARE(prices(), QStringList { "9.99" });

        OrderLineCreateRequest points = CheckoutFixtures::goodsLine("1002", 0, 1);
        points.setUnitPoint(30);
        points.setPoint(30);
        m_window->refreshOrderTree(points, true, false);
        auto refused = DialogDriver::answerMessage();
        key(Qt::Key_F5);
        check(refused);
        QCOMPARE(refused->title, QStringLiteral("提示"));
        QCOMPARE(refused->text, QStringLiteral("当前订单有使用积分兑换商品，不能进行整单折扣！"));
        QCOMPARE(prices(), (QStringList { "9.99", "0.00" }));
    }

    // 清空 asks first; yes empties the cart and the head, the member and the clerk stay.
    void clearAsksFirst()
    {
        scan(QStringLiteral("6901001"));
        NativeMember member(QJsonObject { { "id", "11" }, { "name", "王小明" } });
        m_window->sale().setMember(member);
        m_window->sale().setClerk(Clerk(QJsonObject { { "userId", "9" }, { "userName", "导购" } }));
        OrderHeadCreateRequest head;
        head.setPromotionObjectAmount(Money::fromFen(250));
        m_window->sale().setOrderHead(head);

        auto popup = choose(QStringLiteral("btn_clear"));
        auto no = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        orderButton();
        check(popup);
        check(no);
        QCOMPARE(no->title, QStringLiteral("清空订单"));
        QCOMPARE(no->text, QStringLiteral("确认清空订单？"));
        QCOMPARE(cart().count(), 1);

        popup = choose(QStringLiteral("btn_clear"));
        auto yes = DialogDriver::answerMessage();
        orderButton();
        check(popup);
        check(yes);
        QVERIFY(cart().isEmpty());
        QVERIFY(!m_window->sale().orderHead().hasPromotionObjectAmount());
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("0.00"));
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
        QCOMPARE(m_window->sale().clerk().getUserId(), QStringLiteral("9"));
    }

    // 部分退货 and 整单退货 reach the cart return with "PART" and "ALL" (only the whole return
    // asks for the sale's date); left, the cart stays. The close button does nothing.
    void returnsAndClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("whole");
        QTest::newRow("part") << "btn_return" << false;
        QTest::newRow("whole") << "btn_return_all" << true;
    }
    void returnsAndClose()
    {
        QFETCH(QString, button);
        QFETCH(bool, whole);
        scan(QStringLiteral("6901001"));
        auto popup = choose(button);
        auto dialog = DialogDriver::onModal<POS_Dlg_Return_Order>(
            [](POS_Dlg_Return_Order *shown, DialogDriver::Answer &answer) {
                answer.text = shown->findChild<QDateEdit *>("dateEdit")->isVisibleTo(shown)
                    ? QStringLiteral("ALL")
                    : QStringLiteral("PART");
                DialogDriver::clickButton(shown, QStringLiteral("btn_cancel"), answer);
            });
        orderButton();
        check(popup);
        check(dialog);
        QCOMPARE(dialog->text, whole ? QStringLiteral("ALL") : QStringLiteral("PART"));
        QCOMPARE(cart().count(), 1);

        popup = choose(QStringLiteral("btn_close"));
        orderButton();
        check(popup);
        QCOMPARE(cart().count(), 1);
    }

    // 优惠券: a discounted line refuses; at list prices the coupon chosen in the dialog is spread
    // over the lines and locks the cart.
    void wholeOrderCoupon()
    {
        POS_App::instance()->setCouponDefinitions(
            { CouponFixtures::definition("4", "PUBLIC", "DISCOUNT_PERCENT", 90) });
        scan(QStringLiteral("6901001"));
        scan(QStringLiteral("6901002"));
        auto popup = choose(QStringLiteral("btn_coupon"));
        auto dialog = DialogDriver::onModal<POS_Dlg_OrderHead_Edit>(
            [](POS_Dlg_OrderHead_Edit *shown, DialogDriver::Answer &answer) {
                QPushButton *coupon = nullptr;
                const bool shownInTime = QTest::qWaitFor([&] {
                    coupon = shown->findChild<QPushButton *>(QStringLiteral("P1"));
                    return coupon && coupon->isVisible();
                });
                if (!shownInTime) {
                    answer.failure = QStringLiteral("no coupon button");
                    return;
                }
                QTest::mouseClick(coupon, Qt::LeftButton, {}, coupon->rect().center());
                DialogDriver::clickButton(shown, QStringLiteral("btn_ok"), answer);
            });
        orderButton();
        check(popup);
        check(dialog);
        QCOMPARE(prices(), (QStringList { "8.99", "18.00" }));
        QCOMPARE(m_window->sale().orderHead().getPromotionObjectId(), QStringLiteral("4"));
        QCOMPARE(m_window->sale().orderHead().getPromotionObjectAmount(), Money::fromFen(300));
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("26.99"));

        // The coupon's prices are not discounted again.
        auto locked = DialogDriver::answerMessage();
        key(Qt::Key_F5);
        check(locked);
        QCOMPARE(prices(), (QStringList { "8.99", "18.00" }));

        // Another coupon on these prices is refused before the dialog.
        popup = choose(QStringLiteral("btn_coupon"));
        auto refused = DialogDriver::answerMessage();
        orderButton();
        check(popup);
        check(refused);
        QCOMPARE(refused->text, QStringLiteral("物料 牛排 已优惠,无法使用优惠券"));
    }

    // F6 with goods holds them under the typed number; the badge counts the order. F6 with an
    // empty cart opens the list, whose 确定 brings every line back as a row of its own; the badge
    // goes with the last order, and holding again offers the number taken back.
    void holdAndTakeBack()
    {
        scan(QStringLiteral("6901001"));
        OrderLineCreateRequest same = cart().line(0);
        same.setId(QString());
        m_window->refreshOrderTree(same, true, false);
        QCOMPARE(cart().count(), 2);

        auto pad = answerPad(QStringLiteral("12"));
        key(Qt::Key_F6);
        check(pad);
        QCOMPARE(pad->title, QStringLiteral("请输入挂单编号"));
        QVERIFY(pad->text.isEmpty() || pad->text == QLatin1String("0"));
        QVERIFY(cart().isEmpty());
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("0.00"));
        QVERIFY(badge() && badge()->isVisible());
        QCOMPARE(badge()->text(), QStringLiteral("1"));

        auto popup = choose(QStringLiteral("btn_guadan"));
        auto list = answerList(QStringLiteral("btn_enter"));
        orderButton();
        check(popup);
        check(list);
        QCOMPARE(cart().count(), 2);
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("19.98"));
        QVERIFY(!badge()->isVisible());
        QVERIFY(PosGuadanTable().heldOrders("EARLY", USER_ID).isEmpty());

        pad = answerPad(QString());
        key(Qt::Key_F6);
        check(pad);
        QCOMPARE(pad->text, QStringLiteral("12"));
        QCOMPARE(
            PosGuadanTable().heldOrders("EARLY", USER_ID).first().toObject().value("ORDER_NUMBER"),
            QJsonValue(QStringLiteral("12")));
    }

    // After a take-back the pad offers the order's number: Enter keeps it, and the first key
    // typed starts a new number instead of being appended to the old one.
    void takenBackNumberIsOffered_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::newRow("kept") << ""
                              << "12";
        QTest::newRow("one key") << "3"
                                 << "3";
        QTest::newRow("two keys") << "45"
                                  << "45";
    }
    void takenBackNumberIsOffered()
    {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QVERIFY(seed(12, { CheckoutFixtures::goodsLine("1001", 9.99, 1) }));
        auto list = answerList(QStringLiteral("btn_enter"));
        key(Qt::Key_F6);
        check(list);
        QCOMPARE(cart().count(), 1);

        auto pad = answerPad(keys);
        key(Qt::Key_F6);
        check(pad);
        QCOMPARE(pad->text, QStringLiteral("12"));
        QVERIFY(cart().isEmpty());
        const QJsonArray held = PosGuadanTable().heldOrders("EARLY", USER_ID);
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().toObject().value("ORDER_NUMBER"), QJsonValue(stored));
    }

    // A number with a point is refused with a message, as a used one is: nothing is held and the
    // cart stays.
    void numberThatIsNotWholeIsRefused_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("1.5") << "1.5";
        QTest::newRow("1.") << "1.";
        QTest::newRow("0.5") << ".5";
    }
    void numberThatIsNotWholeIsRefused()
    {
        QFETCH(QString, keys);
        scan(QStringLiteral("6901001"));
        auto pad = answerPad(keys);
        auto refused = DialogDriver::answerMessage();
        key(Qt::Key_F6);
        check(pad);
        check(refused);
        QCOMPARE(refused->text, HeldOrders::NUMBER_NOT_WHOLE_TEXT);
        QCOMPARE(cart().count(), 1);
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("9.99"));
        QVERIFY(PosGuadanTable().heldOrders("EARLY", USER_ID).isEmpty());
    }

    // Held with a member: the row keeps the member, the screen returns to the walk-in page; taken
    // back, the member passes the checks and is attached again.
    void memberRoundTrip()
    {
        QJsonObject member
            = FakeMembers::member("11", "王小明", "88000001", "13800000001", LEVEL_ID);
        member.insert("isOpenCard", true);
        m_window->sale().setMember(m_window->getMemberExtendInf(NativeMember(member)));
        QVERIFY(memberPageShown());
        scan(QStringLiteral("6901002")); // at the member's 95 %
        QCOMPARE(prices(), QStringList { "19.00" });

        auto pad = answerPad(QStringLiteral("3"));
        key(Qt::Key_F6);
        check(pad);
        QVERIFY(cart().isEmpty());
        QVERIFY(m_window->sale().member().getId().isEmpty());
        QVERIFY(!memberPageShown());
        const QJsonArray held = PosGuadanTable().heldOrders("EARLY", USER_ID);
        QCOMPARE(held.size(), 1);
        QVERIFY(held.first().toObject().value("MEMBER_CONTENT").toString().contains("88000001"));

        auto list = answerList(QStringLiteral("btn_enter"));
        key(Qt::Key_F6);
        check(list);
        QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
        QVERIFY(memberPageShown());
        QCOMPARE(cart().count(), 1);
        QCOMPARE(prices(), QStringList { "19.00" });
    }

    // A list that cannot be read says why and opens nothing.
    void unreadableListSaysWhy()
    {
        posDbConnection().setBusyTimeout(100);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        auto refused = DialogDriver::answerMessage();
        key(Qt::Key_F6);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        posDbConnection().setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
        check(refused);
        QVERIFY2(
            refused->text.startsWith(QStringLiteral("挂单读取失败")), qPrintable(refused->text));
        QVERIFY2(refused->text.contains(QStringLiteral("locked")), qPrintable(refused->text));
        QVERIFY(cart().isEmpty());
    }

    // Twelve held orders show 12 on the badge after the list is left.
    void badgeCountsTheShiftsOrders()
    {
        for (int number = 1; number <= 12; ++number)
            QVERIFY(seed(number, { CheckoutFixtures::goodsLine("1001", 9.99, 1) }));
        auto list = answerList(QString());
        key(Qt::Key_F6);
        check(list);
        QVERIFY(badge() && badge()->isVisible());
        QCOMPARE(badge()->text(), QStringLiteral("12"));
        QVERIFY(cart().isEmpty());
        QCOMPARE(
            HeldOrderContent::pickedHeldOrderNumber(), qint64(1)); // Escape keeps the shown number
    }

    // The member of a taken-back order, checked on the card flags and completed through the
    // cloud: a refusal shows its message and the lines come back at the prices for everybody;
    // a member that passes is shown and attached.
    void takeBackWithMember_data()
    {
        QTest::addColumn<QJsonObject>("flags");
        QTest::addColumn<QString>("failingMethod");
        QTest::addColumn<QString>("message"); // empty: attached
        const QString inactive = QStringLiteral("会员卡未激活,无法使用!");
        const QString retry
            = QStringLiteral(",请尝试点击结算重新获取,获取成功后才能进行结算操作！！");
        QTest::newRow("passes") << QJsonObject() << QString() << QString();
        QTest::newRow("isOpenCard") << QJsonObject { { "isOpenCard", false } } << QString()
                                    << QStringLiteral("会员未开卡，无法使用！");
        QTest::newRow("isCardHold") << QJsonObject { { "isCardHold", true } } << QString()
                                    << QStringLiteral("会员已挂失，无法使用！");
        QTest::newRow("isCardActive")
            << QJsonObject { { "isCardActive", false } } << QString() << inactive;
        QTest::newRow("isActive") << QJsonObject { { "isActive", true } } << QString() << inactive;
        QTest::newRow("detail fails") << QJsonObject() << FakeMembers::DETAIL_METHOD
                                      << QStringLiteral("会员余额获取失败") + retry;
        QTest::newRow("levels fail") << QJsonObject() << FakeMembers::LEVELS_METHOD
                                     << QStringLiteral("会员等级获取失败") + retry;
        QTest::newRow("point rule fails")
            << QJsonObject() << FakeMembers::POINT_RULE_METHOD
            << QStringLiteral(
                   "积分规则获取失败，请尝试点击结算重新获取,获取成功后才能进行结算操作！!");
    }
    void takeBackWithMember()
    {
        QFETCH(QJsonObject, flags);
        QFETCH(QString, failingMethod);
        QFETCH(QString, message);

        QJsonObject stored
            = FakeMembers::member("11", "王小明", "88000001", "13800000001", LEVEL_ID);
        stored.insert("isOpenCard", true);
        for (auto it = flags.begin(); it != flags.end(); ++it)
            stored.insert(it.key(), it.value());
        // Held at the member's 95 %.
        OrderLineCreateRequest line = CheckoutFixtures::goodsLine("1001", 9.99, 1, "牛排");
        ItemForRetail goods = line.getItemForRetail();
        goods.setRetailPrice(9.99);
        line.setItemForRetail(goods);
        line.setUnitPrice(9.49);
        line.setAmount(9.49);
        line.setDiscountRate(0.95);
        line.setEnableDiscount(true);
        QVERIFY(seed(5, { line }, NativeMember(stored)));
        if (!failingMethod.isEmpty())
            m_cloud->failWithErrors(failingMethod, QStringLiteral("服务异常"));

        auto list = answerList(QStringLiteral("btn_enter"));
        DialogDriver::AnswerPtr wait;
        if (failingMethod == FakeMembers::DETAIL_METHOD) {
            // The detail call's waiting dialog stays with the failure until it is closed.
            wait = DialogDriver::onModal<POS_Dlg_Http>(
                [](POS_Dlg_Http *dialog, DialogDriver::Answer &answer) {
                    auto *text = dialog->findChild<QLabel *>("lbl_msg");
                    if (!QTest::qWaitFor([text] { return text->text().contains("服务异常"); }))
                        answer.failure = QStringLiteral("the failure is not shown");
                    answer.text = text->text();
                    DialogDriver::clickButton(dialog, "btn_close", answer);
                });
        }
        DialogDriver::AnswerPtr refused;
        if (!message.isEmpty())
            refused = DialogDriver::answerMessage();
        key(Qt::Key_F6);
        check(list);
        if (wait)
            check(wait);
        QCOMPARE(cart().count(), 1);
        if (message.isEmpty()) {
            QCOMPARE(m_window->sale().member().getId(), QStringLiteral("11"));
            QVERIFY(memberPageShown());
            QCOMPARE(label("lbl_member_name"), QStringLiteral("王小明"));
            QCOMPARE(label("lbl_member_balance"), QStringLiteral("120.50"));
            QCOMPARE(prices(), QStringList { "9.49" });
            return;
        }
        check(refused);
        QCOMPARE(refused->text, message);
        QVERIFY(m_window->sale().member().getId().isEmpty());
        QVERIFY(!memberPageShown());
        QCOMPARE(prices(), QStringList { "9.99" });
        QVERIFY(!cart().line(0).getEnableDiscount());
        QCOMPARE(label("lbl_revenue_amount_value"), QStringLiteral("9.99"));
    }
};

POS_TEST_APP_MAIN(TestOrderOperations)
#include "tst_orderoperations.moc"
