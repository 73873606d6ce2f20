/*
 * Tests POS_Dlg_Keyboard2 by finding its children by object name. key() turns a script token into
 * a button name, press() clicks those buttons in order, and display() reads the pad's own ldt_show
 * line edit. The data-driven slots pair a mode number with a key script and the expected display,
 * so each mode's input rule is one table row. Other slots cover an offered text, physical keys,
 * each way exec() ends, caption lines and pad size, embedded use with a caller's line edit, and
 * sign_showNum. cleanup() calls DialogDriver::reset() after each test function, because endings()
 * queues modal handlers through it.
 */
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Any token other than ".", "C" or "<" is appended to "btn_num", so "5" names btn_num5. The result
// is nullptr when no button carries that name.
QPushButton *key(QWidget *pad, const QString &token)
{
    QString name;
    if (token == QLatin1String("."))
        name = QStringLiteral("btn_dot");
    else if (token == QLatin1String("C"))
        name = QStringLiteral("btn_reset");
    else if (token == QLatin1String("<"))
        name = QStringLiteral("btn_Backspace");
    else
        name = QStringLiteral("btn_num") + token;
    return pad->findChild<QPushButton *>(name);
}

// Presses the pad's keys for a space-separated script: digits, ".", "C" (清零), "<" (退格).
void press(QWidget *pad, const QString &script)
{
    // SkipEmptyParts lets an empty script press nothing, which the "kept" row of
    // offeredTextIsReplaced relies on. It also means doubled spaces are harmless.
    const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        QPushButton *button = key(pad, token);
        // A failed QVERIFY2 here only returns from press(). The failure is still recorded against
        // the calling test, and the message names the token whose key is missing.
        QVERIFY2(button, qPrintable(token));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

QString display(QWidget *pad)
{
    // Dereferences the result of findChild directly, so a pad without ldt_show crashes instead of
    // failing the check.
    return pad->findChild<QLineEdit *>(QStringLiteral("ldt_show"))->text();
}

} // namespace

