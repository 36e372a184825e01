#include "UCurveAdjuster.h"

#include "UZorvPageWorker.h"

#include <components/UZorvComArrow.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>

#include <QGraphicsScene>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr quint32 kSelectionColor = 0xFF41C7D6;
constexpr quint32 kGuideColor = 0x4041C7D6;
constexpr quint32 kHotColor = 0xFFFF0000;
// Above the selection frame (1e6) and below the marquee layer (2e6).
constexpr qreal kAdjusterZ = 1.5e6;

TZorvArrowBase *AsArrow(TZorvComponent *ACom)
{
    return qobject_cast<TZorvArrowBase *>(ACom);
}

} // namespace

TCurvedLineAdujster::TCurvedLineAdujster(TZorvPageWorker *AWorker, QGraphicsItem *AParent)
    : QGraphicsObject(AParent), FPageWorker(AWorker)
{
    setZValue(kAdjusterZ);
    // Presses come through the dispatcher, never straight from the scene.
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

TCurvedLineAdujster::~TCurvedLineAdujster()
{
    disconnect(FArrowGone);
    if (FDispatcher)
        FDispatcher->FrontOverlays.removeAll(this);
}

void TCurvedLineAdujster::AttachTo(TZorvInputDispatcher *ADispatcher)
{
    FDispatcher = ADispatcher;
    if (ADispatcher && !ADispatcher->FrontOverlays.contains(this))
        ADispatcher->FrontOverlays.append(this);
}

void TCurvedLineAdujster::SetArrow(TZorvComponent *AArrow)
{
    if (AArrow == FArrow)
        return;
    disconnect(FArrowGone);
    FArrow = AArrow;
    FDragType = DgNone;
    // An arrow deleted by its group (or by a page clear) takes the adjuster away with it.
    if (AArrow)
        FArrowGone = connect(AArrow, &QObject::destroyed, this, [this] { CloseSelf(); });
}

// ---- points -------------------------------------------------------------------

void TCurvedLineAdujster::SetControlAbsolutePoint(const QPointF &APoint)
{
    FControlPoint = mapFromScene(APoint);
    PointsChanged();
}

void TCurvedLineAdujster::SetStartAbsolutePoint(const QPointF &APoint)
{
    FStartPoint = mapFromScene(APoint);
    PointsChanged();
}

void TCurvedLineAdujster::SetEndAbsolutePoint(const QPointF &APoint)
{
    FEndPoint = mapFromScene(APoint);
    PointsChanged();
}

void TCurvedLineAdujster::PointsChanged()
{
    prepareGeometryChange();
    update();
}

void TCurvedLineAdujster::SetControlPointVisible(bool AValue)
{
    if (FIsControlPointVisible == AValue)
        return;
    FIsControlPointVisible = AValue;
    update();
}

void TCurvedLineAdujster::OffsetSelf(const QPointF &APoint)
{
    SetControlAbsolutePoint(ControlAbsolutePoint() + APoint);
    SetStartAbsolutePoint(StartAbsolutePoint() + APoint);
    SetEndAbsolutePoint(EndAbsolutePoint() + APoint);
}

// ---- showing ------------------------------------------------------------------

void TCurvedLineAdujster::ShowSelf()
{
    if (FPageWorker && FPageWorker->IsPreview())
        return;
    prepareGeometryChange();
    FBounds = FPageWorker ? FPageWorker->GetActualVisualWorkContentRect() : QRectF();
    setVisible(true);
    update();
}

void TCurvedLineAdujster::CloseSelf()
{
    FDragType = DgNone;
    FIsControlPointHot = FIsStartPointHot = FIsEndPointHot = false;
    setVisible(false);
}

// ---- geometry -----------------------------------------------------------------

double TCurvedLineAdujster::GetHandleRadius() const
{
    const double zoom = FPageWorker ? FPageWorker->ScaleValue() : 1.0;
    return 7.0 / (zoom > 0 ? zoom : 1.0);
}

QRectF TCurvedLineAdujster::HandleRect(const QPointF &APoint) const
{
    const double r = GetHandleRadius();
    return QRectF(APoint.x() - r, APoint.y() - r, 2 * r, 2 * r);
}

QRectF TCurvedLineAdujster::HoverRect(const QPointF &APoint) const
{
    const double zoom = FPageWorker ? FPageWorker->ScaleValue() : 1.0;
    const double g = 2.0 / (zoom > 0 ? zoom : 1.0);
    return HandleRect(APoint).adjusted(-g, -g, g, g);
}

QPointF TCurvedLineAdujster::SnapPointToOther(const QPointF &AOther, const QPointF &AMouse)
{
    QPointF p = AMouse;
    if (std::abs(AMouse.x() - AOther.x()) < 10 && AMouse.y() != AOther.y())
        p.setX(AOther.x());
    if (std::abs(AMouse.y() - AOther.y()) < 10 && AOther.x() != p.x())
        p.setY(AOther.y());
    return p;
}

QRectF TCurvedLineAdujster::boundingRect() const
{
    // The visible page it was laid over, and wherever the handles are (they may be scrolled out of it).
    QRectF r = HoverRect(FStartPoint) | HoverRect(FEndPoint) | HoverRect(FControlPoint);
    return FBounds.isEmpty() ? r : (r | FBounds);
}

bool TCurvedLineAdujster::OnArrowAt(const QPointF &AScenePos) const
{
    TZorvComponent *a = FArrow.data();
    return a && a->PointInSelectionArea(a->mapFromScene(AScenePos));
}

// ---- mouse --------------------------------------------------------------------

bool TCurvedLineAdujster::TargetHitTest(const QPointF &) const
{
    // Laid over the whole visible page: every press is its own while it is shown.
    return isVisible() && FArrow;
}

void TCurvedLineAdujster::TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    const QPointF p = mapFromScene(AScenePos);
    FMousePoint = p;
    const bool onArrow = OnArrowAt(AScenePos);
    if (AShift.testFlag(ssDouble)) {
        if (onArrow) {
            DoAdjusterDblClick();
            return;
        }
    }
    if (FIsControlPointVisible && GetControlPointRect().contains(p))
        FDragType = DgControlPoint;
    else if (GetStartPointRect().contains(p))
        FDragType = DgStartPoint;
    else if (GetEndPointRect().contains(p))
        FDragType = DgEndPoint;
    else
        FDragType = DgNone;
    // Under the team lock a handle is not dragged: the press goes on as one off the handles.
    if (FDragType != DgNone && FPageWorker && !FPageWorker->CheckCanEdit("adjusting a curve"))
        FDragType = DgNone;
    if (FDragType != DgNone) {
        // The dispatcher gave us the capture with the press: moves and the release come here.
        update();
        return;
    }
    TZorvInputDispatcher *d = FDispatcher.data();
    QPointer<TZorvComponent> arrow = FArrow;
    if (onArrow) {
        if (d)
            d->HandPress(arrow.data(), AButton, AShift, AScenePos);
        return;
    }
    CloseSelf();
    // The topmost component of the active group at the point, locked ones skipped.
    TZorvComponent *target = nullptr;
    if (TZorvGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr) {
        for (int i = group->ItemCount() - 1; i >= 0; --i) {
            TZorvComponent *c = group->Items().at(i);
            if (c->Locked() || !c->isVisible())
                continue;
            if (c->LocalRect().contains(c->mapFromScene(AScenePos))) {
                target = c;
                break;
            }
        }
    }
    if (!target) {
        TZorvGroupBase *parent = arrow ? arrow->ParentGroup() : nullptr;
        if (d) {
            // The page root's presses are the page worker's (marquee); an edited group takes its own.
            if (parent && !parent->IsPageRoot())
                d->HandPress(parent, AButton, AShift, AScenePos);
            else if (d->Background)
                d->HandPress(d->Background, AButton, AShift, AScenePos);
            else
                d->ReleaseCapture();
        }
        if (AButton == mbRight)
            ShowPagePopupMenu(ToScreen(FMousePoint));
    } else if (d) {
        // Inside the arrow's box but off its curve, the arrow hands the press on itself (marquee, or what lies below).
        d->HandPress(target, AButton, AShift, AScenePos);
    }
    if (NotSelfAreaMouseDown) {
        bool missed = false;
        NotSelfAreaMouseDown(this, AButton, AShift, float(p.x()), float(p.y()), missed);
    }
}

