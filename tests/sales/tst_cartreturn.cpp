// Returning the goods in the cart from the sales screen, as a cashier would: the return built from
// the cart (negated lines, totals, sales person, part or whole), the right and its supervisor,
// a coupon that blocks, the refunds (the real refund checkout, or the one cash line), the return
// dialog's refusals that keep the cart, a locked database, and a whole return from the scan to the
// receipt and the upload, with the screen ready for the next customer.
#include "api/APITest.h"
#include "api/POS_Http.h"
#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "dialogs/rights.h"
#include "history/CartReturn.h"
#include "history/POS_Dlg_Return_Order.h"
#include "orders/ReturnWriter.h"
#include "sales/CartReturnHandOver.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakedevicecatalog.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QDateEdit>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

using CheckoutFixtures::goodsLine;

namespace {

QJsonArray orderRows()
{
    return SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
}

QJsonObject contentOf(const QJsonObject &row)
{
    return QJsonDocument::fromJson(row.value("ORDER_CONTENT").toString().toUtf8()).object();
}

FakeCloud::Account cloudAccount(
    const QString &user, const QString &userId, const QStringList &rights)
{
    return FakeCloud::Account::make(user, QStringLiteral("1001"), userId, rights);
}

// The return dialog confirmed as it opens (a partial return asks for nothing).
DialogDriver::AnswerPtr confirmReturn()
{
    return DialogDriver::clickInModal<POS_Dlg_Return_Order>({ "btn_ok" });
}

// The return dialog confirmed, which must refuse (its message answered next) and stay open, then
// left with the button.
DialogDriver::AnswerPtr confirmRefusedThenLeave(const QString &leaveButton)
{
    return DialogDriver::onModal<POS_Dlg_Return_Order>(
        [leaveButton](POS_Dlg_Return_Order *dialog, DialogDriver::Answer &answer) {
            DialogDriver::clickButton(dialog, "btn_ok", answer);
            if (!dialog->isVisible())
                answer.failure = QStringLiteral("closed after the refusal");
            DialogDriver::clickButton(dialog, leaveButton, answer);
        });
}

} // namespace

class TestCartReturn : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesScreenFixture> screen;
    std::unique_ptr<RecordingSlipPrinting> slips;
    POS_Dlg_Main2 *window = nullptr;

    // The terminal with these capital accounts and switches, its receipt template.
    static void useShop(const QStringList &accounts, const QJsonObject &setting = QJsonObject())
    {
        QJsonObject terminal
            = CheckoutFixtures::terminal(CheckoutFixtures::accounts(accounts), setting);
        terminal.insert("template", QJsonObject { { "id", "77" }, { "isBillNumber", true } });
        CheckoutFixtures::useTerminal(terminal);
    }

    // 2 x 5.00 and 1 x 3.50 in the cart.
    void ringUp()
    {
        window->refreshOrderTree(goodsLine("101", 5.0, 2), true, false);
        window->refreshOrderTree(goodsLine("102", 3.5, 1), true, false);
    }

    // The cart as it was rung up, nothing stored, nothing printed.
    void checkCartKept()
    {
        QCOMPARE(window->sale().cart().count(), 2);
        QCOMPARE(window->sale().cart().line(0).getQuantity(), 2.0);
        QCOMPARE(window->sale().cart().line(1).getQuantity(), 1.0);
        QCOMPARE(screen->get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("13.50"));
        QCOMPARE(orderRows().size(), 0);
        if (slips)
            QCOMPARE(slips->calls.size(), 0);
    }

    // The one stored return's content.
    static QJsonObject storedReturn()
    {
        const QJsonArray rows = orderRows();
        if (rows.size() != 1)
            return QJsonObject();
        return contentOf(rows.first().toObject());
    }

