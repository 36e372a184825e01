// The stored accounts ("Zorvane.dat" as deciphered) and the service's sign-in
// and user-information replies as read into an account; the personal cloud's sync
// record, pre-sync reply and pull patch.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <cloud/personal/UCloudProtocol.h>
#include <cloud/accounts/UUserManager.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikEncryptUtils.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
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
    // Set once by the constructor, so one object stays bound to one file.
    QString FFile;
};

/** A derivation of one PBKDF2 round: the 20,000 rounds of the program's files are
 *  slow on purpose (far slower under the sanitizers) and are not what is fuzzed
 *  here; every file of an input is enciphered and read with this one. */
class TOneRoundDeriver : public IFileKeyDeriver
{
public:
    // Makes 64 bytes with PBKDF2 over HMAC-SHA256: bytes 0 to 31 become the encryption key and 32
    // to 63 the MAC key. The same password and salt give the same keys, which is what lets a file
    // enciphered with InputKey be read through this deriver. AKey is written only after the
    // derivation worked; on failure it keeps what it held.
    bool Derive(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey) const override
    {
        const QByteArray pw = APassword.toUtf8();
        // Sized beforehand, because OpenSSL writes straight into this buffer and is told its
        // length.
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
    // Profiles are handed the address of this object, so it has to outlive them; a local static
    // lasts until the program ends.
    static const TOneRoundDeriver deriver;
    return deriver;
}

/** The key every input file is enciphered with. */
const TFileKey &InputKey()
{
    // Built on the first call and reused. The salt is a fixed sixteen 'z', so the key does not
    // vary from one input to the next.
    static const TFileKey key = [] {
        TFileKey k;
        Deriver().Derive(TSecurityKeys::Get().FilePassword, QByteArray(16, 'z'), k);
        return k;
    }();
    return key;
}

bool SameUser(const TUserInfo &a, const TUserInfo &b)
{
    // Both the profile round trip and the reply checks rest on this comparison, so a field missing
    // here would go unnoticed in both.
    return a.Email() == b.Email() && a.FID == b.FID && a.FSid == b.FSid && a.FNickName == b.FNickName
           && a.FPassword == b.FPassword && a.FAvatarURL == b.FAvatarURL && a.AvatarLocalPath() == b.AvatarLocalPath()
           && a.FRandCount == b.FRandCount && a.FMedal == b.FMedal && a.FWorkExperience == b.FWorkExperience
           && a.FTeamName == b.FTeamName && a.FWorkJobs == b.FWorkJobs;
}

bool SameProfile(const TUserProfile &a, const TUserProfile &b)
{
    // Compared first, so that the index in the loop below is valid for both lists. The order
    // counts: the same accounts in another order are not the same profile.
    if (a.UserList().size() != b.UserList().size())
        return false;
    for (size_t i = 0; i < a.UserList().size(); ++i)
        if (!SameUser(*a.UserList()[i], *b.UserList()[i]))
            return false;
    // The two profiles hold separate objects, so their last-user pointers can't be compared with
    // each other. Each is turned into a position in its own list: the second of three accounts
    // gives 1. No match gives -1, so two profiles without a last user agree.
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
    // Text that is no JSON object goes through unchanged, so the profile reader still meets it.
    if (!doc.isObject())
        return json;
    QJsonObject root = doc.object();
    // Only a string is enciphered; a value of another type stays as it is, so the reader also sees
    // wrong types.
    if (root.value(QStringLiteral("lastUser")).isString())
        root.insert(QStringLiteral("lastUser"), cipher.EncryptValue(root.value(QStringLiteral("lastUser")).toString()));
    QJsonArray users = root.value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        if (!users[i].isObject())
            continue;
        QJsonObject user = users[i].toObject();
        // keys() returns a list of its own, so replacing values in the object does not disturb the
        // loop.
        for (const QString &key : user.keys())
            if (user.value(key).isString())
                user.insert(key, cipher.EncryptValue(user.value(key).toString()));
        // The user was a copy; without this the enciphered texts would be lost.
        users[i] = user;
    }
    // Without this test a missing "users" would be added as an empty array. One that is present
    // but no array, such as 5, does become [].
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
    // Used only for its value cipher; this object is never opened.
    TFuzzRawProfile cipher(path);
    QByteArray plain = Bytes(data + 1, size - 1);
    // A first byte of 3 has bit 0 set and enciphers the texts; a first byte of 2 leaves the rest
    // as it is.
    if (data[0] & 1)
        plain = EncipherValues(plain, cipher);
    QByteArray file;
    Check(TDesUtil::EntryptStream(plain, file, InputKey()), "enciphering works");
    WriteFile(path, file);

