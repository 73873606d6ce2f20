/*
 * Writes a test catalogue into pos.db through SqlTable inserts: categories, goods rows each with a
 * link row to a category, and stored orders; it also reads the stored orders back and runs an
 * integrity check over a fresh connection. The constructor prepares the database before anything
 * else. Each add method returns false on a failed insert and records the failure through fail(),
 * which keeps only the first message, so a test can chain adds and check ok() once. Link ids come
 * from a counter that starts at 900000 and rises by one for each linked item.
 */
#include "support/seededcatalogue.h"

#include "core/helpers.h"
#include "sales/PictureRequest.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QStringList>

SeededCatalogue::SeededCatalogue()
{
    QString error;
    if (!preparePosDatabase(&error))
        fail(QStringLiteral("preparing pos.db: ") + error);
}

// Only the first message is kept, so error() names where the seeding first went wrong rather than
// a later failure it caused; the false return lets callers write return fail(...).
bool SeededCatalogue::fail(const QString &what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

bool SeededCatalogue::addCategory(qint64 id, const QString &name, qint64 parentId, int orderIndex)
{
    SqlTable table(QStringLiteral("POS_CATEGORY"));
    table.setInt64(QStringLiteral("ID"), id);
    table.setText(QStringLiteral("NAME"), name);
    // A parent of 0 takes the text setter with a null QString instead of an id, while a negative
    // orderIndex leaves ORDER_INDEX out of the insert altogether.
    if (parentId != 0)
        table.setInt64(QStringLiteral("PARENT_ID"), parentId);
    else
        table.setText(QStringLiteral("PARENT_ID"), QString());
    if (orderIndex >= 0)
        table.setInt(QStringLiteral("ORDER_INDEX"), orderIndex);
    if (table.sqlInsert() != 0)
        return fail(QStringLiteral("category %1: %2").arg(id).arg(table.lastResult().text()));
    return true;
}

bool SeededCatalogue::addItem(const QJsonObject &columns, qint64 categoryId, int orderIndex)
{
    SqlTable items(QStringLiteral("POS_ITEM"));
    // Each JSON value picks its setter by type: numbers go in as doubles and everything else as
    // text through toString(). So an "ID" given as a string, as addItems and addSampleShop give
    // it, is stored as text.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        if (it.value().isDouble())
            items.setDouble(it.key(), it.value().toDouble());
        else
            items.setText(it.key(), it.value().toString());
    }
    if (items.sqlInsert() != 0)
        return fail(QStringLiteral("item: ") + items.lastResult().text());

    SqlTable links(QStringLiteral("POS_ITEM_CATEGORY"));
    // The link id comes from the per-object counter, so links made by one SeededCatalogue never
    // share an id. The item id is read back from the "ID" column through QVariant, so the string
    // "1001" becomes 1001, and a missing ID gives 0.
    links.setInt64(QStringLiteral("ID"), m_nextLinkId++);
    links.setInt64(
        QStringLiteral("ITEM_ID"), columns.value(QStringLiteral("ID")).toVariant().toLongLong());
    links.setInt64(QStringLiteral("CATEGORY_ID"), categoryId);
    if (orderIndex >= 0)
        links.setInt(QStringLiteral("ORDER_INDEX"), orderIndex);
    if (links.sqlInsert() != 0)
        return fail(QStringLiteral("item link: ") + links.lastResult().text());
    return true;
}

bool SeededCatalogue::addItems(qint64 categoryId, int count, qint64 firstId, const QString &prefix)
{
    // Goods i (counted from 0) get id firstId+i, the name prefix followed by i+1, the number "N"
    // followed by the id, price 1.0+i and link place i. For example, firstId 3001 with count 8
    // gives ids 3001..3008 priced 1.0..8.0. The loop stops at the first failed insert and keeps
    // the goods written before it.
    for (int i = 0; i < count; ++i) {
        const QJsonObject columns { { "ID", QString::number(firstId + i) },
            { "NAME", prefix + QString::number(i + 1) },
            { "NUMBER", QStringLiteral("N%1").arg(firstId + i) }, { "UNIT_PRICE", 1.0 + i } };
        if (!addItem(columns, categoryId, i))
            return false;
    }
    return true;
}

