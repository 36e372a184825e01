// The preview from the program's window: F5 on a project of kinds that exist,
// clicks on the viewport, back, exit, and a save that writes what it wrote before.

#include "MainWindowFixture.h"
#include "../editor/ProjectShellStubs.h"
#include "TestSupport.h"
#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <shell/UClipScrolls.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UMainViewModes.h>
#include <shell/UShellPreview.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <controls/UPromptWindows.h>
#include <controls/URootUI.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvServices.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>
#include <preview/UZorvPreviewSession.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace zvtest;

namespace {

// Plays a two-page project in the main window's preview and checks that the editor afterwards is
// as it was before. A fixture writes the project file, a window opens it, and F5, a prepared file
// name or the viewer mode starts a session; the tests then send clicks and keys until
// MainWindowPreview gives null again. Starting and ending both run over timers, so the tests wait
// on conditions before they look at the results. Service registrations, runtime options, the hook
// count and the application status are shared by the whole process, so each fixture run registers
// and restores what it uses.
std::shared_ptr<TInteractiveCommand> Command(const QString &AName, const QVariantMap &AValues)
{
    // The list serves as a factory: the command is created in it, gets its parameters by command
    // name, and is then taken out, so the shared pointer returned does not depend on this local
    // list.
    TInteractiveCommandList list;
    if (AName == QLatin1String("Change Visibility"))
        list.InitVisibilityCmd();
    else
        list.doCreateCommandInit(AName);
    // QVariantMap iterates in key order, not in the order the caller wrote: for {"Value",
    // "AniDuration"} the duration is assigned before the value.
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        list.AssignParam(AName, it.key(), it.value());
    std::shared_ptr<TInteractiveCommand> cmd = list.TakeCmd(AName);
    // AddAction puts the command into a target's list by hand, so the checked flag has to be set
    // by hand as well.
    cmd->IsChecked = true;
    return cmd;
}

// Makes a click on ASource run ACommand on ATarget. The first interactive entry of the source is
// reused and a whole-area entry is added only when there is none, so two actions on one source
// share an entry. ATarget must exist already, because its ID is what gets stored.
void AddAction(TZorvComponent *ASource, TZorvComponent *ATarget, const QString &ACommand, const QVariantMap &AValues)
{
    TInteractiveEntry *entry = ASource->InteractiveEntries().Count() ? ASource->InteractiveEntries().Items(0)
                                                                     : ASource->AddWholeAreaEntry();
    // The chain is entry, then an atClick target that names ATarget by ID, then the command in
    // that target's list.
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), ATarget->ID(), true);
    rec.Target->CommandItems.Add(Command(ACommand, AValues));
}

// The outcome is handed back and not checked here, so a caller has to test it. ADone should read
// the state afresh on each call, which is why the tests look up components and sessions inside
// their lambdas.
bool WaitUntil(const std::function<bool()> &ADone)
{
    return zvtest::WaitFor(ADone);
}

