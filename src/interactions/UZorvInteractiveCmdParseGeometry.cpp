// The parsers of "Resize", "Scale" and "Rotate": a fixed point of the
// component (its anchor) stays where it is while its geometry changes.

#include "UZorvInteractiveCmdParse.h"

#include <components/UZorvComBase.h>

#include <QPointer>

#include <cmath>
#include <optional>

namespace {

struct TAnchor
{
    double X, Y;
};

/** The anchor of a resize direction; nothing for a value outside the table. */
std::optional<TAnchor> ResizeAnchor(int ADirection)
{
    switch (ADirection) {
    case rdTopLeft: return TAnchor{0, 0};
    case rdTopRight: return TAnchor{1, 0};
    case rdBottomLeft: return TAnchor{0, 1};
    case rdBottomRight: return TAnchor{1, 1};
    case rdCenter: return TAnchor{0.5, 0.5};
    case rdLeft: return TAnchor{0, 0.5};
    case rdRight: return TAnchor{1, 0.5};
    case rdTop: return TAnchor{0.5, 0};
    case rdBottom: return TAnchor{0.5, 1};
    default: return std::nullopt;
    }
}

/** The anchor of a scale direction (the centre is 0 here); custom and unknown values have none. */
std::optional<TAnchor> ScaleAnchor(int ADirection)
{
    switch (ADirection) {
    case smCenter: return TAnchor{0.5, 0.5};
    case smTopLeft: return TAnchor{0, 0};
    case smTopRight: return TAnchor{1, 0};
    case smBottomLeft: return TAnchor{0, 1};
    case smBottomRight: return TAnchor{1, 1};
    case smLeft: return TAnchor{0, 0.5};
    case smRight: return TAnchor{1, 0.5};
    case smTop: return TAnchor{0.5, 0};
    case smBottom: return TAnchor{0.5, 1};
    default: return std::nullopt;
    }
}

/** The rotation centre of a "CenterMode" (numbered as the resize directions); 9 is custom. */
TAnchor RotationAnchor(int AMode)
{
    if (AMode >= rdTopLeft && AMode <= rdBottom)
        return *ResizeAnchor(AMode);
    return TAnchor{0.5, 0.5};
}

/** The angle brought into 0..360: whole degrees modulo 360 keeping the sign, the fraction added back. */
double NormaliseAngle(double AAngle)
{
    const double whole = std::trunc(AAngle);
    double r = std::fmod(whole, 360.0) + (AAngle - whole);
    if (r < 0)
        r += 360;
    return r;
}

/** The animations of a geometry command: only the properties that change, in the order added. */
struct TChangedProps
{
    QStringList Names;
    QList<float> Starts, Stops;
    void Add(const char *AName, double AFrom, double ATo)
    {
        if (AFrom == ATo)
            return;
        Names << QLatin1String(AName);
        Starts << float(AFrom);
        Stops << float(ATo);
    }
};

} // namespace

void TZorvInteractiveCmdParser::PlayBoxChange(QList<TZvAniPlan> &AAniItems, bool AMovesPosition,
                                              const QPointF &AFrom, const QPointF &ATo, const char *AName1,
                                              const char *AName2, const QPointF &APairFrom, const QPointF &APairTo,
                                              void (*ASetPair)(TZorvComponent *, float, float))
{
    if (IsNeedAniWork()) {
        TChangedProps changed;
        if (AMovesPosition) {
            changed.Add("X", AFrom.x(), ATo.x());
            changed.Add("Y", AFrom.y(), ATo.y());
        }
        changed.Add(AName1, APairFrom.x(), APairTo.x());
        changed.Add(AName2, APairFrom.y(), APairTo.y());
        if (!changed.Names.isEmpty())
            BuildAnimations(AAniItems, changed.Names, changed.Starts, changed.Stops);
        return;
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, AMovesPosition, ATo, APairTo, ASetPair] {
        if (!t)
            return;
        if (AMovesPosition)
            t->SetPoisition(float(ATo.x()), float(ATo.y()));
        ASetPair(t, float(APairTo.x()), float(APairTo.y()));
    };
}

void TParser_CmdResizeState::doParseCommand(QList<TZvAniPlan> &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
    static const QStringList keys = {QStringLiteral("FromX"),     QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),       QStringLiteral("FromWidth"), QStringLiteral("FromHeight"),
                                     QStringLiteral("ToWidth"),   QStringLiteral("ToHeight")};
    const int direction = ParamInt(QStringLiteral("ResizeDirection"));
    double sx, sy, ex, ey, sw, sh, ew, eh;
    if (IsDoRecovery()) {
        const QList<double> r = RecoveryFloats(keys);
        sx = r[0];
        sy = r[1];
        ex = r[2];
        ey = r[3];
        sw = r[4];
        sh = r[5];
        ew = r[6];
        eh = r[7];
    } else {
        const double x = TargetCom->X(), y = TargetCom->Y(), w = TargetCom->Width(), h = TargetCom->Height();
        if (ParamBool(QStringLiteral("ValueFromCurrent"))) {
            sw = w;
            sh = h;
        } else {
            sw = ParamFloat(QStringLiteral("FromWidth"));
            sh = ParamFloat(QStringLiteral("FromHeight"));
        }
        ew = ParamFloat(QStringLiteral("ToWidth"));
        eh = ParamFloat(QStringLiteral("ToHeight"));
        if (ParamInt(QStringLiteral("ValueMode")) != 1) {
            ew += sw;
            eh += sh;
        }
        const QSizeF minSize = TargetCom->GetMinSize();
        ew = std::max(ew, minSize.width());
        eh = std::max(eh, minSize.height());
        // A direction no editor makes keeps the top-left corner.
        const TAnchor a = ResizeAnchor(direction).value_or(TAnchor{0, 0});
        sx = x + a.X * (w - sw);
        sy = y + a.Y * (h - sh);
        ex = x + a.X * (w - ew);
        ey = y + a.Y * (h - eh);
        SetRecoveryFloats(keys, {ex, ey, sx, sy, ew, eh, sw, sh});
    }
    PlayBoxChange(AAniItems, direction != rdTopLeft, {sx, sy}, {ex, ey}, "Width", "Height", {sw, sh}, {ew, eh},
                  [](TZorvComponent *C, float W, float H) {
                      C->SetWidth(W);
                      C->SetHeight(H);
                  });
}

