// How the till handles login credentials: the account text, the password digest the cloud takes
// as the credential, and the verifier that offline login checks passwords against.
//
// The cloud knows a password by its MD5 digest, so that digest is itself a credential: it is held
// in memory for the session's silent re-login and never stored. What the till keeps for offline
// login is a salted, slow hash of the digest (PBKDF2-HMAC-SHA256), which an attacker with the
// database file cannot use to log in and can only attack by guessing passwords one at a time.
#pragma once

#include <QString>

// "user@tenant" split at its last "@"; without "@" the whole text is both parts.
struct AccountParts
{
    QString userAccount;
    QString tenantNumber;
};
AccountParts splitAccount(const QString &account);

// The credential the cloud checks: MD5 of the password's bytes in the GBK code page (the code page
// of the tills the cloud serves; ASCII passwords give the same bytes as any other encoding), 32
// lower-case hexadecimal digits. Online login, offline login and every supervisor check use this
// one digest.
QString passwordDigest(const QString &password);
// MD5 of the password's UTF-8 bytes, 32 lower-case hexadecimal digits: the digest a member's
// transaction password is verified with, and the one earlier versions of the till kept offline
// verifiers of (checkOfflineLogin still looks at it).
QString utf8PasswordDigest(const QString &password);

// The two POS_USER columns that let offline login check a password.
struct OfflineVerifier
{
    QString password; // LOGIN_PASSWORD: "pbkdf2-sha256$<iterations>$<64 hex digits>"
    QString salt; // LOGIN_SALT: 32 hex digits (16 random bytes)
};

// Iterations of a new verifier.
constexpr int OFFLINE_VERIFIER_ITERATIONS = 100000;

// A new verifier of the digest, with a fresh random salt. Empty when no random bytes could be had
// (logged); such a verifier never matches.
OfflineVerifier makeOfflineVerifier(const QString &digest);

enum class OfflineCheck {
    Mismatch, // wrong password, or a stored value that is neither form below
    Match, // the verifier matches
    LegacyMatch, // an old row holding the bare digest matches: it should get a verifier now
};

// Checks a password digest against what a POS_USER row holds. Old rows hold the digest itself in
// LOGIN_PASSWORD (compared exactly); new rows hold a verifier.
OfflineCheck checkOfflinePassword(
    const QString &storedPassword, const QString &storedSalt, const QString &digest);

// Checks a typed password against a POS_USER row, by its digest (passwordDigest). A password with
// characters outside ASCII also matches a verifier that an earlier version made from its UTF-8
// digest; that match, like an old bare digest, is a LegacyMatch: the row should get a verifier of
// the current digest now (makeOfflineVerifier(passwordDigest(password))).
OfflineCheck checkOfflineLogin(
    const QString &storedPassword, const QString &storedSalt, const QString &password);

// A drawn unlock gesture (its digits) as kept in POS_USER's LOCK_SIGN: a salted, slow hash like the
// offline verifier, with its salt in the same text: "pbkdf2-sha256$<iterations>$<salt>$<hash>".
// Empty when no random bytes could be had (logged).
QString makeGestureVerifier(const QString &gesture);
// Whether the gesture matches a LOCK_SIGN text; anything but a verifier (empty, NULL, a gesture in
// the clear) never matches.
bool checkGestureVerifier(const QString &stored, const QString &gesture);
