// The fake device catalog moved to the shared test support; this name keeps working.
#pragma once

#include "support/fakedevicecatalog.h"
