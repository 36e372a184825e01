// Which of the window's commands are enabled and shown: a pure function of one
// state record, applied to the actions. The window gathers the record once per
// event-loop turn after a change (and before a menu shows) and applies the
// answers; nothing is allocated on the way.
#pragma once

#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class TZorvGroup;

/** What the update pass reads of the editor, the selection and the project. */
struct TMainActionState
{
    bool Editor = false, Project = false, Items = false, Preview = false, Locked = false;
    bool CanUndo = false, CanRedo = false, PropContainer = false, ColorPopupOpen = false;
    bool CanSave = false, TeamProject = false, Viewer = false;
    bool TeamSyncRunning = false, PersonalSyncRunning = false;
    /** The editor holds a component whose style a style paste applies. */
    bool HasStyleSource = false;
    int SelCount = 0;
    // Of the one selected component (SelCount 1):
    bool SingleImage = false, SingleImageHasSource = false, SingleCoverFlow = false;
    bool SingleInvisual = false, SingleMaster = false, SingleCanTrans = false, SingleInHostOnlyGroup = false;
    bool SingleAtTop = false, SingleAtBottom = false;
    // The group commands: a master instance among the selection; the one selected is a group,
    // a composite one, one that may be entered; the active group takes a new group of the
    // selection; the active group is a group being edited.
    bool AnySelMaster = false, SelCanBecomeMaster = false, SingleIsGroup = false, SingleIsComposite = false, SingleGroupEditable = false;
    bool GroupAcceptsGrouping = false, EditingChildGroup = false;
    // Team projects:
    bool HasDocument = false, HasTeamSyncID = false;
};

/** A property an answer sets; Keep leaves it as it is. */
enum class TAnswer : signed char { Keep = -1, Off = 0, On = 1 };

/** One answer per action property the pass sets, in the order of the pass. */
enum TMainActionSlot {
    msFormatPainterEnabled, msInsertPictureVisible, msSelAllEnabled, msPasteEnabled, msPrintAllEnabled,
    msPrintCurrentEnabled, msProjectNewEnabled, msRedoEnabled, msUndoEnabled, msAddToUserLibVisible,
    msCopyToBitmapVisible, msSaveAsImageVisible, msCropVisible, msBreakVisible, msExportFragmentEnabled,
    msShowGuideLinesEnabled, msShowRulerEnabled, msPasteVisible, msCloseVisible, msSaveEnabled, msSaveAsEnabled,
    msRightSwitchLibEnabled, msUnMasterVisible, msMasterVisible, msTransToImgVisible, msCopyToBitmapEnabled,
    msCloudSyncEnabled, msCloudShareEnabled, msCloudVersionEnabled, msBringToFrontEnabled, msSendToBackEnabled,
    msMoveUpEnabled, msMoveDownEnabled, msPreviewEnabled, msPasteStyleEnabled, msGroupVisible, msGroupEnabled,
    msEditGroupVisible, msLeftAlignEnabled, msHoriCenterAlignEnabled, msRightAlignEnabled, msTopAlignEnabled,
    msVertCenterAlignEnabled, msBottomAlignEnabled, msSpaceHoriEnabled, msSpaceVertEnabled,
    // menu entries of the window's own (the export submenu, the image's fit submenu, the
    // component menu's separators before group and before master)
    msExportMenuEnabled, msImageFitVisible, msImageFitEnabled, msGroupSeparatorVisible, msMasterSeparatorVisible,
    // a master is made of selected components of the page itself
    msMasterEnabled,
    // the team-project list
    msTeamUpdateToTeamFileVisible, msTeamUpdateToTeamFileEnabled, msTeamExportZVEnabled, msTeamSyncEnabled,
    msTeamShareEnabled, msTeamRevisionEnabled, msTeamContributorsEnabled,
    msSlotCount
};

struct TMainActionAnswers
{
    TAnswer Slot[msSlotCount];
    /** The commands that act only on an open page and have no rule of their own: on with a
     *  page editor, off without one. */
    TAnswer EditorCommands = TAnswer::Keep;
    /** The tags of Group (0 group, 1 ungroup) and Edit group (0 enter, 1 end); -1 keeps them. */
    signed char GroupTag = -1, EditGroupTag = -1;
};

/** The main list's answers for a state (the team-project slots stay Keep). */
void MainActionAnswers(const TMainActionState &S, TMainActionAnswers &AAnswers);
/** The team-project list's answers (only its own slots). */
void EnterpriseActionAnswers(const TMainActionState &S, TMainActionAnswers &AAnswers);

/** The action and property of each slot, resolved once by name. */
struct TMainActionTargets
{
    QAction *Action[msSlotCount] = {};
    bool Visible[msSlotCount] = {};
    std::vector<QAction *> EditorCommands;
};
/** The names of the commands of TMainActionAnswers::EditorCommands. */
const std::vector<const char *> &MainEditorCommandNames();
/** Resolves the slots with a lookup of actions by name. */
template <typename F> void ResolveMainActionTargets(TMainActionTargets &T, F AFind);
/** The action name and property ("Enabled"/"Visible") of a slot. */
const char *MainActionSlotName(TMainActionSlot ASlot, bool &AVisible);
/** Sets what the answers say. */
void ApplyMainActionAnswers(const TMainActionTargets &T, const TMainActionAnswers &A);

template <typename F> void ResolveMainActionTargets(TMainActionTargets &T, F AFind)
{
    for (int i = 0; i < msSlotCount; ++i) {
        bool visible = false;
        const char *name = MainActionSlotName(TMainActionSlot(i), visible);
        T.Action[i] = AFind(QString::fromLatin1(name));
        T.Visible[i] = visible;
    }
    T.EditorCommands.clear();
    for (const char *name : MainEditorCommandNames())
        if (QAction *a = AFind(QString::fromLatin1(name)))
            T.EditorCommands.push_back(a);
}

/** What the group commands need to know of a selection that takes a walk over it, kept
 *  until the selection changes: its group's selection notification (the serial), or a
 *  change of the list itself (its length, storage, first or last entry) ends it. */
struct TSelectionFacts
{
    const void *Group = nullptr;
    quint64 Serial = ~quint64(0);
    qsizetype Size = -1;
    const void *Data = nullptr, *First = nullptr, *Last = nullptr;
    bool AnyMaster = false, CanBecomeMaster = false;
};

/** What the window keeps for its passes: the record, the answers and the resolved actions. */
struct TMainActionUpdateData
{
    TMainActionUpdateData() = default;
    TMainActionUpdateData(const TMainActionUpdateData &) = delete;
    TMainActionUpdateData &operator=(const TMainActionUpdateData &) = delete;
    /** Leaves the watched group's selection notification. */
    ~TMainActionUpdateData();
    /** Watches the selection of AGroup (the active group) from now on. */
    void WatchSelection(TZorvGroup *AGroup);

    TMainActionState State;
    QPointer<TZorvGroup> WatchedGroup;
    quint64 SelectionSerial = 0;
    TSelectionFacts Facts;
    TMainActionAnswers Answers;
    TMainActionTargets Targets;
    QAction *Group = nullptr, *EditGroup = nullptr;
    QAction *Contributors = nullptr, *Revision = nullptr;
};
