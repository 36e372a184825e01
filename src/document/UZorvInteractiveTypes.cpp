#include "UZorvInteractiveTypes.h"

#include <QUuid>

TZorvLinkArea::TZorvLinkArea() : ID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()) {}

void TZorvLinkArea::Assign(const TZorvLinkArea &linkArea)
{
    ID = linkArea.ID;
    Shape = linkArea.Shape;
    Coords = linkArea.Coords;
    Alt = linkArea.Alt;
}

void TZorvFloatAni::Ternimate()
{
    FIsFinishByTernimate = true;
    // Qt's stop() stays silent; the interaction run time waits for finished().
    if (state() != QAbstractAnimation::Stopped)
        stop();
    emit finished();
}

QEasingCurve::Type ToInterpolationType(TAniInterpolationType type)
{
    switch (type) {
    case aiAccelerative: return QEasingCurve::InCirc;
    case aiBack: return QEasingCurve::InBack;
    case aiElastic: return QEasingCurve::InElastic;
    case aiBounce: return QEasingCurve::InBounce;
    default: return QEasingCurve::Linear;
    }
}
