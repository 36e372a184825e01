/*
 * Runs the client's project sync end to end against a local service, from the first pre-sync to
 * the merge of a pulled patch into a project file. A sync follows a fixed order: a project
 * container is written, its index goes out in a pre-sync, and the push or pull object of the reply
 * is handed back through Push or PullInto. Such an object holds until another push to the same
 * title is stored; after that the service refuses it and a new pre-sync is needed. The access
 * token and service address are shared by all requests, so tests that change them rely on the base
 * fixture to put them back. A table of cases pins down how the service chooses between push, pull,
 * conflict and nothing to do.
 */
#include "CloudSyncSupport.h"

#include <foundation/UURLHelper.h>

#include <ScopedLanguage.h>

#include <QDir>
#include <QTemporaryDir>

using namespace cloudtest;

namespace {

/** One signed-in account against the local service, with a project file of its own. */
class CloudSyncService : public AccountServiceTest
{
protected:
    // The base SetUp has to run first: it checks that the service is running and saves the token
    // and addresses that the lines below replace, so that TearDown can restore them.
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        ASSERT_TRUE(FLanguage.Loaded);
        ASSERT_TRUE(FDir.isValid());
        TURLHelper::ApiBase = Service->ApiBase();
        FToken = SignedInToken(UniqueEmail("sync"));
        ASSERT_FALSE(FToken.isEmpty());
        // Requests take the token from this shared setting and not from a parameter, so a test can
        // act as another account by swapping it.
        SetAccessToken(FToken);
    }

    // Seeds the account, then signs in with a signed form and returns the session id of the reply.
    // The result is empty when the reply holds no "sid" string, so callers that depend on it
    // should check.
    static QString SignedInToken(const QString &AEmail)
    {
        SeedUser(AEmail, QStringLiteral("secret-pw"));
        const QJsonObject r = zvtest::FetchJson(Service->Api(QStringLiteral("/user/login")),
                                                SignedForm({{"email", AEmail}, {"password", "secret-pw"}}));
        return r.value(QStringLiteral("sid")).toString();
    }

    // Returns the full path in the test's temporary directory. Using a name again overwrites the
    // earlier file, which the decision table relies on when it writes "version.zv" for one version
    // after another.
    QString Project(const QString &AName, const TEntryList &AEntries)
    {
        const QString name = FDir.filePath(AName);
        EXPECT_TRUE(WriteFile(name, MakeContainer(AEntries)));
        return name;
    }

    // Outcome of one asynchronous request. Success and failure callbacks both set Done, so a wait
    // ends either way; an empty Error then means success.
    struct TResult {
        bool Done = false;
        QString Error;
    };

    // Asks without a base, so the service has just the local index to compare with its versions.
    CloudSync::TPreSyncReply PreSync(const QString &ATitle, const QString &AFile, TResult *AResult = nullptr)
    {
        return PreSyncFrom(ATitle, AFile, QString(), AResult);
    }

