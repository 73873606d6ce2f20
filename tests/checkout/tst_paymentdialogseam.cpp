// The checkout and the refund checkout with the till's own payment dialogs behind their seam: every
// call of the seam opens the real dialog, which a cashier answers on its own keypad, buttons and
// fields (the card terminal and the wallet service are the fake libraries, loaded through the
// till's loader). Each row notes what the dialog showed of its arguments and the lines the checkout
// booked from the dialog's getters, so that a swapped argument or a getter read from another field
// shows. Then vouchers and points in the sale checkout as the cashier books them, and their
// dialogs cancelled.
#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "devices/bankterminal.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "payment/POS_Dlg_Payment_Bank.h"
#include "payment/POS_Dlg_Payment_Card.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "payment/POS_Dlg_Payment_Group.h"
#include "payment/POS_Dlg_Payment_Mall.h"
#include "payment/POS_Dlg_Payment_Other.h"
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"
#include "payment/POS_Dlg_Payment_Point.h"
#include "payment/POS_Dlg_Payment_Takeout.h"
#include "payment/walletfixtures.h"
#include "storage/dbprobe.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakelibraries.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

using namespace CheckoutFixtures;
using PaymentFixtures::addVouchers;
using PaymentFixtures::clickChild;
using PaymentFixtures::labelText;
using PaymentFixtures::pressKeys;
using PaymentFixtures::typeText;

namespace {

const QString TL = QStringLiteral("通联支付");

// 9001 CASH, 9002 BANK, 9003 and 9004 MALL, 9005 and 9006 OTHER, 9007 and 9008 TAKEOUT, 9009
// Alipay (integration account 5) and 9010 WeChat (6). The second account of a kind is the one the
// cashier chooses, so that a dialog that fell back to the first would show.
const QStringList ACCOUNTS { "CASH", "BANK", "MALL", "MALL", "OTHER", "OTHER", "TAKEOUT", "TAKEOUT",
    "THIRD_PAY:ALIPAY:5", "THIRD_PAY:WECHAT:6" };

// A line as "key=value" pairs in key order, every key it has: amounts as numbers, flags as
// true/false.
QString lineText(const PaymentLineCreateRequest &line)
{
    const QJsonObject object = line.toJsonObject();
    QStringList keys = object.keys();
    keys.sort();
    QStringList pairs;
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        QString text;
        if (value.isBool())
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (value.isDouble())
            text = QString::number(value.toDouble());
        else
            text = value.toVariant().toString();
        pairs << key + QLatin1Char('=') + text;
    }
    return pairs.join(QLatin1Char(' '));
}

