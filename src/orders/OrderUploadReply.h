// The upload of a stored POS_ORDER row to the cloud ("api.pos.retail.posSyncOrder.create") and the
// cloud's answer to it, judged in one place for every part of the till that uploads such a row:
// the sales screen's upload queue (sales without a member, returns, takeaway orders left to it),
// the checkout finishing a member sale and the takeaway link storing a platform's order.
#pragma once

#include <QByteArray>
#include <QString>

namespace OrderUploadReply {

// The cloud method a stored order is uploaded with.
extern const QString METHOD; // "api.pos.retail.posSyncOrder.create"

// The cloud's refusal of an order it holds already: the order is in the cloud.
extern const QString ALREADY_SYNCED; // "数据已经同步完成"

// Failed attempts after which a row is no longer sent by the timer or the checkout hand-over:
// only the manual upload and the close question send it again.
constexpr int AUTOMATIC_ATTEMPTS = 3;

enum class Verdict {
    Accepted, // the cloud took the order: its reply carries the cloud's order id
    AlreadySynced, // the cloud holds the order already ("数据已经同步完成")
    Refused, // the cloud refused the order
    Unknown, // no answer of the cloud's: the order may or may not have been taken
};

// What an answer of the cloud's means that is neither an error reply nor carries a usable order
// id (an empty object, a short or zero id, JSON that is not an object). The two uploaders differ
// on purpose:
enum class WithoutOrderId {
    // The background queue counts it as a failed attempt (and sends the order to the cloud log),
    // so that a cloud that keeps answering so does not have the row sent without end.
    IsRefusal,
    // An upload a person waits for (finishing, a takeaway order) keeps the stored row and sends it
    // again under the same "referenceId": deleting a paid order on such an answer could lose it.
    IsUnknown,
};

struct Judgement
{
    Verdict verdict = Verdict::Unknown;
    // The cloud answered without an error and without a usable order id (then Refused or Unknown
    // as the caller asked).
    bool withoutOrderId = false;
    // The cloud's message of an error reply; empty otherwise.
    QString message;

    // The order is in the cloud: the row is marked uploaded.
    bool uploaded() const
    {
        return verdict == Verdict::Accepted || verdict == Verdict::AlreadySynced;
    }
};

// Judges the reply of one upload call. resultCode is POS_Http's result code of the call (0, -1 or
// a network error code; a network error, a time-out or a closed waiting dialog is no answer),
// reply the reply's bytes as the call gives them (after unwrapping). Text that is not JSON is no
// answer either. An error reply (an object with "errors" entries or a "code") is a refusal, unless
// its message, the "message" beside the "code" or else that of the first "errors" entry, is
// ALREADY_SYNCED. Any other answer is an acceptance when its "id" is the cloud's order id: a text
// of at least six characters that reads as a non-zero unsigned decimal number.
Judgement judge(int resultCode, const QByteArray &reply, WithoutOrderId withoutOrderId);

} // namespace OrderUploadReply
