/*
 * Sends keypad keys to whichever of the dialog's two labels has the focus. PaymentFrame::inputKey
 * returns the new text and the field's next first-key flag, which is kept per field.
 */
#include "payment/amountcardkeypad.h"

#include "payment/PaymentFrame.h"

#include <QLabel>

using namespace PaymentFrame;

AmountCardKeypad::AmountCardKeypad(QWidget *dialog, QLabel *amount, QLabel *card)
    : m_dialog(dialog)
    , m_amount(amount)
    , m_card(card)
{ }

void AmountCardKeypad::inputKey(const QString &key)
{
    const QWidget *focused = m_dialog->focusWidget();
    // When neither label has the focus, the key is dropped.
    if (focused == m_amount) {
        const KeyResult result = PaymentFrame::inputKey(
            m_amount->text(), key, amountReplaceOnNextKey, EntryPattern::Money);
        // Kept, so the next key knows whether to replace the text or append to it.
        amountReplaceOnNextKey = result.replaceOnNextKey;
        m_amount->setText(result.text);
    } else if (focused == m_card) {
        const KeyResult result = PaymentFrame::inputKey(
            m_card->text(), key, cardReplaceOnNextKey, EntryPattern::CardNumber);
        cardReplaceOnNextKey = result.replaceOnNextKey;
        m_card->setText(result.text);
    }
}

void AmountCardKeypad::reset()
{
    const QWidget *focused = m_dialog->focusWidget();
    if (focused == m_amount)
        m_amount->setText(resetText());
    else if (focused == m_card)
        m_card->setText(resetText());
    // Set whichever field was cleared, and also when neither had the focus.
    cardReplaceOnNextKey = true;
}

void AmountCardKeypad::backspace()
{
    const QWidget *focused = m_dialog->focusWidget();
    if (focused == m_amount) {
        // Checked before the backspace, because afterwards an emptied field already reads "0".
        if (m_amount->text().size() <= 1) // it empties and shows "0"
            cardReplaceOnNextKey = true;
        m_amount->setText(backspaceText(m_amount->text()));
    } else if (focused == m_card) {
        m_card->setText(backspaceText(m_card->text()));
    }
}
