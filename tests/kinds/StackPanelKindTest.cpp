/*
 * Drives a stack panel through the editor and checks its panels, current index, saved page and
 * generated switch commands. NewStack places a stack and fills it, which leaves the last panel
 * current, and several expected values depend on that. Switch flattens the commands the stack
 * built into short strings, so a whole animation can be compared as one line. After a page load or
 * on entering the preview, the tests fetch the stack again from the root group before checking it.
 * The toolbar test works through real clicks and compares saved pages, so an undo step has to
 * restore the page as well as the panel count.
 */
#include "KindsPreview.h"

#include <controls/VaskControls.h>
#include <document/UZorvInteractiveData.h>
#include <editor/UComAssistToolbar.h>
#include <editor/UUndo.h>
#include <kinds/UZorvComScrollView.h>
#include <kinds/UZorvComStackPanel.h>

// The stack panel: its panels, the current one, the link-drag boxes and the
// switch commands it builds for the preview.
class StackPanelKind : public KindsPreviewFixture
{
protected:
    // A new stack already holds one panel, so NewStack(3) appends two and leaves index 2 current.
    // A count below the existing one removes nothing.
    TZorvStackPanel *NewStack(int APanels)
    {
        auto *s = qobject_cast<TZorvStackPanel *>(New(QStringLiteral("StackPanel"), QPointF(20, 20)));
        // A failed creation or a wrong type gives null from the cast. The loop then does not run
        // and the caller receives the null.
        while (s && s->ItemCount() < APanels)
            s->AppendItem();
        return s;
    }
    /** "command target-index param=value ..." of each target under "atFire" in entry 0, the listed params only. */
    static QStringList Switch(TZorvStackPanel *AStack, const QStringList &AParams)
    {
        QStringList out;
        // The stack keeps its generated commands in its first interactive entry. Without data or
        // without the event, the result is an empty list, which fails the comparison with any
        // expected line.
        TInteractiveData *data = AStack->InteractiveEntries().Items(0)->Data();
        TInteractiveEvent *ev = data ? data->GetEvent(QStringLiteral("atFire")) : nullptr;
        if (!ev)
            return out;
        const QList<TZorvComponent *> panels = AStack->GetPanelItems();
        for (int b = 0; b < ev->BehaviourItems.Count(); ++b)
            for (int t = 0; t < ev->BehaviourItems[b]->TargetItems.Count(); ++t) {
                TInteractiveTarget *target = ev->BehaviourItems[b]->TargetItems[t];
                // Commands name their target by component ID, while the expected strings use panel
                // positions. A target that is not a panel of this stack shows up as -1.
                int index = -1;
                for (int i = 0; i < panels.size(); ++i)
                    if (panels[i]->ID() == target->TargetID)
                        index = i;
                for (int c = 0; c < target->CommandItems.Count(); ++c) {
                    TInteractiveCommand *cmd = target->CommandItems[c];
                    QString line = QStringLiteral("%1 %2").arg(cmd->CmdName).arg(index);
                    for (const QString &p : AParams)
                        if (cmd->Params.Find(p))
                            line += QStringLiteral(" %1=%2").arg(p, cmd->GetValue(p).toString());
                    // The expected strings have no such suffix, so a target that stops running in
                    // sequence fails the comparison.
                    if (target->ExecMode != emSequence)
                        line += QStringLiteral(" (parallel)");
                    out << line;
                }
            }
        return out;
    }
};

