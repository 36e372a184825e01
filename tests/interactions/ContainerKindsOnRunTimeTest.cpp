// The stacked containers' switches run to their end on the interaction run
// time's manual clock: a push leaves the new panel at 0 and the old one at
// minus its width, a second switch ends the first, leaving preview puts the
// panels back. "Scroll Position" scrolls a scroll view's preview layer.

#include "InteractionTestSupport.h"

#include <kinds/UZorvComContentPanel.h>
#include <kinds/UZorvComImageCarousel.h>
#include <kinds/UZorvComScrollView.h>
#include <kinds/UZorvComStackPanel.h>
#include <kinds/ZvKindsRegistration.h>

using namespace itest;

namespace {

// Uses real containers from the kinds library in place of the test doubles, while the buttons stay
// test boxes. Time passes only through Clock->Advance, so a test can stop in the middle of a
// switch.
class ContainerKindsOnRunTimeTest : public InteractionFixture
{
protected:
    void SetUp() override
    {
        // The kinds have to be registered before a test asks the page for one by name, such as
        // "StackPanel".
        InteractionFixture::SetUp();
        ZvRegisterKinds();
    }
    /** A button whose click sends "Switch Stack Panel" to AIndex of ATarget. */
    TTestBox *SwitchButton(const QString &AID, TZorvComponent *ATarget, int AIndex)
    {
        TTestBox *button = Box(AID, QRectF(0, 600, 60, 30));
        // AniInterpolation 0 makes the command itself a direct change. The push is still animated,
        // because the container moves its panels on the clock once it has the new index.
        AddCommand(AddTarget(Behaviour(button), ATarget, emSequence), QStringLiteral("Switch Stack Panel"),
                   {{"SelecedIndex", AIndex}, {"AniInterpolation", 0}}); // as the target declares it
        return button;
    }
    void Preview(bool AValue)
    {
        // The flag is set before the tree is told, so a component that reads it while the tree
        // changes over sees the new value.
        Context.FIsPreview = AValue;
        Page->SetIsPreviewTree(AValue);
    }
};

} // namespace

TEST_F(ContainerKindsOnRunTimeTest, APushEndsWithTheNewPanelInPlaceAndTheOldOneOut)
{
    auto *stack = qobject_cast<TZorvStackPanel *>(
        Page->CreateNewCom(QStringLiteral("StackPanel"), QPointF(0, 0), false, QString()));
    ASSERT_TRUE(stack);
    stack->SetSize(QSizeF(150, 100));
    stack->AppendItem();
    stack->AppendItem();
    // Two appended panels and the index 2 show that the stack comes with one panel and that
    // appending selects the new one.
    ASSERT_EQ(stack->GetItemIndex(), 2);
    stack->SetAniType(spaPush);
    TTestBox *toFirst = SwitchButton(QStringLiteral("first"), stack, 0);
    TTestBox *toSecond = SwitchButton(QStringLiteral("second"), stack, 1);
    TTestBox *toItself = SwitchButton(QStringLiteral("itself"), stack, 1);
    // Entered once the panels and commands are in place; leaving it at the end is what resets the
    // positions.
    Preview(true);

    Fire(toFirst);
    // Stops within the switch: the new panel is still to the right of 0 and the old one already to
    // the left.
    Clock->Advance(100);
    EXPECT_TRUE(Manager->IsRunning());
    EXPECT_GT(stack->Item(0)->X(), 0.f) << "half way in";
    EXPECT_LT(stack->Item(2)->X(), 0.f) << "half way out";
    // Well past the end, so the exact length of the switch does not matter.
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(stack->GetItemIndex(), 0);
    EXPECT_EQ(stack->Item(0)->X(), 0.f);
    // Minus the width set above, 150.
    EXPECT_EQ(stack->Item(2)->X(), -150.f);

    // A second click while the switch runs is refused by the run time (the stack panel is busy):
    // the first runs to its end.
    stack->Item(1)->SetX(0);
    Fire(toSecond);
    Clock->Advance(50);
    ASSERT_TRUE(Manager->IsRunning());
    Fire(toFirst);
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(stack->GetItemIndex(), 1);
    EXPECT_EQ(stack->Item(1)->X(), 0.f);
    EXPECT_EQ(stack->Item(0)->X(), -150.f);

    // A switch reaching the stack panel itself while its own runs ends that one first, then runs.
    Finishes.clear();
    // Cleared above, so that a finish noted by an earlier switch cannot pass for this one.
    Fire(toFirst);
    Clock->Advance(50);
    ASSERT_TRUE(Manager->IsRunning());
    // Goes to the stack directly, since a click would be refused as above. Setting the value ends
    // the switch to panel 0, and StartInteraction then runs the one to panel 2.
    stack->SetCurrentCmdParamValue(2);
    EXPECT_TRUE(Finishes.contains(true)) << "the running switch was ended";
    stack->StartInteraction(QStringLiteral("atFire"), stack->InteractiveEntries().Items(0), nullptr);
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(stack->GetItemIndex(), 2);
    EXPECT_EQ(stack->Item(2)->X(), 0.f);

    // A switch to the shown panel does nothing.
    Finishes.clear();
    stack->SetItemIndex(1);
    stack->Item(1)->SetX(0);
    // Noted before the click, as the earlier switches left these panels in places that are of no
    // interest here; they just must not move.
    const float others[] = {stack->Item(0)->X(), stack->Item(2)->X()};
    Fire(toItself);
    Clock->Advance(1000);
    EXPECT_EQ(stack->GetItemIndex(), 1);
    EXPECT_EQ(stack->Item(1)->X(), 0.f);
    EXPECT_EQ(stack->Item(0)->X(), others[0]);
    EXPECT_EQ(stack->Item(2)->X(), others[1]);

    Preview(false);
    // Panels pushed out by a switch are back at 0 and visible, so that the design shows them as
    // before the preview.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stack->Item(i)->X(), 0.f) << i;
        EXPECT_TRUE(stack->Item(i)->isVisible()) << i;
    }
}

