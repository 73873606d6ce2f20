// Returning a whole stored order from its detail, as a cashier would: the RETURN row and its
// content, the refund lines (one cash line, or the refund checkout when the shop collects refunds
// by kind), the points taken back, the remarks, the refusals that store nothing (a coupon line, no
// cash account, the right, a left refund checkout, a locked database), the receipt and the upload,
// and a second return of the same sale.
#include "api/POS_Http.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "core/ids.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "dialogs/rights.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/WholeOrderReturn.h"
#include "historyfixtures.h"
#include "orders/ReturnWriter.h"
#include "session/SalesScreenServices.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/recordingslipprinting.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace CheckoutFixtures;
using namespace HistoryFixtures;

namespace {

// The ID the sale is stored under; secondReturnOfTheSameSale checks the sale's row still has it
// after two returns.
const qint64 SALE_ID = 4242;

// Every RETURN row in POS_ORDER in insertion order by ROWID, so the first is the earliest return.
QJsonArray returnRows()
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    return orders.sqlSelect(QStringLiteral("*"), QStringLiteral("TYPE = ?"), { "RETURN" },
        QStringLiteral("ORDER BY ROWID"));
}

// The sales screen as the return reaches it: counts the upload requests.
class RecordingSalesScreen : public SalesScreenServices
{
public:
    // Registered for the object's whole lifetime, so the return's calls reach this instance until
    // cleanup destroys it.
    RecordingSalesScreen() { registerSalesScreenServices(this); }
    ~RecordingSalesScreen() override { unregisterSalesScreenServices(this); }
    QWidget *mainWindow() override { return nullptr; }
    // Each upload request the return makes is counted here; checkNothingDone expects 0 and each
    // stored return adds 1.
    void syncNextOrder() override { ++syncs; }
    void uploadPendingOrders() override { }
    void countUnsyncOrders() override { }
    int syncs = 0;
};

// Cloud accounts in tenant 1001, the tenant of the passport set in init.
FakeCloud::Account cloudAccount(
    const QString &user, const QString &userId, const QStringList &rights)
{
    return FakeCloud::Account::make(user, QStringLiteral("1001"), userId, rights);
}

} // namespace

