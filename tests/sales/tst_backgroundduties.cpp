// The sales screen's one-second duties and what the cashier sees of the uploads: which duties each
// tick runs, the network icon, the held-order badge, the upload counter and its animation, and
// the "同步订单" and "同步数据" entries of the more menu.
#include "api/ApiEnvironment.h"
#include "platform/platform.h"
#include "sales/BackgroundDuties.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "storage/PosSettingTable.h"
#include "storage/SqlTable.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString uploadMethod = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString testMethod = QStringLiteral("api.pos.test");

using Duties = QVector<BackgroundDuties::Duty>;

bool samePicture(const QLabel *label, const QString &resource)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
}

int isSync(qint64 id)
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    return orders.sqlSelect(QStringLiteral("IS_SYNC"), QStringLiteral("ID = ?"), { id })
        .first()
        .toObject()
        .value(QStringLiteral("IS_SYNC"))
        .toString()
        .toInt();
}

} // namespace

Q_DECLARE_METATYPE(Duties)

namespace {

// The saved goods download progress; a failed read shows as a progress that is not empty.
QJsonObject savedProgress()
{
    QJsonObject progress;
    const SqlResult loaded = loadItemSyncProgress(&progress);
    return loaded ? progress : QJsonObject { { "failed", loaded.text() } };
}

} // namespace

