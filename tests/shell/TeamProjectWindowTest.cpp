// A team project in the real window against the local service: a hand-made ".zvt"
// whose sync ID the service knows shows its members through the project panel's
// members button and the project menu's "Members", fills the document's member list
// after opening, and "Revisions" opens the revision window with the service's
// revisions.
#include "MainWindowFixture.h"
#include "TeamFileSupport.h"

#include "../cloud/TeamDialogsSupport.h"
#include "ZvLocalService.h"

#include <LogTail.h>

#include <cloud/team/FormEnterpriseContributors.h>
#include <cloud/team/FormTeamProjectList.h>
#include <cloud/team/UTeamManager.h>
#include <cloud/team/UTeamSyncDialogHost.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <document_ui/FormTeamProjectRevision.h>
#include <document_ui/FrameRevisionItemRender.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvWorkArea.h>
#include <panels/UZorvProjectTree.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/FormNewProject2.h>
#include <shell/FormProjectHistory.h>
#include <shell/FrameStartup.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainSmallCommands.h>
#include <shell/UShellTeamProjects.h>

#include <document/UEnterpriseFileManager.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace teamtest;

namespace {

class TeamProjectWindowTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        World = std::make_unique<TTeamWorld>();
        ASSERT_TRUE(World->Start()) << World->Error().toStdString();
    }
    void TearDown() override
    {
        Window.reset();
        World.reset();
        MainWindowFixture::TearDown();
    }

    /** A team project file made by hand (in the test's folder unless AName is a whole
     *  path): these pages, the sync ID
     *  and the author in its index, written as it is (no team file naming). */
    QString MakeTeamFile(const QString &AName, const QString &ASyncID, qint64 AAuthor, const QStringList &APages)
    {
        const QString path = QDir::isAbsolutePath(AName) ? AName : Dir.filePath(AName);
        zvtest::WriteTeamProjectFile(path, ASyncID, AAuthor, 2, APages);
        return path;
    }

    /** A page lock the account holds in the project, at the service. */
    void SeedLock(const QString &AID, const QString &APage, const TAccount &AHolder)
    {
        const QJsonObject r = Call(World->Service, QStringLiteral("/test/seed/teamlock"),
                                   {{"ID", AID}, {"pageID", APage}, {"userID", QString::number(AHolder.ID)},
                                    {"name", AHolder.Name}});
        EXPECT_EQ(r.value(QStringLiteral("code")).toInt(-1), 0);
    }

    /** The project's locks at the service as "holder's name:page", in the order taken. */
    QStringList Locks(const QString &AID, const TAccount &AAs)
    {
        const QJsonObject r = Call(World->Service, QStringLiteral("/coprojectlock/getlocks"), {{"id", AID}}, false,
                                   AAs.Token);
        QStringList locks;
        for (const QJsonValue &v : r.value(QStringLiteral("locks")).toArray())
            locks << v.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(':')
                         + v.toObject().value(QStringLiteral("pageID")).toString();
        return locks;
    }

    TEnglishMessageTexts Texts;
    std::unique_ptr<TTeamWorld> World;
};

/** Removes a file of the program's team folder when the test ends. */
struct TRemovedAfter {
    QString Path;
    ~TRemovedAfter() { QFile::remove(Path); }
};

} // namespace

