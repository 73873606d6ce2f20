// The recent-orders list: which date ranges may be searched, the search by days and sales person,
// the rows it shows from the stored contents (shift names, an unreadable content, returns), the
// shift filter that the day turnover follows, and the list driven as a cashier would.
#include "history/POS_Dlg_Day_Turnover.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/RecentOrders.h"
#include "historyfixtures.h"
#include "storage/SqlTable.h"
#include "support/dialogdriver.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <QtTest>

using namespace HistoryFixtures;

namespace {

// Hour and minute are local wall-clock time in the zone set in initTestCase, with the minute
// defaulting to 0. For example, at(12, 12, 18) is 18:00 on 12 December 2026, the moment the test
// clock starts at in init.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// The Clerk carries only a userId and a fixed userName. salesPersonFilter feeds it empty, "0",
// non-numeric and real ids to see how the search reads the id.
Clerk clerk(const QString &userId)
{
    return Clerk(QJsonObject { { "userId", userId }, { "userName", "导购" } });
}

// The ids of POS_ORDER rows, in order.
QStringList idsOf(const QJsonArray &rows)
{
    // Ids are compared as strings in the order the rows come back. So {"3","4","2"} checks both
    // which rows were found and that they are newest first.
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value("ID").toString());
    return ids;
}

// An order whose head has no orderNumber gives an empty string. That is how the unreadable order
// appears as "" in shiftFilter's expected lists.
QStringList numbersOf(const QJsonArray &orders)
{
    QStringList numbers;
    for (const QJsonValue &order : orders)
        numbers.append(headOf(order.toObject()).value("orderNumber").toString());
    return numbers;
}

// A sale numbered and stored at `time`, of the shift, for 10.00 in cash.
QJsonObject sale(const QString &number, const QDateTime &time, const QString &shift = "EARLY")
{
    // A single goods line and a single cash payment entry. Its 10.00 in cash is the amount
    // shiftFilter's turnover check counts once per readable sale.
    QJsonObject content = saleContent(
        { goods("1001", "可乐", 2, 5) }, { "CASH:CASH:10" }, QJsonObject(), QJsonObject(), time);
    content = withHead(content, "orderNumber", number);
    // shiftType is written last, so a caller's shift code, or the default "EARLY", is what the row
    // and the shift filter read.
    return withHead(content, "shiftType", shift);
}

} // namespace

// Each test gets a fresh environment, seeded database and clock. "Today" for the list is therefore
// always 12 December 2026.
class TestRecentOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutFixtures::CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    std::unique_ptr<TestClock> clock;

    // Writes one POS_ORDER row with the given stored time, type and sales person. A failed insert
    // reports the database's own error text.
    void store(qint64 id, const QJsonObject &content, const QDateTime &time, qint64 salesPerson = 0,
        const QString &type = "STANDARD")
    {
        QVERIFY2(db->addOrder(id, content, time, type, salesPerson), qPrintable(db->error()));
    }

    // Reads one column from every top-level row, top to bottom. Comparisons against it check the
    // order the list shows as well as the texts.
    static QStringList column(const QTreeWidget *tree, int column)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(column));
        return texts;
    }

