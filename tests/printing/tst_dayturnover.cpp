// The day-turnover printout on the virtual "POS58" printer (W = 181), read back: the head with the
// average per order, the thirteen amount rows in their two columns, the shop's address switch,
// and the call through the slip interface.
#include "app/startup.h"
#include "printing/DayTurnover.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "support/checkoutfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// The virtual printer every print in this file goes to; the bench's target records its jobs.
const QString PRINTER = QStringLiteral("POS58");

// 100 revenue over 3 orders gives the head's average of 33.33; "takeout" belongs to none of the
// thirteen expected amount rows.
const QJsonObject SUMMARY { { "orderTime", "2024-05-01" }, { "orderCount", 3 },
    { "revenueAmount", 100 }, { "prefeAmount", 12.5 }, { "discount", 2 }, { "ticket", 3 },
    { "point", 4 }, { "wipe", 0.5 }, { "payAmount", 87.5 }, { "cash", 50 }, { "bank", 10 },
    { "card", 7.5 }, { "alipay", 8 }, { "wechat", 9 }, { "mall", 3 }, { "takeout", 66 } };

// The shop name is printed on the day's line; isPrintShopLocation decides whether the province,
// city and address follow as a last line joined without separators.
void useTerminal(bool withLocation)
{
    QJsonObject terminal = CheckoutFixtures::terminal();
    terminal.insert("shop", QJsonObject { { "name", "一号店" } });
    terminal.insert("template", QJsonObject { { "isPrintShopLocation", withLocation } });
    terminal.insert("location",
        QJsonObject { { "provinceName", "上海市" }, { "cityName", "上海市" },
            { "address", "世纪大道100号" } });
    CheckoutFixtures::useTerminal(terminal);
}

} // namespace

