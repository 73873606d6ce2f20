/*
 * Confirms a cart return in a fixed order. checkOriginal vets the whole-order inputs,
 * completedHead copies them and the remarks into the head, the refund payment is built, and
 * WholeOrderReturn stores and prints. A refusal at any step shows a hint and returns false before
 * anything is stored.
 */
#include "history/CartReturn.h"

#include "core/clock.h"
#include "dialogs/POS_Dlg_Message.h"
#include "history/WholeOrderReturn.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "session/PosSession.h"

#include <optional>

namespace CartReturn {

const QString DATE_REFUSAL = QStringLiteral("请先选择原单日期,原单日期限定在一年内!");
const QString AMOUNT_REFUSAL = QStringLiteral("请先输入原单金额!");

namespace {

const QString ALL = QStringLiteral("ALL");

void hint(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Yes, true);
}

// The typed amount as money; none for a text that holds no number (empty, a lone sign or point).
std::optional<Money> originalAmount(const QString &text)
{
    return Money::parse(text.trimmed());
}

} // namespace

QString checkOriginal(const QString &returnType, const Inputs &inputs, const QDate &today)
{
    // Only a whole-order return carries the original sale's date and amount.
    if (returnType != ALL)
        return QString();
    // The start value (1900) is no choice; a sale cannot be later than today nor older than a
    // year.
    const qint64 daysAgo = inputs.originalDate.daysTo(today);
    // daysTo on an invalid date gives 0, so validity needs its own check. A sale 366 days back
    // gives 366 and is refused; one from today gives 0 and passes.
    if (!inputs.originalDate.isValid() || inputs.originalDate.year() == 1900 || daysAgo < 0
        || daysAgo > 365)
        return DATE_REFUSAL;
    if (!originalAmount(inputs.originalAmount))
        return AMOUNT_REFUSAL;
    return QString();
}

OrderHeadCreateRequest completedHead(OrderHeadCreateRequest head, const Inputs &inputs)
{
    if (head.getReturnType() == ALL) {
        head.setOriginalOrderTime(inputs.originalDate.toString(QStringLiteral("yyyy-MM-dd")));
        // value_or covers callers that skip checkOriginal; after confirm's check, the amount of an
        // "ALL" return is always present.
        head.setOriginalRevenueAmount(originalAmount(inputs.originalAmount).value_or(Money()));
    }
    if (!inputs.remarks.trimmed().isEmpty())
        head.setSummary(inputs.remarks);
    return head;
}

bool confirm(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const QVector<PaymentLineCreateRequest> &refunds, const Inputs &inputs)
{
    const QString refusal = checkOriginal(head.getReturnType(), inputs, PosClock::now().date());
    if (!refusal.isEmpty()) {
        hint(refusal);
        return false;
    }
    const OrderHeadCreateRequest completed = completedHead(head, inputs);

    PaymentHeadCreateRequest payment;
    const PosSession &session = PosSession::current();
    // When the shop allows several refund types, the lines collected at checkout are copied in.
    // Otherwise a single cash line refunds the completed head's revenue amount.
    if (session.getPosDetail().getSetting().getEnableMoreTypeReturnAmount()) {
        for (const PaymentLineCreateRequest &line : refunds)
            payment.addPaymentLine(new PaymentLineCreateRequest(line));
    } else {
        const QString noAccount
            = WholeOrderReturn::addCashRefund(payment, completed.getRevenueAmount());
        if (!noAccount.isEmpty()) {
            hint(noAccount);
            return false;
        }
    }
    return WholeOrderReturn::storeAndPrint(completed, lines, payment);
}

} // namespace CartReturn
