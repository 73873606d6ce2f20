// Filling the cart from UHF RFID tags on the sales screen, against the reader library's fake: the
// scan key (F9) starts and stops the reader, a start keeps only split-order lines, each tag counts
// once whatever how often it is reported, unknown and refused goods are passed over silently, the
// coupon lock, a reader that is missing or ends by itself, and F9 while a stop waits.
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakelibraries.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString COUPON_TEXT
    = QStringLiteral("订单已经使用优惠券，无法编辑，请进行结账或者清空重新生成订单！");
const QString READER_FAILED = QStringLiteral("RFID设备异常，请尝试重新插拔设备!");

// The EPC of a tag on goods with that item number (the first five digits), and a serial.
QByteArray epc(int itemNumber, int serial)
{
    const QString hex = QStringLiteral("%1%2")
                            .arg(itemNumber, 5, 10, QLatin1Char('0'))
                            .arg(serial, 7, 10, QLatin1Char('0'))
        + QStringLiteral("000000000000");
    return QByteArray::fromHex(hex.toLatin1());
}

QString tagCode(int itemNumber, int serial)
{
    return QString::fromLatin1(epc(itemNumber, serial).left(6).toHex());
}

// A sales screen with a reader port configured and a few tagged goods.
class TagScreen : public SalesScreenFixture
{
public:
    explicit TagScreen(bool splitOrders = false)
        : SalesScreenFixture(
            QJsonObject { { "rfidPort", "COM3" }, { "isEnableSeparateLine", splitOrders } })
    {
        const QJsonObject goods[] = {
            { { "ID", "2001" }, { "NAME", "衬衫" }, { "NUMBER", "123" }, { "UNIT_PRICE", 99.0 } },
            { { "ID", "2002" }, { "NAME", "围巾" }, { "NUMBER", "456" }, { "UNIT_PRICE", 45.5 } },
            // Sold for points only: refused without a member.
            { { "ID", "2003" }, { "NAME", "兑换杯" }, { "NUMBER", "777" }, { "UNIT_PRICE", 0.0 },
                { "ENABLE_AMOUNT_BUY", 0.0 }, { "ENABLE_POINT_BUY", 1.0 },
                { "POINT_BUY_VALUE", 30.0 } },
            // One number on two goods.
            { { "ID", "2004" }, { "NAME", "袜子" }, { "NUMBER", "999" }, { "UNIT_PRICE", 5.0 } },
            { { "ID", "2005" }, { "NAME", "手套" }, { "NUMBER", "999" }, { "UNIT_PRICE", 6.0 } },
        };
        catalogue.addCategory(1, QStringLiteral("全部"));
        for (const QJsonObject &item : goods)
            catalogue.addItem(item, 1);
        useFakeLibraries(); // after the fixture's folder, which resets the installation settings
        open();
    }

    QPushButton *button() const { return get<QPushButton>("btn_rfid_scan"); }
    void pressF9() const { QTest::keyClick(window.get(), Qt::Key_F9); }
    CartModel &cart() const { return window->sale().cart(); }
    // The cart as "itemId x quantity [tags]" per line.
    QStringList lines() const
    {
        QStringList texts;
        for (const OrderLineCreateRequest &line : cart().lines())
            texts << QStringLiteral("%1 x%2 [%3]")
                         .arg(line.getItemId())
                         .arg(line.getQuantity())
                         .arg(line.getRfIdDeviceIds().join(QLatin1Char(',')));
        return texts;
    }
};

} // namespace

class TestRfidScan : public QObject
{
    Q_OBJECT

    FakeUhf m_reader;

private slots:
    void init() { m_reader.reset(); }
    void cleanup() { DialogDriver::reset(); }

    // A start removes the ordinary lines (the tags will bring their goods back); a split order's
    // lines stay. The stop shows the idle caption.
    void startKeepsOnlySplitLines()
    {
        TagScreen screen;
        for (const char *itemId : { "2001", "2002", "2004" })
            screen.window->refreshOrderTree(
                CheckoutFixtures::goodsLine(QString::fromLatin1(itemId), 5.0, 1), true, false);
        OrderLineCreateRequest split = CheckoutFixtures::goodsLine(QStringLiteral("2005"), 6.0, 1);
        split.setSeparateOrderLineId(QStringLiteral("77"));
        screen.window->refreshOrderTree(split, true, false);

        screen.pressF9();
        QCOMPARE(screen.button()->text(), QStringLiteral("扫描中[F9停止]"));
        QCOMPARE(screen.lines(), QStringList("2005 x1 []"));
        QTRY_VERIFY(m_reader.inventoryCalls() >= 2);
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        const int calls = m_reader.inventoryCalls();
        QTest::qWait(50);
        QCOMPARE(m_reader.inventoryCalls(), calls);
        QCOMPARE(m_reader.journal(), QStringList({ "AutoOpenComPort(5)", "CloseSpecComPort(9)" }));
    }

