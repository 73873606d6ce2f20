// "打印标签", the order-line label designer: a true-scale preview of the label on which the three
// sample texts (name, price, remark) are dragged to their places, with the font, the font size, a
// horizontal offset and the label's width and height in millimetres. One preview pixel is one
// printer unit of the label printer at screen resolution. The caller reads config() after exec()
// returned 1 and stores it; "name" and "categoryIdList" pass through untouched.
#pragma once

#include "config/LabelPrintConfig.h"

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <memory>

namespace Ui {
class POS_Dlg_Label_Print2_Class;
}

class QLabel;

// Where a dragged text of that size lands in a preview of that size: a negative x or y becomes 0,
// then a right or bottom edge past the preview is pulled back inside. A text larger than the
// preview ends up at a negative coordinate.
QPoint keepInsidePreview(QPoint position, const QSize &text, const QSize &preview);

class POS_Dlg_Label_Print2 : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Label_Print2(const LabelPrintConfig &config, QWidget *parent = nullptr);
    ~POS_Dlg_Label_Print2() override;

    // The record as saved; the record as given until 保存 is pressed.
    LabelPrintConfig config() const { return m_config; }

    // Drags the three preview texts; never consumes an event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_ledt_width_textChanged(const QString &text);
    void on_ledt_height_textChanged(const QString &text);
    void on_spinBox_printFontSize_valueChanged(int value);
    void on_fontComboBox_printFontFamily_currentFontChanged(const QFont &font);
    void on_btn_save_clicked();
    void on_btn_cancel_clicked();

private:
    void sizePreview(const QString &widthText, const QString &heightText);
    void setTextsFont(const QFont &font);

    std::unique_ptr<Ui::POS_Dlg_Label_Print2_Class> ui;
    LabelPrintConfig m_config;
};
