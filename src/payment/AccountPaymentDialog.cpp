/*
 * Keeps the handed-in payment line and an exclusive group of checkable account buttons, each
 * carrying its account's JSON. A derived dialog calls setUpWindow after building its form, then
 * calls addChoiceButton for each account and checkIfLineAccount to preselect one. On 确定,
 * acceptAccountLine decides whether the dialog closes as accepted, while close and cancel both
 * close it as cancelled.
 */
#include "payment/AccountPaymentDialog.h"

#include "payment/PaymentFrame.h"
#include "payment/paymentaccounts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

const char *const AccountPaymentDialog::ACCOUNT_PROPERTY = "PROPERTY_JSONOBJECT";

AccountPaymentDialog::AccountPaymentDialog(PaymentLineCreateRequest lineIn, QWidget *parent)
    : QDialog(parent)
    , m_lineIn(std::move(lineIn))
    , m_buttonGroup(new QButtonGroup(this))
{
    m_buttonGroup->setExclusive(true);
}

AccountPaymentDialog::~AccountPaymentDialog() = default;

void AccountPaymentDialog::setUpWindow(QAbstractButton *close, QGridLayout *grid)
{
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    close->setIcon(QIcon(QStringLiteral(":/POS/Resource/close_normal.png")));
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QPushButton *AccountPaymentDialog::addChoiceButton(QWidget *parent, const CapitalAccount &account,
    const QString &objectName, QSize size, const QString &styleSheet, int captionMargin)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setCheckable(true);
    button->setFlat(true);
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setChecked(false);
    button->setStyleSheet(styleSheet);
    // The JSON on the button lets chosenAccount rebuild the CapitalAccount from whichever button
    // is checked, without a separate list.
    button->setProperty(ACCOUNT_PROPERTY, account.toJsonObject());
    setElidedCaption(button, account.getCapitalAccountName(), size.width() - captionMargin);
    // The press handler hands its sender and the group to choiceButtonPressed; the release handler
    // needs only the group.
    connect(button, &QPushButton::pressed, this, &AccountPaymentDialog::slot_btn_item_pressed);
    connect(button, &QPushButton::released, this, &AccountPaymentDialog::slot_btn_item_released);
    m_buttonGroup->addButton(button);
    return button;
}

void AccountPaymentDialog::checkIfLineAccount(QPushButton *button, const CapitalAccount &account)
{
    button->setChecked(isLineAccount(account, m_lineIn));
}

std::optional<CapitalAccount> AccountPaymentDialog::chosenAccount() const
{
    const QList<QAbstractButton *> buttons = m_buttonGroup->buttons();
    // The first checked button wins, and the group is exclusive; with none checked the result is
    // nullopt.
    for (const QAbstractButton *button : buttons) {
        if (button->isChecked())
            return CapitalAccount(button->property(ACCOUNT_PROPERTY).toJsonObject());
    }
    return std::nullopt;
}

void AccountPaymentDialog::on_btn_close_clicked()
{
    done(PaymentFrame::Cancelled);
}

void AccountPaymentDialog::on_btn_cancel_clicked()
{
    done(PaymentFrame::Cancelled);
}

void AccountPaymentDialog::on_btn_enter_clicked()
{
    // createPaymentLine is wrapped in a lambda, so the derived dialog builds its line only if
    // acceptAccountLine calls it. A false result leaves the dialog open.
    if (acceptAccountLine(m_lineIn, [this] { return createPaymentLine(); }))
        done(PaymentFrame::Accepted);
}

void AccountPaymentDialog::slot_btn_item_pressed()
{
    choiceButtonPressed(m_buttonGroup, qobject_cast<QAbstractButton *>(sender()));
}

void AccountPaymentDialog::slot_btn_item_released()
{
    choiceButtonReleased(m_buttonGroup);
}
