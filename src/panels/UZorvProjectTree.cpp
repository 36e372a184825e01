/*
 * Runs the commands of the project's page tree: creating, cloning, grouping, moving, renaming,
 * deleting and pasting pages and modules, with tree rows and document nodes kept in step.
 * CanExecuteAction tells whether a command is available and ExecuteAction runs it; the command
 * methods mostly ask their own test again, since keys reach them directly. Most commands set a
 * project status for their length, and the tests refuse while it is not normal. In a team project,
 * editing locks decide as well. Grouping, cloning and pasting put rows and nodes back when they
 * fail.
 */
#include "UZorvProjectTree.h"

#include "FormProjectPaste.h"
#include "FormProjectRenameDlg.h"
#include "UPageZoomer.h"

#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

bool IsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

/** The hourglass for the length of a command, put back however it ends. */
class TWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so scopes may nest, but each set needs exactly one
    // restore. Copying is deleted because a copy would restore twice.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

/** A command's status for its length; normal again however it ends. */
class TStatusScope
{
public:
    TStatusScope(IProjectDisplay *ADisplay, TProjectStatus AStatus) : FDisplay(ADisplay)
    {
        FDisplay->SetProjectStatus(AStatus);
    }
    // The end sets psNormal, not the status found at the start, so an inner scope would end the
    // outer command's status early. CreateSpecialNewPage saves and restores the status by hand for
    // this reason.
    ~TStatusScope() { FDisplay->SetProjectStatus(TProjectStatus::psNormal); }
    TStatusScope(const TStatusScope &) = delete;
    TStatusScope &operator=(const TStatusScope &) = delete;

private:
    IProjectDisplay *FDisplay;
};

/** Pages of a subtree, depth-first, the node first. */
void CollectPages(TZorvAbstractNode *ANode, QList<TZorvPage *> &AOut)
{
    // A page is added and then searched as well, since pages can hold child pages; a module is
    // searched without being added. The node must not be null.
    if (auto *p = dynamic_cast<TZorvPage *>(ANode))
        AOut.append(p);
    for (TZorvAbstractNode *c : ANode->AllNodeItems())
        CollectPages(c, AOut);
}

/** The title as it is kept: characters below code 33 dropped at both ends. */
QString TrimTitle(const QString &AText)
{
    // A tab, a space, "Home" and a line break give "Home"; a text of blanks alone gives an empty
    // string. Spaces inside the title stay.
    int b = 0, e = int(AText.size());
    while (b < e && AText.at(b).unicode() < 33)
        ++b;
    while (e > b && AText.at(e - 1).unicode() < 33)
        --e;
    return AText.mid(b, e - b);
}

} // namespace

QString TZorvProjectTree::DeleteConfirmLabel()
{
    return MessageTable[msgProjectTreeDeleteConfirmInput];
}

TZorvProjectTree::TZorvProjectTree(QWidget *AOwner, TProjectManager *AManager)
    : TZorvSimpleProjectTree(AOwner, AManager)
{
    SetIsDragAllowed(true);
    SetIsUseRepeatClickRename(true);
    SetMultiSelect(true);
    LimitTextLength(RenameEditor(), MaxTitleLength);
    // Qt's own triggers are off so that editing starts through the tree's rename paths, such as
    // F2, which goes through RenameItem and its tests.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Beside the tree, on its window, until the main window names its own place.
    FPageZoomer = new TPageZoomer(AOwner ? AOwner->window() : this);
}

TZorvProjectTree::~TZorvProjectTree()
{
    // The zoomer belongs to the window rather than the tree, so the tree has to delete it; the
    // guarded pointer is null if the window went first.
    delete FPageZoomer.data();
    delete FConvertProjectImage;
    // The override cursor is application-wide. A tree destroyed between BeforeSave and AfterSave
    // would otherwise leave the hourglass on.
    if (FSaveCursor)
        QApplication::restoreOverrideCursor();
}

// ---- rules of ownership --------------------------------------------------------------

bool TZorvProjectTree::LockedByMe(const TZorvAbstractNode *ANode)
{
    return ANode && ANode->IsLockedEditor();
}

bool TZorvProjectTree::IsMain(const TZorvAbstractNode *ANode)
{
    return ANode && ANode->NodeDataType() == ndtMainModuleData;
}

// The team rule for adding beside or into a node. The main module accepts without a lock, a module
// needs the user's own lock, and for other nodes the parent is asked, because the new page lands
// beside them. A page directly under the main module thus accepts although it is not locked
// itself, while a page in an unlocked module does not.
bool TZorvProjectTree::AcceptsNewPages(const TZorvAbstractNode *ANode) const
{
    if (!ANode)
        return false;
    if (IsMain(ANode))
        return true;
    if (ANode->NodeDataType() == ndtModuleData)
        return LockedByMe(ANode);
    const TZorvAbstractNode *parent = ANode->ParentNode();
    return IsMain(parent) || LockedByMe(parent);
}

// A node that is deleted, or lies under a deleted one, passes without a lock. An empty selection
// gives true, so callers that need rows must test for that themselves.
bool TZorvProjectTree::IsSelectionEditable() const
{
    if (IsPreviewApp)
        return false;
    for (TZorvTreeViewItem *i : MultiSelected()) {
        TZorvAbstractNode *n = i->DataSource();
        if (!n)
            return false;
        if (!(n->IsDeleted() || n->IsParentDeleted() || LockedByMe(n)))
            return false;
    }
    return true;
}

// An empty selection gives true here too. Top-level rows have a null parent and match one another.
bool TZorvProjectTree::AllSelectedHaveParent(QTreeWidgetItem *AParent) const
{
    for (TZorvTreeViewItem *i : MultiSelected())
        if (i->parent() != AParent)
            return false;
    return true;
}

TZorvTreeViewItem *TZorvProjectTree::ReferenceItem() const
{
    // The clicked row goes before the selected one. The result can be null, which the create
    // commands test for.
    return CurrentClickItem() ? CurrentClickItem() : Selected();
}

// ---- availability ----------------------------------------------------------------------

bool TZorvProjectTree::IsRunningWorker()
{
    // Any status but psNormal counts, including psSaving between BeforeSave and AfterSave, so
    // commands are refused during a save.
    return GetProjectStatus() != TProjectStatus::psNormal;
}

// In a team project the first selected row decides, and the clicked row is asked only when nothing
// is selected. Outside a team project an idle tree is enough; CreateNewPage tests for a reference
// row itself.
bool TZorvProjectTree::CanNewPage()
{
    if (IsRunningWorker())
        return false;
    if (!IsTeam())
        return true;
    if (!MultiSelected().isEmpty())
        return AcceptsNewPages(MultiSelected().first()->DataSource());
    return CurrentClickItem() && AcceptsNewPages(CurrentClickItem()->DataSource());
}

bool TZorvProjectTree::CanNewChildPage()
{
    if (MultiSelected().size() > 1 || IsRunningWorker())
        return false;
    if (IsTeam() && MultiSelected().size() == 1) {
        // The new page goes inside this node, so its own lock counts. AcceptsNewPages would ask
        // the parent of a page instead.
        TZorvAbstractNode *n = MultiSelected().first()->DataSource();
        if (!IsMain(n) && !LockedByMe(n))
            return false;
    }
    return true;
}

bool TZorvProjectTree::CanNewChildModule()
{
    return CanNewChildPage();
}

bool TZorvProjectTree::CanNewModule()
{
    if (IsRunningWorker())
        return false;
    if (IsTeam() && !MultiSelected().isEmpty())
        return AcceptsNewPages(MultiSelected().first()->DataSource());
    return true;
}

// The clicked row must be one of the selected rows, must not be the main module, and must share
// its parent with them, because CloneItems puts the copies under a single parent.
bool TZorvProjectTree::CanClone()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    if (IsRunningWorker() || !click || IsMain(click->DataSource()) || !click->isSelected()
        || !MultiSelected().contains(click))
        return false;
    if (!AllSelectedHaveParent(click->parent()))
        return false;
    if (IsTeam()) {
        TZorvAbstractNode *first = MultiSelected().first()->DataSource();
        if (IsMain(first))
            return false;
        // Directly under the main module copies need no lock; anywhere else each selected node
        // must be locked by the user.
        if (!IsMain(first ? first->ParentNode() : nullptr))
            for (TZorvTreeViewItem *i : MultiSelected())
                if (!LockedByMe(i->DataSource()))
                    return false;
    }
    return true;
}

bool TZorvProjectTree::CanDelete()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    if (IsRunningWorker() || !click || !MultiSelected().contains(click))
        return false;
    // The main module is the root the other nodes hang from, so a selection that includes it
    // cannot be deleted in either project type.
    for (TZorvTreeViewItem *i : MultiSelected())
        if (IsMain(i->DataSource()))
            return false;
    return !IsTeam() || IsSelectionEditable();
}

bool TZorvProjectTree::CanRename()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    if (IsRunningWorker() || MultiSelected().size() != 1 || !click)
        return false;
    // Outside a team project the main module keeps its name. In a team project it can be renamed
    // without a lock, and RenameItem then opens the project dialog instead of the row's editor.
    if (!IsTeam())
        return !IsMain(click->DataSource());
    return IsMain(click->DataSource()) || IsPreviewApp || LockedByMe(click->DataSource());
}

