// The application object. It carries the session (PosSession, its base), so every part that holds
// the application reaches the terminal record, the user, the shift, the rights, the debug flag and
// the coupon definitions through it; the parts below the screens use PosSession::instance(). One
// per process.
#pragma once

#include "session/PosSession.h"

#include <QApplication>

class POS_App : public QApplication, public PosSession
{
    Q_OBJECT

public:
    POS_App(int &argc, char **argv);
    ~POS_App() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The process's application object; null while none exists or the application is not a
    // POS_App (tests of single widgets).
    static POS_App *instance() { return qobject_cast<POS_App *>(QCoreApplication::instance()); }
};
