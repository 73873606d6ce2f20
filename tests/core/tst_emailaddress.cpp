// The e-mail address check of the clerk registration form (and of the member details).
#include "core/emailaddress.h"
#include "support/guilesssetup.h"

#include <QElapsedTimer>
#include <QtTest>

class TestEmailAddress : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a text with whether isEmailAddress must accept it, and the row name states
    // the rule the row probes.
    void checksTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Both helpers read the literal as UTF-8, so the non-Latin row reaches the check as real
        // Chinese characters.
        const auto ok = [](const char *name, const char *text) {
            QTest::newRow(name) << QString::fromUtf8(text) << true;
        };
        const auto refused = [](const char *name, const char *text) {
            QTest::newRow(name) << QString::fromUtf8(text) << false;
        };
        ok("plain", "clerk@shop.cn");
        ok("digits and capitals", "Clerk01@Shop2.COM");
        ok("dots and underscores", "li.si_2@mail.shop.net");
        // A vertical bar is accepted wherever letters are, in both the name and the domain, while
        // hyphen and plus are refused in either.
        ok("vertical bar between letters", "a|b@c|d.cn");
        ok("one-letter runs", "a@b.cc");
        refused("hyphen", "li-si@shop.cn");
        refused("hyphen in the domain", "lisi@my-shop.cn");
        refused("plus", "li+si@shop.cn");
        // Dots and underscores may only stand singly between letters or digits: two in a row, one
        // at the start or one before the at sign is refused.
        refused("two separators in a row", "li..si@shop.cn");
        refused("dot then underscore", "li._si@shop.cn");
        refused("leading dot", ".lisi@shop.cn");
        refused("separator before the at sign", "lisi.@shop.cn");
        // The last domain label must be two or three letters: cn and COM pass, while info, c and
        // c1 are refused.
        refused("last label of four letters", "lisi@shop.info");
        refused("last label of one letter", "lisi@shop.c");
        refused("last label with a digit", "lisi@shop.c1");
        refused("domain without a dot", "lisi@shop");
        refused("two at signs", "li@si@shop.cn");
        refused("non-Latin letter", "李四@shop.cn");
        // Blanks around the address and a trailing newline are refused, so the whole text is
        // checked and callers must trim input themselves.
        refused("blank around", " lisi@shop.cn");
        refused("line break after", "lisi@shop.cn\n");
        refused("empty", "");
    }
    void checksTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isEmailAddress(text), accepted);
    }

    // A long text that nearly matches is refused at once: the check must not stall the form.
    void refusesLongNearMissesQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        // The near misses are 200 letters ending in a bad character, and a 200-letter domain
        // ending in one.
        QVERIFY(!isEmailAddress(QString(200, QLatin1Char('a')) + QLatin1Char('!')));
        QVERIFY(!isEmailAddress(
            QStringLiteral("a@") + QString(200, QLatin1Char('b')) + QStringLiteral(".c!")));
        // A long name part that is valid must still be accepted.
        QVERIFY(isEmailAddress(QString(200, QLatin1Char('a')) + QStringLiteral("@shop.cn")));
        // The one-second bound covers all three checks together, and the elapsed milliseconds are
        // printed on failure.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }
};

POS_TEST_GUILESS_MAIN(TestEmailAddress)
#include "tst_emailaddress.moc"
