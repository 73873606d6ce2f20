// The cash dialog driven as a cashier would: quick amounts, keys, change, what the checkout reads,
// refund mode and the ways out.
#include "core/resources.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "payment/cashamounts.h"
#include "session/POS_App.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Collects the quick-amount buttons btn_intelligent_1 to btn_intelligent_8 in that order, so index
// 0 is the first amount offered. A name with no button leaves a null entry in its slot, so the
// list always has eight entries.
QList<QPushButton *> quickButtons(QWidget *dialog)
{
    QList<QPushButton *> buttons;
    for (int i = 1; i <= 8; ++i)
        buttons << dialog->findChild<QPushButton *>(QStringLiteral("btn_intelligent_%1").arg(i));
    return buttons;
}

// Reads a named QLineEdit's text. The field must exist, because the findChild result is used
// without a check.
QString fieldText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

// Runs a cashier's script: keypad tokens (PaymentFixtures::pressKeys) and "q<amount>" for a click
// on the quick amount showing that text.
void act(QWidget *dialog, const QString &script)
{
    // SkipEmptyParts makes an empty script, such as the exact-amount row, press no keys at all.
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('q'))) {
            // Every button is scanned, so if two buttons showed the same caption the last one
            // would be clicked. "q50" is matched against the caption "50".
            QPushButton *quick = nullptr;
            for (QPushButton *button : quickButtons(dialog)) {
                if (button->text() == token.mid(1))
                    quick = button;
            }
            // On failure QVERIFY2 records it and returns from act, so the tokens after it are not
            // pressed.
            QVERIFY2(quick, qPrintable(QStringLiteral("no quick amount ") + token.mid(1)));
            QTest::mouseClick(quick, Qt::LeftButton);
        } else {
            // Any other token, such as "1", ".", "<" or "C", goes to the keypad fixture.
            PaymentFixtures::pressKeys(dialog, token);
        }
    }
}

} // namespace

class TestCashPayment : public QObject
{
    Q_OBJECT

private slots:
    // Resources are loaded once, before any dialog is built.
    void initTestCase() { posInitResources(); }

