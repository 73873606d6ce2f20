/*
 * Drives the card reader through function pointers looked up by name in the vendor library, and
 * does nothing when any of them is missing. A session is openPort, then for each card operation a
 * wait that polls initCard until a card is selected, authentication of the sector, and one read,
 * write or key change; close ends it. Each step leaves its outcome text in message, so lastMessage
 * reports the step that failed.
 */
#include "devices/MifareReader.h"

#include "devices/POS_CardReader.h"
#include "devices/VendorLibrary.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

const int BLOCK_SIZE = 16;
const int KEY_TEXT_LENGTH = 12;
const int STATUS_BUFFER = 30;
const quint16 RESET_TIME = 5;
// How often the card wait looks for a card.
const int CARD_POLL_MS = 100;

// Value of one hex digit in either case, e.g. 'c' gives 12; any other character gives 0, so the
// key text "GG" becomes byte 0x00.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

unsigned char byteOf(int value)
{
    return static_cast<unsigned char>(value);
}

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

MifareReader::MifareReader()
{
    VendorLibrary library(QStringLiteral("mwrf32.dll"));
    rf_init = library.entry<RfInitFn>("rf_init");
    rf_exit = library.entry<RfExitFn>("rf_exit");
    rf_get_status = library.entry<RfGetStatusFn>("rf_get_status");
    rf_beep = library.entry<RfBeepFn>("rf_beep");
    rf_reset = library.entry<RfResetFn>("rf_reset");
    rf_request = library.entry<RfRequestFn>("rf_request");
    rf_anticoll = library.entry<RfAnticollFn>("rf_anticoll");
    rf_select = library.entry<RfSelectFn>("rf_select");
    rf_load_key = library.entry<RfLoadKeyFn>("rf_load_key");
    rf_authentication = library.entry<RfAuthenticationFn>("rf_authentication");
    rf_read = library.entry<RfReadFn>("rf_read");
    rf_write = library.entry<RfWriteFn>("rf_write");
    rf_changeb3 = library.entry<RfChangeB3Fn>("rf_changeb3");
    // A library without every entry would fail in the middle of a step: treat it as missing.
    loaded = rf_init && rf_exit && rf_get_status && rf_beep && rf_reset && rf_request && rf_anticoll
        && rf_select && rf_load_key && rf_authentication && rf_read && rf_write && rf_changeb3;
    message = loaded ? QStringLiteral("加载dll成功!") : QStringLiteral("加载dll失败!");
}

void MifareReader::setPause(std::function<bool(int)> pause)
{
    pauseFunction = std::move(pause);
}

QByteArray MifareReader::keyBytes(const QString &key)
{
    // Short keys are padded with 'F' and long ones cut to 12 characters: "A1B2" becomes
    // "A1B2FFFFFFFF", giving bytes A1 B2 FF FF FF FF.
    const QString text = key.leftJustified(KEY_TEXT_LENGTH, QLatin1Char('F'), true);
    QByteArray bytes(KEY_TEXT_LENGTH / 2, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(hexDigit(text.at(2 * i)) * 16 + hexDigit(text.at(2 * i + 1)));
    return bytes;
}

bool MifareReader::fitsBlock(const QString &data)
{
    // Counts UTF-8 bytes, not characters: 16 ASCII digits fit, but six Chinese characters take 18
    // bytes and do not.
    return data.toUtf8().size() <= BLOCK_SIZE;
}

bool MifareReader::connected()
{
    if (opened)
        return true;
    message = QStringLiteral("未连接读卡器!");
    return false;
}

bool MifareReader::openPort(int port, int baud)
{
    if (!loaded)
        return false;
    // Once open, a later call keeps the existing handle, so another port or baud takes effect only
    // after close.
    if (opened) {
        message = QStringLiteral("设置串口成功!");
        return true;
    }
    // A handle left from an earlier session is reset and released before a new one is made; it is
    // released only when the reset succeeds.
    if (handle != 0 && rf_reset(handle, RESET_TIME) == 0)
        rf_exit(handle);
    handle = rf_init(port, baud);
    unsigned char status[STATUS_BUFFER] = {};
    // Success needs a non-negative handle and a status reply; only then is the session marked open
    // and the reader beeps.
    if (handle >= 0 && rf_get_status(handle, status) == 0) {
        message = QStringLiteral("设置串口成功!");
        opened = true;
        beep(beepTime);
        return true;
    }
    message = QStringLiteral("设置串口失败!");
    return false;
}

void MifareReader::close()
{
    // Clearing opened first makes every later card step stop in connected() until openPort runs
    // again.
    opened = false;
    if (loaded && handle != 0 && rf_reset(handle, RESET_TIME) == 0)
        rf_exit(handle);
}

int MifareReader::beep(int time)
{
    if (!loaded || !connected())
        return 0;
    return beepEnabled ? rf_beep(handle, static_cast<quint16>(time)) : 0;
}

bool MifareReader::initCard(int requestMode)
{
    if (!loaded || !connected())
        return false;
    // Each library call returns 0 on success; the first nonzero result stops the sequence with
    // that step's text. Select picks the serial number that anticollision returned.
    if (rf_reset(handle, RESET_TIME) != 0) {
        message = QStringLiteral("射频读写模块复位失败!");
        return false;
    }
    quint16 tagType = 0;
    if (rf_request(handle, byteOf(requestMode), &tagType) != 0) {
        message = QStringLiteral("寻卡请求失败!");
        return false;
    }
    quint32 serialNumber = 0;
    if (rf_anticoll(handle, 0, &serialNumber) != 0) {
        message = QStringLiteral("卡防冲突失败!");
        return false;
    }
    unsigned char size = 0;
    if (rf_select(handle, serialNumber, &size) != 0) {
        message = QStringLiteral("选卡失败!");
        return false;
    }
    message = QStringLiteral("初始化卡成功!");
    return true;
}

bool MifareReader::authenticate(int sector, int keyMode, const QString &key)
{
    if (!loaded || !connected())
        return false;
    const QByteArray keyData = keyBytes(key);
    if (rf_load_key(handle, byteOf(keyMode), byteOf(sector), bytesOf(keyData)) != 0) {
        message = QStringLiteral("装载密码失败!");
        return false;
    }
    if (rf_authentication(handle, byteOf(keyMode), byteOf(sector)) != 0) {
        message = QStringLiteral("认证密码失败!");
        return false;
    }
    message = QStringLiteral("认证密码成功!");
    return true;
}

bool MifareReader::waitForCard(int requestMode)
{
    // Wall-clock time: the wait is how long the cashier has to present the card.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The limit is read on every pass, so a changed timeout applies to a wait already running;
        // with 3000 ms the loop tries about every 100 ms until 3000 ms have passed.
        const int limit = POS_CardReader::timeOut();
        if (limit != -1 && clock.elapsed() >= limit)
            break;
        if (initCard(requestMode))
            break;
        const bool goOn
            = pauseFunction ? pauseFunction(CARD_POLL_MS) : (QThread::msleep(CARD_POLL_MS), true);
        if (!goOn)
            return false; // the worker is being stopped
    }
    // However the loop ended, one more initCard gives the result and leaves its text in message.
    return initCard(requestMode);
}

