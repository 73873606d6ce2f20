/*
 * Adds mathematics, character-aware text functions and statistics aggregates to SQLite
 * connections. registerExtensionFunctions registers three tables: mathematics rows, scalar rows
 * and aggregate rows. A few shared handlers read their user data to choose the formula, ceil or
 * floor, the side to pad or the fraction to find. Text functions split UTF-8 into Character
 * records, so lengths and comparisons count characters. They build results inside guarded, so a
 * failed allocation becomes SQLite's out-of-memory error. Variance keeps its running state inside
 * the aggregate context; the sorting aggregates keep a heap object there, freed by their final
 * call.
 */
#include "storage/sqlfunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <math.h>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Shared by degrees, radians and pi().
constexpr double PI = 3.141592653589793;

// ---- argument reading -------------------------------------------------------------------------

// Reads a numeric argument as a real: integers convert, texts are parsed (non-numeric text gives
// 0), blobs give 0. False for NULL.
bool readNumber(sqlite3_value *value, double *number)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        *number = static_cast<double>(sqlite3_value_int64(value));
        return true;
    case SQLITE_BLOB:
        *number = 0.0;
        return true;
    // Reals and texts reach here; a text goes through SQLite's own conversion, so '2.5' gives 2.5.
    default:
        *number = sqlite3_value_double(value);
        return true;
    }
}

