// The customer display window and its advert tile: the choice of the customer screen, the cart
// mirror, the member page, the slideshow (period, order across reloads), fitting a picture into
// the advert area, the wallet's QR code, Escape, and the preview a tile opens.
#include "config/DeviceConfig.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "devices/WG_AdPixmap.h"
#include "orders/SaleState.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

const QColor AD_COLOURS[] = { Qt::red, Qt::green, Qt::blue };

template<class T = QWidget> T *child(const QWidget *window, const char *name)
{
    T *widget = window->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

QLabel *adLabel(const QWidget *window)
{
    return child<QLabel>(window, "lbl_ad");
}

// The colour of the picture the advert label shows; invalid when it shows none.
QColor shownColour(const QWidget *window)
{
    const QPixmap shown = adLabel(window)->pixmap(Qt::ReturnByValue);
    return shown.isNull() ? QColor() : shown.toImage().pixelColor(0, 0);
}

// The periods of the window's running timers, in ms.
QList<int> timerPeriods(QObject *window)
{
    QList<int> periods;
    for (const QAbstractEventDispatcher::TimerInfo &timer :
        QAbstractEventDispatcher::instance()->registeredTimers(window))
        periods << timer.interval;
    return periods;
}

// The id of the window's running timer; 0 for none.
int runningTimer(QObject *window)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(window);
    return timers.isEmpty() ? 0 : timers.first().timerId;
}

// One slideshow step, as the timer gives it.
void timerStep(QObject *window)
{
    QTimerEvent event(runningTimer(window));
    QCoreApplication::sendEvent(window, &event);
}

QPixmap solidPicture(const QSize &size, const QColor &colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

ScreenLayout layoutOf(const QVector<QRect> &screens, int primary)
{
    ScreenLayout layout;
    layout.desktop = QRect(-100, 0, 5000, 1200);
    layout.screens = screens;
    layout.primary = primary;
    return layout;
}

} // namespace

class TestCustomerDisplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;

    // "pos.config" with the display on, the given advert count (pictures of AD_COLOURS saved in
    // temp/) and period ("second_display_time"; undefined: no key).
    void configureAds(int count, const QJsonValue &period = QJsonValue(QJsonValue::Undefined))
    {
        QJsonArray names;
        for (int k = 0; k < count; ++k) {
            const QString name = QStringLiteral("ad%1.png").arg(k);
            QVERIFY(
                solidPicture(QSize(64, 48), AD_COLOURS[k]).save(m_appDir->appPath("temp/" + name)));
            names.append(name);
        }
        QJsonObject display { { "second_display_isEnabled", true },
            { "second_display_ads", names } };
        if (!period.isUndefined())
            display.insert(QStringLiteral("second_display_time"), period);
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "second_display", display } };
        QVERIFY(saveDeviceConfigFile());
    }

