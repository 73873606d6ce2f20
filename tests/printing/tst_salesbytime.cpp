// The sales-by-time printout on the virtual "POS58" printer (W = 181), read back: the head, at
// most eleven rows each under its own rule, the display texts as the report shows them, the three
// columns, and the rows read from the report's tree.
#include "app/startup.h"
#include "config/PosConfig.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SalesByTimeReport.h"
#include "support/checkoutfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

// The file's header gives this printer W = 181, the width layout passes to columnSpans.
const QString PRINTER = QStringLiteral("POS58");

// Row i holds item number "A<i>", a name with suffix i, and quantity i as text: i = 3 gives {"A3",
// name+"3", "3"}. A count of 0 gives an empty vector.
QVector<SaleByTimeRow> rows(int count)
{
    QVector<SaleByTimeRow> result;
    for (int i = 1; i <= count; ++i)
        result.append(
            { QStringLiteral("A%1").arg(i), QStringLiteral("商品%1").arg(i), QString::number(i) });
    return result;
}

} // namespace

// init fixes the bench clock and the shop and clerk names that make up the head lines rowCount
// compares. Each test prints through SlipPrinting::current() or the tree overload and reads the
// PDF back.
class TestSalesByTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installApplicationFont(*qApp); }

    void init()
    {
        // This date and time is exactly what appears on the print-time line in rowCount; changing
        // one means changing the other.
        m_bench.reset(new SlipBench(QDateTime(QDate(2024, 5, 2), QTime(8, 0, 1))));
        // Sets the shop and clerk names printed on the head's shop and maker lines.
        SlipBench::useShopAndClerk(QStringLiteral("一号店"), QStringLiteral("王五"));
    }
    void cleanup() { m_bench.reset(); }

    // The printout is a short extract: eleven rows at most, each under its own rule.
    void rowCount_data()
    {
        // 11 rows sit exactly at the cap. 0 rows leaves the head and the column captions with no
        // rule after them.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("printed");
        QTest::newRow("25 rows") << 25 << 11;
        QTest::newRow("11 rows") << 11 << 11;
        QTest::newRow("3 rows") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
    }
    // The column-caption line follows the head with no rule in between. Each printed row is
    // preceded by its own rule, and no rule closes the list.
    void rowCount()
    {
        QFETCH(int, count);
        QFETCH(int, printed);
        QVERIFY(SlipPrinting::current().printSaleByTimeReport(PRINTER, rows(count)));
        const QStringList lines = slipLines(m_bench->target.lastJob());
        QStringList expected { "零售销售情况", "门店:一号店", "制单员:王五",
            "打印时间:2024-05-02 08:00:01", "货号 名称 数量" };
        // For printed = 3 this appends "---", "A1 商品1 1", "---", "A2 商品2 2", "---", "A3 商品3 3".
        for (int i = 1; i <= printed; ++i)
            expected << "---" << QStringLiteral("A%1 商品%1 %1").arg(i);
        QCOMPARE(lines, expected);
    }

    // 57, 57 and 54 pixels from x 0, 56 and 112; the title at 17 points whatever the base size.
    void layout()
    {
        // "fontSzie" is the key as the config holds it. Its value 10 is the base size the 17/10
        // title ratio is measured against.
        CheckoutFixtures::usePosConfig(
            QJsonObject { { "mainPrint", QJsonObject { { "fontSzie", 10 } } } });
        // Together with its width, the third column's left edge puts its right edge at 112 + 54 =
        // 166, the edge the quantity is checked against.
        const QVector<ColumnSpan> columns = columnSpans(181, { 3.2, 3.2, 3 });
        QCOMPARE(columns.at(1).left, 56);
        QCOMPARE(columns.at(2).left, 112);
        QCOMPARE(columns.at(2).width, 54);

        QVERIFY(
            SlipPrinting::current().printSaleByTimeReport(PRINTER, { { "A1", "拿铁", "2.5" } }));
        // Positions from columnSpans are multiplied by 0.75 before they are compared with these
        // word boxes, within 1.5.
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        const QRectF number = wordBox(words, "A1");
        const QRectF name = wordBox(words, "拿铁");
        const QRectF quantity = wordBox(words, "2.5");
        // wordBox gives a null rectangle for a word it cannot find. Checking here makes a missing
        // word fail before any position is compared.
        QVERIFY(!number.isNull() && !name.isNull() && !quantity.isNull());
        // The item number starts at the left edge, the name at its column's left edge, and the
        // quantity ends at its column's right edge.
        QVERIFY2(number.left() < 1, qPrintable(QString::number(number.left())));
        QVERIFY2(qAbs(name.left() - 56 * 0.75) < 1.5, qPrintable(QString::number(name.left())));
        QVERIFY2(qAbs(quantity.right() - 166 * 0.75) < 1.5,
            qPrintable(QString::number(quantity.right())));

        const qreal title = wordBox(words, "零售销售情况").height();
        const qreal shop = wordBox(words, "门店:一号店").height();
        QVERIFY2(qAbs(title / shop - 17.0 / 10) < 0.15,
            qPrintable(QStringLiteral("%1 %2").arg(title).arg(shop)));
    }

    // The rows are the display texts of the tree's first three columns, top-level items only.
    void rowsFromTheTree()
    {
        // Five columns and a child row: the expected rows show that only the first three columns
        // and only top-level items are read.
        QTreeWidget tree;
        tree.setColumnCount(5);
        auto *first = new QTreeWidgetItem(QStringList { "A1", "拿铁", "2.5", "饮料", "门店" });
        first->addChild(new QTreeWidgetItem(QStringList { "C1", "子行", "9" }));
        tree.addTopLevelItem(first);
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList { "B2", "果汁", "12" }));

        RecordingSlipPrinting recording;
        // The static overload takes the tree and goes through the slip interface, so the recording
        // catches it and no PDF job is made.
        QVERIFY(ReceiptPrinter::printSaleByTimeReport(PRINTER, &tree));
        QCOMPARE(recording.slips(), QStringList { "printSaleByTimeReport" });
        QStringList seen;
        for (const SaleByTimeRow &row : recording.calls.first().saleRows)
            seen << row.itemNumber + "|" + row.name + "|" + row.quantity;
        QCOMPARE(seen, (QStringList { "A1|拿铁|2.5", "B2|果汁|12" }));
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

    // An unknown printer makes the call fail with a critical message and no job.
    void printerThatCannotOpen()
    {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("打印机 Gone 无法打开"));
        QVERIFY(!SlipPrinting::current().printSaleByTimeReport("Gone", rows(2)));
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

private:
    // Replaced in init with the fixed clock and released in cleanup.
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestSalesByTime)

#include "tst_salesbytime.moc"
