// The window's small commands: the project tree's menu without and with a
// project, the cloud sync hookup and its badge, the delayed application menu,
// a new window, full screen from the tool bar, the help page and the
// promotional pop-ups.
#include "MainWindowFixture.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UZorvTreeView.h>
#include <shell/FrameHelp.h>
#include <shell/UMainManager.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainSmallCommands.h>
#include <shell/UMainToolMenus.h>
#include <shell/UMainViewModes.h>
#include <shell/UMainWindowHooks.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;

/** A sync engine that records what the window asks of it. */
class TRecordingSync : public ISyncManager
{
public:
    void Init(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager) override
    {
        Log << QStringLiteral("Init %1 %2").arg(APageWorker != nullptr).arg(AProjectManager != nullptr);
    }
    void Execute(const QString &AFileName, TSyncType ASyncType, bool AIsNeedSave) override
    {
        Log << QStringLiteral("Execute %1 %2 %3").arg(QFileInfo(AFileName).fileName()).arg(int(ASyncType)).arg(AIsNeedSave);
        BlockWhileExecuting = Block;
    }
    TSyncType GetSyncType() const override { return SyncType; }
    bool IsRunning() const override { return Running; }
    QStringList Log;
    TSyncType SyncType = StNormal;
    bool Running = false;
    bool BlockWhileExecuting = false;
};

class TSignedIn : public IMainStartServices
{
public:
    bool IsSignedIn() override { return true; }
    bool SignIn(QWidget *) override { return true; }
    void RegisterUserNotify() override {}
    void UpgradeOldUserLibraries() override {}
    void LoadUserLibraries() override {}
    void StartBackupSizeCheck() override {}
    void CheckUpdateForDelay(int) override {}
};

/** Signed in for the time of a test. */
struct TScopedSignedIn
{
    TScopedSignedIn() : Old(SetMainStartServices(&Services)) {}
    ~TScopedSignedIn() { SetMainStartServices(Old); }
    TSignedIn Services;
    IMainStartServices *Old;
};

class TManualClock : public IUiClock
{
public:
    TManualClock() { FPrevious = SetUiClock(this); }
    ~TManualClock() override { SetUiClock(FPrevious); }
    qint64 NowMs() const override { return Now; }
    qint64 Now = 1000;

private:
    IUiClock *FPrevious;
};

class MainSmallCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FOldFactory = SetSyncManagerFactory([this] {
            auto sync = std::make_unique<TRecordingSync>();
            Sync = sync.get();
            return sync;
        });
        FOldShell = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toString(QUrl::FullyEncoded);
            return true;
        });
        FOldToday = SetPromotionToday([this] { return Today; });
    }
    void TearDown() override
    {
        Window.reset();
        SetPromotionToday(FOldToday);
        SetShellOpenHandler(FOldShell);
        SetSyncManagerFactory(FOldFactory);
        MainWindowFixture::TearDown();
    }
    TMainSmallCommands &Commands() { return *MainSmallCommands(*Window); }
    /** The window with a project open and that page in its right-hand panel. */
    TFrm_Main &ShowWindowWithPanel(TFuncPanelType APanel)
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(MakeProject(QStringLiteral("help.zv"), {"Home"}), true);
        GetAppOption()->IsRightPanelVisible = true;
        w.SetWorkAreaVisible(true);
        w.SetFuncPanelType(APanel);
        QCoreApplication::processEvents();
        return w;
    }
    int NodeCount(TNodeDataType AType) const
    {
        int n = 0;
        Doc()->TraverseAllNodes([&n](TZorvAbstractNode *) { ++n; }, TNodeDataTypes{AType});
        return n;
    }

    TEnglishMessageTexts English;
    TRecordingSync *Sync = nullptr;
    QStringList Opened;
    QDate Today = QDate(2017, 6, 28);

private:
    TSyncManagerFactory FOldFactory;
    TShellOpenHandler FOldShell;
    std::function<QDate()> FOldToday;
};

// ---- the project tree's menu ---------------------------------------------------------------

