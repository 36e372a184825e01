// Team page locks of the program's project tree, against our own service on
// 127.0.0.1: the lock icon, the lock chain's refusals, releasing, locks of new
// pages, and damaged or late replies.
#include "TreeFixture.h"

#include "ScopedMessageTexts.h"
#include "ZvLocalService.h"

#include <LogTail.h>
#include <ScopedLanguage.h>
#include <ZvLocalService.h>
#include <panels/UZorvProjectTree.h>

#include <cloud/team/UProjectHelper.h>
#include <document/UTeamProjectRevisions.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QJsonArray>
#include <QUrlQuery>

namespace {

using zvtest::TreeFixture;

const auto Standard = zvtest::StandardProject;

/** The web calls, with every call the tree makes written down in order. */
class TRecordingLocks : public ITeamPageLocks
{
public:
    explicit TRecordingLocks(TProjectManager *AManager) : Web(AManager) {}
    void EnterpriseCheckNewVersion(TNewVersionProc ACallBack) override
    {
        Calls << QStringLiteral("check");
        Web.EnterpriseCheckNewVersion(ACallBack);
    }
    void EnterpriseGetPagesLockInfo(TLockListProc ACallBack) override
    {
        Calls << QStringLiteral("locks");
        Web.EnterpriseGetPagesLockInfo(ACallBack);
    }
    void EnterpriseLockPages(const QString &APagesID, TLockProc ACallBack) override
    {
        Calls << QStringLiteral("lock ") + APagesID;
        if (BeforeLock)
            BeforeLock();
        Web.EnterpriseLockPages(APagesID, ACallBack);
    }
    void EnterpriseUnLockPages(const QString &APagesID) override
    {
        Calls << QStringLiteral("unlock ") + APagesID;
        Web.EnterpriseUnLockPages(APagesID);
    }
    TProjectHelper Web;
    QStringList Calls;
    /** Runs as the lock request leaves: another member may act between the tree's look at
     *  the locks and its request. */
    std::function<void()> BeforeLock;
};

class ProjectTreeLocksTest : public TreeFixture
{
public:
    static void SetUpTestSuite()
    {
        Service = std::make_unique<zvtest::TLocalService>();
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
        Seed("/test/seed/teammember", {{"Token", "tok-me"}, {"ID", "S1"}, {"userID", "7"}, {"name", "Me"}});
        Seed("/test/seed/teammember", {{"Token", "tok-ann"}, {"ID", "S1"}, {"userID", "9"}, {"name", "Ann"}});
        // Signed in, but a member of another team only.
        Seed("/test/seed/teammember", {{"Token", "tok-stranger"}, {"ID", "S2"}, {"userID", "11"}, {"name", "Sam"}});
        Seed("/test/seed/teamversion", {{"ID", "S1"}, {"version", "3"}});
    }
    static void TearDownTestSuite() { Service.reset(); }

protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        TServiceSites sites = TURLHelper::DefaultSites();
        sites.ApiBase = Service->ApiBase();
        TURLHelper::SetSites(sites, sites);
        FOldPromptLock = GetAppOption()->IsPromptLockPage;
        FOldPromptUnLock = GetAppOption()->IsPromptUnLockPage;
        SetAccessToken(QStringLiteral("tok-me"));
        RegisterAccountAccess(&Me);
    }
    void TearDown() override
    {
        Idle();
        Seed("/test/seed/teamlock", {{"ID", "S1"}});
        Seed("/test/seed/teamreply", {{"ID", "S1"}});
        SetAccessToken(QString());
        GetAppOption()->IsPromptLockPage = FOldPromptLock;
        GetAppOption()->IsPromptUnLockPage = FOldPromptUnLock;
        CurrentProjectType = ptPersonalProject;
        TreeFixture::TearDown();
        TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
    }

