/*
 * Presents the device and printing settings as a frameless dialog with four pages, backed by a
 * SettingsForm loaded once at construction. showForm copies the form into the controls. The
 * buttons for second-printer rows, print layouts, the label record and category bindings write
 * into m_form at once. The other controls are read back only by formFromControls when the close
 * button saves. A refused save keeps the dialog open on the page the result names; a successful
 * save applies the customer display switch and ends the dialog.
 */
#include "settings/POS_Dlg_Setting.h"

#include "config/DeviceConfig.h"
#include "config/PrintConfig.h"
#include "devices/POS_Dlg_Second_Display.h"
#include "devices/WG_AdPixmap.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/TakeawayLink.h"
#include "settings/AdPictures.h"
#include "settings/DeviceSettings.h"
#include "settings/LabelPrintSettings.h"
#include "settings/SettingsDialogs.h"
#include "settings/TakeawaySettings.h"
#include "ui_POS_Dlg_Setting.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Dynamic property under which each printer-row widget keeps a pointer to its row's layout; rowOf
// reads it to find the row of a clicked button.
const char *const LAYOUT_PROPERTY = "Layout";

const QString ROW_NAME_STYLE
    = QStringLiteral("background-color:rgb(200,200,200);border-radius: 4px;");
const QString ROW_DELETE_STYLE
    = QStringLiteral("QPushButton{background:transparent;border:none;"
                     "image:url(:/POS/Resource/delete_1.png);}"
                     "QPushButton:checked{image:url(:/POS/Resource/delete_2.png);}");
const QString ROW_SETTING_STYLE = QStringLiteral(
    "QPushButton{background-color:rgb(200,200,200);color:rgb(50,50,50);border-radius:4px;"
    "font:bold 12pt \"微软雅黑\";}"
    "QPushButton:pressed{background-color:rgb(180,180,180);}");

// For example "btn_bind_kind" uses btn_bind_kind_normal.png and, under the mouse,
// btn_bind_kind_hover.png.
QString pictureButtonStyle(const QString &picture)
{
    return QStringLiteral("QPushButton{border:none;border-image:url(:/POS/Resource/%1_normal.png);}"
                          "QPushButton:hover{border-image:url(:/POS/Resource/%1_hover.png);}")
        .arg(picture);
}

// Fills a box with a choice's entries. Each entry's stored value rides in its item data, so the
// "not connected" mark never reaches the files.
void showChoice(QComboBox *box, const SettingsChoice &choice)
{
    box->clear();
    for (const QString &item : choice.items)
        box->addItem(choice.displayText(item), item);
    // A current value that is not among the items selects nothing here: an editable box then shows
    // it as typed text, and a fixed box stays on the entry it had after filling.
    const int index = box->findData(choice.current);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(choice.current);
    box->setEnabled(choice.enabled);
}

// The value a box shows: the stored value of its entry, or the text typed into an editable box.
QString choiceValue(const QComboBox *box)
{
    const int index = box->currentIndex();
    // The entry counts only while the shown text still equals its label. Once other text is typed
    // into an editable box, the index can still point at an old entry, so the typed text wins.
    if (index >= 0 && box->itemText(index) == box->currentText()) {
        const QVariant value = box->itemData(index);
        // An entry added without data answers its label.
        return value.isValid() ? value.toString() : box->currentText();
    }
    return box->currentText();
}

void selectText(QComboBox *box, const QString &text)
{
    // Text that is not in the box leaves the current selection as it is.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// The control is enabled exactly while the switch is on, from now on.
void linkSwitch(QAbstractButton *toggle, QWidget *control)
{
    QObject::connect(toggle, &QAbstractButton::toggled, control, &QWidget::setEnabled);
}

void showMessage(const QString &text, const QString &title = QStringLiteral("提示"))
{
    // The box's answer is ignored.
    POS_Dlg_Message box(title, text);
    box.show(POS_Dlg_Message::Yes, true);
}

QPushButton *rowButton(QWidget *parent, const QString &name, const QSize &size)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    return button;
}

