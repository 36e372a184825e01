#pragma once

#include "HalvikOptionBase.h"

#include <QString>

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
 */
class TSecurityOptionBase : public TAppOptionBase
{
public:
    void Open() override;
    void Save() override;

    /** The value enciphered as hexadecimal text, or empty text when that fails. */
    QString EncryptValue(const QString &text) const;
    /** The text back, or empty text for bad hexadecimal or a damaged value. */
    QString DecryptValue(const QString &hexText) const;

protected:
    virtual QString FilePassword() const { return TSecurityKeys::Get().FilePassword; }
    virtual QString ValueKey() const { return TSecurityKeys::Get().ValueKey; }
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
