/*
 * Turns a drag on one edge of a strip into a new gap. Init stores the gaps, which UpdateRect needs
 * to place and size the strip; the mode it sets then steers the hit test, the painting and the
 * release. During the drag the strip's size is the working value, and MouseUp copies it back into
 * the stored gap before reporting it.
 */
#include "editor/UZorvGaper.h"

#include <QPainter>

TGaper::TGaper(QGraphicsItem *AFrame, std::function<QSizeF()> AFrameSize)
    : QGraphicsObject(AFrame), FFrameSize(std::move(AFrameSize))
{
    FMinSize = QSizeF(0, 0);
    FRestrictSize = true;
    FRestrictSizeWithParentControl = true;
    // The scene delivers no presses to this item; the drag comes in through calls to MouseDown,
    // MouseMove and MouseUp.
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

void TGaper::Init(double AHoriGap, double AVertGap)
{
    FHoriGap = AHoriGap;
    FVertGap = AVertGap;
    FMode = gmNone;
}

void TGaper::SetControlSize(QPointF ASize)
{
    // Must come before FSize changes, because boundingRect is computed from it and the scene has
    // to drop the old area first.
    prepareGeometryChange();
    FSize = QSizeF(ASize.x(), ASize.y());
    update();
}

void TGaper::UpdateRect(TGaperMode AMode, double APosValue)
{
    FMode = AMode;
    const QSizeF F = ParentSize();
    switch (AMode)
    {
    case gmHori:
        // The strip ends at APosValue: with a gap of 20 and a position of 120 it covers x from 100
        // to 120 over the full frame height.
        setPos(APosValue - FHoriGap, 0);
        SetControlSize(QPointF(FHoriGap, F.height()));
        break;
    case gmVert:
        setPos(0, APosValue - FVertGap);
        SetControlSize(QPointF(F.width(), FVertGap));
        break;
    default:
        setPos(0, 0);
        SetControlSize(QPointF(0, 0));
    }
}

bool TGaper::HitSizeGrip()
{
    const double G = GetGripSize2();
    const QPointF P = FMouseDownPos;
    if (FMode == gmHori)
    {
        // With width 20 and G 4, x from -4 to 4 takes the left edge and 16 to 24 the right. A
        // strip of zero width offers only the right edge, so a closed gap can still be pulled
        // open.
        if (std::abs(P.x()) <= G && FSize.width() > 0)
            return FCanSize_L = true;
        if (std::abs(P.x() - FSize.width()) <= G)
            return FCanSize_R = true;
    }
    else if (FMode == gmVert)
    {
        if (std::abs(P.y()) <= G && FSize.height() > 0)
            return FCanSize_T = true;
        if (std::abs(P.y() - FSize.height()) <= G)
            return FCanSize_B = true;
    }
    return false;
}

void TGaper::MouseDown(QPointF APos)
{
    // Stored first, since HitSizeGrip reads FMouseDownPos.
    FMouseDownPos = FOldMouseDownPos = APos;
    FSizing = HitSizeGrip();
}

void TGaper::MouseMove(TShiftState AShift, QPointF APos)
{
    if (!AShift.testFlag(ssLeft) || !IsSizingByGrip())
        return;
    DoSizing(APos, true);
    update();
}

void TGaper::MouseUp()
{
    ClearSizingGrips();
    FSizing = false;
    HideSelf();
    TComSizeModes Mode;
    if (FMode == gmHori)
    {
        FHoriGap = FSize.width();
        Mode.Include(SmHori);
    }
    else if (FMode == gmVert)
    {
        FVertGap = FSize.height();
        Mode.Include(SmVert);
    }
    else
        return;
    // Runs on a release without movement too, then with the unchanged gap. Mode tells which value
    // counts; the other is just 0.
    if (OnGapChange)
        OnGapChange(Mode, FMode == gmHori ? FHoriGap : 0, FMode == gmVert ? FVertGap : 0);
}

void TGaper::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (FMode == gmNone)
        return;
    const QRectF R(QPointF(0, 0), FSize);
    APainter->fillRect(R, QColor::fromRgba(0x20FF0000));
    APainter->setPen(QPen(QColor::fromRgba(0xFFFF0000), 1));
    // Half a pixel inside the edge keeps the one-pixel line within boundingRect: at width 20 it
    // covers 19 to 20.
    if (FMode == gmHori)
        APainter->drawLine(QPointF(R.right() - 0.5, R.top()), QPointF(R.right() - 0.5, R.bottom()));
    else
        APainter->drawLine(QPointF(R.left(), R.bottom() - 0.5), QPointF(R.right(), R.bottom() - 0.5));
}
