// The settings files the settings tests start from, and helpers to read and change them.
#pragma once

#include "config/configtestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace {

const QString DEVICE_FILE = QStringLiteral("pos.config");
const QString RECORD_FILE = QStringLiteral("pos2.config");
const QString KITCHEN = QStringLiteral("厨房打印机");
const QString BAR = QStringLiteral("吧台打印机");
const QString FRONT = QStringLiteral("前台打印机");
const QString LABEL = QStringLiteral("标签打印机");

// The device fixture keys each printer by the Base64 of its UTF-8 name, e.g. key(KITCHEN) under
// ticket_second_print, so tests build keys with the same encoding.
inline QString key(const QString &printer)
{
    // fromLatin1 is enough here because Base64 output is plain ASCII.
    return QString::fromLatin1(printer.toUtf8().toBase64());
}

// A device configuration that uses every key the dialog shows, plus one it does not know.
inline QJsonObject fullDevice()
{
    // ticket_second_print holds one single-key object per printer: the kitchen printer bound to
    // categories 101 and 102, the bar printer to none.
    return QJsonObject {
        { "ticket_main_print", FRONT },
        { "ticket_second_print",
            QJsonArray { QJsonObject { { key(KITCHEN), QJsonArray { "101", "102" } } },
                QJsonObject { { key(BAR), QJsonArray {} } } } },
        { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", true },
        { "enable_number_slip", true },
        { "led_display_comport", "COM3" },
        { "CONFIG_ENABLE_MONEY_BOX", true },
        { "money_comport", "COM4" },
        { "bank_pay", QJsonObject { { "bank_pay_type", "新大陆" }, { "bank_pay_port", "COM5" } } },
        { "second_display",
            QJsonObject { { "second_display_isEnabled", true }, { "second_display_time", 15 },
                { "second_display_ads", QJsonArray { "ad1.png", "ad2.png" } } } },
        { "CONFIG_CARD_READER_TYPE", "明泰URF" },
        { "shop_extra", QJsonObject { { "kept", 1 } } },
    };
}

inline QJsonObject fullRecord()
{
    // Here printers are named in plain text, not by key(); the kitchen printer carries the same
    // categories 101 and 102 that it has under its key in fullDevice.
    return QJsonObject {
        { "mainPrint",
            QJsonObject { { "name", FRONT }, { "categoryIdList", QJsonArray {} },
                { "fontFamily", "宋体" }, { "fontSzie", 9.5 }, { "width", 58 } } },
        { "secondPrintsList",
            QJsonArray { QJsonObject { { "name", KITCHEN },
                             { "categoryIdList", QJsonArray { "101", "102" } },
                             { "fontFamily", "黑体" }, { "width", 80 } },
                QJsonObject { { "name", BAR }, { "categoryIdList", QJsonArray {} } } } },
        { "rfidPort", "COM7" },
        { "isEnableSteelyard", true },
        { "steelyardCodeSign", "22" },
        { "steelyardCodeFirst5Type", "WEIGHT" },
        { "steelyardCodeSecond5Type", "AMOUNT" },
        { "isEnableLabelPrint", true },
        { "nativeLabelPrint",
            QJsonObject { { "name", LABEL }, { "categoryIdList", QJsonArray { "101" } },
                { "height", 30 }, { "itemNameTop", 6 } } },
        { "isEnableQrcodeScanPay", true },
        { "isEnableCameraPay", true },
        { "isDisableOrderPriviewPage", true },
        { "isEnableMainPrint", true },
        { "isEnableSeparateLine", true },
        { "isEnableFM", true },
        { "fmPort", "6668" },
        { "storeId", "S1001" },
        { "packingFeeItemId", "1234567890123456789" },
        { "fmChannelList", QJsonArray { "eleme", "meituan" } },
        { "posType", "MARKET" },
        { "cardReaderSectionIndex", "2" },
        { "unknownSetting", "kept" },
    };
}

// Applies "key": value changes; a null value removes the key.
inline QJsonObject changed(QJsonObject object, const QJsonObject &changes)
{
    // The object is taken by value, so the caller's object is untouched and the changed copy is
    // returned.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // For example, changed(fullRecord(), {{"rfidPort", QJsonValue()}}) drops rfidPort, and
        // removing a key that is absent does nothing; so a null value can never be stored through
        // this helper.
        if (it.value().isNull())
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return object;
}

inline void writeJson(const QString &file, const QJsonObject &object)
{
    // QJsonDocument::toJson writes indented text by default.
    writeFile(file, QJsonDocument(object).toJson());
}

inline QJsonObject readJson(const QString &file)
{
    // Text that does not parse, or that holds an array, yields an empty object, because object()
    // of such a document is empty.
    return QJsonDocument::fromJson(readFile(file)).object();
}

// What DeviceCatalog offers when every stored printer and port is connected.
const QStringList PRINTERS { FRONT, KITCHEN, BAR, LABEL };
// COM3, COM4 and COM5 are the display, money box and bank ports of fullDevice; COM7 is the
// rfidPort of fullRecord.
const QStringList PORTS { "COM3", "COM4", "COM5", "COM7" };

} // namespace
