// The settings window driven as a shop owner would: it shows both settings files, stores what was
// changed when it is closed with its close button, keeps the printers page's rows, and stays open
// with a message when the settings cannot be stored.
#include "config/ConfigFile.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "devices/WG_AdPixmap.h"
#include "settings/POS_Dlg_Setting.h"
#include "settings/SettingsDialogs.h"
#include "settings/settingsfixtures.h"
#include "settingswindowdriver.h"
#include "support/dialogdriver.h"
#include "support/fakedevicecatalog.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

using WindowEdit = std::function<void(POS_Dlg_Setting &)>;
// Registers the std::function type with Qt's meta-type system, so QTest::addColumn<WindowEdit> and
// QFETCH can carry an edit through the QVariant-based data table.
Q_DECLARE_METATYPE(WindowEdit)

namespace {

// The edits a row of the controls table makes.
WindowEdit click(const QString &name)
{
    // The name is captured by value, so the edit stays valid after the _data function returns and
    // is run later, once its row is fetched in the test body.
    return [name](POS_Dlg_Setting &dialog) { child<QAbstractButton>(dialog, name)->click(); };
}

// If no item has the text, findText gives -1 and QVERIFY2 records the failure with the text as
// message. It then returns from the lambda before setCurrentIndex, while the calling test keeps
// running.
WindowEdit choose(const QString &name, const QString &text)
{
    return [name, text](POS_Dlg_Setting &dialog) {
        auto *box = child<QComboBox>(dialog, name);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    };
}

// Sets the line edit's text directly rather than through key events, so only what the window reads
// at save time is exercised.
WindowEdit type(const QString &name, const QString &text)
{
    return [name, text](POS_Dlg_Setting &dialog) { child<QLineEdit>(dialog, name)->setText(text); };
}

// Runs the two edits in order, and the order matters: "card reader off" picks section 7 before
// switching the reader off. Calls nest, so three edits are both(a, both(b, c)).
WindowEdit both(const WindowEdit &first, const WindowEdit &second)
{
    return [first, second](POS_Dlg_Setting &dialog) {
        first(dialog);
        second(dialog);
    };
}

// The category chooser and the layout dialog answering from a script; each call records what it
// was offered and takes the next answer (no answer: cancelled).
struct Script
{
    // Each entry answers one chooseCategories call: a list is the chosen ids, an empty list is an
    // accepted empty choice, and nullopt is a cancel.
    std::deque<std::optional<QStringList>> categories;
    // A queued nullopt also cancels; when the queue runs out, every further call cancels.
    std::deque<std::optional<int>> widths; // the layout dialog changes the width only
    // Appended on every call, cancelled ones included, so the count equals the number of times the
    // chooser was opened.
    QList<QStringList> offeredIds;
    // The configuration as JSON that each editPrintLayout call was given, in call order.
    QList<QJsonObject> offeredLayouts;
};

// Stands in for the real settings dialogs once a test installs it through
// SettingsDialogs::setFactory. cleanup clears that factory again.
class ScriptedDialogs : public SettingsDialogs
{
public:
    // Only a reference is kept. The Script must outlive every instance, which holds because the
    // factory's closure captures a Script local to the test body.
    explicit ScriptedDialogs(Script &script)
        : script(script)
    { }
    // The offer is recorded before the queue is checked, so a call answered by an empty queue
    // still shows up in offeredIds.
    std::optional<QStringList> chooseCategories(const QStringList &boundIds) override
    {
        script.offeredIds.append(boundIds);
        if (script.categories.empty())
            return std::nullopt;
        auto answer = script.categories.front();
        script.categories.pop_front();
        return answer;
    }
    // The given configuration is copied and only its width replaced, so every other field the
    // window passed in comes back unchanged.
    std::optional<PrintConfig> editPrintLayout(const PrintConfig &config) override
    {
        script.offeredLayouts.append(config.toJsonObject());
        if (script.widths.empty())
            return std::nullopt;
        const std::optional<int> width = script.widths.front();
        script.widths.pop_front();
        if (!width)
            return std::nullopt;
        PrintConfig edited = config;
        edited.setWidth(*width);
        return edited;
    }

private:
    // Shared by every instance the factory makes, so answers queued between clicks reach whichever
    // instance the next click creates.
    Script &script;
};

// The row of a kitchen printer: its name label's layout, found by the printer's name.
QHBoxLayout *printerRow(const POS_Dlg_Setting &dialog, const QString &printer)
{
    // A row's name label carries a "Layout" dynamic property holding its layout as a QObject
    // pointer. Labels with the same text but no such property are skipped.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == printer && label->property("Layout").isValid())
            return qobject_cast<QHBoxLayout *>(label->property("Layout").value<QObject *>());
    }
    // Null when no row has that printer name; tests use this to check that a refused or deleted
    // printer has no row.
    return nullptr;
}

