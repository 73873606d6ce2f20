/*
 * Tests that preparePosDatabase creates an encrypted database holding every table and column that
 * the other parts use, that running it again changes nothing, and that an installed file keeps its
 * rows and extra columns while gaining the missing ones. Each Pos*Table class creates or upgrades
 * its table when constructed. construct() builds one by class name, and the tests compare the
 * table's CREATE text and the schema version before and after. SQL_Table2 is also tested directly:
 * it must add a column only once, find tables in any letter case, and report errors as results
 * rather than exceptions. Each test reads the file through a DbProbe in a fresh TempAppDir.
 */
#include "storage/PosTables.h"
#include "storage/SQL_Table2.h"
#include "storage/dbprobe.h"
#include "storage/goodsqueries.h"
#include "storage/posdbsetup.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QtTest>

#include <functional>

namespace {

// Takes the list by value, so sorting does not touch the caller's list; comparing sorted lists
// ignores column order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Builds the table object of that class once and lets it go again.
void construct(const QString &className)
{
    // A temporary is built and dropped, because the table's creation or upgrade happens in the
    // constructor. The map is static, so it is built on the first call only.
    static const QMap<QString, std::function<void()>> constructors = {
        { "PosOrderTable", [] { PosOrderTable(); } },
        { "PosItemTable", [] { PosItemTable(); } },
        { "PosCategoryTable", [] { PosCategoryTable(); } },
        { "PosItemCategoryTable", [] { PosItemCategoryTable(); } },
        { "PosGuadanTable", [] { PosGuadanTable(); } },
    };
    // An unknown name fails the test and names the class. QVERIFY2 returns only from this helper,
    // so the caller's next comparison also fails.
    QVERIFY2(constructors.contains(className), qPrintable(className));
    constructors.value(className)();
}

// The exact text the item upgrade appends for the five member prices, brackets included. It is a
// constant of its own so that one row can cut out MEMBER_PRICE4.
const QString ITEM_MEMBER_PRICES = ", [MEMBER_PRICE1] DOUBLE(0, 5), [MEMBER_PRICE2] DOUBLE(0, 5), "
                                   "[MEMBER_PRICE3] DOUBLE(0, 5), [MEMBER_PRICE4] DOUBLE(0, 5), "
                                   "[MEMBER_PRICE5] DOUBLE(0, 5)";
// Every column PosItemTable appends to an item table holding only ID and NAME, in the order and
// spelling the upgrade writes them. The tests compare CREATE text character for character.
const QString ITEM_ADDITIONS = ", ORDER_INDEX BIGINT, PRODUCT_ID BIGINT default 0, UOM CHAR(16), "
                               "PINYIN CHAR(500), PY CHAR(500), TAGCOLOR CHAR(100), TAGWORD "
                               "CHAR(100), PICTURE_ID BIGINT, TAGWORDBACKCOLOR CHAR(100)"
    + ITEM_MEMBER_PRICES
    + ", SPEC_CODE CHAR(100), SPEC_NAME CHAR(100), MIX_BUY_AMOUNT DOUBLE(0, 5), MIX_BUY_POINT "
      "DOUBLE(0, 5), POINT_BUY_VALUE DOUBLE(0, 5), ENABLE_AMOUNT_BUY BOOLEAN DEFAULT 1, "
      "ENABLE_POINT_BUY BOOLEAN DEFAULT 0, ENABLE_MIX_BUY BOOLEAN DEFAULT 0, BOTTOM_DISCOUNT "
      "DOUBLE(0, 5), PLACE_OF_ORIGIN CHAR(100), BRAND_NAME CHAR(100), PRICING_METHOD CHAR(100), "
      "PRICING_QOM DOUBLE(0, 5), PRICING_UOM CHAR(100)";

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Sends the log to the daily file that unusableFileIsReportedNotThrown reads through
    // dir.logBytes().
    void initTestCase() { TestSetup::logToDailyFile(); }

    void freshDatabaseHoldsEveryTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("POS_ORDER")
            << "POS_ORDER"
            << QStringList { "ID", "ORDER_NUMBER", "TYPE", "ORDER_TIME", "DATE_ID",
                   "CASHIER_USER_ID", "SALES_PERSON_ID", "MEMBER_ID", "MEMBER_NAME", "TOTAL_AMOUNT",
                   "REVENUE_AMOUNT", "TOTAL_COUNT", "IS_PAID", "ORDER_CONTENT", "IS_SYNC",
                   "CREATED_BY", "CREATION_TIME", "SYNC_ERROR", "SYNC_COUNT", "IS_LOG", "SOURCE_ID",
                   "SOURCE_TYPE" };
        QTest::newRow("POS_ITEM") << "POS_ITEM"
                                  << QStringList { "ID", "NAME", "NUMBER", "SHORT_NAME",
                                         "UNIT_PRICE", "IS_ACTIVE", "PICTURE_URL", "SPECIFICATION",
                                         "IS_DELETED", "CREATED_BY", "CREATION_TIME", "ORDER_INDEX",
                                         "PRODUCT_ID", "UOM", "PINYIN", "PY", "TAGCOLOR", "TAGWORD",
                                         "PICTURE_ID", "TAGWORDBACKCOLOR", "MEMBER_PRICE1",
                                         "MEMBER_PRICE2", "MEMBER_PRICE3", "MEMBER_PRICE4",
                                         "MEMBER_PRICE5", "SPEC_CODE", "SPEC_NAME",
                                         "MIX_BUY_AMOUNT", "MIX_BUY_POINT", "POINT_BUY_VALUE",
                                         "ENABLE_AMOUNT_BUY", "ENABLE_POINT_BUY", "ENABLE_MIX_BUY",
                                         "BOTTOM_DISCOUNT", "PLACE_OF_ORIGIN", "BRAND_NAME",
                                         "PRICING_METHOD", "PRICING_QOM", "PRICING_UOM" };
        QTest::newRow("POS_CATEGORY")
            << "POS_CATEGORY"
            << QStringList { "ID", "NAME", "DESCRIPTION", "PARENT_ID", "ORDER_INDEX", "IS_DELETED",
                   "CREATED_BY", "CREATION_TIME" };
        QTest::newRow("POS_ITEM_CATEGORY")
            << "POS_ITEM_CATEGORY"
            << QStringList { "ID", "ITEM_ID", "CATEGORY_ID", "ORDER_INDEX", "IS_DELETED",
                   "CREATED_BY", "CREATION_TIME" };
        QTest::newRow("POS_GUADAN") << "POS_GUADAN"
                                    << QStringList { "ID", "ORDER_NUMBER", "LOGIN_USER_NAME",
                                           "MEMBER_CONTENT", "TOTAL_AMOUNT", "TOTAL_COUNT",
                                           "SHIFT_TYPE", "GUADAN_CONTENT", "IS_DELETED", "IS_PAY" };
        QTest::newRow("POS_USER") << "POS_USER"
                                  << QStringList { "ID", "ACCOUNT", "NAME", "LOGIN_PASSWORD",
                                         "LOGIN_SALT", "LAST_UPDATE_TIME", "AUTH", "LOCK_SIGN",
                                         "CREATED_BY", "CREATION_TIME" };
        QTest::newRow("POS_SETTING")
            << "POS_SETTING" << QStringList { "ID", "KEY", "VALUE", "CREATED_BY", "CREATION_TIME" };
        QTest::newRow("POS_SHIFT")
            << "POS_SHIFT"
            << QStringList { "ID", "POS_ID", "DATE_ID", "SHIFT_TYPE", "OPEN_USER_ID", "OPEN_TIME",
                   "CREATED_BY", "CREATION_TIME" };
        // Only ID is required of POS_SALES_PERSON; its other columns are not fixed, so the exact
        // comparison below skips this table.
        QTest::newRow("POS_SALES_PERSON") << "POS_SALES_PERSON" << QStringList { "ID" };
    }

    void freshDatabaseHoldsEveryTable()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TempAppDir dir;
        // The file must not exist beforehand, so this run takes the creation path rather than an
        // upgrade.
        QVERIFY(!QFile::exists(dir.appPath("pos.db")));
        // error starts non-empty, so the comparison below shows that success clears it.
        QString error = "stale";
        QVERIFY(preparePosDatabase(&error));
        QCOMPARE(error, QString());
        QFile file(dir.appPath("pos.db"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.read(16).startsWith("SQLite format 3"), "the new file is encrypted");

        DbProbe probe(dir.appPath("pos.db"));
        const QStringList present = probe.columnNames(table);
        // Each missing column is named in the failure; the sorted comparison then also rejects
        // extra columns.
        for (const QString &column : columns)
            QVERIFY2(present.contains(column), qPrintable(column));
        if (table != "POS_SALES_PERSON") // its columns are ours to choose
            QCOMPARE(sorted(present), sorted(columns));
    }

    // Statements of the till's other parts, in the order a day of work would run them.
    void otherPartsWorkOnAFreshDatabase()
    {
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        const QString now = "datetime('now','localtime')";
        // Some numeric values are written as text, such as PICTURE_ID '9'. SQLite's integer
        // affinity for the BIGINT column stores it as the number 9, so the later UPDATE that
        // matches PICTURE_ID against 9 still finds the row.
        const QStringList statements = {
            // goods synchronisation
            "INSERT INTO POS_ITEM (ID, NAME, NUMBER, SHORT_NAME, UOM, UNIT_PRICE, PRODUCT_ID, "
            "IS_ACTIVE, PICTURE_ID, MEMBER_PRICE1, MEMBER_PRICE2, MEMBER_PRICE3, MEMBER_PRICE4, "
            "MEMBER_PRICE5, PINYIN, PY, TAGCOLOR, TAGWORD, TAGWORDBACKCOLOR, SPEC_CODE, "
            "SPEC_NAME, MIX_BUY_AMOUNT, MIX_BUY_POINT, POINT_BUY_VALUE, ENABLE_AMOUNT_BUY, "
            "ENABLE_POINT_BUY, ENABLE_MIX_BUY, BOTTOM_DISCOUNT, PLACE_OF_ORIGIN, BRAND_NAME, "
            "PRICING_METHOD, PRICING_QOM, PRICING_UOM, CREATED_BY, CREATION_TIME) VALUES (11, "
            "'可乐', 'A1', 'kl', '瓶', 3.5, 5, 1, '9', 3.2, 3.1, 3.0, 2.9, 2.8, 'KELE', 'KL', "
            "'red', '新', 'white', 's', '500ml', 1.0, 10, 20, 1, 0, 0, 0.8, '本地', '牌', "
            "'QUANTITY', 1.0, '瓶', 7, "
                + now + ")",
            "UPDATE POS_ITEM SET PICTURE_URL = CASE PICTURE_ID WHEN 9 THEN 'http://p/9' END "
            "WHERE PICTURE_ID IN (9)",
            "INSERT INTO POS_CATEGORY (ID, NAME, DESCRIPTION, ORDER_INDEX, CREATED_BY, "
            "CREATION_TIME) VALUES (21, '饮料', '', 1, 7, "
                + now + ")",
            "INSERT INTO POS_ITEM_CATEGORY (ID, ITEM_ID, CATEGORY_ID, ORDER_INDEX, CREATED_BY, "
            "CREATION_TIME) VALUES (31, 11, 21, 1, 7, "
                + now + ")",
            // login, accounts and settings
            "INSERT INTO POS_USER (ACCOUNT, ID, NAME, LOGIN_PASSWORD, LAST_UPDATE_TIME, AUTH, "
            "CREATED_BY, CREATION_TIME) VALUES ('a@1', '7', '收银员', 'md5', "
                + now + ", '[]', '7', " + now + ")",
            "UPDATE POS_USER SET LOCK_SIGN = '1235' WHERE ACCOUNT = 'a@1'",
            "INSERT INTO POS_SETTING (ID, KEY, VALUE, CREATED_BY) VALUES ('1', 'TOKEN', 't', 7)",
            "INSERT INTO POS_SHIFT (ID, POS_ID, DATE_ID, SHIFT_TYPE, OPEN_USER_ID, OPEN_TIME, "
            "CREATED_BY, CREATION_TIME) VALUES (1, 2, 20240315, 'EARLY', 7, "
                + now + ", 7, " + now + ")",
            // a held order, a sale, a takeaway order, the upload queue
            "INSERT INTO POS_GUADAN (ORDER_NUMBER, LOGIN_USER_NAME, MEMBER_CONTENT, "
            "TOTAL_AMOUNT, TOTAL_COUNT, SHIFT_TYPE, GUADAN_CONTENT) VALUES (1, 'a@1', '{}', 3.5, "
            "1, 'EARLY', '{}')",
            "INSERT INTO POS_ORDER (ID, ORDER_NUMBER, TYPE, ORDER_TIME, DATE_ID, "
            "CASHIER_USER_ID, SALES_PERSON_ID, MEMBER_ID, MEMBER_NAME, TOTAL_AMOUNT, "
            "REVENUE_AMOUNT, TOTAL_COUNT, IS_PAID, ORDER_CONTENT, IS_SYNC, CREATED_BY, "
            "CREATION_TIME) VALUES (101, 2024031500000, 'STANDARD', "
                + now + ", '20240315', 7, 8, 0, '', 3.5, 3.5, 1.0, 1, '{}', 0, 7, " + now + ")",
            "INSERT INTO POS_ORDER (ID, ORDER_NUMBER, TYPE, ORDER_TIME, DATE_ID, "
            "CASHIER_USER_ID, SALES_PERSON_ID, MEMBER_ID, MEMBER_NAME, TOTAL_AMOUNT, "
            "REVENUE_AMOUNT, TOTAL_COUNT, IS_PAID, ORDER_CONTENT, IS_SYNC, CREATED_BY, "
            "CREATION_TIME, SOURCE_ID, SOURCE_TYPE) VALUES (102, 2024031500001, 'STANDARD', "
                + now + ", '20240315', 7, 7, '', '', 9.0, 9.0, 2.0, 1, '{}', 1, 7, " + now
                + ", 'fm-1', 'FM')",
            " update pos_order set SYNC_COUNT = SYNC_COUNT +1 where id = 101",
            "UPDATE POS_ORDER SET SYNC_ERROR = 'timeout' WHERE ID = 101",
        };
        // A failing statement is printed in full together with probe.error.
        for (const QString &statement : statements)
            QVERIFY2(probe.run(statement), qPrintable(statement + "\n" + probe.error));

        // Each query is wrapped in SELECT COUNT(*) FROM (...), so one check shows both that it
        // runs and how many rows it finds. For example, the first finds only order 101, whose
        // SYNC_COUNT the earlier update raised from its default of 0 to 1.
        const QList<QPair<QString, int>> selects = {
            { "SELECT * FROM POS_ORDER WHERE IS_SYNC = 0 and SYNC_COUNT < 3", 1 },
            { "SELECT * FROM POS_ORDER WHERE SOURCE_ID = 'fm-1'", 1 },
            { "SELECT * FROM POS_ORDER WHERE CREATION_TIME > date('now','start of day') ", 2 },
            { "SELECT * FROM POS_ORDER where  ORDER_TIME >= '2000-01-01 00:00:00' and  "
              "ORDER_TIME <= '2999-01-01 00:00:00'  order by ORDER_TIME desc ",
                2 },
            { "SELECT ID AS ITEM_ID, * FROM POS_ITEM WHERE UPPER(NUMBER) = UPPER('a1')", 1 },
            { "SELECT * FROM POS_ITEM WHERE PICTURE_URL = 'http://p/9'", 1 },
            { "SELECT * FROM POS_USER ORDER BY LAST_UPDATE_TIME DESC", 1 },
            { "SELECT * FROM POS_USER WHERE ACCOUNT = 'a@1' and LOCK_SIGN = '1235'", 1 },
            { "SELECT * FROM POS_SETTING WHERE KEY ='TOKEN'", 1 },
            { "SELECT * FROM POS_GUADAN WHERE SHIFT_TYPE = 'EARLY' and LOGIN_USER_NAME = 'a@1' "
              "order by ORDER_NUMBER ASC ",
                1 },
        };
        for (const auto &select : selects) {
            QCOMPARE(
                probe.number("SELECT COUNT(*) FROM (" + select.first + ")"), qint64(select.second));
            // probe.error is checked after each count, so a query that fails cannot pass
            // unnoticed.
            QVERIFY2(probe.error.isEmpty(), qPrintable(probe.error));
        }
        // Order 102 was never updated, so it keeps SYNC_COUNT's default of 0.
        QCOMPARE(probe.text("SELECT SYNC_COUNT FROM POS_ORDER WHERE ID = 102"), QString("0"));

        // The goods queries must see rows written through the probe: category 21 is the only top
        // category, and queryItemRows for it is expected to return item 11 as its single row.
        QCOMPARE(getTopCategories().size(), 1);
        const QJsonArray items = queryItemRows(21, 0, 10);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).toObject().value("NAME").toString(), QString("可乐"));
    }

    void startingAgainChangesNothing()
    {
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        // The schema version and the CREATE text are recorded so that any CREATE or ALTER made by
        // the second start would show.
        const qint64 version = probe.schemaVersion();
        const QStringList schema = probe.column("SELECT sql FROM sqlite_master ORDER BY name");
        QVERIFY(preparePosDatabase());
        QCOMPARE(probe.schemaVersion(), version);
        QCOMPARE(probe.column("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    }

    void installedFileKeepsItsColumnsAndRows()
    {
        TempAppDir dir;
        {
            // A file with some columns of each table plus one extra column in each, created before
            // any table class runs.
            DbProbe installed(dir.appPath("pos.db"));
            QVERIFY(installed.run("CREATE TABLE POS_ORDER (ID BIGINT, IS_SYNC INTEGER, "
                                  "CREATION_TIME TEXT, OLD_NOTE TEXT);"
                                  "INSERT INTO POS_ORDER VALUES (1, 0, '2020-01-01 00:00:00', "
                                  "'kept');"
                                  "CREATE TABLE POS_SETTING (ID TEXT, KEY TEXT, VALUE TEXT, "
                                  "CREATED_BY BIGINT, CREATION_TIME TEXT, SCOPE TEXT);"
                                  "INSERT INTO POS_SETTING (KEY, VALUE, SCOPE) VALUES "
                                  "('posDetail', '{}', 'shop');"));
        }
        // The rows and the extra OLD_NOTE and SCOPE columns must survive. POS_ORDER gains its
        // missing columns, while POS_SETTING already has every required column and must keep
        // exactly its own.
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(probe.text("SELECT OLD_NOTE FROM POS_ORDER WHERE ID = 1"), QString("kept"));
        QCOMPARE(
            probe.text("SELECT SCOPE FROM POS_SETTING WHERE KEY = 'posDetail'"), QString("shop"));
        QVERIFY(probe.columnNames("POS_ORDER").contains("SOURCE_TYPE"));
        QCOMPARE(probe.columnNames("POS_SETTING"),
            QStringList({ "ID", "KEY", "VALUE", "CREATED_BY", "CREATION_TIME", "SCOPE" }));
    }

    // SQLite appends each added column's definition, as the ALTER gave it, to the table's CREATE
    // text: so the text shows which statements ran, in which order, and that none ran twice.
    void upgradesAddTheMissingColumns_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("appended");

        // The order upgrade appends five columns in a fixed order. The partly upgraded row shows
        // that columns already present are skipped while the rest keep that order.
        QTest::newRow("order table")
            << "PosOrderTable"
            << "CREATE TABLE POS_ORDER (ID BIGINT, IS_SYNC INTEGER)"
            << ", SYNC_ERROR CHAR(500), SYNC_COUNT INT DEFAULT 0, IS_LOG BOOLEAN DEFAULT 0, "
               "SOURCE_ID CHAR(32), SOURCE_TYPE CHAR(32)";
        QTest::newRow("order table, partly upgraded")
            << "PosOrderTable"
            << "CREATE TABLE POS_ORDER (ID BIGINT, SYNC_ERROR CHAR(500), SOURCE_ID CHAR(32))"
            << ", SYNC_COUNT INT DEFAULT 0, IS_LOG BOOLEAN DEFAULT 0, SOURCE_TYPE CHAR(32)";
        QTest::newRow("category table") << "PosCategoryTable"
                                        << "CREATE TABLE POS_CATEGORY (ID BIGINT, NAME TEXT)"
                                        << ", ORDER_INDEX BIGINT";
        QTest::newRow("item category table")
            << "PosItemCategoryTable"
            << "CREATE TABLE POS_ITEM_CATEGORY (ID BIGINT, ITEM_ID BIGINT, CATEGORY_ID BIGINT)"
            << ", ORDER_INDEX BIGINT";
        QTest::newRow("item table")
            << "PosItemTable"
            << "CREATE TABLE POS_ITEM (ID BIGINT, NAME TEXT)" << ITEM_ADDITIONS;

        // Everything but MEMBER_PRICE4, as columns of the installed table.
        QString allButOne = ITEM_ADDITIONS;
        // Cutting MEMBER_PRICE4 out gives an installed table lacking only that column, so the
        // upgrade must append just it, at the end rather than among the other prices.
        allButOne.remove(", [MEMBER_PRICE4] DOUBLE(0, 5)");
        QTest::newRow("item table lacking one member price")
            << "PosItemTable"
            << "CREATE TABLE POS_ITEM (ID BIGINT" + allButOne + ")"
            << ", [MEMBER_PRICE4] DOUBLE(0, 5)";
        // A table that has every column expects nothing appended, so the CREATE text stays as
        // installed.
        QTest::newRow("item table with every column")
            << "PosItemTable"
            << "CREATE TABLE POS_ITEM (ID BIGINT" + ITEM_ADDITIONS + ")" << QString();
        // Column names are compared without letter case, as SQLite compares them.
        QTest::newRow("category table with a lower-case column")
            << "PosCategoryTable"
            << "CREATE TABLE POS_CATEGORY (ID BIGINT, order_index BIGINT)" << QString();
    }

    void upgradesAddTheMissingColumns()
    {
        QFETCH(QString, className);
        QFETCH(QString, installed);
        QFETCH(QString, appended);
        TempAppDir dir;
        // The installed table is written through the probe before any table class has touched the
        // file.
        DbProbe probe(dir.appPath("pos.db"));
        QVERIFY(probe.run(installed));
        // Takes the third space-separated word, which is the table name; for example, POS_ORDER
        // from "CREATE TABLE POS_ORDER (ID BIGINT, IS_SYNC INTEGER)".
        const QString table = installed.section(' ', 2, 2);

        construct(className);
        // chopped(1) drops the closing parenthesis, so the expected text is the installed columns,
        // then what the upgrade appended, then ")".
        QCOMPARE(probe.tableSql(table), installed.chopped(1) + appended + ")");

        const qint64 version = probe.schemaVersion();
        construct(className);
        // A second construction must leave the schema version alone, so no column is ever added
        // twice.
        QCOMPARE(probe.schemaVersion(), version);
    }

    void heldOrderTableIsCreatedWithItsColumns()
    {
        TempAppDir dir;
        // On an empty directory, constructing PosGuadanTable creates POS_GUADAN.
        construct("PosGuadanTable");
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(probe.columnNames("POS_GUADAN"),
            QStringList({ "ID", "ORDER_NUMBER", "LOGIN_USER_NAME", "MEMBER_CONTENT", "TOTAL_AMOUNT",
                "TOTAL_COUNT", "SHIFT_TYPE", "GUADAN_CONTENT", "IS_DELETED", "IS_PAY" }));
        const QString sql = probe.tableSql("POS_GUADAN");
        // The stored CREATE text keeps the statement's tabs and spacing, so its start and end are
        // compared exactly.
        QVERIFY2(sql.startsWith("CREATE TABLE POS_GUADAN ( \t\t\t\tID INTEGER CONSTRAINT "
                                "'POS_GUADAN' PRIMARY KEY AUTOINCREMENT, \t\t\t\tORDER_NUMBER "
                                "   BIGINT,\t\t\t\tLOGIN_USER_NAME CHAR( 50 ),"),
            qPrintable(sql));
        QVERIFY2(sql.endsWith(", IS_DELETED BOOLEAN NOT NULL DEFAULT false, IS_PAY BOOLEAN NOT "
                              "NULL DEFAULT false)"),
            qPrintable(sql));

        const qint64 version = probe.schemaVersion();
        construct("PosGuadanTable");
        QCOMPARE(probe.schemaVersion(), version);

        // The held-order writer sets neither flag; SQLite 3.23 and later read false as 0.
        PosGuadanTable table;
        table.setInt64("ORDER_NUMBER", 1);
        table.setText("SHIFT_TYPE", "EARLY");
        table.setText("GUADAN_CONTENT", "{}");
        // Only ORDER_NUMBER, SHIFT_TYPE and GUADAN_CONTENT are set, so the two flags come from
        // their column defaults; a result of 0 means the insert succeeded.
        QCOMPARE(table.sqlInsert(), 0);
        QCOMPARE(probe.column("SELECT typeof(IS_DELETED) || ':' || IS_DELETED || ',' || "
                              "typeof(IS_PAY) || ':' || IS_PAY FROM POS_GUADAN"),
            QStringList { "integer:0,integer:0" });
        // The same object is reused with its values set again, and AUTOINCREMENT gives the two
        // rows ids 1 and 2.
        table.setInt64("ORDER_NUMBER", 2);
        table.setText("SHIFT_TYPE", "EARLY");
        table.setText("GUADAN_CONTENT", "{}");
        QCOMPARE(table.sqlInsert(), 0);
        QCOMPARE(probe.column("SELECT ID FROM POS_GUADAN"), QStringList({ "1", "2" }));
    }

    void missingTableLeavesTheObjectUsable()
    {
        TempAppDir dir;
        PosCategoryTable table;
        // Constructing the object without its table must not fail: tableInfo is empty, yet the
        // object can still create the table and insert and select through it.
        QVERIFY(table.tableInfo().isEmpty());
        QCOMPARE(table.runStatement("CREATE TABLE POS_CATEGORY (ID BIGINT)"), 0);
        table.setInt64("ID", 5);
        QCOMPARE(table.sqlInsert(), 0);
        QCOMPARE(table.sqlSelect("*").size(), 1);
    }

    void tableBaseAddsAColumnOnce()
    {
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        QVERIFY(probe.run("CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT)"));
        // The object is bound to POS_ORDER, yet upgradeTableColumns works on the table named in
        // the call.
        SQL_Table2 table("POS_ORDER");
        QVERIFY(table.upgradeTableColumns("POS_USER", "AUTH", "CHAR(1024)"));
        // The added column's name is bracketed in the appended text.
        QCOMPARE(probe.tableSql("POS_USER"),
            QString("CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT, [AUTH] CHAR(1024))"));
        const qint64 version = probe.schemaVersion();
        QVERIFY(table.upgradeTableColumns("POS_USER", "AUTH", "CHAR(1024)"));
        // Adding the same column again, also in lower case, must change nothing, because the
        // existing-column check ignores letter case.
        QVERIFY(table.upgradeTableColumns("POS_USER", "auth", "CHAR(1024)"));
        QCOMPARE(probe.schemaVersion(), version);

        // A missing table is reported, not thrown.
        const SqlResult missing = table.upgradeTableColumns("POS_NOTHING", "AUTH", "CHAR(1024)");
        // Code 1 is SQLITE_ERROR, carrying SQLite's message that names the missing table.
        QCOMPARE(missing.code(), 1);
        QVERIFY2(
            missing.message().contains("no such table: POS_NOTHING"), qPrintable(missing.text()));
    }

    void tableBaseFindsItsTableInAnyLetterCase()
    {
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        QVERIFY(probe.run("CREATE TABLE POS_BANK (ID TEXT)"));
        bool exists = false;
        // A lower-case name finds POS_BANK. For a name that matches no table, the call itself
        // succeeds and sets exists to false.
        QVERIFY(SQL_Table2("pos_bank").tableExists(&exists));
        QVERIFY(exists);
        QVERIFY(SQL_Table2(std::string("POS_FM")).tableExists(&exists));
        QVERIFY(!exists);
    }

    void unusableFileIsReportedNotThrown()
    {
        TempAppDir dir;
        // preparePosDatabase must return false on a file that is not a database, with the
        // table-creation failure in both the error text and the daily log, rather than throw.
        QVERIFY(writeNotADatabase(dir.appPath("pos.db")));
        QString error;
        QVERIFY(!preparePosDatabase(&error));
        QVERIFY2(error.contains("创建数据表失败"), qPrintable(error));
        QVERIFY(dir.logBytes().contains("创建数据表失败"));
    }
};

POS_TEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
