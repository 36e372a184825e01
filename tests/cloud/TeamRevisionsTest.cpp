/*
 * Drives the revision history window of a team project against the test service and checks what it
 * lists, what it asks before a restore, what the service then stores and what lands in the local
 * file. Recording fakes replace the file manager and the prompts, so a test sets the local path
 * and the user's answer, then reads back what the window asked or reported. A typical test opens
 * the window through the fixture, waits for the list, starts a restore from a row and waits for
 * the callback, an alert or a toast. The project seeded once for the suite holds plain text; tests
 * that carry a restore through seed real containers of their own.
 */
#include "TeamTestSupport.h"

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <cloud/team/UZorvEnterpriseSync.h>
#include <document_ui/FormTeamProjectRevision.h>
#include <document_ui/FrameRevisionItemRender.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvFileIdentity.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace cloudtest;
using zvtest::WaitFor;

namespace {

// Answers path questions from two fields and records each call. While Existing is left empty, a
// project counts as having no local file, and the window has to ask MakeFilePath for a name.
class FakeFiles : public ITeamProjectFiles
{
public:
    QString GetFilePathBySyncID(const QString &ASyncID) override
    {
        LookedUp << ASyncID;
        return Existing;
    }
    QString MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID, bool AIsDeleted) override
    {
        // Bars join the four arguments so that one comparison covers them all: title "Demo", no
        // GUID, ID "7" and not deleted are recorded as "Demo||7|false".
        Made << QStringList{ATitle, AGuid, ASyncID, AIsDeleted ? "true" : "false"}.join('|');
        // An empty GUID leaves two underscores in a row: the same call gives "Demo__7.zvt".
        return Folder + "/" + ATitle + "_" + AGuid + "_" + ASyncID + ".zvt";
    }
    // Returned whatever ID is asked for. It may name a file that is not on disk yet; several tests
    // set it that way to choose where the restore writes.
    QString Existing;
    QString Folder;
    QStringList LookedUp, Made;
};

// Answers at once instead of opening a dialog, so a restore under test can't block. Questions,
// toasts and alerts go to separate lists because the tests check which kind of message was used as
// well as its text.
class FakePrompts : public IRevisionPrompts
{
public:
    bool OkCancel(QWidget *, const QString &Text) override
    {
        Questions << Text;
        return Answer;
    }
    void ShowToastMessage(QWidget *, const QString &Text) override { Toasts << Text; }
    void ShowAlertMessage(QWidget *, const QString &Text) override { Alerts << Text; }
    // Restores are confirmed unless a test turns this off, and it may be changed between two
    // restores in the same window.
    bool Answer = true;
    QStringList Questions, Toasts, Alerts;
};

class TeamRevisions : public TeamServiceTest
{
public:
    // Runs once, after the base's own set-up, so the seeded account and projects are shared by the
    // tests. A test that adds revisions must not do so here, or the row counts the others expect
    // would be wrong.
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Owner = NewAccount("revowner");
        // Oldest first here: the service lists the newest first.
        P1 = SeedProject(Owner, "Demo", {},
                         {{"ann", "2026-01-02T03:04:05Z", "first", "rev one"},
                          {"bob", "2026-02-03T04:05:06Z", "second", "rev two"},
                          {"cy", "2026-03-04T05:06:07Z", "a long third comment", "rev three"}});
        P2 = SeedProject(Owner, "Other", {}, {{"dee", "2026-04-05T06:07:08Z", "", "only"}});
    }

