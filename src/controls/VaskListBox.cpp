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
#include <QPainter>
#include <QSignalBlocker>

// ---- TVaskListBox --------------------------------------------------------------

TVaskListBox::TVaskListBox(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    DragStarter = [this](QListWidgetItem *item, const QImage &thumb, QPoint offset) {
        // Inside the program's own main window the form drags the item; the
        // pointer holds the thumbnail at the offset.
        if (auto *form = dynamic_cast<TZorvForm *>(ApplicationMainForm())) {
            form->SetDragThumbOffset(-QPointF(offset));
            form->FMBeginDragDrop(QVariant::fromValue(static_cast<void *>(item)), thumb);
            return;
        }
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(item->text());
        drag->setMimeData(mime);
        if (!thumb.isNull()) {
            drag->setPixmap(QPixmap::fromImage(thumb));
            drag->setHotSpot(offset);
        }
        drag->exec(Qt::CopyAction);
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
    setUniformItemSizes(true);
    setWrapping(true);
    setSelectionMode(AMode);
    setFrameShape(QFrame::NoFrame);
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
    FStartDrag = true;
    FIsDrag = false;
    FDragPoint = event->position().toPoint();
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
    QListWidgetItem *item = itemAt(FDragPoint);
    const QPoint pos = event->position().toPoint();
    const bool outside = qAbs(FDragPoint.x() - pos.x()) > 4 || qAbs(FDragPoint.y() - pos.y()) > 4;
    if (!item || !dragEnabled() || FIsDrag || !FStartDrag || selectedItems().isEmpty()
        || !(event->buttons() & Qt::LeftButton) || !outside)
        return;
    item->setSelected(true);
    const QRect r = visualItemRect(item);
    QPoint offset;
    switch (FDragThumbType) {
    case TbNone: offset = FDragPoint - r.topLeft(); break;
    case TbCenter: offset = QPoint(r.width() / 2, r.height() / 2); break;
    case TbLeftTop: offset = QPoint(0, 0); break;
    case TbLeft: offset = viewport()->mapTo(window(), FDragPoint); break;
    }
    FLastOffset = offset;
    const QImage thumb = BuildThumb(item);
    FIsDrag = true;
    if (DragStarter)
        DragStarter(item, thumb, offset);
}

void TVaskListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    FStartDrag = false;
    FIsDrag = false;
}

void TVaskListBox::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    if (FIsDrag) {
        FStartDrag = false;
        if (auto *form = dynamic_cast<TZorvForm *>(ApplicationMainForm()))
            form->FMStopDrop();
    }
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
