// A QR code symbol as a picture, for fixtures that need one (the receipt template's QR picture).
#pragma once

#include <QByteArray>
#include <QImage>

// The symbol of the text at the level (0 L .. 3 H), `scale` pixels per module, black on white with
// a four-module quiet zone. A null image when the text does not fit.
QImage qrPicture(const QByteArray &text, int level = 1, int scale = 4);
