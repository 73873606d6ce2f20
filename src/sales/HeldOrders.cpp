/*
 * Carries out the hold and take-back of the sales screen over SaleState, the held-order table and
 * the HeldOrderScreen callbacks. holdOrder picks hold or takeBack by whether the cart is empty.
 * hold checks the coupon, asks for the number, stores a row and only then prints, empties the
 * order and logs the member out, so every refusal returns Unchanged before anything is changed.
 * takeBack runs the list, vets the order's member through cardRefusal, the screen's completeMember
 * and completionRefusal, refills the cart line by line and prices it for whichever member ends up
 * attached.
 */
#include "sales/HeldOrders.h"

#include "cart/HeldOrderPrinting.h"
#include "config/DeviceConfig.h"
#include "core/ids.h"
#include "core/logging.h"
#include "orders/HeldOrderContent.h"
#include "sales/ItemScanner.h"
#include "sales/MemberLogin.h"
#include "storage/PosTables.h"

#include <cmath>

const QString HeldOrders::NUMBER_USED_TEXT = QStringLiteral("号码已使用，请重新输入");
const QString HeldOrders::NUMBER_NOT_WHOLE_TEXT = QStringLiteral("挂单编号只能是整数，请重新输入");
const QString HeldOrders::STORE_FAILED_TEXT = QStringLiteral("挂单保存失败：");

HeldOrderScreen::~HeldOrderScreen() = default;

HeldOrders::HeldOrders(
    SaleState &sale, HeldOrderScreen &screen, const QString &shiftType, const QString &userId)
    : m_sale(sale)
    , m_screen(screen)
    , m_shiftType(shiftType)
    , m_userId(userId)
{ }

HeldOrders::Outcome HeldOrders::holdOrder()
{
    return m_sale.cart().isEmpty() ? takeBack() : hold();
}

HeldOrders::Outcome HeldOrders::hold()
{
    if (m_sale.cart().isEmpty())
        return Outcome::Unchanged;
    const OrderHeadCreateRequest &head = m_sale.orderHead();
    // A promotion object or a coupon definition on the order head both count as a whole-order
    // coupon, and either one blocks the hold.
    if (idValue(head.getPromotionObjectId()) != 0
        || idValue(head.getCouponDefinition().getId()) != 0) {
        m_screen.showMessage(SalesTexts::couponLocked);
        return Outcome::Unchanged;
    }

    const qint64 picked = HeldOrderContent::pickedHeldOrderNumber();
    const std::optional<QString> entry
        = m_screen.askNumber(picked != 0 ? QString::number(picked) : QString());
    if (!entry) {
        // Cancelling the pad also forgets the picked number, so the next hold opens an empty pad.
        HeldOrderContent::setPickedHeldOrderNumber(0);
        return Outcome::Unchanged;
    }

    // Refused as a used number is: the cart, the member and the picked number stay.
    const std::optional<qint64> number = HeldOrderContent::numberFromEntry(*entry, picked);
    if (!number) {
        m_screen.showMessage(NUMBER_NOT_WHOLE_TEXT);
        return Outcome::Unchanged;
    }

    const QVector<OrderLineCreateRequest> lines = m_sale.cart().lines();
    const CartTotals totals = m_sale.totals();
    HeldOrderRow row;
    row.orderNumber = *number;
    row.userId = m_userId;
    row.memberContent = HeldOrderContent::memberText(m_sale.member());
    row.totalAmount = totals.amount.toYuan();
    // The count is rounded down: lines totalling 3.5 (a weighed line of 2.5 and one piece) store
    // 3.
    row.totalCount = qint64(std::floor(totals.count));
    row.shiftType = m_shiftType;
    row.content = HeldOrderContent::linesText(lines);

    bool numberUsed = false;
    // A number already used by this cashier and shift is reported through numberUsed, which is
    // tested only once the insert itself has succeeded.
    const SqlResult stored = PosGuadanTable().insertHeld(row, &numberUsed);
    if (!stored) {
        m_screen.showMessage(STORE_FAILED_TEXT + stored.text());
        return Outcome::Unchanged;
    }
    if (numberUsed) {
        m_screen.showMessage(NUMBER_USED_TEXT);
        return Outcome::Unchanged;
    }

    // Printed once stored, so a row that could not be stored sends nothing to the kitchen.
    if (isSecondTicketPrintHeldOrders())
        HeldOrderPrinting::printOnHold(lines, m_shiftType);
    m_sale.clearOrder();
    // Logged out only when a member is attached; the screen's logOutMember also reprices the cart
    // for everybody.
    if (!m_sale.member().getId().isEmpty())
        m_screen.logOutMember();
    HeldOrderContent::setPickedHeldOrderNumber(0);
    return Outcome::Held;
}

HeldOrders::Outcome HeldOrders::takeBack()
{
    const std::optional<HeldOrderScreen::TakenBack> taken = m_screen.chooseHeldOrder();
    if (!taken)
        return Outcome::Unchanged;

    const bool heldWithMember = !taken->member.getId().isEmpty();
    if (heldWithMember) {
        // A member that fails the checks is not attached, and whatever member the sale had stays.
        if (const std::optional<NativeMember> member = checkedMember(taken->member))
            m_sale.setMember(*member);
    }
    m_sale.clearOrder();
    // Lines go into the emptied cart one at a time, in the order the held row kept them.
    for (const OrderLineCreateRequest &line : taken->lines)
        m_sale.cart().refreshOrderTree(line, true);

    // The lines are priced for the member the screen has now: its own prices for a member, the
    // prices for everybody when the order's member was refused and none is attached.
    if (!m_sale.member().getId().isEmpty())
        m_sale.cart().priceForMember(m_sale.member());
    else if (heldWithMember)
        m_screen.logOutMember();
    return Outcome::TakenBack;
}

std::optional<NativeMember> HeldOrders::checkedMember(const NativeMember &held)
{
    // The cloud is asked only once the card flags pass; a refusal from either step is shown, and
    // no member comes back.
    QString refusal = cardRefusal(held);
    NativeMember member = held;
    if (refusal.isEmpty()) {
        member = m_screen.completeMember(held);
        refusal = completionRefusal(member);
    }
    if (!refusal.isEmpty()) {
        m_screen.showMessage(refusal);
        return std::nullopt;
    }
    return member;
}

QString HeldOrders::cardRefusal(const NativeMember &member)
{
    const QString inactive = QStringLiteral("会员卡未激活,无法使用!");
    // Unlike MemberLogin::cardRefusal, a card that was never opened is refused here.
    if (!member.getIsOpenCard())
        return QStringLiteral("会员未开卡，无法使用！");
    if (member.getIsCardHold())
        return QStringLiteral("会员已挂失，无法使用！");
    if (member.hasIsCardActive() && !member.getIsCardActive())
        return inactive;
    if (member.hasIsActive() && !member.getIsCardActive())
        return inactive;
    return QString();
}

QString HeldOrders::completionRefusal(const NativeMember &member)
{
    // The login's level, balance and point checks come first; a held order's member must also
    // bring a point rule.
    const QString refusal = MemberLogin::completionRefusal(member);
    if (!refusal.isEmpty())
        return refusal;
    if (!member.hasPointRule())
        return QStringLiteral(
            "积分规则获取失败，请尝试点击结算重新获取,获取成功后才能进行结算操作！!");
    return QString();
}
