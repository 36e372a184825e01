#pragma once

#include "UZorvProjectPageNavigation.h"

#include <components/UZorvComBase.h>
#include <controls/UZorvForm.h>
#include <editor/ULinkDragButtons.h>
#include <editor/UZorvPageWorker.h>
#include <editor/ULinkDragManager.h>
#include <editor/ULinkTargetIndicator.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <map>

class QLineEdit;
class QTimer;
class TZorvAbstractNode;
class TZorvTreeView;

enum TItemType { ItPage, ItModule };
enum TItemLockType { ltLockMine, ltLockOthers, ltUnlock };
enum TTreeIconType {
    titWhite, titWhiteSelected, titBlue, titBlueSelected, titGreen, titGreenSelected, titRed, titRedSelected,
    titYellow, titYellowSelected, titGray, titGraySelected, titFolderWhite, titFolderWhiteOpen, titFolderBlue,
    titFolderBlueOpen, titFolderGreen, titFolderGreenOpen, titFolderRed, titFolderRedOpen, titFolderYellow,
    titFolderYellowOpen, titFolderGray, titFolderGrayOpen, titMainModule
};
enum TMultiSelection { stNone, stPage, stModule, stMixed };
enum TMultiSelectionMode { MtNone, MtSameItemType, MtSameParent };
enum TClipboardType { CtNone, CtCopyBranch, CtCopySingle, CtCut };
enum TDragMarker { DmAfter, DmEnter };

class TZorvTreeViewItem;

/** Where a drop of the dragged items would go. */
struct TDragData
{
    TZorvTreeViewItem *ParentItem = nullptr;
    TZorvTreeViewItem *DestItem = nullptr;
    TDragMarker DragMarker = DmAfter;
};

/**
 * A one-shot or repeating timer whose ticks tests can run by hand: the tree's
 * repeated-click and slide timers run on it, with the click times read from
 * UiClockNow(), so the rules in seconds are tested without waiting.
 */
class TTreeTimer
{
public:
    TTreeTimer(QObject *AOwner, int AInterval, std::function<void()> AOnTimer);
    void Start();
    void Stop();
    bool IsActive() const;
    int Interval() const { return FInterval; }
    /** One tick now, as the timer would run it. */
    void Fire();

private:
    QTimer *FTimer;
    int FInterval;
    std::function<void()> FOnTimer;
};

/**
 * One row of a page tree, bound to a page or module node (not owned). The
 * tree's delegate draws its icon, title, modified mark and lock icon from
 * the state kept here.
 */
class TZorvTreeViewItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemTypeId = QTreeWidgetItem::UserType + 40;
    explicit TZorvTreeViewItem(TZorvTreeView *ATree);
    ~TZorvTreeViewItem() override;

    TZorvTreeView *Tree() const { return FTree; }
    TZorvAbstractNode *DataSource() const { return FDataSource; }
    /** Pages and modules only; any other node raises "UnKnown Error.". */
    void SetDataSource(TZorvAbstractNode *ANode);
    TItemType ItemType() const { return FItemType; }
    void SetItemType(TItemType AValue);
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool AValue);
    bool IsCutStatus() const { return FIsCutStatus; }
    void SetIsCutStatus(bool AValue);
    bool IsOpenItem() const { return FIsOpenItem; }
    void SetIsOpenItem(bool AValue);
    bool IsBoldStatus() const { return FIsBoldStatus; }
    bool IsEditStatus() const { return FIsEditStatus; }
    /** Asks OnItemBeforeRename first; a non-empty editor text is committed when it ends. */
    void SetIsEditStatus(bool AValue);
    bool IsDragEnter() const { return FDragEnter; }

    /** The title with the page count of a module. */
    void CalcShowText();
    void ChangeItemStatus();
    void ChangeItemLockInfo();
    TTreeIconType IconType() const { return FIconType; }
    /** Whether the lock icon shows, which one, and its hover hint (plain text). */
    bool IsLockVisible() const { return FLockVisible; }
    TItemLockType LockType() const { return FLockType; }
    QString LockHint() const { return FLockHint; }
    void SetChildrenVisible(bool AVisible);
    /** Fills the tree's drop place from a point in the tree's viewport. */
    virtual void CalcDragData(const QPointF &APoint);

    /** Children added through these keep the rule that an item is expanded
     *  exactly when it has children. */
    void AddChildItem(TZorvTreeViewItem *AChild);
    void InsertChildItem(int AIndex, TZorvTreeViewItem *AChild);
    TZorvTreeViewItem *TakeChildItem(TZorvTreeViewItem *AChild);
    TZorvTreeViewItem *ParentItem() const;
    TZorvTreeViewItem *ChildItem(int AIndex) const;
    int SiblingIndex() const;
    /** 1 for a top-level item. */
    int Level() const;

    std::function<void(TZorvTreeViewItem *, const QString &)> OnItemRename;
    std::function<void(TZorvTreeViewItem *, bool &)> OnItemBeforeRename;
    std::function<void(TZorvTreeViewItem *)> OnLockImageClick;
    /** Which of the item's events count as a click (set by the owner). */
    bool IsClickHooked = false;
    bool IsDoubleClickHooked = false;