private slots:
    void initTestCase()
    {
        // A fixed zone makes the local day boundaries used by the whole-day search, and the epoch
        // text in rows, the same on every machine.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        // The environment must be valid before the database and clock are built on top of it.
        // cleanup releases them in reverse order.
        env = std::make_unique<CheckoutFixtures::CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(at(12, 12, 18));
    }

    void cleanup()
    {
        // Every dialog handler registered through DialogDriver must have been used by the end of a
        // test. A leftover one means an expected dialog never opened.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        clock.reset();
        db.reset();
        env.reset();
    }

    // These rows pin down the one-month limit. 15 Jan to 15 Feb passes and one more day is
    // refused. From 31 Jan, the last day of February passes (29th in 2028, 28th in 2026) but 1
    // March is refused. A span crossing the new year is judged the same way.
    void dateRange_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("stop");
        QTest::addColumn<QString>("refusal");
        // An empty refusal marks a range that must be accepted.
        const QString none;
        QTest::newRow("same day") << QDate(2026, 3, 5) << QDate(2026, 3, 5) << none;
        QTest::newRow("start after stop")
            << QDate(2026, 3, 6) << QDate(2026, 3, 5) << RecentOrders::START_AFTER_STOP;
        QTest::newRow("exactly one month") << QDate(2026, 1, 15) << QDate(2026, 2, 15) << none;
        QTest::newRow("one day more")
            << QDate(2026, 1, 15) << QDate(2026, 2, 16) << RecentOrders::SPAN_TOO_LONG;
        QTest::newRow("Jan 31 to Feb 29 of a leap year")
            << QDate(2028, 1, 31) << QDate(2028, 2, 29) << none;
        QTest::newRow("Jan 31 to Mar 1 of a leap year")
            << QDate(2028, 1, 31) << QDate(2028, 3, 1) << RecentOrders::SPAN_TOO_LONG;
        QTest::newRow("Jan 31 to Feb 28") << QDate(2026, 1, 31) << QDate(2026, 2, 28) << none;
        QTest::newRow("Jan 31 to Mar 1")
            << QDate(2026, 1, 31) << QDate(2026, 3, 1) << RecentOrders::SPAN_TOO_LONG;
        QTest::newRow("across the year") << QDate(2026, 12, 20) << QDate(2027, 1, 20) << none;
    }
    // The rule, and the same through the list: a refused range shows its message and leaves the
    // list as it was.
    void dateRange()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, stop);
        QFETCH(QString, refusal);
        // The pure check comes first; the same range is then put through the dialog's date edits
        // and search button.
        QCOMPARE(RecentOrders::checkDateRange(start, stop), refusal);

        // One sale today makes the dialog's opening search list exactly one row. None of the data
        // ranges include 12 Dec 2026.
        store(1, sale("2026121200001", at(12, 12, 9)), at(12, 12, 9));
        POS_Dlg_Recent_Orders list { Clerk() };
        auto *tree = list.findChild<QTreeWidget *>("treeWidget");
        QCOMPARE(tree->topLevelItemCount(), 1); // today's, from the first search
        list.findChild<QDateEdit *>("dateEdit_startDate")->setDate(start);
        list.findChild<QDateEdit *>("dateEdit_stopDate")->setDate(stop);
        DialogDriver::AnswerPtr message;
        // The message answer is queued before the click, so it is waiting when the modal error
        // opens.
        if (!refusal.isEmpty())
            message = DialogDriver::answerMessage();
        QTest::mouseClick(list.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        if (message) {
            QVERIFY2(message->ok(), qPrintable(message->failure));
            QCOMPARE(message->title, QStringLiteral("错误"));
            QCOMPARE(message->text, refusal);
            // After a refusal, both the tree and listedOrders keep the single order from the
            // opening search.
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(list.listedOrders().size(), 1);
        } else {
            // An accepted range searches days without orders, so the list empties.
            QCOMPARE(tree->topLevelItemCount(), 0); // other days
        }
    }

    // Whole days from the start's first second to the stop's last, newest first.
    void searchTakesWholeDays()
    {
        // 23:59 on the 9th and 00:00 on the 12th fall just outside a 10th–11th search. 00:00 on
        // the 10th and 23:59 on the 11th fall just inside it.
        store(1, sale("a", at(12, 9, 23, 59)), at(12, 9, 23, 59));
        store(2, sale("b", at(12, 10, 0, 0)), at(12, 10, 0, 0));
        store(3, sale("c", at(12, 11, 23, 59)), at(12, 11, 23, 59));
        store(4, sale("d", at(12, 10, 12)), at(12, 10, 12));
        store(5, sale("e", at(12, 12, 0)), at(12, 12, 0));
        QCOMPARE(idsOf(RecentOrders::findOrders(QDate(2026, 12, 10), QDate(2026, 12, 11), Clerk())),
            QStringList({ "3", "4", "2" }));
        // A one-day range still reaches the last minute of that day.
        QCOMPARE(idsOf(RecentOrders::findOrders(QDate(2026, 12, 9), QDate(2026, 12, 9), Clerk())),
            QStringList({ "1" }));
    }

    void salesPersonFilter_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("ids");
        // Empty, zero and non-numeric ids all apply no filter and list every order, newest first.
        // A known id keeps only its own orders, and an id with none lists nothing.
        QTest::newRow("none chosen") << "" << QStringList({ "3", "2", "1" });
        QTest::newRow("zero") << "0" << QStringList({ "3", "2", "1" });
        QTest::newRow("not a number") << "abc" << QStringList({ "3", "2", "1" });
        QTest::newRow("a sales person") << "20001" << QStringList({ "3", "1" });
        QTest::newRow("another") << "20002" << QStringList({ "2" });
        QTest::newRow("one without orders") << "20009" << QStringList();
    }
    void salesPersonFilter()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, ids);
        // Orders 1 and 3 belong to 20001 and order 2 to 20002. All are stored today, so the
        // dialog's opening search covers them.
        store(1, sale("a", at(12, 12, 8)), at(12, 12, 8), 20001);
        store(2, sale("b", at(12, 12, 9)), at(12, 12, 9), 20002);
        store(3, sale("c", at(12, 12, 10)), at(12, 12, 10), 20001);
        QCOMPARE(idsOf(RecentOrders::findOrders(
                     QDate(2026, 12, 12), QDate(2026, 12, 12), clerk(userId))),
            ids);
        // The list opened with that sales person shows the same.
        POS_Dlg_Recent_Orders list { clerk(userId) };
        // The dialog's first search uses the clerk passed to its constructor over today's date.
        // Only the count is compared.
        QCOMPARE(list.listedOrders().size(), ids.size());
    }

    // What the rows show, from the stored contents alone.
    void rows()
    {
        // A SWING sale with totalCount "3" should show 3 goods and the swing name.
        QJsonObject memberSale = sale("2026121200001", at(12, 12, 9, 5), "SWING");
        memberSale = withHead(memberSale, "totalCount", "3");
        // A full return keeps its negative total of -100.00 in the row. Its "NONE" shift shows as
        // "无".
        QJsonObject returned = sale("2026121200002", at(12, 12, 10, 0), "NONE");
        returned = withHead(returned, "type", "RETURN");
        returned = withHead(returned, "returnType", "ALL");
        returned = withHead(returned, "totalAmount", "-100.00");
        // The shiftType key is removed entirely rather than emptied. totalCount "2.5" here shows
        // as a goods count of 0.
        QJsonObject noShift = withHead(sale("2026121200003", at(12, 12, 11), "EARLY"), "shiftType",
            QJsonValue(QJsonValue::Undefined));
        noShift = withHead(noShift, "totalCount", "2.5");
        store(1, memberSale, at(12, 12, 9, 5));
        store(2, returned, at(12, 12, 10), 0, "RETURN");
        store(3, noShift, at(12, 12, 11));
        // Order 4 is stored with an empty object, then its stored content is overwritten with text
        // that is not JSON.
        QVERIFY2(db->addOrder(4, QJsonObject(), at(12, 12, 12)), qPrintable(db->error()));
        {
            SqlTable orders(QStringLiteral("POS_ORDER"));
            orders.setText(QStringLiteral("ORDER_CONTENT"), QStringLiteral("{not json"));
            // The update must touch exactly the one row with id 4.
            QCOMPARE(orders.update(QStringLiteral("ID = ?"), { 4 }), 1);
        }

        const QVector<RecentOrders::Row> rows = RecentOrders::listRows(
            RecentOrders::findOrders(QDate(2026, 12, 12), QDate(2026, 12, 12), Clerk()), QString());
        // The unreadable order still produces a row. Being the newest (12:00), it comes first.
        QCOMPARE(rows.size(), 4);
        // The unreadable row's time is millisecond 0 shown in local time. It is computed here so
        // it follows the zone set in initTestCase.
        const QString epoch = QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm:ss");
        const auto shown = [](const RecentOrders::Row &row) {
            return QStringList { row.orderNumber, row.totalAmount, QString::number(row.lineCount),
                QString::number(row.goodsCount), row.orderTime, row.shiftName };
        };
        QCOMPARE(shown(rows[0]), QStringList({ "", "", "0", "0", epoch, "无" }));
        // The unreadable row carries an empty order object.
        QVERIFY(rows[0].order.isEmpty());
        QCOMPARE(shown(rows[1]),
            QStringList({ "2026121200003", "10.00", "1", "0", "2026-12-12 11:00:00", "无" }));
        QCOMPARE(shown(rows[2]),
            QStringList({ "2026121200002", "-100.00", "1", "1", "2026-12-12 10:00:00", "无" }));
        QCOMPARE(shown(rows[3]),
            QStringList({ "2026121200001", "10.00", "1", "3", "2026-12-12 09:05:00", "中班" }));
        // A readable row keeps the whole stored content as its order, equal field for field to
        // what was stored.
        QCOMPARE(rows[3].order, memberSale);
    }

    void shiftNames()
    {
        // The filter list starts with the all entry, followed by the three shift names.
        QCOMPARE(RecentOrders::shiftFilterNames(), QStringList({ "全部", "早班", "中班", "晚班" }));
        for (const QString &code : QStringList { "EARLY", "SWING", "NIGHT" })
            QCOMPARE(RecentOrders::shiftCodeOfName(RecentOrders::shiftNameOfCode(code)), code);
        // The all entry maps to an empty code, while a "NONE" code and an empty code both show as
        // "无".
        QCOMPARE(RecentOrders::shiftCodeOfName("全部"), QString());
        QCOMPARE(RecentOrders::shiftNameOfCode("NONE"), QStringLiteral("无"));
        QCOMPARE(RecentOrders::shiftNameOfCode(""), QStringLiteral("无"));
    }

    // The shift chosen leaves other shifts, "NONE" and unreadable contents out of the list and
    // of the orders the day turnover sums up.
    void shiftFilter_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QStringList>("numbers");
        // The all entry keeps every order, including the "NONE" sale and the unreadable one (shown
        // with an empty number). Each shift name keeps only its own code, and no night orders
        // exist.
        QTest::newRow("all") << "全部" << QStringList({ "", "n4", "s3", "e2", "e1" });
        QTest::newRow("early") << "早班" << QStringList({ "e2", "e1" });
        QTest::newRow("swing") << "中班" << QStringList({ "s3" });
        QTest::newRow("night") << "晚班" << QStringList();
    }
    void shiftFilter()
    {
        QFETCH(QString, shift);
        QFETCH(QStringList, numbers);
        store(1, sale("e1", at(12, 12, 8), "EARLY"), at(12, 12, 8));
        store(2, sale("e2", at(12, 12, 9), "EARLY"), at(12, 12, 9));
        store(3, sale("s3", at(12, 12, 10), "SWING"), at(12, 12, 10));
        store(4, sale("n4", at(12, 12, 11), "NONE"), at(12, 12, 11));
        // Order 5's content becomes "[]", which is valid JSON but not an object.
        QVERIFY2(db->addOrder(5, QJsonObject(), at(12, 12, 12)), qPrintable(db->error()));
        {
            SqlTable orders(QStringLiteral("POS_ORDER"));
            orders.setText(QStringLiteral("ORDER_CONTENT"), QStringLiteral("[]"));
            QCOMPARE(orders.update(QStringLiteral("ID = ?"), { 5 }), 1);
        }

        POS_Dlg_Recent_Orders list { Clerk() };
        auto *shifts = list.findChild<QComboBox *>("comboBox_shiftType");
        // The shift box opens on the all entry; the chosen shift then takes effect through a new
        // search.
        QCOMPARE(shifts->currentText(), QStringLiteral("全部"));
        shifts->setCurrentText(shift);
        QTest::mouseClick(list.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        auto *tree = list.findChild<QTreeWidget *>("treeWidget");
        QCOMPARE(column(tree, 0), numbers);
        // listedOrders follows the same filter as the tree, in the same order.
        QCOMPARE(numbersOf(list.listedOrders()), numbers);

        QJsonObject turnover;
        // The handler is registered before the turnover button is clicked. It reads the turnover,
        // then cancels the dialog.
        auto answer = DialogDriver::onModal<POS_Dlg_Day_Turnover>(
            [&](POS_Dlg_Day_Turnover *dialog, DialogDriver::Answer &answer) {
                turnover = dialog->getTurnover();
                DialogDriver::clickButton(dialog, "btn_cancel", answer);
            });
        QTest::mouseClick(list.findChild<QPushButton *>("btn_turnover"), Qt::LeftButton);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The turnover counts every listed order, including the unreadable one.
        QCOMPARE(turnover.value("orderCount").toInt(), numbers.size());
        const int readable = numbers.size() - (numbers.contains("") ? 1 : 0);
        // Cash sums only readable sales. Under the all entry that is 5 orders counted but 4 × 10.0
        // = 40.0 in cash.
        QCOMPARE(turnover.value("cash").toDouble(), 10.0 * readable);
    }

    // The form as it opens, and each row's detail button opening that row's order.
    void listAndDetail()
    {
        store(1, sale("2026121200001", at(12, 12, 8)), at(12, 12, 8));
        // Order 2's revenueAmount of 88.00 is what its detail dialog must later show as the total.
        store(2, withHead(sale("2026121200002", at(12, 12, 9)), "revenueAmount", "88.00"),
            at(12, 12, 9));
        POS_Dlg_Recent_Orders list { Clerk() };
        QCOMPARE(list.windowFlags() & (Qt::SubWindow | Qt::FramelessWindowHint),
            Qt::SubWindow | Qt::FramelessWindowHint);
        // Both date edits open on the clock's day.
        QCOMPARE(list.findChild<QDateEdit *>("dateEdit_startDate")->date(), QDate(2026, 12, 12));
        QCOMPARE(list.findChild<QDateEdit *>("dateEdit_stopDate")->date(), QDate(2026, 12, 12));
        auto *tree = list.findChild<QTreeWidget *>("treeWidget");
        QCOMPARE(tree->columnCount(), 7);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("订单号"));
        QCOMPARE(tree->headerItem()->text(6), QStringLiteral("操作"));
        // Newest first, each row's column 2 holds the line count (1 per sale), and UserRole on
        // column 0 holds the same object as listedOrders.
        QCOMPARE(column(tree, 0), QStringList({ "2026121200002", "2026121200001" }));
        QCOMPARE(column(tree, 2), QStringList({ "1", "1" }));
        QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole).toJsonObject(),
            list.listedOrders().first().toObject());
        // The list must be shown and exposed before visualItemRect and section positions give real
        // coordinates for the clicks below.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QString total;
        // Every row's last column is its detail button (painted, not a widget per row).
        QCOMPARE(column(tree, 6), QStringList({ "查看详情", "查看详情" }));
        QCOMPARE(tree->findChildren<QPushButton *>().size(), 0);
        // Clicks use the first row's vertical centre, with x measured from the left edge of column
        // 6.
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        const int buttonLeft = tree->header()->sectionViewportPosition(6);
        // Beside the button, in the same cell: nothing opens.
        auto nothing = DialogDriver::onModal<POS_Dlg_Recent_Orders_Detail>(
            [](POS_Dlg_Recent_Orders_Detail *detail, DialogDriver::Answer &answer) {
                DialogDriver::clickButton(detail, "btn_cancel", answer);
            },
            500);
        // 140 pixels into the column is inside the cell but off the button. The 500 ms handler
        // must stay unanswered.
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {}, QPoint(buttonLeft + 140, row.center().y()));
        QVERIFY(!nothing->answered);
        // Clears the unused handler so cleanup's pending check still passes.
        DialogDriver::reset();

        auto answer = DialogDriver::onModal<POS_Dlg_Recent_Orders_Detail>(
            [&](POS_Dlg_Recent_Orders_Detail *detail, DialogDriver::Answer &answer) {
                total = detail->findChild<QLabel *>("lbl_total_amount")->text();
                DialogDriver::clickButton(detail, "btn_cancel", answer);
            });
        // 50 pixels in lands on the button and opens the detail for the first row, order 2.
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {}, QPoint(buttonLeft + 50, row.center().y()));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(total, QStringLiteral("88.00"));

        QSignalSpy finished(&list, &QDialog::finished);
        // Cancel closes the list with result 0, the value QDialog uses for rejection.
        QTest::mouseClick(list.findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

POS_TEST_APP_MAIN(TestRecentOrders)

#include "tst_recentorders.moc"