// Lets a function return NULL when any of its argc arguments is NULL.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// Copies by byte length, so zero bytes inside the text are kept; a null text pointer gives an
// empty string.
std::string readText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // The length is read after the text pointer, so it measures the UTF-8 form just produced.
    return text ? std::string(text, static_cast<size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

// ---- results ----------------------------------------------------------------------------------

// True when a text of the given byte length may be returned; otherwise the "too big" error is set.
bool fitsLengthLimit(sqlite3_context *context, sqlite3_uint64 bytes)
{
    // A negative new value makes sqlite3_limit only report the connection's current length limit;
    // the comparison is unsigned, so huge sizes cannot wrap.
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (bytes <= static_cast<sqlite3_uint64>(limit))
        return true;
    sqlite3_result_error_toobig(context);
    return false;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the std::string may be freed on return; past
// the limit only the error set by fitsLengthLimit remains.
void resultText(sqlite3_context *context, const std::string &text)
{
    if (fitsLengthLimit(context, text.size()))
        sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Used for negative counts in replicate and the pads.
void resultDomainError(sqlite3_context *context)
{
    sqlite3_result_error(context, "domain error", -1);
}

// Runs a text-building step; a failed allocation becomes SQLite's out-of-memory error, so no
// exception ever crosses into SQLite.
template<typename Build> void guarded(sqlite3_context *context, Build build)
{
    try {
        build();
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

// ---- characters -------------------------------------------------------------------------------

// One character of a UTF-8 text: where its bytes are and what it compares as. A malformed
// sequence is one character that compares as U+FFFD; its bytes are kept as they were.
struct Character
{
    // Byte index of the character's first byte in the text.
    size_t offset;
    // Bytes taken: 1 to 4, and 1 for a rejected lead byte.
    size_t length;
    // Decoded code point, or U+FFFD for a malformed sequence.
    char32_t code;
};

// Lead bytes C0, C1, F5 to FF and stray continuation bytes are each a one-byte U+FFFD; the
// low/high window on the second byte rejects overlong forms (E0, F0), surrogates (ED) and points
// past U+10FFFF (F4). Example: C3 A9 gives code 0x03, then (0x03 << 6) | 0x29 = 0xE9, length 2.
std::vector<Character> splitCharacters(const std::string &text)
{
    std::vector<Character> characters;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        size_t needed = 0;
        char32_t code = lead;
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            needed = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            code = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            code = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            characters.push_back({ i, 1, 0xFFFD });
            ++i;
            continue;
        }
        size_t length = 1;
        bool complete = true;
        for (size_t k = 0; k < needed; ++k) {
            // The text ends inside the sequence: a lone trailing E2 becomes one U+FFFD character
            // of length 1.
            if (i + length >= size) {
                complete = false;
                break;
            }
            const unsigned char next = bytes[i + length];
            // A byte outside the window is not consumed; it starts the next character, so only the
            // accepted bytes form the bad one.
            if (next < low || next > high) {
                complete = false;
                break;
            }
            // Only the second byte has a narrowed window; later continuation bytes take the
            // ordinary 80 to BF range.
            low = 0x80;
            high = 0xBF;
            code = (code << 6) | (next & 0x3F);
            ++length;
        }
        characters.push_back({ i, length, complete ? code : char32_t(0xFFFD) });
        i += length;
    }
    return characters;
}

// Returns the bytes from the start of character first to the end of character first+count-1, with
// malformed bytes as they were; callers keep first+count within the vector.
std::string joinCharacters(
    const std::string &text, const std::vector<Character> &characters, size_t first, size_t count)
{
    if (count == 0)
        return std::string();
    const Character &begin = characters[first];
    const Character &last = characters[first + count - 1];
    return text.substr(begin.offset, last.offset + last.length - begin.offset);
}

// ---- mathematics ------------------------------------------------------------------------------

struct MathFunction
{
    // The SQL name registered.
    const char *name;
    // 1 selects unary, 2 selects binary; each row sets exactly the matching pointer.
    int argumentCount;
    double (*unary)(double);
    double (*binary)(double, double);
};

// The formulas of their own; the rest are the C library's functions.
double mathAcosh(double x)
{
    // acosh(1) = log(1 + 0) = 0.
    return std::log(x + std::sqrt(x * x - 1));
}
double mathAsinh(double x)
{
    return std::log(x + std::sqrt(x * x + 1));
}
double mathAtanh(double x)
{
    // atanh(0.5) = 0.5 x log(1.5 / 0.5) = 0.5 x log 3, about 0.549.
    return 0.5 * std::log((1 + x) / (1 - x));
}
double mathDegrees(double x)
{
    return x * 180.0 / PI;
}
double mathRadians(double x)
{
    return x * PI / 180.0;
}
double mathCot(double x)
{
    return 1.0 / std::tan(x);
}
double mathCoth(double x)
{
    return 1.0 / std::tanh(x);
}

// Each row's own address becomes its function's user data; atn2/atan2 and log/ln are two names for
// one function.
const MathFunction MATH_FUNCTIONS[] = {
    { "acos", 1, ::acos, nullptr },
    { "asin", 1, ::asin, nullptr },
    { "atan", 1, ::atan, nullptr },
    { "atn2", 2, nullptr, ::atan2 },
    { "atan2", 2, nullptr, ::atan2 },
    { "acosh", 1, mathAcosh, nullptr },
    { "asinh", 1, mathAsinh, nullptr },
    { "atanh", 1, mathAtanh, nullptr },
    { "degrees", 1, mathDegrees, nullptr },
    { "radians", 1, mathRadians, nullptr },
    { "cos", 1, ::cos, nullptr },
    { "sin", 1, ::sin, nullptr },
    { "tan", 1, ::tan, nullptr },
    { "cot", 1, mathCot, nullptr },
    { "cosh", 1, ::cosh, nullptr },
    { "sinh", 1, ::sinh, nullptr },
    { "tanh", 1, ::tanh, nullptr },
    { "coth", 1, mathCoth, nullptr },
    { "exp", 1, ::exp, nullptr },
    { "log", 1, ::log, nullptr },
    { "ln", 1, ::log, nullptr },
    { "log10", 1, ::log10, nullptr },
    { "power", 2, nullptr, ::pow },
    { "sqrt", 1, ::sqrt, nullptr },
};

// A domain or range error of the mathematics library fails the call with the system's text.
void mathFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // The registered MathFunction row chooses the formula.
    const auto *function = static_cast<const MathFunction *>(sqlite3_user_data(context));
    double x = 0, y = 0;
    // argv[1] is read only by the two-argument rows; NULL in any argument gives NULL.
    if (!readNumber(argv[0], &x) || (argc > 1 && !readNumber(argv[1], &y))) {
        sqlite3_result_null(context);
        return;
    }
    // errno is cleared so only this call's error is seen; when it stays 0 the result, even NaN or
    // infinity, is returned as a real.
    errno = 0;
    const double result = function->unary ? function->unary(x) : function->binary(x, y);
    if (errno != 0) {
        sqlite3_result_error(context, std::strerror(errno), -1);
        return;
    }
    sqlite3_result_double(context, result);
}

// An integer stays an integer: sign(-7) = -1. Reals and texts give a real: sign('2.5') = 1.0, and
// a blob gives 0.0.
void signFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(argv[0]);
        sqlite3_result_int64(context, x > 0 ? 1 : (x < 0 ? -1 : 0));
        return;
    }
    double x = 0;
    if (!readNumber(argv[0], &x)) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0));
}

