#pragma once

// The crop tool's geometry, apart from its widget: handle squares, the info
// text and box, and keeping the crop rectangle inside the picture and the
// visible work area. All rectangles are in one coordinate space (the window's).

#include <QList>
#include <QRectF>
#include <QString>

/** The rectangle with left, top, width and height rounded to whole pixels (halves to even). */
QRectF RoundCropRect(const QRectF &ARect);

/** The eight 12 x 12 handle squares, clockwise from the top-left: corners 0, 2, 4, 6, edge middles 1, 3, 5, 7. */
QList<QRectF> CropHandleRects(const QRectF &ACrop);

/** "x: X\ty: Y\r\nw: W\th: H" in picture units (distances from ABitmapRect's top-left over AZoom). */
QString CropInfoText(const QRectF &ACrop, const QRectF &ABitmapRect, double AZoom);

/** The info box: inside the crop rectangle's bottom-right corner, moved right of it
 *  when the rectangle is narrower than 110 and below it when lower than 60. */
QRectF CropInfoBoxRect(const QRectF &ACrop);

/** The crop rectangle shrunk to and moved into the overlap of the picture and the work area. */
QRectF ClampCropRect(const QRectF &ACrop, const QRectF &ABitmapRect, const QRectF &AActivityRect);

/** A handle drag's result: the new crop rectangle and the handle now dragged. */
struct TCropDrag
{
    QRectF Rect;
    int Focus = -1;
};

/** Drags handle AFocus (0..7; others change no edge) of ACrop to APoint (limited to
 *  ABitmapRect). An edge dragged past its opposite one flips the rectangle and the
 *  handle with it; with AShift a corner handle makes a square anchored at the
 *  opposite corner. The result is clamped like ClampCropRect. */
TCropDrag DragCropHandle(const QRectF &ACrop, int AFocus, QPointF APoint, bool AShift, const QRectF &ABitmapRect,
                         const QRectF &AActivityRect);

/** The break point rounded to whole pixels and kept inside the picture and the work area. */
QPointF ClampBreakPoint(QPointF APoint, const QRectF &ABitmapRect, const QRectF &AActivityRect);
