// The curve adjuster: handles for the start, end and control point of the one
// selected arrow or line, laid over the visible part of the page.
#pragma once

#include <components/UZorvComInput.h>
#include <components/UZorvCurveAdjusterIntf.h>
#include <platform/ZvInput.h>

#include <QGraphicsObject>
#include <QPointer>

#include <functional>

#include <QMenu>
class TZorvComponent;
class TZorvInputDispatcher;
class TZorvPageWorker;

/** The handle a drag moves. */
enum TDragType { DgNone, DgControlPoint, DgStartPoint, DgEndPoint };

/**
 * One per page worker, a child of the page content (its coordinates are the
 * content's). While shown it sees every press on the canvas before the
 * components (it is the dispatcher's front overlay): a press on a handle
 * starts a drag with the capture; a press on the arrow goes to the arrow; any
 * other press closes the adjuster and goes to the component under it, else
 * to the page. The arrow reads the three points back through the absolute
 * (scene) points while it is told OnChanging and OnChanged.
 *
 * Handles keep their screen size: their sizes are divided by the zoom.
 */
class TCurvedLineAdujster : public QGraphicsObject, public ICurveAdjuster, public IZorvMouseTarget
{
    Q_OBJECT
public:
    TCurvedLineAdujster(TZorvPageWorker *AWorker, QGraphicsItem *AParent);
    ~TCurvedLineAdujster() override;

    TZorvPageWorker *PageWorker() const { return FPageWorker; }
    /** The component being edited; cleared when it goes away. */
    TZorvComponent *Arrow() const override { return FArrow.data(); }
    void SetArrow(TZorvComponent *AArrow);

    // --- ICurveAdjuster --------------------------------------------------------
    QPointF ControlAbsolutePoint() const override { return mapToScene(FControlPoint); }
    QPointF StartAbsolutePoint() const override { return mapToScene(FStartPoint); }
    QPointF EndAbsolutePoint() const override { return mapToScene(FEndPoint); }
    void SetControlAbsolutePoint(const QPointF &APoint) override;
    void SetStartAbsolutePoint(const QPointF &APoint) override;
    void SetEndAbsolutePoint(const QPointF &APoint) override;
    void SetArrowRect(const QRectF &ARect) override { FArrowRect = ARect; }
    bool ControlPointVisible() const override { return FIsControlPointVisible; }
    void SetControlPointVisible(bool AValue) override;
    void ShowSelf() override;
    void CloseSelf() override;
    void SetOnChanging(std::function<void()> AHandler) override { FOnChanging = std::move(AHandler); }
    void SetOnChanged(std::function<void()> AHandler) override { FOnChanged = std::move(AHandler); }
    void ShowPopupMenuAt(const QPointF &AScenePos) override { ShowPopupMenu(mapFromScene(AScenePos)); }
    /** APos in adjuster coordinates: the component menu on the arrow, else the page menu. */
    void ShowPopupMenu(const QPointF &APos);

    QRectF ArrowRect() const { return FArrowRect; }
    /** Moves the three points by APoint (scene units). */
    void OffsetSelf(const QPointF &APoint);
    /** The points in the adjuster's (page content) coordinates. */
    QPointF ControlPoint() const { return FControlPoint; }
    QPointF StartPoint() const { return FStartPoint; }
    QPointF EndPoint() const { return FEndPoint; }
    TDragType DragType() const { return FDragType; }
    bool IsControlPointHot() const { return FIsControlPointHot; }
    bool IsStartPointHot() const { return FIsStartPointHot; }
    bool IsEndPointHot() const { return FIsEndPointHot; }

    /** 7 screen pixels in adjuster units. */
    double GetHandleRadius() const;
    /** The press squares (half side GetHandleRadius) around the three points. */
    QRectF GetControlPointRect() const { return HandleRect(FControlPoint); }
    QRectF GetStartPointRect() const { return HandleRect(FStartPoint); }
    QRectF GetEndPointRect() const { return HandleRect(FEndPoint); }

    /** Lines a moved end point up with the other one when it comes within 10 units on an axis (never both). */
    static QPointF SnapPointToOther(const QPointF &AOther, const QPointF &AMouse);

    /** The component menu (a press on the arrow) and the page menu (elsewhere); not owned. */
    void SetComPopupMenu(QMenu *AMenu) { FComPopupMenu = AMenu; }
    void SetPagePopupMenu(QMenu *AMenu) { FPagePopupMenu = AMenu; }
    QMenu *ComPopupMenu() const { return FComPopupMenu; }
    QMenu *PagePopupMenu() const { return FPagePopupMenu; }
    /** Pops a menu up at a screen point. */
    void ShowComPopupMenu(const QPoint &AScreenPos);
    void ShowPagePopupMenu(const QPoint &AScreenPos);

    /** A press that missed the handles and the arrow (Missed is not used here). */
    std::function<void(QObject *Sender, TMouseButton AButton, TShiftState AShift, float X, float Y, bool &Missed)>
        NotSelfAreaMouseDown;

    /** The scene's input dispatcher hands presses to it first while it is shown. */
    void AttachTo(TZorvInputDispatcher *ADispatcher);

    // --- IZorvMouseTarget (scene coordinates) --------------------------------
    bool TargetHitTest(const QPointF &AScenePos) const override;
    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    QRectF HandleRect(const QPointF &APoint) const;
    QRectF HoverRect(const QPointF &APoint) const;
    bool OnArrowAt(const QPointF &AScenePos) const;
    void DoAdjusterDblClick();
    void MoveDraggedPoint(const QPointF &APoint);
    void PointsChanged();
    QPoint ToScreen(const QPointF &APos) const;

    TZorvPageWorker *FPageWorker;
    QPointer<TZorvInputDispatcher> FDispatcher;
    QPointer<TZorvComponent> FArrow;
    QMetaObject::Connection FArrowGone;
    std::function<void()> FOnChanging, FOnChanged;
    QPointF FControlPoint, FStartPoint, FEndPoint;
    TDragType FDragType = DgNone;
    bool FIsControlPointHot = false, FIsStartPointHot = false, FIsEndPointHot = false;
    bool FIsControlPointVisible = true;
    QRectF FArrowRect;
    QRectF FBounds;
    QPointF FMousePoint;
    QPointer<QMenu> FComPopupMenu, FPagePopupMenu;
};
