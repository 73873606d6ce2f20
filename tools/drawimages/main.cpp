// Draws the till's own pictures: those of the login window and the shift dialog into
// <images>/login, the sales screen's small pictures into <images>/sales, those of the payment
// dialogs (member card, chosen-tile mark, takeaway platform logos, the points and voucher
// dialogs' field panel, the wallet dialog's pay-code picture and title mark) into
// <images>/payment, and the checkout's and its bill summary's (discount rows, payment kinds, bottom
// buttons, print switch, the summary's finish button) into <images>/checkout, the order history's
// into <images>/history, the member form's (header mark, button face, check boxes) into
// <images>/members, the clerk picker's and unlock gesture's into <images>/clerks, and the settings
// window's into <images>/settings.
// The PNGs are checked in under src/resources/images; to draw them again:
//   QT_QPA_PLATFORM=offscreen build/tools/drawimages/drawimages src/resources/images
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSet>
#include <QStringList>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The folder pictures are written to; draw() prefixes every name with it.
QString outputFolder;

// The picture with a colour table, as an 8-bit PNG stores it: the till reads and shows such a file
// several times faster than a 32-bit one (the login window's background: about 1 ms instead of
// 10), which its start feels. Its rarer colours beyond the 256 most frequent are replaced by the
// nearest of those; a caller keeps pictures of more colours in 32 bits unless a few changed edge
// pixels are worth the speed (see draw()).
QImage withColourTable(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            ++counts[line[x]];
    }
    QVector<QRgb> table = counts.keys().toVector();
    std::sort(table.begin(), table.end(), [&counts](QRgb a, QRgb b) {
        return counts.value(a) != counts.value(b) ? counts.value(a) > counts.value(b) : a < b;
    });
    if (table.size() > 256)
        table.resize(256);
    QHash<QRgb, int> index;
    for (int i = 0; i < table.size(); ++i)
        index.insert(table.at(i), i);
    const auto distance = [](QRgb a, QRgb b) {
        // Compared as shown: colours weighed by their opacity.
        const int alphaA = qAlpha(a);
        const int alphaB = qAlpha(b);
        const int dr = qRed(a) * alphaA / 255 - qRed(b) * alphaB / 255;
        const int dg = qGreen(a) * alphaA / 255 - qGreen(b) * alphaB / 255;
        const int db = qBlue(a) * alphaA / 255 - qBlue(b) * alphaB / 255;
        const int da = alphaA - alphaB;
        return dr * dr + dg * dg + db * db + da * da;
    };
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (index.contains(it.key()))
            continue;
        int nearest = 0;
        for (int i = 1; i < table.size(); ++i) {
            if (distance(it.key(), table.at(i)) < distance(it.key(), table.at(nearest)))
                nearest = i;
        }
        index.insert(it.key(), nearest);
    }
    QImage indexed(argb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            out[x] = uchar(index.value(line[x]));
    }
    return indexed;
}

// The number of colours of the picture, counted up to `limit` + 1.
int colourCount(const QImage &picture, int limit)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height() && colours.size() <= limit; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(line[x]);
    }
    return colours.size();
}

// The pictures whose rarer colours may be replaced to store them with a colour table: the login
// window's large background, which the till shows at start.
const QStringList REDUCED_COLOUR_PICTURES = { QStringLiteral("bg-02.png") };

// Draws the picture and saves it as a PNG: with a colour table when it has at most 256 colours
// (every pixel kept) or is one of REDUCED_COLOUR_PICTURES; otherwise in 32 bits.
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
    const QString path = outputFolder + QLatin1Char('/') + QString::fromLatin1(name);
    const bool ok = REDUCED_COLOUR_PICTURES.contains(QString::fromLatin1(name))
            || colourCount(image, 256) <= 256
        ? withColourTable(image).save(path, "PNG")
        : image.save(path, "PNG");
    std::printf("%s %dx%d %s\n", qPrintable(path), width, height, ok ? "ok" : "FAILED");
    return ok;
}

QPen pen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Login window and shift dialog.

