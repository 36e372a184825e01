// The library cloud client against the local service: what each operation asks, what the
// store keeps of the answers, and what the callbacks are told.
#include "../cloud/TeamDialogsSupport.h"
#include "UserLibTestSupport.h"
#include "ZvLocalService.h"

#include <assets/UZorvUserLibManager.h>
#include <assets/UZorvUserLibSync.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UMessageTable.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace teamtest;
using namespace userlibtest;

namespace {

/** One device of the signed-in account: a library root, its manager and what its client sent. */
struct TDevice
{
    // Loads the manager for the address on a temporary root of its own. Two devices with the same
    // address therefore share an account but no files, and can meet only through the service. The
    // request hook captures this, so the device has to stay where it was built.
    explicit TDevice(const QString &AEmail)
    {
        Manager = std::make_unique<TZorvUserLibManager>(Root.path());
        Manager->Load(AEmail);
        Sync()->OnRequest = [this](const TBaseRequest &ARequest) {
            // Keeps what follows the version prefix: a path ending in "/v3/lib/check" is recorded
            // as "/lib/check". A path without "/v3" is recorded as an empty string and still
            // counts as an entry.
            Paths << QUrl(ARequest.URL()).path().section(QStringLiteral("/v3"), 1);
            // The address is collected here and not asserted, so that TearDown can report the
            // fixture's own device once for the whole test.
            if (ARequest.Parameter().GetValue(QStringLiteral("clientversion")) != QLatin1String("3.1.2"))
                WithoutVersion << ARequest.URL();
        };
    }
    TZorvUserLibSync *Sync() const { return Manager->UserLibSync(); }
    TZorvUserLibGroup *Group() const { return Manager->UserLibGroup(); }
    TZorvUserLibAsset *Lib(const QString &AID) const { return Group()->FindLib(AID); }

    TZorvUserLibAsset *MakeLib(const QString &AName, const QStringList &AComs)
    {
        TZorvUserLibAsset *lib = Group()->CreateLib(AName, QString());
        for (const QString &c : AComs)
            lib->AddCom({c, Sheet({}, c), Thumb()});
        return lib;
    }

    // Declared before the manager, so it is destroyed after it: the folder still exists while the
    // manager shuts down.
    QTemporaryDir Root;
    std::unique_ptr<TZorvUserLibManager> Manager;
    QStringList Paths;
    QStringList WithoutVersion;
};

/** Collects the callbacks of one or more operations. */
struct TResults
{
    // The callback captures this, so the results object must outlive the operations it is handed
    // to. Appending, not overwriting, makes a repeated callback visible as a second entry.
    TUserLibSyncCallBack Take()
    {
        return [this](const TUserLibSyncCallBackInfo &AInfo) { List.append(AInfo); };
    }
    // Returns as soon as ACount callbacks have come, so it proves "at least". A test that needs
    // "exactly" must call AllEnded next and then look at the size.
    bool Wait(int ACount = 1) { return zvtest::WaitFor([&] { return List.size() >= ACount; }, 20000); }
    QList<TUserLibSyncCallBackInfo> List;
};

/** Waits until no operation of ASync and no request is left: a further callback would have
 *  come by then. */
bool AllEnded(const TZorvUserLibSync &ASync)
{
    // Both counts are needed: the first covers this client's operations, the second the requests
    // of the whole network group, including those of another device in the same test.
    const bool ended =
        zvtest::WaitFor([&] { return ASync.PendingCount() == 0 && NetworkServiceGroup().Count() == 0; });
    // Delivers events that are still queued, so a late callback lands in the results before the
    // caller counts them.
    QCoreApplication::sendPostedEvents();
    return ended;
}

// Gives a test a running local service, the owner signed in and one device of that owner. The
// device is created after the sign-in and released in TearDown, while the service object still
// exists.
class UserLibSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(World.Start()) << World.Error().toStdString();
        World.SignInAs(World.Owner);
        Device = std::make_unique<TDevice>(World.Owner.Email);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a service that did not start, and Device is
        // still null then.
        if (Device)
            EXPECT_TRUE(Device->WithoutVersion.isEmpty()) << Device->WithoutVersion.join(' ').toStdString();
        Device.reset();
    }

    /** A library of the owner published to the service: its local id. */
    QString Published(TDevice &ADevice, const QString &AName, const QStringList &AComs)
    {
        // The local id is taken before publishing and stays the key for finding the library
        // afterwards. The function returns a value, so it can use only the EXPECT macros, and
        // value(0) gives a default entry, not an access out of range, when no callback came.
        // Clearing Paths at the end lets a test compare the requests it causes itself.
        const QString id = ADevice.MakeLib(AName, AComs)->Info().ID;
        TResults r;
        ADevice.Sync()->PublishUserLib(id, r.Take());
        EXPECT_TRUE(r.Wait());
        EXPECT_EQ(r.List.value(0).Code, 0) << r.List.value(0).ServerMessage.toStdString();
        ADevice.Paths.clear();
        return id;
    }

    // Makes the service answer one path with a fixed body. The body is passed on as plain text, so
    // it may be something that is not JSON at all.
    void SetReply(const QString &APath, const QString &ABody)
    {
        Call(World.Service, QStringLiteral("/test/lib/setreply"), {{"path", APath}, {"body", ABody}});
    }

    // Reads the service's own record, to compare it with what the device believes. It takes the
    // cloud id (LibID), not the local id that Published returns.
    QJsonObject ServiceState(const QString &ALibID)
    {
        return Call(World.Service, QStringLiteral("/test/lib/state"), {{"id", ALibID}});
    }

    // English texts have to be in force, because the tests compare messages such as "Failed to
    // sync." word for word.
    TEnglishMessageTexts Texts;
    TTeamWorld World;
    std::unique_ptr<TDevice> Device;
};

} // namespace

