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
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        ASSERT_TRUE(FLanguage.Loaded);
        ASSERT_TRUE(FDir.isValid());
        TURLHelper::ApiBase = Service->ApiBase();
        FToken = SignedInToken(UniqueEmail("sync"));
        ASSERT_FALSE(FToken.isEmpty());
        SetAccessToken(FToken);
    }

    static QString SignedInToken(const QString &AEmail)
    {
        SeedUser(AEmail, QStringLiteral("secret-pw"));
        const QJsonObject r = zvtest::FetchJson(Service->Api(QStringLiteral("/user/login")),
                                                SignedForm({{"email", AEmail}, {"password", "secret-pw"}}));
        return r.value(QStringLiteral("sid")).toString();
    }

    QString Project(const QString &AName, const TEntryList &AEntries)
    {
        const QString name = FDir.filePath(AName);
        EXPECT_TRUE(WriteFile(name, MakeContainer(AEntries)));
        return name;
    }

    struct TResult {
        bool Done = false;
        QString Error;
    };

    CloudSync::TPreSyncReply PreSync(const QString &ATitle, const QString &AFile, TResult *AResult = nullptr)
    {
        CloudSync::TPreSyncReply reply;
        TResult result;
        CloudRequests::PreSync(
            nullptr, ATitle, CloudSync::GetProjectIndex(AFile, {}), QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) {
                reply = r;
                result.Done = true;
            },
            [&](const QString &m) {
                result.Error = m;
                result.Done = true;
            });
        EXPECT_TRUE(zvtest::WaitFor([&] { return result.Done; }));
        if (AResult)
            *AResult = result;
        else
            EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        return reply;
    }

    /** Pushes what the push object names; the service's message on failure. */
    QString Push(const QString &ATitle, const QString &AFile, const QJsonObject &APush, const QString &APatch = {})
    {
        const QString patch = APatch.isEmpty() ? CloudSync::ExtractPatch(AFile, CloudSync::PushNames(APush)) : APatch;
        TResult result;
        CloudRequests::Push(
            nullptr, ATitle, patch, APush, QStringLiteral("my comment"), [&](const QString &) { result.Done = true; },
            [&](const QString &m) {
                result.Error = m;
                result.Done = true;
            });
        EXPECT_TRUE(zvtest::WaitFor([&] { return result.Done; }));
        QFile::remove(patch);
        return result.Error;
    }

    /** Pulls and merges into the file. */
    QString PullInto(const QString &ATitle, const QString &AFile, const QJsonObject &APull)
    {
        TResult result;
        QByteArray patch;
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
        if (result.Error.isEmpty())
            CloudSync::MergePatch(AFile, patch, CloudSync::RemovedNames(APull), {});
        return result.Error;
    }

    TScopedLanguage FLanguage;
    QTemporaryDir FDir;
    QString FToken;
};

