// The settings' takeaway controls: the connect button against a fake aggregator on 127.0.0.1
// (the first press makes the sales screen's link, the next connects it; without a sales screen
// nothing happens), and the channel choice, checked against the terminal record's capital accounts
// and stored in "pos2.config" at once.
#include "checkout/POS_Dlg_Select_FM_Channel.h"
#include "config/ConfigFile.h"
#include "config/PosConfig.h"
#include "config/configtestsupport.h"
#include "core/deploy.h"
#include "scriptedsettingsdialogs.h"
#include "session/POS_App.h"
#include "session/SalesScreenServices.h"
#include "settings/POS_Dlg_Setting.h"
#include "settings/SettingsForm.h"
#include "settings/TakeawaySettings.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakeaggregator.h"
#include "support/fakedevicecatalog.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"
#include "takeaway/POS_FM.h"
#include "takeaway/takeawayfixtures.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace CheckoutFixtures;

namespace {

// Exact message texts that chooseTakeawayChannels returns. The tests compare them as they stand.
const QString ACCOUNT_MISSING
    = QStringLiteral("当前设置的vu渠道在资金账户中没有维护，请先维护后再启用！");
const QString ITEM_MISSING = QStringLiteral("没有维护配送费物料,请先设置后再启用！");
const QString WRITE_FAILED = QStringLiteral("设置文件“pos2.config”无法写入，vu渠道未保存。");

// The settings file each test starts from. unknownSetting shows that a save keeps keys it does not
// manage; channels checks this through memoryBefore.
QJsonObject storedSettings()
{
    return QJsonObject { { "isEnableFM", true }, { "storeId", "S1001" },
        { "packingFeeItemId", "5002" }, { "fmChannelList", QJsonArray { "meituan" } },
        { "unknownSetting", "kept" } };
}

// A sales screen whose takeaway link is the real one, made on the first createFM().
class LinkScreen : public SalesScreenServices
{
public:
    // Registers itself as the sales screen services for its lifetime. Declaring it inside a test
    // therefore limits the sales screen to that test's scope.
    LinkScreen() { registerSalesScreenServices(this); }
    ~LinkScreen() override { unregisterSalesScreenServices(this); }
    QWidget *mainWindow() override { return nullptr; }
    void syncNextOrder() override { }
    void uploadPendingOrders() override { }
    void countUnsyncOrders() override { }
    // Makes the link on the first call only, and returns the same object on every later call.
    TakeawayLink *createFM() override
    {
        if (!link)
            link = std::make_unique<POS_FM>();
        return link.get();
    }
    TakeawayLink *getFM() override { return link.get(); }
    std::unique_ptr<POS_FM> link;
};

} // namespace

// The fake aggregator listens on a local port. init points fmPort at it, so every connection the
// link makes is counted and recorded there.
class TestTakeawaySettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> m_env;
    std::unique_ptr<FakeAggregator> m_aggregator;
    std::shared_ptr<SettingsDialogsScript> m_script;

