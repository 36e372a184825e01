// The gap handle of a selected repeater: a strip over one column or row gap
// that the designer drags to change the repeater's gap. It lives on the
// selection frame, is shown only during its own drag, and reports the new
// gap on release.
#pragma once

#include "editor/USizeMoveControl.h"
#include "components/UZorvComBase.h"

#include <QGraphicsObject>

#include <functional>

enum TGaperMode { gmNone, gmHori, gmVert };

class TGaper : public QGraphicsObject, public TSizeMoveControl
{
    Q_OBJECT
public:
    /** AFrameSize: the size of the frame that carries the handle. */
    TGaper(QGraphicsItem *AFrame, std::function<QSizeF()> AFrameSize);

    /** Stores the repeater's gaps; no mode. */
    void Init(double AHoriGap, double AVertGap);
    /** gmHori: the column gap ending at APosValue; gmVert: the row gap; gmNone: nothing. */
    void UpdateRect(TGaperMode AMode, double APosValue);
    TGaperMode Mode() const { return FMode; }
    double HoriGap() const { return FHoriGap; }
    double VertGap() const { return FVertGap; }
    void ShowSelf() { setVisible(true); }
    void HideSelf() { setVisible(false); }

    // The handle's own drag, in its local coordinates.
    void MouseDown(QPointF APos);
    void MouseMove(TShiftState AShift, QPointF APos);
    void MouseUp();

    /** Fired on release with [SmHori] and (gap, 0) or [SmVert] and (0, gap). */
    std::function<void(TComSizeModes AMode, double AHoriGap, double AVertGap)> OnGapChange;

    // TSizeMoveControl
    QPointF ControlPosition() const override { return pos(); }
    QSizeF ControlSize() const override { return FSize; }
    void SetControlPosition(QPointF APos) override { setPos(APos); }
    QSizeF ParentSize() const override { return FFrameSize ? FFrameSize() : QSizeF(); }
    void SetControlSize(QPointF ASize) override;
    double GetGripSize2() const override { return FGripSize; }
    bool HitSizeGrip() override;
    void UpdateHotGrip(QPointF) override {}

    // QGraphicsItem
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    std::function<QSizeF()> FFrameSize;
    QSizeF FSize;
    TGaperMode FMode = gmNone;
    double FHoriGap = 0, FVertGap = 0;
};