protected:
    // Static because googletest builds a new fixture object for each test, while these are filled
    // once for the suite.
    static inline TTeamAccount Owner;
    static inline QString P1, P2;

    // Selects the owner's account again before each test, since some tests switch to a stranger.
    // The fakes are new each time too, so their recorded lists start empty.
    void SetUp() override
    {
        TeamServiceTest::SetUp();
        Use(Owner);
        ASSERT_TRUE(Folder.isValid());
        Files = std::make_shared<FakeFiles>();
        Files->Folder = Folder.path();
        Prompts = std::make_shared<FakePrompts>();
    }

    /** A project of its own whose three revisions are real containers: page "p1" holds
     *  "one", "two", "three". */
    static QString SeedRestorable()
    {
        // Each call seeds a separate project. Restoring an older revision adds a fourth one, which
        // would upset the counts of other tests if they shared it.
        return SeedProject(Owner, "Demo", {},
                           {{"ann", "2026-01-02T03:04:05Z", "first", RevisionContainer("one", 1, 1)},
                            {"bob", "2026-02-03T04:05:06Z", "second", RevisionContainer("two", 2, 2)},
                            {"cy", "2026-03-04T05:06:07Z", "third", RevisionContainer("three", 3, 3)}});
    }

    // Asks the service directly, past the window, so the result is what is stored and not what is
    // displayed. The newest revision is at index 0. A reply without a payload gives an empty
    // array, which makes a size check fail cleanly.
    static QJsonArray StoredRevisions(const QString &AID)
    {
        return zvtest::FetchJson(Service->Api(QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2")
                                                  .arg(AID, Owner.Token)))
            .value("payload")
            .toArray();
    }

    /** The project's local file, where the file manager finds it, holding AContent. */
    QString LocalCopy(const QString &AName, const QByteArray &AContent)
    {
        const QString path = Folder.filePath(AName);
        // The file is closed, and its content flushed, when this object goes out of scope, so the
        // path is ready to read once the method returns.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContent);
        Files->Existing = path;
        return path;
    }

    // Builds a window on the current fakes and waits until it lists the given number of rows.
    // FormShow is called directly, so the list loads without the window appearing on screen; tests
    // that need real geometry call show() afterwards.
    std::unique_ptr<TFormTeamProjectRevisions> OpenWindow(const QString &projectId, int rows)
    {
        auto form = std::make_unique<TFormTeamProjectRevisions>(std::make_shared<Enterprise::TSyncManager>(), Files, Prompts);
        form->ProjectID = projectId;
        // The same name is used whatever the project was seeded as, so a file name made for the
        // project "Other" still begins with "Demo".
        form->ProjectName = "Demo";
        form->FormShow();
        // The rows arrive from the service after FormShow has returned. EXPECT is used because
        // ASSERT can't be used in a function that returns a value; a test still gets its window
        // when the count is wrong.
        EXPECT_TRUE(WaitFor([&] { return form->RowCount() == rows; })) << form->RowCount();
        return form;
    }

    QTemporaryDir Folder;
    std::shared_ptr<FakeFiles> Files;
    std::shared_ptr<FakePrompts> Prompts;
};

} // namespace

