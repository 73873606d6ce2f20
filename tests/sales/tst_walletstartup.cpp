// The sales screen loads the wallet payment service's library when the shop has a wallet account:
// without the library (or the account) the screen opens all the same, with the loader's reason in
// the log. A library once loaded stays loaded for the run, so the cases run in this order in a
// process of their own.
#include "payment/WOSAIApi.h"
#include "payment/walletfixtures.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

const QByteArray LOADED = QByteArray("聚合支付库已加载");
const QByteArray NOT_LOADED = QByteArray("聚合支付库未能加载,支付宝和微信支付不可用");

// The shop of the fixture with its Alipay and WeChat accounts (integration accounts 501 and 502),
// or without any integration account.
void useWalletAccounts(bool withAccounts)
{
    QJsonObject detail = POS_App::instance()->getPosDetail().toJsonObject();
    const QJsonObject wallets = WalletFixtures::walletDetail();
    detail.insert("shopAccountList", wallets.value("shopAccountList"));
    detail.insert("integrationAccountList",
        withAccounts ? wallets.value("integrationAccountList") : QJsonArray());
    POS_App::instance()->setPosDetail(PosDetail(detail));
}

} // namespace

class TestWalletStartUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<WalletFixtures::PauseRecorder> m_pauses;

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    void init() { m_pauses = std::make_unique<WalletFixtures::PauseRecorder>(); }
    void cleanup() { m_pauses.reset(); }

    void shopWithoutWalletAccountLoadsNothing()
    {
        SalesScreenFixture screen;
        useFakeLibraries();
        useWalletAccounts(false);
        POS_Dlg_Main2 *window = screen.open();
        QVERIFY(window->isVisible());
        QVERIFY(!isCashBarSdkLoaded());
        const QByteArray log = screen.dir.logBytes();
        QVERIFY2(!log.contains(LOADED) && !log.contains(NOT_LOADED), log.constData());
    }

    void missingLibraryIsLoggedAndTheScreenOpens()
    {
        SalesScreenFixture screen; // the library folder is the empty program folder
        useWalletAccounts(true);
        POS_Dlg_Main2 *window = screen.open();
        QVERIFY(window->isVisible());
        QVERIFY(!isCashBarSdkLoaded());
        const QByteArray log = screen.dir.logBytes();
        QVERIFY2(
            log.contains("设备库加载失败:") && log.contains("libCashBar_RTM.so"), log.constData());
        QVERIFY2(log.contains(NOT_LOADED), log.constData());
        QVERIFY(!log.contains(LOADED));
        QVERIFY(!m_pauses->take().contains(800));
    }

    void libraryWithoutItsEntryPointsIsLogged()
    {
        SalesScreenFixture screen;
        QVERIFY(QFile::copy(QStringLiteral(POS_FAKES_DIR "/libCashBar_RTM_noboot.so"),
            screen.dir.appPath(QStringLiteral("libCashBar_RTM.so"))));
        useWalletAccounts(true);
        POS_Dlg_Main2 *window = screen.open();
        QVERIFY(window->isVisible());
        QVERIFY(!isCashBarSdkLoaded());
        const QByteArray log = screen.dir.logBytes();
        QVERIFY2(log.contains("支付组件缺少入口") && log.contains(NOT_LOADED), log.constData());
    }

    void fakeLibraryIsLoadedAndBooted()
    {
        SalesScreenFixture screen;
        useFakeLibraries();
        FakeCashBar service;
        service.reset();
        useWalletAccounts(true);
        POS_Dlg_Main2 *window = screen.open();
        QVERIFY(window->isVisible());
        QVERIFY(isCashBarSdkLoaded());
        QCOMPARE(service.journal(), QStringList({ "setNeedUICashBarSDK(0)", "bootCashBarSDK()" }));
        QCOMPARE(m_pauses->take(), QList<int>({ 800 }));
        const QByteArray log = screen.dir.logBytes();
        QVERIFY2(log.contains(LOADED), log.constData());
        QVERIFY(!log.contains(NOT_LOADED));
    }
};

POS_TEST_APP_MAIN(TestWalletStartUp)
#include "tst_walletstartup.moc"
