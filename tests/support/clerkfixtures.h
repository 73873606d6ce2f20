// A terminal of the shop "31" and a fake cloud with a clerk store, for the tests of the clerk
// picker and the registration form.
#pragma once

#include "support/fakeclerks.h"
#include "support/fakecloud.h"

#include <memory>

class ClerkCloud
{
public:
    // Starts the cloud and gives the session a terminal of the shop "31".
    bool start();
    // Before each test: the cloud as the router, without failures or requests, and an empty store.
    void reset();

    FakeCloud cloud;
    std::unique_ptr<FakeClerks> clerks;
};
