/*
 * Hashes passwords to the cloud's MD5 digest, then builds and checks PBKDF2-HMAC-SHA256 verifiers
 * of a digest using OpenSSL. A new verifier is written as "kind$iterations$hexkey" with a separate
 * hex salt. A check parses that form, derives the key again with the stored count and salt, and
 * compares the results in constant time; failing that, it falls back to a bare 32-digit digest. A
 * login tries the GBK digest first and, for non-ASCII passwords, the UTF-8 digest next. Gesture
 * verifiers reuse the same code, folding the salt into a four-part text that is split back on
 * checking.
 */
#include "core/credentials.h"

#include "core/logging.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString VERIFIER_KIND = QStringLiteral("pbkdf2-sha256");
const int SALT_BYTES = 16;
const int KEY_BYTES = 32;
// A stored count outside this range is not ours: refuse it rather than spin for minutes.
const int MAX_ITERATIONS = 10000000;

QByteArray deriveKey(const QString &digest, const QByteArray &salt, int iterations)
{
    // PBKDF2's input is the UTF-8 bytes of the hex digest text, not the 16 raw MD5 bytes.
    const QByteArray secret = digest.toUtf8();
    QByteArray key(KEY_BYTES, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
        reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), iterations,
        EVP_sha256(), key.size(), reinterpret_cast<unsigned char *>(key.data()));
    // A failed derivation gives an empty key, which equalBytes never accepts.
    return ok == 1 ? key : QByteArray();
}

bool isLowerHex(const QString &text)
{
    // Upper-case digits are refused. Empty text passes, which is why the salt is also checked for
    // emptiness.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool equalBytes(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ. Empty inputs are refused, so
    // two failed results never compare equal.
    return a.size() == b.size() && !a.isEmpty()
        && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

AccountParts splitAccount(const QString &account)
{
    // The last "@" separates the parts, so "a@b@7" gives "a@b" and "7", and "a@" gives "a" and an
    // empty tenant.
    const int at = account.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return { account, account };
    return { account.left(at), account.mid(at + 1) };
}

QString passwordDigest(const QString &password)
{
    // The cloud's tills run with the GBK code page; a character GBK lacks becomes "?" there too.
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    Q_ASSERT(gbk);
    // The UTF-8 bytes are used only when no GBK codec exists.
    return md5Hex(gbk ? gbk->fromUnicode(password) : password.toUtf8());
}

QString utf8PasswordDigest(const QString &password)
{
    return md5Hex(password.toUtf8());
}

OfflineVerifier makeOfflineVerifier(const QString &digest)
{
    QByteArray salt(SALT_BYTES, '\0');
    // When this fails the verifier is empty. Its password text splits into one part and is not 32
    // hex digits, so it never matches.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1) {
        POS_LOG(QStringLiteral("无法生成随机数,离线登录校验值未生成"));
        return {};
    }
    const QByteArray key = deriveKey(digest, salt, OFFLINE_VERIFIER_ITERATIONS);
    if (key.isEmpty())
        return {};
    OfflineVerifier verifier;
    verifier.password = VERIFIER_KIND + QLatin1Char('$')
        + QString::number(OFFLINE_VERIFIER_ITERATIONS) + QLatin1Char('$')
        + QString::fromLatin1(key.toHex());
    verifier.salt = QString::fromLatin1(salt.toHex());
    return verifier;
}

OfflineCheck checkOfflinePassword(
    const QString &storedPassword, const QString &storedSalt, const QString &digest)
{
    const QStringList parts = storedPassword.split(QLatin1Char('$'));
    if (parts.size() == 3 && parts.at(0) == VERIFIER_KIND) {
        bool countOk = false;
        // Counts of 0, negative counts, and counts above MAX_ITERATIONS are refused before any key
        // is derived.
        const int iterations = parts.at(1).toInt(&countOk);
        if (!countOk || iterations < 1 || iterations > MAX_ITERATIONS || !isLowerHex(parts.at(2))
            || !isLowerHex(storedSalt) || storedSalt.isEmpty())
            return OfflineCheck::Mismatch;
        const QByteArray expected = QByteArray::fromHex(parts.at(2).toLatin1());
        const QByteArray salt = QByteArray::fromHex(storedSalt.toLatin1());
        return equalBytes(deriveKey(digest, salt, iterations), expected) ? OfflineCheck::Match
                                                                         : OfflineCheck::Mismatch;
    }
    // An old row: the bare digest, compared exactly (an upper-case digest never matches).
    if (storedPassword.size() == 32 && isLowerHex(storedPassword)
        && equalBytes(storedPassword.toLatin1(), digest.toLatin1()))
        return OfflineCheck::LegacyMatch;
    return OfflineCheck::Mismatch;
}

OfflineCheck checkOfflineLogin(
    const QString &storedPassword, const QString &storedSalt, const QString &password)
{
    const OfflineCheck check
        = checkOfflinePassword(storedPassword, storedSalt, passwordDigest(password));
    // An ASCII password gives the same bytes in UTF-8, so the second try could only repeat the
    // first. A Match or LegacyMatch is returned as it is.
    if (check != OfflineCheck::Mismatch || isAscii(password))
        return check;
    // A row kept by an earlier version, whose digest took the UTF-8 bytes: the same password
    // still opens it, once; the caller gives the row a verifier of the cloud's digest.
    return checkOfflinePassword(storedPassword, storedSalt, utf8PasswordDigest(password))
            == OfflineCheck::Mismatch
        ? OfflineCheck::Mismatch
        : OfflineCheck::LegacyMatch;
}

QString makeGestureVerifier(const QString &gesture)
{
    const OfflineVerifier verifier = makeOfflineVerifier(gesture);
    const QStringList parts = verifier.password.split(QLatin1Char('$'));
    // An empty verifier splits into a single part, so the gesture text comes back empty.
    if (parts.size() != 3)
        return QString();
    // The order of the parts is kind, iterations, salt, hash.
    return QStringList { parts.at(0), parts.at(1), verifier.salt, parts.at(2) }.join(
        QLatin1Char('$'));
}

bool checkGestureVerifier(const QString &stored, const QString &gesture)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != VERIFIER_KIND)
        return false;
    // The three-part text always starts with the verifier kind, so the check takes the verifier
    // branch and never the bare-digest one.
    const QString password
        = QStringList { parts.at(0), parts.at(1), parts.at(3) }.join(QLatin1Char('$'));
    return checkOfflinePassword(password, parts.at(2), gesture) == OfflineCheck::Match;
}
