// The main window's recent-projects menu, avatar, account events and release steps.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <EnglishMessageTexts.h>

#include <controls/VaskAction.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UHistoryProjectManager.h>

#include <document/UZorvProjectManager.h>
#include <controls/UPromptWindows.h>
#include <foundation/UAppStatus.h>
#include <shell/FrameStartup.h>
#include <shell/UMainSmallCommands.h>
#include <shell/UMainStartHooks.h>
#include <assets/UZorvUserLibManager.h>
#include <document/UZorvAccountAccess.h>
#include <shell/UMainWindowHooks.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

namespace {

/** An account service that answers as the test says and records what it was asked. */
class TFakeAccount : public IMainAccount
{
public:
    bool IsSignedIn() override { return SignedIn; }
    // A signed-out account gives a blank user here, while LastUser still gives User whatever the
    // sign-in state.
    TMainUserInfo CurrentUser() override { return SignedIn ? User : TMainUserInfo(); }
    TMainUserInfo LastUser() override { return User; }
    // The answer also becomes the sign-in state, so the default LoginAnswer of false stands for a
    // sign-in the user cancelled.
    bool CheckLogin(QWidget *) override
    {
        Log << "CheckLogin";
        SignedIn = LoginAnswer;
        return LoginAnswer;
    }
    void ShowUserInfo(QWidget *) override { Log << "ShowUserInfo"; }
    void ClearUserLibraries() override { Log << "ClearUserLibraries"; }
    bool LoadUserLibraries() override
    {
        Log << "LoadUserLibraries";
        // Each call uses up one answer from the front, and an empty list means success. With
        // {false, true} the first load fails, the second works and so do all later ones. The
        // isEmpty test must come first, since takeFirst needs a non-empty list.
        return LoadAnswers.isEmpty() || LoadAnswers.takeFirst();
    }
    /** Like the account service: the window is asked first, and may refuse. */
    void Logout() override
    {
        Log << "Logout";
        // With no BeforeLogout set the user stays signed in. The call is logged before the
        // question, so a refused sign-out still counts in Log.
        if (BeforeLogout && BeforeLogout())
            SignedIn = false;
    }
    // SigningOutWaitsForTheClosingSyncAndSignsOutAfterIt sets this to a lambda holding a reference
    // to the window, so it may be called only while that window lives.
    std::function<bool()> BeforeLogout;
    QList<bool> LoadAnswers;
    bool SignedIn = true;
    bool LoginAnswer = false;
    TMainUserInfo User;
    QStringList Log;
};

class MainStartHooksTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The previous account is kept for TearDown. Tests create their window after this point,
        // so the window meets the fake account from its start.
        FOldAccount = SetMainAccount(&Account);
    }
    void TearDown() override
    {
        // The window goes first, while Account is still the registered service. Account is a
        // member of this fixture, so the old service must be back before the fixture is destroyed.
        Window.reset();
        SetMainAccount(FOldAccount);
        MainWindowFixture::TearDown();
    }
    // Creates an empty file, closed when f leaves scope, and returns the absolute path that the
    // menu tests compare with.
    QString Touch(const QString &AName)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    }
    /** Another running process (the test's parent) counted in the shared state. */
    void AnotherInstanceRuns()
    {
        // The parent process is certain to have an id of its own and normally outlives the test,
        // so it can pass for a second running instance. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        QFile state(Instances->StateFile());
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(QStringLiteral("<Zorvane><multiProcess count=\"1\"><process handle=\"%1\"/></multiProcess></Zorvane>")
                        .arg(qint64(getppid()))
                        .toUtf8());
    }
    static QStringList MenuTexts(QMenu *AMenu)
    {
        // A separator is listed as "-", so that a test can check its position along with the
        // texts.
        QStringList list;
        for (QAction *a : AMenu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    }

    TEnglishMessageTexts English;
    TFakeAccount Account;

private:
    IMainAccount *FOldAccount = nullptr;
};