// The row's button at index 1 (bind), 2 (view), 3 (unbind) or 4 (layout).
QPushButton *rowButton(const POS_Dlg_Setting &dialog, const QString &printer, int index)
{
    // Null when the printer has no row. The index is passed straight to itemAt of the row's
    // layout.
    QHBoxLayout *row = printerRow(dialog, printer);
    return row ? qobject_cast<QPushButton *>(row->itemAt(index)->widget()) : nullptr;
}

// Collects, in index order 1 to 4, the object names of the row buttons shown within the dialog.
// For example, a bound kitchen row gives btn_view_kind, btn_unbind_kind and btn_setting.
QStringList visibleRowButtons(const POS_Dlg_Setting &dialog, const QString &printer)
{
    QStringList names;
    for (int index = 1; index <= 4; ++index) {
        QPushButton *button = rowButton(dialog, printer, index);
        // isVisibleTo judges a button against the dialog rather than the screen, so a button the
        // window hid drops out even if the dialog itself were hidden.
        if (button && button->isVisibleTo(&dialog))
            names.append(button->objectName());
    }
    return names;
}

// Item texts in box order. The printers box is compared to exact ordered lists, so both position
// and content count.
QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

// Every test function gets a fresh application directory from init. cleanup undoes the global
// factory, commit hook, message answers and customer display, so no test sees another's leftovers.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test, so a test starts with no settings files unless it writes them.
    std::unique_ptr<TempAppDir> m_dir;

    // Writes an 8×8 blue PNG under temp/, where the window looks up advert pictures by the names
    // stored in second_display_ads. A failed save fails the test, though QVERIFY only returns from
    // this helper.
    void writePicture(const QString &name)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(m_dir->appPath("temp/" + name), "PNG"));
    }

    // Both global settings objects are cleared after the files are written, so what earlier code
    // put in them does not stand beside the files now on disk.
    void writeFiles(const QJsonObject &device, const QJsonObject &record)
    {
        writeJson(DEVICE_FILE, device);
        writeJson(RECORD_FILE, record);
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }

