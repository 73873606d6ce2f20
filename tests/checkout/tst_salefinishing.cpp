// Finishing a paid sale from the checkout, as a cashier presses finish: the checks, the stored
// POS_ORDER row and its content, the order number, the member upload with its lost and refused
// replies, the coupons and the promotion report, a database locked by another connection, and
// the bill summary's order time inside finishing.
#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/POS_Dlg_Order_Detail.h"
#include "checkout/SaleFinishing.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/version.h"
#include "orders/OrderUploadInFlight.h"
#include "sales/OrderUploadQueue.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace CheckoutFixtures;

namespace {

const QString UPLOAD = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString COUPONS = QStringLiteral("api.pos.promotion.coupons.use");
const QString TAKE = QStringLiteral("api.pos.promotion.take");
const QString UPLOAD_FAILED = QStringLiteral("订单提交失败，请重新付款或者再次点击结账完成！\n");

// A goods line: quantity, list price and amount.
OrderLineCreateRequest goods(const QString &name, double quantity, double listPrice, double amount)
{
    OrderLineCreateRequest line;
    line.setItemId(QStringLiteral("1001"));
    line.setItemName(name);
    line.setQuantity(quantity);
    line.setListPrice(listPrice);
    line.setUnitPrice(listPrice);
    line.setAmount(amount);
    return line;
}

// The checkout with its lines, payment aggregate and payment order id open to the test.
class Checkout : public POS_Dlg_Jiesuan
{
public:
    Checkout(const QVector<OrderLineCreateRequest> &lines, const OrderHeadCreateRequest &head,
        const NativeMember &member = NativeMember())
        : POS_Dlg_Jiesuan(lines, head, member)
    { }

    PaymentHeadCreateRequest &aggregate() { return payment; }
    QString referenceId() const { return QString::number(paymentOrderId); }
    OrderHeadCreateRequest heldHead() const { return orderHead; }
    NativeMember heldMember() const { return member; }

    // Books a payment line with a capital account, as the money actions do.
    void pay(const QString &spec, const QString &account = QStringLiteral("9001"))
    {
        PaymentLineCreateRequest *line = makeLine(spec);
        line->setCapitalAccountId(account);
        line->setPaymentOrderId(referenceId());
        payment.addPaymentLine(line);
        refreshPaymentView();
    }
    void pressFinish()
    {
        QPushButton *finish = findChild<QPushButton *>(QStringLiteral("btn_finish"));
        QTest::mouseClick(finish, Qt::LeftButton);
    }
};

QJsonArray storedOrders()
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    return orders.sqlSelect(QStringLiteral("*"), QString(), QStringLiteral("ORDER BY ROWID"));
}

QJsonObject contentOf(const QJsonObject &row)
{
    return QJsonDocument::fromJson(row.value("ORDER_CONTENT").toString().toUtf8()).object();
}

// An order stored by another till function at the given creation time.
bool storeOther(qint64 id, const QString &creationTime)
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    orders.setInt64(QStringLiteral("ID"), id);
    orders.setText(QStringLiteral("ORDER_CONTENT"), QStringLiteral("{}"));
    orders.setInt(QStringLiteral("IS_SYNC"), 1);
    orders.setText(QStringLiteral("CREATION_TIME"), creationTime);
    return orders.sqlInsert() == 0;
}

QDateTime local(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

} // namespace

