// The project tree's team page locks, its hover thumbnail and its rename callout.
#include "UPageZoomer.h"
#include "UZorvProjectTree.h"

#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UTeamProjectRevisions.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

namespace {

// Object name that marks the rename callout, so that ShowRenameAlert can find one still showing
// among the window's direct children.
constexpr const char *RenameAlertName = "__PROJECT_RENAME_ALERT__";

// Reads the global project type, not this tree's document, so callers that need a document check
// it separately.
bool TreeIsTeamProject()
{
    return CurrentProjectType == ptTeamProject;
}

/** The IDs of a node's descendants, each child's descendants before the child. */
void AppendDescendantIDs(const TZorvAbstractNode *ANode, QStringList &AIds)
{
    // Deleted descendants are included, unlike in the lock walks that ask only for visible nodes.
    // For A with child B and grandchild C the list gets C, then B; A itself is left to the caller.
    for (const TZorvAbstractNode *c : ANode->NodeItems()) {
        AppendDescendantIDs(c, AIds);
        AIds.append(c->ID());
    }
}

/** The member holding ANode's lock, by name ("another member" when the service gave none). */
QString HolderName(const TZorvAbstractNode *ANode)
{
    // A null node gives an empty name and so ends in the fallback text, as does a name made only
    // of spaces.
    const QString name = ANode ? ANode->LockEidtorInfo().UserName.trimmed() : QString();
    return name.isEmpty() ? MessageTable[msgTeamConflictAnotherMember] : name;
}

/** The first visible node below ANode that someone holds, depth first. */
const TZorvAbstractNode *HeldBelow(const TZorvAbstractNode *ANode)
{
    for (const TZorvAbstractNode *c : ANode->NodeItems()) {
        // A deleted child is skipped with its whole subtree, so a lock left under it cannot block
        // its ancestors.
        if (c->IsDeleted())
            continue;
        // User ID 0 means nobody holds the node, and IsLockedEditor() means the signed-in user
        // does. Only a lock of someone else counts here.
        if (c->LockEidtorInfo().UserID != 0 && !c->IsLockedEditor())
            return c;
        if (const TZorvAbstractNode *below = HeldBelow(c))
            return below;
    }
    return nullptr;
}

/** Without a team layer (tools, tests of the tree alone) the lock calls do nothing. */
class TNoTeamPageLocks : public ITeamPageLocks
{
public:
    // The callback is dropped without being called, so with this class LockPage ends silently at
    // its first step.
    void EnterpriseCheckNewVersion(TNewVersionProc) override {}
    void EnterpriseGetPagesLockInfo(TLockListProc) override {}
    void EnterpriseLockPages(const QString &, TLockProc) override {}
    void EnterpriseUnLockPages(const QString &) override {}
};

} // namespace

// ---- team page locks -------------------------------------------------------------------

ITeamPageLocks *TZorvProjectTree::TeamPageLocks()
{
    // One shared do-nothing object stands last in the line, after the replacement and the
    // manager's helper. The result is therefore never null, and callers use it unchecked.
    static TNoTeamPageLocks none;
    if (FTeamPageLocks)
        return FTeamPageLocks.get();
    if (ITeamPageLocks *helper = ProjectManager()->TeamHelper())
        return helper;
    return &none;
}

// An empty sync ID is what the tree reports to the user as a project not uploaded yet. No document
// counts the same.
bool TZorvProjectTree::HasSyncID() const
{
    TZorvDocument *doc = ProjectManager()->Document();
    return doc && !doc->EnterpriseParams().SyncID.isEmpty();
}

bool TZorvProjectTree::CanLockPage()
{
    if (!TreeIsTeamProject() || !HasSyncID() || IsRunningWorker())
        return false;
    TZorvTreeViewItem *click = CurrentClickItem();
    if (!click || !click->DataSource() || click->DataSource()->NodeDataType() == ndtMainModuleData)
        return false;
    if (MultiSelected().isEmpty())
        return false;
    // One held row refuses the whole selection, even when the holder is the user. Only the clicked
    // row is asked below whether it can be locked.
    for (TZorvTreeViewItem *i : MultiSelected())
        if (!i->DataSource() || i->DataSource()->LockEidtorInfo().UserID != 0)
            return false;
    return click->DataSource()->CanLockCurrentPage();
}

