/*
 * Tests the settings files, plain and encrypted, and the two ciphers beneath them. The fixture
 * tests create a settings object, change its JSON data, save it, and then create a second object
 * on the same path to see what really reached the disk. Damaged files must fall back to defaults
 * while their bytes are kept in a ".bad" file beside them. The later tests count key derivations,
 * because a key is reused as long as the salt and the password stay the same. Those counters and
 * the security keys are shared by the whole process, so tests compare differences or reset them.
 */
#include "OptionTestSupport.h"

#include <foundation/HalvikEncryptUtils.h>
#include <foundation/HalvikSecurityOption.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFileInfo>

#include <limits>

#include <sys/stat.h>

namespace {

// Plain settings whose path the test chooses. This lets one test open the same file twice or point
// at a place that cannot be written.
class TSampleSettings : public TAppOptionBase
{
public:
    explicit TSampleSettings(QString fileName) : FFileName(std::move(fileName)) {}
    QString GetFileName() const override { return FFileName; }
    QString GetDefault() const override { return QStringLiteral("{\"Name\":\"default\",\"Count\":1}"); }

private:
    QString FFileName;
};

// Encrypted settings at one fixed path below the configuration folder. Any two objects of this
// class therefore work on the same file, which the tests use to read back what another object
// saved.
class TSampleSecured : public TSecurityOptionBase
{
public:
    QString GetFileName() const override { return GetConfigDir() + QStringLiteral("/profile.zvs"); }
    QString GetDefault() const override { return QStringLiteral("{\"User\":\"\"}"); }
};

// Gives the permission bits of a file, without the file type bits that st_mode also holds. A file
// that cannot be examined gives 0, so a missing file fails a comparison with 0600 instead of
// passing unnoticed.
unsigned FileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

} // namespace

// Adds nothing to the base fixture. It only gives these tests a suite name of their own.
class SettingsFiles : public TOptionFolderTest
{
};

TEST_F(SettingsFiles, MissingFileGivesDefaultsWrittenIntoANewFolder)
{
    // Neither "a" nor "b" is created here, so writing the defaults has to create both folders.
    const QString file = Path(QStringLiteral("a/b/settings.json"));
    auto settings = TAppOptionBase::Create<TSampleSettings>(file);
    // JsonGet finds the member "Name" although it is asked for "name".
    EXPECT_EQ(JsonGet(settings->Data(), QStringLiteral("name")).toString(), QStringLiteral("default"));
    ASSERT_TRUE(QFileInfo::exists(file));

    JsonPut(settings->Data(), QStringLiteral("NAME"), QStringLiteral("changed"));
    settings->Save();
    auto again = TAppOptionBase::Create<TSampleSettings>(file);
    // QJsonObject's own value() is case-sensitive, so this shows that the change landed under
    // "Name" and not under a second key.
    EXPECT_EQ(again->Data().value(QStringLiteral("Name")).toString(), QStringLiteral("changed"));
    EXPECT_FALSE(again->Data().contains(QStringLiteral("NAME"))) << "a write keeps the stored spelling";
}

TEST_F(SettingsFiles, UnreadableTextIsReplacedByDefaultsAndKeptAside)
{
    const QString file = Path(QStringLiteral("settings.json"));
    // Three ways of being unreadable: text that does not parse, valid JSON whose root is no
    // object, and an empty file. All use the same path, so each pass must also replace the ".bad"
    // file left by the one before.
    for (const QByteArray &content : {QByteArray("not json"), QByteArray("[1]"), QByteArray("")}) {
        WriteFile(file, content);
        auto settings = TAppOptionBase::Create<TSampleSettings>(file);
        EXPECT_EQ(settings->Data().value(QStringLiteral("Count")).toInt(), 1) << content.constData();
        EXPECT_EQ(ReadFile(file + QStringLiteral(".bad")), content);
        EXPECT_EQ(FileMode(file + QStringLiteral(".bad")), 0600u) << "kept aside for its owner alone";
        // The settings file itself is rewritten with the defaults, so the next start finds a
        // readable file.
        EXPECT_TRUE(ReadFile(file).contains("default"));
    }
}

