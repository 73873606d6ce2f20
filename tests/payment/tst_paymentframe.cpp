// The frame the keypad payment dialogs share, without widgets: the keypad routine on each entry
// pattern, Backspace, the patterns themselves, money texts in whole fen and the amount cap.
#include "payment/PaymentFrame.h"
#include "support/testsetup.h"

#include <QtTest>

using namespace PaymentFrame;

// QTest data columns of these enum types need them registered with Q_DECLARE_METATYPE. Without it,
// addColumn and QFETCH on EntryPattern or FirstKey do not compile.
Q_DECLARE_METATYPE(EntryPattern)
Q_DECLARE_METATYPE(FirstKey)

class TestPaymentFrame : public QObject
{
    Q_OBJECT

private slots:
    // Each row applies one key to a text and a replace flag through inputKey. The three lambdas
    // fix the pattern and first-key mode, so each group reads as one keypad. Under
    // FirstKey::Checked, a Money first key that yields a text the pattern refuses leaves an empty
    // field: "." and "00" are both among the Money refusals in patterns_data, and as first keys
    // they give "".
    void keypadRoutine_data()
    {
        QTest::addColumn<EntryPattern>("pattern");
        QTest::addColumn<FirstKey>("firstKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("result");

        auto money = [](const char *name, const char *text, const char *key, bool replace,
                         const char *result) {
            QTest::newRow(name) << EntryPattern::Money << FirstKey::Checked
                                << QString::fromUtf8(text) << QString::fromUtf8(key) << replace
                                << QString::fromUtf8(result);
        };
        money("first digit replaces the amount due", "23.45", "5", true, "5");
        money("second digit extends", "5", "3", false, "53");
        money("first point empties the field", "23.45", ".", true, "");
        money("first 00 empties the field", "23.45", "00", true, "");
        money("first 0 replaces", "23.45", "0", true, "0");
        // A lone 0 is replaced rather than extended: "0" then "5" gives "5", never "05", and "0"
        // then "0" or "00" keeps "0". Only the point extends it, to "0.".
        money("0 then 5", "0", "5", false, "5");
        money("0 then point", "0", ".", false, "0.");
        money("0 then 00 stays 0", "0", "00", false, "0");
        money("0 then 0 stays 0", "0", "0", false, "0");
        // Keys that would break the pattern leave the text as it was: "12.345" would have three
        // decimals and "12.." two points.
        money("third decimal refused", "12.34", "5", false, "12.34");
        money("second point refused", "12.", ".", false, "12.");
        money("point after digits", "12", ".", false, "12.");
        money("00 after a digit", "1", "00", false, "100");
        // "12.3" plus "00" would give three decimals, so nothing is added, while "1" plus "00"
        // gives "100".
        money("00 after one decimal refused", "12.3", "00", false, "12.3");
        // Without the flag an empty field behaves like any other text: a digit appends, and a lone
        // point is refused, leaving "".
        money("empty then digit", "", "7", false, "7");
        money("empty then point stays empty", "", ".", false, "");
        // Backspace on a single digit yields "0" (see backspace_data), so this row is the key
        // after it. The 0 is replaced as in "0 then 5", with no flag needed.
        money("after backspace to 0 a digit replaces", "0", "8", false, "8");

        // FirstKey::AsTyped takes the first key after the flag without checking it, so "." and
        // "00" may stand alone. Later keys are checked again, which is why a digit after a lone
        // "." or after "00" is refused.
        auto asTyped = [](const char *name, EntryPattern pattern, const char *text, const char *key,
                           bool replace, const char *result) {
            QTest::newRow(name) << pattern << FirstKey::AsTyped << QString::fromUtf8(text)
                                << QString::fromUtf8(key) << replace << QString::fromUtf8(result);
        };
        asTyped(
            "stored value: point may stand alone", EntryPattern::Money, "50.00", ".", true, ".");
        asTyped("stored value: 00 may stand alone", EntryPattern::Money, "50.00", "00", true, "00");
        asTyped("stored value: first digit", EntryPattern::Money, "50.00", "7", true, "7");
        asTyped("stored value: digit after a lone point refused", EntryPattern::Money, ".", "5",
            false, ".");
        asTyped(
            "stored value: digit after 00 refused", EntryPattern::Money, "00", "1", false, "00");
        asTyped(
            "stored value: later keys use the pattern", EntryPattern::Money, "7", ".", false, "7.");
        // Points rows also take a key over a lone 0 unchecked: "0" then "5" gives "5", although
        // the Points pattern refuses "5", and "0" then "." gives ".". After digits, a point is
        // refused and "00" appends two zeros, so 50 becomes 5000.
        asTyped("points: first key unchecked", EntryPattern::Points, "120", ".", true, ".");
        asTyped("points: key over 0 unchecked", EntryPattern::Points, "0", "5", false, "5");
        asTyped("points: point over 0 unchecked", EntryPattern::Points, "0", ".", false, ".");
        asTyped("points: second digit", EntryPattern::Points, "5", "0", false, "50");
        asTyped("points: point refused", EntryPattern::Points, "50", ".", false, "50");
        asTyped("points: 00 multiplies", EntryPattern::Points, "50", "00", false, "5000");

        // Card numbers also run under FirstKey::Checked, but a refused first key keeps the old
        // text instead of emptying the field: a point over "6222" leaves "6222".
        auto card = [](const char *name, const char *text, const char *key, bool replace,
                        const char *result) {
            QTest::newRow(name) << EntryPattern::CardNumber << FirstKey::Checked
                                << QString::fromUtf8(text) << QString::fromUtf8(key) << replace
                                << QString::fromUtf8(result);
        };
        card("card: first digit replaces", "", "5", true, "5");
        card("card: first digit replaces text", "6222", "4", true, "4");
        card("card: 0 over 0 with the flag", "0", "0", true, "0");
        card("card: first point is lost", "6222", ".", true, "6222");
        // The card pattern accepts leading zeros ("007" in patterns_data), so "0" then "5" gives
        // "05" where money would give "5".
        card("card: leading zero kept", "0", "5", false, "05");
        card("card: point refused", "12", ".", false, "12");
        card("card: 00 appended", "", "00", false, "00");
    }

    // Runs one row through inputKey with that row's pattern and first-key mode, then compares the
    // returned text and flag.
    void keypadRoutine()
    {
        QFETCH(EntryPattern, pattern);
        QFETCH(FirstKey, firstKey);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, replace);
        QFETCH(QString, result);

        const KeyResult after = inputKey(text, key, replace, pattern, firstKey);
        QCOMPARE(after.text, result);
        // Any key consumes the replace flag; no key sets it.
        QCOMPARE(after.replaceOnNextKey, false);
    }