const QColor BLUE(36, 120, 210);
const QColor DARK_BLUE(24, 88, 160);
const QColor GREY(150, 150, 150);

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
        p.drawPath(moon.subtracted(bite));
        p.drawEllipse(QRectF(58, 26, 4, 4));
        p.drawEllipse(QRectF(64, 40, 3, 3));
        return;
    }
    const QColor sun = pressed ? disc : QColor(245, 170, 40);
    p.setBrush(sun);
    const qreal y = kind == 0 ? 56 : 44;
    p.drawEllipse(QPointF(44, y), 13, 13);
    p.setPen(pen(sun, 3));
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(QPointF(44 + 18 * std::cos(a), y + 18 * std::sin(a)),
            QPointF(44 + 24 * std::cos(a), y + 24 * std::sin(a)));
    }
    if (kind == 0) {
        // the sun still on the horizon
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? DARK_BLUE : QColor(232, 240, 250));
        p.drawRect(QRectF(14, 62, 60, 26));
        p.setPen(pen(pressed ? disc : QColor(120, 130, 140), 3));
        p.drawLine(QPointF(16, 62), QPointF(72, 62));
    }
}

bool drawLoginImages()
{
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
            p.drawRoundedRect(QRectF(6 - i, 6 - i, 354 + 2 * i, 411 + 2 * i), 10 + i, 10 + i);
        }
        QPainterPath card;
        card.addRoundedRect(QRectF(6, 6, 354, 411), 10, 10);
        p.fillPath(card, Qt::white);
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
    ok &= draw("login_click.png", 106, 31, [](QPainter &p) {
        captionButton(p, QSize(106, 31), DARK_BLUE, QString::fromUtf8("登录"));
    });
    ok &= draw("exit_normal.png", 106, 31, [](QPainter &p) {
        captionButton(p, QSize(106, 31), QColor(170, 175, 180), QString::fromUtf8("退出"));
    });
    ok &= draw("exit_clicked.png", 106, 31, [](QPainter &p) {
        captionButton(p, QSize(106, 31), QColor(130, 135, 140), QString::fromUtf8("退出"));
    });
    // The online/offline switch: a track with a knob, on the right and blue when online.
    for (const bool on : { true, false }) {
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
            p.drawLine(QPointF(14 + 8 * std::cos(a), 14 + 8 * std::sin(a)),
                QPointF(14 + 12 * std::cos(a), 14 + 12 * std::sin(a)));
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(14, 14), 7, 7);
    });
    const char *const shiftNames[3][2] = { { "morning_normal.png", "morning_click.png" },
        { "middle_shift_normal.png", "middle_shift_click.png" },
        { "night_normal.png", "night_click.png" } };
    for (int kind = 0; kind < 3; ++kind) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            ok &= draw(shiftNames[kind][pressed], 88, 92,
                [kind, pressed](QPainter &p) { shiftPicture(p, kind, pressed != 0); });
        }
    }
    return ok;
}

// Sales screen.

const QColor WHITE(240, 240, 240);

// Four bars of rising height; the first `lit` bars in the colour, the others dimmed.
void signalBars(QPainter &p, int lit, const QColor &color)
{
    for (int i = 0; i < 4; ++i) {
        const qreal h = 5 + i * 4;
        p.fillRect(QRectF(2 + i * 6, 18 - h, 4, h), i < lit ? color : QColor(120, 128, 136));
    }
}

void chevron(QPainter &p, const QPointF &a, const QPointF &b, const QPointF &c, qreal width)
{
    p.setPen(pen(Qt::white, width));
    p.drawPolyline(QPolygonF({ a, b, c }));
}

