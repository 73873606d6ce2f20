// What a login reply ("api.pos.pos.login") must hold for the login to count: a "passport" object
// whose "id" (the session) and "userId" are non-empty texts. A reply without one ({}, an array,
// {"body": null}, a passport without its ids) logs nobody in, whatever its result code said.
#pragma once

#include "records/Passport.h"

#include <QJsonObject>

// The reply's passport when it is usable; false, with *passport untouched, otherwise.
bool usableLoginPassport(const QJsonObject &reply, Passport *passport);
