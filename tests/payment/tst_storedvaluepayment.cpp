// The stored-value dialog: what it prefills, what it refuses and in which order, the member it
// shows, and that no negative amount can leave it.
#include "core/resources.h"
#include "payment/POS_Dlg_Payment_Card.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace PaymentFixtures;

namespace {

// These are the exact texts the message box must show for each refusal; the rows compare them
// character for character, full-width punctuation included.
const QString BALANCE_SHORT = QStringLiteral("储值金额不够,请重新输入!");
const QString ABOVE_DUE = QStringLiteral("使用的储值金额大于剩余应付金额，请重新输入!");

} // namespace

// Each test builds its own stored-value dialog, drives it with keypad tokens or real keys, and
// reads the result from its labels, its finished signal and getPayAmount.
class TestStoredValuePayment : public QObject
{
    Q_OBJECT

private slots:
    // The resources are loaded once, before any dialog is built; the picture check in
    // memberAndCaptions depends on them.
    void initTestCase() { posInitResources(); }
    // DialogDriver is reset after every row, so an answer armed in one row does not carry over to
    // the next.
    void cleanup() { DialogDriver::reset(); }

    // Keys are space-separated pressKeys tokens: digits, "00", ".", "<" for backspace and "C" for
    // clear; amounts() itself presses "E" to confirm and "X" to cancel. With the balance at or
    // below the due the prefill is the balance; with the balance well above the due it is the due;
    // a negative balance prefills 0.00. The first key replaces the prefill and later keys extend
    // it.
    void amounts_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("prefill");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("amount"); // getPayAmount when accepted

