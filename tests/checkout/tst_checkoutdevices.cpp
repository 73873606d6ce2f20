// The checkout's small hands: the cash drawer (its own serial port, tested on a pseudo-terminal,
// or the receipt printer's kick), the number slip and take-away, and the receipt switch that lasts
// for the run.
#include "checkout/CashDrawer.h"
#include "dialogs/POS_Dlg_Input.h"
#include "platform/platform.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakedevicecatalog.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace CheckoutFixtures;

namespace {

// A pseudo-terminal pair: the drawer's side is the named end, the test reads the other.
struct PseudoTerminal
{
    // Opens a master/slave pair; if openpty fails, both descriptors stay -1 and portName stays
    // empty, which the serial-port test checks before it goes on.
    PseudoTerminal()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        portName = QString::fromLocal8Bit(name);
        // Raw, so that the bytes arrive as written.
        termios settings {};
        tcgetattr(slave, &settings);
        cfmakeraw(&settings);
        // The slave starts at 1200 baud, so a later read of 9600 can only come from the drawer
        // setting the port itself.
        cfsetspeed(&settings, B1200);
        tcsetattr(slave, TCSANOW, &settings);
        // A non-blocking master lets the read loop below stop once the buffer is drained, instead
        // of hanging on the next read.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    // Closes only the descriptors that openpty actually handed out.
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Copying is deleted because two copies would close the same descriptors twice.
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // What arrived, waiting at most the time for the first byte.
    QByteArray read(int waitMs)
    {
        QByteArray bytes;
        pollfd wanted { master, POLLIN, 0 };
        // poll waits up to waitMs for the first byte only; with 0 it just looks, so an empty
        // result right after a press means nothing was sent.
        if (::poll(&wanted, 1, waitMs) <= 0)
            return bytes;
        char buffer[256];
        ssize_t got = 0;
        // Drains whatever is already buffered; the loop ends when read returns 0 or -1, the latter
        // once the non-blocking end has no more data.
        while ((got = ::read(master, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(got));
        return bytes;
    }

    int master = -1;
    int slave = -1;
    QString portName;
};

// Raw printer output as it would leave the till: the printer's name and the bytes.
struct RawCapture
{
    RawCapture()
    {
        // Replaces the platform's raw printer write for this object's lifetime. Each job is stored
        // as "printer=hex", with the bytes space-separated so rows can compare it to KICK.
        // Returning true reports the write as done.
        Platform::setWriteRawToPrinterFunction(
            [this](const QString &printer, const QByteArray &bytes) {
                jobs.append(printer + QLatin1Char('=') + QString::fromLatin1(bytes.toHex(' ')));
                return true;
            });
    }
    // Clears the hook so later code cannot call into a destroyed capture through the captured
    // this.
    ~RawCapture() { Platform::setWriteRawToPrinterFunction(nullptr); }

    QStringList jobs;
};

// The exact bytes, in the hex form RawCapture records, that the rows expect the printer route to
// receive.
const QString KICK = QStringLiteral("1b 70 00 3c ff");

// Builds the device settings. An undefined port leaves money_comport out altogether, which is the
// "no port key" row; any defined value, even an empty string, is written as given.
QJsonObject drawerConfig(bool enabled, const QJsonValue &port, const QString &printer)
{
    QJsonObject config { { "CONFIG_ENABLE_MONEY_BOX", enabled }, { "ticket_main_print", printer } };
    if (!port.isUndefined())
        config.insert(QStringLiteral("money_comport"), port);
    return config;
}

// Types the text into the number-slip entry and confirms (or closes it).
DialogDriver::AnswerPtr enterSlip(const QString &text, const QString &button = "btn_ok")
{
    // The handler is registered before the click that opens the entry, so it runs once the input
    // dialog shows. It records the field's placeholder as the answer's title, types the text and
    // presses the named button, btn_ok by default.
    return DialogDriver::onModal<POS_Dlg_Input>(
        [text, button](POS_Dlg_Input *input, DialogDriver::Answer &answer) {
            auto *field = input->findChild<QLineEdit *>(QStringLiteral("ledt_input"));
            answer.title = field->placeholderText();
            QTest::keyClicks(field, text);
            DialogDriver::clickButton(input, button, answer);
        });
}

const QString CHOSEN = QStringLiteral("background-color: rgb(166, 0, 0);");
const QString NOT_CHOSEN = QStringLiteral("background-color: rgb(150, 150, 150);");

} // namespace

class TestCheckoutDevices : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for every test and reset in cleanup, so settings written by one test do not
    // reach the next.
    std::unique_ptr<CheckoutEnvironment> environment;

private slots:
    void init()
    {
        environment = std::make_unique<CheckoutEnvironment>();
        QVERIFY(environment->isValid());
    }
    void cleanup()
    {
        // The serial test's observer captures a local by reference; clearing it here keeps a later
        // drawer open from writing into a finished stack frame.
        CashDrawer::setPortObserver(nullptr);
        environment.reset();
    }

