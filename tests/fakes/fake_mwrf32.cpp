// The Mifare reader's library with one Mifare Classic 1K card (16 sectors of 4 blocks of 16
// bytes) that the test lays on the reader or takes away. Block 3 of each sector is its trailer:
// key A (bytes 0-5), the four access values as rf_changeb3 was given them (bytes 6-9; a blank
// card has the factory bytes FF 07 80 69) and key B (bytes 10-15); a blank card's keys are
// FFFFFFFFFFFF. Key mode 1 authenticates with key A, any other mode with key B.
//
// The reader: rf_init opens it (handle 7, port and baud as given); rf_reset ends any selection;
// rf_request finds the card only while it lies on the reader; rf_anticoll gives its serial number
// and rf_select selects it; reads, writes and rf_changeb3 need the block's sector authenticated.
// fake_mwrf_fail_step makes one function answer a failure code instead.
#include "devices/VendorEntryPoints.h"
#include "fakedevice.h"

#include <cstring>
#include <map>
#include <type_traits>

namespace {

const int HANDLE = 7;
const int BLOCKS = 64;
const unsigned char FACTORY_ACCESS[4] = { 0xFF, 0x07, 0x80, 0x69 };

struct Card
{
    unsigned char blocks[BLOCKS][16];
    std::uint32_t serial = 0;
    bool present = false;
};

std::mutex stateMutex;
Card card;
bool opened = false;
bool selected = false;
int authenticatedSector = -1;
std::map<std::pair<int, int>, std::string> loadedKeys; // (key mode, sector) -> 6 key bytes
std::map<std::string, int> failures;
FakeJournal journal;

void blankCard()
{
    std::memset(card.blocks, 0, sizeof card.blocks);
    for (int sector = 0; sector < BLOCKS / 4; ++sector) {
        unsigned char *trailer = card.blocks[sector * 4 + 3];
        std::memset(trailer, 0xFF, 16);
        std::memcpy(trailer + 6, FACTORY_ACCESS, 4);
    }
    card.present = false;
    card.serial = 0;
}

// The library starts with a blank card off the reader.
const struct LoadBlank
{
    LoadBlank() { blankCard(); }
} loadBlank;

// The failure code set for the function, 0 when none. Called with stateMutex held.
int failureOf(const char *function)
{
    const auto it = failures.find(function);
    return it == failures.end() ? 0 : it->second;
}

bool ready(int handle)
{
    return opened && handle == HANDLE;
}

std::string number(long value)
{
    return std::to_string(value);
}

} // namespace

