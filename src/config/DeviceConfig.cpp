/*
 * Keeps the device settings in one global JSON object loaded from "pos.config" through ConfigFile,
 * with strict decoding and a table of the JSON kind each known key should hold. Each accessor goes
 * through settings(), which by its Reload policy reads the object as it is, loads it first when it
 * is empty, or reloads it on every call. Accessors that name devices then check the stored name
 * against the current DeviceCatalog, so a printer or port that is gone reads as empty.
 */
#include "config/DeviceConfig.h"

#include "config/ConfigFile.h"
#include "config/DeviceCatalog.h"
#include "config/DeviceConfigKeys.h"
#include "platform/platform.h"
#include "records/ApiObject.h"

#include <QFileInfo>

namespace {

using namespace DeviceConfigKey;

const QString FILE_NAME = QStringLiteral("pos.config");
const ConfigFile::Decoding DECODING = ConfigFile::Decoding::Strict;

const QVector<ConfigFile::ExpectedKind> &expectedKinds()
{
    // Handed to every read so that a value of the wrong kind is logged. An entry with a member
    // checks a key inside the named object, which is why BANK_PAY and SECOND_DISPLAY appear both
    // alone and with members.
    static const QVector<ConfigFile::ExpectedKind> kinds {
        { MAIN_PRINT, {}, QJsonValue::String },
        { SECOND_PRINT, {}, QJsonValue::Array },
        { HELD_ORDER_PRINT, {}, QJsonValue::Bool },
        { NUMBER_SLIP, {}, QJsonValue::Bool },
        { LED_PORT, {}, QJsonValue::String },
        { MONEY_BOX, {}, QJsonValue::Bool },
        { MONEY_PORT, {}, QJsonValue::String },
        { BANK_PAY, {}, QJsonValue::Object },
        { BANK_PAY, BANK_PAY_TYPE, QJsonValue::String },
        { BANK_PAY, BANK_PAY_PORT, QJsonValue::String },
        { SECOND_DISPLAY, {}, QJsonValue::Object },
        { SECOND_DISPLAY, DISPLAY_ENABLED, QJsonValue::Bool },
        { SECOND_DISPLAY, DISPLAY_TIME, QJsonValue::Double },
        { SECOND_DISPLAY, DISPLAY_ADS, QJsonValue::Array },
        { CARD_READER, {}, QJsonValue::String },
    };
    return kinds;
}

// When an accessor loads the file before it reads.
enum class Reload { Never, WhenEmpty, Always };

// Returns the global itself, so a caller that holds the reference sees any later reload. With
// Never nothing is loaded, and an accessor called before loadConfig() reads only defaults.
const QJsonObject &settings(Reload reload)
{
    if (reload == Reload::Always
        || (reload == Reload::WhenEmpty && DEVICE_SETTINGS_OBJECT.isEmpty()))
        loadConfig();
    return DEVICE_SETTINGS_OBJECT;
}

QJsonObject secondDisplay()
{
    return JsonField::object(settings(Reload::Never), SECOND_DISPLAY);
}

QString bankPayText(const QString &member)
{
    // Both bank accessors load an empty object first, so the first of them after start-up reads
    // the file even when loadConfig() was never called.
    return JsonField::text(JsonField::object(settings(Reload::WhenEmpty), BANK_PAY), member);
}

// A picture name as the settings dialog stores it: a bare file name inside the temp folder.
bool isBareFileName(const QString &name)
{
    // Rejecting separators, "." and ".." keeps a name from leading out of the temp folder once
    // secondDisplayAdPath() joins it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

void loadConfig()
{
    DEVICE_SETTINGS_OBJECT = ConfigFile::read(FILE_NAME, DECODING, expectedKinds());
}

bool saveDeviceConfigFile(QString *keptCopy)
{
    if (keptCopy)
        keptCopy->clear();
    // A missing or broken file also loads as an empty object, so an empty object is refused here
    // rather than written over the file.
    if (DEVICE_SETTINGS_OBJECT.isEmpty())
        return false;
    return ConfigFile::write(
        FILE_NAME, DEVICE_SETTINGS_OBJECT, QJsonDocument::Compact, DECODING, keptCopy);
}

bool isNumberSlipEnabled()
{
    return JsonField::boolean(settings(Reload::Never), NUMBER_SLIP);
}

bool isSecondTicketPrintHeldOrders()
{
    return JsonField::boolean(settings(Reload::Never), HELD_ORDER_PRINT);
}

bool isSecondDisplayEnabled()
{
    return JsonField::boolean(secondDisplay(), DISPLAY_ENABLED);
}

int secondDisplayTime()
{
    return JsonField::wholeNumber(secondDisplay(), DISPLAY_TIME);
}

QList<QPixmap> secondDisplayAds()
{
    QList<QPixmap> pictures;
    const QJsonObject display = secondDisplay();
    if (!JsonField::boolean(display, DISPLAY_ENABLED))
        return pictures;
    const QJsonArray names = JsonField::array(display, DISPLAY_ADS);
    for (const QJsonValue &name : names) {
        // A non-string entry, or a name that carries a folder, gives an empty path and is skipped
        // with no picture added.
        const QString path = secondDisplayAdPath(JsonField::text(name));
        QPixmap picture;
        if (!path.isEmpty() && picture.load(path))
            pictures.append(picture);
    }
    return pictures;
}

QString secondDisplayAdPath(const QString &name)
{
    if (!isBareFileName(name))
        return QString();
    return Platform::exeDirectory() + QStringLiteral("/temp/") + name;
}

QString secondTicketPrinterKey(const QString &printerName)
{
    // For example, the name "AB" is the bytes 0x41 0x42, whose Base64 is "QUI=". The key is plain
    // ASCII whatever characters the printer name holds.
    return QString::fromLatin1(printerName.toUtf8().toBase64());
}

QString secondTicketPrinterName(const QString &key)
{
    return QString::fromUtf8(QByteArray::fromBase64(key.toLatin1()));
}

QStringList secondTicketPrinterCategories(const QString &printerName)
{
    const QString key = secondTicketPrinterKey(printerName);
    const QJsonArray printers = JsonField::array(settings(Reload::Never), SECOND_PRINT);
    for (const QJsonValue &printer : printers) {
        const QJsonObject entry = printer.toObject();
        // Entries are searched in array order, and the first that holds the key decides even when
        // a later entry binds the same printer again.
        if (JsonField::has(entry, key))
            return JsonField::textList(entry, key);
    }
    return QStringList();
}

QString cardReaderType()
{
    return JsonField::text(settings(Reload::Always), CARD_READER);
}

bool isMoneyBoxEnabled()
{
    return JsonField::boolean(settings(Reload::Always), MONEY_BOX);
}

QString moneyBoxPort()
{
    return JsonField::text(settings(Reload::Always), MONEY_PORT);
}

QString bankPayType()
{
    return bankPayText(BANK_PAY_TYPE);
}

QString bankPayPort()
{
    return bankPayText(BANK_PAY_PORT);
}

QSerialPortInfo ledDisplayPort()
{
    return DeviceCatalog::current().serialPortInfo(ledDisplayPortName());
}

QString ledDisplayPortName()
{
    const QString name = JsonField::text(settings(Reload::WhenEmpty), LED_PORT);
    // Asked at every refresh of the cart's totals: no port list is read for a till without one.
    if (name.isEmpty())
        return QString();
    return DeviceCatalog::current().serialPortNames().contains(name) ? name : QString();
}

QString mainTicketPrinterName()
{
    const QString wanted = JsonField::text(settings(Reload::WhenEmpty), MAIN_PRINT);
    return DeviceCatalog::current().printerNames().contains(wanted) ? wanted : QString();
}

QStringList secondTicketPrinterNames()
{
    QStringList names;
    const QStringList installed = DeviceCatalog::current().printerNames();
    const QJsonArray printers = JsonField::array(settings(Reload::WhenEmpty), SECOND_PRINT);
    for (const QJsonValue &printer : printers) {
        const QJsonObject entry = printer.toObject();
        // An empty entry names no printer. Otherwise only its first member counts, and QJsonObject
        // keeps members sorted by key, so when an entry has several members the alphabetically
        // first key is used.
        if (entry.isEmpty())
            continue;
        const QString name = secondTicketPrinterName(entry.begin().key());
        if (installed.contains(name))
            names.append(name);
    }
    return names;
}

// Filled only by loadConfig() in this file; the Always and WhenEmpty reloads replace the whole
// object that every other accessor reads.
QJsonObject DEVICE_SETTINGS_OBJECT;
