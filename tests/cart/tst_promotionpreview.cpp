// The promotion preview against the fake cloud: which lines are sent, how special prices, an
// order-level reduction and gift lines change the preview's lines, and the dialog's results.
#include "api/POS_Dlg_Http.h"
#include "cart/POS_Dlg_Order_Promotion_Preview.h"
#include "core/helpers.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The service method the fake cloud answers and whose requests the tests inspect.
const QString TRY_METHOD = QStringLiteral("api.pos.promotion.retailCheckout.try");

// Builds a goods line from item id, list price, quantity and optional name through the checkout
// fixtures.
OrderLineCreateRequest line(
    const QString &itemId, double listPrice, double quantity, const QString &name = QString())
{
    return CheckoutFixtures::goodsLine(itemId, listPrice, quantity, name);
}

// Builds one reply item. Only an undefined discountPrice leaves the key out; QJsonValue() is null
// rather than undefined, so it is inserted as null.
QJsonObject cartItem(const QString &itemId, int count, double salesPrice, QJsonValue discountPrice)
{
    QJsonObject item { { "itemId", itemId }, { "count", count }, { "salesPrice", salesPrice } };
    if (!discountPrice.isUndefined())
        item.insert("discountPrice", discountPrice);
    return item;
}

// A reply naming one promotion, id 5001, of the given type, with cart items, gift items and an
// order-level discount. Tests check preview results against this id.
QJsonObject reply(const QString &type, const QJsonArray &cartItems,
    const QJsonArray &gifts = QJsonArray(), double discountAmount = 0)
{
    return QJsonObject { { "promotionInfoList",
                             QJsonArray { QJsonObject {
                                 { "id", "5001" }, { "name", "满减活动" }, { "type", type } } } },
        { "cartItemList", cartItems }, { "giftItemList", gifts },
        { "discountAmount", discountAmount } };
}

// Holds the preview's lines for lookup by item id.
struct Lines
{
    QVector<OrderLineCreateRequest> lines;
    // Returns the first line with that item id, or nullptr. The pointer points into lines and
    // stays valid only while the vector is unchanged.
    const OrderLineCreateRequest *byItem(const QString &itemId) const
    {
        for (const OrderLineCreateRequest &line : lines) {
            if (line.getItemId() == itemId)
                return &line;
        }
        return nullptr;
    }
};

} // namespace

class TestPromotionPreview : public QObject
{
    Q_OBJECT

    CheckoutFixtures::CheckoutEnvironment m_environment;
    FakeCloud m_cloud;
    // The reply the try handler returns; each test sets it before building the preview.
    QJsonValue m_reply;

