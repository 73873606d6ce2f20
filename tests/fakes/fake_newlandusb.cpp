// The "新大陆" terminal's library. Every function answers the result the test set for it (0,
// success, by default). Sale and void write the answer text the test set into the caller's
// buffer (at most 127 bytes); settlement writes nothing. A function can also hang, as a terminal
// that never answers.
#include "devices/VendorEntryPoints.h"
#include "fakedevice.h"

#include <cstring>
#include <map>
#include <set>
#include <type_traits>

namespace {

std::mutex stateMutex;
std::map<std::string, int> results;
std::string answerText;
FakeJournal journal;
FakeGate gate;
std::set<std::string> hangingFunctions;
// Held while some function hangs; its calls wait here until it is let go.
FakeGate hang;

void hangIfSet(const char *function)
{
    bool hangs = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        hangs = hangingFunctions.count(function) > 0;
    }
    if (hangs)
        hang.pass();
}

int resultOf(const char *function)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const auto it = results.find(function);
    return it == results.end() ? 0 : it->second;
}

void writeAnswer(char *answer)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const size_t length = answerText.size() < 127 ? answerText.size() : 127;
    std::memcpy(answer, answerText.data(), length);
    answer[length] = '\0';
}

std::string text(const char *value)
{
    return value ? value : "(null)";
}

} // namespace

FAKE_EXPORT int POS_STDCALL NewLand_SetUsbTimeOut(int timeOut)
{
    journal.add("NewLand_SetUsbTimeOut(" + std::to_string(timeOut) + ")");
    return resultOf("NewLand_SetUsbTimeOut");
}

FAKE_EXPORT int POS_STDCALL NewLand_SetPort(int port)
{
    journal.add("NewLand_SetPort(" + std::to_string(port) + ")");
    return resultOf("NewLand_SetPort");
}

FAKE_EXPORT int POS_STDCALL NewLand_GetPosInfo()
{
    journal.add("NewLand_GetPosInfo()");
    gate.pass();
    hangIfSet("NewLand_GetPosInfo");
    return resultOf("NewLand_GetPosInfo");
}

FAKE_EXPORT int POS_STDCALL NewLand_Sale(const char *dateTime, const char *amount, char *answer)
{
    journal.add("NewLand_Sale(" + text(dateTime) + "," + text(amount) + ")");
    gate.pass();
    hangIfSet("NewLand_Sale");
    writeAnswer(answer);
    return resultOf("NewLand_Sale");
}

FAKE_EXPORT int POS_STDCALL NewLand_Void(
    const char *dateTime, const char *traceNumber, char *answer)
{
    journal.add("NewLand_Void(" + text(dateTime) + "," + text(traceNumber) + ")");
    gate.pass();
    hangIfSet("NewLand_Void");
    writeAnswer(answer);
    return resultOf("NewLand_Void");
}

FAKE_EXPORT int POS_STDCALL NewLand_Settle(char *answer)
{
    (void)answer;
    journal.add("NewLand_Settle()");
    gate.pass();
    hangIfSet("NewLand_Settle");
    return resultOf("NewLand_Settle");
}

static_assert(std::is_same<decltype(&NewLand_SetUsbTimeOut), NewLandSetUsbTimeOutFn>::value, "");
static_assert(std::is_same<decltype(&NewLand_SetPort), NewLandSetPortFn>::value, "");
static_assert(std::is_same<decltype(&NewLand_GetPosInfo), NewLandGetPosInfoFn>::value, "");
static_assert(std::is_same<decltype(&NewLand_Sale), NewLandSaleFn>::value, "");
static_assert(std::is_same<decltype(&NewLand_Void), NewLandVoidFn>::value, "");
static_assert(std::is_same<decltype(&NewLand_Settle), NewLandSettleFn>::value, "");

// Every function succeeds again, answers nothing and forgets the calls; held calls go.
FAKE_EXPORT void fake_newland_reset()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        results.clear();
        answerText.clear();
        hangingFunctions.clear();
    }
    hang.setHeld(false);
    journal.clear();
    gate.setHeld(false);
}

// The result of one function by name, e.g. ("NewLand_GetPosInfo", 1).
FAKE_EXPORT void fake_newland_set_result(const char *function, int result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    results[function ? function : ""] = result;
}

// The answer text sale and void write.
FAKE_EXPORT void fake_newland_set_answer(const char *answer)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    answerText = answer ? answer : "";
}

FAKE_EXPORT const char *fake_newland_journal()
{
    return journal.text();
}

// While on, the terminal query, sale, void and settlement wait, as for a cardholder (see
// fake_newland_release).
FAKE_EXPORT void fake_newland_hold(int on)
{
    gate.setHeld(on != 0);
}

// The calls waiting now go on; later calls wait while holding is on.
FAKE_EXPORT void fake_newland_release()
{
    gate.releaseWaiting();
}

FAKE_EXPORT int fake_newland_waiting()
{
    return gate.waiting();
}

// While on, calls of that function (the terminal query, sale, void or settlement) never return;
// off lets the calls hanging now go on.
FAKE_EXPORT void fake_newland_hang(const char *function, int on)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (on)
        hangingFunctions.insert(function ? function : "");
    else
        hangingFunctions.erase(function ? function : "");
    hang.setHeld(!hangingFunctions.empty());
}

// Calls hanging now.
FAKE_EXPORT int fake_newland_hanging()
{
    return hang.waiting();
}