bool TZorvProjectTree::CanClassifyToNewModule()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    if (IsRunningWorker() || !click || !MultiSelected().contains(click) || MultiSelected().size() < 2)
        return false;
    if (MultiSelected().first()->ItemType() == ItModule)
        return false;
    TZorvAbstractNode *first = MultiSelected().first()->DataSource();
    if (!first)
        return false;
    // The rows must share one parent node, because the new module takes their place under that
    // parent. In a team project each of them must also be locked by the user, since each changes
    // its parent.
    for (TZorvTreeViewItem *i : MultiSelected()) {
        TZorvAbstractNode *n = i->DataSource();
        if (!n || n->ParentNode() != first->ParentNode())
            return false;
        if (IsTeam() && !LockedByMe(n))
            return false;
    }
    return true;
}

namespace {
/** The first (AUp) or last visible sibling beyond an item, or null. */
QTreeWidgetItem *VisibleSiblingBeyond(QTreeWidgetItem *AItem, bool AUp)
{
    QTreeWidgetItem *p = AItem->parent();
    if (!p)
        return nullptr;
    // Yields the nearest visible sibling in the given direction. With rows A, hidden B and C,
    // going up from C gives A.
    for (int k = p->indexOfChild(AItem) + (AUp ? -1 : 1); k >= 0 && k < p->childCount(); k += AUp ? -1 : 1)
        if (!p->child(k)->isHidden())
            return p->child(k);
    return nullptr;
}
} // namespace

bool TZorvProjectTree::CanMoveNodeUp()
{
    if (IsRunningWorker() || MultiSelected().isEmpty())
        return false;
    QList<TZorvTreeViewItem *> sel = MultiSelected();
    SortItemsByIndex(sel, true);
    QTreeWidgetItem *parent = sel.first()->parent();
    if (!parent || !AllSelectedHaveParent(parent))
        return false;
    // Only the topmost selected row is measured: with rows 0 and 2 selected, moving up is refused
    // although row 2 has room. Team projects keep deleted rows as hidden ones, so there an index
    // above 0 proves nothing and a visible neighbour is looked for.
    if (!IsTeam())
        return sel.first()->SiblingIndex() > 0;
    return IsSelectionEditable() && VisibleSiblingBeyond(sel.first(), true);
}

bool TZorvProjectTree::CanMoveNodeDown()
{
    if (IsRunningWorker() || MultiSelected().isEmpty())
        return false;
    QList<TZorvTreeViewItem *> sel = MultiSelected();
    SortItemsByIndex(sel, true);
    QTreeWidgetItem *parent = sel.first()->parent();
    if (!parent || !AllSelectedHaveParent(parent))
        return false;
    // The mirror of the test for moving up: with five children, a lowest selected row at index 4
    // has nowhere to go.
    if (!IsTeam())
        return sel.last()->SiblingIndex() < parent->childCount() - 1;
    return IsSelectionEditable() && VisibleSiblingBeyond(sel.last(), false);
}

bool TZorvProjectTree::CanMovePrevious()
{
    return !IsRunningWorker() && CurrentClickItem() && CanMoveNodeUp();
}

bool TZorvProjectTree::CanMoveNext()
{
    return !IsRunningWorker() && CurrentClickItem() && CanMoveNodeDown();
}

bool TZorvProjectTree::CanChangePageStatus()
{
    if (IsRunningWorker() || MultiSelected().isEmpty())
        return false;
    TZorvAbstractNode *first = MultiSelected().first()->DataSource();
    if (!first)
        return false;
    // The type of the first selected node stands for the whole selection; the types of the others
    // are not tested.
    const TNodeDataType t = first->NodeDataType();
    if (t != ndtPageData && t != ndtMasterPageData && t != ndtModuleData)
        return false;
    return !IsTeam() || IsSelectionEditable();
}

bool TZorvProjectTree::CanImportPicturePages()
{
    TZorvDocument *doc = ProjectManager()->Document();
    return !IsRunningWorker() && doc && doc->ProjectParam().Params.IsMobilePlatform();
}

bool TZorvProjectTree::CanImportFragment()
{
    if (IsRunningWorker() || MultiSelected().size() != 1)
        return false;
    TZorvAbstractNode *n = MultiSelected().first()->DataSource();
    return !IsTeam() || IsMain(n) || LockedByMe(n);
}

bool TZorvProjectTree::IsSavePropAlert()
{
    TZorvDocument *doc = ProjectManager()->Document();
    if (!doc)
        return false;
    const int pages = doc->GetMainModule()->GetAllNodeCount(false, false, TNodeDataTypes{ndtPageData});
    const TZorvPlatform p = doc->ProjectParam().Params.ZorvPlatform;
    // The limit is 60 pages for the two platforms named here and 100 for others. Only nodes of
    // type ndtPageData are counted.
    return (p == MtWeb || p == MtBlank) ? pages > 59 : pages > 99;
}

bool TZorvProjectTree::IsLargeOperation(int ACount)
{
    TZorvDocument *doc = ProjectManager()->Document();
    if (!doc)
        return false;
    const int pages = doc->GetMainModule()->GetAllNodeCount(false, false, TNodeDataTypes{ndtPageData});
    // Both the project and the operation have to be big enough. In a project of 25 pages, 6 items
    // are not large but 10 are; from 40 pages on, 5 items are enough.
    return (pages > 19 && ACount > 9) || (pages > 39 && ACount > 4);
}

// ---- commands ---------------------------------------------------------------------------

bool TZorvProjectTree::CanExecuteAction(TProjectAction AAction)
{
    switch (AAction) {
    case paNewPage:
    case paInsertPage:
    case paNewPageFromTemplate:
        return CanNewPage();
    case paNewChildPage:
        return CanNewChildPage();
    case paNewModule:
        return CanNewModule();
    case paNewChildModule:
        return CanNewChildModule();
    case paMoveNext:
        return CanMoveNext();
    case paMovePrivious:
        return CanMovePrevious();
    case paCloneSingle:
    case paCopySingle:
        return CanSingleCopy();
    case paNewClassfiyModule:
        return CanClassifyToNewModule();
    case paDelete:
        return CanDelete();
    case paClone:
        return CanClone();
    case paRename:
        return CanRename();
    case paCopy:
        return CanCopy();
    case paPaste:
        return CanPaste();
    case paCut:
    case paMoveTo:
        return CanCut();
    case paAddTemplate:
        return CanAddTemplate();
    case paCopyTo:
        return CanCopyTo();
    case paChangePageStatus:
        return CanChangePageStatus();
    case paImportPicutrePages:
        return CanImportPicturePages();
    case paImportFragment:
        return CanImportFragment();
    case paLockPage:
        return CanLockPage();
    case paUnLockPage:
        return CanUnLockPage();
    case paUnlockAllPages:
        return HasMyLockedPages();
    case paCreateSpecialPage:
        // CreateSpecialNewPage makes its own checks and is also used while the project opens, when
        // the status is not normal, so no status test is made here.
        return true;
    }
    // The switch has no default, so a value outside the listed actions ends here. The call must
    // throw, as the function has no value to return after it.
    RaiseUnknownError();
}

// Returns the new page or module for the create actions and null for the others, so null does not
// mean failure. The base class sees the action first, and a disabled tree stops after that.
QObject *TZorvProjectTree::ExecuteAction(TProjectAction AAction, void *APointer)
{
    TZorvSimpleProjectTree::ExecuteAction(AAction, APointer);
    if (!FIsFunctionEnabled)
        return nullptr;
    switch (AAction) {
    case paNewPage:
    case paNewPageFromTemplate:
        return CreateNewPage(cpAfter, cnpOpenNewPage);
    case paInsertPage:
        return CreateNewPage(cpInsert, cnpOpenNewPage);
    case paNewChildPage:
        return CreateNewChildPage(cpEnter, cnpOpenNewPage);
    case paNewModule:
        return CreateNewModule(cpAfter);
    case paNewChildModule:
        return CreateNewChildModule(cpEnter);
    case paMoveNext:
        MoveItemToNext();
        break;
    case paMovePrivious:
        MoveItemToPrivious();
        break;
    case paCloneSingle:
        // CloneItems tests only the general cloning rules, so the rule that a selected page must
        // have children is asked here.
        if (CanSingleCopy())
            CloneItems(false);
        break;
    case paCopySingle:
        Copy(false);
        break;
    case paCopy:
        Copy(true);
        break;
    case paPaste:
        Paste();
        break;
    case paCut:
        Cut();
        break;
    case paCopyTo:
        CopyTo();
        break;
    case paMoveTo:
        MoveTo();
        break;
    case paImportFragment:
        // Checked here as every other command is (the import adds under the selection).
        if (CanImportFragment())
            ProjectManager()->Fragment().ImportFragment();
        break;
    case paNewClassfiyModule:
        CreateClassifyNewModule();
        break;
    case paDelete:
        DeleteItem();
        break;
    case paClone:
        CloneItems(true);
        break;
    case paRename:
        RenameItem();
        break;
    case paAddTemplate:
        // Throws, so control does not run on into the next case.
        RaiseUnknownError();
    case paChangePageStatus:
        // The caller must pass the address of a quint8 holding the status; without one the action
        // does nothing. The range is tested in ChangePageStatus.
        if (APointer)
            ChangePageStatus(*static_cast<const quint8 *>(APointer));
        break;
    case paCreateSpecialPage:
        CreateSpecialNewPage();
        break;
    case paLockPage:
        LockPage(nullptr);
        break;
    case paUnLockPage:
        UnLockPage(nullptr);
        break;
    case paUnlockAllPages:
        UnLockAllPages();
        break;
    default:
        // A value outside the list is ignored.
        break;
    }
    return nullptr;
}