// Base for the tests that play the fixture project. It owns the interaction run time the preview
// uses, and offers helpers to find components by alias, click them and read saved files back.
class PreviewWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Copied before a test can change an option, so that TearDown can put the whole map back,
        // even after a test that stopped halfway.
        FRunTimeOptions = TAppRuntimeOptions::Values();
        RegisterInteractiveCmdParsers();
        // The registration uses the address of a member, so it has to be undone before the fixture
        // object goes.
        TZorvServices::RegisterService(&RunTime, 0);
    }
    void TearDown() override
    {
        // The base goes first, while the run time is still registered, so whatever it closes can
        // still reach the service.
        MainWindowFixture::TearDown();
        TZorvServices::UnRegisterService(&RunTime);
        // The manager is shared between tests; a stop flag left set by one preview would carry
        // over into the next test.
        RootUI().Manager()->SetIsStopHook(false);
        TAppRuntimeOptions::SetValues(FRunTimeOptions);
    }

    /** Two pages: on the first a link to the second ("GO"), a button hiding a shape ("HIDE" hides
     *  "SHAPE"), a button opening a popup ("POP"), an image and a text; a second page in blue. */
    QString MakeFixture()
    {
        return MakeProject("preview.zv", {"First", "Second"}, [](TZorvDocument *ADoc) {
            TZorvPage *first = ADoc->GetAllPages().at(0);
            TZorvPage *second = ADoc->GetAllPages().at(1);
            // The colour reads as alpha FF, red 20, green 40, blue C0, an opaque blue. The first
            // test compares a grabbed pixel with this same number, so change both together.
            second->PageDocument()->SetBackgroundColor(0xFF2040C0);
            TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
            params.SetDefaultPageSize(QSize(1200, 800));
            // This worker belongs to the callback alone; the page is built and stored before a
            // window opens the file.
            TZorvPageWorker w(params);
            w.SetDocument(ADoc);
            // A failing ASSERT in this lambda returns from the lambda only. The test is marked as
            // failed, but MakeProject and its caller carry on.
            ASSERT_TRUE(w.LoadPage(first, false, false));
            TZorvRootGroup *root = w.RootGroup();
            // The ID given here is what Com later finds as the component's alias, so the tests
            // depend on these exact strings.
            auto make = [&](const char *AType, const char *AID, QPointF APos) {
                return root->CreateNewCom(QLatin1String(AType), APos, false, QLatin1String(AID));
            };
            TZorvComponent *go = make("Button", "GO", QPointF(40, 40));
            // The link keeps the ID of the second page, so both pages have to exist before it is
            // made. The deleted-page test looks for this same ID among the link targets.
            go->____AddLink(second->ID(), nullptr);
            TZorvComponent *hide = make("Button", "HIDE", QPointF(40, 140));
            TZorvComponent *shape = make("Shape", "SHAPE", QPointF(300, 140));
            AddAction(hide, shape, QStringLiteral("Change Visibility"), {{"Value", uchar(vbHide)}, {"AniDuration", 0}});
            make("Image", "IMG", QPointF(40, 400));
            make("Label", "TXT", QPointF(300, 400));
            auto *popup = qobject_cast<TZorvPopupPanel *>(make("PopupPanel", "POPUP", QPointF(600, 40)));
            ASSERT_NE(popup, nullptr);
            // This mode is what lets a press outside the popup close it; the first test relies on
            // it when it clicks below the text.
            popup->SetCloseByClickMode(cmClickOutSizeArea);
            TZorvComponent *pop = make("Button", "POP", QPointF(40, 260));
            AddAction(pop, popup, QStringLiteral("Popup State Change"), {{"Value", int(stPopup)}, {"AniInterpolation", 0}});
            ASSERT_TRUE(w.SavePageComsData(true));
            // Stored as the editor stores it after a load (areas fitted to the sizes read).
            ASSERT_TRUE(w.LoadPage(first, false, false));
            // Stores the page a second time, now from components that have been through a load, so
            // that a later save from the window can be compared with it on equal terms.
            ASSERT_TRUE(w.SavePageComsData(true));
            first->SetIsModified(true);
        });
    }

    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    // Searches the page shown at the moment of the call and gives null when no alias matches. The
    // fixture's components all sit on the first page, so ask for them only while that page is
    // shown.
    TZorvComponent *Com(const QString &AID) const
    {
        QList<TZorvComponent *> all;
        Worker()->RootGroup()->GetAllChildComs(all);
        for (TZorvComponent *c : all)
            if (c->Alias() == AID)
                return c;
        return nullptr;
    }
    // Takes the centre from the component's own coordinates to the scene and from there to the
    // viewport. The result holds for the current scroll position and window size, so work it out
    // right before the click: going full screen moves it. The component must be on the shown page.
    QPoint CentreOf(const QString &AID) const
    {
        TZorvComponent *c = Com(AID);
        return MapWorkPoint(Worker(), c->mapToScene(c->LocalRect().center()), TZorvCoordSpace::Scene,
                            TZorvCoordSpace::Viewport)
            .toPoint();
    }
    // A graphics view takes its mouse input through its viewport widget, so the click goes there,
    // in the same coordinates that CentreOf returns.
    void Click(const QPoint &AViewportPoint)
    {
        QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, AViewportPoint);
    }
    /** Draws every component of the shown page once. */
    void PaintWholePage() const
    {
        // The image has the size of the scene, rounded to whole pixels, and an empty target
        // rectangle means the whole image, so the scene is drawn practically unscaled. The picture
        // is dropped; what counts is that each component has been painted.
        const QRectF r = Worker()->Scene()->sceneRect();
        QImage img(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        Worker()->Scene()->render(&p, QRectF(), r);
    }
    // Gives an empty string while there is no worker or no current page, so it can be polled while
    // pages change.
    QString Shown() const { return Worker() && Worker()->CurrentPage() ? Worker()->CurrentPage()->Title() : QString(); }
    /** What a saved project holds of each page: its stored controls. */
    static QStringList SavedPages(const QString &AFile)
    {
        TProjectManager pm;
        TTestProjectShell shell;
        pm.SetShell(&shell);
        pm.SetIsReadOnly(true); // read beside the window that has it open
        // A file that cannot be opened gives an empty list, which the callers notice when they
        // check the number of pages.
        if (!pm.OpenProject(nullptr, nullptr, AFile, false))
            return {};
        QStringList r;
        // Each page becomes one XML text, so two saves can be compared as strings and a mismatch
        // can be printed as a difference.
        for (TZorvPage *p : pm.Document()->GetAllPages())
            r << pagexml::NodeXml(p->PageDocument()->ControlsData());
        pm.CloseProject();
        return r;
    }

    TInteractiveManager RunTime;
    QVariantMap FRunTimeOptions;
};

} // namespace

