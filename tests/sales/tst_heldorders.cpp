// Holding the cart and taking held orders back through HeldOrders on a real database, with the
// sales screen's pad, messages, list and member functions scripted: the stored row, the number
// rules (numbers compared as numbers, the picked number, cashier and shift), the refusals that
// keep cart and member (coupon, used number, a number that is not whole, a locked database), the
// slips printed on hold, and the member checks of a taken-back order with the prices they leave.
#include "config/DeviceConfig.h"
#include "orders/HeldOrderContent.h"
#include "orders/SaleState.h"
#include "sales/HeldOrders.h"
#include "sales/ItemScanner.h"
#include "sales/MemberLogin.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "support/checkoutfixtures.h"
#include "support/fakedevicecatalog.h"
#include "support/heldorderfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

const QString USER = QStringLiteral("u'7"); // the quote must not change any statement
const QString SHIFT = QStringLiteral("EARLY");

class ScriptedScreen : public HeldOrderScreen
{
public:
    explicit ScriptedScreen(SaleState &sale)
        : sale(sale)
    { }

    std::optional<QString> askNumber(const QString &preset) override
    {
        presets << preset;
        return number;
    }
    void showMessage(const QString &text) override { messages << text; }
    std::optional<TakenBack> chooseHeldOrder() override { return taken; }
    NativeMember completeMember(const NativeMember &member) override
    {
        completed << member.getId();
        return completion ? *completion : member;
    }
    // As the member key's log-out does it.
    void logOutMember() override
    {
        ++logouts;
        sale.setMember(NativeMember(QJsonObject()));
        if (sale.cart().hasMemberOnlyLines())
            messages << MemberLogin::MEMBER_ONLY_TEXT;
        sale.cart().priceForEverybody();
    }

    SaleState &sale;
    std::optional<QString> number; // the pad's entry; none: cancelled
    std::optional<TakenBack> taken;
    std::optional<NativeMember> completion; // what the cloud completes a member to
    QStringList presets;
    QStringList messages;
    QStringList completed;
    int logouts = 0;
};

OrderLineCreateRequest goods(const QString &itemId, double price, double quantity,
    const QString &pricing = QStringLiteral("QUANTITY"))
{
    OrderLineCreateRequest line = CheckoutFixtures::goodsLine(itemId, price, quantity);
    line.setPricingMethod(pricing);
    return line;
}

NativeMember member(const QString &id)
{
    return NativeMember(QJsonObject {
        { "id", id }, { "name", "王小明" }, { "isOpenCard", true }, { "levelId", "7" } });
}

// A member as the cloud completes it: figures, level (95 %) and point rule.
NativeMember completed(const QString &id)
{
    NativeMember result = member(id);
    result.json.insert("balance", 10.0);
    result.json.insert("point", 100);
    result.json.insert("level",
        QJsonObject {
            { "id", "7" }, { "pricingMethod", "DISCOUNT_RATE" }, { "discountRate", 95 } });
    result.json.insert("pointRule", QJsonObject { { "id", "3" } });
    return result;
}

QJsonArray rows(const QString &userId = USER, const QString &shift = SHIFT)
{
    return PosGuadanTable().heldOrders(shift, userId);
}

QStringList numbers(const QString &userId = USER, const QString &shift = SHIFT)
{
    QStringList result;
    for (const QJsonValue &row : rows(userId, shift))
        result << row.toObject().value("ORDER_NUMBER").toString();
    return result;
}

bool seed(qint64 number, const QString &userId = USER, const QString &shift = SHIFT)
{
    return HeldOrderFixtures::hold(number, userId, shift, { goods("9", 1.0, 1) });
}

} // namespace

class TestHeldOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<SaleState> m_sale;
    std::unique_ptr<ScriptedScreen> m_screen;

    HeldOrders held() { return HeldOrders(*m_sale, *m_screen, SHIFT, USER); }
    void ringUp()
    {
        m_sale->cart().refreshOrderTree(goods("1", 3.5, 2), false);
        m_sale->cart().refreshOrderTree(goods("2", 24.68, 0.5, "WEIGHT"), false);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(preparePosDatabase());
        CheckoutFixtures::useDeviceConfig(QJsonObject());
        HeldOrderContent::setPickedHeldOrderNumber(0);
        m_sale = std::make_unique<SaleState>();
        m_screen = std::make_unique<ScriptedScreen>(*m_sale);
    }
    void cleanup()
    {
        m_screen.reset();
        m_sale.reset();
        posDbConnection().setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
        closePosDbConnection();
        m_dir.reset();
    }

    // The stored row: the number (empty entry 0, "0" the picked number), the user id, the member
    // only when there is one, the totals before the log-out, the shift and every line marked
    // printed; then the cart and the member are gone and the picked number cleared.
    void holdStoresTheRow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("picked");
        QTest::addColumn<bool>("withMember");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed") << "42" << qint64(0) << false << "42";
        QTest::newRow("empty entry") << "" << qint64(0) << false << "0";
        QTest::newRow("zero with a picked number") << "0" << qint64(12) << true << "12";
        QTest::newRow("zero without") << "0" << qint64(0) << true << "0";
        QTest::newRow("leading zeros") << "007" << qint64(0) << false << "7";
    }
    void holdStoresTheRow()
    {
        QFETCH(QString, entry);
        QFETCH(qint64, picked);
        QFETCH(bool, withMember);
        QFETCH(QString, stored);

        HeldOrderContent::setPickedHeldOrderNumber(picked);
        if (withMember)
            m_sale->setMember(completed("88"));
        ringUp();
        m_sale->cart().setLinePrice(0, Money::fromFen(300));
        m_screen->number = entry;
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Held);

        QCOMPARE(m_screen->presets, QStringList { picked ? QString::number(picked) : QString() });
        const QJsonArray table = rows();
        QCOMPARE(table.size(), 1);
        const QJsonObject row = table.first().toObject();
        QCOMPARE(row.value("ORDER_NUMBER").toString(), stored);
        QCOMPARE(row.value("LOGIN_USER_NAME").toString(), USER);
        QCOMPARE(row.value("SHIFT_TYPE").toString(), SHIFT);
        QCOMPARE(row.value("TOTAL_AMOUNT").toString(), QStringLiteral("18.34000")); // 6.00 + 12.34
        QCOMPARE(row.value("TOTAL_COUNT").toString(), QStringLiteral("2")); // 2 + 0.5 weighed
        QCOMPARE(row.contains("MEMBER_CONTENT"), withMember);
        if (withMember) {
            const QJsonObject kept
                = QJsonDocument::fromJson(row.value("MEMBER_CONTENT").toString().toUtf8()).object();
            QCOMPARE(kept.value("id").toString(), QStringLiteral("88"));
        }
        const QVector<OrderLineCreateRequest> lines
            = HeldOrderContent::lines(row.value("GUADAN_CONTENT").toString());
        QCOMPARE(lines.size(), 2);
        for (const OrderLineCreateRequest &line : lines) {
            QVERIFY(line.getIsPrinted());
            QVERIFY(!line.getId().isEmpty());
        }
        QCOMPARE(lines.first().getUnitPrice(), 3.0);

        QVERIFY(m_sale->cart().isEmpty());
        QVERIFY(m_sale->member().getId().isEmpty());
        QCOMPARE(m_screen->logouts, withMember ? 1 : 0);
        QVERIFY(m_screen->messages.isEmpty());
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(0));
    }

    // A number the cashier already holds in this shift is refused, compared as a number, also
    // after the "0" substitution; another cashier's or another shift's number is free.
    void usedNumbers_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("picked");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same") << USER << SHIFT << "7" << qint64(0) << true;
        QTest::newRow("007 while 7 is held") << USER << SHIFT << "007" << qint64(0) << true;
        QTest::newRow("0 for a picked 7") << USER << SHIFT << "0" << qint64(7) << true;
        QTest::newRow("another cashier's 7") << "u8" << SHIFT << "7" << qint64(0) << false;
        QTest::newRow("another shift's 7") << USER << "SWING"
                                           << "7" << qint64(0) << false;
    }
    void usedNumbers()
    {
        QFETCH(QString, userId);
        QFETCH(QString, shift);
        QFETCH(QString, entry);
        QFETCH(qint64, picked);
        QFETCH(bool, refused);

        QVERIFY(seed(7, userId, shift));
        HeldOrderContent::setPickedHeldOrderNumber(picked);
        m_sale->setMember(completed("88"));
        ringUp();
        m_screen->number = entry;
        const HeldOrders::Outcome outcome = held().holdOrder();
        if (!refused) {
            QCOMPARE(outcome, HeldOrders::Outcome::Held);
            QCOMPARE(numbers(), QStringList { "7" });
            return;
        }
        QCOMPARE(outcome, HeldOrders::Outcome::Unchanged);
        QCOMPARE(m_screen->messages, QStringList { HeldOrders::NUMBER_USED_TEXT });
        QCOMPARE(numbers(), QStringList { "7" });
        QCOMPARE(rows().size(), 1);
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(m_sale->member().getId(), QStringLiteral("88"));
        QCOMPARE(m_screen->logouts, 0);
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), picked);
    }

    // A number that is not whole is refused as a used one is: nothing is held, the cart, the
    // member and the picked number stay.
    void numbersThatAreNotWhole_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("1.5") << "1.5";
        QTest::newRow("ends with a point") << "1.";
        QTest::newRow("a point alone") << ".";
        QTest::newRow("a point, even with a whole value") << "1.0";
        QTest::newRow("signed") << "-3";
        QTest::newRow("past a whole number's range") << "99999999999999999999";
    }
    void numbersThatAreNotWhole()
    {
        QFETCH(QString, entry);
        HeldOrderContent::setPickedHeldOrderNumber(9);
        m_sale->setMember(completed("88"));
        ringUp();
        m_screen->number = entry;
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Unchanged);
        QCOMPARE(m_screen->messages, QStringList { HeldOrders::NUMBER_NOT_WHOLE_TEXT });
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(m_sale->member().getId(), QStringLiteral("88"));
        QCOMPARE(m_screen->logouts, 0);
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(9));
    }

    // A cancelled pad stores nothing and forgets the picked number.
    void cancelledPad()
    {
        HeldOrderContent::setPickedHeldOrderNumber(5);
        ringUp();
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Unchanged);
        QCOMPARE(m_screen->presets, QStringList { "5" });
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(HeldOrderContent::pickedHeldOrderNumber(), qint64(0));
    }

    // The head's coupon would be lost while the lines keep its prices: such an order is not held.
    void couponOrderIsNotHeld()
    {
        ringUp();
        OrderHeadCreateRequest head;
        head.setPromotionObjectId(QStringLiteral("31"));
        m_sale->setOrderHead(head);
        m_screen->number = QStringLiteral("1");
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Unchanged);
        QCOMPARE(m_screen->messages, QStringList { SalesTexts::couponLocked });
        QVERIFY(m_screen->presets.isEmpty());
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(m_sale->orderHead().getPromotionObjectId(), QStringLiteral("31"));
    }

    // Another connection holds the write lock past the busy timeout: the storage error shows, and
    // cart, member and kitchen are untouched.
    void lockedDatabaseKeepsTheCart()
    {
        CheckoutFixtures::useDeviceConfig(
            QJsonObject { { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", true },
                { "ticket_main_print", "Main" } });
        RecordingSlipPrinting slips;
        m_sale->setMember(completed("88"));
        ringUp();
        m_screen->number = QStringLiteral("3");
        posDbConnection().setBusyTimeout(100);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Unchanged);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        QCOMPARE(m_screen->messages.size(), 1);
        const QString message = m_screen->messages.first();
        QVERIFY2(message.startsWith(HeldOrders::STORE_FAILED_TEXT), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("locked")), qPrintable(message));
        QVERIFY(rows().isEmpty());
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(m_sale->member().getId(), QStringLiteral("88"));
        QCOMPARE(m_screen->logouts, 0);
        QVERIFY(slips.calls.isEmpty());
    }

    // With the switch: one kitchen-ticket call per unprinted line on each second printer, then one
    // receipt of those lines on the main printer. Taken back and held again, the lines are printed
    // already: only the receipt, without lines.
    void printingOnHold()
    {
        FakeDeviceCatalog devices({ "Main80", "Kitchen1", "Kitchen2" });
        CheckoutFixtures::useDeviceConfig(QJsonObject {
            { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", true }, { "ticket_main_print", "Main80" },
            { "ticket_second_print",
                QJsonArray { QJsonObject { { secondTicketPrinterKey("Kitchen1"), QJsonArray() } },
                    QJsonObject { { secondTicketPrinterKey("Kitchen2"), QJsonArray() } } } } });
        RecordingSlipPrinting slips;
        ringUp();
        OrderLineCreateRequest printed = goods("3", 5.0, 1);
        printed.setIsPrinted(true);
        m_sale->cart().refreshOrderTree(printed, true);
        m_screen->number = QStringLiteral("8");
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Held);

        QStringList calls;
        for (const RecordingSlipPrinting::Call &call : slips.calls) {
            QStringList items;
            for (const OrderLineCreateRequest &line : call.receipt.orderLines)
                items << line.getItemId();
            calls << call.slip + " " + call.printerName + " " + items.join(",");
        }
        QCOMPARE(calls,
            (QStringList { "printKitchenTickets Kitchen1 1", "printKitchenTickets Kitchen2 1",
                "printKitchenTickets Kitchen1 2", "printKitchenTickets Kitchen2 2",
                "printOrderReceipt Main80 1,2" }));
        const ReceiptPrinter &receipt = slips.calls.last().receipt;
        QCOMPARE(receipt.orderHead.getShiftType(), SHIFT);
        QCOMPARE(receipt.orderHead.getTotalCount(), 2.5);
        QCOMPARE(receipt.orderHead.getTotalAmount(), Money::fromFen(1934));

        slips.calls.clear();
        m_screen->taken = HeldOrderScreen::TakenBack { NativeMember(),
            HeldOrderContent::lines(rows().first().toObject().value("GUADAN_CONTENT").toString()) };
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::TakenBack);
        QCOMPARE(m_sale->cart().count(), 3);
        m_screen->number = QStringLiteral("9");
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Held);
        QCOMPARE(slips.slips(), QStringList { "printOrderReceipt" });
        QVERIFY(slips.calls.first().receipt.orderLines.isEmpty());
    }

    // Taken back, every line is a row of its own, even of the same goods, and stays one.
    void takenBackLinesKeepTheirRows()
    {
        OrderLineCreateRequest first = goods("1", 3.5, 1);
        OrderLineCreateRequest second = goods("1", 3.5, 2);
        m_screen->taken = HeldOrderScreen::TakenBack { NativeMember(),
            HeldOrderContent::lines(HeldOrderContent::linesText({ first, second })) };
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::TakenBack);
        QCOMPARE(m_sale->cart().count(), 2);
        m_sale->cart().refreshOrderTree(goods("1", 3.5, 1), false);
        QCOMPARE(m_sale->cart().count(), 3);
        QVERIFY(m_screen->completed.isEmpty());
        QVERIFY(m_screen->messages.isEmpty());
    }

    // The member of a taken-back order: the card flags, then the completed record; a refusal shows
    // its message, and the lines (held at the member's prices) go back to the prices for
    // everybody, members-only goods removed with the log-out's notice.
    void takenBackMemberChecks_data()
    {
        QTest::addColumn<QJsonObject>("flags");
        QTest::addColumn<QStringList>("dropKeys"); // taken out of the completed record
        QTest::addColumn<QString>("message"); // empty: the member comes back
        const QString inactive = QStringLiteral("会员卡未激活,无法使用!");
        QTest::newRow("passes") << QJsonObject() << QStringList() << QString();
        QTest::newRow("card not opened") << QJsonObject { { "isOpenCard", false } } << QStringList()
                                         << QStringLiteral("会员未开卡，无法使用！");
        QTest::newRow("no open flag") << QJsonObject { { "isOpenCard", QJsonValue() } }
                                      << QStringList() << QStringLiteral("会员未开卡，无法使用！");
        QTest::newRow("card lost") << QJsonObject { { "isCardHold", true } } << QStringList()
                                   << QStringLiteral("会员已挂失，无法使用！");
        QTest::newRow("card inactive")
            << QJsonObject { { "isCardActive", false } } << QStringList() << inactive;
        QTest::newRow("active member, no card flag")
            << QJsonObject { { "isActive", true } } << QStringList() << inactive;
        QTest::newRow("active member and card")
            << QJsonObject { { "isActive", true }, { "isCardActive", true } } << QStringList()
            << QString();
        QTest::newRow("no level") << QJsonObject() << QStringList { "level" }
                                  << MemberLogin::completionRefusal(NativeMember());
        QTest::newRow("detail failed") << QJsonObject() << QStringList { "balance", "point" }
                                       << QStringLiteral("会员余额获取失败,请尝试点击结算重新获取,"
                                                         "获取成功后才能进行结算操作！！");
        QTest::newRow("no point rule")
            << QJsonObject() << QStringList { "pointRule" }
            << QStringLiteral(
                   "积分规则获取失败，请尝试点击结算重新获取,获取成功后才能进行结算操作！!");
    }
    void takenBackMemberChecks()
    {
        QFETCH(QJsonObject, flags);
        QFETCH(QStringList, dropKeys);
        QFETCH(QString, message);

        NativeMember heldMember = member("88");
        for (auto it = flags.begin(); it != flags.end(); ++it) {
            if (it.value().isNull())
                heldMember.json.remove(it.key());
            else
                heldMember.json.insert(it.key(), it.value());
        }
        NativeMember completion = completed("88");
        for (auto it = flags.begin(); it != flags.end(); ++it) {
            if (!it.value().isNull())
                completion.json.insert(it.key(), it.value());
        }
        for (const QString &key : dropKeys)
            completion.json.remove(key);
        m_screen->completion = completion;

        // Held at the member's 95 %, with goods only members may buy.
        OrderLineCreateRequest line = goods("1", 10.0, 1);
        line.setUnitPrice(9.5);
        line.setAmount(9.5);
        line.setDiscountRate(0.95);
        line.setEnableDiscount(true);
        line.setItemForRetail(
            ItemForRetail(QJsonObject { { "retailPrice", 10.0 }, { "enableAmountBuy", true } }));
        OrderLineCreateRequest membersOnly = goods("2", 4.0, 1);
        membersOnly.setItemForRetail(
            ItemForRetail(QJsonObject { { "retailPrice", 4.0 }, { "enableAmountBuy", false } }));
        m_screen->taken = HeldOrderScreen::TakenBack { heldMember,
            HeldOrderContent::lines(HeldOrderContent::linesText({ line, membersOnly })) };

        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::TakenBack);
        if (message.isEmpty()) {
            QVERIFY(m_screen->messages.isEmpty());
            QCOMPARE(m_sale->member().getId(), QStringLiteral("88"));
            QVERIFY(m_sale->member().hasPointRule());
            QCOMPARE(m_sale->cart().count(), 2);
            QCOMPARE(m_sale->cart().line(0).getUnitPrice(), 9.5);
            return;
        }
        QCOMPARE(m_screen->messages, (QStringList { message, MemberLogin::MEMBER_ONLY_TEXT }));
        QVERIFY(m_sale->member().getId().isEmpty());
        QCOMPARE(m_sale->cart().count(), 1);
        QCOMPARE(m_sale->cart().line(0).getUnitPrice(), 10.0);
        QVERIFY(!m_sale->cart().line(0).getEnableDiscount());
        // The card flags refuse before the cloud is asked.
        QCOMPARE(m_screen->completed.isEmpty(), dropKeys.isEmpty());
    }

    // A refused member leaves the member the screen has, and the lines are priced for it.
    void refusedMemberKeepsTheScreensMember()
    {
        m_sale->setMember(completed("77"));
        NativeMember lost = member("88");
        lost.json.insert("isCardHold", true);
        m_screen->taken = HeldOrderScreen::TakenBack { lost,
            HeldOrderContent::lines(HeldOrderContent::linesText({ goods("1", 10.0, 1) })) };
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::TakenBack);
        QCOMPARE(m_screen->messages, QStringList { QStringLiteral("会员已挂失，无法使用！") });
        QCOMPARE(m_sale->member().getId(), QStringLiteral("77"));
        QCOMPARE(m_screen->logouts, 0);
        QCOMPARE(m_sale->cart().line(0).getUnitPrice(), 9.5);
    }

    // Leaving the list changes nothing.
    void leftListChangesNothing()
    {
        m_sale->setMember(completed("77"));
        QCOMPARE(held().holdOrder(), HeldOrders::Outcome::Unchanged);
        QVERIFY(m_sale->cart().isEmpty());
        QCOMPARE(m_sale->member().getId(), QStringLiteral("77"));
    }
};

POS_TEST_APP_MAIN(TestHeldOrders)
#include "tst_heldorders.moc"
