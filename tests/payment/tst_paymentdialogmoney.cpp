// Every payment dialog built with Money and driven as a cashier would: what its getters hand back
// is what the amounts it was given and the keys pressed imply, in whole fen, with no text in
// between.
#include "core/resources.h"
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
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace PaymentFixtures;

namespace {

// What a dialog hands back once the cashier is done: the amount booked, and for cash the change
// and the amount received (0 for the other dialogs).
struct Outcome
{
    int result = -99; // what the dialog finished with; -99 while it is open
    // pay, change and received start as default-constructed Money. The rows compare these against
    // the same default, called none.
    Money pay;
    Money change;
    Money received;
};

// Leaves result at -99; drive fills it in from the finished signal.
Outcome booked(Money pay, Money change = Money(), Money received = Money())
{
    Outcome outcome;
    outcome.pay = pay;
    outcome.change = change;
    outcome.received = received;
    return outcome;
}

// Shorthand for amounts in fen; fen(2345) is 23.45.
Money fen(qint64 value)
{
    return Money::fromFen(value);
}

// Opens the dialog, lets the cashier act, and reads its outcome.
template<class Dialog>
Outcome drive(Dialog &dialog, const std::function<void()> &act,
    const std::function<Outcome(const Dialog &)> &read)
{
    // The spy is attached before open so that a dialog finishing during act is still recorded.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    act();
    // The outcome is read while the caller still owns the dialog, after act has returned.
    Outcome outcome = read(dialog);
    // The first argument of the first finished emission is used. With no emission the result stays
    // -99, which the wallet rows expect.
    outcome.result = finished.isEmpty() ? -99 : finished.first().first().toInt();
    return outcome;
}

// A create request that carries only the amount due, which is all the account dialogs are given
// here.
PaymentLineCreateRequest lineOf(Money amount)
{
    PaymentLineCreateRequest line;
    line.setAmount(amount);
    return line;
}

// The amount field of an account dialog, as typed after clearing it; empty: left as offered.
void typeAmount(QDialog *dialog, const QString &amount)
{
    if (amount.isEmpty())
        return;
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("ldt_pay"));
    QVERIFY(field);
    // The field is cleared first, so the typed text replaces the prefilled due instead of being
    // appended to it.
    field->clear();
    typeText(field, amount);
}

} // namespace

