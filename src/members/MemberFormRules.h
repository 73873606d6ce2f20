// The member form's rules that need no widgets: the checks of a save, the deposit and its limit,
// the points and gift of a first recharge, and how a recharge reply is judged. The form reads its
// fields into MemberFormFields and shows what these functions answer; the tests drive them
// directly.
#pragma once

#include "core/Money.h"
#include "records/MemberRecords.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>

// The fields of the member form a save checks, as the cashier left them.
struct MemberFormFields
{
    QString name;
    int levelIndex = 0; // 0 is the caption
    int sourceIndex = 0;
    QString deposit; // yuan, as typed
    QString mail;
    QString phone;
    bool cardBox = false; // "开会员卡" checked
    bool memberCardOpen = false; // the member's card is open already
    bool memberStored = false; // the member has a non-zero id
    QString cardNumber;
    bool certificateRowShown = false;
    int certificateIndex = 0;
    QString certificateNumber;

    // What else a save sends. Ids are the chosen records' "id" texts (empty for a caption).
    QString levelId;
    QString sourceTypeId;
    QString vocationId;
    bool cash = true;
    bool bank = false;
    bool invoiced = false;
    bool male = false;
    bool female = false;
    bool lunar = false;
    QString paperType; // the chosen certificate type's code; empty for the caption
    QString birthYear;
    QString birthMonth;
    QString birthDay;
    QString remark;
    bool countryChosen = true;
    QString provinceId; // decimal; empty for the caption
    QString provinceName;
    QString cityId;
    QString cityName;
    QString districtId;
    QString districtName;
    QString address;
    bool passwordBox = false; // "启用交易密码" checked
    QString password; // as typed
};

namespace MemberFormRules {

// The deposit above which a member card cannot be loaded in one go.
constexpr Money DEPOSIT_LIMIT = Money::fromFen(100000000);

// The text is a non-zero unsigned decimal number (a record id the cloud handed out).
bool isNonZeroId(const QString &text);

// A rule the deposit and points are worked out with: a non-zero id and a step of at least one
// fen. A rule with a zero step counts as no rule (it would divide by zero).
bool isUsableRule(const RechargeRule &rule);

// The deposit text as an amount: nothing when it is not a plain decimal (an empty text too).
std::optional<Money> readDeposit(const QString &text);
// The deposit text is above the limit (also when it is a number too large for an amount).
bool isAboveLimit(const QString &depositText);

// The first check of a save that fails, as its message; nothing when the form may be saved.
// An empty deposit of a new member with the card box checked becomes "0" in fields.deposit.
std::optional<QString> check(MemberFormFields &fields, const RechargeRule &rule);

// A birth month or day of one character gets its leading zero ("7" is "07"); any other text stays.
QString padMonthOrDay(const QString &text);
// The birth month and day of an 18-character identity number (positions 10 and 12, two each);
// nothing for any other text.
std::optional<std::pair<QString, QString>> birthMonthAndDay(const QString &certificateNumber);

// The points of a first recharge as the request and the message write them ("30"); "0" without
// a usable rule.
QString rechargePoints(Money deposit, const RechargeRule &rule);
// The gift of a first recharge in whole yuan (fen below a yuan dropped); nothing when the rule
// has no gift above 0 or no step of at least one fen.
std::optional<Money> rechargeGift(Money deposit, const RechargeRule &rule);

// What the cloud did with a recharge. A recharge carries nothing that identifies it, so an
// unknown outcome is never sent again: the cashier checks the member's balance.
enum class RechargeOutcome { Booked, Refused, Unknown };
// code is POS_Http's result (0 success, -1 the cloud's refusal, anything else a network code or
// the closed waiting dialog); a refusal counts only with a JSON reply.
RechargeOutcome judgeRecharge(int code, const QByteArray &replyBytes);

// Where the form's frame lies in the full-screen form of the given size: 0.95 of each side plus 50
// pixels, centred. Under 1000 pixels that would pass the screen's edge and cut the frame's buttons,
// so there the side keeps the screen's whole length.
QRect frameGeometry(const QSize &form);

// The messages of a recharge whose outcome is unknown, and the save's message texts.
extern const QString RECHARGE_UNKNOWN_TEXT;

} // namespace MemberFormRules
