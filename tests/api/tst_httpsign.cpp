// The signed form of an API call: the parameter set, the signature and the body, checked against
// values worked out here by hand and against the fake cloud's own check.
#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "support/fakecloud.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

namespace {

// Fixed credentials that init writes into the deploy settings before each test, so every signature
// worked out here uses the same secret that POS_Http reads.
const QString appKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString appSecret = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
// The instant the test clock is pinned to in init. It appears in the expected texts as
// timestamp1700000000000, and timestampIsTakenAtSending moves it 1500 ms on to 1700000001500.
const qint64 pinnedMSecs = 1700000000000LL;

// Hashes the UTF-8 bytes of the text and returns the 32 hex digits in upper case, the form the
// body carries after "sign=".
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Signature of the given key+value texts, each compared as UTF-16 code units.
QString signOf(QStringList texts)
{
    // Orders by raw UTF-16 code units over the whole key+value text, so keys are not sorted apart
    // from their values. A character beyond the BMP sorts by its high surrogate (0xD83D for
    // U+1F600), which puts it before U+FF01.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(
            a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
    // The secret wraps the joined texts on both sides, and nothing separates one piece from the
    // next.
    return md5Upper(appSecret + texts.join(QString()) + appSecret);
}

// The system parameters' texts of a call of "api.pos.demo" without a session.
QStringList systemTexts()
{
    // Each key is glued to its value with nothing between. The method matches the one every test
    // here constructs, and the timestamp is the pinned clock's. No session text appears because
    // init clears the session.
    return { QStringLiteral("app_key") + appKey, QStringLiteral("formatjson"),
        QStringLiteral("methodapi.pos.demo"), QStringLiteral("sign_methodmd5"),
        QStringLiteral("timestamp1700000000000"), QStringLiteral("v1.0") };
}

// "sign=...&k=v..." split into the sign and the "k=v" pieces in order.
QStringList bodyPieces(const QString &body, QString *sign)
{
    // Takes the first "&" piece as the sign and drops its five-character "sign=" prefix. This
    // relies on sign coming first and on string values escaping "&" as %26, which the expected
    // bodies show.
    QStringList pieces = body.split(QLatin1Char('&'));
    *sign = pieces.takeFirst().mid(5);
    return pieces;
}

} // namespace

// Every slot runs with the credentials and the clock that init sets. The temporary app directory
// lives as long as the test object, while the clock is rebuilt for each test.
class TestHttpSign : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // Held by owning pointer so init can replace it with a fresh clock pinned to pinnedMSecs, and
    // a test that advances it leaves nothing for the next test.
    std::unique_ptr<TestClock> m_clock;

