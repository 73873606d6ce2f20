// "小票打印设置": edits the font, font size, paper width and horizontal offset of one receipt or
// kitchen printer's settings record. The caller reads config() after exec() returned 1 and stores
// it; this dialog writes no file. Keys it does not edit ("name", "categoryIdList") pass through.
#pragma once

#include "config/PrintConfig.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Setting_Print;
}

class POS_Dlg_Setting_Print : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Setting_Print(const PrintConfig &config, QWidget *parent = nullptr);
    ~POS_Dlg_Setting_Print() override;

    // The record with the dialog's values: the chosen family, the font size, the paper width in
    // millimetres (0 for "自适应" or any text that is not a whole number of at least 0) and the
    // offset.
    PrintConfig config();

protected slots:
    void on_btn_save_clicked();
    void on_btn_cancel_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Setting_Print> ui;
    PrintConfig m_config;
};
