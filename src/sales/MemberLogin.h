// Members at the sales screen, without widgets: the log-in that finds a member (pad, search,
// choice among several), checks the card, completes the record with the cloud's figures, level
// and point rule, asks the transaction password when the member has one and attaches the member to
// the sale; the completion on its own (after a top-up); and the log-out. The sale's member and its
// cart prices change only here (through SaleState and CartModel); the window shows the result.
//
// A member is attached only when everything passed: the card checks, a complete record, and a
// password probe the cloud accepted or a verification it confirmed ({"verifyResult": true}).
// Anything else (a failed call, a closed waiting dialog, a cancelled pad) leaves the member
// attached before, and the cart is priced for that member again. The password and its digest are
// never shown or logged.
//
// The pads, the choice list, messages and the waiting dialog of each cloud call are reached
// through MemberScreen. GUI thread.
#pragma once

#include "api/CloudResult.h"
#include "orders/SaleState.h"
#include "records/ApiObject.h"
#include "records/MemberRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

class MemberDialogs;

class MemberScreen
{
public:
    virtual ~MemberScreen();

    // Cloud functions may be used now; otherwise it has shown why.
    virtual bool checkOnline() = 0;
    // The member pad (card, phone or card number; a card reader may fill it); nothing when it was
    // not confirmed.
    virtual std::optional<QString> askKeyword() = 0;
    // The choice list of several members; the selected member after OK (an empty record without a
    // selection), nothing after cancel.
    virtual std::optional<NativeMember> chooseMember(const QVector<NativeMember> &members) = 0;
    // The transaction password pad (hidden input); nothing when it was not confirmed.
    virtual std::optional<QString> askPassword() = 0;
    // A one-button message titled "提示".
    virtual void showMessage(const QString &text) = 0;
    // A yes-or-no question titled "提示"; true for yes.
    virtual bool askYesNo(const QString &text) = 0;
    // The request through a closable waiting dialog with the text; showFailure keeps the dialog
    // open with the cloud's message after a failure until the cashier closes it.
    virtual CloudResult callCloud(
        const ApiRequest &request, const QString &waitText, bool showFailure)
        = 0;
};

class MemberLogin
{
public:
    enum class Outcome {
        Offline, // not online: nothing happened
        Cancelled, // the pad, "散客" or the choice list: nothing searched or changed
        NotFound, // no member contains the keyword
        Refused, // the member was not attached; the cart is priced for the member before
        Attached,
    };

    MemberLogin(SaleState &sale, MemberScreen &screen);

    // The log-in. registered: a member just registered at this till, held aside until its log-in
    // is accepted; its card number is the keyword, it brings its first top-up ("rechargeAmount",
    // "addPoint", "point", "balance") and its recharge slip prints once it is attached.
    Outcome login(const std::optional<NativeMember> &registered = std::nullopt);
    // Registration through the member form, then the log-in of the registered member.
    Outcome registerMember(MemberDialogs &dialogs);
    // Top-up of the attached member through the top-up form, then its record completed anew.
    // False when nothing changed (no member with an "id", no top-up, or its figures could not be
    // fetched: the member stays as it was).
    bool recharge(MemberDialogs &dialogs);
    // Completes a member record with the cloud's current figures ("point", "balance",
    // "couponEntityList"), its "level" and the "pointRule". A failed detail call gives a record
    // without "id", "point" and "balance"; a failed level or point-rule call a record without
    // "level" or "pointRule" (logged). Never stops half-way.
    NativeMember getMemberExtendInf(NativeMember member);
    // Detaches the member and puts the cart back to the prices for everybody; member-only goods
    // go, after one message. Returns the number of lines removed.
    int logout();

    // The members of a search reply ("result") whose "mobilePhone" or "cardNumber" contains the
    // keyword (case-sensitive), in reply order.
    static QVector<NativeMember> keptMembers(const QJsonArray &result, const QString &keyword);
    // Why the member's card may not be used; empty when it may.
    static QString cardRefusal(const NativeMember &member);
    // Why a completed record may not be attached (no level, balance or points); empty when it may.
    static QString completionRefusal(const NativeMember &member);

    static const QString NOT_FOUND_TEXT; // "查找无此会员,请重新输入卡号!"
    static const QString WRONG_PASSWORD_TEXT; // "交易密码不正确,是否重新输入?"
    static const QString PASSWORD_FAILED_TEXT;
    static const QString MEMBER_ONLY_TEXT; // "将移除订单中只允许会员购买的商品!"

private:
    Outcome refuse();
    bool passwordAccepted(const NativeMember &member);
    static void printRechargeSlip(const NativeMember &member);

    SaleState &m_sale;
    MemberScreen &m_screen;
};