private:
    friend class TZorvTreeView;
    void ShowEditor(bool AShow);
    void AfterChildrenChanged();

    TZorvTreeView *FTree;
    TZorvAbstractNode *FDataSource = nullptr;
    TItemType FItemType = ItPage;
    TTreeIconType FIconType = titWhite;
    bool FLockVisible = false;
    TItemLockType FLockType = ltUnlock;
    QString FLockHint;
    bool FIsModified = false;
    bool FIsEditStatus = false;
    bool FIsCutStatus = false;
    bool FIsBoldStatus = false;
    bool FIsOpenItem = false;
    bool FDragEnter = false;
    bool FOldSelected = false;
    int FPageCount = 0;
    QMetaObject::Connection FNodeWatch;
};

/**
 * The page-and-module tree every page tree of the program is built on: status
 * icons, lock icons with hints in team projects, modified and cut marks, page
 * counts, rename in place and by a slow repeated click, a multi-selection with
 * a mode rule, keys, the open item with its back history, dashed connecting
 * lines, dragging items inside the tree, and the slide and move-over modes a
 * page-link drag uses. "Tree coordinates" below are those of the viewport.
 */
class TZorvTreeView : public QTreeWidget, public IZorvDragTarget, public IProjectTreeLookup
{
    Q_OBJECT
public:
    explicit TZorvTreeView(QWidget *AParent = nullptr);
    ~TZorvTreeView() override;

    // ---- pictures ----------------------------------------------------------------
    /** A second picture for a key raises "Duplicates not allowed". */
    void AddIconBitmap(TTreeIconType AIconType, const QImage &ABitmap);
    QImage GetIconBitmap(TTreeIconType AIconType) const;
    bool HasIconBitmap(TTreeIconType AIconType) const { return FIconBmps.count(AIconType) != 0; }
    void AddLockBitmap(TItemLockType ALockType, const QImage &ABitmap);
    QImage GetLockBitmap(TItemLockType ALockType) const;
    bool HasLockBitmap(TItemLockType ALockType) const { return FLockBmps.count(ALockType) != 0; }
    /** The 25 item and 3 lock pictures of the program, by their resource names. */
    void RegisterDefaultBitmaps();