    static void Seed(const char *APath, const QList<QPair<QString, QString>> &AForm)
    {
        QUrlQuery form;
        for (const auto &f : AForm)
            form.addQueryItem(f.first, f.second);
        ASSERT_EQ(zvtest::FetchJson(Service->Api(QString::fromLatin1(APath)),
                                    form.toString(QUrl::FullyEncoded).toUtf8())["code"]
                      .toInt(),
                  0);
    }
    /** Every request of the test has ended and freed itself. */
    static void Idle()
    {
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TZorvProjectTree *Edit() const { return dynamic_cast<TZorvProjectTree *>(PM->Display()); }

    /** A synchronised team project "S1" at version AVersion; ALocks by title. */
    void OpenTeam(const std::function<void(TZorvDocument *)> &AShape, int AVersion = 3,
                  const QList<QPair<QString, int>> &ALocks = {})
    {
        Open(AShape);
        CurrentProjectType = ptTeamProject;
        Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
        Doc()->EnterpriseParams().SyncVersion = AVersion;
        for (TZorvAbstractNode *n : Doc()->GetMainModule()->GetAllVisibleNodes(false))
            n->SetLockEidtorInfo(TEnterprisePageLockInfo());
        for (const auto &l : ALocks) {
            TEnterprisePageLockInfo info;
            info.PageID = Node(l.first)->ID();
            info.UserID = l.second;
            Node(l.first)->SetLockEidtorInfo(info);
        }
        Tree()->LoadProject();
        Recorder = std::make_shared<TRecordingLocks>(PM.get());
        Edit()->SetTeamPageLocks(Recorder);
    }
    /** Another member (9, "Ann") holds the page of that title on the server. */
    void AnnHolds(const QString &ATitle)
    {
        Seed("/test/seed/teamlock", {{"ID", "S1"},
                                     {"pageID", Node(ATitle)->ID()},
                                     {"userID", "9"},
                                     {"name", "Ann"},
                                     {"lockTime", "2026-05-01T10:00:00+02:00"}});
    }
    /** Title -> holder of every lock the server keeps for S1. */
    QMap<QString, int> ServerLocks() const
    {
        const QJsonObject reply =
            zvtest::FetchJson(Service->Api(QStringLiteral("/coprojectlock/getlocks?id=S1&Token=tok-me")));
        QMap<QString, int> locks;
        for (const QJsonValue &v : reply.value(QStringLiteral("locks")).toArray()) {
            const QString id = v[QStringLiteral("pageID")].toString();
            TZorvAbstractNode *n = Doc() ? Doc()->GetMainModule()->FindNodeByID(id) : nullptr;
            locks.insert(n ? n->Title() : id, v[QStringLiteral("userID")].toInt());
        }
        return locks;
    }
    /** Title -> holder as the nodes know it (only held locks). */
    QMap<QString, int> LocalLocks() const
    {
        QMap<QString, int> locks;
        for (TZorvAbstractNode *n : Doc()->GetMainModule()->GetAllVisibleNodes(false))
            if (n->LockEidtorInfo().UserID != 0)
                locks.insert(n->Title(), n->LockEidtorInfo().UserID);
        return locks;
    }
    QString IDs(const QStringList &ATitles) const
    {
        QStringList ids;
        for (const QString &t : ATitles)
            ids << Node(t)->ID();
        return ids.join(QLatin1Char(','));
    }
    /** A user's click on the lock icon of the row. */
    void ClickLock(const QString &ATitle)
    {
        TZorvTreeViewItem *item = Item(ATitle);
        ASSERT_TRUE(item->IsLockVisible()) << ATitle.toStdString();
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Tree()->LockRectOf(item).center().toPoint());
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;
    zvtest::TTestAccount Me;
    std::shared_ptr<TRecordingLocks> Recorder;
    TScopedMessageTexts Texts{
        {msgTeamNewerRevisionBeforeEditing, QStringLiteral("newer version")},
        {msgTeamPageHeldAskLater, QStringLiteral("held by %s")},
        {msgTeamSyncBeforeEndEditing, QStringLiteral("sync first")},
        {msgTeamNotUploadedYet, QStringLiteral("not uploaded")},
        {msgTeamFolderChildHeld, QStringLiteral("folder busy: %s edits %s")},
        {msgTeamPageChildHeld, QStringLiteral("page busy: %s edits %s")},
        {msgEnterpriseProjectHelperPageStartEditHint, QStringLiteral("started editing")},
        {msgEnterpriseProjectHelperPageEndEditHint, QStringLiteral("ended editing")},
        {msgTeamLockAnswerUnreadable, QStringLiteral("cannot read the answer")},
        {msgTeamLockRefused, QStringLiteral("refused: %s")},
        {msgTeamNotMember, QStringLiteral("not a member")}};

private:
    bool FOldPromptLock = true;
    bool FOldPromptUnLock = true;
};

/** A page with a child page, for the page form of the "busy below" message. */
void WithChildPage(TZorvDocument *D)
{
    zvtest::StandardProject(D);
    TZorvPage *p2 = nullptr;
    for (TZorvAbstractNode *n : D->GetMainModule()->AllNodeItems())
        if (n->Title() == QLatin1String("P2"))
            p2 = dynamic_cast<TZorvPage *>(n);
    D->AddPage(p2, QStringLiteral("p2child"));
    p2->SetIsExpanded(true);
}

} // namespace

