// The sale being rung up at the sales screen, without widgets: its cart (the order lines), the
// order head, the member and the sales clerk, and the totals of the lines. It is the one owner of
// each; the sales screen shows them and the checkout hand-over reads and resets them here, never
// from a label. Each change is announced: the lines through linesChanged after every signal of
// the cart model (a new row: its insertion, then its checked line), the totals already new; the
// others through their own signal when a setter or a clear changes them. GUI thread.
#pragma once

#include "core/Money.h"
#include "orders/CartModel.h"
#include "records/LoginRecords.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QObject>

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

    // A cancelled order: the head and the lines go; the member and the clerk stay.
    void clearOrder();
    // A finished sale: the head, the lines, the member and the clerk go.
    void clearSale();

signals:
    void linesChanged();
    void orderHeadChanged();
    void memberChanged();
    void clerkChanged();

private:
    CartModel m_cart;
    OrderHeadCreateRequest m_orderHead;
    NativeMember m_member;
    Clerk m_clerk;
};
