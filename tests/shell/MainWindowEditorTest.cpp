// The main window's wiring of the page editor and its companions: pages made
// from an image, masters placed from the masters list, the components' link
// and deletion events, the start-up services after the first show, activation.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <controls/VaskAction.h>
#include <controls/VaskDrawers.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/ULinkTargetIndicator.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvServices.h>
#include <foundation_ui/UZorvHints.h>
#include <platform/ZvMessaging.h>
#include <shell/UMainWindowHooks.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QToolButton>

#include <unistd.h>

namespace {

using zvtest::MainWindowFixture;
using MainWindowEditorTest = MainWindowFixture;

/** A page of APage's controls (XML) in place of its own. */
std::function<void(TZorvDocument *)> WithControls(const QString &AXml, int APageIndex = 0)
{
    // Both values are captured by copy, because the returned function runs later, inside
    // MakeProject, when the arguments of this call may be gone.
    return [AXml, APageIndex](TZorvDocument *D) {
        TZorvPage *page = D->GetAllPages().at(APageIndex);
        pugi::xml_node controls = page->PageDocument()->ControlsData();
        pagexml::AppendControls(controls, AXml);
        // The controls go straight into the page's XML, so the page has to be marked as modified
        // by hand before MakeProject saves the project.
        page->SetIsModified(true);
    };
}

// Looks only at the group's direct items and keeps their order; a master nested inside another
// group is not found.
QList<TZorvMaster *> MasterInstances(TZorvGroup *AGroup)
{
    QList<TZorvMaster *> list;
    for (TZorvComponent *c : AGroup->Items())
        if (auto *m = qobject_cast<TZorvMaster *>(c))
            list << m;
    return list;
}

// The image is stretched to the page's width but keeps its own height: 300 x 200 becomes 1200 x
// 200 on a page that stays 800 high, while 300 x 2000 becomes 1200 x 2000 and the content grows to
// 2000.
TEST_F(MainWindowEditorTest, AnImagePageTakesTheImageAndATallOneMakesThePageAsTall)
{
    struct Case { QSize Image; double PageHeight; };
    // The project's pages are 1200 x 800.
    for (const Case &c : {Case{QSize(300, 2000), 2000}, Case{QSize(300, 200), 800}}) {
        // The height is part of both file names, so the two passes write image2000 and image200
        // and do not meet in the shared test folder.
        const QString picture = Dir.filePath(QStringLiteral("image%1.png").arg(c.Image.height()));
        QImage image(c.Image, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));
        const QString file = MakeProject(QStringLiteral("image%1.zv").arg(c.Image.height()), {"Picture"});
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        TZorvPageWorker *worker = w.PageWorker();
        ASSERT_NE(worker, nullptr);
        // Taken before the image is placed, so the check at the end compares with the real earlier
        // state instead of assuming an empty history.
        const bool couldUndo = worker->UndoManager()->CanUndo();
        w.DoProjectCreateImagePageEvent(worker->CurrentPage(), picture);
        ASSERT_EQ(worker->RootGroup()->GetComCount(), 1) << c.Image.height();
        auto *made = qobject_cast<TZorvImage *>(worker->RootGroup()->Items().first());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->URL(), picture);
        EXPECT_EQ(made->pos(), QPointF(0, 0));
        EXPECT_EQ(made->Width(), worker->RootGroup()->Width());
        EXPECT_EQ(made->Height(), c.Image.height());
        EXPECT_EQ(worker->GetContentSize().height(), c.PageHeight) << c.Image.height();
        // No step to undo, and the undo history works again afterwards.
        EXPECT_EQ(worker->UndoManager()->CanUndo(), couldUndo);
        EXPECT_TRUE(worker->UndoManager()->Enable());
        w.CloseProject(false);
        // Ends the life of the window that w refers to; the next pass makes its own.
        Window.reset();
    }
}

