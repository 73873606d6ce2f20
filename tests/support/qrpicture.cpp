/*
 * Renders code symbols into QImages: an EAN-13 check digit and bar picture built from a module
 * string, and a QR picture drawn from QrEncoder's module matrix. Both fill white first and paint
 * only the dark modules, offset by a quiet zone.
 */
#include "support/qrpicture.h"

#include "printing/QrEncoder.h"

#include <QPainter>
#include <memory>

namespace {

// EAN-13 drawn from its code tables: module patterns of the left half in odd (L) and even (G)
// parity and of the right half (R), the parity pattern chosen by the first digit.
const char *const L_CODES[] = { "0001101", "0011001", "0010011", "0111101", "0100011", "0110001",
    "0101111", "0111011", "0110111", "0001011" };
const char *const G_CODES[] = { "0100111", "0110011", "0011011", "0100001", "0011101", "0111001",
    "0000101", "0010001", "0001001", "0010111" };
const char *const R_CODES[] = { "1110010", "1100110", "1101100", "1000010", "1011100", "1001110",
    "1010000", "1000100", "1001000", "1110100" };
const char *const PARITY[] = { "LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG", "LGGLLG", "LGGGLL",
    "LGLGLG", "LGLGGL", "LGGLGL" };

} // namespace

// The 13 digits of twelve plus their check digit.
QString ean13WithCheckDigit(const QString &twelve)
{
    int sum = 0;
    // Weights alternate 1 and 3 from the first digit: "123456789012" sums to 92, so the check
    // digit is (10 - 2) % 10 = 8; the outer % 10 turns a sum ending in 0 into 0.
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

QImage ean13Picture(const QString &digits, int moduleWidth, int height)
{
    // The string ends with 95 modules: 3 guard, 42 left, 5 centre, 42 right, 3 guard.
    QString modules = QStringLiteral("101");
    // The first digit is not drawn; it only picks the parity of the six left digits.
    const char *parity = PARITY[digits.at(0).digitValue()];
    for (int i = 1; i <= 6; ++i) {
        const int digit = digits.at(i).digitValue();
        modules += QLatin1String(parity[i - 1] == 'L' ? L_CODES[digit] : G_CODES[digit]);
    }
    modules += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modules += QLatin1String(R_CODES[digits.at(i).digitValue()]);
    modules += QStringLiteral("101");

    const int quiet = 12;
    // With the defaults the image is (95 + 24) * 3 = 357 pixels wide; bars leave 10 white pixels
    // at the top and bottom.
    QImage image((modules.size() + 2 * quiet) * moduleWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i) == QLatin1Char('1'))
            painter.fillRect((quiet + i) * moduleWidth, 10, moduleWidth, height - 20, Qt::black);
    }
    return image;
}

QImage qrPicture(const QByteArray &text, int level, int scale)
{
    auto qr = std::make_unique<QrEncoder>(); // too large for the stack of a test thread
    if (!qr->encode(level, 0, true, -1, text.constData(), text.size()))
        return QImage();
    const int quiet = 4;
    // A 21-module symbol at scale 4 gives (21 + 8) * 4 = 116 pixels a side.
    const int side = (qr->symbolSize + 2 * quiet) * scale;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < qr->symbolSize; ++x) {
        for (int y = 0; y < qr->symbolSize; ++y) {
            if (!qr->modules[x][y])
                continue;
            for (int dx = 0; dx < scale; ++dx) {
                for (int dy = 0; dy < scale; ++dy)
                    picture.setPixel(
                        (x + quiet) * scale + dx, (y + quiet) * scale + dy, 0xff000000);
            }
        }
    }
    return picture;
}