void TParser_CmdScaleState::doParseCommand(QList<TZvAniPlan> &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("ScaleX"), QStringLiteral("ScaleY")});
    static const QStringList keys = {QStringLiteral("FromX"),      QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),        QStringLiteral("FromScaleX"), QStringLiteral("FromScaleY"),
                                     QStringLiteral("ToScaleX"),   QStringLiteral("ToScaleY")};
    const int direction = ParamInt(QStringLiteral("ScaleDirection"));
    double sx, sy, ex, ey, ssx, ssy, esx, esy;
    if (IsDoRecovery()) {
        const QList<double> r = RecoveryFloats(keys);
        sx = r[0];
        sy = r[1];
        ex = r[2];
        ey = r[3];
        ssx = r[4];
        ssy = r[5];
        esx = r[6];
        esy = r[7];
    } else {
        const double x = TargetCom->X(), y = TargetCom->Y(), w = TargetCom->Width(), h = TargetCom->Height();
        const double curSx = TargetCom->ScaleX(), curSy = TargetCom->ScaleY();
        const bool fromCurrent = ParamBool(QStringLiteral("ValueFromCurrent"));
        if (fromCurrent) {
            ssx = curSx;
            ssy = curSy;
        } else {
            ssx = ParamFloat(QStringLiteral("FromScaleX"));
            ssy = ParamFloat(QStringLiteral("FromScaleY"));
        }
        esx = ParamFloat(QStringLiteral("ToScaleX"));
        esy = ParamFloat(QStringLiteral("ToScaleY"));
        if (ParamInt(QStringLiteral("ValueMode")) != 1) {
            esx *= ssx;
            esy *= ssy;
        }
        const bool custom = direction == smCustom;
        // A direction no editor makes keeps the top-left corner.
        const TAnchor a = ScaleAnchor(direction).value_or(TAnchor{0, 0});
        if (fromCurrent) {
            sx = x;
            sy = y;
            if (custom) {
                ex = ParamFloat(QStringLiteral("ToX"));
                ey = ParamFloat(QStringLiteral("ToY"));
            } else {
                ex = x + a.X * w * (curSx - esx);
                ey = y + a.Y * h * (curSy - esy);
            }
        } else {
            ex = x;
            ey = y;
            if (custom) {
                sx = ParamFloat(QStringLiteral("FromX"));
                sy = ParamFloat(QStringLiteral("FromY"));
            } else {
                sx = x + a.X * w * (curSx - ssx);
                sy = y + a.Y * h * (curSy - ssy);
            }
        }
        SetRecoveryFloats(keys, {ex, ey, sx, sy, esx, esy, ssx, ssy});
    }
    PlayBoxChange(AAniItems, direction != smTopLeft, {sx, sy}, {ex, ey}, "ScaleX", "ScaleY", {ssx, ssy}, {esx, esy},
                  [](TZorvComponent *C, float X, float Y) {
                      C->SetScaleX(X);
                      C->SetScaleY(Y);
                  });
}

void TParser_CmdRotateState::doParseCommand(QList<TZvAniPlan> &AAniItems)
{
    // The centre is saved whole: the component publishes it as one point.
    SaveProps({QStringLiteral("RotateAngle"), QStringLiteral("RotationCenter")});
    double start, end;
    if (IsDoRecovery()) {
        start = RecoveryFloat(QStringLiteral("FromAngle"));
        end = RecoveryFloat(QStringLiteral("ToAngle"));
    } else {
        start = ParamBool(QStringLiteral("ValueFromCurrent")) ? NormaliseAngle(TargetCom->RotateAngle())
                                                              : ParamFloat(QStringLiteral("FromAngle"));
        TargetCom->SetRotateAngle(float(start));
        const double to = ParamFloat(QStringLiteral("ToAngle"));
        const bool relative = ParamInt(QStringLiteral("ValueMode")) == 0;
        switch (ParamInt(QStringLiteral("RotateDirection"))) {
        case rmClockwise: end = relative ? start + to : (to >= start ? to : to + 360); break;
        case rmCounterClockwise: end = relative ? start - to : (to > start ? to - 360 : to); break;
        default: end = 0; break;
        }
        const int centerMode = ParamInt(QStringLiteral("CenterMode"));
        QPointF centre;
        if (centerMode == 9) {
            const double w = TargetCom->Width(), h = TargetCom->Height();
            centre = QPointF(w != 0 ? ParamFloat(QStringLiteral("RotateCenterX")) / w : 0,
                             h != 0 ? ParamFloat(QStringLiteral("RotateCenterY")) / h : 0);
        } else {
            const TAnchor a = RotationAnchor(centerMode);
            centre = QPointF(a.X, a.Y);
        }
        TargetCom->SetRotationCenter(centre);
        SetRecoveryFloats({QStringLiteral("FromAngle"), QStringLiteral("ToAngle")}, {end, start});
    }
    if (IsNeedAniWork()) {
        BuildAnimations(AAniItems, {QStringLiteral("RotateAngle")}, {float(start)}, {float(end)});
        return;
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, end] {
        if (t)
            t->SetRotateAngle(float(end));
    };
}
