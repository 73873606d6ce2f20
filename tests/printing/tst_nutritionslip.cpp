// The nutrition slip printed to PDF on the virtual "POS58" printer (W = 181) and read back: the
// nutrient table and its number formats, missing values as zeros, and the QR code of the report
// link, decoded from the printed page, for both hosts and for values that need encoding.
#include "app/startup.h"
#include "core/deploy.h"
#include "printing/NutritionSlip.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

// The printer name passed to each print call; jobPrinters shows which printer each job went to.
const QString PRINTER = QStringLiteral("POS58");
// Put into the deployment settings by init; the report link uses the first host normally and the
// second in debug.
const QString PRODUCTION = QStringLiteral("report.shop.test");
const QString TESTING = QStringLiteral("report-test.shop.test:8443");

// A receipt holding only an order head: the order number printed at the slip's top and the
// reference id that becomes orderHeadId in the link.
ReceiptPrinter orderOf(const QString &referenceId)
{
    ReceiptPrinter receipt;
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024050100031"));
    head.setReferenceId(referenceId);
    receipt.setOrderHead(head);
    return receipt;
}

void logIn(const QString &tenantNumber)
{
    // The passport's tenantNumber is the one that goes into the report link.
    POS_App::instance()->setPassport(Passport(QJsonObject { { "tenantNumber", tenantNumber } }));
}

// Returns the first printed line that begins with the given text, with its runs of spaces
// collapsed so table cells read as one spaced line; a miss returns a marker naming the prefix,
// which then shows in the failed comparison.
QString simplifiedLine(const QStringList &lines, const QString &start)
{
    for (const QString &line : lines) {
        if (line.startsWith(start))
            return line.simplified();
    }
    return QStringLiteral("<no line %1>").arg(start);
}

} // namespace

