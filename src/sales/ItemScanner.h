// Finding goods on the sales screen and turning them into cart lines, without widgets: the search
// by item number, pinyin or initials, the scan of a barcode or scale label, the scale arithmetic,
// and addOrderLine, which prices a goods row for the member (money, member price, level discount,
// points, money plus points) or refuses it with its reason. The sales screen shows what these
// return and hands accepted lines to the cart; nothing here changes the cart.
#pragma once

#include "orders/CartModel.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class PosConfig;

// Texts of the sales screen shown by the scan and by the other ways into the cart.
namespace SalesTexts {
// An order with a whole-order coupon may not be changed.
inline const QString couponLocked
    = QStringLiteral("订单已经使用优惠券，无法编辑，请进行结账或者清空重新生成订单！");
inline const QString cannotBuy = QStringLiteral("该商品无法购买!");
inline const QString noSuchNumber = QStringLiteral("提示:此货号无对应商品!");
inline const QString duplicateNumber = QStringLiteral("提示:货号重复!");
inline const QString noSearchMatch = QStringLiteral("提示:没有匹配条件的商品!");
// Scale labels whose fields give no price or quantity.
inline const QString labelWithoutWeight
    = QStringLiteral("条码中的重量为0,无法计算单价,该商品无法加入订单!");
inline const QString labelWithoutPrice
    = QStringLiteral("该商品单价为0,无法按条码金额计算数量,该商品无法加入订单!");
} // namespace SalesTexts

// The fields of a scale label.
struct ScaleLabel
{
    bool isScaleCode = false; // the code is a scale label (else it is looked up whole)
    QString number; // the item number to look up
    bool hasAmount = false;
    Money amount;
    bool hasWeight = false;
    double weight = 0; // as the label has it
};

struct ScanResult
{
    enum Outcome {
        Accepted, // `line` goes to the cart; `text` is the input line's status text
        CouponLocked, // message box `text`
        Refused, // message box `text`: the goods may not be sold, or the label gives no price
        NotFound, // input line `text`, in red
        Duplicate, // input line `text`, in red
    };
    Outcome outcome = NotFound;
    QString text;
    OrderLineCreateRequest line;
};

class ItemScanner
{
public:
    // The cart whose points a new line must leave to the member.
    explicit ItemScanner(const CartModel &cart);

    // The order line of a goods row (POS_ITEM columns as text, ITEM_ID the item's id) for this
    // member; a refused line has no "itemId" and carries the reason in "errorCode".
    OrderLineCreateRequest addOrderLine(const QJsonObject &row, const NativeMember &member) const;

    // Looks up a scanned code (a scale label when the settings recognise one) and builds its line.
    ScanResult scanItem(
        const QString &code, const NativeMember &member, bool orderUsesCoupon) const;

    // The goods whose number, pinyin or initials contain the trimmed text, at most `limit`.
    QJsonArray searchItems(const QString &text, int limit) const;
    // The same without holding up the GUI thread (see searchItemsByText in goodsqueries.h): the
    // rows go to `found`, now or, while the search texts are not read yet, later on the GUI
    // thread unless `context` went first.
    void searchItems(const QString &text, int limit, QObject *context,
        const std::function<void(const QJsonArray &rows)> &found) const;

    // The check digit (the last character) against the EAN-13 weights counted from the left, for
    // codes of any length; a character that is not a digit counts 0.
    static bool checkEan13(const QString &code);
    // Splits a code by the scale settings ("isEnableSteelyard", "steelyardCodeSign", the two
    // field types); a code that is no scale label comes back whole as the number.
    static ScaleLabel readScaleLabel(const QString &code, const PosConfig &settings);
    // Sets amount, quantity and unit price of a line from a scale label. Returns the refusal text
    // when the label gives no unit price (weight 0 next to an amount) or no quantity (amount only,
    // unit price 0); the line is then unusable.
    static QString applyScaleLabel(OrderLineCreateRequest &line, const ScaleLabel &label);

private:
    const CartModel &m_cart;
};
