// The application object's session state. The test runs inside a POS_App of its own.
#include "core/ids.h"
#include "session/POS_App.h"
#include "storage/storagelinks.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// Returns null when the running application object is not a POS_App, which stateBeforeLogin checks
// with QVERIFY before anything else uses the pointer.
POS_App *application()
{
    return qobject_cast<POS_App *>(QCoreApplication::instance());
}

// Builds a definition from a JSON object holding only an id and a name; the id is a QJsonValue so
// couponIndex can pass it as a string, a number or null.
CouponDefinition definition(const QJsonValue &id, const QString &name)
{
    return CouponDefinition(QJsonObject { { "id", id }, { "name", name } });
}

} // namespace

// Slots run in declaration order against one shared application object, so each slot that changes
// a session value puts it back for the slots after it.
class TestPosApp : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

private slots:
    // Runs first: nothing has touched the session yet.
    void stateBeforeLogin()
    {
        POS_App *app = application();
        QVERIFY(app);
        QCOMPARE(QString::fromLatin1(app->metaObject()->className()), QStringLiteral("POS_App"));
        QCOMPARE(app->getShiftType(), QStringLiteral("NONE"));
        QVERIFY(app->getRights().isEmpty());
        QVERIFY(!app->getDebug());
        // An empty detail serialises as "{}" while its raw text stays empty, so the two are
        // checked separately.
        QCOMPARE(app->getPosDetail().toJsonText(), QStringLiteral("{}"));
        QVERIFY(app->getPosDetail().text.isEmpty());
        QVERIFY(app->getPassport().getUserId().isEmpty());
        QVERIFY(app->getCouponDefinitions().isEmpty());
        // A lookup that finds nothing returns a definition with an empty id rather than failing.
        QVERIFY(app->getCouponDefinition(QStringLiteral("1")).getId().isEmpty());
    }

    // The parts below the screens read the application's session without the application object;
    // a session made beside it (a tool's, a test's) stands in for it while it lives.
    void sessionSeenWithoutTheApplication()
    {
        POS_App *app = application();
        // While no other session is alive, the application object is itself the session that
        // current() returns.
        QCOMPARE(&PosSession::current(), static_cast<PosSession *>(app));
        app->setPassport(Passport(QJsonObject { { "userId", "u7" } }));
        QCOMPARE(loggedInUserId(), QStringLiteral("u7"));
        {
            // A session created on the stack becomes current() until its scope ends, and it starts
            // with no passport, so the logged-in user id reads empty.
            PosSession own;
            QCOMPARE(&PosSession::current(), &own);
            QCOMPARE(loggedInUserId(), QString());
        }
        // Once own is destroyed, current() is the application again, and the passport set before
        // is still there.
        QCOMPARE(&PosSession::current(), static_cast<PosSession *>(app));
        QCOMPARE(loggedInUserId(), QStringLiteral("u7"));
        // Clearing the passport lets later slots start with no logged-in user.
        app->setPassport(Passport());
    }

    void sessionValuesAreReplacedWhole()
    {
        POS_App *app = application();
        PosDetail detail(QStringLiteral(R"({"pos":{"id":"12","shopId":"31"}})"));
        app->setPosDetail(detail);
        // Changing the local detail after setPosDetail must not reach the stored one, so shopId
        // stays "31" and the raw text stays as it was passed.
        detail.json.insert(QStringLiteral("pos"), QJsonObject { { "shopId", "99" } });
        QCOMPARE(app->getPosDetail().getPos().getShopId(), QStringLiteral("31"));
        QCOMPARE(app->getPosDetail().text, QStringLiteral(R"({"pos":{"id":"12","shopId":"31"}})"));

        Passport passport(QJsonObject { { "userId", "u1" }, { "userName", "收银员" } });
        app->setPassport(passport);
        Passport copy = app->getPassport();
        // Editing the copy returned by getPassport must not change the passport the application
        // holds.
        copy.setUserName(QStringLiteral("别人"));
        QCOMPARE(app->getPassport().getUserName(), QStringLiteral("收银员"));

        app->setRights({ "pos.client.order_return" });
        QCOMPARE(app->getRights(), QStringList { "pos.client.order_return" });
        // An empty list replaces the rights whole rather than merging with the previous list.
        app->setRights({});
        QVERIFY(app->getRights().isEmpty());

        app->shiftType = QStringLiteral("EARLY"); // the shift choice assigns it directly
        QCOMPARE(app->getShiftType(), QStringLiteral("EARLY"));
        // Put back to "NONE", the value a fresh session reports.
        app->shiftType = QStringLiteral("NONE");
        app->setDebug(true);
        QVERIFY(app->debug);
        app->setDebug(false);
    }

    void couponIndex()
    {
        POS_App *app = application();
        const QVector<CouponDefinition> definitions {
            definition("7", "first"),
            definition(QJsonValue(), "no id"),
            definition("", "empty id"),
            definition("0", "zero"),
            definition("-3", "negative"),
            definition("12x", "junk"),
            definition(8, "number id"),
            definition("18446744073709551616", "beyond 64 bits"),
            definition("9", "nine"),
            definition("7", "second"),
        };
        // The list is stored as given, including the entries the index skips, so its size and
        // order match the input, e.g. entry 1 with no id stays at index 1.
        app->setCouponDefinitions(definitions);
        QCOMPARE(app->getCouponDefinitions().size(), definitions.size());
        QCOMPARE(app->getCouponDefinitions().at(1).getName(), QStringLiteral("no id"));
        // Of the ten entries, only the string ids "7" and "9" are indexed; null, empty, "0", "-3",
        // "12x", the number 8 and the value beyond 64 bits are all left out.
        QCOMPARE(app->couponDefinitionIndex.keys(), (QList<QString> { "7", "9" }));
        // With "7" given twice, the later entry wins, so the lookup returns "second" and not
        // "first".
        QCOMPARE(app->getCouponDefinition(QStringLiteral("7")).getName(), QStringLiteral("second"));
        QCOMPARE(app->getCouponDefinition(QStringLiteral("9")).getName(), QStringLiteral("nine"));
        // Lookups match the key text exactly: "007" and " 7" do not find "7", and "8" finds
        // nothing because that id was a JSON number.
        for (const char *missing : { "", "0", "-3", "12x", "8", "007", " 7" }) {
            const CouponDefinition none = app->getCouponDefinition(QString::fromLatin1(missing));
            QVERIFY2(none.getId().isEmpty(), missing);
            QVERIFY(none.text.isEmpty());
        }

        // An empty list also empties the index, so no stale id can still be found.
        app->setCouponDefinitions({});
        QVERIFY(app->getCouponDefinitions().isEmpty());
        QVERIFY(app->couponDefinitionIndex.isEmpty());
    }

    // Record ids take the terminal's id as worker value; one the cloud sent as a number is none.
    void idsUseTheTerminalId_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<quint64>("worker");
        QTest::newRow("terminal id") << R"({"pos":{"id":"1201"}})" << quint64(1201);
        // A pos id sent as a JSON number gives worker 0, the same as having no detail at all.
        QTest::newRow("id as number") << R"({"pos":{"id":1201}})" << quint64(0);
        QTest::newRow("no terminal") << "" << quint64(0);
    }
    void idsUseTheTerminalId()
    {
        QFETCH(QString, detail);
        QFETCH(quint64, worker);
        // Static, so each data row moves one day past the previous row and every row gets its own
        // instant.
        static QDateTime instant = QDateTime::fromMSecsSinceEpoch(1893456000000LL, Qt::UTC);
        instant = instant.addDays(1);
        // While clock lives, newId is expected to take instant as its time.
        TestClock clock(instant);
        application()->setPosDetail(PosDetail(detail));
        QCOMPARE(newId(), QString::number(recordId(instant.toMSecsSinceEpoch(), worker)));
        // The second id is expected one millisecond after the first under the fixed clock, with
        // the passed worker 5 used in place of the terminal's id.
        QCOMPARE(newId(QStringLiteral("5")),
            QString::number(recordId(instant.toMSecsSinceEpoch() + 1, 5)));
    }
};

POS_TEST_APP_MAIN(TestPosApp)

#include "tst_posapp.moc"
