// The reads behind the sales-by-time report: the catalogue's choices for its filters, the category
// name of every linked item, and the stored content of the orders of a time range. Each runs on the
// connection it is given (a report's worker passes its own thread's) and never throws: the result
// tells whether the answer is whole.
#pragma once

#include "core/daybounds.h"
#include "storage/SqlResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class SqlConnection;

// One catalogue row as a filter offers it: ID as decimal text ("0" when NULL), NAME ("" when NULL).
struct CatalogueChoice
{
    QString id;
    QString name;
};

// The rows of POS_ITEM, in stored order.
SqlResult readItemChoices(SqlConnection &db, QVector<CatalogueChoice> *choices);
// The rows of POS_CATEGORY, in stored order.
SqlResult readCategoryChoices(SqlConnection &db, QVector<CatalogueChoice> *choices);

// Item id (as text) to the name of its category from every POS_ITEM_CATEGORY link; the name is
// empty when the link's category does not exist. A later link of the same item replaces an earlier
// one.
SqlResult readItemCategoryNames(SqlConnection &db, QHash<QString, QString> *names);

// Hands the ORDER_CONTENT of every stored order whose ORDER_TIME lies on the days to `take`,
// newest first, one at a time (a month of orders is never held at once).
SqlResult forEachOrderContent(SqlConnection &db, const DayBounds &days,
    const std::function<void(const QByteArray &content)> &take);
// The statement it runs; parameters: the days' start and end.
extern const QString ORDER_CONTENTS_BETWEEN_SQL;

// The rowids of the same orders, in the same order, of one sales person (SALES_PERSON_ID) when
// salesPersonId is not 0: from the order-time index alone when no sales person is given, so a
// month's list costs no reading of the contents. The statements; parameters: the days' start and
// end, and the sales person's id.
SqlResult readOrderRowids(
    SqlConnection &db, const DayBounds &days, quint64 salesPersonId, QVector<qint64> *rowids);
extern const QString ORDER_ROWIDS_BETWEEN_SQL;
extern const QString ORDER_ROWIDS_OF_SALES_PERSON_BETWEEN_SQL;
// The ORDER_CONTENT of the order of that rowid; empty when there is none (or it is NULL).
SqlResult readOrderContent(SqlConnection &db, qint64 rowid, QByteArray *content);
