/*
 * Provides the drawing surface for the slips. A PrintFrame opens a printer through PrintTarget,
 * sets the base font and the horizontal offset from the settings, then lays text, rows of columns
 * and pictures down the page in turn. A cursor rectangle holds where the last drawn item ended.
 * lineTop places each new item a gap below it and starts a new page when the item would pass the
 * page's bottom. end() finishes the job, and the destructor ends one left unfinished.
 */
#include "printing/PrintFrame.h"

#include "config/GoodsSync.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/placement.h"
#include "printing/PrintTarget.h"
#include "session/PosSession.h"

#include <QDebug>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>

namespace {

const int LINE_GAP = 5;

} // namespace

// Truncates: at 203 dpi, 80 mm gives 639 pixels (16240 / 25.4 = 639.37).
int millimetresToPixels(int millimetres, int logicalDpiX)
{
    return int((logicalDpiX * millimetres) / 25.4);
}

// The width is chosen in this order: the two named models, then a configured width in millimetres,
// then the driver's paintable width when the configured width is 0.
int paperWidthFor(const QString &printerName, int widthMm, int logicalDpiX, int driverWidth)
{
    // These two 58 mm models print 181 pixels wide whatever their driver reports.
    if (printerName == QLatin1String("POS58") || printerName == QLatin1String("TP POS58"))
        return 181;
    if (widthMm != 0)
        return millimetresToPixels(widthMm, logicalDpiX);
    return driverWidth;
}

// Shares are tenths of the paper: on 380 pixels, 5, 2.5 and 2.5 give spans (0, 190), (189, 95) and
// (283, 95), each starting one pixel inside the previous one.
std::array<ColumnSpan, 3> columnSpans(int paperWidth, double first, double second, double third)
{
    const int a = int(paperWidth * first / 10);
    const int b = int(paperWidth * second / 10);
    const int c = int(paperWidth * third / 10);
    return { ColumnSpan { 0, a }, ColumnSpan { a - 1, b }, ColumnSpan { a + b - 2, c } };
}

// Same one-pixel overlap for any count of columns: 300 pixels with 4, 3 and 3 give (0, 120), (119,
// 90) and (208, 90).
QVector<ColumnSpan> columnSpans(int paperWidth, std::initializer_list<double> tenths)
{
    QVector<ColumnSpan> columns;
    int left = 0;
    for (const double share : tenths) {
        const int width = int(paperWidth * share / 10);
        columns.append(ColumnSpan { left, width });
        left += width - 1;
    }
    return columns;
}

// An empty family gives the default family, and a size of 0 or less gives 8.5 points; the weight
// is always normal.
QFont printBaseFont(const QFont &start, const PrintConfig &config)
{
    QFont font = start;
    const QString family = config.getFontFamily();
    font.setFamily(family.isEmpty() ? QStringLiteral("微软雅黑") : family);
    const double size = config.getFontSzie();
    font.setPointSizeF(size > 0 ? size : 8.5);
    font.setWeight(QFont::Normal);
    return font;
}

