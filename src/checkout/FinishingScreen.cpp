#include "checkout/FinishingScreen.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "checkout/DimmingLayer.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/SalesScreenServices.h"

#include <QTimer>
#include <QWidget>

FinishingScreen::FinishingScreen(QWidget *checkout)
    : m_checkout(checkout)
{ }

void FinishingScreen::showMessage(const QString &title, const QString &text, bool dimmed)
{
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
    result.finished = summary.exec() == 1;
    if (result.finished) {
        result.head = summary.getOrderHead();
        result.lines = summary.getOrderLines();
        result.numberSlip = summary.getNumberSlip();
    }
    return result;
}

SaleFinishing::CallResult FinishingScreen::callCloud(
    const QString &method, const QJsonObject &params, const QString &waitText, int timeoutMs)
{
    POS_Dlg_Http wait(method, params, waitText, false);
    // The call's own limit is the installation's; finishing gives up sooner. Aborting the reply
    // ends the call with a network code, which ends the waiting dialog.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &wait, [&wait] {
        if (QNetworkReply *reply = wait.getHttp()->getReply())
            reply->abort();
    });
    limit.start(timeoutMs);
    SaleFinishing::CallResult result;
    result.code = wait.execPost(0);
    limit.stop();
    result.errorMessage = wait.getHttp()->errorMessage();
    result.replyBytes = wait.getHttp()->replyBytes();
    return result;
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