// Makes one save before the preview and one after it, and plays every kind of action in the
// fixture between them. If playing leaves a trace in the page data, such as SHAPE staying hidden,
// the texts of the two saves differ.
TEST_F(PreviewWindowTest, F5PlaysTheShownPageClicksActBackAndExitRestoreTheEditorAndTheSaveIsUnchanged)
{
    const QString file = MakeFixture();
    // For a look by hand: ZV_KEEP_PREVIEW_FIXTURE=PATH keeps a copy of the fixture there.
    if (const QString keep = qEnvironmentVariable("ZV_KEEP_PREVIEW_FIXTURE"); !keep.isEmpty())
        QFile::copy(file, keep);
    TFrm_Main &w = ShowWindow();
    PrepareMainWindowPreview(w);
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(Shown(), QStringLiteral("First"));
    // The save without a preview, of the page as the editor holds it once drawn (a component fits
    // its default link area as it paints, so both saves are made from a page drawn whole).
    PaintWholePage();
    ASSERT_TRUE(Worker()->SavePageComsData(false));
    const QString plain = Dir.filePath(QStringLiteral("plain.zv"));
    // SaveAs gets its file name from the queued answers, so the path has to be in place before the
    // call.
    Dialogs.SaveAnswers << plain;
    ASSERT_TRUE(w.ProjectManager()->SaveAs());
    const QStringList before = SavedPages(plain);
    // Two pages also proves that the file could be read back; two empty lists would otherwise
    // compare as equal at the end.
    ASSERT_EQ(before.size(), 2);

    // The baseline for both ends of the session: a higher count shows that the preview listens to
    // input, and the same count after exit shows that it removed its hooks.
    const int hooksBefore = RootUI().Manager()->HookCount();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F5);
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    // The session exists right after the key press, but starting and hooking come later; a click
    // sent before that could go unanswered.
    ASSERT_TRUE(WaitUntil([&] { return c->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore; }));
    EXPECT_TRUE(Worker()->GetIsPreview());
    SaveShot(w.grab().toImage(), QStringLiteral("window-preview-first.png"));

    // The visibility command hides its target once the run time's timers ran.
    Click(CentreOf(QStringLiteral("HIDE")));
    ASSERT_TRUE(WaitUntil([&] { return !Com(QStringLiteral("SHAPE"))->IsShow(); }));

    // The popup opens; a click outside it closes it.
    auto *popup = qobject_cast<TZorvPopupPanel *>(Com(QStringLiteral("POPUP")));
    ASSERT_NE(popup, nullptr);
    Click(CentreOf(QStringLiteral("POP")));
    ASSERT_TRUE(WaitUntil([&] { return popup->IsOpened(); }));
    // Its own show script hooks the window's presses once it has run.
    ASSERT_TRUE(WaitUntil([&] { return popup->IsClickHooked() && !RunTime.IsRunning(); }));
    SaveShot(w.grab().toImage(), QStringLiteral("window-preview-popup.png"));
    // The point lies 150 pixels below the middle of the text, clear of the popup; a press inside
    // the popup's area would not test the closing.
    Click(CentreOf(QStringLiteral("TXT")) + QPoint(0, 150));
    ASSERT_TRUE(WaitUntil([&] { return !popup->IsOpened(); }));

    // The link shows the second page, blue.
    Click(CentreOf(QStringLiteral("GO")));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringLiteral("Second"); }));
    // Lets pending repaints run, so that the grab below shows the second page and not what was
    // drawn before.
    QCoreApplication::processEvents();
    const QImage shot = Worker()->viewport()->grab().toImage();
    const QRect page =
        MapWorkRect(Worker(), Worker()->Content()->sceneBoundingRect(), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport)
            .toRect();
    // The page can reach past the viewport, so its rectangle is cut to the grabbed image first.
    // The second page holds no components, so the centre of what is left is bare background.
    const QRect visible = page.intersected(shot.rect());
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(shot.pixelColor(visible.center()), QColor::fromRgba(0xFF2040C0));
    SaveShot(shot, QStringLiteral("window-preview-second.png"));

    // Back shows the first page again; exit gives the editor back.
    QTest::mouseClick(c->NavigateBar()->Btn_back, Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("First"));
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_FALSE(Worker()->GetIsPreview());
    EXPECT_EQ(Shown(), QStringLiteral("First"));
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore);
    // Hiding SHAPE belonged to the played page only; the editor's component is visible again.
    EXPECT_TRUE(Com(QStringLiteral("SHAPE"))->IsShow());

    PaintWholePage();
    const QString after = Dir.filePath(QStringLiteral("after.zv"));
    Dialogs.SaveAnswers << after;
    ASSERT_TRUE(w.ProjectManager()->SaveAs());
    const QStringList now = SavedPages(after);
    // Equal sizes are required before the loop, because it uses one index for both lists.
    ASSERT_EQ(now.size(), before.size());
    for (int i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], before[i]) << pagexml::Difference(now[i], before[i]);
}

