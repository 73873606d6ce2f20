// What the fake vendor libraries share: exporting an entry point, the journal of calls and the
// gate that holds a call until the test lets it go. No Qt: the fakes stand where a vendor's plain
// C library would.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// Every call, one line each, in the order they came.
class FakeJournal
{
public:
    void add(const std::string &entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    // The entries joined by '\n'; valid until the next call of text().
    const char *text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.clear();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (i > 0)
                m_text += '\n';
            m_text += m_entries[i];
        }
        return m_text.c_str();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
    std::string m_text;
};

// While held, a call that passes the gate waits, as a terminal waits for the cardholder, until the
// test lets the calls waiting now go on (releaseWaiting) or stops holding.
class FakeGate
{
public:
    void setHeld(bool held)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
        m_wake.notify_all();
    }
    void releaseWaiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        m_wake.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned long generation = m_generation;
        ++m_waiting;
        m_wake.wait(lock, [&] { return !m_held || m_generation != generation; });
        --m_waiting;
    }
    // Calls waiting at the gate now.
    int waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    unsigned long m_generation = 0;
    int m_waiting = 0;
};

inline std::string hexText(const unsigned char *bytes, size_t count)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}
