// The session of the running till: terminal record, logged-in user, work shift, right codes,
// debug flag, the shop's coupon definitions, what start-up and the login learnt (the network flag,
// the PC's location, the update check and the clock) and the caches the member and sales parts
// fill. A plain object with no widgets, so that every part reads it without the application
// object. The application object (POS_App) is built on it; a program without one (a tool, a
// widget-free test) may make a session of its own. Written on the GUI thread only; nothing here
// has a lock.
#pragma once

#include "records/CouponRecords.h"
#include "records/LoginRecords.h"
#include "records/MemberRecords.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

class PosSession
{
public:
    // Becomes the current session until it goes; the one current before then is again.
    PosSession();
    ~PosSession();
    PosSession(const PosSession &) = delete;
    PosSession &operator=(const PosSession &) = delete;

    // The one way to the session: the latest one made that still lives. A process that has made
    // none (a tool, a widget-free test) gets one of its own that lasts until the process ends, so
    // that a reader never has to ask whether there is a session.
    static PosSession &current();

    PosDetail getPosDetail() const { return posDetail; }
    // Also hands the terminal id to the record-id generator.
    void setPosDetail(PosDetail value);
    Passport getPassport() const { return passport; }
    void setPassport(Passport value) { passport = std::move(value); }
    // "EARLY", "SWING", "NIGHT", or "NONE" when no shift was chosen; the login and the shift
    // choice assign shiftType directly.
    QString getShiftType() const { return shiftType; }
    QStringList getRights() const { return rights; }
    void setRights(QStringList value) { rights = std::move(value); }
    bool getDebug() const { return debug; }
    void setDebug(bool value) { debug = value; }

    QVector<CouponDefinition> getCouponDefinitions() const { return couponDefinitions; }
    // Keeps the definitions in the given order and indexes those whose "id" is a non-zero
    // decimal number by that exact text; a later definition with the same id wins.
    void setCouponDefinitions(QVector<CouponDefinition> definitions);
    // The definition indexed under exactly this text, or an empty record.
    CouponDefinition getCouponDefinition(const QString &id) const;

    // The cloud answered the last network test. Written only by the login's router check and,
    // once the sales screen is up, by OrderUploadQueue::recordNetworkTest; everything that needs
    // the cloud reads it.
    bool isNetworkUp() const { return networkUp; }
    void setNetworkUp(bool up) { networkUp = up; }

    PosDetail posDetail;
    Passport passport;
    QString shiftType = QStringLiteral("NONE");
    QStringList rights;
    bool debug = false;
    QVector<CouponDefinition> couponDefinitions;
    QMap<QString, CouponDefinition> couponDefinitionIndex;

    // Cleared by "/NOUPDATE".
    bool updateCheckEnabled = true;
    // The update check has run in this process.
    bool updateCheckDone = false;
    // A time server's answer has been applied to the PC clock.
    bool systemClockSet = false;
    // The PC's region and city by its address, for member registration.
    QString locationRegionId;
    QString locationCityId;

    // Caches the member and sales-screen parts fill; nothing refreshes them.
    QMap<QString, MemberLevel> memberLevels; // by level id
    QMap<QString, MemberSourceType> memberSourceTypes; // by source-type id
    PointRule pointRuleCache;
    RechargeRule rechargeRuleCache;
    // The cloud's next member card number: -1 not asked yet, 1 handed out (the member form shows it
    // and a creation takes it), 0 answered without one.
    int nextCardNumberState = -1;
    QList<Clerk> clerkList;

private:
    struct Unlisted
    {
    };
    // The process's own session, read only while no other lives; it is never on the stack of
    // current sessions.
    explicit PosSession(Unlisted);

    bool networkUp = false;
    bool listed = true;
    PosSession *previous = nullptr;
};
