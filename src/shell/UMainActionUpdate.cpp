/*
 * Decides which commands of the main window are enabled or visible, keeping the decision apart
 * from its effect. The two answer functions turn a state into On, Off or Keep for each slot
 * without touching an action, and ApplyMainActionAnswers then carries the answers over to the
 * actions. Each answer function starts by resetting all slots, so one set must be applied before
 * the same object is filled again. Independently of this, WatchSelection keeps a serial number
 * that grows with each selection change of the watched group.
 */
#include "UMainActionUpdate.h"

#include <components/UZorvGroup.h>

#include <QAction>

namespace {

// One slot is one property of one action: its visibility when Visible is true, otherwise whether
// it is enabled. An action with both, such as "Act_Group", has two rows.
struct TSlotInfo
{
    const char *Name;
    bool Visible;
};

// The rows are indexed by TMainActionSlot, so they must follow the order of that enumeration. The
// alignment and spacing slots must also stay next to each other, because MainActionAnswers fills
// them as a range.
const TSlotInfo Slots[msSlotCount] = {
    {"Act_FormatPainter", false}, {"Act_ImageComInsertPicture", true}, {"Act_SelAllCom", false},
    {"Act_PasteCom", false}, {"Act_PrintAllPages", false}, {"Act_PrintCurrentPage", false},
    {"Act_ProjectNew", false}, {"Act_Redo", false}, {"Act_Undo", false}, {"Act_AddComToUserlib", true},
    {"Act_CopyComToBitmap", true}, {"Act_SaveAsComsToImage", true}, {"Act_CropImage", true},
    {"Act_BreakImage", true}, {"Act_ExportControlFragment", false}, {"Act_ShowGuideLines", false},
    {"Act_ShowRuler", false}, {"Act_PasteCom", true}, {"Act_ProjectClose", true}, {"Act_ProjectSave", false},
    {"Act_ProjectSaveAs", false}, {"Act_RightSwitchLib", false}, {"Act_UnMaster", true}, {"Act_Master", true},
    {"Act_TransToImg", true}, {"Act_CopyComToBitmap", false}, {"Act_CloudProjectSync", false},
    {"Act_CloudProjectShare", false}, {"Act_CloudProjectVersion", false}, {"Act_BringToFront", false},
    {"Act_SendToBack", false}, {"Act_MoveUpLayer", false}, {"Act_MoveDownLayer", false}, {"Act_Preview", false},
    {"Act_PasteStyle", false}, {"Act_Group", true}, {"Act_Group", false}, {"Act_EditGroup", true},
    {"Act_ComLeftAlign", false}, {"Act_ComHoriCenterAlign", false}, {"Act_ComRightAlign", false},
    {"Act_ComTopAlign", false}, {"Act_ComVertCenterAlign", false}, {"Act_ComBottomAlign", false},
    {"Act_ComSpaceHori", false}, {"Act_ComSpaceVert", false},
    {"Mu_Export", false}, {"Mu_Sp_ImageComFit", true}, {"Mu_Sp_ImageComFit", false}, {"Mu_Sp_Group", true},
    {"MenuItem_Sp_Master", true}, {"Act_Master", false},
    {"Act_EnterpriseUpdateToTeamFile", true}, {"Act_EnterpriseUpdateToTeamFile", false},
    {"Act_EnterpriseExportZV", false}, {"Act_EnterpriseSync", false}, {"Act_EnterpriseShare", false},
    {"Act_EnterpriseRevision", false}, {"Act_EnterpriseContributors", false}};

// Gives a definite answer; Keep has to be assigned explicitly.
TAnswer Is(bool AValue)
{
    return AValue ? TAnswer::On : TAnswer::Off;
}

} // namespace

