#pragma once

#include "UZorvTreeView.h"

#include <document/UZorvProjectEvents.h>
#include <document/UZorvProjectManager.h>

#include <QFlags>
#include <QList>

#include <functional>

class TZorvDocument;
class TZorvPage;

enum TTreeClickType { tctClick = 0x1, tctDoubleClick = 0x2 };
using TTreeClickTypes = QFlags<TTreeClickType>;

/**
 * The project's page tree as the project manager and the main window see it:
 * builds the items from the open document, opens pages (the open item is the
 * page in the editor; opening one raises the PmNone page event), remembers the
 * last opened page of each project in the options, writes the items' order
 * back into the document and keeps a project status. Editing commands are
 * empty here. Page pickers use it alone with IsUserControlClick set.
 */
class TZorvSimpleProjectTree : public TZorvTreeView, public IProjectDisplay
{
    Q_OBJECT
public:
    static constexpr int MaxLastOpenPages = 20;
    /** A page holding more components than this shows a wait notice while it opens. */
    static constexpr int WaitNoticeComponents = 200;

    /** A null manager raises. */
    TZorvSimpleProjectTree(QWidget *AOwner, TProjectManager *AManager);
    ~TZorvSimpleProjectTree() override;

    TProjectManager *ProjectManager() const { return FProjectManager; }
    bool IsUserControlClick() const { return FIsUserControlClick; }
    void SetIsUserControlClick(bool AValue) { FIsUserControlClick = AValue; }
    std::function<void(TZorvTreeViewItem *)> OnItemClick;
    TTreeClickTypes ClickTypes() const { return FClickTypes; }
    void SetClickTypes(TTreeClickTypes AValue) { FClickTypes = AValue; }
    bool IsAssociationManagerStatus() const { return FIsAssociationManagerStatus; }
    void SetIsAssociationManagerStatus(bool AValue) { FIsAssociationManagerStatus = AValue; }

    // ---- hooks of the editing tree ---------------------------------------------
    virtual TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent);
    /** The item of a node and of its whole subtree; ACreated runs on each item first. */
    virtual TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent, bool AFlag,
                                              const std::function<void(TZorvTreeViewItem *)> &ACreated, int AIndex);
    virtual void DoLockImageClick(TZorvTreeViewItem *AItem) { (void)AItem; }
    void DoOpenPage() override;
    /** Rows made between these count their pages once, at the outermost end. */
    void BeginItemBatch() { ++FCreateDepth; }
    void EndItemBatch()
    {
        if (--FCreateDepth == 0)
            RecountPages();
    }

    // ---- IProjectDisplay -----------------------------------------------------------
    bool CanExecuteAction(TProjectAction) override { return false; }
    QObject *ExecuteAction(TProjectAction AAction, void *APointer) override;
    void OpenPage(TZorvPage *APage) override;
    void OpenPage(const QString &APageID) override;
    void EnsurePageVisualArea(TZorvPage *APage) override;
    int GetSelectedPageCount() override;
    int GetSelectedModuleWithoutChildCount() override;
    void UpdatePageModified(TZorvAbstractNode *) override {}
    void LoadProject() override;
    TZorvPage *GetCurrentOpenPage() override;
    void UpdatePageItemIndex() override;
    QObject *GetParent() override { return parent(); }
    QObject *GetControl() override { return this; }
    TProjectStatus GetProjectStatus() override { return FProjectStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override;
    void BeforeSave() override {}
    void AfterSave() override {}
    void BeforeImportFragment() override {}
    void AfterImportFragment(TZorvAbstractNode *, const QList<TZorvAbstractNode *> &) override {}
    void RefreshSelectedPages() override;
    QList<TZorvAbstractNode *> GetSelectedPages() override { return FSelectedPageItems; }
    void UpdatePageItemTitle(TZorvAbstractNode *) override {}
    void UpdateItemLockInfo(TZorvAbstractNode *) override {}
    void UpdateLastOpenPage() override;
    void UpdatePageItem(TZorvAbstractNode *, bool) override {}

    /** The actions asked of ExecuteAction, oldest first (the editing tree acts on them). */
    const QList<TProjectAction> &AskedActions() const { return FAskedActions; }

protected:
    void ItemClick(TZorvTreeViewItem *AItem) override;

private:
    void BuildTree();
    void AddChildren(TZorvAbstractNode *ANode, TZorvTreeViewItem *AItem);
    void OpenInitialPage();
    void FlagLastOpenPage();

    TProjectManager *FProjectManager;
    QList<TZorvAbstractNode *> FSelectedPageItems;
    TProjectStatus FProjectStatus = TProjectStatus::psNormal;
    bool FIsUserControlClick = false;
    TTreeClickTypes FClickTypes = TTreeClickTypes(tctClick) | tctDoubleClick;
    bool FIsAssociationManagerStatus = true;
    QList<TProjectAction> FAskedActions;
    /** What the last write-back saw: while neither the rows nor the document's
     *  child lists changed since, only the expanded states need writing, and
     *  only rows with children can be expanded. */
    quint64 FWrittenRows = 0;
    quint64 FWrittenShape = 0;
    TZorvDocument *FWrittenDocument = nullptr;
    QList<QPair<TZorvTreeViewItem *, TZorvAbstractNode *>> FExpandable;
    int FCreateDepth = 0;
};

/** The panels' display factory: the program's project tree for the manager. */
class TZorvPanelsDisplayFactory : public IProjectDisplayFactory
{
public:
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *AManager) override;
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *AParent, TProjectManager *AManager) override;
};

/** The one factory of the program (lives as long as the process). */
IProjectDisplayFactory *ZvProjectTreeFactory();

/**
 * Lays the project tree of AManager at the left of AWorkArea and returns the
 * widget holding both (for the window's centre); a page the tree opens goes
 * to AOnOpenPage. The manager's project must have been opened with
 * ZvProjectTreeFactory() as its display factory.
 */
QWidget *ZvProjectTreeBeside(TProjectManager *AManager, QWidget *AWorkArea,
                             const std::function<void(TZorvPage *)> &AOnOpenPage);
