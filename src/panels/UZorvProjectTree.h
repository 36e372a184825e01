#pragma once

#include "UZorvSimpleProject.h"

#include <QList>
#include <QPointer>

class TZorvModule;
class TZorvPage;

enum TCreatePositionType { cpAfter = 0, cpEnter = 1, cpInsert = 2 };
enum TCreateNewPageAfterOpenType { cnpOpenNewPage = 0, cnpNotOpenNewPage = 1 };

/**
 * The main window's project tree: the navigating tree with every editing
 * command on pages and modules. The window reaches the commands through
 * CanExecuteAction/ExecuteAction; each command also checks its own
 * availability, whoever calls it. The tree owns the order of siblings: moves
 * only move rows, and the order reaches the document at the next save.
 */
class TZorvProjectTree : public TZorvSimpleProjectTree
{
    Q_OBJECT
public:
    /** What the box asks before more than two pages are deleted. */
    static QString DeleteConfirmLabel();
    /** Titles longer than this are refused (counted before trimming). */
    static constexpr int MaxTitleLength = 60;

    TZorvProjectTree(QWidget *AOwner, TProjectManager *AManager);
    ~TZorvProjectTree() override;

    /** While false the editing keys are ignored and ExecuteAction does nothing. */
    bool IsFunctionEnabled() const { return FIsFunctionEnabled; }
    void SetIsFunctionEnabled(bool AValue) { FIsFunctionEnabled = AValue; }

    // ---- availability --------------------------------------------------------------
    /** Any status but normal means a command is running: nothing else is available. */
    bool IsRunningWorker();
    bool CanNewPage();
    bool CanNewChildPage();
    bool CanNewChildModule();
    bool CanNewModule();
    bool CanClone();
    bool CanAddTemplate() { return CanClone(); }
    bool CanDelete();
    bool CanRename();
    bool CanClassifyToNewModule();
    bool CanMoveNodeUp() override;
    bool CanMoveNodeDown() override;
    bool CanMovePrevious();
    bool CanMoveNext();
    bool CanChangePageStatus();
    bool CanImportPicturePages();
    bool CanImportFragment();
    bool CanCopy();
    bool CanCopyTo() { return CanCut(); }
    bool CanSingleCopy();
    bool CanCut();
    bool CanPaste();
    virtual bool CanLockPage() { return false; }
    virtual bool CanUnLockPage() { return false; }
    virtual bool HasMyLockedPages() { return false; }
    /** The main window shows its saving notice for projects this large. */
    bool IsSavePropAlert();
    /** Whether an operation on ACount pages shows the wait notice. */
    bool IsLargeOperation(int ACount);

