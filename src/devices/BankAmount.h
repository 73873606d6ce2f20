// The amount text a bank-card terminal is asked to charge or refund: yuan as plain decimal text
// ("12.50"), as the paying dialogs pass it on.
#pragma once

#include <QString>

// True when the text is digits with an optional decimal part and comes to at least one fen.
// Anything else (empty, "abc", "0", "-5", "1e3", a text holding a field separator) must never
// reach a terminal.
bool isBankAmount(const QString &amount);
