#include "storage/codecvfs.h"

#include "storage/pagecodec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <QByteArray>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

const char kVfsName[] = "posenc";

// SQLite's lock-byte offset: the page that holds it is never stored or journaled.
constexpr sqlite3_int64 kPendingByte = 0x40000000;

bool isPageSize(sqlite3_int64 size)
{
    return size >= 512 && size <= kMaxPageSize && (size & (size - 1)) == 0;
}

quint32 lockBytePage(sqlite3_int64 pageSize)
{
    return quint32(kPendingByte / pageSize) + 1;
}

quint32 getBigEndian32(const quint8 *bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
        | quint32(bytes[3]);
}

void putBigEndian32(quint8 *bytes, quint32 value)
{
    bytes[0] = quint8(value >> 24);
    bytes[1] = quint8(value >> 16);
    bytes[2] = quint8(value >> 8);
    bytes[3] = quint8(value);
}

// The page size a plain database header (at least 18 bytes) declares; 0 when it is no header.
int headerPageSize(const quint8 *header)
{
    if (std::memcmp(header, "SQLite format 3", 16) != 0)
        return 0;
    const int size = (header[16] << 8) | (header[17] << 16); // 1 stands for 65536
    return isPageSize(size) ? size : 0;
}

// The page bytes that SQLite's journal checksum adds up: every 200th byte counted from the end.
quint32 checksumSample(const quint8 *page, int pageSize)
{
    quint32 sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// Codec state of one database file.
struct PageCodec
{
    bool isEncrypted = false;
    // The stored pages (file and journal) are encrypted with readKey; clear while a plain
    // database is being encrypted.
    bool hasReadKey = false;
    CodecKey readKey {};
    // Pages are written encrypted with writeKey; clear while a database is being decrypted.
    bool hasWriteKey = false;
    CodecKey writeKey {};
    PageCipher cipher;
    std::unique_ptr<quint8[]> pageBuffer { new (std::nothrow) quint8[kMaxPageSize] };
    // Page size of the file as learnt from its header or its page writes; 0 while unknown.
    int pageSize = 0;
    // The connection whose main database this is (for "PRAGMA rekey"); null when unknown.
    sqlite3 *db = nullptr;
    // During a key change: the pages already written under the write key (a large transaction
    // spills pages before it commits), and whether the journal is being played back, whose
    // restores put the pages back under the read key.
    bool keyChanging = false;
    bool restoring = false;
    std::vector<bool> rewritten;
    // The start of page 1 as last decrypted: SQLite reads the change counter at the start of
    // every transaction, and the same stored bytes need no second decryption.
    quint8 headStored[112];
    quint8 headPlain[112];
    int headLength = 0;
    const CodecKey *headKey = nullptr;

    bool isValid() const { return cipher.isValid() && pageBuffer; }
};

const CodecKey *readKeyFor(const PageCodec &codec, quint32 pageNumber)
{
    if (codec.keyChanging && pageNumber < codec.rewritten.size() && codec.rewritten[pageNumber])
        return codec.hasWriteKey ? &codec.writeKey : nullptr;
    return codec.hasReadKey ? &codec.readKey : nullptr;
}

const CodecKey *writeKeyFor(PageCodec &codec, quint32 pageNumber)
{
    if (!codec.keyChanging)
        return codec.hasWriteKey ? &codec.writeKey : nullptr;
    if (codec.rewritten.size() <= pageNumber)
        codec.rewritten.resize(pageNumber + 1);
    codec.rewritten[pageNumber] = !codec.restoring;
    if (codec.restoring)
        return codec.hasReadKey ? &codec.readKey : nullptr;
    return codec.hasWriteKey ? &codec.writeKey : nullptr;
}

// The key that openWithKey() hands to the database file its sqlite3_open_v2 call opens.
struct PendingKey
{
    bool active = false;
    const void *key = nullptr;
    int length = 0;
};
thread_local PendingKey pendingKey;

// What the database file that a running ATTACH statement opens is given: the key of its KEY
// clause, or else the keys of the attaching connection's main database (none when that is
// plain). Set when the statement starts, taken by the file's open, dropped when the statement
// ends.
struct PendingAttach
{
    bool active = false;
    bool refused = false; // a KEY clause that is no literal text or blob
    bool isEncrypted = false;
    bool hasReadKey = false;
    bool hasWriteKey = false;
    CodecKey readKey {};
    CodecKey writeKey {};
};
thread_local PendingAttach pendingAttach;

// Sets a key on a database file (the pager's codec in the engine's terms). The key is not
// checked against the file; a wrong one shows at the first read.
void codecAttach(PageCodec &codec, const void *key, int length)
{
    if (!key || length < 1)
        return;
    codec.readKey = deriveCodecKey(key, length);
    codec.writeKey = codec.readKey;
    codec.isEncrypted = codec.hasReadKey = codec.hasWriteKey = true;
    codec.keyChanging = codec.restoring = false;
    codec.rewritten.clear();
    codec.pageSize = 0;
    codec.headLength = 0;
}

// Rewrites every page of the connection's main database with the new key in one transaction.
int changeKey(sqlite3 *db, PageCodec &codec, const void *key, int length, char **message)
{
    const bool hasKey = key && length > 0;
    if (!hasKey && !codec.isEncrypted)
        return SQLITE_OK;
    if (!codec.isEncrypted) {
        codec.isEncrypted = true;
        codec.hasReadKey = false;
    }
    codec.hasWriteKey = hasKey;
    if (hasKey)
        codec.writeKey = deriveCodecKey(key, length);
    codec.keyChanging = true;
    codec.restoring = false;
    codec.rewritten.clear();

    // VACUUM writes every page through the pager in one transaction; the journal keeps the old
    // pages under the old key, so a failure or a crash rolls back to the old key.
    const int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, message);

    codec.keyChanging = codec.restoring = false;
    std::vector<bool>().swap(codec.rewritten);
    codec.headLength = 0;
    if (rc == SQLITE_OK && codec.hasWriteKey) {
        codec.readKey = codec.writeKey;
        codec.hasReadKey = true;
    } else if (rc != SQLITE_OK && codec.hasReadKey) {
        codec.writeKey = codec.readKey;
        codec.hasWriteKey = true;
    } else {
        codec.isEncrypted = codec.hasReadKey = codec.hasWriteKey = false;
    }
    return rc;
}

