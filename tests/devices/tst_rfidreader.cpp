// The UHF RFID tag reader against the reader library's fake: the readings of EPCs, the inventory
// loop (which statuses go on, which end it, the records of one cycle), stopping, the library shared
// by every reader, and closing the port only when one was opened.
#include "devices/RFID_EPC.h"
#include "support/fakelibraries.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QByteArray TAG_A = QByteArray::fromHex("00123456789abcdef0112233");
const QByteArray TAG_B = QByteArray::fromHex("0004500000011111");

// A reader whose port is open, its readings collected on the test's thread as the sales screen
// takes them (the reader waits for each).
struct OpenReader
{
    std::unique_ptr<RFID_EPC> reader = std::make_unique<RFID_EPC>();
    QStringList readings; // "itemNumber/tagCode"
    QObject receiver;

    OpenReader()
    {
        QObject::connect(
            reader.get(), &RFID_EPC::sign_rfidItem, &receiver,
            [this](const RFIDItem &item) {
                readings << item.itemNumber + QLatin1Char('/') + item.tagCode;
                QVERIFY(item.text1.isEmpty() && item.text2.isEmpty() && item.text5.isEmpty());
            },
            Qt::BlockingQueuedConnection);
    }
    bool open() { return reader->loadLibrary() && reader->openPort(); }
    // Runs the loop until it ends by itself.
    bool runToEnd()
    {
        reader->start();
        return QTest::qWaitFor([this] { return reader->isFinished(); }, 10000);
    }
};

QString reading(const QByteArray &epc)
{
    const RFIDItem item = RFIDItem::fromEpc(epc);
    return item.itemNumber + QLatin1Char('/') + item.tagCode;
}

} // namespace

class TestRfidReader : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeUhf m_fake;