TEST_F(MainSmallCommandsTest, TreeMenuItemsDoNothingWithoutAProjectAndRunTheirCommandOtherwise)
{
    TFrm_Main &w = ShowWindow();
    TMainPopupMenus *menus = w.PopupMenus();
    // Without a project every entry, even one enabled by hand, does nothing.
    for (QAction *a : menus->Pop_Projects->actions()) {
        if (a->isSeparator())
            continue;
        a->setEnabled(true);
        a->trigger();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ProjectManager(), nullptr);
    // Only the cloud help entry answers, as the cloud's commands do while they are not built.
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgMainFeatureNotAvailable]});
    Boxes.Texts.clear();

    w.OpenProjectFromFile(MakeProject(QStringLiteral("tree.zv"), {"Home", "Second"}), true);
    QCoreApplication::processEvents();
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_TRUE(tree);
    // The entries act on the page the user clicked.
    TZorvPage *second = nullptr;
    for (TZorvPage *page : Doc()->GetAllPages())
        if (page->Title() == QStringLiteral("Second"))
            second = page;
    ASSERT_TRUE(second);
    struct TCase
    {
        const char *Item;
        int Pages, Folders;
    };
    const TCase cases[] = {
        // (Cloned before it gets a child page: a clone takes the children along.)
        {"Mu_ProjectClone", 1, 0}, {"Mu_InsertPage", 1, 0}, {"Mu_ProjectNewChildPage", 1, 0},
        {"Mu_ProjectNewModule", 0, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->ItemRect(second).center().toPoint());
        QCoreApplication::processEvents();
        const int pages = Doc()->GetAllPageCount(), folders = NodeCount(ndtModuleData);
        menus->UpdateProjectMenu();
        QAction *item = menus->ProjectItem(QString::fromLatin1(c.Item));
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(Doc()->GetAllPageCount(), pages + c.Pages);
        EXPECT_EQ(NodeCount(ndtModuleData), folders + c.Folders);
    }
}

// ---- cloud sync ------------------------------------------------------------------------------

TEST_F(MainSmallCommandsTest, TheSyncEngineIsHookedUpWithItsBadgeOverTheSyncButton)
{
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(Sync, nullptr);
    EXPECT_EQ(MainManager().SyncManager(), Sync);
    TSyncButton *badge = Commands().SyncStateButton();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->SyncState(), SyNone);
    EXPECT_EQ(badge->size(), QSize(20, 20));
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The start page shows no centre bar, and so no badge.
    EXPECT_FALSE(badge->isVisibleTo(w.Rect_Toolbar));
    // Opening a personal project syncs it once the open has been handled.
    const QString file = MakeProject(QStringLiteral("cloud.zv"), {"Home"});
    w.OpenProjectFromFile(file, true);
    ASSERT_TRUE(zvtest::WaitFor([this] { return !Sync->Log.isEmpty(); }));
    EXPECT_EQ(Sync->Log, (QStringList{"Init 1 1", "Execute cloud.zv 0 1"}));
    EXPECT_TRUE(badge->isVisibleTo(w.Rect_Toolbar));
    // Over the button's top-right corner, partly outside it, but whole within the tool bar
    // and above the centre bar that holds the button.
    QToolButton *button = w.ToolMenus()->Btn_SyncProject;
    const QRect onBar(badge->mapTo(w.Rect_Toolbar, QPoint(0, 0)), badge->size());
    const QPoint corner = button->mapTo(w.Rect_Toolbar, QPoint(button->width() - 15, -5));
    EXPECT_EQ(onBar.x(), corner.x());
    EXPECT_EQ(onBar.y(), std::max(0, corner.y()));
    EXPECT_TRUE(w.Rect_Toolbar->rect().contains(onBar)) << onBar.y() << " " << w.Rect_Toolbar->height();
    EXPECT_TRUE(onBar.contains(button->mapTo(w.Rect_Toolbar, QPoint(button->width() - 1, 0))));
    const QObjectList layers = w.Rect_Toolbar->children();
    EXPECT_GT(layers.indexOf(badge), layers.indexOf(w.ToolMenus()->Lay_Toolbar_center));
    // The window's width changes centre the bar again: the badge follows.
    w.resize(w.width() - 100, w.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(badge->mapTo(w.Rect_Toolbar, QPoint(0, 0)).x(), button->mapTo(w.Rect_Toolbar, QPoint(button->width() - 15, 0)).x());
    EXPECT_GT(w.Rect_Toolbar->children().indexOf(badge), w.Rect_Toolbar->children().indexOf(w.ToolMenus()->Lay_Toolbar_center));

    // The badge follows the engine's state, except while a cloud project is closed.
    Sync->OnSyncStateChanged(SyPush);
    EXPECT_EQ(badge->SyncState(), SyPush);
    Sync->SyncType = StClosing;
    Sync->OnSyncStateChanged(SyConflict);
    EXPECT_EQ(badge->SyncState(), SyPush);
    Sync->SyncType = StNormal;
    // Pulled content reloads the project under the block flag, which the next sync clears.
    EXPECT_TRUE(Sync->OnPullProc());
    EXPECT_TRUE(Sync->Block);
    Commands().DoSyncProject(StNormal);
    ASSERT_TRUE(zvtest::WaitFor([this] { return Sync->Log.size() == 4; }));
    EXPECT_EQ(Sync->Log.mid(2), (QStringList{"Init 1 1", "Execute cloud.zv 1 1"}));
    EXPECT_FALSE(Sync->Block);
    // A downloaded project is opened.
    const QString other = MakeProject(QStringLiteral("downloaded.zv"), {"Elsewhere"});
    Sync->OnSyncProjectDownloadedProc(other);
    EXPECT_EQ(w.ProjectManager()->FileName(), QFileInfo(other).absoluteFilePath());
}

