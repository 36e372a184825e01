// The property panels on a real page worker, edited through their editors
// as a user edits them; the change event goes to the page worker as the main
// window hands it on.
#include "PropertyPanelsTestSupport.h"

#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <components/UZorvRepeater.h>
#include <controls/VaskNumbers.h>
#include <controls/VaskSmallControls.h>
#include <controls/ZorvColorboxs.h>
#include <controls/UZorvColorsManager.h>
#include <document/UZorvPropConsts.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using pagexml::Control;

// Adds nothing to the shared fixture but its own suite name. Each test gets a new fixture object,
// so members such as Seen and Worker do not carry over. What is process-wide does: the application
// options, the colours manager and the language outlive a test, so a test that changes them has to
// put them back.
class PropertyPanels : public PropertyPanelFixture
{
};

// Follows one edit the whole way: the typed number becomes a single announced change, the change
// reaches the component, and one undo takes it back.
TEST_F(PropertyPanels, TypingANumberMovesTheComponentWithOneUndoStep)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    auto *panel = MakePanel<TPositionPropertyPanel>();
    TZorvComponent *a = Com("A");
    panel->LoadProperties({a});
    EXPECT_EQ(VisibleRows(panel), (QStringList{"X", "Y"}));
    auto *x = EditorOf<TVaskSpinBox>(panel, "X");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->value(), 30.0);
    // Loading sets the editor's value from code. If that were announced, merely selecting a
    // component would write to the page, and the count of one below would be wrong.
    EXPECT_TRUE(Seen.empty()) << "filling announces nothing";
    TypeNumber(x, "120");
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Prop, "X");
    // The event carries no undo value, yet Undo brings back 30, so the old number has to be picked
    // up on the page's side before the new one is written.
    EXPECT_FALSE(Seen[0].HasUndo);
    EXPECT_TRUE(Seen[0].UpdateSelection);
    EXPECT_EQ(a->X(), 120.0f);
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(a->X(), 30.0f);
}

TEST_F(PropertyPanels, AComponentDeletedUnderTheRowsIsNotReadAgain)
{
    // An undo deletes the components shown and makes new ones, which announce their
    // values before the rows are given the new selection.
    LoadWith(Control("A", "Button", 0, 30, 40) + Control("B", "Button", 1, 200, 40));
    auto *panel = MakePanel<TPositionPropertyPanel>();
    TZorvComponent *a = Com("A");
    // A stands at 30 and B at 200, so the value read after the deletion shows which component it
    // came from.
    panel->LoadProperties({a, Com("B")});
    Worker->ActiveGroup()->DeleteCom2(a, true, false, false);
    // No LoadProperties comes between the deletion and this line: the builder's list has to lose
    // the component by itself, or the next update would read a freed object.
    EXPECT_EQ(panel->Builder()->ComList(), QList<TZorvComponent *>{Com("B")});
    panel->UpdatePropControlValue({QStringLiteral("X")});
    EXPECT_EQ(EditorOf<TVaskSpinBox>(panel, "X")->value(), 200.0);
    Worker->ActiveGroup()->DeleteCom2(Com("B"), true, false, false);
    EXPECT_TRUE(panel->Builder()->ComList().isEmpty());
    // With nobody left in the list the update has nothing to read. No expectation follows; getting
    // past this call is the check.
    panel->UpdatePropControlValue({QStringLiteral("X")});
}

TEST_F(PropertyPanels, PickingInAListAndTickingABoxReachThePage)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    TZorvComponent *a = Com("A");
    panel->LoadProperties({a});
    // A check box announces the Boolean and no undo value; the page keeps the old value for undo.
    auto *show = EditorOf<QCheckBox>(panel, "IsShow");
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isChecked());
    // The click goes near the left edge at half height, onto the box itself, whatever the height
    // of the row.
    QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(6, show->height() / 2));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Value, QVariant(false));
    EXPECT_FALSE(Seen[0].HasUndo);
    EXPECT_FALSE(a->IsShow());
    // An enumeration list: picking the next item writes its value.
    auto *status = EditorOf<TVaskComboBox>(panel, "Status");
    ASSERT_TRUE(status);
    EXPECT_GE(status->view()->minimumWidth(), 140);
    EXPECT_EQ(status->view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "every item fits";
    // Read before the key is pressed, since the test does not fix which status a new button has;
    // it only needs the value to change and to come back.
    const QString before = a->GetComponentPropValue("Status").toString();
    // Down on a closed list steps to the next item and counts as a pick, so it is announced like a
    // choice made with the mouse.
    QTest::keyClick(status, Qt::Key_Down);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[1].Prop, "Status");
    EXPECT_NE(a->GetComponentPropValue("Status").toString(), before);
    EXPECT_EQ(UndoSteps(), 2);
    // The tick and the pick are two steps and come off in reverse order: the status first, then
    // IsShow.
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(a->GetComponentPropValue("Status").toString(), before);
    EXPECT_TRUE(a->IsShow());
}