// The menu lists the newest entry first. The files are recorded as gone, o01 to o10, then the team
// file, so the team file is row 1 and texts[i] shows others[10 - i] for i from 1 to 10: texts[8]
// is others[2], which is o03.zv.
TEST_F(MainStartHooksTest, TheRecentMenuLeavesOutTheOpenProjectAndDeletedFiles)
{
    const QString a = MakeProject("a.zv", {"A1"});
    QStringList others;
    for (int i = 1; i <= 10; ++i)
        others << Touch(QStringLiteral("o%1.zv").arg(i, 2, 10, QLatin1Char('0')));
    const QString team = Touch(QStringLiteral("Alpha_0001_0002.zvt"));
    const QString gone = Touch(QStringLiteral("gone.zv"));
    HistoryProjectManager()->AddProject(gone);
    for (const QString &p : others)
        HistoryProjectManager()->AddProject(p);
    HistoryProjectManager()->AddProject(team);
    // Deleted only after it was recorded, so the history has been given a path whose file no
    // longer exists when the menu is checked.
    QFile::remove(gone);
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Mu_OpenRecent_Hot, nullptr);
    EXPECT_EQ(w.Mu_OpenRecent_Hot->title(), MessageTable[msgMainRecentProject]);
    EXPECT_TRUE(w.Mnu_App->actions().contains(w.Mu_OpenRecent_Hot->menuAction()));
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    const QStringList texts = MenuTexts(w.Mu_OpenRecent_Hot);
    // Twelve files were recorded by hand; without the deleted one 11 remain, and the project
    // opened above adds no row of its own.
    ASSERT_EQ(texts.size(), 13); // 11 files, separator, clear all
    // A team file shows the first part of its name in braces instead of its path. The number
    // column is three characters wide: one digit takes two spaces after it, two digits take one.
    EXPECT_EQ(texts[0], QStringLiteral("1  { Alpha }"));
    EXPECT_EQ(texts[1], QStringLiteral("2  ") + others[9]);
    EXPECT_EQ(texts[8], QStringLiteral("9  ") + others[2]);
    EXPECT_EQ(texts[9], QStringLiteral("10 ") + others[1]);
    EXPECT_EQ(texts[10], QStringLiteral("11 ") + others[0]);
    EXPECT_EQ(texts[11], QStringLiteral("-"));
    EXPECT_EQ(w.Mu_OpenRecent_Hot->actions().last(), w.Action(QStringLiteral("Act_CleanRecent")));
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("a.zv")));
    EXPECT_TRUE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
}

TEST_F(MainStartHooksTest, TheRecentMenuIsOffWhenItHoldsOnlyTheOpenProject)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Mu_OpenRecent_Hot, nullptr);
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled()); // empty list
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(HistoryProjectManager()->HistoryList().size(), 1);
    // The history does hold one file, but it is the open project. The menu still has its separator
    // and the clear command, so its enabled state follows the files it offers and not its number
    // of actions.
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
    EXPECT_EQ(MenuTexts(w.Mu_OpenRecent_Hot), (QStringList{"-", MessageTable[msgCleanAll]}));
    // Once closed, a.zv is no longer the open project, so it becomes a row and the menu is enabled
    // again.
    w.Act_ProjectClose->trigger();
    EXPECT_TRUE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
    // Clear all empties the list and the menu follows.
    w.Action(QStringLiteral("Act_CleanRecent"))->trigger();
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
}

TEST_F(MainStartHooksTest, ARecentItemOpensItsFileAfterTheCurrentEvent)
{
    const QString a = MakeProject("a.zv", {"A1"});
    // Recorded before the window is made, so the first action of the menu is this file's row.
    HistoryProjectManager()->AddProject(a);
    TFrm_Main &w = ShowWindow();
    QAction *item = w.Mu_OpenRecent_Hot->actions().first();
    item->trigger();
    EXPECT_EQ(Doc(), nullptr); // not yet: the menu's event is still running
    QCoreApplication::processEvents();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(ShownPage(), QStringLiteral("A1"));
    ASSERT_NE(w.StartupFrame(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
}

TEST_F(MainStartHooksTest, TheAvatarHintNamesTheMailAndBothMedalsSeniorFirst)
{
    Account.User.Email = QStringLiteral("ann@example.com");
    // Medals are bit flags and can be combined; the hint gives each one its own line.
    Account.User.Medal = MedalSeniorUser | MedalTestExpert;
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Btn_UserAvatar, nullptr);
    const QString both = QStringLiteral("ann@example.com\n") + MessageTable[msgMedalSeniorUser] + "\n" +
                         MessageTable[msgMedalTestExperts];
    // The account was filled in before the window was shown, so this checks the hint the window
    // set by itself. The cases below call UpdateAvatarHint directly.
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), both);
    struct Case
    {
        QString Mail;
        int Medal;
        QString Hint;
    };
    // The last case has a medal but no mail: without a mail the hint is the sign-in text and the
    // medal is ignored.
    const Case cases[] = {
        {QStringLiteral("b@x.org"), MedalTestExpert, QStringLiteral("b@x.org\n") + MessageTable[msgMedalTestExperts]},
        {QStringLiteral("b@x.org"), 0, QStringLiteral("b@x.org")},
        {QString(), MedalSeniorUser, MessageTable[msgLogin]},
    };
    for (const Case &c : cases) {
        TMainUserInfo u;
        u.Email = c.Mail;
        u.Medal = c.Medal;
        w.UpdateAvatarHint(&u);
        EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), c.Hint);
    }
}

