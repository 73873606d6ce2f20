// Another connection that holds a database file's exclusive lock for a while, as a concurrent
// writer (the goods sync, another till process) would. Runs on its own thread.
#pragma once

#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

class WriteLockHolder
{
public:
    // Returns once the lock is held; it is released releaseAfterMs later.
    WriteLockHolder(const QString &path, int releaseAfterMs)
    {
        std::promise<bool> locked;
        std::future<bool> lockedFuture = locked.get_future();
        m_thread = std::thread([this, path, releaseAfterMs, &locked] {
            sqlite3 *db = nullptr;
            const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
                && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            locked.set_value(ok);
            if (ok) {
                std::this_thread::sleep_for(std::chrono::milliseconds(releaseAfterMs));
                m_releasedAt = std::chrono::steady_clock::now();
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
        });
        m_locked = lockedFuture.get();
    }
    ~WriteLockHolder()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    WriteLockHolder(const WriteLockHolder &) = delete;
    WriteLockHolder &operator=(const WriteLockHolder &) = delete;

    bool isLocked() const { return m_locked; }
    // Waits for the holder to finish; returns when it began to give the lock up. A statement that
    // waited for the lock finished after this moment.
    std::chrono::steady_clock::time_point releasedAt()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_releasedAt;
    }

private:
    std::thread m_thread;
    bool m_locked = false;
    std::chrono::steady_clock::time_point m_releasedAt;
};
