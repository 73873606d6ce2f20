// The POS settings "pos2.config" (working directory): scale barcodes, print layouts, label
// printing, wallet-payment options, the bill summary, split orders, the takeaway link, the
// sales-screen layout, the member-card sector and the RFID reader's port.
//
// The file holds one JSON object, mirrored in POS_SETTINGS_OBJECT. Code reads it through a
// PosConfig copy from getPosConfig() and writes it by changing such a copy and passing it to
// saveConfigFile(); a copy taken earlier keeps the values it had. Members this program does not
// know are kept through a save. GUI thread only.
#pragma once

#include "config/LabelPrintConfig.h"
#include "config/PrintConfig.h"
#include "records/ApiObject.h"

class PosConfig : public ApiObject
{
public:
    POS_API_OBJECT(PosConfig)

    POS_RECORD_FIELD(PrintConfig, MainPrint, "mainPrint")
    POS_RECORD_LIST_FIELD(PrintConfig, SecondPrintsList, "secondPrintsList")
    POS_TEXT_FIELD(RfidPort, "rfidPort") // empty: no RFID reader
    POS_BOOL_FIELD(IsEnableSteelyard, "isEnableSteelyard")
    POS_TEXT_FIELD(SteelyardCodeSign, "steelyardCodeSign")
    POS_TEXT_FIELD(SteelyardCodeFirst5Type, "steelyardCodeFirst5Type") // "WEIGHT" or "AMOUNT"
    POS_TEXT_FIELD(SteelyardCodeSecond5Type, "steelyardCodeSecond5Type")
    POS_BOOL_FIELD(IsEnableLabelPrint, "isEnableLabelPrint")
    POS_RECORD_FIELD(LabelPrintConfig, NativeLabelPrint, "nativeLabelPrint")
    POS_BOOL_FIELD_GETTER(IsEnableQrcodeScanPay, isEnableQrcodeScanPay, "isEnableQrcodeScanPay")
    POS_BOOL_FIELD_GETTER(IsEnableCameraPay, isEnableCameraPay, "isEnableCameraPay")
    POS_BOOL_FIELD_GETTER(
        IsDisableOrderPriviewPage, isDisableOrderPriviewPage, "isDisableOrderPriviewPage")
    // False when absent; whether the main receipt prints is isMainReceiptPrintEnabled().
    POS_BOOL_FIELD(IsEnableMainPrint, "isEnableMainPrint")
    POS_BOOL_FIELD(IsEnableSeparateLine, "isEnableSeparateLine")
    POS_BOOL_FIELD(IsEnableFM, "isEnableFM")
    POS_TEXT_FIELD(FmPort, "fmPort") // decimal text
    POS_TEXT_FIELD(StoreId, "storeId")
    POS_TEXT_FIELD(PackingFeeItemId, "packingFeeItemId")
    POS_TEXT_LIST_FIELD(FmChannelList, "fmChannelList")
    POS_TEXT_FIELD(PosType, "posType") // "MARKET" selects the market layout, anything else retail
    POS_TEXT_FIELD(CardReaderSectionIndex, "cardReaderSectionIndex") // "1" to "9"
};

// A copy of the POS settings; the file is read first while nothing is loaded.
PosConfig getPosConfig();
// Re-reads "pos2.config" into the target and into POS_SETTINGS_OBJECT. A missing, empty or broken
// file, or one that holds no JSON object, gives an empty object.
void loadPosConfig(PosConfig &config);
// Makes the record's object the POS settings and writes it to "pos2.config" as indented JSON,
// replacing the file atomically. An empty object is not written (the file keeps its content and is
// read again at the next getPosConfig). True when the file now holds the settings; a failed write
// is logged and leaves the old file in place, while memory keeps the new settings. A file that
// could not be parsed is first copied beside itself; `keptCopy` then names the copy (see
// ConfigFile::write).
bool saveConfigFile(const PosConfig &config, QString *keptCopy = nullptr);
// Whether checkout prints the main receipt: "isEnableMainPrint" unless it holds false or a value
// that is not a boolean; absent or null means yes.
bool isMainReceiptPrintEnabled();

// The bill-summary switch of a settings copy, for callers that hold one.
inline bool isDisableOrderPriviewPage(const PosConfig &config)
{
    return config.isDisableOrderPriviewPage();
}

// The object of "pos2.config" as last loaded or saved.
extern QJsonObject POS_SETTINGS_OBJECT;