// Only the clicked row has to be the user's. Other selected rows may be free or held by others,
// since UnLockPage filters them itself.
bool TZorvProjectTree::CanUnLockPage()
{
    if (!TreeIsTeamProject() || !HasSyncID() || IsRunningWorker())
        return false;
    TZorvTreeViewItem *click = CurrentClickItem();
    return click && click->DataSource() && !MultiSelected().isEmpty() && click->DataSource()->IsLockedEditor();
}

bool TZorvProjectTree::HasMyLockedPages()
{
    if (!TreeIsTeamProject())
        return false;
    TZorvDocument *doc = ProjectManager()->Document();
    if (!doc || !doc->GetMainModule())
        return false;
    for (TZorvAbstractNode *n : doc->GetMainModule()->GetAllVisibleNodes(false))
        if (n->IsLockedEditor())
            return true;
    return false;
}

// Runs as a chain of two replies: the revision check, then the lock list, then FinishLock. Each
// failure ends the chain with a message, and nothing is locked until both replies are good.
void TZorvProjectTree::LockPage(TZorvAbstractNode *ANode)
{
    TZorvDocument *doc = ProjectManager()->Document();
    if (!TreeIsTeamProject() || !doc || !doc->GetMainModule())
        return;
    // The chain holds IDs and guards: a reply after the project closed, or for a
    // node that is gone, does nothing.
    QPointer<TZorvProjectTree> self(this);
    QPointer<TZorvAbstractNode> main(doc->GetMainModule());
    // Remembers whether a node was passed, because a null node later has two meanings: the
    // selection was meant, or the given node has gone.
    const bool given = ANode != nullptr;
    const QString id = given ? ANode->ID() : QString();
    // Comparing main modules also drops a reply that comes after another project was opened in the
    // same tree. It has to run first in each callback, as the code after it uses the tree.
    auto alive = [self, main]() {
        return self && main && self->ProjectManager()->Document() &&
               self->ProjectManager()->Document()->GetMainModule() == main.data();
    };
    TeamPageLocks()->EnterpriseCheckNewVersion([self, main, given, id, alive](bool AHasNewer,
                                                                              const TEnterpriseCallBackInfo &AInfo) {
        if (!alive())
            return;
        if (AInfo.Code != 0) {
            self->ShowRefusal(TeamLockFailureText(AInfo, true));
            return;
        }
        // Stops before the lock list is fetched, so editing rights are not requested on an
        // outdated revision.
        if (AHasNewer) {
            self->ShowRefusal(MessageTable[msgTeamNewerRevisionBeforeEditing]);
            return;
        }
        self->TeamPageLocks()->EnterpriseGetPagesLockInfo(
            [self, main, given, id, alive](const QList<TEnterprisePageLockInfo> *AList,
                                           const TEnterpriseCallBackInfo &AInfo) {
                // Checked again because the project may have closed between the first reply and
                // this one.
                if (!alive())
                    return;
                if (!AList || AInfo.Code != 0) {
                    // Without the lock list nothing is asked of the service, and the user
                    // hears why.
                    TEnterpriseCallBackInfo failed = AInfo;
                    // A missing list can arrive with code 0, which this chain treats as success.
                    // Code 1 makes the message be built from a failure.
                    if (failed.Code == 0)
                        failed.Code = 1;
                    self->ShowRefusal(TeamLockFailureText(failed, true));
                    return;
                }
                // The fresh list has to be applied before FinishLock, which decides from the
                // nodes' lock information who holds what.
                ApplyTeamPageLocks(main, *AList);
                // The node is looked up again by its ID, since it may have been deleted while the
                // replies were on their way.
                TZorvAbstractNode *node = given ? main->FindNodeByID(id) : nullptr;
                if (given && !node)
                    return;
                self->FinishLock(node);
            });
    });
}

