// The bank-card dialog: the amount cap, where the keypad types and the card field's first-key
// flag, and, with a terminal configured, the card sale on the terminal (a fake library) for the
// amount to book; a refund never drives the terminal.
#include "devices/POS_Dlg_Bank_Universal.h"
#include "devices/bankterminal.h"
#include "payment/POS_Dlg_Payment_Bank.h"
#include "support/fakelibraries.h"
#include "support/paymentfixtures.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace PaymentFixtures;

namespace {

// This is the bank pay type that configureTerminal selects; after a terminal sale, getBankPayType
// reports it back.
const QString TL = QStringLiteral("通联支付");

// Both the amount field and the card field are QLabels, so the dialog types into them itself, from
// its keypad and from key events, instead of a line edit doing it.
QLabel *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name));
}

} // namespace

class TestBankPayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    // This is the control handle of the fake terminal library. It is reset in both init and
    // cleanup so that replies, failures and the journal of one test never reach the next.
    FakeTl m_terminal;

    // The sale requests the terminal received (transaction type 2), as "<amount>".
    QStringList salesOnTheTerminal()
    {
        QStringList amounts;
        for (const QString &call : m_terminal.journal()) {
            const QStringList fields = call.mid(10, call.size() - 11).split(QLatin1Char('^'));
            if (fields.value(4) == QLatin1String("2"))
                amounts << fields.value(5);
        }
        return amounts;
    }

    // Runs the dialog as the checkout does and presses keys, then 确定; the result of the run.
    int run(POS_Dlg_Payment_Bank &dialog, const QString &keys)
    {
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        pressKeys(&dialog, keys + QStringLiteral(" E"));
        return finished.isEmpty() ? -99 : finished.first().first().toInt();
    }

