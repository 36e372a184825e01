#pragma once

#include <QImage>
#include <QListWidget>
#include <QPointF>
#include <QWidget>

#include <functional>

class TVaskSpeedButton;

enum TDragThumbType { TbNone, TbCenter, TbLeft, TbLeftTop };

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
    TDragThumbType DragThumbType() const { return FDragThumbType; }
    void SetDragThumbType(TDragThumbType Value) { FDragThumbType = Value; }
    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(QPointF Value) { FDragThumbOffset = Value; }
    QSize ThumbSize() const { return FThumbSize; }
    void SetThumbSize(QSize Value) { FThumbSize = Value; }
    bool IsDragging() const { return FIsDrag; }

    /** Starts the drag of an item with its thumbnail and the offset at which the
     *  pointer holds it; the default is a QDrag. Tests replace it. */
    std::function<void(QListWidgetItem *, const QImage &, QPoint)> DragStarter;
    /** The thumbnail offset of the last drag (the pointer's place in the thumbnail). */
    QPoint LastThumbOffset() const { return FLastOffset; }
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
    bool FStartDrag = false;
    bool FIsDrag = false;
    QPoint FDragPoint;
    TDragThumbType FDragThumbType = TbCenter;
    QPointF FDragThumbOffset;
    QSize FThumbSize;
    IListBoxItemDragThumb *FItemDragThumb = nullptr;
    QPoint FLastOffset;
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