// Random-key AES-128-CTR for temporary files: private to one file object and any offset and
// length can be transformed on its own.
class TempCipher
{
public:
    TempCipher()
        : m_context(EVP_CIPHER_CTX_new())
    {
        static EVP_CIPHER *const ctr = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
        if (!m_context || !ctr || RAND_bytes(m_key, sizeof m_key) != 1
            || !EVP_EncryptInit_ex(m_context, ctr, nullptr, nullptr, nullptr)) {
            EVP_CIPHER_CTX_free(m_context);
            m_context = nullptr;
        }
    }
    ~TempCipher() { EVP_CIPHER_CTX_free(m_context); }
    TempCipher(const TempCipher &) = delete;
    TempCipher &operator=(const TempCipher &) = delete;

    bool isValid() const { return m_context != nullptr; }

    bool apply(sqlite3_int64 offset, const quint8 *in, quint8 *out, int length)
    {
        quint8 counter[16] = {};
        quint64 block = quint64(offset) / 16;
        for (int i = 15; i >= 8; --i, block >>= 8)
            counter[i] = quint8(block);
        int written = 0;
        if (!EVP_EncryptInit_ex(m_context, nullptr, nullptr, m_key, counter))
            return false;
        if (const int skip = int(offset % 16)) {
            quint8 discard[16] = {};
            if (!EVP_EncryptUpdate(m_context, discard, &written, discard, skip))
                return false;
        }
        return EVP_EncryptUpdate(m_context, out, &written, in, length) && written == length;
    }

    quint8 *scratch(int size)
    {
        try {
            if (m_scratch.size() < size_t(size))
                m_scratch.resize(size_t(size));
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        return m_scratch.data();
    }

private:
    EVP_CIPHER_CTX *m_context;
    quint8 m_key[16];
    std::vector<quint8> m_scratch;
};

// Where the journal record being read or written stands. A record is written and read as three
// calls: page number (4 bytes), page image (page size), checksum (4 bytes).
struct JournalTrack
{
    sqlite3_int64 numberAt = -1; // offset of the last 4-byte access, a page number or not
    quint32 number = 0;
    sqlite3_int64 checksumAt = -1; // where the checksum of the last transformed image lies
    quint32 checksumDelta = 0; // checksum over the stored bytes minus SQLite's over the plain ones
};

struct CodecFile
{
    enum Kind { Database, Journal, Temporary, Other };

    sqlite3_file base;
    sqlite3_file *real; // the underlying VFS's file, stored right after this object
    Kind kind;
    PageCodec *codec; // Database: owned; Journal: its database's (may be null)
    TempCipher *temp; // Temporary only
    JournalTrack reads;
    JournalTrack writes;
};

CodecFile *codecFile(sqlite3_file *file)
{
    return reinterpret_cast<CodecFile *>(file);
}

sqlite3_file *realFile(sqlite3_file *file)
{
    return codecFile(file)->real;
}

int readReal(sqlite3_file *real, void *out, int amount, sqlite3_int64 offset)
{
    return real->pMethods->xRead(real, out, amount, offset);
}

int writeReal(sqlite3_file *real, const void *in, int amount, sqlite3_int64 offset)
{
    return real->pMethods->xWrite(real, in, amount, offset);
}

// xRead that also tells how many bytes came from the file; the rest of `out` is zero.
int readCounted(sqlite3_file *real, quint8 *out, int amount, sqlite3_int64 offset, int *valid)
{
    const int rc = readReal(real, out, amount, offset);
    *valid = rc == SQLITE_OK ? amount : 0;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) != SQLITE_OK)
            return SQLITE_IOERR_READ;
        *valid = int(qBound<sqlite3_int64>(0, size - offset, amount));
    }
    return rc;
}

