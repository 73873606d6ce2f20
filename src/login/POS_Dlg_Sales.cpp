/*
 * Only builds the form; the dialog adds no behaviour of its own.
 */
#include "login/POS_Dlg_Sales.h"

#include "ui_POS_Dlg_Sales.h"

POS_Dlg_Sales::POS_Dlg_Sales()
    : ui(new Ui::POS_Dlg_Sales_Class)
{
    ui->setupUi(this);
}

POS_Dlg_Sales::~POS_Dlg_Sales() = default;
