/*
 * Runs an Alipay or WeChat pay-code payment in a full-screen dialog. The code can come from the
 * code field's Return, from the on-screen pad or from a decoded camera frame, and every route ends
 * in payByCode, which calls WalletPayment and closes the dialog once paid. Changing the wallet or
 * the amount asks WOSAIApi for a new QR code for the customer display, and only the answer to the
 * newest request reaches it. The busy flag is set around each blocking service call; it disables
 * the dialog and makes the entry points and closing return early. One static pointer tracks the
 * open dialog, and one static interval paces the countdown of every instance.
 */
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"

#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/ids.h"
#include "core/logging.h"
#include "devices/CameraCapture.h"
#include "devices/CustomerDisplay.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "dialogs/POS_Dlg_Message.h"
#include "payment/PaymentFrame.h"
#include "payment/WOSAIApi.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Payment_Other_WOSAI.h"

#include <QFile>
#include <QTimerEvent>

namespace {

// Each constructor sets this and only the destructor of the dialog it points to clears it, so with
// two dialogs alive it names the newer one.
POS_Dlg_Payment_Other_WOSAI *openDialog = nullptr;
// Read only when a payment starts its countdown timer, so a change affects the next payment of any
// instance, not one already running.
int countdownIntervalMs = 1200;

const QString SCAN_PROMPT = QStringLiteral("请扫描付款码");
const QString WALLET_TITLE = QStringLiteral("第三方支付");

// The same fixed file under the executable's directory serves every request; the destructor and
// each new request delete it.
QString qrPicturePath()
{
    return Platform::exeDirectory() + QStringLiteral("/temp/qrcode.bmp");
}

void showNotice(const QString &title, const QString &text, const QPixmap &icon = QPixmap())
{
    POS_Dlg_Message(title, text, icon).show(POS_Dlg_Message::Ok, true);
}

} // namespace

POS_Dlg_Payment_Other_WOSAI::POS_Dlg_Payment_Other_WOSAI(
    quint64 paymentId, Money due, int payWay, bool switchAllowed, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Payment_Other_WOSAI_Class)
    , payment(paymentId != 0 ? paymentId : idValue(newId()), PosSession::current().getPosDetail(),
          PosSession::current().getPassport())
    , due(due)
    , payAmount(due)
    , payWay(payWay)
    , switchAllowed(switchAllowed)
{
    openDialog = this;
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);

    ui->lbl_surplus_pay->setText(due.text());
    ui->lbl_pay->setText(due.text());

    // Alipay is checked first so that some button is checked whatever payWay holds. A wallet that
    // cannot be switched then hides the other button; otherwise the button of payWay is checked,
    // which is WeChat for any value other than 1.
    ui->rdb_alipay->setChecked(true);
    if (!switchAllowed && payWay == 1) {
        ui->rdb_wechat->hide();
        ui->rdb_alipay->setChecked(true);
    } else if (!switchAllowed && payWay == 2) {
        ui->rdb_alipay->hide();
        ui->rdb_wechat->setChecked(true);
    } else {
        (payWay == 1 ? ui->rdb_alipay : ui->rdb_wechat)->setChecked(true);
    }

    if (getPosConfig().isEnableCameraPay()) {
        camera = new CameraCapture;
        camera->connectFrames(this, SLOT(slot_CaptureVideoFrame(QVideoFrame)));
        // Without a camera the code is scanned or typed as usual.
        camera->start();
    }

    if (showsQrCode()) {
        // Set only here and never reset, so the destructor hides the advert area even when a later
        // QR request failed.
        qrCodeShown = true;
        requestQrCode();
    }

    ui->ledt_pay_code->setFocus();
}

POS_Dlg_Payment_Other_WOSAI::~POS_Dlg_Payment_Other_WOSAI()
{
    if (openDialog == this)
        openDialog = nullptr;
    // No frame is presented once the capture is gone; its surface follows it.
    delete camera;
    // Without a customer display the QR picture file is left in place.
    if (CustomerDisplay *display = customerDisplay()) {
        // The code belongs to this payment only; the adverts come back in its place.
        QFile::remove(qrPicturePath());
        display->startAdTimer();
        // The advert area that showed the code stays blank until the next slideshow step.
        if (qrCodeShown)
            display->hideAdvert();
    }
}

POS_Dlg_Payment_Other_WOSAI *POS_Dlg_Payment_Other_WOSAI::instance()
{
    return openDialog;
}

QString POS_Dlg_Payment_Other_WOSAI::getPayWay() const
{
    return payMethod();
}

QString POS_Dlg_Payment_Other_WOSAI::getOrderSn() const
{
    return orderSn;
}

void POS_Dlg_Payment_Other_WOSAI::setCountdownInterval(int milliseconds)
{
    countdownIntervalMs = milliseconds;
}

