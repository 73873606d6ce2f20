// The application object and holder of the session: terminal record, logged-in user, work shift,
// right codes, debug flag and the shop's coupon definitions. One per process; every part reaches
// it through the application instance. Written on the GUI thread only.
#pragma once

#include "records/CouponRecords.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"

#include <QApplication>
#include <QMap>
#include <QStringList>
#include <QVector>

class POS_App : public QApplication
{
    Q_OBJECT

public:
    POS_App(int &argc, char **argv);
    ~POS_App() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The process's application object; null while none exists or the application is not a
    // POS_App (tests of single widgets).
    static POS_App *instance() { return qobject_cast<POS_App *>(QCoreApplication::instance()); }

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
};