// The customer display follows the stored switch: reloaded when it runs, opened when it does not,
// closed when the switch is off.
void applyCustomerDisplay(bool on)
{
    POS_Dlg_Second_Display *display = POS_Dlg_Second_Display::instance();
    if (on && display) {
        display->reloadAds();
    } else if (on) {
        display = new POS_Dlg_Second_Display(QPixmap(), false, nullptr);
        display->show();
    } else if (display) {
        display->close();
        // deleteLater lets the close finish before the object goes.
        display->deleteLater();
    }
}

} // namespace

POS_Dlg_Setting::POS_Dlg_Setting(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Setting_Class)
{
    ui->setupUi(this);
    // A frameless sub-window, as the message box.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    // An exclusive group keeps exactly one page button checked.
    m_pages = new QButtonGroup(this);
    for (QAbstractButton *page : { ui->btn_print, ui->btn_display, ui->btn_basic, ui->btn_advance })
        m_pages->addButton(page);
    m_pages->setExclusive(true);
    ui->btn_print->setChecked(true);
    ui->cbx_enable_recharege_print->hide();

    // The form must be loaded before showForm, which reads every control's value from it.
    m_form = loadSettingsForm();
    showForm();
    // click() goes through on_btn_basic_clicked, so both the button and the page stack move to the
    // basic page.
    ui->btn_basic->click();

    // Retail and market exclude each other; formFromControls reads only the market box.
    m_version = new QButtonGroup(this);
    m_version->addButton(ui->cbx_retail);
    m_version->addButton(ui->cbx_market);
    m_version->setExclusive(true);
    (m_form.market ? ui->cbx_market : ui->cbx_retail)->setChecked(true);
}

POS_Dlg_Setting::~POS_Dlg_Setting() = default;

void POS_Dlg_Setting::showForm()
{
    // Printers.
    showChoice(ui->combx_main_print, m_form.mainPrinter);
    ui->cbx_enable_qrcode_pay->setChecked(m_form.qrcodePay);
    ui->cbx_enable_label_print->setChecked(m_form.labelPrintOn);
    showChoice(ui->combx_label_print, m_form.labelPrinter);
    // Linked after setChecked, so the box keeps the choice's own enabled flag until the switch is
    // next toggled.
    linkSwitch(ui->cbx_enable_label_print, ui->combx_label_print);
    // Rows are built in form order, so row i of m_rows matches secondPrinters[i].
    showSecondPrinterChoices();
    for (int row = 0; row < m_form.secondPrinters.size(); ++row)
        addPrinterRow(row);

    // Serial devices.
    ui->cbx_enable_rfid->setChecked(m_form.rfidOn);
    showChoice(ui->combox_rfid_port, m_form.rfidPort);
    linkSwitch(ui->cbx_enable_rfid, ui->combox_rfid_port);
    ui->cbx_box_enable->setChecked(m_form.moneyBoxOn);
    showChoice(ui->combox_port, m_form.moneyBoxPort);
    linkSwitch(ui->cbx_box_enable, ui->combox_port);
    ui->cbx_enable_led_display->setChecked(m_form.ledOn);
    showChoice(ui->combox_led_display_port, m_form.ledPort);
    linkSwitch(ui->cbx_enable_led_display, ui->combox_led_display_port);

    ui->cbx_enable_number_slip->setChecked(m_form.numberSlip);
    ui->cbx_enable_guadan_print->setChecked(m_form.heldOrderPrint);
    ui->cbx_disable_orderPriviewPage->setChecked(m_form.disableOrderPreview);
    ui->cbx_enable_cameraPay->setChecked(m_form.cameraPay);

    // Takeaway: the state label follows the sales screen's link while the window is open; the
    // connect button follows later toggles of the switch only.
    if (m_form.fmLoggedIn)
        ui->lbl_fm_state->setText(takeawayStateText(true));
    // Only a link that already exists is followed here; a link made later by the connect button is
    // followed there.
    if (TakeawayLink *link = takeawayLink())
        followTakeawayLink(link);
    ui->cbx_enable_FM->setChecked(m_form.fmOn);
    linkSwitch(ui->cbx_enable_FM, ui->btn_fm_connect);
    ui->ledt_store_id->setText(m_form.storeId);
    ui->ledt_fm_port->setText(m_form.fmPort);

    // Customer display.
    const QRect screen = getSecondScreenRect();
    ui->lbl_resolution->setText(
        QStringLiteral("副屏分辨率: %1x%2").arg(screen.width()).arg(screen.height()));
    showAdPictures();
    ui->btn_second_display_on->setChecked(m_form.secondDisplayOn);
    // The display block starts enabled with the stored switch; on_btn_second_display_on_clicked
    // keeps it in step afterwards.
    ui->wg_display_setting->setEnabled(m_form.secondDisplayOn);
    ui->ledt_time->setText(m_form.slideSeconds);

    // Bank terminal and card reader.
    ui->cbx_enable_bank->setChecked(m_form.bankOn);
    // Filling the type box fires on_combox_bank_pay_type_currentTextChanged, which resets the
    // terminal's checked state and may enable or disable the port box. The port choice shown next
    // then sets the port box's enabled state again.
    showChoice(ui->combox_bank_pay_type, m_form.bankType);
    showChoice(ui->combox_bank_pay_port, m_form.bankPort);
    // Type and port both follow the bank switch; a later type change can still set the port box on
    // its own, and whichever fires last wins.
    linkSwitch(ui->cbx_enable_bank, ui->combox_bank_pay_type);
    linkSwitch(ui->cbx_enable_bank, ui->combox_bank_pay_port);
    ui->cbx_enable_cardReader->setChecked(m_form.cardReaderOn);
    showChoice(ui->combox_cardReaderType, m_form.cardReaderType);
    showChoice(ui->combox_cardReader_Section, m_form.cardReaderSection);
    linkSwitch(ui->cbx_enable_cardReader, ui->combox_cardReaderType);

    // Scale barcodes; the fields are never disabled.
    ui->cbx_box_enable_steelyard->setChecked(m_form.scaleOn);
    ui->ledt_steelyard_sign->setText(m_form.scaleSign);
    // A stored text that is missing from its box leaves the box's existing selection.
    selectText(ui->combox_steelyard_first_5, m_form.scaleFirst5);
    selectText(ui->combox_steelyard_second_5, m_form.scaleSecond5);

    ui->cbx_enable_Separate->setChecked(m_form.separateLine);
}

