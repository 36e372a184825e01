// The right-hand property panel on a real page worker: what a selection shows,
// the tabs and what they remember, the interaction entry it opens, the lock.
#include "PropertyPanelsTestSupport.h"

#include "TestSupport.h"

#include <controls/VaskTabButtons.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvInteractiveData.h>
#include <editor/UZorvLockLayers.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyControl.h>
#include <controls/VaskSmallControls.h>

#include <QCheckBox>

namespace {

using pagexml::Control;

// Places a property panel on the fixture's form and connects it to the real worker and the
// recorded change events. The panel reads and writes application-wide settings, so these are saved
// before each test and restored after it.
class PropPanelContainer : public PropertyPanelFixture
{
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        TPropertiesPanelData *o = GetAppOption()->Properties();
        // TearDown reads these back by position, so the order here and there must stay the same.
        FSaved = {o->IsShowComProperties, o->IsExpandLinkPanel, o->IsExpandInteractivePanel};
        FSavedType = CurrentProjectType;
        FSavedMode = GetAppOption()->Worker()->MultiComAdjustBoundMode;
        FSavedLock = GetAppOption()->Worker()->IsProportionLocked;
        Box = new TZorvPropPanelContainer(&Form);
        Box->SetPageWorker(Worker.get());
        Box->SetOnPropertyValueChangeEvents(Wire());
        Box->setGeometry(0, 0, 270, 700);
        Box->show();
        // Every test starts with a page that can be edited; those about the lock send the opposite
        // themselves.
        Send(true);
    }
    void TearDown() override
    {
        // The panel goes first, while the worker it was given still exists and before the settings
        // it uses are put back.
        delete Box;
        CurrentProjectType = FSavedType;
        GetAppOption()->Worker()->MultiComAdjustBoundMode = FSavedMode;
        GetAppOption()->Worker()->IsProportionLocked = FSavedLock;
        TPropertiesPanelData *o = GetAppOption()->Properties();
        o->IsShowComProperties = FSaved[0];
        o->IsExpandLinkPanel = FSaved[1];
        o->IsExpandInteractivePanel = FSaved[2];
        PropertyPanelFixture::TearDown();
    }
    // Announces the page's lock state through the message manager and never touches the panel
    // directly. The tests look at the lock layer right after it, so delivery has to be immediate.
    static void Send(bool AIsCanEdit)
    {
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TZorvPageLockedMessage>(AIsCanEdit));
    }
    // Index 0 is the properties tab, 1 the interactions tab.
    void ClickTab(int AIndex) { QTest::mouseClick(Box->SwitchBar()->Items()[AIndex], Qt::LeftButton); }
    /** A click where the user points: whatever lies on top there gets it. */
    void ClickAt(QWidget *ATarget)
    {
        // The point lies 6 from the target's left edge, where a check box has its indicator.
        // childAt() finds the topmost visible child there, so a layer above the target receives
        // the click in its place. The ASSERT leaves only this helper, not the test that called it.
        const QPoint p = ATarget->mapTo(Box, QPoint(6, ATarget->height() / 2));
        QWidget *hit = Box->childAt(p);
        ASSERT_TRUE(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(Box, p));
    }

    TZorvPropPanelContainer *Box = nullptr;

private:
    QList<bool> FSaved;
    TZorvProjectType FSavedType = ptPersonalProject;
    TMultiComAdjustBoundMode FSavedMode = csmPerCom;
    bool FSavedLock = false;
};

