#pragma once

// Positions as the page file holds them: whole units of the page scale (halves
// to the even neighbour), which is what a save and a load give back.

#include <components/UZorvComBase.h>

#include <QPointF>

/** AValue as stored and read back at AScale (a scale of 0 counts as 1). */
inline double StoredUnits(double AValue, double AScale)
{
    return ScaledToXml(AValue, AScale) * (AScale == 0 ? 1 : AScale);
}

/** APoint (in ACom's page units) as stored and read back. */
inline QPointF StoredPoint(const TZorvComponent &ACom, const QPointF &APoint)
{
    const QPointF s = ACom.CurrentPageScale();
    return QPointF(StoredUnits(APoint.x(), s.x()), StoredUnits(APoint.y(), s.y()));
}

/** ACom's position as stored and read back. */
inline QPointF StoredPosition(const TZorvComponent &ACom)
{
    return StoredPoint(ACom, QPointF(ACom.X(), ACom.Y()));
}
