// The page transform of the till's encrypted database file, "pos.db": every page (page 1
// included) is stored AES-128-CBC encrypted as a whole, with a key and an initialisation vector of
// its own, both derived from one 16-byte database key. The format must stay byte-exact: files are
// exchanged with other implementations that follow the same rules.
//
// This file holds the pure algorithms; the VFS in codecvfs.* applies them to SQLite's file I/O.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

struct evp_cipher_ctx_st;

// A 16-byte key, initialisation vector or digest.
using CodecKey = std::array<quint8, 16>;

// The largest page size SQLite allows; every page buffer of the codec has this size.
constexpr int kMaxPageSize = 65536;

// The 32 key bytes fed to the derivation: the first 32 bytes of the key text (at most), completed
// with the start of the fixed 32-byte padding string.
std::array<quint8, 32> padPassword(const void *keyText, int length);

// The 16-byte database key of a key text of any length. Only the first 32 bytes of the text
// count, so the 36-character key and the same key with its terminating zero give the same key.
CodecKey deriveCodecKey(const void *keyText, int length);
inline CodecKey deriveCodecKey(const QByteArray &keyText)
{
    return deriveCodecKey(keyText.constData(), int(keyText.size()));
}

// MD5 of the database key, the page number (32-bit little-endian) and the salt "kWpE".
CodecKey pageKey(const CodecKey &databaseKey, quint32 pageNumber);

// MD5 of z1..z4 (32-bit little-endian each), z0 = page number + 1, z(k+1) = 40692 z(k) mod
// 2147483399.
CodecKey pageInitVector(quint32 pageNumber);

// RC4 over data in place (used by the key derivation only).
void rc4(const quint8 *key, int keyLength, quint8 *data, int length);

// MD5 of a byte range (OpenSSL's implementation, without allocating).
CodecKey md5(const void *data, size_t length);

// One reusable AES-128-CBC context. A page transform allocates nothing.
class PageCipher
{
public:
    PageCipher();
    ~PageCipher();
    PageCipher(const PageCipher &) = delete;
    PageCipher &operator=(const PageCipher &) = delete;

    // False when the context could not be allocated; every transform then fails.
    bool isValid() const { return m_context != nullptr; }

    // Encrypts or decrypts the first `length` bytes (a multiple of 16) of page `pageNumber` with
    // the page key and vector derived from `databaseKey`. `in` and `out` may be the same buffer.
    // Decrypting a prefix of a page gives the prefix of the plain page.
    bool pageCodecAes(const CodecKey &databaseKey, quint32 pageNumber, bool encrypt,
        const quint8 *in, quint8 *out, int length);

    // Plain AES-128-CBC without padding over `length` bytes (a multiple of 16).
    bool cbc(const CodecKey &key, const CodecKey &vector, bool encrypt, const quint8 *in,
        quint8 *out, int length);

private:
    evp_cipher_ctx_st *m_context;
};
