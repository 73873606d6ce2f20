// Shelf labels: how the label template is read (offsets, fields, numbers, duplicates, unusable
// files) and what a label printed to PDF on the virtual 40 x 30 mm label printer carries (captions,
// prices, font sizes, wrapping, the Code 39 barcode of the item number).
#include "app/startup.h"
#include "core/deploy.h"
#include "printing/PrintLabel.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QFile>
#include <QtTest>

namespace {

// The PDF target's default printer, which init sets; a print call with an empty printer name is
// expected to land here, as secondPrice checks with jobPrinters.
const QString LABEL_PRINTER = QStringLiteral("Label40x30");

// A plain copy of what the template reader fills into a LabelField, so that data rows can hold
// expected values; Q_DECLARE_METATYPE below lets QTest columns carry it.
struct Field
{
    // Zero, empty and false are what a name the template does not define reads as, so Field {} in
    // a row stands for "not set at all".
    Field(int x = 0, int y = 0, int wrap = 0, int size = 0, const QString &family = QString(),
        bool bold = false, bool underline = false)
        : x(x)
        , y(y)
        , wrap(wrap)
        , size(size)
        , family(family)
        , bold(bold)
        , underline(underline)
    { }
    int x;
    int y;
    int wrap;
    int size;
    QString family;
    bool bold;
    bool underline;
};

// wrapLength maps onto wrap and fontSize onto size; the brace order must follow the Field
// constructor, or values land in the wrong members.
Field fieldOf(const LabelField &field)
{
    return { field.x, field.y, field.wrapLength, field.fontSize, field.fontFamily, field.bold,
        field.underline };
}

// Every one of the seven members counts, so a row whose expected value leaves out an attribute the
// file sets fails.
bool operator==(const Field &a, const Field &b)
{
    return a.x == b.x && a.y == b.y && a.wrap == b.wrap && a.size == b.size && a.family == b.family
        && a.bold == b.bold && a.underline == b.underline;
}

// Builds the failure message for readsTemplate; the bools go through the int overload of arg and
// print as 1 or 0.
QString describe(const Field &f)
{
    return QStringLiteral("x %1 y %2 wrap %3 size %4 family '%5' bold %6 underline %7")
        .arg(f.x)
        .arg(f.y)
        .arg(f.wrap)
        .arg(f.size)
        .arg(f.family)
        .arg(f.bold)
        .arg(f.underline);
}

// Success needs both the open and a full write; an empty array writes 0 bytes, 0 equals its size,
// and the call still succeeds, leaving a zero-length file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A filled-in item with both member prices at 0, so by default only the first price line is
// printed; a row lists just the keys it changes.
QJsonObject item(const QJsonObject &values)
{
    QJsonObject record { { "NAME", "可乐" }, { "NUMBER", "6901" }, { "UOM", "瓶" },
        { "SPEC_CODE", "330ml" }, { "PLACE_OF_ORIGIN", "上海" }, { "BRAND_NAME", "百事" },
        { "UNIT_PRICE", 3.5 }, { "MEMBER_PRICE1", 0 }, { "MEMBER_PRICE2", 0 } };
    // insert replaces a key that is already there, so { "NUMBER", "AB-12" } overwrites "6901" and
    // the other keys keep their defaults.
    for (auto it = values.begin(); it != values.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// The price captions and values each on a line of their own.
const QByteArray PRICE_TEMPLATE = R"(<?xml version="1.0" encoding="UTF-8"?>
<template x="0" y="0">
  <f name="firstPriceTitle" x="4" y="20" FontSize="8"/>
  <f name="firstPriceText" x="80" y="20" FontSize="8"/>
  <f name="secondPriceTitle" x="4" y="50" FontSize="8"/>
  <f name="secondPriceText" x="80" y="50" FontSize="8"/>
  <f name="thirdPriceTitle" x="4" y="80" FontSize="8"/>
  <f name="thirdPriceText" x="80" y="80" FontSize="8"/>
</template>
)";

} // namespace

// Without this declaration QTest::addColumn<Field> and QFETCH(Field, ...) would not compile.
Q_DECLARE_METATYPE(Field)

class TestPrintLabel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the font install and the daily-log setup are shared by
    // every test function and data row.
    void initTestCase()
    {
        installApplicationFont(*qApp);
        TestSetup::logToDailyFile();
    }

