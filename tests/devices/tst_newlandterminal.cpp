/*
 * Drives the Newland card terminal wrapper against a fake library that journals each call,
 * checking the call sequence, the amount conversion, the answer parsing and the worker thread.
 * init resets the fake before every test, so a journal holds only that test's calls. The clock is
 * pinned for the whole case, which fixes the time text carried by sale and void calls. A
 * transaction that reaches the terminal first opens the port with the four opening calls and then
 * makes its one terminal call. An amount refused before the port is touched leaves the journal
 * empty.
 */
#include "core/clock.h"
#include "devices/NewLandApi.h"
#include "support/fakelibraries.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pinned clock's time as the fourteen digits that sale and void calls carry; it has to follow
// any change to the time set in initTestCase.
const QString NOW_TEXT = QStringLiteral("20240305090807");

// The journal of opening port n: the short time-out, the port, the terminal query, the long one.
QStringList openingCalls(int port)
{
    // COM3 gives NewLand_SetPort(3), and a name with no number gives port 0, as
    // portNumberComesFromItsName checks.
    return { QStringLiteral("NewLand_SetUsbTimeOut(3)"),
        QStringLiteral("NewLand_SetPort(%1)").arg(port), QStringLiteral("NewLand_GetPosInfo()"),
        QStringLiteral("NewLand_SetUsbTimeOut(120)") };
}

// An 85-character answer: "00", the trace, 12+12+14+6 filler digits, the card, 14 more.
QByteArray answer(const QByteArray &trace, const QByteArray &card)
{
    // The sizes add up to 2+6+12+12+14+6+19+14 = 85 when the trace has six characters and the card
    // nineteen, the lengths every caller here uses; other lengths would shift the fields the
    // parser cuts out.
    return "00" + trace + QByteArray(12, '3') + QByteArray(12, '4') + QByteArray(14, '5')
        + QByteArray(6, '6') + card + QByteArray(14, '8');
}

} // namespace

class TestNewlandTerminal : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // Fake of the terminal library: it records each call in its journal and takes a result per
    // entry plus the answer text the terminal calls return.
    FakeNewland m_newland;

