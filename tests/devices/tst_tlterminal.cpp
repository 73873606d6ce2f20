/*
 * Runs the TL terminal wrapper's transaction thread against a fake library that journals each
 * Trans_Str call and returns a set reply. The tests check the caret-separated request built for
 * each mode, how a reply is cut into named fields, and which texts are refused before any call.
 * Each transaction goes through runThread, which starts the thread, waits for it and takes the one
 * text it emits. A failed or refused transaction is expected to emit 36 carets, an empty 37-field
 * response, and to leave the journal empty unless the library was reached. The response and
 * request parsers are also tested directly.
 */
#include "devices/TlApi.h"
#include "support/fakelibraries.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs one transaction thread to its end and returns the text it handed over.
QByteArray runThread(const std::function<void(TL_API_Thread &)> &configure)
{
    TL_API_Thread thread;
    configure(thread);
    QByteArray emitted;
    int emissions = 0;
    // A direct connection runs the lambda on the worker thread during the emission, so the text
    // behind the pointer is copied into a QByteArray before the thread goes on.
    QObject::connect(
        &thread, &TL_API_Thread::returnRequestResult, &thread,
        [&](void *data) {
            emitted = QByteArray(static_cast<const char *>(data));
            ++emissions;
        },
        Qt::DirectConnection);
    thread.start();
    // The wait has no limit; by the time it returns, the lambda has already run inside the thread.
    thread.wait();
    // Any count other than one comes back as a marker such as <emissions: 0>, which no row
    // expects, so a failing QCOMPARE shows the count.
    return emissions == 1 ? emitted
                          : QByteArray("<emissions: ") + QByteArray::number(emissions) + '>';
}

QByteArray sale(const QString &amount)
{
    return runThread([&](TL_API_Thread &thread) { thread.setSaleMode(amount); });
}

QByteArray parsedCode(const QByteArray &text)
{
    // Reads the RejCode field of a response text; used to see that a later sale works again.
    return TL_ResponseData(text.constData()).value("RejCode");
}

// A response of count fields "v1" ... with the named fields set as given.
QByteArray response(int count, const QMap<int, QByteArray> &fields = {})
{
    // Field i gets its given value or v<i>, and joining count fields gives count-1 carets, so
    // response(3) is v1^v2^v3.
    QList<QByteArray> values;
    for (int i = 1; i <= count; ++i)
        values.append(fields.value(i, "v" + QByteArray::number(i)));
    return values.join('^');
}

} // namespace

class TestTlTerminal : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeTl m_tl;

