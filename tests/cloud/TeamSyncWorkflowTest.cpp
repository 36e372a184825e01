// The team sync of a project manager against the local service: the first upload, a
// sync with nothing to do, changes of another member coming down without a question,
// a conflict settled either way, the size guard and failures that change nothing.
#include "TeamTestSupport.h"
#include "ZvLocalService.h"

#include <ScriptedAlerts.h>

#include <cloud/publish/FormReleaseAlert.h>
#include <cloud/team/UProjectHelper.h>
#include <cloud/team/UTeamSyncDialogHost.h>
#include <document/UDocumentParams.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <document/ZipFileEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace cloudtest;

/** The account the document sees as signed in. */
class TAccount : public IZorvAccountAccess
{
public:
    // The user is built from ID at each call, and the fixture leaves ID at Me's for the whole
    // test. Use(Ann) changes only the client's token, so the document still sees Me here.
    TZorvAccountUser CurrentUser() const override { return {QString::number(ID), QStringLiteral("Me"), QString()}; }
    qint64 ID = 0;
};

/** One member's copy of a team project: its manager and helper, and its own team
 *  folder, as on the member's own machine. */
struct TCopy
{
    // Declared first so that it is destroyed last: members go in reverse order, and the manager
    // whose team files live here is gone before the folder is removed.
    QTemporaryDir TeamFolder;
    std::unique_ptr<QObject> Parent = std::make_unique<QObject>();
    std::unique_ptr<TProjectManager> Manager = std::make_unique<TProjectManager>();
    // Not owned. The manager takes the helper over in the constructor, so this pointer is good for
    // as long as Manager lives.
    TProjectHelper *Helper = nullptr;

    TCopy()
    {
        auto helper = std::make_unique<TProjectHelper>(Manager.get());
        // Taken before the move below, after which the local unique_ptr is empty.
        Helper = helper.get();
        Manager->SetTeamHelper(std::move(helper));
        Manager->SetTeamFiles(std::make_shared<TEnterpriseFileManager>(TeamFolder.path()));
    }
    TZorvDocument *Doc() const { return Manager->Document(); }
    TZorvAbstractNode *Page(const QString &ATitle) const
    {
        // The first visible page with exactly this title wins, so titles have to be unique within
        // a test. After Change() a page answers to its new title only.
        for (TZorvAbstractNode *n : Doc()->GetMainModule()->GetAllVisibleNodes(false))
            if (n->Title() == ATitle)
                return n;
        return nullptr;
    }
    /** A page changed here, saved to the file. */
    void Change(const QString &ATitle, const QString &ANewTitle)
    {
        TZorvAbstractNode *n = Page(ATitle);
        // A fatal assertion leaves only this function. It also guards the lines below, which use
        // the node without a further check.
        ASSERT_NE(n, nullptr);
        n->SetTitle(ANewTitle);
        n->SetIsDataModified(true);
        // The change is marked at three levels, the page, the team parameters and the document,
        // before it is saved. The closing test later reads the team parameters' mark to see
        // whether a change still counts as pending.
        Doc()->EnterpriseParams().IsModified = true;
        Doc()->SetIsModified(true);
        ASSERT_TRUE(Manager->Save());
    }
};

