// The accounts kept on the till: the digest the cloud takes, the offline verifier that replaces the
// stored digest, and how accounts are saved, listed, found and deleted (newest first, one row per
// account, outside text only ever bound).
#include "core/credentials.h"
#include "storage/PosUserTable.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QCryptographicHash>
#include <QtTest>
#include <memory>

namespace {

// The hex MD5 digest that passwordDigest and utf8PasswordDigest both give for the ASCII password
// "123456". It therefore serves as the credential the cloud expects and as the bare value that an
// older row kept, and row-building helpers write it straight into LOGIN_PASSWORD.
const QString DIGEST_123456 = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
// The time each test's clock starts at. The CREATION_TIME and LAST_UPDATE_TIME checks compare
// against its text form. Later stamps are derived from it with addDays or addSecs, so a moved
// clock shows up as a known change in those columns.
const QDateTime T1(QDate(2024, 3, 1), QTime(9, 0));

} // namespace

// Each test gets a fresh app directory, clock and database from init. The test then reads and
// writes POS_USER through a DbProbe of its own, so what the storage functions wrote is checked
// with plain SQL rather than with the same functions.
class TestLocalAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // The clock that saveLoginUser and recordOfflineLogin read when they stamp a row. Tests move
    // it with set to tell a first save from a later one.
    std::unique_ptr<TestClock> m_clock;
    // A second connection to the same pos.db, used only for raw statements. Its error text is
    // shown when a statement fails.
    std::unique_ptr<DbProbe> m_probe;

    // Counts rows whose ACCOUNT equals the text exactly. Doubling each apostrophe keeps the whole
    // account as one SQL literal. For example, "x' OR '1'='1" becomes 'x'' OR ''1''=''1' and is
    // compared as a single value rather than becoming a condition.
    qint64 rowsOf(const QString &account)
    {
        return m_probe->number(QStringLiteral("SELECT count(*) FROM POS_USER WHERE ACCOUNT = '%1'")
                                   .arg(QString(account).replace("'", "''")));
    }
    // The column name is put into the query unquoted, so only the fixed column names these tests
    // use are passed. The account is escaped the same way as in rowsOf.
    QString column(const QString &account, const QString &name)
    {
        return m_probe->text(QStringLiteral("SELECT %1 FROM POS_USER WHERE ACCOUNT = '%2'")
                                 .arg(name, QString(account).replace("'", "''")));
    }
    // A row as an older version of the till kept it: the bare digest, no salt.
    void addLegacyRow(const QString &account, const QString &lastUpdate = QString())
    {
        // Writes ID '9' and no LOGIN_SALT. LAST_UPDATE_TIME becomes SQL NULL when no time is given
        // and a quoted text otherwise. On failure, QVERIFY2 returns only from this helper, so the
        // calling test goes on with the failure already recorded.
        QVERIFY2(m_probe->run(QStringLiteral("INSERT INTO POS_USER (ID, ACCOUNT, LOGIN_PASSWORD, "
                                             "NAME, LAST_UPDATE_TIME) VALUES ('9', '%1', '%2', "
                                             "'老账号', %3)")
                                  .arg(account, DIGEST_123456,
                                      lastUpdate.isEmpty() ? QStringLiteral("NULL")
                                                           : "'" + lastUpdate + "'")),
            qPrintable(m_probe->error));
    }
    // Every later statement of that kind on POS_USER fails, as a broken disk would make it.
    void breakStatements(const QString &kind)
    {
        // A BEFORE trigger that raises ABORT makes SQLite reject every later statement of that
        // kind on POS_USER before it changes a row. The tests pass "UPDATE" or "DELETE". The
        // trigger lives only in this test's database, which cleanup discards.
        QVERIFY(m_probe->run(QStringLiteral("CREATE TRIGGER broken BEFORE %1 ON POS_USER BEGIN "
                                            "SELECT RAISE(ABORT, 'disk I/O error'); END")
                                 .arg(kind)));
    }

