#include "core/emailaddress.h"

#include <QRegularExpression>

bool isEmailAddress(const QString &text)
{
    // The accepted addresses are those of the form's long-standing pattern
    // ^([a-zA-Z0-9]+[_|\_|\.]?)*[a-zA-Z0-9]+@([a-zA-Z0-9]+[_|\_|\.]?)*[a-zA-Z0-9]+\.[a-zA-Z]{2,3}$,
    // written without its nested repetition: that one backtracks exponentially on a long text that
    // fails, and a cashier's typing would freeze the till for seconds or minutes.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9]+(?:[_|.][a-zA-Z0-9]+)*@[a-zA-Z0-9]+(?:[_|.][a-zA-Z0-9]+)*\\.["
                       "a-zA-Z]{2,3}\\z"));
    return pattern.match(text).hasMatch();
}
