// The points dialog as the cashier meets it: what it proposes, how the keypad and the keyboard
// edit the points and their money value, the panel that follows the field's focus, the checks of
// "完成" under the dialog's cover, and a rule that cannot be applied.
#include "payment/POS_Dlg_Payment_Point.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using PaymentFixtures::clickChild;
using PaymentFixtures::labelText;
using PaymentFixtures::money;
using PaymentFixtures::pressKeys;

namespace {

// The keypad panel is the dialog's child named "widget". findChild gives nullptr when no child has
// that name, and callers use the result without checking.
QWidget *panelOf(const QWidget *dialog)
{
    return dialog->findChild<QWidget *>(QStringLiteral("widget"));
}

// The rule of most rows: 100 points for 1.00 yuan, at most half of 99.50.
struct Opening
{
    // Balance, rule points and percent stay text because the constructor takes them as strings.
    // Due and rule amount are turned into money by the money() helper at each construction.
    QString balance = QStringLiteral("100000");
    QString due = QStringLiteral("99.50");
    QString ruleAmount = QStringLiteral("1.00");
    QString rulePoints = QStringLiteral("100");
    QString maxPercent = QStringLiteral("50");
};

// 10000 points for 0.01 yuan against a large amount due and balance: products beyond 32 bits.
Opening largeOpening()
{
    // 9999999.99 yuan is 999999999 fen, and at 10000 points per fen the whole due would need about
    // 10^13 points. The balance of 2000000000 points is worth 200000 fen, so the balance sets the
    // proposal at 2000.00.
    Opening large;
    large.balance = "2000000000";
    large.due = "9999999.99";
    large.ruleAmount = "0.01";
    large.rulePoints = "10000";
    large.maxPercent = "100";
    return large;
}

// Messages are compared as exact strings, punctuation included: OVER_LIMIT has an ASCII comma
// where NONE_USED has a full-width one. Each must match the dialog's text character for character.
const QString OVER_LIMIT = QStringLiteral("超过积分限额,请重新输入");
const QString OVER_BALANCE = QStringLiteral("使用积分超过积分余额,请重新输入");
const QString NOT_MULTIPLE = QStringLiteral("请输入规则的积分的整数倍的使用积分！");
const QString BALANCE_ZERO = QStringLiteral("积分余额为0!");
const QString NONE_USED = QStringLiteral("未使用积分，请重新输入");
const QString BAD_RULE = QStringLiteral("积分使用规则未设置正确，请重新设置!");

} // namespace

// Registered so Opening can be a QTest data column; it must stay default-constructible and
// copyable.
Q_DECLARE_METATYPE(Opening)