    // Two tags of one item in the field, reported every cycle: one line of quantity 2 that holds
    // both tags, however often they are reported.
    void eachTagCountsOnce()
    {
        TagScreen screen;
        m_reader.setField({ epc(123, 1), epc(123, 2) });
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("停止扫描[2]"));
        QTRY_VERIFY_WITH_TIMEOUT(m_reader.inventoryCalls() >= 100, 30000);
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        QCOMPARE(screen.lines(),
            QStringList(QStringLiteral("2001 x2 [%1,%2]").arg(tagCode(123, 1), tagCode(123, 2))));
        QCOMPARE(screen.get<QLabel>("lbl_total_count_value")->text(), QStringLiteral("2.00"));
    }

    // With split orders on, the stop's totals refresh shows the tags recorded in the cart.
    void stopShowsRecordedTagsWithSplitOrders()
    {
        TagScreen screen(true);
        m_reader.queueTags({ epc(456, 1), epc(123, 9), epc(456, 2) });
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("停止扫描[3]"));
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描[3]"));
        QCOMPARE(screen.lines(),
            QStringList({ QStringLiteral("2002 x2 [%1,%2]").arg(tagCode(456, 1), tagCode(456, 2)),
                QStringLiteral("2001 x1 [%1]").arg(tagCode(123, 9)) }));
    }

    // Unknown numbers, a number on two goods and goods the cashier may not sell are passed over
    // without a message.
    void unusableTagsAreIgnoredSilently()
    {
        TagScreen screen;
        const auto noMessage = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 1500);
        m_reader.queueTags({ epc(555, 1), epc(999, 1), epc(777, 1), epc(456, 1) });
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("停止扫描[1]"));
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        QCOMPARE(screen.lines(), QStringList(QStringLiteral("2002 x1 [%1]").arg(tagCode(456, 1))));
        QTRY_VERIFY(!noMessage->failure.isEmpty());
        QVERIFY(!noMessage->answered);
    }

    // An order with a coupon: a tag read shows the message and records nothing; the scan key is
    // refused too, so the scan goes on until the coupon is gone.
    void couponOrderRecordsNothing()
    {
        TagScreen screen;
        m_reader.queueTags({ epc(123, 1) });
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("停止扫描[1]"));

        OrderHeadCreateRequest head;
        head.setPromotionObjectId(QStringLiteral("66"));
        screen.window->sale().setOrderHead(head);
        const auto onTag = DialogDriver::answerMessage();
        m_reader.queueTags({ epc(123, 2) });
        QTRY_VERIFY(onTag->answered);
        QCOMPARE(onTag->text, COUPON_TEXT);
        QCOMPARE(screen.lines(), QStringList(QStringLiteral("2001 x1 [%1]").arg(tagCode(123, 1))));
        QCOMPARE(screen.button()->text(), QStringLiteral("停止扫描[1]"));

        const auto onKey = DialogDriver::answerMessage();
        screen.pressF9();
        QVERIFY(onKey->ok());
        QCOMPARE(onKey->text, COUPON_TEXT);
        QCOMPARE(screen.button()->text(), QStringLiteral("停止扫描[1]"));

        screen.window->sale().setOrderHead(OrderHeadCreateRequest());
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
    }

    // No reader: the message, the idle caption, nothing reading, and the key tries again.
    void readerAbsent()
    {
        TagScreen screen;
        m_reader.setOpenResult(0x30);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const auto message = DialogDriver::answerMessage();
            screen.pressF9();
            QVERIFY(message->ok());
            QCOMPARE(message->title, QStringLiteral("提示"));
            QCOMPARE(message->text, READER_FAILED);
            QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        }
        QTest::qWait(30);
        QCOMPARE(m_reader.inventoryCalls(), 0);
        QCOMPARE(m_reader.journal(), QStringList({ "AutoOpenComPort(5)", "AutoOpenComPort(5)" }));
    }

    // A reader that reports an error ends its loop: the screen is idle again, the port closed,
    // and the key starts a new scan.
    void readerEndingByItselfReturnsToIdle()
    {
        TagScreen screen;
        m_reader.queueTags({ epc(123, 1) });
        m_reader.queueCycle(0, QByteArray(), 0);
        screen.pressF9();
        QTRY_COMPARE(
            m_reader.journal(), QStringList({ "AutoOpenComPort(5)", "CloseSpecComPort(9)" }));
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        QCOMPARE(screen.lines(), QStringList(QStringLiteral("2001 x1 [%1]").arg(tagCode(123, 1))));

        screen.pressF9();
        QCOMPARE(screen.button()->text(), QStringLiteral("扫描中[F9停止]"));
        QCOMPARE(m_reader.journal().size(), 3);
        screen.pressF9();
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
    }

    // The stop does not hold the screen while a slow reader finishes its cycle; F9 and clicks
    // meanwhile do nothing, and the scan ends once.
    void keyDuringTheStopHasNoEffect()
    {
        TagScreen screen;
        screen.pressF9();
        QTRY_VERIFY(m_reader.inventoryCalls() >= 1);
        m_reader.hold(true);
        QTRY_COMPARE(m_reader.waiting(), 1);
        screen.pressF9(); // returns while the reader is still held
        QCOMPARE(screen.button()->text(), QStringLiteral("扫描中[F9停止]"));
        screen.pressF9();
        screen.button()->click();
        QCOMPARE(screen.button()->text(), QStringLiteral("扫描中[F9停止]"));
        m_reader.hold(false);
        QTRY_COMPARE(screen.button()->text(), QStringLiteral("扫描"));
        QTest::qWait(50);
        QCOMPARE(screen.button()->text(), QStringLiteral("扫描"));
        QCOMPARE(m_reader.journal(), QStringList({ "AutoOpenComPort(5)", "CloseSpecComPort(9)" }));
    }
};

POS_TEST_APP_MAIN(TestRfidScan)
#include "tst_rfidscan.moc"
