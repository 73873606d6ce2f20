// Answering the pads of a member log-in on the sales screen, as a cashier would: the member pad
// (POS_Dlg_Keyboard3) and the transaction password pad (POS_Dlg_Input).
#pragma once

#include "support/dialogdriver.h"

namespace MemberPads {

// The member pad answered with its keys (letters and digits) and OK, or closed when the keyword
// is empty.
DialogDriver::AnswerPtr typeKeyword(const QString &keyword);

// The password pad given the password and confirmed; the answer's text is the field's echo mode
// (QLineEdit::EchoMode as a number).
DialogDriver::AnswerPtr typePassword(const QString &password);

} // namespace MemberPads