    // ---- commands --------------------------------------------------------------------
    TZorvPage *CreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                             const std::function<void(TZorvPage *)> &AProc = nullptr);
    TZorvPage *CreateNewChildPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                  const std::function<void(TZorvPage *)> &AProc = nullptr);
    TZorvModule *CreateNewModule(TCreatePositionType APosition);
    TZorvModule *CreateNewChildModule(TCreatePositionType APosition);
    TZorvPage *CreateSpecialNewPage();
    void CreateClassifyNewModule();
    void CloneItems(bool ACloneBranch);
    bool CloneCurrentPage(const std::function<void(TZorvPage *)> &AProc, TCreateNewPageAfterOpenType AOpenType,
                          const QString &ATitle);
    void RenameItem();
    void DeleteItem();
    void MoveNodeUp() override;
    void MoveNodeDown() override;
    void MoveItemToPrivious() { MoveNodeUp(); }
    void MoveItemToNext() { MoveNodeDown(); }
    void ChangePageStatus(int AValue);
    void OpenPreviousPage();
    void OpenNextPage();
    // ---- the tree's clipboard (rows of this project, not the system clipboard) ------
    void Copy(bool ACopyBranch);
    void Cut();
    void Paste();
    void CopyTo();
    void MoveTo();
    /** The node IDs of the rows on the clipboard, in clipboard order. */
    QStringList GetClipboardItemIds() const;
    /** Builds the rows of nodes a fragment import added under AParentItem's node. */
    void DoCreateTreeItemBySourceList(TZorvTreeViewItem *AParentItem, const QList<TZorvAbstractNode *> &ASourceList,
                                      bool AOpen);
    /** Whether the still picture of the window covers it (a fragment import runs). */
    bool IsShowingImportCover() const { return FConvertProjectImage != nullptr; }

    /** Makes the row at a point of the viewport the command's target (and the only
     *  selection when it was not selected), as a right click does. */
    void CalcCurrentClickItem(const QPoint &AViewportPoint);
    /** The title check and commit of an item's rename editor. */
    void DoItemRename(TZorvTreeViewItem *AItem, const QString &ANewText);
    /** Where the rename callout would show and what it says (empty: none shown). */
    QString RenameAlertText() const { return FRenameAlert; }
    void ClearRenameAlert() { FRenameAlert.clear(); }

    /** The context menu's place (screen coordinates); the main window builds it. */
    std::function<void(const QPoint &)> OnPopupMenu;

    // ---- IProjectDisplay ---------------------------------------------------------------
    bool CanExecuteAction(TProjectAction AAction) override;
    QObject *ExecuteAction(TProjectAction AAction, void *APointer) override;
    void BeforeSave() override;
    void AfterSave() override;
    void UpdatePageModified(TZorvAbstractNode *ANode) override;
    void UpdatePageItemTitle(TZorvAbstractNode *ANode) override;
    void BeforeImportFragment() override;
    void AfterImportFragment(TZorvAbstractNode *AParentItem, const QList<TZorvAbstractNode *> &ASourceList) override;

    // ---- drag and drop of rows -------------------------------------------------------
    bool CanStartDrag() override;
    void DoDragDropEnd(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParentItem) override;
    bool CanAutoExpand(TZorvTreeViewItem *AItem) const override;

    // ---- item factory ----------------------------------------------------------------
    TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent) override;
    TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent, bool AFlag,
                                      const std::function<void(TZorvTreeViewItem *)> &ACreated,
                                      int AIndex) override;

    /** Asked for the lock of a node this tree just created (team projects); the
     *  lock layer answers it. */
    virtual void RequestLockOfNewNode(TZorvAbstractNode *ANode, bool AWithChildren)
    {
        (void)ANode;
        (void)AWithChildren;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    /** Shows the rename callout with AText at the item (the zoomer's part draws it). */
    virtual void ShowRenameAlert(TZorvTreeViewItem *AItem, const QString &AText);
    /** The main module's title in a team project (the rename dialog's place). */
    virtual void RenameProject();
    /** Grouping has moved the rows into the new module and is about to finish
     *  (a failure raised from here rolls everything back). */
    virtual void ClassifyMoved(TZorvModule *AModule) { (void)AModule; }

private:
    /** A node is locked by the signed-in user (always in the stand-alone viewer). */
    static bool LockedByMe(const TZorvAbstractNode *ANode);
    static bool IsMain(const TZorvAbstractNode *ANode);
    bool AcceptsNewPages(const TZorvAbstractNode *ANode) const;
    bool IsSelectionEditable() const;
    bool AllSelectedHaveParent(QTreeWidgetItem *AParent) const;
    TZorvTreeViewItem *ReferenceItem() const;
    void PrepareItem(TZorvTreeViewItem *AItem);
    void OpenTitleEditor(TZorvTreeViewItem *AItem);
    void MoveRows(bool AUp);
    TZorvTreeViewItem *NextOpenAfterDelete(QTreeWidgetItem *AParent, int AIndex);
    void DoPasteCopy(bool ACopyBranch);
    /** Clones ASources (new IDs) and adds them to ATarget's node; AClones gets each
     *  clone as it is made, so a failure can take them back. */
    void CloneInto(const QList<TZorvAbstractNode *> &ASources, bool ADeep, bool AStampMine, TZorvTreeViewItem *ATarget,
                   QList<TZorvAbstractNode *> &AClones);
    /** The rows of the clones under ATarget from AIndex on (-1: at the end), collapsed. */
    QList<TZorvTreeViewItem *> AddCloneRows(const QList<TZorvAbstractNode *> &AClones, TZorvTreeViewItem *ATarget,
                                            int AIndex);
    void TakeBackClones(const QList<TZorvTreeViewItem *> &ATops, const QList<TZorvAbstractNode *> &AClones,
                        TZorvTreeViewItem *ATarget);
    void DoPasetCut();
    bool IsLargePaste();

    bool FIsFunctionEnabled = true;
    bool FSaveCursor = false;
    QWidget *FConvertProjectImage = nullptr;
    QString FRenameAlert;
};