// CanLockPage judges the clicked row and the selection, not ANode. The lock icon and
// RequestEditRight select the node's row beforehand, so normally both agree; if the selection
// changed before the replies came, the new one counts.
void TZorvProjectTree::FinishLock(TZorvAbstractNode *ANode)
{
    // A refusal names who holds the page (or the page below that is held) and when to ask again.
    auto busy = [this](const TZorvAbstractNode *ANodeAsked) {
        // The null test has to come first, as the steps after it read the node. A node the user
        // holds goes on to the search below it.
        if (!ANodeAsked || (ANodeAsked->LockEidtorInfo().UserID != 0 && !ANodeAsked->IsLockedEditor())) {
            ShowRefusal(FormatMsg(msgTeamPageHeldAskLater, {HolderName(ANodeAsked)}));
            return;
        }
        const TZorvAbstractNode *below = HeldBelow(ANodeAsked);
        if (!below) {
            // Nobody holds it or anything below: the tree itself is busy.
            ShowRefusal(MessageTable[msgEnterpriseProjectTreeCannotLockByLockHint]);
            return;
        }
        ShowRefusal(FormatMsg(ANodeAsked->NodeDataType() == ndtModuleData ? msgTeamFolderChildHeld : msgTeamPageChildHeld,
                              {HolderName(below), below->Title()}));
    };
    if (CanLockPage()) {
        QStringList ids;
        if (ANode) {
            // The clicked row passed CanLockPage, but ANode may be another node and is asked for
            // itself.
            if (!ANode->CanLockCurrentPage()) {
                busy(ANode);
                return;
            }
            ids << ANode->GetAllVisibleNoLockNodesID(true);
        } else {
            // Brings the internal selection up to date before it is read on the next line.
            SyncInternalSelection();
            const QList<TZorvTreeViewItem *> sel = InternalMultiSelected();
            // Only the first selected row decides whether the request goes out. The other rows
            // just add the IDs of their unheld nodes.
            if (sel.isEmpty() || !sel.first()->DataSource() || !sel.first()->DataSource()->CanLockCurrentPage()) {
                busy(sel.isEmpty() ? nullptr : sel.first()->DataSource());
                return;
            }
            for (TZorvTreeViewItem *i : sel)
                if (i->DataSource())
                    ids << i->DataSource()->GetAllVisibleNoLockNodesID(true);
        }
        // Empty IDs would leave empty entries in the comma-separated list. If nothing remains, the
        // service is not called.
        ids.removeAll(QString());
        if (!ids.isEmpty())
            TeamPageLocks()->EnterpriseLockPages(ids.join(QLatin1Char(',')), nullptr);
        return;
    }
    if (!ANode) {
        // The selection's command: the first selected row someone else holds says who.
        SyncInternalSelection();
        const TZorvAbstractNode *held = nullptr;
        for (TZorvTreeViewItem *i : InternalMultiSelected())
            if (TZorvAbstractNode *n = i->DataSource(); n && !held && n->LockEidtorInfo().UserID != 0)
                held = n;
        busy(held);
        return;
    }
    if (ANode->IsLockedEditor())
        return; // the fresh list says it is the user's already
    // Held itself, or free itself but something below is being edited.
    busy(ANode);
}

// CanUnLockPage looks at the clicked row, so a given ANode is released only while the clicked row
// is one the user holds. Without ANode, selected rows the user does not hold are skipped, and each
// remaining row adds the nodes below it that are the user's.
void TZorvProjectTree::UnLockPage(TZorvAbstractNode *ANode)
{
    if (!CanUnLockPage())
        return;
    QStringList ids;
    if (ANode) {
        ids << ANode->GetAllVisibleMyLockNodesID(true);
    } else {
        SyncInternalSelection();
        for (TZorvTreeViewItem *i : InternalMultiSelected())
            if (i->DataSource() && i->DataSource()->IsLockedEditor())
                ids << i->DataSource()->GetAllVisibleMyLockNodesID(true);
    }
    ids.removeAll(QString());
    if (!ids.isEmpty() && ConfirmGiveUp(ids))
        TeamPageLocks()->EnterpriseUnLockPages(ids.join(QLatin1Char(',')));
}