bool isReadResult(int rc)
{
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

// Learns the page size from the decrypted header of page 1, given its first 32 stored bytes.
// CBC needs no later bytes, so the first two blocks decrypt alone.
void learnPageSize(PageCodec &codec, const quint8 *stored)
{
    quint8 head[32];
    std::memcpy(head, stored, sizeof head);
    const CodecKey *key = readKeyFor(codec, 1);
    if (key && !codec.cipher.pageCodecAes(*key, 1, false, head, head, sizeof head))
        return;
    if (const int size = headerPageSize(head))
        codec.pageSize = size;
}

bool decryptPagePrefix(
    PageCodec &codec, const CodecKey *key, quint32 pageNumber, quint8 *buffer, int prefix)
{
    const bool head = pageNumber == 1 && prefix <= int(sizeof codec.headStored);
    if (head && key == codec.headKey && prefix <= codec.headLength
        && std::memcmp(buffer, codec.headStored, size_t(prefix)) == 0) {
        std::memcpy(buffer, codec.headPlain, size_t(prefix));
        return true;
    }
    if (head)
        std::memcpy(codec.headStored, buffer, size_t(prefix));
    if (!codec.cipher.pageCodecAes(*key, pageNumber, false, buffer, buffer, prefix))
        return false;
    if (head) {
        std::memcpy(codec.headPlain, buffer, size_t(prefix));
        codec.headLength = prefix;
        codec.headKey = key;
    }
    return true;
}

// Bytes [from, to) of one page, decrypted into `target` from one read of the page's stored
// prefix (CBC needs the blocks before the range, never after). Bytes past the end of the file
// read as zero; `*valid` tells how many of the range came from the file.
int readPagePart(CodecFile *file, sqlite3_int64 pageStart, quint32 pageNumber, int from, int to,
    quint8 *target, int *valid)
{
    PageCodec &codec = *file->codec;
    quint8 *buffer = codec.pageBuffer.get();
    const int prefix = (to + 15) & ~15;
    int got = 0;
    const int rc = readCounted(file->real, buffer, prefix, pageStart, &got);
    if (!isReadResult(rc))
        return rc;
    if (pageStart == 0 && got >= 32)
        learnPageSize(codec, buffer);
    const CodecKey *key = readKeyFor(codec, pageNumber);
    if (key && !decryptPagePrefix(codec, key, pageNumber, buffer, prefix))
        return SQLITE_IOERR_READ;
    *valid = qBound(0, got - from, to - from);
    std::memcpy(target, buffer + from, size_t(*valid));
    std::memset(target + *valid, 0, size_t(to - from - *valid));
    return SQLITE_OK;
}

// With no readable header every byte is garbage anyway: the start counts as one large page 1.
sqlite3_int64 mappingPageSize(const PageCodec &codec)
{
    return codec.pageSize ? codec.pageSize : kMaxPageSize;
}

// Reads of any offset and length: the range is mapped onto pages and each page, or the prefix
// of it that the range needs, is decrypted.
int readDatabase(CodecFile *file, quint8 *out, int amount, sqlite3_int64 offset)
{
    PageCodec &codec = *file->codec;
    if (!codec.isEncrypted)
        return readReal(file->real, out, amount, offset);
    if (codec.pageSize == 0 && offset != 0) {
        quint8 stored[32];
        int got = 0;
        if (isReadResult(readCounted(file->real, stored, sizeof stored, 0, &got)) && got == 32)
            learnPageSize(codec, stored);
    }

    // A part of one page (the header, the change counter): one read of that page's prefix.
    sqlite3_int64 pageSize = mappingPageSize(codec);
    const sqlite3_int64 firstStart = offset / pageSize * pageSize;
    const int firstFrom = int(offset - firstStart);
    if (firstFrom + amount <= pageSize && (firstFrom != 0 || amount % 16 != 0)) {
        int valid = 0;
        const int rc = readPagePart(file, firstStart, quint32(offset / pageSize) + 1, firstFrom,
            firstFrom + amount, out, &valid);
        return rc != SQLITE_OK ? rc : valid < amount ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
    }

    // Whole pages (or whole-block prefixes of a page): decrypted in place.
    int valid = 0;
    const int rc = readCounted(file->real, out, amount, offset, &valid);
    if (!isReadResult(rc))
        return rc;
    if (offset == 0 && valid >= 32) {
        learnPageSize(codec, out);
        pageSize = mappingPageSize(codec);
    }
    const sqlite3_int64 end = offset + valid;
    for (sqlite3_int64 position = offset; position < end;) {
        const sqlite3_int64 pageStart = position / pageSize * pageSize;
        const sqlite3_int64 stop = qMin(pageStart + pageSize, end);
        const quint32 pageNumber = quint32(position / pageSize) + 1;
        const int from = int(position - pageStart);
        const int to = int(stop - pageStart);
        quint8 *target = out + (position - offset);
        if (from != 0 || to % 16 != 0) {
            int ignored = 0;
            const int rc2 = readPagePart(file, pageStart, pageNumber, from, to, target, &ignored);
            if (rc2 != SQLITE_OK)
                return rc2;
        } else if (const CodecKey *key = readKeyFor(codec, pageNumber)) {
            if (!codec.cipher.pageCodecAes(*key, pageNumber, false, target, target, to))
                return SQLITE_IOERR_READ;
        }
        position = stop;
    }
    return rc;
}

// SQLite writes the database file in whole, aligned pages of the current page size.
int writeDatabase(CodecFile *file, const quint8 *in, int amount, sqlite3_int64 offset)
{
    PageCodec &codec = *file->codec;
    if (!codec.isEncrypted)
        return writeReal(file->real, in, amount, offset);
    if (!isPageSize(amount) || offset % amount != 0)
        return SQLITE_IOERR_WRITE;
    codec.pageSize = amount;
    const quint32 pageNumber = quint32(offset / amount) + 1;
    const CodecKey *key = writeKeyFor(codec, pageNumber);
    if (!key)
        return writeReal(file->real, in, amount, offset);
    // Encrypt a copy: SQLite's own buffer must stay plain.
    quint8 *buffer = codec.pageBuffer.get();
    if (!codec.cipher.pageCodecAes(*key, pageNumber, true, in, buffer, amount))
        return SQLITE_IOERR_WRITE;
    return writeReal(file->real, buffer, amount, offset);
}

// Whether a page-sized journal access preceded by this page number is a page image (and not
// the super-journal name, which follows the lock-byte page's number).
bool isPageImage(const PageCodec &codec, quint32 pageNumber, int amount)
{
    return isPageSize(amount) && pageNumber >= 1 && pageNumber != lockBytePage(amount)
        && (codec.pageSize == 0 || pageNumber != lockBytePage(codec.pageSize));
}

bool journalTransforms(const PageCodec *codec)
{
    return codec && codec->isEncrypted && codec->hasReadKey;
}

// Page images go to the journal encrypted with the read key (the key of the file when the
// transaction began). SQLite's checksum is over the plain image; the stored one must be over
// the stored bytes, so it is shifted by the difference of the sampled bytes.
int writeJournal(CodecFile *file, const quint8 *in, int amount, sqlite3_int64 offset)
{
    const JournalTrack last = file->writes;
    file->writes = JournalTrack();
    if (amount == 4 && offset == last.checksumAt) {
        quint8 stored[4];
        putBigEndian32(stored, getBigEndian32(in) + last.checksumDelta);
        return writeReal(file->real, stored, 4, offset);
    }
    if (amount == 4) {
        file->writes.numberAt = offset;
        file->writes.number = getBigEndian32(in);
    } else if (PageCodec *codec = file->codec; journalTransforms(codec)
               && last.numberAt == offset - 4 && isPageImage(*codec, last.number, amount)) {
        quint8 *buffer = codec->pageBuffer.get();
        if (!codec->cipher.pageCodecAes(codec->readKey, last.number, true, in, buffer, amount))
            return SQLITE_IOERR_WRITE;
        file->writes.checksumAt = offset + amount;
        file->writes.checksumDelta = checksumSample(buffer, amount) - checksumSample(in, amount);
        return writeReal(file->real, buffer, amount, offset);
    }
    return writeReal(file->real, in, amount, offset);
}

int readJournal(CodecFile *file, quint8 *out, int amount, sqlite3_int64 offset)
{
    const int rc = readReal(file->real, out, amount, offset);
    const JournalTrack last = file->reads;
    file->reads = JournalTrack();
    if (rc != SQLITE_OK)
        return rc;
    if (amount == 4 && offset == last.checksumAt) {
        putBigEndian32(out, getBigEndian32(out) - last.checksumDelta);
    } else if (amount == 4) {
        file->reads.numberAt = offset;
        file->reads.number = getBigEndian32(out);
    } else if (PageCodec *codec = file->codec; journalTransforms(codec)
               && last.numberAt == offset - 4 && isPageImage(*codec, last.number, amount)) {
        const quint32 storedSample = checksumSample(out, amount);
        if (!codec->cipher.pageCodecAes(codec->readKey, last.number, false, out, out, amount))
            return SQLITE_IOERR_READ;
        file->reads.checksumAt = offset + amount;
        file->reads.checksumDelta = storedSample - checksumSample(out, amount);
        // Only a rollback reads page images back during a key change.
        if (codec->keyChanging)
            codec->restoring = true;
    }
    return rc;
}

int readTemporary(CodecFile *file, quint8 *out, int amount, sqlite3_int64 offset)
{
    int valid = 0;
    const int rc = readCounted(file->real, out, amount, offset, &valid);
    if (isReadResult(rc) && !file->temp->apply(offset, out, out, valid))
        return SQLITE_IOERR_READ;
    return rc;
}

int writeTemporary(CodecFile *file, const quint8 *in, int amount, sqlite3_int64 offset)
{
    quint8 *buffer = file->temp->scratch(amount);
    if (!buffer)
        return SQLITE_IOERR_NOMEM;
    if (!file->temp->apply(offset, in, buffer, amount))
        return SQLITE_IOERR_WRITE;
    return writeReal(file->real, buffer, amount, offset);
}

// "PRAGMA hexkey" text: the bytes of the leading hexadecimal digits (at most 40 bytes).
QByteArray hexKey(const char *text)
{
    QByteArray digits;
    for (const char *c = text; *c && digits.size() < 80 && std::isxdigit(uchar(*c)); ++c)
        digits.append(*c);
    digits.chop(digits.size() % 2);
    return QByteArray::fromHex(digits);
}

// The key pragmas of this database file; "page_size" on an encrypted database is dropped (a
// rebuild keeps its page size); WAL is refused. SQLITE_NOTFOUND for every other pragma.
int handlePragma(CodecFile *file, char **arguments)
{
    PageCodec &codec = *file->codec;
    const char *name = arguments[1];
    const char *value = arguments[2];
    const bool hex = !sqlite3_stricmp(name, "hexkey") || !sqlite3_stricmp(name, "hexrekey");
    const bool rekey = !sqlite3_stricmp(name, "rekey") || !sqlite3_stricmp(name, "hexrekey");
    if (hex || rekey || !sqlite3_stricmp(name, "key")) {
        if (!value)
            return SQLITE_OK;
        const QByteArray key = hex ? hexKey(value) : QByteArray(value);
        int rc = SQLITE_OK;
        if (!rekey) {
            codecAttach(codec, key.constData(), int(key.size()));
        } else if (!codec.db) {
            arguments[0] = sqlite3_mprintf("the key of an attached database cannot be changed");
            return SQLITE_ERROR;
        } else {
            rc = changeKey(codec.db, codec, key.constData(), int(key.size()), &arguments[0]);
        }
        if (rc == SQLITE_OK && !key.isEmpty())
            arguments[0] = sqlite3_mprintf("ok");
        return rc;
    }
    if (!sqlite3_stricmp(name, "page_size") && value && codec.isEncrypted) {
        sqlite3_int64 size = 0;
        const int rc = file->real->pMethods->xFileSize(file->real, &size);
        if (rc != SQLITE_OK || size > 0)
            return SQLITE_OK;
    }
    if (!sqlite3_stricmp(name, "journal_mode") && value && !sqlite3_stricmp(value, "wal")) {
        arguments[0] = sqlite3_mprintf("journal mode WAL is not available");
        return SQLITE_ERROR;
    }
    return SQLITE_NOTFOUND;
}

int codecClose(sqlite3_file *file)
{
    CodecFile *f = codecFile(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    if (f->kind == CodecFile::Database)
        delete f->codec;
    delete f->temp;
    f->codec = nullptr;
    f->temp = nullptr;
    return rc;
}

int codecRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    CodecFile *f = codecFile(file);
    quint8 *bytes = static_cast<quint8 *>(out);
    switch (f->kind) {
    case CodecFile::Database:
        return readDatabase(f, bytes, amount, offset);
    case CodecFile::Journal:
        return readJournal(f, bytes, amount, offset);
    case CodecFile::Temporary:
        return readTemporary(f, bytes, amount, offset);
    case CodecFile::Other:
        break;
    }
    return readReal(f->real, out, amount, offset);
}

int codecWrite(sqlite3_file *file, const void *in, int amount, sqlite3_int64 offset)
{
    CodecFile *f = codecFile(file);
    const quint8 *bytes = static_cast<const quint8 *>(in);
    switch (f->kind) {
    case CodecFile::Database:
        return writeDatabase(f, bytes, amount, offset);
    case CodecFile::Journal:
        return writeJournal(f, bytes, amount, offset);
    case CodecFile::Temporary:
        return writeTemporary(f, bytes, amount, offset);
    case CodecFile::Other:
        break;
    }
    return writeReal(f->real, in, amount, offset);
}

int codecTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realFile(file)->pMethods->xTruncate(realFile(file), size);
}