// An integer squares as an integer: 3037000500 squared passes 2^63 and comes back negative; other
// values square as reals.
void squareFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        // The product wraps on overflow, computed unsigned so that wrapping is defined.
        const auto x = static_cast<sqlite3_uint64>(sqlite3_value_int64(argv[0]));
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(x * x));
        return;
    }
    double x = 0;
    if (!readNumber(argv[0], &x)) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, x * x);
}

// ceil/ceiling (user data non-null) and floor: a whole number as a 64-bit integer; an integer
// argument comes back unchanged. A real beyond the 64-bit range stays a real.
void roundingFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // An integer comes back as it is: ceil(5) = 5.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
        return;
    }
    double x = 0;
    if (!readNumber(argv[0], &x)) {
        sqlite3_result_null(context);
        return;
    }
    // ceil(2.3) = 3 and floor(-2.3) = -3, both then returned as integers.
    const double whole = sqlite3_user_data(context) ? std::ceil(x) : std::floor(x);
    // Every double in [-2^63, 2^63) fits in a 64-bit integer, so the cast is defined; NaN fails
    // both tests and stays a real.
    if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(whole));
    else
        sqlite3_result_double(context, whole);
}

void piFunction(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_double(context, PI);
}

// sqlite3_changes gives the row count of this connection's most recently completed INSERT, UPDATE
// or DELETE.
void lastRowsAffectedFunction(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_int(context, sqlite3_changes(sqlite3_context_db_handle(context)));
}

// ---- text ---------------------------------------------------------------------------------------

char soundDigit(unsigned char c)
{
    // OR with 0x20 lower-cases ASCII capitals so one case list serves both; vowels, h, w, y and
    // non-letters give 0 and are skipped.
    switch (c | 0x20) {
    case 'b':
    case 'f':
    case 'p':
    case 'v':
        return '1';
    case 'c':
    case 'g':
    case 'j':
    case 'k':
    case 'q':
    case 's':
    case 'x':
    case 'z':
        return '2';
    case 'd':
    case 't':
        return '3';
    case 'l':
        return '4';
    case 'm':
    case 'n':
        return '5';
    case 'r':
        return '6';
    default:
        return 0;
    }
}

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The four-character sound code: the first letter in upper case, then the digits of the letters
// from that letter on (the letter itself included, repeats kept), padded with 0.
std::string soundCode(const std::string &text)
{
    // Leading non-letters are skipped; a text with no ASCII letter, such as "123", gives "?000".
    size_t start = 0;
    while (start < text.size() && !isAsciiLetter(static_cast<unsigned char>(text[start])))
        ++start;
    if (start == text.size())
        return "?000";
    // Clearing 0x20 upper-cases the ASCII letter found.
    std::string code(1, static_cast<char>(static_cast<unsigned char>(text[start]) & ~0x20));
    // Scanning starts at the first letter itself: "Robert" adds 6 (R), 1 (b), 6 (r), stops at four
    // characters and gives "R616".
    for (size_t i = start; i < text.size() && code.size() < 4; ++i) {
        if (const char digit = soundDigit(static_cast<unsigned char>(text[i])))
            code += digit;
    }
    // Short codes are padded: "Lee" gives "L4", then "L400".
    code.resize(4, '0');
    return code;
}

// Counts the positions, 0 to 4, where the two sound codes agree: "Robert" and "Rupert" both give
// "R616", so 4.
void differenceFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        const std::string a = soundCode(readText(argv[0]));
        const std::string b = soundCode(readText(argv[1]));
        int same = 0;
        for (int i = 0; i < 4; ++i)
            same += a[i] == b[i] ? 1 : 0;
        sqlite3_result_int(context, same);
    });
}