private slots:
    void initTestCase()
    {
        // Pins the clock so the time text in every journal is NOW_TEXT.
        PosClock::setNowFunction([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)); });
    }
    // An empty function drops the pinned clock, so later cases in the process get the real time.
    void cleanupTestCase() { PosClock::setNowFunction({}); }

    void init()
    {
        // Points the device code at the fake libraries, and the reset empties the journal so each
        // row starts from a fresh fake.
        useFakeLibraries();
        m_newland.reset();
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent"); // empty: refused before any call
        // Amounts go out as twelve digits of fen: 12.34 yuan is 1234 fen, zero-padded to
        // 000000001234, and 5 yuan is 500 fen.
        QTest::newRow("yuan and fen") << "12.34"
                                      << "000000001234";
        QTest::newRow("whole yuan") << "5"
                                    << "000000000500";
        // The text is cut to 12 characters first: 1234567.8912 yuan is 123456789.12 fen, and the
        // fraction of a fen is dropped, giving 000123456789.
        QTest::newRow("15 characters cut to 12") << "1234567.8912345"
                                                 << "000123456789";
        // 9999999999.99 is cut to 9999999999.9, which is 999999999990 fen and still fits in twelve
        // digits.
        QTest::newRow("13 characters cut to 12") << "9999999999.99"
                                                 << "999999999990";
        QTest::newRow("letters") << "abc"
                                 << "";
        // Zero is refused, and so is 0.001, which comes to 0 fen.
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("less than a fen") << "0.001"
                                         << "";
        QTest::newRow("negative") << "-1.00"
                                  << "";
        // Cut to 12 characters this is 99999999999., which is 9999999999900 fen, thirteen digits,
        // so the sale is refused rather than truncated.
        QTest::newRow("more than 12 digits of fen") << "99999999999.9"
                                                    << "";
    }

    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        NewLandApi api;
        const NewLandResponse result = api.sale(QStringLiteral("COM3"), amount);
        // A refused amount must not open the port: the journal stays empty and the result carries
        // no trace.
        if (sent.isEmpty()) {
            QCOMPARE(m_newland.journal(), QStringList());
            QVERIFY(!result.success);
            QVERIFY(result.traceNumber.isEmpty());
        } else {
            // An accepted amount opens COM3 with the four opening calls, then makes one sale call
            // with the time text and the fen digits.
            QCOMPARE(m_newland.journal(),
                openingCalls(3) << QStringLiteral("NewLand_Sale(%1,%2)").arg(NOW_TEXT, sent));
            QVERIFY(result.success);
        }
    }

    void portNumberComesFromItsName_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("number");
        QTest::newRow("COM12") << "COM12" << 12;
        QTest::newRow("COM3") << "COM3" << 3;
        // A name without a number opens port 0, and setPort still reports success.
        QTest::newRow("not a port") << "USB" << 0;
    }

    void portNumberComesFromItsName()
    {
        QFETCH(QString, port);
        QFETCH(int, number);
        NewLandApi api;
        QVERIFY(api.setPort(port));
        QCOMPARE(m_newland.journal(), openingCalls(number));
    }

    void noSaleWithoutTerminal_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("terminal query fails")
            << QByteArray("NewLand_GetPosInfo") << openingCalls(12);
        // When the port does not open, the terminal query is skipped but the long time-out is
        // still set, so the journal holds three calls.
        QTest::newRow("port does not open")
            << QByteArray("NewLand_SetPort")
            << QStringList({ QStringLiteral("NewLand_SetUsbTimeOut(3)"),
                   QStringLiteral("NewLand_SetPort(12)"),
                   QStringLiteral("NewLand_SetUsbTimeOut(120)") });
    }

    void noSaleWithoutTerminal()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QStringList, calls);
        // A result of 1 for the named entry makes that call fail; the answer is set so that a sale
        // reaching the terminal would have a trace and a card to return.
        m_newland.setResult(failing.constData(), 1);
        m_newland.setAnswer(answer("000777", "6222020200112233445"));
        NewLandApi api;
        const NewLandResponse result = api.sale(QStringLiteral("COM12"), QStringLiteral("1.00"));
        QCOMPARE(m_newland.journal(), calls);
        QVERIFY(!result.success);
        // Neither failure may leave a trace or a card, even though the fake holds an answer with
        // both.
        QVERIFY(result.traceNumber.isEmpty());
        QVERIFY(result.cardNumber.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("saleResult");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QByteArray>("trace");
        QTest::addColumn<QByteArray>("card");
        const QByteArray full = answer("000777", "6222020200112233445");
        // Guards the helper itself: the rows below assume the full answer is exactly 85
        // characters.
        QCOMPARE(full.size(), 85);
        QTest::newRow("85 characters")
            << full << 0 << true << QByteArray("000777") << QByteArray("6222020200112233445");
        // Characters after the 85th are dropped, so the parts still add up to 85 as the last check
        // in answers requires.
        QTest::newRow("more is ignored") << full + "99999" << 0 << true << QByteArray("000777")
                                         << QByteArray("6222020200112233445");
        // An empty answer with result 0 counts as a success whose fields are filled with '0' to
        // their widths, six for the trace and nineteen for the card.
        QTest::newRow("empty") << QByteArray() << 0 << true << QByteArray(6, '0')
                               << QByteArray(19, '0');
        // A non-zero sale result makes success false, but the answer is still cut into its fields.
        QTest::newRow("declined, still parsed")
            << full << 7 << false << QByteArray("000777") << QByteArray("6222020200112233445");
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, saleResult);
        QFETCH(bool, success);
        QFETCH(QByteArray, trace);
        QFETCH(QByteArray, card);
        m_newland.setAnswer(answer);
        m_newland.setResult("NewLand_Sale", saleResult);
        NewLandApi api;
        const NewLandResponse result = api.sale(QStringLiteral("COM3"), QStringLiteral("12.34"));
        QCOMPARE(result.success, success);
        QCOMPARE(result.traceNumber, trace);
        QCOMPARE(result.cardNumber, card);
        // The eight parts together span 85 characters, whether the answer was longer, exactly 85
        // or empty.
        QCOMPARE(result.part1.size() + result.traceNumber.size() + result.part3.size()
                + result.part4.size() + result.part5.size() + result.part6.size()
                + result.cardNumber.size() + result.part8.size(),
            85);
    }

    void voidSendsSixCharactersOfTheTrace()
    {
        m_newland.setAnswer(answer("000124", "6222020200112233445"));
        NewLandApi api;
        const NewLandResponse result
            = api.voidSale(QStringLiteral("COM3"), QStringLiteral("0001234567"));
        // The trace 0001234567 is sent as its first six characters, 000123; the trace in the
        // result, 000124, comes from the answer and not from the request.
        QCOMPARE(m_newland.journal(),
            openingCalls(3) << QStringLiteral("NewLand_Void(%1,000123)").arg(NOW_TEXT));
        QVERIFY(result.success);
        QCOMPARE(result.traceNumber, QByteArray("000124"));
    }

    void settlementCarriesOnlySuccess()
    {
        m_newland.setAnswer(answer("000777", "6222020200112233445"));
        NewLandApi api;
        const NewLandResponse result = api.settle(QStringLiteral("COM3"));
        // Settlement makes one call with no arguments after the opening calls, and its result
        // keeps no trace or card even though the fake holds an answer.
        QCOMPARE(m_newland.journal(), openingCalls(3) << QStringLiteral("NewLand_Settle()"));
        QVERIFY(result.success);
        QVERIFY(result.traceNumber.isEmpty());
        QVERIFY(result.cardNumber.isEmpty());
    }

    // The thread hands over its record; each thread opens the port anew.
    void threadHandsOverItsRecord()
    {
        m_newland.setAnswer(answer("000901", "6222020200112233445"));
        NewLand_API_Thread thread;
        thread.setSaleMode(QStringLiteral("COM4"), QStringLiteral("8.00"));
        NewLandResponse copied;
        int emissions = 0;
        // A direct connection runs the lambda on the worker thread during the emission, so the
        // record behind the pointer is copied while the emission is still in progress.
        connect(
            &thread, &NewLand_API_Thread::returnRequestResult, &thread,
            [&](void *data) {
                copied = *static_cast<NewLandResponse *>(data);
                ++emissions;
            },
            Qt::DirectConnection);
        thread.start();
        // The ten-second bound makes a hung thread fail the test instead of blocking it.
        QVERIFY(thread.wait(10000));
        QCOMPARE(emissions, 1);
        QVERIFY(copied.success);
        QCOMPARE(copied.traceNumber, QByteArray("000901"));
        // COM4 is opened as port 4, and 8.00 is sent as 800 fen.
        QCOMPARE(m_newland.journal(),
            openingCalls(4) << QStringLiteral("NewLand_Sale(%1,000000000800)").arg(NOW_TEXT));
    }

    void missingLibraryFailsWithoutCalls()
    {
        QTemporaryDir empty;
        // With an empty folder as the library folder there is nothing to load, so every call fails
        // before reaching the fake.
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), empty.path());
        NewLandApi api;
        QVERIFY(!api.setPort(QStringLiteral("COM3")));
        QVERIFY(!api.sale(QStringLiteral("COM3"), QStringLiteral("1.00")).success);
        QVERIFY(!api.settle(QStringLiteral("COM3")).success);
        QCOMPARE(m_newland.journal(), QStringList());
    }
};

POS_TEST_GUILESS_MAIN(TestNewlandTerminal)
#include "tst_newlandterminal.moc"