const TEntryList Base{{"Main.zvk", "main"}, {"ZBX/p1.xml", "page one"}, {"ZBX/p2.xml", "page two"}};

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
    const CloudSync::TPreSyncReply first = PreSync(QStringLiteral("Shop & Co 商店"), file);
    ASSERT_TRUE(first.HasPush);
    EXPECT_FALSE(first.HasPull);
    EXPECT_TRUE(first.BasedVersion().isEmpty());
    EXPECT_EQ(CloudSync::PushNames(first.Push), (QStringList{"Main.zvk", "ZBX/p1.xml", "ZBX/p2.xml"}));
    EXPECT_EQ(Push(QStringLiteral("Shop & Co 商店"), file, first.Push), QString());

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
    ASSERT_EQ(Push(title, mine, PreSync(title, mine).Push), QString());
    // The other machine changes page two and adds a page.
    const QString other =
        Project(QStringLiteral("other.zv"), With(With(Base, "ZBX/p2.xml", "two, edited"), "ZBX/p3.xml", "three"));
    const CloudSync::TPreSyncReply theirs = PreSync(title, other);
    ASSERT_TRUE(theirs.HasPush);
    EXPECT_FALSE(theirs.HasPull);
    EXPECT_EQ(theirs.BasedVersion(), QStringLiteral("1"));
    EXPECT_EQ(CloudSync::PushNames(theirs.Push), (QStringList{"ZBX/p3.xml", "ZBX/p2.xml"}));
    ASSERT_EQ(Push(title, other, theirs.Push), QString());

    // Unchanged here: only a pull, which brings their pages.
    const CloudSync::TPreSyncReply behind = PreSync(title, mine);
    EXPECT_FALSE(behind.HasPush);
    ASSERT_TRUE(behind.HasPull);

    // Changed here as well: both, a conflict.
    const QString edited = Project(QStringLiteral("edited.zv"), With(Base, "ZBX/p1.xml", "one, mine"));
    const CloudSync::TPreSyncReply conflict = PreSync(title, edited);
    EXPECT_TRUE(conflict.HasPush);
    EXPECT_TRUE(conflict.HasPull);
    EXPECT_EQ(conflict.BasedVersion(), QStringLiteral("1"));

    ASSERT_EQ(PullInto(title, mine, behind.Pull), QString());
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
    SetAccessToken(otherToken);
    const CloudSync::TPreSyncReply foreign = PreSync(title, file);
    SetAccessToken(FToken);
    EXPECT_FALSE(Push(title, file, foreign.Push).isEmpty());

    // A patch whose bytes are not those of the index, and one missing a named entry.
    const QString wrong = FDir.filePath(QStringLiteral("wrong.zip"));
    ASSERT_TRUE(WriteFile(wrong, MakeContainer({{"Main.zvk", "main"}, {"ZBX/p1.xml", "tampered"}, {"ZBX/p2.xml", "page two"}})));
    EXPECT_FALSE(Push(title, file, mine.Push, wrong).isEmpty());
    const QString missing = FDir.filePath(QStringLiteral("missing.zip"));
    ASSERT_TRUE(WriteFile(missing, MakeContainer({{"Main.zvk", "main"}})));
    EXPECT_FALSE(Push(title, file, mine.Push, missing).isEmpty());
    const QString notZip = FDir.filePath(QStringLiteral("bad.zip"));
    ASSERT_TRUE(WriteFile(notZip, "not a zip"));
    EXPECT_FALSE(Push(title, file, mine.Push, notZip).isEmpty());

    const CloudSync::TPreSyncReply still = PreSync(title, file);
    EXPECT_TRUE(still.HasPush);
    EXPECT_TRUE(still.BasedVersion().isEmpty()) << "a refused push stored a version";
    TResult exists;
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
        for (const QString &token : {QString(), QStringLiteral("not-a-token")}) {
            int status = 0;
            const QByteArray body =
                zvtest::FetchRaw(Service->Api(route) + QStringLiteral("?Token=") + token, form, &status);
            EXPECT_EQ(QJsonDocument::fromJson(body).object().value(QStringLiteral("code")).toInt(), 401);
        }
        // Uploads of a sync may be large; every other form is small.
        if (route == QLatin1String("/sync/preSync") || route == QLatin1String("/sync/push"))
            continue;
        int status = 0;
        zvtest::FetchRaw(Service->Api(route) + QStringLiteral("?Token=") + FToken,
                         Form({{"title", "T"}, {"x", QString(3 * 1024 * 1024, QLatin1Char('x'))}}), &status);
        EXPECT_EQ(status, 413);
    }
    const CloudSync::TPreSyncReply reply = PreSync(QStringLiteral("T"), file);
    EXPECT_TRUE(reply.BasedVersion().isEmpty());
    EXPECT_TRUE(reply.HasPush);
}

TEST_F(CloudSyncService, ANetworkFailureGivesTheSyncMessage)
{
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort());
    const QString file = Project(QStringLiteral("n.zv"), Base);
    TResult result;
    PreSync(QStringLiteral("N"), file, &result);
    EXPECT_EQ(result.Error, QStringLiteral("Unable to sync. Please check the network connection and try again."));
}
