/*
 * Decides, without widgets, which coupons the order and line dialogs offer, what a coupon-number
 * lookup does and what the chosen coupon writes. A member's issued coupon is attached by
 * withEntity, which stores its JSON under ENTITY_KEY in a copy of its definition; hasEntity and
 * entity read that key back, and standsFor, entityOnButton, writePromotionObject and the offers
 * all rely on it. orderOffer and lineOffer build the button lists, orderLookup and lineLookup turn
 * a cloud reply into a Lookup, and writeOrderHead and couponLine write the choice into the order.
 */
#include "cart/Coupons.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "session/PosSession.h"

namespace {

const QString ENTITY_KEY = QStringLiteral("extend_couponEntity");
const QString NOT_FOUND_TITLE = QStringLiteral("查询失败");
const QString NOT_FOUND_TEXT
    = QStringLiteral("查询无此优惠券，该优惠券可能已使用或者已过期，请确认后再重试!");

// Usable means idValue is not zero; the offers, the lookups and writeOrderHead test "no coupon"
// this way rather than by an empty text.
bool isUsableId(const QString &id)
{
    return idValue(id) != 0;
}

// The id that stands for a coupon on a button: its definition's or its attached coupon's.
bool standsFor(const CouponDefinition &definition, const QString &id)
{
    // Compared as text, unlike entityOnButton: a button matches its definition's id, and a copy
    // carrying an issued coupon also matches that coupon's id.
    return id == definition.getId()
        || (Coupons::hasEntity(definition) && id == Coupons::entity(definition).getId());
}

bool entityOnButton(const QVector<CouponDefinition> &shown, const CouponEntity &found)
{
    const quint64 id = idValue(found.getId());
    for (const CouponDefinition &definition : shown) {
        if (!Coupons::hasEntity(definition))
            continue;
        const quint64 onButton = idValue(Coupons::entity(definition).getId());
        // Compared as numbers; a button whose issued coupon reads as zero never matches, so a
        // found coupon with a zero id is never taken as already shown.
        if (onButton != 0 && onButton == id)
            return true;
    }
    return false;
}

// Exactly one issued coupon in the reply.
bool singleEntity(const QJsonArray &result, CouponEntity &found)
{
    const QVector<CouponEntity> entities = CouponEntity::fromJsonArray(result);
    // Zero coupons and several coupons both count as not found; found is written only for exactly
    // one.
    if (entities.size() != 1)
        return false;
    found = entities.first();
    return true;
}

void writePromotionObject(QJsonObject &params, const CouponDefinition &coupon)
{
    QString id = coupon.getId();
    QString type = QStringLiteral("COUPON_DEFINITION");
    // The definition is the promotion object by default; only a PRIVATE or ANONYMOUS copy carrying
    // an issued coupon names that coupon with type COUPON_ENTITY, so a PUBLIC copy stays
    // COUPON_DEFINITION even when it carries one.
    if (Coupons::isMemberOrBearerKind(coupon) && Coupons::hasEntity(coupon)) {
        id = Coupons::entity(coupon).getId();
        type = QStringLiteral("COUPON_ENTITY");
    }
    params.insert(QStringLiteral("promotionObjectId"), id);
    params.insert(QStringLiteral("promotionObjectName"), coupon.getName());
    params.insert(QStringLiteral("promotionObjectType"), type);
    params.insert(QStringLiteral("isPromotionObject"), true);
    params.insert(QStringLiteral("promotionType"), coupon.getProfitType());
}

} // namespace

QString couponBenefitLabel(const QString &profitType)
{
    if (profitType == QLatin1String("FREE"))
        return QStringLiteral("赠送");
    if (profitType == QLatin1String("DISCOUNT_AMOUNT"))
        return QStringLiteral("优惠金额");
    if (profitType == QLatin1String("DISCOUNT_PERCENT"))
        return QStringLiteral("优惠折扣");
    return QString();
}