// Returns true without asking when none of the nodes has unsynced changes. With pages A and B
// given up and only B modified, the question names B alone. IDs that no longer match a node are
// passed over.
bool TZorvProjectTree::ConfirmGiveUp(const QStringList &AIds)
{
    TZorvDocument *doc = ProjectManager()->Document();
    if (!doc || !doc->GetMainModule())
        return false;
    // Another member may take a page the moment it is free: work on it that was never
    // synced then meets theirs in a conflict, so giving it up is the user's choice.
    QStringList unsynced;
    for (const QString &id : AIds)
        if (TZorvAbstractNode *n = doc->GetMainModule()->FindNodeByID(id); n && n->IsDataModified())
            unsynced << QStringLiteral("\u201C%1\u201D").arg(n->Title());
    if (unsynced.isEmpty())
        return true;
    // The tree may be destroyed while the box is open. The result is then false, which also keeps
    // the callers from going on to use the tree.
    QPointer<TZorvProjectTree> self(this);
    TAlert::YesNo(FormatMsg(msgEnterpriseProjectTreeGiveUpUnsyncedQuery, {unsynced.join(QStringLiteral(", "))}));
    return self && TAlert::LastResult() == arYes;
}

// Works on the whole tree, whatever is clicked or selected, so it does not go through
// CanUnLockPage and checks the sync ID itself.
void TZorvProjectTree::UnLockAllPages()
{
    if (!HasMyLockedPages())
        return;
    if (!HasSyncID()) {
        ShowRefusal(MessageTable[msgTeamNotUploadedYet]);
        return;
    }
    // In the order the user sees the rows.
    QStringList ids;
    // Each row comes before its children: with A, its child B and then C all held by the user, the
    // request reads "A,B,C". Children are visited even when their parent row is not held.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *AItem) {
        for (int i = 0; i < AItem->childCount(); ++i) {
            auto *c = static_cast<TZorvTreeViewItem *>(AItem->child(i));
            if (c->DataSource() && !c->DataSource()->IsDeleted() && c->DataSource()->IsLockedEditor())
                ids << c->DataSource()->ID();
            walk(c);
        }
    };
    // The walk starts at the children of the top row, so the top row's own ID is never added.
    if (TZorvTreeViewItem *top = TopItem(0))
        walk(top);
    if (!ids.isEmpty() && ConfirmGiveUp(ids))
        TeamPageLocks()->EnterpriseUnLockPages(ids.join(QLatin1Char(',')));
}

bool TZorvProjectTree::PrepareLockClick(TZorvTreeViewItem *AItem)
{
    if (!AItem || !AItem->DataSource())
        return false;
    // The row becomes both the selection and the clicked row because CanLockPage and CanUnLockPage
    // judge by these two. Without this the command could be refused on account of some other row.
    SelectItems({AItem});
    SetCurrentClickItem(AItem);
    if (!HasSyncID()) {
        ShowRefusal(MessageTable[msgTeamNotUploadedYet]);
        return false;
    }
    if (ProjectManager()->CanSave())
        ProjectManager()->Save();
    return true;
}

void TZorvProjectTree::DoLockImageClick(TZorvTreeViewItem *AItem)
{
    TZorvSimpleProjectTree::DoLockImageClick(AItem);
    if (!PrepareLockClick(AItem))
        return;
    TZorvAbstractNode *node = AItem->DataSource();
    // A row held by someone else also goes to LockPage, which fetches the fresh list and then
    // either locks it or says who holds it. The user's own row is released only when the project
    // has no changes left to sync; this is read after PrepareLockClick has saved.
    if (node->LockEidtorInfo().UserID == 0 || !node->IsLockedEditor())
        LockPage(node);
    else if (ProjectManager()->Document()->EnterpriseParams().IsModified)
        ShowRefusal(MessageTable[msgTeamSyncBeforeEndEditing]);
    else
        UnLockPage(node);
}

void TZorvProjectTree::RequestEditRight(TZorvAbstractNode *ANode)
{
    if (!TreeIsTeamProject() || !ANode || ANode->IsLockedEditor())
        return;
    // A node without a row gives a null item, which PrepareLockClick turns down, so no lock is
    // requested.
    if (PrepareLockClick(FindTreeViewItem(ANode)))
        LockPage(ANode);
}

void TZorvProjectTree::UpdateItemLockInfo(TZorvAbstractNode *ANode)
{
    // A node that has no row in the tree is ignored.
    if (TZorvTreeViewItem *item = FindTreeViewItem(ANode))
        item->ChangeItemLockInfo();
}