/** A library panel that counts its rebuilds, made by the manager through these widgets. */
class TCountingLibs : public IUserLibWidgets, public IUserLibDisplay, public IZorvAccountAccess
{
public:
    // The same object serves as panel factory, panel and account access. The manager is handed a
    // pointer to it, not a new panel, so the test has to drop the display before the object goes
    // out of scope.
    IUserLibDisplay *CreateUserLibPanel(QObject *, TZorvUserLibGroup *) override { return this; }
    bool ShowAddComToLibDialog(QObject *, TZorvUserLibGroup *, const QString &, TAddComToLibChoice &) override
    {
        return false;
    }
    void Toast(const QString &) override {}
    void Alert(const QString &) override {}
    QString PickLibraryFile() override { return QString(); }
    QStringList PickPictureFiles() override { return {}; }
    void ShowProgress(const QString &, const QString &) override {}
    void CloseProgress() override {}
    // A refresh with an empty library id is recorded as "1 ", with the space at the end.
    void BuildLibrary(bool ARefresh, const QString &ALibID) override { Builds << QStringLiteral("%1 %2").arg(ARefresh).arg(ALibID); }
    void SetSearchFocus() override {}
    TZorvAccountUser CurrentUser() const override
    {
        TZorvAccountUser u;
        u.ID = QStringLiteral("7");
        u.Email = QStringLiteral("ann@example.com");
        return u;
    }
    QStringList Builds;
};

TEST_F(MainStartHooksTest, SignInAndOutEventsFollowTheAccount)
{
    TFrm_Main &w = ShowWindow();
    QAction *login = w.Action(QStringLiteral("Act_Login"));
    Account.User.Email = QStringLiteral("ann@example.com");
    TCountingLibs libs;
    RegisterAccountAccess(&libs);
    IUserLibWidgets *oldWidgets = SetUserLibWidgets(&libs);
    UserLibManager().CreateUserLibPanel(w.Pnl_MyLibs);
    // Drops any build made while the panel was being created, so that Builds counts the sign-in
    // events alone.
    libs.Builds.clear();
    // The single false answer is used up by the first event. The second event finds the list
    // empty, so its load succeeds and rebuilds the panel. One entry in Builds therefore shows that
    // the failed load rebuilt nothing.
    Account.LoadAnswers = {false};
    w.OnLoginStateChange(true); // the libraries would not load: no panel rebuilt
    Account.Log.clear();
    w.OnLoginStateChange(true);
    // libs is a local object, so the display, the widgets and the account access are all detached
    // from it here. The sign-out below then runs without it.
    UserLibManager().DropDisplay();
    SetUserLibWidgets(oldWidgets);
    RegisterAccountAccess(nullptr);
    EXPECT_EQ(libs.Builds, QStringList{"1 "});
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), QStringLiteral("ann@example.com"));
    // The event only reports a change, so the fake account's state has to be set to match it by
    // hand.
    Account.SignedIn = false;
    w.OnLoginStateChange(false);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), MessageTable[msgLogin]);
    // Log was cleared between the two sign-in events, so it holds one load from the second of them
    // and one clear from the sign-out.
    EXPECT_EQ(Account.Log, (QStringList{"LoadUserLibraries", "ClearUserLibraries"}));
    // A click on the avatar asks for sign-in and stops when it is cancelled.
    Account.Log.clear();
    QTest::mouseClick(w.Btn_UserAvatar, Qt::LeftButton);
    EXPECT_EQ(Account.Log, QStringList{"CheckLogin"});
    // For a signed-in user the click goes straight to the user information, without CheckLogin
    // before it.
    Account.SignedIn = true;
    Account.Log.clear();
    QTest::mouseClick(w.Btn_UserAvatar, Qt::LeftButton);
    EXPECT_EQ(Account.Log, QStringList{"ShowUserInfo"});
    // The account's quit closes the window.
    w.OnAccountQuit();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainStartHooksTest, LogoutIsRefusedWhileAnotherInstanceRuns)
{
    AnotherInstanceRuns();
    TFrm_Main &w = ShowWindow();
    // No project is open here, so the refusal comes from the other instance alone and not from a
    // project that would not close.
    EXPECT_FALSE(w.OnBeforeLogout());
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgUserLogoutErrorByMultiProcess]});
}

