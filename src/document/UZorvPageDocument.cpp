/*
 * Grows a rectangle from an empty one at the origin over the rounded bounds of each top-level
 * component.
 */
#include "UZorvPageDocument.h"

#include <algorithm>
#include <cmath>

QRectF TPageDocument::GetValidRectWithXML() const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    for (TZorvComData *d : Root()->Items()) {
        const int x = int(std::nearbyint(double(d->X)));
        const int y = int(std::nearbyint(double(d->Y)));
        int w = int(std::nearbyint(double(d->W)));
        int h = int(std::nearbyint(double(d->H)));
        // A size that rounds to 0, such as 0.4, is replaced by the measured one.
        if (w == 0)
            w = d->MeasureSize.width();
        if (h == 0)
            h = d->MeasureSize.height();
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
