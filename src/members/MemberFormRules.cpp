/*
 * Checks and derives values for the member form and the top-up. check walks the form fields in a
 * fixed order and returns the first failing rule's message, filling in a zero deposit on the way;
 * the recharge helpers turn a deposit and the shop's recharge rule into points and a gift,
 * judgeRecharge sorts a top-up reply, and frameGeometry centres the form's frame.
 */
#include "members/MemberFormRules.h"

#include "core/emailaddress.h"
#include "members/MemberRechargeRules.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegExp>
#include <algorithm>
#include <cmath>

namespace MemberFormRules {

const QString RECHARGE_UNKNOWN_TEXT
    = QStringLiteral("会员充值结果未知: 充值可能已经入账,请先查询会员余额,不要重复充值");

namespace {

const QString FORMAT_ERROR = QStringLiteral("充值金额输入格式错误");

bool matchesInFull(const QString &pattern, const QString &text)
{
    QRegExp expression(pattern, Qt::CaseSensitive);
    return expression.exactMatch(text);
}

} // namespace

bool isNonZeroId(const QString &text)
{
    bool ok = false;
    // Base 10: "00012" counts as 12 and so as non-zero, while "0", "" or "abc" do not.
    const qulonglong number = text.toULongLong(&ok, 10);
    return ok && number != 0;
}

bool isUsableRule(const RechargeRule &rule)
{
    // A rule needs a numeric non-zero id and a step of at least one fen.
    return rule.hasId() && isNonZeroId(rule.getId()) && rule.getAmount().fen() >= 1;
}

std::optional<Money> readDeposit(const QString &text)
{
    return Money::parse(text);
}

bool isAboveLimit(const QString &depositText)
{
    if (const std::optional<Money> deposit = readDeposit(depositText))
        return *deposit > DEPOSIT_LIMIT;
    // A decimal too long for an amount is still a number, and far above the limit.
    bool ok = false;
    const double value = depositText.trimmed().toDouble(&ok);
    // Text that is no number at all is not above the limit here.
    return ok && value > DEPOSIT_LIMIT.toYuan();
}

std::optional<QString> check(MemberFormFields &fields, const RechargeRule &rule)
{
    if (fields.name.isEmpty())
        return QStringLiteral("用户名未填写！");
    if (fields.levelIndex <= 0)
        return QStringLiteral("用户级别未选择！");
    if (fields.sourceIndex <= 0)
        return QStringLiteral("来源类型未选择！");
    if (isAboveLimit(fields.deposit))
        return MemberRechargeRules::ABOVE_LIMIT_TEXT;
    // A negative deposit would take money off the card. With the card box unchecked no balance
    // is sent and nothing below zero is booked, so what was left in the field does not stop the
    // save.
    if (const std::optional<Money> deposit = readDeposit(fields.deposit);
        fields.cardBox && deposit && deposit->isNegative())
        return FORMAT_ERROR;

    if (fields.mail.isEmpty() && fields.phone.isEmpty())
        return QStringLiteral("邮箱或者手机未填写！");
    if (!fields.mail.isEmpty() && !isEmailAddress(fields.mail))
        return QStringLiteral("邮箱格式错误！");
    // A phone must be exactly 11 digits, the first being 1.
    if (!fields.phone.isEmpty() && !matchesInFull(QStringLiteral("^[1][0-9]{10}$"), fields.phone))
        return QStringLiteral("手机格式错误！");

    // The card rules apply only when the card box is checked and the card is not already open.
    if (fields.cardBox && !fields.memberCardOpen) {
        if (fields.cardNumber.isEmpty())
            return QStringLiteral("卡号未填写！");
        if (fields.deposit.isEmpty() && !fields.memberStored)
            fields.deposit = QStringLiteral("0");
        const std::optional<Money> deposit = readDeposit(fields.deposit);
        if (deposit && isUsableRule(rule)) {
            const qint64 step = rule.getAmount().fen();
            // E.g. step 10000 fen and deposit "250": 25000 % 10000 leaves 5000, so the message
            // asks for multiples of 100.
            if (deposit->fen() % step != 0)
                return QStringLiteral("充值金额必须是%1的整数倍").arg(step / 100);
        }
        // Unparseable text fails here, but an empty deposit left for a stored member passes.
        if (!deposit && !fields.deposit.isEmpty())
            return FORMAT_ERROR;
    }

    if (fields.certificateRowShown && fields.certificateIndex > 0
        && fields.certificateNumber.isEmpty())
        return QStringLiteral("证件号码未填写！");
    return std::nullopt;
}

QString padMonthOrDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // " 5 " gives "05"; any other length returns the text as given, blanks included.
    return trimmed.size() == 1 ? QStringLiteral("0%1").arg(trimmed) : text;
}

std::optional<std::pair<QString, QString>> birthMonthAndDay(const QString &certificateNumber)
{
    const QString number = certificateNumber.trimmed();
    if (number.size() != 18)
        return std::nullopt;
    // Index 10 and 12 of the 18 characters give two two-character parts, not checked to be digits.
    return std::make_pair(number.mid(10, 2), number.mid(12, 2));
}

QString rechargePoints(Money deposit, const RechargeRule &rule)
{
    if (!isUsableRule(rule) || !rule.hasAmount())
        return QStringLiteral("0");
    // E.g. deposit 12000 fen, 3 points per step of 10000 fen: 3.6, written as "4".
    const double points = double(deposit.fen()) * rule.getPoint() / double(rule.getAmount().fen());
    return QString::number(points, 'f', 0);
}

std::optional<Money> rechargeGift(Money deposit, const RechargeRule &rule)
{
    if (!rule.hasGiftAmount())
        return std::nullopt;
    const qint64 gift = rule.getGiftAmount().fen();
    const qint64 step = rule.getAmount().fen();
    if (gift <= 0 || step <= 0)
        return std::nullopt;
    const qint64 count = deposit.fen() / step;
    // Whole yuan: the fen below a yuan are not given.
    return Money::fromFen(gift * count / 100 * 100);
}

RechargeOutcome judgeRecharge(int code, const QByteArray &replyBytes)
{
    // Code 0 is booked; -1 with a JSON reply is a refusal; anything else, a non-JSON -1 included,
    // is unknown.
    if (code == 0)
        return RechargeOutcome::Booked;
    if (code == -1) {
        QJsonParseError parse;
        QJsonDocument::fromJson(replyBytes, &parse);
        // A page that is not JSON (a proxy's) says nothing about the booking.
        if (parse.error == QJsonParseError::NoError)
            return RechargeOutcome::Refused;
    }
    return RechargeOutcome::Unknown;
}

QRect frameGeometry(const QSize &form)
{
    // E.g. a 2000x1000 form gets a 1950x1000 frame at (25, 0): the 50 added keeps smaller sides
    // whole, as 0.95x1000+50 is 1000.
    const int width = std::min(int(0.95 * form.width() + 50), form.width());
    const int height = std::min(int(0.95 * form.height() + 50), form.height());
    return QRect((form.width() - width) / 2, (form.height() - height) / 2, width, height);
}

} // namespace MemberFormRules