TEST_F(UserLibSyncTest, PublishThenCheckWithNothingNewCallsBackOnceAndSendsNothingElse)
{
    const QString id = Published(*Device, QStringLiteral("Kit"), {QStringLiteral("a"), QStringLiteral("b")});
    TZorvUserLibAsset *lib = Device->Lib(id);
    // A library has two ids: ID is local and exists from creation, LibID is filled in by
    // publishing. Callbacks name the local one in LibGuid.
    EXPECT_FALSE(lib->Info().LibID.isEmpty());
    EXPECT_TRUE(lib->Info().IsShared);
    EXPECT_FALSE(lib->Info().IsMotified);
    EXPECT_FALSE(QFileInfo::exists(lib->GetPath() + QStringLiteral("/templib.zip")));
    EXPECT_FALSE(ServiceState(lib->Info().LibID).value("entries").toArray().isEmpty());

    TResults r;
    Device->Sync()->CheckSyncInfo(id, r.Take());
    ASSERT_TRUE(r.Wait());
    // Wait ended at the first callback. Only after everything has drained does a size of one prove
    // that there was no second.
    ASSERT_TRUE(AllEnded(*Device->Sync()));
    ASSERT_EQ(r.List.size(), 1);
    EXPECT_EQ(r.List[0].Code, 0);
    EXPECT_EQ(r.List[0].LibGuid, id);
    // Compares the whole list, so an additional request would fail the test as well.
    EXPECT_EQ(Device->Paths, QStringList{QStringLiteral("/lib/check")});

    // An unknown library: no request, no callback.
    Device->Sync()->CheckSyncInfo(QStringLiteral("no-such-library"), r.Take());
    // Tested without waiting: the call must turn the unknown id down before it registers an
    // operation.
    EXPECT_EQ(Device->Sync()->PendingCount(), 0);
}

