/*
 * Carries out the finishing steps on the checkout widget: messages, the bill summary run modally,
 * cloud calls behind a waiting dialog that cannot be closed, and window activation. The checkout
 * is held through a QPointer, so a step that needs the widget skips it once the widget is gone.
 */
#include "checkout/FinishingScreen.h"

#include "api/POS_Dlg_Http.h"
#include "checkout/DimmingLayer.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/SalesScreenServices.h"

#include <QWidget>

FinishingScreen::FinishingScreen(QWidget *checkout)
    : m_checkout(checkout)
{ }

void FinishingScreen::showMessage(const QString &title, const QString &text, bool dimmed)
{
    // The layer is a local, so it is removed as soon as showMessage returns, after the message's
    // show call; without a checkout, or when not dimmed, nothing is laid over.
    DimmingLayer dimming;
    if (dimmed && m_checkout)
        dimming.cover(m_checkout);
    POS_Dlg_Message(title, text).show(POS_Dlg_Message::Ok, true);
}

SaleFinishing::SummaryResult FinishingScreen::runSummary(const OrderHeadCreateRequest &head,
    const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &paymentHead,
    const QVector<PaymentLineCreateRequest> &paymentLines, const NativeMember &member)
{
    POS_Dlg_Order_Detail summary(head, lines, paymentHead, paymentLines, member);
    SaleFinishing::SummaryResult result;
    // Only an exec() result of 1 counts as finished. Only then are the edited head, lines and
    // number slip copied; otherwise the result keeps its defaults.
    result.finished = summary.exec() == 1;
    if (result.finished) {
        result.head = summary.getOrderHead();
        result.lines = summary.getOrderLines();
        result.numberSlip = summary.getNumberSlip();
    }
    return result;
}

CloudResult FinishingScreen::callCloud(
    const QString &method, const QJsonObject &params, const QString &waitText, int timeoutMs)
{
    // The call's own limit is the installation's; finishing gives up sooner.
    WaitingCall how;
    how.closable = false;
    how.timeoutMs = timeoutMs;
    return callWithWaitingDialog(method, params, waitText, how);
}

void FinishingScreen::activateCheckout()
{
    if (m_checkout)
        m_checkout->activateWindow();
}

void FinishingScreen::activateSalesScreen()
{
    ::activateSalesScreen();
}