// A count argument (replicate and the pads): NULL counts as 0, a negative count is an error.
bool readCount(sqlite3_context *context, sqlite3_value *value, sqlite3_int64 *count)
{
    *count = sqlite3_value_int64(value);
    // sqlite3_value_int64 turns NULL and non-numeric text into 0.
    if (*count >= 0)
        return true;
    resultDomainError(context);
    return false;
}

// A NULL text gives NULL; an empty text gives an empty result for any count.
void replicateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_int64 count = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    if (!readCount(context, argv[1], &count))
        return;
    guarded(context, [&] {
        const std::string text = readText(argv[0]);
        const auto times = static_cast<sqlite3_uint64>(count);
        // Capping text.size() x times at 2^40 before multiplying keeps the product from
        // overflowing 64 bits; a 3-byte text with count 2^40 is rejected here.
        if (!text.empty() && times > (sqlite3_uint64(1) << 40) / text.size()) {
            sqlite3_result_error_toobig(context);
            return;
        }
        // Then the connection's own length limit applies to the full size.
        if (!fitsLengthLimit(context, text.size() * times))
            return;
        std::string result;
        result.reserve(text.size() * times);
        for (sqlite3_uint64 i = 0; i < times; ++i)
            result += text;
        resultText(context, result);
    });
}

// Returns the 1-based character position of the first match at or after start, else 0; characters
// compare by code, so any two malformed sequences match. charindex('b', 'abcb', 3) tries positions
// 3 and 4 and gives 4.
void charIndexFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        const std::string needleText = readText(argv[0]);
        const std::string haystackText = readText(argv[1]);
        const std::vector<Character> needle = splitCharacters(needleText);
        const std::vector<Character> haystack = splitCharacters(haystackText);
        // A start below 1, or NULL (read as 0), means 1; a start past the last fitting position
        // skips the loop and gives 0.
        sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
        if (start < 1)
            start = 1;
        sqlite3_int64 found = 0;
        // An empty needle, or one longer than the haystack, gives 0.
        if (!needle.empty() && haystack.size() >= needle.size()) {
            // The last 0-based index at which the needle still fits.
            const auto last = static_cast<sqlite3_int64>(haystack.size() - needle.size());
            for (sqlite3_int64 i = start - 1; i <= last && found == 0; ++i) {
                size_t k = 0;
                while (k < needle.size() && haystack[size_t(i) + k].code == needle[k].code)
                    ++k;
                if (k == needle.size())
                    found = i + 1;
            }
        }
        sqlite3_result_int64(context, found);
    });
}

// leftstr (user data null) and rightstr (user data non-null).
void sideStringFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        const std::string text = readText(argv[0]);
        const std::vector<Character> characters = splitCharacters(text);
        const sqlite3_int64 wanted = sqlite3_value_int64(argv[1]);
        // The count is clamped to [0, characters]: leftstr('héllo', 2) = 'hé' (3 bytes),
        // rightstr('héllo', 2) = 'lo'.
        const size_t count
            = wanted <= 0 ? 0 : std::min(characters.size(), static_cast<size_t>(wanted));
        const size_t first = sqlite3_user_data(context) ? characters.size() - count : 0;
        resultText(context, joinCharacters(text, characters, first, count));
    });
}

// Reverses characters, not bytes, so multi-byte sequences stay intact and each malformed byte
// moves as a unit.
void reverseFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        const std::string text = readText(argv[0]);
        const std::vector<Character> characters = splitCharacters(text);
        std::string result;
        result.reserve(text.size());
        for (auto it = characters.rbegin(); it != characters.rend(); ++it)
            result.append(text, it->offset, it->length);
        resultText(context, result);
    });
}

// Changes only ASCII letters, byte by byte; a word starts the text or follows a space or a tab.
void properFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        std::string text = readText(argv[0]);
        // 'hello WORLD' becomes 'Hello World'; digits and non-ASCII bytes end a word start without
        // being changed.
        bool wordStart = true;
        for (char &c : text) {
            if (wordStart && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!wordStart && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            wordStart = c == ' ' || c == '\t';
        }
        resultText(context, text);
    });
}

