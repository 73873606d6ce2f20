// The shop's capital account a payment is booked to, from the terminal record's account list.
// Reads the terminal record only; GUI thread and the wallet payment service's worker thread.
#pragma once

#include "records/TerminalRecords.h"

// The first account of the terminal's "shopAccountList" whose "capitalAccountType" is type and,
// when code is not empty, whose bank "code" is code (both exact, case-sensitive); an empty record
// when none matches.
CapitalAccount findPaymentMethod(const QString &type, const QString &code = QString());
// The same over the given terminal record.
CapitalAccount findPaymentMethod(
    const PosDetail &detail, const QString &type, const QString &code = QString());

// The capital account bound to a delivery platform: the first element of the record's
// "capitalAccountList" whose "takeoutId" names an element of "takeoutList" (the first of that
// "id") whose "code" is `code` (exact, not empty); an empty record, whose "id" reads empty, when
// none is.
CapitalAccountListItem findTakeoutCapitalAccount(const QJsonObject &posDetail, const QString &code);