QString text(QWidget *dialog, const char *name)
{
    if (auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return edit->text();
    return labelText(dialog, name);
}

// The end of an answer: a key or click that failed the test, or the dialog still open after the
// cashier's last key (it refused the entry), fails the answer; a dialog left open is closed so
// that the checkout goes on to its checks.
void ended(QDialog *dialog, DialogDriver::Answer &answer)
{
    if (QTest::currentTestFailed() && answer.failure.isEmpty())
        answer.failure = QStringLiteral("a key or click failed");
    if (dialog->isVisible()) {
        answer.failure += QStringLiteral(" still open after the last key");
        dialog->done(-1);
    }
}

// Message boxes nobody expected (a dialog refusing what was typed) are closed and noted, so that
// such a refusal fails the test at once instead of waiting for an answer. Scheduled after the
// expected answers; those still pending at the end are forgotten by the environment.
QList<DialogDriver::AnswerPtr> closeUnexpectedMessages()
{
    return { DialogDriver::answerMessage(QStringLiteral("btn_yes"), 60000),
        DialogDriver::answerMessage(QStringLiteral("btn_yes"), 60000) };
}

void verifyNoUnexpectedMessage(const QList<DialogDriver::AnswerPtr> &guards)
{
    for (const DialogDriver::AnswerPtr &guard : guards)
        QVERIFY2(
            !guard->answered, qPrintable(QStringLiteral("unexpected message: ") + guard->text));
}

// The fields after "sign:" of a wallet command in the service's journal.
QStringList commandFields(const QString &journalLine)
{
    return journalLine.section(QStringLiteral("sign:"), 1).split(QLatin1Char('&'));
}

// One seam call while it runs: what the dialogs showed, the answers scheduled, the devices behind
// them, and the texts that stand for values known only while the row runs ("<order>" the
// checkout's payment order id, "<sn>" the wallet service's order number).
struct SeamRun
{
    QStringList shown;
    QList<DialogDriver::AnswerPtr> answers;
    QList<std::function<void()>> afterwards; // notes taken once the action has ended
    QHash<QString, QString> values;
    PaymentHeadCreateRequest *payment = nullptr;
    QWidget *checkout = nullptr;
    QString database; // pos.db
    FakeTl *terminal = nullptr;
    FakeCashBar *service = nullptr;
    std::unique_ptr<BankCashier> cashier;

    QString filled(QString expected) const
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            expected.replace(it.key(), it.value());
        return expected;
    }
    QStringList filled(const QStringList &expected) const
    {
        QStringList result;
        for (const QString &entry : expected)
            result << filled(entry);
        return result;
    }
    // The sale and refund requests the terminal received: "sale <amount>", "refund <amount>
    // <trace number>".
    QString terminalRequests() const
    {
        QStringList requests;
        for (const QString &call : terminal->journal()) {
            const QStringList fields = call.mid(10, call.size() - 11).split(QLatin1Char('^'));
            if (fields.value(4) == QLatin1String("2"))
                requests << QStringLiteral("sale ") + fields.value(5);
            else if (fields.value(4) == QLatin1String("3"))
                requests << QStringLiteral("refund %1 %2").arg(fields.value(5), fields.value(6));
        }
        return requests.join(QLatin1Char(';'));
    }
    // The bank journal's rows: order id, trace number, kind, amount, paid.
    QString bankJournal() const
    {
        DbProbe probe(database);
        return probe
            .column(QStringLiteral("SELECT PAY_ORDER_ID || ',' || BANK_ORDER_ID || ',' || "
                                   "PAY_TYPE || ',' || AMOUNT || ',' || IS_PAID FROM POS_BANK "
                                   "ORDER BY rowid"))
            .join(QLatin1Char(';'));
    }
    // The card terminal answers with the cashier waiting at its dialog until the outcome shows;
    // afterwards the requests it received and the bank journal are noted.
    void useCardTerminal()
    {
        configureTerminal(TL);
        terminal->setReply("127", tlReply("00"));
        FakeTl *tl = terminal;
        cashier = std::make_unique<BankCashier>(
            [tl] { return tl->waiting(); }, [tl] { tl->release(); });
        afterwards << [this] {
            shown << QStringLiteral("terminal=") + terminalRequests();
            shown << QStringLiteral("journal=") + bankJournal();
        };
    }
    // Answers the next message box with yes and notes its text.
    void answerMessage()
    {
        auto answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        answers << answer;
        afterwards << [this, answer] { shown << QStringLiteral("message=") + answer->text; };
    }
};

using Setup = std::function<void(SeamRun &)>;

// One row: the checkout (a negative amount due: the refund checkout), its member, the set-up of
// the devices and of the lines already in the sale, the key or payment button pressed, and the
// cashier at the dialogs; then what the dialogs showed and the lines the sale holds afterwards.
struct SeamRow
{
    double revenue = 80;
    NativeMember member;
    Setup arrange; // devices, lines already in the sale, the answers to the dialogs
    QString trigger; // a letter key, or the object name of a payment button
    QStringList shown;
    QStringList booked;
    double revenuePoint = 0; // points of point-bought goods in the order head
};

} // namespace

Q_DECLARE_METATYPE(SeamRow)