TEST_F(ProjectTreeLocksTest, TheLockIconTakesAFolderWithItsFreeRowsAndGivesThemBack)
{
    OpenTeam(Standard);
    // Unsaved work is saved before the server is asked.
    Node("P2")->SetTitle(QStringLiteral("P2 renamed"));
    ASSERT_TRUE(PM->CanSave());
    ClickLock("A");
    EXPECT_FALSE(PM->CanSave());
    ASSERT_TRUE(zvtest::WaitFor([&] { return LocalLocks().size() == 5; })) << Edit()->LastRefusal().toStdString();
    Idle();
    EXPECT_EQ(Recorder->Calls, (QStringList{"check", "locks", "lock " + IDs({"A", "a1", "a2", "B", "b1"})}));
    const QMap<QString, int> mine{{"A", 7}, {"a1", 7}, {"a2", 7}, {"B", 7}, {"b1", 7}};
    EXPECT_EQ(ServerLocks(), mine);
    EXPECT_EQ(LocalLocks(), mine);
    EXPECT_EQ(Item("a1")->LockType(), ltLockMine);
    EXPECT_TRUE(Boxes.Texts.contains(QStringLiteral("started editing")));
    EXPECT_TRUE(Edit()->HasMyLockedPages());

    // Mine, but the team data changed since the last sync: refused (in a box that stays),
    // nothing sent.
    Doc()->EnterpriseParams().IsModified = true;
    Recorder->Calls.clear();
    Boxes.Texts.clear();
    ClickLock("A");
    EXPECT_EQ(Edit()->LastRefusal(), QStringLiteral("sync first"));
    EXPECT_EQ(Boxes.Texts, QStringList{"sync first"});
    EXPECT_TRUE(Recorder->Calls.isEmpty());

    // Synchronised: the click gives the folder and what it holds below back.
    Doc()->EnterpriseParams().IsModified = false;
    ClickLock("A");
    ASSERT_TRUE(zvtest::WaitFor([&] { return LocalLocks().isEmpty(); }));
    Idle();
    EXPECT_EQ(Recorder->Calls, QStringList{"unlock " + IDs({"A", "a1", "a2", "B", "b1"})});
    EXPECT_TRUE(ServerLocks().isEmpty());
    EXPECT_EQ(Item("a1")->LockType(), ltUnlock);
    EXPECT_TRUE(Boxes.Texts.contains(QStringLiteral("ended editing")));
}

