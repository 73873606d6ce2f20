/*
 * Holds the screen interface's out-of-line destructor and the log line of a failed member call.
 */
#include "members/MemberFormScreen.h"

#include "core/logging.h"

MemberFormScreen::~MemberFormScreen() = default;

QString memberCallFailure(const QString &what, const CloudResult &call)
{
    return what + QLatin1Char(':') + logExcerpt(QString::fromUtf8(call.replyBytes));
}