void TZorvProjectTree::RequestLockOfNewNode(TZorvAbstractNode *ANode, bool AWithChildren)
{
    if (!TreeIsTeamProject() || !ANode)
        return;
    // Goes straight to the lock call, without the revision check and lock list of LockPage. The
    // node's own ID comes first: for A with child B and grandchild C the request is "A,C,B".
    QStringList ids{ANode->ID()};
    if (AWithChildren)
        AppendDescendantIDs(ANode, ids);
    TeamPageLocks()->EnterpriseLockPages(ids.join(QLatin1Char(',')),
                                         [](const QString &, const TEnterpriseCallBackInfo &) {});
}

void TZorvProjectTree::ExplainRenameRefused()
{
    TZorvTreeViewItem *click = CurrentClickItem();
    TZorvAbstractNode *node = click ? click->DataSource() : nullptr;
    // Nodes the user holds leave here, so a nonzero holder further down is always another member.
    if (!TreeIsTeamProject() || IsRunningWorker() || MultiSelected().size() != 1 || !node || IsMain(node) ||
        IsPreviewApp || LockedByMe(node))
        return;
    const bool folder = node->NodeDataType() == ndtModuleData;
    if (node->LockEidtorInfo().UserID != 0)
        ShowRefusal(FormatMsg(folder ? msgProjectTreeRenameFolderHeldByOther : msgProjectTreeRenameHeldByOther,
                              {HolderName(node)}));
    else
        ShowRefusal(MessageTable[folder ? msgProjectTreeRenameFolderNotHeld : msgProjectTreeRenameNotHeld]);
}

void TZorvProjectTree::ShowRefusal(const QString &AText)
{
    // Stored before the box opens, so LastRefusal() already gives the text while the box is
    // showing.
    FLastRefusal = AText;
    TAlert::Ok(AText);
}

void TZorvProjectTree::ShowToast(const QString &AText, int ADuration)
{
    FLastToast = AText;
    FLastToastDuration = ADuration;
    TToast::Show(AText, true, ADuration);
}

// ---- hover thumbnail -------------------------------------------------------------------

TPageZoomer *TZorvProjectTree::PageZoomer() const
{
    return FPageZoomer;
}

void TZorvProjectTree::SetPageZoomerParent(QWidget *AParent)
{
    if (!FPageZoomer || !AParent)
        return;
    // Qt hides a widget when its parent changes, but does nothing when the parent is the same; the
    // explicit hide covers that case. The new parent also owns the zoomer and deletes it, which
    // the guarded pointer notices.
    FPageZoomer->setParent(AParent);
    FPageZoomer->hide();
}

void TZorvProjectTree::DisplayThumbInZoomer(TZorvPage *APage, const QRectF &ADenyRect)
{
    if (!APage || !APage->HasThumb() || !FPageZoomer) {
        CloseZoomer();
        return;
    }
    QWidget *host = FPageZoomer->parentWidget();
    // Places the popup 6 pixels to the right of the tree, level with its top: a tree 240 wide
    // gives x = 246. With the left panel hidden x is 6. The sum takes the tree to start at the
    // host's left edge.
    const int x = GetAppOption()->IsLeftPanelVisible ? 6 + width() : 6;
    const int y = host ? host->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y() : 0;
    const QRectF place(x, y, FPageZoomer->width(), FPageZoomer->height());
    // A rectangle of all zeros, such as QRectF(), denies nothing. A popup at x 246 to 446 and y 80
    // to 230 is denied by a rectangle at (300, 100) sized 50 by 50.
    const bool denied = !(ADenyRect.left() == 0 && ADenyRect.top() == 0 && ADenyRect.right() == 0 &&
                          ADenyRect.bottom() == 0) &&
                        ADenyRect.intersects(place);
    // Leaves without closing, so a popup already on screen keeps its page and picture.
    if (denied)
        return;
    FPageZoomer->show();
    FZoomerPage = APage;
    FPageZoomer->SetBitmap(&APage->Thumb());
    FPageZoomer->SetTitle(APage->Title());
    if (TreeIsTeamProject()) {
        const TZorvAccountUser me = CurrentAccountUser();
        QString name;
        // The test against 0 keeps a user without an ID from matching a page whose last editor is
        // 0. Other editors are named from the document's author list.
        if (me.IDAsInteger() != 0 && APage->LastEditor() == me.IDAsInteger())
            name = me.NickName;
        else if (TZorvDocument *doc = ProjectManager()->Document())
            name = doc->EnterpriseParams().GetAuthorName(APage->LastEditor());
        FPageZoomer->SetAuthor(FormatMsg(msgEnterpriseProjectTreeLastEditor, {name}));
        FPageZoomer->SetModifiedTime(APage->ModifiedDate());
    }
    FPageZoomer->move(x, y);
}

