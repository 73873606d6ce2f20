// The UHF RFID reader's library with a tag field the test fills. AutoOpenComPort finds the reader
// (port 3, address 0, handle 9) unless the test set another result. Each Inventory_G2 answers the
// next queued cycle (status, record bytes, tag count and the total length it reports); with none
// queued it reports the standing field: status 1 with the field's records, or status 251 and no
// tags while the field is empty. fake_uhf_leave_total makes it a library that never fills in the
// total length. Every call but the inventory is journalled; the inventory calls are counted;
// fake_uhf_hold makes them wait, as a slow reader would.
#include "devices/VendorEntryPoints.h"
#include "fakedevice.h"

#include <cstring>
#include <deque>
#include <type_traits>

namespace {

const int HANDLE = 9;
const int PORT = 3;
const int BUFFER_SIZE = 5000;

struct Cycle
{
    int status = 251;
    std::string records;
    int tagCount = 0;
    int totalLength = 0;
};

std::mutex stateMutex;
int openResult = 0;
std::deque<Cycle> queued;
Cycle field;
int inventoryCalls = 0;
bool leaveTotal = false;
FakeJournal journal;
FakeGate gate;

} // namespace

FAKE_EXPORT int POS_STDCALL AutoOpenComPort(
    int *port, unsigned char *address, unsigned char baud, int *handle)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    journal.add("AutoOpenComPort(" + std::to_string(baud) + ")");
    if (openResult != 0)
        return openResult;
    *port = PORT;
    *address = 0;
    *handle = HANDLE;
    return 0;
}

FAKE_EXPORT int POS_STDCALL Inventory_G2(unsigned char *address, unsigned char, unsigned char,
    unsigned char, unsigned char *epcBuffer, int *totalLength, int *tagCount, int handle)
{
    gate.pass();
    Cycle cycle;
    bool fillTotal = true;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        ++inventoryCalls;
        fillTotal = !leaveTotal;
        if (handle != HANDLE || *address != 0)
            return 0x30; // no reader on that handle
        if (!queued.empty()) {
            cycle = queued.front();
            queued.pop_front();
        } else {
            cycle = field;
        }
    }
    std::memcpy(epcBuffer, cycle.records.data(),
        std::min<size_t>(cycle.records.size(), static_cast<size_t>(BUFFER_SIZE)));
    if (fillTotal)
        *totalLength = cycle.totalLength;
    *tagCount = cycle.tagCount;
    return cycle.status;
}

FAKE_EXPORT int POS_STDCALL CloseSpecComPort(int handle)
{
    journal.add("CloseSpecComPort(" + std::to_string(handle) + ")");
    return 0;
}

FAKE_EXPORT int POS_STDCALL CloseComPort()
{
    journal.add("CloseComPort()");
    return 0;
}

FAKE_EXPORT int POS_STDCALL ReadCard_G2()
{
    journal.add("ReadCard_G2()");
    return 0;
}

FAKE_EXPORT int POS_STDCALL WriteEPC_G2()
{
    journal.add("WriteEPC_G2()");
    return 0;
}

static_assert(std::is_same<decltype(&AutoOpenComPort), UhfAutoOpenComPortFn>::value, "");
static_assert(std::is_same<decltype(&Inventory_G2), UhfInventoryG2Fn>::value, "");
static_assert(std::is_same<decltype(&CloseSpecComPort), UhfCloseSpecComPortFn>::value, "");
static_assert(std::is_same<decltype(&CloseComPort), UhfCloseComPortFn>::value, "");
static_assert(std::is_same<decltype(&ReadCard_G2), UhfReadCardG2Fn>::value, "");
static_assert(std::is_same<decltype(&WriteEPC_G2), UhfWriteEpcG2Fn>::value, "");

// Control entries of the tests.

FAKE_EXPORT void fake_uhf_reset()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    openResult = 0;
    queued.clear();
    field = Cycle();
    inventoryCalls = 0;
    leaveTotal = false;
    journal.clear();
    gate.setHeld(false);
}

FAKE_EXPORT void fake_uhf_set_open_result(int result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    openResult = result;
}

// One cycle's answer; totalLength below 0 reports the records' own length.
FAKE_EXPORT void fake_uhf_queue_cycle(
    int status, const unsigned char *records, int length, int tagCount, int totalLength)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    Cycle cycle;
    cycle.status = status;
    cycle.records.assign(reinterpret_cast<const char *>(records), static_cast<size_t>(length));
    cycle.tagCount = tagCount;
    cycle.totalLength = totalLength < 0 ? length : totalLength;
    queued.push_back(cycle);
}

// The tags that stay in the field (records as the buffer holds them); none: status 251.
FAKE_EXPORT void fake_uhf_set_field(const unsigned char *records, int length, int tagCount)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    field = Cycle();
    if (tagCount > 0) {
        field.status = 1;
        field.records.assign(reinterpret_cast<const char *>(records), static_cast<size_t>(length));
        field.tagCount = tagCount;
        field.totalLength = length;
    }
}

// While on, the inventory leaves the total length as the caller set it, whatever the cycle says.
FAKE_EXPORT void fake_uhf_leave_total(int on)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    leaveTotal = on != 0;
}

FAKE_EXPORT int fake_uhf_inventory_calls()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return inventoryCalls;
}

FAKE_EXPORT int fake_uhf_queued()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return static_cast<int>(queued.size());
}

// While on, inventory calls wait in the library; release() lets those waiting now go on.
FAKE_EXPORT void fake_uhf_hold(int on)
{
    gate.setHeld(on != 0);
}

FAKE_EXPORT int fake_uhf_waiting()
{
    return gate.waiting();
}

FAKE_EXPORT const char *fake_uhf_journal()
{
    return journal.text();
}
