/*
 * Pure calculations for moving a frame, stepping a text size and auto-scrolling, with no state
 * kept between calls. For scrolling, CalcAutoScrollDirections first picks the axes and the sense,
 * and AutoScrollTick then applies that answer step by step.
 */
#include "editor/UCanvasKeys.h"

#include <algorithm>

namespace
{
constexpr double EdgeZone = 40;
constexpr double TickStep = 10;
constexpr double FarEdge = 6000;
constexpr int MaxTextSize = 72;
constexpr int MinTextSize = 8;
}  // namespace

double NudgeFramePos(double Pos, double Delta, double Min, double Max)
{
    return std::min(std::max(Pos + Delta, Min), Max);
}

int NextTextSize(int Size, bool Increase)
{
    // Only the bound in the direction of the step is tested: 72 stays 72 going up, while 100 stays
    // 100 going up but becomes 99 going down.
    if (Increase)
        return Size + 1 <= MaxTextSize ? Size + 1 : Size;
    return Size - 1 >= MinTextSize ? Size - 1 : Size;
}

TAutoScrollDirections CalcAutoScrollDirections(bool IsBlank, bool IsWeb, bool IsGroupInEdit, const QRectF& Frame,
                                               QSizeF WorkerSize, QPointF Q, QSizeF Client)
{
    TAutoScrollDirections D;
    if (IsGroupInEdit || !(IsBlank || IsWeb))
        return D;
    if (Frame.bottom() < WorkerSize.height() - EdgeZone && Client.height() < Q.y() + EdgeZone)
        D.Vert = true, D.IsForward = true;
    if (Frame.top() > EdgeZone && Q.y() < EdgeZone)
        D.Vert = true, D.IsForward = false;
    if (IsBlank)
    {
        if (Frame.right() < WorkerSize.width() - EdgeZone && Client.width() < Q.x() + EdgeZone)
            D.Hori = true, D.IsForward = true;
        if (Frame.left() > EdgeZone && Q.x() < EdgeZone)
            D.Hori = true, D.IsForward = false;
    }
    return D;
}

bool AutoScrollTick(const TAutoScrollDirections& D, QRectF& Frame, QPointF& ScrollBy)
{
    ScrollBy = QPointF();
    // The frame is tested before it moves, so a left of 5 may still become -5, and the next tick
    // then returns false.
    if (Frame.left() <= 0 || Frame.top() <= 0 || Frame.right() >= FarEdge || Frame.bottom() >= FarEdge)
        return false;
    const double Step = D.IsForward ? TickStep : -TickStep;
    if (D.Hori)
    {
        Frame.translate(Step, 0);
        // The view's offset is opposite to the frame's: a forward tick moves the frame by 10 and
        // gives -10 here.
        ScrollBy.rx() -= Step;
    }
    if (D.Vert)
    {
        Frame.translate(0, Step);
        ScrollBy.ry() -= Step;
    }
    return D.Any();
}