// Follows one stack through appending, colouring, resizing, counting and removing. The steps build
// on each other: inserting one in the middle changes the current index and the panel list that
// later lines expect.
TEST_F(StackPanelKind, ANewStackPanelStartsWithOnePanelAndAppendsAtTheEnd)
{
    TZorvStackPanel *stack = NewStack(1);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->ItemCount(), 1);
    TZorvScrollView *first = stack->Item(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Caption(), QStringLiteral("Panel 1"));
    // A panel takes the full size of the stack, and the resize to 180 by 120 further down has to
    // reach it too.
    EXPECT_EQ(QSizeF(first->Width(), first->Height()), QSizeF(stack->Width(), stack->Height()));
    EXPECT_TRUE(first->IsIgnoreParentGroupEdit());
    EXPECT_FALSE(first->IsSupportSetAsSource());
    TZorvScrollView *second = stack->AppendItem();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Caption(), QStringLiteral("Panel 2"));
    // Appending also switches to the new panel, which is why the colour set below lands on the
    // second panel and not on the first.
    EXPECT_EQ(stack->GetItemIndex(), 1);
    EXPECT_EQ(stack->VisibleItem(), second);
    EXPECT_EQ(stack->GetChildTags(), (QStringList{QStringLiteral("Panel 1"), QStringLiteral("Panel 2")}));

    // Colour reaches only the current panel; the border colour every panel.
    stack->SetColor(0xFF112233);
    EXPECT_EQ(second->GetColor(), 0xFF112233u);
    EXPECT_NE(first->GetColor(), 0xFF112233u);
    stack->SetBorderColor(0xFF445566);
    EXPECT_EQ(first->BorderColor(), 0xFF445566u);
    EXPECT_EQ(second->BorderColor(), 0xFF445566u);
    stack->SetSize(QSizeF(180, 120));
    EXPECT_EQ(QSizeF(first->Width(), first->Height()), QSizeF(180, 120));

    // A lower count only lowers the counter; moves beyond it are refused.
    stack->AppendItem();
    stack->SetItemCount(2);
    // The counter now says 2 while three panels still exist. Index 2 is therefore out of reach for
    // MoveToIndex, which leaves index 1 current.
    EXPECT_EQ(stack->GetPanelItems().size(), 3);
    stack->SetItemIndex(1);
    stack->MoveToIndex(2);
    EXPECT_EQ(stack->GetItemIndex(), 1);

    // Removing takes the panel at the index given, and never leaves the stack empty.
    TZorvComponent *third = stack->Item(2);
    // Item(2) above still returned the third panel although the counter was 2, and the removal
    // here leaves the second and third in their old order.
    stack->RemoveItemByIndex(0);
    EXPECT_EQ(stack->GetPanelItems(), (QList<TZorvComponent *>{second, third}));
    stack->RemoveCurrentItem();
    // The first of the two calls leaves one panel. The second removes that one as well and gets a
    // replacement, so the size is 1 again and not 0.
    stack->RemoveCurrentItem();
    EXPECT_EQ(stack->GetPanelItems().size(), 1) << "a fresh panel takes the last one's place";
}

// Checks the layout of the boxes offered while a link is dragged, and that previewing a panel
// through them is temporary.
TEST_F(StackPanelKind, LinkDragBoxesWrapAtThePanelsWidth)
{
    TZorvStackPanel *stack = NewStack(3);
    stack->SetSize(QSizeF(100, 100));
    // Boxes are 24 wide with a gap and margin of 10. In a stack 100 wide the third would run from
    // 78 to 102, past the edge, so it starts a new row at y = 10 + 24 + 10 = 44.
    EXPECT_EQ(stack->ChildLaySniffRects(),
              (QList<QRectF>{QRectF(10, 10, 24, 24), QRectF(44, 10, 24, 24), QRectF(10, 44, 24, 24)}));
    // Over a box the panel shows; leaving the boxes brings back the one shown before.
    stack->SetItemIndex(2);
    stack->BeginWhenSnifferLinkTarget();
    stack->PreviewWithLinkDrag(0);
    EXPECT_EQ(stack->GetItemIndex(), 0);
    stack->StopPreviewWithLinkDrag();
    EXPECT_EQ(stack->GetItemIndex(), 2);
    stack->PreviewWithLinkDrag(1);
    // The drag ends here while box 1 is still previewed, without a stop call first. Ending must
    // bring back index 2 by itself.
    stack->EndWhenSnifferLinkTarget();
    EXPECT_EQ(stack->GetItemIndex(), 2);
}

// Builds the switch from panel 2 to panel 0 under each animation type. Value=0 shows a panel and
// Value=1 hides it. With a width of 150, a push moves the new panel from 150 to 0 and the old one
// from 0 to -150, whereas a slide moves just the new one.
TEST_F(StackPanelKind, EachAnimationBuildsItsCommandsInTheFirstEntry)
{
    const QStringList params = {QStringLiteral("Value"), QStringLiteral("MoveMode"), QStringLiteral("FromX"),
                                QStringLiteral("ToX"), QStringLiteral("AniInterpolation"),
                                QStringLiteral("ForceFromInitValue")};
    const struct
    {
        TStackPanelAniType Type;
        QStringList Expected;
    } cases[] = {
        {spaNone,
         {"Change Visibility 0 Value=0 AniInterpolation=0 ForceFromInitValue=false",
          "Change Visibility 2 Value=1 AniInterpolation=0 ForceFromInitValue=false"}},
        {spaPush,
         {"Move 0 MoveMode=1 FromX=150 ToX=0 AniInterpolation=1", "Move 2 MoveMode=1 FromX=0 ToX=-150 AniInterpolation=1"}},
        {spaSlide, {"Move 0 MoveMode=1 FromX=150 ToX=0 AniInterpolation=1"}},
        {spaFade,
         {"Change Visibility 0 Value=0 AniInterpolation=1 ForceFromInitValue=true",
          "Change Visibility 2 Value=1 AniInterpolation=1 ForceFromInitValue=true"}},
    };
    TZorvStackPanel *stack = NewStack(3);
    // The width set here is where the 150 and -150 in the expected Move commands come from.
    stack->SetSize(QSizeF(150, 100));
    for (const auto &c : cases) {
        stack->SetAniType(c.Type);
        // Outside the preview this builds commands without changing the current panel. Index 2 is
        // still the one being left in the next round, so the cases do not affect each other.
        stack->SetCurrentCmdParamValue(0);
        EXPECT_EQ(Switch(stack, params).join(QStringLiteral(" | ")).toStdString(), c.Expected.join(QStringLiteral(" | ")).toStdString()) << int(c.Type);
    }
    // Nothing but the shown panel for a switch to itself; an index outside the panels builds nothing.
    stack->SetAniType(spaPush);
    stack->SetCurrentCmdParamValue(2);
    // A switch from 2 to 2 ignores the push animation: one visibility command, with no movement
    // and no interpolation.
    EXPECT_EQ(Switch(stack, params).join(QStringLiteral(" | ")).toStdString(), "Change Visibility 2 Value=0 AniInterpolation=0 ForceFromInitValue=false");
    stack->SetCurrentCmdParamValue(7);
    // The text is the same as before because index 7 leaves the commands of the previous call in
    // place.
    EXPECT_EQ(Switch(stack, params).join(QStringLiteral(" | ")).toStdString(), "Change Visibility 2 Value=0 AniInterpolation=0 ForceFromInitValue=false");
}

