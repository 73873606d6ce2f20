// The order-channel choice of checkout: one button per channel of the terminal record, the given
// channel shown chosen.
#pragma once

#include "checkout/POS_Dlg_Select.h"
#include "records/TerminalRecords.h"

class POS_Dlg_Select_OrderChannel : public POS_Dlg_Select
{
public:
    // current is shown chosen when a listed channel has its "id" text (an absent "id" is empty
    // text, so a channel without "id" matches an empty current).
    explicit POS_Dlg_Select_OrderChannel(const OrderChannel &current, QWidget *parent = nullptr);
    ~POS_Dlg_Select_OrderChannel() override;

    // The chosen channel; a record without keys when none is chosen.
    OrderChannel getCheckedOrderChannel() const;

private:
    OrderChannel current;
};