TEST_F(UserLibSyncTest, RepliesThatAreNotTheServicesEndAsFailedTransfers)
{
    const QString id = Published(*Device, QStringLiteral("Kit"), {QStringLiteral("a")});
    struct Case
    {
        const char *Body;
        int Code;
        QString Message;
    };
    // The first three bodies are no valid reply: not JSON, an object without a code, and an array
    // at the top level. They end with the client's own code 1. The last is a valid reply whose
    // code is passed through. It stands last because it changes the library's state, which the
    // checks before it would otherwise start from.
    const Case cases[] = {
        {"<html>", 1, "Failed to sync."},
        {"{\"message\":\"no code\"}", 1, "Failed to sync."},
        {"[0]", 1, "Failed to sync."},
        // The service's words are English only: the user reads the code's meaning.
        {"{\"code\":404,\"message\":\"Gone\"}", 404, MessageTable[msgUserLibNotOnService]},
    };
    for (const Case &c : cases) {
        SetReply(QStringLiteral("/lib/check"), QString::fromUtf8(c.Body));
        TResults r;
        Device->Sync()->CheckSyncInfo(id, r.Take());
        ASSERT_TRUE(r.Wait()) << c.Body;
        EXPECT_EQ(r.List[0].Code, c.Code) << c.Body;
        EXPECT_EQ(r.List[0].ServerMessage, c.Message) << c.Body;
    }
    // The 404 flagged the library deleted on the cloud and hid it.
    TZorvUserLibAsset *lib = Device->Lib(id);
    EXPECT_TRUE(lib->Info().IsCloudDeleted);
    EXPECT_FALSE(lib->Info().IsShared);
    // Hidden does not mean removed: the lookup by id still finds the library, and only the list
    // for display leaves it out.
    EXPECT_FALSE(Device->Group()->ShowUserLibList().contains(lib));
}

TEST_F(UserLibSyncTest, ASyncWithNothingToMoveOnlyReloads)
{
    const QString id = Published(*Device, QStringLiteral("Kit"), {QStringLiteral("a")});
    const QString version = Device->Lib(id)->Info().Version;
    TResults r;
    Device->Sync()->SyncUserLib(id, r.Take());
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.List[0].Code, 0) << r.List[0].ServerMessage.toStdString();
    EXPECT_EQ(Device->Paths, QStringList{QStringLiteral("/lib/sync")});
    // The library is looked up by id again after the sync, not through a pointer held from before
    // the reload.
    EXPECT_EQ(Device->Lib(id)->Info().Version, version);
    EXPECT_EQ(Device->Lib(id)->AssetList().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Device->Lib(id)->GetUploadPatchPath()));
    // Set even though the sync moved nothing, since the library was still reloaded.
    EXPECT_TRUE(Device->Manager->IsNeedBuildLibrary());
}

TEST_F(UserLibSyncTest, TwoDevicesMeetThroughPatchesBothWays)
{
    const QString id = Published(*Device, QStringLiteral("Kit"), {QStringLiteral("a")});
    const QString cloudID = Device->Lib(id)->Info().LibID;

    // A second device learns of the library from the list and downloads it.
    TDevice other(World.Owner.Email);
    TResults list;
    // List operations are tied to an owner object and do not call back once it is gone, so it must
    // live until the wait is over.
    QObject owner;
    other.Sync()->GetAllCloudUserLibInfo(&owner, list.Take());
    ASSERT_TRUE(list.Wait());
    ASSERT_EQ(list.List[0].Code, 0);
    // Found by the cloud id, the one name both devices share. The local id on this device is read
    // from the entry that the list created.
    TZorvUserLibAsset *copy = other.Group()->FindLibByLibID(cloudID);
    ASSERT_NE(copy, nullptr);
    // The list brings only the entry. Its components are missing until DownloadUserLib has run,
    // which this flag announces.
    EXPECT_TRUE(copy->Info().IsNeedDownlaod);
    const QString copyID = copy->Info().ID;
    TResults down;
    other.Sync()->DownloadUserLib(copyID, cloudID, down.Take());
    ASSERT_TRUE(down.Wait());
    ASSERT_EQ(down.List[0].Code, 0) << down.List[0].ServerMessage.toStdString();
    EXPECT_EQ(Names(other.Lib(copyID)->AssetList()), QStringList{QStringLiteral("a")});

    // It adds "b" and syncs: the service asks for it and takes the patch.
    other.Lib(copyID)->AddCom({QStringLiteral("b"), Sheet(), Thumb()});
    TResults up;
    // Drops the list and download requests, so that the comparison below sees the sync alone.
    other.Paths.clear();
    other.Sync()->SyncUserLib(copyID, up.Take());
    ASSERT_TRUE(up.Wait());
    ASSERT_EQ(up.List[0].Code, 0) << up.List[0].ServerMessage.toStdString();
    EXPECT_EQ(other.Paths, (QStringList{"/lib/sync", "/lib/patch"}));
    EXPECT_FALSE(QFileInfo::exists(other.Lib(copyID)->GetUploadPatchPath()));

    // The first device adds "c": its sync brings "b" down and sends "c" up, with one callback.
    Device->Lib(id)->AddCom({QStringLiteral("c"), Sheet(), Thumb()});
    TResults both;
    Device->Sync()->SyncUserLib(id, both.Take());
    ASSERT_TRUE(both.Wait());
    ASSERT_TRUE(AllEnded(*Device->Sync()));
    ASSERT_EQ(both.List.size(), 1);
    EXPECT_EQ(both.List[0].Code, 0) << both.List[0].ServerMessage.toStdString();
    // Published left Paths empty, so the three entries are the whole exchange: the sync request,
    // the download of the patch with "b", and the upload of the patch with "c". The middle one is
    // only counted, because its address comes from the reply.
    EXPECT_EQ(Device->Paths.first(), QStringLiteral("/lib/sync"));
    EXPECT_EQ(Device->Paths.last(), QStringLiteral("/lib/patch"));
    EXPECT_EQ(Device->Paths.size(), 3); // the patch download went to the address the service gave
    QStringList names = Names(Device->Lib(id)->AssetList());
    names.sort();
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(Device->Lib(id)->Info().IsMotified);
    EXPECT_FALSE(QFileInfo::exists(Device->Lib(id)->GetUploadPatchPath()));
    // After the merge both sides must hold the same version number. The device keeps it as text,
    // hence the conversion.
    EXPECT_EQ(ServiceState(cloudID).value("version").toInt(), Device->Lib(id)->Info().Version.toInt());
}