// Saves with index 0 current and expects index 2 after loading: the current index does not survive
// a round trip, while the animation type does.
TEST_F(StackPanelKind, AfterLoadingTheLastPanelIsCurrentAndTheAnimationReads)
{
    TZorvStackPanel *stack = NewStack(3);
    stack->SetAniType(spaFade);
    stack->SetItemIndex(0);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    // Fetched from the root group, so the checks below look at the stack that was read and not at
    // the one that was saved.
    auto *read = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->Items().first());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ItemCount(), 3);
    EXPECT_EQ(read->GetItemIndex(), 2);
    EXPECT_EQ(read->AniType(), spaFade);
    EXPECT_EQ(read->Item(2)->Caption(), QStringLiteral("Panel 3"));
    // An unknown name reads as no animation.
    LoadWith(QStringLiteral("<control controlID=\"s\" controlTypeID=\"StackPanel\" x=\"0\" y=\"0\" w=\"100\" h=\"80\">"
                            "<controlProperties aniType=\"spaSpin\"/></control>"));
    auto *odd = qobject_cast<TZorvStackPanel *>(Com(QStringLiteral("s")));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->AniType(), spaNone);
}

// Covers both ends of a preview switch: the stacking order when it starts and the panel positions
// when the preview is over.
TEST_F(StackPanelKind, ASwitchInPreviewPutsTheNewPanelOnTopAndLeavingRestoresPanels)
{
    TZorvStackPanel *stack = NewStack(2);
    stack->SetAniType(spaPush);
    TRecordingRunTime runTime;
    EnterPreview();
    stack = qobject_cast<TZorvStackPanel *>(Worker->RootGroup()->Items().first());
    ASSERT_TRUE(stack);
    int changes = 0;
    // The callback refers to a local counter, so it must be cleared before the test ends, as is
    // done below.
    stack->OnPreviewItemIndexChange = [&changes](TZorvStackPanel *) { ++changes; };
    stack->SetCurrentCmdParamValue(0);
    // The value alone selects the target panel, and this call carries the switch out. It must
    // raise the change callback exactly once.
    stack->doBeforeInteractionStart();
    EXPECT_EQ(stack->GetItemIndex(), 0);
    EXPECT_EQ(changes, 1);
    // Siblings with equal z values are drawn in their order, which would put panel 1 on top. The
    // new panel needs a higher z to cover the old one.
    EXPECT_GT(stack->Item(0)->zValue(), stack->Item(1)->zValue());
    // What a push leaves behind, put back when the preview ends.
    stack->Item(1)->SetPoisition(-150, 0);
    stack->Item(1)->setVisible(false);
    stack->OnPreviewItemIndexChange = nullptr;
    TZorvScrollView *moved = stack->Item(1);
    Worker->SetIsPreview(false);
    // The preview flags are taken off by hand here, so the restored panel can be checked before
    // LeavePreview runs.
    Worker->RootGroup()->SetIsPreviewTree(false);
    EXPECT_EQ(moved->X(), 0.f);
    EXPECT_TRUE(moved->isVisible());
    LeavePreview();
}

