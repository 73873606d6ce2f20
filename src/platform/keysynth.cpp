/*
 * Turns the on-screen keyboard's virtual-key codes into key input. On Windows each stroke goes
 * straight into the system input stream, and the Caps Lock state is read from the system.
 * Elsewhere, Shift and Caps Lock are tracked in file-level state by sendKeyEvent, and the code is
 * mapped either through the letter range or through a US-layout table. The result is sent as a
 * QKeyEvent to the object holding the focus, and capsLockToggled reports the tracked toggle.
 */
#include "platform/keysynth.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

namespace Platform {

void sendKeyEvent(int virtualKey, bool release)
{
    keybd_event(static_cast<BYTE>(virtualKey), 0, release ? KEYEVENTF_KEYUP : 0, 0);
}

bool capsLockToggled()
{
    // Only the low byte is tested, which holds the toggle bit; the high bit, which says whether
    // the key is held down, is masked out.
    return (GetKeyState(VK_CAPITAL) & 0xFF) != 0;
}

} // namespace Platform

#else

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

constexpr int shiftKey = 0x10;
constexpr int capsLockKey = 0x14;

// Key state of the stand-in keyboard. Strokes come from the GUI thread only.
bool shiftDown = false;
// Flipped on each press and never on release, so two presses restore it. It starts off whatever
// the physical keyboard says.
bool capsLockOn = false;

// How a virtual key reads on a US layout, without and with Shift.
struct KeyMeaning
{
    int virtualKey;
    Qt::Key key;
    const char *text;
    Qt::Key shiftedKey;
    const char *shiftedText;
    // When true, Shift is ignored for this key and the event gets Qt::KeypadModifier.
    bool keypad;
};

// Letters A to Z are not listed; isLetter handles them. The codes here are distinct, so at most
// one entry matches, and a code found neither here nor in the letter range is dropped.
const KeyMeaning keyMeanings[] = {
    { 0x08, Qt::Key_Backspace, "\b", Qt::Key_Backspace, "\b", false },
    { 0x0D, Qt::Key_Return, "\r", Qt::Key_Return, "\r", false },
    { 0x10, Qt::Key_Shift, "", Qt::Key_Shift, "", false },
    { 0x14, Qt::Key_CapsLock, "", Qt::Key_CapsLock, "", false },
    { 0x20, Qt::Key_Space, " ", Qt::Key_Space, " ", false },
    { 0x30, Qt::Key_0, "0", Qt::Key_ParenRight, ")", false },
    { 0x31, Qt::Key_1, "1", Qt::Key_Exclam, "!", false },
    { 0x32, Qt::Key_2, "2", Qt::Key_At, "@", false },
    { 0x33, Qt::Key_3, "3", Qt::Key_NumberSign, "#", false },
    { 0x34, Qt::Key_4, "4", Qt::Key_Dollar, "$", false },
    { 0x35, Qt::Key_5, "5", Qt::Key_Percent, "%", false },
    { 0x36, Qt::Key_6, "6", Qt::Key_AsciiCircum, "^", false },
    { 0x37, Qt::Key_7, "7", Qt::Key_Ampersand, "&", false },
    { 0x38, Qt::Key_8, "8", Qt::Key_Asterisk, "*", false },
    { 0x39, Qt::Key_9, "9", Qt::Key_ParenLeft, "(", false },
    { 0x6A, Qt::Key_Asterisk, "*", Qt::Key_Asterisk, "*", true },
    { 0x6B, Qt::Key_Plus, "+", Qt::Key_Plus, "+", true },
    { 0xBA, Qt::Key_Semicolon, ";", Qt::Key_Colon, ":", false },
    { 0xBC, Qt::Key_Comma, ",", Qt::Key_Less, "<", false },
    { 0xBD, Qt::Key_Minus, "-", Qt::Key_Underscore, "_", false },
    { 0xBE, Qt::Key_Period, ".", Qt::Key_Greater, ">", false },
    { 0xBF, Qt::Key_Slash, "/", Qt::Key_Question, "?", false },
    { 0xDB, Qt::Key_BracketLeft, "[", Qt::Key_BraceLeft, "{", false },
    { 0xDC, Qt::Key_Backslash, "\\", Qt::Key_Bar, "|", false },
    { 0xDD, Qt::Key_BracketRight, "]", Qt::Key_BraceRight, "}", false },
    { 0xDE, Qt::Key_Apostrophe, "'", Qt::Key_QuoteDbl, "\"", false },
};

bool isLetter(int virtualKey)
{
    return virtualKey >= 'A' && virtualKey <= 'Z';
}

} // namespace

namespace Platform {

void sendKeyEvent(int virtualKey, bool release)
{
    // State is updated before the event is built, so a Shift press already carries ShiftModifier
    // and its release carries none.
    if (virtualKey == shiftKey)
        shiftDown = !release;
    else if (virtualKey == capsLockKey && !release)
        capsLockOn = !capsLockOn;

    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = shiftDown ? Qt::ShiftModifier : Qt::NoModifier;
    if (isLetter(virtualKey)) {
        key = static_cast<Qt::Key>(virtualKey); // Qt::Key_A .. Qt::Key_Z share the codes
        const QChar capital = QLatin1Char(static_cast<char>(virtualKey));
        // The capital is typed when exactly one of Shift and Caps Lock is active. For example,
        // 0x41 gives "a" with both active, "A" with one, and "a" with neither.
        text = (shiftDown != capsLockOn) ? QString(capital) : QString(capital.toLower());
    } else {
        for (const KeyMeaning &meaning : keyMeanings) {
            if (meaning.virtualKey != virtualKey)
                continue;
            // Keypad keys ignore Shift: 0x6A with Shift held still gives "*" and Key_Asterisk.
            const bool shifted = shiftDown && !meaning.keypad;
            key = shifted ? meaning.shiftedKey : meaning.key;
            text = QString::fromLatin1(shifted ? meaning.shiftedText : meaning.text);
            if (meaning.keypad)
                modifiers |= Qt::KeypadModifier;
        }
    }
    if (key == Qt::Key_unknown)
        return; // a key this layout has no meaning for

    QObject *target = QGuiApplication::focusObject();
    if (!target)
        return;
    // The native scan code and native modifiers are 0, and the virtual key is passed as the native
    // key. sendEvent delivers synchronously, so the stack-allocated event outlives its delivery.
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key, modifiers, 0,
        static_cast<quint32>(virtualKey), 0, text);
    QCoreApplication::sendEvent(target, &event);
}

bool capsLockToggled()
{
    return capsLockOn;
}

} // namespace Platform

#endif