namespace {

NativeMember cardMember()
{
    return NativeMember(QJsonObject { { "id", "1001" }, { "name", "张三" }, { "balance", 88.5 },
        { "point", 0 }, { "cardNumber", "C0001" }, { "mobilePhone", "13800000000" },
        { "birthYear", 1990 }, { "birthMonth", 5 }, { "birthDate", 12 } });
}

// 2034 points, 34 of them already spent on point-bought goods; 20 points pay 0.50, at most 40 %.
NativeMember pointsMember()
{
    return NativeMember(QJsonObject { { "id", "1002" }, { "name", "李四" }, { "point", 2034 },
        { "pointRule",
            QJsonObject { { "point", 20 }, { "amount", 0.5 }, { "maxPercent", 40 } } } });
}

// The amount-and-keypad dialogs: notes the named labels, presses the keys.
template<class Dialog>
void answerOnKeypad(SeamRun &run, const QList<const char *> &labels, const QString &keys)
{
    run.answers << DialogDriver::onModal<Dialog>(
        [&run, labels, keys](Dialog *dialog, DialogDriver::Answer &answer) {
            for (const char *name : labels)
                run.shown << QString::fromLatin1(name) + QLatin1Char('=') + text(dialog, name);
            pressKeys(dialog, keys);
            ended(dialog, answer);
        });
}

// The bank-card dialog: the amount typed on the keypad, then the card number, then 确定.
void answerBankDialog(SeamRun &run, const QString &amountKeys, const QString &cardKeys)
{
    run.answers << DialogDriver::onModal<POS_Dlg_Payment_Bank>(
        [&run, amountKeys, cardKeys](POS_Dlg_Payment_Bank *dialog, DialogDriver::Answer &answer) {
            for (const char *name : { "label_8", "lbl_pay" })
                run.shown << QString::fromLatin1(name) + QLatin1Char('=') + text(dialog, name);
            pressKeys(dialog, amountKeys);
            if (!cardKeys.isEmpty()) {
                clickChild(dialog, "ledt_bank_card");
                pressKeys(dialog, cardKeys);
            }
            pressKeys(dialog, QStringLiteral("E"));
            ended(dialog, answer);
        });
}

// The mall-card dialog: the second account chosen in its list, the amount typed, 确定.
void answerMallDialog(SeamRun &run, const QString &keys)
{
    run.answers << DialogDriver::onModal<POS_Dlg_Payment_Mall>(
        [&run, keys](POS_Dlg_Payment_Mall *dialog, DialogDriver::Answer &answer) {
            for (const char *name : { "label_8", "lbl_pay" })
                run.shown << QString::fromLatin1(name) + QLatin1Char('=') + text(dialog, name);
            auto *list = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_capitalAccount"));
            QTest::keyClick(list, Qt::Key_Down);
            run.shown << QStringLiteral("account=") + list->currentText();
            pressKeys(dialog, keys);
            ended(dialog, answer);
        });
}

// The other-account and delivery dialogs: the second account chosen, the amount and a remark
// typed, 确定.
template<class Dialog>
void answerAccountDialog(
    SeamRun &run, const QString &choice, const QString &amount, const QString &remark)
{
    run.answers << DialogDriver::onModal<Dialog>([&run, choice, amount, remark](
                                                     Dialog *dialog, DialogDriver::Answer &answer) {
        auto *pay = dialog->template findChild<QLineEdit *>(QStringLiteral("ldt_pay"));
        run.shown << QStringLiteral("ldt_pay=") + pay->text();
        auto *button = dialog->template findChild<QPushButton *>(choice);
        QTest::mouseClick(button, Qt::LeftButton);
        // A platform tile may shorten its name; its tool tip holds all of it.
        run.shown << QStringLiteral("chosen=")
                + (button->toolTip().isEmpty() ? button->text() : button->toolTip());
        pay->selectAll();
        QTest::keyClicks(pay, amount);
        typeText(dialog->template findChild<QLineEdit *>(QStringLiteral("ldt_summary")), remark);
        DialogDriver::clickButton(dialog, QStringLiteral("btn_enter"), answer);
        ended(dialog, answer);
    });
}

void addRows()
{
    QTest::addColumn<SeamRow>("row");
    auto add = [](const char *name, SeamRow row) { QTest::newRow(name) << row; };

    add("payCash",
        { 80, NativeMember(),
            [](SeamRun &run) {
                answerOnKeypad<POS_Dlg_Payment_Cash>(run, { "lbl_pay" }, "1 0 0 E");
            },
            "X", { "lbl_pay=80.00" },
            { "actualPayAmount=100 amount=80 capitalAccountId=9001 oddAmount=20 "
              "paymentMethod=CASH paymentOrderId=<order> type=CASH" } });

    add("payBank by hand",
        { 80, NativeMember(), [](SeamRun &run) { answerBankDialog(run, "3 0", "6 2 2 2"); }, "Y",
            { "label_8=银行卡支付", "lbl_pay=80.00" },
            { "amount=30 capitalAccountId=9002 isOnline=true paymentMethod=BANK "
              "paymentOrderId=<order> summary=6222 type=BANK" } });

    add("payBank on the terminal",
        { 80, NativeMember(),
            [](SeamRun &run) {
                run.useCardTerminal();
                run.terminal->setReply(
                    "2", tlReply("00", QByteArray(), "000777", "6222020200112233445"));
                answerBankDialog(run, "3 0", QString());
            },
            "Y",
            { "label_8=银行卡支付", "lbl_pay=80.00", "terminal=sale 30.00",
                "journal=<order>,000777,Pay,30.00,1" },
            { "amount=30 capitalAccountId=9002 paymentMethod=BANK paymentOrderId=<order> "
              "paymentTransactionId=000777 summary=通联支付 银行卡支付 type=BANK" } });

    add("refundOnTerminal",
        { 80, NativeMember(),
            [](SeamRun &run) {
                run.useCardTerminal();
                run.terminal->setReply("3", tlReply("00", QByteArray(), "000888"));
                PaymentLineCreateRequest *paid = makeLine("BANK:BANK:40");
                paid->setPaymentTransactionId("000555");
                paid->setCapitalAccountId("9002");
                run.payment->addPaymentLine(paid);
                run.answerMessage(); // 银行卡支付退款?
                run.answerMessage(); // 退款成功！
            },
            "Y",
            { "terminal=refund 40.00 000555", "journal=<order>,000888,Refund,40.00,1",
                "message=银行卡支付退款?", "message=退款成功！" },
            { "amount=40 capitalAccountId=9002 paymentMethod=BANK paymentTransactionId=000555 "
              "returnAmount=40 returnTransactionId=000888 type=BANK",
                "amount=-40 capitalAccountId=9002 paymentMethod=BANK paymentOrderId=<order> "
                "paymentTransactionId=000888 returnTransactionId=000888 summary=通联支付 "
                "银行卡退款 "
                "type=BANK" } });

    add("payCard",
        { 60, cardMember(),
            [](SeamRun &run) {
                answerOnKeypad<POS_Dlg_Payment_Card>(run,
                    { "lbl_card_value", "lbl_pay", "lbl_member_name", "lbl_member_phone",
                        "lbl_member_birth" },
                    "2 5 E");
            },
            "C",
            { "lbl_card_value=88.50", "lbl_pay=60.00", "lbl_member_name=张三 [C0001]",
                "lbl_member_phone=手机：13800000000", "lbl_member_birth=生日：1990 / 5 / 12" },
            { "amount=25 capitalAccountId=0 paymentMethod=CARD paymentOrderId=<order> "
              "type=CARD" } });

    add("payMall",
        { 80, NativeMember(), [](SeamRun &run) { answerMallDialog(run, "2 0 E"); }, "btn_mall",
            { "label_8=商城卡支付", "lbl_pay=80.00", "account=MALL9004" },
            { "amount=20 capitalAccountId=9004 isOnline=true paymentMethod=MALL "
              "paymentOrderId=<order> type=MALL" } });

    add("payOther",
        { 80, NativeMember(),
            [](SeamRun &run) {
                answerAccountDialog<POS_Dlg_Payment_Other>(run, "btn_account_1", "33", "  挂账  ");
            },
            "btn_other", { "ldt_pay=80.00", "chosen=OTHER9006" },
            { "amount=33 capitalAccountId=9006 paymentMethod=OTHER paymentOrderId=<order> "
              "summary=挂账 type=OTHER" } });

    add("payTakeout",
        { 80, NativeMember(),
            [](SeamRun &run) {
                answerAccountDialog<POS_Dlg_Payment_Takeout>(run, "btn_platform_1", "44", " 外送 ");
            },
            "btn_takeout_pay", { "ldt_pay=80.00", "chosen=TAKEOUT9008" },
            { "amount=44 capitalAccountId=9008 paymentMethod=TAKEOUT paymentOrderId=<order> "
              "summary=外送 type=TAKEOUT" } });

    // WeChat, with Alipay open to switch to: a payment by pay code of 50.00 of the 80.00 due.
    add("payWallet",
        { 80, NativeMember(),
            [](SeamRun &run) {
                run.answers << DialogDriver::onModal<POS_Dlg_Payment_Other_WOSAI>(
                    [&run](POS_Dlg_Payment_Other_WOSAI *dialog, DialogDriver::Answer &answer) {
                        run.shown << QStringLiteral("lbl_surplus_pay=")
                                + labelText(dialog, "lbl_surplus_pay");
                        QStringList wallets;
                        for (const char *name : { "rdb_alipay", "rdb_wechat" }) {
                            auto *choice
                                = dialog->findChild<QRadioButton *>(QString::fromLatin1(name));
                            if (choice->isVisible())
                                wallets << QString::fromLatin1(name)
                                        + (choice->isChecked() ? "(checked)" : "");
                        }
                        run.shown << QStringLiteral("wallets=") + wallets.join(QLatin1Char(' '));
                        QTest::mouseClick(
                            dialog->findChild<QWidget *>(QStringLiteral("btn_edit_amount")),
                            Qt::LeftButton);
                        run.shown << QStringLiteral("lbl_pay=") + labelText(dialog, "lbl_pay");
                        auto *code
                            = dialog->findChild<QLineEdit *>(QStringLiteral("ledt_pay_code"));
                        QTest::keyClicks(code, QStringLiteral("284512345678901234"));
                        QTest::keyClick(code, Qt::Key_Return);
                        ended(dialog, answer);
                    });
                run.answers << DialogDriver::clickInModal<POS_Dlg_Keyboard2>(
                    { "btn_num5", "btn_num0", "btn_enter" });
                run.answerMessage(); // 支付成功
                run.afterwards << [&run] {
                    const QStringList created = run.service->journal().filter(" create sign:");
                    const QStringList fields = commandFields(created.value(0));
                    run.shown << QStringLiteral("create=%1 %2&%3&%4")
                                     .arg(created.value(0).section(QLatin1Char(' '), 0, 0),
                                         fields.value(6), fields.value(7), fields.value(8));
                    run.values.insert("<sn>",
                        run.service->payment(run.values.value("<order>")).section(',', 0, 0));
                };
            },
            "W",
            { "lbl_surplus_pay=80.00", "wallets=rdb_alipay rdb_wechat(checked)", "lbl_pay=50.00",
                "message=支付成功", "create=wechat <order>&WECHAT&5000" },
            { "amount=50 capitalAccountId=9010 paymentMethod=WECHAT paymentOrderId=<order> "
              "paymentTransactionId=<sn> type=THIRD_PAY" } });

    add("refundWallet",
        { 80, NativeMember(),
            [](SeamRun &run) {
                run.service->customerPays(QStringLiteral("7001"), "WECHAT");
                const QString orderSn
                    = run.service->payment(QStringLiteral("7001")).section(',', 0, 0);
                run.values.insert("<sn>", orderSn);
                PaymentLineCreateRequest *paid = makeLine("THIRD_PAY:WECHAT:30");
                paid->setPaymentTransactionId(orderSn);
                paid->setCapitalAccountId("9010");
                run.payment->addPaymentLine(paid);
                run.answerMessage(); // 微信支付退款?
                run.answerMessage(); // 退款成功！
                run.afterwards << [&run] {
                    run.shown << QStringLiteral("refund=")
                            + run.service->journal().filter(" refund sign:").join(';');
                    run.shown << QStringLiteral("service=")
                            + run.service->payment(QStringLiteral("7001")).section(',', 4, 4);
                };
            },
            "W",
            { "message=微信支付退款?", "message=退款成功！",
                "refund=wechat refund sign:***&***&***&<sn>&WECHAT&3000", "service=1" },
            { "amount=30 capitalAccountId=9010 paymentMethod=WECHAT paymentTransactionId=<sn> "
              "returnAmount=30 returnTransactionId=R<sn> type=THIRD_PAY",
                "amount=-30 capitalAccountId=9010 paymentMethod=WECHAT paymentOrderId=<order> "
                "paymentTransactionId=R<sn> returnTransactionId=R<sn> summary=微信退款 "
                "type=THIRD_PAY" } });

    add("payGroup",
        { 80, NativeMember(),
            [](SeamRun &run) {
                run.answers << DialogDriver::onModal<POS_Dlg_Payment_Group>(
                    [&run](POS_Dlg_Payment_Group *dialog, DialogDriver::Answer &answer) {
                        run.shown << QStringLiteral("lbl_pay=") + labelText(dialog, "lbl_pay");
                        addVouchers(
                            dialog, QStringLiteral("美团券"), { { "A100", "5" }, { "B200", "3" } });
                        ended(dialog, answer);
                    });
                run.afterwards << [&run] {
                    run.shown << QStringLiteral("lbl_ticket=")
                            + labelText(run.checkout, "lbl_ticket");
                };
            },
            "T", { "lbl_pay=80.00", "lbl_ticket=已使用优惠券2张,总计优惠金额 8.00" },
            { "amount=5 capitalAccountId=0 grouponCode=A100 grouponId=0 paymentMethod=NONE "
              "paymentOrderId=<order> summary=美团券 type=TICKET",
                "amount=3 capitalAccountId=0 grouponCode=B200 grouponId=0 paymentMethod=NONE "
                "paymentOrderId=<order> summary=美团券 type=TICKET" } });

    // 2000 points free, 80.00 due, 20 points = 0.50 up to 40 %: 1280 points for 32.00 at most;
    // the cashier uses 600 (15.00). The 34 points of the goods join the line.
    add("payPoint",
        { 80, pointsMember(),
            [](SeamRun &run) {
                run.answers << DialogDriver::onModal<POS_Dlg_Payment_Point>(
                    [&run](POS_Dlg_Payment_Point *dialog, DialogDriver::Answer &answer) {
                        for (const char *name : { "lbl_point_value", "lbl_rule", "lbl_max_point",
                                 "ledt_point", "lbl_point_amount_value" })
                            run.shown << QString::fromLatin1(name) + QLatin1Char('=')
                                    + labelText(dialog, name);
                        clickChild(dialog, "ledt_point");
                        pressKeys(dialog, QStringLiteral("6 0 0"));
                        run.shown << QStringLiteral("lbl_point_amount_value=")
                                + labelText(dialog, "lbl_point_amount_value");
                        clickChild(dialog, "btn_finish");
                        ended(dialog, answer);
                    });
                run.afterwards << [&run] {
                    run.shown << QStringLiteral("lbl_point=")
                            + labelText(run.checkout, "lbl_point");
                };
            },
            "J",
            { "lbl_point_value=2000", "lbl_rule=20积分抵0.50元", "lbl_max_point=1280",
                "ledt_point=1280", "lbl_point_amount_value=32.00", "lbl_point_amount_value=15.00",
                "lbl_point=已使用积分600,总计优惠金额 15.00" },
            { "amount=15 capitalAccountId=0 paymentMethod=NONE paymentOrderId=<order> "
              "pointUsed=634 type=POINT" },
            34 });

    // The refund checkout: 35.00 to pay back.
    add("refundCash",
        { -35, NativeMember(),
            [](SeamRun &run) {
                answerOnKeypad<POS_Dlg_Payment_Cash>(run, { "label_8", "lbl_pay" }, "5 0 E");
            },
            "X", { "label_8=现金退款", "lbl_pay=35.00" },
            { "amount=-35 capitalAccountId=9001 paymentMethod=CASH paymentOrderId=<order> "
              "type=CASH" } });

    add("refundBank",
        { -35, NativeMember(), [](SeamRun &run) { answerBankDialog(run, "2 0", "8 8 9 9"); }, "Y",
            { "label_8=银行卡退款", "lbl_pay=35.00" },
            { "amount=-20 capitalAccountId=9002 paymentMethod=BANK paymentOrderId=<order> "
              "summary=8899 type=BANK" } });

    add("refundMall",
        { -35, NativeMember(), [](SeamRun &run) { answerMallDialog(run, "2 5 E"); }, "btn_mall",
            { "label_8=商城卡退款", "lbl_pay=35.00", "account=MALL9004" },
            { "amount=-25 capitalAccountId=9004 isOnline=true paymentMethod=MALL "
              "paymentOrderId=<order> type=MALL" } });
}

} // namespace

