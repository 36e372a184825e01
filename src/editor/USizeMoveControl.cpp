/*
 * Works out a control's new position and size while one of its eight grips is dragged. DoSizing
 * turns the grip flags into edge or corner steps; each step reads the current geometry, has the
 * Calc methods apply the minimum size and the restricting rectangle, and writes the result through
 * ApplySizing. For the left and top sides a mouse point counts as a distance from FMouseDownPos
 * and another point as a plain offset, while for the right and bottom sides the point itself is
 * the new width or height.
 */
#include "editor/USizeMoveControl.h"

#include <algorithm>

void TSizeMoveControl::DoSizing(QPointF Point, bool IsMousePoint)
{
    if (FCanSize_LT)
        SizeByCorner(true, true, Point, IsMousePoint);
    if (FCanSize_LB)
        SizeByCorner(true, false, Point, IsMousePoint);
    if (FCanSize_RT)
        SizeByCorner(false, true, Point, IsMousePoint);
    if (FCanSize_RB)
        SizeByCorner(false, false, Point, IsMousePoint);
    if (FCanSize_L)
        SizeByEdge(0, Point, IsMousePoint);
    if (FCanSize_R)
        SizeByEdge(2, Point, IsMousePoint);
    if (FCanSize_T)
        SizeByEdge(1, Point, IsMousePoint);
    if (FCanSize_B)
        SizeByEdge(3, Point, IsMousePoint);
}

// Moves the left edge while the right one stays. With X 100, W 50, the mouse pressed at 4 and now
// at -6, Left is 90 and Width 60, so the right edge remains at 150.
TSizeMoveControl::TSpan TSizeMoveControl::CalcLeftSizing(QPointF Point, bool IsMousePoint) const
{
    const double X = ControlPosition().x(), W = ControlSize().width();
    double Left = IsMousePoint ? X + (Point.x() - FMouseDownPos.x()) : X + Point.x();
    double Width = IsMousePoint ? W + (FMouseDownPos.x() - Point.x()) : W - Point.x();
    const QRectF R = GetRestrictRect();
    if (FRestrictSize && R.left() > Left)
    {
        // Stops at the limit and grows only by the room available: with X 100, W 50 and a limit of
        // 95 the width becomes 55. A control not to the right of the limit keeps its width.
        Left = R.left();
        Width = X > R.left() ? W + (X - R.left()) : W;
    }
    else
    {
        // Both values are held together. With X 100, W 50 and a minimum of 20, a Left of 140 falls
        // back to 130 and the width rises to 20, so the right edge stays at 150.
        Left = std::min(Left, X + W - FMinSize.width());
        Width = std::max(Width, FMinSize.width());
    }
    return {Left, Width};
}

// The vertical twin of CalcLeftSizing: the bottom edge stays while the top one moves.
TSizeMoveControl::TSpan TSizeMoveControl::CalcTopSizing(QPointF Point, bool IsMousePoint) const
{
    const double Y = ControlPosition().y(), H = ControlSize().height();
    double Top = IsMousePoint ? Y + (Point.y() - FMouseDownPos.y()) : Y + Point.y();
    double Height = IsMousePoint ? H + (FMouseDownPos.y() - Point.y()) : H - Point.y();
    const QRectF R = GetRestrictRect();
    if (FRestrictSize && R.top() > Top)
    {
        Top = R.top();
        Height = Y > R.top() ? H + (Y - R.top()) : H;
    }
    else
    {
        Top = std::min(Top, Y + H - FMinSize.height());
        Height = std::max(Height, FMinSize.height());
    }
    return {Top, Height};
}

// Point.x() is the width measured from the control's left edge. The limit applies to mouse points
// only: at x 100 with a right limit of 300, a point at 250 gives 200.
double TSizeMoveControl::CalcRightSizing(QPointF Point, bool IsMousePoint) const
{
    if (Point.x() < FMinSize.width())
        return FMinSize.width();
    if (IsMousePoint && FRestrictSize)
        return std::min(Point.x(), GetRestrictRect().right() - ControlPosition().x());
    return Point.x();
}

double TSizeMoveControl::CalcBottomSizing(QPointF Point, bool IsMousePoint) const
{
    if (Point.y() < FMinSize.height())
        return FMinSize.height();
    if (IsMousePoint && FRestrictSize)
        return std::min(Point.y(), GetRestrictRect().bottom() - ControlPosition().y());
    return Point.y();
}

