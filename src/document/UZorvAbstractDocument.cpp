/*
 * Holds the project tree: folders, pages and master pages as nodes that own their children and
 * carry title, change, deletion and lock state. A node finds its document by asking up the parent
 * chain, so a detached node changes its own fields but notifies nobody. Page content moves from
 * the document's data store through parsing into the page on first use; adopting it removes the
 * stored copy, and RecyclePage drops the content again once the store holds one. FNodeItems lists
 * the children including those flagged deleted for the team sync, while NodeItems() hides these in
 * a team project. Structural changes pass through InsertNode, DetachNode, MoveToParent and
 * SetChildOrder, which keep the parent pointer, the listed flag and the list in step.
 */
#include "UZorvAbstractDocument.h"

#include "UDocumentParams.h"
#include "UZorvAccountAccess.h"
#include "UZorvPageDocument_new.h"
#include "UZorvPageInterface.h"
#include "UZorvTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/HalvikTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <QBuffer>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const int kThumbSize = 160;
// CreateNew writes it into a new page twice, as the page's own version and as its minimum allowed
// version.
const char kPageFormatVersion[] = "4.6";

bool IsTeamProject()
{
    // The type comes from CurrentProjectType and not from the node's document, so a node outside a
    // tree gets an answer too.
    return CurrentProjectType == ptTeamProject;
}

/** Leading and trailing characters up to blank (spaces and control characters). */
QString TrimLow(const QString &s)
{
    // b and e bound the half-open range that is kept. A tab, a blank, "Home", a blank and a line
    // feed give b = 2 and e = 6, so mid(2, 4) returns "Home"; with blanks only, b meets e and the
    // result is empty.
    int b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

/** A 160 x 160 picture on a transparent ground with the source centred,
 *  scaled down (never up) with its aspect ratio kept. */
QImage FitThumb(const QImage &source)
{
    QImage out(kThumbSize, kThumbSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // A null image has no width or height to divide by below, so it yields the empty transparent
    // tile.
    if (source.isNull())
        return out;
    QSizeF size = source.size();
    // The 1.0 keeps small pictures at their size. A 320 x 80 source gives min(1, 0.5, 2) = 0.5,
    // becomes 160 x 40 and is drawn at (0, 60); a 40 x 40 source stays as it is at (60, 60).
    const double scale = std::min({1.0, kThumbSize / size.width(), kThumbSize / size.height()});
    size *= scale;
    const QRectF target((kThumbSize - size.width()) / 2, (kThumbSize - size.height()) / 2, size.width(), size.height());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, source);
    return out;
}

// Walks up from node, so the cost is the depth of the tree and not the size of a subtree. A node
// counts as its own ancestor, which lets the callers refuse putting a node into itself with the
// same test.
bool IsAncestorOrSelf(const TZorvAbstractNode *candidate, const TZorvAbstractNode *node)
{
    for (const TZorvAbstractNode *n = node; n; n = n->ParentNode())
        if (n == candidate)
            return true;
    return false;
}

} // namespace

// ===========================================================================
// TZorvAbstractNode

std::atomic<quint64> TZorvAbstractNode::FShapeGeneration{0};

// The new node points at its parent, but the parent does not list it yet: InsertNode or
// SetChildOrder does that. Through the pointer it can already reach the document, and whoever
// created it owns it until it is listed.
TZorvAbstractNode::TZorvAbstractNode(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType)
    : FParentNode(AParentNode), FID(AID), FNodeDataType(ADataType)
{
    CheckTrue(!AID.isEmpty());
    FRandomCode = RandomString(10);
    // The lock is reset without telling the listener: the node is not in the
    // tree yet and a listener must never see an object under construction.
    SetDefaultLockInfo(false);
}

TZorvAbstractNode::~TZorvAbstractNode()
{
    ShapeChanged();
    if (FObservable) {
        // The second reference keeps the observable alive until the call returns, whatever the
        // observers do meanwhile.
        std::shared_ptr<IObservable> keep = FObservable;
        try {
            keep->NotifyObservers(new TZorvNodeReleaseMessage(this), true);
        } catch (...) {
            // An observer failing must not stop the release of the tree.
        }
    }
    // The list is taken out of the member and each child is unhooked before it is deleted. The
    // child's destructor then finds no parent and does not remove itself from a list that is being
    // walked.
    const QList<TZorvAbstractNode *> children = std::exchange(FNodeItems, {});
    for (TZorvAbstractNode *child : children) {
        child->FParentNode = nullptr;
        child->FIsListed = false;
        delete child;
    }
    // The parent pointer alone does not prove membership, since a copy made by Clone has a parent
    // that does not list it. The flag spares such nodes the search.
    if (FParentNode && FIsListed)
        FParentNode->FNodeItems.removeOne(this);
}

IObservable *TZorvAbstractNode::Observable()
{
    // Creation happens under the lock, so two threads asking first at the same time get one
    // object. The node keeps the ownership of what it returns.
    QMutexLocker lock(&FObservableLock);
    if (!FObservable)
        FObservable = CreateObservable();
    return FObservable.get();
}

// Asks the parent anew on each call, so the answer follows a node that is moved and becomes null
// once a link above it is cut.
TZorvAbstractDocument *TZorvAbstractNode::GetDocument() const
{
    return FParentNode ? FParentNode->GetDocument() : nullptr;
}

// True implies that GetDocument() is not null; callers rely on this and use the document without a
// check of their own.
bool TZorvAbstractNode::CanNotify() const
{
    TZorvAbstractDocument *doc = GetDocument();
    return doc && doc->CanUpdate();
}

int TZorvAbstractNode::Level() const
{
    int level = 0;
    for (const TZorvAbstractNode *n = FParentNode; n; n = n->FParentNode)
        ++level;
    return level;
}