TEST_F(ContainerKindsOnRunTimeTest, AContentPanelSwitchPushesOutTheAreaShownBefore)
{
    auto *panel = qobject_cast<TZorvContentPanel *>(
        Page->CreateNewCom(QStringLiteral("ContentPanel"), QPointF(0, 0), false, QString()));
    ASSERT_TRUE(panel);
    panel->SetSize(QSizeF(200, 100));
    panel->AddItem();
    panel->AddItem();
    // Makes area 0 the one that leaves, whichever area adding has selected.
    panel->SetSelectedIndex(0);
    panel->SetAniType(spaPush);
    TTestBox *toLast = SwitchButton(QStringLiteral("last"), panel, 2);
    Preview(true);
    Fire(toLast);
    // Far enough for area 0 to have moved, but before the end. Area 1 lies between the two indexes
    // and must not pass through.
    Clock->Advance(100);
    EXPECT_LT(panel->Area(0)->X(), 0.f) << "area 0, shown before, leaves";
    EXPECT_EQ(panel->Area(1)->X(), 0.f) << "area 1 is not part of the switch";
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(panel->SelectedIndex(), 2);
    EXPECT_EQ(panel->Area(2)->X(), 0.f);
    EXPECT_TRUE(panel->Area(2)->IsShow());
    EXPECT_FALSE(panel->Area(0)->IsShow()) << "only the shown area stays visible";
    EXPECT_FALSE(panel->Area(1)->IsShow());
    // The panel is free for the next switch once this one has ended.
    EXPECT_TRUE(panel->CanSwitch());
    Preview(false);
    EXPECT_TRUE(panel->Area(0)->IsShow());
    EXPECT_EQ(panel->Area(0)->X(), 0.f);
}

TEST_F(ContainerKindsOnRunTimeTest, ACarouselSwitchEndsWithTheNewImageShownAndTheOldPushedOut)
{
    auto *carousel = qobject_cast<TZorvImageCarousel *>(
        Page->CreateNewCom(QStringLiteral("ImageCarousel"), QPointF(0, 0), false, QString()));
    ASSERT_TRUE(carousel);
    carousel->SetSize(QSizeF(200, 100));
    for (int i = 0; i < 3; ++i)
        carousel->AddItem();
    carousel->SetSelectedIndex(0);
    carousel->SetAniType(spaPush);
    // The auto-play timer on a clock of its own that never runs here.
    int scheduled = 0;
    // Counts the requests and drops the callback, so auto-play cannot start a switch of its own.
    // It must be in place before the preview, which makes the first request.
    carousel->SetScheduler([&](int, std::function<void()>) { ++scheduled; });
    Preview(true);
    EXPECT_EQ(scheduled, 1) << "auto-play starts with the preview";
    const QList<TZorvImageBackground *> images = carousel->Images();
    carousel->SkipByUser(2);
    // Refused from the moment the switch starts, before any time has passed.
    EXPECT_FALSE(carousel->CanSkip());
    Clock->Advance(100);
    EXPECT_LT(images[0]->X(), 0.f) << "image 0, shown before, leaves";
    EXPECT_GT(images[2]->X(), 0.f) << "image 2 comes in from the right";
    EXPECT_FALSE(images[1]->IsShow()) << "image 1 is not part of the switch";
    Clock->Advance(1000);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(carousel->SelectedIndex(), 2);
    EXPECT_EQ(images[2]->X(), 0.f);
    EXPECT_TRUE(images[2]->IsShow());
    EXPECT_FALSE(images[0]->IsShow()) << "only the shown image stays visible";
    EXPECT_TRUE(carousel->CanSkip());
    // One request came with the preview and one with the end of the switch. A request at its start
    // as well would make three.
    EXPECT_EQ(scheduled, 2) << "the interval counts again from the end of the switch";
    Preview(false);
    EXPECT_FALSE(carousel->IsTimerEnabled());
    EXPECT_EQ(images[0]->X(), 0.f) << "the picture pushed out is back in place";
}

TEST_F(ContainerKindsOnRunTimeTest, ScrollPositionScrollsTheViewsPreviewLayer)
{
    auto *view = qobject_cast<TZorvScrollView *>(
        Page->CreateNewCom(QStringLiteral("ScrollView"), QPointF(0, 0), false, QString()));
    ASSERT_TRUE(view);
    view->SetSize(QSizeF(100, 100));
    ASSERT_TRUE(view->ContentLayer());
    // The content is 300 high in a view of 100, so the bottom is at 300 - 100 = 200.
    view->ContentLayer()->SetSize(QSizeF(100, 300));
    TTestBox *button = Box(QStringLiteral("down"), QRectF(0, 600, 60, 30));
    AddCommand(AddTarget(Behaviour(button), view, emSequence), QStringLiteral("Scroll Position"),
               {{"ScrollTo", int(spBottom)}});
    Preview(true);
    // Looked up after the preview has begun, as this is the layer that scrolls in it.
    ASSERT_TRUE(view->ScrollLay());
    Fire(button);
    Clock->Advance(1000);
    EXPECT_EQ(view->GetVertPosition(), 200.f);
    EXPECT_EQ(view->ScrollLay()->GetVPosition(), 200.f);
    // The scroll position grows downwards while the content moves up, hence the opposite sign.
    EXPECT_EQ(view->ContentLayer()->Y(), -200.f);
    Preview(false);
}