TEST_F(TeamRevisions, RevisionsAreNumberedFromTheTop)
{
    auto form = OpenWindow(P1, 3);
    ASSERT_EQ(form->RowCount(), 3);
    const QStringList owners = {"cy", "bob", "ann"};
    for (int i = 0; i < 3; ++i) {
        const TFrameHistoryItemRender *frame = form->Row(i)->ItemRender();
        // The number follows from the position, as the newest comes first: with three rows, row 0
        // shows 3 and row 2 shows 1.
        EXPECT_EQ(frame->Lab_Version->text(), QString::number(3 - i));
        EXPECT_EQ(frame->Lab_Owner->text(), owners[i]);
    }
    // The service's time in UTC, shown in local time to the second.
    EXPECT_EQ(form->Row(0)->ItemRender()->Lab_Date->text(),
              QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(form->Row(0)->ItemRender()->Lab_Comment->text(), "a long third comment");
    EXPECT_EQ(form->windowTitle(), "Revision history");
    EXPECT_EQ(form->size(), QSize(700, 430));
    // isHidden tells whether the bar itself was hidden. isVisible would be false for any child
    // here, because the window is never shown.
    EXPECT_TRUE(form->Pb_Progress->isHidden());
}

TEST_F(TeamRevisions, OnlyTheSelectedRowShowsItsDownloadButton)
{
    auto form = OpenWindow(P1, 3);
    // Each row is selected once. The inner loop checks the other two as well, so a button left
    // showing on the previously selected row fails the test.
    for (int selected : {1, 2, 0}) {
        form->Lst_Version->setCurrentRow(selected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(!form->Row(i)->ItemRender()->Btn_Download->isHidden(), i == selected);
    }
}

TEST_F(TeamRevisions, ColumnWidthsFollowTheHeads)
{
    auto form = OpenWindow(P1, 3);
    TFrameHistoryItemRender *frame = form->Row(0)->ItemRender();
    // Each label keeps its margins inside the column; an extra width has no column.
    frame->SetColumnWidth({100, 60, 90, 500, 7});
    // A label's width and its side margins together must fill the column exactly.
    auto outer = [](QLabel *l) { return l->width() + l->contentsMargins().left() + l->contentsMargins().right(); };
    EXPECT_EQ(outer(frame->Lab_Version), 100);
    EXPECT_EQ(outer(frame->Lab_Owner), 60);
    EXPECT_EQ(outer(frame->Lab_Date), 90);
    EXPECT_EQ(outer(frame->Lab_Comment), 500);
    // Proves that there are margins to subtract; with none, the sums above would hold for a label
    // simply set to the column's width.
    EXPECT_LT(frame->Lab_Version->width(), 100);
}

TEST_F(TeamRevisions, ARevisionsDateIsShownWholeInItsColumnInEveryLanguage)
{
    TScopedLanguage language(QStringLiteral("English"));
    ASSERT_TRUE(language.Loaded);
    for (const char *lang : {"English", "Chinese", "ChineseTraditional"}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(language.Switch(QString::fromLatin1(lang)));
        // Built after the switch and anew for each language, so that its texts and column widths
        // come from the language being checked.
        auto form = OpenWindow(P1, 3);
        form->show();
        // The labels have their real widths only after the shown window has been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const QLabel *date = form->Row(0)->ItemRender()->Lab_Date;
        // Compares the pixel width of the text in the label's own font with the space inside the
        // margins. Equal still fits; one pixel more would be cut off.
        EXPECT_LE(date->fontMetrics().horizontalAdvance(date->text()), date->contentsRect().width())
            << date->text().toStdString();
    }
}

TEST_F(TeamRevisions, CancelledConfirmationDownloadsNothing)
{
    const QString target = LocalCopy("existing.zvt", "local");
    Prompts->Answer = false;
    auto form = OpenWindow(P1, 3);
    form->Row(0)->ItemRender()->Btn_Download->click();
    // Lets anything the click may have queued run, so that a download started in spite of the
    // answer has a chance to show.
    QCoreApplication::processEvents();
    // The local file is there: the question says where it goes before it is replaced.
    EXPECT_EQ(Prompts->Questions, QStringList{MessageTable[msgEnterpriseRestoreKeepsProjectInBackups]});
    EXPECT_EQ(zvtest::ReadAll(target), "local");
    EXPECT_TRUE(form->Pb_Progress->isHidden());
}

TEST_F(TeamRevisions, ARestoredRevisionBecomesTheNextOneAndReplacesTheLocalFile)
{
    // Rows run from the newest down, so Row(1) below is revision 2, the one whose page holds
    // "two".
    const QString id = SeedRestorable();
    const QString target = LocalCopy("Demo__" + id + ".zvt", "local changes");
    auto form = OpenWindow(id, 3);
    QString downloaded;
    form->OnDownloaded = [&](const QString &path) { downloaded = path; };
    form->Row(1)->ItemRender()->Btn_Download->click();
    // On a timeout the recorded alerts are printed, since a refused restore reports its reason
    // there and never calls OnDownloaded.
    ASSERT_TRUE(WaitFor([&] { return !downloaded.isEmpty(); })) << Prompts->Alerts.join('|').toStdString();
    EXPECT_EQ(downloaded, target);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Files->LookedUp, QStringList{id});
    // A project with a local file keeps its path: the restore writes over the file that was found
    // and no new name is made.
    EXPECT_TRUE(Files->Made.isEmpty());
    EXPECT_TRUE(form->Pb_Progress->isHidden());
    EXPECT_TRUE(Prompts->Toasts.isEmpty());
    // The service keeps revision 2 as revision 4, with a note saying so; the file is it.
    const QJsonArray revisions = StoredRevisions(id);
    ASSERT_EQ(revisions.size(), 4);
    EXPECT_EQ(revisions[0].toObject().value("Message").toString(), "Revision 2 restored");
    EXPECT_EQ(revisions[0].toObject().value("Number").toInt(), 4);
    // The bytes the service keeps for revision 4 are compared with the whole local file below.
    // Comparing the page alone would also pass for a copy of revision 2, whose index carries an
    // older version.
    const QByteArray newest = zvtest::FetchRaw(revisions[0].toObject().value("URL").toString());
    EXPECT_EQ(ContainerEntry(newest, "ZBX/p1.zbx"), "two");
    EXPECT_EQ(zvtest::ReadAll(target), newest);
    // The next sync of the restored file finds nothing to do: the newest is what it holds.
    const QByteArray index = ContainerEntry(newest, "Main.zvk");
    EXPECT_TRUE(index.contains(R"(syncversion="4")")) << index.toStdString();
    // Check takes the path of an index file, so the index is unpacked from the container into the
    // temporary folder.
    const QString indexPath = Folder.filePath("Main.zvk");
    QFile indexFile(indexPath);
    ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
    indexFile.write(index);
    // Closed before the check, because bytes still in the buffer would be missing for another
    // reader of the file.
    indexFile.close();
    // A flag of its own marks the arrival, since a default result could not be told from an
    // answer.
    bool checked = false;
    TEnterpriseCallBackInfo result;
    TZorvEnterpriseSync().Check(
        nullptr, indexPath, nullptr,
        [&](const TSyncCheckInfo &, const TEnterpriseCallBackInfo &AResult, const TZorvEnterpriseSync::TProcedure &) {
            checked = true;
            result = AResult;
        },
        id);
    ASSERT_TRUE(WaitFor([&] { return checked; }));
    EXPECT_EQ(result.Code, 2) << result.ServerMessage.toStdString();
}

TEST_F(TeamRevisions, RestoringTheNewestRevisionStoresNoOther)
{
    const QString id = SeedRestorable();
    const QString target = Folder.filePath("newest.zvt");
    // Only the path is set and no file is created, so the content read below can have come from
    // the restore alone.
    Files->Existing = target;
    auto form = OpenWindow(id, 3);
    QString downloaded;
    form->OnDownloaded = [&](const QString &path) { downloaded = path; };
    form->DownloadRevision(form->Row(0)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !downloaded.isEmpty(); }));
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "three");
    // Revision 3 is already the newest of three, so the count stays at 3, where restoring revision
    // 2 would make it 4.
    EXPECT_EQ(StoredRevisions(id).size(), 3);
}