class TestKeyboard2 : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DialogDriver::reset(); }

    void keySequencesPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");

        // preset defaults to an empty string, and keySequencesPerMode reads an empty preset as "do
        // not call setText".
        auto row = [](const char *name, int mode, const char *keys, const char *shown,
                       const char *preset = "") {
            QTest::newRow(name) << mode << QString::fromUtf8(preset) << QString::fromUtf8(keys)
                                << QString::fromUtf8(shown);
        };
        // 1: code, first key replaces the "0"
        row("1 first zero is kept", 1, "0 5", "05");
        row("1 digits", 1, "1 2 3", "123");
        // C goes back to "0" and arms the replacement again, so 7 replaces that zero instead of
        // making "07".
        row("1 clear re-arms the replacement", 1, "0 5 C 7", "7");
        // 2: whole number
        row("2 zero leaves zero", 2, "0", "0");
        row("2 digit replaces zero", 2, "5", "5");
        // Trace: 5 gives "5", the point is ignored, and 0 is appended, giving "50".
        row("2 point dropped", 2, "5 . 0", "50");
        row("2 point from zero dropped", 2, ". 3", "3");
        // 3 and 8: amount with at most two decimals
        row("3 point after zero", 3, ".", "0.");
        // Trace: "." turns "0" into "0.", 5 and 0 fill both decimals, and the 1 would be a third
        // decimal, so it is ignored.
        row("3 third decimal dropped", 3, ". 5 0 1", "0.50");
        row("3 second point dropped", 3, "1 2 . 3 . 4 5", "12.34");
        // In mode 3 a zero typed on the starting "0" leaves "0", unlike modes 1, 4 and 7.
        row("3 zero leaves zero", 3, "0 0", "0");
        row("8 as mode 3", 8, ". 5 0 1", "0.50");
        // 4: code with a digits-only rule
        row("4 first zero is kept", 4, "0 5", "05");
        row("4 point dropped", 4, "1 .", "1");
        // Backspace on the untouched "0" keeps "0" and arms the replacement again, so 5 replaces
        // it.
        row("4 backspace on zero re-arms", 4, "0 < 5", "5");
        // 5: percentage 1..100
        row("5 hundred", 5, "1 0 0", "100");
        row("5 over hundred dropped", 5, "1 0 0 0", "100");
        // Trace: "1", then "10", then "101" would exceed 100, so the last 1 is ignored.
        row("5 one-oh-one stops at ten", 5, "1 0 1", "10");
        // Trace: "5", then "55", then "550" is over 100, so the 0 is ignored.
        row("5 five-five-oh stops at 55", 5, "5 5 0", "55");
        row("5 point always dropped", 5, ". 5 .", "5");
        // 6: short number, five characters
        row("6 sixth character dropped", 6, "1 2 3 4 5 6", "12345");
        row("6 one point", 6, "1 . 2 .", "1.2");
        // A text given by setText is not replaced by the first key, so 3 is appended to the preset
        // "7".
        row("6 preset not replaced", 6, "3", "73", "7");
        // 7: free code
        row("7 first zero is kept", 7, "0 5", "05");
        row("7 point accepted", 7, "1 . 2", "1.2");
        // other modes: no rule, first key as mode 2
        row("other zero leaves zero", 0, "0 0 5 .", "5.");
        // editing keys
        row("backspace to zero", 2, "5 <", "0");
        row("backspace one digit", 2, "1 2 3 <", "12");
        row("clear", 3, "1 2 . 5 C", "0");
    }

    void keySequencesPerMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, preset);
        QFETCH(QString, keys);
        QFETCH(QString, shown);

        POS_Dlg_Keyboard2 pad(mode);
        // Every mode starts from "0", checked before any preset is applied.
        QCOMPARE(display(&pad), QStringLiteral("0"));
        if (!preset.isEmpty())
            pad.setText(preset);
        pad.show();
        press(&pad, keys);
        QCOMPARE(display(&pad), shown);
        // text() and the visible display must agree after every script.
        QCOMPARE(pad.text(), shown);
    }

    // An offered text is selected: Enter takes it, the first key starts a new entry in its place
    // (by the pad's key or the keyboard's), and backspace or 清零 drop it.
    void offeredTextIsReplaced_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("physical");
        QTest::addColumn<QString>("shown");
        // An empty script presses nothing, so the offered "12" stays as it is.
        QTest::newRow("kept") << "" << false << "12";
        QTest::newRow("one key") << "3" << false << "3";
        QTest::newRow("keys") << "3 4" << false << "34";
        QTest::newRow("keyboard") << "3 4" << true << "34";
        QTest::newRow("zero") << "0" << false << "0";
        // The point starts the new entry from zero, so "12" becomes "0." and not "12.".
        QTest::newRow("point") << "." << false << "0.";
        QTest::newRow("backspace") << "<" << false << "0";
        QTest::newRow("backspace, then a key") << "< 5" << false << "5";
        QTest::newRow("clear") << "C 7" << false << "7";
    }
    void offeredTextIsReplaced()
    {
        QFETCH(QString, keys);
        QFETCH(bool, physical);
        QFETCH(QString, shown);

        // Mode 6 is the five-character short number, so "12" and every row's result fit its limit.
        POS_Dlg_Keyboard2 pad(6);
        pad.offerText(QStringLiteral("12"));
        pad.show();
        // Waits until the window is exposed so that key events sent by keyClicks reach a shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        QCOMPARE(display(&pad), QStringLiteral("12"));
        if (physical)
            QTest::keyClicks(&pad, QString(keys).remove(QLatin1Char(' ')));
        else
            press(&pad, keys);
        QCOMPARE(display(&pad), shown);
    }

    void physicalKeysActLikeThePadKeys()
    {
        POS_Dlg_Keyboard2 pad(3);
        pad.show();
        // Trace: "12.34" takes two decimals, and the 5 is a third decimal, so it is ignored; the
        // keypad 7 below is ignored in the same way.
        QTest::keyClicks(&pad, QStringLiteral("12.345"));
        QTest::keyClick(&pad, Qt::Key_7, Qt::KeypadModifier);
        QCOMPARE(pad.text(), QStringLiteral("12.34"));
        QTest::keyClick(&pad, Qt::Key_Backspace);
        QCOMPARE(pad.text(), QStringLiteral("12.3"));
        // With input methods disabled, typed keys arrive as plain key presses rather than as
        // composed text.
        QVERIFY(!pad.testAttribute(Qt::WA_InputMethodEnabled));
    }

    void endings_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        auto row
            = [](const char *name, int mode, const char *ending, int result, const char *text) {
                  QTest::newRow(name)
                      << mode << QString::fromUtf8(ending) << result << QString::fromUtf8(text);
              };
        // The handler always presses 5 first. The result is 1 for confirming endings and -1 for
        // cancel, escape and closing the window.
        row("enter key", 3, "btn_enter", 1, "5");
        row("return on the keyboard", 3, "return", 1, "5");
        // In mode 1 the dot key and the keyboard's point end the pad with the walk-in text, which
        // replaces the typed 5.
        row("walk-in key", 1, "btn_dot", 1, "散客");
        row("walk-in by point on the keyboard", 1, "point", 1, "散客");
        row("cancel", 3, "btn_cancel", -1, "5");
        row("escape", 3, "escape", -1, "5");
        row("window closed", 3, "close", -1, "5");
    }

    void endings()
    {
        QFETCH(int, mode);
        QFETCH(QString, ending);
        QFETCH(int, result);
        QFETCH(QString, text);

        // The handler runs once exec() below shows a POS_Dlg_Keyboard2. The returned answer
        // reports through ok() and failure whether the handler's steps succeeded.
        auto answer = DialogDriver::onModal<POS_Dlg_Keyboard2>(
            [&](POS_Dlg_Keyboard2 *pad, DialogDriver::Answer &answer) {
                press(pad, QStringLiteral("5"));
                if (ending == QLatin1String("return"))
                    QTest::keyClick(pad, Qt::Key_Return);
                else if (ending == QLatin1String("point"))
                    QTest::keyClick(pad, Qt::Key_Period);
                else if (ending == QLatin1String("escape"))
                    QTest::keyClick(pad, Qt::Key_Escape);
                else if (ending == QLatin1String("close"))
                    pad->close();
                else
                    DialogDriver::clickButton(pad, ending, answer);
            });
        POS_Dlg_Keyboard2 pad(mode, nullptr, QStringLiteral("请输入金额"));
        // exec() blocks until the handler's ending closes the pad.
        QCOMPARE(pad.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(pad.text(), text);
    }

    void captionsAndTheirLines()
    {
        // bare gets no caption texts. captioned passes a first caption and a third one, with an
        // empty second, to show that an empty caption hides its line.
        POS_Dlg_Keyboard2 bare(2);
        POS_Dlg_Keyboard2 captioned(
            5, nullptr, QStringLiteral("商品:   可乐"), QString(), QStringLiteral("请输入折扣"));
        const QStringList labels { "lbl_p1", "lbl_p2", "lbl_p3" };
        for (const QString &label : labels)
            QVERIFY(bare.findChild<QLabel *>(label)->isHidden());
        QVERIFY(!captioned.findChild<QLabel *>(QStringLiteral("lbl_p1"))->isHidden());
        QVERIFY(captioned.findChild<QLabel *>(QStringLiteral("lbl_p2"))->isHidden());
        QCOMPARE(captioned.findChild<QLabel *>(QStringLiteral("lbl_p3"))->text(),
            QStringLiteral("请输入折扣"));
        QVERIFY(captioned.findChild<QLabel *>(QStringLiteral("lbl_prompt"))->isHidden());
        // btn_num00 is hidden on the mode 2 pad.
        QVERIFY(bare.findChild<QPushButton *>(QStringLiteral("btn_num00"))->isHidden());
        // Hidden caption lines make the pad shorter.
        QVERIFY(bare.height() < captioned.height());
        QCOMPARE(bare.width(), captioned.width());
    }

    void embeddedPadReportsBySignalsAndEditsTheCallersLine()
    {
        QWidget host;
        QLineEdit target(QStringLiteral("0"), &host);
        auto *pad
            = new POS_Dlg_Keyboard2(2, &host, QString(), QString(), QString(), QString(), &target);
        QSignalSpy confirmed(pad, &POS_Dlg_Keyboard2::sign_confirm);
        QSignalSpy cancelled(pad, &POS_Dlg_Keyboard2::sign_cancel);
        QSignalSpy shown(pad, &POS_Dlg_Keyboard2::sign_showNum);
        host.show();

        press(pad, QStringLiteral("4 2"));
        QCOMPARE(target.text(), QStringLiteral("42"));
        // While it edits the target, the pad's own display stays at "0".
        QCOMPARE(display(pad), QStringLiteral("0"));
        QTest::mouseClick(
            pad->findChild<QPushButton *>(QStringLiteral("btn_enter")), Qt::LeftButton);
        QTest::mouseClick(
            pad->findChild<QPushButton *>(QStringLiteral("btn_cancel")), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(confirmed.first().first().toString(), QStringLiteral("42"));
        QCOMPARE(cancelled.count(), 1);
        // In embedded use, enter and cancel only emit signals and leave the pad visible.
        QVERIFY(pad->isVisible());
        QCOMPARE(shown.count(), 0); // the pad's own display did not change

        // Escape closes the host window.
        QTest::keyClick(pad, Qt::Key_Escape);
        // Escape on the embedded pad closes its host window, not just the pad.
        QVERIFY(!host.isVisible());
    }

    void displayChangesAreAnnounced()
    {
        POS_Dlg_Keyboard2 pad(2);
        QSignalSpy shown(&pad, &POS_Dlg_Keyboard2::sign_showNum);
        pad.show();
        press(&pad, QStringLiteral("1 2"));
        // One sign_showNum per display change: "1", then "12".
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.last().first().toString(), QStringLiteral("12"));
    }
};

POS_TEST_MAIN(TestKeyboard2)
#include "tst_keyboard2.moc"
