// The device configuration "pos.config" (working directory): which printers, serial ports, bank
// terminal, customer display and card reader this till drives. One JSON object, mirrored in
// DEVICE_SETTINGS_OBJECT and read through the free accessors below; the settings dialog edits that
// object in place and writes it back with saveDeviceConfigFile(). Members this program does not
// know are kept through a save.
//
// Each accessor reads the object as last loaded, except where noted: some re-read the file at every
// call (they must see another program's changes), some load it first when the object is still
// empty. A missing key, a null, or a value of another JSON kind reads as the accessor's default.
// GUI thread only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QSerialPortInfo>
#include <QString>
#include <QStringList>

// Re-reads "pos.config" into DEVICE_SETTINGS_OBJECT; a missing, empty or broken file, or one that
// holds no JSON object, leaves the object empty.
void loadConfig();

// Writes DEVICE_SETTINGS_OBJECT to "pos.config" as compact JSON, replacing the file atomically. An
// empty object is never written. True when the file now holds the object; a failed write is logged
// and leaves the old file in place. A file that could not be parsed is first copied beside itself;
// `keptCopy` then names the copy (see ConfigFile::write).
bool saveDeviceConfigFile(QString *keptCopy = nullptr);

// "enable_number_slip": number slips are in use.
bool isNumberSlipEnabled();
// "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN": kitchen tickets are printed when an order is held.
bool isSecondTicketPrintHeldOrders();
// "second_display" / "second_display_isEnabled".
bool isSecondDisplayEnabled();
// "second_display" / "second_display_time": seconds each advertising picture stays on screen.
int secondDisplayTime();
// The advertising pictures "second_display" / "second_display_ads" from "<application directory>/
// temp/", in order, when the customer display is enabled; pictures that do not load, and names
// that carry a folder, are skipped.
QList<QPixmap> secondDisplayAds();
// Where an advertising picture named in "second_display_ads" lies: "<application directory>/temp/"
// and the name; empty for an empty name or one that carries a folder.
QString secondDisplayAdPath(const QString &name);

// The member name that stands for a kitchen-ticket printer in "ticket_second_print": Base64 (with
// padding) of the UTF-8 bytes of its name.
QString secondTicketPrinterKey(const QString &printerName);
// The printer name such a member name stands for.
QString secondTicketPrinterName(const QString &key);
// The goods category ids bound to a kitchen-ticket printer (installed or not): the first element of
// "ticket_second_print" that has the printer's key with a non-null value decides. Empty when none.
QStringList secondTicketPrinterCategories(const QString &printerName);
// The same, by the name the printing code uses.
inline QStringList secondTicketCategoryIds(const QString &printerName)
{
    return secondTicketPrinterCategories(printerName);
}

// Re-read "pos.config" at every call:
// "CONFIG_CARD_READER_TYPE": the member-card reader model; empty means no reader.
QString cardReaderType();
// "CONFIG_ENABLE_MONEY_BOX": the serial cash drawer is in use.
bool isMoneyBoxEnabled();
// "money_comport": the cash drawer's serial port, or "无".
QString moneyBoxPort();

// Load "pos.config" first when nothing is loaded:
// "bank_pay" / "bank_pay_type": "通联支付", "新大陆", or empty for no bank-card terminal.
QString bankPayType();
// "bank_pay" / "bank_pay_port".
QString bankPayPort();
// The serial port named by "led_display_comport"; a null description when the name is empty or
// names no port of this PC.
QSerialPortInfo ledDisplayPort();
// The name behind ledDisplayPort(): "led_display_comport" when the PC has that port, else empty.
QString ledDisplayPortName();
// The first installed printer whose name equals "ticket_main_print" exactly; empty when none does
// ("无", no key, a printer no longer installed). Never the default printer.
// (printing/TicketPrinters.h gives the printer itself, mainTicketPrinter().)
QString mainTicketPrinterName();
// The installed kitchen-ticket printers of "ticket_second_print", in its order (a printer listed
// twice comes twice); printers no longer installed are left out.
QStringList secondTicketPrinterNames();

// The object of "pos.config" as last loaded.
extern QJsonObject DEVICE_SETTINGS_OBJECT;