// The quick-action toolbar adds, deletes, recolours and orders panels: each add
// and delete is one step that undoes and redoes against the saved page.
TEST_F(StackPanelKind, ToolbarAddAndDeleteAreOneStepEachAgainstTheSavedPage)
{
    TZorvStackPanel *stack = NewStack(1);
    ASSERT_TRUE(stack);
    Worker->show();
    Worker->ActiveGroup()->SelOneItem(stack);
    TAssistToolbar &bar = AssistToolbar(*Worker);
    bar.Refresh();
    const auto click = [&](TZorvComAssistActionKind AKind) {
        // A failed assertion inside the lambda leaves just the lambda, and the test itself goes
        // on. The action kind in the message tells which click went wrong.
        auto *b = qobject_cast<TVaskSpeedButton *>(bar.ItemControl(AKind));
        ASSERT_TRUE(b && !b->isHidden()) << int(AKind);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    };
    // The texts saved with one and with two panels are the reference for every undo and redo
    // below. An undo that restores the count but leaves something else behind in the page still
    // fails.
    const QString one = Saved();
    click(asAdd);
    ASSERT_EQ(stack->ItemCount(), 2);
    EXPECT_EQ(stack->GetItemIndex(), 1);
    const QString two = Saved();
    EXPECT_NE(two, one);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(one));
    EXPECT_EQ(stack->ItemCount(), 1);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Comparable(Saved()), Comparable(two));
    EXPECT_EQ(stack->ItemCount(), 2);
    EXPECT_TRUE(stack->Item(1)->IsIgnoreParentGroupEdit()) << "a panel brought back is prepared again";

    // Deleting the current (second) panel, then the only one: that one's replacement joins its step.
    click(asDelete);
    EXPECT_EQ(Comparable(Saved()), Comparable(one));
    const QString firstID = stack->Item(0)->ID();
    click(asDelete);
    ASSERT_EQ(stack->ItemCount(), 1);
    // The replacement is a different panel with its own ID, so the count alone would not show that
    // the delete happened.
    EXPECT_NE(stack->Item(0)->ID(), firstID);
    // Two deletes need two undos: the first brings back the original single panel, the second the
    // pair. If the replacement were a step of its own, this undo would not reach the one-panel
    // page.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(one));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Comparable(Saved()), Comparable(two));
    EXPECT_EQ(stack->ItemCount(), 2);
    Worker->UndoManager()->Redo();
    Worker->UndoManager()->Redo();
    EXPECT_EQ(stack->ItemCount(), 1);
    EXPECT_NE(stack->Item(0)->ID(), firstID);
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Undo();
    ASSERT_EQ(stack->ItemCount(), 2);

    // Recolouring reaches the shown panel as one step; up and down reorder it.
    stack->SetItemIndex(0);
    // Taken after the last undo, because the deletes and redos above have replaced panels in the
    // meantime.
    TZorvComponent *shown = stack->Item(0);
    Worker->ActiveGroup()->SelOneItem(stack);
    bar.RunAction(asColor, int(0xFF204080));
    EXPECT_EQ(shown->GetColor(), 0xFF204080u);
    Worker->UndoManager()->Undo();
    EXPECT_NE(shown->GetColor(), 0xFF204080u);
    Worker->ActiveGroup()->SelOneItem(stack); // the undo selected the panel it recoloured
    bar.Refresh();
    click(asUp);
    // Up means a higher index: the panel goes from 0 to 1, and the current index follows it. Down
    // reverses that.
    EXPECT_EQ(stack->Item(1), shown);
    EXPECT_EQ(stack->GetItemIndex(), 1);
    click(asDown);
    EXPECT_EQ(stack->Item(0), shown);
    Worker->hide();
}

// A relation component names the panels: one per page link, captioned with its title.
TEST_F(StackPanelKind, ARelationComponentGivesOnePanelPerLinkWithItsTitle)
{
    TZorvStackPanel *stack = NewStack(1);
    ASSERT_TRUE(stack);
    TZorvComponent *bar = New(QStringLiteral("Button"), QPointF(400, 20));
    ASSERT_TRUE(bar);
    // Tops the links up to three whatever number the button starts with. The assertion below
    // catches a button that starts with more.
    while (bar->Links().Count() < 3)
        bar->____AddLink(QString(), nullptr);
    ASSERT_EQ(bar->Links().Count(), 3);
    bar->Links().Items(0)->Title = QStringLiteral("Home");
    bar->Links().Items(1)->Title = QStringLiteral("News");
    bar->Links().Items(2)->Title = QStringLiteral("About");
    // Set after the titles, so this shows that the titles are read when the relation is made, not
    // that later changes are followed.
    stack->SetRelationCom(bar);
    EXPECT_EQ(stack->RelationCom(), bar);
    EXPECT_EQ(stack->GetChildTags(), (QStringList{QStringLiteral("Home"), QStringLiteral("News"), QStringLiteral("About")}));
}
