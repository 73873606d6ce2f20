/*
 * Fills a SettingsForm from the device settings object and the POS record, and writes a form back
 * into both. Loading reads printers, customer display, serial devices and takeaway in turn,
 * turning stored values into box choices. Saving first refuses takeaway without channels or a
 * packing-fee item. It then edits copies of both stores, writes the record file and then the
 * device file, and puts a store back when its write fails. The row methods keep secondPrinters and
 * secondPrinterChoices apart: a name moves from the choices into a row and back when the row is
 * deleted.
 */
#include "settings/SettingsForm.h"

#include "config/DeviceCatalog.h"
#include "config/DeviceConfig.h"
#include "config/DeviceConfigKeys.h"
#include "config/PosConfig.h"
#include "records/ApiObject.h"
#include "settings/TakeawaySettings.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QVariant>
#include <algorithm>

namespace {

using namespace DeviceConfigKey;

// The entry withNone puts first; on save it also means no kitchen printer, no label printer and no
// second five-digit scale field.
const QString NONE = QStringLiteral("无");
// The two texts are what the scale boxes show; WEIGHT and AMOUNT are what the record stores for
// them.
const QString AMOUNT_TEXT = QStringLiteral("5位金额");
const QString WEIGHT_TEXT = QStringLiteral("5位重量");
const QString WEIGHT = QStringLiteral("WEIGHT");
const QString AMOUNT = QStringLiteral("AMOUNT");
// The bank type whose port box stays disabled.
const QString TL_BANK = QStringLiteral("通联支付");
const QString DEFAULT_FM_PORT = QStringLiteral("6667");
const QString DEFAULT_SECTION = QStringLiteral("4");

// A box over `items` showing `stored`; a stored value that is not offered is added at the end and
// marked. An empty stored value shows the first entry.
SettingsChoice choice(const QStringList &items, const QString &stored, bool enabled)
{
    // For example, items {COM1, COM2} with stored COM5 give items {COM1, COM2, COM5}, current COM5
    // and notConnected COM5, so displayText marks it; an empty stored value over empty items gives
    // an empty current.
    SettingsChoice box;
    box.items = items;
    box.enabled = enabled;
    if (!stored.isEmpty() && !items.contains(stored)) {
        box.items.append(stored);
        box.notConnected = stored;
    }
    box.current = stored.isEmpty() ? box.items.value(0) : stored;
    return box;
}

// A category id as the printers page keeps it. Ids stored as JSON numbers are read as the exact
// integers the parser kept: through a double, an id above 2^53 would change and be saved changed.
QString categoryIdText(const QJsonValue &id)
{
    // A JSON string keeps its text; any other non-number gives an empty string.
    if (!id.isDouble())
        return id.toString();
    const QVariant exact = id.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return QString::number(exact.toLongLong());
    // A number the parser did not keep as an integer is rounded, for example 3.7 gives "4".
    return QString::number(id.toDouble(), 'f', 0);
}

QStringList withNone(const QStringList &items)
{
    // Putting NONE first makes it the entry an empty stored value shows.
    return QStringList { NONE } + items;
}

QStringList sectionItems()
{
    QStringList items;
    // Gives "1" to "9", which includes DEFAULT_SECTION.
    for (int section = 1; section <= 9; ++section)
        items.append(QString::number(section));
    return items;
}

void loadPrinters(SettingsForm &form, const QJsonObject &device, const PosConfig &record,
    const QStringList &printers)
{
    form.mainPrinter = choice(withNone(printers), JsonField::text(device, MAIN_PRINT), true);
    form.mainPrintConfig = record.getMainPrint().toJsonObject();

    form.labelPrintOn = record.getIsEnableLabelPrint();
    const LabelPrintConfig label = record.getNativeLabelPrint();
    // The box is disabled when label printing is off; the stored layout is taken only when a name
    // is stored, otherwise the form's default stays.
    form.labelPrinter = choice(withNone(printers), label.getName(), form.labelPrintOn);
    if (!label.getName().isEmpty())
        form.labelPrintConfig = label.toJsonObject();

    // Starts as every printer; each row's name is taken out below, so the choices offer only
    // printers without a row.
    form.secondPrinterChoices = printers;
    const QVector<PrintConfig> layouts = record.getSecondPrintsList();
    for (const QJsonValue &element : JsonField::array(device, SECOND_PRINT)) {
        const QJsonObject entry = element.toObject();
        // Each entry is an object whose first key names the printer; only that key is read.
        if (entry.isEmpty() || entry.constBegin().key().isEmpty())
            continue;
        const QString name = secondTicketPrinterName(entry.constBegin().key());
        QStringList ids;
        for (const QJsonValue &id : entry.constBegin().value().toArray())
            ids.append(categoryIdText(id));
        // A printer without its layout record cannot be printed to as configured: no row.
        auto layout = std::find_if(layouts.cbegin(), layouts.cend(),
            [&name](const PrintConfig &config) { return config.getName() == name; });
        if (layout == layouts.cend())
            continue;
        // The stored layout is copied and the device list's name and ids written over it, so the
        // row's layout agrees with its ids.
        PrintConfig config = *layout;
        config.setName(name);
        config.setCategoryIdList(ids);
        form.secondPrinters.append({ name, ids, config.toJsonObject() });
        // A stored name that is not among the installed printers still gets a row, and removeOne
        // then takes nothing out.
        form.secondPrinterChoices.removeOne(name);
    }
}

void loadDisplay(SettingsForm &form, const QJsonObject &device, const PosConfig &record)
{
    form.qrcodePay = record.isEnableQrcodeScanPay();
    const QJsonObject display = JsonField::object(device, SECOND_DISPLAY);
    // A picture that is missing or unreadable is dropped here; since saving writes only
    // form.adPictures, it also leaves the stored list on the next save.
    for (const QJsonValue &name : JsonField::array(display, DISPLAY_ADS)) {
        const QString path = secondDisplayAdPath(JsonField::text(name));
        if (!path.isEmpty() && QImageReader(path).canRead())
            form.adPictures.append(path);
    }
    form.secondDisplayOn = JsonField::boolean(display, DISPLAY_ENABLED);
    // As stored, 0 when absent: the display itself takes a value below 1 as its default.
    form.slideSeconds = QString::number(JsonField::wholeNumber(display, DISPLAY_TIME));
}

void loadDevices(SettingsForm &form, const QJsonObject &device, const PosConfig &record,
    const QStringList &ports)
{
    // RFID counts as on exactly when a port is stored, and saving an off switch stores an empty
    // port.
    form.rfidOn = !record.getRfidPort().isEmpty();
    form.rfidPort = choice(ports, record.getRfidPort(), form.rfidOn);

    const QString moneyPort = JsonField::text(device, MONEY_PORT);
    // Either a stored port or the flag turns it on; with only the flag, the empty stored port
    // shows NONE.
    form.moneyBoxOn = !moneyPort.isEmpty() || JsonField::boolean(device, MONEY_BOX);
    form.moneyBoxPort = choice(withNone(ports), moneyPort, form.moneyBoxOn);

    const QString ledPort = JsonField::text(device, LED_PORT);
    form.ledOn = !ledPort.isEmpty();
    form.ledPort = choice(ports, ledPort, form.ledOn);

    const QJsonObject bank = JsonField::object(device, BANK_PAY);
    const QString bankType = JsonField::text(bank, BANK_PAY_TYPE);
    form.bankOn = !bankType.isEmpty();
    form.bankType = choice({ TL_BANK, QStringLiteral("新大陆") }, bankType, form.bankOn);
    // That terminal is reached through its own library, not a serial port.
    form.bankPort = choice(ports, JsonField::text(bank, BANK_PAY_PORT),
        form.bankOn && form.bankType.current != TL_BANK);

    const QString readerType = JsonField::text(device, CARD_READER);
    form.cardReaderOn = !readerType.isEmpty();
    form.cardReaderType = choice({ QStringLiteral("明泰URF") }, readerType, form.cardReaderOn);
    // The section box stays enabled at "4" unless the reader is on and the stored index is one of
    // "1" to "9"; for example, "12" or "" keeps "4".
    form.cardReaderSection = choice(sectionItems(), DEFAULT_SECTION, true);
    const QString section = record.getCardReaderSectionIndex();
    if (form.cardReaderOn && section.toInt() >= 1 && form.cardReaderSection.items.contains(section))
        form.cardReaderSection.current = section;

    form.numberSlip = JsonField::boolean(device, NUMBER_SLIP);
    form.heldOrderPrint = JsonField::boolean(device, HELD_ORDER_PRINT);
    form.cameraPay = record.isEnableCameraPay();
    form.separateLine = record.getIsEnableSeparateLine();

    form.scaleOn = record.getIsEnableSteelyard();
    // With the scale off, both fields show the amount text and the sign stays empty. A stored
    // second type other than WEIGHT or AMOUNT, absence included, shows NONE.
    form.scaleFirst5 = AMOUNT_TEXT;
    form.scaleSecond5 = AMOUNT_TEXT;
    if (form.scaleOn) {
        form.scaleSign = record.getSteelyardCodeSign();
        form.scaleFirst5
            = record.getSteelyardCodeFirst5Type() == WEIGHT ? WEIGHT_TEXT : AMOUNT_TEXT;
        const QString second = record.getSteelyardCodeSecond5Type();
        form.scaleSecond5
            = second == WEIGHT ? WEIGHT_TEXT : (second == AMOUNT ? AMOUNT_TEXT : NONE);
    }
}

void loadTakeaway(SettingsForm &form, const PosConfig &record)
{
    form.fmLoggedIn = takeawayLoggedIn();
    form.fmOn = record.getIsEnableFM();
    form.storeId = record.getStoreId();
    // A blank or whitespace-only port shows 6667; any other port is kept untrimmed.
    form.fmPort = record.getFmPort().trimmed().isEmpty() ? DEFAULT_FM_PORT : record.getFmPort();
}

SettingsSaveResult refused(const QString &message)
{
    SettingsSaveResult result;
    result.outcome = SettingsSaveResult::Refused;
    result.message = message;
    // Both refusals concern the takeaway settings, so the window is sent to the advanced page.
    result.page = SettingsPage::Advance;
    return result;
}

SettingsSaveResult writeFailed(const QString &message, const QString &keptCopies)
{
    SettingsSaveResult result;
    result.outcome = SettingsSaveResult::WriteFailed;
    // The kept-copy notices follow the message on a new line.
    result.message = keptCopies.isEmpty() ? message : message + QLatin1Char('\n') + keptCopies;
    return result;
}

// Adds the notice for a file that was copied aside before it was replaced.
void addKeptCopy(QString &notices, const QString &fileName, const QString &copy)
{
    const QString notice = keptCopyNotice(fileName, copy);
    if (notice.isEmpty())
        return;
    if (!notices.isEmpty())
        notices += QLatin1Char('\n');
    notices += notice;
}

bool packingFeeItemSet(const PosConfig &record)
{
    bool ok = false;
    // Unset means the id does not parse as an unsigned 64-bit number or is 0, so "", "abc" and "0"
    // all refuse a takeaway save.
    const quint64 id = record.getPackingFeeItemId().toULongLong(&ok);
    return ok && id != 0;
}

void saveSecondPrinters(const SettingsForm &form, QJsonObject &device, PosConfig &record)
{
    // Both lists are rebuilt from the rows on each save. A row named empty or NONE is left out of
    // both, so tickets and layouts keep the same order.
    QJsonArray tickets;
    QVector<PrintConfig> layouts;
    for (const SecondPrinterRow &row : form.secondPrinters) {
        if (row.name.isEmpty() || row.name == NONE)
            continue;
        // A one-key object mapping the printer key to its ids, the shape loadPrinters reads back.
        tickets.append(QJsonObject {
            { secondTicketPrinterKey(row.name), JsonField::fromTextList(row.categoryIds) } });
        layouts.append(PrintConfig(row.printConfig));
    }
    record.setSecondPrintsList(layouts);
    device.insert(HELD_ORDER_PRINT, form.heldOrderPrint);
    device.insert(SECOND_PRINT, tickets);

    // Stored even when it is NONE; the main layout record is renamed to match.
    device.insert(MAIN_PRINT, form.mainPrinter.current);
    PrintConfig main(form.mainPrintConfig);
    main.setName(form.mainPrinter.current);
    record.setMainPrint(main);
    device.insert(NUMBER_SLIP, form.numberSlip);
}

void saveRecordControls(const SettingsForm &form, PosConfig &record)
{
    record.setRfidPort(form.rfidOn ? form.rfidPort.current : QString());
    record.setIsEnableSteelyard(form.scaleOn);
    // With the scale off, the sign and both types stay as the record had them.
    if (form.scaleOn) {
        record.setSteelyardCodeSign(form.scaleSign);
        record.setSteelyardCodeFirst5Type(form.scaleFirst5 == WEIGHT_TEXT ? WEIGHT : AMOUNT);
        // Removing the key loads back as NONE, since only WEIGHT and AMOUNT map to other texts.
        if (form.scaleSecond5 == NONE)
            record.json.remove(QStringLiteral("steelyardCodeSecond5Type"));
        else
            record.setSteelyardCodeSecond5Type(form.scaleSecond5 == WEIGHT_TEXT ? WEIGHT : AMOUNT);
    }
    record.setIsEnableLabelPrint(form.labelPrintOn);
    const QString label = form.labelPrinter.current;
    // Choosing NONE leaves the earlier label record in place; only the enable flag changes.
    if (!label.isEmpty() && label != NONE) {
        LabelPrintConfig config(form.labelPrintConfig);
        config.setName(label);
        record.setNativeLabelPrint(config);
    }
    record.setIsEnableQrcodeScanPay(form.qrcodePay);
    record.setIsDisableOrderPriviewPage(form.disableOrderPreview);
    record.setIsEnableCameraPay(form.cameraPay);
    record.setIsEnableSeparateLine(form.separateLine);
    record.setIsEnableFM(form.fmOn);
    record.setStoreId(form.storeId);
    record.setFmPort(form.fmPort);
}

void saveDeviceControls(const SettingsForm &form, QJsonObject &device, PosConfig &record)
{
    // Ports are removed when a switch is off, which loadDevices reads back as off.
    if (form.ledOn)
        device.insert(LED_PORT, form.ledPort.current);
    else
        device.remove(LED_PORT);

    if (form.moneyBoxOn) {
        device.insert(MONEY_BOX, true);
        device.insert(MONEY_PORT, form.moneyBoxPort.current);
    } else {
        device.remove(MONEY_BOX);
        device.remove(MONEY_PORT);
    }

    // The bank object is replaced whole; with the switch off it is empty, and its empty type loads
    // back as off.
    QJsonObject bank;
    if (form.bankOn && !form.bankType.current.isEmpty()) {
        bank.insert(BANK_PAY_TYPE, form.bankType.current);
        bank.insert(BANK_PAY_PORT, form.bankPort.current);
    }
    device.insert(BANK_PAY, bank);

    QStringList ads;
    for (const QString &path : form.adPictures)
        ads.append(QFileInfo(path).fileName());
    device.insert(SECOND_DISPLAY,
        QJsonObject { { DISPLAY_ADS, JsonField::fromTextList(ads) },
            { DISPLAY_ENABLED, form.secondDisplayOn },
            // What is typed is kept, 0 included: the display reads a value below 1 as 30 s.
            { DISPLAY_TIME, form.slideSeconds.toInt() } });

    // Turning the reader off removes its type but leaves the section index in the record.
    if (form.cardReaderOn) {
        device.insert(CARD_READER, form.cardReaderType.current);
        record.setCardReaderSectionIndex(form.cardReaderSection.current);
    } else {
        device.remove(CARD_READER);
    }

    record.setPosType(form.market ? QStringLiteral("MARKET") : QStringLiteral("RETAIL"));
}

} // namespace

