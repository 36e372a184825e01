// The parsers of "Resize", "Scale" and "Rotate": a fixed point of the
// component (its anchor) stays where it is while its geometry changes.

#include "UZorvInteractiveCmdParse.h"

#include <components/UZorvComBase.h>

#include <QPointer>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// A fixed point given as fractions of the component's width and height: 0 is the left or top edge,
// 1 the right or bottom edge, 0.5 the middle. Being fractions, the same anchor fits a component of
// any size.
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
    // The optional is dereferenced unchecked, so each value from rdTopLeft to rdBottom must have
    // its own case in ResizeAnchor. Values outside that range turn about the middle.
    if (AMode >= rdTopLeft && AMode <= rdBottom)
        return *ResizeAnchor(AMode);
    return TAnchor{0.5, 0.5};
}

/** The angle brought into 0..360: whole degrees modulo 360 keeping the sign, the fraction added back. */
double NormaliseAngle(double AAngle)
{
    // Worked example: -450.5 splits into -450 and -0.5; fmod leaves -90, the fraction makes it
    // -90.5, and adding 360 gives 269.5. A full 360 becomes 0.
    const double whole = std::trunc(AAngle);
    double r = std::fmod(whole, 360.0) + (AAngle - whole);
    if (r < 0)
        r += 360;
    return r;
}

/** The animations of a geometry command: only the properties that change, in the order added. */
struct TChangedProps
{
    // The caller's array, which must have room for each Add; the count is not checked against its
    // size. PlayBoxChange provides four: two for the position, two for the pair.
    TZorvInteractiveCmdParser::TTrack *Tracks;
    qsizetype Count = 0;
    void Add(TZvAniProp AProp, double AFrom, double ATo)
    {
        // The ends are compared as doubles, before they are narrowed to float for the track.
        if (AFrom == ATo)
            return;
        Tracks[Count++] = {AProp, float(AFrom), float(ATo)};
    }
};

} // namespace

// The direct change is only prepared here as DirectProc, while animations are appended at once.
// AForward is called at most once and before this returns, so callers may capture their locals by
// reference.
void TZorvInteractiveCmdParser::PlayBoxChange(TZvAniPlans &AAniItems, const TBoxKind &AKind, bool AMovesPosition,
                                              const std::function<TBoxEnds()> &AForward)
{
    TBoxEnds e;
    if (IsDoRecovery()) {
        // Eight values in the order of the keys, so each Keys list must have exactly this layout:
        // from x, from y, to x, to y, then the pair's from and to.
        double r[8];
        RecoveryFloats(*AKind.Keys, r);
        e = {{r[0], r[1]}, {r[2], r[3]}, {r[4], r[5]}, {r[6], r[7]}};
    } else {
        e = AForward();
        // Stored with the ends swapped, so a recovery run reads them straight and plays backwards.
        // A width going from 100 to 150 is kept as FromWidth 150 and ToWidth 100.
        SetRecoveryFloats(*AKind.Keys, {e.To.x(), e.To.y(), e.From.x(), e.From.y(), e.PairTo.x(), e.PairTo.y(),
                                        e.PairFrom.x(), e.PairFrom.y()});
    }
    if (IsNeedAniWork()) {
        TTrack tracks[4];
        TChangedProps changed{tracks};
        if (AMovesPosition) {
            changed.Add(TZvAniProp::PositionX, e.From.x(), e.To.x());
            changed.Add(TZvAniProp::PositionY, e.From.y(), e.To.y());
        }
        changed.Add(AKind.Prop1, e.PairFrom.x(), e.PairTo.x());
        changed.Add(AKind.Prop2, e.PairFrom.y(), e.PairTo.y());
        // When nothing changes, no animation is added and no direct step is set either.
        if (changed.Count > 0)
            BuildAnimations(AAniItems, tracks, changed.Count);
        return;
    }
    // The step runs after this method has returned, when the component may be gone: it holds a
    // guarded pointer and its own copy of the ends.
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, AMovesPosition, e, set = AKind.SetPair] {
        if (!t)
            return;
        if (AMovesPosition)
            t->SetPoisition(float(e.To.x()), float(e.To.y()));
        set(t, float(e.PairTo.x()), float(e.PairTo.y()));
    };
}