int codecSync(sqlite3_file *file, int flags)
{
    return realFile(file)->pMethods->xSync(realFile(file), flags);
}

int codecFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realFile(file)->pMethods->xFileSize(realFile(file), size);
}

int codecLock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xLock(realFile(file), level);
}

int codecUnlock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xUnlock(realFile(file), level);
}

int codecCheckReservedLock(sqlite3_file *file, int *result)
{
    return realFile(file)->pMethods->xCheckReservedLock(realFile(file), result);
}

int codecFileControl(sqlite3_file *file, int op, void *argument)
{
    CodecFile *f = codecFile(file);
    if (op == SQLITE_FCNTL_PRAGMA && f->kind == CodecFile::Database) {
        const int rc = handlePragma(f, static_cast<char **>(argument));
        if (rc != SQLITE_NOTFOUND)
            return rc;
    }
    return f->real->pMethods->xFileControl(f->real, op, argument);
}

int codecSectorSize(sqlite3_file *file)
{
    return realFile(file)->pMethods->xSectorSize(realFile(file));
}

int codecDeviceCharacteristics(sqlite3_file *file)
{
    return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file));
}

// Version 1: no shared memory and no memory mapping, so neither WAL nor mmap can bypass the
// transform.
const sqlite3_io_methods kIoMethods
    = { 1, codecClose, codecRead, codecWrite, codecTruncate, codecSync, codecFileSize, codecLock,
          codecUnlock, codecCheckReservedLock, codecFileControl, codecSectorSize,
          codecDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

PageCodec *databaseCodec(sqlite3_file *file)
{
    if (!file || file->pMethods != &kIoMethods || codecFile(file)->kind != CodecFile::Database)
        return nullptr;
    return codecFile(file)->codec;
}

sqlite3_vfs *baseVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

int codecOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    CodecFile *f = codecFile(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->real->pMethods = nullptr;
    f->kind = CodecFile::Other;
    f->codec = nullptr;
    f->temp = nullptr;
    f->reads = f->writes = JournalTrack();
    if (flags & SQLITE_OPEN_WAL)
        return SQLITE_CANTOPEN;

    std::unique_ptr<PageCodec> codec;
    std::unique_ptr<TempCipher> temp;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        // A database file is the main one of a new connection (openWithKey), one that ATTACH
        // adds, or the main one of a connection opened without openWithKey (no key until
        // sqlite3_key).
        const PendingKey key = pendingKey;
        const PendingAttach attach = key.active ? PendingAttach() : pendingAttach;
        pendingKey = PendingKey();
        pendingAttach = PendingAttach();
        if (attach.refused)
            return SQLITE_CANTOPEN;
        codec.reset(new (std::nothrow) PageCodec);
        if (!codec || !codec->isValid())
            return SQLITE_NOMEM;
        f->kind = CodecFile::Database;
        if (key.active) {
            codecAttach(*codec, key.key, key.length);
        } else if (attach.isEncrypted) {
            codec->isEncrypted = true;
            codec->hasReadKey = attach.hasReadKey;
            codec->readKey = attach.readKey;
            codec->hasWriteKey = attach.hasWriteKey;
            codec->writeKey = attach.writeKey;
        }
    } else if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
        f->kind = CodecFile::Journal;
        f->codec = databaseCodec(sqlite3_database_file_object(name));
    } else if (flags
        & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB
            | SQLITE_OPEN_SUBJOURNAL)) {
        temp.reset(new (std::nothrow) TempCipher);
        if (!temp || !temp->isValid())
            return SQLITE_NOMEM;
        f->kind = CodecFile::Temporary;
    }

    sqlite3_vfs *base = baseVfs(vfs);
    const int rc = base->xOpen(base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        return rc;
    }
    if (codec)
        f->codec = codec.release();
    f->temp = temp.release();
    f->base.pMethods = &kIoMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return baseVfs(vfs)->xDelete(baseVfs(vfs), name, syncDir);
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    return baseVfs(vfs)->xAccess(baseVfs(vfs), name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return baseVfs(vfs)->xFullPathname(baseVfs(vfs), name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return baseVfs(vfs)->xDlOpen(baseVfs(vfs), name);
}

void vfsDlError(sqlite3_vfs *vfs, int size, char *message)
{
    baseVfs(vfs)->xDlError(baseVfs(vfs), size, message);
}

void (*vfsDlSym(sqlite3_vfs *vfs, void *library, const char *symbol))(void)
{
    return baseVfs(vfs)->xDlSym(baseVfs(vfs), library, symbol);
}

void vfsDlClose(sqlite3_vfs *vfs, void *library)
{
    baseVfs(vfs)->xDlClose(baseVfs(vfs), library);
}

int vfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return baseVfs(vfs)->xRandomness(baseVfs(vfs), size, out);
}

