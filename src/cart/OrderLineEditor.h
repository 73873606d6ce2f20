// The editing of one cart line, without widgets: what the order line edit dialog shows (the texts
// of its fields, which purchase boxes are checked and enabled, which fields are read-only, whether
// the coupon column shows) and what its OK hands back. The dialog mirrors this state and passes
// the cashier's edits in; the tests drive it directly.
//
// It works like the dialog's own fields: setting a field's text runs that field's handler only
// when the text changes, and checking a purchase box runs its handler only when its state changes,
// so one edit may run several handlers, each seeing what the earlier ones left.
//   - discount (a whole percent of the list price): sale price = list price x percent / 100, then
//     amount = sale price x quantity;
//   - sale price: amount = sale price x quantity; a price the cashier typed also sets the discount
//     to "100" without repricing, so the typed price stays;
//   - quantity: amount = sale price x quantity (with points: line 0's money and points per unit
//     x quantity); a quantity that is no number becomes "1";
//   - money and points boxes: line 0's "unitPrice" and "unitPoint" follow the goods record's
//     purchase modes (money only, points only, both); unchecking one box checks the other.
//
// Line 0 is the working copy of the line handed in; OK writes the fields into it.
#pragma once

#include "cart/Coupons.h"
#include "core/Money.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"

#include <QObject>
#include <QString>
#include <QVector>

class OrderLineEditor : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        bool checked = false;
        bool enabled = true;
    };

    enum class OkResult {
        Accepted, // orderLines() holds the result
        NotEnoughPoints, // the member's points do not cover the cart's point lines
        CouponNeedsWholeCount, // a coupon takes one unit, so the line must be sold by count
    };

    // presetRemarks: the terminal's preset remarks, in display order.
    OrderLineEditor(const OrderLineCreateRequest &line,
        const QVector<OrderLineCreateRequest> &cartLines, const NativeMember &member,
        const QVector<Requirement> &presetRemarks, QObject *parent = nullptr);
    // couponDefinitions: the terminal's coupon definitions, in their order.
    OrderLineEditor(const OrderLineCreateRequest &line,
        const QVector<OrderLineCreateRequest> &cartLines, const NativeMember &member,
        const QVector<Requirement> &presetRemarks,
        const QVector<CouponDefinition> &couponDefinitions, QObject *parent = nullptr);

    // The fields as the dialog shows them.
    QString itemName() const { return m_original.getItemName(); }
    QString listPriceText() const;
    QString discountText() const { return m_discount; }
    QString priceText() const { return m_price; }
    QString countText() const { return m_count; }
    QString amountText() const { return m_amount; }
    QString pointText() const { return m_point; }
    bool discountReadOnly() const { return m_discountReadOnly; }
    bool priceReadOnly() const { return m_priceReadOnly; }
    Box amountBox() const { return m_amountBox; }
    Box pointBox() const { return m_pointBox; }
    bool couponColumnVisible() const { return m_couponColumn; }
    // The coupons offered for this line, each with whether its button starts checked.
    Coupons::Offer couponOffer() const { return m_couponOffer; }
    // The line is priced at a member price (the dialog shows the member-price mark).
    bool showsMemberPrice() const { return m_memberPriceMark; }
    // A coupon line: its prices, discount and quantity cannot be changed.
    bool pricesLocked() const { return m_pricesLocked; }
    // Goods sold by count take whole quantities.
    bool countsWhole() const;

    // The preset remarks, whether each is chosen, and the free-text remark the line had.
    QVector<Requirement> presetRemarks() const { return m_presets; }
    bool isRemarkChecked(int index) const { return m_remarkChecked.value(index); }
    QString initialCustomRemark() const { return m_initialCustomRemark; }

    // The cashier's edits; each emits changed() once.
    void setDiscountText(const QString &text);
    void setPriceText(const QString &text);
    // The cashier typed into the sale price (after setPriceText with the same text).
    void priceTyped(const QString &text);
    void setCountText(const QString &text);
    void setAmountChecked(bool checked);
    void setPointChecked(bool checked);
    void setRemarkChecked(int index, bool checked);
    // The gift button: discount "0".
    void gift();
    // Plus and minus: a quantity that is not a whole number counts as 0; minus stops at 1.
    void increaseCount();
    void decreaseCount();
    // One step of a held discount button: 5 up (to at most 100) or down (to at least 0).
    void stepDiscount(bool up);
    // A single click of a discount button: 1 up (to at most 100) or down (to at least 0).
    void nudgeDiscount(bool up);

    // OK: with a coupon chosen while the coupon column shows, one unit becomes a coupon line of
    // its own (a line not sold by count is refused with CouponNeedsWholeCount; a coupon of an
    // unknown benefit kind is not applied); without one, line 0's coupon keys go. Then it writes
    // the fields into line 0, checks the member's points against the point lines of the whole
    // cart, writes the remarks (the chosen presets and the trimmed free text) and drops a line
    // sold by count whose quantity is 0. When refused the fields and lines stay as they were and
    // OK may be pressed again.
    OkResult accept(
        const QString &customRemark, const CouponDefinition &coupon = CouponDefinition());
    QVector<OrderLineCreateRequest> orderLines() const { return m_lines; }
    // The line as handed in, and every line of the cart.
    OrderLineCreateRequest originalLine() const { return m_original; }
    QVector<OrderLineCreateRequest> cartLines() const { return m_cartLines; }

    // The remark keys of a line from the chosen presets and the free text (trimmed): ids with "0"
    // for the free text, and the texts; both keys removed when nothing is chosen.
    static void writeRemarks(OrderLineCreateRequest &line, const QVector<Requirement> &chosen,
        const QString &customRemark);

signals:
    void changed();

private:
    // Setters that run the field's handler when the value changes (no changed() signal).
    void putDiscount(const QString &text);
    void putPrice(const QString &text);
    void putCount(const QString &text);
    void putAmountBox(bool checked);
    void putPointBox(bool checked);

    void discountChanged();
    void priceChanged();
    void countChanged();
    void amountToggled(bool checked);
    void pointToggled(bool checked);

    void construct();
    void checkAmountBoxOnOpen();
    void restoreRemarks();
    double quantity() const;
    Money salePrice() const;
    OrderLineCreateRequest lineZero() const { return m_lines.value(0); }
    void setLineZero(const OrderLineCreateRequest &line) { m_lines = { line }; }
    // Line 0's money and points per unit times the quantity into the amount and points fields.
    void showLineZeroTotals();
    double otherCartPoints() const;

    const OrderLineCreateRequest m_original;
    const QVector<OrderLineCreateRequest> m_cartLines;
    const NativeMember m_member;
    const QVector<Requirement> m_presets;
    const QVector<CouponDefinition> m_couponDefinitions;
    QVector<OrderLineCreateRequest> m_lines;
    Coupons::Offer m_couponOffer;

    // The form's own texts before the line is shown: full price, one unit.
    QString m_discount = QStringLiteral("100");
    QString m_price;
    QString m_count = QStringLiteral("1");
    QString m_amount = QStringLiteral("0.00");
    QString m_point = QStringLiteral("0");
    bool m_discountReadOnly = false;
    bool m_priceReadOnly = false;
    Box m_amountBox { true, true }; // a line is bought with money unless it says otherwise
    Box m_pointBox;
    bool m_couponColumn = true;
    bool m_memberPriceMark = false;
    bool m_pricesLocked = false;
    QVector<bool> m_remarkChecked;
    QString m_initialCustomRemark;
};
