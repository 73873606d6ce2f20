// The stored-order detail without widgets: the texts of its totals panel and member strip, the
// name and price cells of each line, the lines rebuilt for the reprint and the labels, and which
// lines get a label button. Everything comes from the stored content (ORDER_CONTENT) and the
// POS settings; a missing key or part reads as empty, false or 0.
//
// Pure; GUI thread for the settings.
#pragma once

#include "config/PosConfig.h"
#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>

namespace OrderDetail {

// The totals panel and the member strip, as the labels show them.
struct Texts
{
    QString remarks; // head "summary"
    QString totalAmount; // head "revenueAmount", as stored
    QString oddAmount; // "oddAmount", as stored
    QString prefeAmount; // points + rounding + coupons + allowance
    QString discount, ticket, point, wipe; // point: "[n]积分" before the sum when n >= 1
    QString payAmount; // rich text: stored value + bank + cash + Alipay + WeChat + mall
    QString bank, cash, card, alipay, wechat, mall, takeout;
    QString addPoint; // whole points earned
    QString memberInfo; // "name[card number]"
    QString memberPoints, memberBalance; // as stored
    bool memberShown = false; // the head has a "memberId"
    bool returnShown = true; // not for a stored return
};
Texts texts(const QJsonObject &order);

// The name cell: "[赠]" (gift) or "[促]" (promotion) first, the name, "[spec]" when the line has
// a spec code, and " [a,b]" for the requirements.
QString nameText(const QJsonObject &storedLine);
// The price actually charged per unit, two decimals: amount / quantity, or the stored unit price
// when the quantity reads as 0.
QString unitPriceText(const QJsonObject &storedLine);
// Column 4: the stored amount followed by five blanks.
QString amountText(const QJsonObject &storedLine);

// The line rebuilt for the reprint and the label: a new line with the stored amounts, prices,
// quantity (a weighed quantity keeps its decimals), discount, goods keys, requirements, category
// and short name.
OrderLineCreateRequest rebuiltLine(const QJsonObject &storedLine);

// Whether the line gets a label button: label printing is on, and the label printer takes every
// category (empty list) or the line's.
bool hasLabelButton(const OrderLineCreateRequest &line, const PosConfig &settings);

} // namespace OrderDetail
