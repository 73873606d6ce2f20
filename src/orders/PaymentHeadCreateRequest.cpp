/*
 * Holds one checkout's payment lines, each owned through unique_ptr, together with a payment head
 * record derived from them. Every change (add, remove, remove by type) ends in
 * updatePaymentTotals, which recomputes the head's per-kind totals and earnedPoint from the lines
 * and the point rule. The queries, remaining amount, per-method sums and lookups, read the lines
 * directly and change nothing. Kinds are looked up in PaymentKinds by the line's "type" or
 * "paymentMethod"; a type with no kind counts only toward the overall total.
 */
#include "orders/PaymentHeadCreateRequest.h"

#include "orders/PaymentKinds.h"

#include <algorithm>

namespace {

using Id = PaymentKind::Id;

// Money given back on this line (its reversal line exists): 1 fen or more.
bool isRefunded(const PaymentLineCreateRequest &line)
{
    // A returnAmount under one fen counts as not given back.
    return line.getReturnAmount() >= Money::oneFen();
}

bool isOfKind(const PaymentLineCreateRequest &line, Id id)
{
    return line.getType() == PaymentKinds::get(id).type;
}

// The money points are earned on.
bool earnsPoints(const PaymentLineCreateRequest &line)
{
    // A line whose type is not a known kind earns no points.
    const PaymentKind *kind = PaymentKinds::ofType(line.getType());
    return kind && kind->earnsPoints;
}

} // namespace

PaymentHeadCreateRequest::PaymentHeadCreateRequest()
{
    // clear leaves isRefund, receivableAmount and the point rule unchanged.
    clear();
}

PaymentHeadCreateRequest::~PaymentHeadCreateRequest() = default;

void PaymentHeadCreateRequest::clear()
{
    oddAmount = Money();
    earnedPoint = 0;
    paymentHead = PaymentHeadRecord();
    paymentLines.clear();
}

void PaymentHeadCreateRequest::setRefund()
{
    isRefund = true;
}

template<typename Matches> Money PaymentHeadCreateRequest::sum(Matches matches) const
{
    Money total;
    for (const auto &line : paymentLines) {
        if (matches(*line))
            total += line->getAmount();
    }
    return total;
}

PaymentLineCreateRequest *PaymentHeadCreateRequest::findLineByType(const QString &type) const
{
    // Returns the first match in insertion order, so later lines of the same type are not seen.
    for (const auto &line : paymentLines) {
        if (line->getType() == type)
            return line.get();
    }
    return nullptr;
}

PaymentLineCreateRequest *PaymentHeadCreateRequest::findUnrefundedLine(const QString &method) const
{
    for (const auto &line : paymentLines) {
        if (line->getPaymentMethod() == method && line->getAmount() >= Money::oneFen()
            && !isRefunded(*line))
            return line.get();
    }
    return nullptr;
}

bool PaymentHeadCreateRequest::hasOrdinaryPayment() const
{
    // A card payment given back still counts (its line is there); a wallet payment given back
    // does not.
    for (const PaymentKind &kind : PaymentKinds::all()) {
        // Only kinds whose role is Money are considered; discount-like kinds never make this true.
        if (kind.role != PaymentKind::Role::Money)
            continue;
        // A kind that counts when refunded needs only a line of its type; any other kind needs a
        // line of its method that still has money in and has not been given back.
        if (kind.countsWhenRefunded ? findLineByType(kind.type) != nullptr
                                    : findUnrefundedLine(kind.method) != nullptr)
            return true;
    }
    return false;
}

Money PaymentHeadCreateRequest::getMethodAmount(const QString &method) const
{
    return sum([&method](const PaymentLineCreateRequest &line) {
        return line.getPaymentMethod() == method;
    });
}

Money PaymentHeadCreateRequest::getAlipayAmount() const
{
    return getMethodAmount(PaymentKinds::get(Id::Alipay).method);
}

Money PaymentHeadCreateRequest::getWechatAmount() const
{
    return getMethodAmount(PaymentKinds::get(Id::Wechat).method);
}

Money PaymentHeadCreateRequest::getBankPaidAmount() const
{
    return getMethodAmount(PaymentKinds::get(Id::Bank).method);
}

Money PaymentHeadCreateRequest::getMoneyPaidAmount() const
{
    return sum(earnsPoints);
}

Money PaymentHeadCreateRequest::getRemainingFen(
    bool includeRound, const QString &skipType, const QString &skipMethod) const
{
    const Money paid = sum([&](const PaymentLineCreateRequest &line) {
        if (isOfKind(line, Id::Round) && !includeRound)
            return false;
        // A line is left out when either its type matches skipType or its method matches
        // skipMethod.
        return line.getType() != skipType && line.getPaymentMethod() != skipMethod;
    });
    const Money due = receivableAmount - paid;
    // The result is clamped toward zero: for a sale with a receivable of 100.00 and 130.00 paid,
    // due is -30.00 and the result is 0; for a refund with a receivable of -50.00 and -20.00 paid,
    // due is -30.00 and stays -30.00.
    if (isRefund)
        return std::min(due, Money());
    return std::max(due, Money());
}

QString PaymentHeadCreateRequest::getRemainingText(
    bool includeRound, const QString &skipType, const QString &skipMethod) const
{
    return getRemainingFen(includeRound, skipType, skipMethod).text();
}

