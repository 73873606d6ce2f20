// The settings window's label printer, customer display and advanced-page buttons, driven as a
// shop owner would, with the dialogs it opens answered from a script.
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "devices/WG_AdPixmap.h"
#include "scriptedsettingsdialogs.h"
#include "settings/POS_Dlg_Setting.h"
#include "settings/settingsfixtures.h"
#include "settingswindowdriver.h"
#include "support/dialogdriver.h"
#include "support/fakedevicecatalog.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Selects the entry whose text matches exactly; if there is none, the check fails and its message
// names the text that was not found.
void choose(const QWidget &dialog, const QString &box, const QString &text)
{
    auto *combo = child<QComboBox>(dialog, box);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

// The advert tiles' file names in grid order.
QStringList tileNames(const QWidget &dialog)
{
    // Item 0 of the grid is skipped, and so is any item whose widget is not a WG_AdPixmap. The
    // result lists only the advert tiles, in the layout's item order.
    auto *grid = child<QGridLayout>(dialog, "gridLayout");
    QStringList names;
    for (int i = 1; i < grid->count(); ++i) {
        if (auto *tile = qobject_cast<WG_AdPixmap *>(grid->itemAt(i)->widget()))
            names.append(tile->fileName());
    }
    return names;
}

} // namespace

// Each test builds a fresh settings window over files that init writes. The folders, the fake
// device catalog, the dialog script and the global settings objects last for one test only and are
// cleared in cleanup.
class TestSettingsWindowPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Offers three printers, FRONT, KITCHEN and LABEL, to the window's printer boxes.
    std::unique_ptr<FakeDeviceCatalog> m_catalog;
    // Holds the answers the scripted dialogs give and records what each dialog was offered. The
    // tests set answers before the click that opens the dialog.
    std::shared_ptr<SettingsDialogsScript> m_script;

    // Writes an 8×8 green PNG so the advert page has a real picture to load. If the save fails,
    // the current test fails.
    void writePicture(const QString &path)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(path, "PNG"));
    }

