/*
 * Builds a grid of checkable buttons, five to a row, and finds out what was chosen by scanning the
 * grid for checked buttons. Each button stores its JSON value as a dynamic property. For single
 * choice the buttons join an exclusive QButtonGroup. The pressed and released slots lift
 * exclusivity around a click on the already checked button, so that button can be unchecked. The
 * close and cancel buttons end with -1; the enter button ends with 1.
 */
#include "checkout/POS_Dlg_Select.h"

#include "ui_POS_Dlg_Select.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {

// The property name that createButton writes and both readers read back.
const char *const VALUE_PROPERTY = "PROPERTY_JSONOBJECT";
const int BUTTONS_PER_ROW = 5;
const int BUTTON_WIDTH = 120;
const int BUTTON_HEIGHT = 60;
const int TEXT_PADDING = 10;

// The border colour is the only sign of the choice.
const char *const BUTTON_STYLE = "QPushButton\n{font-size:16px;\nborder:2px solid #aaaaaa;\n}\n"
                                 "QPushButton:checked\n{\nborder:2px solid rgb(0, 170, 255);\n}";

} // namespace

POS_Dlg_Select::POS_Dlg_Select(const QString &title, bool multiSelect, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Select_Class)
    , group(nullptr)
    , multiSelect(multiSelect)
{
    ui->setupUi(this);
    group = new QButtonGroup(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->gridLayout->setAlignment(Qt::AlignLeft);
    ui->lbl_name->setText(title);
}

POS_Dlg_Select::~POS_Dlg_Select() = default;

// The grid cell comes from the layout's item count. For example, with 6 items already present the
// button goes to row 1, column 1.
QPushButton *POS_Dlg_Select::createButton(
    const QString &text, const QJsonValue &value, bool checked)
{
    auto *button = new QPushButton(this);
    // multiSelect is read at creation, so setMultiSelect must come before buttons are added.
    // Buttons made earlier keep their group membership.
    if (!multiSelect)
        group->addButton(button);
    button->setFixedSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    button->setStyleSheet(QString::fromLatin1(BUTTON_STYLE));
    button->setCheckable(true);
    button->setFlat(true);
    button->setChecked(false);
    button->setText(text);
    button->show();
    button->setProperty(VALUE_PROPERTY, QVariant::fromValue(value));
    // This is checked after joining the group. In single choice, passing checked for several
    // entries leaves only the last one checked.
    button->setChecked(checked);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    // The text is elided to the fixed width minus the padding, 110 pixels.
    button->setText(QFontMetrics(button->font())
                        .elidedText(text, Qt::ElideRight, button->width() - TEXT_PADDING));
    button->setToolTip(text);

    const int n = ui->gridLayout->count();
    ui->gridLayout->addWidget(button, n / BUTTONS_PER_ROW, n % BUTTONS_PER_ROW);

    connect(button, &QPushButton::pressed, this, &POS_Dlg_Select::slot_btn_item_pressed);
    connect(button, &QPushButton::released, this, &POS_Dlg_Select::slot_btn_item_released);
    return button;
}

// Walks the grid in layout order and skips any item that is not a QPushButton.
QList<QPushButton *> POS_Dlg_Select::checkedButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < ui->gridLayout->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(ui->gridLayout->itemAt(i)->widget());
        if (button && button->isChecked())
            buttons.append(button);
    }
    return buttons;
}

QStringList POS_Dlg_Select::getCheckedObjects() const
{
    QStringList values;
    for (const QPushButton *button : checkedButtons())
        values.append(button->property(VALUE_PROPERTY).toJsonValue().toString());
    return values;
}

QJsonValue POS_Dlg_Select::firstCheckedValue() const
{
    const QList<QPushButton *> buttons = checkedButtons();
    if (buttons.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return buttons.first()->property(VALUE_PROPERTY).toJsonValue();
}

void POS_Dlg_Select::setMultiSelect(bool value)
{
    multiSelect = value;
}

void POS_Dlg_Select::on_btn_close_clicked()
{
    done(-1);
}

void POS_Dlg_Select::on_btn_cancel_clicked()
{
    done(-1);
}

void POS_Dlg_Select::on_btn_enter_clicked()
{
    done(1);
}

// An exclusive group never lets its checked button be unchecked; opening the group for the one
// click on the checked button lets a touch take the choice back.
void POS_Dlg_Select::slot_btn_item_pressed()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!multiSelect && button && button->isChecked())
        group->setExclusive(false);
}

// released() comes after the click has changed the check state.
void POS_Dlg_Select::slot_btn_item_released()
{
    if (!multiSelect)
        group->setExclusive(true);
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // A corner mark a caller put inside the button follows the choice.
    if (auto *mark = button->findChild<QLabel *>())
        mark->setVisible(button->isChecked());
}
