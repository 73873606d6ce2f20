// The UHF RFID tag reader: a worker thread that asks the reader for the tags in its field over and
// over (one inventory cycle, then 10 ms of rest) and reports every tag of every cycle through
// sign_rfidItem. It does not filter repeated tags; the owner does.
//
// The vendor library ("UHFReader.dll", loaded through VendorLibrary) is loaded once per process on
// first use and shared by every reader. Using it (GUI thread):
//
//     auto *reader = new RFID_EPC;   // loads the library
//     connect(reader, &RFID_EPC::sign_rfidItem, owner, &Owner::slot, Qt::BlockingQueuedConnection);
//     if (reader->loadLibrary() && reader->openPort())
//         reader->start();          // requestInterruption() ends it within one cycle
//
// The loop also ends by itself when a cycle reports a status other than 1 to 4 or 251; the owner
// learns of it through finished(). Deleting a reader (after its thread ended) closes its port.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QThread>

// One tag reading.
struct RFIDItem
{
    QString text1; // empty
    QString text2; // empty
    // The first five hexadecimal digits of the EPC read as a decimal number ("0" when they hold a
    // letter).
    QString itemNumber;
    // The first six EPC bytes as lower-case hexadecimal digits (fewer for a shorter EPC).
    QString tagCode;
    QString text5; // empty

    // The reading of one EPC.
    static RFIDItem fromEpc(const QByteArray &epc);
};
Q_DECLARE_METATYPE(RFIDItem)

class RFID_EPC : public QThread
{
    Q_OBJECT

public:
    // Size of the buffer an inventory cycle fills.
    static const int BUFFER_SIZE = 5000;

    RFID_EPC();
    ~RFID_EPC() override;

    // True when the library and its needed entry points are there (loaded now or by an earlier
    // reader).
    bool loadLibrary();
    // Opens the reader's port once (the library searches the ports); true while it is open.
    bool openPort();

    // The EPCs of one cycle's buffer: `count` records of one length byte (0 to 127) and that many
    // bytes, back to back. The walk stops at a negative length byte or a record that would pass
    // the buffer.
    static QList<QByteArray> tagRecords(const QByteArray &buffer, int count);

signals:
    void sign_rfidItem(RFIDItem item);

protected:
    void run() override;

private:
    unsigned char m_address = 0xFF;
    bool m_portOpen = false;
    int m_port = 0;
    bool m_libraryLoaded = false;
    int m_handle = 0;
};