TEST_F(MainStartHooksTest, LogoutClosesTheProjectFirstAndARefusedCloseKeepsTheUser)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = ShowWindow();
    EXPECT_TRUE(w.OnBeforeLogout()); // no project
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_FALSE(w.StartupFrame()->isVisible());
    // The save question is asked only for modified content; without this flag the answer queued
    // below would not be used.
    Doc()->GetFirstPage()->SetIsModified(true);
    Boxes.Answers << arCancel; // the save question
    EXPECT_FALSE(w.OnBeforeLogout());
    EXPECT_NE(Doc(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
    // The cancelled close left the page modified, so the question comes again. This answer gives
    // up the changes and lets the close go through.
    Boxes.Answers << arNo;
    EXPECT_TRUE(w.OnBeforeLogout());
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(w.StartupFrame()->isVisible());
}

TEST_F(MainStartHooksTest, TheAppMenuOpensBelowItsButtonAndPanelWidthsAreKept)
{
    TFrm_Main &w = ShowWindow();
    w.PopupAppMenu();
    ASSERT_TRUE(w.Mnu_App->isVisible());
    // The point (0, height) of the button, mapped to the screen, is its lower left corner, where
    // the menu's upper left corner must be.
    EXPECT_EQ(w.Mnu_App->pos(), w.Btn_Zorvane->mapToGlobal(QPoint(0, w.Btn_Zorvane->height())));
    w.Mnu_App->close();
    // A width of 1 marks a value that was not written. The check at the end that the left width is
    // above 1 shows that the equality does not hold by chance.
    GetAppOption()->LeftPanelExpandWidth = 1;
    GetAppOption()->RightPanelExpandWidth = 1;
    w.SavePanelWidths();
    EXPECT_EQ(GetAppOption()->LeftPanelExpandWidth, w.Rect_LeftPanel->width());
    EXPECT_EQ(GetAppOption()->RightPanelExpandWidth, w.Lay_RightPanel->width());
    EXPECT_GT(GetAppOption()->LeftPanelExpandWidth, 1);
}

TEST_F(MainStartHooksTest, OnlyAFolderInsideTheTemporaryBaseIsRemoved)
{
    QTemporaryDir base, outside;
    // The folder has a subfolder, so its removal has to be recursive.
    QDir(base.path()).mkpath(QStringLiteral("pkg/sub"));
    QDir(outside.path()).mkpath(QStringLiteral("pkg"));
    // A link inside the base that leads out of it.
    QFile::link(QDir(outside.path()).filePath("pkg"), QDir(base.path()).filePath("link"));
    struct Case
    {
        QString Folder;
        bool Removed;
    };
    // The order matters: pkg is really removed by the last case, and "pkg/../../" needs it to
    // exist to be resolved. That path begins with the base but leads to the base's parent, so
    // comparing the start of the text would not be enough to refuse it.
    const Case cases[] = {
        {QDir(base.path()).filePath("link"), false},
        {QDir(outside.path()).filePath("pkg"), false},
        {base.path(), false},
        {QDir(base.path()).filePath("pkg/../../"), false},
        {QString(), false},
        {QDir(base.path()).filePath("pkg"), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RemoveRestoredViewerFolder(c.Folder, base.path()), c.Removed) << c.Folder.toStdString();
    }
    // The outside folder was named twice, once through the link and once by its own path, and must
    // have survived both.
    EXPECT_TRUE(QFileInfo(QDir(outside.path()).filePath("pkg")).isDir());
    EXPECT_FALSE(QFileInfo(QDir(base.path()).filePath("pkg")).exists());
    EXPECT_TRUE(QFileInfo(base.path()).isDir());
}

// ---- the sync engine's close flow ----------------------------------------------------------------

/** A personal cloud engine with changes to upload: closing the project starts a closing
 *  sync, which the test ends; the second close of the resumed action only resets it. */
class TClosingSync : public ISyncManager
{
public:
    void Init(TZorvPageWorker *, TProjectManager *) override {}
    void Execute(const QString &, TSyncType, bool) override {}
    TSyncType GetSyncType() const override { return Type; }
    bool IsRunning() const override { return Running; }
    // With changes, the first call starts the closing sync and returns with the project still
    // open; the second call, made by the resumed action, resets the engine. Without changes the
    // first call resets at once. FCanClose ends up false either way, so the next project's close
    // starts afresh.
    void Clear(bool AIsNeedSave) override
    {
        Log << QStringLiteral("Clear %1").arg(AIsNeedSave);
        if (!FCanClose && HasChanges) {
            FCanClose = true;
            Type = StClosing;
            Running = true;
            return;
        }
        FCanClose = false;
        Type = StNormal;
        Running = false;
    }
    /** The closing sync has ended (uploaded, or the user dismissed it): the held-up action runs again. */
    void EndClosingSync()
    {
        // Running is cleared before the action is resumed, because the action runs inside Execute
        // and reaches Clear again, which should find the sync ended. Type stays StClosing until
        // that second Clear.
        Running = false;
        CloseFlowManager.Execute();
    }
    bool HasChanges = true;
    TSyncType Type = StNormal;
    bool Running = false;
    QStringList Log;

private:
    bool FCanClose = false;
};

class MainSyncCloseTest : public MainStartHooksTest
{
protected:
    void SetUp() override
    {
        MainStartHooksTest::SetUp();
        // The factory gives the engine away and keeps a plain pointer to it in Sync. That pointer
        // is valid only as long as the engine's owner keeps it, and each newly made engine
        // replaces it.
        FOldFactory = SetSyncManagerFactory([this] {
            auto sync = std::make_unique<TClosingSync>();
            Sync = sync.get();
            return sync;
        });
    }
    void TearDown() override
    {
        // The factory's lambda captures this fixture, so the old factory must be back before the
        // fixture ends. The base TearDown resets Window again, which does nothing to an empty
        // pointer.
        Window.reset();
        SetSyncManagerFactory(FOldFactory);
        MainStartHooksTest::TearDown();
    }
    /** The window with a modified personal project open. */
    TFrm_Main &OpenModified(const QString &AFile)
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(AFile, true);
        EXPECT_NE(Doc(), nullptr);
        // EXPECT_NE does not stop the helper, which returns a value and so cannot use ASSERT; the
        // test here keeps a failed open from becoming a null access.
        if (Doc())
            Doc()->GetFirstPage()->SetIsModified(true);
        QCoreApplication::processEvents(); // the commands' enablement pass
        return w;
    }
    TClosingSync *Sync = nullptr;

private:
    TSyncManagerFactory FOldFactory;
};

