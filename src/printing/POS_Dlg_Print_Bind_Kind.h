// The goods-category binding dialog: ticks which categories belong to a kitchen printer or to
// label printing. Big classes (categories without a parent) on the left, the sub classes of the
// selected big class on the right. It edits only the list of bound category ids given to it; the
// caller reads boundIds() after exec() returned 1 and stores them.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <memory>

namespace Ui {
class POS_Dlg_Print_Bind_Kind;
}

class QListWidget;
class QPushButton;

class POS_Dlg_Print_Bind_Kind : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Print_Bind_Kind(const QStringList &boundIds, QWidget *parent = nullptr);
    ~POS_Dlg_Print_Bind_Kind() override;

    // The bound ids as edited: ids ticked since are added at the front, unticked ones removed;
    // ids of categories the dialog never showed are kept.
    QStringList boundIds() const { return m_boundIds; }

private slots:
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    void slot_sub_class_btn_check_toggled(bool checked);
    void slot_sub_class_btn_text_clicked();
    void slot_big_class_btn_check_toggled(bool checked);
    void slot_big_class_btn_text_clicked();

private:
    void fillCategoryList(QListWidget *list, const QJsonArray &categories);
    QPushButton *makeCategoryRow(const QJsonObject &category, bool ticked, bool isBigClass);
    void collectChecks(QListWidget *list);
    void uncheckAllRows(QListWidget *list);
    bool noneChecked(QListWidget *list) const;
    void selectBigClass(QPushButton *textButton);

    std::unique_ptr<Ui::POS_Dlg_Print_Bind_Kind> ui;
    QStringList m_boundIds;
};
