// The sales screen on a real X server: full screen at the screen's size, the keyboard grabbed while
// it is active (a key typed through the X server reaches it wherever the focus is), and the layout
// of its regions with a seeded catalogue. The test starts its own Xvfb and runs itself there as a
// child process. With POS_SCREENSHOT=<file.png> in the environment the child also saves a
// screenshot of the screen there, for a person to look at.
#include "config/PosConfig.h"
#include "sales/CustomTableItemWidget2.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/xvfbsession.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

const unsigned long XK_Tab = 0xff09;
const QSize SCREEN(1366, 768);

// The till's fonts on a Linux machine: the Chinese UI font falls back to WenQuanYi Zen Hei.
void substituteFonts()
{
    const QString cjk = QStringLiteral("WenQuanYi Zen Hei");
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), cjk);
    QFont::insertSubstitution(QStringLiteral("宋体"), cjk);
}

} // namespace

class SalesScreenOnX : public QObject
{
    Q_OBJECT

    TempAppDir *dir = nullptr;
    POS_Dlg_Main2 *window = nullptr;

    template<class T = QWidget> T *get(const char *name) const
    {
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }
    QRect rectOf(const char *name) const
    {
        QWidget *widget = get(name);
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        substituteFonts();
        dir = new TempAppDir;
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.addSampleShop(true), qPrintable(catalogue.error()));

        auto *app = POS_App::instance();
        app->setPosDetail(PosDetail(
            QJsonObject { { "pos", QJsonObject { { "id", "12" }, { "posNumber", "0000000042" } } },
                { "shop", QJsonObject { { "id", "31" }, { "name", "人民路店" } } },
                { "setting", QJsonObject { { "enableSalesPerson", true } } } }));
        app->setPassport(Passport(QJsonObject { { "userName", "张三" } }));
        POS_SETTINGS_OBJECT
            = QJsonObject { { "isEnableSeparateLine", true }, { "rfidPort", "COM3" } };

        window = new POS_Dlg_Main2(QStringLiteral("EARLY"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->windowState() & Qt::WindowFullScreen);
        // A bare X server has no window manager to apply full screen; do what one would, after
        // the window was first laid out at its own size.
        window->setGeometry(window->screen()->geometry());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(window->geometry(), QRect(QPoint(0, 0), SCREEN));
        // The goods grid settles once the goods area holds whole category cells.
        QTRY_COMPARE(get("wg_right")->width(), window->categoryCapacity() * 97 + 2);
        QTRY_VERIFY(window->gridRows() > 0);
    }

    void cleanupTestCase()
    {
        delete window;
        delete dir;
    }

    void keyboardIsGrabbedWhileActive()
    {
        QCOMPARE(QWidget::keyboardGrabber(), window);
        auto *line = get<QLineEdit>("ldt_input");
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());

        // Tab typed on the keyboard switches the mode instead of moving the focus.
        XInput keyboard;
        QVERIFY2(keyboard.open(), qPrintable(keyboard.error()));
        keyboard.click(XK_Tab);
        QTRY_VERIFY(get<QPushButton>("btn_input")->isChecked());
        QCOMPARE(line->placeholderText(), QStringLiteral("搜索商品...按TAB可切换扫码模式"));
        keyboard.click(XK_Tab);
        QTRY_VERIFY(!get<QPushButton>("btn_input")->isChecked());
        QCOMPARE(line->placeholderText(), QStringLiteral("扫码商品...按TAB可切换搜索模式"));

        // Another window active: the keyboard is free; back on the sales screen it is taken again.
        QWidget other;
        other.setGeometry(400, 300, 200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QTRY_VERIFY(!QWidget::keyboardGrabber());
        other.hide();
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_COMPARE(QWidget::keyboardGrabber(), window);
    }

    void regionsOfTheScreen()
    {
        const int width = window->width();
        QVERIFY(rectOf("wg_top").height() >= 50);
        QCOMPARE(rectOf("stackedWidget").height(), 120);
        QCOMPARE(rectOf("btn_jiezhang").height(), 60);
        const QRect left = rectOf("wg_left");
        const QRect right = rectOf("wg_right");
        QVERIFY(left.width() >= 330);
        QVERIFY2(left.width() > width / 4 && left.width() < width * 2 / 5,
            qPrintable(QString::number(left.width())));
        QVERIFY(left.right() < right.left());
        QVERIFY(right.right() <= width - 1);
        // Top bar above both panels, checkout row at the bottom of the left one, the input bar at
        // the bottom of the right one.
        QCOMPARE(rectOf("wg_top").top(), 0);
        QCOMPARE(left.top(), rectOf("wg_top").bottom() + 1);
        QCOMPARE(rectOf("btn_jiezhang").bottom(), window->height() - 1);
        QCOMPARE(rectOf("wg_bottom2").bottom(), window->height() - 1);
        QVERIFY(rectOf("listWidget_parent").bottom() < rectOf("listWidget_subclass").top());
        QVERIFY(rectOf("listWidget_subclass").bottom() < rectOf("tableWidget").top());

        // The strips show their items across their whole width.
        auto *top = get<QListWidget>("listWidget_parent");
        QCOMPARE(top->viewport()->width(), top->width());
        QCOMPARE(top->visualItemRect(top->item(0)).size(), QSize(97, 60));

        // A large screen: 150-px cells with 140-px tiles, one page of the 14 carbonated drinks.
        auto *grid = get<QTableWidget>("tableWidget");
        QCOMPARE(window->gridColumns(), grid->width() / 150);
        QCOMPARE(window->gridRows(), grid->height() / 150);
        QCOMPARE(grid->cellWidget(0, 0)->size(), QSize(140, 140));
        int filled = 0;
        int pictures = 0;
        for (int k = 0; k < grid->rowCount() * grid->columnCount() - 1; ++k) {
            auto *tile = qobject_cast<CustomTableItemWidget2 *>(
                grid->cellWidget(k / grid->columnCount(), k % grid->columnCount()));
            QVERIFY(tile);
            filled += tile->itemInfo().isEmpty() ? 0 : 1;
            auto *picture = tile->findChild<QLabel *>(QStringLiteral("lbl_picture"));
            pictures += picture->isVisible() ? 1 : 0;
        }
        QCOMPARE(filled, qMin(14, grid->rowCount() * grid->columnCount() - 1));
        QCOMPARE(pictures, 2);

        // Chinese captions are drawn with a font that has the glyphs.
        const QFontInfo info(get<QLabel>("lbl_user")->font());
        QVERIFY2(info.family().contains(QStringLiteral("WenQuanYi")), qPrintable(info.family()));
        QVERIFY(QFontMetrics(get<QLabel>("lbl_user")->font()).inFont(QChar(0x6536)));
    }

    void screenshot()
    {
        const QString path = qEnvironmentVariable("POS_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set POS_SCREENSHOT=<file.png> to keep a screenshot");
        QTest::qWait(200); // let the last paint reach the X server
        const QPixmap shot = window->screen()->grabWindow(0);
        QCOMPARE(shot.size(), SCREEN);
        QVERIFY(shot.save(path, "PNG"));
    }
};

int main(int argc, char *argv[])
{
    return XvfbSession::testMain<POS_App, SalesScreenOnX>(
        argc, argv, QStringLiteral("%1x%2x24").arg(SCREEN.width()).arg(SCREEN.height()));
}

#include "tst_salesscreen_xvfb.moc"
