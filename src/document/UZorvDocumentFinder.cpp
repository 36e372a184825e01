// Walks of the project tree: the document finder and the node operations
// that forward to it.

#include "UZorvAbstractDocument.h"
#include "UZorvTypes.h"

#include <foundation/HalvikError.h>

#include <vector>

namespace {

// Reads the global project type. Entry points ask once and pass the answer down as a parameter, so
// a single walk keeps to one rule from start to end.
bool FinderIsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

/** Whether NodeItems of the start node lists anything at all: in a team project
 *  nothing below a deleted node is visible. Checked once per walk; below the
 *  start, every entered node is already known to be visible. */
bool StartIsOpen(const TZorvAbstractNode *n, bool team)
{
    return !team || (!n->IsDeleted() && !n->IsParentDeleted());
}

/** Children as NodeItems lists them, without building the list. */
template <typename F>
inline void ForEachItem(const TZorvAbstractNode *n, bool team, F &&f)
{
    for (TZorvAbstractNode *c : n->AllNodeItems()) {
        if (team && c->IsDeleted())
            continue;
        f(c);
    }
}

/** Pre-order walk below n; visit returns false to stop, enter false to skip a
 *  node's subtree (the node itself was still visited). Returns false when stopped. */
template <typename Visit, typename Enter>
bool WalkBelow(const TZorvAbstractNode *n, bool team, Visit &visit, Enter &enter)
{
    for (TZorvAbstractNode *c : n->AllNodeItems()) {
        if (team && c->IsDeleted())
            continue;
        // The node is reported before its children, and it is still used after visit returns true,
        // so a callback must not free it. A false result passes up through every level of the
        // recursion and ends the whole walk, not just this branch.
        if (!visit(c))
            return false;
        // The test for children comes first to spare leaves a recursive call.
        if (enter(c) && !c->AllNodeItems().isEmpty())
            if (!WalkBelow(c, team, visit, enter))
                return false;
    }
    return true;
}

// Walk without pruning. The enter callback has to be a named variable because the full version
// takes both callbacks by non-const reference.
template <typename Visit>
bool WalkBelow(const TZorvAbstractNode *n, bool team, Visit &&visit)
{
    auto always = [](TZorvAbstractNode *) { return true; };
    return WalkBelow(n, team, visit, always);
}

// First match in pre-order; the start node itself is never tested. With skipDeleted, a deleted
// child hides its whole subtree: for a deleted module holding page P1, followed by a live page P2,
// the result is P2. Without it, outside a team project, the result is P1.
TZorvAbstractNode *FirstBelow(const TZorvAbstractNode *start, TNodeDataType type, bool team, bool skipDeleted)
{
    TZorvAbstractNode *found = nullptr;
    auto visit = [&](TZorvAbstractNode *c) {
        // Returning true here only moves on to the next sibling; it is the enter callback below
        // that keeps the walk out of the deleted node's children. The two conditions have to stay
        // the same.
        if (skipDeleted && c->IsDeleted())
            return true;
        if (c->NodeDataType() == type) {
            found = c;
            return false;
        }
        return true;
    };
    auto enter = [&](TZorvAbstractNode *c) { return !(skipDeleted && c->IsDeleted()); };
    WalkBelow(start, team, visit, enter);
    return found;
}

/** The last node of the type in n's subtree, n itself included (children from
 *  the last, each subtree before the child itself). */
TZorvAbstractNode *LastInSubtree(TZorvAbstractNode *n, TNodeDataType type, bool team, bool includeSelf)
{
    // Runs pre-order backwards, so the first match is the last one in tree order. With children A
    // (holding A1 and A2) and B, the nodes are tried as B, A2, A1, A and then n. If both A and A2
    // match, A2 is returned.
    const QList<TZorvAbstractNode *> &items = n->AllNodeItems();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        TZorvAbstractNode *c = *it;
        if (team && c->IsDeleted())
            continue;
        // Nested calls pass true because every node below the start counts; only the outermost
        // caller can leave its own node out.
        if (TZorvAbstractNode *r = LastInSubtree(c, type, team, true))
            return r;
    }
    if (includeSelf && n->NodeDataType() == type)
        return n;
    return nullptr;
}

// Shared precondition of the next and previous searches: a start node is required, and neither of
// the two module root types can be asked for.
void CheckNavigation(const TZorvAbstractNode *ANode, TNodeDataType ADataType)
{
    CheckTrue(ANode != nullptr);
    CheckTrue(ADataType != ndtMainModuleData && ADataType != ndtMasterModuleData);
}

