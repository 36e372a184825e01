// Which commands the window offers: the update pass as a table of states and
// answers, and the real window following its selection, its dialogs and its
// group commands.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <document/UZorvDocument.h>
#include <shell/UMainActionUpdate.h>

#include <components/UZorvGroup.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <kinds/ZvKindsRegistration.h>

#include <QDialog>
#include <QTest>

namespace {

using pagexml::Control;
using zvtest::MainWindowFixture;

// The checks work at two levels. The first tests fill a plain state by hand, pass it to the answer
// functions and compare the slots they return with On, Off or Keep; no window is needed. The
// fixture tests open a small project in a real window, change the selection through the editor's
// root group, and read the resulting state from the window's actions. There, keys are sent as
// well, to show that what an action displays and what its shortcut does agree.
constexpr TAnswer On = TAnswer::On, Off = TAnswer::Off, Keep = TAnswer::Keep;

// One row of the table. Slots that are not listed are not compared with On or Off, so a row can
// name just those it is about; the name appears in failure messages.
struct TCase
{
    const char *Name;
    TMainActionState State;
    std::vector<std::pair<TMainActionSlot, TAnswer>> Expected;
};

// Builds the common starting state, then lets the caller change it. AChange runs after the
// defaults are set and so can override them, and it must hold a function, since calling an empty
// std::function throws.
TMainActionState Editing(std::function<void(TMainActionState &)> AChange)
{
    TMainActionState s;
    s.Editor = s.Project = s.Items = s.PropContainer = true;
    // Both are set so that an Off for undo or redo in a row must come from something else, such as
    // the lock on a team page or the open colour pop-up.
    s.CanUndo = s.CanRedo = true;
    AChange(s);
    return s;
}

TEST(MainActionUpdateTest, TheAnswersOfTheUpdatePassForEachState)
{
    // Neighbouring rows often differ in a single fact. A personal sync turns the preview off, yet
    // the same sync with Viewer set leaves it on. Image fit shows how a hidden command is treated:
    // with two selected it is Off for visible and Keep for enabled, while a lone image without a
    // source gets On for visible and Off for enabled.
    const TCase cases[] = {
        {"no project",
         TMainActionState(),
         {{msProjectNewEnabled, On}, {msSelAllEnabled, Off}, {msPasteEnabled, Off}, {msPrintAllEnabled, Off},
          {msPrintCurrentEnabled, Off}, {msUndoEnabled, Off}, {msRedoEnabled, Off}, {msPasteVisible, Off},
          {msCloseVisible, Off}, {msSaveEnabled, Off}, {msPreviewEnabled, Off}, {msAddToUserLibVisible, Keep},
          {msBringToFrontEnabled, Off}, {msSendToBackEnabled, Off}, {msMoveUpEnabled, Off}, {msMoveDownEnabled, Off},
          {msMasterVisible, Keep}, {msTransToImgVisible, Off}, {msExportMenuEnabled, Off}, {msImageFitVisible, Off},
          {msImageFitEnabled, Keep}, {msGroupSeparatorVisible, Off}, {msMasterSeparatorVisible, Keep},
          {msMasterEnabled, Off}}},
        {"an editor with undo steps",
         Editing([](TMainActionState &) {}),
         {{msSelAllEnabled, On}, {msPasteEnabled, On}, {msUndoEnabled, On}, {msRedoEnabled, On}, {msPasteVisible, On},
          {msSaveAsEnabled, On}, {msAddToUserLibVisible, Off}, {msExportMenuEnabled, On}}},
        {"a team page this user has not locked",
         Editing([](TMainActionState &s) { s.Locked = s.TeamProject = true; }),
         {{msSelAllEnabled, Off}, {msPasteEnabled, Off}, {msUndoEnabled, Off}, {msRedoEnabled, Off},
          {msSaveAsEnabled, Off}}},
        {"the colour pop-up open",
         Editing([](TMainActionState &s) { s.ColorPopupOpen = true; }),
         {{msUndoEnabled, Off}, {msRedoEnabled, Off}, {msSelAllEnabled, On}}},
        {"one component at the top",
         Editing([](TMainActionState &s) {
             // Being at the top blocks the two commands that raise a component and leaves the two
             // that lower it on; the next row is the mirror image.
             s.SelCount = 1;
             // These flags are set together so that converting to an image and making a master are
             // offered in the same row.
             s.SingleAtTop = s.SingleCanTrans = s.SelCanBecomeMaster = true;
         }),
         {{msBringToFrontEnabled, Off}, {msMoveUpEnabled, Off}, {msSendToBackEnabled, On}, {msMoveDownEnabled, On},
          {msTransToImgVisible, On}, {msCopyToBitmapEnabled, On}, {msMasterVisible, On}, {msUnMasterVisible, Off},
          {msFormatPainterEnabled, On}, {msMasterEnabled, On}}},
        {"one component at the bottom",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleAtBottom = true; }),
         {{msBringToFrontEnabled, On}, {msMoveUpEnabled, On}, {msSendToBackEnabled, Off}, {msMoveDownEnabled, Off}}},
        {"one component alone in its group",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleAtTop = s.SingleAtBottom = true; }),
         {{msBringToFrontEnabled, Off}, {msMoveUpEnabled, Off}, {msSendToBackEnabled, Off},
          {msMoveDownEnabled, Off}}},
        {"two selected",
         Editing([](TMainActionState &s) { s.SelCount = 2; s.GroupAcceptsGrouping = true; }),
         {{msBringToFrontEnabled, On}, {msMoveUpEnabled, On}, {msSendToBackEnabled, On}, {msMoveDownEnabled, On},
          {msTransToImgVisible, Off}, {msCopyToBitmapEnabled, On}, {msFormatPainterEnabled, Off},
          {msAddToUserLibVisible, On}, {msExportFragmentEnabled, On}, {msImageFitVisible, Off},
          {msImageFitEnabled, Keep}, {msGroupVisible, On}, {msGroupSeparatorVisible, On}}},
        {"an image without a source",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleImage = true; s.SingleCanTrans = true; }),
         {{msCropVisible, Off}, {msBreakVisible, Off}, {msInsertPictureVisible, On}, {msTransToImgVisible, Off},
          {msImageFitVisible, On}, {msImageFitEnabled, Off}}},
        {"an image with its source",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleImage = s.SingleImageHasSource = true; }),
         {{msCropVisible, On}, {msBreakVisible, On}, {msImageFitVisible, On}, {msImageFitEnabled, On},
          {msGroupSeparatorVisible, Off}, {msMasterSeparatorVisible, On}}},
        {"a component in an alert window",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleCanTrans = s.SingleInHostOnlyGroup = true; }),
         {{msTransToImgVisible, Off}, {msCopyToBitmapEnabled, On}, {msMasterEnabled, Off}}},
        {"a hot spot",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleCanTrans = s.SingleInvisual = true; }),
         {{msTransToImgVisible, Off}, {msCopyToBitmapEnabled, Off}, {msFormatPainterEnabled, Off}}},
        {"a master instance",
         Editing([](TMainActionState &s) { s.SelCount = 1; s.SingleMaster = true; }),
         {{msUnMasterVisible, On}, {msMasterVisible, Off}, {msMasterSeparatorVisible, On}}},
        {"a team project during a sync",
         Editing([](TMainActionState &s) { s.TeamProject = s.TeamSyncRunning = true; }),
         {{msPreviewEnabled, Off}, {msSaveAsEnabled, Off}}},
        {"a personal project during a sync",
         Editing([](TMainActionState &s) { s.PersonalSyncRunning = true; }),
         {{msPreviewEnabled, Off}}},
        {"the viewer during a sync",
         Editing([](TMainActionState &s) { s.Viewer = s.PersonalSyncRunning = true; }),
         {{msPreviewEnabled, On}}},
        {"in preview",
         Editing([](TMainActionState &s) { s.Preview = true; }),
         {{msProjectNewEnabled, Off}, {msUndoEnabled, Off}, {msPasteEnabled, Off}, {msPrintAllEnabled, Off}}},
    };
    for (const TCase &c : cases) {
        // Created anew for each row, so an answer left by the row before cannot satisfy a check.
        TMainActionAnswers a;
        MainActionAnswers(c.State, a);
        // The commands that act only on an open page follow the editor.
        EXPECT_EQ(int(a.EditorCommands), int(c.State.Editor ? On : Off)) << c.Name;
        for (const auto &[slot, expected] : c.Expected) {
            // Needed as an argument to get the slot's name for the message; its value is not used
            // here.
            bool visible = false;
            // Compared as int, so a failure prints readable numbers for the two answers.
            EXPECT_EQ(int(a.Slot[slot]), int(expected)) << c.Name << ": " << MainActionSlotName(slot, visible);
        }
        // Relies on the order of the enumerators: from this slot to the end, the main pass must
        // leave all at Keep. A slot that the main pass does answer has to be placed before this
        // one.
        for (int i = msTeamUpdateToTeamFileVisible; i < msSlotCount; ++i)
            EXPECT_EQ(int(a.Slot[i]), int(Keep)) << c.Name;
    }
}

