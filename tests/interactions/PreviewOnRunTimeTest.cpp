// What the preview asks of the run time, played on the real one: page
// changes that wait for running interactions, and popups driven by commands.

#include "InteractionTestSupport.h"

#include "../editor/PageWorkerFixture.h"

#include <components/UZorvPopupHookHost.h>
#include <components/UZorvPopupPanel.h>
#include <editor/UUndoCommands.h>
#include <foundation/UZorvServices.h>

#include <map>

using namespace itest;

namespace {

/** The run time on the manual clock, registered for one test. */
struct TRunTime
{
    TManualClock Clock;
    // Declared after Clock and so destroyed before it: the clock whose scheduler the manager uses
    // outlives the manager.
    TInteractiveManager Manager;
    TRunTime()
    {
        RegisterInteractiveCmdParsers();
        // The scheduler is set before the manager is registered, so a start that reaches it
        // through the service is already timed by the manual clock.
        Manager.SetScheduler(Clock.Scheduler());
        TZorvServices::RegisterService(&Manager, 0);
    }
    // The destructor body runs before the members are destroyed, so the service list lets go of
    // Manager while it still exists.
    ~TRunTime() { TZorvServices::UnRegisterService(&Manager); }
};

class PreviewPageOnRunTimeTest : public PageWorkerFixture
{
protected:
    PreviewPageOnRunTimeTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Builds two pages that can be told apart by their controls: the fixture's Page holds A,
    // Second holds B. Page is then loaded in preview state, so each test begins with A on show.
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Second = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
        Second->PageDocument()->SetPageSize(QSize(800, 600));
        pugi::xml_document frag;
        frag.load_string(pagexml::Control("B", "Button", 0).toUtf8().constData());
        Second->PageDocument()->ControlsData().append_copy(frag.first_child());
        SetControls(pagexml::Control("A", "Button", 0, 30, 40));
        Worker->SetIsPreview(true);
        Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
    }
    /** A's click moves A slowly: something that is still running when the page changes. */
    void StartSlowMove()
    {
        TZorvComponent *a = Com(QStringLiteral("A"));
        TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
        TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("A"), true);
        rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Move"), {{"ByX", 100}, {"AniDuration", 5000}}));
        a->StartInteraction(QStringLiteral("atClick"), entry, nullptr);
        // A start waits 10 ms before it plays, so 20 ms leaves the move about 10 ms into its 5000
        // and still running.
        Run.Clock.Advance(20);
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(Run.Manager.IsRunning());
    }

    // As a member of the derived fixture it is built after the PageWorkerFixture part and
    // destroyed before it.
    TRunTime Run;
    TZorvPage *Second = nullptr;
};

} // namespace

namespace {

/** An editing page (not the preview) with the run time on the manual clock. */
class InteractionUndoOnRunTimeTest : public PageWorkerFixture
{
protected:
    InteractionUndoOnRunTimeTest() : PageWorkerFixture(QSize(1000, 800)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        LoadWith(pagexml::Control("A", "Button", 0, 30, 40));
    }
    TRunTime Run;
};

} // namespace

TEST_F(InteractionUndoOnRunTimeTest, AValueTakenBackByUndoIsPlayedAtTheNextRun)
{
    TZorvComponent *a = Com(QStringLiteral("A"));
    ASSERT_TRUE(a);
    TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("A"), true);
    // MoveMode 1 with ToX is a move to a fixed place, so every replay ends at the value the
    // command holds now, wherever the last one left A. Interpolation 0 makes the move at once.
    TInteractiveCommand *cmd = rec.Target->CommandItems.Add(
        MakeCommand(QStringLiteral("Move"), {{"MoveMode", 1}, {"ToX", 70}, {"ToY", 40}, {"AniInterpolation", 0}}));
    // Plays the entry once and returns where A ends up; the 20 ms cover the 10 ms wait before a
    // start.
    const auto play = [&] {
        a->StartInteraction(QStringLiteral("atClick"), entry, nullptr);
        Run.Clock.Advance(20);
        return a->X();
    };
    ASSERT_FLOAT_EQ(play(), 70);
    // An edit as the interaction editor records it: the data before, then the change.
    std::shared_ptr<TInteractiveData> before;
    // The copy must be taken before SetValue: it holds ToX 70, which Undo has to bring back.
    entry->Data()->AssignTo(before);
    cmd->SetValue(QStringLiteral("ToX"), QVariant::fromValue<qint32>(90));
    // The command is added after the edit is made and is given only the old data. Play still uses
    // entry after Undo and Redo, so both must change the data inside that entry and not replace
    // it.
    Worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(a, *before, 0));
    ASSERT_FLOAT_EQ(play(), 90);
    Worker->UndoManager()->Undo();
    EXPECT_FLOAT_EQ(play(), 70);
    Worker->UndoManager()->Redo();
    EXPECT_FLOAT_EQ(play(), 90);
    EXPECT_FALSE(Run.Manager.IsRunning());
}

TEST_F(PreviewPageOnRunTimeTest, APageChangeWaitsForTheRunningInteractionToStopThenLoads)
{
    StartSlowMove();
    int after = 0;
    // The clock is not advanced after this call, so the checks below see only what happened within
    // it; a kept delay of 5000 would leave the count at 0.
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 5000, false, false);
    // Terminating finishes within the call, and the waiting load follows it.
    EXPECT_FALSE(Run.Manager.IsRunning());
    EXPECT_EQ(Worker->CurrentPage(), Second);
    EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"B"}));
    EXPECT_EQ(after, 1) << "the delay asked for is dropped after a wait";
    EXPECT_FALSE(Run.Manager.TerminateFinishProc()) << "the waiting load runs once";
}

