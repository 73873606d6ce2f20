// The login side of a shop on a FakeCloud, for tests of the login window:
//
//   "api.pos.pos.login"                          the cashier accounts (addCashier);
//   "api.pos.posDetail.getByDeviceId"            the terminal record, only for the device id and
//                                                token the shop knows (deviceId(), token());
//   "api.pos.promotion.couponDefinition.find"    the shop's coupon definitions;
//   GET "/test.html"                             the maker's test page (serveTestPage).
//
//     FakeCloud cloud;
//     QVERIFY(cloud.start());
//     cloud.useAsRouter();
//     FakeShop shop(cloud);                        // also points the till's settings at it
//     shop.setTerminal(FakeCatalogue::terminalRecord("7"));
//     ... log in as FakeShop::ACCOUNT with FakeShop::PASSWORD ...
//     QCOMPARE(cloud.lastRequest(FakeShop::DETAIL_METHOD).param("token"), shop.token());
//
// The constructor sets the installation settings the login reads: "api/routerUrl",
// "login/testPageUrl", "terminal/deviceId" and "terminal/token" (TempAppDir resets them).
#pragma once

#include "records/TerminalRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

class FakeCloud;

class FakeShop
{
public:
    static const QString ACCOUNT; // "demo@1001"
    static const QString PASSWORD; // "123456"
    static const QString USER_ID; // "10001"
    static const QString USER_NAME; // "演示收银员"
    static const QStringList RIGHTS;
    static const QString DETAIL_METHOD;
    static const QString COUPON_METHOD;
    static const QString TEST_PAGE_PATH; // "/test.html"

    explicit FakeShop(FakeCloud &cloud);

    QString deviceId() const { return QStringLiteral("1201"); }
    QString token() const { return QStringLiteral("token-of-1201"); }

    // Another cashier: "user@tenant", the password in the clear, the user's id and name.
    void addCashier(const QString &account, const QString &password, const QString &userId,
        const QString &userName, const QStringList &rights = QStringList());

    // What the terminal method answers; FakeCatalogue::terminalRecord("1") until set.
    void setTerminal(const PosDetail &record);
    PosDetail terminal() const;
    // The terminal record with its shop's shift switches ("id" set, shifts divided as given).
    static PosDetail withShifts(
        const PosDetail &record, bool divide, bool early, bool swing, bool night);

    void setCouponDefinitions(const QJsonArray &definitions);
    // The test page's body contains "this is a test page" (served from the start).
    void serveTestPage(bool on);

private:
    struct State;
    FakeCloud &m_cloud;
    std::shared_ptr<State> m_state;
};
