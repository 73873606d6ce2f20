/*
 * Builds the sales-by-time report from stored order contents. sumSales reads the item-to-category
 * map, then feeds each order content of the day range to one Sums. Sums filters every line and
 * adds its quantity to a row keyed by item id, or by item id and channel name when a single
 * channel is chosen. m_rows keeps rows in the order their keys were first met, and m_rowByKey maps
 * each key to its index. rows() then sorts a copy, so Sums must be fed completely before rows() is
 * read.
 */
#include "history/SaleByTime.h"

#include "core/daybounds.h"
#include "records/TerminalRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace SaleByTime {

const QString ALL = QStringLiteral("所有");

// The whole box text must equal the entry's text; any edit drops the id. E.g. entry "Milk" with id
// "12": box "Milk" gives "12", box "Milk 1L" gives empty.
QString pickedItemId(const QString &entryText, const QString &entryId, const QString &boxText)
{
    return entryText == boxText ? entryId : QString();
}

QString quantityText(double quantity)
{
    // A small negative quantity such as -0.3 rounds to -0.0. That compares equal to 0 and is
    // replaced by 0.0, so the text is "0". A quantity of 2.5 rounds away from zero to "3".
    const double rounded = std::round(quantity);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

Sums::Sums(const Filter &filter, const QHash<QString, QString> &categoryByItem)
    : m_filter(filter)
    , m_categoryByItem(categoryByItem)
{ }

bool Sums::oneChannel() const
{
    // True only for a named channel. ALL, empty and whitespace-only texts give false, so rows are
    // then keyed by item alone and carry no channel name.
    return m_filter.channel != ALL && !m_filter.channel.trimmed().isEmpty();
}

bool Sums::keepsLine(const QJsonObject &line) const
{
    const QString itemId = line.value(QStringLiteral("itemId")).toString();
    // The item tests apply only when the item box has text. An id reading as 0 or as no number
    // skips the id test, and ALL skips the name test. So a typed name without a picked id filters
    // by name alone.
    if (!m_filter.itemText.trimmed().isEmpty()) {
        if (m_filter.itemId.toULongLong() != 0 && itemId != m_filter.itemId)
            return false;
        if (m_filter.itemText != ALL
            && line.value(QStringLiteral("itemName")).toString() != m_filter.itemText)
            return false;
    }
    // An item missing from the category map reads as an empty category, so it never matches a
    // chosen category.
    if (!m_filter.category.trimmed().isEmpty() && m_filter.category != ALL
        && m_categoryByItem.value(itemId) != m_filter.category)
        return false;
    return true;
}

void Sums::addOrder(const QByteArray &content)
{
    // Text that is not a JSON object parses to an empty object, which has no line list, so nothing
    // is added.
    addOrder(QJsonDocument::fromJson(content).object());
}

void Sums::addOrder(const QJsonObject &content)
{
    const QJsonObject head = content.value(QStringLiteral("orderHeadCreateRequest")).toObject();
    const QString channelName = head.value(QStringLiteral("channelName")).toString();
    // Orders of another channel are dropped whole, before any line is read.
    if (m_filter.channel != ALL && channelName != m_filter.channel)
        return;
    const QJsonArray lines = content.value(QStringLiteral("orderLineCreateRequestList")).toArray();
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        if (!keepsLine(line))
            continue;
        const QString itemId = line.value(QStringLiteral("itemId")).toString();
        const bool byChannel = oneChannel() && !channelName.isEmpty();
        // E.g. item "12" sold on channel "Shop" with that channel chosen is keyed "12,Shop".
        const QString key = byChannel ? itemId + QLatin1Char(',') + channelName : itemId;
        int index = m_rowByKey.value(key, -1);
        // A new key takes the next index in m_rows and copies number, name and category from this
        // first line. Later lines with the same key only add quantity.
        if (index < 0) {
            Row row;
            row.itemNumber = line.value(QStringLiteral("itemNumber")).toString();
            row.itemName = line.value(QStringLiteral("itemName")).toString();
            row.categoryName = m_categoryByItem.value(itemId);
            if (oneChannel())
                row.channelName = channelName;
            index = m_rows.size();
            m_rowByKey.insert(key, index);
            m_rows.append(row);
        }
        // The stored quantity is a decimal text; anything else counts as nothing.
        bool isNumber = false;
        const double quantity
            = line.value(QStringLiteral("quantity")).toString().toDouble(&isNumber);
        // Skipping NaN and infinite values keeps one bad line from turning the whole sum into NaN.
        if (isNumber && std::isfinite(quantity))
            m_rows[index].quantity += quantity;
    }
}

QVector<Row> Sums::rows() const
{
    QVector<Row> sorted = m_rows;
    // The stable sort with ">" puts rows of equal quantity in first-met order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Row &a, const Row &b) { return a.quantity > b.quantity; });
    return sorted;
}

SqlResult sumSales(SqlConnection &db, const Filter &filter, QVector<Row> *rows)
{
    // Cleared first, so every early return leaves rows empty.
    rows->clear();
    QHash<QString, QString> categoryByItem;
    SqlResult result = readItemCategoryNames(db, &categoryByItem);
    if (!result)
        return result;
    Sums sums(filter, categoryByItem);
    result = forEachOrderContent(db, dayBounds(filter.first, filter.last),
        [&sums](const QByteArray &content) { sums.addOrder(content); });
    // Rows are copied out only when every order was read without failure.
    if (result)
        *rows = sums.rows();
    return result;
}

QStringList channelNames(const PosDetail &detail)
{
    QStringList names;
    // Names are appended in list order, with no removal of duplicates or blanks.
    for (const OrderChannel &channel : detail.getOrderChannelList())
        names.append(channel.getName());
    return names;
}

} // namespace SaleByTime
