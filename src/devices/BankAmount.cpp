/*
 * Checks bank amount text against a plain decimal pattern, then requires a positive toFen result.
 */
#include "devices/BankAmount.h"

#include "core/helpers.h"

#include <QRegularExpression>

bool isBankAmount(const QString &amount)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!plainDecimal.match(amount).hasMatch())
        return false;
    bool ok = false;
    const double yuan = amount.toDouble(&ok);
    return ok && toFen(yuan) > 0;
}
