// The goods label of an order line, printed to PDF on the virtual 40 x 30 mm label printer: which
// lines get one, the three texts at the positions the designer stored, the label width, and one
// label per piece after a sale.
#include "app/startup.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "sales/CheckoutHandOver.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/pdfprinttarget.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// The label printer the PDF target knows, also used as the stored record's name.
const QString LABEL_PRINTER = QStringLiteral("Label40x30");

// Pixels at 96 dpi in PDF points.
qreal points(int pixels)
{
    // A PDF point is 1/72 inch, so at 96 pixels per inch one pixel is 72 / 96 = 0.75 points.
    return pixels * 0.75;
}

// Starts from a one-piece line priced 12, with the given values replacing or adding keys.
OrderLineCreateRequest line(const QJsonObject &values)
{
    QJsonObject json { { "itemName", "拿铁" }, { "unitPrice", 12 }, { "quantity", 1 } };
    for (auto it = values.begin(); it != values.end(); ++it)
        json.insert(it.key(), it.value());
    return OrderLineCreateRequest(json);
}

ReceiptPrinter receiptOf(const OrderLineCreateRequest &orderLine)
{
    ReceiptPrinter receipt;
    receipt.setOrderLines({ orderLine });
    return receipt;
}

// Designer settings in the form the label designer stores them, with font size 8, a 40 mm width
// and the three corners; given values override.
QJsonObject settings(const QJsonObject &values)
{
    QJsonObject json { { "name", LABEL_PRINTER }, { "fontSzie", 8 }, { "width", 40 },
        { "itemNameLeft", 10 }, { "itemNameTop", 5 }, { "itemPriceLeft", 10 },
        { "itemPriceTop", 40 }, { "itemRemarkLeft", 60 }, { "itemRemarkTop", 75 } };
    for (auto it = values.begin(); it != values.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

} // namespace

class TestOrderLineLabel : public QObject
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
        // A fresh checkout environment and PDF target for each test, so job counts start at zero.
        m_env.reset(new CheckoutFixtures::CheckoutEnvironment);
        m_target.reset(new PdfPrintTarget);
    }
    void cleanup()
    {
        m_target.reset();
        m_env.reset();
    }

    void categoryFilter_data()
    {
        QTest::addColumn<QJsonArray>("bound");
        QTest::addColumn<QJsonValue>("categoryId"); // undefined: the line has none
        QTest::addColumn<int>("jobs");

        const QJsonArray threeAndFive { "3", "5" };
        // The line's category id must be one of the bound ids.
        QTest::newRow("bound category") << threeAndFive << QJsonValue("5") << 1;
        QTest::newRow("other category") << threeAndFive << QJsonValue("7") << 0;
        QTest::newRow("no category") << threeAndFive << QJsonValue(QJsonValue::Undefined) << 0;
        // Ids compare as text, so 05 does not match 5.
        QTest::newRow("exact text only") << threeAndFive << QJsonValue("05") << 0;
        // An empty list means no filtering at all.
        QTest::newRow("no list lets every line through") << QJsonArray() << QJsonValue("7") << 1;
    }
    void categoryFilter()
    {
        QFETCH(QJsonArray, bound);
        QFETCH(QJsonValue, categoryId);
        QFETCH(int, jobs);
        QJsonObject values;
        // An undefined row value leaves the key out of the line entirely.
        if (!categoryId.isUndefined())
            values.insert("categoryId", categoryId);
        ReceiptPrinter receipt = receiptOf(line(values));
        const bool printed
            = receipt.printOrderLineLabel(LABEL_PRINTER, settings({ { "categoryIdList", bound } }));
        // The call returns true exactly when a label job was produced.
        QCOMPARE(printed, jobs == 1);
        QCOMPARE(m_target->jobCount(), jobs);
    }

    // The three texts at their stored corners, moved by the offset.
    void textsAtStoredPositions_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("no offset") << 0;
        QTest::newRow("offset 20") << 20;
    }
    void textsAtStoredPositions()
    {
        QFETCH(int, offset);
        ReceiptPrinter receipt = receiptOf(line({}));
        QVERIFY(receipt.printOrderLineLabel(LABEL_PRINTER, settings({ { "offset", offset } })));
        QCOMPARE(m_target->jobPrinters(), QStringList { LABEL_PRINTER });
        QStringList lines;
        for (const QString &text : pdfLines(m_target->lastJob()))
            lines.append(text.simplified());
        // The price prints with two decimals, and the remark prefix prints even when there is no
        // remark.
        QCOMPARE(lines, (QStringList { "商品名称:拿铁", "单价:12.00", "备注:" }));

        const QVector<PdfWord> words = pdfWords(m_target->lastJob());
        const struct
        {
            const char *text;
            int left;
            int top;
        } expected[]
            = { { "商品名称:拿铁", 10, 5 }, { "单价:12.00", 10, 40 }, { "备注:", 60, 75 } };
        // Corners from the settings defaults: name at (10, 5), price at (10, 40), remark at (60,
        // 75).
        for (const auto &text : expected) {
            const QRectF box = wordBox(words, QString::fromUtf8(text.text));
            QVERIFY2(!box.isNull(), text.text);
            // The offset moves texts right only: with offset 20 the name is expected at 10 + 20 =
            // 30 pixels, 22.5 points, while tops stay at their stored values.
            QVERIFY2(qAbs(box.left() - points(text.left + offset)) < 1.5,
                qPrintable(QStringLiteral("%1 left %2").arg(text.text).arg(box.left())));
            // The word box starts at the glyphs' top, a little below the text rectangle's.
            QVERIFY2(box.top() >= points(text.top) - 0.5 && box.top() < points(text.top) + 4,
                qPrintable(QStringLiteral("%1 top %2").arg(text.text).arg(box.top())));
        }
    }

    void requirementsAsStored()
    {
        // The requirement is stored as a JSON array in text form.
        ReceiptPrinter receipt
            = receiptOf(line({ { "requirementStandard", "[\"少冰\",\"半糖\"]" } }));
        QVERIFY(receipt.printOrderLineLabel(LABEL_PRINTER, settings({ { "itemRemarkLeft", 0 } })));
        // It prints after the remark prefix exactly as stored, brackets and quotes included.
        QVERIFY2(pdfText(m_target->lastJob()).contains("备注:[\"少冰\",\"半糖\"]"),
            qPrintable(pdfText(m_target->lastJob())));
    }

    // The texts wrap at the label's width: the stored millimetres, or the page's width when none
    // is stored.
    void labelWidth_data()
    {
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("widthPixels");
        // 20 mm is about 75.6 pixels at 96 per inch, dropped to 75.
        QTest::newRow("40 mm") << 40 << 151;
        QTest::newRow("20 mm") << 20 << 75;
        // With no width the texts wrap at the page width, 151 pixels, the same as 40 mm.
        QTest::newRow("none: the page width") << 0 << 151;
    }
    void labelWidth()
    {
        QFETCH(int, widthMm);
        QFETCH(int, widthPixels);
        if (widthMm != 0)
            QCOMPARE(millimetresToPixels(widthMm, 96), widthPixels);
        // Thirty characters with no spaces, too wide for one line at either width, so the name has
        // to wrap.
        const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
        ReceiptPrinter receipt = receiptOf(line({ { "itemName", name } }));
        // The price and remark are moved below 85 pixels, so every word above that belongs to the
        // wrapped name.
        QVERIFY(receipt.printOrderLineLabel(LABEL_PRINTER,
            settings({ { "width", widthMm }, { "itemNameLeft", 0 }, { "itemPriceTop", 90 },
                { "itemRemarkTop", 105 } })));
        qreal right = 0;
        QString joined;
        for (const PdfWord &word : pdfWords(m_target->lastJob())) {
            if (word.box.top() < points(85)) {
                right = qMax(right, word.box.right());
                joined += word.text;
            }
        }
        // Joining the words gives back the whole name, so wrapping lost no character.
        QCOMPARE(joined, QStringLiteral("商品名称:") + name);
        // The widest line ends within the width and no more than 15 points short of it, so the
        // wrap follows the width given.
        QVERIFY2(right <= points(widthPixels) + 0.5, qPrintable(QString::number(right)));
        QVERIFY2(right > points(widthPixels) - 15, qPrintable(QString::number(right)));
    }

    void printerThatCannotOpen()
    {
        ReceiptPrinter receipt = receiptOf(line({}));
        // No printer of that name: the call returns false, nothing is printed and the log names
        // the printer.
        QVERIFY(!receipt.printOrderLineLabel(QStringLiteral("Gone"), settings({})));
        QCOMPARE(m_target->jobCount(), 0);
        QVERIFY(m_env->logBytes().contains("Gone"));
    }

    // After a sale, one label per piece: the quantity rounded, none for 0.4 kg.
    void oneLabelPerPieceAfterSale()
    {
        // Receipts go to another printer, so the loop below can pick out the label jobs by
        // printer.
        m_target->defaultPrinter = QStringLiteral("Receipt80");
        // Label printing is enabled with the same stored settings the other tests use.
        CheckoutFixtures::usePosConfig(
            QJsonObject { { "isEnableLabelPrint", true }, { "nativeLabelPrint", settings({}) } });
        CheckoutOutcome outcome;
        outcome.result = 1;
        outcome.head = CheckoutFixtures::head(19);
        // Quantities 3, 0.4 and 1.6 round to 3, 0 and 2 labels.
        outcome.lines = { line({ { "itemName", "拿铁" }, { "quantity", 3 } }),
            line({ { "itemName", "散装糖" }, { "quantity", 0.4 } }),
            line({ { "itemName", "葡萄" }, { "quantity", 1.6 } }) };
        // Answers the print-labels question with yes when it appears.
        auto question = DialogDriver::answerMessage("btn_yes");
        CheckoutHandOver::printAfterSale(outcome, outcome.lines, QStringLiteral("一号店"));
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QCOMPARE(question->text, QStringLiteral("是否打印标签？"));

        QStringList names;
        const QStringList printers = m_target->jobPrinters();
        for (int job = 0; job < printers.size(); ++job) {
            if (printers.at(job) != LABEL_PRINTER)
                continue;
            const QString text = pdfText(m_target->jobFiles().at(job));
            // A label showing neither name is kept as its full text, so the comparison shows it.
            names.append(text.contains("拿铁") ? "拿铁" : text.contains("葡萄") ? "葡萄" : text);
        }
        // Labels come out in line order, one per rounded piece, with none for the 0.4 line.
        QCOMPARE(names, (QStringList { "拿铁", "拿铁", "拿铁", "葡萄", "葡萄" }));
    }

private:
    std::unique_ptr<CheckoutFixtures::CheckoutEnvironment> m_env;
    std::unique_ptr<PdfPrintTarget> m_target;
};

POS_TEST_APP_MAIN(TestOrderLineLabel)

#include "tst_orderlinelabel.moc"