private slots:
    // The temporary app folder comes first, because the temp and pick folders and the JSON files
    // all live under it.
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(QDir().mkpath(m_dir->appPath("temp")));
        QVERIFY(QDir().mkpath(m_dir->appPath("pick")));
        m_catalog = std::make_unique<FakeDeviceCatalog>(QStringList { FRONT, KITCHEN, LABEL });
        QJsonObject record = fullRecord();
        // Without this key no label printer is saved. labelPrinter relies on that for its first
        // check, where the category button does nothing.
        record.remove("nativeLabelPrint");
        writeJson(DEVICE_FILE, fullDevice());
        writeJson(RECORD_FILE, record);
        // Clears the in-memory settings objects so that no state from an earlier test reaches this
        // window.
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
        m_script = ScriptedSettingsDialogs::install();
    }
    // Drivers and hooks are torn down before the script and the folder they may still refer to.
    void cleanup()
    {
        DialogDriver::reset();
        ScriptedSettingsDialogs::uninstall();
        FakeBankTerminal::uninstall();
        // Deletes the second-display singleton so the next test builds a new one.
        delete POS_Dlg_Second_Display::instance();
        m_script.reset();
        m_catalog.reset();
        m_dir.reset();
        DEVICE_SETTINGS_OBJECT = QJsonObject();
        POS_SETTINGS_OBJECT = QJsonObject();
    }

    void labelPrinter()
    {
        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "btn_advance")->click();
        // No label printer saved: the category button does nothing yet.
        child<QPushButton>(dialog, "btn_label_print_bind_kind")->click();
        // No category chooser ran.
        QCOMPARE(m_script->categoriesOffered.size(), 0);

        // With no printer chosen, the config button only shows a message. The message answer is
        // armed before the click, since the box opens inside it.
        choose(dialog, "combx_label_print", "无");
        auto box = DialogDriver::answerMessage();
        child<QPushButton>(dialog, "btn_labelPrintConfig")->click();
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, QStringLiteral("请先选择打印机"));
        QCOMPARE(m_script->labelsOffered.size(), 0);

        // Label printing is turned on and LABEL chosen. The scripted config dialog then returns a
        // height of 40, which is stored with the printer.
        child<QAbstractButton>(dialog, "cbx_enable_label_print")->setChecked(true);
        choose(dialog, "combx_label_print", LABEL);
        m_script->labelHeight = 40;
        child<QPushButton>(dialog, "btn_labelPrintConfig")->click();
        QCOMPARE(m_script->labelsOffered.size(), 1);
        // An empty category answer still counts as one chooser run, recorded with an empty list.
        m_script->categories = QStringList();
        child<QPushButton>(dialog, "btn_label_print_bind_kind")->click();
        QCOMPARE(m_script->categoriesOffered, QList<QStringList> { QStringList() });

        // Closing saves the window. The record then holds exactly the name, the height of 40 and
        // an empty categoryIdList.
        QVERIFY(closeSettingsWindow(dialog));
        const QJsonObject stored = readJson(RECORD_FILE).value("nativeLabelPrint").toObject();
        QCOMPARE(stored,
            (QJsonObject {
                { "name", LABEL }, { "height", 40 }, { "categoryIdList", QJsonArray() } }));
    }

    void advertPictures()
    {
        // Four adverts are stored and shown from temp. Three more pictures wait in pick for the
        // chooser to return.
        const QStringList ads { "ad1.png", "ad2.png", "ad3.png", "ad4.png" };
        for (const QString &name : ads)
            writePicture(m_dir->appPath("temp/" + name));
        QJsonObject device = fullDevice();
        device.insert("second_display",
            QJsonObject { { "second_display_isEnabled", true }, { "second_display_time", 15 },
                { "second_display_ads", QJsonArray::fromStringList(ads) } });
        writeJson(DEVICE_FILE, device);
        for (const char *name : { "p1.png", "p2.png", "p3.png" })
            writePicture(m_dir->appPath(QStringLiteral("pick/") + name));
        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "btn_display")->click();
        QCOMPARE(tileNames(dialog), ads);

        // Off and on again: the pictures' group follows the switch.
        auto *displayOn = child<QPushButton>(dialog, "btn_second_display_on");
        auto *group = child<QWidget>(dialog, "wg_display_setting");
        // Each click toggles the display switch, and the picture group's enabled state follows it.
        QTest::mouseClick(displayOn, Qt::LeftButton);
        QVERIFY(!group->isEnabled());
        QTest::mouseClick(displayOn, Qt::LeftButton);
        QVERIFY(group->isEnabled());

        // The chooser returns all three pick files at once. With four tiles shown, all three are
        // added, giving seven tiles.
        m_script->pictureFiles = QStringList { m_dir->appPath("pick/p1.png"),
            m_dir->appPath("pick/p2.png"), m_dir->appPath("pick/p3.png") };
        QTest::mouseClick(child<QPushButton>(dialog, "btn_add_pixmap"), Qt::LeftButton);
        // Four shown and three chosen: all three are added.
        QCOMPARE(tileNames(dialog), (ads + QStringList { "p1.png", "p2.png", "p3.png" }));
        QCOMPARE(m_script->pictureChooserRuns, 1);

        // Five or more shown: the message, and no chooser.
        auto box = DialogDriver::answerMessage();
        QTest::mouseClick(child<QPushButton>(dialog, "btn_add_pixmap"), Qt::LeftButton);
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, QStringLiteral("最多添加5张图片"));
        QCOMPARE(m_script->pictureChooserRuns, 1);

        // Deleting the first tile closes the gap.
        auto *grid = child<QGridLayout>(dialog, "gridLayout");
        // Item 2 holds the first tile, ad1. A QPointer is used because the tile's removal is
        // waited for: QTRY_VERIFY polls until the pointer is null.
        QPointer<QWidget> first = grid->itemAt(2)->widget();
        QTest::mouseClick(child<QPushButton>(*first, "btn_delete"), Qt::LeftButton);
        QTRY_VERIFY(!first);
        const QStringList left { "ad2.png", "ad3.png", "ad4.png", "p1.png", "p2.png", "p3.png" };
        QCOMPARE(tileNames(dialog), left);
        int row = 0, column = 0, rows = 0, columns = 0;
        // After the delete, the tile now at item 2 sits at row 0, column 1. The later tiles have
        // moved up to fill the gap.
        grid->getItemPosition(2, &row, &column, &rows, &columns);
        QCOMPARE(row, 0);
        QCOMPARE(column, 1);

        // Closing writes the six remaining names, in their new order, to second_display_ads.
        QVERIFY(closeSettingsWindow(dialog));
        QCOMPARE(readJson(DEVICE_FILE)
                     .value("second_display")
                     .toObject()
                     .value("second_display_ads")
                     .toArray(),
            QJsonArray::fromStringList(left));
    }

    // The sign " 2", with its leading space, is rejected only while scale barcodes are on.
    void scaleSign_data()
    {
        QTest::addColumn<bool>("scaleOn");
        QTest::addColumn<bool>("message");
        QTest::newRow("scale barcodes on") << true << true;
        QTest::newRow("scale barcodes off") << false << false;
    }
    void scaleSign()
    {
        QFETCH(bool, scaleOn);
        QFETCH(bool, message);
        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "btn_advance")->click();
        child<QAbstractButton>(dialog, "cbx_box_enable_steelyard")->setChecked(scaleOn);
        auto *sign = child<QLineEdit>(dialog, "ledt_steelyard_sign");
        sign->setText(" 2");
        // With no message expected, the driver waits only 300 ms and the box stays unanswered. The
        // driver is then reset, so the pending wait does not reach the next row.
        auto box = DialogDriver::answerMessage("btn_yes", message ? 5000 : 300);
        emit sign->editingFinished();
        QCOMPARE(box->answered, message);
        if (!message) {
            DialogDriver::reset();
            return;
        }
        QCOMPARE(box->title, QStringLiteral("错误"));
        QCOMPARE(box->text, QStringLiteral("电子秤标识位不正确，请重新输入！"));
        // After the error, focus returns to the sign field for another try.
        QCOMPARE(dialog.focusWidget(), sign);
    }

    void bankTerminal()
    {
        checkTerminalOnce();

        POS_Dlg_Setting dialog;
        dialog.show();
        // Opening shows the stored terminal, 新大陆 on COM5 with its port box in use.
        auto *port = child<QComboBox>(dialog, "combox_bank_pay_port");
        QVERIFY(port->isEnabled());
        // One terminal type disables the port box and the other enables it again.
        choose(dialog, "combox_bank_pay_type", "通联支付");
        QVERIFY(!port->isEnabled());
        choose(dialog, "combox_bank_pay_type", "新大陆");
        QVERIFY(port->isEnabled());
        // Switching the terminal type does not run the port check.
        QVERIFY(!POS_Dlg_Bank_Universal::isPortChecked());
    }

    void takeawayChannels()
    {
        POS_Dlg_Setting dialog;
        dialog.show();
        child<QAbstractButton>(dialog, "btn_advance")->click();
        // The chooser answers meituan with an empty packing-fee item. The capital-account message
        // is then shown and nothing is stored.
        m_script->channels = TakeawayChannelChoice { { "meituan" }, "" };
        auto box = DialogDriver::answerMessage();
        child<QPushButton>(dialog, "btn_fm_channel")->click();
        QVERIFY2(box->ok(), qPrintable(box->failure));
        // This till's terminal record has no capital account for any platform.
        QCOMPARE(
            box->text, QStringLiteral("当前设置的vu渠道在资金账户中没有维护，请先维护后再启用！"));
        // The record still holds the two stored channels, which were also the ones offered to the
        // chooser.
        QCOMPARE(readJson(RECORD_FILE).value("fmChannelList").toArray(),
            (QJsonArray { "eleme", "meituan" }));
        QCOMPARE(m_script->channelsOffered.size(), 1);
        QCOMPARE(m_script->channelsOffered.at(0).first, (QStringList { "eleme", "meituan" }));

        // No sales screen: the connect button does nothing.
        child<QAbstractButton>(dialog, "cbx_enable_FM")->setChecked(true);
        // Even with takeaway enabled, the state label stays at not logged in, and the window stays
        // open.
        child<QPushButton>(dialog, "btn_fm_connect")->click();
        QCOMPARE(child<QLabel>(dialog, "lbl_fm_state")->text(), QStringLiteral("状态：未登录"));
        QVERIFY(dialog.isVisible());
    }
};

POS_TEST_MAIN(TestSettingsWindowPages)

#include "tst_settingswindowpages.moc"