// In a team project the result refers to a member that each call on this node refills. Code that
// may ask the same node again while it walks the list must take a copy first, as Clone does.
const QList<TZorvAbstractNode *> &TZorvAbstractNode::NodeItems() const
{
    if (!IsTeamProject())
        return FNodeItems;
    FGetNodeList.clear();
    // A child below a deleted node may carry no flag itself, because RemoveNode marks the
    // descendants only on request. Looking at the ancestors hides it all the same.
    if (FIsDeleted || IsParentDeleted())
        return FGetNodeList;
    for (TZorvAbstractNode *child : FNodeItems)
        if (!child->FIsDeleted)
            FGetNodeList.append(child);
    return FGetNodeList;
}

void TZorvAbstractNode::SetTitle(const QString &Value)
{
    if (Value.isEmpty() || Value == FTitle)
        return;
    const QString trimmed = TrimLow(Value);
    // A title of blanks only would leave a nameless node in the tree.
    if (trimmed.isEmpty())
        return;
    FTitle = trimmed;
    // The notification needs just a document; CanUpdate is not asked here, while SetIsModified
    // below does ask it.
    if (TZorvAbstractDocument *doc = GetDocument())
        doc->Notification().NotifyTitleChange(this);
    SetIsModified(true);
    FIsSpecialModified = true;
}

// The flag is stored in every case, but the notification, the new random code and the team stamps
// need a document that accepts updates. A node outside a tree therefore keeps its code, dates and
// last editor.
void TZorvAbstractNode::SetIsModified(bool Value)
{
    FIsModified = Value;
    TZorvAbstractDocument *doc = GetDocument();
    if (!doc || !doc->CanUpdate())
        return;
    doc->Notification().NotifyModifiedChange(this);
    if (!Value)
        return;
    // The code stands for the present state of the node. Because the new one differs from the old,
    // a thumbnail made for the old code no longer matches in IsNeedMakeThumb.
    FRandomCode = RandomStringOtherThan(FRandomCode, 10);
    if (IsTeamProject()) {
        FIsDataModified = true;
        FModifiedDate = QDateTime::currentDateTime();
        if (!IsPreviewApp)
            FLastEditor = CurrentAccountUser().IDAsInteger();
    }
}

void TZorvAbstractNode::SetIsDataModified(bool Value)
{
    FIsDataModified = Value;
    FModifiedDate = QDateTime::currentDateTime();
}

// Sets the flag and collapses the node, nothing more: marking the data as modified and telling the
// listeners is left to RemoveNode.
void TZorvAbstractNode::SetIsDeleted(bool Value)
{
    FIsDeleted = Value;
    if (Value)
        FIsExpanded = false;
}

void TZorvAbstractNode::SetPageStatus(TZorvPageStatus Value)
{
    // Setting the same status again must not count as a change of the node.
    if (Value == FPageStatus)
        return;
    FPageStatus = Value;
    SetIsModified(true);
}

// Reports this node and each ancestor up to the root, the nearest first. The structural operations
// call it after the tree has its new shape.
void TZorvAbstractNode::NotifyTitleChangeUpward()
{
    TZorvAbstractDocument *doc = GetDocument();
    if (!doc || !doc->CanUpdate())
        return;
    for (TZorvAbstractNode *n = this; n; n = n->FParentNode)
        doc->Notification().NotifyTitleChange(n);
}

// Looks at the ancestors only; the node's own flag has to be tested separately, as NodeItems does.
bool TZorvAbstractNode::IsParentDeleted() const
{
    for (const TZorvAbstractNode *n = FParentNode; n; n = n->FParentNode)
        if (n->FIsDeleted)
            return true;
    return false;
}

// ---- team lock ---------------------------------------------------------------

namespace {

/** The local time now. Looking it up goes through the time zone on every
 *  call, and building a large tree asks once per node, many per millisecond. */
QDateTime CurrentLocalTime()
{
    // Kept per thread, so no lock is needed. The start value -1 matches no current time, which
    // makes the first call fill the cache; after that a thread converts at most once per
    // millisecond.
    thread_local qint64 lastMs = -1;
    thread_local QDateTime last;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != lastMs) {
        last = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        lastMs = ms;
    }
    return last;
}

} // namespace

// An unlocked node is one whose FLockEditor.UserID is 0, and that is what the lock queries below
// test.
void TZorvAbstractNode::SetDefaultLockInfo(bool IsNotified)
{
    FLockEditor = TEnterprisePageLockInfo{};
    FLockEditor.LockTime = CurrentLocalTime();
    if (IsNotified && CanNotify())
        GetDocument()->Notification().NotifyNodeLockChange(this);
}

void TZorvAbstractNode::SetLockEidtorInfo(const TEnterprisePageLockInfo &Value)
{
    FLockEditor = Value;
    if (CanNotify())
        GetDocument()->Notification().NotifyNodeLockChange(this);
}

// Fills in the lock on this node alone and asks no service for it. Outside a team project, and in
// the preview application, the lock stays as it is.
void TZorvAbstractNode::SetLockInfoIsMine()
{
    if (!IsTeamProject() || IsPreviewApp)
        return;
    const TZorvAccountUser user = CurrentAccountUser();
    FLockEditor.PageID = FID;
    FLockEditor.UserID = user.IDAsInteger();
    FLockEditor.UserName = user.NickName;
    FLockEditor.UserEmail = user.Email;
    FLockEditor.LockTime = QDateTime::currentDateTime();
    if (CanNotify())
        GetDocument()->Notification().NotifyNodeLockChange(this);
}

// True when the signed-in user holds the lock, not when somebody else does. The preview
// application gets true for each node.
bool TZorvAbstractNode::IsLockedEditor() const
{
    if (IsPreviewApp)
        return true;
    // User IDs are numbers: "007" is user 7. No signed-in user (or no number)
    // holds no lock, not even the empty one of an unlocked node.
    bool ok = false;
    const qint32 me = CurrentAccountUser().ID.trimmed().toInt(&ok);
    return ok && me != 0 && me == FLockEditor.UserID;
}

