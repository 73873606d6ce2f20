// The stocktake sheet on the virtual "POS58" printer (W = 181), read back: the head with the
// first row's storeroom, the quantity held with its unit, the columns, and no sheet for no rows.
#include "app/startup.h"
#include "printing/InventorySheet.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "support/checkoutfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

const QString PRINTER = QStringLiteral("POS58");

// Wraps a JSON row as the report row that the sheet prints.
ItemBalanceReport stock(const QJsonObject &json)
{
    return ItemBalanceReport(json);
}

} // namespace

class TestInventorySheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installApplicationFont(*qApp);
        TestSetup::logToDailyFile();
    }

    void init()
    {
        m_bench.reset(new SlipBench(QDateTime(QDate(2024, 5, 2), QTime(8, 0, 1))));
        // The shop and clerk names appear in the sheet's head.
        SlipBench::useShopAndClerk(QStringLiteral("一号店"), QStringLiteral("王五"));
    }
    void cleanup() { m_bench.reset(); }

    void quantityText_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("printed");
        // 12.6 is rounded to 13, then a slash and the unit follow; a missing unit leaves the slash
        // bare and a missing quantity prints 0.
        QTest::newRow("rounded with its unit")
            << QJsonObject { { "quantityOnhand", 12.6 }, { "uom", "瓶" } } << "13/瓶";
        QTest::newRow("no unit") << QJsonObject { { "quantityOnhand", 12.6 } } << "13/";
        QTest::newRow("no quantity") << QJsonObject { { "uom", "瓶" } } << "0/瓶";
    }
    void quantityText()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, printed);
        QCOMPARE(stockQuantityText(stock(row)), printed);
    }

    // Rows from two storerooms print under the first row's.
    void sheet()
    {
        // The second row has no quantity and a different storeroom; the head names only 一号库, the
        // first row's storeroom.
        QVERIFY(ReceiptPrinter::printInventory(PRINTER,
            { stock({ { "number", "A1" }, { "name", "可乐" }, { "storeroomName", "一号库" },
                  { "uom", "瓶" }, { "quantityOnhand", 12.6 } }),
                stock({ { "number", "B2" }, { "name", "薯片" }, { "storeroomName", "二号库" },
                    { "uom", "袋" } }) }));
        QCOMPARE(m_bench->target.jobPrinters(), QStringList { PRINTER });
        const QStringList lines = slipLines(m_bench->target.lastJob());
        // At 17 points the title wraps on 58 mm paper; the narrow heads run into each other.
        QCOMPARE(lines.mid(0, 2).join(QString()), QStringLiteral("门店库存盘点清单"));
        // Spaces are removed because the column heads run into one another on narrow paper.
        QCOMPARE(QString(lines.at(6)).remove(' '), QStringLiteral("货号名称系统数量实盘数量"));
        QCOMPARE(lines.mid(2, 4),
            (QStringList {
                "门店:一号店", "库房名称:一号库", "制单员:王五", "打印时间:2024-05-02 08:00:01" }));
        // Every row is preceded by a rule; the second row prints 0/袋 for its missing quantity.
        QCOMPARE(lines.mid(7), (QStringList { "---", "A1 可乐 13/瓶", "---", "B2 薯片 0/袋" }));
    }

    // Rows in four columns of 45 pixels from x 0, 44, 88 and 132 (the fourth left empty).
    void columnsOnFiftyEightMillimetres()
    {
        QVector<int> lefts;
        // Four equal weights split 181 pixels into 45-pixel columns starting 44 apart, so
        // neighbouring spans overlap by one pixel.
        for (const ColumnSpan &column : columnSpans(181, { 2.5, 2.5, 2.5, 2.5 })) {
            QCOMPARE(column.width, 45);
            lefts.append(column.left);
        }
        QCOMPARE(lefts, (QVector<int> { 0, 44, 88, 132 }));

        QVERIFY(ReceiptPrinter::printInventory(PRINTER,
            { stock({ { "number", "A1" }, { "name", "可乐" }, { "uom", "瓶" },
                { "quantityOnhand", 13 } }) }));
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        const QRectF number = wordBox(words, "A1");
        const QRectF name = wordBox(words, "可乐");
        const QRectF quantity = wordBox(words, "13/瓶");
        QVERIFY(!number.isNull() && !name.isNull() && !quantity.isNull());
        QVERIFY2(number.left() < 1, qPrintable(QString::number(number.left())));
        // The name begins at 44 × 0.75 = 33 points; the quantity sits right-aligned in the third
        // column, which ends at 88 + 45 = 133 pixels, or 99.75 points.
        QVERIFY2(qAbs(name.left() - 44 * 0.75) < 1.5, qPrintable(QString::number(name.left())));
        QVERIFY2(qAbs(quantity.right() - 133 * 0.75) < 1.5,
            qPrintable(QString::number(quantity.right())));
    }

    void noRowsNoSheet()
    {
        // An empty list returns false, starts no job and logs the reason instead.
        QVERIFY(!ReceiptPrinter::printInventory(PRINTER, {}));
        QCOMPARE(m_bench->target.jobCount(), 0);
        QVERIFY(m_bench->env.logBytes().contains("库存盘点清单没有商品"));
    }

    void throughTheSlipInterface()
    {
        RecordingSlipPrinting recording;
        // The single row reaches the recorder as it is, and no PDF job is made.
        QVERIFY(ReceiptPrinter::printInventory(QString(), { stock({ { "number", "A1" } }) }));
        QCOMPARE(recording.slips(), QStringList { "printInventory" });
        QCOMPARE(recording.calls.first().stockRows.size(), 1);
        QCOMPARE(recording.calls.first().stockRows.first().getNumber(), QStringLiteral("A1"));
        QCOMPARE(m_bench->target.jobCount(), 0);
    }

private:
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestInventorySheet)

#include "tst_inventorysheet.moc"