TEST_F(MainSyncCloseTest, TheWindowWaitsForTheClosingSyncAndThenClosesWithoutAskingAgain)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = OpenModified(a);
    ASSERT_NE(Sync, nullptr);
    w.Btn_Zorvane->setFocus();
    Boxes.Answers << arYes; // save
    // The close is refused for now because the closing sync has started; the action is kept in
    // CloseFlowManager and run again by EndClosingSync.
    EXPECT_FALSE(w.close());
    // The project stays while the engine uploads; the user was asked once.
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(Doc(), nullptr);
    EXPECT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(Sync->Log, QStringList{"Clear 1"});
    // The program must not count as closing while the upload can still hold the window open.
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
    // What the engine reports while it closes leaves the badge as it was.
    TSyncButton *badge = MainSmallCommands(w)->SyncStateButton();
    ASSERT_NE(badge, nullptr);
    Sync->OnSyncStateChanged(SyPush);
    EXPECT_EQ(badge->SyncState(), SyNone);
    Sync->EndClosingSync();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(Boxes.Texts.size(), 1);
    // The yes to saving gives the first Clear a 1. The resumed close has nothing left to save,
    // asks nothing and passes 0.
    EXPECT_EQ(Sync->Log, (QStringList{"Clear 1", "Clear 0"}));
}

TEST_F(MainSyncCloseTest, WithNothingToUploadOrForATeamProjectTheWindowClosesAtOnce)
{
    const QString a = MakeProject("a.zv", {"A1"});
    struct Case
    {
        const char *Name;
        bool HasChanges;
        TZorvProjectType Type;
        QStringList Log;
    };
    // With nothing to upload, a single Clear resets the engine and the window closes. For a team
    // project the log stays empty although HasChanges is true: the engine is not asked at all.
    const Case cases[] = {
        {"nothing to upload", false, ptPersonalProject, {"Clear 0"}},
        {"team project", true, ptTeamProject, {}},
    };
    for (const Case &c : cases) {
        TFrm_Main &w = OpenModified(a);
        Sync->HasChanges = c.HasChanges;
        // The type is a global and is set after the project is opened. It is put back at the end
        // of each round so that the next project, and the next test, start as personal.
        CurrentProjectType = c.Type;
        Boxes.Answers << arNo;
        EXPECT_TRUE(w.close()) << c.Name;
        EXPECT_EQ(Doc(), nullptr) << c.Name;
        EXPECT_EQ(Sync->Log, c.Log) << c.Name;
        // The next round makes a new window and engine; Sync must not be used between this line
        // and that point.
        Window.reset();
        CurrentProjectType = ptPersonalProject;
    }
}

TEST_F(MainSyncCloseTest, TheCloseCommandAndAnotherOpenResumeWhenTheClosingSyncEnds)
{
    const QString a = MakeProject("a.zv", {"A1"});
    const QString b = MakeProject("b.zv", {"B1"});
    TFrm_Main &w = OpenModified(a);
    Boxes.Answers << arNo;
    QTest::mouseClick(w.Btn_ProjectClose, Qt::LeftButton);
    // The click has only started the closing sync, so the project stays open and the start page
    // stays hidden until the sync ends.
    EXPECT_NE(Doc(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
    Sync->EndClosingSync();
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(w.StartupFrame()->isVisible());
    EXPECT_EQ(Boxes.Texts.size(), 1);
    // Opening another project while one is open waits for the closing sync as well.
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    Doc()->GetFirstPage()->SetIsModified(true);
    Boxes.Answers << arNo;
    // The modified first project has to close before b.zv can open. Until its closing sync ends,
    // the file name is still a.zv; the resumed open then loads b.zv without being asked for again.
    w.OpenProjectFromFile(b, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("a.zv"));
    Sync->EndClosingSync();
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("b.zv"));
    EXPECT_EQ(Boxes.Texts.size(), 2);
    // Each of the two closed projects takes two Clears, one to start the closing sync and one to
    // finish. All carry 0, since saving was declined both times.
    EXPECT_EQ(Sync->Log, (QStringList{"Clear 0", "Clear 0", "Clear 0", "Clear 0"}));
}

TEST_F(MainSyncCloseTest, SigningOutWaitsForTheClosingSyncAndSignsOutAfterIt)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = OpenModified(a);
    // Joins the fake account to the window as its sign-out check, so Logout runs the window's real
    // close flow.
    Account.BeforeLogout = [&w] { return w.OnBeforeLogout(); };
    Boxes.Answers << arNo;
    Account.Logout();
    EXPECT_TRUE(Account.SignedIn);
    EXPECT_NE(Doc(), nullptr);
    Sync->EndClosingSync();
    EXPECT_FALSE(Account.SignedIn);
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(w.StartupFrame()->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Boxes.Texts.size(), 1);
    // The first Logout is refused while the sync runs. The resumed action calls Logout a second
    // time, and then the check passes and the user is signed out; one answer to the save question
    // serves both.
    EXPECT_EQ(Account.Log, (QStringList{"Logout", "Logout"}));
}

