// The sale state of the sales screen: cart edits, the member, the clerk and the order head, each
// seen by a view that records the signals with the totals as they stand when each arrives.
#include "orders/SaleState.h"
#include "support/checkoutfixtures.h"
#include "support/testsetup.h"

#include <QtTest>

using CheckoutFixtures::goodsLine;

namespace {

// Listens as the sales screen does, noting each signal with what it would then show.
class RecordingView : public QObject
{
public:
    explicit RecordingView(SaleState &sale)
        : m_sale(sale)
    {
        connect(&sale, &SaleState::linesChanged, this, [this] {
            const CartTotals totals = m_sale.totals();
            seen << QStringLiteral("lines %1 %2 %3")
                        .arg(m_sale.cart().count())
                        .arg(totals.amount.text())
                        .arg(totals.count);
        });
        connect(&sale, &SaleState::memberChanged, this,
            [this] { seen << QStringLiteral("member ") + m_sale.member().getId(); });
        connect(&sale, &SaleState::clerkChanged, this,
            [this] { seen << QStringLiteral("clerk ") + m_sale.clerk().getUserId(); });
        connect(&sale, &SaleState::orderHeadChanged, this, [this] {
            seen << QStringLiteral("head ") + m_sale.orderHead().getPromotionObjectId();
        });
    }

    QStringList seen;

private:
    SaleState &m_sale;
};

NativeMember memberWithId(const QString &id)
{
    NativeMember member;
    member.setId(id);
    return member;
}

// One edit, written "add <item> <price> <quantity>", "new <item> <price> <quantity>" (never
// merged), "remove <row>", "split <group>", "member <id>" (empty: log-out), "clerk <id>",
// "coupon <id>", "clear order" or "clear sale".
void edit(SaleState &sale, const QString &command)
{
    const QStringList words = command.split(QLatin1Char(' '));
    const QString verb = words.value(0);
    if (verb == "add" || verb == "new") {
        sale.cart().refreshOrderTree(
            goodsLine(words.at(1), words.at(2).toDouble(), words.at(3).toDouble()), verb == "new");
    } else if (verb == "remove") {
        sale.cart().removeLine(words.at(1).toInt());
    } else if (verb == "split") {
        sale.cart().setSplitOrdersEnabled(true);
        sale.cart().splitOrder(words.at(1));
    } else if (verb == "member") {
        sale.setMember(words.value(1).isEmpty() ? NativeMember() : memberWithId(words.at(1)));
    } else if (verb == "clerk") {
        Clerk clerk;
        clerk.setUserId(words.value(1));
        sale.setClerk(words.value(1).isEmpty() ? Clerk() : clerk);
    } else if (verb == "coupon") {
        OrderHeadCreateRequest head;
        head.setPromotionObjectId(words.at(1));
        sale.setOrderHead(head);
    } else if (command == "clear order") {
        sale.clearOrder();
    } else if (command == "clear sale") {
        sale.clearSale();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + command));
    }
}

} // namespace

class TestSaleState : public QObject
{
    Q_OBJECT

private slots:
    void edits_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QString>("receivable");

        // A new row is announced twice, inserted and then with its line checked; both times the
        // totals already hold it.
        QTest::newRow("scan") << QStringList() << QStringList { "add 101 3.50 2" }
                              << QStringList { "lines 1 7.00 2", "lines 1 7.00 2" } << "7.00";
        QTest::newRow("merge into the same goods")
            << QStringList { "add 101 3.50 2" } << QStringList { "add 101 3.50 1" }
            << QStringList { "lines 1 10.50 3" } << "10.50";
        QTest::newRow("a weighed line to the fen")
            << QStringList() << QStringList { "add 101 3.70 0.333", "add 102 11.11 1" }
            << QStringList { "lines 1 1.23 0.333", "lines 1 1.23 0.333", "lines 2 12.34 1.333",
                   "lines 2 12.34 1.333" }
            << "12.34";
        QTest::newRow("delete") << QStringList { "add 101 3.50 2", "add 102 2.00 1" }
                                << QStringList { "remove 0" } << QStringList { "lines 1 2.00 1" }
                                << "2.00";
        QTest::newRow("split groups keep the totals")
            << QStringList { "add 101 3.50 2", "new 102 2.00 1" } << QStringList { "split 77" }
            << QStringList { "lines 2 9.00 3", "lines 2 9.00 3" } << "9.00";
        QTest::newRow("member attached, again, logged out")
            << QStringList() << QStringList { "member 7001", "member 7001", "member" }
            << QStringList { "member 7001", "member " } << "0.00";
        QTest::newRow("clerk and coupon")
            << QStringList() << QStringList { "clerk 123", "coupon 66", "coupon 66" }
            << QStringList { "clerk 123", "head 66" } << "0.00";
        QTest::newRow("cancelled order keeps member and clerk")
            << QStringList { "add 101 3.50 2", "member 7001", "clerk 123", "coupon 66" }
            << QStringList { "clear order" } << QStringList { "head ", "lines 0 0.00 0" } << "0.00";
        QTest::newRow("finished sale empties everything")
            << QStringList { "add 101 3.50 2", "member 7001", "clerk 123", "coupon 66" }
            << QStringList { "clear sale" }
            << QStringList { "clerk ", "head ", "lines 0 0.00 0", "member " } << "0.00";
    }
    void edits()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, seen);
        QFETCH(QString, receivable);

        SaleState sale;
        for (const QString &command : setup)
            edit(sale, command);
        RecordingView view(sale);
        for (const QString &command : edits)
            edit(sale, command);
        QCOMPARE(view.seen, seen);
        QCOMPARE(sale.receivable(), receivable);
    }
};

POS_TEST_GUILESS_MAIN(TestSaleState)
#include "tst_salestate.moc"