class TestSaleFinishing : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    std::unique_ptr<FakeCloud> cloud;
    std::unique_ptr<TestClock> clock;
    QString couponRefusal;
    QString couponOwner; // the member whose entities the cloud holds; empty: anybody's

    void showAndWait(QWidget *dialog)
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    // A member sale of 30.00 in three lines, paid in cash, one line paid with coupon entity 77.
    std::unique_ptr<Checkout> memberSale(const QString &memberId = QStringLiteral("1001"))
    {
        QVector<OrderLineCreateRequest> lines { goods("可乐", 2, 5, 10), goods("雪碧", 1, 10, 10),
            goods("果汁", 1, 12, 10) };
        lines[2].setPromotionObjectType(QStringLiteral("COUPON_ENTITY"));
        lines[2].setPromotionObjectId(QStringLiteral("77"));
        auto sale = std::make_unique<Checkout>(lines, head(30), member(memberId, 1000));
        sale->pay(QStringLiteral("CASH:CASH:30"));
        return sale;
    }

    // Finishing pressed with an upload whose outcome stays unknown: the message says so, the
    // dialog stays open and the one stored row is not marked uploaded.
    void pressWithUnknownUpload(Checkout &sale)
    {
        auto unknown = DialogDriver::answerMessage();
        sale.pressFinish();
        QVERIFY2(unknown->ok(), qPrintable(unknown->failure));
        QVERIFY2(unknown->text.startsWith(UPLOAD_FAILED), qPrintable(unknown->text));
        QVERIFY(sale.isVisible());
        const QJsonArray rows = storedOrders();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("IS_SYNC").toString(), QStringLiteral("0"));
    }

    // Finishing pressed with the cloud taking the order: the dialog closes with 1 and the one
    // stored row is marked uploaded.
    void pressAndFinish(Checkout &sale)
    {
        sale.pressFinish();
        QTRY_VERIFY(!sale.isVisible());
        QCOMPARE(sale.result(), 1);
        const QJsonArray rows = storedOrders();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("IS_SYNC").toString(), QStringLiteral("1"));
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile();
    }

    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(local(12, 10));
        cloud = std::make_unique<FakeCloud>();
        QVERIFY(cloud->start());
        cloud->useAsRouter();
        couponRefusal.clear();
        couponOwner.clear();
        cloud->setHandler(COUPONS, [this](const FakeCloud::Request &request) -> QJsonValue {
            if (!couponRefusal.isEmpty())
                return FakeCloud::errorsReply(couponRefusal);
            const QJsonArray entries
                = QJsonDocument::fromJson(request.param("couponUseList").toUtf8()).array();
            for (const QJsonValue &entry : entries) {
                if (!couponOwner.isEmpty()
                    && entry.toObject().value("memberId").toString() != couponOwner)
                    return FakeCloud::errorsReply(QStringLiteral("优惠券不属于该会员"));
            }
            return QJsonObject { { "result", true } };
        });
        cloud->setHandler(TAKE, [](const FakeCloud::Request &) -> QJsonValue {
            return QJsonObject { { "result", true } };
        });
        POS_App::instance()->setPassport(Passport(QJsonObject { { "userId", "501" } }));
        APP_VERSION = QStringLiteral("3.2.1");
        PosSession::current().setNetworkUp(true);
        usePosConfig(QJsonObject { { "isDisableOrderPriviewPage", true } });
        SaleFinishing::setCallTimeoutMs(20000);
        PosOrderTable::setStoreBusyTimeoutMs(0);
    }

    void cleanup()
    {
        DialogDriver::reset();
        cloud.reset();
        clock.reset();
        db.reset();
        env.reset();
    }

    // Every refusal keeps the dialog open and stores and sends nothing.
    void validation_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("no posId") << "posId"
                                  << "POS ID 错误,请重新登录";
        QTest::newRow("no shopId") << "shopId"
                                   << "SHOP ID 错误,请重新登录";
        QTest::newRow("cash without account") << "account"
                                              << "资金账户异常，请检查后台设置后再继续";
        QTest::newRow("paid one fen off") << "fen"
                                          << "支付总金额不等于应收总金额,请重新收款!";
        QTest::newRow("remaining 0.01") << "remaining"
                                        << "支付未完成,请确认完成后再进行结账！";
        QTest::newRow("slip missing") << "slip"
                                      << "请选择号码牌或者外带!";
        QTest::newRow("points above the member's") << "points"
                                                   << "会员积分不够, 请检查后重试！";
    }
    void validation()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        if (fault == "posId" || fault == "shopId") {
            QJsonObject record = terminal();
            QJsonObject pos = record.value("pos").toObject();
            pos.insert(fault == "posId" ? "id" : "shopId", fault == "posId" ? "" : "0");
            record.insert("pos", pos);
            useTerminal(record);
        }
        if (fault == "slip")
            useDeviceConfig(QJsonObject { { "enable_number_slip", true } });

        Checkout sale({ goods("可乐", 1, 20, 20) }, head(20), member("1001", 100));
        if (fault == "account")
            sale.pay("CASH:CASH:20", "0");
        else if (fault == "fen")
            sale.pay("CASH:CASH:20.01");
        else if (fault == "points")
            sale.pay("POINT::20:0:101");
        else
            sale.pay("CASH:CASH:20");
        showAndWait(&sale);
        // One fen still due, though the lines add up to the order's amount.
        if (fault == "remaining")
            sale.aggregate().receivableAmount = Money::fromFen(2001);

        auto answer = DialogDriver::answerMessage();
        sale.pressFinish();
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, text);
        QVERIFY(sale.isVisible());
        QVERIFY(sale.findChild<QPushButton *>("btn_finish")->isEnabled());
        QCOMPARE(storedOrders().size(), 0);
        QCOMPARE(cloud->requests().size(), 0);
    }

    // A member sale whose lines do not add up to what was paid: refused before the coupons, the
    // row and the upload, with the figure named; the log has the order's figures.
    void orderThatDoesNotAddUp_data()
    {
        QTest::addColumn<double>("lastAmount");
        QTest::addColumn<QString>("figure");
        QTest::newRow("a line one fen more") << 10.01 << "订单应收金额";
        QTest::newRow("a line of -1e308") << -1e308 << "第3行商品金额";
    }
    void orderThatDoesNotAddUp()
    {
        QFETCH(double, lastAmount);
        QFETCH(QString, figure);
        QVector<OrderLineCreateRequest> lines { goods("可乐", 2, 5, 10), goods("雪碧", 1, 10, 10),
            goods("果汁", 1, 12, lastAmount) };
        lines[2].setPromotionObjectType(QStringLiteral("COUPON_ENTITY"));
        lines[2].setPromotionObjectId(QStringLiteral("77"));
        auto refused = std::make_unique<Checkout>(lines, head(30), member("1001", 1000));
        refused->pay(QStringLiteral("CASH:CASH:30"));
        showAndWait(refused.get());

        auto answer = DialogDriver::answerMessage();
        refused->pressFinish();
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QVERIFY2(answer->text.contains(figure), qPrintable(answer->text));
        QVERIFY(refused->isVisible());
        QVERIFY(refused->findChild<QPushButton *>("btn_finish")->isEnabled());
        QCOMPARE(storedOrders().size(), 0);
        QCOMPARE(cloud->requests().size(), 0); // no coupon, no upload, no promotion report
        const QString log = QString::fromUtf8(env->logBytes());
        QVERIFY2(log.contains(QStringLiteral("订单金额: 应收 30")), qPrintable(log));
    }

    // The stored row and its content for a plain sale.
    void rowAndContent_data()
    {
        QTest::addColumn<int>("earlierToday");
        QTest::addColumn<bool>("slips");
        QTest::newRow("first of the day") << 0 << false;
        QTest::newRow("fourth, slips on") << 3 << true;
    }
    void rowAndContent()
    {
        QFETCH(int, earlierToday);
        QFETCH(bool, slips);
        for (int i = 0; i < earlierToday; ++i)
            QVERIFY(storeOther(100 + i, QStringLiteral("2026-12-12 0%1:00:00").arg(i + 1)));
        QVERIFY(storeOther(99, QStringLiteral("2026-12-11 23:59:59")));
        if (slips)
            useDeviceConfig(QJsonObject { { "enable_number_slip", true } });

        OrderHeadCreateRequest orderHead = head(25);
        orderHead.setSalesPersonId("0");
        Checkout sale({ goods("可乐", 2, 5, 9), goods("雪碧", 1.5, 4, 6), goods("果汁", 3, 4, 10) },
            orderHead);
        sale.pay("CASH:CASH:25");
        sale.aggregate().oddAmount = Money::fromFen(500);
        showAndWait(&sale);
        if (slips)
            QTest::mouseClick(sale.findChild<QPushButton *>("btn_takeout"), Qt::LeftButton);
        sale.pressFinish();
        QTRY_VERIFY(!sale.isVisible());
        QCOMPARE(sale.result(), 1);

        const QJsonArray rows = storedOrders();
        QCOMPARE(rows.size(), earlierToday + 2);
        const QJsonObject row = rows.last().toObject();
        const QString number
            = QStringLiteral("20261212%1").arg(earlierToday, 5, 10, QLatin1Char('0'));
        QCOMPARE(row.value("ID").toString(), sale.referenceId());
        QCOMPARE(row.value("ORDER_NUMBER").toString(), number);
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("STANDARD"));
        QCOMPARE(row.value("ORDER_TIME").toString(), QStringLiteral("2026-12-12 10:00:00"));
        QCOMPARE(row.value("DATE_ID").toString(), QStringLiteral("20261212"));
        QCOMPARE(row.value("CASHIER_USER_ID").toString(), QStringLiteral("501"));
        QVERIFY(!row.contains("SALES_PERSON_ID"));
        QCOMPARE(row.value("MEMBER_ID").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("TOTAL_AMOUNT").toString(), QStringLiteral("28.00000"));
        QCOMPARE(row.value("REVENUE_AMOUNT").toString(), QStringLiteral("25.00000"));
        QCOMPARE(row.value("TOTAL_COUNT").toString().toDouble(), 3.0);
        QCOMPARE(row.value("IS_PAID").toString(), QStringLiteral("1"));
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("CREATION_TIME").toString(), QStringLiteral("2026-12-12 10:00:00"));

        const QJsonObject content = contentOf(row);
        const QJsonObject storedHead = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(storedHead.value("orderNumber").toString(), number);
        QCOMPARE(storedHead.value("referenceId").toString(), sale.referenceId());
        QCOMPARE(content.value("orderLineCreateRequestList").toArray().size(), 3);
        QCOMPARE(content.value("oddAmount"), QJsonValue("5.00"));
        QCOMPARE(content.value("pos_version"), QJsonValue("3.2.1"));
        QVERIFY(content.contains("paymentLineCreateRequestList"));
        QVERIFY(!storedHead.contains("numberSlip"));
        // A non-member sale is left to the upload queue.
        QCOMPARE(cloud->requests(UPLOAD).size(), 0);

        // What the sales screen reads.
        const OrderHeadCreateRequest handed = sale.getOrderHead();
        QCOMPARE(handed.getOrderNumber(), number);
        QCOMPARE(handed.getTotalCount(), 3.0);
        QVERIFY(handed.getIsPrint());
        QCOMPARE(handed.hasNumberSlip(), slips);
        if (slips)
            QCOMPARE(handed.getNumberSlip(), QStringLiteral("-1"));
    }

    void freeSale()
    {
        Checkout sale({ goods("赠品", 1, 8, 0) }, head(0));
        showAndWait(&sale);
        sale.pressFinish();
        QTRY_VERIFY(!sale.isVisible());
        const QJsonObject row = storedOrders().last().toObject();
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("FREE"));
        QCOMPARE(contentOf(row).value("orderHeadCreateRequest").toObject().value("type"),
            QJsonValue("FREE"));
    }

    // The number counts the till's local day, whatever UTC's day is.
    void numberingByLocalDay_data()
    {
        QTest::addColumn<int>("hour");
        QTest::newRow("00:30") << 0;
        QTest::newRow("08:30") << 8;
    }
    void numberingByLocalDay()
    {
        QFETCH(int, hour);
        clock->set(local(12, hour, 30));
        QVERIFY(storeOther(1, QStringLiteral("2026-12-11 07:00:00")));
        QVERIFY(storeOther(2, QStringLiteral("2026-12-11 23:30:00")));
        QVERIFY(storeOther(3, QStringLiteral("2026-12-12 00:10:00")));
        Checkout sale({ goods("可乐", 1, 5, 5) }, head(5));
        sale.pay("CASH:CASH:5");
        showAndWait(&sale);
        sale.pressFinish();
        QTRY_VERIFY(!sale.isVisible());
        QCOMPARE(storedOrders().last().toObject().value("ORDER_NUMBER").toString(),
            QStringLiteral("2026121200001"));
    }

    // Another connection stores an order while the summary is open: the row takes the next
    // number, and head, content and row agree; a moved time changes ORDER_TIME and DATE_ID only.
    void numberTakenWhenStored()
    {
        usePosConfig(QJsonObject());
        Checkout sale({ goods("可乐", 1, 5, 5) }, head(5));
        sale.pay("CASH:CASH:5");
        showAndWait(&sale);
        auto summary = DialogDriver::onModal<POS_Dlg_Order_Detail>(
            [](POS_Dlg_Order_Detail *dialog, DialogDriver::Answer &answer) {
                if (!storeOther(4242, QStringLiteral("2026-12-12 09:59:00")))
                    answer.failure = "could not store the other order";
                dialog->findChild<QDateTimeEdit *>("dateTimeEdit_orderTime")
                    ->setDateTime(QDateTime(QDate(2026, 11, 30), QTime(18, 5)));
                DialogDriver::clickButton(dialog, "btn_finish", answer);
            });
        auto confirm = DialogDriver::answerMessage("btn_yes");
        sale.pressFinish();
        QVERIFY2(summary->ok(), qPrintable(summary->failure));
        QVERIFY2(confirm->ok(), qPrintable(confirm->failure));
        QCOMPARE(confirm->text, QStringLiteral("订单时间已更改, 是否结账?"));
        QTRY_VERIFY(!sale.isVisible());
        QCOMPARE(sale.result(), 1);

        const QJsonObject row = storedOrders().last().toObject();
        QCOMPARE(row.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200001"));
        QCOMPARE(row.value("ORDER_TIME").toString(), QStringLiteral("2026-11-30 18:05:00"));
        QCOMPARE(row.value("DATE_ID").toString(), QStringLiteral("20261130"));
        const QJsonObject storedHead = contentOf(row).value("orderHeadCreateRequest").toObject();
        QCOMPARE(storedHead.value("orderNumber").toString(), QStringLiteral("2026121200001"));
        QCOMPARE(storedHead.value("dateId").toString(), QStringLiteral("20261130"));
        QCOMPARE(sale.getOrderHead().getOrderNumber(), QStringLiteral("2026121200001"));
    }

    void memberSuccess()
    {
        auto sale = memberSale();
        showAndWait(sale.get());
        // While finishing waits for the cloud, the upload queue must leave the row alone.
        QList<bool> inFlight;
        connect(cloud.get(), &FakeCloud::requestReceived, this, [&](const QString &method) {
            if (method == UPLOAD)
                inFlight << OrderUploadInFlight::isInFlight(sale->referenceId());
        });
        sale->pressFinish();
        QTRY_VERIFY(!sale->isVisible());
        QCOMPARE(sale->result(), 1);

        const QJsonArray rows = storedOrders();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("1"));
        QCOMPARE(row.value("MEMBER_ID").toString(), QStringLiteral("1001"));
        QCOMPARE(row.value("MEMBER_NAME").toString(), QStringLiteral("张三"));
        QCOMPARE(cloud->syncedOrders().size(), 1);
        QCOMPARE(inFlight, QList<bool> { true });
        QVERIFY(!OrderUploadInFlight::isInFlight(sale->referenceId()));

        // The member's figures stay on the till.
        const QJsonObject storedHead = contentOf(row).value("orderHeadCreateRequest").toObject();
        for (const char *key : { "memberNumber", "memberRemainingPoint", "memberBalance" })
            QVERIFY2(storedHead.contains(key), key);
        const QJsonObject sent
            = QJsonDocument::fromJson(cloud->syncedOrders().value(sale->referenceId()).toUtf8())
                  .object();
        const QJsonObject sentHead = sent.value("orderHeadCreateRequest").toObject();
        for (const char *key : { "memberNumber", "memberRemainingPoint", "memberBalance" })
            QVERIFY2(!sentHead.contains(key), key);
        QCOMPARE(sentHead.value("memberId").toString(), QStringLiteral("1001"));

        // The coupon entity of the third line was reported used, once.
        const QVector<FakeCloud::Request> coupons = cloud->requests(COUPONS);
        QCOMPARE(coupons.size(), 1);
        QCOMPARE(coupons.first().param("orderId"), sale->referenceId());
        const QJsonArray entries
            = QJsonDocument::fromJson(coupons.first().param("couponUseList").toUtf8()).array();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(
            entries.first().toObject().value("couponEntityId").toString(), QStringLiteral("77"));
        QCOMPARE(sale->heldMember().getRemainPoint(),
            1000.0 + sale->aggregate().paymentHead.getAddPoint());
        QCOMPARE(sale->heldMember().getRemainBalance(), 88.5);
    }

    // The cloud refuses the order: the row goes again, the log record is sent, and a later press
    // stores and uploads it once; the coupons were reported once.
    void memberRefusedThenFinished()
    {
        cloud->failWithErrors(UPLOAD, QStringLiteral("储值余额不足"), 1);
        auto sale = memberSale();
        showAndWait(sale.get());
        auto refused = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QCOMPARE(refused->text, UPLOAD_FAILED + QStringLiteral("储值余额不足"));
        QVERIFY(sale->isVisible());
        QCOMPARE(storedOrders().size(), 0);
        QTRY_COMPARE(cloud->requests("api.pos.log.create").size(), 1);
        QCOMPARE(cloud->lastRequest("api.pos.log.create").param("businessType"),
            QStringLiteral("ORDER"));
        QVERIFY(cloud->lastRequest("api.pos.log.create")
                    .param("businessData")
                    .contains(sale->referenceId()));

        pressAndFinish(*sale);
        QCOMPARE(cloud->syncedOrders().size(), 1);
        QCOMPARE(cloud->requests(COUPONS).size(), 1);
    }

    // The reply is lost after the cloud applied the order: the row is kept and the order fixed;
    // the next press sends the same row again and the cloud's "already synced" finishes the sale.
    void memberReplyLost()
    {
        SaleFinishing::setCallTimeoutMs(1500);
        cloud->delayReply(UPLOAD, 8000, 1);
        auto sale = memberSale();
        showAndWait(sale.get());
        auto unknown = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(unknown->ok(), qPrintable(unknown->failure));
        QVERIFY(unknown->text.startsWith(UPLOAD_FAILED));
        QVERIFY(sale->isVisible());
        QJsonArray rows = storedOrders();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(cloud->syncedOrders().size(), 1);

        // The order is fixed meanwhile.
        auto fixed = DialogDriver::answerMessage();
        QTest::keyClick(sale.get(), Qt::Key_R);
        QVERIFY2(fixed->ok(), qPrintable(fixed->failure));
        QCOMPARE(fixed->text, SaleFinishing::ORDER_FIXED_TEXT);
        QCOMPARE(sale->aggregate().getPaymentLines().size(), 1);

        // While the upload queue sends the row, finishing does not send it too.
        QVERIFY(OrderUploadInFlight::claim(sale->referenceId()));
        auto busy = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(busy->ok(), qPrintable(busy->failure));
        QVERIFY(sale->isVisible());
        QCOMPARE(cloud->orderUploadsOf(sale->referenceId()), 1);
        OrderUploadInFlight::release(sale->referenceId());

        sale->pressFinish();
        QTRY_VERIFY(!sale->isVisible());
        QCOMPARE(sale->result(), 1);
        rows = storedOrders();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("IS_SYNC").toString(), QStringLiteral("1"));
        QCOMPARE(cloud->syncedOrders().size(), 1);
        QCOMPARE(cloud->orderUploadsOf(sale->referenceId()), 2);
        QCOMPARE(cloud->requests(COUPONS).size(), 1);
        // The same content both times.
        const QVector<FakeCloud::Request> uploads = cloud->requests(UPLOAD);
        QCOMPARE(uploads.at(0).param("data"), uploads.at(1).param("data"));
    }

    // The cloud takes an order only with its order id. A reply without one (here the cloud applied
    // the upload and answered in another shape) says nothing: the row is kept, not marked
    // uploaded, and the dialog stays; the next press sends the same row, and the cloud's "already
    // synced" finishes the sale.
    void memberUploadAnsweredWithoutAnOrderId_data()
    {
        QTest::addColumn<QJsonValue>("replyId"); // null: the reply has no "id"
        QTest::newRow("no id") << QJsonValue(QJsonValue::Null);
        QTest::newRow("short id") << QJsonValue("12345");
        QTest::newRow("id zero") << QJsonValue("000000");
        QTest::newRow("id as a number") << QJsonValue(123456789012.0);
        QTest::newRow("id not a number") << QJsonValue("12a456");
    }
    void memberUploadAnsweredWithoutAnOrderId()
    {
        QFETCH(QJsonValue, replyId);
        cloud->setOrderReplyId(replyId.isNull() ? QJsonValue(QJsonValue::Undefined) : replyId);
        auto sale = memberSale();
        showAndWait(sale.get());
        pressWithUnknownUpload(*sale);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cloud->syncedOrders().size(), 1);

        pressAndFinish(*sale);
        QCOMPARE(cloud->orderUploadsOf(sale->referenceId()), 2);
        QCOMPARE(cloud->requests(COUPONS).size(), 1);
    }

    // A reply that is no JSON object at all is no refusal either: the row stays for the next try.
    void memberUploadAnsweredWithAnArray()
    {
        cloud->setHandler(UPLOAD, [](const FakeCloud::Request &) -> QJsonValue {
            return QJsonArray { 1, 2, 3 };
        });
        auto sale = memberSale();
        showAndWait(sale.get());
        pressWithUnknownUpload(*sale);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cloud->requests(UPLOAD).size(), 1);
    }

    // Leaving while the result is unknown parks the row for a person's decision and ends the
    // stored, paid sale as a finished one: the checkout hands over the order as stored.
    void memberReplyLostThenLeft()
    {
        cloud->failWithText(UPLOAD, "<html>bad gateway</html>", 1);
        auto sale = memberSale();
        showAndWait(sale.get());
        auto unknown = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(unknown->ok(), qPrintable(unknown->failure));
        QCOMPARE(storedOrders().size(), 1);

        auto leave = DialogDriver::answerMessage("btn_yes");
        QTest::keyClick(sale.get(), Qt::Key_Escape);
        QVERIFY2(leave->ok(), qPrintable(leave->failure));
        QVERIFY(!sale->isVisible());
        QCOMPARE(sale->result(), int(POS_Dlg_Jiesuan::StoredUploadUnknown));

        const QJsonObject row = storedOrders().first().toObject();
        QCOMPARE(sale->heldHead().getOrderNumber(), row.value("ORDER_NUMBER").toString());
        QVERIFY(sale->heldHead().getIsPrint());
        QCOMPARE(sale->heldMember().getRemainBalance(), 88.5);
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("SYNC_ERROR").toString(), SaleFinishing::UNKNOWN_RESULT);
        QCOMPARE(row.value("SYNC_COUNT").toString(), QStringLiteral("3"));
        OrderUploadQueue queue;
        QCOMPARE(queue.loadPending(), 0);
        QCOMPARE(queue.loadAllPending(), 1);
        QVERIFY(!SaleFinishing::hasOrdersAwaitingUpload());
    }

    void couponsRefused_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "券已使用"
                                 << ""
                                 << "券已使用";
        QTest::newRow("another member's") << ""
                                          << "2002"
                                          << "优惠券不属于该会员";
    }
    void couponsRefused()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, owner);
        QFETCH(QString, message);
        couponRefusal = refusal;
        couponOwner = owner;
        auto sale = memberSale();
        showAndWait(sale.get());
        auto answer = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(
            answer->text, QStringLiteral("优惠券使用失败, 请根据提示重新修改订单！\n") + message);
        QVERIFY(sale->isVisible());
        QCOMPARE(storedOrders().size(), 0);
        QCOMPARE(cloud->requests(UPLOAD).size(), 0);
    }

    // A write lock held past the busy timeout: the storage error, nothing sent; after the
    // release the next press stores one row.
    void databaseLocked()
    {
        PosOrderTable::setStoreBusyTimeoutMs(200);
        SqlConnection other; // another till's connection
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        auto sale = memberSale();
        showAndWait(sale.get());
        auto answer = DialogDriver::answerMessage();
        sale->pressFinish();
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QVERIFY2(answer->text.startsWith(QStringLiteral("订单保存失败")), qPrintable(answer->text));
        QVERIFY(sale->isVisible());
        QCOMPARE(cloud->requests(UPLOAD).size(), 0);

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        sale->pressFinish();
        QTRY_VERIFY(!sale->isVisible());
        QCOMPARE(storedOrders().size(), 1);
        QCOMPARE(cloud->syncedOrders().size(), 1);
        QCOMPARE(cloud->requests(COUPONS).size(), 1);
    }

    void promotionReport_data()
    {
        QTest::addColumn<QString>("promotionId");
        QTest::addColumn<int>("reports");
        QTest::newRow("with a promotion") << "66" << 1;
        QTest::newRow("none") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
    }
    void promotionReport()
    {
        QFETCH(QString, promotionId);
        QFETCH(int, reports);
        OrderHeadCreateRequest orderHead = head(18);
        if (!promotionId.isEmpty())
            orderHead.setPromotionId(promotionId);
        RetailCheckoutTryResponse tried;
        tried.setDiscountAmount(2.5);
        orderHead.setRetailCheckoutTryResponse(tried);
        Checkout sale({ goods("可乐", 1, 20.5, 18) }, orderHead);
        sale.pay("CASH:CASH:18");
        showAndWait(&sale);
        sale.pressFinish();
        QTRY_VERIFY(!sale.isVisible());
        if (reports)
            QTRY_COMPARE(cloud->requests(TAKE).size(), reports);
        // A plain sale sends nothing else; give a stray report the chance to arrive.
        QTRY_COMPARE(cloud->requests(TAKE).size(), reports);
        if (!reports)
            return;
        const FakeCloud::Request take = cloud->lastRequest(TAKE);
        QCOMPARE(take.param("orderId"), sale.referenceId());
        QCOMPARE(take.param("promotionId"), promotionId);
        QCOMPARE(take.param("totalAmount").toDouble(), 18.0);
        QCOMPARE(take.param("promotionCost").toDouble(), 2.5);
    }

    // The print switch the checkout was handed decides without the bill summary; with it, the
    // summary's print choice replaces the switch as soon as the summary is finished, even when the
    // row cannot be stored then. Switched off, the sale is stored but the dialog keeps what it
    // was built with.
    void printSwitch_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("handed");
        QTest::addColumn<bool>("untick"); // the summary's print box is unticked
        QTest::addColumn<bool>("locked"); // the row cannot be stored at the first press
        QTest::addColumn<bool>("printed");
        QTest::newRow("no summary, off") << false << false << false << false << false;
        QTest::newRow("no summary, on") << false << true << false << false << true;
        QTest::newRow("summary turns it off") << true << true << true << false << false;
        QTest::newRow("summary turns it on") << true << false << false << false << true;
        QTest::newRow("summary turns it off, row locked") << true << true << true << true << false;
    }
    void printSwitch()
    {
        QFETCH(bool, summary);
        QFETCH(bool, handed);
        QFETCH(bool, untick);
        QFETCH(bool, locked);
        QFETCH(bool, printed);
        if (summary)
            usePosConfig(QJsonObject());
        PosOrderTable::setStoreBusyTimeoutMs(200);
        SqlConnection other; // another till's connection
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        if (locked)
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        Checkout sale({ goods("可乐", 1, 5, 5) }, head(5));
        sale.setPrintReceipt(handed);
        sale.pay("CASH:CASH:5");
        showAndWait(&sale);
        DialogDriver::AnswerPtr summaryAnswer;
        if (summary) {
            summaryAnswer = DialogDriver::onModal<POS_Dlg_Order_Detail>(
                [untick](POS_Dlg_Order_Detail *dialog, DialogDriver::Answer &answer) {
                    if (untick)
                        DialogDriver::clickButton(dialog, "ckbx_print", answer);
                    DialogDriver::clickButton(dialog, "btn_finish", answer);
                });
        }
        if (locked) {
            auto refusal = DialogDriver::answerMessage();
            sale.pressFinish();
            QVERIFY2(refusal->ok(), qPrintable(refusal->failure));
            QVERIFY(sale.isVisible());
            QCOMPARE(sale.isPrintReceipt(), printed);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
            summaryAnswer = DialogDriver::clickInModal<POS_Dlg_Order_Detail>({ "btn_finish" });
        }
        sale.pressFinish();
        if (summaryAnswer)
            QVERIFY2(summaryAnswer->ok(), qPrintable(summaryAnswer->failure));
        QTRY_VERIFY(!sale.isVisible());
        QCOMPARE(sale.result(), 1);
        QCOMPARE(storedOrders().size(), 1);
        QCOMPARE(sale.isPrintReceipt(), printed);
        QCOMPARE(sale.getOrderHead().hasIsPrint(), printed);
        QCOMPARE(sale.getOrderHead().hasOrderNumber(), printed);
    }
};

POS_TEST_APP_MAIN(TestSaleFinishing)
#include "tst_salefinishing.moc"
