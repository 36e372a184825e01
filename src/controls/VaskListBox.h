#pragma once

#include <QImage>
#include <QListWidget>
#include <QPointF>
#include <QWidget>

#include <functional>

class TVaskSpeedButton;

enum TDragThumbType { TbNone, TbCenter, TbLeft, TbLeftTop };

/**
 * The press-and-move that drags an item out of a list: the pointer moved more than 4 pixels
 * from the press with the left button held, once per press. Shared by the list box and the
 * grid view, which differ only in what their items are.
 */
class TItemDragGesture
{
public:
    void Press(QPoint APoint);
    /** The button came up: the next drag needs a new press. */
    void Release();
    QPoint PressPoint() const { return FPressPoint; }
    bool IsDragging() const { return FIsDrag; }
    /** Whether a move to APos with AButtons held starts the drag now. */
    bool Starts(QPoint APos, Qt::MouseButtons AButtons) const;
    /** The drag begins: the point of the thumbnail the pointer holds, for the item's rectangle. */
    QPoint Begin(const QRect &AItemRect, const QWidget *AViewport);
    /** The list lost the focus during its drag: the window's drag stops. */
    void FocusOut();
    /** Starts the window's own drag of AObject, or a QDrag carrying AText outside the program's window. */
    static void StartDrag(QWidget *ASource, const QVariant &AObject, const QString &AText, const QImage &AThumb,
                          QPoint AOffset);

    TDragThumbType ThumbType = TbCenter;
    /** The thumbnail offset of the last drag (the pointer's place in the thumbnail). */
    QPoint LastOffset;

private:
    bool FStartDrag = false;
    bool FIsDrag = false;
    QPoint FPressPoint;
};

/** Supplies the picture dragged with a list item; the list box does not free it. */
class IListBoxItemDragThumb
{
public:
    virtual ~IListBoxItemDragThumb() = default;
    virtual QImage GetDragThumb(QListWidgetItem *AItem) = 0;
};

/**
 * The list box of the catalogue and library panels: items drag out with a
 * thumbnail once the pointer moves more than 4 pixels from the press, a right
 * click first selects the item under the pointer, and it accepts no drops.
 */
class TVaskListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TVaskListBox(QWidget *parent = nullptr);
    int GetMultiCount() const;
    /** Puts AItems (taken over) in place of every item, announced to the view as one reset
     *  instead of row by row: a list of thousands of items is laid out once, not per row. */
    void ReplaceItems(const QList<QListWidgetItem *> &AItems);
    /** Lays the items out as a frameless grid of equal cells in rows, left to right, that the
     *  list itself drags from and takes no drops: with cells of one size the view places
     *  thousands of them by arithmetic, where the icon mode keeps every item's rectangle. */
    void UseDragGrid(QAbstractItemView::SelectionMode AMode);
    void RegisterItemDragThumb(IListBoxItemDragThumb *AProvider) { FItemDragThumb = AProvider; }
    TDragThumbType DragThumbType() const { return FDrag.ThumbType; }
    void SetDragThumbType(TDragThumbType Value) { FDrag.ThumbType = Value; }
    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(QPointF Value) { FDragThumbOffset = Value; }
    QSize ThumbSize() const { return FThumbSize; }
    void SetThumbSize(QSize Value) { FThumbSize = Value; }
    bool IsDragging() const { return FDrag.IsDragging(); }

    /** Starts the drag of an item with its thumbnail and the offset at which the
     *  pointer holds it; the default is a QDrag. Tests replace it. */
    std::function<void(QListWidgetItem *, const QImage &, QPoint)> DragStarter;
    /** The thumbnail offset of the last drag (the pointer's place in the thumbnail). */
    QPoint LastThumbOffset() const { return FDrag.LastOffset; }
    QImage BuildThumb(QListWidgetItem *AItem);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TItemDragGesture FDrag;
    QPointF FDragThumbOffset;
    QSize FThumbSize;
    IListBoxItemDragThumb *FItemDragThumb = nullptr;
};

/**
 * The icon grids' view: rows of a model in cells of one size, left to right and wrapping at a
 * set number of columns, dragged out like the list box's items. Cells are placed by arithmetic
 * from their row, so neither filling nor showing thousands of rows lays each one out; a model
 * answers for its rows only when they are painted or read. The model is the view's child: a
 * dragged row's list is its model's parent.
 */
class TVaskGridView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit TVaskGridView(QWidget *parent = nullptr);
    int count() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    QModelIndex Row(int ARow) const { return model() ? model()->index(ARow, 0, rootIndex()) : QModelIndex(); }
    /** AColumns cells of AHeight to a row, as wide as share the viewport's width. */
    void SetColumns(int AColumns, int AHeight);
    int Columns() const { return FColumns; }
    QSize CellSize() const;
    TDragThumbType DragThumbType() const { return FDrag.ThumbType; }
    void SetDragThumbType(TDragThumbType Value) { FDrag.ThumbType = Value; }
    bool IsDragging() const { return FDrag.IsDragging(); }
    QPoint LastThumbOffset() const { return FDrag.LastOffset; }

    QRect visualRect(const QModelIndex &AIndex) const override;
    void scrollTo(const QModelIndex &AIndex, ScrollHint AHint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &APoint) const override;

    /** The picture dragged with a row. */
    std::function<QImage(const QModelIndex &)> DragThumb;
    /** Starts the drag of a row with its thumbnail and the offset at which the pointer holds it;
     *  the default is the window's own drag of the row. Tests replace it. */
    std::function<void(const QModelIndex &, const QImage &, QPoint)> DragStarter;

protected:
    QModelIndex moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &ARect, QItemSelectionModel::SelectionFlags ACommand) override;
    QRegion visualRegionForSelection(const QItemSelection &ASelection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    /** The first and last row whose cells a band of the viewport, top to bottom, meets. */
    std::pair<int, int> RowsIn(int ATop, int ABottom) const;
    void SetHover(const QModelIndex &AIndex);

    TItemDragGesture FDrag;
    int FColumns = 1;
    int FCellHeight = 1;
    QPersistentModelIndex FHover;
};

/** A row of checkable speed buttons with single or multiple selection; the
 *  owner arranges and labels them. */
class TVaskButtonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskButtonGroup(QWidget *parent = nullptr);
    ~TVaskButtonGroup() override;
    const QList<TVaskSpeedButton *> &Items() const { return FItems; }
    int ItemCount() const { return int(FItems.size()); }
    void SetItemCount(int Value);
    bool IsMultiSelect() const { return FIsMultiSelect; }
    /** Can change once only: a later different value raises. */
    void SetIsMultiSelect(bool Value);
    int SelectedIndex() const;
    void SetSelectedIndex(int Value);
    float ButtonSize = 22;
    float HoriGap = 2;
    float VertGap = 2;
    int ButtonBitmapSize = 0;
    std::function<void(QObject *)> OnChange;

private:
    QList<TVaskSpeedButton *> FItems;
    bool FIsMultiSelect = false;
    int FItemCount = 0;
    bool FIsMultiSelectChanged = false;
};