// The content is only an empty order head; IS_SYNC is 1 or 0 from synced, and SYNC_COUNT is stored
// as given.
bool SeededCatalogue::addOrder(qint64 id, bool synced, int syncCount)
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    orders.setInt64(QStringLiteral("ID"), id);
    orders.setText(
        QStringLiteral("ORDER_CONTENT"), QStringLiteral("{\"orderHeadCreateRequest\":{}}"));
    orders.setInt(QStringLiteral("IS_SYNC"), synced ? 1 : 0);
    orders.setInt(QStringLiteral("SYNC_COUNT"), syncCount);
    if (orders.sqlInsert() != 0)
        return fail(QStringLiteral("order %1: %2").arg(id).arg(orders.lastResult().text()));
    return true;
}

bool SeededCatalogue::addOrder(qint64 id, const QJsonObject &content, const QDateTime &time,
    const QString &type, qint64 salesPersonId)
{
    // Both time columns get the same stamp; 1 May 2024 12:34:56 becomes "2024-05-01 12:34:56".
    const QString stamp = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    SqlTable orders(QStringLiteral("POS_ORDER"));
    orders.setInt64(QStringLiteral("ID"), id);
    orders.setText(QStringLiteral("TYPE"), type);
    orders.setText(QStringLiteral("ORDER_TIME"), stamp);
    orders.setText(QStringLiteral("CREATION_TIME"), stamp);
    if (salesPersonId != 0)
        orders.setInt64(QStringLiteral("SALES_PERSON_ID"), salesPersonId);
    orders.setText(QStringLiteral("ORDER_CONTENT"), jsonToString(content));
    orders.setInt(QStringLiteral("IS_SYNC"), 0);
    orders.setInt(QStringLiteral("SYNC_COUNT"), 0);
    if (orders.sqlInsert() != 0)
        return fail(QStringLiteral("order %1: %2").arg(id).arg(orders.lastResult().text()));
    return true;
}

QJsonArray SeededCatalogue::storedOrders()
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    // No filter, and ordered by ROWID, so rows come back in the order they were inserted.
    return orders.sqlSelect(QStringLiteral("*"), QString(), QStringLiteral("ORDER BY ROWID"));
}

QJsonObject SeededCatalogue::contentOf(const QJsonObject &orderRow)
{
    return stringToJson(orderRow.value(QStringLiteral("ORDER_CONTENT")).toString());
}

namespace {

// A drawn bottle on a coloured ground, as a goods picture.
QImage bottlePicture(const QColor &color)
{
    // A 200 by 200 picture: a lightened ground, then a rounded body and a neck in the colour
    // itself, then a white band across the body.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(color.lighter(170));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(70, 60, 60, 120), 18, 18);
    painter.drawRect(QRectF(88, 25, 24, 40));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(70, 100, 60, 30));
    return image;
}

} // namespace