TEST(CloseFlowWithSyncManagerTest, OneActionIsPendingAndRunsEachTimeItIsAskedFor)
{
    TCloseFlowWithSyncManager flow;
    QStringList ran;
    flow.Execute(); // nothing pending: nothing happens
    EXPECT_FALSE(flow.HasPendingProc());
    QObject sender;
    flow.SetCloseNormalProc([&ran](QObject *AArg) { ran << QStringLiteral("close %1").arg(AArg != nullptr); });
    flow.InitCloseArgs(&sender);
    // Only one action is pending at a time, so this replaces the close action registered above it.
    flow.SetCloseExitProc([&ran] { ran << QStringLiteral("exit"); });
    flow.InitCloseArgs();
    flow.Execute();
    // Running an action does not use it up; it stays pending until it is replaced or cleared.
    flow.Execute();
    EXPECT_EQ(ran, (QStringList{"exit", "exit"}));
    struct Case
    {
        std::function<void()> Register;
        QString Ran;
    };
    TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
    // The cases share one flow, and each registration replaces the last. The first sets no
    // arguments, yet expects "close 1": the sender given earlier is still remembered. In "create
    // 1200 0 1" the numbers are the width from params, the false for saving and the team project
    // type.
    const Case cases[] = {
        {[&] { flow.SetCloseNormalProc([&ran](QObject *AArg) { ran << QStringLiteral("close %1").arg(AArg != nullptr); }); },
         QStringLiteral("close 1")},
        {[&] {
             flow.SetCloseCreateProc([&ran](const TZorvProjectParams &AParams, bool AIsSave, TZorvProjectType AType) {
                 ran << QStringLiteral("create %1 %2 %3").arg(AParams.PageShellSize.width()).arg(AIsSave).arg(int(AType));
             });
             flow.InitCloseArgs(params, false, ptTeamProject);
         },
         QStringLiteral("create 1200 0 1")},
        {[&] {
             flow.SetCloseOpenProc([&ran](const QString &AFile) { ran << QStringLiteral("open ") + AFile; });
             flow.InitCloseArgs(QStringLiteral("b.zv"));
         },
         QStringLiteral("open b.zv")},
        {[&] { flow.SetCloseLogoutProc([&ran] { ran << QStringLiteral("logout"); }); }, QStringLiteral("logout")},
    };
    for (const Case &c : cases) {
        ran.clear();
        c.Register();
        flow.Execute();
        EXPECT_EQ(ran, QStringList{c.Ran});
    }
    flow.ClearAllCloseProc();
    ran.clear();
    flow.Execute();
    EXPECT_TRUE(ran.isEmpty());
}

// ---- the library upgrade and the program's start services ------------------------------------------

/** An upgrader that records what the window showed while it ran. */
class TFakeUpgrader : public IUserAssetsCompatible
{
public:
    // The window is held as a reference to the fixture's pointer and is read only when the upgrade
    // runs, so a test can set Shown after the factory is installed.
    TFakeUpgrader(QStringList &ALog, TFrm_Main *&AWindow, bool ACan) : FLog(ALog), FWindow(AWindow), FCan(ACan) {}
    bool CanUpdateAsset() override { return FCan; }
    void ExecUpdateAsset() override
    {
        auto *notice = FWindow ? FWindow->findChild<TFullScreenAlertWindow *>(QStringLiteral("UserLibUpgradeNotice")) : nullptr;
        FLog << QStringLiteral("Exec");
        // The texts are logged only if the notice is visible at this moment, so finding them in
        // the log proves that it was up during the upgrade and not just afterwards.
        if (notice && notice->isVisible()) {
            FLog << notice->InfoTitle()->text() << notice->PromptDetail()->text();
            zvtest::SaveShot(FWindow->grab(), QStringLiteral("library-upgrade-notice.png"));
        }
        FLog << QStringLiteral("suspended %1").arg(ZorvAppStatusManager()->AppStatus() == TZorvAppStatus::asSuspend);
    }

private:
    QStringList &FLog;
    TFrm_Main *&FWindow;
    bool FCan;
};

