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
    return QRectF(R(ARect.left()), R(ARect.top()), R(ARect.width()), R(ARect.height()));
}

QList<QRectF> CropHandleRects(const QRectF &ACrop)
{
    const double l = ACrop.left(), t = ACrop.top(), r = ACrop.right(), b = ACrop.bottom();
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