// A tile per picture that loads, three to a grid row after the add button and its spacer.
void POS_Dlg_Setting::showAdPictures()
{
    // Stored paths whose file no longer loads get no tile, so they drop out at the next save,
    // because formFromControls rebuilds the list from the tiles.
    for (const QString &path : m_form.adPictures) {
        const QPixmap picture(path);
        if (picture.isNull())
            continue;
        addAdTile(picture, path);
    }
}

void POS_Dlg_Setting::addAdTile(const QPixmap &picture, const QString &path)
{
    auto *tile = new WG_AdPixmap(picture, path, ui->gridLayout, this);
    // The delete button is found by object name; a tile without a child named btn_delete gets no
    // delete connection.
    connect(tile->findChild<QPushButton *>(QStringLiteral("btn_delete")), &QPushButton::clicked,
        this, &POS_Dlg_Setting::slot_btn_adPixmap_delete_clicked);
    // With only the add button and spacer in the grid (count 2), the first tile goes to row 0,
    // column 1; the third (count 4) goes to row 1, column 0.
    AdPictures::addTile(ui->gridLayout, tile);
}

SettingsForm POS_Dlg_Setting::formFromControls() const
{
    // Starts from m_form, so values the controls do not carry (printer rows, print layouts, the
    // label record, the choice lists) keep what the dialog's buttons wrote.
    SettingsForm form = m_form;
    form.market = ui->cbx_market->isChecked();
    form.disableOrderPreview = ui->cbx_disable_orderPriviewPage->isChecked();

    form.mainPrinter.current = choiceValue(ui->combx_main_print);
    form.labelPrintOn = ui->cbx_enable_label_print->isChecked();
    form.labelPrinter.current = choiceValue(ui->combx_label_print);

    form.qrcodePay = ui->cbx_enable_qrcode_pay->isChecked();
    form.secondDisplayOn = ui->btn_second_display_on->isChecked();
    form.slideSeconds = ui->ledt_time->text();
    // The tiles are the grid's widgets after the add button, in the grid's order.
    form.adPictures.clear();
    // Starting at 1 skips the add button. The spacer has no widget, so the cast yields null and it
    // is skipped. Each path is rebuilt from the tile's file name through secondDisplayAdPath
    // rather than taken from the tile.
    for (int i = 1; i < ui->gridLayout->count(); ++i) {
        if (auto *tile = qobject_cast<WG_AdPixmap *>(ui->gridLayout->itemAt(i)->widget()))
            form.adPictures.append(secondDisplayAdPath(tile->fileName()));
    }

    form.bankOn = ui->cbx_enable_bank->isChecked();
    form.bankType.current = choiceValue(ui->combox_bank_pay_type);
    form.bankPort.current = choiceValue(ui->combox_bank_pay_port);
    form.ledOn = ui->cbx_enable_led_display->isChecked();
    form.ledPort.current = choiceValue(ui->combox_led_display_port);
    form.moneyBoxOn = ui->cbx_box_enable->isChecked();
    form.moneyBoxPort.current = choiceValue(ui->combox_port);
    form.cardReaderOn = ui->cbx_enable_cardReader->isChecked();
    form.cardReaderType.current = choiceValue(ui->combox_cardReaderType);
    form.cardReaderSection.current = choiceValue(ui->combox_cardReader_Section);
    form.numberSlip = ui->cbx_enable_number_slip->isChecked();
    form.heldOrderPrint = ui->cbx_enable_guadan_print->isChecked();
    form.cameraPay = ui->cbx_enable_cameraPay->isChecked();
    form.separateLine = ui->cbx_enable_Separate->isChecked();
    form.rfidOn = ui->cbx_enable_rfid->isChecked();
    form.rfidPort.current = choiceValue(ui->combox_rfid_port);

    form.scaleOn = ui->cbx_box_enable_steelyard->isChecked();
    form.scaleSign = ui->ledt_steelyard_sign->text();
    // The scale boxes store their shown text, not item data.
    form.scaleFirst5 = ui->combox_steelyard_first_5->currentText();
    form.scaleSecond5 = ui->combox_steelyard_second_5->currentText();

    form.fmOn = ui->cbx_enable_FM->isChecked();
    form.storeId = ui->ledt_store_id->text();
    form.fmPort = ui->ledt_fm_port->text();
    return form;
}

