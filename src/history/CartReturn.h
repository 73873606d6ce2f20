// Confirming the return of the cart (the cart return dialog's OK): the whole-order inputs checked
// (the sale's date within the last year, its amount typed), the head completed with them and the
// remarks, the refund lines (the ones collected in the refund checkout, or one cash line on the
// shop's cash account), then the return stored and its receipt printed. The head's return type,
// amounts, count, sales person and member stay as the sales screen built them; the upload is left
// to the sales screen.
//
// GUI thread.
#pragma once

#include "records/OrderRecords.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace CartReturn {

extern const QString DATE_REFUSAL; // the sale's date untouched or not within the last year
extern const QString AMOUNT_REFUSAL; // the sale's amount not typed

// What the cashier typed in the dialog.
struct Inputs
{
    QDate originalDate; // the sale being returned ("ALL" only)
    QString originalAmount; // as typed ("ALL" only)
    QString remarks;
};

// The whole-order inputs checked against today: an empty text when they will do, else the
// message that says what is missing. A partial return asks for neither.
QString checkOriginal(const QString &returnType, const Inputs &inputs, const QDate &today);

// The head with the whole-order inputs and the remarks (kept as typed; a blank remark keeps the
// head's summary).
OrderHeadCreateRequest completedHead(OrderHeadCreateRequest head, const Inputs &inputs);

// Checks, completes, stores and prints. False, after the message that says why, when nothing was
// stored (inputs refused, no cash account, a storage error); the cashier may then try again.
bool confirm(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const QVector<PaymentLineCreateRequest> &refunds, const Inputs &inputs);

} // namespace CartReturn
