// The top-up of a member's stored value without widgets: reading the amount typed, the points
// preview, the bonus of the shop's recharge rule, the tenders and the capital accounts they book
// to, the request the cloud books, and how its reply is judged. The recharge dialog shows what
// these answer; the tests drive them directly.
//
// Every amount comes from one reading of the typed text in whole fen. A rule counts only with a
// non-zero id and a step of at least one whole yuan: points and the multiple check work in whole
// yuan, and a smaller step would divide by zero.
#pragma once

#include "core/Money.h"
#include "records/MemberRecords.h"
#include "records/MemberRequests.h"
#include "records/TerminalRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace MemberRechargeRules {

extern const QString ABOVE_LIMIT_TEXT; // above one million yuan: refused before anything else
extern const QString BAD_AMOUNT_TEXT;
extern const QString NO_ACCOUNT_TEXT; // a tender without its capital account

// The typed text as an amount: a plain decimal with at most two decimals (blanks around it
// ignored); nothing otherwise.
std::optional<Money> readAmount(const QString &text);

// The rule's step in whole yuan; nothing when the rule counts as no rule.
std::optional<qint64> wholeYuanStep(const RechargeRule &rule);

// The points an amount earns as the dialog shows and sends them: whole steps of whole yuan times
// the rule's whole points; "0" without a rule or without the rule's "point".
QString points(Money amount, const RechargeRule &rule);
// The preview for a text the cashier typed; nothing when the text is no amount (the preview
// keeps what it showed).
std::optional<QString> previewPoints(const QString &text, const RechargeRule &rule);

// The bonus stored value: whole yuan per whole step of the rule (fen below a yuan dropped);
// nothing without a rule or without a bonus above 0.
std::optional<Money> gift(Money amount, const RechargeRule &rule);

// What a press of the submit button may recharge.
struct AmountCheck
{
    std::optional<Money> amount; // set when it may be recharged
    QString refusal; // the message otherwise
    bool aboveLimit = false; // refused before the dialog is disabled
};
AmountCheck checkAmount(const QString &text, const RechargeRule &rule);

// The tenders, in the order the dialog offers them.
enum class Tender { Cash, Bank, WeChat, Alipay };

struct TenderInfo
{
    QString payMethod; // "payMethod" of the request
    QString accountType; // "capitalAccountType"
    QString accountCode; // the bank code of the account; empty: any
    QString rechargeType; // what the slip names the tender
    QString walletName; // "微信支付" or "支付宝支付"; empty for cash and card
    QString walletIcon; // the wallet's icon (a resource path) beside its refund messages
    int payWay = 0; // the wallet dialog's pay way (1 Alipay, 2 WeChat); 0 for cash and card
};
const TenderInfo &tenderInfo(Tender tender);

// The capital account id the tender books to; nothing when a card or wallet tender has none
// (cash goes ahead with an empty id: the shop may keep no cash account).
std::optional<QString> capitalAccountId(const PosDetail &detail, Tender tender);

// Everything one recharge books.
struct RechargeEntries
{
    QString memberId;
    Money amount;
    QString points;
    QString dateId; // "yyyyMMdd"
    QString shiftType;
    std::optional<Money> gift;
    Tender tender = Tender::Cash;
    QString capitalAccountId;
    QString paymentTransactionId; // the terminal's trace or the wallet's order number; may be empty
    bool invoiced = false;
    QString shopId;
    QString remark; // plain text as typed; sent only when not blank
};
MembershipNewRechargeRequest request(const RechargeEntries &entries);

// What the cloud did with a recharge. It carries nothing that identifies it, so an unknown
// outcome is never sent again by the till, nor is the payment given back: it may be booked.
enum class Outcome {
    Booked, // result 0 with a usable "rechargeId"
    Refused, // the cloud refused it with a JSON reply: nothing was booked
    Unknown // no answer, a closed waiting dialog, an HTTP error, a reply that is not JSON, or 0
            // without a usable "rechargeId"
};
// code is POS_Http's result; response the reply object of a success.
Outcome judge(int code, const QByteArray &replyBytes, const QJsonObject &response);

// The log line of an unknown outcome: the member's id, the amount in fen, the tender and the
// payment's transaction id; nothing that names the member.
QString unknownLogLine(const RechargeEntries &entries);

} // namespace MemberRechargeRules