// The node itself must be free: a lock of the user's own also gives false. Among its visible
// descendants, free nodes and those locked by the user are accepted, and one held by another user
// is enough to refuse.
bool TZorvAbstractNode::CanLockCurrentPage() const
{
    if (FLockEditor.UserID != 0)
        return false;
    const QList<TZorvAbstractNode *> nodes = GetAllVisibleNodes(true);
    for (TZorvAbstractNode *n : nodes) {
        if (n == this)
            continue;
        if (n->FLockEditor.UserID != 0 && !n->IsLockedEditor())
            return false;
    }
    return true;
}

// The IDs are joined by commas, the form in which ITeamPageLocks takes its page IDs; the result is
// empty when the user holds none of the nodes.
QString TZorvAbstractNode::GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const
{
    QStringList ids;
    for (TZorvAbstractNode *n : GetAllVisibleNodes(IsIncludeSelf))
        if (n->IsLockedEditor())
            ids.append(n->FID);
    return ids.join(QLatin1Char(','));
}

// Collects the nodes nobody holds. Those locked by another user are left out as well as the user's
// own, so the list names just what can still be taken.
QString TZorvAbstractNode::GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const
{
    QStringList ids;
    for (TZorvAbstractNode *n : GetAllVisibleNodes(IsIncludeSelf))
        if (n->FLockEditor.UserID == 0)
            ids.append(n->FID);
    return ids.join(QLatin1Char(','));
}

void TZorvAbstractNode::StampNewTeamNode()
{
    FAuthor = CurrentAccountUser().IDAsInteger();
    FCreateDate = QDateTime::currentDateTime();
    FModifiedDate = FCreateDate;
    FIsDeleted = false;
    SetIsModified(true);
    // Version 0 marks a node the team service does not know yet; RemoveNode then detaches it at
    // once instead of keeping it flagged.
    FSyncVersion = 0;
    // SetIsModified sets the last editor only when the document accepts updates, so it is set here
    // for a node that is not in a tree too.
    FLastEditor = FAuthor;
}

// ---- structure -------------------------------------------------------------------

bool TZorvAbstractNode::HasChildTitle(const QString &ATitle) const
{
    // Walks the full list and skips deleted children by hand, so a title becomes free again as
    // soon as its node is flagged deleted. The comparison is case-sensitive.
    for (const TZorvAbstractNode *child : FNodeItems)
        if (!child->FIsDeleted && child->FTitle == ATitle)
            return true;
    return false;
}

// Drops the trailing digits and counts up from 1 until no child has the title. With "Page" and
// "Page1" present, "Page7" becomes "Page2"; with neither present it becomes plain "Page". A title
// of digits only leaves an empty base: "2024" is tried as it stands first, then "1", "2" and so
// on.
QString TZorvAbstractNode::MakeUniqueTitle(const QString &ATitle) const
{
    static const QRegularExpression trailingDigits(QStringLiteral("[0-9][0-9]*$"));
    QString base = ATitle;
    const QRegularExpressionMatch m = trailingDigits.match(ATitle);
    if (m.hasMatch())
        base = ATitle.left(m.capturedStart());
    QString candidate = base.isEmpty() ? ATitle : base;
    int counter = 1;
    while (HasChildTitle(candidate)) {
        candidate = base + QString::number(counter);
        ++counter;
    }
    return candidate;
}

void TZorvAbstractNode::AddNode(TZorvAbstractNode *ANode, bool AutoRename, bool IsNotify)
{
    InsertNode(-1, ANode, AutoRename, IsNotify);
}

// Adds a new child, takes one over from another parent or moves one within this list. With
// IsNotify false the tree changes without this node being marked modified and without title
// notifications.
void TZorvAbstractNode::InsertNode(int AIndex, TZorvAbstractNode *ANode, bool AutoRename, bool IsNotify)
{
    CheckTrue(ANode != nullptr);
    // A node inside its own subtree would own itself.
    CheckTrue(!IsAncestorOrSelf(ANode, this));

    // Readers build lists of thousands of siblings one AddNode at a time: only
    // a node that is listed here already is looked for in the list.
    const bool listedHere = IsListedChild(ANode);
    const int oldIndex = listedHere ? int(FNodeItems.indexOf(ANode)) : -1;
    if (!listedHere && ANode->FIsListed && ANode->FParentNode)
        ANode->FParentNode->FNodeItems.removeOne(ANode); // never owned twice

    // Done before the node enters the list, as it would otherwise clash with its own title. A node
    // that is listed here already keeps its title.
    if (AutoRename && oldIndex < 0 && HasChildTitle(ANode->FTitle))
        ANode->SetTitle(MakeUniqueTitle(ANode->FTitle));

    if (oldIndex >= 0)
        FNodeItems.removeAt(oldIndex);
    // In a team project a node that is already listed goes back to its old place whatever AIndex
    // says. Elsewhere AIndex counts in the list without the node: moving A to 1 in [A, B, C] gives
    // [B, A, C], and moving it to 2 appends it.
    if (IsTeamProject() && oldIndex >= 0) {
        FNodeItems.insert(oldIndex, ANode);
    } else if (AIndex < 0 || AIndex >= FNodeItems.size()) {
        FNodeItems.append(ANode);
    } else {
        FNodeItems.insert(AIndex, ANode);
    }
    ANode->FParentNode = this;
    ANode->FIsListed = true;
    ShapeChanged();

    if (IsNotify) {
        SetIsModified(true);
        NotifyTitleChangeUpward();
        // Adding a node also revives it: one that was flagged deleted becomes visible again and
        // counts as changed.
        if (IsTeamProject()) {
            ANode->SetIsDataModified(true);
            ANode->FIsDeleted = false;
        }
    }
}

