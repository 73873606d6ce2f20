// Sections that several slips print alike: the title block at the top, the time lines, the order
// of a separate-line order, and the coupon line under an order line.
#pragma once

#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

class PrintFrame;

// The current local date and time as the slips print it ("yyyy-MM-dd hh:mm:ss").
QString printTimeText();

// The receipt template's blank lines, then, when large, the meal number of the order number at
// 25 points, then its title and header, centred and wrapped (17 points when large).
void printTitleBlock(
    PrintFrame &frame, const QJsonObject &billSettings, const QString &orderNumber, bool large);

// "订单时间：" with the order head's time when the template asks for it, then "打印时间：".
void printOrderAndPrintTime(
    PrintFrame &frame, const QJsonObject &billSettings, const OrderHeadCreateRequest &head);

// The receipt template's footer (centred, wrapped), its QR picture, the paper feed and, when the
// terminal's own template asks for it, the shop's address.
void printReceiptTail(PrintFrame &frame, const QJsonObject &billSettings);

// A report's title at 17 points, centred and wrapped, then "门店:" with the terminal shop's name.
void printReportTitle(PrintFrame &frame, const QString &title);
// "制单员:" with the logged-in user's name, then "打印时间:".
void printClerkAndTime(PrintFrame &frame);

// Whether the line belongs to a separate order: its "separateOrderLineId" is a number above 0.
bool isSeparateLine(const OrderLineCreateRequest &line);
// Lines of a separate order first, each group in its order.
void putSeparateLinesFirst(QVector<OrderLineCreateRequest> &lines);
// Whether lines[index] is the last line of its separate order: it belongs to one, and it is the
// last line or the next one has another "separateOrderLineId".
bool endsSeparateGroup(const QVector<OrderLineCreateRequest> &lines, int index);

// "name:reduction" for a line that a coupon priced (unit price minus list price); empty for any
// other line.
QString couponLineText(const OrderLineCreateRequest &line);