TEST_F(MainSmallCommandsTest, TheSyncCommandDropsPendingClosesLiftsTheBlockAndSyncsTheProject)
{
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(MakeProject(QStringLiteral("cloud.zv"), {"Home"}), true);
    ASSERT_TRUE(zvtest::WaitFor([this] { return !Sync->Log.isEmpty(); }));
    for (const bool withProject : {true, false}) {
        SCOPED_TRACE(withProject);
        if (!withProject)
            w.Act_ProjectClose->trigger();
        Sync->Log.clear();
        Sync->CloseFlowManager.SetCloseExitProc([] {});
        Sync->Block = true;
        MainManager().Sync_Do();
        EXPECT_FALSE(Sync->CloseFlowManager.HasPendingProc());
        EXPECT_FALSE(Sync->Block);
        QTest::qWait(20);
        QCoreApplication::processEvents();
        if (withProject) {
            // The sync runs after the command's own event.
            ASSERT_TRUE(QTest::qWaitFor([this] { return Sync->Log.size() >= 2; }, 10000));
            EXPECT_EQ(Sync->Log, (QStringList{"Init 1 1", "Execute cloud.zv 1 1"}));
            EXPECT_FALSE(Sync->BlockWhileExecuting);
        } else {
            EXPECT_TRUE(Sync->Log.isEmpty());
        }
    }
}

TEST_F(MainSmallCommandsTest, ATeamProjectIsNotSyncedByThePersonalEngine)
{
    ShowWindow();
    Window->OpenProjectFromFile(MakeProject(QStringLiteral("team.zv"), {"Home"}), true);
    ASSERT_TRUE(zvtest::WaitFor([this] { return !Sync->Log.isEmpty(); }));
    Sync->Log.clear();
    CurrentProjectType = ptTeamProject;
    Commands().DoSyncProject(StNormal);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sync->Log.isEmpty());
    CurrentProjectType = ptPersonalProject;
    // Without a project the engine is not asked either.
    Window->Act_ProjectClose->trigger();
    Commands().DoSyncProject(StNormal);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sync->Log.isEmpty());
}

// ---- application menu, new window, full screen -------------------------------------------------