// Takes one of two ways, chosen by the sync version. A node with a version stays owned by this
// parent, whatever IsNeedFree says; one without is detached, and freed if IsNeedFree is set. A
// node that is not a listed child is ignored.
void TZorvAbstractNode::RemoveNode(TZorvAbstractNode *ANode, bool IsNeedFree, bool IsMarkChildrenDeleted)
{
    if (!IsListedChild(ANode))
        return;
    TZorvAbstractDocument *doc = GetDocument();

    if (ANode->FSyncVersion != 0) {
        // The team service knows this node: it stays, flagged, until the sync
        // has sent its deletion.
        ANode->SetIsDeleted(true);
        ANode->SetIsDataModified(true);
        if (IsMarkChildrenDeleted) {
            // The walk uses a stack of its own instead of recursion and goes over the full lists,
            // so descendants that were flagged earlier are reached too.
            QList<TZorvAbstractNode *> stack(ANode->FNodeItems.cbegin(), ANode->FNodeItems.cend());
            while (!stack.isEmpty()) {
                TZorvAbstractNode *n = stack.takeLast();
                n->SetIsDeleted(true);
                n->SetIsDataModified(true);
                stack.append(n->FNodeItems);
            }
        }
        if (doc) {
            // The project tree drops the item with its whole subtree.
            doc->Notification().NotifyRemoveNode(ANode);
        }
        SetIsModified(true);
    } else {
        DetachNode(ANode, IsNeedFree);
    }
    NotifyTitleChangeUpward();
}

// With IsNeedFree false the node is merely unhooked: the caller owns it from then on, and this
// parent is not marked modified. With true the whole subtree is signed off from the document and
// then deleted.
void TZorvAbstractNode::DetachNode(TZorvAbstractNode *ANode, bool IsNeedFree)
{
    TZorvAbstractDocument *doc = GetDocument();
    FNodeItems.removeOne(ANode);
    ANode->FParentNode = nullptr;
    ANode->FIsListed = false;
    ShapeChanged();
    if (!IsNeedFree)
        return;
    if (doc) {
        // Runs while the nodes still exist, children before their parent. It uses the document
        // fetched at the top, because the detached nodes can no longer reach it themselves.
        std::function<void(TZorvAbstractNode *)> retire = [&](TZorvAbstractNode *n) {
            for (TZorvAbstractNode *c : std::as_const(n->FNodeItems))
                retire(c);
            if (auto *page = dynamic_cast<TZorvAbstractPage *>(n)) {
                // The page IDs are collected without duplicates, so an ID that is already noted is
                // not added again.
                if (!doc->RemoveItems().contains(page->ID()))
                    doc->RemoveItems().append(page->ID());
                if (IDocumentPageDataManagement *pdm = doc->PageDataManagement()) {
                    TPageDataBracket bracket(pdm);
                    pdm->RemoveLoadedPage(page);
                }
            }
            doc->Notification().NotifyRemoveNode(n);
        };
        retire(ANode);
    }
    delete ANode;
    SetIsModified(true);
}

// Frees the node whatever its sync version, where RemoveNode would keep a synced one flagged.
// Nothing remains in the tree for a later sync to report.
void TZorvAbstractNode::PurgeNode(TZorvAbstractNode *ANode)
{
    if (!IsListedChild(ANode))
        return;
    DetachNode(ANode, true);
    NotifyTitleChangeUpward();
}

void TZorvAbstractNode::MoveToParent(TZorvAbstractNode *AParentNode)
{
    if (!AParentNode)
        return;
    CheckTrue(!IsAncestorOrSelf(this, AParentNode));
    if (AParentNode != FParentNode && FParentNode) {
        TZorvAbstractNode *oldParent = FParentNode;
        oldParent->SetIsModified(true);
        // A move detaches the node whatever its sync state: removing a synced
        // node would only flag it deleted and leave it owned by two parents.
        if (FIsListed)
            oldParent->FNodeItems.removeOne(this);
        FParentNode = nullptr;
        FIsListed = false;
        ShapeChanged();
        // Called after the node has left, so the notified branch no longer contains it; AddNode
        // then reports the branch of the new parent.
        oldParent->NotifyTitleChangeUpward();
        AParentNode->AddNode(this, false, true);
    }
    // Reached for a move to the present parent as well: the order stays, but the node and the
    // parent still count as modified.
    SetIsModified(true);
    AParentNode->SetIsModified(true);
}

// Replaces the list in one step and sends no notifications. With children [A, B, C], AOrder [C, X]
// and an IsKept that accepts only B, the result is [C, X, B]. A is no longer listed but is not
// freed, so the caller has to look after it.
void TZorvAbstractNode::SetChildOrder(const QList<TZorvAbstractNode *> &AOrder,
                                      const std::function<bool(TZorvAbstractNode *)> &IsKept)
{
    for (TZorvAbstractNode *n : AOrder)
        CheckTrue(n && !IsAncestorOrSelf(n, this));
    const QSet<TZorvAbstractNode *> ordered(AOrder.cbegin(), AOrder.cend());
    QList<TZorvAbstractNode *> kept;
    for (TZorvAbstractNode *c : std::as_const(FNodeItems)) {
        // A child whose parent pointer names another node belongs there now; it drops out of this
        // list and its flag is left alone.
        if (c->FParentNode != this || ordered.contains(c))
            continue;
        if (IsKept && IsKept(c))
            kept.append(c);
        else
            c->FIsListed = false;
    }
    for (TZorvAbstractNode *n : AOrder) {
        // A node arriving from another parent must leave that list first, or two parents would own
        // it and both would delete it.
        if (n->FParentNode != this && n->FIsListed && n->FParentNode)
            n->FParentNode->FNodeItems.removeOne(n);
        n->FParentNode = this;
        n->FIsListed = true;
    }
    FNodeItems = AOrder + kept;
    ShapeChanged();
}

namespace {
// Searches depth first and tests a node before its children, so with a repeated ID the first one
// in tree order is returned.
TZorvAbstractNode *FindBelow(const QList<TZorvAbstractNode *> &items, const QString &AID)
{
    for (TZorvAbstractNode *n : items) {
        if (n->ID() == AID)
            return n;
        if (!n->AllNodeItems().isEmpty())
            if (TZorvAbstractNode *r = FindBelow(n->AllNodeItems(), AID))
                return r;
    }
    return nullptr;
}
} // namespace

