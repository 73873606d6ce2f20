/*
 * Exercises MifareReader step by step against the FakeMwrf card: turning key text into key bytes,
 * selecting the card, opening the port, block addressing, reads and writes, authentication, key
 * changes and the card wait. Each test uses the fake libraries and a reset card. POS_CardReader's
 * card wait is cut to 1000 ms and set back to 5000 ms in cleanup. Results are checked through
 * return values and lastMessage, and through the card's journal of calls, which openReader clears
 * so that only the steps under test appear.
 */
#include "devices/MifareReader.h"
#include "devices/POS_CardReader.h"
#include "support/fakelibraries.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A reset card accepts this key, so reads and writes with it succeed unless a test changes the
// sector's keys.
const QString FACTORY_KEY = QStringLiteral("FFFFFFFFFFFF");

} // namespace

class TestMifareReader : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeMwrf m_card;

    // A reader whose port is open, with the journal cleared after the opening.
    std::unique_ptr<MifareReader> openReader()
    {
        auto reader = std::make_unique<MifareReader>();
        // A failed opening only warns. The test then fails later on its own checks.
        if (!reader->openPort(1, 115200))
            qWarning("the fake reader did not open");
        // Clears the rf_init and rf_beep calls of the opening, so journals start with the step
        // under test.
        m_card.clearJournal();
        return reader;
    }

