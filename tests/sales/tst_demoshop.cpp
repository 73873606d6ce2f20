// The runnable fake cloud's demo shop (FakeDemoShop over tools/fakecloud/demo) as a person trying
// the till meets it: goods pictures addressed on the port the cloud serves and downloaded by the
// goods tiles, clerks to credit sales to, both demo members topped up alike from the member search
// and from the sales screen, an orders report that follows the date range asked, and stock rows of
// the demo catalogue's goods in the demo storerooms.
#include "api/POS_Http.h"
#include "dialogs/POS_Dlg_Clerk_Login.h"
#include "history/POS_Dlg_OrdersReport.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "members/POS_Dlg_VIP_Search.h"
#include "records/ReportRecords.h"
#include "records/TerminalRecords.h"
#include "sales/CustomTableItemWidget2.h"
#include "sales/PictureRequest.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakedemoshop.h"
#include "support/memberpads.h"
#include "support/salesscreenfixture.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"
#include "testpaths.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

namespace {

const QDate TODAY(2026, 12, 12);

// The next recharge form: notes the card number it shows, then leaves it.
DialogDriver::AnswerPtr leaveRechargeForm()
{
    return DialogDriver::onModal<POS_Dlg_VIP_Recharge>(
        [](POS_Dlg_VIP_Recharge *form, DialogDriver::Answer &answer) {
            auto *card = form->findChild<QLabel *>(QStringLiteral("lbl_card_number"));
            answer.text = card ? card->text() : QString();
            DialogDriver::clickButton(form, QStringLiteral("btn_cancel"), answer);
        });
}

} // namespace