TEST_F(PropPanelContainer, ASelectionFillsTheTabAndAnEmptyOneChangesNothing)
{
    // The captions below are compared as English text, so the language is set before the panel is
    // filled and switched later in the test.
    TScopedLanguage english;
    LoadWith(Control("A", "Button", 0, 30, 40));
    EXPECT_FALSE(Box->LayoutProp()->isVisible()) << "nothing shown before a selection";
    Box->LoadComProperties(Page, {Com("A")});
    EXPECT_TRUE(Box->LayoutProp()->isVisible());
    EXPECT_FALSE(Box->LayoutInteraction()->isVisible());
    EXPECT_EQ(Box->SwitchBar()->Items()[0]->Text(), "Properties");
    EXPECT_EQ(Box->SwitchBar()->Items()[1]->Text(), "Interactions");
    EXPECT_EQ(Box->PageLinkAccordionItem->Title(), "Page link");
    EXPECT_EQ(Box->PositionPanel()->Builder()->ComList(), QList<TZorvComponent *>{Com("A")});
    EXPECT_TRUE(Box->LayoutPanel()->Spd_BringtoFront->isEnabled() == false) << "the only component is on top";
    zvtest::SaveShot(Box->grab(), "prop_panel_container.png");
    // An empty list does not count as a new selection: the layout, the current components and the
    // builder's list all still hold A.
    Box->LoadComProperties(Page, {});
    EXPECT_TRUE(Box->LayoutProp()->isVisible());
    EXPECT_EQ(Box->CurrentComs(), QList<TZorvComponent *>{Com("A")});
    EXPECT_EQ(Box->CommonPropPanel()->Builder()->ComList(), QList<TZorvComponent *>{Com("A")});
    // The tabs and sections follow a language switch.
    ASSERT_TRUE(english.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(Box->SwitchBar()->Items()[1]->Text(), QString::fromUtf8("交互"));
    EXPECT_EQ(Box->ComInteractionAccordionItem->Title(), QString::fromUtf8("组件交互"));
    // The language switch relabels the tabs without changing which one is chosen.
    EXPECT_EQ(Box->SwitchBar()->SelectedIndex(), 0);
}

// The fixed part grows by 62, from 110 to 172, when the two text rows are shown. A selection that
// mixes text with another component counts as one without text.
TEST_F(PropPanelContainer, TheTextRowsAndTheFixedPartFollowTheSelection)
{
    LoadWith(QString());
    auto *text = new TTextCom(Worker->RootGroup());
    auto *other = new TGapCom(Worker->RootGroup());
    struct TCase
    {
        QList<TZorvComponent *> Coms;
        int Height;
    };
    // The text component comes first and last, so both hiding the rows and bringing them back are
    // covered.
    const TCase cases[] = {{{text}, 172}, {{text, other}, 110}, {{other}, 110}, {{text}, 172}};
    for (const TCase &c : cases) {
        Box->LoadComProperties(Page, c.Coms);
        EXPECT_EQ(Box->FixedPartHeight(), c.Height);
        EXPECT_EQ(Box->TextFontNamePanel()->isVisible(), c.Height == 172);
        EXPECT_EQ(Box->TextPanel2()->isVisible(), c.Height == 172);
    }
}

// IsShowComProperties is the memory for the tab: a click on a tab writes it and the next
// LoadComProperties() opens the tab it names.
TEST_F(PropPanelContainer, TheChosenTabIsRememberedAndTwoComponentsShowNoInteractions)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10));
    Com("A")->InteractiveEntries().Add();
    GetAppOption()->Properties()->IsShowComProperties = true;
    Box->LoadComProperties(Page, {Com("A")});
    ClickTab(1);
    EXPECT_FALSE(GetAppOption()->Properties()->IsShowComProperties);
    EXPECT_FALSE(Box->LayoutProp()->isVisible());
    EXPECT_TRUE(Box->LayoutInteraction()->isVisible());
    // The next selection opens on the interactions; two components show neither layout.
    Box->LoadComProperties(Page, {Com("A"), Com("B")});
    // The tab stays chosen although its layout is hidden, so the next single component opens on
    // the interactions again.
    EXPECT_EQ(Box->SwitchBar()->SelectedIndex(), 1);
    EXPECT_FALSE(Box->LayoutProp()->isVisible());
    EXPECT_FALSE(Box->LayoutInteraction()->isVisible());
    // A component read without entries shows the empty section of a new one (its first pick
    // makes the entry) and nothing is made by looking; one that cannot carry interactions has
    // nothing to show there.
    auto *bare = new TGapCom(Worker->RootGroup());
    // Emptied explicitly, so that the count of 0 below shows that loading the component added no
    // entry.
    bare->InteractiveEntries().Clear();
    // A component that cannot be a source would hide the section for that reason, and the check
    // below would test something else.
    ASSERT_TRUE(bare->IsSupportSetAsSource());
    Box->LoadComProperties(Page, {bare});
    EXPECT_TRUE(Box->LayoutInteraction()->isVisible());
    EXPECT_EQ(bare->InteractiveEntries().Count(), 0);
    // A is shown once with its interactions, so that their absence after the flag is cleared is
    // due to the flag alone.
    Box->LoadComProperties(Page, {Com("A")});
    EXPECT_TRUE(Box->LayoutInteraction()->isVisible());
    Com("A")->SetIsSupportSetAsSource(false);
    Box->LoadComProperties(Page, {Com("A")});
    EXPECT_FALSE(Box->LayoutInteraction()->isVisible());
    Com("A")->SetIsSupportSetAsSource(true);
    ClickTab(0);
    EXPECT_TRUE(GetAppOption()->Properties()->IsShowComProperties);
    EXPECT_TRUE(Box->LayoutProp()->isVisible());
}