TEST_F(TeamRevisions, ARestoreOverAPageAnotherMemberHoldsIsRefusedAndChangesNothing)
{
    const TEnglishMessageTexts english;
    const TTeamAccount holder = NewAccount("revholder");
    const QString id = SeedRestorable();
    SeedLock(id, "p1", holder);
    const QString target = LocalCopy("held.zvt", "mine");
    auto form = OpenWindow(id, 3);
    bool called = false;
    form->OnDownloaded = [&](const QString &) { called = true; };
    // Row(2) is revision 1. Its page "p1" holds "one" while the newest holds "three", so this
    // restore would change the very page that is locked.
    form->DownloadRevision(form->Row(2)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Alerts.isEmpty(); }));
    // The alert gives the page by its title, "Home", and not by the ID "p1" the lock was set on,
    // together with the holder's e-mail address.
    EXPECT_EQ(Prompts->Alerts, QStringList{FormatMsg(msgTeamPageHeldNotRestored, {QStringLiteral("Home"), holder.Email})});
    EXPECT_EQ(zvtest::ReadAll(target), "mine");
    EXPECT_FALSE(called);
    EXPECT_EQ(StoredRevisions(id).size(), 3);
    EXPECT_TRUE(form->Pb_Progress->isHidden());
}

// Runs three restores in one window: keeping the work fails, the question is cancelled, and
// keeping succeeds. The keep counter goes 1, 1, 2 over them, which shows that the question comes
// first and that a refusal there ends the restore.
TEST_F(TeamRevisions, UnsyncedWorkIsNamedInTheQuestionAndKeptBeforeAnythingIsReplaced)
{
    const QString id = SeedRestorable();
    const QString target = LocalCopy("guarded.zvt", "unsynced");
    auto form = OpenWindow(id, 3);
    form->Guard.HasLocalChanges = true;
    // The local file here is plain text with no index to read, so the page names in the question
    // can come only from the guard.
    form->Guard.UnsyncedPages = {QStringLiteral("Home"), QStringLiteral("Cart")};
    int kept = 0;
    bool keepWorks = false;
    // Called after the user has agreed and before anything is replaced; returning false stops the
    // restore.
    form->Guard.BeforeRestore = [&] {
        ++kept;
        return keepWorks;
    };
    // The work could not be kept: nothing is asked of the service, nothing replaced.
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    QCoreApplication::processEvents();
    ASSERT_EQ(Prompts->Questions.size(), 1);
    EXPECT_EQ(Prompts->Questions[0], FormatMsg(msgEnterpriseRestoreNamesUnsyncedPages, {QStringLiteral("Home, Cart")}));
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(zvtest::ReadAll(target), "unsynced");
    // Still three, so the failed keep stopped the restore before the service stored a new
    // revision.
    EXPECT_EQ(StoredRevisions(id).size(), 3);
    // A cancelled question keeps nothing either.
    Prompts->Answer = false;
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    EXPECT_EQ(kept, 1);
    // Kept: the restore goes on.
    Prompts->Answer = true;
    keepWorks = true;
    QString downloaded;
    form->OnDownloaded = [&](const QString &path) { downloaded = path; };
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !downloaded.isEmpty(); }));
    // One call from the first round and one from this round; the cancelled round added none.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "two");
}

