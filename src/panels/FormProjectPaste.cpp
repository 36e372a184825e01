/*
 * Builds a tree of the project's nodes and lets the user choose one as the destination of a copy
 * or move. The constructor fills the tree from the main module, preselects a row, then looks up
 * this tree's own rows for the calling tree's clipboard items. From then on each selection change
 * re-evaluates CanAccept, which switches OK on or off, and Accept checks it once more before
 * storing the chosen ID. That ID also goes into the project options, where the next Preselect
 * reads it.
 */
#include "FormProjectPaste.h"

#include "UZorvProjectTree.h"

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

TFrmProjectPaste::TFrmProjectPaste(TZorvProjectTree *AOwner, TClipboardType AClipboardType)
    : TFrm_Dialog(AOwner ? AOwner->window() : nullptr), FProjectTree(AOwner),
      FProjectManager(AOwner ? AOwner->ProjectManager() : nullptr), FClipboardType(AClipboardType)
{
    // The initialiser list tolerates a null owner only so that this check is reached; the code
    // below uses FProjectTree without testing it.
    if (!AOwner)
        RaiseError(QStringLiteral("Assertion failure: the destination dialog needs its project tree (FormProjectPaste.cpp)"));
    SetFormSize(580, 700);
    DoCreateInitia(TDialogButtonTypes{BtOk, BtCancel}, TDialogShortKeyTypes{StReturn, StEscape}, false);
    ButtonOK()->setEnabled(false);
    // Drops the connections from OK to this dialog made during setup, so that a click closes it
    // only through Accept and its check.
    disconnect(ButtonOK(), nullptr, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] { Accept(); });

    auto *lay = new QVBoxLayout(ContentArea());
    lay->setContentsMargins(56, 66, 56, 120);
    FTreeView = new TZorvTreeView(ContentArea());
    FTreeView->setObjectName(QStringLiteral("treeviewprojectstyle"));
    FTreeView->SetItemHeight(32);
    FTreeView->SetMultiSelect(false);
    FTreeView->SetIsDragAllowed(false);
    FTreeView->SetIsUseRepeatClickRename(false);
    FTreeView->CloseSlideMode();
    FTreeView->CloseMoveOverMode();
    FTreeView->RegisterDefaultBitmaps();
    lay->addWidget(FTreeView);
    connect(FTreeView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    FillTree();
    Preselect();
    // The items being copied or moved, as this dialog shows them.
    for (TZorvTreeViewItem *i : FProjectTree->ClipboardList())
        if (i->DataSource())
            if (TZorvTreeViewItem *mine = FTreeView->FindTreeViewItem(i->DataSource()))
                FClipboardList.append(mine);
    // The selection made by Preselect was judged while FClipboardList was still empty, so OK has
    // to be worked out again now that the list is filled.
    UpdateOk();
    InitStringResource();
}

void TFrmProjectPaste::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    SetTitle(FClipboardType == CtCut ? MessageTable[msgProjectMoveTo]
             : FClipboardType == CtCopyBranch ? MessageTable[msgProjectCopyTo] : QString());
}

// A null AParent makes the row a top-level one. The node is attached as data source, which is how
// FindTreeViewItem, CanAccept and Accept get from row to node and back.
TZorvTreeViewItem *TFrmProjectPaste::NewItem(TZorvAbstractNode *ANode, TZorvTreeViewItem *AParent)
{
    auto *item = new TZorvTreeViewItem(FTreeView);
    item->SetDataSource(ANode);
    item->SetIsModified(false);
    if (AParent)
        AParent->addChild(item);
    else
        FTreeView->addTopLevelItem(item);
    // Runs before the text is set, so that the plain title below has the last word.
    item->ChangeItemStatus();
    // The plain title: no page count here.
    item->setText(0, ANode->Title());
    return item;
}

// Adds the rows depth first. A deleted node is skipped before the recursion, so everything beneath
// it is left out too, even children not marked deleted themselves.
void TFrmProjectPaste::AddChildren(TZorvAbstractNode *ANode, TZorvTreeViewItem *AItem)
{
    for (TZorvAbstractNode *c : ANode->NodeItems()) {
        if (c->IsDeleted())
            continue;
        TZorvTreeViewItem *item = NewItem(c, AItem);
        AddChildren(c, item);
        item->setExpanded(false);
    }
}

// Without a manager or document the tree stays empty; nothing can then be selected and OK stays
// disabled.
void TFrmProjectPaste::FillTree()
{
    FTreeView->clear();
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return;
    // Rows made or moved since the last save are in the calling tree's order only until it
    // writes that order back: this list shows the pages as the tree does.
    FProjectTree->UpdatePageItemIndex();
    TZorvTreeViewItem *top = NewItem(doc->GetMainModule(), nullptr);
    AddChildren(doc->GetMainModule(), top);
    top->setExpanded(true);
}

// Tries the remembered destination first and falls back to the page now open when the ID is empty
// or has no row here. If neither gives a row, nothing is selected.
void TFrmProjectPaste::Preselect()
{
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return;
    const QString last = GetAppOption()->Project()->LastMoveToPageID;
    TZorvTreeViewItem *item = nullptr;
    if (!last.isEmpty())
        item = FTreeView->FindTreeViewItem(doc->GetMainModule()->FindNodeByID(last));
    if (!item) {
        QCoreApplication::processEvents();
        if (TZorvPage *open = FProjectTree->GetCurrentOpenPage())
            item = FTreeView->FindTreeViewItem(open);
    }
    if (item) {
        // Rows are created collapsed, so each ancestor is opened to bring the chosen row into
        // view.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        FTreeView->SetSelected(item);
    }
}

bool TFrmProjectPaste::CanAccept() const
{
    // Asked from the selection signal, before the tree records its selected item.
    const QList<QTreeWidgetItem *> now = FTreeView->selectedItems();
    auto *sel = now.size() == 1 && now.first()->type() == TZorvTreeViewItem::ItemTypeId
                    ? static_cast<TZorvTreeViewItem *>(now.first())
                    : (now.isEmpty() ? nullptr : FTreeView->Selected());
    if (!sel || !sel->DataSource())
        return false;
    // Walks from the selected row up to the root and refuses if any row on the way is a clipboard
    // item. With A > B > C and A on the clipboard, choosing C checks C, B, then A and is refused;
    // A itself is refused at the first step, while A's parent is allowed.
    for (QTreeWidgetItem *a = sel; a; a = a->parent())
        for (TZorvTreeViewItem *c : FClipboardList)
            if (a == c)
                return false;
    return true;
}

void TFrmProjectPaste::UpdateOk()
{
    ButtonOK()->setEnabled(CanAccept());
}

void TFrmProjectPaste::Accept()
{
    if (!CanAccept())
        return;
    TZorvTreeViewItem *sel = FTreeView->Selected();
    // Stored before done() so that the caller can read ID() once the dialog closes. Cancelling
    // skips this, leaving FID empty and the remembered destination unchanged.
    FID = sel && sel->DataSource() ? sel->DataSource()->ID() : QString();
    GetAppOption()->Project()->LastMoveToPageID = FID;
    done(mrOk);
}