void TCurvedLineAdujster::MoveDraggedPoint(const QPointF &APoint)
{
    switch (FDragType) {
    case DgControlPoint:
        FControlPoint = APoint;
        break;
    case DgStartPoint:
        FStartPoint = APoint;
        break;
    case DgEndPoint:
        FEndPoint = APoint;
        break;
    case DgNone:
        break;
    }
}

void TCurvedLineAdujster::TargetMouseMove(TShiftState, const QPointF &AScenePos)
{
    const QPointF p = mapFromScene(AScenePos);
    const bool controlHot = FIsControlPointVisible && HoverRect(FControlPoint).contains(p);
    const bool startHot = HoverRect(FStartPoint).contains(p);
    const bool endHot = HoverRect(FEndPoint).contains(p);
    // The adjuster covers the whole visible page: a plain hover repaints only when a handle lights up or goes dark.
    if (FDragType == DgNone && controlHot == FIsControlPointHot && startHot == FIsStartPointHot &&
        endHot == FIsEndPointHot)
        return;
    FIsControlPointHot = controlHot;
    FIsStartPointHot = startHot;
    FIsEndPointHot = endHot;
    if (FDragType != DgNone) {
        prepareGeometryChange();
        auto *arrow = AsArrow(FArrow.data());
        if (arrow && arrow->IsCurved()) {
            // A straight line shows no control point, so only its ends are dragged.
            if (FDragType == DgStartPoint)
                FStartPoint = SnapPointToOther(FEndPoint, p);
            else if (FDragType == DgEndPoint)
                FEndPoint = SnapPointToOther(FStartPoint, p);
            // A straight line keeps its control point in the middle.
            FControlPoint = QPointF(std::min(FStartPoint.x(), FEndPoint.x()) + std::abs(FEndPoint.x() - FStartPoint.x()) / 2,
                                    std::min(FStartPoint.y(), FEndPoint.y()) + std::abs(FEndPoint.y() - FStartPoint.y()) / 2);
        } else {
            MoveDraggedPoint(p);
        }
        if (FOnChanging)
            FOnChanging();
        if (FPageWorker)
            FPageWorker->ContentChanged(CcComProperyChanged);
        // The components under the pointer show their hover while a handle is dragged.
        if (TZorvGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr) {
            for (TZorvComponent *c : group->Items()) {
                const QPointF local = c->mapFromScene(AScenePos);
                const bool over = !c->Locked() && c->LocalRect().adjusted(-8, -8, 8, 8).contains(local) &&
                                  c->PointInSelectionArea(local);
                if (c->IsHovered() != over)
                    c->SetIsHovered(over);
            }
        }
    }
    update();
}

