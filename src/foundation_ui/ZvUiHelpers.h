#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

/** The rectangle with that left, top, width and height. */
inline QRectF BoundsRectF(float Left, float Top, float Width, float Height)
{
    return QRectF(Left, Top, Width, Height);
}

/** The pointer position in screen coordinates. */
QPointF GetMousePosition();

/** The control painted into a new transparent image of its size times the
 *  factors (each rounded), independent of the screen's scale. */
QImage MakeScreenshotScaleSize(QWidget *Control, QSizeF Scale);
QImage MakeScreenshotWithNotScenceScale(QWidget *Control);
