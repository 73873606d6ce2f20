// The till's coupons as the two coupon dialogs (the whole order's and a cart line's) offer them,
// without widgets: which coupons get a button, how a button reads, what a coupon number found in
// the cloud does, and what the chosen coupon writes into the order head or turns a line into.
//
// A coupon offered with one of the member's issued coupons (or found by its number) is a copy of
// its definition with the issued coupon's whole JSON object under "extend_couponEntity"; that copy
// is what a button holds and what the order head keeps as "couponDefinition". The definition
// itself always comes from the terminal's list, never from the issued coupon.
#pragma once

#include "records/CouponRecords.h"
#include "records/OrderRecords.h"

#include <QJsonArray>
#include <QString>
#include <QVector>

class PosSession;

// "赠送", "优惠金额" or "优惠折扣" for "FREE", "DISCOUNT_AMOUNT" and "DISCOUNT_PERCENT"
// (compared exactly); empty for anything else.
QString couponBenefitLabel(const QString &profitType);

namespace Coupons {

// The issued coupon a definition copy carries; whether it carries one.
bool hasEntity(const CouponDefinition &definition);
CouponEntity entity(const CouponDefinition &definition);
CouponDefinition withEntity(CouponDefinition definition, const CouponEntity &entity);
// "PRIVATE" or "ANONYMOUS", whatever the case.
bool isMemberOrBearerKind(const CouponDefinition &definition);

// The coupons a dialog offers: whether its coupon column shows at all, and the definitions that
// get a button, in button order, each with whether it starts checked.
struct Offer
{
    bool columnVisible = false;
    QVector<CouponDefinition> buttons;
    QVector<bool> checked;
};

// The whole order: the terminal's definitions, then one copy per usable member coupon. Neither
// free coupons, coupons without a benefit kind, bearer coupons, nor member coupons without one of
// the member's coupons attached get a button. A button starts checked when its definition or its
// attached coupon is the head's "promotionObjectId".
Offer orderOffer(const PosSession &session, const QVector<CouponEntity> &memberCoupons,
    const QString &promotionObjectId);

// One cart line (`line`, one of `cartLines`): the terminal's definitions (`terminal`), then one
// copy per member coupon not already used by another cart line. Public coupons, and member coupons
// with one of the member's coupons attached, get a button; one starts checked when it is the line's
// own coupon.
Offer lineOffer(const QVector<CouponDefinition> &terminal,
    const QVector<CouponEntity> &memberCoupons, const QVector<OrderLineCreateRequest> &cartLines,
    const OrderLineCreateRequest &line);

// How a whole-order coupon button looks: the kind's colour, picture name and caption, and the
// benefit in large and small print ("85" "折", "10.00" "元"; both empty for other kinds).
struct OrderButtonLook
{
    QString colour;
    QString picture;
    QString kindCaption;
    QString benefit;
    QString benefitUnit;
};
OrderButtonLook orderButtonLook(const CouponDefinition &definition);

// The second caption line of a line coupon button: "优惠折扣:85%", "优惠金额:10.00元", "赠送".
QString lineButtonBenefit(const CouponDefinition &definition);

// The coupon-number request for a typed or scanned number.
CouponEntityFindRequest findRequest(const QString &number);

// What one coupon-number lookup does to the dialog.
struct Lookup
{
    enum Kind {
        ClearEntry, // empty the number entry, nothing else
        Message, // show title/text; the entry keeps its number
        Nothing, // the coupon is already offered (or used): no change at all
        AddChecked, // a new button for `coupon`, checked; empty the entry
    };
    Kind kind = ClearEntry;
    QString title;
    QString text;
    CouponDefinition coupon;
};

// failed: the request did not succeed (the waiting dialog showed why). `shown`: the definitions
// of the dialog's buttons.
Lookup orderLookup(const PosSession &session, bool failed, const QJsonArray &result,
    const QVector<CouponDefinition> &shown);
// The same for a cart line; an issued coupon that another cart line already uses counts as shown.
Lookup lineLookup(const PosSession &session, bool failed, const QJsonArray &result,
    const QVector<CouponDefinition> &shown, const QVector<OrderLineCreateRequest> &cartLines,
    const OrderLineCreateRequest &line);

// The head with `selected` written in as the order's promotion object, or with every coupon key
// removed when `selected` is no coupon. "promotionObjectAmount" and all else pass unchanged.
OrderHeadCreateRequest writeOrderHead(
    OrderHeadCreateRequest head, const CouponDefinition &selected);

// Whether a line coupon can be turned into a coupon line: the three benefit kinds can; any other
// kind is not applied.
bool appliesToLine(const CouponDefinition &coupon);
// One unit of `line` bought with the coupon: a copy under a new id with the coupon's keys, its
// price by the benefit kind, quantity 1 and its amount.
OrderLineCreateRequest couponLine(
    const OrderLineCreateRequest &line, const CouponDefinition &coupon);

QString notWholeCountMessage();

} // namespace Coupons