// Covers the start from a file name, where the preview is asked for before the window is visible
// and has to begin by itself once the window is up.
TEST_F(PreviewWindowTest, ThePreviewOptionOpensTheFileStraightIntoThePreviewOfItsFirstPage)
{
    const QString file = MakeFixture();
    // What "zorvane --preview FILE" runs: the window prepared with the file, then shown.
    Window = std::make_unique<TFrm_Main>();
    TFrm_Main &w = *Window;
    const int hooksBefore = RootUI().Manager()->HookCount();
    PrepareMainWindowPreview(w, file);
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(WaitUntil([&] {
        // The session may not exist yet while this is polled, so the pointer is tested before its
        // controller is asked.
        TZorvPreviewSession *s = MainWindowPreview(w);
        return s && s->Controller()->IsStarted() && RootUI().Manager()->HookCount() > hooksBefore;
    }));
    EXPECT_EQ(Shown(), QStringLiteral("First"));
    EXPECT_TRUE(Worker()->GetIsPreview());
    // The page plays on the whole screen; the window it was comes back afterwards.
    EXPECT_TRUE(w.isFullScreen());
    TZorvPreviewController *c = MainWindowPreview(w)->Controller();
    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_FALSE(Worker()->GetIsPreview());
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore);
}

// In viewer mode the preview starts without F5. The test checks that input works within a few
// turns of the event loop, that F11 is honoured, and that the window goes away together with its
// preview.
TEST_F(PreviewWindowTest, TheViewerPlaysItsProjectWithInputAtOnceAndF11SwitchesFullScreen)
{
    const QString file = MakeFixture();
    // Set before the window is built, so that the window comes up as the viewer from the start.
    IsPreviewApp = true; // put back by the fixture
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(Shown(), QStringLiteral("First"));
    const int hooksBefore = RootUI().Manager()->HookCount();
    PrepareMainWindowPreview(w);
    // Input at once: no second's wait for the hooks, a few turns of the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // No WaitUntil here on purpose: after a fixed five turns, a start that still hangs on a longer
    // timer fails the checks below.
    TZorvPreviewSession *s = MainWindowPreview(w);
    ASSERT_NE(s, nullptr);
    TZorvPreviewController *c = s->Controller();
    EXPECT_TRUE(c->IsStarted());
    EXPECT_GT(RootUI().Manager()->HookCount(), hooksBefore);
    TFrame_navigateBar *bar = c->NavigateBar();
    EXPECT_TRUE(bar->Btn_FullScreen->isVisibleTo(bar));

    w.activateWindow();
    // The window starts out windowed, so four presses make two round trips. The bar keeps a
    // full-screen state of its own, which has to follow the window at every step.
    for (const bool full : {true, false, true, false}) {
        QTest::keyClick(&w, Qt::Key_F11);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.isFullScreen(), full);
        EXPECT_EQ(bar->IsFullScreen(), full);
    }
    // The viewer's preview knows no Escape; it ends with its window (here: stopped).
    QTest::keyClick(&w, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_NE(MainWindowPreview(w), nullptr);
    EXPECT_TRUE(w.isVisible());
    // Escape has no effect here, so the session is stopped directly.
    s->Stop();
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_EQ(RootUI().Manager()->HookCount(), hooksBefore);
    // The viewer is nothing but its preview: the end of the one closes the other.
    EXPECT_FALSE(w.isVisible());
}

// ---- the window around the preview --------------------------------------------------------

