// The print frame: the pixel rules every slip shares (paper width, base font, columns, line
// names, meal number) as tables, and the frame itself on PDF printers (offset, paper width on the
// page, pages that run out, printers that cannot be opened).
#include "app/startup.h"
#include "config/PosConfig.h"
#include "printing/PrintFrame.h"
#include "support/pdfprinttarget.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QApplication>
#include <QtTest>

namespace {

// PDF coordinates are points, 72 to the inch, while the frame lays out 96-dpi pixels: 219 pixels
// are 164.25 points.
const qreal POINTS_PER_PIXEL = 72.0 / 96.0;

// A latte line with item number A01; `extra` adds or replaces keys such as short_name or
// requirementStandard.
OrderLineCreateRequest latte(const QJsonObject &extra = {})
{
    QJsonObject json { { "itemName", "拿铁" }, { "itemNumber", "A01" }, { "id", "7" } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return OrderLineCreateRequest(json);
}

} // namespace

class TestPrintFrame : public QObject
{
    Q_OBJECT

private slots:
    // The receipts use the till's fonts, as at start.
    void initTestCase() { installApplicationFont(*qApp); }

    // paperWidthFor gets 96 dpi and a driver width of 250. The names "POS58" and "TP POS58",
    // matched case-sensitively, give 181 whatever the setting; other printers use mm × 96 / 25.4
    // (58 → 219, 80 → 302), and 0 takes the driver's 250.
    void paperWidth_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("expected");
        // The driver reports 250 pixels; the screen has 96 dpi.
        QTest::newRow("POS58 whatever the width") << "POS58" << 80 << 181;
        QTest::newRow("POS58 adaptive") << "POS58" << 0 << 181;
        QTest::newRow("TP POS58") << "TP POS58" << 58 << 181;
        QTest::newRow("other case is another printer") << "pos58" << 0 << 250;
        QTest::newRow("58 mm") << "Receipt80" << 58 << 219;
        QTest::newRow("80 mm") << "Receipt80" << 80 << 302;
        QTest::newRow("adaptive takes the page") << "Receipt80" << 0 << 250;
    }
    void paperWidth()
    {
        QFETCH(QString, printer);
        QFETCH(int, widthMm);
        QFETCH(int, expected);
        QCOMPARE(paperWidthFor(printer, widthMm, 96, 250), expected);
    }

