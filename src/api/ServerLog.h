// The remote log: reports a failed submission to the cloud as a log record.
#pragma once

#include <QString>

// Sends one "api.pos.log.create" record without waiting: level and type "INFORMATION", the local
// time, "POS_CLIENT_" and the program version as source, the logged-in user's id and tenant id and
// the caller's business type and data. Does nothing while the network is down; the reply is not
// read and the request object removes itself when it is done.
void postServerLog(const QString &businessData, const QString &businessType);
