/*
 * Lets items be dragged out of a list box and a model-driven cell grid, and keeps a group of
 * checkable buttons. Both views forward press, move, release and focus loss to a shared gesture
 * object. A press arms it, and the first move far enough away selects the pressed item, builds its
 * thumbnail and calls the replaceable DragStarter. By default that hands the item to the main
 * form, or runs a QDrag when there is no such form. The grid stores no cell rectangles: painting,
 * hit testing, selection and scrolling all derive from row number, column count and scroll offset.
 */
#include "VaskListBox.h"

#include "USysUtilsUi.h"
#include "UZorvForm.h"
#include "VaskControls.h"

#include <foundation/HalvikError.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

// ---- TItemDragGesture ----------------------------------------------------------

void TItemDragGesture::Press(QPoint APoint)
{
    FStartDrag = true;
    FIsDrag = false;
    FPressPoint = APoint;
}

void TItemDragGesture::Release()
{
    FStartDrag = false;
    FIsDrag = false;
}

// The distance must exceed 4 on at least one axis: from a press at (10, 10), a move to (14, 14)
// does not start a drag, but (15, 10) does. Once Begin has set FIsDrag, further moves of the same
// press are refused.
bool TItemDragGesture::Starts(QPoint APos, Qt::MouseButtons AButtons) const
{
    const bool outside = qAbs(FPressPoint.x() - APos.x()) > 4 || qAbs(FPressPoint.y() - APos.y()) > 4;
    return !FIsDrag && FStartDrag && (AButtons & Qt::LeftButton) && outside;
}

QPoint TItemDragGesture::Begin(const QRect &AItemRect, const QWidget *AViewport)
{
    // For a 120 x 80 item at (30, 40) pressed at (35, 50), TbNone gives (5, 10), TbCenter (60, 40)
    // and TbLeftTop (0, 0). TbLeft ignores the item and gives the press point in top-level window
    // coordinates.
    switch (ThumbType) {
    case TbNone: LastOffset = FPressPoint - AItemRect.topLeft(); break;
    case TbCenter: LastOffset = QPoint(AItemRect.width() / 2, AItemRect.height() / 2); break;
    case TbLeftTop: LastOffset = QPoint(0, 0); break;
    case TbLeft: LastOffset = AViewport->mapTo(AViewport->window(), FPressPoint); break;
    }
    FIsDrag = true;
    return LastOffset;
}

// Does nothing unless a drag has begun, so losing focus after a mere press leaves the gesture
// armed. FIsDrag stays set here until the next Press or Release.
void TItemDragGesture::FocusOut()
{
    if (!FIsDrag)
        return;
    FStartDrag = false;
    if (auto *form = dynamic_cast<TZorvForm *>(ApplicationMainForm()))
        form->FMStopDrop();
}

void TItemDragGesture::StartDrag(QWidget *ASource, const QVariant &AObject, const QString &AText, const QImage &AThumb,
                                 QPoint AOffset)
{
    // Inside the program's own main window the form drags the item; the
    // pointer holds the thumbnail at the offset.
    if (auto *form = dynamic_cast<TZorvForm *>(ApplicationMainForm())) {
        // The form takes the thumbnail's position relative to the pointer, hence the negated sign:
        // a hold point of (60, 40) becomes (-60, -40).
        form->SetDragThumbOffset(-QPointF(AOffset));
        form->FMBeginDragDrop(AObject, AThumb);
        return;
    }
    auto *drag = new QDrag(ASource);
    // The QDrag takes ownership of the mime data. Only the text travels this way; AObject is used
    // by the form's drag alone.
    auto *mime = new QMimeData;
    mime->setText(AText);
    drag->setMimeData(mime);
    if (!AThumb.isNull()) {
        drag->setPixmap(QPixmap::fromImage(AThumb));
        drag->setHotSpot(AOffset);
    }
    // Blocks until the drop or cancel, so code after a DragStarter call may run much later.
    drag->exec(Qt::CopyAction);
}

// ---- TVaskListBox --------------------------------------------------------------

TVaskListBox::TVaskListBox(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The variant carries a bare item pointer that neither owns nor tracks the item, so the item
    // must outlive the drag.
    DragStarter = [this](QListWidgetItem *item, const QImage &thumb, QPoint offset) {
        TItemDragGesture::StartDrag(this, QVariant::fromValue(static_cast<void *>(item)), item->text(), thumb, offset);
    };
}