int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    return baseVfs(vfs)->xSleep(baseVfs(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs *vfs, double *now)
{
    return baseVfs(vfs)->xCurrentTime(baseVfs(vfs), now);
}

int vfsGetLastError(sqlite3_vfs *vfs, int size, char *message)
{
    return baseVfs(vfs)->xGetLastError(baseVfs(vfs), size, message);
}

int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    return baseVfs(vfs)->xCurrentTimeInt64(baseVfs(vfs), now);
}

// ---- Keys of attached databases
//
// SQLite opens the file of "ATTACH <file> AS <name> [KEY <key>]" through the attaching
// connection's VFS, with nothing that tells which connection attaches. The statement is seen
// when it starts (a trace callback on every connection of this VFS), and the file opened on the
// same thread while it runs gets:
// - the key of the KEY clause (text or blob; a KEY of length 0 attaches the file plain);
// - without a KEY clause (or KEY NULL): the keys of the connection's main database, so that an
//   attached file is encrypted exactly when the main one is and can be read back by any
//   connection on the same key; a plain file attached to an encrypted database therefore fails
//   with SQLITE_NOTADB.
// A KEY clause that is no literal (after the parameters are filled in) is refused: the file is
// not opened.

// Skips blanks and comments.
const char *skipSpace(const char *p)
{
    for (;;) {
        while (*p && std::isspace(uchar(*p)))
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return p;
        }
    }
}