// Signs Me in on both sides, the client and the document, and puts a scripted function in place of
// the sync dialog. A test sets Answer, runs a sync, then reads what the dialog was opened with
// from Dialogs and LastCheck. Everything global that is replaced in SetUp is put back in TearDown.
class TeamSyncWorkflow : public TeamServiceTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it points the client at the local service, and the accounts below are
        // made through that service.
        TeamServiceTest::SetUp();
        ASSERT_TRUE(FFiles.isValid());
        Me = NewAccount("me");
        Ann = NewAccount("ann");
        Use(Me);
        FAccount.ID = Me.ID;
        RegisterAccountAccess(&FAccount);
        // A global of the program, so the old value is kept for TearDown; otherwise later tests in
        // the same process would run with team projects.
        FOldType = CurrentProjectType;
        CurrentProjectType = ptTeamProject;
        // The call hands back the dialog function used until now, which TearDown installs again.
        // The lambda captures the fixture, so it must not stay installed after the test.
        FOldDialog = SetTeamSyncDialog([this](QWidget *, TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck,
                                              const QString &) {
            Dialogs << AState;
            LastCheck = ACheck;
            // The hook runs after the state and the check are recorded and before Answer is read,
            // so it may still change the answer of this very dialog.
            if (WhileAsking)
                WhileAsking();
            return Answer;
        });
    }
    void TearDown() override
    {
        // The copies are locals of the test body and are already destroyed here, so no manager is
        // left that could call the dialog or ask for the account.
        SetTeamSyncDialog(std::move(FOldDialog));
        CurrentProjectType = FOldType;
        // FAccount is a member of the fixture and dies with it, so the registered pointer has to
        // be withdrawn first.
        RegisterAccountAccess(nullptr);
        // The factory instance a project manager makes goes with the test.
        ReleaseFactoryInstance();
        TeamServiceTest::TearDown();
    }

    /** A new team project of APages pages (besides the home page) in a file of its own. */
    void Create(TCopy &ACopy, int APages, const QString &AName = QStringLiteral("mine.zvt"))
    {
        ASSERT_TRUE(ACopy.Manager->CreateNew(ACopy.Parent.get(), nullptr, TZorvProjectParams()));
        // Titles count from P1, which is how Page() and Change() find them. The home page comes on
        // top: APages = 2 gives 3 pages, the 3 locks the first test waits for.
        for (int i = 1; i <= APages; ++i)
            ACopy.Doc()->AddPage(ACopy.Doc()->MainModule(), QStringLiteral("P%1").arg(i));
        // Tests that loop use the default name again on each turn; by then the copy of the turn
        // before has gone out of scope.
        ACopy.Manager->SaveProjectToFile(FFiles.filePath(AName), sstNormal);
    }
    /** Another member's copy of ASource's file. */
    void CopyOf(const TCopy &ASource, TCopy &ACopy, const QString &AName)
    {
        const QString path = FFiles.filePath(AName);
        // Copies the file on disk, so only saved changes and the sync ID stored by a push reach
        // the other member. QFile::copy does not overwrite, so AName has to be new within a test.
        ASSERT_TRUE(QFile::copy(ASource.Manager->FileName(), path));
        ASSERT_TRUE(ACopy.Manager->OpenProject(ACopy.Parent.get(), nullptr, path, false));
    }
    /** Runs a sync and waits for its end. */
    void Sync(TCopy &ACopy)
    {
        ACopy.Helper->EnterpriseSync(nullptr, {});
        // EnterpriseSync returns while the sync is still running, so its end is awaited in two
        // steps: first the helper's own state, then the last request of the network group. Without
        // the second, a request could still be under way when a test changes ApiBase or reads the
        // service.
        ASSERT_TRUE(zvtest::WaitFor([&] { return ACopy.Helper->EnterpriseGetSyncOperationState() == psoNone; }, 20000));
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }, 20000));
    }
    /** The first upload, confirmed. */
    void Push(TCopy &ACopy)
    {
        // The answer stays set after the push. A later sync that does open the dialog gets this
        // confirmation unless the test sets another, which is why tests look at Dialogs to prove
        // that nothing was asked.
        Answer = {true, QStringLiteral("first"), true};
        Sync(ACopy);
        // The sync ID is empty until the service has taken the project, so this proves the upload.
        // ShareWith, EndEditing and TakeLock all need that ID and must come after a push.
        ASSERT_FALSE(ACopy.Doc()->EnterpriseParams().SyncID.isEmpty());
    }
    void ShareWith(const TCopy &ACopy, const TTeamAccount &AMember)
    {
        // Sent straight to the service with the owner's token, so it works whichever account Use()
        // has chosen for the client.
        const QJsonObject r = zvtest::FetchJson(
            Service->Api(QStringLiteral("/coprojectsync/addcontributor?Token=") + Me.Token),
            Form({{"id", ACopy.Doc()->EnterpriseParams().SyncID}, {"email", AMember.Email}}));
        // A reply without a code reads as -1 and not as 0, so an empty or unexpected answer fails
        // here too.
        ASSERT_EQ(r.value("code").toInt(-1), 0) << QJsonDocument(r).toJson().toStdString();
    }
    /** The account ends editing every page of the project (a push made them all his). */
    void EndEditing(const TCopy &ACopy, const TTeamAccount &AAccount)
    {
        // Until this is done the pages stay locked for the account that pushed. The tests call it
        // before another member changes a page.
        const QJsonObject r = zvtest::FetchJson(
            Service->Api(QStringLiteral("/coprojectlock/freeall?Token=") + AAccount.Token),
            Form({{"id", ACopy.Doc()->EnterpriseParams().SyncID}}));
        ASSERT_EQ(r.value("code").toInt(-1), 0) << QJsonDocument(r).toJson().toStdString();
    }
    /** The account takes the lock of the page with that title, as the tree asks for it. */
    void TakeLock(const TCopy &ACopy, const QString &ATitle, const TTeamAccount &AAccount)
    {
        // The copy only lends its page ID and sync ID. The lock is set on the service alone, and
        // the document in memory is not touched.
        TZorvAbstractNode *n = ACopy.Page(ATitle);
        ASSERT_NE(n, nullptr);
        const QJsonObject r = zvtest::FetchJson(
            Service->Api(QStringLiteral("/coprojectlock/lock?Token=") + AAccount.Token),
            Form({{"id", ACopy.Doc()->EnterpriseParams().SyncID}, {"pageIDs", n->ID()}}));
        ASSERT_EQ(r.value("code").toInt(-1), 0) << QJsonDocument(r).toJson().toStdString();
    }
    static QByteArray Bytes(const QString &APath)
    {
        QFile f(APath);
        // A file that cannot be opened gives an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /** The project index a container holds; empty when it holds none. */
    static QByteArray IndexOf(const QByteArray &AContainer)
    {
        // Declared before the archive that reads from it, so it outlives the archive at the end of
        // the block.
        QBuffer buffer;
        buffer.setData(AContainer);
        buffer.open(QIODevice::ReadOnly);
        try {
            TZipFileEx zip;
            zip.Open(&buffer, zmRead);
            QByteArray index;
            // A negative position means there is no such entry, and the index then stays empty.
            if (const int i = zip.IndexOf(QStringLiteral("Main.zvk")); i >= 0)
                zip.Read(i, index);
            return index;
        } catch (const std::exception &) {
            // Data that is no archive counts as one without an index, so a search through several
            // backups or revisions goes on to the next.
            return {};
        }
    }

    // The owner: makes the projects, pushes them first and is the account the client speaks for
    // unless a test calls Use(Ann).
    TTeamAccount Me;
    // Has an account from the start but belongs to no project until ShareWith adds her.
    TTeamAccount Ann;
    // In order: whether the dialog is confirmed, the description of the upload, and which side
    // wins a conflict, true for the user's own.
    TTeamSyncDialogAnswer Answer;
    /** Runs while the sync dialog is open: after the check, before the merge. */
    std::function<void()> WhileAsking;
    // The state of each dialog in the order they opened. An empty list means the sync went through
    // without asking.
    QList<TEnterpriseSyncState> Dialogs;
    // Holds the check of the last dialog shown. A sync that opens none leaves the older value in
    // place.
    TSyncCheckInfo LastCheck;
    zvtest::TScriptedAlerts Alerts;
    QTemporaryDir FFiles;

private:
    TAccount FAccount;
    TZorvProjectType FOldType = ptPersonalProject;
    TShowTeamSyncDialog FOldDialog;
};