TEST_F(TeamRevisions, ProjectWithoutLocalFileGetsANameWithoutID)
{
    const QString id =
        SeedProject(Owner, "Other", {}, {{"dee", "2026-04-05T06:07:08Z", "", RevisionContainer("only", 1, 1)}});
    auto form = OpenWindow(id, 1);
    QString downloaded;
    form->OnDownloaded = [&](const QString &path) { downloaded = path; };
    form->DownloadRevision(form->Row(0)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !downloaded.isEmpty(); })) << Prompts->Alerts.join('|').toStdString();
    // The second field is the GUID, which is empty here, hence the two bars in a row.
    EXPECT_EQ(Files->Made, QStringList{"Demo||" + id + "|false"});
    EXPECT_EQ(downloaded, Folder.filePath("Demo__" + id + ".zvt"));
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(downloaded), "ZBX/p1.zbx"), "only");
    // Nothing was there to ask about or to keep.
    EXPECT_EQ(Prompts->Questions, QStringList{"Are you sure to restore to this revision?"});
}

TEST_F(TeamRevisions, AClosedProjectsUnsyncedPagesAreNamedAndItsFileIsKeptBeforeARestore)
{
    const QString id = SeedRestorable();
    // The local file as a member left it: "Home" and a master changed and not synced yet.
    QByteArray index = ContainerEntry(RevisionContainer("mine", 1, 3), "Main.zvk");
    // Replaces every match, so each page with both flags at "False" becomes modified. In this
    // container that is the page titled "Home".
    index.replace(R"(ismodified="False" isdeleted="False")", R"(ismodified="True" isdeleted="False")");
    // The seeded index has an empty list of masters; one modified master goes in its place, so the
    // question has to gather names from both lists.
    index.replace("<masters/>", R"(<masters><master name="Frame" ID="m1" ismodified="True" isdeleted="False"/></masters>)");
    // Packed again by hand because the container helper writes an index that marks nothing as
    // modified.
    const QByteArray local = zvtest::ZipOf({{QStringLiteral("Main.zvk"), index}, {QStringLiteral("ZBX/p1.zbx"), "mine"}});
    const QString target = LocalCopy("Demo_" + id + ".zvt", local);
    // The backup folder lies outside the test's temporary folder. It is emptied first so that the
    // single backup counted below is the one from this restore, and again at the end to leave
    // nothing behind.
    QDir(GetBackupDir()).removeRecursively();
    // No guard is set, as for a project that isn't open, so the unsynced names have to be read
    // from the file's own index.
    auto form = OpenWindow(id, 3);
    QString downloaded;
    form->OnDownloaded = [&](const QString &path) { downloaded = path; };
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !downloaded.isEmpty(); })) << Prompts->Alerts.join('|').toStdString();
    EXPECT_EQ(Prompts->Questions,
              QStringList{FormatMsg(msgEnterpriseRestoreNamesUnsyncedPages, {QStringLiteral("Home, Frame")})});
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "two");
    // The file it replaced is in the backups, its unsynced page with it.
    const QStringList kept = QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files);
    // Must stop the test on failure, as the next line reads the first entry.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(QDir(GetBackupDir()).filePath(kept[0])), "ZBX/p1.zbx"), "mine");
    QDir(GetBackupDir()).removeRecursively();
}

