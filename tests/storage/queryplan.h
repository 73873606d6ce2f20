// The plan SQLite makes for a statement, for the tests that hold a look-up to its index.
#pragma once

#include "storage/SqlConnection.h"

#include <QStringList>

// One line per step of the plan; a failure to plan is the last line, "error: ...".
inline QStringList queryPlan(SqlConnection &db, const QString &sql)
{
    QStringList steps;
    SqlStatement plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (plan.next())
        steps.append(plan.text(3));
    if (!plan.result())
        steps.append(QStringLiteral("error: ") + plan.result().message());
    return steps;
}
