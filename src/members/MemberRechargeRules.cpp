/*
 * Turns the typed amount text into whole fen once and derives everything else from that. The
 * points and the gift both follow the rule's whole-yuan step, and checkAmount applies the refusals
 * in a fixed order. tenderInfo feeds both the capital-account lookup and the request. judge maps
 * the cloud's reply to three outcomes and treats every doubt as Unknown, so the caller neither
 * sends a recharge again nor gives a payment back.
 */
#include "members/MemberRechargeRules.h"

#include "members/MemberFormRules.h"
#include "orders/paymentmethod.h"

namespace MemberRechargeRules {

const QString ABOVE_LIMIT_TEXT = QStringLiteral("充值金额不能大于1000000,请重新输入\n");
const QString BAD_AMOUNT_TEXT = QStringLiteral("请填写正确的充值金额！");
const QString NO_ACCOUNT_TEXT = QStringLiteral("没有相关资金账户！\n ");

std::optional<Money> readAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blanks are cut before the decimals are counted, so " 12.50 " passes; "12.345" has its point
    // at index 2 in six characters, 6 - 2 - 1 = 3 decimals, and is refused.
    const int point = trimmed.indexOf(QLatin1Char('.'));
    // A third decimal is not a sum of money; rounding it would book what was not typed.
    if (point >= 0 && trimmed.size() - point - 1 > 2)
        return std::nullopt;
    return Money::parse(trimmed);
}

std::optional<qint64> wholeYuanStep(const RechargeRule &rule)
{
    // A rule without an id, or with a zero id, counts as no rule even when it carries an amount.
    if (!rule.hasId() || !MemberFormRules::isNonZeroId(rule.getId()))
        return std::nullopt;
    // Fen below a yuan are dropped: a step of 150.50 yuan gives 150, and one of 0.50 yuan gives 0,
    // which is refused next so no caller divides by zero.
    const qint64 step = rule.getAmount().fen() / 100;
    if (step <= 0)
        return std::nullopt;
    return step;
}

QString points(Money amount, const RechargeRule &rule)
{
    const std::optional<qint64> step = wholeYuanStep(rule);
    if (!step || !rule.hasPoint())
        return QStringLiteral("0");
    // Both divisions truncate: 250.50 yuan with a step of 100 and 5 points gives 25050 / 100 =
    // 250, 250 / 100 = 2 steps, so "10".
    const qint64 steps = (amount.fen() / 100) / *step;
    return QString::number(steps * qint64(rule.getPoint()));
}

std::optional<QString> previewPoints(const QString &text, const RechargeRule &rule)
{
    const std::optional<Money> amount = readAmount(text);
    if (!amount)
        return std::nullopt;
    return points(*amount, rule);
}

std::optional<Money> gift(Money amount, const RechargeRule &rule)
{
    // This is the same step test points uses, so a rule too small to step gives neither points nor
    // a gift; rechargeGift alone decides the bonus.
    if (!wholeYuanStep(rule))
        return std::nullopt;
    return MemberFormRules::rechargeGift(amount, rule);
}

AmountCheck checkAmount(const QString &text, const RechargeRule &rule)
{
    AmountCheck check;
    // The limit is checked on the raw text before it is parsed, so an amount above it gets that
    // message even when it also has too many decimals.
    if (MemberFormRules::isAboveLimit(text)) {
        check.refusal = ABOVE_LIMIT_TEXT;
        check.aboveLimit = true;
        return check;
    }
    const std::optional<Money> amount = readAmount(text);
    if (!amount || !amount->isPositive()) {
        check.refusal = BAD_AMOUNT_TEXT;
        return check;
    }
    // The multiple is of the truncated whole-yuan step: with a step of 100, 250 yuan is 25000 fen
    // and 25000 % 10000 = 5000, so it is refused; a step of 150.50 asks for multiples of 150.
    if (const std::optional<qint64> step = wholeYuanStep(rule);
        step && amount->fen() % (*step * 100) != 0) {
        check.refusal = QStringLiteral("充值金额必须是%1的整数倍").arg(*step);
        return check;
    }
    check.amount = amount;
    return check;
}

