/*
 * Runs the label designer. The constructor loads the record into the size fields, the font
 * controls and the positions of the three sample texts. The slots then resize the preview and
 * refont the texts as those controls change. The event filter installed on the three texts drags
 * them inside the preview, and two dynamic properties on each label remember the grab point and
 * whether the left button is down. Saving copies every control and each text's top-left position
 * into the record and ends with 1; cancelling ends with 0 and leaves the record as given.
 */
#include "printing/POS_Dlg_Label_Print2.h"

#include "printing/PrintFrame.h"
#include "ui_POS_Dlg_Label_Print2.h"

#include <QMouseEvent>

namespace {

// Dynamic property on each dragged label: the press position in the label's own coordinates, kept
// while the left button is down.
const char *const PROPERTY_POINT = "PROPERTY_POINT";
const char *const PROPERTY_MOUSE_PRESSED = "PROPERTY_MOUSE_PRESSED";

// The preview's size for texts that are no whole number.
const int DEFAULT_WIDTH_MM = 500;
const int DEFAULT_HEIGHT_MM = 300;

// Text that is not a base-10 whole number gives the fallback; a negative number passes through
// unchanged.
int millimetres(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

// Any text that is not a whole number gives 0, and the save stores that 0 as it is.
int wholeNumber(const QString &text)
{
    return text.toInt();
}

} // namespace

// Example: preview 200×100, text 50×20, position (180, -5). y becomes 0; then 180 + 50 - 1 = 229
// exceeds 200, so x becomes 150; y stays, since 0 + 19 is within 100.
QPoint keepInsidePreview(QPoint position, const QSize &text, const QSize &preview)
{
    if (position.x() < 0)
        position.setX(0);
    if (position.y() < 0)
        position.setY(0);
    if (position.x() + text.width() - 1 > preview.width())
        position.setX(preview.width() - text.width());
    if (position.y() + text.height() - 1 > preview.height())
        position.setY(preview.height() - text.height());
    return position;
}

POS_Dlg_Label_Print2::POS_Dlg_Label_Print2(const LabelPrintConfig &config, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Label_Print2_Class)
    , m_config(config)
{
    // The form connects the slots by name, so every value set below that changes a widget runs
    // its slot.
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/POS/Resource/logo.png")));
    for (QLabel *text : { ui->lbl_itemName, ui->lbl_itemPrice, ui->lbl_itemRemark }) {
        text->installEventFilter(this);
        text->adjustSize();
    }
    // A stored size of 0 or less leaves the field with the form's own text.
    if (m_config.getWidth() > 0)
        ui->ledt_width->setText(QString::number(m_config.getWidth()));
    if (m_config.getHeight() > 0)
        ui->ledt_height->setText(QString::number(m_config.getHeight()));
    // Truncates the stored value toward zero, then clamps it to the box's range: 9.7 with a range
    // of 6 to 72 shows 9.
    const auto inRange = [](const QSpinBox *box, double value) {
        return qBound(box->minimum(), int(value), box->maximum());
    };
    ui->spinBox_printFontSize->setValue(inRange(ui->spinBox_printFontSize, m_config.getFontSzie()));
    ui->spinBox_printPaperOffset->setValue(
        inRange(ui->spinBox_printPaperOffset, m_config.getOffset()));
    // A family that is not installed leaves the chooser's current one.
    ui->fontComboBox_printFontFamily->setCurrentText(m_config.getFontFamily());
    // Stored positions are taken as they are, without keepInsidePreview, so a text can start
    // outside the preview.
    ui->lbl_itemName->move(m_config.getItemNameLeft(), m_config.getItemNameTop());
    ui->lbl_itemRemark->move(m_config.getItemRemarkLeft(), m_config.getItemRemarkTop());
    ui->lbl_itemPrice->move(m_config.getItemPriceLeft(), m_config.getItemPriceTop());
}

POS_Dlg_Label_Print2::~POS_Dlg_Label_Print2() = default;

bool POS_Dlg_Label_Print2::eventFilter(QObject *watched, QEvent *event)
{
    auto *text = qobject_cast<QLabel *>(watched);
    if (!text)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            text->setProperty(PROPERTY_POINT, press->pos());
            text->setProperty(PROPERTY_MOUSE_PRESSED, true);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        text->setProperty(PROPERTY_MOUSE_PRESSED, false);
        break;
    case QEvent::MouseMove:
        if (text->property(PROPERTY_MOUSE_PRESSED).toBool()) {
            const auto *move = static_cast<QMouseEvent *>(event);
            // The grabbed point follows the mouse.
            const QPoint to = text->pos() + move->pos() - text->property(PROPERTY_POINT).toPoint();
            // Clamping against ui->widget's size keeps the dragged text within the preview's box.
            text->move(keepInsidePreview(to, text->size(), ui->widget->size()));
        }
        break;
    default:
        break;
    }
    // Returning false lets each label still handle the mouse events itself.
    return false;
}

void POS_Dlg_Label_Print2::sizePreview(const QString &widthText, const QString &heightText)
{
    // Example: at 96 dpi a width text of 50 gives 188 pixels, and an empty text gives 500 mm,
    // which is 1889 pixels.
    const int dpi = logicalDpiX();
    ui->widget->setFixedSize(millimetresToPixels(millimetres(widthText, DEFAULT_WIDTH_MM), dpi),
        millimetresToPixels(millimetres(heightText, DEFAULT_HEIGHT_MM), dpi));
}

void POS_Dlg_Label_Print2::on_ledt_width_textChanged(const QString &text)
{
    sizePreview(text, ui->ledt_height->text());
}

void POS_Dlg_Label_Print2::on_ledt_height_textChanged(const QString &text)
{
    sizePreview(ui->ledt_width->text(), text);
}

void POS_Dlg_Label_Print2::setTextsFont(const QFont &font)
{
    for (QLabel *text : { ui->lbl_itemName, ui->lbl_itemPrice, ui->lbl_itemRemark }) {
        text->setFont(font);
        text->adjustSize();
    }
}

void POS_Dlg_Label_Print2::on_spinBox_printFontSize_valueChanged(int value)
{
    QFont font = ui->lbl_itemName->font();
    // Pixels here, points on the label: the preview shows what fits, not the exact glyphs.
    font.setPixelSize(qMax(1, value));
    setTextsFont(font);
}

void POS_Dlg_Label_Print2::on_fontComboBox_printFontFamily_currentFontChanged(const QFont &font)
{
    setTextsFont(font);
}

void POS_Dlg_Label_Print2::on_btn_save_clicked()
{
    m_config.setWidth(wholeNumber(ui->ledt_width->text()));
    m_config.setHeight(wholeNumber(ui->ledt_height->text()));
    m_config.setFontFamily(ui->fontComboBox_printFontFamily->currentText());
    m_config.setOffset(wholeNumber(ui->spinBox_printPaperOffset->text()));
    m_config.setFontSzie(wholeNumber(ui->spinBox_printFontSize->text()));
    // Positions are saved as each text's top-left corner in preview pixels.
    m_config.setItemNameLeft(ui->lbl_itemName->x());
    m_config.setItemNameTop(ui->lbl_itemName->y());
    m_config.setItemPriceLeft(ui->lbl_itemPrice->x());
    m_config.setItemPriceTop(ui->lbl_itemPrice->y());
    m_config.setItemRemarkLeft(ui->lbl_itemRemark->x());
    m_config.setItemRemarkTop(ui->lbl_itemRemark->y());
    // Ends exec() with 1, the value the caller checks before reading config().
    done(1);
}

void POS_Dlg_Label_Print2::on_btn_cancel_clicked()
{
    done(0);
}
