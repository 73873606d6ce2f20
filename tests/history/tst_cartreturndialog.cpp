// The cart return dialog on its own, as a cashier uses it: what it shows of the return, the
// sale's date and amount a whole return asks for (the last year only, an amount typed, a sign of
// "-" or "+"), the remark, a partial return stored at once, and its ways out.
#include "history/CartReturn.h"
#include "history/POS_Dlg_Return_Order.h"
#include "session/POS_App.h"
#include "storage/SqlTable.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/recordingslipprinting.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QValidator>
#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// The day the test clock is set to in init(); the date rows of originalInputs count from it, so
// 365 days back is 2025-12-12 and 366 days back is 2025-12-11.
const QDate TODAY(2026, 12, 12);

// Builds one line of a return as the sales screen would. The quantity is stored negative and the
// amount is minus quantity times unit price; for example, 2 at 5 gives -2 and -10. The list price
// is kept apart from the unit price, so the dialog can show 5.50 next to 5.00.
OrderLineCreateRequest returnLine(const QString &name, double quantity, double listPrice,
    double unitPrice, const QString &pricing = QStringLiteral("QUANTITY"))
{
    // The item id is the same for every line; the tests tell lines apart only by name and
    // position.
    OrderLineCreateRequest line;
    line.setItemId(QStringLiteral("1001"));
    line.setItemName(name);
    line.setPricingMethod(pricing);
    line.setQuantity(-quantity);
    line.setListPrice(listPrice);
    line.setUnitPrice(unitPrice);
    line.setAmount(-quantity * unitPrice);
    return line;
}

// The return head as the sales screen builds it.
OrderHeadCreateRequest returnHead(const QString &returnType,
    const QVector<OrderLineCreateRequest> &lines, const QString &summary = QString())
{
    // Sums the line amounts through amountToFen into Money. For the three lines from init() this
    // is -10 + -8 + -3 = -21, which is the -21.00 that showsTheReturn and partStoresAtOnce expect.
    OrderHeadCreateRequest head;
    Money total;
    for (const OrderLineCreateRequest &line : lines)
        total += line.amountToFen();
    head.setTotalAmount(total);
    head.setRevenueAmount(total);
    // The count is the number of lines, not the sum of quantities; the three lines give 3 here
    // even though their quantities add up to -3.5.
    head.setTotalCount(lines.size());
    head.setSalesPersonId(QStringLiteral("501"));
    head.setSalesPersonName(QStringLiteral("李四"));
    head.setReturnType(returnType);
    // A null summary leaves the head with no summary at all, which is what the "no remark" row of
    // partStoresAtOnce relies on; an empty but non-null string would still be set.
    if (!summary.isNull())
        head.setSummary(summary);
    return head;
}

QJsonArray returnRows()
{
    // Every row of the order table; the tests use its size to tell whether the dialog stored
    // anything.
    return SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
}

QJsonObject storedHead()
{
    // An empty object comes back unless exactly one order was stored, so a second stored row makes
    // the comparisons fail instead of one row being picked silently.
    const QJsonArray rows = returnRows();
    if (rows.size() != 1)
        return QJsonObject();
    // The head is read back from the JSON text held in ORDER_CONTENT, under its
    // orderHeadCreateRequest key.
    return QJsonDocument::fromJson(
        rows.first().toObject().value("ORDER_CONTENT").toString().toUtf8())
        .object()
        .value("orderHeadCreateRequest")
        .toObject();
}

} // namespace

// Tests of POS_Dlg_Return_Order. Every fixture is rebuilt in init() and released in cleanup(), so
// each test starts with an empty order table and no recorded prints.
class TestCartReturnDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    // The seeded catalogue database; the order table that returnRows reads lives in it.
    std::unique_ptr<SeededCatalogue> db;
    // Fixes the application's "now" at TODAY 15:20, so the one-year check and the order number can
    // be predicted.
    std::unique_ptr<TestClock> clock;
    // Records each slip print request; the tests expect a single printOrderReceipt call when a
    // return is stored, and none otherwise.
    std::unique_ptr<RecordingSlipPrinting> slips;
    // The three lines that every test builds its return from, as set in init().
    QVector<OrderLineCreateRequest> lines;

    // Installs a terminal that has only the CASH account; wipeKey passes its rounding and
    // refund-by-kind flags through setting.
    void useShop(const QJsonObject &setting = QJsonObject())
    {
        // The terminal must be installed before the dialog is built, because wipeKey shows that
        // the dialog reads these settings when it decides which keys to show.
        useTerminal(terminal(accounts({ "CASH" }), setting));
    }