TZorvPage *TZorvProjectTree::CreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                           const std::function<void(TZorvPage *)> &AProc)
{
    if (!CanNewPage())
        return nullptr;
    TZorvTreeViewItem *ref = ReferenceItem();
    TZorvDocument *doc = ProjectManager()->Document();
    if (!ref || !doc || !ref->DataSource())
        return nullptr;
    TZorvTreeViewItem *target = nullptr;
    int index = -1;
    // A page as reference sends the new one to its parent, a module takes it inside. With pages A,
    // B and C and B as reference, cpInsert keeps index 1, so the new row takes B's place and B
    // moves down; cpAfter gives no index.
    switch (APosition) {
    case cpAfter:
        target = ref->ItemType() == ItPage && ref->ParentItem() ? ref->ParentItem() : ref;
        break;
    case cpEnter:
        target = ref;
        break;
    case cpInsert:
        if (ref->ItemType() == ItPage && ref->ParentItem()) {
            target = ref->ParentItem();
            index = ref->SiblingIndex();
        } else {
            target = ref;
        }
        break;
    default:
        RaiseUnknownError();
    }
    TZorvPage *page = nullptr;
    TZorvTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psNewing);
        SelectOnly(ref);
        page = doc->AddPage(target->DataSource(), QString());
        if (!page)
            return nullptr;
        // The index is capped at the last place in the node list, so four nodes allow 0 to 3. Row
        // and node order can differ until the rows are written back, which is why a row index may
        // not fit.
        if (index >= 0) {
            // The document keeps the order of the rows (written back at the next save).
            target->DataSource()->InsertNode(
                std::min(index, int(target->DataSource()->AllNodeItems().size()) - 1), page, false, false);
            item = CreatePageItem(page, target, true, nullptr, index);
        } else {
            item = CreatePageItem(page, target);
        }
        // The lock is asked for at once, because later commands on the new node, such as deleting
        // it, test LockedByMe.
        if (IsTeam())
            RequestLockOfNewNode(page, false);
        // Runs while the status is still psNewing, so commands that ask IsRunningWorker are
        // refused inside this callback. The title editor is not open yet.
        if (AProc)
            AProc(page);
        RecountPages();
    }
    // Done after the status scope has ended: the row's rename test goes through CanRename, which
    // refuses while a command is running.
    if (AOpenType == cnpOpenNewPage && item) {
        SetOpenItem(item);
        SelectOnly(item);
        OpenTitleEditor(item);
    }
    return page;
}

TZorvPage *TZorvProjectTree::CreateNewChildPage(TCreatePositionType APosition,
                                                TCreateNewPageAfterOpenType AOpenType,
                                                const std::function<void(TZorvPage *)> &AProc)
{
    if (!CanNewChildPage())
        return nullptr;
    // A child page goes into the reference row whatever it is; the team rule of
    // the new-page test is the child test's here.
    TZorvTreeViewItem *ref = ReferenceItem();
    TZorvDocument *doc = ProjectManager()->Document();
    if (!ref || !doc || !ref->DataSource())
        return nullptr;
    // The three positions are accepted but act alike, since a child goes inside the reference row
    // either way. Other values raise an error before anything is created.
    if (APosition != cpEnter && APosition != cpAfter && APosition != cpInsert)
        RaiseUnknownError();
    TZorvTreeViewItem *item = nullptr;
    TZorvPage *page = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psNewing);
        SelectOnly(ref);
        page = doc->AddPage(ref->DataSource(), QString());
        if (!page)
            return nullptr;
        item = CreatePageItem(page, ref);
        // The new row would stay out of sight in a collapsed parent, and its title editor with it.
        if (!ref->isExpanded())
            ref->setExpanded(true);
        if (IsTeam())
            RequestLockOfNewNode(page, false);
        if (AProc)
            AProc(page);
        RecountPages();
    }
    if (AOpenType == cnpOpenNewPage && item) {
        SetOpenItem(item);
        SelectOnly(item);
        OpenTitleEditor(item);
    }
    return page;
}

// Shared end of the two module commands. The target must be a row with a node behind it. AExpand
// is set for a child module, whose parent may still be collapsed.
TZorvModule *TZorvProjectTree::AddModuleUnder(TZorvDocument *ADoc, TZorvTreeViewItem *ATarget, bool AExpand)
{
    TZorvModule *module = nullptr;
    TZorvTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psNewing);
        module = ADoc->AddModule(ATarget->DataSource(), QString());
        if (!module)
            return nullptr;
        item = CreatePageItem(module, ATarget);
        if (AExpand && !ATarget->isExpanded())
            ATarget->setExpanded(true);
        if (IsTeam())
            RequestLockOfNewNode(module, false);
        RecountPages();
    }
    SelectOnly(item);
    // Focus goes to the tree before the editor opens; taken afterwards, it would be pulled away
    // from the editor.
    setFocus();
    OpenTitleEditor(item);
    return module;
}

TZorvModule *TZorvProjectTree::CreateNewModule(TCreatePositionType APosition)
{
    if (!CanNewModule())
        return nullptr;
    TZorvTreeViewItem *ref = ReferenceItem();
    TZorvDocument *doc = ProjectManager()->Document();
    if (!ref || !doc)
        return nullptr;
    TZorvTreeViewItem *target = nullptr;
    switch (APosition) {
    case cpEnter:
        target = ref;
        break;
    case cpAfter:
    case cpInsert:
        // With a module as reference the new one becomes its sibling, unlike CreateNewPage, which
        // puts a page inside the module. The main module and top-level rows have no usable parent,
        // so they take it inside.
        target = IsMain(ref->DataSource()) || !ref->ParentItem() ? ref : ref->ParentItem();
        break;
    default:
        RaiseUnknownError();
    }
    return AddModuleUnder(doc, target, false);
}

TZorvModule *TZorvProjectTree::CreateNewChildModule(TCreatePositionType APosition)
{
    if (!CanNewChildModule())
        return nullptr;
    TZorvTreeViewItem *ref = ReferenceItem();
    TZorvDocument *doc = ProjectManager()->Document();
    if (!ref || !doc)
        return nullptr;
    if (APosition != cpEnter && APosition != cpAfter && APosition != cpInsert)
        RaiseUnknownError();
    // Only cpEnter puts the module into an ordinary reference row; the other two positions use
    // that row's parent, as CreateNewModule does.
    TZorvTreeViewItem *target = APosition == cpEnter || IsMain(ref->DataSource()) || !ref->ParentItem()
                                    ? ref
                                    : ref->ParentItem();
    return AddModuleUnder(doc, target, true);
}

// Adds a page inside the reference row without asking the availability tests and without opening
// or renaming it. The caller gets null when there is no reference row, document or node.
TZorvPage *TZorvProjectTree::CreateSpecialNewPage()
{
    TZorvTreeViewItem *ref = ReferenceItem();
    TZorvDocument *doc = ProjectManager()->Document();
    if (!ref || !doc || !ref->DataSource())
        return nullptr;
    // Also asked while the project opens: the status it had comes back.
    const TProjectStatus before = GetProjectStatus();
    SetProjectStatus(TProjectStatus::psNewing);
    TZorvPage *page = nullptr;
    try {
        SelectOnly(ref);
        page = doc->AddPage(ref->DataSource(), QString());
        if (page) {
            CreatePageItem(page, ref);
            if (IsTeam())
                RequestLockOfNewNode(page, false);
            RecountPages();
        }
    } catch (...) {
        // TStatusScope would leave psNormal behind here, which would tell the rest of a project
        // still opening that commands may run.
        SetProjectStatus(before);
        throw;
    }
    SetProjectStatus(before);
    return page;
}