namespace Coupons {

bool hasEntity(const CouponDefinition &definition)
{
    return definition.jsonContains(ENTITY_KEY);
}

CouponEntity entity(const CouponDefinition &definition)
{
    return CouponEntity(definition.jsonValue(ENTITY_KEY).toObject());
}

CouponDefinition withEntity(CouponDefinition definition, const CouponEntity &entity)
{
    // The definition is taken by value, so the caller's copy stays without the key; a second call
    // replaces the coupon already attached.
    definition.json.insert(ENTITY_KEY, entity.toJsonObject());
    return definition;
}

bool isMemberOrBearerKind(const CouponDefinition &definition)
{
    // Upper-cased here, while orderOffer and lineOffer compare the belong type exactly.
    const QString kind = definition.getBelongType().toUpper();
    return kind == QLatin1String("PRIVATE") || kind == QLatin1String("ANONYMOUS");
}

Offer orderOffer(const PosSession &session, const QVector<CouponEntity> &memberCoupons,
    const QString &promotionObjectId)
{
    QVector<CouponDefinition> listed = session.getCouponDefinitions();
    for (const CouponEntity &coupon : memberCoupons) {
        // A member coupon is skipped when its own id is unusable, when the definition the session
        // returns for it has an unusable id, or when that definition is free or has no benefit
        // kind, so only discount coupons are appended after the terminal's list.
        if (!isUsableId(coupon.getId()))
            continue;
        const CouponDefinition definition
            = session.getCouponDefinition(coupon.getCouponDefinitionId());
        if (!isUsableId(definition.getId()) || definition.getProfitType().isEmpty()
            || definition.getProfitType() == QLatin1String("FREE"))
            continue;
        listed.append(withEntity(definition, coupon));
    }

    Offer offer;
    // Counted before filtering, so the column can show even when every listed coupon is filtered
    // out and no button remains.
    offer.columnVisible = !listed.isEmpty();
    const bool headHasCoupon = isUsableId(promotionObjectId);
    for (const CouponDefinition &definition : qAsConst(listed)) {
        const QString kind = definition.getBelongType();
        // Only exactly "PUBLIC" or "PRIVATE" pass; the next check then drops a PRIVATE definition
        // without an attached coupon, so a member definition shows only through one of the
        // member's issued coupons, and ANONYMOUS never does.
        if (kind != QLatin1String("PUBLIC") && kind != QLatin1String("PRIVATE"))
            continue;
        if (isMemberOrBearerKind(definition) && !hasEntity(definition))
            continue;
        if (definition.getProfitType().isEmpty()
            || definition.getProfitType() == QLatin1String("FREE"))
            continue;
        offer.buttons.append(definition);
        offer.checked.append(headHasCoupon && standsFor(definition, promotionObjectId));
    }
    return offer;
}

Offer lineOffer(const QVector<CouponDefinition> &terminal,
    const QVector<CouponEntity> &memberCoupons, const QVector<OrderLineCreateRequest> &cartLines,
    const OrderLineCreateRequest &line)
{
    QVector<CouponDefinition> listed = terminal;

    // A member coupon another line already uses is not offered again; this line's own stays.
    QVector<CouponEntity> remaining = memberCoupons;
    // Each cart line removes at most one remaining coupon, the first whose id equals that line's
    // promotion object; empty ids never match, and the edited line's own coupon is kept. Example:
    // member coupons A and B, another line using B, this line using A: B is removed, A stays.
    const QString own = line.getPromotionObjectId();
    for (const OrderLineCreateRequest &cartLine : cartLines) {
        const QString used = cartLine.getPromotionObjectId();
        for (int k = 0; k < remaining.size(); ++k) {
            const QString id = remaining.at(k).getId();
            if (!id.isEmpty() && id == used && id != own) {
                remaining.remove(k);
                break;
            }
        }
    }
    // Unlike orderOffer, definitions come from `terminal`, not the session: an issued coupon whose
    // definition is not there gets no copy, and no free or benefit-kind filter is applied.
    for (const CouponEntity &coupon : qAsConst(remaining)) {
        for (const CouponDefinition &definition : terminal) {
            if (definition.getId() == coupon.getCouponDefinitionId())
                listed.append(withEntity(definition, coupon));
        }
    }

    Offer offer;
    offer.columnVisible = !listed.isEmpty();
    // A line starts with a checked button only when its params hold "promotionObjectId" at all;
    // standsFor then compares the id's text.
    const bool lineHasCoupon = jsonHasValue(line.params, QStringLiteral("promotionObjectId"));
    for (const CouponDefinition &definition : qAsConst(listed)) {
        const QString kind = definition.getBelongType();
        // PUBLIC always gets a button and PRIVATE only with an attached coupon; ANONYMOUS and
        // other kinds never do, while free coupons and those without a benefit kind still do.
        const bool offered = kind == QLatin1String("PUBLIC")
            || (kind == QLatin1String("PRIVATE") && hasEntity(definition));
        if (!offered)
            continue;
        offer.buttons.append(definition);
        offer.checked.append(lineHasCoupon && standsFor(definition, own));
    }
    return offer;
}

OrderButtonLook orderButtonLook(const CouponDefinition &definition)
{
    OrderButtonLook look;
    // Any kind other than ANONYMOUS or PRIVATE, PUBLIC included, gets the plain coupon look with a
    // one-space caption.
    const QString kind = definition.getBelongType().toUpper();
    if (kind == QLatin1String("ANONYMOUS")) {
        look.colour = QStringLiteral("#1aad3e");
        look.picture = QStringLiteral("扫码专用");
        look.kindCaption = QStringLiteral("不记名");
    } else if (kind == QLatin1String("PRIVATE")) {
        look.colour = QStringLiteral("#ff9900");
        look.picture = QStringLiteral("会员专享");
        look.kindCaption = QStringLiteral("会员");
    } else {
        look.colour = QStringLiteral("#3399ff");
        look.picture = QStringLiteral("普通优惠券");
        look.kindCaption = QStringLiteral(" ");
    }
    const QString profit = definition.getProfitType();
    if (profit == QLatin1String("DISCOUNT_PERCENT")) {
        look.benefit = decimalText(definition.getProfitQuantity(), 0);
        look.benefitUnit = QStringLiteral("折");
    } else if (profit == QLatin1String("DISCOUNT_AMOUNT")) {
        look.benefit = formatMoney(definition.getProfitQuantity());
        look.benefitUnit = QStringLiteral("元");
    }
    return look;
}

QString lineButtonBenefit(const CouponDefinition &definition)
{
    const QString profit = definition.getProfitType();
    // A FREE coupon gets only its label; an unknown kind gets an empty text, since
    // couponBenefitLabel returns nothing for it.
    QString text = couponBenefitLabel(profit);
    if (profit == QLatin1String("DISCOUNT_AMOUNT"))
        text += QStringLiteral(":%1元").arg(formatMoney(definition.getProfitQuantity()));
    else if (profit == QLatin1String("DISCOUNT_PERCENT"))
        text += QStringLiteral(":%1%").arg(decimalText(definition.getProfitQuantity(), 0));
    return text;
}

CouponEntityFindRequest findRequest(const QString &number)
{
    CouponEntityFindRequest request;
    request.setIds({ number.trimmed() });
    request.setIsAvailable(true);
    return request;
}

Lookup orderLookup(const PosSession &session, bool failed, const QJsonArray &result,
    const QVector<CouponDefinition> &shown)
{
    Lookup lookup;
    // A failed request keeps the default ClearEntry: the waiting dialog already showed why, and
    // the entry is emptied.
    if (failed)
        return lookup;
    CouponEntity found;
    if (!singleEntity(result, found)) {
        lookup.kind = Lookup::Message;
        lookup.title = NOT_FOUND_TITLE;
        lookup.text = NOT_FOUND_TEXT;
        return lookup;
    }
    const CouponDefinition definition = session.getCouponDefinition(found.getCouponDefinitionId());
    // A found coupon whose definition has an unusable id also just clears the entry; lineLookup
    // shows the not-found message in that case instead.
    if (!isUsableId(definition.getId()))
        return lookup;
    if (definition.getProfitType() == QLatin1String("FREE")) {
        lookup.kind = Lookup::Message;
        lookup.title = QStringLiteral("提示");
        lookup.text = QStringLiteral("免费券无法针对整单使用!");
        return lookup;
    }
    // An issued coupon already on a button gives Nothing, so the entry keeps its number and no
    // second button appears.
    if (entityOnButton(shown, found)) {
        lookup.kind = Lookup::Nothing;
        return lookup;
    }
    lookup.kind = Lookup::AddChecked;
    lookup.coupon = withEntity(definition, found);
    return lookup;
}

Lookup lineLookup(const PosSession &session, bool failed, const QJsonArray &result,
    const QVector<CouponDefinition> &shown, const QVector<OrderLineCreateRequest> &cartLines,
    const OrderLineCreateRequest &line)
{
    Lookup lookup;
    CouponEntity found;
    // Here both a failure and a reply without exactly one coupon quietly clear the entry, and a
    // free coupon is not refused, unlike orderLookup.
    if (failed || !singleEntity(result, found))
        return lookup;
    const CouponDefinition definition = session.getCouponDefinition(found.getCouponDefinitionId());
    if (!isUsableId(definition.getId())) {
        lookup.kind = Lookup::Message;
        lookup.title = NOT_FOUND_TITLE;
        lookup.text = NOT_FOUND_TEXT;
        return lookup;
    }
    // A coupon another line already uses would be spent twice in one order.
    const quint64 id = idValue(found.getId());
    const quint64 own = idValue(line.getPromotionObjectId());
    bool usedElsewhere = false;
    for (const OrderLineCreateRequest &cartLine : cartLines) {
        const quint64 used = idValue(cartLine.getPromotionObjectId());
        // The line's own coupon does not count, so scanning the coupon this line already uses
        // falls through to entityOnButton. Example: found id 42, another line holding 42, this
        // line holding nothing: usedElsewhere.
        if (id != 0 && used == id && used != own)
            usedElsewhere = true;
    }
    if (usedElsewhere || entityOnButton(shown, found)) {
        lookup.kind = Lookup::Nothing;
        return lookup;
    }
    lookup.kind = Lookup::AddChecked;
    lookup.coupon = withEntity(definition, found);
    return lookup;
}

OrderHeadCreateRequest writeOrderHead(OrderHeadCreateRequest head, const CouponDefinition &selected)
{
    // A selected definition with an unusable id means no coupon, and the keys are removed instead.
    if (isUsableId(selected.getId())) {
        writePromotionObject(head.params, selected);
        head.setCouponDefinition(selected);
        return head;
    }
    // "couponDefinition" goes with the promotion keys; "promotionObjectAmount" is not listed and
    // stays.
    for (const char *key : { "promotionObjectId", "promotionObjectName", "promotionObjectType",
             "isPromotionObject", "promotionType", "couponDefinition" })
        head.params.remove(QLatin1String(key));
    return head;
}

bool appliesToLine(const CouponDefinition &coupon)
{
    const QString profit = coupon.getProfitType();
    return profit == QLatin1String("FREE") || profit == QLatin1String("DISCOUNT_PERCENT")
        || profit == QLatin1String("DISCOUNT_AMOUNT");
}

OrderLineCreateRequest couponLine(
    const OrderLineCreateRequest &line, const CouponDefinition &coupon)
{
    // A line of its own in the order: it must not share the edited line's record id.
    QJsonObject object = line.toJsonObject();
    object.remove(QStringLiteral("id"));
    OrderLineCreateRequest copy(object);
    writePromotionObject(copy.params, coupon);

    const QString profit = coupon.getProfitType();
    // FREE zeroes the unit price; DISCOUNT_PERCENT uses the quantity divided by 100 as the
    // discount rate and list price times rate as the rounded unit price; DISCOUNT_AMOUNT takes the
    // list price less the coupon (20 less 5 gives 15), or 0 when toFen of that difference is not
    // positive.
    if (profit == QLatin1String("FREE")) {
        copy.setUnitPrice(0);
    } else if (profit == QLatin1String("DISCOUNT_PERCENT")) {
        copy.setDiscountRate(coupon.getProfitQuantity() / 100);
        copy.setEnableDiscount(true);
        copy.setRoundedUnitPrice(copy.getListPrice() * copy.getDiscountRate());
    } else if (profit == QLatin1String("DISCOUNT_AMOUNT")) {
        const double price = copy.getListPrice() - coupon.getProfitQuantity();
        copy.setUnitPrice(toFen(price) > 0 ? price : 0.0);
    }
    // Set after pricing, whatever the edited line's quantity, and the amount is then taken from
    // the new price by priceAmount.
    copy.setQuantity(1);
    copy.setAmount(copy.priceAmount());
    return copy;
}

QString notWholeCountMessage()
{
    // Only the text; nothing in this file checks whether a line's count is whole.
    return QStringLiteral("当前商品计数方式为非整数,无法使用优惠券!");
}

} // namespace Coupons