class TestWholeOrderReturn : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<RecordingSlipPrinting> slips;
    std::unique_ptr<RecordingSalesScreen> salesScreen;
    std::unique_ptr<FakeCloud> cloud;

    void useShop(const QStringList &accountSpecs, const QJsonObject &setting = QJsonObject())
    {
        QJsonObject record = terminal(accounts(accountSpecs), setting);
        record.insert("shop", QJsonObject { { "name", "一号店" }, { "code", "S001" } });
        // Template id 77 is what the receipt's billSettings must carry in cashRefund;
        // isCashierName is set so the receipt carries the cashier's name.
        record.insert("template", QJsonObject { { "id", "77" }, { "isCashierName", true } });
        useTerminal(record);
    }

    // Stores the sale, opens its detail, types the remarks and presses Return. The detail's
    // result when it closed, or -1 while it stays open.
    int returnFromDetail(const QJsonObject &sale, const QString &remarks = QString())
    {
        // The sale is stored only while nothing is stored yet, so a second call reuses the stored
        // sale; -2 if storing fails and -3 if the detail never shows, both apart from any dialog
        // result.
        if (SeededCatalogue::storedOrders().isEmpty()
            && !db->addOrder(SALE_ID, sale, QDateTime(QDate(2026, 12, 12), QTime(9, 30))))
            return -2;
        POS_Dlg_Recent_Orders_Detail detail(sale);
        detail.show();
        if (!QTest::qWaitForWindowExposed(&detail))
            return -3;
        // A null remarks leaves the field as the detail filled it, while an empty non-null one
        // clears it, as the "emptied" row needs.
        if (!remarks.isNull())
            detail.findChild<QTextEdit *>("txtedt_remarks")->setPlainText(remarks);
        // Connected before the click; the result is read right after it, so the whole return, with
        // its dialogs, must finish within the click.
        QSignalSpy finished(&detail, &QDialog::finished);
        QTest::mouseClick(detail.findChild<QPushButton *>("btn_return"), Qt::LeftButton);
        // 1 when the detail closed accepted; -1 when it stays open after a refusal or a left
        // checkout.
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    // Nothing stored besides the sale, nothing printed, nothing asked of the sales screen.
    void checkNothingDone()
    {
        // Only the sale is stored.
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
        QCOMPARE(slips->calls.size(), 0);
        QCOMPARE(salesScreen->syncs, 0);
    }

private slots:
    void initTestCase()
    {
        // Fixes the process's local time zone, so local dates and times such as ORDER_TIME do not
        // depend on the host.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        // Today at 15:20: the ORDER_TIME cashRefund expects and the date in every order number.
        clock = std::make_unique<TestClock>(QDateTime(QDate(2026, 12, 12), QTime(15, 20)));
        slips = std::make_unique<RecordingSlipPrinting>();
        salesScreen = std::make_unique<RecordingSalesScreen>();
        POS_App *app = POS_App::instance();
        // Cashier 501 named 李四 becomes the RETURN row's CASHIER_USER_ID and the receipt's
        // cashierName.
        app->setPassport(Passport(QJsonObject {
            { "userId", "501" }, { "userName", "李四" }, { "tenantNumber", "1001" } }));
        // The return head's shiftType comes from here; cleanup sets it back to NONE so later tests
        // do not inherit it.
        app->shiftType = QStringLiteral("SWING");
        // No rights held, so right() alone decides whether the return right is held.
        app->setRights({});
        useShop({ "CASH", "BANK" });
        // Zero busy wait by default; databaseLocked raises it to 200 ms.
        PosOrderTable::setStoreBusyTimeoutMs(0);
    }

    void cleanup()
    {
        // Every scripted dialog answer must have been used by the test.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        POS_App::instance()->shiftType = QStringLiteral("NONE");
        // Released roughly in reverse order of creation; the cloud exists only after right().
        cloud.reset();
        salesScreen.reset();
        slips.reset();
        clock.reset();
        db.reset();
        env.reset();
    }

    // Paid 100.00 in cash, or 80.00 in cash and 20.00 in points: the negated lines make the total,
    // the money paid back the revenue and the one cash line; points earned are taken back.
    void cashRefund_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QJsonObject>("paymentHead");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<QString>("addPoint");
        QTest::newRow("100.00 cash")
            << QStringList { "CASH:CASH:100.00" } << QJsonObject() << -100.0 << "0.00";
        // The 20.00 paid in points is not paid back as money, so revenue is -80.00; the 12 points
        // earned come back as -12.00.
        QTest::newRow("80 cash and 20 points, 12 points earned")
            << QStringList { "POINT:NONE:20.00::2000", "CASH:CASH:80.00" }
            << QJsonObject { { "addPoint", 12 } } << -80.0 << "-12.00";
        // 5 + 0.5 + 4.5 + 30 + 10 + 20 + 10 + 20 = 100.00; ticket, round and other, 10.00
        // together, are not paid back, leaving -90.00, and 0.4 points earned are expected back as
        // 0.00.
        QTest::newRow("every kind that pays back")
            << QStringList { "TICKET:NONE:5.00", "ROUND:NONE:0.50", "OTHER:OTHER:4.50",
                   "BANK:BANK:30.00", "CARD:CARD:10.00", "THIRD_PAY:WECHAT:20.00",
                   "MALL:MALL:10.00", "TAKEOUT:TAKEOUT:20.00" }
            << QJsonObject { { "addPoint", 0.4 } } << -90.0 << "0.00";
    }
    void cashRefund()
    {
        QFETCH(QStringList, payments);
        QFETCH(QJsonObject, paymentHead);
        QFETCH(double, revenue);
        QFETCH(QString, addPoint);
        const QJsonObject sale
            = saleContent({ goods("1001", "可乐", 2, 35),
                              goods("1002", "苹果", 1.5, 20, { { "pricingMethod", "WEIGHT" } }) },
                payments, QJsonObject { { "totalCount", 3 } }, paymentHead);
        // 1: the detail closed accepted.
        QCOMPARE(returnFromDetail(sale), 1);

        const QJsonArray rows = returnRows();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("RETURN"));
        // The first order number of the day, on the clock's date.
        QCOMPARE(row.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200001"));
        QCOMPARE(row.value("ORDER_TIME").toString(), QStringLiteral("2026-12-12 15:20:00"));
        QCOMPARE(row.value("TOTAL_AMOUNT").toString().toDouble(), -100.0);
        QCOMPARE(row.value("REVENUE_AMOUNT").toString().toDouble(), revenue);
        QCOMPARE(row.value("TOTAL_COUNT").toString(), QStringLiteral("3")); // the sale's, positive
        // Stored as not yet uploaded.
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("CASHIER_USER_ID").toString(), QStringLiteral("501"));

        const QJsonObject content = SeededCatalogue::contentOf(row);
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("type"), QJsonValue("RETURN"));
        QCOMPARE(head.value("returnType"), QJsonValue("ALL"));
        // totalAmount is the negated goods total even where the revenue paid back is smaller.
        QCOMPARE(head.value("totalAmount"), QJsonValue("-100.00"));
        QCOMPARE(head.value("revenueAmount"), QJsonValue(Money::fromYuan(revenue).text()));
        // The head's referenceId equals the return row's own ID.
        QCOMPARE(head.value("referenceId"), row.value("ID"));
        QCOMPARE(head.value("shiftType"), QJsonValue("SWING"));
        // A sale with no member gives an empty member name and no memberId key; with no remarks
        // typed there is no summary key.
        QCOMPARE(head.value("memberName"), QJsonValue(""));
        QVERIFY(!head.contains("memberId"));
        QVERIFY(!head.contains("summary"));
        const QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
        QCOMPARE(lines.size(), 2);
        // Quantities are negated in the sale's form, "-2" for the counted line and "-1.50" for the
        // weighed one; amounts carry five decimals, 2 × 35 = 70 and 1.5 × 20 = 30.
        QCOMPARE(lines.at(0).toObject().value("quantity"), QJsonValue("-2"));
        QCOMPARE(lines.at(0).toObject().value("amount"), QJsonValue("-70.00000"));
        QCOMPARE(lines.at(1).toObject().value("quantity"), QJsonValue("-1.50"));
        QCOMPARE(lines.at(1).toObject().value("amount"), QJsonValue("-30.00000"));
        const QJsonArray refunds = content.value("paymentLineCreateRequestList").toArray();
        // One cash line for the whole revenue, whatever kinds the sale was paid with, even in the
        // "every kind" row that has no cash payment.
        QCOMPARE(refunds.size(), 1);
        const QJsonObject cash = refunds.first().toObject();
        QCOMPARE(cash.value("type"), QJsonValue("CASH"));
        QCOMPARE(cash.value("paymentMethod"), QJsonValue("CASH"));
        QCOMPARE(cash.value("amount"), QJsonValue(Money::fromYuan(revenue).text()));
        QCOMPARE(cash.value("capitalAccountId"), QJsonValue("9001"));
        const QJsonObject refundHead = content.value("paymentHeadCreateRequest").toObject();
        QCOMPARE(refundHead.value("cashAmount"), QJsonValue(Money::fromYuan(revenue).text()));
        // The points earned, negated as two-decimal text.
        QCOMPARE(refundHead.value("addPoint"), QJsonValue(addPoint));

        // The return receipt on the main receipt printer (none installed: the default one), then
        // the upload.
        QCOMPARE(slips->slips(), QStringList { "printOrderReceipt" });
        const RecordingSlipPrinting::Call &printed = slips->calls.first();
        QCOMPARE(printed.printerName, QString());
        QCOMPARE(printed.billSettings.value("id"), QJsonValue("77"));
        QCOMPARE(printed.receipt.orderHead.getOrderNumber(), QStringLiteral("2026121200001"));
        QCOMPARE(printed.receipt.orderHead.getType(), QStringLiteral("RETURN"));
        QCOMPARE(printed.receipt.orderLines.size(), 2);
        QCOMPARE(printed.receipt.paymentLines.size(), 1);
        QCOMPARE(printed.receipt.shopName, QStringLiteral("一号店"));
        QCOMPARE(printed.receipt.shopCode, QStringLiteral("S001"));
        QCOMPARE(printed.receipt.cashierName, QStringLiteral("李四"));
        // One upload request once the return is stored and printed.
        QCOMPARE(salesScreen->syncs, 1);
    }

    // A member sale keeps its member; an edited remark becomes the return's summary, a blank one
    // or the sale's own clears it.
    void memberAndRemarks_data()
    {
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QJsonValue>("summary");
        // Undefined is what QJsonObject::value gives for an absent key, so these rows expect no
        // summary key at all.
        const QJsonValue none(QJsonValue::Undefined);
        // Typing the sale's own remark again clears the summary rather than copying it.
        QTest::newRow("the sale's remark") << "少冰" << none;
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("emptied") << "" << none;
        // A new remark is stored with its spaces, untrimmed.
        QTest::newRow("new remark, kept as typed") << " 退回 " << QJsonValue(" 退回 ");
    }
    void memberAndRemarks()
    {
        QFETCH(QString, remarks);
        QFETCH(QJsonValue, summary);
        NativeMember member(QJsonObject { { "id", "880001" }, { "name", "王五" } });
        const QJsonObject sale = saleContent({ goods("1001", "可乐", 1, 10) }, { "CASH:CASH:10" },
            QJsonObject { { "memberId", "880001" }, { "memberName", "王五" }, { "summary", "少冰" },
                { "member", member.toJsonObject() } });
        // Confirms the fixture put the remark on the sale's head before the return.
        QCOMPARE(headOf(sale).value("summary"), QJsonValue("少冰"));
        QCOMPARE(returnFromDetail(sale, remarks), 1);
        const QJsonObject head = SeededCatalogue::contentOf(returnRows().first().toObject())
                                     .value("orderHeadCreateRequest")
                                     .toObject();
        // The member id and name carry over to the return head in every row.
        QCOMPARE(head.value("memberId"), QJsonValue("880001"));
        QCOMPARE(head.value("memberName"), QJsonValue("王五"));
        QCOMPARE(head.value("summary"), summary);
    }

    // With the shop collecting refunds by kind, the real refund checkout collects them: a cash
    // refund typed in its cash dialog is the stored refund line.
    void refundCheckout()
    {
        // With this switch the refund goes through POS_Dlg_Jiesuan_Refund instead of the single
        // cash line.
        useShop({ "CASH", "BANK" }, QJsonObject { { "enableMoreTypeReturnAmount", true } });
        auto script = scriptPaymentDialogs();
        // The scripted answer for the cash dialog that the refund checkout opens.
        script->cash = PaymentDialogs::Cash { money("35.00"), Money(), money("35.00") };
        // Runs when the refund checkout goes modal: it records the surplus field's text, then
        // drives the checkout with keys.
        auto refund = DialogDriver::onModal<POS_Dlg_Jiesuan_Refund>(
            [](POS_Dlg_Jiesuan_Refund *dialog, DialogDriver::Answer &answer) {
                answer.text = dialog->findChild<QLineEdit *>("ldt_surplus")->text();
                QTest::keyClick(dialog, Qt::Key_X);
                QTest::keyClick(dialog, Qt::Key_Return);
            });
        const QJsonObject sale
            = saleContent({ goods("1001", "可乐", 1, 35) }, { "CASH:CASH:20", "BANK:BANK:15" });
        QCOMPARE(returnFromDetail(sale), 1);
        QVERIFY2(refund->ok(), qPrintable(refund->failure));
        // The surplus shows the negated sale total when the checkout opens.
        QCOMPARE(refund->text, QStringLiteral("-35.00"));
        // Only the cash dialog is offered, once, for the whole 35.00.
        QCOMPARE(script->offered, QStringList { "cash refund 35.00" });

        const QJsonArray refunds = SeededCatalogue::contentOf(returnRows().first().toObject())
                                       .value("paymentLineCreateRequestList")
                                       .toArray();
        // Though the sale was paid 20 cash and 15 bank, the stored refund is one cash line of
        // -35.00 on account 9001.
        QCOMPARE(refunds.size(), 1);
        QCOMPARE(refunds.first().toObject().value("type"), QJsonValue("CASH"));
        QCOMPARE(refunds.first().toObject().value("amount"), QJsonValue("-35.00"));
        QCOMPARE(refunds.first().toObject().value("capitalAccountId"), QJsonValue("9001"));
        QCOMPARE(slips->slips(), QStringList { "printOrderReceipt" });
        QCOMPARE(salesScreen->syncs, 1);
    }

    // A refund checkout that is left stores nothing and keeps the detail open.
    void refundCheckoutLeft()
    {
        useShop({ "CASH" }, QJsonObject { { "enableMoreTypeReturnAmount", true } });
        scriptPaymentDialogs();
        auto refund = DialogDriver::onModal<POS_Dlg_Jiesuan_Refund>(
            [](POS_Dlg_Jiesuan_Refund *dialog, DialogDriver::Answer &) {
                // Escape leaves the refund checkout.
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
        // The notice shown during this return is answered with btn_yes.
        const NoticeAnswer question = answerNotice("btn_yes");
        // -1: the detail stays open after the checkout is left.
        QCOMPARE(
            returnFromDetail(saleContent({ goods("1001", "可乐", 1, 35) }, { "CASH:CASH:35" })),
            -1);
        QVERIFY2(refund->ok(), qPrintable(refund->failure));
        QVERIFY2(question.answer->ok(), qPrintable(question.answer->failure));
        checkNothingDone();
    }

    // Refusals with their message: nothing stored or printed, the detail stays open.
    void refused_data()
    {
        QTest::addColumn<QStringList>("shopAccounts");
        QTest::addColumn<QJsonObject>("lineKeys");
        QTest::addColumn<QString>("message");
        // The coupon refusal comes from a line carrying a promotionObjectId; the first line is
        // plain, so one such line among others is enough.
        QTest::newRow("coupon line")
            << QStringList { "CASH" } << QJsonObject { { "promotionObjectId", "4401" } }
            << WholeOrderReturn::COUPON_REFUSAL;
        // A shop with only a BANK account has no cash account to pay the refund into.
        QTest::newRow("no cash account")
            << QStringList { "BANK" } << QJsonObject() << WholeOrderReturn::NO_CASH_ACCOUNT;
    }
    void refused()
    {
        QFETCH(QStringList, shopAccounts);
        QFETCH(QJsonObject, lineKeys);
        QFETCH(QString, message);
        useShop(shopAccounts);
        const QJsonObject sale
            = saleContent({ goods("1000", "面包", 1, 5), goods("1001", "可乐", 1, 10, lineKeys) },
                { "CASH:CASH:15" });
        // The notice is answered whatever it says; its title and text are checked afterwards.
        const NoticeAnswer notice = answerNotice();
        QCOMPARE(returnFromDetail(sale), -1);
        QVERIFY2(notice.answer->ok(), qPrintable(notice.answer->failure));
        QCOMPARE(notice.answer->title, QStringLiteral("提示"));
        QCOMPARE(notice.answer->text, message);
        checkNothingDone();
    }

    // The right "pos.client.order_return" under the shop's switch: held, approved by a supervisor,
    // or not.
    void right_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("button"); // the supervisor prompt's; empty: none shows
        QTest::addColumn<QString>("supervisor");
        QTest::addColumn<QString>("message"); // empty: none shows
        QTest::addColumn<bool>("stored");
        // Holding the right: no prompt, no message, the return is stored.
        QTest::newRow("held") << true << ""
                              << ""
                              << "" << true;
        // A supervisor who holds the right approves it.
        QTest::newRow("supervisor approves") << false << "btn_yes"
                                             << "boss"
                                             << "" << true;
        // Cancelling the prompt refuses with no message.
        QTest::newRow("prompt cancelled") << false << "btn_no"
                                          << "boss"
                                          << "" << false;
        // A supervisor without the right is refused with the no-right message.
        QTest::newRow("supervisor lacks it") << false << "btn_yes"
                                             << "weak"
                                             << "你无权限使用此操作，请联系管理员！" << false;
    }
    void right()
    {
        QFETCH(bool, held);
        QFETCH(QString, button);
        QFETCH(QString, supervisor);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        // A local fake cloud answers the supervisor check, with two accounts: boss holding the
        // right and weak holding another.
        cloud = std::make_unique<FakeCloud>();
        QVERIFY(cloud->start());
        cloud->useAsRouter();
        POS_Http::setSession(QStringLiteral("880000000000000099"));
        cloud->addAccount(cloudAccount("boss", "20001", { RIGHT_ORDER_RETURN }));
        cloud->addAccount(cloudAccount("weak", "20003", { "pos.other" }));
        // enableAuthorization turns on the right check for the return.
        useShop({ "CASH" }, QJsonObject { { "enableAuthorization", true } });
        if (held)
            POS_App::instance()->setRights({ RIGHT_ORDER_RETURN });

        // Null when no prompt is expected; checked below only when set.
        DialogDriver::AnswerPtr prompt;
        if (!button.isEmpty())
            prompt = DialogDriver::onModal<POS_Dlg_Input2>(
                [=](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
                    dialog->findChild<QLineEdit *>("ledt_input1")->setText(supervisor);
                    dialog->findChild<QLineEdit *>("ledt_input2")->setText("pw-" + supervisor);
                    DialogDriver::clickButton(dialog, button, answer);
                });
        DialogDriver::AnswerPtr box;
        if (!message.isEmpty())
            box = DialogDriver::answerMessage();
        const int result
            = returnFromDetail(saleContent({ goods("1001", "可乐", 1, 10) }, { "CASH:CASH:10" }));
        if (prompt)
            QVERIFY2(prompt->ok(), qPrintable(prompt->failure));
        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->text, message);
        }
        // Stored: the detail is accepted, with one return row and one receipt; refused: the detail
        // stays open and nothing is done.
        QCOMPARE(result, stored ? 1 : -1);
        if (stored) {
            QCOMPARE(returnRows().size(), 1);
            QCOMPARE(slips->calls.size(), 1);
        } else {
            checkNothingDone();
        }
    }

    // A write lock held past the busy timeout: the error is shown, nothing is printed or
    // uploaded, the detail stays open; pressed again after the release, the return is stored once.
    void databaseLocked()
    {
        // The store waits up to 200 ms for the lock before giving up.
        PosOrderTable::setStoreBusyTimeoutMs(200);
        const QJsonObject sale = saleContent({ goods("1001", "可乐", 1, 10) }, { "CASH:CASH:10" });
        // Stored directly, because the Return click must happen while the lock is held.
        QVERIFY(db->addOrder(SALE_ID, sale, QDateTime(QDate(2026, 12, 12), QTime(9, 30))));
        SqlConnection other; // another till's connection
        QVERIFY(openPosDb(other));
        // The other connection fails at once, rather than waiting, if it cannot take the lock.
        other.setBusyTimeout(0);
        // BEGIN IMMEDIATE takes SQLite's write lock and holds it until ROLLBACK, so the return's
        // insert outlasts the 200 ms and fails.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        POS_Dlg_Recent_Orders_Detail detail(sale);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        QSignalSpy finished(&detail, &QDialog::finished);
        // Scripted before the click so the error box is answered while the click runs.
        auto error = DialogDriver::answerMessage();
        QTest::mouseClick(detail.findChild<QPushButton *>("btn_return"), Qt::LeftButton);
        QVERIFY2(error->ok(), qPrintable(error->failure));
        QCOMPARE(error->title, QStringLiteral("错误"));
        QVERIFY2(error->text.startsWith(QStringLiteral("退货单保存失败")), qPrintable(error->text));
        // The text carries SQLite's lock error after the prefix.
        QVERIFY2(error->text.contains(QStringLiteral("locked")), qPrintable(error->text));
        QCOMPARE(finished.count(), 0);
        // Releases the lock; checkNothingDone then shows the failed attempt left no row, receipt
        // or upload.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        checkNothingDone();

        // The same detail, pressed again with the lock gone, stores the return once and closes.
        QTest::mouseClick(detail.findChild<QPushButton *>("btn_return"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(returnRows().size(), 1);
        QCOMPARE(slips->calls.size(), 1);
    }

    // Nothing marks the sale: a second return is a row of its own with the next number, and the
    // sale's row stays exactly as it was.
    void secondReturnOfTheSameSale()
    {
        const QJsonObject sale = saleContent({ goods("1001", "可乐", 1, 10) }, { "CASH:CASH:10" });
        // The first call stores the sale; the second reuses it.
        QCOMPARE(returnFromDetail(sale), 1);
        const QJsonObject saleRow = SeededCatalogue::storedOrders().first().toObject();
        QCOMPARE(saleRow.value("ID").toString(), QString::number(SALE_ID));
        QCOMPARE(returnFromDetail(sale), 1);

        const QJsonArray rows = SeededCatalogue::storedOrders();
        // The sale plus two returns.
        QCOMPARE(rows.size(), 3);
        // Neither return changes the sale's row.
        QCOMPARE(rows.at(0).toObject(), saleRow);
        const QJsonObject first = rows.at(1).toObject();
        const QJsonObject second = rows.at(2).toObject();
        QVERIFY(first.value("ID") != second.value("ID"));
        QCOMPARE(first.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200001"));
        // The second return of the day takes the next number.
        QCOMPARE(second.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200002"));
        // Each return asks for one upload.
        QCOMPARE(salesScreen->syncs, 2);
    }
};

POS_TEST_APP_MAIN(TestWholeOrderReturn)

#include "tst_wholeorderreturn.moc"