namespace {

/** A run time whose interactions stop on TerminateAll, or never. */
class TStubbornRunTime : public IInteractiveManager
{
public:
    bool IsRunning() const override { return Running; }
    // Nothing is played; the window is only meant to see that something seems to be running.
    void Start(TZorvComponent *, TInteractiveBehaviour *, TZorvComponent *) override {}
    void TerminateAll() override
    {
        // Counts each request whether it works or not, so a test can tell mere waiting (0) from
        // one request to stop (1).
        ++Terminated;
        if (StopsOnTerminate)
            Running = false;
    }
    // The callback is dropped, so whoever waits for the end has to ask IsRunning again.
    void SetTerminateFinishProc(std::function<void()>) override {}
    // True from the start, so registering the object is enough to hold up a preview.
    bool Running = true;
    bool StopsOnTerminate = false;
    int Terminated = 0;
};

/** Counts the phone-preview stops the window asks of its neighbours. */
class TPhonePreviewServices : public IMainCommandServices
{
public:
    void StopMobilePreview() override { ++Stops; }
    int Stops = 0;
};

// Adds the steps shared by the tests of the window itself: open the fixture, start with F5 and
// wait for input, leave through the exit button. It also reads the two global states a preview
// changes, the frozen-worker option and the application status.
class MainPreviewRunTest : public PreviewWindowTest
{
protected:
    TFrm_Main &OpenFixture()
    {
        const QString file = MakeFixture();
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The window returned belongs to the fixture and is valid until Window is
        // reset.
        EXPECT_EQ(Shown(), QStringLiteral("First"));
        w.activateWindow();
        QCoreApplication::processEvents(); // the commands' enablement pass
        return w;
    }
    /** F5 through the window's key path; the started preview once it takes input (null: none). */
    TZorvPreviewController *PressF5AndWait(TFrm_Main &AWindow)
    {
        QTest::keyClick(&AWindow, Qt::Key_F5);
        TZorvPreviewSession *s = MainWindowPreview(AWindow);
        // The session is created within the key press, so its absence here means that the start
        // was refused or put off.
        if (!s)
            return nullptr;
        TZorvPreviewController *c = s->Controller();
        // Started alone is not enough: while the loading notice is still up, the page is not ready
        // for clicks. A wait that runs out gives null as well, so callers have to check the
        // result.
        if (!WaitUntil([&] { return c->IsStarted() && MainWindowPreviewOverlay(AWindow) == nullptr; }))
            return nullptr;
        return c;
    }
    // Returns once the session is gone, which is earlier than the moment a new one may start; wait
    // for MainWindowCanStartPreview before pressing F5 again. AController must not be used after
    // this call.
    void Exit(TFrm_Main &AWindow, TZorvPreviewController *AController)
    {
        QTest::mouseClick(AController->NavigateBar()->Btn_Exit, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(AWindow) == nullptr; }));
    }
    static bool Freezed() { return TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")); }
    static TZorvAppStatus Status() { return ZorvAppStatusManager()->AppStatus(); }
};

} // namespace

TEST_F(MainPreviewRunTest, F5DuringALinkDragOrWithoutAProjectDoesNothing)
{
    {
        TFrm_Main &w = ShowWindow();
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F5);
        // The key and the action are two ways to the same command, so both are tried without a
        // project.
        w.Action(QStringLiteral("Act_Preview"))->trigger();
        EXPECT_EQ(MainWindowPreview(w), nullptr);
        // Still true, so it is the missing project that holds the preview back, not a running
        // session or the cool-down.
        EXPECT_TRUE(MainWindowCanStartPreview(w));
    }
    // The block above ends the first reference before its window is destroyed; OpenFixture then
    // makes a new one.
    Window.reset();
    TFrm_Main &w = OpenFixture();
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), true);
    QTest::keyClick(&w, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    EXPECT_TRUE(MainWindowCanStartPreview(w));
    EXPECT_FALSE(Worker()->GetIsPreview());
    EXPECT_EQ(Status(), TZorvAppStatus::asNormal);
    // The drag over, the key plays the page.
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), false);
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    Exit(w, c);
}

