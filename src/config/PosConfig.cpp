/*
 * Reads and writes "pos2.config" through ConfigFile, keeping POS_SETTINGS_OBJECT as the in-memory
 * copy that every PosConfig from getPosConfig() starts from. The settings are loaded on first use,
 * and again on any later use while the copy is empty. Saving replaces the copy first and then
 * writes the file.
 */
#include "config/PosConfig.h"

#include "config/ConfigFile.h"

namespace {

const QString FILE_NAME = QStringLiteral("pos2.config");
const ConfigFile::Decoding DECODING = ConfigFile::Decoding::RepairUtf8;

const QVector<ConfigFile::ExpectedKind> &expectedKinds()
{
    // Built once, at the first call, from the key and type table below; only loadPosConfig passes
    // it on, to ConfigFile::read.
    static const QVector<ConfigFile::ExpectedKind> kinds = [] {
        const struct
        {
            const char *key;
            QJsonValue::Type type;
        } table[] = {
            { "mainPrint", QJsonValue::Object },
            { "secondPrintsList", QJsonValue::Array },
            { "rfidPort", QJsonValue::String },
            { "isEnableSteelyard", QJsonValue::Bool },
            { "steelyardCodeSign", QJsonValue::String },
            { "steelyardCodeFirst5Type", QJsonValue::String },
            { "steelyardCodeSecond5Type", QJsonValue::String },
            { "isEnableLabelPrint", QJsonValue::Bool },
            { "nativeLabelPrint", QJsonValue::Object },
            { "isEnableQrcodeScanPay", QJsonValue::Bool },
            { "isEnableCameraPay", QJsonValue::Bool },
            { "isDisableOrderPriviewPage", QJsonValue::Bool },
            { "isEnableMainPrint", QJsonValue::Bool },
            { "isEnableSeparateLine", QJsonValue::Bool },
            { "isEnableFM", QJsonValue::Bool },
            { "fmPort", QJsonValue::String },
            { "storeId", QJsonValue::String },
            { "packingFeeItemId", QJsonValue::String },
            { "fmChannelList", QJsonValue::Array },
            { "posType", QJsonValue::String },
            { "cardReaderSectionIndex", QJsonValue::String },
        };
        QVector<ConfigFile::ExpectedKind> list;
        for (const auto &entry : table)
            list.append({ QString::fromLatin1(entry.key), QString(), entry.type });
        return list;
    }();
    return kinds;
}

} // namespace

PosConfig getPosConfig()
{
    // An empty copy means either nothing is loaded yet or the file gave nothing, so such a file is
    // read again on every call.
    if (POS_SETTINGS_OBJECT.isEmpty()) {
        PosConfig loaded;
        // Only the side effect on POS_SETTINGS_OBJECT is used; the local record is dropped.
        loadPosConfig(loaded);
    }
    PosConfig config;
    config.json = POS_SETTINGS_OBJECT;
    return config;
}

void loadPosConfig(PosConfig &config)
{
    config.json = ConfigFile::read(FILE_NAME, DECODING, expectedKinds());
    POS_SETTINGS_OBJECT = config.json;
}

bool saveConfigFile(const PosConfig &config, QString *keptCopy)
{
    if (keptCopy)
        keptCopy->clear();
    // Set before the empty check, so memory holds the new settings even when nothing is written.
    POS_SETTINGS_OBJECT = config.toJsonObject();
    if (POS_SETTINGS_OBJECT.isEmpty())
        return false;
    return ConfigFile::write(
        FILE_NAME, POS_SETTINGS_OBJECT, QJsonDocument::Indented, DECODING, keptCopy);
}

bool isMainReceiptPrintEnabled()
{
    const PosConfig config = getPosConfig();
    // An absent key counts as enabled.
    return !config.hasIsEnableMainPrint() || config.getIsEnableMainPrint();
}

QJsonObject POS_SETTINGS_OBJECT;
