// The day turnover of the listed orders: the order count with returns taken off (never below 0),
// the average per order, every sum by kind, the points used, the window's texts, and the printout
// handed the sixteen figures.
#include "history/DayTurnoverSummary.h"
#include "history/POS_Dlg_Day_Turnover.h"
#include "historyfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace HistoryFixtures;

namespace {

// The fourteen summed figures in a fixed order; sums() reports them in this order, and the
// printout is expected to hold exactly these plus orderTime and orderCount.
const QStringList SUMS { "revenueAmount", "prefeAmount", "payAmount", "cash", "bank", "card",
    "alipay", "wechat", "mall", "takeout", "point", "wipe", "ticket", "discount" };

// An order of the revenue paid with the payment specs; a return when returnType is given.
QJsonObject order(
    double revenue, const QStringList &payments, const QString &returnType = QString())
{
    // One goods line priced at the revenue, so the order's revenue equals its goods total.
    QJsonObject content = saleContent({ goods("1", "A", 1, revenue) }, payments);
    // A null or empty returnType leaves the content a sale; otherwise the head is marked RETURN
    // with that return type, "ALL" for the whole-order returns and "PART" for the part returns
    // below.
    if (!returnType.isEmpty()) {
        content = withHead(content, "type", "RETURN");
        content = withHead(content, "returnType", returnType);
    }
    return content;
}

// The figures as "key=value" with two decimals, in SUMS order, for the non-zero ones.
QStringList sums(const QJsonObject &turnover)
{
    QStringList figures;
    for (const QString &key : SUMS) {
        // Each key is read through Money so its text has two decimals, as in 130.00.
        const Money value = Money::fromJson(turnover.value(key));
        // Zero figures are left out, so a row lists only what its orders moved; with no orders the
        // list is empty.
        if (!value.isZero())
            figures.append(key + "=" + value.text());
    }
    return figures;
}

} // namespace

class TestTurnoverSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutFixtures::CheckoutEnvironment> env;
    std::unique_ptr<TestClock> clock;

