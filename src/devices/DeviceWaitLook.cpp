/*
 * Makes the dialog a frameless, translucent full-screen sub-window and plays the wait animation
 * from the resource file on the label, returning the running movie.
 */
#include "devices/DeviceWaitLook.h"

#include <QDialog>
#include <QLabel>
#include <QMovie>

QMovie *setUpDeviceWait(QDialog *dialog, QLabel *waitLabel)
{
    dialog->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setWindowState(Qt::WindowFullScreen);
    auto *movie = new QMovie(QStringLiteral(":/POS/Resource/wait.gif"), QByteArray(), dialog);
    waitLabel->setMovie(movie);
    movie->start();
    return movie;
}
