#include "printing/ShelfLabel.h"

#include "core/deploy.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "printing/PrintTarget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <cstring>

const QString CODE39_FONT_FAMILY = QStringLiteral("C39HrP36DmTt");

namespace {

// The characters of Code 39 in the order of their patterns below.
const char CODE39_CHARS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Nine elements each (bar, space, bar, ... bar); a set bit is a wide element, the first element
// being the highest of the nine bits.
const quint16 CODE39_PATTERNS[] = { 0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124,
    0x064, 0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043,
    0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, 0x181, 0x0C1, 0x1C0, 0x091, 0x190,
    0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094 };
const int CODE39_WIDE = 3;

int code39Index(QChar c)
{
    if (c.unicode() >= 'a' && c.unicode() <= 'z')
        c = QChar(c.unicode() - 'a' + 'A');
    if (c.unicode() > 127 || c == QLatin1Char('\0'))
        return -1;
    const char *found = strchr(CODE39_CHARS, char(c.unicode()));
    return found ? int(found - CODE39_CHARS) : -1;
}

void appendCode39Char(QVector<int> &modules, int index)
{
    const quint16 pattern = CODE39_PATTERNS[index];
    for (int element = 8; element >= 0; --element)
        modules.append((pattern >> element) & 1 ? CODE39_WIDE : 1);
}

// One text in the field's box (wrapped at any character, y the top) or on one line at (x, y), y
// the baseline.
void drawPlainField(QPainter &painter, const QString &text, const LabelField &field)
{
    if (field.wrapLength > 0)
        painter.drawText(QRect(field.x, field.y, field.wrapLength, 99999),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    else
        painter.drawText(QPoint(field.x, field.y), text);
}

// The symbol in the field's box with its text beneath: the bars stand where the font's glyphs
// would (from the top of the box, or above the baseline for an unwrapped field), narrow modules
// as wide as the wrap width allows and at least one device pixel.
void drawCode39Field(QPainter &painter, const QString &text, const LabelField &field)
{
    const QVector<int> modules = code39Modules(text);
    if (modules.isEmpty()) {
        // No bars rather than bars that scan as something else; the text still prints.
        if (!text.isEmpty())
            POS_LOG(QStringLiteral("条码 %1 含有Code 39无法表示的字符,未打印条码").arg(text));
        drawPlainField(painter, text, field);
        return;
    }
    int total = 0;
    for (const int width : modules)
        total += width;
    const QFontMetrics metrics(painter.font(), painter.device());
    const int barHeight = qMax(16, metrics.height());
    const int narrow = field.wrapLength > 0 ? qMax(1, field.wrapLength / total) : 1;
    const int top = field.wrapLength > 0 ? field.y : field.y - barHeight;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int x = field.x;
    for (int i = 0; i < modules.size(); ++i) {
        const int width = modules.at(i) * narrow;
        if (i % 2 == 0)
            painter.fillRect(QRect(x, top, width, barHeight), Qt::black);
        x += width;
    }
    painter.restore();

    const QRect below(field.x, top + barHeight + 2, qMax(total * narrow, field.wrapLength), 99999);
    painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, text);
}

QString itemText(const QJsonObject &item, const char *key)
{
    return item.value(QLatin1String(key)).toString();
}

QString priceText(const QJsonObject &item, const char *key)
{
    return decimalText(item.value(QLatin1String(key)).toDouble(0), 2);
}

} // namespace

void LabelField::set(
    int xValue, int yValue, int wrap, int size, const QString &family, bool underlined, bool isBold)
{
    x = xValue;
    y = yValue;
    wrapLength = wrap;
    fontSize = size;
    fontFamily = family;
    underline = underlined;
    bold = isBold;
}

QVector<int> code39Modules(const QString &text)
{
    QVector<int> modules;
    if (text.isEmpty())
        return modules;
    const int star = int(strlen(CODE39_CHARS)) - 1;
    appendCode39Char(modules, star);
    for (const QChar c : text) {
        const int index = code39Index(c);
        // "*" only starts and stops a symbol.
        if (index < 0 || index == star)
            return QVector<int>();
        modules.append(1);
        appendCode39Char(modules, index);
    }
    modules.append(1);
    appendCode39Char(modules, star);
    return modules;
}

