// The login window on a real X server against the fake cloud's demo shop: it fills the screen, its
// Chinese texts are drawn with a font that has their glyphs, and the demo login reaches the sales
// screen through the synchronisation and the shift choice. The test starts its own Xvfb and runs
// itself there as a child process. With POS_LOGIN_SCREENSHOTS=<folder> in the environment the
// child also saves "login.png" and "sales.png" there, for a person to look at.
#include "api/APITest.h"
#include "app/startup.h"
#include "config/POS_Dlg_Sync.h"
#include "core/deploy.h"
#include "dialogs/POS_Dlg_Keyboard.h"
#include "login/CustomCombobox.h"
#include "login/POS_Dlg_Login.h"
#include "login/POS_Dlg_Shift.h"
#include "platform/platform.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "storage/posdbsetup.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/logindriver.h"
#include "support/salesscreenfixture.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"
#include "testpaths.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

const QSize SCREEN(1366, 768);

// Saves the whole screen when a folder for screenshots was given.
void screenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("POS_LOGIN_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // let the last paint reach the X server
    QDir().mkpath(folder);
    QVERIFY(window->screen()->grabWindow(0).save(QDir(folder).filePath(name), "PNG"));
}

// Without a window manager nobody applies the full-screen state: do what one would.
void fillScreen(QWidget *window)
{
    window->setGeometry(window->screen()->geometry());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(window->geometry(), QRect(QPoint(0, 0), SCREEN));
}

} // namespace

class LoginOnX : public QObject
{
    Q_OBJECT

private slots:
    void demoLoginReachesTheSalesScreen()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        installApplicationFont(*POS_App::instance());
        TempAppDir dir;
        FakeCloud cloud;
        QString error;
        QVERIFY2(cloud.loadFolder(QStringLiteral(POS_SOURCE_DIR "/tools/fakecloud/demo"), &error),
            qPrintable(error));
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        Deploy::setValue("api/routerUrl", cloud.routerUrl());
        Deploy::setValue("login/testPageUrl", cloud.baseUrl() + "/test.html");
        Deploy::setValue("location/baseUrl", cloud.baseUrl());
        Deploy::setValue("ntp/servers", "127.0.0.1");
        Deploy::setValue("ntp/port", "9");
        PosSession::current().updateCheckEnabled = false;
        Platform::setSystemClockFunction([](const QDateTime &) { return true; });
        LoginDriver::answerNetworkTestsAtOnce();
        QVERIFY(preparePosDatabase());

        POS_Dlg_Login login(nullptr);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        fillScreen(&login);
        QTRY_COMPARE(login.findChild<QLabel *>("lblOnline")->text(), QStringLiteral("网络正常"));

        // Every text of the form is drawn with a font that holds its glyphs.
        for (const char *name : { "lbl_login", "lblOnline", "lbl_sign" }) {
            auto *label = login.findChild<QLabel *>(name);
            const QFontMetrics metrics(label->font());
            QCOMPARE(QFontInfo(label->font()).family(), CJK_FONT_FAMILY);
            for (const QChar c : label->text())
                QVERIFY2(c.unicode() < 0x80 || metrics.inFont(c), name);
        }
        const QRect panel(login.findChild<QWidget *>("wg_login")->geometry());
        QVERIFY(QRect(QPoint(0, 0), SCREEN).contains(panel));
        QCOMPARE(login.accountBox()->geometry().topLeft(), panel.topLeft() + QPoint(37, 181));
        QVERIFY(login.keyboard()->isVisible());

        QTest::keyClicks(login.accountBox()->lineEdit(), QStringLiteral("demo@1001"));
        QTest::keyClicks(login.findChild<QLineEdit *>("ledt_pwd"), QStringLiteral("123456"));
        screenshot(&login, QStringLiteral("login.png"));

        auto sync = LoginDriver::answerSync();
        auto shift = DialogDriver::onModal<POS_Dlg_Shift>(
            [](POS_Dlg_Shift *dialog, DialogDriver::Answer &answer) {
                screenshot(dialog, QStringLiteral("shift.png"));
                DialogDriver::clickButton(dialog, "btn_morning", answer);
            });
        QTest::mouseClick(login.findChild<QPushButton *>("btn_log"), Qt::LeftButton);
        QVERIFY2(sync->ok(), qPrintable(sync->failure));
        QVERIFY2(shift->ok(), qPrintable(shift->failure));
        QCOMPARE(shift->visibleButtons.contains("btn_night"), false);

        POS_Dlg_Main2 *sales = registeredSalesScreen();
        QVERIFY(sales);
        QVERIFY(QTest::qWaitForWindowExposed(sales));
        fillScreen(sales);
        QCOMPARE(sales->findChild<QLabel *>("lbl_shop_name")->text(), QStringLiteral("演示便利店"));
        QCOMPARE(
            sales->findChild<QLabel *>("lbl_user")->text(), QStringLiteral("演示收银员(早班)"));
        // The synchronised categories of the demo shop.
        QCOMPARE(sales->findChild<QListWidget *>("listWidget_parent")->count(), 2);
        screenshot(sales, QStringLiteral("sales.png"));

        delete sales;
        DialogDriver::reset();
        APITest::setTryFunction(nullptr);
        Platform::setSystemClockFunction(nullptr);
    }
};

int main(int argc, char *argv[])
{
    return XvfbSession::testMain<POS_App, LoginOnX>(
        argc, argv, QStringLiteral("%1x%2x24").arg(SCREEN.width()).arg(SCREEN.height()));
}

#include "tst_login_xvfb.moc"