TEST_F(TeamProjectWindowTest, ATeamProjectShowsItsMembersThroughTheButtonAndTheMenuAndItsRevisions)
{
    TTeamWorld &w = *World;
    const TTeamProject project =
        w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann}, false, {QByteArray("one"), QByteArray("two")});
    const QString file = MakeTeamFile(QStringLiteral("Harbour.zvt"), project.ID, w.Owner.ID,
                                      {QStringLiteral("Home"), QStringLiteral("Map")});
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, project.ID);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName, window.ProjectManager()->FileName());
    // A moment after opening, the document learns its members (authors show by name).
    ASSERT_TRUE(zvtest::WaitFor([&] { return Doc()->EnterpriseParams().MemberList.size() == 2; }));
    EXPECT_EQ(Doc()->EnterpriseParams().MemberList.value(1).FEmail, w.Ann.Email);

    // The members button and the menu's "Members" both show the members dialog.
    TFrame_ProjectPanel *panel = window.ProjectPanel();
    ASSERT_TRUE(panel && panel->Btn_Contributors->isVisible());
    int shown = 0;
    const auto script = [&](TFrm_EnterpriseContributorsDlg &ADialog) {
        if (!zvtest::WaitFor([&] { return ADialog.Lst_Members->count() == 2; }))
            return ADialog.done(mrCancel);
        ++shown;
        EXPECT_EQ(ADialog.Title(), QStringLiteral("Project member management-Harbour"));
        EXPECT_TRUE(ADialog.Lay_Input->isVisible()); // the signed-in user made the project
        EXPECT_EQ(ADialog.parentWidget(), &window);
        if (shown == 1)
            zvtest::SaveShot(window.grab(), QStringLiteral("team-window-members.png"));
        QTest::mouseClick(ADialog.Btn_Close, Qt::LeftButton);
    };
    ScriptModal<TFrm_EnterpriseContributorsDlg>(script);
    QTest::mouseClick(panel->Btn_Contributors, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    TMainPopupMenus *menus = window.PopupMenus();
    ScriptModal<TFrm_EnterpriseContributorsDlg>(script);
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectContributors")}));
    EXPECT_EQ(shown, 2);

    // "Revisions": the revision window with the service's revisions, newest first.
    QStringList comments;
    ScriptModal<TFormTeamProjectRevisions>([&](TFormTeamProjectRevisions &AWindow) {
        EXPECT_TRUE(zvtest::WaitFor([&] { return AWindow.RowCount() == 2; }));
        for (int i = 0; i < AWindow.RowCount(); ++i)
            comments << AWindow.Row(i)->HistoryVersion().Comments;
        zvtest::SaveShot(AWindow.grab(), QStringLiteral("team-window-revisions.png"));
        QTest::mouseClick(AWindow.Btn_Cancel, Qt::LeftButton);
    });
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
    EXPECT_EQ(comments, (QStringList{QStringLiteral("revision 2"), QStringLiteral("revision 1")}));

    // Closing the project: the team manager forgets it.
    window.CloseProject(false);
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID.isEmpty());
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectFileName.isEmpty());
}

TEST_F(TeamProjectWindowTest, WithoutTheScopeTheWindowSendsNothingButKnowsTheOpenProject)
{
    TTeamWorld &w = *World;
    const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann});
    const QString file = MakeTeamFile(QStringLiteral("Quiet.zvt"), project.ID, w.Owner.ID, {QStringLiteral("Home")});
    w.SignInAs(w.Owner);
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, project.ID);
    QTest::qWait(400);
    EXPECT_TRUE(Doc()->EnterpriseParams().MemberList.isEmpty());
    Window.reset();
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID.isEmpty());
}