    /** A pre-sync telling the service the index of the cloud copy the file derives from
     *  (none when empty, as an old client asks). */
    CloudSync::TPreSyncReply PreSyncFrom(const QString &ATitle, const QString &AFile, const QString &ABasedIndex,
                                         TResult *AResult = nullptr)
    {
        CloudSync::TPreSyncReply reply;
        TResult result;
        // The callbacks write to locals of this function by reference, so it must not return
        // before one of them has run; the wait below sees to that.
        CloudRequests::PreSync(
            nullptr, ATitle, CloudSync::GetProjectIndex(AFile, {}), QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) {
                reply = r;
                result.Done = true;
            },
            [&](const QString &m) {
                result.Error = m;
                result.Done = true;
            },
            ABasedIndex);
        EXPECT_TRUE(zvtest::WaitFor([&] { return result.Done; }));
        // A caller that passes AResult judges the error itself, as the network failure test does.
        // Without it, an error fails the test here.
        if (AResult)
            *AResult = result;
        else
            EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        return reply;
    }

    /** Pushes what the push object names; the service's message on failure. */
    QString Push(const QString &ATitle, const QString &AFile, const QJsonObject &APush, const QString &APatch = {})
    {
        // Without a patch from the caller, one is built from the file with just the entries the
        // push object names. Passing a patch is how a test sends bytes that do not fit the push
        // object.
        const QString patch = APatch.isEmpty() ? CloudSync::ExtractPatch(AFile, CloudSync::PushNames(APush)) : APatch;
        TResult result;
        CloudRequests::Push(
            nullptr, ATitle, patch, APush, QStringLiteral("my comment"), [&](const QString &) { result.Done = true; },
            [&](const QString &m) {
                result.Error = m;
                result.Done = true;
            });
        EXPECT_TRUE(zvtest::WaitFor([&] { return result.Done; }));
        // The patch is deleted after use, also when the caller supplied it, so each wrong patch in
        // a test needs a file of its own.
        QFile::remove(patch);
        return result.Error;
    }

    /** Pulls and merges into the file. */
    QString PullInto(const QString &ATitle, const QString &AFile, const QJsonObject &APull)
    {
        TResult result;
        QByteArray patch;
        // Two requests in a row: the first answers with a URL, the second fetches the patch from
        // it. Success of the first does not set Done, so the single wait below covers both; a
        // failure of either ends it.
        CloudRequests::Pull(
            nullptr, ATitle, APull,
            [&](const QString &, const QString &AURL) {
                CloudRequests::DownloadBytes(
                    nullptr, AURL, {},
                    [&](const QByteArray &AData) {
                        patch = AData;
                        result.Done = true;
                    },
                    [&](const QString &m) {
                        result.Error = m;
                        result.Done = true;
                    });
            },
            [&](const QString &m) {
                result.Error = m;
                result.Done = true;
            });
        EXPECT_TRUE(zvtest::WaitFor([&] { return result.Done; }));
        // A refused pull or a failed download must leave the project file as it was, so the merge
        // runs only without an error. The names the pull object lists as removed are passed along,
        // as the patch itself cannot show what is to go.
        if (result.Error.isEmpty())
            CloudSync::MergePatch(AFile, patch, CloudSync::RemovedNames(APull), {});
        return result.Error;
    }

    // Messages are compared as exact text, so SetUp insists that the language is loaded before a
    // test runs.
    TScopedLanguage FLanguage;
    // Holds the project and patch files of one test and is deleted with the fixture.
    QTemporaryDir FDir;
    QString FToken;
};

// The order counts: the first push is expected to name the entries in this order. The service
// counts two pages here, so "Main.zvk" is not one of them.
const TEntryList Base{{"Main.zvk", "main"}, {"ZBX/p1.xml", "page one"}, {"ZBX/p2.xml", "page two"}};

// Returns a changed copy: an entry of that name keeps its place and gets the new data, an unknown
// name goes to the end. With(With(Base, "ZBX/p2.xml", ...), "ZBX/p3.xml", ...) gives Main.zvk, p1,
// p2, p3. The list is taken by value, so the shared constants stay as they are.
TEntryList With(TEntryList AList, const QString &AName, const QByteArray &AData)
{
    for (auto &e : AList)
        if (e.first == AName) {
            e.second = AData;
            return AList;
        }
    AList.append({AName, AData});
    return AList;
}

} // namespace