QString SettingsChoice::displayText(const QString &item) const
{
    // Only the one stored value that was not offered gets the mark.
    if (!notConnected.isEmpty() && item == notConnected)
        return item + QStringLiteral("（未连接）");
    return item;
}

QString SettingsForm::addSecondPrinter(const QString &name)
{
    // NONE is refused with a message; an empty name adds no row but returns no message either.
    if (name == NONE)
        return QStringLiteral("打印机无效, 请选择正确的打印机");
    if (name.isEmpty())
        return QString();
    // The name leaves the choices and becomes a row with no categories and a default layout
    // carrying its name.
    secondPrinterChoices.removeOne(name);
    PrintConfig config;
    config.setName(name);
    config.setCategoryIdList({});
    secondPrinters.append({ name, {}, config.toJsonObject() });
    return QString();
}

void SettingsForm::deleteSecondPrinter(int row)
{
    // Rows outside the list are ignored, for deleting and binding alike.
    if (row < 0 || row >= secondPrinters.size())
        return;
    // The name goes back at the end of the choices.
    secondPrinterChoices.append(secondPrinters.takeAt(row).name);
}

void SettingsForm::bindSecondPrinter(int row, const QStringList &categoryIds)
{
    if (row < 0 || row >= secondPrinters.size())
        return;
    SecondPrinterRow &printer = secondPrinters[row];
    printer.categoryIds = categoryIds;
    // The ids go into both the row and its layout, so saveSecondPrinters writes the same ids to
    // the device list and the layout record.
    PrintConfig config(printer.printConfig);
    config.setCategoryIdList(categoryIds);
    printer.printConfig = config.toJsonObject();
}

