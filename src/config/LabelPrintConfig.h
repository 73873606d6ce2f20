// The goods-label printer's settings ("nativeLabelPrint" of the POS settings): the printer, the
// categories whose order lines get a label, and the label layout set in the label designer. It
// shares the printer and font members of PrintConfig and adds the label's height and the positions
// of its three texts (preview pixels, which are printer units at screen resolution).
#pragma once

#include "config/PrintConfig.h"

class LabelPrintConfig : public PrintConfig
{
public:
    explicit LabelPrintConfig(const QString &text = QString())
        : PrintConfig(text)
    { }
    LabelPrintConfig(const QJsonObject &object)
        : PrintConfig(object)
    { }

    POS_INT_FIELD(Height, "height") // millimetres
    POS_INT_FIELD(ItemNameLeft, "itemNameLeft")
    POS_INT_FIELD(ItemNameTop, "itemNameTop")
    POS_INT_FIELD(ItemPriceLeft, "itemPriceLeft")
    POS_INT_FIELD(ItemPriceTop, "itemPriceTop")
    POS_INT_FIELD(ItemRemarkLeft, "itemRemarkLeft")
    POS_INT_FIELD(ItemRemarkTop, "itemRemarkTop")
};
