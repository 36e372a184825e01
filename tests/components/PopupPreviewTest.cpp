/*
 * Follows a popup through preview, from a visibility request to the click that closes it. A
 * request writes a script into the popup's first interactive entry and hands it to the run time,
 * here a recorder that executes nothing, so the tests report the end of the run themselves. While
 * the popup is open it hooks mouse clicks through a host service, which the tests replace with a
 * fake that can send clicks. The remaining tests look at the content's hints, the commands and
 * events offered, and the titles.
 */
#include "ComTestSupport.h"
#include "TestSupport.h"
#include "ScopedMessageTexts.h"

#include <components/UZorvGroup.h>
#include <components/UZorvPopupHookHost.h>
#include <components/UZorvPopupPanel.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <foundation/UMessageTable.h>

#include <QPainter>

#include <map>

namespace {

using namespace comtest;

/** Records the behaviours started; never runs them. */
class TRecordingRunner : public IInteractiveManager
{
public:
    // The arguments of one start, kept as plain pointers. They are good for comparing identity; a
    // later request may replace the behaviour they point to.
    struct TStart
    {
        TZorvComponent *Source;
        TInteractiveBehaviour *Behaviour;
        TZorvComponent *Root;
    };
    QList<TStart> Starts;
    // Set by a test to pretend that an interaction is in progress, since this runner never
    // executes one.
    bool Running = false;
    bool IsRunning() const override { return Running; }
    void Start(TZorvComponent *S, TInteractiveBehaviour *B, TZorvComponent *R) override { Starts.append({S, B, R}); }
    void TerminateAll() override {}
    void SetTerminateFinishProc(std::function<void()>) override {}
};

/** The form's hooks: form coordinates are page coordinates plus (10, 20). */
class TFakeHookHost : public IPopupHookHost
{
public:
    std::map<const void *, THandler> Hooks;
    // With emplace, a second hook under the same key is ignored and the first handler stays until
    // it is unhooked.
    void HookMouseDown(const void *AKey, THandler AHandler) override { Hooks.emplace(AKey, std::move(AHandler)); }
    void UnHookMouseDown(const void *AKey) override { Hooks.erase(AKey); }
    QPointF FormToPage(const QPointF &P) const override { return P - QPointF(10, 20); }
    QString CurrentPageID() const override { return "PAGE"; }
    // Takes a page point and adds the (10, 20) that FormToPage subtracts, so a handler that
    // converts back arrives at the same point.
    void Click(QPointF APagePoint)
    {
        auto copy = Hooks; // a hook may unhook itself
        for (auto &[key, h] : copy)
            h(mbLeft, {}, float(APagePoint.x() + 10), float(APagePoint.y() + 20));
    }
};

// Builds a page with one popup and registers the two fakes as services, so the popup finds the
// recorder and the hook host by the same lookup as any other code.
class PopupPreviewTest : public CatalogueSuite
{
protected:
    std::unique_ptr<TZorvRootGroup> Page;
    TRecordingRunner Runner;
    TFakeHookHost Host;
    TZorvPopupPanel *Popup = nullptr;

    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
        Page = std::make_unique<TZorvRootGroup>(nullptr, &Context);
        Page->SetSize(QSizeF(360, 640));
        // Both services are in place before the popup is created.
        TZorvServices::RegisterService(&Runner);
        TZorvServices::RegisterService(&Host);
        Popup = qobject_cast<TZorvPopupPanel *>(
            Page->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(100, 100), false, QString()));
        ASSERT_NE(Popup, nullptr);
        ASSERT_TRUE(Popup->HasPopupParts());
    }
    void TearDown() override
    {
        // The page and its popup go first, while both services are still registered and alive, so
        // whatever the popup does on destruction can still reach them.
        Page.reset();
        TZorvServices::UnRegisterService(&Host);
        TZorvServices::UnRegisterService(&Runner);
        CatalogueSuite::TearDown();
    }
    // Preview has two switches: the flag in the context and the state of the component tree. The
    // context is set first, and a test that leaves preview turns both back in the same order.
    void EnterPreview()
    {
        Context.FIsPreview = true;
        Page.get()->SetIsPreviewTree(true);
    }
    // The popup's script is stored under this event of entry 0. The result is null once the script
    // has been dropped.
    TInteractiveEvent *Fire() const
    {
        return Popup->InteractiveEntries().Items(0)->Data()->GetEvent(QStringLiteral("atFire"));
    }
    /** A request as the interaction run time makes it: script, run, finish. */
    void Request(TCommandVisibility AValue)
    {
        Popup->RequestVisibility(AValue, nullptr);
        // The recorder never reports an end, so it is reported here; false stands for a run that
        // finished normally and true for one that was terminated.
        Popup->doAfterInteractionFinish(false);
    }
    static QVariant Param(TInteractiveTarget *T, int ACmd, const char *AName)
    {
        return T->CommandItems[ACmd]->GetValue(QString::fromLatin1(AName));
    }
};

