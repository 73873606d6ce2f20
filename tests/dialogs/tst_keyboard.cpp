/*
 * Tests an on-screen keyboard whose keys type into the field focused in another window while the
 * keyboard itself never takes the focus. Each test builds a Bench: a till window holding a line
 * edit, plus a keyboard that starts collapsed to a 60 by 60 icon. Clicking the icon expands it to
 * the letter or number page, and the close keys collapse it again. Keys are pressed with mouse
 * events, and results are read back from the field, from Platform's process-wide Caps Lock state,
 * and from the bubble, a separate window that previews the pressed key. The static screen-factor
 * and page-size helpers are checked on their own.
 */
#include "dialogs/POS_Dlg_Keyboard.h"
#include "platform/keysynth.h"
#include "platform/platform.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// A till window with the field being typed into, and a keyboard beside it.
//
// The offscreen platform activates every window it shows, whatever its flags; a real window
// system leaves the keyboard and its bubble inactive. So the bench hands the activation back to
// the till window whenever the platform gives it to one of the keyboard's windows, and the
// keyboard's parent stays hidden (a shown parent would be deactivated by the keyboard's own
// appearance and hide it again). That the keyboard never takes the focus from a real window
// system, and how it follows its parent's activation, is tested under a real X server.
struct Bench
{
    // numberPage picks the page the keyboard shows the first time it is expanded.
    explicit Bench(bool numberPage = false)
    {
        window.setObjectName(QStringLiteral("till"));
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("ledt_field"));
        window.resize(300, 100);
        window.show();
        keyboard = new POS_Dlg_Keyboard(numberPage, &owner);
        // When the platform activates any window belonging to the keyboard (the keyboard itself or
        // its bubble), activation is handed back to the till window. Such a window is found by
        // climbing from that window's widget through its parents.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &window, [this](QWindow *w) {
            // QWidget::find maps the native window id back to its widget. A null window, when
            // nothing is focused, gives no widget, and the loop does nothing.
            for (QObject *o = w ? QWidget::find(w->winId()) : nullptr; o; o = o->parent()) {
                if (o == keyboard)
                    window.windowHandle()->requestActivate();
            }
        });
        keyboard->show();
        window.activateWindow();
        // Records whether the till window really became active; tests that check focus assert this
        // first.
        active = QTest::qWaitForWindowActive(&window);
        field->setFocus();
    }

    QPushButton *key(const QString &name) const { return keyboard->findChild<QPushButton *>(name); }
    QWidget *page(const char *name) const { return keyboard->findChild<QWidget *>(name); }
    QPushButton *bubble() const { return key(QStringLiteral("btn_click_show")); }
    QPushButton *icon() const { return key(QStringLiteral("btn_key_pan")); }
    // Collapsed requires both the 60 by 60 size and a visible icon, so a keyboard fixed at that
    // size with a page showing would not count.
    bool collapsed() const { return keyboard->size() == QSize(60, 60) && icon()->isVisible(); }

    QWidget owner;
    QWidget window;
    QLineEdit *field = nullptr;
    POS_Dlg_Keyboard *keyboard = nullptr; // a child of owner
    bool active = false;
};