void TSizeMoveControl::SizeByEdge(int Edge, QPointF Point, bool IsMousePoint)
{
    QPointF Pos = ControlPosition();
    QSizeF Size = ControlSize();
    switch (Edge)
    {
    case 0:
    {
        const TSpan S = CalcLeftSizing(Point, IsMousePoint);
        Pos.setX(S.Pos);
        Size.setWidth(S.Size);
        break;
    }
    case 1:
    {
        const TSpan S = CalcTopSizing(Point, IsMousePoint);
        Pos.setY(S.Pos);
        Size.setHeight(S.Size);
        break;
    }
    case 2: Size.setWidth(CalcRightSizing(Point, IsMousePoint)); break;
    default: Size.setHeight(CalcBottomSizing(Point, IsMousePoint)); break;
    }
    ApplySizing(Pos, Size);
    FOldMouseDownPos = Point;
}

void TSizeMoveControl::SizeByCorner(bool Left, bool Top, QPointF Point, bool IsMousePoint)
{
    QPointF Pos = ControlPosition();
    QSizeF Size = ControlSize();
    if (Left)
    {
        const TSpan S = CalcLeftSizing(Point, IsMousePoint);
        Pos.setX(S.Pos);
        Size.setWidth(S.Size);
    }
    else
        Size.setWidth(CalcRightSizing(Point, IsMousePoint));
    if (Top)
    {
        const TSpan S = CalcTopSizing(Point, IsMousePoint);
        Pos.setY(S.Pos);
        Size.setHeight(S.Size);
    }
    else
        Size.setHeight(CalcBottomSizing(Point, IsMousePoint));
    if (IsProportionalSizing())
    {
        // The corner opposite the dragged one stays where it is.
        const QSizeF Fit = FitToRatio(Size);
        // FitToRatio only enlarges, so this difference is zero or negative and moves the corner
        // outwards. A size of 60 by 20 fitted to ratio 2 becomes 60 by 30, and a top grip then
        // moves Y up by 10.
        if (Left)
            Pos.rx() += Size.width() - Fit.width();
        if (Top)
            Pos.ry() += Size.height() - Fit.height();
        Size = Fit;
    }
    ApplySizing(Pos, Size);
    FOldMouseDownPos = Point;
}

void TSizeMoveControl::ApplySizing(QPointF Position, QSizeF Size)
{
    // Raised before the setters run and left raised here.
    FSizing = true;
    SetControlSize(QPointF(Size.width(), Size.height()));
    SetControlPosition(Position);
}

QSizeF TSizeMoveControl::FitToRatio(QSizeF Size) const
{
    // Without a ratio (none recorded, or a flat frame) there is nothing to keep.
    if (FRatio <= 0 || Size.height() <= 0)
        return Size;
    // FRatio is width divided by height. The side that is too short grows and neither shrinks, so
    // a minimum size already applied still holds.
    if (Size.width() / Size.height() > FRatio)
        return QSizeF(Size.width(), Size.width() / FRatio);
    return QSizeF(Size.height() * FRatio, Size.height());
}

QRectF TSizeMoveControl::GetRestrictRect() const
{
    if (FRestrictSizeWithParentControl)
    {
        const QSizeF P = ParentSize();
        return QRectF(0, 0, P.width(), P.height());
    }
    return FRestrictSizeRect;
}

void TSizeMoveControl::InflateGripRect(QRectF& Rect) const
{
    const QSizeF S = ControlSize();
    // The margin is what the shorter side leaves beyond six times GetGripSize2(), kept within 0 to
    // 3. If that is 3, a 40 by 20 control gives 2, and one with a shorter side of 18 or less gives
    // 0.
    double A = std::min(S.width(), S.height()) - 6 * GetGripSize2();
    if (A > 3)
        A = 3;
    if (A < 0)
        A = 0;
    Rect.adjust(-A, -A, A, A);
}

bool TSizeMoveControl::IsSizingByGrip() const
{
    return FCanSize_LT || FCanSize_LB || FCanSize_RT || FCanSize_RB || FCanSize_L || FCanSize_B || FCanSize_R ||
           FCanSize_T;
}

// Answers false in every case, which is also what IsSizingByGrip gives once the flags are cleared.
bool TSizeMoveControl::ClearSizingGrips()
{
    FCanSize_LT = FCanSize_LB = FCanSize_RT = FCanSize_RB = false;
    FCanSize_L = FCanSize_B = FCanSize_R = FCanSize_T = false;
    return false;
}
