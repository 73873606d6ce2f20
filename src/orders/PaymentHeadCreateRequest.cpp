#include "orders/PaymentHeadCreateRequest.h"

#include "core/helpers.h"

#include <algorithm>

namespace {

const QString CASH = QStringLiteral("CASH");
const QString BANK = QStringLiteral("BANK");
const QString CARD = QStringLiteral("CARD");
const QString MALL = QStringLiteral("MALL");
const QString TAKEOUT = QStringLiteral("TAKEOUT");
const QString OTHER = QStringLiteral("OTHER");
const QString THIRD_PAY = QStringLiteral("THIRD_PAY");
const QString POINT = QStringLiteral("POINT");
const QString TICKET = QStringLiteral("TICKET");
const QString DISCOUNT_BY_AMOUNT = QStringLiteral("DISCOUNT_BY_AMOUNT");
const QString ROUND = QStringLiteral("ROUND");
const QString ALIPAY = QStringLiteral("ALIPAY");
const QString WECHAT = QStringLiteral("WECHAT");

qint64 amountFen(const PaymentLineCreateRequest &line)
{
    return toFen(line.getAmount());
}

// Money given back on this line (its reversal line exists): 1 fen or more.
bool isRefunded(const PaymentLineCreateRequest &line)
{
    return toFen(line.getReturnAmount()) >= 1;
}

double yuan(qint64 fen)
{
    return double(fen) / 100.0;
}

} // namespace

PaymentHeadCreateRequest::PaymentHeadCreateRequest()
{
    clear();
}

PaymentHeadCreateRequest::~PaymentHeadCreateRequest() = default;

void PaymentHeadCreateRequest::clear()
{
    oddAmount = 0;
    earnedPoint = 0;
    paymentHead = PaymentHeadRecord();
    paymentLines.clear();
}

void PaymentHeadCreateRequest::setRefund()
{
    isRefund = true;
}

template<typename Matches> qint64 PaymentHeadCreateRequest::sumFen(Matches matches) const
{
    qint64 sum = 0;
    for (const auto &line : paymentLines) {
        if (matches(*line))
            sum += amountFen(*line);
    }
    return sum;
}

PaymentLineCreateRequest *PaymentHeadCreateRequest::findLineByType(const QString &type) const
{
    for (const auto &line : paymentLines) {
        if (line->getType() == type)
            return line.get();
    }
    return nullptr;
}

PaymentLineCreateRequest *PaymentHeadCreateRequest::findUnrefundedLine(const QString &method) const
{
    for (const auto &line : paymentLines) {
        if (line->getPaymentMethod() == method && amountFen(*line) >= 1 && !isRefunded(*line))
            return line.get();
    }
    return nullptr;
}

bool PaymentHeadCreateRequest::hasOrdinaryPayment() const
{
    // BANK is tested by type, so a bank payment given back still counts; a wallet payment given
    // back does not.
    for (const QString &type : { CASH, BANK, CARD, MALL }) {
        if (findLineByType(type))
            return true;
    }
    if (findUnrefundedLine(WECHAT) || findUnrefundedLine(ALIPAY))
        return true;
    return findLineByType(TAKEOUT) || findLineByType(OTHER);
}

double PaymentHeadCreateRequest::getAlipayAmount() const
{
    return yuan(sumFen(
        [](const PaymentLineCreateRequest &line) { return line.getPaymentMethod() == ALIPAY; }));
}

double PaymentHeadCreateRequest::getWechatAmount() const
{
    return yuan(sumFen(
        [](const PaymentLineCreateRequest &line) { return line.getPaymentMethod() == WECHAT; }));
}

double PaymentHeadCreateRequest::getBankPaidAmount() const
{
    return yuan(sumFen(
        [](const PaymentLineCreateRequest &line) { return line.getPaymentMethod() == BANK; }));
}

namespace {

bool isMoneyLine(const PaymentLineCreateRequest &line)
{
    const QString type = line.getType();
    return type == CASH || type == BANK || type == THIRD_PAY || type == MALL;
}

} // namespace

double PaymentHeadCreateRequest::getMoneyPaidAmount() const
{
    return yuan(sumFen(isMoneyLine));
}

qint64 PaymentHeadCreateRequest::getRemainingFen(
    bool includeRound, const QString &skipType, const QString &skipMethod) const
{
    const qint64 paid = sumFen([&](const PaymentLineCreateRequest &line) {
        const QString type = line.getType();
        if (type == ROUND && !includeRound)
            return false;
        return type != skipType && line.getPaymentMethod() != skipMethod;
    });
    const qint64 due = toFen(receivableAmount) - paid;
    if (isRefund)
        return std::min<qint64>(due, 0);
    return std::max<qint64>(due, 0);
}

