/*
 * Tests how the device settings in "pos.config" are read by loadConfig and the device accessors,
 * and written by saveDeviceConfigFile. Every test runs in a fresh temporary directory, with a fake
 * catalog of printers and ports and a PrinterLookups target that records which printers were
 * looked up. init loads with no file, so the shared DEVICE_SETTINGS_OBJECT starts empty. The
 * accessors map and DEFAULTS let a test read every accessor at once and compare with a single map.
 * The tests cover full, broken and mistyped files, how often a file is parsed and logged, when
 * each accessor reloads, printer keys, advertising pictures and how saves treat the old file.
 */
#include "config/ConfigFile.h"
#include "config/DeviceConfig.h"
#include "config/configtestsupport.h"
#include "core/logging.h"
#include "printing/PrintTarget.h"
#include "printing/TicketPrinters.h"
#include "support/fakedevicecatalog.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// KITCHEN is all non-ASCII, while FRONT mixes non-ASCII with a blank and Latin letters.
// secondTicketPrinterKey is therefore tested on both kinds of name.
const QString KITCHEN = QStringLiteral("厨房打印机");
const QString FRONT = QStringLiteral("前台 Printer");

// Writes indented JSON but does not load it. The callers load it afterwards, or rely on accessors
// that read the file themselves.
void writeConfig(const QJsonObject &object)
{
    writeFile(QStringLiteral("pos.config"), QJsonDocument(object).toJson());
}

// Every accessor, by name, answering as a QVariant.
const QMap<QString, std::function<QVariant()>> &accessors()
{
    // Accessors that return objects are reduced to plain values: the pictures and printers to a
    // count, and the ports and main printer to isNull. The categories are asked for KITCHEN only.
    static const QMap<QString, std::function<QVariant()>> map {
        { "isNumberSlipEnabled", [] { return QVariant(isNumberSlipEnabled()); } },
        { "isSecondTicketPrintHeldOrders",
            [] { return QVariant(isSecondTicketPrintHeldOrders()); } },
        { "isSecondDisplayEnabled", [] { return QVariant(isSecondDisplayEnabled()); } },
        { "secondDisplayTime", [] { return QVariant(secondDisplayTime()); } },
        { "secondDisplayAds", [] { return QVariant(secondDisplayAds().size()); } },
        { "secondTicketPrinterCategories",
            [] { return QVariant(secondTicketPrinterCategories(KITCHEN)); } },
        { "cardReaderType", [] { return QVariant(cardReaderType()); } },
        { "isMoneyBoxEnabled", [] { return QVariant(isMoneyBoxEnabled()); } },
        { "moneyBoxPort", [] { return QVariant(moneyBoxPort()); } },
        { "bankPayType", [] { return QVariant(bankPayType()); } },
        { "bankPayPort", [] { return QVariant(bankPayPort()); } },
        { "ledDisplayPortName", [] { return QVariant(ledDisplayPortName()); } },
        { "ledDisplayPort.isNull", [] { return QVariant(ledDisplayPort().isNull()); } },
        { "mainTicketPrinterName", [] { return QVariant(mainTicketPrinterName()); } },
        { "mainTicketPrinter.isNull", [] { return QVariant(mainTicketPrinter().isNull()); } },
        { "secondTicketPrinterNames", [] { return QVariant(secondTicketPrinterNames()); } },
        { "secondTicketPrinter", [] { return QVariant(secondTicketPrinter().size()); } },
    };
    return map;
}

// QMap walks its keys in sorted order, so every accessor is called once, in alphabetical order.
// Some of them re-read the file.
QVariantMap allValues()
{
    QVariantMap values;
    for (auto it = accessors().cbegin(); it != accessors().cend(); ++it)
        values.insert(it.key(), it.value()());
    return values;
}