bool isWordCharacter(char c)
{
    return std::isalnum(uchar(c)) || c == '_' || c == '$' || (uchar(c) & 0x80);
}

// One token of SQL text: a word, a quoted text or name, a bracket, or one other character.
struct SqlToken
{
    enum Kind { End, Word, Text, Blob, QuotedName, Open, Close, Other };
    Kind kind = End;
    QByteArray value; // the word, or the text or blob's bytes
    const char *next = nullptr;
};

SqlToken nextToken(const char *p)
{
    SqlToken token;
    p = skipSpace(p);
    if (!*p) {
        token.next = p;
        return token;
    }
    const auto quoted = [&](char close, QByteArray *value) {
        for (++p; *p; ++p) {
            if (*p == close && p[1] == close && close != ']') {
                value->append(close);
                ++p;
            } else if (*p == close) {
                ++p;
                return;
            } else {
                value->append(*p);
            }
        }
    };
    if ((*p == 'x' || *p == 'X') && p[1] == '\'') {
        ++p;
        QByteArray hex;
        quoted('\'', &hex);
        token.kind = SqlToken::Blob;
        token.value = QByteArray::fromHex(hex);
    } else if (isWordCharacter(*p)) {
        const char *start = p;
        while (isWordCharacter(*p))
            ++p;
        token.kind = SqlToken::Word;
        token.value = QByteArray(start, int(p - start));
    } else if (*p == '\'') {
        token.kind = SqlToken::Text;
        quoted('\'', &token.value);
    } else if (*p == '"' || *p == '`' || *p == '[') {
        token.kind = SqlToken::QuotedName;
        quoted(*p == '[' ? ']' : *p, &token.value);
    } else {
        token.kind = *p == '(' ? SqlToken::Open : *p == ')' ? SqlToken::Close : SqlToken::Other;
        token.value = QByteArray(1, *p);
        ++p;
    }
    token.next = p;
    return token;
}

