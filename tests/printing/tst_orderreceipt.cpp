// The order receipt, printed to PDF on a virtual 80 mm printer and read back with the poppler
// tools: head sections, goods columns, payments and totals, member block, number slip, the
// template's QR picture, long receipts; and the print calls that go through the slip interface.
#include "app/startup.h"
#include "config/GoodsSync.h"
#include "config/PosConfig.h"
#include "core/deploy.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "session/POS_App.h"
#include "support/pdfprinttarget.h"
#include "support/qrpicture.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The printer name the PDF print target accepts; print() sends every receipt to it, and heldOrder
// checks that the one job went there and nowhere else.
const QString PRINTER = QStringLiteral("Receipt80");
// The tenant id setTerminal puts on the terminal record; numberSlip and mealNumberTenant write it
// as the meal-number tenant to make the two match.
const QString TENANT = QStringLiteral("880001");

// Every test shares this one application object, so init and cleanup reset its terminal record and
// debug flag; otherwise mealNumberTenant's changed tenant or headSections' debug flag would carry
// into later tests.
POS_App *application()
{
    return POS_App::instance();
}

// Builds a goods line whose amount is quantity times unit price, e.g. 2 × 12.5 = 25.00 for the
// held order's latte; each line gets id "1" and item number "N-" plus the name unless `extra` says
// otherwise.
OrderLineCreateRequest goodsLine(const QString &name, double quantity, double unitPrice,
    const QJsonObject &extra = QJsonObject())
{
    QJsonObject json { { "id", "1" }, { "itemName", name }, { "itemNumber", "N-" + name },
        { "pricingMethod", "QUANTITY" }, { "quantity", quantity }, { "unitPrice", unitPrice },
        { "listPrice", unitPrice }, { "amount", quantity * unitPrice } };
    // QJsonObject::insert replaces an existing key, so `extra` wins over the defaults; couponLine
    // uses this to force unit price and amount to 0, weightedQuantity to switch the pricing method
    // to WEIGHT.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return OrderLineCreateRequest(json);
}

// The payment JSON is stored whole in params; type, amount, actualPayAmount, oddAmount and
// returnTransactionId are read from there, as the payments rows show.
PaymentLineCreateRequest payment(const QJsonObject &json)
{
    PaymentLineCreateRequest line;
    line.params = json;
    return line;
}

// Every receipt gets order number 2024050100037, which yields meal number 38, and the same total
// as both total and revenue, which is what the 合计 and 应收金额 lines show.
ReceiptPrinter receiptOf(const QVector<OrderLineCreateRequest> &lines, double total,
    const QVector<PaymentLineCreateRequest> &payments = {})
{
    ReceiptPrinter receipt;
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024050100037"));
    head.setTotalAmount(Money::fromYuan(total));
    head.setRevenueAmount(Money::fromYuan(total));
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    receipt.setPaymentLines(payments);
    receipt.setShopName(QStringLiteral("一号店"));
    receipt.setShopCode(QStringLiteral("S001"));
    receipt.setCashierName(QStringLiteral("王五"));
    return receipt;
}

// Without itemNameType the goods print with no name at all (templateWithoutNameType), so most
// tests pass this to get readable goods rows.
const QJsonObject NAMED { { "itemNameType", "GOODS_FULL_NAME" } };

// pdftotext's columns as single blanks; a run of hyphens (a rule, clipped or not) as "---".
QStringList normalised(const QStringList &lines)
{
    // Anchored at the start and only the leading run is replaced, so a subtotal row printed as
    // "------合计:35.00" becomes "---合计:35.00", which separateLines compares against; the regex is
    // static so it is built once.
    static const QRegularExpression rule(QStringLiteral("^-{3,}"));
    QStringList result;
    for (QString line : lines) {
        // simplified() trims the line and turns pdftotext's column padding into single blanks, so
        // "拿铁      2     25.00" compares as "拿铁 2 25.00".
        line = line.simplified();
        line.replace(rule, QStringLiteral("---"));
        result.append(line);
    }
    return result;
}

