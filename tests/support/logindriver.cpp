/*
 * Answers login-time dialogs and network probes for tests. answerSync waits for the next sync
 * dialog and clicks one of its buttons. answerNetworkTestsAtOnce replaces APITest's probe with one
 * that replies instantly.
 */
#include "support/logindriver.h"

#include "api/APITest.h"
#include "config/POS_Dlg_Sync.h"

#include <QPushButton>
#include <QtTest>

namespace LoginDriver {

DialogDriver::AnswerPtr answerSync(const QString &button, int timeoutMs)
{
    return DialogDriver::onModal<POS_Dlg_Sync>(
        [button, timeoutMs](POS_Dlg_Sync *dialog, DialogDriver::Answer &answer) {
            auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("btn_yes"));
            // Only a yes answer waits, until the confirm button shows, which means the sync run
            // has ended. Any other button is clicked at once.
            if (button == QLatin1String("btn_yes")
                && !QTest::qWaitFor([confirm] { return !confirm->isHidden(); }, timeoutMs)) {
                answer.failure = QStringLiteral("the synchronisation did not end");
                return;
            }
            DialogDriver::clickButton(dialog, button, answer);
        },
        timeoutMs);
}

void answerNetworkTestsAtOnce()
{
    // Every probe, whatever its arguments, gets "{}", counts as answered, and takes 20000
    // microseconds.
    APITest::setTryFunction([](const QByteArray &, const QByteArray &, int, QByteArray *reply) {
        reply->append("{}");
        APITest::Try done;
        done.answered = true;
        done.microseconds = 20000;
        return done;
    });
}

} // namespace LoginDriver
