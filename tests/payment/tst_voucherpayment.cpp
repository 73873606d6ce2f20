// The group-buying voucher dialog as the cashier meets it: the face value on the keypad, codes
// typed or scanned, the list of vouchers with its running total, duplicates, deleting, the total
// the checkout books, and the keys that never accept.
#include "payment/POS_Dlg_Payment_Group.h"
#include "support/dialogdriver.h"
#include "support/paymentfixtures.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

using PaymentFixtures::clickChild;
using PaymentFixtures::labelText;
using PaymentFixtures::money;
using PaymentFixtures::pressKeys;

namespace {

// The widget is looked up by object name on every call, so the helpers keep no pointers and always
// see the dialog's current child.
QLineEdit *codeField(const QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("ledt_group_code"));
}

QListWidget *listOf(const QWidget *dialog)
{
    return dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
}

// Adds one voucher as a cashier does: the code typed into its field, the face value on the
// keypad (from "清零"), "+添加".
void addVoucher(QWidget *dialog, const QString &code, const QString &amountKeys)
{
    // The amount goes in first. The field click shows the keypad, and "C" resets it to 0 so the
    // keys do not extend an earlier face value. Once the code field has the focus, keypad keys
    // would append to the code instead.
    clickChild(dialog, "ledt_amount");
    pressKeys(dialog, QStringLiteral("C ") + amountKeys);
    clickChild(dialog, "ledt_group_code");
    // The code is typed into the field directly, not through the keypad.
    QTest::keyClicks(codeField(dialog), code);
    clickChild(dialog, "btn_add");
}

// Reads each row's code label in list order, exactly as the row widget shows it.
QStringList rowCodes(const QWidget *dialog)
{
    QStringList codes;
    for (int row = 0; row < listOf(dialog)->count(); ++row) {
        auto *widget = listOf(dialog)->itemWidget(listOf(dialog)->item(row));
        codes << widget->findChild<QLabel *>("lbl_code")->text();
    }
    return codes;
}

// Clicks the row widget's own delete button; rows are addressed by their current index, which
// shifts after every delete.
void deleteRow(QWidget *dialog, int row)
{
    QListWidget *list = listOf(dialog);
    QWidget *widget = list->itemWidget(list->item(row));
    QTest::mouseClick(widget->findChild<QWidget *>("btn_delete"), Qt::LeftButton);
}

// These are the exact refusal texts, compared character for character.
const QString DUPLICATE = QStringLiteral("团购券验证码重复,请重新输入！");
const QString NO_VOUCHER = QStringLiteral("无团购券输入！");

} // namespace

// Each test opens its own voucher dialog on a given due, waits until it is active, and drives it
// by clicks, keypad tokens and real key presses.
class TestVoucherPayment : public QObject
{
    Q_OBJECT

private slots:
    // The DialogDriver is reset after every test, so an armed answer cannot reach the next one.
    void cleanup() { DialogDriver::reset(); }

