#include "storage/PosTables.h"
#include "storage/dbprobe.h"
#include "storage/goodsqueries.h"
#include "storage/posdbsetup.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

QStringList column(const QJsonArray &rows, const QString &key)
{
    QStringList values;
    for (const QJsonValue &row : rows)
        values.append(row.toObject().value(key).toString());
    return values;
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

    void categoryOfAnItem_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("categoryId");
        QTest::newRow("linked") << "101"
                                << "10";
        QTest::newRow("not linked") << "555"
                                    << "";
        QTest::newRow("letters look up item 0") << "abc"
                                                << "11";
    }

    void categoryOfAnItem()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, categoryId);
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        PosItemTable items;
        QCOMPARE(items.getItemCategoryIds(itemId), categoryId);
    }

    void itemIdsOfAnIdList()
    {
        Catalogue catalogue;
        QVERIFY(catalogue.ok);
        PosItemTable items;
        QCOMPARE(items.getItemIdsByIds("102, 101,999"), QStringList({ "101", "102" }));
        // Entries that are not ids take no part, and cannot change the statement.
        QCOMPARE(items.getItemIdsByIds("101) OR (1=1"), QStringList());
        QCOMPARE(items.getItemIdsByIds("103,x'"), QStringList({ "103" }));
        QCOMPARE(items.getItemIdsByIds(""), QStringList());
    }

    void itemOperationsThrowOnAFailure()
    {
        TempAppDir dir; // no POS_ITEM_CATEGORY
        PosItemTable items;
        try {
            items.getItemCategoryIds("1");
            QFAIL("a failing statement must be reported");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.errorCode(), 1);
        }
    }
};

POS_TEST_GUILESS_MAIN(TestGoodsQueries)
#include "tst_goodsqueries.moc"