TEST_F(ProjectTreeLocksTest, TheChainRefusesOnTheFreshStateOfTheServer)
{
    struct TCase
    {
        const char *Name;
        int LocalVersion;
        QString Clicked;
        QString AnnHolds;      // on the server, not yet known to the tree
        QString Refusal;       // why, naming who edits what; in a box that stays
        QStringList Calls;      // after the check
    };
    const QList<TCase> cases{
        {"a newer revision", 2, "a1", "", "newer version", {"check"}},
        {"the page another member holds", 3, "a2", "a2", "held by Ann", {"check", "locks"}},
        {"a folder with a page another member holds", 3, "A", "a1", "folder busy: Ann edits a1", {"check", "locks"}},
        {"a page with a child another member holds", 3, "P2", "p2child", "page busy: Ann edits p2child",
         {"check", "locks"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenTeam(WithChildPage, c.LocalVersion);
        if (!c.AnnHolds.isEmpty())
            AnnHolds(c.AnnHolds);
        Boxes.Texts.clear();
        ClickLock(c.Clicked);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Edit()->LastRefusal().isEmpty(); }));
        Idle();
        EXPECT_EQ(Edit()->LastRefusal(), c.Refusal);
        EXPECT_EQ(Boxes.Texts, QStringList{c.Refusal});
        EXPECT_TRUE(Edit()->LastToast().isEmpty()) << Edit()->LastToast().toStdString();
        EXPECT_EQ(Recorder->Calls, c.Calls);
        // Nothing was taken; the tree now shows what the server said.
        const QMap<QString, int> ann = c.AnnHolds.isEmpty() ? QMap<QString, int>() : QMap<QString, int>{{c.AnnHolds, 9}};
        EXPECT_EQ(ServerLocks(), ann);
        if (c.Calls.size() > 1) {
            EXPECT_EQ(LocalLocks(), ann);
            EXPECT_EQ(Item(c.AnnHolds)->LockType(), ltLockOthers);
            // The lock time arrives in universal time, whatever zone the server wrote.
            EXPECT_EQ(Node(c.AnnHolds)->LockEidtorInfo().LockTime,
                      QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC));
        }
        Seed("/test/seed/teamlock", {{"ID", "S1"}});
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeLocksTest, AMemberOfAnotherTeamGetsTheServersMessageAndNothingChanges)
{
    OpenTeam(Standard);
    SetAccessToken(QStringLiteral("tok-stranger"));
    ClickLock("a1");
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Edit()->LastRefusal().isEmpty(); }));
    Idle();
    EXPECT_EQ(Edit()->LastRefusal(), QStringLiteral("refused: not a member"));
    EXPECT_EQ(Recorder->Calls, QStringList{"check"});
    EXPECT_TRUE(LocalLocks().isEmpty());
    EXPECT_TRUE(ServerLocks().isEmpty());
}