TEST_F(TeamRevisions, AProjectOpenInAnotherInstanceIsRefusedBeforeTheServiceIsAsked)
{
    const QString id = SeedRestorable();
    const QString target = LocalCopy("Demo_" + id + ".zvt", RevisionContainer("mine", 1, 3));
    // Another instance edits the file (by a path of its own): it marks the file.
    TFileOpenMark held;
    // The mark stays with this object, which therefore has to outlive the restore attempt below.
    ASSERT_TRUE(held.Take(target));
    auto form = OpenWindow(id, 3);
    bool called = false;
    form->OnDownloaded = [&](const QString &) { called = true; };
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    // One pass over pending events is enough, since this refusal doesn't depend on a reply from
    // the service.
    QCoreApplication::processEvents();
    EXPECT_EQ(Prompts->Alerts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(target).fileName()})});
    // The user isn't asked to confirm a restore that can't go ahead.
    EXPECT_TRUE(Prompts->Questions.isEmpty());
    EXPECT_FALSE(called);
    EXPECT_EQ(StoredRevisions(id).size(), 3);
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "mine");
}

TEST_F(TeamRevisions, FailedLockReleaseKeepsTheWindowOpen)
{
    const TEnglishMessageTexts english;
    const QString id = SeedRestorable();
    // Plants the reply the service will give for this project and returns the code of the planting
    // call itself, where 0 means it was accepted.
    auto setReply = [id](const QString &ABody) {
        return zvtest::FetchJson(Service->Api("/test/seed/teamreply"), Form({{"ID", id}, {"body", ABody}}))["code"].toInt();
    };
    ASSERT_EQ(setReply(R"({"code":42,"message":"locks stay"})"), 0);
    const QString target = Folder.filePath("locks.zvt");
    Files->Existing = target;
    // The list still loads its three rows with the reply planted, so the reply isn't used up by
    // the listing.
    auto window = OpenWindow(id, 3);
    bool called = false;
    window->OnDownloaded = [&](const QString &) { called = true; };
    window->DownloadRevision(window->Row(2)->HistoryVersion());
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Toasts.isEmpty(); }));
    // A code without a meaning of its own is named in a sentence, with what was not done.
    EXPECT_EQ(Prompts->Toasts, QStringList{FormatMsg(msgTeamUnlockRefused,
                                                     {FormatMsg(msgServiceRefusedRequest, {QStringLiteral("42")})})});
    // Row(2) is revision 1 and its content is already in the file: the restore went through and
    // only the release of the locks was refused. That is why this is a toast, the callback isn't
    // called and the window isn't accepted.
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "one");
    EXPECT_FALSE(called);
    EXPECT_NE(window->result(), QDialog::Accepted);
}

TEST_F(TeamRevisions, AFailedRestoreShowsAnAlertAndKeepsTheFile)
{
    const QString id = SeedRestorable();
    const QString target = LocalCopy("keep.zvt", "keep me");
    auto form = OpenWindow(id, 3);
    // A revision the service does not have.
    TProjectHistoryVersionInfo missing = form->Row(0)->HistoryVersion();
    // Everything else is copied from a real row, so the number alone makes the request fail.
    missing.Number = 99;
    form->DownloadRevision(missing);
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Alerts.isEmpty(); }));
    EXPECT_EQ(Prompts->Alerts, QStringList{MessageTable[msgTeamNoSuchRevision]});
    EXPECT_EQ(zvtest::ReadAll(target), "keep me");
    EXPECT_TRUE(form->Pb_Progress->isHidden());
    // An answer naming an address that is not a web address is never followed.
    Prompts->Alerts.clear();
    // The code is 0, so the answer passes as a success and the address is the only thing left to
    // reject.
    ReplyWith(R"({"code":0,"message":"ok","payload":{"URL":"file:///etc/passwd","revision":4}})");
    form->DownloadRevision(form->Row(1)->HistoryVersion());
    // The list was cleared before this restore; otherwise the alert from the first one would end
    // the wait at once.
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Alerts.isEmpty(); }));
    EXPECT_EQ(Prompts->Alerts, QStringList{"File download failed"});
    EXPECT_EQ(zvtest::ReadAll(target), "keep me");
}