    void drawerToPrinter_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QJsonValue>("port");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QStringList>("jobs");

        // Every row that reaches the printer expects exactly one job: the kick sent to POS58.
        const QStringList kick { "POS58=" + KICK };
        // A port of "无", an empty port and no port key all fall back to the printer's kick.
        // Switching the drawer off, naming a printer the catalog lacks, or naming none sends
        // nothing.
        QTest::newRow("port 无") << true << QJsonValue("无") << "POS58" << kick;
        QTest::newRow("empty port") << true << QJsonValue("") << "POS58" << kick;
        QTest::newRow("no port key")
            << true << QJsonValue(QJsonValue::Undefined) << "POS58" << kick;
        QTest::newRow("drawer off") << false << QJsonValue("无") << "POS58" << QStringList();
        QTest::newRow("printer not installed")
            << true << QJsonValue("无") << "Receipt80" << QStringList();
        QTest::newRow("no printer named") << true << QJsonValue("无") << "" << QStringList();
    }
    void drawerToPrinter()
    {
        QFETCH(bool, enabled);
        QFETCH(QJsonValue, port);
        QFETCH(QString, printer);
        QFETCH(QStringList, jobs);

        // Only these printer names count as installed, which is why the Receipt80 row gets
        // nothing.
        FakeDeviceCatalog catalog({ "POS58", "TP POS58" });
        RawCapture capture;
        useDeviceConfig(drawerConfig(enabled, port, printer));
        CheckoutProbe dialog(head(10));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The open-box button shows only when the drawer is enabled.
        QCOMPARE(dialog.widget("btn_open_box")->isVisible(), enabled);
        // F12 triggers the drawer; with the capture in place, any printer route shows up in jobs.
        QTest::keyClick(&dialog, Qt::Key_F12);
        QCOMPARE(capture.jobs, jobs);
        // Nothing is ever shown to the cashier.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void drawerOnSerialPort()
    {
        PseudoTerminal pty;
        QVERIFY2(pty.master >= 0, "no pseudo-terminal");
        // The catalog offers the pseudo-terminal's name as the serial port.
        FakeDeviceCatalog catalog({ "POS58" }, { pty.portName });
        RawCapture capture;
        speed_t speed = 0;
        // Called with the opened port; reading the speed through its native handle shows what the
        // drawer configured.
        CashDrawer::setPortObserver([&speed](QSerialPort &port) {
            termios settings {};
            if (tcgetattr(int(port.handle()), &settings) == 0)
                speed = cfgetospeed(&settings);
        });
        useDeviceConfig(drawerConfig(true, pty.portName, "POS58"));
        CheckoutProbe dialog(head(10));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QTest::keyClick(&dialog, Qt::Key_F12);
        // On the serial route the drawer writes the plain bytes "open".
        QCOMPARE(pty.read(5000), QByteArray("open"));
        // 9600 differs from the 1200 the pseudo-terminal was set to, so the drawer must have set
        // the speed itself.
        QCOMPARE(speed, speed_t(B9600));
        // A serial drawer does not also kick the printer.
        QVERIFY(capture.jobs.isEmpty());

        // The file is read at every press: switched off, the next press sends nothing.
        useDeviceConfig(drawerConfig(false, pty.portName, "POS58"));
        QTest::keyClick(&dialog, Qt::Key_F12);
        // read(0) only polls; an empty result means the press with the drawer disabled wrote
        // nothing.
        QCOMPARE(pty.read(0), QByteArray());
        // Back on, pointing at a port that does not open: nothing, silently.
        useDeviceConfig(drawerConfig(true, "/dev/pts/no-such-port", "POS58"));
        // Calling open directly exposes the chosen route: a port that fails to open yields None,
        // with no printer fallback and no message.
        QCOMPARE(CashDrawer::open(), CashDrawer::Route::None);
        QVERIFY(capture.jobs.isEmpty());
        QCOMPARE(pty.read(0), QByteArray());
    }

    void numberSlip_data()
    {
        QTest::addColumn<QStringList>("entries"); // one press each; "<close>" closes the entry
        QTest::addColumn<QVariant>("property"); // invalid: never set
        QTest::addColumn<QString>("caption");

        // Blanks around the text are kept as typed. Blanks alone set nothing and keep an earlier
        // slip, as does closing the entry. A later slip replaces an earlier one. The caption is
        // 号码牌, followed by a newline and the slip when one is set.
        QTest::newRow("blanks kept")
            << QStringList { " 12 " } << QVariant(" 12 ") << QStringLiteral("号码牌\n 12 ");
        QTest::newRow("blanks only change nothing")
            << QStringList { "   " } << QVariant() << QStringLiteral("号码牌");
        QTest::newRow("blanks after a slip keep it")
            << QStringList { "A8", "  " } << QVariant("A8") << QStringLiteral("号码牌\nA8");
        QTest::newRow("closed entry keeps the slip")
            << QStringList { "7", "<close>" } << QVariant("7") << QStringLiteral("号码牌\n7");
        QTest::newRow("a second slip replaces the first")
            << QStringList { "7", "9" } << QVariant("9") << QStringLiteral("号码牌\n9");
    }
    void numberSlip()
    {
        QFETCH(QStringList, entries);
        QFETCH(QVariant, property);
        QFETCH(QString, caption);

        const auto dialog = slipDialog();
        QVERIFY(dialog->widget("btn_number_slip")->isVisible());
        // Each entry is one press on the slip button, with its answer queued before the press.
        for (const QString &entry : entries) {
            auto answer = entry == QLatin1String("<close>")
                ? enterSlip(QString(), QStringLiteral("btn_close"))
                : enterSlip(entry);
            touch(dialog->widget("btn_number_slip"));
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
            // The title read from the entry's placeholder must be 输入牌号 on every press.
            QCOMPARE(answer->title, QStringLiteral("输入牌号"));
        }
        auto *slip = dialog->widget<QPushButton>("btn_number_slip");
        QCOMPARE(dialog->numberSlip().isValid(), property.isValid());
        if (property.isValid())
            QCOMPARE(dialog->numberSlip().toString(), property.toString());
        QCOMPARE(slip->text(), caption);
        // The chosen style marks the slip button only while a slip is set; the take-away button
        // stays unmarked either way.
        QCOMPARE(slip->styleSheet().contains(CHOSEN), property.isValid());
        QVERIFY(!dialog->widget("btn_takeout")->styleSheet().contains(CHOSEN));
    }

    void takeAway()
    {
        const auto dialog = slipDialog();
        auto answer = enterSlip("15");
        touch(dialog->widget("btn_number_slip"));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));

