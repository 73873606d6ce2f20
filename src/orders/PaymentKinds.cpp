/*
 * Builds the payment-kind table once, on first use, from helpers that fill in the defaults shared
 * by money kinds, wallets and discount-like kinds, then tunes each money kind's points, terminal
 * and refund rules. Every lookup walks that table in order and returns the first match, so table
 * order settles ties such as the two THIRD_PAY wallets. bookLine applies one of a kind's bookings
 * to a payment head: it decides whether the amount books, removes the earlier lines the booking
 * replaces, and adds the line, negated for a refund.
 */
#include "orders/PaymentKinds.h"

#include "core/ids.h"
#include "orders/PaymentHeadCreateRequest.h"

namespace {

using Id = PaymentKind::Id;
using Role = PaymentKind::Role;
using Head = PaymentKind::HeadTotal;
using Replaces = PaymentBooking::Replaces;
using Books = PaymentBooking::Books;

// The payment method of the discount-like kinds and the rounding, so methodsOfType gives it for
// their types.
const QString NONE = QStringLiteral("NONE");

// Keeps the PaymentBooking defaults (not negated, no account needed, replaces whether booked or
// not) and sets only the two choices every rule makes.
PaymentBooking booking(Replaces replaces, Books books)
{
    PaymentBooking rule;
    rule.replaces = replaces;
    rule.books = books;
    return rule;
}

// Takes the rule by value so it can wrap a fresh booking(...) call and return the changed copy.
PaymentBooking onAccount(PaymentBooking rule)
{
    rule.needsAccount = true;
    return rule;
}

// What a refund books: the amount given back, below zero, replacing the kind's earlier refund.
PaymentBooking refunded(Books books, bool needsAccount = false)
{
    PaymentBooking rule = booking(Replaces::AllOfType, books);
    rule.negated = true;
    rule.needsAccount = needsAccount;
    return rule;
}

PaymentKind moneyKind(Id id, const QString &type, const QString &button, const QString &name,
    Head head, bool fromLastLine, PaymentBooking sale)
{
    // The type doubles as the method; countsWhenRefunded on, earnsPoints and buttonShowsMethodSum
    // off, no terminal or refund rule, and walletPayWay 0 so isWallet() is false. Callers set the
    // rest afterwards.
    return PaymentKind { id, type, type, button, name, Role::Money, true, false, head, fromLastLine,
        false, sale, std::nullopt, std::nullopt, 0, QString() };
}

PaymentKind walletKind(
    Id id, const QString &method, const QString &button, const QString &name, int payWay)
{
    // Wallets share type THIRD_PAY and tell apart by method, do not count once refunded, earn
    // points, feed the Thirdpay total as a sum, and replace only the unrefunded line of their
    // method. The icon path comes from the lowercased method, e.g. "WECHAT" gives
    // ":/POS/Resource/icon_wechat.png".
    return PaymentKind { id, QStringLiteral("THIRD_PAY"), method, button, name, Role::Money, false,
        true, Head::Thirdpay, false, true, booking(Replaces::UnrefundedOfMethod, Books::Always),
        std::nullopt, std::nullopt, payWay,
        QStringLiteral(":/POS/Resource/icon_%1.png").arg(method.toLower()) };
}

PaymentKind discountKind(Id id, const QString &type, const QString &name, Role role, Head head)
{
    // Discount-like kinds book any amount, 0 included, after removing every earlier line of their
    // type.
    PaymentBooking sale = booking(Replaces::AllOfType, Books::Always);
    if (role == Role::Rounding) {
        // A rounding of less than a fen books nothing and leaves the earlier one.
        sale.books = Books::NonZero;
        sale.replacesOnlyWhenBooked = true;
    }
    // No button, method NONE and no refund rule, so the refund checkout does not offer these
    // kinds.
    return PaymentKind { id, type, NONE, QString(), name, role, true, false, head, false, false,
        sale, std::nullopt, std::nullopt, 0, QString() };
}

QVector<PaymentKind> makeTable()
{
    // In a sale only a positive amount books, yet every earlier BANK line goes first, so accepting
    // 0 clears the kind; a terminal payment uses atTerminal instead.
    PaymentKind bank = moneyKind(Id::Bank, QStringLiteral("BANK"), QStringLiteral("btn_bank"),
        QStringLiteral("银行卡"), Head::Bank, false, booking(Replaces::AllOfType, Books::Positive));
    bank.earnsPoints = true;
    bank.buttonShowsMethodSum = true; // a refunded card payment and its reversal cancel
    bank.atTerminal = booking(Replaces::UnrefundedOfMethod, Books::Always);
    bank.refund = refunded(Books::Positive);

    PaymentKind cash = moneyKind(Id::Cash, QStringLiteral("CASH"), QStringLiteral("btn_cash"),
        QStringLiteral("现金"), Head::Cash, true, booking(Replaces::AllOfType, Books::NonZero));
    cash.earnsPoints = true;
    cash.refund = refunded(Books::NonZero);

    const PaymentKind card = moneyKind(Id::Card, QStringLiteral("CARD"), QStringLiteral("btn_card"),
        QStringLiteral("充值卡"), Head::Card, true, booking(Replaces::AllOfType, Books::NonZero));

    // Needs an account in sale and refund: a line whose capitalAccountId reads 0 is not booked,
    // but the earlier TAKEOUT lines are still removed.
    PaymentKind takeout = moneyKind(Id::Takeout, QStringLiteral("TAKEOUT"),
        QStringLiteral("btn_takeout_pay"), QStringLiteral("外卖平台"), Head::Takeout, true,
        onAccount(booking(Replaces::AllOfType, Books::Positive)));
    takeout.refund = refunded(Books::Positive, true);

    PaymentKind mall = moneyKind(Id::Mall, QStringLiteral("MALL"), QStringLiteral("btn_mall"),
        QStringLiteral("商城卡"), Head::Mall, true, booking(Replaces::AllOfType, Books::NonZero));
    mall.earnsPoints = true;
    // A mall card sale books any non-zero amount, its refund only an amount above zero.
    mall.refund = refunded(Books::Positive);

    PaymentKind other = moneyKind(Id::Other, QStringLiteral("OTHER"), QStringLiteral("btn_other"),
        QStringLiteral("其他支付"), Head::Other, false,
        onAccount(booking(Replaces::AllOfType, Books::Positive)));
    other.refund = refunded(Books::Positive, true);

    // List order is the button grid order; Alipay before WeChat makes ofType("THIRD_PAY") return
    // Alipay.
    return {
        bank,
        cash,
        card,
        takeout,
        walletKind(Id::Alipay, QStringLiteral("ALIPAY"), QStringLiteral("btn_alipay"),
            QStringLiteral("支付宝"), 1),
        walletKind(Id::Wechat, QStringLiteral("WECHAT"), QStringLiteral("btn_wechat"),
            QStringLiteral("微信"), 2),
        mall,
        other,
        discountKind(Id::Point, QStringLiteral("POINT"), QStringLiteral("积分"), Role::DiscountLike,
            Head::Point),
        discountKind(Id::Ticket, QStringLiteral("TICKET"), QStringLiteral("团购券"),
            Role::DiscountLike, Head::Ticket),
        discountKind(Id::Discount, QStringLiteral("DISCOUNT_BY_AMOUNT"), QStringLiteral("折让"),
            Role::DiscountLike, Head::Other),
        discountKind(Id::Round, QStringLiteral("ROUND"), QStringLiteral("抹零"), Role::Rounding,
            Head::Other),
    };
}

} // namespace