class MainLibraryUpgradeTest : public MainStartHooksTest
{
protected:
    void SetUp() override
    {
        MainStartHooksTest::SetUp();
        FOldFactory = SetUserAssetsCompatibleFactory([this](const TMainUserInfo &AUser) {
            // Logged whenever an upgrader is asked for, even one that then answers that it has
            // nothing to do.
            Upgrades << QStringLiteral("for ") + AUser.Email;
            return std::make_unique<TFakeUpgrader>(Upgrades, Shown, CanUpgrade);
        });
        // No size prompt of the backups in the way of the first show.
        GetAppOption()->Project()->IsCleanBackupMoreThanSettingSize = false;
    }
    void TearDown() override
    {
        Window.reset();
        SetUserAssetsCompatibleFactory(FOldFactory);
        MainStartHooksTest::TearDown();
    }
    TFullScreenAlertWindow *Notice() const
    {
        return Window ? Window->findChild<TFullScreenAlertWindow *>(QStringLiteral("UserLibUpgradeNotice")) : nullptr;
    }
    QStringList Upgrades;
    TFrm_Main *Shown = nullptr;
    bool CanUpgrade = true;

private:
    TUserAssetsCompatibleFactory FOldFactory;
};

TEST_F(MainLibraryUpgradeTest, TheUpgradeRunsOnceUnderAFullScreenNoticeThatGoesASecondLater)
{
    struct Case
    {
        const char *Name;
        bool Viewer, Favorites, Compatible, Can;
        bool Result;
        QStringList Upgrades;
    };
    // The viewer and a user with both options off never reach the factory, so no line is logged.
    // In the third case the upgrader is made but CanUpdateAsset is false, so its "for" line
    // appears without "Exec".
    const Case cases[] = {
        {"viewer", true, true, true, true, false, {}},
        {"neither option", false, false, false, true, false, {}},
        {"nothing to upgrade", false, true, false, false, false, {"for ann@example.com"}},
    };
    Account.User.Email = QStringLiteral("ann@example.com");
    TFrm_Main &w = ShowWindow();
    Shown = &w;
    for (const Case &c : cases) {
        IsPreviewApp = c.Viewer;
        GetAppOption()->IsShowImportOldFavorites = c.Favorites;
        GetAppOption()->IsUserLibMakeOldLibsCompatible = c.Compatible;
        CanUpgrade = c.Can;
        Upgrades.clear();
        EXPECT_EQ(UpgradeOldUserLibraries(w), c.Result) << c.Name;
        EXPECT_EQ(Upgrades, c.Upgrades) << c.Name;
        EXPECT_EQ(Notice(), nullptr) << c.Name;
        // Both options are switched off even when nothing was upgraded, so the old libraries are
        // not looked at again on the next start. The viewer is left out of this check.
        if (!c.Viewer) {
            EXPECT_FALSE(GetAppOption()->IsShowImportOldFavorites) << c.Name;
            EXPECT_FALSE(GetAppOption()->IsUserLibMakeOldLibsCompatible) << c.Name;
        }
    }
    IsPreviewApp = false;
    GetAppOption()->IsUserLibMakeOldLibsCompatible = true;
    CanUpgrade = true;
    Upgrades.clear();
    ASSERT_TRUE(UpgradeOldUserLibraries(w));
    EXPECT_EQ(Upgrades, (QStringList{"for ann@example.com", "Exec", MessageTable[msgUserLibMakeDataCompatibleTitle],
                                     MessageTable[msgUserLibMakeDataCompatibleHint], "suspended 1"}));
    EXPECT_EQ(ZorvAppStatusManager()->AppStatus(), TZorvAppStatus::asNormal);
    // Done: it says so over the whole window, and goes a second later.
    TFullScreenAlertWindow *notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->PromptDetail()->text(), MessageTable[msgUserLibMakeDateCompatibleCompleteHint]);
    // The notice is a child of the window, so covering all of it means matching the window's own
    // rectangle, which starts at 0, 0.
    EXPECT_EQ(notice->geometry(), w.rect());
    auto *timer = notice->findChild<QTimer *>(QStringLiteral("UserLibUpgradeNoticeTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // Fires the timer by hand instead of waiting a second. The notice is deleted later through the
    // event loop, which this test does not run, so the deferred deletes are sent explicitly on the
    // next line.
    QMetaObject::invokeMethod(timer, "timeout");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Notice(), nullptr);
    // Once: the options are off, and the next start does not ask again.
    Upgrades.clear();
    EXPECT_FALSE(UpgradeOldUserLibraries(w));
    EXPECT_TRUE(Upgrades.isEmpty());
}

