// Holding the order being rung up and taking a held one back, without widgets. With goods in the
// cart, hold() parks the lines and the member under a number the cashier types: a row of the
// held-order table, then the cart is emptied and the member logged out. With an empty cart,
// takeBack() runs the held-order list and puts the chosen order's lines back, each in its own
// row, with its member once the member passed the card checks and was fetched anew from the
// cloud.
//
// Nothing is lost either way: a row that cannot be stored leaves cart and member as they were,
// with the storage error shown; an order is taken out of the table before its lines come back.
// A held order keeps no order head, so an order with a whole-order coupon is not held (its lines
// would keep the coupon's prices without the coupon). Two held orders of one cashier and shift
// never share a number.
//
// The pad, the messages, the list, the member's cloud figures and the member log-out are the
// sales screen's, reached through HeldOrderScreen. GUI thread.
#pragma once

#include "orders/SaleState.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <optional>

class HeldOrderScreen
{
public:
    // What the held-order list gave after 确定: the order taken out of the table.
    struct TakenBack
    {
        NativeMember member; // empty record for none
        QVector<OrderLineCreateRequest> lines;
    };

    virtual ~HeldOrderScreen();
    // The number pad for the held number (at most five digits), offering the text when it is not
    // empty (Enter keeps it, the first key typed replaces it); nothing when it was not confirmed.
    virtual std::optional<QString> askNumber(const QString &preset) = 0;
    // A one-button message titled "提示".
    virtual void showMessage(const QString &text) = 0;
    // The held-order list; nothing unless an order was taken out with 确定.
    virtual std::optional<TakenBack> chooseHeldOrder() = 0;
    // The member completed with the cloud's figures, level and point rule (MemberLogin).
    virtual NativeMember completeMember(const NativeMember &member) = 0;
    // The member key's log-out: no member, the cart priced for everybody (members-only goods go
    // after its notice).
    virtual void logOutMember() = 0;
};

class HeldOrders
{
public:
    enum class Outcome {
        Held, // stored; cart and member emptied
        TakenBack, // the chosen order is in the cart
        Unchanged, // cancelled, refused or not stored: the screen is as it was
    };

    // userId: the logged-in user's "userId", whose held orders these are; shiftType: the shift.
    HeldOrders(
        SaleState &sale, HeldOrderScreen &screen, const QString &shiftType, const QString &userId);

    // hold() with goods in the cart, takeBack() with an empty one.
    Outcome holdOrder();
    Outcome hold();
    Outcome takeBack();

    // Why a held order's member may not come back with it (the card flags); empty when it may.
    static QString cardRefusal(const NativeMember &member);
    // Why a member record fetched anew may not be attached; empty when it may.
    static QString completionRefusal(const NativeMember &member);

    static const QString NUMBER_USED_TEXT; // "号码已使用，请重新输入"
    static const QString NUMBER_NOT_WHOLE_TEXT; // a typed number with a point
    static const QString STORE_FAILED_TEXT; // followed by the storage error

private:
    // Whether the member may come back; shows why not.
    std::optional<NativeMember> checkedMember(const NativeMember &held);

    SaleState &m_sale;
    HeldOrderScreen &m_screen;
    QString m_shiftType;
    QString m_userId;
};
