// The on-screen keyboard on a real X server: taps are real pointer clicks (XTest), so the window
// system decides who gets activated, as it would on a till. The test starts its own Xvfb on a free
// display and runs itself there as a child process (with the flag below).
#include "dialogs/POS_Dlg_Keyboard.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Runs on the X display, in the child process.
class KeyboardOnX : public QObject
{
    Q_OBJECT

private:
    // Lays the keys out and waits until the X server has the keyboard where and as large as the
    // till thinks, so that a click lands on the key the test aims at.
    bool keyboardSettled()
    {
        // Posted LayoutRequest events are sent first, so the keyboard's new layout and size apply
        // before the geometry is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Polls until the X server reports the window at the geometry the widget holds.
        return QTest::qWaitFor(
            [this] { return pointer.geometryOf(keyboard->winId()) == keyboard->geometry(); });
    }
    QPushButton *key(const char *name) { return keyboard->findChild<QPushButton *>(name); }
    // Global coordinates, because the pointer clicks at screen positions.
    QPoint centreOf(QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); }
    // All three must hold: the active window, the focused window handle and the focus widget. A
    // tap must never take any of them from the till.
    bool tillHasTheFocus()
    {
        return QApplication::activeWindow() == till
            && QGuiApplication::focusWindow() == till->windowHandle()
            && QApplication::focusWidget() == field;
    }

    XInput pointer;
    // Heap-allocated so it lasts across all test functions; cleanupTestCase deletes it.
    TempAppDir *dir = nullptr;
    QWidget *till = nullptr;
    QLineEdit *field = nullptr;
    POS_Dlg_Keyboard *keyboard = nullptr;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(pointer.open(), qPrintable(pointer.error()));
        dir = new TempAppDir;

        till = new QWidget;
        till->setObjectName(QStringLiteral("till"));
        till->setGeometry(50, 50, 400, 300);
        field = new QLineEdit(till);
        field->setObjectName(QStringLiteral("ledt_field"));
        till->show();
        QVERIFY(QTest::qWaitForWindowExposed(till));
        // The till is active and its field focused before the keyboard appears, so the checks
        // below show the keyboard did not take focus.
        till->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(till));
        field->setFocus();
        QVERIFY(tillHasTheFocus());

        // A child of till; it starts as a 60 by 60 icon.
        keyboard = new POS_Dlg_Keyboard(false, till);
        keyboard->show();
        QVERIFY(QTest::qWaitForWindowExposed(keyboard));
        QVERIFY(keyboardSettled());
        QCOMPARE(keyboard->size(), QSize(60, 60));
        QVERIFY(tillHasTheFocus());
    }

    void cleanupTestCase()
    {
        // Deleting till also deletes its children, the field and the keyboard.
        delete till;
        delete dir;
    }

    void tappedKeysTypeIntoTheTillWindow()
    {
        // Tapping the icon opens the letter page, pageSize(false, 1.0).
        pointer.clickAt(centreOf(key("btn_key_pan")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(false, 1.0));
        QVERIFY(keyboardSettled());

        struct Tap
        {
            const char *key;
            const char *text;
        };
        // Shift adds nothing, but the next key gives "@" instead of "2", and backspace then
        // removes the "@".
        const Tap taps[] = { { "btn_H", "h" }, { "btn_I", "hi" }, { "btn_letter_1", "hi1" },
            { "btn_space", "hi1 " }, { "btn_shift", "hi1 " }, { "btn_letter_2", "hi1 @" },
            { "btn_backspace", "hi1 " } };
        for (const Tap &tap : taps) {
            pointer.clickAt(centreOf(key(tap.key)));
            // QTRY because the text reaches the field only after X delivers the click.
            QTRY_COMPARE(field->text(), QString::fromUtf8(tap.text));
            QVERIFY2(tillHasTheFocus(), tap.key);
            QVERIFY(keyboard->isVisible());
        }

        // btn_number switches to the number page, whose size is pageSize(true, 1.0).
        pointer.clickAt(centreOf(key("btn_number")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QVERIFY(keyboardSettled());
        pointer.clickAt(centreOf(key("btn_percent")));
        QTRY_COMPARE(field->text(), QStringLiteral("hi1 %"));
        QVERIFY(tillHasTheFocus());
    }

    void dragMovesTheIconAndATapOpensIt()
    {
        // btn_close2 folds the keyboard back to the icon.
        pointer.clickAt(centreOf(key("btn_close2")));
        QTRY_COMPARE(keyboard->size(), QSize(60, 60));
        QVERIFY(keyboardSettled());
        const QPoint corner = keyboard->pos();

        const QPoint start = centreOf(key("btn_key_pan"));
        pointer.moveTo(start);
        // Press, move in two steps, release: the window moves by the total offset of 60 by 40.
        pointer.button(true);
        pointer.moveTo(start + QPoint(20, 10));
        pointer.moveTo(start + QPoint(60, 40));
        pointer.button(false);
        QTRY_COMPARE(keyboard->pos(), corner + QPoint(60, 40));
        QVERIFY(keyboardSettled());
        QCOMPARE(keyboard->size(), QSize(60, 60));

        // A tap after the drag opens the number page shown last, at the moved position.
        pointer.clickAt(centreOf(key("btn_key_pan")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QCOMPARE(keyboard->pos(), corner + QPoint(60, 40));
        QVERIFY(tillHasTheFocus());
    }

    void followsTheActivationOfItsWindow()
    {
        QWidget other;
        other.setGeometry(600, 600, 200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        // The keyboard hides once another window is activated.
        QTRY_VERIFY(!keyboard->isVisible());

        till->activateWindow();
        QTRY_VERIFY(keyboard->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(till));
        // Coming back keeps the page and the checked shift key from the earlier taps.
        QCOMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QVERIFY(key("btn_shift")->isChecked());
    }
};

int main(int argc, char *argv[])
{
    // The screen string gives width, height and colour depth for the Xvfb screen.
    return XvfbSession::testMain<QApplication, KeyboardOnX>(
        argc, argv, QStringLiteral("1600x1200x24"));
}

#include "tst_keyboard_xvfb.moc"