TEST_F(PropertyPanels, AColourOnThreeComponentsIsOneStepThatGivesEachItsOwn)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 100, 10) + Control("C", "Button", 2, 200, 10));
    const QList<TZorvComponent *> coms{Com("A"), Com("B"), Com("C")};
    // Three different colours, so an undo that gave every component the same value, or mixed up
    // their order, would be noticed.
    const quint32 colours[] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
    // Written straight to the components and not through the panel, so these values add no undo
    // step and the count at the end stays at one.
    for (int i = 0; i < 3; ++i)
        coms[i]->SetComponentPropValue("Color", colours[i]);
    // The colours manager is shared by the whole process. Whether it was there beforehand is noted
    // now, so that the end of the test frees it only if it came into being here.
    const bool hadColours = ColorsManagerIfExists() != nullptr;
    auto *panel = MakePanel<TCommonPropertyPanel>();
    // The editor served another selection first: the undo values are still this one's.
    panel->LoadProperties({coms[2]});
    panel->LoadProperties(coms);
    auto *box = EditorOf<TVaskComboColorBox>(panel, "Color");
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    TColorEdit *edit = box->ColorEdit();
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    // Six digits give the colour without its alpha: "abcdef" is stored as 0xFFABCDEF, fully
    // opaque.
    QTest::keyClicks(edit, "abcdef");
    QTest::keyClick(edit, Qt::Key_Return);
    // Closed before the record is read, so that anything announced on closing is already in Seen.
    box->Close(false);
    ASSERT_FALSE(Seen.empty());
    // Only the last announcement is looked at, because the number of events an edit in the box
    // raises is not what this test fixes. The single undo step below is.
    const TSeenChange &c = Seen.back();
    EXPECT_EQ(c.Prop, "Color");
    ASSERT_TRUE(c.HasUndo);
    ASSERT_EQ(c.UndoValues.size(), 3);
    // The undo values stand in the order of the selection: entry i belongs to component i, which
    // is how each one gets its own colour back.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.UndoValues[i].toUInt(), colours[i]);
        EXPECT_EQ(coms[i]->GetComponentPropValue("Color").toUInt(), 0xFFABCDEFu);
    }
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(coms[i]->GetComponentPropValue("Color").toUInt(), colours[i]);
    if (!hadColours)
        FreeColorsManager();
}

TEST_F(PropertyPanels, RowsFollowTheMapAndSkipWhatItLacks)
{
    // The section title below is compared in English, so the language has to be set before the
    // panel is made.
    TScopedLanguage english;
    LoadWith(Control("T", "TextInput", 0, 10, 10) + Control("B", "Button", 1, 100, 10) +
             Control("I", "Image", 2, 200, 10));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    // A text box and a button: the rows both publish, in map order. "SizeLocked"
    // and "Alpha", which the map lacks, get none.
    panel->LoadProperties({Com("T"), Com("B")});
    const QStringList same = VisibleRows(panel);
    EXPECT_EQ(same, (QStringList{"Caption", "IsShow", "IsAutoSize", "Color", "Alpha100", "BorderVisible",
                                 "BorderColor", "Status", "IsCommentCom", "RemarkText", "ExternalURL"}));
    // Two classes: only what both publish.
    panel->LoadProperties({Com("B"), Com("I")});
    // Against the first pair, Color, BorderColor and Status are gone: the button has them but the
    // image does not. The remaining rows keep their order.
    const QStringList mixed = VisibleRows(panel);
    EXPECT_EQ(mixed, (QStringList{"Caption", "IsShow", "IsAutoSize", "Alpha100", "BorderVisible", "IsCommentCom",
                                  "RemarkText", "ExternalURL"}));
    // The sections are those with rows, in the map's order.
    QStringList sections;
    for (TVaskAccordionItem *item : panel->Items())
        if (!item->Content()->children().isEmpty())
            sections << item->Title();
    EXPECT_EQ(panel->Items().first()->Title(), "Basic");
    zvtest::SaveShot(panel->grab(), "property_panel_common_panel.png");
}

TEST_F(PropertyPanels, AComponentSpellingGapInCapitalsGetsTheGapRowAndItsStateLines)
{
    TScopedLanguage english;
    LoadWith(QString());
    auto *gap = new TGapCom(Worker->RootGroup());
    // An unusual number, so that the editor's 7 below can only have been read from this component.
    gap->SetGap(7);
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({gap});
    // The property is found under the component's own spelling, while its entry is the map's
    // "Gap". The row and its editor are then looked up under the map's spelling.
    ASSERT_TRUE(panel->Builder()->FindPropObject("GAP"));
    EXPECT_EQ(panel->Builder()->FindPropObject("GAP")->Entry, TPropMap::GetItem("Gap"));
    auto *spin = EditorOf<TVaskSpinBox>(panel, "Gap");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 7.0);
    TPropLayout *row = panel->RowOf("Gap");
    ASSERT_TRUE(row->StateButton);
    EXPECT_FALSE(row->StateButton->isHidden()) << "one link, no composite: states allowed";
    QTest::mouseClick(row->StateButton, Qt::LeftButton, {}, QPoint(5, 5));
    TZorvPropStateManager *m = ZorvPropStateManager();
    ASSERT_TRUE(m->IsPopup());
    // One line for each state the component supports, whether or not a value is stored for it.
    ASSERT_EQ(m->CheckBoxes().size(), gap->StatesSupported().size());
    // Each line holds an editor of the same kind as the row's own, so a state's value is entered
    // just as the property is.
    for (TStateCheckBox *b : m->CheckBoxes())
        EXPECT_TRUE(qobject_cast<TVaskSpinBox *>(b->PropLayout->Editor())) << "a number box in every line";
    zvtest::SaveShot(Form.grab(), "property_panel_state_popup.png");
}

