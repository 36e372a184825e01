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
    TZorvInteractiveCmdParser::TTrack *Tracks;
    qsizetype Count = 0;
    void Add(TZvAniProp AProp, double AFrom, double ATo)
    {
        if (AFrom == ATo)
            return;
        Tracks[Count++] = {AProp, float(AFrom), float(ATo)};
    }
};

} // namespace

void TZorvInteractiveCmdParser::PlayBoxChange(TZvAniPlans &AAniItems, bool AMovesPosition,
                                              const QPointF &AFrom, const QPointF &ATo, TZvAniProp AProp1,
                                              TZvAniProp AProp2, const QPointF &APairFrom, const QPointF &APairTo,
                                              void (*ASetPair)(TZorvComponent *, float, float))
{
    if (IsNeedAniWork()) {
        TTrack tracks[4];
        TChangedProps changed{tracks};
        if (AMovesPosition) {
            changed.Add(TZvAniProp::PositionX, AFrom.x(), ATo.x());
            changed.Add(TZvAniProp::PositionY, AFrom.y(), ATo.y());
        }
        changed.Add(AProp1, APairFrom.x(), APairTo.x());
        changed.Add(AProp2, APairFrom.y(), APairTo.y());
        if (changed.Count > 0)
            BuildAnimations(AAniItems, tracks, changed.Count);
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

void TParser_CmdResizeState::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
    static const QStringList keys = {QStringLiteral("FromX"),     QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),       QStringLiteral("FromWidth"), QStringLiteral("FromHeight"),
                                     QStringLiteral("ToWidth"),   QStringLiteral("ToHeight")};
    const int direction = ParamInt(TZvParam::ResizeDirection);
    double sx, sy, ex, ey, sw, sh, ew, eh;
    if (IsDoRecovery()) {
        double r[8];
        RecoveryFloats(keys, r);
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
        if (ParamBool(TZvParam::ValueFromCurrent)) {
            sw = w;
            sh = h;
        } else {
            sw = ParamFloat(TZvParam::FromWidth);
            sh = ParamFloat(TZvParam::FromHeight);
        }
        ew = ParamFloat(TZvParam::ToWidth);
        eh = ParamFloat(TZvParam::ToHeight);
        if (ParamInt(TZvParam::ValueMode) != 1) {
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
    PlayBoxChange(AAniItems, direction != rdTopLeft, {sx, sy}, {ex, ey}, TZvAniProp::Width, TZvAniProp::Height, {sw, sh}, {ew, eh},
                  [](TZorvComponent *C, float W, float H) {
                      C->SetWidth(W);
                      C->SetHeight(H);
                  });
}

void TParser_CmdScaleState::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("ScaleX"), QStringLiteral("ScaleY")});
    static const QStringList keys = {QStringLiteral("FromX"),      QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),        QStringLiteral("FromScaleX"), QStringLiteral("FromScaleY"),
                                     QStringLiteral("ToScaleX"),   QStringLiteral("ToScaleY")};
    const int direction = ParamInt(TZvParam::ScaleDirection);
    double sx, sy, ex, ey, ssx, ssy, esx, esy;
    if (IsDoRecovery()) {
        double r[8];
        RecoveryFloats(keys, r);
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
        const bool fromCurrent = ParamBool(TZvParam::ValueFromCurrent);
        if (fromCurrent) {
            ssx = curSx;
            ssy = curSy;
        } else {
            ssx = ParamFloat(TZvParam::FromScaleX);
            ssy = ParamFloat(TZvParam::FromScaleY);
        }
        esx = ParamFloat(TZvParam::ToScaleX);
        esy = ParamFloat(TZvParam::ToScaleY);
        if (ParamInt(TZvParam::ValueMode) != 1) {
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
                ex = ParamFloat(TZvParam::ToX);
                ey = ParamFloat(TZvParam::ToY);
            } else {
                ex = x + a.X * w * (curSx - esx);
                ey = y + a.Y * h * (curSy - esy);
            }
        } else {
            ex = x;
            ey = y;
            if (custom) {
                sx = ParamFloat(TZvParam::FromX);
                sy = ParamFloat(TZvParam::FromY);
            } else {
                sx = x + a.X * w * (curSx - ssx);
                sy = y + a.Y * h * (curSy - ssy);
            }
        }
        SetRecoveryFloats(keys, {ex, ey, sx, sy, esx, esy, ssx, ssy});
    }
    PlayBoxChange(AAniItems, direction != smTopLeft, {sx, sy}, {ex, ey}, TZvAniProp::ScaleX, TZvAniProp::ScaleY, {ssx, ssy}, {esx, esy},
                  [](TZorvComponent *C, float X, float Y) {
                      C->SetScaleX(X);
                      C->SetScaleY(Y);
                  });
}

void TParser_CmdRotateState::doParseCommand(TZvAniPlans &AAniItems)
{
    // The centre is saved whole: the component publishes it as one point.
    SaveProps({QStringLiteral("RotateAngle"), QStringLiteral("RotationCenter")});
    double start, end;
    if (IsDoRecovery()) {
        start = RecoveryFloat(QStringLiteral("FromAngle"));
        end = RecoveryFloat(QStringLiteral("ToAngle"));
    } else {
        start = ParamBool(TZvParam::ValueFromCurrent) ? NormaliseAngle(TargetCom->RotateAngle())
                                                              : ParamFloat(TZvParam::FromAngle);
        TargetCom->SetRotateAngle(float(start));
        const double to = ParamFloat(TZvParam::ToAngle);
        const bool relative = ParamInt(TZvParam::ValueMode) == 0;
        switch (ParamInt(TZvParam::RotateDirection)) {
        case rmClockwise: end = relative ? start + to : (to >= start ? to : to + 360); break;
        case rmCounterClockwise: end = relative ? start - to : (to > start ? to - 360 : to); break;
        default: end = 0; break;
        }
        const int centerMode = ParamInt(TZvParam::CenterMode);
        QPointF centre;
        if (centerMode == 9) {
            const double w = TargetCom->Width(), h = TargetCom->Height();
            centre = QPointF(w != 0 ? ParamFloat(TZvParam::RotateCenterX) / w : 0,
                             h != 0 ? ParamFloat(TZvParam::RotateCenterY) / h : 0);
        } else {
            const TAnchor a = RotationAnchor(centerMode);
            centre = QPointF(a.X, a.Y);
        }
        TargetCom->SetRotationCenter(centre);
        static const QStringList keys = {QStringLiteral("FromAngle"), QStringLiteral("ToAngle")};
        SetRecoveryFloats(keys, {end, start});
    }
    if (IsNeedAniWork()) {
        BuildAnimations(AAniItems, {{TZvAniProp::RotateAngle, float(start), float(end)}});
        return;
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, end] {
        if (t)
            t->SetRotateAngle(float(end));
    };
}
