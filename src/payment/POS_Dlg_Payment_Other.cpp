/*
 * Implements the other-payment dialog: a grid of checkable buttons, one per shop account of the
 * "other" payment kind, plus amount and remark fields prefilled from the incoming line.
 * createPaymentLine turns the checked account and the fields into a new line.
 */
#include "payment/POS_Dlg_Payment_Other.h"

#include "orders/PaymentKinds.h"
#include "payment/paymentaccounts.h"
#include "ui_POS_Dlg_Payment_Other.h"

#include <QButtonGroup>
#include <QPushButton>

namespace {

const int COLUMNS = 5;
const QSize BUTTON_SIZE(120, 60);
// Room left beside the caption inside the button's border.
const int CAPTION_MARGIN = 10;

} // namespace

POS_Dlg_Payment_Other::POS_Dlg_Payment_Other(PaymentLineCreateRequest lineIn, QWidget *parent)
    : AccountPaymentDialog(std::move(lineIn), parent)
    , ui(new Ui::POS_Dlg_Payment_Other_Class)
{
    ui->setupUi(this);
    setUpWindow(ui->btn_close, ui->gridLayout);

    const PaymentLineCreateRequest &line = this->lineIn();
    if (!line.getType().isEmpty())
        ui->ldt_summary->setText(line.getSummary());
    // Amounts below one fen, zero included, leave the amount field as the form has it.
    if (line.getAmount() >= Money::oneFen())
        ui->ldt_pay->setText(line.getAmount().text());

    buttonGroup()->setExclusive(false);
    const QVector<CapitalAccount> accounts
        = shopAccountsOfType(PaymentKinds::get(PaymentKind::Id::Other).type);
    for (const CapitalAccount &account : accounts)
        addAccountButton(account);
    // Exclusivity is restored once every button exists, so from then on checking one account
    // unchecks the others.
    buttonGroup()->setExclusive(true);
}

POS_Dlg_Payment_Other::~POS_Dlg_Payment_Other() = default;

void POS_Dlg_Payment_Other::addAccountButton(const CapitalAccount &account)
{
    const int n = ui->gridLayout->count();
    QPushButton *button
        = addChoiceButton(this, account, QStringLiteral("btn_account_%1").arg(n), BUTTON_SIZE,
            QStringLiteral("QPushButton\n{font-size:16px;\nborder:2px solid "
                           "#aaaaaa;\n}\nQPushButton:checked\n{\nborder:2px solid "
                           "rgb(0, 170, 255);\n}"),
            CAPTION_MARGIN);
    checkIfLineAccount(button, account);
    // n is the number of items already in the grid, so buttons fill rows of five at row n/5,
    // column n%5. For example, n=6 lands at row 1, column 1.
    ui->gridLayout->addWidget(button, n / COLUMNS, n % COLUMNS);
}

PaymentLineCreateRequest POS_Dlg_Payment_Other::createPaymentLine() const
{
    PaymentLineCreateRequest line;
    const std::optional<CapitalAccount> account = chosenAccount();
    // With no account chosen, the line is returned default-constructed, with none of the fields
    // below set.
    if (!account)
        return line;
    line.setCapitalAccountId(account->getCapitalAccountId());
    // The amount field is typed text, read here where it is used.
    line.setAmount(Money::parseOrZero(ui->ldt_pay->text()));
    const PaymentKind &kind = PaymentKinds::get(PaymentKind::Id::Other);
    line.setType(kind.type);
    line.setPaymentMethod(kind.method);
    line.setSummary(ui->ldt_summary->text().trimmed());
    return line;
}
