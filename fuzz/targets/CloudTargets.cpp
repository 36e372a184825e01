// The stored accounts ("Zorvane.dat" as deciphered) and the service's sign-in
// and user-information replies as read into an account.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <cloud/UUserManager.h>
#include <foundation/HalvikEncryptUtils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

#include <openssl/evp.h>

using namespace zvfuzz;

namespace {

/** The profile file as it is stored, without the accounts' reading. */
class TFuzzRawProfile : public TSecurityOptionBase
{
public:
    explicit TFuzzRawProfile(QString file)
        : FFile(std::move(file))
    {
    }
    QString GetFileName() const override { return FFile; }
    QString GetDefault() const override { return QStringLiteral("{}"); }

private:
    QString FFile;
};

/** A derivation of one PBKDF2 round: the 20,000 rounds of the program's files are
 *  slow on purpose (far slower under the sanitizers) and are not what is fuzzed
 *  here; every file of an input is enciphered and read with this one. */
class TOneRoundDeriver : public IFileKeyDeriver
{
public:
    bool Derive(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey) const override
    {
        const QByteArray pw = APassword.toUtf8();
        QByteArray out(64, '\0');
        if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(ASalt.constData()),
                              int(ASalt.size()), 1, EVP_sha256(), int(out.size()),
                              reinterpret_cast<unsigned char *>(out.data()))
            != 1)
            return false;
        AKey.Salt = ASalt;
        AKey.EncKey = out.left(32);
        AKey.MacKey = out.mid(32);
        return true;
    }
};

const TOneRoundDeriver &Deriver()
{
    static const TOneRoundDeriver deriver;
    return deriver;
}

/** The key every input file is enciphered with. */
const TFileKey &InputKey()
{
    static const TFileKey key = [] {
        TFileKey k;
        Deriver().Derive(TSecurityKeys::Get().FilePassword, QByteArray(16, 'z'), k);
        return k;
    }();
    return key;
}

bool SameUser(const TUserInfo &a, const TUserInfo &b)
{
    return a.Email() == b.Email() && a.FID == b.FID && a.FSid == b.FSid && a.FNickName == b.FNickName
           && a.FPassword == b.FPassword && a.FAvatarURL == b.FAvatarURL && a.AvatarLocalPath() == b.AvatarLocalPath()
           && a.FRandCount == b.FRandCount && a.FMedal == b.FMedal && a.FWorkExperience == b.FWorkExperience
           && a.FTeamName == b.FTeamName && a.FWorkJobs == b.FWorkJobs;
}

bool SameProfile(const TUserProfile &a, const TUserProfile &b)
{
    if (a.UserList().size() != b.UserList().size())
        return false;
    for (size_t i = 0; i < a.UserList().size(); ++i)
        if (!SameUser(*a.UserList()[i], *b.UserList()[i]))
            return false;
    const auto lastIndex = [](const TUserProfile &p) -> qsizetype {
        for (size_t i = 0; i < p.UserList().size(); ++i)
            if (p.UserList()[i].get() == p.LastUser())
                return qsizetype(i);
        return -1;
    };
    return lastIndex(a) == lastIndex(b);
}

/** Every text of the accounts enciphered as the profile stores it, so the input can
 *  reach the reading of each field (the value key is this machine's own). */
QByteArray EncipherValues(const QByteArray &json, const TFuzzRawProfile &cipher)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return json;
    QJsonObject root = doc.object();
    if (root.value(QStringLiteral("lastUser")).isString())
        root.insert(QStringLiteral("lastUser"), cipher.EncryptValue(root.value(QStringLiteral("lastUser")).toString()));
    QJsonArray users = root.value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        if (!users[i].isObject())
            continue;
        QJsonObject user = users[i].toObject();
        for (const QString &key : user.keys())
            if (user.value(key).isString())
                user.insert(key, cipher.EncryptValue(user.value(key).toString()));
        users[i] = user;
    }
    if (root.contains(QStringLiteral("users")))
        root.insert(QStringLiteral("users"), users);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

int ZvFuzz_user_profile(const uint8_t *data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    // Bit 0 of the first byte: the rest holds the accounts' texts plain, to be
    // enciphered field by field first; else it is the deciphered file as it is.
    const QString path = Scratch(QStringLiteral("profile")) + QStringLiteral("/Zorvane.dat");
    TFuzzRawProfile cipher(path);
    QByteArray plain = Bytes(data + 1, size - 1);
    if (data[0] & 1)
        plain = EncipherValues(plain, cipher);
    QByteArray file;
    Check(TDesUtil::EntryptStream(plain, file, InputKey()), "enciphering works");
    WriteFile(path, file);

    try {
        TUserProfile profile(path);
        profile.SetKeyDeriver(&Deriver());
        profile.Open();
        for (const auto &user : profile.UserList())
            Check(user->FPassword.isEmpty(), "no password is read");
        profile.Save();
        TUserProfile again(path);
        again.SetKeyDeriver(&Deriver());
        again.Open();
        Check(SameProfile(profile, again), "saved and read again, the accounts are the same");

        TFuzzRawProfile stored(path);
        stored.SetKeyDeriver(&Deriver());
        stored.Open();
        for (const QJsonValue &user : stored.Data().value(QStringLiteral("users")).toArray())
            Check(user.toObject().value(QStringLiteral("password")).toString().isEmpty(), "no password is written");
    } catch (const std::exception &) {
        Check(false, "reading a profile never raises");
    }
    return 0;
}

int ZvFuzz_user_reply(const uint8_t *data, size_t size)
{
    SetUp();
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(data, size));
    const QJsonObject reply = doc.object();

    // What the account held before the reply: a refused reply leaves all of it.
    TUserInfo before;
    before.SetEmail(QStringLiteral("before@example.test"));
    before.FID = QStringLiteral("id-before");
    before.FSid = QStringLiteral("sid-before");
    before.FNickName = QStringLiteral("name before");
    before.FAvatarURL = QStringLiteral("https://example.test/a.png");
    before.FRandCount = 3;
    before.FMedal = 1;

    TUserInfo first = before, second = before;
    QString error;
    const bool read = TUserInfo::ParseWebSource(reply, first, &error);
    Check(TUserInfo::ParseWebSource(reply, second) == read, "a reply reads the same way twice");
    Check(SameUser(first, second), "read twice, a reply gives the same account");
    if (!read)
        Check(SameUser(first, before), "an unreadable reply changes no field");
    // Reading the same reply over what it gave changes nothing more.
    TUserInfo third = first;
    TUserInfo::ParseWebSource(reply, third);
    Check(SameUser(first, third), "a reply read again over its account changes nothing");
    return 0;
}
