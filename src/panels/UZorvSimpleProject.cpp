/*
 * Shows a project's document as a tree of pages and modules and ties the open row to the open
 * page. LoadProject flags the page last open, builds the rows and opens a first page; later clicks
 * and OpenPage calls set the open row, and DoOpenPage sends its page through the manager's events
 * to the listener. UpdatePageItemIndex carries the order and expansion of the rows back to the
 * nodes, which the rows only point to. The last part creates the tree for the manager and places
 * it beside the work area, with a listener joining the two.
 */
#include "UZorvSimpleProject.h"

#include "UZorvProjectTree.h"

#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>

namespace {

bool SimpleIsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

QString SameID(const QString &AID)
{
    return AID.trimmed().toLower();
}

bool IsModule(const TZorvAbstractNode *ANode)
{
    return ANode && (ANode->NodeDataType() == ndtModuleData || ANode->NodeDataType() == ndtMainModuleData);
}

} // namespace

TZorvSimpleProjectTree::TZorvSimpleProjectTree(QWidget *AOwner, TProjectManager *AManager)
    : TZorvTreeView(AOwner), FProjectManager(AManager)
{
    if (!AManager)
        RaiseError(QStringLiteral("Assertion failure: a project tree needs its project manager (UZorvSimpleProject.cpp)"));
    setObjectName(QStringLiteral("treeviewprojectstyle"));
    SetItemHeight(24);
    SetMultiSelect(false);
    SetIsDragAllowed(false);
    SetIsUseRepeatClickRename(false);
    SetDragFlagColor(QColor::fromRgba(0xFF41C7D6u));
    SetDisableDragPromptColor(QColor::fromRgba(SimpleIsTeam() ? 0xFFFF461Fu : 0xFF41C7D6u));
    RegisterDefaultBitmaps();
}

TZorvSimpleProjectTree::~TZorvSimpleProjectTree() = default;

// Read-only is final: later calls change nothing, so LoadProject, which passes through opening and
// back to normal, leaves a read-only project as it is.
void TZorvSimpleProjectTree::SetProjectStatus(TProjectStatus AStatus)
{
    if (FProjectStatus != TProjectStatus::psReadonly)
        FProjectStatus = AStatus;
}

// This implementation only notes which action was asked for and returns null.
QObject *TZorvSimpleProjectTree::ExecuteAction(TProjectAction AAction, void *APointer)
{
    (void)APointer;
    FAskedActions.append(AAction);
    return nullptr;
}

// ---- building ---------------------------------------------------------------------

TZorvTreeViewItem *TZorvSimpleProjectTree::CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent)
{
    // Makes one row without its children; AddChildren does the descending. A null parent leaves
    // the row unattached, unlike in the overload below, where null means the top level.
    auto *item = new TZorvTreeViewItem(this);
    item->SetDataSource(ANode);
    item->IsClickHooked = FClickTypes.testFlag(tctClick);
    item->IsDoubleClickHooked = FClickTypes.testFlag(tctDoubleClick);
    item->SetIsModified(false);
    if (SimpleIsTeam())
        item->OnLockImageClick = [this](TZorvTreeViewItem *I) { DoLockImageClick(I); };
    if (AParent) {
        // Qt's invisible root is a plain QTreeWidgetItem, so it has to be told apart before the
        // cast to the tree's own row type.
        if (AParent == invisibleRootItem())
            addTopLevelItem(item);
        else
            static_cast<TZorvTreeViewItem *>(AParent)->AddChildItem(item);
    }
    item->setExpanded(false);
    item->CalcShowText();
    item->ChangeItemLockInfo();
    return item;
}