// Runs the same round once from a window and once from full screen, checking the loading state,
// the playing state and the state after exit.
TEST_F(MainPreviewRunTest, FullScreenAndWindowedStartsEndAsTheyBeganAndTheWindowIsStrippedMeanwhile)
{
    TFrm_Main &w = OpenFixture();
    TMainEditorAnswers *answers = w.EditorAnswers();
    for (const bool startFull : {false, true}) {
        SCOPED_TRACE(startFull ? "full screen" : "windowed");
        // In the second round the cool-down of the first exit may still be on, and F5 would be
        // ignored.
        ASSERT_TRUE(WaitUntil([&] { return MainWindowCanStartPreview(w); }));
        if (w.IsFullScreen() != startFull)
            QTest::keyClick(&w, Qt::Key_F11);
        ASSERT_EQ(w.IsFullScreen(), startFull);
        // Something has to be selected beforehand, or the empty selection during the preview would
        // prove nothing.
        Worker()->ActiveGroup()->SelOneItem(Com(QStringLiteral("GO")));
        ASSERT_FALSE(Worker()->ActiveGroup()->SelItems().isEmpty());

        QTest::keyClick(&w, Qt::Key_F5);
        ASSERT_NE(MainWindowPreview(w), nullptr);
        // Loading: the notice over the window, the window full screen and stripped, the editor frozen.
        auto *overlay = qobject_cast<TFullScreenAlertWindow *>(MainWindowPreviewOverlay(w));
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->PromptDetail()->text(), MessageTable[msgMainPreviewReady]);
        EXPECT_EQ(overlay->geometry(), w.rect());
        if (!startFull)
            SaveShot(w.grab().toImage(), QStringLiteral("window-preview-loading.png"));
        // The window's own IsFullScreen and Qt's isFullScreen are separate answers and have to
        // agree, here and after the exit.
        EXPECT_TRUE(w.IsFullScreen());
        EXPECT_TRUE(w.isFullScreen());
        EXPECT_EQ(Status(), TZorvAppStatus::asPreview);
        EXPECT_TRUE(Freezed());
        EXPECT_FALSE(MainWindowCanStartPreview(w));
        EXPECT_TRUE(Worker()->ActiveGroup()->SelItems().isEmpty());
        EXPECT_TRUE(w.Rect_Toolbar->isHidden());
        EXPECT_TRUE(w.Rect_LeftPanel->isHidden());
        EXPECT_TRUE(w.Lay_RightPanel->isHidden());
        // The status bar is folded to height 0 and not hidden like the panels; after the exit its
        // 26 pixels have to be back.
        EXPECT_EQ(answers->Rect_StatusBar->height(), 0);
        EXPECT_TRUE(Worker()->Content()->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape));
        EXPECT_TRUE(Doc()->GetAllPages().at(0)->IsLastOpen());
        TZorvPreviewController *c = MainWindowPreview(w)->Controller();
        // Ready: the notice goes, the page takes input.
        ASSERT_TRUE(WaitUntil([&] { return MainWindowPreviewOverlay(w) == nullptr; }));
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(c->NavigateBar()->IsFullScreen());
        if (!startFull)
            SaveShot(w.grab().toImage(), QStringLiteral("window-preview-stripped.png"));

        Exit(w, c);
        EXPECT_EQ(w.IsFullScreen(), startFull);
        EXPECT_EQ(w.isFullScreen(), startFull);
        EXPECT_EQ(Status(), TZorvAppStatus::asNormal);
        EXPECT_FALSE(Freezed());
        EXPECT_FALSE(w.Rect_Toolbar->isHidden());
        EXPECT_FALSE(w.Rect_LeftPanel->isHidden());
        EXPECT_FALSE(w.Lay_RightPanel->isHidden());
        EXPECT_EQ(answers->Rect_StatusBar->height(), 26);
        EXPECT_FALSE(Worker()->Content()->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape));
    }
    // While the page plays the window's own keys rest: F11 keeps full screen, F5 starts nothing more.
    QTest::keyClick(&w, Qt::Key_F11);
    // The last round ended in full screen, so the F11 above returns to a window. That way the
    // final check shows that the exit goes back to windowed even after the keys pressed during
    // play.
    ASSERT_FALSE(w.IsFullScreen());
    ASSERT_TRUE(WaitUntil([&] { return MainWindowCanStartPreview(w); }));
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(w.IsFullScreen());
    TZorvPreviewSession *running = MainWindowPreview(w);
    QTest::keyClick(&w, Qt::Key_F11);
    QTest::keyClick(&w, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.IsFullScreen());
    // The same pointer as before: the second F5 neither ended the session nor replaced it.
    EXPECT_EQ(MainWindowPreview(w), running);
    Exit(w, c);
    EXPECT_FALSE(w.IsFullScreen());
}

// Sets the view aids and panels to several mixes, plays once with each, and compares them with the
// case afterwards. A restore that simply switched everything on would fail.
TEST_F(MainPreviewRunTest, GuideLinesRulersAndSidePanelsComeBackAsTheyWere)
{
    struct Case
    {
        bool Rulers, Guides, Left, Right;
    };
    // The row {true, false, true, false} means rulers on, guide lines off, left panel shown, right
    // panel hidden. The last row has everything off, so nothing may appear after the exit.
    const Case cases[] = {{true, true, false, true}, {true, false, true, false}, {false, false, false, false}};
    TFrm_Main &w = OpenFixture();
    TZorvPageWorkContainer *area = w.WorkContainer();
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Rulers << k.Guides << k.Left << k.Right);
        ASSERT_TRUE(WaitUntil([&] { return MainWindowCanStartPreview(w); }));
        w.ViewModes()->SetShowRuler(k.Rulers, false);
        w.ViewModes()->SetShowGuideLines(k.Guides);
        // The cases say what is shown while these setters take what is hidden, hence the negation.
        w.SetLeftPanelHidden(!k.Left);
        w.SetRightPanelHidden(!k.Right);
        ASSERT_EQ(area->IsShowRuler(), k.Rulers);
        ASSERT_EQ(area->IsShowGuideLines(), k.Guides);
        // Read after the rulers have been set and before the preview starts, so a change seen
        // later can come only from the preview.
        const bool optionRulers = GetAppOption()->Worker()->IsShowRuler;

        TZorvPreviewController *c = PressF5AndWait(w);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(area->IsShowRuler());
        EXPECT_FALSE(area->IsShowGuideLines());
        // The rulers step aside without touching the option.
        EXPECT_EQ(GetAppOption()->Worker()->IsShowRuler, optionRulers);
        EXPECT_TRUE(w.Rect_LeftPanel->isHidden());
        EXPECT_TRUE(w.Lay_RightPanel->isHidden());

        Exit(w, c);
        EXPECT_EQ(area->IsShowRuler(), k.Rulers);
        EXPECT_EQ(area->IsShowGuideLines(), k.Guides);
        EXPECT_EQ(!w.Rect_LeftPanel->isHidden(), k.Left);
        EXPECT_EQ(!w.Lay_RightPanel->isHidden(), k.Right);
    }
}

