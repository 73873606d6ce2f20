// The checkout's payment aggregate: what is still due, the head totals per kind, the points a
// member earns, and which lines the payment actions find and remove.
#include "orders/PaymentHeadCreateRequest.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>

using CheckoutFixtures::addLines;
using CheckoutFixtures::makeLine;

namespace {

// Every key the totals write, 0 unless overridden.
QJsonObject totals(const QJsonObject &overrides = QJsonObject())
{
    QJsonObject head;
    for (const char *key : { "totalAmount", "otherAmount", "addPoint", "bankAmount", "cardAmount",
             "cashAmount", "discountAmount", "pointUsed", "thirdpayAmount", "ticketAmount",
             "mallAmount", "pointAmount", "takeoutAmount" })
        head.insert(QLatin1String(key), 0.0);
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        head.insert(it.key(), it.value());
    return head;
}

void setAmountRule(PaymentHeadCreateRequest &payment, double amount, int point)
{
    payment.pointRuleType = PaymentHeadCreateRequest::AmountRule;
    payment.pointRuleAmount = Money::fromYuan(amount);
    payment.pointRulePoint = point;
}

} // namespace

class TestPaymentHead : public QObject
{
    Q_OBJECT

private slots:
    // Line specs read TYPE:METHOD:AMOUNT, with an optional fourth field for the amount given back
    // and a fifth for points; "fen" is the expected remaining amount in fen and "text" is the same
    // figure in yuan with two decimals.
    void remaining_data()
    {
        QTest::addColumn<double>("receivable");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("includeRound");
        QTest::addColumn<QString>("skipType");
        QTest::addColumn<QString>("skipMethod");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("text");

        // Receivable 100.00 less 30.00 cash less the -0.50 rounding gives 70.50; leaving the
        // rounding out gives 70.00, and skipping CASH gives 100.00 + 0.50 = 100.50.
        const QStringList cashAndRound { "CASH:CASH:30.00", "ROUND:NONE:-0.50" };
        QTest::newRow("round counted") << 100.0 << false << cashAndRound << true << ""
                                       << "" << qint64(7050) << "70.50";
        QTest::newRow("round left out") << 100.0 << false << cashAndRound << false << ""
                                        << "" << qint64(7000) << "70.00";
        QTest::newRow("cash skipped") << 100.0 << false << cashAndRound << true << "CASH"
                                      << "" << qint64(10050) << "100.50";
        // Skipping type CASH and method ALIPAY leaves only the 10.00 WECHAT line to count, so
        // 100.00 - 10.00 = 90.00.
        QTest::newRow("skip type and method")
            << 100.0 << false
            << QStringList { "CASH:CASH:30.00", "THIRD_PAY:ALIPAY:20.00", "THIRD_PAY:WECHAT:10.00" }
            << true << "CASH"
            << "ALIPAY" << qint64(9000) << "90.00";
        // Paying 110.00 against 100.00 would leave -10.00, but a sale's remaining is clamped at 0,
        // so it never goes below.
        QTest::newRow("overpaid sale")
            << 100.0 << false << QStringList { "CASH:CASH:80.00", "BANK:BANK:30.00" } << true << ""
            << "" << qint64(0) << "0.00";
        QTest::newRow("paid exactly")
            << 100.0 << false << QStringList { "BANK:BANK:100.00" } << true << ""
            << "" << qint64(0) << "0.00";
        // In a refund both sides are negative, so -50.00 - (-20.00) = -30.00 is still to be given
        // back.
        QTest::newRow("refund part paid back")
            << -50.0 << true << QStringList { "CASH:CASH:-20.00" } << true << ""
            << "" << qint64(-3000) << "-30.00";
        // Here -50.00 - (-60.00) = +10.00, and a refund clamps that to 0, the mirror of the
        // overpaid sale.
        QTest::newRow("refund overpaid")
            << -50.0 << true << QStringList { "CASH:CASH:-20.00", "BANK:BANK:-40.00" } << true << ""
            << "" << qint64(0) << "0.00";
        // With the refund flag set, a positive receivable of 10.00 and no lines still yields 0, so
        // the refund clamp holds whatever sign the receivable has.
        QTest::newRow("refund clamps a sale's due") << 10.0 << true << QStringList() << true << ""
                                                    << "" << qint64(0) << "0.00";
        // An empty skip method matches the line whose method is empty, so the 10.00 OTHER line
        // drops out and only the cash counts: 100.00 - 30.00 = 70.00.
        QTest::newRow("empty skip method leaves out lines without method")
            << 100.0 << false << QStringList { "CASH:CASH:30.00", "OTHER::10.00" } << true << ""
            << "" << qint64(7000) << "70.00";
        // The 20.00 payment and its -20.00 reversal cancel, so nothing counts as paid and the full
        // 100.00 remains.
        QTest::newRow("wallet payment and its reversal net to 0")
            << 100.0 << false
            << QStringList { "THIRD_PAY:ALIPAY:20.00:20.00", "THIRD_PAY:ALIPAY:-20.00" } << true
            << ""
            << "" << qint64(10000) << "100.00";
        // 0.10 + 0.20 as doubles is above 0.30; in fen it is exactly paid.
        QTest::newRow("lines summed in fen")
            << 0.30 << false << QStringList { "CASH:CASH:0.10", "BANK:BANK:0.20" } << true << ""
            << "" << qint64(0) << "0.00";
        // 30000000.45 - 0.45 leaves 3000000000 fen, above the 2147483647 a signed 32-bit int
        // holds, so the remaining must be carried in 64 bits.
        QTest::newRow("beyond 32-bit fen")
            << 30000000.45 << false << QStringList { "CASH:CASH:0.45" } << true << ""
            << "" << qint64(3000000000) << "30000000.00";
    }
    // Adding the lines is all the setup, and both getters get the same arguments, so the text is
    // checked against the same figure as the fen value.
    void remaining()
    {
        QFETCH(double, receivable);
        QFETCH(bool, refund);
        QFETCH(QStringList, lines);
        QFETCH(bool, includeRound);
        QFETCH(QString, skipType);
        QFETCH(QString, skipMethod);
        QFETCH(qint64, fen);
        QFETCH(QString, text);

        PaymentHeadCreateRequest payment;
        payment.receivableAmount = Money::fromYuan(receivable);
        if (refund)
            payment.setRefund();
        addLines(payment, lines);
        QCOMPARE(payment.getRemainingFen(includeRound, skipType, skipMethod).fen(), fen);
        QCOMPARE(payment.getRemainingText(includeRound, skipType, skipMethod), text);
    }