TEST_F(CloudSyncService, ANewProjectPushesEverythingAndThenIsInStep)
{
    const QString file = Project(QStringLiteral("a.zv"), Base);
    // The title must survive the trip as a form field: an unescaped ampersand would end the field
    // early, and the Chinese characters need encoding.
    const CloudSync::TPreSyncReply first = PreSync(QStringLiteral("Shop & Co 商店"), file);
    ASSERT_TRUE(first.HasPush);
    EXPECT_FALSE(first.HasPull);
    EXPECT_TRUE(first.BasedVersion().isEmpty());
    EXPECT_EQ(CloudSync::PushNames(first.Push), (QStringList{"Main.zvk", "ZBX/p1.xml", "ZBX/p2.xml"}));
    EXPECT_EQ(Push(QStringLiteral("Shop & Co 商店"), file, first.Push), QString());

    // No base is sent here either, yet the service finds nothing to do, because the local index
    // equals its newest version.
    const CloudSync::TPreSyncReply again = PreSync(QStringLiteral("Shop & Co 商店"), file);
    EXPECT_FALSE(again.HasPush);
    EXPECT_FALSE(again.HasPull);
    EXPECT_FALSE(again.ID.isEmpty());
    EXPECT_EQ(again.LatestVersionPageCount, 2);

    // A second push with the spent id is refused.
    EXPECT_FALSE(Push(QStringLiteral("Shop & Co 商店"), file, first.Push).isEmpty());
}

TEST_F(CloudSyncService, AnotherMachinesChangeIsPulledOrConflicts)
{
    const QString title = QStringLiteral("Shared");
    const QString mine = Project(QStringLiteral("mine.zv"), Base);
    // Taken while the file still equals what becomes version 1, so it can later stand for the copy
    // both machines started from.
    const QString v1 = CloudSync::GetProjectIndex(mine, {});
    ASSERT_EQ(Push(title, mine, PreSync(title, mine).Push), QString());
    // The other machine, which had the first version, changes page two and adds a page.
    const QString other =
        Project(QStringLiteral("other.zv"), With(With(Base, "ZBX/p2.xml", "two, edited"), "ZBX/p3.xml", "three"));
    // Sending v1 as the base lets the service see that the cloud has not moved since, so the
    // differences are local changes to push and not a conflict.
    const CloudSync::TPreSyncReply theirs = PreSyncFrom(title, other, v1);
    ASSERT_TRUE(theirs.HasPush);
    EXPECT_FALSE(theirs.HasPull);
    EXPECT_EQ(theirs.BasedVersion(), QStringLiteral("1"));
    // The comparison is sensitive to order: the new page comes before the changed one.
    EXPECT_EQ(CloudSync::PushNames(theirs.Push), (QStringList{"ZBX/p3.xml", "ZBX/p2.xml"}));
    ASSERT_EQ(Push(title, other, theirs.Push), QString());

    // Unchanged here: only a pull, which brings their pages.
    const CloudSync::TPreSyncReply behind = PreSync(title, mine);
    EXPECT_FALSE(behind.HasPush);
    ASSERT_TRUE(behind.HasPull);

    // Changed here as well: both, a conflict.
    const QString edited = Project(QStringLiteral("edited.zv"), With(Base, "ZBX/p1.xml", "one, mine"));
    // Against v1 this copy changed page one, while the cloud changed page two and added page
    // three. The changes touch different entries, and it is still reported as push and pull
    // together.
    const CloudSync::TPreSyncReply conflict = PreSyncFrom(title, edited, v1);
    EXPECT_TRUE(conflict.HasPush);
    EXPECT_TRUE(conflict.HasPull);
    EXPECT_EQ(conflict.BasedVersion(), QStringLiteral("1"));

    // The pull object from before the conflict check is still good, since a pre-sync stores
    // nothing and no push came in between.
    ASSERT_EQ(PullInto(title, mine, behind.Pull), QString());
    // The merge puts the pulled entries first and the kept ones after them, so the container's
    // order differs from the one the other machine pushed.
    EXPECT_EQ(ReadContainer(ReadFile(mine)), (TEntryList{{"ZBX/p2.xml", "two, edited"},
                                                         {"ZBX/p3.xml", "three"},
                                                         {"Main.zvk", "main"},
                                                         {"ZBX/p1.xml", "page one"}}));
    const CloudSync::TPreSyncReply after = PreSync(title, mine);
    EXPECT_FALSE(after.HasPush || after.HasPull);
}