TZorvTreeViewItem *TZorvSimpleProjectTree::CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent,
                                                          bool AFlag,
                                                          const std::function<void(TZorvTreeViewItem *)> &ACreated,
                                                          int AIndex)
{
    auto *item = new TZorvTreeViewItem(this);
    if (ACreated)
        ACreated(item);
    item->SetDataSource(ANode);
    item->IsClickHooked = FClickTypes.testFlag(tctClick);
    item->IsDoubleClickHooked = FClickTypes.testFlag(tctDoubleClick);
    if (SimpleIsTeam())
        item->OnLockImageClick = [this](TZorvTreeViewItem *I) { DoLockImageClick(I); };
    QTreeWidgetItem *parent = AParent ? AParent : invisibleRootItem();
    if (parent == invisibleRootItem()) {
        // An index past the end is cut back: 10 among 3 rows inserts at 3, while -1 appends.
        if (AIndex != -1)
            insertTopLevelItem(std::min(AIndex, topLevelItemCount()), item);
        else
            addTopLevelItem(item);
    } else {
        auto *p = static_cast<TZorvTreeViewItem *>(parent);
        if (AIndex != -1)
            p->InsertChildItem(std::min(AIndex, p->childCount()), item);
        else
            p->AddChildItem(item);
    }
    // Tracks how deep the calls are nested. For a node with two leaf children it goes 1, 2, 1, 2,
    // 1, 0, and only the 0 brings a recount.
    ++FCreateDepth;
    try {
        for (TZorvAbstractNode *c : ANode->NodeItems())
            CreatePageItem(c, item, AFlag, ACreated, -1);
    } catch (...) {
        // Without this step a failure would leave the depth above zero, and later rows would no
        // longer bring a recount.
        --FCreateDepth;
        throw;
    }
    // The counts once, when the whole subtree is there.
    if (--FCreateDepth == 0)
        RecountPages();
    item->CalcShowText();
    item->ChangeItemLockInfo();
    return item;
}

// Has to run before BuildTree, which selects the row of a flagged page as it makes it. Only the
// first entry of this project is used, even when its page is not found.
void TZorvSimpleProjectTree::FlagLastOpenPage()
{
    TZorvDocument *doc = FProjectManager->Document();
    if (!doc)
        return;
    const QString project = SameID(FProjectManager->ID());
    for (const TProjectLastOpenPageBean &e : GetAppOption()->Project()->LastOpenPages) {
        if (SameID(e.ProjectID) != project)
            continue;
        if (TZorvPage *p = doc->FindPageByID(e.PageID))
            p->SetIsLastOpen(true);
        break;
    }
}

void TZorvSimpleProjectTree::AddChildren(TZorvAbstractNode *ANode, TZorvTreeViewItem *AItem)
{
    const bool team = SimpleIsTeam();
    TZorvDocument *doc = FProjectManager->Document();
    const bool stampLocks = team && doc && doc->EnterpriseParams().SyncID.isEmpty();
    // A team tree walks the full list. Rows of deleted nodes are made too and hidden further down,
    // so the rows still match that list when UpdatePageItemIndex compares them.
    const QList<TZorvAbstractNode *> &children = team ? ANode->AllNodeItems() : ANode->NodeItems();
    for (TZorvAbstractNode *c : children) {
        TZorvTreeViewItem *item = CreatePageItem(c, AItem);
        if (auto *page = dynamic_cast<TZorvPage *>(c)) {
            // In a team project a page deleted itself or through its parent is not selected here,
            // which leaves the choice to OpenInitialPage.
            if (page->IsLastOpen() && !(team && (page->IsDeleted() || page->IsParentDeleted())))
                SetSelected(item);
        }
        if (stampLocks) {
            c->SetLockInfoIsMine();
            // The row was drawn before the stamp; it shows the lock it now has.
            item->ChangeItemLockInfo();
        }
        AddChildren(c, item);
        item->setExpanded(c->IsExpanded());
        if (team && c->IsDeleted()) {
            item->setHidden(true);
            item->setExpanded(false);
        }
    }
}

