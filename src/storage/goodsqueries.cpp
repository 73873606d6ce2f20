#include "storage/goodsqueries.h"
#include "storage/opendatabase.h"

#include "app/globals.h"
#include "app/helpers.h"
#include "app/logging.h"
#include "storage/SqlTable.h"
#include "storage/dbconnection.h"

#include <QJsonObject>

#include <sqlite3.h>

namespace {

QJsonArray selectRows(const QString &sql, const QVector<qint64> &args)
{
    QJsonArray rows;
    sqlite3 *db = openPosDbConnection();
    if (!db)
        return rows;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < args.size(); ++i)
        rc = sqlite3_bind_int64(statement, i + 1, args.at(i));
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            rows.append(rowToObject(statement));
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        POS_LOG(QStringLiteral("查询商品数据失败: [%1] %2")
                    .arg(rc)
                    .arg(QString::fromUtf8(databaseErrorMessage(db))));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace

QJsonArray getTopCategories()
{
    return selectRows(QStringLiteral("select  * from POS_CATEGORY where PARENT_ID is NULL  ORDER "
                                     "BY  ORDER_INDEX is NULL  ASC"),
        {});
}

QJsonArray getChildCategories(qint64 parentId)
{
    return selectRows(QStringLiteral("SELECT * FROM POS_CATEGORY where PARENT_ID = ?  ORDER BY  "
                                     "ORDER_INDEX is NULL  ASC  "),
        { parentId });
}

QJsonArray queryItemRows(qint64 categoryId, int offset, int count)
{
    return selectRows(ITEMS_BY_CATEGORY_SQL, { categoryId, offset, count });
}

QJsonArray queryItemRowsByParent(qint64 parentCategoryId, int offset, int count)
{
    return selectRows(ITEMS_BY_PARENT_CATEGORY_SQL, { parentCategoryId, offset, count });
}

QVector<ItemForRetail> queryItemRecords(qint64 categoryId, int offset, int count)
{
    QVector<ItemForRetail> records;
    for (const QJsonValue &value : queryItemRows(categoryId, offset, count)) {
        QJsonObject row = value.toObject();
        row.remove(QStringLiteral("PRICING_METHOD"));
        row.remove(QStringLiteral("PRICING_QOM"));
        row.remove(QStringLiteral("PRICING_UOM"));
        ItemForRetail item = itemFromRow(row);
        const QString bottomDiscount = QStringLiteral("BOTTOM_DISCOUNT");
        if (jsonHasValue(row, bottomDiscount))
            item.setBottomDiscount(row.value(bottomDiscount).toString().toDouble());
        records.append(item);
    }
    return records;
}
