// The look the device wait dialogs share: a frameless full-screen sub-window with a dimmed,
// see-through backdrop and the turning wait animation.
#pragma once

class QDialog;
class QLabel;
class QMovie;

// Applies the window look to dialog and starts the animation on waitLabel. The movie is owned by
// the dialog.
QMovie *setUpDeviceWait(QDialog *dialog, QLabel *waitLabel);
