// The sale state of the sales screen: cart edits, the member, the clerk, the order head, the number
// slip, the print switch and the tag scan, each seen by a view that records the signals with the
// totals as they stand when each arrives.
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
    // Each handler reads the sale when its signal arrives, so every entry shows the state after
    // the change. A lines entry holds the row count, the amount text and the unit count.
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
        connect(&sale, &SaleState::numberSlipChanged, this, [this] {
            // An empty optional slip is recorded as "none".
            seen << QStringLiteral("slip ") + m_sale.numberSlip().value_or(QStringLiteral("none"));
        });
        connect(&sale, &SaleState::printReceiptChanged, this, [this] {
            seen << (m_sale.isPrintReceipt() ? QStringLiteral("print on")
                                             : QStringLiteral("print off"));
        });
        connect(&sale, &SaleState::tagScanChanged, this,
            [this] { seen << QStringLiteral("tags ") + m_sale.tagScanCaption(); });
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
// merged), "tagged <item> <tag>..." (a new row of 1.00 a unit, one unit a tag), "remove <row>",
// "split <group>", "member <id>" (empty: log-out), "clerk <id>", "coupon <id>", "slip <text>"
// (empty: blanks typed), "takeaway", "print on|off",
// "scan idle|starting|counting <tags>", "refresh tags", "clear order", "clear order and member"
// or "clear sale".
void edit(SaleState &sale, const QString &command)
{
    // A command is split on single spaces; the first word picks the edit, and the remaining words
    // are its arguments.
    const QStringList words = command.split(QLatin1Char(' '));
    const QString verb = words.value(0);
    if (verb == "add" || verb == "new") {
        // The last argument is true only for "new", which adds a row that is never merged into an
        // equal one.
        sale.cart().refreshOrderTree(
            goodsLine(words.at(1), words.at(2).toDouble(), words.at(3).toDouble()), verb == "new");
    } else if (verb == "tagged") {
        const QStringList tags = words.mid(2);
        // One unit per tag at a unit price of 1.00, so two tags make quantity 2 and amount 2.00.
        OrderLineCreateRequest line = goodsLine(words.at(1), 1, tags.size());
        line.setRfIdDeviceIds(tags);
        sale.cart().refreshOrderTree(line, true);
    } else if (verb == "slip") {
        // A bare "slip" passes an empty string, which the sale treats as blanks typed.
        sale.chooseNumberSlip(words.value(1));
    } else if (command == "takeaway") {
        sale.chooseTakeAway();
    } else if (verb == "print") {
        sale.setPrintReceipt(words.at(1) == "on");
    } else if (verb == "scan") {
        const QString phase = words.at(1);
        // A scan without a count passes -1.
        const int tags = words.value(2, "-1").toInt();
        if (phase == "idle")
            sale.setTagScan(SaleState::TagScan::Idle, tags);
        else if (phase == "starting")
            sale.setTagScan(SaleState::TagScan::Starting);
        else
            sale.setTagScan(SaleState::TagScan::Counting, tags);
    } else if (command == "refresh tags") {
        sale.showRecordedTags();
    } else if (verb == "remove") {
        // The argument is the row index, counted from 0.
        sale.cart().removeLine(words.at(1).toInt());
    } else if (verb == "split") {
        // Splitting requires the switch to be enabled first.
        sale.cart().setSplitOrdersEnabled(true);
        sale.cart().splitOrder(words.at(1));
    } else if (verb == "member") {
        // An empty id sends a default member, which means log-out.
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
    } else if (command == "clear order and member") {
        sale.clearOrderAndMember();
    } else if (command == "clear sale") {
        sale.clearSale();
    } else {
        // QFAIL returns from this helper only, but the test function is marked failed.
        QFAIL(qPrintable(QStringLiteral("unknown edit ") + command));
    }
}

} // namespace