TEST_F(TeamProjectWindowTest, ARestoredRevisionReplacesTheOpenProjectInTheWindowAndFreesOnlyMyLocks)
{
    TTeamWorld &w = *World;
    // The revision is a real container of this project, its one page named otherwise.
    const QString syncID = QStringLiteral("5eed0a11c0ffee0015");
    const QString made = MakeTeamFile(QStringLiteral("revision.zvt"), syncID, w.Owner.ID,
                                      {QStringLiteral("Before the storm")});
    QFile revision(made);
    ASSERT_TRUE(revision.open(QIODevice::ReadOnly));
    const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann}, false,
                                               {revision.readAll()}, syncID);
    ASSERT_EQ(project.ID, syncID);
    // The open copy lives where team projects are kept, named by its sync ID.
    TRemovedAfter file{MakeTeamFile(EnterpriseFileManager().MakeFilePath(QStringLiteral("Harbour"), QString(),
                                                                                syncID, false),
                                          syncID, w.Owner.ID, {QStringLiteral("Home"), QStringLiteral("Map")})};
    SeedLock(syncID, QStringLiteral("page-mine"), w.Owner);
    SeedLock(syncID, QStringLiteral("page-anns"), w.Ann);
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file.Path, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Home"));
    // Opening names the file after the project as well.
    file.Path = window.ProjectManager()->FileName();

    bool asked = false, offered = false;
    ScriptModal<TFormTeamProjectRevisions>([&](TFormTeamProjectRevisions &AWindow) {
        if (!zvtest::WaitFor([&] { return AWindow.RowCount() == 1; }))
            return AWindow.reject();
        QListWidget *list = AWindow.findChild<QListWidget *>(QStringLiteral("Lst_Version"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QPushButton *restore = AWindow.Row(0)->ItemRender()->Btn_Download;
        offered = restore->isVisible();
        ScriptModal<QMessageBox>([&](QMessageBox &ABox) {
            asked = true;
            QTest::mouseClick(ABox.button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(restore, Qt::LeftButton);
    });
    TMainPopupMenus *menus = window.PopupMenus();
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
    EXPECT_TRUE(offered);
    EXPECT_TRUE(asked);

    // The window shows the revision, in place of the open project.
    ASSERT_TRUE(zvtest::WaitFor([&] { return ShownPage() == QStringLiteral("Before the storm"); }))
        << ShownPage().toStdString();
    // One file of the project stays in the team folder (named after the project it holds).
    const QString opened = window.ProjectManager()->FileName();
    const TRemovedAfter reopened{opened};
    EXPECT_EQ(EnterpriseFileManager().GetFilePathBySyncID(syncID), opened);
    EXPECT_TRUE(opened == file.Path || !QFileInfo::exists(file.Path)) << opened.toStdString();
    EXPECT_EQ(Doc()->GetAllPageCount(), 1);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, syncID);
    EXPECT_EQ(Locks(syncID, w.Ann), QStringList{QStringLiteral("Ann:page-anns")});
    zvtest::SaveShot(window.grab(), QStringLiteral("team-window-restored-revision.png"));
}

TEST_F(TeamProjectWindowTest, RestoringABackupOfATeamProjectFreesTheLocksIHoldAtTheService)
{
    TTeamWorld &w = *World;
    const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann});
    const QString file = MakeTeamFile(QStringLiteral("Harbour.zvt"), project.ID, w.Owner.ID, {QStringLiteral("Home")});
    SeedLock(project.ID, QStringLiteral("page-mine"), w.Owner);
    SeedLock(project.ID, QStringLiteral("page-anns"), w.Ann);
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_NE(window.ProjectManager()->BackupManager()->ForceBackup(file), nullptr);

    Boxes.Inputs = {QStringLiteral("ok")};
    Boxes.Answers = {arOk};
    zvtest::TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        if (!zvtest::WaitFor([&] { return ADlg.Lst_HistoryRecord->count() == 1; }))
            return ADlg.reject();
        const QRect row = ADlg.Lst_HistoryRecord->visualItemRect(ADlg.Lst_HistoryRecord->item(0));
        QTest::mouseClick(ADlg.Lst_HistoryRecord->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
        // The dialog closes on its own; only one left open is put away (later).
        QTimer::singleShot(10000, &ADlg, [&ADlg] { ADlg.reject(); });
    });
    window.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Locks(project.ID, w.Ann).size() == 1; }));
    EXPECT_EQ(Locks(project.ID, w.Ann), QStringList{QStringLiteral("Ann:page-anns")});
    EXPECT_EQ(ShownPage(), QStringLiteral("Home"));
    EXPECT_EQ(window.ProjectManager()->FileName(), file);
}

namespace {

/** The team sync dialog answers as told and counts its showings; put back at the end. */
struct TSyncDialogDouble {
    TSyncDialogDouble()
    {
        FOld = SetTeamSyncDialog([this](QWidget *, TEnterpriseSyncState AState, const TSyncCheckInfo &,
                                        const QString &) {
            States << AState;
            return Answer;
        });
    }
    ~TSyncDialogDouble() { SetTeamSyncDialog(std::move(FOld)); }
    TTeamSyncDialogAnswer Answer{true, QStringLiteral("from the window"), true};
    QList<TEnterpriseSyncState> States;

private:
    TShowTeamSyncDialog FOld;
};

} // namespace