bool drawSalesImages()
{
    bool ok = true;

    ok &= draw("logo1.png", 101, 21, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(66, 139, 202));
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
        p.drawEllipse(QRectF(0.5, 0.5, 79, 79));
        QPainterPath clip;
        clip.addEllipse(QRectF(0.5, 0.5, 79, 79));
        p.setClipPath(clip);
        p.setBrush(QColor(200, 205, 210));
        p.drawEllipse(QRectF(26, 14, 28, 28));
        p.drawEllipse(QRectF(12, 46, 56, 50));
    });
    ok &= draw("star.png", 20, 19, [](QPainter &p) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0) ? 9.5 : 4.0;
            const qreal a = -M_PI_2 + i * M_PI / 5;
            star << QPointF(10 + r * std::cos(a), 10 + r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 190, 40));
        p.drawPolygon(star);
    });
    // The price marks of a cart row: member price, coupon.
    const auto priceMark = [](const QColor &colour, const char *text) {
        return [colour, text](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(1, 1, 56, 34), 6, 6);
            QFont font(QStringLiteral("WenQuanYi Zen Hei"));
            font.setPixelSize(16);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 58, 36), Qt::AlignCenter, QString::fromUtf8(text));
        };
    };
    ok &= draw("price_member.png", 58, 36, priceMark(QColor(230, 120, 30), "会员价"));
    ok &= draw("price_coupon.png", 58, 36, priceMark(QColor(217, 60, 60), "券"));
    // The cart row's delete button: a bin, and the armed bin (pressed once, press again to delete).
    for (const bool armed : { false, true }) {
        ok &= draw(armed ? "delete_2.png" : "delete_1.png", 28, 28, [armed](QPainter &p) {
            if (armed) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(217, 60, 60));
                p.drawEllipse(QRectF(0.5, 0.5, 27, 27));
            }
            p.setPen(pen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(7, 8.5), QPointF(21, 8.5));
            p.drawLine(QPointF(11.5, 8.5), QPointF(12, 6));
            p.drawLine(QPointF(12, 6), QPointF(16, 6));
            p.drawLine(QPointF(16, 6), QPointF(16.5, 8.5));
            p.drawPolyline(
                QPolygonF({ QPointF(9, 9), QPointF(10, 22), QPointF(18, 22), QPointF(19, 9) }));
            p.drawLine(QPointF(12.5, 12), QPointF(12.5, 19));
            p.drawLine(QPointF(15.5, 12), QPointF(15.5, 19));
        });
    }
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
        p.drawPolygon(QPolygonF({ QPointF(0, 8), QPointF(9, 0), QPointF(18, 8) }));
    });
    ok &= draw("scroll.png", 7, 166, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 205, 210, 150));
        p.drawRoundedRect(QRectF(0.5, 0.5, 6, 165), 3, 3);
    });
    ok &= draw("scan.png", 23, 23, [](QPainter &p) {
        const int widths[] = { 2, 1, 1, 3, 1, 2, 1, 1, 2 };
        qreal x = 2;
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
        p.drawRoundedRect(QRectF(4, 1, 32, 22), 11, 11);
    });
    ok &= draw("up.png", 24, 15,
        [](QPainter &p) { chevron(p, QPointF(2, 12), QPointF(12, 3), QPointF(22, 12), 2.5); });
    ok &= draw("number.png", 28, 28, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(217, 83, 79));
        p.drawEllipse(QRectF(1, 1, 26, 26));
    });
    return ok;
}

// Payment dialogs.

// A member card: a rounded card with a chip and a magnetic stripe.
void memberCard(QPainter &p, const QRectF &box)
{
    QLinearGradient face(box.topLeft(), box.bottomRight());
    face.setColorAt(0, QColor(250, 170, 60));
    face.setColorAt(1, QColor(230, 110, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(box, 8, 8);
    p.setBrush(QColor(80, 50, 30, 120));
    p.drawRect(QRectF(box.x(), box.y() + box.height() * 0.18, box.width(), box.height() * 0.16));
    p.setBrush(QColor(250, 220, 120));
    p.drawRoundedRect(QRectF(box.x() + 12, box.y() + box.height() * 0.48, box.width() * 0.18,
                          box.height() * 0.22),
        3, 3);
    p.setBrush(QColor(255, 255, 255, 200));
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(box.x() + box.width() * (0.42 + i * 0.13),
                              box.y() + box.height() * 0.74, box.width() * 0.1, 5),
            2, 2);
}

// A takeaway platform logo: a disc of the platform's colour on white with a delivery mark (a bowl,
// a bag or a scooter) so that the tiles tell apart; the caption lies over its lower part.
void platformLogo(QPainter &p, const QColor &color, int mark)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0, 0, 110, 110));
    p.setBrush(color);
    p.drawEllipse(QRectF(31, 8, 48, 48));
    p.setPen(pen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    switch (mark) {
    case 0: // a bowl with steam
        p.drawChord(QRectF(41, 22, 28, 24), 180 * 16, 180 * 16);
        p.drawLine(QPointF(49, 20), QPointF(49, 28));
        p.drawLine(QPointF(61, 20), QPointF(61, 28));
        break;
    case 1: // a carrier bag
        p.drawRect(QRectF(43, 26, 24, 20));
        p.drawArc(QRectF(48, 18, 14, 14), 0, 180 * 16);
        break;
    case 2: // a scooter
        p.drawEllipse(QPointF(45, 42), 4, 4);
        p.drawEllipse(QPointF(66, 42), 4, 4);
        p.drawPolyline(QPolygonF({ QPointF(45, 42), QPointF(58, 42), QPointF(63, 24) }));
        break;
    default: // a plate and fork
        p.drawEllipse(QPointF(58, 32), 9, 9);
        p.drawLine(QPointF(44, 22), QPointF(44, 42));
        break;
    }
}