class TestBackgroundDuties : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<SeededCatalogue> m_db;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<POS_Dlg_Main2> m_window;
    QList<int> m_exits;

    FakeCloud &cloud() { return *m_cloud; }
    POS_Dlg_Main2 *window()
    {
        if (!m_window) {
            m_window = std::make_unique<POS_Dlg_Main2>(QStringLiteral("EARLY"));
            QCoreApplication::processEvents();
        }
        return m_window.get();
    }
    template<class T = QWidget> T *get(const char *name)
    {
        return window()->findChild<T *>(QString::fromLatin1(name));
    }
    QString counterText() { return get<QLabel>("lbl_order_sync_count")->text(); }
    QString statusText() { return get<QLabel>("lbl_order_sync_status")->text(); }
    // Runs the window's duties of tick T at once.
    void runTick(quint64 tick)
    {
        window()->backgroundDuties().setTickCount(tick);
        window()->backgroundDuties().tick();
    }
    bool waitForIdleQueue()
    {
        POS_Dlg_Main2 *screen = window();
        return QTest::qWaitFor(
            [screen] {
                return screen->orderUploads().isIdle() && !screen->orderUploads().isTesting();
            },
            20000);
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_db = std::make_unique<SeededCatalogue>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        POS_App::instance()->setPassport(
            Passport(QJsonObject { { "userName", "张三" }, { "userId", "77" } }));
        PosSession::current().setNetworkUp(true);
        m_exits.clear();
        Platform::setExitProcessFunction([this](int code) { m_exits << code; });
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_window.reset();
        m_cloud.reset();
        m_db.reset();
        m_dir.reset();
        PosSession::current().setNetworkUp(false);
    }

    // The schedule: the badge and the network test every minute, the clock every second, the
    // upload load every ten minutes; the badge before the clock, the load before the test.
    void schedule_data()
    {
        QTest::addColumn<quint64>("tick");
        QTest::addColumn<Duties>("duties");
        using D = BackgroundDuties;
        const Duties all { D::HeldOrders, D::Clock, D::UploadLoad, D::NetworkTest };
        const Duties minute { D::HeldOrders, D::Clock, D::NetworkTest };
        QTest::newRow("0") << quint64(0) << all;
        QTest::newRow("1") << quint64(1) << Duties { D::Clock };
        QTest::newRow("59") << quint64(59) << Duties { D::Clock };
        QTest::newRow("60") << quint64(60) << minute;
        QTest::newRow("540") << quint64(540) << minute;
        QTest::newRow("600") << quint64(600) << all;
        QTest::newRow("1200") << quint64(1200) << all;
        QTest::newRow("past 32 bits") << quint64(600) * 10000000 << all;
    }
    void schedule()
    {
        QFETCH(quint64, tick);
        QFETCH(Duties, duties);
        QCOMPARE(BackgroundDuties::dutiesOf(tick), duties);

        Duties ran;
        BackgroundDuties runner([&ran](BackgroundDuties::Duty duty) {
            ran << duty;
            return false;
        });
        runner.setTickCount(tick);
        runner.tick();
        QCOMPARE(ran, duties);
        QCOMPARE(runner.tickCount(), tick + 1);
    }

    // A tick that arrives while a duty waits for the network is dropped, not run underneath it.
    void tickDuringADutyIsDropped()
    {
        int runs = 0;
        BackgroundDuties *self = nullptr;
        BackgroundDuties duties([&](BackgroundDuties::Duty duty) {
            ++runs;
            if (duty == BackgroundDuties::HeldOrders)
                self->tick();
            return false;
        });
        self = &duties;
        duties.tick();
        QCOMPARE(runs, 4);
        QCOMPARE(duties.tickCount(), quint64(1));
    }

    // A duty that goes on in the background is skipped at its turn while it still runs; the tick's
    // other duties run and the tick counts. Once it has ended, its next turn runs it again.
    void dutyStillRunningIsSkipped()
    {
        Duties ran;
        BackgroundDuties duties([&ran](BackgroundDuties::Duty duty) {
            ran << duty;
            return duty == BackgroundDuties::NetworkTest;
        });
        using D = BackgroundDuties;
        duties.tick();
        QCOMPARE(ran, Duties({ D::HeldOrders, D::Clock, D::UploadLoad, D::NetworkTest }));
        QVERIFY(duties.isRunning(D::NetworkTest));

        ran.clear();
        duties.setTickCount(60);
        duties.tick();
        QCOMPARE(ran, Duties({ D::HeldOrders, D::Clock }));
        QCOMPARE(duties.tickCount(), quint64(61));

        duties.finished(D::NetworkTest);
        ran.clear();
        duties.setTickCount(120);
        duties.tick();
        QCOMPARE(ran, Duties({ D::HeldOrders, D::Clock, D::NetworkTest }));
    }

    // On the screen: while the minute's network test waits for a slow cloud, the screen goes on
    // (the next tick shows the time) and the next minute's test is skipped; the one after runs.
    void windowSkipsATestStillRunning()
    {
        window();
        QVERIFY(QTest::qWaitFor(
            [this] {
                return !window()->backgroundDuties().isRunning(BackgroundDuties::NetworkTest);
            },
            5000));
        cloud().delayReply(testMethod, 700, 1);
        const int before = cloud().requests(testMethod).size();
        runTick(60);
        QVERIFY(window()->backgroundDuties().isRunning(BackgroundDuties::NetworkTest));
        QTRY_COMPARE(cloud().requests(testMethod).size(), before + 1);

        get<QLabel>("lbl_datetime")->clear();
        runTick(120);
        QVERIFY(!get<QLabel>("lbl_datetime")->text().isEmpty());
        QCOMPARE(window()->backgroundDuties().tickCount(), quint64(121));
        QTest::qWait(100);
        QCOMPARE(cloud().requests(testMethod).size(), before + 1);

        QTRY_VERIFY(!window()->backgroundDuties().isRunning(BackgroundDuties::NetworkTest));
        const int after = cloud().requests(testMethod).size();
        runTick(180);
        QVERIFY(window()->backgroundDuties().isRunning(BackgroundDuties::NetworkTest));
        QTRY_VERIFY(cloud().requests(testMethod).size() > after);
    }

    // The window at tick 0 shows the badge (hidden for no held order), tests the network and
    // uploads what waits; tick 1 only shows the time; tick 60 tests the network but loads nothing.
    void windowTicks()
    {
        QVERIFY(m_db->addOrder(11, false));
        window();
        const int testsBefore = cloud().requests(testMethod).size();
        runTick(1);
        QCOMPARE(cloud().requests(testMethod).size(), testsBefore);
        QVERIFY(!get<QLabel>("lbl_datetime")->text().isEmpty());
        QVERIFY(!window()->findChild<QLabel *>("lbl_edit_order"));

        runTick(0);
        auto *badge = window()->findChild<QLabel *>("lbl_edit_order");
        QVERIFY(badge);
        QVERIFY(!badge->isVisible());
        QVERIFY(waitForIdleQueue());
        QCOMPARE(cloud().requests(uploadMethod).size(), 1);
        QCOMPARE(isSync(11), 1);

        QVERIFY(m_db->addOrder(12, false));
        const int tests = cloud().requests(testMethod).size();
        runTick(60);
        // The quick test; the ten-request test may be running too.
        QTRY_VERIFY(cloud().requests(testMethod).size() > tests);
        QCOMPARE(cloud().requests(uploadMethod).size(), 1);
        QCOMPARE(isSync(12), 0);
    }

    // The round trip of the ten-request test picks the icon and sets the network flag.
    void networkIcon_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("up");
        QTest::newRow("no answer") << int(INT_MIN) << ":/POS/Resource/network3.png" << false;
        QTest::newRow("0 ms") << 0 << ":/POS/Resource/network3.png" << false;
        QTest::newRow("1 ms") << 1 << ":/POS/Resource/network1.png" << true;
        QTest::newRow("300 ms") << 300 << ":/POS/Resource/network1.png" << true;
        QTest::newRow("301 ms") << 301 << ":/POS/Resource/network2.png" << true;
    }
    void networkIcon()
    {
        QFETCH(int, milliseconds);
        QFETCH(QString, icon);
        QFETCH(bool, up);
        PosSession::current().setNetworkUp(!up);
        QVERIFY(
            QMetaObject::invokeMethod(window(), "slot_api_test_result", Q_ARG(int, milliseconds)));
        QVERIFY(samePicture(get<QLabel>("lbl_network"), icon));
        QCOMPARE(PosSession::current().isNetworkUp(), up);
    }

    // A failing quick test shows the icon of no connection at once and clears the flag.
    void quickTestFails()
    {
        window();
        API_ROUTER_URL = FakeCloud::refusedRouterUrl();
        runTick(60);
        QTRY_VERIFY(!PosSession::current().isNetworkUp());
        QVERIFY(samePicture(get<QLabel>("lbl_network"), ":/POS/Resource/network3.png"));
    }

    void heldOrderBadge()
    {
        window()->showHeldOrderCount(3);
        auto *badge = window()->findChild<QLabel *>("lbl_edit_order");
        QVERIFY(badge);
        QCOMPARE(badge->parentWidget(), window());
        QCOMPARE(badge->text(), QStringLiteral("3"));
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->size(), QSize(28, 28));
        QCOMPARE(badge->toolTip(), QStringLiteral("挂单数"));
        auto *button = get<QPushButton>("btn_edit_order");
        const QPoint corner = button->mapTo(window(), QPoint(0, 0));
        QCOMPARE(badge->pos(), QPoint(corner.x() + button->width() - 13, corner.y() - 14));

        window()->showHeldOrderCount(0);
        QCOMPARE(window()->findChildren<QLabel *>("lbl_edit_order").size(), 1);
        QVERIFY(!badge->isVisible());
    }

    // Without the network nothing is sent and the counter shows every pending order, those that
    // failed three times included; nothing animates.
    void networkDownCounter()
    {
        QVERIFY(m_db->addOrder(21, false));
        QVERIFY(m_db->addOrder(22, false, 3));
        QVERIFY(m_db->addOrder(23, true));
        window();
        API_ROUTER_URL = FakeCloud::refusedRouterUrl();
        QMetaObject::invokeMethod(window(), "slot_menu_sync_order");
        QVERIFY(waitForIdleQueue());
        QVERIFY(!PosSession::current().isNetworkUp());
        QCOMPARE(statusText(), QStringLiteral("笔订单未同步"));
        QCOMPARE(counterText(), QStringLiteral("2"));
        QVERIFY(!window()->isUploadAnimating());
        QVERIFY(samePicture(get<QLabel>("lbl_network"), ":/POS/Resource/network3.png"));
    }

    // While a row is in flight the counter shows "同步中" with zero to three stops and the queue
    // length; the round's end shows the pending count again.
    void counterAnimation()
    {
        QVERIFY(m_db->addOrder(31, false));
        QVERIFY(m_db->addOrder(32, false));
        cloud().delayReply(uploadMethod, 400, 1);
        window()->orderUploads().loadPending();
        window()->orderUploads().syncNextOrder();
        QTRY_VERIFY(window()->isUploadAnimating());
        const QStringList steps { "同步中", "同步中。", "同步中。。", "同步中。。。", "同步中" };
        for (const QString &step : steps) {
            QVERIFY(QMetaObject::invokeMethod(window(), "slot_OrderSyncStatus"));
            QCOMPARE(statusText(), step);
            QCOMPARE(counterText(), QStringLiteral("2"));
        }
        QVERIFY(waitForIdleQueue());
        QVERIFY(!window()->isUploadAnimating());
        QCOMPARE(statusText(), QStringLiteral("笔订单未同步"));
        QCOMPARE(counterText(), QStringLiteral("0"));
    }

    // "同步订单" sends every pending order, also those that failed three times; with none pending
    // it does nothing at all.
    void syncOrderEntry()
    {
        QMenu *menu = window()->findChild<QMenu *>("menu_more");
        QVERIFY(menu);
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("同步订单"))
                entry = action;
        QVERIFY(entry);

        entry->trigger();
        QCOMPARE(cloud().requests().size(), 0);

        QVERIFY(m_db->addOrder(41, false, 4));
        entry->trigger();
        QVERIFY(waitForIdleQueue());
        QCOMPARE(cloud().requests(uploadMethod).size(), 1);
        QCOMPARE(isSync(41), 1);
    }

    // "同步数据": yes forgets the goods download's progress and ends the program with code 0;
    // no leaves everything.
    void syncDataEntry_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("yes") << "btn_yes" << true;
        QTest::newRow("no") << "btn_no" << false;
    }
    void syncDataEntry()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ends);
        QVERIFY(saveItemSyncProgress(100, 3, 50, QStringLiteral("v1")));
        QVERIFY(!savedProgress().isEmpty());
        window();

        auto box = DialogDriver::answerMessage(answer);
        QVERIFY(QMetaObject::invokeMethod(window(), "slot_menu_sync_data"));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("同步数据"));
        QCOMPARE(box->text, QStringLiteral("同步数据需要退出重新登录,是否继续？"));
        QCOMPARE(m_exits, ends ? QList<int> { 0 } : QList<int>());
        QCOMPARE(savedProgress().isEmpty(), ends);
    }

    // When the progress cannot be forgotten the program stays: ending would look like success while
    // the next login would not download the goods again.
    void syncDataEntryWhenTheDeleteFails()
    {
        QVERIFY(saveItemSyncProgress(100, 3, 50, QStringLiteral("v1")));
        SqlTable settings(QStringLiteral("POS_SETTING"));
        QVERIFY(
            settings.exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON "
                                         "POS_SETTING BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            >= 0);
        window();

        auto question = DialogDriver::answerMessage("btn_yes");
        auto failure = DialogDriver::answerMessage("btn_yes");
        QVERIFY(QMetaObject::invokeMethod(window(), "slot_menu_sync_data"));
        QVERIFY2(question->ok(), qPrintable(question->failure));
        QVERIFY2(failure->ok(), qPrintable(failure->failure));
        QVERIFY2(failure->text.startsWith(QStringLiteral("清除商品同步记录失败")),
            qPrintable(failure->text));
        QCOMPARE(m_exits, QList<int>());
        QVERIFY(!savedProgress().isEmpty());
    }
};

POS_TEST_APP_MAIN(TestBackgroundDuties)

#include "tst_backgroundduties.moc"
