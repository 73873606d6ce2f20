/*
 * Starts the Qt application; its own event filter lets every event through.
 */
#include "session/POS_App.h"

POS_App::POS_App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

POS_App::~POS_App() = default;

bool POS_App::eventFilter(QObject *, QEvent *)
{
    return false;
}
