// The marquee (rubber-band) layer of the canvas: shown by a left press on
// empty canvas, it draws the marquee while dragged, flags the active group's
// children the marquee takes in, and selects them on release.
#pragma once

#include "components/UZorvComInput.h"
#include "platform/ZvInput.h"

#include <QGraphicsObject>

class TZorvPageWorker;
class TZorvComponent;

class TZorvTopLayer : public QGraphicsObject, public IZorvMouseTarget
{
    Q_OBJECT
public:
    /** The layer lies over the page content; points are in content coordinates. */
    TZorvTopLayer(TZorvPageWorker *AWorker, QGraphicsItem *AParent);

    void MouseDown(TMouseButton AButton, TShiftState AShift, QPointF APos);
    void MouseMove(TShiftState AShift, QPointF APos);
    void MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos);

    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseDown(AButton, AShift, mapFromScene(AScenePos));
    }
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseMove(AShift, mapFromScene(AScenePos));
    }
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseUp(AButton, AShift, mapFromScene(AScenePos));
    }

    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    /** The marquee in the active group's coordinates. */
    QRectF GetSelContentRect() const;
    bool IsComInSelScope(TZorvComponent *ACom, const QRectF &AContentRect, bool IsAltDown) const;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    void UpdateSelRect(bool IsAltDown, QPointF APos);
    void RepaintSelRectChange(const QRectF &AOld, const QRectF &ANew);

    TZorvPageWorker *FPageWorker;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QPointF FMousePt;
};

class TZorvSelectFrame;

/**
 * A press on the canvas outside every component: on the selection frame's
 * grips it goes to the frame, otherwise the selection is cleared and the
 * marquee layer takes it.
 */
class TZorvCanvasBackground : public IZorvMouseTarget
{
public:
    TZorvCanvasBackground(TZorvPageWorker *AWorker, TZorvSelectFrame *AFrame, TZorvTopLayer *ALayer)
        : FPageWorker(AWorker), FFrame(AFrame), FLayer(ALayer)
    {
    }
    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseMove(TShiftState, const QPointF &) override {}
    void TargetMouseUp(TMouseButton, TShiftState, const QPointF &) override {}

private:
    TZorvPageWorker *FPageWorker;
    TZorvSelectFrame *FFrame;
    TZorvTopLayer *FLayer;
};
