// The paged history lists of a member (balance, points, spending), without widgets: what one page
// request sends and shows and the texts of a row. The three lists share all of it but their call,
// their row texts and how they read the total; their paging is the footer's.
#pragma once

#include "members/MemberFormScreen.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace MemberHistory {

enum class Kind { Balance, Points, Spending };

// What tells the three lists apart.
struct Calls
{
    QString method;
    QString waitText;
    QString failureText; // shown when a page could not be had
};
Calls callsOf(Kind kind);

// The column titles, from the serial number on.
QStringList columnTitles(Kind kind);
// The head bar's share of the width per column.
QVector<int> columnStretches(Kind kind);

// The total rows of a reply: the balance and points lists get it as text, the spending list as a
// JSON number; any other form reads 0.
int totalOf(Kind kind, const QJsonObject &reply);

// Milliseconds since 1970 in a text, in local time; not a number: the epoch.
QString timeText(const QJsonValue &millisecondsText);

// The cells of one row, column 0 (the serial number) left empty.
QStringList rowTexts(Kind kind, const QJsonObject &row);

// One page as received.
struct Page
{
    int pageNumber = 1;
    int pageSize = 10;
    int total = 0;
    int pageCount = 1;
    QVector<QJsonObject> rows; // an element that is not an object is an empty one

    int serialOf(int index) const;
};

// Asks for one page. Nothing, after the cashier was told, when the page size is outside 1 to 200
// (no call) or the call failed.
std::optional<Page> fetchPage(MemberFormScreen &screen, Kind kind, const QString &memberId,
    const QString &pageSizeText, int pageNumber);

} // namespace MemberHistory