class TestDayTurnover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installApplicationFont(*qApp); }

    void init()
    {
        // A fixed clock keeps the print-time line comparable exactly.
        m_bench.reset(new SlipBench(QDateTime(QDate(2024, 5, 2), QTime(8, 0, 1))));
        // Each test starts with the address line switched off.
        useTerminal(false);
    }
    void cleanup() { m_bench.reset(); }

    void averagePerOrder_data()
    {
        QTest::addColumn<double>("revenue");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("average");
        // The average is revenue over orders to two decimals: 100 / 3 = 33.333 gives "33.33", and
        // -20 / 3 = -6.667 gives "-6.67".
        QTest::newRow("100 over 3") << 100.0 << 3 << "33.33";
        // Zero orders print "0.00" whatever the revenue, so no division by zero takes place.
        QTest::newRow("no orders") << 0.0 << 0 << "0.00";
        QTest::newRow("revenue without orders") << 25.0 << 0 << "0.00";
        QTest::newRow("a return day") << -20.0 << 3 << "-6.67";
    }
    void averagePerOrder()
    {
        QFETCH(double, revenue);
        QFETCH(int, orders);
        QFETCH(QString, average);
        QCOMPARE(::averagePerOrder(revenue, orders), average);
    }

    void printout()
    {
        QVERIFY(ReceiptPrinter::printDayTurnover(PRINTER, SUMMARY));
        QCOMPARE(m_bench->target.jobPrinters(), QStringList { PRINTER });
        QStringList lines;
        // simplified() collapses the padding that the two-column layout puts between label and
        // amount.
        for (const QString &line : pdfLines(m_bench->target.lastJob()))
            lines.append(line.simplified());
        const QStringList expected { "营业额时间：2024-05-01 一号店", "订单数量：3",
            "客单价：33.33", "打印时间：2024-05-02 08:00:01" };
        QCOMPARE(lines.mid(0, 4), expected);
        QVERIFY(lines.at(4).startsWith("-----"));
        // Each amount is printed with two decimals, so 12.5 becomes "12.50" and 0.5 becomes
        // "0.50".
        QCOMPARE(lines.mid(5),
            (QStringList { "应收金额： 100.00", "优惠金额： 12.50", "整单折让： 2.00",
                "优惠券： 3.00", "积分： 4.00", "抹零： 0.50", "实收金额： 87.50", "现金： 50.00",
                "银行卡： 10.00", "充值卡： 7.50", "支付宝： 8.00", "微信： 9.00",
                "商城卡： 3.00" }));
    }

    // Labels in 99 pixels from x 0, amounts right-aligned in 81 pixels from x 98; the shop's name
    // right-aligned on the day's line.
    void columnsOnFiftyEightMillimetres()
    {
        // The weights 5.5 and 4.5 split W = 181 into spans of 99 and 81 pixels; the second starts
        // at 98, one pixel inside the first.
        const QVector<ColumnSpan> columns = columnSpans(181, { 5.5, 4.5 });
        QCOMPARE(columns.at(0).left, 0);
        QCOMPARE(columns.at(0).width, 99);
        QCOMPARE(columns.at(1).left, 98);
        QCOMPARE(columns.at(1).width, 81);

        QVERIFY(ReceiptPrinter::printDayTurnover(PRINTER, SUMMARY));
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        const QRectF label = wordBox(words, "应收金额：");
        const QRectF amount = wordBox(words, "100.00");
        const QRectF shop = wordBox(words, "一号店");
        const QRectF day = wordBox(words, "营业额时间：2024-05-01");
        QVERIFY(!label.isNull() && !amount.isNull() && !shop.isNull() && !day.isNull());
        QVERIFY2(label.left() < 1, qPrintable(QString::number(label.left())));
        // PDF points are pixels times 0.75 (72 over 96 dpi), so the amount column's right end at
        // 98 + 81 = 179 pixels lies at 134.25 points.
        QVERIFY2(qAbs(amount.right() - (98 + 81) * 0.75) < 1.5,
            qPrintable(QString::number(amount.right())));
        QVERIFY2(qAbs(amount.top() - label.top()) < 1, "amount beside its label");
        // Right-aligned across the full width, the shop name ends at 181 × 0.75 = 135.75 points,
        // on the same baseline as the day.
        QVERIFY2(qAbs(shop.right() - 181 * 0.75) < 1.5 && qAbs(shop.top() - day.top()) < 1,
            qPrintable(QStringLiteral("%1 %2").arg(shop.right()).arg(shop.top())));
    }

    void missingValues()
    {
        // An empty summary still prints: the day stays blank, counts read 0, and every amount
        // reads 0.00.
        QVERIFY(ReceiptPrinter::printDayTurnover(PRINTER, QJsonObject()));
        const QStringList lines = pdfLines(m_bench->target.lastJob());
        QCOMPARE(lines.at(0).simplified(), QStringLiteral("营业额时间： 一号店"));
        // Compared without simplified(), these head rows carry no padding.
        QCOMPARE(lines.at(1), QStringLiteral("订单数量：0"));
        QCOMPARE(lines.at(2), QStringLiteral("客单价：0.00"));
        QCOMPARE(lines.last().simplified(), QStringLiteral("商城卡： 0.00"));
    }

    void shopLocation()
    {
        useTerminal(true);
        QVERIFY(ReceiptPrinter::printDayTurnover(PRINTER, SUMMARY));
        QCOMPARE(pdfLines(m_bench->target.lastJob()).last(),
            QStringLiteral("上海市上海市世纪大道100号"));
    }

    void throughTheSlipInterface()
    {
        RecordingSlipPrinting recording;
        // While a RecordingSlipPrinting exists, the call goes to it with the empty printer name
        // and the unchanged summary, and the PDF target receives no job.
        QVERIFY(ReceiptPrinter::printDayTurnover(QString(), SUMMARY));
        QCOMPARE(recording.slips(), QStringList { "printDayTurnover" });
        QCOMPARE(recording.calls.first().printerName, QString());
        QCOMPARE(recording.calls.first().summary, SUMMARY);
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

private:
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestDayTurnover)

#include "tst_dayturnover.moc"