// Rebuilds the tree from nothing. Both ways out undo the held updates and the suppressed expand
// rule, since a throw would otherwise leave them in force. Without a document the tree ends up
// empty.
void TZorvSimpleProjectTree::BuildTree()
{
    TZorvDocument *doc = FProjectManager->Document();
    BeginUpdate();
    SetSuppressExpandRule(true);
    try {
        ClearSelection();
        clear();
        if (doc) {
            TZorvMainModule *main = doc->GetMainModule();
            TZorvTreeViewItem *top = CreatePageItem(main, invisibleRootItem());
            AddChildren(main, top);
            top->setExpanded(main->IsExpanded());
        }
        RecountPages();
    } catch (...) {
        SetSuppressExpandRule(false);
        EndUpdate();
        throw;
    }
    SetSuppressExpandRule(false);
    EndUpdate();
}

// Falls back step by step: the row selected by BuildTree, then the first page, then a page asked
// for through ExecuteAction. The main module can remain selected at the end, but only a page is
// opened.
void TZorvSimpleProjectTree::OpenInitialPage()
{
    TZorvDocument *doc = FProjectManager->Document();
    if (!doc)
        return;
    auto firstPage = [&]() -> TZorvPage * { return SimpleIsTeam() ? doc->GetFirstVisiblePage() : doc->GetFirstPage(); };
    if (!Selected())
        if (TZorvTreeViewItem *i = FindTreeViewItem(firstPage()))
            SetSelected(i);
    if (!Selected()) {
        SetSelected(FindTreeViewItem(doc->GetMainModule()));
        ExecuteAction(paCreateSpecialPage, nullptr);
        if (TZorvTreeViewItem *i = FindTreeViewItem(firstPage()))
            SetSelected(i);
    }
    if (Selected() && Selected()->ItemType() == ItPage)
        OpenPage(static_cast<TZorvPage *>(Selected()->DataSource()));
}

void TZorvSimpleProjectTree::LoadProject()
{
    SetProjectStatus(TProjectStatus::psOpening);
    try {
        FlagLastOpenPage();
        BuildTree();
        OpenInitialPage();
    } catch (...) {
        SetProjectStatus(TProjectStatus::psNormal);
        throw;
    }
    SetProjectStatus(TProjectStatus::psNormal);
}

// ---- opening pages --------------------------------------------------------------------

void TZorvSimpleProjectTree::ItemClick(TZorvTreeViewItem *AItem)
{
    if (FProjectStatus == TProjectStatus::psSuspended)
        return;
    // What opens is the selected row, not the one passed in. A selected module or an empty
    // selection ends the click here.
    TZorvTreeViewItem *sel = Selected();
    if (!sel || !dynamic_cast<TZorvPage *>(sel->DataSource()))
        return;
    if (!FIsUserControlClick) {
        SetOpenItem(sel);
        setFocus();
    } else if (OnItemClick) {
        OnItemClick(AItem);
    }
}

// Does nothing for null or for a page without a row. A page already open and selected is only
// scrolled into view; its row is not set as the open one again.
void TZorvSimpleProjectTree::OpenPage(TZorvPage *APage)
{
    TZorvTreeViewItem *item = APage ? FindTreeViewItem(APage) : nullptr;
    if (!item)
        return;
    if (item == OpenItem() && item == Selected()) {
        scrollToItem(item);
        return;
    }
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    if (!Selected() || Selected()->ItemType() == ItPage || Selected() != item)
        if (Selected() != item)
            SelectOnly(item);
    if (item != OpenItem())
        SetOpenItem(item);
    SelectOnly(item);
    scrollToItem(item);
}

void TZorvSimpleProjectTree::OpenPage(const QString &APageID)
{
    TZorvDocument *doc = FProjectManager->Document();
    if (doc)
        OpenPage(doc->FindPageByID(APageID));
}

