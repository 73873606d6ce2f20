// The session of the running till: terminal record, logged-in user, work shift, right codes,
// debug flag and the shop's coupon definitions. A plain object with no widgets, so that the parts
// below the screens read it without the application object. The application object (POS_App) is
// built on it; a program without one (a tool, a widget-free test) may make a session of its own.
// Written on the GUI thread only.
#pragma once

#include "records/CouponRecords.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"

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

    // The current session; null while there is none.
    static PosSession *instance();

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

    PosDetail posDetail;
    Passport passport;
    QString shiftType = QStringLiteral("NONE");
    QStringList rights;
    bool debug = false;
    QVector<CouponDefinition> couponDefinitions;
    QMap<QString, CouponDefinition> couponDefinitionIndex;

private:
    PosSession *previous;
};
