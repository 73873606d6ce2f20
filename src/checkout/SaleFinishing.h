// Finishing a paid sale: the checks, the bill summary, the coupons, the order number and the
// POS_ORDER row, the member upload, the promotion report and what the checkout hands to the sales
// screen. The checkout's finish button hands the sale to finish(); the dialog only shows the
// outcome. The money is already taken, so every path keeps the order whole and single:
//
//   - the row is numbered and stored first, in one immediate transaction (count of the till's
//     local day, number, INSERT), so two tills' connections or a return stored meanwhile never
//     give two orders one number, and the head and ORDER_CONTENT carry the number of the row;
//   - a storage failure (a lock held past the busy timeout, a full disk) leaves the dialog open
//     with the error: nothing is uploaded for an order that is not stored, the next press stores
//     it;
//   - a member sale is uploaded after it was stored, with the row claimed in the upload registry
//     so that the sales screen's queue does not send it at the same moment. The reply is judged
//     by OrderUploadReply: the cloud's acceptance (a reply with its order id), or its "already
//     synced", marks the row uploaded. An error reply (the cloud refused the order) removes the
//     row again and leaves the dialog open. No usable reply, and here also an answer without an
//     order id, leaves the outcome unknown: the row is kept and the order fixed; the
//     next press sends the kept row again under the same "referenceId" (no new number, no second
//     row) until the cloud answers. A cashier who leaves meanwhile ends the sale as a finished
//     one, the row left to the manual upload, so that the goods cannot be checked out a second
//     time;
//   - the coupons are reported used once per payment order, however often finishing is pressed.
//
// The screen (messages, the bill summary, the waiting dialog of a cloud call) is behind an
// interface, so the class holds no widgets. GUI thread only.
#pragma once