// Null stands for the page now open; when there is none, OpenPage receives null and does nothing.
void TZorvSimpleProjectTree::EnsurePageVisualArea(TZorvPage *APage)
{
    if (!APage)
        APage = GetCurrentOpenPage();
    OpenPage(APage);
}

// After the base's part, hands the open page to the manager's listener, flags it as last open and
// brings the selection to its row. An open row that is not a page stops after the base.
void TZorvSimpleProjectTree::DoOpenPage()
{
    TZorvTreeView::DoOpenPage();
    TZorvTreeViewItem *open = OpenItem();
    auto *page = open ? dynamic_cast<TZorvPage *>(open->DataSource()) : nullptr;
    if (!page)
        return;
    bool waitShown = false;
    if (FIsAssociationManagerStatus && FProjectStatus != TProjectStatus::psSuspended
        && FProjectManager->WorkerStatus() == TWorkerStatus::psNormal) {
        int count = 0;
        try {
            if (TZorvPageDocument *content = page->PageDocument())
                count = content->ComponentCount();
        } catch (...) {
            // A page that cannot be read says so when the editor loads it.
        }
        // A count equal to the limit shows no notice, and neither does a page that could not be
        // read, whose count stays 0.
        if (count > WaitNoticeComponents) {
            QWidget *form = ApplicationMainForm() ? ApplicationMainForm() : window();
            waitShown = TPopInfo::Show(form, MessageTable[msgProjectTreeOpeningPageWait]) != nullptr;
        }
    }
    try {
        if (FIsAssociationManagerStatus) {
            // The event goes first, so a page whose listener throws is not flagged as last open by
            // this call.
            FProjectManager->Events().DoProjectPageChangeEvent(page, PmNone);
            page->SetIsLastOpen(true);
        }
        if (open != Selected())
            SetSelected(open);
    } catch (...) {
        // The notice is released on the failing path too; otherwise it would stay up after the
        // exception has left.
        if (waitShown)
            TPopInfo::ReleaseSelf();
        throw;
    }
    if (waitShown)
        TPopInfo::ReleaseSelf();
}

TZorvPage *TZorvSimpleProjectTree::GetCurrentOpenPage()
{
    return OpenItem() ? dynamic_cast<TZorvPage *>(OpenItem()->DataSource()) : nullptr;
}

// ---- writing back -----------------------------------------------------------------------