TEST_F(TeamProjectWindowTest, CtrlF5UploadsANewTeamProjectAndClosingAModifiedOneSyncsFirst)
{
    TTeamWorld &w = *World;
    const QString file = MakeTeamFile(QStringLiteral("Fresh.zvt"), QString(), w.Owner.ID,
                                      {QStringLiteral("Home"), QStringLiteral("Map")});
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TSyncDialogDouble dialog;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    TProjectManager *pm = window.ProjectManager();
    ASSERT_NE(pm->TeamHelper(), nullptr);
    // The state check a moment after opening: never uploaded, so it needs a sync.
    TSyncButton *badge = MainSmallCommands(window)->SyncStateButton();
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return badge->SyncState() == SyChange; }));

    // Ctrl+F5 in a team project is the team sync: a push.
    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Doc() || !Doc()->EnterpriseParams().SyncID.isEmpty(); }, 20000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return !MainCommandServices().IsTeamSyncRunning(); }, 20000));
    EXPECT_EQ(dialog.States, QList<TEnterpriseSyncState>{ssPush});
    const QString id = Doc()->EnterpriseParams().SyncID;
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, id);
    EXPECT_EQ(badge->SyncState(), SyFinish);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Locks(id, w.Owner).size() == 2; }));
    zvtest::SaveShot(window.grab(), QStringLiteral("team-window-pushed.png"));

    // A change, then the window closes: asked, it syncs first and closes afterwards.
    TZorvAbstractNode *map = window.ProjectManager()->Document()->GetMainModule()->GetAllVisibleNodes(false).value(1);
    ASSERT_NE(map, nullptr);
    map->SetTitle(QStringLiteral("Map of the bay"));
    map->SetIsDataModified(true);
    Doc()->EnterpriseParams().IsModified = true;
    Doc()->SetIsModified(true);
    Boxes.Texts.clear();
    Boxes.Answers = {arYes};
    dialog.States.clear();
    window.close();
    ASSERT_TRUE(zvtest::WaitFor([&] { return !window.isVisible(); }, 20000));
    EXPECT_TRUE(Boxes.Texts.contains(MessageTable[msgEnterpriseProjectCloseSyncQuery]));
    EXPECT_EQ(dialog.States, QList<TEnterpriseSyncState>{ssSync});
    // The service holds the change: a second copy downloaded from it would show it.
    const QJsonObject check = Call(World->Service, QStringLiteral("/coprojectsync/revisions"), {{"ID", id}}, false,
                                   w.Owner.Token);
    EXPECT_EQ(check.value(QStringLiteral("payload")).toArray().size(), 2);
}

TEST_F(TeamProjectWindowTest, ANewTeamProjectAsksNoLockBeforeItsFirstUploadWhichTakesTheLocksOfAllItsPages)
{
    TTeamWorld &w = *World;
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TSyncDialogDouble dialog;
    const TLogTail log;
    TFrm_Main &window = ShowWindow();

    // A team project from the start page's menu, named in the new-project dialog.
    zvtest::TModalAnswer<TFrm_NewProject2> named([](TFrm_NewProject2 &ADialog) {
        ADialog.Edt_Title->selectAll();
        QTest::keyClicks(ADialog.Edt_Title, QStringLiteral("Lighthouse"));
        QTest::mouseClick(ADialog.ButtonOK(), Qt::LeftButton);
    });
    ASSERT_NE(window.StartupFrame(), nullptr);
    window.StartupFrame()->MenuItem_CreateTeamProject->trigger();
    ASSERT_EQ(named.Shown, 1);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    ASSERT_TRUE(Doc()->EnterpriseParams().SyncID.isEmpty());

    // A page made in the tree before the first upload is the creator's to edit at once,
    // without a lock asked of a service that has never seen the project.
    auto *tree = qobject_cast<QTreeWidget *>(window.ProjectManager()->Display()->GetControl());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->topLevelItem(0) && tree->topLevelItem(0)->childCount() == 1);
    // The user clicks the home page's row and presses Ctrl+Enter, then Enter on the name.
    window.activateWindow(); // the window is active again once the dialog has gone
    QCoreApplication::processEvents();
    const QRect row = tree->visualItemRect(tree->topLevelItem(0)->child(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tree, Qt::Key_Return);
    const QList<TZorvAbstractNode *> pages = Doc()->GetMainModule()->GetAllVisibleNodes(false);
    ASSERT_EQ(pages.size(), 2);
    ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
    for (TZorvAbstractNode *page : pages)
        EXPECT_TRUE(page->IsLockedEditor()) << page->Title().toStdString();
    EXPECT_FALSE(log.Text().contains(QStringLiteral("/coprojectlock/"))) << log.Text().toStdString();

    // Ctrl+F5 uploads it, and the upload takes the locks of all its pages.
    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Doc() || !Doc()->EnterpriseParams().SyncID.isEmpty(); }, 20000));
    ASSERT_TRUE(zvtest::WaitFor([&] { return !MainCommandServices().IsTeamSyncRunning(); }, 20000));
    const TRemovedAfter file{window.ProjectManager()->FileName()};
    EXPECT_EQ(dialog.States, QList<TEnterpriseSyncState>{ssPush});
    const QString id = Doc()->EnterpriseParams().SyncID;
    QStringList expected;
    for (TZorvAbstractNode *page : Doc()->GetMainModule()->GetAllVisibleNodes(false))
        expected << page->ID();
    ASSERT_TRUE(zvtest::WaitFor([&] { return Locks(id, w.Owner).size() == expected.size(); }));
    QStringList locks;
    for (const QString &lock : Locks(id, w.Owner))
        locks << lock.section(QLatin1Char(':'), 1);
    locks.sort();
    expected.sort();
    EXPECT_EQ(locks, expected);
    EXPECT_FALSE(log.Text().contains(QStringLiteral("refused"))) << log.Text().toStdString();
}

