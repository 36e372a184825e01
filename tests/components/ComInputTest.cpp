/*
 * These tests send presses, moves and releases to the input dispatcher of a graphics scene and
 * check what comes out: interactions started, links followed, or calls handed to an editor part.
 * The fixture puts Root in the scene, replaces the dispatcher's clock with the Ticks member and
 * registers a manager that records the behaviours it is asked to start. A typical test builds a
 * button with Clickable, switches it to preview with Preview, sends input and reads the result
 * with Started. Without preview the same input goes to the editor's selection frame. Link calls
 * are delayed in real time, so tests about them must run an event loop as well as set Ticks. The
 * external address test stands apart and uses a replaced shell handler and scripted alerts.
 */
#include "ComTestSupport.h"

#include <components/UZorvComInput.h>

#include <QEventLoop>
#include <QGraphicsScene>
#include <QTest>
#include <QTimer>

#include <foundation/HalvikSystemUtils.h>

using namespace comtest;

namespace {

/** An editor part that records the presses handed to it. */
class TRecordingTarget : public IZorvMouseTarget
{
public:
    // Only a press records its position, so a test can see which coordinates the dispatcher passes
    // on; moves and releases record just their order.
    QStringList Calls;
    void TargetMouseDown(TMouseButton, TShiftState, const QPointF &p) override
    {
        Calls << QStringLiteral("down %1,%2").arg(p.x()).arg(p.y());
    }
    void TargetMouseMove(TShiftState, const QPointF &) override { Calls << QStringLiteral("move"); }
    void TargetMouseUp(TMouseButton, TShiftState, const QPointF &) override { Calls << QStringLiteral("up"); }
};

// Lets real time pass with events being delivered. It does not touch Ticks, so the dispatcher's
// clock stands still meanwhile.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Holds the scene, the dispatcher and the recording manager for one test. The platform is desktop
// unless the test body sets another.
class ComInput : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        Context.FPlatform = MtDesktop;
        Scene = std::make_unique<QGraphicsScene>();
        Scene->addItem(Root.get());
        Root->SetSize(QSizeF(400, 400));
        Dispatcher = TZorvInputDispatcher::Install(Scene.get());
        // The lambda reads the member at each call, so assigning Ticks in a test moves the
        // dispatcher's clock at once.
        Dispatcher->TickCount = [this] { return Ticks; };
        TZorvServices::RegisterService(&Manager);
    }
    void TearDown() override
    {
        // The manager is a member of the fixture, so it is unregistered before the fixture is
        // destroyed. Root is taken out of the scene before the scene is reset, because a scene
        // deletes the items it still holds and Root has its own owner.
        TZorvServices::UnRegisterService(&Manager);
        Scene->removeItem(Root.get());
        Scene.reset();
        CatalogueSuite::TearDown();
    }

    // A component at (10, 10, 100, 40) whose entry runs one behaviour per event type.
    TZorvComponent *Clickable(const QStringList &events)
    {
        // The behaviours need a target that exists. It sits at (300, 300), away from the points
        // the tests press: the button covers x from 10 to 110 and y from 10 to 50, so (50, 30)
        // hits the button.
        TZorvComponent *target = NewCom(QStringLiteral("Button"));
        target->setPos(300, 300);
        TZorvComponent *com = NewCom(QStringLiteral("Button"));
        com->setPos(10, 10);
        com->SetSize(QSizeF(100, 40));
        com->UpdateDefaultLinkArea();
        for (const QString &e : events)
            com->InteractiveEntries().Items(0)->CreateNewTarget(e, target->ID(), true);
        return com;
    }

    void Preview(TZorvComponent *com)
    {
        // Preview is set in the shared context and on the component itself. Tests that skip this
        // call exercise the editor's handling.
        Context.FIsPreview = true;
        com->SetIsPreview(true);
    }

    // The event types the run time was asked to start, in order.
    QStringList Started(TZorvComponent *com) const
    {
        // The manager records behaviours, not event names. Each recorded behaviour is looked up
        // among the events of the component's first entry, and a match gives the event type. Only
        // the first behaviour of an event is compared, which fits Clickable since it makes one for
        // each event type. Behaviours of other components match nothing and are left out, so an
        // empty list does not prove that nothing at all was started.
        QStringList out;
        for (const auto &s : Manager.Started) {
            for (int i = 0; i < com->InteractiveEntries().Items(0)->Data()->EventItems.Count(); ++i) {
                TInteractiveEvent *ev = com->InteractiveEntries().Items(0)->Data()->EventItems[i];
                if (ev->BehaviourItems.Count() > 0 && ev->BehaviourItems[0] == s.second)
                    out << ev->EventType;
            }
        }
        return out;
    }

    void Click(const QPointF &p, quint32 at, TMouseButton b = mbLeft)
    {
        // Press and release happen at the same tick, so the gap between two clicks is simply the
        // difference of their `at` values.
        Ticks = at;
        Dispatcher->Press(p, b, b == mbLeft ? TShiftState(ssLeft) : TShiftState(ssRight));
        Dispatcher->Release(p, b, {});
    }

    std::unique_ptr<QGraphicsScene> Scene;
    TZorvInputDispatcher *Dispatcher = nullptr;
    TRecordingInteractiveManager Manager;
    quint32 Ticks = 1000;
};

} // namespace