void TZorvSimpleProjectTree::UpdatePageItemIndex()
{
    TZorvDocument *doc = FProjectManager->Document();
    if (!doc)
        return;
    // All three have to match, since a new document, changed rows or changed nodes each call for
    // the full walk. The row pointers in FExpandable can be used only while the rows generation
    // stands.
    if (FWrittenDocument == doc && FWrittenRows == RowsGeneration()
        && FWrittenShape == TZorvAbstractNode::ShapeGeneration()) {
        // Nothing moved since the last write-back: the order stands, leaves stay
        // collapsed, and only the rows with children can have changed state.
        for (const auto &e : std::as_const(FExpandable))
            e.second->SetIsExpanded(e.first->isExpanded());
        return;
    }
    // Cleared before the walk and set after it, so a walk that throws is followed by a full one
    // next time.
    FWrittenDocument = nullptr;
    FExpandable.clear();
    doc->SuspendNotification();
    try {
        // Rows with children are walked; a leaf is settled from its parent's
        // loop (never expanded, no order), so each row is read from Qt once.
        QList<TZorvTreeViewItem *> stack;
        // Pushed in reverse so that the first top row is taken first. Deeper rows come off in
        // another order, which does no harm because each node's child list is settled by itself.
        for (int i = topLevelItemCount() - 1; i >= 0; --i)
            if (TZorvTreeViewItem *t = TopItem(i))
                stack.append(t);
        QList<TZorvAbstractNode *> order;
        while (!stack.isEmpty()) {
            TZorvTreeViewItem *item = stack.takeLast();
            TZorvAbstractNode *node = item->DataSource();
            if (!node)
                continue;
            const int n = item->childCount();
            if (n == 0) {
                node->SetIsExpanded(false);
                continue;
            }
            node->SetIsExpanded(item->isExpanded());
            FExpandable.append({item, node});
            // Most saves change nothing: the rows are compared with the list in place,
            // and a list is built only where they differ.
            const QList<TZorvAbstractNode *> &now = node->AllNodeItems();
            bool same = now.size() == n;
            for (int k = 0; k < n; ++k) {
                auto *c = static_cast<TZorvTreeViewItem *>(item->child(k));
                TZorvAbstractNode *cn = c->DataSource();
                // When the sizes differ, same is already false and the list is not read, which
                // keeps at(k) in range.
                same = same && cn == now.at(k);
                if (c->childCount() > 0)
                    stack.append(c);
                else if (cn)
                    cn->SetIsExpanded(false);
            }
            // Rows A, C, B against the list A, B, C differ at the second place, so the node is
            // given the order A, C, B.
            if (!same) {
                order.clear();
                for (int k = 0; k < n; ++k)
                    if (TZorvAbstractNode *c = item->ChildItem(k)->DataSource())
                        order.append(c);
                // A child without a row (a tree built only in part) keeps its
                // place after the ordered ones rather than leaving the project.
                node->SetChildOrder(order, [this](TZorvAbstractNode *c) { return !FindTreeViewItem(c); });
            }
        }
    } catch (...) {
        FExpandable.clear();
        doc->RestartNotification();
        throw;
    }
    doc->RestartNotification();
    FWrittenDocument = doc;
    // Both generations are read after the walk, so a reordering done by the walk itself does not
    // force the next call into a full one.
    FWrittenRows = RowsGeneration();
    FWrittenShape = TZorvAbstractNode::ShapeGeneration();
}

void TZorvSimpleProjectTree::UpdateLastOpenPage()
{
    // A failure in this write-back reaches the caller, while one in the list of last pages below
    // is only logged.
    UpdatePageItemIndex();
    try {
        TZorvTreeViewItem *open = OpenItem();
        if (!open || !open->DataSource())
            return;
        const QString project = FProjectManager->ID();
        QList<TProjectLastOpenPageBean> &list = GetAppOption()->Project()->LastOpenPages;
        // This project's entries are removed, from the back so the indexes stay right, and the new
        // one goes to the end: P1, P2 with P1 saved again becomes P2, P1. The front is therefore
        // the project saved longest ago, and it is dropped when the list exceeds its limit.
        for (int i = int(list.size()) - 1; i >= 0; --i)
            if (SameID(list[i].ProjectID) == SameID(project))
                list.removeAt(i);
        TProjectLastOpenPageBean e;
        e.ProjectID = project;
        e.PageID = open->DataSource()->ID();
        list.append(e);
        if (list.size() > MaxLastOpenPages)
            list.removeFirst();
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TZorvSimpleProjectTree.UpdateLastOpenPage: %1").arg(QString::fromUtf8(E.what())));
    } catch (...) {
        WriteLog(QStringLiteral("TZorvSimpleProjectTree.UpdateLastOpenPage failed"));
    }
}

// ---- selection --------------------------------------------------------------------------

void TZorvSimpleProjectTree::RefreshSelectedPages()
{
    FSelectedPageItems.clear();
    for (TZorvTreeViewItem *i : MultiSelected())
        if (i->DataSource())
            FSelectedPageItems.append(i->DataSource());
}

// Counts the pages in the selected subtrees. A deleted node ends its branch: a module holding a
// page with two child pages, one of them deleted, gives 0 + 1 + 1 = 2.
int TZorvSimpleProjectTree::GetSelectedPageCount()
{
    RefreshSelectedPages();
    std::function<int(TZorvAbstractNode *)> count = [&](TZorvAbstractNode *n) {
        if (n->IsDeleted())
            return 0;
        int r = dynamic_cast<TZorvPage *>(n) ? 1 : 0;
        for (TZorvAbstractNode *c : n->NodeItems())
            r += count(c);
        return r;
    };
    int total = 0;
    for (TZorvAbstractNode *n : std::as_const(FSelectedPageItems))
        total += count(n);
    return total;
}