TEST_F(TeamProjectWindowTest, ClosingATeamProjectClearsTheBadgeOfItsState)
{
    TTeamWorld &w = *World;
    const QString file = MakeTeamFile(QStringLiteral("Badge.zvt"), QString(), w.Owner.ID, {QStringLiteral("Home")});
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    TSyncButton *badge = MainSmallCommands(window)->SyncStateButton();
    ASSERT_NE(badge, nullptr);
    // Never uploaded: the state check marks it as needing a sync.
    ASSERT_TRUE(zvtest::WaitFor([&] { return badge->SyncState() == SyChange; }));
    // The close offers the upload; declined, it goes on.
    Boxes.Answers = {arNo};
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(zvtest::WaitFor([&] { return window.ProjectManager() == nullptr; }));
    // The start page has no project whose state the badge could tell.
    EXPECT_EQ(badge->SyncState(), SyNone);
}

TEST_F(TeamProjectWindowTest, TheApplicationMenuAndTheStartPageShowTheTeamListWhoseProjectOpens)
{
    TTeamWorld &w = *World;
    // The service's copy is a whole team project container.
    const QString made = MakeTeamFile(QStringLiteral("made.zvt"), QString(), w.Owner.ID, {QStringLiteral("Quay")});
    const QByteArray container = ReadFile(made);
    const TTeamProject project = w.SeedProject(QStringLiteral("Quayside"), w.Owner, {}, false, {container});
    const TRemovedAfter downloaded{EnterpriseFileManager().MakeFilePath(QStringLiteral("Quayside"), QString(),
                                                                          project.ID, false)};
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();

    // The application menu shows the list; closing it opens nothing.
    int shown = 0;
    ScriptModal<TFormTeamProjectList>([&](TFormTeamProjectList &AList) {
        if (zvtest::WaitFor([&] { return !AList.IsBusy() && AList.RowCount() >= 1; }))
            ++shown;
        EXPECT_EQ(AList.parentWidget(), &window);
        QTest::mouseClick(AList.Btn_Close, Qt::LeftButton);
    });
    window.Mnu_App->popup(window.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(zvtest::ClickMenuPath(window.Mnu_App, {QStringLiteral("Act_EnterpriseProjects")}));
    ASSERT_TRUE(zvtest::WaitFor([&] { return shown == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(Doc(), nullptr);

    // The start page's project menu shows it again; Enter on the project downloads and opens it.
    ScriptModal<TFormTeamProjectList>([&](TFormTeamProjectList &AList) {
        if (!zvtest::WaitFor([&] { return !AList.IsBusy() && AList.RowCount() >= 1; }))
            return AList.done(mrCancel);
        ++shown;
        for (int i = 0; i < AList.RowCount(); ++i)
            if (AList.Row(i)->ProjectInfo()->ID == project.ID)
                AList.Lst_Project->setCurrentRow(i);
        QTest::keyClick(AList.Lst_Project, Qt::Key_Return);
    });
    TFrameStartup *start = window.StartupFrame();
    ASSERT_NE(start, nullptr);
    QTest::mousePress(start->Rectangle6, Qt::LeftButton);
    QTest::mouseRelease(start->Rectangle6, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return start->PopupMenu_ProjectList->isVisible(); }));
    ASSERT_TRUE(zvtest::ClickMenuPath(start->PopupMenu_ProjectList, {QStringLiteral("Act_EnterpriseProjects")}));
    ASSERT_TRUE(zvtest::WaitFor([&] { return Doc() != nullptr; }, 15000));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    EXPECT_EQ(window.ProjectManager()->FileName(), QFileInfo(downloaded.Path).absoluteFilePath());
    EXPECT_EQ(Doc()->GetFirstPage()->Title(), QStringLiteral("Quay"));
}

TEST_F(TeamProjectWindowTest, TheUpgradeAsksUntilYesThenOpensATeamFileOfTheUsersNewNodes)
{
    TTeamWorld &w = *World;
    w.SignInAs(w.Owner);
    const QString personal = MakeProject(QStringLiteral("Plan.zv"), {QStringLiteral("Home"), QStringLiteral("Map")});
    const QByteArray before = ReadFile(personal);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(personal, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(CurrentProjectType, ptPersonalProject);
    QAction *upgrade = window.Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));

    // No, with "don't ask again" ticked: nothing changes, and the question comes again.
    Boxes.Answers = {arNo};
    Boxes.PromptAgainFlags = {false};
    upgrade->trigger();
    EXPECT_EQ(CurrentProjectType, ptPersonalProject);
    EXPECT_TRUE(GetAppOption()->IsPromptUpdateToTeamFile);
    EXPECT_EQ(window.ProjectManager()->FileName(), personal);

    Boxes.Answers = {arYes, arOk};
    Boxes.PromptAgainFlags = {true, true};
    upgrade->trigger();
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    ASSERT_NE(Doc(), nullptr);
    const TRemovedAfter teamFile{window.ProjectManager()->FileName()};
    EXPECT_EQ(Boxes.Texts.size(), 3);
    EXPECT_EQ(QFileInfo(teamFile.Path).suffix(), QStringLiteral("zvt"));
    EXPECT_EQ(ReadFile(personal), before); // unmodified: no save before the upgrade
    const TZorvEnterpriseParam &params = Doc()->EnterpriseParams();
    EXPECT_EQ(params.SyncID, QString());
    EXPECT_EQ(params.Author, qint32(w.Owner.ID));
    int nodes = 0;
    std::function<void(TZorvAbstractNode *)> check = [&](TZorvAbstractNode *ANode) {
        for (TZorvAbstractNode *child : ANode->AllNodeItems()) {
            ++nodes;
            EXPECT_EQ(child->SyncVersion(), 0) << child->Title().toStdString();
            EXPECT_TRUE(child->IsDataModified()) << child->Title().toStdString();
            EXPECT_FALSE(child->IsDeleted());
            EXPECT_EQ(child->Author(), qint32(w.Owner.ID));
            EXPECT_EQ(child->LastEditor(), qint32(w.Owner.ID));
            check(child);
        }
    };
    check(Doc()->GetMainModule());
    check(Doc()->GetMasterModule());
    EXPECT_GE(nodes, 2);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName, teamFile.Path);
}

