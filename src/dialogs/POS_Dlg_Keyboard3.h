// The letter-and-digit pad: a touch keyboard of capital letters and digits that reads one short
// text: a member keyword (mode 0, with the walk-in key "散客"), a payment code (mode 1) or an
// amount (mode 2). When a member-card reader is configured it also reads a card while open: the
// card's content fills the entry and confirms the pad.
// exec(): 1 confirmed (text() holds the entry), 0 closed or rejected.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class POS_CardReader;

namespace Ui {
class POS_Dlg_Keyboard3_Class;
}

class POS_Dlg_Keyboard3 : public QDialog
{
    Q_OBJECT

public:
    enum Mode { MemberMode = 0, PaymentCodeMode = 1, AmountMode = 2 };

    explicit POS_Dlg_Keyboard3(int mode, QWidget *parent = nullptr);
    ~POS_Dlg_Keyboard3() override;

    // The entry as it stands, not trimmed.
    QString text() const;

    // Where the sector key of member cards comes from: the logged-in user's tenant id. The login
    // installs its source; without one the key is empty, as it is while nobody is logged in.
    static void setTenantIdSource(std::function<QString()> source);
    // The sector key member cards are read with now; a card made with it reads back here.
    static QString cardTenantId();

public slots:
    void on_btn_Q_pressed();
    void on_btn_W_pressed();
    void on_btn_E_pressed();
    void on_btn_R_pressed();
    void on_btn_T_pressed();
    void on_btn_Y_pressed();
    void on_btn_U_pressed();
    void on_btn_I_pressed();
    void on_btn_O_pressed();
    void on_btn_P_pressed();
    void on_btn_A_pressed();
    void on_btn_S_pressed();
    void on_btn_D_pressed();
    void on_btn_F_pressed();
    void on_btn_G_pressed();
    void on_btn_H_pressed();
    void on_btn_J_pressed();
    void on_btn_K_pressed();
    void on_btn_L_pressed();
    void on_btn_Z_pressed();
    void on_btn_X_pressed();
    void on_btn_C_pressed();
    void on_btn_V_pressed();
    void on_btn_B_pressed();
    void on_btn_N_pressed();
    void on_btn_M_pressed();
    void on_btn_0_pressed();
    void on_btn_1_pressed();
    void on_btn_2_pressed();
    void on_btn_3_pressed();
    void on_btn_4_pressed();
    void on_btn_5_pressed();
    void on_btn_6_pressed();
    void on_btn_7_pressed();
    void on_btn_8_pressed();
    void on_btn_9_pressed();
    void on_btn_dot_pressed();
    void on_btn_delete_pressed();
    void on_btn_clear_pressed();
    void on_btn_close_pressed();
    void on_btn_OK_pressed();
    void on_btn_normal_customer_pressed();
    void slot_card_reader_read(bool result, QString resultStr, QString data);

    // The same as the OK key: an empty entry is refused with a message.
    void accept() override;
    // Escape or closing the window: result 0, the entry keeps its text.
    void reject() override;

private:
    void inputKey(const QString &key);
    void startCardReader();

    POS_CardReader *m_reader = nullptr;
    QLineEdit *m_target = nullptr;
    bool entryStarted = false;
    std::unique_ptr<Ui::POS_Dlg_Keyboard3_Class> ui;
};
