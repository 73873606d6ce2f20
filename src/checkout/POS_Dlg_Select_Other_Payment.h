// The choice among the shop's capital accounts of type "OTHER", the given account shown chosen.
#pragma once

#include "checkout/POS_Dlg_Select.h"
#include "records/TerminalRecords.h"

class POS_Dlg_Select_Other_Payment : public POS_Dlg_Select
{
public:
    explicit POS_Dlg_Select_Other_Payment(const CapitalAccount &current, QWidget *parent = nullptr);
    ~POS_Dlg_Select_Other_Payment() override;

    // The chosen account; a record without keys when none is chosen.
    CapitalAccount getCheckedCapitalAccount() const;

private:
    CapitalAccount current;
};