// The entry index is remembered on the component and can outlive the entries it counted. An index
// outside 0 to n - 1 falls back to 0; a valid one is kept.
TEST_F(PropPanelContainer, AStaleEntryIndexOpensTheFirstEntry)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvComponent *a = Com("A");
    // One entry per link, as a component holds them: the list shows a row for each.
    a->InteractiveEntries().Add();
    a->InteractiveEntries().Add();
    while (a->Links().Count() < a->InteractiveEntries().Count())
        a->Links().Add();
    // At least 2 after the two additions, so the valid index n - 1 differs from the fallback 0 and
    // the two outcomes can be told apart.
    const int n = a->InteractiveEntries().Count();
    // With n = 2 the values are -1, 2, 7 and 1: the first three open entry 0, the last opens entry
    // 1.
    for (int remembered : {-1, n, n + 5, n - 1}) {
        SCOPED_TRACE(remembered);
        a->LastInteractiveRec.EntryIndex = remembered;
        Box->LoadComProperties(Page, {a});
        EXPECT_EQ(Box->CurrentEntryIndex(), remembered == n - 1 ? n - 1 : 0);
    }
}

// The remembered command must be in the command list of the remembered target. Otherwise the
// command alone is dropped and the target stays.
TEST_F(PropPanelContainer, ARememberedCommandStaysOnlyWhenItsTargetListsIt)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10) +
             Control("C", "Button", 2, 200, 10));
    TZorvComponent *a = Com("A");
    // The component may already have an entry from loading; a second one is not needed, since
    // index 0 is the one remembered below.
    TInteractiveEntry *entry =
        a->InteractiveEntries().Count() > 0 ? a->InteractiveEntries().Items(0) : a->InteractiveEntries().Add();
    entry->CreateNewTarget("atClick", "B", true);
    entry->CreateNewTarget("atClick", "C", true);
    TInteractiveTarget *toB = entry->FindTarget("atClick", "B");
    TInteractiveTarget *toC = entry->FindTarget("atClick", "C");
    TInteractiveCommand *onB = toB->CommandItems.Add();
    TInteractiveCommand *onC = toC->CommandItems.Add();
    // Opens the interactions tab on the next load, the one that uses the remembered target and
    // command.
    GetAppOption()->Properties()->IsShowComProperties = false;
    struct TCase
    {
        TInteractiveCommand *Remembered;
        TInteractiveCommand *Expected;
    };
    // onC belongs to the target C while B's target is remembered, so it comes back as null.
    for (const TCase &c : {TCase{onB, onB}, TCase{onC, nullptr}}) {
        // The whole record is written again in each round, because loading the panel may change
        // it, as it does when it drops a command.
        a->LastInteractiveRec.EntryIndex = 0;
        a->LastInteractiveRec.Event = entry->Data()->GetEvent("atClick");
        a->LastInteractiveRec.Target = toB;
        a->LastInteractiveRec.Command = c.Remembered;
        // B is loaded in between, so that A arrives as a change of selection.
        Box->LoadComProperties(Page, {Com("B")});
        Box->LoadComProperties(Page, {a});
        EXPECT_EQ(a->LastInteractiveRec.Target.get(), toB);
        EXPECT_EQ(a->LastInteractiveRec.Command.get(), c.Expected);
    }
}

