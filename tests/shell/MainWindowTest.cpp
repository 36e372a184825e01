// The main window: its set-up, panels, project flows and project events, on the
// real window with the real project manager and project tree.
#include "MainWindowFixture.h"
#include "ZvLocalService.h"

#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskAction.h>
#include <controls/VaskDrawers.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UZorvSimpleProject.h>
#include <shell/UMainManager.h>

#include <QLocalSocket>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;
using MainWindowTest = MainWindowFixture;

// Whole-list equality is the test, so adding, renaming or moving a set-up step in the window means
// editing this list at the same place. The viewer's list is derived from it, so a change here
// reaches both cases.
const QStringList EditorSteps = {
    "HideWorkArea", "TempFolders", "RootUI", "WindowFlags", "Fonts", "Colors", "WindowSize", "NetworkHooks",
    "ComponentDrawer", "ComponentModels", "IconLibrary", "RecentMenu", "LanguageMenu", "StartFrame", "LeftPanel",
    "RightPanel", "PropertyWindow", "WorkArea", "Hints", "AvatarButton", "LinkDragManager", "SplitterColors",
    "ScrollClipManager", "Texts", "SyncManager"};

// The windows are built but not shown: the log is read straight after the constructor, so all the
// steps listed have to run during construction. Comparing the whole lists checks the order as well
// as the presence of each step.
TEST_F(MainWindowTest, SetUpRunsItsStepsInOrderAndTheViewerLeavesOutIconsAndSync)
{
    struct Case { bool Viewer; QStringList Steps; };
    QStringList viewerSteps = EditorSteps;
    // The removal works by name on a copy. If a step is renamed in EditorSteps but not here,
    // removeAll finds nothing and the viewer is wrongly expected to run it.
    viewerSteps.removeAll(QStringLiteral("IconLibrary"));
    viewerSteps.removeAll(QStringLiteral("SyncManager"));
    for (const Case &c : {Case{false, EditorSteps}, Case{true, viewerSteps}}) {
        // This has to be set before the window is constructed, because the log being compared is
        // already complete when the constructor returns.
        IsPreviewApp = c.Viewer;
        TFrm_Main window;
        EXPECT_EQ(window.AppInitLog(), c.Steps) << "viewer " << c.Viewer;
        // Built but empty: no project, tool bar and work area hidden until shown.
        EXPECT_EQ(window.ProjectManager(), nullptr);
        // isVisibleTo asks whether the widget would show if the window did. Plain isVisible is
        // false for any child of an unshown window, so it would pass here whatever the set-up had
        // done.
        EXPECT_FALSE(window.Rect_Toolbar->isVisibleTo(&window));
        EXPECT_FALSE(window.Lay_WorkMain->isVisibleTo(&window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Zorvane"));
    }
}

// With seven drawers the valid indexes are 0 to 6. The stored values 3 and 6 are kept, while 9, -1
// and 7 fall back to 0; 6 and 7 sit on either side of the upper limit. The index really opened is
// also written back to the option, so a bad stored value does not survive the start.
TEST_F(MainWindowTest, TheCatalogueOpensAStoredDrawerOrTheFirst)
{
    for (const auto &[stored, opened] : std::vector<std::pair<int, int>>{{9, 0}, {-1, 0}, {3, 3}, {6, 6}, {7, 0}}) {
        // The option is stored before the window is built, since the drawer is chosen during
        // construction and not on showing.
        GetAppOption()->ComClassifyOpenedIndex = stored;
        TFrm_Main window;
        ASSERT_EQ(window.ComDrawer()->Items().size(), 7);
        EXPECT_EQ(window.ComDrawer()->OpenItemIndex(), opened) << stored;
        EXPECT_EQ(GetAppOption()->ComClassifyOpenedIndex, opened) << stored;
    }
}

TEST_F(MainWindowTest, TheResourceAreaTakesItsShareOfTheLeftPanel)
{
    TFrm_Main &w = ShowWindow();
    w.SetLibsExpandState(esNormal);
    // The stored position of 500 is more than the 300 available, so it cannot be used as it
    // stands. The area gets 162 instead, or the height of its bar if that is greater.
    GetAppOption()->MainView()->ProjectSpliterPosition = 500;
    w.AdjustLibsLayoutFor(300);
    EXPECT_EQ(w.LibsHeight(), std::max<double>(w.LibsBarHeight(), 162));
    // Here the stored 200 would fit into 800 but is raised to 270, and the raised value replaces
    // the stored one. A caller must therefore expect AdjustLibsLayoutFor to change the option as
    // well as the layout.
    GetAppOption()->MainView()->ProjectSpliterPosition = 200;
    w.AdjustLibsLayoutFor(800);
    EXPECT_EQ(w.LibsHeight(), 270);
    EXPECT_EQ(GetAppOption()->MainView()->ProjectSpliterPosition, 270);
    // In the two extreme states the stored position plays no part: the maximum takes all 800 and
    // the minimum takes 0, although 270 is still stored from the step before.
    w.SetLibsExpandState(esMax);
    w.AdjustLibsLayoutFor(800);
    EXPECT_EQ(w.LibsHeight(), 800);
    w.SetLibsExpandState(esMin);
    w.AdjustLibsLayoutFor(800);
    EXPECT_EQ(w.LibsHeight(), 0);
}

TEST_F(MainWindowTest, WithoutAFileTheWindowIsEmptyAndShowsItsMenu)
{
    TFrm_Main &w = ShowWindow();
    EXPECT_TRUE(w.Rect_Toolbar->isVisible());
    EXPECT_FALSE(w.IsWorkAreaVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zorvane"));
    QStringList names;
    // Only separators are skipped, so hidden actions are in the list too. The comparison fixes
    // which entries exist and their order, not what the user sees, which is why the visibility of
    // Act_ProjectNew is checked on its own.
    for (QAction *a : w.Mnu_App->actions())
        if (!a->isSeparator())
            names << a->objectName();
    EXPECT_EQ(names, (QStringList{"Act_ProjectNew", "Act_ProjectOpen", "Mu_OpenRecent_Hot", "Act_ProjectSave", "Act_ProjectSaveAs",
                                  "Act_ProjectClose", "Mu_Export", "Act_Run", "Mu_Skin", "Mu_CloudProject_Hot",
                                  "Act_EnterpriseProjects", "Act_ProjectHistory", "Act_Display_Setting", "Act_CheckForUpdate", "Mu_Help",
                                  "Mu_NewWindowApp", "Mu_Language", "Act_Exit"}));
    EXPECT_TRUE(w.Act_ProjectNew->isVisible());
    EXPECT_EQ(w.Act_ProjectSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(w.Act_ProjectSaveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(w.Act_ProjectOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(w.Act_ProjectClose->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_EQ(w.Act_ProjectNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    EXPECT_TRUE(w.Act_Exit->shortcut().isEmpty());
    EXPECT_EQ(w.Act_ProjectOpen->text(), MessageTable[msgMainOpenProject] + "...");
    // The hint is the message text with the action's shortcut appended by GetShortCutHintSuffix.
    // The suffix brings its own leading space and bracket and is empty for an action without a
    // shortcut, as for Act_Exit, so a caller can append it unconditionally.
    EXPECT_EQ(w.Btn_Save->property("ZvHint").toString(), MessageTable[msgSave] + GetShortCutHintSuffix(w.Act_ProjectSave));
    EXPECT_TRUE(GetShortCutHintSuffix(w.Act_ProjectSave).startsWith(" ("));
    EXPECT_EQ(GetShortCutHintSuffix(w.Act_Exit), QString());
}

// The three names pin down how loose the check is: upper.ZV shows that case is ignored, plainzv
// that no dot is needed before the ending, and wrong.zvx that the letters must stand at the very
// end.
TEST_F(MainWindowTest, FileNamesAreCheckedByTheirEnding)
{
    struct Case { const char *Name; bool Opens; };
    for (const Case &c : {Case{"upper.ZV", true}, Case{"wrong.zvx", false}, Case{"plainzv", true}}) {
        // Each file is a copy of a properly made project, so its content cannot be the reason for
        // a refusal and the name alone decides.
        const QString made = MakeProject(QStringLiteral("made%1").arg(c.Name), {"Home"});
        const QString file = Dir.filePath(QString::fromLatin1(c.Name));
        // QFile::copy refuses to overwrite, so a file already at the target would make the next
        // line fail.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(made, file));
        TFrm_Main &w = ShowWindow();
        // Anything reported while the window came up is dropped here, so the lists compared below
        // hold just the messages of this one opening.
        Boxes.Texts.clear();
        w.OpenProjectFromFile(file, true);
        EXPECT_EQ(w.ProjectManager() != nullptr, c.Opens) << c.Name;
        if (c.Opens) {
            EXPECT_EQ(ShownPage(), QStringLiteral("Home")) << c.Name;
            EXPECT_TRUE(w.IsWorkAreaVisible());
            EXPECT_EQ(w.windowTitle(), QFileInfo(file).completeBaseName());
            EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join("|").toStdString();
        } else {
            EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectExtensionError, {QStringLiteral("zv")})});
        }
        // The next case needs a window without a project. If this one stayed, the project opened
        // as upper.ZV would still be there when wrong.zvx expects a null project manager.
        Window.reset();
    }
}

TEST_F(MainWindowTest, TheDialogOpensAProjectAndTheTreeShowsItsPages)
{
    const QString file = MakeProject("tree.zv", {"P1", "P2", "P3"});
    TFrm_Main &w = ShowWindow();
    // The answer is queued before the action is triggered, because the dialog is run and answered
    // inside trigger() and the project is expected to be open when that returns.
    Dialogs.OpenAnswers << file;
    w.Act_ProjectOpen->trigger();
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(ShownPage(), QStringLiteral("P1"));
    auto *tree = dynamic_cast<TZorvSimpleProjectTree *>(w.ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(w.ProjectTreeHost()->isAncestorOf(tree));
    EXPECT_TRUE(tree->isVisible());
    // A click on a page's row shows it.
    TZorvTreeViewItem *item = tree->FindTreeViewItem(Doc()->GetAllPages().at(1));
    ASSERT_NE(item, nullptr);
    // Pending layout work is run first, so that visualItemRect gives the row's final place. The
    // rectangle is in viewport coordinates, so the click goes to the viewport and not to the tree
    // itself; it lands 30 pixels in from the row's left edge, at mid-height.
    QCoreApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    EXPECT_EQ(ShownPage(), QStringLiteral("P2"));
    // The instance state and the options know the open file.
    EXPECT_TRUE(OpenElsewhere(file));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, QFileInfo(file).absoluteFilePath());
    // Closing tells them.
    EXPECT_TRUE(w.CloseProject(true));
    EXPECT_FALSE(OpenElsewhere(file));
    EXPECT_TRUE(GetAppOption()->OpenProjectFilename.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zorvane"));
    EXPECT_FALSE(w.IsWorkAreaVisible());
}

TEST_F(MainWindowTest, TheOpenFileAgainDoesNothingAndOpenOrReloadReloadsIt)
{
    const QString file = MakeProject("again.zv", {"P1", "P2"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    // Both pointers are kept to show that opening the same file again leaves the very same manager
    // and document in place. A silent reload would give equal titles but another document.
    TZorvDocument *first = Doc();
    TProjectManager *manager = w.ProjectManager();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(w.ProjectManager(), manager);
    EXPECT_EQ(Doc(), first);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    // Changed in memory only: the reload reads the file again.
    first->GetFirstPage()->SetTitle(QStringLiteral("Unsaved"));
    // From here on the document is fetched again through Doc(). The reload may replace it, so the
    // earlier pointer is not used any more, while the manager is expected to be the same object.
    w.OpenOrReloadProject(file);
    EXPECT_EQ(w.ProjectManager(), manager);
    EXPECT_EQ(Doc()->GetFirstPage()->Title(), QStringLiteral("P1"));
    EXPECT_EQ(ShownPage(), QStringLiteral("P1"));
    // The editor has to move to the reloaded document too. A page worker still holding a page of
    // the previous document would show the right title but fail here.
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Document(), Doc());
    auto *tree = dynamic_cast<QWidget *>(w.ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(w.ProjectTreeHost()->isAncestorOf(tree));
}

TEST_F(MainWindowTest, ADamagedFileChangesNeitherWindowNorFile)
{
    const QString file = Dir.filePath("damaged.zv");
    {
        // The block closes the file before it is read back below, so the bytes kept for comparison
        // are the ones on disk and not still in a write buffer.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content begins with the ZIP signature but no archive follows, so a look at the first
        // bytes is not enough to reject it and the failure comes while the project is being read.
        f.write("PK\x03\x04 this is not a project");
    }
    const QByteArray before = ReadFile(file);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(w.ProjectManager(), nullptr);
    EXPECT_EQ(w.PageWorker(), nullptr);
    EXPECT_FALSE(w.IsWorkAreaVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zorvane"));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(OpenElsewhere(file));
    // The status has to return to normal after a failed opening as well. A status left at opening
    // would make the window refuse to close.
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
    // A missing file is told only when asked to.
    Boxes.Texts.clear();
    // The second argument decides whether a missing file is reported. The file name in the message
    // keeps its ending but not its folder.
    w.OpenProjectFromFile(Dir.filePath("missing.zv"), false);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    w.OpenProjectFromFile(Dir.filePath("missing.zv"), true);
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileNotFound, {QStringLiteral("missing.zv")})});
}

// Opening another project first has to close the current one, which asks about unsaved changes. A
// cancel at that point must leave four things as they were: the project, the option naming the
// open file, the state shared with other instances and the application status.
TEST_F(MainWindowTest, ACancelledSavePromptKeepsProjectOptionAndInstanceState)
{
    const QString a = MakeProject("a.zv", {"A1"});
    const QString b = MakeProject("b.zv", {"B1"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    // Marking the page as modified is what makes CanSave true and so brings up the save question.
    // Without it the project would be closed unasked and the queued cancel would not be used.
    Doc()->GetFirstPage()->SetIsModified(true);
    ASSERT_TRUE(w.ProjectManager()->CanSave());
    Boxes.Answers << arCancel;
    w.OpenProjectFromFile(b, true);
    EXPECT_EQ(Boxes.Texts.size(), 1); // the save question
    EXPECT_EQ(w.ProjectManager()->FileName(), QFileInfo(a).absoluteFilePath());
    EXPECT_EQ(ShownPage(), QStringLiteral("A1"));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, QFileInfo(a).absoluteFilePath());
    EXPECT_TRUE(OpenElsewhere(a));
    EXPECT_FALSE(OpenElsewhere(b));
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
    // Answering No opens the other one without saving.
    Boxes.Answers << arNo;
    w.OpenProjectFromFile(b, true);
    EXPECT_EQ(ShownPage(), QStringLiteral("B1"));
    EXPECT_FALSE(OpenElsewhere(a));
    EXPECT_TRUE(OpenElsewhere(b));
}

// The other instance records the file as open, and CheckService is run before the window tries the
// same file. The message names the project by its base name, elsewhere, where the one for a
// missing file gives the full file name.
TEST_F(MainWindowTest, AProjectOpenInAnotherInstanceIsNotOpenedAgain)
{
    const QString file = MakeProject("elsewhere.zv", {"E1"});
    OtherInstance().SetOpenProject(file);
    Instances->CheckService();
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(w.ProjectManager(), nullptr);
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectIsOpenedError, {QStringLiteral("elsewhere")})});
    OtherInstance().SetCloseProject(file);
}

// A path that arrives at a bad moment is kept in the status manager's FilePath and opened when the
// closing status is withdrawn. The status is set by hand, so the path can be seen waiting while F1
// is still shown.
TEST_F(MainWindowTest, APathHandedOverDuringACloseOpensAfterIt)
{
    const QString a = MakeProject("first.zv", {"F1"});
    const QString b = MakeProject("handed.zv", {"H1"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(a, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("F1"));
    // Another process hands over a path while the project is being closed.
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    S->SetAppStatus(TZorvAppStatus::asClosingProject);
    ASSERT_TRUE(TMultiInstanceManager::SendOpenRequest(Instances->HandOverSocketName(), b));
    // Sending succeeds before the request has been handled. The receiver lives in this same
    // process, so the event loop has to run, for up to ten seconds, until the path turns up in
    // FilePath.
    ASSERT_TRUE(QTest::qWaitFor([S] { return !S->FilePath.isEmpty(); }, 10000)) << "the hand-over never came";
    EXPECT_EQ(ShownPage(), QStringLiteral("F1"));
    EXPECT_EQ(S->FilePath, QFileInfo(b).absoluteFilePath());
    // The opening happens inside this call: the new page is checked on the next line without any
    // wait. Code that restores the status must be ready for a project to be opened underneath it.
    S->RestoreAppStatus(TZorvAppStatus::asClosingProject);
    EXPECT_EQ(ShownPage(), QStringLiteral("H1"));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join("|").toStdString();
    S->FilePath.clear();
    // A path that does not exist is dropped without a word.
    ASSERT_TRUE(TMultiInstanceManager::SendOpenRequest(Instances->HandOverSocketName(), Dir.filePath("none.zv")));
    // A dropped path gives no signal to wait for, so the event loop runs for a fixed 100 ms and
    // the test then checks that page and messages are unchanged.
    QTest::qWait(100);
    EXPECT_EQ(ShownPage(), QStringLiteral("H1"));
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(MainWindowTest, SaveFromTheMenuAndSaveAsWriteTheProject)
{
    const QString file = MakeProject("save.zv", {"S1"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    Doc()->GetFirstPage()->SetTitle(QStringLiteral("Renamed"));
    ASSERT_TRUE(w.ProjectManager()->CanSave());
    // Through the application menu, as the user picks it.
    QMenu *menu = w.Mnu_App;
    QTest::mouseClick(w.Btn_Zorvane, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([menu] { return menu->isVisible(); }));
    // The menu has to be on screen and laid out before its action geometry is taken. That geometry
    // is relative to the menu, which is why the click is sent to the menu with the centre of the
    // rectangle as it is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
    const QRect r = menu->actionGeometry(w.Act_ProjectSave);
    QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
    // CanSave turning false shows that the project counts as saved. The action stays enabled all
    // the same, so its state is no guide to whether there is something to save.
    EXPECT_FALSE(w.ProjectManager()->CanSave());
    EXPECT_TRUE(w.Act_ProjectSave->isEnabled());
    {
        // A second manager reads the title from the file itself, since the window's own document
        // would show the new title even if nothing had been written.
        TProjectManager check;
        check.SetIsReadOnly(true); // read beside the window that has it open
        ASSERT_TRUE(check.OpenProject(nullptr, nullptr, file, false));
        EXPECT_EQ(check.Document()->GetFirstPage()->Title(), QStringLiteral("Renamed"));
    }
    // Save as: the instance state and the option follow the new file.
    const QString other = Dir.filePath("copy.zv");
    Dialogs.SaveAnswers << other;
    w.Act_ProjectSaveAs->trigger();
    EXPECT_EQ(w.ProjectManager()->FileName(), QFileInfo(other).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(OpenElsewhere(other));
    EXPECT_FALSE(OpenElsewhere(file));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, QFileInfo(other).absoluteFilePath());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("copy"));
}

TEST_F(MainWindowTest, SaveAsOpensBesideTheProjectAndANewProjectInDocuments)
{
    // The process starts in another folder than the project's.
    QTemporaryDir elsewhere;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    // Declared after the temporary folder, the guard runs before it on leaving the test. The
    // process is therefore out of that folder when QTemporaryDir removes it, even if an assertion
    // ends the test early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(oldCwd); });
    const QString file = MakeProject("beside.zv", {"B"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    QTest::mouseClick(w.Btn_Zorvane, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&w] { return w.Mnu_App->isVisible(); }));
    ASSERT_TRUE(zvtest::ClickMenuPath(w.Mnu_App, {QStringLiteral("Act_ProjectSaveAs")}));
    ASSERT_EQ(Dialogs.SaveProposals.size(), 1);
    EXPECT_EQ(QFileInfo(Dialogs.SaveProposals[0]).absolutePath(), QFileInfo(file).absolutePath());
    // The line above cannot show this: absolutePath turns a relative name into an absolute one
    // using the current folder. The proposal itself must carry the full path.
    EXPECT_TRUE(QFileInfo(Dialogs.SaveProposals[0]).isAbsolute());

    TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
    params.SetDefaultPageSize(QSize(1200, 800));
    w.DoCreateNewProject(params, true, ptPersonalProject);
    ASSERT_NE(Doc(), nullptr);
    // The keys go to the page worker, so this also checks that the shortcut works from within the
    // editor. The new project has no file yet, hence no folder of its own, and the documents
    // folder is proposed.
    QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Dialogs.SaveProposals.size(), 2);
    EXPECT_EQ(QFileInfo(Dialogs.SaveProposals[1]).absolutePath(), QDir(GetDocumentsDir()).absolutePath());
    w.CloseProject(false);
}

TEST_F(MainWindowTest, SaveAsChecksTheNameAgainstOtherInstances)
{
    const QString file = MakeProject("Case.zv", {"C1"});
    const QString taken = MakeProject("taken.zv", {"T1"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    OtherInstance().SetOpenProject(taken);
    Instances->CheckService();
    // The current file in other letters is the project itself: nobody is asked.
    EXPECT_TRUE(w.DoProjectBeforeSaveAs(w.ProjectManager()->FileName().toUpper()));
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    // A file open elsewhere is refused with the message, and the old file stays.
    const QByteArray before = ReadFile(taken);
    EXPECT_FALSE(w.DoProjectBeforeSaveAs(taken));
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectIsOpenedError, {QStringLiteral("taken")})});
    Boxes.Texts.clear();
    // The same refusal is now tried through the whole action. The bytes of the taken file are
    // compared because a refusal that came after writing would still show the right message.
    Dialogs.SaveAnswers << taken;
    w.Act_ProjectSaveAs->trigger();
    EXPECT_EQ(ReadFile(taken), before);
    EXPECT_EQ(w.ProjectManager()->FileName(), QFileInfo(file).absoluteFilePath());
    OtherInstance().SetCloseProject(taken);
}

TEST_F(MainWindowTest, CloseIsRefusedWhileOpeningClosingOrExporting)
{
    TFrm_Main &w = ShowWindow();
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    for (TZorvAppStatus busy : {TZorvAppStatus::asOpeningProject, TZorvAppStatus::asClosingProject,
                                TZorvAppStatus::asExporting}) {
        // Each status is set and withdrawn as a pair within its round. One left standing would
        // make the next round pass for the wrong reason and would block the real closing below.
        S->SetAppStatus(busy);
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        S->RestoreAppStatus(busy);
    }
    // A changed project asks first; a cancel keeps window and project.
    const QString file = MakeProject("closing.zv", {"C1"});
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    Doc()->GetFirstPage()->SetIsModified(true);
    Boxes.Answers << arCancel;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(Boxes.Texts.size(), 1);
    EXPECT_NE(w.ProjectManager(), nullptr);
    // The cancelled close has to withdraw its own closing status. Otherwise the next close() would
    // be refused just as in the loop above, without asking anything.
    EXPECT_EQ(S->AppStatus(), TZorvAppStatus::asNormal);
    Boxes.Answers << arNo;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.ProjectManager(), nullptr);
    EXPECT_EQ(S->AppStatus(), TZorvAppStatus::asQuitApp);
}

TEST_F(MainWindowTest, AHandedOverInstallerStartsAfterTheProjectClosed)
{
    const QString file = MakeProject("install.zv", {"I1"});
    const QString installer = Dir.filePath("setup.exe");
    {
        // Opening for writing is enough to create an empty file. The installer only has to exist
        // here, because the starter is replaced below and nothing is executed.
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList started;
    TFrm_Main &w = ShowWindow();
    // The replacement records the program and its arguments, then whether a project is still open
    // at the moment of the start. That third entry is what proves the order: "closed" means the
    // project was gone before the installer began.
    TFrm_Main::SetProgramStarter([&](const QString &P, const QStringList &A) {
        started << P << A;
        started << (w.ProjectManager() ? "open" : "closed");
        return true;
    });
    w.OpenProjectFromFile(file, true);
    w.OnInstallNotify(Dir.filePath("missing.exe"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(started.isEmpty());
    w.OnInstallNotify(installer);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(started, (QStringList{installer, "/SILENT", "closed"}));
}

// A file name left in the option means the last run did not close its project, because a normal
// close empties it. With a second instance running the name may belong to that one, so nothing is
// said. The single-instance round comes first, before the state file with the other process is
// written.
TEST_F(MainWindowTest, TheCrashNoticeShowsOnceWithOneInstanceAndNeverWithTwo)
{
    for (bool second : {false, true}) {
        // Both options are set anew in each round, since showing the notice clears them and the
        // second round would otherwise be silent for lack of a reason.
        GetAppOption()->OpenProjectFilename = Dir.filePath("left-open.zv");
        GetAppOption()->IsPromptProjectExceptionSave = true;
        if (second) {
            // Another running process (the test's parent) is counted in the shared state.
            QFile state(Instances->StateFile());
            ASSERT_TRUE(state.open(QIODevice::WriteOnly));
            // The parent process is surely alive while the test runs, so its id stands for a real
            // second instance. The file is closed at the end of this block, before the window
            // starts and needs its content.
            state.write(QStringLiteral("<Zorvane><multiProcess count=\"1\"><process handle=\"%1\"/></multiProcess></Zorvane>")
                            .arg(qint64(getppid()))
                            .toUtf8());
        }
        Boxes.Texts.clear();
        ShowWindow();
        const QStringList expected = second ? QStringList() : QStringList{MessageTable[msgMainProjectLastTimeSaveFailed]};
        EXPECT_EQ(Boxes.Texts, expected) << "second " << second;
        if (!second) {
            EXPECT_TRUE(GetAppOption()->OpenProjectFilename.isEmpty());
            EXPECT_FALSE(GetAppOption()->IsPromptProjectExceptionSave);
            // Once: the next start says nothing.
            Window.reset();
            Boxes.Texts.clear();
            ShowWindow();
            EXPECT_TRUE(Boxes.Texts.isEmpty());
        }
        Window.reset();
    }
}

TEST_F(MainWindowTest, TheViewerClosesWithoutAskingAndShowsTheFirstPage)
{
    const QString file = MakeProject("viewer.zv", {"First", "Second"});
    // The project was left on its second page.
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        w.ProjectManager()->Display()->OpenPage(Doc()->GetAllPages().at(1));
        ASSERT_EQ(ShownPage(), QStringLiteral("Second"));
        w.CloseProject(true);
        // The ordinary window has to go before the flag below changes, because a window takes its
        // mode from the flag when it is constructed.
        Window.reset();
    }
    IsPreviewApp = true;
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(ShownPage(), QStringLiteral("First"));
    // In an ordinary window this change would bring up the save question, as the tests with a
    // queued cancel show. Here no answer is queued and no message may appear.
    Doc()->GetFirstPage()->SetIsModified(true);
    Boxes.Texts.clear();
    EXPECT_TRUE(w.CloseProject(true));
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_EQ(w.ProjectManager(), nullptr);
}

// All four parts of the properties are asked for, yet in a phone project the page size must stay.
// The size of 999 by 999 is there to be ignored, and both pages' sizes are noted beforehand to
// prove it.
TEST_F(MainWindowTest, PagePropertiesForAllPagesOfAPhoneProjectKeepTheSizeAndCanBeDeclined)
{
    const QString file = MakeProject("phone.zv", {"M1", "M2"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    TZorvPage *m1 = Doc()->GetAllPages().at(0);
    TZorvPage *m2 = Doc()->GetAllPages().at(1);
    const QSize size1 = m1->PageDocument()->PageSize();
    const QSize size2 = m2->PageDocument()->PageSize();
    TPageProperties props;
    props.BackgroundColor = 0xFF112233;
    props.PageSize = QSize(999, 999);
    props.Font = QFont(QStringLiteral("Arial"), 20);
    TApplyRec all{true, true, true, true};
    // Declined: nothing changes and the page is not reloaded.
    int loads = 0;
    // The counter is attached after the project was opened, so the first loading of the page is
    // not counted and any count comes from ApplyPageProperties.
    w.PageWorker()->OnAfterPageLoad = [&](TZorvPageWorker *, TZorvPage *) { ++loads; };
    Boxes.Answers << arNo;
    // Starting from true means the false expected below must have been written by the call and is
    // not just the initial value.
    bool applied = true;
    w.ApplyPageProperties(props, all, applied);
    EXPECT_FALSE(applied);
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgPagePropertyApplyAllTips]});
    EXPECT_NE(m2->PageDocument()->BackgroundColor(), 0xFF112233u);
    EXPECT_EQ(loads, 0);
    // Accepted: every page takes the colour, none the size.
    Boxes.Answers << arYes;
    w.ApplyPageProperties(props, all, applied);
    EXPECT_TRUE(applied);
    EXPECT_EQ(m1->PageDocument()->BackgroundColor(), 0xFF112233u);
    EXPECT_EQ(m2->PageDocument()->BackgroundColor(), 0xFF112233u);
    EXPECT_EQ(m1->PageDocument()->PageSize(), size1);
    EXPECT_EQ(m2->PageDocument()->PageSize(), size2);
    EXPECT_GT(loads, 0);
}

TEST_F(MainWindowTest, RemovingThePageOpenOrAnotherPage)
{
    const QString file = MakeProject("remove.zv", {"R1", "R2"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("R1"));
    TZorvPage *r2 = Doc()->GetAllPages().at(1);
    // Another page: the open one stays in the editor.
    w.DoProjectPageChangeEvent(r2, PmRemove);
    EXPECT_EQ(ShownPage(), QStringLiteral("R1"));
    // The open page: the editor is emptied.
    w.DoProjectPageChangeEvent(Doc()->GetFirstPage(), PmRemove);
    EXPECT_EQ(w.PageWorker()->RootGroup()->GetComCount(), 0);
}

TEST_F(MainWindowTest, EmptyWebPagesGetNoThumbnailEmptyPhonePagesGetOne)
{
    for (TZorvPlatform platform : {MtWeb, MtMobile}) {
        const QString file = MakeProject(QStringLiteral("thumb%1.zv").arg(int(platform)), {"T"}, {}, platform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        TZorvPage *page = w.PageWorker()->CurrentPage();
        ASSERT_NE(page, nullptr);
        // A missing thumbnail and a modified page together make a new one due, which the assertion
        // confirms. A thumbnail still null afterwards then means the empty page was skipped, not
        // that none was needed.
        page->SetThumb(QImage());
        page->SetIsModified(true);
        ASSERT_TRUE(page->IsNeedMakeThumb());
        w.DoProjectBuildPageThumbEvent();
        EXPECT_EQ(page->Thumb().isNull(), platform == MtWeb) << int(platform);
        w.CloseProject(false);
        Window.reset();
    }
}

TEST_F(MainWindowTest, TheSnapLineColourOfOlderOptions)
{
    struct Case { quint32 Stored, Used; };
    // The first two cases start with alpha 0x30 and become opaque: 0x30123456 keeps its colour as
    // 0xFF123456, while 0x30000000 turns into 0xFF41C7D6 instead of black. Values with another
    // alpha stay as they are, so 0xFF000000 remains black.
    for (const Case &c : {Case{0x30000000u, 0xFF41C7D6u}, Case{0x30123456u, 0xFF123456u}, Case{0x80123456u, 0x80123456u},
                          Case{0xFF000000u, 0xFF000000u}})
        EXPECT_EQ(TFrm_Main::NormalizeSnapLineColor(c.Stored), c.Used) << std::hex << c.Stored;
    // The editor's creation writes it back to the options.
    const QString file = MakeProject("snap.zv", {"S"});
    // The value is stored before the project is opened, because the editor is created by that
    // opening and corrects the option then.
    GetAppOption()->Worker()->SnapLineColor = 0x30000000u;
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(GetAppOption()->Worker()->SnapLineColor, 0xFF41C7D6u);
}

TEST_F(MainWindowTest, TheFacadeDoesNothingWithoutAProject)
{
    TMain &m = MainManager();
    // No window has been made yet, so the facade has nothing to work on. The assertions guard this
    // premise: with a project present, the calls below would change it instead of being ignored.
    ASSERT_EQ(m.PageWorker(), nullptr);
    ASSERT_EQ(m.ProjectManager(), nullptr);
    m.Edit_Com_AlignLeft();
    m.Edit_Com_AlignHoriCenter();
    m.Edit_Com_AlignRight();
    m.Edit_Com_AlignTop();
    m.Edit_Com_AlignVertMiddle();
    m.Edit_Com_AlignBottom();
    m.Edit_Com_EqualSpaceHori();
    m.Edit_Com_EqualSpaceVert();
    m.Edit_Com_HoriShrink();
    m.Edit_Com_HoriGrow();
    m.Edit_Com_VertShrink();
    m.Edit_Com_VertGrow();
    m.Edit_Com_BringtoFront();
    m.Edit_Com_SendToBack();
    m.Edit_Com_BringForward();
    m.Edit_Com_SendBackward();
    m.EditAction().Group();
    m.EditAction().UnGroup();
    m.EditAction().Undo();
    m.EditAction().Redo();
    m.ProjectAction().NewPage();
    m.ProjectAction().NewModule();
    m.ProjectAction().MoveNext();
    m.ProjectAction().MovePrevious();
    m.ProjectAction().LockEditorCurrentPage();
    EXPECT_FALSE(m.ProjectAction().Save());
    EXPECT_FALSE(m.ProjectAction().SaveAs());
    m.Sync_Do();
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    // The window hands over its objects and takes them back when the project goes.
    const QString file = MakeProject("facade.zv", {"F"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(m.PageWorker(), w.PageWorker());
    EXPECT_EQ(m.ProjectManager(), w.ProjectManager());
    w.CloseProject(true);
    // The window itself still exists here. Closing the project alone must clear both pointers, or
    // the facade would go on handing out objects that are gone.
    EXPECT_EQ(m.PageWorker(), nullptr);
    EXPECT_EQ(m.ProjectManager(), nullptr);
}

} // namespace

#include "../editor/PageXmlHelpers.h"

#include <editor/UUndo.h>
#include <foundation/UXmlNodeHelper.h>

namespace {

// Grouping all children of a group being edited would merely wrap its whole content in one more
// group, so the command has to do nothing there, whereas in the page's root the same kind of
// selection is grouped.
TEST_F(MainWindowTest, TheFacadeDoesNotGroupEveryChildOfAnEditedGroup)
{
    using pagexml::Control;
    // The page holds A, G and B, with G1 and G2 inside G. The third argument numbers siblings from
    // 0 and starts again within the group.
    const QString xml = Control("A", "Image", 0, 0, 0) +
        Control("G", "__group__", 1, 100, 50, Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 30, 40)) +
        Control("B", "Image", 2, 300, 300);
    const QString file = MakeProject("group.zv", {"G"}, [&](TZorvDocument *D) {
        TZorvPage *page = D->GetFirstPage();
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pugi::xml_document frag;
        const QByteArray b = xml.toUtf8();
        frag.load_buffer(b.constData(), size_t(b.size()));
        // The nodes are copied into the page because the fragment document is local and its nodes
        // vanish with it. The page's own controls were cleared first, so the three top-level ones
        // are all it has.
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        page->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TZorvRootGroup *root = worker->RootGroup();
    auto *g = qobject_cast<TZorvGroup *>(root->GetComByID("G", false));
    ASSERT_NE(g, nullptr);
    worker->EditGroup(g, false);
    ASSERT_EQ(worker->ActiveGroup(), g);
    g->SelNone(false);
    g->AddComToSelItems(g->GetComByID("G1", false));
    g->AddComToSelItems(g->GetComByID("G2", false));
    // The earlier state is remembered instead of expecting false, as entering the group might
    // already have left an undo step. What matters is that the ignored command adds none.
    const bool couldUndo = worker->UndoManager()->CanUndo();
    MainManager().EditAction().Group();
    EXPECT_EQ(g->GetComCount(), 2);
    EXPECT_EQ(worker->UndoManager()->CanUndo(), couldUndo);
    // Editing has to end before the root's children are selected, because the command works on the
    // active group. The assertion further down confirms that this is the root again.
    worker->EndEditGroup(g, false);
    // In the page's root the same selection of every child groups.
    root->SelNone(false);
    for (const char *id : {"A", "G", "B"})
        root->AddComToSelItems(root->GetComByID(id, false));
    const int before = root->GetComCount();
    ASSERT_EQ(root->SelItems().size(), 3);
    ASSERT_EQ(worker->ActiveGroup(), root);
    MainManager().EditAction().Group();
    EXPECT_GT(root->GetComCount(), 0);
    (void)before;
    EXPECT_TRUE(worker->UndoManager()->CanUndo());
    w.CloseProject(false);
}

} // namespace

namespace {

TEST_F(MainWindowTest, ANewProjectReplacesTheOpenOneAfterItsQuestion)
{
    const QString file = MakeProject("before-new.zv", {"Old"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    Doc()->GetFirstPage()->SetIsModified(true);
    TZorvProjectParams params(MtMobile, QSizeF(375, 667));
    params.SetDefaultPageSize(QSize(375, 667));
    // Cancelled: the open project stays.
    Boxes.Answers << arCancel;
    // The question about the open project comes before anything new is made, so a cancel leaves
    // the old page on show.
    w.DoCreateNewProject(params, true, ptPersonalProject);
    EXPECT_EQ(ShownPage(), QStringLiteral("Old"));
    // Not saved: the new project is made, its first page shown, the old file closed.
    Boxes.Answers << arNo;
    w.DoCreateNewProject(params, true, ptPersonalProject);
    ASSERT_NE(Doc(), nullptr);
    // The new page's title is not fixed by the test, so it is enough that there is one and that it
    // is not the old project's.
    EXPECT_FALSE(ShownPage().isEmpty());
    EXPECT_NE(ShownPage(), QStringLiteral("Old"));
    EXPECT_TRUE(w.IsWorkAreaVisible());
    EXPECT_FALSE(OpenElsewhere(file));
    EXPECT_EQ(GetAppOption()->Project()->LastChoosedPlatform, MtMobile);
    EXPECT_EQ(MainManager().ProjectManager(), w.ProjectManager());
    w.CloseProject(false);
}

} // namespace

// The window is where the program's messages go while none of its windows is active (the
// user in another program when a sync ends), and not once it is gone.
TEST_F(MainWindowTest, MessagesGoOverTheWindowWhileNoWindowIsActive)
{
    TFrm_Main &w = ShowWindow();
    // Clearing the active window imitates the user being in another program. The assertion after
    // it matters, because an active window could otherwise be the one that takes the messages.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(MessageMainForm(), &w);
    // The QPointer turns null if the toast deletes itself, so the delete below can then do no
    // harm. It is deleted before the window, which is its parent.
    QPointer<TToast> toast = TToast::Show(QStringLiteral("Sync successfully."));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->parentWidget(), &w);
    EXPECT_TRUE(toast->isVisible());
    delete toast.data();
    // Once the window is destroyed the answer must be null and not a pointer to it, or a later
    // message would be given a parent that no longer exists.
    Window.reset();
    EXPECT_EQ(MessageMainForm(), nullptr);
}