TEST_F(TeamSyncWorkflow, AProjectWithoutSyncIDIsPushedAndAllItsPagesAreTheUsers)
{
    TCopy mine;
    Create(mine, 2);
    Push(mine);
    EXPECT_EQ(Dialogs, QList<TEnterpriseSyncState>{ssPush});
    EXPECT_EQ(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectPushSucceedHint]);
    EXPECT_EQ(mine.Manager->EnterpriseSyncState(), psNone);
    // The file holds the service's index: reopened, the sync ID is still there.
    const QString id = mine.Doc()->EnterpriseParams().SyncID;
    // Home, P1 and P2 make 3 locks. They are read from the service, while the loop below checks
    // that the document shows the same pages as locked.
    ASSERT_TRUE(zvtest::WaitFor([&] { return Locks(id, Me).size() == 3; }));
    for (TZorvAbstractNode *n : mine.Doc()->GetMainModule()->GetAllVisibleNodes(false))
        EXPECT_TRUE(n->IsLockedEditor()) << n->Title().toStdString();
    TCopy again;
    again.Manager->SetIsReadOnly(true); // read beside the copy that has it open
    ASSERT_TRUE(again.Manager->OpenProject(again.Parent.get(), nullptr, mine.Manager->FileName(), false));
    EXPECT_EQ(again.Doc()->EnterpriseParams().SyncID, id);
    EXPECT_EQ(again.Doc()->EnterpriseParams().Author, Me.ID);
}