// The lines after the first that starts with `from`, up to the next one that is exactly `to` or,
// when `to` is no rule ("---"), starts with it.
QStringList between(const QStringList &lines, const QString &from, const QString &to)
{
    // `in` turns on at the first line starting with `from` and that line itself is skipped; with
    // no such line the result is empty, and with no closing line it runs to the end.
    QStringList part;
    bool in = false;
    for (const QString &line : lines) {
        if (!in) {
            in = line.startsWith(from);
            continue;
        }
        // A rule target must match exactly, so "---合计:35.00" subtotal rows stay inside the goods
        // part instead of ending it; other targets only need to be a prefix, so "合计" stops at "合计:
        // 30.00".
        if (line == to || (to != QLatin1String("---") && line.startsWith(to)))
            break;
        part.append(line);
    }
    return part;
}

// Returns every matching line, not just the first, so comparing against a one-element list also
// checks the line appears exactly once.
QStringList startingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

} // namespace

// Each test gets a fresh temporary app directory, PDF print target and a clock fixed at 2024-05-01
// 12:34:56, which is why every receipt shows that 打印时间.
class TestOrderReceipt : public QObject
{
    Q_OBJECT

private slots:
    // The receipts use the till's fonts, as at start.
    void initTestCase() { installApplicationFont(*qApp); }