namespace {

/** A file where the team folder was, so that no team project file can be written there;
 *  the folder comes back afterwards. */
struct TBlockedTeamFolder {
    explicit TBlockedTeamFolder(const QString &AFolder) : Folder(AFolder), Aside(AFolder + QStringLiteral(".aside"))
    {
        QDir().rename(Folder, Aside);
        QFile block(Folder);
        EXPECT_TRUE(block.open(QIODevice::WriteOnly));
    }
    ~TBlockedTeamFolder()
    {
        QFile::remove(Folder);
        if (QFileInfo::exists(Aside))
            QDir().rename(Aside, Folder);
    }
    QString Folder, Aside;
};

} // namespace

// An upgrade whose team file cannot be written changes nothing: the window's project is the
// personal one as before (its ID, its kind, its nodes, the record of what the window has
// open), the user is told so, and the next save writes the personal project to its file.
TEST_F(TeamProjectWindowTest, AFailedUpgradeLeavesThePersonalProjectAsItWas)
{
    TTeamWorld &w = *World;
    w.SignInAs(w.Owner);
    const QString personal = MakeProject(QStringLiteral("Plan.zv"), {QStringLiteral("Home"), QStringLiteral("Map")});
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(personal, true);
    ASSERT_NE(Doc(), nullptr);
    const QString id = Doc()->ProjectParam().ID;
    ASSERT_EQ(window.OpenProjectRecord().Project().ID, id);
    {
        const TBlockedTeamFolder blocked(EnterpriseFileManager().GetFileFolder());
        Boxes.Texts.clear();
        Boxes.Answers = {arYes};
        Boxes.PromptAgainFlags = {true};
        window.Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))->trigger();
    }
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgEnterpriseProjectUpdateToTeamFileFailed])
        << Boxes.Texts.join('|').toStdString();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(CurrentProjectType, ptPersonalProject);
    EXPECT_EQ(Doc()->ProjectParam().ID, id);
    EXPECT_EQ(Doc()->ProjectParam().ProjectType, ptPersonalProject);
    EXPECT_EQ(window.ProjectManager()->FileName(), personal);
    EXPECT_EQ(window.OpenProjectRecord().Project().ID, id);
    EXPECT_EQ(window.OpenProjectRecord().Project().ProjectType, ptPersonalProject);
    for (TZorvAbstractNode *node : Doc()->GetMainModule()->AllNodeItems())
        EXPECT_FALSE(node->IsDataModified()) << node->Title().toStdString();

    // A page added and saved: the personal file, read again, holds the personal project.
    QTest::mouseClick(window.ProjectPanel()->Btn_NewPage, Qt::LeftButton);
    QTest::keyClick(window.PageWorker(), Qt::Key_S, Qt::ControlModifier);
    const std::optional<TBackupProjectInfo> saved = TBackupManager::ProjectInfoOf(ReadFile(personal));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->ID, id);
    EXPECT_EQ(saved->ProjectType, ptPersonalProject);
    TProjectManager reader;
    TTestProjectShell shell;
    reader.SetShell(&shell);
    reader.SetIsReadOnly(true); // read beside the window that has it open
    ASSERT_TRUE(reader.OpenProject(nullptr, nullptr, personal, false));
    EXPECT_EQ(reader.Document()->GetAllPageCount(), 3);
    EXPECT_EQ(reader.Document()->ProjectParam().ProjectType, ptPersonalProject);
    reader.CloseProject();
}