TEST_F(PopupPreviewTest, AShowRequestFillsEntryZeroWithTheBackdropAndContentCommandsAndStartsIt)
{
    EnterPreview();
    Popup->SetIsBackgroundFade(true);
    Popup->RequestVisibility(vbShow, nullptr);
    ASSERT_EQ(Runner.Starts.size(), 1);
    TInteractiveEvent *ev = Fire();
    ASSERT_NE(ev, nullptr);
    EXPECT_TRUE(ev->IsChecked);
    TInteractiveBehaviour *b = ev->BehaviourItems[0];
    // The very object stored in the entry is the one started, not a copy of it.
    EXPECT_EQ(Runner.Starts[0].Behaviour, b);
    ASSERT_EQ(b->TargetItems.Count(), 2);
    TInteractiveTarget *backdrop = b->TargetItems[0];
    TInteractiveTarget *content = b->TargetItems[1];
    EXPECT_EQ(backdrop->TargetID, Popup->Background()->ID());
    // The backdrop comes first and is marked parallel, so that its fade does not hold up the
    // content.
    EXPECT_EQ(backdrop->ExecMode, emParallel);
    EXPECT_EQ(backdrop->CommandItems[0]->CmdName, "Change Visibility");
    EXPECT_EQ(Param(backdrop, 0, "Value").toInt(), int(vbShow));
    EXPECT_TRUE(Param(backdrop, 0, "ForceSetVisible").toBool());
    EXPECT_EQ(Param(backdrop, 0, "AniInterpolation").toInt(), int(aiLinear));
    EXPECT_EQ(content->TargetID, Popup->Content()->ID());
    EXPECT_EQ(Param(content, 0, "Value").toInt(), int(vbShow));

    // A later hide request replaces the script: the content hides at once, unanimated.
    Popup->RequestVisibility(vbHide, nullptr);
    // Fetched again because the second request rebuilds the script; the pointers taken from the
    // first one are not used past this point.
    b = Fire()->BehaviourItems[0];
    ASSERT_EQ(b->TargetItems.Count(), 2);
    ASSERT_EQ(b->TargetItems[1]->CommandItems.Count(), 1);
    EXPECT_EQ(Param(b->TargetItems[1], 0, "Value").toInt(), int(vbHide));
    EXPECT_EQ(Param(b->TargetItems[1], 0, "AniInterpolation").toInt(), int(aiNone));
}

