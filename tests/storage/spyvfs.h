// A VFS for the storage tests that sits below the codec's VFS: it sees what really reaches the
// disk (the files opened, the bytes written) and can fail or stop at a chosen call. Installed as
// SQLite's default before registerCodecVfs(), so that the codec's VFS wraps it.
#pragma once

#include <QByteArray>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

struct SpyEvent
{
    enum Op { Open, Read, Write, Sync, Close };
    Op op;
    QByteArray name; // empty for temporary files
    int flags; // the open flags of the file (SQLITE_OPEN_MAIN_DB, SQLITE_OPEN_TEMP_DB, ...)
    sqlite3_int64 offset;
    int amount;
    const void *data; // the bytes written (Write only)
};

namespace SpyVfs {

// What the test wants done at each call: return SQLITE_OK to let the call through, or an error
// code to fail it. Empty: every call goes through. Called on the thread that does the I/O.
inline std::function<int(const SpyEvent &)> hook;

namespace detail {

struct File
{
    sqlite3_file base;
    sqlite3_file *real;
    QByteArray *name;
    int flags;
};

inline sqlite3_vfs *below = nullptr;

inline File *spy(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file);
}

inline int report(sqlite3_file *file, SpyEvent::Op op, sqlite3_int64 offset = 0, int amount = 0,
    const void *data = nullptr)
{
    if (!hook)
        return SQLITE_OK;
    return hook(SpyEvent { op, *spy(file)->name, spy(file)->flags, offset, amount, data });
}

inline int close(sqlite3_file *file)
{
    report(file, SpyEvent::Close);
    const int rc = spy(file)->real->pMethods->xClose(spy(file)->real);
    delete spy(file)->name;
    return rc;
}

inline int read(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    if (const int rc = report(file, SpyEvent::Read, offset, amount))
        return rc;
    return spy(file)->real->pMethods->xRead(spy(file)->real, out, amount, offset);
}

inline int write(sqlite3_file *file, const void *in, int amount, sqlite3_int64 offset)
{
    if (const int rc = report(file, SpyEvent::Write, offset, amount, in))
        return rc;
    return spy(file)->real->pMethods->xWrite(spy(file)->real, in, amount, offset);
}

inline int truncate(sqlite3_file *file, sqlite3_int64 size)
{
    return spy(file)->real->pMethods->xTruncate(spy(file)->real, size);
}

inline int sync(sqlite3_file *file, int flags)
{
    if (const int rc = report(file, SpyEvent::Sync))
        return rc;
    return spy(file)->real->pMethods->xSync(spy(file)->real, flags);
}

inline int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return spy(file)->real->pMethods->xFileSize(spy(file)->real, size);
}

inline int lock(sqlite3_file *file, int level)
{
    return spy(file)->real->pMethods->xLock(spy(file)->real, level);
}

inline int unlock(sqlite3_file *file, int level)
{
    return spy(file)->real->pMethods->xUnlock(spy(file)->real, level);
}

inline int checkReservedLock(sqlite3_file *file, int *result)
{
    return spy(file)->real->pMethods->xCheckReservedLock(spy(file)->real, result);
}

inline int fileControl(sqlite3_file *file, int op, void *argument)
{
    return spy(file)->real->pMethods->xFileControl(spy(file)->real, op, argument);
}

inline int sectorSize(sqlite3_file *file)
{
    return spy(file)->real->pMethods->xSectorSize(spy(file)->real);
}

inline int deviceCharacteristics(sqlite3_file *file)
{
    return spy(file)->real->pMethods->xDeviceCharacteristics(spy(file)->real);
}

inline const sqlite3_io_methods methods = { 1, close, read, write, truncate, sync, fileSize, lock,
    unlock, checkReservedLock, fileControl, sectorSize, deviceCharacteristics, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr };

inline int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    File *f = spy(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->real->pMethods = nullptr;
    f->name = new QByteArray(name ? name : "");
    f->flags = flags;
    int rc = below->xOpen(below, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        delete f->name;
        return rc;
    }
    f->base.pMethods = &methods;
    if ((rc = report(file, SpyEvent::Open)) != SQLITE_OK) {
        close(file);
        f->base.pMethods = nullptr;
    }
    return rc;
}

} // namespace detail

// Registers the spy as SQLite's default VFS, over the default found now. Call once, before the
// codec's VFS is registered.
inline void install()
{
    static sqlite3_vfs vfs;
    if (detail::below)
        return;
    detail::below = sqlite3_vfs_find(nullptr);
    vfs = *detail::below;
    vfs.zName = "spy";
    vfs.pNext = nullptr;
    vfs.szOsFile = int(sizeof(detail::File)) + detail::below->szOsFile;
    vfs.xOpen = detail::open;
    sqlite3_vfs_register(&vfs, 1);
}

// For a crash test's child: tells the parent that the chosen point is reached ("P" on standard
// output) and waits to be killed.
[[noreturn]] inline void stopHere()
{
    const ssize_t written = ::write(STDOUT_FILENO, "P", 1);
    static_cast<void>(written);
    for (;;)
        ::pause();
}

// Installs the spy and stops at the n-th write that `counted` takes (n > 0; otherwise nothing).
inline void stopAtWrite(int n, std::function<bool(const SpyEvent &)> counted)
{
    install();
    if (n <= 0)
        return;
    hook = [n, counted = std::move(counted), writes = 0](const SpyEvent &event) mutable {
        if (event.op == SpyEvent::Write && counted(event) && ++writes == n)
            stopHere();
        return SQLITE_OK;
    };
}

// The writes into the main file "pos.db" (no journal).
inline bool isPosDbWrite(const SpyEvent &event)
{
    return (event.flags & SQLITE_OPEN_MAIN_DB) && event.name.endsWith("/pos.db");
}

} // namespace SpyVfs