bool isWord(const SqlToken &token, const char *word)
{
    return token.kind == SqlToken::Word && sqlite3_stricmp(token.value.constData(), word) == 0;
}

// Runs for every statement: no allocation.
bool isAttachStatement(const char *sql)
{
    if (!sql)
        return false;
    sql = skipSpace(sql);
    return sqlite3_strnicmp(sql, "ATTACH", 6) == 0 && !isWordCharacter(sql[6]);
}

// The KEY clause of an ATTACH statement (parameters filled in). False when there is none or
// it is KEY NULL; `*refused` when it is there but no literal text or blob.
bool attachKeyClause(const char *sql, QByteArray *key, bool *refused)
{
    *refused = false;
    int depth = 0;
    bool afterAs = false;
    for (SqlToken token = nextToken(sql); token.kind != SqlToken::End;
         token = nextToken(token.next)) {
        if (token.kind == SqlToken::Open) {
            ++depth;
            continue;
        }
        if (token.kind == SqlToken::Close) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (!afterAs) {
            if (isWord(token, "AS")) {
                afterAs = true;
                token = nextToken(token.next); // the schema name
            }
            continue;
        }
        if (!isWord(token, "KEY"))
            continue;
        const SqlToken value = nextToken(token.next);
        SqlToken rest = nextToken(value.next);
        while (rest.kind == SqlToken::Other && rest.value == ";")
            rest = nextToken(rest.next);
        if (rest.kind != SqlToken::End) {
            *refused = true;
            return false;
        }
        if (value.kind == SqlToken::Text || value.kind == SqlToken::Blob) {
            *key = value.value;
            return true;
        }
        *refused = !isWord(value, "NULL");
        return false;
    }
    return false;
}

// The main database's codec of a connection; null when it is plain or no file of this VFS.
PageCodec *mainCodec(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return databaseCodec(file);
}

