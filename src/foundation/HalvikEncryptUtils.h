#pragma once

#include "HalvikError.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

/**
 * Ciphers for settings that must not lie on disk readable.
 *
 * Whole files: AES-256-CBC with a key and a MAC key derived from the password
 * (PBKDF2-HMAC-SHA256 over a random salt), a random IV, and an HMAC-SHA256
 * over everything, checked before anything is deciphered, so a truncated or
 * altered file is refused rather than half read.
 *
 * Single values: the UTF-8 bytes of the text in 8-byte blocks (Triple DES,
 * key derived from the whole value key), padded with n bytes of value n
 * (a full block when the length is a multiple of 8) and checked on reading,
 * written as upper-case hexadecimal. Any text round-trips, whatever its characters.
 */
/**
 * The keys one password gives over one salt. Deriving them is slow on purpose,
 * so a file saved again and again keeps its salt and these keys in memory and
 * pays for the derivation once; each save still draws a new IV.
 */
struct TFileKey {
    QByteArray Salt;
    QByteArray EncKey;
    QByteArray MacKey;
};

/** Turns a password and a salt into a file key (PBKDF2 for the program). */
class IFileKeyDeriver
{
public:
    virtual ~IFileKeyDeriver() = default;
    /** False (AKey untouched) when the derivation fails. */
    virtual bool Derive(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey) const = 0;
};

/** PBKDF2-HMAC-SHA256, the derivation every enciphered file uses. */
const IFileKeyDeriver &DefaultFileKeyDeriver();

class TDesUtil
{
public:
    /** Enciphers plain into cipher; false (cipher cleared) when anything fails. */
    static bool EntryptStream(const QByteArray &plain, QByteArray &cipher, const QString &key);
    /** Deciphers cipher into plain; false (plain cleared) for a wrong key, a
     *  damaged or tampered file. */
    static bool DecryptStream(QByteArray &plain, const QByteArray &cipher, const QString &key);

    /** A new random salt for a file key; empty when the random source fails. */
    static QByteArray NewSalt();
    /** The salt a stored file was enciphered with; empty when it is no enciphered file. */
    static QByteArray FileSalt(const QByteArray &cipher);
    /** As EntryptStream, with keys derived before: the file carries the key's salt. */
    static bool EntryptStream(const QByteArray &plain, QByteArray &cipher, const TFileKey &key);
    /** As DecryptStream, with keys derived before over the file's salt (FileSalt). */
    static bool DecryptStream(QByteArray &plain, const QByteArray &cipher, const TFileKey &key);
};

/** Raised by the value cipher for bad input. */
class EDesError : public EZvException
{
public:
    using EZvException::EZvException;
};

/** Cipher bytes of the text's UTF-8 bytes (a multiple of 8 bytes long). */
QByteArray DesEncryptStr(const QString &str, const QString &key);
/** The text back; raises EDesError for a bad length, padding or UTF-8. */
QString DesDecryptStr(const QByteArray &cipher, const QString &key);
/** DesEncryptStr as two upper-case hexadecimal digits per byte. */
QString DesEncryptToHex(const QString &str, const QString &key);
/** Pairs of hexadecimal digits (either case; a trailing odd digit ignored),
 *  then DesDecryptStr. Raises "Error: not a Hex String" for other characters. */
QString DesDecryptFromHex(const QString &hexStr, const QString &key);
/** The value of a hexadecimal text; empty gives 0; raises EDesError
 *  "Error: not a Hex String" for any other character. */
qint64 HexStrToInt(const QString &text);
