// The payment dialogs the checkout opens, behind one seam so that tests can script their answers
// and see what each was offered.
//
// The base class is the production form: each function builds its dialog on the stack without a
// parent, with exactly the arguments named, runs it with exec() and reads the dialog's getters
// only after result 1; any other result gives no value. Tests install a factory that makes a
// subclass answering from a script. The checkout makes one object when it is built (create()).
#pragma once

#include <QJsonArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PaymentDialogs
{
public:
    using Factory = std::function<std::unique_ptr<PaymentDialogs>()>;

    // The group-buying vouchers accepted: their total and the vouchers themselves, objects with
    // "code", "amount" (text), "summary" and "id".
    struct Vouchers
    {
        QString groupAmount;
        QJsonArray groupCodes;
    };
    // The member points accepted: the points used (whole, as text) and their money value.
    struct Points
    {
        QString usedPoints;
        QString pointAmount;
    };

    virtual ~PaymentDialogs();

    // The voucher dialog POS_Dlg_Payment_Group(amount due).
    virtual std::optional<Vouchers> payGroup(const QString &amountDue);
    // The points dialog POS_Dlg_Payment_Point(free points, amount due, rule amount, rule points,
    // largest share in percent).
    virtual std::optional<Points> payPoint(const QString &freePoints, const QString &amountDue,
        const QString &ruleAmount, const QString &rulePoints, const QString &maxPercent);

    // The dialogs for one checkout: the factory's, or the production form when none is set.
    static std::unique_ptr<PaymentDialogs> create();
    // Installs how the seam is made; an empty factory restores the production form.
    static void setFactory(Factory factory);
};
