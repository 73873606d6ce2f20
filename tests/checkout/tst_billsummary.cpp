// The bill summary: its figures per payment kind, its line texts, the order-time check of its
// finish button, the time lock while orders wait for upload, and the print switch.
#include "checkout/BillSummary.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "config/PosConfig.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/seededcatalogue.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// The fixed order time for every summary built here; orderTimeRange parses it with
// BillSummary::ORDER_TIME_FORMAT to get its base time, and its date matches the date id and order
// number prefix that orderHead sets.
const QString GIVEN = QStringLiteral("2026-06-15 14:30:00");

// Builds payment lines from specs shaped "TYPE:METHOD:amount[:oddAmount]": the first three fields
// are joined back with colons for makeLine, and a fourth field becomes the change amount through
// Money::parseOrZero, so unparsable text gives zero; "CASH:CASH:100:20" becomes
// makeLine("CASH:CASH:100") with change 20, while "POINT::3" passes an empty method.
QVector<PaymentLineCreateRequest> lines(const QStringList &specs)
{
    QVector<PaymentLineCreateRequest> result;
    for (const QString &spec : specs) {
        // "TYPE:METHOD:amount[:oddAmount]"
        const QStringList fields = spec.split(':');
        // The unique_ptr owns what makeLine returns; the value appended below is a copy, so the
        // heap object is freed when each pass of the loop ends.
        std::unique_ptr<PaymentLineCreateRequest> line(makeLine(fields.mid(0, 3).join(':')));
        if (fields.size() > 3)
            line->setOddAmount(Money::parseOrZero(fields.at(3)));
        result.append(*line);
    }
    return result;
}

// Head with a total of 8000 fen, which figures expects as "80.00" whatever the payments, plus the
// time, date id and order number that the time tests expect to find unchanged after a refused
// edit.
OrderHeadCreateRequest orderHead()
{
    OrderHeadCreateRequest headRecord = head(75);
    headRecord.setTotalAmount(Money::fromFen(8000));
    headRecord.setOrderTime(GIVEN);
    headRecord.setDateId("20260615");
    headRecord.setOrderNumber("2026061500004");
    return headRecord;
}

// Reads a whole file as UTF-8; if it cannot be opened the result is empty, which parses to an
// empty JSON object, so printSwitch's comparison fails instead of reading stale data.
QString fileText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test gets a fresh CheckoutEnvironment and SeededCatalogue from init, and both are dropped
// in cleanup, so no config or order rows carry over between tests.
class TestBillSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    // Catalogue the upload-lock tests add order rows to before building a dialog, since the dialog
    // reads those rows when it is constructed.
    std::unique_ptr<SeededCatalogue> db;

    // Runs the summary; while it is open, action runs on it. The exec() result.
    int runSummary(
        POS_Dlg_Order_Detail &summary, std::function<void(POS_Dlg_Order_Detail *)> action)
    {
        // singleShot(0) queues the action, so it runs only once exec() has started the dialog's
        // event loop. The lambda holds the dialog by reference, which stays valid because exec
        // blocks until the dialog closes. The action must end the dialog (finish or return), or
        // exec never returns.
        QTimer::singleShot(0, &summary, [&summary, action] { action(&summary); });
        return summary.exec();
    }

