// Loading the wallet payment service's library: without it, or with a file that lacks its entry
// points, every call ends with its kind's failure code and a readable error, and nothing crashes;
// the library found is booted once. A loaded library stays loaded for the run, so the cases run
// in this order in a process of their own.
#include "payment/WOSAIApi.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "testpaths.h"
#include "walletfixtures.h"

#include <QFile>
#include <QtTest>
#include <memory>

using namespace WalletFixtures;

class TestWalletLoader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<PauseRecorder> m_pauses;

    // Every kind of call fails without reaching the service, and says so.
    void everyCallFails()
    {
        WOSAIApi api;
        api.setSubject(QStringLiteral("城西店"));
        api.setStoreOwnOrderId(QStringLiteral("4001"));
        api.setPayMethod(QStringLiteral("ALIPAY"));
        api.setTotalFee(QStringLiteral("500"));
        api.setCardId(QStringLiteral("284512345678901234"));
        api.pay(true);
        QCOMPARE(api.getResultCode(), 6);
        QCOMPARE(api.formatSdkError(),
            QStringLiteral("单号：4001\n错误编号：SDK_UNAVAILABLE\n错误内容：支付组件不可用\n"));
        // The attempt is journalled as failed, with the reply the cashier saw.
        QCOMPARE(wosaiRows(m_appDir->appPath(QStringLiteral("pos.db"))),
            QStringList("0,0,,Pay Error.4001&SDK_UNAVAILABLE&支付组件不可用"));

        api.refund(QStringLiteral("78951"), QStringLiteral("500"), QStringLiteral("ALIPAY"), true);
        QCOMPARE(api.getResultCode(), 7);
        QVERIFY(api.formatSdkError().startsWith(QStringLiteral("单号：78951\n")));

        api.qrcode(QStringLiteral("500"), QStringLiteral("ALIPAY"), true);
        QCOMPARE(api.getResultCode(), 8);
        QVERIFY(!api.formatSdkError().isEmpty());

        QCOMPARE(WOSAIApi::query(QString(), QStringLiteral("4001")), QString());
        QCOMPARE(api.queryAndWait(QString(), QStringLiteral("4001")), QString());
        QVERIFY(!isCashBarSdkLoaded());
        QVERIFY(!m_pauses->take().contains(800));
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        m_pauses = std::make_unique<PauseRecorder>();
        PaymentFixtures::useDetail(walletDetail());
    }

    void cleanup()
    {
        m_pauses.reset();
        m_appDir.reset();
    }

    void missingLibrary()
    {
        QVERIFY(!loadCashBarSdk());
        everyCallFails();
        QVERIFY(m_appDir->logBytes().contains("libCashBar_RTM.so"));
    }

    void libraryWithoutItsEntryPoints_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("none of the three") << "libtlzf.so";
        QTest::newRow("no bootCashBarSDK") << "libCashBar_RTM_noboot.so";
    }
    void libraryWithoutItsEntryPoints()
    {
        QFETCH(QString, library);
        QVERIFY(QFile::copy(QStringLiteral(POS_FAKES_DIR "/") + library,
            m_appDir->appPath(QStringLiteral("libCashBar_RTM.so"))));
        QVERIFY(!loadCashBarSdk());
        everyCallFails();
        QVERIFY(m_appDir->logBytes().contains("支付组件缺少入口"));
    }

    void libraryIsBootedOnce()
    {
        useFakeLibraries();
        FakeCashBar service;
        service.reset();
        {
            WOSAIApi first;
            QVERIFY(isCashBarSdkLoaded());
            WOSAIApi second;
        }
        QVERIFY(loadCashBarSdk());
        QCOMPARE(service.journal(), QStringList({ "setNeedUICashBarSDK(0)", "bootCashBarSDK()" }));
        QCOMPARE(m_pauses->take(), QList<int>({ 800 }));
    }
};

POS_TEST_APP_MAIN(TestWalletLoader)
#include "tst_walletloader.moc"
