// The indexes the till makes at start over its own tables: a name and the CREATE statement of
// each, run in the caller's transaction.
#pragma once

#include "storage/SqlResult.h"

#include <QStringList>

#include <cstddef>

class SqlConnection;

struct IndexDefinition
{
    const char *name;
    const char *statement;
};

QStringList indexNames(const IndexDefinition *indexes, std::size_t count);
// Runs the statements in order; the first that fails stops it and is the result (named after
// its index).
SqlResult createIndexes(SqlConnection &db, const IndexDefinition *indexes, std::size_t count);

template<std::size_t N> QStringList indexNames(const IndexDefinition (&indexes)[N])
{
    return indexNames(indexes, N);
}

template<std::size_t N>
SqlResult createIndexes(SqlConnection &db, const IndexDefinition (&indexes)[N])
{
    return createIndexes(db, indexes, N);
}