TEST_F(CloudSyncService, AForeignIdOrAWrongPatchStoresNothing)
{
    const QString title = QStringLiteral("Guarded");
    const QString file = Project(QStringLiteral("g.zv"), Base);
    const CloudSync::TPreSyncReply mine = PreSync(title, file);

    // Another account's id.
    const QString otherToken = SignedInToken(UniqueEmail("other"));
    // The pre-sync runs as the other account and the token is put back before the push, so the
    // push object belongs to one account and the token to another.
    SetAccessToken(otherToken);
    const CloudSync::TPreSyncReply foreign = PreSync(title, file);
    SetAccessToken(FToken);
    EXPECT_FALSE(Push(title, file, foreign.Push).isEmpty());

    // A patch whose bytes are not those of the index, and one missing a named entry.
    const QString wrong = FDir.filePath(QStringLiteral("wrong.zip"));
    // "tampered" has eight bytes, just as "page one" has, so the entry's size does not give the
    // change away; its content has to be compared.
    ASSERT_TRUE(WriteFile(wrong, MakeContainer({{"Main.zvk", "main"}, {"ZBX/p1.xml", "tampered"}, {"ZBX/p2.xml", "page two"}})));
    EXPECT_FALSE(Push(title, file, mine.Push, wrong).isEmpty());
    const QString missing = FDir.filePath(QStringLiteral("missing.zip"));
    ASSERT_TRUE(WriteFile(missing, MakeContainer({{"Main.zvk", "main"}})));
    EXPECT_FALSE(Push(title, file, mine.Push, missing).isEmpty());
    const QString notZip = FDir.filePath(QStringLiteral("bad.zip"));
    ASSERT_TRUE(WriteFile(notZip, "not a zip"));
    EXPECT_FALSE(Push(title, file, mine.Push, notZip).isEmpty());

    // An empty based version together with a push is the answer for a project the cloud does not
    // hold, which shows that none of the refused pushes left a version.
    const CloudSync::TPreSyncReply still = PreSync(title, file);
    EXPECT_TRUE(still.HasPush);
    EXPECT_TRUE(still.BasedVersion().isEmpty()) << "a refused push stored a version";
    TResult exists;
    // Starts as true so that a failed request, which sets the error and leaves this alone, also
    // fails the last check.
    bool exist = true;
    CloudRequests::Exists(
        nullptr, title,
        [&](bool AExist) {
            exist = AExist;
            exists.Done = true;
        },
        [&](const QString &m) {
            exists.Error = m;
            exists.Done = true;
        });
    ASSERT_TRUE(zvtest::WaitFor([&] { return exists.Done; }));
    EXPECT_FALSE(exist);
}

TEST_F(CloudSyncService, EveryRouteRefusesABadTokenAndAnOversizedBody)
{
    const QStringList routes{"/sync/preSync", "/sync/push",    "/sync/pull",    "/sync/exists",      "/sync/download",
                             "/sync/delete",  "/sync/list",    "/sync/publish", "/sync/unpublish",   "/sync/config",
                             "/sync/setpassword", "/sync/revisions", "/upload/image"};
    const QString file = Project(QStringLiteral("t.zv"), Base);
    const QByteArray form = Form({{"title", "T"}, {"index", CloudSync::GetProjectIndex(file, {})}});
    for (const QString &route : routes) {
        SCOPED_TRACE(route.toStdString());
        // One missing token and one made-up token, which the service must treat alike.
        for (const QString &token : {QString(), QStringLiteral("not-a-token")}) {
            int status = 0;
            const QByteArray body =
                zvtest::FetchRaw(Service->Api(route) + QStringLiteral("?Token=") + token, form, &status);
            // The refusal is read from the "code" of the JSON body and not from the HTTP status. A
            // body that is not JSON gives 0 and fails the check.
            EXPECT_EQ(QJsonDocument::fromJson(body).object().value(QStringLiteral("code")).toInt(), 401);
        }
        // Uploads of a sync may be large; every other form is small.
        if (route == QLatin1String("/sync/preSync") || route == QLatin1String("/sync/push"))
            continue;
        int status = 0;
        // The token is valid here, so the size alone can cause the refusal: 3 * 1024 * 1024 is
        // 3,145,728 characters. This one is checked by HTTP status 413, content too large.
        zvtest::FetchRaw(Service->Api(route) + QStringLiteral("?Token=") + FToken,
                         Form({{"title", "T"}, {"x", QString(3 * 1024 * 1024, QLatin1Char('x'))}}), &status);
        EXPECT_EQ(status, 413);
    }
    // The requests above used this same title, so a pre-sync that still sees a new project shows
    // that none of them stored anything.
    const CloudSync::TPreSyncReply reply = PreSync(QStringLiteral("T"), file);
    EXPECT_TRUE(reply.BasedVersion().isEmpty());
    EXPECT_TRUE(reply.HasPush);
}

