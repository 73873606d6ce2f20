// A salesperson table: tiles in a six by six table with a confirm and a back button. Nothing in the
// till opens it (the clerk picker chooses the sales clerk); its buttons are not connected, so it
// does only what any dialog does (Escape rejects it).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Sales_Class;
}

class POS_Dlg_Sales : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Sales();
    ~POS_Dlg_Sales() override;

private:
    std::unique_ptr<Ui::POS_Dlg_Sales_Class> ui;
};