TEST_F(PopupPreviewTest, AZoomInEntryScalesToZeroAfterTheDelayThenShowsAndScalesToOne)
{
    EnterPreview();
    Popup->SetAniType_Mobile(aniZoomIn);
    Popup->DelayBeforePopup()->SetValue(500);
    Popup->AniDuration()->SetValue(300);
    Popup->RequestVisibility(vbShow, nullptr);
    TInteractiveTarget *content = Fire()->BehaviourItems[0]->TargetItems[1];
    // The three commands depend on their order: after 500 ms the content is scaled to 0 and made
    // visible, then it grows to 1 within 300 ms. Run side by side, they would show it at the wrong
    // size.
    EXPECT_EQ(content->ExecMode, emSequence);
    ASSERT_EQ(content->CommandItems.Count(), 3);
    EXPECT_EQ(content->CommandItems[0]->CmdName, "Scale");
    EXPECT_EQ(Param(content, 0, "ToScaleX").toDouble(), 0.0);
    EXPECT_EQ(Param(content, 0, "Delay").toInt(), 500);
    EXPECT_EQ(content->CommandItems[1]->CmdName, "Change Visibility");
    EXPECT_EQ(Param(content, 2, "ToScaleX").toDouble(), 1.0);
    EXPECT_EQ(Param(content, 2, "AniDuration").toInt(), 300);
    EXPECT_EQ(Param(content, 2, "AniInterpolation").toInt(), int(aiLinear));
}

TEST_F(PopupPreviewTest, InPreviewTheContentFloatsUnderTheRootAndComesBackAfterwards)
{
    TZorvComponent *content = Popup->Content();
    // Remembered before preview starts, because entering preview gives the content another
    // graphics parent and opening may move it.
    const QRectF before(content->X(), content->Y(), content->Width(), content->Height());
    EnterPreview();
    // As a direct child of the page the content can be drawn above the other components, whatever
    // the popup's own place in the stack. Its logical parent remains the popup, so ownership
    // lookups do not change.
    EXPECT_EQ(content->parentItem(), Page.get());
    EXPECT_EQ(content->ParentGroup(), Popup) << "only the drawing moves";
    for (TZorvComponent *c : Page->Items())
        EXPECT_GT(content->zValue(), c->zValue());
    // In preview the placeholder must not catch the mouse.
    EXPECT_FALSE(Popup->HitTest());

    Request(vbShow);
    EXPECT_TRUE(Popup->IsOpened());
    // Preview is left while the popup is still open. That alone has to close it, remove the click
    // hook, return the content to its old parent and bounds, and drop the script.
    Context.FIsPreview = false;
    Page.get()->SetIsPreviewTree(false);
    EXPECT_EQ(content->parentItem(), Popup);
    EXPECT_EQ(QRectF(content->X(), content->Y(), content->Width(), content->Height()), before);
    EXPECT_FALSE(Popup->IsOpened());
    EXPECT_FALSE(Popup->IsClickHooked());
    EXPECT_EQ(Fire(), nullptr) << "the script built in preview is dropped";
}

TEST_F(PopupPreviewTest, ClicksCloseByTheCloseModeUnlessTheTriggerOrTheContentIsHit)
{
    struct TCase
    {
        TPopupPanelCloseByClickMode Mode;
        QPointF Click;
        bool Closes;
    };
    // The content is 300 x 200 at (30, 220) once opened in the centre.
    const TCase cases[] = {
        {cmClickOutSizeArea, QPointF(100, 300), false}, // inside the content
        {cmClickOutSizeArea, QPointF(100, 50), true},   // on the dimmed backdrop
        {cmClickAllArea, QPointF(100, 300), true},
        {cmNone, QPointF(100, 50), false},
    };
    EnterPreview();
    for (const TCase &c : cases) {
        // The popup is opened anew for each case with the mode already set. The centred content
        // covers x from 30 to 330 and y from 220 to 420, which decides whether a click is inside.
        Popup->SetCloseByClickMode(c.Mode);
        Request(vbShow);
        ASSERT_TRUE(Popup->IsClickHooked());
        // The recorder collects starts across all cases, so only the difference counts: a closing
        // click adds one hide request.
        const int starts = Runner.Starts.size();
        Host.Click(c.Click);
        // The hook disappears with the closing click itself; no end of run is reported in between.
        EXPECT_EQ(!Popup->IsClickHooked(), c.Closes) << int(c.Mode);
        EXPECT_EQ(Runner.Starts.size(), starts + (c.Closes ? 1 : 0));
        if (c.Closes)
            EXPECT_EQ(Popup->CurrentCmdParamValue().toInt(), int(vbHide));
        // Ends the case when the click did not close the popup, so that the next one begins with a
        // closed popup and a fresh hook.
        Popup->Close();
    }
}

