#include "storage/pagecodec.h"

// OpenSSL 3's EVP digest re-creates its provider context on every init (one allocation per MD5);
// the MD5_* functions of the same library do not, so the per-page digests use them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstring>
#include <utility>

namespace {

// The password padding string of the PDF standard security handler.
const quint8 kPadding[32] = { 0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9,
    0xFE, 0x64, 0x53, 0x69, 0x7A };

const char kPageSalt[4] = { 'k', 'W', 'p', 'E' };

void putLittleEndian32(quint8 *out, quint32 value)
{
    out[0] = quint8(value);
    out[1] = quint8(value >> 8);
    out[2] = quint8(value >> 16);
    out[3] = quint8(value >> 24);
}

CodecKey md5Repeated(CodecKey digest, int times)
{
    for (int i = 0; i < times; ++i)
        digest = md5(digest.data(), digest.size());
    return digest;
}

// Fetched once: passing the same cipher object to every init keeps OpenSSL from looking it up.
EVP_CIPHER *aes128Cbc()
{
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

} // namespace

CodecKey md5(const void *data, size_t length)
{
    CodecKey digest;
    MD5_CTX context;
    MD5_Init(&context);
    MD5_Update(&context, data, length);
    MD5_Final(digest.data(), &context);
    return digest;
}

std::array<quint8, 32> padPassword(const void *keyText, int length)
{
    std::array<quint8, 32> padded;
    const int used = keyText ? qBound(0, length, 32) : 0;
    if (used > 0)
        std::memcpy(padded.data(), keyText, size_t(used));
    std::memcpy(padded.data() + used, kPadding, size_t(32 - used));
    return padded;
}

void rc4(const quint8 *key, int keyLength, quint8 *data, int length)
{
    quint8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % keyLength]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        data[n] ^= state[(state[i] + state[j]) & 0xFF];
    }
}

CodecKey deriveCodecKey(const void *keyText, int length)
{
    const std::array<quint8, 32> user = padPassword(keyText, length);

    // The owner entry of the PDF handler (revision 3) with an empty owner password.
    const CodecKey ownerKey = md5Repeated(md5(kPadding, sizeof kPadding), 50);
    std::array<quint8, 32> owner = user;
    for (int i = 0; i < 20; ++i) {
        CodecKey roundKey = ownerKey;
        for (quint8 &byte : roundKey)
            byte ^= quint8(i);
        rc4(roundKey.data(), int(roundKey.size()), owner.data(), int(owner.size()));
    }

    quint8 both[64];
    std::memcpy(both, user.data(), 32);
    std::memcpy(both + 32, owner.data(), 32);
    return md5Repeated(md5(both, sizeof both), 50);
}

CodecKey pageKey(const CodecKey &databaseKey, quint32 pageNumber)
{
    quint8 input[24];
    std::memcpy(input, databaseKey.data(), 16);
    putLittleEndian32(input + 16, pageNumber);
    std::memcpy(input + 20, kPageSalt, 4);
    return md5(input, sizeof input);
}

CodecKey pageInitVector(quint32 pageNumber)
{
    // Multiplicative congruential generator, multiplier 40692, modulus 2147483399; the 64-bit
    // product is exact, so no Schrage decomposition is needed.
    quint8 input[16];
    quint64 z = quint64(pageNumber) + 1;
    for (int k = 0; k < 4; ++k) {
        z = (40692 * z) % 2147483399;
        putLittleEndian32(input + 4 * k, quint32(z));
    }
    return md5(input, sizeof input);
}

PageCipher::PageCipher()
    : m_context(aes128Cbc() ? EVP_CIPHER_CTX_new() : nullptr)
{
    if (m_context && !EVP_CipherInit_ex(m_context, aes128Cbc(), nullptr, nullptr, nullptr, 1)) {
        EVP_CIPHER_CTX_free(m_context);
        m_context = nullptr;
    }
}

PageCipher::~PageCipher()
{
    EVP_CIPHER_CTX_free(m_context);
}

bool PageCipher::pageCodecAes(const CodecKey &databaseKey, quint32 pageNumber, bool encrypt,
    const quint8 *in, quint8 *out, int length)
{
    return cbc(
        pageKey(databaseKey, pageNumber), pageInitVector(pageNumber), encrypt, in, out, length);
}

bool PageCipher::cbc(const CodecKey &key, const CodecKey &vector, bool encrypt, const quint8 *in,
    quint8 *out, int length)
{
    if (!m_context || length < 0 || length % 16 != 0)
        return false;
    int written = 0;
    // No padding: the page is a whole number of blocks, and a decryptor with padding on would hold
    // the last block back.
    return EVP_CipherInit_ex(
               m_context, nullptr, nullptr, key.data(), vector.data(), encrypt ? 1 : 0)
        && EVP_CIPHER_CTX_set_padding(m_context, 0)
        && EVP_CipherUpdate(m_context, out, &written, in, length) && written == length;
}