int TZorvSimpleProjectTree::GetSelectedModuleWithoutChildCount()
{
    RefreshSelectedPages();
    int n = 0;
    for (TZorvAbstractNode *node : std::as_const(FSelectedPageItems))
        if (IsModule(node))
            ++n;
    return n;
}

// ---- the program's factory and placement ---------------------------------------------------

std::shared_ptr<IProjectDisplay> TZorvPanelsDisplayFactory::CreateProjectDisplay(QObject *AParent,
                                                                                TProjectManager *AManager)
{
    auto *tree = new TZorvProjectTree(qobject_cast<QWidget *>(AParent), AManager);
    // A parent that is not a widget cannot hold the tree as its child, so its destruction is tied
    // to the tree by a connection. The tree is the receiver, so Qt drops the connection if the
    // tree goes first.
    if (AParent && !tree->parent())
        QObject::connect(AParent, &QObject::destroyed, tree, [tree] { delete tree; });
    QPointer<TZorvSimpleProjectTree> guard(tree);
    // The manager drops the display by releasing it: the tree goes with it,
    // unless its window already took it down.
    return std::shared_ptr<IProjectDisplay>(tree, [guard](IProjectDisplay *) { delete guard.data(); });
}

IProjectDisplayFactory *ZvProjectTreeFactory()
{
    static TZorvPanelsDisplayFactory factory;
    return &factory;
}

namespace {

/** Hands the page events of the window's project to the work area. */
class TTreePaneListener : public QObject, public IProjectSimpleEvents
{
public:
    // Registers itself on construction. The manager is kept as a plain pointer and used again in
    // the destructor, so it has to outlive this object.
    TTreePaneListener(QObject *AOwner, TProjectManager *AManager, std::function<void(TZorvPage *)> AOnOpen)
        : QObject(AOwner), FManager(AManager), FOnOpen(std::move(AOnOpen))
    {
        FManager->Events().RegisterEvents(this);
    }
    ~TTreePaneListener() override
    {
        // Another listener may have registered since; it must not be cut off when this one goes.
        if (FManager->Events().Listener() == this)
            FManager->Events().RegisterEvents(nullptr);
    }
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
    {
        // PmNone is the mode DoOpenPage sends; events in other modes do not reach the work area.
        if (AMode == PmNone && APage && FOnOpen)
            FOnOpen(APage);
    }

private:
    TProjectManager *FManager;
    std::function<void(TZorvPage *)> FOnOpen;
};

} // namespace

// Returns a splitter without a parent, which the caller has to own. The tree, the work area and
// the listener become its children and are destroyed with it. When the manager has no display
// widget, the splitter holds the work area alone.
QWidget *ZvProjectTreeBeside(TProjectManager *AManager, QWidget *AWorkArea,
                             const std::function<void(TZorvPage *)> &AOnOpenPage)
{
    auto *splitter = new QSplitter(Qt::Horizontal);
    QWidget *tree = nullptr;
    if (AManager && AManager->Display())
        tree = qobject_cast<QWidget *>(AManager->Display()->GetControl());
    if (tree) {
        tree->setMinimumWidth(160);
        splitter->addWidget(tree);
    }
    splitter->addWidget(AWorkArea);
    // The work area takes the width gained when the window grows. Its index is 1 beside a tree and
    // 0 without one, hence the lookup.
    splitter->setStretchFactor(splitter->indexOf(AWorkArea), 1);
    splitter->setSizes({240, 1000});
    if (AManager)
        new TTreePaneListener(splitter, AManager, AOnOpenPage);
    return splitter;
}
