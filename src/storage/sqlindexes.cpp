/*
 * Turns arrays of IndexDefinition rows into their name list, or runs their CREATE statements one
 * by one on a connection.
 */
#include "storage/sqlindexes.h"

#include "storage/SqlConnection.h"

QStringList indexNames(const IndexDefinition *indexes, std::size_t count)
{
    QStringList names;
    for (std::size_t i = 0; i < count; ++i)
        names.append(QString::fromLatin1(indexes[i].name));
    return names;
}

SqlResult createIndexes(SqlConnection &db, const IndexDefinition *indexes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const SqlResult made = db.exec(QLatin1String(indexes[i].statement));
        // Later statements are not run after a failure.
        if (!made)
            return made.within(QString::fromLatin1(indexes[i].name));
    }
    return SqlResult();
}