private slots:
    // The steps run in this order: a new app directory first, then the fake libraries, then a
    // cleared terminal state, and finally no terminal configured. That last step is what keeps the
    // tests that expect an empty journal off the terminal.
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_terminal.reset();
        // This clears the universal bank dialog's class-level state, so an earlier test's check
        // does not carry over.
        POS_Dlg_Bank_Universal::resetPortChecked();
        configureTerminal(QString());
    }

    void cleanup()
    {
        m_terminal.reset();
        m_appDir.reset();
    }

    // The first key typed replaces the prefilled amount. A total one fen above the amount due is
    // kept (50.01 against 50.00), but two or more fen above falls back to the amount due: 50.02
    // and 60 both become 50.00, and 0.29 against 0.27 becomes 0.27.
    void amountCap_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("amount");
        QTest::newRow("50.02 against 50.00") << "50.00"
                                             << "5 0 . 0 2"
                                             << "50.00";
        QTest::newRow("60 against 50.00") << "50.00"
                                          << "6 0"
                                          << "50.00";
        QTest::newRow("50.01 against 50.00") << "50.00"
                                             << "5 0 . 0 1"
                                             << "50.01";
        QTest::newRow("30 against 50.00") << "50.00"
                                          << "3 0"
                                          << "30";
        QTest::newRow("0.29 against 0.27, in fen") << "0.27"
                                                   << "0 . 2 9"
                                                   << "0.27";
        QTest::newRow("untouched") << "50.00"
                                   << ""
                                   << "50.00";
        // C clears the field to 0, and 0 is accepted as it is, without falling back to the amount
        // due.
        QTest::newRow("0 is accepted") << "50.00"
                                       << "C"
                                       << "0";
        // The "00" key types two zeros, so "1 00" gives 100, which is below the 500.00 due.
        QTest::newRow("00 key") << "500.00"
                                << "1 00"
                                << "100";
    }
    // With no terminal configured, accepting books only the typed amount: there is no reference
    // number, no pay type and no terminal call.
    void amountCap()
    {
        QFETCH(QString, due);
        QFETCH(QString, keys);
        QFETCH(QString, amount);
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money(due));
        QCOMPARE(field(&dialog, "lbl_pay")->text(), due);
        QCOMPARE(field(&dialog, "ledt_amount")->text(), due);
        QCOMPARE(field(&dialog, "ledt_bank_card")->text(), QString());
        QCOMPARE(run(dialog, keys), 1);
        QCOMPARE(dialog.getPayAmount(), money(amount));
        QCOMPARE(dialog.getReferenceNumber(), QString());
        QCOMPARE(dialog.getBankPayType(), QString());
        QCOMPARE(m_terminal.journal(), QStringList());
    }

    // Focus starts on the amount field. Keypad keys and typed keys go only to the field that has
    // focus, and are ignored when neither field has it.
    void keypadFollowsTheFocus()
    {
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("50.00"));
        dialog.open();
        QLabel *amount = field(&dialog, "ledt_amount");
        QLabel *card = field(&dialog, "ledt_bank_card");
        QCOMPARE(dialog.focusWidget(), amount);

        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(dialog.focusWidget(), card);
        pressKeys(&dialog, "0 0 . 6 2");
        // The point is dropped on the card field, so "0 0 . 6 2" gives "0062".
        QCOMPARE(card->text(), QStringLiteral("0062"));
        QCOMPARE(amount->text(), QStringLiteral("50.00"));

        QTest::mouseClick(amount, Qt::LeftButton);
        pressKeys(&dialog, "7");
        // The first key on the amount field replaces the prefilled 50.00 instead of being appended
        // to it.
        QCOMPARE(amount->text(), QStringLiteral("7"));
        QCOMPARE(card->text(), QStringLiteral("0062"));

        dialog.setFocus(); // neither field
        pressKeys(&dialog, "9 00 .");
        QCOMPARE(amount->text(), QStringLiteral("7"));
        QCOMPARE(card->text(), QStringLiteral("0062"));

        // Typed keys take the same way.
        QTest::mouseClick(card, Qt::LeftButton);
        QTest::keyClicks(&dialog, "45");
        QCOMPARE(card->text(), QStringLiteral("006245"));
        // Input methods are turned off on both fields, so typed keys reach the dialog as plain key
        // events.
        QVERIFY(!amount->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!card->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(run(dialog, ""), 1);
        QCOMPARE(dialog.getBankCardText(), QStringLiteral("006245"));
    }

    // When the card field's next key replaces its text: after 清零 on either field, and after the
    // amount was backspaced to nothing; backspacing the card itself re-arms nothing.
    void cardFieldFirstKey_data()
    {
        QTest::addColumn<QString>("before"); // keys on the card field first
        QTest::addColumn<QString>("onAmount"); // then on the amount
        QTest::addColumn<QString>("after"); // then on the card again
        QTest::addColumn<QString>("card");
        QTest::newRow("extends without a reset") << "1 2"
                                                 << "3"
                                                 << "4"
                                                 << "124";
        QTest::newRow("清零 on the amount") << "1 2"
                                            << "C"
                                            << "4"
                                            << "4";
        // Five backspaces take "50.00" to nothing, which re-arms the card field, so the 4 replaces
        // "12".
        QTest::newRow("amount backspaced to 0") << "1 2"
                                                << "< < < < <"
                                                << "4"
                                                << "4";
        QTest::newRow("amount backspaced, not empty") << "1 2"
                                                      << "<"
                                                      << "4"
                                                      << "124";
        QTest::newRow("清零 on the card") << "1 2 C"
                                          << ""
                                          << "4"
                                          << "4";
        // "1 < <" leaves "0" on the card. Backspacing the card does not re-arm it, so the 4 is
        // appended, giving "04".
        QTest::newRow("card backspaced to 0") << "1 < <"
                                              << ""
                                              << "4"
                                              << "04";
        QTest::newRow("first 0, then 0") << "0 0"
                                         << ""
                                         << ""
                                         << "00";
        // After C the card's 0 replaces the reset value; then 5 is appended, giving "05".
        QTest::newRow("0 over a reset 0") << "C 0"
                                          << ""
                                          << "5"
                                          << "05";
    }
    // Focus is moved with setFocus between the three key groups, so each group reaches only the
    // field the row names.
    void cardFieldFirstKey()
    {
        QFETCH(QString, before);
        QFETCH(QString, onAmount);
        QFETCH(QString, after);
        QFETCH(QString, card);
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("50.00"));
        dialog.open();
        field(&dialog, "ledt_bank_card")->setFocus();
        pressKeys(&dialog, before);
        field(&dialog, "ledt_amount")->setFocus();
        pressKeys(&dialog, onAmount);
        field(&dialog, "ledt_bank_card")->setFocus();
        pressKeys(&dialog, after);
        QCOMPARE(field(&dialog, "ledt_bank_card")->text(), card);
    }

    // Key_unknown stands for pressing the 取消 key through pressKeys. With a terminal configured, 取消
    // still ends with -1 and the terminal is never called.
    void waysOut_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("取消") << "" << int(Qt::Key_unknown) << -1;
        QTest::newRow("Escape") << "" << int(Qt::Key_Escape) << -1;
        QTest::newRow("Return, no terminal") << "" << int(Qt::Key_Return) << 1;
        QTest::newRow("取消 with a terminal") << TL << int(Qt::Key_unknown) << -1;
    }
    void waysOut()
    {
        QFETCH(QString, terminal);
        QFETCH(int, key);
        QFETCH(int, result);
        configureTerminal(terminal);
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("50.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        if (key == Qt::Key_unknown)
            pressKeys(&dialog, "X");
        else
            QTest::keyClick(&dialog, Qt::Key(key));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QCOMPARE(m_terminal.journal(), QStringList());
    }

    // Refund mode changes the captions with no need to open the dialog.
    void refundCaptions()
    {
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("20.00"));
        dialog.setRefundMode();
        QCOMPARE(field(&dialog, "label_8")->text(), QStringLiteral("银行卡退款"));
        QCOMPARE(field(&dialog, "label_4")->text(), QStringLiteral("剩余退款金额："));
        QCOMPARE(field(&dialog, "lbl_odd_2")->text(), QStringLiteral("退款金额"));
    }

    // The terminal's answer decides the result: "00" accepts with 1, while "51" gives 0 and the
    // dialog still finishes.
    void terminalSale_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("code"); // the terminal's answer
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("sold"); // the amount the terminal was asked for
        QTest::newRow("approved") << "" << QByteArray("00") << 1 << "50.00";
        QTest::newRow("refused") << "" << QByteArray("51") << 0 << "50.00";
        // The terminal is asked for the amount to book as Money's text, two decimals, as the
        // checkout's own terminal sale asks.
        QTest::newRow("part of the amount") << "2 0 . 5" << QByteArray("00") << 1 << "20.50";
        // An entry above the amount due is booked as the amount due: the card is charged that.
        QTest::newRow("above the amount due") << "6 0" << QByteArray("00") << 1 << "50.00";
    }
    // Replies are set per transaction type, "127" and "2", and type "2" is the sale that
    // salesOnTheTerminal reads. The cashier is given the fake's waiting() and release() and
    // records the outcome text of each run.
    void terminalSale()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArray, code);
        QFETCH(int, result);
        QFETCH(QString, sold);
        configureTerminal(TL);
        m_terminal.setReply("127", tlReply("00"));
        m_terminal.setReply("2", tlReply(code, QByteArray(), "000777", "6222020200112233445"));
        BankCashier cashier(
            [this] { return m_terminal.waiting(); }, [this] { m_terminal.release(); });

        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("50.00"));
        QCOMPARE(run(dialog, keys), result);
        QCOMPARE(cashier.runs.last().outcome,
            result == 1 ? QStringLiteral("收款成功~") : QStringLiteral("收款失败~"));
        // Exactly one sale is expected, for the amount that is booked, including the amount due
        // when the entry was above it.
        QCOMPARE(salesOnTheTerminal(), QStringList(sold));
        // Kept whatever the outcome; the checkout reads them only after 1.
        QCOMPARE(dialog.getReferenceNumber(), QStringLiteral("000777"));
        QCOMPARE(dialog.getBankPayType(), TL);
        QCOMPARE(dialog.getPayAmount(), money(sold));
    }

    // A terminal driver that fails inside its call ends the sale as one the terminal did not
    // make: the cashier reads the failure, the dialog ends with 0 and the till goes on.
    void driverFaultFailsTheSale()
    {
        configureTerminal(TL);
        m_terminal.setReply("127", tlReply("00"));
        m_terminal.setReply("2", tlReply("00", QByteArray(), "000777"));
        m_terminal.fail("2", "exception");
        BankCashier cashier(
            [this] { return m_terminal.waiting(); }, [this] { m_terminal.release(); });

        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("50.00"));
        QCOMPARE(run(dialog, ""), 0);
        QCOMPARE(cashier.runs.last().outcome, QStringLiteral("收款失败~"));
        QVERIFY(cashier.runs.last().okPressed);
        QCOMPARE(salesOnTheTerminal(), QStringList("50.00"));
        QCOMPARE(dialog.getReferenceNumber(), QString());
    }

    // The refund checkout books the negated amount itself; the terminal is not asked for a sale.
    void refundNeverDrivesTheTerminal()
    {
        // A reply is prepared, yet refund mode books the typed 15 and leaves the journal empty, so
        // no reference number comes back.
        configureTerminal(TL);
        m_terminal.setReply("", tlReply("00", QByteArray(), "000777"));
        POS_Dlg_Payment_Bank dialog(QStringLiteral("1001"), money("20.00"));
        dialog.setRefundMode();
        QCOMPARE(run(dialog, "1 5"), 1);
        QCOMPARE(dialog.getPayAmount(), money("15"));
        QCOMPARE(m_terminal.journal(), QStringList());
        QCOMPARE(dialog.getReferenceNumber(), QString());
    }
};

POS_TEST_APP_MAIN(TestBankPayment)
#include "tst_bankpayment.moc"
