#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QVariant>

class QLabel;

/** What a drag carries: the dragged object (a library item, an icon, a page). */
struct TDragObject
{
    QVariant Source;
};

/** What the control under the pointer accepts. */
enum class TDragOperation { None, Move, Copy, Link };

/**
 * A control that takes part in the form's own drag and drop. DragOver may
 * set Operation to accept; only a control that accepted gets the drop.
 * Points are in the control's coordinates.
 */
class IZorvDragTarget
{
public:
    virtual ~IZorvDragTarget() = default;
    virtual void DragOver(const TDragObject &Data, const QPointF &Point, TDragOperation &Operation) = 0;
    virtual void DragLeave() = 0;
    virtual void DragDrop(const TDragObject &Data, const QPointF &Point) = 0;
};

/**
 * Base of the main window: adds a drag and drop of the program's own. A
 * panel starts a drag with an object and a thumbnail; while the button is
 * held the thumbnail follows the pointer over the form, the control under
 * the pointer gets drag-over and drag-leave calls, and releasing the button
 * drops the object on the control that accepted it.
 *
 * The form watches the mouse through an application event filter while a
 * drag runs, because the widget that was pressed keeps the mouse (also one in
 * a window the form's widgets opened, such as a search box's result list).
 */
class TZorvForm : public QMainWindow
{
public:
    explicit TZorvForm(QWidget *Parent = nullptr);
    ~TZorvForm() override;

    /** Starts a drag of AObject with the thumbnail Bitmap at the pointer. */
    void FMBeginDragDrop(const QVariant &AObject, const QImage &Bitmap);
    /** Clears the drag flag only; the thumbnail goes at the next mouse move. */
    void FMStopDrop() { FIsDragDrop = false; }

    bool IsDragDrop() const { return FIsDragDrop; }
    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(const QPointF &Value) { FDragThumbOffset = Value; }
    QLabel *DragThumbImage() const { return FDragThumbImage; }

    /** The drop-taking control at a screen point: the nearest drag target
     *  among the widget there and its parents, within this form. */
    virtual QWidget *ControlAtScreenPoint(const QPointF &ScreenPoint) const;
    /** The control that takes the drag data at a screen point. */
    virtual QWidget *FindDropTarget(const QPointF &ScreenPoint, const TDragObject &Data) const;

    /** Fed by the filter; public so the form's logic can be driven directly. */
    void DragMouseMove(const QPointF &ScreenPoint);
    void DragMouseUp(const QPointF &ScreenPoint);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    /** The form itself, or a window one of its widgets opened (a drop-down list). */
    bool IsOwnWindow(const QWidget *AWidget) const;

private:
    void EndDragVisuals();
    void SetWatching(bool On);

    QLabel *FDragThumbImage = nullptr;
    TDragObject FDragObject;
    bool FIsDragDrop = false;
    QPointer<QWidget> FDragControl;
    QPointF FDragThumbOffset;
    QCursor FOldCursor;
    TDragOperation FDragOperation = TDragOperation::None;
    bool FWatching = false;
};
