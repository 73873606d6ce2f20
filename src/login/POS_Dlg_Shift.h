// The choice of the work shift at login, for a shop that divides its day into shifts. It offers
// exactly the shifts the terminal's setting enables; exec() gives 1 when one was pressed (its code
// is then getShiftType(): "EARLY", "SWING" or "NIGHT") and 0 when the dialog was closed ("NONE").
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class POS_Dlg_Shift_Class;
}

class PosSetting;

class POS_Dlg_Shift : public QDialog
{
    Q_OBJECT

public:
    // The shifts come from the terminal record held by the application object.
    explicit POS_Dlg_Shift(QWidget *parent = nullptr);
    ~POS_Dlg_Shift() override;

    QString getShiftType() const { return shiftType; }

private slots:
    void on_btn_morning_clicked();
    void on_btn_middle_clicked();
    void on_btn_night_clicked();
    void on_btn_close_clicked();

private:
    void offerEnabledShifts(const PosSetting &setting);

    std::unique_ptr<Ui::POS_Dlg_Shift_Class> ui;
    QString shiftType = QStringLiteral("NONE");
};
