// The whole road from start-up to the sales screen, offscreen: start-up reads its "pos.ini" (which
// points the till at a fake cloud) and prepares a new "pos.db"; the cashier logs in online, the
// goods are synchronised, the shift is chosen, and the sales screen shows the shop and the
// cashier. The start-up steps are the ones main() runs, on this test's application object.
#include "api/APITest.h"
#include "api/ApiEnvironment.h"
#include "app/startup.h"
#include "config/POS_Dlg_Sync.h"
#include "login/CustomCombobox.h"
#include "login/POS_Dlg_Login.h"
#include "login/POS_Dlg_Shift.h"
#include "platform/platform.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "support/dialogdriver.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/fakeshop.h"
#include "support/logindriver.h"
#include "support/salesscreenfixture.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

class TestLoginRoad : public QObject
{
    Q_OBJECT

private slots:
    void startLoginSyncShiftSales()
    {
        QVERIFY(registerCodecVfs());
        TempAppDir dir;
        FakeCloud cloud;
        QVERIFY(cloud.start());
        FakeShop shop(cloud);
        shop.setTerminal(
            FakeShop::withShifts(FakeCatalogue::terminalRecord("1"), true, true, false, true));
        FakeCatalogue catalogue(cloud, 250);
        LoginDriver::answerNetworkTestsAtOnce();
        Platform::setSystemClockFunction([](const QDateTime &) { return true; });
        {
            QSettings ini(dir.appPath("pos.ini"), QSettings::IniFormat);
            ini.setValue("api/routerUrl", cloud.routerUrl());
            ini.setValue("login/testPageUrl", cloud.baseUrl() + FakeShop::TEST_PAGE_PATH);
            ini.setValue("terminal/deviceId", shop.deviceId());
            ini.setValue("terminal/token", shop.token());
            ini.setValue("update/baseUrl", cloud.baseUrl());
            ini.setValue("location/baseUrl", cloud.baseUrl());
            ini.setValue("ntp/servers", "127.0.0.1");
            ini.setValue("ntp/port", "9");
        }

        const StartupState state = prepareProcess({ "pos", "/NOUPDATE" });
        QVERIFY2(state.databaseReady, qPrintable(state.databaseError));
        QVERIFY(prepareApplication(*POS_App::instance(), state));
        QCOMPARE(API_ROUTER_URL, cloud.routerUrl());

        POS_Dlg_Login login(nullptr);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        auto *status = login.findChild<QLabel *>("lblOnline");
        QTRY_COMPARE(status->text(), QStringLiteral("网络正常"));
        QVERIFY(login.findChild<QPushButton *>("btn_network")->isChecked());

        // The cashier types the account and the password and presses the login button.
        QTest::keyClicks(login.accountBox()->lineEdit(), FakeShop::ACCOUNT);
        QTest::keyClicks(login.findChild<QLineEdit *>("ledt_pwd"), FakeShop::PASSWORD);

        auto sync = LoginDriver::answerSync();
        auto shift = DialogDriver::clickInModal<POS_Dlg_Shift>({ "btn_morning" });
        QTest::mouseClick(login.findChild<QPushButton *>("btn_log"), Qt::LeftButton);
        QVERIFY2(sync->ok(), qPrintable(sync->failure));
        QVERIFY2(shift->ok(), qPrintable(shift->failure));
        QVERIFY(shift->visibleButtons.contains("btn_morning"));
        QVERIFY(!shift->visibleButtons.contains("btn_middle"));

        POS_Dlg_Main2 *sales = registeredSalesScreen();
        QVERIFY(sales);
        QVERIFY(sales->isVisible());
        QVERIFY(!login.isVisible());
        QCOMPARE(sales->findChild<QLabel *>("lbl_shop_name")->text(), QStringLiteral("测试店"));
        QCOMPARE(sales->findChild<QLabel *>("lbl_user")->text(),
            FakeShop::USER_NAME + QStringLiteral("(早班)"));
        // The synchronised goods are there.
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(probe.number("SELECT count(*) FROM POS_ITEM"), 250);
        QCOMPARE(catalogue.pagesAsked(), (QList<int> { 1, 2 }));

        delete sales;
        DialogDriver::reset();
        APITest::setTryFunction(nullptr);
        Platform::setSystemClockFunction(nullptr);
    }
};

POS_TEST_APP_MAIN(TestLoginRoad)

#include "tst_loginroad.moc"
