#include "core/logging.h"
#include "records/goodscolumns.h"
#include "storage/GoodsWriter.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/dbprobe.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "storage/queryplan.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace {

QStringList column(const QJsonArray &rows, const QString &key)
{
    QStringList values;
    for (const QJsonValue &row : rows)
        values.append(row.toObject().value(key).toString());
    return values;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList names(const QVector<const char *> &columns)
{
    QStringList list;
    for (const char *name : columns)
        list.append(QString::fromLatin1(name));
    return list;
}

// The result names of a SELECT's column list: the alias where there is one, otherwise the column
// without its table prefix and brackets.
QStringList selectedNames(const QString &sql)
{
    const int from = sql.indexOf(QLatin1String(" FROM "));
    QStringList result;
    for (QString entry : sql.mid(7, from - 7).split(QLatin1Char(','))) {
        entry = entry.trimmed();
        const int as = entry.indexOf(QLatin1String(" AS "));
        if (as >= 0)
            entry = entry.mid(as + 4);
        entry = entry.section(QLatin1Char('.'), -1);
        entry.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        result.append(entry.trimmed());
    }
    return result;
}

// The plan SQLite makes for a statement on "pos.db", one line per step.
QStringList queryPlan(const QString &sql)
{
    SqlConnection db;
    if (!openPosDb(db))
        return { QStringLiteral("error: no connection") };
    return queryPlan(db, sql);
}

// A prepared database with a small catalogue:
//   top categories 1 (index 5), 2 (no index), 3 (index 9), 4 (index 1); 1 has children 10, 11;
//   category 0 exists as a child of 3 (PARENT_ID 0 is a real value, not "no parent");
//   items 101..105 linked to category 10; 104 has no link index.
class Catalogue
{
public:
    // The probe opens the file after start-up has encrypted it.
    Catalogue()
        : prepared(preparePosDatabase())
        , probe(dir.appPath("pos.db"))
    {
        ok = prepared
            && probe.run(
                "INSERT INTO POS_CATEGORY (ID, NAME, PARENT_ID, ORDER_INDEX, DESCRIPTION) VALUES "
                "(1, '饮料', NULL, 5, 'd'), (2, '零食', NULL, NULL, NULL), "
                "(3, '日用', NULL, 9, 'd'), (4, '生鲜', NULL, 1, 'd'), "
                "(10, '碳酸', 1, NULL, 'd'), (11, '果汁', 1, 2, 'd'), (12, '其它', 0, 1, 'd');"
                "INSERT INTO POS_ITEM (ID, NAME, NUMBER, UNIT_PRICE, MEMBER_PRICE1, "
                "ENABLE_AMOUNT_BUY, PRICING_METHOD, PRICING_QOM, PRICING_UOM, BOTTOM_DISCOUNT) "
                "VALUES (101, '可乐', 'A1', 8.5, 8.0, 1, 'WEIGHT', 0.5, 'kg', 0.85), "
                "(102, '雪碧', 'A2', '8.5', NULL, 0, NULL, NULL, NULL, NULL), "
                "(103, 'c', 'A3', 1, 1, 1, NULL, NULL, NULL, NULL), "
                "(104, 'd', 'A4', 1, 1, 1, NULL, NULL, NULL, NULL), "
                "(105, 'e', 'A5', 1, 1, 1, NULL, NULL, NULL, NULL);"
                "INSERT INTO POS_ITEM_CATEGORY (ID, ITEM_ID, CATEGORY_ID, ORDER_INDEX) VALUES "
                "(901, 101, 10, 3), (902, 102, 10, 1), (903, 103, 10, 2), "
                "(904, 104, 10, NULL), (905, 105, 10, 4), (906, 0, 11, 1);");
    }

    TempAppDir dir;
    bool prepared;
    DbProbe probe;
    bool ok = false;
};

} // namespace

class TestGoodsQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // Only "has an index" orders; within each group the stored order holds.
    void categoriesWithAnIndexComeFirst()
    {
        Catalogue catalogue;
        QVERIFY2(catalogue.ok, qPrintable(catalogue.probe.error));
        QCOMPARE(column(getTopCategories(), "ID"), QStringList({ "1", "3", "4", "2" }));
        QCOMPARE(column(getChildCategories(1), "ID"), QStringList({ "11", "10" }));
        QCOMPARE(column(getChildCategories(0), "ID"), QStringList({ "12" }));
        QVERIFY(getChildCategories(99).isEmpty());
    }

    void rowValuesAreTexts()
    {
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        const QJsonObject second = getTopCategories().at(3).toObject();
        QCOMPARE(second.value("ID"), QJsonValue("2"));
        QCOMPARE(second.value("NAME"), QJsonValue("零食"));
        QVERIFY(!second.contains("DESCRIPTION"));
        QVERIFY(!second.contains("PARENT_ID"));

        const QJsonArray rows = queryItemRows(10, 0, 10);
        QCOMPARE(rows.at(0).toObject().value("UNIT_PRICE"), QJsonValue("8.50000"));
        QCOMPARE(rows.at(0).toObject().value("ITEM_ID"), QJsonValue("101"));
        QCOMPARE(rows.at(0).toObject().value("ITEM_CATEGORY_ID"), QJsonValue("10"));
    }

    void goodsPages_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << 0 << 10 << QStringList { "101", "102", "103", "105", "104" };
        QTest::newRow("first page") << 0 << 2 << QStringList { "101", "102" };
        QTest::newRow("last page") << 4 << 2 << QStringList { "104" };
        QTest::newRow("just past the end") << 5 << 2 << QStringList();
        QTest::newRow("far past the end") << 500 << 2 << QStringList();
    }

    void goodsPages()
    {
        QFETCH(int, offset);
        QFETCH(int, count);
        QFETCH(QStringList, items);
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        QCOMPARE(column(queryItemRows(10, offset, count), "ITEM_ID"), items);
    }

    void goodsOfTheChildrenOfACategory()
    {
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        QVERIFY(catalogue.probe.run("INSERT INTO POS_ITEM_CATEGORY (ID, ITEM_ID, CATEGORY_ID, "
                                    "ORDER_INDEX) VALUES (907, 103, 11, 1)"));
        const QJsonArray rows = queryItemRowsByParent(1, 0, 3);
        QCOMPARE(column(rows, "ITEM_ID"), QStringList({ "101", "102", "103" }));
        QCOMPARE(column(rows, "ITEM_CATEGORY_ID"), QStringList({ "901", "902", "903" }));
        QCOMPARE(column(rows, "PARENT_ID"), QStringList({ "1", "1", "1" }));
    }

    void noDatabaseNoRows_data()
    {
        QTest::addColumn<bool>("junkFile");
        QTest::newRow("missing file") << false;
        QTest::newRow("not a database") << true;
    }

    void noDatabaseNoRows()
    {
        QFETCH(bool, junkFile);
        TempAppDir dir;
        if (junkFile)
            QVERIFY(writeNotADatabase(dir.appPath("pos.db")));
        QVERIFY(getTopCategories().isEmpty());
        QVERIFY(getChildCategories(1).isEmpty());
        QVERIFY(queryItemRows(10, 0, 10).isEmpty());
        QVERIFY(queryItemRecords(10, 0, 10).isEmpty());
    }

    void rowsBecomeGoodsRecords()
    {
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        const QVector<ItemForRetail> items = queryItemRecords(10, 0, 2);
        QCOMPARE(items.size(), 2);
        const ItemForRetail &cola = items.at(0);
        QCOMPARE(cola.getId(), QString("101"));
        QCOMPARE(cola.getCategoryId(), QString("10"));
        QCOMPARE(cola.getName(), QString("可乐"));
        QCOMPARE(cola.getNumber(), QString("A1"));
        QCOMPARE(cola.getRetailPrice(), 8.5);
        QCOMPARE(cola.getMemberPrice1(), 8.0);
        QVERIFY(cola.getEnableAmountBuy());
        QCOMPARE(cola.getBottomDiscount(), 0.85);
        // The pricing columns are in the row but not taken over.
        QVERIFY(!cola.hasPricingMethod());
        QVERIFY(!cola.hasPricingQom());
        QVERIFY(!cola.hasPricingUom());

        const ItemForRetail &sprite = items.at(1);
        QCOMPARE(sprite.getRetailPrice(), 8.5);
        QVERIFY(!sprite.hasMemberPrice1());
        QVERIFY(!sprite.getEnableAmountBuy());
        QVERIFY(!sprite.hasBottomDiscount());
    }

    // The scan's look-up: the whole number, letter case ignored, values bound (a quote or a
    // wildcard is a character like any other), every matching row.
    void goodsByNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("other case") << "ab12" << QStringList { "201" };
        QTest::newRow("same case") << "AB12" << QStringList { "201" };
        QTest::newRow("mixed case") << "aB12" << QStringList { "201" };
        QTest::newRow("leading zeros count") << "00123" << QStringList { "202" };
        QTest::newRow("without leading zeros") << "123" << QStringList { "203" };
        QTest::newRow("a quote") << "a'b" << QStringList { "204" };
        QTest::newRow("number on two goods") << "dup" << QStringList { "205", "206" };
        QTest::newRow("part of a number") << "AB1" << QStringList();
        QTest::newRow("wildcard") << "AB%" << QStringList();
        QTest::newRow("trailing blank") << "AB12 " << QStringList();
        QTest::newRow("SQL") << "x' OR '1'='1" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void goodsByNumber()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, items);
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        QVERIFY2(catalogue.probe.run(
                     "INSERT INTO POS_ITEM (ID, NAME, NUMBER, PINYIN, UNIT_PRICE) VALUES "
                     "(201, '扫码', 'AB12', 'SAOMA', 2.5), (202, 'b', '00123', '', 1), "
                     "(203, 'c', '123', '', 1), (204, 'd', 'a''b', '', 1), "
                     "(205, 'e', 'DUP', '', 1), (206, 'f', 'Dup', '', 1)"),
            qPrintable(catalogue.probe.error));
        const QJsonArray rows = findItemsByNumber(number);
        QCOMPARE(sorted(column(rows, "ITEM_ID")), items);
        if (number == "ab12") {
            const QJsonObject row = rows.at(0).toObject();
            QCOMPARE(row.value("ID").toString(), QString("201"));
            QCOMPARE(row.value("NAME").toString(), QString("扫码"));
            QCOMPARE(row.value("NUMBER").toString(), QString("AB12"));
            QCOMPARE(row.value("PINYIN").toString(), QString("SAOMA"));
            QCOMPARE(row.value("UNIT_PRICE").toString(), QString("2.50000"));
        }
    }

    // The look-ups need no full read of the goods and no index built on the fly: the indexes
    // made at start serve them.
    void queriesUseTheIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table"); // the big table that must not be scanned
        QTest::newRow("category page") << ITEMS_BY_CATEGORY_SQL << "I";
        QTest::newRow("parent category page") << ITEMS_BY_PARENT_CATEGORY_SQL << "I";
        QTest::newRow("goods by number") << itemsByNumberSql() << "POS_ITEM";
        QTest::newRow("category of an item") << "select * from POS_ITEM_CATEGORY where ITEM_ID = ?"
                                             << "POS_ITEM_CATEGORY";
        QTest::newRow("picture address by picture id") << PICTURE_URL_BY_ID_SQL << "POS_ITEM";
    }
    void queriesUseTheIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        const QStringList plan = queryPlan(sql);
        const QString text = plan.join('\n');
        QVERIFY2(!plan.isEmpty() && !text.startsWith("error"), qPrintable(text));
        QVERIFY2(!text.contains("AUTOMATIC"), qPrintable(text));
        for (const QString &step : plan)
            QVERIFY2(!step.startsWith("SCAN " + table), qPrintable(text));
        QVERIFY2(text.contains("USING INDEX") || text.contains("USING COVERING INDEX"),
            qPrintable(text));
        // A category's page is read in the index's order: nothing to sort.
        if (sql == ITEMS_BY_CATEGORY_SQL)
            QVERIFY2(!text.contains("TEMP B-TREE"), qPrintable(text));
    }

    // An older file may hold a goods id more than once. Start-up keeps the newest row of each id
    // (the one stored last), logs what it removed, and from then on a second row for an id is
    // refused.
    void duplicateGoodsGoAtStart()
    {
        TempAppDir dir;
        {
            DbProbe installed(dir.appPath("pos.db"));
            QVERIFY(installed.run(
                "CREATE TABLE POS_ITEM (ID BIGINT, NAME TEXT, NUMBER TEXT); INSERT INTO POS_ITEM "
                "(ID, NAME) VALUES (1, 'a'), (2, 'x'), (1, 'b'), (NULL, 'n1'), (NULL, 'n2'), "
                "(1, 'c'), ('2', 'y'), (3, 'z')"));
        }
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(probe.column("SELECT NAME FROM POS_ITEM ORDER BY rowid"),
            QStringList({ "n1", "n2", "c", "y", "z" }));
        QVERIFY(dir.logBytes().contains("删除了3行重复的商品"));
        QVERIFY(!probe.run("INSERT INTO POS_ITEM (ID, NAME) VALUES (3, 'again')"));
        QVERIFY2(probe.error.contains("UNIQUE"), qPrintable(probe.error));
        for (const QString &index : goodsIndexNames())
            QCOMPARE(
                probe.number("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '"
                    + index + "'"),
                qint64(1));
    }

    // The rows as the look-ups read them say what the statement's own rows say: the same object,
    // and the same texts column by column, whatever the values hold (quotes, backslashes, control
    // characters, bytes that are no UTF-8, NULL, integers and reals).
    void rowsAsReadMatchTheStatement_data()
    {
        // NAME, SHORT_NAME, UNIT_PRICE, PRICING_UOM of goods number A1.
        QTest::addColumn<QString>("values");
        QTest::newRow("plain") << "'可乐', '乐', 3.5, 7";
        QTest::newRow("quotes and backslashes") << "'say \"hi\" \\ there', 'a\\b', 0.1, -2";
        QTest::newRow("control characters")
            << "'tab' || char(9) || 'nl' || char(10), char(1), 1e20, 0";
        QTest::newRow("no UTF-8") << "CAST(X'61FF62' AS TEXT), CAST(X'E4B8' AS TEXT), -0.000001, 9";
        QTest::newRow("NULLs") << "NULL, NULL, NULL, NULL";
        QTest::newRow("numbers in text columns, text in number columns") << "12, 3.25, '3.5', 'x'";
    }
    void rowsAsReadMatchTheStatement()
    {
        QFETCH(QString, values);
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        {
            DbProbe probe(dir.appPath("pos.db"));
            QVERIFY2(probe.run("INSERT INTO POS_ITEM (ID, NUMBER, NAME, SHORT_NAME, UNIT_PRICE, "
                               "PRICING_UOM) VALUES (77, 'A1', "
                         + values + ")"),
                qPrintable(probe.error));
        }
        SqlConnection db;
        QVERIFY(openPosDb(db));
        SqlStatement statement = db.prepare(itemsByNumberSql());
        statement.bindText(1, QStringLiteral("a1"));
        QVERIFY(statement.next());
        const QJsonObject expected = statement.rowObject();
        QCOMPARE(expected.value("ITEM_ID"), QJsonValue("77"));

        const GoodsRows rows = readItemsByNumber(QStringLiteral("a1"));
        QCOMPARE(rows.size(), 1);
        const GoodsRow &row = rows.first();
        QCOMPARE(row.object(), expected);
        QCOMPARE(goodsRowObjects(rows), QJsonArray({ expected }));
        QCOMPARE(findItemsByNumber(QStringLiteral("a1")), QJsonArray({ expected }));
        for (const char *name : { "ITEM_ID", "NAME", "SHORT_NAME", "UNIT_PRICE", "PRICING_UOM" }) {
            QCOMPARE(row.has(name), expected.contains(name));
            QCOMPARE(row.text(name), expected.value(name).toString());
            QCOMPARE(row.text(name).isNull(), !expected.contains(name));
        }
        QVERIFY(!row.has("NO_SUCH_COLUMN"));
        QVERIFY(row.text("NO_SUCH_COLUMN").isNull());
        QVERIFY(GoodsRow().isEmpty());
        QCOMPARE(GoodsRow().object(), QJsonObject());
        // Made again from its object (as the search's rows reach the goods grid), a row gives
        // the same object back.
        QCOMPARE(GoodsRow(expected).object(), expected);
    }

    // A row made from an object of texts reads its members, and stays whole in a QVariant (the
    // goods grid keeps its rows in its cells).
    void rowsFromObjectsOfTexts()
    {
        const QJsonObject texts { { "ITEM_ID", "77" }, { "NAME", "可乐 \"大\" \\ 瓶" },
            { "SPEC_CODE", "" }, { "UNIT_PRICE", "3.50000" } };
        const GoodsRow row(texts);
        QVERIFY(!row.isEmpty());
        QCOMPARE(row.object(), texts);
        QCOMPARE(row.text("NAME"), QStringLiteral("可乐 \"大\" \\ 瓶"));
        QCOMPARE(row.text("UNIT_PRICE"), QStringLiteral("3.50000"));
        QVERIFY(row.has("SPEC_CODE"));
        QVERIFY(!row.text("SPEC_CODE").isNull() && row.text("SPEC_CODE").isEmpty());
        QVERIFY(!row.has("TAGCOLOR"));
        QVERIFY(row.text("TAGCOLOR").isNull());

        const QVariant kept = QVariant::fromValue(row);
        QVERIFY(kept.canConvert<GoodsRow>());
        QCOMPARE(kept.value<GoodsRow>().object(), texts);
        QVERIFY(QVariant().value<GoodsRow>().isEmpty());

        // Numbers and booleans become their text; a null member has no value.
        const GoodsRow mixed(QJsonObject {
            { "ID", 1001 }, { "PRICE", 3.5 }, { "ON", true }, { "GONE", QJsonValue::Null } });
        QCOMPARE(mixed.object(),
            QJsonObject({ { "ID", "1001" }, { "PRICE", "3.5" }, { "ON", "true" } }));
        QVERIFY(!mixed.has("GONE"));
        QVERIFY(GoodsRow(QJsonObject()).isEmpty());
    }

    // One connection serves the look-ups of the GUI thread until the file is replaced.
    void lookupsKeepTheirConnection()
    {
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        QCOMPARE(column(queryItemRows(10, 0, 1), "NAME"), QStringList({ "可乐" }));
        sqlite3 *first = goodsLookupConnection();
        QVERIFY(first);
        QCOMPARE(column(findItemsByNumber("a2"), "NAME"), QStringList({ "雪碧" }));
        QCOMPARE(getTopCategories().size(), 4);
        QCOMPARE(goodsLookupConnection(), first);

        // Another thread has a connection of its own.
        QJsonArray fromThread;
        std::thread other([&fromThread] { fromThread = findItemsByNumber("A1"); });
        other.join();
        QCOMPARE(column(fromThread, "NAME"), QStringList({ "可乐" }));
        QCOMPARE(goodsLookupConnection(), first);

        // A copy with other goods is put in the file's place, as a restore would do.
        const QString copy = catalogue.dir.appPath("pos.db.copy");
        QVERIFY(QFile::copy(catalogue.dir.appPath("pos.db"), copy));
        {
            DbProbe changed(copy);
            QVERIFY2(changed.run("UPDATE POS_ITEM SET NAME = '替换' WHERE ID = 101"),
                qPrintable(changed.error));
        }
        QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                     QFile::encodeName(catalogue.dir.appPath("pos.db")).constData()),
            0);
        // Looked for once per pass of the event loop: within this pass the file held is used.
        QCOMPARE(column(queryItemRows(10, 0, 1), "NAME"), QStringList({ "可乐" }));
        QCOMPARE(goodsLookupConnection(), first);
        QCoreApplication::processEvents();
        QCOMPARE(column(queryItemRows(10, 0, 1), "NAME"), QStringList({ "替换" }));
        QCOMPARE(column(findItemsByNumber("A1"), "NAME"), QStringList({ "替换" }));

        closeGoodsLookups();
        QVERIFY(!goodsLookupConnection());
        QCOMPARE(column(findItemsByNumber("A1"), "NAME"), QStringList({ "替换" }));
        QVERIFY(goodsLookupConnection());
    }

    // The goods column list drives the look-up's columns; the goods-page statements are fixed
    // texts, so they are checked against it: the category page carries what both of its readers
    // take, the parent-category page what the goods record takes.
    void statementsSelectTheListedColumns()
    {
        QStringList page = selectedNames(ITEMS_BY_CATEGORY_SQL);
        QCOMPARE(page.mid(0, 2), QStringList({ "ITEM_ID", "ITEM_CATEGORY_ID" }));
        QCOMPARE(sorted(page.mid(2)),
            sorted(names(goodsColumnsReadBy(RecordReader | PageRecordReader))));

        QStringList parent = selectedNames(ITEMS_BY_PARENT_CATEGORY_SQL);
        QCOMPARE(parent.mid(0, 3), QStringList({ "ITEM_ID", "ITEM_CATEGORY_ID", "PARENT_ID" }));
        QCOMPARE(sorted(parent.mid(3)), sorted(names(goodsColumnsReadBy(RecordReader))));

        QStringList all;
        for (const GoodsColumn &column : goodsColumns())
            all.append(column.name);
        QCOMPARE(selectedNames(itemsByNumberSql()), QStringList({ "ITEM_ID" }) + all);
    }

    // A new file's goods table has exactly the listed columns, and each reader takes exactly the
    // columns the list gives it.
    void theColumnListMatchesTheTableAndTheReaders()
    {
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QStringList all;
        QJsonObject row { { "ITEM_ID", "1" } };
        QStringList recordKeys { "id" };
        QStringList pageKeys { "id" };
        for (const GoodsColumn &column : goodsColumns()) {
            all.append(column.name);
            row.insert(column.name, "1");
            if (column.readers & RecordReader)
                recordKeys.append(column.key);
            if (column.readers & PageRecordReader)
                pageKeys.append(column.key);
        }
        QCOMPARE(sorted(probe.columnNames("POS_ITEM")), sorted(all));
        QCOMPARE(sorted(itemFromRow(row).toJsonObject().keys()), sorted(recordKeys));
        QCOMPARE(sorted(itemFromPageRow(row).toJsonObject().keys()), sorted(pageKeys));
    }
};

POS_TEST_GUILESS_MAIN(TestGoodsQueries)
#include "tst_goodsqueries.moc"
