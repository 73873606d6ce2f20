#include "devices/RFID_EPC.h"

#include "devices/VendorEntryPoints.h"
#include "devices/VendorLibrary.h"

#include <cstring>
#include <memory>

namespace {

// The library and its entry points, shared by every reader; written only while loading, on the
// GUI thread, before any reader thread starts.
struct UhfLibrary
{
    std::unique_ptr<VendorLibrary> library;
    UhfAutoOpenComPortFn autoOpenComPort = nullptr;
    UhfInventoryG2Fn inventoryG2 = nullptr;
    UhfCloseComPortFn closeComPort = nullptr;
    UhfCloseSpecComPortFn closeSpecComPort = nullptr;
    UhfReadCardG2Fn readCardG2 = nullptr;
    UhfWriteEpcG2Fn writeEpcG2 = nullptr;

    bool usable() const { return autoOpenComPort && inventoryG2 && closeSpecComPort && readCardG2; }
};

UhfLibrary &uhf()
{
    static UhfLibrary library;
    return library;
}

const unsigned char BAUD_CODE = 5;
const int CYCLE_PAUSE_MS = 10;
const unsigned char UNWRITTEN = 0xFF;

bool cycleWentThrough(int status)
{
    return (status >= 1 && status <= 4) || status == 251;
}

} // namespace

RFIDItem RFIDItem::fromEpc(const QByteArray &epc)
{
    RFIDItem item;
    const QString digits = QString::fromLatin1(epc.left(4).toHex()).left(5);
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok, 10);
    item.itemNumber = QString::number(ok ? number : 0);
    item.tagCode = QString::fromLatin1(epc.left(6).toHex());
    return item;
}

RFID_EPC::RFID_EPC()
{
    qRegisterMetaType<RFIDItem>();
    loadLibrary();
}

RFID_EPC::~RFID_EPC()
{
    if (m_handle != 0 && uhf().closeSpecComPort)
        uhf().closeSpecComPort(m_handle);
}

bool RFID_EPC::loadLibrary()
{
    UhfLibrary &shared = uhf();
    if (!m_libraryLoaded && !(shared.library && shared.library->isLoaded())) {
        shared.library = std::make_unique<VendorLibrary>(QStringLiteral("UHFReader.dll"));
        if (shared.library->isLoaded()) {
            VendorLibrary &library = *shared.library;
            shared.autoOpenComPort = library.entry<UhfAutoOpenComPortFn>("AutoOpenComPort");
            shared.inventoryG2 = library.entry<UhfInventoryG2Fn>("Inventory_G2");
            shared.closeComPort = library.entry<UhfCloseComPortFn>("CloseComPort");
            shared.closeSpecComPort = library.entry<UhfCloseSpecComPortFn>("CloseSpecComPort");
            shared.readCardG2 = library.entry<UhfReadCardG2Fn>("ReadCard_G2");
            shared.writeEpcG2 = library.entry<UhfWriteEpcG2Fn>("WriteEPC_G2");
        }
    }
    m_libraryLoaded = shared.usable();
    return m_libraryLoaded;
}

bool RFID_EPC::openPort()
{
    if (!m_libraryLoaded)
        return false;
    if (!m_portOpen)
        m_portOpen = uhf().autoOpenComPort(&m_port, &m_address, BAUD_CODE, &m_handle) == 0;
    return m_portOpen;
}

QList<QByteArray> RFID_EPC::tagRecords(const QByteArray &buffer, int count)
{
    QList<QByteArray> records;
    int offset = 0;
    for (int k = 0; k < count && offset < buffer.size(); ++k) {
        const int length = static_cast<signed char>(buffer.at(offset));
        // A negative length is no record, and neither is one that would pass the buffer.
        if (length < 0 || offset + 1 + length > buffer.size())
            break;
        records.append(buffer.mid(offset + 1, length));
        offset += length + 1;
    }
    return records;
}

void RFID_EPC::run()
{
    if (!m_libraryLoaded)
        return;
    QByteArray buffer(BUFFER_SIZE, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(buffer.data());
    forever
    {
        int totalLength = 0; // not every library fills it in: the records are walked by count
        int tagCount = 0;
        // What the library does not write this cycle reads as a negative length byte, so a count
        // above the records it wrote brings back no tag of an earlier cycle.
        std::memset(bytes, UNWRITTEN, BUFFER_SIZE);
        const int status
            = uhf().inventoryG2(&m_address, 0, 0, 0, bytes, &totalLength, &tagCount, m_handle);
        if (!cycleWentThrough(status))
            break;
        for (const QByteArray &epc : tagRecords(buffer, tagCount))
            emit sign_rfidItem(RFIDItem::fromEpc(epc));
        msleep(CYCLE_PAUSE_MS);
        if (isInterruptionRequested())
            break;
    }
}
