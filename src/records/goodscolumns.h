// The columns of the goods table POS_ITEM, listed once. The goods synchronisation writes a row
// from a cloud goods object by this list, the goods record is rebuilt from a row by it, the goods
// queries take their column lists from it and the item table object adds the missing columns from
// it. A column added here therefore reaches every one of them.
//
// A column's "key" is the key of the goods object: the cloud sends the good under that key and
// the goods record (ItemForRetail) keeps it under the same key.
#pragma once

#include <QVector>

enum class GoodsValue {
    Text, // UTF-8 text
    Id, // a 64-bit id: decimal text in the cloud and in the record, an integer in the row
    Real, // a decimal number
    Whole, // a whole number (a JSON number that is a 32-bit int; in a row, truncated)
    Flag, // a bool (0 or 1 in the row)
};

// When the goods synchronisation writes the column of a row.
enum class GoodsWrite {
    Never, // not from the cloud's good (installed columns, or filled afterwards)
    Key, // always; a good whose value is not a usable id is not stored at all
    Always, // always, with the empty or zero value when the key is missing or of another type
    WhenPresent, // only when the key is present and not null; else the column default applies
    WhenNotEmpty, // only when the key holds a non-empty text
    Picture, // only when the key holds a text other than "" and "0"
    Creator, // always: the logged-in user's id
    PageTime, // always: the time the page was stored
    FullPinyin, // always: the key's text, or the full pinyin of the name when it is empty
    PinyinInitials, // always: the key's text, or the pinyin initials of the name when it is empty
};

// Which readers take the column from a row (bit flags).
enum GoodsReader : unsigned {
    NoReader = 0,
    // itemFromRow: the record of an item put into the cart.
    RecordReader = 1,
    // The records of a category page (queryItemRecords): like itemFromRow, but without the pricing
    // columns and with BOTTOM_DISCOUNT.
    PageRecordReader = 2,
};

struct GoodsColumn
{
    const char *name; // column of POS_ITEM
    const char *key; // key of the goods object; null when the column has none
    GoodsValue value;
    GoodsWrite write;
    unsigned readers; // GoodsReader flags
    // Run when an older table lacks the column; null for the columns every installed table has.
    const char *upgrade;
};

// Every column of POS_ITEM, the installed ones first, then those later versions added, in the
// order they are added.
const QVector<GoodsColumn> &goodsColumns();

// The column of that name (exact, case included), or null.
const GoodsColumn *goodsColumn(const char *name);

// Names of the columns that the readers given (any of the flags) take, in table order.
QVector<const char *> goodsColumnsReadBy(unsigned readers);
