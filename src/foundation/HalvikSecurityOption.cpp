/*
 * Reads and writes settings files enciphered as a whole, and keeps the two texts they depend on in
 * a JSON file of their own. Open takes the salt from the file and asks KeyFor for a key, which
 * comes from the object, then from a process-wide slot, then from a new derivation. A key that
 * deciphered the file stays in the object, so that Save can encipher again without deriving.
 * Damaged input ends in the defaults, and failures while saving are swallowed. The secret store at
 * the end is such a file holding named texts.
 */
#include "HalvikSecurityOption.h"

#include "HalvikEncryptUtils.h"
#include "HalvikSystemUtils.h"
#include "UZorvDataDirs.h"

#include <QFile>
#include <QJsonDocument>

#include <openssl/rand.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

std::optional<TSecurityKeys> &CachedKeys()
{
    static std::optional<TSecurityKeys> keys;
    return keys;
}

/** The last key the program's own derivation gave for a settings file: a file opened again
 *  by another object of its kind (the secrets are read at start and written by each save
 *  of the options) needs no new derivation, which costs as much as a start-up's paint. */
struct TRememberedKey {
    QString FileName;
    QString Password;
    TFileKey Key;
};

// Guards the slot of RememberedKey, which objects on different threads may share. RememberKey and
// RecallKey take it themselves, so neither may be called with it held.
std::mutex &RememberedKeyLock()
{
    static std::mutex lock;
    return lock;
}

// One slot for the whole process: remembering the key of a second file drops that of the first, so
// two files opened in turn derive each time.
std::optional<TRememberedKey> &RememberedKey()
{
    static std::optional<TRememberedKey> key;
    return key;
}

std::atomic<int> &ProgramDerivations()
{
    static std::atomic<int> count{0};
    return count;
}

/** The program's own derivation, counted. */
bool DeriveKey(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey)
{
    // Counted before the call, so a derivation that fails counts too.
    ++ProgramDerivations();
    return DefaultFileKeyDeriver().Derive(APassword, ASalt, AKey);
}

void RememberKey(const QString &AFileName, const QString &APassword, const TFileKey &AKey)
{
    const std::lock_guard<std::mutex> guard(RememberedKeyLock());
    RememberedKey() = TRememberedKey{AFileName, APassword, AKey};
}

bool RecallKey(const QString &AFileName, const QString &APassword, const QByteArray &ASalt, TFileKey &AKey)
{
    const std::lock_guard<std::mutex> guard(RememberedKeyLock());
    const std::optional<TRememberedKey> &k = RememberedKey();
    // All three must match. The salt matters because a file rewritten under a new salt needs
    // another key, even with the same name and password.
    if (!k || k->FileName != AFileName || k->Password != APassword || k->Key.Salt != ASalt)
        return false;
    // Copied while the lock is held, so the caller's key doesn't change when another file takes
    // the slot.
    AKey = k->Key;
    return true;
}

QString RandomKeyText(int length)
{
    // Base64 of random bytes: 3 bytes give 4 characters.
    QByteArray bytes((length * 3 + 3) / 4, '\0');
    // For 44 characters (44 * 3 + 3) / 4 gives 33 bytes, for 40 it gives 30. Both divide by 3, so
    // the Base64 text has exactly the wanted length and no "=" padding. Without random bytes the
    // result is empty, which TSecurityKeys::Get treats as an unusable key.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), static_cast<int>(bytes.size())) != 1)
        return QString();
    return QString::fromLatin1(bytes.toBase64()).left(length);
}

class TKeyFile : public TAppOptionBase
{
public:
    QString GetFileName() const override { return TSecurityKeys::GetFileName(); }
    QString GetDefault() const override
    {
        // Not a constant: each call draws a new pair, so the text can't be asked for again to find
        // out which keys were stored.
        QJsonObject o;
        o.insert(QStringLiteral("FilePassword"), RandomKeyText(44));
        o.insert(QStringLiteral("ValueKey"), RandomKeyText(40));
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
    }
    void Save() override
    {
        try {
            WriteFileAtomic(GetFileName(), QJsonDocument(FData).toJson(QJsonDocument::Indented), true);
        } catch (...) {
        }
    }
};

} // namespace

QString TSecurityKeys::GetFileName()
{
    return GetConfigDir() + QStringLiteral("/keys.json");
}

const TSecurityKeys &TSecurityKeys::Get()
{
    // The result refers into this cache. Reset destroys the cached value, so a reference obtained
    // before it must not be used afterwards.
    auto &cached = CachedKeys();
    if (!cached) {
        auto file = TAppOptionBase::Create<TKeyFile>();
        TSecurityKeys keys;
        keys.FilePassword = JsonGet(file->Data(), QStringLiteral("FilePassword")).toString();
        keys.ValueKey = JsonGet(file->Data(), QStringLiteral("ValueKey")).toString();
        if (keys.FilePassword.isEmpty() || keys.ValueKey.isEmpty()) {
            // A key file without usable keys is kept aside and replaced by new keys.
            file->RestoreDefault();
            keys.FilePassword = JsonGet(file->Data(), QStringLiteral("FilePassword")).toString();
            keys.ValueKey = JsonGet(file->Data(), QStringLiteral("ValueKey")).toString();
        }
        cached = keys;
    }
    return *cached;
}

