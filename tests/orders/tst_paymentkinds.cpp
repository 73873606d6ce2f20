// The payment-kind table: the methods of each type, the kinds behind the checkout's buttons and
// lines, and bookLine walking every kind through booking and replacing in a sale, at the card
// terminal and in a refund.
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/PaymentKinds.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>

using CheckoutFixtures::addLines;
using CheckoutFixtures::lineSummary;

namespace {

using Id = PaymentKind::Id;

// The three checkouts a kind may be booked in; each bookLine row names one of them.
enum class Context { Sale, Terminal, Refund };

// Returns the kind's booking for the context, or nullptr when the kind holds none; atTerminal and
// refund are dereferenced only when set.
const PaymentBooking *bookingFor(const PaymentKind &kind, Context context)
{
    switch (context) {
    case Context::Sale:
        return &kind.sale;
    case Context::Terminal:
        return kind.atTerminal ? &*kind.atTerminal : nullptr;
    case Context::Refund:
        return kind.refund ? &*kind.refund : nullptr;
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

// Gives the word used for the context in the row names built by bookLine_data.
QString contextName(Context context)
{
    switch (context) {
    case Context::Sale:
        return QStringLiteral("sale");
    case Context::Terminal:
        return QStringLiteral("terminal");
    case Context::Refund:
        return QStringLiteral("refund");
    }
    return QString();
}

} // namespace

// Registers both types so they can serve as QTest columns and be read back with QFETCH.
Q_DECLARE_METATYPE(PaymentKind::Id)
Q_DECLARE_METATYPE(Context)

class TestPaymentKinds : public QObject
{
    Q_OBJECT

private slots:
    // Each money type has only its own name as method, THIRD_PAY has the two wallets, and the
    // discount-like types use NONE.
    void methodsOfType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("methods");
        for (const char *own : { "CASH", "BANK", "CARD", "MALL", "OTHER", "TAKEOUT" })
            QTest::newRow(own) << own << QStringList { own };
        QTest::newRow("THIRD_PAY") << "THIRD_PAY" << QStringList { "ALIPAY", "WECHAT" };
        for (const char *none : { "POINT", "TICKET", "DISCOUNT_BY_AMOUNT", "ROUND" })
            QTest::newRow(none) << none << QStringList { "NONE" };
        // Lookup is by exact type, so a method name, a lower-case type or an empty string gives an
        // empty list.
        QTest::newRow("unknown") << "WECHAT" << QStringList();
        QTest::newRow("lower case") << "cash" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void methodsOfType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, methods);
        QCOMPARE(PaymentKinds::methodsOfType(type), methods);
        // Each listed method, set on a line with its type, must read back unchanged and map
        // through ofLine to a kind of that same type.
        for (const QString &method : methods) {
            PaymentLineCreateRequest line;
            line.setType(type);
            line.setPaymentMethod(method);
            QCOMPARE(line.getType(), type);
            QCOMPARE(line.getPaymentMethod(), method);
            const PaymentKind *kind = PaymentKinds::ofLine(line);
            QVERIFY(kind);
            QCOMPARE(kind->type, type);
        }
    }

    // The checkout's button grid, and each button back to its kind and its lines.
    void buttons()
    {
        // The expected list fixes the button order, and each button must map back to a Money kind
        // that carries that button name.
        QCOMPARE(PaymentKinds::buttonNames(),
            QStringList({ "btn_bank", "btn_cash", "btn_card", "btn_takeout_pay", "btn_alipay",
                "btn_wechat", "btn_mall", "btn_other" }));
        for (const QString &button : PaymentKinds::buttonNames()) {
            const PaymentKind *kind = PaymentKinds::ofButton(button);
            QVERIFY(kind);
            QCOMPARE(kind->button, button);
            QCOMPARE(kind->role, PaymentKind::Role::Money);
        }
        // An empty name and the name of a non-money button find nothing.
        QVERIFY(!PaymentKinds::ofButton(QString()));
        QVERIFY(!PaymentKinds::ofButton(QStringLiteral("btn_point")));

        // Wallets are numbered from 1: 1 is ALIPAY, 2 is WECHAT, and 3 gives nullptr.
        QCOMPARE(PaymentKinds::wallet(1)->method, QStringLiteral("ALIPAY"));
        QCOMPARE(PaymentKinds::wallet(2)->method, QStringLiteral("WECHAT"));
        QVERIFY(!PaymentKinds::wallet(3));
        QCOMPARE(
            PaymentKinds::wallet(QStringLiteral("WECHAT"))->button, QStringLiteral("btn_wechat"));
        // otherWallet swaps the two wallets, each way.
        QCOMPARE(PaymentKinds::otherWallet(PaymentKinds::get(Id::Alipay)).id, Id::Wechat);
        QCOMPARE(PaymentKinds::otherWallet(PaymentKinds::get(Id::Wechat)).id, Id::Alipay);
        // ofType on the type both wallets share returns the Alipay kind, and an unknown type gives
        // nullptr.
        QCOMPARE(PaymentKinds::ofType(QStringLiteral("THIRD_PAY"))->id, Id::Alipay);
        QVERIFY(!PaymentKinds::ofType(QStringLiteral("COUPON")));
    }

