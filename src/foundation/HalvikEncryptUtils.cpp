/*
 * Enciphers file contents and single text values with OpenSSL. A file's password and random salt
 * give two keys, one for AES-256-CBC and one for an HMAC over everything written before it;
 * reading checks that HMAC before deciphering. Text values use triple DES with a key hashed from
 * the given string, and travel as raw bytes or as hex. The file functions return false and leave
 * the output empty on failure, while the value and hex functions throw EDesError.
 */
#include "HalvikEncryptUtils.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace {

// A file is laid out as magic (4 bytes), salt (16), IV (16), enciphered body, MAC (32). Changing
// any of these makes existing files unreadable.
const QByteArray FileMagic("ZVS1");
constexpr int SaltSize = 16;
constexpr int IvSize = 16;
constexpr int MacSize = 32;
// The count is not stored in the file: with another value the same password gives other keys, and
// existing files fail the MAC check.
constexpr int KdfIterations = 20000;
constexpr int BlockSize = 8;

// Lets RunCipher return early at any step without leaking the context.
struct TCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxFree>;

class TPbkdf2Deriver : public IFileKeyDeriver
{
public:
    bool Derive(const QString &password, const QByteArray &salt, TFileKey &key) const override
    {
        const QByteArray pw = password.toUtf8();
        // One derivation yields 64 bytes: the first 32 become the cipher key, the last 32 the MAC
        // key. The caller's key is filled only on success.
        QByteArray out(64, '\0');
        if (PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                              reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                              KdfIterations, EVP_sha256(), static_cast<int>(out.size()),
                              reinterpret_cast<unsigned char *>(out.data())) != 1)
            return false;
        key.Salt = salt;
        key.EncKey = out.left(32);
        key.MacKey = out.mid(32);
        return true;
    }
};

// OpenSSL reads as many key bytes as the cipher needs, whatever the array's size, so a short key
// must be stopped here.
bool UsableKey(const TFileKey &key)
{
    return key.Salt.size() == SaltSize && key.EncKey.size() == 32 && key.MacKey.size() == 32;
}

// Returns an empty array on failure; callers notice it by comparing the size with MacSize.
QByteArray Hmac(const QByteArray &key, const QByteArray &data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()), mac, &len))
        return {};
    return QByteArray(reinterpret_cast<const char *>(mac), static_cast<int>(len));
}

// Runs one whole buffer through a cipher in either direction. Key and IV lengths are not checked
// and must suit the cipher; an empty IV is passed as null, as ECB takes none. With padding off,
// the input must be whole blocks or the final step fails.
bool RunCipher(const EVP_CIPHER *cipher, bool encrypt, const QByteArray &key, const QByteArray &iv, bool padding,
               const QByteArray &in, QByteArray &out)
{
    TCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                          iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData()),
                          encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    // Leaves room for the padding block; the real length is set at the end. For AES, 20 bytes in
    // reserve 52, and enciphering leaves 32.
    out.resize(in.size() + EVP_CIPHER_CTX_block_size(ctx.get()) + 16);
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len1,
                         reinterpret_cast<const unsigned char *>(in.constData()), static_cast<int>(in.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len1, &len2) != 1)
        return false;
    out.resize(len1 + len2);
    return true;
}

// Triple DES takes three 8-byte keys, so the first 24 of the digest's 32 bytes serve, whatever the
// length of the key text.
QByteArray ValueKeyBytes(const QString &key)
{
    const QByteArray k = key.toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(k.constData()), static_cast<size_t>(k.size()), digest);
    return QByteArray(reinterpret_cast<const char *>(digest), 24);
}

// Accepts both cases and returns -1 for any other character, so callers must test the result
// before using it.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

[[noreturn]] void NotHex()
{
    throw EDesError(QStringLiteral("Error: not a Hex String"));
}

} // namespace

const IFileKeyDeriver &DefaultFileKeyDeriver()
{
    static const TPbkdf2Deriver deriver;
    return deriver;
}

// A new salt for each call means the same password gives different keys each time. Plain and
// cipher must be separate objects, because the output is cleared before the input is read.
bool TDesUtil::EntryptStream(const QByteArray &plain, QByteArray &cipher, const QString &key)
{
    cipher.clear();
    TFileKey fileKey;
    const QByteArray salt = NewSalt();
    return !salt.isEmpty() && DefaultFileKeyDeriver().Derive(key, salt, fileKey) && EntryptStream(plain, cipher, fileKey);
}

// The salt comes from the file itself, so the password alone is enough to derive the same keys
// again.
bool TDesUtil::DecryptStream(QByteArray &plain, const QByteArray &cipher, const QString &key)
{
    plain.clear();
    TFileKey fileKey;
    const QByteArray salt = FileSalt(cipher);
    return !salt.isEmpty() && DefaultFileKeyDeriver().Derive(key, salt, fileKey) && DecryptStream(plain, cipher, fileKey);
}

QByteArray TDesUtil::NewSalt()
{
    QByteArray salt(SaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltSize) != 1)
        return {};
    return salt;
}

// Padded CBC gives at least one 16-byte block even for empty content, so the shortest file is 36 +
// 16 + 32 = 84 bytes. An empty result means the data is not in this format.
QByteArray TDesUtil::FileSalt(const QByteArray &cipher)
{
    const int header = static_cast<int>(FileMagic.size()) + SaltSize + IvSize;
    if (cipher.size() < header + 16 + MacSize || !cipher.startsWith(FileMagic))
        return {};
    return cipher.mid(FileMagic.size(), SaltSize);
}