void POS_Dlg_Setting::on_btn_close_clicked()
{
    // Every control is read again here; nothing is stored before the close button.
    const SettingsSaveResult result = saveSettingsForm(formFromControls());
    if (!result.saved()) {
        showMessage(result.message);
        // Only a refusal moves to the page it names; any other failure just shows its message and
        // keeps the dialog open.
        if (result.outcome == SettingsSaveResult::Refused)
            showPage(result.page);
        return;
    }
    if (!result.message.isEmpty())
        showMessage(result.message);
    // The display follows the switch only after the save has succeeded.
    applyCustomerDisplay(ui->btn_second_display_on->isChecked());
    // Ends the dialog with -1, which is what exec returns to the caller.
    done(-1);
}

void POS_Dlg_Setting::showPage(SettingsPage page)
{
    // The page buttons were added in the order of the page stack.
    const int index = static_cast<int>(page);
    // buttons() keeps the order of addButton (print, display, basic, advance), so the page's value
    // must name the same position in the group and in the page stack.
    m_pages->buttons().at(index)->setChecked(true);
    ui->stackedWidget->setCurrentIndex(index);
}

void POS_Dlg_Setting::on_btn_display_clicked()
{
    showPage(SettingsPage::Display);
}

void POS_Dlg_Setting::on_btn_print_clicked()
{
    showPage(SettingsPage::Print);
}

void POS_Dlg_Setting::on_btn_basic_clicked()
{
    showPage(SettingsPage::Basic);
}

void POS_Dlg_Setting::on_btn_advance_clicked()
{
    showPage(SettingsPage::Advance);
}

// Rebuilt after each add and delete, because the form's list of choices changes with the rows.
void POS_Dlg_Setting::showSecondPrinterChoices()
{
    ui->combx_second_print->clear();
    ui->combx_second_print->addItems(m_form.secondPrinterChoices);
}

