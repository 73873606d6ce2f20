/*
 * Joins the build's major, minor and patch macros with dots; APP_VERSION starts empty.
 */
#include "core/version.h"

QString appFileVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(POS_VERSION_MAJOR)
        .arg(POS_VERSION_MINOR)
        .arg(POS_VERSION_PATCH);
}

QString APP_VERSION;
