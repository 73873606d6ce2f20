/*
 * Shows one printer record in the dialog's controls and writes them back on request. The
 * constructor clamps the stored values and selects them. config() reads the controls into the kept
 * record on each call, so it returns whatever the user left, even after a cancel.
 */
#include "printing/POS_Dlg_Setting_Print.h"

#include "ui_POS_Dlg_Setting_Print.h"

POS_Dlg_Setting_Print::POS_Dlg_Setting_Print(const PrintConfig &config, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Setting_Print)
    , m_config(config)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    ui->spinBox_printFontSize->setRange(8, 20);
    ui->spinBox_printPaperOffset->setRange(-99, 99);
    ui->comboBox_printPaperWidth->clear();
    // The first choice stands for an automatic width and is stored as 0.
    ui->comboBox_printPaperWidth->addItems(
        { QStringLiteral("自适应"), QStringLiteral("58"), QStringLiteral("80") });

    // A family the box does not offer leaves its first choice.
    const int family = ui->fontComboBox_printFontFamily->findText(m_config.getFontFamily());
    if (family >= 0)
        ui->fontComboBox_printFontFamily->setCurrentIndex(family);
    // Stored values outside the ranges show as the nearest end of the range.
    ui->spinBox_printFontSize->setValue(int(qBound(8.0, m_config.getFontSzie(), 20.0)));
    // A width of 0 leaves the first choice shown; any other width not in the list, say 76, is put
    // in as edit text.
    const int width = m_config.getWidth();
    if (width != 0) {
        const QString widthText = QString::number(width);
        const int item = ui->comboBox_printPaperWidth->findText(widthText);
        if (item >= 0)
            ui->comboBox_printPaperWidth->setCurrentIndex(item);
        else
            ui->comboBox_printPaperWidth->setEditText(widthText);
    }
    ui->spinBox_printPaperOffset->setValue(int(qBound(-99.0, m_config.getOffset(), 99.0)));
}

POS_Dlg_Setting_Print::~POS_Dlg_Setting_Print() = default;

PrintConfig POS_Dlg_Setting_Print::config()
{
    m_config.setFontFamily(ui->fontComboBox_printFontFamily->currentText());
    m_config.setFontSzie(ui->spinBox_printFontSize->value());
    bool ok = false;
    // The first choice is not a number, so it gives 0 here; "72" gives 72.
    const int width = ui->comboBox_printPaperWidth->currentText().toInt(&ok, 10);
    // A negative width would print every slip zero pixels wide.
    m_config.setWidth(ok && width > 0 ? width : 0);
    m_config.setOffset(ui->spinBox_printPaperOffset->value());
    return m_config;
}

void POS_Dlg_Setting_Print::on_btn_save_clicked()
{
    done(1);
}

void POS_Dlg_Setting_Print::on_btn_cancel_clicked()
{
    done(0);
}