// What each accessor answers with nothing loaded. The keys match accessors() one for one, so a
// whole-map comparison covers every accessor.
const QVariantMap DEFAULTS {
    { "isNumberSlipEnabled", false },
    { "isSecondTicketPrintHeldOrders", false },
    { "isSecondDisplayEnabled", false },
    { "secondDisplayTime", 0 },
    { "secondDisplayAds", 0 },
    { "secondTicketPrinterCategories", QStringList() },
    { "cardReaderType", QString() },
    { "isMoneyBoxEnabled", false },
    { "moneyBoxPort", QString() },
    { "bankPayType", QString() },
    { "bankPayPort", QString() },
    { "ledDisplayPortName", QString() },
    { "ledDisplayPort.isNull", true },
    { "mainTicketPrinterName", QString() },
    { "mainTicketPrinter.isNull", true },
    { "secondTicketPrinterNames", QStringList() },
    { "secondTicketPrinter", 0 },
};

// A file that sets every key, with the printers and ports of the fake catalog below.
QJsonObject fullConfig()
{
    // The printer key is built with secondTicketPrinterKey rather than written out. COM3 and COM4
    // are in the fake catalog, but COM5 is not, and everyKeyIsRead still expects "COM5" from
    // bankPayPort. "a.png" only counts as an ad if the test saves it.
    return QJsonObject {
        { "ticket_main_print", FRONT },
        { "ticket_second_print",
            QJsonArray {
                QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "11", "12" } } } } },
        { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", true },
        { "enable_number_slip", true },
        { "led_display_comport", "COM3" },
        { "CONFIG_ENABLE_MONEY_BOX", true },
        { "money_comport", "COM4" },
        { "bank_pay", QJsonObject { { "bank_pay_type", "新大陆" }, { "bank_pay_port", "COM5" } } },
        { "second_display",
            QJsonObject { { "second_display_isEnabled", true }, { "second_display_time", 30 },
                { "second_display_ads", QJsonArray { "a.png" } } } },
        { "CONFIG_CARD_READER_TYPE", "明泰URF" },
    };
}

// A print target that describes no printer and records which printers were looked up, in place
// while it lives.
class PrinterLookups : public PrintTarget
{
public:
    // Installs itself as the current print target and clears it on destruction. Copying is
    // refused, because each object registers its own address.
    PrinterLookups() { PrintTarget::setCurrent(this); }
    ~PrinterLookups() override { PrintTarget::setCurrent(nullptr); }
    PrinterLookups(const PrinterLookups &) = delete;
    PrinterLookups &operator=(const PrinterLookups &) = delete;

    // Records each name asked for and answers with a null QPrinterInfo. That is why the printer
    // accessors in these tests yield null printers.
    QPrinterInfo printerInfo(const QString &printerName) const override
    {
        askedPrinters.append(printerName);
        return QPrinterInfo();
    }

    // mutable because printerInfo is a const override.
    mutable QStringList askedPrinters;
};

// Counts the occurrences of the needle's UTF-8 bytes in the log bytes.
int occurrences(const QByteArray &haystack, const QString &needle)
{
    return haystack.count(needle.toUtf8());
}

} // namespace

