// Alipay or WeChat payment by the customer's pay code, through the wallet payment client
// (WOSAIApi). A full-screen dialog that shows the amount due and the amount to pay (which the
// cashier may lower), takes the pay code from a scanner typing into the code field (ending with
// Return), from the on-screen pad or from the camera, shows a pay QR code on the customer display
// when that is enabled, and runs the payment with a countdown. 付款确认 asks the service whether a
// payment of this order arrived after all.
//
// While a payment or a look-up runs the whole dialog is disabled and cannot be left: the service
// call cannot be withdrawn, and ending the wait could report a failure for a payment that
// completes later. The countdown only shows how long the call has been running.
//
// exec(): 1 paid (then getPayWay, getPayAmount, getOrderSn), 0 取消, -1 Escape or closed.
#pragma once

#include "core/Money.h"
#include "payment/WalletPayment.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

class CameraCapture;
class QVideoFrame;

namespace Ui {
class POS_Dlg_Payment_Other_WOSAI_Class;
}

class POS_Dlg_Payment_Other_WOSAI : public QDialog
{
    Q_OBJECT

public:
    // paymentId: the order number sent as store_own_order_id (0: a new record id); due: the
    // amount due; payWay: 1 Alipay, 2 WeChat; switchAllowed: the cashier may choose the other
    // wallet.
    POS_Dlg_Payment_Other_WOSAI(
        quint64 paymentId, Money due, int payWay, bool switchAllowed, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Other_WOSAI() override;

    // The open wallet dialog, or null.
    static POS_Dlg_Payment_Other_WOSAI *instance();

    // "ALIPAY" or "WECHAT": the wallet paid with.
    QString getPayWay() const;
    // The amount paid: the amount due, or the lower amount the cashier set.
    Money getPayAmount() const { return payAmount; }
    // The service's order number of the payment.
    QString getOrderSn() const;

    // The countdown's step (1200 ms); tests shorten it.
    static void setCountdownInterval(int milliseconds);

public slots:
    // Escape and closing: -1, but not while a payment runs.
    void reject() override;
    // One camera frame: a pay code found in it is paid as if scanned.
    void slot_CaptureVideoFrame(const QVideoFrame &frame);

private slots:
    void on_btn_edit_amount_clicked();
    void on_btn_input_clicked();
    void on_btn_cancel_clicked();
    void on_ledt_pay_code_textEdited(const QString &text);
    void on_ledt_pay_code_returnPressed();
    void on_rdb_alipay_clicked();
    void on_rdb_wechat_clicked();
    void on_btn_finish_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QString payMethod() const;
    QString totalFee() const;
    // The pay QR code is shown on the customer display (it is enabled, and so is the setting).
    bool showsQrCode() const;
    void payByCode(const QString &code);
    // Asks for a pay QR code of the amount to pay and this wallet; the display shows it once made.
    void requestQrCode();
    // Takes the shown QR code off the customer display before another is asked for.
    void clearDisplayedQrCode();
    void changePayWay(int newPayWay);
    void setBusy(bool on);

    std::unique_ptr<Ui::POS_Dlg_Payment_Other_WOSAI_Class> ui;
    WalletPayment payment;
    Money due;
    Money payAmount;
    int payWay = 1;
    bool switchAllowed = false;
    bool busy = false;
    int countdown = 60;
    int countdownTimer = 0;
    int qrRequest = 0; // the latest QR code request; earlier answers are ignored
    bool qrCodeShown = false; // the customer display shows this dialog's QR codes
    QString orderSn;
    CameraCapture *camera = nullptr; // with its capture surface; only when camera payment is on
};
