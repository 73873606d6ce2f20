// What the checkout's actions ask of the screen they run on: the dimming layer, notices and
// questions, the remaining-amount field, the payment-kind buttons, the manual rounding button and
// the sales screen's window. The checkout dialog implements it; the actions hold no widgets, so a
// test drives them with a view of its own. GUI thread.
#pragma once

#include "core/Money.h"

#include <QString>

class CheckoutView
{
public:
    virtual ~CheckoutView() = default;

    // Covers the checkout with its dimming layer until undim() (a second dim() changes nothing).
    virtual void dim() = 0;
    virtual void undim() = 0;
    // A notice titled "提示" with one button; dimmed: the checkout is covered while it is open.
    virtual void showRefusal(const QString &text, bool dimmed) = 0;
    // A notice with one button, and a question with yes and no (true on yes), each with the
    // picture of that resource path when one is given.
    virtual void notice(
        const QString &title, const QString &text, const QString &picture = QString())
        = 0;
    virtual bool ask(const QString &title, const QString &text, const QString &picture = QString())
        = 0;
    // Shows the amount in the remaining-amount field.
    virtual void showRemaining(Money remaining) = 0;
    // The kind's button unchecked and without amount.
    virtual void clearKindButton(const QString &button) = 0;
    // Once money is taken the rounding can no longer be applied by hand.
    virtual void hideManualRounding() = 0;
    // Redraws what is due, the kind buttons, the earned points and the channel from the payment
    // lines, then activates the checkout's window.
    virtual void refreshPaymentView() = 0;
    // Gives the sales screen's window the keyboard back, when there is one.
    virtual void activateSalesScreen() = 0;
};

// The dimming layer for as long as an action runs: covered on cover(), uncovered when it goes.
class DimmedWhile
{
public:
    explicit DimmedWhile(CheckoutView &view)
        : m_view(view)
    { }
    ~DimmedWhile()
    {
        if (m_covered)
            m_view.undim();
    }
    DimmedWhile(const DimmedWhile &) = delete;
    DimmedWhile &operator=(const DimmedWhile &) = delete;

    void cover()
    {
        if (m_covered)
            return;
        m_covered = true;
        m_view.dim();
    }

private:
    CheckoutView &m_view;
    bool m_covered = false;
};