class TestPaymentDialogMoney : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void initTestCase() { posInitResources(); }
    void init()
    {
        // Each test function gets a fresh temporary application directory along with the default
        // shop detail.
        m_appDir = std::make_unique<TempAppDir>();
        useDetail(shopDetail());
    }
    void cleanup()
    {
        // The dialog driver is reset before the temporary directory is dropped.
        DialogDriver::reset();
        m_appDir.reset();
    }

    // dialog: which one; due: the amount due it is built with; other: the second amount it is
    // built with (the stored value's balance, the money of one points rule unit); input: what the
    // cashier does (keypad keys, voucher face values, the lowered wallet amount or the typed
    // account amount); then the outcome.
    void gettersFollowTheMoney_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Money>("due");
        QTest::addColumn<Money>("other");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("result");
        QTest::addColumn<Money>("pay");
        QTest::addColumn<Money>("change");
        QTest::addColumn<Money>("received");

        // change and received default to Money(), which matches the rows of dialogs that report
        // neither.
        auto row
            = [](const char *name, const char *dialog, Money due, Money other, const char *input,
                  int result, Money pay, Money change = Money(), Money received = Money()) {
                  QTest::newRow(name)
                      << QString::fromLatin1(dialog) << due << other << QString::fromLatin1(input)
                      << result << pay << change << received;
              };
        // none stands for the default Money in rows where an amount does not apply.
        const Money none;
        const Money due = fen(2345);

        // With no keys pressed, the cash dialog books the due as both paid and received.
        row("cash untouched books the amount due", "cash", due, none, "", 1, due, none, due);
        // Received 10000 fen less the due of 2345 fen gives 7655 fen in change.
        row("cash 100 gives change", "cash", due, none, "1 0 0", 1, due, fen(10000) - due,
            fen(10000));
        row("cash part payment", "cash", due, none, "1 0", 1, fen(1000), none, fen(1000));
        row("cash one fen over is booked as received", "cash", due, none, "2 3 . 4 6", 1,
            due + Money::oneFen(), none, due + Money::oneFen());
        row("cash two fen over give change", "cash", due, none, "2 3 . 4 7", 1, due, fen(2),
            due + fen(2));
        row("cash quick amount", "cash", due, none, "q50", 1, due, fen(5000) - due, fen(5000));
        // Refunding 3000 fen with 50 keyed books 3000 fen, received 5000 fen and change 2000 fen.
        row("cash refund", "cash refund", fen(3000), none, "5 0", 1, fen(3000), fen(2000),
            fen(5000));

        row("bank untouched", "bank", fen(5000), none, "", 1, fen(5000));
        row("bank part", "bank", fen(5000), none, "2 0", 1, fen(2000));
        // 80 against 5000 fen is capped at the due, and the refund row is capped the same way at
        // 1250 fen.
        row("bank capped at the amount due", "bank", fen(5000), none, "8 0", 1, fen(5000));
        row("bank refund capped", "bank refund", fen(1250), none, "2 0", 1, fen(1250));

        row("mall untouched", "mall", fen(3500), none, "", 1, fen(3500));
        row("mall one fen over stays", "mall", fen(3500), none, "3 5 . 0 1", 1, fen(3501));
        row("mall capped", "mall", fen(3500), none, "4 0", 1, fen(3500));
        row("mall refund part", "mall refund", fen(1250), none, "5", 1, fen(500));

        // other is the stored-value balance. With nothing typed, the lower of the balance and the
        // due is booked: 12345 against 5000 gives 5000, and 3000 against 5000 gives 3000.
        row("stored value covers the amount due", "card", fen(5000), fen(12345), "", 1, fen(5000));
        row("stored value below the amount due", "card", fen(5000), fen(3000), "", 1, fen(3000));
        row("stored value typed", "card", fen(5000), fen(10000), "2 0 . 5", 1, fen(2050));

        // 100 points for one rule unit, at most half of the amount due, from 100000 points.
        row("points proposal", "points", fen(9950), fen(100), "", 1, fen(4975));
        row("points typed", "points", fen(9950), fen(100), "3 0 0", 1, fen(300));
        row("points rule unit 1.15", "points", fen(2300), fen(115), "", 1, fen(1150));

        // Face values 30 and 20 add up to 5000 fen. That is below 12000 fen, so it is booked as it
        // is, but against a due of 4000 fen it is capped.
        row("vouchers below the amount due", "vouchers", fen(12000), none, "3 0,2 0", 1, fen(5000));
        row("vouchers capped at the amount due", "vouchers", fen(4000), none, "3 0,2 0", 1,
            fen(4000));

        // In both wallet rows the dialog does not finish during act, so the result stays -99 and
        // only the amount is checked.
        row("wallet untouched", "wallet", fen(10000), none, "", -99, fen(10000));
        row("wallet lowered", "wallet", fen(10000), none, "99.5", -99, fen(9950));

        row("other account untouched", "other", fen(2345), none, "", 1, fen(2345));
        row("other account typed", "other", fen(2345), none, "12.5", 1, fen(1250));
        row("takeaway untouched", "takeout", fen(2345), none, "", 1, fen(2345));
        row("takeaway typed", "takeout", fen(2345), none, "8.08", 1, fen(808));
    }
    void gettersFollowTheMoney()
    {
        QFETCH(QString, dialog);
        QFETCH(Money, due);
        QFETCH(Money, other);
        QFETCH(QString, input);
        // A " refund" suffix switches on refund mode, and the first word picks the dialog kind.
        const bool refund = dialog.endsWith(QLatin1String(" refund"));
        const QString kind = dialog.section(QLatin1Char(' '), 0, 0);

        Outcome outcome;
        if (kind == QLatin1String("cash")) {
            POS_Dlg_Payment_Cash cash(due);
            if (refund)
                cash.setRefundMode();
            outcome = drive<POS_Dlg_Payment_Cash>(
                cash,
                [&] {
                    // A "q" input clicks the quick-amount button whose caption matches, then
                    // confirms with E.
                    if (input.startsWith(QLatin1Char('q'))) {
                        // A quick amount button by its caption.
                        const auto buttons = cash.findChildren<QPushButton *>();
                        for (QPushButton *button : buttons) {
                            if (button->objectName().startsWith(QLatin1String("btn_intelligent"))
                                && button->text() == input.mid(1))
                                QTest::mouseClick(button, Qt::LeftButton);
                        }
                        pressKeys(&cash, QStringLiteral("E"));
                    } else {
                        // trimmed() turns an empty input into plain "E", which confirms the amount
                        // as offered.
                        pressKeys(&cash, (input + QStringLiteral(" E")).trimmed());
                    }
                },
                [](const POS_Dlg_Payment_Cash &d) {
                    return booked(d.getPayAmount(), d.getChangeAmount(), d.getReceivedAmount());
                });
        } else if (kind == QLatin1String("bank") || kind == QLatin1String("mall")) {
            // Bank and mall both take the AmountCardDialog path; the bank dialog is built with the
            // account id 1001.
            std::unique_ptr<AmountCardDialog> card;
            if (kind == QLatin1String("bank"))
                card = std::make_unique<POS_Dlg_Payment_Bank>(QStringLiteral("1001"), due);
            else
                card = std::make_unique<POS_Dlg_Payment_Mall>(due);
            if (refund)
                card->setRefundMode();
            // amountDue must return the due the dialog was built with, before it is even opened.
            QCOMPARE(card->amountDue(), due);
            outcome = drive<AmountCardDialog>(
                *card, [&] { pressKeys(card.get(), (input + QStringLiteral(" E")).trimmed()); },
                [](const AmountCardDialog &d) { return booked(d.getPayAmount()); });
        } else if (kind == QLatin1String("card")) {
            // The stored-value balance is passed before the due.
            POS_Dlg_Payment_Card card(other, due, "张三", "C0001", "", "");
            outcome = drive<POS_Dlg_Payment_Card>(
                card, [&] { pressKeys(&card, (input + QStringLiteral(" E")).trimmed()); },
                [](const POS_Dlg_Payment_Card &d) { return booked(d.getPayAmount()); });
        } else if (kind == QLatin1String("points")) {
            POS_Dlg_Payment_Point points("100000", due, other, "100", "50");
            outcome = drive<POS_Dlg_Payment_Point>(
                points,
                [&] {
                    // Only when there is input is ledt_point clicked and the keys entered with E.
                    // btn_finish is clicked in every case.
                    if (!input.isEmpty()) {
                        clickChild(&points, "ledt_point");
                        pressKeys(&points, input + QStringLiteral(" E"));
                    }
                    clickChild(&points, "btn_finish");
                },
                [](const POS_Dlg_Payment_Point &d) { return booked(d.getPointAmount()); });
        } else if (kind == QLatin1String("vouchers")) {
            POS_Dlg_Payment_Group vouchers(due);
            outcome = drive<POS_Dlg_Payment_Group>(
                vouchers,
                [&] {
                    // The voucher dialog must be the active window before vouchers are added.
                    QVERIFY(QTest::qWaitForWindowActive(&vouchers));
                    QList<QPair<QString, QString>> list;
                    const QStringList values = input.split(QLatin1Char(','));
                    // Each face value gets the code V0, V1 and so on, in input order.
                    for (int i = 0; i < values.size(); ++i)
                        list.append({ QStringLiteral("V%1").arg(i), values.at(i) });
                    addVouchers(&vouchers, QString(), list);
                },
                [](const POS_Dlg_Payment_Group &d) { return booked(d.getGroupAmount()); });
        } else if (kind == QLatin1String("wallet")) {
            POS_Dlg_Payment_Other_WOSAI wallet(5001, due, 1, false);
            outcome = drive<POS_Dlg_Payment_Other_WOSAI>(
                wallet,
                [&] {
                    if (input.isEmpty())
                        return;
                    // The handler for the POS_Dlg_Keyboard2 modal is registered before the click
                    // that opens it. It types the new amount and presses btn_enter.
                    const auto pad = DialogDriver::onModal<POS_Dlg_Keyboard2>(
                        [input](POS_Dlg_Keyboard2 *keyboard, DialogDriver::Answer &answer) {
                            keyboard->setText(input);
                            DialogDriver::clickButton(
                                keyboard, QStringLiteral("btn_enter"), answer);
                        });
                    clickChild(&wallet, "btn_edit_amount");
                    // pad->ok() confirms the handler ran, and its failure text is reported if it
                    // did not.
                    QVERIFY2(pad->ok(), qPrintable(pad->failure));
                },
                [](const POS_Dlg_Payment_Other_WOSAI &d) { return booked(d.getPayAmount()); });
        } else {
            // Other and takeaway share AccountPaymentDialog. The first account or platform button
            // is selected before btn_enter is clicked.
            std::unique_ptr<AccountPaymentDialog> account;
            if (kind == QLatin1String("other"))
                account = std::make_unique<POS_Dlg_Payment_Other>(lineOf(due));
            else
                account = std::make_unique<POS_Dlg_Payment_Takeout>(lineOf(due));
            outcome = drive<AccountPaymentDialog>(
                *account,
                [&] {
                    typeAmount(account.get(), input);
                    clickChild(account.get(),
                        kind == QLatin1String("other") ? "btn_account_0" : "btn_platform_0");
                    clickChild(account.get(), "btn_enter");
                },
                [](const AccountPaymentDialog &d) {
                    // The amount is read from the payment line the dialog creates, not from a
                    // getter.
                    return booked(d.createPaymentLine().getAmount());
                });
        }
        // A QVERIFY that fails inside act returns only from the lambda. Stopping here keeps the
        // comparisons from reporting again on top of that first failure.
        if (QTest::currentTestFailed())
            return;

        // QTEST compares each outcome field with the data column of the same name.
        QTEST(outcome.result, "result");
        QTEST(outcome.pay, "pay");
        QTEST(outcome.change, "change");
        QTEST(outcome.received, "received");
    }
};

POS_TEST_APP_MAIN(TestPaymentDialogMoney)

#include "tst_paymentdialogmoney.moc"
