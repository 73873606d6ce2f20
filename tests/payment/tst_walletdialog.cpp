// The wallet scan-to-pay dialog, driven as a cashier would, against the payment service's fake
// library: the wallets offered, paying by scanner, pad and camera, the countdown and the locked
// dialog while the service works, lowering the amount, 付款确认, the pay QR code on the customer
// display, and that money is reported received only when the service said so.
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "devices/CCaptureVideoFrame.h"
#include "devices/CameraCapture.h"
#include "devices/CustomerDisplay.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"
#include "platform/vendorcall.h"
#include "support/dialogdriver.h"
#include "support/qrpicture.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "walletfixtures.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace WalletFixtures;

namespace {

// The code a scanner or camera delivers in most tests; commands("create") ends with it, and
// cameraFramePays turns it into a QR picture.
const QString PAY_CODE = QStringLiteral("284512345678901234");
// The payment id passed to most dialogs; it shows up in the expected commands, in QR payloads such
// as "ALIPAY:5001:3500" and in error lines as "单号：5001".
const quint64 PAYMENT_ID = 5001;
// The reply to a pay code the client refuses to send.
const QString REFUSED_CODE
    = QStringLiteral("单号：5001\n错误编号：BAD_PAY_CODE\n错误内容：付款码无效\n");

// The customer display as the dialog drives it: every call in order; on a QR code the display
// reads the picture the service wrote, as the real one does.
class RecordingDisplay : public CustomerDisplay
{
public:
    // Registers itself on construction, so a dialog built after it sends its display calls here;
    // tests therefore create the display before the dialog.
    explicit RecordingDisplay(QString picturePath)
        : m_picturePath(std::move(picturePath))
    {
        registerCustomerDisplay(this);
    }

    // Order list and member calls are left out of calls, so the recorded list holds only the pay
    // code and advert steps the tests compare.
    void updateOrderList(const SaleState &, int) override { }
    void setMemberInfo(const NativeMember &) override { }
    // A null pixmap is how the dialog takes a code down, recorded as "showPixmap(none)" so tests
    // can see the old code go before a new one is asked for.
    void showPixmap(const QPixmap &picture) override
    {
        calls << (picture.isNull() ? QStringLiteral("showPixmap(none)")
                                   : QStringLiteral("showPixmap"));
    }
    void startAdTimer() override { calls << QStringLiteral("startAdTimer"); }
    void stopAdTimer() override { calls << QStringLiteral("stopAdTimer"); }
    void hideAdvert() override { calls << QStringLiteral("hideAdvert"); }
    // The picture is decoded when the call arrives, so each entry holds what the file held at that
    // moment, e.g. "qrcode(3):ALIPAY:5001:10000" for 100.00 by wallet 1.
    void slot_wosaiSdkCall(int callType, const QString &) override
    {
        calls << QStringLiteral("qrcode(%1):%2")
                     .arg(callType)
                     .arg(decodeBarcodeImage(QImage(m_picturePath)));
    }

    // Public so tests can compare it and clear it between steps.
    QStringList calls;

private:
    QString m_picturePath;
};

// Looks the child up by object name; Qt's findChild gives null when no child has that name.
QLabel *label(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name));
}

QLineEdit *codeField(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("ledt_pay_code"));
}

// Typed as QAbstractButton so the same helper reaches both the push buttons and the wallet radio
// buttons.
QAbstractButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// The number the countdown shows in "付款中……(n)"; a large positive number when none is shown.
int shownCountdown(QWidget *dialog)
{
    // Anchored and allowing a minus sign, because the countdown keeps going below zero while a
    // call is still held; "付款中……(-3)" gives -3.
    static const QRegularExpression shown(QStringLiteral("^付款中……\\((-?\\d+)\\)$"));
    const QRegularExpressionMatch match = shown.match(label(dialog, "lbl_pay_code")->text());
    // 1000 when the label shows anything else, so a check such as "< -2" cannot pass by accident.
    return match.hasMatch() ? match.captured(1).toInt() : 1000;
}

// A scanner types the code into the field and ends it with Return.
void scan(QWidget *dialog, const QString &code)
{
    // Types the code and then presses Return, as a scanner does; Return is what makes the dialog
    // pay, so any message answer must be arranged before this call.
    QTest::keyClicks(codeField(dialog), code);
    QTest::keyClick(codeField(dialog), Qt::Key_Return);
}

} // namespace