// Each test starts from a fresh directory and an empty DEVICE_SETTINGS_OBJECT. Hooks set on
// ConfigFile are removed in cleanup, so they do not reach the next test.
class TestDeviceConfig : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Set up before every test. The log checks read it back through m_dir->logBytes.
        TestSetup::logToDailyFile();
        m_dir = std::make_unique<TempAppDir>();
        // Installs FRONT, KITCHEN and "Office" with ports COM3 and COM4. COM5, COM7 and COM9,
        // which are used below, are not installed.
        m_catalog = std::make_unique<FakeDeviceCatalog>(
            QStringList { FRONT, KITCHEN, "Office" }, QStringList { "COM3", "COM4" });
        // Made after the catalog and reset before it in cleanup.
        m_printers = std::make_unique<PrinterLookups>();
        loadConfig(); // no file yet: empty, and forgets problems reported by earlier tests
        // If any file or state was left behind, the tests that follow would read it.
        QVERIFY(DEVICE_SETTINGS_OBJECT.isEmpty());
    }
    void cleanup()
    {
        // The hooks are static, so an empty function clears whatever a test installed.
        ConfigFile::setBeforeCommitHook({});
        ConfigFile::setReadHook({});
        m_printers.reset();
        m_catalog.reset();
        m_dir.reset();
        // The next init then starts from nothing loaded.
        DEVICE_SETTINGS_OBJECT = QJsonObject();
    }

    void everyKeyIsRead()
    {
        // Saved before loading so that the one listed ad, "a.png", resolves to a picture.
        QImage(4, 3, QImage::Format_RGB32).save(m_dir->appPath("temp/a.png"));
        writeConfig(fullConfig());
        loadConfig();
        QVariantMap expected {
            { "isNumberSlipEnabled", true },
            { "isSecondTicketPrintHeldOrders", true },
            { "isSecondDisplayEnabled", true },
            { "secondDisplayTime", 30 },
            { "secondDisplayAds", 1 },
            { "secondTicketPrinterCategories", QStringList { "11", "12" } },
            { "cardReaderType", "明泰URF" },
            { "isMoneyBoxEnabled", true },
            { "moneyBoxPort", "COM4" },
            { "bankPayType", "新大陆" },
            { "bankPayPort", "COM5" },
            { "ledDisplayPortName", "COM3" },
            { "ledDisplayPort.isNull", true }, // the fake's descriptions are null
            { "mainTicketPrinterName", FRONT },
            { "mainTicketPrinter.isNull", true },
            { "secondTicketPrinterNames", QStringList { KITCHEN } },
            { "secondTicketPrinter", 0 },
        };
        compareValues(allValues(), expected);
        // The LED port is the last port looked up in the catalog.
        QCOMPARE(m_catalog->askedPorts.last(), QStringLiteral("COM3"));
        // Printers are looked up in this order: the main printer first, then each installed second
        // printer.
        QCOMPARE(m_printers->askedPrinters, (QStringList { FRONT, KITCHEN }));
    }

    // Whatever is wrong with the file, every accessor answers its default and nothing is rewritten.
    void brokenFilesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("logged"); // expected log text; empty: nothing logged
        auto add = [](const char *name, const QByteArray &bytes, const QString &logged) {
            QTest::newRow(name) << bytes << logged;
        };
        // No file at all. Nothing is logged and no file is created, so readFile reports
        // "<missing>".
        add("missing", QByteArray(), QString());
        // QByteArray("") is empty but not null, so this row writes an empty file, unlike
        // "missing".
        add("empty", QByteArray(""), "为空");
        add("malformed", R"({"enable_number_slip": true,)", "格式错误");
        // The \xff byte makes the text invalid UTF-8. It is reported with the same text as
        // malformed JSON.
        add("not utf-8", "{\"money_comport\":\"COM\xff\"}", "格式错误");
        add("array", R"([{"enable_number_slip": true}])", "不是JSON对象");
        add("text", R"("enable_number_slip")", "格式错误");
        // Every key set to null reads as its default, and nothing is logged.
        add("nulls",
            R"({"ticket_main_print":null,"ticket_second_print":null,"enable_number_slip":null,
                "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN":null,"led_display_comport":null,
                "CONFIG_ENABLE_MONEY_BOX":null,"money_comport":null,"bank_pay":null,
                "second_display":null,"CONFIG_CARD_READER_TYPE":null})",
            QString());
        // Each key holds another kind. For example, "ticket_second_print" is an object, not an
        // array.
        add("wrong kinds",
            R"({"ticket_main_print":1,"ticket_second_print":{"5Y6o5oi/5omT5Y2w5py6":["1"]},
                "enable_number_slip":"true","CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN":1,
                "led_display_comport":3,"CONFIG_ENABLE_MONEY_BOX":"true","money_comport":4,
                "bank_pay":"新大陆","second_display":[true,30],"CONFIG_CARD_READER_TYPE":true})",
            "类型不符");
        // Only the time member's report is checked, by its path and the bracketed text after it.
        add("wrong member kinds",
            R"({"bank_pay":{"bank_pay_type":1,"bank_pay_port":["COM5"]},
                "second_display":{"second_display_isEnabled":"true","second_display_time":"30",
                                  "second_display_ads":"a.png"}})",
            "second_display/second_display_time(数字)");
        // Array elements that are not printer entries give nothing, and nothing is logged.
        add("wrong elements",
            R"({"ticket_second_print":["5Y6o5oi/5omT5Y2w5py6",{},3,[{"5Y6o5oi/5omT5Y2w5py6":["1"]}]]})",
            QString());
        // A fractional time reads as the default 0, and nothing is logged.
        add("not whole", R"({"second_display":{"second_display_time":2.5}})", QString());
    }
    void brokenFilesReadAsDefaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        // A null array means that no file is written.
        if (!bytes.isNull())
            writeFile("pos.config", bytes);
        loadConfig();
        compareValues(allValues(), DEFAULTS);
        // Several accessors re-read the file; the fault is logged once all the same.
        allValues();
        // This second load must not log the same fault again.
        loadConfig();
        if (logged.isEmpty()) {
            QCOMPARE(m_dir->logBytes(), QByteArray());
        } else {
            // The file name appears once in the log across both loads and every accessor call.
            QCOMPARE(occurrences(m_dir->logBytes(), "pos.config"), 1);
            QVERIFY2(m_dir->logBytes().contains(logged.toUtf8()), m_dir->logBytes().constData());
        }
        // Loading never rewrites or removes the file, however broken it is.
        QCOMPARE(readFile("pos.config"), bytes.isNull() ? QByteArray("<missing>") : bytes);
    }

    void faultIsLoggedAgainAfterTheFileWasMended()
    {
        // Broken and loaded, then mended and loaded, then broken again and loaded twice. Each turn
        // to broken is logged once, so the count is two.
        writeFile("pos.config", "{");
        loadConfig();
        writeConfig(fullConfig());
        loadConfig();
        writeFile("pos.config", "{");
        loadConfig();
        loadConfig();
        QCOMPARE(occurrences(m_dir->logBytes(), "格式错误"), 2);
    }

    // The accessors that read the file at every call parse a broken one once per change of it.
    void brokenFileIsParsedOncePerChange()
    {
        // Counts the reads of "pos.config". Adding the bool adds 1 for each matching call.
        int reads = 0;
        ConfigFile::setReadHook(
            [&reads](const QString &fileName) { reads += fileName == "pos.config"; });
        // The trailing comma makes the file malformed.
        writeFile("pos.config", R"({"money_comport":"COM4","CONFIG_ENABLE_MONEY_BOX":true,)");
        // Three rounds of every accessor plus a load parse the unchanged file just once.
        for (int i = 0; i < 3; ++i) {
            compareValues(allValues(), DEFAULTS);
            loadConfig();
        }
        QCOMPARE(reads, 1);

        // A new file counts as a change. moneyBoxPort reads it without a load and so makes the
        // second read.
        writeConfig({ { "money_comport", "COM4" } });
        QCOMPARE(moneyBoxPort(), QStringLiteral("COM4"));
        QCOMPARE(reads, 2);
    }

    // Strictly read, a file with invalid UTF-8 does not parse: a save keeps it beside itself.
    void saveKeepsABrokenFileBesideIt()
    {
        // The fixed clock makes the copy's name predictable. The name is the file name, then
        // ".broken-", then the clock's date and time as digits.
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        const QByteArray broken = "{\"money_comport\":\"COM\xff\",\"enable_number_slip\":false}";
        writeFile("pos.config", broken);
        // The file fails to parse, so the loaded object stays empty before the insert below.
        loadConfig();
        DEVICE_SETTINGS_OBJECT.insert("enable_number_slip", true);
        QString copy;
        QVERIFY(saveDeviceConfigFile(&copy));
        QCOMPARE(copy, QStringLiteral("pos.config.broken-20240305-090702"));
        QCOMPARE(readFile(copy), broken);
        // Only the key set in memory is saved. The broken bytes survive only in the copy.
        QCOMPARE(readFile("pos.config"), QByteArray(R"({"enable_number_slip":true})"));
    }

    void cardReaderPresentButEmptyMeansNone()
    {
        // A present but empty value reads the same as no key.
        writeConfig({ { "CONFIG_CARD_READER_TYPE", "" } });
        QCOMPARE(cardReaderType(), QString());
    }

    // Loads: always (re-reads at every call), when empty (only while nothing is loaded), never.
    void reloadModes_data()
    {
        QTest::addColumn<QString>("accessor");
        QTest::addColumn<QString>("mode");
        // Each row pairs an accessor with its loading mode.
        QTest::newRow("cardReaderType") << "cardReaderType"
                                        << "always";
        QTest::newRow("isMoneyBoxEnabled") << "isMoneyBoxEnabled"
                                           << "always";
        QTest::newRow("moneyBoxPort") << "moneyBoxPort"
                                      << "always";
        QTest::newRow("bankPayType") << "bankPayType"
                                     << "when empty";
        QTest::newRow("bankPayPort") << "bankPayPort"
                                     << "when empty";
        QTest::newRow("ledDisplayPortName") << "ledDisplayPortName"
                                            << "when empty";
        QTest::newRow("mainTicketPrinterName") << "mainTicketPrinterName"
                                               << "when empty";
        QTest::newRow("secondTicketPrinterNames") << "secondTicketPrinterNames"
                                                  << "when empty";
        QTest::newRow("isNumberSlipEnabled") << "isNumberSlipEnabled"
                                             << "never";
        QTest::newRow("isSecondTicketPrintHeldOrders") << "isSecondTicketPrintHeldOrders"
                                                       << "never";
        QTest::newRow("isSecondDisplayEnabled") << "isSecondDisplayEnabled"
                                                << "never";
        QTest::newRow("secondDisplayTime") << "secondDisplayTime"
                                           << "never";
        QTest::newRow("secondDisplayAds") << "secondDisplayAds"
                                          << "never";
        QTest::newRow("secondTicketPrinterCategories") << "secondTicketPrinterCategories"
                                                       << "never";
    }
    void reloadModes()
    {
        QFETCH(QString, accessor);
        QFETCH(QString, mode);
        // Both pictures exist, so the second file's two ads are counted as 2, against 1 from the
        // first file.
        QImage(4, 3, QImage::Format_RGB32).save(m_dir->appPath("temp/a.png"));
        QImage(4, 3, QImage::Format_RGB32).save(m_dir->appPath("temp/b.png"));
        const QJsonObject first = fullConfig();
        const QJsonObject second {
            { "ticket_main_print", "Office" },
            { "ticket_second_print",
                QJsonArray {
                    QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "9" } } },
                    QJsonObject { { secondTicketPrinterKey(FRONT), QJsonArray() } } } },
            { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", false },
            { "enable_number_slip", false },
            { "led_display_comport", "COM4" },
            { "CONFIG_ENABLE_MONEY_BOX", false },
            { "money_comport", "无" },
            { "bank_pay",
                QJsonObject { { "bank_pay_type", "通联支付" }, { "bank_pay_port", "COM9" } } },
            { "second_display",
                QJsonObject { { "second_display_isEnabled", false }, { "second_display_time", 5 },
                    { "second_display_ads", QJsonArray { "a.png", "b.png" } } } },
            { "CONFIG_CARD_READER_TYPE", "other" },
        };
        // Each call writes, loads, reads and deletes the file. These are what the accessor answers
        // with each file loaded.
        const QVariant fromFirst = readAccessor(accessor, first);
        const QVariant fromSecond = readAccessor(accessor, second);
        const QVariant fromNothing = readAccessor(accessor, QJsonObject());
        // If the two files gave the same answer, the test could not tell which one was read.
        QVERIFY(fromFirst != fromSecond);

        // The first file is loaded, then the second replaces it on disk without a load.
        writeConfig(first);
        loadConfig();
        writeConfig(second);
        // With the first file loaded, only an accessor that always loads sees the second.
        QCOMPARE(value(accessor), mode == "always" ? fromSecond : fromFirst);
        // With nothing loaded, an accessor that never loads answers its default.
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        // With memory empty, accessors that load always or when empty read the second file from
        // disk.
        QCOMPARE(value(accessor), mode == "never" ? fromNothing : fromSecond);
    }

    // "ticket_second_print" names printers by the Base64 of their UTF-8 name.
    void printerKeysRoundTrip()
    {
        // secondTicketPrinterKey gives the Base64 of the name's UTF-8 bytes. FRONT's key ends in
        // one "=" of padding.
        QCOMPARE(secondTicketPrinterKey(KITCHEN), QStringLiteral("5Y6o5oi/5omT5Y2w5py6"));
        QCOMPARE(secondTicketPrinterKey(FRONT), QStringLiteral("5YmN5Y+wIFByaW50ZXI="));

        // Set in memory and then saved, so the names make a round trip through the file.
        DEVICE_SETTINGS_OBJECT = QJsonObject {
            { "ticket_second_print",
                QJsonArray {
                    QJsonObject { { secondTicketPrinterKey(FRONT), QJsonArray() } },
                    QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "1", "2" } } },
                    QJsonObject { { secondTicketPrinterKey("Gone"), QJsonArray { "3" } } },
                    QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "4" } } },
                } },
        };
        QVERIFY(saveDeviceConfigFile());
        // Emptied so that the load below reads the saved file.
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        loadConfig();

        // Listed twice: the printer comes twice; an uninstalled printer is left out.
        QCOMPARE(secondTicketPrinterNames(), (QStringList { FRONT, KITCHEN, KITCHEN }));
        // The first entry decides; an uninstalled printer still has its categories.
        QCOMPARE(secondTicketPrinterCategories(KITCHEN), (QStringList { "1", "2" }));
        // secondTicketCategoryIds answers the same as secondTicketPrinterCategories for a listed
        // printer.
        QCOMPARE(secondTicketCategoryIds(KITCHEN), (QStringList { "1", "2" }));
        QCOMPARE(secondTicketPrinterCategories("Gone"), QStringList { "3" });
        QCOMPARE(secondTicketPrinterCategories(FRONT), QStringList());
        // An installed printer that is not listed has no categories.
        QCOMPARE(secondTicketPrinterCategories("Office"), QStringList());
        // Only installed printers are looked up, each time it is listed.
        secondTicketPrinter();
        QCOMPARE(m_printers->askedPrinters, (QStringList { FRONT, KITCHEN, KITCHEN }));
    }

    void categoriesSkipEntriesWithoutAValue()
    {
        // The null entry is skipped, so the second entry for KITCHEN decides.
        writeConfig({ { "ticket_second_print",
            QJsonArray { QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonValue::Null } },
                QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "7", 8 } } } } } });
        loadConfig();
        // The number 8 reads as an empty string, so the list keeps one element for each element of
        // the array.
        QCOMPARE(secondTicketPrinterCategories(KITCHEN), (QStringList { "7", "" }));

        // A value that is not a list still decides, as no categories.
        writeConfig({ { "ticket_second_print",
            QJsonArray { QJsonObject { { secondTicketPrinterKey(KITCHEN), "1" } },
                QJsonObject { { secondTicketPrinterKey(KITCHEN), QJsonArray { "2" } } } } } });
        loadConfig();
        QCOMPARE(secondTicketPrinterCategories(KITCHEN), QStringList());
    }

    void mainPrinterNameMustMatchExactly_data()
    {
        // Names are compared exactly: case, trailing blanks and uninstalled names all give no
        // printer.
        QTest::addColumn<QJsonValue>("configured");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << QJsonValue(KITCHEN) << KITCHEN;
        QTest::newRow("other case") << QJsonValue("office") << QString();
        QTest::newRow("trailing blank") << QJsonValue("Office ") << QString();
        // "无" is not an installed printer name, so it matches nothing.
        QTest::newRow("none chosen") << QJsonValue("无") << QString();
        QTest::newRow("not installed") << QJsonValue("Gone") << QString();
        QTest::newRow("empty") << QJsonValue("") << QString();
    }
    void mainPrinterNameMustMatchExactly()
    {
        QFETCH(QJsonValue, configured);
        QFETCH(QString, expected);
        // No load is needed, because this accessor loads while memory is empty, and init left
        // memory empty.
        writeConfig({ { "ticket_main_print", configured } });
        QCOMPARE(mainTicketPrinterName(), expected);
        // PrinterLookups describes no printer, so even an exact match gives a null printer.
        QVERIFY(mainTicketPrinter().isNull());
        // Nothing is looked up, let alone the default printer, when no installed printer matches.
        QCOMPARE(m_printers->askedPrinters,
            expected.isEmpty() ? QStringList() : QStringList { expected });
    }

    void ledPortMustExist()
    {
        // COM7 is not in the fake catalog.
        writeConfig({ { "led_display_comport", "COM7" } });
        QCOMPARE(ledDisplayPortName(), QString());
        QVERIFY(ledDisplayPort().isNull());
        m_catalog->ports.append("COM7");
        // The file is unchanged, yet the name now comes back. The catalog is consulted on every
        // call.
        QCOMPARE(ledDisplayPortName(), QStringLiteral("COM7"));
    }

    void adsFollowTheListAndSkipWhatDoesNotLoad_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("widths");
        // Widths identify the pictures: w1, w2 and w3 are saved at widths 1, 2 and 3.
        QTest::newRow("in order") << true << QStringList { "w3.png", "w1.png", "w2.png" }
                                  << QList<int> { 3, 1, 2 };
        QTest::newRow("one deleted")
            << true << QStringList { "w1.png", "gone.png", "w2.png" } << QList<int> { 1, 2 };
        // text.png is saved below as plain text and does not load as a picture.
        QTest::newRow("not a picture")
            << true << QStringList { "text.png", "w2.png" } << QList<int> { 2 };
        QTest::newRow("display off")
            << false << QStringList { "w1.png", "w2.png", "w3.png" } << QList<int>();
        // Only plain names inside temp are followed. temp/sub/w1.png and outside.png exist, with
        // width 4, yet neither is shown.
        QTest::newRow("folders are not followed")
            << true << QStringList { "../outside.png", "sub/w1.png", "..", "w2.png" }
            << QList<int> { 2 };
    }
    void adsFollowTheListAndSkipWhatDoesNotLoad()
    {
        QFETCH(bool, enabled);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, widths);
        // Each picture's width is taken from its name, so the result reveals which files were
        // loaded.
        for (int width : { 1, 2, 3 })
            QVERIFY(QImage(width, 5, QImage::Format_RGB32)
                        .save(m_dir->appPath(QStringLiteral("temp/w%1.png").arg(width))));
        QDir(m_dir->appPath("temp")).mkdir("sub");
        QVERIFY(QImage(4, 5, QImage::Format_RGB32).save(m_dir->appPath("temp/sub/w1.png")));
        // A valid picture saved in the app directory, above temp.
        QVERIFY(QImage(4, 5, QImage::Format_RGB32).save(m_dir->appPath("outside.png")));
        writeFile(m_dir->appPath("temp/text.png"), "not a picture");

        // Set in memory directly. These accessors never load the file.
        DEVICE_SETTINGS_OBJECT = QJsonObject { { "second_display",
            QJsonObject { { "second_display_isEnabled", enabled },
                { "second_display_ads", QJsonArray::fromStringList(names) } } } };
        QList<int> actual;
        for (const QPixmap &picture : secondDisplayAds())
            actual.append(picture.width());
        QCOMPARE(actual, widths);
    }

    // The settings dialog edits the loaded object and writes it back: compact, whole, unknown
    // members kept.
    void saveWritesCompactJsonAndKeepsUnknownKeys()
    {
        // Written with spaces and with an unknown key, to show that the save compacts the file and
        // keeps that key.
        writeFile("pos.config", R"({ "future_key": {"a": [1, 2]}, "enable_number_slip": false })");
        loadConfig();
        DEVICE_SETTINGS_OBJECT.insert("enable_number_slip", true);
        DEVICE_SETTINGS_OBJECT.insert("ticket_main_print", KITCHEN);
        QVERIFY(saveDeviceConfigFile());
        // The keys come out sorted, and the printer name is written as UTF-8 text, not escaped.
        QCOMPARE(readFile("pos.config"),
            QStringLiteral(
                R"({"enable_number_slip":true,"future_key":{"a":[1,2]},"ticket_main_print":"厨房打印机"})")
                .toUtf8());
        // No temporary or backup file is left behind.
        QCOMPARE(QDir().entryList(QDir::Files), QStringList { "pos.config" });
    }

    void emptyObjectIsNeverWritten()
    {
        // With nothing loaded, the object is empty. The save fails and no file is created.
        QVERIFY(!saveDeviceConfigFile());
        QVERIFY(!QFile::exists("pos.config"));
        writeFile("pos.config", "{\"enable_number_slip\":true}");
        // A file on disk is not loaded by the save, so the empty object still fails and the file
        // stays as it was.
        QVERIFY(!saveDeviceConfigFile());
        QCOMPARE(readFile("pos.config"), QByteArray("{\"enable_number_slip\":true}"));
    }

    void interruptedSaveKeepsTheOldFile()
    {
        const QByteArray old = R"({"enable_number_slip":true,"money_comport":"COM3"})";
        writeFile("pos.config", old);
        loadConfig();
        DEVICE_SETTINGS_OBJECT.insert("money_comport", "COM4");
        QString interruptedFile;
        // Returning false stops the save before the new file replaces the old one. The hook
        // records which file was being saved.
        ConfigFile::setBeforeCommitHook([&](const QString &fileName) {
            interruptedFile = fileName;
            return false;
        });
        QVERIFY(!saveDeviceConfigFile());
        QCOMPARE(interruptedFile, QStringLiteral("pos.config"));
        QCOMPARE(readFile("pos.config"), old);
        // The save leaves no partial or temporary file.
        QCOMPARE(QDir().entryList(QDir::Files), QStringList { "pos.config" });
        QVERIFY(m_dir->logBytes().contains("保存配置文件pos.config失败"));
        // Memory keeps the new settings until the next load.
        QCOMPARE(DEVICE_SETTINGS_OBJECT.value("money_comport").toString(), QStringLiteral("COM4"));
        loadConfig();
        // A load goes back to the old file on disk.
        QCOMPARE(moneyBoxPort(), QStringLiteral("COM3"));
    }

    void unwritableFileIsReported()
    {
        // A directory named "pos.config" makes the write fail, and it is still a directory
        // afterwards.
        QVERIFY(QDir().mkdir("pos.config"));
        DEVICE_SETTINGS_OBJECT.insert("enable_number_slip", true);
        QVERIFY(!saveDeviceConfigFile());
        QVERIFY(QFileInfo("pos.config").isDir());
        QVERIFY(m_dir->logBytes().contains("保存配置文件pos.config失败"));
    }

private:
    // Calls the named accessor from the table.
    QVariant value(const QString &accessor) { return accessors().value(accessor)(); }
    // What an accessor answers for a file, whatever its loading mode.
    QVariant readAccessor(const QString &accessor, const QJsonObject &object)
    {
        // The file is loaded and then removed, but memory keeps what was loaded. reloadModes
        // therefore writes and loads again afterwards.
        writeConfig(object);
        loadConfig();
        const QVariant result = value(accessor);
        QFile::remove("pos.config");
        return result;
    }

    // Made in init. cleanup resets m_printers first, then the catalog and the directory.
    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeDeviceCatalog> m_catalog;
    std::unique_ptr<PrinterLookups> m_printers;
};

POS_TEST_MAIN(TestDeviceConfig)
#include "tst_deviceconfig.moc"