private slots:
    // Restores what the slots depend on. The credentials come back because
    // cloudRefusesAWrongSecretOrKey and routerAddress change the deploy settings. The session is
    // cleared because parameterSet sets one, which would otherwise add a session text to every
    // later signature.
    void init()
    {
        Deploy::setValue(QStringLiteral("api/appKey"), appKey);
        Deploy::setValue(QStringLiteral("api/appSecret"), appSecret);
        POS_Http::setSession(QString());
        m_clock.reset(new TestClock(QDateTime::fromMSecsSinceEpoch(pinnedMSecs, Qt::UTC)));
    }
    void cleanup()
    {
        m_clock.reset();
        // Clears the session again, so one set by parameterSet is gone even when that slot stops
        // at a failed check.
        POS_Http::setSession(QString());
    }

    // One call with every kind of value, signed and sent as worked out by hand: whole texts are
    // sorted (so "abx" comes before "azeta", and the surrogate pair of U+1F600 before U+FF01),
    // strings are escaped in the body only, arrays and numbers go raw, null and "" are left out.
    void goldenVector()
    {
        // Parsed from JSON text, so the numbers keep their JSON forms and the emoji and full-width
        // mark arrive as the characters whose sort order is under test.
        const QJsonObject params = QJsonDocument::fromJson(u8R"({
            "a": "zeta", "ab": "x", "n1": 100, "n2": 100.5, "n3": 0.0000004, "zero": 0,
            "off": false, "nul": null, "empty": "", "arr": [1, "二", true],
            "text": "A&B 中文", "e": "1😀", "e1": "！" })")
                                       .object();
        POS_Http http(QStringLiteral("api.pos.demo"), params);
        // Built in whole-text order: "abx" < "app_key…" < "arr…" < "azeta", and "e1😀" comes before
        // "e1！" by surrogate order. n2 is signed as 100.500000, n3 (0.0000004) as 0, and nul and
        // empty appear nowhere.
        const QString input = appSecret
            + QStringLiteral("abxapp_key0123456789ABCDEF0123456789ABCDEFarr[1,\"二\",true]azeta"
                             "e1😀e1！formatjsonmethodapi.pos.demon1100n2100.500000n30offfalse"
                             "sign_methodmd5textA&B 中文timestamp1700000000000v1.0zero0")
            + appSecret;
        // Ties the hand-built input to a fixed digest, so a change in md5Upper or in the input
        // text shows up here before the body comparison.
        QCOMPARE(md5Upper(input), QStringLiteral("037ADD1D0D9AB5845063665041839E2D"));
        // The body is ordered by key alone, unlike the signature: "a" precedes "ab" here, though
        // "azeta" came after "abx" in the signed input. Strings go as percent-escaped UTF-8, while
        // the array keeps its quotes and non-ASCII character raw.
        QCOMPARE(http.signedBody(),
            QStringLiteral("sign=037ADD1D0D9AB5845063665041839E2D&a=zeta&ab=x"
                           "&app_key=0123456789ABCDEF0123456789ABCDEF&arr=[1,\"二\",true]"
                           "&e=1%F0%9F%98%80&e1=%EF%BC%81&format=json&method=api.pos.demo"
                           "&n1=100&n2=100.500000&n3=0&off=false&sign_method=md5"
                           "&text=A%26B%20%E4%B8%AD%E6%96%87&timestamp=1700000000000&v=1.0"
                           "&zero=0"));
    }

    // Each row puts one value under key "k" and gives its sign text (key glued to value) and its
    // body piece. A number with a fraction shows six decimals, unless it rounds to a whole number
    // at six decimals: 0.0000004 gives 0 and 0.9999999 gives 1.
    void valueForms_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("signText"); // empty: left out of both
        QTest::addColumn<QString>("bodyPiece");

        QTest::newRow("whole number") << QJsonValue(100) << "k100"
                                      << "k=100";
        QTest::newRow("half") << QJsonValue(100.5) << "k100.500000"
                              << "k=100.500000";
        QTest::newRow("rounds to zero") << QJsonValue(0.0000004) << "k0"
                                        << "k=0";
        QTest::newRow("rounds up to whole") << QJsonValue(0.9999999) << "k1"
                                            << "k=1";
        QTest::newRow("negative fraction") << QJsonValue(-0.25) << "k-0.250000"
                                           << "k=-0.250000";
        QTest::newRow("large") << QJsonValue(1e15) << "k1000000000000000"
                               << "k=1000000000000000";
        QTest::newRow("zero kept") << QJsonValue(0) << "k0"
                                   << "k=0";
        QTest::newRow("false kept") << QJsonValue(false) << "kfalse"
                                    << "k=false";
        QTest::newRow("true") << QJsonValue(true) << "ktrue"
                              << "k=true";
        QTest::newRow("null skipped") << QJsonValue(QJsonValue::Null) << ""
                                      << "";
        // An empty string is left out like null, with no sign text and no body piece. A single
        // space, by contrast, is kept and escaped as %20.
        QTest::newRow("empty text skipped") << QJsonValue(QString()) << ""
                                            << "";
        QTest::newRow("blank text kept") << QJsonValue(" ") << "k "
                                         << "k=%20";
        // An array goes as compact JSON without escaping in both forms, including the space inside
        // "x y" and a null element.
        QTest::newRow("array raw")
            << QJsonValue(QJsonArray { 1, 2.5, "x y", QJsonValue::Null }) << "k[1,2.5,\"x y\",null]"
            << "k=[1,2.5,\"x y\",null]";
        QTest::newRow("unreserved kept") << QJsonValue("Az09-._~") << "kAz09-._~"
                                         << "k=Az09-._~";
        // Characters outside the unreserved set are percent-escaped in the body but signed raw.
        QTest::newRow("reserved escaped") << QJsonValue("a+b=c/d?e%f#") << "ka+b=c/d?e%f#"
                                          << "k=a%2Bb%3Dc%2Fd%3Fe%25f%23";
        QTest::newRow("chinese") << QJsonValue("会员") << "k会员"
                                 << "k=%E4%BC%9A%E5%91%98";
    }
    // Rebuilds the expected signature from the system texts plus the row's text and compares it
    // with the body's sign. It then checks that k appears once, or not at all when it is left out.
    void valueForms()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, signText);
        QFETCH(QString, bodyPiece);

        POS_Http http(QStringLiteral("api.pos.demo"), QJsonObject { { "k", value } });
        QString sign;
        const QStringList pieces = bodyPieces(http.signedBody(), &sign);
        QStringList texts = systemTexts();
        // An empty sign text means k is left out, so only the six system texts are signed.
        if (!signText.isEmpty())
            texts.append(signText);
        QCOMPARE(sign, signOf(texts));
        // Filtered by the "k=" prefix, which none of the six system keys begins with.
        const QStringList withK = pieces.filter(QRegularExpression(QStringLiteral("^k=")));
        QCOMPARE(withK, bodyPiece.isEmpty() ? QStringList() : QStringList { bodyPiece });
        // Six system pieces with no session, since init cleared it, plus the k piece when there is
        // one. An extra or duplicated piece would change the count.
        QCOMPARE(pieces.size(), 6 + withK.size());
    }

    // The system parameters come first, the session only when there is one, and a caller's key
    // replaces a system key of the same name.
    void parameterSet()
    {
        {
            // With no caller parameters and no session, the body holds only the six system pieces,
            // ordered by key.
            POS_Http http(QStringLiteral("api.pos.demo"), QJsonObject());
            QString sign;
            QCOMPARE(bodyPieces(http.signedBody(), &sign),
                QStringList({ "app_key=" + appKey, "format=json", "method=api.pos.demo",
                    "sign_method=md5", "timestamp=1700000000000", "v=1.0" }));
            QCOMPARE(sign, signOf(systemTexts()));
        }
        // From here a session is set, so a seventh system piece falls between method and
        // sign_method in key order.
        POS_Http::setSession(QStringLiteral("880000000000000007"));
        // The caller's format and method replace the system values in the body, yet getMethod
        // still returns the method given to the constructor.
        POS_Http http(QStringLiteral("api.pos.demo"),
            QJsonObject { { "format", "xml" }, { "method", "api.pos.other" } });
        QString sign;
        QCOMPARE(bodyPieces(http.signedBody(), &sign),
            QStringList({ "app_key=" + appKey, "format=xml", "method=api.pos.other",
                "session=880000000000000007", "sign_method=md5", "timestamp=1700000000000",
                "v=1.0" }));
        QCOMPARE(http.getMethod(), QStringLiteral("api.pos.demo"));

        // The session is taken at construction; a later change does not reach this call.
        POS_Http::setSession(QStringLiteral("9"));
        // The "&" on both sides makes the match cover the whole value, not a prefix of a longer
        // session.
        QVERIFY(http.signedBody().contains(QStringLiteral("&session=880000000000000007&")));
    }

    // Every post signs anew with the time of sending.
    void timestampIsTakenAtSending()
    {
        POS_Http http(QStringLiteral("api.pos.demo"), QJsonObject());
        const QString first = http.signedBody();
        // After 1500 ms the next signedBody must carry timestamp 1700000001500.
        m_clock->advanceMSecs(1500);
        const QString second = http.signedBody();
        QVERIFY(second.contains(QStringLiteral("&timestamp=1700000001500&")));
        // The first 37 characters are "sign=" plus the 32-digit digest, so unequal prefixes show
        // the signature itself was recomputed.
        QVERIFY(first.left(37) != second.left(37));
    }

    // The cloud decodes the body and checks the signature on its own: strings travel intact.
    void cloudAcceptsTheSignature()
    {
        // The fake cloud routes this call and answers with an empty result, so a return of 0 from
        // post means the cloud accepted both the signature and the body.
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        cloud.setHandler(QStringLiteral("api.pos.demo"), [](const FakeCloud::Request &) {
            return QJsonObject { { "result", QJsonArray() } };
        });

        // Holds characters the body must escape (&, +, %, =, ?, space, non-ASCII, an emoji) along
        // with a fraction, a false and a string array, so the decoded values show each form
        // arriving unchanged.
        const QJsonObject params { { "text", "A&B 中文 +%=?" }, { "n", 12.5 }, { "flag", false },
            { "ids", QJsonArray { "1", "2" } }, { "emoji", "1😀" } };
        POS_Http http(QStringLiteral("api.pos.demo"), params);
        QCOMPARE(http.post(true), 0);

        const FakeCloud::Request request = cloud.lastRequest(QStringLiteral("api.pos.demo"));
        QVERIFY(request.signatureValid);
        QCOMPARE(request.param("text"), QStringLiteral("A&B 中文 +%=?"));
        // The number arrives in the same six-decimal text that was signed.
        QCOMPARE(request.param("n"), QStringLiteral("12.500000"));
        QCOMPARE(request.param("flag"), QStringLiteral("false"));
        QCOMPARE(request.param("ids"), QStringLiteral("[\"1\",\"2\"]"));
        QCOMPARE(request.param("emoji"), QStringLiteral("1😀"));
        QCOMPARE(
            request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // The secret goes into the signature but never into the body sent.
        QVERIFY(!request.body.contains(appSecret.toUtf8()));
    }

    void cloudRefusesAWrongSecretOrKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("message");
        // Each row changes only the first character of one credential. A wrong secret is expected
        // to be reported as a bad signature, and a wrong key as an invalid key.
        QTest::newRow("secret") << appKey << QString(appSecret).replace(0, 1, "0")
                                << "Invalid Signature";
        QTest::newRow("key") << QString(appKey).replace(0, 1, "F") << appSecret
                             << "Invalid App Key";
    }
    void cloudRefusesAWrongSecretOrKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, message);
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        // Overwrites the credentials set by init, which restores them before the next test.
        Deploy::setValue(QStringLiteral("api/appKey"), key);
        Deploy::setValue(QStringLiteral("api/appSecret"), secret);

        POS_Http http(QStringLiteral("api.pos.test"), QJsonObject());
        QCOMPARE(http.post(true), -1);
        QCOMPARE(http.errorMessage(), message);
        // The cloud marks the signature invalid in both rows, including the row with the wrong
        // key.
        QVERIFY(!cloud.lastRequest().signatureValid);
    }

    // An empty or unrecognised environment name falls back to the production router. The named
    // environments differ in host and, for some, in scheme.
    void routerAddress_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("url");
        QTest::newRow("production") << ""
                                    << "https://api.pos.example.com/router?";
        QTest::newRow("unknown name") << "/NOUPDATE"
                                      << "https://api.pos.example.com/router?";
        QTest::newRow("daily") << "DAILY"
                               << "http://api-daily.pos.example.com/router?";
        QTest::newRow("pre") << "PRE"
                             << "http://api.pos.example.com/router?";
        QTest::newRow("dev") << "DEV"
                             << "https://api-dev.pos.example.com/router?";
        QTest::newRow("test") << "TEST"
                              << "https://api-test.pos.example.com/router?";
    }
    void routerAddress()
    {
        QFETCH(QString, env);
        QFETCH(QString, url);
        QCOMPARE(apiRouterUrl(env), url);

        // A host may carry a port; a whole router address replaces every environment's.
        Deploy::setValue(QStringLiteral("api/host/daily"), QStringLiteral("127.0.0.1:8480"));
        // Each host override reaches only its own environment: DAILY gets the daily host with its
        // port, and the empty name gets the production host.
        Deploy::setValue(QStringLiteral("api/host/production"), QStringLiteral("pos.shop.test"));
        if (env == QLatin1String("DAILY"))
            QCOMPARE(apiRouterUrl(env), QStringLiteral("http://127.0.0.1:8480/router?"));
        if (env.isEmpty())
            QCOMPARE(apiRouterUrl(env), QStringLiteral("https://pos.shop.test/router?"));
        // api/routerUrl wins over both host settings, for every row.
        Deploy::setValue(
            QStringLiteral("api/routerUrl"), QStringLiteral("http://127.0.0.1:9/router?"));
        QCOMPARE(apiRouterUrl(env), QStringLiteral("http://127.0.0.1:9/router?"));
        // Drops the host and router overrides so they cannot reach later tests. Init then restores
        // the credentials.
        Deploy::reset();
    }

    // The shipped credentials are 32 upper-case hexadecimal digits each, and differ.
    void defaultCredentials()
    {
        // Reset first, so the values checked are the shipped defaults and not the ones init wrote.
        Deploy::reset();
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
        QVERIFY(form.match(apiAppKey()).hasMatch());
        QVERIFY(form.match(apiAppSecret()).hasMatch());
        QVERIFY(apiAppKey() != apiAppSecret());
    }
};

POS_TEST_GUILESS_MAIN(TestHttpSign)

#include "tst_httpsign.moc"
