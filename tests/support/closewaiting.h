// Closing a cloud call's waiting dialog (POS_Dlg_Http) as a cashier would, once the fake cloud has
// the call: the close, not a call that never left, is then what ends the wait.
#pragma once

#include "support/dialogdriver.h"

class FakeCloud;

// Schedules the close of the next waiting dialog; it fails when no call of the method reaches the
// cloud within the driver's time limit.
DialogDriver::AnswerPtr closeWaitingOnceReceived(const FakeCloud &cloud, const QString &method);
