// The number pad: up to three caption lines over a large display and a block of digit keys. The
// mode (1 to 8) decides which texts the entry may hold; every key is checked before it enters, so
// Enter returns what is shown without a further check. Without a parent the pad is a modal window:
// exec() gives 1 on Enter (or the walk-in key of mode 1) and -1 on Cancel, Escape or close. With a
// parent it is a panel inside it that reports through sign_confirm and sign_cancel instead.
#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <memory>

class QLineEdit;

namespace Ui {
class POS_Dlg_Keyboard2_Class;
}

class POS_Dlg_Keyboard2 : public QDialog
{
    Q_OBJECT

public:
    // prompt is kept for callers but not shown. target, when given, is the line the keys edit
    // instead of the pad's own display.
    explicit POS_Dlg_Keyboard2(int mode, QWidget *parent = nullptr,
        const QString &caption1 = QString(), const QString &caption2 = QString(),
        const QString &caption3 = QString(), const QString &prompt = QString(),
        QLineEdit *target = nullptr);
    ~POS_Dlg_Keyboard2() override;

    // Presets the entry; the first-key rule is not changed, so keys are appended to it.
    void setText(const QString &text);
    // Offers a text selected (a remembered held-order number): Enter takes it as it is, the first
    // key starts a new entry in its place and backspace or 清零 drop it.
    void offerText(const QString &text);
    QString text() const;

signals:
    void sign_cancel();
    void sign_confirm(QString str);
    void sign_showNum(QString str);

public slots:
    // Closing the window counts as Cancel.
    void reject() override;
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();
    void on_btn_num00_clicked();
    void on_btn_num0_clicked();
    void on_btn_num1_clicked();
    void on_btn_num2_clicked();
    void on_btn_num3_clicked();
    void on_btn_num4_clicked();
    void on_btn_num5_clicked();
    void on_btn_num6_clicked();
    void on_btn_num7_clicked();
    void on_btn_num8_clicked();
    void on_btn_num9_clicked();
    void on_btn_dot_clicked();
    void on_btn_enter_clicked();
    void on_ldt_show_textChanged(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void inputKey(const QString &key);
    // Drops the selected part of the entry; an entry left empty starts again at "0".
    void dropSelection();
    bool passes(const QString &candidate) const;
    // Modes whose first key replaces the initial "0" whatever it is (codes rather than numbers).
    bool firstKeyReplacesZero() const;

    QLineEdit *m_entry = nullptr;
    bool entryStarted = false;
    QRegularExpression m_pattern;
    int m_mode = 0;
    std::unique_ptr<Ui::POS_Dlg_Keyboard2_Class> ui;
};
