// The more menu on a real X server: opened from btn_more it stands directly above the button with
// their right edges aligned, in the retail layout and in the market layout (where the bottom bar
// sits in the checkout row). The test starts its own Xvfb and runs itself there as a child process.
#include "config/PosConfig.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"

#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <utility>

namespace {

// High enough for every entry of the menu in one column.
const QSize SCREEN(1920, 1200);

} // namespace

class MoreMenuOnX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Zen Hei"));
        POS_App::instance()->setPosDetail(PosDetail(
            QJsonObject { { "pos", QJsonObject { { "id", "12" }, { "posNumber", "0000000042" } } },
                { "shop", QJsonObject { { "id", "31" }, { "name", "人民路店" } } } }));
    }

    void standsAboveTheButton_data()
    {
        QTest::addColumn<QString>("posType");
        QTest::newRow("retail") << "RETAIL";
        QTest::newRow("market") << "MARKET";
    }
    void standsAboveTheButton()
    {
        QFETCH(QString, posType);
        TempAppDir dir;
        POS_SETTINGS_OBJECT = QJsonObject { { "posType", posType } };
        POS_Dlg_Main2 window(QStringLiteral("EARLY"));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A bare X server has no window manager to apply full screen; do what one would.
        window.setGeometry(window.screen()->geometry());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(window.geometry(), QRect(QPoint(0, 0), SCREEN));

        auto *button = window.findChild<QPushButton *>(QStringLiteral("btn_more"));
        auto *menu = window.findChild<QMenu *>(QStringLiteral("menu_more"));
        QVERIFY(button && menu);
        QTRY_VERIFY(button->isVisible());
        // The goods area is narrowed to whole category cells once the first layout is over; the
        // button stays where it is from then on.
        QWidget *goods = window.findChild<QWidget *>(QStringLiteral("wg_right"));
        if (posType != QLatin1String("MARKET"))
            QTRY_COMPARE(goods->width(), window.categoryCapacity() * 97 + 2);
        QRect settled;
        QTRY_VERIFY(std::exchange(settled, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))
            == QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        QTest::qWait(200);
        QCOMPARE(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), settled);
        QRect shown;
        QRect buttonRect;
        QTimer::singleShot(0, menu, [menu, button, &shown, &buttonRect] {
            QTRY_VERIFY(menu->isVisible());
            shown = menu->geometry();
            buttonRect = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown.isValid());
        QCOMPARE(shown.size(), menu->size());
        QCOMPARE(shown.right(), buttonRect.right());
        QCOMPARE(shown.bottom() + 1, buttonRect.top());
        QVERIFY(window.isVisible());
        POS_SETTINGS_OBJECT = QJsonObject();
    }
};

int main(int argc, char *argv[])
{
    return XvfbSession::testMain<POS_App, MoreMenuOnX>(
        argc, argv, QStringLiteral("%1x%2x24").arg(SCREEN.width()).arg(SCREEN.height()));
}

#include "tst_moremenu_xvfb.moc"