TEST_F(SettingsFiles, OtherEncodingsAreRead)
{
    const QString file = Path(QStringLiteral("settings.json"));
    QString text = QString::fromUtf8("{\"Name\":\"\xE4\xB8\xAD\"}");
    // The UTF-16 form starts with its byte order mark, and every code unit takes two bytes, hence
    // the doubled size below. UTF-8 is tried both with and without its mark.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    for (const QByteArray &bytes : {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text.toUtf8(), utf16}) {
        WriteFile(file, bytes);
        auto settings = TAppOptionBase::Create<TSampleSettings>(file);
        EXPECT_EQ(settings->Data().value(QStringLiteral("Name")).toString(), QString::fromUtf8("\xE4\xB8\xAD"));
    }
}

TEST_F(SettingsFiles, UnwritableLocationKeepsDefaultsInMemory)
{
    // A regular file stands where the parent folder should be. Creating the folder then fails for
    // every user, even one whom permission bits would not stop.
    const QString blocker = Path(QStringLiteral("blocker"));
    WriteFile(blocker, "a file where a folder should be");
    std::unique_ptr<TSampleSettings> settings;
    ASSERT_NO_THROW(settings = TAppOptionBase::Create<TSampleSettings>(blocker + QStringLiteral("/settings.json")));
    EXPECT_EQ(settings->Data().value(QStringLiteral("Name")).toString(), QStringLiteral("default"));
    // Saving must stay silent too. The program goes on with the values it holds in memory.
    EXPECT_NO_THROW(settings->Save());
}

TEST_F(SettingsFiles, SecuredFileRoundTripsAndIsPrivate)
{
    auto secured = TAppOptionBase::Create<TSampleSecured>();
    JsonPut(secured->Data(), QStringLiteral("User"), QString::fromUtf8("\xE5\xBC\xA0\xE4\xB8\x89 alice"));
    secured->Save();

    // The raw bytes are searched for the member name as well as the value, since a readable key
    // would already show that the JSON was stored in the clear.
    const QByteArray raw = ReadFile(secured->GetFileName());
    EXPECT_FALSE(raw.contains("alice"));
    EXPECT_FALSE(raw.contains("User"));
    EXPECT_EQ(FileMode(secured->GetFileName()), 0600u);
    // The key file needs the same protection, because whoever reads it can decrypt the settings.
    EXPECT_EQ(FileMode(TSecurityKeys::GetFileName()), 0600u);

    auto back = TAppOptionBase::Create<TSampleSecured>();
    EXPECT_EQ(back->Data().value(QStringLiteral("User")).toString(), QString::fromUtf8("\xE5\xBC\xA0\xE4\xB8\x89 alice"));
}