    // QtTest calls init before each data row as well, so every row starts with a new directory and
    // a target whose job list is empty.
    void init()
    {
        m_dir.reset(new TempAppDir);
        m_target.reset(new PdfPrintTarget);
        m_target->defaultPrinter = LABEL_PRINTER;
    }
    // Releases in the reverse order of init: the target first, then the directory.
    void cleanup()
    {
        m_target.reset();
        m_dir.reset();
    }

    // Each row writes one XML text, reads back one field name and compares all seven members.
    void readsTemplate_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Field>("expected");

        // The root's x and y are added to the field's: 10 + 5 = 15 and -5 + 20 = 15.
        QTest::newRow("root offset added")
            << QByteArray(R"(<template x="10" y="-5"><a name="nameText" x="5" y="20"/></template>)")
            << "nameText" << Field { 15, 15 };
        // A name that no element carries stays at all defaults; the root offset of 10 and -5 is
        // not applied to it.
        QTest::newRow("field the file does not define gets no offset")
            << QByteArray(R"(<template x="10" y="-5"><a name="nameText" x="5" y="20"/></template>)")
            << "brandText" << Field {};
        // The root element is not named template, so its x and y are ignored while its children
        // are still read as written.
        QTest::newRow("other root: no offset, fields read")
            << QByteArray(R"(<labels x="10" y="-5"><a name="nameText" x="5" y="20"/></labels>)")
            << "nameText" << Field { 5, 20 };
        // isBold="2" reads as bold: a nonzero integer counts, not only 1.
        QTest::newRow("all attributes")
            << QByteArray(R"(<template><t name="specText" x="1" y="2" Length="100" FontSize="12"
                FontFamily="SimHei" isBold="2" isUnderline="1"/></template>)")
            << "specText" << Field { 1, 2, 100, 12, "SimHei", true, true };
        // "yes" is not an integer, so bold stays false just like the "0" for underline.
        QTest::newRow("bold as text is not bold") << QByteArray(
            R"(<template><t name="uomText" isBold="yes" isUnderline="0"/></template>)")
                                                  << "uomText" << Field {};
        // x="1.5", y="abc" and Length="9x" each fail to parse as integers and read 0; x then gets
        // the root's 3, giving 3, 0, 0.
        QTest::newRow("numbers that are no integers read 0") << QByteArray(
            R"(<template x="3"><t name="uomText" x="1.5" y="abc" Length="9x"/></template>)")
                                                             << "uomText" << Field { 3, 0, 0 };
        // The second element replaces the first one entirely: its FontSize of 20 is lost, and size
        // is back to 0.
        QTest::newRow("later duplicate wins")
            << QByteArray(R"(<template><t name="nameText" x="1" y="1" FontSize="20"/>
                <t name="nameText" x="7" y="8"/></template>)")
            << "nameText" << Field { 7, 8 };
        // "NameText" differs from nameText in case, so it does not match, and "extra" is no known
        // name.
        QTest::newRow("names are case-sensitive; unknown names ignored") << QByteArray(
            R"(<template><t name="NameText" x="9" y="9"/><t name="extra" x="9"/>
                </template>)") << "nameText" << Field {};
        // The element without a name is skipped, and the nameText nested inside g is not read:
        // only direct children of the root count.
        QTest::newRow("children without name and deeper elements skipped")
            << QByteArray(R"(<template><t x="4" y="4"/><g name="codeText" x="6" y="7">
                <t name="nameText" x="9" y="9"/></g></template>)")
            << "nameText" << Field {};
        // g is a direct child, so it is read even though it holds another element.
        QTest::newRow("the element holding deeper ones is read") << QByteArray(
            R"(<template><g name="codeText" x="6" y="7"><t name="nameText"/></g>
                </template>)") << "codeText" << Field { 6, 7 };
        // barcodeText is stored like any other field; neverDrawnFields shows that it still does
        // not reach the page.
        QTest::newRow("never-drawn fields are read")
            << QByteArray(R"(<template><t name="barcodeText" x="6" y="7"/></template>)")
            << "barcodeText" << Field { 6, 7 };
        // The FontFamily bytes are decoded with the encoding named in the XML declaration; read as
        // UTF-8, they would not give the expected family.
        QTest::newRow("encoding from the declaration")
            << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><template><t name=\"nameText\" "
                          "FontFamily=\"\xcb\xce\xcc\xe5\"/></template>")
            << "nameText" << Field { 0, 0, 0, 0, QStringLiteral("宋体") };
    }
    // The second constructor argument is the same in every test; isLoaded is checked first so a
    // load failure shows loadError instead of a wrong field.
    void readsTemplate()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, name);
        QFETCH(Field, expected);
        QVERIFY(writeFile("PrintLabel.xml", xml));
        // The relative path resolves against the current directory, the same one writeFile wrote
        // to.
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY2(label.isLoaded(), qPrintable(label.loadError()));
        const Field actual = fieldOf(label.field(name));
        QVERIFY2(actual == expected, qPrintable(describe(actual) + " / " + describe(expected)));
    }

    // A template that cannot be used says which file and why, and prints nothing.
    void unusableTemplate_data()
    {
        QTest::addColumn<QByteArray>("xml"); // null: no file
        QTest::addColumn<QString>("reason");

        // The null array makes unusableTemplate skip the write, so no file exists.
        QTest::newRow("missing") << QByteArray() << "文件不存在";
        QTest::newRow("malformed")
            << QByteArray(R"(<template><t name="nameText" x="1"></template>)") << "第1行";
        // QByteArray("") is empty but not null, so, unlike the missing row, a zero-length file is
        // written.
        QTest::newRow("empty") << QByteArray("") << "文件为空";
        // The reason is an empty string, which contains() always finds, so for this row only the
        // file path in the error is checked.
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>\n") << "";
        // 1100 * 1024 = 1,126,400 spaces plus the tags make a well-formed file that must still be
        // rejected because of its size.
        QTest::newRow("oversized")
            << QByteArray("<template>" + QByteArray(1100 * 1024, ' ') + "</template>")
            << "文件过大";
        // The document is well-formed, yet a DTD that declares an entity must be refused, with
        // "DTD" in the message.
        QTest::newRow("DTD with entities")
            << QByteArray(R"(<!DOCTYPE template [<!ENTITY a "aaaaaaaaaa">]>
                <template><t name="nameText" FontFamily="&a;"/></template>)")
            << "DTD";
    }
    void unusableTemplate()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // Only the missing row has a null array; writing nothing leaves the file absent.
        if (!xml.isNull())
            QVERIFY(writeFile("PrintLabel.xml", xml));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(!label.isLoaded());
        // The error names the absolute path, although the label was constructed with
        // "./PrintLabel.xml".
        QVERIFY2(label.loadError().contains(QDir::current().absoluteFilePath("PrintLabel.xml")),
            qPrintable(label.loadError()));
        QVERIFY2(label.loadError().contains(reason), qPrintable(label.loadError()));
        // A label that failed to load still answers field queries, with all values at 0.
        QCOMPARE(label.field("nameText").x, 0);

        // Printing with an unusable template returns false, creates no print job and writes a line
        // to the log.
        QVERIFY(!label.printItemLabel(item({}), QString()));
        QCOMPARE(m_target->jobCount(), 0);
        QVERIFY(m_dir->logBytes().contains("价签未打印"));
    }

    // The second price line comes from MEMBER_PRICE2 when there is one and otherwise from
    // MEMBER_PRICE1; values are printed with two decimals.
    void secondPrice_data()
    {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<QStringList>("lines");

        // MEMBER_PRICE2 of 9.9 wins although MEMBER_PRICE1 of 8 is also set, and it prints as
        // 9.90.
        QTest::newRow("promotion price whatever the member price")
            << QJsonObject { { "MEMBER_PRICE2", 9.9 }, { "MEMBER_PRICE1", 8 } }
            << QStringList { "门店价： 3.50", "促销价： 9.90" };
        // MEMBER_PRICE2 is 0, so MEMBER_PRICE1 of 12.5 is printed, as 12.50.
        QTest::newRow("member price when no promotion price")
            << QJsonObject { { "MEMBER_PRICE2", 0 }, { "MEMBER_PRICE1", 12.5 } }
            << QStringList { "门店价： 3.50", "会员价： 12.50" };
        QTest::newRow("neither") << QJsonObject() << QStringList { "门店价： 3.50" };
        // 0.004 in both member prices is treated as no price, so only the first line remains.
        QTest::newRow("0.004 is no price") << QJsonObject { { "MEMBER_PRICE2", 0.004 },
            { "MEMBER_PRICE1", 0.004 } } << QStringList { "门店价： 3.50" };
        QTest::newRow("a price that is text reads 0")
            << QJsonObject { { "MEMBER_PRICE2", "9.9" } } << QStringList { "门店价： 3.50" };
    }
    void secondPrice()
    {
        QFETCH(QJsonObject, values);
        QFETCH(QStringList, lines);
        QVERIFY(writeFile("PrintLabel.xml", PRICE_TEMPLATE));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(label.printItemLabel(item(values), QString()));
        // The empty printer name sent the job to the default printer that init set.
        QCOMPARE(m_target->jobPrinters(), QStringList { LABEL_PRINTER });
        // Joining with '|' makes a failing compare show the whole label at once.
        QCOMPARE(labelLines(m_target->lastJob()).join('|'), lines.join('|'));
    }

    // Without UNIT_PRICE the label still prints, showing 0.00; the member prices of 0 add no
    // second line.
    void missingUnitPrice()
    {
        QVERIFY(writeFile("PrintLabel.xml", PRICE_TEMPLATE));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QJsonObject record = item({});
        record.remove("UNIT_PRICE");
        QVERIFY(label.printItemLabel(record, QString()));
        QCOMPARE(labelLines(m_target->lastJob()), QStringList { "门店价： 0.00" });
    }

    // Captions and values where the template puts them; a field without a size takes the size of
    // the field drawn before it; a wrap width wraps at any character and makes y the top.
    void layout()
    {
        // The clerk name comes from the deployment setting, not from the item record, and fills
        // priceClerkText.
        Deploy::setValue(QStringLiteral("print/priceClerkName"), QStringLiteral("李四"));
        QVERIFY(writeFile("PrintLabel.xml", R"(<template x="2" y="1">
  <f name="nameTitle" x="0" y="20" FontSize="14"/>
  <f name="nameText" x="60" y="20"/>
  <f name="brandTitle" x="0" y="40" FontSize="6"/>
  <f name="brandText" x="30" y="40"/>
  <f name="specText" x="0" y="50" Length="40"/>
  <f name="priceClerkTitle" x="0" y="105"/>
  <f name="priceClerkText" x="40" y="105"/>
</template>
)"));
        // nameText has no FontSize and takes the 14 of nameTitle; brandText takes the 6 of
        // brandTitle.
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(label.printItemLabel(item({ { "SPEC_CODE", "ABCDEFGHIJKLMNOPQRST" } }), QString()));
        const QVector<PdfWord> words = pdfWords(m_target->lastJob());
        const QRectF title = wordBox(words, "品名:");
        const QRectF name = wordBox(words, "可乐");
        const QRectF brand = wordBox(words, "品牌:");
        QVERIFY(!title.isNull() && !name.isNull() && !brand.isNull());
        // Pixels at 96 dpi are 0.75 points.
        QVERIFY2(qAbs(name.left() - 62 * 0.75) < 2, qPrintable(QString::number(name.left())));
        // The name is drawn at 14, the brand at 6, so the name's box is more than twice as tall.
        QVERIFY2(name.height() > 2 * brand.height(),
            qPrintable(QStringLiteral("%1 %2").arg(name.height()).arg(brand.height())));
        QVERIFY(qAbs(name.height() - title.height()) < 2);
        QVERIFY(!wordBox(words, "百事").isNull());
        QVERIFY(!wordBox(words, "李四").isNull());

        QStringList specLines;
        for (const PdfWord &word : words) {
            // Only the pieces of the wrapped spec are checked: each must end by (2 + 40) * 0.75 =
            // 31.5 pt, and its top must lie at or below (1 + 50) * 0.75 = 38.25 pt, each with 1 pt
            // of slack.
            if (QStringLiteral("ABCDEFGHIJKLMNOPQRST").contains(word.text)) {
                specLines.append(word.text);
                QVERIFY(word.box.right() <= (2 + 40) * 0.75 + 1);
                QVERIFY(word.box.top() >= (1 + 50) * 0.75 - 1);
            }
        }
        // More than one piece shows that the spec wrapped; joined again, the pieces give the full
        // string, so no character was dropped at a break.
        QVERIFY2(specLines.size() > 1, qPrintable(specLines.join('|')));
        QCOMPARE(specLines.join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    }

    void neverDrawnFields()
    {
        // Of the six fields defined here, only codeTitle and codeText reach the page; codeText
        // carries the record's NUMBER 6901.
        QVERIFY(writeFile("PrintLabel.xml", R"(<template>
  <f name="thirdPriceTitle" x="4" y="20"/>
  <f name="barcodeTitle" x="4" y="40"/>
  <f name="barcodeText" x="4" y="60"/>
  <f name="label" x="4" y="80"/>
  <f name="codeTitle" x="4" y="100"/>
  <f name="codeText" x="60" y="100"/>
</template>
)"));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(label.printItemLabel(item({}), QString()));
        QCOMPARE(labelLines(m_target->lastJob()).join('|'), QStringLiteral("货号: 6901"));
    }

    // The item number in the barcode font comes out as a Code 39 symbol a scanner reads.
    void barcode_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("decoded"); // empty: no symbol

        // Each row prints the number in the barcode font and compares what a decoder finds; an
        // empty expected value means no symbol at all.
        QTest::newRow("digits") << "690123"
                                << "690123";
        QTest::newRow("capitals and hyphen") << "AB-12"
                                             << "AB-12";
        // Small letters are printed and decoded as capitals.
        QTest::newRow("small letters as capitals") << "ab-12"
                                                   << "AB-12";
        // One character outside Code 39 means no symbol is drawn for the whole number.
        QTest::newRow("a character Code 39 lacks") << "货12"
                                                   << "";
        // In Code 39 the star is the start and stop character, so it cannot be part of the data.
        QTest::newRow("a star") << "A*1"
                                << "";
    }
    void barcode()
    {
        QFETCH(QString, number);
        QFETCH(QString, decoded);
        QVERIFY(writeFile("PrintLabel.xml", R"(<template>
  <f name="codeText" x="20" y="60" FontFamily="C39HrP36DmTt" FontSize="20"/>
</template>
)"));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(label.printItemLabel(item({ { "NUMBER", number } }), QString()));
        const QStringList codes = pdfQrCodes(m_target->lastJob(), 300);
        QCOMPARE(codes, decoded.isEmpty() ? QStringList() : QStringList { decoded });
        // The number itself stays readable beneath the bars.
        QVERIFY(pdfText(m_target->lastJob()).contains(number));
        // The log mentions Code 39 exactly in the rows where no symbol was produced.
        QCOMPARE(m_dir->logBytes().contains("Code 39"), decoded.isEmpty());
    }

    void code39Symbols()
    {
        // "*", "A", "*": each character nine elements with three wide, one narrow gap between.
        const QVector<int> modules = code39Modules(QStringLiteral("a"));
        // Three characters of nine elements each, plus one gap between each pair: 27 + 2 = 29.
        QCOMPARE(modules.size(), 3 * 9 + 2);
        // Skipping the start character's 9 elements gives the narrow gap, A's nine elements with
        // wide as 3 and narrow as 1, and the next gap.
        QCOMPARE(modules.mid(9, 11), (QVector<int> { 1, 3, 1, 1, 1, 1, 3, 1, 1, 3, 1 }));
        // An empty string gives no modules at all, not just a start and a stop character.
        QVERIFY(code39Modules(QString()).isEmpty());
        // A tab cannot be encoded, so the whole result is empty rather than the encodable
        // characters only.
        QVERIFY(code39Modules(QStringLiteral("1\t2")).isEmpty());
    }

    void printerThatCannotOpen()
    {
        QVERIFY(writeFile("PrintLabel.xml", PRICE_TEMPLATE));
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        // A printer name that does not exist fails instead of falling back to the default printer.
        QVERIFY(!label.printItemLabel(item({}), QStringLiteral("NoSuchPrinter")));
        // Once the default is cleared, an empty printer name has nowhere to go and fails as well.
        m_target->defaultPrinter.clear();
        QVERIFY(!label.printItemLabel(item({}), QString()));
        QCOMPARE(m_target->jobCount(), 0);
        QVERIFY(m_dir->logBytes().contains("NoSuchPrinter"));
    }

    // The label goes through the slip interface, which a test can replace.
    void throughTheSlipInterface()
    {
        QVERIFY(writeFile("PrintLabel.xml", PRICE_TEMPLATE));
        // While this recording object exists, the label goes to it instead of the PDF target,
        // which is why the job count stays 0.
        RecordingSlipPrinting recording;
        const PrintLabel label(QStringLiteral("./PrintLabel.xml"), QStringLiteral("TTP-224"));
        QVERIFY(label.printItemLabel(item({}), QStringLiteral("Shelf")));
        QCOMPARE(recording.slips(), QStringList { "printShelfLabel" });
        QCOMPARE(recording.calls.first().printerName, QStringLiteral("Shelf"));
        QCOMPARE(recording.calls.first().item.value("NAME").toString(), QStringLiteral("可乐"));
        // The fields come titles first, then texts, each in price order, although the template
        // lists each title next to its text.
        QCOMPARE(recording.calls.first().labelFields,
            (QStringList { "firstPriceTitle", "secondPriceTitle", "thirdPriceTitle",
                "firstPriceText", "secondPriceText", "thirdPriceText" }));
        QCOMPARE(m_target->jobCount(), 0);
    }

private:
    // The label's lines, words left to right, leaving out the words above the top edge: the
    // fields no template element defines are drawn with their baseline on it.
    static QStringList labelLines(const QString &pdf)
    {
        QVector<PdfWord> words;
        for (const PdfWord &word : pdfWords(pdf)) {
            // A word whose centre is at or above 0 is dropped, as the comment above explains.
            if (word.box.center().y() > 0)
                words.append(word);
        }
        // Sorting by centre height puts each line's words next to one another before the grouping
        // below.
        std::sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
            return a.box.center().y() < b.box.center().y();
        });
        // A word whose middle lies within the line's first word belongs to that line.
        QVector<QVector<PdfWord>> lines;
        for (const PdfWord &word : qAsConst(words)) {
            // For example, if a line's first word spans 10 to 20, a word centred at 15 joins that
            // line and one centred at 25 starts a new line.
            if (lines.isEmpty() || word.box.center().y() > lines.last().first().box.bottom())
                lines.append(QVector<PdfWord>());
            lines.last().append(word);
        }
        QStringList result;
        for (QVector<PdfWord> &line : lines) {
            // Within a line, words go left to right and are joined with spaces, so a caption and
            // its price come out as "门店价： 3.50".
            std::sort(line.begin(), line.end(),
                [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
            QStringList texts;
            for (const PdfWord &word : qAsConst(line))
                texts.append(word.text);
            result.append(texts.join(' '));
        }
        return result;
    }

    // A new directory for each row; tests read the log through logBytes.
    std::unique_ptr<TempAppDir> m_dir;
    // Receives the label print jobs; tests check jobCount, jobPrinters and lastJob.
    std::unique_ptr<PdfPrintTarget> m_target;
};

POS_TEST_APP_MAIN(TestPrintLabel)

#include "tst_printlabel.moc"