// Covers the deletion of a selected component while the panel still shows it: the builders let go
// of their lists first, then the component is freed.
TEST_F(PropPanelContainer, AFreedSelectedComponentIsSkipped)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10));
    Box->LoadComProperties(Page, {Com("A"), Com("B")});
    TZorvComponent *a = Com("A");
    // The builders' lists hold plain pointers, so they have to be emptied before B is freed.
    // CurrentComs() needs no such call and gives just A afterwards.
    Box->ClearBuilderComListAfterSelComsDelete();
    delete Com("B");
    EXPECT_EQ(Box->CurrentComs(), QList<TZorvComponent *>{a});
    EXPECT_TRUE(Box->CommonPropPanel()->Builder()->ComList().isEmpty());
    // Both tabs are opened once more, since each has to cope with a selection that has lost a
    // component.
    ClickTab(1);
    ClickTab(0);
    EXPECT_TRUE(Box->LayoutProp()->isVisible());
}

// The same message locks the panel only in a team project. What the lock does is tested with a
// click at the check box's place, not by calling the box itself.
TEST_F(PropPanelContainer, ATeamPageLockBlocksInputUntilUnlockedAndAPersonalProjectNever)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    TZorvComponent *a = Com("A");
    Box->LoadComProperties(Page, {a});
    auto *show = EditorOf<QCheckBox>(Box->CommonPropPanel(), "IsShow");
    ASSERT_TRUE(show);
    CurrentProjectType = ptPersonalProject;
    Send(false);
    EXPECT_FALSE(Box->LockLayer()->IsLocked());
    CurrentProjectType = ptTeamProject;
    Send(false);
    EXPECT_TRUE(Box->LockLayer()->IsLocked());
    // The lock layer lies on top here and takes the click, so no change is reported and IsShow
    // stays true.
    ClickAt(show);
    EXPECT_TRUE(Seen.empty());
    EXPECT_TRUE(a->IsShow());
    Send(true);
    EXPECT_FALSE(Box->LockLayer()->IsLocked());
    // The same click at the same point now gets through, which proves that the earlier one was
    // stopped by the lock and did not simply miss.
    ClickAt(show);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_FALSE(a->IsShow());
}

// The adjust mode and the proportion lock belong to the editor's worker options. The panel's
// controls change them there, so they hold beyond the current selection.
TEST_F(PropPanelContainer, TheAdjustModeFramesSeveralComponentsAndTheLockIsKept)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 50));
    GetAppOption()->Worker()->MultiComAdjustBoundMode = csmPerCom;
    GetAppOption()->Worker()->IsProportionLocked = false;
    Box->LoadComProperties(Page, {Com("A")});
    EXPECT_FALSE(Box->AdjustModeController()->isVisible()) << "one component";
    Box->LoadComProperties(Page, {Com("A"), Com("B")});
    ASSERT_TRUE(Box->AdjustModeController()->isVisible());
    // In the per-component mode the X values are 10 and 100, which have no common number to show.
    // As one block the covering rectangle starts at the smaller, 10.
    auto *x = EditorOf<TVaskSpinBox>(Box->PositionPanel(), "X");
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->property("zvEmpty").toBool()) << "each component's own X differ: an empty box";
    // The user switches to the selection as one block: X shows the covering rectangle's left.
    QTest::mouseClick(Box->AdjustModeController()->LeftBlock(), Qt::LeftButton);
    EXPECT_EQ(GetAppOption()->Worker()->MultiComAdjustBoundMode, csmWhole);
    EXPECT_EQ(x->value(), 10.0);
    // The click went to the left half; the right half has to learn the new mode as well.
    EXPECT_EQ(Box->AdjustModeController()->RightBlock()->Mode(), csmWhole);
    // The proportion lock beside width and height is the editor's setting.
    QTest::mouseClick(Box->ProportionLocker(), Qt::LeftButton);
    EXPECT_TRUE(GetAppOption()->Worker()->IsProportionLocked);
    zvtest::SaveShot(Box->grab(), "prop_panel_container_two.png");
}