    void init()
    {
        m_dir.reset(new TempAppDir);
        m_target.reset(new PdfPrintTarget);
        m_clock.reset(new TestClock(QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56))));
        // The global settings are cleared before each test, since separateLines switches on
        // isEnableSeparateLine there and that changes the goods columns.
        POS_SETTINGS_OBJECT = QJsonObject();
        application()->setDebug(false);
        // Gives the terminal a tenant and an address but an empty template of its own;
        // headSections passes isPrintShopLocation through this.
        setTerminal(QJsonObject());
    }
    void cleanup()
    {
        // The terminal record goes back to empty so a tenant set by mealNumberTenant cannot leak;
        // the helpers are then released in reverse order of creation.
        application()->setPosDetail(PosDetail());
        application()->setDebug(false);
        POS_SETTINGS_OBJECT = QJsonObject();
        m_clock.reset();
        m_target.reset();
        m_dir.reset();
    }

    void heldOrder()
    {
        ReceiptPrinter receipt
            = receiptOf({ goodsLine("拿铁", 2, 12.5), goodsLine("可颂", 1, 5) }, 30);
        QJsonObject bill = NAMED;
        bill.insert("billTitle", "演示便利店");
        bill.insert("isShopName", true);
        bill.insert("isBillNumber", true);
        bill.insert("isCashierName", true);
        QCOMPARE(print(receipt, bill),
            QStringList({ "演示便利店", "门店名称：一号店", "收银员名称：王五",
                "小票单号: 2024050100037", "打印时间：2024-05-01 12:34:56", "---",
                "商品名称 数量 金额", "拿铁 2 25.00", "可颂 1 5.00", "---", "合计: 30.00",
                "优惠金额:0.00", "应收金额:30.00 实收金额:0.00" }));
        QCOMPARE(m_target->jobCount(), 1);
        QCOMPARE(m_target->jobPrinters(), QStringList { PRINTER });
    }

    void headSections()
    {
        // The debug flag makes the meal number print even though no meal-number tenant is
        // configured; 38 is the order number's last two digits, 37, plus one.
        application()->setDebug(true); // meal number and large title
        setTerminal(QJsonObject { { "isPrintShopLocation", true } });
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        OrderHeadCreateRequest head = receipt.orderHead;
        head.setSalesPersonName(QStringLiteral("赵六"));
        const QDateTime orderTime(QDate(2024, 4, 30), QTime(9, 8, 7));
        // The order time is given as milliseconds since the epoch and prints in local time as
        // 2024-04-30 09:08:07; orderTimeForms covers the text forms.
        head.setOrderTime(QString::number(orderTime.toMSecsSinceEpoch()));
        receipt.setOrderHead(head);
        const QJsonObject bill { { "billBlankLines", 2 }, { "billTitle", "演示便利店" },
            { "billHeader", "欢迎光临" }, { "isShopNumber", true }, { "isShopName", true },
            { "isSalesPersonName", true }, { "isCashierNumber", true }, { "isCashierName", true },
            { "isBillNumber", true }, { "isBillTime", true }, { "itemNameType", "GOODS_FULL_NAME" },
            { "billFooter", "谢谢惠顾" }, { "billFooterLines", 3 } };
        const QStringList lines = print(receipt, bill);
        QCOMPARE(lines.mid(0, 12),
            QStringList({ "餐号:38", "演示便利店", "欢迎光临", "门店编号：S001", "门店名称：一号店",
                "销售员名称：赵六", "收银员编号：", "收银员名称：王五", "小票单号: 2024050100037",
                "订单时间：2024-04-30 09:08:07", "打印时间：2024-05-01 12:34:56", "---" }));
        // No cashier number is set, so 收银员编号 prints empty; the address line is the location fields
        // joined without separators and comes after the feed dot.
        QCOMPARE(lines.mid(lines.size() - 3),
            QStringList({ "谢谢惠顾", ".", "中国上海市上海市浦东新区世纪大道100号" }));

        // The large texts are larger, the meal number sits at the right edge, and the dot three
        // text lines below the footer.
        const QVector<PdfWord> words = pdfWords(m_target->lastJob());
        auto box = [&](const QString &text) { return wordBox(words, text); };
        QVERIFY(box("餐号:38").height() > box("欢迎光临").height());
        QVERIFY(box("演示便利店").height() > 1.5 * box("谢谢惠顾").height());
        // The meal number is right-aligned to the 80 mm page: 303 pixels × 0.75 = 227.25 points.
        QVERIFY(qAbs(box("餐号:38").right() - 303 * 0.75) < 2); // the 80 mm page: 303 pixels
        // billFooterLines is 3, so the gap between the footer and the dot must exceed two and a
        // half footer line heights.
        QVERIFY(box(".").top() - box("谢谢惠顾").bottom() > 2.5 * box("谢谢惠顾").height());
        QVERIFY(box("中国上海市上海市浦东新区世纪大道100号").top() > box(".").bottom());
    }

    // A "yyyy-MM-dd HH:mm:ss" text prints unchanged; a form the receipt cannot read leaves the
    // label with nothing after it, and the print still goes ahead.
    void orderTimeForms_data()
    {
        QTest::addColumn<QString>("orderTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "2024-04-30 21:00:05"
                              << "订单时间：2024-04-30 21:00:05";
        QTest::newRow("neither") << "30.04.2024"
                                 << "订单时间：";
    }
    void orderTimeForms()
    {
        QFETCH(QString, orderTime);
        QFETCH(QString, expected);
        // A receipt with no goods and total 0; between() then finds only the rule that precedes
        // the totals.
        ReceiptPrinter receipt = receiptOf({}, 0);
        OrderHeadCreateRequest head = receipt.orderHead;
        head.setOrderTime(orderTime);
        receipt.setOrderHead(head);
        const QStringList lines = print(receipt, QJsonObject { { "isBillTime", true } });
        QCOMPARE(startingWith(lines, "订单时间"), QStringList { expected });
        // No lines: the heads still print and the totals follow.
        QCOMPARE(between(lines, "商品名称", "合计"), QStringList { "---" });
    }

    // Each row gives the listed payment rows, then the 优惠金额 and 实收金额 values; the receipt total is
    // always 88, so 应收金额 stays 88.00 in every row.
    void payments_data()
    {
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("cash"); // the 实收现金 line, empty when none

        QTest::newRow("held order") << QJsonArray() << QStringList() << "0.00"
                                    << "0.00"
                                    << "";
        // Cash with actualPayAmount and oddAmount adds the 实收现金 line: 100 handed over, 12 given
        // back, 88 paid.
        QTest::newRow("cash with change") << QJsonArray { QJsonObject { { "type", "CASH" },
            { "amount", 88 }, { "actualPayAmount", 100 }, { "oddAmount", 12 } } }
                                          << QStringList { "现金支付:88.00" } << "0.00"
                                          << "88.00"
                                          << "实收现金:100.00 找零金额:12.00";
        // Both TAKEOUT lines merge into one 外卖支付 row, 10 + 15 = 25, listed after the ticket row,
        // and OTHER is not listed; the ticket counts as the 20.00 discount, while 25 + 30 = 55.00
        // counts as paid.
        QTest::newRow("takeaway, voucher and other account")
            << QJsonArray { QJsonObject { { "type", "TAKEOUT" }, { "amount", 10 } },
                   QJsonObject { { "type", "TICKET" }, { "amount", 20 } },
                   QJsonObject { { "type", "TAKEOUT" }, { "amount", 15 } },
                   QJsonObject { { "type", "OTHER" }, { "amount", 30 } } }
            << QStringList { "团购券支付:20.00", "外卖支付:25.00" } << "20.00"
            << "55.00"
            << "";
        // POINT, DISCOUNT_BY_AMOUNT and ROUND make the discount, 5 + 3 + 0.3 = 8.30; CARD, BANK,
        // ALIPAY, WECHAT and MALL make the paid 10 + 20 + 1.1 + 2.2 + 6 = 39.30, and the UNIONPAY
        // 4 is neither listed nor counted.
        QTest::newRow("every kind") << QJsonArray { QJsonObject { { "type", "POINT" },
                                                        { "amount", 5 }, { "pointUsed", 500 } },
            QJsonObject { { "type", "DISCOUNT_BY_AMOUNT" }, { "amount", 3 } },
            QJsonObject { { "type", "CARD" }, { "amount", 10 } },
            QJsonObject { { "type", "BANK" }, { "amount", 20 } },
            QJsonObject {
                { "type", "THIRD_PAY" }, { "paymentMethod", "ALIPAY" }, { "amount", 1.1 } },
            QJsonObject {
                { "type", "THIRD_PAY" }, { "paymentMethod", "WECHAT" }, { "amount", 2.2 } },
            QJsonObject {
                { "type", "THIRD_PAY" }, { "paymentMethod", "UNIONPAY" }, { "amount", 4 } },
            QJsonObject { { "type", "MALL" }, { "amount", 6 } },
            QJsonObject { { "type", "ROUND" }, { "amount", 0.3 } } }
                                    << QStringList { "积分支付:5.00[500积分]", "整单折让:3.00",
                                           "充值卡:10.00", "银行卡支付:20.00", "支付宝支付:1.10",
                                           "微信支付:2.20", "商城卡支付:6.00", "抹零优惠:0.30" }
                                    << "8.30"
                                    << "39.30"
                                    << "";
        // Reversal lines are not listed but count in the totals; the last listed cash line gives
        // the cash handed over.
        QTest::newRow("reversed and paid again")
            << QJsonArray { QJsonObject { { "type", "CASH" }, { "amount", 50 },
                                { "actualPayAmount", 60 }, { "oddAmount", 10 } },
                   QJsonObject {
                       { "type", "CASH" }, { "amount", -50 }, { "returnTransactionId", "991" } },
                   QJsonObject { { "type", "TICKET" }, { "amount", 8 } },
                   QJsonObject {
                       { "type", "TICKET" }, { "amount", -8 }, { "returnTransactionId", "992" } },
                   QJsonObject { { "type", "CASH" }, { "amount", 30 }, { "actualPayAmount", 50 },
                       { "oddAmount", 20 } },
                   QJsonObject { { "type", "BANK" }, { "amount", 0.01 } } }
            << QStringList { "现金支付:50.00", "团购券支付:8.00", "现金支付:30.00",
                   "银行卡支付:0.01" }
            << "0.00"
            << "30.01"
            << "实收现金:50.00 找零金额:20.00";
        // A JSON null return id is treated like a missing one, so the line is listed as an
        // ordinary cash payment.
        QTest::newRow("a null return id is none") << QJsonArray { QJsonObject {
            { "type", "CASH" }, { "amount", 12 }, { "returnTransactionId", QJsonValue::Null } } }
                                                  << QStringList { "现金支付:12.00" } << "0.00"
                                                  << "12.00"
                                                  << "";
    }
    void payments()
    {
        QFETCH(QJsonArray, payments);
        QFETCH(QStringList, rows);
        QFETCH(QString, discount);
        QFETCH(QString, paid);
        QFETCH(QString, cash);
        QVector<PaymentLineCreateRequest> lines;
        for (const QJsonValue &value : payments)
            lines.append(payment(value.toObject()));
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 88) }, 88, lines);
        const QStringList printed = print(receipt, NAMED);
        // The payment rows sit between the 合计 line and the 优惠金额 line.
        QCOMPARE(between(printed, "合计:", "优惠金额"), rows);
        QCOMPARE(startingWith(printed, "优惠金额"), QStringList { "优惠金额:" + discount });
        QCOMPARE(
            startingWith(printed, "应收金额"), QStringList { "应收金额:88.00 实收金额:" + paid });
        QCOMPARE(startingWith(printed, "实收现金"),
            cash.isEmpty() ? QStringList() : QStringList { cash });
    }

    // Only a coupon type with a promotion object id adds an extra row under the free item, named
    // after the promotion; here list price 15 and amount 0 show as -15.00.
    void couponLine_data()
    {
        QTest::addColumn<QJsonObject>("promotion");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("coupon entity") << QJsonObject { { "promotionObjectId", "77" },
            { "promotionObjectType", "COUPON_ENTITY" }, { "promotionObjectName", "满减券" } }
                                       << QStringList { "满减券:-15.00" };
        QTest::newRow("coupon definition") << QJsonObject { { "promotionObjectId", "78" },
            { "promotionObjectType", "COUPON_DEFINITION" }, { "promotionObjectName", "新客券" } }
                                           << QStringList { "新客券:-15.00" };
        QTest::newRow("other promotion") << QJsonObject { { "promotionObjectId", "79" },
            { "promotionObjectType", "PROMOTION" }, { "promotionObjectName", "特价" } }
                                         << QStringList();
        QTest::newRow("no promotion id") << QJsonObject {
            { "promotionObjectType", "COUPON_ENTITY" }, { "promotionObjectName", "满减券" }
        } << QStringList();
    }
    void couponLine()
    {
        QFETCH(QJsonObject, promotion);
        QFETCH(QStringList, extra);
        // Every row becomes a free item with list price 15, so the goods row itself reads 0.00
        // whatever the promotion.
        promotion.insert("unitPrice", 0);
        promotion.insert("listPrice", 15);
        promotion.insert("amount", 0);
        ReceiptPrinter receipt
            = receiptOf({ goodsLine("蛋糕", 1, 0, promotion), goodsLine("可颂", 1, 5) }, 5);
        QCOMPARE(between(print(receipt, NAMED), "商品名称", "---"),
            QStringList { "蛋糕 1 0.00" } + extra + QStringList { "可颂 1 5.00" });
    }

    void separateLines()
    {
        // With separate lines on, goods sharing a separateOrderLineId are grouped in order of
        // first appearance, each group followed by a "合计" subtotal (10 + 25 = 35, then 7); lines
        // with id "0" or a non-numeric id come last, ungrouped, and the columns switch to price x
        // quantity.
        POS_SETTINGS_OBJECT = QJsonObject { { "isEnableSeparateLine", true } };
        ReceiptPrinter receipt
            = receiptOf({ goodsLine("A", 1, 10, { { "separateOrderLineId", "5" } }),
                            goodsLine("B", 2, 1.5, { { "separateOrderLineId", "0" } }),
                            goodsLine("C", 2, 12.5, { { "separateOrderLineId", "5" } }),
                            goodsLine("D", 1, 7, { { "separateOrderLineId", "7" } }),
                            goodsLine("E", 1, 1, { { "separateOrderLineId", "x" } }) },
                46);
        QCOMPARE(between(print(receipt, NAMED), "商品名称", "---"),
            QStringList({ "A 10.00x1 10.00", "C 12.50x2 25.00", "---合计:35.00", "D 7.00x1 7.00",
                "---合计:7.00", "B 1.50x2 3.00", "E 1.00x1 1.00" }));
        // Printing reorders receipt.orderLines itself, which is why print() takes the receipt by
        // non-const reference.
        QStringList order;
        for (const OrderLineCreateRequest &line : receipt.orderLines)
            order.append(line.getItemName());
        QCOMPARE(order, QStringList({ "A", "C", "D", "B", "E" }));
    }

    // A weighed quantity of 1.256 shows as 1.26, while the amount column shows the stored amount
    // 12.56 as it is.
    void weightedQuantity()
    {
        ReceiptPrinter receipt
            = receiptOf({ goodsLine("苹果", 1.256, 10,
                            { { "pricingMethod", "WEIGHT" }, { "amount", 12.56 } }) },
                12.56);
        QCOMPARE(
            between(print(receipt, NAMED), "商品名称", "---"), QStringList { "苹果 1.26 12.56" });
    }

    // The member block prints only for an id that is present and not "0"; remaining points 120.6
    // show rounded to 121, and the balance shows with two decimals.
    void memberBlock_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("member") << QJsonObject { { "id", "1001" }, { "name", "张三" },
            { "cardNumber", "C0001" }, { "remainPoint", 120.6 }, { "remainBalance", 50 } }
                                << QStringList { "会员信息:张三[C0001]",
                                       "剩余积分:121 充值余额:50.00" };
        QTest::newRow("id 0") << QJsonObject { { "id", "0" }, { "name", "张三" } } << QStringList();
        QTest::newRow("no id") << QJsonObject { { "name", "张三" } } << QStringList();
        QTest::newRow("no member") << QJsonObject() << QStringList();
    }
    void memberBlock()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QStringList, expected);
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12,
            { payment({ { "type", "CASH" }, { "amount", 12 } }) });
        receipt.setMember(NativeMember(member));
        const QStringList lines = print(receipt, NAMED);
        // The cash payment has no actualPayAmount, so nothing but the member block follows 应收金额;
        // if that line were missing, indexOf gives -1 and the whole receipt is compared, which
        // fails.
        QCOMPARE(lines.mid(lines.indexOf(QRegularExpression("^应收金额.*")) + 1), expected);
    }

    // A slip of "-1" prints 外带 and a number prints 号码牌 at the bottom, while an empty slip prints
    // neither; when the configured tenant is the terminal's own, the meal number prints at the top
    // instead and the slip line is dropped.
    void numberSlip_data()
    {
        QTest::addColumn<QString>("slip");
        QTest::addColumn<QString>("configuredTenant");
        QTest::addColumn<QStringList>("top"); // the meal number line when printed
        QTest::addColumn<QStringList>("bottom");
        QTest::newRow("take-away") << "-1"
                                   << "" << QStringList() << QStringList { "外带" };
        QTest::newRow("number 12") << "12"
                                   << "" << QStringList() << QStringList { "号码牌:12" };
        QTest::newRow("none") << ""
                              << "" << QStringList() << QStringList();
        QTest::newRow("another tenant") << "12"
                                        << "770001" << QStringList() << QStringList { "号码牌:12" };
        QTest::newRow("the configured tenant")
            << "12" << TENANT << QStringList { "餐号:38" } << QStringList();
    }
    void numberSlip()
    {
        QFETCH(QString, slip);
        QFETCH(QString, configuredTenant);
        QFETCH(QStringList, top);
        QFETCH(QStringList, bottom);
        // Every row writes the deploy value, an empty one meaning that no tenant is configured.
        Deploy::setValue(QStringLiteral("print/mealNumberTenantId"), configuredTenant);
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        OrderHeadCreateRequest head = receipt.orderHead;
        head.setNumberSlip(slip);
        receipt.setOrderHead(head);
        const QStringList lines = print(receipt, QJsonObject { { "billTitle", "小店" } });
        // The lines above the title, where the meal number would go.
        QCOMPARE(lines.mid(0, lines.indexOf("小店")), top);
        QCOMPARE(lines.mid(lines.indexOf(QRegularExpression("^应收金额.*")) + 1), bottom);
    }

    // The tenant matches only when the configured id equals the terminal's and is not empty; the
    // debug flag makes the meal number print without making the tenant match.
    void mealNumberTenant_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("tenant");
        QTest::addColumn<bool>("meal");
        QTest::newRow("same tenant") << TENANT << TENANT << false << true << true;
        QTest::newRow("other tenant") << TENANT << "770001" << false << false << false;
        QTest::newRow("none configured, none known") << ""
                                                     << "" << false << false << false;
        QTest::newRow("debug") << TENANT << "770001" << true << false << true;
    }
    void mealNumberTenant()
    {
        QFETCH(QString, configured);
        QFETCH(QString, terminal);
        QFETCH(bool, debug);
        QFETCH(bool, tenant);
        QFETCH(bool, meal);
        Deploy::setValue(QStringLiteral("print/mealNumberTenantId"), configured);
        // Only the tenant id of the current terminal record is changed and written back; cleanup
        // puts back an empty record.
        PosDetail detail = application()->getPosDetail();
        Pos pos = detail.getPos();
        pos.setTenantId(terminal);
        detail.setPos(pos);
        application()->setPosDetail(detail);
        application()->setDebug(debug);
        QCOMPARE(isMealNumberTenant(), tenant);
        QCOMPARE(printsMealNumber(), meal);
    }

    // Without a name type the goods print without names; every line keeps a row of its own.
    void templateWithoutNameType()
    {
        // Amounts 11, 2 × 6 = 12 and 3 × 7 = 21, total 44.
        ReceiptPrinter receipt = receiptOf(
            { goodsLine("拿铁", 1, 11), goodsLine("可颂", 2, 6), goodsLine("蛋糕", 3, 7) }, 44);
        const QStringList lines = print(receipt, QJsonObject());
        QCOMPARE(
            between(lines, "商品名称", "---"), QStringList({ "1 11.00", "2 12.00", "3 21.00" }));
        QVERIFY(!pdfText(m_target->lastJob()).contains("拿铁"));
        const QVector<PdfWord> words = pdfWords(m_target->lastJob());
        qreal lastBottom = 0;
        // Each amount's top lies at or below the previous amount's bottom, so empty names do not
        // let rows overlap.
        for (const char *amount : { "11.00", "12.00", "21.00" }) {
            const QRectF box = wordBox(words, QString::fromLatin1(amount));
            QVERIFY(!box.isNull());
            QVERIFY2(box.top() >= lastBottom, amount);
            lastBottom = box.bottom();
        }
    }

    void templateQrPicture()
    {
        const QByteArray link("https://shop.example.com/m/S001?from=receipt");
        // The picture is read from the file GoodsSync names, not from qrcodeImageUrl, which points
        // elsewhere; pdfQrCodes decodes the printed image back to the link it holds.
        QVERIFY(qrPicture(link).save(GoodsSync::receiptQrPicturePath(), "BMP"));
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        QJsonObject bill = NAMED;
        bill.insert("billFooter", "扫码关注");
        bill.insert("qrcodeImageUrl", "https://cdn.example.com/qr.png");
        bill.insert("billFooterLines", 2);
        const QStringList lines = print(receipt, bill);
        QCOMPARE(pdfQrCodes(m_target->lastJob()), QStringList { QString::fromLatin1(link) });
        // The picture sits between the footer and the feed dot.
        QCOMPARE(lines.mid(lines.size() - 2), QStringList({ "扫码关注", "." }));
    }

    // Both the url and the saved picture are needed: either one alone prints no picture. Without
    // billFooterLines no feed dot follows, so the footer is the last line.
    void templateQrPictureNeedsItsUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("pictureSaved");
        QTest::newRow("no url") << "" << true;
        QTest::newRow("no picture") << "https://cdn.example.com/qr.png" << false;
    }
    void templateQrPictureNeedsItsUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, pictureSaved);
        if (pictureSaved)
            QVERIFY(qrPicture("https://shop.example.com")
                        .save(GoodsSync::receiptQrPicturePath(), "BMP"));
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        QJsonObject bill = NAMED;
        if (!url.isEmpty())
            bill.insert("qrcodeImageUrl", url);
        bill.insert("billFooter", "谢谢");
        QCOMPARE(print(receipt, bill).last(), QStringLiteral("谢谢"));
        QCOMPARE(pdfQrCodes(m_target->lastJob()), QStringList());
    }

    // Shorter paper than the receipt: it goes on on further pages and nothing is lost.
    void longReceiptKeepsEveryLine()
    {
        // 120 mm pages are much shorter than fifty goods rows plus head and totals.
        m_target->pageHeightMm = 120;
        QVector<OrderLineCreateRequest> goods;
        for (int i = 1; i <= 50; ++i)
            goods.append(goodsLine(QStringLiteral("商品%1").arg(i), 1, i));
        // 1 + 2 + … + 50 = 1275, with 1300 - 1275 = 25 change.
        ReceiptPrinter receipt = receiptOf(goods, 1275,
            { payment({ { "type", "CASH" }, { "amount", 1275 }, { "actualPayAmount", 1300 },
                { "oddAmount", 25 } }) });
        const QStringList lines = print(receipt, NAMED);
        // pdftotext ends every page with a form feed, so at least three of them means at least
        // three pages.
        QCOMPARE(pdfText(m_target->lastJob()).count(QLatin1Char('\f')) >= 3, true);
        const QStringList goodsLines = between(lines, "商品名称", "---");
        QCOMPARE(goodsLines.size(), 50);
        for (int i = 1; i <= 50; ++i)
            QCOMPARE(goodsLines.at(i - 1), QStringLiteral("商品%1 1 %2.00").arg(i).arg(i));
        // The cash line is the receipt's last, so nothing is lost after the final page break.
        QCOMPARE(lines.last(), QStringLiteral("实收现金:1300.00 找零金额:25.00"));
    }

    void unknownPrinterPrintsNothing()
    {
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        // QTest fails the test if this critical message is not emitted, so the failure must be
        // reported, not just skipped.
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression("打印机 Kitchen 无法打开,小票未打印"));
        QVERIFY(!receipt.printOrderReceipt(QStringLiteral("Kitchen"), NAMED));
        QCOMPARE(m_target->jobCount(), 0);
    }

    void defaultPrinterForAnEmptyName()
    {
        // An empty printer name falls back to the target's default printer.
        m_target->defaultPrinter = QStringLiteral("TP POS58");
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        QVERIFY(receipt.printOrderReceipt(QString(), NAMED));
        QCOMPARE(m_target->jobPrinters(), QStringList { "TP POS58" });
        QVERIFY(pdfText(m_target->lastJob()).contains("应收金额:12.00"));
    }

    // Every print call goes through the slip interface, which a test can replace.
    void slipsGoThroughTheInterface()
    {
        // While this object exists the print calls go to it; it records each call's arguments and
        // returns its `result` flag, so no PDF job is made.
        RecordingSlipPrinting recording;
        ReceiptPrinter receipt = receiptOf({ goodsLine("拿铁", 1, 12) }, 12);
        const QJsonObject nutrition { { "Energy", 210 } };
        QVERIFY(receipt.printOrderReceipt(PRINTER, NAMED));
        QVERIFY(receipt.printSplitReceipt(QStringLiteral("Kitchen"), NAMED));
        QVERIFY(receipt.printKitchenTickets(QStringLiteral("Kitchen"), NAMED));
        QVERIFY(receipt.printOrderLineLabel(QStringLiteral("Label"), QJsonObject()));
        // The last call returns false only because the recording now answers false, so the return
        // value comes from the interface.
        recording.result = false;
        QVERIFY(!receipt.printNutritionReceipt(PRINTER, NAMED, nutrition));
        QCOMPARE(recording.slips(),
            QStringList({ "printOrderReceipt", "printSplitReceipt", "printKitchenTickets",
                "printOrderLineLabel", "printNutritionReceipt" }));
        QCOMPARE(recording.calls.at(1).printerName, QStringLiteral("Kitchen"));
        QCOMPARE(recording.calls.at(0).billSettings, NAMED);
        QCOMPARE(recording.calls.at(0).receipt.orderHead.getOrderNumber(),
            QStringLiteral("2024050100037"));
        QCOMPARE(recording.calls.at(4).nutrition, nutrition);
        QCOMPARE(m_target->jobCount(), 0);
    }