QString POS_Dlg_Payment_Other_WOSAI::payMethod() const
{
    return WalletPayment::payMethod(payWay);
}

QString POS_Dlg_Payment_Other_WOSAI::totalFee() const
{
    // The service takes the amount in fen as a whole number, e.g. 12.50 becomes "1250".
    return QString::number(payAmount.fen());
}

bool POS_Dlg_Payment_Other_WOSAI::showsQrCode() const
{
    return isSecondDisplayEnabled() && getPosConfig().isEnableQrcodeScanPay();
}

void POS_Dlg_Payment_Other_WOSAI::setBusy(bool on)
{
    // Disabling the dialog also disables its child widgets, so clicks cannot start a second call;
    // slots reached by other routes, such as camera frames, check busy themselves.
    busy = on;
    setEnabled(!on);
}

void POS_Dlg_Payment_Other_WOSAI::payByCode(const QString &code)
{
    if (busy)
        return;
    setBusy(true);
    ui->ledt_pay_code->clear();
    // Each payment restarts the count at 60, whatever the previous one reached.
    countdown = 60;
    ui->lbl_pay_code->setText(QStringLiteral("付款中……(%1)").arg(countdown));
    ui->ledt_pay_code->setReadOnly(true);

    const QString title = payWay == 1 ? QStringLiteral("支付宝支付") : QStringLiteral("微信支付");
    const QPixmap icon(payWay == 1 ? QStringLiteral(":/POS/Resource/icon_alipay.png")
                                   : QStringLiteral(":/POS/Resource/icon_wechat.png"));
    // The timer starts before the blocking call, so the label can count only while that call lets
    // events run.
    countdownTimer = startTimer(countdownIntervalMs);
    const WalletPayment::Outcome outcome = payment.payByCode(code, payWay, payAmount);
    // The code goes back into the field, so the label step below finds it non-empty and blanks the
    // prompt; on_ledt_pay_code_returnPressed clears both afterwards.
    ui->ledt_pay_code->setText(code);
    ui->ledt_pay_code->setReadOnly(false);
    const bool paid = outcome.paid;
    if (paid) {
        orderSn = outcome.orderSn;
        showNotice(title, QStringLiteral("支付成功"), icon);
    } else {
        showNotice(title,
            QStringLiteral("支付失败\n%1\n您可以通过点击确认[付款确认]再次确认是否付款!")
                .arg(outcome.error),
            icon);
    }

    // Zeroing the id makes a late event of the killed timer fall through to QDialog::timerEvent.
    killTimer(countdownTimer);
    countdownTimer = 0;
    setBusy(false);
    ui->lbl_pay_code->setText(ui->ledt_pay_code->text().isEmpty() ? SCAN_PROMPT : QString());
    if (paid) {
        done(PaymentFrame::Accepted);
        return;
    }
    // A camera frame stopped the capture before paying, so a failed payment restarts it for the
    // next scan.
    if (camera)
        camera->start();
    ui->ledt_pay_code->setFocus();
}

void POS_Dlg_Payment_Other_WOSAI::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != countdownTimer || countdownTimer == 0) {
        QDialog::timerEvent(event);
        return;
    }
    // The value is shown before it drops, so the first tick repeats the 60 set in payByCode and
    // the next one shows 59.
    ui->lbl_pay_code->setText(QStringLiteral("付款中……(%1)").arg(countdown));
    --countdown;
}

void POS_Dlg_Payment_Other_WOSAI::requestQrCode()
{
    // A request that fails must not leave an older code (of another amount or wallet) behind.
    QFile::remove(qrPicturePath());
    // The request ends on the wallet lane, which reports it here on the GUI thread: the display
    // has read the picture before the lane starts another call that could replace it.
    auto *api = new WOSAIApi(nullptr);
    // Each request gets a higher number; a reply whose number is no longer the latest is dropped,
    // so a slow answer for an old amount or wallet cannot replace the newer code.
    const int request = ++qrRequest;
    // This connection is made before the deleteLater one, so it runs first on the same signal, and
    // deleteLater only defers deletion, so api is still alive for getResultCode; with this as
    // context, the connection ends if the dialog is destroyed first.
    connect(api, &WOSAIApi::sign_SkdCall, this,
        [this, api, request](int callType, const QString &reply) {
            if (request != qrRequest || api->getResultCode() != WOSAIApi::QrCodeMade)
                return;
            if (CustomerDisplay *display = customerDisplay())
                display->slot_wosaiSdkCall(callType, reply);
        });
    connect(api, &WOSAIApi::sign_SkdCall, api, &QObject::deleteLater);
    api->setSubject(PosSession::current().getPosDetail().getShop().getName());
    api->setCustomerStoreId(PosSession::current().getPosDetail().getPos().getShopId());
    api->setStoreOwnOrderId(payment.paymentIdText());
    api->setPayMethod(payMethod());
    api->qrcode(totalFee(), payMethod(), false);
}

