// The checkout hand-over of the sales screen with a scripted checkout: the order head and lines it
// builds from the cart, the promotion preview against the fake cloud, and what each checkout
// result does to the screen's order state, the printer and the upload.
#include "cart/POS_Dlg_Order_Promotion_Preview.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "config/DeviceConfig.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "sales/CheckoutHandOver.h"
#include "session/POS_App.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakedevicecatalog.h"
#include "support/recordingslipprinting.h"
#include "support/testsetup.h"

#include <QtTest>
#include <optional>

namespace {

// The promotion preview method the fake cloud answers with m_promotionReply; the preview tests
// count the requests made to it to see whether a preview was asked for.
const QString TRY_METHOD = QStringLiteral("api.pos.promotion.retailCheckout.try");

using CheckoutFixtures::goodsLine;

// A line bought with points: quantity x unitPoint points and quantity x unitPrice money.
OrderLineCreateRequest pointsLine(const QString &itemId, double quantity, double unitPrice,
    double unitPoint, double amountOffset = 0)
{
    // The argument order differs from goodsLine (quantity comes before unitPrice here), so
    // pointsLine("102", 2, 1.5, 30) is 2 units at 1.50 money and 30 points each: 60 points, and an
    // amount of 3.00 plus amountOffset.
    OrderLineCreateRequest line = goodsLine(itemId, unitPrice, quantity);
    line.setUnitPoint(unitPoint);
    line.setPoint(quantity * unitPoint);
    // The amount is set explicitly rather than left to goodsLine, so that amountOffset can make
    // the money side disagree with quantity x unitPrice, as pointsLineThatDoesNotAddUp needs.
    line.setAmount(quantity * unitPrice + amountOffset);
    return line;
}

// Snapshots the cart as JSON so a test can compare before and after a run and prove the hand-over
// left every line exactly as it was.
QJsonArray cartLinesJson(const CartModel &cart)
{
    QJsonArray lines;
    for (const OrderLineCreateRequest &line : cart.lines())
        lines.append(line.toJsonObject());
    return lines;
}

// What the scripted checkout was given and answers.
struct ScriptedCheckout
{
    // Copied into the outcome's result. The tests expect 0 to give Unchanged, 1 SaleFinished and 2
    // OrderCancelled.
    int result = 0;
    // Written into the returned head's isPrint, not into the print switch;
    // finishedSaleResetsTheOrder expects no printer call when it is false.
    bool print = true;
    std::optional<bool> switchBack; // the print switch it hands back; none: the one it was given
    // Counts runner calls, so a test can tell whether the hand-over stopped before reaching
    // checkout.
    int calls = 0;
    // The printReceipt flag the runner was last given, compared against the sale's switch before
    // the run.
    bool switchGiven = true;
    QVector<OrderLineCreateRequest> lines;
    OrderHeadCreateRequest head;
    NativeMember member;
};

} // namespace

// Drives CheckoutHandOver::run against a scripted checkout runner, a fake cloud and a recording
// printer. Each test rebuilds the sale state in init and then inspects what the runner received
// and what run left behind.
class TestCheckoutHandOver : public QObject
{
    Q_OBJECT

    std::optional<CheckoutFixtures::CheckoutEnvironment> m_environment;
    // Started once for the whole case; its handler for TRY_METHOD always returns whatever
    // m_promotionReply holds at the time of the request.
    FakeCloud m_cloud;
    QJsonValue m_promotionReply;
    ScriptedCheckout m_checkout;
    // Incremented by the upload callback each hand-over gets; it stays 0 unless the sale ends as
    // finished.
    int m_uploads = 0;

    SaleState m_sale;
    // Bound to the sale's own cart, which works because m_sale is declared, and so constructed,
    // first. Lines added here are what the hand-over reads.
    CartModel &m_cart = m_sale.cart();

    // A new hand-over for each call, with shift "EARLY", the shop name and an upload callback that
    // bumps m_uploads. Anything that must last between runs lives in m_sale, not in the hand-over.
    CheckoutHandOver handOver()
    {
        return CheckoutHandOver({ m_sale, QStringLiteral("EARLY"), QStringLiteral("人民路店"),
            [this] { ++m_uploads; } });
    }