// The session is already gone when the second F5 comes, yet no new one may start; an absent
// session and readiness for the next one are separate conditions.
TEST_F(MainPreviewRunTest, F5RightAfterTheEndIsIgnoredUntilTheCoolDownIsOver)
{
    TFrm_Main &w = OpenFixture();
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    Exit(w, c);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    EXPECT_FALSE(Worker()->GetIsPreview());
    EXPECT_EQ(Status(), TZorvAppStatus::asNormal);
    // The timers of the end (the controller's release, then the cool-down) let the next one in.
    ASSERT_TRUE(zvtest::WaitFor([&] { return MainWindowCanStartPreview(w); }));
    c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    Exit(w, c);
}

// Walks through the start's two tries. With interactions running, the first F5 gives no session
// and no stop request; the second try asks them to stop and then either starts the preview or
// shows the alert.
TEST_F(MainPreviewRunTest, RunningInteractionsAreStoppedFirstAndThoseThatWillNotStopGiveTheStartError)
{
    TFrm_Main &w = OpenFixture();
    TStubbornRunTime stubborn;
    TZorvServices::RegisterService(&stubborn, 0);
    // The object lives on the stack, so the guard takes it out of the registry if an ASSERT leaves
    // the test early.
    auto unregister = qScopeGuard([&] { TZorvServices::UnRegisterService(&stubborn); });
    // Interactions that will not stop: no preview, the alert.
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    EXPECT_EQ(stubborn.Terminated, 0) << "the first try only waits";
    // The whole list is compared, so the alert has to appear exactly once and alone.
    ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts == QStringList{MessageTable[msgMainPreviewStartError]}; }));
    EXPECT_EQ(stubborn.Terminated, 1);
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    EXPECT_EQ(Status(), TZorvAppStatus::asNormal);
    EXPECT_TRUE(MainWindowCanStartPreview(w));
    // Interactions that stop when told: the preview starts on the second try.
    Boxes.Texts.clear();
    stubborn.StopsOnTerminate = true;
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(MainWindowPreview(w), nullptr);
    ASSERT_TRUE(zvtest::WaitFor([&] { return MainWindowPreview(w) != nullptr; }));
    // The counter runs on from the first half: one request there and one here make 2.
    EXPECT_EQ(stubborn.Terminated, 2);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    // From here the object is removed by hand, so that the page plays with the fixture's own run
    // time; the guard is dismissed to avoid a second removal.
    unregister.dismiss();
    TZorvServices::UnRegisterService(&stubborn);
    TZorvPreviewController *c = MainWindowPreview(w)->Controller();
    ASSERT_TRUE(WaitUntil([&] { return c->IsStarted() && MainWindowPreviewOverlay(w) == nullptr; }));
    Exit(w, c);
}

TEST_F(MainPreviewRunTest, ALinkToADeletedPageAlertsAndIsEmptied)
{
    TFrm_Main &w = OpenFixture();
    TZorvPage *second = Doc()->GetAllPages().at(1);
    const QString secondID = second->ID();
    // The page stays in the document and only carries the mark, so its ID in the link still names
    // an existing object.
    second->SetIsDeleted(true);
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    TZorvComponent *go = Com(QStringLiteral("GO"));
    // Reads the links anew at each call, so the same lambda gives the list before and after the
    // click.
    auto targets = [go] {
        QStringList r;
        for (TZorvLink *l : go->Links().Items())
            r << l->TargetPageID();
        return r;
    };
    const QStringList before = targets();
    ASSERT_EQ(before.count(secondID), 1);
    Click(CentreOf(QStringLiteral("GO")));
    // The link is followed once the press has been handled.
    ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1; }));
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgPreviewPageNotExist]});
    QStringList emptied = before;
    // The entry is replaced and not removed: the link itself stays, with an empty page ID, and the
    // other links keep their places.
    emptied.replace(before.indexOf(secondID), QString());
    EXPECT_EQ(targets(), emptied);
    EXPECT_EQ(Shown(), QStringLiteral("First"));
    Exit(w, c);
    // Undone before the teardown, so the window closes with the document's pages as they were.
    second->SetIsDeleted(false);
}

