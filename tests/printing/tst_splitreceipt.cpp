// The split receipt printed to PDF on a virtual 58 mm printer and read back: the head, the lines
// of each separate order grouped and closed by their marker, coupon lines, and the column heads
// right under the rule.
#include "app/startup.h"
#include "config/PosConfig.h"
#include "printing/ReceiptPrinter.h"
#include "support/checkoutfixtures.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The printer name every test prints to. The job is then read back from the bench's target with
// lastJob().
const QString PRINTER = QStringLiteral("POS58");
// These bill settings name items by their full name. The tests expect each item line to begin with
// the itemName set in line(), and head() copies this object before adding its head flags.
const QJsonObject NAMED { { "itemNameType", "GOODS_FULL_NAME" } };

// A line named after its part, e.g. "A1"; part 0 belongs to no separate order.
OrderLineCreateRequest line(const QString &name, int part, const QJsonObject &extra = {})
{
    // The defaults keep a line consistent: quantity 2 at 5 gives amount 10.
    QJsonObject json { { "itemName", name }, { "pricingMethod", "QUANTITY" }, { "quantity", 2 },
        { "unitPrice", 5 }, { "listPrice", 5 }, { "amount", 10 } };
    // Part 0 leaves the key out entirely rather than writing "0".
    if (part != 0)
        json.insert("separateOrderLineId", QString::number(part));
    // insert replaces existing keys, so extra wins over both the defaults and the part. For
    // example, quantity 3 replaces 2, and grouping passes its ids through here unchanged, even
    // "x1".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return OrderLineCreateRequest(json);
}

// Every receipt carries the same order number and order time, and the head rows expect these in
// the printed head.
ReceiptPrinter receiptOf(const QVector<OrderLineCreateRequest> &lines)
{
    ReceiptPrinter receipt;
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024050100021"));
    head.setOrderTime(QStringLiteral("2024-05-01 11:00:00"));
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    return receipt;
}

// The printed lines (slipLines) with a group's closing rule as "marker".
QStringList normalised(const QStringList &lines)
{
    // The pattern is static, so it is built once. The plain closing rule "---" has no 分单 at its
    // end and stays as it is.
    static const QRegularExpression marker(QStringLiteral("^-{3,}.*分单$"));
    QStringList result;
    for (const QString &text : lines)
        result.append(marker.match(text).hasMatch() ? QStringLiteral("marker") : text);
    return result;
}

// What follows the column heads: lines as their names, markers, coupon lines, up to the rule.
QStringList body(const QStringList &lines)
{
    // indexOf gives -1 when the heads are missing. The heads >= 0 test then skips the loop, so the
    // result is empty and the comparison fails instead of reading the slip from its top.
    const int heads = lines.indexOf(QStringLiteral("商品名称 数量"));
    QStringList part;
    for (int i = heads + 1; heads >= 0 && i < lines.size(); ++i) {
        if (lines.at(i) == QLatin1String("---"))
            break;
        // Only the text before the first space is kept, so "果汁 3" gives "果汁". A line with no
        // space, such as "marker" or "满10减2:-2.00", stays whole.
        part.append(lines.at(i).section(QLatin1Char(' '), 0, 0));
    }
    return part;
}

} // namespace

