#pragma once

#include "UZorvSimpleProject.h"

#include <QList>
#include <QPointer>

#include <memory>

class ITeamPageLocks;
class TPageZoomer;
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
    /** More rows than this are not dragged (the user is told). */
    static constexpr int MaxDraggedItems = 100;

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
    bool CanLockPage();
    bool CanUnLockPage();
    bool HasMyLockedPages();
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
    // ---- team page locks (the server answers later; nothing waits for it) ---------
    /** Asks for a newer revision, then the fresh lock list, then locks ANode (null:
     *  the selection) with its visible descendants nobody holds. */
    void LockPage(TZorvAbstractNode *ANode);
    /** The user asks to edit ANode from elsewhere (the canvas's lock notice): its row is
     *  selected and its lock asked for as the row's lock icon asks; every refusal is told. */
    void RequestEditRight(TZorvAbstractNode *ANode);
    void UnLockPage(TZorvAbstractNode *ANode);
    void UnLockAllPages();
    /** The server calls of the open project: the manager's team helper unless replaced. */
    ITeamPageLocks *TeamPageLocks();
    void SetTeamPageLocks(std::shared_ptr<ITeamPageLocks> ALocks) { FTeamPageLocks = std::move(ALocks); }
    /** The last toast the tree showed (text and duration in ms, 0 the default). */
    QString LastToast() const { return FLastToast; }
    int LastToastDuration() const { return FLastToastDuration; }
    /** The last refusal or failure of a team command the tree told in a box (tests). */
    QString LastRefusal() const { return FLastRefusal; }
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
    /** What the last rename callout said (empty: none shown since the last clear). */
    QString RenameAlertText() const { return FRenameAlert; }
    void ClearRenameAlert() { FRenameAlert.clear(); }
    /** The hover thumbnail; it lives on the widget given here (the main window). */
    TPageZoomer *PageZoomer() const;
    void SetPageZoomerParent(QWidget *AParent);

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
    void UpdateItemLockInfo(TZorvAbstractNode *ANode) override;
    void DoLockImageClick(TZorvTreeViewItem *AItem) override;
    /** Shows the page's thumbnail beside the tree unless the popup's place meets
     *  ADenyRect (window coordinates; the empty rectangle denies nothing). */
    void DisplayThumbInZoomer(TZorvPage *APage, const QRectF &ADenyRect) override;
    void CloseZoomer() override;

    // ---- drag and drop of rows -------------------------------------------------------
    bool CanStartDrag() override;
    void DoDragDropEnd(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParentItem) override;
    bool CanAutoExpand(TZorvTreeViewItem *AItem) const override;

    // ---- item factory ----------------------------------------------------------------
    TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent) override;
    TZorvTreeViewItem *CreatePageItem(TZorvAbstractNode *ANode, QTreeWidgetItem *AParent, bool AFlag,
                                      const std::function<void(TZorvTreeViewItem *)> &ACreated,
                                      int AIndex) override;

    /** Asks for the lock of a node this tree just created (team projects), with its
     *  descendants when AWithChildren; the reply is not waited for. */
    virtual void RequestLockOfNewNode(TZorvAbstractNode *ANode, bool AWithChildren);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    /** Points the rename callout at the item with AText (one callout at a time). */
    virtual void ShowRenameAlert(TZorvTreeViewItem *AItem, const QString &AText);
    /** A short message over the window. */
    virtual void ShowToast(const QString &AText, int ADuration = 0);
    /** What was refused or failed and what to do: a box that stays until closed. */
    void ShowRefusal(const QString &AText);
    /** A rename asked for a team page or folder the user does not hold: says who holds it,
     *  or how to get it; nothing for the other reasons a rename is not offered. */
    void ExplainRenameRefused();
    /** The main module's title in a team project (the rename dialog's place). */
    virtual void RenameProject();
    /** Grouping has moved the rows into the new module and is about to finish
     *  (a failure raised from here rolls everything back). */
    virtual void ClassifyMoved(TZorvModule *AModule) { (void)AModule; }

private:
    /** "Copy to" and "Move to" after the rows went to the clipboard as @p AType: the
     *  dialog picks the node they are pasted under. */
    void PasteAtChosenNode(TClipboardType AType);
    /** A new folder under ATarget, opened for its title (ATarget unfolded first when AExpand). */
    TZorvModule *AddModuleUnder(TZorvDocument *ADoc, TZorvTreeViewItem *ATarget, bool AExpand);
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
    bool HasSyncID() const;
    /** The last step of LockPage, on the tree's state when the lock list came. */
    void FinishLock(TZorvAbstractNode *ANode);
    /** Selects the row a lock is asked for from; false (the user told) when the project
     *  was never uploaded. Saves a changed project first. */
    bool PrepareLockClick(TZorvTreeViewItem *AItem);
    /** Whether the user agrees to give up the nodes of these IDs: asked only when one of
     *  them holds changes not synced yet. */
    bool ConfirmGiveUp(const QStringList &AIds);

    bool FIsFunctionEnabled = true;
    bool FSaveCursor = false;
    QWidget *FConvertProjectImage = nullptr;
    QString FRenameAlert;
    QString FLastToast;
    int FLastToastDuration = 0;
    QString FLastRefusal;
    std::shared_ptr<ITeamPageLocks> FTeamPageLocks;
    QPointer<TPageZoomer> FPageZoomer;
    /** The page whose thumbnail the zoomer shows, so a rename shows its new title there. */
    QPointer<TZorvPage> FZoomerPage;
};