TEST_F(ComInput, ReleasesTwoHundredMillisecondsApartGiveClickThenClickAndDoubleClick)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
    Preview(com);
    Click(QPointF(50, 30), 1000);
    EXPECT_EQ(Started(com), QStringList{QStringLiteral("atClick")});
    // The second release still counts as a click of its own, and the double click comes after it.
    Click(QPointF(50, 30), 1200);
    EXPECT_EQ(Started(com),
              (QStringList{QStringLiteral("atClick"), QStringLiteral("atClick"), QStringLiteral("atDoubleClick")}));
}

TEST_F(ComInput, ReleasesTooCloseAreNoDoubleClickButArmTheNext)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
    Preview(com);
    Click(QPointF(50, 30), 1000);
    Click(QPointF(50, 30), 1100); // 100 ms: no double click
    EXPECT_EQ(Started(com).count(QStringLiteral("atDoubleClick")), 0);
    Click(QPointF(50, 30), 1300); // 200 ms after the second: one
    EXPECT_EQ(Started(com).count(QStringLiteral("atDoubleClick")), 1);
    EXPECT_EQ(Started(com).count(QStringLiteral("atClick")), 3);
}

TEST_F(ComInput, DoubleClickWindowBoundsAreExcluded)
{
    struct Case
    {
        quint32 Gap;
        bool Double;
    };
    // The gap must lie strictly between 150 and 400 ms: 151 and 399 count, 150 and 400 do not.
    for (const Case &c : {Case{150, false}, Case{151, true}, Case{399, true}, Case{400, false}}) {
        // The record still names behaviours of the component deleted at the end of the previous
        // round, so it is emptied before a new one is built.
        Manager.Started.clear();
        TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
        Preview(com);
        Click(QPointF(50, 30), 5000);
        Click(QPointF(50, 30), 5000 + c.Gap);
        EXPECT_EQ(Started(com).count(QStringLiteral("atDoubleClick")), c.Double ? 1 : 0) << c.Gap;
        delete com;
    }
}

TEST_F(ComInput, AReleaseOnANeverPressedComponentIsNoDoubleClick)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
    Preview(com);
    Ticks = 1000;
    // The releases go straight to the component, without the dispatcher and without a press. They
    // are 200 ms apart, inside the window, so only the missing press can keep the double click
    // from happening.
    com->MouseUp(mbLeft, {}, 50, 20);
    Ticks = 1200;
    com->MouseUp(mbLeft, {}, 50, 20);
    EXPECT_EQ(Started(com).count(QStringLiteral("atDoubleClick")), 0);
}