// Each test runs in a fresh temporary app folder with the fake libraries, a new pause recorder and
// a reset fake service, so no settings, rows or commands carry over between tests.
class TestWalletDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    // Records the pauses the dialog takes; lateSuccessIsOnePayment reads them with take().
    std::unique_ptr<PauseRecorder> m_pauses;
    // Kept for the whole run, unlike the pointers above, so it is reset in both init and cleanup
    // instead of being rebuilt.
    FakeCashBar m_service;

    // The database and the QR picture both live under the test's app folder; the service writes
    // the picture there and RecordingDisplay reads it back.
    QString database() const { return m_appDir->appPath(QStringLiteral("pos.db")); }
    QString picturePath() const { return m_appDir->appPath(QStringLiteral("temp/qrcode.bmp")); }

    // Returns the commands the fake service received with the given verb, such as "create",
    // "query" or "qrcode", in the order they came.
    QStringList commands(const QString &verb) { return commandsOf(m_service, verb); }
    // The order serial number the fake service gave the payment with this id, which the dialog
    // must report back through getOrderSn.
    QString orderSnOf(quint64 paymentId)
    {
        return WalletFixtures::orderSnOf(m_service, QString::number(paymentId));
    }
    // The rows that say the money was received.
    QStringList paidRows()
    {
        // Keeps only the rows whose first field is 1, the form a received payment takes, e.g.
        // "1,0,<order sn>,Pay Success".
        return wosaiRows(database()).filter(QRegularExpression(QStringLiteral("^1,")));
    }

    // The customer display is on and shows the pay QR code.
    void enableQrCodeOnTheDisplay()
    {
        // Writes the display section first and loads it, so the settings copy taken next already
        // has the display on before the QR scan-pay flag is added and saved on top.
        QFile file(QStringLiteral("pos.config"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject { { "second_display",
                                     QJsonObject { { "second_display_isEnabled", true } } } })
                       .toJson());
        file.close();
        loadConfig();
        PosConfig settings = getPosConfig();
        settings.setIsEnableQrcodeScanPay(true);
        QVERIFY(saveConfigFile(settings));
    }

    // Only turns the camera on; the source it reads from is set separately, through
    // useCameraPicture or setSourceDescription.
    void enableCamera()
    {
        PosConfig settings = getPosConfig();
        settings.setIsEnableCameraPay(true);
        QVERIFY(saveConfigFile(settings));
    }
    // The camera shows the picture, frame after frame.
    void useCameraPicture(const QImage &picture)
    {
        // The camera must be enabled before the dialog opens, or the pipeline set below is never
        // started.
        enableCamera();
        const QString path = m_appDir->appPath(QStringLiteral("camera.png"));
        // Saved as PNG to match the pngdec element in the pipeline.
        QVERIFY(picture.save(path));
        // A GStreamer description: filesrc reads the file, pngdec decodes it and imagefreeze
        // repeats that single image, so the dialog gets the same frame over and over as if from a
        // camera.
        CameraCapture::setSourceDescription(
            QStringLiteral("filesrc location=\"%1\" ! pngdec ! imagefreeze").arg(path));
    }

    // Runs action inside the payment (or look-up) that the next step starts, once the service
    // holds the call, then lets the service answer.
    void whileTheServiceWorks(std::function<void()> action)
    {
        // A zero-delay timer fires once control returns to an event loop, here inside the dialog's
        // wait during the next step; QTRY then waits until the service holds exactly one call, and
        // release comes only after the action has run.
        QTimer::singleShot(0, this, [this, action] {
            QTRY_COMPARE(m_service.waiting(), 1);
            action();
            m_service.release();
        });
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // The app folder comes first so everything that follows writes into it; the fake libraries are
    // in place before the service is reset and given its accounts, and the user logs in last.
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_pauses = std::make_unique<PauseRecorder>();
        m_service.reset();
        registerAccounts(m_service);
        PaymentFixtures::useDetail(walletDetail());
        logIn();
        // Settings of this test's folder only.
        loadConfig();
        PosConfig settings;
        loadPosConfig(settings);
        // A slow interval, so most tests see the countdown still at its starting "(60)"; countdown
        // and paymentAnsweredAfterTheCountdownIsWaitedFor lower it to watch it move.
        POS_Dlg_Payment_Other_WOSAI::setCountdownInterval(1200);
    }

    // Drops any answers still arranged and puts the camera source back on the device, so a picture
    // source from one test never reaches the next.
    void cleanup()
    {
        DialogDriver::reset();
        CameraCapture::setSourceDescription(QStringLiteral("v4l2src"));
        m_service.reset();
        m_pauses.reset();
        m_appDir.reset();
    }

    // Wallet 1 is shown as ALIPAY and 2 as WECHAT; without switching only the chosen wallet's
    // button is visible, and with it both are, the chosen one checked.
    void walletsOffered_data()
    {
        QTest::addColumn<int>("payWay");
        QTest::addColumn<bool>("switchAllowed");
        QTest::addColumn<bool>("alipayShown");
        QTest::addColumn<bool>("wechatShown");
        QTest::addColumn<QString>("checked");
        QTest::newRow("Alipay only") << 1 << false << true << false << "rdb_alipay";
        QTest::newRow("WeChat only") << 2 << false << false << true << "rdb_wechat";
        QTest::newRow("Alipay, may switch") << 1 << true << true << true << "rdb_alipay";
        QTest::newRow("WeChat, may switch") << 2 << true << true << true << "rdb_wechat";
    }
    void walletsOffered()
    {
        QFETCH(int, payWay);
        QFETCH(bool, switchAllowed);
        QFETCH(bool, alipayShown);
        QFETCH(bool, wechatShown);
        QFETCH(QString, checked);
        // 3500 fen shows as "35.00" in both the remaining and the paying label.
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), payWay, switchAllowed);
        dialog.open();
        QCOMPARE(button(&dialog, "rdb_alipay")->isVisible(), alipayShown);
        QCOMPARE(button(&dialog, "rdb_wechat")->isVisible(), wechatShown);
        QVERIFY(dialog.findChild<QRadioButton *>(checked)->isChecked());
        QCOMPARE(dialog.getPayWay(), payWay == 1 ? "ALIPAY" : "WECHAT");
        QCOMPARE(label(&dialog, "lbl_surplus_pay")->text(), QStringLiteral("35.00"));
        QCOMPARE(label(&dialog, "lbl_pay")->text(), QStringLiteral("35.00"));
        QCOMPARE(label(&dialog, "lbl_pay_code")->text(), QStringLiteral("请扫描付款码"));
        // The code field must have focus when the dialog opens, or a scanner's keystrokes would
        // land elsewhere.
        QCOMPARE(dialog.focusWidget(), codeField(&dialog));
        QVERIFY(dialog.windowState() & Qt::WindowFullScreen);
        // Choosing the other wallet changes getPayWay and hands focus back to the code field,
        // ready for the next scan.
        if (switchAllowed) {
            QTest::mouseClick(
                button(&dialog, payWay == 1 ? "rdb_wechat" : "rdb_alipay"), Qt::LeftButton);
            QCOMPARE(dialog.getPayWay(), payWay == 1 ? "WECHAT" : "ALIPAY");
            QCOMPARE(dialog.focusWidget(), codeField(&dialog));
        }
    }

    void scannedCodePays()
    {
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // Arranged before the scan, because the success notice is modal and shows during the
        // Return key press.
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->title, QStringLiteral("支付宝支付"));
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(finished.count(), 1);
        // Result 1 is QDialog::Accepted, the only way the dialog reports that the money was
        // received.
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(dialog.getPayWay(), QStringLiteral("ALIPAY"));
        QCOMPARE(dialog.getPayAmount(), Money::fromFen(3500));
        QCOMPARE(dialog.getOrderSn(), orderSnOf(PAYMENT_ID));
        QVERIFY(!dialog.getOrderSn().isEmpty());
        // Fields are joined by "&" after a masked signature; the last three are the wallet, the
        // amount in fen (3500) and the scanned code.
        QCOMPARE(commands("create"),
            QStringList(
                "alipay create sign:***&***&***&连锁(城西店)-5001&3301&u77&5001&ALIPAY&3500&"
                + PAY_CODE));
        QCOMPARE(paidRows().size(), 1);
    }

    // plays names the service's scenario for "create"; field and status give what the code field
    // and status label hold after the failure.
    void failedPayment_data()
    {
        QTest::addColumn<QString>("plays");
        QTest::addColumn<bool>("byPad");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("errorLines");
        QTest::addColumn<QString>("field"); // afterwards
        QTest::addColumn<QString>("status");
        const QString declined
            = QStringLiteral("单号：5001\n错误编号：DECLINED\n错误内容：交易被拒绝\n");
        // After a scanner the field is cleared and the prompt comes back; after the pad the typed
        // code stays in the field and the status is blank, so the cashier can retry.
        QTest::newRow("scanner, declined") << "declined" << false << PAY_CODE << declined << ""
                                           << "请扫描付款码";
        QTest::newRow("pad, declined")
            << "declined" << true << PAY_CODE << declined << PAY_CODE << "";
        QTest::newRow("scanner, not paid")
            << "unpaid" << false << PAY_CODE
            << "单号：5001\n错误编号：USERPAYING\n错误内容：等待用户付款\n"
            << ""
            << "请扫描付款码";
        // "2845.1234" is refused before sending, with REFUSED_CODE as the error lines, even though
        // the service would approve.
        QTest::newRow("scanner, not a pay code")
            << "approved" << false << "2845.1234" << REFUSED_CODE << ""
            << "请扫描付款码";
    }
    void failedPayment()
    {
        QFETCH(QString, plays);
        QFETCH(bool, byPad);
        QFETCH(QString, code);
        QFETCH(QString, errorLines);
        QFETCH(QString, field);
        QFETCH(QString, status);
        // Set before the dialog exists so the very first create call plays this scenario.
        m_service.setScenario("create", plays.toUtf8().constData());
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 2, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        DialogDriver::AnswerPtr notice;
        if (byPad) {
            // Runs once the keyboard pad opens as a modal dialog: one click per character, "." on
            // btn_dot and a digit d on btn_d, then btn_OK to hand the code back.
            const auto pad = DialogDriver::onModal<POS_Dlg_Keyboard3>(
                [code](POS_Dlg_Keyboard3 *keyboard, DialogDriver::Answer &answer) {
                    for (const QChar &key : code) {
                        const QString name = key == QLatin1Char('.') ? QStringLiteral("btn_dot")
                                                                     : QStringLiteral("btn_") + key;
                        DialogDriver::clickButton(keyboard, name, answer);
                    }
                    DialogDriver::clickButton(keyboard, QStringLiteral("btn_OK"), answer);
                });
            // Answers run in the order they were arranged: the pad shows before the notice.
            notice = DialogDriver::answerMessage();
            QTest::mouseClick(button(&dialog, "btn_input"), Qt::LeftButton);
            QVERIFY2(pad->ok(), qPrintable(pad->failure));
        } else {
            notice = DialogDriver::answerMessage();
            scan(&dialog, code);
        }
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->title, QStringLiteral("微信支付"));
        // Each failure has the same frame around the service's error lines and points the cashier
        // to the 付款确认 button.
        QCOMPARE(notice->text,
            QStringLiteral("支付失败\n%1\n您可以通过点击确认[付款确认]再次确认是否付款!")
                .arg(errorLines));
        // A failed payment neither closes nor locks the dialog: it stays visible, enabled,
        // editable and focused on the code field for another try.
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isEnabled());
        QCOMPARE(codeField(&dialog)->text(), field);
        QVERIFY(!codeField(&dialog)->isReadOnly());
        QCOMPARE(label(&dialog, "lbl_pay_code")->text(), status);
        QCOMPARE(dialog.focusWidget(), codeField(&dialog));
        QCOMPARE(paidRows(), QStringList());
        // Only the refused code guarantees that nothing was sent or written; a declined payment
        // still sends create, so only its paid rows are checked.
        if (errorLines == REFUSED_CODE) { // refused before anything is written or sent
            QCOMPARE(wosaiRows(database()), QStringList());
            QCOMPARE(commands("create"), QStringList());
        }
    }

    // While the service works the dialog is locked: no second payment, no way out.
    void lockedWhileTheServiceWorks()
    {
        // Holding create keeps the payment call waiting until whileTheServiceWorks releases it, so
        // the action below sees the dialog mid-payment.
        m_service.hold("create");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        bool checked = false;
        // Tries every way out and a second code while the call is held; none of them may finish
        // the dialog, and the service must still hold just the one call.
        whileTheServiceWorks([&] {
            QVERIFY(!dialog.isEnabled());
            // "(60)" is the countdown's first value, which the slow interval from init has not yet
            // moved.
            QCOMPARE(label(&dialog, "lbl_pay_code")->text(), QStringLiteral("付款中……(60)"));
            QCOMPARE(codeField(&dialog)->text(), QString());
            QVERIFY(codeField(&dialog)->isReadOnly());
            codeField(&dialog)->setText(QStringLiteral("99887766"));
            emit codeField(&dialog)->returnPressed();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.reject();
            dialog.close();
            // Invoked by name, so these slots are called directly and not through buttons that are
            // disabled.
            QMetaObject::invokeMethod(&dialog, "on_btn_cancel_clicked");
            QMetaObject::invokeMethod(&dialog, "on_btn_finish_clicked");
            QVERIFY(dialog.isVisible());
            QCOMPARE(finished.count(), 0);
            QCOMPARE(m_service.waiting(), 1);
            checked = true;
        });
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        // Proves the action really ran inside the payment, not after it or never.
        QVERIFY(checked);
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(commands("create").size(), 1);
        // No look-up ran: neither the attempts above nor the success started a payment
        // confirmation.
        QCOMPARE(commands("query").size(), 0);
        QCOMPARE(finished.count(), 1);
    }

    void countdown()
    {
        // A short interval, so several ticks happen while the call is held.
        POS_Dlg_Payment_Other_WOSAI::setCountdownInterval(5);
        m_service.hold("create");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        dialog.open();
        // The status line as each tick finds it.
        QStringList seen;
        // Reads the status text as each timer event reaches the dialog, before the dialog handles
        // it, and returns false so the event still goes through.
        struct TickWatch : QObject
        {
            QLabel *status;
            QStringList *seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Timer)
                    seen->append(status->text());
                return false;
            }
        } watch;
        watch.status = label(&dialog, "lbl_pay_code");
        watch.seen = &seen;
        dialog.installEventFilter(&watch);
        // Holds the payment until at least four ticks have been seen.
        whileTheServiceWorks([&] { QTRY_VERIFY(seen.size() >= 4); });
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        // Removed once the payment has ended, so later timer events add nothing.
        dialog.removeEventFilter(&watch);
        // The first four readings are "(60)", "(60)", "(59)" and "(58)": the countdown drops by
        // one per tick from its start value.
        QCOMPARE(seen.mid(0, 4),
            QStringList({ "付款中……(60)", "付款中……(60)", "付款中……(59)", "付款中……(58)" }));
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
    }

    void loweringTheAmount_data()
    {
        // message is the expected notice, empty when none should show; amount is lbl_pay
        // afterwards.
        QTest::addColumn<QString>("entry"); // empty: the pad is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("amount");
        QTest::newRow("99.5") << "99.5"
                              << ""
                              << "99.50";
        // 100.01 is one fen above the 100.00 still owed, so it is refused and the amount stays at
        // 100.00.
        QTest::newRow("one fen above") << "100.01"
                                       << "支付金额大于剩余应收金额,请重新输入!"
                                       << "100.00";
        QTest::newRow("0") << "0"
                           << "支付金额必须大于0,请重新输入!"
                           << "100.00";
        QTest::newRow("-5") << "-5"
                            << "支付金额必须大于0,请重新输入!"
                            << "100.00";
        // Cancelling the pad leaves everything as it was and shows no notice.
        QTest::newRow("pad cancelled") << ""
                                       << ""
                                       << "100.00";
    }
    void loweringTheAmount()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(QString, amount);
        // The setting and the display must exist before the dialog opens, since it asks for the
        // first code as it opens.
        enableQrCodeOnTheDisplay();
        RecordingDisplay display(picturePath());
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(10000), 1, false);
        dialog.open();
        // Polled, because the picture is made asynchronously; the payload holds wallet, payment id
        // and amount in fen.
        QTRY_COMPARE(display.calls, QStringList("qrcode(3):ALIPAY:5001:10000"));

        const auto pad = DialogDriver::onModal<POS_Dlg_Keyboard2>(
            [entry](POS_Dlg_Keyboard2 *keyboard, DialogDriver::Answer &answer) {
                if (entry.isEmpty()) {
                    DialogDriver::clickButton(keyboard, QStringLiteral("btn_cancel"), answer);
                    return;
                }
                // The amount is placed straight into the pad's text and then confirmed with
                // btn_enter.
                keyboard->setText(entry);
                DialogDriver::clickButton(keyboard, QStringLiteral("btn_enter"), answer);
            });
        DialogDriver::AnswerPtr notice;
        // A notice is arranged only for the rows that expect one.
        if (!message.isEmpty())
            notice = DialogDriver::answerMessage();
        QTest::mouseClick(button(&dialog, "btn_edit_amount"), Qt::LeftButton);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        if (notice) {
            QCOMPARE(notice->title, QStringLiteral("第三方支付"));
            QCOMPARE(notice->text, message);
        }
        QCOMPARE(label(&dialog, "lbl_pay")->text(), amount);
        // Lowering changes only what is paid now; the remaining amount stays at 100.00.
        QCOMPARE(label(&dialog, "lbl_surplus_pay")->text(), QStringLiteral("100.00"));
        // Entry "99.5" shows as "99.50" and asks for a new code of 9950 fen.
        if (amount == QLatin1String("99.50")) {
            // The old code is taken down before the new one is asked for.
            QTRY_COMPARE(display.calls,
                QStringList({ "qrcode(3):ALIPAY:5001:10000", "stopAdTimer", "showPixmap(none)",
                    "qrcode(3):ALIPAY:5001:9950" }));
        } else {
            // A refused or cancelled entry asks for no new code: the display keeps its one entry
            // and only one qrcode command was sent.
            QCOMPARE(display.calls, QStringList("qrcode(3):ALIPAY:5001:10000"));
            QCOMPARE(commands("qrcode").size(), 1);
        }
    }

    // The rows come from addConfirmationRows and give payWay, paidWith (empty when the customer
    // paid nothing) and found.
    void manualConfirmation_data() { addConfirmationRows(); }
    void manualConfirmation()
    {
        QFETCH(int, payWay);
        QFETCH(QString, paidWith);
        QFETCH(bool, found);
        // The fake service records that the customer paid this payment id with the given wallet,
        // before the dialog looks it up.
        if (!paidWith.isEmpty())
            m_service.customerPays(QString::number(PAYMENT_ID), paidWith.toUtf8().constData());
        // The look-up is held so the test can see the dialog locked during it.
        m_service.hold("query");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), payWay, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // The look-up runs off the GUI thread, the dialog locked meanwhile.
        bool locked = false;
        whileTheServiceWorks([&] {
            locked = !dialog.isEnabled();
            // Rejecting during the look-up must not close the dialog: finished stays 0 when
            // nothing is found and holds a single Accepted when the payment is found.
            dialog.reject();
        });
        DialogDriver::AnswerPtr notice;
        if (!found)
            notice = DialogDriver::answerMessage();
        // btn_finish starts the 付款确认 look-up for this payment id.
        QTest::mouseClick(button(&dialog, "btn_finish"), Qt::LeftButton);
        QVERIFY(locked);
        const QString account = payWay == 1 ? "alipay" : "wechat";
        // The look-up goes to the chosen wallet's account, with an empty field in front of the
        // payment id.
        QCOMPARE(commands("query"), QStringList(account + " query sign:***&***&***&&5001"));
        if (!found) {
            QCOMPARE(notice->title, QStringLiteral("第三方支付"));
            QCOMPARE(notice->text, QStringLiteral("付款确认失败,请重试!"));
            QCOMPARE(finished.count(), 0);
            QVERIFY(dialog.isEnabled());
            // A failed confirmation writes no row at all.
            QCOMPARE(wosaiRows(database()), QStringList());
            return;
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        const QString orderSn = orderSnOf(PAYMENT_ID);
        QCOMPARE(dialog.getOrderSn(), orderSn);
        QCOMPARE(dialog.getPayWay(), payWay == 1 ? "ALIPAY" : "WECHAT");
        // A confirmed payment writes one received row carrying the service's order serial number.
        QCOMPARE(wosaiRows(database()), QStringList("1,0," + orderSn + ",Pay Success"));
        QCOMPARE(journalledFields(database()),
            QStringLiteral("连锁(城西店)-5001,1201,u77,5001,%1,3500,")
                .arg(payWay == 1 ? "ALIPAY" : "WECHAT"));
    }

    // Feeds frames to the dialog directly through its slot, without any camera pipeline.
    void cameraFramePays()
    {
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // A frame without a code only shows.
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // A frame with no code is still shown in lbl_pay_code_pixmap but sends nothing.
        dialog.slot_CaptureVideoFrame(QVideoFrame(blank));
        QVERIFY(!label(&dialog, "lbl_pay_code_pixmap")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(commands("create"), QStringList());

        const auto notice = DialogDriver::answerMessage();
        // Converted to the same RGB32 format as the blank frame; the payment completes within the
        // slot call, since the notice is already answered when it returns.
        const QImage code = qrPicture(PAY_CODE.toUtf8()).convertToFormat(QImage::Format_RGB32);
        dialog.slot_CaptureVideoFrame(QVideoFrame(code));
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        QVERIFY(commands("create").first().endsWith("&" + PAY_CODE));
    }

    // The camera's frames come through the capture pipeline; here a picture file stands in for the
    // camera. A code in the picture reaches the code field and is paid.
    void cameraPipelineReadsCodes_data()
    {
        // Each row is a picture and the code it must yield; the EAN-13 row gets its check digit
        // computed from the first twelve digits.
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("code");
        QTest::newRow("QR pay code") << qrPicture(PAY_CODE.toUtf8()) << PAY_CODE;
        const QString ean = ean13WithCheckDigit(QStringLiteral("690123456789"));
        QTest::newRow("EAN-13") << ean13Picture(ean) << ean;
    }
    void cameraPipelineReadsCodes()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, code);
        useCameraPicture(picture);
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Arranged before open, because once the pipeline runs the code may be read and paid at
        // any moment; the long timeout allows for the pipeline's start-up.
        const auto notice = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 30000);
        dialog.open();
        // Waits for the pipeline to read the frame, fill the field and pay, all without further
        // input.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(commands("create").size(), 1);
        QVERIFY(commands("create").first().endsWith("&" + code));
    }

    // Frames without a code are only shown.
    void cameraPictureWithoutCode()
    {
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        useCameraPicture(blank);
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        dialog.open();
        // A shown frame proves the pipeline is running; the short wait then gives any decoding
        // time to reach the code field.
        QTRY_VERIFY_WITH_TIMEOUT(
            !label(&dialog, "lbl_pay_code_pixmap")->pixmap(Qt::ReturnByValue).isNull(), 30000);
        QTest::qWait(200);
        QVERIFY(codeField(&dialog)->text().isEmpty());
        QCOMPARE(commands("create"), QStringList());
        QVERIFY(dialog.isVisible());
    }

    // A till without a camera: the dialog opens and takes a scanned code as usual.
    void noCameraDevice()
    {
        // Camera payment is on but the device path does not exist; the dialog still opens, logs
        // "摄像头不可用" and pays by scanner.
        enableCamera();
        CameraCapture::setSourceDescription(QStringLiteral("v4l2src device=/dev/no-such-camera"));
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(m_appDir->logBytes().contains("摄像头不可用"));
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(finished.count(), 1);
    }

    // The code on the customer display is always the latest one asked for: taken down before
    // another is asked for, shown only when made, and gone with the dialog.
    void qrCodeOnTheDisplay()
    {
        enableQrCodeOnTheDisplay();
        RecordingDisplay display(picturePath());
        {
            // Switching is allowed so the test can move between wallets.
            POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
            dialog.open();
            QTRY_COMPARE(display.calls, QStringList("qrcode(3):ALIPAY:5001:3500"));
            // The last field is the temp folder where the service writes the picture that the
            // display reads.
            QCOMPARE(commands("qrcode"),
                QStringList("alipay qrcode sign:***&***&***&城西店&5001&ALIPAY&3500&"
                    + m_appDir->appPath(QStringLiteral("temp/"))));

            // Another wallet: another code, as after a change of the amount.
            display.calls.clear();
            QTest::mouseClick(button(&dialog, "rdb_wechat"), Qt::LeftButton);
            QTRY_COMPARE(display.calls,
                QStringList({ "stopAdTimer", "showPixmap(none)", "qrcode(3):WECHAT:5001:3500" }));
            QVERIFY(commands("qrcode").last().startsWith("wechat qrcode"));
            // Clicking the wallet that is already chosen asks for nothing: the count stays at two.
            QTest::mouseClick(button(&dialog, "rdb_wechat"), Qt::LeftButton); // no change
            QCOMPARE(commands("qrcode").size(), 2);

            // A code that cannot be made leaves nothing of the older one behind.
            m_service.setScenario("qrcode", "declined");
            display.calls.clear();
            QTest::mouseClick(button(&dialog, "rdb_alipay"), Qt::LeftButton);
            QTRY_COMPARE(commands("qrcode").size(), 3);
            QTRY_VERIFY(!QFile::exists(picturePath()));
            QCOMPARE(display.calls, QStringList({ "stopAdTimer", "showPixmap(none)" }));
            m_service.setScenario("qrcode", "approved");
            QTest::mouseClick(button(&dialog, "rdb_wechat"), Qt::LeftButton);
            // Five entries: the two take-down calls kept from the declined attempt plus
            // stopAdTimer, showPixmap(none) and the new WECHAT code.
            QTRY_COMPARE(display.calls.size(), 5);
            QVERIFY(QFile::exists(picturePath()));
            // Cleared so only what the dialog does as it closes is left for the check below.
            display.calls.clear();
        }
        // The adverts come back, their label hidden until the next slideshow step.
        QCOMPARE(display.calls, QStringList({ "startAdTimer", "hideAdvert" }));
        // The picture file is deleted when the dialog goes.
        QVERIFY(!QFile::exists(picturePath()));
    }

    // On the customer window itself: the code takes the advert area at 400 x 400 while the dialog
    // is open; when it goes the slideshow runs again, the advert label hidden until its next step.
    void qrCodeOnTheCustomerWindow()
    {
        enableQrCodeOnTheDisplay();
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        QLabel *advert = window.adLabel();
        {
            POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
            dialog.open();
            // Polled until the code fills the advert label at 400 x 400; it decodes to the same
            // payload the fake service was asked for.
            QTRY_COMPARE(advert->pixmap(Qt::ReturnByValue).size(), QSize(400, 400));
            QCOMPARE(decodeBarcodeImage(advert->pixmap(Qt::ReturnByValue).toImage()),
                QStringLiteral("ALIPAY:5001:3500"));
            QVERIFY(!advert->isHidden());
        }
        QVERIFY(advert->isHidden());
        // Exactly one timer is registered on the window after the dialog closes.
        QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&window).size(), 1);
    }

    // An answer to an older request arriving after a newer one was asked for is not shown; the
    // newer request, which waits on the wallet lane until the older has ended, is.
    void olderQrCodeIsNotShown()
    {
        enableQrCodeOnTheDisplay();
        RecordingDisplay display(picturePath());
        // The first request, for ALIPAY, is held, so the WECHAT request made next has to wait on
        // the lane.
        m_service.hold("qrcode");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
        dialog.open();
        QTRY_COMPARE(m_service.waiting(), 1);
        QTest::mouseClick(button(&dialog, "rdb_wechat"), Qt::LeftButton);
        // Still one command: the second request has not been sent while the first is held.
        QCOMPARE(commands("qrcode").size(), 1);
        // Switched off before the release, so the waiting WECHAT request is answered as soon as
        // the lane lets it through.
        m_service.hold("");
        m_service.release();
        QTRY_COMPARE(commands("qrcode").size(), 2);
        // Only one code reaches the display: the answer to the older ALIPAY request is dropped.
        QTRY_COMPARE(display.calls.filter("qrcode").size(), 1);
        // Waits for the lane to go idle, so no late answer can add an entry after the check.
        QTRY_VERIFY(!VendorCallLane::lane(QStringLiteral("wallet")).isBusy());
        QCOMPARE(display.calls.filter("qrcode"), QStringList("qrcode(3):WECHAT:5001:3500"));
    }

    // Without the QR scan-pay setting no code is asked for, even when the wallet changes, and
    // closing only starts the adverts.
    void noQrCodeWithoutTheSetting()
    {
        RecordingDisplay display(picturePath());
        {
            POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
            dialog.open();
            QTest::mouseClick(button(&dialog, "rdb_wechat"), Qt::LeftButton);
        }
        QCOMPARE(commands("qrcode"), QStringList());
        QCOMPARE(display.calls, QStringList("startAdTimer"));
    }

    void instanceWhileOpen()
    {
        // instance() is null while no dialog exists, points at the dialog while it exists, and is
        // null again once it is destroyed.
        QCOMPARE(POS_Dlg_Payment_Other_WOSAI::instance(), nullptr);
        {
            POS_Dlg_Payment_Other_WOSAI dialog(0, Money::fromFen(3500), 1, false);
            QCOMPARE(POS_Dlg_Payment_Other_WOSAI::instance(), &dialog);
            // Without a payment id of its own the dialog takes a new one and keeps it.
            dialog.open();
            const auto notice = DialogDriver::answerMessage();
            scan(&dialog, PAY_CODE);
            // Field 6 of the "&"-separated create command is the payment id, as 5001 in
            // scannedCodePays; here it must be a new, nonzero id.
            const QString own = commands("create").first().section(QLatin1Char('&'), 6, 6);
            QVERIFY(own.toULongLong() > 0);
            QCOMPARE(dialog.getOrderSn(), orderSnOf(own.toULongLong()));
        }
        QCOMPARE(POS_Dlg_Payment_Other_WOSAI::instance(), nullptr);
    }

    void waysOut_data()
    {
        QTest::addColumn<bool>("cancelButton");
        QTest::addColumn<int>("result");
        // The cancel button finishes with 0; Escape finishes with -1.
        QTest::newRow("取消") << true << 0;
        QTest::newRow("Escape") << false << -1;
    }
    void waysOut()
    {
        QFETCH(bool, cancelButton);
        QFETCH(int, result);
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        if (cancelButton)
            QTest::mouseClick(button(&dialog, "btn_cancel"), Qt::LeftButton);
        else
            QTest::keyClick(codeField(&dialog), Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
    }

    // The service answered "Pay Failure" but took the money: one payment, reported as such.
    void lateSuccessIsOnePayment()
    {
        // In the "late" scenario the service first answers "Pay Failure" even though the money was
        // taken; the dialog must end up with one successful payment.
        m_service.setScenario("create", "late");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 2, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(finished.first().first().toInt(), 1);
        // The single row carries "Pay Success." followed by the order serial number and "&5001".
        QCOMPARE(paidRows(),
            QStringList("1,0," + orderSnOf(PAYMENT_ID) + ",Pay Success." + orderSnOf(PAYMENT_ID)
                + "&5001"));
        QCOMPARE(wosaiRows(database()).size(), 1);
        // The dialog paused twice, 500 and then 1000, before the success came back.
        QCOMPARE(m_pauses->take(), QList<int>({ 500, 1000 }));
    }

    // A call the service holds beyond the countdown is waited for, and its payment is the one.
    void paymentAnsweredAfterTheCountdownIsWaitedFor()
    {
        // Ticks fast enough for the countdown to get past zero within the 5000 timeout below.
        POS_Dlg_Payment_Other_WOSAI::setCountdownInterval(1);
        m_service.hold("create");
        POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        whileTheServiceWorks([&] {
            // The countdown has passed 0 and goes on below it; the call is still waited for.
            QTRY_VERIFY_WITH_TIMEOUT(shownCountdown(&dialog) < -2, 5000);
            // Still visible and locked after the countdown runs out: the held call is still waited
            // for.
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.isEnabled());
        });
        const auto notice = DialogDriver::answerMessage();
        scan(&dialog, PAY_CODE);
        QCOMPARE(notice->text, QStringLiteral("支付成功"));
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(dialog.getOrderSn(), orderSnOf(PAYMENT_ID));
        QCOMPARE(paidRows().size(), 1);
        QCOMPARE(wosaiRows(database()).size(), 1);
    }

    // Credentials and commands stay out of the day's log, whatever the cashier is shown.
    void noSecretsInTheLog()
    {
        // The display setting is on so the qrcode call runs as well and its command could reach
        // the log.
        enableQrCodeOnTheDisplay();
        RecordingDisplay display(picturePath());
        m_service.setScenario("create", "declined");
        {
            POS_Dlg_Payment_Other_WOSAI dialog(PAYMENT_ID, Money::fromFen(3500), 1, true);
            dialog.open();
            auto notice = DialogDriver::answerMessage();
            scan(&dialog, PAY_CODE);
            // A declined payment, then a failed confirmation, so both failure paths get logged.
            QVERIFY(notice->text.startsWith(QStringLiteral("支付失败")));
            notice = DialogDriver::answerMessage();
            QTest::mouseClick(button(&dialog, "btn_finish"), Qt::LeftButton);
            QCOMPARE(notice->text, QStringLiteral("付款确认失败,请重试!"));
            // Waits for the display's code, so the qrcode call has finished before the dialog
            // closes and the log is read.
            QTRY_COMPARE(display.calls.size(), 1);
        }
        const QByteArray log = m_appDir->logBytes();
        // The log holds what the cashier was shown, so the absence checks below are made against a
        // written log.
        QVERIFY(log.contains("支付失败")); // the log is written
        // None of these strings, nor the " sign:" prefix that starts every recorded command, may
        // appear anywhere in the log.
        for (const char *secret :
            { "secret-ali", "key-ali", "store-ali", "secret-wx", "key-wx", "store-wx", " sign:" })
            QVERIFY2(!log.contains(secret), secret);
    }
};

POS_TEST_APP_MAIN(TestWalletDialog)
#include "tst_walletdialog.moc"