private slots:
    void initTestCase()
    {
        // The zone is set once, before any date is made, and tzset() makes the C library read it
        // again, so local times such as the clock's 15:20 fall on TODAY.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        // Fixtures come up in this order: environment, catalogue, clock, slip recorder, then the
        // signed-in user and the shop. cleanup() releases them in the reverse order.
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(QDateTime(TODAY, QTime(15, 20)));
        slips = std::make_unique<RecordingSlipPrinting>();
        // The signed-in user 501 matches the sales person that returnHead puts on the head, and
        // partStoresAtOnce checks that this id is stored.
        POS_App::instance()->setPassport(
            Passport(QJsonObject { { "userId", "501" }, { "userName", "李四" } }));
        useShop();
        // One line by count (2 at 5, list price 5.50) and two by weight (1 at 8, and 0.5 at 6);
        // their amounts are -10, -8 and -3.
        lines = { returnLine(QStringLiteral("可乐"), 2, 5.5, 5),
            returnLine(QStringLiteral("苹果"), 1, 8, 8, QStringLiteral("WEIGHT")),
            returnLine(QStringLiteral("香蕉"), 0.5, 6, 6, QStringLiteral("WEIGHT")) };
    }

    void cleanup()
    {
        // Every answer a test queued must have been used by a dialog that actually appeared; a
        // queued answer left over fails the test here before reset() drops it.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        DialogDriver::reset();
        slips.reset();
        clock.reset();
        db.reset();
        env.reset();
    }

    // The lines with their quantities (whole for goods sold by count, two decimals by weight),
    // prices and amounts, the count of lines and the amount to refund.
    void showsTheReturn()
    {
        // "PART" makes a partial return; the last argument is left empty in every test.
        POS_Dlg_Return_Order dialog(returnHead("PART", lines), lines, {});
        // The dialog is embedded as a frameless sub-window, not shown as a separate top-level
        // window.
        QCOMPARE(dialog.windowFlags() & (Qt::SubWindow | Qt::FramelessWindowHint),
            Qt::SubWindow | Qt::FramelessWindowHint);
        // Widgets are found by object name, so renaming one in the form breaks these lookups.
        auto *tree = dialog.findChild<QTreeWidget *>("treewg_detailed");
        QCOMPARE(tree->columnCount(), 5);
        // The amount header and the amount cells carry the same trailing blanks, which keeps the
        // two aligned.
        QCOMPARE(tree->headerItem()->text(4), QStringLiteral("金额     "));
        QCOMPARE(tree->topLevelItemCount(), 3);
        // The line sold by count shows a whole quantity (-2); the banana line, sold by weight,
        // shows two decimals (-0.50). List price and unit price are both shown to two decimals.
        const QStringList first { "可乐", "-2", "5.50", "5.00", "-10.00     " };
        const QStringList third { "香蕉", "-0.50", "6.00", "6.00", "-3.00     " };
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(tree->topLevelItem(0)->text(column), first.at(column));
            QCOMPARE(tree->topLevelItem(2)->text(column), third.at(column));
        }
        // The apple line is sold by weight, so its whole quantity still shows two decimals: -1.00.
        QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("-1.00"));
        // The count label shows the number of lines from the head's total count, here 3.
        QCOMPARE(dialog.findChild<QLabel *>("lbl_item_count")->text(), QStringLiteral("订单数：3"));
        QCOMPARE(dialog.findChild<QLabel *>("lbl_total_amount")->text(), QStringLiteral("-21.00"));
        // wg_all holds the sale date and amount fields that only a whole return asks for, so it
        // stays hidden for "PART"; originalInputs checks that it is visible for "ALL".
        QVERIFY(dialog.findChild<QWidget *>("wg_all")->isHidden());
        QCOMPARE(dialog.findChild<QTextEdit *>("txtedt_remarks")->placeholderText(),
            QStringLiteral("备注"));
    }

    // The wipe key shows only with rounding on and no refunds by kind, and does nothing.
    void wipeKey_data()
    {
        // Input: the enableRound setting.
        QTest::addColumn<bool>("round");
        // Input: the enableMoreTypeReturnAmount setting.
        QTest::addColumn<bool>("byKind");
        // Expected: whether btn_wipe is visible.
        QTest::addColumn<bool>("shown");
        // The key shows only with rounding on and refunds by kind off; each of the other two rows
        // turns one of these off.
        QTest::newRow("rounding") << true << false << true;
        QTest::newRow("no rounding") << false << false << false;
        QTest::newRow("refunds by kind") << true << true << false;
    }
    void wipeKey()
    {
        QFETCH(bool, round);
        QFETCH(bool, byKind);
        QFETCH(bool, shown);
        // The settings go into the terminal before the dialog is built, because the dialog reads
        // them when it builds its keys.
        useShop(QJsonObject { { "enableRound", round }, { "enableMoreTypeReturnAmount", byKind } });
        POS_Dlg_Return_Order dialog(returnHead("PART", lines), lines, {});
        // isVisible() is only true once the dialog is actually shown, so the test waits for the
        // window before checking the key.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *wipe = dialog.findChild<QPushButton *>("btn_wipe");
        QCOMPARE(wipe->isVisible(), shown);
        if (shown) {
            // Pressing the key must neither close the dialog nor store a return.
            QSignalSpy finished(&dialog, &QDialog::finished);
            QTest::mouseClick(wipe, Qt::LeftButton);
            QCOMPARE(finished.count(), 0);
            QCOMPARE(returnRows().size(), 0);
        }
    }

    // The whole return's inputs against today (2026-12-12): the untouched start date is refused
    // even with an amount, a sale up to 365 days back is taken, older ones or one after today are
    // not; then the amount must be typed, and 0 will do.
    void originalInputs_data()
    {
        // Input: the date set on the sale-date field.
        QTest::addColumn<QDate>("date");
        // Input: the text typed into the amount box.
        QTest::addColumn<QString>("amount");
        // The message texts come from CartReturn's constants, so they match exactly what the
        // dialog shows.
        QTest::addColumn<QString>("message"); // empty: stored
        const QString date = CartReturn::DATE_REFUSAL;
        const QString amount = CartReturn::AMOUNT_REFUSAL;
        // 1900-01-01 is the date field's untouched value; it is refused even though an amount has
        // been typed.
        QTest::newRow("start date, amount typed") << QDate(1900, 1, 1) << "20" << date;
        // 365 days before 2026-12-12 is 2025-12-12, the oldest sale that is taken.
        QTest::newRow("365 days back") << TODAY.addDays(-365) << "20"
                                       << "";
        // 366 days back, 2025-12-11, is one day too old.
        QTest::newRow("366 days back") << TODAY.addDays(-366) << "20" << date;
        QTest::newRow("today") << TODAY << "20.5"
                               << "";
        // A date after today is refused, however near it is.
        QTest::newRow("tomorrow") << TODAY.addDays(1) << "20" << date;
        QTest::newRow("a year ahead") << TODAY.addDays(365) << "20" << date;
        // With an accepted date, an empty amount gets the amount refusal instead of the date one.
        QTest::newRow("date, no amount") << TODAY.addDays(-3) << "" << amount;
        // A sign with no digits does not count as an amount.
        QTest::newRow("date, a sign only") << TODAY.addDays(-3) << "-" << amount;
        // Zero is accepted as an amount and stored.
        QTest::newRow("amount 0") << TODAY.addDays(-3) << "0"
                                  << "";
    }
    void originalInputs()
    {
        QFETCH(QDate, date);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        // "ALL" makes a whole return, which is the case that needs the sale's date and amount.
        POS_Dlg_Return_Order dialog(returnHead("ALL", lines), lines, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.findChild<QWidget *>("wg_all")->isVisible());
        auto *dateEdit = dialog.findChild<QDateEdit *>("dateEdit");
        // The field starts at 1900-01-01 and shows dates as yyyy-MM-dd, which is also the form the
        // date is stored in.
        QCOMPARE(dateEdit->date(), QDate(1900, 1, 1));
        QCOMPARE(dateEdit->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        dateEdit->setDate(date);
        // Typed key by key, so the amount box's validator filters the text just as it would for a
        // cashier.
        QTest::keyClicks(dialog.findChild<QLineEdit *>("ledt_ori_amount"), amount);
        QSignalSpy finished(&dialog, &QDialog::finished);
        DialogDriver::AnswerPtr notice;
        // The message box is modal and opens inside the click, so its answer must be queued before
        // the press. It is queued only when a refusal is expected, because cleanup() fails if an
        // answer is never used.
        if (!message.isEmpty())
            notice = DialogDriver::answerMessage();
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        // A refusal leaves the dialog open and stores and prints nothing.
        if (notice) {
            QVERIFY2(notice->ok(), qPrintable(notice->failure));
            QCOMPARE(notice->title, QStringLiteral("提示"));
            QCOMPARE(notice->text, message);
            QCOMPARE(finished.count(), 0);
            QVERIFY(dialog.isVisible());
            QCOMPARE(returnRows().size(), 0);
            QCOMPARE(slips->calls.size(), 0);
            return;
        }
        QCOMPARE(finished.count(), 1);
        // A stored return closes the dialog with result 1.
        QCOMPARE(finished.first().first().toInt(), 1);
        const QJsonObject head = storedHead();
        QCOMPARE(head.value("returnType"), QJsonValue("ALL"));
        // The sale date is stored as a yyyy-MM-dd text.
        QCOMPARE(head.value("originalOrderTime"), QJsonValue(date.toString("yyyy-MM-dd")));
        // The amount is stored as Money's text of what was typed; for example, "20.5" is stored
        // the way Money writes 20.5, not as it was typed.
        QCOMPARE(head.value("originalRevenueAmount"), QJsonValue(Money::parse(amount)->text()));
        QCOMPARE(slips->slips(), QStringList { "printOrderReceipt" });
    }

    // The amount box takes a "-" or "+" sign, digits and two decimals; typed "|5" is "5".
    void amountValidator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The bar is not accepted as a sign, so only "5" is kept.
        QTest::newRow("bar is no sign") << "|5"
                                        << "5";
        // A leading minus sign is kept.
        QTest::newRow("minus") << "-5"
                               << "-5";
        // A leading plus sign is kept, along with two decimals.
        QTest::newRow("plus") << "+5.25"
                              << "+5.25";
        // The third decimal key is refused, so "1.234" stays "1.23".
        QTest::newRow("third decimal") << "1.234"
                                       << "1.23";
        // The letter key is refused and the digits on either side join up: "12".
        QTest::newRow("letters") << "1a2"
                                 << "12";
    }
    void amountValidator()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        POS_Dlg_Return_Order dialog(returnHead("ALL", lines), lines, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *amount = dialog.findChild<QLineEdit *>("ledt_ori_amount");
        QTest::keyClicks(amount, typed);
        QCOMPARE(amount->text(), shown);
        // validate() needs a cursor position it can change, so a local variable is passed in.
        int position = 0;
        QString bar = QStringLiteral("|5");
        // Asked directly, the validator itself rejects "|5"; this shows the bar is refused by the
        // validator and not somewhere else in the line edit.
        QCOMPARE(amount->validator()->validate(bar, position), QValidator::Invalid);
    }

    // A partial return stores on the first press (the day's first order: number ...00000), its head
    // as the sales screen built it and completed here; the remark is stored as typed, and a blank
    // one keeps the head's summary.
    void partStoresAtOnce_data()
    {
        // Input: the summary that returnHead puts on the head (null: none).
        QTest::addColumn<QString>("headSummary");
        // Input: the text put into the remarks box.
        QTest::addColumn<QString>("remarks");
        // Expected: the stored summary, where Undefined means the key is absent.
        QTest::addColumn<QJsonValue>("summary");
        // QJsonObject::value() returns Undefined for a missing key, so this row checks that no
        // summary is stored at all.
        QTest::newRow("no remark") << QString() << "" << QJsonValue(QJsonValue::Undefined);
        // A remark made only of blanks is not stored; the head's own summary stays.
        QTest::newRow("blank remark keeps the summary") << "原备注"
                                                        << "   " << QJsonValue("原备注");
        // A remark with text is stored exactly as typed, with its blanks at either end kept.
        QTest::newRow("remark as typed") << "原备注"
                                         << " 破损 " << QJsonValue(" 破损 ");
    }
    void partStoresAtOnce()
    {
        QFETCH(QString, headSummary);
        QFETCH(QString, remarks);
        QFETCH(QJsonValue, summary);
        POS_Dlg_Return_Order dialog(returnHead("PART", lines, headSummary), lines, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The remark is set directly rather than typed key by key, so the blanks are kept exactly.
        dialog.findChild<QTextEdit *>("txtedt_remarks")->setPlainText(remarks);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // One press stores the return and closes the dialog with result 1; a partial return asks
        // for nothing more.
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_ok"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);

        const QJsonArray rows = returnRows();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("RETURN"));
        // 20261212 is the test clock's day and 00000 marks the day's first order, since the table
        // started empty.
        QCOMPARE(row.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200000"));
        // The row's own column repeats the head's total count of 3 lines, stored as text.
        QCOMPARE(row.value("TOTAL_COUNT").toString(), QStringLiteral("3"));
        // The new row is stored with IS_SYNC "0".
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        const QJsonObject head = storedHead();
        QCOMPARE(head.value("type"), QJsonValue("RETURN"));
        QCOMPARE(head.value("returnType"), QJsonValue("PART"));
        // Total and revenue are stored as Money text: the three lines' -21 becomes "-21.00".
        QCOMPARE(head.value("totalAmount"), QJsonValue("-21.00"));
        QCOMPARE(head.value("revenueAmount"), QJsonValue("-21.00"));
        QCOMPARE(head.value("salesPersonId"), QJsonValue("501"));
        // The head's referenceId equals the ID column of its own row, which links the stored head
        // back to the row.
        QCOMPARE(head.value("referenceId"), row.value("ID"));
        QCOMPARE(head.value("summary"), summary);
        // A partial return stores neither of the whole-return fields.
        QVERIFY(!head.contains("originalOrderTime"));
        QVERIFY(!head.contains("originalRevenueAmount"));
        QCOMPARE(slips->slips(), QStringList { "printOrderReceipt" });
        // The printed receipt carries the same order number as the stored row.
        QCOMPARE(slips->calls.first().receipt.orderHead.getOrderNumber(),
            QStringLiteral("2026121200000"));
    }

    // 返回 closes with -1, 取消退货 with 2 and Escape with 0; none stores.
    void waysOut_data()
    {
        // Input: the name of the button pressed; empty means the Escape key is used instead.
        QTest::addColumn<QString>("button"); // empty: Escape
        // Expected: the result the dialog's finished signal carries.
        QTest::addColumn<int>("result");
        // btn_return closes with -1.
        QTest::newRow("返回") << "btn_return" << -1;
        // btn_cancel closes with 2.
        QTest::newRow("取消退货") << "btn_cancel" << 2;
        // Escape closes with 0.
        QTest::newRow("Escape") << "" << 0;
    }
    void waysOut()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        POS_Dlg_Return_Order dialog(returnHead("ALL", lines), lines, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        // The key is sent to the dialog itself, not to any child widget.
        if (button.isEmpty())
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        // No way out stores a return or prints a slip.
        QCOMPARE(returnRows().size(), 0);
        QCOMPARE(slips->calls.size(), 0);
    }
};

POS_TEST_APP_MAIN(TestCartReturnDialog)

#include "tst_cartreturndialog.moc"
