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
#include <QScrollBar>
#include <QStyle>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

// ---- TVaskListBox --------------------------------------------------------------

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

bool TItemDragGesture::Starts(QPoint APos, Qt::MouseButtons AButtons) const
{
    const bool outside = qAbs(FPressPoint.x() - APos.x()) > 4 || qAbs(FPressPoint.y() - APos.y()) > 4;
    return !FIsDrag && FStartDrag && (AButtons & Qt::LeftButton) && outside;
}

QPoint TItemDragGesture::Begin(const QRect &AItemRect, const QWidget *AViewport)
{
    switch (ThumbType) {
    case TbNone: LastOffset = FPressPoint - AItemRect.topLeft(); break;
    case TbCenter: LastOffset = QPoint(AItemRect.width() / 2, AItemRect.height() / 2); break;
    case TbLeftTop: LastOffset = QPoint(0, 0); break;
    case TbLeft: LastOffset = AViewport->mapTo(AViewport->window(), FPressPoint); break;
    }
    FIsDrag = true;
    return LastOffset;
}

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
        form->SetDragThumbOffset(-QPointF(AOffset));
        form->FMBeginDragDrop(AObject, AThumb);
        return;
    }
    auto *drag = new QDrag(ASource);
    auto *mime = new QMimeData;
    mime->setText(AText);
    drag->setMimeData(mime);
    if (!AThumb.isNull()) {
        drag->setPixmap(QPixmap::fromImage(AThumb));
        drag->setHotSpot(AOffset);
    }
    drag->exec(Qt::CopyAction);
}

namespace {

/** A frameless grid of equal cells in rows, left to right, that the view itself drags from and
 *  takes no drops: with cells of one size the view places thousands of them by arithmetic. */
void UseDragGrid(QListView *AView, QAbstractItemView::SelectionMode AMode)
{
    AView->setViewMode(QListView::ListMode);
    AView->setFlow(QListView::LeftToRight);
    AView->setMovement(QListView::Static);
    // A static view turns dragging off; the list drags its items itself.
    AView->setDragEnabled(true);
    AView->setAcceptDrops(false);
    AView->setResizeMode(QListView::Adjust);
    AView->setUniformItemSizes(true);
    AView->setWrapping(true);
    AView->setSelectionMode(AMode);
    AView->setFrameShape(QFrame::NoFrame);
}

} // namespace

// ---- TVaskListBox --------------------------------------------------------------

TVaskListBox::TVaskListBox(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    ::UseDragGrid(this, AMode);
}

void TVaskListBox::ReplaceItems(const QList<QListWidgetItem *> &AItems)
{
    clear();
    {
        // The rows go in unannounced; the reset below tells the view and its selection at once,
        // as a model reset would.
        const QSignalBlocker quiet(model());
        for (QListWidgetItem *item : AItems)
            addItem(item);
    }
    reset();
}

void TVaskListBox::mousePressEvent(QMouseEvent *event)
{
    // The view's own item dragging stays off during the press; ours follows.
    const bool drag = dragEnabled();
    setDragEnabled(false);
    QListWidget::mousePressEvent(event);
    setDragEnabled(drag);
    FDrag.Press(event->position().toPoint());
}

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
    if (FThumbSize.width() + FDragThumbOffset.x() >= snap.width()
        || FThumbSize.height() + FDragThumbOffset.y() >= snap.height())
        p.drawImage(QRectF(1, 1, FThumbSize.width() - 1, FThumbSize.height() - 1), snap);
    else
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(FThumbSize)),
                    snap, QRectF(FDragThumbOffset, QSizeF(FThumbSize)));
    p.setOpacity(1);
    p.setPen(QPen(QColor::fromRgba(0xFF41C7D6u), 1, Qt::DashLine));
    p.drawRect(QRectF(0.5, 0.5, FThumbSize.width() - 1, FThumbSize.height() - 1));
    return thumb;
}

void TVaskListBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    QListWidgetItem *item = itemAt(FDrag.PressPoint());
    if (!item || !dragEnabled() || selectedItems().isEmpty()
        || !FDrag.Starts(event->position().toPoint(), event->buttons()))
        return;
    item->setSelected(true);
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

void TVaskListBox::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *item = itemAt(event->pos());
    setUpdatesEnabled(false);
    if (item) {
        if (!item->isSelected())
            clearSelection();
        item->setSelected(true);
        setCurrentItem(item, QItemSelectionModel::NoUpdate);
    } else {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    }
    setUpdatesEnabled(true);
    QListWidget::contextMenuEvent(event);
}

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

TVaskGridView::TVaskGridView(QWidget *parent) : QListView(parent)
{
    ::UseDragGrid(this, QAbstractItemView::SingleSelection);
    DragStarter = [this](const QModelIndex &ARow, const QImage &AThumb, QPoint AOffset) {
        TItemDragGesture::StartDrag(this, QVariant::fromValue(QPersistentModelIndex(ARow)),
                                    ARow.data(Qt::DisplayRole).toString(), AThumb, AOffset);
    };
}

void TVaskGridView::SetColumns(int AColumns, int AHeight)
{
    // The view lays its rows out in its width less a vertical scroll bar's, shown or not, and
    // wraps a row once a cell reaches that edge: the cells stay a pixel short of it.
    const int barless = maximumViewportSize().width()
                        - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int width = std::max(1, std::min(viewport()->width(), barless) - 1);
    const QSize cell(std::max(1, width / std::max(1, AColumns)), AHeight);
    FColumns = AColumns;
    if (gridSize() != cell)
        setGridSize(cell);
}

void TVaskGridView::mousePressEvent(QMouseEvent *event)
{
    // The view's own dragging stays off during the press; ours follows.
    const bool drag = dragEnabled();
    setDragEnabled(false);
    QListView::mousePressEvent(event);
    setDragEnabled(drag);
    FDrag.Press(event->position().toPoint());
}

void TVaskGridView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex row = indexAt(FDrag.PressPoint());
    if (!row.isValid() || !dragEnabled() || !selectionModel()->hasSelection()
        || !FDrag.Starts(event->position().toPoint(), event->buttons()))
        return;
    selectionModel()->select(row, QItemSelectionModel::Select);
    const QPoint offset = FDrag.Begin(visualRect(row), viewport());
    const QImage thumb = DragThumb ? DragThumb(row) : QImage();
    if (DragStarter)
        DragStarter(row, thumb, offset);
}

void TVaskGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    FDrag.Release();
}

void TVaskGridView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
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
    qDeleteAll(FItems);
    FItems.clear();
}

void TVaskButtonGroup::SetItemCount(int Value)
{
    if (Value == FItemCount)
        return;
    while (FItems.size() < Value) {
        auto *b = new TVaskSpeedButton(this);
        b->SetCanChecked(true);
        b->OnCheckChanged = [this](QObject *) {
            if (OnChange)
                OnChange(this);
        };
        b->resize(int(ButtonSize), int(ButtonSize));
        b->SetBitmapSize(ButtonBitmapSize);
        FItems << b;
        if (FIsMultiSelect)
            b->SetGroupIndex(int(FItems.size()) - 1); // every button its own group
        b->show();
    }
    while (FItems.size() > Value && !FItems.isEmpty())
        delete FItems.takeLast();
    FItemCount = Value;
}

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