QPointF TZorvInteractiveCmdParser::PairFrom(const QPointF &ACurrent, TZvParam AFrom1, TZvParam AFrom2) const
{
    // The two from parameters are read only when the run does not start from the current value, so
    // a command that does may lack them.
    if (ParamBool(TZvParam::ValueFromCurrent))
        return ACurrent;
    return {ParamFloat(AFrom1), ParamFloat(AFrom2)};
}

void TParser_CmdResizeState::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
    static const QStringList keys = {QStringLiteral("FromX"),     QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),       QStringLiteral("FromWidth"), QStringLiteral("FromHeight"),
                                     QStringLiteral("ToWidth"),   QStringLiteral("ToHeight")};
    // The captureless lambda converts to the plain function pointer of TBoxKind. The record keeps
    // the address of the keys, so both are static.
    static const TBoxKind kind = {&keys, TZvAniProp::Width, TZvAniProp::Height, [](TZorvComponent *C, float W, float H) {
                                      C->SetWidth(W);
                                      C->SetHeight(H);
                                  }};
    const int direction = ParamInt(TZvParam::ResizeDirection);
    // With the top-left corner fixed, a resize never changes X and Y, so the position is left out
    // altogether.
    PlayBoxChange(AAniItems, kind, direction != rdTopLeft, [&] {
        const double x = TargetCom->X(), y = TargetCom->Y(), w = TargetCom->Width(), h = TargetCom->Height();
        const QPointF from = PairFrom({w, h}, TZvParam::FromWidth, TZvParam::FromHeight);
        QPointF to(ParamFloat(TZvParam::ToWidth), ParamFloat(TZvParam::ToHeight));
        // Mode 1 takes the parameters as the final size; any other mode adds them to the starting
        // size, so 100 with 20 gives 120.
        if (ParamInt(TZvParam::ValueMode) != 1)
            to += from;
        const QSizeF minSize = TargetCom->GetMinSize();
        // The minimum is applied after the addition and before the position is worked out, so the
        // anchor holds for the size really reached. The starting size is not limited.
        to = {std::max(to.x(), minSize.width()), std::max(to.y(), minSize.height())};
        // A direction no editor makes keeps the top-left corner.
        const TAnchor a = ResizeAnchor(direction).value_or(TAnchor{0, 0});
        // Both ends are measured from the present box. With x 10, width 100 and a centre anchor,
        // growing to 160 ends at 10 + 0.5 * (100 - 160) = -20, and the middle stays at 60.
        return TBoxEnds{{x + a.X * (w - from.x()), y + a.Y * (h - from.y())},
                        {x + a.X * (w - to.x()), y + a.Y * (h - to.y())},
                        from,
                        to};
    });
}