class TestSaleState : public QObject
{
    Q_OBJECT

private slots:
    // The setup edits run before the view connects, so only the signals from the edits are
    // compared.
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
        // Same goods: 2 + 1 units at 3.50 give 10.50 in one row, announced once, because no new
        // row is inserted.
        QTest::newRow("merge into the same goods")
            << QStringList { "add 101 3.50 2" } << QStringList { "add 101 3.50 1" }
            << QStringList { "lines 1 10.50 3" } << "10.50";
        // 3.70 × 0.333 = 1.2321 rounds to 1.23. Adding 11.11 gives 12.34, with 1.333 units.
        QTest::newRow("a weighed line to the fen")
            << QStringList() << QStringList { "add 101 3.70 0.333", "add 102 11.11 1" }
            << QStringList { "lines 1 1.23 0.333", "lines 1 1.23 0.333", "lines 2 12.34 1.333",
                   "lines 2 12.34 1.333" }
            << "12.34";
        QTest::newRow("delete") << QStringList { "add 101 3.50 2", "add 102 2.00 1" }
                                << QStringList { "remove 0" } << QStringList { "lines 1 2.00 1" }
                                << "2.00";
        // Splitting keeps both rows and the sum 7.00 + 2.00 = 9.00.
        QTest::newRow("split groups keep the totals")
            << QStringList { "add 101 3.50 2", "new 102 2.00 1" } << QStringList { "split 77" }
            << QStringList { "lines 2 9.00 3", "lines 2 9.00 3" } << "9.00";
        // Setting the same member again emits nothing; signals come only on a change.
        QTest::newRow("member attached, again, logged out")
            << QStringList() << QStringList { "member 7001", "member 7001", "member" }
            << QStringList { "member 7001", "member " } << "0.00";
        QTest::newRow("clerk and coupon")
            << QStringList() << QStringList { "clerk 123", "coupon 66", "coupon 66" }
            << QStringList { "clerk 123", "head 66" } << "0.00";
        // Clearing the order emits the head, then the lines. The member and clerk stay, with no
        // signal for them.
        QTest::newRow("cancelled order keeps member and clerk")
            << QStringList { "add 101 3.50 2", "member 7001", "clerk 123", "coupon 66" }
            << QStringList { "clear order" } << QStringList { "head ", "lines 0 0.00 0" } << "0.00";
        // Clearing the sale emits clerk, head, lines and member in that order.
        QTest::newRow("finished sale empties everything")
            << QStringList { "add 101 3.50 2", "member 7001", "clerk 123", "coupon 66" }
            << QStringList { "clear sale" }
            << QStringList { "clerk ", "head ", "lines 0 0.00 0", "member " } << "0.00";
        // The slip is dropped along with the member, while the clerk is kept.
        QTest::newRow("stored return keeps the clerk")
            << QStringList { "add 101 3.50 2", "member 7001", "clerk 123", "coupon 66", "slip 12" }
            << QStringList { "clear order and member" }
            << QStringList { "head ", "slip none", "lines 0 0.00 0", "member " } << "0.00";
        // A repeated A8 and a second take-away emit nothing, and take-away shows the slip as -1.
        QTest::newRow("number slip: blanks change nothing, take-away replaces it")
            << QStringList()
            << QStringList { "slip A8", "slip", "slip A8", "slip 9", "takeaway", "takeaway" }
            << QStringList { "slip A8", "slip 9", "slip -1" } << "0.00";
        // Each clear drops the slip, first emitting "slip none" before the lines.
        QTest::newRow("number slip dropped by the clears")
            << QStringList { "add 101 3.50 2", "member 7001", "slip 12" }
            << QStringList { "clear order", "takeaway", "clear sale" }
            << QStringList { "slip none", "lines 0 0.00 0", "slip -1", "slip none",
                   "lines 0 0.00 0", "member " }
            << "0.00";
        // The receipt choice outlives the sale: clearing leaves it as the cashier set it.
        QTest::newRow("print switch kept by the clears")
            << QStringList { "add 101 3.50 2", "member 7001" }
            << QStringList { "print off", "print off", "clear sale", "print on" }
            << QStringList { "print off", "lines 0 0.00 0", "member ", "print on" } << "0.00";
        // A repeated count of 1 emits nothing, and idle without a count shows the bare caption.
        QTest::newRow("tag scan started, counting, stopped")
            << QStringList()
            << QStringList { "scan starting", "scan counting 1", "scan counting 1",
                   "scan counting 2", "scan idle" }
            << QStringList { "tags 扫描中[F9停止]", "tags 停止扫描[1]", "tags 停止扫描[2]",
                   "tags 扫描" }
            << "0.00";
        // The totals' refresh shows the tags on every line, split groups' too.
        QTest::newRow("refresh shows the recorded tags")
            << QStringList { "tagged 101 e2801 e2802", "tagged 102 e2803", "split 77",
                   "add 103 1.00 1" }
            << QStringList { "refresh tags", "refresh tags", "remove 0", "refresh tags" }
            << QStringList { "tags 扫描[3]", "lines 2 2.00 2", "tags 扫描[1]" } << "2.00";
        // A starting scan's caption gives way to the recorded tags; a counting one stays.
        QTest::newRow("refresh while scanning")
            << QStringList { "tagged 101 e2801 e2802" }
            << QStringList { "scan starting", "refresh tags", "scan counting 5", "refresh tags" }
            << QStringList { "tags 扫描中[F9停止]", "tags 扫描[2]", "tags 停止扫描[5]" } << "2.00";
        // Clearing the sale keeps the counting scan, so the first refresh changes nothing. After
        // going idle, the refresh shows zero recorded tags.
        QTest::newRow("tag scan kept by the clears")
            << QStringList { "tagged 101 e2801", "scan counting 1" }
            << QStringList { "clear sale", "refresh tags", "scan idle", "refresh tags" }
            << QStringList { "lines 0 0.00 0", "tags 扫描", "tags 扫描[0]" } << "0.00";
    }
    // A fresh sale per row; receivable is compared as two-decimal text after all edits.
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
