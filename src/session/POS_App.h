// The application object. It carries the session (PosSession, its base) of the running till, which
// every part reads through PosSession::current(), never through the application object. One per
// process.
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
    // POS_App (tests of single widgets). Not the way to the session: that is PosSession::current().
    static POS_App *instance() { return qobject_cast<POS_App *>(QCoreApplication::instance()); }
};