SettingsForm loadSettingsForm()
{
    loadConfig();
    const QJsonObject device = DEVICE_SETTINGS_OBJECT;
    const PosConfig record = getPosConfig();
    const DeviceCatalog &catalog = DeviceCatalog::current();

    SettingsForm form;
    loadPrinters(form, device, record, catalog.printerNames());
    loadDisplay(form, device, record);
    loadDevices(form, device, record, catalog.serialPortNames());
    loadTakeaway(form, record);
    form.disableOrderPreview = record.isDisableOrderPriviewPage();
    // Only the exact text MARKET counts; anything else saves back as RETAIL.
    form.market = record.getPosType() == QLatin1String("MARKET");
    return form;
}

SettingsSaveResult saveSettingsForm(const SettingsForm &form)
{
    // Both refusals come before anything is changed, so a refused save leaves the stores and files
    // as they were.
    PosConfig record = getPosConfig();
    if (form.fmOn && record.getFmChannelList().isEmpty())
        return refused(QStringLiteral("请设置vu渠道"));
    if (form.fmOn && !packingFeeItemSet(record))
        return refused(QStringLiteral("请设置vu打包费物料"));

    // The savers edit these local copies; the stores change only around the writes below.
    QJsonObject device = DEVICE_SETTINGS_OBJECT;
    saveSecondPrinters(form, device, record);
    saveRecordControls(form, record);
    saveDeviceControls(form, device, record);

    // Each store in memory keeps agreeing with its file: a write that fails puts it back.
    QString copy;
    QString keptCopies;
    // The record store is saved first so that it can be restored if the write fails. A failure
    // also stops before the device file is tried.
    const QJsonObject oldRecord = POS_SETTINGS_OBJECT;
    const bool recordSaved = saveConfigFile(record, &copy);
    // A copy kept aside is reported whether or not the write then succeeded.
    addKeptCopy(keptCopies, QStringLiteral("pos2.config"), copy);
    if (!recordSaved) {
        POS_SETTINGS_OBJECT = oldRecord;
        return writeFailed(
            QStringLiteral("设置文件“pos2.config”无法写入，设置未保存。"), keptCopies);
    }
    const QJsonObject oldDevice = DEVICE_SETTINGS_OBJECT;
    // The device store is set before its write, because the write takes no object; after a failure
    // only this store is put back, and the record file stays written.
    DEVICE_SETTINGS_OBJECT = device;
    const bool deviceSaved = saveDeviceConfigFile(&copy);
    addKeptCopy(keptCopies, QStringLiteral("pos.config"), copy);
    if (!deviceSaved) {
        DEVICE_SETTINGS_OBJECT = oldDevice;
        return writeFailed(QStringLiteral("设置文件“pos.config”无法写入：打印机和外接设备的设置"
                                          "未保存，其余设置已保存。"),
            keptCopies);
    }
    // Success keeps the default outcome; the message holds only kept-copy notices, empty when
    // none.
    SettingsSaveResult result;
    result.message = keptCopies;
    return result;
}

QString keptCopyNotice(const QString &fileName, const QString &copy)
{
    // An empty copy means nothing was kept aside, so there is no notice.
    if (copy.isEmpty())
        return QString();
    return QStringLiteral("设置文件“%1”已损坏，无法读取，原文件已另存为“%2”。").arg(fileName, copy);
}