TEST_F(MainSmallCommandsTest, TheApplicationMenuOpensBelowTheButtonAfterTheClick)
{
    TFrm_Main &w = ShowWindow();
    QTimer *timer = Commands().Timer_Zorvane;
    EXPECT_FALSE(timer->isActive());
    QTest::mouseClick(w.Btn_Zorvane, Qt::LeftButton);
    // Not at once: 20 ms later.
    EXPECT_FALSE(w.Mnu_App->isVisible());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20);
    ASSERT_TRUE(zvtest::WaitFor([&w] { return w.Mnu_App->isVisible(); }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(w.Mnu_App->pos(), w.Btn_Zorvane->mapToGlobal(QPoint(0, w.Btn_Zorvane->height())));
    // Its new-window entry starts the program again, without arguments.
    QStringList started;
    auto old = TMainSmallCommands::SetNewWindowStarter([&started](const QString &AProgram) {
        started << AProgram;
        return true;
    });
    QTest::mouseClick(w.Mnu_App, Qt::LeftButton, {}, w.Mnu_App->actionGeometry(Commands().Mu_NewWindowApp).center());
    TMainSmallCommands::SetNewWindowStarter(old);
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_EQ(Commands().Mu_NewWindowApp->text(), QStringLiteral("New window"));
}

TEST_F(MainSmallCommandsTest, ADoubleClickOnTheToolBarTogglesFullScreen)
{
    TFrm_Main &w = ShowWindow();
    // A point of the bar that no button covers.
    QPoint free(-1, w.Rect_Toolbar->height() / 2);
    for (int x = w.Rect_Toolbar->width() - 2; x > 0 && free.x() < 0; x -= 4)
        if (!w.Rect_Toolbar->childAt(QPoint(x, free.y())))
            free.setX(x);
    ASSERT_GE(free.x(), 0);
    QTest::mouseDClick(w.Rect_Toolbar, Qt::LeftButton, {}, free);
    EXPECT_TRUE(w.ViewModes()->IsFullScreen());
    QTest::mouseDClick(w.Rect_Toolbar, Qt::LeftButton, {}, free);
    EXPECT_FALSE(w.ViewModes()->IsFullScreen());
}

// ---- the help page -----------------------------------------------------------------------------

TEST_F(MainSmallCommandsTest, TheHelpPageSearchesTheDocumentationAndOpensItsLinks)
{
    ShowWindowWithPanel(fpHelp);
    TFrame_Help *help = Commands().Frame_Help();
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_EQ(help->Label1->text(), QStringLiteral("Help"));
    EXPECT_EQ(help->Lab_GetSupport->text(), QStringLiteral("Discuss on the Zorvane community"));
    EXPECT_EQ(help->Lab_Tutorial->text(), QStringLiteral("Tutorials"));
    EXPECT_FALSE(help->Lab_homepage->isVisible());
    // The prompt shows while the box is empty.
    EXPECT_TRUE(help->Lab->isVisible());
    QTest::mouseClick(help->Edt_Input, Qt::LeftButton);
    QTest::keyClicks(help->Edt_Input, QStringLiteral("a b"));
    EXPECT_FALSE(help->Lab->isVisible());
    QTest::keyClick(help->Edt_Input, Qt::Key_Return);
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(Opened[0], TURLHelper::DocSiteUrl + QStringLiteral("/?s=a%20b"));
    // Characters of the address stay in the value.
    help->Edt_Input->clear();
    EXPECT_TRUE(help->Lab->isVisible());
    QTest::keyClicks(help->Edt_Input, QStringLiteral("x&y#z+1"));
    QTest::mouseClick(help->Btn_Search, Qt::LeftButton);
    EXPECT_EQ(Opened.last(), TURLHelper::DocSiteUrl + QStringLiteral("/?s=x%26y%23z%2B1"));
    // The support page opens without the session identifier.
    QTest::mouseClick(help->Lab_GetSupport, Qt::LeftButton);
    EXPECT_EQ(Opened.last(), TURLHelper::WebSiteUrl + QStringLiteral("/redirect/s"));
    QTest::mouseClick(help->Lab_Tutorial, Qt::LeftButton);
    EXPECT_EQ(Opened.last(), TURLHelper::DocSiteUrl);
    // Another language: the links follow, the title keeps its text.
    {
        TScopedLanguage chinese(QStringLiteral("Chinese"));
        ASSERT_TRUE(chinese.Loaded);
        EXPECT_EQ(help->Lab_Tutorial->text(), MessageTable[msgTutorials]);
        EXPECT_NE(help->Lab_Tutorial->text(), QStringLiteral("Tutorials"));
        EXPECT_EQ(help->Label1->text(), QStringLiteral("Help"));
    }
}

TEST_F(MainSmallCommandsTest, TheHelpPageOutOfSightTakesTheTextsOfASwitchWhenShown)
{
    TFrm_Main &w = ShowWindowWithPanel(fpProject);
    TFrame_Help *help = Commands().Frame_Help();
    ASSERT_TRUE(help && !help->isVisible());
    TScopedLanguage language;
    ASSERT_TRUE(language.Loaded);
    const QString tutorials = MessageTable[msgTutorials], search = MessageTable[msgSearch];
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    ASSERT_NE(MessageTable[msgTutorials], tutorials);
    // Out of sight the page keeps its texts until it is shown.
    EXPECT_EQ(help->Lab_Tutorial->text(), tutorials);
    w.SetFuncPanelType(fpHelp);
    QCoreApplication::processEvents();
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->Lab_Tutorial->text(), MessageTable[msgTutorials]);
    EXPECT_EQ(help->Lab->text(), MessageTable[msgSearch]);
    EXPECT_EQ(help->Lab_Tutorial->size(), help->Lab_Tutorial->sizeHint());
    // Back and forth while out of sight: the English texts once shown.
    w.SetFuncPanelType(fpProject);
    QCoreApplication::processEvents();
    ASSERT_FALSE(help->isVisible());
    for (const char *lang : {"English", "Chinese", "English"})
        ASSERT_TRUE(language.Switch(QString::fromLatin1(lang)));
    w.SetFuncPanelType(fpHelp);
    QCoreApplication::processEvents();
    EXPECT_EQ(help->Lab_Tutorial->text(), tutorials);
    EXPECT_EQ(help->Lab->text(), search);
    EXPECT_EQ(help->Lab_Tutorial->size(), help->Lab_Tutorial->sizeHint());
}

