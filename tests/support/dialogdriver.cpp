/*
 * Keeps one global queue of scheduled answers and a 1 ms timer, owned by the application, that
 * runs serve() while the queue is not empty. onModal enqueues an answer and starts the timer.
 * serve looks only at the head of the queue: it starts the head's deadline the first time it sees
 * it, hands the head to the active modal widget once that widget inherits the wanted class, or
 * drops it with a failure when the deadline passes. The action runs from a queued call, and
 * actionStarting holds serve off until then, so a later answer cannot be given to the same
 * still-open dialog. reset clears it all between tests.
 */
#include "support/dialogdriver.h"

#include "dialogs/POS_Dlg_Message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QtTest>

namespace DialogDriver {
namespace {

struct Pending
{
    const QMetaObject *type;
    Action action;
    int timeoutMs;
    QDeadlineTimer deadline; // starts when the entry reaches the head of the queue
    bool started = false;
    AnswerPtr answer;
};

QQueue<Pending> &queue()
{
    static QQueue<Pending> pending;
    return pending;
}

void serve();

QTimer *pollTimer()
{
    // Held weakly: if the timer is destroyed, the next call makes a new one instead of using a
    // dangling pointer.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        // While answers are pending, the head is checked about every millisecond, also inside a
        // dialog's own exec() loop.
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, &serve);
    }
    return timer;
}

// Set while an answer has been taken off the queue but has not begun to run.
bool actionStarting = false;

// One step: runs the head of the queue when its dialog is the active modal widget. The action runs
// from a posted call rather than inside this timer's handler: a timer does not fire again while
// its handler runs, and an action that opens a nested dialog needs the next answer to be served.
void serve()
{
    if (actionStarting)
        return;
    if (queue().isEmpty()) {
        pollTimer()->stop();
        return;
    }
    Pending &head = queue().head();
    if (!head.started) {
        head.started = true;
        head.deadline = QDeadlineTimer(head.timeoutMs);
    }

    QWidget *modal = QApplication::activeModalWidget();
    // Only the head can match, so a later entry never runs ahead of it even when its dialog is the
    // one showing; the match is by class name, so subclasses count.
    if (modal && modal->isVisible() && modal->inherits(head.type->className())) {
        Pending entry = queue().dequeue();
        entry.answer->answered = true;
        entry.answer->dialogClass = QString::fromLatin1(modal->metaObject()->className());
        const QList<QAbstractButton *> buttons = modal->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->isVisibleTo(modal))
                entry.answer->visibleButtons << button->objectName();
        }
        actionStarting = true;
        // The dialog may close before the posted call runs; the QPointer turns that into a
        // recorded failure instead of a call on a deleted widget.
        QPointer<QWidget> dialog(modal);
        QMetaObject::invokeMethod(
            qApp,
            [entry, dialog] {
                actionStarting = false;
                if (dialog)
                    entry.action(dialog, *entry.answer);
                else
                    entry.answer->failure
                        = QStringLiteral("the dialog went away before its answer");
            },
            Qt::QueuedConnection);
        return;
    }

    // An unmatched head is dropped only at its deadline; a QDialog active at that moment is ended
    // with TimedOut so that its exec() returns.
    if (head.deadline.hasExpired()) {
        Pending entry = queue().dequeue();
        entry.answer->failure = QStringLiteral("no modal %1 showed within %2 ms")
                                    .arg(QString::fromLatin1(entry.type->className()))
                                    .arg(entry.timeoutMs);
        qWarning("DialogDriver: %s", qPrintable(entry.answer->failure));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(TimedOut);
    }
}

} // namespace

AnswerPtr onModal(const QMetaObject &type, Action action, int timeoutMs)
{
    // The deadline stays unset until serve first sees this entry at the head, so time spent
    // waiting behind earlier answers does not count against it.
    Pending entry { &type, std::move(action), timeoutMs, QDeadlineTimer(), false,
        std::make_shared<Answer>() };
    queue().enqueue(entry);
    pollTimer()->start();
    return entry.answer;
}

bool clickButton(QWidget *dialog, const QString &objectName, Answer &answer)
{
    auto *button = dialog->findChild<QAbstractButton *>(objectName);
    QString problem;
    if (!button)
        problem = QStringLiteral("no button %1").arg(objectName);
    else if (!button->isVisible())
        problem = QStringLiteral("button %1 is not shown").arg(objectName);
    else if (!button->isEnabled())
        problem = QStringLiteral("button %1 is disabled").arg(objectName);
    if (!problem.isEmpty()) {
        // Problems accumulate, joined by "; ", so a second failed click keeps the reason for the
        // first.
        answer.failure += (answer.failure.isEmpty() ? QString() : QStringLiteral("; ")) + problem;
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

AnswerPtr answerMessage(const QString &button, int timeoutMs)
{
    return onModal<POS_Dlg_Message>(
        [button](POS_Dlg_Message *box, Answer &answer) {
            if (auto *title = box->findChild<QLabel *>(QStringLiteral("lbl_title")))
                answer.title = title->text();
            if (auto *content = box->findChild<QLabel *>(QStringLiteral("lbl_content")))
                answer.text = content->text();
            // The fallback ensures the box still ends when the wanted button is missing, hidden or
            // disabled.
            if (!clickButton(box, button, answer))
                clickButton(box, QStringLiteral("btn_close"), answer);
        },
        timeoutMs);
}

void reset()
{
    queue().clear();
    // Cleared here too, so that serve is not held off for good by an action whose posted call has
    // not run yet.
    actionStarting = false;
    pollTimer()->stop();
}

int pendingCount()
{
    return queue().size();
}

} // namespace DialogDriver