bool drawPaymentImages()
{
    bool ok = true;
    ok &= draw(
        "card_prompt.png", 120, 76, [](QPainter &p) { memberCard(p, QRectF(1, 1, 118, 74)); });
    // The mark in the top right corner of a chosen tile: a blue corner with a white tick.
    ok &= draw("corner_mark.png", 34, 34, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(37, 159, 224));
        p.drawPolygon(QPolygonF({ QPointF(0, 0), QPointF(34, 0), QPointF(34, 34) }));
        p.setPen(pen(Qt::white, 2.5));
        p.drawPolyline(QPolygonF({ QPointF(18, 8), QPointF(22, 12), QPointF(29, 5) }));
    });
    // The light panel behind the fields of the points and voucher dialogs (scaled to fit).
    ok &= draw("group_bg.png", 200, 100, [](QPainter &p) {
        p.setPen(pen(QColor(230, 230, 230), 1));
        p.setBrush(QColor(248, 248, 248));
        p.drawRoundedRect(QRectF(0.5, 0.5, 199, 99), 4, 4);
    });
    const struct
    {
        const char *file;
        QColor color;
        int mark;
    } logos[] = {
        { "takeout_eleme.png", QColor(0, 140, 255), 2 },
        { "takeout_baidu.png", QColor(230, 50, 50), 0 },
        { "takeout_meituan.png", QColor(255, 200, 20), 2 },
        { "takeout_koubei.png", QColor(255, 100, 40), 3 },
        { "takeout_waimaichaoren.png", QColor(40, 170, 90), 1 },
        { "takeout_pailequ.png", QColor(150, 80, 200), 0 },
        { "takeout_daojia.png", QColor(220, 30, 60), 1 },
        { "takeout_dianwoba.png", QColor(250, 130, 0), 0 },
        { "takeout_dianping.png", QColor(255, 90, 60), 3 },
        { "takeout_other.png", QColor(150, 155, 160), 1 },
    };
    for (const auto &logo : logos) {
        ok &= draw(
            logo.file, 110, 110, [&logo](QPainter &p) { platformLogo(p, logo.color, logo.mark); });
    }
    // The wallet dialog's picture before the camera shows anything: a phone showing its pay code
    // under a scanner's red line, on the dialog's dark background.
    ok &= draw("pay_code.png", 360, 300, [](QPainter &p) {
        p.setPen(pen(QColor(220, 220, 220), 4));
        p.setBrush(QColor(70, 70, 70));
        p.drawRoundedRect(QRectF(110, 10, 140, 280), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(122, 40, 116, 200));
        p.setBrush(QColor(30, 30, 30));
        const int bars[] = { 3, 1, 2, 1, 1, 3, 2, 1, 3, 1, 1, 2, 1, 3, 1, 2, 2, 1, 1, 3 };
        qreal x = 132;
        for (int i = 0; i < 20; ++i) {
            if (i % 2 == 0)
                p.drawRect(QRectF(x, 56, bars[i] * 2.0, 60));
            x += bars[i] * 2.0;
        }
        // A small QR-like block under the bars.
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                if ((row * 3 + column * 5 + row * column) % 4 != 1)
                    p.drawRect(QRectF(148 + column * 9, 140 + row * 9, 8, 8));
            }
        }
        p.setBrush(QColor(230, 50, 40));
        p.drawRect(QRectF(60, 84, 240, 4));
    });
    // The dialog's title mark: a blue rounded square with a yuan sign and "扫码付款".
    ok &= draw("wallet_logo.png", 240, 56, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(36, 159, 224));
        p.drawRoundedRect(QRectF(2, 4, 48, 48), 10, 10);
        p.setPen(Qt::white);
        QFont yuan(QStringLiteral("DejaVu Sans"));
        yuan.setPixelSize(32);
        yuan.setBold(true);
        p.setFont(yuan);
        p.drawText(QRectF(2, 4, 48, 48), Qt::AlignCenter, QStringLiteral("¥"));
        p.setFont(cjkFont(28, true));
        p.drawText(
            QRectF(62, 0, 178, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("扫码付款"));
    });
    return ok;
}

