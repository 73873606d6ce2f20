// The cart of the order being rung up: its order lines in cart order and the split-order groups
// with their subtotals. It is the one owner of these lines while the order is open; the sales
// screen's tree widget only shows it and follows the signals below, and everything that changes
// the cart (scanning, goods tiles, line keys, whole-order operations, held orders, members,
// returns, the checkout hand-over) goes through this class. No widgets; GUI thread.
//
// Rows are numbered from 0 in cart order. An operation given a row outside the cart does nothing
// (or returns the empty value).
//
// Using it:
//   - add a line:     refreshOrderTree(line, newRow, selection) merges or appends (rule below);
//   - change a line:  take line(row), change it, hand it back with refreshOrderLine(row, line);
//   - line keys:      setLineQuantity, setLinePrice, setLineDiscount (the pads of the function
//   keys);
//   - remove:         deleteLine (the row's delete button), removeLine (the delete key), clear;
//   - read:           lines(), line(row), totals(), usedPointsTotal();
//   - split orders:   splitOrder, splitGroupRows, refreshSplitSubtotals, hasSubtotal, subtotalText.
// After a change the caller refreshes the shown totals itself (the sales screen's
// refreshOrderAmount): the model does not recompute or announce totals on its own, so a change made
// of several steps refreshes the displays once.
//
// Merge rule (refreshOrderTree): unless a new row is forced, the line joins the last candidate row
// that sells the same item ("itemId" as text), is not protected (no "requirementIds", no
// "promotionObjectId", "isPrinted" not true) and has the same "unitPrice" in whole fen and the
// same "unitPoint" rounded to a whole number. The joined row keeps its own line and gets quantity
// target + new, "amount" quantity x "unitPrice" and "point" quantity x "unitPoint". With split
// orders on, the candidates are the rows outside any group, or, while a group's subtotal row is
// selected, the rows of that group (a new row then goes above the group's last row and joins the
// group). A line whose amount came from a scale label (isLabelAmountLine) never merges either way.
//
// Lowest discount price (refreshOrderLine): a line that is not bought with points and whose
// "listPrice" x "bottomDiscount" is above its "unitPrice" in whole fen is raised to that price
// (rounded to fen) and its amount recomputed; lowestPriceApplied(row) then tells the view to add
// "最低折扣价". A line whose amount came from a scale label is never raised.
//
// Money sums are taken in whole fen: each line's amount to the fen (Money::fromYuan), then added.
#pragma once

#include "core/Money.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

// What is selected in the cart view when a line is added.
struct CartSelection
{
    enum Kind {
        Nothing,
        Line, // an ordinary row
        Subtotal, // the subtotal row of a split group; row is the group's holder (its last row)
    };
    Kind kind = Nothing;
    int row = -1;
};

struct CartTotals
{
    Money amount; // sum of "amount"
    Money listAmount; // sum of "quantity" x "listPrice"
    double count = 0; // sum of "quantity"
};

class CartModel : public QObject
{
    Q_OBJECT

public:
    explicit CartModel(QObject *parent = nullptr);

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The line of a row (a copy); an empty line for a row outside the cart.
    OrderLineCreateRequest line(int row) const;
    // Every line in cart order.
    QVector<OrderLineCreateRequest> lines() const;

    // Adds a line by the merge rule. A line without a usable "itemId" (missing or reading as 0) is
    // dropped. Returns the row that took the line (merged or new), -1 when it was dropped.
    int refreshOrderTree(
        OrderLineCreateRequest line, bool newRow, const CartSelection &selection = CartSelection());
    // Stores a changed line in its row after applying the lowest discount price.
    void refreshOrderLine(int row, OrderLineCreateRequest line);
    // Puts the lines of a row's line editor back: the first replaces the row's line
    // (refreshOrderLine), a second one (a unit bought with a coupon) goes into a row of its own
    // (refreshOrderTree, never merged, as if the row were selected). No lines leave the row as it
    // was.
    void putBackEditedLines(int row, const QVector<OrderLineCreateRequest> &lines);
    // Whether the last refreshOrderLine of the row raised it to its lowest discount price.
    bool lowestPriceApplied(int row) const;

    // The function keys' line edits; each ends with refreshOrderLine. A scale label's amount is
    // given up by each of them, as the amount is then computed again from the quantity.
    // Quantity: "quantity" and "amount" = quantity x "unitPrice" ("point" stays).
    void setLineQuantity(int row, double quantity);
    // Price: "unitPrice", "amount"; the line discount is removed ("enableDiscount" false,
    // "discountRate" 1).
    void setLinePrice(int row, Money unitPrice);
    // Percentage discount off the list price (85 = pay 85 %): "unitPrice" = "listPrice" x rate in
    // fen, "discountRate" = rate, "enableDiscount" true, "amount".
    void setLineDiscount(int row, int percent);

