// The shop's clerk list from the fake cloud: which clerks are kept, and the two messages of a
// failed or empty answer with their log lines.
#include "core/helpers.h"
#include "dialogs/clerklist.h"
#include "dialogwatch.h"
#include "records/LoginRecords.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QtTest>

namespace {

// The cloud method the list is fetched through; the fake cloud answers it with m_reply.
const QString clerkMethod = QStringLiteral("api.pos.humanresource.clerk.find");

// Critical messages caught during a test; a plain global because a Qt message handler is a bare
// function pointer and cannot reach the test object.
QStringList criticalLines;
// Keeps critical messages only and drops all others, without passing them on to the previous
// handler.
void captureCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticalLines << message;
}

// An Undefined value leaves the key out, so a row can tell a missing id or name from an empty or
// null one; every clerk built here is a salesman.
QJsonObject clerk(const QJsonValue &userId, const QJsonValue &userName)
{
    QJsonObject object { { "isSalesman", true } };
    if (!userId.isUndefined())
        object.insert("userId", userId);
    if (!userName.isUndefined())
        object.insert("userName", userName);
    return object;
}

// Shop 31 with pageNumber and pageSize 0; the test checks that pageSize goes out as "0".
ClerkFindRequest shopRequest()
{
    ClerkFindRequest request;
    request.setShopId(QStringLiteral("31"));
    request.params.insert(QStringLiteral("pageNumber"), 0);
    request.params.insert(QStringLiteral("pageSize"), 0);
    return request;
}

QStringList userIds(const QVector<Clerk> &clerks)
{
    QStringList ids;
    for (const Clerk &clerk : clerks)
        ids << clerk.getUserId();
    return ids;
}

} // namespace

