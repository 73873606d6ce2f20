// The sales screen's more menu: its entries by the terminal's tenant, each entry through the real
// window (the dialogs it opens and the keyboard coming back), the bank-card terminal's settlement
// against the fake terminal library, and the shop settlement page against the fake cloud: which
// edition's address, http only for the development environment, and how the address reaches the
// browser.
#include "api/ApiEnvironment.h"
#include "api/POS_Dlg_Http.h"
#include "core/clock.h"
#include "core/deploy.h"
#include "devices/bankterminal.h"
#include "dialogs/POS_LabelPrint.h"
#include "history/POS_Dlg_OrdersReport.h"
#include "history/POS_Dlg_Query_Inventory.h"
#include "history/POS_Dlg_Recent_Orders.h"
#include "history/historyfixtures.h"
#include "members/POS_Dlg_VIP_Search.h"
#include "platform/platform.h"
#include "sales/MoreMenu.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "session/TakeawayLink.h"
#include "settings/POS_Dlg_Setting.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakeaggregator.h"
#include "support/fakeclerks.h"
#include "support/fakecloud.h"
#include "support/fakelibraries.h"
#include "support/fakereports.h"
#include "support/salesscreenfixture.h"
#include "support/testsetup.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The cloud method the settlement-page entry calls to learn which applications the user holds;
// tests set its handler, make it fail, and count the requests made to it.
const QString APPLICATIONS = QStringLiteral("api.pos.security.applicationAllListByUserId.get");
// One of the two makes that bankSettlementRefusal accepts with an empty refusal, per the decision
// rows below.
const QString TL = QStringLiteral("通联支付");
// The refusal text expected both from bankSettlementRefusal and in the message box when no
// accepted make is set.
const QString NOT_SET = QStringLiteral("未设置银行卡支付方式, 不能使用银行卡结算!");

// The edition table and hosts the settlement tests use.
void useSettlementSettings()
{
    Deploy::setValue(QStringLiteral("settlement/edition1"), QStringLiteral("ED_A,alpha,pa"));
    Deploy::setValue(QStringLiteral("settlement/edition2"), QStringLiteral("ED_B,beta,pb"));
    Deploy::setValue(QStringLiteral("settlement/edition3"), QStringLiteral("ED_C,gamma,pc"));
    // The host label is joined to this domain, so "beta" becomes beta.settle.example.com outside
    // development.
    Deploy::setValue(QStringLiteral("settlement/domain"), QStringLiteral("settle.example.com"));
    // In development %1 takes the host label instead, so "beta" becomes
    // beta-dev.settle.example.com and the scheme is http.
    Deploy::setValue(
        QStringLiteral("settlement/devHostPattern"), QStringLiteral("%1-dev.settle.example.com"));
}

// Builds the result list in the shape the fake cloud returns for APPLICATIONS; the name repeats
// the code, and an empty list of codes gives an empty array.
QJsonArray applications(const QStringList &codes)
{
    QJsonArray list;
    for (const QString &code : codes)
        list.append(QJsonObject { { "applicationCode", code }, { "applicationName", code } });
    return list;
}

// The terminal record of the sales screen with the tenant of its pos.
void useTenant(const QString &tenantId)
{
    // Rewrites the tenant on the app's stored terminal record, so it must run before the window
    // opens if the menu is to be built with it.
    POS_App *app = POS_App::instance();
    QJsonObject record = app->getPosDetail().toJsonObject();
    QJsonObject pos = record.value("pos").toObject();
    pos.insert("tenantId", tenantId);
    // toObject returns a copy, so the edited pos must be inserted back into the record before the
    // record is stored; an empty tenantId is stored as an empty string, not removed.
    record.insert("pos", pos);
    app->setPosDetail(PosDetail(record));
}

// Texts in the order the menu holds its actions, so comparing the lists checks order as well as
// content.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Addresses in the order they were handed over; cleared in init so each test sees only its
    // own.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this slot by the name "open" given in init, so renaming it stops the
    // catcher from receiving anything.
    void open(const QUrl &url) { urls.append(url); }
};

