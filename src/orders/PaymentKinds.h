// The closed set of payment kinds, in one table: what a payment line of each kind carries ("type"
// and "paymentMethod"), the checkout button that takes it, how it takes part in a sale, which
// earlier line a new payment of it replaces, when an accepted amount is booked (in a sale, at a
// card terminal and in a refund, where it is booked below zero), and which total of the payment
// head it feeds. The sale checkout, the refund checkout, the payment aggregate and the bill summary
// all read this table; bookLine is the one way a money action books the line its dialog gave.
//
// Pure data and pure functions; any thread.
#pragma once

#include "core/Money.h"
#include "records/PaymentRecords.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class PaymentHeadCreateRequest;

// When a payment of a kind is booked and what it replaces.
struct PaymentBooking
{
    enum class Replaces {
        // Every earlier line of the type that holds money not given back (a line of 0 and a
        // refunded line with its reversal stay); POINT: every POINT line.
        AllOfType,
        // Only the earlier line of the same payment method whose money was not given back (a card
        // paid at the terminal, a wallet), so that a refunded payment keeps its reversal.
        UnrefundedOfMethod,
    };
    enum class Books {
        Always,
        NonZero, // one fen or more either way
        Positive, // above zero
    };

    Replaces replaces = Replaces::AllOfType;
    Books books = Books::Always;
    // A refund: the amount given back is booked below zero.
    bool negated = false;
    // Booked only on a capital account (its "capitalAccountId" reads as a non-zero number).
    bool needsAccount = false;
    // The earlier lines go only when the new one is booked (rounding); otherwise they go either
    // way, so that an accepted 0 clears the kind.
    bool replacesOnlyWhenBooked = false;
};

struct PaymentKind
{
    enum class Id {
        Bank,
        Cash,
        Card,
        Takeout,
        Alipay,
        Wechat,
        Mall,
        Other,
        Point,
        Ticket,
        Discount,
        Round
    };
    enum class Role {
        Money, // ordinary: booked after the discount-like kinds, which it then blocks
        DiscountLike, // must come before any money
        Rounding, // the cash rounding
    };
    // The total of the payment head a kind's lines feed.
    enum class HeadTotal { Bank, Cash, Card, Mall, Takeout, Other, Thirdpay, Ticket, Point };

    Id id;
    QString type; // "type" of its lines
    QString method; // "paymentMethod" of its lines
    QString button; // its checkout button; empty for the kinds without one
    QString name; // as cashiers call it (the button's picture is named after it)
    Role role;
    // Still counts as money taken once given back (a refunded card payment does, a refunded wallet
    // payment does not).
    bool countsWhenRefunded;
    // The money points are earned on; finishing wants its lines on a capital account.
    bool earnsPoints;
    HeadTotal headTotal;
    // The head total is the last line's amount (the kinds that hold one line), else the sum.
    bool headTotalFromLastLine;
    // The button shows the sum of the method's lines (a payment and its reversal cancel), else
    // the amount of the first line of the type.
    bool buttonShowsMethodSum;
    PaymentBooking sale;
    // A card payment taken at a card terminal books by these rules instead.
    std::optional<PaymentBooking> atTerminal;
    // The refund checkout pays back with it; none: not offered there.
    std::optional<PaymentBooking> refund;
    // The wallets: the scan dialog's number for it (1 Alipay, 2 WeChat) and its icon.
    int walletPayWay;
    QString walletIcon;

    bool isWallet() const { return walletPayWay != 0; }
};

namespace PaymentKinds {

// Every kind: first those with a checkout button, in the order of the checkout's button grid,
// then the discount-like kinds and the rounding.
const QVector<PaymentKind> &all();
const PaymentKind &get(PaymentKind::Id id);
// The first kind of the type (for "THIRD_PAY" the Alipay wallet); null for a type the till does
// not know.
const PaymentKind *ofType(const QString &type);
// The kind of a line: its type, and for "THIRD_PAY" its payment method; null when unknown.
const PaymentKind *ofLine(const PaymentLineCreateRequest &line);
// The kind of a checkout button; null for any other name.
const PaymentKind *ofButton(const QString &objectName);
// The wallet of the scan dialog's number (1 Alipay, 2 WeChat), or of a payment method; null
// otherwise.
const PaymentKind *wallet(int payWay);
const PaymentKind *wallet(const QString &method);
// The other wallet.
const PaymentKind &otherWallet(const PaymentKind &wallet);
// The checkout's payment buttons in grid order.
QStringList buttonNames();
// The payment methods that go with a type ("THIRD_PAY": "ALIPAY", "WECHAT"; the discount-like
// kinds and the rounding: "NONE"); empty for a type the till does not know.
QStringList methodsOfType(const QString &type);

// Whether an amount passes the booking's threshold.
bool books(const PaymentBooking &booking, Money amount);

} // namespace PaymentKinds

// Books the line a money action's dialog gave (or built for it): the kind's earlier line goes as
// the booking says, and the line is added when its amount passes the booking's threshold (and it
// names a capital account where that is needed), negated in a refund. The aggregate owns an added
// line. True when the line was added.
bool bookLine(PaymentHeadCreateRequest &payment, const PaymentKind &kind,
    const PaymentBooking &booking, std::unique_ptr<PaymentLineCreateRequest> line);