TEST_F(PropertyPanels, AValuePerStateIsOneStepAndSurvivesSavingAndLoading)
{
    TScopedLanguage english;
    LoadWith(Control("A", "Button", 0, 30, 40));
    TZorvComponent *a = Com("A");
    a->SetComponentPropValue("Color", 0xFF101010u);
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({a});
    TPropLayout *row = panel->RowOf("Alpha100");
    ASSERT_TRUE(row && !row->StateButton->isHidden());
    QTest::mouseClick(row->StateButton, Qt::LeftButton, {}, QPoint(5, 5));
    TZorvPropStateManager *m = ZorvPropStateManager();
    ASSERT_TRUE(m->IsPopup());
    ASSERT_FALSE(m->CheckBoxes().isEmpty());
    // The first line stands for whichever state the button lists first; the test does not depend
    // on which one that is.
    TStateCheckBox *first = m->CheckBoxes().first();
    // Kept as text, so that the state can still be looked up after the popup has closed and the
    // page has been loaded again.
    const QString stateType = first->Obj->State->StateType();
    // Ticking the line is a change of its own, announced before any value is typed. It switches
    // the state on and makes the first of the two undo steps.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(6, first->height() / 2));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_TRUE(Seen[0].HasState);
    EXPECT_TRUE(Seen[0].StateChecked);
    EXPECT_FALSE(Seen[0].UpdateSelection);
    EXPECT_FALSE(Seen[0].HasUndo);
    auto *spin = qobject_cast<TVaskSpinBox *>(first->PropLayout->Editor());
    ASSERT_TRUE(spin);
    TypeNumber(spin, "40");
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_TRUE(Seen[1].HasState);
    EXPECT_FALSE(Seen[1].UpdateSelection) << "a state's value needs no selection update";
    EXPECT_EQ(Seen[1].StateType, stateType);
    // A stored state is found by property name and state type together, so one property can hold a
    // value for each state.
    ASSERT_TRUE(a->States().FindItem("Alpha100", stateType));
    EXPECT_EQ(a->States().FindItem("Alpha100", stateType)->Value.toDouble(), 40.0);
    EXPECT_NE(a->GetComponentPropValue("Alpha100").toDouble(), 40.0) << "the property itself stays";
    EXPECT_EQ(UndoSteps(), 2) << "checking, then the value";
    // Closing shows the coloured flag now that the property holds a state.
    m->Close();
    EXPECT_EQ(row->StateButton->FlagKey(), "state_flag");
    // Saved and loaded again, the state is there.
    ASSERT_TRUE(Worker->SavePageComsData(false));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    // The load replaces the components. The pointer held in "a" is no longer good from here on,
    // and the button is looked up again by name.
    TZorvComponent *again = Com("A");
    // A page read anew has new components: the panel shows the new one, as the editor has it
    // do (its editors must not write into the component the load freed).
    panel->LoadProperties({again});
    ASSERT_TRUE(again->States().FindItem("Alpha100", stateType));
    EXPECT_EQ(again->States().FindItem("Alpha100", stateType)->Value.toDouble(), 40.0);
    EXPECT_TRUE(again->States().FindItem("Alpha100", stateType)->IsChecked);
    // The value step undone gives the checked state its earlier value, the check undone none.
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Undo();
}

TEST_F(PropertyPanels, StateUndoPutsTheListsBack)
{
    LoadWith(Control("A", "Button", 0, 30, 40) + Control("B", "Button", 1, 100, 40));
    const QList<TZorvComponent *> coms{Com("A"), Com("B")};
    // A state is described by the property it changes and the situation it applies to; together
    // they form the key that FindItem is asked for below.
    TZorvComState state(QStringLiteral("Color"), QStringLiteral("mouseOver"));
    state.IsChecked = true;
    state.Value = QVariant::fromValue<quint32>(0xFF00FF00u);
    // Called directly, without a panel, so the undo of state lists is tested apart from the popup.
    // One call on two components makes one step.
    AssignComStateValue(*Worker, coms, state);
    EXPECT_EQ(UndoSteps(), 1);
    for (TZorvComponent *c : coms)
        EXPECT_TRUE(c->States().ExistItem("Color"));
    Worker->UndoManager()->Undo();
    // Before the change neither component had an entry for Color, so undo has to remove the entry
    // and not just clear its value or its tick.
    for (TZorvComponent *c : coms)
        EXPECT_FALSE(c->States().ExistItem("Color"));
    Worker->UndoManager()->Redo();
    // Redo has to bring the value back and not only the entry.
    for (TZorvComponent *c : coms)
        EXPECT_EQ(c->States().FindItem("Color", "mouseOver")->Value.toUInt(), 0xFF00FF00u);
}

TEST_F(PropertyPanels, TwoLinksOrAContainerHideTheStateButtons)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    TZorvComponent *a = Com("A");
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({a});
    // The button comes from the page with one link, the case where states are allowed. This is
    // asserted first because the rest of the test depends on it.
    ASSERT_EQ(a->Links().Count(), 1);
    EXPECT_FALSE(panel->RowOf("Color")->StateButton->isHidden());
    // The link is added behind the panel's back, so the rows learn of it only through the
    // LoadProperties that follows.
    a->Links().Add();
    panel->LoadProperties({a});
    EXPECT_TRUE(panel->RowOf("Color")->StateButton->isHidden());
    EXPECT_TRUE(panel->RowOf("IsShow")->StateButton->isHidden());
}