    try {
        TUserProfile profile(path);
        // Has to come before Open: the file was enciphered with a key of one round, so reading it
        // must derive the key the same way.
        profile.SetKeyDeriver(&Deriver());
        profile.Open();
        for (const auto &user : profile.UserList())
            Check(user->FPassword.isEmpty(), "no password is read");
        // Writes over the input file at the same path, so the second profile reads what this one
        // saved and not the input.
        profile.Save();
        TUserProfile again(path);
        again.SetKeyDeriver(&Deriver());
        again.Open();
        Check(SameProfile(profile, again), "saved and read again, the accounts are the same");

        // A third reading, through the raw class, looks at the stored JSON itself. The account
        // reader gives no password, so it could not show whether one had been written to the file.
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
    // The fields start with values of their own, so that a refused reply which cleared or replaced
    // one of them would show.
    before.SetEmail(QStringLiteral("before@example.test"));
    before.FID = QStringLiteral("id-before");
    before.FSid = QStringLiteral("sid-before");
    before.FNickName = QStringLiteral("name before");
    before.FAvatarURL = QStringLiteral("https://example.test/a.png");
    before.FRandCount = 3;
    before.FMedal = 1;

    // Both copies start from the same account, so any difference after reading comes from the
    // reader. The second reading passes no error text, which also checks that asking for one does
    // not change the result.
    TUserInfo first = before, second = before;
    QString error;
    const bool read = TUserInfo::ParseWebSource(reply, first, &error);
    Check(TUserInfo::ParseWebSource(reply, second) == read, "a reply reads the same way twice");
    Check(SameUser(first, second), "read twice, a reply gives the same account");
    if (!read)
        Check(SameUser(first, before), "an unreadable reply changes no field");
    // Reading the same reply over what it gave changes nothing more.
    TUserInfo third = first;
    // Starts from the finished account instead of the earlier one. A reader that added to a number
    // instead of setting it would pass the check above and fail here.
    TUserInfo::ParseWebSource(reply, third);
    Check(SameUser(first, third), "a reply read again over its account changes nothing");
    return 0;
}

// ---------------------------------------------------------------- personal cloud sync

int ZvFuzz_sync_record(const uint8_t *data, size_t size)
{
    SetUp();
    const QString path = Scratch(QStringLiteral("sync")) + QStringLiteral("/syncRecord.xml");
    WriteFile(path, Bytes(data, size));
    try {
        TSyncRecordManager record(path);
        record.Load();
        // Replaces the input on disk with the record's own form, which the second manager then
        // loads. The comparison is between the two loaded records, not with the input bytes.
        record.Save();
        TSyncRecordManager again(path);
        again.Load();
        // Checked before the loop, which uses the same index in both records.
        Check(again.Items().size() == record.Items().size(), "saved and read again, the record has as many items");
        for (qsizetype i = 0; i < record.Items().size(); ++i) {
            Check(again.Items()[i].FileName == record.Items()[i].FileName, "a project name survives the record");
            Check(again.Items()[i].NeedTipsByClosing == record.Items()[i].NeedTipsByClosing,
                  "the closing question survives the record");
        }
    } catch (...) {
        Check(false, "reading and saving the record never raise");
    }
    // The same bytes as the record of what each file was last in step with.
    const QString bases = Scratch(QStringLiteral("sync")) + QStringLiteral("/syncBases.json");
    WriteFile(bases, Bytes(data, size));
    try {
        TSyncBaseRecord record(bases);
        const QList<TSyncBaseRecord::TItem> items = record.Items();
        for (const TSyncBaseRecord::TItem &item : items)
            Check(!item.Path.isEmpty() && QJsonDocument::fromJson(item.Index.toUtf8()).isArray(),
                  "an item read names a file and holds an index");
        // Recording one more keeps what was read (the newest MaxItems of it).
        record.Set(QStringLiteral("/fuzz/one.zv"), QStringLiteral("one"), QStringLiteral("[]"));
        // Read anew after Set, because the list taken above is from before the new item. Adding to
        // a record that is already full must not take it past its limit.
        const QList<TSyncBaseRecord::TItem> again = record.Items();
        Check(again.size() <= TSyncBaseRecord::MaxItems, "the record keeps at most its limit");
        Check(record.Based(QStringLiteral("/fuzz/one.zv"), QStringLiteral("one")) == QStringLiteral("[]"),
              "the index just recorded is read back");
        // An index of "[]" is a recorded index without entries, while an empty text removes the
        // record. The two must not be confused, hence one check for each.
        record.Set(QStringLiteral("/fuzz/one.zv"), QStringLiteral("one"), QString());
        Check(record.Based(QStringLiteral("/fuzz/one.zv"), QStringLiteral("one")).isEmpty(), "an empty index forgets");
    } catch (...) {
        Check(false, "reading and writing the bases never raise");
    }
    return 0;
}

int ZvFuzz_presync_reply(const uint8_t *data, size_t size)
{
    SetUp();
    const QJsonObject reply = QJsonDocument::fromJson(Bytes(data, size)).object();
    const CloudSync::TPreSyncReply read = CloudSync::ReadPreSyncReply(reply);
    bool isNew = false;
    const TSyncState state = CloudSync::StateOf(read, &isNew);
    // Worked out from the JSON directly, apart from the reader, so the expected state does not
    // rest on the code being checked. A "push" that is not an object, such as true, counts as
    // absent.
    const bool push = reply.value(QStringLiteral("push")).isObject();
    const bool pull = reply.value(QStringLiteral("pull")).isObject();
    // Both instructions make a conflict, one alone gives its own state, and neither means
    // finished. The conflict has to be tested first, as it also satisfies the tests for a single
    // instruction.
    Check(state == (push && pull ? SyConflict : pull ? SyPull : push ? SyPush : SyFinish),
          "the state follows the two instructions");
    // Going through a variant turns a number into text, so 12 gives "12" and counts as a based
    // version. A missing or null value gives an empty text.
    const QString based = reply.value(QStringLiteral("push")).toObject().value(QStringLiteral("basedVersion"))
                              .toVariant().toString();
    // A conflict is not a new project, even when its push names no based version.
    Check(isNew == (state == SyPush && based.isEmpty()), "only a push without a based version is a new project");
    // Keys the reply names only are read: a reply cut down to them reads the same.
    QJsonObject listed;
    for (const char *key : {"push", "pull", "latestVersionTime", "latestVersionPageCount", "ID"})
        if (reply.contains(QLatin1String(key)))
            listed.insert(QLatin1String(key), reply.value(QLatin1String(key)));
    const CloudSync::TPreSyncReply cut = CloudSync::ReadPreSyncReply(listed);
    Check(cut.HasPush == read.HasPush && cut.HasPull == read.HasPull && cut.Push == read.Push && cut.Pull == read.Pull &&
              cut.ID == read.ID && cut.LatestVersionTime == read.LatestVersionTime &&
              cut.LatestVersionPageCount == read.LatestVersionPageCount,
          "only the listed keys are read");
    return 0;
}

namespace {

using TEntries = QList<QPair<QString, QByteArray>>;

// Gives name and unpacked bytes in the container's order. Entries are kept as a list, so two with
// the same name would both be counted. Whatever opening or reading raises passes to the caller.
TEntries ReadEntries(const QByteArray &container)
{
    // QBuffer needs a byte array it may change, and it does not own it. The copy and the buffer
    // are declared before the zip, so they outlive it.
    QByteArray copy = container;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    TEntries entries;
    for (int i = 0; i < zip.FileCount(); ++i) {
        QByteArray bytes;
        zip.Read(i, bytes);
        entries.append({zip.GetFileName(i), bytes});
    }
    return entries;
}

// Builds a small project with one entry for each case of the merge: an index that stays, two pages
// that can be removed or replaced, and a thumbnail that the checks expect to be dropped. Both
// deflated and stored entries are present.
QByteArray FixedProject()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    zip.Add(QByteArray("main index"), QStringLiteral("Main.zvk"), zcDeflate);
    zip.Add(QByteArray("page one"), QStringLiteral("ZBX/p1.xml"), zcDeflate);
    zip.Add(QByteArray("page two"), QStringLiteral("ZBX/p2.xml"), zcStored);
    zip.Add(QByteArray("thumb"), CloudSync::ThumbnailFolder + QStringLiteral("/p1.png"), zcDeflate);
    // Closed before the bytes are taken, because a zip's directory comes at its end.
    zip.Close();
    return buffer.data();
}

} // namespace