private slots:
    void init() { m_appDir = std::make_unique<TempAppDir>(); }
    void cleanup()
    {
        DialogDriver::reset();
        setScreenLayoutOverride(std::nullopt);
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        QCOMPARE(POS_Dlg_Second_Display::instance(), nullptr);
        m_appDir.reset();
    }

    void screenChoice_data()
    {
        QTest::addColumn<QVector<QRect>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QRect>("expected");
        const QRect a(0, 0, 1920, 1080), b(1920, 0, 1280, 1024), c(3200, 0, 1024, 768);
        QTest::newRow("one screen") << QVector<QRect> { a } << 0 << QRect(0, 0, 5000, 1200);
        QTest::newRow("three, primary 0") << QVector<QRect> { a, b, c } << 0 << c;
        QTest::newRow("three, primary 1") << QVector<QRect> { a, b, c } << 1 << c;
        QTest::newRow("three, primary 2") << QVector<QRect> { a, b, c } << 2 << b;
        QTest::newRow("no screen") << QVector<QRect>() << -1 << QRect(0, 0, 5000, 1200);
    }
    void screenChoice()
    {
        QFETCH(QVector<QRect>, screens);
        QFETCH(int, primary);
        QFETCH(QRect, expected);
        QCOMPARE(secondScreenRect(layoutOf(screens, primary)), expected);
        setScreenLayoutOverride(layoutOf(screens, primary));
        QCOMPARE(getSecondScreenRect(), expected);
    }

    // With the one screen of this platform the customer window covers it; the window registers
    // itself while it lives.
    void customerWindowCoversTheScreen()
    {
        {
            POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
            QCOMPARE(POS_Dlg_Second_Display::instance(), &window);
            QCOMPARE(customerDisplay(), &window);
            QCOMPARE(window.geometry(), QGuiApplication::primaryScreen()->geometry());
            QCOMPARE(window.windowTitle(), QStringLiteral("POS副屏"));
        }
        QCOMPARE(customerDisplay(), nullptr);
    }

    // The lines of a cart built through the cart model: caption with its line break, the price
    // column, the till's selected row selected and scrolled into view, and the totals' texts.
    void cartMirror()
    {
        SaleState sale;
        CartModel &cart = sale.cart();
        cart.refreshOrderTree(CheckoutFixtures::goodsLine("1001", 3.5, 2, "可口可乐"), true);
        for (int k = 0; k < 20; ++k)
            cart.refreshOrderTree(
                CheckoutFixtures::goodsLine(QString::number(2000 + k), 1.25, 1, "薯片"), true);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        QTreeWidget *tree = child<QTreeWidget>(&window, "treeWidget");
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.updateOrderList(sale, 20);
        QCOMPARE(tree->topLevelItemCount(), 21);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("可口可乐\nx2"));
        QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("7.00"));
        QCOMPARE(tree->topLevelItem(20)->text(1), QStringLiteral("1.25"));
        QCOMPARE(tree->selectedItems().size(), 1);
        QCOMPARE(tree->selectedItems().first(), tree->topLevelItem(20));
        // Scrolled down so that the selected row lies within the viewport's height.
        const QRect shown = tree->visualItemRect(tree->topLevelItem(20));
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        QVERIFY2(shown.top() >= 0 && shown.bottom() < tree->viewport()->height(),
            qPrintable(QStringLiteral("row at y %1, viewport height %2")
                           .arg(shown.top())
                           .arg(tree->viewport()->height())));
        QCOMPARE(child<QLabel>(&window, "lbl_total_count_value")->text(), QStringLiteral("22.00"));
        QCOMPARE(child<QLabel>(&window, "lbl_total_amount_value")->text(), QStringLiteral("32.00"));

        cart.clear();
        window.updateOrderList(sale, -1);
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(child<QLabel>(&window, "lbl_total_amount_value")->text(), QStringLiteral("0.00"));
    }

    void memberPage_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QStringList>("shown"); // name, points, balance, coupons; empty: walk-in
        const QJsonObject rich { { "name", "王芳" }, { "point", 12.6 }, { "balance", 5 },
            { "couponEntityList", QJsonArray { QJsonObject { { "id", "1" } }, QJsonObject() } } };
        const auto with = [&rich](const QJsonValue &id) {
            QJsonObject member = rich;
            if (!id.isUndefined())
                member.insert(QStringLiteral("id"), id);
            return member;
        };
        QTest::newRow("id missing") << with(QJsonValue(QJsonValue::Undefined)) << QStringList();
        QTest::newRow("id null") << with(QJsonValue()) << QStringList();
        QTest::newRow("id 0") << with("0") << QStringList();
        QTest::newRow("id abc") << with("abc") << QStringList();
        QTest::newRow("id negative") << with("-7") << QStringList();
        QTest::newRow("member") << with("88") << QStringList({ "王芳", "13", "5.00", "2" });
        QTest::newRow("numeric id, no coupons") << QJsonObject { { "id", 77 }, { "name", "李雷" },
            { "point", 0 } } << QStringList({ "李雷", "0", "0.00", "0" });
    }
    void memberPage()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QStringList, shown);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        auto *pages = child<QStackedWidget>(&window, "stackedWidget");
        window.setMemberInfo(NativeMember(QJsonObject { { "id", "5" }, { "name", "前一位" } }));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page_member"));

        window.setMemberInfo(NativeMember(member));
        if (shown.isEmpty()) {
            QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page"));
            // The member labels keep their last texts.
            QCOMPARE(child<QLabel>(&window, "lbl_member_name")->text(), QStringLiteral("前一位"));
            return;
        }
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("page_member"));
        QStringList texts;
        for (const char *name :
            { "lbl_member_name", "lbl_member_point", "lbl_member_balance", "lbl_member_voucher" })
            texts << child<QLabel>(&window, name)->text();
        QCOMPARE(texts, shown);
    }

    void slideshowPeriod_data()
    {
        QTest::addColumn<QJsonValue>("period");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("0") << QJsonValue(0) << 30000;
        QTest::newRow("-1") << QJsonValue(-1) << 30000;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 30000;
        QTest::newRow("5") << QJsonValue(5) << 5000;
    }
    void slideshowPeriod()
    {
        QFETCH(QJsonValue, period);
        QFETCH(int, milliseconds);
        configureAds(1, period);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        QCOMPARE(timerPeriods(&window), QList<int>({ milliseconds }));
        QCOMPARE(shownColour(&window), AD_COLOURS[0]);
        // One picture: the same one every step.
        timerStep(&window);
        QCOMPARE(shownColour(&window), AD_COLOURS[0]);
    }

    // The steps count on across reloads: after one with another number of pictures the next is
    // the counter modulo the new count. An unchanged period keeps the timer; a changed one
    // restarts it and shows the next picture at once.
    void slideshowAcrossReloads()
    {
        configureAds(2, 5);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        const auto expected = [](int count) {
            return AD_COLOURS[(POS_Dlg_Second_Display::adCounter() + count - 1) % count];
        };
        QCOMPARE(shownColour(&window), expected(2));
        timerStep(&window);
        QCOMPARE(shownColour(&window), expected(2));

        const int timer = runningTimer(&window);
        configureAds(3, 5);
        const int steps = POS_Dlg_Second_Display::adCounter();
        window.reloadAds();
        QCOMPARE(shownColour(&window), AD_COLOURS[0]); // the first picture at once
        QCOMPARE(POS_Dlg_Second_Display::adCounter(), steps);
        QCOMPARE(runningTimer(&window), timer);
        timerStep(&window);
        QCOMPARE(shownColour(&window), AD_COLOURS[steps % 3]);

        configureAds(3, 8);
        window.reloadAds();
        QCOMPARE(timerPeriods(&window), QList<int>({ 8000 }));
        QCOMPARE(POS_Dlg_Second_Display::adCounter(), steps + 2);
        QCOMPARE(shownColour(&window), AD_COLOURS[(steps + 1) % 3]);
    }

    void noAdverts()
    {
        configureAds(0);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        const int steps = POS_Dlg_Second_Display::adCounter();
        timerStep(&window);
        QCOMPARE(POS_Dlg_Second_Display::adCounter(), steps);
        QVERIFY(adLabel(&window)->pixmap(Qt::ReturnByValue).isNull());
    }

    // A picture smaller than the free area keeps its size; any other is fitted to the free width
    // (a tall one may end up taller than the window); a null one hides the label. The preview is
    // 1400 x 900, the cart panel takes its minimum of 400, so the free area is 1000 x 900.
    void pictureSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("label");
        QTest::newRow("small") << QSize(50, 40) << QSize(50, 40);
        QTest::newRow("narrow, within the height") << QSize(250, 750) << QSize(250, 750);
        QTest::newRow("as high as the window") << QSize(500, 900) << QSize(1000, 1800);
        QTest::newRow("wide") << QSize(2000, 1000) << QSize(1000, 500);
        QTest::newRow("exactly the free width") << QSize(1000, 10) << QSize(1000, 10);
        QTest::newRow("3:2 truncated") << QSize(1920, 1080) << QSize(1000, 562);
    }
    void pictureSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, label);
        setScreenLayoutOverride(layoutOf({ QRect(0, 0, 1600, 900), QRect(1600, 0, 1400, 900) }, 0));
        POS_Dlg_Second_Display preview(solidPicture(QSize(8, 8), Qt::red), true, nullptr);
        preview.layout()->activate();
        QCOMPARE(preview.size(), QSize(1400, 900));
        QCOMPARE(child(&preview, "wg_order")->width(), 400);

        preview.showPixmap(solidPicture(picture, Qt::blue));
        QCOMPARE(adLabel(&preview)->size(), label);
        QVERIFY(!adLabel(&preview)->isHidden());

        preview.showPixmap(QPixmap());
        QVERIFY(adLabel(&preview)->isHidden());
    }

    // The wallet's QR-code call stops the slideshow and shows the service's picture at 400 x 400;
    // other calls change nothing; a missing picture hides the advert label.
    void walletQrCode()
    {
        configureAds(2, 5);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        QImage code(120, 60, QImage::Format_RGB32);
        code.fill(Qt::black);
        QVERIFY(code.save(m_appDir->appPath("temp/qrcode.bmp")));

        window.slot_wosaiSdkCall(2, QStringLiteral("ok"));
        QCOMPARE(timerPeriods(&window).size(), 1);
        window.slot_wosaiSdkCall(3, QString());
        QCOMPARE(timerPeriods(&window), QList<int>());
        QCOMPARE(adLabel(&window)->pixmap(Qt::ReturnByValue).size(), QSize(400, 400));
        QCOMPARE(shownColour(&window), QColor(Qt::black));
        QVERIFY(!adLabel(&window)->isHidden());

        // The wallet dialog goes: the slideshow comes back, its label hidden until the next step.
        window.startAdTimer();
        window.hideAdvert();
        QVERIFY(adLabel(&window)->isHidden());
        QCOMPARE(timerPeriods(&window), QList<int>({ 5000 }));
        timerStep(&window);
        QVERIFY(!adLabel(&window)->isHidden());

        QVERIFY(QFile::remove(m_appDir->appPath("temp/qrcode.bmp")));
        window.slot_wosaiSdkCall(3, QString());
        QVERIFY(adLabel(&window)->isHidden());
    }

    // Escape does nothing on the customer window and closes a preview; a preview leaves the
    // registered window as it was and runs no slideshow.
    void escapeAndPreview()
    {
        configureAds(2, 5);
        POS_Dlg_Second_Display window(QPixmap(), false, nullptr);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        window.close();
        QVERIFY(window.isVisible());

        QWidget owner;
        const int steps = POS_Dlg_Second_Display::adCounter();
        QList<int> previewTimers { -1 };
        const auto answer = DialogDriver::onModal<POS_Dlg_Second_Display>(
            [&previewTimers](POS_Dlg_Second_Display *preview, DialogDriver::Answer &) {
                previewTimers = timerPeriods(preview);
                QTest::keyClick(preview, Qt::Key_Escape);
            });
        POS_Dlg_Second_Display preview(solidPicture(QSize(300, 200), Qt::blue), true, &owner);
        QCOMPARE(POS_Dlg_Second_Display::instance(), &window);
        QCOMPARE(preview.exec(), int(QDialog::Rejected));
        QVERIFY(answer->ok());
        QCOMPARE(previewTimers, QList<int>());
        QCOMPARE(POS_Dlg_Second_Display::adCounter(), steps);
        QCOMPARE(POS_Dlg_Second_Display::instance(), &window);
        QCOMPARE(customerDisplay(), &window);
    }

    // A tile fits its picture to its width and centres it (negative offsets for a tall picture).
    void tileGeometry_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("label");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(0, 16, 300, 168);
        QTest::newRow("300 x 200") << QSize(300, 200) << QRect(0, 0, 300, 200);
        QTest::newRow("4:3") << QSize(800, 600) << QRect(0, -12, 300, 225);
        QTest::newRow("portrait") << QSize(600, 800) << QRect(0, -100, 300, 400);
        QTest::newRow("small square") << QSize(30, 30) << QRect(0, -50, 300, 300);
    }
    void tileGeometry()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, label);
        WG_AdPixmap tile(solidPicture(picture, Qt::red),
            m_appDir->appPath(QStringLiteral("temp/ad 1.png")), nullptr, nullptr);
        QCOMPARE(tile.size(), QSize(300, 200));
        QCOMPARE(child(&tile, "lbl_pixmap")->geometry(), label);
        QCOMPARE(tile.fileName(), QStringLiteral("ad 1.png"));
        // The buttons stay above the picture.
        const QObjectList order = tile.children();
        QVERIFY(
            order.indexOf(child(&tile, "btn_preview")) > order.indexOf(child(&tile, "lbl_pixmap")));
        QVERIFY(
            order.indexOf(child(&tile, "btn_delete")) > order.indexOf(child(&tile, "lbl_pixmap")));
    }

    // The preview button opens the tile's picture modally at the customer screen's size.
    void tilePreview()
    {
        setScreenLayoutOverride(layoutOf({ QRect(0, 0, 1600, 900), QRect(1600, 0, 1280, 800) }, 0));
        const QPixmap picture = solidPicture(QSize(640, 360), Qt::green);
        WG_AdPixmap tile(
            picture, m_appDir->appPath(QStringLiteral("temp/ad.png")), nullptr, nullptr);
        tile.show();
        QImage shown;
        QSize size;
        const auto answer = DialogDriver::onModal<POS_Dlg_Second_Display>(
            [&](POS_Dlg_Second_Display *preview, DialogDriver::Answer &) {
                shown = adLabel(preview)->pixmap(Qt::ReturnByValue).toImage();
                size = preview->size();
                QTest::keyClick(preview, Qt::Key_Escape);
            });
        QTest::mouseClick(child<QPushButton>(&tile, "btn_preview"), Qt::LeftButton);
        QVERIFY(answer->ok());
        QCOMPARE(shown, picture.toImage());
        QCOMPARE(size, QSize(1280, 800));
        QCOMPARE(POS_Dlg_Second_Display::instance(), nullptr);
        QCOMPARE(tile.findChildren<POS_Dlg_Second_Display *>().size(), 0);
    }
};

POS_TEST_MAIN(TestCustomerDisplay)
#include "tst_customerdisplay.moc"