        // An accepted row leaves message empty, which amounts() takes as "press E and expect
        // acceptance"; a refused row leaves amount empty instead.
        auto accepted = [](const char *name, const char *balance, const char *due,
                            const char *prefill, const char *keys, const char *amount) {
            QTest::newRow(name) << balance << due << prefill << keys << QString() << amount;
        };
        auto refused = [](const char *name, const char *balance, const char *due,
                           const char *prefill, const char *keys, const QString &message) {
            QTest::newRow(name) << balance << due << prefill << keys << message << QString();
        };
        accepted("balance covers the amount due", "100.00", "50.00", "50.00", "", "50.00");
        accepted("balance below the amount due", "30.00", "50.00", "30.00", "", "30.00");
        refused("typed above the balance", "30.00", "50.00", "30.00", "4 0", BALANCE_SHORT);
        refused("typed above the amount due", "100.00", "50.00", "50.00", "6 0", ABOVE_DUE);
        // 30 is above both the balance of 20 and the due of 10, and BALANCE_SHORT shows, so the
        // balance check runs before the due check.
        refused("balance is checked first", "20.00", "10.00", "10.00", "3 0", BALANCE_SHORT);
        // The amount column is the text as typed, and money("30") must equal what getPayAmount
        // returns.
        accepted("equal to the balance", "30.00", "50.00", "30.00", "3 0", "30");
        accepted("equal to the amount due", "100.00", "50.00", "50.00", "5 0", "50");
        refused("balance one fen above the amount due", "50.01", "50.00", "50.01", "", ABOVE_DUE);
        accepted("balance two fen above the amount due", "50.02", "50.00", "50.00", "", "50.00");
        accepted("lone first point", "100.00", "50.00", "50.00", ".", ".");
        accepted("lone first 00", "100.00", "50.00", "50.00", "00", "00");
        accepted("digit after a lone point refused", "100.00", "50.00", "50.00", ". 5", ".");
        // The first key "1" replaces 50.00, then "2", "." and "5" append to it.
        accepted(
            "first key replaces, later keys extend", "100.00", "50.00", "50.00", "1 2 . 5", "12.5");
        // Backspace does not count as the first key: the 7 that follows still replaces the
        // prefill.
        accepted("backspace keeps the first-key rule", "100.00", "50.00", "50.00", "< 7", "7");
        // C empties the field; 0 followed by 1 and 2 gives 12, so the leading zero is dropped.
        accepted("clear then digits", "100.00", "50.00", "50.00", "C 0 1 2", "12");
        accepted("zero balance prefills 0.00", "0.00", "50.00", "0.00", "", "0.00");
        // A negative balance is never offered as an amount: it would raise the amount due.
        refused("negative balance", "-5.00", "50.00", "0.00", "", BALANCE_SHORT);
        refused("negative balance, typed amount", "-5.00", "50.00", "0.00", "1", BALANCE_SHORT);
        // 1.12 is one fen over 1.11, so the comparison with the balance works to the fen.
        refused("one fen above the balance", "1.11", "5.00", "1.11", "1 . 1 2", BALANCE_SHORT);
    }
    void amounts()
    {
        QFETCH(QString, balance);
        QFETCH(QString, due);
        QFETCH(QString, prefill);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        QFETCH(QString, amount);

        // Balance and due go in as Money parsed from the row's texts; name, code, phone and
        // birthday are shown as given.
        POS_Dlg_Payment_Card dialog(
            money(balance), money(due), "张三", "C0001", "13800000000", "1990 / 5 / 12");
        // The spy is attached before open, so every finished emission is counted.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // The balance and due labels must repeat the row's texts unchanged, and the amount field
        // must show the prefill.
        QCOMPARE(labelText(&dialog, "ledt_amount"), prefill);
        QCOMPARE(labelText(&dialog, "lbl_card_value"), balance);
        QCOMPARE(labelText(&dialog, "lbl_pay"), due);
        PaymentFixtures::pressKeys(&dialog, keys);

        if (message.isEmpty()) {
            PaymentFixtures::pressKeys(&dialog, "E");
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), 1);
            QCOMPARE(dialog.getPayAmount(), money(amount));
            return;
        }
        // The answer is armed before "E", the key that raises the box, and is then read for the
        // title, text and buttons it saw.
        auto answer = DialogDriver::answerMessage();
        PaymentFixtures::pressKeys(&dialog, "E");
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, QStringLiteral("提示"));
        QCOMPARE(answer->text, message);
        // Only the confirming button is visible: the box informs and asks nothing.
        QVERIFY(answer->visibleButtons.contains("btn_yes"));
        QVERIFY(!answer->visibleButtons.contains("btn_no"));
        // The dialog stays open for a correction.
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());
        PaymentFixtures::pressKeys(&dialog, "X");
        QCOMPARE(finished.count(), 1);
        // Cancelling ends with result -1, not QDialog::Rejected, which is 0.
        QCOMPARE(finished.at(0).at(0).toInt(), -1);
    }

    void memberAndCaptions()
    {
        POS_Dlg_Payment_Card dialog(
            money("1234.50"), money("50.00"), "张三", "C0001", "13800000000", "1990 / 5");
        dialog.open();
        QCOMPARE(labelText(&dialog, "label_8"), QStringLiteral("充值支付"));
        QCOMPARE(labelText(&dialog, "lbl_amount_3"), QStringLiteral("请仔细核对会员信息"));
        QCOMPARE(labelText(&dialog, "lbl_member_name"), QStringLiteral("张三 [C0001]"));
        QCOMPARE(labelText(&dialog, "lbl_member_phone"), QStringLiteral("手机：13800000000"));
        QCOMPARE(labelText(&dialog, "lbl_member_birth"), QStringLiteral("生日：1990 / 5"));
        QCOMPARE(labelText(&dialog, "lbl_amount"), QStringLiteral("充值余额："));
        QCOMPARE(labelText(&dialog, "label_4"), QStringLiteral("剩余应付金额："));
        // The picture label must hold a pixmap, so an image missing from the loaded resources
        // fails here.
        QVERIFY(!dialog.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue).isNull());

        // The balance, sized to its text, ends where the amount field ends; its caption lies 10
        // pixels to its left.
        auto *valueLabel = dialog.findChild<QLabel *>("lbl_card_value");
        const QRect value = valueLabel->geometry();
        const QRect caption = dialog.findChild<QLabel *>("lbl_amount")->geometry();
        const QRect field = dialog.findChild<QLabel *>("ledt_amount")->geometry();
        QCOMPARE(value.size(), valueLabel->sizeHint());
        QCOMPARE(value.right(), field.right());
        // QRect::right() is the last pixel column, so right() + 1 is the first column after the
        // caption; the gap must be exactly 10 pixels.
        QCOMPARE(caption.right() + 1 + 10, value.left());
        // The two labels must overlap vertically, that is, stand on one line.
        QVERIFY(value.top() < caption.bottom() && caption.top() < value.bottom());

        // Input methods are off and the 00 key takes no focus, so a keypad click leaves the focus
        // where it was.
        QVERIFY(!dialog.testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(dialog.findChild<QWidget *>("btn_num00")->focusPolicy(), Qt::NoFocus);
    }

    void endings_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Escape") << true;
    }
    // The cancel key and Escape both end the dialog with -1.
    void endings()
    {
        QFETCH(bool, escape);
        POS_Dlg_Payment_Card dialog(money("100.00"), money("50.00"), "张三", "C0001", "", "");
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            PaymentFixtures::pressKeys(&dialog, "X");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), -1);
    }

    // Physical keys act like the keypad: the first typed digit replaces the prefill of 50.00, and
    // Return accepts.
    void keyboardKeys()
    {
        POS_Dlg_Payment_Card dialog(money("100.00"), money("50.00"), "张三", "C0001", "", "");
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QTest::keyClicks(&dialog, QStringLiteral("20.5"));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.getPayAmount(), money("20.5"));
    }
};

POS_TEST_APP_MAIN(TestStoredValuePayment)

#include "tst_storedvaluepayment.moc"