int ZvFuzz_pull_patch(const uint8_t *data, size_t size)
{
    SetUp();
    // The first byte picks the removed names, the rest is the patch.
    if (size < 1)
        return 0;
    // Built once and never changed; each run writes it to the file anew, since the merge works on
    // that file in place.
    static const QByteArray project = FixedProject();
    const TEntries local = ReadEntries(project);
    QStringList removed;
    if (data[0] & 1)
        removed << QStringLiteral("ZBX/p2.xml");
    if (data[0] & 2)
        removed << QStringLiteral("zbx/P1.xml"); // differs in case: removes nothing
    const QByteArray patch = Bytes(data + 1, size - 1);
    const QString path = Scratch(QStringLiteral("pull")) + QStringLiteral("/project.zv");
    WriteFile(path, project);
    // Gives an empty array when the file can't be opened. The project is not empty, so a file lost
    // by a failed merge also fails the comparison.
    const auto readFile = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    try {
        CloudSync::MergePatch(path, patch, removed, [](const QString &, const QString &) {});
    } catch (const ECloudSyncError &) {
        // The merge has to be all or nothing: the bytes must equal the project written above, and
        // a file that merely still opens is not enough. With no merged project, the later checks
        // do not apply.
        Check(readFile() == project, "a failed merge leaves the file byte for byte");
        return 0;
    } catch (...) {
        Check(false, "a merge fails only with its own error");
    }
    TEntries merged;
    try {
        merged = ReadEntries(readFile());
    } catch (...) {
        Check(false, "a merged project opens");
    }
    const TEntries patched = ReadEntries(patch);
    QSet<QString> patchedNames;
    // Patch names match without regard to case, so a patch entry "zbx/P1.XML" replaces the local
    // "ZBX/p1.xml". Removed names, in contrast, are compared exactly.
    for (const auto &e : patched) {
        patchedNames.insert(e.first.toLower());
        Check(merged.contains(e), "every entry of the patch is in the project");
    }
    for (const auto &e : local) {
        const bool kept = !e.first.contains(CloudSync::ThumbnailFolder) && !removed.contains(e.first) &&
                          !patchedNames.contains(e.first.toLower());
        if (kept)
            Check(merged.contains(e), "a local entry neither removed nor patched is kept");
    }
    // The checks above show that nothing is missing; the count shows that nothing is extra. With a
    // first byte of 1 and a patch holding only "ZBX/p1.xml", the index is kept, page one comes
    // from the patch, page two is removed and the thumbnail dropped: 1 + 1 = 2 entries.
    Check(merged.size() == patched.size() + std::count_if(local.begin(), local.end(), [&](const auto &e) {
                              return !e.first.contains(CloudSync::ThumbnailFolder) && !removed.contains(e.first) &&
                                     !patchedNames.contains(e.first.toLower());
                          }),
          "the project holds the patch's and the kept entries, nothing else");
    return 0;
}
