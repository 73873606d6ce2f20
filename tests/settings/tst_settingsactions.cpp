// What the settings' label, scale and bank-terminal controls do at once: the label designer and
// category chooser over the label printer's record, the scale sign's check, the terminal type and
// port changes that make the terminal be checked again, and the terminal test on the fake terminal
// libraries.
#include "config/configtestsupport.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "scriptedsettingsdialogs.h"
#include "settings/DeviceSettings.h"
#include "settings/LabelPrintSettings.h"
#include "settingswindowdriver.h"
#include "support/fakebankterminal.h"
#include "support/fakelibraries.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QtTest>
#include <memory>

namespace {

// Names shared by the rows. Each terminal test stores the other of TL and NEWLAND, so a pass shows
// that the type passed in is used and the stored one is not.
const QString LABEL = QStringLiteral("标签打印机");
const QString OTHER = QStringLiteral("旧标签机");
const QString TL = QStringLiteral("通联支付");
const QString NEWLAND = QStringLiteral("新大陆");

// A label record as already stored: named OTHER, bound to category "101", with two layout fields.
// Rows use it to check which keys an edit rewrites and which it keeps.
QJsonObject savedLabel()
{
    return QJsonObject { { "name", OTHER }, { "categoryIdList", QJsonArray { "101" } },
        { "height", 30 }, { "itemNameTop", 6 } };
}

} // namespace

class TestSettingsActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::shared_ptr<SettingsDialogsScript> m_script;