    // A sequence of keys from the amount due, flag set, through the routine, as a dialog runs it.
    void keySequences_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // Traced: "1" replaces 23.45, then come 12, 12., 12.3 and 12.34, and the last "5" is
        // refused as a third decimal. In ". 5" the point first empties the field and 5 then lands
        // in it. In "00 4 00", "00" empties the field, "4" gives 4, and "00" gives 400.
        QTest::newRow("replace then extend") << "1 2 . 3 4 5"
                                             << "12.34";
        QTest::newRow("point then digits") << ". 5"
                                           << "5";
        QTest::newRow("zero point five") << "0 . 5"
                                         << "0.5";
        QTest::newRow("00 first then digits") << "00 4 00"
                                              << "400";
    }
    // inputKey is called here without a first-key mode. The expected texts follow
    // FirstKey::Checked, where a first point empties the field instead of standing alone, so these
    // rows pin down what that call gives.
    void keySequences()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        // The field starts as a dialog opens it: the amount due is shown with the flag set, so the
        // first key replaces it.
        KeyResult field { QStringLiteral("23.45"), true };
        for (const QString &key : keys.split(QLatin1Char(' ')))
            field = inputKey(field.text, key, field.replaceOnNextKey, EntryPattern::Money);
        QCOMPARE(field.text, shown);
    }

    // backspaceText drops the last character. When nothing would be left, as from "5" or an empty
    // text, it gives "0", and "0" stays "0".
    void backspace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("one character off") << "12.34"
                                           << "12.3";
        QTest::newRow("trailing point off") << "12."
                                            << "12";
        QTest::newRow("down to one character") << "12"
                                               << "1";
        QTest::newRow("last digit gives 0") << "5"
                                            << "0";
        QTest::newRow("0 stays 0") << "0"
                                   << "0";
        QTest::newRow("empty gives 0") << ""
                                       << "0";
    }
    void backspace()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(backspaceText(text), result);
        // resetText takes no input and must give "0" on every row.
        QCOMPARE(resetText(), QStringLiteral("0"));
    }

    // The rows outline each pattern. Money takes digits with at most one point and two decimals,
    // with no leading zero before another digit ("012" refused, "0.05" accepted), and no sign,
    // blank or empty text. Card takes digits only, leading zeros included. Points refuses single
    // digits, leading zeros, points and empty text, and accepts 10, 99 and 100.
    void patterns_data()
    {
        QTest::addColumn<EntryPattern>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        const QStringList moneyYes { "0", "12", "12.", "12.3", "0.05", "100" };
        const QStringList moneyNo { "", ".", "00", "012", "1.234", "-1", "1.2.3", " 1" };
        // addRow formats each row name with its text, so every accepted or refused string is named
        // in the test output.
        for (const QString &text : moneyYes)
            QTest::addRow("money accepts '%s'", qPrintable(text))
                << EntryPattern::Money << text << true;
        for (const QString &text : moneyNo)
            QTest::addRow("money refuses '%s'", qPrintable(text))
                << EntryPattern::Money << text << false;
        const QStringList cardYes { "0", "007", "6222021234" };
        const QStringList cardNo { "", ".", "12.5", "12a" };
        for (const QString &text : cardYes)
            QTest::addRow("card accepts '%s'", qPrintable(text))
                << EntryPattern::CardNumber << text << true;
        for (const QString &text : cardNo)
            QTest::addRow("card refuses '%s'", qPrintable(text))
                << EntryPattern::CardNumber << text << false;
        const QStringList pointsYes { "10", "100", "99" };
        const QStringList pointsNo { "", "0", "5", "05", "10.", "1.5" };
        for (const QString &text : pointsYes)
            QTest::addRow("points accepts '%s'", qPrintable(text))
                << EntryPattern::Points << text << true;
        for (const QString &text : pointsNo)
            QTest::addRow("points refuses '%s'", qPrintable(text))
                << EntryPattern::Points << text << false;
    }
    void patterns()
    {
        QFETCH(EntryPattern, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(matchesPattern(pattern, text), matches);
    }

    // parseOrZero reads yuan text into whole fen. It reads a trailing or leading point, a minus
    // sign and surrounding blanks, while empty text, a lone point, letters, an exponent and "inf"
    // all read as 0. 50000000.00 yuan is 5000000000 fen, above the 32-bit limit of 2147483647, so
    // fen need 64 bits.
    void moneyTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("two decimals") << "35.01" << qint64(3501);
        QTest::newRow("trailing point") << "12." << qint64(1200);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("negative") << "-3.25" << qint64(-325);
        QTest::newRow("blanks around") << " 7 " << qint64(700);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("lone point") << "." << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("exponent") << "1e3" << qint64(0);
        QTest::newRow("infinity") << "inf" << qint64(0);
        QTest::newRow("beyond 32 bits") << "50000000.00" << qint64(5000000000LL);
    }
    void moneyTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, fen);
        QCOMPARE(Money::parseOrZero(text).fen(), fen);
        // toYuan gives a floating value. Multiplied by 100 and rounded with qRound64, it must land
        // on the same fen, which a truncating cast could miss when the product falls just below a
        // whole number.
        QCOMPARE(qint64(qRound64(Money::parseOrZero(text).toYuan() * 100)), fen);
    }

    // text() always shows two decimals and keeps the sign below one yuan. For example, -5 fen
    // gives "-0.05", although the yuan part alone, -5 / 100 = 0 in integer division, carries no
    // sign.
    void fenTexts_data()
    {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("text");
        QTest::newRow("yuan and fen") << qint64(2345) << "23.45";
        QTest::newRow("one fen") << qint64(1) << "0.01";
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("negative fen") << qint64(-5) << "-0.05";
        QTest::newRow("negative yuan") << qint64(-7655) << "-76.55";
        QTest::newRow("large") << qint64(123456789012LL) << "1234567890.12";
    }
    void fenTexts()
    {
        QFETCH(qint64, fen);
        QFETCH(QString, text);
        QCOMPARE(Money::fromFen(fen).text(), text);
    }

    // One fen over the amount due stays as typed, two or more are capped; in whole fen, so no
    // entry lands on the wrong side through floating-point noise (1.12 - 1.11 > 0.01 in doubles).
    void amountCap_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("booked");
        QTest::addColumn<qint64>("excess");
        // Traced in fen: 40 against 35.00 is 4000 against 3500, which is 500 over, so 35.00 is
        // booked with excess 500. 35.01 is 1 fen over and stays, with excess 0. 50.02 is 2 fen
        // over, booked as 50.00 with excess 2. "36." reads as 3600, giving excess 100.
        QTest::newRow("40 against 35.00") << "40"
                                          << "35.00"
                                          << "35.00" << qint64(500);
        QTest::newRow("35.01 against 35.00") << "35.01"
                                             << "35.00"
                                             << "35.01" << qint64(0);
        QTest::newRow("20 against 35.00") << "20"
                                          << "35.00"
                                          << "20" << qint64(0);
        QTest::newRow("equal") << "35.00"
                               << "35.00"
                               << "35.00" << qint64(0);
        QTest::newRow("50.02 against 50.00") << "50.02"
                                             << "50.00"
                                             << "50.00" << qint64(2);
        QTest::newRow("1.12 against 1.11") << "1.12"
                                           << "1.11"
                                           << "1.12" << qint64(0);
        QTest::newRow("100 against 23.45") << "100"
                                           << "23.45"
                                           << "23.45" << qint64(7655);
        // The empty entry and the empty booked text both read as 0 through parseOrZero, so nothing
        // is capped and excess is 0.
        QTest::newRow("empty entry") << ""
                                     << "23.45"
                                     << "" << qint64(0);
        QTest::newRow("trailing point") << "36."
                                        << "35.00"
                                        << "35.00" << qint64(100);
    }
    void amountCap()
    {
        QFETCH(QString, entered);
        QFETCH(QString, due);
        QFETCH(QString, booked);
        QFETCH(qint64, excess);
        // The dialogs read a typed entry where it is typed; an empty one reads 0.
        const Money enteredAmount = Money::parseOrZero(entered);
        const Money dueAmount = Money::parseOrZero(due);
        // The booked text also goes through parseOrZero, so "20" compares equal to an amount of
        // 20.00.
        QCOMPARE(capped(enteredAmount, dueAmount), Money::parseOrZero(booked));
        // excess is qualified because QFETCH declared a local qint64 of that name, which would
        // otherwise hide the function.
        QCOMPARE(PaymentFrame::excess(enteredAmount, dueAmount).fen(), excess);
    }
};

POS_TEST_GUILESS_MAIN(TestPaymentFrame)

#include "tst_paymentframe.moc"
