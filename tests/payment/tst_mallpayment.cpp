// The mall-card dialog: the shop's mall accounts in the drop-down list, the amount cap, where the
// keypad types, refund captions and the ways out.
#include "core/resources.h"
#include "payment/POS_Dlg_Payment_Mall.h"
#include "session/POS_App.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace PaymentFixtures;

class TestMallPayment : public QObject
{
    Q_OBJECT

private slots:
    // Resources are loaded once for the whole run.
    void initTestCase() { posInitResources(); }
    // Each test starts from the default shop detail. noMallAccount replaces that detail for itself
    // only.
    void init() { useDetail(shopDetail()); }

    // From the default shop detail, only the two mall accounts appear in the list, in list order,
    // with their ids stored as UserRole data. The first one is preselected, and
    // getCapitalAccountId follows the current index: 7001 before the change and 7002 after it.
    void onlyMallAccountsInListOrder()
    {
        POS_Dlg_Payment_Mall dialog(money("35.00"));
        dialog.open();
        auto *accounts = dialog.findChild<QComboBox *>("comboBox_capitalAccount");
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->itemText(0), QStringLiteral("商场卡A"));
        QCOMPARE(accounts->itemText(1), QStringLiteral("商场卡B"));
        QCOMPARE(accounts->itemData(1, Qt::UserRole).toString(), QStringLiteral("7002"));
        QCOMPARE(accounts->currentIndex(), 0);
        QCOMPARE(dialog.getCapitalAccountId(), QStringLiteral("7001"));

        accounts->setCurrentIndex(1);
        QSignalSpy finished(&dialog, &QDialog::finished);
        pressKeys(&dialog, "E");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(dialog.getCapitalAccountId(), QStringLiteral("7002"));
        // Confirmed untouched: the whole amount due.
        QCOMPARE(dialog.getPayAmount(), money("35.00"));
    }

    void noMallAccount()
    {
        // The account list keeps only a CASH and an OTHER account, so nothing qualifies for the
        // mall list.
        QJsonObject detail = shopDetail();
        detail.insert("shopAccountList",
            QJsonArray { account("6001", "CASH", "现金"), account("7101", "OTHER", "挂账") });
        useDetail(detail);
        POS_Dlg_Payment_Mall dialog(money("35.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // An empty list does not block confirming. The dialog still finishes with 1 and reports an
        // empty account id.
        QCOMPARE(dialog.findChild<QComboBox *>("comboBox_capitalAccount")->count(), 0);
        pressKeys(&dialog, "E");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(dialog.getCapitalAccountId(), QString());
    }

    // The amount column is the text money() parses after confirming. 40 against 35.00 is capped to
    // 35.00. One fen over is kept, as 35.01 and 1.12 against 1.11 show, while two fen over is
    // capped back to 35.00. A first point leaves the field empty, and five backspaces leave "0".
    void amountCap_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("amount");
        QTest::newRow("40 against 35.00") << "35.00"
                                          << "4 0"
                                          << "35.00";
        QTest::newRow("35.01 against 35.00") << "35.00"
                                             << "3 5 . 0 1"
                                             << "35.01";
        QTest::newRow("20 against 35.00") << "35.00"
                                          << "2 0"
                                          << "20";
        QTest::newRow("35.02 against 35.00") << "35.00"
                                             << "3 5 . 0 2"
                                             << "35.00";
        QTest::newRow("1.12 against 1.11") << "1.11"
                                           << "1 . 1 2"
                                           << "1.12";
        QTest::newRow("first point leaves it empty") << "35.00"
                                                     << "."
                                                     << "";
        QTest::newRow("backspace to 0") << "35.00"
                                        << "< < < < <"
                                        << "0";
        QTest::newRow("clear then digits") << "35.00"
                                           << "C 5"
                                           << "5";
    }
    void amountCap()
    {
        QFETCH(QString, due);
        QFETCH(QString, keys);
        QFETCH(QString, amount);
        POS_Dlg_Payment_Mall dialog(money(due));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // ledt_amount is a QLabel that opens holding the due and has the focus, so keypad keys go
        // to it.
        QCOMPARE(labelText(&dialog, "lbl_pay"), due);
        QCOMPARE(labelText(&dialog, "ledt_amount"), due);
        QCOMPARE(dialog.focusWidget(), dialog.findChild<QWidget *>("ledt_amount"));
        pressKeys(&dialog, keys);
        pressKeys(&dialog, "E");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.getPayAmount(), money(amount));
    }

    // The keypad types into the focused field with its own routine, and nowhere without one.
    void keypadFollowsTheFocus()
    {
        POS_Dlg_Payment_Mall dialog(money("35.00"));
        dialog.open();
        auto *amount = dialog.findChild<QLabel *>("ledt_amount");
        auto *card = dialog.findChild<QLabel *>("ledt_bank_card");
        QCOMPARE(card->text(), QString());

        card->setFocus();
        // In the card field the leading and trailing points are ignored while the zeros are kept,
        // giving "001". The amount label keeps 35.00.
        pressKeys(&dialog, ". 0 0 1 .");
        QCOMPARE(card->text(), QStringLiteral("001"));
        QCOMPARE(amount->text(), QStringLiteral("35.00"));

        // 清零 on the amount re-arms the card field's first-key rule.
        amount->setFocus();
        pressKeys(&dialog, "C 8");
        QCOMPARE(amount->text(), QStringLiteral("8"));
        card->setFocus();
        // Because the clear on the amount re-armed the rule, this 5 replaces "001" instead of
        // extending it.
        pressKeys(&dialog, "5");
        QCOMPARE(card->text(), QStringLiteral("5"));
        // Two backspaces take "5" down to "0".
        pressKeys(&dialog, "< <");
        QCOMPARE(card->text(), QStringLiteral("0"));

        // With focus on the combo box, neither label has a keypad routine, so the digit, clear and
        // backspace change nothing.
        dialog.findChild<QComboBox *>("comboBox_capitalAccount")->setFocus();
        pressKeys(&dialog, "9 C <");
        QCOMPARE(amount->text(), QStringLiteral("8"));
        QCOMPARE(card->text(), QStringLiteral("0"));

        // The input method is disabled on both labels, so typed keys arrive plain.
        QVERIFY(!amount->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!card->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void refundMode()
    {
        POS_Dlg_Payment_Mall dialog(money("12.50"));
        dialog.setRefundMode();
        dialog.open();
        QCOMPARE(labelText(&dialog, "label_8"), QStringLiteral("商城卡退款"));
        QCOMPARE(labelText(&dialog, "label_4"), QStringLiteral("剩余退款金额："));
        QCOMPARE(labelText(&dialog, "lbl_odd_2"), QStringLiteral("退款金额"));
        // lbl_pay shows the refund amount as given.
        QCOMPARE(labelText(&dialog, "lbl_pay"), QStringLiteral("12.50"));
        // Typing 20 against 12.50 is capped, so 12.50 is booked.
        pressKeys(&dialog, "2 0 E");
        QCOMPARE(dialog.getPayAmount(), money("12.50"));
    }

    void endings_data()
    {
        // A nonzero key column sends that key as a real event. A zero key column presses the
        // button column's token through the keypad fixture instead.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("取消") << 0 << "X" << -1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "" << -1;
        QTest::newRow("确定") << 0 << "E" << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << "" << 1;
    }
    void endings()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, result);
        POS_Dlg_Payment_Mall dialog(money("35.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        if (key)
            QTest::keyClick(&dialog, Qt::Key(key));
        else
            pressKeys(&dialog, button);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
    }
};

POS_TEST_APP_MAIN(TestMallPayment)

#include "tst_mallpayment.moc"