    // Each row pairs a due text with the exact ordered list suggestCashAmounts must return, from
    // one entry up to the eight buttons. For 23.45 the list goes 23.5, 24, 25, 30, 40, 50, 100.
    // For 35.00 no step equals the due, so it continues 40, 50, 100. For 100.00 only the due
    // itself is offered.
    void quickAmounts_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("23.45") << "23.45"
                               << QStringList { "23.45", "23.5", "24", "25", "30", "40", "50",
                                      "100" };
        QTest::newRow("123.45") << "123.45"
                                << QStringList { "123.45", "123.5", "124", "125", "130", "140",
                                       "150", "200" };
        QTest::newRow("0.50") << "0.50"
                              << QStringList { "0.50", "1", "5", "10", "20", "50", "100" };
        QTest::newRow("18.60") << "18.60" << QStringList { "18.60", "19", "20", "50", "100" };
        QTest::newRow("35.00") << "35.00" << QStringList { "35.00", "40", "50", "100" };
        QTest::newRow("50.00") << "50.00" << QStringList { "50.00", "60", "100" };
        QTest::newRow("260.00") << "260.00" << QStringList { "260.00", "300" };
        QTest::newRow("100.00") << "100.00" << QStringList { "100.00" };
        QTest::newRow("0.01") << "0.01"
                              << QStringList { "0.01", "0.5", "1", "5", "10", "20", "50", "100" };
        // The half yuan is written exactly, never rounded to fewer digits below the amount due.
        QTest::newRow("123456.45")
            << "123456.45" << QStringList { "123456.45", "123456.5", "123457", "123460", "123500" };
        // The due text comes back verbatim as the first entry, while the later amounts match the
        // 23.45 row.
        QTest::newRow("amount stored a hair below a fen")
            << "23.449999999"
            << QStringList { "23.449999999", "23.5", "24", "25", "30", "40", "50", "100" };
    }
    // Checks the suggestion function on the raw text, then checks that the dialog built from Money
    // shows the suggestions for that Money's own text.
    void quickAmounts()
    {
        QFETCH(QString, due);
        QFETCH(QStringList, amounts);
        QCOMPARE(suggestCashAmounts(due), amounts);

        // The dialog is handed the amount due as Money and offers the amounts of its text; a due
        // stored a hair below a fen reaches it as that fen.
        const Money dueAmount = Money::fromYuan(due.toDouble());
        const QStringList offered = suggestCashAmounts(dueAmount.text());
        // Only the entries after the first are compared with the row, because the first one is
        // Money's text ("23.45" for 23.449999999) rather than the row's due text.
        QCOMPARE(offered.mid(1), amounts.mid(1));
        POS_Dlg_Payment_Cash dialog(dueAmount);
        const QList<QPushButton *> buttons = quickButtons(&dialog);
        QStringList texts;
        // All eight buttons must exist. The first offered.size() are enabled and captioned in
        // order, and the rest are disabled and blank. For 100.00, button 0 shows "100.00" and
        // buttons 1 to 7 are empty.
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(buttons.at(i));
            QCOMPARE(buttons.at(i)->isEnabled(), i < offered.size());
            if (i < offered.size())
                texts << buttons.at(i)->text();
            else
                QCOMPARE(buttons.at(i)->text(), QString());
        }
        QCOMPARE(texts, offered);
    }

    void payments_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pay");

        // Keeps each row on one line, with columns in the order due, script, received, change,
        // pay.
        auto row = [](const char *name, const char *due, const char *script, const char *received,
                       const char *change, const char *pay) {
            QTest::newRow(name) << due << script << received << change << pay;
        };
        // 100.00 against 23.45 gives 100.00 − 23.45 = 76.55 in change, and the amount booked stays
        // 23.45.
        row("100 for 23.45", "23.45", "1 0 0", "100.00", "76.55", "23.45");
        // The change column is compared as the text of ldt_odd, so the rows also fix its
        // formatting: "0" when nothing was typed and "0.00" after the quick amount equal to the
        // due.
        row("exact amount accepted at once", "23.45", "", "23.45", "0", "23.45");
        row("partial 10", "23.45", "1 0", "10.00", "0", "10.00");
        row("quick 23.45", "23.45", "q23.45", "23.45", "0.00", "23.45");
        row("quick 50", "23.45", "q50", "50.00", "26.55", "23.45");
        // A point right after a quick amount clears the field to 0.00 instead of extending 50.
        row("quick 50 then point", "23.45", "q50 .", "0.00", "0", "0.00");
        row("first point", "23.45", ".", "0.00", "0", "0.00");
        // A digit right after a quick amount replaces it. After a typed digit, though, the quick
        // amount is extended: 1, q50, 0 gives 500.00.
        row("first key replaces a quick amount", "23.45", "q50 5", "5.00", "0", "5.00");
        row("typed, quick, typed extends", "23.45", "1 q50 0", "500.00", "476.55", "23.45");
        // One fen over the due is booked as paid with no change, while two fen over books the due
        // and returns 0.02.
        row("one fen over is booked as received", "23.45", "2 3 . 4 6", "23.46", "0", "23.46");
        row("two fen over give change", "23.45", "2 3 . 4 7", "23.47", "0.02", "23.45");
        row("no noise at one fen", "1.11", "1 . 1 2", "1.12", "0", "1.12");
        // A backspace pressed first does not use up the first-key replacement, so the following 5
        // still replaces the due.
        row("backspace keeps the first-key rule", "23.45", "< 5", "5.00", "0", "5.00");
        row("backspace to 0", "23.45", "1 0 0 < < <", "0.00", "0", "0.00");
        row("clear", "23.45", "1 0 0 C", "0.00", "0", "0.00");
        row("clear after a quick amount", "23.45", "q100 C", "0.00", "0", "0.00");
        // The trailing point is ignored, so received stays 50.00 and change is 50.00 − 23.45 =
        // 26.55.
        row("trailing point", "23.45", "5 0 .", "50.00", "26.55", "23.45");
    }
    void payments()
    {
        QFETCH(QString, due);
        QFETCH(QString, script);
        QFETCH(QString, received);
        QFETCH(QString, change);
        QFETCH(QString, pay);

        // The dialog is built from the row's due text, and lbl_pay must show that text unchanged.
        POS_Dlg_Payment_Cash dialog(PaymentFixtures::money(due));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QCOMPARE(dialog.findChild<QLabel *>("lbl_pay")->text(), due);
        act(&dialog, script);
        // The change field is read while the dialog is still open, before confirming.
        QCOMPARE(fieldText(&dialog, "ldt_odd"), change);
        // "E" confirms. The dialog must finish exactly once, with result 1.
        PaymentFixtures::pressKeys(&dialog, "E");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);

        // The getters are read after the dialog has finished and must match the row's amounts
        // parsed to Money.
        QCOMPARE(dialog.getReceivedAmount(), PaymentFixtures::money(received));
        QCOMPARE(dialog.getChangeAmount(), PaymentFixtures::money(change));
        QCOMPARE(dialog.getPayAmount(), PaymentFixtures::money(pay));
        QVERIFY(!dialog.getPayAmount().isNegative());
    }

    // Refunding 3000 fen, which is 30.00: the captions change, the change label and field are
    // hidden and only the pay field shows.
    void refundMode()
    {
        POS_Dlg_Payment_Cash dialog(Money::fromFen(3000));
        dialog.setRefundMode();
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QCOMPARE(dialog.findChild<QLabel *>("label_8")->text(), QStringLiteral("现金退款"));
        QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("剩余应退金额"));
        QCOMPARE(dialog.findChild<QLabel *>("lbl_odd_2")->text(), QStringLiteral("退款金额"));
        QVERIFY(!dialog.findChild<QLabel *>("lbl_odd_3")->isVisible());
        QVERIFY(!dialog.findChild<QLineEdit *>("ldt_odd")->isVisible());
        QVERIFY(dialog.findChild<QLineEdit *>("ldt_pay")->isVisible());
        // Quick amounts are offered from the positive amount to refund.
        QCOMPARE(quickButtons(&dialog).at(1)->text(), QStringLiteral("40"));

        // Keying 50 against 30.00 still books 3000 fen, so the refund booked does not exceed the
        // amount to refund.
        PaymentFixtures::pressKeys(&dialog, "5 0 E");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.getPayAmount(), Money::fromFen(3000));
    }

    // The cancel key and Escape finish with -1, while the confirm key, Return and keypad Enter
    // finish with 1.
    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("取消") << "X" << -1;
        QTest::newRow("Escape") << "Escape" << -1;
        QTest::newRow("确定") << "E" << 1;
        QTest::newRow("Return") << "Return" << 1;
        QTest::newRow("Enter") << "Enter" << 1;
    }
    void endings()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        POS_Dlg_Payment_Cash dialog(Money::fromFen(2345));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // Escape, Return and keypad Enter are sent as real key events to the dialog. The "X" and
        // "E" tokens go through the keypad fixture.
        if (how == "Escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == "Return")
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (how == "Enter")
            QTest::keyClick(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
        else
            PaymentFixtures::pressKeys(&dialog, how);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        // Besides reporting its result, the dialog must be hidden afterwards.
        QVERIFY(!dialog.isVisible());
    }

    // Keys typed on a keyboard act like the keypad; the input method is off so they arrive plain.
    void keyboardKeys()
    {
        POS_Dlg_Payment_Cash dialog(Money::fromFen(2345));
        dialog.open();
        // With the input method disabled on the dialog and on ldt_pay, typed characters arrive as
        // plain key events.
        QVERIFY(!dialog.testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(
            !dialog.findChild<QLineEdit *>("ldt_pay")->testAttribute(Qt::WA_InputMethodEnabled));
        // Keypad buttons take no focus, so key events reach the dialog rather than a button.
        QCOMPARE(dialog.findChild<QPushButton *>("btn_num5")->focusPolicy(), Qt::NoFocus);
        // A third decimal is dropped, so "105.678" shows 105.67.
        QTest::keyClicks(&dialog, QStringLiteral("105.678"));
        QCOMPARE(fieldText(&dialog, "ldt_pay"), QStringLiteral("105.67"));
        // Backspace removes the 7 and keypad 3 adds a 3, giving 105.63. The change is 105.63 −
        // 23.45 = 82.18.
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(fieldText(&dialog, "ldt_pay"), QStringLiteral("105.63"));
        QCOMPARE(fieldText(&dialog, "ldt_odd"), QStringLiteral("82.18"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    // Under a parent, Escape closes the parent instead.
    void escapeClosesTheParent()
    {
        QWidget parent;
        // The parent must be shown first, so that its becoming hidden is what the check observes.
        parent.show();
        POS_Dlg_Payment_Cash dialog(Money::fromFen(2345), &parent);
        dialog.open();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!parent.isVisible());
    }
};

POS_TEST_APP_MAIN(TestCashPayment)

#include "tst_cashpayment.moc"
