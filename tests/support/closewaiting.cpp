/*
 * Schedules an answer for the next POS_Dlg_Http. It waits up to DefaultTimeoutMs for the fake
 * cloud to record a request of the method, notes a failure if none came, and clicks btn_close
 * either way.
 */
#include "support/closewaiting.h"

#include "api/POS_Dlg_Http.h"
#include "support/fakecloud.h"

#include <QtTest>

DialogDriver::AnswerPtr closeWaitingOnceReceived(const FakeCloud &cloud, const QString &method)
{
    return DialogDriver::onModal<POS_Dlg_Http>(
        [&cloud, method](POS_Dlg_Http *wait, DialogDriver::Answer &answer) {
            if (!QTest::qWaitFor([&] { return !cloud.requests(method).isEmpty(); },
                    DialogDriver::DefaultTimeoutMs)) {
                answer.failure = method + QStringLiteral(" did not reach the cloud");
            }
            DialogDriver::clickButton(wait, QStringLiteral("btn_close"), answer);
        });
}
