// The frame every slip is drawn in: a painter on the printer in screen-resolution mode, the base
// font and the horizontal offset of the print settings, the paper width W, and a vertical cursor.
// Every text goes into a rectangle of the paper width (or of one column of it) and the cursor
// becomes the rectangle the text took, so the next line starts 5 pixels below it. A slip longer
// than one page goes on on a new page. One frame per print job, on the GUI thread.
#pragma once

#include "config/PrintConfig.h"
#include "records/OrderRecords.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QVector>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QImage;
class QPrinter;

// Millimetres as device pixels across: trunc(logicalDpiX x millimetres / 25.4).
int millimetresToPixels(int millimetres, int logicalDpiX);

// The paper width W in pixels: 181 for the printers named exactly "POS58" or "TP POS58", else
// trunc(logicalDpiX x widthMm / 25.4) when a width is set, else the width the driver reports.
int paperWidthFor(const QString &printerName, int widthMm, int logicalDpiX, int driverWidth);

// Three columns across W whose widths are tenths of it (A, B, C = trunc(W x tenths / 10)). Each
// column starts on the last pixel of the one before it: 0, A - 1, A + B - 2.
struct ColumnSpan
{
    int left;
    int width;
};
std::array<ColumnSpan, 3> columnSpans(int paperWidth, double first, double second, double third);
// Any number of columns by the same rule: the n-th starts on the last pixel of the one before.
QVector<ColumnSpan> columnSpans(int paperWidth, std::initializer_list<double> tenths);

// The base font: the start font with the family of the settings ("微软雅黑" when none), their
// point size (8.5 when none) and normal weight.
QFont printBaseFont(const QFont &start, const PrintConfig &config);

// How an order line is named on a slip, by the receipt template's "itemNameType" (empty for an
// unknown or missing type), followed by " [a,b]" with the line's requirement standard when it has
// one (a text that is no JSON array gives " []").
QString lineDisplayName(const QString &itemNameType, const OrderLineCreateRequest &line);

// The meal number of an order number: its value as an unsigned decimal number modulo 100, plus 1
// (1 to 100); 1 for a text that is no such number.
int mealNumber(const QString &orderNumber);

// True when the terminal's tenant id is the one configured in "pos.ini"
// (print/mealNumberTenantId; no tenant when that is empty).
bool isMealNumberTenant();
// The receipts carry the meal number and the large title: the meal-number tenant's, or all of
// them while the application runs with the debug flag.
bool printsMealNumber();

// How a slip's printer is set up beyond the settings record: kitchen tickets and recharge slips
// print from the paper's very edge, and a slip may name its job for the spooler.
struct PrintFrameSetup
{
    bool zeroMargins = false;
    QString documentName; // empty: the printer's own
};

class PrintFrame
{
public:
    // Sets up the frame on the named printer (empty: the default printer) with the settings
    // record. slipName only names the slip in the log when the printer cannot be opened.
    PrintFrame(const QString &printerName, const PrintConfig &config, const QString &slipName,
        const PrintFrameSetup &setup = PrintFrameSetup());
    ~PrintFrame();
    PrintFrame(const PrintFrame &) = delete;
    PrintFrame &operator=(const PrintFrame &) = delete;

    // False when the printer could not be opened (logged); nothing may be drawn then.
    bool isActive() const;
    int paperWidth() const { return m_width; }
    int pageHeight() const { return m_height; }
    QPainter &painter() { return m_painter; }
    const QRect &cursor() const { return m_cursor; }

    // The top of a line `gap` pixels below the cursor that needs `height` pixels. When the page
    // has no room left for it, a new page is started and the line goes `gap` pixels below its top.
    int lineTop(int gap, int height);
    // The height the text takes in a rectangle of that width with the flags, in the current font.
    int textHeight(int width, int flags, const QString &text);
    // Draws the text into the rectangle with the flags and returns the rectangle it took; the
    // cursor becomes that rectangle. An empty text draws nothing and leaves the cursor alone.
    QRect drawText(const QRect &rect, int flags, const QString &text);
    // Cells of one row, drawn in order from the same top; the cursor becomes the rectangle
    // spanning all of them, so the tallest cell decides where the next line starts.
    struct Cell
    {
        ColumnSpan column;
        int flags;
        QString text;
    };
    void row(int gap, const QVector<Cell> &cells);

    // A line at the very top of the page (the first line of a slip that starts at y 0).
    void topLine(const QString &text, int flags = 0);
    // A line 5 pixels below the cursor across the paper width.
    void nextLine(const QString &text, int flags = 0);
    // The line just drawn, again across the paper width (a right-aligned value beside its label).
    void sameLine(const QString &text, int flags);
    // 102 hyphens, clipped to the paper width: a dashed rule.
    void separator();
    // Draws with the base font at another point size, then returns to the font before.
    void withPointSize(qreal pointSize, const std::function<void()> &draw);
    qreal basePointSize() const { return m_baseFont.pointSizeF(); }
    // Changes the base font's size for the rest of the slip.
    void setBasePointSize(qreal pointSize);
    // A picture at its own size, centred, 5 pixels below the cursor; the next line starts 5 pixels
    // below it.
    void picture(const QImage &image);
    // The same place for a figure that paints itself into the rectangle it is given.
    void figure(const QSize &size, const std::function<void(QPainter &, const QRect &)> &paint);

    // Standard sections shared by the slips.
    // That many empty lines at the very top (none below 1).
    void blankLines(int count);
    // The receipt template's QR picture ("temp/template_qrcode.bmp"), 30 mm wide and centred;
    // nothing when it does not load.
    void qrImage();
    // A "." at the right edge that many text lines below the last line (none below 1), so that
    // the printer feeds the paper that far.
    void paperFeed(int lines);
    // The terminal's address, centred, when its own template asks for it.
    void shopLocation();

    // Ends the job; true when it went to the printer.
    bool end();

private:
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_baseFont;
    int m_width = 0;
    int m_height = 0;
    QRect m_cursor;
    bool m_pageUsed = false;
};