// Follows typed numbers from the panel's boxes through the worker to the components and back into
// the panel, first for one component and then for two handled as one block.
TEST_F(PropPanelContainer, WithTheLockAWidthTypedScalesTheHeightInOneStep)
{
    LoadWith(pagexml::SizedControl("A", "Button", 0, 10, 10, 100, 50) +
             pagexml::SizedControl("B", "Button", 1, 200, 10, 100, 50));
    GetAppOption()->Worker()->MultiComAdjustBoundMode = csmPerCom;
    GetAppOption()->Worker()->IsProportionLocked = false;
    // Wired as the main window wires it: the editor's changes come back into the panel.
    BindPropPanelContainer(Box, Worker.get());
    // The editor's selection and the panel's are set separately: Select() for the one,
    // LoadComProperties() for the other.
    Select({"A"});
    Box->LoadComProperties(Page, {Com("A")});
    auto *w = EditorOf<TVaskSpinBox>(Box->SizePanel(), "Width");
    auto *h = EditorOf<TVaskSpinBox>(Box->SizePanel(), "Height");
    ASSERT_TRUE(w && h);
    // Unlocked, the height stays.
    TypeNumber(w, "120");
    EXPECT_EQ(Com("A")->Width(), 120);
    EXPECT_EQ(Com("A")->Height(), 50);
    QTest::mouseClick(Box->ProportionLocker(), Qt::LeftButton);
    ASSERT_TRUE(GetAppOption()->Worker()->IsProportionLocked);
    // A is now 120 by 50. Typing 240 doubles the width, so the height goes to 100, and both
    // changes must make a single undo step.
    const int steps = UndoSteps();
    TypeNumber(w, "240");
    EXPECT_EQ(Com("A")->Width(), 240);
    EXPECT_EQ(Com("A")->Height(), 100);
    EXPECT_EQ(h->value(), 100.0) << "the panel shows the height that followed";
    EXPECT_EQ(UndoSteps(), steps + 1);
    // Works the other way too: halving the height from 100 to 50 takes the width from 240 to 120.
    TypeNumber(h, "50");
    EXPECT_EQ(Com("A")->Width(), 120);
    // Two numbers were typed under the lock, so two undos lead back through 240 by 100 to 120 by
    // 50.
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("A")->Width(), 120);
    EXPECT_EQ(Com("A")->Height(), 50);

    // Several components as one block: the block keeps its proportion, the components go with it.
    Select({"A", "B"});
    Box->LoadComProperties(Page, {Com("A"), Com("B")});
    QTest::mouseClick(Box->AdjustModeController()->LeftBlock(), Qt::LeftButton);
    ASSERT_EQ(GetAppOption()->Worker()->MultiComAdjustBoundMode, csmWhole);
    // The block is measured here instead of written in as a number, and the doubled width is typed
    // as a whole number, hence the tolerance of 1 below. The proportion lock is still on from
    // above, which is why the height doubles too.
    const QRectF before = Com("A")->GetValidBound().united(Com("B")->GetValidBound());
    TypeNumber(EditorOf<TVaskSpinBox>(Box->SizePanel(), "Width"), QString::number(int(before.width() * 2)));
    const QRectF after = Com("A")->GetValidBound().united(Com("B")->GetValidBound());
    EXPECT_NEAR(after.width(), before.width() * 2, 1);
    EXPECT_NEAR(after.height(), before.height() * 2, 1);
    EXPECT_NEAR(Com("B")->Width(), 200, 1);
    // One undo takes back the change on both components. The block is then where it was measured,
    // so its left edge can be used again for the move.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("B")->Width(), 100);
    EXPECT_EQ(Com("A")->Height(), 50);
    // Moving the block moves both by the same amount.
    TypeNumber(EditorOf<TVaskSpinBox>(Box->PositionPanel(), "X"), QString::number(int(before.left()) + 30));
    // The block's left edge goes from 10 to 40, so each component moves by 30: A from 10 to 40, B
    // from 200 to 230.
    EXPECT_EQ(Com("A")->X(), 40);
    EXPECT_EQ(Com("B")->X(), 230);
}

} // namespace