TEST_F(UserLibSyncTest, UploadedArchivesAreGoneWhateverTheOutcome)
{
    // Set before publishing, so that the upload itself is what gets refused.
    SetReply(QStringLiteral("/lib/upload"), QStringLiteral("{\"code\":500,\"message\":\"Full\"}"));
    TZorvUserLibAsset *lib = Device->MakeLib(QStringLiteral("Kit"), {QStringLiteral("a")});
    TResults r;
    Device->Sync()->PublishUserLib(lib->Info().ID, r.Take());
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.List[0].Code, 500);
    // The text comes from the client's own messages with the code filled in. The service's word
    // "Full" must not reach the user.
    EXPECT_EQ(r.List[0].ServerMessage, FormatMsg(msgServiceRefusedRequest, {QStringLiteral("500")}));
    // A refused upload must not leave a cloud id behind, or the library would look published.
    EXPECT_TRUE(lib->Info().LibID.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(lib->GetPath() + QStringLiteral("/templib.zip")));

    // A patch download that leaves nothing to upload ends with success and no upload.
    SetReply(QStringLiteral("/lib/upload"), QString());
    const QString id = Published(*Device, QStringLiteral("Kit2"), {QStringLiteral("a")});
    const QString index = QString::fromUtf8(ReadAll(Device->Lib(id)->GetIndexPath()));
    // Sends the library's present index back as the new one, with empty lists to delete and to
    // upload, so the patch download is the only step left. Its address leads to a file that the
    // service does not have.
    SetReply(QStringLiteral("/lib/sync"),
             QString::fromUtf8(QJsonDocument(QJsonObject{{"code", 0},
                                                         {"toDelete", QJsonArray()},
                                                         {"toUpload", QJsonArray()},
                                                         {"newIndex", index},
                                                         {"version", 2},
                                                         {"patchPath", World.Service.Api("/lib/file/none")}})
                                   .toJson()));
    TResults s;
    Device->Sync()->SyncUserLib(id, s.Take());
    ASSERT_TRUE(s.Wait());
    // The address serves nothing: a failed transfer of the patch, and nothing uploaded.
    EXPECT_EQ(s.List[0].Code, 1);
    EXPECT_EQ(s.List[0].ServerMessage, QStringLiteral("Failed to sync."));
    // Uploading a patch comes after the download, so a failed download has to end the exchange
    // before that step.
    EXPECT_FALSE(Device->Paths.contains(QStringLiteral("/lib/patch")));
}