TEST_F(TeamSyncWorkflow, APushWhoseReplyHasNoIndexFailsAndChangesNothing)
{
    struct TCase
    {
        const char *Name;
        QByteArray Body;
    };
    // The first body reports code 0 and still must not pass as a success, because it gives no
    // address for the index. The second fails by its code.
    const QList<TCase> cases{
        {"no index address", R"({"code":0,"message":"stored","payload":{"projectID":"X1"}})"},
        {"a service error", R"({"code":500,"message":"disk full"})"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCopy mine;
        Create(mine, 1);
        // Set only after the project exists. From here on each request the client makes through
        // ApiBase gets this one body, whatever its path.
        ReplyWith(c.Body);
        Answer = {true, QStringLiteral("first"), true};
        Sync(mine);
        // The fixture puts the address back only after the whole test, so it is done here for the
        // rest of this turn and for the next case.
        TURLHelper::ApiBase = Service->ApiBase();
        EXPECT_TRUE(mine.Doc()->EnterpriseParams().SyncID.isEmpty());
        EXPECT_FALSE(mine.Helper->LastMessage().isEmpty());
        EXPECT_NE(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectPushSucceedHint]);
        // The check above saw the document in memory; opening the file again shows that no sync ID
        // was written to disk either.
        TCopy again;
        again.Manager->SetIsReadOnly(true); // read beside the copy that has it open
        ASSERT_TRUE(again.Manager->OpenProject(again.Parent.get(), nullptr, mine.Manager->FileName(), false));
        EXPECT_TRUE(again.Doc()->EnterpriseParams().SyncID.isEmpty());
    }
}