void POS_Dlg_Setting::addPrinterRow(int row)
{
    const SecondPrinterRow &printer = m_form.secondPrinters.at(row);
    PrinterRow widgets;

    widgets.name = new QLabel(printer.name, ui->page_print);
    widgets.name->setFont(QFont(QStringLiteral("微软雅黑"), 9, QFont::Normal));
    widgets.name->setStyleSheet(ROW_NAME_STYLE);
    widgets.name->setFixedSize(160, 40);
    widgets.name->setWordWrap(true);
    widgets.name->setAlignment(Qt::Alignment(0xA4));

    // The delete button is a child of the name label, not of the page, so rowOf climbs one parent
    // to find its row.
    auto *remove = rowButton(widgets.name, QStringLiteral("btn_delete_print"), QSize(70, 60));
    remove->setFlat(true);
    remove->setCheckable(true);
    remove->setAutoDefault(false);
    remove->setStyleSheet(ROW_DELETE_STYLE);
    // With a 160x40 label and a 60-high button, x = 160 - 50 = 110 and y = (40 - 60) / 2 = -10, so
    // the button overhangs the label by 10 px above and below.
    remove->move(widgets.name->width() - 50, (widgets.name->height() - 60) / 2);
    connect(remove, &QPushButton::clicked, this, &POS_Dlg_Setting::slot_btn_delete_print_clicked);

    widgets.bind = rowButton(ui->page_print, QStringLiteral("btn_bind_kind"), QSize(122, 33));
    widgets.bind->setStyleSheet(pictureButtonStyle(QStringLiteral("btn_bind_kind")));
    connect(
        widgets.bind, &QPushButton::clicked, this, &POS_Dlg_Setting::slot_btn_bind_kind_clicked);
    widgets.view = rowButton(ui->page_print, QStringLiteral("btn_view_kind"), QSize(150, 33));
    widgets.view->setStyleSheet(pictureButtonStyle(QStringLiteral("btn_view_kind")));
    connect(
        widgets.view, &QPushButton::clicked, this, &POS_Dlg_Setting::slot_btn_view_kind_clicked);
    widgets.unbind = rowButton(ui->page_print, QStringLiteral("btn_unbind_kind"), QSize(122, 33));
    widgets.unbind->setStyleSheet(pictureButtonStyle(QStringLiteral("btn_unbind_kind")));
    connect(widgets.unbind, &QPushButton::clicked, this,
        &POS_Dlg_Setting::slot_btn_unbind_kind_clicked);
    // The setting button is not kept in PrinterRow; its row is found only through the property.
    auto *setting = rowButton(ui->page_print, QStringLiteral("btn_setting"), QSize(120, 30));
    setting->setText(QStringLiteral("参数设置"));
    setting->setStyleSheet(ROW_SETTING_STYLE);
    connect(setting, &QPushButton::clicked, this, &POS_Dlg_Setting::slot_btn_printConfig_clicked);

    widgets.layout = new QHBoxLayout;
    widgets.layout->setSpacing(20);
    // Every widget of the row carries the row's layout in the property. The delete button has none
    // and is resolved through its label.
    for (QWidget *item : std::initializer_list<QWidget *> {
             widgets.name, widgets.bind, widgets.view, widgets.unbind, setting }) {
        widgets.layout->addWidget(item);
        item->setProperty(LAYOUT_PROPERTY, QVariant::fromValue<QObject *>(widgets.layout));
    }
    widgets.layout->addStretch();
    // The rows sit between the divider and the closing spacer.
    ui->vl_add_print->insertLayout(ui->vl_add_print->count() - 1, widgets.layout);

    // Called with row equal to the current size, so the insert appends and keeps m_rows aligned
    // with secondPrinters.
    m_rows.insert(row, widgets);
    // Chooses between bind and view/unbind for the new row's categories.
    refreshRow(row);
}

// A row with bound categories offers to view and unbind them; one without offers to bind.
void POS_Dlg_Setting::refreshRow(int row)
{
    const bool bound = !m_form.secondPrinters.at(row).categoryIds.isEmpty();
    const PrinterRow &widgets = m_rows.at(row);
    widgets.bind->setVisible(!bound);
    widgets.view->setVisible(bound);
    widgets.unbind->setVisible(bound);
}

