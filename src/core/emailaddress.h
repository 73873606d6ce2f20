// The e-mail address check of the till's forms (clerk registration, member details).
#pragma once

#include <QString>

// The whole text is an address: runs of Latin letters and digits joined by single "_", "|" or "."
// before and after one "@", ending in "." and two or three Latin letters. Case-sensitive ranges,
// no trimming.
bool isEmailAddress(const QString &text);