TEST_F(ProjectTreeLocksTest, TheServicesRefusalsReadInTheInterfacesLanguageAndItsWordsGoToTheLog)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    struct TCase
    {
        const char *Name;
        const char *Token;
        bool AnnTakesThePageMeanwhile;
        QString Refusal; // the tree's, on the lock chain's first refusal
        QString Message; // the team project's, on the lock's refusal
        QString Logged;
    };
    const QList<TCase> cases{
        // The holder's name comes as a field of the refusal: the sentence is the client's own.
        {"a page another member took meanwhile", "tok-me", true, "",
         FormatMsg(msgTeamLockRefused, {QStringLiteral("Ann 正在编辑该页面。")}), "The page is being edited by Ann."},
        {"a member of another team", "tok-stranger", false,
         FormatMsg(msgTeamLockRefused, {QStringLiteral("您不是该团队项目的成员。")}), "",
         "You are not a member of this team project."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenTeam(Standard);
        SetAccessToken(QString::fromLatin1(c.Token));
        if (c.AnnTakesThePageMeanwhile)
            Recorder->BeforeLock = [this] { AnnHolds(QStringLiteral("a1")); };
        const TLogTail log;
        ClickLock("a1");
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Edit()->LastRefusal().isEmpty() || !Recorder->Web.LastMessage().isEmpty(); }));
        Idle();
        EXPECT_EQ(Edit()->LastRefusal(), c.Refusal);
        EXPECT_EQ(Recorder->Web.LastMessage(), c.Message);
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
        EXPECT_TRUE(LocalLocks().isEmpty());
        Seed("/test/seed/teamlock", {{"ID", "S1"}});
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeLocksTest, DamagedRepliesGiveAClearMessageAndChangeNothing)
{
    struct TCase
    {
        const char *Name;
        const char *Body; // every lock call of S1 answers this
        QString Toast;    // what the user is told; nothing is asked of the service
    };
    const QList<TCase> cases{
        {"not JSON", "<html>gateway</html>", "cannot read the answer"},
        {"a version answer that is not yes or no", "{\"code\":0,\"payload\":{\"hasNewerVersion\":\"maybe\"}}",
         "cannot read the answer"},
        {"a lock list that is not a list", "{\"code\":0,\"locks\":{\"pageID\":\"x\"}}", "cannot read the answer"},
        {"a lock without a user number", "{\"code\":0,\"locks\":[{\"pageID\":\"x\",\"userID\":\"nine\"}]}",
         "cannot read the answer"},
        {"a lock time that is no time",
         "{\"code\":0,\"locks\":[{\"pageID\":\"x\",\"userID\":9,\"lockTime\":\"yesterday\"}]}",
         "cannot read the answer"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // a2 is known to be held by Ann; nobody holds the rest.
        OpenTeam(Standard, 3, {{"a2", 9}});
        Seed("/test/seed/teamreply", {{"ID", "S1"}, {"body", QString::fromLatin1(c.Body)}});
        ClickLock("a1");
        ASSERT_TRUE(zvtest::WaitFor([&] { return Recorder->Calls.size() >= 1 && NetworkServiceGroup().Count() == 0; }));
        Idle();
        EXPECT_EQ(Edit()->LastRefusal(), c.Toast);
        EXPECT_FALSE(Recorder->Calls.join(' ').contains(QStringLiteral("lock ")));
        EXPECT_EQ(LocalLocks(), (QMap<QString, int>{{"a2", 9}}));
        Seed("/test/seed/teamreply", {{"ID", "S1"}});
        EXPECT_TRUE(ServerLocks().isEmpty());
        PM->CloseProject();
    }
}

TEST_F(ProjectTreeLocksTest, ReleasingAllSendsOneRequestInRowOrder)
{
    OpenTeam(Standard);
    // Nothing held: the command is not offered and sends nothing.
    EXPECT_FALSE(Edit()->CanExecuteAction(paUnlockAllPages));
    Edit()->ExecuteAction(paUnlockAllPages, nullptr);
    EXPECT_TRUE(Recorder->Calls.isEmpty());

    for (const QString &t : {"P2", "b1", "a1"}) {
        Seed("/test/seed/teamlock", {{"ID", "S1"}, {"pageID", Node(t)->ID()}, {"userID", "7"}, {"name", "Me"}});
        Node(t)->SetLockInfoIsMine();
    }
    AnnHolds("c1");
    TEnterprisePageLockInfo ann;
    ann.UserID = 9;
    Node("c1")->SetLockEidtorInfo(ann);
    ASSERT_TRUE(Edit()->CanExecuteAction(paUnlockAllPages));
    Edit()->ExecuteAction(paUnlockAllPages, nullptr);
    EXPECT_EQ(Recorder->Calls, QStringList{"unlock " + IDs({"a1", "b1", "P2"})});
    ASSERT_TRUE(zvtest::WaitFor([&] { return LocalLocks().size() == 1; }));
    Idle();
    EXPECT_EQ(ServerLocks(), (QMap<QString, int>{{"c1", 9}}));
    EXPECT_FALSE(Edit()->HasMyLockedPages());

    // Without a sync ID the project is asked to be synchronised first.
    Node("a1")->SetLockInfoIsMine();
    Doc()->EnterpriseParams().SyncID.clear();
    Recorder->Calls.clear();
    Edit()->ExecuteAction(paUnlockAllPages, nullptr);
    EXPECT_EQ(Edit()->LastRefusal(), QStringLiteral("not uploaded"));
    EXPECT_TRUE(Recorder->Calls.isEmpty());
}

TEST_F(ProjectTreeLocksTest, ANewPageIsLockedForItsCreatorAtOnce)
{
    OpenTeam(Standard);
    Seed("/test/seed/teamlock", {{"ID", "S1"}, {"pageID", Node("A")->ID()}, {"userID", "7"}, {"name", "Me"}});
    Seed("/test/seed/teamlock", {{"ID", "S1"}, {"pageID", Node("a1")->ID()}, {"userID", "7"}, {"name", "Me"}});
    Node("A")->SetLockInfoIsMine();
    Node("a1")->SetLockInfoIsMine();
    Click(Item("a1"));
    auto *page = dynamic_cast<TZorvPage *>(Edit()->ExecuteAction(paNewPage, nullptr));
    ASSERT_NE(page, nullptr);
    // Asked at once, and the page is the creator's without waiting for the reply.
    EXPECT_EQ(Recorder->Calls, QStringList{"lock " + page->ID()});
    EXPECT_TRUE(page->IsLockedEditor());
    ASSERT_TRUE(zvtest::WaitFor([&] { return ServerLocks().value(page->Title()) == 7; }));
    Idle();
    // A new page has no lock prompt: the request's reply does nothing here.
    EXPECT_FALSE(Boxes.Texts.contains(QStringLiteral("started editing")));
}

TEST_F(ProjectTreeLocksTest, AReplyAfterTheProjectClosedOrTheNodeWentDoesNothing)
{
    // Another project replaces it while the chain waits for its first reply.
    OpenTeam(Standard);
    ClickLock("a1");
    ASSERT_EQ(Recorder->Calls, QStringList{"check"});
    ASSERT_TRUE(PM->CreateNew(&Host, nullptr, TZorvProjectParams()));
    Idle();
    EXPECT_EQ(Recorder->Calls, QStringList{"check"});
    EXPECT_TRUE(ServerLocks().isEmpty());

    // The clicked page is deleted while the chain runs: nothing is locked for it.
    OpenTeam(Standard);
    Node("P2")->SetLockInfoIsMine();
    ClickLock("a1");
    TZorvAbstractNode *a1 = Node("a1");
    a1->ParentNode()->RemoveNode(a1, true, false);
    Idle();
    EXPECT_FALSE(Recorder->Calls.join(' ').contains(QStringLiteral("lock ")));
    EXPECT_TRUE(ServerLocks().isEmpty());
    EXPECT_TRUE(Edit()->LastRefusal().isEmpty());
}

TEST_F(ProjectTreeLocksTest, TheServiceTakesTheUserFromTheTokenAndLocksAllOrNothing)
{
    OpenTeam(Standard);
    auto post = [&](const char *APath, const QString &AToken, const QString &AIds) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("id"), QStringLiteral("S1"));
        form.addQueryItem(QStringLiteral("pageIDs"), AIds);
        form.addQueryItem(QStringLiteral("userID"), QStringLiteral("9")); // ignored: the token says who
        return zvtest::FetchJson(Service->Api(QString::fromLatin1(APath) + QStringLiteral("?Token=") + AToken),
                                 form.toString(QUrl::FullyEncoded).toUtf8());
    };
    EXPECT_EQ(post("/coprojectlock/lock", "tok-me", IDs({"a1"}))["code"].toInt(), 0);
    struct TCase
    {
        const char *Name;
        const char *Path;
        QString Token;
        QString Ids;
        int Code;
    };
    const QList<TCase> cases{
        {"no token", "/coprojectlock/lock", "", IDs({"a2"}), 401},
        {"a stranger", "/coprojectlock/lock", "tok-stranger", IDs({"a2"}), 404},
        {"one page of the list held by another", "/coprojectlock/lock", "tok-ann", IDs({"a2", "a1"}), 409},
        {"IDs with blanks", "/coprojectlock/lock", "tok-ann", IDs({"a2"}) + ", x", 400},
        {"no IDs", "/coprojectlock/lock", "tok-ann", "", 400},
        {"freeing another's lock", "/coprojectlock/freelock", "tok-ann", IDs({"a1"}), 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(post(c.Path, c.Token, c.Ids)["code"].toInt(), c.Code);
        EXPECT_EQ(ServerLocks(), (QMap<QString, int>{{"a1", 7}}));
    }
    // A lock is taken with a GET only by nobody.
    EXPECT_EQ(zvtest::FetchJson(Service->Api(QStringLiteral("/coprojectlock/lock?Token=tok-me&id=S1&pageIDs=") +
                                             Node("a2")->ID()))["code"]
                  .toInt(),
              405);
    EXPECT_EQ(ServerLocks(), (QMap<QString, int>{{"a1", 7}}));
}

