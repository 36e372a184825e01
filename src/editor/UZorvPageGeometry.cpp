/*
 * Calculations behind the page view: zoom steps and their text, page sizes, component placement,
 * scroll correction and thumbnails. The zoom list is the common base, since its first and last
 * entries give the limits to which TZorvPageZoom clamps each new scale. Scales are factors, with
 * 1.0 standing for 100%, and turn into percentages only as text. Apart from the zoom object, which
 * keeps the current scale and reports changes, the functions work from their arguments and hold no
 * state between calls.
 */
#include "UZorvPageGeometry.h"

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>

const QStringList &ZoomRangeList()
{
    // Keep the entries in ascending order: the limits are read from the two ends, here 0.06 and
    // 4.0, and stepping takes the first match it meets.
    static const QStringList list = {
        QStringLiteral("6%"),   QStringLiteral("10%"),  QStringLiteral("25%"),  QStringLiteral("33%"),
        QStringLiteral("50%"),  QStringLiteral("67%"),  QStringLiteral("75%"),  QStringLiteral("100%"),
        QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("250%"),
        QStringLiteral("300%"), QStringLiteral("400%")};
    return list;
}

// Drops the last character whatever it is, so the text must end in its percent sign: "125%" gives
// 1.25. Text that doesn't parse gives 0.
double ParsePercentScale(const QString &AText)
{
    const std::optional<double> v = TryStrToDoubleInv(AText.left(AText.size() - 1));
    return v ? *v / 100 : 0;
}

double GetMinScaleValue()
{
    return ParsePercentScale(ZoomRangeList().first());
}

double GetMaxScaleValue()
{
    return ParsePercentScale(ZoomRangeList().last());
}

QString PercentScaleText(double AScale)
{
    // With the default rounding mode, nearbyint sends halves to the even neighbour, so 0.125 is
    // shown as "12%".
    return QString::number(qint64(std::nearbyint(AScale * 100))) + QLatin1Char('%');
}

namespace {

// Accepts whole percentages only, with or without the sign; "12.5%" yields no value.
std::optional<double> StepValue(const QString &AEntry)
{
    QString t = AEntry.trimmed();
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v / 100.0;
}

} // namespace

// Picks the neighbouring entry, not the nearest: from 1.1 the standard list gives 1.25 zooming in
// and 1.0 zooming out. At either end the scale stays on the last or first entry, and an empty list
// returns the current scale.
double GetNextScaleValue(const QStringList &AList, double ACurrent, bool IsZoomOut)
{
    if (AList.isEmpty())
        return ACurrent;
    // An unreadable entry counts as the current zoom, so zooming in passes over it, while zooming
    // out treats it as not smaller.
    auto value = [&](int i) { return StepValue(AList[i]).value_or(ACurrent); };
    int chosen = -1;
    if (IsZoomOut) {
        int firstNotSmaller = -1;
        for (int i = 0; i < AList.size(); ++i) {
            if (value(i) >= ACurrent) {
                firstNotSmaller = i;
                break;
            }
        }
        if (firstNotSmaller > 0) {
            chosen = firstNotSmaller - 1;
        } else if (firstNotSmaller == 0) {
            chosen = 0;
        } else {
            // Above every entry: the largest entry below the zoom, not a jump to the first.
            chosen = 0;
            for (int i = 1; i < AList.size(); ++i) {
                if (value(i) > value(chosen))
                    chosen = i;
            }
        }
    } else {
        chosen = int(AList.size()) - 1;
        for (int i = 0; i < AList.size(); ++i) {
            if (value(i) > ACurrent) {
                chosen = i;
                break;
            }
        }
    }
    return StepValue(AList[chosen]).value_or(ACurrent);
}

QSizeF ConvertMobilePageSizeByOrientation(TZorvScreenOrientation AOrientation, const QSizeF &ASize)
{
    if (ASize.width() == 0 && ASize.height() == 0)
        return QSizeF(0, 0);
    // Swaps the sides only when the shape disagrees with the orientation: 667 x 375 becomes 375 x
    // 667 for portrait, and a size already upright is kept.
    const bool wide = ASize.width() >= ASize.height();
    if (AOrientation == MoPortrait)
        return wide ? ASize.transposed() : ASize;
    return wide ? ASize : ASize.transposed();
}

void CheckContentSize(const QSizeF &AValue)
{
    // Both sides zero is accepted, as is neither; a single zero side raises the error.
    if ((AValue.width() == 0) != (AValue.height() == 0))
        RaiseError(QStringLiteral("Invalid page size."));
}

