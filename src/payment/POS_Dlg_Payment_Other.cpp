#include "payment/POS_Dlg_Payment_Other.h"

#include "core/helpers.h"
#include "orders/PaymentKinds.h"
#include "payment/PaymentFrame.h"
#include "payment/paymentaccounts.h"
#include "ui_POS_Dlg_Payment_Other.h"

#include <QButtonGroup>
#include <QPushButton>

namespace {

const char *const PROPERTY_JSONOBJECT = "PROPERTY_JSONOBJECT";
const int COLUMNS = 5;
const QSize BUTTON_SIZE(120, 60);
// Room left beside the caption inside the button's border.
const int CAPTION_MARGIN = 10;

} // namespace

POS_Dlg_Payment_Other::POS_Dlg_Payment_Other(PaymentLineCreateRequest lineIn, QWidget *parent)
    : QDialog(parent)
    , lineIn(std::move(lineIn))
    , ui(new Ui::POS_Dlg_Payment_Other_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->btn_close->setIcon(QIcon(QStringLiteral(":/POS/Resource/close_normal.png")));
    buttonGroup = new QButtonGroup(this);
    ui->gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const PaymentLineCreateRequest &line = this->lineIn;
    if (!line.getType().isEmpty())
        ui->ldt_summary->setText(line.getSummary());
    if (line.getAmount() >= Money::oneFen())
        ui->ldt_pay->setText(line.getAmount().text());

    buttonGroup->setExclusive(false);
    const QVector<CapitalAccount> accounts
        = shopAccountsOfType(PaymentKinds::get(PaymentKind::Id::Other).type);
    for (const CapitalAccount &account : accounts)
        addAccountButton(
            account.getCapitalAccountName(), account.toJsonObject(), isLineAccount(account, line));
    buttonGroup->setExclusive(true);
}

POS_Dlg_Payment_Other::~POS_Dlg_Payment_Other() = default;

void POS_Dlg_Payment_Other::addAccountButton(
    const QString &name, const QJsonObject &account, bool checked)
{
    const int n = ui->gridLayout->count();
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("btn_account_%1").arg(n));
    button->setCheckable(true);
    button->setFlat(true);
    button->setFixedSize(BUTTON_SIZE);
    buttonGroup->addButton(button);
    button->setStyleSheet(QStringLiteral("QPushButton\n{font-size:16px;\nborder:2px solid "
                                         "#aaaaaa;\n}\nQPushButton:checked\n{\nborder:2px solid "
                                         "rgb(0, 170, 255);\n}"));
    button->setProperty(PROPERTY_JSONOBJECT, account);
    button->setChecked(checked);
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    setElidedCaption(button, name, BUTTON_SIZE.width() - CAPTION_MARGIN);
    connect(button, &QPushButton::pressed, this, &POS_Dlg_Payment_Other::slot_btn_item_pressed);
    connect(button, &QPushButton::released, this, &POS_Dlg_Payment_Other::slot_btn_item_released);
    ui->gridLayout->addWidget(button, n / COLUMNS, n % COLUMNS);
}

PaymentLineCreateRequest POS_Dlg_Payment_Other::createPaymentLine() const
{
    PaymentLineCreateRequest line;
    for (int i = 0; i < ui->gridLayout->count(); ++i) {
        const auto *button = qobject_cast<const QPushButton *>(ui->gridLayout->itemAt(i)->widget());
        if (!button || !button->isChecked())
            continue;
        const CapitalAccount account(button->property(PROPERTY_JSONOBJECT).toJsonObject());
        line.setCapitalAccountId(account.getCapitalAccountId());
        line.setAmount(Money::parseOrZero(ui->ldt_pay->text()));
        const PaymentKind &kind = PaymentKinds::get(PaymentKind::Id::Other);
        line.setType(kind.type);
        line.setPaymentMethod(kind.method);
        line.setSummary(ui->ldt_summary->text().trimmed());
    }
    return line;
}

void POS_Dlg_Payment_Other::on_btn_close_clicked()
{
    done(PaymentFrame::Cancelled);
}

void POS_Dlg_Payment_Other::on_btn_cancel_clicked()
{
    done(PaymentFrame::Cancelled);
}

void POS_Dlg_Payment_Other::on_btn_enter_clicked()
{
    if (acceptAccountLine(lineIn, [this] { return createPaymentLine(); }))
        done(PaymentFrame::Accepted);
}

void POS_Dlg_Payment_Other::slot_btn_item_pressed()
{
    choiceButtonPressed(buttonGroup, qobject_cast<QAbstractButton *>(sender()));
}

void POS_Dlg_Payment_Other::slot_btn_item_released()
{
    choiceButtonReleased(buttonGroup);
}
