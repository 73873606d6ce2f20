/*
 * Drives the member-card dialog, its POS_CardReader_Universal worker and the member-mode keypad
 * against the FakeMwrf card, checking both what reaches the card and what the dialog shows. Each
 * test starts in a new TempAppDir with the fake libraries in use, a reset card, no sector setting
 * and the dialog's wait set to -1. cleanup puts back the reader time-out, factory, tenant-id
 * source and modal handlers. Modal dialogs are answered by DialogDriver handlers registered before
 * the dialog opens, and noWorkerRunning afterwards checks that none of the dialog's reader threads
 * is still running.
 */
#include "config/PosConfig.h"
#include "core/resources.h"
#include "devices/MifareReader.h"
#include "devices/POS_CardReader_Universal.h"
#include "devices/POS_Dlg_CardReader_Universal.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "support/dialogdriver.h"
#include "support/fakelibraries.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

// The current key passed to writeCard and the readers. A card after m_card.reset() accepts it, as
// blankCardIsMade and sectorSetting rely on.
const QString FACTORY_KEY = QStringLiteral("FFFFFFFFFFFF");
// The tenant id whose key bytes become key A of a made card. keyBytes pads "1001" to 1001FFFFFFFF,
// the value rf_load_key receives in padReadsTheCardThroughTheReader.
const QString TENANT_ID = QStringLiteral("1001");

void writeJson(const QString &file, const QJsonObject &object)
{
    QFile out(file);
    // QVERIFY returns only from writeJson, so a failed open marks the test failed while the caller
    // goes on.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(object).toJson());
}

// The POS settings with the member-card sector setting (an invalid value: absent).
void configureSector(const QJsonValue &value)
{
    // posType is written every time. The sector key is left out when value is undefined, which is
    // how init() and the "absent" row get no setting.
    QJsonObject settings { { QStringLiteral("posType"), QStringLiteral("RETAIL") } };
    if (!value.isUndefined())
        settings.insert(QStringLiteral("cardReaderSectionIndex"), value);
    // The settings are written to pos2.config in the current directory and loaded at once, so a
    // reader built afterwards in the test sees them.
    writeJson(QStringLiteral("pos2.config"), settings);
    PosConfig config;
    loadPosConfig(config);
}

// What a card-making run showed when it ended.
struct Making
{
    // The label text at the moment the dialog became modal, before the card was presented.
    QString request;
    // The label text after the wait, recorded only if the dialog object still existed.
    QString lastText;
    // Set when the dialog neither closed nor hid within withinMs, so btn_close had to be clicked.
    bool closedByCashier = false;
};

} // namespace

class TestMemberCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    // One card shared by all tests. init() resets it, and the tests inspect it through calls(),
    // journal() and block().
    FakeMwrf m_card;

    // Watches the next card-making dialog: once it asks for the card, the card is laid on the
    // reader; the dialog must then end by itself, otherwise the cashier closes it. Notes the
    // dialog's request and its last text.
    std::shared_ptr<Making> watchMaking(int withinMs = 10000)
    {
        // Shared with the handler, which runs only once the dialog turns modal, so the test reads
        // it after writeCard returns.
        auto making = std::make_shared<Making>();
        DialogDriver::onModal<POS_Dlg_CardReader_Universal>(
            [this, making, withinMs](
                POS_Dlg_CardReader_Universal *dialog, DialogDriver::Answer &answer) {
                // The QPointer turns null if the dialog is deleted during the wait, so the label
                // is read again only while alive.
                QPointer<POS_Dlg_CardReader_Universal> alive(dialog);
                auto *text = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"));
                making->request = text->text();
                // The card is presented only after the request was noted, so request holds the
                // text shown while no card was there.
                m_card.presentCard();
                // Waits up to withinMs for the dialog to be deleted or hidden. With the default,
                // the making run gets 10000 ms.
                if (!QTest::qWaitFor([&] { return !alive || !dialog->isVisible(); }, withinMs)) {
                    making->closedByCashier = true;
                    DialogDriver::clickButton(dialog, QStringLiteral("btn_close"), answer);
                }
                if (alive)
                    making->lastText = text->text();
            });
        return making;
    }

    // No reader thread of the dialog is left running.
    static bool noWorkerRunning(QObject *owner)
    {
        // findChildren searches all descendants by default. A dialog with no worker at all also
        // counts as none running.
        const auto workers = owner->findChildren<POS_CardReader_Universal *>();
        for (POS_CardReader_Universal *worker : workers) {
            if (worker->isRunning())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { posInitResources(); }

    void init()
    {
        // A new temporary app directory for every test, so Deploy settings and config files do not
        // carry over to the next test.
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_card.reset();
        // Undefined leaves out cardReaderSectionIndex, so the member number sits at address 12
        // unless a test configures otherwise.
        configureSector(QJsonValue(QJsonValue::Undefined));
        // -1 makes the dialog wait without limit, so only the handlers decide when a dialog ends.
        POS_Dlg_CardReader_Universal::setTimeOut(-1);
    }

    void cleanup()
    {
        // Drops handlers that were never used, so they cannot answer a dialog in the next test.
        DialogDriver::reset();
        POS_CardReader::setTimeOut(5000);
        // Empty values undo installMemberCardReader and setTenantIdSource from the keypad tests.
        POS_CardReader::setFactory({});
        POS_Dlg_Keyboard3::setTenantIdSource({});
        // The temporary directory goes last, after everything that might still read its files was
        // reset.
        m_appDir.reset();
    }

    void blankCardIsMade_data()
    {
        QTest::addColumn<QString>("keyBSetting");
        QTest::addColumn<QString>("keyB");
        QTest::newRow("key B of the installation") << "A1A2A3A4A5A6"
                                                   << "A1A2A3A4A5A6";
        // With no memberCard/keyB setting, memberCardKeyB() is the first 12 characters of
        // POS_DB_KEY.
        QTest::newRow("default: the start of the database key") << "" << POS_DB_KEY.left(12);
    }

    void blankCardIsMade()
    {
        QFETCH(QString, keyBSetting);
        QFETCH(QString, keyB);
        // The empty row writes nothing, so the default applies.
        if (!keyBSetting.isEmpty())
            Deploy::setValue(QStringLiteral("memberCard/keyB"), keyBSetting);
        QCOMPARE(memberCardKeyB(), keyB);
        const auto making = watchMaking();
        POS_Dlg_CardReader_Universal dialog;
        // The 10-byte number fits the 16-byte block. writeCard returns true here only after the
        // run ended with the key change reported.
        QVERIFY(dialog.writeCard(QStringLiteral("1234567890"), FACTORY_KEY, TENANT_ID));
        QVERIFY(!making->closedByCashier);
        QCOMPARE(making->request, QStringLiteral("请将卡放到读卡器上..."));
        QCOMPARE(making->lastText, QStringLiteral("修改密码成功!"));
        // Block 12 is sector 3, block 0 (3 × 4) with the setting absent. The number is zero-padded
        // to 16 bytes.
        QCOMPARE(m_card.block(12), QByteArray("1234567890").leftJustified(16, '\0'));
        // The trailer is block 15: key A from the tenant id, the four bytes 00000001, then key B,
        // 6 + 4 + 6 = 16 bytes.
        QCOMPARE(m_card.block(15),
            MifareReader::keyBytes(TENANT_ID) + QByteArray::fromHex("00000001")
                + MifareReader::keyBytes(keyB));
        // The port was opened exactly once, port 1 at 115200.
        QCOMPARE(m_card.calls(QStringLiteral("rf_init")),
            QStringList(QStringLiteral("rf_init(1,115200)")));
        QVERIFY(noWorkerRunning(&dialog));
    }

    void cardWithAnotherKeyKeepsFailingUntilClosed_data()
    {
        QTest::addColumn<QByteArray>("failing");
        QTest::addColumn<QString>("text");
        QTest::newRow("another key") << QByteArray() << "认证密码失败!";
        QTest::newRow("key not loaded") << QByteArray("rf_load_key") << "装载密码失败!";
    }

    void cardWithAnotherKeyKeepsFailingUntilClosed()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QString, text);
        // Sector 3 is given keys other than FACTORY_KEY, so authentication fails on each attempt.
        m_card.setKeys(3, QByteArray::fromHex("111111111111"), QByteArray::fromHex("222222222222"));
        // In the second row, rf_load_key fails instead, which gives the other message.
        if (!failing.isEmpty())
            m_card.failStep(failing.constData(), 1);
        m_card.presentCard();
        auto seen = std::make_shared<QStringList>();
        auto answer = DialogDriver::onModal<POS_Dlg_CardReader_Universal>(
            [this, seen](POS_Dlg_CardReader_Universal *dialog, DialogDriver::Answer &answer) {
                auto *label = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"));
                // Attempt after attempt fails, and the dialog stays.
                if (!QTest::qWaitFor(
                        [&] { return m_card.calls(QStringLiteral("rf_load_key")).size() >= 5; },
                        10000))
                    answer.failure = QStringLiteral("no repeated attempts");
                *seen << label->text() << (dialog->isVisible() ? "open" : "closed");
                DialogDriver::clickButton(dialog, QStringLiteral("btn_close"), answer);
            });
        POS_Dlg_CardReader_Universal dialog;
        // Closing the dialog makes writeCard return false.
        QVERIFY(!dialog.writeCard(QStringLiteral("1234567890"), FACTORY_KEY, TENANT_ID));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(*seen, QStringList({ text, QStringLiteral("open") }));
        QVERIFY(noWorkerRunning(&dialog));
        // Nothing was written: block 12 stays zero and rf_changeb3 was never called.
        QCOMPARE(m_card.block(12), QByteArray(16, '\0'));
        QCOMPARE(m_card.calls(QStringLiteral("rf_changeb3")), QStringList());
    }

    void closingWhileNoCardComes()
    {
        // No card ever: the worker waits inside the card wait when the cashier closes.
        auto seen = std::make_shared<QString>();
        auto answer = DialogDriver::onModal<POS_Dlg_CardReader_Universal>(
            [this, seen](POS_Dlg_CardReader_Universal *dialog, DialogDriver::Answer &answer) {
                // Two rf_request calls show the worker is inside its card wait when btn_close is
                // clicked. noWorkerRunning then shows that closing stopped it.
                if (!QTest::qWaitFor(
                        [&] { return m_card.calls(QStringLiteral("rf_request")).size() >= 2; },
                        10000))
                    answer.failure = QStringLiteral("the reader never looked for a card");
                *seen = dialog->findChild<QLabel *>(QStringLiteral("lbl_msg"))->text();
                DialogDriver::clickButton(dialog, QStringLiteral("btn_close"), answer);
            });
        POS_Dlg_CardReader_Universal dialog;
        QVERIFY(!dialog.writeCard(QStringLiteral("1234567890"), FACTORY_KEY, TENANT_ID));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(*seen, QStringLiteral("请将卡放到读卡器上..."));
        QVERIFY(noWorkerRunning(&dialog));
    }

    void numberLongerThanTheBlockIsRefusedAtOnce()
    {
        m_card.presentCard();
        // The handler is registered only to close an unexpected dialog. answered must stay false,
        // because the dialog is never shown.
        auto answer = DialogDriver::clickInModal<POS_Dlg_CardReader_Universal>(
            { QStringLiteral("btn_close") }, 300);
        POS_Dlg_CardReader_Universal dialog;
        // 19 bytes do not fit the 16-byte block, so writeCard refuses at once.
        QVERIFY(!dialog.writeCard(QStringLiteral("1234567890123456789"), FACTORY_KEY, TENANT_ID));
        QVERIFY(!answer->answered);
        // No card call and no worker: the refusal comes before any reader is created.
        QCOMPARE(m_card.journal(), QStringList());
        QCOMPARE(dialog.findChildren<POS_CardReader_Universal *>().size(), 0);
    }

    void sectorSetting_data()
    {
        QTest::addColumn<QJsonValue>("setting");
        QTest::addColumn<int>("address");
        // Only a text naming a sector above 0 moves the address: "2" gives 2 × 4 = 4. Absent, "0",
        // non-numeric text and a JSON number all fall back to sector 3, address 12.
        QTest::newRow("text 2") << QJsonValue(QStringLiteral("2")) << 4;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 12;
        QTest::newRow("text 0") << QJsonValue(QStringLiteral("0")) << 12;
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("x")) << 12;
        QTest::newRow("JSON number") << QJsonValue(2) << 12;
    }

    void sectorSetting()
    {
        QFETCH(QJsonValue, setting);
        QFETCH(int, address);
        configureSector(setting);
        m_card.setBlock(address, "1234567890");
        m_card.presentCard();
        // The worker is run on its own, without a dialog.
        POS_CardReader_Universal reader;
        reader.setReadMode(1, FACTORY_KEY);
        QStringList results;
        // returnResult is emitted on the worker thread. DirectConnection appends there, and wait()
        // returns before results is read.
        connect(
            &reader, &POS_CardReader::returnResult, &reader,
            [&](bool result, const QString &text, const QString &data) {
                results << QStringLiteral("%1 %2 %3").arg(result).arg(text, data);
            },
            Qt::DirectConnection);
        reader.start();
        QVERIFY(reader.wait(10000));
        // The bool true formats as 1 through arg().
        QCOMPARE(results, QStringList(QStringLiteral("1 读取数据成功! 1234567890")));
        QCOMPARE(m_card.calls(QStringLiteral("rf_read")),
            QStringList(QStringLiteral("rf_read(7,%1)").arg(address)));
    }

    void padReadsTheCardThroughTheReader()
    {
        // The reader type must be in pos.config before installMemberCardReader runs.
        writeJson(QStringLiteral("pos.config"),
            { { QStringLiteral("CONFIG_CARD_READER_TYPE"), QStringLiteral("明泰URF") } });
        installMemberCardReader();
        // The keypad's tenant id gives key A 1001FFFFFFFF.
        POS_Dlg_Keyboard3::setTenantIdSource([] { return TENANT_ID; });
        // Sector 3 is keyed like a made card: key A from the tenant id, key B from FACTORY_KEY.
        m_card.setKeys(3, MifareReader::keyBytes(TENANT_ID), MifareReader::keyBytes(FACTORY_KEY));
        m_card.setBlock(12, "1234567890");

        POS_Dlg_Keyboard3 pad(POS_Dlg_Keyboard3::MemberMode);
        pad.show();
        // The QPointer lets the later check pass whether the worker is deleted or only finished.
        QPointer<POS_CardReader_Universal> worker = pad.findChild<POS_CardReader_Universal *>();
        QVERIFY(worker);
        // The pad waits for a card without limit ...
        QTRY_VERIFY_WITH_TIMEOUT(m_card.calls(QStringLiteral("rf_request")).size() >= 3, 10000);
        // Three polls passed with no card and the pad is still open, so no time-out closed it.
        QVERIFY(pad.isVisible());
        // ... and takes the number of the card laid on the reader.
        m_card.presentCard();
        QTRY_COMPARE_WITH_TIMEOUT(pad.text(), QStringLiteral("1234567890"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pad.isVisible(), 10000);
        // The pad closes by itself with result 1 once it has the number.
        QCOMPARE(pad.result(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!worker || worker->isFinished(), 10000);
        // The last key loaded for sector 3 is the tenant key A, 1001FFFFFFFF.
        QCOMPARE(m_card.calls(QStringLiteral("rf_load_key")).last(),
            QStringLiteral("rf_load_key(7,1,3,1001FFFFFFFF)"));
    }

    void padClosedWhileWaitingStopsTheReader()
    {
        writeJson(QStringLiteral("pos.config"),
            { { QStringLiteral("CONFIG_CARD_READER_TYPE"), QStringLiteral("明泰URF") } });
        installMemberCardReader();
        QPointer<POS_CardReader_Universal> worker;
        {
            // The pad is destroyed at the end of this block while its worker is still waiting for
            // a card.
            POS_Dlg_Keyboard3 pad(POS_Dlg_Keyboard3::MemberMode);
            worker = pad.findChild<POS_CardReader_Universal *>();
            QVERIFY(worker);
            QTRY_VERIFY_WITH_TIMEOUT(m_card.calls(QStringLiteral("rf_request")).size() >= 2, 10000);
        }
        // The worker object must be deleted within 10 s after the pad is gone, which a worker
        // stuck in its card wait would not allow.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
    }
};

POS_TEST_MAIN(TestMemberCard)
#include "tst_membercard.moc"