// Each test builds its own sales screen and fakes; cleanup releases them and resets the static and
// global state the tests touch.
class TestMoreMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesScreenFixture> m_screen;
    // Kept alive for the whole test so the window's calls during a choice reach it; released in
    // cleanup after the screen.
    std::unique_ptr<FakeCloud> m_cloud;
    UrlCatcher m_catcher;
    // The fake terminal library that bank settlement talks to; its replies and journal are reset
    // in cleanup.
    FakeTl m_tl;

    // The fixture comes first and the tenant is set before the window opens; the cloud is started
    // and made the router before the window can call it.
    POS_Dlg_Main2 *openScreen(const QString &tenantId = QString(), bool testSettlement = true)
    {
        m_screen = std::make_unique<SalesScreenFixture>();
        useTenant(tenantId);
        m_cloud = std::make_unique<FakeCloud>();
        // qFatal rather than QVERIFY because this helper returns a pointer, and a failed start
        // would leave every later call without a server.
        if (!m_cloud->start())
            qFatal("fake cloud did not start");
        m_cloud->useAsRouter();
        // Passing false leaves the settlement keys at their installation defaults, which
        // demoShopHasASettlementPage depends on.
        if (testSettlement)
            useSettlementSettings();
        useFakeLibraries();
        // Fake libraries are installed before the window opens.
        POS_Dlg_Main2 *window = m_screen->open();
        window->activateWindow();
        return window;
    }

    QMenu *menu() const
    {
        // Found by object name among the window's children; null if the window made no such menu.
        return m_screen->window->findChild<QMenu *>(QStringLiteral("menu_more"));
    }

    QAction *entry(const QString &text) const
    {
        // Exact text match; the first action with that text wins.
        for (QAction *action : menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        qWarning("no entry %s", qPrintable(text));
        return nullptr;
    }

    // Chooses the entry as a cashier would: the more button opens the menu, a click on the entry.
    void choose(const QString &text)
    {
        // Queued before the button click so it runs from the event loop once the menu is up; if
        // the menu is not visible or the entry is missing, the menu is closed so the choice ends
        // instead of leaving the menu open.
        QTimer::singleShot(0, this, [this, text] {
            QMenu *open = menu();
            QAction *action = entry(text);
            if (!open->isVisible() || !action) {
                open->close();
                return;
            }
            // Clicks the centre of the entry's own geometry in the open menu, as a pointer would.
            QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(action).center());
        });
        QTest::mouseClick(m_screen->get<QPushButton>("btn_more"), Qt::LeftButton);
    }

    // The sales screen is the active window again.
    bool screenTakesTheKeyboardBack()
    {
        // Waits up to 5000 ms, since dialogs and message boxes close through the event loop before
        // activation returns to the screen.
        return QTest::qWaitFor([this] { return m_screen->window->isActiveWindow(); }, 5000);
    }