void TZorvProjectTree::CloseZoomer()
{
    // Cleared even when the zoomer is gone, so that no page stays recorded as the one being shown.
    FZoomerPage = nullptr;
    if (!FPageZoomer)
        return;
    FPageZoomer->SetBitmap(nullptr);
    FPageZoomer->hide();
}

void TZorvProjectTree::mouseMoveEvent(QMouseEvent *event)
{
    TZorvSimpleProjectTree::mouseMoveEvent(event);
    TZorvTreeViewItem *item = ItemAtPoint(event->position());
    // A page row whose node is not a TZorvPage gives null from the cast, and DisplayThumbInZoomer
    // then closes the popup. Over other rows or empty space only the picture is taken away; the
    // popup is hidden when the pointer leaves the tree.
    if (item && item->ItemType() == ItPage)
        DisplayThumbInZoomer(dynamic_cast<TZorvPage *>(item->DataSource()), QRectF());
    else if (FPageZoomer)
        FPageZoomer->SetBitmap(nullptr);
    viewport()->update();
}

void TZorvProjectTree::enterEvent(QEnterEvent *event)
{
    TZorvSimpleProjectTree::enterEvent(event);
    unsetCursor();
    if (FPageZoomer)
        FPageZoomer->SetBitmap(nullptr);
    // The thumbnails shown while the pointer stays are the current ones.
    ProjectManager()->Events().DoProjectBuildPageThumbEvent();
}

void TZorvProjectTree::leaveEvent(QEvent *event)
{
    TZorvSimpleProjectTree::leaveEvent(event);
    CloseZoomer();
}

// ---- rename callout --------------------------------------------------------------------

void TZorvProjectTree::ShowRenameAlert(TZorvTreeViewItem *AItem, const QString &AText)
{
    FRenameAlert = AText;
    QWidget *form = window();
    if (!AItem || !form)
        return;
    // At most one callout: the newest message replaces the one still showing.
    if (auto *old = form->findChild<TPageRenameAlert *>(QString::fromLatin1(RenameAlertName),
                                                        Qt::FindDirectChildrenOnly)) {
        // The old callout loses its name before it is released, so a later search cannot find it
        // even if it is still a child of the window.
        old->setObjectName(QString());
        old->ReleaseAlert();
    }
    const QRect itemRect = visualItemRect(AItem);
    const QPoint topLeft = viewport()->mapTo(form, itemRect.topLeft());
    // The window owns the callout, not the tree, so it can reach beyond the tree's edges.
    auto *alert = new TPageRenameAlert(form);
    alert->setObjectName(QString::fromLatin1(RenameAlertName));
    alert->SetCalloutOffset(28);
    // Measured before the position is worked out, because placing the callout above the row needs
    // its height.
    alert->MeasureText(AText);
    const int treeBottom = mapTo(form, QPoint(0, height())).y();
    int x = topLeft.x() - 20;
    int y;
    // The callout goes above the row when less than 2.5 row heights remain down to the tree's
    // bottom. With rows 24 high the limit is 60: a row at y 500 in a tree ending at 550 has 50
    // left, so the callout ends at 500. If the tree ends at 560, it starts below the row at 524.
    if (treeBottom - topLeft.y() < 2.5 * itemRect.height()) {
        y = topLeft.y() - alert->height();
        alert->SetCalloutPosition(cpBottom);
    } else {
        y = topLeft.y() + itemRect.height();
    }
    alert->move(x, y);
    alert->ShowAlert(AText);
}