    // ---- items -------------------------------------------------------------------
    TZorvTreeViewItem *FindTreeViewItem(TZorvAbstractNode *APageItem) const;
    TZorvTreeViewItem *TopItem(int AIndex) const;
    TZorvTreeViewItem *ItemAtPoint(const QPointF &APoint) const;
    QRectF ItemRectOf(TZorvTreeViewItem *AItem) const;
    /** Where the lock icon of the item is drawn (empty when it has none). */
    QRectF LockRectOf(TZorvTreeViewItem *AItem) const;
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);
    bool IsItemInVisualArea(TZorvTreeViewItem *AItem) const;
    TItemInVisualAreaMode IsItemInVisualAreaDetail(TZorvTreeViewItem *AItem) const;
    /** Batch changes: no repaint, no expansion rule until the outermost end. */
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    /** Pages under a module item (deleted nodes and what is under them not counted). */
    int PageCountOf(TZorvTreeViewItem *AItem) const;
    /** Counts the pages under every module once, bottom-up, and refreshes their titles. */
    void RecountPages();
    /** Raised by every change of rows (added, removed, moved, re-sorted, rebound to
     *  another node); equal values mean the rows still have the same shape. */
    quint64 RowsGeneration() const { return FRowsGeneration; }

    // ---- selection ---------------------------------------------------------------
    TZorvTreeViewItem *Selected() const { return FSelected; }
    /** Makes the item the selected item (in multi-select mode it joins the selection). */
    void SetSelected(TZorvTreeViewItem *AItem);
    /** Leaves multi-select mode and makes the item the only selected item and the range
     *  anchor, whatever modifier keys are held (none: nothing selected). */
    void SelectOnly(TZorvTreeViewItem *AItem);
    void ClearSelection();
    void SelectItems(const QList<TZorvTreeViewItem *> &AList);
    const QList<TZorvTreeViewItem *> &MultiSelected() const { return FMultiSelected; }
    TMultiSelection MultiSelection() const;
    TMultiSelectionMode MultiSelectionMode() const { return FMultiSelectionMode; }
    void SetMultiSelectionMode(TMultiSelectionMode AValue) { FMultiSelectionMode = AValue; }
    /** Whether Shift and Ctrl build a multi-selection at all. */
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool AValue) { FMultiSelect = AValue; }
    bool IsMultiSelectMode() const { return FMultiSelectMode; }
    virtual bool CanSelectItem(TZorvTreeViewItem *AItem) const;
    TZorvTreeViewItem *CurrentClickItem() const { return FCurrentClickItem; }
    void SyncInternalSelection() { FInternalMultiSelected = FMultiSelected; }
    const QList<TZorvTreeViewItem *> &InternalMultiSelected() const { return FInternalMultiSelected; }
    void RestoreMultiSelected(TZorvTreeViewItem *AParent, const QList<int> &AIndexes);
    static void SortItemsByIndex(QList<TZorvTreeViewItem *> &AList, bool IsAscending);

    // ---- open item and history ---------------------------------------------------
    TZorvTreeViewItem *OpenItem() const { return FOpenItem; }
    void SetOpenItem(TZorvTreeViewItem *AItem);
    TPageNavigation &PageNavigation() { return FPageNavigation; }
    std::function<void(TZorvTreeView *)> OnOpenPage;

    // ---- clipboard marks ---------------------------------------------------------
    TClipboardType ClipboardType() const { return FClipboardType; }
    void SetClipboardType(TClipboardType AValue);
    QList<TZorvTreeViewItem *> &ClipboardList() { return FClipboardList; }
    void ClearClipboard();

    // ---- looks and options -------------------------------------------------------
    bool IsUseConnectineLine() const { return FIsUseConnectionLine; }
    void SetIsUseConnectineLine(bool AValue);
    QColor ConnectLineColor() const { return FConnectLineColor; }
    void SetConnectLineColor(const QColor &AValue);
    bool IsUseRepeatClickRename() const { return FIsUseRepeatClickRename; }
    void SetIsUseRepeatClickRename(bool AValue) { FIsUseRepeatClickRename = AValue; }
    QColor DragFlagColor() const { return FDragFlagColor; }
    void SetDragFlagColor(const QColor &AValue) { FDragFlagColor = AValue; }
    QColor DisableDragPromptColor() const { return FDisableDragPromptColor; }
    void SetDisableDragPromptColor(const QColor &AValue) { FDisableDragPromptColor = AValue; }
    bool IsDragAllowed() const { return FIsDragAllowed; }
    void SetIsDragAllowed(bool AValue) { FIsDragAllowed = AValue; }
    QLineEdit *RenameEditor() const { return FEdit; }
    TZorvTreeViewItem *EditItem() const { return FEditItem; }
    TTreeTimer &SlowDoubleClickTimer() { return *FTimerSlowDoubleClick; }
    /** Ends a slow second click's rename that is still waiting for its timer. */
    void CancelSlowClickRename();
    TTreeTimer &ContentSlideTimer() { return *FContentSlideTimer; }

    /** Whether a key the tree gets is one its rename box left unused (Qt hands such keys
     *  up to the parents): it belongs to the typing, never to the tree's commands or its
     *  selection (a capital's Shift, Up, Down, the release of Delete). */
    bool IsRenameBoxKey() const;

    // ---- hooks for descendants ---------------------------------------------------
    virtual bool CanAutoExpand(TZorvTreeViewItem *AItem) const;
    virtual int GetSlideStep() const { return 30; }
    virtual void DoOpenPage();
    virtual bool CanMoveNodeUp() { return false; }
    virtual bool CanMoveNodeDown() { return false; }
    virtual void MoveNodeUp() {}
    virtual void MoveNodeDown() {}

    // ---- dragging the tree's own items -------------------------------------------
    virtual bool CanStartDrag();
    virtual bool CanDropItems();
    virtual void DropItems();
    virtual void DoDragDropEnd(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParentItem);
    TDragData &DragData() { return FDragData; }
    const QList<TZorvTreeViewItem *> &DragList() const { return FDragList; }
    bool IsShowDragPromptLine() const { return FShowDragPropmtLine; }
    void SetShowDragPromptLine(bool AValue) { FShowDragPropmtLine = AValue; }
    /** The drop line as drawn: from, to (tree coordinates) and whether it is in the allowed colour. */
    bool DropLine(QPointF &AFrom, QPointF &ATo, bool &IsAllowed);
    /** Drag over and drop at a point in tree coordinates (the form's drag and Qt's land here). */
    void DoDragOver(const QPointF &APoint, bool IsTreeItems, TDragOperation &AOperation);
    void DoDragLeave();
    void DoDragDrop(const QPointF &APoint);
    void OpenSlideMode() { FContentSlideTimer->Start(); }
    void CloseSlideMode() { FContentSlideTimer->Stop(); }
    void OpenMoveOverMode() { FIsMoveOverEnable = true; }
    void CloseMoveOverMode() { FIsMoveOverEnable = false; }
    bool IsMoveOverEnable() const { return FIsMoveOverEnable; }
    TZorvTreeViewItem *MoveOverItem() const { return FMoveOverItem; }
    void SetMoveOverItemPtr(TZorvTreeViewItem *AItem) { FMoveOverItem = AItem; }
    /** Where slide mode reads the pointer (tree coordinates); unset: the cursor. */
    void SetSlidePointer(const QPointF &APoint) { FSlidePointer = APoint; FHasSlidePointer = true; }
    void ClearSlidePointer() { FHasSlidePointer = false; }
    void SlideTick();

    // ---- IZorvDragTarget (points in the tree widget's own coordinates) -----------
    void DragOver(const TDragObject &Data, const QPointF &Point, TDragOperation &Operation) override;
    void DragLeave() override;
    void DragDrop(const TDragObject &Data, const QPointF &Point) override;

    // ---- IProjectTreeLookup (points in the viewport's coordinates) ---------------
    QWidget *TreeControl() const override { return viewport(); }
    TZorvAbstractNode *NodeAt(const QPointF &APoint) const override;
    bool HasItem(TZorvAbstractNode *ANode) const override { return FindTreeViewItem(ANode) != nullptr; }
    TZorvAbstractNode *ParentItem(TZorvAbstractNode *ANode) const override;
    bool IsItemExpanded(TZorvAbstractNode *ANode) const override;
    QRectF ItemRect(TZorvAbstractNode *ANode) const override;
    TItemInVisualAreaMode ItemInVisualArea(TZorvAbstractNode *ANode) const override;
    void SetLinkDragModes(bool AOn) override;
    void SetMoveOverItem(TZorvAbstractNode *ANode) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

    /** A click or double click on an item that hooked it. */
    virtual void ItemClick(TZorvTreeViewItem *AItem) { (void)AItem; }