// Finds the pre-order successor of the given type. With modules M1 (pages P1, P2) and M2 (page
// P3), the next page after P2 is found by looking below P2, then after it in M1, then climbing to
// M1 and entering its sibling M2, which yields P3.
TZorvAbstractNode *NextNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType)
{
    CheckNavigation(ANode, ADataType);
    const bool team = FinderIsTeam();
    // Descendants come straight after the node in tree order, so they are tried before siblings. A
    // closed start only loses this step; the climb below still runs.
    if (StartIsOpen(ANode, team))
        if (TZorvAbstractNode *r = FirstBelow(ANode, ADataType, team, false))
            return r;
    // Following siblings in tree order (each before its own subtree), then the
    // parent's following siblings, up to the root.
    const TZorvAbstractNode *level = ANode;
    // Parents are climbed through but not tested, since they come before the node in tree order.
    while (const TZorvAbstractNode *parent = level->ParentNode()) {
        const QList<TZorvAbstractNode *> &items = parent->AllNodeItems();
        // The position is taken in the full child list, so a deleted start node still has a place
        // to continue from. If the node is not in the list, indexOf gives -1, i starts at 0 and
        // the i > 0 test keeps the loop from starting over at the first child.
        for (qsizetype i = items.indexOf(const_cast<TZorvAbstractNode *>(level)) + 1; i > 0 && i < items.size(); ++i) {
            TZorvAbstractNode *s = items.at(i);
            if (team && s->IsDeleted())
                continue;
            // The sibling is tested here because FirstBelow looks only underneath it.
            if (s->NodeDataType() == ADataType)
                return s;
            if (TZorvAbstractNode *r = FirstBelow(s, ADataType, team, false))
                return r;
        }
        level = parent;
    }
    return nullptr;
}

// Mirror of NextNode. With modules M1 (pages P1, P2) and M2 (page P3), the page before P3 is P2:
// nothing precedes P3 in M2, M2 is no page, and the search of M1 from its end meets P2 first. The
// start node's own subtree is not searched, as it comes after the node.
TZorvAbstractNode *PreviousNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType)
{
    CheckNavigation(ANode, ADataType);
    const bool team = FinderIsTeam();
    const TZorvAbstractNode *level = ANode;
    while (TZorvAbstractNode *parent = level->ParentNode()) {
        const QList<TZorvAbstractNode *> &items = parent->AllNodeItems();
        // A node missing from the list gives -2 here, so the loop is skipped and only the parent
        // is considered.
        for (qsizetype i = items.indexOf(const_cast<TZorvAbstractNode *>(level)) - 1; i >= 0; --i) {
            TZorvAbstractNode *s = items.at(i);
            if (team && s->IsDeleted())
                continue;
            if (TZorvAbstractNode *r = LastInSubtree(s, ADataType, team, true))
                return r;
        }
        // A parent directly precedes its first child in tree order, so its turn comes only after
        // all earlier siblings and their subtrees have failed.
        if (parent->NodeDataType() == ADataType)
            return parent;
        level = parent;
    }
    return nullptr;
}

/** The collecting walk, kept free of callbacks: it is the hot path of the
 *  project tree and of every "all pages" query. */
void CollectBelow(const TZorvAbstractNode *n, bool team, bool includeDeleted, const TNodeDataTypes &types,
                  std::vector<TZorvAbstractNode *> &out)
{
    for (TZorvAbstractNode *c : n->AllNodeItems()) {
        const bool deleted = c->IsDeleted();
        if (team && deleted)
            continue;
        // Being left out of the result does not close a node. Outside a team project, a live page
        // under a deleted module is still collected even when deleted nodes are not wanted. In a
        // team project the check above has already dropped deleted nodes, so includeDeleted
        // changes nothing below the start.
        if ((includeDeleted || !deleted) && types.Contains(c->NodeDataType()))
            out.push_back(c);
        if (!c->AllNodeItems().isEmpty())
            CollectBelow(c, team, includeDeleted, types, out);
    }
}