// Uses one answer object for all four calls. The revision slot goes Off, On and Off again, so a
// pass has to replace what the previous one left there.
TEST(MainActionUpdateTest, TheTeamListAnswers)
{
    TMainActionState personal = Editing([](TMainActionState &) {});
    TMainActionAnswers a;
    EnterpriseActionAnswers(personal, a);
    EXPECT_EQ(a.Slot[msTeamUpdateToTeamFileVisible], On);
    EXPECT_EQ(a.Slot[msTeamUpdateToTeamFileEnabled], On);
    EXPECT_EQ(a.Slot[msTeamExportZVEnabled], Off);
    // Keep means that this pass takes no position: a personal project has no say on team sync, and
    // select-all in the next line is left to the main pass.
    EXPECT_EQ(a.Slot[msTeamSyncEnabled], Keep);
    EXPECT_EQ(a.Slot[msSelAllEnabled], Keep);
    TMainActionState team = Editing([](TMainActionState &s) { s.TeamProject = s.HasDocument = true; });
    EnterpriseActionAnswers(team, a);
    EXPECT_EQ(a.Slot[msTeamRevisionEnabled], Off);
    EXPECT_EQ(a.Slot[msTeamExportZVEnabled], On);
    EXPECT_EQ(a.Slot[msTeamSyncEnabled], On);
    EXPECT_EQ(a.Slot[msTeamUpdateToTeamFileVisible], Off);
    // The sync ID is the single change since the last call, so it alone turns the revision command
    // on.
    team.HasTeamSyncID = true;
    EnterpriseActionAnswers(team, a);
    EXPECT_EQ(a.Slot[msTeamRevisionEnabled], On);
    // The team flags and the sync ID stay set, which shows that without a project they count for
    // nothing.
    team.Project = false;
    EnterpriseActionAnswers(team, a);
    EXPECT_EQ(a.Slot[msTeamRevisionEnabled], Off);
    EXPECT_EQ(a.Slot[msTeamSyncEnabled], Off);
}