// Checkout dialog.

const QColor CHECKED_BLUE(2, 178, 236);
const QColor ROW_GREY(160, 160, 160);

// A discount row's icon: a disc with a mark of the row (the amount discount's percent sign, the
// voucher's notched ticket, the points' star).
void discountIcon(QPainter &p, int kind, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(4, 7, 36, 36));
    p.setPen(pen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0:
        p.drawLine(QPointF(15, 33), QPointF(29, 17));
        p.drawEllipse(QPointF(16, 19), 3, 3);
        p.drawEllipse(QPointF(28, 31), 3, 3);
        break;
    case 1: {
        QPainterPath ticket;
        ticket.addRoundedRect(QRectF(11, 17, 22, 16), 2, 2);
        QPainterPath notches;
        notches.addEllipse(QPointF(11, 25), 3, 3);
        notches.addEllipse(QPointF(33, 25), 3, 3);
        p.drawPath(ticket.subtracted(notches));
        p.drawLine(QPointF(22, 19), QPointF(22, 31));
        break;
    }
    default: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal radius = i % 2 ? 5 : 11;
            const qreal angle = M_PI / 2 + i * M_PI / 5;
            star << QPointF(22 + radius * std::cos(angle), 25 - radius * std::sin(angle));
        }
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawPolygon(star);
        break;
    }
    }
}

// A payment kind's tile picture: the kind's disc with its initial and the kind's name; the chosen
// state draws the name in red.
void kindPicture(
    QPainter &p, const QColor &color, const QString &initial, const QString &name, bool chosen)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(14, 12, 46, 46));
    p.setPen(Qt::white);
    p.setFont(cjkFont(22, true));
    p.drawText(QRectF(14, 12, 46, 46), Qt::AlignCenter, initial);
    p.setPen(chosen ? QColor(230, 30, 40) : QColor(90, 90, 90));
    p.setFont(cjkFont(18, chosen));
    p.drawText(QRectF(68, 12, 100, 46), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (chosen) {
        p.setPen(pen(QColor(230, 30, 40), 3));
        p.drawLine(QPointF(68, 54), QPointF(68 + 18 * name.size(), 54));
    }
}

// A small printer: paper coming out of a box, grey when off, blue with a tick when on.
void printerIcon(QPainter &p, bool on)
{
    const QColor color = on ? CHECKED_BLUE : ROW_GREY;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setPen(pen(color, 1.5));
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(pen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(9, 19, 14, 10));
    if (on)
        p.drawPolyline(QPolygonF({ QPointF(12, 24), QPointF(15, 27), QPointF(21, 21) }));
}