void CollectAll(const TZorvAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf, const TNodeDataTypes &types,
                QList<TZorvAbstractNode *> &out)
{
    const bool team = FinderIsTeam();
    // Decided before the open check, so a deleted start node in a team project can still be listed
    // itself, with nothing below it.
    if (IsIncludeSelf && types.Contains(ANode->NodeDataType()) && (IsIncludeDeleted || !ANode->IsDeleted()))
        out.append(const_cast<TZorvAbstractNode *>(ANode));
    if (!StartIsOpen(ANode, team))
        return;
    // Gathered in a reused buffer and handed over in one copy: growing the
    // result node by node costs more than the walk itself.
    thread_local std::vector<TZorvAbstractNode *> scratch;
    // Clearing keeps the capacity for the next call on this thread. The buffer is shared by all
    // calls on the thread, so the walk that fills it must not lead back into CollectAll; taking no
    // callbacks keeps it that way.
    scratch.clear();
    CollectBelow(ANode, team, IsIncludeDeleted, types, scratch);
    out.append(QList<TZorvAbstractNode *>(scratch.cbegin(), scratch.cend()));
    // One huge project should not pin its buffer for the life of the thread. The swap with an
    // empty vector releases the memory, which clear() would not do.
    if (scratch.capacity() > 65536)
        std::vector<TZorvAbstractNode *>().swap(scratch);
}

// Applies the same conditions as CollectAll without building a list. Change both together, or
// counts and lists will disagree.
int CountAll(const TZorvAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf, const TNodeDataTypes &types)
{
    const bool team = FinderIsTeam();
    int count = 0;
    if (IsIncludeSelf && types.Contains(ANode->NodeDataType()) && (IsIncludeDeleted || !ANode->IsDeleted()))
        ++count;
    if (!StartIsOpen(ANode, team))
        return count;
    WalkBelow(ANode, team, [&](TZorvAbstractNode *c) {
        if (types.Contains(c->NodeDataType()) && (IsIncludeDeleted || !c->IsDeleted()))
            ++count;
        return true;
    });
    return count;
}

// Here deletion hides a node together with everything below it, in any kind of project, unlike in
// CollectBelow. A node that keep rejects is still entered, so asking for pages only also finds
// those inside modules.
template <typename Keep>
void CollectVisible(const TZorvAbstractNode *ANode, bool IsIncludeSelf, Keep keep, QList<TZorvAbstractNode *> &out)
{
    const bool team = FinderIsTeam();
    // A deleted start gives an empty result even with IsIncludeSelf. A deleted ancestor of the
    // start matters only in a team project.
    if (ANode->IsDeleted() || !StartIsOpen(ANode, team))
        return;
    if (IsIncludeSelf && keep(ANode))
        out.append(const_cast<TZorvAbstractNode *>(ANode));
    auto visit = [&](TZorvAbstractNode *c) {
        if (!c->IsDeleted() && keep(c))
            out.append(c);
        return true;
    };
    auto enter = [](TZorvAbstractNode *c) { return !c->IsDeleted(); };
    WalkBelow(ANode, team, visit, enter);
}


} // namespace

// ===========================================================================
// TZorvDocumentFinder

TZorvDocumentFinder::TZorvDocumentFinder(TZorvAbstractDocument *ADocument) : FDocument(ADocument)
{
    CheckTrue(ADocument != nullptr);
}

// Searches strictly below AFindNode. A null start raises here, whereas the list and count queries
// further down answer it with an empty result.
TZorvAbstractNode *TZorvDocumentFinder::GetFirstNode(TNodeDataType ADataType, const TZorvAbstractNode *AFindNode) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    CheckTrue(AFindNode != nullptr);
    const bool team = FinderIsTeam();
    if (!StartIsOpen(AFindNode, team))
        return nullptr;
    return FirstBelow(AFindNode, ADataType, team, false);
}

TZorvAbstractNode *TZorvDocumentFinder::GetFirstVisibleNode(TNodeDataType ADataType,
                                                             const TZorvAbstractNode *AFindNode) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    CheckTrue(AFindNode != nullptr);
    const bool team = FinderIsTeam();
    // The extra test on the start makes a deleted node yield null in every project type, as
    // StartIsOpen lets it pass outside team projects.
    if (AFindNode->IsDeleted() || !StartIsOpen(AFindNode, team))
        return nullptr;
    return FirstBelow(AFindNode, ADataType, team, true);
}

TZorvAbstractNode *TZorvDocumentFinder::GetLastNode(TNodeDataType ADataType, const TZorvAbstractNode *AFindNode) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    CheckTrue(AFindNode != nullptr);
    const bool team = FinderIsTeam();
    if (!StartIsOpen(AFindNode, team))
        return nullptr;
    // The false keeps the start node out of the result, in line with GetFirstNode. The cast is
    // needed because the search hands back non-const nodes.
    return LastInSubtree(const_cast<TZorvAbstractNode *>(AFindNode), ADataType, team, false);
}

TZorvAbstractNode *TZorvDocumentFinder::GetPreviousNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType) const
{
    return PreviousNode(ANode, ADataType);
}

