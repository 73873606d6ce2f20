// The checkout key on the sales screen with a scripted checkout: what the window shows after a
// finished sale, a cancelled order and a checkout that was left.
#include "sales/CheckoutHandOver.h"
#include "sales/POS_Dlg_Main2.h"
#include "support/checkoutfixtures.h"
#include "support/recordingslipprinting.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using CheckoutFixtures::goodsLine;

class TestSalesCheckoutKey : public QObject
{
    Q_OBJECT

    int m_result = 0;
    int m_calls = 0;

private slots:
    void initTestCase()
    {
        CheckoutHandOver::setCheckoutRunner([this](const QVector<OrderLineCreateRequest> &lines,
                                                const OrderHeadCreateRequest &head,
                                                const NativeMember &member) {
            ++m_calls;
            CheckoutOutcome outcome;
            outcome.result = m_result;
            outcome.head = head;
            outcome.head.setIsPrint(true);
            outcome.lines = lines;
            outcome.member = member;
            return outcome;
        });
    }
    void cleanupTestCase() { CheckoutHandOver::setCheckoutRunner(nullptr); }

    void outcomeOnScreen_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("finished") << 1;
        QTest::newRow("whole order cancelled") << 2;
        QTest::newRow("left") << 0;
    }
    void outcomeOnScreen()
    {
        QFETCH(int, result);
        SalesScreenFixture screen;
        QVERIFY(screen.catalogue.ok());
        RecordingSlipPrinting printer;
        POS_Dlg_Main2 *window = screen.open();
        window->setMember(CheckoutFixtures::member(QStringLiteral("7001")));
        Clerk clerk;
        clerk.setUserId(QStringLiteral("123"));
        window->setClerk(clerk);
        window->refreshOrderTree(goodsLine("101", 3.5, 2), true, false);
        window->refreshOrderTree(goodsLine("102", 1.25, 1), true, false);
        screen.get<QStackedWidget>("stackedWidget")
            ->setCurrentWidget(screen.get<QWidget>("page_member"));
        QCOMPARE(screen.get<QLabel>("lbl_revenue_amount_value")->text(), QStringLiteral("8.25"));
        m_result = result;
        m_calls = 0;

        QTest::mouseClick(screen.get<QPushButton>("btn_jiezhang"), Qt::LeftButton);
        QCOMPARE(m_calls, 1);

        const QString count = screen.get<QLabel>("lbl_total_count_value")->text();
        const QString revenue = screen.get<QLabel>("lbl_revenue_amount_value")->text();
        if (result == 0) {
            QCOMPARE(window->cart().count(), 2);
            QCOMPARE(revenue, QStringLiteral("8.25"));
            QCOMPARE(window->member().getId(), QStringLiteral("7001"));
            QVERIFY(printer.calls.isEmpty());
            return;
        }
        QVERIFY(window->cart().isEmpty());
        QCOMPARE(count, QStringLiteral("0"));
        QCOMPARE(revenue, QStringLiteral("0.00"));
        QCOMPARE(screen.get<QLabel>("lbl_total_amount_value")->text(), QStringLiteral("0.00"));
        if (result == 2) {
            QCOMPARE(window->member().getId(), QStringLiteral("7001"));
            QCOMPARE(window->clerk().getUserId(), QStringLiteral("123"));
            QVERIFY(printer.calls.isEmpty());
            return;
        }
        QVERIFY(window->member().getId().isEmpty());
        QVERIFY(window->clerk().getUserId().isEmpty());
        QCOMPARE(screen.get<QPushButton>("btn_clerk_login")->text(),
            QStringLiteral("登录导购员[F10]"));
        QVERIFY(screen.get<QPushButton>("btn_clerk_clear")->isHidden());
        QCOMPARE(screen.get<QStackedWidget>("stackedWidget")->currentWidget(),
            screen.get<QWidget>("page"));
        QCOMPARE(screen.get<QLabel>("lbl_member_balance")->text(), QStringLiteral("0.00"));
        QCOMPARE(screen.get<QLabel>("lbl_member_point")->text(), QStringLiteral("0"));
        QVERIFY(screen.get<QLabel>("lbl_total_amount_value")->isHidden());
        QCOMPARE(printer.slips(), QStringList({ "printOrderReceipt" }));
    }

    void emptyCartKeyDoesNothing()
    {
        SalesScreenFixture screen;
        screen.open();
        m_calls = 0;
        QTest::mouseClick(screen.get<QPushButton>("btn_jiezhang"), Qt::LeftButton);
        QCOMPARE(m_calls, 0);
    }
};

POS_TEST_APP_MAIN(TestSalesCheckoutKey)
#include "tst_salescheckoutkey.moc"