// ---- promotions --------------------------------------------------------------------------------

TEST_F(MainSmallCommandsTest, TheTeamPromotionWaitsForModalWindowsAndSlidesIn)
{
    TManualClock clock;
    TScopedSignedIn signedIn;
    GetAppOption()->IsShowTeam2AD = true;
    TFrm_Main &w = ShowWindow();
    auto *frame = w.findChild<TPromotionFrame *>(QStringLiteral("Frame_Team2AD"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(350, 200));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->IsWaiting());
    clock.Now += 4999;
    frame->Tick();
    EXPECT_FALSE(frame->isVisible());
    // A modal dialog is open when the 5 s are over: half a second more, as often as needed.
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    clock.Now += 1;
    frame->Tick();
    EXPECT_FALSE(frame->isVisible());
    clock.Now += 500;
    frame->Tick();
    EXPECT_FALSE(frame->isVisible());
    modal.close();
    clock.Now += 499;
    frame->Tick();
    EXPECT_FALSE(frame->isVisible());
    clock.Now += 1;
    frame->Tick();
    ASSERT_TRUE(frame->isVisible());
    // It slides up from below the window to 40 from the right and 80 from the bottom.
    QPropertyAnimation *ani = frame->Animation();
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->duration(), 600);
    const QPoint end(w.width() - 350 - 40, w.height() - 200 - 80);
    EXPECT_EQ(ani->startValue().toPoint(), QPoint(end.x(), w.height() + 200));
    EXPECT_EQ(ani->endValue().toPoint(), end);
    ani->setCurrentTime(600);
    EXPECT_EQ(frame->pos(), end);
    // A resize of the window leaves it where it is.
    w.resize(w.width() - 100, w.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->pos(), end);
    // A click on it opens the page and hides it; it comes back next time.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Opened, QStringList{TURLHelper::PromotionSiteUrl + QStringLiteral("/team")});
    EXPECT_TRUE(GetAppOption()->IsShowTeam2AD);
    Window.reset();
    ShowWindow();
    frame = Window->findChild<TPromotionFrame *>(QStringLiteral("Frame_Team2AD"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWaiting());
}

