#pragma once

#include <QObject>
#include <QPainterPath>
#include <QRectF>

namespace UZorvShapePath {
Q_NAMESPACE

enum TShapeType { SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle };
Q_ENUM_NS(TShapeType)
/** For triangles: where the apex points (up, left, down, right). */
enum TRotationAngle { TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy };
Q_ENUM_NS(TRotationAngle)

} // namespace UZorvShapePath

using namespace UZorvShapePath;

/** Replaces @p path by the closed outline of the shape inside @p rect. The
 *  direction matters only for triangles, the radius only for rectangles; a
 *  shape type outside the enumeration leaves the path empty. */
void BuildShapePath(TShapeType shapeType, const QRectF &rect, TRotationAngle triangleDirection, QPainterPath &path,
                    float radius);
