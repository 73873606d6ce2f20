// The read side of the local catalogue: categories for the category bar and the printer bindings,
// pages of a category's goods for the goods grid, and the goods of an item number for the scan.
// Rows come back as JSON objects keyed by column name with every value as text (see
// SqlStatement::rowObject), or, for the goods grid's pages and the scan, as they are read
// (GoodsRows, goodsrow.h), whose objects are the same. Categories and goods with an ORDER_INDEX
// come before those without one; within each group the engine's order holds.
//
// Every look-up runs on the calling thread's connection (posDbConnection(), SqlConnection.h) with
// statements it keeps prepared, so that a look-up costs neither a key derivation nor a prepare. On
// the GUI thread that is the long-lived connection, opened at the first look-up, opened again
// when "pos.db" has been replaced by another file (or the application directory changed), and
// closed when the application object goes (or by closeGoodsLookups).
//
// Nothing here throws: a missing or unreadable database, or a failing statement, gives an empty
// array (or the rows read before the failure), and the failure is logged.
#pragma once

#include "records/GoodsRecords.h"
#include "storage/SqlResult.h"
#include "storage/goodsrow.h"
#include "storage/posdbconnection.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QObject;

class SqlConnection;
class SqlResult;
struct sqlite3;

// POS_CATEGORY rows without parent.
QJsonArray getTopCategories();
// POS_CATEGORY rows whose PARENT_ID is the given id (0 finds no top category).
QJsonArray getChildCategories(qint64 parentId);
// One page of the goods linked to a category: ITEM_ID, ITEM_CATEGORY_ID (the category) and the
// goods columns. An offset past the end gives an empty array. The objects of readItemPage's rows.
QJsonArray queryItemRows(qint64 categoryId, int offset, int count);
// One page of the goods linked to the children of a category; ITEM_CATEGORY_ID is the link row's
// own id here, and PARENT_ID is added.
QJsonArray queryItemRowsByParent(qint64 parentCategoryId, int offset, int count);
// The same rows as they are read, for the sales screen's goods grid: its tiles read the texts
// they show, and a pressed tile's row becomes the cart's object (see goodsrow.h).
GoodsRows readItemPage(qint64 categoryId, int offset, int count);
// queryItemRows as goods records. The pricing columns are not taken over; BOTTOM_DISCOUNT is.
QVector<ItemForRetail> queryItemRecords(qint64 categoryId, int offset, int count);

// Every goods row whose item number equals `number` ignoring the case of ASCII letters (ab12 finds
// AB12; 00123 does not find 123), as ITEM_ID (the row's ID) followed by every goods column. No
// row, one row, or several when the number is not unique.
QJsonArray findItemsByNumber(const QString &number);
// The same rows as they are read, for the scan (see goodsrow.h).
GoodsRows readItemsByNumber(const QString &number);
// The statement findItemsByNumber runs; parameter: the number.
QString itemsByNumberSql();

// The goods whose item number, full pinyin (PINYIN) or pinyin initials (PY) contain `text`,
// ignoring the case of ASCII letters, as findItemsByNumber delivers them: at most `limit` rows, in
// stored order. The text is matched as it stands: "%", "_", "\" and quotes in it are plain
// characters. A limit below 1 finds nothing.
//
// On the GUI thread the search looks through the goods' search texts kept in memory, which a
// worker thread reads from "pos.db" (prepareGoodsSearch, or the first search after the goods
// changed), or which the goods synchronisation hands over at the end of its run, so the GUI thread
// never reads them all itself; until they are up to date with the goods, the search asks the
// database (LIKE), with the same answer.
QJsonArray searchItemsByText(const QString &text, int limit);
// The same without holding up the GUI thread while the search texts are not read yet (a till just
// started on a large catalogue): the database is then asked on a worker thread, and `found` gets
// the rows on the GUI thread once they are there, unless `context` went first; the reading of the
// texts is started meanwhile. Otherwise (texts up to date, or another thread) `found` is called
// before the return. Returns whether it was.
bool searchItemsByText(const QString &text, int limit, QObject *context,
    const std::function<void(const QJsonArray &rows)> &found);