TEST_F(MainWindowEditorTest, AMasterPlacedFromTheListLandsInTheMiddleOfWhatTheViewShows)
{
    using pagexml::Control;
    const QString file = MakeProject("master.zv", {"M"},
                                     WithControls(Control("A", "Image", 0, 200, 300) + Control("B", "Image", 1, 260, 340)));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvRootGroup *root = worker->RootGroup();
    for (const char *id : {"A", "B"})
        root->AddComToSelItems(root->GetComByID(id, false));
    // The two selected components become the first master instance, and its MasterID leads to the
    // master page that the list would hand over.
    TZorvMaster *first = MasterSelection(*worker, false);
    ASSERT_NE(first, nullptr);
    TZorvMasterPage *master = Doc()->FindMasterByID(first->MasterID());
    ASSERT_NE(master, nullptr);
    // The expected place is worked out from the visible part of the page, so the view has to start
    // from a known position.
    ASSERT_EQ(worker->PosValue(), QPointF(0, 0));
    w.DoProjectCreateMasterEvent(master);
    QList<TZorvMaster *> instances = MasterInstances(root);
    ASSERT_EQ(instances.size(), 2);
    // Nothing is assumed about where a new instance lands in the group's order: the one that is
    // not the first is the placed one.
    TZorvMaster *placed = instances[0] == first ? instances[1] : instances[0];
    EXPECT_EQ(placed->MasterID(), first->MasterID());
    // Where a drop in the middle of the view would put it, all of it in sight.
    const QRectF seen =
        root->mapRectFromScene(worker->mapToScene(worker->viewport()->rect()).boundingRect()) & root->LocalRect();
    // Brought into the root group's coordinates like the visible area above, which is also cut to
    // the page's own rectangle so that empty space around the page does not shift the middle.
    const QRectF at = placed->mapRectToItem(root, placed->LocalRect());
    // One unit of tolerance leaves room for rounding when the view's whole pixels are mapped to
    // page coordinates.
    EXPECT_NEAR(at.center().x(), seen.center().x(), 1.0);
    EXPECT_NEAR(at.center().y(), seen.center().y(), 1.0);
    EXPECT_TRUE(seen.contains(at));
    EXPECT_EQ(placed->GetComCount(), 2);
    // A team project's page that this user has not locked takes nothing.
    CurrentProjectType = ptTeamProject;
    w.DoProjectCreateMasterEvent(master);
    // Still the first instance and the one placed before the project type changed; TearDown puts
    // the type back.
    EXPECT_EQ(MasterInstances(root).size(), 2);
}

TEST_F(MainWindowEditorTest, DeletingWhileTheEditorClearsLeavesLinkSourcesAlone)
{
    const QString file = MakeProject("sources.zv", {"S1", "S2"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPage *s2 = Doc()->GetAllPages().at(1);
    // The link and its target are set before DoComCreated is called, so the window's handler finds
    // a complete link to register with page S2.
    auto linked = [&] {
        TZorvComponent *c = worker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(10, 10), false, QString());
        c->Links().Add()->SetTargetPageID(s2->ID());
        w.DoComCreated(c);
        return c;
    };
    // A component made in the editor registers its link with the target page;
    // deleting it takes the registration away.
    TZorvComponent *gone = linked();
    ASSERT_EQ(s2->LinkSources().ComLinkSources().size(), 1);
    worker->RootGroup()->DeleteCom2(gone, false, false, true);
    EXPECT_EQ(s2->LinkSources().ComLinkSources().size(), 0);
    // Deleted while the editor empties its page: the registration stays.
    TZorvComponent *kept = linked();
    ASSERT_EQ(s2->LinkSources().ComLinkSources().size(), 1);
    // Proves that the deletion below really ran during the clearing. Without it, a message that
    // never came would also leave one registration, and the last check would pass for the wrong
    // reason.
    bool deletedWhileClearing = false;
    // The handler refers to locals of this test, so it must be unsubscribed before they go out of
    // scope.
    const int sub = TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [&](const void *, TClearPageWorkerMessage &) {
            deletedWhileClearing = worker->Status() == WsClearingPage;
            worker->RootGroup()->DeleteCom2(kept, false, false, true);
        });
    worker->Clear(false, false);
    TMessageManager::DefaultManager().Unsubscribe(sub);
    EXPECT_TRUE(deletedWhileClearing);
    EXPECT_EQ(s2->LinkSources().ComLinkSources().size(), 1);
}