private:
    friend class TZorvTreeViewItem;
    void ItemGone(TZorvTreeViewItem *AItem);
    /** A node freed by the document takes its row (and the rows below) with it. */
    void NodeDestroyed(QObject *ANode);
    int RecountFrom(TZorvTreeViewItem *AItem);
    void NodeBound(TZorvTreeViewItem *AItem, TZorvAbstractNode *AOld, TZorvAbstractNode *ANew);
    void ReconcileSelection();
    void SetItemSelectedState(TZorvTreeViewItem *AItem, bool ASelected);
    void PressWithModifiers(TZorvTreeViewItem *AItem, Qt::KeyboardModifiers AMods);
    void PlainPress(TZorvTreeViewItem *AItem);
    void SelectRange(TZorvTreeViewItem *AFrom, TZorvTreeViewItem *ATo);
    /** Ctrl+A: the selected item with every shown row that may join a selection with it. */
    void SelectAllJoinable();
    void MoveSelection(bool AUp);
    /** The selected item with the smallest (ATop) or largest sibling index. */
    TZorvTreeViewItem *EndSelected(bool ATop) const;
    TZorvTreeViewItem *VisibleNeighbour(TZorvTreeViewItem *AItem, bool AUp) const;
    TZorvTreeViewItem *LastDisplayItem() const;
    void RepeatClick(TZorvTreeViewItem *AItem);
    void OnSlowDoubleClickTimer();
    bool StartDrag(const QPointF &APoint);
    QImage BuildDragPicture(QPointF &ATopLeft) const;
    void PaintConnectingLines(QPainter &APainter);
    void PaintDropLine(QPainter &APainter);
    void PlaceEditor();
    void EndEditorWithoutRename();
    bool PlaceItems(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParent, int AMode, int AIndex);

    std::map<TItemLockType, QImage> FLockBmps;
    std::map<TTreeIconType, QImage> FIconBmps;
    QHash<TZorvAbstractNode *, TZorvTreeViewItem *> FItemByNode;
    quint64 FRowsGeneration = 0;
    bool FSelectingBatch = false;
    TMultiSelectionMode FMultiSelectionMode = MtSameParent;
    bool FMultiSelect = true;
    bool FMultiSelectMode = false;
    TZorvTreeViewItem *FSelected = nullptr;
    TZorvTreeViewItem *FRangeAnchor = nullptr;
    TZorvTreeViewItem *FOpenItem = nullptr;
    QList<TZorvTreeViewItem *> FMultiSelected;
    QList<TZorvTreeViewItem *> FInternalMultiSelected;
    QList<TZorvTreeViewItem *> FDragList;
    TClipboardType FClipboardType = CtNone;
    QList<TZorvTreeViewItem *> FClipboardList;
    TZorvTreeViewItem *FCurrentClickItem = nullptr;
    bool FStartDrag = false;
    QPointF FMouseDownPoint;
    TZorvTreeViewItem *FPressedItem = nullptr;
    /** The last plain press hit a row of a multi-selection and kept it for a drag. */
    bool FPressKeptSelection = false;
    QColor FDragFlagColor = QColor::fromRgba(0xFFD73300u);
    QColor FDisableDragPromptColor = QColor::fromRgba(0xFFFF0000u);
    bool FOldSelected = false;
    TTreeTimer *FContentSlideTimer;
    TZorvTreeViewItem *FMoveOverItem = nullptr;
    TZorvTreeViewItem *FDragItem = nullptr;
    bool FIsMoveOverEnable = false;
    QColor FConnectLineColor = QColor::fromRgba(0x66444444u);
    bool FIsUseConnectionLine = true;
    TTreeTimer *FTimerSlowDoubleClick;
    TZorvTreeViewItem *FOldMouseDownItem = nullptr;
    qint64 FClickOnTheIntervalTime = 0;
    bool FIsFullOperationMouseClick = false;
    bool FIsUseRepeatClickRename = true;
    bool FIsDragAllowed = true;
    TDragData FDragData;
    bool FShowDragPropmtLine = false;
    TPageNavigation FPageNavigation;
    QLineEdit *FEdit = nullptr;
    TZorvTreeViewItem *FEditItem = nullptr;
    int FItemHeight = 24;
    int FUpdateCount = 0;
    bool FDestroying = false;
    bool FSuppressExpandRule = false;
    QPointF FSlidePointer;
    bool FHasSlidePointer = false;
protected:
    /** The row a command targets (a right click sets it). */
    void SetCurrentClickItem(TZorvTreeViewItem *AItem) { FCurrentClickItem = AItem; }
    /** The open row goes away with its page: no history entry is made for it. */
    void ForgetOpenItem();
    /** While set (building), adding children leaves the expanded state alone. */
    void SetSuppressExpandRule(bool AValue) { FSuppressExpandRule = AValue; }
};

/** The drag data of the tree's own item drags outside the program's main form. */
inline constexpr char ZvTreeItemsMimeType[] = "application/x-zorvane-tree-items";