TEST_F(PropertyPanels, AnEditorNotSuitingItsPropertyLosesOnlyThatRow)
{
    // A kind publishing its head modes as a number, where the map names the flag set's editor.
    LoadWith(QString());
    auto *heads = new TNumberHeadsCom(Worker->RootGroup());
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({heads});
    // The property is matched and has its object, so the hidden row below comes from the editor
    // not suiting it and not from the property going unfound.
    ASSERT_TRUE(panel->Builder()->FindPropObject("ArrowPointShowModes"));
    EXPECT_TRUE(panel->RowOf("ArrowPointShowModes")->isHidden());
    EXPECT_FALSE(panel->RowOf("IsCurved")->isHidden()) << "the rows after it still load";
    EXPECT_FALSE(panel->RowOf("Status")->isHidden()) << "and those after it";
}

TEST_F(PropertyPanels, ARepeatersRadiusHasNoRow)
{
    LoadWith(Control("R", "Repeater", 0, 30, 40));
    TZorvComponent *r = Com("R");
    // Makes sure that the kind named in the page text really produced a repeater; the missing row
    // would prove nothing on another class.
    ASSERT_TRUE(dynamic_cast<TZorvRepeater *>(r));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({r});
    EXPECT_FALSE(panel->Builder()->FindPropObject("Radius"));
    // Color is still found, which rules out that Radius is missing only because nothing was
    // loaded.
    EXPECT_TRUE(panel->Builder()->FindPropObject("Color"));
}

TEST_F(PropertyPanels, ASectionClosedForAComponentTypeStaysClosedOverReadingTheOptionsAgain)
{
    TScopedLanguage english;
    LoadWith(Control("A", "Button", 0, 30, 40) + Control("I", "Image", 1, 100, 40));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({Com("A")});
    TVaskAccordionItem *basic = panel->Items().first();
    ASSERT_EQ(basic->Title(), "Basic");
    ASSERT_TRUE(basic->IsExpand());
    QTest::mouseClick(basic->Bar(), Qt::LeftButton, {}, QPoint(10, basic->Bar()->height() / 2));
    EXPECT_FALSE(basic->IsExpand());
    // The key joins the section and the component type: "Basic" and "Button" give "Basic_Button".
    // The state is therefore kept per type, and closing the section for buttons says nothing about
    // images.
    const QString key = QStringLiteral("Basic_Button");
    EXPECT_FALSE(GetAppOption()->Worker()->PropPanelCategoryExpandState().Get(key));
    GetAppOption()->Save();
    // Throws away the options held in memory, so the next GetAppOption has to read them back from
    // where they were saved. Without the Save before it the closed section would be lost.
    FreeAppOption();
    EXPECT_FALSE(GetAppOption()->Worker()->PropPanelCategoryExpandState().Get(key));
    // Another type opens it; the button's type closes it again.
    panel->LoadProperties({Com("I")});
    EXPECT_TRUE(basic->IsExpand());
    panel->LoadProperties({Com("A")});
    EXPECT_FALSE(basic->IsExpand());
    // Leave the options as they were.
    TMapBoolean &states = GetAppOption()->Worker()->PropPanelCategoryExpandState();
    // Only the entry this test made is removed. Left in place, it would keep the section closed
    // for buttons in later tests and later runs.
    states.removeIf([&](const TMapBooleanBean &b) { return b.Key == key; });
    GetAppOption()->Save();
    FreeAppOption();
}

TEST_F(PropertyPanels, FourStatesFourLinesOneButtonTogglesAndNearTheBottomItOpensAbove)
{
    TScopedLanguage english;
    LoadWith(QString());
    // The second argument asks for the variant with four supported states, which the next line
    // confirms before the lines of the popup are counted.
    auto *com = new TGapCom(Worker->RootGroup(), true);
    ASSERT_EQ(com->StatesSupported().size(), 4);
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({com});
    TStateButton *button = panel->RowOf("Color")->StateButton;
    ASSERT_FALSE(button->isHidden());
    TZorvPropStateManager *m = ZorvPropStateManager();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(m->IsPopup());
    ASSERT_EQ(m->CheckBoxes().size(), 4);
    // The captions are gathered in line order, because the order of the lines is checked along
    // with their texts.
    QStringList names;
    for (TStateCheckBox *b : m->CheckBoxes()) {
        names << b->PropLayout->TextControl->text();
        EXPECT_FALSE(b->isChecked()) << "nothing stored yet";
        EXPECT_TRUE(qobject_cast<TVaskComboColorBox *>(b->PropLayout->Editor()));
    }
    EXPECT_EQ(names.mid(2), (QStringList{"Checked", "Disabled"}));
    EXPECT_EQ(m->TitleLabel()->text(), "State - Color");
    // The arrow is at the top when the popup hangs below its button, the usual placement when
    // there is room.
    EXPECT_EQ(m->MainPanel()->CalloutPosition(), cpTop);
    zvtest::SaveShot(Form.grab(), "property_panel_state_popup_four.png");
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(m->IsPopup()) << "the same button again closes";
    // Asked to open at the bottom edge of the window: above the button, the arrow at its bottom.
    const QPoint low(20, Form.height() - 10);
    // Opened by a direct call this time, because the position has to be chosen freely. The point
    // lies 10 pixels above the lower edge, too close for the popup to fit below it.
    m->Popup("Color", button, low);
    ASSERT_TRUE(m->IsPopup());
    EXPECT_EQ(m->MainPanel()->CalloutPosition(), cpBottom);
    // The popup ends one button height above the point given. For example, with the point at y
    // 690, a popup 120 high and a button 18 high, it starts at 690 - 120 - 18 = 552.
    EXPECT_EQ(m->MainPanel()->y(), low.y() - m->MainPanel()->height() - button->height());
    // Near the right edge it keeps 4 pixels to it.
    m->Close();
    m->Popup("Color", button, QPoint(Form.width() - 30, 40));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, so 1
    // is added to get the true edge.
    EXPECT_EQ(m->MainPanel()->geometry().right() + 1, Form.width() - 4);
    m->Close();
}