TEST_F(TeamRevisions, ServerErrorShowsAToast)
{
    const TEnglishMessageTexts english;
    // OpenWindow is not used because it waits for a row count. Zero rows would match before the
    // service had answered, so the toast is the signal to wait for.
    auto form = std::make_unique<TFormTeamProjectRevisions>(std::make_shared<Enterprise::TSyncManager>(), Files, Prompts);
    form->ProjectID = ""; // the service refuses a missing ID
    form->FormShow();
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Toasts.isEmpty(); }));
    // The message has two parts: the outer sentence says what failed and the inner one gives the
    // service's reason.
    EXPECT_EQ(Prompts->Toasts, QStringList{FormatMsg(msgTeamRevisionsNotListed, {MessageTable[msgTeamRequestDamaged]})});
    EXPECT_EQ(form->RowCount(), 0);
}

TEST_F(TeamRevisions, CommentCalloutOnHover)
{
    auto form = OpenWindow(P1, 3);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->isVisible() && form->RowCount() == 3; }));
    QCoreApplication::processEvents();
    // Taken only after the window is visible and filled, because the positions used below come
    // from the laid-out labels.
    THistoryVersionListBoxItem *row = form->Row(0);
    QLabel *comment = row->ItemRender()->Lab_Comment;
    // The handler is called directly with a screen position, so the test doesn't depend on where
    // the real pointer is.
    row->MouseEnter(comment->mapToGlobal(comment->rect().center()));
    EXPECT_TRUE(row->IsCalloutVisible());
    // Has to close the first callout before the next check, which expects none to be visible.
    row->MouseLeave();
    EXPECT_FALSE(row->IsCalloutVisible());
    // Over the revision number instead of the comment: no callout.
    QLabel *version = row->ItemRender()->Lab_Version;
    row->MouseEnter(version->mapToGlobal(version->rect().center()));
    EXPECT_FALSE(row->IsCalloutVisible());
    form->close();
}

namespace {

/** Counts the refreshes of the phone preview's status. */
class TPreviewStatusProbe : public IMobilePreviewStatus
{
public:
    void UpdateMobilePreviewWebServerStatus() override { ++Refreshes; }
    int Refreshes = 0;
};

} // namespace