void TZorvProjectTree::CreateClassifyNewModule()
{
    if (!CanClassifyToNewModule())
        return;
    TZorvDocument *doc = ProjectManager()->Document();
    TStatusScope status(this, TProjectStatus::psClassifing);
    RefreshSelectedPages();
    SyncInternalSelection();
    // A copy, because ClearSelection below empties the selection while the rows are still needed.
    const QList<TZorvTreeViewItem *> list = InternalMultiSelected();
    TZorvTreeViewItem *parentItem = CurrentClickItem()->ParentItem();
    TZorvAbstractNode *parentNode = list.first()->DataSource()->ParentNode();
    TWaitCursor wait;
    // Where every node and row stood, to put them back if grouping fails.
    struct TPlace { TZorvTreeViewItem *Item; TZorvAbstractNode *Node; int RowIndex; int NodeIndex; };
    QList<TPlace> places;
    for (TZorvTreeViewItem *i : list)
        places.append({i, i->DataSource(), i->SiblingIndex(),
                       int(parentNode->AllNodeItems().indexOf(i->DataSource()))});
    // Rows go back lowest index first. With B and D taken from A B C D E, putting B at 1 and then
    // D at 3 restores the order; D first would land after E.
    std::sort(places.begin(), places.end(), [](const TPlace &A, const TPlace &B) { return A.RowIndex < B.RowIndex; });
    TZorvModule *module = nullptr;
    TZorvTreeViewItem *newItem = nullptr;
    QList<TPlace> movedRows;
    BeginUpdate();
    try {
        module = doc->AddModule(parentNode, QString());
        if (!module)
            RaiseError(QStringLiteral("Page Item is nil"));
        // Each node goes in at 0, so the list is walked backwards to keep its order: for P and Q,
        // Q goes in first and P lands before it.
        for (int k = int(list.size()) - 1; k >= 0; --k)
            module->InsertNode(0, list[k]->DataSource(), true, true);
        newItem = CreatePageItem(module, nullptr);
        ClearSelection();
        for (const TPlace &p : places) {
            // Qt does not add a tree item that still has a parent, so the row has to leave its old
            // one first. Rows are noted as they go, so the recovery takes back only those that
            // were moved.
            if (TZorvTreeViewItem *from = p.Item->ParentItem())
                from->TakeChildItem(p.Item);
            movedRows.append(p);
        }
        for (TZorvTreeViewItem *i : list)
            newItem->AddChildItem(i);
        parentItem->AddChildItem(newItem);
        if (IsTeam())
            RequestLockOfNewNode(module, false);
        ClassifyMoved(module);
    } catch (...) {
        // The rows and the nodes go back where they stood; the new module leaves.
        for (const TPlace &p : movedRows) {
            if (TZorvTreeViewItem *from = p.Item->ParentItem())
                from->TakeChildItem(p.Item);
        }
        // Only rows without a parent are put back, which leaves alone those the failure came too
        // early to move. The index is capped in case the parent now has fewer rows.
        for (const TPlace &p : places)
            if (!p.Item->parent())
                parentItem->InsertChildItem(std::min(p.RowIndex, parentItem->childCount()), p.Item);
        QList<TPlace> byNode = places;
        // Nodes have their own sort, because their order in the document can differ from the order
        // of the rows until the next save.
        std::sort(byNode.begin(), byNode.end(), [](const TPlace &A, const TPlace &B) { return A.NodeIndex < B.NodeIndex; });
        for (const TPlace &p : byNode)
            if (p.Node->ParentNode() != parentNode)
                parentNode->InsertNode(p.NodeIndex, p.Node, false, false);
        // Deleting a tree item deletes its child items too, so the moved rows had to be taken out
        // of it first. It is null if the failure came before it was made.
        delete newItem;
        // The module goes last, once its nodes are back under the old parent; removing it earlier
        // would take them along.
        if (module)
            parentNode->RemoveNode(module, true, false);
        EndUpdate();
        RecountPages();
        TAlert::Ok(MessageTable[msgProjectClassifyNewModuleError]);
        return;
    }
    EndUpdate();
    RecountPages();
    newItem->setExpanded(true);
    SelectItems({newItem});
    OpenTitleEditor(newItem);
}

void TZorvProjectTree::CloneItems(bool ACloneBranch)
{
    if (!CanClone())
        return;
    // Kept outside the block, because the rename that depends on it has to wait for the end of the
    // status.
    int made = 0;
    {
        TStatusScope status(this, TProjectStatus::psCloning);
        TWaitCursor wait;
        const bool notice = IsLargeOperation(GetSelectedPageCount());
        if (notice)
            TPopInfo::Show(window(), MessageTable[msgProjectTreeCloningPageWait]);
        // The open page is saved first, so the copy includes edits not yet stored in it.
        if (TZorvPage *open = GetCurrentOpenPage())
            ProjectManager()->Events().DoProjectPageChangeEvent(open, PmOnlySave);
        SyncInternalSelection();
        QList<TZorvTreeViewItem *> list = InternalMultiSelected();
        TZorvTreeViewItem *target = list.first()->ParentItem();
        // The copies go below the lowest selected row: with rows 1 and 3 selected the first copy
        // gets index 4.
        int index = 0;
        for (TZorvTreeViewItem *i : list)
            index = std::max(index, i->SiblingIndex() + 1);
        QList<TZorvAbstractNode *> sources;
        for (TZorvTreeViewItem *i : std::as_const(list))
            sources.append(i->DataSource());
        QList<TZorvAbstractNode *> clones;
        QList<TZorvTreeViewItem *> tops;
        try {
            // The list of clones fills as copies are made, so after a failure halfway the handler
            // still knows them. The list of rows is set only on success; AddCloneRows deletes its
            // own rows when it fails.
            CloneInto(sources, ACloneBranch, true, target, clones);
            tops = AddCloneRows(clones, target, index);
        } catch (...) {
            TakeBackClones(tops, clones, target);
            // The notice stays up until it is released, so both the failing and the normal path
            // have to do it.
            if (notice)
                TPopInfo::ReleaseSelf();
            TZorvLogger::Submit(QStringLiteral("TZorvProjectTree.CloneItems"));
            TAlert::Ok(MessageTable[msgProjectCloneError]);
            setFocus();
            return;
        }
        if (notice)
            TPopInfo::ReleaseSelf();
        SelectItems(tops);
        // A single copied page is opened; several copies, or a module, are just selected.
        if (tops.size() == 1 && tops.first()->ItemType() == ItPage)
            SetOpenItem(tops.first());
        made = int(tops.size());
    }
    setFocus();
    // The status scope has ended by now; inside it CanRename would refuse.
    if (made > 0)
        RenameItem();
}

// Copies the open page without its child pages and puts the copy right below it. The selection
// still has to pass CanClone, although the copy is of the open page. Returns false when a test
// refuses; a failing copy throws to the caller.
bool TZorvProjectTree::CloneCurrentPage(const std::function<void(TZorvPage *)> &AProc,
                                        TCreateNewPageAfterOpenType AOpenType, const QString &ATitle)
{
    if (!CanClone())
        return false;
    TZorvPage *open = GetCurrentOpenPage();
    TZorvTreeViewItem *openItem = OpenItem();
    if (!open || !openItem || !open->ParentNode())
        return false;
    // The receiving node is the open page's parent: its lock is the one that counts.
    if (IsTeam() && !AcceptsNewPages(open))
        return false;
    TZorvTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psCloning);
        ProjectManager()->Events().DoProjectPageChangeEvent(open, PmOnlySave);
        TZorvPage *clone = nullptr;
        {
            // As for any clone: its links to other pages are recorded with them, so a
            // page's removal finds them on the copy too.
            TCloneBatch batch(ProjectManager()->Document()->CloneHubs());
            clone = dynamic_cast<TZorvPage *>(open->Clone(false, true));
            if (!clone)
                RaiseError(QStringLiteral("Page Item is nil"));
            if (!ATitle.isEmpty())
                clone->SetTitle(ATitle);
            open->ParentNode()->AddNode(clone, true, true);
        }
        // The copy's row gets the open row's index plus one, so a page at index 2 has its copy at
        // 3.
        item = CreatePageItem(clone, openItem->ParentItem(), true, nullptr, openItem->SiblingIndex() + 1);
        if (IsTeam())
            RequestLockOfNewNode(clone, false);
        // The callback gets the copy once it has its node, row and lock request, but before it is
        // opened or its title can be edited.
        if (AProc)
            AProc(clone);
        RecountPages();
    }
    if (AOpenType == cnpOpenNewPage) {
        SetOpenItem(item);
        OpenTitleEditor(item);
    }
    return true;
}

void TZorvProjectTree::RenameItem()
{
    if (!CanRename()) {
        ExplainRenameRefused();
        return;
    }
    TZorvTreeViewItem *click = CurrentClickItem();
    // In a team project the main module stands for the project itself, so its name is asked for in
    // a dialog.
    if (IsTeam() && IsMain(click->DataSource())) {
        RenameProject();
        return;
    }
    OpenTitleEditor(click);
}

void TZorvProjectTree::RenameProject()
{
    TZorvTreeViewItem *top = TopItem(0);
    if (!top || !top->DataSource())
        return;
    TFrm_ProjectRenameDlg dlg(window());
    dlg.SetProjectTilte(top->DataSource()->Title());
    // The dialog's text goes through DoItemRename, so it meets the same format and length tests as
    // a title typed in the tree.
    if (dlg.exec() == mrOk)
        DoItemRename(top, dlg.ProjectTilte());
}

void TZorvProjectTree::OpenTitleEditor(TZorvTreeViewItem *AItem)
{
    // A row taken out of the tree, or one of another tree, has no place here to show an editor.
    if (AItem && AItem->treeWidget() == this)
        AItem->SetIsEditStatus(true);
}