// The component on L1 links to both L2 and L3, so the test can tell the removal of one page's
// links from the loss of all of them.
TEST_F(MainWindowEditorTest, RemovingAnotherPageTakesOnlyItsLinksFromTheOpenPage)
{
    const QString file = MakeProject("links.zv", {"L1", "L2", "L3"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    const QList<TZorvPage *> pages = Doc()->GetAllPages();
    TZorvComponent *c = worker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(10, 10), false, QString());
    c->Links().Add()->SetTargetPageID(pages[1]->ID());
    c->Links().Add()->SetTargetPageID(pages[2]->ID());
    // Calls the window's handler directly, as if the project had announced that L2 was removed.
    w.DoProjectPageChangeEvent(pages[1], PmRemove);
    QStringList targets;
    for (TZorvLink *l : c->Links().Items())
        targets << l->TargetPageID();
    EXPECT_FALSE(targets.contains(pages[1]->ID()));
    EXPECT_TRUE(targets.contains(pages[2]->ID()));
    // L2 was not the page on show, so the editor has no reason to move to another one.
    EXPECT_EQ(ShownPage(), QStringLiteral("L1"));
}

// Stands in for the player and notes each fired link in order. It keeps bare pointers, which are
// good only as long as the component and its link live.
class TRecordingPreview : public IMainPreview
{
public:
    void TriggerLink(TZorvComponent *ACom, TZorvLink *ALink) override { Calls << qMakePair(ACom, ALink); }
    QList<QPair<TZorvComponent *, TZorvLink *>> Calls;
};

TEST_F(MainWindowEditorTest, ComponentLinksReachThePlayerAndTheTargetIndicator)
{
    const QString file = MakeProject("hook.zv", {"H1", "H2"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *c = worker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(10, 10), false, QString());
    TZorvLink *link = c->Links().Add();
    link->SetTargetPageID(Doc()->GetAllPages().at(1)->ID());
    // Asserted because the calls below go straight through this callback, and an empty one could
    // not be called.
    ASSERT_TRUE(c->OnTriggerLinkEvent);
    // Without a player a fired link does nothing; with one it gets it.
    c->OnTriggerLinkEvent(c, link);
    TRecordingPreview preview;
    IMainPreview *old = SetMainPreview(&preview);
    c->OnTriggerLinkEvent(c, link);
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the window
    // must not be left with a pointer to the local preview.
    SetMainPreview(old);
    ASSERT_EQ(preview.Calls.size(), 1);
    EXPECT_EQ(preview.Calls[0].first, c);
    EXPECT_EQ(preview.Calls[0].second, link);
    // The pointer on the link shows where it leads while the right panel shows
    // the project's panel; leaving hides it; the help panel shows none.
    TTriggerRecord trigger;
    trigger.Link = link;
    ASSERT_TRUE(w.Lay_RightPanel->isVisible());
    w.SetFuncPanelType(fpProject);
    // Counts visible indicators rather than the length of the list, since an indicator may stay in
    // the list while hidden.
    auto shown = [&] {
        int n = 0;
        for (TZorvLinkTargetIndicator *i : w.LinkDragManager()->Indicators())
            n += i->isVisible() ? 1 : 0;
        return n;
    };
    c->OnComLinkEnter(c, trigger);
    EXPECT_EQ(shown(), 1);
    c->OnComLinkLeave(c, trigger);
    EXPECT_EQ(shown(), 0);
    // Scrolling the work area hides it too.
    c->OnComLinkEnter(c, trigger);
    ASSERT_EQ(shown(), 1);
    QScrollBar *bar = w.PageWorker()->horizontalScrollBar();
    // The bar needs room to move: setting a value it already has sends no change signal, and the
    // check for hiding would then test nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(shown(), 0);
    // The pointer enters the link in the same way as before, so the panel type is the only thing
    // that can account for the different result.
    w.SetFuncPanelType(fpHelp);
    c->OnComLinkEnter(c, trigger);
    EXPECT_EQ(shown(), 0);
}

// Only ClearTrashPool leaves a trace; the other calls do nothing, and IsRunning reports that no
// interaction is in progress.
class TCountingInteractions : public IInteractiveManager
{
public:
    bool IsRunning() const override { return false; }
    void Start(TZorvComponent *, TInteractiveBehaviour *, TZorvComponent *) override {}
    void TerminateAll() override {}
    void SetTerminateFinishProc(std::function<void()>) override {}
    void ClearTrashPool() override { ++Cleared; }
    int Cleared = 0;
};

TEST_F(MainWindowEditorTest, ClosingTheProjectFreesFinishedInteractionRuns)
{
    TCountingInteractions interactions;
    ASSERT_TRUE(TZorvServices::RegisterService(&interactions, 0));
    const QString file = MakeProject("trash.zv", {"T"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    // Opening the project has not emptied the pool, so the single call counted afterwards comes
    // from closing it.
    EXPECT_EQ(interactions.Cleared, 0);
    w.CloseProject(true);
    EXPECT_EQ(interactions.Cleared, 1);
    // The window goes first, while the service is still registered; the service is then
    // unregistered before the local object ends.
    Window.reset();
    TZorvServices::UnRegisterService(&interactions);
}

// Writes each call to Log in the order it comes, so comparing the lists checks the sequence as
// well as the set of calls.
class TRecordingStart : public IMainStartServices
{
public:
    bool IsSignedIn() override { return SignedIn; }
    bool SignIn(QWidget *) override
    {
        Log << "SignIn";
        // The answer is kept, so a later IsSignedIn agrees with what this sign-in returned.
        SignedIn = SignInAnswer;
        return SignInAnswer;
    }
    void RegisterUserNotify() override { Log << "RegisterUserNotify"; }
    void UpgradeOldUserLibraries() override { Log << "UpgradeOldUserLibraries"; }
    void LoadUserLibraries() override { Log << "LoadUserLibraries"; }
    void StartBackupSizeCheck() override { Log << "StartBackupSizeCheck"; }
    void CheckUpdateForDelay(int AMilliseconds) override { Log << QStringLiteral("CheckUpdateForDelay %1").arg(AMilliseconds); }
    bool SignedIn = true;
    bool SignInAnswer = true;
    QStringList Log;
};

// A user who is not signed in is asked first, and a refusal closes the window with nothing else
// run. With another instance running, nobody is asked: the window closes with a message. The
// viewer runs without a sign-in and skips the backup and update checks.
TEST_F(MainWindowEditorTest, AfterTheFirstShowTheUserLibrariesBackupAndUpdateChecksRun)
{
    const QStringList all = {"RegisterUserNotify", "UpgradeOldUserLibraries", "LoadUserLibraries",
                             "StartBackupSizeCheck", "CheckUpdateForDelay 800"};
    const QStringList signInThenAll = QStringList{"SignIn"} + all;
    // Log is the exact expected sequence, Closes tells whether the window is gone afterwards, and
    // Told whether the login message was shown.
    struct Case { const char *Name; bool Viewer, SignedIn, Answer; int OtherInstances; QStringList Log; bool Closes; bool Told; };
    const Case cases[] = {
        {"signed in", false, true, true, 0, all, false, false},
        {"signs in", false, false, true, 0, signInThenAll, false, false},
        {"declines", false, false, false, 0, {"SignIn"}, true, false},
        {"viewer", true, false, false, 0, {"RegisterUserNotify", "UpgradeOldUserLibraries", "LoadUserLibraries"}, false, false},
        {"another instance runs", false, false, true, 1, {}, true, true},
    };
    for (const Case &c : cases) {
        IsPreviewApp = c.Viewer;
        TRecordingStart start;
        start.SignedIn = c.SignedIn;
        start.SignInAnswer = c.Answer;
        // The case that needs this stands last in the table: the state file is not removed within
        // the loop, so a case after it would see the other process too.
        if (c.OtherInstances) {
            // Another running process (the test's parent) is counted in the shared state.
            QFile state(Instances->StateFile());
            ASSERT_TRUE(state.open(QIODevice::WriteOnly));
            // The file is closed when this block ends, which writes the text out before the window
            // is made.
            state.write(QStringLiteral("<Zorvane><multiProcess count=\"1\"><process handle=\"%1\"/></multiProcess></Zorvane>")
                            .arg(qint64(getppid()))
                            .toUtf8());
        }
        // Installed before the window is shown, because the start-up calls come as a result of
        // that first show.
        IMainStartServices *old = SetMainStartServices(&start);
        // Messages of an earlier case would otherwise count for this one.
        Boxes.Texts.clear();
        TFrm_Main &w = ShowWindow();
        // ShowWindow has already run the events once; this second round lets calls queued during
        // the first one reach the recorder before it is taken out.
        QCoreApplication::processEvents();
        SetMainStartServices(old);
        EXPECT_EQ(start.Log, c.Log) << c.Name;
        EXPECT_EQ(w.isVisible(), !c.Closes) << c.Name;
        EXPECT_EQ(Boxes.Texts.contains(MessageTable[msgMainLoginZorvaneAlert]), c.Told) << c.Name;
        Window.reset();
    }
}

class TCountingUserReload : public IUserInfoChange
{
public:
    void ReloadUserInfo() override { ++Reloads; }
    int Reloads = 0;
};

TEST_F(MainWindowEditorTest, ActivationReadsWhatOtherInstancesChanged)
{
    TFrm_Main &w = ShowWindow();
    TCountingUserReload reload;
    Instances->RegisterUserNotification(&reload);
    // Brings this instance up to date first, so that only the sign-in made below can cause a
    // reload.
    Instances->CheckService();
    // Another instance signs in while this window is in the background.
    OtherInstance().SetUserLogin(true);
    EXPECT_EQ(reload.Reloads, 0);
    // The window is active after being shown, and activating an active window again changes
    // nothing, so it has to lose the activation first.
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(reload.Reloads, 0);
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    EXPECT_EQ(reload.Reloads, 1);
    // The service holds a pointer to the local object, so it is cleared before the test returns.
    Instances->RegisterUserNotification(nullptr);
}

// setWindowState replaces the whole state, so asking for minimised drops the maximised flag. The
// window itself has to remember it and bring it back on the way to the normal state.
TEST_F(MainWindowEditorTest, AMaximisedWindowRestoredFromMinimisedIsMaximisedAgain)
{
    struct Case { Qt::WindowState Before; bool Maximised; };
    for (const Case &c : {Case{Qt::WindowMaximized, true}, Case{Qt::WindowNoState, false}}) {
        TFrm_Main &w = ShowWindow();
        w.setWindowState(c.Before);
        w.setWindowState(Qt::WindowMinimized);
        w.setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        // The state is a set of flags, so the maximised bit is picked out instead of comparing the
        // whole value.
        EXPECT_EQ(bool(w.windowState() & Qt::WindowMaximized), c.Maximised) << int(c.Before);
        Window.reset();
    }
}

TEST_F(MainWindowEditorTest, ToolBarHintsGoThroughTheHintManager)
{
    TFrm_Main &w = ShowWindow();
    EXPECT_TRUE(GetHintManager()->IsRegistered(w.Btn_Save));
    EXPECT_TRUE(GetHintManager()->IsRegistered(w.Btn_ProjectClose));
    // The expected text is the message followed by the action's shortcut suffix, so it follows a
    // change of either one.
    EXPECT_EQ(w.Btn_Save->property("ZvHint").toString(), MessageTable[msgSave] + GetShortCutHintSuffix(w.Act_ProjectSave));
    EXPECT_EQ(w.Btn_ProjectClose->property("ZvHint").toString(),
              MessageTable[msgMainCloseProject] + GetShortCutHintSuffix(w.Act_ProjectClose));
}

TEST_F(MainWindowEditorTest, DrawerTitlesCarryAGreyLineOnTopOnly)
{
    const QString file = MakeProject("drawers.zv", {"D"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    // Without items the loop below would check nothing and still pass.
    ASSERT_FALSE(w.ComDrawer()->Items().isEmpty());
    for (TZorvDrawerItem *item : w.ComDrawer()->Items()) {
        EXPECT_EQ(item->TitleHeight(), 25);
        QImage shot(item->Title()->size(), QImage::Format_ARGB32);
        ASSERT_GT(shot.width(), 20);
        // A new QImage holds undefined pixels; the white fill gives known ones wherever the title
        // paints nothing.
        shot.fill(Qt::white);
        item->Title()->render(&shot);
        const int right = shot.width() - 1, bottom = shot.height() - 1;
        EXPECT_EQ(shot.pixelColor(right / 2, 0), QColor::fromRgba(0xFFB9B9B9));
        // The middles of the left, bottom and right edges: for a title 25 high, bottom is 24 and
        // the side points lie at y = 12.
        for (const QPoint p : {QPoint(0, bottom / 2), QPoint(right / 2, bottom), QPoint(right, bottom / 2)})
            EXPECT_NE(shot.pixelColor(p), QColor::fromRgba(0xFFFC272A)) << p.x() << "," << p.y();
    }
}

} // namespace

namespace {

TEST_F(MainWindowEditorTest, APageWithoutABackgroundOfItsOwnShowsTheProjectDefault)
{
    // A Page value of 0 means that the page has no colour of its own. With project 0xFF445566 and
    // page 0 the user sees 0xFF445566, but page 0xFF112233 wins over a white project.
    struct Case { quint32 Project, Page, Shown; };
    for (const Case &c : {Case{0xFFFFFFFFu, 0, 0xFFFFFFFFu}, Case{0xFFFFFFFFu, 0xFF112233u, 0xFF112233u},
                          Case{0xFF445566u, 0, 0xFF445566u}}) {
        // Named after the page colour in hex, so the first and third cases both write
        // background0.zv; the first project is closed by then. Capturing by reference is fine
        // here, since MakeProject runs the function before it returns.
        const QString file = MakeProject(QStringLiteral("background%1.zv").arg(c.Page, 0, 16), {"B"}, [&](TZorvDocument *D) {
            D->ProjectParam().Params.FBackgroundColor = c.Project;
            D->GetFirstPage()->PageDocument()->SetBackgroundColor(c.Page);
            D->GetFirstPage()->SetIsModified(true);
        });
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        TZorvPageWorker *worker = w.PageWorker();
        ASSERT_NE(worker, nullptr);
        // What the user sees inside the page, away from any component.
        QCoreApplication::processEvents();
        const QImage shot = worker->viewport()->grab().toImage();
        // Goes from the content to the scene and on to the viewport, whose coordinates are also
        // those of the grabbed picture.
        const QPoint inside = worker->mapFromScene(worker->Content()->mapToScene(QPointF(150, 150)));
        ASSERT_TRUE(shot.rect().contains(inside));
        EXPECT_EQ(shot.pixel(inside), c.Shown) << std::hex << c.Project << " " << c.Page;
        // The page itself keeps what it had.
        EXPECT_EQ(worker->CurrentPage()->PageDocument()->BackgroundColor(), c.Page);
        w.CloseProject(false);
        Window.reset();
    }
}

} // namespace

namespace {

TEST_F(MainWindowEditorTest, TheWorkAreaTakesTheStoredRulerModeAndKeepsItsLayersHidden)
{
    for (TZorvRulerMode mode : {rmPixel, rmPercent}) {
        // Stored before the window is made, since the window takes the mode over while it starts.
        GetAppOption()->Worker()->RulerMode = mode;
        TFrm_Main &w = ShowWindow();
        EXPECT_EQ(w.Action("Act_RulerModePixel")->isChecked(), mode == rmPixel);
        EXPECT_EQ(w.Action("Act_RulerModePercent")->isChecked(), mode == rmPercent);
        // One of the two at a time.
        w.Action("Act_RulerModePixel")->setChecked(true);
        // In the percent pass this is a real switch; in the pixel pass the action was checked
        // already and the other one stays off.
        EXPECT_FALSE(w.Action("Act_RulerModePercent")->isChecked());
        EXPECT_TRUE(w.WorkContainer()->isAncestorOf(w.FLinkAniLayout));
        // Asks whether the layer would be seen if the window were, so the answer depends on the
        // layer's own state and not on the window's.
        EXPECT_FALSE(w.FLinkAniLayout->isVisibleTo(&w));
        EXPECT_FALSE(w.FFormatPainterLayer->isVisibleTo(&w));
        Window.reset();
    }
}

} // namespace