// An unknown itemNameType leaves the name empty, but requirements are still appended; a JSON array
// of the two texts a and b makes the name end in " [a,b]".
QString lineDisplayName(const QString &itemNameType, const OrderLineCreateRequest &line)
{
    const QJsonValue shortValue = line.params.value(QStringLiteral("short_name"));
    const QString shortName = shortValue.toString();
    const QString abbreviation = shortName.isEmpty() ? line.getItemName() : shortName;

    QString name;
    if (itemNameType == QLatin1String("GOODS_ABBREVIATION"))
        name = abbreviation;
    else if (itemNameType == QLatin1String("GOODS_ABBREVIATION_AND_ARTICLE_NUMBER"))
        name = QStringLiteral("%1[%2]").arg(abbreviation, line.getItemNumber());
    else if (itemNameType == QLatin1String("ARTICLE_NUMBER"))
        name = line.getItemNumber();
    else if (itemNameType == QLatin1String("GOODS_FULL_NAME_AND_ARTICLE_NUMBER"))
        name = QStringLiteral("%1[%2]").arg(line.getItemName(), line.getItemNumber());
    else if (itemNameType == QLatin1String("GOODS_FULL_NAME"))
        name = line.getItemName();

    const QString requirements = line.getRequirementStandard();
    if (!requirements.isEmpty()) {
        QStringList texts;
        const QJsonArray array = stringToJsonArray(requirements);
        for (const QJsonValue &value : array)
            texts.append(value.toVariant().toString());
        name += QStringLiteral(" [") + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return name;
}

// For a non-negative id value the result runs from 1 to 100: a value of 1234 gives 35.
int mealNumber(const QString &orderNumber)
{
    return int(idValue(orderNumber) % 100) + 1;
}

bool isMealNumberTenant()
{
    // An unset tenant must not match a terminal record that has no tenant either.
    const QString tenant = Deploy::value(QStringLiteral("print/mealNumberTenantId"));
    return !tenant.isEmpty()
        && tenant == PosSession::current().getPosDetail().getPos().getTenantId();
}

bool printsMealNumber()
{
    return PosSession::current().getDebug() || isMealNumberTenant();
}

PrintFrame::PrintFrame(const QString &printerName, const PrintConfig &config,
    const QString &slipName, const PrintFrameSetup &setup)
    : m_printer(PrintTarget::current().newPrinter(printerName))
{
    if (m_printer && setup.zeroMargins)
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (m_printer && !setup.documentName.isEmpty())
        m_printer->setDocName(setup.documentName);
    // On failure the painter stays inactive, which isActive() and end() report.
    if (!m_printer || !m_painter.begin(m_printer.get())) {
        qCritical().noquote() << QStringLiteral("打印机 %1 无法打开,%2未打印")
                                     .arg(printerName.isEmpty() ? QStringLiteral("(默认)")
                                                                : printerName,
                                         slipName);
        return;
    }
    // Pictures (QR codes) go to the spooler's PDF without lossy compression, which would blur
    // their modules.
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
        | QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);
    m_baseFont = printBaseFont(m_painter.font(), config);
    m_painter.setFont(m_baseFont);
    // Every drawing is shifted right by the configured offset in device pixels, or left when the
    // offset is negative.
    m_painter.translate(config.getOffset(), 0);

    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    const QString name = printerName.isEmpty() ? m_printer->printerName() : printerName;
    m_width = paperWidthFor(name, config.getWidth(), m_printer->logicalDpiX(), page.width());
    m_height = page.height();
    m_cursor = QRect(page.left(), page.top(), m_width, page.height());
    m_cursor.setBottom(0);
}

PrintFrame::~PrintFrame()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrintFrame::isActive() const
{
    return m_painter.isActive();
}

int PrintFrame::lineTop(int gap, int height)
{
    const int top = m_cursor.bottom() + gap;
    // An item is never moved off an unused page, so an item taller than the page is drawn there
    // instead of being moved again.
    if (!m_pageUsed || top + height <= m_height)
        return top;
    // The driver's page ends here: the rest of the slip goes on the next page rather than being
    // cut off. The painter keeps its font and offset.
    m_printer->newPage();
    m_pageUsed = false;
    m_cursor = QRect(0, 0, m_width, 0);
    m_cursor.setBottom(0);
    return gap;
}

int PrintFrame::textHeight(int width, int flags, const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Measured in a box as tall as the page and with the same flags as the drawing, so wrapped
    // lines are counted.
    return m_painter.boundingRect(QRect(0, 0, width, m_height), flags, text).height();
}

QRect PrintFrame::drawText(const QRect &rect, int flags, const QString &text)
{
    // Empty text draws nothing and leaves both the cursor and the page's used state as they were.
    if (text.isEmpty())
        return QRect();
    QRect taken;
    m_painter.drawText(rect, flags, text, &taken);
    m_cursor = taken;
    m_pageUsed = true;
    return taken;
}

