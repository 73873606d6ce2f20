// The sale being rung up at the sales screen, without widgets: its cart (the order lines), the
// order head, the member and the sales clerk, the totals of the lines, the number slip, the
// receipt print switch and the tag scan as its button shows it. It is the one owner of each; the
// sales screen shows them and the checkout hand-over reads and resets them here, never from a label
// or a caption. Each change is announced: the lines through linesChanged after every signal of the
// cart model (a new row: its insertion, then its checked line), the totals already new; the others
// through their own signal when a setter or a clear changes them. GUI thread.
#pragma once

#include "core/Money.h"
#include "orders/CartModel.h"
#include "records/LoginRecords.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QObject>
#include <QString>
#include <optional>

class SaleState : public QObject
{
    Q_OBJECT

public:
    explicit SaleState(QObject *parent = nullptr);

    // The lines: everything that changes them goes through the cart model.
    CartModel &cart() { return m_cart; }
    const CartModel &cart() const { return m_cart; }
    CartTotals totals() const { return m_cart.totals(); }
    // What the sale collects: the sum of the lines' amounts.
    Money receivable() const { return totals().amount; }
    // The count of the totals as the sales screen and the displays show it (two decimals).
    QString countText() const;

    // The head of the order (a "promotionObjectId" locks the cart).
    const OrderHeadCreateRequest &orderHead() const { return m_orderHead; }
    void setOrderHead(const OrderHeadCreateRequest &head);
    // The member logged in to the sale; an empty record for none.
    const NativeMember &member() const { return m_member; }
    void setMember(const NativeMember &member);
    // The sales clerk chosen for the sale; an empty record for none.
    const Clerk &clerk() const { return m_clerk; }
    void setClerk(const Clerk &clerk);

    // The number slip of the checkout under way: none until the cashier chooses a slip there (as
    // typed, blanks and all) or take-away ("-1"). Each checkout starts without one; clearing the
    // order or the sale drops it.
    const std::optional<QString> &numberSlip() const { return m_numberSlip; }
    // False, changing nothing, for an entry of blanks only.
    bool chooseNumberSlip(const QString &slip);
    void chooseTakeAway();
    void clearNumberSlip();

    // Whether a finished sale goes to receipt printing: on at start, never saved. The checkout
    // is handed it and hands back what its print box or its bill summary made of it, so the
    // next checkout starts with the last choice; clearing the order or the sale keeps it.
    bool isPrintReceipt() const { return m_printReceipt; }
    void setPrintReceipt(bool on);

    // The RFID tag scan as its button shows it.
    enum class TagScan {
        Idle, // "扫描", or "扫描[n]" with the tags recorded in the cart once the totals counted
              // them
        Starting, // "扫描中[F9停止]"
        Counting, // "停止扫描[n]" with the tags counted by the running scan
    };
    TagScan tagScan() const { return m_tagScan; }
    // tags: the number the caption shows; below 0 for none (only an idle scan shows none).
    void setTagScan(TagScan scan, int tags = -1);
    // The totals' refresh with split orders on: unless the running scan is counting, the button
    // shows the tags recorded on the cart's lines.
    void showRecordedTags();
    // The button's caption for the tag scan.
    QString tagScanCaption() const;

    // A cancelled order: the head, the number slip and the lines go; the member and the clerk
    // stay.
    void clearOrder();
    // A stored return: the head, the number slip, the lines and the member go; the clerk stays,
    // credited with the sales that follow until the cashier clears it.
    void clearOrderAndMember();
    // A finished sale: the head, the number slip, the lines, the member and the clerk go.
    void clearSale();

signals:
    void linesChanged();
    void orderHeadChanged();
    void memberChanged();
    void clerkChanged();
    void numberSlipChanged();
    void printReceiptChanged();
    void tagScanChanged();

private:
    CartModel m_cart;
    OrderHeadCreateRequest m_orderHead;
    NativeMember m_member;
    Clerk m_clerk;
    std::optional<QString> m_numberSlip;
    bool m_printReceipt = true;
    TagScan m_tagScan = TagScan::Idle;
    int m_shownTags = -1;
};