void prepareAttach(sqlite3_stmt *statement)
{
    PendingAttach attach;
    attach.active = true;
    char *sql = sqlite3_expanded_sql(statement);
    QByteArray key;
    const bool keyGiven = sql && attachKeyClause(sql, &key, &attach.refused);
    if (sql) {
        // The expanded text may hold the key.
        std::memset(sql, 0, std::strlen(sql));
        sqlite3_free(sql);
    }
    if (!sql) {
        attach.refused = true;
    } else if (keyGiven) {
        if (!key.isEmpty()) {
            attach.isEncrypted = attach.hasReadKey = attach.hasWriteKey = true;
            attach.readKey = attach.writeKey = deriveCodecKey(key.constData(), int(key.size()));
        }
        key.fill('\0');
    } else if (const PageCodec *main = mainCodec(sqlite3_db_handle(statement));
               main && main->isEncrypted) {
        attach.isEncrypted = true;
        attach.hasReadKey = main->hasReadKey;
        attach.readKey = main->readKey;
        attach.hasWriteKey = main->hasWriteKey;
        attach.writeKey = main->writeKey;
    }
    pendingAttach = attach;
}

int traceStatements(unsigned type, void *, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT) {
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        if (isAttachStatement(sqlite3_sql(stmt)))
            prepareAttach(stmt);
        else
            pendingAttach = PendingAttach();
    } else if (type == SQLITE_TRACE_PROFILE) {
        pendingAttach = PendingAttach();
    }
    return 0;
}

// Runs at every successful open: lets "PRAGMA rekey" find the connection of a main database,
// and lets ATTACH statements give their files a key.
int rememberConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    if (PageCodec *codec = mainCodec(db))
        codec->db = db;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, traceStatements, nullptr);
    return SQLITE_OK;
}

// The main database's codec of a connection, with the connection's mutex held while it lives.
class MainCodec
{
public:
    explicit MainCodec(sqlite3 *db)
        : m_mutex(db ? sqlite3_db_mutex(db) : nullptr)
    {
        sqlite3_mutex_enter(m_mutex);
        sqlite3_file *file = nullptr;
        if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
            m_misuse = true;
        else if (file && file->pMethods) // an in-memory database has no file: nothing to encrypt
            m_misuse = !(m_codec = databaseCodec(file));
        if (m_codec)
            m_codec->db = db;
    }
    ~MainCodec() { sqlite3_mutex_leave(m_mutex); }
    MainCodec(const MainCodec &) = delete;
    MainCodec &operator=(const MainCodec &) = delete;

    // The connection is missing or its main database is a file of another VFS.
    bool isMisuse() const { return m_misuse; }
    PageCodec *codec() const { return m_codec; }

private:
    sqlite3_mutex *m_mutex;
    PageCodec *m_codec = nullptr;
    bool m_misuse = false;
};

} // namespace

const char *codecVfsName()
{
    return kVfsName;
}

bool registerCodecVfs()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        static sqlite3_vfs vfs;
        vfs.iVersion = qMin(base->iVersion, 2);
        vfs.szOsFile = int(sizeof(CodecFile)) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = kVfsName;
        vfs.pAppData = base;
        vfs.xOpen = codecOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = base->iVersion >= 2 ? vfsCurrentTimeInt64 : nullptr;
        registered = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK
            && sqlite3_auto_extension(reinterpret_cast<void (*)()>(rememberConnection))
                == SQLITE_OK;
    });
    return registered;
}

int openWithKey(const char *fileName, const void *key, int keyLength, sqlite3 **db, int flags)
{
    *db = nullptr;
    if (!registerCodecVfs())
        return SQLITE_ERROR;
    pendingKey = PendingKey { true, key, keyLength };
    const int rc = sqlite3_open_v2(fileName, db, flags, kVfsName);
    pendingKey = PendingKey();
    return rc;
}

extern "C" int sqlite3_key(sqlite3 *db, const void *pKey, int nKey)
{
    return sqlite3_key_v2(db, nullptr, pKey, nKey);
}

extern "C" int sqlite3_key_v2(sqlite3 *db, const char *, const void *pKey, int nKey)
{
    MainCodec main(db);
    if (main.isMisuse())
        return SQLITE_MISUSE;
    if (main.codec())
        codecAttach(*main.codec(), pKey, nKey);
    return SQLITE_OK;
}

extern "C" int sqlite3_rekey(sqlite3 *db, const void *pKey, int nKey)
{
    return sqlite3_rekey_v2(db, nullptr, pKey, nKey);
}

extern "C" int sqlite3_rekey_v2(sqlite3 *db, const char *, const void *pKey, int nKey)
{
    MainCodec main(db);
    if (main.isMisuse())
        return SQLITE_MISUSE;
    if (!main.codec())
        return SQLITE_OK;
    return changeKey(db, *main.codec(), pKey, nKey, nullptr);
}
