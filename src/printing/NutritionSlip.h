// The nutrition slip: the whole order's intake of sixteen nutrients as the nutrition service
// computed it (amount, unit, share of the daily reference intake) and a QR code of the order's
// nutrition report page, on the main receipt printer's settings ("mainPrint").
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

class QPainter;
class QRectF;
class QrEncoder;
class ReceiptPrinter;

// The host of the nutrition report page: the test host while the till runs with the debug flag,
// else the production host ("pos.ini" nutrition/reportTestHost and nutrition/reportHost).
QString nutritionReportHost(bool debug);

// "https://<host>/vorlane/mobile/lunda/nutrition?tenantNumber=<t>&orderHeadId=<id>" with both
// values percent-encoded, so each stays one value whatever it holds. Invalid for an empty host or
// one that is no host name (with an optional port).
QUrl nutritionReportLink(
    const QString &host, const QString &tenantNumber, const QString &orderHeadId);

// The QR symbol (level H, smallest version, mask chosen) of the text; false when the text is empty
// or does not fit a QR code.
bool encodeQrSymbol(QrEncoder &encoder, const QByteArray &text);
// Paints the symbol into the square: white, a quiet zone of four modules, the dark modules as
// filled rectangles, so that every module is equally wide at the printer's own resolution.
void paintQrSymbol(QPainter &painter, const QRectF &square, const QrEncoder &encoder);

// The side of the printed code in pixels: 70 % of the paper width, as the square of 600:600 that
// aspectRect fits to it (its single precision may take one pixel off: 125 at W = 181).
int nutritionCodeSide(int paperWidth);

// An amount as printed: fixed point with that many decimals. A share (0.25) as "25%".
QString nutrientAmountText(double amount, int decimals);
QString nutrientShareText(double share);

// Prints the nutrition slip of the record's order on the named printer (empty: the default
// printer); nutrition is the service's analysis (missing values print as zeros). The QR code is
// left out when the link cannot be made or encoded; the rest prints. False when the printer could
// not be opened or did not take the job (logged).
bool drawNutritionReceipt(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &nutrition);