// Only the addresses of the three constants below are used, as user data for padl, padr and padc.
enum class PadSide { Left, Right, Centre };
const PadSide PAD_LEFT = PadSide::Left;
const PadSide PAD_RIGHT = PadSide::Right;
const PadSide PAD_CENTRE = PadSide::Centre;

// Pads with spaces to width characters; a text already that long comes back unchanged. padc puts
// half of the missing count, rounded down, on the left: padc('ab', 5) is one space, 'ab', two
// spaces.
void padFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_int64 width = 0;
    if (!readCount(context, argv[1], &width))
        return;
    guarded(context, [&] {
        const std::string text = readText(argv[0]);
        const auto length = static_cast<sqlite3_int64>(splitCharacters(text).size());
        if (length >= width) {
            resultText(context, text);
            return;
        }
        const auto missing = static_cast<sqlite3_uint64>(width - length);
        // Each pad space is one byte, so the result's byte size is text.size() + missing.
        if (!fitsLengthLimit(context, text.size() + missing))
            return;
        const PadSide side = *static_cast<const PadSide *>(sqlite3_user_data(context));
        const sqlite3_uint64 left
            = side == PadSide::Left ? missing : (side == PadSide::Right ? 0 : missing / 2);
        resultText(context, std::string(left, ' ') + text + std::string(missing - left, ' '));
    });
}

// Keeps, in their order, the characters of the text that occur in the second argument:
// strfilter('a1b2c3', '123') = '123'.
void strFilterFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    guarded(context, [&] {
        const std::string text = readText(argv[0]);
        const std::string allowedText = readText(argv[1]);
        std::vector<char32_t> allowed;
        for (const Character &c : splitCharacters(allowedText))
            allowed.push_back(c.code);
        std::string result;
        for (const Character &c : splitCharacters(text)) {
            if (std::find(allowed.begin(), allowed.end(), c.code) != allowed.end())
                result.append(text, c.offset, c.length);
        }
        resultText(context, result);
    });
}

// ---- statistics ---------------------------------------------------------------------------------

// Running mean and sum of squared differences, one pass.
struct RunningVariance
{
    // Non-NULL values seen.
    sqlite3_int64 count;
    // Mean of the values so far.
    double mean;
    // Sum of squared differences from the mean.
    double squares;
};

// NULL values are skipped. SQLite zero-fills the context at first allocation, so all three fields
// start at 0. For 2, then 4: the mean goes 2, then 3; squares gains 0, then 2 x 1 = 2.
void varianceStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    double x = 0;
    if (!readNumber(argv[0], &x))
        return;
    auto *state = static_cast<RunningVariance *>(
        sqlite3_aggregate_context(context, sizeof(RunningVariance)));
    if (!state)
        return; // SQLite has reported out of memory
    ++state->count;
    const double delta = x - state->mean;
    state->mean += delta / static_cast<double>(state->count);
    state->squares += delta * (x - state->mean);
}

// Divides by count - 1, the sample form: 2, 4 gives 2 / 1 = 2. Fewer than two values, or no
// context ever allocated, gives 0.0.
double sampleVariance(sqlite3_context *context)
{
    auto *state = static_cast<RunningVariance *>(sqlite3_aggregate_context(context, 0));
    if (!state || state->count < 2)
        return 0.0;
    return state->squares / static_cast<double>(state->count - 1);
}

void varianceFinal(sqlite3_context *context)
{
    sqlite3_result_double(context, sampleVariance(context));
}

// The square root of the sample variance: for 2 and 4, about 1.414.
void stdevFinal(sqlite3_context *context)
{
    sqlite3_result_double(context, std::sqrt(sampleVariance(context)));
}

// The values of a sorting aggregate with a count per distinct value. The first non-NULL value
// decides the kind: integers (later reals truncated) or reals.
struct OrderedValues
{
    // Fixed by the first non-NULL value.
    bool integers = false;
    // Every value counted, duplicates included.
    sqlite3_int64 total = 0;
    // Used only when integers is true.
    std::map<sqlite3_int64, sqlite3_int64> integerCounts;
    // Used only when integers is false.
    std::map<double, sqlite3_int64> realCounts;
};

