/*
 * Links a coupon dialog's widgets to Coupons: find sends the entry's number to the cloud behind a
 * waiting dialog, shownCoupons rebuilds the offered definitions from the buttons' COUPON_PROPERTY,
 * and apply carries out the Lookup that Coupons built from that reply and those definitions.
 */
#include "cart/CouponEntry.h"

#include "api/POS_Dlg_Http.h"
#include "dialogs/POS_Dlg_Message.h"

#include <QLineEdit>
#include <QPushButton>

namespace CouponEntry {

const char COUPON_PROPERTY[] = "PROPERTY_COUPON_DEFINITION";

CloudResult find(const QLineEdit *entry)
{
    // findRequest trims the typed or scanned number, so surrounding spaces never reach the cloud.
    const CouponEntityFindRequest request = Coupons::findRequest(entry->text());
    WaitingCall how;
    how.keepFailureShown = true;
    return callWithWaitingDialog(
        request.method, request.toJsonObject(), QStringLiteral("优惠券查询中……"), how);
}

QVector<CouponDefinition> shownCoupons(const QList<QPushButton *> &buttons)
{
    QVector<CouponDefinition> shown;
    for (const QPushButton *button : buttons)
        shown.append(CouponDefinition(button->property(COUPON_PROPERTY).toJsonObject()));
    return shown;
}

void apply(const Coupons::Lookup &lookup, QLineEdit *entry,
    const std::function<void(const CouponDefinition &)> &addCheckedButton)
{
    switch (lookup.kind) {
    case Coupons::Lookup::ClearEntry:
        entry->clear();
        break;
    case Coupons::Lookup::Message:
        POS_Dlg_Message(lookup.title, lookup.text).show(POS_Dlg_Message::Yes, true);
        break;
    case Coupons::Lookup::Nothing:
        break;
    // The new button is added before the entry is emptied; placing and checking it is left to the
    // callback.
    case Coupons::Lookup::AddChecked:
        addCheckedButton(lookup.coupon);
        entry->clear();
        break;
    }
}

} // namespace CouponEntry
