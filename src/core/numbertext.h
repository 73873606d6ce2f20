// Numbers as text in the general notation ("%g"), for the places that show or send a number with a
// fixed count of significant digits rather than of decimals. Pure; any thread.
#pragma once

#include <QString>

// The value with the given number of significant digits (1 to 300), correctly rounded with an
// exact half going to the even digit, in fixed notation while the decimal exponent lies in
// [-4, digits) and in exponent notation ("1.23457e+06", two exponent digits at least) otherwise;
// trailing zeros and a trailing point are dropped. 1234.5 -> "1234.5", 1234567 -> "1.23457e+06",
// 0.00001 -> "1e-05". Zero is "0" whatever its sign; infinities and NaN read "inf", "-inf", "nan".
QString generalText(double value, int significantDigits = 6);