int TVaskListBox::GetMultiCount() const
{
    return int(selectedItems().size());
}

void TVaskListBox::UseDragGrid(QAbstractItemView::SelectionMode AMode)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setMovement(QListView::Static);
    // A static view turns dragging off; the list drags its items itself.
    setDragEnabled(true);
    setAcceptDrops(false);
    setResizeMode(QListView::Adjust);
    // The view measures one item and reuses its size, so all items must be equally large. Together
    // with wrapping and Adjust, the number of items in a row follows the list's width.
    setUniformItemSizes(true);
    setWrapping(true);
    setSelectionMode(AMode);
    setFrameShape(QFrame::NoFrame);
}

void TVaskListBox::ReplaceItems(const QList<QListWidgetItem *> &AItems)
{
    // Deletes the old items, so AItems must not contain any item still in this list, and pointers
    // to old ones become invalid.
    clear();
    {
        // The rows go in unannounced; the reset below tells the view and its selection at once,
        // as a model reset would.
        const QSignalBlocker quiet(model());
        for (QListWidgetItem *item : AItems)
            addItem(item);
    }
    // Needed because the view heard nothing of the insertions. Other listeners on the model hear
    // of the clearing but not of the new rows.
    reset();
}

void TVaskListBox::mousePressEvent(QMouseEvent *event)
{
    // The view's own item dragging stays off during the press; ours follows.
    const bool drag = dragEnabled();
    setDragEnabled(false);
    QListWidget::mousePressEvent(event);
    setDragEnabled(drag);
    // Any button arms the gesture; Starts later insists on the left one being held.
    FDrag.Press(event->position().toPoint());
}

// A registered provider takes precedence. Otherwise the item is grabbed from the viewport: a zero
// thumb offset returns that picture whole, while a nonzero one needs a thumb size, without which
// the image is null and the drag has no picture.
QImage TVaskListBox::BuildThumb(QListWidgetItem *AItem)
{
    if (FItemDragThumb)
        return FItemDragThumb->GetDragThumb(AItem);
    const QRect r = visualItemRect(AItem);
    const QImage snap = viewport()->grab(r).toImage();
    if (FDragThumbOffset.isNull())
        return snap;
    if (FThumbSize.isEmpty())
        return QImage();
    QImage thumb(FThumbSize, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter p(&thumb);
    p.setOpacity(0.5);
    // With a 100 x 100 snapshot and an 80 x 60 thumb, offset (10, 10) reaches 90 and 70, so that
    // part is cropped at its own scale. Offset (20, 10) reaches 100, so the whole snapshot is
    // scaled into the thumb instead.
    if (FThumbSize.width() + FDragThumbOffset.x() >= snap.width()
        || FThumbSize.height() + FDragThumbOffset.y() >= snap.height())
        p.drawImage(QRectF(1, 1, FThumbSize.width() - 1, FThumbSize.height() - 1), snap);
    else
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(FThumbSize)),
                    snap, QRectF(FDragThumbOffset, QSizeF(FThumbSize)));
    p.setOpacity(1);
    p.setPen(QPen(QColor::fromRgba(0xFF41C7D6u), 1, Qt::DashLine));
    // The half-pixel shift centres the one-pixel pen on the outermost pixels; without it the frame
    // would straddle the image edge.
    p.drawRect(QRectF(0.5, 0.5, FThumbSize.width() - 1, FThumbSize.height() - 1));
    return thumb;
}

void TVaskListBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    // The item comes from the press point, not the current position, because the pointer may
    // already be over a neighbour.
    QListWidgetItem *item = itemAt(FDrag.PressPoint());
    if (!item || !dragEnabled() || selectedItems().isEmpty()
        || !FDrag.Starts(event->position().toPoint(), event->buttons()))
        return;
    // A Ctrl press may have just deselected this item while others stay selected; the dragged item
    // must be part of the selection.
    item->setSelected(true);
    // Begin must precede DragStarter: it marks the drag as running, so moves delivered meanwhile
    // cannot start a second one.
    const QPoint offset = FDrag.Begin(visualItemRect(item), viewport());
    const QImage thumb = BuildThumb(item);
    if (DragStarter)
        DragStarter(item, thumb, offset);
}

void TVaskListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    FDrag.Release();
}

void TVaskListBox::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    FDrag.FocusOut();
}

// A right click on a selected item keeps a multiple selection, on an unselected one selects it
// alone, and on empty space clears everything.
void TVaskListBox::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *item = itemAt(event->pos());
    setUpdatesEnabled(false);
    if (item) {
        if (!item->isSelected())
            clearSelection();
        item->setSelected(true);
        // NoUpdate moves the current item without touching the selection just made.
        setCurrentItem(item, QItemSelectionModel::NoUpdate);
    } else {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    }
    setUpdatesEnabled(true);
    QListWidget::contextMenuEvent(event);
}

// The base class could accept the drag. Ignoring it also lets Qt offer it to a parent widget that
// takes drops.
void TVaskListBox::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void TVaskListBox::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void TVaskListBox::dropEvent(QDropEvent *event)
{
    event->ignore();
}

// ---- TVaskGridView -------------------------------------------------------------

TVaskGridView::TVaskGridView(QWidget *parent) : QAbstractItemView(parent)
{
    setDragEnabled(true);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DragStarter = [this](const QModelIndex &ARow, const QImage &AThumb, QPoint AOffset) {
        // A persistent index follows its row if the model changes during the drag, and turns
        // invalid if the row is removed.
        TItemDragGesture::StartDrag(this, QVariant::fromValue(QPersistentModelIndex(ARow)),
                                    ARow.data(Qt::DisplayRole).toString(), AThumb, AOffset);
    };
}

void TVaskGridView::SetColumns(int AColumns, int AHeight)
{
    // Both values are used as divisors, so they are kept at 1 or more.
    AColumns = std::max(1, AColumns);
    AHeight = std::max(1, AHeight);
    if (AColumns == FColumns && AHeight == FCellHeight)
        return;
    FColumns = AColumns;
    FCellHeight = AHeight;
    updateGeometries();
    viewport()->update();
}

QSize TVaskGridView::CellSize() const
{
    // A pixel short of the edge, as the catalogue's lists leave it.
    return QSize(std::max(1, (viewport()->width() - 1) / FColumns), FCellHeight);
}

int TVaskGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect TVaskGridView::visualRect(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || AIndex.parent() != rootIndex() || AIndex.column() != 0)
        return QRect();
    const QSize cell = CellSize();
    const int row = AIndex.row();
    return QRect(QPoint(row % FColumns * cell.width(), row / FColumns * cell.height() - verticalOffset()), cell);
}

QModelIndex TVaskGridView::indexAt(const QPoint &APoint) const
{
    const QSize cell = CellSize();
    const int y = APoint.y() + verticalOffset();
    // Negatives are rejected before dividing, since division truncates towards zero and would
    // place them in the first line or column.
    if (APoint.x() < 0 || y < 0 || APoint.x() >= cell.width() * FColumns)
        return QModelIndex();
    const int row = y / cell.height() * FColumns + APoint.x() / cell.width();
    return row < count() ? Row(row) : QModelIndex();
}

std::pair<int, int> TVaskGridView::RowsIn(int ATop, int ABottom) const
{
    const int h = CellSize().height();
    const int first = std::max(0, (ATop + verticalOffset()) / h) * FColumns;
    const int last = std::min(count() - 1, (std::max(0, ABottom + verticalOffset()) / h + 1) * FColumns - 1);
    return {first, last};
}