TEST_F(UserLibSyncTest, SharesTellExactlyTheirAccount)
{
    const QString id = Published(*Device, QStringLiteral("Kit"), {QStringLiteral("a")});
    const QString cloudID = Device->Lib(id)->Info().LibID;
    struct Case
    {
        QString Email;
        int Code;
        QStringList Emails;
    };
    // A code of -1 stands for "any code but 0". The unknown address sits between two good ones, so
    // the count of two further down also shows that the refused share added nobody and did not
    // hinder the next one.
    const Case cases[] = {
        {World.Ann.Email, 0, {World.Ann.Email}},
        {QStringLiteral("nobody@example.test"), -1, {}},
        {World.Bob.Email, 0, {World.Bob.Email}},
    };
    for (const Case &c : cases) {
        TResults r;
        Device->Sync()->ShareUser(id, cloudID, r.Take(), c.Email);
        ASSERT_TRUE(r.Wait());
        QStringList emails;
        for (const TUserLibShareUserInfo &u : r.List[0].ShareUserList)
            emails << u.Email;
        // The reply names just the account of this request: after Bob's share the list holds Bob,
        // not Ann and Bob.
        EXPECT_EQ(emails, c.Emails) << c.Email.toStdString();
        if (c.Code >= 0)
            EXPECT_EQ(r.List[0].Code, c.Code);
        else
            EXPECT_NE(r.List[0].Code, 0);
    }
    TResults users;
    QObject owner;
    Device->Sync()->GetShareUserList(&owner, id, users.Take(), cloudID);
    ASSERT_TRUE(users.Wait());
    ASSERT_EQ(users.List[0].ShareUserList.size(), 2);
    // Fetching the users also updates the count kept with the local library: three attempts, two
    // accepted, so 2.
    EXPECT_EQ(Device->Lib(id)->Info().ShareCount, 2);

    TResults gone;
    // Takes the first entry as Ann, who was shared with first. The service's state below confirms
    // it, since Bob is the one left.
    const QString annID = users.List[0].ShareUserList[0].UserID;
    Device->Sync()->DeleteShareUser(id, cloudID, gone.Take(), annID);
    ASSERT_TRUE(gone.Wait());
    EXPECT_EQ(gone.List[0].Code, 0);
    ASSERT_EQ(gone.List[0].ShareUserList.size(), 1);
    // The callback lists the account that was removed, not those that remain.
    EXPECT_EQ(gone.List[0].ShareUserList[0].UserID, annID);
    EXPECT_EQ(ServiceState(cloudID).value("shares").toArray(), QJsonArray{World.Bob.Email});

    // Bob sees the library in his list, shown and flagged for download.
    World.SignInAs(World.Bob);
    // Created after Bob has signed in, since its requests are to be made as Bob. It has its own
    // root, so the library can reach it only through the service's list.
    TDevice bob(World.Bob.Email);
    TResults list;
    bob.Sync()->GetAllCloudUserLibInfo(&owner, list.Take());
    ASSERT_TRUE(list.Wait());
    TZorvUserLibAsset *shared = bob.Group()->FindLibByLibID(cloudID);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->Info().IsNeedDownlaod);
    EXPECT_EQ(shared->Info().OwnerEmail, World.Owner.Email);
    EXPECT_TRUE(bob.Group()->ShowUserLibList().contains(shared));
    // The fixture's device belongs to the owner, so the owner is signed in again before the test
    // ends.
    World.SignInAs(World.Owner);
}