TZorvAbstractNode *TZorvAbstractNode::FindNodeByID(const QString &AID) const
{
    // Starts below this node, so its own ID is not found here. Nodes flagged deleted are searched
    // too, since FNodeItems still holds them.
    return FindBelow(FNodeItems, AID);
}

QString TZorvAbstractNode::GetTreePath(const QString &ADelimiter) const
{
    if (!FParentNode)
        return FTitle;
    return FParentNode->GetTreePath(ADelimiter) + ADelimiter + FTitle;
}

// Climbs to the ancestor directly below the root and returns its visible nodes, itself included.
// That covers the whole top-level branch, with siblings and their subtrees; for the root the
// result is empty.
QList<TZorvAbstractNode *> TZorvAbstractNode::GetAllParentsAndChildrenNode() const
{
    if (!FParentNode)
        return {};
    const TZorvAbstractNode *top = this;
    while (top->FParentNode && top->FParentNode->FParentNode)
        top = top->FParentNode;
    return top->GetAllVisibleNodes(true);
}

// ---- copying ---------------------------------------------------------------------

void TZorvAbstractNode::AssignFrom(TZorvAbstractNode *ASource)
{
    CheckTrue(ASource != nullptr);
    // ID, parent, dates, author and sync state are not taken over: whoever makes the copy decides
    // on them.
    FTitle = ASource->FTitle;
    FIsExpanded = ASource->FIsExpanded;
    FPageStatus = ASource->FPageStatus;
    // Follows the type of this node and not the source's flag.
    FIsFolder = FNodeDataType == ndtModuleData;
}

// The copy gets this node's parent as its pointer but is not inserted there; the caller has to add
// it. Failures are not passed on: the half-made copy is deleted and null returned.
TZorvAbstractNode *TZorvAbstractNode::Clone(bool ADeep, bool IsChangeID)
{
    const QString id = IsChangeID ? NewGuidString() : FID;
    TZorvAbstractNode *copy = NewSameKind(FParentNode, id);
    TZorvAbstractDocument *doc = GetDocument();
    try {
        copy->AssignFrom(this);
        if (auto *page = dynamic_cast<TZorvAbstractPage *>(copy)) {
            // The copy's XML names the copy, so a later load or build finds it.
            if (TZorvAbstractPageDocument *content = page->LoadedPageDocument())
                content->SetID(id);
        }
        if (IsTeamProject()) {
            copy->StampNewTeamNode();
            copy->SetLockInfoIsMine();
        }
        if (ADeep) {
            // Copied from NodeItems(), so children flagged deleted are not cloned, and the loop
            // does not depend on a list that later calls refill.
            const QList<TZorvAbstractNode *> children = NodeItems();
            for (TZorvAbstractNode *child : children) {
                TZorvAbstractNode *childCopy = child->Clone(ADeep, IsChangeID);
                // A child that failed comes back as null. The check turns this into a failure of
                // the present level, so the error climbs until the whole copy is given up.
                CheckTrue(childCopy != nullptr);
                // The child's copy still points at the original parent, which does not list it;
                // AddNode gives it its new parent.
                copy->AddNode(childCopy, true, true);
            }
        }
        if (doc) {
            // Lets the clone hubs relate the old page ID to the new one; folders are not
            // registered.
            if (copy->FNodeDataType == ndtPageData || copy->FNodeDataType == ndtMasterPageData)
                doc->CloneHubs().RegisterNewID(FID, id);
            doc->CloneHubs().AddCloneItem(copy);
        }
    } catch (...) {
        delete copy;
        copy = nullptr;
    }
    NotifyTitleChangeUpward();
    if (copy && doc)
        doc->Notification().NotfiyAddNode(copy);
    return copy;
}

// Copies a single page or folder under the same ID, without its children. Unlike Clone it carries
// over the sync version, author and random code, tells neither the clone hubs nor the listeners,
// and passes exceptions on. Other node types give null. The caller owns the result.
TZorvAbstractNode *GetCloneNode(TZorvAbstractNode *ANode)
{
    if (!ANode)
        return nullptr;
    TZorvAbstractNode *copy = nullptr;
    if (ANode->NodeDataType() == ndtPageData)
        copy = new TZorvPage(ANode->ParentNode(), ANode->ID());
    else if (ANode->NodeDataType() == ndtModuleData)
        copy = new TZorvModule(ANode->ParentNode(), ANode->ID());
    else
        return nullptr;
    try {
        copy->AssignFrom(ANode);
    } catch (...) {
        delete copy;
        throw;
    }
    copy->SetRandomCode(ANode->RandomCode());
    copy->SetCreateDate(ANode->CreateDate());
    copy->SetAuthor(ANode->Author());
    copy->SetModifiedDate(ANode->ModifiedDate());
    copy->SetIsDeleted(ANode->IsDeleted());
    copy->SetIsDataModified(ANode->IsDataModified());
    copy->SetSyncVersion(ANode->SyncVersion());
    return copy;
}

// ===========================================================================
// Pages

TZorvAbstractPage::TZorvAbstractPage(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType)
    : TZorvAbstractNode(AParentNode, AID, ADataType), FLinkSources(std::make_unique<TZorvComLinkSources>(this))
{
}

TZorvAbstractPage::~TZorvAbstractPage()
{
    // A page freed while still in the tree must not stay tracked as loaded.
    if (TZorvAbstractDocument *doc = GetDocument())
        if (IDocumentPageDataManagement *pdm = doc->PageDataManagement())
            pdm->RemoveLoadedPage(this);
}

TZorvAbstractPageDocument *TZorvAbstractPage::AbstractPageDocument()
{
    // Loads on first use, so this call can raise. Both conditions matter: while DoAfterPageLoaded
    // runs, the content is set but FIsLoaded is still false, and a handler asking for the content
    // must get it instead of starting a second load.
    if (!FIsLoaded && !FAbstractPageDocument)
        LoadPage();
    return FAbstractPageDocument.get();
}

