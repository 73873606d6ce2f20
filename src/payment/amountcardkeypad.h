// The keypad of the bank-card and mall-card dialogs, which have two entry fields: the amount (a
// money field) and the card number (digits). The keypad types into whichever of the two has the
// keyboard focus, each with its own first-key flag (replaceOnNextKey), and nowhere when neither
// has it. GUI thread.
#pragma once

#include <QString>

class QLabel;
class QWidget;

class AmountCardKeypad
{
public:
    // dialog: the window whose focus widget decides; the fields are labels inside it.
    AmountCardKeypad(QWidget *dialog, QLabel *amount, QLabel *card);

    // One key ("0".."9", "00", ".") into the focused field.
    void inputKey(const QString &key);
    // 清零: the focused field becomes "0"; the card field's next key replaces it, whichever field
    // was cleared (also when neither had the focus).
    void reset();
    // 退格: the focused field loses its last character and shows "0" when nothing is left; when
    // that empties the amount, the card field's next key replaces it.
    void backspace();

private:
    QWidget *m_dialog;
    QLabel *m_amount;
    QLabel *m_card;
    bool amountReplaceOnNextKey = true;
    bool cardReplaceOnNextKey = true;
};