// A synthesised mouse event at a screen position, as the window system would deliver it.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
    Qt::MouseButtons held)
{
    // The caller fixes the screen point, and the local position is derived from it, so the drag
    // tests can measure movement in screen coordinates. sendEvent delivers the event
    // synchronously.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void press(QWidget *target, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
{
    // A press reports its button as held, a move carries the left button as held with no button
    // changing, and a release reports nothing held.
    sendMouse(target, QEvent::MouseButtonPress, global, button, button);
}

void moveHeld(QWidget *target, const QPoint &global)
{
    sendMouse(target, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
}

void release(QWidget *target, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(target, QEvent::MouseButtonRelease, global, button, Qt::NoButton);
}

QPoint centreOnScreen(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Answers the next popup menu from inside its modal loop: clicks the entry with the text
// `choice`, or dismisses the menu when no entry has that text. Collects the entries it saw.
void answerNextMenu(const QString &choice, QStringList *entries)
{
    // A zero-delay timer fires only once an event loop runs, which here is the menu's own modal
    // loop started by the right-button release. Without it, the synchronously opened menu would
    // leave the test waiting inside it.
    QTimer::singleShot(0, [choice, entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return; // the test sees no entries
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            entries->append(action->text());
            // Every entry's text is collected, not just the match, so the test can check that the
            // menu holds exactly one entry.
            if (action->text() == choice)
                chosen = action;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    static QtMessageHandler previousHandler;
    // A fresh temporary application directory for each test function, created in init() and
    // dropped in cleanup().
    std::unique_ptr<TempAppDir> appDir;

private slots:
    void initTestCase()
    {
        // The offscreen platform warns for every window feature it lacks (raising the bubble).
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                // Only messages with this prefix are dropped; everything else goes on to the
                // handler that was installed before.
                if (!message.startsWith(QLatin1String("This plugin does not support")))
                    previousHandler(type, context, message);
            });
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init() { appDir.reset(new TempAppDir); }

    void cleanup()
    {
        appDir.reset();
        // The exit hook set in rightClickOffersExit captures a list local to that test by
        // reference. Clearing it here keeps later tests from calling into that list after it is
        // gone.
        Platform::setExitProcessFunction(nullptr);
        // Caps Lock is one state for the whole process: leave it off for the next test.
        if (Platform::capsLockToggled()) {
            // Runs only when the lock is on, so the event pair turns it back off and never turns
            // it on.
            Platform::sendKeyEvent(0x14, false);
            Platform::sendKeyEvent(0x14, true);
        }
    }

    void noPartTakesTheFocus()
    {
        Bench bench;
        // The keyboard and both pages refuse focus. Every button is then checked by name, so a
        // failure names the key that accepts focus.
        QCOMPARE(bench.keyboard->objectName(), QStringLiteral("POS_Dlg_Keyboard"));
        QCOMPARE(bench.keyboard->focusPolicy(), Qt::NoFocus);
        QCOMPARE(bench.page("wg_letter")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(bench.page("wg_number")->focusPolicy(), Qt::NoFocus);
        const auto keys = bench.keyboard->findChildren<QPushButton *>();
        QCOMPARE(keys.size(), 74); // 72 keys, the bubble and the icon
        for (QPushButton *key : keys)
            QVERIFY2(key->focusPolicy() == Qt::NoFocus, qPrintable(key->objectName()));
    }

    // Each step taps the key of that name (it must be on screen); the field must read `text`.
    void typesIntoTheFocusedField_data()
    {
        // taps are key object names clicked in order, text is the field's final content, and
        // enters is how many returnPressed signals the enter keys must raise.
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("enters");

        auto row = [](const char *name, const QString &taps, const QString &text, int enters = 0) {
            QTest::newRow(name) << taps.split(QLatin1Char(' ')) << text << enters;
        };
        row("letters", "btn_H btn_E btn_L btn_L btn_O btn_Q btn_Z btn_M btn_P", "helloqzmp");
        row("digit row",
            "btn_letter_1 btn_letter_2 btn_letter_3 btn_letter_4 btn_letter_5 btn_letter_6 "
            "btn_letter_7 btn_letter_8 btn_letter_9 btn_letter_0",
            "1234567890");
        row("punctuation",
            "btn_bracket_L btn_bracket_R btn_backslash btn_semicolon btn_quote btn_comma "
            "btn_period btn_slash",
            "[]\\;',./");
        row("number page",
            "btn_number btn_7 btn_8 btn_9 btn_4 btn_5 btn_6 btn_1 btn_2 btn_3 btn_0 btn_period2 "
            "btn_plus btn_minus btn_star btn_slash2 btn_percent",
            "7894561230.+-*/%");
        // btn_shift latches. The digits 1, 7 and 0 on the letter page, then 1, 0 and 5 on the
        // number page, all come out shifted, giving "!&)!)%".
        row("shift latch shifts the digits of both pages",
            "btn_shift btn_letter_1 btn_letter_7 btn_letter_0 btn_number btn_1 btn_0 btn_5",
            "!&)!)%");
        // With the latch on, A still types "a", and the punctuation, space and number-page
        // operators are unchanged. Backspace removes the "c", and enter adds no text but raises
        // one returnPressed.
        row("shift latch leaves the other keys alone",
            "btn_shift btn_A btn_semicolon btn_slash btn_space btn_B btn_C btn_backspace btn_enter "
            "btn_number btn_percent btn_star btn_plus",
            "a;/ b%*+", 1);
        // The latch stays on through a page switch, a collapse and a re-expansion by the icon
        // btn_key_pan, so 2 gives "@". A second btn_shift releases it, and the next 2 comes out
        // plain.
        row("shift latch survives page switches and collapsing",
            "btn_shift btn_number btn_letter btn_close btn_key_pan btn_letter_2 btn_shift "
            "btn_letter_2",
            "@2");
        row("space and enter on both pages",
            "btn_A btn_space btn_B btn_enter btn_number btn_1 btn_space2 btn_2 btn_enter2",
            "a b1 2", 2);
        row("backspace on both pages", "btn_A btn_B btn_C btn_backspace btn_number btn_backspace2",
            "a");
        // Caps Lock uppercases letters only: A gives "A", 1 stays "1", and a second tap turns it
        // off again.
        row("caps lock", "btn_capsLock btn_A btn_letter_1 btn_capsLock btn_A", "A1a");
    }
    void typesIntoTheFocusedField()
    {
        QFETCH(QStringList, taps);
        QFETCH(QString, text);
        QFETCH(int, enters);

        Bench bench;
        QVERIFY(bench.active);
        QSignalSpy returns(bench.field, &QLineEdit::returnPressed);
        // Expands first, because while collapsed only the icon is on screen.
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        for (const QString &name : taps) {
            QPushButton *key = bench.key(name);
            // A key that is missing, or that sits on the hidden page, fails with its name.
            QVERIFY2(key && key->isVisible(), qPrintable(name));
            QTest::mouseClick(key, Qt::LeftButton);
        }
        QCOMPARE(bench.field->text(), text);
        QCOMPARE(returns.count(), enters);
        // After all the taps, the field still has the focus and the till window is still active:
        // no tap takes either away.
        QCOMPARE(QApplication::focusWidget(), bench.field);
        QCOMPARE(QApplication::activeWindow(), &bench.window);
    }

    void capsLockCaptionFollowsTheToggle()
    {
        Bench bench;
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QPushButton *caps = bench.key("btn_capsLock");
        // This is the caption before any press. It changes on the press itself, not on release,
        // and the bubble shows the new caption.
        QCOMPARE(caps->text(), QStringLiteral("大写"));

        QTest::mousePress(caps, Qt::LeftButton);
        QCOMPARE(caps->text(), QStringLiteral("小写"));
        QCOMPARE(bench.bubble()->text(), QStringLiteral("小写"));
        QTest::mouseRelease(caps, Qt::LeftButton);

        // A second click turns Caps Lock off again. Both the caption and the process-wide state
        // read through Platform must end up off.
        QTest::mouseClick(caps, Qt::LeftButton);
        QCOMPARE(caps->text(), QStringLiteral("大写"));
        QVERIFY(!Platform::capsLockToggled());
    }

    void backspaceRepeatsWhileHeldAndOtherKeysDoNot()
    {
        Bench bench;
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        bench.field->setText(QStringLiteral("123456789"));
        int letterPresses = 0;
        int backspacePresses = 0;
        // Counts key presses reaching the field. An auto-repeating key sends one press per repeat,
        // so the backspace count grows while the letter's must stay at one.
        struct Counter : QObject
        {
            int *letters;
            int *backspaces;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress) {
                    const int key = static_cast<QKeyEvent *>(event)->key();
                    *letters += key == Qt::Key_A;
                    *backspaces += key == Qt::Key_Backspace;
                }
                // Returning false lets every event through, so the field still edits its text.
                return false;
            }
        } counter;
        counter.letters = &letterPresses;
        counter.backspaces = &backspacePresses;
        bench.field->installEventFilter(&counter);

        QPushButton *letter = bench.key("btn_A");
        QPushButton *backspace = bench.key("btn_backspace");
        QVERIFY(backspace->autoRepeat());
        backspace->setAutoRepeatDelay(20); // the toolkit's rate, made quick for the test
        backspace->setAutoRepeatInterval(10);

        // The letter is held down all the while the backspace repeats.
        QTest::mousePress(letter, Qt::LeftButton);
        QTest::mousePress(backspace, Qt::LeftButton);
        // Waits until at least five backspaces have arrived. The exact count depends on timing,
        // which is why the expected text is derived from it.
        QTRY_VERIFY(backspacePresses >= 5);
        QTest::mouseRelease(backspace, Qt::LeftButton);
        QTest::mouseRelease(letter, Qt::LeftButton);

        QCOMPARE(letterPresses, 1);
        // The letter's press appended "a" to the nine digits, making ten characters, and each
        // backspace removed one from the end. With 6 backspaces the field reads "1234".
        QCOMPARE(bench.field->text(), QStringLiteral("123456789a").left(10 - backspacePresses));
        QVERIFY(!bench.bubble()->isVisible());
    }

    void bubbleStandsCentredOnThePressedKey_data()
    {
        QTest::addColumn<bool>("numberPage");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << false << "btn_G";
        // Rows cover a plain letter, a digit key with a two-line caption, a wide key and a
        // number-pad key, so centring is checked across different key widths.
        QTest::newRow("two-line digit") << false << "btn_letter_7";
        QTest::newRow("wide backspace") << false << "btn_backspace";
        QTest::newRow("number pad digit") << true << "btn_5";
    }
    void bubbleStandsCentredOnThePressedKey()
    {
        QFETCH(bool, numberPage);
        QFETCH(QString, name);

        Bench bench(numberPage);
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QPushButton *key = bench.key(name);
        QTest::mousePress(key, Qt::LeftButton);

        QVERIFY(bench.bubble()->isVisible());
        // The bubble is a window of its own, so its geometry is in screen coordinates.
        QVERIFY(bench.bubble()->isWindow());
        QCOMPARE(bench.bubble()->text(), key->text());
        const QPoint keyTop = key->mapToGlobal(QPoint(0, 0));
        // The bubble is 60 wide and 70 high, centred over the key and resting on its top edge. A
        // 100-wide key at screen x 200 gives a bubble at x 220 whose bottom meets the key's top.
        QCOMPARE(bench.bubble()->geometry(),
            QRect(keyTop.x() + (key->width() - 60) / 2, keyTop.y() - 70, 60, 70));

        QTest::mouseRelease(key, Qt::LeftButton);
        QVERIFY(!bench.bubble()->isVisible());
    }

    void bubbleStaysAfterSpaceUntilTheNextKeyOrCollapse()
    {
        Bench bench;
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QTest::mouseClick(bench.key("btn_space"), Qt::LeftButton);
        // Unlike other keys, space leaves the bubble up after release, showing "space".
        QVERIFY(bench.bubble()->isVisible());
        QCOMPARE(bench.bubble()->text(), QStringLiteral("space"));

        QTest::mouseClick(bench.key("btn_enter"), Qt::LeftButton);
        QVERIFY2(bench.bubble()->isVisible(), "enter has no release action");
        // The next key that has a release action hides it.
        QTest::mouseClick(bench.key("btn_K"), Qt::LeftButton);
        QVERIFY(!bench.bubble()->isVisible());

        QTest::mouseClick(bench.key("btn_space"), Qt::LeftButton);
        // Collapsing also hides a bubble left up by space.
        QTest::mouseClick(bench.key("btn_close"), Qt::LeftButton);
        QVERIFY(!bench.bubble()->isVisible());
    }

    void collapsesAndExpands_data()
    {
        QTest::addColumn<bool>("numberPage");
        QTest::newRow("letter page") << false;
        QTest::newRow("number page") << true;
    }
    void collapsesAndExpands()
    {
        QFETCH(bool, numberPage);
        // Expected sizes come from the same static helpers, evaluated at the factor of the screen
        // the test runs on.
        const double factor = POS_Dlg_Keyboard::getScreenFactor();
        const QSize letterSize = POS_Dlg_Keyboard::pageSize(false, factor);
        const QSize numberSize = POS_Dlg_Keyboard::pageSize(true, factor);

        Bench bench(numberPage);
        POS_Dlg_Keyboard *keyboard = bench.keyboard;
        QVERIFY(bench.collapsed());
        QCOMPARE(bench.icon()->geometry(), QRect(0, 0, 60, 60));
        QVERIFY(!bench.page("wg_letter")->isVisible() && !bench.page("wg_number")->isVisible());
        // The top-left corner must not move through expanding, switching pages or collapsing.
        const QPoint corner = keyboard->pos();

        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QCOMPARE(keyboard->size(), numberPage ? numberSize : letterSize);
        QCOMPARE(bench.page("wg_number")->isVisible(), numberPage);
        QCOMPARE(bench.page("wg_letter")->isVisible(), !numberPage);
        QVERIFY(!bench.icon()->isVisible());
        QVERIFY(!bench.bubble()->isVisible());
        QCOMPARE(keyboard->pos(), corner);

        // Switching page resizes the keyboard to the other page's size.
        QTest::mouseClick(bench.key(numberPage ? "btn_letter" : "btn_number"), Qt::LeftButton);
        QCOMPARE(keyboard->size(), numberPage ? letterSize : numberSize);
        QCOMPARE(bench.page("wg_number")->isVisible(), !numberPage);
        QTest::mouseClick(bench.key(numberPage ? "btn_close" : "btn_close2"), Qt::LeftButton);
        QVERIFY(bench.collapsed());
        QCOMPARE(keyboard->pos(), corner);

        // Re-expanding opens on the page that was showing at collapse, not the one passed to
        // Bench.
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QCOMPARE(keyboard->size(), numberPage ? letterSize : numberSize);
        QCOMPARE(bench.page("wg_number")->isVisible(), !numberPage);
    }

    // Expanding picks the page by the width remembered at collapse; the size stays as it was.
    void expandChoosesThePageByTheRememberedWidth_data()
    {
        QTest::addColumn<bool>("numberPage");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("reopensAsNumberPage");
        // Per these rows, width 800 is the boundary. A collapsed page at most 800 wide reopens as
        // the number page, and a wider one reopens as the letter page, whichever page was
        // collapsed.
        QTest::newRow("number page, 2.25") << true << 2.25 << false; // 900 wide
        QTest::newRow("number page, 2.0") << true << 2.0 << true; // exactly 800 wide
        QTest::newRow("number page, 1.0") << true << 1.0 << true;
        QTest::newRow("letter page, 0.75") << false << 0.75 << true; // 768 wide
        QTest::newRow("letter page, 0.8") << false << 0.8 << false; // 819 wide
        QTest::newRow("letter page, 1.0") << false << 1.0 << false;
    }
    void expandChoosesThePageByTheRememberedWidth()
    {
        QFETCH(bool, numberPage);
        QFETCH(double, factor);
        QFETCH(bool, reopensAsNumberPage);

        Bench bench(numberPage);
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        // The page as it is laid out on a screen of that factor.
        const QSize size = POS_Dlg_Keyboard::pageSize(numberPage, factor);
        // Fixing the size reproduces the layout on such a screen without changing the real screen
        // factor.
        bench.keyboard->setFixedSize(size);
        QTest::mouseClick(bench.key(numberPage ? "btn_close2" : "btn_close"), Qt::LeftButton);
        QVERIFY(bench.collapsed());

        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        // Re-expansion keeps the remembered size even when it reopens on the other page.
        QCOMPARE(bench.keyboard->size(), size);
        QCOMPARE(bench.page("wg_number")->isVisible(), reopensAsNumberPage);
        QCOMPARE(bench.page("wg_letter")->isVisible(), !reopensAsNumberPage);
    }

    void screenFactor_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSize>("letterPage");
        QTest::addColumn<QSize>("numberPage");
        // Per the rows, a desktop 1024 wide or 768 high gets 0.8 whatever its dpi, including two
        // screens making 2048 by 768. Otherwise the factor is dpi over 96, so 120 gives 1.25 and
        // 216 gives 2.25.
        QTest::newRow("1024 wide")
            << QSize(1024, 600) << 144 << 0.8 << QSize(819, 360) << QSize(320, 400);
        QTest::newRow("768 high") << QSize(1366, 768) << 120 << 0.8 << QSize(819, 360)
                                  << QSize(320, 400);
        QTest::newRow("1024 x 768")
            << QSize(1024, 768) << 96 << 0.8 << QSize(819, 360) << QSize(320, 400);
        // At 1.0 the letter page is 1024 by 450 and the number page 400 by 500; other factors
        // scale both sizes.
        QTest::newRow("96 dpi") << QSize(1920, 1080) << 96 << 1.0 << QSize(1024, 450)
                                << QSize(400, 500);
        // 1.25 times 450 is 562.5, and the height is truncated to 562.
        QTest::newRow("120 dpi truncates")
            << QSize(1920, 1080) << 120 << 1.25 << QSize(1280, 562) << QSize(500, 625);
        // 0.75 times 450 is 337.5, truncated to 337.
        QTest::newRow("72 dpi") << QSize(1280, 1024) << 72 << 0.75 << QSize(768, 337)
                                << QSize(300, 375);
        QTest::newRow("216 dpi") << QSize(3840, 2160) << 216 << 2.25 << QSize(2304, 1012)
                                 << QSize(900, 1125);
        QTest::newRow("two screens side by side")
            << QSize(2048, 768) << 96 << 0.8 << QSize(819, 360) << QSize(320, 400);
    }
    void screenFactor()
    {
        QFETCH(QSize, desktop);
        QFETCH(int, dpi);
        QFETCH(double, factor);
        QFETCH(QSize, letterPage);
        QFETCH(QSize, numberPage);
        QCOMPARE(POS_Dlg_Keyboard::screenFactorFor(desktop, dpi), factor);
        QCOMPARE(POS_Dlg_Keyboard::pageSize(false, factor), letterPage);
        QCOMPARE(POS_Dlg_Keyboard::pageSize(true, factor), numberPage);
    }

    void tapOnTheIconExpands()
    {
        Bench bench;
        const QPoint point = centreOnScreen(bench.icon());
        // A press and release at the same point with no move is a tap: the keyboard expands and
        // nothing is typed.
        press(bench.icon(), point);
        release(bench.icon(), point);
        QVERIFY(!bench.collapsed());
        QCOMPARE(bench.field->text(), QString());
    }

    // A press, a move and a release on the watched part move the keyboard by the same distance.
    void dragMovesTheKeyboard_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("icon") << "icon" << false;
        QTest::newRow("keyboard background") << "keyboard" << true;
        QTest::newRow("parent window") << "parent" << true;
    }
    void dragMovesTheKeyboard()
    {
        QFETCH(QString, part);
        QFETCH(bool, expanded);

        Bench bench;
        if (expanded)
            QTest::mouseClick(bench.icon(), Qt::LeftButton);
        const QSize size = bench.keyboard->size();
        // For the parent row the events go to owner, the hidden widget the keyboard belongs to;
        // the keyboard must still move, so drags on its parent are followed too.
        QWidget *target = part == "icon" ? bench.icon()
            : part == "keyboard"         ? static_cast<QWidget *>(bench.keyboard)
                                         : &bench.owner;
        // owner is never shown, so any screen point will do as the start of its drag.
        const QPoint start = part == "parent" ? QPoint(5, 5) : target->mapToGlobal(QPoint(20, 20));
        const QPoint corner = bench.keyboard->pos();

        press(target, start);
        // The keyboard must end displaced by the whole drag, 40 by 25, even though the drag is
        // split over two moves.
        moveHeld(target, start + QPoint(15, 10));
        moveHeld(target, start + QPoint(40, 25));
        release(target, start + QPoint(40, 25));

        QCOMPARE(bench.keyboard->pos(), corner + QPoint(40, 25));
        QCOMPARE(bench.keyboard->size(), size); // a drag of the icon does not expand it
        QCOMPARE(bench.field->text(), QString());
    }

    void rightClickOffersExit_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("choose");
        // addRow builds each row name from the part, giving six rows.
        for (const char *part : { "icon", "keyboard", "parent" }) {
            QTest::addRow("%s, exit chosen", part) << part << true;
            QTest::addRow("%s, menu dismissed", part) << part << false;
        }
    }
    void rightClickOffersExit()
    {
        QFETCH(QString, part);
        QFETCH(bool, choose);

        Bench bench;
        QList<int> exits;
        // Records each exit code the keyboard requests, instead of letting the request end the
        // test.
        Platform::setExitProcessFunction([&exits](int code) { exits << code; });
        if (part == "keyboard")
            QTest::mouseClick(bench.icon(), Qt::LeftButton);
        const QSize size = bench.keyboard->size();
        QWidget *target = part == "icon" ? bench.icon()
            : part == "keyboard"         ? static_cast<QWidget *>(bench.keyboard)
                                         : &bench.owner;
        const QPoint point = target->mapToGlobal(QPoint(10, 10));

        QStringList entries;
        // An empty choice matches no entry, so the menu is dismissed.
        answerNextMenu(choose ? QStringLiteral("退出") : QString(), &entries);
        press(target, point, Qt::RightButton);
        release(target, point, Qt::RightButton);

        // The menu holds exactly one entry whichever part was right-clicked. Choosing it requests
        // exit code 0, dismissing it requests nothing, and neither changes the keyboard's size.
        QCOMPARE(entries, QStringList { QStringLiteral("退出") });
        QCOMPARE(exits, choose ? QList<int> { 0 } : QList<int>());
        QCOMPARE(bench.keyboard->size(), size);
    }

    void dismissedMenuDoesNotComeBackOnExpand()
    {
        Bench bench;
        QStringList entries;
        // The menu is dismissed from inside its loop. The rest checks that expanding, collapsing
        // and expanding again leaves no popup open.
        answerNextMenu(QString(), &entries);
        const QPoint point = centreOnScreen(bench.icon());
        press(bench.icon(), point, Qt::RightButton);
        release(bench.icon(), point, Qt::RightButton);
        QCOMPARE(entries.size(), 1);

        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QTest::mouseClick(bench.key("btn_close"), Qt::LeftButton);
        QTest::mouseClick(bench.icon(), Qt::LeftButton);
        QVERIFY(!bench.collapsed());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
};

// Set in initTestCase before the filter can receive any message.
QtMessageHandler TestKeyboard::previousHandler = nullptr;

POS_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