void TZorvAbstractPage::SetThumb(const QImage &Value)
{
    if (Value.isNull()) {
        FThumb = QImage();
        return;
    }
    if (Value.width() == kThumbSize && Value.height() == kThumbSize)
        FThumb = Value.copy();
    else
        FThumb = FitThumb(Value);
    // Ties the picture to the node's present state. Once SetIsModified renews the random code,
    // IsNeedMakeThumb reports the picture as outdated.
    if (CanNotify())
        FThumbCode = RandomCode();
}

bool TZorvAbstractPage::IsNeedMakeThumb() const
{
    return FThumb.isNull() || FThumbCode != RandomCode();
}

// Takes a loaded page out of the document's tracking of loaded pages, or puts it back, without
// touching its content.
void TZorvAbstractPage::SetIsLoadToWorker(bool Value)
{
    CheckTrue(FIsLoaded);
    FIsLoadToWorker = Value;
    TZorvAbstractDocument *doc = GetDocument();
    if (!doc || !doc->PageDataManagement())
        return;
    IDocumentPageDataManagement *pdm = doc->PageDataManagement();
    TPageDataBracket bracket(pdm);
    if (Value)
        pdm->RemoveLoadedPage(this);
    else
        pdm->AddLoadedPage(this);
}

QString TZorvAbstractPage::GetThumbPath() const
{
    return QLatin1String(kThumbFolderName) + QLatin1Char('/') + ID() + QStringLiteral(".png");
}

void TZorvAbstractPage::LoadPage()
{
    if (FIsLoaded)
        return;
    TZorvAbstractDocument *doc = GetDocument();
    CheckTrue(doc != nullptr);
    IDocumentDataStore *store = doc->GetDocumentDataStore();
    CheckTrue(store != nullptr);

    // Parsed into a local object, so a page that cannot be read is left exactly as unloaded as
    // before.
    std::unique_ptr<TZorvAbstractPageDocument> content = CreatePageDocument();
    bool mayHoldUrls = true;
    try {
        // A stored entry is expanded (and its checksum checked) only now.
        mayHoldUrls = ParseStoredText(*content, store->ExtractBytes(ID()));
    } catch (const std::exception &e) {
        // The stored copy stays where it is, so saving writes it back unchanged.
        throw CannotReadError(e);
    }
    AdoptPageDocument(std::move(content), mayHoldUrls);
}

bool TZorvAbstractPage::ParseStoredText(TZorvAbstractPageDocument &AContent, QByteArray AText)
{
    // Looked at before the in-place parse writes over the text; most pages
    // show no picture, and walking every node to learn so costs as much as a
    // third of the parse.
    const bool mayHoldUrls = XmlTextMayHoldElement(AText.constData(), size_t(AText.size()), "URL");
    AContent.LoadFromData(std::move(AText));
    return mayHoldUrls;
}

QString TZorvAbstractPage::CannotReadMessage(const std::exception &AReason) const
{
    // The user's text names just the page; the reason goes into the detailed text that
    // CannotReadError adds.
    Q_UNUSED(AReason);
    QString text = FormatMsg(msgPageUnreadable, {Title()});
    // Before a language is loaded the text is the bare key: the page is named all the same.
    if (!text.contains(Title()))
        text += QStringLiteral(" (") + Title() + QLatin1Char(')');
    return text;
}

EDetailedError TZorvAbstractPage::CannotReadError(const std::exception &AReason) const
{
    return EDetailedError(CannotReadMessage(AReason), QStringLiteral("The page \"%1\" (%2) cannot be read: %3")
                                                          .arg(Title(), ID(), ReportedMessage(AReason)));
}

// Takes over parsed content and makes the page loaded. The order carries the guarantee: the stored
// copy is removed last, after the document's handling succeeded, so a failure on the way leaves
// the page unloaded with its stored copy in place.
void TZorvAbstractPage::AdoptPageDocument(std::unique_ptr<TZorvAbstractPageDocument> AContent, bool AMayHoldUrls)
{
    CheckTrue(!FIsLoaded && AContent != nullptr);
    TZorvAbstractDocument *doc = GetDocument();
    CheckTrue(doc != nullptr);
    IDocumentDataStore *store = doc->GetDocumentDataStore();
    CheckTrue(store != nullptr);
    std::unique_ptr<TZorvAbstractPageDocument> content = std::move(AContent);
    // The node's ID wins over whatever ID the stored text holds.
    content->SetID(ID());
    FAbstractPageDocument = std::move(content);
    // Holds for the length of DoAfterPageLoaded only. Both ways out clear it, because later edits
    // may bring in URLs.
    FJustParsedWithoutUrls = !AMayHoldUrls;
    try {
        doc->DoAfterPageLoaded(this);
    } catch (...) {
        FJustParsedWithoutUrls = false;
        FAbstractPageDocument.reset();
        throw;
    }
    FJustParsedWithoutUrls = false;
    FIsLoaded = true;
    store->RemoveStream(ID());

    // Master pages are left out of the tracking of loaded pages; RecyclePage makes the same
    // distinction.
    if (NodeDataType() == ndtPageData) {
        if (IDocumentPageDataManagement *pdm = doc->PageDataManagement()) {
            TPageDataBracket bracket(pdm);
            pdm->AddLoadedPage(this);
        }
    }
}

void TZorvAbstractPage::RecyclePage()
{
    if (!FIsLoaded)
        return;
    TZorvAbstractDocument *doc = GetDocument();
    CheckTrue(doc != nullptr);
    IDocumentDataStore *store = doc->GetDocumentDataStore();
    // Loading removed the stored copy, so the memory may hold the only one. The content has to be
    // written back to the store before it can be dropped here.
    if (!store || !store->IsExist(ID()))
        throw EHalvikError(QStringLiteral("You must before save page data to data store."));
    FAbstractPageDocument.reset();
    SetModifiedDirect(false);
    FIsLoaded = false;
    if (NodeDataType() == ndtPageData) {
        if (IDocumentPageDataManagement *pdm = doc->PageDataManagement()) {
            TPageDataBracket bracket(pdm);
            pdm->RemoveLoadedPage(this);
        }
    }
}

