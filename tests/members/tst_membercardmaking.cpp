// The member form's 制卡 key with the fake card library behind the real reader: the number typed
// is written with the key the member pad reads cards with, so the pad reads the card back.
#include "core/resources.h"
#include "devices/MifareReader.h"
#include "devices/POS_CardReader_Universal.h"
#include "devices/POS_Dlg_CardReader_Universal.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "session/PosSession.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakelibraries.h"
#include "support/fakemembers.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The same tenant value feeds the keypad's tenant source and the expected key bytes, so the key
// checked on the card is the one the member pad reads with.
const QString TENANT_ID = QStringLiteral("1001");

// The cashier types the number into the input pad and confirms it, or closes the pad.
DialogDriver::AnswerPtr enterNumber(const QString &number, bool confirm = true)
{
    // The answer is registered before the form opens the pad, and the handler runs once a
    // POS_Dlg_Input becomes modal, so it must be set up ahead of the click that opens it.
    return DialogDriver::onModal<POS_Dlg_Input>(
        [number, confirm](POS_Dlg_Input *pad, DialogDriver::Answer &answer) {
            pad->findChild<QLineEdit *>(QStringLiteral("ledt_input"))->setText(number);
            // Confirming clicks btn_ok; closing with btn_close is how the cancel case leaves the
            // pad without a number.
            DialogDriver::clickButton(
                pad, confirm ? QStringLiteral("btn_ok") : QStringLiteral("btn_close"), answer);
        });
}

} // namespace

class TestMemberCardMaking : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;
    // Held by value and reset in init, so each test starts from a fresh fake card.
    FakeMwrf m_card;

    // An empty record with false opens the form for a new member. A result other than 1 aborts the
    // whole run, because every test below needs a loaded form.
    std::unique_ptr<POS_Dlg_VIP_New_Create> openForm()
    {
        auto form = std::make_unique<POS_Dlg_VIP_New_Create>(QJsonObject(), false);
        if (form->result() != 1)
            qFatal("the member form did not load");
        return form;
    }
    static void clickMake(POS_Dlg_VIP_New_Create &form)
    {
        auto *make = form.findChild<QPushButton *>(QStringLiteral("btn_card_make"));
        // isHidden rather than isVisible: the form is never shown, so isVisible would be false
        // even for a button the form offers.
        QVERIFY(make && !make->isHidden());
        // The click opens the input pad and then the reader dialog as nested modals, which is why
        // every test registers its answers before calling this.
        QTest::mouseClick(make, Qt::LeftButton);
    }

private slots:
    void initTestCase() { posInitResources(); }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_card.reset();
        QFile config(QStringLiteral("pos.config"));
        // The reader type is written to pos.config before installMemberCardReader runs.
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QJsonDocument(QJsonObject { { QStringLiteral("CONFIG_CARD_READER_TYPE"),
                                       QStringLiteral("明泰URF") } })
                         .toJson());
        config.close();
        installMemberCardReader();
        // A static setting; cleanup clears it so it does not reach other tests.
        POS_Dlg_Keyboard3::setTenantIdSource([] { return TENANT_ID; });
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->addDemoMembers();
        PosSession::current().setNetworkUp(true);
    }

    void cleanup()
    {
        // Puts the reader's static timeout and factory back. It frees the members before the
        // cloud, because FakeMembers was built on a reference to it.
        DialogDriver::reset();
        POS_CardReader::setTimeOut(5000);
        POS_CardReader::setFactory({});
        POS_Dlg_Keyboard3::setTenantIdSource({});
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void aConfirmedNumberIsWrittenAndReadsBack()
    {
        auto form = openForm();
        auto input = enterNumber(QStringLiteral("88000123"));
        auto writing = DialogDriver::onModal<POS_Dlg_CardReader_Universal>(
            [this](POS_Dlg_CardReader_Universal *dialog, DialogDriver::Answer &answer) {
                // The dialog may be deleted once the write is done; the QPointer turns null then,
                // so the wait never touches a freed dialog.
                QPointer<POS_Dlg_CardReader_Universal> alive(dialog);
                m_card.presentCard();
                // qWaitFor runs the event loop, which lets the reader work with the presented
                // card. Ten seconds without the dialog closing count as a failed write.
                if (!QTest::qWaitFor([&] { return !alive || !dialog->isVisible(); }, 10000)) {
                    answer.failure = QStringLiteral("the card was not written");
                    DialogDriver::clickButton(dialog, QStringLiteral("btn_close"), answer);
                }
            });
        clickMake(*form);
        QVERIFY2(input->ok(), qPrintable(input->failure));
        QVERIFY2(writing->ok(), qPrintable(writing->failure));
        // Block 12 holds the number's bytes padded with NULs to a full 16-byte block: the 8
        // characters of 88000123 followed by 8 zero bytes.
        QCOMPARE(m_card.block(12), QByteArray("88000123").leftJustified(16, '\0'));
        // Block 15 is the trailer of the sector that holds block 12 on a classic card. Its first
        // six bytes, key A, must equal the key derived from the tenant.
        QCOMPARE(m_card.block(15).left(6), MifareReader::keyBytes(TENANT_ID));
        // The form itself is not changed by card making.
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("ledt_number"))->text(),
            QStringLiteral("88000100"));

        // Removing and presenting again gives the pad a fresh card arrival to read.
        m_card.removeCard();
        POS_Dlg_Keyboard3 pad(POS_Dlg_Keyboard3::MemberMode);
        pad.show();
        m_card.presentCard();
        // Reading the number back through the pad in member mode shows that the written key and
        // block match what the pad expects.
        QTRY_COMPARE_WITH_TIMEOUT(pad.text(), QStringLiteral("88000123"), 10000);
    }

    void cancelWritesNothing()
    {
        auto form = openForm();
        auto input = enterNumber(QStringLiteral("88000123"), false);
        // The reader dialog must never open; 500 ms gives it time to appear if it did.
        auto writing = DialogDriver::clickInModal<POS_Dlg_CardReader_Universal>(
            { QStringLiteral("btn_close") }, 500);
        clickMake(*form);
        QVERIFY2(input->ok(), qPrintable(input->failure));
        QVERIFY(!writing->answered);
        // An empty journal means no operation at all reached the card library.
        QCOMPARE(m_card.journal(), QStringList());
    }

    void aNumberLongerThanTheCardIsRefused()
    {
        auto form = openForm();
        auto input = enterNumber(QStringLiteral("12345678901234567")); // 17 bytes
        auto box = DialogDriver::answerMessage();
        auto writing = DialogDriver::clickInModal<POS_Dlg_CardReader_Universal>(
            { QStringLiteral("btn_close") }, 500);
        clickMake(*form);
        QVERIFY2(input->ok(), qPrintable(input->failure));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        // The length check runs before any reader is made, so neither the reader dialog nor a
        // reader object under the form exists afterwards.
        QCOMPARE(box->text, QStringLiteral("卡号过长,会员卡最多写入16个字符"));
        QVERIFY(!writing->answered);
        QCOMPARE(m_card.journal(), QStringList());
        QCOMPARE(form->findChildren<POS_CardReader_Universal *>().size(), 0);
    }
};

POS_TEST_MAIN(TestMemberCardMaking)
#include "tst_membercardmaking.moc"