TEST_F(ComInput, LongPressOnMobileRunsFromTheTimerAndTheReleaseRunsNoClick)
{
    Context.FPlatform = MtMobile;
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atLongPress")});
    Preview(com);
    Ticks = 1000;
    Dispatcher->Press(QPointF(50, 30), mbLeft, ssLeft);
    QTimer *timer = com->InputState().LongPressTimer;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 800);
    Ticks = 1800;
    // No event loop runs in this test, so the real timer cannot fire. Calling its handler by hand
    // at 1800, 800 ms after the press, stands for it.
    com->DoLongPressTimer(); // what the timer runs
    Ticks = 1900;
    // The long press has already run for this press, so the release must add no click.
    Dispatcher->Release(QPointF(50, 30), mbLeft, {});
    EXPECT_EQ(Started(com), QStringList{QStringLiteral("atLongPress")});

    // with IsIgnoreLongPress the release clicks anyway
    com->InputState().IsIgnoreLongPress = true;
    Ticks = 3000;
    Dispatcher->Press(QPointF(50, 30), mbLeft, ssLeft);
    // This release comes 900 ms after the press, longer than the 800 ms of a long press, and the
    // timer's handler is not called this time.
    Ticks = 3900;
    Dispatcher->Release(QPointF(50, 30), mbLeft, {});
    EXPECT_EQ(Started(com).count(QStringLiteral("atClick")), 1);
}

TEST_F(ComInput, ShortPressOnMobileClicksAndStopsTheTimer)
{
    Context.FPlatform = MtMobile;
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
    Preview(com);
    Click(QPointF(50, 30), 1000);
    Click(QPointF(50, 30), 1200);
    EXPECT_EQ(Started(com), (QStringList{QStringLiteral("atClick"), QStringLiteral("atClick")})); // no double on mobile
    // A release before the 800 ms are over must stop the timer, or a long press would follow the
    // click.
    EXPECT_FALSE(com->InputState().LongPressTimer->isActive());
}

TEST_F(ComInput, RightClickOnDesktopRunsRightClickOnly)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atRightClick")});
    Preview(com);
    Click(QPointF(50, 30), 1000, mbRight);
    EXPECT_EQ(Started(com), QStringList{QStringLiteral("atRightClick")});
}

TEST_F(ComInput, ADoubleClickLinkLeavesTheClicksInteractionAlone)
{
    // Each event plays what is set for it: the clicks start the click's interaction, the double
    // click follows the link (and the page it leaves starts nothing more).
    TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atDoubleClick")});
    com->Links().Items(0)->SetTargetPageID(QStringLiteral("PAGE-2"));
    com->SetLinkEvent(AtDoubleClick);
    QStringList followed;
    com->OnTriggerLinkEvent = [&](TZorvComponent *, TZorvLink *link) { followed << link->TargetPageID(); };
    Preview(com);
    Click(QPointF(50, 30), 1000);
    // Longer than the 10 ms by which link calls are delayed, so a link wrongly followed by the
    // first click would show up here.
    Wait(30);
    EXPECT_EQ(Started(com), QStringList{QStringLiteral("atClick")});
    EXPECT_TRUE(followed.isEmpty());
    // the second release inside the window follows the link, 10 ms later
    Click(QPointF(50, 30), 1200);
    // Checked before any event loop runs: the link is scheduled by the release, not followed
    // inside it.
    EXPECT_TRUE(followed.isEmpty());
    Wait(40);
    EXPECT_EQ(followed, QStringList{QStringLiteral("PAGE-2")});
    // The second release adds its click but no atDoubleClick, although an interaction is set for
    // it: the link has taken that event over.
    EXPECT_EQ(Started(com), (QStringList{QStringLiteral("atClick"), QStringLiteral("atClick")}));
}

/** Delivers events until whatever a click scheduled 10 ms on has run: a call scheduled as
 *  late after the click runs after it. */
