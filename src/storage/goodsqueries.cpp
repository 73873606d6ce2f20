#include "storage/goodsqueries.h"
#include "storage/opendatabase.h"

#include "core/helpers.h"
#include "core/logging.h"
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

const QString ITEMS_BY_PARENT_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[ID] AS ITEM_CATEGORY_ID, C.[PARENT_ID], I.[NAME],UNIT_PRICE, "
    "SHORT_NAME, NUMBER, PRODUCT_ID, UOM ,TAGCOLOR,TAGWORD,TAGWORDBACKCOLOR ,MEMBER_PRICE1, "
    "MEMBER_PRICE2, MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, "
    "PRICING_METHOD, PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,"
    "POINT_BUY_VALUE,ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID INNER JOIN POS_CATEGORY C "
    "ON IC.[CATEGORY_ID] = C.ID WHERE C.[PARENT_ID] = ? ORDER BY IC.ORDER_INDEX is NULL ASC "
    "LIMIT ?, ?");

const QString ITEMS_BY_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[CATEGORY_ID] AS ITEM_CATEGORY_ID, NAME,UNIT_PRICE, SHORT_NAME, "
    "NUMBER, PRODUCT_ID, UOM,TAGCOLOR,TAGWORD, TAGWORDBACKCOLOR ,MEMBER_PRICE1, MEMBER_PRICE2, "
    "MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, PRICING_METHOD, "
    "PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,POINT_BUY_VALUE,"
    "ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, BOTTOM_DISCOUNT, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID WHERE IC.[CATEGORY_ID] = ? "
    "ORDER BY IC.ORDER_INDEX is NULL ASC LIMIT ?, ?");
