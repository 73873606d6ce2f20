// The refund checkout driven as a cashier would, with the refund dialogs answered from a script:
// its form, the kinds it offers and its keys, each kind's refund, finishing only when the refund
// lines add up, leaving, and the shop's rounding of a refund.
#include "checkout/MoneyPayments.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "checkout/RefundRules.h"
#include "core/helpers.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// Accounts 9001 CASH, 9002 BANK, 9003 MALL, 9004 OTHER, 9005 TAKEOUT, 9006 Alipay, 9007 WeChat.
const QStringList EVERY_KIND { "CASH", "BANK", "MALL", "OTHER", "TAKEOUT", "THIRD_PAY:ALIPAY:5",
    "THIRD_PAY:WECHAT:6" };

} // namespace

// Each test slot builds a RefundProbe with a negative amount, which is the amount to refund. It
// sets a scripted answer on script, presses a key or touches a button, and then checks the payment
// lines, the remaining surplus and what the script was offered. init runs before every slot and
// cleanup after it.
class TestRefundCheckout : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and destroyed in cleanup, so no checkout state carries from one test into
    // the next.
    std::unique_ptr<CheckoutEnvironment> environment;
    // Holds the answers the payment dialogs give. A test fills a field such as cash or bank before
    // the key that opens that dialog, then reads offered and dimmed to see which dialogs opened
    // and with what amount.
    std::shared_ptr<PaymentScript> script;

