// A prepared "pos.db" in the application directory (Platform::exeDirectory(), so make a TempAppDir
// first) holding the catalogue a test puts in: categories, goods linked to categories, and stored
// orders. Everything is written through the till's own table helper.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class SeededCatalogue
{
public:
    // Prepares the database; ok() tells whether that worked.
    SeededCatalogue();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // A category; parentId 0 makes a top category (PARENT_ID NULL), a negative orderIndex
    // leaves ORDER_INDEX NULL.
    bool addCategory(qint64 id, const QString &name, qint64 parentId = 0, int orderIndex = -1);
    // A goods row from POS_ITEM columns (values as text or numbers; "ID" is needed), linked to
    // the category at the given place (negative: no ORDER_INDEX).
    bool addItem(const QJsonObject &columns, qint64 categoryId, int orderIndex = -1);
    // count goods "<prefix>1".."<prefix>count" with ids firstId.., prices 1.00.., in that order.
    bool addItems(qint64 categoryId, int count, qint64 firstId, const QString &prefix);
    // A stored order waiting for upload (synced false) or uploaded.
    bool addOrder(qint64 id, bool synced, int syncCount = 0);
    // A stored order waiting for upload with its content (ORDER_CONTENT as compact JSON), stored
    // at `time` (ORDER_TIME and CREATION_TIME), of the TYPE and the sales person (0: none).
    bool addOrder(qint64 id, const QJsonObject &content, const QDateTime &time,
        const QString &type = QStringLiteral("STANDARD"), qint64 salesPersonId = 0);

    // A small shop: drinks, snacks, fruit, daily goods and more, with sub-categories, prices,
    // specifications and tags. Top category 1 ("饮料") has sub-categories 11 ("碳酸饮料", 14
    // goods) and 12 ("果汁"); the other tops have goods of their own. With pictures, two drinks
    // (ids 1003 and 1006) carry a picture that is already in the picture cache.
    bool addSampleShop(bool withPictures = false);

    // Every POS_ORDER row in stored order (objects keyed by column name, values as text), and the
    // content a row holds (its ORDER_CONTENT parsed; empty when it is no JSON object).
    static QJsonArray storedOrders();
    static QJsonObject contentOf(const QJsonObject &orderRow);

    // What "PRAGMA integrity_check" says of the application directory's pos.db, through the
    // till's own connection: "ok" when the file is sound, else SQLite's findings or error.
    static QString integrityCheck();

private:
    bool fail(const QString &what);

    QString m_error;
    qint64 m_nextLinkId = 900000;
};
