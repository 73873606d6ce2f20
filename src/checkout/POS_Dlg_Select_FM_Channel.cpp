/*
 * A multiple-choice chooser of delivery platforms, plus a packing-fee item picker. A button is
 * added for each code in PLATFORM_CODES that has a usable takeout capital account in the POS
 * detail. It is checked when the code appears in codes, and it carries a corner mark that the base
 * class's released slot shows or hides. Because each button holds its code string,
 * getCheckedObjects returns the chosen codes. A row inserted below the buttons holds an editable
 * combo box of all items, showing "NUMBER-NAME" with the ID as data. getPackingFeeItemId returns
 * that ID only when the typed text matches the current item.
 */
#include "checkout/POS_Dlg_Select_FM_Channel.h"

#include "core/ids.h"
#include "orders/paymentmethod.h"
#include "session/PosSession.h"
#include "storage/PosTables.h"
#include "ui_POS_Dlg_Select.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const int MARK_SIDE = 34;

QFont rowFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(12);
    return font;
}

} // namespace

// The order of this list sets the order of the buttons.
const QStringList POS_Dlg_Select_FM_Channel::PLATFORM_CODES { QStringLiteral("baidu"),
    QStringLiteral("meituan"), QStringLiteral("koubei"), QStringLiteral("daojia"),
    QStringLiteral("fmwd"), QStringLiteral("eleme") };

POS_Dlg_Select_FM_Channel::POS_Dlg_Select_FM_Channel(
    const QStringList &codes, const QString &packingFeeItemId, QWidget *parent)
    : POS_Dlg_Select(QStringLiteral("vu设置"), true, parent)
    , comboBox(new QComboBox(this))
{
    const PosSession &session = PosSession::current();
    const QJsonObject detail = session.getPosDetail().toJsonObject();
    for (const QString &code : PLATFORM_CODES) {
        const CapitalAccountListItem account = findTakeoutCapitalAccount(detail, code);
        // An account id of 0 means the platform gets no button.
        if (idValue(account.getId()) == 0)
            continue; // no account, or none usable: not offered
        const bool chosen = codes.contains(code);
        QPushButton *button = createButton(account.getTakeoutName(), code, chosen);
        auto *mark = new QLabel(button);
        mark->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/角标.png")));
        mark->setScaledContents(true);
        mark->setFixedSize(MARK_SIDE, MARK_SIDE);
        // The mark sits in the top-right corner. With the fixed 120-pixel width it starts at x 86.
        mark->move(button->width() - MARK_SIDE, 0);
        mark->setVisible(chosen);
    }

    auto *column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(QStringLiteral("打包费物料"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(rowFont());
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFont(rowFont());
    comboBox->setEditable(true);
    row->addWidget(label);
    row->addWidget(comboBox);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
    // Below the buttons and their spacer, above cancel and OK.
    ui->verticalLayout->insertLayout(
        ui->verticalLayout->indexOf(ui->horizontalLayout_buttons), column);

    comboBox->clear();
    QStringList texts;
    for (const QJsonValue &value : PosItemTable().allItems()) {
        const QJsonObject goods = value.toObject();
        const QString id = goods.value(QStringLiteral("ID")).toString();
        const QString text
            = QStringLiteral("%1-%2").arg(goods.value(QStringLiteral("NUMBER")).toString(),
                goods.value(QStringLiteral("NAME")).toString());
        // The first item added becomes current. If no ID matches packingFeeItemId, the first item
        // stays selected.
        comboBox->addItem(text, id);
        texts.append(text);
        if (id == packingFeeItemId)
            comboBox->setCurrentIndex(comboBox->count() - 1);
    }
    comboBox->setCompleter(new QCompleter(texts, this));
}

POS_Dlg_Select_FM_Channel::~POS_Dlg_Select_FM_Channel() = default;

QString POS_Dlg_Select_FM_Channel::getPackingFeeItemId() const
{
    // Text that is edited but does not match the current item's text exactly, such as part of a
    // name that was not picked from the completer, gives an empty id.
    if (comboBox->currentText() != comboBox->itemText(comboBox->currentIndex()))
        return QString();
    return comboBox->currentData().toString();
}