void POS_Dlg_Payment_Other_WOSAI::clearDisplayedQrCode()
{
    if (CustomerDisplay *display = customerDisplay()) {
        // The advert timer stays stopped until the destructor restarts it, so the emptied area
        // waits for the new code.
        display->stopAdTimer();
        display->showPixmap(QPixmap());
    }
}

void POS_Dlg_Payment_Other_WOSAI::on_ledt_pay_code_returnPressed()
{
    if (busy)
        return;
    const QString code = ui->ledt_pay_code->text();
    // An empty field pays nothing but still resets the field and the prompt.
    if (!code.isEmpty())
        payByCode(code);
    ui->ledt_pay_code->clear();
    ui->lbl_pay_code->setText(SCAN_PROMPT);
}

void POS_Dlg_Payment_Other_WOSAI::on_ledt_pay_code_textEdited(const QString &text)
{
    // While busy, the label belongs to the countdown.
    if (!busy)
        ui->lbl_pay_code->setText(text.isEmpty() ? SCAN_PROMPT : QString());
}

void POS_Dlg_Payment_Other_WOSAI::on_btn_input_clicked()
{
    POS_Dlg_Keyboard3 pad(POS_Dlg_Keyboard3::PaymentCodeMode);
    if (pad.exec() == 1)
        payByCode(pad.text());
}

void POS_Dlg_Payment_Other_WOSAI::slot_CaptureVideoFrame(const QVideoFrame &frame)
{
    if (busy)
        return;
    QString code;
    // The frame's memory is released before a payment runs in a nested event loop.
    CameraCapture::readFrame(frame, [&](const QImage &image) {
        code = decodeBarcodeImage(image);
        ui->lbl_pay_code_pixmap->setScaledContents(true);
        ui->lbl_pay_code_pixmap->setPixmap(QPixmap::fromImage(image));
    });
    if (code.isEmpty())
        return;
    ui->ledt_pay_code->setText(code);
    // The capture stops before paying so that no further frame arrives during the call; emitting
    // returnPressed sends the code down the same path as a scanner.
    if (camera)
        camera->stop();
    emit ui->ledt_pay_code->returnPressed();
}

void POS_Dlg_Payment_Other_WOSAI::changePayWay(int newPayWay)
{
    // Clicking the wallet already chosen asks for no new QR code.
    if (newPayWay == payWay)
        return;
    payWay = newPayWay;
    // A code of the other wallet could be paid and then not be found by 付款确认.
    if (showsQrCode()) {
        clearDisplayedQrCode();
        requestQrCode();
    }
}

void POS_Dlg_Payment_Other_WOSAI::on_rdb_alipay_clicked()
{
    changePayWay(1);
}

void POS_Dlg_Payment_Other_WOSAI::on_rdb_wechat_clicked()
{
    changePayWay(2);
}

void POS_Dlg_Payment_Other_WOSAI::on_btn_edit_amount_clicked()
{
    POS_Dlg_Keyboard2 pad(3, nullptr, QStringLiteral("请输入金额"));
    if (pad.exec() != 1)
        return; // the amount stays as it was
    // Text that is not a number becomes 0 and is refused as not positive. With 30.00 due, 35 is
    // refused, while 30 or 20 is taken and redraws the QR code.
    const Money amount = Money::parseOrZero(pad.text());
    if (!amount.isPositive()) {
        showNotice(WALLET_TITLE, QStringLiteral("支付金额必须大于0,请重新输入!"));
        return;
    }
    // An amount equal to the amount due passes.
    if (amount > due) {
        showNotice(WALLET_TITLE, QStringLiteral("支付金额大于剩余应收金额,请重新输入!"));
        return;
    }
    payAmount = amount;
    ui->lbl_pay->setText(amount.text());
    if (showsQrCode()) {
        clearDisplayedQrCode();
        requestQrCode();
    }
}

void POS_Dlg_Payment_Other_WOSAI::on_btn_finish_clicked()
{
    if (busy)
        return;
    setBusy(true);
    // The look-up blocks like a payment, so the dialog is busy and cannot be closed meanwhile.
    const WalletPayment::Outcome found = payment.confirm(payWay, payAmount);
    setBusy(false);
    ui->ledt_pay_code->setFocus();
    if (!found.paid) {
        showNotice(WALLET_TITLE, QStringLiteral("付款确认失败,请重试!"));
        return;
    }
    orderSn = found.orderSn;
    done(PaymentFrame::Accepted);
}

void POS_Dlg_Payment_Other_WOSAI::on_btn_cancel_clicked()
{
    // Returns 0, unlike Escape or closing, which go through reject.
    if (!busy)
        done(0);
}

void POS_Dlg_Payment_Other_WOSAI::reject()
{
    if (!busy)
        done(PaymentFrame::Cancelled);
}