TEST_F(MainSmallCommandsTest, NoAgainKeepsThePromotionAwayAndItEndsOnItsDay)
{
    TManualClock clock;
    TScopedSignedIn signedIn;
    GetAppOption()->IsShowTeam2AD = true;
    ShowWindow();
    auto *frame = Window->findChild<TPromotionFrame *>(QStringLiteral("Frame_Team2AD"));
    ASSERT_NE(frame, nullptr);
    clock.Now += 5000;
    frame->Tick();
    ASSERT_TRUE(frame->isVisible());
    frame->Animation()->setCurrentTime(600);
    EXPECT_EQ(frame->Lab_NoAgain->text(), QStringLiteral("No again"));
    QTest::mouseClick(frame->Lab_NoAgain, Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(GetAppOption()->IsShowTeam2AD);
    // The option goes to the options file with the window; the next start shows nothing.
    Window->close();
    Window.reset();
    FreeAppOption();
    EXPECT_FALSE(GetAppOption()->IsShowTeam2AD);
    ShowWindow();
    EXPECT_EQ(Window->findChild<TPromotionFrame *>(), nullptr);
    // From the end day on it never shows, whatever the option.
    Window.reset();
    GetAppOption()->IsShowTeam2AD = true;
    Today = TeamPromotionEndDate();
    ShowWindow();
    EXPECT_EQ(Window->findChild<TPromotionFrame *>(), nullptr);
}

TEST_F(MainSmallCommandsTest, TheFivePromotionsAreOneFrameSetUpByTheirRows)
{
    QWidget owner;
    owner.resize(1000, 700);
    struct TCase
    {
        TPromotionKind Kind;
        const char *Name;
        QSize Size;
        bool TAppOption::*Flag;
    };
    const TCase cases[] = {
        {pkTeam2AD, "Frame_Team2AD", QSize(350, 200), &TAppOption::IsShowTeam2AD},
        {pkTeamAD, "Frame_TeamAD", QSize(352, 272), &TAppOption::IsShowTeamAD},
        {pkHostingAD, "Frame_HostingAD", QSize(350, 175), &TAppOption::IsShowHostingAD},
        {pk2017NewYearAD, "Frame_2017NewYearAD", QSize(350, 200), &TAppOption::IsShowAD},
        {pkPartnerAD, "Frame_PartnerAD", QSize(350, 200), &TAppOption::IsShowVelmorAD},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TPromotionFrame frame(&owner, c.Kind);
        EXPECT_EQ(frame.objectName(), QString::fromLatin1(c.Name));
        EXPECT_EQ(frame.size(), c.Size);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(frame.PosDisX(), 40);
        EXPECT_EQ(frame.PosDisY(), 80);
        EXPECT_EQ(&frame.ShowFlag(GetAppOption()), &(GetAppOption()->*c.Flag));
        EXPECT_EQ(frame.Lab_NoAgain->text(), QStringLiteral("No again"));
        EXPECT_TRUE(frame.PageAddress().startsWith(QStringLiteral("http")));
    }
    // The team frame's two buttons open their own articles.
    owner.show();
    TPromotionFrame team(&owner, pkTeamAD);
    team.ShowAnimated();
    team.Animation()->setCurrentTime(600);
    EXPECT_EQ(team.Rect_Trial->text(), QStringLiteral("Free trial"));
    EXPECT_EQ(team.Rect_View->text(), QStringLiteral("Click to view"));
    QTest::mouseClick(team.Rect_Trial, Qt::LeftButton);
    EXPECT_FALSE(team.isVisible());
    team.ShowAnimated();
    QTest::mouseClick(team.Rect_View, Qt::LeftButton);
    EXPECT_EQ(Opened, (QStringList{TURLHelper::TeamHelpUrl, TURLHelper::TeamInfoUrl}));
    // The partner frame names its product.
    TPromotionFrame partner(&owner, pkPartnerAD);
    EXPECT_EQ(partner.Lab_Title->text(), QStringLiteral("Velmor"));
    // The texts follow the language.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    EXPECT_EQ(partner.Lab_NoAgain->text(), QStringLiteral("不再烦我"));
}

} // namespace
