// What the checkout dialog decides, without its widgets: which payment kinds a shop offers, the
// member bar, the payment aggregate's set-up, the discount-like actions (amount discount,
// group-buying vouchers, member points, cash rounding), the leaving guard, the view of the payment
// lines and the order channel. The dialog asks these questions and shows the answers; tests drive
// the class directly. The payment kinds are those of the one table (orders/PaymentKinds.h).
//
// The rules work on the dialog's own state (its order head, member, shop setting and payment
// aggregate), which they hold by reference, so one CheckoutRules lives exactly as long as the state
// it was built on. GUI thread, like its dialog; nothing here opens a window or touches a file.
#pragma once

#include "core/Money.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

class CheckoutRules
{
public:
    // A notice or question: its title and text.
    struct Notice
    {
        QString title;
        QString text;
    };
    // A refusal of a discount-like action: a notice titled "提示", with or without the dimming
    // layer over the dialog.
    struct Refusal
    {
        QString text;
        bool dimmed = true;
    };

    // The arguments of the member-points dialog, in its order.
    struct PointOffer
    {
        QString freePoints; // the member's points minus those of point-bought goods, whole
        Money amountDue; // the remaining amount without rounding lines
        Money ruleAmount; // money per step of the member's point rule
        QString rulePoints; // points per step, whole
        QString maxPercent; // the largest share of the amount due, whole percent
    };

    // What the cash rounding did.
    struct Rounding
    {
        QString label; // rich text for the rounding label; empty: hide it
        bool booked = false; // a ROUND line replaced the earlier ones
        Money payAmount; // what is left to pay after the rounding, when booked
    };

    // One payment-kind button as the payment lines show it.
    struct KindButton
    {
        QString objectName;
        bool checked = false;
        QString text; // the amount as the button shows it, or empty
    };
    struct PaymentView
    {
        QString earnedPoints; // rich text for the earned-points label, or empty
        Money remaining; // rounding counted, nothing left out
        QVector<KindButton> buttons; // every payment-kind button
        bool channelChosen = false;
        QString channelText; // the channel's name, or "请选择"
    };

    // What an amount-discount entry did.
    enum class DiscountEntry {
        Cleared, // the entry was exactly "0": nothing booked, the discount label is emptied
        Ignored, // a negative amount: nothing booked, nothing changes
        Booked, // a DISCOUNT_BY_AMOUNT line replaced the earlier ones
    };

    static const QString NOTICE_TITLE; // "提示"
    static const QString AFTER_MONEY; // the discount-first refusal

    CheckoutRules(PaymentHeadCreateRequest &payment, OrderHeadCreateRequest &orderHead,
        const NativeMember &member, const PosSetting &setting, const QString &paymentOrderId);

    // The payment-kind buttons a shop's capital accounts offer, by object name in grid order: the
    // first account of each kind places its button, a wallet only when its integration account is
    // usable (a non-zero "id"); "btn_card" always comes last. Without wallets (the refund
    // checkout) THIRD_PAY accounts are skipped.
    static QStringList offeredPaymentButtons(const PosDetail &detail, bool offerWallets = true);
    // Every payment-kind button, in the form's grid order (those of the payment-kind table).
    static QStringList paymentButtonNames();

    // The sale has a member: an "id" that reads as a non-zero number.
    bool hasMember() const;
    // The text of the member bar.
    QString memberBarText() const;
    // Books the points of point-bought goods as a POINT line of amount 0, sets the amount to
    // collect and the member level's points-earning rule.
    void setUpPayment();
    // "enableRound" is present and true.
    bool isRoundEnabled() const;
    // "isAutoRound" and "enableRound" are both present and true.
    bool isAutoRoundEnabled() const;

    const QString &paymentOrderId() const { return m_paymentOrderId; }

    // The print switch as this checkout holds it: the sale's when it was handed over (on when
    // none was), then what the print box or the bill summary made of it.
    bool isPrintReceipt() const { return m_printReceipt; }
    void setPrintReceipt(bool on) { m_printReceipt = on; }
    // A new line of the sale: its type, payment method and amount, capital account "0" and the
    // sale's payment order id. The caller books it.
    std::unique_ptr<PaymentLineCreateRequest> newLine(
        const QString &type, const QString &method, Money amount) const;

    // What is still due, rounding lines left out and nothing else skipped.
    Money remainingWithoutRounding() const;

    // The refusals of the discount-like actions, in the order they are tested; none when the
    // action may go on.
    std::optional<Refusal> discountRefusal() const;
    std::optional<Refusal> voucherRefusal() const;
    std::optional<Refusal> pointRefusal() const;

    // Books the number pad's entry as the amount discount, at most what is still due (rounding
    // left out). booked receives the booked amount.
    DiscountEntry bookDiscount(const QString &padText, Money *booked = nullptr);
    // Books the vouchers (objects with "id", "code", "amount" as text and "summary") as one
    // TICKET line each, in order, together never more than was due; a voucher beyond that is
    // booked with 0. Returns the voucher label.
    QString bookVouchers(Money groupAmount, const QJsonArray &vouchers);
    PointOffer pointOffer() const;
    // Books the points as the sale's only POINT line, with the points of point-bought goods
    // added. Returns the points label.
    QString bookPoints(const QString &usedPoints, Money pointAmount);

    // Deletes the ROUND lines (a discount-like action works the rounding out again afterwards).
    void dropRounding();
    // Works out the shop's cash rounding of what is still due and books it as the ROUND line when
    // it moves the amount by a fen or more.
    Rounding applyRounding();

    // Why leaving, paying again or cancelling is refused: an unrefunded wallet payment, or a card
    // payment taken through a configured card terminal (bankPayType not empty).
    std::optional<Notice> leavingRefusal(const QString &bankPayType) const;
    // Pay again: every line goes.
    void payAgain();

    PaymentView paymentView() const;
    // The kind buttons of the payment lines: checked, with the amount, when the kind holds money
    // (a sale: one fen or more; a refund: below zero). A kind that holds one line shows that line,
    // the card and the wallets the sum of their payment method's lines, so that a payment given
    // back clears the button.
    static QVector<KindButton> kindButtons(const PaymentHeadCreateRequest &payment);

    // The order head's channel as the chooser marks it: a record with "id" when the head has a
    // non-zero "channelId", else one without keys.
    OrderChannel currentChannel() const;
    // The chooser's answer: a channel with a non-zero id sets "channelId" and "channelName", any
    // other removes both.
    void chooseChannel(const OrderChannel &chosen);

    // The rich text of the earned-points label; empty when nothing is earned.
    static QString earnedPointsText(qint64 points);
    // The rounding label of a rule: the digit rounded from, the digit it became and the unit
    // ("YUAN", "JIAO" or "FEN").
    static QString roundingRuleLabel(qint64 roundFrom, qint64 roundTo, const QString &roundUnit);

private:
    PaymentHeadCreateRequest &m_payment;
    OrderHeadCreateRequest &m_orderHead;
    const NativeMember &m_member;
    const PosSetting &m_setting;
    QString m_paymentOrderId;
    bool m_printReceipt = true;
};