// Supplies a page with two images and a group, and helpers that select by ID and read an action by
// name. The helpers go through the fixture's window, so a test has to show it before using them.
class MainEnablementTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    TFrm_Main &OpenPage()
    {
        const QString file = MakeProject("enable.zv", {"E"}, [](TZorvDocument *D) {
            // The third argument rises from 0 to 2, and the tests count on the stacking that
            // follows: A is lowest, B in the middle, G highest. G1 and G2 lie inside G, so the
            // page has three items at its top level.
            pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                    Control("A", "Image", 0, 100, 50) + Control("B", "Image", 1, 300, 50) +
                                        Control("G", "__group__", 2, 500, 300,
                                                Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 60, 0)));
            D->GetFirstPage()->SetIsModified(true);
        });
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        return w;
    }
    // Walks the top level of the page and nothing deeper, so A, B and G are found while G1 and G2
    // give null.
    TZorvComponent *Com(const char *AID) const
    {
        for (TZorvComponent *c : Window->PageWorker()->RootGroup()->Items())
            if (c->ID() == QLatin1String(AID))
                return c;
        return nullptr;
    }
    // Replaces the selection: clears the old one, adds the components one by one, then has the
    // group take them as current. Events are processed last so that the actions are up to date
    // when a test reads them. The IDs must be top-level ones, since the lookup result is passed on
    // unchecked.
    void Select(std::initializer_list<const char *> AIDs)
    {
        TZorvRootGroup *root = Window->PageWorker()->RootGroup();
        root->SelNone(false);
        for (const char *id : AIDs)
            root->AddComToSelItems(Com(id));
        root->SelCurrentItems();
        QCoreApplication::processEvents();
    }
    // The name must belong to an existing action, as the result is used without a check; the same
    // goes for the helper below.
    bool Enabled(const char *AName) const { return Window->Action(QString::fromLatin1(AName))->isEnabled(); }
    bool Visible(const char *AName) const { return Window->Action(QString::fromLatin1(AName))->isVisible(); }
};