TEST_F(PreviewPageOnRunTimeTest, APageChangeWithNothingRunningLoadsAtOnce)
{
    int after = 0;
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 0, false, false);
    EXPECT_EQ(Worker->CurrentPage(), Second);
    EXPECT_EQ(after, 1);
}

TEST_F(PreviewPageOnRunTimeTest, ALaterTerminationDoesNotLoadTheWaitedPageAgain)
{
    StartSlowMove();
    Worker->LoadPageInPreviewState(Second, nullptr, 0, false, false);
    ASSERT_EQ(Worker->CurrentPage(), Second);
    // Back to the first page, because StartSlowMove looks up A among the controls of the page on
    // show.
    Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
    ASSERT_EQ(Worker->CurrentPage(), Page);
    StartSlowMove();
    // If the load of Second were still waiting from the first change, this termination would run
    // it and leave Second as the current page.
    Run.Manager.TerminateAll();
    EXPECT_EQ(Worker->CurrentPage(), Page);
}

// ---- popups ------------------------------------------------------------------------------------

namespace {

/** The form's hooks: form coordinates are page coordinates. */
class THookHost : public IPopupHookHost
{
public:
    std::map<const void *, THandler> Hooks;
    // emplace keeps the handler already stored when a key is hooked twice; the later one is
    // dropped.
    void HookMouseDown(const void *AKey, THandler AHandler) override { Hooks.emplace(AKey, std::move(AHandler)); }
    void UnHookMouseDown(const void *AKey) override { Hooks.erase(AKey); }
    QPointF FormToPage(const QPointF &P) const override { return P; }
    QString CurrentPageID() const override { return QStringLiteral("PAGE"); }
    void Click(QPointF APoint)
    {
        // Handlers are called from a copy because one may unhook itself during the call, which
        // would erase the map entry being visited.
        auto copy = Hooks;
        for (auto &[key, h] : copy)
            h(mbLeft, {}, float(APoint.x()), float(APoint.y()));
    }
};

class PopupOnRunTimeTest : public InteractionFixture
{
protected:
    TZorvPopupPanel *Popup = nullptr;
    THookHost Host;

    void SetUp() override
    {
        InteractionFixture::SetUp();
        TZorvServices::RegisterService(&Host);
        Popup = qobject_cast<TZorvPopupPanel *>(
            Page->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(100, 100), false, QString()));
        // A fatal failure in SetUp skips the test body, so the tests use Popup without checking
        // it.
        ASSERT_NE(Popup, nullptr);
        Context.FIsPreview = true;
        Page->SetIsPreviewTree(true);
    }
    void TearDown() override
    {
        Popup = nullptr;
        // The page goes while Host is still registered, so a panel that unhooks as it is destroyed
        // still finds its host.
        Page.reset();
        TZorvServices::UnRegisterService(&Host);
        InteractionFixture::TearDown();
    }
};

} // namespace

TEST_F(PopupOnRunTimeTest, ShowAndToggleRequestsOpenAndCloseThePopupThroughItsOwnRun)
{
    Popup->RequestVisibility(vbShow, nullptr);
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_TRUE(Popup->IsOpened());
    EXPECT_TRUE(Popup->Content()->IsShow());
    EXPECT_TRUE(Popup->IsClickHooked());

    Popup->RequestVisibility(vbToggle, nullptr);
    Clock->Advance(1000);
    EXPECT_FALSE(Popup->IsOpened());
    EXPECT_FALSE(Popup->Content()->IsShow());
    // One entry for each run, false meaning that it ended without being terminated: one for
    // opening, one for closing.
    EXPECT_EQ(Finishes, QList<bool>({false, false}));
}

TEST_F(PopupOnRunTimeTest, AButtonsPopupCommandOpensThePopupAndAClickOutsideClosesIt)
{
    TTestBox *button = Box(QStringLiteral("BTN"), QRectF(0, 0, 60, 30));
    TInteractiveTarget *t = AddTarget(Behaviour(button), Popup, emSequence);
    AddCommand(t, QStringLiteral("Popup State Change"), {{"Value", int(stPopup)}, {"AniInterpolation", 0}});
    Fire(button);
    Clock->Advance(1000);
    EXPECT_TRUE(Popup->IsOpened());
    EXPECT_TRUE(Popup->Content()->IsShow());
    // The run stored the state the popup had before, closed, as the value that plays the command
    // backwards.
    EXPECT_EQ(t->CommandItems[0]->GetRecoveryValue(QStringLiteral("ToValue")).toInt(), int(stClose));
    ASSERT_TRUE(Popup->IsClickHooked());

    // A click on the backdrop while something runs is left alone; afterwards it closes the popup.
    Popup->SetCloseByClickMode(cmClickAllArea);
    TTestBox *other = Box(QStringLiteral("O"), QRectF(0, 600, 10, 10));
    AddCommand(AddTarget(Behaviour(other), other, emSequence), QStringLiteral("Move"),
               {{"ByX", 10}, {"AniDuration", 500}});
    Fire(other);
    // After 20 ms the 500 ms move has played for about 10, so the first click falls within a run.
    Clock->Advance(20);
    ASSERT_TRUE(Manager->IsRunning());
    Host.Click(QPointF(200, 600));
    EXPECT_TRUE(Popup->IsClickHooked());
    // 620 ms in all is past the move's end at about 510, so the same click now finds nothing
    // running.
    Clock->Advance(600);
    Host.Click(QPointF(200, 600));
    Clock->Advance(1000);
    EXPECT_FALSE(Popup->IsOpened());
    EXPECT_FALSE(Popup->IsClickHooked());
}