TEST_F(SettingsFiles, TamperedOrTruncatedSecuredFilesReadAsDefaults)
{
    auto secured = TAppOptionBase::Create<TSampleSecured>();
    JsonPut(secured->Data(), QStringLiteral("User"), QStringLiteral("alice"));
    secured->Save();
    // The intact bytes are the base for each damaged variant, so every case differs from a good
    // file in one known way.
    const QByteArray good = ReadFile(secured->GetFileName());

    QByteArray flipped = good;
    // Changes a single bit in the middle of the file.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray flippedMac = good;
    // Changes a single bit of the last byte, so that damage at the very end is noticed as well.
    flippedMac[flippedMac.size() - 1] = static_cast<char>(flippedMac[flippedMac.size() - 1] ^ 0x80);
    // Besides the two flipped files there is one cut short by a single byte, one cut to 40 bytes,
    // plain JSON where encrypted data belongs, and an empty file.
    const QByteArray cases[] = {good.left(good.size() - 1), good.left(40), flipped, flippedMac, QByteArray("{}"),
                                QByteArray()};
    for (const QByteArray &damaged : cases) {
        WriteFile(secured->GetFileName(), damaged);
        // Opens the file to group and others on purpose. The 0600 expected of the ".bad" file
        // below must then come from setting it aside, not from the mode the damaged file already
        // had.
        QFile::setPermissions(secured->GetFileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto back = TAppOptionBase::Create<TSampleSecured>();
        EXPECT_EQ(back->Data().value(QStringLiteral("User")).toString(), QString()) << damaged.size();
        // The copy must hold the damaged bytes unchanged, so nothing is lost when the defaults
        // take over.
        EXPECT_EQ(ReadFile(secured->GetFileName() + QStringLiteral(".bad")), damaged);
        EXPECT_EQ(FileMode(secured->GetFileName() + QStringLiteral(".bad")), 0600u) << damaged.size();
    }
}

namespace {

/** A secured file whose password the test changes, with its derivations counted. */
class TRekeyedSecured : public TSecurityOptionBase, public IFileKeyDeriver
{
public:
    // The object registers itself as its key deriver, so the derivations made for this file pass
    // through Derive below and are counted.
    TRekeyedSecured() { SetKeyDeriver(this); }
    QString GetFileName() const override { return GetConfigDir() + QStringLiteral("/rekeyed.zvs"); }
    QString GetDefault() const override { return QStringLiteral("{\"User\":\"\"}"); }
    QString FilePassword() const override { return Password; }
    // Counts the call and leaves the work to the default deriver. The keys are thus the usual
    // ones, and TDesUtil can read the file from the password alone.
    bool Derive(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey) const override
    {
        ++Derivations;
        return DefaultFileKeyDeriver().Derive(APassword, ASalt, AKey);
    }
    QString Password = QStringLiteral("first password");
    // Mutable because Derive is const but still has to count.
    mutable int Derivations = 0;
};

} // namespace

TEST_F(SettingsFiles, ASecuredFileKeepsItsSaltUntilItsPasswordChanges)
{
    auto secured = TAppOptionBase::Create<TRekeyedSecured>();
    JsonPut(secured->Data(), QStringLiteral("User"), QStringLiteral("alice"));
    secured->Save();
    const QByteArray first = ReadFile(secured->GetFileName());
    secured->Save();
    // One derivation covers the creation and both saves, since the password did not change in
    // between.
    EXPECT_EQ(secured->Derivations, 1);
    // The whole files are not compared. What has to stay is the salt, because the kept key belongs
    // to it.
    EXPECT_EQ(TDesUtil::FileSalt(ReadFile(secured->GetFileName())), TDesUtil::FileSalt(first));

    secured->Password = QStringLiteral("second password");
    secured->Save();
    const QByteArray second = ReadFile(secured->GetFileName());
    EXPECT_EQ(secured->Derivations, 2) << "a changed password derives anew";
    EXPECT_NE(TDesUtil::FileSalt(second), TDesUtil::FileSalt(first)) << "and over a new salt";
    QByteArray plain;
    // Decrypting from the bytes and a password, without the settings object, proves that the new
    // password really protects the file and that the old one no longer does.
    EXPECT_FALSE(TDesUtil::DecryptStream(plain, second, QStringLiteral("first password")));
    EXPECT_TRUE(TDesUtil::DecryptStream(plain, second, QStringLiteral("second password")));

    // Read with the old password, the file is refused, not read with the key kept.
    secured->Password = QStringLiteral("first password");
    // At this point the object still holds the key from its last save. If Open used that key
    // without looking at the password, the file would be read and the check below would fail.
    secured->Open();
    EXPECT_TRUE(secured->OpenFoundDamage());
    EXPECT_EQ(secured->Data().value(QStringLiteral("User")).toString(), QString());
}

TEST_F(SettingsFiles, AFileOpenedAgainReusesTheKeyOfItsSalt)
{
    // The counter is static and other tests raise it too, so only the difference from this
    // starting value means anything.
    const int before = TSecurityOptionBase::ProgramKeyDerivations();
    auto first = TAppOptionBase::Create<TSampleSecured>(); // a new file: written under a new salt
    JsonPut(first->Data(), QStringLiteral("User"), QStringLiteral("alice"));
    first->Save();
    // Creating the file and saving it again cost one derivation together.
    EXPECT_EQ(TSecurityOptionBase::ProgramKeyDerivations(), before + 1);

    // Another object of the same file, as each save of the options opens the secrets again.
    auto second = TAppOptionBase::Create<TSampleSecured>();
    EXPECT_FALSE(second->OpenFoundDamage());
    EXPECT_EQ(second->Data().value(QStringLiteral("User")).toString(), QStringLiteral("alice"));
    EXPECT_EQ(TSecurityOptionBase::ProgramKeyDerivations(), before + 1) << "the key of this salt is known";

    // A file of another salt (written anew by someone else) is derived for, and then read.
    const QByteArray salt = TDesUtil::FileSalt(ReadFile(first->GetFileName()));
    QByteArray cipher;
    // Encrypting with a password and not with a ready key draws a new salt, which the next line
    // confirms.
    ASSERT_TRUE(TDesUtil::EntryptStream(R"({"User":"bob"})", cipher, TSecurityKeys::Get().FilePassword));
    ASSERT_NE(TDesUtil::FileSalt(cipher), salt);
    {
        // The inner block closes the file, and so flushes it, before the third object opens it.
        QFile f(first->GetFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cipher), cipher.size());
    }
    auto third = TAppOptionBase::Create<TSampleSecured>();
    EXPECT_EQ(third->Data().value(QStringLiteral("User")).toString(), QStringLiteral("bob"));
    // The two counted derivations belong to the first file's salt and to the replaced file's salt.
    // The key made inside EntryptStream above is not counted here.
    EXPECT_EQ(TSecurityOptionBase::ProgramKeyDerivations(), before + 2);
}

