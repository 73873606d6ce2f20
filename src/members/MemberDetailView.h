// A member's card as the detail dialog shows it, without widgets: the six figures only the cloud
// holds, fetched one after another, and the texts made from the member record itself.
#pragma once

#include "members/MemberFormScreen.h"

#include <QJsonObject>
#include <QString>

namespace MemberDetailView {

// The figures of the cloud. A lookup that failed leaves its texts empty and writes one log line;
// the next lookups run all the same.
struct Figures
{
    QString levelName;
    QString balanceLink;
    QString locationText; // province, city, district and address, joined
    QString shopName;
    QString pointLink;
    QString spendingAmountLink;
    QString spendingCountLink;
};
Figures load(MemberFormScreen &screen, const QJsonObject &member);

// The title: the name, the card number in red and the level name.
QString titleText(const QJsonObject &member, const QString &levelName);
// A figure as a link that only reports its activation.
QString linkText(const QString &figure);
// "女", "男" or "未提供".
QString sexText(const QJsonObject &member);
// Year, month, day and the calendar, each when the member has it; "未提供" without any.
QString birthdayText(const QJsonObject &member);
// The key's text, or "未提供" when the key is missing or null.
QString textOrUnprovided(const QJsonObject &member, const QString &key);

extern const QString UNPROVIDED_TEXT;

} // namespace MemberDetailView
