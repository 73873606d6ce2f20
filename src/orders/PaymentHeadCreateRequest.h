// The payment aggregate of one checkout: the payment lines collected so far, the payment head
// record with the totals per kind, and the rules every payment action asks about (what is still
// due, which kinds are used, which wallet payment may still be given back, the points earned).
//
// Widget-free, no database, no network; usable from any thread (one thread per object). Every
// amount is Money, so sums of many lines neither drift nor wrap.
#pragma once

#include "core/Money.h"
#include "records/PaymentRecords.h"

#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class PaymentHeadCreateRequest
{
public:
    PaymentHeadCreateRequest();
    ~PaymentHeadCreateRequest();
    // Owns its lines; held by value in its dialog and never copied.
    PaymentHeadCreateRequest(const PaymentHeadCreateRequest &) = delete;
    PaymentHeadCreateRequest &operator=(const PaymentHeadCreateRequest &) = delete;

    // Deletes every line, empties the head record and zeroes oddAmount and earnedPoint. The
    // receivable amount, the refund flag and the point rule stay: pay-again starts over on the
    // same order.
    void clear();
    // Refund checkout: the remaining amount is then zero or negative.
    void setRefund();

    // Queries; none changes the aggregate. Lines returned as pointers stay owned here.
    // The first line whose "type" is type, or null.
    PaymentLineCreateRequest *findLineByType(const QString &type) const;
    // The first line of the payment method with money taken (amount 1 fen or more) and not given
    // back ("returnAmount" below 1 fen), or null.
    PaymentLineCreateRequest *findUnrefundedLine(const QString &method) const;
    // A money payment is in: a CASH, BANK, CARD or MALL line (refunded or not), an unrefunded
    // WECHAT or ALIPAY line, or a TAKEOUT or OTHER line. Discount-like kinds must come first.
    bool hasOrdinaryPayment() const;
    // Sums of "amount" over the lines of the payment method: a payment and its reversal cancel.
    Money getMethodAmount(const QString &method) const;
    Money getAlipayAmount() const;
    Money getWechatAmount() const;
    Money getBankPaidAmount() const;
    // Sum of "amount" over the CASH, BANK, THIRD_PAY and MALL lines: the money points are earned
    // on.
    Money getMoneyPaidAmount() const;
    // What is still due (in whole fen, as every amount): the receivable minus the lines, leaving
    // out ROUND lines unless includeRound, lines whose "type" equals skipType and lines whose
    // "paymentMethod" equals skipMethod (plain text equality: an empty text leaves out the lines
    // without that field). A sale never goes below 0, a refund never above 0.
    Money getRemainingFen(
        bool includeRound, const QString &skipType, const QString &skipMethod) const;
    // The same as the label shows it, two decimals, e.g. "-30.00".
    QString getRemainingText(
        bool includeRound, const QString &skipType, const QString &skipMethod) const;
    // Copies of the lines, in the order they were added.
    QVector<PaymentLineCreateRequest> getPaymentLines() const;
    // The line pointers in order; the lines stay owned by the aggregate.
    QVector<PaymentLineCreateRequest *> getPaymentLinePtrs() const;

    // Changes; each recomputes the totals at its end.
    // Takes ownership of line and appends it (a null line adds nothing).
    void addPaymentLine(PaymentLineCreateRequest *line);
    // Deletes the line findUnrefundedLine(method) names, if any: only that first one.
    void removeUnrefundedLine(const QString &method);
    // "POINT": deletes every POINT line. Any other type: deletes its lines with a non-zero amount
    // that were not given back; zero-amount and refunded lines stay.
    void removeLinesByType(const QString &type);
    // Recomputes the head's totals and earnedPoint from the lines and the point rule. Callers that
    // change a line in place run it themselves.
    void updatePaymentTotals();

    // Point rule kinds (pointRuleType).
    enum PointRule { NoPointRule = 0, AmountRule = 1, TimeRule = 2 };

    bool isRefund = false;
    Money oddAmount; // change given on the cash payment; uploaded as "oddAmount"
    Money receivableAmount; // what this checkout collects; negative in a refund
    qint64 earnedPoint = 0; // derived: set by updatePaymentTotals
    int pointRuleType = NoPointRule;
    Money pointRuleAmount; // per step (AMOUNT) or the least purchase (TIME)
    int pointRulePoint = 0; // points per step (AMOUNT) or per purchase (TIME)
    // Derived totals, uploaded as "paymentHeadCreateRequest". A caller may add keys after the
    // last change (a return's "addPoint"); the next change recomputes them.
    PaymentHeadRecord paymentHead;

private:
    qint64 earnedPointFor(Money money) const;
    template<typename Matches> Money sum(Matches matches) const;

    std::vector<std::unique_ptr<PaymentLineCreateRequest>> paymentLines;
};
