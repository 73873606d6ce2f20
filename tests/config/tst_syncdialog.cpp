// The goods synchronisation window against the fake cloud: which goods a fresh, resumed or
// new-version run deletes and which page it asks first; page sequences; a failed page or a failed
// store; the cached terminal record; the window's results; the network grade; the receipt QR
// picture; the goods percentage; pictures; and closing the window while work is running.
#include "api/APITest.h"
#include "config/GoodsDownload.h"
#include "config/POS_Dlg_Sync.h"
#include "config/SyncItemWidget.h"
#include "goodssynctestsupport.h"
#include "storage/PosSettingTable.h"
#include "storage/goodsqueries.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/poolblocker.h"
#include "support/testsetup.h"
#include "testpaths.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QString TEST_ROW = QStringLiteral("与服务器通信状态检测中");
const QString CATEGORY_ROW = QStringLiteral("零售类目数据同步");
const QString GOODS_ROW = QStringLiteral("零售物品数据同步");
const int RUN_LIMIT_MS = 20000;

using Pages = QList<int>;

// Every try of the network test answers at once in `ms` (0: no answer); counts the tries.
std::shared_ptr<std::atomic<int>> scriptNetworkTest(int ms, int sleepMs = 0)
{
    auto tries = std::make_shared<std::atomic<int>>(0);
    APITest::setTryFunction(
        [ms, sleepMs, tries](const QByteArray &, const QByteArray &, int, QByteArray *reply) {
            ++*tries;
            if (sleepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            APITest::Try done;
            done.answered = ms > 0;
            done.microseconds = qint64(ms) * 1000;
            reply->append("{}");
            return done;
        });
    return tries;
}

QString rowState(const POS_Dlg_Sync &dialog, const QString &name)
{
    const SyncItemWidget *row = dialog.rowOf(name);
    if (!row)
        return QStringLiteral("none");
    const QImage icon = row->iconLabel()->pixmap(Qt::ReturnByValue).toImage();
    if (row->iconLabel()->movie())
        return QStringLiteral("running");
    if (icon == QPixmap(QStringLiteral(":/POS/Resource/ok.png")).toImage())
        return QStringLiteral("tick");
    if (icon == QPixmap(QStringLiteral(":/POS/Resource/X.png")).toImage())
        return QStringLiteral("cross");
    return QStringLiteral("other");
}

bool runIsOver(const POS_Dlg_Sync &dialog)
{
    return !dialog.findChild<QPushButton *>(QStringLiteral("btn_yes"))->isHidden();
}

} // namespace

class TestSyncDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<SyncStorage> m_storage;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeCatalogue> m_catalogue;

    void setRecord(const PosDetail &record) { POS_App::instance()->setPosDetail(record); }

    // Builds the window and lets it run until its confirm button shows.
    std::unique_ptr<POS_Dlg_Sync> runToEnd()
    {
        auto dialog = std::make_unique<POS_Dlg_Sync>();
        if (!QTest::qWaitFor([&] { return runIsOver(*dialog); }, RUN_LIMIT_MS))
            qWarning("the run did not end");
        return dialog;
    }

    // Some goods rows as an earlier run stored them.
    void seedGoods(int count)
    {
        for (int id = 1; id <= count; ++id)
            QVERIFY(m_storage->probe->run(
                QStringLiteral("INSERT INTO POS_ITEM (ID, NAME) VALUES (%1, '旧')").arg(id)));
    }

    // Holds back the reply of goods page `late` for 400 ms; the flag tells whether page `early`
    // was answered before it (its request came before page `late`'s, or while that reply was
    // held back).
    std::shared_ptr<bool> holdBackPage(int late, int early)
    {
        auto answeredBefore = std::make_shared<bool>(false);
        auto lateSeen = std::make_shared<bool>(false);
        connect(m_cloud.get(), &FakeCloud::requestReceived, this,
            [this, late, early, answeredBefore, lateSeen](const QString &method) {
                if (method != FakeCatalogue::GOODS_METHOD)
                    return;
                const int page = m_cloud->lastRequest(method).param("pageNumber").toInt();
                if (page == late) {
                    *lateSeen = true;
                    m_cloud->delayReply(FakeCatalogue::GOODS_METHOD, 400, 1);
                } else if (page == early) {
                    *answeredBefore = !*lateSeen || m_cloud->delayedRepliesPending() == 1;
                }
            });
        return answeredBefore;
    }

    // Runs exec() with an action that starts inside it once `ready` holds.
    int execWith(POS_Dlg_Sync &dialog, std::function<bool()> ready, std::function<void()> action)
    {
        auto *poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [poll, ready, action] {
            if (!ready())
                return;
            poll->stop();
            action();
        });
        poll->start(5);
        return dialog.exec();
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_storage.reset(new SyncStorage);
        QVERIFY(m_storage->ok());
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_catalogue.reset(new FakeCatalogue(*m_cloud));
        scriptNetworkTest(50);
        setRecord(FakeCatalogue::terminalRecord("2"));
    }
    void cleanup()
    {
        GoodsDownload::setBatchLimits(0, 0);
        APITest::setTryFunction(nullptr);
        m_catalogue.reset();
        m_cloud.reset();
        m_storage.reset();
    }

    void whereTheRunStarts_data()
    {
        QTest::addColumn<QJsonObject>("saved");
        QTest::addColumn<bool>("oldGoodsKept");
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<QString>("lastStoredPage");
        QTest::addColumn<int>("newGoods");

        const QJsonObject resume { { "dataVersion", "2" }, { "pageNumber", "3" },
            { "pageSize", "200" }, { "totalCount", "1000" } };
        QJsonObject otherVersion = resume;
        otherVersion.insert("dataVersion", "1");
        QJsonObject complete = resume;
        complete.insert("pageNumber", "5");

        QTest::newRow("fresh") << QJsonObject() << false << Pages { 1, 2, 3, 4, 5 } << "5" << 1000;
        QTest::newRow("resume after page 3") << resume << true << Pages { 4, 5 } << "5" << 400;
        QTest::newRow("new data version")
            << otherVersion << false << Pages { 1, 2, 3, 4, 5 } << "5" << 1000;
        // The previous run had stored everything; its next page is empty and ends the goods.
        QTest::newRow("resume of a complete run") << complete << true << Pages { 6 } << "6" << 0;
    }
    void whereTheRunStarts()
    {
        QFETCH(QJsonObject, saved);
        QFETCH(bool, oldGoodsKept);
        QFETCH(Pages, pages);
        QFETCH(QString, lastStoredPage);
        QFETCH(int, newGoods);
        seedGoods(3);
        if (!saved.isEmpty())
            m_storage->saveRow("sync_item", jsonToString(saved));
        m_catalogue->setGoodsCount(1000);

        const auto dialog = runToEnd();
        QCOMPARE(m_catalogue->pagesAsked(), pages);
        QCOMPARE(
            m_cloud->lastRequest(FakeCatalogue::GOODS_METHOD).param("shopId"), QString("3001"));
        QCOMPARE(m_storage->count("POS_ITEM WHERE NAME = '旧'"), oldGoodsKept ? 3 : 0);
        QCOMPARE(m_storage->count("POS_ITEM WHERE NAME <> '旧'"), newGoods);
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->settingRow("sync_item"),
            QJsonObject({ { "dataVersion", "2" }, { "pageNumber", lastStoredPage },
                { "pageSize", "200" }, { "totalCount", "1000" } }));
    }

    void pageSequence_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<QJsonValue>("totalCount");
        QTest::addColumn<bool>("oddTypes");
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<QString>("savedTotal");
        QTest::addColumn<int>("stored");

        QTest::newRow("450") << 450 << QJsonValue(450) << false << Pages { 1, 2, 3 } << "450"
                             << 450;
        QTest::newRow("400") << 400 << QJsonValue(400) << false << Pages { 1, 2 } << "400" << 400;
        QTest::newRow("absent") << 450 << QJsonValue(QJsonValue::Undefined) << false << Pages { 1 }
                                << "0" << 200;
        QTest::newRow("given as text")
            << 450 << QJsonValue("450") << false << Pages { 1 } << "0" << 200;
        // Their ids are numbers, not id texts: none is stored, none as a row of zeros either.
        QTest::newRow("odd-typed goods") << 3 << QJsonValue(3) << true << Pages { 1 } << "3" << 0;
    }
    void pageSequence()
    {
        QFETCH(int, goods);
        QFETCH(QJsonValue, totalCount);
        QFETCH(bool, oddTypes);
        QFETCH(Pages, pages);
        QFETCH(QString, savedTotal);
        QFETCH(int, stored);
        m_catalogue->setGoodsCount(goods);
        m_catalogue->setOddTypes(oddTypes);
        if (totalCount.isUndefined())
            m_catalogue->omitTotalCount();
        else
            m_catalogue->setTotalCount(totalCount);

        const auto dialog = runToEnd();
        QCOMPARE(m_catalogue->pagesAsked(), pages);
        for (const FakeCloud::Request &request : m_cloud->requests(FakeCatalogue::GOODS_METHOD)) {
            QCOMPARE(request.param("pageSize"), QString("200"));
            QVERIFY(!request.hasParam("dataVersion"));
        }
        QCOMPARE(m_storage->count("POS_ITEM"), stored);
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->settingRow("sync_item").value("totalCount").toString(), savedTotal);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(),
            QString::number(pages.last()));
        QCOMPARE(dialog->queuedTasks(), 0);
    }

    void aFailedPageEndsTheGoods()
    {
        m_storage->saveProgress("2", 1, 450);
        m_catalogue->setGoodsCount(450);
        m_catalogue->failPage(3);

        const auto dialog = runToEnd();
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 2, 3 }));
        QCOMPARE(rowState(*dialog, TEST_ROW), QString("tick"));
        QCOMPARE(rowState(*dialog, CATEGORY_ROW), QString("tick"));
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("2"));
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        // Nothing more is asked for later.
        QTest::qWait(100);
        QCOMPARE(m_catalogue->pagesAsked().size(), 2);
    }

    // Several pages are on their way at once, and the replies are stored in the order the pages
    // were asked, whatever order they come in. Page 2 answers late, after pages 3 and 4; the run's
    // connection notes the goods in the order it stores them.
    void pagesAnsweredOutOfOrderAreStoredInOrder()
    {
        m_catalogue->setGoodsCount(1000);
        const auto answeredBefore = holdBackPage(2, 3);
        const auto noted = noteStoredGoods();

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        // Page 3 was answered while page 2's reply was held back.
        QVERIFY(*answeredBefore);
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1, 2, 3, 4, 5 }));
        QVector<qint64> expected;
        for (int n = 1; n <= 1000; ++n)
            expected.append(FakeCatalogue::generatedGood(n).value("id").toString().toLongLong());
        QCOMPARE(noted->ids(), expected);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("5"));
    }

    // A page that fails in the middle of the pages on their way ends the goods: the pages before
    // it are stored, and none after it, not even one whose reply came before the failure.
    void aFailedPageAmongThoseOnTheirWayStoresNothingAfterIt()
    {
        m_storage->saveProgress("2", 1, 1000);
        m_catalogue->setGoodsCount(1000);
        m_catalogue->failPage(3);
        const auto answeredBefore = holdBackPage(3, 4);
        const auto noted = noteStoredGoods();

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QVERIFY(*answeredBefore);
        // Pages 4 and 5 were on their way with page 3 (page 5 asked once page 2 was read).
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 2, 3, 4, 5 }));
        QCOMPARE(noted->ids().size(), 200);
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QCOMPARE(m_storage->count("POS_ITEM WHERE ID > 10400"), 0);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("2"));
        // Nothing more is asked for later.
        QTest::qWait(100);
        QCOMPARE(m_catalogue->pagesAsked().size(), 4);
    }

    // No more than PAGES_IN_FLIGHT page requests are on their way at once, and more than one is.
    void pageRequestsInFlightAreLimited()
    {
        m_catalogue->setGoodsCount(3000);
        m_cloud->delayReply(FakeCatalogue::GOODS_METHOD, 40);
        int most = 0;
        connect(m_cloud.get(), &FakeCloud::requestReceived, this, [&](const QString &method) {
            // Every goods reply is held back: those pending and this one are on their way.
            if (method == FakeCatalogue::GOODS_METHOD)
                most = qMax(most, m_cloud->delayedRepliesPending() + 1);
        });

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->count("POS_ITEM"), 3000);
        QCOMPARE(m_catalogue->pagesAsked().size(), 15);
        QVERIFY2(
            most >= 2 && most <= GoodsDownload::PAGES_IN_FLIGHT, qPrintable(QString::number(most)));
    }

    // A reply without the list the call brings is no empty catalogue: the run fails, the stored
    // goods, categories and progress stay as they were, and the log says why.
    void aReplyWithoutItsListFails_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("logged");
        QTest::newRow("goods page {}") << FakeCatalogue::GOODS_METHOD << QJsonObject() << GOODS_ROW
                                       << "第2页的回复没有商品列表";
        QTest::newRow("goods page with only a count")
            << FakeCatalogue::GOODS_METHOD << QJsonObject { { "totalCount", 450 } } << GOODS_ROW
            << "第2页的回复没有商品列表";
        QTest::newRow("goods page with a list of another type")
            << FakeCatalogue::GOODS_METHOD
            << QJsonObject { { "totalCount", 450 }, { "result", QJsonObject() } } << GOODS_ROW
            << "第2页的回复没有商品列表";
        QTest::newRow("categories {}") << FakeCatalogue::CATEGORY_METHOD << QJsonObject()
                                       << CATEGORY_ROW << "回复没有类别列表";
        QTest::newRow("categories without the links")
            << FakeCatalogue::CATEGORY_METHOD
            << QJsonObject { { "categoryRetailList", QJsonArray() } } << CATEGORY_ROW
            << "回复没有类别列表";
    }
    void aReplyWithoutItsListFails()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, row);
        QFETCH(QString, logged);
        QVERIFY(m_storage->probe->run("INSERT INTO POS_CATEGORY (ID, NAME) VALUES (1, '旧')"));
        QVERIFY(m_storage->probe->run(
            "INSERT INTO POS_ITEM_CATEGORY (ID, ITEM_ID, CATEGORY_ID) VALUES (1, 2, 1)"));
        m_storage->saveProgress("2", 1, 450);
        seedGoods(3);
        m_catalogue->setGoodsCount(450);
        if (method == FakeCatalogue::GOODS_METHOD) {
            const FakeCatalogue *catalogue = m_catalogue.get();
            m_cloud->setHandler(method, [catalogue, reply](const FakeCloud::Request &request) {
                const int page = request.param("pageNumber").toInt();
                if (page == 2)
                    return QJsonValue(reply);
                return QJsonValue(
                    QJsonObject { { "result", catalogue->page(page) }, { "totalCount", 450 } });
            });
        } else {
            m_cloud->setHandler(method, [reply](const FakeCloud::Request &) { return reply; });
        }

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, row), QString("cross"));
        QVERIFY(m_storage->dir.logBytes().contains(logged.toUtf8()));
        if (method == FakeCatalogue::GOODS_METHOD) {
            // Page 3 may have been asked for meanwhile; nothing after the failed page is stored.
            QCOMPARE(
                m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("1"));
            QCOMPARE(m_storage->count("POS_ITEM WHERE NAME = '旧'"), 3);
            QCOMPARE(m_storage->count("POS_ITEM WHERE NAME <> '旧'"), 0);
            QCOMPARE(m_storage->count("POS_CATEGORY"), m_catalogue->categories().size());
        } else {
            QCOMPARE(
                m_storage->probe->column("SELECT NAME FROM POS_CATEGORY"), QStringList({ "旧" }));
            QCOMPARE(m_storage->count("POS_ITEM_CATEGORY"), 1);
            // The goods go on as after any failed category call: pages 2 and 3.
            QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
            QCOMPARE(m_storage->count("POS_ITEM WHERE NAME <> '旧'"), 250);
        }
    }

    // The next page is on its way while a page waits for its pictures: the download does not
    // wait for one answer before asking the next question.
    void theNextPageIsAskedWhileAPageWaits()
    {
        m_catalogue->setGoodsCount(450);
        m_catalogue->setPictureEvery(2);
        m_cloud->delayReply(FakeCatalogue::PICTURE_METHOD, 1500, 1);
        POS_Dlg_Sync dialog;
        // Page 1 waits for its picture paths, not yet stored; page 2 was asked for meanwhile.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_catalogue->pagesAsked().size() >= 2
                    && m_cloud->delayedRepliesPending() == 1;
            },
            5000));
        QCOMPARE(m_storage->count("POS_ITEM"), 0);
        QVERIFY(QTest::qWaitFor([&] { return runIsOver(dialog); }, RUN_LIMIT_MS));
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1, 2, 3 }));
        QCOMPARE(rowState(dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->count("POS_ITEM"), 450);
        QCOMPARE(m_storage->count("POS_ITEM WHERE PICTURE_URL IS NOT NULL"), 225);
    }

    // Pages share a transaction, each with its progress: five pages in batches of two are three
    // commits of goods, and the progress names the last page.
    void pagesShareATransaction()
    {
        GoodsDownload::setBatchLimits(2, 60000);
        m_storage->saveProgress("2", 0, 1000);
        auto commits = std::make_shared<std::atomic<int>>(0);
        GoodsSync::setConnectionHook([commits](SqlConnection &db) {
            sqlite3_commit_hook(
                db.handle(),
                [](void *count) {
                    ++*static_cast<std::atomic<int> *>(count);
                    return 0;
                },
                commits.get());
        });
        m_catalogue->setGoodsCount(1000);
        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1, 2, 3, 4, 5 }));
        QCOMPARE(m_storage->count("POS_ITEM"), 1000);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("5"));
        // The categories, the goods in three batches, then the terminal record of the finished
        // run, written on the run's connection too.
        QTRY_COMPARE(commits->load(), 1 + 3 + 1);
    }

    // The run hands the search texts of what it stored to the sales screen: right after it, the
    // first search looks through them, with no worker left to read them first (the pool is held),
    // and finds a good the run has just stored.
    void theSearchTakesOverTheRunsTexts()
    {
        for (int id = 1; id <= 3; ++id)
            QVERIFY(m_storage->probe->run(
                QStringLiteral("INSERT INTO POS_ITEM (ID, NUMBER) VALUES (%1, 'OLD%1')").arg(id)));
        m_catalogue->setGoodsCount(450);
        const PoolBlocker blocked;
        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QVERIFY(isGoodsSearchReady());
        const QString number = FakeCatalogue::generatedGood(450).value("number").toString();
        const QJsonArray rows = searchItemsByText(number.right(5), 10);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("NUMBER").toString(), number);
        // The goods the fresh start deleted are gone from the search too.
        QVERIFY(searchItemsByText(QStringLiteral("OLD"), 10).isEmpty());
    }

    // A reply whose count is never reached must not ask for pages without end: a page with no
    // goods, or with none the run has not stored yet, ends the goods as failed, and the progress
    // stays at the last page that brought goods.
    void aPageWithoutNewGoodsEndsTheRun_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("endingPage");
        QTest::addColumn<QString>("lastStoredPage");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty page") << false << 3 << "2" << 250;
        QTest::newRow("the same page again") << true << 2 << "1" << 200;
    }
    void aPageWithoutNewGoodsEndsTheRun()
    {
        QFETCH(bool, repeat);
        QFETCH(int, endingPage);
        QFETCH(QString, lastStoredPage);
        QFETCH(int, stored);
        m_catalogue->setGoodsCount(250);
        m_catalogue->setTotalCount(2000000);
        if (repeat)
            m_catalogue->repeatFirstPage();

        const auto dialog = runToEnd();
        QVERIFY(runIsOver(*dialog));
        // The pages from the first on, up to the one that ended the run and those already on
        // their way with it; nothing more, then or later.
        QTest::qWait(100);
        const Pages asked = m_catalogue->pagesAsked();
        QVERIFY2(asked.size() >= endingPage
                && asked.size() < endingPage + GoodsDownload::PAGES_IN_FLIGHT,
            qPrintable(QString::number(asked.size())));
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(asked.at(i), i + 1);
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QCOMPARE(m_storage->count("POS_ITEM"), stored);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), lastStoredPage);
        QVERIFY(m_storage->dir.logBytes().contains("没有新的商品"));
    }

    // Goods without a usable id are left out and logged; the rest of the page is stored.
    void goodsWithoutIdAreSkipped()
    {
        QVector<QJsonObject> goods;
        for (int n = 1; n <= 4; ++n)
            goods.append(FakeCatalogue::generatedGood(n));
        goods[1].insert("id", "");
        goods[2].remove("id");
        m_catalogue->setGoods(goods);

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->probe->column("SELECT ID FROM POS_ITEM ORDER BY ID"),
            QStringList({ "10001", "10004" }));
        QVERIFY(m_storage->dir.logBytes().contains("第1页跳过2个无效商品"));
    }

    // The run writes on one connection: its fresh start, its categories and every page.
    void aRunOpensOneConnection()
    {
        int connections = 0;
        GoodsSync::setConnectionHook([&connections](SqlConnection &) { ++connections; });
        m_catalogue->setGoodsCount(450);
        const auto dialog = runToEnd();
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1, 2, 3 }));
        QCOMPARE(m_storage->count("POS_ITEM"), 450);
        QCOMPARE(connections, 1);
    }

    // A picture whose lookup failed for its page is filled in by a later page that shows it.
    void aFailedPictureLookupHealsLater()
    {
        QVector<QJsonObject> goods;
        for (int n = 1; n <= 250; ++n)
            goods.append(FakeCatalogue::generatedGood(n));
        goods[0].insert("pictureId", "900");
        goods[220].insert("pictureId", "900");
        m_catalogue->setGoods(goods);
        m_cloud->failWithErrors(FakeCatalogue::PICTURE_METHOD, "图片服务不可用", 1);

        const auto dialog = runToEnd();
        QCOMPARE(m_catalogue->pictureRequests(), (QList<QStringList> { { "900" }, { "900" } }));
        QCOMPARE(m_storage->probe->column(
                     "SELECT ID || '|' || PICTURE_URL FROM POS_ITEM WHERE PICTURE_ID = 900"),
            QStringList({ "10001|" + m_cloud->baseUrl() + "/pics/900.png",
                "10221|" + m_cloud->baseUrl() + "/pics/900.png" }));
    }

    // A store that fails is marked on its row; the window goes on and nothing is half-stored.
    void aFailedStoreIsATaskFailure()
    {
        m_storage->saveProgress("2", 3, 1000);
        seedGoods(3);
        m_catalogue->setGoodsCount(1000);
        failWriterCommits();

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, CATEGORY_ROW), QString("cross"));
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        // Page 5 is asked for while page 4 is stored; the batch holding both fails at its commit.
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 4, 5 }));
        QCOMPARE(m_storage->count("POS_ITEM"), 3);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("3"));
        QVERIFY(m_storage->dir.logBytes().contains("保存零售物品失败"));
        QVERIFY(m_storage->dir.logBytes().contains("保存零售类别失败"));
    }

    // A page whose write fails ends the goods, and no page after it is written, not even one that
    // was read and handed on while the failing page was being stored: the progress names the page
    // before it, and no good of a later page is stored.
    void noPageIsStoredAfterAFailedOne()
    {
        GoodsDownload::setBatchLimits(1, 60000);
        m_catalogue->setGoodsCount(1000);
        // The first good of page 2 takes a while, then fails as a broken disk would (not as a
        // refused row); page 3 comes meanwhile.
        auto triggerMade = std::make_shared<std::atomic<int>>(-1);
        GoodsSync::setConnectionHook([triggerMade](SqlConnection &db) {
            sqlite3_create_function(
                db.handle(), "broken_write", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context *context, int, sqlite3_value **) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    sqlite3_result_error(context, "disk gone", -1);
                },
                nullptr, nullptr);
            *triggerMade = sqlite3_exec(db.handle(),
                "CREATE TEMP TRIGGER broken BEFORE INSERT ON POS_ITEM WHEN NEW.ID = 10201 "
                "BEGIN SELECT broken_write(); END",
                nullptr, nullptr, nullptr);
        });

        const auto dialog = runToEnd();
        QCOMPARE(triggerMade->load(), SQLITE_OK);
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QVERIFY(m_catalogue->pagesAsked().contains(3));
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("1"));
        QCOMPARE(m_storage->count("POS_ITEM"), 200);
        QCOMPARE(m_storage->count("POS_ITEM WHERE ID > 10200"), 0);
        QVERIFY(m_storage->dir.logBytes().contains("disk gone"));
    }

    void aFailedFreshStartWritesNoGoods()
    {
        seedGoods(3);
        m_catalogue->setGoodsCount(10);
        failWriterCommits();

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QVERIFY(m_catalogue->pagesAsked().isEmpty());
        QCOMPARE(m_storage->count("POS_ITEM"), 3);
    }

    // A new data version empties the goods; when its pages then fail, the progress of the old
    // version must not make the next login take the empty catalogue for complete.
    void aFailedNewVersionIsNotSkippedNextTime()
    {
        const PosDetail old = FakeCatalogue::terminalRecord("1");
        m_storage->saveRow("posDetail", old.toJsonText());
        m_storage->saveProgress("1", 3, 450);
        seedGoods(3);
        const PosDetail fresh = FakeCatalogue::terminalRecord("2");
        QVERIFY(!GoodsSync::canSkipItemSync(fresh));
        setRecord(fresh);
        m_catalogue->setGoodsCount(450);
        m_catalogue->failPage(1);

        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("cross"));
        QCOMPARE(m_storage->count("POS_ITEM"), 0);
        QTRY_COMPARE(m_storage->settingRow("posDetail"), fresh.toJsonObject());
        QCOMPARE(m_storage->count("POS_SETTING WHERE KEY = 'sync_item'"), 0);
        QVERIFY(!GoodsSync::canSkipItemSync(fresh));

        // The next run starts afresh and, once complete, lets the login skip.
        m_catalogue.reset(new FakeCatalogue(*m_cloud, 450));
        m_cloud->clearRequests();
        const auto again = runToEnd();
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1, 2, 3 }));
        QVERIFY(GoodsSync::canSkipItemSync(fresh));
    }

    void results_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("completeRecord");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("posDetailWritten");

        QTest::newRow("confirm, complete record") << "btn_yes" << true << 1 << true;
        QTest::newRow("confirm, no shop account") << "btn_yes" << false << 0 << false;
        QTest::newRow("close after the run") << "btn_close" << false << 1 << false;
        QTest::newRow("close mid-run") << "btn_close mid-run" << true << 1 << false;
        QTest::newRow("Enter mid-run") << "Enter mid-run" << true << 1 << false;
        QTest::newRow("Escape mid-run") << "Escape mid-run" << true << 0 << false;
    }
    void results()
    {
        QFETCH(QString, action);
        QFETCH(bool, completeRecord);
        QFETCH(int, result);
        QFETCH(bool, posDetailWritten);
        m_storage->saveRow("posDetail", R"({"old":true})");
        QJsonObject record = FakeCatalogue::terminalRecord("2").toJsonObject();
        if (!completeRecord)
            record.remove("shopAccountList");
        setRecord(PosDetail(record));
        m_catalogue->setGoodsCount(450);
        const bool midRun = action.endsWith("mid-run");
        if (midRun)
            m_catalogue->slowPages(4096, 20);

        POS_Dlg_Sync dialog;
        const auto ready
            = [&] { return midRun ? !m_catalogue->pagesAsked().isEmpty() : runIsOver(dialog); };
        const int answer = execWith(dialog, ready, [&] {
            if (action.startsWith("btn_"))
                QTest::mouseClick(
                    dialog.findChild<QPushButton *>(action.section(' ', 0, 0)), Qt::LeftButton);
            else
                QTest::keyClick(
                    &dialog, action.startsWith("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        });
        QCOMPARE(answer, result);
        const QJsonObject oldRecord { { "old", true } };
        QCOMPARE(m_storage->settingRow("posDetail"), posDetailWritten ? record : oldRecord);
        if (midRun) {
            QTest::qWait(300);
            QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1 }));
            QCOMPARE(m_storage->count("POS_ITEM"), 0);
        }
    }

    void networkGrade_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer")
            << 0 << "与服务器通信<font color ='red'>异常</font>, 请稍后再试！";
        QTest::newRow("300 ms") << 300 << "与服务器通信<font color ='green'>良好</font>";
        QTest::newRow("301 ms") << 301
                                << "与服务器通信<font color ='red'>不稳定</font>, 建议稍后再更新";
    }
    void networkGrade()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        scriptNetworkTest(ms);
        m_catalogue->setGoodsCount(1);
        const auto dialog = runToEnd();
        QCOMPARE(dialog->rowOf(TEST_ROW)->nameLabel()->text(), text);
        QCOMPARE(rowState(*dialog, TEST_ROW), QString("tick"));
        QCOMPARE(m_cloud->requests(FakeCatalogue::CATEGORY_METHOD).size(), 1);
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
    }

    void categoryFailure()
    {
        QVERIFY(m_storage->probe->run("INSERT INTO POS_CATEGORY (ID, NAME) VALUES (1, '旧')"));
        m_cloud->failWithErrors(FakeCatalogue::CATEGORY_METHOD, "类别服务不可用");
        m_catalogue->setGoodsCount(5);
        const auto dialog = runToEnd();
        QCOMPARE(rowState(*dialog, CATEGORY_ROW), QString("cross"));
        QCOMPARE(rowState(*dialog, GOODS_ROW), QString("tick"));
        QCOMPARE(m_storage->probe->column("SELECT NAME FROM POS_CATEGORY"), QStringList({ "旧" }));
        QVERIFY(m_storage->dir.logBytes().contains("POS_Dlg_Sync"));
        QVERIFY(m_storage->dir.logBytes().contains("查询零售类别失败:类别服务不可用"));
        QVERIFY(m_storage->dir.logBytes().contains("api.pos.inventory.itemForRetail.find"));

        m_cloud->clearFailures();
        const auto again = runToEnd();
        QCOMPARE(rowState(*again, CATEGORY_ROW), QString("tick"));
        QCOMPARE(m_storage->count("POS_CATEGORY"), m_catalogue->categories().size());
        QCOMPARE(m_storage->count("POS_ITEM_CATEGORY"), m_catalogue->links().size());
    }

    void receiptQrPicture()
    {
        const QString path = GoodsSync::receiptQrPicturePath();
        m_catalogue->setGoodsCount(1);
        setRecord(FakeCatalogue::terminalRecord("2", m_catalogue->qrPictureUrl()));
        QFile::remove(path);
        {
            POS_Dlg_Sync dialog;
            // Asked for while the window is built; the window does not wait for it.
            QVERIFY(!QFile::exists(path));
            QTRY_COMPARE(QImage(path).size(), QSize(42, 42));
        }
        m_cloud->failWithHttpStatus(FakeCatalogue::QR_PICTURE_PATH, 404);
        QFile::remove(path);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            POS_Dlg_Sync dialog;
            // The refused download has been answered before the window goes.
            QTRY_COMPARE(m_cloud->requests(FakeCatalogue::QR_PICTURE_PATH).size(), 2);
            QTest::qWait(200);
        }
        QCOMPARE(m_cloud->requests(FakeCatalogue::QR_PICTURE_PATH).size(), 2);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // The goods row shows how far the download will be once the page in transit is stored;
    // nothing while the count is unknown.
    void goodsPercentage()
    {
        m_catalogue->setGoodsCount(1000);
        m_catalogue->slowPages(8192, 30);
        POS_Dlg_Sync dialog;
        QVERIFY(QTest::qWaitFor([&] { return m_catalogue->pagesAsked().size() == 1; }, 5000));
        QTRY_COMPARE(dialog.rowOf(GOODS_ROW)->statusLabel()->text(), QString("同步中"));
        QTRY_COMPARE_WITH_TIMEOUT(
            dialog.rowOf(GOODS_ROW)->statusLabel()->text(), QString("40%"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(
            dialog.rowOf(GOODS_ROW)->statusLabel()->text(), QString("100%"), 10000);
        QVERIFY(QTest::qWaitFor([&] { return runIsOver(dialog); }, RUN_LIMIT_MS));
        QCOMPARE(dialog.rowOf(GOODS_ROW)->statusLabel()->text(), QString());
    }

    // Each page asks for the paths of its own pictures once; paths are stored as they stand.
    void pictures()
    {
        m_catalogue->setGoodsCount(450);
        m_catalogue->setPictureEvery(3);
        m_catalogue->setPicturePath(
            [](const QString &id) { return QStringLiteral("http://pics/it's %1.png").arg(id); });
        const auto dialog = runToEnd();
        const QList<QStringList> requests = m_catalogue->pictureRequests();
        QCOMPARE(requests.size(), 3);
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(requests.at(page - 1),
                GoodsSync::pictureIdsOf(FakeCatalogue::generatedPage(page, 450, 3)));
        QCOMPARE(m_storage->count("POS_ITEM WHERE PICTURE_URL IS NOT NULL"), 150);
        QCOMPARE(m_storage->probe->text("SELECT PICTURE_URL FROM POS_ITEM WHERE ID = 10003"),
            QString("http://pics/it's 50003.png"));
    }

    void closeWhileTheNetworkTestRuns()
    {
        const auto tries = scriptNetworkTest(50, 200);
        int triesAtClose = 0;
        {
            POS_Dlg_Sync dialog;
            QTRY_VERIFY(*tries >= 1); // a try is in flight
            triesAtClose = *tries;
            QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
            QCOMPARE(dialog.result(), 1);
        }
        // The thread stopped after the try in flight (one more may have begun as the window
        // closed) and was waited for; the whole test would have made ten.
        QVERIFY2(*tries <= triesAtClose + 1,
            qPrintable(QStringLiteral("%1 tries, %2 at close").arg(*tries).arg(triesAtClose)));
        QVERIFY(*tries < 10);
        QTest::qWait(100);
        QVERIFY(m_cloud->requests(FakeCatalogue::CATEGORY_METHOD).isEmpty());
    }

    void closeWhileAPageArrives()
    {
        m_catalogue->setGoodsCount(450);
        m_catalogue->slowPages(2048, 30);
        {
            POS_Dlg_Sync dialog;
            QVERIFY(QTest::qWaitFor([&] { return !m_catalogue->pagesAsked().isEmpty(); }, 5000));
            QTest::qWait(50);
            dialog.done(1);
        }
        QTest::qWait(400);
        QCOMPARE(m_catalogue->pagesAsked(), (Pages { 1 }));
        QCOMPARE(m_storage->count("POS_ITEM"), 0);
        QVERIFY(m_storage->settingRow("sync_item").isEmpty());
    }

    // Closed while the page's pictures are looked up: the window ends at once and the page is
    // not stored, so the next run asks for it again.
    void closeDuringThePictureLookup()
    {
        m_storage->saveProgress("2", 1, 450);
        m_catalogue->setGoodsCount(450);
        m_catalogue->setPictureEvery(2);
        m_cloud->delayReply(FakeCatalogue::PICTURE_METHOD, 5000);
        POS_Dlg_Sync dialog;
        const int answer = execWith(
            dialog, [&] { return !m_catalogue->pictureRequests().isEmpty(); },
            [&] {
                QTest::mouseClick(dialog.findChild<QPushButton *>("btn_close"), Qt::LeftButton);
            });
        QCOMPARE(answer, 1);
        // The window did not wait for the picture paths: their reply is still held back.
        QVERIFY(m_cloud->delayedRepliesPending() >= 1);
        QCOMPARE(m_storage->count("POS_ITEM"), 0);
        QCOMPARE(m_storage->settingRow("sync_item").value("pageNumber").toString(), QString("1"));
        // Page 3, the last, may have been asked for while page 2's pictures were looked up.
        QCOMPARE(m_catalogue->pagesAsked().value(0), 2);
        QVERIFY(m_catalogue->pagesAsked().size() <= 2);
    }

    // The runnable fake cloud's demo shop feeds a whole run.
    void demoShop()
    {
        QString error;
        QVERIFY2(
            m_cloud->loadFolder(POS_SOURCE_DIR "/tools/fakecloud/demo", &error), qPrintable(error));
        const auto dialog = runToEnd();
        for (const QString &row : { TEST_ROW, CATEGORY_ROW, GOODS_ROW })
            QCOMPARE(rowState(*dialog, row), QString("tick"));
        // The picture addresses name the port this cloud serves, whichever it is.
        const QString pictures = m_cloud->baseUrl() + "/pics/";
        QCOMPARE(m_storage->probe->column("SELECT NAME || '|' || PY || '|' || PICTURE_URL FROM "
                                          "POS_ITEM ORDER BY ID"),
            QStringList({ "矿泉水|KQS|" + pictures + "8801.png", "绿茶|LC|" + pictures + "8802.png",
                "薯片|SP|" + pictures + "8803.png" }));
        QCOMPARE(m_storage->count("POS_CATEGORY"), 2);
        QCOMPARE(m_storage->count("POS_ITEM_CATEGORY"), 3);
    }

    void rowLayout()
    {
        m_catalogue->setGoodsCount(1);
        m_catalogue->slowPages(64, 50);
        POS_Dlg_Sync dialog;
        QCOMPARE(dialog.size(), QSize(571, 700));
        QCOMPARE(dialog.windowFlags() & (Qt::SubWindow | Qt::FramelessWindowHint),
            Qt::SubWindow | Qt::FramelessWindowHint);
        QVERIFY(QTest::qWaitFor([&] { return dialog.rowOf(GOODS_ROW) != nullptr; }, 5000));
        const SyncItemWidget *row = dialog.rowOf(GOODS_ROW);
        QCOMPARE(row->size(), QSize(400, 50));
        QCOMPARE(row->iconLabel()->geometry(), QRect(362, 0, 28, 50));
        const int ws = row->statusLabel()->width();
        QCOMPARE(row->statusLabel()->geometry(), QRect(400 - ws - 48, 0, ws, 50));
        QCOMPARE(row->nameLabel()->geometry(), QRect(10, 0, 400 - 28 - ws - 1 - 10, 50));
        QVERIFY(row->nameLabel()->text().startsWith(GOODS_ROW));
        // While it runs, 0 to 5 stops cycle behind the name.
        QTRY_VERIFY(row->nameLabel()->text().endsWith(QStringLiteral("。")));
        QVERIFY(QTest::qWaitFor([&] { return runIsOver(dialog); }, RUN_LIMIT_MS));
        QCOMPARE(row->nameLabel()->text(), GOODS_ROW);
        QCOMPARE(dialog.findChildren<SyncItemWidget *>().size(), 3);
    }
};

POS_TEST_APP_MAIN(TestSyncDialog)

#include "tst_syncdialog.moc"