// Checks a new title in order: format, no change, length, and only then stores it. The right to
// rename is asked again, as it may have changed while the editor was open. The paths that keep the
// old title still call CalcShowText, so the row shows the node's title rather than the typed text.
void TZorvProjectTree::DoItemRename(TZorvTreeViewItem *AItem, const QString &ANewText)
{
    if (!AItem || !AItem->DataSource() || !CanRename()) {
        setFocus();
        return;
    }
    TZorvAbstractNode *node = AItem->DataSource();
    if (!IsValidFileName(ANewText, IsMain(node))) {
        ShowRenameAlert(AItem, MessageTable[msgProjectRenamePageErrorByFormat]);
        AItem->CalcShowText();
    } else if (TrimTitle(ANewText) == node->Title()) {
        // The box closed on the title the page has (left without typing): nothing changed,
        // and the project is not marked as if something had. A title from a file longer than
        // the limit is no rename either: nothing is refused.
        AItem->CalcShowText();
    } else if (ANewText.size() > MaxTitleLength) {
        // The rename box stops at the limit; a longer text that reaches here anyway (a title
        // from a file, shortened too little) is refused aloud.
        ShowRenameAlert(AItem, FormatMsg(msgPageTitleTooLong, {MaxTitleLength}));
        AItem->CalcShowText();
    } else {
        // The title is stored trimmed, while the length test above counts the text as typed,
        // blanks at the ends included.
        node->SetTitle(TrimTitle(ANewText));
        node->SetIsSpecialModified(true);
        // Only pages report the rename as an event; a module is marked modified and its row
        // redrawn.
        if (auto *page = dynamic_cast<TZorvPage *>(node)) {
            ProjectManager()->Events().DoProjectPageChangeEvent(page, PmRename);
            // The pointer may still rest on the row: the thumbnail beside it names the page anew.
            if (FPageZoomer && FPageZoomer->isVisible() && FZoomerPage == page)
                FPageZoomer->SetTitle(page->Title());
        }
        AItem->CalcShowText();
        viewport()->update();
    }
    setFocus();
}

void TZorvProjectTree::DeleteItem()
{
    if (!CanDelete())
        return;
    const int pages = GetSelectedPageCount();
    bool go = false;
    // With the option on, three pages or more ask the user to type the word; fewer get a yes or no
    // question. The count covers the selected pages, not the rows.
    if (GetAppOption()->Project()->IsValidateAlertDeleteMorePage && pages > 2) {
        go = TAlert::CheckInput(QString(), DeleteConfirmLabel(), QStringLiteral("delete"));
    } else {
        TAlert::YesNo(MessageTable[msgSureWantToDeleteSingle]);
        // The answer is read from LastResult, so no other alert may come between the question and
        // this line.
        go = TAlert::LastResult() == arYes || TAlert::LastResult() == arOk;
    }
    setFocus();
    if (!go)
        return;
    TZorvDocument *doc = ProjectManager()->Document();
    const bool team = IsTeam();
    {
        TStatusScope status(this, TProjectStatus::psDeleting);
        TWaitCursor wait;
        SyncInternalSelection();
        QList<TZorvTreeViewItem *> list = InternalMultiSelected();
        // The place of the first row is noted before anything is removed, because
        // NextOpenAfterDelete starts its search there.
        TZorvTreeViewItem *parentItem = list.first()->ParentItem();
        const int index = list.first()->SiblingIndex();
        ClearSelection();
        for (TZorvTreeViewItem *item : list) {
            TZorvAbstractNode *node = item->DataSource();
            if (!node)
                continue;
            QList<TZorvPage *> gone;
            CollectPages(node, gone);
            // Done for the pages below the node as well, and before the node is removed: the open
            // item is forgotten, listeners are told while the page still exists, and its ID leaves
            // the history, so back and forward do not lead to it.
            for (TZorvPage *p : std::as_const(gone)) {
                if (OpenItem() && OpenItem()->DataSource() == p)
                    ForgetOpenItem();
                ProjectManager()->Events().DoProjectPageChangeEvent(p, PmRemove);
                PageNavigation().RemovePage(p->ID());
            }
            TZorvAbstractNode *parentNode = node->ParentNode();
            // A team node with a sync version stays as a hidden row. One whose version is 0, and
            // any node of another project type, loses its row.
            const bool kept = team && node->SyncVersion() != 0;
            if (kept) {
                parentNode->RemoveNode(node, true, false);
                item->setHidden(true);
                item->SetChildrenVisible(false);
                item->setExpanded(false);
            } else {
                // The row leaves first, the node after it (freeing it would take the
                // row along anyway).
                delete item;
                parentNode->RemoveNode(node, true, false);
            }
        }
        RecountPages();
        if (!OpenItem()) {
            // The cast relies on NextOpenAfterDelete returning rows of pages, or null.
            if (TZorvTreeViewItem *next = NextOpenAfterDelete(parentItem, index))
                OpenPage(static_cast<TZorvPage *>(next->DataSource()));
        } else if (team) {
            if (TZorvTreeViewItem *next = NextOpenAfterDelete(parentItem, index))
                OpenPage(static_cast<TZorvPage *>(next->DataSource()));
        }
    }
    // Runs after the status scope, because CreateNewPage refuses while psDeleting is set. If no
    // page is open by now, the main module is selected and gets a fresh page.
    if (OpenItem()) {
        SetSelected(OpenItem());
    } else if (doc) {
        SetSelected(FindTreeViewItem(doc->GetMainModule()));
        CreateNewPage(cpAfter, cnpOpenNewPage);
    }
    viewport()->update();
}

TZorvTreeViewItem *TZorvProjectTree::NextOpenAfterDelete(QTreeWidgetItem *AParent, int AIndex)
{
    TZorvDocument *doc = ProjectManager()->Document();
    if (!doc || !AParent)
        return nullptr;
    auto isVisiblePage = [](QTreeWidgetItem *I) {
        auto *t = static_cast<TZorvTreeViewItem *>(I);
        return t && !t->isHidden() && t->ItemType() == ItPage && dynamic_cast<TZorvPage *>(t->DataSource());
    };
    if (IsTeam()) {
        // Climbs from the parent and takes the first visible page among the direct children at
        // each level, so the choice stays near the deleted row.
        for (QTreeWidgetItem *p = AParent; p; p = p->parent())
            for (int k = 0; k < p->childCount(); ++k)
                if (isVisiblePage(p->child(k)))
                    return static_cast<TZorvTreeViewItem *>(p->child(k));
        QList<QTreeWidgetItem *> stack;
        // Children are pushed last to first, so taking from the end visits the rows from top to
        // bottom. A hidden row is skipped together with everything below it.
        for (int k = topLevelItemCount() - 1; k >= 0; --k)
            stack.append(topLevelItem(k));
        while (!stack.isEmpty()) {
            QTreeWidgetItem *i = stack.takeLast();
            if (i->isHidden())
                continue;
            if (isVisiblePage(i))
                return static_cast<TZorvTreeViewItem *>(i);
            for (int k = i->childCount() - 1; k >= 0; --k)
                stack.append(i->child(k));
        }
        return nullptr;
    }
    // The row after the deleted one has moved into its index. From A B C, deleting B leaves C at
    // 1; deleting C finds nothing at 2 and takes B; with no rows left the parent is used.
    QTreeWidgetItem *at = nullptr;
    if (AIndex < AParent->childCount())
        at = AParent->child(AIndex);
    else if (AIndex - 1 >= 0 && AIndex - 1 < AParent->childCount())
        at = AParent->child(AIndex - 1);
    else
        at = AParent;
    auto *item = static_cast<TZorvTreeViewItem *>(at);
    if (isVisiblePage(item))
        return item;
    TZorvAbstractNode *node = item->DataSource();
    // If that row is no page, the nearest page after its node is tried, then the one before it,
    // then the document's first page.
    TZorvAbstractNode *page = node ? node->GetNextNode(ndtPageData) : nullptr;
    if (!page && node)
        page = node->GetPreviousNode(ndtPageData);
    if (!page)
        page = doc->GetFirstPage();
    return FindTreeViewItem(page);
}

void TZorvProjectTree::MoveNodeUp()
{
    if (!CanMoveNodeUp())
        return;
    MoveRows(true);
}

void TZorvProjectTree::MoveNodeDown()
{
    if (!CanMoveNodeDown())
        return;
    MoveRows(false);
}