bool drawCheckoutImages()
{
    bool ok = true;
    const char *rows[] = { "discount", "ticket", "point" };
    for (int kind = 0; kind < 3; ++kind) {
        for (bool checked : { false, true }) {
            const QByteArray file
                = QByteArray(rows[kind]) + (checked ? "_checked.png" : "_unchecked.png");
            ok &= draw(file.constData(), 44, 50, [kind, checked](QPainter &p) {
                discountIcon(p, kind, checked ? CHECKED_BLUE : ROW_GREY);
            });
        }
    }
    const struct
    {
        const char *file;
        QColor color;
        const char *initial;
        const char *name;
    } kinds[] = {
        { "kind_bank", QColor(30, 90, 170), "银", "银行卡" },
        { "kind_cash", QColor(240, 140, 20), "¥", "现金" },
        { "kind_card", QColor(140, 80, 200), "充", "充值卡" },
        { "kind_takeout", QColor(250, 190, 20), "外", "外卖平台" },
        { "kind_alipay", QColor(0, 150, 230), "支", "支付宝" },
        { "kind_wechat", QColor(30, 180, 60), "微", "微信" },
        { "kind_mall", QColor(0, 160, 150), "商", "商城卡" },
        { "kind_other", QColor(130, 130, 140), "其", "其他支付" },
    };
    for (const auto &kind : kinds) {
        for (bool chosen : { false, true }) {
            const QByteArray file = QByteArray(kind.file) + (chosen ? "_2.png" : "_1.png");
            ok &= draw(file.constData(), 170, 70, [&kind, chosen](QPainter &p) {
                kindPicture(p, kind.color, QString::fromUtf8(kind.initial),
                    QString::fromUtf8(kind.name), chosen);
            });
        }
    }
    // Whole-order cancel: a cross in a ring; pay again: a circling arrow. White, drawn over the
    // upper part of the round buttons, above their key letter.
    ok &= draw("order_cancel.png", 92, 50, [](QPainter &p) {
        p.setPen(pen(Qt::white, 3));
        p.drawEllipse(QRectF(32, 16, 28, 28));
        p.drawLine(QPointF(40, 24), QPointF(52, 36));
        p.drawLine(QPointF(52, 24), QPointF(40, 36));
    });
    ok &= draw("repay.png", 92, 50, [](QPainter &p) {
        p.setPen(pen(Qt::white, 3));
        p.drawArc(QRectF(33, 17, 26, 26), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({ QPointF(48, 13), QPointF(57, 19), QPointF(47, 23) }));
    });
    ok &= draw("print_unchecked.png", 32, 32, [](QPainter &p) { printerIcon(p, false); });
    ok &= draw("print_checked.png", 32, 32, [](QPainter &p) { printerIcon(p, true); });
    // The bill summary's round finish button (darker while pressed); its print switch shows the
    // checkout's print pictures.
    for (bool pressed : { false, true }) {
        ok &= draw(pressed ? "finish_pressed.png" : "finish.png", 78, 78, [pressed](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(pressed ? QColor(0, 110, 180) : QColor(0, 150, 230));
            p.drawEllipse(QRectF(1, 1, 76, 76));
            p.setFont(cjkFont(17, true));
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 78, 78), Qt::AlignCenter, QString::fromUtf8("完成"));
        });
    }
    return ok;
}

// The stored-order detail's round reprint button: a printer on blue (darker while pressed).
bool drawHistoryImages()
{
    bool ok = true;
    for (bool pressed : { false, true }) {
        ok &= draw(
            pressed ? "order_print_over.png" : "order_print.png", 78, 78, [pressed](QPainter &p) {
                p.setPen(Qt::NoPen);
                p.setBrush(pressed ? QColor(48, 113, 169) : QColor(66, 139, 202));
                p.drawEllipse(QRectF(1, 1, 76, 76));
                p.translate(39 - 16 * 1.4, 39 - 16 * 1.4);
                p.scale(1.4, 1.4);
                printerIcon(p, false);
            });
    }
    return ok;
}

// The member form: its header mark (a member card), the face of its checked and card buttons, and
// the check-box indicators.
bool drawMemberImages()
{
    const QColor formBlue(38, 163, 229);
    bool ok = draw("png.png", 60, 60, [formBlue](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(formBlue);
        p.drawEllipse(QRectF(2, 2, 56, 56));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(13, 19, 34, 22), 3, 3);
        p.setBrush(formBlue);
        p.drawRect(QRectF(13, 24, 34, 4));
        p.drawRect(QRectF(17, 33, 12, 3));
    });
    ok &= draw("button_normal.png", 120, 40, [formBlue](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(formBlue);
        p.drawRoundedRect(QRectF(0.5, 0.5, 119, 39), 4, 4);
    });
    for (bool chosen : { false, true }) {
        ok &= draw(chosen ? "choose.png" : "unchoose.png", 18, 18, [chosen, formBlue](QPainter &p) {
            p.setPen(pen(chosen ? formBlue : QColor(200, 200, 200), 1));
            p.setBrush(chosen ? formBlue : QColor(Qt::white));
            p.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 2, 2);
            if (chosen) {
                p.setPen(pen(Qt::white, 2));
                p.drawPolyline(QPolygonF({ QPointF(4, 9), QPointF(7.5, 12.5), QPointF(14, 5) }));
            }
        });
    }
    return ok;
}

