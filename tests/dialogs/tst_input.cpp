/*
 * Drives the one-line and two-field input dialogs through their modal loops and checks what each
 * returns. Each test registers a callback with DialogDriver::onModal before calling exec(). The
 * callback runs once the dialog is open: it plays pad keys or keyboard input, then ends the dialog
 * with a button, Escape or Return. After exec() returns, the test compares the exit code, checks
 * that the shared answer reports no failure, and reads text() or texts() from the closed dialog.
 */
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Finds the line edit by object name among all of the dialog's descendants; a name that matches
// nothing yields nullptr.
QLineEdit *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

// Plays a space-separated script on the one-line dialog: "1".."0" press the pad's digit keys,
// "<" its backspace key, "home" moves the cursor to the start, "all" selects everything, and
// "type:xyz" types xyz on the keyboard.
void play(POS_Dlg_Input *dialog, const QString &script, DialogDriver::Answer &answer)
{
    QLineEdit *input = field(dialog, "ledt_input");
    // Blanks only separate steps, and SkipEmptyParts lets a script contain runs of spaces. A space
    // to be typed is written as '_' in a type: step, so "type:_A8_" types " A8 ".
    const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        // Any step not matched by the named ones is taken as a pad digit, so "7" clicks btn_num_7.
        // The answer is passed to clickButton so that a click that went wrong can be reported
        // through answer->failure after exec().
        if (step == QLatin1String("<"))
            DialogDriver::clickButton(dialog, QStringLiteral("btn_backspace"), answer);
        else if (step == QLatin1String("home"))
            input->home(false);
        else if (step == QLatin1String("all"))
            input->selectAll();
        else if (step.startsWith(QLatin1String("type:")))
            QTest::keyClicks(input, step.mid(5).replace(QLatin1Char('_'), QLatin1Char(' ')));
        else
            DialogDriver::clickButton(dialog, QStringLiteral("btn_num_") + step, answer);
    }
}

} // namespace

class TestInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, so driver state set up for
    // one modal callback does not carry over to the next.
    void cleanup() { DialogDriver::reset(); }

    void keysGiveTextAndEndingGivesResult_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        // Builds one row. script is played on the pad, ending closes the dialog, result is what
        // exec() must return, and text is what text() must give afterwards.
        auto row = [](const char *name, const char *script, const char *ending, int result,
                       const char *text) {
            QTest::newRow(name) << QString::fromUtf8(script) << QString::fromUtf8(ending) << result
                                << QString::fromUtf8(text);
        };
        row("digits then ok", "1 2 3 4 5 6 7 8 9 0", "btn_ok", 1, "1234567890");
        row("backspace", "1 2 3 <", "btn_ok", 1, "12");
        row("backspace on empty", "< <", "btn_ok", 1, "");
        // home puts the cursor before "12", so the pad's 9 lands there and gives "912": pad keys
        // insert at the cursor rather than append.
        row("digit at the start", "1 2 home 9", "btn_ok", 1, "912");
        row("digit replaces selection", "1 2 3 all 7", "btn_ok", 1, "7");
        // The keyboard types " A8 " and the pad adds 5, giving " A8 5". Blanks at either end
        // survive here, unlike in the two-field dialog.
        row("keyboard letters and blanks kept", "type:_A8_ 5", "btn_ok", 1, " A8 5");
        // The close button ends with -1 and Escape with 0, yet both leave the typed text readable
        // through text().
        row("close button keeps text", "4 2", "btn_close", -1, "42");
        row("escape keeps text", "4 2", "escape", 0, "42");
        row("enter on the keyboard", "4 2", "enter", 1, "42");
    }

    void keysGiveTextAndEndingGivesResult()
    {
        QFETCH(QString, script);
        QFETCH(QString, ending);
        QFETCH(int, result);
        QFETCH(QString, text);

        // exec() blocks until the dialog ends, so all interaction with the open dialog has to
        // happen in this callback, which runs inside the modal loop.
        auto answer = DialogDriver::onModal<POS_Dlg_Input>(
            [&](POS_Dlg_Input *dialog, DialogDriver::Answer &answer) {
                play(dialog, script, answer);
                QLineEdit *input = field(dialog, "ledt_input");
                if (ending == QLatin1String("escape"))
                    QTest::keyClick(input, Qt::Key_Escape);
                else if (ending == QLatin1String("enter"))
                    QTest::keyClick(input, Qt::Key_Return);
                else
                    DialogDriver::clickButton(dialog, ending, answer);
            });
        POS_Dlg_Input dialog(QStringLiteral("请输入号码牌"), QStringLiteral("输入牌号"));
        QCOMPARE(dialog.exec(), result);
        // Checked after exec(), so a click that failed inside the modal loop fails the test here
        // with its message.
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(dialog.text(), text);
    }

    void titleAndPlaceholderAreShown()
    {
        // Without a third argument the field echoes normally. The first string is shown in
        // lbl_name and the second becomes the field's placeholder.
        POS_Dlg_Input dialog(QStringLiteral("会员卡制作"), QStringLiteral("请输入卡号"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbl_name"))->text(),
            QStringLiteral("会员卡制作"));
        QCOMPARE(field(&dialog, "ledt_input")->placeholderText(), QStringLiteral("请输入卡号"));
        QCOMPARE(field(&dialog, "ledt_input")->echoMode(), QLineEdit::Normal);
    }

    void passwordIsMaskedButReturnedInClear()
    {
        QString shown;
        auto answer = DialogDriver::onModal<POS_Dlg_Input>(
            [&](POS_Dlg_Input *dialog, DialogDriver::Answer &answer) {
                play(dialog, QStringLiteral("1 3 5 7"), answer);
                // displayText() is what the field shows, captured before OK ends the dialog. It
                // must be four mask characters with no '1', while text() still returns the digits
                // in clear.
                shown = field(dialog, "ledt_input")->displayText();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_ok"), answer);
            });
        // The third argument true turns on masking.
        POS_Dlg_Input dialog(
            QStringLiteral("请输入交易密码"), QStringLiteral("请输入交易密码"), true);
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(dialog.text(), QStringLiteral("1357"));
        QCOMPARE(shown.size(), 4);
        QVERIFY(!shown.contains(QLatin1Char('1')));
    }

    void twoFieldsResults_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("result");
        // Yes gives 1, No and Escape give 0, the close button gives -1, and Return in the password
        // field confirms with 1.
        QTest::newRow("confirm") << "btn_yes" << 1;
        QTest::newRow("cancel") << "btn_no" << 0;
        QTest::newRow("close button") << "btn_close" << -1;
        QTest::newRow("escape") << "escape" << 0;
        QTest::newRow("enter in the password field") << "enter" << 1;
    }

    void twoFieldsResults()
    {
        QFETCH(QString, ending);
        QFETCH(int, result);
        auto answer = DialogDriver::onModal<POS_Dlg_Input2>(
            [&](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
                QLineEdit *password = field(dialog, "ledt_input2");
                // Both fields are filled by typing before the ending, so texts() must hold "boss"
                // and "secret" however the dialog was closed.
                QTest::keyClicks(field(dialog, "ledt_input1"), QStringLiteral("boss"));
                QTest::keyClicks(password, QStringLiteral("secret"));
                if (ending == QLatin1String("escape"))
                    QTest::keyClick(password, Qt::Key_Escape);
                else if (ending == QLatin1String("enter"))
                    QTest::keyClick(password, Qt::Key_Return);
                else
                    DialogDriver::clickButton(dialog, ending, answer);
            });
        POS_Dlg_Input2 dialog(QStringLiteral("请输入帐号和密码"));
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(dialog.texts(), (QStringList { "boss", "secret" }));
    }

    void twoFieldsAreTrimmedKeepInnerBlanksAndMaskThePassword_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("texts");
        // Empty fields come back as two empty strings, not as an empty list.
        QTest::newRow("both empty") << ""
                                    << "" << QStringList { "", "" };
        // Leading and trailing spaces and the tab are dropped from each field, while the inner
        // blank stays.
        QTest::newRow("outer blanks dropped, inner kept")
            << "  shop admin "
            << " pa ss\t" << QStringList { "shop admin", "pa ss" };
    }

    void twoFieldsAreTrimmedKeepInnerBlanksAndMaskThePassword()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QStringList, texts);
        QWidget *focusOnOpen = nullptr;
        QString passwordShown;
        auto answer = DialogDriver::onModal<POS_Dlg_Input2>(
            [&](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
                // Read before any text is set, so this is the widget focused as the dialog opens;
                // it must be the account field.
                focusOnOpen = dialog->focusWidget();
                QLineEdit *second = field(dialog, "ledt_input2");
                // Text is set directly rather than typed, so tabs and runs of spaces reach the
                // fields exactly as given.
                field(dialog, "ledt_input1")->setText(account);
                second->setText(password);
                passwordShown = second->displayText();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_yes"), answer);
            });
        POS_Dlg_Input2 dialog(QStringLiteral("请输入帐号和密码"));
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(dialog.texts(), texts);
        QCOMPARE(dialog.texts(), texts); // reading again gives the same
        QCOMPARE(focusOnOpen, field(&dialog, "ledt_input1"));
        // The mask shows one character per raw character, blanks included. " pa ss\t" therefore
        // shows seven marks even though texts() gives the five-character "pa ss".
        QCOMPARE(passwordShown.size(), password.size());
        // A password made only of blanks has no text to look for in the mask, so this check
        // applies only to the non-empty row.
        if (!password.trimmed().isEmpty())
            QVERIFY(!passwordShown.contains(QLatin1String("pa")));
    }
};

POS_TEST_MAIN(TestInput)
#include "tst_input.moc"
