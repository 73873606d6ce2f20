// The entry points of the device vendors' libraries, declared as the till calls them. Kept free of
// Qt so that the test doubles of the libraries can check their exports against the same types.
#pragma once

#include <cstdint>

// The vendors' Windows libraries use the callee-cleans convention; only 32-bit Windows has one.
#if defined(_WIN32) && !defined(_WIN64)
#define POS_STDCALL __stdcall
#else
#define POS_STDCALL
#endif

// Bank-card terminal of the "通联支付" kind ("tlzf.dll", C convention): takes the request text and
// returns the response text, which the library owns.
using TlTransStrFn = const char *(*)(const char *request);

// Bank-card terminal of the "新大陆" kind ("newlandusb.dll"). Every result is 0 on success. Texts
// are NUL-terminated; an answer buffer holds 128 bytes.
using NewLandSetUsbTimeOutFn = int(POS_STDCALL *)(int timeOut);
using NewLandSetPortFn = int(POS_STDCALL *)(int port);
using NewLandGetPosInfoFn = int(POS_STDCALL *)();
using NewLandSaleFn = int(POS_STDCALL *)(const char *dateTime, const char *amount, char *answer);
using NewLandVoidFn
    = int(POS_STDCALL *)(const char *dateTime, const char *traceNumber, char *answer);
using NewLandSettleFn = int(POS_STDCALL *)(char *answer);

// Mifare card reader ("mwrf32.dll"). rf_init returns the device handle (negative on failure);
// every other result is 0 on success. Keys are 6 bytes, blocks 16.
using RfInitFn = int(POS_STDCALL *)(int port, int baud);
using RfExitFn = std::int16_t(POS_STDCALL *)(int handle);
using RfGetStatusFn = std::int16_t(POS_STDCALL *)(int handle, unsigned char *status);
using RfBeepFn = std::int16_t(POS_STDCALL *)(int handle, std::uint16_t time);
using RfResetFn = std::int16_t(POS_STDCALL *)(int handle, std::uint16_t time);
using RfRequestFn
    = std::int16_t(POS_STDCALL *)(int handle, unsigned char mode, std::uint16_t *tagType);
using RfAnticollFn
    = std::int16_t(POS_STDCALL *)(int handle, unsigned char bitCount, std::uint32_t *serialNumber);
using RfSelectFn
    = std::int16_t(POS_STDCALL *)(int handle, std::uint32_t serialNumber, unsigned char *size);
using RfLoadKeyFn = std::int16_t(POS_STDCALL *)(
    int handle, unsigned char keyMode, unsigned char sector, const unsigned char *key);
using RfAuthenticationFn
    = std::int16_t(POS_STDCALL *)(int handle, unsigned char keyMode, unsigned char sector);
using RfReadFn
    = std::int16_t(POS_STDCALL *)(int handle, unsigned char address, unsigned char *data);
using RfWriteFn
    = std::int16_t(POS_STDCALL *)(int handle, unsigned char address, const unsigned char *data);
using RfChangeB3Fn = std::int16_t(POS_STDCALL *)(int handle, unsigned char sector,
    const unsigned char *keyA, unsigned char b0, unsigned char b1, unsigned char b2,
    unsigned char b3, unsigned char bk, const unsigned char *keyB);

// UHF RFID reader ("UHFReader.dll"). Results are 0 on success for AutoOpenComPort; Inventory_G2
// returns a status (1 to 4 and 251: the cycle went through). The tag buffer holds, per tag, one
// length byte and that many EPC bytes; the reader's buffer is 5000 bytes.
using UhfAutoOpenComPortFn
    = int(POS_STDCALL *)(int *port, unsigned char *address, unsigned char baud, int *handle);
using UhfInventoryG2Fn = int(POS_STDCALL *)(unsigned char *address, unsigned char qValue,
    unsigned char session, unsigned char target, unsigned char *epcBuffer, int *totalLength,
    int *tagCount, int handle);
using UhfCloseSpecComPortFn = int(POS_STDCALL *)(int handle);
using UhfCloseComPortFn = int(POS_STDCALL *)();
// Looked up only: the library must offer it, the till never calls it.
using UhfReadCardG2Fn = int(POS_STDCALL *)();
using UhfWriteEpcG2Fn = int(POS_STDCALL *)();