TEST(FileCipher, AKeyDerivedBeforeReadsOnlyFilesOfItsSalt)
{
    TFileKey key;
    // The key is bound to the salt it was derived over. The cipher text made with it carries that
    // salt, so a reader who has just the password can derive the same key again.
    ASSERT_TRUE(DefaultFileKeyDeriver().Derive(QStringLiteral("pw"), TDesUtil::NewSalt(), key));
    QByteArray cipher;
    ASSERT_TRUE(TDesUtil::EntryptStream("plain bytes", cipher, key));
    QByteArray plain;
    EXPECT_TRUE(TDesUtil::DecryptStream(plain, cipher, QStringLiteral("pw"))) << "the password alone reads it";
    EXPECT_EQ(plain, QByteArray("plain bytes"));
    QByteArray other;
    ASSERT_TRUE(TDesUtil::EntryptStream("plain bytes", other, QStringLiteral("pw")));
    // Both files use the password "pw", but a ready key fits one salt only, so it is refused for
    // the second file.
    EXPECT_FALSE(TDesUtil::DecryptStream(plain, other, key)) << "another salt";
    // The buffer still held the text of the successful read. A failed one must empty it, so that
    // old bytes are not taken for a result.
    EXPECT_TRUE(plain.isEmpty());
    // Data too short to hold a whole salt gives an empty one, not a partial one.
    EXPECT_TRUE(TDesUtil::FileSalt(QByteArray("ZVS1short")).isEmpty());
}

TEST_F(SettingsFiles, AnotherMachinesKeysCannotReadTheFile)
{
    auto secured = TAppOptionBase::Create<TSampleSecured>();
    JsonPut(secured->Data(), QStringLiteral("User"), QStringLiteral("alice"));
    secured->Save();
    // Kept as a copy, because the keys are replaced further down and the old password is needed
    // for the comparison.
    const QString keys = TSecurityKeys::Get().FilePassword;
    EXPECT_EQ(keys.size(), 44);
    EXPECT_EQ(TSecurityKeys::Get().ValueKey.size(), 40);

    // Removing the file and resetting the keys belong together: the next Get must find the old
    // keys neither on disk nor in memory. The secured file stays, now encrypted under a password
    // nobody holds.
    QFile::remove(TSecurityKeys::GetFileName());
    TSecurityKeys::Reset();
    EXPECT_NE(TSecurityKeys::Get().FilePassword, keys) << "new keys are drawn at random";
    auto back = TAppOptionBase::Create<TSampleSecured>();
    EXPECT_EQ(back->Data().value(QStringLiteral("User")).toString(), QString());
}

TEST(ValueCipher, RoundTripsAnyText)
{
    const QString key = QStringLiteral("0123456789012345678901234567890123456789");
    // The list holds an empty text, one of exactly eight characters, text outside ASCII, and a
    // long one. Those ending in a control character or NUL matter most, because decryption must
    // not mistake their last characters for padding and strip them.
    const QString cases[] = {
        QString(),
        QStringLiteral("12345678"),
        QStringLiteral("password"),
        QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAF\x86\xE7\xA0\x81"),
        QString::fromUtf8("\xC3\xA9t\xC3\xA9"),
        QString(QChar(0x08)) + QStringLiteral("ends in control") + QChar(0x01),
        QStringLiteral("nul at end") + QChar(0),
        QString(1000, QLatin1Char('x')),
    };
    for (const QString &text : cases) {
        const QString hex = DesEncryptToHex(text, key);
        // Eight-byte blocks make sixteen hex digits each, so the length is a multiple of 16.
        EXPECT_EQ(hex.size() % 16, 0);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(DesDecryptFromHex(hex, key), text) << text.toStdString();
        EXPECT_EQ(DesDecryptFromHex(hex.toLower(), key), text);
    }
    // Padding adds at least one byte. Zero and seven bytes fit one block, giving 16 digits, while
    // eight bytes need a second block for the padding alone and give 32.
    EXPECT_EQ(DesEncryptToHex(QString(), key).size(), 16);
    EXPECT_EQ(DesEncryptToHex(QStringLiteral("12345678"), key).size(), 32);
    EXPECT_EQ(DesEncryptToHex(QStringLiteral("1234567"), key).size(), 16);
}

