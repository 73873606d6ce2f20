// Points payment: part of a member's order paid with the member's points under the shop's rule (so
// many points for so much money, at most a share of the amount due, whole rule units only). Opens
// proposing the most points the order allows; the keypad, shown while the points field has the
// focus, edits the entry and the money value follows it. "完成" checks the entry and accepts (1);
// the second "取消" or Escape cancels (-1). A rule that cannot be applied (a unit worth less than
// one fen, fewer than one point per unit) is refused as soon as the dialog shows, which ends it
// with -1. The caller books getPointAmount for getUsedPoints.
#pragma once

#include "payment/pointsrule.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Payment_Point_Class;
}

class POS_Dlg_Payment_Point : public QDialog
{
    Q_OBJECT

public:
    // balance: the member's spendable points, a whole number (shown as given); due: the amount
    // still due; ruleAmount: the money of one rule unit; rulePoints: points per rule unit;
    // maxPercent: the largest share of the amount due, in percent.
    POS_Dlg_Payment_Point(const QString &balance, Money due, Money ruleAmount,
        const QString &rulePoints, const QString &maxPercent, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Point() override;

    // The points used, as the field shows them (a whole number once accepted).
    QString getUsedPoints() const;
    // Their money value, as computed for the entry and shown.
    Money getPointAmount() const { return pointAmount; }

private slots:
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();
    void on_btn_enter_clicked();
    void on_btn_finish_clicked();
    void on_btn_cancel_2_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void inputKey(const QString &key);
    void showValueOfEntry();
    void showPointAmount(Money amount);
    void refuseRule();

    PointsRule rule;
    Money maxAmount;
    Money pointAmount;
    bool replaceOnNextKey = true;
    bool ruleRefusalQueued = false;
    std::unique_ptr<Ui::POS_Dlg_Payment_Point_Class> ui;
};