// Moves the selected rows one visible step within their parent. Only rows change place here; the
// nodes are marked modified, and their order follows the rows when it is written back at the save.
void TZorvProjectTree::MoveRows(bool AUp)
{
    TStatusScope status(this, TProjectStatus::psMoving);
    SyncInternalSelection();
    QList<TZorvTreeViewItem *> sel = InternalMultiSelected();
    SortItemsByIndex(sel, true);
    TZorvTreeViewItem *parent = sel.first()->ParentItem();
    // Kept for RestoreMultiSelected, in case the move fails halfway.
    QList<int> before;
    for (TZorvTreeViewItem *i : sel)
        before.append(i->SiblingIndex());
    // Runs of selected rows with no visible unselected row between them; each
    // run trades places with the visible neighbour beyond it (rows hidden as
    // deleted stay on the neighbour's far side).
    QList<QList<TZorvTreeViewItem *>> runs;
    // With A B C D E and B, C and E selected, the runs are B C and E. Moving up swaps the first
    // with A and the second with D, giving B C A E D.
    for (TZorvTreeViewItem *i : sel) {
        if (!runs.isEmpty()) {
            TZorvTreeViewItem *last = runs.last().last();
            QTreeWidgetItem *between = VisibleSiblingBeyond(last, false);
            if (between == i) {
                runs.last().append(i);
                continue;
            }
        }
        runs.append({i});
    }
    QList<QPair<QTreeWidgetItem *, bool>> expansion;
    // Qt forgets whether an item is expanded when it leaves the tree, so the state of the moved
    // rows and everything below them is noted first.
    for (TZorvTreeViewItem *i : sel) {
        QList<QTreeWidgetItem *> stack{i};
        while (!stack.isEmpty()) {
            QTreeWidgetItem *x = stack.takeLast();
            expansion.append({x, x->isExpanded()});
            for (int k = 0; k < x->childCount(); ++k)
                stack.append(x->child(k));
        }
    }
    BeginUpdate();
    try {
        if (AUp) {
            for (const auto &run : std::as_const(runs)) {
                auto *n = static_cast<TZorvTreeViewItem *>(VisibleSiblingBeyond(run.first(), true));
                if (!n)
                    continue;
                // The neighbour lies above the run, so its index stays valid after the run is
                // taken out.
                const int at = n->SiblingIndex();
                for (TZorvTreeViewItem *r : run)
                    parent->TakeChildItem(r);
                for (int k = 0; k < run.size(); ++k)
                    parent->InsertChildItem(at + k, run[k]);
            }
        } else {
            for (int j = int(runs.size()) - 1; j >= 0; --j) {
                const auto &run = runs[j];
                auto *n = static_cast<TZorvTreeViewItem *>(VisibleSiblingBeyond(run.last(), false));
                if (!n)
                    continue;
                const int first = run.first()->SiblingIndex();
                for (TZorvTreeViewItem *r : run)
                    parent->TakeChildItem(r);
                // Read after the run has left, since the neighbour below it has moved up by then.
                const int after = n->SiblingIndex() + 1;
                for (int k = 0; k < run.size(); ++k)
                    parent->InsertChildItem(after + k, run[k]);
                // The neighbour takes the run's old first place. With A, hidden h and N, moving A
                // down first gives h N A, and this step makes it N h A.
                parent->InsertChildItem(first, parent->TakeChildItem(n));
            }
        }
    } catch (...) {
        EndUpdate();
        RestoreMultiSelected(parent, before);
        return;
    }
    EndUpdate();
    for (const auto &e : std::as_const(expansion))
        if (e.first->treeWidget() && e.first->childCount() > 0)
            e.first->setExpanded(e.second);
    // In a team project the moved nodes are marked one by one, besides the parent whose order has
    // changed.
    if (IsTeam())
        for (TZorvTreeViewItem *i : sel)
            if (i->DataSource())
                i->DataSource()->SetIsModified(true);
    if (parent->DataSource())
        parent->DataSource()->SetIsModified(true);
    SelectItems(sel);
    viewport()->update();
}

void TZorvProjectTree::ChangePageStatus(int AValue)
{
    // The value arrives as a bare number, so its range is tested before it is cast to the status
    // type.
    if (!CanChangePageStatus() || AValue < psWhite || AValue > psGray)
        return;
    RefreshSelectedPages();
    for (TZorvAbstractNode *n : GetSelectedPages()) {
        n->SetPageStatus(TZorvPageStatus(AValue));
        // A selected node without a row still gets its status; there is just nothing to redraw.
        if (TZorvTreeViewItem *i = FindTreeViewItem(n))
            i->ChangeItemStatus();
    }
    viewport()->update();
}

void TZorvProjectTree::OpenPreviousPage()
{
    TZorvDocument *doc = ProjectManager()->Document();
    // The entry leaves the history here, so one that names a page no longer in the document is
    // used up by the attempt.
    const QString id = PageNavigation().GetPreviousPageID();
    TZorvPage *open = GetCurrentOpenPage();
    if (id.isEmpty() || !doc || (open && open->ID() == id))
        return;
    auto *target = dynamic_cast<TZorvPage *>(doc->GetMainModule()->FindNodeByID(id));
    if (!target)
        return;
    // Noted before OpenPage, which changes the open page and with it the ID.
    const QString left = open ? open->ID() : QString();
    OpenPage(target);
    if (!left.isEmpty()) {
        // The page being left belongs ahead of the user now. Its newest entry on the back stack
        // goes, so the next step back does not return to it, and it is pushed on the forward
        // stack.
        PageNavigation().RemovePreviousPage(left, false);
        PageNavigation().SetNextOpenPage(left);
    }
}

void TZorvProjectTree::OpenNextPage()
{
    TZorvDocument *doc = ProjectManager()->Document();
    const QString id = PageNavigation().GetNextPageID();
    TZorvPage *open = GetCurrentOpenPage();
    if (id.isEmpty() || !doc || (open && open->ID() == id))
        return;
    auto *target = dynamic_cast<TZorvPage *>(doc->GetMainModule()->FindNodeByID(id));
    if (!target)
        return;
    OpenPage(target);
    PageNavigation().RemoveNextPage(id, false);
}

void TZorvProjectTree::CalcCurrentClickItem(const QPoint &AViewportPoint)
{
    TZorvTreeViewItem *item = ItemAtPoint(QPointF(AViewportPoint));
    // Null when the point hits no row; the selection then stays as it is, and tests that need a
    // clicked row refuse.
    SetCurrentClickItem(item);
    // A row outside the selection becomes the selection alone, whatever mode a held key
    // left behind: the menu then offers what a click on that row would. A row of the
    // selection keeps it, for the commands on them all.
    if (item && (!item->isSelected() || !MultiSelected().contains(item)))
        SelectOnly(item);
}

// ---- hooks -------------------------------------------------------------------------------

void TZorvProjectTree::BeforeSave()
{
    // The flag makes a second call set no second cursor, since AfterSave restores only one. The
    // fragment import shares it.
    if (!FSaveCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FSaveCursor = true;
    }
    SetProjectStatus(TProjectStatus::psSaving);
    // Writes the order of the rows to the nodes, so that row moves reach the saved project.
    UpdatePageItemIndex();
}

void TZorvProjectTree::AfterSave()
{
    if (FSaveCursor) {
        QApplication::restoreOverrideCursor();
        FSaveCursor = false;
    }
    SetProjectStatus(TProjectStatus::psNormal);
}

void TZorvProjectTree::UpdatePageModified(TZorvAbstractNode *ANode)
{
    if (TZorvTreeViewItem *i = FindTreeViewItem(ANode))
        i->SetIsModified(ANode->IsModified());
}

void TZorvProjectTree::UpdatePageItemTitle(TZorvAbstractNode *ANode)
{
    if (TZorvTreeViewItem *i = FindTreeViewItem(ANode))
        i->CalcShowText();
}

// ---- items and input ------------------------------------------------------------------------

void TZorvProjectTree::PrepareItem(TZorvTreeViewItem *AItem)
{
    // The row asks before it opens its editor and hands over the text afterwards, so editing in
    // place obeys the same rules as the rename command.
    AItem->OnItemBeforeRename = [this](TZorvTreeViewItem *, bool &Can) { Can = CanRename(); };
    AItem->OnItemRename = [this](TZorvTreeViewItem *I, const QString &T) { DoItemRename(I, T); };
    if (AItem->DataSource())
        AItem->SetIsModified(AItem->DataSource()->IsModified());
    // A double click opens and closes a module instead of acting as a click.
    AItem->IsDoubleClickHooked = false;
}

TZorvTreeViewItem *TZorvProjectTree::CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent)
{
    TZorvTreeViewItem *item = TZorvSimpleProjectTree::CreatePageItem(ANode, AParent);
    PrepareItem(item);
    return item;
}

TZorvTreeViewItem *TZorvProjectTree::CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent, bool AFlag,
                                                    const std::function<void(TZorvTreeViewItem *)> &ACreated,
                                                    int AIndex)
{
    // Both overloads wrap the base method, so rows made through either get the rename handlers and
    // the modified mark from PrepareItem.
    TZorvTreeViewItem *item = TZorvSimpleProjectTree::CreatePageItem(ANode, AParent, AFlag, ACreated, AIndex);
    PrepareItem(item);
    return item;
}

void TZorvProjectTree::keyPressEvent(QKeyEvent *event)
{
    // Asked before the base class handles the key, since that may close the rename box; an Escape
    // meant for the box would then also clear the clipboard.
    const bool typing = IsRenameBoxKey();
    TZorvSimpleProjectTree::keyPressEvent(event);
    if (!FIsFunctionEnabled || typing)
        return;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so either works there.
    const bool ctrl = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_C:
        if (ctrl)
            Copy(true);
        break;
    case Qt::Key_D:
        if (ctrl)
            CloneItems(true);
        break;
    case Qt::Key_V:
        if (ctrl)
            Paste();
        break;
    case Qt::Key_X:
        if (ctrl)
            Cut();
        break;
    case Qt::Key_Escape:
        // Gives up a pending copy or cut.
        ClearClipboard();
        break;
    case Qt::Key_F2:
        RenameItem();
        break;
    default:
        break;
    }
}

void TZorvProjectTree::keyReleaseEvent(QKeyEvent *event)
{
    const bool typing = IsRenameBoxKey();
    TZorvSimpleProjectTree::keyReleaseEvent(event);
    // Deleting waits for the key's release and ignores auto-repeat, so holding the key down asks
    // the question once.
    if (FIsFunctionEnabled && !typing && event->key() == Qt::Key_Delete && !event->isAutoRepeat())
        DeleteItem();
}

void TZorvProjectTree::contextMenuEvent(QContextMenuEvent *event)
{
    // Set before the menu opens, because the tests behind its entries read the clicked row and the
    // selection.
    CalcCurrentClickItem(viewport()->mapFrom(this, event->pos()));
    if (OnPopupMenu)
        OnPopupMenu(event->globalPos());
    event->accept();
}

void TZorvProjectTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    TZorvSimpleProjectTree::mouseDoubleClickEvent(event);
    TZorvTreeViewItem *item = ItemAtPoint(event->position());
    // The area left of the row's rectangle holds the branch arrow, which has its own handling, so
    // double clicks there are left out.
    if (event->button() == Qt::LeftButton && item && item->childCount() > 0
        && event->position().x() >= visualItemRect(item).left())
        item->setExpanded(!item->isExpanded());
}

// ---- the tree's clipboard ------------------------------------------------------------------

namespace {
bool IsBelowOrSelf(QTreeWidgetItem *AItem, QTreeWidgetItem *AAncestor)
{
    // A row counts as below itself, so callers that allow an item to meet itself must test for
    // that first.
    for (QTreeWidgetItem *a = AItem; a; a = a->parent())
        if (a == AAncestor)
            return true;
    return false;
}
} // namespace

bool TZorvProjectTree::CanCopy()
{
    if (IsRunningWorker() || !CurrentClickItem() || MultiSelected().isEmpty())
        return false;
    // The clipboard's rows must share a parent; CanPaste refuses them otherwise.
    if (!AllSelectedHaveParent(MultiSelected().first()->parent()))
        return false;
    for (TZorvTreeViewItem *i : MultiSelected())
        if (IsMain(i->DataSource()))
            return false;
    return true;
}

bool TZorvProjectTree::CanCut()
{
    // Copying changes nothing at the source and needs no lock, while cutting takes the nodes away
    // and does.
    return CanCopy() && (!IsTeam() || IsSelectionEditable());
}

bool TZorvProjectTree::CanSingleCopy()
{
    if (IsRunningWorker() || !CurrentClickItem() || MultiSelected().isEmpty())
        return false;
    if (!AllSelectedHaveParent(MultiSelected().first()->parent()))
        return false;
    bool children = false;
    for (TZorvTreeViewItem *i : MultiSelected()) {
        if (i->ItemType() == ItModule || IsMain(i->DataSource()) || !i->DataSource())
            return false;
        children = children || !i->DataSource()->NodeItems().isEmpty();
    }
    // Copying without children is offered only when at least one selected page has some; otherwise
    // it would equal an ordinary copy.
    return children;
}

bool TZorvProjectTree::CanPaste()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    const QList<TZorvTreeViewItem *> &clip = ClipboardList();
    if (IsRunningWorker() || !click || clip.isEmpty() || ClipboardType() == CtNone)
        return false;
    QTreeWidgetItem *parent = clip.first()->parent();
    for (TZorvTreeViewItem *c : clip) {
        // Rows may have moved since they were copied. DoPasetCut takes the first row's parent as
        // the source of them all, so a mixed list has to be refused.
        if (c->parent() != parent)
            return false;
        // A copied branch may land on itself, never below itself; a cut one neither.
        if (ClipboardType() == CtCut ? IsBelowOrSelf(click, c) : (click != c && IsBelowOrSelf(click, c)))
            return false;
    }
    return !IsTeam() || AcceptsNewPages(click->DataSource());
}

void TZorvProjectTree::Copy(bool ACopyBranch)
{
    if (!CanCopy())
        return;
    ClearClipboard();
    SyncInternalSelection();
    // The clipboard holds the rows themselves, not copies. Nodes are cloned at the paste, so edits
    // made in between are in the result.
    ClipboardList() = InternalMultiSelected();
    SetClipboardType(ACopyBranch ? CtCopyBranch : CtCopySingle);
}

void TZorvProjectTree::Cut()
{
    if (!CanCut())
        return;
    ClearClipboard();
    SyncInternalSelection();
    ClipboardList() = InternalMultiSelected();
    SetClipboardType(CtCut);
}

QStringList TZorvProjectTree::GetClipboardItemIds() const
{
    QStringList ids;
    for (TZorvTreeViewItem *i : const_cast<TZorvProjectTree *>(this)->ClipboardList())
        if (i->DataSource())
            ids << i->DataSource()->ID();
    return ids;
}

// Counts the pages inside the clipboard's subtrees, so a module with six pages counts as six and
// not as one row.
bool TZorvProjectTree::IsLargePaste()
{
    int count = 0;
    for (TZorvTreeViewItem *i : ClipboardList()) {
        if (!i->DataSource())
            continue;
        QList<TZorvPage *> pages;
        CollectPages(i->DataSource(), pages);
        count += int(pages.size());
        if (i->ItemType() == ItPage && pages.isEmpty())
            ++count;
    }
    return IsLargeOperation(count);
}

