// The Mifare Classic card reader on a serial port, through its vendor library "mwrf32.dll": open
// the port, wait for a card, select it, authenticate a sector with a key given as hex text, read
// or write one block as text, rewrite a sector's keys and access values. After each step it keeps
// a short outcome text for the screen (lastMessage). Used from one worker thread.
#pragma once

#include "devices/VendorEntryPoints.h"

#include <QByteArray>
#include <QString>
#include <functional>

class MifareReader
{
public:
    // Loads the library; lastMessage() tells whether it loaded.
    MifareReader();

    bool openPort(int port, int baud);
    void close();
    // The library's beep result, or 0 when not connected or beeping is off.
    int beep(int time);
    // Reset, request, anticollision and select, stopping at the first failing step.
    bool initCard(int requestMode);
    bool authenticate(int sector, int keyMode, const QString &key);
    // The card steps first wait for a card (POS_CardReader::timeOut() milliseconds, -1 without
    // limit), then authenticate the sector and work on block sector x 4 + block.
    bool readBlock(
        QString *data, int sector, int block, int keyMode, const QString &key, int requestMode);
    // A text of more than one block (16 bytes as UTF-8) is refused before anything is done.
    bool writeBlock(const QString &data, int sector, int block, int keyMode, const QString &key,
        int requestMode);
    bool changeKey(int sector, int keyMode, const QString &oldKey, const QString &newKeyA,
        const QString &newKeyB, int b0, int b1, int b2, int b3);
    QString lastMessage() const { return message; }

    // How the card wait sleeps between tries: the function sleeps up to the given milliseconds
    // and returns false when the wait must end (its worker is being stopped). A plain sleep when
    // none is set.
    void setPause(std::function<bool(int msecs)> pause);

    // The 6 key bytes of a key text: padded on the right with 'F' to 12 characters, then read as
    // 6 hex pairs; a character that is no hex digit counts 0.
    static QByteArray keyBytes(const QString &key);
    // Whether a text fits one block.
    static bool fitsBlock(const QString &data);

private:
    bool connected();
    // Waits for a card, then selects it; false, with the failing step's text, when none came.
    bool waitForCard(int requestMode);

    bool loaded = false;
    bool opened = false;
    bool beepEnabled = true;
    quint16 beepTime = 10;
    QString message;
    int handle = 0;
    RfInitFn rf_init = nullptr;
    RfExitFn rf_exit = nullptr;
    RfGetStatusFn rf_get_status = nullptr;
    RfBeepFn rf_beep = nullptr;
    RfResetFn rf_reset = nullptr;
    RfRequestFn rf_request = nullptr;
    RfAnticollFn rf_anticoll = nullptr;
    RfSelectFn rf_select = nullptr;
    RfLoadKeyFn rf_load_key = nullptr;
    RfAuthenticationFn rf_authentication = nullptr;
    RfReadFn rf_read = nullptr;
    RfWriteFn rf_write = nullptr;
    RfChangeB3Fn rf_changeb3 = nullptr;
    std::function<bool(int)> pauseFunction;
};