private slots:
    void init()
    {
        useFakeLibraries();
        m_fake.reset();
    }

    // Runs first, before any reader of this process has loaded the library.
    void missingLibraryNeverReads()
    {
        QTemporaryDir empty;
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), empty.path());
        OpenReader probe;
        QVERIFY(!probe.reader->loadLibrary());
        QVERIFY(!probe.reader->openPort());
        QVERIFY(probe.runToEnd());
        QCOMPARE(m_fake.journal(), QStringList());
        QCOMPARE(m_fake.inventoryCalls(), 0);
    }

    void epcReadings_data()
    {
        QTest::addColumn<QByteArray>("epc");
        QTest::addColumn<QString>("expected");
        QTest::newRow("item 123") << QByteArray::fromHex("00123456789a") << "123/00123456789a";
        QTest::newRow("longer EPC: six bytes make the tag code") << TAG_A << "123/00123456789a";
        QTest::newRow("letter in the first five digits")
            << QByteArray::fromHex("001a3456789a") << "0/001a3456789a";
        QTest::newRow("letter after the fifth digit")
            << QByteArray::fromHex("12345f000000") << "12345/12345f000000";
        QTest::newRow("shorter than six bytes") << QByteArray::fromHex("009912") << "991/009912";
        QTest::newRow("two bytes") << QByteArray::fromHex("0042") << "42/0042";
        QTest::newRow("empty EPC") << QByteArray() << "0/";
    }
    void epcReadings()
    {
        QFETCH(QByteArray, epc);
        QFETCH(QString, expected);
        OpenReader probe;
        QVERIFY(probe.open());
        m_fake.queueTags({ epc });
        m_fake.queueCycle(0, QByteArray(), 0);
        QVERIFY(probe.runToEnd());
        QCOMPARE(probe.readings, QStringList(expected));
    }

    // 1 to 4 and 251 go on (251 here with no tags); anything else ends the loop by itself.
    void statusesAndRecordOrder_data()
    {
        QTest::addColumn<int>("endStatus");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("250") << 250;
        QTest::newRow("252") << 252;
        QTest::newRow("negative") << -1;
    }
    void statusesAndRecordOrder()
    {
        QFETCH(int, endStatus);
        OpenReader probe;
        QVERIFY(probe.open());
        m_fake.queueCycle(251, QByteArray(), 0);
        m_fake.queueTags({ TAG_B, TAG_A });
        for (int status : { 2, 3, 4 })
            m_fake.queueCycle(status, QByteArray(), 0);
        m_fake.queueCycle(endStatus, FakeUhf::records({ TAG_A }), 1);
        QVERIFY(probe.runToEnd());
        QCOMPARE(probe.readings, QStringList({ reading(TAG_B), reading(TAG_A) }));
        QCOMPARE(m_fake.inventoryCalls(), 6);
    }

    // The records are walked by the tag count; the total length the library reports is not used.
    // A negative length byte (also where the library wrote nothing this cycle) or a record that
    // would pass the reader's buffer ends the walk of that cycle; the loop goes on.
    void recordsPastTheirBounds_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<int>("totalLength");
        QTest::addColumn<int>("readings");

        const QByteArray bigLength = FakeUhf::records({ TAG_A }) + char(0x90) + QByteArray(5, 'x');
        QTest::newRow("length byte 0x90") << bigLength << 2 << int(bigLength.size()) << 1;
        QTest::newRow("more tags counted than recorded")
            << FakeUhf::records({ TAG_A }) << 5 << 13 << 1;
        QTest::newRow("total length short of the records")
            << FakeUhf::records({ TAG_A, TAG_B }) << 2 << 20 << 2;
        QTest::newRow("total length left 0") << FakeUhf::records({ TAG_A }) << 1 << 0 << 1;
        QTest::newRow("total length left 0, two tags")
            << FakeUhf::records({ TAG_A, TAG_B }) << 2 << 0 << 2;

        // 49 records of 100 bytes, then one of the longest length that would end past the
        // 5000-byte buffer, while the library claims 6000 bytes.
        QByteArray full;
        for (int k = 0; k < 49; ++k)
            full += char(99) + TAG_A + QByteArray(99 - TAG_A.size(), '\0');
        full += char(127) + QByteArray(99, '\0');
        QTest::newRow("record past the buffer") << full << 50 << 6000 << 49;
    }
    void recordsPastTheirBounds()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, tagCount);
        QFETCH(int, totalLength);
        QFETCH(int, readings);
        OpenReader probe;
        QVERIFY(probe.open());
        m_fake.queueCycle(1, records, tagCount, totalLength);
        m_fake.queueTags({ TAG_B });
        m_fake.queueCycle(0, QByteArray(), 0);
        QVERIFY(probe.runToEnd());
        QCOMPARE(probe.readings.size(), readings + 1);
        QCOMPARE(probe.readings.last(), reading(TAG_B));
        if (readings > 0)
            QCOMPARE(probe.readings.first(), reading(TAG_A));
    }

    // A library that never fills in the total length: each cycle reports the tags it wrote, and a
    // tag count above them brings back no record of an earlier cycle from the reused buffer.
    void libraryLeavingTheTotalReportsEachCyclesTags()
    {
        OpenReader probe;
        QVERIFY(probe.open());
        m_fake.leaveTotal(true);
        m_fake.queueCycle(1, FakeUhf::records({ TAG_B, TAG_A }), 2);
        m_fake.queueCycle(1, FakeUhf::records({ TAG_B }), 2);
        m_fake.queueCycle(0, QByteArray(), 0);
        QVERIFY(probe.runToEnd());
        QCOMPARE(probe.readings, QStringList({ reading(TAG_B), reading(TAG_A), reading(TAG_B) }));
    }

    // A tag in the field is reported every cycle until the stop, which takes at most one more
    // cycle.
    void stopsWithinOneCycle()
    {
        OpenReader probe;
        QVERIFY(probe.open());
        m_fake.setField({ TAG_A });
        QSignalSpy finished(probe.reader.get(), &QThread::finished);
        probe.reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(probe.readings.size() >= 3, 10000);
        QCOMPARE(probe.readings.count(probe.readings.first()), probe.readings.size());
        const int calls = m_fake.inventoryCalls();
        probe.reader->requestInterruption();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(m_fake.inventoryCalls() - calls <= 1,
            qPrintable(QString::number(m_fake.inventoryCalls() - calls)));
    }

    // The library is loaded once per process: a later reader uses it even when the file is gone.
    void secondReaderReusesTheLibrary()
    {
        OpenReader first;
        QVERIFY(first.open());
        QTemporaryDir empty;
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), empty.path());
        OpenReader second;
        QVERIFY(second.reader->loadLibrary());
        m_fake.queueTags({ TAG_B });
        m_fake.queueCycle(0, QByteArray(), 0);
        QVERIFY(second.open());
        QVERIFY(second.runToEnd());
        QCOMPARE(second.readings, QStringList(reading(TAG_B)));
    }

    // The port is closed with its handle when the reader goes, and only when one was opened.
    void closesOnlyAnOpenedPort_data()
    {
        QTest::addColumn<int>("openResult");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("opened") << 0
                                << QStringList({ "AutoOpenComPort(5)", "CloseSpecComPort(9)" });
        QTest::newRow("no reader found") << 0x30 << QStringList("AutoOpenComPort(5)");
    }
    void closesOnlyAnOpenedPort()
    {
        QFETCH(int, openResult);
        QFETCH(QStringList, journal);
        m_fake.setOpenResult(openResult);
        {
            RFID_EPC reader;
            QCOMPARE(reader.openPort(), openResult == 0);
            QCOMPARE(reader.openPort(), openResult == 0); // opened once only
        }
        QStringList expected = journal;
        if (openResult != 0)
            expected.prepend(journal.first()); // a failed open is tried again
        QCOMPARE(m_fake.journal(), expected);
    }
};

POS_TEST_GUILESS_MAIN(TestRfidReader)
#include "tst_rfidreader.moc"
