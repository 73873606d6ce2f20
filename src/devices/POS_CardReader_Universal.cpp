/*
 * Binds the cooperative reader base to a MifareReader. run opens the port once, then readLoop or
 * writeLoop repeats a card step until it succeeds or a stop is requested. The reader's pause goes
 * through pauseUnlessStopped, so card waits end when a stop arrives. The sector is fixed at
 * construction from the POS setting, and key B is fetched when setWriteMode is called.
 */
#include "devices/POS_CardReader_Universal.h"

#include "config/PosConfig.h"
#include "core/deploy.h"

namespace {

const int BAUD_RATE = 115200;
const int KEY_MODE = 1;
const int REQUEST_MODE = 1;
const int NUMBER_BLOCK = 0;
const int DEFAULT_SECTOR = 3;

} // namespace

QString memberCardKeyB()
{
    const QString configured = Deploy::value(QStringLiteral("memberCard/keyB"));
    // An empty setting falls back to the default.
    return configured.isEmpty() ? POS_DB_KEY.left(12) : configured;
}

void installMemberCardReader()
{
    POS_CardReader::setFactory(
        [](QObject *parent) -> POS_CardReader * { return new POS_CardReader_Universal(parent); });
}

POS_CardReader_Universal::POS_CardReader_Universal(QObject *parent)
    : POS_CardReader(parent)
{
    const int index = getPosConfig().getCardReaderSectionIndex().toInt();
    // A setting of 4 gives sector 3; 0, a negative number or a non-number (toInt gives 0) gives
    // sector 3 as well.
    sector = index > 0 ? index - 1 : DEFAULT_SECTOR;
    // Capturing this is bound by the object's lifetime because reader is a member destroyed with
    // it.
    reader.setPause([this](int msecs) { return pauseUnlessStopped(msecs); });
}

POS_CardReader_Universal::~POS_CardReader_Universal()
{
    // Owners stop the thread first; one that did not must not leave it running in a dead object.
    if (isRunning()) {
        requestStop();
        // The wait has no bound because the reader is closed next and must not be closed beneath a
        // running thread.
        wait();
    }
    reader.close();
}

void POS_CardReader_Universal::setReadMode(int readerPort, const QString &cardKey)
{
    mode = 1;
    port = readerPort;
    key = cardKey;
}

void POS_CardReader_Universal::setWriteMode(
    int readerPort, const QString &number, const QString &cardKey, const QString &newCardKey)
{
    mode = 2;
    port = readerPort;
    cardData = number;
    key = cardKey;
    newKey = newCardKey;
    keyB = memberCardKeyB();
}

void POS_CardReader_Universal::run()
{
    // If neither setter was called, run returns without opening the port.
    if (mode != 1 && mode != 2)
        return;
    // A port that does not open shows in the first card step ("未连接读卡器!").
    reader.openPort(port, BAUD_RATE);
    if (mode == 1)
        readLoop();
    else
        writeLoop();
}

void POS_CardReader_Universal::readLoop()
{
    while (!stopRequested()) {
        QString data;
        const bool read
            = reader.readBlock(&data, sector, NUMBER_BLOCK, KEY_MODE, key, REQUEST_MODE);
        // A stop that arrives during an attempt suppresses that attempt's report.
        if (stopRequested())
            return;
        emit returnResult(read, reader.lastMessage(), read ? data : QString());
        if (read)
            return;
    }
}

void POS_CardReader_Universal::writeLoop()
{
    // A number longer than the block can never be written: say so once instead of forever.
    if (!MifareReader::fitsBlock(cardData)) {
        // This call is made only to put the failure text into lastMessage.
        reader.writeBlock(cardData, sector, NUMBER_BLOCK, KEY_MODE, key, REQUEST_MODE);
        emit returnResult(false, reader.lastMessage(), QString());
        return;
    }
    while (!stopRequested()) {
        bool done = reader.writeBlock(cardData, sector, NUMBER_BLOCK, KEY_MODE, key, REQUEST_MODE);
        // The key changes only after the data is written; if the change fails, the next attempt
        // writes again with the old key.
        if (done)
            done = reader.changeKey(sector, KEY_MODE, key, newKey, keyB, 0, 0, 0, 1);
        if (stopRequested())
            return;
        emit returnResult(done, reader.lastMessage(), QString());
        if (done)
            return;
    }
}
