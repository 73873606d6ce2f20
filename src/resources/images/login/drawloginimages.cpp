// Draws the pictures of the login window and the shift dialog into the current directory. Not part
// of the build: the PNGs it writes are checked in beside it. To draw them again:
//   g++ -std=c++17 -fPIC drawloginimages.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw
//   (cd src/resources/images/login && QT_QPA_PLATFORM=offscreen /tmp/draw)
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Shared palette: BLUE for the normal state and the tills, DARK_BLUE for pressed states and the
// logo text, GREY for inactive icons.
const QColor BLUE(36, 120, 210);
const QColor DARK_BLUE(24, 88, 160);
const QColor GREY(150, 150, 150);

// Renders one picture onto a transparent premultiplied ARGB canvas with an antialiased painter
// handed to paint. It then saves a PNG under name in the current directory, prints a status line
// and returns whether the save worked.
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

// The size is set in pixels, not points, so the text keeps the same size whatever the resolution
// of the machine that draws. The family is looked up among the fonts installed there, and the CJK
// captions rely on it.
QFont cjkFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A till: a screen on a stand over a cash drawer.
void till(QPainter &p, const QRectF &box, const QColor &color)
{
    // Every shape is placed by fractions of box, so the till scales with it. Example: in pos_icon
    // the box is 48 by 48 at (8, 8), giving the screen frame x = 8 + 48*0.18 = 16.64 and width
    // 48*0.64 = 30.72. From top to bottom it draws the screen frame, the white display, the neck
    // (50% to 64% of the height), the drawer (64% to 92%) and the white slot.
    const qreal w = box.width();
    const qreal h = box.height();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(box.x() + w * 0.18, box.y() + h * 0.08, w * 0.64, h * 0.42), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(box.x() + w * 0.25, box.y() + h * 0.15, w * 0.50, h * 0.28));
    p.setBrush(color);
    p.drawRect(QRectF(box.x() + w * 0.46, box.y() + h * 0.50, w * 0.08, h * 0.14));
    p.drawRoundedRect(QRectF(box.x() + w * 0.08, box.y() + h * 0.64, w * 0.84, h * 0.28), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(box.x() + w * 0.40, box.y() + h * 0.74, w * 0.20, h * 0.05));
}

// A caption button: a rounded bar in the colour with the text in white.
void captionButton(QPainter &p, const QSize &size, const QColor &color, const QString &text)
{
    // The half-pixel inset and the one-pixel shrink keep the antialiased edge inside the image;
    // the text is centred over the full size.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.setFont(cjkFont(15));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, text);
}

// A person's head and shoulders.
void person(QPainter &p, const QColor &color)
{
    // Uses fixed coordinates for a 24 by 24 picture: a 10-pixel head circle over a body curve
    // closed by a straight bottom line.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(7, 2, 10, 10));
    QPainterPath body;
    body.moveTo(2, 23);
    body.cubicTo(2, 13, 22, 13, 22, 23);
    body.closeSubpath();
    p.drawPath(body);
}

// The sun (or the moon) over a horizon line, for the shift buttons.
void shiftPicture(QPainter &p, int kind, bool pressed)
{
    // kind 0 draws the sun on the horizon, 2 draws the moon, and any other value draws a raised
    // sun. pressed swaps the light background disc for DARK_BLUE and the figure colour for
    // near-white.
    const QColor disc = pressed ? QColor(255, 255, 255) : QColor(245, 245, 245);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? DARK_BLUE : QColor(232, 240, 250));
    p.drawEllipse(QRectF(4, 6, 80, 80));
    const QPointF centre(44, 46);
    if (kind == 2) {
        // the moon: a disc with a bite taken out
        QPainterPath moon;
        moon.addEllipse(centre, 20, 20);
        QPainterPath bite;
        bite.addEllipse(centre + QPointF(9, -7), 17, 17);
        p.setBrush(pressed ? disc : QColor(90, 110, 170));
        // Subtracting an offset disc from the full one leaves a crescent; the two small dots drawn
        // after it use the same brush.
        p.drawPath(moon.subtracted(bite));
        p.drawEllipse(QRectF(58, 26, 4, 4));
        p.drawEllipse(QRectF(64, 40, 3, 3));
        return;
    }
    const QColor sun = pressed ? disc : QColor(245, 170, 40);
    p.setBrush(sun);
    // Kind 0 centres the sun lower, at 56, so that its bottom half can be hidden under the horizon
    // below.
    const qreal y = kind == 0 ? 56 : 44;
    p.drawEllipse(QPointF(44, y), 13, 13);
    p.setPen(pen(sun, 3));
    // Draws eight rays, one every 45 degrees, from radius 18 to 24. Example: i = 2 gives a = pi/2,
    // a ray from (44, y + 18) straight down to (44, y + 24).
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(QPointF(44 + 18 * std::cos(a), y + 18 * std::sin(a)),
            QPointF(44 + 24 * std::cos(a), y + 24 * std::sin(a)));
    }
    if (kind == 0) {
        // the sun still on the horizon
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? DARK_BLUE : QColor(232, 240, 250));
        // Painted in the background colour to hide what lies below y 62: with y = 56 the sun
        // reaches 69 and the lower rays reach 80.
        p.drawRect(QRectF(14, 62, 60, 26));
        p.setPen(pen(pressed ? disc : QColor(120, 130, 140), 3));
        p.drawLine(QPointF(16, 62), QPointF(72, 62));
    }
}

} // namespace