    // The dialog opens with the first of two platforms chosen, an amount of "0", an empty paid
    // total and no rows.
    void form()
    {
        POS_Dlg_Payment_Group dialog(money("120.00"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("团购"));
        QCOMPARE(labelText(&dialog, "label_8"), QStringLiteral("使用优惠券"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        auto *platforms = dialog.findChild<QComboBox *>("comboBox");
        QCOMPARE(platforms->count(), 2);
        QCOMPARE(platforms->itemText(0), QStringLiteral("美团"));
        QCOMPARE(platforms->itemText(1), QStringLiteral("大众点评"));
        QCOMPARE(platforms->currentIndex(), 0);
        QCOMPARE(codeField(&dialog)->placeholderText(), QStringLiteral("输入验证码"));
        // Unlike the keypad-driven amount, the code field accepts input-method text.
        QVERIFY(codeField(&dialog)->testAttribute(Qt::WA_InputMethodEnabled));
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("0"));
        // The paid total starts as empty text, not 0.00; it gets a number only once a row is added
        // or deleted.
        QCOMPARE(labelText(&dialog, "lbl_paid"), QString());
        QCOMPARE(listOf(&dialog)->count(), 0);
        QCOMPARE(listOf(&dialog)->focusPolicy(), Qt::NoFocus);
        QCOMPARE(listOf(&dialog)->selectionMode(), QAbstractItemView::NoSelection);

        // The amount due is kept where the window never shows it.
        auto *due = dialog.findChild<QLabel *>("lbl_pay");
        QCOMPARE(due->text(), QStringLiteral("120.00"));
        QVERIFY(!dialog.rect().intersects(due->geometry()));

        // No field has the focus; the keypad panel waits below the amount field.
        auto *amount = dialog.findChild<QWidget *>("ledt_amount");
        auto *panel = dialog.findChild<QWidget *>("widget");
        QVERIFY(!amount->hasFocus());
        QVERIFY(!codeField(&dialog)->hasFocus());
        QVERIFY(panel->isHidden());
        // y() + height() is the first row below the amount field, so the extra 1 leaves a
        // one-pixel gap before the panel.
        QCOMPARE(panel->pos(), QPoint(amount->x(), amount->y() + amount->height() + 1));
        QVERIFY(dialog.rect().contains(panel->geometry()));
        QCOMPARE(dialog.findChild<QWidget *>("btn_num00")->focusPolicy(), Qt::NoFocus);
    }

    // Rows start from the 0 the dialog opens with. A digit replaces the 0, "00" on 0 is refused,
    // and "." makes it "0.". At most one point and two decimals are kept. Backspacing the last
    // digit shows 0 again, and C resets to 0.
    void amountEntry_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("amount");
        auto row = [](const char *name, const char *keys, const char *amount) {
            QTest::newRow(name) << keys << amount;
        };
        row("0 then 5", "5", "5");
        row("two decimals, a third refused", "5 . 2 0 1", "5.20");
        row("00 over 0 refused", "00", "0");
        row("point over 0", ".", "0.");
        // After a non-zero digit, "00" appends both zeros.
        row("00 after a digit", "5 00", "500");
        row("00 as two decimals", "5 . 00", "5.00");
        row("no leading zero", "0 5", "5");
        row("second point refused", "5 . .", "5.");
        row("backspace", "5 . 2 <", "5.");
        row("backspace of one digit shows 0", "5 <", "0");
        row("backspace on 0", "<", "0");
        row("reset", "1 2 C", "0");
        row("reset then digits", "1 2 C 7", "7");
    }
    // Here the keypad edits the amount field only, so the code field stays empty whatever the
    // keys.
    void amountEntry()
    {
        QFETCH(QString, keys);
        POS_Dlg_Payment_Group dialog(money("120.00"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickChild(&dialog, "ledt_amount");
        QVERIFY(dialog.findChild<QWidget *>("widget")->isVisible());
        pressKeys(&dialog, keys);
        QTEST(labelText(&dialog, "ledt_amount"), "amount");
        QCOMPARE(codeField(&dialog)->text(), QString());
    }

    // Keypad keys append to a focused code field unchecked; reset and Backspace act on the field
    // with the focus.
    void keypadOnTheCodeField()
    {
        POS_Dlg_Payment_Group dialog(money("120.00"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickChild(&dialog, "ledt_amount");
        pressKeys(&dialog, "3 0");

        // Focusing the code field hides the keypad panel, while the amount of 30 stays as typed.
        clickChild(&dialog, "ledt_group_code");
        QVERIFY(codeField(&dialog)->hasFocus());
        QVERIFY(dialog.findChild<QWidget *>("widget")->isHidden());
        QTest::keyClicks(codeField(&dialog), QStringLiteral("X9"));
        // None of the amount rules apply here: "00" and both points are appended as they come.
        pressKeys(&dialog, "0 0 00 . .");
        QCOMPARE(codeField(&dialog)->text(), QStringLiteral("X90000.."));
        pressKeys(&dialog, "<");
        QCOMPARE(codeField(&dialog)->text(), QStringLiteral("X90000."));
        // C clears the code field, not the amount, which is still 30.
        pressKeys(&dialog, "C");
        QCOMPARE(codeField(&dialog)->text(), QString());
        pressKeys(&dialog, "<");
        QCOMPARE(codeField(&dialog)->text(), QString());
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("30"));

        clickChild(&dialog, "ledt_amount");
        // Back on the amount field, the keys edit the amount again: backspace turns 30 into 3.
        pressKeys(&dialog, "<");
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("3"));
        QCOMPARE(codeField(&dialog)->text(), QString());

        // The keypad's 确定 and 取消 only take the focus away and hide the panel.
        pressKeys(&dialog, "E");
        QVERIFY(dialog.findChild<QWidget *>("widget")->isHidden());
        clickChild(&dialog, "ledt_amount");
        pressKeys(&dialog, "X");
        QVERIFY(dialog.findChild<QWidget *>("widget")->isHidden());
        QVERIFY(dialog.isVisible());
    }

    // A due of 500 keeps every total below the due, so lbl_paid shows the plain sum of the rows.
    void vouchers()
    {
        POS_Dlg_Payment_Group dialog(money("500.00"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        clickChild(&dialog, "ledt_summary");
        QTest::keyClicks(dialog.findChild<QLineEdit *>("ledt_summary"), QStringLiteral("table 8"));

        // Adding A001 with a face value of 50 empties the code field and shows the first total.
        addVoucher(&dialog, "A001", "5 0");
        QCOMPARE(rowCodes(&dialog), QStringList { "A001" });
        QCOMPARE(labelText(&dialog, "lbl_paid"), QStringLiteral("50.00"));
        // The code field empties; face value and remark stay for the next voucher.
        QCOMPARE(codeField(&dialog)->text(), QString());
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("50"));
        QCOMPARE(dialog.findChild<QLineEdit *>("ledt_summary")->text(), QStringLiteral("table 8"));

        // The same code with white space around it is refused, without a cover; nothing changes.
        auto duplicate = PaymentFixtures::answerMessageUnderCover(&dialog);
        // The spaces around " A001 " do not get it past the duplicate check.
        addVoucher(&dialog, " A001 ", "5 0");
        QVERIFY2(duplicate.answer->ok(), qPrintable(duplicate.answer->failure));
        QCOMPARE(duplicate.answer->title, QStringLiteral("提示"));
        QCOMPARE(duplicate.answer->text, DUPLICATE);
        QVERIFY(!*duplicate.covered);
        // A refused code stays in the field for the cashier to correct.
        QCOMPARE(codeField(&dialog)->text(), QStringLiteral(" A001 "));
        QCOMPARE(listOf(&dialog)->count(), 1);

        // Any other code is accepted: the check is case-sensitive, and a code keeps its spaces.
        clickChild(&dialog, "ledt_group_code");
        // The code field has the focus, so "C" clears the code and leaves the amount of 50 from
        // the last voucher.
        pressKeys(&dialog, "C");
        QTest::keyClicks(codeField(&dialog), QStringLiteral("a001"));
        // This add reuses the face value 50 still in the amount field.
        clickChild(&dialog, "btn_add");
        addVoucher(&dialog, " B002 ", "1 2 . 5");
        addVoucher(&dialog, "C003", "8 .");
        QCOMPARE(rowCodes(&dialog), (QStringList { "A001", "a001", " B002 ", "C003" }));
        // 50 + 50 + 12.50 + 8.00 = 120.50.
        QCOMPARE(labelText(&dialog, "lbl_paid"), QStringLiteral("120.50"));

        const QJsonArray codes = dialog.getGroupCodes();
        QCOMPARE(codes.size(), 4);
        const QJsonObject third = codes.at(2).toObject();
        // QJsonObject::keys() returns the keys sorted, so this fixes the exact set of four keys.
        QCOMPARE(third.keys(), (QStringList { "amount", "code", "id", "summary" }));
        QCOMPARE(third.value("code"), QJsonValue(" B002 "));
        // Amounts are the keypad text as typed, "12.5", "50" and even "8." with its trailing
        // point, while the row label shows 8.00.
        QCOMPARE(third.value("amount"), QJsonValue("12.5"));
        // The remark typed once at the start is stored with every voucher added after it.
        QCOMPARE(third.value("summary"), QJsonValue("table 8"));
        QCOMPARE(third.value("id"), QJsonValue("0"));
        QCOMPARE(codes.at(1).toObject().value("amount"), QJsonValue("50"));
        QCOMPARE(codes.at(3).toObject().value("amount"), QJsonValue("8."));

        // Each row shows its code as stored and its face value with two decimals.
        QListWidget *list = listOf(&dialog);
        QWidget *row = list->itemWidget(list->item(3));
        // The row widget and its list item's size hint agree on 340 x 40.
        QCOMPARE(row->size(), QSize(340, 40));
        QCOMPARE(list->item(3)->sizeHint(), QSize(340, 40));
        QCOMPARE(row->findChild<QLabel *>("lbl_amount")->text(), QStringLiteral("8.00"));
        QCOMPARE(row->findChild<QWidget *>("btn_delete")->focusPolicy(), Qt::NoFocus);
    }

    // An empty code, or a face value of 0 or 0.00, makes the add button do nothing: no box, no
    // row, no total, and the typed code stays.
    void ignoredAdds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amountKeys");
        QTest::newRow("empty code") << ""
                                    << "5 0";
        QTest::newRow("amount 0") << "A001"
                                  << "0";
        QTest::newRow("amount 0.00") << "A001"
                                     << ". 0 0";
    }
    void ignoredAdds()
    {
        QFETCH(QString, code);
        QFETCH(QString, amountKeys);
        POS_Dlg_Payment_Group dialog(money("120.00"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // A box would be answered here; none may show.
        auto message = DialogDriver::answerMessage();
        addVoucher(&dialog, code, amountKeys);
        // answered staying false shows that no message box opened during the add.
        QVERIFY(!message->answered);
        QCOMPARE(listOf(&dialog)->count(), 0);
        // lbl_paid stays empty rather than 0.00, because no row was ever added or deleted.
        QCOMPARE(labelText(&dialog, "lbl_paid"), QString());
        QCOMPARE(codeField(&dialog)->text(), code);
    }

    // Deleting rows updates the total; without rows "完成" refuses under the dialog's cover.
    void deleting()
    {
        POS_Dlg_Payment_Group dialog(money("120.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        addVoucher(&dialog, "A001", "5 0");
        addVoucher(&dialog, "B002", "2 0 . 5");
        addVoucher(&dialog, "C003", "3 0");
        QCOMPARE(labelText(&dialog, "lbl_paid"), QStringLiteral("100.50"));

        // Row 1 is B002 at 20.50, so 100.50 drops to 80.00 and C003 moves up to index 1.
        deleteRow(&dialog, 1);
        QCOMPARE(rowCodes(&dialog), (QStringList { "A001", "C003" }));
        QCOMPARE(labelText(&dialog, "lbl_paid"), QStringLiteral("80.00"));
        // Deleting row 0 twice removes A001 and then C003, which has moved to index 0.
        deleteRow(&dialog, 0);
        deleteRow(&dialog, 0);
        QCOMPARE(listOf(&dialog)->count(), 0);
        // After the deletes the total shows 0.00, unlike the empty text of a fresh dialog.
        QCOMPARE(labelText(&dialog, "lbl_paid"), QStringLiteral("0.00"));
        QCOMPARE(dialog.getGroupCodes(), QJsonArray());

        auto refusal = PaymentFixtures::answerMessageUnderCover(&dialog);
        clickChild(&dialog, "btn_finish");
        QVERIFY2(refusal.answer->ok(), qPrintable(refusal.answer->failure));
        QCOMPARE(refusal.answer->title, QStringLiteral("提示"));
        QCOMPARE(refusal.answer->text, NO_VOUCHER);
        // The refusal box comes with the dialog covered, unlike the duplicate refusal, and the
        // lbl_cover label is gone once the box closes.
        QVERIFY(*refusal.covered);
        QVERIFY(!dialog.findChild<QLabel *>("lbl_cover"));
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());

        // A deleted code may be added again.
        addVoucher(&dialog, "A001", "5 0");
        clickChild(&dialog, "btn_finish");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        // getGroupAmount is the list total of 50.00, below the due of 120.00.
        QCOMPARE(dialog.getGroupAmount(), money("50.00"));
    }

    // lbl_paid is the plain sum of the face values, while getGroupAmount is that sum limited to
    // the due: 3 x 50 shows 150.00 but books 120.00, and 2 x 50 books its full 100.00.
    void groupAmount_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QStringList>("amountKeys"); // one voucher each
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("amount");
        const QStringList fifty { "5 0" };
        QTest::newRow("3 x 50 against 120.00") << "120.00" << fifty + fifty + fifty << "150.00"
                                               << "120.00";
        QTest::newRow("4 x 50 against 120.00")
            << "120.00" << fifty + fifty + fifty + fifty << "200.00"
            << "120.00";
        QTest::newRow("2 x 50 against 120.00") << "120.00" << fifty + fifty << "100.00"
                                               << "100.00";
        QTest::newRow("equal to the due") << "100.00" << fifty + fifty << "100.00"
                                          << "100.00";
        // Without the parentheses, the third voucher's keys would stream into the next column
        // instead of joining the list.
        QTest::newRow("one fen above the due")
            << "100.00" << (fifty + fifty << "0 . 0 1") << "100.01"
            << "100.00";
        // A due of money("99.5") is booked as given when 100.00 is paid.
        QTest::newRow("due text kept as given") << "99.5" << fifty + fifty << "100.00"
                                                << "99.5";
        // Summed in fen: 0.10 + 0.20 is 0.30, not above it.
        QTest::newRow("tenths") << "0.30" << QStringList { "0 . 1", "0 . 2" } << "0.30"
                                << "0.30";
        // Ten vouchers of 0.1 sum to exactly 100 fen, equal to the due, so nothing is cut.
        QTest::newRow("many small vouchers")
            << "1.00"
            << QStringList { "0 . 1", "0 . 1", "0 . 1", "0 . 1", "0 . 1", "0 . 1", "0 . 1", "0 . 1",
                   "0 . 1", "0 . 1" }
            << "1.00"
            << "1.00";
        // Two face values of 90,000,000,000,000,000 yuan would wrap 64 bits; the total holds.
        const QString huge = QStringLiteral("9") + QStringLiteral(" 0").repeated(16);
        QTest::newRow("total beyond 64 bits")
            << "120.00" << QStringList { huge, huge } << "92233720368547758.07"
            << "120.00";
    }
    void groupAmount()
    {
        QFETCH(QString, due);
        QFETCH(QStringList, amountKeys);
        POS_Dlg_Payment_Group dialog(money(due));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The codes V0, V1 and so on all differ, so no add is refused as a duplicate.
        for (int i = 0; i < amountKeys.size(); ++i)
            addVoucher(&dialog, QStringLiteral("V%1").arg(i), amountKeys.at(i));
        QCOMPARE(listOf(&dialog)->count(), amountKeys.size());
        QTEST(labelText(&dialog, "lbl_paid"), "paid");
        // amount is fetched only now; QFETCH may come anywhere in the slot.
        QFETCH(QString, amount);
        QCOMPARE(dialog.getGroupAmount(), money(amount));
    }

    // A scanner types into the focused code field and ends with Return: the code stays, the focus
    // moves to the dialog, and digits typed next go through the keypad keys into the amount
    // field. Enter never accepts.
    void scanner()
    {
        POS_Dlg_Payment_Group dialog(money("120.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Typed without a focused field, digits go to the amount field.
        QTest::keyClicks(&dialog, QStringLiteral("12.345"));
        // The third decimal 5 is refused, leaving 12.34; the four backspaces then leave 1.
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("12.34"));
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("1"));

        clickChild(&dialog, "ledt_group_code");
        QTest::keyClicks(codeField(&dialog), QStringLiteral("8812345670"));
        // Return ends the scan: the code stays, and the focus goes to the dialog itself; this
        // neither adds the voucher nor accepts.
        QTest::keyClick(codeField(&dialog), Qt::Key_Return);
        QCOMPARE(codeField(&dialog)->text(), QStringLiteral("8812345670"));
        QVERIFY(!codeField(&dialog)->hasFocus());
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(&dialog));
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("1"));
        QCOMPARE(finished.count(), 0);

        // With the dialog focused, the typed 5 goes to the amount field as the keypad's 5 would,
        // extending 1 to 15.
        QTest::keyClicks(&dialog, QStringLiteral("5"));
        QCOMPARE(labelText(&dialog, "ledt_amount"), QStringLiteral("15"));
        // The add takes the scanned code and the face value 15.
        clickChild(&dialog, "btn_add");
        QCOMPARE(rowCodes(&dialog), QStringList { "8812345670" });

        // With a voucher in the list, Enter still only moves the focus.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        clickChild(&dialog, "ledt_amount");
        // Enter with the keypad open only hides the panel.
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QVERIFY(dialog.findChild<QWidget *>("widget")->isHidden());
        QCOMPARE(finished.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void endings_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Escape") << true;
    }
    // A voucher in the list does not stop cancelling: the cancel button and Escape both finish
    // with -1.
    void endings()
    {
        QFETCH(bool, escape);
        POS_Dlg_Payment_Group dialog(money("120.00"));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        addVoucher(&dialog, "A001", "5 0");
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            clickChild(&dialog, "btn_cancel_2");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), -1);
    }
};

POS_TEST_APP_MAIN(TestVoucherPayment)

#include "tst_voucherpayment.moc"