class TestPaymentDialogSeam : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> m_environment;
    std::unique_ptr<WalletFixtures::PauseRecorder> m_pauses;
    FakeTl m_terminal;
    FakeCashBar m_service;

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_environment = std::make_unique<CheckoutEnvironment>();
        QVERIFY(m_environment->isValid());
        useFakeLibraries();
        m_pauses = std::make_unique<WalletFixtures::PauseRecorder>();
        m_terminal.reset();
        m_service.reset();
        m_service.addAccount("alipay", "store5", "secret5", "key5");
        m_service.addAccount("wechat", "store6", "secret6", "key6");
        POS_Dlg_Bank_Universal::resetPortChecked();
        WalletFixtures::logIn();
        useTerminal(terminal(accounts(ACCOUNTS), QJsonObject(), { "5", "6" }));
    }

    void cleanup()
    {
        m_terminal.reset();
        m_service.reset();
        m_pauses.reset();
        m_environment.reset();
    }

    // T: two vouchers typed into the voucher dialog, one line each and the label of both.
    void vouchersTypedIntoTheirDialog()
    {
        CheckoutProbe dialog(head(50));
        showAndWait(&dialog);
        auto answer = DialogDriver::onModal<POS_Dlg_Payment_Group>(
            [](POS_Dlg_Payment_Group *vouchers, DialogDriver::Answer &answer) {
                addVouchers(vouchers, QString(), { { "V-5", "5 . 0 0" }, { "V-3", "3" } });
                ended(vouchers, answer);
            });
        const QList<DialogDriver::AnswerPtr> guards = closeUnexpectedMessages();
        QTest::keyClick(&dialog, Qt::Key_T);
        verifyNoUnexpectedMessage(guards);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(answer->ok(), qPrintable(answer->failure));

        QCOMPARE(lineSummary(dialog.aggregate()), (QStringList { "TICKET:5.00", "TICKET:3.00" }));
        const QVector<PaymentLineCreateRequest *> lines = dialog.aggregate().getPaymentLinePtrs();
        QCOMPARE(lines.at(0)->getGrouponCode(), QStringLiteral("V-5"));
        QCOMPARE(lines.at(1)->getGrouponCode(), QStringLiteral("V-3"));
        QCOMPARE(
            labelText(&dialog, "lbl_ticket"), QStringLiteral("已使用优惠券2张,总计优惠金额 8.00"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("42.00"));
        QVERIFY(!checkoutDimmed());
    }

    // J: a member with 500 points under 100 points = 1.00; the dialog proposes all of them and the
    // line carries them with the money value the dialog showed.
    void pointsTakenInTheirDialog()
    {
        CheckoutProbe dialog(head(50), member("1001", 500, "AMOUNT"));
        showAndWait(&dialog);
        QString points, value;
        auto answer = DialogDriver::onModal<POS_Dlg_Payment_Point>(
            [&](POS_Dlg_Payment_Point *pointsDialog, DialogDriver::Answer &answer) {
                points = labelText(pointsDialog, "ledt_point");
                value = labelText(pointsDialog, "lbl_point_amount_value");
                clickChild(pointsDialog, "btn_finish");
                ended(pointsDialog, answer);
            });
        const QList<DialogDriver::AnswerPtr> guards = closeUnexpectedMessages();
        QTest::keyClick(&dialog, Qt::Key_J);
        verifyNoUnexpectedMessage(guards);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(answer->ok(), qPrintable(answer->failure));

        QCOMPARE(points, QStringLiteral("500"));
        QCOMPARE(value, QStringLiteral("5.00"));
        QCOMPARE(lineSummary(dialog.aggregate()), QStringList { "POINT:" + value });
        QCOMPARE(dialog.aggregate().findLineByType("POINT")->getPointUsed(), 500.0);
        QCOMPARE(
            labelText(&dialog, "lbl_point"), QStringLiteral("已使用积分500,总计优惠金额 5.00"));
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("45.00"));
    }

    // A voucher or points dialog left by its 取消 or by Escape books nothing, and the action may be
    // used afterwards.
    void cancelledDialogsBookNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("escape");
        QTest::newRow("vouchers, 取消") << int(Qt::Key_T) << false;
        QTest::newRow("vouchers, Escape") << int(Qt::Key_T) << true;
        QTest::newRow("points, 取消") << int(Qt::Key_J) << false;
        QTest::newRow("points, Escape") << int(Qt::Key_J) << true;
    }
    void cancelledDialogsBookNothing()
    {
        QFETCH(int, key);
        QFETCH(bool, escape);
        CheckoutProbe dialog(head(50), member("1001", 500, "AMOUNT"));
        showAndWait(&dialog);
        const QString style
            = dialog.widget(key == Qt::Key_T ? "btn_groupon" : "btn_point")->styleSheet();
        const auto leave = [escape](QDialog *opened, DialogDriver::Answer &answer) {
            if (escape)
                QTest::keyClick(opened, Qt::Key_Escape);
            else
                DialogDriver::clickButton(opened, QStringLiteral("btn_cancel_2"), answer);
        };
        auto answer = key == Qt::Key_T
            ? DialogDriver::onModal<POS_Dlg_Payment_Group>(
                [leave](POS_Dlg_Payment_Group *opened, DialogDriver::Answer &answer) {
                    clickChild(opened, "ledt_amount");
                    pressKeys(opened, QStringLiteral("5"));
                    leave(opened, answer);
                })
            : DialogDriver::onModal<POS_Dlg_Payment_Point>(
                [leave](POS_Dlg_Payment_Point *opened, DialogDriver::Answer &answer) {
                    leave(opened, answer);
                });
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));

        QVERIFY(dialog.aggregate().getPaymentLines().isEmpty());
        QVERIFY(labelText(&dialog, "lbl_ticket").isEmpty());
        QVERIFY(labelText(&dialog, "lbl_point").isEmpty());
        QCOMPARE(
            dialog.widget(key == Qt::Key_T ? "btn_groupon" : "btn_point")->styleSheet(), style);
        QCOMPARE(dialog.widget<QLineEdit>("ldt_surplus")->text(), QStringLiteral("50.00"));
        QVERIFY(!checkoutDimmed());

        // Nothing was used: the dialog opens again.
        auto again = DialogDriver::onModal<QDialog>([](QDialog *opened, DialogDriver::Answer &) {
            QTest::keyClick(opened, Qt::Key_Escape);
        });
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY2(again->ok(), qPrintable(again->failure));
        QCOMPARE(again->dialogClass,
            QString::fromLatin1(
                key == Qt::Key_T ? "POS_Dlg_Payment_Group" : "POS_Dlg_Payment_Point"));
    }

    void productionDialogs_data() { addRows(); }
    void productionDialogs()
    {
        QFETCH(SeamRow, row);
        std::unique_ptr<POS_Dlg_Jiesuan> checkout;
        SeamRun run;
        if (row.revenue < 0) {
            auto refund = std::make_unique<RefundProbe>(row.revenue);
            run.payment = &refund->aggregate();
            run.values.insert("<order>", refund->orderId());
            checkout = std::move(refund);
        } else {
            auto sale = std::make_unique<CheckoutProbe>(
                head(row.revenue,
                    row.revenuePoint > 0 ? std::optional<double>(row.revenuePoint) : std::nullopt),
                row.member);
            run.payment = &sale->aggregate();
            run.values.insert("<order>", QString::number(sale->orderId()));
            checkout = std::move(sale);
        }
        run.database = m_environment->appPath(QStringLiteral("pos.db"));
        run.checkout = checkout.get();
        run.terminal = &m_terminal;
        run.service = &m_service;
        showAndWait(checkout.get());
        row.arrange(run);
        const QList<DialogDriver::AnswerPtr> guards = closeUnexpectedMessages();

        if (row.trigger.size() == 1)
            QTest::keyClick(checkout.get(), row.trigger.at(0).toLatin1());
        else
            touch(checkout->findChild<QWidget *>(row.trigger + QStringLiteral("_overlay")));
        verifyNoUnexpectedMessage(guards);
        if (QTest::currentTestFailed())
            return;
        for (const DialogDriver::AnswerPtr &answer : qAsConst(run.answers))
            QVERIFY2(answer->ok(), qPrintable(answer->dialogClass + ": " + answer->failure));
        for (const auto &note : qAsConst(run.afterwards))
            note();

        QCOMPARE(run.shown, run.filled(row.shown));
        QStringList booked;
        for (const PaymentLineCreateRequest &line : run.payment->getPaymentLines())
            booked << lineText(line);
        QCOMPARE(booked, run.filled(row.booked));
        QVERIFY(!checkoutDimmed());
    }
};

POS_TEST_APP_MAIN(TestPaymentDialogSeam)
#include "tst_paymentdialogseam.moc"
