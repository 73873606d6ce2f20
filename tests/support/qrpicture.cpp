#include "support/qrpicture.h"

#include "printing/QrEncoder.h"

#include <memory>

QImage qrPicture(const QByteArray &text, int level, int scale)
{
    auto qr = std::make_unique<QrEncoder>(); // too large for the stack of a test thread
    if (!qr->encode(level, 0, true, -1, text.constData(), text.size()))
        return QImage();
    const int quiet = 4;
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
