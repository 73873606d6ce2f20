// The fake vendor libraries of tests/fakes as a test drives them: the till is pointed at their
// folder (useFakeLibraries), and each wrapper resolves the fake's control entries through QLibrary
// from the same file the till loads, so both see one state.
#pragma once

#include "core/deploy.h"
#include "testpaths.h"

#include <QByteArray>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>

// The till loads its device libraries from the fakes' folder until Deploy::reset().
inline void useFakeLibraries()
{
    Deploy::setValue(QStringLiteral("devices/libraryFolder"), QStringLiteral(POS_FAKES_DIR));
}

class FakeLibrary
{
public:
    explicit FakeLibrary(const char *name)
        : m_library(
            QStringLiteral(POS_FAKES_DIR "/lib") + QLatin1String(name) + QStringLiteral(".so"))
    {
        if (!m_library.load())
            qFatal("fake library: %s", qPrintable(m_library.errorString()));
    }

    template<class Entry> Entry entry(const char *name)
    {
        auto function = reinterpret_cast<Entry>(m_library.resolve(name));
        if (!function)
            qFatal("fake library lacks %s", name);
        return function;
    }

protected:
    QStringList journalOf(const char *entryName)
    {
        const char *text = entry<const char *(*)()>(entryName)();
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QLibrary m_library;
};

class FakeTl : public FakeLibrary
{
public:
    FakeTl()
        : FakeLibrary("tlzf")
    { }
    void reset() { entry<void (*)()>("fake_tl_reset")(); }
    // The reply to one transaction type ("2", "3", "14", "127"), or to every type ("").
    void setReply(const char *transType, const QByteArray &reply)
    {
        entry<void (*)(const char *, const char *)>("fake_tl_set_reply")(
            transType, reply.constData());
    }
    // Calls of one transaction type ("" for every type) throw inside the library: "exception" a
    // std::exception, "other" a value of no exception class; "hang" never return until the type
    // answers again; "" answers again (and lets its hanging calls answer).
    void fail(const char *transType, const char *how)
    {
        entry<void (*)(const char *, const char *)>("fake_tl_fail")(transType, how);
    }
    QStringList journal() { return journalOf("fake_tl_journal"); }
    // While on, calls wait in the library; release() lets those waiting now go on.
    void hold(bool on) { entry<void (*)(int)>("fake_tl_hold")(on ? 1 : 0); }
    void release() { entry<void (*)()>("fake_tl_release")(); }
    int waiting() { return entry<int (*)()>("fake_tl_waiting")(); }
    int hanging() { return entry<int (*)()>("fake_tl_hanging")(); }
};

class FakeNewland : public FakeLibrary
{
public:
    FakeNewland()
        : FakeLibrary("newlandusb")
    { }
    void reset() { entry<void (*)()>("fake_newland_reset")(); }
    void setResult(const char *function, int result)
    {
        entry<void (*)(const char *, int)>("fake_newland_set_result")(function, result);
    }
    void setAnswer(const QByteArray &answer)
    {
        entry<void (*)(const char *)>("fake_newland_set_answer")(answer.constData());
    }
    QStringList journal() { return journalOf("fake_newland_journal"); }
    void hold(bool on) { entry<void (*)(int)>("fake_newland_hold")(on ? 1 : 0); }
    void release() { entry<void (*)()>("fake_newland_release")(); }
    int waiting() { return entry<int (*)()>("fake_newland_waiting")(); }
    // While on, calls of that function never return; off lets those hanging now go on.
    void hang(const char *function, bool on)
    {
        entry<void (*)(const char *, int)>("fake_newland_hang")(function, on ? 1 : 0);
    }
    int hanging() { return entry<int (*)()>("fake_newland_hanging")(); }
};

class FakeMwrf : public FakeLibrary
{
public:
    FakeMwrf()
        : FakeLibrary("mwrf32")
    { }
    void reset() { entry<void (*)()>("fake_mwrf_reset")(); }
    void presentCard(std::uint32_t serial = 0x1A2B3C4D)
    {
        entry<void (*)(std::uint32_t)>("fake_mwrf_present_card")(serial);
    }
    void removeCard() { entry<void (*)()>("fake_mwrf_remove_card")(); }
    void failStep(const char *function, int result)
    {
        entry<void (*)(const char *, int)>("fake_mwrf_fail_step")(function, result);
    }
    // Block contents: text NUL-padded to 16 bytes.
    void setBlock(int address, const QByteArray &data)
    {
        QByteArray block = data.left(16);
        block.append(QByteArray(16 - block.size(), '\0'));
        entry<void (*)(int, const unsigned char *)>("fake_mwrf_set_block")(
            address, reinterpret_cast<const unsigned char *>(block.constData()));
    }
    QByteArray block(int address)
    {
        QByteArray data(16, '\0');
        entry<void (*)(int, unsigned char *)>("fake_mwrf_block")(
            address, reinterpret_cast<unsigned char *>(data.data()));
        return data;
    }
    // Both keys as 6 bytes each.
    void setKeys(int sector, const QByteArray &keyA, const QByteArray &keyB)
    {
        entry<void (*)(int, const unsigned char *, const unsigned char *)>("fake_mwrf_set_keys")(
            sector, reinterpret_cast<const unsigned char *>(keyA.constData()),
            reinterpret_cast<const unsigned char *>(keyB.constData()));
    }
    QStringList journal() { return journalOf("fake_mwrf_journal"); }
    void clearJournal() { entry<void (*)()>("fake_mwrf_clear_journal")(); }
    // The journal entries of one function ("rf_read" gives "rf_read(7,12)", ...).
    QStringList calls(const QString &function)
    {
        return journal().filter(
            QRegularExpression(QStringLiteral("^") + function + QStringLiteral("\\(")));
    }
};

class FakeUhf : public FakeLibrary
{
public:
    FakeUhf()
        : FakeLibrary("UHFReader")
    { }
    void reset() { entry<void (*)()>("fake_uhf_reset")(); }
    void setOpenResult(int result) { entry<void (*)(int)>("fake_uhf_set_open_result")(result); }
    // EPCs as one buffer of records: a length byte, then the EPC.
    static QByteArray records(const QList<QByteArray> &epcs)
    {
        QByteArray bytes;
        for (const QByteArray &epc : epcs)
            bytes += char(epc.size()) + epc;
        return bytes;
    }
    // One cycle's answer; totalLength below 0 reports the records' own length.
    void queueCycle(int status, const QByteArray &records, int tagCount, int totalLength = -1)
    {
        entry<void (*)(int, const unsigned char *, int, int, int)>("fake_uhf_queue_cycle")(status,
            reinterpret_cast<const unsigned char *>(records.constData()), records.size(), tagCount,
            totalLength);
    }
    void queueTags(const QList<QByteArray> &epcs) { queueCycle(1, records(epcs), epcs.size()); }
    // The tags every cycle reports once the queue is empty.
    void setField(const QList<QByteArray> &epcs)
    {
        const QByteArray bytes = records(epcs);
        entry<void (*)(const unsigned char *, int, int)>("fake_uhf_set_field")(
            reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), epcs.size());
    }
    // While on, the library never fills in the total length of the records.
    void leaveTotal(bool on) { entry<void (*)(int)>("fake_uhf_leave_total")(on ? 1 : 0); }
    int inventoryCalls() { return entry<int (*)()>("fake_uhf_inventory_calls")(); }
    int queued() { return entry<int (*)()>("fake_uhf_queued")(); }
    QStringList journal() { return journalOf("fake_uhf_journal"); }
    // While on, inventory calls wait in the library until it is off again.
    void hold(bool on) { entry<void (*)(int)>("fake_uhf_hold")(on ? 1 : 0); }
    int waiting() { return entry<int (*)()>("fake_uhf_waiting")(); }
};