const TenderInfo &tenderInfo(Tender tender)
{
    static const TenderInfo cash { QStringLiteral("CASH"), QStringLiteral("CASH"), QString(),
        QStringLiteral("现金"), QString(), QString(), 0 };
    static const TenderInfo bank { QStringLiteral("BANK"), QStringLiteral("BANK"), QString(),
        QStringLiteral("银行卡"), QString(), QString(), 0 };
    static const TenderInfo weChat { QStringLiteral("WECHAT"), QStringLiteral("THIRD_PAY"),
        QStringLiteral("WECHAT"), QStringLiteral("微信"), QStringLiteral("微信支付"),
        QStringLiteral(":/POS/Resource/icon_wechat.png"), 2 };
    static const TenderInfo alipay { QStringLiteral("ALIPAY"), QStringLiteral("THIRD_PAY"),
        QStringLiteral("ALIPAY"), QStringLiteral("支付宝"), QStringLiteral("支付宝支付"),
        QStringLiteral(":/POS/Resource/icon_alipay.png"), 1 };
    switch (tender) {
    case Tender::Cash:
        return cash;
    case Tender::Bank:
        return bank;
    case Tender::WeChat:
        return weChat;
    case Tender::Alipay:
        return alipay;
    }
    // Reached only for a value outside the four enumerators, which falls back to cash.
    return cash;
}

std::optional<QString> capitalAccountId(const PosDetail &detail, Tender tender)
{
    const TenderInfo &info = tenderInfo(tender);
    const CapitalAccount account = findPaymentMethod(detail, info.accountType, info.accountCode);
    const QString id = account.getCapitalAccountId();
    // An empty id means no account matched; only card and wallet tenders are stopped by it.
    if (tender != Tender::Cash && id.isEmpty())
        return std::nullopt;
    return id;
}

MembershipNewRechargeRequest request(const RechargeEntries &entries)
{
    const TenderInfo &info = tenderInfo(entries.tender);
    MembershipNewRechargeRequest request;
    request.setMemberId(entries.memberId);
    request.setCurrencyCode(QStringLiteral("CNY"));
    request.setAmount(entries.amount);
    request.setPoint(entries.points);
    request.setDateId(entries.dateId);
    request.setShiftType(entries.shiftType);
    // Optional keys are left out rather than sent empty: the gift when there is none, the
    // transaction id when the payment gave none, and the summary when the remark is blank. A
    // remark that is sent keeps its surrounding blanks.
    if (entries.gift)
        request.setGiftAmount(*entries.gift);
    request.setPayMethod(info.payMethod);
    request.setCapitalAccountId(entries.capitalAccountId);
    request.setCapitalAccountType(info.accountType);
    if (!entries.paymentTransactionId.isEmpty())
        request.setPaymentTransactionId(entries.paymentTransactionId);
    request.setIsInvoiced(entries.invoiced);
    request.setShopId(entries.shopId);
    if (!entries.remark.trimmed().isEmpty())
        request.setSummary(entries.remark);
    return request;
}

Outcome judge(int code, const QByteArray &replyBytes, const QJsonObject &response)
{
    // A result of 0 alone is not enough: only a string "rechargeId" that is a non-zero id proves
    // the booking.
    if (code == 0) {
        const QJsonValue id = response.value(QStringLiteral("rechargeId"));
        return id.isString() && MemberFormRules::isNonZeroId(id.toString()) ? Outcome::Booked
                                                                            : Outcome::Unknown;
    }
    // Only a refusal from judgeRecharge means nothing was booked; any other verdict for a non-zero
    // code, its booked one included, becomes Unknown.
    switch (MemberFormRules::judgeRecharge(code, replyBytes)) {
    case MemberFormRules::RechargeOutcome::Refused:
        return Outcome::Refused;
    default:
        return Outcome::Unknown;
    }
}

QString unknownLogLine(const RechargeEntries &entries)
{
    // The two-string arg fills %3 and %4 in one pass, so a transaction id that contains a percent
    // sign is not read as a placeholder.
    return QStringLiteral(
        "会员充值结果未知: memberId=%1 fen=%2 payMethod=%3 paymentTransactionId=%4")
        .arg(entries.memberId)
        .arg(entries.amount.fen())
        .arg(tenderInfo(entries.tender).payMethod, entries.paymentTransactionId);
}

} // namespace MemberRechargeRules