class TestSplitReceipt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installApplicationFont(*qApp); }

    // init and cleanup run around every test function and every data row. Each print therefore
    // goes to a fresh bench, and lastJob() is that row's job.
    void init() { m_bench.reset(new SlipBench); }
    void cleanup() { m_bench.reset(); }

    void grouping_data()
    {
        QTest::addColumn<bool>("separateLines");
        QTest::addColumn<QStringList>("cart"); // "name" or "name:separateOrderLineId"
        QTest::addColumn<QStringList>("printed");

        // Separate lines move ahead of the plain ones and keep their cart order. A marker closes
        // each run of one id, and P follows.
        QTest::newRow("separate orders first, each closed")
            << true << QStringList { "P", "A1:901", "A2:901", "B1:902" }
            << QStringList { "A1", "A2", "marker", "B1", "marker", "P" };
        // Ids are not merged: 901, 902, 901 makes three runs, so A2 gets its own marker after B1.
        QTest::newRow("cart order kept within the separate lines")
            << true << QStringList { "A1:901", "B1:902", "A2:901" }
            << QStringList { "A1", "marker", "B1", "marker", "A2", "marker" };
        QTest::newRow("no separate order, no marker")
            << true << QStringList { "P", "Q" } << QStringList { "P", "Q" };
        QTest::newRow("separate lines off: cart order, no marker")
            << false << QStringList { "P", "A1:901", "B1:902" } << QStringList { "P", "A1", "B1" };
        // "x1" is not a number, so that line goes with the plain ones after the separate order.
        QTest::newRow("an id that is no number belongs to no part")
            << true << QStringList { "P:x1", "A1:901" } << QStringList { "A1", "marker", "P" };
    }
    void grouping()
    {
        QFETCH(bool, separateLines);
        QFETCH(QStringList, cart);
        QFETCH(QStringList, printed);
        // The config is set from the row before printing. When it is false, the cart order prints
        // as it is.
        CheckoutFixtures::usePosConfig(QJsonObject { { "isEnableSeparateLine", separateLines } });
        QVector<OrderLineCreateRequest> lines;
        for (const QString &entry : cart) {
            // section(':', 1) is the text after the first colon, or empty when there is none. An
            // empty part adds no key at all instead of an empty id.
            const QString part = entry.section(QLatin1Char(':'), 1);
            lines.append(line(entry.section(QLatin1Char(':'), 0, 0), 0,
                part.isEmpty() ? QJsonObject() : QJsonObject { { "separateOrderLineId", part } }));
        }
        ReceiptPrinter receipt = receiptOf(lines);
        QVERIFY(receipt.printSplitReceipt(PRINTER, NAMED));
        const QStringList text = normalised(slipLines(m_bench->target.lastJob()));
        QCOMPARE(body(text), printed);
        // The closing rule follows the last line.
        QCOMPARE(text.last(), QStringLiteral("---"));

        // The record keeps the printed order for the next printer.
        QStringList kept;
        for (const OrderLineCreateRequest &orderLine : qAsConst(receipt.orderLines))
            kept.append(orderLine.getItemName());
        // Markers are not order lines, so they leave the expected list first; the first row
        // becomes A1, A2, B1, P.
        printed.removeAll(QStringLiteral("marker"));
        QCOMPARE(kept, printed);
    }

    // Quantities only, and the coupon's price change under its line.
    void quantityAndCoupon()
    {
        // listPrice 10 sits above unitPrice 8, with quantity 3. The expected coupon line shows
        // -2.00, the one-unit gap 8 − 10, not three times it.
        ReceiptPrinter receipt = receiptOf({ line("果汁", 0,
            { { "quantity", 3 }, { "unitPrice", 8 }, { "listPrice", 10 },
                { "promotionObjectId", "55" }, { "promotionObjectType", "COUPON_ENTITY" },
                { "promotionObjectName", "满10减2" } }) });
        QVERIFY(receipt.printSplitReceipt(PRINTER, NAMED));
        const QStringList text = normalised(slipLines(m_bench->target.lastJob()));
        const int heads = text.indexOf("商品名称 数量");
        // heads > 0 also requires a head above the column heads. On failure the whole slip is
        // printed.
        QVERIFY2(heads > 0, qPrintable(text.join('\n')));
        // No marker appears, since the line has no separate order.
        QCOMPARE(text.mid(heads + 1), (QStringList { "果汁 3", "满10减2:-2.00", "---" }));
    }

    void head_data()
    {
        QTest::addColumn<QJsonObject>("bill");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("print time only")
            << NAMED << QStringList { "打印时间：2024-05-01 12:34:56" };
        // This is a copy of NAMED, so the item name setting stays. Title, number and order time
        // print in that order above the print time.
        QJsonObject full = NAMED;
        full.insert("billTitle", "一号店");
        full.insert("isBillNumber", true);
        full.insert("isBillTime", true);
        QTest::newRow("title, number and order time")
            << full
            << QStringList { "一号店", "小票单号: 2024050100021", "订单时间：2024-05-01 11:00:00",
                   "打印时间：2024-05-01 12:34:56" };
    }
    void head()
    {
        QFETCH(QJsonObject, bill);
        QFETCH(QStringList, expected);
        ReceiptPrinter receipt = receiptOf({ line("P", 0) });
        QVERIFY(receipt.printSplitReceipt(PRINTER, bill));
        const QStringList text = normalised(slipLines(m_bench->target.lastJob()));
        // Appending the rule and the column heads checks that nothing lies between the head and
        // the rule, or between the rule and the heads.
        expected << "---"
                 << "商品名称 数量";
        QCOMPARE(text.mid(0, expected.size()), expected);
    }

    // The heads sit right under the rule; the first line starts 5 pixels lower than that.
    void headsDirectlyUnderTheRule()
    {
        ReceiptPrinter receipt = receiptOf({ line("P", 0) });
        QVERIFY(receipt.printSplitReceipt(PRINTER, NAMED));
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        QRectF rule;
        for (const PdfWord &word : words) {
            // The break keeps the first such word, the rule above the column heads, not the
            // closing rule.
            if (word.text.startsWith("-----")) {
                rule = word.box;
                break;
            }
        }
        const QRectF heads = wordBox(words, "商品名称");
        const QRectF first = wordBox(words, "P");
        // rule stays a null QRectF when no rule word is found.
        QVERIFY(!rule.isNull() && !heads.isNull() && !first.isNull());
        // Both gaps are taken the same way, so their difference is the extra spacing. For example,
        // 2.0 under the rule and 5.75 under the heads leave 3.75, which is 5 × 0.75, within the
        // tolerance of 1.
        const qreal underRule = heads.top() - rule.bottom();
        const qreal underHeads = first.top() - heads.bottom();
        QVERIFY2(qAbs(underHeads - underRule - 5 * 0.75) < 1,
            qPrintable(QStringLiteral("%1 %2").arg(underRule).arg(underHeads)));
    }

private:
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestSplitReceipt)

#include "tst_splitreceipt.moc"
