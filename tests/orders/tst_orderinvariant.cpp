// The last check before an order is stored: figures out of bounds or not numbers, figures of the
// wrong sign for a sale or a return, lines that do not add up to the head, payments that do not add
// up to the payment head or to the amount due, a takeaway platform's payment over the order.
#include "orders/OrderInvariant.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>
#include <limits>

namespace {

// A sale of 8.40: two lines (2 x 2.50, 1 x 3.40), paid 5.00 cash and 3.40 by bank card.
struct Sale
{
    OrderHeadCreateRequest head = CheckoutFixtures::head(8.40);
    QVector<OrderLineCreateRequest> lines { CheckoutFixtures::goodsLine("101", 2.50, 2),
        CheckoutFixtures::goodsLine("102", 3.40, 1) };
    // Filled in the constructor. paymentLines is only a copy taken from it.
    PaymentHeadCreateRequest payment;
    // check() overwrites this copy from payment. A test that must alter the copy itself calls
    // OrderInvariant::check directly instead.
    QVector<PaymentLineCreateRequest> paymentLines;

    // Cash 5.00 and bank card 3.40 add up to the head's 8.40.
    Sale() { CheckoutFixtures::addLines(payment, { "CASH:CASH:5.00", "BANK:BANK:3.40" }); }

    // The return of the whole sale, paying back revenueFen.
    void makeReturn(qint64 revenueFen)
    {
        // The quantity is negated first and the amount recomputed from it: 2 x 2.50 becomes -2 and
        // -5.00, 1 x 3.40 becomes -1 and -3.40.
        for (OrderLineCreateRequest &line : lines) {
            line.setQuantity(-line.getQuantity());
            line.setAmount(line.getQuantity() * line.getUnitPrice());
        }
        head.setType(QStringLiteral("RETURN"));
        // The total stays the lines' sum, -8.40. The revenue is set on its own, so a return can
        // pay back less than its lines, e.g. -7.40 when 1.00 went in points.
        head.setTotalAmount(Money::fromFen(-840));
        head.setRevenueAmount(Money::fromFen(revenueFen));
    }

    std::optional<OrderInvariant::Breach> check()
    {
        // Refreshed on every call, so payment changes made after construction are seen.
        paymentLines = payment.getPaymentLines();
        return OrderInvariant::check({ head, lines, payment.paymentHead, paymentLines });
    }
};

// Used by the lineInf row to put a non-finite amount on a line.
const double INF = std::numeric_limits<double>::infinity();

} // namespace

class TestOrderInvariant : public QObject
{
    Q_OBJECT

private slots:
    void guard_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("figure"); // empty: the order passes