void PrintFrame::row(int gap, const QVector<Cell> &cells)
{
    int height = 0;
    for (const Cell &cell : cells)
        height = qMax(height, textHeight(cell.column.width, cell.flags, cell.text));
    const int top = lineTop(gap, height);
    QRect taken;
    for (const Cell &cell : cells) {
        const QRect rect(cell.column.left, top, cell.column.width, m_height);
        taken = taken.united(drawText(rect, cell.flags, cell.text));
    }
    // All cells share one top; the cursor becomes the union of what they took, so the next line
    // starts below the tallest cell.
    if (!taken.isNull())
        m_cursor = taken;
}

void PrintFrame::topLine(const QString &text, int flags)
{
    drawText(QRect(0, 0, m_width, m_height), flags, text);
}

void PrintFrame::nextLine(const QString &text, int flags)
{
    const int top = lineTop(LINE_GAP, textHeight(m_width, flags, text));
    drawText(QRect(0, top, m_width, m_height), flags, text);
}

void PrintFrame::sameLine(const QString &text, int flags)
{
    // Uses the last drawn item's top, so the text shares that line, e.g. a right-aligned amount
    // beside a left-aligned name.
    drawText(QRect(0, m_cursor.top(), m_width, m_height), flags, text);
}

void PrintFrame::separator()
{
    nextLine(QString(102, QLatin1Char('-')));
}

void PrintFrame::withPointSize(qreal pointSize, const std::function<void()> &draw)
{
    const QFont saved = m_painter.font();
    QFont larger = m_baseFont;
    larger.setPointSizeF(pointSize);
    m_painter.setFont(larger);
    draw();
    // Both the base font and the painter font return to the font in use before the call, so a
    // setBasePointSize inside draw does not outlast it.
    m_baseFont = saved;
    m_painter.setFont(m_baseFont);
}

void PrintFrame::setBasePointSize(qreal pointSize)
{
    m_baseFont.setPointSizeF(pointSize);
    m_painter.setFont(m_baseFont);
}

void PrintFrame::picture(const QImage &image)
{
    figure(image.size(), [&image](QPainter &painter, const QRect &rect) {
        painter.drawImage(rect.topLeft(), image);
    });
}

void PrintFrame::figure(
    const QSize &size, const std::function<void(QPainter &, const QRect &)> &paint)
{
    const int top = lineTop(LINE_GAP, size.height());
    paint(m_painter, QRect(QPoint((m_width - size.width()) / 2, top), size));
    m_pageUsed = true;
    // The next line starts 5 pixels below the figure.
    m_cursor.setBottom(top - LINE_GAP + size.height());
}

void PrintFrame::blankLines(int count)
{
    if (count < 1)
        return;
    topLine(QString(count, QLatin1Char('\n')));
}

void PrintFrame::qrImage()
{
    QImage image;
    if (!image.load(GoodsSync::receiptQrPicturePath()) || image.isNull())
        return;
    const int side = millimetresToPixels(30, m_printer->logicalDpiX());
    const QRect box = aspectRect(QRect(0, 0, side, side), image.width(), image.height());
    picture(image.scaled(box.width(), box.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void PrintFrame::paperFeed(int lines)
{
    if (lines < 1)
        return;
    const int lineHeight = m_painter.fontMetrics().height();
    // The gap is the fed space: 3 lines of a 20-pixel font put the dot's top 60 pixels below the
    // cursor, and the dot gives that space something to end with.
    const int top = lineTop(lines * lineHeight, lineHeight);
    drawText(QRect(0, top, m_width, m_height), Qt::AlignRight, QStringLiteral("."));
}

void PrintFrame::shopLocation()
{
    const PosDetail terminal = PosSession::current().getPosDetail();
    if (!terminal.getTemplate().getIsPrintShopLocation())
        return;
    const ShopLocation location = terminal.getLocation();
    // The parts are joined without separators and centred.
    nextLine(location.getCountryName() + location.getProvinceName() + location.getCityName()
            + location.getDistrictName() + location.getAddress(),
        Qt::AlignHCenter);
}

bool PrintFrame::end()
{
    // False when the printer never opened or ending failed; after this the destructor has nothing
    // to end.
    return m_painter.isActive() && m_painter.end();
}