private slots:
    // Builds the checkout environment, terminal and user first. The fake aggregator then starts,
    // and its port goes into the stored settings.
    void init()
    {
        m_env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(m_env->isValid());
        useTerminal(TakeawayFixtures::takeawayTerminal());
        POS_App::instance()->setPassport(Passport(QJsonObject { { "userId", "501" } }));
        m_aggregator = std::make_unique<FakeAggregator>();
        QVERIFY(m_aggregator->start());
        // Sets takeaway/listenPort to a port that FakeAggregator reports as free.
        Deploy::setValue(
            QStringLiteral("takeaway/listenPort"), QString::number(FakeAggregator::freePort()));
        QJsonObject settings = storedSettings();
        settings.insert("fmPort", QString::number(m_aggregator->port()));
        usePosConfig(settings);
        m_script = ScriptedSettingsDialogs::install();
    }
    // The commit hook is cleared first, so the refusal in failedWriteIsShown cannot reach a later
    // test.
    void cleanup()
    {
        ConfigFile::setBeforeCommitHook({});
        ScriptedSettingsDialogs::uninstall();
        m_script.reset();
        m_aggregator.reset();
        Deploy::reset();
        m_env.reset();
    }

    void connectWithoutSalesScreen()
    {
        QVERIFY(!salesScreenServices());
        QVERIFY(!connectTakeaway());
        QVERIFY(!takeawayLoggedIn());
        // Lets pending events run before the fake's connection count is checked.
        FakeAggregator::settle();
        QCOMPARE(m_aggregator->acceptedConnections(), 0);
    }

    void connectMakesTheLinkThenConnects()
    {
        LinkScreen screen;
        // The first press only makes the link and returns it. The returned pointer is the same
        // object the screen holds.
        TakeawayLink *made = connectTakeaway();
        QVERIFY(made);
        QCOMPARE(made, screen.getFM());
        QSignalSpy changes(made, &TakeawayLink::linkStateChanged);
        FakeAggregator::settle();
        QCOMPARE(m_aggregator->acceptedConnections(), 0); // that press connects nothing
        QCOMPARE(takeawayStateText(takeawayLoggedIn()), QStringLiteral("状态：未登录"));

        // The second press makes nothing, so it returns null. It connects the existing link, and
        // the first message received carries put_store_info.
        QVERIFY(!connectTakeaway()); // the link is there: no second one
        QCOMPARE(screen.getFM(), made);
        QVERIFY(m_aggregator->waitForReceived(1));
        QVERIFY(m_aggregator->received().at(0).contains("put_store_info"));
        QTRY_VERIFY(takeawayLoggedIn());
        QVERIFY(changes.count() > 0);
        QCOMPARE(takeawayStateText(takeawayLoggedIn()), QStringLiteral("状态：已登录"));

        // A further press announces the shop again on a new connection.
        connectTakeaway();
        QVERIFY(m_aggregator->waitForReceived(2));
        QCOMPARE(m_aggregator->acceptedConnections(), 2);
        QTRY_VERIFY(takeawayLoggedIn());
    }

    // The window's connect button and state text on the real link.
    void windowFollowsTheLink()
    {
        FakeDeviceCatalog catalog;
        LinkScreen screen;
        POS_Dlg_Setting dialog;
        dialog.show();
        auto *connectButton = dialog.findChild<QPushButton *>("btn_fm_connect");
        auto *state = dialog.findChild<QLabel *>("lbl_fm_state");
        QVERIFY(connectButton && state);
        // The first click makes the link without connecting. The second click connects, and the
        // label turns to logged in.
        connectButton->click();
        QVERIFY(screen.getFM());
        FakeAggregator::settle();
        QCOMPARE(m_aggregator->acceptedConnections(), 0);
        QCOMPARE(state->text(), QStringLiteral("状态：未登录"));
        connectButton->click();
        QTRY_COMPARE(state->text(), QStringLiteral("状态：已登录"));
    }

    // Opened while the sales screen's link is connected, the window follows that link: when the
    // aggregator goes away, the label says so.
    void windowOpenedOnAConnectedLinkFollowsIt()
    {
        FakeDeviceCatalog catalog;
        LinkScreen screen;
        QVERIFY(connectTakeaway()); // makes the link
        QVERIFY(!connectTakeaway()); // connects it
        QTRY_VERIFY(takeawayLoggedIn());

        POS_Dlg_Setting dialog;
        dialog.show();
        auto *state = dialog.findChild<QLabel *>("lbl_fm_state");
        QVERIFY(state);
        QCOMPARE(state->text(), QStringLiteral("状态：已登录"));

        // Destroying the fake closes its end. The open window's label drops back to not logged in
        // with no further press.
        m_aggregator.reset();
        QTRY_COMPARE(state->text(), QStringLiteral("状态：未登录"));
        QVERIFY(!takeawayLoggedIn());
    }

    // The item "5009" is a valid packing-fee goods id. Both "" and "0" count as missing. baidu has
    // no account, and daojia is absent from the terminal record. An empty selection and a cancel
    // both return an empty message.
    void channels_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("platform without account")
            << true << QStringList { "meituan", "baidu" } << "5009" << ACCOUNT_MISSING;
        QTest::newRow("platform not in the record")
            << true << QStringList { "daojia" } << "5009" << ACCOUNT_MISSING;
        QTest::newRow("no packing-fee goods")
            << true << QStringList { "meituan" } << "" << ITEM_MISSING;
        QTest::newRow("packing-fee id 0")
            << true << QStringList { "meituan" } << "0" << ITEM_MISSING;
        QTest::newRow("valid") << true << QStringList { "eleme", "meituan" } << "5009"
                               << "";
        QTest::newRow("none checked") << true << QStringList() << "5009"
                                      << "";
        QTest::newRow("cancelled") << false << QStringList() << ""
                                   << "";
    }
    void channels()
    {
        QFETCH(bool, accepted);
        QFETCH(QStringList, codes);
        QFETCH(QString, item);
        QFETCH(QString, message);
        if (accepted)
            m_script->channels = TakeawayChannelChoice { codes, item };
        const QByteArray before = readFile("pos2.config");
        const QJsonObject memoryBefore = POS_SETTINGS_OBJECT;

        // Returns the message to show, or an empty string when the choice was stored or cancelled.
        QCOMPARE(chooseTakeawayChannels(*SettingsDialogs::create()), message);

        // Every row offers the chooser the stored channels and the stored packing-fee id 5002.
        QCOMPARE(m_script->channelsOffered.size(), 1);
        QCOMPARE(m_script->channelsOffered.at(0).first, QStringList { "meituan" });
        QCOMPARE(m_script->channelsOffered.at(0).second, QStringLiteral("5002"));
        // A cancel or any error message leaves both the file bytes and the in-memory settings
        // exactly as they were.
        if (!accepted || !message.isEmpty()) {
            QCOMPARE(readFile("pos2.config"), before);
            QCOMPARE(POS_SETTINGS_OBJECT, memoryBefore);
            return;
        }
        // On success only the two chosen keys change. Every other key, unknownSetting included, is
        // kept in both the file and memory.
        QJsonObject expected = memoryBefore;
        expected.insert("packingFeeItemId", item);
        expected.insert("fmChannelList", QJsonArray::fromStringList(codes));
        QCOMPARE(QJsonDocument::fromJson(readFile("pos2.config")).object(), expected);
        QCOMPARE(POS_SETTINGS_OBJECT, expected);
    }

    // The dialog's save at closing starts from the settings as the choice left them.
    void closingSaveKeepsTheChoice()
    {
        FakeDeviceCatalog catalog;
        m_script->channels = TakeawayChannelChoice { { "eleme" }, "5009" };
        // The form is loaded before the choice is made. Its save at closing still keeps eleme and
        // 5009 rather than the older values.
        const SettingsForm form = loadSettingsForm();
        QCOMPARE(chooseTakeawayChannels(*SettingsDialogs::create()), QString());
        QVERIFY(saveSettingsForm(form).saved());
        const PosConfig stored(QJsonDocument::fromJson(readFile("pos2.config")).object());
        QCOMPARE(stored.getFmChannelList(), QStringList { "eleme" });
        QCOMPARE(stored.getPackingFeeItemId(), QStringLiteral("5009"));
    }

    // The real chooser, as the seam makes it: shown with the stored choice, stored after 确定.
    void realChooser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("确定") << "btn_enter" << QStringList { "meituan" };
        QTest::newRow("返回") << "btn_cancel" << QStringList { "meituan" };
    }
    void realChooser()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, stored);
        // Removing the script lets the real channel dialog run.
        ScriptedSettingsDialogs::uninstall();
        SeededCatalogue db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // The seeded goods give the dialog's goods box an entry with data "5009".
        QVERIFY2(TakeawayFixtures::addTakeawayGoods(db), qPrintable(db.error()));
        // The stored item is the 可乐, then the 打包袋 is picked.
        auto answer = DialogDriver::onModal<POS_Dlg_Select_FM_Channel>(
            [button](POS_Dlg_Select_FM_Channel *dialog, DialogDriver::Answer &answer) {
                QCOMPARE(dialog->getPackingFeeItemId(), QStringLiteral("5002"));
                auto *goods = dialog->findChild<QComboBox *>("comboBox");
                goods->setCurrentIndex(goods->findData("5009"));
                DialogDriver::clickButton(dialog, button, answer);
            });
        QCOMPARE(chooseTakeawayChannels(*SettingsDialogs::create()), QString());
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        const PosConfig file(QJsonDocument::fromJson(readFile("pos2.config")).object());
        // Neither button changes the channel list. Only confirming stores the picked item 5009;
        // going back keeps 5002.
        QCOMPARE(file.getFmChannelList(), stored);
        QCOMPARE(file.getPackingFeeItemId(),
            button == "btn_enter" ? QStringLiteral("5009") : QStringLiteral("5002"));
    }

    // A "pos2.config" that does not parse is kept beside itself before the choice replaces it.
    void aBrokenFileIsKeptBesideIt()
    {
        // The fixed clock makes the backup name predictable: 2024-03-05 09:07:02 gives the suffix
        // broken-20240305-090702.
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        const QByteArray broken = R"({"storeId": "S1001", "fmChannelList": [)";
        writeFile("pos2.config", broken);
        POS_SETTINGS_OBJECT = QJsonObject();
        m_script->channels = TakeawayChannelChoice { { "eleme" }, "5009" };
        QCOMPARE(chooseTakeawayChannels(*SettingsDialogs::create()),
            QStringLiteral("设置文件“pos2.config”已损坏，无法读取，原文件已另存为"
                           "“pos2.config.broken-20240305-090702”。"));
        // The backup holds the broken bytes unchanged, and the new file holds the choice.
        QCOMPARE(readFile("pos2.config.broken-20240305-090702"), broken);
        const PosConfig stored(QJsonDocument::fromJson(readFile("pos2.config")).object());
        QCOMPARE(stored.getFmChannelList(), QStringList { "eleme" });
        QCOMPARE(stored.getPackingFeeItemId(), QStringLiteral("5009"));
    }

    void failedWriteIsShown()
    {
        m_script->channels = TakeawayChannelChoice { { "eleme" }, "5009" };
        // The hook refuses the commit only for pos2.config. Any other file still commits.
        ConfigFile::setBeforeCommitHook(
            [](const QString &file) { return !file.endsWith("pos2.config"); });
        const QByteArray before = readFile("pos2.config");
        const QJsonObject memoryBefore = POS_SETTINGS_OBJECT;
        QCOMPARE(chooseTakeawayChannels(*SettingsDialogs::create()), WRITE_FAILED);
        QCOMPARE(readFile("pos2.config"), before);
        QCOMPARE(POS_SETTINGS_OBJECT, memoryBefore);
        // The returned message reports the failure. The file, the in-memory object and
        // getPosConfig all still show the old channel, meituan.
        QCOMPARE(getPosConfig().getFmChannelList(), QStringList { "meituan" });
    }
};

POS_TEST_APP_MAIN(TestTakeawaySettings)

#include "tst_takeawaysettings.moc"