    // One goods line, member 7001, clerk 123 and the coupon 66 on the head.
    void ringUpMemberSale()
    {
        // One line of 1 unit at 10.00, so every test using this helper has a cart that is not
        // empty and therefore reaches checkout.
        m_cart.refreshOrderTree(goodsLine("101", 10, 1), true);
        m_sale.setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        Clerk clerk;
        clerk.setUserId(QStringLiteral("123"));
        m_sale.setClerk(clerk);
        OrderHeadCreateRequest couponHead;
        couponHead.setPromotionObjectId(QStringLiteral("66"));
        m_sale.setOrderHead(couponHead);
    }

    void usePromotions(bool on)
    {
        // The first call sets the terminal with only the promotion flag. The lines after it read
        // that terminal back, add the shop, the pos tenant and the bill template, and set it
        // again.
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(QJsonArray(), QJsonObject { { "enablePromotion", on } }));
        QJsonObject terminal = POS_App::instance()->getPosDetail().toJsonObject();
        // finishedSalePrints checks shop code S042 and name 人民路店 on the receipt. Shop tenant 81 is
        // in the list the "second copy by tenant" row sets, while the pos tenant set below (82) is
        // not.
        terminal.insert("shop",
            QJsonObject { { "code", "S042" }, { "tenantId", "81" }, { "name", "人民路店" } });
        QJsonObject pos = terminal.value("pos").toObject();
        pos.insert("tenantId", "82");
        terminal.insert("pos", pos);
        // Comes back on the receipt call as billSettings' billTitle.
        terminal.insert("template", QJsonObject { { "billTitle", "欢迎光临" } });
        CheckoutFixtures::useTerminal(terminal);
    }