    // The items of the latest request, as sent.
    QJsonArray sentItems() const
    {
        // The cart item list travels as a JSON string parameter, so it is parsed back from the
        // latest try request.
        return stringToJsonArray(m_cloud.lastRequest(TRY_METHOD).param("cartItemList"));
    }

private slots:
    void initTestCase()
    {
        TestSetup::logToDailyFile();
        QVERIFY(m_environment.isValid());
        QVERIFY(m_cloud.start());
        // The handler captures this and reads m_reply when each request arrives, so tests only
        // change m_reply.
        m_cloud.setHandler(TRY_METHOD, [this](const FakeCloud::Request &) { return m_reply; });
    }
    void init()
    {
        // Each test starts with no queued failures or recorded requests, the fixture terminal and
        // a reply naming no promotion, which makes the preview's result −1.
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal());
        m_reply = QJsonObject { { "promotionInfoList", QJsonArray() } };
    }
    // Drops dialog answers a test left queued so they cannot act on a later test's modal.
    void cleanup() { DialogDriver::reset(); }

    // Each row changes one thing on a plain one-unit line at 10.00. It gives the count expected in
    // the sent item, or −1 when the line must be left out.
    void eligibleLinesAreSent_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("sentCount"); // -1: the line is not sent
        QTest::newRow("plain line") << "" << 1;
        QTest::newRow("no goods record") << "noGoods" << -1;
        // Points of 0.4 round to 0, so the line still counts as bought with money; a whole point
        // keeps it out.
        QTest::newRow("point 0.4 rounds to 0") << "point0.4" << 1;
        QTest::newRow("bought with points") << "point1" << -1;
        QTest::newRow("weighed") << "weight" << -1;
        QTest::newRow("amount buying off") << "noAmountBuy" << -1;
        // A fractional count is cut down to a whole number: 2.9 is sent as 2.
        QTest::newRow("count 2.9 sent as 2") << "quantity2.9" << 2;
    }
    void eligibleLinesAreSent()
    {
        QFETCH(QString, change);
        QFETCH(int, sentCount);
        OrderLineCreateRequest tested = line("101", 10, 1);
        if (change == "noGoods")
            tested.params.remove("itemForRetail");
        else if (change == "point0.4")
            tested.setPoint(0.4);
        else if (change == "point1")
            tested.setPoint(1);
        else if (change == "weight")
            tested.setPricingMethod("WEIGHT");
        else if (change == "noAmountBuy")
            tested.setItemForRetail(ItemForRetail());
        else if (change == "quantity2.9")
            tested.setQuantity(2.9);

        // Constructing the preview already calls the service, so the request and result are
        // checked without exec.
        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { tested }, NativeMember());
        QCOMPARE(preview.result(), -1); // no promotion named
        QCOMPARE(m_cloud.requests(TRY_METHOD).size(), 1);
        const FakeCloud::Request request = m_cloud.lastRequest(TRY_METHOD);
        // The shop id comes from the fixture terminal set in init.
        QCOMPARE(request.param("shopId"), QStringLiteral("7"));
        // The list is sent also when it is empty.
        QVERIFY(request.hasParam("cartItemList"));
        const QJsonArray items = sentItems();
        if (sentCount < 0) {
            QCOMPARE(items.size(), 0);
            return;
        }
        QCOMPARE(items.size(), 1);
        const QJsonObject item = items.first().toObject();
        QCOMPARE(item.value("itemId").toString(), QStringLiteral("101"));
        QCOMPARE(item.value("count").toInt(), sentCount);
        QCOMPARE(item.value("salesPrice").toDouble(), 10.0);
    }

    void specialPrices()
    {
        const OrderLineCreateRequest marked = line("101", 10, 2, "可乐");
        const OrderLineCreateRequest equal = line("102", 5, 1);
        const OrderLineCreateRequest unnamed = line("103", 3, 1);
        const OrderLineCreateRequest twinA = line("104", 4, 1);
        const OrderLineCreateRequest twinB = line("104", 4, 1);
        // The reply lowers 101 from 10.00 to 8.00, repeats 102's own price, leaves out 103 and
        // lists 104 twice.
        m_reply = reply("itemPrice",
            { cartItem("101", 2, 10.00, 8.00), cartItem("102", 1, 5.00, 5.00),
                cartItem("104", 1, 4.00, 3.00), cartItem("104", 1, 4.00, 3.00) });

        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { marked, equal, unnamed, twinA, twinB }, NativeMember());
        // A reply naming a promotion gives result 1 before the dialog is shown.
        QCOMPARE(preview.result(), 1);
        QCOMPARE(preview.getPromotionId(), QStringLiteral("5001"));
        QCOMPARE(preview.getRetailCheckoutTryResponse().getDiscountAmount(), 0.0);

        const Lines result { preview.getOrderLines() };
        QCOMPARE(result.lines.size(), 5);
        const OrderLineCreateRequest *special = result.byItem("101");
        // 2 × 8.00 = 16.00. The line takes the promotion as its object and keeps its own id.
        QCOMPARE(special->getUnitPrice(), 8.0);
        QCOMPARE(special->getAmount(), 16.0);
        QCOMPARE(special->getPromotionObjectType(), QStringLiteral("PROMOTION_DEFINITION"));
        QCOMPARE(special->getPromotionObjectId(), QStringLiteral("5001"));
        QCOMPARE(special->getId(), marked.getId());
        // A reply price equal to the list price leaves the line unmarked.
        QVERIFY(!result.byItem("102")->getIsPromotionObject());
        QCOMPARE(result.byItem("102")->getUnitPrice(), 5.0);
        // A line the reply does not name stays in the order as it was.
        QCOMPARE(result.byItem("103")->getUnitPrice(), 3.0);
        QVERIFY(!result.byItem("103")->getIsPromotionObject());
        // Two lines of one item: each reply item takes one of them, each keeps its own id.
        QStringList twinIds;
        for (const OrderLineCreateRequest &each : result.lines) {
            if (each.getItemId() == "104") {
                twinIds.append(each.getId());
                QCOMPARE(each.getUnitPrice(), 3.0);
            }
        }
        QCOMPARE(twinIds, QStringList({ twinA.getId(), twinB.getId() }));

        // The labels total the list prices, 20 + 5 + 3 + 4 + 4 = 36.00, then the saving, 2 × 2 + 1
        // + 1 = 6.00, and the difference, 30.00.
        auto *list = preview.findChild<QTreeWidget *>("treewg_detailed");
        QCOMPARE(list->topLevelItemCount(), 5);
        QCOMPARE(
            preview.findChild<QLabel *>("lbl_item_count")->text(), QStringLiteral("订单数：5"));
        QCOMPARE(preview.findChild<QLabel *>("lbl_totalAmount")->text(),
            QStringLiteral("合计金额:36.00"));
        QCOMPARE(preview.findChild<QLabel *>("lbl_promotionAmount")->text(),
            QStringLiteral("促销优惠金额:6.00"));
        QCOMPARE(preview.findChild<QLabel *>("lbl_revenueAmount")->text(),
            QStringLiteral("实收金额:30.00"));
        // The first row's name cell is a text edit showing a prefix before the marked line's name.
        auto *name = qobject_cast<QTextEdit *>(list->itemWidget(list->topLevelItem(0), 0));
        QVERIFY(name);
        QCOMPARE(name->toPlainText(), QStringLiteral("[促]可乐"));
    }

    void reduction_data()
    {
        QTest::addColumn<double>("discountAmount");
        QTest::addColumn<double>("firstPrice");
        QTest::addColumn<double>("secondPrice");
        // Two items of 10.00 each reduced by 2.50 by the service.
        QTest::newRow("5.00 spread exactly") << 5.00 << 7.50 << 7.50;
        // With 5.01, the 0.01 left over comes off the last reduced item: 7.50 − 0.01 = 7.49.
        QTest::newRow("0.01 left: the last item absorbs it") << 5.01 << 7.50 << 7.49;
        // A remainder of 0.02 is not taken off, so both items stay at 7.50.
        QTest::newRow("0.02 left: not absorbed") << 5.02 << 7.50 << 7.50;
    }
    void reduction()
    {
        QFETCH(double, discountAmount);
        QFETCH(double, firstPrice);
        QFETCH(double, secondPrice);
        const OrderLineCreateRequest first = line("201", 10, 1);
        const OrderLineCreateRequest second = line("202", 10, 1);
        const OrderLineCreateRequest untouched = line("203", 6, 1);
        m_reply = reply("fullReduction",
            { cartItem("201", 1, 10.00, 7.50), cartItem("202", 1, 10.00, 7.50) }, QJsonArray(),
            discountAmount);

        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { first, second, untouched }, NativeMember());
        QCOMPARE(preview.result(), 1);
        const Lines result { preview.getOrderLines() };
        QCOMPARE(result.lines.size(), 3);
        // Prices are compared in fen, whole hundredths, so floating-point noise in the sums cannot
        // fail the check.
        QCOMPARE(toFen(result.byItem("201")->getUnitPrice()), toFen(firstPrice));
        QCOMPARE(toFen(result.byItem("202")->getUnitPrice()), toFen(secondPrice));
        QCOMPARE(toFen(result.byItem("202")->getAmount()), toFen(secondPrice));
        QVERIFY(result.byItem("202")->getIsPromotionObject());
        // The line the reply does not list keeps 6.00 and is not marked.
        QCOMPARE(result.byItem("203")->getUnitPrice(), 6.0);
        QVERIFY(!result.byItem("203")->getIsPromotionObject());
    }

    void negativeDiscountPriceCountsAsZero()
    {
        // Not the last item and the reduction not used up: the line takes the price itself.
        m_reply = reply("fullReduction",
            { cartItem("301", 1, 10.00, -1), cartItem("302", 1, 4.00, 3.00) }, QJsonArray(), 12);
        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { line("301", 10, 1), line("302", 4, 1) }, NativeMember());
        const Lines result { preview.getOrderLines() };
        // A discountPrice of −1 becomes 0.00 for both the unit price and the amount.
        QCOMPARE(result.byItem("301")->getUnitPrice(), 0.0);
        QCOMPARE(result.byItem("301")->getAmount(), 0.0);
    }

    void giftsComeFirst()
    {
        // A catalogue seeded for this test. Gift 4001 carries product id 77 and unit price 9.00,
        // which the gift line takes as its list price.
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.error()));
        QVERIFY(catalogue.addItem(
            QJsonObject { { "ID", "4001" }, { "NAME", "赠品杯" }, { "PRODUCT_ID", "77" },
                { "SPEC_CODE", "S1" }, { "UNIT_PRICE", 9.0 } },
            1));
        QVERIFY(catalogue.addItem(
            QJsonObject { { "ID", "4002" }, { "NAME", "另一件" }, { "UNIT_PRICE", 1.0 } }, 1));
        // The missing gift and the id that would widen an unbound condition are both skipped.
        m_reply = reply("fullReduction", QJsonArray(),
            { cartItem("4001", 2, 9.00, QJsonValue()), cartItem("4999", 1, 1.00, QJsonValue()),
                cartItem("1 OR 1=1", 1, 1.00, QJsonValue()) });

        const OrderLineCreateRequest sold = line("401", 10, 1);
        POS_Dlg_Order_Promotion_Preview preview(OrderHeadCreateRequest(), { sold }, NativeMember());
        QCOMPARE(preview.result(), 1);
        const QVector<OrderLineCreateRequest> lines = preview.getOrderLines();
        QCOMPARE(lines.size(), 2);
        // The gift comes before the sold line, at 0.00 price and amount, with the catalogue's name
        // and list price. The two skipped ids add no line, so there are two.
        const OrderLineCreateRequest gift = lines.first();
        QCOMPARE(gift.getItemId(), QStringLiteral("4001"));
        QVERIFY(gift.getIsGift());
        QCOMPARE(gift.getItemName(), QStringLiteral("赠品杯"));
        QCOMPARE(gift.getQuantity(), 2.0);
        QCOMPARE(gift.getListPrice(), 9.0);
        QCOMPARE(gift.getUnitPrice(), 0.0);
        QCOMPARE(gift.getAmount(), 0.0);
        QCOMPARE(gift.getProductId(), QStringLiteral("77"));
        QCOMPARE(gift.getPromotionObjectType(), QStringLiteral("PROMOTION_DEFINITION"));
        QCOMPARE(lines.at(1).getId(), sold.getId());
        QCOMPARE(lines.at(1).getUnitPrice(), 10.0);
        auto *list = preview.findChild<QTreeWidget *>("treewg_detailed");
        auto *name = qobject_cast<QTextEdit *>(list->itemWidget(list->topLevelItem(0), 0));
        QCOMPARE(name->toPlainText(), QStringLiteral("[赠]赠品杯"));
        // Column 3 of the gift's row shows its 0.00 amount.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("0.00"));

        // The lookup finds no goods for an id that is not stored, however the id is written, and
        // finds the stored 4002.
        QVERIFY(!PromotionPreview::lookUpLocalGoods(QStringLiteral("1 OR 1=1")));
        QVERIFY(PromotionPreview::lookUpLocalGoods(QStringLiteral("4002")));
    }

    // Replies whose figures do not fit the order are no promotion: the checkout gets the lines as
    // they were, with no promotion id or reply to store or report; the log says what was wrong.
    void hostileReplies_data()
    {
        // Each row pairs a reply with a text the log must contain after the generic invalid-result
        // message. The well-formed row is the control that must join.
        QTest::addColumn<QJsonObject>("hostile");
        QTest::addColumn<QString>("logged"); // empty: a well-formed promotion that joins
        // The reply's line is 701, two units at 10.00 priced to 8.00.
        const QJsonArray items { cartItem("701", 2, 10.00, 8.00) };
        const auto withDiscount = [&](const QJsonValue &amount) {
            QJsonObject object = reply("fullReduction", items);
            object.insert("discountAmount", amount);
            return object;
        };
        // A huge discount and a discount sent as text are both refused, and the log names the
        // discountAmount field.
        QTest::newRow("discount 1e308") << withDiscount(1e308) << "discountAmount";
        QTest::newRow("discount NaN as text") << withDiscount("NaN") << "discountAmount";
        // Both lines were sent: 2 x 10.00 and 5.00.
        QTest::newRow("discount above the lines") << withDiscount(25.01) << "discountAmount";
        // A negative special price is refused with the message the row gives.
        QTest::newRow("special price -50")
            << reply("itemPrice", { cartItem("701", 2, 10.00, -50) }) << "价格或金额无效";
        // A special price sent as a string rather than a number is refused.
        QTest::newRow("special price as text")
            << reply("itemPrice", { cartItem("701", 2, 10.00, "8") }) << "discountPrice";
        // Counts of two billion on a gift or a line are refused. The gift 4101 is in the
        // catalogue, so the count is what fails.
        QTest::newRow("gift count 2e9")
            << reply("fullReduction", items, { cartItem("4101", 2000000000, 9.00, QJsonValue()) })
            << "count";
        QTest::newRow("count 2e9 on a line")
            << reply("itemPrice", { cartItem("701", 2000000000, 10.00, 8.00) }) << "count";
        // A reply item for goods the order did not send is refused, and the log names its id.
        QTest::newRow("unknown goods id")
            << reply("itemPrice", { cartItem("799", 1, 10.00, 8.00) }) << "799";
        QTest::newRow("well-formed") << reply("itemPrice", items) << "";
    }
    void hostileReplies()
    {
        QFETCH(QJsonObject, hostile);
        QFETCH(QString, logged);
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.error()));
        // The catalogue persists between rows, so 4101 is added only when the lookup does not find
        // it.
        if (!PromotionPreview::lookUpLocalGoods(QStringLiteral("4101"))) // kept from a row before
            QVERIFY(catalogue.addItem(
                QJsonObject { { "ID", "4101" }, { "NAME", "赠品杯" }, { "UNIT_PRICE", 9.0 } }, 1));
        m_reply = hostile;
        const OrderLineCreateRequest sold = line("701", 10, 2);
        const OrderLineCreateRequest other = line("702", 5, 1);
        // Records the log size before the preview so only what this row writes is searched.
        const QByteArray logBefore = m_environment.logBytes();

        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { sold, other }, NativeMember());
        const QVector<OrderLineCreateRequest> lines = preview.getOrderLines();
        QCOMPARE(lines.size(), 2);
        if (QTest::currentDataTag() == QByteArray("well-formed")) {
            QCOMPARE(preview.result(), 1);
            QCOMPARE(preview.getPromotionId(), QStringLiteral("5001"));
            QCOMPARE(lines.at(0).getUnitPrice(), 8.0);
            return;
        }
        // A refused reply leaves result −1, no promotion id and an empty stored response. Both
        // lines keep their ids, prices and quantities and stay unmarked.
        QCOMPARE(preview.result(), -1);
        QVERIFY(preview.getPromotionId().isEmpty());
        QVERIFY(preview.getRetailCheckoutTryResponse().params.isEmpty());
        for (int i = 0; i < 2; ++i) {
            const OrderLineCreateRequest &given = i == 0 ? sold : other;
            QCOMPARE(lines.at(i).getId(), given.getId());
            QCOMPARE(lines.at(i).getUnitPrice(), given.getUnitPrice());
            QCOMPARE(lines.at(i).getQuantity(), given.getQuantity());
            QVERIFY(!lines.at(i).getIsPromotionObject());
        }
        // Only the log bytes written after logBefore are searched.
        const QString log = QString::fromUtf8(m_environment.logBytes().mid(logBefore.size()));
        QVERIFY2(log.contains(QStringLiteral("促销结果无效")), qPrintable(log));
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log));
    }

    // Both a reply naming no promotion and a failed call must end with no preview and the lines as
    // given.
    void noPreviewWithoutPromotion_data()
    {
        QTest::addColumn<bool>("callFails");
        QTest::newRow("no promotion named") << false;
        QTest::newRow("the call fails") << true;
    }
    void noPreviewWithoutPromotion()
    {
        QFETCH(bool, callFails);
        DialogDriver::AnswerPtr closed;
        // On failure the preview constructor blocks in the waiting dialog, so the close click is
        // queued before construction.
        if (callFails) {
            m_cloud.failWithErrors(TRY_METHOD, QStringLiteral("促销服务不可用"));
            // The waiting dialog keeps the failure on screen until it is closed.
            closed = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        }
        const OrderLineCreateRequest sold = line("501", 10, 1);
        POS_Dlg_Order_Promotion_Preview preview(OrderHeadCreateRequest(), { sold }, NativeMember());
        // closed is set only in the failing row, so only that row checks the queued click.
        if (closed)
            QVERIFY2(closed->ok(), qPrintable(closed->failure));
        QCOMPARE(preview.result(), -1);
        QVERIFY(preview.getPromotionId().isEmpty());
        const QVector<OrderLineCreateRequest> lines = preview.getOrderLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().getId(), sold.getId());
    }

    // Maps each button or key to the code exec returns: join and Enter give 1, ignore gives −1,
    // cancel and Escape give 0.
    void buttonsEndTheDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("参与") << "btn_join" << 1;
        QTest::newRow("不参与") << "btn_ignore" << -1;
        QTest::newRow("取消") << "btn_cancel" << 0;
        QTest::newRow("Escape") << "Escape" << 0;
        QTest::newRow("Enter") << "Enter" << 1;
    }
    void buttonsEndTheDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        // A reply naming a promotion, so the dialog has a preview to show.
        m_reply = reply("itemPrice", { cartItem("601", 1, 10.00, 8.00) });
        POS_Dlg_Order_Promotion_Preview preview(
            OrderHeadCreateRequest(), { line("601", 10, 1) }, NativeMember());
        QCOMPARE(preview.result(), 1);
        DialogDriver::AnswerPtr answer;
        // Keys are sent to the modal through onModal and buttons are clicked by object name.
        // Either way the answer is queued before exec, which blocks.
        if (button == "Escape" || button == "Enter") {
            const Qt::Key key = button == "Escape" ? Qt::Key_Escape : Qt::Key_Return;
            answer = DialogDriver::onModal<POS_Dlg_Order_Promotion_Preview>(
                [key](POS_Dlg_Order_Promotion_Preview *dialog, DialogDriver::Answer &) {
                    QTest::keyClick(dialog, key);
                });
        } else {
            answer = DialogDriver::clickInModal<POS_Dlg_Order_Promotion_Preview>({ button });
        }
        // exec returns the code set by the button or key.
        QCOMPARE(preview.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
    }
};

// The preview builds widgets, so the suite runs under the application test main.
POS_TEST_APP_MAIN(TestPromotionPreview)
#include "tst_promotionpreview.moc"
