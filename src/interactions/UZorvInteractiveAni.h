#pragma once

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveTypes.h>

#include <QPointer>
#include <QString>


/** The component properties an interaction animates, by the path names the
 *  commands use ("Position.X", "Opacity", "Scale.Y", ...). */
enum class TZvAniProp {
    Unknown,
    PositionX,
    PositionY,
    Opacity,
    ScaleX,
    ScaleY,
    RotateAngle,
    RotationCenterX,
    RotationCenterY,
    Width,
    Height
};

/** The property of a path, letter case ignored; Unknown for anything else. */
TZvAniProp AniPropFromPath(const QString &APath);
/** The path the builder gives a command's short name: "X" is "Position.X",
 *  "ScaleX" is "Scale.X", "Alpha" is "Opacity"; other names stay as they are. */
QString AniPathOfName(const QString &AName);
/** The property of a command's short name or path (AniPathOfName, then AniPropFromPath). */
TZvAniProp AniPropOfName(const QString &AName);
/** The path of a property ("Position.X", ...); empty for Unknown. */
const QString &AniPathOfProp(TZvAniProp AProp);
float ReadAniProp(const TZorvComponent *ACom, TZvAniProp AProp);
void WriteAniProp(TZorvComponent *ACom, TZvAniProp AProp, float AValue);

/**
 * One property animation a command plays: plain data, played on the shared
 * clock as a record (no object of its own) by ZvPlayAni.
 */
struct TZvAniPlan
{
    TZorvComponent *Target = nullptr;
    TZvAniProp Property = TZvAniProp::Unknown;
    /** Seconds, as the commands give them. */
    double DurationSec = 0.2;
    bool StartFromCurrent = false;
    float StartFloat = 0;
    float StopFloat = 0;
    bool AutoReverse = false;
    bool Loop = false;
    TAniInterpolationType Interpolation = aiLinear;
    /** Easing direction: out when true. */
    bool IsOut = false;
    /** A guard of Target that outlives the animation (its player's): the
     *  record reads it instead of taking a guard of its own. */
    const QPointer<TZorvComponent> *Guard = nullptr;

    const QString &PropertyName() const { return AniPathOfProp(Property); }
    /** Whole milliseconds of one run, as played: anything shorter than 1 ms still plays one. */
    int DurationMs() const;
    /** The duration a run plays for one asked for: none plays as 1 ms. */
    static double PlayedSec(double ASec) { return ASec == 0 ? 0.001 : ASec; }
};

/** Told when an animation played by ZvPlayAni ends. */
class IZvAniClient
{
public:
    virtual ~IZvAniClient() = default;
    /** The animation @p AId wrote its last value (or was terminated). The
     *  client may start, terminate and cancel animations from here. */
    virtual void AniFinished(quint64 AId, bool IsByTerminate) = 0;
    /** A move's two animations (@p AId and the next id) ended together: as
     *  AniFinished for each in turn, which it calls unless told otherwise. */
    virtual void MoveFinished(quint64 AId, bool IsByTerminate)
    {
        AniFinished(AId, IsByTerminate);
        AniFinished(AId + 1, IsByTerminate);
    }
};

/**
 * Plays @p APlan on the shared clock from its next step and writes its start
 * value now (unless @p AWriteStart is false: the caller writes it); reports its
 * end to @p AClient. Returns the animation's id, or 0 when it does not start
 * (component hidden or gone).
 */
quint64 ZvPlayAni(const TZvAniPlan &APlan, IZvAniClient *AClient, bool AWriteStart = true);
/** A move's x and y animations as one: what ZvPlayMoveAni takes of their two plans. */
struct TZvMovePlay
{
    TZorvComponent *Target = nullptr;
    /** As TZvAniPlan::Guard. */
    const QPointer<TZorvComponent> *Guard = nullptr;
    /** Guard is known to hold Target (it is not read again). */
    bool GuardHolds = false;
    bool StartFromCurrent = false;
    /** With StartFromCurrent: FromX and FromY were read from the component just now (not read again). */
    bool FromIsCurrent = false;
    float FromX = 0, FromY = 0, ToX = 0, ToY = 0;
    /** Whole milliseconds of one run (TZvAniPlan::DurationMs). */
    int DurationMs = 1;
    bool AutoReverse = false;
    bool Loop = false;
    TAniInterpolationType Interpolation = aiLinear;
    bool IsOut = false;
};
/** Plays a move as ZvPlayMoveAni does, from what it takes of the plans. */
quint64 ZvPlayMove(const TZvMovePlay &AMove, IZvAniClient *AClient);
/** A move's x and y animations that can play as one (ZvPlayMoveAni): the same
 *  component and guard, timing, easing and kind of start. */
bool ZvPlaysAsOneMove(const TZvAniPlan &AX, const TZvAniPlan &AY);
/**
 * Plays a move's x and y animations (ZvPlaysAsOneMove) as one record: one
 * position write per step. Returns the x animation's id; the y animation's is
 * the next one. Both are reported at the end, x first; terminating or
 * cancelling either ends both. 0 when it does not start.
 */
quint64 ZvPlayMoveAni(const TZvAniPlan &AX, const TZvAniPlan &AY, IZvAniClient *AClient);
/** Stops a playing animation where it is and reports it terminated; nothing for an unknown id. */
void ZvTerminateAni(quint64 AId);
/** Stops a playing animation without a report (its client goes away). */
void ZvCancelAni(quint64 AId);
/** Animations playing on the shared clock as records (memory checks). */
int ZvPlayingAniCount();
/** Steps the shared clock has taken in the process: unchanged, no animation has moved meanwhile. */
quint64 ZvAniStepCount();

/**
 * A float animation of one property of one component. It holds the
 * component weakly: a component freed while it runs is simply no longer
 * written. Like the platform's, it does not start on a hidden component.
 */
class TZvPropertyAni : public TZorvFloatAni
{
    Q_OBJECT
public:
    TZvPropertyAni(TZorvComponent *ATarget, const QString &APropertyPath);
    ~TZvPropertyAni() override;

    TZorvComponent *Target() const;
    const QString &PropertyName() const { return FPath; }
    TZvAniProp Property() const { return FProp; }

    /** Seconds, as the commands give them. */
    double DurationSec() const { return FDurationSec; }
    void SetDurationSec(double ASeconds);
    bool StartFromCurrent = false;
    float StartFloat = 0;
    float StopFloat = 0;
    bool AutoReverse = false;
    bool Loop = false;
    /** Easing kind and direction (out when true). */
    void SetInterpolation(TAniInterpolationType AType, bool AIsOut);

    /** Starts from the current value when asked, else from StartFloat; stays
     *  stopped when the component is hidden or gone. */
    void StartAni();

    /** Animations alive in the process (memory checks). */
    static int LiveCount();

protected:
    void updateCurrentValue(const QVariant &AValue) override;
    void updateState(QAbstractAnimation::State ANewState, QAbstractAnimation::State AOldState) override;

private:
    friend class TZvAniTicker;
    /** Moves the animation on by AMs of the shared clock and writes its value;
     *  the last step goes through Qt, which ends the animation. */
    void Tick(int AMs);

    QPointer<TZorvComponent> FTarget;
    // What the shared clock needs per step, taken once at the start.
    TZorvComponent *FCom = nullptr;
    QEasingCurve FEasing;
    int FElapsed = 0;
    int FLoopMs = 1;
    int FTickerSlot = -1;
    float FFrom = 0;
    bool FLinear = true;
    QString FPath;
    TZvAniProp FProp;
    double FDurationSec = 0.2;
};
