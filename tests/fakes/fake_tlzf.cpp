// The "通联支付" terminal's library: Trans_Str answers each request with the reply the test set for
// its transaction type (field 5: "2" sale, "3" refund, "14" settlement, "127" port check), or with
// the reply set for every type; no reply set answers the empty text. It can also fail inside the
// call the way a broken driver does, by throwing.
#include "devices/VendorEntryPoints.h"
#include "fakedevice.h"

#include <map>
#include <stdexcept>
#include <type_traits>

namespace {

std::mutex stateMutex;
std::map<std::string, std::string> replies; // by transaction type; "" for any
std::string answer;
// How calls fail, by transaction type ("" for any): "exception" throws a std::exception, "other"
// any other value, "hang" waits at the hang gate.
std::map<std::string, std::string> failures;
FakeJournal journal;
FakeGate gate;
// Held while some type hangs; calls that hang wait here until it is let go.
FakeGate hang;

// After failures changed (under stateMutex): held exactly while some type hangs.
void updateHang()
{
    bool any = false;
    for (const auto &failure : failures)
        any = any || failure.second == "hang";
    hang.setHeld(any);
}

std::string transType(const std::string &request)
{
    size_t start = 0;
    for (int field = 1; field < 5; ++field) {
        start = request.find('^', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    return request.substr(start, request.find('^', start) - start);
}

} // namespace

FAKE_EXPORT const char *Trans_Str(const char *request)
{
    const std::string text = request ? request : "";
    journal.add("Trans_Str(" + text + ")");
    gate.pass();
    std::unique_lock<std::mutex> lock(stateMutex);
    auto failure = failures.find(transType(text));
    if (failure == failures.end())
        failure = failures.find(std::string());
    if (failure != failures.end() && failure->second == "hang") {
        lock.unlock();
        hang.pass();
        lock.lock();
        failure = failures.end();
    }
    if (failure != failures.end() && failure->second == "exception")
        throw std::runtime_error("serial port lost");
    if (failure != failures.end() && failure->second == "other")
        throw 42;
    auto reply = replies.find(transType(text));
    if (reply == replies.end())
        reply = replies.find(std::string());
    answer = reply == replies.end() ? std::string() : reply->second;
    return answer.c_str();
}
static_assert(std::is_same<decltype(&Trans_Str), TlTransStrFn>::value, "Trans_Str");

// Forgets replies and calls; lets held calls go.
FAKE_EXPORT void fake_tl_reset()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        replies.clear();
        failures.clear();
        updateHang();
    }
    journal.clear();
    gate.setHeld(false);
}

// The reply to requests of one transaction type ("" for every type without a reply of its own).
FAKE_EXPORT void fake_tl_set_reply(const char *transactionType, const char *reply)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    replies[transactionType ? transactionType : ""] = reply ? reply : "";
}

// How calls of one transaction type ("" for every type) fail inside the library: "exception"
// throws a std::exception, "other" throws a value of no exception class, "hang" never returns
// until the type (or every type) is set to answer again with "", which lets the hanging calls
// answer; "" answers again.
FAKE_EXPORT void fake_tl_fail(const char *transactionType, const char *how)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    failures[transactionType ? transactionType : ""] = how ? how : "";
    updateHang();
}

FAKE_EXPORT const char *fake_tl_journal()
{
    return journal.text();
}

// While on, calls wait inside Trans_Str, as for a cardholder (see fake_tl_release).
FAKE_EXPORT void fake_tl_hold(int on)
{
    gate.setHeld(on != 0);
}

// The calls waiting now go on; later calls wait while holding is on.
FAKE_EXPORT void fake_tl_release()
{
    gate.releaseWaiting();
}

FAKE_EXPORT int fake_tl_waiting()
{
    return gate.waiting();
}

// Calls hanging now (see fake_tl_fail).
FAKE_EXPORT int fake_tl_hanging()
{
    return hang.waiting();
}