private slots:
    void init()
    {
        useFakeLibraries();
        m_card.reset();
        // A 1000 ms limit ends card waits quickly in tests that never present a card.
        POS_CardReader::setTimeOut(1000);
    }
    void cleanup() { POS_CardReader::setTimeOut(5000); }

    void keyTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("factory key") << FACTORY_KEY << QByteArray::fromHex("FFFFFFFFFFFF");
        QTest::newRow("short key padded with F") << "12" << QByteArray::fromHex("12FFFFFFFFFF");
        QTest::newRow("odd length") << "1001" << QByteArray::fromHex("1001FFFFFFFF");
        QTest::newRow("either case") << "a1B2c3D4e5F6" << QByteArray::fromHex("A1B2C3D4E5F6");
        // Key text is read as hex digits, padded with F to 12 digits and cut after 12. "12"
        // becomes 12FFFFFFFFFF and "1001" becomes 1001FFFFFFFF. Any non-hex character counts as 0,
        // so "GZ12!x-00000" becomes 001200000000, and the empty text gives the F-only key.
        QTest::newRow("no hex digit counts 0")
            << "GZ12!x-00000" << QByteArray::fromHex("001200000000");
        QTest::newRow("first 12 only")
            << "112233445566778899" << QByteArray::fromHex("112233445566");
        QTest::newRow("empty") << "" << QByteArray::fromHex("FFFFFFFFFFFF");
    }

    void keyTexts()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, bytes);
        QCOMPARE(MifareReader::keyBytes(key), bytes);
        // and so they go to the reader
        auto reader = openReader();
        m_card.presentCard();
        QVERIFY(reader->initCard(1));
        // The result is not checked. Only the key bytes loaded, in upper-case hex, are compared.
        reader->authenticate(3, 1, key);
        QCOMPARE(m_card.calls(QStringLiteral("rf_load_key")),
            QStringList(QStringLiteral("rf_load_key(7,1,3,%1)")
                            .arg(QString::fromLatin1(bytes.toHex().toUpper()))));
    }

    void cardSelectionStopsAtTheFirstFailingStep_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        // The four selection steps in order. The card 0x1A2B3C4D presented below appears as its
        // decimal value 439041101 in rf_select.
        const QStringList all
            = { "rf_reset(7,5)", "rf_request(7,1)", "rf_anticoll(7,0)", "rf_select(7,439041101)" };
        QTest::newRow("all succeed") << QByteArray() << "初始化卡成功!" << all;
        QTest::newRow("reset") << QByteArray("rf_reset") << "射频读写模块复位失败!"
                               << QStringList(all.mid(0, 1));
        QTest::newRow("request") << QByteArray("rf_request") << "寻卡请求失败!"
                                 << QStringList(all.mid(0, 2));
        QTest::newRow("anticollision")
            << QByteArray("rf_anticoll") << "卡防冲突失败!" << QStringList(all.mid(0, 3));
        // A failing step ends selection, so the journal stops with it. rf_select is already the
        // fourth call, so its row keeps all four.
        QTest::newRow("select") << QByteArray("rf_select") << "选卡失败!" << all;
    }

    void cardSelectionStopsAtTheFirstFailingStep()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        auto reader = openReader();
        m_card.presentCard(0x1A2B3C4D);
        if (!failing.isEmpty())
            m_card.failStep(failing.constData(), 3);
        // initCard is true only when no step fails.
        QCOMPARE(reader->initCard(1), failing.isEmpty());
        QCOMPARE(reader->lastMessage(), message);
        QCOMPARE(m_card.journal(), calls);
    }

    void stepsNeedAnOpenPort()
    {
        MifareReader reader;
        // The constructor already loads the library, before any port is opened.
        QCOMPARE(reader.lastMessage(), QStringLiteral("加载dll成功!"));
        QVERIFY(!reader.initCard(1));
        QCOMPARE(reader.lastMessage(), QStringLiteral("未连接读卡器!"));
        QVERIFY(!reader.authenticate(3, 1, FACTORY_KEY));
        // Without a port, beep returns 0 and, like the other steps, leaves the card journal empty.
        QCOMPARE(reader.beep(10), 0);
        QCOMPARE(m_card.journal(), QStringList());
    }

    void openingThePort_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opens") << QByteArray() << true;
        QTest::newRow("no reader on the port") << QByteArray("rf_init") << false;
        QTest::newRow("reader does not answer") << QByteArray("rf_get_status") << false;
    }

    void openingThePort()
    {
        QFETCH(QByteArray, failing);
        QFETCH(bool, opened);
        if (!failing.isEmpty())
            m_card.failStep(failing.constData(), 1);
        MifareReader reader;
        QCOMPARE(reader.openPort(1, 115200), opened);
        QCOMPARE(reader.lastMessage(),
            opened ? QStringLiteral("设置串口成功!") : QStringLiteral("设置串口失败!"));
        // rf_init is called once whether it or rf_get_status fails.
        QCOMPARE(m_card.calls(QStringLiteral("rf_init")),
            QStringList(QStringLiteral("rf_init(1,115200)")));
        // rf_beep follows only a successful opening.
        QCOMPARE(m_card.calls(QStringLiteral("rf_beep")).size(), opened ? 1 : 0);
    }

    void secondOpeningTouchesNothing()
    {
        auto reader = openReader();
        // A second openPort on an open reader reports success and calls nothing, even for another
        // port and speed.
        QVERIFY(reader->openPort(2, 9600));
        QCOMPARE(reader->lastMessage(), QStringLiteral("设置串口成功!"));
        QCOMPARE(m_card.journal(), QStringList());
    }

    void blockAddressIsSectorTimesFour_data()
    {
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("address");
        // The address is sector × 4 + block: 3 gives 12, 1 gives 4, sector 0 block 2 gives 2, and
        // 15 × 4 + 1 gives 61.
        QTest::newRow("sector 3") << 3 << 0 << 12;
        QTest::newRow("sector 1") << 1 << 0 << 4;
        QTest::newRow("sector 0 block 2") << 0 << 2 << 2;
        QTest::newRow("sector 15 block 1") << 15 << 1 << 61;
    }

    void blockAddressIsSectorTimesFour()
    {
        QFETCH(int, sector);
        QFETCH(int, block);
        QFETCH(int, address);
        m_card.setBlock(address, "1234567890");
        m_card.presentCard();
        auto reader = openReader();
        QString data;
        QVERIFY(reader->readBlock(&data, sector, block, 1, FACTORY_KEY, 1));
        QCOMPARE(reader->lastMessage(), QStringLiteral("读取数据成功!"));
        QCOMPARE(data, QStringLiteral("1234567890"));
        QCOMPARE(m_card.calls(QStringLiteral("rf_read")),
            QStringList(QStringLiteral("rf_read(7,%1)").arg(address)));

        QVERIFY(reader->writeBlock(QStringLiteral("42"), sector, block, 1, FACTORY_KEY, 1));
        QCOMPARE(reader->lastMessage(), QStringLiteral("写数据成功!"));
        // The written text is zero-padded to the full 16 bytes.
        QCOMPARE(m_card.block(address), QByteArray("42").leftJustified(16, '\0'));
    }

    void fullBlockReadsSixteenCharacters()
    {
        m_card.setBlock(12, "1234567890123456");
        m_card.presentCard();
        auto reader = openReader();
        QString data;
        QVERIFY(reader->readBlock(&data, 3, 0, 1, FACTORY_KEY, 1));
        // All 16 bytes come back as text, with no terminating byte needed in the block.
        QCOMPARE(data, QStringLiteral("1234567890123456"));
    }

    void writingMoreThanABlockIsRefused()
    {
        m_card.presentCard();
        auto reader = openReader();
        QVERIFY(
            !reader->writeBlock(QStringLiteral("1234567890123456789"), 3, 0, 1, FACTORY_KEY, 1));
        // The write is refused before any card call, so block 12 keeps its zeros.
        QCOMPARE(reader->lastMessage(), QStringLiteral("写数据失败!"));
        QCOMPARE(m_card.journal(), QStringList());
        QCOMPARE(m_card.block(12), QByteArray(16, '\0'));
        // 16 bytes of UTF-8 fit; 6 Chinese characters (18 bytes) do not.
        QVERIFY(MifareReader::fitsBlock(QStringLiteral("1234567890123456")));
        QVERIFY(!MifareReader::fitsBlock(QStringLiteral("会员卡会员卡")));
    }

    void authenticationFailures_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // A wrong key fails authentication. A failing rf_load_key fails before it, with its own
        // message. In both rows rf_read is never reached.
        QTest::newRow("wrong key") << QByteArray() << "123456789012"
                                   << "认证密码失败!";
        QTest::newRow("key not loaded")
            << QByteArray("rf_load_key") << FACTORY_KEY << "装载密码失败!";
    }

    void authenticationFailures()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QString, key);
        QFETCH(QString, message);
        if (!failing.isEmpty())
            m_card.failStep(failing.constData(), 1);
        m_card.setBlock(12, "1234567890");
        m_card.presentCard();
        auto reader = openReader();
        QString data;
        QVERIFY(!reader->readBlock(&data, 3, 0, 1, key, 1));
        QCOMPARE(reader->lastMessage(), message);
        // data stays empty on failure.
        QVERIFY(data.isEmpty());
        QCOMPARE(m_card.calls(QStringLiteral("rf_read")), QStringList());
    }

    void changingKeysRewritesTheTrailer()
    {
        m_card.presentCard();
        auto reader = openReader();
        QVERIFY(reader->changeKey(
            3, 1, FACTORY_KEY, QStringLiteral("1001"), QStringLiteral("ABCDEF012345"), 0, 0, 0, 1));
        QCOMPARE(reader->lastMessage(), QStringLiteral("修改密码成功!"));
        QCOMPARE(m_card.block(15),
            QByteArray::fromHex("1001FFFFFFFF"
                                "00000001"
                                "ABCDEF012345"));
        // the old key no longer opens the sector, the new one does
        QVERIFY(!reader->authenticate(3, 1, FACTORY_KEY));
        // The card is selected again after the failed authentication, before the new key is tried.
        QVERIFY(reader->initCard(1));
        QVERIFY(reader->authenticate(3, 1, QStringLiteral("1001")));
    }

    void cardWaitEndsAfterItsTimeOut()
    {
        POS_CardReader::setTimeOut(300);
        auto reader = openReader();
        QElapsedTimer clock;
        clock.start();
        QString data;
        QVERIFY(!reader->readBlock(&data, 3, 0, 1, FACTORY_KEY, 1));
        // The wait ran its whole 300 ms, polling for a card at least twice, and then failed as a
        // card request.
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(reader->lastMessage(), QStringLiteral("寻卡请求失败!"));
        QVERIFY(m_card.calls(QStringLiteral("rf_request")).size() >= 2);
        QCOMPARE(m_card.calls(QStringLiteral("rf_read")), QStringList());
    }

    void cardWaitWithoutLimitEndsWithTheCard()
    {
        // -1 waits without limit, so readBlock runs on its own thread while the test polls and
        // then presents the card.
        POS_CardReader::setTimeOut(-1);
        m_card.setBlock(12, "1234567890");
        auto reader = openReader();
        QString data;
        bool read = false;
        std::unique_ptr<QThread> thread(
            QThread::create([&] { read = reader->readBlock(&data, 3, 0, 1, FACTORY_KEY, 1); }));
        thread->start();
        // Still looking after several polls ...
        QTRY_VERIFY_WITH_TIMEOUT(m_card.calls(QStringLiteral("rf_request")).size() >= 3, 10000);
        QVERIFY(thread->isRunning());
        // ... until the card is laid on the reader.
        m_card.presentCard();
        QVERIFY(thread->wait(10000));
        QVERIFY(read);
        QCOMPARE(data, QStringLiteral("1234567890"));
    }

    void missingLibraryFailsEveryStep()
    {
        QTemporaryDir empty;
        // An empty library folder makes loading fail in the constructor. After that, every step
        // fails with the same message and nothing reaches the card, not even close().
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), empty.path());
        POS_CardReader::setTimeOut(200);
        MifareReader reader;
        QCOMPARE(reader.lastMessage(), QStringLiteral("加载dll失败!"));
        QVERIFY(!reader.openPort(1, 115200));
        QString data;
        QVERIFY(!reader.readBlock(&data, 3, 0, 1, FACTORY_KEY, 1));
        QVERIFY(!reader.changeKey(3, 1, FACTORY_KEY, FACTORY_KEY, FACTORY_KEY, 0, 0, 0, 1));
        QCOMPARE(reader.lastMessage(), QStringLiteral("加载dll失败!"));
        reader.close();
        QCOMPARE(m_card.journal(), QStringList());
    }
};

POS_TEST_GUILESS_MAIN(TestMifareReader)
#include "tst_mifarereader.moc"
