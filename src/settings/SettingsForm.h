// What the settings dialog shows, as plain data: loadSettingsForm() turns the two settings files
// ("pos.config" and "pos2.config") into the state of every control, and saveSettingsForm() turns
// that state back into the two stores and writes both files. The dialog only copies this state
// into its widgets and back, so the rules about defaults, switches and stored values live here.
//
// A stored printer, port or device type that this PC does not offer now (a printer offline, a USB
// serial adapter unplugged) is listed as an extra entry marked as not connected and stays the
// current one, so that closing the dialog writes it back unchanged instead of replacing it with
// the first entry. GUI thread only.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The dialog's pages, in the order of its page stack.
enum class SettingsPage { Print, Display, Basic, Advance };

// A choice box: its entries (the values as stored) and the one shown.
struct SettingsChoice
{
    QStringList items;
    QString current;
    // A stored value this PC does not offer now; it is also one of the items. Empty when none.
    QString notConnected;
    bool enabled = true;

    // How an entry reads in the box: the value, with a mark when it is not connected.
    QString displayText(const QString &item) const;
};

// One kitchen-ticket printer row of the printers page.
struct SecondPrinterRow
{
    QString name;
    QStringList categoryIds; // the bound goods categories; empty: all categories
    QJsonObject printConfig; // its print layout record, "name" and "categoryIdList" included
};

struct SettingsForm
{
    // Basic page.
    bool market = false; // the market layout ("超市版"); otherwise retail
    bool disableOrderPreview = false;

    // Printers page.
    SettingsChoice mainPrinter; // "无" first, then the installed printers
    QJsonObject mainPrintConfig;
    QStringList secondPrinterChoices; // installed printers not yet in a row
    QVector<SecondPrinterRow> secondPrinters;

    // Customer display page.
    bool qrcodePay = false;
    bool secondDisplayOn = false;
    QString slideSeconds; // the interval as typed
    QStringList adPictures; // full paths of the advertising pictures that load, in order

    // Advanced page.
    bool bankOn = false;
    SettingsChoice bankType;
    SettingsChoice bankPort;
    bool ledOn = false;
    SettingsChoice ledPort;
    bool moneyBoxOn = false;
    SettingsChoice moneyBoxPort; // "无" first, then the serial ports
    bool cardReaderOn = false;
    SettingsChoice cardReaderType;
    SettingsChoice cardReaderSection; // "1" to "9"
    bool numberSlip = false;
    bool heldOrderPrint = false; // kitchen tickets when an order is held
    bool cameraPay = false;
    bool separateLine = false;
    bool rfidOn = false;
    SettingsChoice rfidPort;
    bool labelPrintOn = false;
    SettingsChoice labelPrinter; // "无" first, then the installed printers
    QJsonObject labelPrintConfig;
    bool scaleOn = false;
    QString scaleSign;
    QString scaleFirst5; // "5位金额" or "5位重量"
    QString scaleSecond5; // "5位金额", "5位重量" or "无"
    bool fmOn = false;
    bool fmLoggedIn = false; // the sales screen's takeaway link is accepted by the aggregator
    QString storeId;
    QString fmPort;

    // The printers page's rows. Adding a printer (as chosen or typed) takes its name out of
    // secondPrinterChoices and answers the message to show when the name is "无" (an empty name
    // adds nothing); deleting puts the name back at the end of the choices.
    QString addSecondPrinter(const QString &name);
    void deleteSecondPrinter(int row);
    // The row's bound categories, in its record as well; an empty list binds nothing.
    void bindSecondPrinter(int row, const QStringList &categoryIds);
};

// The state of every control from "pos.config" (read again from disk) and the POS settings in
// memory, with the printers and serial ports of DeviceCatalog::current().
SettingsForm loadSettingsForm();

struct SettingsSaveResult
{
    enum Outcome {
        Saved,
        Refused, // the takeaway link lacks a setting; nothing was stored
        WriteFailed, // a file could not be written; message says which and what was kept
    };
    Outcome outcome = Saved;
    // Why it was refused or failed; for a save, what the shop owner should still be told (a
    // broken file copied aside before it was replaced), else empty. Both come together when a
    // copy was kept and a later write failed.
    QString message;
    SettingsPage page = SettingsPage::Basic; // where the problem can be mended

    bool saved() const { return outcome == Saved; }
};

// Stores the form: the POS settings first (memory and "pos2.config"), then the device configuration
// (memory and "pos.config"). Keys the form does not show keep their values. A refusal stores
// nothing; a failed write leaves that file and its store in memory as they were. A file that could
// not be parsed is copied beside itself before it is replaced, and the result's message says so.
SettingsSaveResult saveSettingsForm(const SettingsForm &form);

// What the window says of a settings file that could not be parsed and was kept as `copy` before
// it was replaced; empty when no copy was kept.
QString keptCopyNotice(const QString &fileName, const QString &copy);