namespace PaymentKinds {

const QVector<PaymentKind> &all()
{
    // A function-local static: built on the first call, then shared, so the references and
    // pointers the lookups return stay valid for the program's life.
    static const QVector<PaymentKind> table = makeTable();
    return table;
}

const PaymentKind &get(PaymentKind::Id id)
{
    for (const PaymentKind &kind : all()) {
        if (kind.id == id)
            return kind;
    }
    // Each of the twelve Ids has an entry in makeTable, so the loop returns before this point.
    Q_UNREACHABLE();
}

const PaymentKind *ofType(const QString &type)
{
    for (const PaymentKind &kind : all()) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

const PaymentKind *ofLine(const PaymentLineCreateRequest &line)
{
    const QString type = line.getType();
    for (const PaymentKind &kind : all()) {
        // A non-wallet kind matches on type alone; a THIRD_PAY line must also match the wallet's
        // method, so an unknown method gives null.
        if (kind.type == type && (!kind.isWallet() || kind.method == line.getPaymentMethod()))
            return &kind;
    }
    return nullptr;
}

const PaymentKind *ofButton(const QString &objectName)
{
    for (const PaymentKind &kind : all()) {
        // The discount-like kinds have no button, so an empty objectName never matches them.
        if (!kind.button.isEmpty() && kind.button == objectName)
            return &kind;
    }
    return nullptr;
}

const PaymentKind *wallet(int payWay)
{
    for (const PaymentKind &kind : all()) {
        // Non-wallets have walletPayWay 0 and isWallet() excludes them, so wallet(0) gives null.
        if (kind.isWallet() && kind.walletPayWay == payWay)
            return &kind;
    }
    return nullptr;
}

const PaymentKind *wallet(const QString &method)
{
    for (const PaymentKind &kind : all()) {
        if (kind.isWallet() && kind.method == method)
            return &kind;
    }
    return nullptr;
}

const PaymentKind &otherWallet(const PaymentKind &walletKind)
{
    // Any kind but Alipay maps to Alipay, a non-wallet included.
    return get(walletKind.id == PaymentKind::Id::Alipay ? PaymentKind::Id::Wechat
                                                        : PaymentKind::Id::Alipay);
}

QStringList buttonNames()
{
    QStringList names;
    for (const PaymentKind &kind : all()) {
        if (!kind.button.isEmpty())
            names.append(kind.button);
    }
    return names;
}

QStringList methodsOfType(const QString &type)
{
    QStringList methods;
    for (const PaymentKind &kind : all()) {
        // Deduplicates in table order: "THIRD_PAY" gives "ALIPAY", "WECHAT"; "POINT" gives just
        // "NONE".
        if (kind.type == type && !methods.contains(kind.method))
            methods.append(kind.method);
    }
    return methods;
}

bool books(const PaymentBooking &booking, Money amount)
{
    switch (booking.books) {
    case PaymentBooking::Books::Always:
        return true;
    case PaymentBooking::Books::NonZero:
        return !amount.isZero();
    case PaymentBooking::Books::Positive:
        return amount.isPositive();
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

} // namespace PaymentKinds

bool bookLine(PaymentHeadCreateRequest &payment, const PaymentKind &kind,
    const PaymentBooking &booking, std::unique_ptr<PaymentLineCreateRequest> line)
{
    const Money given = line->getAmount();
    // The threshold sees the amount as the dialog gave it, before a refund negates it, so Positive
    // here means more than zero given back.
    const bool booked = PaymentKinds::books(booking, given)
        && (!booking.needsAccount || idValue(line->getCapitalAccountId()) != 0);
    // Cash accepted at 0: not booked, but replacesOnlyWhenBooked is false, so the CASH lines go
    // and false is returned. Rounding at 0 keeps the earlier ROUND line.
    if (booked || !booking.replacesOnlyWhenBooked) {
        if (booking.replaces == PaymentBooking::Replaces::UnrefundedOfMethod)
            payment.removeUnrefundedLine(kind.method);
        else
            payment.removeLinesByType(kind.type);
    }
    if (!booked)
        return false;
    if (booking.negated)
        line->setAmount(-given);
    // The payment head takes ownership here; when nothing is booked the unique_ptr frees the line
    // on return.
    payment.addPaymentLine(line.release());
    return true;
}
