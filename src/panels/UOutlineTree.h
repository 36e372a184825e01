// The outline panel: the layers of the page open in the editor, one row per
// component, the front-most first within each group. Rows are light objects
// painted by one viewport; a group's row listens to its group, so the outline
// follows the editor (selection, entering and leaving groups, components added
// and removed, restacking, renames, locks) and drives it back.
#pragma once

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class TAcrossAction;
class TOutlineTreeView;
class TZorvComponent;
class TZorvGroup;
class TZorvLockLayer;
class TZorvPageWorker;

enum TTreeState { tsLoaded, tsNormal, tsClear, tsAddNode };

/** One row: a component, and for a group the rows of its children in
 *  ascending z-order (painted from the last to the first). */
class TOutlineTreeItem
{
public:
    TOutlineTreeItem(TOutlineTreeView *ATree, TOutlineTreeItem *AParent);
    ~TOutlineTreeItem();
    TOutlineTreeItem(const TOutlineTreeItem &) = delete;
    TOutlineTreeItem &operator=(const TOutlineTreeItem &) = delete;

    TZorvComponent *ComData() const { return FComData.data(); }
    /** Binds the row to a component and, for a group, to its notifications. */
    void SetComData(TZorvComponent *ACom);
    TOutlineTreeItem *ParentNode() const { return FParentNode; }
    const QList<TOutlineTreeItem *> &ChildNodes() const { return FChildren; }
    int Count() const { return int(FChildren.size()); }
    TOutlineTreeItem *ItemByIndex(int AIndex) const;
    TOutlineTreeItem *FindItemByCom(const TZorvComponent *ACom) const;
    int Leave() const { return FLeave; }
    bool IsRoot() const { return FLeave < 0; }
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue);
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue);
    bool IsLocked() const { return FIsLocked; }
    bool IsLeaf() const { return FIsLeaf; }
    bool IsLoaded() const { return FIsLoaded; }
    bool IsEditing() const { return FIsEditing; }
    bool IsReleased() const { return FReleased; }
    bool ShowsPadlock() const;
    /** "caption (display name)", or either alone. */
    QString DisplayCaption() const;
    /** Indentation, arrow and text: what the row needs to be read whole. */
    int NaturalWidth() const;

    /** Builds the child rows once (with delayed loading, only this level). */
    void Load();
    void Clear();
    TOutlineTreeItem *AddItem(TZorvComponent *ACom);
    void SortChildren();

    // Click timing of the slow double click that renames.
    qint64 FLongDblClickTick = 0;
    int FClickCount = 0;

private:
    friend class TOutlineTreeView;
    TZorvGroup *Group() const;
    void Unbind();
    void RemoveChild(TOutlineTreeItem *AItem);
    void OnPropertyChanged(const QString &AName, const QVariant &AValue);
    void OnAddCom(const QList<TZorvComponent *> &AComs);
    void OnRemoveCom(const QList<TZorvComponent *> &AComs);
    void OnComSelChanged();
    void OnGroupEditChanged();
    void OnZOrderChanged();

    TOutlineTreeView *FTreeView;
    TOutlineTreeItem *FParentNode;
    QList<TOutlineTreeItem *> FChildren;
    /** The child rows by component (a freed component's entry stays until its row goes). */
    QHash<const TZorvComponent *, TOutlineTreeItem *> FChildByCom;
    QPointer<TZorvComponent> FComData;
    /** The component the row was made for, as its parent's key (never dereferenced). */
    const TZorvComponent *FKey = nullptr;
    QMetaObject::Connection FFreed;
    bool FBound = false;
    int FLeave = -1;
    bool FIsExpanded = true;
    bool FIsSelected = false;
    bool FIsLocked = false;
    bool FIsLeaf = true;
    bool FIsLoaded = false;
    bool FIsEditing = false;
    bool FReleased = false;
    /** Whether the row was last painted marked as selected. */
    bool FShownSelected = false;
    mutable int FNaturalWidth = -1;
};

/** The scrolling area that paints the rows and turns mouse input into the outline's operations. */
class TOutlineTreeViewport : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TOutlineTreeViewport(TOutlineTreeView *ATree);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TOutlineTreeView *FTree;
};

class TOutlineTreeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LevelIndent = 20;
    static constexpr int ArrowSize = 10;

    explicit TOutlineTreeView(QWidget *AParent = nullptr);
    ~TOutlineTreeView() override;

    TZorvPageWorker *PageWorker() const { return FPageWorker.data(); }
    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }

    /** Rebuilds the outline for a page's root group once the current event is handled. */
    void Load(TZorvGroup *AGroup);
    /** Empties the outline; a build still pending is dropped. */
    void Clear();
    void ForceClearAll() { Clear(); }
    void ResetStringResource();
    void BindAction();

    TOutlineTreeItem *RootItem() const { return FRootItem.get(); }
    int ItemHeight() const { return FItemHeight; }
    int SelCount() const;
    const QList<TOutlineTreeItem *> &MultiSelectedItems() const { return FMultiSelectedItems; }
    TOutlineTreeItem *Selected() const { return FSelected; }
    void SetSelected(TOutlineTreeItem *AItem);
    TOutlineTreeItem *HoverdItem() const { return FHoverdItem; }
    TTreeState TreeState() const { return FTreeState; }

    bool IsMultiSelect() const { return FIsMultiSelect; }
    void SetIsMultiSelect(bool AValue) { FIsMultiSelect = AValue; }
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool AValue) { FAllowDrag = AValue; }
    bool DelayLoad() const { return FDelayLoad; }
    void SetDelayLoad(bool AValue) { FDelayLoad = AValue; }
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool AValue) { FAutoExpand = AValue; }
    bool ShowLeaveLine() const { return FShowLeaveLine; }
    void SetShowLeaveLine(bool AValue);
    bool IsStopCreate() const { return FStopCreate; }

    TLibsExpandState ExpandState() const { return FExpandState; }
    void SetExpandState(TLibsExpandState AValue);
    std::function<void(TLibsExpandState)> OnExpandChanged;
    QWidget *ExpandIcon() const { return FExpandButton; }

    // The main window's component commands, shown in the row menu.
    TAcrossAction *CopyAction = nullptr, *CopyImgAction = nullptr, *CutAction = nullptr, *PasteAction = nullptr,
                  *CloneAction = nullptr, *DelAction = nullptr, *ForwardAction = nullptr, *BackWardAction = nullptr,
                  *LockAction = nullptr, *UnLockAction = nullptr;
    QMenu *ItemPopupMenu() const { return FItemPopupMenu; }

    // --- operations of the rows -------------------------------------------------------
    void SelectItemByClick(TOutlineTreeItem *AItem, Qt::KeyboardModifiers AShift);
    void ItemDblClick(TOutlineTreeItem *AItem);
    void ItemExpandeChange(TOutlineTreeItem *AItem);
    void CloseGroup(TZorvGroup *AGroup);
    void SetHoverdItem(TOutlineTreeItem *AItem);
    void UnlockItem(TOutlineTreeItem *AItem);
    void ClearSelection(bool AClearEditor);
    void DoUpdateItemSelected(bool AApply);
    void ScrollToItems(const QList<TOutlineTreeItem *> &AItems);
    void UpdateItemsWidth();
    /** The content widens for rows come into view that are wider than those measured. */
    void WidenForRowsInView();
    int WidestRowInView() const;
    void FinishNameEdit();

    // --- renaming -------------------------------------------------------------
    /** A slow second click on a selected row's name: the rename opens 400 ms later. */
    void DoLongDblClick(TOutlineTreeItem *AItem);
    /** The row the pending rename is for. */
    TOutlineTreeItem *PendingRename() const { return FRenameMaster; }
    QTimer *RenameTimer() const { return FDelayEditorTimer; }
    /** What the rename timer's tick does (tests run it by hand). */
    void RenameTimerTick();
    void StartRenaming(TOutlineTreeItem *AItem);
    bool IsEditing() const { return FIsEditingName; }
    QLineEdit *NameEdit() const { return FEdit; }

    // --- geometry, in viewport coordinates ---------------------------------------------------
    TOutlineTreeViewport *ScrollArea() const { return FArea; }
    /** The rows shown now, top to bottom. */
    const QVector<TOutlineTreeItem *> &VisibleRows() const;
    /** The row's line; empty when it is not shown. */
    QRect ItemRect(const TOutlineTreeItem *AItem) const;
    QRect ExpandRect(const TOutlineTreeItem *AItem) const;
    QRect NameRect(const TOutlineTreeItem *AItem) const;
    TOutlineTreeItem *ItemAt(const QPoint &AViewportPos) const;
    TZorvLockLayer *LockLayer() const { return FLockLayer; }
    bool IsLocked() const { return FIsLocked; }
    /** Where the drop indicator starts (viewport), null when there is none. */
    QPoint DropPoint() const { return FDropPoint; }
    TOutlineTreeItem *DragItem() const { return FDragItem; }

    /** Row structure changed: the shown rows are listed again and repainted. */
    void RowsChanged();
    /** Rebuild failures are raised with the operation's name; this reports them. */
    void ReportRowFailure(const std::exception &AError);
    /** The text of the last failure reported, empty before any. */
    QString LastRowFailure() const { return FLastRowFailure; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    friend class TOutlineTreeItem;
    friend class TOutlineTreeViewport;
    void Build(TZorvGroup *AGroup);
    void RemoveFromSelection(TOutlineTreeItem *AItem);
    /** Takes the outline's selection marks away, repainting nothing. */
    void UnmarkSelection();
    /** The rows' selection marks changed: those shown differently are repainted once the
     *  event loop turns. */
    void MarksChanged();
    void RepaintChangedMarks();
    /** Whether the shown row at AIndex is painted as selected. */
    bool ShowsSelected(int AIndex) const;
    void ForgetRow(TOutlineTreeItem *AItem);
    void CommitNameEdit(bool ACommit);
    void PaintRows(QPainter &APainter, const QRect &AClip);
    void UpdateDropFlag(TOutlineTreeItem *AItem, const QPoint &APos);
    void DropAt(const QPoint &APos);
    void UpdateScrollRanges();
    void ApplyLock(bool AIsCanEdit);

    // Mouse state of the viewport.
    void MousePress(QMouseEvent *e);
    void MouseMove(QMouseEvent *e);
    void MouseRelease(QMouseEvent *e);
    void MouseDoubleClick(QMouseEvent *e);
    void ContextMenu(const QPoint &AViewportPos, const QPoint &AGlobalPos);
    bool ShowsPadlockAt(const TOutlineTreeItem *AItem, const QPoint &APos) const;

    QPointer<TZorvPageWorker> FPageWorker;
    std::unique_ptr<TOutlineTreeItem> FRootItem;
    TOutlineTreeViewport *FArea = nullptr;
    TZorvLockLayer *FLockLayer = nullptr;
    QWidget *FTitleBar = nullptr;
    QLabel *FTitle = nullptr;
    QWidget *FExpandButton = nullptr;
    QMenu *FItemPopupMenu = nullptr;
    QAction *FRenameMenuItem = nullptr;
    QLineEdit *FEdit = nullptr;
    QPointer<TZorvComponent> FEditCom;
    bool FIsEditingName = false;
    QTimer *FDelayEditorTimer = nullptr;
    TOutlineTreeItem *FRenameMaster = nullptr;

    TLibsExpandState FExpandState = esNormal;
    TTreeState FTreeState = tsNormal;
    int FItemHeight = 24;
    TOutlineTreeItem *FSelected = nullptr;
    TOutlineTreeItem *FHoverdItem = nullptr;
    QList<TOutlineTreeItem *> FMultiSelectedItems;
    bool FIsMultiSelect = true;
    bool FAllowDrag = true;
    bool FDelayLoad = true;
    bool FAutoExpand = true;
    bool FShowLeaveLine = true;
    bool FStopCreate = false;
    bool FStopAutoScroll = false;
    bool FApplyingSelection = false;
    bool FMarksPending = false;
    bool FIsLocked = false;
    quint64 FLoadGeneration = 0;

    mutable QVector<TOutlineTreeItem *> FRows;
    mutable QHash<const TOutlineTreeItem *, int> FRowIndex;
    mutable bool FRowsDirty = true;
    int FContentWidth = 0;
    QString FLastRowFailure;
    std::unique_ptr<QFontMetrics> FRowMetrics;

    // Press, click and drag state.
    TOutlineTreeItem *FPressItem = nullptr;
    QPoint FPressPos;
    bool FPressOnArrow = false;
    bool FCanDblClick = true;
    bool FIsCanDrag = false;
    bool FInDoubleClick = false;
    TOutlineTreeItem *FDragItem = nullptr;
    QPoint FDropPoint;

    TMessageSubscription FLockSubscription;
    TMessageSubscription FLanguageSubscription;
};