void drawLabelField(QPainter &painter, const QString &text, const LabelField &field)
{
    QFont font = painter.font();
    if (field.fontSize > 0)
        font.setPointSize(field.fontSize);
    font.setFamily(field.fontFamily);
    font.setWeight(field.bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(field.underline);
    const bool barcode = field.fontFamily == CODE39_FONT_FAMILY;
    // A percentage this small is no spacing at all in the font engine's fixed point: glyphs keep
    // their normal advance.
    if (!barcode)
        font.setLetterSpacing(QFont::PercentageSpacing, 0.01);
    painter.setFont(font);

    if (barcode)
        drawCode39Field(painter, text, field);
    else
        drawPlainField(painter, text, field);
}

const QStringList &ShelfLabelLayout::fieldNames()
{
    static const QStringList names { "nameTitle", "nameText", "firstPriceTitle", "secondPriceTitle",
        "thirdPriceTitle", "firstPriceText", "secondPriceText", "thirdPriceText", "brandTitle",
        "brandText", "productionTitle", "productionText", "specTitle", "specText", "uomTitle",
        "uomText", "codeTitle", "codeText", "chargeUomTitle", "chargeUomText", "priceClerkTitle",
        "priceClerkText", "barcodeTitle", "barcodeText", "label" };
    return names;
}

const LabelField &ShelfLabelLayout::field(const QString &name) const
{
    static const LabelField none;
    const int index = fieldNames().indexOf(name);
    return index >= 0 ? fields[size_t(index)] : none;
}

bool drawShelfLabel(
    const ShelfLabelLayout &label, const QJsonObject &item, const QString &printerName)
{
    const QString shownPrinter = printerName.isEmpty() ? QStringLiteral("(默认)") : printerName;
    if (!label.isLoaded()) {
        POS_LOG(label.error + QStringLiteral(",价签未打印"));
        return false;
    }
    const std::unique_ptr<QPrinter> printer = PrintTarget::current().newPrinter(printerName);
    QPainter painter;
    if (!printer || !painter.begin(printer.get())) {
        POS_LOG(QStringLiteral("打印机 %1 无法打开,价签未打印").arg(shownPrinter));
        return false;
    }
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const auto draw = [&](const char *name, const QString &text) {
        drawLabelField(painter, text, label.field(QLatin1String(name)));
    };
    const QString unitPrice = priceText(item, "UNIT_PRICE");
    const QString memberPrice = priceText(item, "MEMBER_PRICE1");
    const QString promotionPrice = priceText(item, "MEMBER_PRICE2");
    const QString zero = QStringLiteral("0.00");

    draw("nameTitle", QStringLiteral("品名:"));
    draw("nameText", itemText(item, "NAME"));
    draw("firstPriceTitle", QStringLiteral("门店价："));
    draw("firstPriceText", unitPrice);
    // The promotion price when there is one, else the member price when there is one.
    if (promotionPrice != zero) {
        draw("secondPriceTitle", QStringLiteral("促销价："));
        draw("secondPriceText", promotionPrice);
    } else if (memberPrice != zero) {
        draw("secondPriceTitle", QStringLiteral("会员价："));
        draw("secondPriceText", memberPrice);
    }
    draw("brandTitle", QStringLiteral("品牌:"));
    draw("brandText", itemText(item, "BRAND_NAME"));
    draw("productionTitle", QStringLiteral("产地:"));
    draw("productionText", itemText(item, "PLACE_OF_ORIGIN"));
    draw("specTitle", QStringLiteral("规格:"));
    draw("specText", itemText(item, "SPEC_CODE"));
    draw("uomTitle", QStringLiteral("单位:"));
    draw("uomText", itemText(item, "UOM"));
    draw("codeTitle", QStringLiteral("货号:"));
    draw("codeText", itemText(item, "NUMBER"));
    draw("chargeUomTitle", QStringLiteral("计价单位:"));
    draw("chargeUomText", QStringLiteral("元"));
    draw("priceClerkTitle", QStringLiteral("物价员:"));
    draw("priceClerkText", Deploy::value(QStringLiteral("print/priceClerkName")));

    if (!painter.end()) {
        POS_LOG(QStringLiteral("打印机 %1 未接受价签").arg(shownPrinter));
        return false;
    }
    return true;
}