        // Each figure is the label the breach must carry. A one-fen line or revenue difference is
        // reported under the amount-due label, and a total off by a fen under the total label.
        QTest::newRow("a correct order") << ""
                                         << "";
        QTest::newRow("a weighed line's fraction of a fen") << "weighed"
                                                            << "";
        QTest::newRow("line amount one fen more") << "lineFen"
                                                  << "订单应收金额";
        QTest::newRow("head revenue one fen less") << "revenueFen"
                                                   << "订单应收金额";
        QTest::newRow("head total one fen off") << "totalFen"
                                                << "订单合计金额";
        QTest::newRow("payment line one fen more") << "paymentFen"
                                                   << "支付合计金额";
        QTest::newRow("payment head one fen off") << "paymentHeadFen"
                                                  << "支付合计金额";
        QTest::newRow("line amount infinite") << "lineInf"
                                              << "第2行商品金额";
        QTest::newRow("line amount -1e308") << "line1e308"
                                            << "第2行商品金额";
        QTest::newRow("line price as text") << "priceText"
                                            << "第1行商品售价";
        QTest::newRow("quantity 2e9") << "quantity"
                                      << "第1行商品数量";
        QTest::newRow("head revenue 1e308") << "revenue1e308"
                                            << "订单应收金额";
        QTest::newRow("payment amount 1e12") << "payment1e12"
                                             << "第1笔支付金额";
        QTest::newRow("a line of 100,000,000.00") << "lineAboveBound"
                                                  << "第1行商品金额";
    }
    void guard()
    {
        QFETCH(QString, change);
        QFETCH(QString, figure);
        Sale sale;
        if (change == "weighed") {
            // 0.333 kg at 9.99: 3.32667, which counts as 3.33 like every amount.
            sale.lines[1].setQuantity(0.333);
            sale.lines[1].setUnitPrice(9.99);
            sale.lines[1].setAmount(0.333 * 9.99);
            sale.head = CheckoutFixtures::head(8.33);
            sale.payment.clear();
            CheckoutFixtures::addLines(sale.payment, { "CASH:CASH:8.33" });
        } else if (change == "lineFen") {
            // The lines now add up to 8.41 against a revenue of 8.40.
            sale.lines[1].setAmount(3.41);
        } else if (change == "revenueFen") {
            sale.head.setRevenueAmount(Money::fromFen(839));
        } else if (change == "totalFen") {
            // The revenue stays 8.40 and the lines still add up to 8.40, so only the total
            // disagrees.
            sale.head.setTotalAmount(Money::fromFen(841));
        } else if (change == "paymentFen") {
            sale.payment.clear();
            CheckoutFixtures::addLines(sale.payment, { "CASH:CASH:5.01", "BANK:BANK:3.40" });
        } else if (change == "paymentHeadFen") {
            // The copy is taken before the head is changed, so the payment lines still add up to
            // 8.40 while the head says 8.41. The direct check() call below passes this copy as it
            // is.
            sale.paymentLines = sale.payment.getPaymentLines();
            sale.payment.paymentHead.setTotalAmount(Money::fromFen(841));
        } else if (change == "lineInf") {
            sale.lines[1].setAmount(INF);
        } else if (change == "line1e308") {
            sale.lines[1].setAmount(-1e308);
        } else if (change == "priceText") {
            // Writing params directly gets round the setter and stores text where a price number
            // is expected.
            sale.lines[0].params.insert("unitPrice", "NaN");
        } else if (change == "quantity") {
            sale.lines[0].setQuantity(2e9);
        } else if (change == "revenue1e308") {
            // Goes round the setter so the head holds 1e308 as its revenue.
            sale.head.params.insert("revenueAmount", 1e308);
        } else if (change == "payment1e12") {
            // The payment is refilled and copied here only so the copy's first amount can be
            // raised to 1e12 below. sale.check() would re-read the payment and lose that change.
            sale.payment.clear();
            CheckoutFixtures::addLines(sale.payment, { "CASH:CASH:5.00", "BANK:BANK:3.40" });
            sale.paymentLines = sale.payment.getPaymentLines();
        } else if (change == "lineAboveBound") {
            // The amount is finite yet still breaks the bound, while the fen-difference rows show
            // sums are compared to the fen.
            sale.lines[0].setAmount(100000000.00);
        }

        std::optional<OrderInvariant::Breach> breach;
        if (change == "payment1e12") {
            sale.paymentLines[0].params.insert("amount", 1e12);
            breach = OrderInvariant::check(
                { sale.head, sale.lines, sale.payment.paymentHead, sale.paymentLines });
        } else if (change == "paymentHeadFen") {
            breach = OrderInvariant::check(
                { sale.head, sale.lines, sale.payment.paymentHead, sale.paymentLines });
        } else {
            breach = sale.check();
        }
        if (figure.isEmpty()) {
            // On an unexpected breach the failure prints its message.
            QVERIFY2(!breach, qPrintable(breach ? breach->message() : QString()));
            return;
        }
        QVERIFY(breach);
        QCOMPARE(breach->figure, figure);
        QVERIFY(breach->message().contains(figure));
        // Every breach message, whatever the figure, also carries this phrase.
        QVERIFY(breach->message().contains(QStringLiteral("订单未保存")));
    }

    // A sale's figures are not below 0 and a return's not above 0, prices never below 0. A return
    // pays back what was paid in money: its payments match its amount due, not its lines.
    void signs_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("figure"); // empty: the order passes

        QTest::newRow("a sale line with a negative quantity") << "saleQuantity"
                                                              << "第2行商品数量";
        QTest::newRow("a sale line with a negative price") << "salePrice"
                                                           << "第1行商品售价";
        QTest::newRow("a sale line with a negative list price") << "saleListPrice"
                                                                << "第1行商品原价";
        QTest::newRow("a sale of -8.40") << "negativeSale"
                                         << "第1行商品数量";
        QTest::newRow("a return of 8.40, 1.00 of it paid in points") << "return"
                                                                     << "";
        QTest::newRow("a return line with a positive quantity") << "returnQuantity"
                                                                << "第2行商品数量";
        QTest::newRow("a return line with a negative price") << "returnPrice"
                                                             << "第1行商品售价";
        QTest::newRow("a return paying back more than its payments") << "returnPayment"
                                                                     << "支付合计金额";
        QTest::newRow("a return whose lines are not its total") << "returnTotal"
                                                                << "订单合计金额";
    }
    void signs()
    {
        QFETCH(QString, change);
        QFETCH(QString, figure);
        Sale sale;
        // The return's lines come to -8.40, but revenue and a single cash payment are -7.40. A
        // return's payments are matched against its amount due, so this passes.
        const auto makeReturn = [&sale] {
            sale.makeReturn(-740);
            sale.payment.clear();
            CheckoutFixtures::addLines(sale.payment, { "CASH:CASH:-7.40" });
        };
        if (change == "saleQuantity") {
            sale.lines[1].setQuantity(-1);
        } else if (change == "salePrice") {
            sale.lines[0].setUnitPrice(-2.50);
        } else if (change == "saleListPrice") {
            sale.lines[0].setListPrice(-2.50);
        } else if (change == "negativeSale") {
            // Return figures under a sale type: the breach is the first line's quantity, the first
            // failure found.
            makeReturn();
            sale.head.setType(QStringLiteral("STANDARD"));
        } else if (change == "return") {
            makeReturn();
        } else if (change == "returnQuantity") {
            makeReturn();
            sale.lines[1].setQuantity(1);
        } else if (change == "returnPrice") {
            makeReturn();
            // Even on a return a negative price is a breach.
            sale.lines[0].setUnitPrice(-2.50);
        } else if (change == "returnPayment") {
            makeReturn();
            sale.payment.clear();
            // Cash -8.40 against a revenue of -7.40 breaks the payment sum although it matches the
            // lines.
            CheckoutFixtures::addLines(sale.payment, { "CASH:CASH:-8.40" });
        } else if (change == "returnTotal") {
            makeReturn();
            // The total -7.40 no longer equals the lines' -8.40.
            sale.head.setTotalAmount(Money::fromFen(-740));
        }

        const std::optional<OrderInvariant::Breach> breach = sale.check();
        if (figure.isEmpty()) {
            QVERIFY2(!breach, qPrintable(breach ? breach->message() : QString()));
            return;
        }
        QVERIFY(breach);
        QCOMPARE(breach->figure, figure);
        // This test reads text() where guard() reads message(). Both must contain the figure.
        QVERIFY(breach->text().contains(figure));
    }

    // A takeaway platform may pay more than the order comes to: its payment line plus the payment
    // head's otherAmount of the opposite sign (negative for the order, positive for its refund)
    // make the amount due. Only a takeaway order is booked that way, and only to the fen.
    void platformPaysMore_data()
    {
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<bool>("takeaway");
        QTest::addColumn<QString>("paid"); // the platform's payment line
        QTest::addColumn<int>("otherFen"); // the payment head's otherAmount
        QTest::addColumn<int>("paymentTotalFen"); // the payment head's totalAmount
        QTest::addColumn<QString>("figure"); // empty: the order passes

        // 10.00 paid plus otherAmount -1.60 makes 8.40, the amount due and the payment head's
        // total. -1.59 gives 8.41, and +1.60 gives 11.60. The refund mirrors it: -10.00 + 1.60 =
        // -8.40.
        QTest::newRow("10.00 on 8.40") << false << true << "10.00" << -160 << 840 << "";
        QTest::newRow("10.00 on 8.40, not a takeaway order")
            << false << false << "10.00" << -160 << 840 << "支付合计金额";
        QTest::newRow("other amount one fen short")
            << false << true << "10.00" << -159 << 840 << "支付合计金额";
        QTest::newRow("payment head total as the line")
            << false << true << "10.00" << -160 << 1000 << "支付合计金额";
        QTest::newRow("a discount as other amount is no overpayment")
            << false << true << "10.00" << 160 << 840 << "支付合计金额";
        QTest::newRow("its refund") << true << true << "-10.00" << 160 << -840 << "";
        QTest::newRow("its refund, other amount of the order's sign")
            << true << true << "-10.00" << -160 << -840 << "支付合计金额";
    }
    void platformPaysMore()
    {
        QFETCH(bool, isReturn);
        QFETCH(bool, takeaway);
        QFETCH(QString, paid);
        QFETCH(int, otherFen);
        QFETCH(int, paymentTotalFen);
        QFETCH(QString, figure);
        Sale order;
        // The revenue -840 matches the lines, so only the platform payment decides the outcome.
        if (isReturn)
            order.makeReturn(-840);
        order.payment.clear();
        CheckoutFixtures::addLines(order.payment, { "TAKEOUT:TAKEOUT:" + paid });
        order.payment.paymentHead.setOtherAmount(Money::fromFen(otherFen));
        order.payment.paymentHead.setTotalAmount(Money::fromFen(paymentTotalFen));
        order.paymentLines = order.payment.getPaymentLines();
        const std::optional<OrderInvariant::Breach> breach = OrderInvariant::check(
            { order.head, order.lines, order.payment.paymentHead, order.paymentLines, takeaway });
        if (figure.isEmpty()) {
            QVERIFY2(!breach, qPrintable(breach ? breach->message() : QString()));
            return;
        }
        QVERIFY(breach);
        QCOMPARE(breach->figure, figure);
    }

    void figuresNameEveryAmount()
    {
        Sale sale;
        sale.lines[1].setAmount(-1e308);
        // figures() takes the struct directly rather than through check(), so the copy is taken
        // here.
        sale.paymentLines = sale.payment.getPaymentLines();
        const QString text = OrderInvariant::figures(
            { sale.head, sale.lines, sale.payment.paymentHead, sale.paymentLines });
        QVERIFY2(text.contains(QStringLiteral("应收 8.4")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("金额 -1e+308")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("支付2 BANK: 3.4")), qPrintable(text));
        // A line amount of 309 digits is written short.
        QVERIFY(text.size() < 1000);
    }
};

POS_TEST_GUILESS_MAIN(TestOrderInvariant)
#include "tst_orderinvariant.moc"
