// The checkout key on the sales screen: with a scripted checkout, what the window shows after a
// finished sale, a cancelled order and a checkout that was left; and whole sales from the scan to
// the upload (cash; a member's vouchers, points and cash; a member sale whose upload answer was
// lost and which the cashier left), every dialog answered as a cashier would.
#include "api/APITest.h"
#include "cart/POS_Dlg_Order_Promotion_Preview.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "checkout/SaleFinishing.h"
#include "core/helpers.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "payment/POS_Dlg_Payment_Group.h"
#include "payment/POS_Dlg_Payment_Point.h"
#include "sales/CheckoutHandOver.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/PosSession.h"
#include "storage/SqlTable.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakedevicecatalog.h"
#include "support/paymentfixtures.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <optional>

using CheckoutFixtures::goodsLine;

// Qt runs each private slot below as a test function, with cleanup after each one; the two int
// fields are read and written by the checkout runner that scriptCheckout installs, so a test sets
// them before it presses the checkout key.
class TestSalesCheckoutKey : public QObject
{
    Q_OBJECT

    int m_result = 0;
    // Counts the scripted checkouts. Tests zero it before the key press, so 1 afterwards means the
    // key reached the checkout once, and 0 means it never got there.
    int m_calls = 0;

    // Swaps the real checkout for a lambda that captures this, so m_result is read when the key is
    // pressed and not when the runner is installed.
    void scriptCheckout()
    {
        CheckoutHandOver::setCheckoutRunner(
            [this](const QVector<OrderLineCreateRequest> &lines, const OrderHeadCreateRequest &head,
                const NativeMember &member, bool printReceipt) {
                // Counted first, so a call is recorded whatever the outcome carries.
                ++m_calls;
                // The outcome hands back the head, lines, member and print choice the screen
                // passed in, so the screen finishes with its own sale.
                CheckoutOutcome outcome;
                outcome.result = m_result;
                outcome.printReceipt = printReceipt;
                outcome.head = head;
                // The returned head is marked printed whatever printReceipt was; the print choice
                // travels separately in outcome.printReceipt.
                outcome.head.setIsPrint(true);
                outcome.lines = lines;
                outcome.member = member;
                return outcome;
            });
    }

    // The goods on sale in one category, the cloud the sale goes to (network up) and no local
    // settings.
    static void prepareSale(
        SalesScreenFixture &screen, FakeCloud &cloud, const QList<QJsonObject> &goods)
    {
        // A failed QVERIFY here only returns from this helper, so every caller checks
        // QTest::currentTestFailed() straight after and stops there.
        QVERIFY2(screen.catalogue.ok(), qPrintable(screen.catalogue.error()));
        // All goods go into category 1, the one category this adds.
        QVERIFY(screen.catalogue.addCategory(1, QStringLiteral("全部")));
        for (const QJsonObject &item : goods)
            QVERIFY(screen.catalogue.addItem(item, 1));
        // The fake cloud has to be listening before useAsRouter sends the sale's requests to it.
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        // The session is marked online so the sale's upload is attempted at once.
        PosSession::current().setNetworkUp(true);
        // An empty object means the sale runs with no local POS settings at all.
        CheckoutFixtures::usePosConfig(QJsonObject());
    }

    // The cash dialog answered on its keypad: 100 received, Return.
    static DialogDriver::AnswerPtr answerCashWithHundred()
    {
        // The answer is filled in when the next cash dialog opens. A failed key step inside the
        // lambda cannot end the test function, so it is passed back through answer.failure and
        // checked after the sale.
        return DialogDriver::onModal<POS_Dlg_Payment_Cash>(
            [](POS_Dlg_Payment_Cash *dialog, DialogDriver::Answer &answer) {
                PaymentFixtures::pressKeys(dialog, "1 0 0");
                QTest::keyClick(dialog, Qt::Key_Return);
                if (QTest::currentTestFailed())
                    answer.failure = "keys failed";
            });
    }

    // The sale is stored as one POS_ORDER row, which the cloud received exactly once.
    static void checkStoredAndUploadedOnce(const FakeCloud &cloud, QJsonObject *row)
    {
        // Every POS_ORDER row is read, so a size of 1 also rules out a second, duplicate row.
        const QJsonArray rows
            = SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
        QCOMPARE(rows.size(), 1);
        *row = rows.first().toObject();
        const QString referenceId = row->value("ID").toString();
        // The upload is asynchronous, so this waits for the cloud to receive it. Then
        // orderUploadsOf counts the requests for this ID: 1 means it was neither resent nor
        // retried.
        QTRY_COMPARE(cloud.syncedOrders().size(), 1);
        QVERIFY(cloud.syncedOrders().contains(referenceId));
        QCOMPARE(cloud.orderUploadsOf(referenceId), 1);
    }

private slots:
    // Runs after every test function. The hooks it clears can capture a test's locals by reference
    // (the runner in checkoutDuringANetworkTestHoldsNoUploadBack does), and they must not survive
    // into the next test.
    void cleanup()
    {
        APITest::setTryFunction(nullptr);
        CheckoutHandOver::setCheckoutRunner(nullptr);
        PromotionPreview::setReplyCheck(nullptr);
        DialogDriver::reset();
    }

