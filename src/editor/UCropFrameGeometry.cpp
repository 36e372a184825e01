/*
 * Computes the crop tool's rectangles and points from plain values, with no state kept between
 * calls. A handle drag limits the pointer, moves the edges, flips or squares the result, and ends
 * in ClampCropRect, which rounds through RoundCropRect. The handle numbering of CropHandleRects is
 * shared by DragCropHandle and by TCropFrame's cursors and drag states, so its order has to change
 * in all of them together.
 */
#include "UCropFrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

double R(double AValue)
{
    return std::nearbyint(AValue);
}

const double HandleSize = 12;
const double InfoBoxW = 90, InfoBoxH = 40;

} // namespace

QRectF RoundCropRect(const QRectF &ARect)
{
    // Width and height are rounded on their own, not the right and bottom edges: left 10.4 and
    // width 20.4 give 10 and 20, so the right edge is 30 although 30.8 would round to 31.
    return QRectF(R(ARect.left()), R(ARect.top()), R(ARect.width()), R(ARect.height()));
}

QList<QRectF> CropHandleRects(const QRectF &ACrop)
{
    const double l = ACrop.left(), t = ACrop.top(), r = ACrop.right(), b = ACrop.bottom();
    // The offset to the middle is rounded, halves to even: a width of 25 puts it 12 pixels from
    // the left.
    const double mx = l + R(ACrop.width() / 2), my = t + R(ACrop.height() / 2);
    const QPointF centres[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    QList<QRectF> list;
    for (const QPointF &c : centres)
        list << QRectF(c.x() - HandleSize / 2, c.y() - HandleSize / 2, HandleSize, HandleSize);
    return list;
}

QString CropInfoText(const QRectF &ACrop, const QRectF &ABitmapRect, double AZoom)
{
    const double z = AZoom > 0 ? AZoom : 1;
    return QStringLiteral("x: %1\ty: %2\r\nw: %3\th: %4")
        .arg(R((ACrop.left() - ABitmapRect.left()) / z))
        .arg(R((ACrop.top() - ABitmapRect.top()) / z))
        .arg(R(ACrop.width() / z))
        .arg(R(ACrop.height() / z));
}

QRectF CropInfoBoxRect(const QRectF &ACrop)
{
    // Offsets of 100 and 50 leave a gap of 10 to the right and bottom edges. Each axis is then
    // decided alone: a crop of 200 x 50 at the origin gets its box at x = 100, y = 55.
    QRectF box(ACrop.right() - 100, ACrop.bottom() - 50, InfoBoxW, InfoBoxH);
    if (ACrop.width() < InfoBoxW + 20)
        box.moveLeft(ACrop.right() + 5);
    if (ACrop.height() < InfoBoxH + 20)
        box.moveTop(ACrop.bottom() + 5);
    return box;
}

QRectF ClampCropRect(const QRectF &ACrop, const QRectF &ABitmapRect, const QRectF &AActivityRect)
{
    const double al = std::max(ABitmapRect.left(), AActivityRect.left());
    const double at = std::max(ABitmapRect.top(), AActivityRect.top());
    const double ar = std::min(ABitmapRect.right(), AActivityRect.right());
    const double ab = std::min(ABitmapRect.bottom(), AActivityRect.bottom());
    QRectF r = ACrop;
    // Shrinking comes first, so that pulling one edge in cannot push the opposite one out. With an
    // overlap from 100 to 300, a crop from 250 to 400 keeps its width of 150 and moves to
    // 150..300. The 0.0 covers rectangles that do not overlap.
    r.setWidth(std::min(r.width(), std::max(0.0, ar - al)));
    r.setHeight(std::min(r.height(), std::max(0.0, ab - at)));
    if (r.left() < al)
        r.moveLeft(al);
    if (r.top() < at)
        r.moveTop(at);
    if (r.right() > ar)
        r.moveRight(ar);
    if (r.bottom() > ab)
        r.moveBottom(ab);
    return RoundCropRect(r);
}

TCropDrag DragCropHandle(const QRectF &ACrop, int AFocus, QPointF APoint, bool AShift, const QRectF &ABitmapRect,
                         const QRectF &AActivityRect)
{
    // Only the picture limits the pointer here; the work area comes in with ClampCropRect at the
    // end.
    APoint.setX(std::clamp(APoint.x(), ABitmapRect.left(), std::max(ABitmapRect.left(), ABitmapRect.right())));
    APoint.setY(std::clamp(APoint.y(), ABitmapRect.top(), std::max(ABitmapRect.top(), ABitmapRect.bottom())));
    double l = ACrop.left(), t = ACrop.top(), r = ACrop.right(), b = ACrop.bottom();
    const bool moveL = AFocus == 0 || AFocus == 6 || AFocus == 7;
    const bool moveR = AFocus == 2 || AFocus == 3 || AFocus == 4;
    const bool moveT = AFocus == 0 || AFocus == 1 || AFocus == 2;
    const bool moveB = AFocus == 4 || AFocus == 5 || AFocus == 6;
    if (moveL)
        l = APoint.x();
    if (moveR)
        r = APoint.x();
    if (moveT)
        t = APoint.y();
    if (moveB)
        b = APoint.y();
    int focus = AFocus;
    // If handle 3 of a crop from 100 to 200 is dragged to 60, the edges become 60..100 and the
    // handle becomes 7, so the left edge follows from then on.
    if (l > r)
    {
        std::swap(l, r);
        static const int mirrorH[8] = {2, 1, 0, 7, 6, 5, 4, 3};
        if (focus >= 0 && focus < 8)
            focus = mirrorH[focus];
    }
    // Works on the index already mirrored above, so a corner dragged past both edges ends as the
    // opposite one: 0 becomes 2, then 4.
    if (t > b)
    {
        std::swap(t, b);
        static const int mirrorV[8] = {6, 5, 4, 3, 2, 1, 0, 7};
        if (focus >= 0 && focus < 8)
            focus = mirrorV[focus];
    }
    // Runs after the flips, when focus names the corner under the mouse and the opposite corner is
    // the anchor. The longer side wins: for handle 4, a 50 x 30 rectangle grows downwards to 50 x
    // 50.
    if (AShift && (focus == 0 || focus == 2 || focus == 4 || focus == 6))
    {
        const double side = std::max(r - l, b - t);
        if (focus == 0)
            l = r - side, t = b - side;
        else if (focus == 2)
            r = l + side, t = b - side;
        else if (focus == 4)
            r = l + side, b = t + side;
        else
            l = r - side, b = t + side;
    }
    return {ClampCropRect(QRectF(QPointF(l, t), QPointF(r, b)), ABitmapRect, AActivityRect), focus};
}

QPointF ClampBreakPoint(QPointF APoint, const QRectF &ABitmapRect, const QRectF &AActivityRect)
{
    const double al = std::max(ABitmapRect.left(), AActivityRect.left());
    const double at = std::max(ABitmapRect.top(), AActivityRect.top());
    // Without an overlap the upper bound would fall below the lower, which std::clamp does not
    // allow; the point then lands on al or at.
    const double ar = std::max(al, std::min(ABitmapRect.right(), AActivityRect.right()));
    const double ab = std::max(at, std::min(ABitmapRect.bottom(), AActivityRect.bottom()));
    // A limit can be fractional, so the clamped value is rounded again: 210.3 against a limit of
    // 200.25 gives 210, 200.25 and finally 200.
    return QPointF(R(std::clamp(R(APoint.x()), al, ar)), R(std::clamp(R(APoint.y()), at, ab)));
}