    // The whole-order discount: every line as setLineDiscount with the same percentage (1 to
    // 100), in cart order. It always starts from the list price, so member, line and earlier
    // whole-order prices are replaced; the lowest discount price still holds. The caller refuses it
    // while a line is bought with points (usedPointsTotal).
    void discountWholeOrder(int percent);

    // The delete button's second press: a row that carries its group's subtotal hands the subtotal
    // (reading "0" until the next refresh) to the group's next-to-last row, then goes.
    void deleteLine(int row);
    // The delete key: the row goes with its subtotal, if any.
    void removeLine(int row);
    // Empties the cart.
    void clear();

    // Prices the lines for the member: nothing unless it has an "id" and a "level". Only lines
    // still at their list price (to the fen) change, so edited, discounted and promotion prices
    // stay. A member-price level ("MEMBER_PRICE" with a "memberPrice" above 0) puts each such line
    // with a member price above 0 at that price; a "DISCOUNT_RATE" level puts each such line that
    // is not bought with points at "listPrice" x rate in fen ("discountRate" = rate,
    // "enableDiscount" true). Changed lines get their amounts anew and go through
    // refreshOrderLine. Returns the number of lines changed.
    int priceForMember(const NativeMember &member);
    // Goods only members may buy ("enableAmountBuy" false on the line's goods record).
    bool hasMemberOnlyLines() const;
    // Back to the prices for everybody: member-only lines go (as deleteLine); every other line
    // is at its goods' retail price without points or discount ("discountRate" 1,
    // "enableDiscount" false). Returns the number of lines removed.
    int priceForEverybody();

    CartTotals totals() const;
    // Points the cart already uses: the sum of "point" over all lines.
    double usedPointsTotal() const;
    // Number of tag ids ("rfIdDeviceIds") over all lines.
    int rfidTagCount() const;

    // Split orders ("isEnableSeparateLine"); the sales screen sets it from its settings. Off, the
    // merge rule ignores groups.
    void setSplitOrdersEnabled(bool enabled) { m_splitOrders = enabled; }
    bool splitOrdersEnabled() const { return m_splitOrders; }

    // Closes the group of the rows rung up since the last split: from the last row upwards, every
    // row without a group up to the first grouped row gets groupId, and the last row carries the
    // group's subtotal. False (nothing changed) when the last row already has a group or the cart
    // is empty.
    bool splitOrder(const QString &groupId);
    // The rows whose "separateOrderLineId" equals groupId as text, in cart order; none for an
    // empty id or one reading as 0.
    QVector<int> splitGroupRows(const QString &groupId) const;
    // Recomputes the subtotal of one group's rows; does nothing when none of them carries one.
    void refreshSplitSubtotal(const QVector<int> &rows);
    // Gives the row a subtotal with the given amount text.
    void addSplitSubtotalRow(int row, const QString &amountText);
    // Recomputes the subtotal of every group, walking the rows in order.
    void refreshSplitSubtotals();
    bool hasSubtotal(int row) const;
    // The subtotal's amount text (two decimals, or "0" after a move); empty when none.
    QString subtotalText(int row) const;

    // Texts of a row, as the cart view shows them.
    // Caption: "itemName[specCode]\nx<quantity>" (no brackets without "specCode"); the quantity
    // whole for goods sold by count, with two decimals otherwise.
    static QString captionText(const OrderLineCreateRequest &line);
    // Amount column: "12.30元\n30积分" for a line with points, else the amount with two decimals,
    // followed by "\n最低折扣价" when the lowest discount price was applied.
    static QString amountText(const OrderLineCreateRequest &line, bool lowestPrice);
    // The price differs from the list price at two decimals (the amount is shown in red).
    static bool isRepriced(const OrderLineCreateRequest &line);
    // The line carries a remark (its caption is shown in red).
    static bool hasRemark(const OrderLineCreateRequest &line);
    // The line's amount was read from a scale label: it is not repriced by the lowest discount
    // price and not merged. Callers that recompute a line's amount from its quantity and price
    // should clear it (setAmountFromLabel(false)).
    static bool isLabelAmountLine(const OrderLineCreateRequest &line);
    // Reads as a group id (not empty, not 0).
    static bool isGroupId(const QString &id);

signals:
    // A row was inserted at row (already holding its line); later rows moved down by one.
    void rowInserted(int row);
    // The line of a row changed (refreshOrderLine ran on it).
    void rowChanged(int row);
    // A row went with its subtotal; later rows moved up by one.
    void rowRemoved(int row);
    // The row's subtotal came, went or changed its text.
    void subtotalChanged(int row);
    // Every row went.
    void cleared();

private:
    struct Row
    {
        OrderLineCreateRequest line;
        bool lowestPrice = false;
        std::optional<QString> subtotal;
    };

    bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    int findMergeTarget(const OrderLineCreateRequest &line, const QVector<int> &candidates,
        bool ordinaryRowSelected) const;
    void setSubtotal(int row, const std::optional<QString> &text);

    QVector<Row> m_rows;
    bool m_splitOrders = false;
};