class TestDemoShop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeDemoShop> m_demo;

    // The reply of a router call to the demo shop; empty (with the failure noted) when it failed.
    static QJsonObject post(const QString &method, const QJsonObject &params = QJsonObject())
    {
        POS_Http call(method, params);
        if (call.post(true) != 0) {
            qWarning("%s failed: %s", qPrintable(method), qPrintable(call.errorMessage()));
            return QJsonObject();
        }
        return call.response();
    }
    static QJsonArray result(const QJsonObject &reply)
    {
        return reply.value(QStringLiteral("result")).toArray();
    }
    // The session of the demo login on the demo shop's terminal.
    static void useDemoTerminal()
    {
        const QJsonObject detail = post(QStringLiteral("api.pos.posDetail.getByDeviceId"));
        POS_App::instance()->setPosDetail(PosDetail(detail));
        POS_App::instance()->setPassport(
            Passport(QJsonObject { { "userId", "10001" }, { "userName", "演示收银员" } }));
    }
    // The sales screen on the demo terminal, with the cloud reachable.
    static std::unique_ptr<SalesScreenFixture> openSalesScreen()
    {
        auto screen = std::make_unique<SalesScreenFixture>();
        useDemoTerminal();
        screen->open();
        return screen;
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // The demo's orders are dated by the till's clock when the shop is made.
        m_clock = std::make_unique<TestClock>(QDateTime(TODAY, QTime(15, 20)));
        m_cloud = std::make_unique<FakeCloud>();
        m_demo = std::make_unique<FakeDemoShop>(*m_cloud);
        QString error;
        QVERIFY2(m_demo->load(POS_SOURCE_DIR "/tools/fakecloud/demo", &error), qPrintable(error));
        // Not the demo's default port: the addresses it gives must follow the port it serves.
        QVERIFY(m_cloud->start());
        QVERIFY(m_cloud->port() != 8480);
        m_cloud->useAsRouter();
        PosSession::current().setNetworkUp(true);
        POS_Http::setSession(QStringLiteral("880000000000000001"));
        PosSession::current().memberLevels.clear();
        PosSession::current().pointRuleCache = PointRule(QJsonObject());
        PosSession::current().rechargeRuleCache = RechargeRule();
    }

    void cleanup()
    {
        QCOMPARE(DialogDriver::pendingCount(), 0);
        DialogDriver::reset();
        PictureQueue::instance().clear();
        POS_App::instance()->setPosDetail(PosDetail());
        POS_Http::setSession(QString());
        PosSession::current().setNetworkUp(false);
        m_demo.reset();
        m_cloud.reset();
        m_clock.reset();
    }

    // Every goods picture is addressed on the cloud's own port, and a goods tile downloads it.
    void picturesComeFromThePortServed()
    {
        TempAppDir dir;
        const QJsonArray goods
            = result(post(QStringLiteral("api.pos.inventory.itemForRetail.find")));
        QCOMPARE(goods.size(), 3);
        const QJsonObject paths = post(QStringLiteral("api.pos.foundation.filePathList.get"))
                                      .value(QStringLiteral("filePathMap"))
                                      .toObject();
        QTableWidget table(1, goods.size());
        for (int i = 0; i < goods.size(); ++i) {
            const QString pictureId = goods.at(i).toObject().value("pictureId").toString();
            const QString url = paths.value(pictureId).toString();
            const QUrl address(url);
            QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
            QCOMPARE(address.port(), int(m_cloud->port()));
            QCOMPARE(address.path(), "/pics/" + pictureId + ".png");

            auto *item = new QTableWidgetItem;
            table.setItem(0, i, item);
            auto *tile = new CustomTableItemWidget2(item);
            table.setCellWidget(0, i, tile);
            tile->setItemInfo(
                GoodsRow(QJsonObject { { "ITEM_ID", goods.at(i).toObject().value("id") },
                    { "NAME", goods.at(i).toObject().value("name") }, { "UNIT_PRICE", "2.00000" },
                    { "PICTURE_ID", pictureId }, { "PICTURE_URL", url } }));
        }
        for (int i = 0; i < goods.size(); ++i) {
            auto *picture = table.cellWidget(0, i)->findChild<QLabel *>("lbl_picture");
            QTRY_VERIFY(!picture->isHidden() && !picture->pixmap(Qt::ReturnByValue).isNull());
            const QString pictureId = goods.at(i).toObject().value("pictureId").toString();
            QVERIFY(QFileInfo::exists(pictureCachePath(pictureId)));
        }
        QCOMPARE(m_cloud->requests("/pics/8801.png").size(), 1);
        QVERIFY(!dir.logBytes().contains("商品图片"));
    }

    // The terminal record credits sales to clerks: F10 opens the clerk picker, which offers the
    // demo's enabled clerk.
    void salesAreCreditedToClerks()
    {
        const auto screen = openSalesScreen();
        QVERIFY(POS_App::instance()->getPosDetail().getSetting().getEnableSalesPerson());
        QVERIFY(screen->get<QWidget>("wg_clerk")->isVisibleTo(screen->window.get()));
        const auto picker = DialogDriver::onModal<POS_Dlg_Clerk_Login>(
            [](POS_Dlg_Clerk_Login *dialog, DialogDriver::Answer &answer) {
                dialog->findChild<QLineEdit *>("lineEdit")->setText(QStringLiteral("演示"));
                answer.text = dialog->selectedClerk().getUserName();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_ok"), answer);
            });
        QTest::keyClick(screen->window.get(), Qt::Key_F10);
        QVERIFY2(picker->ok(), qPrintable(picker->failure));
        QCOMPARE(picker->text, QStringLiteral("演示收银员"));
        QCOMPARE(screen->window->sale().clerk().getUserName(), QStringLiteral("演示收银员"));
    }

    // Both demo members are topped up alike from the member search's 充值 and from the sales
    // screen's: each opens the recharge form for the member.
    void bothRechargesTakeTheDemoMembers_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("password");
        QTest::newRow("王小明, no transaction password") << "88000001" << QString();
        QTest::newRow("李小红, transaction password") << "88000002"
                                                      << "123456";
    }
    void bothRechargesTakeTheDemoMembers()
    {
        QFETCH(QString, card);
        QFETCH(QString, password);
        {
            TempAppDir dir;
            useDemoTerminal();
            POS_Dlg_VIP_Search search;
            search.show();
            search.findChild<QLineEdit *>("ledt_search")->setText(card);
            QTest::mouseClick(search.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
            auto *list = search.findChild<QTreeWidget *>("treeWidget");
            QCOMPARE(list->topLevelItemCount(), 1);
            auto *recharge = list->itemWidget(list->topLevelItem(0), 4)
                                 ->findChild<QPushButton *>("btn_recharge");
            QVERIFY(recharge->isVisibleTo(&search));
            const auto form = leaveRechargeForm();
            QTest::mouseClick(recharge, Qt::LeftButton);
            QVERIFY2(form->ok(), qPrintable(form->failure));
            QCOMPARE(form->text, card);
        }

        const auto screen = openSalesScreen();
        const auto pad = MemberPads::typeKeyword(card);
        const auto passwordPad = password.isEmpty() ? nullptr : MemberPads::typePassword(password);
        QTest::mouseClick(screen->get<QPushButton>("btn_member_login"), Qt::LeftButton);
        QVERIFY2(pad->ok(), qPrintable(pad->failure));
        if (passwordPad)
            QVERIFY2(passwordPad->ok(), qPrintable(passwordPad->failure));
        QCOMPARE(screen->window->sale().member().getCardNumber(), card);
        const auto form = leaveRechargeForm();
        QTest::mouseClick(screen->get<QPushButton>("btn_member_recharge"), Qt::LeftButton);
        QVERIFY2(form->ok(), qPrintable(form->failure));
        QCOMPARE(form->text, card);
    }

    // The orders report opens on today's orders; a range back to three days ago lists them all.
    void ordersFollowTheDateRange()
    {
        TempAppDir dir;
        useDemoTerminal();
        POS_Dlg_OrdersReport report;
        report.show();
        auto *list = report.findChild<QTreeWidget *>("treeWidget");
        const auto times = [list] {
            QStringList texts;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                texts << list->topLevelItem(i)->text(1);
            return texts;
        };
        QCOMPARE(times().size(), 5);
        for (const QString &time : times())
            QVERIFY2(time.startsWith(TODAY.toString("yyyy-MM-dd")), qPrintable(time));

        report.findChild<QDateEdit *>("dateEdit_startDate")->setDate(TODAY.addDays(-1));
        report.findChild<QDateEdit *>("dateEdit_stopDate")->setDate(TODAY.addDays(-1));
        QTest::mouseClick(report.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        QCOMPARE(times().size(), 4);
        for (const QString &time : times())
            QVERIFY2(time.startsWith(TODAY.addDays(-1).toString("yyyy-MM-dd")), qPrintable(time));

        report.findChild<QDateEdit *>("dateEdit_startDate")->setDate(TODAY.addDays(-3));
        report.findChild<QDateEdit *>("dateEdit_stopDate")->setDate(TODAY);
        QTest::mouseClick(report.findChild<QPushButton *>("btn_search"), Qt::LeftButton);
        QCOMPARE(m_cloud->lastRequest(FakeReports::ORDERS_METHOD).param("transactionStartTime"),
            TODAY.addDays(-3).toString("yyyy-MM-dd 00:00:00"));
        QCOMPARE(times().size(), 10); // the first page of the twelve
    }

    // Every stock row is a good of the demo catalogue, in a storeroom and operating unit named as
    // their own lists name them.
    void stockRowsNameTheCataloguesGoods()
    {
        TempAppDir dir;
        QHash<QString, QJsonObject> goodsByNumber;
        for (const QJsonValue &goods :
            result(post(QStringLiteral("api.pos.inventory.itemForRetail.find"))))
            goodsByNumber.insert(goods.toObject().value("number").toString(), goods.toObject());
        QHash<QString, QString> storeroomNames;
        for (const QJsonValue &room : result(post(FakeReports::STOREROOMS_METHOD)))
            storeroomNames.insert(
                room.toObject().value("id").toString(), room.toObject().value("name").toString());
        QHash<QString, QString> unitNames;
        for (const QJsonValue &unit : result(post(FakeReports::UNITS_METHOD)))
            unitNames.insert(
                unit.toObject().value("id").toString(), unit.toObject().value("name").toString());

        ItemBalanceReportFindRequest request;
        request.setPageSize(0);
        const QJsonArray rows = result(post(FakeReports::STOCK_METHOD, request.toJsonObject()));
        QVERIFY(rows.size() >= 3);
        QSet<QString> numbers;
        for (const QJsonValue &value : rows) {
            const ItemBalanceReport row(value.toObject());
            const QJsonObject goods = goodsByNumber.value(row.getNumber());
            QVERIFY2(!goods.isEmpty(), qPrintable(row.getNumber()));
            QCOMPARE(row.getName(), goods.value("name").toString());
            QCOMPARE(row.getUom(), goods.value("uom").toString());
            const QString storeroomId = value.toObject().value("storeroomId").toString();
            QCOMPARE(row.getStoreroomName(), storeroomNames.value(storeroomId));
            QVERIFY(!row.getStoreroomName().isEmpty());
            const QString unitId = value.toObject().value("operatingUnitId").toString();
            QCOMPARE(row.getOperatingUnitName(), unitNames.value(unitId));
            QVERIFY(!row.getOperatingUnitName().isEmpty());
            numbers.insert(row.getNumber());
        }
        QCOMPARE(numbers.size(), goodsByNumber.size());
    }
};

POS_TEST_APP_MAIN(TestDemoShop)

#include "tst_demoshop.moc"
