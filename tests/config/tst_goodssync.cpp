// The goods synchronisation's storage and rules without its window: one good to one POS_ITEM row
// (wrong types, omitted columns, pinyin), picture paths that hold SQL characters, pages and
// categories stored whole or not at all, the fresh start, where a run starts, the login's skip
// test, the terminal record's completeness, the network grade and the receipt QR picture.
#include "config/GoodsSync.h"
#include "goodssynctestsupport.h"
#include "records/goodscolumns.h"
#include "storage/PosSettingTable.h"
#include "storage/goodsqueries.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/poolblocker.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QImage>
#include <QtTest>
#include <optional>

#include <climits>

using Columns = QMap<QString, QString>; // column -> quote(value) as SQLite gives it

namespace {

// The fixed instant the test clock reports; every CREATION_TIME the tests expect, on goods,
// categories, links and the progress row, is this instant written as year-month-day
// hour:minute:second.
const QDateTime NOW(QDate(2024, 3, 15), QTime(10, 0, 5));

// Builds the progress a stored page records. Only the version, page number and total are set here,
// and every other field keeps its default, yet the saved progress also holds a pageSize of 200
// that this helper never sets.
GoodsSync::Progress progressOf(const QString &version, quint64 page, quint64 total)
{
    GoodsSync::Progress progress;
    progress.dataVersion = version;
    progress.pageNumber = page;
    progress.totalCount = total;
    return progress;
}

// Takes the object by value, so the caller's object is left as it was. An undefined value removes
// the key, which is how the tests spell a missing key. QJsonValue::Null, by contrast, inserts a
// JSON null, and some rows below treat that differently from a missing key.
QJsonObject withKey(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// A good with every key of the table set to a value of its right type.
QJsonObject fullGood()
{
    // memberPrice2 and the later member prices are left out, so their columns keep the table
    // default (NULL). pictureId 77 gets a PICTURE_URL only when the call also passes a path for
    // "77".
    return QJsonObject {
        { "id", "8001" },
        { "productId", "9001" },
        { "name", "苹果" },
        { "shortName", "红苹果" },
        { "number", "6900000000017" },
        { "uom", "斤" },
        { "retailPrice", 6.5 },
        { "isActive", true },
        { "memberPrice1", 6.0 },
        { "mixBuyAmount", 1.5 },
        { "specCode", "S1" },
        { "specName", "大果" },
        { "mixBuyPoint", 20 },
        { "enableAmountBuy", false },
        { "enablePointBuy", true },
        { "bottomDiscount", 0.8 },
        { "enableMixBuy", true },
        { "pointBuyValue", 300 },
        { "placeOfOrigin", "烟台" },
        { "brandName", "果园" },
        { "pricingMethod", "WEIGHT" },
        { "pricingQom", 0.5 },
        { "pricingUom", "kg" },
        { "pictureId", "77" },
        { "pinyin", "HONGPINGGUO" },
        { "py", "HPG" },
        { "tagColor", "#FF0000" },
        { "tagWord", "新" },
        { "tagWordBackColor", "#00FF00" },
    };
}

} // namespace

// Lets Columns travel through QTest::addColumn and QFETCH as the expected value of a data row.
Q_DECLARE_METATYPE(Columns)

class TestGoodsSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<SyncStorage> m_storage;
    // Created before the storage in init and destroyed after it in cleanup, so the storage never
    // outlives the clock it stamps rows with.
    std::unique_ptr<TestClock> m_clock;

