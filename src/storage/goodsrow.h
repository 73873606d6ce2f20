// A goods row as a look-up reads it from its statement: the values of the selected columns copied
// in one piece, and turned into Qt texts only for the columns a caller asks for. Making a JSON
// object of thirty text values costs many times what SQLite takes to find and read the row, so the
// look-ups of the sales screen (a category page for the goods grid, a scanned number) hand over
// these rows: the grid's tiles read the few texts they show, and only the row put into the cart is
// made into an object. A row is cheap to copy (the names are shared) and can sit in a QVariant.
//
// Values read as SqlStatement::rowObject gives them: integers as digits, reals with five decimals,
// texts as they are; a NULL (or blob) column has no value.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <memory>

class SqlStatement;

class GoodsRow
{
public:
    GoodsRow() = default;
    // The current row of `statement`, whose column names are `names` (shared by its rows).
    GoodsRow(const SqlStatement &statement, std::shared_ptr<const QVector<QByteArray>> names);
    // A row given as an object of texts, as rowObject makes them (the search's rows): its members
    // in key order, strings as texts; numbers and booleans as their text, other members without
    // value. object() gives such an object back unchanged.
    explicit GoodsRow(const QJsonObject &row);

    // No columns at all (a row read from nothing).
    bool isEmpty() const { return !m_names || m_names->isEmpty(); }
    // Whether the column (by its name in the statement, an alias where it gives one) has a value.
    bool has(const char *column) const;
    // The column's value as text; a null QString when it has none.
    QString text(const char *column) const;
    // The whole row as rowObject gives it.
    QJsonObject object() const;

private:
    // Where the column's value starts in m_values, -1 when the statement has no such column.
    int find(const char *column) const;
    QString valueText(int at) const;

    std::shared_ptr<const QVector<QByteArray>> m_names;
    // Per column, in statement order: a type byte ('i' integer, 'r' real: 8 bytes follow; 't'
    // text: a 4-byte length and the UTF-8 bytes follow; 'n' no value).
    QByteArray m_values;
};

Q_DECLARE_METATYPE(GoodsRow)

using GoodsRows = QVector<GoodsRow>;

// The objects of the rows, in order.
QJsonArray goodsRowObjects(const GoodsRows &rows);