TEST_F(MainEnablementTest, WithoutAProjectOnlyTheProjectCommandsAreOffered)
{
    TFrm_Main &w = ShowWindow();
    // Without a project there is no selection change to bring on an update, so the pass is run by
    // hand before the actions are read.
    w.ActionListUpdate();
    // (The new-project command stays hidden until its dialog exists; Qt keeps hidden actions disabled.)
    // With nothing to play or export, the preview and the exports are off too.
    for (const char *name : {"Act_SelAllCom", "Act_PasteCom", "Act_PrintAllPages", "Act_Undo", "Act_Redo",
                             "Act_ProjectSave", "Act_ShowRuler", "Act_Preview", "Act_ExportImages", "Act_ExportHtml",
                             "Act_ExportApp", "Act_ExportTree"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(Visible("Act_PasteCom"));
    EXPECT_FALSE(Visible("Act_ProjectClose"));
}

// Goes from a group to a single image and then to two images. Act_Group changes its text, its
// visibility and its data value along the way, and the keys are tried against those states.
TEST_F(MainEnablementTest, TheWindowFollowsItsSelectionAndTheKeysOfDisabledCommandsDoNothing)
{
    OpenPage();
    TZorvPageWorker *worker = Window->PageWorker();
    // B at the top of three: it cannot rise, and its key does nothing.
    Select({"G"});
    EXPECT_TRUE(Visible("Act_Group"));
    EXPECT_EQ(Window->Action("Act_Group")->text(), MessageTable[msgUnGroup]);
    // The data value says which way the command works: 1 goes with the ungroup text, 0 with the
    // combine text further down.
    EXPECT_EQ(Window->Action("Act_Group")->data().toInt(), 1);
    EXPECT_TRUE(Visible("Act_EditGroup"));
    EXPECT_FALSE(Enabled("Act_BringToFront"));
    EXPECT_TRUE(Enabled("Act_SendToBack"));
    // Aligning needs something to align with: it is off for a single selected item and on once A
    // and B are both selected.
    EXPECT_FALSE(Enabled("Act_ComLeftAlign"));
    const int z = Com("G")->ZOrder();
    // Sent to the editor while bringing to front is disabled. The order noted just before must be
    // unchanged, so the key has not got round the disabled action.
    QTest::keyClick(worker, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Com("G")->ZOrder(), z);
    Select({"A"});
    // A lone image can be neither combined nor taken apart, so the command is hidden. As the
    // lowest item, A also has the opposite answers to G for front and back.
    EXPECT_FALSE(Visible("Act_Group"));
    EXPECT_FALSE(Enabled("Act_SendToBack"));
    EXPECT_TRUE(Enabled("Act_BringToFront"));
    Select({"A", "B"});
    EXPECT_TRUE(Visible("Act_Group"));
    EXPECT_EQ(Window->Action("Act_Group")->text(), MessageTable[msgCombineGroup]);
    EXPECT_EQ(Window->Action("Act_Group")->data().toInt(), 0);
    EXPECT_TRUE(Enabled("Act_ComLeftAlign"));
    // Ctrl+G groups the two; the group's tag turns the same key into ungroup.
    const int count = int(worker->RootGroup()->Items().size());
    QTest::keyClick(worker, Qt::Key_G, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The count goes from 3 to 2, because A and B become one item. The new group is then the
    // selection, so the second press takes it apart and the count is 3 again.
    EXPECT_EQ(int(worker->RootGroup()->Items().size()), count - 1);
    EXPECT_EQ(Window->Action("Act_Group")->text(), MessageTable[msgUnGroup]);
    QTest::keyClick(worker, Qt::Key_G, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(int(worker->RootGroup()->Items().size()), count);
    Window->CloseProject(false);
}

// Tries the same select-all key while a modal dialog is open and after it has closed. The
// selection is emptied first, so any effect of the key is visible.
TEST_F(MainEnablementTest, AModalDialogSuspendsTheListUntilTheWindowIsActiveAgain)
{
    OpenPage();
    TZorvPageWorker *worker = Window->PageWorker();
    worker->RootGroup()->SelNone(false);
    // The dialog is a child of the window but lives on the stack. It is destroyed at the end of
    // the test, before the fixture's window, and so leaves its parent's list of children in time.
    QDialog dialog(Window.get());
    dialog.setModal(true);
    // Shown with show() and not exec(), which would wait in its own event loop and never reach the
    // checks below.
    dialog.show();
    QCoreApplication::processEvents();
    Window->ActionListUpdate();
    EXPECT_EQ(Window->ActionListState(), TFrm_Main::TActionListState::asSuspended);
    // A key that reaches the window meanwhile runs nothing, and the suspended pass changes nothing.
    QTest::keyClick(worker, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(worker->RootGroup()->SelItems().isEmpty());
    dialog.close();
    // No update is called by hand after this. The list has to return to normal through the
    // activation and the events that follow from it.
    Window->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->ActionListState(), TFrm_Main::TActionListState::asNormal);
    QTest::keyClick(worker, Qt::Key_A, Qt::ControlModifier);
    // Now the same key selects all three top-level items, so the empty selection earlier was due
    // to the suspended list and not to a key that did not arrive.
    EXPECT_EQ(worker->RootGroup()->SelItems().size(), worker->RootGroup()->Items().size());
    Window->CloseProject(false);
}

} // namespace
