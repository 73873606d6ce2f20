// The orders whose upload to "api.pos.retail.posSyncOrder.create" is on its way: one registry for
// every part of the till that uploads a stored POS_ORDER row, so that no two of them send the same
// row at the same moment (the cloud would see the order twice in flight, and the second answer
// would meet a row the first had already changed).
//
// A row is named by its "referenceId", which is the row's ID as decimal text. Whoever uploads a row
// claims it first and releases it when the reply has been handled (or the call was given up):
//
//     if (!OrderUploadInFlight::claim(rowId))
//         return; // someone else is sending this row now; its reply decides
//     ... post, handle the reply, update the row ...
//     OrderUploadInFlight::release(rowId);
//
// The sales screen's upload queue never sends a claimed row (it drops the row from its round; the
// next load brings it back when it is still pending), and it holds the claim of the row it sends
// until that row's reply is handled, so a caller that finds claim() false waits for
// `released(referenceId)` before it uploads the row itself. OrderUploadClaim does the release for a
// caller whose upload ends in one scope.
//
// GUI thread only; nothing here locks.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class OrderUploadInFlight : public QObject
{
    Q_OBJECT

public:
    // The registry (made on first use; its signal is the only reason it is an object).
    static OrderUploadInFlight *instance();

    // Claims the row for an upload: true when nobody had claimed it, false when it is in flight
    // already (or the id is empty). A successful claim must be released.
    static bool claim(const QString &referenceId);
    // Ends the claim; emits released when the row was claimed. Nothing for an unclaimed row.
    static void release(const QString &referenceId);
    static bool isInFlight(const QString &referenceId);

signals:
    void released(const QString &referenceId);

private:
    OrderUploadInFlight() = default;

    QSet<QString> m_claimed;
};

// Claims a row for the life of the object; owns() tells whether the claim succeeded.
class OrderUploadClaim
{
public:
    explicit OrderUploadClaim(const QString &referenceId)
        : m_referenceId(referenceId)
        , m_owned(OrderUploadInFlight::claim(referenceId))
    { }
    ~OrderUploadClaim()
    {
        if (m_owned)
            OrderUploadInFlight::release(m_referenceId);
    }
    OrderUploadClaim(const OrderUploadClaim &) = delete;
    OrderUploadClaim &operator=(const OrderUploadClaim &) = delete;

    bool owns() const { return m_owned; }

private:
    QString m_referenceId;
    bool m_owned;
};