void SettleLinkCalls()
{
    bool done = false;
    CallByTimeOut(10, [&done] { done = true; });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
}

TEST_F(ComInput, ALinkOfAnotherEventLeavesEachEventsInteractionAlone)
{
    struct TCase
    {
        TPageLinkEventType Link;
        TMouseButton Button;
        const char *Started;
        bool Followed;
    };
    // A link replaces the interaction only when its event is the one that happens. A left click
    // with a link on AtRightClick starts atClick and follows nothing; with a link on AtClick it
    // follows the link and starts nothing. An empty Started means that no interaction is expected.
    for (const TCase &c : {TCase{AtRightClick, mbLeft, "atClick", false}, TCase{AtDoubleClick, mbRight, "atRightClick", false},
                           TCase{AtClick, mbRight, "atRightClick", false}, TCase{AtClick, mbLeft, "", true},
                           TCase{AtRightClick, mbRight, "", true}}) {
        // Puts the link event and the button into one number, so a failure names its row of the
        // table.
        SCOPED_TRACE(int(c.Link) * 10 + int(c.Button));
        // The component of the round before is not deleted and lies at the same place, so the
        // click has to reach the newest one.
        TZorvComponent *com = Clickable({QStringLiteral("atClick"), QStringLiteral("atRightClick")});
        com->Links().Items(0)->SetTargetPageID(QStringLiteral("PAGE-2"));
        com->SetLinkEvent(c.Link);
        bool followed = false;
        com->OnTriggerLinkEvent = [&](TZorvComponent *, TZorvLink *) { followed = true; };
        Preview(com);
        Click(QPointF(50, 30), 1000, c.Button);
        SettleLinkCalls();
        EXPECT_EQ(Started(com), *c.Started ? QStringList{QString::fromLatin1(c.Started)} : QStringList());
        EXPECT_EQ(followed, c.Followed);
        Manager.Started.clear();
    }
}

TEST_F(ComInput, ABackLinkIsFollowedAsALinkToAPage)
{
    TZorvComponent *com = Clickable({});
    // The back command is stored where a page ID would be, and the handler must receive it
    // unchanged.
    com->Links().Items(0)->SetTargetPageID(ZorvLinkCommandBack);
    QStringList followed;
    com->OnTriggerLinkEvent = [&](TZorvComponent *, TZorvLink *link) { followed << link->TargetPageID(); };
    Preview(com);
    Click(QPointF(50, 30), 1000);
    SettleLinkCalls();
    EXPECT_EQ(followed, QStringList{ZorvLinkCommandBack});
}

TEST_F(ComInput, NothingTriggersWhileContentPanelsLoad)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick")});
    Preview(com);
    // Set after preview is on, so the loading flag alone is what holds the click back.
    Context.FIsLoadingContentPanelData = true;
    Click(QPointF(50, 30), 1000);
    EXPECT_TRUE(Started(com).isEmpty());
}

TEST_F(ComInput, ABehaviourWithAMissingTargetDoesNotStart)
{
    TZorvComponent *com = Clickable({});
    // Clickable always points its behaviours at an existing target, so this one is added by hand
    // with an ID that no component has.
    com->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("NOT-ON-PAGE"), true);
    Preview(com);
    Click(QPointF(50, 30), 1000);
    // Looks at the manager's own record, which would show a start from any component.
    EXPECT_TRUE(Manager.Started.isEmpty());
}