    void baseFont_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("pointSize");
        QTest::newRow("nothing set") << QJsonObject() << "微软雅黑" << 8.5;
        // An empty family or a size of 0 counts as unset and falls back to 微软雅黑 at 8.5 points.
        QTest::newRow("empty family, size 0")
            << QJsonObject { { "fontFamily", "" }, { "fontSzie", 0 } } << "微软雅黑" << 8.5;
        QTest::newRow("both set") << QJsonObject { { "fontFamily", "宋体" }, { "fontSzie", 12 } }
                                  << "宋体" << 12.0;
        QTest::newRow("half points") << QJsonObject { { "fontSzie", 9.5 } } << "微软雅黑" << 9.5;
    }
    void baseFont()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, family);
        QFETCH(qreal, pointSize);
        // A bold italic 20-point start font: the result has weight 50, Qt's normal weight, so bold
        // is cleared while italic stays.
        QFont start(QStringLiteral("DejaVu Sans"), 20);
        start.setBold(true);
        start.setItalic(true);
        const QFont font = printBaseFont(start, PrintConfig(settings));
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), pointSize);
        QCOMPARE(font.weight(), 50);
        QVERIFY(font.italic()); // the rest of the painter's font stays
    }

    // Widths are the paper width times each share of 10 parts, cut down: 302 × 5.5 / 10 = 166.1 →
    // 166, × 2 → 60, × 2.5 → 75. Each column starts one pixel before the previous one ends: 0,
    // then 166 - 1 = 165, then 165 + 60 - 1 = 224.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QVector<int>>("expected"); // left and width of each column
        QTest::newRow("58 mm") << 181 << false << QVector<int> { 0, 99, 98, 36, 133, 45 };
        QTest::newRow("58 mm, separate lines")
            << 181 << true << QVector<int> { 0, 90, 89, 45, 133, 45 };
        QTest::newRow("80 mm") << 302 << false << QVector<int> { 0, 166, 165, 60, 224, 75 };
        QTest::newRow("80 mm, separate lines")
            << 302 << true << QVector<int> { 0, 151, 150, 75, 224, 75 };
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(bool, separate);
        QFETCH(QVector<int>, expected);
        // Separate lines use shares 5, 2.5, 2.5, giving the middle column the room for "price x
        // quantity".
        const auto spans
            = separate ? columnSpans(width, 5, 2.5, 2.5) : columnSpans(width, 5.5, 2, 2.5);
        QVector<int> actual;
        for (const ColumnSpan &span : spans)
            actual << span.left << span.width;
        QCOMPARE(actual, expected);
    }

    // An abbreviation falls back to the full name when short_name is missing, empty or null, and
    // the number goes in brackets after it; an unknown or empty type gives no name. Requirements
    // add a space and their JSON array items, numbers included, comma-joined in brackets; anything
    // but an array gives "[]".
    void lineName_data()
    {
        QTest::addColumn<QString>("itemNameType");
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("expected");
        const QJsonObject shortName { { "short_name", "铁" } };
        const QJsonObject noShort { { "short_name", "" } };
        const QJsonObject nullShort { { "short_name", QJsonValue::Null } };
        const QJsonObject wishes { { "requirementStandard", R"(["少冰","半糖"])" } };
        QTest::newRow("abbreviation") << "GOODS_ABBREVIATION" << shortName << "铁";
        QTest::newRow("abbreviation, none") << "GOODS_ABBREVIATION" << QJsonObject() << "拿铁";
        QTest::newRow("abbreviation, empty") << "GOODS_ABBREVIATION" << noShort << "拿铁";
        QTest::newRow("abbreviation, null") << "GOODS_ABBREVIATION" << nullShort << "拿铁";
        QTest::newRow("abbreviation and number")
            << "GOODS_ABBREVIATION_AND_ARTICLE_NUMBER" << shortName << "铁[A01]";
        QTest::newRow("abbreviation and number, none")
            << "GOODS_ABBREVIATION_AND_ARTICLE_NUMBER" << noShort << "拿铁[A01]";
        QTest::newRow("number") << "ARTICLE_NUMBER" << shortName << "A01";
        QTest::newRow("full name and number")
            << "GOODS_FULL_NAME_AND_ARTICLE_NUMBER" << shortName << "拿铁[A01]";
        QTest::newRow("full name") << "GOODS_FULL_NAME" << shortName << "拿铁";
        QTest::newRow("unknown type") << "GOODS_NAME" << shortName << "";
        QTest::newRow("no type") << "" << shortName << "";
        QTest::newRow("requirements") << "GOODS_FULL_NAME" << wishes << "拿铁 [少冰,半糖]";
        QTest::newRow("requirements without a name") << "" << wishes << " [少冰,半糖]";
        QTest::newRow("empty array")
            << "GOODS_FULL_NAME" << QJsonObject { { "requirementStandard", "[]" } } << "拿铁 []";
        QTest::newRow("not an array")
            << "GOODS_FULL_NAME" << QJsonObject { { "requirementStandard", R"({"a":"少冰"})" } }
            << "拿铁 []";
        QTest::newRow("not JSON") << "GOODS_FULL_NAME"
                                  << QJsonObject { { "requirementStandard", "少冰" } } << "拿铁 []";
        QTest::newRow("numbers in the array")
            << "ARTICLE_NUMBER" << QJsonObject { { "requirementStandard", R"([1,"双份"])" } }
            << "A01 [1,双份]";
    }
    void lineName()
    {
        QFETCH(QString, itemNameType);
        QFETCH(QJsonObject, line);
        QFETCH(QString, expected);
        QCOMPARE(lineDisplayName(itemNameType, latte(line)), expected);
    }

    // The rows fit the order number modulo 100 plus one: …37 → 38, …99 → 100, …100 → 1; text,
    // empty and a number too large to read all give 1.
    void mealNumber_data()
    {
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<int>("expected");
        QTest::newRow("ends in 37") << "2024050100037" << 38;
        QTest::newRow("ends in 99") << "2024050100099" << 100;
        QTest::newRow("ends in 00") << "2024050100100" << 1;
        QTest::newRow("text") << "A20240501" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("too large") << "999999999999999999999" << 1;
    }
    void mealNumber()
    {
        QFETCH(QString, orderNumber);
        QFETCH(int, expected);
        // The scope operator reaches the free function, which this slot's own name would otherwise
        // hide.
        QCOMPARE(::mealNumber(orderNumber), expected);
    }

    // QTest runs init before every test function wherever it is declared, so the table tests above
    // also get a fresh directory and empty settings.
    void init()
    {
        m_dir.reset(new TempAppDir);
        POS_SETTINGS_OBJECT = QJsonObject();
    }
    void cleanup()
    {
        POS_SETTINGS_OBJECT = QJsonObject();
        m_dir.reset();
    }

    // The offset moves everything drawn, a right-aligned text as much as a left-aligned one.
    void offsetMovesTheLines()
    {
        PdfPrintTarget target;
        QVector<QRectF> rightWords;
        QVector<QRectF> middleWords;
        // One frame per offset; end() finishes each job, so lastJob() is the one just drawn.
        for (int offset : { 0, -10 }) {
            PrintFrame frame(QStringLiteral("Receipt80"),
                PrintConfig(QJsonObject { { "offset", offset }, { "width", 58 } }),
                QStringLiteral("test"));
            QVERIFY(frame.isActive());
            frame.nextLine(QStringLiteral("MIDDLE"), Qt::AlignHCenter);
            frame.nextLine(QStringLiteral("RIGHT"), Qt::AlignRight);
            QVERIFY(frame.end());
            rightWords << wordBox(pdfWords(target.lastJob()), QStringLiteral("RIGHT"));
            middleWords << wordBox(pdfWords(target.lastJob()), QStringLiteral("MIDDLE"));
        }
        QVERIFY(!rightWords.at(0).isNull() && !rightWords.at(1).isNull());
        // 58 mm at 96 dpi is 219 pixels: the right edge of the text is there, then 10 further left.
        QVERIFY2(qAbs(rightWords.at(0).right() - 219 * POINTS_PER_PIXEL) < 2,
            qPrintable(QString::number(rightWords.at(0).right())));
        QCOMPARE(
            qRound((rightWords.at(0).right() - rightWords.at(1).right()) / POINTS_PER_PIXEL), 10);
        QCOMPARE(
            qRound((middleWords.at(0).left() - middleWords.at(1).left()) / POINTS_PER_PIXEL), 10);
    }

    // "POS58" prints 181 pixels wide whatever the settings say; the width setting applies to
    // others.
    void paperWidthOnThePage_data()
    {
        // The frame's own width is checked against where a right-aligned word ends on the page; an
        // adaptive 80 mm frame takes the driver's 303, the setting 302.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        QTest::newRow("POS58") << "POS58" << 80 << 181;
        QTest::newRow("TP POS58") << "TP POS58" << 0 << 181;
        QTest::newRow("80 mm setting") << "Receipt80" << 80 << 302;
        // 80 mm paper is 302.4 pixels at 96 dpi; the driver reports 303.
        QTest::newRow("adaptive 80 mm paper") << "Receipt80" << 0 << 303;
        QTest::newRow("58 mm setting") << "Receipt80" << 58 << 219;
    }
    void paperWidthOnThePage()
    {
        QFETCH(QString, printer);
        QFETCH(int, width);
        QFETCH(int, expected);
        PdfPrintTarget target;
        PrintFrame frame(
            printer, PrintConfig(QJsonObject { { "width", width } }), QStringLiteral("test"));
        QVERIFY(frame.isActive());
        QCOMPARE(frame.paperWidth(), expected);
        frame.nextLine(QStringLiteral("EDGE"), Qt::AlignRight);
        QVERIFY(frame.end());
        QCOMPARE(target.jobPrinters(), QStringList { printer });
        const QRectF box = wordBox(pdfWords(target.lastJob()), QStringLiteral("EDGE"));
        QVERIFY2(qAbs(box.right() - expected * POINTS_PER_PIXEL) < 2,
            qPrintable(QString::number(box.right())));
    }

    // What does not fit on the page goes on on the next one, every line kept, in order.
    void longSlipGoesOnOnANewPage()
    {
        PdfPrintTarget target;
        // 40 mm pages hold only a few lines, so thirty-one lines must run over several pages.
        target.pageHeightMm = 40;
        PrintFrame frame(QStringLiteral("Receipt80"), PrintConfig(), QStringLiteral("test"));
        QVERIFY(frame.isActive());
        for (int i = 1; i <= 30; ++i)
            frame.nextLine(QStringLiteral("LINE%1").arg(i));
        frame.nextLine(QStringLiteral("RIGHT"), Qt::AlignRight);
        QVERIFY(frame.end());

        const QVector<PdfWord> words = pdfWords(target.lastJob());
        QCOMPARE(words.size(), 31);
        int lastPage = 1;
        qreal lastTop = -1;
        // Words appear in printing order; the page may only stay or advance by one, and within a
        // page each top lies below the previous.
        for (int i = 0; i < words.size(); ++i) {
            const PdfWord &word = words.at(i);
            QCOMPARE(
                word.text, i < 30 ? QStringLiteral("LINE%1").arg(i + 1) : QStringLiteral("RIGHT"));
            QVERIFY(word.page == lastPage || word.page == lastPage + 1);
            if (word.page == lastPage)
                QVERIFY2(word.box.top() > lastTop, qPrintable(word.text));
            lastPage = word.page;
            lastTop = word.box.top();
            // Nothing hangs off the bottom of its page (40 mm = 113.4 points).
            QVERIFY2(word.box.bottom() < 113.4, qPrintable(word.text));
        }
        QVERIFY(lastPage >= 3);
        // The offset and font stay on the new pages.
        QVERIFY(qAbs(words.last().box.right() - 303 * POINTS_PER_PIXEL) < 2);
    }

    void unknownPrinterPrintsNothing_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("not installed") << "Kitchen";
        QTest::newRow("no default printer") << "";
    }
    void unknownPrinterPrintsNothing()
    {
        QFETCH(QString, printer);
        PdfPrintTarget target;
        // Both an unknown name and an empty name with no default printer must log this critical
        // message, which names the job "test"; the frame is then inactive and end() reports
        // failure.
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression(QStringLiteral("无法打开.*test未打印")));
        PrintFrame frame(printer, PrintConfig(), QStringLiteral("test"));
        QVERIFY(!frame.isActive());
        QVERIFY(!frame.end());
    }

    void emptyTextTakesNoRoom()
    {
        PdfPrintTarget target;
        PrintFrame frame(QStringLiteral("Receipt80"), PrintConfig(), QStringLiteral("test"));
        frame.nextLine(QStringLiteral("FIRST"));
        const QRect first = frame.cursor();
        frame.nextLine(QString());
        // An empty text leaves the cursor where it was.
        QCOMPARE(frame.cursor(), first);
        frame.nextLine(QStringLiteral("SECOND"));
        // SECOND starts five pixels below FIRST's bottom(), the gap between printed lines.
        QCOMPARE(frame.cursor().top(), first.bottom() + 5);
        QVERIFY(frame.end());
    }

private:
    std::unique_ptr<TempAppDir> m_dir;
};

POS_TEST_MAIN(TestPrintFrame)

#include "tst_printframe.moc"