private slots:
    // A failed QVERIFY here skips the test body, so no test runs without a valid environment and
    // seeded catalogue.
    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
    }
    // Queued dialog answers are cleared first so one test's unused answers cannot reply to the
    // next test's messages; then the catalogue is dropped before the environment it was built in.
    void cleanup()
    {
        DialogDriver::reset();
        db.reset();
        env.reset();
    }

    // The keys of "expected" are the keys of the shown map in figures; figures fills in defaults
    // for any key a row leaves out.
    void figures_data()
    {
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<double>("pointUsed");
        QTest::addColumn<double>("addPoint");
        // label -> text; labels not named show 0.00.
        QTest::addColumn<QVariantMap>("expected");
        // A discount of 5 counts both as the discount and inside the preferential total; the cash
        // line's 20 change appears as odd, and pay is the 100 cash wrapped in a green span.
        QTest::newRow("cash with change and a discount")
            << QStringList { "DISCOUNT_BY_AMOUNT::5", "CASH:CASH:100:20" } << 0.0 << 0.0
            << QVariantMap { { "preferential", "5.00" }, { "discount", "5.00" },
                   { "pay", "<span style='color:#55ff00;'>100.00</span>" }, { "cash", "100.00" },
                   { "odd", "20.00" }, { "addPoint", "0" } };
        // The 30 takeout shows under takeout but adds nothing to pay; other and the UnionPay
        // third-party line have no label and also stay out of pay, which stays 0.00.
        QTest::newRow("takeout not paid, other nowhere")
            << QStringList { "TAKEOUT:TAKEOUT:30", "OTHER:OTHER:10", "THIRD_PAY:UNIONPAY:4" } << 0.0
            << 0.0
            << QVariantMap { { "takeout", "30.00" },
                   { "pay", "<span style='color:#55ff00;'>0.00</span>" } };
        // +20 and -20 on Alipay net to 0.00, leaving WeChat's 7 as the only money taken.
        QTest::newRow("refunded alipay")
            << QStringList { "THIRD_PAY:ALIPAY:20", "THIRD_PAY:ALIPAY:-20", "THIRD_PAY:WECHAT:7" }
            << 0.0 << 0.0
            << QVariantMap { { "alipay", "0.00" }, { "wechat", "7.00" },
                   { "pay", "<span style='color:#55ff00;'>7.00</span>" } };
        // preferential 13.20 = point 3 + rounding 0.2 + voucher 10; pay 6.00 = bank 1 + card 2 +
        // mall 3. Points used 300.9 prefix the point text as [300], and earned points 12.7 show as
        // 12, so both are cut rather than rounded.
        QTest::newRow("points paid, points earned cut")
            << QStringList { "POINT::3", "ROUND::0.2", "TICKET::10", "BANK:BANK:1", "CARD:CARD:2",
                   "MALL:MALL:3" }
            << 300.9 << 12.7
            << QVariantMap { { "point", "[300]积分3.00" }, { "wipe", "0.20" },
                   { "ticket", "10.00" }, { "preferential", "13.20" }, { "bank", "1.00" },
                   { "card", "2.00" }, { "mall", "3.00" },
                   { "pay", "<span style='color:#55ff00;'>6.00</span>" }, { "addPoint", "12" } };
        // With no points used the point text is the bare amount, with no bracketed prefix.
        QTest::newRow("no points used")
            << QStringList { "POINT::3" } << 0.0 << 0.0
            << QVariantMap { { "point", "3.00" }, { "preferential", "3.00" } };
    }
    // Every one of the fifteen shown entries is compared, not only the listed ones: unlisted keys
    // must read "0.00", except pay, which must be the green-span zero, and addPoint, which must be
    // "0".
    void figures()
    {
        QFETCH(QStringList, payments);
        QFETCH(double, pointUsed);
        QFETCH(double, addPoint);
        QFETCH(QVariantMap, expected);
        PaymentHeadRecord paymentHead;
        // pointUsed is set only when positive, so the "no points used" row leaves it unset rather
        // than setting zero.
        if (pointUsed > 0)
            paymentHead.setPointUsed(pointUsed);
        paymentHead.setAddPoint(addPoint);
        const BillSummary::Figures f
            = BillSummary::figures(orderHead(), paymentHead, lines(payments));
        const QMap<QString, QString> shown { { "preferential", f.preferential.text() },
            { "discount", f.discount.text() }, { "ticket", f.ticket.text() },
            { "point", BillSummary::pointText(f) }, { "wipe", f.wipe.text() },
            { "pay", BillSummary::payText(f) }, { "bank", f.bank.text() },
            { "cash", f.cash.text() }, { "card", f.card.text() }, { "alipay", f.alipay.text() },
            { "wechat", f.wechat.text() }, { "mall", f.mall.text() },
            { "takeout", f.takeout.text() }, { "odd", f.odd.text() },
            { "addPoint", QString::number(f.addPoint) } };
        QCOMPARE(f.total.text(), QStringLiteral("80.00"));
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            QString want = expected.value(it.key(), "0.00").toString();
            if (it.key() == "pay" && !expected.contains("pay"))
                want = "<span style='color:#55ff00;'>0.00</span>";
            if (it.key() == "addPoint" && !expected.contains("addPoint"))
                want = "0";
            // The failure message names the key and both texts, since one row checks fifteen
            // values.
            QVERIFY2(it.value() == want, qPrintable(it.key() + ": " + it.value() + " != " + want));
        }
    }

    // Each of the sixteen figure labels, from one sale that has every kind of payment, a discount,
    // vouchers, points paid and earned, rounding and change, each with an amount of its own.
    void figureLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("total") << "lbl_total_amount"
                               << "200.00";
        QTest::newRow("change") << "lbl_odd_amount"
                                << "4.50";
        QTest::newRow("preferential") << "lbl_prefe_amount"
                                      << "16.40";
        QTest::newRow("discount") << "lbl_discount"
                                  << "5.00";
        QTest::newRow("vouchers") << "lbl_ticket_amount"
                                  << "8.00";
        QTest::newRow("points paid") << "lbl_point_amount"
                                     << "[300]积分3.00";
        QTest::newRow("rounding") << "lbl_wipe_amount"
                                  << "0.40";
        QTest::newRow("money taken") << "lbl_pay_amount"
                                     << "<span style='color:#55ff00;'>115.00</span>";
        QTest::newRow("bank card") << "lbl_bank_amount"
                                   << "11.00";
        QTest::newRow("cash") << "lbl_cash_amount"
                              << "50.00";
        QTest::newRow("stored value") << "lbl_card_amount"
                                      << "12.00";
        QTest::newRow("Alipay") << "lbl_alipay_amount"
                                << "13.00";
        QTest::newRow("WeChat") << "lbl_wechat_amount"
                                << "14.00";
        QTest::newRow("mall card") << "lbl_mall_amount"
                                   << "15.00";
        QTest::newRow("delivery platform") << "lbl_takeout_amount"
                                           << "16.00";
        QTest::newRow("points earned") << "lbl_point"
                                       << "11";
    }
    // In one sale, preferential 16.40 = discount 5 + vouchers 8 + points 3 + rounding 0.4, and
    // money taken 115.00 = cash 50 + bank 11 + card 12 + Alipay 13 + WeChat 14 + mall 15; takeout
    // 16 and other 17 are left out. Earned points 11.9 show as 11.
    void figureLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        OrderHeadCreateRequest sale = orderHead();
        sale.setTotalAmount(Money::fromFen(20000));
        PaymentHeadRecord paymentHead;
        paymentHead.setPointUsed(300);
        paymentHead.setAddPoint(11.9);
        const QVector<PaymentLineCreateRequest> payments
            = lines({ "DISCOUNT_BY_AMOUNT::5", "TICKET::8", "POINT::3", "ROUND::0.4",
                "CASH:CASH:50:4.5", "BANK:BANK:11", "CARD:CARD:12", "THIRD_PAY:ALIPAY:13",
                "THIRD_PAY:WECHAT:14", "MALL:MALL:15", "TAKEOUT:TAKEOUT:16", "OTHER:OTHER:17" });
        POS_Dlg_Order_Detail summary(sale, {}, paymentHead, payments, NativeMember());
        const auto *shown = summary.findChild<QLabel *>(label);
        // A missing label fails with its object name instead of dereferencing null.
        QVERIFY2(shown, qPrintable(label));
        QCOMPARE(shown->text(), text);
    }

    // A line that is both a gift and a promotion gets only the [赠] prefix. The JSON requirement
    // array is joined with commas inside brackets, both prices show two decimals, and the amount
    // and point columns carry five trailing spaces.
    void lineTexts()
    {
        OrderLineCreateRequest gift;
        gift.setItemName("奶茶");
        gift.setRequirementStandard("[\"少冰\",\"半糖\"]");
        gift.setIsGift(true);
        gift.setIsPromotionObject(true);
        gift.setQuantity(2);
        gift.setListPrice(12);
        gift.setUnitPrice(10);
        gift.setAmount(20);
        gift.setPoint(1.5);
        QCOMPARE(BillSummary::lineRow(gift),
            (QStringList {
                "[赠]奶茶 [少冰,半糖]", "2", "12.00", "10.00", "20.00     ", "1.50     " }));
        OrderLineCreateRequest odd;
        odd.setItemName("面包");
        odd.setRequirementStandard("no array");
        odd.setIsPromotionObject(true);
        // Requirement text that is not a JSON array gives empty brackets, and a promotion alone
        // gets [促].
        QCOMPARE(BillSummary::lineRow(odd).first(), QStringLiteral("[促]面包 []"));
    }

    // A year either way is allowed after the question; one day more is refused.
    void orderTimeRange_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("365 back") << -365 << true;
        QTest::newRow("366 back") << -366 << false;
        QTest::newRow("365 ahead") << 365 << true;
        QTest::newRow("366 ahead") << 366 << false;
    }
    void orderTimeRange()
    {
        QFETCH(int, days);
        QFETCH(bool, accepted);
        // The base time is parsed with the same format the head stores, so moved.toString below
        // produces the text the accepted case expects.
        const QDateTime given = QDateTime::fromString(GIVEN, BillSummary::ORDER_TIME_FORMAT);
        const QDateTime moved = given.addDays(days);
        // The pure check comes first, then the same move is pushed through the dialog's editor and
        // finish button.
        QCOMPARE(BillSummary::checkOrderTime(given, moved),
            accepted ? BillSummary::TimeCheck::Changed : BillSummary::TimeCheck::OutOfRange);

        POS_Dlg_Order_Detail summary(orderHead(), {}, PaymentHeadRecord(), {}, NativeMember());
        auto message = DialogDriver::answerMessage(accepted ? "btn_yes" : "btn_yes");
        DialogDriver::AnswerPtr leave;
        const int result = runSummary(summary, [&](POS_Dlg_Order_Detail *dialog) {
            dialog->findChild<QDateTimeEdit *>("dateTimeEdit_orderTime")->setDateTime(moved);
            dialog->findChild<QPushButton *>("btn_finish")->click();
            // An accepted finish has already closed the dialog; only a refused one is still
            // visible and needs btn_return, which gives exec() 0.
            if (dialog->isVisible())
                dialog->findChild<QPushButton *>("btn_return")->click();
        });
        QVERIFY2(message->ok(), qPrintable(message->failure));
        QCOMPARE(message->text,
            accepted ? QStringLiteral("订单时间已更改, 是否结账?")
                     : QStringLiteral("时间范围限定在一年内, 无法更改!"));
        // Accepted moves end with 1 and carry the new time and date id into the head; refused ones
        // end with 0 and leave both as given. The order number stays the same either way.
        QCOMPARE(result, accepted ? 1 : 0);
        const OrderHeadCreateRequest after = summary.getOrderHead();
        QCOMPARE(after.getOrderTime(),
            accepted ? moved.toString(BillSummary::ORDER_TIME_FORMAT) : GIVEN);
        QCOMPARE(
            after.getDateId(), accepted ? moved.toString("yyyyMMdd") : QStringLiteral("20260615"));
        QCOMPARE(after.getOrderNumber(), QStringLiteral("2026061500004"));
    }

    // While orders wait for upload the time cannot move: the editor is off and a changed time
    // is refused at finishing.
    void pendingUploadsLockTheTime()
    {
        // This row counts as waiting for upload, so the editor is disabled as soon as the dialog
        // is built.
        QVERIFY(db->addOrder(5, false));
        POS_Dlg_Order_Detail summary(orderHead(), {}, PaymentHeadRecord(), {}, NativeMember());
        auto editor = summary.findChild<QDateTimeEdit *>("dateTimeEdit_orderTime");
        QVERIFY(!editor->isEnabled());

        auto lock = DialogDriver::answerMessage();
        const int result = runSummary(summary, [&](POS_Dlg_Order_Detail *dialog) {
            // setDateTime still changes a disabled editor, so finishing sees a changed time and is
            // refused with the lock text; the dialog stays open until btn_return ends it with 0.
            editor->setDateTime(editor->dateTime().addDays(-1));
            dialog->findChild<QPushButton *>("btn_finish")->click();
            dialog->findChild<QPushButton *>("btn_return")->click();
        });
        QVERIFY2(lock->ok(), qPrintable(lock->failure));
        QCOMPARE(lock->text, POS_Dlg_Order_Detail::PENDING_LOCK_TEXT);
        QCOMPARE(result, 0);
        QCOMPARE(summary.getOrderHead().getOrderTime(), GIVEN);

        // The pointer entering the editor is told why.
        auto entered = DialogDriver::answerMessage();
        // The Enter event is sent straight to the disabled editor outside exec(), and a fresh
        // queued answer catches the lock text it raises.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(editor, &enter);
        QVERIFY2(entered->ok(), qPrintable(entered->failure));
        QCOMPARE(entered->text, POS_Dlg_Order_Detail::PENDING_LOCK_TEXT);
    }

    void rowsPastTheAttemptsDoNotLock()
    {
        // Neither a row with a third argument of 3 nor a row whose second argument is true counts
        // as waiting, so the editor stays enabled.
        QVERIFY(db->addOrder(5, false, 3));
        QVERIFY(db->addOrder(6, true));
        POS_Dlg_Order_Detail summary(orderHead(), {}, PaymentHeadRecord(), {}, NativeMember());
        QVERIFY(summary.findChild<QDateTimeEdit *>("dateTimeEdit_orderTime")->isEnabled());
    }

    // The switch is saved at once and survives leaving with btn_return.
    void printSwitch()
    {
        // The print switch starts checked; one click saves isEnableMainPrint as false to
        // pos2.config even though the dialog then ends with btn_return, and
        // isMainReceiptPrintEnabled reads the same saved value.
        POS_Dlg_Order_Detail summary(orderHead(), {}, PaymentHeadRecord(), {}, NativeMember());
        QVERIFY(summary.findChild<QCheckBox *>("ckbx_print")->isChecked());
        const int result = runSummary(summary, [](POS_Dlg_Order_Detail *dialog) {
            dialog->findChild<QCheckBox *>("ckbx_print")->click();
            dialog->findChild<QPushButton *>("btn_return")->click();
        });
        QCOMPARE(result, 0);
        const QJsonObject saved
            = QJsonDocument::fromJson(fileText("pos2.config").toUtf8()).object();
        QCOMPARE(saved.value("isEnableMainPrint"), QJsonValue(false));
        QVERIFY(!isMainReceiptPrintEnabled());

        // A new dialog reads the saved value, so its switch starts unchecked.
        POS_Dlg_Order_Detail again(orderHead(), {}, PaymentHeadRecord(), {}, NativeMember());
        QVERIFY(!again.findChild<QCheckBox *>("ckbx_print")->isChecked());
    }

    void memberPanel()
    {
        // The name shown comes from the member fixture and the card number follows it in brackets.
        // Remaining points 512.6 show as 513, rounded, unlike earned points, which are cut. A
        // balance of 4050 fen shows as 40.50.
        NativeMember someone = member("1001", 500);
        someone.setCardNumber("C88");
        someone.setRemainPoint(512.6);
        someone.setRemainBalance(Money::fromFen(4050));
        POS_Dlg_Order_Detail summary(orderHead(), {}, PaymentHeadRecord(), {}, someone);
        QCOMPARE(
            summary.findChild<QLabel *>("lbl_member_info")->text(), QStringLiteral("张三[C88]"));
        QCOMPARE(
            summary.findChild<QLabel *>("lbl_remaining_points")->text(), QStringLiteral("513"));
        QCOMPARE(summary.findChild<QLabel *>("lbl_balance")->text(), QStringLiteral("40.50"));
        // A default member gives three empty texts instead of zeros.
        QCOMPARE(BillSummary::memberTexts(NativeMember()), (QStringList { "", "", "" }));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
POS_TEST_APP_MAIN(TestBillSummary)
#include "tst_billsummary.moc"