const std::vector<const char *> &MainEditorCommandNames()
{
    // Each acts on the page, its selection, the canvas's view or the open project: without a
    // project there is nothing for it to act on, and a command offered there would do nothing.
    static const std::vector<const char *> names = {
        "Act_DeleteCom", "Act_MoveComUp", "Act_MoveComLeft", "Act_MoveComRight", "Act_MoveComDown",
        "Act_MoveComSnapGridUp", "Act_MoveComSnapGridLeft", "Act_MoveComSnapGridRight", "Act_MoveComSnapGridDown",
        "Act_SizeComByOnePixelUp", "Act_SizeComByOnePixelLeft", "Act_SizeComByOnePixelRight",
        "Act_SizeComByOnePixelDown", "Act_SetComSizeLarge", "Act_SetComSizeSmall", "Act_CopyCom", "Act_CutCom",
        "Act_PasteComFromMousePoint", "Act_CloneCom", "Act_AddComToUserlib", "Act_LockCom", "Act_UnLockCom",
        "Act_UnlockAllComs", "Act_LockComSizeSwitch", "Act_UnSelAllCom", "Act_TextComBold", "Act_TextComItalic",
        "Act_TextComUnderline", "Act_ImageComFitToWidth", "Act_ImageComFitToHeight", "Act_ImageComFitToActualSize",
        "Act_UnMaster", "Act_TranstoPopupPanel", "Act_TranstoRepeater", "Act_Remark", "Act_ImportControlFragment",
        "Act_ProjectNewPage", "Act_ProjectNewModule", "Act_Run", "Act_ZoomIn", "Act_ZoomOut", "Act_ZoomNone",
        "Act_DisplayGrid", "Act_AlignGrid", "Act_DisplayTextinputer", "Act_ChangeScreenOrint", "Act_ShowPropWindow",
        "Act_RulerModePixel", "Act_RulerModePercent", "Act_LockGuideLine", "Act_DeleteGuideline",
        "Act_DeleteAllGuidelines", "Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree"};
    // These commands share the single answer EditorCommands. A name may also have a slot, as
    // "Act_UnMaster" does for its visibility, while being enabled is decided through this list.
    return names;
}


const char *MainActionSlotName(TMainActionSlot ASlot, bool &AVisible)
{
    // The slot is used as an index without a check, so it must be below msSlotCount.
    AVisible = Slots[ASlot].Visible;
    return Slots[ASlot].Name;
}

