// Draws the sales screen's small pictures into the current directory. Not part of the build: the
// PNGs it writes are checked in beside it. To draw them again:
//   g++ -std=c++17 -fPIC drawsalesimages.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw
//   (cd src/resources/images/sales && QT_QPA_PLATFORM=offscreen /tmp/draw)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Slightly off-white, used only for the logo's text.
const QColor WHITE(240, 240, 240);

// Renders one picture on a transparent canvas with antialiasing, saves it as a PNG in the current
// directory, prints a status line and returns whether the save worked. The painter's block ends
// painting before the save.
bool draw(const char *name, int width, int height, const std::function<void(QPainter &)> &paint)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter);
    }
    const bool ok = image.save(QString::fromLatin1(name), "PNG");
    std::printf("%s %dx%d %s\n", name, width, height, ok ? "ok" : "FAILED");
    return ok;
}

QPen pen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Four bars of rising height; the first `lit` bars in the colour, the others dimmed.
void signalBars(QPainter &p, int lit, const QColor &color)
{
    // Bar i is 5 + 4i high (5, 9, 13, 17) and 4 wide at x = 2 + 6i, and all bars stand on y 18.
    // With lit 0 every bar is dimmed and color goes unused.
    for (int i = 0; i < 4; ++i) {
        const qreal h = 5 + i * 4;
        p.fillRect(QRectF(2 + i * 6, 18 - h, 4, h), i < lit ? color : QColor(120, 128, 136));
    }
}

// Joins three points in white with round caps and joins; the middle point is the tip.
void chevron(QPainter &p, const QPointF &a, const QPointF &b, const QPointF &c, qreal width)
{
    p.setPen(pen(Qt::white, width));
    p.drawPolyline(QPolygonF({ a, b, c }));
}

} // namespace

