// The marquee (rubber-band) layer of the canvas: shown by a left press on
// empty canvas, it draws the marquee while dragged, flags the active group's
// children the marquee takes in, and selects them on release.
#pragma once

#include "platform/ZvInput.h"

#include <QGraphicsObject>

class TZorvPageWorker;
class TZorvComponent;

class TZorvTopLayer : public QGraphicsObject
{
    Q_OBJECT
public:
    /** The layer lies over the page content; points are in content coordinates. */
    TZorvTopLayer(TZorvPageWorker *AWorker, QGraphicsItem *AParent);

    void MouseDown(TMouseButton AButton, TShiftState AShift, QPointF APos);
    void MouseMove(TShiftState AShift, QPointF APos);
    void MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos);

    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    /** The marquee in the active group's coordinates. */
    QRectF GetSelContentRect() const;
    bool IsComInSelScope(TZorvComponent *ACom, const QRectF &AContentRect, bool IsAltDown) const;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    void UpdateSelRect(bool IsAltDown, QPointF APos);

    TZorvPageWorker *FPageWorker;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QPointF FMousePt;
};