void MainActionAnswers(const TMainActionState &S, TMainActionAnswers &A)
{
    // A slot not answered below stays at Keep, and its action is then left as it is. The team
    // slots are among these; EnterpriseActionAnswers fills them.
    for (TAnswer &a : A.Slot)
        a = TAnswer::Keep;
    A.EditorCommands = Is(S.Editor);
    // Each of these conditions includes the one before: a single selection implies a selection,
    // and that implies an editor. Tests below that use them need not ask for the editor again.
    const bool sel = S.Editor && S.SelCount > 0;
    const bool single = sel && S.SelCount == 1;
    const bool image = single && S.SingleImage;
    const bool cover = single && S.SingleCoverFlow;
    A.Slot[msExportMenuEnabled] = Is(S.Editor);
    A.Slot[msFormatPainterEnabled] = Is(single && !S.SingleInvisual);
    A.Slot[msInsertPictureVisible] = Is(image || cover);
    A.Slot[msSelAllEnabled] = Is(S.Editor && S.Items && !S.Preview && !S.Locked);
    A.Slot[msPasteEnabled] = Is(S.Editor && !S.Preview && !S.Locked);
    A.Slot[msPrintAllEnabled] = A.Slot[msPrintCurrentEnabled] = Is(S.Editor && !S.Preview);
    // A new project can be started when no editor is open; with an editor, only the preview
    // prevents it.
    A.Slot[msProjectNewEnabled] = Is(!S.Editor || !S.Preview);
    // Undo and redo share all conditions except whether there is a step to take, so an open colour
    // popup or a locked page turns off both.
    const bool undoable = S.Editor && !S.Preview && S.PropContainer && !S.ColorPopupOpen && !S.Locked;
    A.Slot[msRedoEnabled] = Is(undoable && S.CanRedo);
    A.Slot[msUndoEnabled] = Is(undoable && S.CanUndo);
    // Without an editor the visibility is left alone; the action is disabled there through
    // EditorCommands.
    if (S.Editor)
        A.Slot[msAddToUserLibVisible] = Is(sel);
    A.Slot[msCopyToBitmapVisible] = A.Slot[msSaveAsImageVisible] = Is(sel);
    A.Slot[msImageFitVisible] = Is(image);
    // For anything but a single image the entry is hidden by the line above, so its enabled state
    // need not be answered.
    if (image)
        A.Slot[msImageFitEnabled] = Is(S.SingleImageHasSource);
    A.Slot[msCropVisible] = A.Slot[msBreakVisible] = Is(image && S.SingleImageHasSource);
    A.Slot[msExportFragmentEnabled] = Is(S.Editor && sel);
    A.Slot[msShowGuideLinesEnabled] = A.Slot[msShowRulerEnabled] = Is(S.Editor);
    A.Slot[msPasteVisible] = A.Slot[msCloseVisible] = Is(S.Editor);
    A.Slot[msSaveEnabled] = Is(S.Editor && S.Project && S.CanSave);
    A.Slot[msSaveAsEnabled] = Is(S.Editor && !S.TeamProject);
    A.Slot[msRightSwitchLibEnabled] = Is(S.Editor);
    // Without a selection the visibility of both entries stays as it was. One selected master
    // shows the "Act_UnMaster" entry; two selected components show "Act_Master", even if both are
    // masters.
    if (sel) {
        A.Slot[msUnMasterVisible] = Is(single && S.SingleMaster);
        A.Slot[msMasterVisible] = Is(!(single && S.SingleMaster));
        // One of the two shows, so their separator does.
        A.Slot[msMasterSeparatorVisible] = TAnswer::On;
    }
    // A master is made of components of the page itself (the component menu asks the same).
    A.Slot[msMasterEnabled] = Is(sel && S.SelCanBecomeMaster);
    // Converting to an image and copying as one.
    if (!sel) {
        // Copying as a bitmap gets no enabled answer here, because its visibility is already Off
        // without a selection.
        A.Slot[msTransToImgVisible] = TAnswer::Off;
    } else if (!single) {
        A.Slot[msTransToImgVisible] = TAnswer::Off;
        // Several components can be copied as one picture whatever their kinds; only a single one
        // is tested for SingleInvisual below.
        A.Slot[msCopyToBitmapEnabled] = TAnswer::On;
    } else {
        A.Slot[msTransToImgVisible] =
            Is(S.SingleCanTrans && !S.SingleImage && !S.SingleInvisual && !S.SingleInHostOnlyGroup);
        A.Slot[msCopyToBitmapEnabled] = Is(!S.SingleInvisual);
    }
    A.Slot[msCloudSyncEnabled] = A.Slot[msCloudShareEnabled] = A.Slot[msCloudVersionEnabled] =
        Is(S.Editor && S.Project);
    // Z-order: a single component at the top cannot rise, at the bottom cannot sink; without a
    // page there is nothing to restack.
    const bool oneAlone = S.Editor && S.SelCount == 1;
    // The position counts only for one component alone: with two selected all four commands stay
    // on, even if one of them is already at the top.
    A.Slot[msBringToFrontEnabled] = A.Slot[msMoveUpEnabled] = Is(S.Editor && !(oneAlone && S.SingleAtTop));
    A.Slot[msSendToBackEnabled] = A.Slot[msMoveDownEnabled] = Is(S.Editor && !(oneAlone && S.SingleAtBottom));
    // The preview plays the open project: none, nothing to play.
    if (S.Viewer)
        A.Slot[msPreviewEnabled] = TAnswer::On;
    else if (!S.Project)
        A.Slot[msPreviewEnabled] = TAnswer::Off;
    else if (S.TeamProject)
        A.Slot[msPreviewEnabled] = Is(!S.TeamSyncRunning);
    else
        A.Slot[msPreviewEnabled] = Is(!S.PersonalSyncRunning);
    A.Slot[msPasteStyleEnabled] = Is(S.Editor && S.HasStyleSource);
    // Group and ungroup: one group is ungrouped (not a composite), two or more are grouped
    // where the active group takes the new group; never with a master instance among them.
    A.GroupTag = A.EditGroupTag = -1;
    bool group = false;
    if (sel && !S.AnySelMaster) {
        // Tag 1 means ungroup, 0 group and -1 neither. Three components give 0, one group gives 1,
        // and one plain component gets 1 here and is set back to -1 below. The tag alone does not
        // offer the command: a single composite group has tag 1, but group is false and the action
        // is hidden.
        A.GroupTag = single ? 1 : 0;
        group = single ? S.SingleIsGroup && !S.SingleIsComposite : S.GroupAcceptsGrouping;
        if (single && !S.SingleIsGroup)
            A.GroupTag = -1;
    }
    A.Slot[msGroupVisible] = A.Slot[msGroupEnabled] = A.Slot[msGroupSeparatorVisible] = Is(group);
    // Edit group: enter the one selected group, or end the group being edited.
    const bool enter = single && S.SingleIsGroup && S.SingleGroupEditable;
    if (enter || (S.Editor && S.EditingChildGroup))
        A.EditGroupTag = enter ? 0 : 1;
    A.Slot[msEditGroupVisible] = Is(enter || (S.Editor && S.EditingChildGroup));
    // Alignment and spacing need two components at least.
    for (int i = msLeftAlignEnabled; i <= msSpaceVertEnabled; ++i)
        A.Slot[i] = Is(sel && S.SelCount > 1);
}