namespace {

/** The window's project tree. */
TZorvProjectTree *TreeOf(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    return pm && pm->Display() ? qobject_cast<TZorvProjectTree *>(pm->Display()->GetControl()) : nullptr;
}

/** The ID of the first page of a project file, read as the window will read it. */
QString FirstPageID(const QString &AFile)
{
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    if (!pm.OpenProject(nullptr, nullptr, AFile, false) || !pm.Document())
        return QString();
    const QString id = pm.Document()->GetFirstPage()->ID();
    pm.CloseProject();
    return id;
}

} // namespace

TEST_F(TeamProjectWindowTest, ClickHereToEditOnTheLockNoticeAsksForTheShownPageAndSaysWhyItIsRefused)
{
    struct TCase {
        const char *Name;
        bool AnnHoldsIt;
    };
    for (const TCase &c : {TCase{"a free page", false}, TCase{"a page another member holds", true}}) {
        SCOPED_TRACE(c.Name);
        TTeamWorld &w = *World;
        const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann});
        const QString file = MakeTeamFile(QStringLiteral("Notice.zvt"), project.ID, w.Owner.ID,
                                          {QStringLiteral("Home"), QStringLiteral("Map")});
        const QString home = FirstPageID(file);
        if (c.AnnHoldsIt)
            SeedLock(project.ID, home, w.Ann);
        w.SignInAs(w.Owner);
        TTeamProjectScope team;
        TFrm_Main &window = ShowWindow();
        window.OpenProjectFromFile(file, true);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(Doc()->GetFirstPage()->ID(), home);
        TZorvPageWorkerLockLayer *layer = window.WorkContainer()->LockLayer();
        ASSERT_TRUE(layer->IsLocked()); // nobody gave the user this page yet

        // A click on the page shows the notice; its "Click here to edit." asks for the page.
        QTest::mouseClick(layer, Qt::LeftButton, {}, layer->rect().center());
        ASSERT_TRUE(layer->IsPanelVisible());
        zvtest::SaveShot(window.grab(), QStringLiteral("team-lock-notice-%1.png").arg(c.AnnHoldsIt ? "held" : "free"));
        QTest::mouseClick(layer->LockText(), Qt::LeftButton, {}, layer->LockText()->rect().center());
        if (c.AnnHoldsIt) {
            ASSERT_TRUE(zvtest::WaitFor([&] { return !TreeOf(window)->LastRefusal().isEmpty(); }));
            EXPECT_EQ(TreeOf(window)->LastRefusal(), FormatMsg(msgTeamPageHeldAskLater, {w.Ann.Name}));
            EXPECT_FALSE(layer->IsCanUnlock()); // the notice's icon shows whose page it is
            EXPECT_TRUE(layer->IsLocked());
            EXPECT_EQ(Locks(project.ID, w.Owner), QStringList{w.Ann.Name + QLatin1Char(':') + home});
        } else {
            ASSERT_TRUE(zvtest::WaitFor([&] { return !layer->IsLocked(); })) << TreeOf(window)->LastRefusal().toStdString();
            EXPECT_EQ(Locks(project.ID, w.Owner), QStringList{w.Owner.Name + QLatin1Char(':') + home});
            EXPECT_TRUE(Doc()->GetFirstPage()->IsLockedEditor());
        }
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        Window.reset();
    }
}

