// The checkout's screen for finishing a sale: one-button notices (POS_Dlg_Message), the bill
// summary (POS_Dlg_Order_Detail) and the waiting dialog of a cloud call (POS_Dlg_Http), which is
// given up when the call's time runs out.
#pragma once

#include "checkout/SaleFinishing.h"

#include <QPointer>

class QWidget;

class FinishingScreen : public SaleFinishing::Screen
{
public:
    explicit FinishingScreen(QWidget *checkout);

    void showMessage(const QString &title, const QString &text, bool dimmed) override;
    SaleFinishing::SummaryResult runSummary(const OrderHeadCreateRequest &head,
        const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &paymentHead,
        const QVector<PaymentLineCreateRequest> &paymentLines, const NativeMember &member) override;
    CloudResult callCloud(const QString &method, const QJsonObject &params, const QString &waitText,
        int timeoutMs) override;
    void activateCheckout() override;
    void activateSalesScreen() override;

private:
    QPointer<QWidget> m_checkout;
};