private slots:
    // The temp folder is made up front because writePicture saves into it and QImage::save does
    // not create folders.
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(m_dir->appPath("temp")));
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }
    // The factory and commit hook are reset to empty callables, so later tests use the real
    // dialogs and commits. Deleting the display instance is harmless when it is null, since
    // deleting a null pointer does nothing.
    void cleanup()
    {
        DialogDriver::reset();
        SettingsDialogs::setFactory({});
        ConfigFile::setBeforeCommitHook({});
        delete POS_Dlg_Second_Display::instance();
        m_dir.reset();
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }

    // No files are written here, so everything checked is what the window shows on its own.
    void withoutFilesTheWindowShowsTheDefaults()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        POS_Dlg_Setting dialog;
        dialog.show();

        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(),
            QStringLiteral("page_basic"));
        QVERIFY(child<QAbstractButton>(dialog, "btn_basic")->isChecked());
        QVERIFY(child<QAbstractButton>(dialog, "cbx_retail")->isChecked());
        QVERIFY(
            !child<QAbstractButton>(dialog, "cbx_enable_recharege_print")->isVisibleTo(&dialog));
        // With no device file, the main printer box shows this entry rather than a catalog
        // printer.
        QCOMPARE(child<QComboBox>(dialog, "combx_main_print")->currentText(), QStringLiteral("无"));
        // All catalog printers are offered as second printers, since none has a row yet.
        QCOMPARE(boxItems(child<QComboBox>(dialog, "combx_second_print")), PRINTERS);
        QCOMPARE(child<QLineEdit>(dialog, "ledt_time")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(dialog, "ledt_fm_port")->text(), QStringLiteral("6667"));
        QCOMPARE(child<QLabel>(dialog, "lbl_fm_state")->text(), QStringLiteral("状态：未登录"));
        QVERIFY(child<QLabel>(dialog, "lbl_resolution")->text().startsWith("副屏分辨率: "));
        QVERIFY(!child<QWidget>(dialog, "wg_display_setting")->isEnabled());
        // Each of these boxes is expected disabled until its switch is turned on; the name is the
        // failure message.
        for (const char *off : { "combox_port", "combox_led_display_port", "combox_bank_pay_type",
                 "combox_bank_pay_port", "combox_cardReaderType", "combox_rfid_port",
                 "combx_label_print" })
            QVERIFY2(!child<QWidget>(dialog, off)->isEnabled(), off);
        // Unlike the boxes above, the card reader section box starts enabled, with "4" selected.
        QVERIFY(child<QWidget>(dialog, "combox_cardReader_Section")->isEnabled());
        QCOMPARE(child<QComboBox>(dialog, "combox_cardReader_Section")->currentText(),
            QStringLiteral("4"));
        QVERIFY(child<QWidget>(dialog, "btn_fm_connect")->isEnabled());

        // A switch enables its box from then on; the page buttons switch pages.
        child<QAbstractButton>(dialog, "cbx_box_enable")->click();
        // One click on the money-box switch is enough to enable its port box.
        QVERIFY(child<QWidget>(dialog, "combox_port")->isEnabled());
        // The connect button was enabled above, and after these two clicks on the same switch it
        // is expected disabled.
        child<QAbstractButton>(dialog, "cbx_enable_FM")->click();
        child<QAbstractButton>(dialog, "cbx_enable_FM")->click();
        QVERIFY(!child<QWidget>(dialog, "btn_fm_connect")->isEnabled());
        // A real mouse click, so the page change goes through the button's event handling rather
        // than a direct click() call.
        QTest::mouseClick(child<QPushButton>(dialog, "btn_print"), Qt::LeftButton);
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(),
            QStringLiteral("page_print"));
        // Moving to the print page leaves the basic page button unchecked, so only one page button
        // stays checked.
        QVERIFY(!child<QAbstractButton>(dialog, "btn_basic")->isChecked());
    }

    // Opening and closing stores both files as they were, also while stored printers and ports
    // are not connected: those show marked and are written back.
    void closingUnchangedKeepsBothFiles_data()
    {
        // The catalog the window sees is set per row, while the files are the same full fixtures
        // in both rows.
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("mainPrinterShown");
        // "not connected": no printers and only COM1, so the stored main printer and port are
        // absent from the catalog.
        QTest::newRow("connected") << PRINTERS << PORTS << FRONT;
        QTest::newRow("not connected")
            << QStringList() << QStringList { "COM1" } << FRONT + QStringLiteral("（未连接）");
    }
    void closingUnchangedKeepsBothFiles()
    {
        QFETCH(QStringList, printers);
        QFETCH(QStringList, ports);
        QFETCH(QString, mainPrinterShown);
        // The fake catalog lives for the whole test, covering both the window's setup and its
        // save.
        FakeDeviceCatalog catalog(printers, ports);
        writePicture("ad1.png");
        writePicture("ad2.png");
        writeFiles(fullDevice(), fullRecord());

        POS_Dlg_Setting dialog;
        dialog.show();
        QCOMPARE(child<QComboBox>(dialog, "combx_main_print")->currentText(), mainPrinterShown);
        // The stored port comes back as item data even in the "not connected" row, where only COM1
        // exists, so an absent port still keeps its stored value.
        QCOMPARE(child<QComboBox>(dialog, "combox_port")->currentData().toString(),
            QStringLiteral("COM4"));
        QVERIFY(child<QAbstractButton>(dialog, "cbx_market")->isChecked());
        // closeSettingsWindow gives whether the window actually closed; a refused save makes it
        // false, as the tests below check.
        QVERIFY(closeSettingsWindow(dialog));

        // Closing without edits must rewrite each file with exactly the fixture's content,
        // including printers and ports the catalog does not list.
        QCOMPARE(readJson(DEVICE_FILE), fullDevice());
        QCOMPARE(readJson(RECORD_FILE), fullRecord());
        // The customer display was switched on: it now runs.
        QVERIFY(POS_Dlg_Second_Display::instance());
    }

    void controlsAreStored_data()
    {
        // One edit per row, with the keys it changes in each file; an empty object means that file
        // stays as the fixture.
        QTest::addColumn<WindowEdit>("edit");
        QTest::addColumn<QJsonObject>("deviceChanges");
        QTest::addColumn<QJsonObject>("recordChanges");
        const QJsonValue removed = QJsonValue::Null;
        // Only posType changes, and only in the record file; the device file is unchanged.
        QTest::newRow("retail") << click("cbx_retail") << QJsonObject()
                                << QJsonObject { { "posType", "RETAIL" } };
        QTest::newRow("order preview") << click("cbx_disable_orderPriviewPage") << QJsonObject()
                                       << QJsonObject { { "isDisableOrderPriviewPage", false } };
        // The main printer lands in both files: the device file's name and the record's mainPrint,
        // where only name is replaced and its other fields are kept.
        QTest::newRow("main printer") << choose("combx_main_print", KITCHEN)
                                      << QJsonObject { { "ticket_main_print", KITCHEN } }
                                      << QJsonObject { { "mainPrint",
                                             changed(fullRecord().value("mainPrint").toObject(),
                                                 QJsonObject { { "name", KITCHEN } }) } };
        QTest::newRow("money box off")
            << click("cbx_box_enable")
            << QJsonObject { { "CONFIG_ENABLE_MONEY_BOX", removed }, { "money_comport", removed } }
            << QJsonObject();
        // The literal choice is stored as the money-box port; the switch stays on.
        QTest::newRow("money box 无") << choose("combox_port", "无")
                                      << QJsonObject { { "money_comport", "无" } } << QJsonObject();
        QTest::newRow("led off") << click("cbx_enable_led_display")
                                 << QJsonObject { { "led_display_comport", removed } }
                                 << QJsonObject();
        // Switching the bank off stores an empty bank_pay object rather than leaving the old one.
        QTest::newRow("bank off") << click("cbx_enable_bank")
                                  << QJsonObject { { "bank_pay", QJsonObject() } } << QJsonObject();
        QTest::newRow("bank type")
            << both(choose("combox_bank_pay_type", "通联支付"),
                   choose("combox_bank_pay_port", "COM3"))
            << QJsonObject { { "bank_pay",
                   QJsonObject { { "bank_pay_type", "通联支付" }, { "bank_pay_port", "COM3" } } } }
            << QJsonObject();
        // The section is changed first and the reader then switched off. The record is expected
        // unchanged, so a section chosen while the reader is off is not stored.
        QTest::newRow("card reader off")
            << both(choose("combox_cardReader_Section", "7"), click("cbx_enable_cardReader"))
            << QJsonObject { { "CONFIG_CARD_READER_TYPE", removed } } << QJsonObject();
        // With the reader on, the same choice is stored, as the string "7".
        QTest::newRow("card reader section") << choose("combox_cardReader_Section",
            "7") << QJsonObject() << QJsonObject { { "cardReaderSectionIndex", "7" } };
        QTest::newRow("number slip, held orders")
            << both(click("cbx_enable_number_slip"), click("cbx_enable_guadan_print"))
            << QJsonObject { { "enable_number_slip", false },
                   { "CONFIG_SENOND_TICKET_PRINT_ENABLE_GUADAN", false } }
            << QJsonObject();
        QTest::newRow("camera, split orders")
            << both(click("cbx_enable_cameraPay"), click("cbx_enable_Separate")) << QJsonObject()
            << QJsonObject { { "isEnableCameraPay", false }, { "isEnableSeparateLine", false } };
        // With RFID off the port is stored as an empty string rather than the fixture's port.
        QTest::newRow("rfid off") << click("cbx_enable_rfid") << QJsonObject()
                                  << QJsonObject { { "rfidPort", "" } };
        QTest::newRow("rfid port") << choose("combox_rfid_port", "COM3") << QJsonObject()
                                   << QJsonObject { { "rfidPort", "COM3" } };
        // As in the card reader row, the sign typed before switching off is not stored; only the
        // switch is.
        QTest::newRow("scale off keeps the sign")
            << both(type("ledt_steelyard_sign", "99"), click("cbx_box_enable_steelyard"))
            << QJsonObject() << QJsonObject { { "isEnableSteelyard", false } };
        // The display text "5位金额" is stored as the code AMOUNT, and choosing "无" for the second
        // part gives the removed value for its key.
        QTest::newRow("scale fields")
            << both(type("ledt_steelyard_sign", "99"),
                   both(choose("combox_steelyard_first_5", "5位金额"),
                       choose("combox_steelyard_second_5", "无")))
            << QJsonObject()
            << QJsonObject { { "steelyardCodeSign", "99" }, { "steelyardCodeFirst5Type", "AMOUNT" },
                   { "steelyardCodeSecond5Type", removed } };
        QTest::newRow("label printer off") << click("cbx_enable_label_print") << QJsonObject()
                                           << QJsonObject { { "isEnableLabelPrint", false } };
        // Choosing "无" as the label printer is expected to leave both files exactly as the
        // fixtures.
        QTest::newRow("label printer 无 keeps the record")
            << choose("combx_label_print", "无") << QJsonObject() << QJsonObject();
        // The port is stored untrimmed, spaces included, and the store id as an empty string.
        QTest::newRow("takeaway") << both(
            click("cbx_enable_FM"), both(type("ledt_store_id", ""), type("ledt_fm_port", " 7000 ")))
                                  << QJsonObject()
                                  << QJsonObject { { "isEnableFM", false }, { "storeId", "" },
                                         { "fmPort", " 7000 " } };
        QTest::newRow("qr code pay") << click("cbx_enable_qrcode_pay") << QJsonObject()
                                     << QJsonObject { { "isEnableQrcodeScanPay", false } };
        // Text that is not a number is stored as an interval of 0, inside the otherwise unchanged
        // second_display object.
        QTest::newRow("interval with letters")
            << type("ledt_time", "abc")
            << QJsonObject { { "second_display",
                   changed(fullDevice().value("second_display").toObject(),
                       QJsonObject { { "second_display_time", 0 } }) } }
            << QJsonObject();
        QTest::newRow("customer display off")
            << click("btn_second_display_on")
            << QJsonObject { { "second_display",
                   changed(fullDevice().value("second_display").toObject(),
                       QJsonObject { { "second_display_isEnabled", false } }) } }
            << QJsonObject();
    }
    // Every row starts from the same two full fixture files, so each expected file is the fixture
    // with only that row's changes applied.
    void controlsAreStored()
    {
        QFETCH(WindowEdit, edit);
        QFETCH(QJsonObject, deviceChanges);
        QFETCH(QJsonObject, recordChanges);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writePicture("ad1.png");
        writePicture("ad2.png");
        writeFiles(fullDevice(), fullRecord());

        POS_Dlg_Setting dialog;
        dialog.show();
        edit(dialog);
        QVERIFY(closeSettingsWindow(dialog));

        // Both files are checked in full, so an edit that also changed an unrelated key fails
        // here.
        QCOMPARE(readJson(DEVICE_FILE), changed(fullDevice(), deviceChanges));
        QCOMPARE(readJson(RECORD_FILE), changed(fullRecord(), recordChanges));
        // The device file is written compact, with no newline at all, while the record file is
        // indented by four spaces per level.
        QVERIFY(!readFile(DEVICE_FILE).contains('\n'));
        QVERIFY(readFile(RECORD_FILE).contains("\n    \""));
        // What is stored is what the tills' other parts now read.
        QCOMPARE(DEVICE_SETTINGS_OBJECT, readJson(DEVICE_FILE));
    }

    // Drives a whole printers page session. Category and layout answers come from the script, and
    // the end checks what both files hold.
    void printerRowsAreEditedThroughTheirButtons()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), fullRecord());
        Script script;
        // Each time the window asks for dialogs, the closure makes a new ScriptedDialogs on the
        // same script, so answers can be queued between clicks.
        SettingsDialogs::setFactory(
            [&script] { return std::make_unique<ScriptedDialogs>(script); });

        POS_Dlg_Setting dialog;
        dialog.show();
        QTest::mouseClick(child<QPushButton>(dialog, "btn_print"), Qt::LeftButton);
        auto *choices = child<QComboBox>(dialog, "combx_second_print");
        // Kitchen and bar already have rows, so only the two printers without a row are offered.
        QCOMPARE(boxItems(choices), QStringList({ FRONT, LABEL }));
        // The kitchen printer has categories bound in the fixture, so it offers view and unbind;
        // the bar printer has none, so it offers bind.
        QCOMPARE(visibleRowButtons(dialog, KITCHEN),
            QStringList({ "btn_view_kind", "btn_unbind_kind", "btn_setting" }));
        QCOMPARE(visibleRowButtons(dialog, BAR), QStringList({ "btn_bind_kind", "btn_setting" }));

        // "无" typed as a printer is refused.
        choices->setEditText("无");
        // The answer is armed before the click, so the message box the click opens is answered and
        // its text captured.
        auto refusal = DialogDriver::answerMessage();
        QTest::mouseClick(child<QPushButton>(dialog, "btn_add_print"), Qt::LeftButton);
        QVERIFY2(refusal->ok(), qPrintable(refusal->failure));
        QCOMPARE(refusal->text, QStringLiteral("打印机无效, 请选择正确的打印机"));
        QVERIFY(!printerRow(dialog, "无"));

        // Adding the chosen printer takes it out of the box; it is bound at once.
        choices->setCurrentIndex(choices->findText(FRONT));
        QTest::mouseClick(child<QPushButton>(dialog, "btn_add_print"), Qt::LeftButton);
        // Without running the event loop here, the new row's buttons would not count as visible
        // yet.
        QCoreApplication::processEvents(); // a layout shows the new row's widgets from the loop
        QVERIFY(printerRow(dialog, FRONT));
        QCOMPARE(visibleRowButtons(dialog, FRONT), QStringList({ "btn_bind_kind", "btn_setting" }));
        // The added printer leaves the choices, leaving only LABEL.
        QCOMPARE(boxItems(choices), QStringList { LABEL });
        // Queued before the bind click, so the chooser opened by that click takes "105".
        script.categories.push_back(QStringList { "105" });
        rowButton(dialog, FRONT, 1)->click();
        QCOMPARE(visibleRowButtons(dialog, FRONT),
            QStringList({ "btn_view_kind", "btn_unbind_kind", "btn_setting" }));

        // Viewing the kitchen printer's binding and cancelling changes nothing; unbinding the
        // bar printer after binding it with an empty choice leaves the bind button.
        rowButton(dialog, KITCHEN, 2)->click();
        script.categories.push_back(QStringList());
        rowButton(dialog, BAR, 1)->click();
        QCOMPARE(visibleRowButtons(dialog, BAR), QStringList({ "btn_bind_kind", "btn_setting" }));
        // One entry per chooser call. The first is empty for FRONT's first bind, then 101 and 102
        // offered for the kitchen view, then empty for the bar bind.
        QCOMPARE(script.offeredIds,
            QList<QStringList>({ QStringList(), QStringList({ "101", "102" }), QStringList() }));
        script.categories.push_back(QStringList { "201" });
        // The bar printer is bound to 201 and at once unbound, so the final file keeps an empty
        // category list for it.
        rowButton(dialog, BAR, 1)->click();
        rowButton(dialog, BAR, 3)->click();
        QCOMPARE(visibleRowButtons(dialog, BAR), QStringList({ "btn_bind_kind", "btn_setting" }));

        // Layouts: the bar printer's accepted, the new row's cancelled, the main printer's
        // accepted while it is "无".
        script.widths.push_back(80);
        rowButton(dialog, BAR, 4)->click();
        rowButton(dialog, FRONT, 4)->click();
        // Index 1 is the second layout offer, FRONT's. It holds only the name and the bound id,
        // with no width.
        QCOMPARE(script.offeredLayouts.value(1),
            (QJsonObject { { "name", FRONT }, { "categoryIdList", QJsonArray { "105" } } }));
        auto *mainPrinter = child<QComboBox>(dialog, "combx_main_print");
        mainPrinter->setCurrentIndex(mainPrinter->findText("无"));
        // Taken by the main printer's layout button while the selection is "无", so the main record
        // gets width 72.
        script.widths.push_back(72);
        QTest::mouseClick(child<QPushButton>(dialog, "btn_mainPrintConfig"), Qt::LeftButton);

        // Deleting the kitchen printer puts it back at the end of the box.
        QLabel *kitchen = nullptr;
        // The last label with the kitchen name is kept; the push button under it is the row's
        // delete button.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->text() == KITCHEN)
                kitchen = label;
        QVERIFY(kitchen);
        QTest::mouseClick(kitchen->findChild<QPushButton *>(), Qt::LeftButton);
        // Pending deferred deletions are run, so the deleted row's label no longer shows up in
        // printerRow's search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!printerRow(dialog, KITCHEN));
        // The deleted printer returns to the choices after LABEL rather than in its old place.
        QCOMPARE(boxItems(choices), QStringList({ LABEL, KITCHEN }));

        QVERIFY(closeSettingsWindow(dialog));
        // The main printer selection "无" is stored as it stands.
        QCOMPARE(readJson(DEVICE_FILE).value("ticket_main_print").toString(), QStringLiteral("无"));
        // Kitchen is gone, bar is stored with no ids after its unbind, and FRONT is stored with
        // 105. Rows appear in window order.
        QCOMPARE(readJson(DEVICE_FILE).value("ticket_second_print").toArray(),
            (QJsonArray { QJsonObject { { key(BAR), QJsonArray {} } },
                QJsonObject { { key(FRONT), QJsonArray { "105" } } } }));
        // Only the bar layout carries a width, 80; FRONT's layout edit was cancelled, so it has no
        // width key.
        QCOMPARE(readJson(RECORD_FILE).value("secondPrintsList").toArray(),
            (QJsonArray { QJsonObject { { "name", BAR }, { "categoryIdList", QJsonArray {} },
                              { "width", 80 } },
                QJsonObject { { "name", FRONT }, { "categoryIdList", QJsonArray { "105" } } } }));
        // The main printer's record keeps what it had, with the new width and the name "无".
        QCOMPARE(readJson(RECORD_FILE).value("mainPrint").toObject(),
            changed(fullRecord().value("mainPrint").toObject(),
                QJsonObject { { "name", "无" }, { "width", 72 } }));
    }

    // Five pictures of which the third is missing: four tiles, three to a row after the add
    // button; the missing one is dropped by the save.
    void advertTilesFillTheGrid()
    {
        // A default catalog with no printers or ports is enough for the advert page.
        FakeDeviceCatalog catalog;
        for (const char *name : { "a.png", "b.png", "d.png", "e.png" })
            writePicture(name);
        QJsonObject device = fullDevice();
        // c.png is listed but never written, so only four of the five names have a picture on
        // disk.
        device.insert("second_display",
            QJsonObject { { "second_display_isEnabled", false }, { "second_display_time", 0 },
                { "second_display_ads",
                    QJsonArray { "a.png", "b.png", "c.png", "d.png", "e.png" } } });
        writeFiles(device, fullRecord());

        POS_Dlg_Setting dialog;
        dialog.show();
        // Tiles are placed in the dialog's layout named gridLayout.
        auto *grid = dialog.findChild<QGridLayout *>("gridLayout");
        QVERIFY(grid);
        QList<QPair<int, int>> cells;
        for (WG_AdPixmap *tile : dialog.findChildren<WG_AdPixmap *>()) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(tile), &row, &column, &rows, &columns);
            cells.append({ row, column });
        }
        // Tile k sits in grid cell k + 1 counted three to a row: k = 0 gives (0,1), k = 2 gives
        // (1,0) and k = 3 gives (1,1).
        QCOMPARE(cells, (QList<QPair<int, int>> { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 } }));
        QCOMPARE(child<QLineEdit>(dialog, "ledt_time")->text(), QStringLiteral("0"));

        QVERIFY(closeSettingsWindow(dialog));
        // The save keeps the four pictures found, in their stored order, and drops c.png.
        QCOMPARE(readJson(DEVICE_FILE).value("second_display").toObject(),
            (QJsonObject { { "second_display_isEnabled", false }, { "second_display_time", 0 },
                { "second_display_ads", QJsonArray { "a.png", "b.png", "d.png", "e.png" } } }));
        // Switched off: no customer display is opened.
        QVERIFY(!POS_Dlg_Second_Display::instance());
    }

    void customerDisplayIsClosedWhenSwitchedOff()
    {
        FakeDeviceCatalog catalog;
        writeFiles(fullDevice(), fullRecord());
        // A customer display already open before the window, with no parent, so only its own
        // deletion can end it.
        auto *display = new POS_Dlg_Second_Display(QPixmap(), false, nullptr);
        display->show();
        // The QPointer turns null once the display object is destroyed, which is what the final
        // checks rely on.
        QPointer<POS_Dlg_Second_Display> watched(display);

        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "btn_second_display_on")->click();
        QVERIFY(closeSettingsWindow(dialog));
        // Deferred deletions are run before checking, and the display is expected destroyed by
        // then, with no instance left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        QVERIFY(!POS_Dlg_Second_Display::instance());
    }

    // No files are written here, so any file present afterwards would have to come from the
    // window.
    void escapeDoesNothingAndAWindowCloseStoresNothing()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "cbx_enable_number_slip")->click();
        // Escape would normally reject a QDialog; here the window is expected to stay open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());

        // close() returns true and the result is 0, the value of QDialog::Rejected.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        // Both files still read as they did before the window opened, though the number-slip
        // switch was changed.
        QCOMPARE(readFile(DEVICE_FILE), QByteArray("<missing>"));
        QCOMPARE(readFile(RECORD_FILE), QByteArray("<missing>"));
    }

    void aRefusedSaveKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QJsonObject>("recordChanges");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule in the record file, and the message the window must show for
        // it.
        QTest::newRow("no channel")
            << QJsonObject { { "fmChannelList", QJsonArray() } } << QStringLiteral("请设置vu渠道");
        QTest::newRow("no packing fee")
            << QJsonObject { { "packingFeeItemId", "0" } } << QStringLiteral("请设置vu打包费物料");
    }
    void aRefusedSaveKeepsTheWindowOpen()
    {
        QFETCH(QJsonObject, recordChanges);
        QFETCH(QString, message);
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writePicture("ad1.png");
        writePicture("ad2.png");
        // The broken record is written to disk, so the refusal is based on what was stored.
        writeFiles(fullDevice(), changed(fullRecord(), recordChanges));
        // The raw bytes are kept for a byte-for-byte comparison after the refused close.
        const QByteArray oldDevice = readFile(DEVICE_FILE);
        const QByteArray oldRecord = readFile(RECORD_FILE);

        POS_Dlg_Setting dialog;
        dialog.show();
        // An edit is made, so a refused save would have had something to write.
        child<QLineEdit>(dialog, "ledt_store_id")->setText("S2");
        auto answer = DialogDriver::answerMessage();
        // The close is refused and the window shows the message captured by the armed answer.
        QVERIFY(!closeSettingsWindow(dialog));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, message);
        QVERIFY(dialog.isVisible());
        // After the refusal the window shows the advance page and checks its page button.
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(),
            QStringLiteral("page_advance"));
        QVERIFY(child<QAbstractButton>(dialog, "btn_advance")->isChecked());
        QCOMPARE(readFile(DEVICE_FILE), oldDevice);
        QCOMPARE(readFile(RECORD_FILE), oldRecord);
        // A refused save also starts no customer display.
        QVERIFY(!POS_Dlg_Second_Display::instance());

        // The edit is still there: with the takeaway link off the save goes through.
        child<QAbstractButton>(dialog, "cbx_enable_FM")->click();
        QVERIFY(closeSettingsWindow(dialog));
        QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(), QStringLiteral("S2"));
        // The default true in toBool makes a missing key fail the check.
        QCOMPARE(readJson(RECORD_FILE).value("isEnableFM").toBool(true), false);
    }

    // A settings file that does not parse is copied aside before the save replaces it; the window
    // names the copy and then closes.
    void aBrokenFileIsNamedWithItsCopy()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        // The fixed clock sets the copy's suffix: 2024-03-05 09:07:02 gives "20240305-090702".
        TestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
        writeFiles(fullDevice(), fullRecord());
        // Only the first 120 bytes of the record are kept and written back.
        const QByteArray broken = readFile(RECORD_FILE).left(120);
        writeFile(RECORD_FILE, broken);

        POS_Dlg_Setting dialog;
        dialog.show();
        child<QLineEdit>(dialog, "ledt_store_id")->setText("S2");
        auto answer = DialogDriver::answerMessage();
        // Unlike a refused save, the window closes after the message.
        QVERIFY(closeSettingsWindow(dialog));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text,
            QStringLiteral("设置文件“pos2.config”已损坏，无法读取，原文件已另存为"
                           "“pos2.config.broken-20240305-090702”。"));
        // The copy holds exactly the cut bytes, and the save then writes a new record with S2.
        QCOMPARE(readFile("pos2.config.broken-20240305-090702"), broken);
        QCOMPARE(readJson(RECORD_FILE).value("storeId").toString(), QStringLiteral("S2"));
    }

    // Category ids stored as JSON numbers are stored back as the same ids, however large.
    void numericCategoryIdsAreStoredExactly()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), fullRecord());
        // 2^60, 2^60 + 1 and 2^53 + 1: a double holds only the first exactly.
        writeFile(DEVICE_FILE,
            "{\"ticket_second_print\":[{\"" + key(KITCHEN).toLatin1()
                + "\":[1152921504606846976,1152921504606846977,9007199254740993,101]}]}");
        // The same ids as strings, the form the record's layout list must hold.
        const QStringList ids { "1152921504606846976", "1152921504606846977", "9007199254740993",
            "101" };

        POS_Dlg_Setting dialog;
        dialog.show();
        QVERIFY(closeSettingsWindow(dialog));
        const QByteArray stored = readFile(DEVICE_FILE);
        // The device file must hold the ids as quoted strings with every digit kept, including
        // 2^60 + 1 and 2^53 + 1.
        QVERIFY2(stored.contains("[{\"" + key(KITCHEN).toLatin1()
                     + "\":[\"1152921504606846976\",\"1152921504606846977\","
                       "\"9007199254740993\",\"101\"]}]"),
            stored.constData());
        // The first entry of the layout list belongs to the kitchen printer, the only one in the
        // device file.
        const QJsonObject layout
            = readJson(RECORD_FILE).value("secondPrintsList").toArray().at(0).toObject();
        QCOMPARE(layout.value("name").toString(), KITCHEN);
        QCOMPARE(layout.value("categoryIdList").toArray(), QJsonArray::fromStringList(ids));
    }

    void aFileThatCannotBeWrittenIsNamedAndTheWindowStaysOpen()
    {
        FakeDeviceCatalog catalog(PRINTERS, PORTS);
        writeFiles(fullDevice(), fullRecord());
        const QByteArray oldDevice = readFile(DEVICE_FILE);
        // The hook answers false only for the device file, so that file's commit fails while
        // others may go ahead.
        ConfigFile::setBeforeCommitHook(
            [](const QString &fileName) { return !fileName.endsWith(DEVICE_FILE); });

        POS_Dlg_Setting dialog;
        dialog.show();
        // The print page is shown first, so the page check below shows the window does not switch
        // pages on a write failure.
        QTest::mouseClick(child<QPushButton>(dialog, "btn_print"), Qt::LeftButton);
        child<QAbstractButton>(dialog, "cbx_enable_number_slip")->click();
        auto answer = DialogDriver::answerMessage();
        QVERIFY(!closeSettingsWindow(dialog));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The message names the file that could not be written.
        QVERIFY2(answer->text.contains("“pos.config”"), qPrintable(answer->text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(),
            QStringLiteral("page_print"));
        // The device file is left byte for byte as it was.
        QCOMPARE(readFile(DEVICE_FILE), oldDevice);

        // With the hook cleared, the same still-open window saves, and the number-slip edit made
        // before the failure is stored.
        ConfigFile::setBeforeCommitHook({});
        QVERIFY(closeSettingsWindow(dialog));
        QCOMPARE(readJson(DEVICE_FILE).value("enable_number_slip").toBool(true), false);
    }
};

POS_TEST_MAIN(TestSettingsWindow)

#include "tst_settingswindow.moc"