QString PaymentHeadCreateRequest::getRemainingText(
    bool includeRound, const QString &skipType, const QString &skipMethod) const
{
    return formatMoney(yuan(getRemainingFen(includeRound, skipType, skipMethod)));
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
    if (line)
        paymentLines.emplace_back(line);
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::removeUnrefundedLine(const QString &method)
{
    const PaymentLineCreateRequest *found = findUnrefundedLine(method);
    paymentLines.erase(std::remove_if(paymentLines.begin(), paymentLines.end(),
                           [found](const auto &line) { return line.get() == found; }),
        paymentLines.end());
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::removeLinesByType(const QString &type)
{
    const bool allOfType = type == POINT;
    paymentLines.erase(std::remove_if(paymentLines.begin(), paymentLines.end(),
                           [&](const auto &line) {
                               if (line->getType() != type)
                                   return false;
                               // A line given back stays with its reversal line; a zero line
                               // stays for what it records (goods bought with points).
                               return allOfType || (amountFen(*line) != 0 && !isRefunded(*line));
                           }),
        paymentLines.end());
    updatePaymentTotals();
}

void PaymentHeadCreateRequest::updatePaymentTotals()
{
    qint64 total = 0, other = 0, bank = 0, card = 0, cash = 0, thirdpay = 0, ticket = 0;
    qint64 mall = 0, point = 0, takeout = 0;
    double pointUsed = 0;
    for (const auto &line : paymentLines) {
        const qint64 fen = amountFen(*line);
        total += fen;
        const QString type = line->getType();
        // Kinds of which the checkout keeps one line each take that line's amount; the last one
        // wins should there be more.
        if (type == ROUND || type == DISCOUNT_BY_AMOUNT || type == OTHER) {
            other += fen;
        } else if (type == THIRD_PAY) {
            thirdpay += fen;
        } else if (type == BANK) {
            bank += fen;
        } else if (type == CASH) {
            cash = fen;
        } else if (type == CARD) {
            card = fen;
        } else if (type == POINT) {
            point += fen;
            pointUsed += line->getPointUsed();
        } else if (type == TICKET) {
            ticket += fen;
        } else if (type == MALL) {
            mall = fen;
        } else if (type == TAKEOUT) {
            takeout = fen;
        }
    }

    paymentHead.setTotalAmount(yuan(total));
    paymentHead.setOtherAmount(yuan(other));
    paymentHead.setBankAmount(yuan(bank));
    paymentHead.setCardAmount(yuan(card));
    paymentHead.setCashAmount(yuan(cash));
    paymentHead.setDiscountAmount(0);
    paymentHead.setPointUsed(pointUsed);
    paymentHead.setThirdpayAmount(yuan(thirdpay));
    paymentHead.setTicketAmount(yuan(ticket));
    paymentHead.setMallAmount(yuan(mall));
    paymentHead.setPointAmount(yuan(point));
    paymentHead.setTakeoutAmount(yuan(takeout));

    earnedPoint = earnedPointFor(sumFen(isMoneyLine));
    paymentHead.setAddPoint(double(earnedPoint));
}

qint64 PaymentHeadCreateRequest::earnedPointFor(qint64 moneyFen) const
{
    const qint64 ruleFen = toFen(pointRuleAmount);
    // Paying with points earns no points.
    if (pointRulePoint <= 0 || ruleFen < 1 || findLineByType(POINT) || moneyFen == 0)
        return 0;
    if (pointRuleType == TimeRule) {
        // A fixed reward per purchase of at least the rule amount (1 fen short still counts); a
        // refund of such a purchase takes it back.
        const qint64 purchaseFen = moneyFen > 0 ? moneyFen : -moneyFen;
        if (purchaseFen - ruleFen < -1)
            return 0;
        return moneyFen > 0 ? pointRulePoint : -qint64(pointRulePoint);
    }
    if (pointRuleType == AmountRule) {
        // Points per whole step of money: the fen are dropped before dividing, and both divisions
        // cut toward zero, so a refund takes back no more than the sale gave.
        const qint64 wholeYuanFen = moneyFen / 100 * 100;
        return qint64(pointRulePoint) * (wholeYuanFen / ruleFen);
    }
    return 0;
}