void TZorvProjectTree::Paste()
{
    if (!CanPaste())
        return;
    TStatusScope status(this, TProjectStatus::psPasting);
    // Updates must be resumed even if the paste throws, or the tree would stay frozen; the status
    // ends by itself.
    BeginUpdate();
    try {
        if (ClipboardType() == CtCut)
            DoPasetCut();
        else
            DoPasteCopy(ClipboardType() == CtCopyBranch);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TZorvProjectTree::DoPasteCopy(bool ACopyBranch)
{
    TWaitCursor wait;
    const bool notice = IsLargePaste();
    if (notice)
        TPopInfo::Show(window(), MessageTable[msgProjectCopyingPage]);
    TZorvTreeViewItem *click = CurrentClickItem();
    // The clicked row decides whether copies go beside a page or inside a module, while the last
    // selected row gives the exact place.
    TZorvTreeViewItem *ref = MultiSelected().isEmpty() ? click : MultiSelected().last();
    const bool afterPage = click->ItemType() == ItPage && ref->ParentItem();
    TZorvTreeViewItem *target = afterPage ? ref->ParentItem() : ref;
    QList<TZorvTreeViewItem *> clip = ClipboardList();
    // Sorted by position, so the copies appear in the order of the originals and not in the order
    // they were selected.
    SortItemsByIndex(clip, true);
    QList<TZorvAbstractNode *> sources;
    for (TZorvTreeViewItem *c : std::as_const(clip))
        sources.append(c->DataSource());
    QList<TZorvAbstractNode *> clones;
    QList<TZorvTreeViewItem *> tops;
    try {
        CloneInto(sources, ACopyBranch, false, target, clones);
        // Beside a page at index 2 the copies start at 3. Inside a module, -1 adds them without a
        // fixed place.
        tops = AddCloneRows(clones, target, afterPage ? ref->SiblingIndex() + 1 : -1);
    } catch (...) {
        TakeBackClones(tops, clones, target);
        TZorvLogger::Submit(QStringLiteral("TZorvProjectTree.DoPasteCopy"));
        UpdatePageItemIndex();
        if (notice)
            TPopInfo::ReleaseSelf();
        TAlert::Ok(MessageTable[msgProjectClonePageError]);
        return;
    }
    SelectItems(tops);
    if (tops.size() == 1 && tops.first()->ItemType() == ItPage)
        SetOpenItem(tops.first());
    setFocus();
    UpdatePageItemIndex();
    if (notice)
        TPopInfo::ReleaseSelf();
}

void TZorvProjectTree::DoPasetCut()
{
    const bool notice = IsLargePaste();
    if (notice)
        TPopInfo::Show(window(), MessageTable[msgProjectMovingPage]);
    TWaitCursor wait;
    TZorvTreeViewItem *click = CurrentClickItem();
    const bool afterPage = click->ItemType() == ItPage && click->ParentItem();
    TZorvTreeViewItem *target = afterPage ? click->ParentItem() : click;
    // Read before any row moves; the recovery below puts rows and nodes back under this parent.
    TZorvTreeViewItem *source = ClipboardList().first()->ParentItem();
    QList<TZorvTreeViewItem *> clip = ClipboardList();
    SortItemsByIndex(clip, true);
    struct TPlace { TZorvTreeViewItem *Item; int Index; };
    QList<TPlace> places;
    for (TZorvTreeViewItem *c : std::as_const(clip))
        places.append({c, c->SiblingIndex()});
    try {
        ClearSelection();
        TZorvTreeViewItem *after = click;
        for (TZorvTreeViewItem *c : std::as_const(clip)) {
            c->ParentItem()->TakeChildItem(c);
            if (afterPage) {
                // The index is read after the cut row has left, so it is right even when that row
                // stood above the target in the same parent. Moving the mark along keeps the
                // order: X and Y pasted after P give P X Y.
                target->InsertChildItem(after->SiblingIndex() + 1, c);
                after = c;
                target->DataSource()->SetIsModified(true);
                c->DataSource()->SetIsModified(true);
            } else {
                target->AddChildItem(c);
                target->DataSource()->SetIsModified(true);
                c->DataSource()->MoveToParent(target->DataSource());
            }
        }
        if (source && source->DataSource())
            source->DataSource()->SetIsModified(true);
        RecountPages();
        SelectItems(clip);
    } catch (...) {
        for (const TPlace &p : std::as_const(places)) {
            if (TZorvTreeViewItem *from = p.Item->ParentItem())
                from->TakeChildItem(p.Item);
            // The places were noted in rising order, so each row finds its old index again; the
            // cap covers a parent with fewer rows.
            source->InsertChildItem(std::min(p.Index, source->childCount()), p.Item);
            if (p.Item->DataSource() && p.Item->DataSource()->ParentNode() != source->DataSource())
                p.Item->DataSource()->MoveToParent(source->DataSource());
        }
        RecountPages();
        TZorvLogger::Submit(QStringLiteral("TZorvProjectTree.DoPasetCut"));
        ClearClipboard();
        UpdatePageItemIndex();
        if (notice)
            TPopInfo::ReleaseSelf();
        TAlert::Ok(MessageTable[msgProjectMovePageError]);
        return;
    }
    // Cut rows can be pasted only once; the failing path clears them too.
    ClearClipboard();
    UpdatePageItemIndex();
    if (notice)
        TPopInfo::ReleaseSelf();
    viewport()->update();
}

void TZorvProjectTree::CopyTo()
{
    Copy(true);
    PasteAtChosenNode(CtCopyBranch);
}

void TZorvProjectTree::MoveTo()
{
    Cut();
    PasteAtChosenNode(CtCut);
}

void TZorvProjectTree::PasteAtChosenNode(TClipboardType AType)
{
    // A Copy or Cut that was refused has not set the wanted type, so there is nothing to ask a
    // destination for.
    if (ClipboardType() != AType) {
        ClearClipboard();
        return;
    }
    QString id;
    {
        TFrmProjectPaste dlg(this, AType);
        if (dlg.exec() == mrOk)
            id = dlg.ID();
    }
    TZorvDocument *doc = ProjectManager()->Document();
    // A cancelled dialog leaves the ID empty, which gives no destination, just like an ID that is
    // not found.
    TZorvTreeViewItem *dest = id.isEmpty() || !doc ? nullptr : FindTreeViewItem(doc->GetMainModule()->FindNodeByID(id));
    if (dest) {
        // Paste places by the last selected row when there is one: a copy is
        // placed by the chosen node alone.
        if (AType == CtCopyBranch)
            ClearSelection();
        // Paste and its tests take the destination from the clicked row, so it has to be set
        // first.
        SetCurrentClickItem(dest);
        Paste();
    }
    ClearClipboard();
}

// ---- drag and drop, fragment import ------------------------------------------------------

bool TZorvProjectTree::CanStartDrag()
{
    if (!TZorvSimpleProjectTree::CanStartDrag()) {
        // Of the base class's reasons for refusing a drag, only too many rows is told to the user.
        if (InternalMultiSelected().size() > MaxDraggedItems)
            TAlert::Ok(FormatMsg(msgProjectTreeDragNodesLimit, {MaxDraggedItems}));
        return false;
    }
    if (IsTeam()) {
        const QList<TZorvTreeViewItem *> &sel = InternalMultiSelected();
        if (!sel.isEmpty() && IsMain(sel.first()->DataSource()))
            return false;
        if (!IsSelectionEditable()) {
            ShowToast(MessageTable[msgEnterpriseProjectTreeCannotMoveByNoLock]);
            return false;
        }
    }
    return true;
}

void TZorvProjectTree::DoDragDropEnd(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParentItem)
{
    // Rows dropped within the same parent have only changed their order, which UpdatePageItemIndex
    // records; the others move their nodes as well.
    if (AParentItem && AParentItem->DataSource())
        for (TZorvTreeViewItem *i : AList)
            if (i->DataSource() && i->DataSource()->ParentNode() != AParentItem->DataSource())
                i->DataSource()->MoveToParent(AParentItem->DataSource());
    UpdatePageItemIndex();
    if (TZorvTreeViewItem *top = TopItem(0))
        top->CalcShowText();
    // The clipboard points at rows that may just have changed parent, so a cut or copy from before
    // the drag is dropped.
    ClearClipboard();
}

bool TZorvProjectTree::CanAutoExpand(TZorvTreeViewItem *AItem) const
{
    return AItem && AItem->ItemType() == ItModule && !IsMain(AItem->DataSource());
}

void TZorvProjectTree::BeforeImportFragment()
{
    if (!FSaveCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FSaveCursor = true;
    }
    // An old cover must go before the window is grabbed below, or it would appear in the new
    // picture.
    delete FConvertProjectImage;
    QWidget *win = window();
    // The window looks unchanged while the import rebuilds what is under it.
    auto *cover = new QLabel(win);
    cover->setPixmap(win->grab());
    cover->setGeometry(win->rect());
    cover->raise();
    cover->show();
    FConvertProjectImage = cover;
}

void TZorvProjectTree::AfterImportFragment(TZorvAbstractNode *AParentItem, const QList<TZorvAbstractNode *> &ASourceList)
{
    // Takes off the cover and the hourglass. It runs on success and on failure alike, since a
    // cover left behind would hide the window. A null parent means there are no rows to add and
    // just this clean-up happens.
    auto done = [this] {
        delete FConvertProjectImage;
        FConvertProjectImage = nullptr;
        if (FSaveCursor) {
            QApplication::restoreOverrideCursor();
            FSaveCursor = false;
        }
    };
    try {
        if (AParentItem) {
            TZorvTreeViewItem *item = FindTreeViewItem(AParentItem);
            if (!item)
                RaiseUnknownError();
            DoCreateTreeItemBySourceList(item, ASourceList, true);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TZorvProjectTree::DoCreateTreeItemBySourceList(TZorvTreeViewItem *AParentItem,
                                                    const QList<TZorvAbstractNode *> &ASourceList, bool AOpen)
{
    // The whole list is checked before the first row is made, so a wrong node leaves the tree
    // unchanged.
    for (TZorvAbstractNode *n : ASourceList)
        if (!n || n->ParentNode() != AParentItem->DataSource())
            RaiseUnknownError();
    QList<TZorvTreeViewItem *> tops;
    try {
        for (TZorvAbstractNode *n : ASourceList) {
            tops.append(CreatePageItem(n, AParentItem, true, nullptr, -1));
            if (IsTeam())
                RequestLockOfNewNode(n, true);
        }
    } catch (...) {
        // Only the rows made here are taken back; the nodes stay in the document, and the caller
        // receives the error.
        BeginUpdate();
        for (TZorvTreeViewItem *t : std::as_const(tops))
            delete t;
        EndUpdate();
        throw;
    }
    RecountPages();
    UpdatePageItemIndex();
    SelectItems(tops);
    if (AOpen) {
        TZorvTreeViewItem *open = nullptr;
        // Opens the first page met in list order, either a row that is a page or the first page
        // inside a module. If there is none, the open item is forgotten.
        for (TZorvTreeViewItem *t : std::as_const(tops)) {
            if (t->ItemType() == ItPage) {
                open = t;
                break;
            }
            if (TZorvAbstractNode *p = t->DataSource()->GetFirstNode(ndtPageData)) {
                open = FindTreeViewItem(p);
                break;
            }
        }
        if (open)
            SetOpenItem(open);
        else
            ForgetOpenItem();
    }
    setFocus();
}

// ---- clones shared by cloning and pasting ---------------------------------------------------

void TZorvProjectTree::CloneInto(const QList<TZorvAbstractNode *> &ASources, bool ADeep, bool AStampMine,
                                 TZorvTreeViewItem *ATarget, QList<TZorvAbstractNode *> &AClones)
{
    TZorvDocument *doc = ProjectManager()->Document();
    // The batch re-points links between the copies, also when a copy fails.
    TCloneBatch batch(doc->CloneHubs());
    for (TZorvAbstractNode *n : ASources) {
        TZorvAbstractNode *clone = n ? n->Clone(ADeep, true) : nullptr;
        if (!clone)
            RaiseError(QStringLiteral("Page Item is nil"));
        // CloneItems asks for this mark, while pasting does not.
        if (AStampMine)
            clone->SetLockInfoIsMine();
        // Noted before AddNode, so a copy that could not be attached is still known to the caller
        // and can be freed by TakeBackClones.
        AClones.append(clone);
        ATarget->DataSource()->AddNode(clone, true, true);
    }
}

QList<TZorvTreeViewItem *> TZorvProjectTree::AddCloneRows(const QList<TZorvAbstractNode *> &AClones,
                                                          TZorvTreeViewItem *ATarget, int AIndex)
{
    QList<TZorvTreeViewItem *> tops;
    BeginItemBatch();
    try {
        for (TZorvAbstractNode *clone : AClones) {
            TZorvTreeViewItem *top = CreatePageItem(clone, ATarget, true, nullptr, AIndex);
            // Three copies from index 4 get 4, 5 and 6. A negative index stays as it is, so it
            // keeps meaning no fixed place.
            if (AIndex >= 0)
                ++AIndex;
            tops.append(top);
            if (IsTeam())
                RequestLockOfNewNode(clone, true);
            top->setExpanded(false);
        }
    } catch (...) {
        EndItemBatch();
        // The caller does not receive this list when an error is thrown, so the rows have to be
        // deleted here.
        for (TZorvTreeViewItem *t : std::as_const(tops))
            delete t;
        throw;
    }
    EndItemBatch();
    return tops;
}

void TZorvProjectTree::TakeBackClones(const QList<TZorvTreeViewItem *> &ATops, const QList<TZorvAbstractNode *> &AClones,
                                      TZorvTreeViewItem *ATarget)
{
    // Rows go before their nodes, since a row refers to its node.
    for (TZorvTreeViewItem *t : ATops)
        delete t;
    for (TZorvAbstractNode *c : AClones) {
        // An attached copy leaves through its parent. One whose AddNode failed belongs to nobody
        // and is deleted directly.
        if (ATarget->DataSource()->AllNodeItems().contains(c))
            ATarget->DataSource()->RemoveNode(c, true, true);
        else
            delete c;
    }
    RecountPages();
}