void TVaskGridView::scrollTo(const QModelIndex &AIndex, ScrollHint AHint)
{
    const QRect r = visualRect(AIndex);
    if (r.isEmpty())
        return;
    const int height = viewport()->height();
    int value = verticalOffset();
    switch (AHint) {
    case PositionAtTop: value += r.top(); break;
    case PositionAtBottom: value += r.bottom() + 1 - height; break;
    case PositionAtCenter: value += r.center().y() - height / 2; break;
    // A cell below the edge scrolls just enough to show its bottom: top 180, height 50 in a 200
    // pixel viewport scrolls by 30. The minimum with r.top() makes a cell taller than the viewport
    // align at its top.
    case EnsureVisible:
        if (r.top() < 0)
            value += r.top();
        else if (r.bottom() >= height)
            value += std::min(r.top(), r.bottom() + 1 - height);
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex TVaskGridView::moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers)
{
    const int n = count();
    if (n == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return Row(0);
    const int row = current.row();
    // A page is the full lines that fit times the columns: 220 pixels, height 50 and 3 columns
    // make 12 rows.
    const int page = std::max(1, viewport()->height() / FCellHeight) * FColumns;
    int to = row;
    switch (ACursorAction) {
    case MoveLeft:
    case MovePrevious: to = row - 1; break;
    case MoveRight:
    case MoveNext: to = row + 1; break;
    case MoveUp: to = row - FColumns; break;
    case MoveDown: to = row + FColumns; break;
    // Stops in the first line of the same column: from row 7 with 3 columns, a page of 12 leads to
    // row 1. Paging down stops at the last row, whatever its column.
    case MovePageUp: to = std::max(row % FColumns, row - page); break;
    case MovePageDown: to = std::min(n - 1, row + page); break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = n - 1; break;
    }
    // Past either end the cursor stays where it is.
    return to >= 0 && to < n ? Row(to) : current;
}

void TVaskGridView::setSelection(const QRect &ARect, QItemSelectionModel::SelectionFlags ACommand)
{
    // A rubber band drawn upwards or leftwards arrives with negative extents.
    const QRect rect = ARect.normalized();
    const QSize cell = CellSize();
    const int firstColumn = std::clamp(rect.left() / cell.width(), 0, FColumns - 1);
    const int lastColumn = std::clamp(rect.right() / cell.width(), 0, FColumns - 1);
    const auto [first, last] = RowsIn(rect.top(), rect.bottom());
    QItemSelection selection;
    // Each line gets its own range, because a block of cells is not contiguous in rows: columns 1
    // to 2 of two 4-column lines are rows 1 to 2 and 5 to 6.
    for (int line = first; line <= last; line += FColumns) {
        const int from = line + firstColumn;
        const int to = std::min(last, line + lastColumn);
        // Clamping pulls a rectangle outside the cells onto the nearest line or column; the
        // intersection test drops those, and from <= to drops columns absent from a short last
        // line.
        if (from <= to && visualRect(Row(from)).intersects(rect))
            selection.select(Row(from), Row(to));
    }
    // Applied even when empty, so that a command with Clear deselects on a click beside the cells.
    selectionModel()->select(selection, ACommand);
}

QRegion TVaskGridView::visualRegionForSelection(const QItemSelection &ASelection) const
{
    QRegion region;
    // Goes row by row, since a range of rows wraps over several lines and has no single rectangle.
    for (const QItemSelectionRange &range : ASelection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            region += visualRect(Row(row));
    return region;
}

void TVaskGridView::updateGeometries()
{
    // Rounds up: 7 rows in 3 columns need 3 lines.
    const int lines = (count() + FColumns - 1) / FColumns;
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(FCellHeight);
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, lines * FCellHeight - viewport()->height()));
    // The base class positions open editors through visualRect, so the scroll range must be
    // settled first.
    QAbstractItemView::updateGeometries();
}

void TVaskGridView::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    // The widget's own focus and hover state would otherwise show on every cell; the loop adds
    // these flags per cell.
    const QStyle::State base = option.state & ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QRect area = event->rect();
    const auto [first, last] = RowsIn(area.top(), area.bottom());
    QAbstractItemDelegate *delegate = itemDelegate();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = Row(row);
        option.rect = visualRect(index);
        // RowsIn selects only by height, so cells beside the exposed area are skipped here.
        if (!option.rect.intersects(area))
            continue;
        option.state = base;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == FHover)
            option.state |= QStyle::State_MouseOver;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        delegate->paint(&painter, option, index);
    }
}

void TVaskGridView::SetHover(const QModelIndex &AIndex)
{
    if (AIndex == FHover)
        return;
    // The old cell must be repainted before FHover changes. An invalid index has an empty
    // rectangle, so its update does nothing.
    viewport()->update(visualRect(FHover));
    FHover = AIndex;
    viewport()->update(visualRect(FHover));
}