TEST(ValueCipher, BadInputIsRefused)
{
    const QString key = QStringLiteral("k");
    const QString good = DesEncryptToHex(QStringLiteral("secret value"), key);
    // Refused here are digits that are not hex, a wrong key and an empty text, each with the same
    // exception type.
    EXPECT_THROW(DesDecryptFromHex(QStringLiteral("zz"), key), EDesError);
    EXPECT_THROW(DesDecryptFromHex(good, QStringLiteral("other key")), EDesError);
    EXPECT_THROW(DesDecryptFromHex(QString(), key), EDesError);
    EXPECT_EQ(DesDecryptFromHex(good + QLatin1Char('A'), key), QStringLiteral("secret value"))
        << "a trailing odd digit is ignored";

    TSampleSecured secured;
    // DecryptValue of the settings class returns an empty string where DesDecryptFromHex raises,
    // so a damaged value cannot stop the settings from loading.
    EXPECT_EQ(secured.DecryptValue(QStringLiteral("not hex!")), QString());
    EXPECT_EQ(secured.DecryptValue(QStringLiteral("0011223344556677")), QString());
    EXPECT_EQ(secured.DecryptValue(secured.EncryptValue(QStringLiteral("token"))), QStringLiteral("token"));
}

TEST(ValueCipher, HexTextToInteger)
{
    // Leading zeros do not count towards the length: the text with 20 digits starts with four
    // zeros and still fits into 64 bits. Both cases of letters are read, and an empty text gives
    // 0.
    const struct { const char *text; qint64 value; } cases[] = {
        {"1f", 31}, {"1F", 31}, {"", 0}, {"ff00", 65280}, {"7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()},
        {"0000000000000000000000001", 1}, {"00007000000000000000", qint64(0x7000000000000000)}, {"0000800000000000000", qint64(0x0800000000000000)}};
    for (const auto &c : cases)
        EXPECT_EQ(HexStrToInt(QString::fromLatin1(c.text)), c.value) << c.text;
    // What is not hex, and what no 64-bit value holds, raise the same error
    // without any arithmetic on the rest of the text.
    for (const char *bad : {"1g", "8000000000000000", "889F9F7889F889FF", "FFFFFFFFFFFFFFFF", "8000000000000000Z",
                            "10000000000000000", "123456789ABCDEF01", "Z8000000000000000", " 1", "-1"}) {
        // The exception is caught by hand and not with EXPECT_THROW, because its message has to be
        // compared as well. Text reaching ADD_FAILURE was wrongly accepted.
        try {
            HexStrToInt(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << ": no error";
        } catch (const EDesError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error: not a Hex String")) << bad;
        }
    }
}

TEST(FileCipher, DecipherOnlyWithTheSamePassword)
{
    QByteArray cipher;
    ASSERT_TRUE(TDesUtil::EntryptStream("plain bytes", cipher, QStringLiteral("pw")));
    QByteArray second;
    ASSERT_TRUE(TDesUtil::EntryptStream("plain bytes", second, QStringLiteral("pw")));
    // The same bytes and password must not give the same file twice, otherwise equal contents
    // could be recognised from outside.
    EXPECT_NE(cipher, second) << "each file has its own salt and IV";
    QByteArray plain;
    EXPECT_TRUE(TDesUtil::DecryptStream(plain, cipher, QStringLiteral("pw")));
    EXPECT_EQ(plain, QByteArray("plain bytes"));
    // The buffer is filled by the successful read first, so the check after this one shows that a
    // wrong password clears it.
    EXPECT_FALSE(TDesUtil::DecryptStream(plain, cipher, QStringLiteral("wrong")));
    EXPECT_TRUE(plain.isEmpty());
}
