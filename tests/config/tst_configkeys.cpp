// The key names of the two configuration files, "pos2.config" (POS settings) and "pos.config"
// (devices), pinned against fixture files that hold every key of both formats with typical values.
// Each file is read through the till's own loaders from the working directory; every accessor must
// return its key's value from the file, a save must write back exactly the formats' keys, and a
// value of the wrong kind must be reported under its key's name.
#include "config/ConfigFile.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "config/configtestsupport.h"
#include "config/fakedevicecatalog.h"
#include "support/keypins.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "testpaths.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The file names are relative and are passed unchanged to writeFile, readFile and the loaders.
// They also start the row names of wrongKindsAreReportedByKey.
const QString POS_SETTINGS_FILE = QStringLiteral("pos2.config");
const QString DEVICE_FILE = QStringLiteral("pos.config");

// Every key of "pos2.config".
const QStringList POS_SETTINGS_KEYS { "mainPrint", "secondPrintsList", "rfidPort",
    "isEnableSteelyard", "steelyardCodeSign", "steelyardCodeFirst5Type", "steelyardCodeSecond5Type",
    "isEnableLabelPrint", "nativeLabelPrint", "isEnableQrcodeScanPay", "isEnableCameraPay",
    "isDisableOrderPriviewPage", "isEnableMainPrint", "isEnableSeparateLine", "isEnableFM",
    "fmPort", "storeId", "packingFeeItemId", "fmChannelList", "posType", "cardReaderSectionIndex" };
// Members of a print-configuration record ("mainPrint", each of "secondPrintsList").
const QStringList PRINT_KEYS { "name", "categoryIdList", "fontFamily", "fontSzie", "width",
    "offset" };
// Members of the label-print configuration record ("nativeLabelPrint").
const QStringList LABEL_KEYS = PRINT_KEYS
    + QStringList { "height", "itemNameLeft", "itemNameTop", "itemPriceLeft", "itemPriceTop",
          "itemRemarkLeft", "itemRemarkTop" };

// Every key of "pos.config", and the members of its two objects.
const QStringList DEVICE_KEYS { "ticket_main_print", "ticket_second_print",
    "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", "enable_number_slip", "led_display_comport",
    "CONFIG_ENABLE_MONEY_BOX", "money_comport", "bank_pay", "second_display",
    "CONFIG_CARD_READER_TYPE" };
// The members of the "bank_pay" object. wrongKindsAreReportedByKey joins each one to its key as
// "bank_pay/member", the same path form that valueAt and deviceAccessors use.
const QStringList BANK_PAY_KEYS { "bank_pay_type", "bank_pay_port" };
const QStringList SECOND_DISPLAY_KEYS { "second_display_isEnabled", "second_display_time",
    "second_display_ads" };

// The printers and ports the device fixture names, as installed on this till.
const QString MAIN_PRINTER = QStringLiteral("前台打印机");
// KITCHEN_PRINTER and BAR_PRINTER are the two second-ticket printers. expectedSecondPrint assumes
// the fixture's "ticket_second_print" lists them in this order, kitchen first.
const QString KITCHEN_PRINTER = QStringLiteral("厨房打印机");
const QString BAR_PRINTER = QStringLiteral("吧台打印机");

