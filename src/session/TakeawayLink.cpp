/*
 * Gives the abstract link an out-of-line destructor.
 */
#include "session/TakeawayLink.h"

TakeawayLink::~TakeawayLink() = default;