    // Each row adds lines and compares the whole params object, with the totals helper filling
    // every key the row does not name with 0.
    void headTotals_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QJsonObject>("head");

        QTest::newRow("no lines") << QStringList() << totals();
        // cashAmount keeps only the last cash line's 20.00, while totalAmount sums both lines to
        // 30.00.
        QTest::newRow("cash takes the last line") << QStringList { "CASH:CASH:10.00",
            "CASH:CASH:20.00" } << totals({ { "cashAmount", 20.0 }, { "totalAmount", 30.0 } });
        // Card, mall and takeout likewise report only their last line (7.00, 2.00, 4.00), yet the
        // total sums all six: 5 + 7 + 1 + 2 + 3 + 4 = 22.00.
        QTest::newRow("card, mall and takeout take the last line")
            << QStringList { "CARD:CARD:5.00", "CARD:CARD:7.00", "MALL:MALL:1.00", "MALL:MALL:2.00",
                   "TAKEOUT:TAKEOUT:3.00", "TAKEOUT:TAKEOUT:4.00" }
            << totals({ { "cardAmount", 7.0 }, { "mallAmount", 2.0 }, { "takeoutAmount", 4.0 },
                   { "totalAmount", 22.0 } });
        // Bank lines add up to 10.00 + 2.50 = 12.50, and both wallet methods fall into
        // thirdpayAmount: 20.00 + 5.00 = 25.00.
        QTest::newRow("bank and wallets are summed")
            << QStringList { "BANK:BANK:10.00", "BANK:BANK:2.50", "THIRD_PAY:ALIPAY:20.00",
                   "THIRD_PAY:WECHAT:5.00" }
            << totals(
                   { { "bankAmount", 12.5 }, { "thirdpayAmount", 25.0 }, { "totalAmount", 37.5 } });
        // A 20.00 bank line given back in full, plus its -20.00 reversal, nets every total to 0,
        // the same as no lines.
        QTest::newRow("refunded bank line and its reversal")
            << QStringList { "BANK:BANK:20.00:20.00", "BANK:BANK:-20.00" } << totals();
        // pointAmount and ticketAmount sum the amounts (5.00 and 10.00), while pointUsed sums the
        // points field, 500 + 100 = 600, zero-amount line included.
        QTest::newRow("points and tickets are summed")
            << QStringList { "POINT:NONE:5.00:0:500", "POINT:NONE:0:0:100", "TICKET:NONE:10.00",
                   "TICKET:NONE:0" }
            << totals({ { "pointAmount", 5.0 }, { "pointUsed", 600.0 }, { "ticketAmount", 10.0 },
                   { "totalAmount", 15.0 } });
        // Rounding, the amount discount and OTHER all land in otherAmount, -0.50 + 3.00 + 10.00 =
        // 12.50, and discountAmount stays 0.
        QTest::newRow("round, discount and other into other") << QStringList {
            "ROUND:NONE:-0.50", "DISCOUNT_BY_AMOUNT:NONE:3.00", "OTHER:OTHER:10.00"
        } << totals({ { "otherAmount", 12.5 }, { "totalAmount", 12.5 } });
        // Type matching is case sensitive, so "cash" and the unknown GIFT reach no per-kind key
        // but still add 4.00 + 1.00 to the total.
        QTest::newRow("unknown type only in the total") << QStringList { "GIFT:NONE:4.00",
            "cash:CASH:1.00" } << totals({ { "totalAmount", 5.0 } });
        // Summed in fen, 10 + 20 = 30 gives exactly 0.3, so an exact comparison of the JSON
        // doubles holds.
        QTest::newRow("sums in fen") << QStringList { "BANK:BANK:0.10", "BANK:BANK:0.20" }
                                     << totals({ { "bankAmount", 0.3 }, { "totalAmount", 0.3 } });
    }
    // Totals are recomputed explicitly here, and the head's method name must still be set after
    // its params are rewritten.
    void headTotals()
    {
        QFETCH(QStringList, lines);
        QFETCH(QJsonObject, head);

        PaymentHeadCreateRequest payment;
        addLines(payment, lines);
        payment.updatePaymentTotals();
        QCOMPARE(payment.paymentHead.params, head);
        QCOMPARE(payment.paymentHead.method, QStringLiteral("api.retail.paymentHead.create"));
    }

    void earnedPoints_data()
    {
        QTest::addColumn<int>("ruleType");
        QTest::addColumn<double>("ruleAmount");
        QTest::addColumn<int>("rulePoint");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("points");

        // The enumerators are turned into int because the column and pointRuleType are both set as
        // int.
        const int amount = PaymentHeadCreateRequest::AmountRule;
        const int time = PaymentHeadCreateRequest::TimeRule;
        // Under the amount rule the points are the whole multiples of the rule amount times the
        // rule point, so 99.90 / 10.00 gives 9 and 9.99 gives 0.
        QTest::newRow("amount 99.90")
            << amount << 10.0 << 1 << QStringList { "CASH:CASH:99.90" } << qint64(9);
        QTest::newRow("amount 10.00")
            << amount << 10.0 << 1 << QStringList { "CASH:CASH:10.00" } << qint64(1);
        QTest::newRow("amount 9.99")
            << amount << 10.0 << 1 << QStringList { "CASH:CASH:9.99" } << qint64(0);
        // As doubles these sum to 29.999...; in fen they are 30.00.
        QTest::newRow("amount summed in fen")
            << amount << 10.0 << 1
            << QStringList { "MALL:MALL:0.20", "BANK:BANK:27.90", "CASH:CASH:1.90" } << qint64(3);
        // 25.00 / 10.00 makes 2 whole steps at 2 points each, so 4 points; wallet money earns like
        // cash.
        QTest::newRow("wallet money counts")
            << amount << 10.0 << 2 << QStringList { "THIRD_PAY:WECHAT:25.00" } << qint64(4);
        // Only the 9.00 cash counts, and it is short of one 10.00 step, so stored-value card,
        // ticket and other lines add nothing.
        QTest::newRow("stored value, tickets and other do not count")
            << amount << 10.0 << 1
            << QStringList { "CARD:CARD:50.00", "TICKET:NONE:30.00", "OTHER:OTHER:20.00",
                   "CASH:CASH:9.00" }
            << qint64(0);
        // A POINT line, even one with amount 0, stops the payment from earning, although 100.00
        // cash alone would give 10.
        QTest::newRow("a point line earns nothing")
            << amount << 10.0 << 1 << QStringList { "CASH:CASH:100.00", "POINT:NONE:0" }
            << qint64(0);
        // 10.00 / 2.50 = 4 exactly, so a rule amount need not be whole yuan.
        QTest::newRow("rule amount 2.50")
            << amount << 2.5 << 1 << QStringList { "CASH:CASH:10.00" } << qint64(4);
        // 1.29 is cut to 1.00 before dividing by 0.30, giving 3; dividing the full 1.29 would give
        // 4.
        QTest::newRow("fen dropped before dividing")
            << amount << 0.3 << 1 << QStringList { "CASH:CASH:1.29" } << qint64(3);
        // -25.50 is cut to -25, and -25 / 10 truncates toward zero to -2, not -3, matching the 2
        // points a 25.50 sale earns.
        QTest::newRow("amount refund")
            << amount << 10.0 << 1 << QStringList { "CASH:CASH:-25.50" } << qint64(-2);
        // The time rule grants the rule point once when the paid money reaches its threshold;
        // 49.99 still earns 5 points and 49.98 does not.
        QTest::newRow("time 49.99")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:49.99" } << qint64(5);
        QTest::newRow("time 49.98")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:49.98" } << qint64(0);
        // 170.00 is more than three times the rule amount, yet it earns 5 only once, so the time
        // rule does not multiply.
        QTest::newRow("time well above")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:80.00", "BANK:BANK:90.00" }
            << qint64(5);
        // A -50.00 refund takes the 5 points back, while -49.98 is short of the threshold and
        // takes nothing.
        QTest::newRow("time refund")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:-50.00" } << qint64(-5);
        QTest::newRow("time small refund")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:-49.98" } << qint64(0);
        // A zero rule point, a zero rule amount or a rule amount of 0.004, under a fen, all yield
        // 0 instead of a division by zero.
        QTest::newRow("rule point 0")
            << amount << 10.0 << 0 << QStringList { "CASH:CASH:100.00" } << qint64(0);
        QTest::newRow("rule amount 0.00")
            << amount << 0.0 << 1 << QStringList { "CASH:CASH:100.00" } << qint64(0);
        QTest::newRow("rule amount below a fen")
            << amount << 0.004 << 1 << QStringList { "CASH:CASH:100.00" } << qint64(0);
        // Without a rule nothing is earned, whatever was paid.
        QTest::newRow("no rule") << int(PaymentHeadCreateRequest::NoPointRule) << 10.0 << 1
                                 << QStringList { "CASH:CASH:100.00" } << qint64(0);
        // A zero cash line earns nothing, even under the time rule.
        QTest::newRow("nothing paid")
            << time << 50.0 << 5 << QStringList { "CASH:CASH:0" } << qint64(0);
        // 1 point per fen on 30 million yuan: beyond a 32-bit count.
        QTest::newRow("large sale")
            << amount << 0.01 << 1 << QStringList { "BANK:BANK:30000000.00" } << qint64(3000000000);
    }
    // Only addLines runs before the checks, so adding lines alone recomputes earnedPoint, and the
    // head's addPoint must equal it.
    void earnedPoints()
    {
        QFETCH(int, ruleType);
        QFETCH(double, ruleAmount);
        QFETCH(int, rulePoint);
        QFETCH(QStringList, lines);
        QFETCH(qint64, points);

        PaymentHeadCreateRequest payment;
        payment.pointRuleType = ruleType;
        payment.pointRuleAmount = Money::fromYuan(ruleAmount);
        payment.pointRulePoint = rulePoint;
        addLines(payment, lines);
        QCOMPARE(payment.earnedPoint, points);
        QCOMPARE(payment.paymentHead.getAddPoint(), double(points));
    }

    void findLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("byMethod"); // findUnrefundedLine, else findLineByType
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("found"); // index of the line found, -1 for none

        // In banks, index 1 is the first BANK line, which both finders should return.
        const QStringList banks { "CASH:CASH:10.00", "BANK:BANK:5.00", "BANK:BANK:7.00" };
        QTest::newRow("first of a type") << banks << false << "BANK" << 1;
        QTest::newRow("type not there") << banks << false << "MALL" << -1;
        // findLineByType returns the first line of the type even when its amount is 0.
        QTest::newRow("zero-amount line by type")
            << QStringList { "POINT:NONE:0", "POINT:NONE:3.00" } << false << "POINT" << 0;
        // findUnrefundedLine passes over the zero-amount line and takes the 0.01 one, so one fen
        // is enough to count as money taken.
        QTest::newRow("amount 0.01 is money taken")
            << QStringList { "THIRD_PAY:ALIPAY:0", "THIRD_PAY:ALIPAY:0.01" } << true << "ALIPAY"
            << 1;
        // Both the line given back in full and its negative reversal are passed over, so the 5.00
        // line at index 2 is found.
        QTest::newRow("refunded line skipped") << QStringList { "THIRD_PAY:ALIPAY:20.00:20.00",
            "THIRD_PAY:ALIPAY:-20.00", "THIRD_PAY:ALIPAY:5.00" }
                                               << true << "ALIPAY" << 2;
        // A line given back by 0.01 counts as refunded and is not found, while 0.004, under a fen,
        // leaves it unrefunded.
        QTest::newRow("refunded by 0.01")
            << QStringList { "THIRD_PAY:WECHAT:20.00:0.01" } << true << "WECHAT" << -1;
        QTest::newRow("return below 0.01 is not refunded")
            << QStringList { "THIRD_PAY:WECHAT:20.00:0.004" } << true << "WECHAT" << 0;
        // With only a paid-back line and its reversal there is nothing left to find.
        QTest::newRow("payment and its reversal")
            << QStringList { "THIRD_PAY:ALIPAY:20.00:20.00", "THIRD_PAY:ALIPAY:-20.00" } << true
            << "ALIPAY" << -1;
        QTest::newRow("another method")
            << QStringList { "THIRD_PAY:ALIPAY:5.00" } << true << "WECHAT" << -1;
        QTest::newRow("bank by method") << banks << true << "BANK" << 1;
    }
    // owned records the pointers before the query, and owned.value yields nullptr for index -1, so
    // a "none" row compares against nullptr.
    void findLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, byMethod);
        QFETCH(QString, key);
        QFETCH(int, found);

        PaymentHeadCreateRequest payment;
        addLines(payment, lines);
        const QVector<PaymentLineCreateRequest *> owned = payment.getPaymentLinePtrs();
        PaymentLineCreateRequest *line
            = byMethod ? payment.findUnrefundedLine(key) : payment.findLineByType(key);
        QCOMPARE(line, owned.value(found, nullptr));
        QCOMPARE(payment.getPaymentLinePtrs(), owned); // a query changes nothing
    }

    void hasOrdinaryPayment_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("ordinary");

        // With no lines there is no ordinary payment.
        QTest::newRow("no lines") << QStringList() << false;
        // Tickets, points, amount discounts and rounding are not ordinary payments, alone or
        // together.
        QTest::newRow("discount-like kinds only") << QStringList { "TICKET:NONE:10.00",
            "POINT:NONE:5.00", "DISCOUNT_BY_AMOUNT:NONE:1.00", "ROUND:NONE:-0.50" }
                                                  << false;
        // Each of the six money types with its own method counts, one row per type, named by the
        // type.
        for (const char *type : { "CASH", "BANK", "CARD", "MALL", "TAKEOUT", "OTHER" }) {
            QTest::addRow("%s", type)
                << QStringList { QStringLiteral("%1:%1:1.00").arg(type) } << true;
        }
        // A bank line still counts after being given back, while a wallet line given back and
        // reversed does not.
        QTest::newRow("refunded bank")
            << QStringList { "BANK:BANK:20.00:20.00", "BANK:BANK:-20.00" } << true;
        QTest::newRow("refunded wallet")
            << QStringList { "THIRD_PAY:ALIPAY:20.00:20.00", "THIRD_PAY:ALIPAY:-20.00" } << false;
        QTest::newRow("wechat") << QStringList { "THIRD_PAY:WECHAT:20.00" } << true;
        // A cash line counts even with amount 0, unlike the zero wallet line the finder skips.
        QTest::newRow("zero cash line") << QStringList { "CASH:CASH:0" } << true;
    }
    void hasOrdinaryPayment()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, ordinary);

        PaymentHeadCreateRequest payment;
        addLines(payment, lines);
        QCOMPARE(payment.hasOrdinaryPayment(), ordinary);
    }

    void methodSums_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("alipay");
        QTest::addColumn<double>("wechat");
        QTest::addColumn<double>("bank");
        QTest::addColumn<double>("money");

        // A payment and its reversal net every sum to 0.
        QTest::newRow("payment and its reversal")
            << QStringList { "THIRD_PAY:ALIPAY:20.00:20.00", "THIRD_PAY:ALIPAY:-20.00" } << 0.0
            << 0.0 << 0.0 << 0.0;
        // Bank sums to 0.30 in fen; money paid covers cash, mall, bank and both wallets, 10.00 +
        // 1.00 + 0.30 + 20.00 + 5.50 = 36.80, and leaves out card, ticket and takeout.
        QTest::newRow("every kind") << QStringList { "THIRD_PAY:ALIPAY:20.00",
            "THIRD_PAY:WECHAT:5.50", "BANK:BANK:0.10", "BANK:BANK:0.20", "CASH:CASH:10.00",
            "MALL:MALL:1.00", "CARD:CARD:50.00", "TICKET:NONE:3.00", "TAKEOUT:TAKEOUT:2.00" }
                                    << 20.0 << 5.5 << 0.3 << 36.8;
    }
    void methodSums()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, alipay);
        QFETCH(double, wechat);
        QFETCH(double, bank);
        QFETCH(double, money);

        PaymentHeadCreateRequest payment;
        addLines(payment, lines);
        QCOMPARE(payment.getAlipayAmount(), alipay);
        QCOMPARE(payment.getWechatAmount(), wechat);
        QCOMPARE(payment.getBankPaidAmount(), bank);
        QCOMPARE(payment.getMoneyPaidAmount(), money);
    }

    void removals_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("byMethod"); // removeUnrefundedLine, else removeLinesByType
        QTest::addColumn<QString>("key");
        // kept lists indexes into the original lines in order, so both the expected pointers and
        // the kept specs are rebuilt from it.
        QTest::addColumn<QList<int>>("kept"); // indexes of the lines that stay

        // removeUnrefundedLine removes only the first unrefunded ALIPAY line and leaves the later
        // 5.00 one.
        QTest::newRow("unrefunded: only the first")
            << QStringList { "THIRD_PAY:ALIPAY:10.00", "CASH:CASH:1.00", "THIRD_PAY:ALIPAY:5.00" }
            << true << "ALIPAY" << QList<int> { 1, 2 };
        // The refunded line and its reversal are not candidates, so the 5.00 line at index 2 goes
        // instead.
        QTest::newRow("unrefunded: refunded pair stays") << QStringList {
            "THIRD_PAY:ALIPAY:10.00:10.00", "THIRD_PAY:ALIPAY:-10.00", "THIRD_PAY:ALIPAY:5.00"
        } << true << "ALIPAY" << QList<int> { 0, 1 };
        QTest::newRow("unrefunded: none")
            << QStringList { "THIRD_PAY:WECHAT:5.00" } << true << "ALIPAY" << QList<int> { 0 };
        // Removing TICKET takes the 10.00 and 3.00 lines but keeps the zero ticket and the ticket
        // given back.
        QTest::newRow("tickets: zero and refunded lines stay") << QStringList { "TICKET:NONE:10.00",
            "TICKET:NONE:0.00", "TICKET:NONE:5.00:5.00", "CASH:CASH:5.00",
            "TICKET:NONE:3.00" } << false << "TICKET" << QList<int> { 1, 2, 3 };
        // For POINT every line goes, the zero and the refunded ones too.
        QTest::newRow("points: every line goes")
            << QStringList { "POINT:NONE:0:0:100", "CASH:CASH:20.00", "POINT:NONE:5.00:5.00:500" }
            << false << "POINT" << QList<int> { 1 };
        QTest::newRow("round lines") << QStringList { "ROUND:NONE:-0.50", "CASH:CASH:9.50" }
                                     << false << "ROUND" << QList<int> { 1 };
        // A type that is not present removes nothing.
        QTest::newRow("type not there")
            << QStringList { "CASH:CASH:5.00" } << false << "MALL" << QList<int> { 0 };
    }
    void removals()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, byMethod);
        QFETCH(QString, key);
        QFETCH(QList<int>, kept);

        // A point rule, so that the recomputed points show too.
        PaymentHeadCreateRequest payment;
        setAmountRule(payment, 1.0, 1);
        addLines(payment, lines);
        // before keeps the original pointers, so the survivors are shown to be the same objects,
        // in their original order.
        const QVector<PaymentLineCreateRequest *> before = payment.getPaymentLinePtrs();
        if (byMethod)
            payment.removeUnrefundedLine(key);
        else
            payment.removeLinesByType(key);

        QVector<PaymentLineCreateRequest *> expected;
        QStringList keptSpecs;
        for (int index : kept) {
            expected.append(before.at(index));
            keptSpecs.append(lines.at(index));
        }
        QCOMPARE(payment.getPaymentLinePtrs(), expected);

        // The totals are those of the kept lines alone.
        PaymentHeadCreateRequest fresh;
        setAmountRule(fresh, 1.0, 1);
        addLines(fresh, keptSpecs);
        // Equal params and points against an aggregate built from the kept specs alone show that
        // removal recomputes both the head and the points.
        QCOMPARE(payment.paymentHead.params, fresh.paymentHead.params);
        QCOMPARE(payment.earnedPoint, fresh.earnedPoint);
    }

    // Removing the point payment makes the money earn points again.
    void removingPointsRestoresEarning()
    {
        PaymentHeadCreateRequest payment;
        setAmountRule(payment, 10.0, 1);
        // While the POINT line is present the 45.00 cash earns 0; after its removal 45.00 / 10.00
        // gives 4, and pointUsed drops back to 0.
        addLines(payment, { "POINT:NONE:5.00:0:500", "CASH:CASH:45.00" });
        QCOMPARE(payment.earnedPoint, qint64(0));
        payment.removeLinesByType(QStringLiteral("POINT"));
        QCOMPARE(payment.earnedPoint, qint64(4));
        QCOMPARE(payment.paymentHead.getAddPoint(), 4.0);
        QCOMPARE(payment.paymentHead.getPointUsed(), 0.0);
    }

    void linesOwnedAndCopied()
    {
        PaymentHeadCreateRequest payment;
        auto *cash = makeLine(QStringLiteral("CASH:CASH:10.00"));
        payment.addPaymentLine(cash);
        // Adding a null pointer adds nothing, so only cash is listed.
        payment.addPaymentLine(nullptr);
        QCOMPARE(payment.getPaymentLinePtrs(), QVector<PaymentLineCreateRequest *> { cash });

        // A line changed in place shows in the pointers, not in earlier copies, and in the totals
        // once they are recomputed.
        const QVector<PaymentLineCreateRequest> copies = payment.getPaymentLines();
        // The change goes through the pointer the aggregate holds, so copies taken earlier keep
        // 10.00.
        cash->setAmount(Money::fromYuan(12.0));
        QCOMPARE(copies.value(0).getAmount(), 10.0);
        QCOMPARE(payment.getPaymentLines().value(0).getAmount(), 12.0);
        // The head still shows 10.00 until updatePaymentTotals runs, because a line changed in
        // place does not update the totals by itself.
        QCOMPARE(payment.paymentHead.getCashAmount(), 10.0);
        payment.updatePaymentTotals();
        QCOMPARE(payment.paymentHead.getCashAmount(), 12.0);
    }

    void newAndCleared()
    {
        PaymentHeadCreateRequest payment;
        // A new aggregate is a sale with no lines, zero amounts, no rule and empty head params,
        // but with its method name already set.
        QVERIFY(!payment.isRefund);
        QCOMPARE(payment.oddAmount, 0.0);
        QCOMPARE(payment.receivableAmount, 0.0);
        QCOMPARE(payment.earnedPoint, qint64(0));
        QCOMPARE(payment.pointRuleType, int(PaymentHeadCreateRequest::NoPointRule));
        QVERIFY(payment.paymentHead.params.isEmpty());
        QCOMPARE(payment.paymentHead.method, QStringLiteral("api.retail.paymentHead.create"));
        QVERIFY(payment.getPaymentLinePtrs().isEmpty());

        // Pay again: the lines and the head go, the order's amount, refund flag and rule stay.
        payment.receivableAmount = Money::fromYuan(-50.0);
        payment.setRefund();
        setAmountRule(payment, 10.0, 2);
        addLines(payment, { "CASH:CASH:-20.00", "BANK:BANK:-10.00" });
        payment.oddAmount = Money::fromYuan(1.5);
        // A refund of -30.00 under 2 points per 10.00 makes -3 steps × 2 = -6 points.
        QCOMPARE(payment.earnedPoint, qint64(-6));
        payment.clear();

        // clear empties the lines and all head params, addPoint included, and resets oddAmount and
        // earnedPoint.
        QVERIFY(payment.getPaymentLinePtrs().isEmpty());
        QVERIFY(!payment.paymentHead.hasValue(QStringLiteral("addPoint")));
        QVERIFY(payment.paymentHead.params.isEmpty());
        QCOMPARE(payment.paymentHead.method, QStringLiteral("api.retail.paymentHead.create"));
        QCOMPARE(payment.oddAmount, 0.0);
        QCOMPARE(payment.earnedPoint, qint64(0));
        QVERIFY(payment.isRefund);
        QCOMPARE(payment.receivableAmount, -50.0);
        QCOMPARE(payment.pointRuleType, int(PaymentHeadCreateRequest::AmountRule));
        QCOMPARE(payment.pointRuleAmount, 10.0);
        QCOMPARE(payment.pointRulePoint, 2);
        // With no lines left, the remaining is the whole -50.00 receivable, -5000 fen, with the
        // refund flag still in force.
        QCOMPARE(payment.getRemainingFen(true, QString(), QString()).fen(), qint64(-5000));
    }
};

POS_TEST_GUILESS_MAIN(TestPaymentHead)
#include "tst_paymenthead.moc"
