// The shop's sales clerks from the cloud, for the pickers and filters that show them.
// GUI thread only: the call runs behind the modal waiting dialog.
#pragma once

#include "records/LoginRecords.h"

#include <QVector>

// One search for the shop's clerks.
struct ClerkSearch
{
    bool found = false; // the reply listed at least one clerk, even one that was left out
    QVector<Clerk> clerks; // in the reply's order, each with a "userId" and a "userName" text
};

// Asks the cloud for the clerks of the request. A failed or closed call and a reply without clerks
// show a message, log the reply and give nothing found.
ClerkSearch findClerks(const ClerkFindRequest &request);

// The clerks of the reply, in its order, without those that lack a "userId" or "userName" text.
// A failed or closed call and a reply without clerks show a message and give an empty list.
QVector<Clerk> getClerkList(ClerkFindRequest request);

// The search for every clerk of this terminal's shop.
ClerkFindRequest shopClerksRequest();