FAKE_EXPORT int POS_STDCALL rf_init(int port, int baud)
{
    journal.add("rf_init(" + number(port) + "," + number(baud) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_init"))
        return failure < 0 ? failure : -failure;
    opened = true;
    return HANDLE;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_exit(int handle)
{
    journal.add("rf_exit(" + number(handle) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_exit"))
        return static_cast<std::int16_t>(failure);
    opened = false;
    selected = false;
    authenticatedSector = -1;
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_get_status(int handle, unsigned char *status)
{
    journal.add("rf_get_status(" + number(handle) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_get_status"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle))
        return 1;
    std::strcpy(reinterpret_cast<char *>(status), "FAKE MWRF 1.0");
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_beep(int handle, std::uint16_t time)
{
    journal.add("rf_beep(" + number(handle) + "," + number(time) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    return static_cast<std::int16_t>(failureOf("rf_beep"));
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_reset(int handle, std::uint16_t time)
{
    journal.add("rf_reset(" + number(handle) + "," + number(time) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_reset"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle))
        return 1;
    selected = false;
    authenticatedSector = -1;
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_request(
    int handle, unsigned char mode, std::uint16_t *tagType)
{
    journal.add("rf_request(" + number(handle) + "," + number(mode) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_request"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || !card.present)
        return 1;
    *tagType = 0x0004; // Mifare Classic 1K
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_anticoll(
    int handle, unsigned char bitCount, std::uint32_t *serialNumber)
{
    journal.add("rf_anticoll(" + number(handle) + "," + number(bitCount) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_anticoll"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || !card.present)
        return 1;
    *serialNumber = card.serial;
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_select(
    int handle, std::uint32_t serialNumber, unsigned char *size)
{
    journal.add("rf_select(" + number(handle) + "," + number(serialNumber) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_select"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || !card.present || serialNumber != card.serial)
        return 1;
    selected = true;
    *size = 8;
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_load_key(
    int handle, unsigned char keyMode, unsigned char sector, const unsigned char *key)
{
    journal.add("rf_load_key(" + number(handle) + "," + number(keyMode) + "," + number(sector) + ","
        + hexText(key, 6) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_load_key"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle))
        return 1;
    loadedKeys[{ keyMode, sector }] = std::string(reinterpret_cast<const char *>(key), 6);
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_authentication(
    int handle, unsigned char keyMode, unsigned char sector)
{
    journal.add(
        "rf_authentication(" + number(handle) + "," + number(keyMode) + "," + number(sector) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_authentication"))
        return static_cast<std::int16_t>(failure);
    authenticatedSector = -1;
    if (!ready(handle) || !selected || !card.present || sector >= BLOCKS / 4)
        return 1;
    const auto loaded = loadedKeys.find({ keyMode, sector });
    if (loaded == loadedKeys.end())
        return 1;
    const unsigned char *trailer = card.blocks[sector * 4 + 3];
    const unsigned char *cardKey = keyMode == 1 ? trailer : trailer + 10;
    if (std::memcmp(loaded->second.data(), cardKey, 6) != 0)
        return 1;
    authenticatedSector = sector;
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_read(int handle, unsigned char address, unsigned char *data)
{
    journal.add("rf_read(" + number(handle) + "," + number(address) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_read"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || address >= BLOCKS || authenticatedSector != address / 4)
        return 1;
    std::memcpy(data, card.blocks[address], 16);
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_write(
    int handle, unsigned char address, const unsigned char *data)
{
    journal.add(
        "rf_write(" + number(handle) + "," + number(address) + "," + hexText(data, 16) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_write"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || address >= BLOCKS || authenticatedSector != address / 4)
        return 1;
    std::memcpy(card.blocks[address], data, 16);
    return 0;
}

FAKE_EXPORT std::int16_t POS_STDCALL rf_changeb3(int handle, unsigned char sector,
    const unsigned char *keyA, unsigned char b0, unsigned char b1, unsigned char b2,
    unsigned char b3, unsigned char bk, const unsigned char *keyB)
{
    journal.add("rf_changeb3(" + number(handle) + "," + number(sector) + "," + hexText(keyA, 6)
        + "," + number(b0) + "," + number(b1) + "," + number(b2) + "," + number(b3) + ","
        + number(bk) + "," + hexText(keyB, 6) + ")");
    std::lock_guard<std::mutex> lock(stateMutex);
    if (const int failure = failureOf("rf_changeb3"))
        return static_cast<std::int16_t>(failure);
    if (!ready(handle) || authenticatedSector != sector)
        return 1;
    unsigned char *trailer = card.blocks[sector * 4 + 3];
    std::memcpy(trailer, keyA, 6);
    const unsigned char access[4] = { b0, b1, b2, b3 };
    std::memcpy(trailer + 6, access, 4);
    std::memcpy(trailer + 10, keyB, 6);
    return 0;
}

static_assert(std::is_same<decltype(&rf_init), RfInitFn>::value, "");
static_assert(std::is_same<decltype(&rf_exit), RfExitFn>::value, "");
static_assert(std::is_same<decltype(&rf_get_status), RfGetStatusFn>::value, "");
static_assert(std::is_same<decltype(&rf_beep), RfBeepFn>::value, "");
static_assert(std::is_same<decltype(&rf_reset), RfResetFn>::value, "");
static_assert(std::is_same<decltype(&rf_request), RfRequestFn>::value, "");
static_assert(std::is_same<decltype(&rf_anticoll), RfAnticollFn>::value, "");
static_assert(std::is_same<decltype(&rf_select), RfSelectFn>::value, "");
static_assert(std::is_same<decltype(&rf_load_key), RfLoadKeyFn>::value, "");
static_assert(std::is_same<decltype(&rf_authentication), RfAuthenticationFn>::value, "");
static_assert(std::is_same<decltype(&rf_read), RfReadFn>::value, "");
static_assert(std::is_same<decltype(&rf_write), RfWriteFn>::value, "");
static_assert(std::is_same<decltype(&rf_changeb3), RfChangeB3Fn>::value, "");

// A blank card, off the reader; the reader closed; no failures; no calls.
FAKE_EXPORT void fake_mwrf_reset()
{
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        blankCard();
        opened = false;
        selected = false;
        authenticatedSector = -1;
        loadedKeys.clear();
        failures.clear();
    }
    journal.clear();
}

// Lays the card on the reader with that serial number.
FAKE_EXPORT void fake_mwrf_present_card(std::uint32_t serialNumber)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    card.serial = serialNumber;
    card.present = true;
}

FAKE_EXPORT void fake_mwrf_remove_card()
{
    std::lock_guard<std::mutex> lock(stateMutex);
    card.present = false;
    selected = false;
    authenticatedSector = -1;
}

// The function of that name ("rf_request", ...) answers result from now on; 0 makes it work
// again. A failing rf_init answers the negative of the result.
FAKE_EXPORT void fake_mwrf_fail_step(const char *function, int result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (result == 0)
        failures.erase(function ? function : "");
    else
        failures[function ? function : ""] = result;
}

FAKE_EXPORT void fake_mwrf_set_block(int address, const unsigned char *data)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (address >= 0 && address < BLOCKS)
        std::memcpy(card.blocks[address], data, 16);
}

// The 16 bytes of a block (a trailer as described above).
FAKE_EXPORT void fake_mwrf_block(int address, unsigned char *data)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (address >= 0 && address < BLOCKS)
        std::memcpy(data, card.blocks[address], 16);
}

FAKE_EXPORT void fake_mwrf_set_keys(
    int sector, const unsigned char *keyA, const unsigned char *keyB)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (sector < 0 || sector >= BLOCKS / 4)
        return;
    std::memcpy(card.blocks[sector * 4 + 3], keyA, 6);
    std::memcpy(card.blocks[sector * 4 + 3] + 10, keyB, 6);
}

FAKE_EXPORT const char *fake_mwrf_journal()
{
    return journal.text();
}

FAKE_EXPORT void fake_mwrf_clear_journal()
{
    journal.clear();
}
