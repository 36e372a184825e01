// The options and secured-settings readers, the ini and language-table
// readers, and the hex and value-cipher helpers.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <foundation/HalvikEncryptUtils.h>
#include <foundation/HalvikFileReader.h>
#include <foundation/HalvikMemIniFile.h>
#include <foundation/HalvikSecurityOption.h>
#include <foundation/UZorvaneOptions.h>

#include <QBuffer>
#include <QFile>

using namespace zvfuzz;

namespace {

/** Secured settings in a scratch file with fixed keys: the keys file is not
 *  what is fuzzed here. */
class TFuzzSecured : public TSecurityOptionBase
{
public:
    explicit TFuzzSecured(QString file)
        : FFile(std::move(file))
    {
    }
    QString GetFileName() const override { return FFile; }
    QString GetDefault() const override { return QStringLiteral("{\"a\":1}"); }
    QString FilePassword() const override { return QStringLiteral("fuzz file password"); }
    QString ValueKey() const override { return QStringLiteral("fuzz value key"); }
    using TSecurityOptionBase::FilePassword;

private:
    QString FFile;
};

/** What an ini file reads as: every section with its lines. */
QStringList IniView(const TMemoryIniFile &ini)
{
    QStringList view, sections;
    ini.ReadSections(sections);
    for (const QString &s : std::as_const(sections)) {
        QStringList values;
        ini.ReadSectionValues(s, values);
        view << QLatin1Char('[') + s + QLatin1Char(']') << values;
    }
    return view;
}

} // namespace

int ZvFuzz_options(const uint8_t *data, size_t size)
{
    SetUp();
    const QString root = Scratch(QStringLiteral("options"));
    const QString path = root + QStringLiteral("/options2.zvo");
    WriteFile(path, Bytes(data, size));
    std::unique_ptr<TAppOption> options = LoadAppOptionFile(path);
    if (!options)
        return 0;
    // What is saved reads back as the same options.
    const QByteArray json = options->ToJson();
    const QString again = root + QStringLiteral("/again.zvo");
    Check(options->SaveToFile(again), "options save");
    std::unique_ptr<TAppOption> back = LoadAppOptionFile(again);
    Check(back != nullptr, "saved options read back");
    Check(back->ToJson() == json, "options round-trip");
    return 0;
}

int ZvFuzz_secured_settings(const uint8_t *data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    const QString root = Scratch(QStringLiteral("secured"));
    const QString path = root + QStringLiteral("/settings.zvs");
    // Bit 0 of the first byte says whether the rest is the file as it is
    // (reaching the cipher's checks) or settings text to encipher first
    // (reaching the parser); bit 1 adds a save and a second read. Every
    // encipherment derives its keys anew, which is slow on purpose, so each
    // input pays for only what it asks.
    const QByteArray rest = Bytes(data + 1, size - 1);
    if (data[0] & 1) {
        QByteArray cipher;
        Check(TDesUtil::EntryptStream(rest, cipher, QStringLiteral("fuzz file password")), "enciphering works");
        WriteFile(path, cipher);
    } else {
        WriteFile(path, rest);
    }
    auto settings = TAppOptionBase::Create<TFuzzSecured>(path);
    Check(settings->HasData(), "secured settings always have data");
    if (data[0] & 2) {
        settings->Save();
        auto back = TAppOptionBase::Create<TFuzzSecured>(path);
        Check(back->Data() == settings->Data(), "secured settings round-trip");
    }
    // A value as stored text: hexadecimal that may or may not decipher.
    const QString text = QString::fromUtf8(rest);
    settings->DecryptValue(text);
    Check(settings->DecryptValue(settings->EncryptValue(text)) == text, "a value round-trips");
    return 0;
}

int ZvFuzz_ini(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    TMemoryIniFile ini;
    try {
        ini.LoadFromStream(in);
    } catch (const EZvException &) {
        return 0;
    }
    const QStringList view = IniView(ini);
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString &s : std::as_const(sections)) {
        QStringList keys;
        ini.ReadSection(s, keys);
        for (const QString &k : std::as_const(keys)) {
            ini.ReadInteger(s, k, 0);
            ini.ReadBool(s, k, false);
            ini.ReadFloat(s, k, 0);
            ini.ReadTime(s, k, QTime());
        }
        ini.ReadSubSections(s, keys, true);
    }
    // What is saved reads back the same.
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    ini.SaveToStream(out);
    out.seek(0);
    TMemoryIniFile back;
    back.LoadFromStream(out);
    Check(IniView(back) == view, "an ini file round-trips");
    return 0;
}

int ZvFuzz_language_table(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray input = Bytes(data, size);
    for (QStringConverter::Encoding encoding : {QStringConverter::Utf8, QStringConverter::Latin1}) {
        TPropertyFileReader reader;
        reader.SetDefaultEncoding(encoding);
        try {
            reader.LoadFromBytes(input);
        } catch (const EZvException &) {
            continue;
        }
        for (int i = 0; i < reader.Count(); ++i) {
            const QString name = reader.Names(i);
            Check(reader.Contains(name), "a listed key is found");
            reader.Values(name);
        }
    }
    return 0;
}

int ZvFuzz_hex_cipher(const uint8_t *data, size_t size)
{
    SetUp();
    const QString text = QString::fromUtf8(Bytes(data, size));
    try {
        const qint64 value = HexStrToInt(text);
        // The value is what the digits say.
        QString digits = text.toLower();
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        Check(value >= 0, "a hex value is not negative");
        Check(value == 0 ? digits.isEmpty() : QString::number(value, 16) == digits, "a hex value matches its text");
    } catch (const EDesError &) {
    }
    const QString key = QStringLiteral("fuzz value key");
    try {
        DesDecryptFromHex(text, key);
    } catch (const EDesError &) {
    }
    try {
        DesDecryptStr(Bytes(data, size), key);
    } catch (const EDesError &) {
    }
    Check(DesDecryptFromHex(DesEncryptToHex(text, key), key) == text, "a value round-trips through hex");
    return 0;
}
