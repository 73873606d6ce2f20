/*
 * Helpers shared by the account payment dialogs. They filter the session's shop accounts by type,
 * match an account to a payment line, and let a checked button in an exclusive group be unchecked.
 * They also check that a line is booked to an account before 确定 is accepted, and elide button
 * captions.
 */
#include "payment/paymentaccounts.h"

#include "core/ids.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>

QVector<CapitalAccount> shopAccountsOfType(const QString &type)
{
    QVector<CapitalAccount> accounts;
    const PosSession &session = PosSession::current();
    const QVector<CapitalAccount> all = session.getPosDetail().getShopAccountList();
    // An exact match on the type text, kept in list order.
    for (const CapitalAccount &account : all) {
        if (account.getCapitalAccountType() == type)
            accounts.append(account);
    }
    return accounts;
}

bool isLineAccount(const CapitalAccount &account, const PaymentLineCreateRequest &line)
{
    // A new line has no account; an account without an id must not look chosen for it.
    const QString id = account.getCapitalAccountId();
    return !id.isEmpty() && id == line.getCapitalAccountId();
}

void choiceButtonPressed(QButtonGroup *group, const QAbstractButton *button)
{
    // Only a press on the button already checked lifts exclusivity, so the click that follows can
    // toggle it off; a press on an unchecked button behaves as usual.
    if (button && button->isChecked())
        group->setExclusive(false);
}

void choiceButtonReleased(QButtonGroup *group)
{
    group->setExclusive(true);
}

bool acceptAccountLine(
    const PaymentLineCreateRequest &lineIn, const std::function<PaymentLineCreateRequest()> &built)
{
    // A non-zero account id on the line handed in marks an existing payment, so built() is not
    // even called.
    if (idValue(lineIn.getCapitalAccountId()) != 0)
        return true;
    if (idValue(built().getCapitalAccountId()) != 0)
        return true;
    POS_Dlg_Message box(QStringLiteral("错误"), QStringLiteral("请选择资金账户!"));
    box.show(POS_Dlg_Message::Ok, true);
    return false;
}

void setElidedCaption(QAbstractButton *button, const QString &text, int width)
{
    // The style sheet's font applies once the button is polished.
    button->ensurePolished();
    // The width is in pixels, and the cut text ends in an ellipsis.
    button->setText(QFontMetrics(button->font()).elidedText(text, Qt::ElideRight, width));
    button->setToolTip(text);
}
