// The checkout dialog driven as a cashier would: how it is built from the terminal record and the
// settings, its keys, the discount-like actions (amount discount, vouchers, points, automatic
// rounding), paying again, leaving and cancelling, and the order channel; and that every
// connection made while it is built reaches a deriving dialog's overrides.
#include "checkout/DimmingLayer.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Select.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Message.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// The expected public slots of POS_Dlg_Jiesuan, written as normalized signatures the way
// QMetaMethod::methodSignature returns them. slotsInDeclarationOrder compares the meta-object
// against this list entry by entry, so the order matters as well as the names. RecordingCheckout
// overrides one slot for each entry.
const QStringList SLOT_ORDER { "slot_confirm(QString)", "on_btn_exit_clicked()",
    "on_btn_finish_clicked()", "slot_btn_cash_clicked()", "slot_btn_alipay_clicked()",
    "slot_btn_wechat_clicked()", "slot_btn_takeout_pay_clicked()", "slot_btn_other_clicked()",
    "slot_btn_bank_clicked()", "slot_btn_mall_clicked()", "slot_btn_card_clicked()",
    "on_btn_groupon_clicked()", "on_btn_point_clicked()", "on_btn_discount_clicked()",
    "on_btn_revoke_clicked()", "on_btn_order_cancel_clicked()", "on_btn_wipe_clicked()",
    "on_btn_open_box_clicked()", "on_btn_number_slip_clicked()", "on_btn_takeout_clicked()",
    "on_cbx_print_toggled(bool)", "slot_btn_orderChannel_clicked()" };

// A deriving dialog, like the refund checkout, that overrides every slot and records the calls.
class RecordingCheckout : public CheckoutProbe
{
public:
    using CheckoutProbe::CheckoutProbe;

    // Each override that runs appends its name here, in call order. Tests compare the whole list,
    // so a repeated call or a call in a different order fails just as a missing call does.
    QStringList calls;

    // Only the slot's name is recorded; the string argument is dropped.
    void slot_confirm(QString) override { calls << "slot_confirm"; }
    void on_btn_exit_clicked() override { calls << "on_btn_exit_clicked"; }
    void on_btn_finish_clicked() override { calls << "on_btn_finish_clicked"; }
    void slot_btn_cash_clicked() override { calls << "slot_btn_cash_clicked"; }
    void slot_btn_alipay_clicked() override { calls << "slot_btn_alipay_clicked"; }
    void slot_btn_wechat_clicked() override { calls << "slot_btn_wechat_clicked"; }
    void slot_btn_takeout_pay_clicked() override { calls << "slot_btn_takeout_pay_clicked"; }
    void slot_btn_other_clicked() override { calls << "slot_btn_other_clicked"; }
    void slot_btn_bank_clicked() override { calls << "slot_btn_bank_clicked"; }
    void slot_btn_mall_clicked() override { calls << "slot_btn_mall_clicked"; }
    void slot_btn_card_clicked() override { calls << "slot_btn_card_clicked"; }
    void on_btn_groupon_clicked() override { calls << "on_btn_groupon_clicked"; }
    void on_btn_point_clicked() override { calls << "on_btn_point_clicked"; }
    void on_btn_discount_clicked() override { calls << "on_btn_discount_clicked"; }
    void on_btn_revoke_clicked() override { calls << "on_btn_revoke_clicked"; }
    void on_btn_order_cancel_clicked() override { calls << "on_btn_order_cancel_clicked"; }
    void on_btn_wipe_clicked() override { calls << "on_btn_wipe_clicked"; }
    void on_btn_open_box_clicked() override { calls << "on_btn_open_box_clicked"; }
    void on_btn_number_slip_clicked() override { calls << "on_btn_number_slip_clicked"; }
    void on_btn_takeout_clicked() override { calls << "on_btn_takeout_clicked"; }
    void on_cbx_print_toggled(bool checked) override
    {
        // The bool goes through QString::arg's integer overload, so a toggle to unchecked is
        // recorded as "on_cbx_print_toggled(0)". connectionsReachOverrides expects exactly that
        // string.
        calls << QStringLiteral("on_cbx_print_toggled(%1)").arg(checked);
    }
    void slot_btn_orderChannel_clicked() override { calls << "slot_btn_orderChannel_clicked"; }
};

// The transparent button a payment-kind button is touched through.
QPushButton *overlay(const CheckoutProbe &dialog, const QString &button)
{
    // Looks up the child named after the button with "_overlay" appended, for example
    // "btn_cash_overlay". The result is null when the dialog built no overlay, which
    // negativeRevenueLeavesTheForm relies on.
    return dialog.widget<QPushButton>(button + QStringLiteral("_overlay"));
}

// Types the entry on the number pad as a cashier would and confirms. A minus sign has no key on
// the pad; such an entry is put into its display the way a keyboard would.
DialogDriver::AnswerPtr typeOnPad(const QString &entry)
{
    // Registers a handler for the next POS_Dlg_Keyboard2 that opens modally and returns its
    // answer. The call must come before the key or touch that opens the pad, because the modal
    // blocks until it is answered.
    return DialogDriver::onModal<POS_Dlg_Keyboard2>([entry](POS_Dlg_Keyboard2 *pad,
                                                        DialogDriver::Answer &answer) {
        // The pad's caption is kept in the answer so a test can check which amount the dialog
        // asked for.
        if (auto *caption = pad->findChild<QLabel *>(QStringLiteral("lbl_p1")))
            answer.text = caption->text();
        // There is no minus key, so a negative entry is written straight into the display instead
        // of being typed.
        if (entry.startsWith(QLatin1Char('-'))) {
            pad->findChild<QLineEdit *>(QStringLiteral("ldt_show"))->setText(entry);
        } else {
            // Each character maps to one key. For example "12.3" presses btn_num1, btn_num2,
            // btn_dot and btn_num3, in that order.
            for (const QChar key : entry) {
                const QString button = key == QLatin1Char('.') ? QStringLiteral("btn_dot")
                                                               : QStringLiteral("btn_num") + key;
                // On the first key that cannot be clicked, the handler stops without pressing
                // enter.
                if (!DialogDriver::clickButton(pad, button, answer))
                    return;
            }
        }
        // Enter confirms whatever the display now holds.
        DialogDriver::clickButton(pad, QStringLiteral("btn_enter"), answer);
    });
}

// The style sheet of a discount row's button as the form's designers wrote it: blue text when the
// row is used (the colour carries its own semicolon), grey otherwise.
QString rowStyle(const QString &imageName, bool checked)
{
    // Builds the expected style text, so tests compare whole strings rather than fragments. The
    // checked colour ends in a doubled semicolon, matching discountButtonStyle exactly. Only the
    // image name and the colour vary between rows.
    return QStringLiteral("QPushButton::pressed\n{\npadding:5px 0px 0px 0px;\n}\nQPushButton\n{\n")
        + (checked ? QStringLiteral("color: rgb(2,178,236);;\n")
                   : QStringLiteral("color: rgb(100,100,100);\n"))
        + QStringLiteral("text-align:right;\nbackground-position: left center;\n"
                         "background-repeat: no-repeat;\nborder:none;\n"
                         "background-image: url(:/POS/Resource/")
        + imageName + QStringLiteral(".png);\n}\n");
}