TEST_F(TeamSyncWorkflow, NothingToDoEndsInStepWithoutMerging)
{
    TCopy mine;
    Create(mine, 1);
    Push(mine);
    // Drops the ssPush entry of the first upload, so the list speaks for the second sync alone.
    Dialogs.clear();
    const QByteArray before = Bytes(mine.Manager->FileName());
    Sync(mine);
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_EQ(mine.Manager->EnterpriseSyncState(), psNone);
    EXPECT_EQ(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    EXPECT_EQ(Bytes(mine.Manager->FileName()), before);
    // The sync's folder went with it.
    EXPECT_TRUE(mine.Helper->SyncFolder().isEmpty());
}

TEST_F(TeamSyncWorkflow, AnotherMembersChangeComesDownWithoutAQuestion)
{
    TCopy mine;
    Create(mine, 2);
    Push(mine);
    ShareWith(mine, Ann);
    // The push left all pages locked for Me; they are released before Ann edits P1.
    EndEditing(mine, Me);
    TCopy hers;
    // Opened as Ann: a team project opens from its member's own team folder, so each
    // member's copy is a file of its own.
    Use(Ann);
    CopyOf(mine, hers, QStringLiteral("hers.zvt"));
    ASSERT_NE(hers.Manager->FileName(), mine.Manager->FileName());
    hers.Change(QStringLiteral("P1"), QStringLiteral("P1 by Ann"));
    Dialogs.clear();
    Answer = {true, QStringLiteral("renamed"), true};
    Sync(hers);
    // Her upload asked for a description.
    EXPECT_EQ(Dialogs, QList<TEnterpriseSyncState>{ssSync});
    EXPECT_EQ(hers.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    const QJsonObject revisions = zvtest::FetchJson(Service->Api(
        QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(hers.Doc()->EnterpriseParams().SyncID, Ann.Token)));
    // Two revisions: the first upload and Ann's rename.
    EXPECT_EQ(revisions.value("payload").toArray().size(), 2) << QJsonDocument(revisions).toJson().toStdString();
    EXPECT_NE(hers.Page(QStringLiteral("P1 by Ann")), nullptr);

    Use(Me);
    Dialogs.clear();
    // Nothing was changed in this copy, so there is no upload to describe and no dialog to expect,
    // in contrast to Ann's sync above.
    Sync(mine);
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_EQ(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
    QStringList titles;
    for (TZorvAbstractNode *n : mine.Doc()->GetMainModule()->GetAllVisibleNodes(false))
        titles << n->Title();
    EXPECT_TRUE(titles.contains(QStringLiteral("P1 by Ann"))) << titles.join(',').toStdString();
    EXPECT_EQ(mine.Manager->EnterpriseSyncState(), psNone);
}

TEST_F(TeamSyncWorkflow, APageTheUserHoldsIsReplacedByAnotherMembersVersionOnlyWhenHeSaysSo)
{
    TCopy mine;
    Create(mine, 2);
    Push(mine);
    ShareWith(mine, Ann);
    EndEditing(mine, Me);
    TCopy hers;
    Use(Ann);
    CopyOf(mine, hers, QStringLiteral("hers-held.zvt"));
    hers.Change(QStringLiteral("P1"), QStringLiteral("P1 by Ann"));
    Answer = {true, QStringLiteral("renamed"), true};
    Sync(hers);
    ASSERT_EQ(hers.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);

    // I take P1's lock again before syncing: the page is mine to edit, Ann's version is newer.
    Use(Me);
    TakeLock(mine, QStringLiteral("P1"), Me);
    const QByteArray before = Bytes(mine.Manager->FileName());
    Alerts.Texts.clear();
    Alerts.Answers = {arNo};
    Dialogs.clear();
    Sync(mine);
    const QString question = FormatMsg(msgEnterpriseSyncHeldPagesComeDown, {QStringLiteral("\u201CP1\u201D")});
    // The whole list is compared, so exactly one question is allowed, and it names P1 alone: the
    // other pages were released and have no newer version.
    EXPECT_EQ(Alerts.Texts, QStringList{question});
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_EQ(Bytes(mine.Manager->FileName()), before) << "declined: the file is as it was";
    ASSERT_NE(mine.Page(QStringLiteral("P1")), nullptr);
    EXPECT_TRUE(mine.Page(QStringLiteral("P1"))->IsLockedEditor());

    // Yes: Ann's version comes in, mine stays in the backup made before the merge.
    Alerts.Texts.clear();
    Alerts.Answers = {arYes};
    // The declined sync changed nothing, so the same question comes again, this time answered with
    // yes.
    Sync(mine);
    EXPECT_EQ(Alerts.Texts, QStringList{question});
    EXPECT_NE(mine.Page(QStringLiteral("P1 by Ann")), nullptr);
    EXPECT_EQ(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
}

TEST_F(TeamSyncWorkflow, AConflictKeepsTheOtherVersionWhicheverSideIsChosen)
{
    for (const bool useMine : {true, false}) {
        SCOPED_TRACE(useMine ? "mine" : "theirs");
        TCopy mine;
        Create(mine, 1);
        Push(mine);
        ShareWith(mine, Ann);
        EndEditing(mine, Me);
        TCopy hers;
        // The loop runs twice in the same folder and QFile::copy refuses an existing target, so
        // each turn needs a file name of its own.
        CopyOf(mine, hers, useMine ? QStringLiteral("hers1.zvt") : QStringLiteral("hers2.zvt"));
        Use(Ann);
        hers.Change(QStringLiteral("P1"), QStringLiteral("By Ann"));
        Answer = {true, QStringLiteral("hers"), true};
        Sync(hers);
        Use(Me);
        // Made after Ann's upload but on top of the first revision. P1 has now changed on both
        // sides since their common base, and that is the conflict.
        mine.Change(QStringLiteral("P1"), QStringLiteral("Mine"));
        Dialogs.clear();
        Answer = {true, QStringLiteral("settled"), useMine};
        Sync(mine);
        ASSERT_EQ(Dialogs, QList<TEnterpriseSyncState>{ssSync});
        EXPECT_TRUE(LastCheck.PageHasConflict());
        EXPECT_EQ(mine.Helper->LastMessage(), MessageTable[msgEnterpriseProjectSyncSucceedHint]);
        EXPECT_NE(mine.Page(useMine ? QStringLiteral("Mine") : QStringLiteral("By Ann")), nullptr);
        // Either way neither version is lost: the user's own is in the backup made
        // before the merge, Ann's in the service's revisions.
        TBackupManager *backups = mine.Manager->BackupManager();
        ASSERT_NE(backups, nullptr);
        // The list of backups may still be loading; reading it before that ends could miss the one
        // made by this merge.
        if (backups->IsLoading())
            backups->WaitForLoad();
        bool mineBackedUp = false;
        for (const TBackupEntry *e : backups->BackupList())
            mineBackedUp = mineBackedUp || IndexOf(Bytes(e->BackupFilename())).contains(R"(name="Mine")");
        EXPECT_TRUE(mineBackedUp);
        const QJsonObject revisions = zvtest::FetchJson(Service->Api(
            QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(mine.Doc()->EnterpriseParams().SyncID, Me.Token)));
        bool annsKept = false;
        // Each stored revision is downloaded from its own address and its index searched for Ann's
        // title, so it does not matter which place in the list hers has.
        for (const QJsonValue &r : revisions.value("payload").toArray())
            annsKept = annsKept || IndexOf(zvtest::FetchRaw(r.toObject().value("URL").toString())).contains(R"(name="By Ann")");
        EXPECT_TRUE(annsKept) << QJsonDocument(revisions).toJson().toStdString();
    }
}

TEST_F(TeamSyncWorkflow, TheSizeGuardAsksAbove500Pages)
{
    struct TCase
    {
        int Pages; // with the home page
        bool Asks;
    };
    for (const TCase c : {TCase{500, false}, TCase{501, true}}) {
        SCOPED_TRACE(c.Pages);
        TCopy mine;
        // The case counts the home page and Create does not: 500 pages means 499 added ones. The
        // assertion below confirms the total before the guard is tested.
        Create(mine, c.Pages - 1);
        ASSERT_EQ(mine.Doc()->GetAllPageCount(), c.Pages);
        Push(mine);
        mine.Change(QStringLiteral("P1"), QStringLiteral("P1 again"));
        // Cleared after the push, so only alerts of the second sync are looked at.
        Alerts.Texts.clear();
        Alerts.Answers = {arNo};
        Answer = {true, QStringLiteral("more"), true};
        Sync(mine);
        EXPECT_EQ(Alerts.Texts.contains(MessageTable[msgCloudProjectIsTooLarge]), c.Asks);
        // Declined: the sync ends needing another; below the guard it ran.
        EXPECT_EQ(mine.Manager->EnterpriseSyncState(), c.Asks ? psNeedSync : psNone);
        // The case of 500 pages expects no question, so its arNo may be left over and must not
        // answer an alert in the next turn.
        Alerts.Answers.clear();
    }
}

TEST_F(TeamSyncWorkflow, TheStateCheckTellsWhetherASyncIsDueAndBackupsRunAgainAfterIt)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed here" : "in step");
        TCopy mine;
        Create(mine, 1);
        Push(mine);
        if (changed)
            mine.Change(QStringLiteral("P1"), QStringLiteral("P1 changed"));
        // Starts from the opposite of the expected result, so the check has to change it: an
        // unchanged project starts at psNeedSync and must end at psNone, a changed one the other
        // way round.
        mine.Manager->SetEnterpriseSyncState(changed ? psNone : psNeedSync);
        ASSERT_TRUE(mine.Manager->IsBackupActive());
        // As after the system cleaned temporary files: the check makes its folder again.
        QDir(GetAppTempDir()).removeRecursively();
        mine.Helper->EnterpriseCheckProjectSyncState();
        // No backup while the service is asked.
        EXPECT_FALSE(mine.Manager->IsBackupActive());
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }, 20000));
        EXPECT_EQ(mine.Manager->EnterpriseSyncState(), changed ? psNeedSync : psNone);
        // Backups have to be running again whichever way the check came out.
        EXPECT_TRUE(mine.Manager->IsBackupActive());
    }
}