private slots:
    void init()
    {
        screen = std::make_unique<SalesScreenFixture>();
        QVERIFY2(screen->catalogue.ok(), qPrintable(screen->catalogue.error()));
        slips = std::make_unique<RecordingSlipPrinting>();
        window = screen->open();
        POS_App *app = POS_App::instance();
        app->setPassport(Passport(QJsonObject {
            { "userId", "501" }, { "userName", "李四" }, { "tenantNumber", "1001" } }));
        app->setRights({});
        useShop({ "CASH" });
        PosOrderTable::setStoreBusyTimeoutMs(0);
    }

    void cleanup()
    {
        APITest::setTryFunction(nullptr);
        const int pending = DialogDriver::pendingCount();
        DialogDriver::reset();
        CheckoutFixtures::reset();
        CheckoutFixtures::useDeviceConfig(QJsonObject());
        slips.reset();
        window = nullptr;
        screen.reset();
        PosSession::current().setNetworkUp(false);
        QCOMPARE(pending, 0);
    }

    // 2 x 5.00 and 1 x 3.50: quantities -2 and -1, amounts -10.00 and -3.50, totals -13.50, two
    // lines; a partial and a whole return differ only in "returnType"; the sales person is the
    // clerk when one is chosen, else the cashier. The cart is not touched.
    void returnBuiltFromTheCart_data()
    {
        QTest::addColumn<bool>("part");
        QTest::addColumn<QString>("clerkId");
        QTest::addColumn<QString>("returnType");
        QTest::addColumn<QString>("salesPersonId");
        QTest::addColumn<QString>("salesPersonName");
        QTest::newRow("part, no clerk") << true << ""
                                        << "PART"
                                        << "501"
                                        << "李四";
        QTest::newRow("all, no clerk") << false << ""
                                       << "ALL"
                                       << "501"
                                       << "李四";
        QTest::newRow("all, clerk 0") << false << "0"
                                      << "ALL"
                                      << "501"
                                      << "李四";
        QTest::newRow("part, clerk") << true << "123"
                                     << "PART"
                                     << "123"
                                     << "导购甲";
    }
    void returnBuiltFromTheCart()
    {
        QFETCH(bool, part);
        QFETCH(QString, clerkId);
        QFETCH(QString, returnType);
        QFETCH(QString, salesPersonId);
        QFETCH(QString, salesPersonName);
        ringUp();
        if (!clerkId.isEmpty()) {
            Clerk clerk;
            clerk.setUserId(clerkId);
            clerk.setUserName(QStringLiteral("导购甲"));
            window->sale().setClerk(clerk);
        }
        const CartReturnHandOver::Draft draft = CartReturnHandOver::build(window->sale(), part);
        QVERIFY(draft.refusal.isEmpty());
        QCOMPARE(draft.lines.size(), 2);
        QCOMPARE(draft.lines.at(0).getQuantity(), -2.0);
        QCOMPARE(draft.lines.at(0).amountToFen(), Money::fromFen(-1000));
        QCOMPARE(draft.lines.at(1).getQuantity(), -1.0);
        QCOMPARE(draft.lines.at(1).amountToFen(), Money::fromFen(-350));
        QCOMPARE(draft.lines.at(0).getItemId(), QStringLiteral("101"));
        QCOMPARE(draft.head.getTotalAmount(), Money::fromFen(-1350));
        QCOMPARE(draft.head.getRevenueAmount(), Money::fromFen(-1350));
        QCOMPARE(draft.head.getTotalCount(), 2.0);
        QCOMPARE(draft.head.getReturnType(), returnType);
        QCOMPARE(draft.head.getSalesPersonId(), salesPersonId);
        QCOMPARE(draft.head.getSalesPersonName(), salesPersonName);
        checkCartKept();
    }

    // A line bought with a coupon, first or last, blocks the whole return with its message;
    // nothing changes.
    void couponBlocks_data()
    {
        QTest::addColumn<int>("couponRow");
        QTest::newRow("first line") << 0;
        QTest::newRow("last line") << 1;
    }
    void couponBlocks()
    {
        QFETCH(int, couponRow);
        ringUp();
        OrderLineCreateRequest line = window->sale().cart().line(couponRow);
        line.setPromotionObjectId(QStringLiteral("4401"));
        window->sale().cart().refreshOrderLine(couponRow, line);
        QCOMPARE(CartReturnHandOver::build(window->sale(), true).refusal,
            CartReturnHandOver::COUPON_REFUSAL);

        auto message = DialogDriver::answerMessage();
        window->returnOrder(true);
        QVERIFY2(message->ok(), qPrintable(message->failure));
        QCOMPARE(message->title, QStringLiteral("提示"));
        QCOMPARE(
            message->text, QStringLiteral("当前订单有使用优惠券，请取消使用优惠券再进行退货！"));
        checkCartKept();
        QCOMPARE(
            window->sale().cart().line(couponRow).getPromotionObjectId(), QStringLiteral("4401"));
    }

    // An empty cart opens nothing and stores nothing.
    void emptyCartDoesNothing()
    {
        auto anyDialog = DialogDriver::onModal(
            QDialog::staticMetaObject, [](QWidget *, DialogDriver::Answer &) {}, 300);
        window->returnOrder(false);
        // The watch gives up after its 300 ms without having met a dialog.
        QTRY_VERIFY(!anyDialog->failure.isEmpty());
        QVERIFY(!anyDialog->answered);
        QCOMPARE(orderRows().size(), 0);
    }

    // The right "pos.client.order_return" where the shop asks for rights: only not asked and
    // granted (held, or a supervisor approves) go on to the return dialog.
    void right_data()
    {
        QTest::addColumn<bool>("asked"); // the shop's "enableAuthorization"
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("button"); // the supervisor prompt's; empty: none shows
        QTest::addColumn<QString>("supervisor");
        QTest::addColumn<QString>("message"); // empty: none shows
        QTest::addColumn<bool>("stored");
        QTest::newRow("not asked") << false << false << ""
                                   << ""
                                   << "" << true;
        QTest::newRow("held") << true << true << ""
                              << ""
                              << "" << true;
        QTest::newRow("supervisor approves") << true << false << "btn_yes"
                                             << "boss"
                                             << "" << true;
        QTest::newRow("prompt cancelled") << true << false << "btn_no"
                                          << "boss"
                                          << "" << false;
        QTest::newRow("supervisor lacks it") << true << false << "btn_yes"
                                             << "weak"
                                             << "你无权限使用此操作，请联系管理员！" << false;
    }
    void right()
    {
        QFETCH(bool, asked);
        QFETCH(bool, held);
        QFETCH(QString, button);
        QFETCH(QString, supervisor);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        POS_Http::setSession(QStringLiteral("880000000000000099"));
        cloud.addAccount(cloudAccount("boss", "20001", { RIGHT_ORDER_RETURN }));
        cloud.addAccount(cloudAccount("weak", "20003", { "pos.other" }));
        useShop({ "CASH" }, QJsonObject { { "enableAuthorization", asked } });
        if (held)
            POS_App::instance()->setRights({ RIGHT_ORDER_RETURN });
        ringUp();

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
        DialogDriver::AnswerPtr dialog;
        if (stored)
            dialog = confirmReturn();
        window->returnOrder(true);
        for (const auto &answer : { prompt, box, dialog }) {
            if (answer)
                QVERIFY2(answer->ok(), qPrintable(answer->dialogClass + ": " + answer->failure));
        }
        if (box)
            QCOMPARE(box->text, message);
        if (stored) {
            QCOMPARE(orderRows().size(), 1);
            QVERIFY(window->sale().cart().isEmpty());
        } else {
            checkCartKept();
        }
    }

    // The shop pays returns back by kind: the real refund checkout, its cash refund of 13.50
    // answered by the scripted cash dialog, gives the stored return its one refund line.
    void refundCheckout()
    {
        useShop({ "CASH", "BANK" }, QJsonObject { { "enableMoreTypeReturnAmount", true } });
        ringUp();
        auto script = CheckoutFixtures::scriptPaymentDialogs();
        script->cash = PaymentDialogs::Cash { CheckoutFixtures::money("13.50"), Money(),
            CheckoutFixtures::money("13.50") };
        auto refund = DialogDriver::onModal<POS_Dlg_Jiesuan_Refund>(
            [](POS_Dlg_Jiesuan_Refund *dialog, DialogDriver::Answer &answer) {
                answer.text = dialog->findChild<QLineEdit *>("ldt_surplus")->text();
                QTest::keyClick(dialog, Qt::Key_X);
                QTest::keyClick(dialog, Qt::Key_Return);
            });
        auto dialog = DialogDriver::onModal<POS_Dlg_Return_Order>(
            [](POS_Dlg_Return_Order *dialog, DialogDriver::Answer &answer) {
                // The refund checkout keys its own rounding; the wipe key is not offered here.
                answer.text = dialog->findChild<QPushButton *>("btn_wipe")->isHidden()
                    ? QStringLiteral("wipe hidden")
                    : QStringLiteral("wipe shown");
                DialogDriver::clickButton(dialog, "btn_ok", answer);
            });
        window->returnOrder(true);
        QVERIFY2(refund->ok(), qPrintable(refund->failure));
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        QCOMPARE(refund->text, QStringLiteral("-13.50"));
        QCOMPARE(script->offered, QStringList { "cash refund 13.50" });
        QCOMPARE(dialog->text, QStringLiteral("wipe hidden"));

        const QJsonObject content = storedReturn();
        const QJsonArray refunds = content.value("paymentLineCreateRequestList").toArray();
        QCOMPARE(refunds.size(), 1);
        QCOMPARE(refunds.first().toObject().value("type"), QJsonValue("CASH"));
        QCOMPARE(refunds.first().toObject().value("amount"), QJsonValue("-13.50"));
        QCOMPARE(refunds.first().toObject().value("capitalAccountId"), QJsonValue("9001"));
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("returnType"), QJsonValue("PART"));
        QCOMPARE(head.value("revenueAmount"), QJsonValue("-13.50"));
        QCOMPARE(slips->slips(), QStringList { "printOrderReceipt" });
        QVERIFY(window->sale().cart().isEmpty());
    }

    // The refund checkout left with "是否返回？" answered yes: no return dialog, nothing changes.
    void refundCheckoutLeft()
    {
        useShop({ "CASH" }, QJsonObject { { "enableMoreTypeReturnAmount", true } });
        ringUp();
        CheckoutFixtures::scriptPaymentDialogs();
        auto refund = DialogDriver::onModal<POS_Dlg_Jiesuan_Refund>(
            [](POS_Dlg_Jiesuan_Refund *dialog, DialogDriver::Answer &) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
        auto question = DialogDriver::answerMessage();
        auto dialog = DialogDriver::onModal(
            POS_Dlg_Return_Order::staticMetaObject, [](QWidget *, DialogDriver::Answer &) {}, 300);
        window->returnOrder(false);
        QVERIFY2(refund->ok(), qPrintable(refund->failure));
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QCOMPARE(question->text, QStringLiteral("是否返回？"));
        QTRY_VERIFY(!dialog->failure.isEmpty()); // its watch gave up: no return dialog
        QVERIFY(!dialog->answered);
        checkCartKept();
    }

    // Without refunds by kind no refund checkout shows: the one cash line of the whole amount on
    // the shop's cash account; without a cash account the dialog says so and stays open, and
    // cancelling it keeps the cart.
    void cashRefundLine()
    {
        ringUp();
        // A refund checkout in its way would be ended by the driver and the return not stored.
        auto dialog = confirmReturn();
        window->returnOrder(true);
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        const QJsonArray refunds = storedReturn().value("paymentLineCreateRequestList").toArray();
        QCOMPARE(refunds.size(), 1);
        const QJsonObject cash = refunds.first().toObject();
        QCOMPARE(cash.value("type"), QJsonValue("CASH"));
        QCOMPARE(cash.value("paymentMethod"), QJsonValue("CASH"));
        QCOMPARE(cash.value("amount"), QJsonValue("-13.50"));
        QCOMPARE(cash.value("capitalAccountId"), QJsonValue("9001"));
    }
    void noCashAccount()
    {
        useShop({ "BANK" });
        ringUp();
        auto dialog = confirmRefusedThenLeave("btn_cancel");
        auto notice = DialogDriver::answerMessage();
        window->returnOrder(true);
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->title, QStringLiteral("提示"));
        QCOMPARE(notice->text, QStringLiteral("未设置相关资金账户, 不能使用此资金账户退款!"));
        checkCartKept();
    }

    // The return dialog ended without storing, by each of its ways out: the cart stays.
    void returnDialogLeft_data()
    {
        QTest::addColumn<QString>("button"); // empty: Escape
        QTest::newRow("返回") << "btn_return";
        QTest::newRow("取消退货") << "btn_cancel";
        QTest::newRow("Escape") << "";
    }
    void returnDialogLeft()
    {
        QFETCH(QString, button);
        ringUp();
        auto dialog = DialogDriver::onModal<POS_Dlg_Return_Order>(
            [button](POS_Dlg_Return_Order *dialog, DialogDriver::Answer &answer) {
                if (button.isEmpty())
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(dialog, button, answer);
            });
        window->returnOrder(false);
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        checkCartKept();
    }

    // Another connection holds the write lock past the busy timeout: the storage error shows,
    // nothing is printed, the dialog stays open; left, the cart is as it was.
    void databaseLocked()
    {
        ringUp();
        PosOrderTable::setStoreBusyTimeoutMs(200);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        auto dialog = confirmRefusedThenLeave("btn_return");
        auto error = DialogDriver::answerMessage();
        window->returnOrder(true);
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        QVERIFY2(error->ok(), qPrintable(error->failure));
        QVERIFY2(error->text.startsWith(QStringLiteral("退货单保存失败")), qPrintable(error->text));
        QVERIFY2(error->text.contains(QStringLiteral("locked")), qPrintable(error->text));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        checkCartKept();
    }

    // A member's whole return from the scan: the sale's date and amount typed, confirmed; the
    // return receipt (on a virtual 80 mm printer) holds the stored number and the negative total,
    // the screen is ready for the next customer, and the cloud receives the return once.
    void wholeReturnFromScanToUpload()
    {
        slips.reset();
        FakeCloud cloud;
        QVERIFY(screen->catalogue.addCategory(1, QStringLiteral("全部")));
        QVERIFY(screen->catalogue.addItem(
            QJsonObject { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                { "UNIT_PRICE", 5.0 }, { "ENABLE_AMOUNT_BUY", 1.0 } },
            1));
        QVERIFY(screen->catalogue.addItem(QJsonObject { { "ID", "1002" }, { "NAME", "薯片" },
                                              { "NUMBER", "6901002" }, { "UNIT_PRICE", 3.5 } },
            1));
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        PosSession::current().setNetworkUp(true);
        CheckoutFixtures::answerUploadNetworkTestsAtOnce();
        FakeDeviceCatalog catalog({ "Receipt80" });
        PdfPrintTarget pdf;
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Receipt80" } });
        window->sale().setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        QCOMPARE(screen->get<QStackedWidget>("stackedWidget")->currentWidget(),
            screen->get<QWidget>("page_member"));
        for (const QString code : { "6901001", "6901001", "6901002" }) {
            QTest::keyClicks(window, code);
            QTest::keyClick(window, Qt::Key_Return);
        }
        QCOMPARE(window->sale().cart().count(), 2);
        QCOMPARE(screen->get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("13.50"));

        auto dialog = DialogDriver::onModal<POS_Dlg_Return_Order>(
            [](POS_Dlg_Return_Order *dialog, DialogDriver::Answer &answer) {
                answer.text = dialog->findChild<QLabel *>("lbl_total_amount")->text();
                dialog->findChild<QDateEdit *>("dateEdit")
                    ->setDate(QDate::currentDate().addDays(-3));
                QTest::keyClicks(dialog->findChild<QLineEdit *>("ledt_ori_amount"), "13.5");
                DialogDriver::clickButton(dialog, "btn_ok", answer);
            });
        window->returnOrder(false);
        QVERIFY2(dialog->ok(), qPrintable(dialog->failure));
        QCOMPARE(dialog->text, QStringLiteral("-13.50"));

        const QJsonArray rows = orderRows();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("RETURN"));
        const QJsonObject head = contentOf(row).value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("returnType"), QJsonValue("ALL"));
        QCOMPARE(head.value("totalAmount"), QJsonValue("-13.50"));
        QCOMPARE(head.value("originalRevenueAmount"), QJsonValue("13.50"));
        QCOMPARE(head.value("originalOrderTime"),
            QJsonValue(QDate::currentDate().addDays(-3).toString("yyyy-MM-dd")));

        // Ready for the next customer.
        QVERIFY(window->sale().cart().isEmpty());
        QVERIFY(window->sale().member().getId().isEmpty());
        QCOMPARE(screen->get<QStackedWidget>("stackedWidget")->currentWidget(),
            screen->get<QWidget>("page"));
        QCOMPARE(screen->get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("0.00"));
        QCOMPARE(screen->get<QLabel>("lbl_total_count_value")->text(), QStringLiteral("0"));

        // The return receipt.
        QCOMPARE(pdf.jobPrinters(), QStringList { "Receipt80" });
        const QString receipt = pdfLines(pdf.lastJob()).join('\n');
        QVERIFY2(receipt.contains(row.value("ORDER_NUMBER").toString()), qPrintable(receipt));
        QVERIFY2(receipt.contains(QStringLiteral("-13.50")), qPrintable(receipt));

        // The upload.
        const QString referenceId = row.value("ID").toString();
        QTRY_VERIFY_WITH_TIMEOUT(cloud.syncedOrders().contains(referenceId), 5000);
        QTRY_COMPARE(SqlTable(QStringLiteral("POS_ORDER"))
                         .sqlSelect(QStringLiteral("IS_SYNC"))
                         .first()
                         .toObject()
                         .value("IS_SYNC")
                         .toString(),
            QStringLiteral("1"));
        QTest::qWait(200);
        QCOMPARE(cloud.orderUploadsOf(referenceId), 1);
    }
};

POS_TEST_APP_MAIN(TestCartReturn)

#include "tst_cartreturn.moc"