// Has a worker read the search texts unless they are up to date (GUI thread; elsewhere nothing):
// at start, and after the goods synchronisation.
void prepareGoodsSearch();
// Whether a search on the GUI thread now would use the texts kept in memory.
bool isGoodsSearchReady();
// Waits until no reading of the search texts and no search on a worker is under way (tests,
// benchmarks); the rows of such a search still come through the GUI thread's event loop.
void waitForGoodsSearch();
// Every writer of goods rows calls this before its first write of a transaction and again after
// its commit or roll-back: texts read in between are not taken for the goods as they stand. Writes
// of other tables keep the texts in use (they are read again in the background meanwhile).
void noteGoodsWritten();
// Reads the search texts on a goods writer's own connection, right after its last commit (no
// transaction open), and hands them to the GUI thread's search, which takes them over while no
// goods were written since. False when they could not be read (logged); the search then reads
// them itself.
bool handOverGoodsSearch(SqlConnection &db);

// The search texts a goods writer gathers on its own connection after each of its commits, so
// that the hand-over at the end of its run (handOverGoodsSearch's) reads only the rows written
// since the last one. A row whose id comes again (replaced), rows that went, or a failed reading
// have the hand-over read the texts whole instead. One writer's, used on one thread at a time.
class GoodsSearchGatherer
{
public:
    GoodsSearchGatherer();
    ~GoodsSearchGatherer();
    GoodsSearchGatherer(const GoodsSearchGatherer &) = delete;
    GoodsSearchGatherer &operator=(const GoodsSearchGatherer &) = delete;

    // Forgets what was gathered (the goods were deleted, or the connection goes).
    void clear();
    // Reads the texts of the rows added since the last reading. No transaction open.
    void gather(SqlConnection &db);
    // Gathers what is new and hands the texts over, as handOverGoodsSearch does; then starts
    // afresh. False when they could not be read (logged).
    bool handOver(SqlConnection &db);

private:
    void clearKeepingBroken();

    struct Private;
    std::unique_ptr<Private> d;
};
// The statement searchItemsByText runs; parameters: the LIKE pattern (escaped with "\") and the
// limit.
QString itemsByTextSql();
// The LIKE pattern that finds `text` anywhere in a value, its wildcards escaped with "\".
QString containsPattern(const QString &text);

// The shelf-label search: goods whose NUMBER is LIKE "%numberText%" and whose NAME is LIKE
// "%nameText%" (the texts bound as values; LIKE's own "%" and "_" in them keep their meaning), so
// rows with a NULL NUMBER or NAME never match. countLabelGoods gives how many; findLabelGoods one
// page of them as whole POS_ITEM rows, those with an ORDER_INDEX first. The result says whether
// the database could be read.
SqlResult countLabelGoods(const QString &numberText, const QString &nameText, qint64 *count);
SqlResult findLabelGoods(const QString &numberText, const QString &nameText, qint64 offset,
    qint64 limit, QJsonArray *rows);

// Closes the calling thread's connection, which the look-ups use; the next look-up opens it again.
void closeGoodsLookups();
// The handle of the calling thread's look-up connection as it stands, null when none is open (for
// tests).
sqlite3 *goodsLookupConnection();

// The indexes the goods queries and the goods synchronisation need, as their names.
QStringList goodsIndexNames();
// Creates the missing goods indexes inside the caller's transaction (start-up prepares the whole
// schema in one). Before the unique index on the goods ids is made, rows that repeat an id are
// deleted, keeping the newest row of each id (the one stored last); how many went is logged. A
// failed statement is the result (logged).
SqlResult createGoodsIndexes(SqlConnection &db);
// The same in a transaction of its own on the given connection; nothing is changed when it fails.
SqlResult ensureGoodsIndexes(SqlConnection &db);

// The goods-page statements; parameters: category id (or parent category id), offset, count.
extern const QString ITEMS_BY_PARENT_CATEGORY_SQL;
extern const QString ITEMS_BY_CATEGORY_SQL;