TEST_F(MainLibraryUpgradeTest, TheProgramsFirstShowUpgradesAndLoadsTheLibrariesAgainWhenTheyFail)
{
    struct Case
    {
        const char *Name;
        bool Can;
        QList<bool> Loads;
        QStringList Log;
    };
    // A failed load is tried again only after an upgrade. In the last case the first load takes
    // false, the libraries are cleared and the second load takes true. Without an upgrade the
    // failure is left as it is.
    const Case cases[] = {
        {"no upgrade, load fails", false, {false}, {"LoadUserLibraries"}},
        {"upgraded, load works", true, {true}, {"LoadUserLibraries"}},
        {"upgraded, load fails", true, {false, true}, {"LoadUserLibraries", "ClearUserLibraries", "LoadUserLibraries"}},
    };
    for (const Case &c : cases) {
        // A run switches the option off, so every case has to turn it on again.
        GetAppOption()->IsShowImportOldFavorites = true;
        CanUpgrade = c.Can;
        Account.LoadAnswers = c.Loads;
        Account.Log.clear();
        Upgrades.clear();
        {
            // The start services are active only inside this block, which covers the window's
            // creation and first show.
            TProgramStartServicesScope services;
            Window = std::make_unique<TFrm_Main>();
            // Set before show, because the upgrade runs with the first show and the fake upgrader
            // looks for its notice through this pointer.
            Shown = Window.get();
            Window->SetCommandLineProject(QString());
            Window->resize(1200, 800);
            Window->show();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(Account.Log, c.Log) << c.Name;
        EXPECT_EQ(Upgrades.contains(QStringLiteral("Exec")), c.Can) << c.Name;
        EXPECT_TRUE(Window->isVisible()) << c.Name;
        Window.reset();
        // The window is gone, so the pointer the upgrader reads must not keep its address.
        Shown = nullptr;
    }
}

// ---- the avatar's blinking -------------------------------------------------------------------------------

TEST_F(MainStartHooksTest, TheAvatarBlinksAndAClickEndsAReviewBlinkWithoutOpeningTheUserInfo)
{
    TFrm_Main &w = ShowWindow();
    auto *avatar = qobject_cast<TZorvReviewMessageIcon *>(w.Btn_UserAvatar);
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(avatar->IsIconShown());
    EXPECT_EQ(avatar->Timer->interval(), 600);
    EXPECT_FALSE(avatar->Timer->isActive());
    avatar->SetPlayMode(TPlayMode::PmReview);
    avatar->Play();
    EXPECT_TRUE(avatar->Timer->isActive());
    // The ticks are called directly, so the test does not depend on the 600 ms timer. Each tick
    // flips the picture: shown, hidden, shown, and hidden again after the third.
    avatar->TimerTick();
    EXPECT_FALSE(avatar->IsIconShown());
    avatar->TimerTick();
    EXPECT_TRUE(avatar->IsIconShown());
    avatar->TimerTick();
    // A new picture while hidden shows at once; the next step hides it.
    QImage picture(18, 18, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    avatar->SetIconBmp(picture);
    EXPECT_TRUE(avatar->IsIconShown());
    avatar->TimerTick();
    EXPECT_FALSE(avatar->IsIconShown());
    // A click ends a review blink and shows the picture; the user information stays shut.
    QTest::mouseClick(avatar, Qt::LeftButton);
    EXPECT_FALSE(avatar->IsPlay());
    EXPECT_FALSE(avatar->Timer->isActive());
    EXPECT_TRUE(avatar->IsIconShown());
    EXPECT_EQ(avatar->PlayMode(), TPlayMode::PmNone);
    // The account is signed in, so an ordinary click would have logged ShowUserInfo. The empty log
    // shows that this click was used up by ending the blink.
    EXPECT_TRUE(Account.Log.isEmpty());
    // A blink for the user: the click ends it and opens the user information.
    avatar->SetPlayMode(TPlayMode::PmUser);
    avatar->Play();
    // One tick hides the picture, so the check after the click proves that ending the blink brings
    // it back.
    avatar->TimerTick();
    QTest::mouseClick(avatar, Qt::LeftButton);
    EXPECT_FALSE(avatar->IsPlay());
    EXPECT_TRUE(avatar->IsIconShown());
    EXPECT_EQ(Account.Log, QStringList{"ShowUserInfo"});
    // Signing out ends a blink with the picture shown.
    avatar->Play();
    // Hidden again before the sign-out, so that the sign-out itself has to restore the picture.
    avatar->TimerTick();
    Account.SignedIn = false;
    w.OnLoginStateChange(false);
    EXPECT_FALSE(avatar->IsPlay());
    EXPECT_TRUE(avatar->IsIconShown());
    // A button without a picture stays empty, blinking or not.
    TZorvReviewMessageIcon empty(nullptr);
    empty.Play();
    // Three ticks pass through both halves of a blink, so a button that wrongly counted as shown
    // in either half would be noticed.
    for (int i = 0; i < 3; ++i) {
        empty.TimerTick();
        EXPECT_FALSE(empty.IsIconShown());
    }
    empty.Stop();
    EXPECT_FALSE(empty.IsIconShown());
}

} // namespace
