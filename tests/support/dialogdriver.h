// Answering modal dialogs from tests, as a cashier would.
//
// A dialog run with exec() blocks the test until it ends, so its answer has to be arranged before
// the call that opens it. Each function here schedules one answer and returns at once; the answer
// runs from a zero-delay timer inside the dialog's own event loop, as soon as the active modal
// widget (QApplication::activeModalWidget) is of the wanted class:
//
//     auto answer = DialogDriver::answerMessage("btn_no");       // the box the next call shows
//     QCOMPARE(screen.deleteSelectedLine(), false);               // runs POS_Dlg_Message::show
//     QVERIFY2(answer->ok(), qPrintable(answer->failure));
//     QCOMPARE(answer->text, QStringLiteral("确定删除吗?"));
//
// Scheduled answers run strictly in the order they were scheduled, one per modal dialog that
// shows, so a sequence of dialogs (a pad that shows a message box, then is closed) is scripted by
// scheduling its answers in order. Nested dialogs work: an answer may open a further dialog that a
// later answer ends. When the wanted dialog has not shown within the time limit, the answer is
// dropped with `failure` set, and whatever modal dialog is active then is ended with TimedOut so
// that the test goes on and fails on its checks instead of hanging.
//
// Buttons are clicked with the mouse (QTest::mouseClick), so only a visible, enabled button can be
// used, and pressed()-driven keys work as well as clicked()-driven ones.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace DialogDriver {

// Result given to a modal dialog that the driver had to end after a time-out.
const int TimedOut = -0x7eed;
const int DefaultTimeoutMs = 5000;

// What a scheduled answer saw and did. Read it after the call that showed the dialog returned.
struct Answer
{
    bool answered = false; // the action ran on a dialog of the wanted class
    QString failure; // why it did not, or what went wrong while it ran
    QString dialogClass; // class of the dialog it ran on
    QString title; // message box: the title and text as shown
    QString text;
    QStringList visibleButtons; // object names of the dialog's visible buttons, when it ran

    // The action ran and everything it did worked.
    bool ok() const { return answered && failure.isEmpty(); }
};
using AnswerPtr = std::shared_ptr<Answer>;
using Action = std::function<void(QWidget *dialog, Answer &answer)>;

// Runs action on the next active modal widget that inherits type. The general form.
AnswerPtr onModal(const QMetaObject &type, Action action, int timeoutMs = DefaultTimeoutMs);

template<class Dialog>
AnswerPtr onModal(std::function<void(Dialog *, Answer &)> action, int timeoutMs = DefaultTimeoutMs)
{
    return onModal(
        Dialog::staticMetaObject,
        [action](
            QWidget *dialog, Answer &answer) { action(static_cast<Dialog *>(dialog), answer); },
        timeoutMs);
}

// Clicks the visible, enabled button with that object name inside the dialog (mouse press and
// release). False, with the reason added to answer.failure, when there is no such button.
bool clickButton(QWidget *dialog, const QString &objectName, Answer &answer);

// Clicks, one after another, the named buttons of the next modal Dialog.
template<class Dialog>
AnswerPtr clickInModal(const QStringList &buttons, int timeoutMs = DefaultTimeoutMs)
{
    return onModal<Dialog>(
        [buttons](Dialog *dialog, Answer &answer) {
            for (const QString &button : buttons) {
                if (!clickButton(dialog, button, answer))
                    return;
            }
        },
        timeoutMs);
}

// Answers the next message box (POS_Dlg_Message) with one of its buttons: "btn_yes" (0x4000),
// "btn_no" or "btn_close" (both 0x10000). Records its title, text and visible buttons. When the
// button is not shown, the failure is recorded and the box is closed with "btn_close" instead.
AnswerPtr answerMessage(
    const QString &button = QStringLiteral("btn_yes"), int timeoutMs = DefaultTimeoutMs);

// Forgets every scheduled answer that has not run yet. Call it from the test's cleanup().
void reset();

// Scheduled answers that have not run yet.
int pendingCount();

} // namespace DialogDriver