    // Stores a one-good page and returns the asked columns of its row.
    Columns storedColumns(const QJsonObject &good, const QStringList &columns,
        const QJsonObject &paths = QJsonObject())
    {
        // The page holds just this good, with progress page 1 of 1. On failure the error is logged
        // and an empty map is returned, so the caller's QCOMPARE fails and shows every expected
        // column as missing.
        QString error;
        if (!GoodsSync::storeGoodsPage(QJsonArray { good }, paths, progressOf("1", 1, 1), &error)) {
            qWarning() << error;
            return Columns();
        }
        // quote() returns each value as an SQLite literal: texts in single quotes, reals with a
        // decimal point, integers bare and NULL as NULL. The map therefore tells '' from NULL and
        // 0 from 0.0. The SELECT has no WHERE because each data row starts on a fresh storage
        // holding this one row.
        Columns values;
        for (const QString &column : columns)
            values.insert(column,
                m_storage->probe->text(
                    QStringLiteral("SELECT quote(%1) FROM POS_ITEM").arg(column)));
        return values;
    }

private slots:
    // Logging goes to a file once for the whole run. Later tests look for skip and refusal
    // messages in the bytes m_storage->dir.logBytes() returns.
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // QtTest calls init before every data row, so each row gets its own clock and empty
        // storage and starts with no goods, categories or progress.
        m_clock.reset(new TestClock(NOW));
        m_storage.reset(new SyncStorage);
        // A storage that failed to open stops the test here, before any query runs against it.
        QVERIFY(m_storage->ok());
    }
    void cleanup()
    {
        // Reverse of init: the storage goes first, then the clock.
        m_storage.reset();
        m_clock.reset();
    }

    void goodToRow_data()
    {
        QTest::addColumn<QJsonObject>("good");
        QTest::addColumn<Columns>("expected");

        // Text ids give bare integers in ID and PRODUCT_ID. Booleans give 0 or 1. Whole JSON
        // numbers in MIX_BUY_POINT and POINT_BUY_VALUE come back as 20.0 and 300.0, so those
        // columns hold reals. PICTURE_URL stays NULL because no path is passed for picture 77.
        // CREATED_BY 10001 comes from the storage, not the good.
        QTest::newRow("every key of its type") << fullGood()
                                               << Columns {
                                                      { "ID", "8001" },
                                                      { "PRODUCT_ID", "9001" },
                                                      { "NAME", "'苹果'" },
                                                      { "SHORT_NAME", "'红苹果'" },
                                                      { "NUMBER", "'6900000000017'" },
                                                      { "UOM", "'斤'" },
                                                      { "UNIT_PRICE", "6.5" },
                                                      { "IS_ACTIVE", "1" },
                                                      { "MEMBER_PRICE1", "6.0" },
                                                      { "MEMBER_PRICE2", "NULL" },
                                                      { "MIX_BUY_AMOUNT", "1.5" },
                                                      { "SPEC_CODE", "'S1'" },
                                                      { "SPEC_NAME", "'大果'" },
                                                      { "MIX_BUY_POINT", "20.0" },
                                                      { "ENABLE_AMOUNT_BUY", "0" },
                                                      { "ENABLE_POINT_BUY", "1" },
                                                      { "BOTTOM_DISCOUNT", "0.8" },
                                                      { "ENABLE_MIX_BUY", "1" },
                                                      { "POINT_BUY_VALUE", "300.0" },
                                                      { "PLACE_OF_ORIGIN", "'烟台'" },
                                                      { "BRAND_NAME", "'果园'" },
                                                      { "PRICING_METHOD", "'WEIGHT'" },
                                                      { "PRICING_QOM", "0.5" },
                                                      { "PRICING_UOM", "'kg'" },
                                                      { "PICTURE_ID", "77" },
                                                      { "PICTURE_URL", "NULL" },
                                                      { "PINYIN", "'HONGPINGGUO'" },
                                                      { "PY", "'HPG'" },
                                                      { "TAGCOLOR", "'#FF0000'" },
                                                      { "TAGWORD", "'新'" },
                                                      { "TAGWORDBACKCOLOR", "'#00FF00'" },
                                                      { "CREATED_BY", "10001" },
                                                      { "CREATION_TIME", "'2024-03-15 10:00:05'" },
                                                  };

        // Keys that are missing: optional columns take the table's default (ENABLE_AMOUNT_BUY
        // defaults to 1, the others to NULL), the others their empty or zero value.
        QTest::newRow("only an id") << QJsonObject { { "id", "8002" } }
                                    << Columns {
                                           { "ID", "8002" },
                                           { "NAME", "''" },
                                           { "UNIT_PRICE", "0.0" },
                                           { "PRODUCT_ID", "0" },
                                           { "IS_ACTIVE", "0" },
                                           { "NUMBER", "''" },
                                           { "TAGCOLOR", "''" },
                                           { "PINYIN", "''" },
                                           { "PY", "''" },
                                           { "ENABLE_AMOUNT_BUY", "1" },
                                           { "MIX_BUY_POINT", "NULL" },
                                           { "SPEC_CODE", "NULL" },
                                           { "PRICING_METHOD", "NULL" },
                                           { "PICTURE_ID", "NULL" },
                                           { "MEMBER_PRICE1", "NULL" },
                                       };

        // Keys of the wrong JSON type: ids and numbers give 0, texts the empty text.
        QTest::newRow("wrong types") << QJsonObject {
            { "id", "8003" },
            { "productId", "9x" },
            { "name", 5 },
            { "retailPrice", "6.5" },
            { "isActive", "true" },
            { "mixBuyPoint", 2.5 },
            { "pointBuyValue", "300" },
            { "enableAmountBuy", "yes" },
            { "mixBuyAmount", "1.5" },
            { "specCode", 12 },
            { "pricingMethod", 3 },
            { "pricingUom", "" },
            { "pictureId", 77 },
            { "memberPrice2", QJsonValue::Null },
            { "memberPrice3", "2" },
            { "tagWord", QJsonArray {} },
        } << Columns {
            { "ID", "8003" },
            { "PRODUCT_ID", "0" },
            { "NAME", "''" },
            { "UNIT_PRICE", "0.0" },
            { "IS_ACTIVE", "0" },
            { "MIX_BUY_POINT", "0.0" },
            { "POINT_BUY_VALUE", "0.0" },
            { "ENABLE_AMOUNT_BUY", "0" },
            { "MIX_BUY_AMOUNT", "0.0" },
            { "SPEC_CODE", "''" },
            { "PRICING_METHOD", "NULL" },
            { "PRICING_UOM", "NULL" },
            { "PICTURE_ID", "NULL" },
            { "MEMBER_PRICE2", "NULL" },
            { "MEMBER_PRICE3", "0.0" },
            { "TAGWORD", "''" },
        };
        // The product id must be digits only: a leading plus sign, which a plain number parse
        // would accept, turns PRODUCT_ID into 0.
        QTest::newRow("a product id that is not all digits") << QJsonObject { { "id", "8001" },
            { "productId", "+9001" } } << Columns { { "ID", "8001" }, { "PRODUCT_ID", "0" } };
        // 3e9 is above 2147483647, the largest signed 32-bit value, so MIX_BUY_POINT falls back to
        // 0.0 instead of keeping the number.
        QTest::newRow("an integer beyond 32 bits") << QJsonObject { { "id", "8004" },
            { "mixBuyPoint", 3e9 } } << Columns { { "MIX_BUY_POINT", "0.0" } };

        // Each value stands for "no picture": the text "0", the empty text, a JSON null, or no key
        // at all. All of them leave PICTURE_ID NULL, where fullGood's "77" gives 77.
        const QVector<QPair<const char *, QJsonValue>> unusablePictures {
            { "0", QJsonValue("0") },
            { "empty", QJsonValue("") },
            { "null", QJsonValue(QJsonValue::Null) },
            { "missing", QJsonValue(QJsonValue::Undefined) },
        };
        // addRow formats the row name from the label, giving names such as "picture id empty".
        for (const auto &picture : unusablePictures) {
            QTest::addRow("picture id %s", picture.first) << withKey(
                fullGood(), "pictureId", picture.second) << Columns { { "PICTURE_ID", "NULL" } };
        }

        // The pinyin keys fall back to the name's pinyin when the cloud gives none.
        QTest::newRow("pinyin from the name") << withKey(
            withKey(fullGood(), "pinyin", QJsonValue::Undefined), "py",
            QJsonValue::Undefined) << Columns { { "PINYIN", "'PINGGUO'" }, { "PY", "'PG'" } };
        // Each pinyin key falls back on its own. An empty pinyin is rebuilt from the name "苹果" as
        // PINGGUO, not from shortName, while the initials given as "ABC" are kept.
        QTest::newRow("empty pinyin, given initials") << withKey(withKey(fullGood(), "pinyin", ""),
            "py", "ABC") << Columns { { "PINYIN", "'PINGGUO'" }, { "PY", "'ABC'" } };
        // For "可乐500ml" the full pinyin keeps only the Chinese part (KELE), while the initials
        // keep the non-Chinese tail as written (KL500ml). A null py is treated like a missing one.
        QTest::newRow("pinyin of a mixed name")
            << QJsonObject { { "id", "8005" }, { "name", "可乐500ml" }, { "py", QJsonValue::Null } }
            << Columns { { "PINYIN", "'KELE'" }, { "PY", "'KL500ml'" } };
    }
    // Only the columns named in the row's expected map are read and compared. The other columns of
    // the stored row are not checked.
    void goodToRow()
    {
        QFETCH(QJsonObject, good);
        QFETCH(Columns, expected);
        QCOMPARE(storedColumns(good, expected.keys()), expected);
    }

    // Paths and ids from the cloud are bound values: a quote, a semicolon or SQL inside them is
    // stored as it stands and changes nothing else.
    void picturePathsAreStoredAsTheyStand()
    {
        // The path holds a single quote, a closing parenthesis, a semicolon, a DELETE and a
        // comment marker. If it were spliced into SQL text it would end the statement early.
        const QString path
            = QStringLiteral("http://pics/it's here.png'); DELETE FROM POS_ITEM; --");
        // Picture ids are also used as keys into the paths object, so an odd id must reach both
        // the PICTURE_ID column and the lookup unchanged.
        const QString oddId = QStringLiteral("7 OR 1=1) --'");
        // Goods 2 and 3 share picture 12, good 4's path is a number instead of a text, and good
        // 5's picture 14 has no entry in the paths at all.
        QJsonArray page;
        page.append(withKey(withKey(fullGood(), "id", "1"), "pictureId", oddId));
        page.append(withKey(withKey(fullGood(), "id", "2"), "pictureId", "12"));
        page.append(withKey(withKey(fullGood(), "id", "3"), "pictureId", "12"));
        page.append(withKey(withKey(fullGood(), "id", "4"), "pictureId", "13"));
        page.append(withKey(withKey(fullGood(), "id", "5"), "pictureId", "14"));
        const QJsonObject paths { { oddId, path }, { "12", "http://pics/12.png" }, { "13", 5 } };

        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(page, paths, progressOf("1", 1, 5), &error),
            qPrintable(error));
        // In quote() output each single quote is doubled, so "it's" shows as it''s. Both goods
        // with picture 12 get its path. A non-text path gives the empty text '' while a picture
        // with no path stays NULL. All five rows survive, so the DELETE inside the path never ran.
        QCOMPARE(m_storage->probe->column(
                     "SELECT ID || '|' || PICTURE_ID || '|' || quote(PICTURE_URL) FROM POS_ITEM "
                     "ORDER BY ID"),
            QStringList(
                { "1|" + oddId + "|'http://pics/it''s here.png''); DELETE FROM POS_ITEM; --'",
                    "2|12|'http://pics/12.png'", "3|12|'http://pics/12.png'", "4|13|''",
                    "5|14|NULL" }));
    }

    // The entries vary the picture only; all but the last three are goods with usable text ids 1
    // to 7.
    void pictureIdsOfAPage()
    {
        QJsonArray page;
        int id = 1;
        // Of these, only "11", "a'b" and the second "11" are usable: "0", the empty text, the
        // number 12 and null are not. The duplicate is kept in order, so the list is not
        // deduplicated.
        for (const QJsonValue &picture :
            { QJsonValue("11"), QJsonValue("0"), QJsonValue(""), QJsonValue(12),
                QJsonValue(QJsonValue::Null), QJsonValue("a'b"), QJsonValue("11") })
            page.append(QJsonObject { { "id", QString::number(id++) }, { "pictureId", picture } });
        // A good with no pictureId key adds nothing.
        page.append(QJsonObject { { "id", "9" } });
        // Goods that are not stored ask for no picture.
        page.append(QJsonObject { { "id", 10 }, { "pictureId", "15" } });
        // A non-object entry is passed over like a good that is not stored.
        page.append(QStringLiteral("not an object"));
        QCOMPARE(GoodsSync::pictureIdsOf(page), QStringList({ "11", "a'b", "11" }));
    }

    // A page names a picture: every goods row with that picture id gets its address, also rows
    // of earlier pages whose own lookup failed. Rows with other pictures are left alone.
    void aPictureLookupMendsEarlierPages()
    {
        // Pictures 77 and 78 are stored with no paths, standing for a page whose picture lookup
        // failed, so neither row gets an address.
        QString error;
        QVERIFY(GoodsSync::storeGoodsPage(
            QJsonArray { withKey(withKey(fullGood(), "id", "1"), "pictureId", "77"),
                withKey(withKey(fullGood(), "id", "2"), "pictureId", "78") },
            QJsonObject(), progressOf("1", 1, 600), &error));
        QCOMPARE(m_storage->count("POS_ITEM WHERE PICTURE_URL IS NOT NULL"), 0);

        // This later page brings only good 3, but its lookup returns a path for 77. That path
        // reaches good 1 as well, while good 2 with picture 78 stays NULL.
        QVERIFY2(
            GoodsSync::storeGoodsPage(
                QJsonArray { withKey(withKey(fullGood(), "id", "3"), "pictureId", "77") },
                QJsonObject { { "77", "http://pics/77.png" } }, progressOf("1", 2, 600), &error),
            qPrintable(error));
        QCOMPARE(m_storage->probe->column(
                     "SELECT ID || '|' || quote(PICTURE_URL) FROM POS_ITEM ORDER BY ID"),
            QStringList({ "1|'http://pics/77.png'", "2|NULL", "3|'http://pics/77.png'" }));
    }

    // Goods without a usable id and entries that are not objects are skipped and logged; the
    // rest of the page and its progress are stored.
    void goodsWithoutAUsableIdAreSkipped_data()
    {
        // Each row is one entry that must not be stored. The same page also carries fullGood,
        // which must still be stored.
        QTest::addColumn<QJsonValue>("entry");
        // The id must be a JSON text; the number 8003 is refused even though its digits are fine.
        QTest::newRow("id as a number") << QJsonValue(QJsonObject { { "id", 8003 } });
        QTest::newRow("id with a blank") << QJsonValue(QJsonObject { { "id", "80 01" } });
        QTest::newRow("id with a sign") << QJsonValue(QJsonObject { { "id", "+8001" } });
        // Zero is the value goodsIdOf returns for "unusable", so an id of "0" can never name a
        // stored good.
        QTest::newRow("id 0") << QJsonValue(QJsonObject { { "id", "0" } });
        QTest::newRow("empty id") << QJsonValue(QJsonObject { { "id", "" } });
        QTest::newRow("no id") << QJsonValue(QJsonObject { { "name", "无编号" } });
        // This is 2^63, one above the largest qint64 (9223372036854775807), so parsing it
        // overflows and the id is refused.
        QTest::newRow("id beyond 63 bits")
            << QJsonValue(QJsonObject { { "id", "9223372036854775808" } });
        QTest::newRow("a text") << QJsonValue("8001");
        QTest::newRow("a number") << QJsonValue(8001);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("an array") << QJsonValue(QJsonArray { "8001" });
    }
    // goodsIdOf is checked directly first. Then the unusable entry is stored ahead of fullGood on
    // page 4 of 800, to show that one bad entry does not stop the page.
    void goodsWithoutAUsableIdAreSkipped()
    {
        QFETCH(QJsonValue, entry);
        QCOMPARE(GoodsSync::goodsIdOf(entry), qint64(0));
        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(QJsonArray { entry, fullGood() }, QJsonObject(),
                     progressOf("1", 4, 800), &error),
            qPrintable(error));
        // Only fullGood's 8001 is in the table, and the progress still moved to page 4.
        QCOMPARE(m_storage->probe->column("SELECT ID FROM POS_ITEM"), QStringList({ "8001" }));
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("4"));
        // The log line carries this call's page number, 4, and the count of skipped goods, 1.
        QVERIFY(m_storage->dir.logBytes().contains("第4页跳过1个无效商品: #1"));
    }

    // Leading zeros are read as decimal, "007" giving 7. The largest qint64 is still usable, one
    // below the refused value in the previous data set.
    void usableIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("value");
        QTest::newRow("small") << "1" << qint64(1);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
    }
    void usableIds()
    {
        QFETCH(QString, id);
        QFETCH(qint64, value);
        QCOMPARE(GoodsSync::goodsIdOf(QJsonObject { { "id", id } }), value);
    }

    // The first page of a 450-good catalogue is 200 goods, and its progress is saved in the same
    // store.
    void pageAndProgressAreStoredTogether()
    {
        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(FakeCatalogue::generatedPage(1, 450), QJsonObject(),
                     progressOf("v7", 1, 450), &error),
            qPrintable(error));
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        // Every progress value is saved as a JSON text, counts included: pageNumber "1", not the
        // number 1.
        QCOMPARE(savedSyncProgress(),
            QJsonObject({ { "dataVersion", "v7" }, { "pageNumber", "1" }, { "pageSize", "200" },
                { "totalCount", "450" } }));
        // The progress row is stamped with the same CREATED_BY and clock time as the goods.
        QCOMPARE(m_storage->probe->text("SELECT CREATED_BY || ' ' || CREATION_TIME FROM "
                                        "POS_SETTING WHERE KEY = 'sync_item'"),
            QString("10001 2024-03-15 10:00:05"));

        // An empty page writes no goods but still records its page.
        QVERIFY(GoodsSync::storeGoodsPage(
            QJsonArray(), QJsonObject(), progressOf("v7", 3, 450), &error));
        // The goods count stays at 200, and the single sync_item row is overwritten, not joined by
        // a second.
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("3"));
        QCOMPARE(m_storage->count("POS_SETTING WHERE KEY = 'sync_item'"), 1);
    }

    // A failed begin, insert or commit leaves neither goods nor progress behind.
    void aFailedPageStoresNothing_data()
    {
        // The code picks where the second store fails: 0 its commit, 1 an insert into POS_ITEM, 2
        // its BEGIN.
        QTest::addColumn<int>("failure");
        QTest::newRow("commit fails") << 0;
        QTest::newRow("an insert fails") << 1;
        QTest::newRow("begin fails") << 2;
    }
    void aFailedPageStoresNothing()
    {
        // Page 1 is stored with no failure armed, giving 200 goods and progress page 1 to compare
        // against afterwards.
        QFETCH(int, failure);
        QString error;
        QVERIFY(GoodsSync::storeGoodsPage(
            FakeCatalogue::generatedPage(1, 450), QJsonObject(), progressOf("1", 1, 450), &error));
        if (failure == 0)
            failWriterCommits();
        else if (failure == 1)
            failWriterInsertsInto("POS_ITEM");
        else
            GoodsSync::setConnectionHook([](SqlConnection &db) {
                // Opens a transaction on each connection the sync creates, so the store's own
                // BEGIN finds one already open and fails.
                sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
            });

        // Each failure must make the call return false and fill in the error text.
        QVERIFY(!GoodsSync::storeGoodsPage(
            FakeCatalogue::generatedPage(2, 450), QJsonObject(), progressOf("1", 2, 450), &error));
        QVERIFY(!error.isEmpty());
        // The connection hook is global to GoodsSync and cleanup never clears it, so it is reset
        // here before the checks and before the next test.
        GoodsSync::setConnectionHook(nullptr);
        // Page 1's 200 goods and its progress are all that remain; none of page 2's goods and none
        // of its progress got in.
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("1"));
    }

    // The writer and the record reader go by the same column list: a good stored and read back
    // through a goods page gives the record of the good, key for key.
    void aStoredGoodReadsBackAsItsRecord()
    {
        // The page passes a path for picture 77, so PICTURE_URL is filled and shows up as the
        // record's pictureUrl.
        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(QJsonArray { fullGood() },
                     QJsonObject { { "77", "http://pics/77.png" } }, progressOf("1", 1, 1), &error),
            qPrintable(error));
        // The category query finds goods only through POS_ITEM_CATEGORY, so a link from good 8001
        // to category 5 is inserted by hand.
        QVERIFY(m_storage->probe->run(
            "INSERT INTO POS_ITEM_CATEGORY (ID, ITEM_ID, CATEGORY_ID) VALUES (1, 8001, 5)"));
        const QJsonArray rows = queryItemRows(5, 0, 10);
        QCOMPARE(rows.size(), 1);

        // id, categoryId and pictureUrl do not come from fullGood's own keys: they come from the
        // id, the link and the paths. They are therefore written out here.
        QJsonObject expected { { "id", "8001" }, { "categoryId", "5" },
            { "pictureUrl", "http://pics/77.png" } };
        const QJsonObject good = fullGood();
        // Every column marked for the record reader whose key fullGood sets must come back with
        // the same JSON value and type. A column the writer skipped, or one it reads back in
        // another type, breaks this.
        for (const GoodsColumn &column : goodsColumns()) {
            if ((column.readers & RecordReader) && good.contains(column.key))
                expected.insert(column.key, good.value(column.key));
        }
        QCOMPARE(itemFromRow(rows.at(0).toObject()).toJsonObject(), expected);
    }

    // A good stored again, on the same page or a later one, replaces its row whole: a good is
    // never stored twice, and keys it no longer has take the column default again.
    void aGoodStoredAgainReplacesItsRow()
    {
        // generatedGood(n) has id 10000 + n, so this is good 10001.
        const QJsonObject good = FakeCatalogue::generatedGood(1);
        QString error;
        // The same good appears twice on one page, renamed the second time, and the second copy
        // wins.
        QVERIFY2(GoodsSync::storeGoodsPage(QJsonArray { good, withKey(good, "name", "重复"),
                                               FakeCatalogue::generatedGood(2) },
                     QJsonObject(), progressOf("1", 1, 3), &error),
            qPrintable(error));
        QCOMPARE(m_storage->probe->column("SELECT NAME FROM POS_ITEM ORDER BY ID"),
            QStringList({ "重复", FakeCatalogue::generatedGood(2).value("name").toString() }));
        // The duplicate does not change the total recorded with the progress, which is 3 as
        // passed.
        QCOMPARE(m_storage->settingRow("sync_item").value("totalCount").toString(), QString("3"));

        // memberPrice1 is removed and the name changed on a later page. The replaced row gets
        // MEMBER_PRICE1 back at its default, NULL, instead of keeping the old 6.0.
        QVERIFY(GoodsSync::storeGoodsPage(
            QJsonArray {
                withKey(withKey(good, "memberPrice1", QJsonValue::Undefined), "name", "新名") },
            QJsonObject(), progressOf("1", 2, 3), &error));
        QCOMPARE(m_storage->probe->column("SELECT NAME || '|' || quote(MEMBER_PRICE1) FROM "
                                          "POS_ITEM WHERE ID = 10001"),
            QStringList({ "新名|NULL" }));
        // Two rows: good 10001, stored three times, and good 10002.
        QCOMPARE(m_storage->count("POS_ITEM"), 2);
    }

    // A row the table refuses is skipped; the rest of the page and its progress are stored.
    void aRefusedRowIsSkipped()
    {
        // The trigger aborts only the insert of a good named "拒绝", standing for a row the table
        // itself refuses.
        QVERIFY(
            m_storage->probe->run("CREATE TRIGGER refuse BEFORE INSERT ON POS_ITEM WHEN "
                                  "NEW.NAME = '拒绝' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(
                     QJsonArray { withKey(FakeCatalogue::generatedGood(1), "name", "拒绝"),
                         FakeCatalogue::generatedGood(2) },
                     QJsonObject(), progressOf("1", 1, 3), &error),
            qPrintable(error));
        // Only good 10002 is stored. The refused row did not roll back the page, and its progress
        // was still recorded.
        QCOMPARE(m_storage->probe->column("SELECT ID FROM POS_ITEM"), QStringList({ "10002" }));
        QCOMPARE(m_storage->settingRow("sync_item").value("totalCount").toString(), QString("3"));
        // The message the trigger raised is what reaches the log.
        QVERIFY(m_storage->dir.logBytes().contains("refused"));
    }

    // One store writes every page of a run on one connection.
    void aRunWritesOnOneConnection()
    {
        // The hook runs for each connection GoodsSync opens, so this counter counts connections.
        int connections = 0;
        GoodsSync::setConnectionHook([&connections](SqlConnection &) { ++connections; });
        GoodsSync::GoodsStore store;
        QString error;
        // A full run in order: empty the goods, store the categories, then the pages, all through
        // one GoodsStore.
        QVERIFY(store.clearGoods(&error));
        QVERIFY(store.storeCategories(QJsonArray(), QJsonArray(), &error));
        // Three pages of a 450-good catalogue hold 200, 200 and 50 goods.
        for (quint64 page = 1; page <= 3; ++page)
            QVERIFY2(store.storePage(FakeCatalogue::generatedPage(int(page), 450), QJsonObject(),
                         progressOf("1", page, 450), &error),
                qPrintable(error));
        // One connection for the clear, the categories and all three pages; a store per call would
        // have counted five.
        QCOMPARE(connections, 1);
        QCOMPARE(m_storage->count("POS_ITEM"), 450);
        QCOMPARE(m_storage->count("POS_SETTING WHERE KEY = 'sync_item'"), 1);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("3"));
    }

    // The search texts handed over at the end of a run are those of the goods as they stand,
    // however they came: pages committed one by one, goods stored before the run, a good stored
    // again with another number (its old number is not found any more), a good deleted by
    // another connection meanwhile. No worker may read the texts, so what the search uses is
    // what the store handed over.
    void theHandedOverTextsAreTheStoredGoods_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("pages only") << "";
        QTest::newRow("goods from before") << "before";
        QTest::newRow("a good stored again") << "again";
        QTest::newRow("a good deleted elsewhere") << "deleted";
    }
    void theHandedOverTextsAreTheStoredGoods()
    {
        QFETCH(QString, change);
        // Held for the whole test, so that, as stated above, no worker reads the texts and the
        // search runs on what handOverSearchTexts gave it.
        const PoolBlocker blocked;
        // Good 1 is stored before the run with a number that contains "6900000", so the search
        // must also find a good the run never wrote.
        if (change == "before")
            QVERIFY(m_storage->probe->run(
                "INSERT INTO POS_ITEM (ID, NUMBER) VALUES (1, '69000000OLD01')"));
        GoodsSync::GoodsStore store;
        QString error;
        for (quint64 page = 1; page <= 2; ++page)
            QVERIFY2(store.storePage(FakeCatalogue::generatedPage(int(page), 600), QJsonObject(),
                         progressOf("1", page, 600), &error),
                qPrintable(error));
        // Good 5 is stored again on page 2 with a new number, so "6900000000005" no longer belongs
        // to any good while "AGAIN" does.
        if (change == "again") {
            QJsonObject good = FakeCatalogue::generatedGood(5);
            good.insert("number", "69000000AGAIN");
            QVERIFY2(store.storePage(
                         QJsonArray { good }, QJsonObject(), progressOf("1", 2, 600), &error),
                qPrintable(error));
        } else if (change == "deleted") {
            // The probe is a separate connection, so the store learns of the deletion only from
            // the table, not from its own writes.
            QVERIFY(m_storage->probe->run("DELETE FROM POS_ITEM WHERE ID = 10007"));
        }
        // Page 3 comes after the change, so texts gathered before and after it must both reflect
        // the table.
        QVERIFY2(store.storePage(FakeCatalogue::generatedPage(3, 600), QJsonObject(),
                     progressOf("1", 3, 600), &error),
            qPrintable(error));
        QVERIFY(store.handOverSearchTexts());
        QVERIFY(isGoodsSearchReady());

        // Every good's number has "6900000" in it: the search finds what the table holds, in
        // stored order.
        const auto ids = [](const QJsonArray &rows) {
            QStringList list;
            for (const QJsonValue &row : rows)
                list.append(row.toObject().value("ITEM_ID").toString());
            return list;
        };
        const QStringList stored = m_storage->probe->column(
            "SELECT ID FROM POS_ITEM WHERE NUMBER LIKE '%6900000%' ORDER BY rowid");
        // Three pages of 200 give 600 goods; the good from before makes 601, and the deleted good
        // leaves 599.
        QCOMPARE(stored.size(), change == "deleted" ? 599 : change == "before" ? 601 : 600);
        // The search must return the same ids in rowid order, not just the same set.
        QCOMPARE(ids(searchItemsByText("6900000", 1000)), stored);
        QCOMPARE(ids(searchItemsByText("AGAIN", 10)),
            change == "again" ? QStringList { "10005" } : QStringList());
        // The number good 5 had before it was stored again, and that of the deleted good.
        QCOMPARE(ids(searchItemsByText("6900000000005", 10)),
            change == "again" ? QStringList() : QStringList { "10005" });
        QCOMPARE(ids(searchItemsByText("6900000000007", 10)),
            change == "deleted" ? QStringList() : QStringList { "10007" });
        QCOMPARE(ids(searchItemsByText("OLD01", 10)),
            change == "before" ? QStringList { "1" } : QStringList());
    }

    // Pages written into a batch are stored at its commit, all of them with the progress of the
    // last; a failure in the batch, or of its commit, leaves the progress at the batch before.
    void pagesGoInBatches_data()
    {
        // The third page's first good is 10401, because pages hold 200 goods and page 3 starts at
        // good 401.
        QTest::addColumn<int>("failure"); // 0 none, 1 the commit, 2 an insert of the third page
        QTest::newRow("committed") << 0;
        QTest::newRow("the commit fails") << 1;
        QTest::newRow("a page fails") << 2;
    }
    void pagesGoInBatches()
    {
        QFETCH(int, failure);
        // The store's commits are refused from the moment the flag is set.
        auto refuse = std::make_shared<bool>(false);
        GoodsSync::setConnectionHook([refuse](SqlConnection &db) {
            // A commit hook that returns non-zero makes SQLite turn the commit into a rollback, so
            // the store's commit fails once the flag is set.
            sqlite3_commit_hook(
                db.handle(), [](void *flag) { return *static_cast<bool *>(flag) ? 1 : 0; },
                refuse.get());
        });
        GoodsSync::GoodsStore store;
        QString error;
        // storePage commits at once, so page 1's 200 goods and its progress are in before any
        // batch begins, and the batch holds no pages.
        QVERIFY(store.storePage(FakeCatalogue::generatedPage(1, 1000), QJsonObject(),
            progressOf("1", 1, 1000), &error));
        QCOMPARE(store.pagesInBatch(), 0);
        // The first good of page 3 meets a failure that is not a refused row (as an I/O error):
        // an error the trigger raises when it runs, not when the insert is prepared.
        if (failure == 2)
            QVERIFY(m_storage->probe->run(
                "CREATE TRIGGER broken BEFORE INSERT ON POS_ITEM WHEN NEW.ID = 10401 BEGIN "
                "SELECT json('broken'); END"));
        for (int page = 2; page <= 4; ++page) {
            // writePage adds a page to the open batch without committing: pages 2, 3 and 4 make
            // the batch count 1, 2 and 3.
            const bool written = store.writePage(FakeCatalogue::generatedPage(page, 1000),
                QJsonObject(), progressOf("1", quint64(page), 1000), &error);
            // A failed page rolls back the whole batch, page 2 included, so nothing is left to
            // commit.
            if (failure == 2 && page == 3) {
                QVERIFY(!written);
                QVERIFY(!error.isEmpty());
                QCOMPARE(store.pagesInBatch(), 0); // rolled back
                break;
            }
            QVERIFY2(written, qPrintable(error));
            QCOMPARE(store.pagesInBatch(), page - 1);
        }
        // Nothing of the batch shows before its commit.
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("1"));
        *refuse = failure == 1;
        // With failure 2 the batch was already rolled back, so there is nothing to commit: the
        // commit succeeds but stores nothing.
        const bool committed = store.commit(&error);
        QCOMPARE(committed, failure != 1);
        const bool kept = failure == 0;
        // 800 is pages 1 to 4 at 200 each, with the progress at page 4. A refused commit leaves
        // the 200 and page 1.
        QCOMPARE(m_storage->count("POS_ITEM"), kept ? 800 : 200);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(),
            QString(kept ? "4" : "1"));
        QCOMPARE(store.pagesInBatch(), 0);
    }

    // A page that would lead to another one must bring a good the run has not seen.
    void seenGoods()
    {
        // takeNew is true when a page has at least one good with a usable id the run has not seen
        // yet, and it remembers those ids.
        GoodsSync::SeenGoods seen;
        const QJsonArray first = FakeCatalogue::generatedPage(1, 450);
        QVERIFY(seen.takeNew(first));
        QVERIFY(!seen.takeNew(first));
        QVERIFY(!seen.takeNew(QJsonArray()));
        // A numeric id is not a usable id, so this page brings nothing new.
        QVERIFY(!seen.takeNew(QJsonArray { QJsonObject { { "id", 10001 } } }));
        QVERIFY(!seen.takeNew(QJsonArray { QJsonObject { { "id", "10001" } }, 3 }));
        // 10001 is already seen, but generatedGood(201), id 10201, is new.
        QVERIFY(seen.takeNew(
            QJsonArray { QJsonObject { { "id", "10001" } }, FakeCatalogue::generatedGood(201) }));
        // Page 2 holds goods 201 to 400. 10201 is already seen, but the 199 others are new.
        QVERIFY(seen.takeNew(FakeCatalogue::generatedPage(2, 450)));
    }

    // Progress rows left twice by an older version become one.
    void progressIsKeptInOneRow()
    {
        // A second sync_item row with another ID stands for the duplicate progress the heading
        // comment describes.
        m_storage->saveProgress("1", 1, 450);
        QVERIFY(m_storage->probe->run(
            "INSERT INTO POS_SETTING (ID, KEY, VALUE) VALUES ('2', 'sync_item', '{}')"));
        QString error;
        QVERIFY(GoodsSync::storeGoodsPage(
            FakeCatalogue::generatedPage(2, 450), QJsonObject(), progressOf("1", 2, 450), &error));
        // Storing the next page leaves exactly one progress row, and it holds page 2.
        QCOMPARE(m_storage->count("POS_SETTING WHERE KEY = 'sync_item'"), 1);
        QCOMPARE(savedSyncProgress().value("pageNumber").toString(), QString("2"));
    }

    void clearGoodsTakesTheProgressWithIt()
    {
        QString error;
        QVERIFY(GoodsSync::storeGoodsPage(
            FakeCatalogue::generatedPage(1, 450), QJsonObject(), progressOf("1", 1, 100), &error));
        // A posDetail row lives in the same POS_SETTING table and must survive the clear.
        m_storage->saveRow("posDetail", "{}");

        // With commits failing, clearGoods must return false and leave both the goods and the
        // progress.
        failWriterCommits();
        QVERIFY(!GoodsSync::clearGoods(&error));
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QVERIFY(!savedSyncProgress().isEmpty());

        // Clearing the hook also removes the commit failure, so this clear must succeed.
        GoodsSync::setConnectionHook(nullptr);
        QVERIFY2(GoodsSync::clearGoods(&error), qPrintable(error));
        QCOMPARE(m_storage->count("POS_ITEM"), 0);
        // The goods and the sync_item progress go together, while the posDetail row stays.
        QCOMPARE(savedSyncProgress(), QJsonObject());
        QCOMPARE(m_storage->count("POS_SETTING WHERE KEY = 'posDetail'"), 1);
    }

    void categoriesAndLinks()
    {
        // The first category is well formed. The second has a null parent and a text orderIndex.
        // The third has a numeric id, a numeric name and a fractional orderIndex.
        const QJsonArray categories {
            QJsonObject { { "id", "7001" }, { "name", "饮料" }, { "description", "水和茶" },
                { "orderIndex", 1 }, { "parentId", "0" } },
            QJsonObject { { "id", "7002" }, { "name", "零食" }, { "parentId", QJsonValue::Null },
                { "orderIndex", "2" } },
            QJsonObject { { "id", 7003 }, { "name", 3 }, { "orderIndex", 1.5 } },
        };
        // The second link has an item id that is not all digits and no orderIndex, and the third
        // entry is not an object at all.
        const QJsonArray links {
            QJsonObject { { "id", "7101" }, { "itemId", "8001" }, { "categoryRetailId", "7001" },
                { "orderIndex", 4 } },
            QJsonObject { { "id", "7102" }, { "itemId", "80x2" }, { "categoryRetailId", "7002" } },
            QStringLiteral("not an object"),
        };
        QString error;
        // Storing the same lists twice must give the same rows, so each store replaces the tables
        // instead of adding to them.
        for (int run = 0; run < 2; ++run) {
            QVERIFY2(GoodsSync::storeCategories(categories, links, &error), qPrintable(error));
            // SQLite's || gives NULL if any part is NULL, so a line that shows up means NAME and
            // DESCRIPTION are texts. A missing description is '', not NULL. orderIndex "2" and 1.5
            // both give 0, parentId "0" gives 0, a null parent gives NULL, and the numeric id 7003
            // gives ID 0.
            QCOMPARE(m_storage->probe->column(
                         "SELECT ID || '|' || NAME || '|' || DESCRIPTION || '|' || "
                         "quote(ORDER_INDEX) || '|' || quote(PARENT_ID) || '|' || CREATED_BY || "
                         "'|' || CREATION_TIME FROM POS_CATEGORY ORDER BY rowid"),
                QStringList({ "7001|饮料|水和茶|1|0|10001|2024-03-15 10:00:05",
                    "7002|零食||0|NULL|10001|2024-03-15 10:00:05",
                    "0|||0|NULL|10001|2024-03-15 10:00:05" }));
            // Unlike a good, the non-object entry is not skipped: it is stored as link 0 with item
            // 0 and category 0. A missing orderIndex gives NULL, and the item id "80x2" gives 0.
            QCOMPARE(m_storage->probe->column(
                         "SELECT ID || '|' || ITEM_ID || '|' || CATEGORY_ID || '|' || "
                         "quote(ORDER_INDEX) || '|' || CREATED_BY FROM POS_ITEM_CATEGORY "
                         "ORDER BY rowid"),
                QStringList(
                    { "7101|8001|7001|4|10001", "7102|0|7002|NULL|10001", "0|0|0|NULL|10001" }));
        }

        // A reply without the lists empties both tables.
        QVERIFY(GoodsSync::storeCategories(QJsonArray(), QJsonArray(), &error));
        // Empty lists store no rows, so both tables end up empty.
        QCOMPARE(m_storage->count("POS_CATEGORY"), 0);
        QCOMPARE(m_storage->count("POS_ITEM_CATEGORY"), 0);
    }

    // The two tables change together or not at all, so they never disagree.
    void aFailedLinkKeepsTheOldCategories()
    {
        QString error;
        QVERIFY(GoodsSync::storeCategories(
            QJsonArray { QJsonObject { { "id", "1" }, { "name", "旧" } } },
            QJsonArray {
                QJsonObject { { "id", "2" }, { "itemId", "3" }, { "categoryRetailId", "1" } } },
            &error));
        // The second store fails on its first link insert, after its category rows would already
        // have been written.
        failWriterInsertsInto("POS_ITEM_CATEGORY");
        QVERIFY(!GoodsSync::storeCategories(
            QJsonArray { QJsonObject { { "id", "9" }, { "name", "新" } } },
            QJsonArray {
                QJsonObject { { "id", "8" }, { "itemId", "3" }, { "categoryRetailId", "9" } } },
            &error));
        // The error names the table whose insert failed.
        QVERIFY(error.contains("POS_ITEM_CATEGORY"));
        // The old category and its link are both still there, so the category rows of the failed
        // store were rolled back too.
        QCOMPARE(m_storage->probe->column("SELECT NAME FROM POS_CATEGORY"), QStringList({ "旧" }));
        QCOMPARE(m_storage->probe->column("SELECT CATEGORY_ID FROM POS_ITEM_CATEGORY"),
            QStringList({ "1" }));
    }

    void whereARunStarts_data()
    {
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<bool>("resumes");
        QTest::addColumn<quint64>("pageNumber");
        QTest::addColumn<quint64>("totalCount");

        // A saved progress that matches version "5": page 3 of size 200 toward 1000 goods, every
        // value a text.
        const QJsonObject saved { { "dataVersion", "5" }, { "pageNumber", "3" },
            { "pageSize", "200" }, { "totalCount", "1000" } };
        QTest::newRow("no progress") << QJsonObject() << false << quint64(0) << quint64(0);
        QTest::newRow("same version") << saved << true << quint64(3) << quint64(1000);
        QTest::newRow("other version")
            << withKey(saved, "dataVersion", "4") << false << quint64(0) << quint64(0);
        QTest::newRow("version not a text")
            << withKey(saved, "dataVersion", 5) << false << quint64(0) << quint64(0);
        // A null page number stops the resume, just as a missing key would.
        QTest::newRow("no page number")
            << withKey(saved, "pageNumber", QJsonValue::Null) << false << quint64(0) << quint64(0);
        QTest::newRow("no total") << withKey(saved, "totalCount", QJsonValue::Undefined) << false
                                  << quint64(0) << quint64(0);
        // Both keys are present but unreadable: "3a" is not a number, and 7 is a number, not a
        // text. The run still resumes, from page 0 with a total of 0.
        QTest::newRow("unreadable counts")
            << withKey(withKey(saved, "pageNumber", "3a"), "totalCount", 7) << true << quint64(0)
            << quint64(0);
    }
    void whereARunStarts()
    {
        QFETCH(QJsonObject, saved);
        QFETCH(bool, resumes);
        QFETCH(quint64, pageNumber);
        QFETCH(quint64, totalCount);
        // Default-constructed, so the zeros compared for rows that do not resume are the Progress
        // defaults, unless resumesFrom sets them.
        GoodsSync::Progress progress;
        QCOMPARE(GoodsSync::resumesFrom(saved, "5", &progress), resumes);
        QCOMPARE(progress.pageNumber, pageNumber);
        QCOMPARE(progress.totalCount, totalCount);
    }

    void loginSkipTest_data()
    {
        QTest::addColumn<QJsonObject>("freshPos");
        QTest::addColumn<QString>("cachedVersion");
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<bool>("skip");

        // done covers the catalogue: 3 pages of 100 reach the total of 300, and with a total of
        // 301 one good is short.
        const QJsonObject pos { { "id", "1201" }, { "dataVersion", "9" } };
        const QJsonObject done { { "dataVersion", "9" }, { "pageNumber", "3" },
            { "pageSize", "100" }, { "totalCount", "300" } };
        QTest::newRow("same version, complete") << pos << "9" << done << true;
        QTest::newRow("one good short")
            << pos << "9" << withKey(done, "totalCount", "301") << false;
        QTest::newRow("no progress") << pos << "9" << QJsonObject() << false;
        QTest::newRow("cached record of another version") << pos << "8" << done << false;
        // Both sides have an empty version. Equal empty versions still do not skip.
        QTest::newRow("no data version") << withKey(pos, "dataVersion", QJsonValue::Undefined) << ""
                                         << withKey(done, "dataVersion", "") << false;
        QTest::newRow("null data version") << withKey(pos, "dataVersion", QJsonValue::Null) << ""
                                           << withKey(done, "dataVersion", "") << false;
        // A new version emptied the goods, its pages then failed, and the run still cached the
        // new record: the old version's complete progress must not let the login skip.
        QTest::newRow("complete progress of the old version")
            << pos << "9" << withKey(done, "dataVersion", "8") << false;
        // A page number that is not a number cannot show the catalogue is complete.
        QTest::newRow("counts that are not numbers")
            << pos << "9" << withKey(done, "pageNumber", "many") << false;
        // One page of a catalogue with no goods counts as complete.
        QTest::newRow("empty catalogue")
            << pos << "9" << withKey(withKey(done, "pageNumber", "1"), "totalCount", "0") << true;
    }
    void loginSkipTest()
    {
        QFETCH(QJsonObject, freshPos);
        QFETCH(QString, cachedVersion);
        QFETCH(QJsonObject, saved);
        QFETCH(bool, skip);
        // The fresh record's pos object is passed whole; the cached record carries only a
        // dataVersion.
        const PosDetail fresh(QJsonObject { { "pos", freshPos } });
        const PosDetail cached(
            QJsonObject { { "pos", QJsonObject { { "dataVersion", cachedVersion } } } });
        QCOMPARE(GoodsSync::canSkipItemSync(fresh, cached, saved), skip);

        // The same answer from what is stored.
        m_storage->saveRow("posDetail", cached.toJsonText());
        // The "no progress" row stores no sync_item at all, so the stored-form call finds no
        // progress row.
        if (!saved.isEmpty())
            m_storage->saveRow("sync_item", jsonToString(saved));
        // This overload reads the cached record and the progress from POS_SETTING and must give
        // the same answer as the three-argument form.
        QCOMPARE(GoodsSync::canSkipItemSync(fresh), skip);
    }

    void skipTestWithoutStorage()
    {
        const PosDetail fresh(QJsonObject { { "pos", QJsonObject { { "dataVersion", "9" } } } });
        m_storage->saveRow("posDetail", fresh.toJsonText());
        m_storage->saveProgress("9", 1, 1);
        QVERIFY(GoodsSync::canSkipItemSync(fresh));
        // Without POS_SETTING the stored-form check cannot read the record or the progress, and it
        // answers false.
        QVERIFY(m_storage->probe->run("DROP TABLE POS_SETTING"));
        QVERIFY(!GoodsSync::canSkipItemSync(fresh));
    }

    void completeTerminalRecord_data()
    {
        QTest::addColumn<QString>("change"); // key path to remove or spoil
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete") << "" << true;
        QTest::newRow("pos id zero") << "pos" << false;
        QTest::newRow("shop id missing") << "shop" << false;
        QTest::newRow("template id not digits") << "template" << false;
        QTest::newRow("no shop account") << "shopAccountList" << false;
    }
    void completeTerminalRecord()
    {
        QFETCH(QString, change);
        QFETCH(bool, complete);
        // terminalRecord("1") is complete as given, and each other data row spoils one key path of
        // it.
        QJsonObject record = FakeCatalogue::terminalRecord("1").toJsonObject();
        if (change == "pos")
            record.insert("pos", QJsonObject { { "id", "0" } });
        else if (change == "shop")
            record.insert("shop", QJsonObject());
        else if (change == "template")
            record.insert("template", QJsonObject { { "id", "40a1" } });
        else if (change == "shopAccountList")
            record.insert("shopAccountList", QJsonArray());
        // The check works on the PosDetail built from the edited record.
        QCOMPARE(GoodsSync::isPosDetailComplete(PosDetail(record)), complete);
    }

    void networkGrade_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        const QString bad = "与服务器通信<font color ='red'>异常</font>, 请稍后再试！";
        const QString good = "与服务器通信<font color ='green'>良好</font>";
        const QString slow = "与服务器通信<font color ='red'>不稳定</font>, 建议稍后再更新";
        // INT_MIN stands for no answer; it and 0 ms are both graded as failed.
        QTest::newRow("no answer") << INT_MIN << bad;
        QTest::newRow("0 ms") << 0 << bad;
        QTest::newRow("1 ms") << 1 << good;
        // 1 to 300 ms is graded good and 301 ms unstable, so 300 is the last good value.
        QTest::newRow("300 ms") << 300 << good;
        QTest::newRow("301 ms") << 301 << slow;
    }
    void networkGrade()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(GoodsSync::networkGradeText(ms), text);
    }

    void totalCountOfAReply_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<quint64>("count");
        QTest::newRow("number") << QJsonValue(450) << quint64(450);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << quint64(0);
        // Only a JSON number counts: the text "450" gives 0.
        QTest::newRow("text") << QJsonValue("450") << quint64(0);
        QTest::newRow("fraction") << QJsonValue(4.5) << quint64(0);
        QTest::newRow("negative") << QJsonValue(-3) << quint64(0);
        // 3e9 is above 2147483647, the largest signed 32-bit value, and gives 0 like a fraction or
        // a negative.
        QTest::newRow("beyond 32 bits") << QJsonValue(3e9) << quint64(0);
    }
    void totalCountOfAReply()
    {
        QFETCH(QJsonValue, value);
        QFETCH(quint64, count);
        // The value goes in as the reply's totalCount key. Undefined leaves the key out.
        QCOMPARE(GoodsSync::totalCountOf(withKey(QJsonObject(), "totalCount", value)), count);
    }

    // The download returns at once; its outcome comes from the event loop.
    static int fetched(const QString &url, QObject *owner)
    {
        // Returns -1 if the callback ran inside the call, -2 if it never ran within 30 s, and
        // otherwise 1 or 0 for the reported result. A fetch that finishes inside the call
        // therefore fails the QCOMPARE against 1 or 0.
        std::optional<bool> stored;
        GoodsSync::fetchReceiptQrPicture(url, owner, [&stored](bool ok) { stored = ok; });
        if (stored)
            return -1; // it waited
        if (!QTest::qWaitFor([&stored] { return stored.has_value(); }, 30000))
            return -2; // never told
        return int(*stored);
    }

    void receiptQrPicture()
    {
        // The fake cloud serves a text under a .png name, so a reply that is not a picture can be
        // fetched.
        FakeCloud cloud;
        QVERIFY(cloud.start());
        FakeCatalogue catalogue(cloud);
        cloud.setStatic("/pics/text.png", "not a picture");
        // The picture has a fixed place under the app directory, temp/template_qrcode.bmp.
        const QString path = GoodsSync::receiptQrPicturePath();
        QCOMPARE(path, m_storage->dir.appPath("temp/template_qrcode.bmp"));

        QObject owner;
        QCOMPARE(fetched(catalogue.qrPictureUrl(), &owner), 1);
        // Saved as BMP, so the file is compared with the served bytes only after they are
        // converted to the saved image's format.
        QImage saved(path);
        QCOMPARE(saved.size(), QSize(42, 42));
        QVERIFY(saved
            == QImage::fromData(FakeCatalogue::qrPictureBytes()).convertToFormat(saved.format()));

        // The picture is replaced with non-image bytes, so the checks below can tell whether a
        // later fetch overwrote the file.
        QFile::remove(path);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        // An owner that goes first ends the download: nothing is stored, nothing reported.
        {
            int reports = 0;
            auto *shortLived = new QObject;
            // The owner is deleted right after the call, before the event loop can run the
            // download.
            GoodsSync::fetchReceiptQrPicture(
                catalogue.qrPictureUrl(), shortLived, [&reports](bool) { ++reports; });
            delete shortLived;
            // Gives the event loop 200 ms in which a download that was not stopped could report or
            // write.
            QTest::qWait(200);
            QCOMPARE(reports, 0);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old picture"));
            old.close();
        }
        // A non-picture reply, a missing file and a refused address must each report 0 and leave
        // the old bytes in place.
        for (const QString &bad : { cloud.baseUrl() + "/pics/text.png",
                 cloud.baseUrl() + "/pics/missing.png", FakeCloud::refusedRouterUrl() }) {
            QVERIFY2(fetched(bad, &owner) == 0, qPrintable(bad));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old picture"));
            old.close();
        }
    }
};

POS_TEST_APP_MAIN(TestGoodsSync)

#include "tst_goodssync.moc"
