// The wallet payment service's fake client library (tests/fakes/fake_cashbar.cpp) as a test drives
// it: useFakeLibraries() points the till at it, and this wrapper reaches its control entries
// through the same file the till loads, so both see one state.
#pragma once

#include "support/fakelibraries.h"

#include <QByteArray>
#include <QStringList>

class FakeCashBar : public FakeLibrary
{
public:
    FakeCashBar()
        : FakeLibrary("CashBar_RTM")
    { }
    void reset() { entry<void (*)()>("fake_cashbar_reset")(); }
    // What a verb ("create", "query", "refund", "qrcode"; "" for all) plays: "approved",
    // "declined", "late", "unpaid" or "garbled".
    void setScenario(const char *verb, const char *scenario)
    {
        entry<void (*)(const char *, const char *)>("fake_cashbar_set_scenario")(verb, scenario);
    }
    void setWechatPayWay(const char *payWay)
    {
        entry<void (*)(const char *)>("fake_cashbar_set_wechat_pay_way")(payWay);
    }
    void setPayWayOverride(const char *payWay)
    {
        entry<void (*)(const char *)>("fake_cashbar_set_pay_way_override")(payWay);
    }
    void setStatusAsNumber(bool on)
    {
        entry<void (*)(int)>("fake_cashbar_set_status_as_number")(on ? 1 : 0);
    }
    void addAccount(const char *label, const char *storeId, const char *appId, const char *appKey)
    {
        entry<void (*)(const char *, const char *, const char *, const char *)>(
            "fake_cashbar_add_account")(label, storeId, appId, appKey);
    }
    void customerPays(const QString &storeOwnOrderId, const char *payWay)
    {
        entry<void (*)(const char *, const char *)>("fake_cashbar_customer_pays")(
            storeOwnOrderId.toUtf8().constData(), payWay);
    }
    // "<order_sn>,<pay_way>,<status>,<fee>,<refunded>", empty when the service has no payment.
    QString payment(const QString &storeOwnOrderId)
    {
        return QString::fromUtf8(entry<const char *(*)(const char *)>("fake_cashbar_payment")(
            storeOwnOrderId.toUtf8().constData()));
    }
    // "<account> <verb> sign:<fields>", credentials masked.
    QStringList journal() { return journalOf("fake_cashbar_journal"); }
    void clearJournal() { entry<void (*)()>("fake_cashbar_clear_journal")(); }
    // Commands of these verbs ("create,query"; "" none) wait until release().
    void hold(const char *verbs) { entry<void (*)(const char *)>("fake_cashbar_hold")(verbs); }
    // As hold() for the commands still to come; the ones waiting now wait until release().
    void holdNew(const char *verbs)
    {
        entry<void (*)(const char *)>("fake_cashbar_hold_new")(verbs);
    }
    void release() { entry<void (*)()>("fake_cashbar_release")(); }
    int waiting() { return entry<int (*)()>("fake_cashbar_waiting")(); }
};
