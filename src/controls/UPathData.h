#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

/**
 * SVG path data ("d" attribute) as a painter path: absolute and relative
 * M, L, H, V, C, S, Q and Z, repeated coordinate pairs after one command,
 * numbers separated by commas, blanks or their own signs and points. Reading
 * stops at the first thing it does not understand and keeps what came before.
 */
QPainterPath ParseSvgPathData(const QString &AData);

/** The path scaled uniformly so it fits ARect, centred in it (proportions kept). */
QPainterPath FitPathIntoRect(const QPainterPath &APath, const QRectF &ARect);
