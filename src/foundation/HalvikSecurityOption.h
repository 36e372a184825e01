#pragma once

#include "HalvikEncryptUtils.h"
#include "HalvikOptionBase.h"

#include <QString>

#include <optional>

/**
 * The two secrets of the secured settings, kept as settings of their own:
 * the file password (44 characters) and the value key (40 characters).
 * Nothing secret is compiled into the program; the first use on a machine
 * draws both from the system's secure random source and stores them in
 * "keys.json" in the config folder, readable by the user alone.
 */
class TSecurityKeys
{
public:
    /** The process-wide keys, read (or made) on first use. */
    static const TSecurityKeys &Get();
    /** Forgets the keys read so far (tests that change the data folder). */
    static void Reset();

    QString FilePassword;
    QString ValueKey;

    static QString GetFileName();
};

/**
 * A settings file enciphered as a whole (see TDesUtil), written readable by
 * the user alone. A file that cannot be deciphered, fails its check or does
 * not parse reads as the defaults; the unreadable file is kept as "<file>.bad".
 *
 * The file key is derived once per object: a file read keeps its salt and key
 * for the saves after it, a new file gets a new salt on its first save, and a
 * changed file password a new salt too. Files stay in TDesUtil's format.
 */
class TSecurityOptionBase : public TAppOptionBase
{
public:
    void Open() override;
    void Save() override;

    /** The derivation of file keys (not owned; nil: the program's). */
    void SetKeyDeriver(const IFileKeyDeriver *ADeriver) { FKeyDeriver = ADeriver; }
    /** Whether the last Open found a file it could not read. */
    bool OpenFoundDamage() const { return FOpenFoundDamage; }
    /** How many keys the program's own derivation has made in this process (each costs
     *  a PBKDF2 run); a file opened again under the salt it was read or written with
     *  reuses the last key of that file instead. */
    static int ProgramKeyDerivations();

    /** The value enciphered as hexadecimal text, or empty text when that fails. */
    QString EncryptValue(const QString &text) const;
    /** The text back, or empty text for bad hexadecimal or a damaged value. */
    QString DecryptValue(const QString &hexText) const;

protected:
    virtual QString FilePassword() const { return TSecurityKeys::Get().FilePassword; }
    virtual QString ValueKey() const { return TSecurityKeys::Get().ValueKey; }
    /** True: a file that cannot be read stays as it is until the next save
     *  (the defaults are kept in memory only); false: the defaults replace it at once. */
    virtual bool KeepsDamagedFileUntilSave() const { return false; }

private:
    const IFileKeyDeriver &Deriver() const { return FKeyDeriver ? *FKeyDeriver : DefaultFileKeyDeriver(); }
    /** The key for this salt and the current file password, derived only when the one kept is not it. */
    const TFileKey *KeyFor(const QString &APassword, const QByteArray &ASalt, TFileKey &AScratch) const;

    const IFileKeyDeriver *FKeyDeriver = nullptr;
    std::optional<TFileKey> FFileKey;
    QString FFileKeyPassword;
    bool FOpenFoundDamage = false;
};

/**
 * Secrets of the program other than the user profile (the proxy password,
 * later stored passwords and tokens): "secrets.zvs" in the config folder.
 */
class TZvSecretStore : public TSecurityOptionBase
{
public:
    QString GetFileName() const override;
    QString GetDefault() const override { return QStringLiteral("{}"); }

    QString ReadSecret(const QString &name) const;
    /** Stores the value and saves the file when it changed; an empty value removes it. */
    void WriteSecret(const QString &name, const QString &value);
};