TEST_F(ProjectTreeLocksTest, WithoutACallbackTheLockListReplacesTheNodesLocks)
{
    OpenTeam(Standard, 3, {{"a1", 7}});
    AnnHolds("a2");
    TProjectHelper web(PM.get());
    web.EnterpriseGetPagesLockInfo(nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return LocalLocks() == QMap<QString, int>{{"a2", 9}}; }));
    Idle();
    // A damaged list leaves nothing counted as editable until the next refresh.
    Node("a1")->SetLockInfoIsMine();
    Seed("/test/seed/teamreply", {{"ID", "S1"}, {"body", "{\"code\":0,\"locks\":[{\"pageID\":7}]}"}});
    web.EnterpriseGetPagesLockInfo(nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return LocalLocks().isEmpty(); }));
    Idle();
    // A project the server has never seen is wholly its creator's, without a request.
    Doc()->EnterpriseParams().SyncID.clear();
    web.EnterpriseGetPagesLockInfo(nullptr);
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);
    EXPECT_EQ(LocalLocks().size(), Doc()->GetMainModule()->GetAllVisibleNodes(false).size());
    // Requests still running when the calls' object goes are dropped with it.
    Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
    Seed("/test/seed/teamreply", {{"ID", "S1"}});
    int replies = 0;
    {
        TProjectHelper gone(PM.get());
        gone.EnterpriseGetPagesLockInfo([&](const QList<TEnterprisePageLockInfo> *, const TEnterpriseCallBackInfo &) {
            ++replies;
        });
    }
    Idle();
    EXPECT_EQ(replies, 0);
}

