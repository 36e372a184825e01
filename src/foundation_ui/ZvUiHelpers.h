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

class QPoint;
class QRect;
class QSize;

/** Where a pop-up of ASize wanted at ADesired goes so that it lies inside AArea: moved
 *  back over each edge it would cross; one larger than the area keeps its top-left inside. */
QPoint FitPopupInside(const QRect &AArea, const QPoint &ADesired, const QSize &ASize);
/** Moves the pop-up APopup (a window) to ADesired (screen coordinates), kept inside the
 *  free area of the screen that holds AOwner (APopup's parent when null; the screen under
 *  ADesired when neither is on one). Every pop-up of the program is placed through it. */
void MovePopupInsideScreen(QWidget *APopup, const QPoint &ADesired, const QWidget *AOwner = nullptr);
/** Moves the drop-down APopup of AAnchor right under it, or right above it when the screen
 *  has no room below and room above (a list must not cover what it drops from), then keeps
 *  it inside the screen as MovePopupInsideScreen does. */
void MovePopupNextTo(QWidget *APopup, const QWidget *AAnchor);