#include "api/CloudResult.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class SaleFinishing
{
public:
    enum class Upload {
        Accepted, // the cloud has the order: the row is marked uploaded
        Refused, // the cloud refused it (or the row is gone): the row is deleted
        Unknown, // no usable reply: the row stays for the next attempt
    };
    // What the bill summary gave back.
    struct SummaryResult
    {
        bool finished = false; // closed with 1
        OrderHeadCreateRequest head; // the time may have moved
        QVector<OrderLineCreateRequest> lines;
        QString numberSlip;
    };

    using CloudCall = std::function<CloudResult(
        const QString &method, const QJsonObject &params, const QString &waitText, int timeoutMs)>;
    // What sending a stored row gave.
    struct StoredUpload
    {
        Upload outcome = Upload::Unknown;
        QString detail; // the cloud's refusal, or why the outcome is unknown
        QJsonObject params; // what was posted; empty when nothing was
        bool refusedByCloud = false; // the cloud answered with a refusal (for the server log)
    };
    // Sends the stored POS_ORDER row `rowId` ("api.pos.retail.posSyncOrder.create", its content as
    // stored, under its "referenceId", the row's ID) through `call`. The cloud's acceptance (a
    // reply with its order id) or its "already synced" marks the row uploaded; a refusal (an
    // error reply of the cloud's) deletes the row unless it was uploaded meanwhile; anything else,
    // an answer without an order id included (OrderUploadReply::WithoutOrderId::IsUnknown), leaves
    // it waiting. A row the upload queue sent meanwhile is
    // Accepted without a call. The caller holds the row's claim in the upload registry.
    static StoredUpload uploadStoredRow(
        qint64 rowId, const QString &waitText, int timeoutMs, const CloudCall &call);

    // What finishing shows and asks.
    class Screen
    {
    public:
        virtual ~Screen();
        // A one-button notice; dimmed covers the checkout with its shade until it is closed.
        virtual void showMessage(const QString &title, const QString &text, bool dimmed) = 0;
        virtual SummaryResult runSummary(const OrderHeadCreateRequest &head,
            const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &paymentHead,
            const QVector<PaymentLineCreateRequest> &paymentLines, const NativeMember &member)
            = 0;
        // The call through the waiting dialog with the text, given up after timeoutMs.
        virtual CloudResult callCloud(const QString &method, const QJsonObject &params,
            const QString &waitText, int timeoutMs)
            = 0;
        // Back to the checkout's window after the summary; the sales screen's after finishing.
        virtual void activateCheckout() = 0;
        virtual void activateSalesScreen() = 0;
    };

    // The sale as the checkout holds it when finishing is pressed.
    struct Sale
    {
        OrderHeadCreateRequest head;
        QVector<OrderLineCreateRequest> lines;
        NativeMember member;
        const PaymentHeadCreateRequest *payment = nullptr;
        Money remaining; // what is still due, rounding counted
        std::optional<QString> numberSlip; // the checkout's slip choice; none when none was made
        bool printReceipt = true; // the checkout's print switch
    };

    // What a finished sale hands to the sales screen.
    struct Finished
    {
        OrderHeadCreateRequest head;
        QVector<OrderLineCreateRequest> lines;
        NativeMember member; // with "remainBalance" and "remainPoint" of a member sale
        PaymentHeadRecord paymentHead;
        QVector<PaymentLineCreateRequest> paymentLines;
        bool print = true; // the receipt is printed: the copies go to the sales screen
    };

    enum class Outcome {
        Finished, // the dialog ends with 1
        Open, // the dialog stays open
    };

    // validateOrderRequest's answers.
    enum Validation { Valid = 1, Invalid = 2, NotPaid = 4 };

    static const QString TITLE; // "提示"
    static const QString UNKNOWN_RESULT; // "上传结果未知"
    // The refusal of a change to the order while its upload result is unknown.
    static const QString ORDER_FIXED_TEXT;

    SaleFinishing(quint64 paymentOrderId, Screen &screen);
    ~SaleFinishing();
    SaleFinishing(const SaleFinishing &) = delete;
    SaleFinishing &operator=(const SaleFinishing &) = delete;

    Outcome finish(const Sale &sale);
    // The payment checks (all of them with an empty request), then those of the request.
    int validateOrderRequest(const QJsonObject &request, const Sale &sale);
    // After Outcome::Finished.
    const Finished &finished() const { return m_finished; }
    // The print switch after the last finish(): the sale's, or the main-receipt print setting
    // once the bill summary (which asks for the print choice there) closed with 1, even when
    // the order then stayed open.
    bool isPrintReceipt() const { return m_printReceipt; }

    // A member sale is stored and the cloud's answer to its upload is unknown: the order may not
    // change and finishing sends the stored row again.
    bool isUploadResultUnknown() const { return m_kept.has_value(); }
    // The cashier leaves while the result is unknown: the row stays, marked "上传结果未知" and
    // past the automatic attempts, so that only the manual upload or the close question send it.
    // The stored order is paid, so the sale ends as a finished one: finished() holds it and its
    // promotion is reported. Nothing happens while no order is kept.
    void leaveWithUnknownResult();

    // The order time of the sale: the till's clock.
    static QString orderTimeNow();
    // A stored order waits for the automatic upload (IS_SYNC 0, fewer than three attempts).
    static bool hasOrdersAwaitingUpload();
    // The limit of the coupon and upload calls (20 s); tests shorten it.
    static int callTimeoutMs();
    static void setCallTimeoutMs(int ms);

private:
    struct Prepared
    {
        OrderHeadCreateRequest head;
        QVector<OrderLineCreateRequest> lines;
        NativeMember member;
        QJsonObject request;
        QString numberSlip;
        bool print = true;
        Money totalAmount;
        Money revenueAmount;
    };
    std::optional<Prepared> prepare(const Sale &sale);
    bool useCoupons(const Sale &sale);
    bool store(Prepared &order, QString *error);
    // Sends the stored row; the caller holds its claim in the upload registry.
    Upload upload(QString *detail);
    Outcome uploadStored(const Prepared &order);
    Outcome complete(const Prepared &order, const PaymentHeadCreateRequest &payment);
    void reportPromotion(const OrderHeadCreateRequest &head) const;
    void notify(const QString &text, bool dimmed = false);

    quint64 m_paymentOrderId;
    QString m_referenceId;
    Screen &m_screen;
    bool m_couponsUsed = false;
    bool m_printReceipt = true;
    std::optional<Prepared> m_kept; // stored, upload result unknown
    const PaymentHeadCreateRequest *m_payment = nullptr;
    Finished m_finished;
};