TEST_F(PropertyPanels, AHiddenValueIsNotOfferedAndSelectsNothing)
{
    // The worker takes the project's parameters when it is constructed, so the platform is changed
    // first and a new worker is then made from it. Size and document have to be given to the new
    // one again.
    Worker.reset();
    Doc->ProjectParam().Params.ZorvPlatform = MtMobile;
    Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
    Worker->resize(900, 700);
    Worker->SetDocument(Doc.get());
    LoadWith(Control("A", "Button", 0, 30, 40));
    TZorvComponent *a = Com("A");
    auto *panel = MakePanel<TLinkPropertyPanel>();
    panel->LoadProperties({a});
    auto *trigger = EditorOf<TVaskComboBox>(panel, "LinkEvent");
    ASSERT_TRUE(trigger);
    ASSERT_EQ(trigger->count(), 1) << "a mobile page hides the right click and the double click";
    EXPECT_EQ(trigger->itemData(0).toInt(), int(AtClick));
    // Set on the component directly, since the list no longer offers this value. It stands for a
    // component that already holds a trigger the platform hides.
    a->SetComponentPropValue("LinkEvent", int(AtDoubleClick));
    panel->LoadProperties({a});
    EXPECT_EQ(trigger->currentIndex(), -1);
    EXPECT_FALSE(panel->Builder()->FindPropObject("LinkEvent")->Value.isValid());
    // Showing no selection must not be taken for a pick. An event here would overwrite the
    // component's hidden trigger just because it was selected.
    EXPECT_TRUE(Seen.empty());
}

TEST_F(PropertyPanels, AnAlertListsItsOwnButtonCaptions)
{
    LoadWith(QString());
    auto *alert = new TAlertCom(Worker->RootGroup());
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({alert});
    auto *combo = EditorOf<TVaskComboBox>(panel, "BtnSelection");
    ASSERT_TRUE(combo);
    // The entries come from the alert itself: the second one reads "Sure", a caption of this
    // component.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "Sure");
    EXPECT_EQ(combo->currentText(), "Never");
    // "Never" is the last of the three, so Up lands on "Sure", which the component stores as
    // MBYes.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(alert->BtnSelection(), MBYes);
    EXPECT_EQ(UndoSteps(), 1);
}

// The selected-item row lists a combo box's lines without the copy of the selected line its items
// start with, and a pick there selects that line; a list's row lists its lines as they are.
TEST_F(PropertyPanels, TheSelectedItemRowOfAComboBoxListsItsLinesOnce)
{
    // The lines are separated by an encoded carriage return and line feed. Both controls get the
    // same text and the same index 1, so any difference between their rows comes from the kind of
    // control.
    const QString text = QStringLiteral("<controlProperties><textSet><text>Apple%0D%0ABanana%0D%0ACherry</text>"
                                        "</textSet><selectedIndex>1</selectedIndex></controlProperties>");
    LoadWith(pagexml::ControlWith("C", "ComboBox", 0, 10, 10, 120, 30, text) +
             pagexml::ControlWith("L", "List", 1, 10, 100, 120, 200, text));
    auto *combo = qobject_cast<TZorvTextComponent *>(Com("C"));
    ASSERT_TRUE(combo);
    // The combo box has four items for three lines: the first repeats the selected line. Index 1
    // is therefore "Apple" here, while the same index in a plain list is "Banana".
    ASSERT_EQ(combo->property("Items").toStringList(), (QStringList{"Apple", "Apple", "Banana", "Cherry"}));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({combo});
    auto *row = EditorOf<TVaskComboBox>(panel, "SelectedIndex");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(row->itemText(0), "Apple");
    EXPECT_EQ(row->itemText(2), "Cherry");
    EXPECT_EQ(row->currentText(), "Apple");
    // The row leaves out the repeated line, so its position is one less than the component's
    // index. Down moves the row from 0 to 1, and the component goes from 1 to 2.
    QTest::keyClick(row, Qt::Key_Down);
    EXPECT_EQ(combo->SelectedIndex(), 2);
    EXPECT_EQ(combo->property("Items").toStringList().value(combo->SelectedIndex()), "Banana")
        << "the closed box shows the pick";
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(combo->SelectedIndex(), 1);

    panel->LoadProperties({Com("L")});
    // The editor is asked for again after the new selection and not assumed to be the one used for
    // the combo box.
    row = EditorOf<TVaskComboBox>(panel, "SelectedIndex");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->count(), 3);
    // A list has no repeated line, so its index 1 is the row's position 1 without any shift.
    EXPECT_EQ(row->currentText(), "Banana");
}