bool TDesUtil::EntryptStream(const QByteArray &plain, QByteArray &cipher, const TFileKey &key)
{
    cipher.clear();
    if (!UsableKey(key))
        return false;
    // A fresh IV for each call lets one key serve several files without equal contents giving
    // equal bodies.
    QByteArray iv(IvSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), IvSize) != 1)
        return false;
    QByteArray body;
    if (!RunCipher(EVP_aes_256_cbc(), true, key.EncKey, iv, true, plain, body))
        return false;
    // The MAC covers magic, salt and IV as well as the body, so a change in any of them is
    // detected.
    QByteArray out = FileMagic + key.Salt + iv + body;
    const QByteArray mac = Hmac(key.MacKey, out);
    if (mac.size() != MacSize)
        return false;
    cipher = out + mac;
    return true;
}

bool TDesUtil::DecryptStream(QByteArray &plain, const QByteArray &cipher, const TFileKey &key)
{
    plain.clear();
    const int header = static_cast<int>(FileMagic.size()) + SaltSize + IvSize;
    // Also rejects data of another format: FileSalt is then empty and cannot equal a 16-byte salt.
    if (!UsableKey(key) || FileSalt(cipher) != key.Salt)
        return false;
    const QByteArray iv = cipher.mid(FileMagic.size() + SaltSize, IvSize);
    const QByteArray signedPart = cipher.left(cipher.size() - MacSize);
    const QByteArray mac = cipher.right(MacSize);
    const QByteArray expected = Hmac(key.MacKey, signedPart);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a MAC matched.
    if (expected.size() != MacSize || CRYPTO_memcmp(expected.constData(), mac.constData(), MacSize) != 0)
        return false;
    QByteArray out;
    if (!RunCipher(EVP_aes_256_cbc(), false, key.EncKey, iv, true, signedPart.mid(header), out))
        return false;
    plain = out;
    return true;
}

QByteArray DesEncryptStr(const QString &str, const QString &key)
{
    QByteArray bytes = str.toUtf8();
    // Always adds 1 to 8 bytes, each holding the count: 5 bytes get three of value 3, and 8 bytes
    // get a whole block of eights. DesDecryptStr relies on the last byte being padding.
    const int pad = BlockSize - static_cast<int>(bytes.size() % BlockSize);
    bytes.append(QByteArray(pad, static_cast<char>(pad)));
    QByteArray out;
    if (!RunCipher(EVP_des_ede3_ecb(), true, ValueKeyBytes(key), QByteArray(), false, bytes, out))
        throw EDesError(QStringLiteral("Error: the value cannot be enciphered."));
    return out;
}

QString DesDecryptStr(const QByteArray &cipher, const QString &key)
{
    // A trailing incomplete block carries nothing and is ignored.
    const QByteArray whole = cipher.left(cipher.size() - cipher.size() % BlockSize);
    if (whole.isEmpty())
        throw EDesError(QStringLiteral("Error: the enciphered value is empty."));
    QByteArray out;
    if (!RunCipher(EVP_des_ede3_ecb(), false, ValueKeyBytes(key), QByteArray(), false, whole, out))
        throw EDesError(QStringLiteral("Error: the value cannot be deciphered."));
    const int pad = static_cast<unsigned char>(out.back());
    // The range is checked first, so the loop never reads before the start of the buffer.
    bool padOk = pad >= 1 && pad <= BlockSize && pad <= out.size();
    for (int i = 0; padOk && i < pad; ++i)
        padOk = static_cast<unsigned char>(out.at(out.size() - 1 - i)) == pad;
    if (!padOk)
        throw EDesError(QStringLiteral("Error: the enciphered value is damaged."));
    out.chop(pad);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() works lazily; the conversion to QString runs it, so hasError() has to be asked
    // afterwards.
    const QString text = decoder.decode(out);
    if (decoder.hasError())
        throw EDesError(QStringLiteral("Error: the enciphered value is damaged."));
    return text;
}

QString DesEncryptToHex(const QString &str, const QString &key)
{
    return QString::fromLatin1(DesEncryptStr(str, key).toHex().toUpper());
}

QString DesDecryptFromHex(const QString &hexStr, const QString &key)
{
    QByteArray bytes;
    bytes.reserve(hexStr.size() / 2);
    // Two digits make one byte: "4A" gives 4 * 16 + 10 = 74. An odd last digit adds no byte, but
    // must still be hex.
    for (qsizetype i = 0; i + 1 < hexStr.size(); i += 2) {
        const int hi = HexDigit(hexStr.at(i));
        const int lo = HexDigit(hexStr.at(i + 1));
        if (hi < 0 || lo < 0)
            NotHex();
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    if (hexStr.size() % 2 == 1 && HexDigit(hexStr.back()) < 0)
        NotHex();
    return DesDecryptStr(bytes, key);
}

qint64 HexStrToInt(const QString &text)
{
    // Every character is checked before any arithmetic, and a value beyond
    // what a signed 64-bit integer holds counts as not hex: it cannot be the
    // number the text claims.
    for (const QChar c : text)
        if (HexDigit(c) < 0)
            NotHex();
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char('0'))
        ++first;
    const qsizetype digits = text.size() - first;
    // Leading zeros do not count towards the 16 digits. With 16 left, a first digit of 8 or more
    // would set the sign bit: 7FFFFFFFFFFFFFFF passes, 8000000000000000 throws. Empty text gives
    // 0.
    if (digits > 16 || (digits == 16 && HexDigit(text.at(first)) >= 8))
        NotHex();
    quint64 value = 0;
    for (qsizetype i = first; i < text.size(); ++i)
        value = value * 16 + quint64(HexDigit(text.at(i)));
    return qint64(value);
}
