// Steps of a login that tests answer the way a cashier would.
#pragma once

#include "support/dialogdriver.h"

#include <QString>

namespace LoginDriver {

// Ends the next goods synchronisation window: with "btn_yes" once the run is over (its confirm
// button shows), with any other button at once. The answer fails when the run does not end in
// time.
DialogDriver::AnswerPtr answerSync(
    const QString &button = QStringLiteral("btn_yes"), int timeoutMs = 30000);

// Every network test (the synchronisation window's) answers at once with a good time, so that no
// test waits for real round trips. Undo with APITest::setTryFunction(nullptr).
void answerNetworkTestsAtOnce();

} // namespace LoginDriver