// Clerk picker (state switch, chosen row mark) and the unlock gesture's circles.
bool drawClerkImages()
{
    bool ok = true;
    for (bool on : { false, true }) {
        ok &= draw(on ? "check_checked.png" : "check_unchecked.png", 52, 26, [on](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(on ? QColor(90, 150, 200) : QColor(200, 200, 200));
            p.drawRoundedRect(QRectF(1, 1, 50, 24), 12, 12);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(on ? 29 : 3, 3, 20, 20));
        });
    }
    ok &= draw("clerk_checked.png", 32, 32, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 150, 200));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        chevron(p, QPointF(9, 16), QPointF(14, 21), QPointF(23, 11), 3);
    });
    for (bool passed : { false, true }) {
        ok &= draw(passed ? "lock_pass.png" : "lock_normal.png", 82, 82, [passed](QPainter &p) {
            p.setPen(pen(QColor(0, 255, 255), 4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 76, 76));
            if (passed) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 255, 255));
                p.drawEllipse(QRectF(23, 23, 36, 36));
            }
        });
    }
    return ok;
}

// The settings window: the printers page's caption buttons, the customer display's switch and
// header mark, and the add-picture mark.
bool drawSettingsImages()
{
    const QColor blue(36, 163, 230);
    const QColor darkBlue(24, 128, 190);
    bool ok = true;
    const struct
    {
        const char *name;
        int width;
        const char *text;
    } buttons[] = {
        { "btn_add_print", 122, "+ 添加" },
        { "btn_bind_kind", 122, "绑定类别" },
        { "btn_view_kind", 150, "查看绑定类别" },
        { "btn_unbind_kind", 122, "解除绑定" },
    };
    for (const auto &button : buttons) {
        for (bool hover : { false, true }) {
            const QByteArray name
                = QByteArray(button.name) + (hover ? "_hover.png" : "_normal.png");
            const QSize size(button.width, 33);
            ok &= draw(name.constData(), size.width(), size.height(), [&](QPainter &p) {
                captionButton(p, size, hover ? darkBlue : blue, QString::fromUtf8(button.text));
            });
        }
    }
    for (bool on : { false, true }) {
        ok &= draw(on ? "on2.png" : "close2.png", 87, 34, [on, blue](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(on ? blue : QColor(200, 200, 200));
            p.drawRoundedRect(QRectF(1, 1, 85, 32), 16, 16);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(on ? 56 : 4, 4, 26, 26));
        });
    }
    ok &= draw("f.png", 40, 40, [blue](QPainter &p) {
        p.setPen(pen(blue, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 6, 32, 22), 3, 3);
        p.drawLine(QPointF(20, 28), QPointF(20, 34));
        p.drawLine(QPointF(12, 35), QPointF(28, 35));
    });
    // The close button's back arrow, dark for the window's white top bar.
    ok &= draw("settings_back.png", 15, 24, [](QPainter &p) {
        p.setPen(pen(QColor(50, 50, 50), 2.5));
        p.drawPolyline(QPolygonF({ QPointF(12, 2), QPointF(3, 12), QPointF(12, 22) }));
    });
    ok &= draw("add_pixmap.png", 60, 60, [](QPainter &p) {
        p.setPen(pen(Qt::white, 4));
        p.drawLine(QPointF(30, 8), QPointF(30, 52));
        p.drawLine(QPointF(8, 30), QPointF(52, 30));
    });
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawimages <images folder>\n");
        return 2;
    }
    const QString images = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    outputFolder = images + QStringLiteral("/login");
    ok &= QDir().mkpath(outputFolder) && drawLoginImages();
    outputFolder = images + QStringLiteral("/sales");
    ok &= QDir().mkpath(outputFolder) && drawSalesImages();
    outputFolder = images + QStringLiteral("/payment");
    ok &= QDir().mkpath(outputFolder) && drawPaymentImages();
    outputFolder = images + QStringLiteral("/checkout");
    ok &= QDir().mkpath(outputFolder) && drawCheckoutImages();
    outputFolder = images + QStringLiteral("/history");
    ok &= QDir().mkpath(outputFolder) && drawHistoryImages();
    outputFolder = images + QStringLiteral("/members");
    ok &= QDir().mkpath(outputFolder) && drawMemberImages();
    outputFolder = images + QStringLiteral("/clerks");
    ok &= QDir().mkpath(outputFolder) && drawClerkImages();
    outputFolder = images + QStringLiteral("/settings");
    ok &= QDir().mkpath(outputFolder) && drawSettingsImages();
    return ok ? 0 : 1;
}