TEST_F(CloudSyncService, ANetworkFailureGivesTheSyncMessage)
{
    // Replaces the address set in SetUp with a port that refuses connections, so the request fails
    // before any service can answer. TearDown restores the saved address.
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort());
    const QString file = Project(QStringLiteral("n.zv"), Base);
    TResult result;
    // The result is passed in because the error is expected; without it PreSync would fail the
    // test.
    PreSync(QStringLiteral("N"), file, &result);
    EXPECT_EQ(result.Error, QStringLiteral("Unable to sync. Please check the network connection and try again."));
}

namespace {

/** One row of the service's decisions: the versions the cloud holds (oldest first), the
 *  local copy, and what the client tells of the copy it derives from. */
struct TDecisionRow {
    // Names the row in the trace of a failed check.
    const char *Case;
    // Pushed in turn before the row is checked, so the first becomes version "1", the second "2".
    // An empty list leaves the project unknown to the cloud.
    QList<TEntryList> Versions;
    bool DeletedInCloud = false;
    TEntryList Local;
    /** The copy the local one derives from; nullopt: not told (an old client, or a file the
     *  client never synced). */
    std::optional<TEntryList> Based;
    // Push and Pull are the expected answer; both together mean a conflict, neither means the
    // copies are in step.
    bool Push = false;
    bool Pull = false;
    /** "basedVersion" of the push object, when there is one. */
    QString BasedVersion;
    /** The based index sent as it is, unread (overrides Based). */
    QString RawBased;
};

// A project whose Home remark and page list both machines change.
const TEntryList Home{{"Main.zvk", "pages: home, two"}, {"ZBX/home.xml", "remark"}, {"ZBX/two.xml", "two"}};
// Changes "Main.zvk" and the Home page and adds page b; "ZBX/two.xml" stays as in Home.
const TEntryList HomeTheirs =
    With(With(With(Home, "Main.zvk", "pages: home, two, b"), "ZBX/home.xml", "remark, theirs"), "ZBX/b.xml", "b");
// Changes the same two entries in another way and adds page a. It shares just "ZBX/two.xml" with
// Home, and just that entry with HomeTheirs: one match each, so counting equal entries cannot tell
// which of the two it came from.
const TEntryList HomeMine =
    With(With(With(Home, "Main.zvk", "pages: home, two, a"), "ZBX/home.xml", "remark, mine"), "ZBX/a.xml", "a");

} // namespace