private slots:
    // Each test gets a fresh app folder and scripted dialogs whose answers and offers it reads
    // through m_script. The port-checked flag is also cleared, because terminalChanges and
    // terminalTest assert on it.
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_script = ScriptedSettingsDialogs::install();
        POS_Dlg_Bank_Universal::resetPortChecked();
    }
    // Dialogs and the bank terminal are uninstalled before the script and the folder are dropped.
    void cleanup()
    {
        ScriptedSettingsDialogs::uninstall();
        FakeBankTerminal::uninstall();
        m_script.reset();
        m_dir.reset();
    }

    void labelLayout_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<int>("height"); // the designer's answer; 0 cancels it
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonObject>("offered"); // what the designer got; empty: it did not run
        QTest::addColumn<QJsonObject>("after");
        // With the "无" entry or an empty printer name the designer never runs and the record stays
        // as it was. Otherwise the designer gets the record renamed to the chosen printer, for
        // example OTHER becomes LABEL, and its answer of height 40 is written back. A cancel
        // leaves even the old name in place.
        QTest::newRow("无") << "无" << savedLabel() << 40 << "请先选择打印机" << QJsonObject()
                            << savedLabel();
        QTest::newRow("no printer")
            << "" << QJsonObject() << 40 << "请先选择打印机" << QJsonObject() << QJsonObject();
        QTest::newRow("first layout")
            << LABEL << QJsonObject() << 40 << "" << QJsonObject { { "name", LABEL } }
            << QJsonObject { { "name", LABEL }, { "height", 40 } };
        QJsonObject renamed = savedLabel();
        renamed.insert("name", LABEL);
        QJsonObject edited = renamed;
        edited.insert("height", 40);
        QTest::newRow("saved layout, another printer")
            << LABEL << savedLabel() << 40 << "" << renamed << edited;
        QTest::newRow("cancelled") << LABEL << savedLabel() << 0 << "" << renamed << savedLabel();
    }
    void labelLayout()
    {
        QFETCH(QString, printer);
        QFETCH(QJsonObject, record);
        QFETCH(int, height);
        QFETCH(QString, message);
        QFETCH(QJsonObject, offered);
        QFETCH(QJsonObject, after);
        // A height of 0 leaves the script with no answer, and the "cancelled" row shows that this
        // counts as a cancel.
        if (height)
            m_script->labelHeight = height;
        QCOMPARE(editLabelLayout(record, printer, *SettingsDialogs::create()), message);
        // labelsOffered records one entry per designer run, so a row that expects an offered
        // record expects exactly one run.
        QCOMPARE(m_script->labelsOffered.size(), offered.isEmpty() ? 0 : 1);
        if (!offered.isEmpty())
            QCOMPARE(m_script->labelsOffered.at(0).toJsonObject(), offered);
        // editLabelLayout edits record in place, so after is the whole record once the call
        // returns.
        QCOMPARE(record, after);
    }

    void labelCategories_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QJsonObject>("after");
        // With no name the chooser is never offered. With a name it is offered the stored list
        // ["101"], and the answer replaces categoryIdList; an empty answer stores an empty array,
        // while a cancel keeps "101".
        const QJsonObject unnamed { { "categoryIdList", QJsonArray { "101" } } };
        QTest::newRow("no printer named")
            << unnamed << true << QStringList { "11" } << false << unnamed;
        QJsonObject bound = savedLabel();
        bound.insert("categoryIdList", QJsonArray { "11", "12" });
        QTest::newRow("chosen") << savedLabel() << true << QStringList { "11", "12" } << true
                                << bound;
        bound.insert("categoryIdList", QJsonArray());
        QTest::newRow("none chosen") << savedLabel() << true << QStringList() << true << bound;
        QTest::newRow("cancelled")
            << savedLabel() << false << QStringList() << true << savedLabel();
    }
    void labelCategories()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, answered);
        QFETCH(QStringList, chosen);
        QFETCH(bool, offered);
        QFETCH(QJsonObject, after);
        // Leaving categories unset is how a row cancels the chooser.
        if (answered)
            m_script->categories = chosen;
        bindLabelCategories(record, *SettingsDialogs::create());
        QCOMPARE(m_script->categoriesOffered,
            offered ? QList<QStringList> { { "101" } } : QList<QStringList>());
        QCOMPARE(record, after);
    }

    void scaleSign_data()
    {
        QTest::addColumn<bool>("scaleOn");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("error");
        // The sign is checked only while scale barcodes are on. One digit with a space, or nothing
        // at all, is refused; two digits are accepted, with or without blanks around them.
        QTest::newRow("space and a digit") << true << " 2" << true;
        QTest::newRow("a digit and a space") << true << "2 " << true;
        QTest::newRow("empty") << true << "" << true;
        QTest::newRow("scale barcodes off") << false << " 2" << false;
        QTest::newRow("two digits") << true << "22" << false;
        QTest::newRow("two digits in spaces") << true << " 22 " << false;
    }
    void scaleSign()
    {
        QFETCH(bool, scaleOn);
        QFETCH(QString, sign);
        QFETCH(bool, error);
        QCOMPARE(scaleSignError(scaleOn, sign),
            error ? QStringLiteral("电子秤标识位不正确，请重新输入！") : QString());
    }

    void terminalChanges_data()
    {
        QTest::addColumn<QString>("type"); // empty: the port changes
        QTest::addColumn<int>("portBox"); // 1 enabled, 0 disabled, -1 left as it is
        QTest::newRow("通联支付") << TL << 0;
        QTest::newRow("新大陆") << NEWLAND << 1;
        QTest::newRow("other text") << "其他" << -1;
        QTest::newRow("port") << "" << -1;
    }
    void terminalChanges()
    {
        QFETCH(QString, type);
        QFETCH(int, portBox);
        // The port is marked as checked first, so the final assertion shows that each type or port
        // change clears the mark.
        checkTerminalOnce();
        if (type.isEmpty()) {
            bankPortChanged();
        } else {
            const std::optional<bool> enabled = bankTypeChanged(type);
            // bankTypeChanged gives the port box's new enabled state, or nothing for a type it
            // does not handle, which the row encodes as -1. For example, TL gives disabled (0) and
            // NEWLAND gives enabled (1).
            QCOMPARE(enabled.has_value() ? int(*enabled) : -1, portBox);
        }
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
    }

    void terminalTest_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("call"); // the port query as the fake library saw it
        QTest::addColumn<bool>("checkedBefore");
        // TL's query goes through Trans_Str with a request that contains "127", the key
        // tl.setReply answers below. NEWLAND's goes through NewLand_SetPort with 5, taken from
        // COM5.
        QTest::newRow("通联支付") << TL << "Trans_Str(01^^^^127^^^^^^^^^^^^^^^)" << false;
        QTest::newRow("新大陆") << NEWLAND << "NewLand_SetPort(5)" << false;
        QTest::newRow("新大陆, checked") << NEWLAND << "NewLand_SetPort(5)" << true;
    }
    void terminalTest()
    {
        QFETCH(QString, type);
        QFETCH(QString, call);
        QFETCH(bool, checkedBefore);
        // Whatever the flag was before, testBankTerminal must leave it as it found it, as the
        // comparison after the run checks.
        if (checkedBefore)
            checkTerminalOnce();
        // The stored terminal is another make on another port: the test uses what is chosen.
        configureTerminal(type == TL ? NEWLAND : TL);
        // The stored bytes are kept to show that testing the terminal never rewrites pos.config.
        const QByteArray stored = readFile("pos.config");
        useFakeLibraries();
        FakeTl tl;
        FakeNewland newland;
        tl.reset();
        newland.reset();
        // TL answers "00" to the "127" request. Both libraries hold their calls until released, so
        // the run only ends once the cashier below releases them.
        tl.setReply("127", tlReply("00"));
        tl.hold(true);
        newland.hold(true);
        // BankCashier polls waiting for held calls and calls release to free them, acting as the
        // cashier who presses OK; runs records each dialog it answered.
        const auto waiting = [&] { return tl.waiting() + newland.waiting(); };
        const auto release = [&] {
            tl.release();
            newland.release();
        };
        {
            // The scope destroys the cashier before the journals and the flag are read.
            BankCashier cashier(waiting, release);
            testBankTerminal(type, QStringLiteral("COM5"));
            QCOMPARE(cashier.runs.size(), 1);
            QCOMPARE(cashier.runs.at(0).outcome, QStringLiteral("设置串口号成功~"));
            QVERIFY(cashier.runs.at(0).okPressed); // it waits for the cashier
        }
        // On failure the message lists both journals, so a query sent to the wrong library shows
        // up.
        QVERIFY2((type == TL ? tl.journal() : newland.journal()).contains(call),
            qPrintable((tl.journal() + newland.journal()).join('\n')));
        QCOMPARE(POS_Dlg_Bank_Universal::isPortChecked(), checkedBefore);
        QCOMPARE(readFile("pos.config"), stored);
        // Both libraries and Deploy are reset so the next row starts without replies or journal
        // entries.
        tl.reset();
        newland.reset();
        Deploy::reset();
    }
};

POS_TEST_MAIN(TestSettingsActions)

#include "tst_settingsactions.moc"