    // Every kind, in every checkout that offers it: the aggregate holds an earlier line of the
    // kind (10.00), one of its lines given back (3.00, refunded 3.00) and, for a wallet, a line
    // of the other wallet (7.00); then a new line of the amount is booked.
    void bookLine_data()
    {
        QTest::addColumn<Id>("id");
        QTest::addColumn<Context>("context");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("onAccount");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("after");

        // Builds each row's name from the type, context, amount and account flag, such as "BANK
        // sale 5.00".
        const auto row = [](Id id, Context context, const QString &amount, bool onAccount,
                             bool added, const QStringList &after) {
            const PaymentKind &kind = PaymentKinds::get(id);
            const QString name = QStringLiteral("%1 %2 %3%4")
                                     .arg(kind.type, contextName(context), amount,
                                         onAccount ? QStringLiteral(" on account") : QString());
            QTest::newRow(qPrintable(name))
                << id << context << amount << onAccount << added << after;
        };
        const Context sale = Context::Sale;
        const Context refund = Context::Refund;

        // Above zero only; a refund books what is given back below zero.
        row(Id::Bank, sale, "5.00", false, true, { "BANK:3.00", "BANK:5.00" });
        // In each expected list the earlier 10.00 line is gone even when the new line is refused,
        // so only the 3.00 line given back remains.
        row(Id::Bank, sale, "0.00", false, false, { "BANK:3.00" });
        row(Id::Bank, sale, "-1.00", false, false, { "BANK:3.00" });
        // A refund negates the entered 5.00 and books -5.00.
        row(Id::Bank, refund, "5.00", false, true, { "BANK:3.00", "BANK:-5.00" });
        row(Id::Bank, refund, "0.00", false, false, { "BANK:3.00" });
        // At the terminal whatever it accepted is booked, in place of the unrefunded card line.
        row(Id::Bank, Context::Terminal, "5.00", false, true, { "BANK:3.00", "BANK:5.00" });
        // At the terminal even 0.00 is booked.
        row(Id::Bank, Context::Terminal, "0.00", false, true, { "BANK:3.00", "BANK:0.00" });

        // One fen or more either way.
        row(Id::Cash, sale, "5.00", false, true, { "CASH:3.00", "CASH:5.00" });
        row(Id::Cash, sale, "0.00", false, false, { "CASH:3.00" });
        // Cash accepts a negative amount in a sale and books it as entered.
        row(Id::Cash, sale, "-1.00", false, true, { "CASH:3.00", "CASH:-1.00" });
        row(Id::Cash, refund, "5.00", false, true, { "CASH:3.00", "CASH:-5.00" });
        row(Id::Cash, refund, "0.00", false, false, { "CASH:3.00" });
        row(Id::Card, sale, "5.00", false, true, { "CARD:3.00", "CARD:5.00" });
        row(Id::Card, sale, "0.00", false, false, { "CARD:3.00" });
        row(Id::Mall, sale, "5.00", false, true, { "MALL:3.00", "MALL:5.00" });
        row(Id::Mall, sale, "0.00", false, false, { "MALL:3.00" });
        row(Id::Mall, refund, "5.00", false, true, { "MALL:3.00", "MALL:-5.00" });
        row(Id::Mall, refund, "0.00", false, false, { "MALL:3.00" });

        // Above zero and on a capital account.
        for (const Id id : { Id::Takeout, Id::Other }) {
            const QString type = PaymentKinds::get(id).type;
            const QString earlier = type + QStringLiteral(":3.00");
            // Without a capital account the line is refused; with one, a positive amount is
            // booked.
            row(id, sale, "5.00", true, true, { earlier, type + QStringLiteral(":5.00") });
            row(id, sale, "5.00", false, false, { earlier });
            row(id, sale, "0.00", true, false, { earlier });
            row(id, refund, "5.00", true, true, { earlier, type + QStringLiteral(":-5.00") });
            row(id, refund, "5.00", false, false, { earlier });
        }

        // A wallet replaces only its own unrefunded line and books whatever was paid.
        row(Id::Alipay, sale, "5.00", false, true,
            { "THIRD_PAY:3.00", "THIRD_PAY:7.00", "THIRD_PAY:5.00" });
        // The other wallet's 7.00 line survives, only this wallet's unrefunded 10.00 is replaced,
        // and 0.00 is still booked.
        row(Id::Alipay, sale, "0.00", false, true,
            { "THIRD_PAY:3.00", "THIRD_PAY:7.00", "THIRD_PAY:0.00" });
        row(Id::Wechat, sale, "5.00", false, true,
            { "THIRD_PAY:3.00", "THIRD_PAY:7.00", "THIRD_PAY:5.00" });

        // Points replace every earlier points line, even one with money given back.
        row(Id::Point, sale, "5.00", false, true, { "POINT:5.00" });
        row(Id::Point, sale, "0.00", false, true, { "POINT:0.00" });
        // Tickets replace the unrefunded 10.00, keep the line given back, and accept 0.00.
        row(Id::Ticket, sale, "5.00", false, true, { "TICKET:3.00", "TICKET:5.00" });
        row(Id::Ticket, sale, "0.00", false, true, { "TICKET:3.00", "TICKET:0.00" });
        row(Id::Discount, sale, "5.00", false, true,
            { "DISCOUNT_BY_AMOUNT:3.00", "DISCOUNT_BY_AMOUNT:5.00" });
        // A rounding below a fen leaves the earlier rounding as it was.
        row(Id::Round, sale, "-0.50", false, true, { "ROUND:3.00", "ROUND:-0.50" });
        // Even the unrefunded 10.00 stays here, while the -0.50 rounding above replaces it.
        row(Id::Round, sale, "0.00", false, false, { "ROUND:10.00", "ROUND:3.00" });
    }
    void bookLine()
    {
        QFETCH(Id, id);
        QFETCH(Context, context);
        QFETCH(QString, amount);
        QFETCH(bool, onAccount);
        QFETCH(bool, added);
        QFETCH(QStringList, after);

        const PaymentKind &kind = PaymentKinds::get(id);
        const PaymentBooking *booking = bookingFor(kind, context);
        QVERIFY(booking);

        PaymentHeadCreateRequest payment;
        if (context == Context::Refund)
            payment.setRefund();
        // The earlier lines use the kind's own type and method: an unrefunded 10.00 and a 3.00
        // line given back in full.
        const QString prefix = kind.type + QLatin1Char(':') + kind.method + QLatin1Char(':');
        addLines(
            payment, { prefix + QStringLiteral("10.00"), prefix + QStringLiteral("3.00:3.00") });
        // Wallets also get a 7.00 line of the other wallet, which the rows expect to be left
        // alone.
        if (kind.isWallet()) {
            const PaymentKind &other = PaymentKinds::otherWallet(kind);
            addLines(payment, { other.type + QLatin1Char(':') + other.method + ":7.00" });
        }

        auto line = std::make_unique<PaymentLineCreateRequest>();
        line->setType(kind.type);
        line->setPaymentMethod(kind.method);
        line->setAmount(Money::parseOrZero(amount));
        // A capital account id is set only on rows that ask for one, which here are the Takeout
        // and Other rows.
        if (onAccount)
            line->setCapitalAccountId(QStringLiteral("9001"));
        // The return value says whether the new line was added, and the summary then lists the
        // type and amount of each line in order.
        QCOMPARE(::bookLine(payment, kind, *booking, std::move(line)), added);
        QCOMPARE(lineSummary(payment), after);

        // The head's totals follow the lines.
        Money sum;
        // The head's totalAmount must equal the sum of the lines left, so booking also recomputes
        // the head.
        for (const PaymentLineCreateRequest &booked : payment.getPaymentLines())
            sum += booked.getAmount();
        QCOMPARE(payment.paymentHead.getTotalAmount(), sum);
    }

    // Which checkouts offer which kinds: the table above walks each of them.
    void offeredIn()
    {
        // Collects, in table order, the kinds that offer a refund booking and those that offer a
        // terminal booking.
        QVector<Id> refunds;
        QVector<Id> terminals;
        for (const PaymentKind &kind : PaymentKinds::all()) {
            if (kind.refund) {
                refunds.append(kind.id);
                // Each refund booking negates the amount, and the sale booking of the same kind
                // does not.
                QVERIFY(kind.refund->negated);
                QVERIFY(!kind.sale.negated);
            }
            if (kind.atTerminal)
                terminals.append(kind.id);
        }
        // The refund kinds must be exactly these five and only Bank is offered at the terminal,
        // the same pairings bookLine_data walks.
        QCOMPARE(refunds, QVector<Id>({ Id::Bank, Id::Cash, Id::Takeout, Id::Mall, Id::Other }));
        QCOMPARE(terminals, QVector<Id>({ Id::Bank }));
    }
};

POS_TEST_GUILESS_MAIN(TestPaymentKinds)
#include "tst_paymentkinds.moc"
