/*
 * Holds the one table of POS_ITEM columns as a function-local static, built on the first call to
 * goodsColumns and shared for the rest of the run, and answers two questions about it. goodsColumn
 * finds an entry by exact name with a linear scan. goodsColumnsReadBy lists, in table order, the
 * names whose reader bits overlap a given mask. Entries keep the table order: the installed
 * columns first, then the added ones in the order they were added. The position of a new entry
 * therefore decides where readers list it.
 */
#include "records/goodscolumns.h"

#include <cstring>

namespace {

// Mask of both readers: an entry carrying it is listed by goodsColumnsReadBy for RecordReader, for
// PageRecordReader and for both together.
constexpr unsigned BOTH = RecordReader | PageRecordReader;

using V = GoodsValue;
using W = GoodsWrite;

} // namespace

const QVector<GoodsColumn> &goodsColumns()
{
    // Initialised once, on the first call, and never changed afterwards, so pointers and
    // references into it stay valid until the program ends. The readers differ for a few columns:
    // BOTTOM_DISCOUNT is read only by PageRecordReader, the three PRICING_ columns only by
    // RecordReader, and the NoReader columns by neither.
    static const QVector<GoodsColumn> columns = {
        // Installed with the table.
        { "ID", "id", V::Id, W::Key, NoReader, nullptr },
        { "NAME", "name", V::Text, W::Always, BOTH, nullptr },
        { "NUMBER", "number", V::Text, W::Always, BOTH, nullptr },
        { "SHORT_NAME", "shortName", V::Text, W::Always, BOTH, nullptr },
        { "UNIT_PRICE", "retailPrice", V::Real, W::Always, BOTH, nullptr },
        { "IS_ACTIVE", "isActive", V::Flag, W::Always, NoReader, nullptr },
        // Filled by picture id after the page is stored.
        { "PICTURE_URL", "pictureUrl", V::Text, W::Never, BOTH, nullptr },
        { "SPECIFICATION", nullptr, V::Text, W::Never, NoReader, nullptr },
        { "IS_DELETED", nullptr, V::Flag, W::Never, NoReader, nullptr },
        { "CREATED_BY", nullptr, V::Id, W::Creator, NoReader, nullptr },
        { "CREATION_TIME", nullptr, V::Text, W::PageTime, NoReader, nullptr },

        // Added by later versions, in this order.
        { "ORDER_INDEX", nullptr, V::Whole, W::Never, NoReader,
            "alter table POS_ITEM add column ORDER_INDEX BIGINT ;" },
        { "PRODUCT_ID", "productId", V::Id, W::Always, BOTH,
            "alter table POS_ITEM add column PRODUCT_ID BIGINT default 0 ;" },
        { "UOM", "uom", V::Text, W::Always, BOTH,
            "alter table POS_ITEM add column UOM CHAR(16) ;" },
        { "PINYIN", "pinyin", V::Text, W::FullPinyin, NoReader,
            "alter table POS_ITEM add column PINYIN CHAR(500) ;" },
        { "PY", "py", V::Text, W::PinyinInitials, NoReader,
            "alter table POS_ITEM add column PY CHAR(500) ;" },
        { "TAGCOLOR", "tagColor", V::Text, W::Always, BOTH,
            "alter table POS_ITEM add column TAGCOLOR CHAR(100) ;" },
        { "TAGWORD", "tagWord", V::Text, W::Always, BOTH,
            "alter table POS_ITEM add column TAGWORD CHAR(100) ;" },
        { "PICTURE_ID", "pictureId", V::Text, W::Picture, BOTH,
            "alter table POS_ITEM add column PICTURE_ID BIGINT ;" },
        { "TAGWORDBACKCOLOR", "tagWordBackColor", V::Text, W::Always, BOTH,
            "alter table POS_ITEM add column TAGWORDBACKCOLOR CHAR(100) ;" },
        { "MEMBER_PRICE1", "memberPrice1", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column [MEMBER_PRICE1] DOUBLE(0, 5);" },
        { "MEMBER_PRICE2", "memberPrice2", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column [MEMBER_PRICE2] DOUBLE(0, 5);" },
        { "MEMBER_PRICE3", "memberPrice3", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column [MEMBER_PRICE3] DOUBLE(0, 5);" },
        { "MEMBER_PRICE4", "memberPrice4", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column [MEMBER_PRICE4] DOUBLE(0, 5);" },
        { "MEMBER_PRICE5", "memberPrice5", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column [MEMBER_PRICE5] DOUBLE(0, 5);" },
        { "SPEC_CODE", "specCode", V::Text, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column SPEC_CODE CHAR(100)" },
        { "SPEC_NAME", "specName", V::Text, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column SPEC_NAME CHAR(100)" },
        { "MIX_BUY_AMOUNT", "mixBuyAmount", V::Real, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column MIX_BUY_AMOUNT DOUBLE(0, 5)" },
        { "MIX_BUY_POINT", "mixBuyPoint", V::Whole, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column MIX_BUY_POINT DOUBLE(0, 5)" },
        { "POINT_BUY_VALUE", "pointBuyValue", V::Whole, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column POINT_BUY_VALUE DOUBLE(0, 5)" },
        { "ENABLE_AMOUNT_BUY", "enableAmountBuy", V::Flag, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column ENABLE_AMOUNT_BUY BOOLEAN DEFAULT 1" },
        { "ENABLE_POINT_BUY", "enablePointBuy", V::Flag, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column ENABLE_POINT_BUY BOOLEAN DEFAULT 0" },
        { "ENABLE_MIX_BUY", "enableMixBuy", V::Flag, W::WhenPresent, BOTH,
            "alter table POS_ITEM add column ENABLE_MIX_BUY BOOLEAN DEFAULT 0" },
        { "BOTTOM_DISCOUNT", "bottomDiscount", V::Real, W::WhenPresent, PageRecordReader,
            "alter table POS_ITEM add column BOTTOM_DISCOUNT DOUBLE(0, 5)" },
        { "PLACE_OF_ORIGIN", "placeOfOrigin", V::Text, W::WhenPresent, NoReader,
            "alter table POS_ITEM add column PLACE_OF_ORIGIN CHAR(100)" },
        { "BRAND_NAME", "brandName", V::Text, W::WhenPresent, NoReader,
            "alter table POS_ITEM add column BRAND_NAME CHAR(100)" },
        { "PRICING_METHOD", "pricingMethod", V::Text, W::WhenNotEmpty, RecordReader,
            "alter table POS_ITEM add column PRICING_METHOD CHAR(100)" },
        { "PRICING_QOM", "pricingQom", V::Real, W::WhenPresent, RecordReader,
            "alter table POS_ITEM add column PRICING_QOM DOUBLE(0, 5)" },
        { "PRICING_UOM", "pricingUom", V::Text, W::WhenNotEmpty, RecordReader,
            "alter table POS_ITEM add column PRICING_UOM CHAR(100)" },
    };
    return columns;
}

// Compares with strcmp, so name must not be null and case counts: "py" finds nothing, while "PY"
// finds the initials column. The column names are all distinct, so at most one entry matches.
const GoodsColumn *goodsColumn(const char *name)
{
    for (const GoodsColumn &column : goodsColumns()) {
        if (std::strcmp(column.name, name) == 0)
            return &column;
    }
    // Reached for any name not in the table, so callers must check before dereferencing.
    return nullptr;
}

// Selects by the bitwise and of each entry's readers with the mask. Example: RecordReader (1)
// lists NAME (readers 3) and PRICING_UOM (1) but not BOTTOM_DISCOUNT (2). A mask of 3 lists all
// three. A mask of 0 lists nothing, so NoReader columns are never listed.
QVector<const char *> goodsColumnsReadBy(unsigned readers)
{
    QVector<const char *> names;
    for (const GoodsColumn &column : goodsColumns()) {
        if (column.readers & readers)
            names.append(column.name);
    }
    return names;
}
