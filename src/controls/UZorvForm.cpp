/*
 * Runs a drag and drop inside the main window with its own mouse tracking. FMBeginDragDrop shows a
 * thumbnail and starts an application-wide event filter, which feeds moves to DragMouseMove and
 * the release to DragMouseUp. The hovered control and its last answer, kept in FDragControl and
 * FDragOperation, link the two: a drop needs an earlier move that the control accepted.
 * EndDragVisuals hides the thumbnail and stops the filter.
 */
#include "UZorvForm.h"

#include <foundation/HalvikSystemUtils.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

IZorvDragTarget *TargetOf(QWidget *w)
{
    // A cross-cast, since the interface is unrelated to QWidget; gives null for a null widget and
    // for one that takes no drops.
    return dynamic_cast<IZorvDragTarget *>(w);
}

/** Whether @p AWidget lies in @p AForm or in a window one of its widgets opened (a result
 *  list dragged from holds the mouse while the drag runs over the form). */
bool IsInFormOrItsWindows(const QWidget *AWidget, const QWidget *AForm)
{
    // Climbs from window to parent window: for a list opened by a widget of the form, the first
    // round sees the list and the second the form. A null widget skips the loop.
    for (const QWidget *window = AWidget ? AWidget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == AForm)
            return true;
    return false;
}

} // namespace

bool TZorvForm::IsOwnWindow(const QWidget *AWidget) const
{
    return IsInFormOrItsWindows(AWidget, this);
}

TZorvForm::TZorvForm(QWidget *Parent) : QMainWindow(Parent)
{
    FDragThumbImage = new QLabel(this);
    // The thumbnail can lie right under the pointer; without this the lookup by screen point would
    // find it instead of the control below.
    FDragThumbImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FDragThumbImage->hide();
}

TZorvForm::~TZorvForm()
{
    SetWatching(false);
}

void TZorvForm::SetWatching(bool On)
{
    // Repeated calls change nothing, so both the end of a drag and the destructor may switch off.
    // The application object may already be gone.
    if (On == FWatching || !qApp)
        return;
    FWatching = On;
    if (On)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TZorvForm::FMBeginDragDrop(const QVariant &AObject, const QImage &Bitmap)
{
    FDragObject.Source = AObject;
    FDragThumbImage->setPixmap(QPixmap::fromImage(Bitmap));
    // Device pixels to logical size: a 200 x 100 image with ratio 2 gives a 100 x 50 label.
    FDragThumbImage->resize(Bitmap.size() / std::max(1.0, Bitmap.devicePixelRatio()));
    FDragThumbImage->raise();
    const QPointF at = mapFromGlobal(QCursor::pos()) + FDragThumbOffset;
    FDragThumbImage->move(at.toPoint());
    FDragThumbImage->show();
    FIsDragDrop = true;
    // Must be read before the drag cursor is set, or the release would restore the drag cursor.
    FOldCursor = cursor();
    setCursor(Qt::DragMoveCursor);
    SetWatching(true);
}

QWidget *TZorvForm::ControlAtScreenPoint(const QPointF &ScreenPoint) const
{
    for (QWidget *w = QApplication::widgetAt(ScreenPoint.toPoint()); w; w = w->parentWidget()) {
        // A popup lying over the form hides the controls beneath it from the drag.
        if (w->window() != this)
            return nullptr;
        if (w != FDragThumbImage && TargetOf(w))
            return w;
    }
    return nullptr;
}

QWidget *TZorvForm::FindDropTarget(const QPointF &ScreenPoint, const TDragObject &) const
{
    return ControlAtScreenPoint(ScreenPoint);
}

void TZorvForm::DragMouseMove(const QPointF &ScreenPoint)
{
    const QPointF local = mapFromGlobal(ScreenPoint);
    FDragThumbImage->move((local + FDragThumbOffset).toPoint());
    QWidget *control = ControlAtScreenPoint(ScreenPoint);
    if (!control) {
        // Off every target: the one left behind hears so, and a release
        // here drops nothing.
        if (FDragControl)
            if (auto *old = TargetOf(FDragControl))
                old->DragLeave();
        FDragControl = nullptr;
        FDragOperation = TDragOperation::None;
        return;
    }
    // The old target hears of the leave before the new one gets its first DragOver.
    if (control != FDragControl && FDragControl)
        if (auto *old = TargetOf(FDragControl))
            old->DragLeave();
    FDragControl = control;
    // Acceptance is asked anew at each move; a target that leaves the value alone refuses the
    // drop.
    FDragOperation = TDragOperation::None;
    try {
        TargetOf(control)->DragOver(FDragObject, control->mapFromGlobal(ScreenPoint), FDragOperation);
    } catch (...) {
        // A control that fails to answer simply does not take the drop.
        FDragOperation = TDragOperation::None;
    }
}

void TZorvForm::DragMouseUp(const QPointF &ScreenPoint)
{
    if (FIsDragDrop) {
        if (QWidget *control = FDragControl) {
            if (FDragOperation != TDragOperation::None) {
                // Looked up again at the release point, as the pointer may have moved since the
                // last DragOver; only the control that accepted gets the drop.
                QWidget *target = FindDropTarget(ScreenPoint, FDragObject);
                if (target == control) {
                    // Cleared before the handler runs: if it opens a dialog, mouse moves there are
                    // no longer treated as part of the drag.
                    FIsDragDrop = false;
                    try {
                        TargetOf(control)->DragDrop(FDragObject, control->mapFromGlobal(ScreenPoint));
                    } catch (...) {
                        // Caught here so that the cleanup below still runs when the drop handler
                        // throws.
                        HandleDeferredException(std::current_exception());
                    }
                } else if (target) {
                    TargetOf(target)->DragLeave();
                }
            } else {
                TargetOf(control)->DragLeave();
            }
        }
        EndDragVisuals();
        // Has to follow EndDragVisuals, which sets the arrow cursor.
        setCursor(FOldCursor);
    }
    FIsDragDrop = false;
    FDragControl = nullptr;
}

void TZorvForm::EndDragVisuals()
{
    FIsDragDrop = false;
    setCursor(Qt::ArrowCursor);
    FDragThumbImage->hide();
    SetWatching(false);
}

bool TZorvForm::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type t = Event->type();
    if (t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(Watched, Event);
    // An application filter also sees events of objects that are not widgets, and of foreign
    // windows; those pass untouched.
    auto *w = qobject_cast<QWidget *>(Watched);
    if (!w || !IsOwnWindow(w))
        return false;
    const QPointF screen = static_cast<QMouseEvent *>(Event)->globalPosition();
    try {
        if (t == QEvent::MouseMove) {
            if (FIsDragDrop) {
                DragMouseMove(screen);
                return true; // the form's own mouse handling rests during a drag
            }
            // The flag was cleared by FMStopDrop while the thumbnail still showed; this move
            // finishes the cleanup.
            if (FDragThumbImage->isVisible())
                EndDragVisuals();
            return false;
        }
        if (FIsDragDrop)
            DragMouseUp(screen);
    } catch (...) {
        HandleDeferredException(std::current_exception());
    }
    // The release is passed on even after a drop, so the widget that was pressed can end its own
    // press.
    return false;
}