bool SeededCatalogue::addSampleShop(bool withPictures)
{
    struct Category
    {
        qint64 id;
        const char *name;
        qint64 parent;
    };
    // Eight top categories, then three sub-categories of category 1. Each gets the next
    // ORDER_INDEX from its place in this array, 0 to 10.
    const Category categories[] = { { 1, "饮料", 0 }, { 2, "零食", 0 }, { 3, "水果", 0 },
        { 4, "日用品", 0 }, { 5, "粮油", 0 }, { 6, "冷冻食品", 0 }, { 7, "烟酒", 0 },
        { 8, "文具", 0 }, { 11, "碳酸饮料", 1 }, { 12, "果汁", 1 }, { 13, "茶饮", 1 } };
    int index = 0;
    for (const Category &category : categories) {
        if (!addCategory(category.id, QString::fromUtf8(category.name), category.parent, index++))
            return false;
    }

    struct Goods
    {
        const char *name;
        const char *spec;
        double price;
        const char *tagWord;
        const char *tagBack;
        const char *tagColor;
    };
    // Empty tag fields are left out of the row below; the back colour and the text colour are set
    // independently of the tag word.
    const Goods drinks[] = { { "可口可乐", "330ml", 3.5, "新", "red", "" },
        { "百事可乐", "500ml", 4.0, "", "", "#2e86de" }, { "雪碧", "330ml", 3.5, "", "", "" },
        { "芬达橙味", "500ml", 4.0, "热", "#ff8c00", "" }, { "七喜", "330ml", 3.0, "", "", "" },
        { "零度可乐", "330ml", 3.5, "", "", "#27ae60" }, { "苏打水", "", 2.5, "", "", "" },
        { "柠檬汽水", "", 5.0, "", "", "" }, { "姜汁汽水", "", 6.0, "", "", "" },
        { "葡萄汽水", "", 4.5, "", "", "" }, { "荔枝汽水", "", 4.5, "促", "#8e44ad", "" },
        { "蜜桃苏打", "", 5.5, "", "", "" }, { "青梅气泡水", "", 5.5, "", "", "" },
        { "乌梅汽水", "", 4.0, "", "", "" } };
    // Drinks take ids from 1001 upward in array order, numbers "69" followed by the id, and link
    // places 0 to 13 in category 11.
    qint64 id = 1001;
    int place = 0;
    for (const Goods &goods : drinks) {
        QJsonObject columns { { "ID", QString::number(id) },
            { "NAME", QString::fromUtf8(goods.name) }, { "NUMBER", QStringLiteral("69%1").arg(id) },
            { "UNIT_PRICE", goods.price } };
        // *goods.spec is false only for an empty string, so an empty field leaves its column out
        // of the row.
        if (*goods.spec)
            columns.insert(QStringLiteral("SPEC_CODE"), QString::fromLatin1(goods.spec));
        if (*goods.tagWord)
            columns.insert(QStringLiteral("TAGWORD"), QString::fromUtf8(goods.tagWord));
        if (*goods.tagBack)
            columns.insert(QStringLiteral("TAGWORDBACKCOLOR"), QString::fromLatin1(goods.tagBack));
        if (*goods.tagColor)
            columns.insert(QStringLiteral("TAGCOLOR"), QString::fromLatin1(goods.tagColor));
        // Only ids 1003 and 1006, the third and sixth drinks, get a picture id equal to their own
        // id and a URL under an .invalid host. The image is stored in the picture cache before the
        // row is inserted, and a failed store ends the whole seeding.
        if (withPictures && (id == 1003 || id == 1006)) {
            const QString pictureId = QString::number(id);
            columns.insert(QStringLiteral("PICTURE_ID"), pictureId);
            columns.insert(QStringLiteral("PICTURE_URL"),
                QStringLiteral("http://pictures.invalid/%1.jpg").arg(pictureId));
            if (!storeCachedPicture(pictureId,
                    bottlePicture(id == 1003 ? QColor(39, 174, 96) : QColor(40, 40, 40))))
                return fail(QStringLiteral("cannot store the picture of ") + pictureId);
        }
        if (!addItem(columns, 11, place++))
            return false;
        ++id;
    }
    // The rest of the goods: five juices from 2001 in category 12, eight snacks from 3001 in
    // category 2 and six fruits from 4001 in category 3. The && chain stops at the first failure.
    return addItems(12, 5, 2001, QStringLiteral("鲜榨果汁"))
        && addItems(2, 8, 3001, QStringLiteral("薯片"))
        && addItems(3, 6, 4001, QStringLiteral("苹果"));
}

QString SeededCatalogue::integrityCheck()
{
    // A connection of its own, as a till started afresh would open the file.
    SqlConnection db;
    const SqlResult opened = openPosDb(db);
    if (!opened)
        return opened.text();
    SqlStatement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check.next())
        lines << check.text(0);
    if (!check.result())
        lines << check.result().text();
    return lines.join('\n');
}