private slots:
    void init()
    {
        env = std::make_unique<CheckoutFixtures::CheckoutEnvironment>();
        QVERIFY(env->isValid());
        // The clock fixes today at 2026-12-12 20:00; the dialog is given no date, so its orderTime
        // and lbl_time rest on this day matching the one passed to summarize.
        clock = std::make_unique<TestClock>(QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    }
    void cleanup()
    {
        // Torn down in reverse order of creation.
        clock.reset();
        env.reset();
    }

    void summarize_data()
    {
        QTest::addColumn<QJsonArray>("orders");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("point"); // the window's points text
        QTest::newRow("no orders") << QJsonArray() << 0 << "0.00" << QStringList() << "0.00";
        // A sale and its whole-order return cancel: the count is 1 - 1 = 0 and every sum nets to
        // zero, so no figure is listed.
        QTest::newRow("a sale and its whole-order return") << QJsonArray {
            order(100, { "CASH:CASH:100" }), order(-100, { "CASH:CASH:-100" }, "ALL")
        } << 0 << "0.00" << QStringList() << "0.00";
        // A part return alone leaves the count at 0, but its negative money still shows in the
        // sums.
        QTest::newRow("only a part return")
            << QJsonArray { order(-30, { "BANK:BANK:-30" }, "PART") } << 0 << "0.00"
            << QStringList { "revenueAmount=-30.00", "payAmount=-30.00", "bank=-30.00" } << "0.00";
        // The whole-order return alone would make the count 0 - 1; it is held at 0, and the
        // average stays 0.00 rather than dividing by zero.
        QTest::newRow("only a whole-order return, count not below 0")
            << QJsonArray { order(-30, { "CASH:CASH:-30" }, "ALL") } << 0 << "0.00"
            << QStringList { "revenueAmount=-30.00", "payAmount=-30.00", "cash=-30.00" } << "0.00";
        // The part return does not lower the count: two sales give count 2, revenue 100 + 50 - 20
        // = 130.00, average 130 / 2 = 65.00, and cash 100 - 20 = 80.00.
        QTest::newRow("two sales and a part return")
            << QJsonArray { order(100, { "CASH:CASH:100" }), order(50, { "BANK:BANK:50" }),
                   order(-20, { "CASH:CASH:-20" }, "PART") }
            << 2 << "65.00"
            << QStringList { "revenueAmount=130.00", "payAmount=130.00", "cash=80.00",
                   "bank=50.00" }
            << "0.00";
        // One order touching each kind: prefeAmount is ticket 5.00 + point 2.00 + wipe 0.30 +
        // discount 1.70 = 9.00, payAmount is cash through takeout, 10 + 20 + 11 + 12 + 13 + 14 +
        // 15 = 95.00, and the points text carries the 200 points used.
        QTest::newRow("every kind")
            << QJsonArray { order(100,
                   { "TICKET:NONE:5.00", "POINT:NONE:2.00::200", "ROUND:NONE:0.30",
                       "DISCOUNT_BY_AMOUNT:NONE:1.70", "CASH:CASH:10.00", "BANK:BANK:20.00",
                       "CARD:CARD:11.00", "THIRD_PAY:ALIPAY:12.00", "THIRD_PAY:WECHAT:13.00",
                       "MALL:MALL:14.00", "TAKEOUT:TAKEOUT:15.00" }) }
            << 1 << "100.00"
            << QStringList { "revenueAmount=100.00", "prefeAmount=9.00", "payAmount=95.00",
                   "cash=10.00", "bank=20.00", "card=11.00", "alipay=12.00", "wechat=13.00",
                   "mall=14.00", "takeout=15.00", "point=2.00", "wipe=0.30", "ticket=5.00",
                   "discount=1.70" }
            << "[200]积分2.00";
        // Only the revenue is counted; neither payment reaches any of the fourteen figures.
        QTest::newRow("other account and foreign wallet count nowhere")
            << QJsonArray { order(10, { "OTHER:OTHER:6.00", "THIRD_PAY:UNIONPAY:4.00" }) } << 1
            << "10.00" << QStringList { "revenueAmount=10.00" } << "0.00";
        // With 0.0005 points used the points text shows no point count, only the 0.01 amount.
        QTest::newRow("points used 0.0005")
            << QJsonArray { order(1, { "POINT:NONE:0.01::0.0005" }) } << 1 << "1.00"
            << QStringList { "revenueAmount=1.00", "prefeAmount=0.01", "point=0.01" } << "0.01";
        // 50 + 49.9 = 99.9 points used shows as 99, the whole points only, beside the summed 1.00;
        // the average is 2.00 / 2 = 1.00.
        QTest::newRow("points used 99.9")
            << QJsonArray { order(1, { "POINT:NONE:0.50::50" }),
                   order(1, { "POINT:NONE:0.50::49.9" }) }
            << 2 << "1.00" << QStringList { "revenueAmount=2.00", "prefeAmount=1.00", "point=1.00" }
            << "[99]积分1.00";
        // A non-object entry still counts as an order, giving count 2 and average 12 / 2 = 6.00,
        // while it adds nothing to any sum.
        QTest::newRow("not an order content")
            << QJsonArray { QJsonValue("x"), order(12, { "CASH:CASH:12" }) } << 2 << "6.00"
            << QStringList { "revenueAmount=12.00", "payAmount=12.00", "cash=12.00" } << "0.00";
    }
    void summarize()
    {
        QFETCH(QJsonArray, orders);
        QFETCH(int, count);
        QFETCH(QString, average);
        QFETCH(QStringList, figures);
        QFETCH(QString, point);
        // The figures are checked on summarize directly, then on the dialog built from the same
        // orders.
        const DayTurnover::Summary summary = DayTurnover::summarize(orders, QDate(2026, 12, 12));
        QCOMPARE(summary.turnover.value("orderCount"), QJsonValue(count));
        QCOMPARE(summary.turnover.value("orderTime"), QJsonValue("2026-12-12"));
        // Compared as lists, so both the non-zero figures and their SUMS order must match.
        QCOMPARE(sums(summary.turnover), figures);

        POS_Dlg_Day_Turnover dialog(orders);
        // findChild gives null for a missing label, so a renamed label crashes here rather than
        // failing a compare.
        const auto text = [&](const char *name) {
            return dialog.findChild<QLabel *>(QLatin1String(name))->text();
        };
        QCOMPARE(text("lbl_count"), QString::number(count));
        QCOMPARE(text("lbl_per_amount"), average);
        QCOMPARE(text("lbl_point_amount"), point);
        QCOMPARE(text("lbl_revenue_amount"),
            Money::fromJson(summary.turnover.value("revenueAmount")).text());
        // The pay amount label is rich text: the two-decimal amount wrapped in a colouring span.
        QCOMPARE(text("lbl_pay_amount"),
            QStringLiteral("<span style='color:#55ff00;'>%1</span>")
                .arg(Money::fromJson(summary.turnover.value("payAmount")).text()));
        QCOMPARE(text("lbl_cash_amount"), Money::fromJson(summary.turnover.value("cash")).text());
        // The dialog's turnover must equal what summarize gives for the same orders and day.
        QCOMPARE(dialog.getTurnover(), summary.turnover);
    }

    // The window names the shop and today, whatever days the orders are of; print hands the
    // sixteen figures to the receipt printer and leaves the window open, as often as pressed.
    void windowAndPrint()
    {
        QJsonObject record = CheckoutFixtures::terminal();
        // The shop name the window shows in lbl_shop.
        record.insert("shop", QJsonObject { { "name", "一号店" } });
        CheckoutFixtures::useTerminal(record);
        // 60 cash plus 40 takeout pay the 100, so the printout should hold payAmount 100 and
        // takeout 40.
        const QJsonArray orders { order(100, { "CASH:CASH:60", "TAKEOUT:TAKEOUT:40" }, QString()) };
        POS_Dlg_Day_Turnover dialog(orders);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("营业额"));
        QVERIFY(dialog.windowFlags() & Qt::SubWindow);
        QCOMPARE(dialog.findChild<QLabel *>("lbl_shop")->text(), QStringLiteral("一号店"));
        // Today's month and day from the clock, not the orders' days.
        QCOMPARE(dialog.findChild<QLabel *>("lbl_time")->text(), QStringLiteral("12-12"));
        QCOMPARE(dialog.findChild<QLabel *>("lbl_takeout_amount")->text(), QStringLiteral("40.00"));

        // Set up before the clicks so every print call is recorded.
        RecordingSlipPrinting slips;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Connected before the clicks so any finished signal they cause is counted.
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_print"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_print"), Qt::LeftButton);
        // Printing twice leaves the dialog open.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(slips.slips(), QStringList({ "printDayTurnover", "printDayTurnover" }));
        const QJsonObject printed = slips.calls.first().summary;
        // The fourteen SUMS plus orderTime and orderCount make the sixteen keys; sorted because
        // QJsonObject::keys returns its keys in sorted order.
        QStringList keys = SUMS;
        keys << "orderTime"
             << "orderCount";
        keys.sort();
        QCOMPARE(printed.keys(), keys);
        QCOMPARE(printed.value("payAmount").toDouble(), 100.0);
        QCOMPARE(printed.value("takeout").toDouble(), 40.0);
        QCOMPARE(printed.value("orderCount"), QJsonValue(1));
        // Both presses print the same summary.
        QCOMPARE(slips.calls.last().summary, printed);
        // An empty printer name: the default printer.
        QCOMPARE(slips.calls.first().printerName, QString());

        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_cancel"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // Cancel closes the dialog with result 0, QDialog::Rejected.
        QCOMPARE(finished.first().first().toInt(), 0);
    }
};

POS_TEST_APP_MAIN(TestTurnoverSummary)

#include "tst_turnoversummary.moc"