class TestPointsPayment : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function and every data row, so DialogDriver::reset
    // runs between rows that arrange message answers.
    void cleanup() { DialogDriver::reset(); }

    void opening_data()
    {
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<QString>("proposal"); // ledt_point and lbl_max_point
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rule");

        auto row = [](const char *name, const Opening &opening, const char *proposal,
                       const char *amount, const char *rule) {
            QTest::newRow(name) << opening << proposal << amount << QString::fromUtf8(rule);
        };
        // At 100 points for 1.00 yuan: half of 99.50 is 49.75, proposed as 5000 points (50 units)
        // with the money capped at 49.75. A balance of 1234 holds 12 whole units, so 1200 points
        // for 12.00. At 100 % the due gives 99 whole units, 9900 points for 99.00, and 150 % gives
        // no more. A due of 0.80 is below one unit, and a negative balance also proposes 0.
        Opening half;
        row("half of 99.50: 50.00 capped", half, "5000", "49.75", "100积分抵1.00元");
        Opening small = half;
        small.balance = "1234";
        row("balance of 1234", small, "1200", "12.00", "100积分抵1.00元");
        Opening all = half;
        all.maxPercent = "100";
        row("all of 99.50, on whole yuan", all, "9900", "99.00", "100积分抵1.00元");
        Opening below = all;
        below.due = "0.80";
        row("due below one yuan", below, "0", "0.00", "100积分抵1.00元");
        Opening negative = half;
        negative.balance = "-150";
        row("negative balance proposes 0", negative, "0", "0.00", "100积分抵1.00元");
        Opening over = all;
        over.maxPercent = "150";
        row("150 % pays no more than the due", over, "9900", "99.00", "100积分抵1.00元");
        Opening unit = all;
        unit.ruleAmount = "1.15";
        unit.due = "23.00";
        // A rule of 1.15 yuan is 115 fen, so 20 units make 2300 fen, exactly the 23.00 due, and
        // 2000 points are proposed.
        row("rule 1.15 in whole fen", unit, "2000", "23.00", "100积分抵1.15元");
        row("large due and balance", largeOpening(), "2000000000", "2000.00", "10000积分抵0.01元");
    }
    void opening()
    {
        QFETCH(Opening, opening);
        QFETCH(QString, proposal);
        QFETCH(QString, amount);
        QFETCH(QString, rule);
        // Constructor arguments run balance, due, rule amount, rule points and maximum percent.
        POS_Dlg_Payment_Point dialog(opening.balance, money(opening.due), money(opening.ruleAmount),
            opening.rulePoints, opening.maxPercent);
        dialog.open();
        QCOMPARE(labelText(&dialog, "ledt_point"), proposal);
        QCOMPARE(labelText(&dialog, "lbl_max_point"), proposal);
        QCOMPARE(labelText(&dialog, "lbl_point_amount_value"), amount);
        QCOMPARE(labelText(&dialog, "lbl_point_value"), opening.balance);
        QCOMPARE(labelText(&dialog, "lbl_rule"), rule);
        // The getters report the proposal as it stands, before any key or "完成".
        QCOMPARE(dialog.getUsedPoints(), proposal);
        QCOMPARE(dialog.getPointAmount(), money(amount));
    }

    // Checks fixed properties of the form once its window is active.
    void form()
    {
        POS_Dlg_Payment_Point dialog("3000", money("99.50"), money("1.00"), "100", "50");
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(labelText(&dialog, "label_8"), QStringLiteral("使用积分"));
        QCOMPARE(dialog.findChild<QPushButton *>("btn_finish")->text(), QStringLiteral("完成"));
        QCOMPARE(dialog.findChild<QPushButton *>("btn_cancel_2")->text(), QStringLiteral("取消"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The remark field takes typed Chinese: the input method stays on.
        QVERIFY(
            dialog.findChild<QWidget *>("ledt_summary")->testAttribute(Qt::WA_InputMethodEnabled));
        // Keypad buttons take no focus, so a click on them leaves the focus, and with it the
        // panel, on the points field. That field takes focus both by click and by Tab.
        QCOMPARE(dialog.findChild<QWidget *>("btn_num5")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(dialog.findChild<QWidget *>("ledt_point")->focusPolicy(), Qt::StrongFocus);

        // The panel lies directly below the points field, hidden while the field has no focus.
        auto *field = dialog.findChild<QWidget *>("ledt_point");
        QWidget *panel = panelOf(&dialog);
        // The panel sits at the field's x, one pixel under its bottom edge, and must lie wholly
        // inside the dialog.
        QCOMPARE(panel->pos(), QPoint(field->x(), field->y() + field->height() + 1));
        QVERIFY(dialog.rect().contains(panel->geometry()));
        QVERIFY(!field->hasFocus());
        QVERIFY(panel->isHidden());
    }

    // In the keys, "<" is Backspace and "C" is reset, as the row names show. The first key after
    // opening replaces the proposal of 5000 unchecked, matching the FirstKey::AsTyped Points rows
    // of the frame test.
    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("amount");

        auto row = [](const char *name, const char *keys, const char *points, const char *amount) {
            QTest::newRow(name) << keys << points << amount;
        };
        row("first key replaces the proposal", "3", "3", "0.00");
        row("second key extends", "3 5", "35", "0.00");
        // Only whole rule units count toward the money: 350 points are 3 units of 100, worth 3.00,
        // while 35 points are worth 0.00.
        row("whole units only", "3 5 0", "350", "3.00");
        row("point ignored", "3 5 0 .", "350", "3.00");
        row("00 multiplies", "3 00", "300", "3.00");
        // 50000 points exceed the maximum of 5000, so the field keeps 50000 but the money stops at
        // the cap of 49.75. One Backspace gives 5000, which is still at the cap.
        row("above the cap shows the cap", "5 0 0 0 0", "50000", "49.75");
        row("backspace keeps the cap", "5 0 0 0 0 <", "5000", "49.75");
        row("backspace down to one digit", "5 0 <", "5", "0.00");
        row("backspace of one digit shows 0", "5 <", "0", "0.00");
        row("a key after 0 replaces it", "5 < 7", "7", "0.00");
        // Backspace does not clear the replace flag: the proposal "5000" becomes "500", and the
        // next "1" still replaces it.
        row("backspace keeps the first-key rule", "< 1", "1", "0.00");
        row("backspace on the proposal", "<", "500", "5.00");
        // After reset the money label reads "0", not "0.00".
        row("reset", "C", "0", "0");
        // A lone point is kept as typed while the money label stays at the proposal's 49.75, and a
        // digit after it is refused.
        row("first point stands alone", ".", ".", "49.75");
        row("nothing after a lone point", ". 5", ".", "49.75");
        row("first 00 stands alone", "00", "00", "0.00");
        row("first 0, then a digit", "0 7", "7", "0.00");
    }
    void typing()
    {
        QFETCH(QString, keys);
        Opening o;
        POS_Dlg_Payment_Point dialog(
            o.balance, money(o.due), money(o.ruleAmount), o.rulePoints, o.maxPercent);
        dialog.open();
        pressKeys(&dialog, keys);
        QTEST(labelText(&dialog, "ledt_point"), "points");
        QTEST(labelText(&dialog, "lbl_point_amount_value"), "amount");
        // The maximum label keeps 5000 whatever is typed.
        QCOMPARE(labelText(&dialog, "lbl_max_point"), QStringLiteral("5000"));
    }

    // Digits typed on the keyboard right after opening edit the field although it has no focus.
    void keyboardRightAfterOpening()
    {
        Opening o;
        POS_Dlg_Payment_Point dialog(
            o.balance, money(o.due), money(o.ruleAmount), o.rulePoints, o.maxPercent);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Traced: "3" replaces the proposal, "5" gives 35, "." is refused, and "0" gives 350,
        // worth 3 units or 3.00.
        QTest::keyClicks(&dialog, QStringLiteral("3.50"));
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("350"));
        QCOMPARE(labelText(&dialog, "lbl_point_amount_value"), QStringLiteral("3.00"));
        QVERIFY(panelOf(&dialog)->isHidden());
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        // Two Backspaces leave "3", and the "00" that follows makes it "300".
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("3"));
        QTest::keyClicks(&dialog, QStringLiteral("00"));

        // With the panel hidden, Enter is "完成".
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QCOMPARE(finished.count(), 1);
        // The finished code is 1, the value of QDialog::Accepted.
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(dialog.getUsedPoints(), QStringLiteral("300"));
        QCOMPARE(dialog.getPointAmount(), money("3.00"));
    }

    // The keypad panel shows while the points field has the focus; every focus loss makes the
    // next key replace the field again; Enter only confirms the keypad while the panel shows.
    void panelFollowsTheFocus()
    {
        Opening o;
        POS_Dlg_Payment_Point dialog(
            o.balance, money(o.due), money(o.ruleAmount), o.rulePoints, o.maxPercent);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget *panel = panelOf(&dialog);
        auto *field = dialog.findChild<QWidget *>("ledt_point");

        // Clicking the field gives it the focus and shows the panel; its first key "2" replaces
        // the proposal.
        clickChild(&dialog, "ledt_point");
        QVERIFY(field->hasFocus());
        QVERIFY(panel->isVisible());
        pressKeys(&dialog, "2 0 0");
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("200"));

        pressKeys(&dialog, "E"); // keypad 确定: the focus goes to the dialog
        QVERIFY(!field->hasFocus());
        QVERIFY(panel->isHidden());
        QCOMPARE(finished.count(), 0);

        // Back in the field after the focus loss, "4 0 0" replaces 200 rather than extending it to
        // 200400.
        clickChild(&dialog, "ledt_point");
        QVERIFY(panel->isVisible());
        pressKeys(&dialog, "4 0 0");
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("400"));
        QCOMPARE(labelText(&dialog, "lbl_point_amount_value"), QStringLiteral("4.00"));

        // Enter while the panel shows is the keypad's 确定.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(panel->isHidden());
        QCOMPARE(finished.count(), 0);

        // Clicking the remark field takes the focus away, so the panel stays hidden.
        clickChild(&dialog, "ledt_summary");
        QVERIFY(panel->isHidden());
        clickChild(&dialog, "ledt_point");
        pressKeys(&dialog, "X"); // keypad 取消 only moves the focus too
        QVERIFY(panel->isHidden());
        QCOMPARE(finished.count(), 0);
        // The focus loss set the flag again, so "6" replaces 400.
        QTest::keyClicks(&dialog, QStringLiteral("6"));
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("6"));

        // The panel is hidden now: Enter is "完成", which refuses 6 points (no whole unit).
        auto answer = DialogDriver::answerMessage();
        QTest::keyClick(&dialog, Qt::Key_Return);
        // QVERIFY2 prints the driver's failure text when ok() is false.
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, NOT_MULTIPLE);
        QCOMPARE(finished.count(), 0);
    }

    // Points and amount are read only for accepted rows; refused rows leave them empty.
    void finish_data()
    {
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shownBalance"); // empty: as opened
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("amount");

        auto refused = [](const char *name, const Opening &opening, const char *keys,
                           const QString &message) {
            QTest::newRow(name) << opening << keys << QString() << message << QString()
                                << QString();
        };
        auto accepted = [](const char *name, const Opening &opening, const char *keys,
                            const char *points, const char *amount) {
            QTest::newRow(name) << opening << keys << QString() << QString() << points << amount;
        };
        Opening half;
        // 6000 points exceed the maximum of 5000. 5100 also does, although the balance of 100000
        // would cover it, so the limit is checked on its own.
        refused("over the limit", half, "6 0 0 0", OVER_LIMIT);
        refused("over the limit within the balance", half, "5 1 0 0", OVER_LIMIT);
        // Unreachable from the keys while maxPoints follows the balance; the check still stands
        // on what the balance label shows.
        QTest::newRow("over the balance") << half << "3 0 0"
                                          << "200" << OVER_BALANCE << QString() << QString();
        // 150 points are one and a half rule units of 100.
        refused("not a multiple of the rule", half, "1 5 0", NOT_MULTIPLE);
        Opening empty = half;
        empty.balance = "0";
        // With no keys the proposal is 0. A balance of 0 gives BALANCE_ZERO, while a due of 0.80
        // with points in the balance gives NONE_USED.
        refused("0 points with balance 0", empty, "", BALANCE_ZERO);
        Opening below = half;
        below.due = "0.80";
        refused("0 points with a balance", below, "", NONE_USED);
        // Reset and a lone point both count as no points used.
        refused("after reset", half, "C", NONE_USED);
        refused("lone point", half, ".", NONE_USED);
        Opening negative = half;
        negative.balance = "-150";
        // A negative balance is answered as no points used, not as a zero balance, and any typed
        // points exceed its limit of 0. A balance that is not a number is answered as a balance of
        // 0.
        refused("negative balance", negative, "", NONE_USED);
        refused("negative balance, typed points", negative, "1 0 0", OVER_LIMIT);
        Opening text = half;
        text.balance = "abc";
        refused("balance not a number", text, "", BALANCE_ZERO);

        accepted("the proposal", half, "", "5000", "49.75");
        accepted("whole units typed", half, "3 0 0", "300", "3.00");
        Opening small = half;
        small.balance = "1234";
        accepted("all the balance allows", small, "", "1200", "12.00");
        // The large opening is accepted with all 2000000000 points, worth 2000.00.
        accepted("large due and balance", largeOpening(), "", "2000000000", "2000.00");
    }
    void finish()
    {
        QFETCH(Opening, opening);
        QFETCH(QString, keys);
        QFETCH(QString, shownBalance);
        QFETCH(QString, message);
        POS_Dlg_Payment_Point dialog(opening.balance, money(opening.due), money(opening.ruleAmount),
            opening.rulePoints, opening.maxPercent);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        pressKeys(&dialog, keys);
        // Set after the keys, so the typed 300 points meet a balance label of 200 when 完成 is
        // pressed.
        if (!shownBalance.isEmpty())
            dialog.findChild<QLabel *>("lbl_point_value")->setText(shownBalance);

        // An empty message column means the row must be accepted.
        if (message.isEmpty()) {
            clickChild(&dialog, "btn_finish");
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), 1);
            QTEST(dialog.getUsedPoints(), "points");
            QFETCH(QString, amount);
            QCOMPARE(dialog.getPointAmount(), money(amount));
            return;
        }
        // The entry and money value are read before 完成, to show that a refusal changes neither.
        const QString entry = labelText(&dialog, "ledt_point");
        const QString value = labelText(&dialog, "lbl_point_amount_value");
        // The helper arranges the answer to the coming message and reports through covered whether
        // the dialog was under its cover while the message showed. Afterwards, no lbl_cover child
        // may remain.
        const auto answer = PaymentFixtures::answerMessageUnderCover(&dialog);
        clickChild(&dialog, "btn_finish");
        QVERIFY2(answer.answer->ok(), qPrintable(answer.answer->failure));
        QCOMPARE(answer.answer->title, QStringLiteral("提示"));
        QCOMPARE(answer.answer->text, message);
        // Only the yes button shows, so the message can only be acknowledged.
        QVERIFY(answer.answer->visibleButtons.contains("btn_yes"));
        QVERIFY(!answer.answer->visibleButtons.contains("btn_no"));
        QVERIFY(*answer.covered);
        QVERIFY(!dialog.findChild<QLabel *>("lbl_cover"));
        // The dialog stays open with the entry as it was.
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(labelText(&dialog, "ledt_point"), entry);
        QCOMPARE(labelText(&dialog, "lbl_point_amount_value"), value);
    }

    // A rule that cannot be applied ends the dialog with -1, whatever the caller checked.
    void ruleRefused_data()
    {
        QTest::addColumn<QString>("ruleAmount");
        QTest::addColumn<QString>("rulePoints");
        // A unit of 0.004 yuan is under one fen, and 0.5 rule points are not a whole number; each
        // is refused just like a zero.
        QTest::newRow("unit 0") << "0.00"
                                << "100";
        QTest::newRow("unit below one fen") << "0.004"
                                            << "100";
        QTest::newRow("points 0") << "1.00"
                                  << "0";
        QTest::newRow("points not a whole number") << "1.00"
                                                   << "0.5";
    }
    void ruleRefused()
    {
        QFETCH(QString, ruleAmount);
        QFETCH(QString, rulePoints);
        // The rule is checked when the dialog runs, not when it is built. Right after construction
        // the field shows 0 and the money 0.00, and exec then raises the message and returns -1.
        POS_Dlg_Payment_Point dialog("100000", money("99.50"), money(ruleAmount), rulePoints, "50");
        QCOMPARE(labelText(&dialog, "ledt_point"), QStringLiteral("0"));
        QCOMPARE(labelText(&dialog, "lbl_point_amount_value"), QStringLiteral("0.00"));
        const auto answer = PaymentFixtures::answerMessageUnderCover(&dialog);
        QCOMPARE(dialog.exec(), -1);
        QVERIFY2(answer.answer->ok(), qPrintable(answer.answer->failure));
        QCOMPARE(answer.answer->title, QStringLiteral("提示"));
        QCOMPARE(answer.answer->text, BAD_RULE);
        QVERIFY(*answer.covered);
        QVERIFY(!dialog.findChild<QLabel *>("lbl_cover"));
    }

    void endings_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Escape") << true;
    }
    void endings()
    {
        QFETCH(bool, escape);
        Opening o;
        POS_Dlg_Payment_Point dialog(
            o.balance, money(o.due), money(o.ruleAmount), o.rulePoints, o.maxPercent);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            clickChild(&dialog, "btn_cancel_2");
        QCOMPARE(finished.count(), 1);
        // Both 取消 and Escape finish with -1, not with QDialog::Rejected's 0.
        QCOMPARE(finished.at(0).at(0).toInt(), -1);
    }
};

POS_TEST_APP_MAIN(TestPointsPayment)

#include "tst_pointspayment.moc"
