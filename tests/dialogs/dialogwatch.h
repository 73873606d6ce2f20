// Records the dialogs that show, by class and in order (the waiting dialog of cloud calls aside),
// and closes any that no scheduled DialogDriver answer waits for, so that an unexpected dialog
// fails a test instead of hanging it. Install it on the application (qApp->installEventFilter).
#pragma once

#include "api/POS_Dlg_Http.h"
#include "support/dialogdriver.h"

#include <QDialog>
#include <QEvent>
#include <QStringList>
#include <QTimer>

class DialogWatch : public QObject
{
public:
    QStringList shown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()
            && !qobject_cast<POS_Dlg_Http *>(dialog)) {
            shown << QString::fromLatin1(dialog->metaObject()->className());
            if (DialogDriver::pendingCount() == 0)
                QTimer::singleShot(0, dialog, [dialog] { dialog->done(-1); });
        }
        return false;
    }
};