TEST_F(UserLibSyncTest, ListsDropWhatTheCloudNoLongerHolds)
{
    TZorvUserLibAsset *ghost = Device->MakeLib(QStringLiteral("Ghost"), {QStringLiteral("a")});
    // Gives the library a cloud id locally without asking the service, which therefore holds
    // nothing named "ghost1".
    ASSERT_TRUE(Device->Group()->AfterPublishComplete(ghost->Info().ID, QStringLiteral("ghost1"), QStringLiteral("1")));
    TZorvPublicLibInfo pub;
    pub.LibID = QStringLiteral("gonepub");
    pub.Name = QStringLiteral("Gone");
    ASSERT_TRUE(Device->Group()->AfterGetAllPublicLibInfoComplete({pub}));
    // The local id is saved now, because the entry is expected to be gone after the lists have
    // been fetched.
    const QString pubID = Device->Group()->FindLibByLibID(QStringLiteral("gonepub"))->Info().ID;
    const QJsonObject seeded = Call(World.Service, QStringLiteral("/test/seed/publiclib"),
                                    {{"owner", World.Ann.Email}, {"name", "Seeded"}, {"components", "2"}});
    const QString seededID = seeded.value("id").toString();
    ASSERT_FALSE(seededID.isEmpty());

    QObject owner;
    TResults r;
    Device->Sync()->GetAllCloudUserLibInfo(&owner, r.Take());
    Device->Sync()->GetAllPublicLibInfo(&owner, r.Take());
    // Both lists report to the same results object and may finish in either order. That does no
    // harm, as both codes must be 0.
    ASSERT_TRUE(r.Wait(2));
    EXPECT_EQ(r.List[0].Code, 0);
    EXPECT_EQ(r.List[1].Code, 0);
    // The two lists treat a missing library differently. The user's own one stays, flagged as
    // deleted on the cloud, so its content is not lost. A public one that was merely offered
    // disappears.
    EXPECT_TRUE(ghost->Info().IsCloudDeleted);
    EXPECT_EQ(Device->Group()->FindLib(pubID), nullptr);
    TZorvUserLibAsset *seededLib = Device->Group()->FindLibByLibID(seededID);
    ASSERT_NE(seededLib, nullptr);
    EXPECT_FALSE(Device->Group()->ShowUserLibList().contains(seededLib)); // another's public library
    const QString thumb =
        TZorvUserLibSync::PublicLibThumbFile(seededID, Device->Manager->PublicLibThumbDir());
    // The thumbnail is fetched apart from the list and may arrive after its callback, so it needs
    // a wait of its own.
    EXPECT_TRUE(zvtest::WaitFor([&] { return QFileInfo::exists(thumb); }, 10000));

    // Subscribing downloads it; unsubscribing removes its content and keeps it listed hidden.
    TResults sub;
    Device->Sync()->DownloadPublicLib(seededLib->Info().ID, seededID, sub.Take());
    ASSERT_TRUE(sub.Wait());
    ASSERT_EQ(sub.List[0].Code, 0) << sub.List[0].ServerMessage.toStdString();
    // Looked up again, because the pointer from before the download may no longer be the library's
    // current object.
    seededLib = Device->Group()->FindLibByLibID(seededID);
    EXPECT_TRUE(seededLib->Info().IsAddPublicLib);
    EXPECT_TRUE(Device->Group()->ShowUserLibList().contains(seededLib));
    EXPECT_EQ(seededLib->AssetList().size(), 2);
    // The cloud list, which names own and shared libraries only, leaves the subscription be.
    TResults again;
    Device->Sync()->GetAllCloudUserLibInfo(&owner, again.Take());
    ASSERT_TRUE(again.Wait());
    seededLib = Device->Group()->FindLibByLibID(seededID);
    ASSERT_NE(seededLib, nullptr);
    EXPECT_TRUE(seededLib->Info().IsAddPublicLib);
    EXPECT_FALSE(seededLib->Info().IsCloudDeleted);
    EXPECT_TRUE(Device->Group()->ShowUserLibList().contains(seededLib));

    // A list whose owner goes first never calls back.
    TResults never;
    {
        QObject shortLived;
        // The call only starts the request. No events are processed before the block ends, so the
        // owner is destroyed before a reply can be delivered.
        Device->Sync()->GetAllCloudUserLibInfo(&shortLived, never.Take());
    }
    ASSERT_TRUE(AllEnded(*Device->Sync()));
    EXPECT_TRUE(never.List.isEmpty());
    // Dropping the callback must not leave the operation behind: it still has to leave the pending
    // count.
    EXPECT_EQ(Device->Sync()->PendingCount(), 0);
}

