/*
 * Tests the POS settings store: settings are read from pos2.config in a temporary directory into
 * the shared POS_SETTINGS_OBJECT, read through PosConfig getters, and written back by
 * saveConfigFile. init gives each test a fresh directory and loads with no file there, so the
 * shared object starts empty. cleanup clears the ConfigFile hooks and the shared object so that
 * nothing carries over to the next test. The helpers gather every getter's answer into one map, so
 * a whole record can be compared with DEFAULTS or with what fullySet stored. The cases cover
 * missing or broken files falling back to defaults, round trips that keep unknown keys, loading
 * only while nothing is loaded, and saves that are interrupted or that replace a broken file.
 */
#include "config/ConfigFile.h"
#include "config/PosConfig.h"
#include "config/configtestsupport.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

namespace {

// Every test reads and writes this one name. It also appears in the log text and in the
// broken-copy names checked below.
const QString FILE_NAME = QStringLiteral("pos2.config");

void writeSettings(const QJsonObject &object)
{
    // QJsonDocument::toJson writes indented output by default.
    writeFile(FILE_NAME, QJsonDocument(object).toJson());
}

// Every getter's answer, by getter name; records as their JSON text.
QVariantMap allValues(const PosConfig &c)
{
    // Each second print becomes its JSON text, so the whole list compares as a QStringList, like
    // DEFAULTS' empty list and fullySet's expected list.
    QStringList secondPrints;
    for (const PrintConfig &print : c.getSecondPrintsList())
        secondPrints.append(print.toJsonText());
    // The same 21 getter-name keys appear here, in DEFAULTS and in fullySet's expected map, so the
    // maps compare key by key.
    return {
        { "getMainPrint", c.getMainPrint().toJsonText() },
        { "getSecondPrintsList", secondPrints },
        { "getRfidPort", c.getRfidPort() },
        { "getIsEnableSteelyard", c.getIsEnableSteelyard() },
        { "getSteelyardCodeSign", c.getSteelyardCodeSign() },
        { "getSteelyardCodeFirst5Type", c.getSteelyardCodeFirst5Type() },
        { "getSteelyardCodeSecond5Type", c.getSteelyardCodeSecond5Type() },
        { "getIsEnableLabelPrint", c.getIsEnableLabelPrint() },
        { "getNativeLabelPrint", c.getNativeLabelPrint().toJsonText() },
        { "isEnableQrcodeScanPay", c.isEnableQrcodeScanPay() },
        { "isEnableCameraPay", c.isEnableCameraPay() },
        { "isDisableOrderPriviewPage", c.isDisableOrderPriviewPage() },
        { "getIsEnableMainPrint", c.getIsEnableMainPrint() },
        { "getIsEnableSeparateLine", c.getIsEnableSeparateLine() },
        { "getIsEnableFM", c.getIsEnableFM() },
        { "getFmPort", c.getFmPort() },
        { "getStoreId", c.getStoreId() },
        { "getPackingFeeItemId", c.getPackingFeeItemId() },
        { "getFmChannelList", c.getFmChannelList() },
        { "getPosType", c.getPosType() },
        { "getCardReaderSectionIndex", c.getCardReaderSectionIndex() },
    };
}

// These are the answers with nothing stored: "{}" for a record, empty strings and lists, and false
// for flags. getIsEnableMainPrint is false here even though isMainReceiptPrintEnabled gives true
// for a missing file.
const QVariantMap DEFAULTS {
    { "getMainPrint", QStringLiteral("{}") },
    { "getSecondPrintsList", QStringList() },
    { "getRfidPort", QString() },
    { "getIsEnableSteelyard", false },
    { "getSteelyardCodeSign", QString() },
    { "getSteelyardCodeFirst5Type", QString() },
    { "getSteelyardCodeSecond5Type", QString() },
    { "getIsEnableLabelPrint", false },
    { "getNativeLabelPrint", QStringLiteral("{}") },
    { "isEnableQrcodeScanPay", false },
    { "isEnableCameraPay", false },
    { "isDisableOrderPriviewPage", false },
    { "getIsEnableMainPrint", false },
    { "getIsEnableSeparateLine", false },
    { "getIsEnableFM", false },
    { "getFmPort", QString() },
    { "getStoreId", QString() },
    { "getPackingFeeItemId", QString() },
    { "getFmChannelList", QStringList() },
    { "getPosType", QString() },
    { "getCardReaderSectionIndex", QString() },
};

// A record with every key set through its setter, and the values the getters must give back.
PosConfig fullySet(PosConfig config, QVariantMap *expected)
{
    // The records mix a text name, a fractional font size, an integer width and a category id
    // array, so the round trip covers each JSON kind inside a record.
    PrintConfig main(QJsonObject { { "name", "前台" }, { "fontSzie", 9.5 }, { "width", 58 } });
    PrintConfig kitchen(
        QJsonObject { { "name", "厨房" }, { "categoryIdList", QJsonArray { "1" } } });
    LabelPrintConfig label(QJsonObject { { "name", "标签" }, { "height", 40 } });
    config.setMainPrint(main);
    // main is stored both as the main print and as the second list entry, and the order
    // kitchen-then-main must survive the save.
    config.setSecondPrintsList({ kitchen, main });
    config.setRfidPort("COM6");
    config.setIsEnableSteelyard(true);
    config.setSteelyardCodeSign("22");
    config.setSteelyardCodeFirst5Type("WEIGHT");
    config.setSteelyardCodeSecond5Type("AMOUNT");
    config.setIsEnableLabelPrint(true);
    config.setNativeLabelPrint(label);
    config.setIsEnableQrcodeScanPay(true);
    config.setIsEnableCameraPay(true);
    config.setIsDisableOrderPriviewPage(true);
    config.setIsEnableMainPrint(true);
    config.setIsEnableSeparateLine(true);
    config.setIsEnableFM(true);
    config.setFmPort("6668");
    config.setStoreId("S1");
    // The 19-digit id is kept as text. A JSON number of that size is past the range a double holds
    // exactly, and the "wrong kinds" row shows a numeric id reads as the default.
    config.setPackingFeeItemId("1234567890123456789");
    config.setFmChannelList({ "eleme", "meituan" });
    // This replaces the "RETAIL" that everyKeyRoundTripsAndUnknownKeysSurvive puts in the file, so
    // the reload shows the setter's value won.
    config.setPosType("MARKET");
    config.setCardReaderSectionIndex("2");
    *expected = {
        { "getMainPrint", main.toJsonText() },
        { "getSecondPrintsList", QStringList { kitchen.toJsonText(), main.toJsonText() } },
        { "getRfidPort", "COM6" },
        { "getIsEnableSteelyard", true },
        { "getSteelyardCodeSign", "22" },
        { "getSteelyardCodeFirst5Type", "WEIGHT" },
        { "getSteelyardCodeSecond5Type", "AMOUNT" },
        { "getIsEnableLabelPrint", true },
        { "getNativeLabelPrint", label.toJsonText() },
        { "isEnableQrcodeScanPay", true },
        { "isEnableCameraPay", true },
        { "isDisableOrderPriviewPage", true },
        { "getIsEnableMainPrint", true },
        { "getIsEnableSeparateLine", true },
        { "getIsEnableFM", true },
        { "getFmPort", "6668" },
        { "getStoreId", "S1" },
        { "getPackingFeeItemId", "1234567890123456789" },
        { "getFmChannelList", QStringList { "eleme", "meituan" } },
        { "getPosType", "MARKET" },
        { "getCardReaderSectionIndex", "2" },
    };
    // The setters act on the by-value parameter. The returned copy is what the caller saves.
    return config;
}

} // namespace

