// The shop's capital accounts that the account payment dialogs offer (mall card, other account,
// takeaway platform), and the choice of one account on checkable buttons. GUI thread.
#pragma once

#include "records/PaymentRecords.h"
#include "records/TerminalRecords.h"

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QWidget;

// The entries of the terminal record's "shopAccountList" (the application object's) whose
// "capitalAccountType" is type, in list order; empty without an application object.
QVector<CapitalAccount> shopAccountsOfType(const QString &type);

// The account is the one the line is booked to: both carry the same, non-empty "capitalAccountId".
bool isLineAccount(const CapitalAccount &account, const PaymentLineCreateRequest &line);

// A choice among an exclusive group's buttons that the cashier can also clear: pressing the
// checked button lets the click that follows uncheck it (the group is not exclusive for that
// moment); releasing makes the group exclusive again. At most one button is ever checked.
void choiceButtonPressed(QButtonGroup *group, const QAbstractButton *button);
void choiceButtonReleased(QButtonGroup *group);

// The check of 确定 in the account dialogs. A line handed in that already carries an account (the
// dialog edits an existing payment) is accepted at once, whatever is chosen now; a new line needs
// a chosen account, else the box "请选择资金账户!" titled "错误" is shown and the dialog stays
// open. built is read only for a new line.
bool acceptAccountLine(
    const PaymentLineCreateRequest &lineIn, const std::function<PaymentLineCreateRequest()> &built);

// A button caption: the text elided at the right to width pixels in the button's own font (style
// sheet included), with the whole text as tooltip.
void setElidedCaption(QAbstractButton *button, const QString &text, int width);