TEST_F(TeamProjectWindowTest, EndingEditingOfPagesWithChangesNotSyncedAsksFirst)
{
    struct TCase {
        const char *Entry;
        TAlertResult Answer;
        bool Freed;
    };
    const QList<TCase> cases = {{"Mu_ProjectUnLockPage", arNo, false},
                                {"Mu_ProjectUnLockPage", arYes, true},
                                {"Mu_ProjectUnLockAllPages", arNo, false},
                                {"Mu_ProjectUnLockAllPages", arYes, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Entry) + (c.Answer == arYes ? " yes" : " no"));
        TTeamWorld &w = *World;
        const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann});
        const QString file = MakeTeamFile(QStringLiteral("Unsynced.zvt"), project.ID, w.Owner.ID,
                                          {QStringLiteral("Home"), QStringLiteral("Map")});
        SeedLock(project.ID, FirstPageID(file), w.Owner);
        w.SignInAs(w.Owner);
        TTeamProjectScope team;
        TFrm_Main &window = ShowWindow();
        window.OpenProjectFromFile(file, true);
        ASSERT_NE(Doc(), nullptr);
        TZorvAbstractNode *home = Doc()->GetFirstPage();
        // The refresh after opening tells the window the user holds the page.
        ASSERT_TRUE(zvtest::WaitFor([&] { return home->IsLockedEditor(); }));
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        home->SetIsModified(true); // an edit the service has not seen

        QTreeWidget *tree = TreeOf(window);
        QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        Boxes.Texts.clear();
        Boxes.Answers = {c.Answer};
        TMainPopupMenus *menus = window.PopupMenus();
        menus->UpdateProjectMenu();
        menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
        ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QString::fromLatin1(c.Entry)}));
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts.first().contains(QStringLiteral("\u201CHome\u201D"))) << Boxes.Texts.first().toStdString();
        ASSERT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        EXPECT_EQ(Locks(project.ID, w.Owner).isEmpty(), c.Freed);
        EXPECT_EQ(home->IsLockedEditor(), !c.Freed);
        Call(World->Service, QStringLiteral("/test/seed/teamlock"), {{"ID", project.ID}});
        Window.reset();
    }
}
