// The takeaway settings' chooser: one toggle button per delivery platform that has a capital
// account in the terminal record (several may be chosen), and the goods item booked as the packing
// fee of takeaway orders, picked from an editable, searchable list of all goods.
#pragma once

#include "checkout/POS_Dlg_Select.h"

class QComboBox;

class POS_Dlg_Select_FM_Channel : public POS_Dlg_Select
{
public:
    // codes: the platform codes shown chosen; packingFeeItemId: the goods id shown current.
    POS_Dlg_Select_FM_Channel(
        const QStringList &codes, const QString &packingFeeItemId, QWidget *parent = nullptr);
    ~POS_Dlg_Select_FM_Channel() override;

    // The id of the goods the list shows; empty when the text typed names no entry exactly.
    QString getPackingFeeItemId() const;

    // The platforms offered, in order.
    static const QStringList PLATFORM_CODES;

private:
    QComboBox *comboBox;
};