TEST_F(TeamRevisions, AShownWindowsDownloadReachesItsProcedureLaterAndRefreshesThePreview)
{
    // The revisions are whole projects: what arrives is checked before it is written.
    const QString id = SeedRestorable();
    const QString target = Folder.filePath("shown.zvt");
    Files->Existing = target;
    auto probe = std::make_shared<TPreviewStatusProbe>();
    // Both hooks outlive this test, so the current ones are saved before being replaced.
    const auto savedStatus = MobilePreviewStatus();
    const auto savedWindow = Enterprise::TSyncManager::RevisionWindow();
    SetMobilePreviewStatus(probe);
    // Puts the hooks back from its destructor, which also runs when an ASSERT leaves the test
    // early. Otherwise later tests would call a window procedure that refers to locals of this
    // one.
    struct TPutBack {
        std::shared_ptr<IMobilePreviewStatus> Status;
        Enterprise::TSyncManager::TRevisionWindowProc Window;
        ~TPutBack()
        {
            SetMobilePreviewStatus(Status);
            Enterprise::TSyncManager::SetRevisionWindow(Window);
        }
    } putBack{savedStatus, savedWindow};
    // The real window, shown modally; the user restores the newest revision.
    Enterprise::TSyncManager::SetRevisionWindow(
        [&](const QString &AID, const QString &AName, Enterprise::TStrProc AOnDownloaded,
            const TRevisionRestoreGuard &) {
            TFormTeamProjectRevisions form(std::make_shared<Enterprise::TSyncManager>(), Files, Prompts);
            form.ProjectID = AID;
            form.ProjectName = AName;
            form.OnDownloaded = AOnDownloaded;
            // exec() below blocks until the window closes, so the clicks have to come from timers
            // running in its event loop. This one tries every 20 ms until the window is visible
            // and all three rows are listed.
            QTimer click;
            click.setInterval(20);
            QObject::connect(&click, &QTimer::timeout, &form, [&] {
                if (!form.isVisible() || form.RowCount() != 3)
                    return;
                // Stopped before the click, so that a later tick can't start a second download.
                click.stop();
                QPushButton *download = form.Row(0)->ItemRender()->Btn_Download;
                // Selecting the row comes first because a row shows its download button only while
                // selected.
                form.Lst_Version->setCurrentRow(0);
                QTest::mouseClick(download, Qt::LeftButton);
            });
            // A refusal keeps the window open for the user to read: the test closes it and
            // reads the refusal below rather than waiting forever.
            QTimer refused;
            refused.setInterval(20);
            QObject::connect(&refused, &QTimer::timeout, &form, [&] {
                if (!Prompts->Alerts.isEmpty())
                    form.reject();
            });
            refused.start();
            click.start();
            form.exec();
        });
    QStringList opened;
    // Starts at -1 so that a callback that never ran can be told from one that ran before any
    // refresh, which leaves 0.
    int refreshesWhenOpened = -1;
    Enterprise::TSyncManager().ShowProjectHistoryVersion(id, "Demo", [&](const QString &AFile) {
        opened << AFile;
        refreshesWhenOpened = probe->Refreshes;
    });
    // The window has closed; the file arrives a moment later, then the preview refresh.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Prompts->Alerts.isEmpty()) << Prompts->Alerts.join('|').toStdString();
    // The refresh is the last step, so waiting for it means the callback has already run and its
    // values can be checked.
    ASSERT_TRUE(WaitFor([&] { return probe->Refreshes == 1; }));
    EXPECT_EQ(opened, QStringList{target});
    // No refresh had happened when the file was handed over, which fixes the order: file first,
    // preview second.
    EXPECT_EQ(refreshesWhenOpened, 0);
    EXPECT_EQ(ContainerEntry(zvtest::ReadAll(target), "ZBX/p1.zbx"), "three");
}

TEST_F(TeamRevisions, AStrangerSeesTheServicesRefusal)
{
    const TEnglishMessageTexts english;
    const TTeamAccount stranger = NewAccount("revstranger");
    Use(stranger);
    auto form = std::make_unique<TFormTeamProjectRevisions>(std::make_shared<Enterprise::TSyncManager>(), Files, Prompts);
    // The project exists and its owner can list it, so only the account in use explains the
    // refusal.
    form->ProjectID = P1;
    form->FormShow();
    ASSERT_TRUE(WaitFor([&] { return !Prompts->Toasts.isEmpty(); }));
    EXPECT_EQ(Prompts->Toasts, QStringList{FormatMsg(msgTeamRevisionsNotListed, {MessageTable[msgTeamNotMember]})});
    EXPECT_EQ(form->RowCount(), 0);
}

TEST_F(TeamRevisions, TheServicesRefusalsReadInTheInterfacesLanguage)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    const TTeamAccount stranger = NewAccount("revzh");
    // Each case pairs the sentence the user reads, in Chinese, with the English text expected in
    // the log. The two needn't match word for word: a missing project ID is logged as such, while
    // the toast says that the service could not read the request.
    const struct {
        const char *Name;
        QString Project;
        QString Toast;
        QString Logged;
    } cases[] = {
        {"a stranger", P1, QStringLiteral("您不是该团队项目的成员。"), QStringLiteral("You are not a member of this team project.")},
        {"no project", QString(), QStringLiteral("团队服务无法读取该请求。"), QStringLiteral("Missing project ID")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Use(stranger);
        Prompts->Toasts.clear();
        // Created for each case before the window asks, so that it is in place when the refusal is
        // logged.
        const TLogTail log;
        auto form =
            std::make_unique<TFormTeamProjectRevisions>(std::make_shared<Enterprise::TSyncManager>(), Files, Prompts);
        form->ProjectID = c.Project;
        // Here show() alone must start the listing, without the direct call to FormShow used
        // elsewhere.
        form->show();
        ASSERT_TRUE(WaitFor([&] { return !Prompts->Toasts.isEmpty(); }));
        EXPECT_EQ(Prompts->Toasts, QStringList{FormatMsg(msgTeamRevisionsNotListed, {c.Toast})});
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
        EXPECT_EQ(form->RowCount(), 0);
    }
}