TEST_F(TeamSyncWorkflow, TwoSyncsAtOnceWriteIntoFoldersOfTheirOwn)
{
    TCopy mine;
    Create(mine, 2);
    Push(mine);
    TCopy other;
    CopyOf(mine, other, QStringLiteral("other.zvt"));
    mine.Change(QStringLiteral("P1"), QStringLiteral("P1 here"));
    other.Change(QStringLiteral("P2"), QStringLiteral("P2 there"));
    Answer = {true, QStringLiteral("at once"), true};
    // Started directly and not through Sync(), which would wait for the first to end before the
    // second began.
    mine.Helper->EnterpriseSync(nullptr, {});
    other.Helper->EnterpriseSync(nullptr, {});
    // The folders have to be read while the syncs run, since a finished sync leaves SyncFolder()
    // empty.
    const QString a = mine.Helper->SyncFolder();
    const QString b = other.Helper->SyncFolder();
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(QDir(a).filePath(QStringLiteral("Main.zvk"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(b).filePath(QStringLiteral("Main.zvk"))));
    // One wait for both helpers and the shared network group; the folders may be checked for
    // removal only when all three are done.
    ASSERT_TRUE(zvtest::WaitFor([&] {
        return mine.Helper->EnterpriseGetSyncOperationState() == psoNone &&
               other.Helper->EnterpriseGetSyncOperationState() == psoNone && NetworkServiceGroup().Count() == 0;
    }, 20000));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    // The first merge is stored; the second, made on the same base, may be told to sync again.
    const QJsonObject revisions = zvtest::FetchJson(Service->Api(
        QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(mine.Doc()->EnterpriseParams().SyncID, Me.Token)));
    // The first upload and at least one merge make 2. If the second merge is stored as well there
    // are 3, so the exact number is left open.
    EXPECT_GE(revisions.value("payload").toArray().size(), 2) << QJsonDocument(revisions).toJson().toStdString();
}

TEST_F(TeamSyncWorkflow, WhileClosingACancelledDialogClosesWithoutSyncingAFailedMergeKeepsTheProjectOpen)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "dialog cancelled" : "merge refused");
        TCopy mine;
        Create(mine, 1);
        Push(mine);
        mine.Change(QStringLiteral("P1"), QStringLiteral("P1 before closing"));
        int closes = 0;
        mine.Helper->SetCloseProc([&closes] { ++closes; });
        // On the first turn the dialog is cancelled; on the second it is confirmed and the hook
        // below lets the merge fail.
        Answer = {!cancel, QStringLiteral("closing"), true};
        if (!cancel)
            // The check has been answered; the merge that follows is refused.
            WhileAsking = [] { ReplyWith(R"({"code":409,"message":"The project changed meanwhile: sync again."})"); };
        Sync(mine);
        WhileAsking = {};
        TURLHelper::ApiBase = Service->ApiBase();
        if (cancel) {
            // Closed without syncing: the service still holds the first upload only.
            EXPECT_TRUE(zvtest::WaitFor([&] { return closes == 1; }));
            // The change was not uploaded, yet the project no longer counts as modified for the
            // team once it is closed this way.
            EXPECT_FALSE(mine.Doc()->EnterpriseParams().IsModified);
            const QJsonObject revisions = zvtest::FetchJson(Service->Api(QStringLiteral(
                "/coprojectsync/revisions?ID=%1&Token=%2").arg(mine.Doc()->EnterpriseParams().SyncID, Me.Token)));
            EXPECT_EQ(revisions.value("payload").toArray().size(), 1);
        } else {
            // Gives a close that was only queued the time to run, so that the count of 0 means
            // something.
            QTest::qWait(50);
            EXPECT_EQ(closes, 0);
            ASSERT_NE(mine.Doc(), nullptr);
            EXPECT_EQ(mine.Manager->EnterpriseSyncState(), psNeedSync);
            EXPECT_TRUE(mine.Doc()->EnterpriseParams().IsModified);
            // The text expected is put together from the message table, not taken from the body of
            // the reply.
            EXPECT_EQ(mine.Helper->LastMessage(), FormatMsg(msgTeamSyncRefused, {MessageTable[msgTeamChangedMeanwhile]}));
        }
    }
}

