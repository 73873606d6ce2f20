/*
 * Checks the page codec's building blocks (MD5, AES in CBC mode, RC4) against published vectors,
 * then the key derivation, per-page vectors, per-page keys and the page transform itself. Small
 * helpers turn CodecKey blocks into hex and back and build a first page whose header declares its
 * page size. At static initialisation, before main, OpenSSL's allocator is replaced with counting
 * wrappers. The last test uses that count to show that repeated page transforms allocate nothing,
 * which only works if the replacement happened before anything in the process used OpenSSL.
 */
#include "storage/pagecodec.h"
#include "support/guilesssetup.h"

#include <openssl/crypto.h>

#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Counts OpenSSL's allocations; installed before anything in the process uses OpenSSL.
std::atomic<long> opensslAllocations { 0 };
// The file and line arguments OpenSSL passes are ignored. Both malloc and realloc raise the count
// while free does not, so any new or grown buffer shows up as a change.
void *countingMalloc(size_t size, const char *, int)
{
    ++opensslAllocations;
    return std::malloc(size);
}
void *countingRealloc(void *pointer, size_t size, const char *, int)
{
    ++opensslAllocations;
    return std::realloc(pointer, size);
}
void countingFree(void *pointer, const char *, int)
{
    std::free(pointer);
}
// CRYPTO_set_mem_functions returns 1 only if OpenSSL has not allocated anything yet. Running it in
// a namespace-scope initialiser puts it ahead of every test slot, and
// pageTransformsAllocateNothing fails with a message if it came too late.
const bool allocationCounterInstalled
    = CRYPTO_set_mem_functions(countingMalloc, countingRealloc, countingFree) == 1;

// Gives the lowercase hex of every byte of the key, the form of the expected values in the test
// data.
QByteArray hex(const CodecKey &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex();
}

// Copies CodecKey's full size out of the decoded bytes, so callers pass exactly one key's worth of
// hex. That is 32 digits, since md5's 16-byte result fills a CodecKey.
CodecKey block(const QByteArray &hexText)
{
    const QByteArray bytes = QByteArray::fromHex(hexText);
    CodecKey result {};
    std::memcpy(result.data(), bytes.constData(), result.size());
    return result;
}

// The 36-byte key text used by the derivation and page tests; the derivation rows cut it to 31 and
// 32 bytes and extend it with a zero byte.
const QByteArray systemKey = QByteArrayLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");

// A page that begins with a database header declaring `pageSize`, the rest filled with a pattern.
QByteArray plainPage1(int pageSize)
{
    QByteArray page(pageSize, '\0');
    // Bytes from 100 on hold i * 7 + 3 truncated to a char; for example, byte 100 holds 703 mod
    // 256 = 191. Because the page is not uniform, a mis-decrypted block cannot go unnoticed.
    for (int i = 100; i < pageSize; ++i)
        page[i] = char(i * 7 + 3);
    // Copies 16 bytes: the 15 visible characters plus the terminating zero.
    std::memcpy(page.data(), "SQLite format 3", 16);
    // Byte 16 takes bits 8 to 15 of the size and byte 17 takes bits 16 to 23. So 4096 gives 0x10
    // and 0x00, and 65536 gives 0x00 and 0x01; the header test reassembles the size the same way.
    page[16] = char((pageSize >> 8) & 0xFF);
    page[17] = char((pageSize >> 16) & 0xFF);
    return page;
}

// Non-const data() detaches a shared QByteArray first, so transforming through this pointer leaves
// copies such as `plain` unchanged.
quint8 *bytesOf(QByteArray &array)
{
    return reinterpret_cast<quint8 *>(array.data());
}

} // namespace

