// Code symbols as pictures, for fixtures that need one: a QR code (the receipt template's QR
// picture, pay codes) and an EAN-13 barcode (camera frames).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The symbol of the text at the level (0 L .. 3 H), `scale` pixels per module, black on white with
// a four-module quiet zone. A null image when the text does not fit.
QImage qrPicture(const QByteArray &text, int level = 1, int scale = 4);

// The 13 digits of twelve plus their EAN-13 check digit.
QString ean13WithCheckDigit(const QString &twelve);
// The EAN-13 symbol of 13 digits, black bars on white with a quiet zone of 12 modules.
QImage ean13Picture(const QString &digits, int moduleWidth = 3, int height = 90);