TEST(TeamSyncSizeGuard, AsksAbove52428800BytesOr500Pages)
{
    struct TCase
    {
        qint64 Bytes;
        int Pages;
        bool Asks;
    };
    // Both limits are inclusive: 52428800 bytes (50 * 1024 * 1024) with 500 pages passes. One byte
    // or one page more is enough to ask, even when the other value is within its limit.
    for (const TCase c : {TCase{52428800, 500, false}, TCase{52428801, 500, true}, TCase{52428800, 501, true},
                          TCase{1024, 1, false}})
        EXPECT_EQ(TProjectHelper::IsTooLargeToSync(c.Bytes, c.Pages), c.Asks) << c.Bytes << " bytes, " << c.Pages;
}

TEST_F(TeamSyncWorkflow, TheSizeGuardWeighsTheProjectFileOnDisk)
{
    TCopy mine;
    Create(mine, 1);
    Push(mine);
    mine.Change(QStringLiteral("P1"), QStringLiteral("P1 again"));
    const QString path = mine.Manager->FileName();
    // While the dialog is open the file grows one byte past the guard (a sparse tail:
    // nothing is written to the disk) and the project changes again, so the backup
    // before the merge is taken of the project in memory, not of the grown file.
    WhileAsking = [path, &mine] {
        QFile f(path);
        // ReadWrite keeps what the file holds; opening it with WriteOnly would empty it first.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(TProjectHelper::MaxSyncFileSize + 1));
        mine.Doc()->SetIsModified(true);
    };
    Alerts.Texts.clear();
    Alerts.Answers = {arNo};
    Answer = {true, QStringLiteral("more"), true};
    Sync(mine);
    WhileAsking = {};
    EXPECT_TRUE(Alerts.Texts.contains(MessageTable[msgCloudProjectIsTooLarge]));
    EXPECT_EQ(mine.Manager->EnterpriseSyncState(), psNeedSync);
    // The file still has its grown size, so the declined sync did not write the project over it.
    EXPECT_EQ(QFileInfo(path).size(), TProjectHelper::MaxSyncFileSize + 1);
    Alerts.Answers.clear();
}

