/*
 * Builds vector outlines for the basic shapes from the edges of a rectangle. The ellipse goes
 * straight to Qt, rectangles are drawn edge by edge with quarter arcs at the corners, and the
 * remaining shapes are corner lists passed to one polygon helper.
 */
#include "UZorvShapePath.h"

#include <QList>
#include <QPointF>

#include <algorithm>

namespace {

// The list must hold at least one point, since the first is read unchecked.
void AddPolygon(QPainterPath &path, const QList<QPointF> &points)
{
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.lineTo(points.first());
    path.closeSubpath();
}

// Angles of the outlines run clockwise with y downwards; Qt's run the other way.
void Arc(QPainterPath &path, QPointF centre, qreal r, qreal startClockwise)
{
    // Start -90 becomes 90 in Qt, the top of the circle, and the -90 sweep ends at its right side.
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -startClockwise, -90);
}

} // namespace

void BuildShapePath(TShapeType shapeType, const QRectF &rect, TRotationAngle triangleDirection, QPainterPath &path,
                    float radius)
{
    path = QPainterPath();
    const qreal L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const qreal W = R - L, H = B - T;
    switch (shapeType) {
    case SbEllipse:
        path.addEllipse(rect);
        break;
    case SbRectangle: {
        // Capped so that neighbouring arcs cannot overlap: radius 15 in a 40 by 20 rectangle
        // becomes 10.
        const qreal r = std::min<qreal>(radius, std::min(W, H) / 2);
        path.moveTo(L + r, T);
        path.lineTo(R - r, T);
        if (r > 0)
            Arc(path, QPointF(R - r, T + r), r, -90);
        path.lineTo(R, B - r);
        if (r > 0)
            Arc(path, QPointF(R - r, B - r), r, 0);
        path.lineTo(L + r, B);
        if (r > 0)
            Arc(path, QPointF(L + r, B - r), r, 90);
        path.lineTo(L, T + r);
        if (r > 0)
            Arc(path, QPointF(L + r, T + r), r, 180);
        path.lineTo(L + r, T);
        path.closeSubpath();
        break;
    }
    case SbDiamond:
        AddPolygon(path, {{L, T + H / 2}, {L + W / 2, T}, {R, T + H / 2}, {L + W / 2, B}});
        break;
    case SbStar:
        AddPolygon(path, {{L + 0.5 * W, T}, {L + 0.66 * W, T + 0.33 * H}, {R, T + 0.38 * H},
                          {L + 0.75 * W, T + 0.63 * H}, {L + 0.8 * W, B}, {L + 0.5 * W, T + 0.83 * H},
                          {L + 0.2 * W, B}, {L + 0.25 * W, T + 0.63 * H}, {L, T + 0.36 * H},
                          {L + 0.34 * W, T + 0.33 * H}});
        break;
    case SbParallelogram:
        // The slant takes 17 % of the width: at width 100 the top edge spans 17 to 100 and the
        // bottom edge 0 to 83.
        AddPolygon(path, {{L + 0.17 * W, T}, {R, T}, {L + 0.83 * W, B}, {L, B}});
        break;
    case SbTriangle:
        // A direction outside the enumeration adds nothing, so the path stays empty.
        switch (triangleDirection) {
        case TdZero: AddPolygon(path, {{L, B}, {L + 0.5 * W, T}, {R, B}}); break;
        case TdNinety: AddPolygon(path, {{L, T + 0.5 * H}, {R, T}, {R, B}}); break;
        case TdOneHundredEighty: AddPolygon(path, {{L, T}, {R, T}, {L + 0.5 * W, B}}); break;
        case TdTwoHundredSeventy: AddPolygon(path, {{L, T}, {R, T + 0.5 * H}, {L, B}}); break;
        }
        break;
    }
}