QSizeF AdjustViewAreaSize(const QSizeF &AValue, bool IsMobileProject)
{
    if (!IsMobileProject || AValue.height() >= 700 || AValue.height() <= 0)
        return AValue;
    return QSizeF(AValue.width() * AValue.width() / AValue.height(), 700.0);
}

QPointF ClampPosToRect(float APosX, float APosY, float AW, float AH, const QRectF &AArea)
{
    // The order of the limits decides for a component larger than the area. Horizontally the right
    // edge wins, so a width of 150 in an area from 0 to 100 gives x = -50; vertically the top edge
    // wins.
    float x = std::max(APosX, float(AArea.left()));
    x = std::min(x, float(AArea.right()) - AW);
    float y = std::min(APosY, float(AArea.bottom()) - AH);
    y = std::max(y, float(AArea.top()));
    return QPointF(x, y);
}

QPointF VerifyComPos(float APosX, float APosY, float AW, float AH, const QRectF &AArea, bool IsRelativeMode)
{
    if (IsRelativeMode)
        return QPointF(APosX, APosY);
    return ClampPosToRect(APosX, APosY, AW, AH, AArea);
}

QRectF UniteValidBounds(const QList<QRectF> &ABounds)
{
    // With no bounds these starting values remain, the width comes out as -6000, and the check
    // below returns a null rectangle.
    double l = 6000, t = 6000, r = 0, b = 0;
    for (const QRectF &rc : ABounds) {
        l = std::min(l, rc.left());
        t = std::min(t, rc.top());
        r = std::max(r, rc.right());
        b = std::max(b, rc.bottom());
    }
    if (r - l <= 0 || b - t <= 0)
        return QRectF();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QRectF AvailablePositionArea(const QRectF &AScrollAreaInContent, double AScale, TZorvPlatform APlatform,
                             double AContentWidth)
{
    QRectF a = AScrollAreaInContent;
    // Only the position changes, centring the area on the content: a width of 2000 over content of
    // 1000 puts the left edge at -500.
    if (AScale < 1.0 && (APlatform == MtMobile || APlatform == MtPad || APlatform == MtWeb))
        a.moveLeft((AContentWidth - a.width()) / 2);
    return a;
}

QPointF ZoomScrollOffset(double AValue, double AOldScale, const QPointF &ACentre, const std::optional<QRectF> &ASelection)
{
    // The anchor keeps its screen point: anchor × new − (scroll + P) = anchor × old − scroll.
    const QPointF anchor = ASelection ? ASelection->center() : ACentre;
    // This is the amount to add to the scroll position, not the new position: an anchor at (100,
    // 50) going from 1.0 to 1.5 gives (50, 25).
    return (AValue - AOldScale) * anchor;
}

QPointF RotateButtonPos(bool IsPortrait, const QSizeF &AWorkerSize, const QSizeF &AButtonSize, double AInsetLeft,
                        double AInsetTop, double AInsetRight)
{
    const double insetWidth = AInsetRight - AInsetLeft;
    if (IsPortrait)
        return QPointF(std::nearbyint(AWorkerSize.width() - AButtonSize.width() - insetWidth),
                       std::nearbyint(AInsetTop - AButtonSize.height() - 10));
    return QPointF(std::nearbyint(AWorkerSize.width() - insetWidth + 10), std::nearbyint(AInsetTop));
}

QImage RenderSceneThumb(QGraphicsScene &AScene, const QRectF &ASource)
{
    if (ASource.isEmpty())
        return QImage();
    // The longer side becomes 160 pixels, enlarging small sources too: 320 x 80 gives 160 x 40.
    // The minimum of 1 keeps a very thin source from rounding to an empty image.
    const double k = std::min(160.0 / ASource.width(), 160.0 / ASource.height());
    const QSize size(std::max(1, int(std::nearbyint(ASource.width() * k))),
                     std::max(1, int(std::nearbyint(ASource.height() * k))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before the scene is painted
    // over it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    AScene.render(&p, QRectF(0, 0, size.width(), size.height()), ASource, Qt::KeepAspectRatio);
    return img;
}

void TZorvPageZoom::SetScaleValue(double AValue)
{
    const double old = FScaleValue;
    FScaleValue = std::clamp(AValue, GetMinScaleValue(), GetMaxScaleValue());
    // The handler runs after the new scale is stored and gets the clamped value; asking for 5.0
    // while already at 4.0 triggers nothing.
    if (OnZoomChange && FScaleValue != old)
        OnZoomChange(old, FScaleValue);
}