int POS_Dlg_Setting::rowOf(QObject *sender) const
{
    // The delete button sits inside the name label, which carries the row's layout.
    QObject *carrier = sender;
    // A sender without the property (the delete button) is swapped for its parent, the name label.
    if (carrier && !carrier->property(LAYOUT_PROPERTY).isValid())
        carrier = carrier->parent();
    // A null sender, as in a direct call, gives -1.
    if (!carrier)
        return -1;
    auto *layout = carrier->property(LAYOUT_PROPERTY).value<QObject *>();
    // Rows are matched by layout pointer, so a row is still found after deletions shift m_rows.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).layout == layout)
            return row;
    }
    // Every caller returns without a change on -1.
    return -1;
}

void POS_Dlg_Setting::on_btn_add_print_clicked()
{
    // The size before the add shows whether addSecondPrinter appended a row.
    const int rows = m_form.secondPrinters.size();
    const QString refusal = m_form.addSecondPrinter(ui->combx_second_print->currentText());
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    if (m_form.secondPrinters.size() == rows)
        return; // nothing chosen
    showSecondPrinterChoices();
    // The new row is the last one, at the old size.
    addPrinterRow(rows);
}

void POS_Dlg_Setting::slot_btn_delete_print_clicked()
{
    const int row = rowOf(sender());
    if (row < 0)
        return;
    // The widgets leave m_rows before the form's row is deleted, so both lists shrink at the same
    // index.
    const PrinterRow widgets = m_rows.takeAt(row);
    m_form.deleteSecondPrinter(row);
    showSecondPrinterChoices();
    // Detached from the page's layout before it is emptied, so the page no longer lays out the
    // row.
    ui->vl_add_print->removeItem(widgets.layout);
    // The button that was clicked is inside the row: its widgets go once the click is over.
    while (QLayoutItem *item = widgets.layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // Each layout item is deleted now; only the widgets and the layout wait for deleteLater.
        delete item;
    }
    widgets.layout->deleteLater();
}

void POS_Dlg_Setting::chooseCategories(QObject *sender)
{
    const int row = rowOf(sender);
    if (row < 0)
        return;
    // The chooser starts from the row's bound ids; a cancelled chooser returns no value and
    // changes nothing.
    const std::optional<QStringList> chosen
        = SettingsDialogs::create()->chooseCategories(m_form.secondPrinters.at(row).categoryIds);
    if (chosen) {
        m_form.bindSecondPrinter(row, *chosen);
        refreshRow(row);
    }
    // Activating the settings window again in every case gives it back the keyboard after the
    // chooser closes.
    activateWindow();
}

void POS_Dlg_Setting::slot_btn_bind_kind_clicked()
{
    // Bind and view both open the chooser, so viewing can also change the binding.
    chooseCategories(sender());
}

void POS_Dlg_Setting::slot_btn_view_kind_clicked()
{
    chooseCategories(sender());
}

void POS_Dlg_Setting::slot_btn_unbind_kind_clicked()
{
    const int row = rowOf(sender());
    if (row < 0)
        return;
    // Unbinding is binding an empty list; refreshRow then shows the bind button again.
    m_form.bindSecondPrinter(row, {});
    refreshRow(row);
}

void POS_Dlg_Setting::slot_btn_printConfig_clicked()
{
    const int row = rowOf(sender());
    if (row < 0)
        return;
    // A reference into m_form, so the edited layout lands in the row itself.
    SecondPrinterRow &printer = m_form.secondPrinters[row];
    PrintConfig config(printer.printConfig);
    // The name is set from the row each time, so the layout carries the printer it belongs to.
    config.setName(printer.name);
    if (const std::optional<PrintConfig> edited
        = SettingsDialogs::create()->editPrintLayout(config))
        printer.printConfig = edited->toJsonObject();
}

void POS_Dlg_Setting::on_btn_mainPrintConfig_clicked()
{
    const std::optional<PrintConfig> edited
        = SettingsDialogs::create()->editPrintLayout(PrintConfig(m_form.mainPrintConfig));
    // A cancelled editor leaves the main layout as it was.
    if (edited)
        m_form.mainPrintConfig = edited->toJsonObject();
}

void POS_Dlg_Setting::on_btn_labelPrintConfig_clicked()
{
    // The printer is the label box's stored value, so a marked entry passes its stored name, not
    // the label shown.
    const QString refusal = editLabelLayout(
        m_form.labelPrintConfig, choiceValue(ui->combx_label_print), *SettingsDialogs::create());
    if (!refusal.isEmpty())
        showMessage(refusal);
    activateWindow();
}

