#include "records/GoodsRecords.h"

#include "core/helpers.h"
#include "records/goodscolumns.h"

#include <cmath>

namespace {

// Numbers in goods rows are text with a point; anything else counts as 0.
double rowNumber(const QJsonObject &row, const QString &column)
{
    bool ok = false;
    const double value = JsonField::text(row, column).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncated toward zero; 0 when it does not fit an int.
int rowWholeNumber(const QJsonObject &row, const QString &column)
{
    const double value = std::trunc(rowNumber(row, column));
    return value >= -2147483648.0 && value <= 2147483647.0 ? int(value) : 0;
}

// A column's value as the record keeps it.
QJsonValue recordValue(const QJsonObject &row, const GoodsColumn &column)
{
    const QString name = QString::fromLatin1(column.name);
    switch (column.value) {
    case GoodsValue::Real:
        return rowNumber(row, name);
    case GoodsValue::Whole:
        return rowWholeNumber(row, name);
    case GoodsValue::Flag:
        return rowNumber(row, name) != 0.0;
    case GoodsValue::Text:
    case GoodsValue::Id:
        break;
    }
    return JsonField::text(row, name);
}

ItemForRetail recordOfRow(const QJsonObject &row, GoodsReader reader)
{
    ItemForRetail item;
    // The goods queries deliver the item's own id and its category under aliases.
    item.setId(JsonField::text(row, QStringLiteral("ITEM_ID")));
    const QString category = QStringLiteral("ITEM_CATEGORY_ID");
    if (jsonHasValue(row, category))
        item.setCategoryId(JsonField::text(row, category));
    for (const GoodsColumn &column : goodsColumns()) {
        if ((column.readers & reader) && jsonHasValue(row, QString::fromLatin1(column.name)))
            item.json.insert(QString::fromLatin1(column.key), recordValue(row, column));
    }
    return item;
}

} // namespace

ItemForRetail itemFromRow(QJsonObject row)
{
    return recordOfRow(row, RecordReader);
}

ItemForRetail itemFromPageRow(const QJsonObject &row)
{
    return recordOfRow(row, PageRecordReader);
}
