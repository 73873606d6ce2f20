// Money, number, date and JSON text helpers. All pure; any thread.
//
// Money is a double in yuan in records and JSON, shown with two decimals and compared in whole fen.
// Rounding goes through decimal text written from the double's exact value, with an exact half
// going to the even neighbour: 0.125 -> "0.12", 12.5 -> "12", 13.5 -> "14", 1.005 -> "1.00"
// (the double 1.005 lies below 1.005).
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QUrl;

// The decimal text of a value with the given number of decimals ("." point, no grouping). A
// non-zero negative value that rounds to zero keeps its "-"; zero itself has none.
QString decimalText(double value, int decimals);

// Amount in yuan as text with exactly two decimals.
QString formatMoney(double amount);

// The value rounded to a whole number through its decimal text; 0 when it does not fit an int.
int roundToInt(double value);

// The amount in whole fen: amount x 100, rounded through decimal text. 64-bit, so large amounts do
// not wrap; 0 for values that fit no 64-bit integer (infinities, NaN).
qint64 toFen(double amount);

// A text of digits greater than zero is milliseconds since the epoch; otherwise the text must be
// "yyyy-MM-dd hh:mm:ss". Local time; invalid when neither form fits.
QDateTime parseDateTime(const QString &text);

// JSON text <-> JSON values. Text of the wrong kind gives an empty object or array.
QJsonObject stringToJson(const QString &text);
QJsonArray stringToJsonArray(const QString &text);
QString jsonToString(const QJsonObject &object);
QString jsonArrayToString(const QJsonArray &array);

// The key is present and its value is not null (false, 0 and "" count as present).
bool jsonHasValue(QJsonObject object, const QString &key);

// An address the till may send data to: https, or plain http to a loopback host (a test server).
bool isSecureOrLoopbackUrl(const QUrl &url);

// Number of pages for a paged list, at least 1.
int pageCount(int total, int pageSize);