// The primitives against their standards' published vectors, and the key derivation and page
// vectors against the values of the independent implementation in pagecodec_ref.py.
class TestPageCodec : public QObject
{
    Q_OBJECT

private slots:
    void md5MatchesRfc1321_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
        QTest::newRow("message digest")
            << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                  << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
        QTest::newRow("alphanumeric")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
            << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
        QTest::newRow("80 digits") << QByteArray("1234567890").repeated(8)
                                   << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    }
    void md5MatchesRfc1321()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(hex(md5(input.constData(), size_t(input.size()))), digest);
    }

    void aesCbcMatchesPublishedVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("vector");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // FIPS-197 appendix C.1 (one block; CBC with a zero vector is the bare cipher).
        QTest::newRow("FIPS-197 C.1") << QByteArray("000102030405060708090a0b0c0d0e0f")
                                      << QByteArray("00000000000000000000000000000000")
                                      << QByteArray("00112233445566778899aabbccddeeff")
                                      << QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a");
        // NIST SP 800-38A F.2.1 / F.2.2, CBC-AES128.
        QTest::newRow("SP 800-38A F.2")
            << QByteArray("2b7e151628aed2a6abf7158809cf4f3c")
            << QByteArray("000102030405060708090a0b0c0d0e0f")
            << QByteArray("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710")
            << QByteArray("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                          "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    }
    void aesCbcMatchesPublishedVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, vector);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        PageCipher aes;
        QByteArray data = QByteArray::fromHex(plain);
        // Encrypts in place (input and output are the same buffer), then decrypts the result with
        // the same key and vector, so each row checks both directions; the two-block row also
        // checks the chaining from one block to the next.
        QVERIFY(
            aes.cbc(block(key), block(vector), true, bytesOf(data), bytesOf(data), data.size()));
        QCOMPARE(data.toHex(), cipher);
        QVERIFY(
            aes.cbc(block(key), block(vector), false, bytesOf(data), bytesOf(data), data.size()));
        QCOMPARE(data.toHex(), plain);
    }

    void rc4MatchesRfc6229_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("keyStream");
        QTest::newRow("40-bit key") << QByteArray("0102030405")
                                    << QByteArray("b2396305f03dc027ccc3524a0a1118a8"
                                                  "6982944f18fc82d589c403a47a0d0919");
        QTest::newRow("128-bit key") << QByteArray("0102030405060708090a0b0c0d0e0f10")
                                     << QByteArray("9ac7cc9a609d1ef7b2932899cde41b97"
                                                   "5248c4959014126a6e8a84f11d1a9e1c");
    }
    void rc4MatchesRfc6229()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, keyStream);
        QByteArray rawKey = QByteArray::fromHex(key);
        QByteArray data(32, '\0');
        // RC4 over 32 zero bytes leaves the bare key stream, whose first 32 bytes the rows list.
        rc4(bytesOf(rawKey), rawKey.size(), bytesOf(data), data.size());
        QCOMPARE(data.toHex(), keyStream);
    }

    void deriveCodecKeyFromKeyTexts_data()
    {
        QTest::addColumn<QByteArray>("keyText");
        QTest::addColumn<QByteArray>("key");
        // The 32-, 36- and 37-byte texts expect one shared key, so the rows require that nothing
        // past the first 32 bytes changes the result; the padded 31-byte text and the empty text
        // each expect their own.
        const QByteArray shared("f7bbe65d778121fcdff8d20cda591274");
        QTest::newRow("31 bytes, padded")
            << systemKey.left(31) << QByteArray("2fb346185961e412e32c51f86816a15d");
        QTest::newRow("32 bytes") << systemKey.left(32) << shared;
        QTest::newRow("36 bytes") << systemKey << shared;
        QTest::newRow("37 bytes with the zero") << systemKey + '\0' << shared;
        QTest::newRow("empty") << QByteArray() << QByteArray("1ed0b3d11eb935d323e975766e80cc70");
    }
    void deriveCodecKeyFromKeyTexts()
    {
        QFETCH(QByteArray, keyText);
        QFETCH(QByteArray, key);
        QCOMPARE(hex(deriveCodecKey(keyText)), key);
    }

    void pageVectorsAndKeys_data()
    {
        QTest::addColumn<quint32>("page");
        QTest::addColumn<QByteArray>("vector");
        QTest::newRow("page 1") << 1u << QByteArray("20d7420f9c37a35dca6fe92a1c6999a9");
        QTest::newRow("page 2") << 2u << QByteArray("b2547aac5270eef583e1d267a725d988");
        QTest::newRow("page 3") << 3u << QByteArray("a58ce66f7d76cb8ce976ddb2557499de");
        QTest::newRow("page 4") << 4u << QByteArray("0cc9edecee059bff06080f8961a4e1c4");
    }
    void pageVectorsAndKeys()
    {
        QFETCH(quint32, page);
        QFETCH(QByteArray, vector);
        // pageInitVector takes only the page number, so each page's vector is fixed whatever the
        // key.
        QCOMPARE(hex(pageInitVector(page)), vector);
    }

    void pageKeysOfTheSystemKey()
    {
        const CodecKey key = deriveCodecKey(systemKey);
        // The same derived key must give different keys for pages 1 and 2.
        QCOMPARE(hex(pageKey(key, 1)), QByteArray("cc19a3991b013b864ee14c3cdb7cf760"));
        QCOMPARE(hex(pageKey(key, 2)), QByteArray("8400c94eb64bff5474a29952148fa930"));
    }

    void neighbouringPagesEncryptDifferently()
    {
        const CodecKey key = deriveCodecKey(systemKey);
        PageCipher cipher;
        const QByteArray plain(4096, 'x');
        for (quint32 page : { 1u, 2u, 1000u }) {
            QByteArray first = plain, second = plain;
            // The same plain page is encrypted under `page` and `page + 1`. The results must
            // differ already in the first 16-byte block, so the page number reaches the first
            // block's encryption; page 1000 covers numbers beyond the small ones.
            QVERIFY(cipher.pageCodecAes(key, page, true, bytesOf(first), bytesOf(first), 4096));
            QVERIFY(
                cipher.pageCodecAes(key, page + 1, true, bytesOf(second), bytesOf(second), 4096));
            QVERIFY(first != plain);
            QVERIFY(first != second);
            QVERIFY(first.left(16) != second.left(16));
            // Decrypting under the same number must restore the plain page exactly.
            QVERIFY(
                cipher.pageCodecAes(key, page + 1, false, bytesOf(second), bytesOf(second), 4096));
            QCOMPARE(second, plain);
        }
    }

    void headerDecryptsFromAPrefixWhateverThePageSize_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("1024") << 1024;
        QTest::newRow("4096") << 4096;
        QTest::newRow("65536") << 65536;
    }
    void headerDecryptsFromAPrefixWhateverThePageSize()
    {
        QFETCH(int, pageSize);
        const CodecKey key = deriveCodecKey(systemKey);
        PageCipher cipher;
        const QByteArray plain = plainPage1(pageSize);
        QByteArray stored = plain;
        QVERIFY(cipher.pageCodecAes(key, 1, true, bytesOf(stored), bytesOf(stored), pageSize));
        QVERIFY(!stored.startsWith("SQLite format 3"));
        // Only the first 1024 bytes are decrypted, as if the page were 1024 bytes long. Matching
        // the plain prefix shows that the encryption of a page's start does not depend on the page
        // size, so the header, and the page size written in it, can be read before that size is
        // known.
        QByteArray prefix = stored.left(1024);
        QVERIFY(cipher.pageCodecAes(key, 1, false, bytesOf(prefix), bytesOf(prefix), 1024));
        QCOMPARE(prefix, plain.left(1024));
        // Reassembles the size as plainPage1 stored it; for example, bytes 0x00 and 0x01 give
        // 65536.
        QCOMPARE((quint8(prefix[16]) << 8) | (quint8(prefix[17]) << 16), pageSize);
    }

    void pageTransformsAllocateNothing()
    {
        QVERIFY2(allocationCounterInstalled, "OpenSSL was in use before the test could count");
        const CodecKey key = deriveCodecKey(systemKey);
        PageCipher cipher;
        QByteArray page(4096, 'p');
        // One transform runs before `before` is taken, so any one-time setup it does falls outside
        // the counted window.
        QVERIFY(cipher.pageCodecAes(key, 1, true, bytesOf(page), bytesOf(page), page.size()));
        const long before = opensslAllocations;
        for (quint32 number = 1; number <= 200; ++number) {
            QVERIFY(
                cipher.pageCodecAes(key, number, number % 2, bytesOf(page), bytesOf(page), 4096));
            // The result is discarded; this call is here only so that pageKey's allocations are
            // counted.
            pageKey(key, number);
        }
        QCOMPARE(opensslAllocations - before, 0L);
    }
};

POS_TEST_GUILESS_MAIN(TestPageCodec)
#include "tst_pagecodec.moc"