void EnterpriseActionAnswers(const TMainActionState &S, TMainActionAnswers &A)
{
    // This clears the answers of MainActionAnswers too, so those must be applied before the same
    // object is passed here.
    for (TAnswer &a : A.Slot)
        a = TAnswer::Keep;
    // Keep leaves the shared editor commands as the main answers set them.
    A.EditorCommands = TAnswer::Keep;
    // Outside a team project the update entry is shown and needs an open project, while the team
    // export is off. The other four team commands are answered only when no project is open.
    if (!S.TeamProject) {
        A.Slot[msTeamUpdateToTeamFileVisible] = TAnswer::On;
        A.Slot[msTeamUpdateToTeamFileEnabled] = Is(S.Project);
        A.Slot[msTeamExportZVEnabled] = TAnswer::Off;
        // The team commands act on an open team project: without a project they are off.
        if (!S.Project)
            A.Slot[msTeamSyncEnabled] = A.Slot[msTeamShareEnabled] = A.Slot[msTeamRevisionEnabled] =
                A.Slot[msTeamContributorsEnabled] = TAnswer::Off;
        return;
    }
    A.Slot[msTeamSyncEnabled] = A.Slot[msTeamShareEnabled] = Is(S.Project);
    bool revision = false;
    if (S.Project) {
        // While an open team project has no document, the revision and export commands keep their
        // former state.
        if (S.HasDocument) {
            revision = S.HasTeamSyncID;
            A.Slot[msTeamRevisionEnabled] = Is(revision);
            A.Slot[msTeamExportZVEnabled] = TAnswer::On;
        }
    } else {
        A.Slot[msTeamRevisionEnabled] = A.Slot[msTeamExportZVEnabled] = TAnswer::Off;
    }
    // The entry is offered only outside team projects, so only its visibility is answered here.
    A.Slot[msTeamUpdateToTeamFileVisible] = TAnswer::Off;
}

void ApplyMainActionAnswers(const TMainActionTargets &T, const TMainActionAnswers &A)
{
    // The same index addresses the action, its property and its answer. GroupTag and EditGroupTag
    // are not applied here, so the caller has to read them from the answers.
    for (int i = 0; i < msSlotCount; ++i) {
        QAction *a = T.Action[i];
        // A null action is allowed and skipped, just like an answer of Keep.
        if (!a || A.Slot[i] == TAnswer::Keep)
            continue;
        const bool on = A.Slot[i] == TAnswer::On;
        if (T.Visible[i])
            a->setVisible(on);
        else
            a->setEnabled(on);
    }
    // Unlike the slot actions, the entries of this list are used without a null test, so it must
    // hold none.
    if (A.EditorCommands != TAnswer::Keep)
        for (QAction *a : T.EditorCommands)
            a->setEnabled(A.EditorCommands == TAnswer::On);
}

TMainActionUpdateData::~TMainActionUpdateData()
{
    // The registered callback captures this object, so it has to be removed before the object goes
    // away.
    WatchSelection(nullptr);
}

void TMainActionUpdateData::WatchSelection(TZorvGroup *AGroup)
{
    // Watching the same group again neither registers a second callback nor raises the serial.
    if (WatchedGroup == AGroup)
        return;
    if (WatchedGroup)
        WatchedGroup->RemoveComsSelectedChangedNotify(this);
    WatchedGroup = AGroup;
    // Changing the group counts as a selection change, also when the new one is null: a serial of
    // 7 becomes 8 here, and the new group's next selection change makes it 9.
    ++SelectionSerial;
    if (AGroup)
        AGroup->AddComsSelectedChangedNotify(this, [this] { ++SelectionSerial; });
}