void TParser_CmdScaleState::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("ScaleX"), QStringLiteral("ScaleY")});
    static const QStringList keys = {QStringLiteral("FromX"),      QStringLiteral("FromY"),      QStringLiteral("ToX"),
                                     QStringLiteral("ToY"),        QStringLiteral("FromScaleX"), QStringLiteral("FromScaleY"),
                                     QStringLiteral("ToScaleX"),   QStringLiteral("ToScaleY")};
    static const TBoxKind kind = {&keys, TZvAniProp::ScaleX, TZvAniProp::ScaleY, [](TZorvComponent *C, float X, float Y) {
                                      C->SetScaleX(X);
                                      C->SetScaleY(Y);
                                  }};
    const int direction = ParamInt(TZvParam::ScaleDirection);
    PlayBoxChange(AAniItems, kind, direction != smTopLeft, [&] {
        const double x = TargetCom->X(), y = TargetCom->Y(), w = TargetCom->Width(), h = TargetCom->Height();
        const QPointF current(TargetCom->ScaleX(), TargetCom->ScaleY());
        const bool fromCurrent = ParamBool(TZvParam::ValueFromCurrent);
        const QPointF from = PairFrom(current, TZvParam::FromScaleX, TZvParam::FromScaleY);
        QPointF to(ParamFloat(TZvParam::ToScaleX), ParamFloat(TZvParam::ToScaleY));
        // Scales combine by multiplying, unlike sizes: from 2 with a parameter of 1.5 ends at 3
        // unless the mode is 1.
        if (ParamInt(TZvParam::ValueMode) != 1)
            to = {to.x() * from.x(), to.y() * from.y()};
        // The end of the run that starts elsewhere is where the component is;
        // the other is given (custom) or keeps the anchor where it is now.
        // A direction no editor makes keeps the top-left corner.
        const TAnchor a = ScaleAnchor(direction).value_or(TAnchor{0, 0});
        const bool custom = direction == smCustom;
        const QPointF at(x, y);
        if (fromCurrent) {
            // Width times the scale difference is the growth to share out. With x 10, width 100, a
            // centre anchor and scale 1 going to 2, the end is 10 + 0.5 * 100 * (1 - 2) = -40.
            const QPointF end = custom ? QPointF(ParamFloat(TZvParam::ToX), ParamFloat(TZvParam::ToY))
                                       : QPointF(x + a.X * w * (current.x() - to.x()), y + a.Y * h * (current.y() - to.y()));
            return TBoxEnds{at, end, from, to};
        }
        // The same formula with the starting scale: from 0.5 while the current scale is 1 starts
        // at 10 + 0.5 * 100 * 0.5 = 35 for that component.
        const QPointF start = custom ? QPointF(ParamFloat(TZvParam::FromX), ParamFloat(TZvParam::FromY))
                                     : QPointF(x + a.X * w * (current.x() - from.x()), y + a.Y * h * (current.y() - from.y()));
        return TBoxEnds{start, at, from, to};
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
        // The forward run puts the component at its starting angle at once, even when an animation
        // follows. SaveProps has to come first, or this angle would be saved as the earlier one.
        TargetCom->SetRotateAngle(float(start));
        const double to = ParamFloat(TZvParam::ToAngle);
        // Only mode 0 is relative here, whereas resize and scale treat every mode but 1 as
        // relative.
        const bool relative = ParamInt(TZvParam::ValueMode) == 0;
        switch (ParamInt(TZvParam::RotateDirection)) {
        // An absolute target below the start gets one more turn so that the angle rises: from 90
        // to 30 ends at 390, a turn of 300 degrees.
        case rmClockwise: end = relative ? start + to : (to >= start ? to : to + 360); break;
        // The mirror case: from 30 to 90 ends at -270, so the angle falls by 300 degrees. A target
        // equal to the start gives no turn in either direction.
        case rmCounterClockwise: end = relative ? start - to : (to > start ? to - 360 : to); break;
        default: end = 0; break;
        }
        const int centerMode = ParamInt(TZvParam::CenterMode);
        QPointF centre;
        if (centerMode == 9) {
            const double w = TargetCom->Width(), h = TargetCom->Height();
            // A custom centre is given as a distance and divided by the size to get the fraction
            // the component takes: 50 in a width of 200 is 0.25. A zero size gives 0 instead of a
            // division by zero.
            centre = QPointF(w != 0 ? ParamFloat(TZvParam::RotateCenterX) / w : 0,
                             h != 0 ? ParamFloat(TZvParam::RotateCenterY) / h : 0);
        } else {
            const TAnchor a = RotationAnchor(centerMode);
            centre = QPointF(a.X, a.Y);
        }
        TargetCom->SetRotationCenter(centre);
        static const QStringList keys = {QStringLiteral("FromAngle"), QStringLiteral("ToAngle")};
        // Swapped as in PlayBoxChange. The angles are kept beyond 0..360, so a turn from 90 to 390
        // plays back from 390 to 90 along the same way.
        SetRecoveryFloats(keys, {end, start});
    }
    if (IsNeedAniWork()) {
        // The track is added even when both angles are equal, unlike the box changes.
        BuildAnimations(AAniItems, {{TZvAniProp::RotateAngle, float(start), float(end)}});
        return;
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, end] {
        if (t)
            t->SetRotateAngle(float(end));
    };
}
