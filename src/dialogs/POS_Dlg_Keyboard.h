// Floating on-screen keyboard for tills with a touch screen and no physical keyboard. It types into
// whatever field holds the keyboard focus and never takes the focus itself. When not in use it
// shrinks to a draggable 60 x 60 icon; a tap on the icon opens it again.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <memory>

namespace Ui {
class POS_Dlg_Keyboard_Class;
}

class POS_Dlg_Keyboard : public QDialog
{
    Q_OBJECT

public:
    // Starts on the number page when `numberPage` is true, on the letter page otherwise; ends
    // collapsed to the icon and not yet shown.
    explicit POS_Dlg_Keyboard(bool numberPage, QWidget *parent = nullptr);
    ~POS_Dlg_Keyboard() override;

    // Scale of the keyboard on a desktop of this size and logical horizontal DPI: a desktop exactly
    // 1024 wide or exactly 768 high (the usual till screens) gets 0.8, any other DPI / 96.
    static double screenFactorFor(const QSize &desktopSize, int logicalDpiX);
    // The factor of the desktop the program runs on, read afresh at every call.
    static double getScreenFactor();
    // Window size of a page at a screen factor (whole pixels, truncated).
    static QSize pageSize(bool numberPage, double factor);

    // Places the key bubble centred above `key` with the key's caption, and shows it.
    void showPressedKey(QObject *key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void slot_menu_exit();
    void on_btn_A_pressed();
    void on_btn_A_released();
    void on_btn_S_pressed();
    void on_btn_S_released();
    void on_btn_D_pressed();
    void on_btn_D_released();
    void on_btn_F_pressed();
    void on_btn_F_released();
    void on_btn_G_pressed();
    void on_btn_G_released();
    void on_btn_H_pressed();
    void on_btn_H_released();
    void on_btn_J_pressed();
    void on_btn_J_released();
    void on_btn_K_pressed();
    void on_btn_K_released();
    void on_btn_L_pressed();
    void on_btn_L_released();
    void on_btn_Z_pressed();
    void on_btn_Z_released();
    void on_btn_X_pressed();
    void on_btn_X_released();
    void on_btn_C_pressed();
    void on_btn_C_released();
    void on_btn_V_pressed();
    void on_btn_V_released();
    void on_btn_B_pressed();
    void on_btn_B_released();
    void on_btn_N_pressed();
    void on_btn_N_released();
    void on_btn_M_pressed();
    void on_btn_M_released();
    void on_btn_Q_pressed();
    void on_btn_Q_released();
    void on_btn_W_pressed();
    void on_btn_W_released();
    void on_btn_E_pressed();
    void on_btn_E_released();
    void on_btn_R_pressed();
    void on_btn_R_released();
    void on_btn_T_pressed();
    void on_btn_T_released();
    void on_btn_Y_pressed();
    void on_btn_Y_released();
    void on_btn_U_pressed();
    void on_btn_U_released();
    void on_btn_I_pressed();
    void on_btn_I_released();
    void on_btn_O_pressed();
    void on_btn_O_released();
    void on_btn_P_pressed();
    void on_btn_P_released();
    void on_btn_bracket_L_pressed();
    void on_btn_bracket_L_released();
    void on_btn_bracket_R_pressed();
    void on_btn_bracket_R_released();
    void on_btn_backslash_pressed();
    void on_btn_backslash_released();
    void on_btn_semicolon_pressed();
    void on_btn_semicolon_released();
    void on_btn_quote_pressed();
    void on_btn_quote_released();
    void on_btn_comma_pressed();
    void on_btn_comma_released();
    void on_btn_period_pressed();
    void on_btn_period_released();
    void on_btn_slash_pressed();
    void on_btn_slash_released();
    void on_btn_backspace_pressed();
    void on_btn_backspace_released();
    void on_btn_capsLock_pressed();
    void on_btn_capsLock_released();
    void slot_btn_space_clicked();
    void slot_btn_space2_clicked();
    void slot_btn_enter_clicked();
    void slot_btn_enter2_clicked();
    void slot_btn_close_clicked();
    void slot_btn_close2_clicked();
    void slot_btn_letter_clicked();
    void slot_btn_number_clicked();
    void on_btn_shift_clicked();
    void on_btn_0_pressed();
    void on_btn_0_released();
    void on_btn_1_pressed();
    void on_btn_1_released();
    void on_btn_2_pressed();
    void on_btn_2_released();
    void on_btn_3_pressed();
    void on_btn_3_released();
    void on_btn_4_pressed();
    void on_btn_4_released();
    void on_btn_5_pressed();
    void on_btn_5_released();
    void on_btn_6_pressed();
    void on_btn_6_released();
    void on_btn_7_pressed();
    void on_btn_7_released();
    void on_btn_8_pressed();
    void on_btn_8_released();
    void on_btn_9_pressed();
    void on_btn_9_released();
    void on_btn_period2_pressed();
    void on_btn_period2_released();
    void on_btn_plus_pressed();
    void on_btn_plus_released();
    void on_btn_minus_pressed();
    void on_btn_minus_released();
    void on_btn_backspace2_pressed();
    void on_btn_backspace2_released();
    void on_btn_star_pressed();
    void on_btn_star_released();
    void on_btn_slash2_pressed();
    void on_btn_slash2_released();
    void on_btn_percent_pressed();
    void on_btn_percent_released();
    void on_btn_key_pan_clicked();

private:
    void pressKey(int virtualKey);
    void pressDigit(int virtualKey);
    void releaseKey();
    void showPage(bool numberPage);
    void showExitMenu();

    std::unique_ptr<Ui::POS_Dlg_Keyboard_Class> ui;
    QSize savedSize { -1, -1 };
    QPoint dragOffset { 0, 0 };
    bool mousePressed = false;

    // One value for every keyboard of the process: 0 idle, 1 after a press, 2 once the mouse moved.
    static int mouseState;
};
