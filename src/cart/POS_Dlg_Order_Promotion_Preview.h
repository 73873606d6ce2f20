// The promotion preview before checkout: the order lines that may take part are sent to the
// promotion service, its reply is applied to the dialog's own copies (PromotionPreview), and the
// resulting order is shown full screen with its totals. All of it happens while the dialog is
// built: result() is then 1 when a promotion applies and -1 when the call failed or the service
// named none (the dialog is then not shown). exec() ends with 1 (参与, Enter), -1 (不参与) or 0
// (取消, Escape). The head and lines given are kept unchanged in the POS_Order base.
#pragma once

#include "cart/PromotionPreview.h"
#include "records/OrderRecords.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Order_Promotion_Preview_Class;
}

class POS_Dlg_Order_Promotion_Preview : public QDialog, public POS_Order
{
    Q_OBJECT

public:
    // The member and the parent are not used: the dialog has no parent.
    POS_Dlg_Order_Promotion_Preview(OrderHeadCreateRequest head,
        QVector<OrderLineCreateRequest> lines, NativeMember member, QWidget *parent = nullptr);
    ~POS_Dlg_Order_Promotion_Preview() override;

    // The "id" of the first promotion of the reply; empty when there was none.
    QString getPromotionId() const { return promotionId; }
    // The service's reply; an empty record when the call failed.
    RetailCheckoutTryResponse getRetailCheckoutTryResponse() const { return response; }
    // One line per row of the list, in row order, as the rows hold them.
    QVector<OrderLineCreateRequest> getOrderLines() const;

protected slots:
    void on_btn_ignore_clicked();
    void on_btn_cancel_clicked();
    void on_btn_join_clicked();
    // A name box's text was laid out: the box and its row take the text's height.
    void slot_contentsChanged();

private:
    void showPreview(const PromotionPreview::Result &preview);

    std::unique_ptr<Ui::POS_Dlg_Order_Promotion_Preview_Class> ui;
    QString promotionId;
    RetailCheckoutTryResponse response;
};
