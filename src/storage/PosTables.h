// Table objects of the tables of "pos.db" that the till reads and writes through the table helper.
// Each is a SqlTable on one fixed table whose constructor adds the columns that later versions of
// the till need, when the table lacks them; a failed addition leaves the table as it was and the
// object usable. Users make one on the stack for one task; it borrows the thread's connection
// unless it is given the connection of a unit of work.
#pragma once

#include "core/daybounds.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"

#include <QDate>
#include <QVector>

#include <functional>

// A column that later versions of the till added to a table, and the statement that adds it.
struct ColumnUpgrade
{
    QString column;
    QString statement; // run when the column is missing
};

// Adds the columns `table` lacks (names compared without letter case, as SQLite compares them),
// in the order given, on the caller's connection and inside its transaction, if any. Stops at the
// first failure; a missing table has no columns, so its additions fail.
SqlResult addMissingColumns(
    SqlConnection &db, const QString &table, const QVector<ColumnUpgrade> &upgrades);

// What the table objects' constructors do, in one go on one connection (start-up runs it inside
// one transaction): the held-order table is created when missing and the missing columns of
// POS_ORDER, POS_ITEM, POS_CATEGORY, POS_ITEM_CATEGORY and POS_GUADAN are added. Unlike the
// constructors it stops at the first failure and reports it.
SqlResult upgradePosTables(SqlConnection &db);

// The indexes that keep the order look-ups independent of how many orders are kept: by id (the
// upload marks, finishing's own row), by creation time (the day's count that numbers an order, the
// start-up purge's count), the rows waiting for upload (the pending checks and counts, the
// upload queue's loads, in stored order) and by order time (the order history, the sales by time).
// Their names, and their creation inside the caller's transaction (start-up prepares the whole
// schema in one); a failed statement is the result (logged).
QStringList orderIndexNames();
SqlResult createOrderIndexes(SqlConnection &db);

// The stored orders: every sale, return and takeaway order, with its upload state.
class PosOrderTable : public SqlTable
{
public:
    explicit PosOrderTable(SqlConnection &connection = posDbConnection());

    // Counts the orders of one local day by CREATION_TIME; parameters: the day's start and end
    // (dayBounds).
    static const QString COUNT_OF_DAY_SQL;

    // The number of orders stored on the local day, which numbers the day's next order.
    SqlResult countOfDay(const QDate &day, qint64 *count);

    // Numbers and stores one order, in one immediate transaction (a savepoint inside the
    // caller's): the orders of `day` are counted, the order number ("yyyyMMdd" and the count in
    // five digits) is made, `fillRow` puts the row's columns into this object's map knowing that
    // number, and the row is inserted with it as ORDER_NUMBER. No other connection can store an
    // order in between, so no two orders share a number. *number receives the stored number; on
    // failure nothing is stored.
    SqlResult insertNumbered(const QDate &day,
        const std::function<void(const QString &number)> &fillRow, QString *number);
    // The same on a connection of its own: finishing a sale, storing a return and storing a
    // takeaway order each store their row as one unit of work apart from the thread's shared
    // connection, so that a lock held elsewhere ends in a failure after the busy timeout below
    // rather than in a wait on a connection other work is using. A failure to open "pos.db" is the
    // result as well; `fillRow` gets the table object bound to that connection.
    static SqlResult storeNumbered(const QDate &day,
        const std::function<void(PosOrderTable &orders, const QString &number)> &fillRow,
        QString *number);
    // The busy timeout of storeNumbered's connections; 0 keeps the connection's default.
    static void setStoreBusyTimeoutMs(int ms);

    // The orders whose ORDER_TIME lies on the days, every column, newest first; only those of one
    // sales person when salesPersonId is not 0. Empty when none or on failure (lastResult()).
    QJsonArray ordersBetween(const DayBounds &days, quint64 salesPersonId);
    // The statements it runs; parameters: the days' start and end (dayBounds), and the sales
    // person's id.
    static const QString ORDERS_BETWEEN_SQL;
    static const QString ORDERS_OF_SALES_PERSON_BETWEEN_SQL;

    // Whether an order waits for the automatic upload: not uploaded, and fewer than `attempts`
    // failed attempts.
    SqlResult hasAwaitingUpload(int attempts, bool *awaiting);
    // The statement it runs; parameter: the attempts.
    static const QString AWAITING_UPLOAD_SQL;
    // The cloud refused the order: its reply is kept as SYNC_ERROR and the attempt counted.
    SqlResult recordUploadRefusal(const QVariant &id, const QString &reply);
    // The upload result of a stored order is unknown and a person is to decide: the text is kept
    // as SYNC_ERROR and its attempts set to `attempts`, unless it was uploaded meanwhile.
    SqlResult markUploadResultUnknown(qint64 id, const QString &text, int attempts);

    // The orders that came from another program under its order id (SOURCE_ID) and of the kind
    // (SOURCE_TYPE), every column; empty when none or on failure (lastResult()). An empty id
    // finds nothing.
    QJsonArray findBySource(const QString &sourceId, const QString &sourceType);
};

class PosItemTable : public SqlTable
{
public:
    explicit PosItemTable(SqlConnection &connection = posDbConnection());

    // The catalogue category of an item: CATEGORY_ID of its first POS_ITEM_CATEGORY row as decimal
    // text, empty when it has none. itemId is read as an unsigned decimal number.
    SqlResult getItemCategoryId(const QString &itemId, QString *categoryId);

    // The goods of the id (decimal text); a text that is no whole number finds none.
    QJsonArray findById(const QString &itemId);
    // Every goods row, in stored order.
    QJsonArray allItems();
};

class PosCategoryTable : public SqlTable
{
public:
    explicit PosCategoryTable(SqlConnection &connection = posDbConnection());
};

class PosItemCategoryTable : public SqlTable
{
public:
    explicit PosItemCategoryTable(SqlConnection &connection = posDbConnection());
};

// One held order as it is stored.
struct HeldOrderRow
{
    qint64 orderNumber = 0; // the number the cashier parked it under
    QString userId; // LOGIN_USER_NAME holds the cashier's user id
    QString memberContent; // the member's JSON text; null for none (NULL)
    double totalAmount = 0;
    qint64 totalCount = 0;
    QString shiftType;
    QString content; // the lines' JSON array text
};

// Held orders. The table is created when it is missing. Every value goes in bound.
class PosGuadanTable : public SqlTable
{
public:
    explicit PosGuadanTable(SqlConnection &connection = posDbConnection());

    // The orders held in a shift by a cashier (LOGIN_USER_NAME holds the user id); -1 when they
    // could not be counted.
    int countHeld(const QString &shiftType, const QString &userId);
    // Those orders, every column, by ascending number; empty when none or on failure
    // (lastResult()).
    QJsonArray heldOrders(const QString &shiftType, const QString &userId);
    // The row with that ID (none, or one).
    QJsonArray heldOrder(quint64 id);
    // Deletes the row with that ID: the rows deleted (0 or 1), -1 on failure (lastResult()).
    int removeHeld(quint64 id);
    // Stores the row unless the cashier already holds an order of that number in that shift
    // (*numberUsed is then true and nothing is stored). The test and the insert run in one
    // immediate transaction, so no two rows of one cashier and shift share a number.
    SqlResult insertHeld(const HeldOrderRow &row, bool *numberUsed);
};

class PosSalesPersonTable : public SqlTable
{
public:
    explicit PosSalesPersonTable(SqlConnection &connection = posDbConnection());
};