// The aggregate context holds only a pointer; the values live on the heap until the final call.
OrderedValues **orderedSlot(sqlite3_context *context, bool create)
{
    return static_cast<OrderedValues **>(
        sqlite3_aggregate_context(context, create ? int(sizeof(OrderedValues *)) : 0));
}

// In integer mode a later real is truncated, 2.9 counting as 2; in real mode integers count as
// doubles.
void orderedStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    OrderedValues **slot = orderedSlot(context, true);
    if (!slot)
        return;
    guarded(context, [&] {
        // The heap object is made inside guarded, so a failed new or map insert becomes the
        // out-of-memory error.
        if (!*slot) {
            *slot = new OrderedValues;
            (*slot)->integers = type == SQLITE_INTEGER;
        }
        OrderedValues &values = **slot;
        if (values.integers) {
            ++values.integerCounts[sqlite3_value_int64(argv[0])];
        } else {
            double x = 0;
            // Never false here: NULL returned early.
            readNumber(argv[0], &x);
            ++values.realCounts[x];
        }
        ++values.total;
    });
}

// Keeps an integer result an integer and a real a real.
template<typename Value> void resultValue(sqlite3_context *context, Value value);
template<> void resultValue(sqlite3_context *context, sqlite3_int64 value)
{
    sqlite3_result_int64(context, value);
}
template<> void resultValue(sqlite3_context *context, double value)
{
    sqlite3_result_double(context, value);
}

// The value with the strictly highest count; a tie for it gives NULL. Counts {1:2, 2:2, 3:1} tie
// and give NULL; {1:1, 2:1, 3:2} give 3, as a new best clears the tie.
template<typename Value>
void modeResult(sqlite3_context *context, const std::map<Value, sqlite3_int64> &counts)
{
    sqlite3_int64 best = 0;
    bool shared = false;
    Value mode {};
    for (const auto &entry : counts) {
        if (entry.second > best) {
            best = entry.second;
            mode = entry.first;
            shared = false;
        } else if (entry.second == best) {
            shared = true;
        }
    }
    if (best == 0 || shared)
        sqlite3_result_null(context);
    else
        resultValue(context, mode);
}

// The value at position total x fraction of the sorted values: every distinct value whose run
// reaches the position while it starts at or before it is taken, and the result is their mean.
template<typename Value>
void positionResult(sqlite3_context *context, const std::map<Value, sqlite3_int64> &counts,
    sqlite3_int64 total, double fraction)
{
    // Median of 1, 2, 3, 4: target 2; 2 (run 1 to 2) and 3 (starting at 2) are taken, giving 2.5.
    // Median of 1, 2, 3: target 1.5; only 2 is taken and comes back as the integer 2.
    const double target = static_cast<double>(total) * fraction;
    double sum = 0;
    sqlite3_int64 taken = 0;
    Value single {};
    sqlite3_int64 before = 0;
    for (const auto &entry : counts) {
        const auto m = static_cast<double>(before);
        // Later values start past the target, so none can be taken.
        if (m > target)
            break;
        if (m + static_cast<double>(entry.second) >= target) {
            sum += static_cast<double>(entry.first);
            single = entry.first;
            ++taken;
        }
        before += entry.second;
    }
    // One taken value keeps its kind; several give their mean as a real.
    if (taken == 0)
        sqlite3_result_null(context);
    else if (taken == 1)
        resultValue(context, single);
    else
        sqlite3_result_double(context, sum / static_cast<double>(taken));
}

// The fractions passed as user data; the mode has none.
const double MEDIAN = 0.5;
const double LOWER_QUARTILE = 0.25;
const double UPPER_QUARTILE = 0.75;

// With no fraction the mode is found, else the value at that position. Any object is deleted here
// and its slot cleared, so none outlives its group.
void orderedFinal(sqlite3_context *context)
{
    OrderedValues **slot = orderedSlot(context, false);
    OrderedValues *values = slot ? *slot : nullptr;
    // Only NULL values, or no rows: the result is NULL.
    if (!values) {
        sqlite3_result_null(context);
        return;
    }
    const auto *fraction = static_cast<const double *>(sqlite3_user_data(context));
    if (!fraction) {
        if (values->integers)
            modeResult(context, values->integerCounts);
        else
            modeResult(context, values->realCounts);
    } else if (values->integers) {
        positionResult(context, values->integerCounts, values->total, *fraction);
    } else {
        // A mean of several reals is a real anyway; one taken real stays a real.
        positionResult(context, values->realCounts, values->total, *fraction);
    }
    delete values;
    *slot = nullptr;
}

