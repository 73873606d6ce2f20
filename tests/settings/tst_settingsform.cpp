/*
 * Checks that the settings form loads from and saves to the two config files, DEVICE_FILE and
 * RECORD_FILE. loadSettingsForm builds a SettingsForm of switches, texts and SettingsChoice boxes
 * from those files and from the printers and ports that a FakeDeviceCatalog reports as installed;
 * saveSettingsForm writes the form back and returns a SettingsSaveResult. After a save,
 * DEVICE_SETTINGS_OBJECT and POS_SETTINGS_OBJECT hold what was written. Each test first writes the
 * files through writeFiles, which also clears those two objects so that the next load reads the
 * files. Save tests start from fullDevice and fullRecord and compare each file with that object
 * after the row's expected key changes are applied. Further tests cover refused saves, failed
 * writes, files that do not parse, the takeaway link state and the second-printer rows.
 */
#include "config/ConfigFile.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "config/configtestsupport.h"
#include "session/SalesScreenServices.h"
#include "session/TakeawayLink.h"
#include "settings/SettingsForm.h"
#include "settings/settingsfixtures.h"
#include "support/fakedevicecatalog.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>
#include <memory>

using FormEdit = std::function<void(SettingsForm &)>;
// Registering the metatype lets a data column carry a lambda that edits the loaded form.
Q_DECLARE_METATYPE(FormEdit)

namespace {

// A choice box becomes four entries: its name for the current text, and the name plus ".items",
// ".enabled" and ".notConnected".
void addChoice(QVariantMap &values, const QString &name, const SettingsChoice &box)
{
    values.insert(name, box.current);
    values.insert(name + ".items", box.items);
    values.insert(name + ".enabled", box.enabled);
    values.insert(name + ".notConnected", box.notConnected);
}

// Every control's state by name; a choice box as its current entry plus ".items", ".enabled" and
// ".notConnected".
QVariantMap formValues(const SettingsForm &f)
{
    // Each second-printer row is flattened as name:ids:compact JSON. For example, BAR bound to 7
    // and 8 gives "吧台打印机:7,8:{...}".
    QStringList rows;
    for (const SecondPrinterRow &row : f.secondPrinters)
        rows.append(row.name + ':' + row.categoryIds.join(',') + ':'
            + QString::fromUtf8(QJsonDocument(row.printConfig).toJson(QJsonDocument::Compact)));
    // JSON objects are compacted to text so a mismatch prints readably. Only the number of ad
    // pictures is kept, because their paths depend on the temp folder.
    QVariantMap v {
        { "market", f.market },
        { "disableOrderPreview", f.disableOrderPreview },
        { "mainPrintConfig",
            QString::fromUtf8(QJsonDocument(f.mainPrintConfig).toJson(QJsonDocument::Compact)) },
        { "secondPrinterChoices", f.secondPrinterChoices },
        { "secondPrinters", rows },
        { "qrcodePay", f.qrcodePay },
        { "secondDisplayOn", f.secondDisplayOn },
        { "slideSeconds", f.slideSeconds },
        { "adPictures", f.adPictures.size() },
        { "bankOn", f.bankOn },
        { "ledOn", f.ledOn },
        { "moneyBoxOn", f.moneyBoxOn },
        { "cardReaderOn", f.cardReaderOn },
        { "numberSlip", f.numberSlip },
        { "heldOrderPrint", f.heldOrderPrint },
        { "cameraPay", f.cameraPay },
        { "separateLine", f.separateLine },
        { "rfidOn", f.rfidOn },
        { "labelPrintOn", f.labelPrintOn },
        { "labelPrintConfig",
            QString::fromUtf8(QJsonDocument(f.labelPrintConfig).toJson(QJsonDocument::Compact)) },
        { "scaleOn", f.scaleOn },
        { "scaleSign", f.scaleSign },
        { "scaleFirst5", f.scaleFirst5 },
        { "scaleSecond5", f.scaleSecond5 },
        { "fmOn", f.fmOn },
        { "fmLoggedIn", f.fmLoggedIn },
        { "storeId", f.storeId },
        { "fmPort", f.fmPort },
    };
    addChoice(v, "mainPrinter", f.mainPrinter);
    addChoice(v, "bankType", f.bankType);
    addChoice(v, "bankPort", f.bankPort);
    addChoice(v, "ledPort", f.ledPort);
    addChoice(v, "moneyBoxPort", f.moneyBoxPort);
    addChoice(v, "cardReaderType", f.cardReaderType);
    addChoice(v, "cardReaderSection", f.cardReaderSection);
    addChoice(v, "rfidPort", f.rfidPort);
    addChoice(v, "labelPrinter", f.labelPrinter);
    return v;
}

// The card reader sections offered. A loaded section outside this list shows as "4", as the load
// rows check.
const QStringList SECTIONS { "1", "2", "3", "4", "5", "6", "7", "8", "9" };

// What the form shows with neither file. Every switch is off; the printer boxes offer "无" plus
// PRINTERS; ports sit on COM3, except the money box, which sits on "无". The main printer and card
// section boxes are enabled even though no device is switched on.
QVariantMap noFileDefaults()
{
    const QStringList none { "无" };
    return {
        { "market", false },
        { "disableOrderPreview", false },
        { "mainPrinter", "无" },
        { "mainPrinter.items", none + PRINTERS },
        { "mainPrinter.enabled", true },
        { "mainPrinter.notConnected", "" },
        { "mainPrintConfig", "{}" },
        { "secondPrinterChoices", PRINTERS },
        { "secondPrinters", QStringList() },
        { "qrcodePay", false },
        { "secondDisplayOn", false },
        { "slideSeconds", "0" },
        { "adPictures", 0 },
        { "bankOn", false },
        { "bankType", "通联支付" },
        { "bankType.items", QStringList { "通联支付", "新大陆" } },
        { "bankType.enabled", false },
        { "bankType.notConnected", "" },
        { "bankPort", "COM3" },
        { "bankPort.items", PORTS },
        { "bankPort.enabled", false },
        { "bankPort.notConnected", "" },
        { "ledOn", false },
        { "ledPort", "COM3" },
        { "ledPort.items", PORTS },
        { "ledPort.enabled", false },
        { "ledPort.notConnected", "" },
        { "moneyBoxOn", false },
        { "moneyBoxPort", "无" },
        { "moneyBoxPort.items", none + PORTS },
        { "moneyBoxPort.enabled", false },
        { "moneyBoxPort.notConnected", "" },
        { "cardReaderOn", false },
        { "cardReaderType", "明泰URF" },
        { "cardReaderType.items", QStringList { "明泰URF" } },
        { "cardReaderType.enabled", false },
        { "cardReaderType.notConnected", "" },
        { "cardReaderSection", "4" },
        { "cardReaderSection.items", SECTIONS },
        { "cardReaderSection.enabled", true },
        { "cardReaderSection.notConnected", "" },
        { "numberSlip", false },
        { "heldOrderPrint", false },
        { "cameraPay", false },
        { "separateLine", false },
        { "rfidOn", false },
        { "rfidPort", "COM3" },
        { "rfidPort.items", PORTS },
        { "rfidPort.enabled", false },
        { "rfidPort.notConnected", "" },
        { "labelPrintOn", false },
        { "labelPrinter", "无" },
        { "labelPrinter.items", none + PRINTERS },
        { "labelPrinter.enabled", false },
        { "labelPrinter.notConnected", "" },
        { "labelPrintConfig", "{}" },
        { "scaleOn", false },
        { "scaleSign", "" },
        { "scaleFirst5", "5位金额" },
        { "scaleSecond5", "5位金额" },
        { "fmOn", false },
        { "fmLoggedIn", false },
        { "storeId", "" },
        { "fmPort", "6667" },
    };
}

// The sales screen with a takeaway link whose accepted flag a test sets.
class FakeLink : public TakeawayLink
{
public:
    // Connecting and disconnecting do nothing; isConnected reports the connected field a test
    // sets.
    void connectFM(const QHostAddress &, quint16) override { }
    void disconnectFM() override { }
    bool isConnected() const override { return connected; }
    bool connected = false;
};

class FakeSalesScreen : public SalesScreenServices
{
public:
    // The constructor registers the screen so that loadSettingsForm finds it. While link is null
    // the screen has no takeaway link.
    FakeSalesScreen() { registerSalesScreenServices(this); }
    QWidget *mainWindow() override { return nullptr; }
    void syncNextOrder() override { }
    void uploadPendingOrders() override { }
    void countUnsyncOrders() override { }
    TakeawayLink *getFM() override { return link.get(); }
    std::unique_ptr<FakeLink> link;
};

} // namespace

class TestSettingsForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempAppDir> m_dir;

    // Writes an 8x8 PNG into the temp folder, where the ad pictures are resolved.
    void writePicture(const QString &name)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir->appPath("temp/" + name), "PNG"));
    }

    // Writes both files (an empty object: no file) and forgets the settings held in memory.
    void writeFiles(const QJsonObject &device, const QJsonObject &record)
    {
        if (!device.isEmpty())
            writeJson(DEVICE_FILE, device);
        if (!record.isEmpty())
            writeJson(RECORD_FILE, record);
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }

private slots:
    void init()
    {
        // Each test gets a fresh folder with a temp folder for pictures. The in-memory settings
        // are cleared so nothing loaded by an earlier test is reused.
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(m_dir->appPath("temp")));
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }
    void cleanup()
    {
        // The commit hook is dropped so a failing-write hook cannot reach the next test.
        ConfigFile::setBeforeCommitHook({});
        m_dir.reset();
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }

    void loadShowsTheStoredSettings_data()
    {
        QTest::addColumn<QJsonObject>("device");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QVariantMap>("expected"); // only the controls named here are compared

        QTest::newRow("no files: defaults") << QJsonObject() << QJsonObject() << noFileDefaults();
        // The money box is on when either its port key or its switch key is stored. With only the
        // switch stored, the port box shows "无".
        QTest::newRow("money box on through its port alone")
            << QJsonObject { { "money_comport", "COM4" } } << QJsonObject()
            << QVariantMap { { "moneyBoxOn", true }, { "moneyBoxPort", "COM4" },
                   { "moneyBoxPort.enabled", true } };
        QTest::newRow("money box on through its switch alone")
            << QJsonObject { { "CONFIG_ENABLE_MONEY_BOX", true } } << QJsonObject()
            << QVariantMap { { "moneyBoxOn", true }, { "moneyBoxPort", "无" } };
        // Storing a bank_pay type switches the terminal on and enables the type box. The first
        // row, with no port, leaves the port box disabled; the second, on COM5, shows it enabled.
        QTest::newRow("bank terminal without port")
            << QJsonObject { { "bank_pay", QJsonObject { { "bank_pay_type", "通联支付" } } } }
            << QJsonObject()
            << QVariantMap { { "bankOn", true }, { "bankType", "通联支付" },
                   { "bankType.enabled", true }, { "bankPort.enabled", false } };
        QTest::newRow("bank terminal on a port")
            << QJsonObject { { "bank_pay",
                   QJsonObject { { "bank_pay_type", "新大陆" }, { "bank_pay_port", "COM5" } } } }
            << QJsonObject()
            << QVariantMap { { "bankOn", true }, { "bankType", "新大陆" }, { "bankPort", "COM5" },
                   { "bankPort.enabled", true } };
        // An fmPort of blanks falls back to "6667", but a number with blanks around it is shown as
        // stored, untrimmed.
        QTest::newRow("fm port of blanks") << QJsonObject() << QJsonObject { { "fmPort", "   " } }
                                           << QVariantMap { { "fmPort", "6667" } };
        QTest::newRow("fm port with blanks around")
            << QJsonObject() << QJsonObject { { "fmPort", " 6668 " }, { "isEnableFM", true } }
            << QVariantMap { { "fmPort", " 6668 " }, { "fmOn", true } };
        // Only the exact text "MARKET" turns market on: "market", "RETAIL" and an empty text leave
        // it off.
        for (const char *type : { "RETAIL", "market", "" })
            QTest::addRow("pos type \"%s\"", type)
                << QJsonObject() << QJsonObject { { "posType", type } }
                << QVariantMap { { "market", false } };
        QTest::newRow("pos type MARKET") << QJsonObject() << QJsonObject { { "posType", "MARKET" } }
                                         << QVariantMap { { "market", true } };
        const QJsonObject reader { { "CONFIG_CARD_READER_TYPE", "明泰URF" } };
        // Sections "0", "x" and "12" lie outside 1 to 9 and show as "4". A stored reader type
        // turns the reader on and enables its type box, while without a reader a stored section 2
        // is still shown as "4".
        for (const char *section : { "0", "x", "12" })
            QTest::addRow("card reader section \"%s\"", section)
                << reader << QJsonObject { { "cardReaderSectionIndex", section } }
                << QVariantMap { { "cardReaderOn", true }, { "cardReaderSection", "4" },
                       { "cardReaderType.enabled", true } };
        QTest::newRow("card reader section 2")
            << reader << QJsonObject { { "cardReaderSectionIndex", "2" } }
            << QVariantMap { { "cardReaderSection", "2" } };
        QTest::newRow("card reader off keeps section 4")
            << QJsonObject() << QJsonObject { { "cardReaderSectionIndex", "2" } }
            << QVariantMap { { "cardReaderOn", false }, { "cardReaderSection", "4" } };
        // With the scale on, a stored first-field type of WEIGHT maps to the weight entry, and a
        // missing second field shows as "无". With the scale off, the stored sign and second field
        // are not shown, and the form keeps its blank sign and default second field.
        QTest::newRow("scale without second field")
            << QJsonObject()
            << QJsonObject { { "isEnableSteelyard", true }, { "steelyardCodeSign", "22" },
                   { "steelyardCodeFirst5Type", "WEIGHT" } }
            << QVariantMap { { "scaleSign", "22" }, { "scaleFirst5", "5位重量" },
                   { "scaleSecond5", "无" } };
        QTest::newRow("scale off shows the form's fields")
            << QJsonObject()
            << QJsonObject { { "isEnableSteelyard", false }, { "steelyardCodeSign", "22" },
                   { "steelyardCodeSecond5Type", "WEIGHT" } }
            << QVariantMap { { "scaleSign", "" }, { "scaleSecond5", "5位金额" } };
        // Rows come from ticket_second_print keys that have a matching secondPrintsList record.
        // KITCHEN has no such record, so it gets no row and stays among the choices. BAR's ids 7
        // and "8" both become strings and are merged into its record, next to the stored width 80.
        QTest::newRow("printer key without its layout record")
            << QJsonObject { { "ticket_second_print",
                   QJsonArray { QJsonObject { { key(KITCHEN), QJsonArray { "101" } } },
                       QJsonObject { { key(BAR), QJsonArray { 7, "8" } } } } } }
            << QJsonObject { { "secondPrintsList",
                   QJsonArray { QJsonObject { { "name", BAR }, { "width", 80 } } } } }
            << QVariantMap {
                   { "secondPrinters",
                       QStringList { BAR
                           + ":7,8:{\"categoryIdList\":[\"7\",\"8\"],\"name\":\"吧台打印机\","
                             "\"width\":80}" } },
                   { "secondPrinterChoices", QStringList { FRONT, KITCHEN, LABEL } }
               };
        // The interval is shown as the text of the stored number: a negative value is kept, and a
        // missing one shows "0".
        QTest::newRow("slide interval 0")
            << QJsonObject { { "second_display", QJsonObject { { "second_display_time", 0 } } } }
            << QJsonObject() << QVariantMap { { "slideSeconds", "0" } };
        QTest::newRow("slide interval below 0")
            << QJsonObject { { "second_display", QJsonObject { { "second_display_time", -5 } } } }
            << QJsonObject() << QVariantMap { { "slideSeconds", "-5" } };
        QTest::newRow("slide interval absent") << QJsonObject {
            { "second_display", QJsonObject { { "second_display_isEnabled", true } } }
        } << QJsonObject() << QVariantMap { { "slideSeconds", "0" } };
        QTest::newRow("slide interval 12")
            << QJsonObject { { "second_display", QJsonObject { { "second_display_time", 12 } } } }
            << QJsonObject() << QVariantMap { { "slideSeconds", "12" } };
        // Values that the catalog does not list are kept as the current entry and repeated in
        // notConnected; the main printer's name is also added at the end of its items. A stored
        // LED or RFID port alone switches that device on.
        QTest::newRow("printer and ports not connected now")
            << QJsonObject { { "ticket_main_print", "旧打印机" }, { "money_comport", "COM9" },
                   { "led_display_comport", "COM8" },
                   { "bank_pay",
                       QJsonObject { { "bank_pay_type", "银商" }, { "bank_pay_port", "COM6" } } } }
            << QJsonObject { { "rfidPort", "COM2" },
                   { "nativeLabelPrint", QJsonObject { { "name", "旧标签机" } } } }
            << QVariantMap { { "mainPrinter", "旧打印机" },
                   { "mainPrinter.notConnected", "旧打印机" },
                   { "mainPrinter.items",
                       QStringList { "无" } + PRINTERS + QStringList { "旧打印机" } },
                   { "moneyBoxPort", "COM9" }, { "moneyBoxPort.notConnected", "COM9" },
                   { "ledOn", true }, { "ledPort", "COM8" }, { "ledPort.notConnected", "COM8" },
                   { "bankType", "银商" }, { "bankType.notConnected", "银商" },
                   { "bankPort", "COM6" }, { "bankPort.notConnected", "COM6" }, { "rfidOn", true },
                   { "rfidPort", "COM2" }, { "rfidPort.enabled", true },
                   { "rfidPort.notConnected", "COM2" }, { "labelPrinter", "旧标签机" },
                   { "labelPrinter.notConnected", "旧标签机" } };
        // The choices leave out printers already used by second-printer rows, so only FRONT and
        // LABEL remain out of PRINTERS.
        QTest::newRow("everything stored")
            << fullDevice() << fullRecord()
            << QVariantMap { { "mainPrinter", FRONT }, { "mainPrinter.notConnected", "" },
                   { "secondPrinterChoices", QStringList { FRONT, LABEL } },
                   { "heldOrderPrint", true }, { "numberSlip", true }, { "ledOn", true },
                   { "ledPort", "COM3" }, { "rfidOn", true }, { "rfidPort", "COM7" },
                   { "labelPrintOn", true }, { "labelPrinter", LABEL },
                   { "labelPrinter.enabled", true }, { "qrcodePay", true }, { "cameraPay", true },
                   { "disableOrderPreview", true }, { "separateLine", true },
                   { "secondDisplayOn", true }, { "slideSeconds", "15" }, { "storeId", "S1001" },
                   { "fmPort", "6668" }, { "market", true } };
    }
    void loadShowsTheStoredSettings()
    {
        QFETCH(QJsonObject, device);
        QFETCH(QJsonObject, record);
        QFETCH(QVariantMap, expected);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(device, record);

        // Only the controls a row names are compared. A name that formValues does not produce
        // fails with that name as the message.
        const QVariantMap actual = formValues(loadSettingsForm());
        QVariantMap compared;
        for (const QString &name : expected.keys()) {
            QVERIFY2(actual.contains(name), qPrintable(name));
            compared.insert(name, actual.value(name));
        }
        compareValues(compared, expected);
    }

    void adPicturesThatDoNotLoadAreLeftOut()
    {
        // Only files that exist and load as pictures are kept, in stored order, as full paths
        // under temp. The missing and broken files are left out, and so is "../temp/ad1.png".
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writePicture("ad1.png");
        writePicture("ad3.png");
        writeFile(m_dir->appPath("temp/broken.png"), "not a picture");
        writeFiles(QJsonObject { { "second_display",
                       QJsonObject { { "second_display_ads",
                           QJsonArray { "ad1.png", "missing.png", "broken.png", "../temp/ad1.png",
                               "ad3.png" } } } } },
            QJsonObject());

        const SettingsForm form = loadSettingsForm();
        QCOMPARE(form.adPictures,
            QStringList({ m_dir->appPath("temp/ad1.png"), m_dir->appPath("temp/ad3.png") }));
    }

    void takeawayStateComesFromTheSalesScreen()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        // The four steps are no screen, a screen without a link, a link not connected, and a
        // connected link; only the last gives true.
        QCOMPARE(loadSettingsForm().fmLoggedIn, false); // no sales screen
        FakeSalesScreen screen;
        QCOMPARE(loadSettingsForm().fmLoggedIn, false); // a screen without a link
        screen.link = std::make_unique<FakeLink>();
        QCOMPARE(loadSettingsForm().fmLoggedIn, false);
        screen.link->connected = true;
        QCOMPARE(loadSettingsForm().fmLoggedIn, true);
    }

    void closingWithoutChangesKeepsBothFiles_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QStringList>("ports");
        // Whether every device, only some or none is installed, an unchanged form must write back
        // exactly what was stored, including values for devices that are not connected.
        QTest::newRow("every device connected") << PRINTERS << PORTS;
        QTest::newRow("main printer and ports missing")
            << QStringList { KITCHEN, LABEL } << QStringList { "COM1" };
        QTest::newRow("nothing installed") << QStringList() << QStringList();
    }
    void closingWithoutChangesKeepsBothFiles()
    {
        QFETCH(QStringList, printers);
        QFETCH(QStringList, ports);
        FakeDeviceCatalog catalog(printers, ports);
        writePicture("ad1.png");
        writePicture("ad2.png");
        writeFiles(fullDevice(), fullRecord());

        QVERIFY(saveSettingsForm(loadSettingsForm()).saved());
        QCOMPARE(readJson(DEVICE_FILE), fullDevice());
        QCOMPARE(readJson(RECORD_FILE), fullRecord());
        // The device file is written compact on one line; the record file is indented by four
        // spaces. Both in-memory objects end up equal to what was written.
        QVERIFY(!readFile(DEVICE_FILE).contains('\n'));
        QVERIFY(readFile(RECORD_FILE).contains("\n    \"fmPort\": \"6668\""));
        QCOMPARE(DEVICE_SETTINGS_OBJECT, fullDevice());
        QCOMPARE(POS_SETTINGS_OBJECT, fullRecord());
    }

    void eachControlIsStored_data()
    {
        // The row's edit is applied to the loaded full settings. changed() then applies the row's
        // expected keys to fullDevice and fullRecord, where a null value means the key is removed.
        QTest::addColumn<FormEdit>("edit");
        QTest::addColumn<QJsonObject>("device"); // expected changes; null: the key is removed
        QTest::addColumn<QJsonObject>("record");

        // With the scale off, only isEnableSteelyard false is written, and the edited sign and
        // second field are dropped. With it on, a "无" second field removes
        // steelyardCodeSecond5Type and the first-field entry is stored as AMOUNT.
        QTest::newRow("scale off keeps its fields") << FormEdit([](SettingsForm &f) {
            f.scaleOn = false;
            f.scaleSign = "99";
            f.scaleSecond5 = "无";
        }) << QJsonObject() << QJsonObject { { "isEnableSteelyard", false } };
        QTest::newRow("scale on without a second field")
            << FormEdit([](SettingsForm &f) {
                   f.scaleSign = "2";
                   f.scaleFirst5 = "5位金额";
                   f.scaleSecond5 = "无";
               })
            << QJsonObject()
            << QJsonObject { { "steelyardCodeSign", "2" }, { "steelyardCodeFirst5Type", "AMOUNT" },
                   { "steelyardCodeSecond5Type", QJsonValue::Null } };
        // A money box that is on with port "无" stores "无" as its port. Switching it off removes
        // both of its keys.
        QTest::newRow("money box on without port")
            << FormEdit([](SettingsForm &f) { f.moneyBoxPort.current = "无"; })
            << QJsonObject { { "money_comport", "无" } } << QJsonObject();
        QTest::newRow("money box off") << FormEdit([](SettingsForm &f) { f.moneyBoxOn = false; })
                                       << QJsonObject { { "money_comport", QJsonValue::Null },
                                              { "CONFIG_ENABLE_MONEY_BOX", QJsonValue::Null } }
                                       << QJsonObject();
        // A terminal that is off keeps the bank_pay key, holding an empty object.
        QTest::newRow("bank terminal off")
            << FormEdit([](SettingsForm &f) { f.bankOn = false; })
            << QJsonObject { { "bank_pay", QJsonObject() } } << QJsonObject();
        QTest::newRow("bank terminal changed")
            << FormEdit([](SettingsForm &f) {
                   f.bankType.current = "通联支付";
                   f.bankPort.current = "COM3";
               })
            << QJsonObject { { "bank_pay",
                   QJsonObject { { "bank_pay_type", "通联支付" }, { "bank_pay_port", "COM3" } } } }
            << QJsonObject();
        // Switching the reader off removes its type and leaves the record untouched, even though
        // the section was edited to "7"; the next row shows that the section is stored while the
        // reader is on.
        QTest::newRow("card reader off") << FormEdit([](SettingsForm &f) {
            f.cardReaderOn = false;
            f.cardReaderSection.current = "7";
        }) << QJsonObject { { "CONFIG_CARD_READER_TYPE", QJsonValue::Null } }
                                         << QJsonObject();
        QTest::newRow("card reader section")
            << FormEdit([](SettingsForm &f) { f.cardReaderSection.current = "7"; }) << QJsonObject()
            << QJsonObject { { "cardReaderSectionIndex", "7" } };
        // Switching RFID off stores an empty port, while switching the LED off removes its key.
        QTest::newRow("rfid off") << FormEdit([](SettingsForm &f) { f.rfidOn = false; })
                                  << QJsonObject() << QJsonObject { { "rfidPort", "" } };
        QTest::newRow("led display off")
            << FormEdit([](SettingsForm &f) { f.ledOn = false; })
            << QJsonObject { { "led_display_comport", QJsonValue::Null } } << QJsonObject();
        // second_display is always written whole, with the two ad files that loaded. Letters in
        // the interval are stored as 0.
        const auto display = [](const QJsonValue &time, bool on) {
            return QJsonObject { { "second_display",
                QJsonObject { { "second_display_isEnabled", on }, { "second_display_time", time },
                    { "second_display_ads", QJsonArray { "ad1.png", "ad2.png" } } } } };
        };
        QTest::newRow("letters as interval")
            << FormEdit([](SettingsForm &f) { f.slideSeconds = "abc"; }) << display(0, true)
            << QJsonObject();
        QTest::newRow("interval 0 stays 0") << FormEdit([](SettingsForm &f) {
            f.slideSeconds = "0";
            f.secondDisplayOn = false;
        }) << display(0, false) << QJsonObject();
        // Choosing "无" as the main printer still writes a full mainPrint record: an empty binding
        // plus the default font, size and width fields.
        QTest::newRow("main printer none")
            << FormEdit([](SettingsForm &f) { f.mainPrinter.current = "无"; })
            << QJsonObject { { "ticket_main_print", "无" } }
            << QJsonObject { { "mainPrint",
                   QJsonObject { { "name", "无" }, { "categoryIdList", QJsonArray {} },
                       { "fontFamily", "宋体" }, { "fontSzie", 9.5 }, { "width", 58 } } } };
        // Choosing "无" with label printing off writes only the switch and keeps the stored
        // nativeLabelPrint. Changing the label printer renames that record and keeps its binding
        // and layout.
        QTest::newRow("label printer none keeps its record") << FormEdit([](SettingsForm &f) {
            f.labelPrinter.current = "无";
            f.labelPrintOn = false;
        }) << QJsonObject() << QJsonObject { { "isEnableLabelPrint", false } };
        QTest::newRow("label printer changed")
            << FormEdit([](SettingsForm &f) { f.labelPrinter.current = FRONT; }) << QJsonObject()
            << QJsonObject { { "nativeLabelPrint",
                   QJsonObject { { "name", FRONT }, { "categoryIdList", QJsonArray { "101" } },
                       { "height", 30 }, { "itemNameTop", 6 } } } };
        // After the prepend, index 1 is the kitchen row. On save, the "无" row and the unnamed row
        // are left out. BAR keeps its empty binding in both files, and FRONT's record holds only
        // the name it was given.
        QTest::newRow("kitchen rows: none left out, empty binding kept")
            << FormEdit([](SettingsForm &f) {
                   f.secondPrinters.prepend({ "无", {}, QJsonObject { { "name", "无" } } });
                   f.secondPrinters.append({ "", {}, QJsonObject() });
                   f.secondPrinters.removeAt(1); // the kitchen printer
                   f.secondPrinters.append({ FRONT, {}, QJsonObject { { "name", FRONT } } });
               })
            << QJsonObject { { "ticket_second_print",
                   QJsonArray { QJsonObject { { key(BAR), QJsonArray {} } },
                       QJsonObject { { key(FRONT), QJsonArray {} } } } } }
            << QJsonObject { { "secondPrintsList",
                   QJsonArray {
                       QJsonObject { { "name", BAR }, { "categoryIdList", QJsonArray {} } },
                       QJsonObject { { "name", FRONT } } } } };
        // Market off is stored as posType "RETAIL", and fmPort is stored as typed, leading blank
        // included.
        QTest::newRow("switches and texts")
            << FormEdit([](SettingsForm &f) {
                   f.market = false;
                   f.disableOrderPreview = false;
                   f.qrcodePay = false;
                   f.cameraPay = false;
                   f.separateLine = false;
                   f.numberSlip = false;
                   f.heldOrderPrint = false;
                   f.fmOn = false;
                   f.storeId = "";
                   f.fmPort = " 7000";
               })
            << QJsonObject { { "enable_number_slip", false },
                   { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", false } }
            << QJsonObject { { "posType", "RETAIL" }, { "isDisableOrderPriviewPage", false },
                   { "isEnableQrcodeScanPay", false }, { "isEnableCameraPay", false },
                   { "isEnableSeparateLine", false }, { "isEnableFM", false }, { "storeId", "" },
                   { "fmPort", " 7000" } };
    }
    void eachControlIsStored()
    {
        QFETCH(FormEdit, edit);
        QFETCH(QJsonObject, device);
        QFETCH(QJsonObject, record);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        // Pictures are written so the full settings' ads load, and survive the save unchanged.
        writePicture("ad1.png");
        writePicture("ad2.png");
        writeFiles(fullDevice(), fullRecord());

        SettingsForm form = loadSettingsForm();
        edit(form);
        QVERIFY(saveSettingsForm(form).saved());
        QCOMPARE(readJson(DEVICE_FILE), changed(fullDevice(), device));
        QCOMPARE(readJson(RECORD_FILE), changed(fullRecord(), record));
    }

    void takeawayChecksRefuseTheSave_data()
    {
        QTest::addColumn<QJsonObject>("record"); // changes to the full settings
        QTest::addColumn<QString>("message"); // empty: stored
        // With the takeaway link on, an empty channel list, or a packing fee item that is missing,
        // not a number or 0, refuses the save with a message and the Advance page.
        QTest::newRow("no channel")
            << QJsonObject { { "fmChannelList", QJsonArray {} } } << QStringLiteral("请设置vu渠道");
        QTest::newRow("no packing fee item")
            << QJsonObject { { "packingFeeItemId", QJsonValue::Null } }
            << QStringLiteral("请设置vu打包费物料");
        QTest::newRow("packing fee item not a number")
            << QJsonObject { { "packingFeeItemId", "a1" } } << QStringLiteral("请设置vu打包费物料");
        QTest::newRow("packing fee item 0")
            << QJsonObject { { "packingFeeItemId", "0" } } << QStringLiteral("请设置vu打包费物料");
        QTest::newRow("both set") << QJsonObject() << QString();
    }
    void takeawayChecksRefuseTheSave()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, message);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), changed(fullRecord(), record));
        const QByteArray oldDevice = readFile(DEVICE_FILE);
        const QByteArray oldRecord = readFile(RECORD_FILE);

        SettingsForm form = loadSettingsForm();
        // The store id is changed so that a save that goes through shows in the record file.
        form.storeId = "S2";
        // Memory is snapshotted so the test can show that a refused save leaves the in-memory
        // settings alone as well.
        const QJsonObject deviceInMemory = DEVICE_SETTINGS_OBJECT;
        const SettingsSaveResult result = saveSettingsForm(form);
        if (message.isEmpty()) {
            QVERIFY(result.saved());
            QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(), QStringLiteral("S2"));
            return;
        }
        QCOMPARE(result.outcome, SettingsSaveResult::Refused);
        QCOMPARE(result.message, message);
        QCOMPARE(result.page, SettingsPage::Advance);
        QCOMPARE(readFile(DEVICE_FILE), oldDevice);
        QCOMPARE(readFile(RECORD_FILE), oldRecord);
        QCOMPARE(DEVICE_SETTINGS_OBJECT, deviceInMemory);
        // getPosConfig still gives the stored id, so the refused "S2" never reached memory.
        QCOMPARE(getPosConfig().getStoreId(), QStringLiteral("S1001"));

        // With the link switched off the same settings are stored.
        form.fmOn = false;
        // Turning the link off skips the takeaway checks, so the same settings are then stored.
        QVERIFY(saveSettingsForm(form).saved());
        QCOMPARE(readJson(RECORD_FILE).value("isEnableFM").toBool(true), false);
    }

    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("recordStored");
        // With the record file failing, neither file changes. With the device file failing, the
        // record has already been stored, so the record is written first and a record failure
        // stops the save before the device file.
        QTest::newRow("pos2.config") << RECORD_FILE << false;
        QTest::newRow("pos.config") << DEVICE_FILE << true;
    }
    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failing);
        QFETCH(bool, recordStored);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), fullRecord());
        const QByteArray oldDevice = readFile(DEVICE_FILE);
        const QByteArray oldRecord = readFile(RECORD_FILE);
        // The hook returns false for the file named failing, which makes that file's commit fail.
        ConfigFile::setBeforeCommitHook(
            [&](const QString &fileName) { return !fileName.endsWith(failing); });

        SettingsForm form = loadSettingsForm();
        form.storeId = "S2";
        form.numberSlip = false;
        const SettingsSaveResult result = saveSettingsForm(form);
        QCOMPARE(result.outcome, SettingsSaveResult::WriteFailed);
        // The message names the failing file between curly quotes.
        QVERIFY2(result.message.contains("“" + failing + "”"), qPrintable(result.message));
        QCOMPARE(readFile(DEVICE_FILE), oldDevice);
        QCOMPARE(DEVICE_SETTINGS_OBJECT, fullDevice());
        QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(),
            QString(recordStored ? "S2" : "S1001"));
        if (!recordStored)
            QCOMPARE(readFile(RECORD_FILE), oldRecord);
        // Memory agrees with the file.
        QCOMPARE(getPosConfig().getStoreId(), QString(recordStored ? "S2" : "S1001"));

        // Once the file can be written, closing again stores everything.
        ConfigFile::setBeforeCommitHook({});
        QVERIFY(saveSettingsForm(form).saved());
        QCOMPARE(readJson(DEVICE_FILE).value("enable_number_slip").toBool(true), false);
        QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(), QStringLiteral("S2"));
    }

    // A file that does not parse is kept beside itself, under a dated name, before the save
    // replaces it, and the result names the copy; a file that parses is replaced without one.
    void aBrokenFileIsKeptBesideIt_data()
    {
        // In the "both" row the record file comes first, the order the save writes them, and the
        // message lines follow that order.
        QTest::addColumn<QStringList>("broken"); // in the order they are written
        QTest::newRow("pos.config") << QStringList { DEVICE_FILE };
        QTest::newRow("pos2.config") << QStringList { RECORD_FILE };
        QTest::newRow("both") << QStringList { RECORD_FILE, DEVICE_FILE };
    }
    void aBrokenFileIsKeptBesideIt()
    {
        QFETCH(QStringList, broken);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        // The fixed clock makes the copy's name predictable: the file name, ".broken-", then the
        // clock's date and time as digits.
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        writeFiles(fullDevice(), fullRecord());
        // Cut off in the middle: the keys before the cut are still readable by a person.
        QMap<QString, QByteArray> cut;
        for (const QString &file : broken) {
            const QByteArray whole = readFile(file);
            // Keeping the first half of the bytes makes each file fail to parse.
            cut.insert(file, whole.left(whole.size() / 2));
            writeFile(file, cut.value(file));
        }

        SettingsForm form = loadSettingsForm();
        form.storeId = "S2";
        form.numberSlip = false;
        const SettingsSaveResult result = saveSettingsForm(form);
        QVERIFY(result.saved());
        const QStringList lines = result.message.split('\n');
        // The result carries one message line per broken file, each naming the file and its copy.
        QCOMPARE(lines.size(), broken.size());
        for (int i = 0; i < broken.size(); ++i) {
            const QString copy = broken.at(i) + ".broken-20240305-090702";
            QCOMPARE(readFile(copy), cut.value(broken.at(i)));
            QVERIFY2(lines.at(i).contains("“" + broken.at(i) + "”"), qPrintable(lines.at(i)));
            QVERIFY2(lines.at(i).contains("“" + copy + "”"), qPrintable(lines.at(i)));
        }
        // The number of copies equals the number of broken files, so a file that parsed got no
        // copy.
        QCOMPARE(QDir().entryList({ "*.broken-*" }, QDir::Files).size(), broken.size());
        QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(), QStringLiteral("S2"));
        QCOMPARE(readJson(DEVICE_FILE).value("enable_number_slip").toBool(true), false);

        // Saved again, the files parse: no further copy and nothing to say.
        const SettingsSaveResult again = saveSettingsForm(loadSettingsForm());
        QVERIFY(again.saved());
        QCOMPARE(again.message, QString());
        QCOMPARE(QDir().entryList({ "*.broken-*" }, QDir::Files).size(), broken.size());
    }

    // The copy is named even when the write that follows fails.
    void aBrokenFileIsNamedWhenItsWriteFails()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        writeFiles(fullDevice(), fullRecord());
        // A lone "{" does not parse. The copy is made before the hook makes the device write fail,
        // so both the file and its copy hold "{".
        writeFile(DEVICE_FILE, "{");
        ConfigFile::setBeforeCommitHook(
            [](const QString &fileName) { return !fileName.endsWith(DEVICE_FILE); });
        const SettingsSaveResult result = saveSettingsForm(loadSettingsForm());
        QCOMPARE(result.outcome, SettingsSaveResult::WriteFailed);
        QVERIFY2(result.message.contains("无法写入"), qPrintable(result.message));
        QVERIFY2(result.message.contains("“pos.config.broken-20240305-090702”"),
            qPrintable(result.message));
        QCOMPARE(readFile(DEVICE_FILE), QByteArray("{"));
        QCOMPARE(readFile("pos.config.broken-20240305-090702"), QByteArray("{"));
    }

    void printerRowsAreAddedBoundAndDeleted()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), fullRecord());
        SettingsForm form = loadSettingsForm();
        QCOMPARE(form.secondPrinterChoices, QStringList({ FRONT, LABEL }));

        // "无" is refused with a message, while an empty name is ignored without one, leaving the
        // two stored rows.
        QCOMPARE(form.addSecondPrinter("无"), QStringLiteral("打印机无效, 请选择正确的打印机"));
        QCOMPARE(form.addSecondPrinter(""), QString());
        QCOMPARE(form.secondPrinters.size(), 2);

        QCOMPARE(form.addSecondPrinter(FRONT), QString());
        // A typed name that the catalog does not list still becomes a row. Only FRONT leaves the
        // choices, because the typed name was never offered.
        QCOMPARE(form.addSecondPrinter("手写打印机"), QString()); // typed, not installed
        QCOMPARE(form.secondPrinterChoices, QStringList { LABEL });
        // A new row's layout starts with just the name and an empty binding.
        QCOMPARE(form.secondPrinters.at(2).printConfig,
            (QJsonObject { { "name", FRONT }, { "categoryIdList", QJsonArray {} } }));

        // The rows are now kitchen, BAR, FRONT and the typed printer, at indices 0 to 3. Deleting
        // index 0 puts KITCHEN back at the end of the choices.
        form.bindSecondPrinter(2, { "105", "106" });
        form.bindSecondPrinter(1, {}); // the bar printer had no binding either
        form.deleteSecondPrinter(0); // the kitchen printer
        QCOMPARE(form.secondPrinterChoices, QStringList({ LABEL, KITCHEN }));

        QVERIFY(saveSettingsForm(form).saved());
        // Both files keep the rows' order after the delete: BAR, FRONT, then the typed printer,
        // each with its own binding.
        QCOMPARE(readJson(DEVICE_FILE).value("ticket_second_print").toArray(),
            (QJsonArray { QJsonObject { { key(BAR), QJsonArray {} } },
                QJsonObject { { key(FRONT), QJsonArray { "105", "106" } } },
                QJsonObject { { key("手写打印机"), QJsonArray {} } } }));
        QCOMPARE(readJson(RECORD_FILE).value("secondPrintsList").toArray(),
            (QJsonArray { QJsonObject { { "name", BAR }, { "categoryIdList", QJsonArray {} } },
                QJsonObject {
                    { "name", FRONT }, { "categoryIdList", QJsonArray { "105", "106" } } },
                QJsonObject { { "name", "手写打印机" }, { "categoryIdList", QJsonArray {} } } }));
    }

    void notConnectedEntriesAreMarked()
    {
        SettingsChoice box;
        box.items = QStringList { "COM1", "COM9" };
        box.notConnected = "COM9";
        // displayText adds the marker only to the entry named in notConnected; other entries are
        // shown as they are.
        QCOMPARE(box.displayText("COM1"), QStringLiteral("COM1"));
        QCOMPARE(box.displayText("COM9"), QStringLiteral("COM9（未连接）"));
    }
};

POS_TEST_MAIN(TestSettingsForm)

#include "tst_settingsform.moc"
