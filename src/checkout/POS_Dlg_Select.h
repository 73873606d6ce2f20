// A modal chooser: one large checkable button per entry, five to a row, for picking one entry
// (single choice, where touching the chosen button again leaves none chosen) or several (multiple
// choice). Each button carries its entry as a JSON value in the property "PROPERTY_JSONOBJECT", so
// the choice is read back from the buttons alone. Built on the caller's stack and run with exec():
// 1 after 确定, -1 after 返回 or the close button, 0 after Escape; callers act only on 1.
#pragma once

#include <QDialog>
#include <QJsonValue>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QPushButton;

namespace Ui {
class POS_Dlg_Select_Class;
}

class POS_Dlg_Select : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Select(const QString &title, bool multiSelect, QWidget *parent = nullptr);
    ~POS_Dlg_Select() override;

    // Adds one chooser button in the next grid cell, with text elided to the button and shown in
    // full as tool tip.
    QPushButton *createButton(const QString &text, const QJsonValue &value, bool checked);
    // The string values of the checked buttons in grid order (a value that is no JSON string gives
    // an empty text).
    QStringList getCheckedObjects() const;
    void setMultiSelect(bool value);

protected:
    // The value of the first checked button in grid order; undefined when none is checked.
    QJsonValue firstCheckedValue() const;

    std::unique_ptr<Ui::POS_Dlg_Select_Class> ui;
    QButtonGroup *group;
    bool multiSelect;

private slots:
    void on_btn_close_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();
    void slot_btn_item_pressed();
    void slot_btn_item_released();

private:
    QList<QPushButton *> checkedButtons() const;
};
