// The shop's sales clerks from the cloud, for the pickers and filters that show them.
// GUI thread only: the call runs behind the modal waiting dialog.
#pragma once

#include "records/LoginRecords.h"

#include <QVector>

// The clerks of the reply, in its order, without those that lack a "userId" or "userName" text.
// A failed or closed call and a reply without clerks show a message and give an empty list.
QVector<Clerk> getClerkList(ClerkFindRequest request);
