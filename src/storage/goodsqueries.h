// The read side of the local catalogue: categories for the category bar and the printer bindings,
// and pages of a category's goods for the goods grid. Rows come back as JSON objects keyed by
// column name with every value as text (see rowToObject in SqlTable.h). Categories and goods with
// an ORDER_INDEX come before those without one; within each group the engine's order holds.
//
// Each call opens and closes its own connection. Nothing here throws: a missing or unreadable
// database, or a failing statement, gives an empty array (or the rows read before the failure),
// and the failure is logged.
#pragma once

#include "records/GoodsRecords.h"

#include <QJsonArray>
#include <QVector>

// POS_CATEGORY rows without parent.
QJsonArray getTopCategories();
// POS_CATEGORY rows whose PARENT_ID is the given id (0 finds no top category).
QJsonArray getChildCategories(qint64 parentId);
// One page of the goods linked to a category: ITEM_ID, ITEM_CATEGORY_ID (the category) and the
// goods columns. An offset past the end gives an empty array.
QJsonArray queryItemRows(qint64 categoryId, int offset, int count);
// One page of the goods linked to the children of a category; ITEM_CATEGORY_ID is the link row's
// own id here, and PARENT_ID is added.
QJsonArray queryItemRowsByParent(qint64 parentCategoryId, int offset, int count);
// queryItemRows as goods records. The pricing columns are not taken over; BOTTOM_DISCOUNT is.
QVector<ItemForRetail> queryItemRecords(qint64 categoryId, int offset, int count);

// The goods-page statements; parameters: category id (or parent category id), offset, count.
extern const QString ITEMS_BY_PARENT_CATEGORY_SQL;
extern const QString ITEMS_BY_CATEGORY_SQL;