TEST_F(TeamSyncWorkflow, PublishingAModifiedProjectSyncsFirstAndOnlyAfterASuccess)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "sync confirmed" : "sync cancelled");
        TCopy mine;
        Create(mine, 1);
        Push(mine);
        mine.Change(QStringLiteral("P1"), QStringLiteral("P1 to publish"));
        // The release alert closes as soon as it shows.
        int alerts = 0;
        // Looks for the alert again and again, because the moment it shows is not known. Timers
        // also fire inside a nested event loop, so this works even if the alert runs one of its
        // own.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *alert = qobject_cast<TFrm_ReleaseAlert *>(w); alert && alert->isVisible()) {
                    ++alerts;
                    QTest::mouseClick(alert->Btn_Close, Qt::LeftButton);
                }
        });
        closer.start();
        Dialogs.clear();
        Answer = {confirm, QStringLiteral("before publishing"), true};
        mine.Helper->EnterprisePublishAndSync();
        ASSERT_TRUE(zvtest::WaitFor([&] { return mine.Helper->EnterpriseGetSyncOperationState() == psoNone; }));
        if (confirm)
            ASSERT_TRUE(zvtest::WaitFor([&] { return alerts == 1; }, 20000));
        else
            QTest::qWait(300);
        // The dialog opens once on both turns; only the answer decides whether the release alert
        // follows.
        EXPECT_EQ(Dialogs, QList<TEnterpriseSyncState>{ssSync});
        EXPECT_EQ(alerts, confirm ? 1 : 0);
        const QJsonObject revisions = zvtest::FetchJson(Service->Api(
            QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(mine.Doc()->EnterpriseParams().SyncID, Me.Token)));
        // Confirmed, the sync adds a second revision to the first upload; cancelled, the first
        // upload stays the only one.
        EXPECT_EQ(revisions.value("payload").toArray().size(), confirm ? 2 : 1);
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
    }
}

TEST(TeamSyncLists, UnionKeepsTheFirstListsOrderAndAddsOnlyNewEntries)
{
    TSyncInfo a{{"p1", "p2", "p1"}, {"u1"}, {}};
    TSyncInfo b{{"p2", "p3"}, {"u1", "u2"}, {"r1"}};
    const TSyncInfo u = UnionSyncInfo(a, b);
    // The doubled p1 of the first list stays as it is. Of the second list p2 is already there and
    // is skipped, and p3 goes to the end.
    EXPECT_EQ(u.AddPages, (QStringList{"p1", "p2", "p1", "p3"}));
    EXPECT_EQ(u.UpdatePages, (QStringList{"u1", "u2"}));
    EXPECT_EQ(u.RemovePages, (QStringList{"r1"}));
    const QJsonObject list =
        QJsonDocument::fromJson(MakeSyncChangeList(a, b, {}, TSyncInfo{{}, {"m1"}, {}})).object();
    // The second argument lands under the pages' remote changes: u1 and u2 are the updates of b,
    // while a has u1 alone. The fourth lands under the masters' remote ones.
    EXPECT_EQ(list["page"]["remote"]["update"].toArray(), (QJsonArray{"u1", "u2"}));
    EXPECT_EQ(list["master"]["remote"]["update"].toArray(), (QJsonArray{"m1"}));
    EXPECT_EQ(list["master"]["local"]["add"].toArray(), QJsonArray());
}

} // namespace