private slots:
    // Sends the log to the daily file so that faultInsideTheLibrary can find the logged reason in
    // m_appDir's log bytes.
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        useFakeLibraries();
        m_tl.reset();
    }

    void requestTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("request");
        // Each request has twenty fields: 01 first, the transaction type fifth and the amount
        // sixth; a refund puts its trace in the seventh.
        QTest::newRow("sale") << 2 << QByteArray("01^^^^2^12.50^^^^^^^^^^^^^^");
        QTest::newRow("refund") << 3 << QByteArray("01^^^^3^12.50^000123^^^^^^^^^^^^^");
        QTest::newRow("settlement") << 4 << QByteArray("01^^^^14^^^^^^^^^^^^^^^");
        QTest::newRow("port check") << 1 << QByteArray("01^^^^127^^^^^^^^^^^^^^^");
    }

    void requestTexts()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, request);
        // Guards the table: each expected request has exactly 19 carets, the number the request
        // parser demands.
        QCOMPARE(request.count('^'), 19);
        runThread([&](TL_API_Thread &thread) {
            // mode is this table's own selector and is not itself sent to the terminal.
            if (mode == 1)
                thread.setReadPortMode();
            else if (mode == 2)
                thread.setSaleMode(QStringLiteral("12.50"));
            else if (mode == 3)
                thread.setRefundMode(QStringLiteral("12.50"), QStringLiteral("000123"));
            else
                thread.setSettleMode();
        });
        // Each mode makes exactly one Trans_Str call, with the whole request text as its argument.
        QCOMPARE(m_tl.journal(),
            QStringList(QStringLiteral("Trans_Str(%1)").arg(QString::fromLatin1(request))));
    }

    void responses_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("emitted");
        QTest::addColumn<QByteArray>("rejCode");
        QTest::addColumn<QByteArray>("explanation");
        QTest::addColumn<QByteArray>("trace");
        QTest::addColumn<QByteArray>("card");

        const QByteArray gbkText("\xbd\xbb\xd2\xd7\xb3\xc9\xb9\xa6"); // "交易成功" in GBK
        // Field 6 holds the card, 18 the trace, 21 the reject code and 22 its explanation, which
        // responses reads back under their names.
        const QByteArray full = response(
            37, { { 6, "6222020200112233445" }, { 18, "000777" }, { 21, "00" }, { 22, gbkText } });
        QTest::newRow("37 fields") << full << full << QByteArray("00") << gbkText
                                   << QByteArray("000777") << QByteArray("6222020200112233445");

        const QByteArray ten = response(10);
        // A short reply is padded with carets to 36, so field 6 still reads as the card and the
        // later fields are empty.
        QTest::newRow("10 fields") << ten << ten + QByteArray(27, '^') << QByteArray()
                                   << QByteArray() << QByteArray() << QByteArray("v6");

        // A reply with no caret at all is dropped, and the emitted text is an empty response.
        QTest::newRow("no separator")
            << QByteArray("00 approved") << QByteArray(36, '^') << QByteArray() << QByteArray()
            << QByteArray() << QByteArray();

        // The last field keeps the surplus, separators and all.
        const QByteArray forty = response(40, { { 21, "05" } });
        // The forty fields are emitted unchanged; field 37 takes v37 through v40 together with
        // their carets, and the named fields before it are unaffected.
        QTest::newRow("40 fields") << forty << forty << QByteArray("05") << QByteArray("v22")
                                   << QByteArray("v18") << QByteArray("v6");

        const QByteArray longReply = response(37, { { 37, QByteArray(1100, 'e') } });
        // The emitted text is cut to its first 1020 bytes, which here falls inside field 37, so
        // the earlier fields still parse.
        QTest::newRow("longer than 1020")
            << longReply << longReply.left(1020) << QByteArray("v21") << QByteArray("v22")
            << QByteArray("v18") << QByteArray("v6");
    }

    void responses()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, emitted);
        QFETCH(QByteArray, rejCode);
        QFETCH(QByteArray, explanation);
        QFETCH(QByteArray, trace);
        QFETCH(QByteArray, card);
        m_tl.setReply("", reply);
        const QByteArray text = sale(QStringLiteral("12.50"));
        QCOMPARE(text, emitted);
        // The emitted text is parsed from its C string, in the same way parsedCode does.
        const TL_ResponseData parsed(text.constData());
        QCOMPARE(parsed.value("RejCode"), rejCode);
        QCOMPARE(parsed.value("RejCodeExplain"), explanation);
        QCOMPARE(parsed.value("PosTraceNumber"), trace);
        QCOMPARE(parsed.value("CardNumber"), card);
    }

    void surplusFieldsStayInTheLast()
    {
        TL_ResponseData parsed;
        QVERIFY(parsed.fromString(response(39)));
        // Field 37 is ECardNumber, so with 39 fields it holds v37^v38^v39; an unknown name reads
        // as empty.
        QCOMPARE(parsed.value("ECardNumber"), QByteArray("v37^v38^v39"));
        QCOMPARE(parsed.value("NoSuchField"), QByteArray());
        QVERIFY(!parsed.fromString("no separator"));
        QCOMPARE(parsed.value("AuthNumber"), QByteArray("v1")); // a refused text changes nothing
    }

    void requestNeedsNineteenSeparators()
    {
        TL_RequestData request("01^^^^2^12.50^^^^^^^^^^^^^^");
        QCOMPARE(request.value("Amount"), QByteArray("12.50"));
        // Fewer than 19 carets are refused, and the request keeps the values it had.
        QVERIFY(!request.fromString("01^^^^3^^"));
        QCOMPARE(request.value("TransType"), QByteArray("2"));
        // Twenty carets are refused as well; exactly nineteen parse, and all-empty fields are
        // written back as the same 19 carets.
        QVERIFY(!request.fromString(QByteArray(20, '^')));
        QVERIFY(request.fromString(QByteArray(19, '^')));
        QCOMPARE(request.toString(), QByteArray(19, '^'));
    }

    void refusedTextsNeverReachTheTerminal_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("trace");
        // Each row must be refused before the library is called: letters, zero, less than a fen, a
        // negative, an empty text, an exponent, or a caret that would shift the fields after it.
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("below a fen") << "0.004"
                                     << "";
        QTest::newRow("negative") << "-5.00"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("exponent") << "1e3"
                                  << "";
        QTest::newRow("separator in amount") << "1^2"
                                             << "";
        // A caret in the trace refuses a refund whose amount alone would pass.
        QTest::newRow("separator in trace") << "12.50"
                                            << "000123^99";
    }

    void refusedTextsNeverReachTheTerminal()
    {
        QFETCH(QString, amount);
        QFETCH(QString, trace);
        m_tl.setReply("", response(37, { { 21, "00" } }));
        const QByteArray text = runThread([&](TL_API_Thread &thread) {
            // An empty trace selects a sale and any other trace a refund.
            if (trace.isEmpty())
                thread.setSaleMode(amount);
            else
                thread.setRefundMode(amount, trace);
        });
        QCOMPARE(text, QByteArray(36, '^'));
        QCOMPARE(m_tl.journal(), QStringList());
    }

    // A driver that fails inside the call ends the transaction as a failed one, with the reason
    // in the log; the process goes on and the next call is made again.
    void faultInsideTheLibrary_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("logged");
        QTest::newRow("std::exception")
            << QByteArray("exception") << QByteArray("银行卡终端调用异常:serial port lost");
        QTest::newRow("other thrown value")
            << QByteArray("other") << QByteArray("银行卡终端调用异常:未知错误");
    }
    void faultInsideTheLibrary()
    {
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, logged);
        m_tl.setReply("", response(37, { { 21, "00" } }));
        // fail makes the fake throw during the call: either a std::exception carrying its message,
        // or some other thrown value, which is logged with a generic text.
        m_tl.fail("", how.constData());
        // The call is journaled before it throws, and the thread still emits an empty response.
        QCOMPARE(sale(QStringLiteral("12.50")), QByteArray(36, '^'));
        QCOMPARE(m_tl.journal(), QStringList("Trans_Str(01^^^^2^12.50^^^^^^^^^^^^^^)"));
        QVERIFY2(m_appDir.logBytes().contains(logged), m_appDir.logBytes().constData());

        // Clearing the fault shows the library is called again on the next sale and its reply
        // parsed, with RejCode 00.
        m_tl.fail("", "");
        QCOMPARE(parsedCode(sale(QStringLiteral("12.50"))), QByteArray("00"));
    }

    void missingLibraryAnswersEmptyResponse()
    {
        QTemporaryDir empty;
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), empty.path());
        m_tl.setReply("", response(37, { { 21, "00" } }));
        // With no library file the sale emits an empty response and makes no Trans_Str call.
        QCOMPARE(sale(QStringLiteral("12.50")), QByteArray(36, '^'));
        QCOMPARE(m_tl.journal(), QStringList());
    }
};

POS_TEST_GUILESS_MAIN(TestTlTerminal)
#include "tst_tlterminal.moc"