QVector<PaymentLineCreateRequest> PaymentHeadCreateRequest::getPaymentLines() const
{
    QVector<PaymentLineCreateRequest> lines;
    lines.reserve(int(paymentLines.size()));
    for (const auto &line : paymentLines)
        lines.append(*line);
    return lines;
}

QVector<PaymentLineCreateRequest *> PaymentHeadCreateRequest::getPaymentLinePtrs() const
{
    QVector<PaymentLineCreateRequest *> lines;
    lines.reserve(int(paymentLines.size()));
    for (const auto &line : paymentLines)
        lines.append(line.get());
    return lines;
}

void PaymentHeadCreateRequest::addPaymentLine(PaymentLineCreateRequest *line)
{
    // A null line appends nothing, but the totals are still recomputed.
    if (line)
        paymentLines.emplace_back(line);
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::removeUnrefundedLine(const QString &method)
{
    // If no line qualifies, found is null; no owned pointer equals null, so nothing is erased.
    const PaymentLineCreateRequest *found = findUnrefundedLine(method);
    paymentLines.erase(std::remove_if(paymentLines.begin(), paymentLines.end(),
                           [found](const auto &line) { return line.get() == found; }),
        paymentLines.end());
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::removeLinesByType(const QString &type)
{
    // Point lines are all removed together; for every other type, zero-amount lines and refunded
    // lines are kept.
    const bool allOfType = type == PaymentKinds::get(Id::Point).type;
    paymentLines.erase(std::remove_if(paymentLines.begin(), paymentLines.end(),
                           [&](const auto &line) {
                               if (line->getType() != type)
                                   return false;
                               // A line given back stays with its reversal line; a zero line
                               // stays for what it records (goods bought with points).
                               return allOfType
                                   || (!line->getAmount().isZero() && !isRefunded(*line));
                           }),
        paymentLines.end());
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::updatePaymentTotals()
{
    using Head = PaymentKind::HeadTotal;
    // A single slot per head total kind; slots with no matching lines stay at zero.
    Money totals[int(Head::Point) + 1];
    Money total;
    double pointUsed = 0;
    for (const auto &line : paymentLines) {
        const Money amount = line->getAmount();
        // The overall total includes lines of every type, including those with no known kind.
        total += amount;
        const PaymentKind *kind = PaymentKinds::ofType(line->getType());
        if (!kind)
            continue; // other types feed only the total
        Money &headTotal = totals[int(kind->headTotal)];
        // Kinds of which the checkout keeps one line each take that line's amount; the last one
        // wins should there be more.
        headTotal = kind->headTotalFromLastLine ? amount : headTotal + amount;
        if (kind->id == Id::Point)
            pointUsed += line->getPointUsed();
    }

    // Every head field is written on each call, so keys that a caller set on the head after the
    // last change are overwritten here.
    paymentHead.setTotalAmount(total);
    paymentHead.setOtherAmount(totals[int(Head::Other)]);
    paymentHead.setBankAmount(totals[int(Head::Bank)]);
    paymentHead.setCardAmount(totals[int(Head::Card)]);
    paymentHead.setCashAmount(totals[int(Head::Cash)]);
    // The discount amount is always set to zero, whatever the lines hold.
    paymentHead.setDiscountAmount(Money());
    paymentHead.setPointUsed(pointUsed);
    paymentHead.setThirdpayAmount(totals[int(Head::Thirdpay)]);
    paymentHead.setTicketAmount(totals[int(Head::Ticket)]);
    paymentHead.setMallAmount(totals[int(Head::Mall)]);
    paymentHead.setPointAmount(totals[int(Head::Point)]);
    paymentHead.setTakeoutAmount(totals[int(Head::Takeout)]);

    // Points are computed from the money lines only, and the value is kept both in earnedPoint and
    // in the head's "addPoint".
    earnedPoint = earnedPointFor(getMoneyPaidAmount());
    paymentHead.setAddPoint(double(earnedPoint));
}

qint64 PaymentHeadCreateRequest::earnedPointFor(Money money) const
{
    const qint64 moneyFen = money.fen();
    const qint64 ruleFen = pointRuleAmount.fen();
    // Paying with points earns no points.
    if (pointRulePoint <= 0 || ruleFen < 1 || findLineByType(PaymentKinds::get(Id::Point).type)
        || moneyFen == 0)
        return 0;
    if (pointRuleType == TimeRule) {
        // A fixed reward per purchase of at least the rule amount (1 fen short still counts); a
        // refund of such a purchase takes it back.
        const qint64 purchaseFen = moneyFen > 0 ? moneyFen : -moneyFen;
        // For a rule of 1000 fen, a payment of 999 fen gives a difference of -1 and still earns
        // the points, while 998 fen gives -2 and earns nothing.
        if (purchaseFen - ruleFen < -1)
            return 0;
        return moneyFen > 0 ? pointRulePoint : -qint64(pointRulePoint);
    }
    if (pointRuleType == AmountRule) {
        // Points per whole step of money: the fen are dropped before dividing, and both divisions
        // cut toward zero, so a refund takes back no more than the sale gave.
        const qint64 wholeYuanFen = moneyFen / 100 * 100;
        // For a rule of 1000 fen, 2599 fen becomes 2500, and 2500 / 1000 gives 2 steps; a refund
        // of -2599 fen gives -2 steps, so it takes back exactly what the sale gave.
        return qint64(pointRulePoint) * (wholeYuanFen / ruleFen);
    }
    return 0;
}