TEST_F(MainPreviewRunTest, CloseDuringAPreviewOnlyStopsIt)
{
    TFrm_Main &w = OpenFixture();
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    // close() returns false when the window refuses the close event. The session ends a little
    // later, so that is waited for.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(WaitUntil([&] { return MainWindowPreview(w) == nullptr; }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.ProjectManager(), nullptr);
    EXPECT_FALSE(Worker()->GetIsPreview());
    EXPECT_EQ(Status(), TZorvAppStatus::asNormal);
    // No message box either: the close request is used up by the preview and does not reach a
    // question about the project.
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(MainPreviewRunTest, ThePhonePagesClipBandHidesDuringThePreviewAndComesBackWithItsHandles)
{
    const QString file = MakeProject(
        QStringLiteral("tall.zv"), {"Tall"},
        [](TZorvDocument *D) {
            // At 1200 high the page is tall for its width of 375; the bottom handle is checked
            // against this height at the end.
            D->GetAllPages().at(0)->PageDocument()->SetPageSize(QSize(375, 1200));
            D->GetAllPages().at(0)->SetIsModified(true);
        },
        MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    w.activateWindow();
    QCoreApplication::processEvents();
    TScrollClipManager *m = w.EditorAnswers()->ScrollClipManager();
    TClipScrollWorker *band = m->ClipScrollWorker();
    ASSERT_NE(band, nullptr);
    // The band and its handle must be visible first, or finding the band hidden during the preview
    // would say nothing.
    ASSERT_TRUE(band->isVisible());
    ASSERT_TRUE(band->TopCtrlPoint()->isVisible());
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(m->IsPreview());
    EXPECT_FALSE(band->isVisible());
    Exit(w, c);
    EXPECT_FALSE(m->IsPreview());
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(band->TopCtrlPoint()->isVisible());
    EXPECT_TRUE(m->Enabled);
    // The handle still stands at the page's height, so hiding and showing the band has not moved
    // the clip.
    EXPECT_DOUBLE_EQ(band->BottomCtrlPoint()->Value(), 1200);
}

TEST_F(MainPreviewRunTest, APreviewInTheWindowStopsThePhonePreviewOnceAndItsEndDoesNotRestartIt)
{
    TPhonePreviewServices services;
    IMainCommandServices *old = SetMainCommandServices(&services);
    // Declared after the services object, so it runs before that object is destroyed and the
    // window is not left with a dangling pointer.
    const auto restore = qScopeGuard([&] { SetMainCommandServices(old); });
    TFrm_Main &w = OpenFixture();
    // Opening a project asks for no stop, so the one counted below comes from the start of the
    // preview.
    EXPECT_EQ(services.Stops, 0);
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(services.Stops, 1);
    Exit(w, c);
    EXPECT_EQ(services.Stops, 1);
}

TEST_F(MainPreviewRunTest, APreviewAloneLeavesTheProjectAndItsPagesUnmodified)
{
    TFrm_Main &w = OpenFixture();
    // Saved as the editor holds it once drawn (drawing fits the default link areas), so a later
    // write of the same page is a write of the same data.
    PaintWholePage();
    Dialogs.SaveAnswers << Dir.filePath(QStringLiteral("drawn.zv"));
    ASSERT_TRUE(w.ProjectManager()->SaveAs());
    QCoreApplication::processEvents();
    TZorvDocument *doc = w.ProjectManager()->Document();
    // One line for the project and one for each page, with flags as 0 or 1: an unchanged first
    // page reads "First 0 0".
    auto state = [&] {
        QStringList r{QStringLiteral("project %1").arg(doc->IsModified())};
        for (TZorvPage *p : doc->GetAllPages())
            r << QStringLiteral("%1 %2 %3").arg(p->Title()).arg(p->IsModified()).arg(p->IsDataModified());
        return r;
    };
    const QStringList before = state();
    // The save must have cleared the project's flag; on a project already modified, a change made
    // by the preview would not show.
    ASSERT_EQ(before.first(), QStringLiteral("project 0"));
    TZorvPreviewController *c = PressF5AndWait(w);
    ASSERT_NE(c, nullptr);
    Exit(w, c);
    // Lets late events of the exit run before the comparison, so a flag set with a delay is caught
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().join(QLatin1Char('|')), before.join(QLatin1Char('|')));
}