bool TVaskGridView::viewportEvent(QEvent *event)
{
    // No more moves arrive once the pointer is outside, so the highlight has to be removed here.
    if (event->type() == QEvent::Leave)
        SetHover(QModelIndex());
    return QAbstractItemView::viewportEvent(event);
}

void TVaskGridView::mousePressEvent(QMouseEvent *event)
{
    // The view's own dragging stays off during the press; ours follows.
    const bool drag = dragEnabled();
    setDragEnabled(false);
    QAbstractItemView::mousePressEvent(event);
    setDragEnabled(drag);
    FDrag.Press(event->position().toPoint());
}

void TVaskGridView::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseMoveEvent(event);
    SetHover(indexAt(event->position().toPoint()));
    const QModelIndex row = indexAt(FDrag.PressPoint());
    // Row validity is tested first: without a model there is no selection model to ask.
    if (!row.isValid() || !dragEnabled() || !selectionModel()->hasSelection()
        || !FDrag.Starts(event->position().toPoint(), event->buttons()))
        return;
    // Select adds the pressed row without clearing anything.
    selectionModel()->select(row, QItemSelectionModel::Select);
    const QPoint offset = FDrag.Begin(visualRect(row), viewport());
    const QImage thumb = DragThumb ? DragThumb(row) : QImage();
    if (DragStarter)
        DragStarter(row, thumb, offset);
}

void TVaskGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    FDrag.Release();
}

void TVaskGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractItemView::focusOutEvent(event);
    FDrag.FocusOut();
}

void TVaskGridView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void TVaskGridView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void TVaskGridView::dropEvent(QDropEvent *event)
{
    event->ignore();
}

// ---- TVaskButtonGroup ----------------------------------------------------------

TVaskButtonGroup::TVaskButtonGroup(QWidget *parent) : QWidget(parent) {}

TVaskButtonGroup::~TVaskButtonGroup()
{
    // Deleting a button also removes it from this widget's children, so the base destructor does
    // not delete it again.
    qDeleteAll(FItems);
    FItems.clear();
}

// Adds or removes buttons at the end and keeps the rest. Size, bitmap size and selection mode are
// read only when a button is created, so set them beforehand.
void TVaskButtonGroup::SetItemCount(int Value)
{
    if (Value == FItemCount)
        return;
    while (FItems.size() < Value) {
        auto *b = new TVaskSpeedButton(this);
        b->SetCanChecked(true);
        // OnChange is looked up when a button changes, so it may be assigned after the buttons
        // exist.
        b->OnCheckChanged = [this](QObject *) {
            if (OnChange)
                OnChange(this);
        };
        b->resize(int(ButtonSize), int(ButtonSize));
        b->SetBitmapSize(ButtonBitmapSize);
        FItems << b;
        if (FIsMultiSelect)
            b->SetGroupIndex(int(FItems.size()) - 1); // every button its own group
        // A child created after its parent became visible stays hidden until shown.
        b->show();
    }
    // The emptiness test stops the loop when Value is negative.
    while (FItems.size() > Value && !FItems.isEmpty())
        delete FItems.takeLast();
    FItemCount = Value;
}

// The first call uses up the one change, even if it passes the current value. Existing buttons are
// not regrouped.
void TVaskButtonGroup::SetIsMultiSelect(bool Value)
{
    if (FIsMultiSelectChanged) {
        if (Value != FIsMultiSelect)
            RaiseError(QStringLiteral("IsMultiSelect property can change once only."));
        return;
    }
    FIsMultiSelect = Value;
    FIsMultiSelectChanged = true;
}

// The index counts all child objects, not just buttons: a layout created before them makes the
// first button 1. Multiple selection gives -1, and 0 is also returned when nothing is checked.
int TVaskButtonGroup::SelectedIndex() const
{
    if (FIsMultiSelect)
        return -1;
    const QObjectList kids = children();
    for (TVaskSpeedButton *b : FItems)
        if (b->IsChecked())
            return int(kids.indexOf(b));
    return 0;
}

// Uses the same child numbering as SelectedIndex. A value that matches no button changes nothing.
void TVaskButtonGroup::SetSelectedIndex(int Value)
{
    if (FIsMultiSelect)
        return;
    const QObjectList kids = children();
    for (TVaskSpeedButton *b : FItems)
        if (kids.indexOf(b) == Value) {
            b->SetIsChecked(true);
            return;
        }
}