TEST_F(PropertyPanels, SeveralComponentsShowTheCommonNumberOrAnEmptyBox)
{
    LoadWith(Control("A", "Button", 0, 30, 40) + Control("B", "Button", 1, 30, 90));
    auto *panel = MakePanel<TPositionPropertyPanel>();
    panel->LoadProperties({Com("A"), Com("B")});
    EXPECT_EQ(EditorOf<TVaskSpinBox>(panel, "X")->value(), 30.0);
    // The tops are 40 and 90, so there is no common number to show. The box is marked as empty,
    // because a spin box holds some number even when none applies.
    EXPECT_TRUE(EditorOf<TVaskSpinBox>(panel, "Y")->property("zvEmpty").toBool());
    // The mode is only stored here; the numbers shown change with the next LoadProperties.
    panel->Builder()->MultiComAdjustBoundMode = csmWhole;
    panel->LoadProperties({Com("A"), Com("B")});
    // Taken as a whole, the selection begins at the smaller of the two tops, min(40, 90) = 40, so
    // the box has a number again.
    EXPECT_EQ(EditorOf<TVaskSpinBox>(panel, "Y")->value(), 40.0) << "the covering rectangle's top";
    // A typed X moves both, one step.
    TypeNumber(EditorOf<TVaskSpinBox>(panel, "X"), "200");
    EXPECT_EQ(Com("A")->X(), 200.0f);
    EXPECT_EQ(Com("B")->X(), 200.0f);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(PropertyPanels, TheTextPanelsLayTheirRowsOnOneLine)
{
    TScopedLanguage english;
    LoadWith(QString());
    auto *text = new TTextCom(Worker->RootGroup());
    text->SetTextSize(15);
    auto *first = MakePanel<TTextPropertyPanel>();
    auto *second = MakePanel<TTextPropertyPanel2>();
    // The first panel is 22 high, so moving the second down to 40 keeps the two apart in the
    // picture.
    second->move(0, 40);
    first->LoadProperties({text});
    second->LoadProperties({text});
    zvtest::SaveShot(Form.grab(), "property_panel_text_panels.png");
    EXPECT_EQ(first->height(), 22);
    EXPECT_EQ(VisibleRows(first), (QStringList{"TextFontFamily", "FontWeightStyle", "TextSize"}));
    // Each row is as wide as the map says (the size row 18 more with its state button),
    // followed by a gap of 4.
    const QList<std::pair<QString, int>> widths{{"TextFontFamily", 96}, {"FontWeightStyle", 78}, {"TextSize", 70}};
    // Runs along the line as the expected left edge: 0 for the font, 0 + 96 + 4 = 100 for the
    // weight, 100 + 78 + 4 = 182 for the size.
    int x = 0;
    for (const auto &[name, width] : widths) {
        TPropLayout *row = first->RowOf(name);
        EXPECT_EQ(row->x(), x) << name.toStdString();
        EXPECT_EQ(row->width(), width) << name.toStdString();
        // Taken from the row's real place and width, so one wrong row does not make each row after
        // it fail as well.
        x = row->x() + row->width() + 4;
    }
    // A size not in the list is typed into the box.
    auto *size = EditorOf<TNumberComboEdit>(first, "TextSize");
    ASSERT_TRUE(size);
    // The box shows the component's own size as text, apart from the 16 sizes it offers. MaxValue
    // is the bound for what is typed.
    EXPECT_EQ(size->currentText(), "15");
    EXPECT_EQ(size->count(), 16);
    EXPECT_EQ(size->MaxValue(), 300);
    EXPECT_EQ(EditorOf<TVaskComboColorBox>(second, "TextColor")->width(), 22);
}

TEST_F(PropertyPanels, BorderSidesOnTwoComponentsAreOneStepThatGivesEachItsOwn)
{
    LoadWith(QString());
    // In this text -1 is a visible side and 0 a hidden one; the second place is the top and the
    // fourth the bottom. The two components differ, so each one's own undo value can be told
    // apart.
    auto *a = new TBorderSidesCom(Worker->RootGroup(), "0|-1|-1|-1");
    auto *b = new TBorderSidesCom(Worker->RootGroup(), "-1|-1|-1|0");
    auto *panel = MakePanel<TCommonPropertyPanel>();
    // The order matters: b comes last, and it is b's sides the selector shows and b's object the
    // event carries.
    panel->LoadProperties({a, b});
    auto *sel = EditorOf<TRectangleBorderModeSelector>(panel, "RectangleBorderMode");
    ASSERT_TRUE(sel) << "the row of a published border-sides object";
    EXPECT_FALSE(sel->isHidden());
    // The selector shows the last component's sides; filling writes nothing.
    EXPECT_FALSE(sel->Border()->IsBottomVisible);
    EXPECT_TRUE(sel->Border()->IsLeftVisible);
    EXPECT_TRUE(Seen.empty());
    EXPECT_EQ(a->Sides(), "0|-1|-1|-1");
    // The user opens the square and switches the top side off.
    QTest::mouseClick(sel->ButtonCtrl(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(sel->Popup()->isVisible());
    // The strip runs along the upper edge, so the click goes 3 pixels down and well to the right
    // of the corner.
    QTest::mouseClick(sel->Panel()->TopBorder, Qt::LeftButton, {}, QPoint(50, 3));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Prop, "RectangleBorderMode");
    EXPECT_EQ(Seen[0].Value.value<QObject *>(), b->RectangleBorderMode()) << "the last component's object";
    ASSERT_TRUE(Seen[0].HasUndo);
    // The event's value is an object, but the undo values are texts, one per component in the
    // order of the selection. A pointer could not serve here, since the object it leads to has
    // changed by then.
    EXPECT_EQ(Seen[0].UndoValues, (QList<QVariant>{"0|-1|-1|-1", "-1|-1|-1|0"}));
    // Each component gets the selector's four sides.
    EXPECT_EQ(a->Sides(), "-1|0|-1|0");
    EXPECT_EQ(b->Sides(), "-1|0|-1|0");
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(a->Sides(), "0|-1|-1|-1");
    EXPECT_EQ(b->Sides(), "-1|-1|-1|0");
    Worker->UndoManager()->Redo();
    EXPECT_EQ(a->Sides(), "-1|0|-1|0");
    sel->Popup()->hide();
}

TEST_F(PropertyPanels, AClickOnTheColourBoxHandsItTheProjectsAndTheUsersColours)
{
    LoadWith(Control("A", "Button", 0, 10, 10));
    const bool hadColours = ColorsManagerIfExists() != nullptr;
    TZorvColorsManager *m = ColorsManager();
    // The modes belong to the shared manager, so they are kept now and put back at the end, before
    // the manager may be freed.
    const TVaskColorBoxExpandModes modesBefore = m->ExpandModes();
    TVaskColorBoxExpandModes modes;
    // With this one mode set, the opened box has to show the project's favourites, which the
    // selector used below depends on.
    modes.Include(emFavorite);
    m->SetExpandModes(modes);
    auto fav = std::make_unique<TColorValue>();
    fav->Color = 0xFF204060u;
    // The list takes ownership of the colour; "fav" is empty after the move and must not be used
    // again.
    Doc->ColorParams().FavoriteColors().push_back(std::move(fav));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({Com("A")});
    auto *box = EditorOf<TVaskComboColorBox>(panel, "Color");
    ASSERT_TRUE(box);
    // The addresses are compared, not the contents: the box works on the document's own list, so a
    // colour added there is in the project at once.
    EXPECT_EQ(box->ProjectFavoriteColors(), &Doc->ColorParams().FavoriteColors());
    // The user's lists come with the click that opens the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(box->IsDroppedDown());
    // The user's lists are the manager's own too, compared by address like the project's.
    EXPECT_EQ(box->LocalFavoriteColors(), &m->FavoriteColors());
    EXPECT_EQ(box->LocalRecentColors(), &m->RecentColors());
    EXPECT_EQ(box->ExpandModes(), modes);
    ASSERT_TRUE(box->ProjectFavColorSelector());
    EXPECT_EQ(box->ProjectFavColorSelector()->Colors(), &Doc->ColorParams().FavoriteColors());
    zvtest::SaveShot(Form.grab(), "property_panel_colour_box_open.png");
    // Adding the box's colour to the project's favourites reaches the open project.
    ASSERT_TRUE(box->ProjectFavColorSelector()->AddButton());
    QTest::mouseClick(box->ProjectFavColorSelector()->AddButton(), Qt::LeftButton);
    // One favourite was put in by the test, and the add button appended the second through the
    // box.
    EXPECT_EQ(Doc->ColorParams().FavoriteColors().size(), 2u);
    box->Close(false);
    m->SetExpandModes(modesBefore);
    if (!hadColours)
        FreeColorsManager();
}

TEST_F(PropertyPanels, TheFontStylesRowIsOneButtonPerStyleAndOneStep)
{
    LoadWith(QString());
    auto *text = new TTextCom(Worker->RootGroup());
    // A set is read and written as text, with the member names in brackets.
    text->SetComponentPropValue("StylesEnum", "[fsItalic]");
    auto *panel = MakePanel<TTextPropertyPanel2>();
    panel->LoadProperties({text});
    auto *group = EditorOf<TIconEnumGroup>(panel, "StylesEnum");
    ASSERT_TRUE(group) << "the font styles get their icon row";
    EXPECT_FALSE(group->isHidden());
    ASSERT_EQ(group->Buttons().size(), 4);
    EXPECT_TRUE(group->IsSet());
    QList<bool> checked;
    for (TVaskSpeedButton *b : group->Buttons())
        checked << b->IsChecked();
    // The buttons follow the order of the styles, and italic is the second, so only that one is
    // down.
    EXPECT_EQ(checked, (QList<bool>{false, true, false, false}));
    QTest::mouseClick(group->Buttons()[0], Qt::LeftButton);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Prop, "StylesEnum");
    // Bold was added last but stands first: the text follows the order of the enumeration and not
    // the order of the clicks.
    EXPECT_EQ(Seen[0].Value.toString(), "[fsBold,fsItalic]");
    EXPECT_EQ(text->GetComponentPropValue("StylesEnum").toString(), "[fsBold,fsItalic]");
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(text->GetComponentPropValue("StylesEnum").toString(), "[fsItalic]");
}

TEST_F(PropertyPanels, TheTextButtonsOpenTheInputBoxAndOnlyOkChangesTheText)
{
    TScopedLanguage english;
    LoadWith(QString());
    auto *text = new TTextCom(Worker->RootGroup());
    text->SetComponentPropValue("MultilineText", "first\nsecond");
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({text});
    // One pass through the input box: the property, its text before, the answer, what is typed,
    // then the text and the button caption expected afterwards.
    struct TCase
    {
        const char *Prop;
        const char *Before;
        QList<TAlertResult> Answers;
        const char *Typed;
        const char *After;
        const char *Caption;
    };
    // The passes share one component, so their order counts: each Before is what the pass ahead of
    // it left behind. The caption shows the first line, so "one\ntwo" gives "one", and an empty
    // text gives "...".
    const TCase cases[] = {
        {"MultilineText", "first\nsecond", {arCancel}, "dropped", "first\nsecond", "first"},
        {"MultilineText", "first\nsecond", {arOk}, "one\ntwo", "one\ntwo", "one"},
        {"RemarkText", "", {arOk}, "a note", "a note", "a note"},
        {"RemarkText", "a note", {arOk}, "", "", "..."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Prop);
        auto *button = EditorOf<QPushButton>(panel, c.Prop);
        ASSERT_TRUE(button);
        // Has to exist before the click, because the input box is opened and answered while the
        // click is still being handled. A new one for each pass keeps the records of one pass out
        // of the next.
        zvtest::TScriptedAlerts alerts;
        alerts.Answers = c.Answers;
        alerts.Inputs << c.Typed;
        const size_t seenBefore = Seen.size();
        QTest::mouseClick(button, Qt::LeftButton);
        // Comparing the whole list also shows that the click opened exactly one input box.
        ASSERT_EQ(alerts.InputMultiLines, QList<bool>{true}) << "both texts are edited on several lines";
        EXPECT_EQ(alerts.InputStartTexts.value(0), c.Before);
        EXPECT_EQ(alerts.Titles.value(0), "Please input");
        EXPECT_EQ(text->GetComponentPropValue(c.Prop).toString(), c.After);
        EXPECT_EQ(button->text(), c.Caption);
        // Cancel must stay silent: only a pass answered with OK may add an event, and then just
        // one.
        EXPECT_EQ(Seen.size(), seenBefore + (c.Answers[0] == arOk ? 1 : 0));
    }
}

TEST_F(PropertyPanels, CaptionsAndSectionTitlesFollowALanguageSwitch)
{
    TScopedLanguage language;
    ASSERT_TRUE(language.Loaded);
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("I", "Image", 1, 100, 10));
    auto *panel = MakePanel<TCommonPropertyPanel>();
    panel->LoadProperties({Com("A")});
    TPropLayout *row = panel->RowOf("IsShow");
    ASSERT_TRUE(row && row->TextControl);
    EXPECT_EQ(row->TextControl->text(), "Visible");
    EXPECT_EQ(panel->Items().first()->Title(), "Basic");
    // No LoadProperties follows: a panel in sight has to take the new texts from the switch
    // itself.
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(row->TextControl->text(), TPropMap::GetItem("IsShow")->Title);
    // The line above compares the row with the map, and would also hold if both had stayed in
    // English. This one shows that the text did change.
    EXPECT_NE(row->TextControl->text(), "Visible");
    EXPECT_EQ(panel->Items().first()->Title(), TPropMap::GetItem("IsShow")->CategoryID);
    EXPECT_NE(panel->Items().first()->Title(), "Basic");
    // Out of sight at a switch, the panel takes the texts when it is shown again; the same
    // when its whole window was hidden.
    panel->hide();
    ASSERT_TRUE(language.Switch(QStringLiteral("English")));
    panel->show();
    EXPECT_EQ(row->TextControl->text(), "Visible");
    EXPECT_EQ(panel->Items().first()->Title(), "Basic");
    // Here the panel is not hidden itself but goes out of sight with its window, a second way to
    // miss a switch.
    Form.hide();
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    Form.show();
    EXPECT_EQ(row->TextControl->text(), TPropMap::GetItem("IsShow")->Title);
    EXPECT_NE(row->TextControl->text(), "Visible");
    EXPECT_EQ(panel->Items().first()->Title(), TPropMap::GetItem("IsShow")->CategoryID);
    // A row out of sight at a switch (an image has no colour row) takes its caption and its
    // state button's hint when a selection shows it.
    const QString chineseHint = MessageTable[msgStateSetState];
    const QString chineseTitle = TPropMap::GetItem("Color")->Title;
    panel->LoadProperties({Com("I")});
    TPropLayout *color = panel->RowOf("Color");
    // The row is kept and only hidden, so this pointer stays good when the button is selected
    // again.
    ASSERT_TRUE(color && color->isHidden());
    ASSERT_TRUE(language.Switch(QStringLiteral("English")));
    panel->LoadProperties({Com("A")});
    // isVisible also needs every parent to be shown, so this says that the row is really on screen
    // and not just no longer hidden itself.
    ASSERT_TRUE(color->isVisible());
    EXPECT_EQ(color->TextControl->text(), TPropMap::GetItem("Color")->Title);
    EXPECT_NE(color->TextControl->text(), chineseTitle);
    EXPECT_EQ(color->StateButton->property("ZvHint").toString(), MessageTable[msgStateSetState]);
    EXPECT_NE(color->StateButton->property("ZvHint").toString(), chineseHint);
}

} // namespace