TEST_F(ComInput, EnterFiresOnSingleLinkComponentsOnly)
{
    TZorvComponent *one = Clickable({QStringLiteral("atMouseEnter")});
    Preview(one);
    Dispatcher->Move(QPointF(50, 30), {});
    EXPECT_EQ(Started(one), QStringList{QStringLiteral("atMouseEnter")});
    EXPECT_EQ(Dispatcher->CapturedComponent(), one);

    Manager.Started.clear();
    // The first move left the component captured. Giving up the capture and moving to the far
    // corner ends that hover before the second component is tried.
    Dispatcher->ReleaseCapture();
    Dispatcher->Move(QPointF(390, 390), {});
    TZorvComponent *two = Clickable({QStringLiteral("atMouseEnter")});
    two->setPos(10, 100);
    // A new component already has one link, so this makes two, and the enter event must then start
    // nothing.
    two->____AddLink(QString(), nullptr);
    Preview(two);
    Dispatcher->Move(QPointF(50, 120), {});
    EXPECT_TRUE(Started(two).isEmpty());
}

TEST_F(ComInput, NestedPlainGroupChildrenLetClicksThroughInPreview)
{
    auto *outer = qobject_cast<TZorvGroupBase *>(NewCom(QStringLiteral("__group__")));
    auto *inner = qobject_cast<TZorvGroupBase *>(GlobalFactory().CreateComponent(QStringLiteral("__group__"), outer, -1));
    ASSERT_NE(inner, nullptr);
    TZorvComponent *deep = GlobalFactory().CreateComponent(QStringLiteral("Button"), inner, -1);
    TZorvComponent *top = NewCom(QStringLiteral("Button"));
    // New buttons come with an interactive entry. Both are emptied so that the two differ only in
    // nesting: one lies inside a group within a group, the other directly under the root.
    deep->InteractiveEntries().Clear();
    top->InteractiveEntries().Clear();
    deep->SetIsPreview(true);
    top->SetIsPreview(true);
    EXPECT_FALSE(deep->HitTest());
    EXPECT_TRUE(top->HitTest());
    // The same nested button can be hit again outside preview, so it stays selectable in the
    // editor.
    deep->SetIsPreview(false);
    EXPECT_TRUE(deep->HitTest());
}

TEST_F(ComInput, EditorPressSelectsAndHandsOnToTheSelectionFrame)
{
    TRecordingTarget frame, topLayer;
    // The dispatcher is given addresses of locals, which are gone when TearDown runs, so no input
    // may be sent once the test body has ended.
    Dispatcher->SelectionFrame = &frame;
    Dispatcher->TopLayer = &topLayer;
    QList<TZorvComponent *> selected;
    Dispatcher->SelectOnly = [&](TZorvComponent *c) { selected << c; };
    TZorvComponent *com = Clickable({});
    Dispatcher->Press(QPointF(50, 30), mbLeft, ssLeft);
    Dispatcher->Move(QPointF(60, 30), ssLeft);
    Dispatcher->Release(QPointF(60, 30), mbLeft, {});
    EXPECT_EQ(selected, QList<TZorvComponent *>{com});
    // The frame gets scene coordinates: 50,30 is the point pressed, while inside the component it
    // would be 40,20.
    EXPECT_EQ(frame.Calls, (QStringList{QStringLiteral("down 50,30"), QStringLiteral("move"), QStringLiteral("up")}));
    EXPECT_TRUE(topLayer.Calls.isEmpty());

    // a component outside the active group does not take the press
    Dispatcher->ActiveGroup = [] { return static_cast<TZorvGroupBase *>(nullptr); };
    frame.Calls.clear();
    // The frame itself also declines the press, so a call recorded below could only come from a
    // component that took it.
    Dispatcher->SelectionFrameHitAvailable = [](TShiftState) { return false; };
    Dispatcher->Press(QPointF(50, 30), mbLeft, ssLeft);
    EXPECT_TRUE(frame.Calls.isEmpty());
}

TEST_F(ComInput, PressOnNothingGoesToTheBackground)
{
    TRecordingTarget background;
    Dispatcher->Background = &background;
    Dispatcher->Press(QPointF(380, 5), mbLeft, ssLeft);
    Dispatcher->Release(QPointF(380, 5), mbLeft, {});
    EXPECT_EQ(background.Calls.size(), 2);
}