private slots:
    // The VFS is registered once for the whole run, before init opens any database through it.
    void initTestCase() { QVERIFY(registerCodecVfs()); }

    // Order matters here. The directory comes first so that pos.db is created inside it. The clock
    // is set before anything stamps a row. preparePosDatabase builds the schema before the probe
    // opens the same file by path.
    void init()
    {
        m_dir.reset(new TempAppDir);
        m_clock.reset(new TestClock(T1));
        QVERIFY(preparePosDatabase());
        m_probe.reset(new DbProbe(m_dir->appPath("pos.db")));
    }
    // Teardown runs in reverse order, so the probe's connection is closed before its directory
    // goes away.
    void cleanup()
    {
        m_probe.reset();
        m_clock.reset();
        m_dir.reset();
    }

    // splitAccount splits at the last '@' and trims nothing.
    void accountParts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("tenant");
        QTest::newRow("user and tenant") << "demo@1001"
                                         << "demo"
                                         << "1001";
        QTest::newRow("split at the last @") << "a@b.cn@1001"
                                             << "a@b.cn"
                                             << "1001";
        // Without an '@', both parts are the whole text, so an account typed without a tenant
        // still yields a tenant number.
        QTest::newRow("no @: the whole text is both") << "demo"
                                                      << "demo"
                                                      << "demo";
        // The blanks on either side of the '@' stay with their part, giving " demo " and "1001 ".
        QTest::newRow("blanks are kept") << " demo @1001 "
                                         << " demo "
                                         << "1001 ";
    }
    void accountParts()
    {
        QFETCH(QString, account);
        QFETCH(QString, user);
        QFETCH(QString, tenant);
        const AccountParts parts = splitAccount(account);
        QCOMPARE(parts.userAccount, user);
        QCOMPARE(parts.tenantNumber, tenant);
    }

    void passwordDigestIsTheCloudsMd5()
    {
        // ASCII passwords give the digest they always gave.
        QCOMPARE(passwordDigest("123456"), DIGEST_123456);
        // Others are hashed from their GBK bytes (密 = C3DC, 码 = C2EB), the code page of the
        // tills the cloud serves, online and offline alike.
        QCOMPARE(passwordDigest(QStringLiteral("密码")),
            QString::fromLatin1(
                QCryptographicHash::hash(QByteArray::fromHex("c3dcc2eb"), QCryptographicHash::Md5)
                    .toHex()));
        // The fixed value pins the GBK digest, so a change of codec on this path shows up even if
        // the hash computed above changed with it.
        QCOMPARE(passwordDigest(QStringLiteral("密码")),
            QStringLiteral("d2293e30f0c964c5f6242486aa8a483c"));
        // The UTF-8 digest of the same non-ASCII text differs. This is why a verifier that an
        // older version built from it no longer matches the cloud's digest.
        QCOMPARE(utf8PasswordDigest(QStringLiteral("密码")),
            QStringLiteral("a8105204604a0b11e916f3879aae3b0b"));
        // For ASCII the two digests agree, so only non-ASCII rows from an older version need the
        // UTF-8 fallback.
        QCOMPARE(utf8PasswordDigest("123456"), DIGEST_123456);
    }

    // What a typed password opens: the verifier of its digest; a row an older version kept (the
    // bare digest, or a verifier of the UTF-8 digest of a non-ASCII password) once, as a legacy
    // match that asks for a new verifier.
    void offlineLoginChecksTheTypedPassword_data()
    {
        // Each row is encoded as "kind:password", where the kind is "verifier", "utf8" or "bare";
        // the test body rebuilds the stored row from this.
        QTest::addColumn<QString>("kept"); // how the row was made
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("check");
        const QString chinese = QStringLiteral("密码Ab1");
        // With a current verifier, the right password gives Match and any other password gives
        // Mismatch.
        QTest::newRow("verifier, ASCII") << "verifier:123456"
                                         << "123456" << int(OfflineCheck::Match);
        QTest::newRow("verifier, Chinese")
            << "verifier:" + chinese << chinese << int(OfflineCheck::Match);
        QTest::newRow("verifier, wrong password")
            << "verifier:" + chinese << "密码Ab2" << int(OfflineCheck::Mismatch);
        // A verifier of the UTF-8 digest opens only as LegacyMatch, which tells the caller to
        // write a verifier of the GBK digest.
        QTest::newRow("UTF-8 verifier of an older version")
            << "utf8:" + chinese << chinese << int(OfflineCheck::LegacyMatch);
        QTest::newRow("UTF-8 verifier, wrong password")
            << "utf8:" + chinese << "密码Ab2" << int(OfflineCheck::Mismatch);
        // A bare digest is likewise only a LegacyMatch.
        QTest::newRow("bare digest") << "bare:123456"
                                     << "123456" << int(OfflineCheck::LegacyMatch);
        QTest::newRow("bare digest, wrong password") << "bare:123456"
                                                     << "1234567" << int(OfflineCheck::Mismatch);
    }
    void offlineLoginChecksTheTypedPassword()
    {
        QFETCH(QString, kept);
        QFETCH(QString, typed);
        QFETCH(int, check);
        // section(':', 0, 0) takes the kind, and section(':', 1) takes everything after the first
        // colon. For example, "verifier:123456" gives "verifier" and "123456".
        const QString kind = kept.section(':', 0, 0);
        const QString password = kept.section(':', 1);
        // The bare case sets only password and leaves the salt as default-constructed, as an older
        // row had no salt.
        OfflineVerifier row;
        if (kind == "verifier")
            row = makeOfflineVerifier(passwordDigest(password));
        else if (kind == "utf8")
            row = makeOfflineVerifier(utf8PasswordDigest(password));
        else
            row.password = passwordDigest(password);
        // checkOfflineLogin takes the typed password itself, while checkOfflinePassword takes a
        // digest.
        QCOMPARE(int(checkOfflineLogin(row.password, row.salt, typed)), check);
    }

    void verifierChecksTheDigest()
    {
        // The verifier is built from a digest, never from the typed password.
        const OfflineVerifier verifier = makeOfflineVerifier(DIGEST_123456);
        QVERIFY(verifier.password.startsWith(
            QStringLiteral("pbkdf2-sha256$%1$").arg(OFFLINE_VERIFIER_ITERATIONS)));
        // The length is 13 for "pbkdf2-sha256", one "$", the 6 digits of the iteration count,
        // another "$", and 64 hex characters of the derived key.
        QCOMPARE(verifier.password.size(), 13 + 1 + 6 + 1 + 64);
        QCOMPARE(verifier.salt.size(), 32);
        // The digest does not appear inside the stored text, so the file cannot give the cloud
        // credential back.
        QVERIFY(!verifier.password.contains(DIGEST_123456));

        QCOMPARE(checkOfflinePassword(verifier.password, verifier.salt, DIGEST_123456),
            OfflineCheck::Match);
        // The digest of a different password fails against the same salt.
        QCOMPARE(checkOfflinePassword(verifier.password, verifier.salt, passwordDigest("123457")),
            OfflineCheck::Mismatch);

        // A fresh salt each time: equal passwords do not give equal rows.
        const OfflineVerifier again = makeOfflineVerifier(DIGEST_123456);
        QVERIFY(again.salt != verifier.salt);
        QVERIFY(again.password != verifier.password);
        // Verifier and salt only work as a pair: the first verifier checked with the second salt
        // gives Mismatch.
        QCOMPARE(checkOfflinePassword(verifier.password, again.salt, DIGEST_123456),
            OfflineCheck::Mismatch);
    }

    void storedValuesThatDoNotMatch_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("salt");
        const OfflineVerifier good = makeOfflineVerifier(DIGEST_123456);
        QString otherCount = good.password;
        // Only the iteration count is altered. The derived key then no longer agrees, so the count
        // is part of what is checked rather than just read.
        otherCount.replace(QStringLiteral("$100000$"), QStringLiteral("$99999$"));
        QTest::newRow("another iteration count") << otherCount << good.salt;
        QString hugeCount = good.password;
        // An iteration count far above the built-in one must also end as Mismatch.
        hugeCount.replace(QStringLiteral("$100000$"), QStringLiteral("$2000000000$"));
        QTest::newRow("an absurd iteration count") << hugeCount << good.salt;
        QTest::newRow("no salt") << good.password << QString();
        // The legacy comparison is exact: a bare digest in upper case is not taken as the
        // lower-case one.
        QTest::newRow("an old digest in upper case") << DIGEST_123456.toUpper() << QString();
        QTest::newRow("empty") << QString() << QString();
        // A trailing blank is not trimmed before comparing, so this row is a Mismatch too.
        QTest::newRow("the digest with a blank") << DIGEST_123456 + " " << QString();
    }
    void storedValuesThatDoNotMatch()
    {
        QFETCH(QString, password);
        QFETCH(QString, salt);
        QCOMPARE(checkOfflinePassword(password, salt, DIGEST_123456), OfflineCheck::Mismatch);
    }

    void oldDigestRowIsRecognised()
    {
        // A stored value equal to the digest with no salt gives LegacyMatch rather than Match,
        // which is how callers learn that the row needs a verifier.
        QCOMPARE(checkOfflinePassword(DIGEST_123456, QString(), DIGEST_123456),
            OfflineCheck::LegacyMatch);
        QCOMPARE(checkOfflinePassword(DIGEST_123456, QString(), passwordDigest("654321")),
            OfflineCheck::Mismatch);
    }

    void newAccountIsKeptWithAVerifierAndListsFirst()
    {
        // A NULL time sorts after every stamped row in the list.
        addLegacyRow("never-used@1001"); // no time: lists last
        addLegacyRow("older@1001", "2024-02-01 10:00:00");
        // The arguments are the user id, the account, the display name, the password digest and
        // the rights as JSON text.
        QVERIFY(saveLoginUser("10001", "demo@1001", "演示收银员", DIGEST_123456, "[\"a\",\"b\"]"));

        QCOMPARE(rowsOf("demo@1001"), 1);
        QCOMPARE(column("demo@1001", "ID"), QStringLiteral("10001"));
        QCOMPARE(column("demo@1001", "NAME"), QStringLiteral("演示收银员"));
        QCOMPARE(column("demo@1001", "AUTH"), QStringLiteral("[\"a\",\"b\"]"));
        // A new row records its own user id as creator, and both times take the clock's current
        // value.
        QCOMPARE(column("demo@1001", "CREATED_BY"), QStringLiteral("10001"));
        QCOMPARE(column("demo@1001", "CREATION_TIME"), QStringLiteral("2024-03-01 09:00:00"));
        QCOMPARE(column("demo@1001", "LAST_UPDATE_TIME"), QStringLiteral("2024-03-01 09:00:00"));
        // What the file holds cannot be sent to the cloud as the credential.
        QVERIFY(column("demo@1001", "LOGIN_PASSWORD") != DIGEST_123456);
        QCOMPARE(checkOfflinePassword(column("demo@1001", "LOGIN_PASSWORD"),
                     column("demo@1001", "LOGIN_SALT"), DIGEST_123456),
            OfflineCheck::Match);

        // Newest first: the new row carries the current time, the older row an earlier one, and
        // the NULL row comes last.
        QCOMPARE(localAccountsNewestFirst(),
            (QStringList { "demo@1001", "older@1001", "never-used@1001" }));
    }

    void savingAgainRewritesTheOneRow()
    {
        QVERIFY(saveLoginUser("10001", "demo@1001", "旧名", DIGEST_123456, "[]"));
        // A day later, the second save must change LAST_UPDATE_TIME but keep the creation fields.
        m_clock->set(T1.addDays(1));
        QVERIFY(saveLoginUser("10002", "demo@1001", "新名", passwordDigest("new"), "[\"x\"]"));

        QCOMPARE(rowsOf("demo@1001"), 1);
        // ID, NAME and AUTH take the second save's values, while CREATED_BY and CREATION_TIME keep
        // the first save's.
        QCOMPARE(column("demo@1001", "ID"), QStringLiteral("10002"));
        QCOMPARE(column("demo@1001", "NAME"), QStringLiteral("新名"));
        QCOMPARE(column("demo@1001", "AUTH"), QStringLiteral("[\"x\"]"));
        QCOMPARE(column("demo@1001", "LAST_UPDATE_TIME"), QStringLiteral("2024-03-02 09:00:00"));
        QCOMPARE(column("demo@1001", "CREATED_BY"), QStringLiteral("10001"));
        QCOMPARE(column("demo@1001", "CREATION_TIME"), QStringLiteral("2024-03-01 09:00:00"));
        // The verifier was rebuilt from the new digest, so the old password no longer opens the
        // row.
        QCOMPARE(checkOfflinePassword(column("demo@1001", "LOGIN_PASSWORD"),
                     column("demo@1001", "LOGIN_SALT"), passwordDigest("new")),
            OfflineCheck::Match);
    }

    // An online login of an account an older till kept replaces its bare digest.
    void onlineLoginMigratesAnOldRow()
    {
        addLegacyRow("demo@1001");
        QVERIFY(saveLoginUser("10001", "demo@1001", "演示收银员", DIGEST_123456, "[]"));
        QCOMPARE(rowsOf("demo@1001"), 1);
        QVERIFY(column("demo@1001", "LOGIN_PASSWORD").startsWith("pbkdf2-sha256$"));
        // The count is over the whole table, so no row anywhere still holds the bare digest after
        // the save.
        QCOMPARE(m_probe->number("SELECT count(*) FROM POS_USER WHERE LOGIN_PASSWORD = '"
                     + DIGEST_123456 + "'"),
            0);
    }

    void failedUpdateInsertsNothing()
    {
        QVERIFY(saveLoginUser("10001", "demo@1001", "演示收银员", DIGEST_123456, "[]"));
        breakStatements("UPDATE");
        // With every UPDATE rejected, saveLoginUser reports failure instead of falling back to an
        // INSERT. The count then stays at one row.
        QVERIFY(!saveLoginUser("10001", "demo@1001", "演示收银员", DIGEST_123456, "[]"));
        QCOMPARE(rowsOf("demo@1001"), 1);
    }

    void accountsReachSqlOnlyAsValues_data()
    {
        QTest::addColumn<QString>("account");
        QTest::newRow("an apostrophe") << "o'brien@1001";
        QTest::newRow("a condition that matches every row") << "x' OR '1'='1";
        QTest::newRow("a second statement") << "x'; DELETE FROM POS_USER; --";
        // An account with blanks around it is a different account from the trimmed one, and it is
        // stored as typed.
        QTest::newRow("surrounding blanks") << " demo@1001 ";
    }
    void accountsReachSqlOnlyAsValues()
    {
        QFETCH(QString, account);
        // demo@1001 is a bystander, and every later step must leave its single row and its ID
        // untouched.
        QVERIFY(saveLoginUser("10001", "demo@1001", "演示收银员", DIGEST_123456, "[]"));
        QVERIFY(saveLoginUser("20002", account, "别人", passwordDigest("other"), "[]"));
        QCOMPARE(rowsOf(account), 1);
        QCOMPARE(rowsOf("demo@1001"), 1);
        QCOMPARE(column("demo@1001", "ID"), QStringLiteral("10001"));

        QCOMPARE(findLocalAccount(account).value("ID").toString(), QStringLiteral("20002"));
        QVERIFY(localAccountsNewestFirst().contains(account));
        // A default OfflineVerifier only stamps the row, and it must stamp only the row of this
        // exact account.
        QVERIFY(recordOfflineLogin(account, OfflineVerifier()));
        QCOMPARE(column("demo@1001", "ID"), QStringLiteral("10001"));

        QVERIFY(deleteLocalAccount(account));
        QCOMPARE(rowsOf(account), 0);
        QCOMPARE(rowsOf("demo@1001"), 1);
        // Once the row is deleted, findLocalAccount gives an empty object rather than another
        // account's row.
        QVERIFY(findLocalAccount(account).isEmpty());
    }

    void deleteRemovesOnlyThatAccount()
    {
        QVERIFY(saveLoginUser("10001", "demo@1001", "甲", DIGEST_123456, "[]"));
        QVERIFY(saveLoginUser("10002", "demo2@1001", "乙", DIGEST_123456, "[]"));
        QVERIFY(deleteLocalAccount("demo@1001"));
        // Only the other account is still listed.
        QCOMPARE(localAccountsNewestFirst(), QStringList { "demo2@1001" });
    }

    void failedDeleteIsReported()
    {
        QVERIFY(saveLoginUser("10001", "demo@1001", "甲", DIGEST_123456, "[]"));
        // With every DELETE rejected, deleteLocalAccount reports false and the row is still there.
        breakStatements("DELETE");
        QVERIFY(!deleteLocalAccount("demo@1001"));
        QCOMPARE(rowsOf("demo@1001"), 1);
    }

    void offlineLoginStampsTheRowAndMayGiveItAVerifier()
    {
        addLegacyRow("demo@1001", "2024-01-01 08:00:00");
        addLegacyRow("other@1001", "2024-02-01 08:00:00");
        // One minute after the start time, so the new stamp is newer than both stored times.
        m_clock->set(T1.addSecs(60));
        // With a default verifier, only the time changes: LOGIN_PASSWORD keeps the bare digest.
        QVERIFY(recordOfflineLogin("demo@1001", OfflineVerifier()));
        QCOMPARE(column("demo@1001", "LAST_UPDATE_TIME"), QStringLiteral("2024-03-01 09:01:00"));
        QCOMPARE(column("demo@1001", "LOGIN_PASSWORD"), DIGEST_123456);
        // The fresh stamp moves this account ahead of other@1001, whose stored time was later
        // before this login.
        QCOMPARE(localAccountsNewestFirst(), (QStringList { "demo@1001", "other@1001" }));

        const OfflineVerifier verifier = makeOfflineVerifier(DIGEST_123456);
        // With a verifier given, password and salt replace the bare digest of this row only.
        QVERIFY(recordOfflineLogin("demo@1001", verifier));
        QCOMPARE(column("demo@1001", "LOGIN_PASSWORD"), verifier.password);
        QCOMPARE(column("demo@1001", "LOGIN_SALT"), verifier.salt);
        QCOMPARE(column("other@1001", "LOGIN_PASSWORD"), DIGEST_123456);

        breakStatements("UPDATE");
        // With every UPDATE rejected, the call reports false, even for a stamp alone.
        QVERIFY(!recordOfflineLogin("demo@1001", OfflineVerifier()));
    }
};

POS_TEST_GUILESS_MAIN(TestLocalAccounts)
#include "tst_localaccounts.moc"
