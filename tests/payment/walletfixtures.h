// Fixtures of the wallet payment tests: a shop whose Alipay and WeChat capital accounts pay
// through two accounts at the payment service, what the service's fake knows of them, the
// client's pauses recorded instead of slept, and the journal rows of POS_WOSAI.
#pragma once

#include "fakecashbar.h"
#include "payment/WOSAIApi.h"
#include "session/POS_App.h"
#include "storage/dbprobe.h"
#include "support/paymentfixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QtTest>

namespace WalletFixtures {

// The terminal record: pos 1201 of shop 3301 "城西店"; "THIRD_PAY" accounts 9101 (ALIPAY, through
// integration account 501) and 9102 (WECHAT, through 502), each integration account with its own
// credentials. alipayIntegrationId replaces 501 in the Alipay capital account and its integration
// account (Undefined: no id at all).
inline QJsonObject walletDetail(const QJsonValue &alipayIntegrationId = QStringLiteral("501"))
{
    auto wallet = [](const char *id, const char *code, const QJsonValue &integrationId) {
        QJsonObject account = PaymentFixtures::account(id, "THIRD_PAY", code);
        account.insert("bank", QJsonObject { { "code", code } });
        account.insert("integrationAccountId", integrationId);
        return account;
    };
    QJsonObject alipayIntegration { { "appKey", "key-ali" }, { "appSecret", "secret-ali" },
        { "storeCode", "store-ali" } };
    if (alipayIntegrationId.type() != QJsonValue::Undefined)
        alipayIntegration.insert("id", alipayIntegrationId);
    const QJsonObject wechatIntegration { { "id", "502" }, { "appKey", "key-wx" },
        { "appSecret", "secret-wx" }, { "storeCode", "store-wx" } };
    return QJsonObject { { "pos", QJsonObject { { "id", "1201" }, { "shopId", "3301" } } },
        { "shop", QJsonObject { { "name", "城西店" } } },
        { "shopAccountList",
            QJsonArray { PaymentFixtures::account("6001", "CASH", "现金"),
                wallet("9101", "ALIPAY", alipayIntegrationId),
                wallet("9102", "WECHAT", QStringLiteral("502")) } },
        { "integrationAccountList", QJsonArray { alipayIntegration, wechatIntegration } } };
}

// The logged-in cashier.
inline void logIn()
{
    POS_App::instance()->setPassport(Passport(
        QJsonObject { { "userId", "u77" }, { "tenantName", "连锁" }, { "tenantId", "88" } }));
}

// The service knows both accounts of walletDetail() ("alipay", "wechat").
inline void registerAccounts(FakeCashBar &service)
{
    service.addAccount("alipay", "store-ali", "secret-ali", "key-ali");
    service.addAccount("wechat", "store-wx", "secret-wx", "key-wx");
}

// Records the client's pauses instead of sleeping them, for as long as it lives.
class PauseRecorder
{
public:
    PauseRecorder()
    {
        WOSAIApi::setPauseFunction([this](int milliseconds) {
            QMutexLocker lock(&m_mutex);
            m_pauses.append(milliseconds);
        });
    }
    ~PauseRecorder() { WOSAIApi::setPauseFunction(nullptr); }
    QList<int> take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_pauses, QList<int>());
    }

private:
    QMutex m_mutex;
    QList<int> m_pauses;
};

// The commands of one verb the service was sent, each "<account> <verb> sign:<fields>".
inline QStringList commandsOf(FakeCashBar &service, const QString &verb)
{
    return service.journal().filter(QRegularExpression(" " + verb + " sign:"));
}

// The service's order number of the payment with that store_own_order_id; empty when none.
inline QString orderSnOf(FakeCashBar &service, const QString &ownOrderId)
{
    return service.payment(ownOrderId).section(QLatin1Char(','), 0, 0);
}

// The cases of 付款确认: the wallet chosen (1 Alipay, 2 WeChat), the wallet the customer paid with
// as the service names it (empty: nothing was paid), and whether the payment is found.
inline void addConfirmationRows()
{
    QTest::addColumn<int>("payWay");
    QTest::addColumn<QString>("paidWith");
    QTest::addColumn<bool>("found");
    QTest::newRow("WeChat, named WEIXIN") << 2 << "WEIXIN" << true;
    QTest::newRow("WeChat, named WECHAT") << 2 << "WECHAT" << true;
    QTest::newRow("Alipay") << 1 << "ALIPAY" << true;
    QTest::newRow("nothing paid") << 2 << "" << false;
    QTest::newRow("paid with the other wallet") << 2 << "ALIPAY" << false;
}

// What POS_WOSAI's one row holds besides the outcome: "SUBJECT,CUSTOM_STORE_ID,OPERATOR,
// STORE_OWN_ORDER_ID,PAY_METHOD,TOTAL_FEE,CARD_ID".
inline QString journalledFields(const QString &database)
{
    return DbProbe(database).text(
        QStringLiteral("SELECT SUBJECT || ',' || CUSTOM_STORE_ID || ',' || OPERATOR || ',' || "
                       "STORE_OWN_ORDER_ID || ',' || PAY_METHOD || ',' || TOTAL_FEE || ',' || "
                       "CARD_ID FROM POS_WOSAI"));
}

// POS_WOSAI's rows in insertion order, each "IS_PAID,IS_REFUNDED,WOSAI_ORDER_ID,RESULT" (NULL as
// "-").
inline QStringList wosaiRows(const QString &database)
{
    DbProbe probe(database);
    if (probe.tableSql(QStringLiteral("POS_WOSAI")).isEmpty())
        return QStringList();
    return probe.column(QStringLiteral(
        "SELECT IFNULL(IS_PAID, '-') || ',' || IFNULL(IS_REFUNDED, '-') || ',' || "
        "IFNULL(WOSAI_ORDER_ID, '-') || ',' || IFNULL(RESULT, '-') FROM POS_WOSAI ORDER BY rowid"));
}

} // namespace WalletFixtures