void TZorvAbstractPage::SaveToStream(QIODevice *AStream)
{
    CheckTrue(AStream != nullptr);
    // Content in memory wins, as it may hold edits. A page without it is copied from the store
    // without being parsed, so saving does not force pages to load.
    if (FAbstractPageDocument) {
        FAbstractPageDocument->SaveToStream(AStream);
        return;
    }
    TZorvAbstractDocument *doc = GetDocument();
    CheckTrue(doc != nullptr && doc->GetDocumentDataStore() != nullptr);
    AStream->seek(0);
    doc->GetDocumentDataStore()->ExtractStream(ID(), AStream);
}

// Builds the content in memory and marks the page as loaded, so a following AbstractPageDocument()
// does not look for an entry in the data store.
void TZorvAbstractPage::CreateNew()
{
    FAbstractPageDocument.reset();
    FAbstractPageDocument = CreatePageDocument();
    FAbstractPageDocument->SetPageVersion(QLatin1String(kPageFormatVersion));
    FAbstractPageDocument->SetMinAllowVersion(QLatin1String(kPageFormatVersion));
    FAbstractPageDocument->SetID(ID());
    SetModifiedDirect(true);
    FIsLoaded = true;
    if (IsTeamProject())
        StampNewTeamNode();
}

void TZorvAbstractPage::AssignFrom(TZorvAbstractNode *ASource)
{
    auto *source = dynamic_cast<TZorvAbstractPage *>(ASource);
    CheckTrue(source != nullptr);
    TZorvAbstractNode::AssignFrom(ASource);
    if (source->HasThumb())
        FThumb = source->FThumb.copy();

    // Loads the source page if necessary, so copying an unreadable page raises here.
    TZorvAbstractPageDocument *sourceContent = source->AbstractPageDocument();
    CheckTrue(sourceContent != nullptr);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The content is copied by writing it out and reading it back, so the two pages share no XML
    // nodes. It still carries the source's ID, which Clone replaces afterwards.
    sourceContent->SaveToStream(&buffer);
    FAbstractPageDocument.reset();
    std::unique_ptr<TZorvAbstractPageDocument> content = CreatePageDocument();
    buffer.seek(0);
    content->LoadFromStream(&buffer);
    FAbstractPageDocument = std::move(content);
    FIsLoaded = true;

    FImageList.Clear();
    FImageList.AddRange(source->FImageList);
}

// ---- TZorvPage -----------------------------------------------------------------------

TZorvPage::TZorvPage(TZorvAbstractNode *AParentNode, const QString &AID)
    : TZorvAbstractPage(AParentNode, AID, ndtPageData)
{
}

TZorvAbstractNode *TZorvPage::NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const
{
    return new TZorvPage(AParentNode, AID);
}

QString TZorvPage::GetPath() const
{
    // The name of the page's entry in the container. RebaseSide in UTeamRestoreBase.cpp builds the
    // same name from "ZBX/", the ID and ".zbx", so both have to change together.
    return QStringLiteral("ZBX/") + ID() + QStringLiteral(".zbx");
}

std::unique_ptr<TZorvAbstractPageDocument> TZorvPage::CreatePageDocument() const
{
    auto content = std::make_unique<TZorvPageDocument>();
    content->CreateNew();
    return content;
}

void TZorvPage::SetIsLastOpen(bool Value)
{
    // Clearing the flag affects this page alone; the document learns only of a page that becomes
    // the last open one.
    FIsLastOpen = Value;
    if (Value)
        if (TZorvAbstractDocument *doc = GetDocument())
            doc->SetLastOpenPage(this);
}

TZorvPageDocument *TZorvPage::PageDocument()
{
    auto *content = dynamic_cast<TZorvPageDocument *>(AbstractPageDocument());
    CheckTrue(content != nullptr);
    return content;
}

QList<TZorvMasterPage *> TZorvPage::GetUsingMasters()
{
    QList<TZorvMasterPage *> result;
    TZorvAbstractDocument *doc = GetDocument();
    if (!doc || !doc->MasterModule())
        return result;
    // Loads the page if it is not in memory. IDs for which the document has no master page are
    // skipped.
    for (const QString &id : PageDocument()->GetAllRefMasterID())
        if (auto *master = dynamic_cast<TZorvMasterPage *>(doc->MasterModule()->FindNodeByID(id)))
            result.append(master);
    return result;
}

void TZorvPage::CreateNew()
{
    // Has to come first: it creates the content that PageDocument() returns below, to which the
    // project's defaults are then applied.
    TZorvAbstractPage::CreateNew();
    TZorvAbstractDocument *doc = GetDocument();
    CheckTrue(doc != nullptr);
    const TZorvProjectParams &params = doc->ProjectParam().Params;
    TZorvPageDocument *content = PageDocument();
    content->SetPageVersion(QLatin1String(kPageFormatVersion));
    content->SetZorvPlatform(params.ZorvPlatform);
    content->SetDefaultPageSize(params.DefaultPageSize());
    if (params.IsMobilePlatform()) {
        content->SetScreenOrientation(params.ScreenOrientation);
        content->SetMobilePageRatio(params.PageRatio);
    }
    content->SetBackgroundColor(params.FBackgroundColor);
    content->SetFontSize(params.FDefaultFontSize);
    content->SetFontFamily(params.FDefaultFontFamily);
    SetLockInfoIsMine();
}

void TZorvPage::AfterUpdateData()
{
    if (TZorvAbstractDocument *doc = GetDocument())
        doc->RefreshMasterReferenceInPage(this);
}

// ---- TZorvMasterPage ---------------------------------------------------------------