private slots:
    void initTestCase()
    {
        TestSetup::logToDailyFile();
        QVERIFY(m_cloud.start());
        // The reply is read when each request arrives, so a test can set m_promotionReply after
        // this handler has been installed.
        m_cloud.setHandler(
            TRY_METHOD, [this](const FakeCloud::Request &) { return m_promotionReply; });
        // Takes the place of the real checkout dialog. It records the lines, head, member and
        // print switch it is handed, then answers with that same head stamped with order number
        // 20261212001 and isPrint, and with printReceipt taken from switchBack or, when that is
        // empty, echoed back.
        CheckoutHandOver::setCheckoutRunner(
            [this](const QVector<OrderLineCreateRequest> &lines, const OrderHeadCreateRequest &head,
                const NativeMember &member, bool printReceipt) {
                ++m_checkout.calls;
                m_checkout.lines = lines;
                m_checkout.head = head;
                m_checkout.member = member;
                m_checkout.switchGiven = printReceipt;
                CheckoutOutcome outcome;
                outcome.result = m_checkout.result;
                outcome.printReceipt = m_checkout.switchBack.value_or(printReceipt);
                outcome.head = head;
                outcome.head.setOrderNumber(QStringLiteral("20261212001"));
                outcome.head.setIsPrint(m_checkout.print);
                outcome.lines = lines;
                outcome.member = member;
                return outcome;
            });
    }
    // Clears the static runner so nothing after this case calls a lambda that captures this
    // destroyed test object.
    void cleanupTestCase() { CheckoutHandOver::setCheckoutRunner(nullptr); }

    void init()
    {
        // A fresh environment for every test function. Its log is what finishedSaleResetsTheOrder
        // searches for printing messages.
        m_environment.emplace();
        QVERIFY(m_environment->isValid());
        m_cloud.useAsRouter();
        // Keeps request counts per test; without this, preview requests from earlier tests would
        // add up.
        m_cloud.clearRequests();
        // The default preview answer names no promotion, so a run that does ask the cloud still
        // goes straight on to checkout.
        m_promotionReply = QJsonObject { { "promotionInfoList", QJsonArray() } };
        m_checkout = ScriptedCheckout();
        m_uploads = 0;
        m_sale.clearSale();
        m_sale.setPrintReceipt(true);
        // Promotions off by default, which also installs the shop, tenants and bill template that
        // the printing tests rely on.
        usePromotions(false);
        Passport cashier;
        cashier.setUserId(QStringLiteral("9001"));
        cashier.setUserName(QStringLiteral("张三"));
        // The cashier 9001 张三 is the sales person the head falls back to when no usable clerk is
        // chosen.
        POS_App::instance()->setPassport(cashier);
        PosSession::current().setNetworkUp(true);
    }
    void cleanup()
    {
        // Drops queued dialog answers and Deploy values such as print/secondCopyTenantIds, so
        // neither leaks into the next test.
        DialogDriver::reset();
        Deploy::reset();
        m_environment.reset();
    }

    void emptyCartDoesNothing()
    {
        // With no lines the hand-over returns before building an order or calling the runner.
        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QCOMPARE(m_checkout.calls, 0);
    }

    void headFromCart_data()
    {
        QTest::addColumn<QString>("clerkId");
        QTest::addColumn<QString>("salesPersonId");
        QTest::addColumn<QString>("salesPersonName");
        QTest::newRow("chosen clerk") << "123"
                                      << "123"
                                      << "李导购";
        // Both a clerk id of "0" and an empty one count as no clerk, so the cashier's id and name
        // go on the head instead of the clerk's.
        QTest::newRow("clerk id 0: the cashier") << "0"
                                                 << "9001"
                                                 << "张三";
        QTest::newRow("no clerk id: the cashier") << ""
                                                  << "9001"
                                                  << "张三";
    }
    void headFromCart()
    {
        QFETCH(QString, clerkId);
        QFETCH(QString, salesPersonId);
        QFETCH(QString, salesPersonName);
        Clerk clerk;
        clerk.setUserId(clerkId);
        clerk.setUserName(QStringLiteral("李导购"));
        m_sale.setClerk(clerk);
        m_cart.refreshOrderTree(goodsLine("101", 3.5, 2), true);
        // The money totals 3.5 x 2 + 2 x 1.5 = 10.00 and the points total 2 x 30 = 60, which gives
        // the head values checked below.
        m_cart.refreshOrderTree(pointsLine("102", 2, 1.5, 30), true);
        // Result 0 means the checkout was left, so run reports Unchanged even though the runner
        // was called.
        m_checkout.result = 0;

        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QCOMPARE(m_checkout.calls, 1);
        const OrderHeadCreateRequest head = m_checkout.head;
        QCOMPARE(head.getSalesPersonId(), salesPersonId);
        QCOMPARE(head.getSalesPersonName(), salesPersonName);
        QCOMPARE(head.getShiftType(), QStringLiteral("EARLY"));
        QCOMPARE(head.getRevenueAmount(), 10.0);
        QCOMPARE(head.getTotalAmount(), 10.0);
        QCOMPARE(head.getDiscountRate(), 1.0);
        QCOMPARE(head.getTotalPoint(), 60.0);
        QCOMPARE(head.getRevenuePoint(), 60.0);
        QCOMPARE(head.getTotalCount(), 2.0); // rows, not units
        QCOMPARE(m_checkout.lines.size(), 2);
        // The lines are passed through with their cart ids, not rebuilt as new lines.
        QCOMPARE(m_checkout.lines.at(1).getId(), m_cart.line(1).getId());
    }

    // The whole head the checkout is given, from the sale state: the sale's own head (its coupon)
    // with the shift, what the lines come to, the points, the count and the sales person.
    void headJsonFromState()
    {
        OrderHeadCreateRequest couponHead;
        couponHead.setPromotionObjectId(QStringLiteral("66"));
        m_sale.setOrderHead(couponHead);
        m_cart.refreshOrderTree(goodsLine("101", 3.5, 2), true);
        m_cart.refreshOrderTree(pointsLine("102", 2, 1.5, 30), true);
        OrderHeadCreateRequest head;
        QVector<OrderLineCreateRequest> lines;
        // buildOrder fills the head and lines without calling the runner. It returns true here
        // because both lines add up and both have goods ids.
        QVERIFY(handOver().buildOrder(head, lines));
        // No clerk is set, so the sales person is the cashier. The coupon's promotionObjectId from
        // the sale's head is kept alongside the computed fields.
        QCOMPARE(head.toJsonObject(),
            QJsonObject({ { "promotionObjectId", "66" }, { "shiftType", "EARLY" },
                { "revenueAmount", 10.0 }, { "totalAmount", 10.0 }, { "discountRate", 1.0 },
                { "salesPersonId", "9001" }, { "salesPersonName", "张三" }, { "totalPoint", 60.0 },
                { "revenuePoint", 60.0 }, { "totalCount", 2.0 } }));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).toJsonObject(), m_cart.line(0).toJsonObject());
        QCOMPARE(lines.at(1).toJsonObject(), m_cart.line(1).toJsonObject());
    }

    void revenueRoundedToFen()
    {
        // A weighed line: 0.333 kg at 3.70 is 1.2321.
        m_cart.refreshOrderTree(goodsLine("101", 3.7, 0.333), true);
        // 1.2321 + 11.11 = 12.3421, which rounds to 12.34, that is 1234 fen, for both revenue and
        // total.
        m_cart.refreshOrderTree(goodsLine("102", 11.11, 1), true);
        handOver().run();
        QCOMPARE(m_checkout.head.getRevenueAmount().fen(), qint64(1234));
        QCOMPARE(m_checkout.head.getRevenueAmount(), 12.34);
        QCOMPARE(m_checkout.head.getTotalAmount(), 12.34);
    }

    void pointsLineThatDoesNotAddUp_data()
    {
        // Each row makes only one side wrong: the money is 0.01 over, or the points are 1 over, 2
        // x 30.
        QTest::addColumn<double>("amountOffset");
        QTest::addColumn<double>("pointOffset");
        QTest::newRow("amount one fen off") << 0.01 << 0.0;
        QTest::newRow("points off") << 0.0 << 1.0;
    }
    void pointsLineThatDoesNotAddUp()
    {
        QFETCH(double, amountOffset);
        QFETCH(double, pointOffset);
        OrderLineCreateRequest line = pointsLine("102", 2, 1.5, 30, amountOffset);
        line.setItemName(QStringLiteral("积分兑换杯"));
        line.setPoint(line.getPoint() + pointOffset);
        m_cart.refreshOrderTree(goodsLine("101", 3, 1), true);
        m_cart.refreshOrderTree(line, true);
        const QJsonArray before = cartLinesJson(m_cart);

        // Queues a "btn_yes" answer for the next message box. The check must fail before checkout,
        // showing the bad line's item name in the text.
        auto message = DialogDriver::answerMessage("btn_yes");
        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QVERIFY2(message->ok(), qPrintable(message->failure));
        QCOMPARE(message->title, QStringLiteral("提示"));
        QCOMPARE(
            message->text, QStringLiteral("商品 [积分兑换杯] 金额或积分不正确，请检查后重试!"));
        QCOMPARE(m_checkout.calls, 0);
        // A rejected order leaves the cart untouched, not even partly rebuilt.
        QCOMPARE(cartLinesJson(m_cart), before);
    }

    void lineWithoutGoodsIdEndsSilently()
    {
        m_cart.refreshOrderTree(goodsLine("101", 3, 1), true);
        m_cart.refreshOrderTree(goodsLine("102", 4, 1), true);
        OrderLineCreateRequest broken = m_cart.line(1);
        // Takes away only the goods id of the second line; its price and quantity still add up.
        broken.params.remove("itemId");
        m_cart.refreshOrderLine(1, broken);

        // No message answer is queued here. Run stops before the runner and leaves both lines in
        // the cart.
        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QCOMPARE(m_checkout.calls, 0);
        QCOMPARE(m_cart.count(), 2);
    }

    void previewOnlyWithPromotionsAndNetwork_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("networkUp");
        QTest::addColumn<int>("requests");
        // The preview is asked for only when promotions are enabled and the network is up. Either
        // condition alone gives no request.
        QTest::newRow("on, network up") << true << true << 1;
        QTest::newRow("on, network down") << true << false << 0;
        QTest::newRow("off") << false << true << 0;
    }
    void previewOnlyWithPromotionsAndNetwork()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, networkUp);
        QFETCH(int, requests);
        usePromotions(enabled);
        PosSession::current().setNetworkUp(networkUp);
        m_cart.refreshOrderTree(goodsLine("101", 10, 1), true);
        handOver().run();
        QCOMPARE(m_cloud.requests(TRY_METHOD).size(), requests);
        QCOMPARE(m_checkout.calls, 1); // no promotion named: straight on to checkout
    }

    void previewDecision_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("checkoutCalls");
        QTest::addColumn<double>("checkoutPrice");
        // Joining uses the preview's discounted price of 8.00, ignoring keeps the cart price of
        // 10.00, and cancelling never reaches checkout.
        QTest::newRow("join") << "btn_join" << 1 << 8.0;
        QTest::newRow("ignore") << "btn_ignore" << 1 << 10.0;
        QTest::newRow("cancel") << "btn_cancel" << 0 << 0.0;
    }
    void previewDecision()
    {
        QFETCH(QString, button);
        QFETCH(int, checkoutCalls);
        QFETCH(double, checkoutPrice);
        usePromotions(true);
        // One promotion, 5001, sets item 101 (2 units) from 10.00 to 8.00. discountAmount 4.0 is 2
        // x (10 - 8), and it comes back on the head inside the try response.
        m_promotionReply = QJsonObject { { "promotionInfoList",
                                             QJsonArray { QJsonObject { { "id", "5001" },
                                                 { "name", "特价" }, { "type", "itemPrice" } } } },
            { "cartItemList",
                QJsonArray { QJsonObject { { "itemId", "101" }, { "count", 2 },
                    { "salesPrice", 10.0 }, { "discountPrice", 8.0 } } } },
            { "discountAmount", 4.0 } };
        m_cart.refreshOrderTree(goodsLine("101", 10, 2), true);
        // The second line's 3.333 is not in the preview's item list. It is used to show how its
        // price is rounded in each branch.
        m_cart.refreshOrderTree(goodsLine("102", 3.333, 1), true);
        m_sale.setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        const QJsonArray before = cartLinesJson(m_cart);
        m_checkout.result = 0; // checkout left with back

        // Queues a click on the given button in the preview dialog that run opens modally. The
        // answer fails if that dialog never shows.
        auto answer = DialogDriver::clickInModal<POS_Dlg_Order_Promotion_Preview>({ button });
        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(m_checkout.calls, checkoutCalls);
        // Whatever happened in the preview, the cart is exactly as it was.
        QCOMPARE(cartLinesJson(m_cart), before);
        QCOMPARE(m_sale.member().getId(), QStringLiteral("7001"));
        if (checkoutCalls == 0)
            return;

        QCOMPARE(m_checkout.lines.first().getUnitPrice(), checkoutPrice);
        QCOMPARE(m_checkout.member.getId(), QStringLiteral("7001"));
        const OrderHeadCreateRequest head = m_checkout.head;
        if (button == "btn_join") {
            // 2 x 8.00 and 3.33 (the preview's price rounded to two decimals)
            QCOMPARE(head.getTotalAmount(), 19.33);
            QCOMPARE(head.getRevenueAmount(), 19.33);
            QCOMPARE(head.getTotalCount(), 2.0);
            QVERIFY(head.getIsPromotion());
            QCOMPARE(head.getPromotionId(), QStringLiteral("5001"));
            QCOMPARE(head.getRetailCheckoutTryResponse().getDiscountAmount(), 4.0);
        } else {
            // Ignoring keeps the cart prices: 2 x 10.00 + 3.333 = 23.333, rounded to 23.33, with
            // no promotion marked on the head.
            QCOMPARE(head.getRevenueAmount(), 23.33);
            QVERIFY(!head.getIsPromotion());
            QVERIFY(head.getPromotionId().isEmpty());
        }
    }

    void finishedSalePrints_data()
    {
        QTest::addColumn<QJsonObject>("posConfig");
        // Fed into the device config's held-order flag. With it on, the rows below expect no
        // kitchen tickets at finish.
        QTest::addColumn<bool>("heldOrderTickets");
        QTest::addColumn<QString>("secondCopyTenants");
        QTest::addColumn<QString>("labelAnswer"); // empty: no question expected
        QTest::addColumn<QStringList>("slips");

        // Label printing enabled with Label1 as the label printer. Whether labels print also
        // depends on the yes/no answer in the row.
        const QJsonObject labels { { "isEnableLabelPrint", true },
            { "nativeLabelPrint", QJsonObject { { "name", "Label1" } } } };
        // A receipt on the main printer, then one kitchen ticket for each configured second-ticket
        // printer, in config order.
        const QStringList plain { "printOrderReceipt:Main80", "printKitchenTickets:Kitchen1",
            "printKitchenTickets:Kitchen2" };
        QTest::newRow("receipt and kitchen tickets") << QJsonObject() << false << ""
                                                     << "" << plain;
        QTest::newRow("second copy by tenant")
            << QJsonObject() << false << "80, 81"
            << ""
            << QStringList { "printOrderReceipt:Main80", "printOrderReceipt:Main80",
                   "printKitchenTickets:Kitchen1", "printKitchenTickets:Kitchen2" };
        // With separate lines enabled, the receipt prints twice and split receipts replace the
        // kitchen tickets on both kitchen printers.
        QTest::newRow("split orders: two receipts and split slips")
            << QJsonObject { { "isEnableSeparateLine", true } } << false << ""
            << ""
            << QStringList { "printOrderReceipt:Main80", "printOrderReceipt:Main80",
                   "printSplitReceipt:Kitchen1", "printSplitReceipt:Kitchen2" };
        QTest::newRow("kitchen tickets printed when held")
            << QJsonObject() << true << ""
            << "" << QStringList { "printOrderReceipt:Main80" };
        QTest::newRow("labels, yes")
            << labels << true << ""
            << "btn_yes"
            << QStringList { "printOrderReceipt:Main80", "printOrderLineLabel:Label1",
                   "printOrderLineLabel:Label1", "printOrderLineLabel:Label1" };
        QTest::newRow("labels, no") << labels << true << ""
                                    << "btn_no" << QStringList { "printOrderReceipt:Main80" };
    }
    void finishedSalePrints()
    {
        QFETCH(QJsonObject, posConfig);
        QFETCH(bool, heldOrderTickets);
        QFETCH(QString, secondCopyTenants);
        QFETCH(QString, labelAnswer);
        QFETCH(QStringList, slips);
        usePromotions(false);
        FakeDeviceCatalog catalog({ "Main80", "Kitchen1", "Kitchen2", "Label1" });
        RecordingSlipPrinting printer;
        // Main80 is the receipt printer. Kitchen1 and Kitchen2 are second-ticket printers keyed
        // through secondTicketPrinterKey, each with its own list.
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Main80" },
            { "ticket_second_print",
                QJsonArray {
                    QJsonObject { { secondTicketPrinterKey("Kitchen1"), QJsonArray { "1" } } },
                    QJsonObject { { secondTicketPrinterKey("Kitchen2"), QJsonArray { "2" } } } } },
            { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", heldOrderTickets } });
        CheckoutFixtures::usePosConfig(posConfig);
        Deploy::setValue(QStringLiteral("print/secondCopyTenantIds"), secondCopyTenants);
        m_cart.refreshOrderTree(goodsLine("101", 10, 2.6), true);
        m_cart.refreshOrderTree(goodsLine("102", 10, 0.4), true);
        // Result 1 makes run report SaleFinished, which triggers printing, the upload and the
        // reset.
        m_checkout.result = 1;

        DialogDriver::AnswerPtr question;
        // A question is expected only when the row gives an answer. pendingCount 0 afterwards
        // proves any queued answer was actually used.
        if (!labelAnswer.isEmpty())
            question = DialogDriver::answerMessage(labelAnswer);
        QCOMPARE(handOver().run(), CheckoutHandOver::SaleFinished);
        if (question) {
            QVERIFY2(question->ok(), qPrintable(question->failure));
            QCOMPARE(question->title, QStringLiteral("打印标签"));
            QCOMPARE(question->text, QStringLiteral("是否打印标签？"));
        }
        QCOMPARE(DialogDriver::pendingCount(), 0);

        QStringList printed;
        for (const RecordingSlipPrinting::Call &call : printer.calls)
            printed.append(call.slip + ':' + call.printerName);
        QCOMPARE(printed, slips);

        // The receipt is always the first call. Its order number comes from the runner's outcome,
        // the shop from the terminal and the cashier from the passport.
        const RecordingSlipPrinting::Call receipt = printer.calls.first();
        QCOMPARE(receipt.receipt.orderHead.getOrderNumber(), QStringLiteral("20261212001"));
        QCOMPARE(receipt.receipt.shopCode, QStringLiteral("S042"));
        QCOMPARE(receipt.receipt.shopName, QStringLiteral("人民路店"));
        QCOMPARE(receipt.receipt.cashierName, QStringLiteral("张三"));
        QCOMPARE(receipt.receipt.orderLines.size(), 2);
        QCOMPARE(receipt.billSettings.value("billTitle").toString(), QStringLiteral("欢迎光临"));
        for (const RecordingSlipPrinting::Call &call : printer.calls) {
            if (call.slip == "printOrderLineLabel") {
                QCOMPARE(call.receipt.orderLines.size(), 1);
                QCOMPARE(call.receipt.orderLines.first().getItemId(), QStringLiteral("101"));
            }
        }
        // One upload after printing, and the cart is emptied for the next customer.
        QCOMPARE(m_uploads, 1);
        QVERIFY(m_cart.isEmpty());
    }

    void noMainPrinterMeansDefault()
    {
        FakeDeviceCatalog catalog({ "Kitchen1" });
        RecordingSlipPrinting printer;
        // The configured main printer "Gone" is not in the catalog, so the receipt goes out with
        // an empty printer name. No second-ticket printers are configured, so only the receipt
        // prints.
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Gone" } });
        m_cart.refreshOrderTree(goodsLine("101", 10, 1), true);
        m_checkout.result = 1;
        handOver().run();
        QCOMPARE(printer.slips(), QStringList({ "printOrderReceipt" }));
        QVERIFY(printer.calls.first().printerName.isEmpty());
    }

    // Printing never holds up the next customer: whatever the printer does, the order state is
    // reset and the upload starts; a failed print is logged. A sale stored with its upload's
    // answer unknown, which the cashier left, is over as a finished one is.
    void finishedSaleResetsTheOrder_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("printed"); // what the printer answers
        QTest::addColumn<QString>("throwText"); // the printer throws this
        QTest::addColumn<QString>("logged"); // empty: nothing about printing is logged
        // Both kinds of ending are expected to reset the sale the same way; only the printer's
        // behaviour varies between rows.
        const int finished = POS_Dlg_Jiesuan::Finished;
        const int unknown = POS_Dlg_Jiesuan::StoredUploadUnknown;
        QTest::newRow("printed") << finished << true << true << QString() << QString();
        QTest::newRow("print switch off") << finished << false << true << QString() << QString();
        QTest::newRow("printer answers false")
            << finished << true << false << QString() << "销售小票未打印: 订单 20261212001";
        QTest::newRow("printer throws") << finished << true << true << "打印机缺纸"
                                        << "销售后打印失败: 打印机缺纸";
        QTest::newRow("upload unknown, printed")
            << unknown << true << true << QString() << QString();
        QTest::newRow("upload unknown, print switch off")
            << unknown << false << true << QString() << QString();
    }
    void finishedSaleResetsTheOrder()
    {
        QFETCH(int, result);
        QFETCH(bool, print);
        QFETCH(bool, printed);
        QFETCH(QString, throwText);
        QFETCH(QString, logged);
        RecordingSlipPrinting printer;
        // What the recording printer returns, or, when throwText is not empty, the text it throws.
        // Either way run must still return SaleFinished.
        printer.result = printed;
        printer.throwText = throwText;
        ringUpMemberSale();
        m_checkout.result = result;
        m_checkout.print = print;

        QCOMPARE(handOver().run(), CheckoutHandOver::SaleFinished);
        // With isPrint false on the returned head, the printer is never called.
        QCOMPARE(printer.calls.isEmpty(), !print);
        QVERIFY(m_cart.isEmpty());
        // After a finished sale the member, clerk and coupon are cleared, and the head returns to
        // discount rate 1.0 and the create method.
        QVERIFY(m_sale.member().getId().isEmpty());
        QVERIFY(m_sale.clerk().getUserId().isEmpty());
        QVERIFY(m_sale.orderHead().getPromotionObjectId().isEmpty());
        QCOMPARE(m_sale.orderHead().getDiscountRate(), 1.0);
        QCOMPARE(m_sale.orderHead().method, QStringLiteral("api.retail.orderHead.create"));
        QCOMPARE(m_uploads, 1);
        const QString log = QString::fromUtf8(m_environment->logBytes());
        if (logged.isEmpty())
            QVERIFY2(!log.contains(QStringLiteral("打印")), qPrintable(log));
        else
            QVERIFY2(log.contains(logged), qPrintable(log));
    }

    // The checkout is handed the sale's print switch and the sale keeps what it hands back, for
    // the next checkout, whether the sale was finished, cancelled or left.
    void printSwitchGoesInAndComesBack_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        // Every result code, finished, cancelled, left and 3, is combined with each starting
        // switch, either flipped or kept by the checkout: 16 rows.
        for (const int result : { 1, 2, 0, 3 }) {
            for (const bool before : { true, false }) {
                QTest::addRow(
                    "result %d, %s turned %s", result, before ? "on" : "off", before ? "off" : "on")
                    << result << before << !before;
                QTest::addRow("result %d, %s kept", result, before ? "on" : "off")
                    << result << before << before;
            }
        }
    }
    void printSwitchGoesInAndComesBack()
    {
        QFETCH(int, result);
        QFETCH(bool, before);
        QFETCH(bool, after);
        RecordingSlipPrinting printer;
        m_sale.setPrintReceipt(before);
        // The signal must fire once when the value changes and not at all when the checkout hands
        // back the same value.
        QSignalSpy changes(&m_sale, &SaleState::printReceiptChanged);
        ringUpMemberSale();
        m_checkout.result = result;
        m_checkout.switchBack = after;

        handOver().run();
        QCOMPARE(m_checkout.calls, 1);
        QCOMPARE(m_checkout.switchGiven, before);
        QCOMPARE(m_sale.isPrintReceipt(), after);
        QCOMPARE(changes.size(), before == after ? 0 : 1);

        // The next checkout starts with it.
        m_cart.refreshOrderTree(goodsLine("102", 2, 1), true);
        // With no value to hand back, the runner echoes what it was given, so this second run
        // shows the sale passes on its stored switch.
        m_checkout.switchBack.reset();
        handOver().run();
        QCOMPARE(m_checkout.switchGiven, after);
        QCOMPARE(m_sale.isPrintReceipt(), after);
    }

    void cancelledOrderEmptiesTheCart()
    {
        RecordingSlipPrinting printer;
        ringUpMemberSale();
        m_checkout.result = 2;

        // Result 2 empties the cart and the coupon but keeps the member and the clerk. Nothing is
        // printed or uploaded.
        QCOMPARE(handOver().run(), CheckoutHandOver::OrderCancelled);
        QVERIFY(m_cart.isEmpty());
        QVERIFY(m_sale.orderHead().getPromotionObjectId().isEmpty());
        QCOMPARE(m_sale.member().getId(), QStringLiteral("7001"));
        QCOMPARE(m_sale.clerk().getUserId(), QStringLiteral("123"));
        QVERIFY(printer.calls.isEmpty());
        QCOMPARE(m_uploads, 0);
    }

    void leftCheckoutKeepsEverything()
    {
        RecordingSlipPrinting printer;
        m_cart.refreshOrderTree(goodsLine("101", 10, 1), true);
        OrderHeadCreateRequest couponHead;
        couponHead.setPromotionObjectId(QStringLiteral("66"));
        m_sale.setOrderHead(couponHead);
        const QJsonArray before = cartLinesJson(m_cart);
        m_checkout.result = 0;
        // Result 0 keeps the cart lines and the coupon exactly as they were, with no printing and
        // no upload.
        QCOMPARE(handOver().run(), CheckoutHandOver::Unchanged);
        QCOMPARE(cartLinesJson(m_cart), before);
        QCOMPARE(m_sale.orderHead().getPromotionObjectId(), QStringLiteral("66"));
        QVERIFY(printer.calls.isEmpty());
        QCOMPARE(m_uploads, 0);
    }
};

POS_TEST_APP_MAIN(TestCheckoutHandOver)
#include "tst_checkouthandover.moc"