// Each result is ANDed into ok, so every picture is attempted and the exit code is 1 if any save
// failed.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    bool ok = true;

    ok &= draw("logo1.png", 101, 21, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(66, 139, 202));
        // A rounded square at half-pixel offsets with two white bars, then "POS" left-aligned at x
        // 26 and vertically centred.
        p.drawRoundedRect(QRectF(0.5, 0.5, 20, 20), 4, 4);
        p.setPen(pen(Qt::white, 2));
        p.drawLine(QPointF(6, 14), QPointF(15, 14));
        p.drawLine(QPointF(6, 8), QPointF(15, 8));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(WHITE);
        p.drawText(QRectF(26, 0, 75, 21), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("POS"));
    });
    ok &= draw("network1.png", 28, 19, [](QPainter &p) { signalBars(p, 4, QColor(112, 182, 57)); });
    ok &= draw("network2.png", 28, 19, [](QPainter &p) { signalBars(p, 2, QColor(240, 180, 40)); });
    ok &= draw("network3.png", 31, 19, [](QPainter &p) {
        // All bars are dimmed, and the picture is 31 wide to give room for the red cross at its
        // right.
        signalBars(p, 0, QColor());
        p.setPen(pen(QColor(230, 60, 60), 2.2));
        p.drawLine(QPointF(21, 3), QPointF(29, 11));
        p.drawLine(QPointF(29, 3), QPointF(21, 11));
    });
    ok &= draw("btn_minimum_normal.png", 18, 20, [](QPainter &p) {
        p.setPen(pen(Qt::white, 2));
        p.drawLine(QPointF(2, 14), QPointF(16, 14));
    });
    ok &= draw("close.png", 16, 18, [](QPainter &p) {
        p.setPen(pen(Qt::white, 2));
        p.drawLine(QPointF(2, 3), QPointF(14, 15));
        p.drawLine(QPointF(14, 3), QPointF(2, 15));
    });
    ok &= draw("head.png", 80, 80, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(91, 100, 109));
        // The grey disc goes first, then the light head and shoulders on top of it.
        p.drawEllipse(QRectF(0.5, 0.5, 79, 79));
        QPainterPath clip;
        clip.addEllipse(QRectF(0.5, 0.5, 79, 79));
        // Clipping to the disc trims the shoulders ellipse, which reaches y 96, to the 80-pixel
        // circle.
        p.setClipPath(clip);
        p.setBrush(QColor(200, 205, 210));
        p.drawEllipse(QRectF(26, 14, 28, 28));
        p.drawEllipse(QRectF(12, 46, 56, 50));
    });
    ok &= draw("star.png", 20, 19, [](QPainter &p) {
        QPolygonF star;
        // Ten points alternate between radius 9.5 and 4.0 every 36 degrees, starting at -90 so the
        // first outer point is straight up at (10, 0.5).
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0) ? 9.5 : 4.0;
            const qreal a = -M_PI_2 + i * M_PI / 5;
            star << QPointF(10 + r * std::cos(a), 10 + r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 190, 40));
        p.drawPolygon(star);
    });
    ok &= draw("price_member.png", 58, 36, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 120, 30));
        p.drawRoundedRect(QRectF(1, 1, 56, 34), 6, 6);
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        // Sized in pixels so that the caption fits the 58 by 36 badge on any screen.
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 58, 36), Qt::AlignCenter, QString::fromUtf8("会员价"));
    });
    ok &= draw("more1.png", 27, 20, [](QPainter &p) {
        p.setPen(pen(Qt::white, 2.5));
        for (int y : { 4, 10, 16 })
            p.drawLine(QPointF(4, y), QPointF(23, y));
    });
    ok &= draw("left.png", 15, 24,
        [](QPainter &p) { chevron(p, QPointF(12, 2), QPointF(3, 12), QPointF(12, 22), 2.5); });
    ok &= draw("right.png", 15, 24,
        [](QPainter &p) { chevron(p, QPointF(3, 2), QPointF(12, 12), QPointF(3, 22), 2.5); });
    ok &= draw("3.png", 18, 8, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(36, 163, 230));
        // An upward triangle filling the whole 18 by 8 picture.
        p.drawPolygon(QPolygonF({ QPointF(0, 8), QPointF(9, 0), QPointF(18, 8) }));
    });
    ok &= draw("scroll.png", 7, 166, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 205, 210, 150));
        // A translucent bar (alpha 150) with corner radius 3 on a 6-wide bar, so its ends are
        // round.
        p.drawRoundedRect(QRectF(0.5, 0.5, 6, 165), 3, 3);
    });
    ok &= draw("scan.png", 23, 23, [](QPainter &p) {
        const int widths[] = { 2, 1, 1, 3, 1, 2, 1, 1, 2 };
        qreal x = 2;
        // Each bar is followed by a one-pixel gap; the red line across the middle is the scan
        // beam.
        for (int i = 0; i < 9; ++i) {
            p.fillRect(QRectF(x, 5, widths[i], 13), Qt::white);
            x += widths[i] + 1;
        }
        p.setPen(pen(QColor(230, 60, 60), 1.5));
        p.drawLine(QPointF(1, 11.5), QPointF(22, 11.5));
    });
    ok &= draw("search.png", 23, 23, [](QPainter &p) {
        p.setPen(pen(Qt::white, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 12, 12));
        p.drawLine(QPointF(13, 13), QPointF(20.5, 20.5));
    });
    ok &= draw("clerk_clear.png", 24, 24, [](QPainter &p) {
        p.setPen(pen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
    ok &= draw("4.png", 40, 24, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(217, 83, 79));
        // Corner radius 11, half of the 22 height, makes a capsule.
        p.drawRoundedRect(QRectF(4, 1, 32, 22), 11, 11);
    });
    ok &= draw("up.png", 24, 15,
        [](QPainter &p) { chevron(p, QPointF(2, 12), QPointF(12, 3), QPointF(22, 12), 2.5); });
    ok &= draw("number.png", 28, 28, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(217, 83, 79));
        // A filled red disc, one pixel in from each edge.
        p.drawEllipse(QRectF(1, 1, 26, 26));
    });
    return ok ? 0 : 1;
}