    // One row for each result the scripted checkout can report; outcomeOnScreen branches on it.
    void outcomeOnScreen_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("finished") << 1;
        QTest::newRow("whole order cancelled") << 2;
        QTest::newRow("left") << 0;
    }
    // Shows what the window keeps after each outcome. Two lines are on screen: 3.5 × 2 + 1.25 × 1
    // = 8.25. A member and a clerk are set, and the member page is open.
    void outcomeOnScreen()
    {
        QFETCH(int, result);
        SalesScreenFixture screen;
        QVERIFY(screen.catalogue.ok());
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        window->sale().setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        Clerk clerk;
        clerk.setUserId(QStringLiteral("123"));
        window->sale().setClerk(clerk);
        window->refreshOrderTree(goodsLine("101", 3.5, 2), true, false);
        window->refreshOrderTree(goodsLine("102", 1.25, 1), true, false);
        // Opening the member page here lets the finished row check that the window goes back to
        // "page".
        screen.get<QStackedWidget>("stackedWidget")
            ->setCurrentWidget(screen.get<QWidget>("page_member"));
        // Checks the starting total, so the later "0.00" shows a real reset and not a label that
        // was never filled.
        QCOMPARE(screen.get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("8.25"));
        m_result = result;
        m_calls = 0;
        // Installed after m_result is set, though the lambda reads it only at call time.
        scriptCheckout();

        // The checkout button is clicked with the mouse here; other tests reach it with Space.
        QTest::mouseClick(screen.get<QPushButton>("btn_jiezhang"), Qt::LeftButton);
        QCOMPARE(m_calls, 1);

        const QString count = screen.get<QLabel>("lbl_total_count_value")->text();
        const QString revenue = screen.get<QLabel>("lbl_revenue_amount_value")->text();
        // A checkout that was left changes nothing: the same two lines, the same total, the member
        // still set, nothing printed.
        if (result == 0) {
            QCOMPARE(window->sale().cart().count(), 2);
            QCOMPARE(revenue, QStringLiteral("8.25"));
            QCOMPARE(window->sale().member().getId(), QStringLiteral("7001"));
            QVERIFY(printer.calls.isEmpty());
            return;
        }
        // Results 1 and 2 both empty the cart and zero the count and both totals.
        QVERIFY(window->sale().cart().isEmpty());
        QCOMPARE(count, QStringLiteral("0"));
        QCOMPARE(revenue, QStringLiteral("0.00"));
        QCOMPARE(screen.get<QLabel>("lbl_total_amount_value")->text(), QStringLiteral("0.00"));
        // A cancelled order clears only the goods. The member and the clerk stay for the next
        // order, and no receipt prints.
        if (result == 2) {
            QCOMPARE(window->sale().member().getId(), QStringLiteral("7001"));
            QCOMPARE(window->sale().clerk().getUserId(), QStringLiteral("123"));
            QVERIFY(printer.calls.isEmpty());
            return;
        }
        // A finished sale also drops the member and the clerk. The clerk button goes back to its
        // login text, the screen returns to the main page, the member's figures are zeroed and one
        // receipt is printed.
        QVERIFY(window->sale().member().getId().isEmpty());
        QVERIFY(window->sale().clerk().getUserId().isEmpty());
        QCOMPARE(
            screen.get<QPushButton>("btn_clerk_login")->text(), QStringLiteral("登录导购员[F10]"));
        QVERIFY(screen.get<QPushButton>("btn_clerk_clear")->isHidden());
        QCOMPARE(screen.get<QStackedWidget>("stackedWidget")->currentWidget(),
            screen.get<QWidget>("page"));
        QCOMPARE(screen.get<QLabel>("lbl_member_balance")->text(), QStringLiteral("0.00"));
        QCOMPARE(screen.get<QLabel>("lbl_member_point")->text(), QStringLiteral("0"));
        QVERIFY(screen.get<QLabel>("lbl_total_amount_value")->isHidden());
        QCOMPARE(printer.slips(), QStringList({ "printOrderReceipt" }));
    }

    // The cashier opens checkout while an upload round waits for its network test (a slow cloud).
    // The round goes on while checkout is open, and the upload after the finished sale starts at
    // once: nothing waits for the checkout to close, and nothing is left behind by it.
    void checkoutDuringANetworkTestHoldsNoUploadBack()
    {
        // An upload round and a checkout overlap here. Order 51 waits to be uploaded and 52 is
        // stored by the checkout; each must reach the cloud exactly once.
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud, {});
        if (QTest::currentTestFailed())
            return;
        // Stores order 51 (the second argument is false) so the scheduled round has something to
        // send.
        QVERIFY(screen.catalogue.addOrder(51, false));
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        window->refreshOrderTree(goodsLine("101", 3.5, 1), true, false);
        // The round's network test is answered late, so the checkout key lands while the round is
        // still waiting.
        cloud.delayReply(QStringLiteral("api.pos.test"), 500, 1);

        bool uploadedWhileOpen = false;
        bool stored = false;
        // Captures locals by reference; cleanup clears the runner before these go out of scope.
        CheckoutHandOver::setCheckoutRunner([&](const QVector<OrderLineCreateRequest> &lines,
                                                const OrderHeadCreateRequest &head,
                                                const NativeMember &member, bool printReceipt) {
            ++m_calls;
            // Checkout is modal: events go on in its loop while the cashier works, and the round
            // ends meanwhile.
            uploadedWhileOpen = QTest::qWaitFor(
                [&cloud, window] {
                    return cloud.syncedOrders().contains(QStringLiteral("51"))
                        && window->orderUploads().isIdle() && !window->orderUploads().isTesting();
                },
                10000);
            // Stands in for the stored sale, so the upload that follows the finished checkout has
            // a second order to send.
            stored = screen.catalogue.addOrder(52, false); // the finished sale
            CheckoutOutcome outcome;
            outcome.result = 1;
            outcome.printReceipt = printReceipt;
            outcome.head = head;
            outcome.lines = lines;
            outcome.member = member;
            return outcome;
        });
        m_calls = 0;
        // The checkout key while the round's network test waits for the cloud.
        QTimer::singleShot(100, window, [&screen] {
            QTest::mouseClick(screen.get<QPushButton>("btn_jiezhang"), Qt::LeftButton);
        });
        // Starts the round before the event loop runs, so the queued click always comes after the
        // round has begun.
        window->orderUploads().scheduledUpload();
        QTRY_COMPARE(m_calls, 1);
        QTRY_VERIFY(stored);
        QVERIFY(uploadedWhileOpen);
        // Order 52 is sent after the runner returns. It must get there within 5 seconds without
        // another round being started.
        QTRY_VERIFY_WITH_TIMEOUT(cloud.syncedOrders().contains(QStringLiteral("52")), 5000);
        QCOMPARE(cloud.orderUploadsOf(QStringLiteral("51")), 1);
        QCOMPARE(cloud.orderUploadsOf(QStringLiteral("52")), 1);
    }

    // With nothing in the cart, the key must not open a checkout: the scripted runner stays at
    // zero calls.
    void emptyCartKeyDoesNothing()
    {
        SalesScreenFixture screen;
        screen.open();
        m_calls = 0;
        scriptCheckout();
        QTest::mouseClick(screen.get<QPushButton>("btn_jiezhang"), Qt::LeftButton);
        QCOMPARE(m_calls, 0);
    }

    // Scan two goods, the checkout key, X, 100 in the cash dialog, Return, finish in the bill
    // summary: one stored order, uploaded once, its receipt printed, the screen empty. With a
    // promotion joined in the preview, finishing reports it to the cloud.
    void wholeSale_data()
    {
        // promotion turns on the promotion preview in the terminal settings. toPdf sends the real
        // receipt to the virtual printer Receipt80 instead of the recording printer.
        QTest::addColumn<bool>("promotion");
        QTest::addColumn<bool>("toPdf"); // the real receipt on a virtual printer
        QTest::newRow("no promotion") << false << false;
        QTest::newRow("promotion joined") << true << false;
        QTest::newRow("receipt printed to PDF") << false << true;
    }
    void wholeSale()
    {
        QFETCH(bool, promotion);
        QFETCH(bool, toPdf);
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                  { "UNIT_PRICE", 3.5 }, { "ENABLE_AMOUNT_BUY", 1.0 } },
                QJsonObject { { "ID", "1002" }, { "NAME", "薯片" }, { "NUMBER", "6901002" },
                    { "UNIT_PRICE", 2.5 } } });
        if (QTest::currentTestFailed())
            return;
        // The catalogue offers a printer named Receipt80, and PdfPrintTarget keeps every job sent
        // to it.
        FakeDeviceCatalog catalog({ "Receipt80" });
        PdfPrintTarget pdf;
        // The recording printer is built only in the non-PDF rows. In the PDF row the device
        // config points the main ticket printer at Receipt80, so the receipt takes the real
        // printing path.
        std::optional<RecordingSlipPrinting> printer;
        if (toPdf)
            CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Receipt80" } });
        else
            printer.emplace();
        POS_Dlg_Main2 *window = screen.open();
        QJsonObject terminal = CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" }),
            QJsonObject { { "enablePromotion", promotion } });
        terminal.insert("template", QJsonObject { { "isBillNumber", true } });
        CheckoutFixtures::useTerminal(terminal);
        // Reporting a promotion is answered with an empty object. The try reply joins promotion
        // 5001 and cuts item 1001 from 3.5 to 3.0, a discount of 0.5.
        cloud.setHandler(QStringLiteral("api.pos.promotion.take"),
            [](const FakeCloud::Request &) { return QJsonObject(); });
        cloud.setHandler(
            QStringLiteral("api.pos.promotion.retailCheckout.try"), [](const FakeCloud::Request &) {
                return QJsonObject { { "promotionInfoList",
                                         QJsonArray { QJsonObject { { "id", "5001" },
                                             { "name", "特价" }, { "type", "itemPrice" } } } },
                    { "cartItemList",
                        QJsonArray { QJsonObject { { "itemId", "1001" }, { "count", 1 },
                            { "salesPrice", 3.5 }, { "discountPrice", 3.0 } } } },
                    { "discountAmount", 0.5 } };
            });

        // Each barcode is typed into the window and confirmed with Return, as a scanner would send
        // it; two codes give two cart lines.
        for (const QString code : { "6901001", "6901002" }) {
            QTest::keyClicks(window, code);
            QTest::keyClick(window, Qt::Key_Return);
        }
        QCOMPARE(window->sale().cart().count(), 2);

        // The preview answer exists only when promotions are on; otherwise it stays null and is
        // skipped at the checks.
        DialogDriver::AnswerPtr preview;
        if (promotion)
            preview = DialogDriver::clickInModal<POS_Dlg_Order_Promotion_Preview>({ "btn_join" });
        // All answers are registered before the key press and run as their dialogs open. In the
        // checkout, X opens the cash dialog (which types 100), and btn_finish leads on to the bill
        // summary.
        auto checkout = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                QTest::keyClick(dialog, Qt::Key_X); // the cash dialog, answered below
                DialogDriver::clickButton(dialog, "btn_finish", answer); // the bill summary
            });
        auto cash = answerCashWithHundred();
        auto summary = DialogDriver::onModal<POS_Dlg_Order_Detail>(
            [](POS_Dlg_Order_Detail *dialog, DialogDriver::Answer &answer) {
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        // Space is the checkout key. The dialogs are modal and run nested inside this call, so
        // each answer has run by the time it returns.
        QTest::keyClick(window, Qt::Key_Space);
        if (preview)
            QVERIFY2(preview->ok(), qPrintable(preview->failure));
        QVERIFY2(checkout->ok(), qPrintable(checkout->failure));
        QVERIFY2(cash->ok(), qPrintable(cash->failure));
        QVERIFY2(summary->ok(), qPrintable(summary->failure));

        QJsonObject row;
        checkStoredAndUploadedOnce(cloud, &row);
        if (QTest::currentTestFailed())
            return;
        // The stored order number is what the receipt must carry, in either printing path.
        const QString orderNumber = row.value("ORDER_NUMBER").toString();
        QVERIFY(!orderNumber.isEmpty());
        const QString referenceId = row.value("ID").toString();

        if (toPdf) {
            // Exactly one PDF job, sent to Receipt80. Its extracted text has to contain the stored
            // order number.
            QCOMPARE(pdf.jobPrinters(), QStringList({ "Receipt80" }));
            QVERIFY2(
                pdfText(pdf.lastJob()).contains(orderNumber), qPrintable(pdfText(pdf.lastJob())));
        } else {
            QCOMPARE(printer->slips(), QStringList({ "printOrderReceipt" }));
            QCOMPARE(printer->calls.first().receipt.orderHead.getOrderNumber(), orderNumber);
        }
        QVERIFY(window->sale().cart().isEmpty());
        QVERIFY(window->sale().member().getId().isEmpty());
        QCOMPARE(screen.get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("0.00"));

        const QString take = QStringLiteral("api.pos.promotion.take");
        // Without a promotion, nothing is reported to the promotion take endpoint.
        if (!promotion) {
            QVERIFY(cloud.requests(take).isEmpty());
            return;
        }
        // The promotion row prints through the recording printer. Revenue is 3.5 + 2.5 − 0.5 =
        // 5.5.
        QCOMPARE(printer->calls.first().receipt.orderHead.getRevenueAmount(), 5.5);
        QTRY_COMPARE(cloud.requests(take).size(), 1);
        QCOMPARE(cloud.lastRequest(take).param("promotionId"), QStringLiteral("5001"));
        // The report names the stored order's ID, so it is sent only once the sale is stored.
        QCOMPARE(cloud.lastRequest(take).param("orderId"), referenceId);
    }

    // A promotion whose reduction left a line of -1e308 (the head counts it as 0 and asks for
    // 2.50): the cashier pays, finishes and is told which figure is wrong; nothing is stored,
    // uploaded or reported, and the cart stays for another try.
    void saleThatDoesNotAddUpIsRefused()
    {
        // A discount of 1e308 against a 6.00 cart leaves a line price no real sale has. Finishing
        // must refuse it before anything is stored.
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                  { "UNIT_PRICE", 3.5 }, { "ENABLE_AMOUNT_BUY", 1.0 } },
                QJsonObject { { "ID", "1002" }, { "NAME", "薯片" }, { "NUMBER", "6901002" },
                    { "UNIT_PRICE", 2.5 } } });
        if (QTest::currentTestFailed())
            return;
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal(
            CheckoutFixtures::accounts({ "CASH" }), QJsonObject { { "enablePromotion", true } }));
        cloud.setHandler(QStringLiteral("api.pos.promotion.take"),
            [](const FakeCloud::Request &) { return QJsonObject(); });
        cloud.setHandler(
            QStringLiteral("api.pos.promotion.retailCheckout.try"), [](const FakeCloud::Request &) {
                return QJsonObject { { "promotionInfoList",
                                         QJsonArray { QJsonObject { { "id", "5001" },
                                             { "name", "满减" }, { "type", "fullReduction" } } } },
                    { "cartItemList",
                        QJsonArray { QJsonObject { { "itemId", "1001" }, { "count", 1 },
                            { "salesPrice", 3.5 }, { "discountPrice", 3.0 } } } },
                    { "discountAmount", 1e308 } };
            });
        for (const QString code : { "6901001", "6901002" }) {
            QTest::keyClicks(window, code);
            QTest::keyClick(window, Qt::Key_Return);
        }

        // As if the preview's own check had let it through.
        PromotionPreview::setReplyCheck(
            [](const QVector<OrderLineCreateRequest> &, const RetailCheckoutTryResponse &,
                const PromotionPreview::Result &) { return QString(); });
        auto preview = DialogDriver::clickInModal<POS_Dlg_Order_Promotion_Preview>({ "btn_join" });
        // After the refused finish, the checkout stays open. done(0) closes it the way leaving
        // would; the visibility test covers a checkout that has already closed.
        auto checkout = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                QTest::keyClick(dialog, Qt::Key_X);
                DialogDriver::clickButton(dialog, "btn_finish", answer);
                if (dialog->isVisible())
                    dialog->done(0); // the cashier leaves the refused sale
            });
        auto cash = answerCashWithHundred();
        auto summary = DialogDriver::clickInModal<POS_Dlg_Order_Detail>({ "btn_finish" });
        // The refusal message is answered without naming a button. Its text is kept for the check
        // below.
        auto refusal = DialogDriver::answerMessage();
        QTest::keyClick(window, Qt::Key_Space);
        // dialogClass names the failing dialog, since one loop checks all five answers.
        for (const auto &answer : { preview, checkout, cash, summary, refusal })
            QVERIFY2(answer->ok(), qPrintable(answer->dialogClass + ": " + answer->failure));

        // The message names the first line and its price as written, -1e+308.
        QVERIFY2(refusal->text.contains(QStringLiteral("第1行商品售价 -1e+308")),
            qPrintable(refusal->text));
        QCOMPARE(SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*")).size(), 0);
        // Gives any stray asynchronous upload or report 100 ms to arrive, so the empty request
        // lists below mean something.
        QTest::qWait(100);
        QVERIFY(cloud.requests(QStringLiteral("api.pos.retail.posSyncOrder.create")).isEmpty());
        QVERIFY(cloud.requests(QStringLiteral("api.pos.promotion.take")).isEmpty());
        QVERIFY(printer.calls.isEmpty());
        QCOMPARE(window->sale().cart().count(), 2);
    }

    // The checkout's print box, without the bill summary, sets the switch for the checkouts that
    // follow: unticked in a checkout the cashier left, it starts unticked in the next, where the
    // sale is finished, stored and not printed.
    void printSwitchOutlivesTheCheckout()
    {
        // isDisableOrderPriviewPage skips the bill summary. Neither checkout in this test
        // registers an answer for it.
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                { "UNIT_PRICE", 3.5 } } });
        if (QTest::currentTestFailed())
            return;
        CheckoutFixtures::usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" })));
        QTest::keyClicks(window, QStringLiteral("6901001"));
        QTest::keyClick(window, Qt::Key_Return);
        // The sale starts with receipt printing on, so the unticked box is what turns it off.
        QVERIFY(window->sale().isPrintReceipt());

        // Unticks the print box, then leaves. The confirmation is answered with btn_yes, so the
        // cart stays and only the switch changes.
        auto left = DialogDriver::clickInModal<POS_Dlg_Jiesuan>({ "cbx_print", "btn_exit" });
        auto question = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY2(left->ok(), qPrintable(left->failure));
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QCOMPARE(question->text, QStringLiteral("是否返回？"));
        QCOMPARE(window->sale().cart().count(), 1);
        QVERIFY(!window->sale().isPrintReceipt());

        // With number slips the box shows the switch it was handed.
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "enable_number_slip", true } });
        // Stays empty if the checkout never opens, which makes the comparison below fail rather
        // than pass on a default value.
        std::optional<bool> ticked;
        auto finished = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [&ticked](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                ticked = dialog->findChild<QCheckBox *>(QStringLiteral("cbx_print"))->isChecked();
                // A slip is chosen here, as in numberSlipBelongsToTheSale, before X opens the cash
                // dialog.
                DialogDriver::clickButton(dialog, "btn_takeout", answer);
                QTest::keyClick(dialog, Qt::Key_X); // the cash dialog, answered below
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        auto cash = answerCashWithHundred();
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY2(finished->ok(), qPrintable(finished->failure));
        QVERIFY2(cash->ok(), qPrintable(cash->failure));
        QCOMPARE(ticked, std::optional<bool>(false));
        // The sale is stored without a receipt, and the switch stays off after the sale ends.
        QCOMPARE(SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*")).size(), 1);
        QVERIFY(window->sale().cart().isEmpty());
        QVERIFY(printer.calls.isEmpty());
        QVERIFY(!window->sale().isPrintReceipt());
    }

    // The slip chosen in the checkout is the sale's: it stays with the sale when the cashier leaves
    // the checkout, the next checkout starts without one, and the finished sale takes it along.
    void numberSlipBelongsToTheSale()
    {
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1001" }, { "NAME", "可口可乐" }, { "NUMBER", "6901001" },
                { "UNIT_PRICE", 3.5 } } });
        if (QTest::currentTestFailed())
            return;
        CheckoutFixtures::usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "enable_number_slip", true } });
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" })));
        QTest::keyClicks(window, QStringLiteral("6901001"));
        QTest::keyClick(window, Qt::Key_Return);

        // Chooses the takeout slip and leaves. After the btn_yes confirmation the sale holds slip
        // "-1"; value_or tells an unset slip ("none") from a set one.
        auto left = DialogDriver::clickInModal<POS_Dlg_Jiesuan>({ "btn_takeout", "btn_exit" });
        auto question = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY2(left->ok(), qPrintable(left->failure));
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QCOMPARE(
            window->sale().numberSlip().value_or(QStringLiteral("none")), QStringLiteral("-1"));

        QString slipAtStart = QStringLiteral("not seen");
        // Keeps "not seen" if the second checkout never opens, so the comparison with "none"
        // fails.
        auto finished = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [&slipAtStart](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                // Read as the checkout opens: the new checkout has no slip even though the sale
                // kept "-1".
                slipAtStart = dialog->saleState().numberSlip().value_or(QStringLiteral("none"));
                DialogDriver::clickButton(dialog, "btn_takeout", answer);
                QTest::keyClick(dialog, Qt::Key_X); // the cash dialog, answered below
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        auto cash = answerCashWithHundred();
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY2(finished->ok(), qPrintable(finished->failure));
        QVERIFY2(cash->ok(), qPrintable(cash->failure));
        QCOMPARE(slipAtStart, QStringLiteral("none"));
        const QJsonArray orders
            = SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
        QCOMPARE(orders.size(), 1);
        QVERIFY(window->sale().cart().isEmpty());
        // Once the sale is finished, the slip is gone from the sale.
        QVERIFY(!window->sale().numberSlip());
    }

    // A member's sale paid with two vouchers, points and cash, each typed into its own dialog:
    // finished, stored once and uploaded once, with the voucher lines and the points in the
    // upload.
    void memberSaleWithVouchersPointsAndCash()
    {
        // One 60.00 item paid four ways. The upload has to list each payment line in order.
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1003" }, { "NAME", "牛排" }, { "NUMBER", "6901003" },
                { "UNIT_PRICE", 60.0 } } });
        if (QTest::currentTestFailed())
            return;
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" })));
        // 500 points; 100 points pay 1.00, at most half of what is due.
        window->sale().setMember(CheckoutFixtures::member(QStringLiteral("7001"), 500, "AMOUNT"));
        QTest::keyClicks(window, QStringLiteral("6901003"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(window->sale().cart().count(), 1);

        auto checkout = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                // T, J and X open the voucher, points and cash dialogs in that order. Each is
                // answered by its own handler below before the finish.
                for (const Qt::Key key : { Qt::Key_T, Qt::Key_J, Qt::Key_X })
                    QTest::keyClick(dialog, key);
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        auto vouchers = DialogDriver::onModal<POS_Dlg_Payment_Group>(
            [](POS_Dlg_Payment_Group *dialog, DialogDriver::Answer &answer) {
                // Two vouchers of 5 and 3 under one voucher group, each with its own code.
                PaymentFixtures::addVouchers(
                    dialog, QStringLiteral("美团"), { { "MT5", "5" }, { "MT3", "3" } });
                if (QTest::currentTestFailed())
                    answer.failure = "keys failed";
            });
        QString pointValue;
        auto points = DialogDriver::onModal<POS_Dlg_Payment_Point>(
            [&pointValue](POS_Dlg_Payment_Point *dialog, DialogDriver::Answer &answer) {
                // The points dialog's offered value is kept and checked against 5.00 below.
                pointValue = PaymentFixtures::labelText(dialog, "lbl_point_amount_value");
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        auto cash = answerCashWithHundred();
        auto summary = DialogDriver::clickInModal<POS_Dlg_Order_Detail>({ "btn_finish" });
        QTest::keyClick(window, Qt::Key_Space);
        for (const auto &answer : { checkout, vouchers, points, cash, summary })
            QVERIFY2(answer->ok(), qPrintable(answer->dialogClass + ": " + answer->failure));
        QCOMPARE(pointValue, QStringLiteral("5.00"));

        QJsonObject row;
        checkStoredAndUploadedOnce(cloud, &row);
        if (QTest::currentTestFailed())
            return;
        const QString referenceId = row.value("ID").toString();
        // syncedOrders maps each order ID to the JSON body the cloud received.
        const QJsonObject uploaded
            = QJsonDocument::fromJson(cloud.syncedOrders().value(referenceId).toUtf8()).object();
        QStringList payments;
        for (const QJsonValue &value : uploaded.value("paymentLineCreateRequestList").toArray()) {
            const QJsonObject line = value.toObject();
            // Each line becomes "type amount", plus a voucher code or points used when the line
            // has one. This keeps the comparison to one list.
            QString entry = line.value("type").toString() + ' '
                + formatMoney(line.value("amount").toString().toDouble());
            if (line.contains("grouponCode"))
                entry += ' ' + line.value("grouponCode").toString();
            if (line.contains("pointUsed"))
                entry += QStringLiteral(" points ") + line.value("pointUsed").toString();
            payments << entry;
        }
        QCOMPARE(payments,
            (QStringList {
                "TICKET 5.00 MT5", "TICKET 3.00 MT3", "POINT 5.00 points 500.00", "CASH 47.00" }));
        QCOMPARE(uploaded.value("paymentHeadCreateRequest").toObject().value("pointUsed"),
            QJsonValue("500.00"));
        QCOMPARE(printer.slips(), QStringList({ "printOrderReceipt" }));
        QVERIFY(window->sale().cart().isEmpty());
        QVERIFY(window->sale().member().getId().isEmpty());
    }

    // A member sale is paid and stored, but the answer to its upload is lost; the cashier leaves
    // the checkout. The stored, paid sale is over: the cart and the member are gone (no second
    // checkout of the same goods), its receipt is printed, the order is stored once and left to
    // the manual upload, whose next round sends it once.
    void memberSaleLeftWithUnknownUploadIsOver()
    {
        // The upload answer is cut off after the cloud has taken the order. The sale still counts
        // as finished, and the order is left for the manual sync.
        SalesScreenFixture screen;
        FakeCloud cloud;
        prepareSale(screen, cloud,
            { QJsonObject { { "ID", "1003" }, { "NAME", "牛排" }, { "NUMBER", "6901003" },
                { "UNIT_PRICE", 60.0 } } });
        if (QTest::currentTestFailed())
            return;
        CheckoutFixtures::usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        // Network tests are answered at once, so the only thing that goes wrong is the dropped
        // upload answer.
        CheckoutFixtures::answerUploadNetworkTestsAtOnce();
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        CheckoutFixtures::useTerminal(
            CheckoutFixtures::terminal(CheckoutFixtures::accounts({ "CASH" })));
        window->sale().setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        QTest::keyClicks(window, QStringLiteral("6901003"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(window->sale().cart().count(), 1);
        // The cloud takes the upload, then the connection is cut before its answer.
        const QString upload = QStringLiteral("api.pos.retail.posSyncOrder.create");
        // Drops the connection on the first upload only; the manual sync's upload later gets a
        // normal answer.
        cloud.dropConnection(upload, 1);

        int result = -1;
        auto checkout = DialogDriver::onModal<POS_Dlg_Jiesuan>(
            [&result](POS_Dlg_Jiesuan *dialog, DialogDriver::Answer &answer) {
                QTest::keyClick(dialog, Qt::Key_X); // the cash dialog, answered below
                DialogDriver::clickButton(dialog, "btn_finish", answer); // the upload is lost
                // The checkout must stay open after the lost answer. If it closed, the answer
                // records the failure and skips the rest.
                if (!dialog->isVisible()) {
                    answer.failure = QStringLiteral("closed with the upload's answer lost");
                    return;
                }
                // Escape leaves the checkout; the result is read once the leave question has been
                // answered.
                QTest::keyClick(dialog, Qt::Key_Escape); // leave, answered below
                result = dialog->result();
            });
        auto cash = answerCashWithHundred();
        // The two messages are answered in the order they appear: the submit failure first, then
        // the leave question with btn_yes.
        auto unknown = DialogDriver::answerMessage();
        auto leave = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        QTest::keyClick(window, Qt::Key_Space);
        for (const auto &answer : { checkout, cash, unknown, leave })
            QVERIFY2(answer->ok(), qPrintable(answer->dialogClass + ": " + answer->failure));
        QVERIFY2(
            unknown->text.startsWith(QStringLiteral("订单提交失败")), qPrintable(unknown->text));
        QCOMPARE(
            leave->text, QStringLiteral("订单上传结果未知, 返回后订单只能手动上传, 是否返回？"));
        // The checkout ends with its own result for a stored sale whose upload answer is unknown.
        QCOMPARE(result, int(POS_Dlg_Jiesuan::StoredUploadUnknown));

        // The sale is over, as a finished one is.
        QVERIFY(window->sale().cart().isEmpty());
        QVERIFY(window->sale().member().getId().isEmpty());
        QCOMPARE(screen.get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("0.00"));
        QCOMPARE(screen.get<QStackedWidget>("stackedWidget")->currentWidget(),
            screen.get<QWidget>("page"));
        QJsonArray rows = SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        const QString referenceId = row.value("ID").toString();
        // The row stays unsynced, with SaleFinishing::UNKNOWN_RESULT as its error. That marks it
        // for the manual sync.
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("SYNC_ERROR").toString(), SaleFinishing::UNKNOWN_RESULT);
        QCOMPARE(printer.slips(), QStringList({ "printOrderReceipt" }));
        QCOMPARE(printer.calls.first().receipt.orderHead.getOrderNumber(),
            row.value("ORDER_NUMBER").toString());
        // Counts the single upload the cloud took before the cut.
        QCOMPARE(cloud.orderUploadsOf(referenceId), 1);
        // Left to the manual upload: the upload the sale's end started does not take it.
        QVERIFY(window->orderUploads().rows().isEmpty());

        // The checkout key has nothing left to check out.
        m_calls = 0;
        // The runner is scripted only to count: with the cart empty, the key must not open a
        // checkout.
        scriptCheckout();
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(m_calls, 0);

        // The manual upload's round sends it once; the cloud, which has it, says so.
        QAction *syncOrders = nullptr;
        // The manual sync is found by its menu text, "同步订单", and triggered as a cashier would.
        for (QAction *action : window->findChild<QMenu *>(QStringLiteral("menu_more"))->actions())
            if (action->text() == QStringLiteral("同步订单"))
                syncOrders = action;
        QVERIFY(syncOrders);
        syncOrders->trigger();
        // Waits until the second upload has been received and the round is idle and no longer
        // testing, so the row's state below is final.
        QTRY_VERIFY(cloud.orderUploadsOf(referenceId) == 2 && window->orderUploads().isIdle()
            && !window->orderUploads().isTesting());
        // The cloud holds the order once although it received it twice.
        QCOMPARE(cloud.syncedOrders().size(), 1);
        QVERIFY(cloud.syncedOrders().contains(referenceId));
        rows = SqlTable(QStringLiteral("POS_ORDER")).sqlSelect(QStringLiteral("*"));
        QCOMPARE(rows.size(), 1);
        // The manual sync marks the one row as synced.
        QCOMPARE(rows.first().toObject().value("IS_SYNC").toString(), QStringLiteral("1"));
    }
};

POS_TEST_APP_MAIN(TestSalesCheckoutKey)
#include "tst_salescheckoutkey.moc"