private slots:
    void init()
    {
        // Both schemes go to the catcher so no real browser opens; http is needed for the
        // development address.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
        m_catcher.urls.clear();
    }

    void cleanup()
    {
        // Teardown order: the dialog driver first, then the URL handlers, the browser-start
        // override and the environment name; the screen is released before the cloud it talks to.
        DialogDriver::reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        Platform::setStartBrowserFunction(nullptr);
        // API_ENV_NAME is global and settlementPageOpens sets it, so it would otherwise carry into
        // later tests.
        API_ENV_NAME.clear();
        m_screen.reset();
        m_cloud.reset();
        m_tl.reset();
        // Static state on the bank dialog class, reset so each test starts with it unset.
        POS_Dlg_Bank_Universal::resetPortChecked();
    }

    // Rows pin the match rule: whole ids after trimming blanks, no prefix or longer-id matches, an
    // empty tenant never matches even an empty entry, and an empty list offers to nobody.
    void labelPrintTenants_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("offered");
        QTest::newRow("listed") << "T1,T2,T3"
                                << "T2" << true;
        QTest::newRow("blanks around entries") << " T1 , T2 ,T3 "
                                               << "T3" << true;
        QTest::newRow("not listed") << "T1,T2,T3"
                                    << "T4" << false;
        QTest::newRow("only a prefix") << "T1,T2,T3"
                                       << "T" << false;
        QTest::newRow("longer id") << "T1,T2,T3"
                                   << "T10" << false;
        QTest::newRow("no tenant, empty entry") << "T1,,T3"
                                                << "" << false;
        QTest::newRow("empty list") << ""
                                    << "T1" << false;
    }
    void labelPrintTenants()
    {
        QFETCH(QString, setting);
        QFETCH(QString, tenant);
        QFETCH(bool, offered);
        // Held for the whole test so the Deploy value is set and read within the same temporary
        // application directory.
        TempAppDir dir;
        Deploy::setValue(QStringLiteral("menu/labelPrintTenantIds"), setting);
        // The decision is a static function, so no window is needed.
        QCOMPARE(MoreMenu::offersLabelPrint(tenant), offered);
    }

    // The entries in their order; shelf labels only for a listed tenant, between the stock query
    // and closing.
    void entriesByTenant_data()
    {
        // The eight entries before the shelf-label entry are the same for every tenant.
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QStringList>("entries");
        const QStringList before { "会员查询", "同步订单", "同步数据", "查看最近订单", "门店结算",
            "银行卡结算", "订单报表", "库存查询" };
        QTest::newRow("label tenant")
            << "T2" << (before + QStringList { "打印标签", "设置", "关闭" });
        QTest::newRow("other tenant") << "T9" << (before + QStringList { "设置", "关闭" });
        QTest::newRow("no tenant") << "" << (before + QStringList { "设置", "关闭" });
    }
    void entriesByTenant()
    {
        QFETCH(QString, tenant);
        QFETCH(QStringList, entries);
        m_screen = std::make_unique<SalesScreenFixture>();
        useTenant(tenant);
        // T2 is listed and T9 is not; the empty tenant must not match anything.
        Deploy::setValue(QStringLiteral("menu/labelPrintTenantIds"), QStringLiteral("T1,T2,T3"));
        m_screen->open();
        QCOMPARE(entryTexts(menu()), entries);
        // The menu is a frameless, translucent popup owned by the sales window.
        QVERIFY(menu()->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(menu()->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(menu()->parentWidget(), static_cast<QWidget *>(m_screen->window.get()));
    }

    // 关闭 only closes the menu; the sales screen is active again and opened nothing.
    void closeEntry()
    {
        // openScreen with no tenant, so the menu has no shelf-label entry.
        POS_Dlg_Main2 *window = openScreen();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A watch that waits 300 ms for any modal QDialog and answers nothing; for this entry it
        // must run out with a failure and never be answered, which is how the test shows nothing
        // opened.
        auto watch = DialogDriver::onModal(
            QDialog::staticMetaObject, [](QWidget *, DialogDriver::Answer &) {}, 300);
        choose(QStringLiteral("关闭"));
        QVERIFY(!menu()->isVisible());
        QVERIFY(screenTakesTheKeyboardBack());
        // QTRY because the watch records its failure only when its 300 ms run out.
        QTRY_VERIFY(!watch->failure.isEmpty());
        QVERIFY(!watch->answered);
        // Closing must not reach the cloud either.
        QVERIFY(m_cloud->requests().isEmpty());
    }

    void bankSettlementDecision_data()
    {
        // Rows pin the rule: only the exact make strings are accepted, a leading blank or an
        // unknown make is refused, and an empty make is refused with the same text.
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("TL") << TL << "";
        QTest::newRow("Newland") << "新大陆"
                                 << "";
        QTest::newRow("none") << "" << NOT_SET;
        QTest::newRow("other make") << "测试终端" << NOT_SET;
        QTest::newRow("make with a blank") << " 新大陆" << NOT_SET;
    }
    void bankSettlementDecision()
    {
        QFETCH(QString, make);
        QFETCH(QString, refusal);
        QCOMPARE(MoreMenu::bankSettlementRefusal(make), refusal);
        // A result of 1 gives the success text and 0 the failure text.
        QCOMPARE(MoreMenu::bankSettlementOutcome(1), QStringLiteral("银行卡结算成功!"));
        QCOMPARE(MoreMenu::bankSettlementOutcome(0), QStringLiteral("银行卡结算失败!"));
    }

    // Without a terminal the cashier is told so and the terminal is never asked.
    void bankSettlementWithoutTerminal()
    {
        openScreen();
        // An empty make is the unconfigured terminal that must be refused before any terminal
        // work.
        configureTerminal(QString());
        // Records the cashier's runs; an empty runs list after the choice shows the settlement
        // never started.
        BankCashier cashier([this] { return m_tl.waiting(); }, [this] { m_tl.release(); });
        // Answers the next message box with its default button and records its title, text and
        // visible buttons.
        auto box = DialogDriver::answerMessage();
        choose(QStringLiteral("银行卡结算"));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, NOT_SET);
        // The refusal offers only the yes button.
        QVERIFY(box->visibleButtons.contains(QStringLiteral("btn_yes")));
        QVERIFY(!box->visibleButtons.contains(QStringLiteral("btn_no")));
        QCOMPARE(cashier.runs.size(), 0);
        // An empty journal shows the fake library received no call.
        QCOMPARE(m_tl.journal(), QStringList());
        QVERIFY(screenTakesTheKeyboardBack());
    }

    // The terminal settles in its wait dialog; its answer decides the message.
    void bankSettlementAtTheTerminal_data()
    {
        // "00" is the code that settles; any other code, here "05", gives the failure message.
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("settled") << QByteArray("00") << "银行卡结算成功!";
        QTest::newRow("refused") << QByteArray("05") << "银行卡结算失败!";
    }
    void bankSettlementAtTheTerminal()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, message);
        openScreen();
        configureTerminal(TL);
        // Canned replies keyed by "127" and "14"; the message the test expects follows the code in
        // the "14" reply only.
        m_tl.setReply("127", tlReply("00"));
        m_tl.setReply("14", tlReply(code, QByteArray(), "000888"));
        BankCashier cashier([this] { return m_tl.waiting(); }, [this] { m_tl.release(); });
        // A 20000 ms wait, because the message appears only after the settlement in the wait
        // dialog finishes.
        auto box = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 20000);
        choose(QStringLiteral("银行卡结算"));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, message);
        QVERIFY(box->visibleButtons.contains(QStringLiteral("btn_yes")));
        QVERIFY(!box->visibleButtons.contains(QStringLiteral("btn_no")));
        // QStringList::filter with a string matches substrings, so exactly one journal line
        // containing that key shows the settlement call was made once.
        QCOMPARE(m_tl.journal().filter(QStringLiteral("^^^^14^")).size(), 1);
        QVERIFY(!cashier.runs.isEmpty());
        QVERIFY(screenTakesTheKeyboardBack());
    }

    void editionTableFromSettings()
    {
        TempAppDir dir;
        useSettlementSettings();
        // A row with two fields is dropped, and blanks around fields are trimmed.
        Deploy::setValue(QStringLiteral("settlement/edition2"), QStringLiteral("ED_B,beta"));
        Deploy::setValue(
            QStringLiteral("settlement/edition3"), QStringLiteral(" ED_C , gamma , pc "));
        const QVector<MoreMenu::Edition> table = MoreMenu::editionTable();
        // The dropped row leaves the others in order, so ED_C moves up to index 1.
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.at(0).applicationCode, QStringLiteral("ED_A"));
        QCOMPARE(table.at(0).hostLabel, QStringLiteral("alpha"));
        QCOMPARE(table.at(0).pathLabel, QStringLiteral("pa"));
        QCOMPARE(table.at(1).applicationCode, QStringLiteral("ED_C"));
        QCOMPARE(table.at(1).hostLabel, QStringLiteral("gamma"));
        QCOMPARE(table.at(1).pathLabel, QStringLiteral("pc"));
    }

    // The first row of the table the user holds decides; DEV alone is plain http.
    void settlementPageAddress_data()
    {
        // Rows pin the choice: grant order does not matter, a code absent from the table is
        // skipped, matching is case-sensitive, and no match gives an empty address even in
        // development.
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("development");
        QTest::addColumn<QString>("address");
        // Address layout: scheme, host from label and domain, then pathLabel followed by
        // /shop/settlementrenew/indexrenew.
        const QString beta = "https://beta.settle.example.com/pb/shop/settlementrenew/indexrenew";
        // ED_B is row 2 and ED_C row 3, so ED_B wins although ED_C is granted first.
        QTest::newRow("rows 2 and 3") << QStringList { "ED_C", "ED_B" } << false << beta;
        QTest::newRow("row 3 only") << QStringList { "X", "ED_C" } << false
                                    << "https://gamma.settle.example.com/pc/shop/settlementrenew/"
                                       "indexrenew";
        QTest::newRow("all rows") << QStringList {
            "ED_C", "ED_B", "ED_A"
        } << false << "https://alpha.settle.example.com/pa/shop/settlementrenew/indexrenew";
        QTest::newRow("development")
            << QStringList { "ED_B" } << true
            << "http://beta-dev.settle.example.com/pb/shop/settlementrenew/indexrenew";
        QTest::newRow("none of the table") << QStringList { "OTHER", "" } << false << "";
        QTest::newRow("no applications") << QStringList() << true << "";
        QTest::newRow("code differs in case") << QStringList { "ed_b" } << false << "";
    }
    void settlementPageAddress()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, development);
        QFETCH(QString, address);
        TempAppDir dir;
        useSettlementSettings();
        // A pure function of table, granted codes and the development flag; no window or cloud is
        // involved.
        const QUrl page
            = MoreMenu::settlementPageAddress(MoreMenu::editionTable(), granted, development);
        QCOMPARE(page.toString(), address);
    }

    // A host label that does not make a host gives no address, and the later rows are not tried.
    void unusableHostOpensNothing()
    {
        TempAppDir dir;
        useSettlementSettings();
        // A label with a slash and a question mark cannot form a host name, so row 1 yields no
        // address even though ED_B further down would.
        Deploy::setValue(
            QStringLiteral("settlement/edition1"), QStringLiteral("ED_A,evil.com/x?,pa"));
        QVERIFY(MoreMenu::settlementPageAddress(MoreMenu::editionTable(), { "ED_A", "ED_B" }, false)
                    .isEmpty());
        // A pattern containing a space likewise gives no host, so the development address is empty
        // too.
        Deploy::setValue(QStringLiteral("settlement/devHostPattern"), QStringLiteral("dev host"));
        QVERIFY(
            MoreMenu::settlementPageAddress(MoreMenu::editionTable(), { "ED_B" }, true).isEmpty());
    }

    // The entry against the fake cloud: the address the desktop is handed, exactly.
    void settlementPageOpens_data()
    {
        // Only "DEV" switches to the development host and http; the empty and TEST environments
        // both get the https production address.
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("address");
        QTest::newRow("production")
            << ""
            << "https://beta.settle.example.com/pb/shop/settlementrenew/indexrenew";
        QTest::newRow("test environment")
            << "TEST"
            << "https://beta.settle.example.com/pb/shop/settlementrenew/indexrenew";
        QTest::newRow("development")
            << "DEV"
            << "http://beta-dev.settle.example.com/pb/shop/settlementrenew/indexrenew";
    }
    void settlementPageOpens()
    {
        QFETCH(QString, env);
        QFETCH(QString, address);
        openScreen();
        // Set after the window opens and before the choice, so the entry reads it when chosen.
        API_ENV_NAME = env;
        m_cloud->setHandler(APPLICATIONS, [](const FakeCloud::Request &) {
            // ED_C is granted before ED_B and OTHER is not in the table; the table's row order
            // picks ED_B, hence the beta host.
            return QJsonObject { { "result", applications({ "ED_C", "OTHER", "ED_B" }) } };
        });
        choose(QStringLiteral("门店结算"));
        // Exactly one address is handed to the desktop for one choice.
        QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl(address) });
        // One applications request per choice.
        QCOMPARE(m_cloud->requests(APPLICATIONS).size(), 1);
        QVERIFY(screenTakesTheKeyboardBack());
    }

    // The demo shop of the runnable fake cloud, with the installation defaults.
    void demoShopHasASettlementPage()
    {
        // No settlement keys are set here, so the address comes from the installation defaults and
        // the demo folder's data.
        openScreen(QString(), false);
        QString error;
        QVERIFY2(
            m_cloud->loadFolder(POS_SOURCE_DIR "/tools/fakecloud/demo", &error), qPrintable(error));
        choose(QStringLiteral("门店结算"));
        QCOMPARE(m_catcher.urls,
            QList<QUrl> { QUrl(QStringLiteral(
                "https://standard.shop.pos.example.com/retail/shop/settlementrenew/indexrenew")) });
    }

    // No edition of the table: nothing opens and nothing is said.
    void settlementPageWithoutEdition()
    {
        openScreen();
        // A grant outside the edition table gives no address.
        m_cloud->setHandler(APPLICATIONS, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", applications({ "OTHER" }) } };
        });
        // A 500 ms watch that must run out unanswered, showing no message box is shown.
        auto box = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 500);
        choose(QStringLiteral("门店结算"));
        QCOMPARE(m_cloud->requests(APPLICATIONS).size(), 1);
        QTRY_VERIFY(!box->failure.isEmpty());
        QVERIFY(!box->answered);
        QVERIFY(m_catcher.urls.isEmpty());
    }

    // A failed call shows its failure in the waiting dialog until the cashier closes it.
    void settlementPageCallFails()
    {
        openScreen();
        // The applications call fails with this error text, which must appear in the waiting
        // dialog.
        m_cloud->failWithErrors(APPLICATIONS, QStringLiteral("用户无权限"));
        QString shown;
        // Waits up to QTest::qWaitFor's default 5 seconds for the label to show the retry prompt,
        // records the label's full text, then closes the dialog with its close button.
        auto closed = DialogDriver::onModal<POS_Dlg_Http>(
            [&shown](POS_Dlg_Http *dialog, DialogDriver::Answer &answer) {
                auto *text = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"));
                if (!QTest::qWaitFor(
                        [text] { return text->text().contains(QStringLiteral("请关闭重试")); }))
                    answer.failure = QStringLiteral("no failure shown");
                shown = text->text();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_close"), answer);
            });
        choose(QStringLiteral("门店结算"));
        QVERIFY2(closed->ok(), qPrintable(closed->failure));
        // The shown text carries the cloud's own error.
        QVERIFY2(shown.contains(QStringLiteral("用户无权限")), qPrintable(shown));
        QVERIFY(m_catcher.urls.isEmpty());
        QVERIFY(screenTakesTheKeyboardBack());
    }

    // A named browser program gets the address as its one argument; without one the desktop's
    // handler gets it.
    void browserChoice_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("browser program") << "/opt/browser/chrome";
        QTest::newRow("no browser program") << "";
    }
    void browserChoice()
    {
        QFETCH(QString, program);
        // Records each start request; returning true reports a successful start so openInBrowser
        // can report success.
        QList<QPair<QString, QStringList>> started;
        Platform::setStartBrowserFunction(
            [&started](const QString &browser, const QStringList &arguments) {
                started.append({ browser, arguments });
                return true;
            });
        const QUrl page(QStringLiteral("https://beta.settle.example.com/pb/shop/x?a=1&b=2"));
        // openInBrowser succeeds on both paths.
        QVERIFY(MoreMenu::openInBrowser(page, program));
        if (program.isEmpty()) {
            QVERIFY(started.isEmpty());
            QCOMPARE(m_catcher.urls, QList<QUrl> { page });
        } else {
            QCOMPARE(started.size(), 1);
            QCOMPARE(started.first().first, program);
            // The address travels unchanged as the only argument, query string included.
            QCOMPARE(started.first().second, QStringList { page.toString() });
            QVERIFY(m_catcher.urls.isEmpty());
        }
    }

    // The platform's own start: a real program, detached, sees exactly one argument.
    void browserProgramStarts()
    {
        TempAppDir dir;
        // Script and output file live in the temporary application directory, so nothing outlives
        // the test.
        const QString script = dir.appPath(QStringLiteral("browser.sh"));
        const QString seen = dir.appPath(QStringLiteral("arguments.txt"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script prints the argument count and then each argument on its own line into a
        // temporary file and renames it, so the file appears only once complete and the wait below
        // never reads a partial write.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \""
            + seen.toUtf8() + "\"\n");
        file.close();
        // Owner-only permissions including execute, so the script can be started directly as a
        // program.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The space in the query checks that an address containing a space still reaches the
        // program as one argument.
        const QUrl page(QStringLiteral("https://beta.settle.example.com/pb/shop/x?a=1&b=2 3"));
        QVERIFY(MoreMenu::openInBrowser(page, script));
        // Up to 10 seconds, since the program runs detached and finishes on its own time.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen), 10000);
        QFile arguments(seen);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        // Expects a count of 1 and the fully encoded form, in which the space appears
        // percent-encoded.
        QCOMPARE(QString::fromUtf8(arguments.readAll()),
            QStringLiteral("1\n") + page.toString(QUrl::FullyEncoded) + QStringLiteral("\n"));
        // Starting a program that does not exist reports failure.
        QVERIFY(!Platform::startBrowser(dir.appPath(QStringLiteral("missing")), page.toString()));
    }

    // The entries that open another part's window: each opens it and the screen takes the
    // keyboard back once it closes.
    void dialogEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialogClass");
        // An empty close button means the dialog is closed with Escape.
        QTest::addColumn<QString>("closeButton");
        // The report windows have no close button of their own: Escape closes them.
        QTest::newRow("order report") << "订单报表"
                                      << "POS_Dlg_OrdersReport"
                                      << "";
        QTest::newRow("stock query") << "库存查询"
                                     << "POS_Dlg_Query_Inventory"
                                     << "";
        QTest::newRow("shelf labels") << "打印标签"
                                      << "POS_LabelPrint"
                                      << "btn_cancel";
        QTest::newRow("member search") << "会员查询"
                                       << "POS_Dlg_VIP_Search"
                                       << "btn_cancel";
        // Closing the settings stores them.
        QTest::newRow("settings") << "设置"
                                  << "POS_Dlg_Setting"
                                  << "btn_close";
    }
    void dialogEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dialogClass);
        QFETCH(QString, closeButton);
        m_screen = std::make_unique<SalesScreenFixture>();
        // Tenant T1 is listed, so the shelf-label entry is present; the fake reports and clerks
        // give the report and search windows data to load.
        useTenant(QStringLiteral("T1"));
        Deploy::setValue(QStringLiteral("menu/labelPrintTenantIds"), QStringLiteral("T1"));
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        FakeReports reports(*m_cloud);
        reports.addDemoReports();
        FakeClerks clerks(*m_cloud);
        clerks.addDemoClerks();
        POS_Dlg_Main2 *window = m_screen->open();
        window->activateWindow();

        // Starts non-null so the later null check passes only if the handler ran and saw a dialog
        // with no parent widget.
        QWidget *parentSeen = window;
        // Maps the row's class name to its meta-object; any name not matched earlier falls through
        // to POS_Dlg_Query_Inventory.
        const QMetaObject *type = dialogClass == QLatin1String("POS_LabelPrint")
            ? &POS_LabelPrint::staticMetaObject
            : dialogClass == QLatin1String("POS_Dlg_OrdersReport")
            ? &POS_Dlg_OrdersReport::staticMetaObject
            : dialogClass == QLatin1String("POS_Dlg_Setting") ? &POS_Dlg_Setting::staticMetaObject
            : dialogClass == QLatin1String("POS_Dlg_VIP_Search")
            ? &POS_Dlg_VIP_Search::staticMetaObject
            : &POS_Dlg_Query_Inventory::staticMetaObject;
        // Up to 10000 ms for the dialog to appear; the handler records its class and parent, then
        // closes it the row's way.
        auto shown = DialogDriver::onModal(
            *type,
            [&](QWidget *dialog, DialogDriver::Answer &answer) {
                answer.dialogClass = QString::fromLatin1(dialog->metaObject()->className());
                parentSeen = dialog->parentWidget();
                if (closeButton.isEmpty())
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(dialog, closeButton, answer);
            },
            10000);
        choose(entry);
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QCOMPARE(shown->dialogClass, dialogClass);
        // Each of these dialogs is opened without a parent widget.
        QVERIFY(!parentSeen);
        QVERIFY(screenTakesTheKeyboardBack());
    }

    // After the settings close the takeaway link follows its switch as the settings left it: on
    // makes the link (when there is none) and connects it to the aggregator; off disconnects a
    // connected link and keeps it. The switch is changed while the settings are open, and the
    // window is then closed without storing, so only the stored switch counts.
    void settingsSwitchTheTakeawayLink_data()
    {
        QTest::addColumn<bool>("onBefore");
        QTest::newRow("switched on") << false;
        QTest::newRow("switched off") << true;
    }
    void settingsSwitchTheTakeawayLink()
    {
        QFETCH(bool, onBefore);
        FakeAggregator aggregator;
        QVERIFY(aggregator.start());
        // The listen port is a separate free port, apart from the aggregator's own port given in
        // the pos config.
        Deploy::setValue(
            QStringLiteral("takeaway/listenPort"), QString::number(FakeAggregator::freePort()));
        // Writes the pos config with the aggregator's port and the switch state.
        const auto useSwitch = [&aggregator](bool on) {
            CheckoutFixtures::usePosConfig(
                QJsonObject { { "fmPort", QString::number(aggregator.port()) },
                    { "packingFeeItemId", "5009" }, { "isEnableFM", on } });
        };
        m_screen = std::make_unique<SalesScreenFixture>();
        useSwitch(onBefore);
        POS_Dlg_Main2 *window = m_screen->open();
        window->activateWindow();
        if (onBefore) {
            // With the switch on at opening, the screen makes and connects the link, and the
            // aggregator gets one message.
            QVERIFY(aggregator.waitForReceived(1));
            QTRY_VERIFY(window->getFM() && window->getFM()->isConnected());
        } else {
            QVERIFY(!window->getFM());
        }
        // Kept to show that switching off keeps the same link object rather than replacing it.
        TakeawayLink *before = window->getFM();

        auto shown = DialogDriver::onModal<POS_Dlg_Setting>(
            [&](POS_Dlg_Setting *dialog, DialogDriver::Answer &answer) {
                // The stored switch is flipped while the dialog is open, then the dialog is closed
                // directly rather than through its own close button.
                useSwitch(!onBefore);
                answer.dialogClass = QStringLiteral("POS_Dlg_Setting");
                dialog->close();
            });
        choose(QStringLiteral("设置"));
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        // A link exists after closing in both rows.
        QVERIFY(window->getFM());
        if (onBefore) {
            QCOMPARE(window->getFM(), before);
            QTRY_VERIFY(!window->getFM()->isConnected());
        } else {
            QVERIFY(aggregator.waitForReceived(1));
            // The first message of a newly connected link contains put_store_info.
            QVERIFY(aggregator.received().at(0).contains("put_store_info"));
            QTRY_VERIFY(window->getFM()->isConnected());
        }
        QVERIFY(screenTakesTheKeyboardBack());
    }

    // Recent orders are those of the clerk the screen has chosen.
    void recentOrdersOfTheClerk()
    {
        POS_Dlg_Main2 *window = openScreen();
        // Both orders share one time so only the clerk tells them apart.
        const QDateTime now = PosClock::now();
        const auto sale = [&now](const QString &number) {
            QJsonObject content
                = HistoryFixtures::saleContent({ HistoryFixtures::goods("1001", "可乐", 1, 5) },
                    { "CASH:CASH:5" }, QJsonObject(), QJsonObject(), now);
            return HistoryFixtures::withHead(content, "orderNumber", number);
        };
        // The two orders differ only in number and in the last argument, which matches the userId
        // of a different clerk for each.
        QVERIFY(m_screen->catalogue.addOrder(1, sale("A1"), now, "STANDARD", 20001));
        QVERIFY(m_screen->catalogue.addOrder(2, sale("B1"), now, "STANDARD", 20002));
        // Choosing clerk 20002 means only order B1 should be listed.
        window->sale().setClerk(
            Clerk(QJsonObject { { "userId", "20002" }, { "userName", "导购" } }));

        QJsonArray listed;
        QWidget *parentSeen = window;
        auto shown = DialogDriver::onModal<POS_Dlg_Recent_Orders>(
            [&](POS_Dlg_Recent_Orders *dialog, DialogDriver::Answer &answer) {
                // Captured before the dialog closes, as the list the dialog holds while open.
                listed = dialog->listedOrders();
                parentSeen = dialog->parentWidget();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_cancel"), answer);
            });
        choose(QStringLiteral("查看最近订单"));
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QVERIFY(!parentSeen);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(HistoryFixtures::headOf(listed.first().toObject()).value("orderNumber"),
            QJsonValue("B1"));
        QVERIFY(screenTakesTheKeyboardBack());
    }
};

POS_TEST_APP_MAIN(TestMoreMenu)

#include "tst_moremenu.moc"