private:
    // The terminal record: tenant, address, and its own template.
    void setTerminal(const QJsonObject &ownTemplate)
    {
        application()->setPosDetail(PosDetail(
            QJsonObject { { "pos", QJsonObject { { "id", "31" }, { "tenantId", TENANT } } },
                { "shop", QJsonObject { { "name", "一号店" }, { "code", "S001" } } },
                { "template", ownTemplate },
                { "location",
                    QJsonObject { { "countryName", "中国" }, { "provinceName", "上海市" },
                        { "cityName", "上海市" }, { "districtName", "浦东新区" },
                        { "address", "世纪大道100号" } } } }));
    }

    // Prints the receipt and reads its lines back; a failed print gives one line saying so.
    QStringList print(ReceiptPrinter &receipt, const QJsonObject &bill)
    {
        // The job count is compared too, so a call that returns true but makes no job, or more
        // than one, also gives "<not printed>", which no expected list matches.
        const int jobs = m_target->jobCount();
        if (!receipt.printOrderReceipt(PRINTER, bill) || m_target->jobCount() != jobs + 1)
            return { "<not printed>" };
        return normalised(pdfLines(m_target->lastJob()));
    }

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<PdfPrintTarget> m_target;
    std::unique_ptr<TestClock> m_clock;
};

POS_TEST_APP_MAIN(TestOrderReceipt)

#include "tst_orderreceipt.moc"