TZorvAbstractNode *TZorvDocumentFinder::GetNextNode(const TZorvAbstractNode *ANode, TNodeDataType ADataType) const
{
    return NextNode(ANode, ADataType);
}

QList<TZorvAbstractNode *> TZorvDocumentFinder::GetAllNodes(const TZorvAbstractNode *ANode, bool IsIncludeDeleted,
                                                             bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const
{
    QList<TZorvAbstractNode *> out;
    if (ANode)
        CollectAll(ANode, IsIncludeDeleted, IsIncludeSelf, ANodeTypes, out);
    return out;
}

int TZorvDocumentFinder::GetAllNodeCount(const TZorvAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf,
                                         const TNodeDataTypes &ANodeTypes) const
{
    return ANode ? CountAll(ANode, IsIncludeDeleted, IsIncludeSelf, ANodeTypes) : 0;
}

QList<TZorvAbstractNode *> TZorvDocumentFinder::GetAllVisibleNodes(const TZorvAbstractNode *ANode,
                                                                    bool IsIncludeSelf) const
{
    QList<TZorvAbstractNode *> out;
    if (ANode)
        CollectVisible(ANode, IsIncludeSelf, [](const TZorvAbstractNode *) { return true; }, out);
    return out;
}

QList<TZorvAbstractNode *> TZorvDocumentFinder::GetAllVisibleNodes(const TZorvAbstractNode *ANode, bool IsIncludeSelf,
                                                                    const TNodeDataTypes &ANodeTypes) const
{
    QList<TZorvAbstractNode *> out;
    if (ANode)
        CollectVisible(
            ANode, IsIncludeSelf, [&](const TZorvAbstractNode *n) { return ANodeTypes.Contains(n->NodeDataType()); },
            out);
    return out;
}

// Builds the full list just to take its size, so a caller that needs both should fetch the list
// once.
int TZorvDocumentFinder::GetAllVisibleNodeCount(const TZorvAbstractNode *ANode, bool IsIncludeSelf,
                                                const TNodeDataTypes &ANodeTypes) const
{
    return int(GetAllVisibleNodes(ANode, IsIncludeSelf, ANodeTypes).size());
}

QList<TZorvPage *> TZorvDocumentFinder::GetAllPages(const TZorvAbstractNode *ANode, bool IsIncludeSelf) const
{
    QList<TZorvPage *> out;
    if (!ANode)
        return out;
    const bool team = FinderIsTeam();
    // The cast relies on every node of type ndtPageData being a TZorvPage. The start is added
    // without looking at its deleted state, and outside a team project deleted pages below it are
    // included too.
    if (IsIncludeSelf && ANode->NodeDataType() == ndtPageData)
        out.append(static_cast<TZorvPage *>(const_cast<TZorvAbstractNode *>(ANode)));
    if (!StartIsOpen(ANode, team))
        return out;
    WalkBelow(ANode, team, [&](TZorvAbstractNode *c) {
        if (c->NodeDataType() == ndtPageData)
            out.append(static_cast<TZorvPage *>(c));
        return true;
    });
    return out;
}

int TZorvDocumentFinder::GetAllPageCount(const TZorvAbstractNode *ANode) const
{
    // The arguments true and false (deleted nodes counted, start left out) make this match the
    // size of GetAllPages without the start node.
    return ANode ? CountAll(ANode, true, false, TNodeDataTypes{ndtPageData}) : 0;
}

// ===========================================================================
// Node operations that walk the tree. They work on detached nodes too, so
// they use the walks directly rather than a document's finder.

QList<TZorvAbstractNode *> TZorvAbstractNode::GetAllNodes(bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const
{
    QList<TZorvAbstractNode *> out;
    // Deleted nodes are always asked for here; in a team project, those below the start are still
    // dropped by the walk.
    CollectAll(this, true, IsIncludeSelf, ANodeTypes, out);
    return out;
}

int TZorvAbstractNode::GetAllNodeCount(bool IsIncludeDeleted, bool IsIncludeSelf,
                                       const TNodeDataTypes &ANodeTypes) const
{
    return CountAll(this, IsIncludeDeleted, IsIncludeSelf, ANodeTypes);
}

QList<TZorvAbstractNode *> TZorvAbstractNode::GetAllVisibleNodes(bool IsIncludeSelf) const
{
    QList<TZorvAbstractNode *> out;
    CollectVisible(this, IsIncludeSelf, [](const TZorvAbstractNode *) { return true; }, out);
    return out;
}

int TZorvAbstractNode::GetAllVisibleNodeCount(bool IsIncludeSelf, const TNodeDataTypes &ANodeTypes) const
{
    QList<TZorvAbstractNode *> out;
    CollectVisible(
        this, IsIncludeSelf, [&](const TZorvAbstractNode *n) { return ANodeTypes.Contains(n->NodeDataType()); }, out);
    return int(out.size());
}

TZorvAbstractNode *TZorvAbstractNode::GetFirstNode(TNodeDataType ADataType) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    const bool team = FinderIsTeam();
    return StartIsOpen(this, team) ? FirstBelow(this, ADataType, team, false) : nullptr;
}

TZorvAbstractNode *TZorvAbstractNode::GetFirstVisibleNode(TNodeDataType ADataType) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    const bool team = FinderIsTeam();
    if (IsDeleted() || !StartIsOpen(this, team))
        return nullptr;
    return FirstBelow(this, ADataType, team, true);
}