TEST_F(UserLibSyncTest, OperationsStartedTogetherEachGetTheirOwnCompletion)
{
    const QString a = Published(*Device, QStringLiteral("A"), {QStringLiteral("a")});
    const QString b = Published(*Device, QStringLiteral("B"), {QStringLiteral("b")});
    const QString c = Published(*Device, QStringLiteral("C"), {QStringLiteral("c")});
    TResults r;
    // Three different operations start with no event processing in between, so they overlap. A
    // client that kept just one current operation or callback would mix up their results.
    Device->Sync()->CheckSyncInfo(a, r.Take());
    Device->Sync()->ShareUser(b, Device->Lib(b)->Info().LibID, r.Take(), World.Cid.Email);
    Device->Sync()->RemovePublishUserLib(c, Device->Lib(c)->Info().LibID, r.Take());
    ASSERT_TRUE(r.Wait(3));
    // Counted by library, since the order of completion is not fixed. A total of three alone would
    // not reveal one library answered twice and another not at all.
    QMap<QString, int> byLib;
    for (const TUserLibSyncCallBackInfo &i : r.List) {
        EXPECT_EQ(i.Code, 0) << i.ServerMessage.toStdString();
        byLib[i.LibGuid] += 1;
        // Only the share request returns users, so finding Cid under this id shows that the answer
        // reached the right operation.
        if (i.LibGuid == b) {
            ASSERT_EQ(i.ShareUserList.size(), 1);
            EXPECT_EQ(i.ShareUserList[0].Email, World.Cid.Email);
        }
    }
    EXPECT_EQ(byLib.value(a), 1);
    EXPECT_EQ(byLib.value(b), 1);
    EXPECT_EQ(byLib.value(c), 1);
    // Withdrawing a library clears its cloud id but keeps the local library, while the one that
    // was merely checked keeps its id.
    EXPECT_TRUE(Device->Lib(c)->Info().LibID.isEmpty());
    EXPECT_FALSE(Device->Lib(a)->Info().LibID.isEmpty());
}

// The account's list and the public catalogue share their entries' shape but not their
// owner and count fields: each list takes its own from a reply that carries both.
TEST(UserLibReplyTest, EachLibraryListReadsItsOwnFieldsAndSkipsWhatIsNotAnEntry)
{
    // The leading 7 is no object and must be skipped without losing the entry after it. Version
    // and userID are numbers here and are expected as text, "12" and "42".
    const QByteArray reply = R"({"code":0,"message":"","libs":[7,{
        "id":"L1","name":"Shapes","description":"Round%20ones","version":12,
        "ownerEmail":"owner@example.test","userEmail":"author@example.test","userName":"Author",
        "userID":42,"SharedCount":3,"isPublic":true,"isAdded":true,
        "thumbURL":"http://thumb.test/1.png","previewURL":"https://preview.test/1"}]})";
    qint32 code = -1;
    QString message;
    QJsonObject object;
    ASSERT_TRUE(UserLibReply::Read(reply, code, message, object));

    const QList<TZorvUserLibSyncInfo> cloud = UserLibReply::ReadCloudLibs(object);
    ASSERT_EQ(cloud.size(), 1);
    EXPECT_EQ(cloud[0].LibID, QStringLiteral("L1"));
    EXPECT_EQ(cloud[0].Name, QStringLiteral("Shapes"));
    // Stays encoded: the readers hand the description on as it came, so decoding is left to
    // whoever uses it.
    EXPECT_EQ(cloud[0].Description, QStringLiteral("Round%20ones"));
    EXPECT_EQ(cloud[0].Version, QStringLiteral("12"));
    // The account's list takes its owner from ownerEmail, while the public list below takes it
    // from userEmail. Both are in the reply with different values, so a mix-up would show.
    EXPECT_EQ(cloud[0].OwnerEmail, QStringLiteral("owner@example.test"));
    EXPECT_EQ(cloud[0].SharedCount, 3);
    EXPECT_TRUE(cloud[0].isPublic);

    const QList<TZorvPublicLibInfo> offered = UserLibReply::ReadPublicLibs(object);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].LibID, QStringLiteral("L1"));
    EXPECT_EQ(offered[0].Name, QStringLiteral("Shapes"));
    EXPECT_EQ(offered[0].Description, QStringLiteral("Round%20ones"));
    EXPECT_EQ(offered[0].Version, QStringLiteral("12"));
    EXPECT_EQ(offered[0].OwnerEmail, QStringLiteral("author@example.test"));
    EXPECT_EQ(offered[0].OwnerName, QStringLiteral("Author"));
    EXPECT_EQ(offered[0].OwnerID, QStringLiteral("42"));
    EXPECT_EQ(offered[0].ShareCount, 3);
    EXPECT_TRUE(offered[0].IsAdd);
    EXPECT_EQ(offered[0].ThumbURL, QStringLiteral("http://thumb.test/1.png"));
    EXPECT_EQ(offered[0].PreviewURL, QStringLiteral("https://preview.test/1"));
}