TEST_F(PopupPreviewTest, TheComponentWhoseClickDrivesThePopupDoesNotCloseItThroughTheHook)
{
    TZorvComponent *trigger = Page->CreateNewCom(QStringLiteral("Button"), QPointF(10, 10), false, QString());
    trigger->SetSize(QSizeF(80, 40));
    // Naming the popup as the target of its click is what makes the button a trigger. Closing on
    // its click as well would interfere with the interaction that the same click starts.
    trigger->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), Popup->ID(), true);
    Page->SetInvisualComsBringtoFront();
    EnterPreview();
    // With this mode a click at any other place closes, so a hook that survives the click at (20,
    // 20) must be due to the button, which covers (10, 10) to (90, 50).
    Popup->SetCloseByClickMode(cmClickAllArea);
    Request(vbShow);
    Host.Click(QPointF(20, 20));
    EXPECT_TRUE(Popup->IsClickHooked());
    Runner.Running = true; // a click while an interaction runs is left alone
    // The same point is clicked twice, first with the runner marked as busy and then idle; only
    // the second click closes, which shows that the running state made the difference.
    Host.Click(QPointF(200, 600));
    EXPECT_TRUE(Popup->IsClickHooked());
    Runner.Running = false;
    Host.Click(QPointF(200, 600));
    EXPECT_FALSE(Popup->IsClickHooked());
}

TEST_F(PopupPreviewTest, HideAndSecondToggleCloseAfterTheirRunATerminatedRunAlwaysCloses)
{
    EnterPreview();
    // The finish reported inside Request matters here: a hide first runs its script, and the popup
    // closes when that run ends.
    Request(vbToggle);
    EXPECT_TRUE(Popup->IsOpened());
    Request(vbToggle);
    EXPECT_FALSE(Popup->IsOpened());
    Request(vbShow);
    // A terminated run closes the popup even though the last request was to show it, and removes
    // the hook as well.
    Popup->doAfterInteractionFinish(true);
    EXPECT_FALSE(Popup->IsOpened());
    EXPECT_FALSE(Popup->IsClickHooked());
}

TEST_F(PopupPreviewTest, TheEmptyContentShowsItsEditingHints)
{
    // Both hints get fixed texts for the length of this test, so the comparisons do not depend on
    // the language loaded.
    const TScopedMessageTexts texts{
        {msgComInteractiveDragComForEdit, "Drag and drop a component here.\r\nDouble click or press Esc to exit."},
        {msgComInteractiveInfoDbClickToEdit, "Double click here to edit"}};

    auto *content = qobject_cast<TZorvPopupPanelContent *>(Popup->Content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Hint(), TZorvPopupPanelContent::HintDoubleClick);
    EXPECT_EQ(content->HintText(), "Double click here to edit");

    QImage shot(300, 200, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        content->DrawContent(&p);
    }
    zvtest::SaveShot(shot, QStringLiteral("popup-content-hint.png"));
    bool outline = false;
    // The outline is dashed, so a single pixel might fall into a gap. Two columns over 20 rows are
    // searched, and one pixel of the exact outline colour is enough.
    for (int x = 0; x < 2; ++x)
        for (int y = 90; y < 110; ++y)
            outline = outline || shot.pixel(x, y) == 0xFFC0C0C0u;
    EXPECT_TRUE(outline) << "dashed outline on the left edge";
    bool dark = false;
    // Looks for one dark pixel in the central part of the 300 x 200 image, where the centred hint
    // is drawn; the background was filled with white.
    for (int x = 100; x < 200 && !dark; ++x)
        for (int y = 90; y < 110 && !dark; ++y)
            dark = qGray(shot.pixel(x, y)) < 100;
    EXPECT_TRUE(dark) << "the hint text in the middle";

    // Editing changes the advice from how to enter the content to what can be dropped there. Once
    // the content holds a component, no hint is needed any more, in preview either.
    content->SetIsEditing(true);
    EXPECT_EQ(content->Hint(), TZorvPopupPanelContent::HintDropHere);
    EXPECT_EQ(content->HintText(), MessageTable[msgComInteractiveDragComForEdit]);
    content->SetIsEditing(false);
    content->CreateNewCom(QStringLiteral("Button"), QPointF(5, 5), false, QString());
    EXPECT_EQ(content->Hint(), TZorvPopupPanelContent::HintNone);
    EnterPreview();
    EXPECT_EQ(content->Hint(), TZorvPopupPanelContent::HintNone);
}

