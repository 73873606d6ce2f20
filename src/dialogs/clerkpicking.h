// The clerk picker's and the registration form's rules apart from their widgets: what a typed key
// finds, where the arrow keys move the choice, and what the form checks before it is sent.
#pragma once

#include <QString>

// The pinyin initials of a clerk's name, upper-cased: what the cashier types to find the clerk.
QString clerkNameInitials(const QString &userName);

// The key as the search takes it: the typed text upper-cased, then trimmed.
QString clerkSearchKey(const QString &typed);

// A clerk matches a key (from clerkSearchKey) contained in the upper-cased name or in the initials.
bool clerkMatchesKey(const QString &userName, const QString &initials, const QString &key);

// The row to check after Up (up true) or Down with checkedRow checked (-1: none) in a list of
// rowCount rows: the neighbour, the first row when none was checked, -1 when the choice stays (the
// keys do not wrap round, and an empty list has nothing to check).
int rowAfterArrowKey(int checkedRow, int rowCount, bool up);

// The first problem of the registration form's fields as typed (untrimmed): the field to put the
// focus on and its message; field None when the form may be sent.
struct ClerkFormCheck
{
    enum Field { None, Account, Name, Email };
    Field field = None;
    QString message;
};
ClerkFormCheck checkClerkForm(const QString &account, const QString &name, const QString &email);