TZorvAbstractNode *TZorvAbstractNode::GetLastNode(TNodeDataType ADataType) const
{
    if (ADataType == ndtMainModuleData)
        RaiseUnknownError();
    const bool team = FinderIsTeam();
    return StartIsOpen(this, team) ? LastInSubtree(const_cast<TZorvAbstractNode *>(this), ADataType, team, false)
                                   : nullptr;
}

TZorvAbstractNode *TZorvAbstractNode::GetPreviousNode(TNodeDataType ADataType) const
{
    return PreviousNode(this, ADataType);
}

TZorvAbstractNode *TZorvAbstractNode::GetNextNode(TNodeDataType ADataType) const
{
    return NextNode(this, ADataType);
}

// ===========================================================================
// Document traversal

void TZorvAbstractDocument::TraverseAllNodes(const std::function<void(TZorvAbstractNode *)> &AProc,
                                             TNodeDataTypes ADataTypes) const
{
    // The walks below never visit the module they start from, so a request for either root type is
    // refused rather than silently finding nothing. This check runs even when AProc is empty.
    CheckTrue(!ADataTypes.Contains(ndtMainModuleData) && !ADataTypes.Contains(ndtMasterModuleData));
    if (!AProc)
        return;
    // An empty set stands for pages and modules of the main tree; master pages have to be
    // requested by name.
    if (ADataTypes.IsEmpty())
        ADataTypes = TNodeDataTypes{ndtPageData, ndtModuleData};
    const bool team = FinderIsTeam();
    auto visit = [&](TZorvAbstractNode *c) {
        if (ADataTypes.Contains(c->NodeDataType()))
            AProc(c);
        return true;
    };
    // The main tree is reported before the master tree, and is not walked at all when only master
    // pages are wanted. Both walks share one visit, which tests against the whole requested set.
    if ((ADataTypes.Contains(ndtPageData) || ADataTypes.Contains(ndtModuleData)) && MainModule()
        && StartIsOpen(MainModule(), team))
        WalkBelow(MainModule(), team, visit);
    if (ADataTypes.Contains(ndtMasterPageData) && MasterModule() && StartIsOpen(MasterModule(), team))
        WalkBelow(MasterModule(), team, visit);
}

void TZorvAbstractDocument::TraverseAllPages(const std::function<void(TZorvPage *)> &AProc) const
{
    // Must be tested here: the lambda passed on below is never empty itself, so the check in
    // TraverseAllNodes would not catch an empty AProc, and calling it would throw.
    if (!AProc)
        return;
    TraverseAllNodes([&](TZorvAbstractNode *n) { AProc(static_cast<TZorvPage *>(n)); }, TNodeDataTypes{ndtPageData});
}

QList<TZorvPage *> TZorvAbstractDocument::GetAllPages() const
{
    // A missing main module needs no test, since the finder turns a null start into an empty list.
    return FFinder->GetAllPages(MainModule(), false);
}

int TZorvAbstractDocument::GetAllPageCount() const
{
    return FFinder->GetAllPageCount(MainModule());
}

TZorvPage *TZorvAbstractDocument::GetFirstPage() const
{
    // This calls a method on the module itself, so null has to be caught first. Outside a team
    // project the page returned may be a deleted one; GetFirstVisiblePage skips those.
    return MainModule() ? static_cast<TZorvPage *>(MainModule()->GetFirstNode(ndtPageData)) : nullptr;
}

TZorvPage *TZorvAbstractDocument::GetFirstVisiblePage() const
{
    return MainModule() ? static_cast<TZorvPage *>(MainModule()->GetFirstVisibleNode(ndtPageData)) : nullptr;
}