TZorvMasterPage::TZorvMasterPage(TZorvAbstractNode *AParentNode, const QString &AID)
    : TZorvAbstractPage(AParentNode, AID, ndtMasterPageData)
{
}

TZorvAbstractNode *TZorvMasterPage::NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const
{
    return new TZorvMasterPage(AParentNode, AID);
}

QString TZorvMasterPage::GetPath() const
{
    return QStringLiteral("Master/") + ID() + QStringLiteral(".zbx");
}

QString TZorvMasterPage::GetTreePath(const QString &ADelimiter) const
{
    // The path of a master page is its title alone, so the delimiter has no use.
    Q_UNUSED(ADelimiter);
    return Title();
}

std::unique_ptr<TZorvAbstractPageDocument> TZorvMasterPage::CreatePageDocument() const
{
    auto content = std::make_unique<TZorvMasterDocument>();
    content->CreateNew();
    return content;
}

TZorvMasterDocument *TZorvMasterPage::MasterDocument()
{
    auto *content = dynamic_cast<TZorvMasterDocument *>(AbstractPageDocument());
    CheckTrue(content != nullptr);
    return content;
}

void TZorvMasterPage::CreateNew()
{
    TZorvAbstractPage::CreateNew();
    // The base class stamps a creation date in team projects only, but the master list sorts by
    // this date in local projects too.
    SetCreateDate(QDateTime::currentDateTime());
}

void TZorvMasterPage::AssignFrom(TZorvAbstractNode *ASource)
{
    auto *source = dynamic_cast<TZorvMasterPage *>(ASource);
    CheckTrue(source != nullptr);
    TZorvAbstractPage::AssignFrom(ASource);
    FPageReferences = source->FPageReferences;
}

void TZorvMasterPage::AddPageReference(const QString &APageID, int ARefCount)
{
    // ARefCount is the new total and not an increment: 2 followed by 3 for the same page leaves 3.
    FPageReferences.insert(APageID, ARefCount);
    SetIsModified(true);
}

void TZorvMasterPage::RemovePageReference(const QString &APageID)
{
    // Only an entry that was really there makes the master page count as modified.
    if (FPageReferences.remove(APageID) > 0)
        SetIsModified(true);
}

void TZorvMasterPage::CleanupPageReferences()
{
    TZorvAbstractDocument *doc = GetDocument();
    if (!doc || !doc->MainModule())
        return;
    // Walks a copy of the keys, since RemovePageReference changes the container. FindNodeByID also
    // finds pages flagged deleted, so their references stay until the node itself is gone.
    const QStringList ids = FPageReferences.keys();
    for (const QString &id : ids)
        if (!doc->MainModule()->FindNodeByID(id))
            RemovePageReference(id);
}

// ===========================================================================
// Modules

TZorvModule::TZorvModule(TZorvAbstractNode *AParentNode, const QString &AID)
    : TZorvAbstractModule(AParentNode, AID, ndtModuleData)
{
}

TZorvModule::TZorvModule(TZorvAbstractNode *AParentNode, const QString &AID, TNodeDataType ADataType)
    : TZorvAbstractModule(AParentNode, AID, ADataType)
{
}

TZorvAbstractNode *TZorvModule::NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const
{
    return new TZorvModule(AParentNode, AID);
}

QString TZorvModule::GetPath() const
{
    // The same for each folder: page entries are named by ID alone, so moving a page between
    // folders leaves its entry name unchanged.
    return QStringLiteral("ZBX");
}

void TZorvModule::CreateNew()
{
    if (IsTeamProject())
        StampNewTeamNode();
    SetLockInfoIsMine();
}

TZorvMainModule::TZorvMainModule(TZorvAbstractDocument *ADocument)
    : TZorvModule(nullptr, NewGuidString(), ndtMainModuleData), FDocument(ADocument)
{
}

TZorvAbstractNode *TZorvMainModule::NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const
{
    Q_UNUSED(AParentNode);
    Q_UNUSED(AID);
    RaiseUnknownError(); // the roots are never copied
}

TZorvMainMasterModule::TZorvMainMasterModule(TZorvAbstractDocument *ADocument)
    : TZorvAbstractModule(nullptr, NewGuidString(), ndtMasterModuleData), FDocument(ADocument)
{
}

TZorvAbstractNode *TZorvMainMasterModule::NewSameKind(TZorvAbstractNode *AParentNode, const QString &AID) const
{
    Q_UNUSED(AParentNode);
    Q_UNUSED(AID);
    RaiseUnknownError();
}

QString TZorvMainMasterModule::GetPath() const
{
    return QStringLiteral("Master");
}

void TZorvMainMasterModule::SetSortType(TAssetSortType Value)
{
    FSortType = Value;
    Sort();
}

// Sorts the stored list itself, so the new order is the order of the tree. The sort is stable:
// masters with titles equal but for case, or with the same date, keep their places. One added
// later stays where it was inserted until this runs again.
void TZorvMainMasterModule::Sort()
{
    QList<TZorvAbstractNode *> &items = MutableItems();
    if (FSortType == stSortByName) {
        std::stable_sort(items.begin(), items.end(), [](TZorvAbstractNode *a, TZorvAbstractNode *b) {
            return a->Title().compare(b->Title(), Qt::CaseInsensitive) < 0;
        });
    } else {
        // Oldest first, like the order in which masters are usually made.
        std::stable_sort(items.begin(), items.end(), [](TZorvAbstractNode *a, TZorvAbstractNode *b) {
            return a->CreateDate() < b->CreateDate();
        });
    }
}

QList<TZorvMasterPage *> TZorvMainMasterModule::ToArray() const
{
    QList<TZorvMasterPage *> result;
    // Goes through NodeItems(), so in a team project masters flagged deleted are missing from the
    // result.
    for (TZorvAbstractNode *n : NodeItems())
        if (auto *m = dynamic_cast<TZorvMasterPage *>(n))
            result.append(m);
    return result;
}
