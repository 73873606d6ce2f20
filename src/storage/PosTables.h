// Table objects of the tables of "pos.db" that the till reads and writes through the table helper.
// Each is a SqlTable on one fixed table whose constructor adds the columns that later versions of
// the till need, when the table lacks them; a failed addition leaves the table as it was and the
// object usable. Users make one on the stack for one task.
#pragma once

#include "storage/SQL_Table2.h"
#include "storage/SqlTable.h"

#include <QStringList>

#include <memory>

struct sqlite3;

// A column that later versions of the till added to a table, and the statement that adds it.
struct ColumnUpgrade
{
    QString column;
    QString statement; // run when the column is missing
};

// Adds the columns `table` lacks (names compared without letter case, as SQLite compares them),
// in the order given, on the caller's connection and inside its transaction, if any. False at
// the first failure, with the reason in *error (when given); a missing table has no columns, so
// its additions fail.
bool addMissingColumns(
    sqlite3 *db, const QString &table, const QVector<ColumnUpgrade> &upgrades, QString *error);

// What the table objects' constructors do, in one go on one connection (start-up runs it inside
// one transaction): the held-order table is created when missing and the missing columns of
// POS_ORDER, POS_ITEM, POS_CATEGORY, POS_ITEM_CATEGORY and POS_GUADAN are added. Unlike the
// constructors it stops at the first failure and reports it.
bool upgradePosTables(sqlite3 *db, QString *error);

class PosOrderTable : public SqlTable
{
public:
    PosOrderTable();
};

class PosItemTable : public SqlTable
{
public:
    PosItemTable();
    ~PosItemTable();

    // The category of an item (id as decimal text; text that is not a number looks up item 0):
    // CATEGORY_ID of the item's first link row as decimal text, empty when it has none. Throws
    // CppSQLite3Exception on a database failure.
    QString getItemCategoryIds(const QString &itemId);
    QString getItemCategoryId(const QString &itemId) { return getItemCategoryIds(itemId); }

    // The ids of the items of a comma-separated id list that exist, one per item name, ordered by
    // category. Entries that are not decimal ids are left out. Throws CppSQLite3Exception on a
    // database failure.
    QStringList getItemIdsByIds(const QString &idList);

    // The second connection on POS_ITEM, through the object wrapper; null when it could not be
    // opened (the item operations above then throw).
    SQL_Table2 *table2() const { return m_table2.get(); }

private:
    CppSQLite3DB &wrapperConnection();

    std::unique_ptr<SQL_Table2> m_table2;
};

class PosCategoryTable : public SqlTable
{
public:
    PosCategoryTable();
};

class PosItemCategoryTable : public SqlTable
{
public:
    PosItemCategoryTable();
};

// Held orders. The table is created when it is missing.
class PosGuadanTable : public SqlTable
{
public:
    PosGuadanTable();

    // The orders held in a shift by a cashier (LOGIN_USER_NAME holds the user id); -1 when they
    // could not be counted.
    int countHeld(const QString &shiftType, const QString &userId);
};

class PosSalesPersonTable : public SqlTable
{
public:
    PosSalesPersonTable();
};

// Names of goods by id; "#str_id_list#" is replaced by a list of item ids.
extern const QString ITEM_NAMES_BY_IDS_SQL;
