#pragma once

#include "UZorvTreeView.h"

#include <controls/UDialogForm.h>

class TProjectManager;
class TZorvProjectTree;

/**
 * Where the items the user chose to copy or move should go: the project's
 * pages and modules in a tree (the main module open, every other module
 * closed), the last destination preselected, OK refused for a destination
 * inside the items being moved. After OK, ID() is the chosen node's ID.
 */
class TFrmProjectPaste : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** A null tree raises. AClipboardType: CtCopyBranch ("Copy to") or CtCut ("Move to"). */
    TFrmProjectPaste(TZorvProjectTree *AOwner, TClipboardType AClipboardType);

    TProjectManager *ProjectManager() const { return FProjectManager; }
    QString ID() const { return FID; }
    TZorvTreeView *TreeView() const { return FTreeView; }
    /** Whether OK may be pressed now. */
    bool CanAccept() const;

protected:
    void InitStringResource() override;

private:
    void FillTree();
    void AddChildren(TZorvAbstractNode *ANode, TZorvTreeViewItem *AItem);
    TZorvTreeViewItem *NewItem(TZorvAbstractNode *ANode, TZorvTreeViewItem *AParent);
    void Preselect();
    void UpdateOk();
    void Accept();

    TZorvTreeView *FTreeView = nullptr;
    TZorvProjectTree *FProjectTree;
    TProjectManager *FProjectManager;
    TClipboardType FClipboardType;
    QString FID;
    QList<TZorvTreeViewItem *> FClipboardList;
};