class TestPosConfig : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestSetup::logToDailyFile();
        // Each test gets a fresh TempAppDir, whose log the tests read through logBytes.
        m_dir = std::make_unique<TempAppDir>();
        PosConfig config;
        loadPosConfig(config); // no file yet: empty, and forgets problems reported by earlier tests
        // A load with no file must leave the shared object empty before the test body runs.
        QVERIFY(POS_SETTINGS_OBJECT.isEmpty());
    }
    void cleanup()
    {
        // The hooks are set on ConfigFile itself, so a hook left from one test would act on every
        // later save or read.
        ConfigFile::setBeforeCommitHook({});
        ConfigFile::setReadHook({});
        m_dir.reset();
        // This empties the shared object, so the next test's first getPosConfig reads its own file
        // rather than the settings left in memory.
        POS_SETTINGS_OBJECT = QJsonObject();
    }

    void brokenFilesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file at all
        QTest::addColumn<bool>("mainReceipt");
        QTest::addColumn<QString>("logged"); // expected log text; empty: nothing logged
        // With no file, nothing is logged and main-receipt printing stays on.
        QTest::newRow("missing") << QByteArray() << true << QString();
        QTest::newRow("empty") << QByteArray("") << true << "为空";
        QTest::newRow("malformed") << QByteArray(R"({"isEnableFM": true)") << true << "格式错误";
        QTest::newRow("array") << QByteArray(R"([{"isEnableFM": true}])") << true << "不是JSON对象";
        // Every key is present but null. All getters give defaults, nothing is logged, and
        // main-receipt printing stays on, since null counts as absent.
        QTest::newRow("nulls") << QByteArray(
            R"({"mainPrint":null,"secondPrintsList":null,"rfidPort":null,
                "isEnableSteelyard":null,"steelyardCodeSign":null,"steelyardCodeFirst5Type":null,
                "steelyardCodeSecond5Type":null,"isEnableLabelPrint":null,"nativeLabelPrint":null,
                "isEnableQrcodeScanPay":null,"isEnableCameraPay":null,
                "isDisableOrderPriviewPage":null,"isEnableMainPrint":null,
                "isEnableSeparateLine":null,"isEnableFM":null,"fmPort":null,"storeId":null,
                "packingFeeItemId":null,"fmChannelList":null,"posType":null,
                "cardReaderSectionIndex":null})")
                               << true << QString();
        // Each value has a JSON kind its getter does not accept, so every getter falls back to its
        // default. The string in isEnableMainPrint turns main-receipt printing off, and the log
        // names that key.
        QTest::newRow("wrong kinds")
            << QByteArray(R"({"mainPrint":"前台","secondPrintsList":{"name":"厨房"},"rfidPort":6,
                "isEnableSteelyard":"true","steelyardCodeSign":22,"steelyardCodeFirst5Type":true,
                "steelyardCodeSecond5Type":[],"isEnableLabelPrint":1,"nativeLabelPrint":["标签"],
                "isEnableQrcodeScanPay":"true","isEnableCameraPay":1,
                "isDisableOrderPriviewPage":"1","isEnableMainPrint":"true",
                "isEnableSeparateLine":{},"isEnableFM":"yes","fmPort":6667,"storeId":1,
                "packingFeeItemId":1234567890123,"fmChannelList":"eleme","posType":{},
                "cardReaderSectionIndex":1})")
            << false << "isEnableMainPrint(布尔值)";
    }
    void brokenFilesReadAsDefaults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mainReceipt);
        QFETCH(QString, logged);
        if (!bytes.isNull())
            writeFile(FILE_NAME, bytes);
        // This call makes the first load attempt.
        compareValues(allValues(getPosConfig()), DEFAULTS);
        QCOMPARE(isMainReceiptPrintEnabled(), mainReceipt);
        // While nothing is loaded every copy reads the file again; the fault is logged once.
        getPosConfig();
        if (logged.isEmpty()) {
            QCOMPARE(m_dir->logBytes(), QByteArray());
        } else {
            // The file name appears once, so the second getPosConfig read the file again without
            // logging it again.
            QCOMPARE(m_dir->logBytes().count("pos2.config"), 1);
            QVERIFY2(m_dir->logBytes().contains(logged.toUtf8()), m_dir->logBytes().constData());
        }
        // Reading must leave the file as it was: broken bytes stay, and a missing file is not
        // created.
        QCOMPARE(readFile(FILE_NAME), bytes.isNull() ? QByteArray("<missing>") : bytes);
    }

    // Absent or null prints; only a stored false, or a value that is not a boolean, does not.
    void mainReceiptPrint_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("getter");
        // The two columns differ for absent and null: the switch is on but the getter says false.
        // Only a stored true makes both true.
        QTest::newRow("absent") << QByteArray(R"({"isEnableFM":true})") << true << false;
        QTest::newRow("null") << QByteArray(R"({"isEnableMainPrint":null})") << true << false;
        QTest::newRow("true") << QByteArray(R"({"isEnableMainPrint":true})") << true << true;
        QTest::newRow("false") << QByteArray(R"({"isEnableMainPrint":false})") << false << false;
        QTest::newRow("text true")
            << QByteArray(R"({"isEnableMainPrint":"true"})") << false << false;
        QTest::newRow("number 1") << QByteArray(R"({"isEnableMainPrint":1})") << false << false;
        QTest::newRow("object") << QByteArray(R"({"isEnableMainPrint":{}})") << false << false;
    }
    void mainReceiptPrint()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, enabled);
        QFETCH(bool, getter);
        writeFile(FILE_NAME, bytes);
        QCOMPARE(isMainReceiptPrintEnabled(), enabled);
        QCOMPARE(getPosConfig().getIsEnableMainPrint(), getter);
    }

    void everyKeyRoundTripsAndUnknownKeysSurvive()
    {
        // An unknown key holding a nested array, plus a posType that fullySet will overwrite.
        writeFile(FILE_NAME, R"({"futureKey":{"a":[1,2]},"posType":"RETAIL"})");
        QVariantMap expected;
        const PosConfig config = fullySet(getPosConfig(), &expected);
        QVERIFY(saveConfigFile(config));

        const QByteArray bytes = readFile(FILE_NAME);
        QVERIFY2(bytes.startsWith("{\n    \""), bytes.constData()); // indented, four blanks
        // The nested array appears at the next indent level, so the unknown key was written back,
        // not dropped.
        QVERIFY(bytes.contains("\n        \"a\": [\n"));
        // Only the config file is left, with no temporary or backup file from the save.
        QCOMPARE(QDir().entryList(QDir::Files), QStringList { FILE_NAME });

        // Emptying the shared object forces the reload from disk. Otherwise getPosConfig would
        // answer from memory.
        POS_SETTINGS_OBJECT = QJsonObject();
        const PosConfig reloaded = getPosConfig();
        compareValues(allValues(reloaded), expected);
        QCOMPARE(reloaded.json.value("futureKey").toObject(),
            (QJsonObject { { "a", QJsonArray { 1, 2 } } }));
        QCOMPARE(reloaded.text, QString()); // built from empty text, then given the object
    }

    void recordsAndListsAreReadPerElement()
    {
        // Entries that are not objects or strings are mixed into the lists, to show how each
        // element is read on its own.
        writeSettings({
            { "mainPrint",
                QJsonObject { { "name", "前台" }, { "fontFamily", "宋体" }, { "fontSzie", 8.5 },
                    { "width", 80 }, { "offset", -3.5 } } },
            { "secondPrintsList", QJsonArray { QJsonObject { { "name", "厨房" } }, "bad", 3 } },
            { "fmChannelList", QJsonArray { "eleme", 1, QJsonValue::Null, "meituan" } },
        });
        const PosConfig config = getPosConfig();
        const PrintConfig main = config.getMainPrint();
        QCOMPARE(main.getName(), QStringLiteral("前台"));
        QCOMPARE(main.getFontFamily(), QStringLiteral("宋体"));
        QCOMPARE(main.getFontSzie(), 8.5);
        QCOMPARE(main.getWidth(), 80);
        QCOMPARE(main.getOffset(), -3.5);
        // No categoryIdList key is stored, so hasCategoryIdList is false rather than true with an
        // empty list.
        QVERIFY(!main.hasCategoryIdList());

        const QVector<PrintConfig> second = config.getSecondPrintsList();
        // The entries "bad" and 3 are kept as empty records, so three entries in the file give
        // three entries here, at the same positions.
        QCOMPARE(second.size(), 3);
        QCOMPARE(second[0].getName(), QStringLiteral("厨房"));
        QVERIFY(second[1].json.isEmpty());
        QVERIFY(second[2].json.isEmpty());
        // The number 1 and the null each become "" in place, so four entries in give four out.
        QCOMPARE(config.getFmChannelList(), (QStringList { "eleme", "", "", "meituan" }));
    }

    void labelPrintConfigKeepsTheLayout()
    {
        writeSettings({ { "nativeLabelPrint",
            QJsonObject { { "name", "标签机" }, { "categoryIdList", QJsonArray { "5", 6 } },
                { "fontFamily", "黑体" }, { "fontSzie", 8.5 }, { "width", 60 }, { "height", 40 },
                { "offset", 2 }, { "itemNameLeft", 1 }, { "itemNameTop", 2 },
                { "itemPriceLeft", 3 }, { "itemPriceTop", 4 }, { "itemRemarkLeft", 5 },
                { "itemRemarkTop", 6 }, { "designerFuture", true } } } });
        const LabelPrintConfig label = getPosConfig().getNativeLabelPrint();
        QCOMPARE(label.getName(), QStringLiteral("标签机"));
        QVERIFY(label.hasCategoryIdList());
        // ["5", 6] reads as {"5", ""}: a number inside the id list becomes an empty string, as in
        // fmChannelList.
        QCOMPARE(label.getCategoryIdList(), (QStringList { "5", "" }));
        QCOMPARE(label.getFontFamily(), QStringLiteral("黑体"));
        QCOMPARE(label.getFontSzie(), 8.5);
        QCOMPARE(label.getWidth(), 60);
        QCOMPARE(label.getHeight(), 40);
        // The integer 2 in the file reads back as the double 2.0.
        QCOMPARE(label.getOffset(), 2.0);
        QCOMPARE(
            (QList<int> { label.getItemNameLeft(), label.getItemNameTop(), label.getItemPriceLeft(),
                label.getItemPriceTop(), label.getItemRemarkLeft(), label.getItemRemarkTop() }),
            (QList<int> { 1, 2, 3, 4, 5, 6 }));

        // Stored back whole, members the designer does not know included.
        PosConfig config = getPosConfig();
        config.setNativeLabelPrint(label);
        QVERIFY(saveConfigFile(config));
        POS_SETTINGS_OBJECT = QJsonObject();
        // The whole json object is compared, so designerFuture, a key no getter reads, must
        // survive the save.
        QCOMPARE(getPosConfig().getNativeLabelPrint().json, label.json);
        // A default label has no name, and getName then gives an empty string.
        QVERIFY(!LabelPrintConfig().hasName());
        QCOMPARE(LabelPrintConfig().getName(), QString());
    }

    // Loaded at the first use and again only while nothing is loaded.
    void loadsOnlyWhileEmpty()
    {
        // No file exists yet, so the first load leaves the object empty, and a later request will
        // try again.
        QVERIFY(getPosConfig().json.isEmpty());
        writeSettings({ { "posType", "MARKET" } });
        QCOMPARE(getPosConfig().getPosType(), QStringLiteral("MARKET"));

        writeSettings({ { "posType", "RETAIL" } });
        // The shared object is no longer empty, so the new file contents are not read.
        QCOMPARE(getPosConfig().getPosType(), QStringLiteral("MARKET"));
        QFile::remove(FILE_NAME);
        // Removing the file does not empty the shared object either.
        PosConfig earlier = getPosConfig();
        QCOMPARE(earlier.getPosType(), QStringLiteral("MARKET"));

        // The next save writes the file again; the copy taken before keeps its values.
        PosConfig config = getPosConfig();
        config.setIsEnableFM(true);
        QVERIFY(saveConfigFile(config));
        // earlier was taken before the save and still reads false, so a copy does not follow later
        // changes to the shared settings.
        QVERIFY(!earlier.getIsEnableFM());
        QVERIFY(getPosConfig().getIsEnableFM());
        QVERIFY(readFile(FILE_NAME).contains("\"isEnableFM\": true"));
        // The file gets MARKET from memory, not the RETAIL that was on disk before it was removed.
        QVERIFY(readFile(FILE_NAME).contains("\"posType\": \"MARKET\""));

        // An explicit load re-reads whatever is there.
        writeSettings({ { "posType", "RETAIL" } });
        PosConfig target;
        // An explicit load replaces the shared object from the file, even though it was not empty.
        loadPosConfig(target);
        QCOMPARE(target.getPosType(), QStringLiteral("RETAIL"));
        QCOMPARE(getPosConfig().getPosType(), QStringLiteral("RETAIL"));
        // The file written just before has no isEnableFM, so the reloaded settings lose the flag
        // set in memory.
        QVERIFY(!getPosConfig().getIsEnableFM());
    }

    void emptyRecordIsNotWrittenAndTheFileIsReadAgain()
    {
        const QByteArray bytes = R"({"storeId":"S9"})";
        writeFile(FILE_NAME, bytes);
        QCOMPARE(getPosConfig().getStoreId(), QStringLiteral("S9"));
        // A save of an empty record returns false, empties the shared object, and leaves the file
        // untouched.
        QVERIFY(!saveConfigFile(PosConfig()));
        QVERIFY(POS_SETTINGS_OBJECT.isEmpty());
        QCOMPARE(readFile(FILE_NAME), bytes);
        // Because the shared object is empty, the next request reads the file again and finds S9.
        QCOMPARE(getPosConfig().getStoreId(), QStringLiteral("S9"));
    }

    void invalidUtf8IsReadWithReplacementCharacters()
    {
        // Byte 0xff cannot occur in UTF-8, so the storeId text holds one invalid byte.
        writeFile(FILE_NAME,
            "{\"storeId\":\"A\xff"
            "B\"}");
        // The bad byte becomes U+FFFD, and the characters around it stay.
        QCOMPARE(getPosConfig().getStoreId(), QString("A") + QChar(0xfffd) + "B");
        // Repairing the bytes is not treated as a problem worth logging.
        QCOMPARE(m_dir->logBytes(), QByteArray());
    }

    void interruptedSaveKeepsTheOldFile()
    {
        const QByteArray old = "{\n    \"storeId\": \"S1\"\n}\n";
        writeFile(FILE_NAME, old);
        PosConfig config = getPosConfig();
        config.setStoreId("S2");
        int interrupted = 0;
        // Returning false stops the save before it commits. The counter checks that the hook saw
        // this file name.
        ConfigFile::setBeforeCommitHook([&](const QString &fileName) {
            interrupted += fileName == FILE_NAME;
            return false;
        });
        QVERIFY(!saveConfigFile(config));
        QCOMPARE(interrupted, 1);
        // The file on disk keeps its old bytes, and no temporary file is left beside it.
        QCOMPARE(readFile(FILE_NAME), old);
        QCOMPARE(QDir().entryList(QDir::Files), QStringList { FILE_NAME });
        // The failed save is logged with the file name.
        QVERIFY(m_dir->logBytes().contains("保存配置文件pos2.config失败"));
        // Memory holds the new settings until the process ends.
        QCOMPARE(getPosConfig().getStoreId(), QStringLiteral("S2"));

        ConfigFile::setBeforeCommitHook({});
        // Once the hook is cleared, the same record saves normally.
        QVERIFY(saveConfigFile(config));
        QVERIFY(readFile(FILE_NAME).contains("\"storeId\": \"S2\""));
    }

    // A broken file is parsed once for as long as it stays as it is, however often the settings
    // are asked for; any change to it is read at the next request.
    void brokenFileIsParsedOncePerChange()
    {
        int reads = 0;
        // The hook counts how many times the file is actually read from disk.
        ConfigFile::setReadHook(
            [&reads](const QString &fileName) { reads += fileName == FILE_NAME; });
        // Larger than what is compared of a file's ends; the object is never closed.
        const QByteArray broken
            = "{\"storeId\":\"S1\",\"remark\":\"" + QByteArray(300 * 1024, 'x') + "\" ";
        writeFile(FILE_NAME, broken);
        for (int i = 0; i < 5; ++i)
            QVERIFY(getPosConfig().json.isEmpty());
        PosConfig target;
        // An explicit load of the unchanged broken file does not read it again either.
        loadPosConfig(target);
        QVERIFY(target.json.isEmpty());
        QCOMPARE(reads, 1);
        QCOMPARE(m_dir->logBytes().count("格式错误"), 1);

        // Changed but still broken, with the same size: read again, once.
        QByteArray changed = broken;
        // This turns the last 'x' into 'y', so the content changes near the end while the size
        // stays the same.
        changed[changed.size() - 3] = 'y';
        writeFile(FILE_NAME, changed);
        QVERIFY(getPosConfig().json.isEmpty());
        QVERIFY(getPosConfig().json.isEmpty());
        QCOMPARE(reads, 2);

        // Mended, again with the same size: its settings count at once.
        QByteArray mended = broken;
        // The trailing blank becomes '}', which closes the object at the same size, so the file
        // now parses.
        mended[mended.size() - 1] = '}';
        writeFile(FILE_NAME, mended);
        QCOMPARE(getPosConfig().getStoreId(), QStringLiteral("S1"));
        QCOMPARE(reads, 3);
    }

    // A save over a file that does not parse keeps that file beside it under a dated name; a
    // file that parses (invalid UTF-8 is repaired here) is simply replaced.
    void saveKeepsABrokenFileBesideIt()
    {
        // The copy's name is built from this fixed clock time.
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        const QByteArray broken = "{\n    \"storeId\": \"S1\",\n    \"posType\": ";
        writeFile(FILE_NAME, broken);
        PosConfig config = getPosConfig();
        config.setIsEnableFM(true);
        // A non-empty value checks that the save overwrites the out parameter.
        QString copy = QStringLiteral("stale");
        QVERIFY(saveConfigFile(config, &copy));
        // The name is the file name, ".broken-", then the clock time as year-month-day and
        // hour-minute-second digits.
        QCOMPARE(copy, QStringLiteral("pos2.config.broken-20240305-090702"));
        QCOMPARE(readFile(copy), broken);
        // The broken file gave no settings, so only the flag set here is written and storeId S1 is
        // not.
        QCOMPARE(readFile(FILE_NAME), QByteArray("{\n    \"isEnableFM\": true\n}\n"));
        QVERIFY2(m_dir->logBytes().contains(copy.toUtf8()), m_dir->logBytes().constData());

        // The file now parses, so nothing is copied and the out parameter is cleared.
        QVERIFY(saveConfigFile(config, &copy));
        QCOMPARE(copy, QString());
        writeFile(FILE_NAME, "{\"storeId\":\"A\xff\"}");
        // Invalid UTF-8 is repaired on reading and still parses, so it is simply replaced.
        QVERIFY(saveConfigFile(config, &copy));
        QCOMPARE(copy, QString());

        // Broken again within the same second: the next free name.
        writeFile(FILE_NAME, "[1]");
        // "[1]" parses as JSON but is not an object, so it counts as broken.
        QVERIFY(saveConfigFile(config, &copy));
        // The name from the same second is taken, so "-2" is appended.
        QCOMPARE(copy, QStringLiteral("pos2.config.broken-20240305-090702-2"));
        QCOMPARE(readFile(copy), QByteArray("[1]"));
        QCOMPARE(QDir().entryList(QDir::Files),
            (QStringList { FILE_NAME, "pos2.config.broken-20240305-090702",
                "pos2.config.broken-20240305-090702-2" }));
    }

    void billSummarySwitchOfACopy()
    {
        PosConfig config;
        // The free function reads the given copy rather than the shared object, and gives false
        // while the flag is unset.
        QVERIFY(!isDisableOrderPriviewPage(config));
        config.setIsDisableOrderPriviewPage(true);
        QVERIFY(isDisableOrderPriviewPage(config));
        QVERIFY(config.hasIsDisableOrderPriviewPage());
    }

private:
    // This is created in init and destroyed in cleanup, so each test has its own directory and
    // log.
    std::unique_ptr<TempAppDir> m_dir;
};

POS_TEST_GUILESS_MAIN(TestPosConfig)
#include "tst_posconfig.moc"