private slots:
    void init()
    {
        environment = std::make_unique<CheckoutEnvironment>();
        // Checked before anything else, so a broken environment fails here rather than inside a
        // later step.
        QVERIFY(environment->isValid());
        script = scriptPaymentDialogs();
        // The default terminal offers all seven kinds of EVERY_KIND with empty settings; "5" and
        // "6" match the trailing numbers of the two THIRD_PAY entries.
        useTerminal(terminal(accounts(EVERY_KIND), QJsonObject(), { "5", "6" }));
    }
    void cleanup()
    {
        // A queued dialog answer that no dialog consumed fails the test here. That is why tests
        // queue a notice answer only when they expect a notice.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        // Reset only after the pending check, so a failing check still leaves the environment in
        // place until that point.
        environment.reset();
    }

    // Every slot of the sale checkout is overridden, in the same order.
    void overridesEverySlot()
    {
        // methodOffset skips the methods inherited from QObject, so each list holds only the
        // signals and slots that class declares itself, in the order moc records them.
        const QMetaObject &base = POS_Dlg_Jiesuan::staticMetaObject;
        const QMetaObject &refund = POS_Dlg_Jiesuan_Refund::staticMetaObject;
        QStringList inherited, own;
        for (int i = base.methodOffset(); i < base.methodCount(); ++i)
            inherited << QString::fromLatin1(base.method(i).methodSignature());
        for (int i = refund.methodOffset(); i < refund.methodCount(); ++i)
            own << QString::fromLatin1(refund.method(i).methodSignature());
        // Equal lists mean the refund class redeclares every method of the sale checkout, with the
        // same signatures and in the same order.
        QCOMPARE(own, inherited);
        // Pins the count, so a method added to both classes still needs this test updated.
        QCOMPARE(own.size(), 22);
    }

    // 35.00 paid back in cash, then finished.
    void cashRefund()
    {
        // A negative amount makes a refund. The form shows it as -35.00 in both the surplus and
        // the pay field, and the aggregate stores -35.0 as the receivable.
        RefundProbe dialog(-35);
        showAndWait(&dialog);
        QCOMPARE(dialog.surplus(), QStringLiteral("-35.00"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_pay")->text(), QStringLiteral("-35.00"));
        QCOMPARE(dialog.widget<QLabel>("lbl_pay_amount")->text(), QStringLiteral("应退合计金额"));
        QCOMPARE(dialog.widget<QLabel>("lbl_surplus_pay")->text(), QStringLiteral("还需退款"));
        QCOMPARE(dialog.widget<QLabel>("lbl_pay_type")->text(), QStringLiteral("选择退款方式"));
        QVERIFY(dialog.aggregate().isRefund);
        QCOMPARE(dialog.aggregate().receivableAmount, -35.0);

        // Scripted answer for the cash dialog that the X key opens next.
        script->cash = PaymentDialogs::Cash { money("35.00"), Money(), money("35.00") };
        QTest::keyClick(&dialog, Qt::Key_X);
        // The dialog is offered the positive 35.00, yet the booked line below is -35.00, so the
        // refund sign is applied when the line is added.
        QCOMPARE(script->offered, QStringList { "cash refund 35.00" });
        // Holds one entry for each dialog offered; the cash refund was offered with dimming on.
        QCOMPARE(script->dimmed, QList<bool> { true });
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "CASH:-35.00" });
        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("CASH");
        QCOMPARE(line->getPaymentMethod(), QStringLiteral("CASH"));
        QCOMPARE(line->getCapitalAccountId(), QStringLiteral("9001"));
        QCOMPARE(line->getPaymentOrderId(), dialog.orderId());
        // A cash refund line carries neither an odd amount nor an actual pay amount.
        QVERIFY(!line->hasOddAmount());
        QVERIFY(!line->hasActualPayAmount());
        auto *cash = dialog.widget<QPushButton>("btn_cash");
        QVERIFY(cash->isChecked());
        QCOMPARE(cash->text(), QStringLiteral("-35.00"));
        QCOMPARE(dialog.surplus(), QStringLiteral("0.00"));
        // Lines stay in the aggregate and are handed out by getPaymentLines only once Return
        // finishes the checkout; the check after Return shows the one -35.0 line.
        QVERIFY(dialog.getPaymentLines().isEmpty());

        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        // Result 1 is QDialog::Accepted.
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(dialog.getPaymentLines().size(), 1);
        QCOMPARE(dialog.getPaymentLines().first().getAmount(), -35.0);
    }

    // The cash dialog itself, in refund mode, answered on its keypad.
    void cashDialog()
    {
        // Clearing the factory drops the scripted dialogs, so X opens the real
        // POS_Dlg_Payment_Cash. The onModal handler then reads its labels before pressing 3, 5 and
        // E on its keypad.
        PaymentDialogs::setFactory(nullptr);
        RefundProbe dialog(-35);
        auto keys = DialogDriver::onModal<POS_Dlg_Payment_Cash>(
            [](POS_Dlg_Payment_Cash *cash, DialogDriver::Answer &answer) {
                answer.title = cash->findChild<QLabel *>(QStringLiteral("label_8"))->text();
                answer.text = cash->findChild<QLabel *>(QStringLiteral("lbl_pay"))->text();
                PaymentFixtures::pressKeys(cash, "3 5 E");
            });
        QTest::keyClick(&dialog, Qt::Key_X);
        // On failure, prints the driver's failure text, so a dialog that never opened shows up
        // with its reason.
        QVERIFY2(keys->ok(), qPrintable(keys->failure));
        QCOMPARE(keys->title, QStringLiteral("现金退款"));
        QCOMPARE(keys->text, QStringLiteral("35.00"));
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "CASH:-35.00" });
        QCOMPARE(dialog.surplus(), QStringLiteral("0.00"));
    }

    void grid()
    {
        // OTHER is listed first and CASH appears twice. The expected cells show that the account
        // order sets the grid order and the repeated CASH adds no second cell.
        useTerminal(terminal(
            accounts({ "OTHER", "CASH", "THIRD_PAY:ALIPAY:5", "THIRD_PAY:WECHAT:6", "CASH" }),
            QJsonObject(), { "5", "6" }));
        RefundProbe dialog(-35);
        showAndWait(&dialog);
        QCOMPARE(gridCell(dialog, "btn_other"), QStringLiteral("0,0"));
        QCOMPARE(gridCell(dialog, "btn_cash"), QStringLiteral("0,1"));
        QStringList shown;
        // Although Alipay and WeChat accounts are configured, the visible payment buttons must
        // come out as only cash and other.
        for (const QString &name : CheckoutRules::paymentButtonNames()) {
            if (dialog.widget(name)->isVisible())
                shown << name;
        }
        shown.sort();
        QCOMPARE(shown, QStringList({ "btn_cash", "btn_other" }));
        // Controls that must stay hidden in a refund checkout whatever the terminal settings.
        for (const QString name :
            { "btn_orderChannel", "wg_discount", "btn_revoke", "btn_order_cancel", "btn_wipe",
                "lbl_round", "widget_hd", "cbx_print", "btn_open_box" })
            QVERIFY2(!dialog.widget(name)->isVisible(), qPrintable(name));
    }

    void keysThatDoNothing_data()
    {
        QTest::addColumn<int>("key");
        // Each row is named after the key's QKeySequence text. The key travels as an int because
        // it is fetched as an int column.
        for (const Qt::Key key : { Qt::Key_C, Qt::Key_W, Qt::Key_Z, Qt::Key_T, Qt::Key_J, Qt::Key_R,
                 Qt::Key_Q, Qt::Key_F12 })
            QTest::addRow("%s", qPrintable(QKeySequence(key).toString())) << int(key);
    }
    void keysThatDoNothing()
    {
        QFETCH(int, key);
        // The money box is enabled, so a key that acts on the box is also shown to do nothing
        // here.
        useDeviceConfig(QJsonObject { { "CONFIG_ENABLE_MONEY_BOX", true } });
        RefundProbe dialog(-35);
        showAndWait(&dialog);
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::keyClick(&dialog, Qt::Key(key));
        // After the key: no dialog offered, no line booked, the checkout still open and not
        // finished, and the full -35.00 still due.
        QVERIFY(script->offered.isEmpty());
        QVERIFY(dialog.aggregate().getPaymentLines().isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dialog.surplus(), QStringLiteral("-35.00"));
    }

    void mallByKeyA()
    {
        RefundProbe dialog(-35);
        // The mall answer names account 9003, and the line's capital account is taken from it.
        script->mall = PaymentDialogs::Mall { money("35.00"), "9003" };
        QTest::keyClick(&dialog, Qt::Key_A);
        QCOMPARE(script->offered, QStringList { "mall refund 35.00" });
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "MALL:-35.00" });
        const PaymentLineCreateRequest *line = dialog.aggregate().findLineByType("MALL");
        QCOMPARE(line->getCapitalAccountId(), QStringLiteral("9003"));
        // The mall line is flagged online; the bank line further down has no online flag at all.
        QCOMPARE(line->params.value("isOnline"), QJsonValue(true));
    }

    // 20.00 in cash and 15.00 to the card leave nothing to pay back.
    void nothingLeftToRefund()
    {
        RefundProbe dialog(-35);
        showAndWait(&dialog);
        // Cash refunds 20.00 of the 35.00 due, which leaves 15.00.
        script->cash = PaymentDialogs::Cash { money("20.00"), Money(), money("20.00") };
        QTest::keyClick(&dialog, Qt::Key_X);
        script->bank = PaymentDialogs::Bank { money("15.00"), QString(), QString(), "6222" };
        QTest::keyClick(&dialog, Qt::Key_Y);
        // Cash was offered the full 35.00 before anything was booked. Bank was then offered 35 -
        // 20 = 15.00, with the order id in front.
        QCOMPARE(script->offered,
            QStringList({ "cash refund 35.00", "bank refund " + dialog.orderId() + " 15.00" }));
        const PaymentLineCreateRequest *bank = dialog.aggregate().findLineByType("BANK");
        QCOMPARE(bank->getSummary(), QStringLiteral("6222"));
        QCOMPARE(bank->getCapitalAccountId(), QStringLiteral("9002"));
        QVERIFY(!bank->hasIsOnline());
        QVERIFY(!bank->hasPaymentTransactionId());
        QCOMPARE(dialog.widget<QPushButton>("btn_bank")->text(), QStringLiteral("-15.00"));
        QCOMPARE(dialog.surplus(), QStringLiteral("0.00"));

        // Once the surplus is 0.00, touching a kind shows a notice instead of opening its dialog.
        // The text differs by kind, and offered stays at the two earlier dialogs.
        NoticeAnswer other = answerNotice();
        touch(dialog.widget("btn_other_overlay"));
        QVERIFY(other.answer->ok());
        QCOMPARE(other.answer->title, QStringLiteral("提示"));
        QCOMPARE(other.answer->text, RefundRules::NOTHING_TO_REFUND);
        QVERIFY(*other.dimmed);
        NoticeAnswer mall = answerNotice();
        touch(dialog.widget("btn_mall_overlay"));
        QVERIFY(mall.answer->ok());
        QCOMPARE(mall.answer->text, MoneyPayments::NOTHING_DUE);
        QCOMPARE(script->offered.size(), 2);
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList({ "CASH:-20.00", "BANK:-15.00" }));
    }

    // Cash is offered the full 35.00 both times, so the earlier cash line is not taken off what is
    // offered. Only the 30.00 line remains, so the surplus is -35 + 30 = -5.00.
    void secondCashRefundReplacesTheFirst()
    {
        RefundProbe dialog(-35);
        script->cash = PaymentDialogs::Cash { money("20.00"), Money(), money("20.00") };
        QTest::keyClick(&dialog, Qt::Key_X);
        script->cash = PaymentDialogs::Cash { money("30.00"), Money(), money("30.00") };
        QTest::keyClick(&dialog, Qt::Key_X);
        QCOMPARE(script->offered, QStringList({ "cash refund 35.00", "cash refund 35.00" }));
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "CASH:-30.00" });
        QCOMPARE(dialog.surplus(), QStringLiteral("-5.00"));
    }

    void accountRefunds_data()
    {
        QTest::addColumn<QString>("kind"); // the button's object name
        QTest::addColumn<QString>("answerAccount");
        QTest::addColumn<double>("answerAmount");
        QTest::addColumn<QStringList>("lines");

        // The second row answers with account "0" and the fourth with amount 0.0; in both only the
        // rounding line remains.
        QTest::newRow("other") << "btn_other"
                               << "9004" << 35.0 << QStringList { "ROUND:-0.45", "OTHER:-35.00" };
        QTest::newRow("other, account 0") << "btn_other"
                                          << "0" << 35.0 << QStringList { "ROUND:-0.45" };
        QTest::newRow("delivery") << "btn_takeout_pay"
                                  << "9005" << 20.0
                                  << QStringList { "ROUND:-0.45", "TAKEOUT:-20.00" };
        QTest::newRow("delivery, amount 0") << "btn_takeout_pay"
                                            << "9005" << 0.0 << QStringList { "ROUND:-0.45" };
    }
    // The template counts the rounding; a line without an account or an amount is not booked.
    void accountRefunds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answerAccount);
        QFETCH(double, answerAmount);
        QFETCH(QStringList, lines);

        // -35.45 with a -0.45 rounding line already added leaves 35.45 - 0.45 = 35.00, which is
        // the amount each kind is offered.
        RefundProbe dialog(-35.45);
        showAndWait(&dialog);
        addLines(dialog.aggregate(), { "ROUND:NONE:-0.45" });
        const QString type = kind == QLatin1String("btn_other") ? "OTHER" : "TAKEOUT";
        (type == QLatin1String("OTHER") ? script->other : script->takeout)
            = accountLine(type, answerAccount, answerAmount);
        // Payment buttons are touched through their "_overlay" widget rather than through the
        // button itself.
        touch(dialog.widget(kind + "_overlay"));

        QCOMPARE(script->offered,
            QStringList { (type == QLatin1String("OTHER") ? "other" : "takeout")
                + QStringLiteral(" 35.00") });
        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        // Only a booked account line is checked for the order id, and it comes last after the
        // rounding line.
        if (lines.size() == 2)
            QCOMPARE(
                dialog.aggregate().getPaymentLines().last().getPaymentOrderId(), dialog.orderId());
    }

    void finishing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("accepted");
        // Both -30.00 (short) and -40.00 (over) are refused. -34.55 plus -0.45 rounding adds up to
        // -35.00 exactly and is accepted.
        QTest::newRow("-30.00 of -35.00") << QStringList { "CASH:CASH:-30.00" } << false;
        QTest::newRow("-40.00 of -35.00") << QStringList { "CASH:CASH:-40.00" } << false;
        QTest::newRow("-35.00") << QStringList { "CASH:CASH:-35.00" } << true;
        QTest::newRow("-34.55 and rounding -0.45")
            << QStringList { "CASH:CASH:-34.55", "ROUND:NONE:-0.45" } << true;
    }
    // Only refund lines that add up to the amount to refund are accepted.
    void finishing()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, accepted);

        RefundProbe dialog(-35);
        showAndWait(&dialog);
        addLines(dialog.aggregate(), lines);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // A notice answer is queued only for rows that should be refused; an unused answer would
        // fail cleanup.
        const NoticeAnswer notice = accepted ? NoticeAnswer() : answerNotice();
        QTest::keyClick(&dialog, Qt::Key_Return);

        // Holds for refused rows too, so the lines are handed out even when the checkout does not
        // finish.
        QCOMPARE(dialog.getPaymentLines().size(), lines.size());
        if (accepted) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().first().toInt(), 1);
            return;
        }
        QVERIFY(notice.answer->ok());
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        QCOMPARE(notice.answer->text, RefundRules::NOT_SETTLED);
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        QTest::newRow("yes") << "btn_yes" << true;
        QTest::newRow("no") << "btn_no" << false;
    }
    // No refund guard here: the question alone decides.
    void leaving()
    {
        QFETCH(QString, answer);
        QFETCH(bool, left);
        RefundProbe dialog(-35);
        showAndWait(&dialog);
        // An Alipay line is already booked, yet only the answer to the question decides whether
        // Escape leaves.
        addLines(dialog.aggregate(), { "THIRD_PAY:ALIPAY:-5.00" });
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Queues the answer by naming the button the question is to be closed with.
        const NoticeAnswer question = answerNotice(answer);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(question.answer->ok());
        QCOMPARE(question.answer->title, QStringLiteral("ESC返回"));
        QCOMPARE(question.answer->text, QStringLiteral("是否返回？"));
        QCOMPARE(finished.count(), left ? 1 : 0);
        // Result 0 is QDialog::Rejected.
        if (left)
            QCOMPARE(finished.first().first().toInt(), 0);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("round3");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("surplus");
        QTest::addColumn<QString>("label");

        // -123.45 with round3 0 books -3.45 and leaves -123.45 - (-3.45) = -120.00. With round3 5
        // it books +1.55 and leaves -123.45 - 1.55 = -125.00. -120.0 has nothing to round, so no
        // line is booked.
        QTest::newRow("cut")
            << -123.45 << 0 << QStringList { "ROUND:-3.45" } << "-120.00"
            << "已使用<span style = 'color:red'>-3</span>取整为<span style = 'color:red'>0</span>"
               "抹零规则,抹零单位\"<span style = 'color:red'>元</span>\"";
        QTest::newRow("rounded up")
            << -123.45 << 5 << QStringList { "ROUND:1.55" } << "-125.00"
            << "已使用<span style = 'color:red'>-3</span>取整为<span style = 'color:red'>-5</span>"
               "抹零规则,抹零单位\"<span style = 'color:red'>元</span>\"";
        QTest::newRow("nothing to round")
            << -120.0 << 5 << QStringList() << "-120.00"
            << "已使用<span style = 'color:red'>0</span>取整为<span style = 'color:red'>0</span>"
               "抹零规则,抹零单位\"<span style = 'color:red'>元</span>\"";
    }
    void rounding()
    {
        QFETCH(double, amount);
        QFETCH(int, round3);
        QFETCH(QStringList, lines);
        QFETCH(QString, surplus);
        QFETCH(QString, label);

        // Turns rounding on with automatic rounding in YUAN units; round3 comes from the row.
        useTerminal(terminal(accounts(EVERY_KIND),
            QJsonObject { { "enableRound", true }, { "isAutoRound", true }, { "roundUnit", "YUAN" },
                { "round3", round3 } },
            { "5", "6" }));
        RefundProbe dialog(amount);
        showAndWait(&dialog);
        // Offered by hand only, automatic rounding or not.
        QVERIFY(dialog.aggregate().getPaymentLines().isEmpty());
        // Touched directly, not through an overlay widget.
        touch(dialog.widget("btn_wipe"));

        QCOMPARE(lineSummary(dialog.aggregate()), lines);
        QCOMPARE(dialog.surplus(), surplus);
        QCOMPARE(dialog.widget<QLabel>("lbl_round")->text(), label);
        QVERIFY(dialog.widget("lbl_round")->isVisible());
        // The summary is checked only when a rounding line was booked.
        if (!lines.isEmpty())
            QCOMPARE(
                dialog.aggregate().findLineByType("ROUND")->getSummary(), QStringLiteral("抹零"));
    }
};

// The moc include below is needed because a Q_OBJECT class is declared inside this source file.
POS_TEST_APP_MAIN(TestRefundCheckout)
#include "tst_refundcheckout.moc"
