// What every keypad payment dialog shares: done codes, entry patterns, the keypad routine, the
// amount cap, the window set-up and the key map.
//
// A keypad payment dialog (cash, bank card, stored value, mall card, points, vouchers) is a
// frameless QDialog that its caller builds on the stack with the amount due as Money, runs with
// exec() and reads through getters once exec() returned Accepted. The dialog keeps the Money it
// was given and the Money it computed; a typed entry is read by Money::parse where it is typed,
// and no amount is ever read back from a label.
//
// How a dialog uses the frame:
//
//  - constructor: ui->setupUi(this), then setUpKeypadDialog(this, { the entry fields }) (window
//    flags, input method off, keypad buttons without focus);
//  - connectKeypadKeys(this, ...) hands the key text of btn_num0..9, btn_num00 and btn_dot to the
//    dialog's own input function, which passes it to inputKey() with the field's text and its
//    replaceOnNextKey flag and stores both results back (a field without the flag, like the
//    voucher amount, always passes false);
//  - Backspace and 清零 use backspaceText() and resetText();
//  - keyPressEvent: `if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel))
//    QDialog::keyPressEvent(event);`
//  - getters that book an amount against the amount due use capped() or excess();
//  - a refused entry is told with showNotice(), or showNoticeUnderCover() where the dialog covers
//    itself while the message is open;
//  - the points and voucher dialogs, whose keypad shows only while its field has the focus, use
//    setUpKeypadWindow() (input method kept on), placeKeypadPanel() and keypadPanelFollowsFocus().
//
// The pure functions need no widgets and are safe on any thread; the widget functions run on the
// GUI thread.
#pragma once

#include "core/Money.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QDialog;
class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace PaymentFrame {

// exec() results of the payment dialogs.
enum DoneCode {
    Accepted = 1, // 确定 pressed and the dialog's own checks passed
    Cancelled = -1, // 取消 (or Escape under a caller without parent)
    NotCompleted = 0, // window closed by the system, or the bank terminal did not complete the sale
};

// Entry patterns, each matched against a field's whole text.
enum class EntryPattern {
    // "^(([1-9]\d*|0)(\.(\d{0,2}))?)$": 0, 12, "12.", 12.3, 0.05; not "", ".", 00, 012, 1.234.
    Money,
    // "^\d*\d$": one or more digits, leading zeros included.
    CardNumber,
    // "^[1-9]\d*\d$": whole numbers of two or more digits without a leading zero. A key on a
    // points field that reads "0" replaces it unchecked, so the field passes through one digit.
    Points,
};

// What the first key after construction (while replaceOnNextKey is set) does to a money or
// points field.
enum class FirstKey {
    // The field is emptied, then the key goes through the pattern like any other: "." and "00"
    // leave the field empty.
    Checked,
    // The field becomes the key itself, unchecked: "." or "00" may stand alone (stored value,
    // points).
    AsTyped,
};

// The regular expression text of a pattern (anchors included).
QString patternText(EntryPattern pattern);
bool matchesPattern(EntryPattern pattern, const QString &text);

// One field after one key.
struct KeyResult
{
    QString text;
    bool replaceOnNextKey;
};

// The keypad routine: the field's text and flag after the key ("0".."9", "00" or "."). A key that
// would break the pattern leaves the text as it was; no message is ever due.
//
// Money and Points, in order:
//  1. flag set: FirstKey::Checked empties the field, FirstKey::AsTyped makes it the key and stops;
//     either way the flag is cleared;
//  2. the field reads "0": Money, for a key other than ".", makes the field the key when the key
//     alone passes ("00" does not, so "0" stays); Points makes it the key, unchecked;
//  3. otherwise the key is appended when the whole text passes.
// CardNumber: with the flag set the flag is cleared and the field becomes the key when the key
// passes ("0" over "0" and "." change nothing); without it the key is appended when the result
// passes. firstKey is not used.
KeyResult inputKey(const QString &text, const QString &key, bool replaceOnNextKey,
    EntryPattern pattern, FirstKey firstKey = FirstKey::Checked);

// 退格: the text without its last character; "0" when nothing is left. Flags are each dialog's own.
QString backspaceText(const QString &text);
// 清零 puts this into the field.
inline QString resetText()
{
    return QStringLiteral("0");
}

// How far an entry lies above the amount due, when it lies above it by more than one fen (the
// tolerance of a typed amount); 0 otherwise. The cash change and the amount cap.
Money excess(Money entered, Money due);
// The amount cap: the amount due when the entry lies more than one fen above it, else the entry.
// 50.02 against 50.00 gives 50.00; 35.01 against 35.00 gives 35.01.
Money capped(Money entered, Money due);

// Construction steps shared by the keypad dialogs, after setupUi: frameless window flags
// (Qt::SubWindow | Qt::FramelessWindowHint, a frameless top-level window without parent), the
// input method switched off on the window and the given entry fields, so keys arrive as plain keys,
// and every keypad button (btn_num0..9, btn_num00, btn_dot, btn_Backspace, btn_reset, btn_cancel,
// btn_cancel_2, btn_enter, where present) without keyboard focus.
void setUpKeypadDialog(QDialog *dialog, std::initializer_list<QWidget *> fields);
// The same without touching the input method, for the dialogs whose text fields (voucher code,
// remark) take typed Chinese.
void setUpKeypadWindow(QDialog *dialog);

// The keypad panel of the points and voucher dialogs: a child widget that is shown only while its
// field has the focus. placeKeypadPanel lays it directly below the field (same x, one pixel below
// its bottom edge), hidden and raised, and installs the dialog as the field's event filter; the
// dialog's eventFilter passes every event to keypadPanelFollowsFocus, which shows the panel when
// the field gains the focus and hides it when the field loses it, and tells which happened. The
// event itself is never consumed.
enum class FocusChange { None, Gained, Lost };
void placeKeypadPanel(QDialog *dialog, QWidget *panel, QWidget *field);
FocusChange keypadPanelFollowsFocus(
    QWidget *panel, const QWidget *field, const QObject *watched, const QEvent *event);

// A notice of the dialog's own checks: a message box titled "提示" with one button, run modally;
// the dialog stays open afterwards.
void showNotice(const QString &text);
// The same while a translucent cover (a child label named "lbl_cover", styled
// "background-color: rgba(50, 50, 50,50);") lies over the whole dialog; the cover is removed once
// the notice is answered.
void showNoticeUnderCover(QDialog *dialog, const QString &text);

// Connects the clicked() signal of every key button the form has (btn_num0..9 give "0".."9",
// btn_num00 "00", btn_dot ".") to input, with the key's text.
void connectKeypadKeys(QDialog *dialog, std::function<void(const QString &key)> input);

// The key map: "0".."9" click btn_num0..9, "." clicks btn_dot, Backspace clicks btn_Backspace,
// Return and Enter click enter; Escape closes the dialog's parent when it has one, otherwise emits
// cancel's clicked() signal. True when the key was one of these; the dialog hands every other key
// to QDialog::keyPressEvent.
bool handleKeypadKey(
    QDialog *dialog, QKeyEvent *event, QAbstractButton *enter, QAbstractButton *cancel);

} // namespace PaymentFrame
