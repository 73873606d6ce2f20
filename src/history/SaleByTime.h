// The sales-by-time report without widgets: how much of each item the stored orders of a range of
// whole days sold, optionally for one order channel, one item or one retail category, one row per
// item (per item and channel when one channel is chosen), largest quantity first.
//
// The quantities are added as numbers and rounded only for display, so that many small weighed
// quantities are not lost to rounding. Only the local database is read; no widget is touched, so
// the sums can run on a worker thread with the values taken from the form.
#pragma once

#include "storage/SqlResult.h"
#include "storage/salesqueries.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

class PosDetail;
class SqlConnection;

namespace SaleByTime {

extern const QString ALL; // "所有": the entry of every filter box that filters nothing

// The filter values as the form gives them.
struct Filter
{
    QString category; // text of the category box
    QString itemId; // id of the picked item entry; empty when the text is no picked entry
    QString itemText; // text of the item box
    QDate first; // the range's first day (the time of day shown in the form plays no part)
    QDate last; // its last day, whole
    QString channel; // text of the channel box
};

// The id a filter uses for the item box: the picked entry's id when the box shows that entry's
// text, otherwise empty (a typed name filters by name alone).
QString pickedItemId(const QString &entryText, const QString &entryId, const QString &boxText);

struct Row
{
    QString itemNumber; // of the first line that made the row
    QString itemName;
    double quantity = 0; // the sum of the lines' quantities
    QString categoryName; // of the item, empty when it has none
    QString channelName; // the order channel when one channel is chosen, else empty
};

// The quantity as the list shows it: rounded to a whole number, without decimals ("0", never
// "-0").
QString quantityText(double quantity);

// Adds up the lines of stored order contents, one order at a time.
class Sums
{
public:
    Sums(const Filter &filter, const QHash<QString, QString> &categoryByItem);

    // One stored content (ORDER_CONTENT as JSON text); content that is no JSON object adds
    // nothing.
    void addOrder(const QByteArray &content);
    void addOrder(const QJsonObject &content);

    // The rows, largest quantity first; rows of equal quantity in the order they were first met.
    QVector<Row> rows() const;

private:
    bool oneChannel() const;
    bool keepsLine(const QJsonObject &line) const;

    Filter m_filter;
    QHash<QString, QString> m_categoryByItem;
    QHash<QString, int> m_rowByKey;
    QVector<Row> m_rows;
};

// The whole report on the connection: the category names, then every order of the range. On a
// failure *rows is empty and the result tells what failed.
SqlResult sumSales(SqlConnection &db, const Filter &filter, QVector<Row> *rows);

// The choices the filter boxes offer after ALL: the channel names of the terminal record, in
// list order.
QStringList channelNames(const PosDetail &detail);

} // namespace SaleByTime
