/*
 * Checks values that the whole installation shares. The embedded missing-item mail template is
 * checked by its length in characters and UTF-8 bytes, its line endings, and the placeholders and
 * style markers it must keep. The database key is checked next: it is a built-in default until a
 * pos.ini in a temporary application folder sets database/key. The last test covers comma lists in
 * pos.ini. Deploy::value returns the list's raw text, while Deploy::listContains matches only
 * whole, trimmed entries.
 */
#include "core/deploy.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "takeaway/MissingItemMail.h"

#include <QFile>
#include <QtTest>

class TestGlobals : public QObject
{
    Q_OBJECT

private slots:
    void missingItemMailHasItsSizeAndPlaceholders()
    {
        // The character count and the UTF-8 byte count differ because the template holds non-ASCII
        // text. Losing a character or re-encoding the template moves at least one of the two
        // counts.
        QCOMPARE(MISSING_ITEM_MAIL_HTML.size(), 1104);
        QCOMPARE(MISSING_ITEM_MAIL_HTML.toUtf8().size(), 1204);
        // Lines must end in a bare newline. A carriage return would change the size checks and the
        // exact-line checks below.
        QVERIFY(!MISSING_ITEM_MAIL_HTML.contains(QLatin1Char('\r')));
        QVERIFY(MISSING_ITEM_MAIL_HTML.startsWith(QStringLiteral("<!DOCTYPE html>\n")));
        QVERIFY(MISSING_ITEM_MAIL_HTML.contains(QStringLiteral("\n\t\t尊敬的$toName:\n")));
        QVERIFY(MISSING_ITEM_MAIL_HTML.contains(
            QStringLiteral("\n") + QString(15, '\t') + QStringLiteral("$date\n")));
        for (const char *placeholder : { "$shopName", "$itemNumber", "id=\"blockquoteStyle\"",
                 "id=\"ntes_link_color\"", "#1D6CA3", "<base target=\"_blank\"" })
            QVERIFY2(MISSING_ITEM_MAIL_HTML.contains(QLatin1String(placeholder)), placeholder);
    }

    void databaseKeyComesFromTheInstallationSettings()
    {
        TempAppDir dir;
        // No pos.ini has been written yet at this point, so the key is the built-in default.
        Deploy::load();
        QCOMPARE(POS_DB_KEY, QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52"));

        QFile ini(dir.appPath("pos.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[database]\nkey=0123456789ABCDEF0123456789ABCDEF\n");
        ini.close();
        Deploy::load();
        QCOMPARE(POS_DB_KEY, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        // Deploy::value reads the same setting as POS_DB_KEY.
        QCOMPARE(Deploy::value("database/key"), POS_DB_KEY);

        // Deploy::reset restores the default key, so a key loaded here does not carry into later
        // tests.
        Deploy::reset();
        QCOMPARE(POS_DB_KEY, QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52"));
    }

    // A list written without quotes reads as the text it is, not as nothing.
    void listSettingsKeepEveryEntry_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("notListed");
        QTest::newRow("plain list") << QByteArray("ids=T1,T2,T3") << "T1,T2,T3"
                                    << QStringList { "T1", "T2", "T3" } << QStringList { "T", "" };
        // The blanks row has a null expected value, which skips the raw-text check. Entries are
        // trimmed, so T2 is found, but the untrimmed pair "T1, T2" is not one entry.
        QTest::newRow("blanks") << QByteArray("ids=T1, T2 ,T3") << QString()
                                << QStringList { "T1", "T2", "T3" } << QStringList { "T1, T2" };
        QTest::newRow("quoted") << QByteArray("ids=\"T1,T2\"") << "T1,T2"
                                << QStringList { "T1", "T2" } << QStringList { "T3" };
        QTest::newRow("one entry")
            << QByteArray("ids=T1") << "T1" << QStringList { "T1" } << QStringList { "T10" };
        // An empty setting lists nothing, not even the empty string.
        QTest::newRow("empty") << QByteArray("ids=") << "" << QStringList()
                               << QStringList { "", "T1" };
    }
    void listSettingsKeepEveryEntry()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, notListed);
        TempAppDir dir;
        QFile ini(dir.appPath("pos.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[menu]\n" + line + "\n");
        ini.close();
        // An empty result from Deploy::load means the file was read without a problem.
        QVERIFY(Deploy::load().isEmpty());
        if (!value.isNull())
            QCOMPARE(Deploy::value("menu/ids"), value);
        for (const QString &id : listed)
            QVERIFY2(Deploy::listContains("menu/ids", id), qPrintable(id));
        for (const QString &id : notListed)
            QVERIFY2(!Deploy::listContains("menu/ids", id), qPrintable(id));
    }
};

POS_TEST_GUILESS_MAIN(TestGlobals)
#include "tst_globals.moc"