TEST_F(ComInput, AComponentFreedInItsHandlerIsSkippedAfterwards)
{
    TZorvComponent *com = Clickable({QStringLiteral("atClick")});
    Preview(com);
    // The handler asks for the component's deletion while its click is being dealt with. The
    // object goes only when an event loop runs, which is what the Wait below is for.
    com->OnTriggerExternalLinkEvent = [](TZorvComponent *c) { c->deleteLater(); };
    com->SetExternalURL(QStringLiteral("https://example.org"));
    Ticks = 1000;
    Dispatcher->Press(QPointF(50, 30), mbLeft, ssLeft);
    Dispatcher->Release(QPointF(50, 30), mbLeft, {});
    Wait(5);
    EXPECT_EQ(Dispatcher->CapturedComponent(), nullptr);
    // The pointer returns to where the component was. The dispatcher must no longer reach it
    // through a kept pointer, and getting to the end without a crash is the result.
    Dispatcher->Move(QPointF(51, 30), {});
    Dispatcher->Press(QPointF(51, 30), mbLeft, ssLeft);
    SUCCEED();
}

#include "ScriptedAlerts.h"

#include <foundation/HalvikSystemUtils.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

TEST(ExternalAddress, WebOpensAtOnceOtherAddressesOnlyWhenConfirmedAndNeverPrograms)
{
    QStringList opened;
    // Takes the place of the system's opener, so nothing is really launched and each address that
    // gets through is noted.
    const TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    zvtest::TScriptedAlerts alerts;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    EXPECT_TRUE(OpenExternalAddress(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_TRUE(alerts.Texts.isEmpty());

    // Declining must both return false and leave the address unopened; the count of two at the end
    // covers the second part.
    alerts.Answers = {arNo};
    EXPECT_FALSE(OpenExternalAddress(pdf));
    ASSERT_EQ(alerts.Texts.size(), 1);
    EXPECT_TRUE(alerts.Texts[0].contains(pdf)); // shown in full

    alerts.Answers = {arYes};
    EXPECT_TRUE(OpenExternalAddress(pdf));

    // A yes is ready, yet both programs are refused. The count of alerts stays at the two raised
    // for the document, so the refusal comes before the question.
    alerts.Answers = {arYes};
    EXPECT_FALSE(OpenExternalAddress(QStringLiteral("C:/Tools/setup.exe")));
    EXPECT_FALSE(OpenExternalAddress(QStringLiteral("file:///home/u/run.sh")));
    EXPECT_EQ(alerts.Texts.size(), 2); // programs are not even offered

    // The handler refers to a local list, so the previous one is restored before the ASSERT below
    // can leave the test.
    SetShellOpenHandler(previous);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QStringLiteral("https://example.org/a?b=1"));
    // The local path was turned into a URL, so only its end is compared with the path.
    EXPECT_TRUE(opened[1].endsWith(pdf));
}

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

TEST_F(ComInput, SceneMouseEventsGoThroughTheDispatcher)
{
    TRecordingTarget frame;
    Dispatcher->SelectionFrame = &frame;
    Clickable({});
    // Builds a real scene event and sends it to the scene, so the route from Qt to the dispatcher
    // is tested too. On release no button is held any more, so the set of pressed buttons is empty
    // although button() still names the one let go.
    auto send = [&](QEvent::Type type, const QPointF &p, Qt::MouseButton b) {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(p);
        e.setButton(b);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(b));
        QCoreApplication::sendEvent(Scene.get(), &e);
        return e.isAccepted();
    };
    send(QEvent::GraphicsSceneMousePress, QPointF(40, 20), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, QPointF(45, 20), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, QPointF(45, 20), Qt::LeftButton);
    EXPECT_EQ(frame.Calls, (QStringList{QStringLiteral("down 40,20"), QStringLiteral("move"), QStringLiteral("up")}));
    EXPECT_EQ(Scene->mouseGrabberItem(), nullptr); // no item took the mouse
}
