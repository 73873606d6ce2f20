// Print layout of one receipt or kitchen-ticket printer, as kept in the POS settings ("mainPrint"
// and each element of "secondPrintsList"). Every member is optional; a missing one reads as its
// default and the slip layouts then use their own.
#pragma once

#include "records/ApiObject.h"

class PrintConfig : public ApiObject
{
public:
    POS_API_OBJECT(PrintConfig)
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_LIST_FIELD(CategoryIdList, "categoryIdList")
    POS_TEXT_FIELD(FontFamily, "fontFamily")
    POS_NUMBER_FIELD(FontSzie, "fontSzie") // the key is spelt so in stored files
    POS_INT_FIELD(Width, "width") // millimetres; 0 adapts to the printer's page
    POS_NUMBER_FIELD(Offset, "offset")
};