void TSecurityKeys::Reset()
{
    CachedKeys().reset();
}

// ---------------------------------------------------------------------------

const TFileKey *TSecurityOptionBase::KeyFor(const QString &APassword, const QByteArray &ASalt, TFileKey &AScratch) const
{
    // The result points either to the object's own key or to AScratch, so AScratch must outlive
    // its use. Open compares the pointer with its scratch key to see whether the key is new to the
    // object.
    if (FFileKey && FFileKey->Salt == ASalt && FFileKeyPassword == APassword)
        return &*FFileKey;
    // A derivation given by the caller is its own (and counted): only the program's is recalled.
    if (FKeyDeriver)
        return FKeyDeriver->Derive(APassword, ASalt, AScratch) ? &AScratch : nullptr;
    const QString file = GetFileName();
    if (RecallKey(file, APassword, ASalt, AScratch))
        return &AScratch;
    if (!DeriveKey(APassword, ASalt, AScratch))
        return nullptr;
    // Remembered before the file is known to decipher: the key follows from password and salt
    // alone, whatever the content turns out to be.
    RememberKey(file, APassword, AScratch);
    return &AScratch;
}

int TSecurityOptionBase::ProgramKeyDerivations() { return ProgramDerivations(); }

void TSecurityOptionBase::Open()
{
    FOpenFoundDamage = false;
    try {
        QFile file(GetFileName());
        // A missing file is no damage: the defaults are restored and the flag stays false.
        if (!file.exists()) {
            RestoreDefault();
            return;
        }
        const QString password = FilePassword();
        QByteArray cipher;
        QByteArray plain;
        QJsonObject object;
        // Declared outside the read block because key may point to it until the end of the
        // function.
        TFileKey derived;
        const TFileKey *key = nullptr;
        const bool read = file.open(QIODevice::ReadOnly);
        if (read) {
            cipher = file.readAll();
            const QByteArray salt = TDesUtil::FileSalt(cipher);
            // Without a salt no derivation is run; key stays null and the file counts as damaged,
            // as does one that can't be opened.
            if (!salt.isEmpty())
                key = KeyFor(password, salt, derived);
        }
        file.close();
        // The order matters: each step needs the result of the one before. FData is set only after
        // all three succeed, so half-read content never reaches it.
        if (!key || !TDesUtil::DecryptStream(plain, cipher, *key) || !ParseSettings(plain, object)) {
            FOpenFoundDamage = true;
            KeepDamagedFile();
            if (KeepsDamagedFileUntilSave())
                LoadDefaults();
            else
                RestoreDefault();
            return;
        }
        // The key proved right for this file: later saves reuse it with its salt.
        if (key == &derived) {
            FFileKey = derived;
            FFileKeyPassword = password;
        }
        FData = object;
        FHasData = true;
    } catch (...) {
        RestoreDefault();
    }
}

void TSecurityOptionBase::Save()
{
    try {
        const QString password = FilePassword();
        // Only a first save without a key, or a changed password, draws a new salt and pays for a
        // derivation. Failure there returns before the file is touched.
        if (!FFileKey || FFileKeyPassword != password) {
            TFileKey derived;
            const QByteArray salt = TDesUtil::NewSalt();
            if (salt.isEmpty() || !(FKeyDeriver ? FKeyDeriver->Derive(password, salt, derived)
                                                : DeriveKey(password, salt, derived)))
                return;
            FFileKey = derived;
            FFileKeyPassword = password;
            // Lets another object open the file just written without deriving. A caller's own
            // derivation stays out of the shared slot.
            if (!FKeyDeriver)
                RememberKey(GetFileName(), password, derived);
        }
        QByteArray cipher;
        if (!TDesUtil::EntryptStream(QJsonDocument(FData).toJson(QJsonDocument::Indented), cipher, *FFileKey))
            return;
        WriteFileAtomic(GetFileName(), cipher, true);
    } catch (...) {
    }
}

QString TSecurityOptionBase::EncryptValue(const QString &text) const
{
    try {
        // Any exception becomes empty text, so callers need no handler but can't tell a failure
        // from an empty result. DecryptValue works the same way.
        return DesEncryptToHex(text, ValueKey());
    } catch (...) {
        return QString();
    }
}

QString TSecurityOptionBase::DecryptValue(const QString &hexText) const
{
    try {
        return DesDecryptFromHex(hexText, ValueKey());
    } catch (...) {
        return QString();
    }
}

// ---------------------------------------------------------------------------

QString TZvSecretStore::GetFileName() const
{
    return GetConfigDir() + QStringLiteral("/secrets.zvs");
}

QString TZvSecretStore::ReadSecret(const QString &name) const
{
    return JsonGet(FData, name).toString();
}

void TZvSecretStore::WriteSecret(const QString &name, const QString &value)
{
    // Skips the enciphering and the write when nothing would change. Writing empty text to a name
    // that isn't stored ends here too.
    if (ReadSecret(name) == value && (value.isEmpty() || JsonHas(FData, name)))
        return;
    if (value.isEmpty())
        FData.remove(JsonFindKey(FData, name));
    else
        JsonPut(FData, name, value);
    Save();
}