TEST_F(CloudSyncService, ThePreSyncDecidesFromTheCopyTheLocalOneDerivesFrom)
{
    // Values are given by position in the order of the struct's fields, and trailing ones may be
    // left out. In "only local after a pull of the newest" the cloud holds Home as 1 and
    // HomeTheirs as 2; the base equals HomeTheirs, so the answer is a push based on "2". A base
    // that matches no version, or none at all, gives "unknown" when the local copy has something
    // new.
    const QList<TDecisionRow> rows{
        {"nothing changed", {Home}, false, Home, Home, false, false},
        {"only local", {Home}, false, HomeMine, Home, true, false, "1"},
        {"only cloud", {Home, HomeTheirs}, false, Home, Home, false, true},
        // Both changed the same entries, so the local copy has as many entries
        // equal to the newest version as to the one it derives from.
        {"both", {Home, HomeTheirs}, false, HomeMine, Home, true, true, "1"},
        {"both, the cloud two versions ahead", {Home, HomeTheirs, With(HomeTheirs, "ZBX/two.xml", "two, theirs")}, false,
         HomeMine, Home, true, true, "1"},
        {"both the same way", {Home, HomeTheirs}, false, HomeTheirs, Home, false, false},
        {"only local after a pull of the newest", {Home, HomeTheirs}, false, With(HomeTheirs, "ZBX/a.xml", "a"),
         HomeTheirs, true, false, "2"},
        {"a new project", {}, false, HomeMine, std::nullopt, true, false, ""},
        {"a new project the client knew", {}, false, HomeMine, Home, true, false, ""},
        {"a project deleted in the cloud", {Home}, true, HomeMine, Home, true, false, ""},
        {"a base no version is any more", {HomeTheirs}, false, HomeMine, Home, true, true, "unknown"},
        // Without a base the service cannot tell, and asks unless nothing local is new.
        {"not told, equal to the newest", {Home, HomeTheirs}, false, HomeTheirs, std::nullopt, false, false},
        {"not told, equal to an older version", {Home, HomeTheirs}, false, Home, std::nullopt, false, true},
        {"not told, changed", {Home}, false, HomeMine, std::nullopt, true, true, "unknown"},
        {"not told, both changed the same entries", {Home, HomeTheirs}, false, HomeMine, std::nullopt, true, true, "unknown"},
        {"an unreadable base tells nothing", {Home}, false, HomeMine, std::nullopt, true, true, "unknown",
         QStringLiteral("[{\"name\": 1}]")},
    };
    int n = 0;
    for (const TDecisionRow &row : rows) {
        SCOPED_TRACE(row.Case);
        // A title per row keeps the rows apart, as they all use the same account.
        const QString title = QStringLiteral("Decision %1").arg(++n);
        QString id;
        for (const TEntryList &version : row.Versions) {
            const QString file = Project(QStringLiteral("version.zv"), version);
            // Sent without a base, so from the second version on the service also offers a pull.
            // The push is accepted all the same and becomes the next version, which is why just
            // HasPush is required.
            const CloudSync::TPreSyncReply reply = PreSync(title, file);
            ASSERT_TRUE(reply.HasPush);
            ASSERT_EQ(Push(title, file, reply.Push), QString());
        }
        if (row.DeletedInCloud) {
            // Delete takes the cloud's id and not the title. A pre-sync of the newest version is
            // in step with the cloud and returns that id without changing anything.
            const QString file = Project(QStringLiteral("version.zv"), row.Versions.last());
            const QString cloudID = PreSync(title, file).ID;
            ASSERT_FALSE(cloudID.isEmpty());
            TResult deleted;
            CloudRequests::Delete(
                nullptr, cloudID, [&] { deleted.Done = true; },
                [&](const QString &m) {
                    deleted.Error = m;
                    deleted.Done = true;
                });
            ASSERT_TRUE(zvtest::WaitFor([&] { return deleted.Done; }));
            ASSERT_EQ(deleted.Error, QString());
        }
        // The raw text goes out when the row has no Based; with neither, the string stays empty
        // and the service is told nothing.
        QString based = row.RawBased;
        if (row.Based)
            based = CloudSync::GetProjectIndex(Project(QStringLiteral("based.zv"), *row.Based), {});
        const QString local = Project(QStringLiteral("local.zv"), row.Local);
        const CloudSync::TPreSyncReply reply = PreSyncFrom(title, local, based);
        EXPECT_EQ(reply.HasPush, row.Push);
        EXPECT_EQ(reply.HasPull, row.Pull);
        // The based version is part of the push object, so it has a meaning only in rows that
        // expect a push.
        if (row.Push)
            EXPECT_EQ(reply.BasedVersion().toStdString(), row.BasedVersion.toStdString());
        bool isNew = false;
        // Turns the two flags into the client's state: both give a conflict, one alone gives that
        // direction, none gives finished.
        const TSyncState expected =
            row.Push && row.Pull ? SyConflict : row.Push ? SyPush : row.Pull ? SyPull : SyFinish;
        EXPECT_EQ(CloudSync::StateOf(reply, &isNew), expected);
        // A project counts as new when there is a push, no pull and an empty based version. "a new
        // project" fits; "only local" does not, as it is based on "1".
        EXPECT_EQ(isNew, row.Push && !row.Pull && row.BasedVersion.isEmpty());
    }
}