        // Take-away replaces slip 15 with "-1", resets the caption to plain 号码牌 and moves the
        // chosen style from the slip button to take-away.
        touch(dialog->widget("btn_takeout"));
        auto *slip = dialog->widget<QPushButton>("btn_number_slip");
        QCOMPARE(dialog->numberSlip().toString(), QStringLiteral("-1"));
        QCOMPARE(slip->text(), QStringLiteral("号码牌"));
        QVERIFY(slip->styleSheet().contains(NOT_CHOSEN));
        QVERIFY(dialog->widget("btn_takeout")->styleSheet().contains(CHOSEN));
        // Nothing was asked.
        QCOMPARE(DialogDriver::pendingCount(), 0);
    }

    // The checkout chooses the slip of the sale state it is handed, which it starts without one.
    void slipOfTheSaleState()
    {
        SaleState sale;
        // A leftover slip on the state must not survive the hand-over.
        sale.chooseNumberSlip(QStringLiteral("A8")); // left from an earlier checkout
        const auto dialog = slipDialog();
        // Handing the state over clears its slip, so both the state and the dialog start without
        // one.
        dialog->setSaleState(sale);
        QVERIFY(!sale.numberSlip());
        QVERIFY(!dialog->numberSlip().isValid());

        auto answer = enterSlip(" 12 ");
        touch(dialog->widget("btn_number_slip"));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // Choices made in the dialog land on the handed state: first the typed slip with its
        // blanks, then "-1" for take-away.
        QCOMPARE(sale.numberSlip().value_or(QString()), QStringLiteral(" 12 "));
        touch(dialog->widget("btn_takeout"));
        QCOMPARE(sale.numberSlip().value_or(QString()), QStringLiteral("-1"));
    }

    // Beside the number slips the print box shows the switch the checkout was handed and
    // toggles it; alone it shows the form's state and leaves the switch until it is toggled.
    void printBoxAndSwitch_data()
    {
        QTest::addColumn<bool>("slips");
        QTest::addColumn<bool>("handed");
        QTest::addColumn<bool>("boxShown"); // checked when the dialog shows
        // With slips on, the box follows the handed switch. With slips off, it shows checked
        // whatever was handed, while isPrintReceipt keeps the handed value until the box is
        // toggled.
        QTest::newRow("slips, handed on") << true << true << true;
        QTest::newRow("slips, handed off") << true << false << false;
        QTest::newRow("no slips, handed on") << false << true << true;
        QTest::newRow("no slips, handed off") << false << false << true;
    }
    void printBoxAndSwitch()
    {
        QFETCH(bool, slips);
        QFETCH(bool, handed);
        QFETCH(bool, boxShown);
        const auto dialog = slipDialog(slips);
        dialog->setPrintReceipt(handed);
        auto *print = dialog->widget<QCheckBox>("cbx_print");
        QCOMPARE(print->isChecked(), boxShown);
        QCOMPARE(dialog->isPrintReceipt(), handed);
        touch(print);
        // After a toggle the switch follows the box. For example, with no slips and the switch
        // handed off, the box starts checked and the switch false. The first touch unchecks the
        // box and the switch stays false; the second checks it and the switch becomes true.
        QCOMPARE(dialog->isPrintReceipt(), !boxShown);
        touch(print);
        QCOMPARE(dialog->isPrintReceipt(), boxShown);
    }

private:
    static void touch(QWidget *widget)
    {
        // Clicks the widget's centre with the left button, as a cashier's touch arrives.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    // A shown checkout with number slips on (or off) and the bill summary off.
    static std::unique_ptr<CheckoutProbe> slipDialog(bool slips = true)
    {
        // Both settings are written before the dialog is built.
        useDeviceConfig(QJsonObject { { "enable_number_slip", slips } });
        usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        auto dialog = std::make_unique<CheckoutProbe>(head(10));
        dialog->show();
        return dialog;
    }
};

POS_TEST_APP_MAIN(TestCheckoutDevices)
#include "tst_checkoutdevices.moc"