bool MifareReader::readBlock(
    QString *data, int sector, int block, int keyMode, const QString &key, int requestMode)
{
    if (!waitForCard(requestMode) || !authenticate(sector, keyMode, key))
        return false;
    beep(beepTime);
    // One byte longer than a block and zeroed, so the text always ends: it stops at the first zero
    // byte, which drops the padding writeBlock adds.
    unsigned char buffer[BLOCK_SIZE + 1] = {};
    // Four blocks per sector: sector 2, block 1 is block 9.
    if (rf_read(handle, byteOf(sector * 4 + block), buffer) != 0) {
        message = QStringLiteral("读取数据失败!");
        return false;
    }
    message = QStringLiteral("读取数据成功!");
    buffer[BLOCK_SIZE] = 0;
    if (data)
        *data = QString::fromUtf8(reinterpret_cast<const char *>(buffer));
    return true;
}

bool MifareReader::writeBlock(
    const QString &data, int sector, int block, int keyMode, const QString &key, int requestMode)
{
    // Cutting would store another number than the one asked for.
    if (!fitsBlock(data)) {
        message = QStringLiteral("写数据失败!");
        return false;
    }
    if (!waitForCard(requestMode) || !authenticate(sector, keyMode, key))
        return false;
    QByteArray bytes = data.toUtf8();
    // Pads to the full 16 bytes with zeros, e.g. "12345" is written as 5 bytes and 11 zeros;
    // fitsBlock keeps the count from going negative.
    bytes.append(QByteArray(BLOCK_SIZE - bytes.size(), '\0'));
    beep(beepTime);
    if (rf_write(handle, byteOf(sector * 4 + block), bytesOf(bytes)) != 0) {
        message = QStringLiteral("写数据失败!");
        return false;
    }
    message = QStringLiteral("写数据成功!");
    return true;
}

bool MifareReader::changeKey(int sector, int keyMode, const QString &oldKey, const QString &newKeyA,
    const QString &newKeyB, int b0, int b1, int b2, int b3)
{
    // This card wait always uses request mode 1; the new keys go through keyBytes like the old
    // one.
    if (!waitForCard(1) || !authenticate(sector, keyMode, oldKey))
        return false;
    const QByteArray keyA = keyBytes(newKeyA);
    const QByteArray keyB = keyBytes(newKeyB);
    beep(beepTime);
    if (rf_changeb3(handle, byteOf(sector), bytesOf(keyA), byteOf(b0), byteOf(b1), byteOf(b2),
            byteOf(b3), 0, bytesOf(keyB))
        != 0) {
        message = QStringLiteral("修改密码失败!");
        return false;
    }
    message = QStringLiteral("修改密码成功!");
    return true;
}