void POS_Dlg_Setting::on_btn_label_print_bind_kind_clicked()
{
    bindLabelCategories(m_form.labelPrintConfig, *SettingsDialogs::create());
}

void POS_Dlg_Setting::on_btn_second_display_on_clicked()
{
    // Only sets the enabled state; the display itself changes at close.
    ui->wg_display_setting->setEnabled(ui->btn_second_display_on->isChecked());
}

void POS_Dlg_Setting::on_btn_add_pixmap_clicked()
{
    // Counted from the grid, so a deleted tile frees its place at once. For example, with 4 tiles
    // a choice of three pictures still adds all three, giving 7; with 5 or more the chooser does
    // not open.
    const QString full = AdPictures::limitMessage(AdPictures::tileCount(ui->gridLayout));
    if (!full.isEmpty()) {
        showMessage(full);
        return;
    }
    const QStringList files = SettingsDialogs::create()->choosePictureFiles(this);
    // add answers only pictures that were copied and read back, and each gets a tile in the order
    // chosen.
    for (const AdPictures::Added &added : AdPictures::add(files))
        addAdTile(QPixmap::fromImage(added.picture), added.path);
}

void POS_Dlg_Setting::slot_btn_adPixmap_delete_clicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    // The tile is the delete button's parent widget; removeTile moves the later tiles up and
    // deletes the tile later.
    if (button && button->parentWidget())
        AdPictures::removeTile(ui->gridLayout, button->parentWidget());
}

void POS_Dlg_Setting::on_ledt_steelyard_sign_editingFinished()
{
    // Checked each time editing finishes. The error only informs: the text is kept and the focus
    // returns to the field.
    const QString error = scaleSignError(
        ui->cbx_box_enable_steelyard->isChecked(), ui->ledt_steelyard_sign->text());
    if (error.isEmpty())
        return;
    showMessage(error, QStringLiteral("错误"));
    ui->ledt_steelyard_sign->setFocus();
}

void POS_Dlg_Setting::on_combox_bank_pay_type_currentTextChanged(const QString &text)
{
    // A type it does not know leaves the port box's enabled state as it is.
    if (const std::optional<bool> portUsed = bankTypeChanged(text))
        ui->combox_bank_pay_port->setEnabled(*portUsed);
}

void POS_Dlg_Setting::on_combox_bank_pay_port_currentTextChanged(const QString &)
{
    // Any port change, including the one while the box is filled, resets the terminal's checked
    // state.
    bankPortChanged();
}

void POS_Dlg_Setting::on_btn_testConnect_clicked()
{
    // Tests the values the boxes show now, even if they are not saved.
    testBankTerminal(choiceValue(ui->combox_bank_pay_type), choiceValue(ui->combox_bank_pay_port));
}

void POS_Dlg_Setting::on_btn_fm_connect_clicked()
{
    // Follows only a link that is handed back; a null answer leaves the state label as it is.
    if (TakeawayLink *made = connectTakeaway())
        followTakeawayLink(made);
}

void POS_Dlg_Setting::followTakeawayLink(TakeawayLink *link)
{
    // The link's signal carries no socket state; the slot does not read one.
    connect(link, &TakeawayLink::linkStateChanged, this,
        [this] { slot_tcpSocket_stateChanged(QAbstractSocket::UnconnectedState); });
}

void POS_Dlg_Setting::slot_tcpSocket_stateChanged(QAbstractSocket::SocketState)
{
    // Reads the logged-in state afresh; the socket-state argument is ignored.
    ui->lbl_fm_state->setText(takeawayStateText(takeawayLoggedIn()));
}

void POS_Dlg_Setting::on_btn_fm_channel_clicked()
{
    // A non-empty answer is shown as a message.
    const QString message = chooseTakeawayChannels(*SettingsDialogs::create());
    if (!message.isEmpty())
        showMessage(message);
}

// Empty, so Escape does not end the dialog.
void POS_Dlg_Setting::reject() { }

void POS_Dlg_Setting::closeEvent(QCloseEvent *event)
{
    // Does not call QDialog's own handler, which would call reject.
    event->accept();
}
