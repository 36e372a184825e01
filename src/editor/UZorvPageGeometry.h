#pragma once

#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QGraphicsScene;

/**
 * The page worker's geometry and zoom rules that need no canvas: the zoom
 * range and steps, the percent text, page sizes by orientation, where a
 * component may be placed, the bounds of a page's components, the scroll
 * offset that keeps the selection's centre in place while zooming, the
 * rotate button's place, and page thumbnails. The page worker holds one
 * TZorvPageZoom and calls the rest with its own measures.
 */

/** The fixed zoom range, "6%" to "400%" (14 entries). */
const QStringList &ZoomRangeList();
/** "150%" gives 1.5: the text without its last character, invariant format,
 *  divided by 100; 0 when it does not parse. */
double ParsePercentScale(const QString &AText);
/** The first and the last entry of the zoom range: 0.06 and 4.0. */
double GetMinScaleValue();
double GetMaxScaleValue();
/** Round(scale × 100) (halves to even) followed by "%". */
QString PercentScaleText(double AScale);
/** The next zoom step of the caller's list ("50%", " 100 % ", ...): zooming in,
 *  the first entry above the current zoom, else the last; zooming out, the
 *  entry before the first one not below the current zoom (the first entry when
 *  that is the first), and the largest entry below the zoom when every entry
 *  is below it. An entry that does not parse counts as the current zoom. */
double GetNextScaleValue(const QStringList &AList, double ACurrent, bool IsZoomOut);

/** A mobile page size turned to the orientation: portrait has width < height
 *  unless square; a zero size stays zero. */
QSizeF ConvertMobilePageSizeByOrientation(TZorvScreenOrientation AOrientation, const QSizeF &ASize);
/** Raises "Invalid page size." when exactly one side is 0. */
void CheckContentSize(const QSizeF &AValue);
/** A too-low view height of a mobile project becomes 700, the width width × width ÷ height. */
QSizeF AdjustViewAreaSize(const QSizeF &AValue, bool IsMobileProject);

/** x := max(x, A.left), then min(x, A.right − W); y := min(y, A.bottom − H),
 *  then max(y, A.top): a box wider than the area ends at its right edge, one
 *  taller starts at its top. */
QPointF ClampPosToRect(float APosX, float APosY, float AW, float AH, const QRectF &AArea);
/** ClampPosToRect, except inside a group whose children use relative coordinates. */
QPointF VerifyComPos(float APosX, float APosY, float AW, float AH, const QRectF &AArea, bool IsRelativeMode);
/** The union of the bounds, from left/top 6000 and right/bottom 0; the empty
 *  rectangle when it has no positive width or height. */
QRectF UniteValidBounds(const QList<QRectF> &ABounds);
/** The area where components may be placed, in content coordinates: the
 *  scroll area's rectangle; below 100 % on mobile, pad and web pages it is
 *  centred on the content horizontally. */
QRectF AvailablePositionArea(const QRectF &AScrollAreaInContent, double AScale, TZorvPlatform APlatform,
                             double AContentWidth);

/** The scroll shift that keeps the selection's centre (or, without one, the
 *  view's centre) on the same screen point when the zoom goes from AOldScale to
 *  AValue: (new − old) × anchor. ACentre is the view's centre and ASelection
 *  the selection's rectangle, both in the worker's local coordinates. */
QPointF ZoomScrollOffset(double AValue, double AOldScale, const QPointF &ACentre,
                         const std::optional<QRectF> &ASelection);

/** Where the screen-rotate button goes beside the device frame. */
QPointF RotateButtonPos(bool IsPortrait, const QSizeF &AWorkerSize, const QSizeF &AButtonSize, double AInsetLeft,
                        double AInsetTop, double AInsetRight);

/** The part ASource of the scene fitted (aspect kept, centred) into a
 *  transparent picture of at most 160 × 160. */
QImage RenderSceneThumb(QGraphicsScene &AScene, const QRectF &ASource);

/** The zoom of a page worker: clamped to the range, stepped through the caller's list. */
class TZorvPageZoom
{
public:
    double ScaleValue() const { return FScaleValue; }
    /** Clamps to [0.06, 4.0]; tells OnZoomChange (old, new) when it changed. */
    void SetScaleValue(double AValue);
    QString PercentScaleStr() const { return PercentScaleText(FScaleValue); }
    void SetScaleList(const QStringList &AList) { FScaleList = AList; }
    const QStringList &ScaleList() const { return FScaleList; }
    void ZoomIn() { SetScaleValue(GetNextScaleValue(FScaleList, FScaleValue, false)); }
    void ZoomOut() { SetScaleValue(GetNextScaleValue(FScaleList, FScaleValue, true)); }
    void ZoomNone() { SetScaleValue(1.0); }

    std::function<void(double AOld, double ANew)> OnZoomChange;

private:
    double FScaleValue = 1.0;
    QStringList FScaleList;
};