class TestNutritionSlip : public QObject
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
        // Each test gets a fresh bench, whose target records only that test's print jobs.
        m_bench.reset(new SlipBench);
        // Both hosts are set, and tenant T01 logged in, before every test; single rows then
        // override one of them.
        Deploy::setValue(QStringLiteral("nutrition/reportHost"), PRODUCTION);
        Deploy::setValue(QStringLiteral("nutrition/reportTestHost"), TESTING);
        logIn(QStringLiteral("T01"));
    }
    void cleanup()
    {
        // reportLink turns debug on for one row and noCode changes the host; both are undone here
        // so the next test starts from production settings.
        POS_App::instance()->setDebug(false);
        Deploy::reset();
        m_bench.reset();
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("expected");
        // Amounts are rounded to the given number of decimals: 532.6 with 0 gives 533, 12.346 with
        // 2 gives 12.35, and 0 still prints its decimals.
        QTest::newRow("energy") << nutrientAmountText(532.6, 0) << "533";
        QTest::newRow("protein") << nutrientAmountText(12.346, 2) << "12.35";
        QTest::newRow("no value") << nutrientAmountText(0, 2) << "0.00";
        // Shares are fractions of daily intake printed as whole percent: 0.2549 is 25.49 and
        // prints 25%.
        QTest::newRow("share") << nutrientShareText(0.2549) << "25%";
        QTest::newRow("whole intake") << nutrientShareText(1.0) << "100%";
        QTest::newRow("no share") << nutrientShareText(0) << "0%";
    }
    void numberTexts()
    {
        QFETCH(QString, printed);
        QFETCH(QString, expected);
        QCOMPARE(printed, expected);
    }

    // At W = 181 the table's columns are 61, 39, 39 and 39 pixels and the code 125 pixels square.
    void sizesOnFiftyEightMillimetres()
    {
        // The weights total 10, so a column gets about its weight's tenth of 181: 181 × 0.34 ≈
        // 61.5 and 181 × 0.22 ≈ 39.8, and the expected widths are these rounded down.
        const QVector<ColumnSpan> columns = columnSpans(181, { 3.4, 2.2, 2.2, 2.2 });
        QVector<int> widths;
        QVector<int> lefts;
        for (const ColumnSpan &column : columns) {
            widths.append(column.width);
            lefts.append(column.left);
        }
        QCOMPARE(widths, (QVector<int> { 61, 39, 39, 39 }));
        // Each column starts one pixel before the previous one ends: 0 + 61 = 61, yet the second
        // starts at 60.
        QCOMPARE(lefts, (QVector<int> { 0, 60, 98, 136 }));
        QCOMPARE(nutritionCodeSide(181), 125);
    }

    void table()
    {
        // Only energy and protein carry shares; Fe has an amount without one, and the other
        // nutrients are absent.
        const QJsonObject nutrition { { "Energy", 532.6 }, { "EnergyPercent", 0.2549 },
            { "Protein", 12.346 }, { "ProteinPercent", 0.2 }, { "Fe", 3 } };
        ReceiptPrinter receipt = orderOf(QStringLiteral("778899"));
        QVERIFY(receipt.printNutritionReceipt(PRINTER, QJsonObject(), nutrition));
        // The job went to the named printer and to no other.
        QCOMPARE(m_bench->target.jobPrinters(), QStringList { PRINTER });

        const QStringList lines = pdfLines(m_bench->target.lastJob());
        QVERIFY(lines.contains(QStringLiteral("本单整体搭配摄入量")));

        // The order number left and the print time right share the first line; so do the heads.
        const QVector<PdfWord> words = pdfWords(m_bench->target.lastJob());
        const QRectF number = wordBox(words, "订单号:2024050100031");
        const QRectF time = wordBox(words, "12:34:56");
        QVERIFY(!number.isNull() && !time.isNull());
        // 181 pixels are 135.75 points at 96 per inch, so the time's right edge sits on the slip's
        // right edge while the order number starts at its left.
        QVERIFY2(number.left() < 1 && qAbs(time.right() - 181 * 0.75) < 2
                && qAbs(time.top() - number.top()) < 1,
            qPrintable(
                QStringLiteral("%1 %2 %3").arg(number.left()).arg(time.right()).arg(time.top())));
        const QRectF item = wordBox(words, "项目");
        // The three column heads sit on the item head's line, within a point.
        for (const char *head : { "数值", "单位", "占每日摄入量" }) {
            const QRectF box = wordBox(words, QString::fromUtf8(head));
            QVERIFY2(!box.isNull() && qAbs(box.top() - item.top()) < 1, head);
        }
        QCOMPARE(simplifiedLine(lines, "能量"), QStringLiteral("能量(kcal) 533 kcal 25%"));
        QCOMPARE(simplifiedLine(lines, "蛋白质"), QStringLiteral("蛋白质(g) 12.35 g 20%"));
        // Missing values print as zeros.
        QCOMPARE(simplifiedLine(lines, "脂肪"), QStringLiteral("脂肪(g) 0.00 g 0%"));
        QCOMPARE(simplifiedLine(lines, "钠"), QStringLiteral("钠(mg) 0.00 mg 0%"));
        // Fe has an amount but no FePercent key, so its share prints as 0%.
        QCOMPARE(simplifiedLine(lines, "铁"), QStringLiteral("铁(mg) 3.00 mg 0%"));
        // The hint text is the slip's last text line; noCode checks that it stays last when no
        // code is printed.
        QCOMPARE(lines.last(), QStringLiteral("扫二维码，获得更详细的营养小报告"));
        QVERIFY(lines.contains(QStringLiteral("数据来自中国居民膳食指南")));
    }

    // The printed code decodes to the order's report link on the host of the run.
    void reportLink_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("tenantNumber");
        QTest::addColumn<QString>("referenceId");
        QTest::addColumn<QString>("expected");
        const QString path = QStringLiteral("/vorlane/mobile/lunda/nutrition");
        QTest::newRow("production host")
            << false << "T01"
            << "778899"
            << "https://" + PRODUCTION + path + "?tenantNumber=T01&orderHeadId=778899";
        QTest::newRow("test host when debugging")
            << true << "T01"
            << "778899"
            << "https://" + TESTING + path + "?tenantNumber=T01&orderHeadId=778899";
        // Characters that mean something in a query are percent-encoded, & as %26, space as %20, #
        // as %23 and + as %2B, so the tenant number stays one value.
        QTest::newRow("values that need encoding")
            << false << "A&B #1+2"
            << "778899"
            << "https://" + PRODUCTION + path + "?tenantNumber=A%26B%20%231%2B2&orderHeadId=778899";
        // Empty values still give both keys, each with nothing after the equals sign.
        QTest::newRow("empty values")
            << false << ""
            << ""
            << "https://" + PRODUCTION + path + "?tenantNumber=&orderHeadId=";
    }
    void reportLink()
    {
        QFETCH(bool, debug);
        QFETCH(QString, tenantNumber);
        QFETCH(QString, referenceId);
        QFETCH(QString, expected);
        // Debug selects the testing host.
        POS_App::instance()->setDebug(debug);
        logIn(tenantNumber);
        ReceiptPrinter receipt = orderOf(referenceId);
        QVERIFY(receipt.printNutritionReceipt(PRINTER, QJsonObject(), QJsonObject()));
        const QStringList codes = pdfQrCodes(m_bench->target.lastJob());
        // Exactly one code is printed, and it decodes to the expected link character for
        // character.
        QCOMPARE(codes, QStringList { expected });

        // Each value reads back whole.
        const QUrlQuery query(QUrl(codes.first()));
        QCOMPARE(query.queryItemValue("tenantNumber", QUrl::FullyDecoded), tenantNumber);
        QCOMPARE(query.queryItemValue("orderHeadId", QUrl::FullyDecoded), referenceId);
        // No extra key was split off a value by an unencoded &.
        QCOMPARE(query.queryItems().size(), 2);
    }

    // A link that cannot be made or is too long for a code leaves the code out; the rest prints.
    void noCode_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("tenantNumber");
        // A 3000-digit tenant number makes a link longer than a code can hold.
        QTest::newRow("too long for a code") << PRODUCTION << QString(3000, QLatin1Char('7'));
        QTest::newRow("no host set") << QString() << "T01";
        // a/b@c cannot stand as a host name, so no link is built.
        QTest::newRow("no host name") << QStringLiteral("a/b@c") << "T01";
    }
    void noCode()
    {
        QFETCH(QString, host);
        QFETCH(QString, tenantNumber);
        // Replaces the host init set; the testing host does not matter because debug stays off.
        Deploy::setValue(QStringLiteral("nutrition/reportHost"), host);
        logIn(tenantNumber);
        ReceiptPrinter receipt = orderOf(QStringLiteral("778899"));
        // Printing still succeeds without the code.
        QVERIFY(receipt.printNutritionReceipt(PRINTER, QJsonObject(), QJsonObject()));
        QVERIFY(pdfQrCodes(m_bench->target.lastJob()).isEmpty());
        QCOMPARE(pdfLines(m_bench->target.lastJob()).last(),
            QStringLiteral("扫二维码，获得更详细的营养小报告"));
        // The left-out code is reported in the log.
        QVERIFY(m_bench->env.logBytes().contains("营养小票不印二维码"));
    }

private:
    // Holds one test's print target and log; made in init and destroyed in cleanup.
    std::unique_ptr<SlipBench> m_bench;
};

POS_TEST_APP_MAIN(TestNutritionSlip)

#include "tst_nutritionslip.moc"
