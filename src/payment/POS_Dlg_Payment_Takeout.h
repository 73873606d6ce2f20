// Payment (or refund) against a capital account of a takeaway platform: one tile per "TAKEOUT"
// account with the platform's logo behind the account name, an amount and a remark. Hands back a
// finished "TAKEOUT" payment line through createPaymentLine. exec() gives 1 for 确定, -1 for 返回
// or the close button, 0 for Escape. The account choice, the check of 确定 and the closing buttons
// are AccountPaymentDialog's.
#pragma once

#include "payment/AccountPaymentDialog.h"

#include <QMap>
#include <memory>

namespace Ui {
class POS_Dlg_Payment_Takeout_Class;
}

// The "capitalAccountList" entry of a terminal record whose "id" is the capital account id; an
// empty record when the key is missing or no entry matches.
CapitalAccountListItem findCapitalAccountListItem(
    const QJsonObject &posDetail, const QString &capitalAccountId);

class POS_Dlg_Payment_Takeout : public AccountPaymentDialog
{
    Q_OBJECT

public:
    // lineIn: the kind's existing line (its account, amount and remark are shown) or a new line
    // holding only the amount still due.
    explicit POS_Dlg_Payment_Takeout(PaymentLineCreateRequest lineIn, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Takeout() override;

    // A new line from what is shown now: "capitalAccountId" of the chosen tile (absent without
    // one), "type" and "paymentMethod" "TAKEOUT", "amount" (the amount field as a number, 0 when
    // empty) and "summary" (the remark trimmed, only when not empty).
    PaymentLineCreateRequest createPaymentLine() const override;

    // The icon of a platform code; the fallback icon for an empty or unknown code.
    QString iconPath(const QString &code) const;

private:
    void addPlatformTile(const CapitalAccount &account);

    QMap<QString, QString> platformIcons;
    std::unique_ptr<Ui::POS_Dlg_Payment_Takeout_Class> ui;
};