void TCurvedLineAdujster::TargetMouseUp(TMouseButton, TShiftState, const QPointF &)
{
    if (FDragType == DgNone)
        return;
    FDragType = DgNone;
    update();
    if (FOnChanged)
        FOnChanged();
}

void TCurvedLineAdujster::DoAdjusterDblClick()
{
    // The frame's double click: the component's own action on the selected arrow.
    if (TZorvComponent *a = FArrow.data()) {
        const QPointF local = a->mapFromItem(this, FMousePoint);
        a->DoDoubleClickAfterSelected(float(local.x()), float(local.y()));
    }
}

// ---- menus --------------------------------------------------------------------

QPoint TCurvedLineAdujster::ToScreen(const QPointF &APos) const
{
    if (!FPageWorker)
        return APos.toPoint();
    const QPoint inView = FPageWorker->mapFromScene(mapToScene(APos));
    return FPageWorker->viewport()->mapToGlobal(inView);
}

void TCurvedLineAdujster::ShowPopupMenu(const QPointF &APos)
{
    if (OnArrowAt(mapToScene(APos)))
        ShowComPopupMenu(ToScreen(APos));
    else
        ShowPagePopupMenu(ToScreen(APos));
}

void TCurvedLineAdujster::ShowComPopupMenu(const QPoint &AScreenPos)
{
    if (FComPopupMenu)
        FComPopupMenu->popup(AScreenPos);
}

void TCurvedLineAdujster::ShowPagePopupMenu(const QPoint &AScreenPos)
{
    if (FPagePopupMenu)
        FPagePopupMenu->popup(AScreenPos);
}

// ---- painting -----------------------------------------------------------------

void TCurvedLineAdujster::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FArrow)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    const double zoom = FPageWorker ? FPageWorker->ScaleValue() : 1.0;
    const double thin = 1.0 / (zoom > 0 ? zoom : 1.0);
    const double r = GetHandleRadius();
    // Guide lines from the control point to both ends.
    c.setPen(QPen(QColor::fromRgba(FDragType == DgControlPoint ? kSelectionColor : kGuideColor), thin, Qt::SolidLine));
    c.drawLine(FControlPoint, FStartPoint);
    c.drawLine(FControlPoint, FEndPoint);
    // The drawn handles are the press squares shrunk by half the radius.
    auto drawn = [&](const QPointF &P) { return HandleRect(P).adjusted(r / 2, r / 2, -r / 2, -r / 2); };
    if (FIsControlPointVisible) {
        QRectF sq = drawn(FControlPoint);
        if (zoom == 1.0)
            sq.adjust(0.5, 0.5, -0.5, -0.5);
        const QColor col = QColor::fromRgba(FIsControlPointHot ? kHotColor : kSelectionColor);
        c.setPen(QPen(col, thin));
        c.setBrush(col);
        c.drawRect(sq);
    }
    auto endPoint = [&](const QPointF &P, bool AHot) {
        c.setPen(QPen(Qt::black, thin));
        c.setBrush(QColor::fromRgba(AHot ? kHotColor : kSelectionColor));
        c.drawEllipse(drawn(P));
    };
    endPoint(FStartPoint, FIsStartPointHot);
    endPoint(FEndPoint, FIsEndPointHot);
    c.restore();
}
