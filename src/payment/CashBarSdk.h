// The wallet payment service's client library ("./CashBar_RTM.dll"), declared as the till calls it.
// Kept free of Qt so that the library's test double checks its exports against the same types.
//
// Three entry points: switch the library's own window off, boot it, then hand it one text command
// at a time. A command blocks until the service has answered and returns the reply text, which the
// library owns (the caller copies it at once). Commands and replies are UTF-8 and NUL-terminated.
#pragma once

// The library's Windows build uses the callee-cleans convention, whose exported names are decorated
// with the argument bytes; other builds export plain C names.
#if defined(_WIN32) && !defined(_WIN64)
#define CASHBAR_CALL __stdcall
#define CASHBAR_ENTRY(plain, decorated) decorated
#else
#define CASHBAR_CALL
#define CASHBAR_ENTRY(plain, decorated) plain
#endif

// needUi 0: the library shows no window of its own.
using CashBarSetNeedUiFn = void(CASHBAR_CALL *)(int needUi);
// The library is ready for commands once this returns.
using CashBarBootFn = void(CASHBAR_CALL *)();
// One command; the reply stays valid until the next command of the same thread.
using CashBarCallFn = const char *(CASHBAR_CALL *)(const char *command);

constexpr const char *CASHBAR_SET_NEED_UI
    = CASHBAR_ENTRY("setNeedUICashBarSDK", "_setNeedUICashBarSDK@4");
constexpr const char *CASHBAR_BOOT = CASHBAR_ENTRY("bootCashBarSDK", "_bootCashBarSDK@0");
constexpr const char *CASHBAR_CALL_AND_WAIT
    = CASHBAR_ENTRY("callCashBarSDKAndWaitResult", "_callCashBarSDKAndWaitResult@4");
