// Shared by the takeaway tests: a terminal record with delivery platforms and their capital
// accounts, the goods the orders name, order messages, and a screen that records the notices and
// sends the cloud calls through the real waiting dialog.
#pragma once

#include "checkout/FinishingScreen.h"
#include "support/checkoutfixtures.h"
#include "support/seededcatalogue.h"
#include "takeaway/TakeawayCommit.h"

#include <QJsonArray>
#include <QJsonObject>

namespace TakeawayFixtures {

// CheckoutFixtures::terminal with the shop "人民路店" (id 31) and the platforms meituan (account
// 9101), eleme (9102) and baidu (account id "0", so none), in "takeoutList" and
// "capitalAccountList".
inline QJsonObject takeawayTerminal()
{
    QJsonObject record = CheckoutFixtures::terminal();
    record.insert("shop", QJsonObject { { "id", "31" }, { "name", "人民路店" } });
    record.insert("takeoutList",
        QJsonArray { QJsonObject { { "id", "11" }, { "code", "meituan" } },
            QJsonObject { { "id", "12" }, { "code", "eleme" } },
            QJsonObject { { "id", "13" }, { "code", "baidu" } } });
    record.insert("capitalAccountList",
        QJsonArray {
            QJsonObject { { "id", "9101" }, { "takeoutId", "11" }, { "takeoutName", "美团外卖" } },
            QJsonObject { { "id", "9102" }, { "takeoutId", "12" }, { "takeoutName", "饿了么" } },
            QJsonObject { { "id", "0" }, { "takeoutId", "13" }, { "takeoutName", "百度外卖" } } });
    return record;
}

// Goods HB01 汉堡 16.00 (id 5001), CL01 可乐 9.00 (5002), PK01 打包袋 1.00 (5009, the packing fee),
// all in category 41.
inline bool addTakeawayGoods(SeededCatalogue &db)
{
    const auto goods = [&db](qint64 id, const char *name, const char *number, double price) {
        return db.addItem(
            QJsonObject { { "ID", id }, { "NAME", QString::fromUtf8(name) }, { "NUMBER", number },
                { "UOM", QString::fromUtf8("个") }, { "UNIT_PRICE", price } },
            41);
    };
    return db.addCategory(41, QStringLiteral("外卖")) && goods(5001, "汉堡", "HB01", 16)
        && goods(5002, "可乐", "CL01", 9) && goods(5009, "打包袋", "PK01", 1);
}

// A pushed order: 2 x HB01 at 15.00 and 1 x cl01 (lower case) at 8.00 on meituan, packing fee 2.00.
inline QJsonObject putOrder(const QString &fmId, int shopFee = 3000,
    const QJsonArray &products = QJsonArray {
        QJsonObject { { "pid", "HB01" }, { "consume_num", 2 }, { "original_price", 1500 } },
        QJsonObject { { "pid", "cl01" }, { "consume_num", 1 }, { "original_price", 800 } } })
{
    QJsonObject payId { { "pay_ebcode", "mtwm" }, { "shop_fee", shopFee }, { "package_fee", 200 } };
    if (!fmId.isNull())
        payId.insert("fm_id", fmId);
    return QJsonObject { { "fm_cmd", "put_order" }, { "pay_id", payId }, { "products", products } };
}

// The stored content's payment lines as "TYPE:amount", in order.
inline QStringList paymentLines(const QJsonObject &content)
{
    QStringList lines;
    for (const QJsonValue &line : content.value("paymentLineCreateRequestList").toArray())
        lines.append(line.toObject().value("type").toString() + ':'
            + line.toObject().value("amount").toString());
    return lines;
}

// The stored content's payment head: otherAmount, takeoutAmount and totalAmount.
inline QStringList paymentHeadFigures(const QJsonObject &content)
{
    const QJsonObject head = content.value("paymentHeadCreateRequest").toObject();
    return { head.value("otherAmount").toString(), head.value("takeoutAmount").toString(),
        head.value("totalAmount").toString() };
}

inline QJsonObject refundOrder(const QString &fmId)
{
    return QJsonObject { { "fm_cmd", "refund_order" }, { "fm_id", fmId },
        { "pay_id", QJsonObject { { "fm_id", fmId } } } };
}

// Records what would be shown; cloud calls go through the real waiting dialog.
class RecordingScreen : public TakeawayCommit::Screen
{
public:
    void notice(const QString &text) override { notices.append(text); }
    void message(const QString &text) override { messages.append(text); }
    CloudResult callCloud(const QString &method, const QJsonObject &params, const QString &waitText,
        int timeoutMs) override
    {
        waitTexts.append(waitText);
        return FinishingScreen(nullptr).callCloud(method, params, waitText, timeoutMs);
    }

    QStringList notices;
    QStringList messages;
    QStringList waitTexts;
};

} // namespace TakeawayFixtures