// QGuiApplication must exist before fonts and painters are used. Each picture's result is ANDed
// into ok without short-circuiting, so a failed save does not stop the rest, and the exit code is
// 1 if any save failed.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    bool ok = true;

    ok &= draw("pos_icon.png", 64, 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(BLUE);
        p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
        till(p, QRectF(8, 8, 48, 48), Qt::white);
    });
    ok &= draw("logo.png", 190, 56, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(BLUE);
        p.drawRoundedRect(QRectF(1, 1, 54, 54), 10, 10);
        till(p, QRectF(6, 6, 44, 44), Qt::white);
        p.setFont(cjkFont(26, true));
        p.setPen(DARK_BLUE);
        p.drawText(QRectF(64, 0, 126, 56), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromUtf8("收银系统"));
    });
    ok &= draw("login2.png", 366, 423, [](QPainter &p) {
        // A white card with a soft edge and a blue band at the top.
        for (int i = 6; i > 0; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 6));
            // Six translucent rounded rectangles, largest first; i = 6 covers the whole 366 by 423
            // image. Each has alpha 6, so the shadow darkens toward the card where they overlap.
            p.drawRoundedRect(QRectF(6 - i, 6 - i, 354 + 2 * i, 411 + 2 * i), 10 + i, 10 + i);
        }
        QPainterPath card;
        card.addRoundedRect(QRectF(6, 6, 354, 411), 10, 10);
        p.fillPath(card, Qt::white);
        // Clipping to the card keeps the band inside its rounded top corners; clipping is turned
        // off again before the frame is drawn.
        p.setClipPath(card);
        QLinearGradient band(0, 6, 0, 70);
        band.setColorAt(0, BLUE);
        band.setColorAt(1, QColor(60, 150, 230));
        p.fillRect(QRectF(6, 6, 354, 64), band);
        p.setClipping(false);
        // the field frames: account (over the card at 37, 181) and password
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(37.5, 238.5, 290, 55));
    });
    ok &= draw("pos.png", 64, 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 1, 62, 62));
        till(p, QRectF(10, 10, 44, 44), BLUE);
    });
    ok &= draw("password.png", 19, 25, [](QPainter &p) {
        p.setPen(pen(GREY, 2.2));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half: the
        // lock's shackle, with short legs running down into the body.
        p.drawArc(QRectF(4, 2, 11, 14), 0, 180 * 16);
        p.drawLine(QPointF(4, 9), QPointF(4, 12));
        p.drawLine(QPointF(15, 9), QPointF(15, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(GREY);
        p.drawRoundedRect(QRectF(1, 11, 17, 13), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(8, 15, 3, 3));
    });
    ok &= draw("login_normal.png", 106, 31,
        [](QPainter &p) { captionButton(p, QSize(106, 31), BLUE, QString::fromUtf8("登录")); });
    ok &= draw("login_click.png", 106, 31,
        [](QPainter &p) { captionButton(p, QSize(106, 31), DARK_BLUE, QString::fromUtf8("登录")); });
    ok &= draw("exit_normal.png", 106, 31, [](QPainter &p) {
        captionButton(p, QSize(106, 31), QColor(170, 175, 180), QString::fromUtf8("退出"));
    });
    ok &= draw("exit_clicked.png", 106, 31, [](QPainter &p) {
        captionButton(p, QSize(106, 31), QColor(130, 135, 140), QString::fromUtf8("退出"));
    });
    // The online/offline switch: a track with a knob, on the right and blue when online.
    for (const bool on : { true, false }) {
        // on is captured by value for each pass. When on, the knob sits at the right (x 32) and
        // the caption to its left; when off, the knob is at x 3 and the caption is to its right.
        ok &= draw(on ? "network_on.png" : "network_off.png", 50, 20, [on](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(on ? BLUE : QColor(200, 200, 200));
            p.drawRoundedRect(QRectF(1, 1, 48, 18), 9, 9);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(on ? 32 : 3, 3, 14, 14));
            p.setFont(cjkFont(10));
            p.setPen(Qt::white);
            p.drawText(QRectF(on ? 4 : 18, 0, 28, 20), Qt::AlignCenter,
                QString::fromUtf8(on ? "在线" : "离线"));
        });
    }
    ok &= draw("user_normal.png", 24, 24, [](QPainter &p) { person(p, GREY); });
    ok &= draw("user_selected.png", 24, 24, [](QPainter &p) { person(p, BLUE); });
    ok &= draw("bg-02.png", 805, 381, [](QPainter &p) {
        // A shop counter scene in flat shapes: shelves, a till and a shopping bag.
        QLinearGradient sky(0, 0, 0, 381);
        sky.setColorAt(0, QColor(232, 242, 252));
        sky.setColorAt(1, QColor(252, 251, 252));
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, 805, 381), 24, 24);
        p.fillPath(round, sky);
        p.setPen(Qt::NoPen);
        const QColor shelf(200, 218, 238);
        for (int row = 0; row < 3; ++row) {
            p.setBrush(shelf);
            p.drawRect(QRectF(60, 90 + row * 70, 300, 8));
            for (int i = 0; i < 7; ++i) {
                const QColor colors[] = { QColor(120, 180, 240), QColor(245, 170, 40),
                    QColor(110, 200, 150), QColor(240, 120, 110) };
                p.setBrush(colors[(i + row) % 4]);
                // Each product's bottom edge is the shelf top, so products stand on the shelf.
                // Heights run from 26 to 44; example: row 0, i = 1 gives (7 % 4) * 6 = 18, so h =
                // 44.
                const qreal h = 26 + ((i * 7 + row * 3) % 4) * 6;
                p.drawRoundedRect(QRectF(72 + i * 40, 90 + row * 70 - h, 28, h), 4, 4);
            }
        }
        p.setBrush(QColor(210, 225, 242));
        p.drawRoundedRect(QRectF(400, 250, 360, 110), 10, 10);
        till(p, QRectF(500, 90, 170, 170), BLUE);
        p.setBrush(QColor(245, 170, 40));
        QPainterPath bag;
        bag.addRoundedRect(QRectF(700, 190, 70, 70), 6, 6);
        p.drawPath(bag);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(245, 170, 40), 5));
        p.drawArc(QRectF(715, 170, 40, 40), 0, 180 * 16);
    });
    ok &= draw("set_normal.png", 28, 28, [](QPainter &p) {
        p.setPen(pen(GREY, 3));
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            // Eight gear teeth from radius 8 to 12 around (14, 14), ringing a circle of radius 7.
            p.drawLine(QPointF(14 + 8 * std::cos(a), 14 + 8 * std::sin(a)),
                QPointF(14 + 12 * std::cos(a), 14 + 12 * std::sin(a)));
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(14, 14), 7, 7);
    });
    // Indexed [kind][pressed]; kind matches shiftPicture: 0 is the sun on the horizon, 1 the
    // raised sun, 2 the moon.
    const char *const shiftNames[3][2] = { { "morning_normal.png", "morning_click.png" },
        { "middle_shift_normal.png", "middle_shift_click.png" },
        { "night_normal.png", "night_click.png" } };
    for (int kind = 0; kind < 3; ++kind) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            ok &= draw(shiftNames[kind][pressed], 88, 92,
                [kind, pressed](QPainter &p) { shiftPicture(p, kind, pressed != 0); });
        }
    }
    return ok ? 0 : 1;
}
