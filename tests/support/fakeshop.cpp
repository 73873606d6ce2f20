/*
 * Sets up the login side of a shop on a FakeCloud. It adds one cashier account, puts answers on
 * the terminal-detail and coupon methods, serves the test page, and then writes the router URL,
 * test page URL, device id and token into the installation settings. The cloud handlers capture a
 * shared State rather than the FakeShop itself. So setTerminal and setCouponDefinitions change
 * what the next request gets without registering the handlers again. The captured pointer keeps
 * the state alive as long as the cloud holds those handlers.
 */
#include "support/fakeshop.h"

#include "core/deploy.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"

const QString FakeShop::ACCOUNT = QStringLiteral("demo@1001");
const QString FakeShop::PASSWORD = QStringLiteral("123456");
const QString FakeShop::USER_ID = QStringLiteral("10001");
const QString FakeShop::USER_NAME = QStringLiteral("演示收银员");
const QStringList FakeShop::RIGHTS
    = { QStringLiteral("pos.client.order_return"), QStringLiteral("pos.member.level.set") };
const QString FakeShop::DETAIL_METHOD = QStringLiteral("api.pos.posDetail.getByDeviceId");
const QString FakeShop::COUPON_METHOD = QStringLiteral("api.pos.promotion.couponDefinition.find");
const QString FakeShop::TEST_PAGE_PATH = QStringLiteral("/test.html");

// Held by the FakeShop and by the cloud handlers, which read it on each request rather than at
// construction.
struct FakeShop::State
{
    // Until setTerminal is called, the detail method answers with catalogue record "1".
    PosDetail terminal = FakeCatalogue::terminalRecord(QStringLiteral("1"));
    QJsonArray coupons;
};

FakeShop::FakeShop(FakeCloud &cloud)
    : m_cloud(cloud)
    , m_state(std::make_shared<State>())
{
    addCashier(ACCOUNT, PASSWORD, USER_ID, USER_NAME, RIGHTS);

    // A copy of the pointer is captured so the handlers never go through this.
    const std::shared_ptr<State> state = m_state;
    // The device id and token are fixed when the handler is installed; a request is compared
    // against these copies.
    const QString knownDevice = deviceId();
    const QString knownToken = token();
    cloud.setHandler(DETAIL_METHOD,
        [state, knownDevice, knownToken](const FakeCloud::Request &request) -> QJsonValue {
            // Both parameters must match. A known device with a wrong token gets the same error
            // reply as an unknown device.
            if (request.param(QStringLiteral("deviceId")) != knownDevice
                || request.param(QStringLiteral("token")) != knownToken)
                return FakeCloud::errorsReply(QStringLiteral("设备未注册"));
            return state->terminal.toJsonObject();
        });
    // The array is wrapped under "result" and is empty until definitions are set.
    cloud.setHandler(COUPON_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("result"), state->coupons } };
    });
    serveTestPage(true);

    // These settings point the login at this cloud and at the shop's registered device.
    Deploy::setValue(QStringLiteral("api/routerUrl"), cloud.routerUrl());
    Deploy::setValue(QStringLiteral("login/testPageUrl"), cloud.baseUrl() + TEST_PAGE_PATH);
    Deploy::setValue(QStringLiteral("terminal/deviceId"), knownDevice);
    Deploy::setValue(QStringLiteral("terminal/token"), knownToken);
}

void FakeShop::addCashier(const QString &account, const QString &password, const QString &userId,
    const QString &userName, const QStringList &rights)
{
    // The last '@' splits the account. For "demo@1001", at is 4, giving user "demo" and tenant
    // "1001". For "a@b@7" it gives "a@b" and "7". Without an '@', both fields hold the whole
    // account.
    const int at = account.lastIndexOf(QLatin1Char('@'));
    FakeCloud::Account cashier;
    cashier.userAccount = at < 0 ? account : account.left(at);
    cashier.tenantNumber = at < 0 ? account : account.mid(at + 1);
    cashier.password = password;
    // Every cashier gets tenantId "2001", whatever tenant number the account names.
    cashier.passport = QJsonObject { { QStringLiteral("userId"), userId },
        { QStringLiteral("userName"), userName }, { QStringLiteral("tenantId"), "2001" } };
    cashier.rights = rights;
    m_cloud.addAccount(cashier);
}

void FakeShop::setTerminal(const PosDetail &record)
{
    // Takes effect on the next detail request, since the handler reads the shared state each time.
    m_state->terminal = record;
}

PosDetail FakeShop::terminal() const
{
    return m_state->terminal;
}

PosDetail FakeShop::withShifts(
    const PosDetail &record, bool divide, bool early, bool swing, bool night)
{
    // Works on a copy and leaves the shop's terminal as it is. The result still has to be passed
    // to setTerminal. The whole "setting" object is replaced, so any other keys it held are
    // dropped.
    QJsonObject json = record.toJsonObject();
    json.insert(QStringLiteral("setting"),
        QJsonObject { { QStringLiteral("id"), QStringLiteral("5001") },
            { QStringLiteral("isDivideShift"), divide },
            { QStringLiteral("enableEarlyShift"), early },
            { QStringLiteral("enableSwingShift"), swing },
            { QStringLiteral("enableNightShift"), night } });
    return PosDetail(json);
}

void FakeShop::setCouponDefinitions(const QJsonArray &definitions)
{
    // Replaces earlier definitions outright rather than adding to them.
    m_state->coupons = definitions;
}

void FakeShop::serveTestPage(bool on)
{
    // Switching off keeps the path answering, with a body that lacks the test text. The page is
    // still reachable but no longer recognised.
    m_cloud.setStatic(TEST_PAGE_PATH,
        on ? QByteArrayLiteral("<html><body>this is a test page</body></html>")
           : QByteArrayLiteral("<html><body>gone</body></html>"),
        QByteArrayLiteral("text/html"));
}