// ---- registration -------------------------------------------------------------------------------

using ScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

// One scalar function row; userData goes through to the handler unchanged.
struct ScalarEntry
{
    const char *name;
    int argumentCount;
    ScalarFunction function;
    const void *userData;
};

// Only whether the user data is null matters; these give ceil/ceiling and rightstr a non-null
// address.
const int CEILING = 1;
const int RIGHT_SIDE = 1;

// charindex appears twice, for two and three arguments; the handler reads argv[2] only when it is
// given.
const ScalarEntry SCALAR_FUNCTIONS[] = {
    { "difference", 2, differenceFunction, nullptr },
    { "sign", 1, signFunction, nullptr },
    { "square", 1, squareFunction, nullptr },
    { "ceil", 1, roundingFunction, &CEILING },
    { "ceiling", 1, roundingFunction, &CEILING },
    { "floor", 1, roundingFunction, nullptr },
    { "pi", 0, piFunction, nullptr },
    { "last_rows_affected", 0, lastRowsAffectedFunction, nullptr },
    { "replicate", 2, replicateFunction, nullptr },
    { "charindex", 2, charIndexFunction, nullptr },
    { "charindex", 3, charIndexFunction, nullptr },
    { "leftstr", 2, sideStringFunction, nullptr },
    { "rightstr", 2, sideStringFunction, &RIGHT_SIDE },
    { "reverse", 1, reverseFunction, nullptr },
    { "proper", 1, properFunction, nullptr },
    { "padl", 2, padFunction, &PAD_LEFT },
    { "padr", 2, padFunction, &PAD_RIGHT },
    { "padc", 2, padFunction, &PAD_CENTRE },
    { "strfilter", 2, strFilterFunction, nullptr },
};

// One aggregate row; all are registered with one argument.
struct AggregateEntry
{
    const char *name;
    void (*step)(sqlite3_context *, int, sqlite3_value **);
    void (*final)(sqlite3_context *);
    const void *userData;
};

const AggregateEntry AGGREGATE_FUNCTIONS[] = {
    { "stdev", varianceStep, stdevFinal, nullptr },
    { "variance", varianceStep, varianceFinal, nullptr },
    { "mode", orderedStep, orderedFinal, nullptr },
    { "median", orderedStep, orderedFinal, &MEDIAN },
    { "lower_quartile", orderedStep, orderedFinal, &LOWER_QUARTILE },
    { "upper_quartile", orderedStep, orderedFinal, &UPPER_QUARTILE },
};

// Matches the entry SQLite calls for each new connection; returning 0 lets the open go on.
int autoExtensionEntry(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    return registerExtensionFunctions(db);
}

} // namespace

// const_cast only fits the void * parameter; the handlers only read their user data. A mathematics
// row passes its own address.
int registerExtensionFunctions(sqlite3 *db)
{
    for (const MathFunction &f : MATH_FUNCTIONS) {
        sqlite3_create_function(db, f.name, f.argumentCount, SQLITE_UTF8,
            const_cast<MathFunction *>(&f), mathFunction, nullptr, nullptr);
    }
    for (const ScalarEntry &f : SCALAR_FUNCTIONS) {
        sqlite3_create_function(db, f.name, f.argumentCount, SQLITE_UTF8,
            const_cast<void *>(f.userData), f.function, nullptr, nullptr);
    }
    for (const AggregateEntry &f : AGGREGATE_FUNCTIONS) {
        sqlite3_create_function(
            db, f.name, 1, SQLITE_UTF8, const_cast<void *>(f.userData), nullptr, f.step, f.final);
    }
    return 0;
}

// call_once adds the entry once per process; the cast gives the void (*)() type
// sqlite3_auto_extension takes.
void registerExtensionFunctionsOnEveryConnection()
{
    static std::once_flag once;
    std::call_once(
        once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(autoExtensionEntry)); });
}