// Reads a fixture from the source tree rather than the working directory, so saves made by the
// tests never touch it. If the file cannot be opened, an empty array is returned, and that later
// parses to an empty object, so the key comparisons fail instead of crashing.
QByteArray fixtureBytes(const QString &name)
{
    // POS_SOURCE_DIR is a string literal, so it joins the folder name at compile time.
    QFile file(QStringLiteral(POS_SOURCE_DIR "/tests/config/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Anything that is not a JSON object, such as an array, bad JSON or an empty file, yields an empty
// QJsonObject.
QJsonObject fixture(const QString &name)
{
    return QJsonDocument::fromJson(fixtureBytes(name)).object();
}

// Takes the list by value, so the caller's copy keeps its order. Sorting both sides makes the key
// comparisons ignore the order in which the lists are declared.
QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Parses a file the tests just saved. Content that does not parse gives an empty object, which
// then fails the key comparison.
QJsonObject readJsonFile(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// A print record made anew through its setters from the members another one holds.
PrintConfig rebuiltPrint(const PrintConfig &from)
{
    // Starts from an empty record and copies only the members the source has. A member missing
    // from the loaded record therefore stays missing, and the save gains no key that the fixture
    // lacks.
    PrintConfig to;
    if (from.hasName())
        to.setName(from.getName());
    if (from.hasCategoryIdList())
        to.setCategoryIdList(from.getCategoryIdList());
    if (from.hasFontFamily())
        to.setFontFamily(from.getFontFamily());
    if (from.hasFontSzie())
        to.setFontSzie(from.getFontSzie());
    if (from.hasWidth())
        to.setWidth(from.getWidth());
    if (from.hasOffset())
        to.setOffset(from.getOffset());
    return to;
}

LabelPrintConfig rebuiltLabel(const LabelPrintConfig &from)
{
    // The six shared members are set through PrintConfig's setters and carried over as a JSON
    // object. Only the seven label members are set here.
    LabelPrintConfig to(rebuiltPrint(from).toJsonObject());
    if (from.hasHeight())
        to.setHeight(from.getHeight());
    if (from.hasItemNameLeft())
        to.setItemNameLeft(from.getItemNameLeft());
    if (from.hasItemNameTop())
        to.setItemNameTop(from.getItemNameTop());
    if (from.hasItemPriceLeft())
        to.setItemPriceLeft(from.getItemPriceLeft());
    if (from.hasItemPriceTop())
        to.setItemPriceTop(from.getItemPriceTop());
    if (from.hasItemRemarkLeft())
        to.setItemRemarkLeft(from.getItemRemarkLeft());
    if (from.hasItemRemarkTop())
        to.setItemRemarkTop(from.getItemRemarkTop());
    return to;
}

// One key of "pos2.config": its getter, and a copy through the setter from one record to another.
struct SettingKey
{
    // The key name in "pos2.config". It is also the row name of posSettingsAreReadByKey.
    QString key;
    // Turns the accessor's value into JSON through KeyPins::toJson, so it can be compared directly
    // with the fixture's value.
    std::function<QJsonValue(const PosConfig &)> get;
    // Reads a member with the getter of "from" and writes it with the setter of "to".
    // posSettingsAreSavedByKey runs every copy to build a record from nothing.
    std::function<void(const PosConfig &from, PosConfig &to)> copy;
};

// Name is pasted after "set" to form the setter. The getter is passed whole because some getters
// begin with "is", for example isEnableQrcodeScanPay. The three records with nested members are
// written out by hand in the table.
#define POS_SETTING(key, Name, getter)                                                             \
    SettingKey                                                                                     \
    {                                                                                              \
        key, [](const PosConfig &c) { return KeyPins::toJson(c.getter()); },                       \
            [](const PosConfig &from, PosConfig &to) { to.set##Name(from.getter()); }              \
    }

// Built once, on the first call. The row index that posSettingsAreReadByKey_data stores refers
// back into this same static table.
const QVector<SettingKey> &posSettings()
{
    static const QVector<SettingKey> table {
        { "mainPrint", [](const PosConfig &c) { return KeyPins::toJson(c.getMainPrint()); },
            [](const PosConfig &from, PosConfig &to) {
                // The print record is rebuilt through its own setters. That way the save test also
                // covers PrintConfig's setters, not only setMainPrint.
                to.setMainPrint(rebuiltPrint(from.getMainPrint()));
            } },
        { "secondPrintsList",
            [](const PosConfig &c) { return KeyPins::toJson(c.getSecondPrintsList()); },
            [](const PosConfig &from, PosConfig &to) {
                // Each second printer is rebuilt in order. An empty list stays empty.
                QVector<PrintConfig> prints;
                for (const PrintConfig &print : from.getSecondPrintsList())
                    prints.append(rebuiltPrint(print));
                to.setSecondPrintsList(prints);
            } },
        POS_SETTING("rfidPort", RfidPort, getRfidPort),
        POS_SETTING("isEnableSteelyard", IsEnableSteelyard, getIsEnableSteelyard),
        POS_SETTING("steelyardCodeSign", SteelyardCodeSign, getSteelyardCodeSign),
        POS_SETTING("steelyardCodeFirst5Type", SteelyardCodeFirst5Type, getSteelyardCodeFirst5Type),
        POS_SETTING(
            "steelyardCodeSecond5Type", SteelyardCodeSecond5Type, getSteelyardCodeSecond5Type),
        POS_SETTING("isEnableLabelPrint", IsEnableLabelPrint, getIsEnableLabelPrint),
        { "nativeLabelPrint",
            [](const PosConfig &c) { return KeyPins::toJson(c.getNativeLabelPrint()); },
            [](const PosConfig &from, PosConfig &to) {
                // Rebuilt through the label setters as well, for the same reason as the main print
                // record.
                to.setNativeLabelPrint(rebuiltLabel(from.getNativeLabelPrint()));
            } },
        POS_SETTING("isEnableQrcodeScanPay", IsEnableQrcodeScanPay, isEnableQrcodeScanPay),
        POS_SETTING("isEnableCameraPay", IsEnableCameraPay, isEnableCameraPay),
        POS_SETTING(
            "isDisableOrderPriviewPage", IsDisableOrderPriviewPage, isDisableOrderPriviewPage),
        POS_SETTING("isEnableMainPrint", IsEnableMainPrint, getIsEnableMainPrint),
        POS_SETTING("isEnableSeparateLine", IsEnableSeparateLine, getIsEnableSeparateLine),
        POS_SETTING("isEnableFM", IsEnableFM, getIsEnableFM),
        POS_SETTING("fmPort", FmPort, getFmPort),
        POS_SETTING("storeId", StoreId, getStoreId),
        POS_SETTING("packingFeeItemId", PackingFeeItemId, getPackingFeeItemId),
        POS_SETTING("fmChannelList", FmChannelList, getFmChannelList),
        POS_SETTING("posType", PosType, getPosType),
        POS_SETTING("cardReaderSectionIndex", CardReaderSectionIndex, getCardReaderSectionIndex),
    };
    // The order of the table sets the order of the rows.
    return table;
}

#undef POS_SETTING

// A value of another JSON kind than the fixture's.
QJsonValue otherKind(const QJsonValue &value)
{
    // A string becomes the number 1, and any other kind becomes the string "x", so the result
    // never has the input's kind. For example, a bool true turns into "x" and a string "COM3"
    // turns into 1.
    return value.isString() ? QJsonValue(1) : QJsonValue(QStringLiteral("x"));
}

// The fixture value at "key" or "key/member".
QJsonValue valueAt(const QJsonObject &object, const QString &path)
{
    // For "bank_pay/bank_pay_port" the key is "bank_pay" and the member is "bank_pay_port". For
    // "money_comport" the member is empty.
    const QString key = path.section(QLatin1Char('/'), 0, 0);
    const QString member = path.section(QLatin1Char('/'), 1);
    const QJsonValue value = object.value(key);
    // A path with no slash returns the top-level value. A missing key gives an undefined value,
    // which the read test rejects.
    return member.isEmpty() ? value : value.toObject().value(member);
}

// The device accessors, each by the path of the key it reads.
const QVector<QPair<QString, std::function<QJsonValue()>>> &deviceAccessors()
{
    using Accessor = QPair<QString, std::function<QJsonValue()>>;
    // Each path here also names a test row. A path with a slash is read by valueAt from the object
    // under its first part.
    static const QVector<Accessor> table {
        { "ticket_main_print", [] { return QJsonValue(mainTicketPrinterName()); } },
        { "ticket_second_print",
            [] {
                // Packs the accessor's answers into one array shaped like expectedSecondPrint, so
                // that a single comparison covers the categories of both printers and the
                // installed names.
                return QJsonValue(QJsonArray {
                    QJsonObject { { KITCHEN_PRINTER,
                        KeyPins::toJson(secondTicketPrinterCategories(KITCHEN_PRINTER)) } },
                    QJsonObject { { BAR_PRINTER,
                        KeyPins::toJson(secondTicketPrinterCategories(BAR_PRINTER)) } },
                    KeyPins::toJson(secondTicketPrinterNames()) });
            } },
        { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN",
            [] { return QJsonValue(isSecondTicketPrintHeldOrders()); } },
        { "enable_number_slip", [] { return QJsonValue(isNumberSlipEnabled()); } },
        { "led_display_comport", [] { return QJsonValue(ledDisplayPortName()); } },
        { "CONFIG_ENABLE_MONEY_BOX", [] { return QJsonValue(isMoneyBoxEnabled()); } },
        { "money_comport", [] { return QJsonValue(moneyBoxPort()); } },
        { "bank_pay/bank_pay_type", [] { return QJsonValue(bankPayType()); } },
        { "bank_pay/bank_pay_port", [] { return QJsonValue(bankPayPort()); } },
        { "second_display/second_display_isEnabled",
            [] { return QJsonValue(isSecondDisplayEnabled()); } },
        { "second_display/second_display_time", [] { return QJsonValue(secondDisplayTime()); } },
        { "second_display/second_display_ads",
            [] {
                // The pictures are told apart by their widths (see init).
                QJsonArray names;
                // A picture is named back from its width. init saves ad1.png at width 1 and
                // ad2.png at width 2, so a pixmap of width 2 gives "ad2.png".
                for (const QPixmap &picture : secondDisplayAds())
                    names.append(QStringLiteral("ad%1.png").arg(picture.width()));
                return QJsonValue(names);
            } },
        { "CONFIG_CARD_READER_TYPE", [] { return QJsonValue(cardReaderType()); } },
    };
    // Built once, on the first call, like posSettings.
    return table;
}

// What the accessor of "ticket_second_print" answers for the fixture: the categories of both
// printers, then the installed printers in the file's order.
QJsonValue expectedSecondPrint(const QJsonObject &file)
{
    // In the fixture, each entry is an object keyed by the printer's encoded name.
    const QJsonArray entries = file.value("ticket_second_print").toArray();
    // begin().value() takes the category list of the entry's first member, whatever its key, and
    // pairs it with the plain printer name that the accessor is asked with. The final array
    // assumes that both printers are installed, and init installs them.
    return QJsonArray { QJsonObject {
                            { KITCHEN_PRINTER, entries.at(0).toObject().begin().value() } },
        QJsonObject { { BAR_PRINTER, entries.at(1).toObject().begin().value() } },
        QJsonArray { KITCHEN_PRINTER, BAR_PRINTER } };
}

// Rows of the members both print records have, with the values of a fixture record.
template<typename P> KeyPins::Rows<P> printRows(const QString &name, const QJsonObject &values)
{
    // Serves both PrintConfig and LabelPrintConfig. Each gsh call takes the key, the fixture
    // value, and the getter, setter and has-function taken from P.
    KeyPins::Rows<P> p(name);
    p.gsh("name", values.value("name"), &P::getName, &P::setName, &P::hasName);
    p.gsh("categoryIdList", values.value("categoryIdList"), &P::getCategoryIdList,
        &P::setCategoryIdList, &P::hasCategoryIdList);
    p.gsh("fontFamily", values.value("fontFamily"), &P::getFontFamily, &P::setFontFamily,
        &P::hasFontFamily);
    p.gsh("fontSzie", values.value("fontSzie"), &P::getFontSzie, &P::setFontSzie, &P::hasFontSzie);
    p.gsh("width", values.value("width"), &P::getWidth, &P::setWidth, &P::hasWidth);
    p.gsh("offset", values.value("offset"), &P::getOffset, &P::setOffset, &P::hasOffset);
    // Returned so that the label rows can add their own members after the shared ones.
    return p;
}

} // namespace

// Checks the key names of both files against the fixtures in the source tree. init gives every row
// a fresh directory, a fake catalog and nothing loaded. Each read test first proves that the
// fixture value differs from the default, then loads the file and compares.
class TestConfigKeys : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. The tests read the log back through m_dir->logBytes to check what
    // was reported.
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // A new directory for each row, so a file written by one row never reaches the next.
        m_dir = std::make_unique<TempAppDir>();
        // Installs the three printers named by the device fixture, plus "Office". COM3 is the only
        // port.
        m_catalog = std::make_unique<FakeDeviceCatalog>(
            QStringList { "Office", MAIN_PRINTER, KITCHEN_PRINTER, BAR_PRINTER },
            QStringList { "COM3" });
        // Widths 1 and 2 name the two advertising pictures of the fixture.
        QVERIFY(QImage(1, 3, QImage::Format_RGB32).save(m_dir->appPath("temp/ad1.png")));
        // The fixture's second advertising picture. The ad accessor row tells the two apart by
        // width alone.
        QVERIFY(QImage(2, 3, QImage::Format_RGB32).save(m_dir->appPath("temp/ad2.png")));
        // A throwaway record, used only for the reset that loading it performs.
        PosConfig settings;
        loadPosConfig(settings); // no file yet: forgets what earlier rows loaded and reported
        // With no "pos.config" present, this empties the device settings that an earlier row
        // loaded.
        loadConfig();
    }
    void cleanup()
    {
        // The catalog is dropped before the directory. The order is the reverse of creation in
        // init.
        m_catalog.reset();
        m_dir.reset();
        // getPosConfig reads this global object. Emptying it makes the next call go back to the
        // file.
        POS_SETTINGS_OBJECT = QJsonObject();
        // Lets the next row start with no device settings in memory.
        DEVICE_SETTINGS_OBJECT = QJsonObject();
    }

    // The fixtures hold every key of the formats and nothing else, each with a value that is not
    // its accessor's default.
    void fixturesHoldEveryKey()
    {
        // Only the first entry of "secondPrintsList" is checked for its members.
        const QJsonObject settings = fixture(POS_SETTINGS_FILE);
        QCOMPARE(sorted(settings.keys()), sorted(POS_SETTINGS_KEYS));
        QCOMPARE(sorted(settings.value("mainPrint").toObject().keys()), sorted(PRINT_KEYS));
        QCOMPARE(sorted(settings.value("secondPrintsList").toArray().at(0).toObject().keys()),
            sorted(PRINT_KEYS));
        QCOMPARE(sorted(settings.value("nativeLabelPrint").toObject().keys()), sorted(LABEL_KEYS));

        // The device fixture is checked the same way, including the members of both of its
        // objects.
        const QJsonObject devices = fixture(DEVICE_FILE);
        QCOMPARE(sorted(devices.keys()), sorted(DEVICE_KEYS));
        QCOMPARE(sorted(devices.value("bank_pay").toObject().keys()), sorted(BANK_PAY_KEYS));
        QCOMPARE(
            sorted(devices.value("second_display").toObject().keys()), sorted(SECOND_DISPLAY_KEYS));
        // Kitchen printers are named by the Base64 of their name's UTF-8 bytes.
        QCOMPARE(devices.value("ticket_second_print").toArray().at(0).toObject().keys(),
            QStringList { QString::fromLatin1(KITCHEN_PRINTER.toUtf8().toBase64()) });
    }

    void posSettingsAreReadByKey_data()
    {
        // One row per table entry, named after its key, so a failure names the key.
        QTest::addColumn<int>("index");
        for (int i = 0; i < posSettings().size(); ++i)
            QTest::newRow(qPrintable(posSettings().at(i).key)) << i;
    }
    void posSettingsAreReadByKey()
    {
        QFETCH(int, index);
        const SettingKey &setting = posSettings().at(index);
        // The fixture's value for this key is the value expected after loading.
        const QJsonValue expected = fixture(POS_SETTINGS_FILE).value(setting.key);
        // An undefined value means the fixture lacks the key. Without this check, the row would
        // pass on any accessor that also yields nothing.
        QVERIFY(!expected.isUndefined());
        // Read before any file exists, so this is the default. If it equalled the fixture, the
        // later comparison would prove nothing.
        QVERIFY2(setting.get(getPosConfig()) != expected, "the fixture's value is the default");

        // The fixture is copied byte for byte into the working directory.
        writeFile(POS_SETTINGS_FILE, fixtureBytes(POS_SETTINGS_FILE));
        // Clears the defaults cached by the read above, so the next getPosConfig loads the new
        // file.
        POS_SETTINGS_OBJECT = QJsonObject();
        QCOMPARE(setting.get(getPosConfig()), expected);
        QCOMPARE(m_dir->logBytes(), QByteArray()); // every value has the kind its key expects
    }

    // A settings record made anew through every setter is saved with exactly the file's keys.
    void posSettingsAreSavedByKey()
    {
        writeFile(POS_SETTINGS_FILE, fixtureBytes(POS_SETTINGS_FILE));
        // Loads the fixture, since init and cleanup leave the cached object empty.
        const PosConfig loaded = getPosConfig();
        PosConfig rebuilt;
        // If a key is missing from posSettings, it is absent from the save, and the key comparison
        // below fails.
        for (const SettingKey &setting : posSettings())
            setting.copy(loaded, rebuilt);
        // The file is written under POS_SETTINGS_FILE, which is then read back below.
        QVERIFY(saveConfigFile(rebuilt));

        const QJsonObject saved = readJsonFile(POS_SETTINGS_FILE);
        QCOMPARE(sorted(saved.keys()), sorted(POS_SETTINGS_KEYS));
        QCOMPARE(sorted(saved.value("mainPrint").toObject().keys()), sorted(PRINT_KEYS));
        QCOMPARE(sorted(saved.value("nativeLabelPrint").toObject().keys()), sorted(LABEL_KEYS));
        // Full equality also checks every value and every element of "secondPrintsList".
        QCOMPARE(saved, fixture(POS_SETTINGS_FILE));
    }

    // The members of the print records, by the accessors the printing code uses.
    void printRecordKeys_data()
    {
        // The rows for both record types come from the same fixture.
        const QJsonObject settings = fixture(POS_SETTINGS_FILE);
        // Called before any row is added.
        KeyPins::columns();
        // The generic rows use the first second printer's values.
        printRows<PrintConfig>(
            "PrintConfig", settings.value("secondPrintsList").toArray().at(0).toObject());

        using L = LabelPrintConfig;
        const QJsonObject label = settings.value("nativeLabelPrint").toObject();
        // Starts from the six shared members, then adds the label's own members below.
        KeyPins::Rows<L> l = printRows<L>("LabelPrintConfig", label);
        l.gsh("height", label.value("height"), &L::getHeight, &L::setHeight, &L::hasHeight);
        l.gsh("itemNameLeft", label.value("itemNameLeft"), &L::getItemNameLeft, &L::setItemNameLeft,
            &L::hasItemNameLeft);
        l.gsh("itemNameTop", label.value("itemNameTop"), &L::getItemNameTop, &L::setItemNameTop,
            &L::hasItemNameTop);
        l.gsh("itemPriceLeft", label.value("itemPriceLeft"), &L::getItemPriceLeft,
            &L::setItemPriceLeft, &L::hasItemPriceLeft);
        l.gsh("itemPriceTop", label.value("itemPriceTop"), &L::getItemPriceTop, &L::setItemPriceTop,
            &L::hasItemPriceTop);
        l.gsh("itemRemarkLeft", label.value("itemRemarkLeft"), &L::getItemRemarkLeft,
            &L::setItemRemarkLeft, &L::hasItemRemarkLeft);
        l.gsh("itemRemarkTop", label.value("itemRemarkTop"), &L::getItemRemarkTop,
            &L::setItemRemarkTop, &L::hasItemRemarkTop);
    }
    // All the checks are in KeyPins::check, which is fed by the rows that printRecordKeys_data
    // adds.
    void printRecordKeys() { KeyPins::check(); }

    void deviceSettingsAreReadByKey_data()
    {
        // One row per accessor, named by its path.
        QTest::addColumn<int>("index");
        for (int i = 0; i < deviceAccessors().size(); ++i)
            QTest::newRow(qPrintable(deviceAccessors().at(i).first)) << i;
    }
    void deviceSettingsAreReadByKey()
    {
        QFETCH(int, index);
        const auto &accessor = deviceAccessors().at(index);
        const QJsonObject file = fixture(DEVICE_FILE);
        // The accessor for "ticket_second_print" answers with plain printer names, not encoded
        // keys, so its expected value is built separately.
        const QJsonValue expected = accessor.first == QLatin1String("ticket_second_print")
            ? expectedSecondPrint(file)
            : valueAt(file, accessor.first);
        // A path with no value in the fixture would make the comparison pass on a default.
        QVERIFY(!expected.isUndefined());
        // init loaded no file, so this is the accessor's default.
        QVERIFY2(accessor.second() != expected, "the fixture's value is the default");

        writeFile(DEVICE_FILE, fixtureBytes(DEVICE_FILE));
        // Loading is needed because some accessors answer only from memory.
        loadConfig();
        QCOMPARE(accessor.second(), expected);
        QCOMPARE(m_dir->logBytes(), QByteArray()); // every value has the kind its key expects
    }

    // The settings dialog edits the loaded object and saves it whole: the save keeps every key
    // under its own name.
    void deviceSettingsAreSavedByKey()
    {
        writeFile(DEVICE_FILE, fixtureBytes(DEVICE_FILE));
        // The save writes back the object that was loaded, unchanged.
        loadConfig();
        QVERIFY(saveDeviceConfigFile());
        const QJsonObject saved = readJsonFile(DEVICE_FILE);
        QCOMPARE(sorted(saved.keys()), sorted(DEVICE_KEYS));
        QCOMPARE(saved, fixture(DEVICE_FILE));
        // Compact output contains no line breaks.
        QVERIFY(!readFile(DEVICE_FILE).contains('\n')); // compact
    }

    // A value of the wrong kind is reported under the name of its key.
    void wrongKindsAreReportedByKey_data()
    {
        // Each row names the file to break and the one value to change.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path"); // "key" or "key/member"
        // Every key of both files gets a row. The members of the print records do not.
        for (const QString &key : POS_SETTINGS_KEYS)
            QTest::newRow(qPrintable(POS_SETTINGS_FILE + ' ' + key)) << POS_SETTINGS_FILE << key;
        for (const QString &key : DEVICE_KEYS)
            QTest::newRow(qPrintable(DEVICE_FILE + ' ' + key)) << DEVICE_FILE << key;
        // The device objects' members are broken one at a time.
        for (const QString &member : BANK_PAY_KEYS)
            QTest::newRow(qPrintable(DEVICE_FILE + " bank_pay/" + member))
                << DEVICE_FILE << "bank_pay/" + member;
        for (const QString &member : SECOND_DISPLAY_KEYS)
            QTest::newRow(qPrintable(DEVICE_FILE + " second_display/" + member))
                << DEVICE_FILE << "second_display/" + member;
    }
    void wrongKindsAreReportedByKey()
    {
        QFETCH(QString, file);
        QFETCH(QString, path);
        const QString key = path.section(QLatin1Char('/'), 0, 0);
        const QString member = path.section(QLatin1Char('/'), 1);
        // The test breaks the fixture itself, so the only fault in the file is the one this row
        // makes.
        QJsonObject object = fixture(file);
        if (member.isEmpty()) {
            object.insert(key, otherKind(object.value(key)));
        } else {
            // QJsonObject::value returns a copy, so the inner object is changed and then inserted
            // back under its key.
            QJsonObject inner = object.value(key).toObject();
            inner.insert(member, otherKind(inner.value(member)));
            object.insert(key, inner);
        }
        // Written as indented JSON, which still parses.
        writeFile(file, QJsonDocument(object).toJson());
        // The settings cache is empty after init, so getPosConfig loads the file.
        if (file == POS_SETTINGS_FILE)
            getPosConfig();
        else
            loadConfig();
        const QByteArray log = m_dir->logBytes();
        QVERIFY2(log.contains("类型不符"), log.constData());
        // The log must contain the report text and the path followed by "(". For a member row,
        // that is for example "bank_pay/bank_pay_type(".
        QVERIFY2(log.contains((path + '(').toUtf8()), log.constData());
        QCOMPARE(log.count('('), 1); // that key alone
    }

private:
    // Made for each row in init and dropped in cleanup.
    std::unique_ptr<TempAppDir> m_dir;
    // Lives for the same span as m_dir.
    std::unique_ptr<FakeDeviceCatalog> m_catalog;
};

POS_TEST_MAIN(TestConfigKeys)
#include "tst_configkeys.moc"