TEST_F(CloudSyncService, AConflictsDownloadBringsTheCloudAndItsUploadKeepsTheCloudsVersion)
{
    const QString title = QStringLiteral("Both ways");
    const QString home = Project(QStringLiteral("home.zv"), Home);
    const QString based = CloudSync::GetProjectIndex(home, {});
    ASSERT_EQ(Push(title, home, PreSync(title, home).Push), QString());
    const QString theirs = Project(QStringLiteral("theirs.zv"), HomeTheirs);
    // Based on version 1, so this is a plain push that makes HomeTheirs version 2 while the copies
    // below still derive from version 1.
    ASSERT_EQ(Push(title, theirs, PreSyncFrom(title, theirs, based).Push), QString());

    // Download: the cloud's copy, whole, over the local one.
    const QString mine = Project(QStringLiteral("mine.zv"), HomeMine);
    const CloudSync::TPreSyncReply down = PreSyncFrom(title, mine, based);
    ASSERT_TRUE(down.HasPush && down.HasPull);
    // HomeMine has a page the cloud lacks, "ZBX/a.xml". The result equals HomeTheirs only if the
    // merge also drops that page.
    ASSERT_EQ(PullInto(title, mine, down.Pull), QString());
    TEntryList merged = ReadContainer(ReadFile(mine)), expected = HomeTheirs;
    // The merge does not keep the pushed order, so both lists are sorted and just names and
    // contents are compared.
    std::sort(merged.begin(), merged.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(merged, expected);

    // Upload: the local copy becomes the newest version; the one it replaced stays a revision.
    const QString again = Project(QStringLiteral("again.zv"), HomeMine);
    // Needs a fresh copy of HomeMine, because the download above has overwritten the first one.
    // The same old base gives the same conflict again.
    const CloudSync::TPreSyncReply up = PreSyncFrom(title, again, based);
    ASSERT_TRUE(up.HasPush && up.HasPull);
    ASSERT_EQ(Push(title, again, up.Push), QString());
    // With the copy just uploaded as its own base, the cloud has nothing newer to offer.
    EXPECT_FALSE(PreSyncFrom(title, again, CloudSync::GetProjectIndex(again, {})).HasPull);
    QJsonObject revisions;
    bool answered = false;
    CloudRequests::Revisions(nullptr, title, [&](const QJsonObject &AReply) {
        revisions = AReply;
        answered = true;
    });
    ASSERT_TRUE(zvtest::WaitFor([&] { return answered; }));
    // Home, HomeTheirs and HomeMine: three pushes, three revisions, with none replaced by the
    // forced upload.
    EXPECT_EQ(revisions.value(QStringLiteral("revisions")).toArray().size(), 3);
}

TEST_F(CloudSyncService, ARefusalOfTheCloudReadsInTheInterfacesLanguage)
{
    // Switched before any request is made, so the refusals below are expected in Chinese.
    ASSERT_TRUE(FLanguage.Switch(QStringLiteral("Chinese")));
    const QString title = QStringLiteral("Raced");
    const QString home = Project(QStringLiteral("home.zv"), Home);
    const QString based = CloudSync::GetProjectIndex(home, {});
    ASSERT_EQ(Push(title, home, PreSync(title, home).Push), QString());
    const QString mine = Project(QStringLiteral("mine.zv"), HomeMine);
    // Decided while version 1 is the newest; the push of HomeTheirs below makes this answer out of
    // date.
    const CloudSync::TPreSyncReply push = PreSyncFrom(title, mine, based);
    ASSERT_TRUE(push.HasPush);
    const QString theirs = Project(QStringLiteral("theirs.zv"), HomeTheirs);
    ASSERT_EQ(Push(title, theirs, PreSyncFrom(title, theirs, based).Push), QString());

    EXPECT_EQ(Push(title, mine, push.Push), QStringLiteral("同步已过期，请重新同步。"));

    // A project the cloud does not hold.
    QJsonObject revisions;
    bool answered = false;
    // Revisions has a single callback, so a refusal arrives there too, as a "message" in the
    // reply.
    CloudRequests::Revisions(nullptr, QStringLiteral("Nowhere"), [&](const QJsonObject &AReply) {
        revisions = AReply;
        answered = true;
    });
    ASSERT_TRUE(zvtest::WaitFor([&] { return answered; }));
    EXPECT_EQ(revisions.value(QStringLiteral("message")).toString(), QStringLiteral("该项目不在云端。"));

    // An icon that is no picture: the picture's rule, not damaged sync data.
    const QString notAPicture = FDir.filePath(QStringLiteral("icon.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the upload reads it.
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QString iconError;
    bool iconDone = false;
    CloudRequests::UploadIcon(
        nullptr, notAPicture, [&](const QString &) { iconDone = true; },
        [&](const QString &AError) {
            iconError = AError;
            iconDone = true;
        });
    ASSERT_TRUE(zvtest::WaitFor([&] { return iconDone; }));
    // An upload that went through would leave iconError empty and fail here as well.
    EXPECT_EQ(iconError, QStringLiteral("图标必须是不超过 2 MB 的 PNG 或 JPEG 图片。"));
}

TEST_F(CloudSyncService, APushOrPullDecidedBeforeAnotherPushAsksForASyncAgain)
{
    const QString title = QStringLiteral("Raced");
    const QString home = Project(QStringLiteral("home.zv"), Home);
    const QString based = CloudSync::GetProjectIndex(home, {});
    ASSERT_EQ(Push(title, home, PreSync(title, home).Push), QString());

    // Here: local changes only, and nothing new in the cloud, so far.
    const QString mine = Project(QStringLiteral("mine.zv"), HomeMine);
    const CloudSync::TPreSyncReply push = PreSyncFrom(title, mine, based);
    ASSERT_TRUE(push.HasPush);
    // No pull yet: the refusal further down must come from the later push, not from a conflict
    // that was already there.
    ASSERT_FALSE(push.HasPull);
    // And a copy with nothing new, which would pull.
    const QString same = Project(QStringLiteral("same.zv"), Home);

    // Meanwhile the other machine uploads.
    const QString theirs = Project(QStringLiteral("theirs.zv"), HomeTheirs);
    ASSERT_EQ(Push(title, theirs, PreSyncFrom(title, theirs, based).Push), QString());

    // The answer given before it no longer holds: the upload would replace their version.
    EXPECT_EQ(Push(title, mine, push.Push), QStringLiteral("The sync has expired. Please sync again."));
    // Asking again with the same base now shows the other machine's version as well, so the user
    // gets a conflict to decide in place of a silent overwrite.
    const CloudSync::TPreSyncReply again = PreSyncFrom(title, mine, based);
    EXPECT_TRUE(again.HasPush && again.HasPull);

    // A pull decided before a push brings what nobody asked about: asked again as well.
    const CloudSync::TPreSyncReply pull = PreSyncFrom(title, same, based);
    ASSERT_TRUE(pull.HasPull);
    const QString newer = Project(QStringLiteral("newer.zv"), With(HomeTheirs, "ZBX/two.xml", "two, theirs"));
    // Based on HomeTheirs, the newest version at this point, so it is a plain push that adds
    // version 3 and makes the pull object above out of date.
    ASSERT_EQ(Push(title, newer, PreSyncFrom(title, newer, CloudSync::GetProjectIndex(theirs, {})).Push), QString());
    EXPECT_EQ(PullInto(title, same, pull.Pull), QStringLiteral("The sync has expired. Please sync again."));
    // The refusal comes before the merge, so the file still holds the same entries in the same
    // order.
    EXPECT_EQ(ReadContainer(ReadFile(same)), Home);
}