TEST_F(PopupPreviewTest, APopupOffersOnlyItsRequestCommandAndTheHoverPanelOnlyHoverWithAMouse)
{
    TInteractiveCommandList &cmds = Popup->InteractiveCmdsSupported();
    ASSERT_EQ(cmds.Count(), 1);
    EXPECT_EQ(cmds[0]->CmdName, "Popup State Change");
    EXPECT_EQ(cmds[0]->GetValue("Value").toInt(), int(vbToggle));
    // The command starts out with the popup's own mobile animation type, so a new interaction
    // animates as the popup is set up to.
    EXPECT_EQ(cmds[0]->GetValue("AniType").toInt(), int(Popup->AniType_Mobile()));

    struct TCase
    {
        TZorvPlatform Platform;
        QStringList Events;
    };
    for (const TCase &c : {TCase{MtWeb, {"atMouseHovered"}}, TCase{MtMobile, {}}}) {
        // Set before the panel is created and asked. On the web it accepts the hover event; on
        // mobile, where there is no mouse pointer, the list stays empty.
        Context.FPlatform = c.Platform;
        auto *hover = qobject_cast<TZorvHoverPanel *>(
            Page->CreateNewCom(QStringLiteral("HoverPanel"), QPointF(0, 0), false, QString()));
        ASSERT_NE(hover, nullptr);
        ASSERT_EQ(hover->InteractiveCmdsSupported().Count(), 1);
        EXPECT_EQ(hover->InteractiveCmdsSupported()[0]->CmdName, "Hover");
        QList<TEventReco> events;
        hover->FillEventsAllowedAsTarget(events);
        // Reduced to the type names, so the whole list can be compared at once and an extra event
        // fails as well as a missing one.
        QStringList types;
        for (const TEventReco &e : events)
            types << e.EventType;
        EXPECT_EQ(types, c.Events);
    }
}

TEST_F(PopupPreviewTest, EveryPopupKindMadeOnAPageHasATitleOfItsOwn)
{
    // The outline and the inspector name a component by its title: none may read "Unknown".
    for (const char *id : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer"}) {
        TZorvComponent *com = Page->CreateNewCom(QString::fromLatin1(id), QPointF(0, 0), false, QString());
        ASSERT_NE(com, nullptr) << id;
        const QString title = com->DisplayName();
        EXPECT_FALSE(title.isEmpty()) << id;
        // A title that begins with the text for unknown would mean that no title is registered for
        // this type; the type name is added to the failure message.
        EXPECT_FALSE(title.startsWith(MessageTable[msgUnknown])) << id << " reads " << title.toStdString();
    }
    auto *hover = qobject_cast<TZorvHoverPanel *>(Page->CreateNewCom(QStringLiteral("HoverPanel"), QPointF(0, 0), false, QString()));
    ASSERT_NE(hover, nullptr);
    // The loop merely rules out empty and unknown titles, so the hover panel is also compared with
    // its exact text, which would reveal a title borrowed from another popup kind.
    EXPECT_EQ(hover->DisplayName(), MessageTable[msgComTitleHoverPanel]);
}

} // namespace