TEST_F(ProjectTreeLocksTest, LockCommandsFollowTheSelectionAndTheLocks)
{
    const QList<TProjectAction> actions{paLockPage, paUnLockPage, paUnlockAllPages};
    struct TCase
    {
        const char *Name;
        bool Team;
        bool SyncID;
        QString Select; // "*": the project's root
        bool Busy;
        const char *Expected; // one digit per action above
    };
    // a1 is mine, a2 Ann's, B free with b1 Ann's; everything else free.
    const QList<TCase> cases{
        {"personal", false, true, "P1", false, "000"},
        {"a free page", true, true, "P1", false, "101"},
        {"my page", true, true, "a1", false, "011"},
        {"another's page", true, true, "a2", false, "001"},
        {"a free folder with another's page", true, true, "B", false, "001"},
        {"the root", true, true, "*", false, "001"},
        {"never synchronised", true, false, "P1", false, "001"},
        {"busy", true, true, "a1", true, "001"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenTeam(Standard, 3, {{"a1", 7}, {"a2", 9}, {"b1", 9}});
        if (!c.Team)
            CurrentProjectType = ptPersonalProject;
        if (!c.SyncID)
            Doc()->EnterpriseParams().SyncID.clear();
        Click(c.Select == "*" ? Tree()->TopItem(0) : Item(c.Select));
        if (c.Busy)
            Edit()->SetProjectStatus(TProjectStatus::psSaving);
        QString got;
        for (TProjectAction a : actions)
            got += Edit()->CanExecuteAction(a) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(got, QString::fromLatin1(c.Expected));
        Edit()->SetProjectStatus(TProjectStatus::psNormal);
        PM->CloseProject();
    }
}