// Turns on rounding, makes it automatic and sets the unit to YUAN. With a 123.45 head, the dialog
// books ROUND:3.45 as soon as it is built and shows 120.00 still due.
const QJsonObject AUTO_YUAN { { "enableRound", true }, { "isAutoRound", true },
    { "roundUnit", "YUAN" } };

} // namespace

// Each test sets the terminal record, device config or POS config before constructing the dialog,
// because the dialog reads those settings while it is being built.
class TestCheckout : public QObject
{
    Q_OBJECT

private:
    // Created anew before every test function and every data row, and destroyed after it, so no
    // test sees another test's settings.
    std::unique_ptr<CheckoutEnvironment> environment;

private slots:
    void init()
    {
        environment = std::make_unique<CheckoutEnvironment>();
        // An environment that cannot be set up fails the test at once, before any dialog is
        // constructed.
        QVERIFY(environment->isValid());
    }
    void cleanup() { environment.reset(); }

    // Walks only the methods POS_Dlg_Jiesuan declares itself; methodOffset skips those inherited
    // from its base classes. Every declared method must be a public slot, since a signal or a
    // non-public slot fails the two checks. Their order must match SLOT_ORDER.
    void slotsInDeclarationOrder()
    {
        const QMetaObject &meta = POS_Dlg_Jiesuan::staticMetaObject;
        QStringList declared;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            QCOMPARE(meta.method(i).methodType(), QMetaMethod::Slot);
            QCOMPARE(meta.method(i).access(), QMetaMethod::Public);
            declared.append(QString::fromLatin1(meta.method(i).methodSignature()));
        }
        QCOMPARE(declared, SLOT_ORDER);
    }

    // Every way in made by the base class reaches the deriving dialog's slots: the buttons
    // connected by name, the overlays over the payment buttons and the order channel, the check
    // box, Escape and the window's close.
    void connectionsReachOverrides()
    {
        // Each setting here makes one widget visible so it can be touched. The accounts and
        // integration "5" show every payment kind; enableRound shows the wipe button;
        // enableOrderChannel shows the channel row.
        useTerminal(terminal(accounts({ "CASH", "BANK", "MALL", "TAKEOUT", "OTHER",
                                 "THIRD_PAY:ALIPAY:5", "THIRD_PAY:WECHAT:5" }),
            QJsonObject { { "enableRound", true }, { "enableOrderChannel", true } }, { "5" }));
        // The money box setting shows btn_open_box and the slip setting shows widget_hd. Disabling
        // the summary page at the next line shows cbx_print.
        useDeviceConfig(
            QJsonObject { { "CONFIG_ENABLE_MONEY_BOX", true }, { "enable_number_slip", true } });
        usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        // RecordingCheckout replaces every slot, so nothing here opens a message or a payment
        // dialog.
        RecordingCheckout dialog(head(10));
        showAndWait(&dialog);

        QStringList expected;
        // Each payment kind is touched through its overlay, and the expected slot name is derived
        // from the kind: "cash" gives slot_btn_cash_clicked.
        for (const QString kind :
            { "cash", "alipay", "wechat", "takeout_pay", "other", "bank", "mall", "card" }) {
            touch(overlay(dialog, QStringLiteral("btn_") + kind));
            expected << QStringLiteral("slot_btn_%1_clicked").arg(kind);
        }
        // Buttons connected by name: "btn_finish" gives on_btn_finish_clicked.
        for (const QString name : { "btn_finish", "btn_groupon", "btn_point", "btn_discount",
                 "btn_revoke", "btn_order_cancel", "btn_wipe", "btn_open_box", "btn_number_slip",
                 "btn_takeout", "btn_exit" }) {
            touch(dialog.widget(name));
            expected << QStringLiteral("on_%1_clicked").arg(name);
        }
        // The order channel is also reached through an overlay, not through the button itself.
        touch(dialog.widget("btn_orderChannel_overlay"));
        expected << "slot_btn_orderChannel_clicked";
        touch(dialog.widget("cbx_print"));
        expected << "on_cbx_print_toggled(0)";
        // Escape is routed to on_btn_exit_clicked. The override only records the call, so no
        // question appears.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        expected << "on_btn_exit_clicked";
        // close() returns false because the close event is turned into a call to
        // on_btn_exit_clicked. The override never closes the dialog, so it is still visible at the
        // end.
        QVERIFY(!dialog.close());
        expected << "on_btn_exit_clicked";
        QCOMPARE(dialog.calls, expected);
        QVERIFY(dialog.isVisible());
    }

    // Buttons are laid out in the order of the accounts, four to a row, and btn_card always comes
    // last. A repeated CASH account shows one button. A WeChat account that does not match the
    // integration ids is hidden without leaving a gap. An empty list leaves only btn_card.
    void grid_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("integrations");
        QTest::addColumn<QStringList>("cells"); // "btn_x=row,column" of every shown kind

        QTest::newRow("other then cash")
            << QStringList { "OTHER", "CASH" } << QStringList()
            << QStringList { "btn_other=0,0", "btn_cash=0,1", "btn_card=0,2" };
        QTest::newRow("two cash accounts") << QStringList { "CASH", "CASH" } << QStringList()
                                           << QStringList { "btn_cash=0,0", "btn_card=0,1" };
        QTest::newRow("WeChat without integration account leaves no gap")
            << QStringList { "CASH", "THIRD_PAY:WECHAT:9", "MALL" } << QStringList { "5", "6" }
            << QStringList { "btn_cash=0,0", "btn_mall=0,1", "btn_card=0,2" };
        QTest::newRow("empty list: stored value only")
            << QStringList() << QStringList() << QStringList { "btn_card=0,0" };
        QTest::newRow("every kind, four to a row")
            << QStringList { "THIRD_PAY:WECHAT:5", "TAKEOUT", "BANK", "THIRD_PAY:ALIPAY:5", "OTHER",
                   "MALL", "CASH" }
            << QStringList { "5" }
            << QStringList { "btn_wechat=0,0", "btn_takeout_pay=0,1", "btn_bank=0,2",
                   "btn_alipay=0,3", "btn_other=1,0", "btn_mall=1,1", "btn_cash=1,2",
                   "btn_card=1,3" };
    }
    // Every payment button gets an overlay of its own size, whether or not the button is shown.
    // Hidden buttons have no grid cell ("none"). Both lists are sorted so the order of
    // paymentButtonNames does not matter.
    void grid()
    {
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, integrations);
        QFETCH(QStringList, cells);

        // The function is called with its namespace because the fetched local named accounts hides
        // it.
        useTerminal(terminal(CheckoutFixtures::accounts(accounts), QJsonObject(), integrations));
        CheckoutProbe dialog(head(10));
        QStringList shown;
        for (const QString &name : CheckoutRules::paymentButtonNames()) {
            auto *button = dialog.widget<QPushButton>(name);
            QVERIFY(overlay(dialog, name));
            QCOMPARE(overlay(dialog, name)->size(), button->size());
            if (button->isVisibleTo(&dialog))
                shown.append(name + QLatin1Char('=') + gridCell(dialog, name));
            else
                QCOMPARE(gridCell(dialog, name), QStringLiteral("none"));
        }
        shown.sort();
        cells.sort();
        QCOMPARE(shown, cells);
    }

    // A member id of "0" counts as no member, just like a null id.
    void memberBar_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("member") << "1001" << true;
        QTest::newRow("member id 0") << "0" << false;
        QTest::newRow("no member") << QString() << false;
    }
    // The full label appears only for a real member. The points, 1234.4, are shown as 1234; the
    // balance and coupon count come from the member fixture. Without a member, the label keeps its
    // bare form text and wg_top gets no style sheet. getMember returns the id it was given, "0"
    // included.
    void memberBar()
    {
        QFETCH(QString, memberId);
        QFETCH(bool, shown);
        CheckoutProbe dialog(
            head(10), memberId.isNull() ? NativeMember() : member(memberId, 1234.4));
        QCOMPARE(dialog.widget("wg_top")->isVisibleTo(&dialog), shown);
        QCOMPARE(dialog.widget("wg_member")->isVisibleTo(&dialog), shown);
        QCOMPARE(dialog.widget<QLabel>("lbl_member")->text(),
            shown ? QStringLiteral("会员 张三          余额： 88.50          积分： 1234          "
                                   "优惠券： 2")
                  : QStringLiteral("会员"));
        QCOMPARE(dialog.widget("wg_top")->styleSheet().isEmpty(), !shown);
        QCOMPARE(dialog.getMember().getId(), memberId);
    }

    // The head's second argument decides whether a point line is booked at construction: 0.4 books
    // nothing, 3 books a POINT line of amount 0.00.
    void pointBoughtGoods_data()
    {
        QTest::addColumn<double>("revenuePoint");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("0.4") << 0.4 << QStringList();
        QTest::newRow("3") << 3.0 << QStringList { "POINT:0.00" };
    }
    // The point line carries the points as used, together with the dialog's order id. The amount
    // due stays 10 in both rows.
    void pointBoughtGoods()
    {
        QFETCH(double, revenuePoint);
        QFETCH(QStringList, lines);
        CheckoutProbe dialog(head(10, revenuePoint));
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        if (!lines.isEmpty()) {
            const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("POINT");
            QCOMPARE(line->getPointUsed(), 3.0);
            QCOMPARE(line->getPaymentOrderId(), QString::number(dialog.orderId()));
        }
        QCOMPARE(dialog.aggregate().receivableAmount, 10.0);
    }

    // "off" shows neither the wipe button nor the label. "on" shows both but books nothing.
    // "automatic" books ROUND:3.45 at once, leaves 120.00 due and keeps the wipe button hidden.
    void roundingSetUp_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<bool>("wipeShown");
        QTest::addColumn<bool>("labelShown");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("surplus");

        QTest::newRow("off") << QJsonObject { { "roundUnit", "YUAN" } } << false << false
                             << QStringList() << "123.45";
        QTest::newRow("on") << QJsonObject { { "enableRound", true }, { "roundUnit", "YUAN" } }
                            << true << true << QStringList() << "123.45";
        QTest::newRow("automatic")
            << AUTO_YUAN << false << true << QStringList { "ROUND:3.45" } << "120.00";
    }
    // The payment field always shows the full 123.45; only the remaining amount reflects the
    // rounding. isAutoRoundEnabled is true only in the automatic row.
    void roundingSetUp()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(bool, wipeShown);
        QFETCH(bool, labelShown);
        QFETCH(QStringList, lines);
        QFETCH(QString, surplus);

        useTerminal(terminal(QJsonArray(), setting));
        CheckoutProbe dialog(head(123.45));
        QCOMPARE(dialog.widget("btn_wipe")->isVisibleTo(&dialog), wipeShown);
        QCOMPARE(dialog.widget("lbl_round")->isVisibleTo(&dialog), labelShown);
        QCOMPARE(dialog.widget<QLabel>("lbl_round")->text().contains("已使用"), !lines.isEmpty());
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), surplus);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_pay")->text(), QStringLiteral("123.45"));
        QCOMPARE(dialog.isAutoRoundEnabled(), !lines.isEmpty());

        // Without automatic rounding the cashier presses the button.
        if (wipeShown) {
            // The dialog is shown first so the button can be touched. One press books the same
            // 3.45 line that automatic rounding would have booked.
            showAndWait(&dialog);
            touch(dialog.widget("btn_wipe"));
            QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "ROUND:3.45" });
            QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("120.00"));
            QVERIFY(dialog.widget("lbl_round")->isVisible());
        }
    }

    // The setting only hides or shows the row.
    void orderChannelRow_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void orderChannelRow()
    {
        QFETCH(bool, enabled);
        useTerminal(terminal(QJsonArray(), QJsonObject { { "enableOrderChannel", enabled } }));
        CheckoutProbe dialog(head(10));
        QCOMPARE(dialog.widget("btn_orderChannel")->isVisibleTo(&dialog), enabled);
        QCOMPARE(dialog.widget("lbl_orderChannel")->isVisibleTo(&dialog), enabled);
        // The overlay exists in both rows, even when the row itself is hidden.
        QVERIFY(dialog.widget("btn_orderChannel_overlay"));
    }

    // The slip widget shows only when slips are on and the summary page is off. The print box
    // shows whenever the summary page is off, whatever the slip setting.
    void slipAndPrintWidgets_data()
    {
        QTest::addColumn<bool>("slips");
        QTest::addColumn<bool>("noSummary");
        QTest::addColumn<bool>("slipsShown");
        QTest::addColumn<bool>("printShown");
        QTest::newRow("slips, no summary") << true << true << true << true;
        QTest::newRow("slips, summary") << true << false << false << false;
        QTest::newRow("no slips, no summary") << false << true << false << true;
        QTest::newRow("neither") << false << false << false << false;
    }
    void slipAndPrintWidgets()
    {
        QFETCH(bool, slips);
        QFETCH(bool, noSummary);
        QFETCH(bool, slipsShown);
        QFETCH(bool, printShown);

        useDeviceConfig(QJsonObject { { "enable_number_slip", slips } });
        usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", noSummary } });
        CheckoutProbe dialog(head(10));
        // The switch is turned off after construction. The box is checked only where the slips are
        // hidden, so with slips shown the box follows the switch, and without them it keeps its
        // form state. The box never pushes its state back into the switch.
        dialog.setPrintReceipt(false);
        QCOMPARE(dialog.widget("widget_hd")->isVisibleTo(&dialog), slipsShown);
        QCOMPARE(dialog.widget("cbx_print")->isVisibleTo(&dialog), printShown);
        // The box follows the sale's print switch only together with the slips.
        QCOMPARE(dialog.widget<QCheckBox>("cbx_print")->isChecked(), !slipsShown);
        QCOMPARE(dialog.isPrintReceipt(), false);
    }

    // The drawer button stays hidden unless the device config turns it on.
    void drawerButtonFollowsTheSetting()
    {
        CheckoutProbe without(head(10));
        QVERIFY(!without.widget("btn_open_box")->isVisibleTo(&without));
        useDeviceConfig(QJsonObject { { "CONFIG_ENABLE_MONEY_BOX", true } });
        CheckoutProbe with(head(10));
        QVERIFY(with.widget("btn_open_box")->isVisibleTo(&with));
    }

    // A refund's head stops the set-up after the window: the deriving dialog sets up the rest.
    void negativeRevenueLeavesTheForm()
    {
        // Automatic rounding, an account and a member are all supplied, so the checks that follow
        // show that the dialog applies none of them for a negative head.
        useTerminal(terminal(accounts({ "CASH" }), AUTO_YUAN));
        // Only the full-screen window is set up. The fields show "0", the member label keeps its
        // bare text, the rounding label keeps its form text and nothing is booked. The receivable
        // stays 0.0 even though the head says -35.
        CheckoutProbe dialog(head(-35, 3), member("1001"));
        QVERIFY(dialog.windowState() & Qt::WindowFullScreen);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_pay")->text(), QStringLiteral("0"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("0"));
        QCOMPARE(dialog.widget<QLabel>("lbl_member")->text(), QStringLiteral("会员"));
        QVERIFY(dialog.widget<QLabel>("lbl_round")->text().startsWith(QStringLiteral("启用")));
        QVERIFY(dialog.widget("btn_wipe")->isVisibleTo(&dialog));
        QVERIFY(dialog.widget("widget_hd")->isVisibleTo(&dialog));
        QVERIFY(dialog.widget("btn_open_box")->isVisibleTo(&dialog));
        QVERIFY(!dialog.widget("btn_orderChannel_overlay"));
        // Every payment button keeps its form visibility and has no overlay. btn_alipay stays in
        // its form cell, 1,0.
        for (const QString &name : CheckoutRules::paymentButtonNames()) {
            QVERIFY(dialog.widget(name)->isVisibleTo(&dialog));
            QVERIFY(!overlay(dialog, name));
        }
        QCOMPARE(gridCell(dialog, "btn_alipay"), QStringLiteral("1,0"));
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList());
        QCOMPARE(dialog.aggregate().receivableAmount, 0.0);
    }

    // With no accounts, Y and X still reach bank and cash, and the card key still works when
    // btn_card is disabled. A goes to Alipay when it is shown, otherwise to mall when that is
    // shown, otherwise nowhere. W works only while WeChat is shown.
    void keys_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("disabled"); // a button to disable first
        QTest::addColumn<QStringList>("calls");

        const QStringList none;
        const QStringList wallets { "THIRD_PAY:ALIPAY:5", "THIRD_PAY:WECHAT:5", "MALL" };
        const int plain = Qt::NoModifier;
        QTest::newRow("Y, bank hidden") << none << int(Qt::Key_Y) << plain << QString()
                                        << QStringList { "slot_btn_bank_clicked" };
        QTest::newRow("X, cash hidden") << none << int(Qt::Key_X) << plain << QString()
                                        << QStringList { "slot_btn_cash_clicked" };
        QTest::newRow("shift X") << none << int(Qt::Key_X) << int(Qt::ShiftModifier) << QString()
                                 << QStringList { "slot_btn_cash_clicked" };
        QTest::newRow("C") << none << int(Qt::Key_C) << plain << QString()
                           << QStringList { "slot_btn_card_clicked" };
        QTest::newRow("C, card disabled") << none << int(Qt::Key_C) << plain << "btn_card"
                                          << QStringList { "slot_btn_card_clicked" };
        QTest::newRow("A, Alipay shown") << wallets << int(Qt::Key_A) << plain << QString()
                                         << QStringList { "slot_btn_alipay_clicked" };
        QTest::newRow("A, mall shown") << QStringList { "MALL" } << int(Qt::Key_A) << plain
                                       << QString() << QStringList { "slot_btn_mall_clicked" };
        QTest::newRow("A, neither") << none << int(Qt::Key_A) << plain << QString() << none;
        QTest::newRow("W, WeChat shown") << wallets << int(Qt::Key_W) << plain << QString()
                                         << QStringList { "slot_btn_wechat_clicked" };
        QTest::newRow("W, WeChat hidden")
            << QStringList { "MALL" } << int(Qt::Key_W) << plain << QString() << none;
        // Keys that reach their button's slot only while the button is enabled.
        const QList<QPair<int, QString>> clicked {
            { Qt::Key_Z, "btn_discount" },
            { Qt::Key_T, "btn_groupon" },
            { Qt::Key_J, "btn_point" },
            { Qt::Key_R, "btn_revoke" },
            { Qt::Key_Q, "btn_order_cancel" },
            { Qt::Key_F12, "btn_open_box" },
        };
        // Each pair adds two rows. For example, Key_Z with btn_discount gives a row "btn_discount"
        // that expects on_btn_discount_clicked, and a row "btn_discount disabled" that expects no
        // call.
        for (const auto &entry : clicked) {
            const QString slot = QStringLiteral("on_%1_clicked").arg(entry.second);
            QTest::newRow(qPrintable(entry.second))
                << none << entry.first << plain << QString() << QStringList { slot };
            QTest::newRow(qPrintable(entry.second + " disabled"))
                << none << entry.first << plain << entry.second << none;
        }
        // Return, keypad Enter and Space all finish the sale, unless btn_finish is disabled.
        QTest::newRow("Return") << none << int(Qt::Key_Return) << plain << QString()
                                << QStringList { "on_btn_finish_clicked" };
        QTest::newRow("keypad Enter") << none << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                      << QString() << QStringList { "on_btn_finish_clicked" };
        QTest::newRow("Space") << none << int(Qt::Key_Space) << plain << QString()
                               << QStringList { "on_btn_finish_clicked" };
        QTest::newRow("Return, finish disabled")
            << none << int(Qt::Key_Return) << plain << "btn_finish" << none;
        QTest::newRow("Escape") << none << int(Qt::Key_Escape) << plain << QString()
                                << QStringList { "on_btn_exit_clicked" };
        QTest::newRow("other letter") << wallets << int(Qt::Key_B) << plain << QString() << none;
    }
    // Integration "5" matches the ":5" in the wallet accounts, so those rows show Alipay and
    // WeChat.
    void keys()
    {
        QFETCH(QStringList, accounts);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, disabled);
        QFETCH(QStringList, calls);

        useTerminal(terminal(CheckoutFixtures::accounts(accounts), QJsonObject(), { "5" }));
        RecordingCheckout dialog(head(10));
        showAndWait(&dialog);
        // The button is disabled after showing the dialog, just before the key, so set-up cannot
        // enable it again.
        if (!disabled.isEmpty())
            dialog.widget(disabled)->setEnabled(false);
        QTest::keyClick(&dialog, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dialog.calls, calls);
    }

    // Escape and the window's close ask before leaving; no keeps the sale open.
    void escapeAndCloseAsk()
    {
        // The same question appears for Escape and for close. The handler is registered before
        // each action because the message is modal.
        CheckoutProbe dialog(head(10));
        showAndWait(&dialog);
        auto escape = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY2(escape->ok(), qPrintable(escape->failure));
        QCOMPARE(escape->title, QStringLiteral("ESC返回"));
        QCOMPARE(escape->text, QStringLiteral("是否返回？"));
        QVERIFY(dialog.isVisible());

        auto close = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        dialog.close();
        QVERIFY2(close->ok(), qPrintable(close->failure));
        QCOMPARE(close->text, QStringLiteral("是否返回？"));
        QVERIFY(!dialog.isVisible());
        // Answering yes to close hides the dialog with result 0.
        QCOMPARE(dialog.result(), 0);
    }

    // The discount rows start grey with their unchecked pictures; the style text is the form's own,
    // written out in full once here.
    void discountRowStyles()
    {
        QCOMPARE(POS_Dlg_Jiesuan::discountButtonStyle(QStringLiteral("ticket_checked"), true),
            QStringLiteral("QPushButton::pressed\n{\npadding:5px 0px 0px 0px;\n}\nQPushButton\n{\n"
                           "color: rgb(2,178,236);;\ntext-align:right;\n"
                           "background-position: left center;\nbackground-repeat: no-repeat;\n"
                           "border:none;\nbackground-image: url(:/POS/Resource/ticket_checked.png);"
                           "\n}\n"));
        QCOMPARE(POS_Dlg_Jiesuan::discountButtonStyle(QStringLiteral("point_unchecked"), false),
            QStringLiteral(
                "QPushButton::pressed\n{\npadding:5px 0px 0px 0px;\n}\nQPushButton\n{\n"
                "color: rgb(100,100,100);\ntext-align:right;\n"
                "background-position: left center;\nbackground-repeat: no-repeat;\n"
                "border:none;\nbackground-image: url(:/POS/Resource/point_unchecked.png);"
                "\n}\n"));
        // Every row of a fresh dialog is grey and shows its unchecked picture.
        CheckoutProbe dialog(head(10));
        QCOMPARE(dialog.widget("btn_discount")->styleSheet(),
            rowStyle(QStringLiteral("discount_unchecked"), false));
        QCOMPARE(dialog.widget("btn_groupon")->styleSheet(),
            rowStyle(QStringLiteral("ticket_unchecked"), false));
        QCOMPARE(dialog.widget("btn_point")->styleSheet(),
            rowStyle(QStringLiteral("point_unchecked"), false));
    }

    // "part": 123.45 - 12.30 leaves 111.15. The entry text decides what is booked: "0" books
    // nothing, "0.00" books a zero line. A negative entry is refused.
    void discount_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("surplus");

        QTest::newRow("part") << QJsonObject() << "12.3"
                              << QStringList { "DISCOUNT_BY_AMOUNT:12.30" } << "优惠12.30"
                              << "111.15";
        // What the rounding took away counts as still due.
        QTest::newRow("above the remaining, rounding left out")
            << AUTO_YUAN << "200" << QStringList { "DISCOUNT_BY_AMOUNT:123.45" } << "优惠123.45"
            << "0.00";
        QTest::newRow("0 books nothing")
            << QJsonObject() << "0" << QStringList() << QString() << "123.45";
        QTest::newRow("0.00 books a zero line")
            << QJsonObject() << "0.00" << QStringList { "DISCOUNT_BY_AMOUNT:0.00" } << "优惠0.00"
            << "123.45";
        QTest::newRow("negative refused")
            << QJsonObject() << "-5" << QStringList() << QString() << "123.45";
    }
    // The pad is registered before Z opens it, and its caption proves that the discount prompt was
    // asked. The unchecked style is read first so that a refused entry can be shown to leave the
    // row unchanged. The dimming layer is gone afterwards in every row.
    void discount()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        QFETCH(QString, label);
        QFETCH(QString, surplus);

        useTerminal(terminal(QJsonArray(), setting));
        CheckoutProbe dialog(head(123.45));
        showAndWait(&dialog);
        const QString unchecked = dialog.widget("btn_discount")->styleSheet();
        auto pad = typeOnPad(entry);
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QCOMPARE(pad->text, QStringLiteral("请输入折让金额"));

        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        QCOMPARE(dialog.widget<QLabel>("lbl_discount")->text(), label);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), surplus);
        QCOMPARE(dialog.widget("btn_discount")->styleSheet(),
            lines.isEmpty() ? unchecked : rowStyle(QStringLiteral("discount_checked"), true));
        QVERIFY(!checkoutDimmed());
    }

    // Even a zero discount marks the action as used, so a second Z only gets a notice.
    void discountOnlyOnce()
    {
        CheckoutProbe dialog(head(50));
        showAndWait(&dialog);
        auto pad = typeOnPad("0.00");
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        const NoticeAnswer notice = answerNotice();
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        QCOMPARE(notice.answer->text, QStringLiteral("已折让，如果需要修改，请点击重新付款！"));
        // The notice offers no "no" button.
        QVERIFY(!notice.answer->visibleButtons.contains("btn_no"));
        // The notice is shown over the dimming layer, and the layer is removed once the notice is
        // answered.
        QVERIFY(*notice.dimmed);
        QVERIFY(!checkoutDimmed());
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "DISCOUNT_BY_AMOUNT:0.00" });
    }

    // With 10 due, the vouchers 8, 5 and 3 are booked as 8.00, 2.00 and 0.00: each is capped at
    // what remains. The label counts all three and totals their face values, 8 + 5 + 3 = 16.00.
    void vouchers()
    {
        auto script = scriptPaymentDialogs();
        script->vouchers = CheckoutFixtures::vouchers({ "8", "5", "3" });
        useTerminal(terminal(accounts({ "CASH" })));
        CheckoutProbe dialog(head(10));
        showAndWait(&dialog);
        QTest::keyClick(&dialog, Qt::Key_T);
        QCOMPARE(script->offered, QStringList { "group 10.00" });
        // The voucher dialog was offered once, with 10.00 due, over the dimming layer.
        QCOMPARE(script->dimmed, QList<bool> { true });
        QCOMPARE(lineSummary(dialog.aggregate()),
            (QStringList { "TICKET:8.00", "TICKET:2.00", "TICKET:0.00" }));
        QCOMPARE(dialog.widget<QLabel>("lbl_ticket")->text(),
            QStringLiteral("已使用优惠券3张,总计优惠金额 16.00"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("0.00"));
        QCOMPARE(dialog.widget("btn_groupon")->styleSheet(),
            rowStyle(QStringLiteral("ticket_checked"), true));
        QVERIFY(!checkoutDimmed());

        // A second use is refused without the layer.
        const NoticeAnswer notice = answerNotice();
        QTest::keyClick(&dialog, Qt::Key_T);
        QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
        QCOMPARE(
            notice.answer->text, QStringLiteral("已使用优惠券，如果需要修改，请点击重新付款！"));
        // Unlike the refused discount, this refusal is shown without the dimming layer, and no
        // second offer is made.
        QVERIFY(!*notice.dimmed);
        QCOMPARE(script->offered.size(), 1);
    }

    // The script is given no vouchers or points, so both dialogs return without booking anything.
    // The pad is cancelled after one key.
    void cancelledDialogsChangeNothing()
    {
        auto script = scriptPaymentDialogs();
        CheckoutProbe dialog(head(10, 3), member("1001", 1000, "AMOUNT"));
        showAndWait(&dialog);
        QTest::keyClick(&dialog, Qt::Key_T);
        QTest::keyClick(&dialog, Qt::Key_J);
        auto pad = DialogDriver::clickInModal<POS_Dlg_Keyboard2>({ "btn_num5", "btn_cancel" });
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        // The point offer shows 997 available: the member's 1000 points minus the 3 already booked
        // for point-bought goods.
        QCOMPARE(script->offered, (QStringList { "group 10.00", "point 997 10.00 1.00 100 50" }));
        // Only the line booked at construction remains, and all three labels stay empty.
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "POINT:0.00" });
        QVERIFY(dialog.widget<QLabel>("lbl_ticket")->text().isEmpty());
        QVERIFY(dialog.widget<QLabel>("lbl_point")->text().isEmpty());
        QVERIFY(dialog.widget<QLabel>("lbl_discount")->text().isEmpty());
    }

    // Without a member, or with member id "0", the refusal comes without dimming. A rule with zero
    // points or zero amount is refused over the dimming layer.
    void points_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QJsonObject>("pointRule");
        QTest::addColumn<QString>("refusal"); // empty: booked
        QTest::addColumn<bool>("dimmed");

        const QJsonObject rule { { "point", 100.0 }, { "amount", 1.0 }, { "maxPercent", 50 } };
        QTest::newRow("no member") << QString() << rule << "非会员，无法使用积分！" << false;
        QTest::newRow("member id 0") << "0" << rule << "非会员，无法使用积分！" << false;
        QTest::newRow("zero rule amount")
            << "1001" << QJsonObject { { "point", 100.0 }, { "amount", 0.0 } }
            << "积分使用规则未设置正确，请重新设置!" << true;
        QTest::newRow("zero rule points")
            << "1001" << QJsonObject { { "point", 0.0 }, { "amount", 1.0 } }
            << "积分使用规则未设置正确，请重新设置!" << true;
        QTest::newRow("booked") << "1001" << rule << QString() << true;
    }
    // A booked row needs no notice, so the default NoticeAnswer is used and is never checked.
    void points()
    {
        QFETCH(QString, memberId);
        QFETCH(QJsonObject, pointRule);
        QFETCH(QString, refusal);
        QFETCH(bool, dimmed);

        auto script = scriptPaymentDialogs();
        script->points = PaymentDialogs::Points { "300", money("3") };
        NativeMember saleMember;
        if (!memberId.isNull()) {
            saleMember = member(memberId, 1000, "AMOUNT");
            saleMember.setPointRule(PointRule(pointRule));
        }
        CheckoutProbe dialog(head(50, 100), saleMember);
        showAndWait(&dialog);
        // The notice handler is set up before J because the notice is modal.
        const NoticeAnswer notice = refusal.isEmpty() ? NoticeAnswer() : answerNotice();
        QTest::keyClick(&dialog, Qt::Key_J);

        if (!refusal.isEmpty()) {
            QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
            QCOMPARE(notice.answer->text, refusal);
            QCOMPARE(*notice.dimmed, dimmed);
            QVERIFY(script->offered.isEmpty());
            QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "POINT:0.00" });
            return;
        }
        // 900 points are offered: 1000 minus the 100 already used for point-bought goods.
        QCOMPARE(script->offered, QStringList { "point 900 50.00 1.00 100 50" });
        QCOMPARE(script->dimmed, QList<bool> { dimmed });
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "POINT:3.00" });
        // The existing POINT line is reused: its points become 100 + 300 = 400 and its amount
        // 3.00, which leaves 50 - 3 = 47.00.
        QCOMPARE(dialog.aggregate().findLineByType("POINT")->getPointUsed(), 400.0);
        QCOMPARE(dialog.widget<QLabel>("lbl_point")->text(),
            QStringLiteral("已使用积分300,总计优惠金额 3.00"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("47.00"));
        QCOMPARE(dialog.widget("btn_point")->styleSheet(),
            rowStyle(QStringLiteral("point_checked"), true));

        // A second points payment is refused.
        const NoticeAnswer again = answerNotice();
        QTest::keyClick(&dialog, Qt::Key_J);
        QCOMPARE(
            again.answer->text, QStringLiteral("已使用积分消费,请使用其他支付方式或者重新付款！"));
        QCOMPARE(script->offered.size(), 1);
    }

    // Each discount-like action is refused once a money line exists.
    void discountFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("discount") << int(Qt::Key_Z);
        QTest::newRow("vouchers") << int(Qt::Key_T);
        QTest::newRow("points") << int(Qt::Key_J);
    }
    void discountFirst()
    {
        QFETCH(int, key);
        auto script = scriptPaymentDialogs();
        script->vouchers = CheckoutFixtures::vouchers({ "5" });
        script->points = PaymentDialogs::Points { "100", money("1") };
        CheckoutProbe dialog(head(50), member("1001", 1000, "AMOUNT"));
        showAndWait(&dialog);
        // The CASH line is added straight to the aggregate, without going through a payment
        // dialog.
        addLines(dialog.aggregate(), { "CASH:CASH:10" });
        const NoticeAnswer notice = answerNotice();
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        // The refusal text comes from CheckoutRules, and the notice is shown over the dimming
        // layer. Nothing is offered and only the cash line remains, summarized as CASH:10.00.
        QCOMPARE(notice.answer->text, CheckoutRules::AFTER_MONEY);
        QVERIFY(*notice.dimmed);
        QVERIFY(script->offered.isEmpty());
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "CASH:10.00" });
    }

    // With automatic rounding each discount-like action works the rounding out again on what is
    // left (123.45 due, rounded down to tens of yuan).
    void automaticRoundingFollows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("surplus");
        // Discount 5 leaves 118.45, rounded to 110.00 with ROUND:8.45. Voucher 4 leaves 119.45,
        // rounded with 9.45. Points 3.00 leave 120.45, rounded to 120.00 with 0.45.
        QTest::newRow("discount 5")
            << int(Qt::Key_Z) << QStringList { "DISCOUNT_BY_AMOUNT:5.00", "ROUND:8.45" }
            << "110.00";
        QTest::newRow("voucher 4")
            << int(Qt::Key_T) << QStringList { "TICKET:4.00", "ROUND:9.45" } << "110.00";
        QTest::newRow("points 3.00")
            << int(Qt::Key_J) << QStringList { "POINT:3.00", "ROUND:0.45" } << "120.00";
    }
    void automaticRoundingFollows()
    {
        QFETCH(int, key);
        QFETCH(QStringList, lines);
        QFETCH(QString, surplus);

        auto script = scriptPaymentDialogs();
        script->vouchers = CheckoutFixtures::vouchers({ "4" });
        script->points = PaymentDialogs::Points { "300", money("3") };
        useTerminal(terminal(QJsonArray(), AUTO_YUAN));
        CheckoutProbe dialog(head(123.45), member("1001", 1000, "AMOUNT"));
        showAndWait(&dialog);
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "ROUND:3.45" });
        // Only the discount opens the pad; for the other keys the answer stays empty and is not
        // checked.
        auto pad = key == Qt::Key_Z ? typeOnPad("5") : DialogDriver::AnswerPtr();
        QTest::keyClick(&dialog, Qt::Key(key));
        if (pad)
            QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), surplus);
        QVERIFY(dialog.widget("lbl_round")->isVisible());
        QVERIFY(dialog.widget<QLabel>("lbl_round")->text().startsWith(QStringLiteral("已使用")));
        // In automatic mode the wipe button stays hidden, and the label shows that rounding was
        // used.
        QVERIFY(!dialog.widget("btn_wipe")->isVisible());
    }

    // For each leaving button, four cases: an unrefunded Alipay line and a bank line with a bank
    // pay type set in the device config each bring up a guard. A refunded pair and a bank line
    // taken by hand go straight to the question.
    void leavingGuard_data()
    {
        QTest::addColumn<QString>("action"); // the button pressed
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("bankPayType");
        QTest::addColumn<QString>("guard"); // the guard's title; empty: the question comes

        const QStringList alipay { "THIRD_PAY:ALIPAY:0.01" };
        const QStringList refunded { "THIRD_PAY:ALIPAY:20:20", "THIRD_PAY:ALIPAY:-20" };
        const QStringList bank { "BANK:BANK:0.01" };
        // Row names join the button and the case, for example "btn_exit: unrefunded Alipay".
        for (const QString action : { "btn_exit", "btn_revoke", "btn_order_cancel" }) {
            const QByteArray name = action.toLatin1();
            QTest::newRow((name + ": unrefunded Alipay").constData())
                << action << alipay << QString() << "第三方支付";
            QTest::newRow((name + ": refunded pair").constData())
                << action << refunded << QString() << QString();
            QTest::newRow((name + ": bank with terminal").constData())
                << action << bank << "通联支付"
                << "银行卡支付";
            QTest::newRow((name + ": bank by hand").constData())
                << action << bank << QString() << QString();
        }
    }
    // Either way the dialog stays open and the lines are kept.
    void leavingGuard()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, lines);
        QFETCH(QString, bankPayType);
        QFETCH(QString, guard);

        if (!bankPayType.isEmpty())
            useDeviceConfig(
                QJsonObject { { "bank_pay", QJsonObject { { "bank_pay_type", bankPayType } } } });
        CheckoutProbe dialog(head(50));
        showAndWait(&dialog);
        addLines(dialog.aggregate(), lines);
        // The guard is asked with yes and no; yes does not get past it. The question, when it
        // comes, is answered no.
        auto first = DialogDriver::answerMessage(
            guard.isEmpty() ? QStringLiteral("btn_no") : QStringLiteral("btn_yes"));
        touch(dialog.widget(action));
        QVERIFY2(first->ok(), qPrintable(first->failure));
        QCOMPARE(first->visibleButtons.contains("btn_no"), true);
        if (!guard.isEmpty()) {
            QCOMPARE(first->title, guard);
            QVERIFY(first->text.startsWith(QStringLiteral("当前有")));
        } else {
            QVERIFY(first->text.startsWith(QStringLiteral("是否")));
        }
        // No further message is waiting, so a guard answered yes does not lead on to the question.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.aggregate().getPaymentLines().size(), lines.size());
    }

    // exit ends with result 0, whole-order cancel ends with 2, and paying again keeps the dialog
    // open.
    void questions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result"); // -1: stays open
        QTest::newRow("leave") << "btn_exit"
                               << "ESC返回"
                               << "是否返回？" << 0;
        QTest::newRow("cancel the whole order") << "btn_order_cancel"
                                                << "整单取消"
                                                << "是否整单取消？" << 2;
        QTest::newRow("pay again") << "btn_revoke"
                                   << "重新付款"
                                   << "是否重新付款？" << -1;
    }
    void questions()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, result);

        CheckoutProbe dialog(head(50));
        showAndWait(&dialog);
        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        touch(dialog.widget(action));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, title);
        QCOMPARE(answer->text, text);
        // A negative expected result means the dialog must stay visible.
        QCOMPARE(dialog.isVisible(), result < 0);
        if (result >= 0)
            QCOMPARE(dialog.result(), result);
    }

    // Builds up a discount, a voucher and two money lines, then pays again. Everything is cleared,
    // and the automatic rounding is booked afresh.
    void payAgain()
    {
        auto script = scriptPaymentDialogs();
        script->vouchers = CheckoutFixtures::vouchers({ "4" });
        useTerminal(terminal(accounts({ "CASH", "MALL" }), AUTO_YUAN));
        CheckoutProbe dialog(head(123.45), member("1001", 1000, "AMOUNT"));
        showAndWait(&dialog);
        auto pad = typeOnPad("5");
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        QTest::keyClick(&dialog, Qt::Key_T);
        addLines(dialog.aggregate(), { "CASH:CASH:50", "MALL:MALL:20" });
        // Lines added straight to the aggregate appear on the form only after this refresh, which
        // checks btn_cash and fills the label for points to earn.
        dialog.refreshPaymentView();
        QVERIFY(dialog.widget<QPushButton>("btn_cash")->isChecked());
        QVERIFY(!dialog.widget<QLabel>("lbl_get_point")->text().isEmpty());

        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        QTest::keyClick(&dialog, Qt::Key_R);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));

        // Everything goes; the rounding comes back.
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "ROUND:3.45" });
        // After clearing, 123.45 is due again, the rounding is rebooked as 3.45 and 120.00
        // remains.
        QCOMPARE(dialog.aggregate().receivableAmount, 123.45);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_pay")->text(), QStringLiteral("123.45"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("120.00"));
        QVERIFY(dialog.widget<QLabel>("lbl_round")->text().startsWith(QStringLiteral("已使用")));
        for (const char *label : { "lbl_get_point", "lbl_discount", "lbl_ticket", "lbl_point" })
            QVERIFY2(dialog.widget<QLabel>(label)->text().isEmpty(), label);
        const QList<QPair<QString, QString>> rows { { "btn_discount", "discount_unchecked" },
            { "btn_groupon", "ticket_unchecked" }, { "btn_point", "point_unchecked" } };
        for (const auto &row : rows)
            QCOMPARE(dialog.widget(row.first)->styleSheet(), rowStyle(row.second, false));
        // Every payment button is unchecked and has lost its amount text.
        for (const QString &name : CheckoutRules::paymentButtonNames()) {
            QVERIFY(!dialog.widget<QPushButton>(name)->isChecked());
            QVERIFY(dialog.widget<QPushButton>(name)->text().isEmpty());
        }
        QVERIFY(!dialog.widget("btn_wipe")->isVisible());

        // The discount-like actions are open again.
        auto again = typeOnPad("1");
        QTest::keyClick(&dialog, Qt::Key_Z);
        QVERIFY2(again->ok(), qPrintable(again->failure));
        QCOMPARE(lineSummary(dialog.aggregate()),
            (QStringList { "DISCOUNT_BY_AMOUNT:1.00", "ROUND:2.45" }));
    }

    void payAgainRoundingSetUp_data()
    {
        QTest::addColumn<QJsonObject>("setting");
        QTest::addColumn<bool>("wipeShown");
        QTest::addColumn<bool>("labelShown");
        QTest::newRow("off") << QJsonObject() << false << false;
        QTest::newRow("manual") << QJsonObject { { "enableRound", true }, { "roundUnit", "YUAN" } }
                                << true << true;
    }
    // The head's 3 books a POINT line of 0.00. In manual mode, the wipe button is pressed before
    // paying again.
    void payAgainRoundingSetUp()
    {
        QFETCH(QJsonObject, setting);
        QFETCH(bool, wipeShown);
        QFETCH(bool, labelShown);

        useTerminal(terminal(QJsonArray(), setting));
        CheckoutProbe dialog(head(123.45, 3));
        showAndWait(&dialog);
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "POINT:0.00" });
        if (wipeShown)
            touch(dialog.widget("btn_wipe"));
        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        touch(dialog.widget("btn_revoke"));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The line of point-bought goods goes with the rest and does not come back.
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList());
        QCOMPARE(dialog.widget("btn_wipe")->isVisible(), wipeShown);
        QCOMPARE(dialog.widget("lbl_round")->isVisible(), labelShown);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("123.45"));
    }

    // The chooser lists both channels by name; choosing one writes its id and name into the order
    // head and onto the row.
    void orderChannel()
    {
        const QJsonArray channels { QJsonObject { { "id", "11" }, { "name", "美团" } },
            QJsonObject { { "id", "12" }, { "name", "堂食" } } };
        useTerminal(
            terminal(QJsonArray(), QJsonObject { { "enableOrderChannel", true } }, {}, channels));
        CheckoutProbe dialog(head(10));
        showAndWait(&dialog);
        auto *name = dialog.widget<QLabel>("lbl_orderChannel");
        auto *button = dialog.widget<QPushButton>("btn_orderChannel");

        // Choose the second channel; the chooser opens over the shade.
        auto shaded = std::make_shared<bool>(false);
        // The handler runs later, inside the chooser's modal loop. The shared flag is how the test
        // learns whether the dimming layer was up at that moment.
        auto choose = DialogDriver::onModal<POS_Dlg_Select>(
            [shaded](POS_Dlg_Select *chooser, DialogDriver::Answer &answer) {
                *shaded = checkoutDimmed();
                const QList<QPushButton *> choices = chooser->findChildren<QPushButton *>();
                for (QPushButton *choice : choices) {
                    if (choice->text() == QStringLiteral("堂食"))
                        touch(choice);
                }
                DialogDriver::clickButton(chooser, QStringLiteral("btn_enter"), answer);
            });
        touch(dialog.widget("btn_orderChannel_overlay"));
        QVERIFY2(choose->ok(), qPrintable(choose->failure));
        QVERIFY(*shaded);
        QVERIFY(!checkoutDimmed());
        QCOMPARE(dialog.getOrderHead().getChannelId(), QStringLiteral("12"));
        QCOMPARE(dialog.getOrderHead().getChannelName(), QStringLiteral("堂食"));
        QCOMPARE(name->text(), QStringLiteral("堂食"));
        QVERIFY(button->isChecked());

        // 返回 keeps the channel; the chooser showed it chosen.
        auto back = DialogDriver::onModal<POS_Dlg_Select>(
            [](POS_Dlg_Select *chooser, DialogDriver::Answer &answer) {
                // The channel that the chooser shows as checked is kept in the answer.
                for (QPushButton *choice : chooser->findChildren<QPushButton *>()) {
                    if (choice->isChecked())
                        answer.text = choice->text();
                }
                // Cancelling the chooser keeps channel "12".
                DialogDriver::clickButton(chooser, QStringLiteral("btn_cancel"), answer);
            });
        touch(dialog.widget("btn_orderChannel_overlay"));
        QVERIFY2(back->ok(), qPrintable(back->failure));
        QCOMPARE(back->text, QStringLiteral("堂食"));
        QCOMPARE(dialog.getOrderHead().getChannelId(), QStringLiteral("12"));

        // Touching the chosen channel again leaves none: both keys go.
        auto none = DialogDriver::onModal<POS_Dlg_Select>(
            [](POS_Dlg_Select *chooser, DialogDriver::Answer &answer) {
                // Touching the checked channel unchecks it, so confirming leaves no channel. Both
                // keys are removed from the head, and the label falls back to its placeholder.
                for (QPushButton *choice : chooser->findChildren<QPushButton *>()) {
                    if (choice->isChecked())
                        touch(choice);
                }
                DialogDriver::clickButton(chooser, QStringLiteral("btn_enter"), answer);
            });
        touch(dialog.widget("btn_orderChannel_overlay"));
        QVERIFY2(none->ok(), qPrintable(none->failure));
        QVERIFY(!dialog.getOrderHead().hasChannelId());
        QVERIFY(!dialog.getOrderHead().hasChannelName());
        QCOMPARE(name->text(), QStringLiteral("请选择"));
        QVERIFY(!button->isChecked());
    }
};

POS_TEST_APP_MAIN(TestCheckout)
#include "tst_checkout.moc"
