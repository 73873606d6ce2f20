/*
 * Shared helpers of the keypad payment dialogs. They cover the entry patterns and the key-by-key
 * editing rule behind each dialog's inputKey, and the keypad set-up: a frameless window, key
 * buttons that never take focus, and a panel under the field that shows only while the field has
 * focus. They also map physical keys to clicks on the keypad buttons, show notices over a dimming
 * cover, and cut an entry more than one fen over the amount due back to that amount. Dialogs call
 * the set-up helpers in their constructors and route eventFilter and keyPressEvent through
 * keypadPanelFollowsFocus and handleKeypadKey.
 */
#include "payment/PaymentFrame.h"

#include "dialogs/POS_Dlg_Message.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

namespace PaymentFrame {

namespace {

// Each expression is compiled once, on first use, from patternText; a pattern value outside the
// switch falls through to Money.
const QRegularExpression &regexFor(EntryPattern pattern)
{
    static const QRegularExpression money(patternText(EntryPattern::Money));
    static const QRegularExpression cardNumber(patternText(EntryPattern::CardNumber));
    static const QRegularExpression points(patternText(EntryPattern::Points));
    switch (pattern) {
    case EntryPattern::CardNumber:
        return cardNumber;
    case EntryPattern::Points:
        return points;
    case EntryPattern::Money:
        break;
    }
    return money;
}

const QString ZERO = QStringLiteral("0");
const QString POINT = QStringLiteral(".");

} // namespace

QString patternText(EntryPattern pattern)
{
    switch (pattern) {
    case EntryPattern::CardNumber:
        return QStringLiteral("^\\d*\\d$");
    case EntryPattern::Points:
        return QStringLiteral("^[1-9]\\d*\\d$");
    case EntryPattern::Money:
        break;
    }
    // Money matches "0", "12", "12." and "0.05"; it refuses "01", ".5" and "1.234".
    return QStringLiteral("^(([1-9]\\d*|0)(\\.(\\d{0,2}))?)$");
}

bool matchesPattern(EntryPattern pattern, const QString &text)
{
    return regexFor(pattern).match(text).hasMatch();
}

KeyResult inputKey(const QString &text, const QString &key, bool replaceOnNextKey,
    EntryPattern pattern, FirstKey firstKey)
{
    // Card numbers ignore firstKey, and a replacing key that is not all digits, such as ".",
    // leaves the text unchanged.
    if (pattern == EntryPattern::CardNumber) {
        if (replaceOnNextKey) {
            // A "0" pressed on a field showing "0" keeps replace mode, and the next key replaces
            // the text.
            if (text == ZERO && key == ZERO)
                return { text, false };
            return { matchesPattern(pattern, key) ? key : text, false };
        }
        const QString extended = text + key;
        return { matchesPattern(pattern, extended) ? extended : text, false };
    }

    QString current = text;
    if (replaceOnNextKey) {
        // AsTyped takes the key unchecked as the new text; otherwise the key is tried against an
        // emptied field.
        if (firstKey == FirstKey::AsTyped)
            return { key, false };
        current.clear();
    }
    // A lone "0" is replaced, not extended: in Money "0" then "5" gives "5", "0" then "00" fails
    // the pattern and stays "0", and "0" then "." gives "0.".
    if (current == ZERO) {
        if (pattern == EntryPattern::Points)
            return { key, false };
        if (key != POINT)
            return { matchesPattern(pattern, key) ? key : current, false };
    }
    const QString extended = current + key;
    // An extension that breaks the pattern is dropped: "1.23" then "4" stays "1.23".
    return { matchesPattern(pattern, extended) ? extended : current, false };
}

QString backspaceText(const QString &text)
{
    QString shorter = text;
    shorter.chop(1);
    // Removing the last character gives resetText(), not an empty field.
    return shorter.isEmpty() ? resetText() : shorter;
}

Money excess(Money entered, Money due)
{
    // Only more than one fen over counts: 10.02 against 10.00 gives 0.02, but 10.01 gives zero.
    const Money over = entered - due;
    return over > Money::oneFen() ? over : Money();
}

Money capped(Money entered, Money due)
{
    // So 10.01 against 10.00 stays 10.01, while 10.02 becomes 10.00.
    return excess(entered, due).isPositive() ? due : entered;
}

void setUpKeypadDialog(QDialog *dialog, std::initializer_list<QWidget *> fields)
{
    setUpKeypadWindow(dialog);
    // There is no input context to detach on this platform; with the attribute cleared an active
    // input method never composes, so digits reach the key map as plain keys.
    dialog->setAttribute(Qt::WA_InputMethodEnabled, false);
    for (QWidget *field : fields)
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void setUpKeypadWindow(QDialog *dialog)
{
    // The key buttons take no focus, so clicking one leaves the focus in the field; otherwise the
    // field's FocusOut would hide the keypad panel on every key.
    dialog->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    static const QStringList keypadButtons = [] {
        QStringList names { QStringLiteral("btn_num00"), QStringLiteral("btn_dot"),
            QStringLiteral("btn_Backspace"), QStringLiteral("btn_reset"),
            QStringLiteral("btn_cancel"), QStringLiteral("btn_cancel_2"),
            QStringLiteral("btn_enter") };
        for (int digit = 0; digit <= 9; ++digit)
            names << QStringLiteral("btn_num%1").arg(digit);
        return names;
    }();
    for (const QString &name : keypadButtons) {
        // Buttons a dialog lacks are skipped.
        if (QAbstractButton *button = dialog->findChild<QAbstractButton *>(name))
            button->setFocusPolicy(Qt::NoFocus);
    }
}

void placeKeypadPanel(QDialog *dialog, QWidget *panel, QWidget *field)
{
    panel->hide();
    // The panel sits one pixel below the field, raised above the widgets it overlaps, and hidden
    // until the field gains focus.
    panel->move(field->x(), field->y() + field->height() + 1);
    panel->raise();
    // The filter runs in the dialog, whose eventFilter must pass the field's events to
    // keypadPanelFollowsFocus.
    field->installEventFilter(dialog);
}

FocusChange keypadPanelFollowsFocus(
    QWidget *panel, const QWidget *field, const QObject *watched, const QEvent *event)
{
    if (watched != field)
        return FocusChange::None;
    switch (event->type()) {
    case QEvent::FocusIn:
        panel->show();
        return FocusChange::Gained;
    case QEvent::FocusOut:
        // Callers use Lost to switch to replace mode, so the first key after coming back to the
        // field starts a new entry.
        panel->hide();
        return FocusChange::Lost;
    default:
        return FocusChange::None;
    }
}

void showNotice(const QString &text)
{
    POS_Dlg_Message box(QStringLiteral("提示"), text);
    box.show(POS_Dlg_Message::Ok, true);
}

void showNoticeUnderCover(QDialog *dialog, const QString &text)
{
    // The cover is a stack object, so it dims the dialog only until showNotice returns and is
    // removed with it.
    QLabel cover(dialog);
    cover.setObjectName(QStringLiteral("lbl_cover"));
    cover.setStyleSheet(QStringLiteral("background-color: rgba(50, 50, 50,50);"));
    cover.setGeometry(dialog->rect());
    cover.show();
    cover.raise();
    showNotice(text);
}

void connectKeypadKeys(QDialog *dialog, std::function<void(const QString &key)> input)
{
    QList<QPair<QString, QString>> keys { { QStringLiteral("btn_num00"), QStringLiteral("00") },
        { QStringLiteral("btn_dot"), POINT } };
    for (int digit = 0; digit <= 9; ++digit)
        keys.append({ QStringLiteral("btn_num%1").arg(digit), QString::number(digit) });
    for (const auto &key : qAsConst(keys)) {
        if (QAbstractButton *button = dialog->findChild<QAbstractButton *>(key.first)) {
            const QString text = key.second;
            // The key text is captured by value, so each button keeps its own string after the
            // loop.
            QObject::connect(
                button, &QAbstractButton::clicked, dialog, [input, text] { input(text); });
        }
    }
}

bool handleKeypadKey(
    QDialog *dialog, QKeyEvent *event, QAbstractButton *enter, QAbstractButton *cancel)
{
    auto clickNamed = [dialog](const QString &name) {
        if (QAbstractButton *button = dialog->findChild<QAbstractButton *>(name))
            button->click();
    };
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Key_0 to Key_9 are consecutive, so subtracting Key_0 gives the digit, e.g. Key_7 clicks
        // btn_num7.
        clickNamed(QStringLiteral("btn_num%1").arg(key - Qt::Key_0));
        return true;
    }
    switch (key) {
    case Qt::Key_Period:
        clickNamed(QStringLiteral("btn_dot"));
        return true;
    case Qt::Key_Backspace:
        clickNamed(QStringLiteral("btn_Backspace"));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enter)
            enter->click();
        // Handled even without an enter button, so Return never reaches QDialog's default-button
        // handling.
        return true;
    case Qt::Key_Escape:
        // Escape closes the parent window when there is one; otherwise it emits the cancel
        // button's clicked signal. Either way it is reported as handled, so QDialog's own Escape
        // handling does not run.
        if (dialog->parentWidget())
            dialog->parentWidget()->close();
        else if (cancel)
            emit cancel->clicked();
        return true;
    default:
        return false;
    }
}

} // namespace PaymentFrame