// One fake cloud serves all tests. The DialogWatch on the application records each dialog and,
// when no answer is pending, closes it, so a stray message shows in a comparison instead of
// blocking the test.
class TestClerkList : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeCloud m_cloud;
    DialogWatch m_dialogs;
    QJsonObject m_reply; // what the cloud answers
    QtMessageHandler m_previousHandler = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_cloud.start());
        // The handler reads m_reply when each request arrives, so a test only has to set m_reply
        // before calling getClerkList.
        m_cloud.setHandler(clerkMethod, [this](const FakeCloud::Request &) { return m_reply; });
        qApp->installEventFilter(&m_dialogs);
        // The previous handler is kept so that cleanupTestCase can put it back.
        m_previousHandler = qInstallMessageHandler(captureCritical);
    }
    void cleanupTestCase() { qInstallMessageHandler(m_previousHandler); }

    void init()
    {
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_dialogs.shown.clear();
        criticalLines.clear();
    }
    void cleanup() { DialogDriver::reset(); }

    // Only clerks with a string id and a non-empty string name are kept, in order. In the second
    // row the number id 4, the empty name, the bare string "6" and the missing id all drop out,
    // leaving "7"; the third row drops every clerk, yet an empty list here shows no message.
    void keepsClerksWithIdAndName_data()
    {
        QTest::addColumn<QJsonArray>("result");
        QTest::addColumn<QStringList>("expected");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("second lacks a name") << QJsonArray { clerk("1", "甲"), clerk("2", absent),
            clerk("3", "丙") } << QStringList { "1", "3" };
        QTest::newRow("number id, empty name, not an object") << QJsonArray { clerk(4, "丁"),
            clerk("5", ""), QJsonValue("6"), clerk("7", "庚"), clerk(absent, "辛") }
                                                              << QStringList { "7" };
        QTest::newRow("every clerk skipped, no message")
            << QJsonArray { clerk("", "甲"), clerk("2", QJsonValue::Null) } << QStringList();
    }
    void keepsClerksWithIdAndName()
    {
        QFETCH(QJsonArray, result);
        QFETCH(QStringList, expected);
        m_reply = QJsonObject { { "result", result } };
        const QVector<Clerk> clerks = getClerkList(shopRequest());
        QCOMPARE(userIds(clerks), expected);
        for (const Clerk &clerk : clerks)
            QVERIFY(clerk.getIsSalesman()); // the whole record is kept
        // Skipped clerks raise no dialog and no critical log line.
        QCOMPARE(m_dialogs.shown, QStringList());
        QVERIFY2(criticalLines.isEmpty(), qPrintable(criticalLines.join('\n')));

        const FakeCloud::Request request = m_cloud.lastRequest(clerkMethod);
        QCOMPARE(request.param("shopId"), QStringLiteral("31"));
        QCOMPARE(request.param("pageSize"), QStringLiteral("0"));
        // One request in all, so no retry and no second page is fetched.
        QCOMPARE(m_cloud.requests().size(), 1);
    }

    // No result, an empty array and a result that is not an array all count as an empty shop; a
    // server error, an HTTP error and closing the waiting dialog all count as a failure.
    void reportsFailedAndEmptyAnswers_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("获得导购员列表失败");
        const QString none = QStringLiteral("当前没有导购员");
        QTest::newRow("no result") << "" << QJsonObject { { "total", 0 } } << none;
        QTest::newRow("empty result") << "" << QJsonObject { { "result", QJsonArray() } } << none;
        QTest::newRow("result not a list")
            << "" << QJsonObject { { "result", QJsonObject { { "userId", "1" } } } } << none;
        QTest::newRow("server refuses") << "errors" << QJsonObject() << failed;
        QTest::newRow("network failure") << "http" << QJsonObject() << failed;
        QTest::newRow("wait closed") << "close" << QJsonObject() << failed;
    }
    void reportsFailedAndEmptyAnswers()
    {
        QFETCH(QString, failure);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, message);
        m_reply = reply;
        // The close row delays the reply so that the waiting dialog is still open when the handler
        // scheduled below closes it.
        if (failure == QLatin1String("errors"))
            m_cloud.failWithErrors(clerkMethod, QStringLiteral("店铺不存在"));
        else if (failure == QLatin1String("http"))
            m_cloud.failWithHttpStatus(clerkMethod, 503);
        else if (failure == QLatin1String("close"))
            m_cloud.delayReply(clerkMethod, 3000, 1);

        DialogDriver::AnswerPtr wait;
        if (failure == QLatin1String("close")) {
            // DialogWatch ignores POS_Dlg_Http, so the waiting dialog is answered here: its label
            // text is kept, then its close button is clicked.
            wait = DialogDriver::onModal<POS_Dlg_Http>(
                [](POS_Dlg_Http *dialog, DialogDriver::Answer &answer) {
                    answer.text = dialog->findChild<QLabel *>("lbl_msg")->text();
                    DialogDriver::clickButton(dialog, "btn_close", answer);
                });
        }
        // Scheduled before the call, since getClerkList shows the message while it runs.
        const auto box = DialogDriver::answerMessage();
        QVERIFY(getClerkList(shopRequest()).isEmpty());

        if (wait) {
            QVERIFY2(wait->ok(), qPrintable(wait->failure));
            QCOMPARE(wait->text, QStringLiteral("正在获得导购员列表……"));
        }
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, message);
        QVERIFY(!box->visibleButtons.contains("btn_no"));
        // Only the message is recorded; DialogWatch leaves out the waiting dialog.
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Message" });

        // One log line of its own: the message, ":" and the reply text, after the version and
        // source prefix.
        QStringList own;
        // Only lines that name clerklist.cpp count as the list's own, since other critical lines
        // may be logged during the call.
        for (const QString &line : qAsConst(criticalLines)) {
            if (line.contains("clerklist.cpp:"))
                own << line;
        }
        QCOMPARE(own.size(), 1);
        // Two blanks, one token without blanks, then the file name, a line number and a blank.
        QVERIFY2(own.first().contains(QRegularExpression("^  \\S* clerklist\\.cpp:\\d+ ")),
            qPrintable(own.first()));
        QVERIFY2(own.first().contains(message + ":"), qPrintable(own.first()));
        if (failure == QLatin1String("errors"))
            QVERIFY2(own.first().contains("店铺不存在"), qPrintable(own.first()));
        // For an empty answer the line ends with ":" and the reply as jsonToString writes it, e.g.
        // the reply {"total":0} of the first row.
        if (failure.isEmpty())
            QVERIFY2(own.first().endsWith(":" + jsonToString(reply)), qPrintable(own.first()));
    }
};

POS_TEST_MAIN(TestClerkList)

#include "tst_clerklist.moc"
