#pragma once

#include <document/UZorvInteractiveData.h>

#include <QList>
#include <QPointF>
#include <QVarLengthArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

#include "UZorvInteractiveAni.h"

class TZorvComponent;

/** The animations one command plays (a resize has four at most): no list of its own on the heap. */
using TZvAniPlans = QVarLengthArray<TZvAniPlan, 4>;

/** The parameter names the players read. */
enum class TZvParam : quint8 {
    AniInterpolation,
    AniDuration,
    AniInterpolationTypeOut,
    AniAutoReverse,
    AniLoop,
    ValueFromCurrent,
    ValueMode,
    Value,
    ToValue,
    FromX,
    FromY,
    ToX,
    ToY,
    ByX,
    ByY,
    MoveMode,
    MovePlaceHori,
    MovePlaceVert,
    SelecedIndex,
    ForceSetVisible,
    ForceFromInitValue,
    FromWidth,
    FromHeight,
    ToWidth,
    ToHeight,
    FromScaleX,
    FromScaleY,
    ToScaleX,
    ToScaleY,
    FromAngle,
    ToAngle,
    ScrollTo,
    ResizeDirection,
    ScaleDirection,
    RotateDirection,
    RotateCenterX,
    RotateCenterY,
    CenterMode,
    Delay,
    Count
};

/** A parameter's value as a player reads it: the plain kinds as numbers, kept
 *  apart from the parameter; any other kind (text, ...) or a missing one is
 *  read from the parameter itself. */
struct TZvParamValue
{
    enum TKind : quint8 { Missing, Whole, Floating, Boolean, Other };
    TKind Kind = Missing;
    union {
        qint64 WholeValue = 0; // and Boolean, as 0 or 1
        double FloatValue;
    };
};

/**
 * A command's parameters resolved by name once: where each name the players
 * read sits in the command's list, and the values of the plain kinds. The
 * names stay true while the list keeps its change count (an added, removed or
 * replaced parameter, or the list replaced, moves it on; a parameter is named
 * when it is added). The values stay true while no parameter value was
 * written anywhere (ZvInteractiveValuesRevision); either change makes it
 * resolve names and values again. Checking it reads two counts, none of the
 * parameters; it keeps the parameters it resolved alive.
 */
class TZvPreparedParams
{
public:
    TZvPreparedParams() { FSlots.fill(-1); }
    /** Names and values still hold for @p AParams. */
    bool Matches(const TInteractiveCmdParamList &AParams) const;
    void Prepare(const TInteractiveCmdParamList &AParams);
    /** The first parameter of that name; null when the command has none. */
    const TInteractiveCommandParam *Find(TZvParam AParam) const
    {
        const qint8 slot = FSlots[size_t(AParam)];
        return slot < 0 ? nullptr : FNodes[slot].get();
    }
    /** The value of that name as read at the last Prepare. */
    const TZvParamValue &Value(TZvParam AParam) const { return FValues[size_t(AParam)]; }

private:
    // What every parse reads first, then the values; the parameters kept alive last.
    /** The value count the values were read at; 0: never. */
    quint64 FRevision = 0;
    /** The list's change count the names were resolved at; 0: never. */
    quint64 FListChange = 0;
    std::array<qint8, size_t(TZvParam::Count)> FSlots{};
    std::array<TZvParamValue, size_t(TZvParam::Count)> FValues{};
    QVarLengthArray<std::shared_ptr<const TInteractiveCommandParam>, 20> FNodes;
};

class TZorvInteractiveCmdParser;

/**
 * One command of a target compiled for the run time: everything a run of it
 * reads from its parameters, and the values that play it backwards, in one
 * small record (the run time keeps a target's records in one array). A run of
 * a compiled command reads neither its parameters nor its player. It holds
 * while the command's parameter list keeps the change count and the program's
 * values keep the count it was made at. Kinds that are not compiled (None)
 * play through their player.
 *
 * The recovery values a compiled run works out stay in the record; they are
 * written to the command (where a player reads them) when the record is
 * dropped: made again, or its worker freed (ZvStoreCompiledRecovery).
 */
struct TZvCompiledCmd
{
    enum TKind : quint8 { None, AnimatedMove };
    /** The counts it was made at; 0: never made. */
    quint64 ListChange = 0;
    quint64 Revision = 0;
    TKind Kind = None;
    /** Recovery holds values not yet written to the command. */
    bool HasRecovery = false;
    // the animation
    bool FromCurrent = false;
    bool IsOut = false;
    bool AutoReverse = false;
    bool Loop = false;
    TAniInterpolationType Interpolation = aiLinear;
    qint32 DelayMs = 0;
    double DurationSec = 0;
    /** Whole milliseconds of one run, as played (TZvAniPlan::DurationMs of a duration of 0 played as 1 ms). */
    qint32 PlayMs = 1;
    // the move
    bool MoveFromCurrent = false;
    qint32 MoveMode = 0;
    qint32 Place = 0;
    double FromX = 0, FromY = 0;
    /** ToX and ToY, or ByX and ByY, after the mode. */
    double A = 0, B = 0;
    /** The move's recovery values (from x, from y, to x, to y) of the last forward run. */
    double Recovery[4] = {0, 0, 0, 0};

    /** Made for @p ACommand's parameters as they are now. */
    bool Holds(const TInteractiveCommand &ACommand);
};

/** Where a compiled move's run goes: from x, from y, to x, to y. */
using TZvCompiledEnds = std::array<float, 4>;

/** Writes the recovery values a compiled run kept in @p ACompiled to @p ACommand (once). */
void ZvStoreCompiledRecovery(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand);

/** Where a player is kept between the runs of one command (the run time keeps one per command of a target). */
struct TZvPlayerSlot
{
    const TInteractiveCommand *Command = nullptr;
    /** The name the player was made for (shared text: it cannot change in place). */
    QString CmdName;
    std::shared_ptr<TZorvInteractiveCmdParser> Player;
};

/** A player for @p ACommand: the one kept in @p ASlot while it suits the
 *  command and no other worker holds it, else a new one, then kept there; null
 *  when no player is registered for the command's name. */
std::shared_ptr<TZorvInteractiveCmdParser> ZvTakeCommandParser(const std::shared_ptr<TInteractiveCommand> &ACommand,
                                                               TZvPlayerSlot *ASlot = nullptr);

/** A parameter or recovery value that is missing or of the wrong form. */
class EZvConvertError : public std::runtime_error
{
public:
    explicit EZvConvertError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
};

/**
 * Works out what one command does to its target right now: property
 * animations (plain records for the caller to play) or a
 * direct change, and in one case steps to run around the animations. Before
 * it changes anything it saves the target's earlier values (put back when the
 * preview ends) and stores in the command what plays it backwards.
 *
 * One parser serves one command worker at a time and is kept for its command
 * between runs (ZvTakeCommandParser); the worker sets Command, TargetCom and
 * the recovery flag and parses once per run, which drops the previous run's steps.
 */
class TZorvInteractiveCmdParser
{
public:
    virtual ~TZorvInteractiveCmdParser() = default;

    TInteractiveCommand *Command = nullptr;
    TZorvComponent *TargetCom = nullptr;
    std::function<void()> DirectProc;
    std::function<void()> AniBeginProc;
    std::function<void()> AniEndProc;
    void SetIsDoRecovery(bool AValue) { FIsDoRecovery = AValue; }

    /** One property's animation: from @p Start (unless it starts from the current value) to @p Stop. */
    struct TTrack
    {
        TZvAniProp Prop;
        float Start;
        float Stop;
    };

    /** The steps of an earlier parse are dropped: a player may be used again for the next run. */
    void ClearSteps();
    /** Appends the command's animations to @p AAniItems (an empty list); nothing without a command. */
    void ParseCommand(TZvAniPlans &AAniItems);
    /** The command plays as animations ("AniInterpolation" other than 0). */
    bool IsNeedAniWork() const;
    /** Compiles the command into @p AOut (kind None when it has no compiled
     *  form or a parameter it needs is missing or malformed: its player then
     *  plays it and raises as before). */
    void Compile(TZvCompiledCmd &AOut);
    /** Works out a compiled command's run on @p ATargetCom, as ParseCommand would
     *  (earlier values saved, recovery values stored or read): its animations'
     *  ends into @p AEnds. False when it plays nothing (no target). */
    static bool PlayCompiled(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand, TZorvComponent *ATargetCom,
                             bool IsRecovery, TZvCompiledEnds &AEnds);
    /** PlayCompiled and StartCompiled together, for a run without a delay: the
     *  start takes the position PlayCompiled read. Returns the first id as
     *  StartCompiled does; @p APlays is false when PlayCompiled plays nothing
     *  (then nothing starts). */
    static quint64 PlayCompiledNow(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand,
                                   TZorvComponent *ATargetCom, const QPointer<TZorvComponent> *AGuard,
                                   bool IsRecovery, TZvCompiledEnds &AEnds, IZvAniClient *AClient, int &AIdCount,
                                   bool &APlays);
    /** Plays a compiled run with the ends PlayCompiled gave on the shared clock, as
     *  its plans (CompiledPlans) would play with @p AGuard, which holds @p ATargetCom
     *  (as it does in PlayCompiledNow); returns the first id
     *  (0: not started) and in @p AIdCount how many follow it in order. */
    static quint64 StartCompiled(const TZvCompiledCmd &ACompiled, TZorvComponent *ATargetCom,
                                 const QPointer<TZorvComponent> *AGuard, const TZvCompiledEnds &AEnds,
                                 IZvAniClient *AClient, int &AIdCount);
    /** The animations of a compiled run with the ends PlayCompiled gave, as ParseCommand would append them. */
    static void CompiledPlans(const TZvCompiledCmd &ACompiled, TZorvComponent *ATargetCom, const TZvCompiledEnds &AEnds,
                              TZvAniPlans &AAniItems);
    /** The command's "Delay" in milliseconds (0 when it has none). */
    int DelayMs();
    /** The same, as read by the last parse. */
    int ParsedDelayMs() const;

protected:
    virtual void doParseCommand(TZvAniPlans &AAniItems) = 0;
    /** Fills the compiled form of the command (the parameters are prepared); false: it has none. */
    virtual bool doCompile(TZvCompiledCmd &) { return false; }
    /** The animation part of a compiled command, read as BuildAnimations reads it. */
    void CompileAnimation(TZvCompiledCmd &AOut, bool AFromCurrent) const;

    bool IsDoRecovery() const { return FIsDoRecovery; }
    /** Saves the target's current value of each name once (see the class comment). */
    void SaveProps(const QStringList &ANames);
    /** Clears the saved values when the target has just entered the preview. */
    void ResetSavedPropsIfNew();
    /** One animation per track; every one starts from the current value when
     *  @p AFromCurrent (or the command's "ValueFromCurrent") says so. */
    void BuildAnimations(TZvAniPlans &AAniItems, const TTrack *ATracks, qsizetype ACount, bool AFromCurrent = false);
    void BuildAnimations(TZvAniPlans &AAniItems, std::initializer_list<TTrack> ATracks, bool AFromCurrent = false)
    {
        BuildAnimations(AAniItems, ATracks.begin(), qsizetype(ATracks.size()), AFromCurrent);
    }
    /** What resize and scale share: the recovery keys (from x, from y, to x, to y,
     *  then the pair's from and to), the pair's properties and how it is set at once. */
    struct TBoxKind
    {
        const QStringList *Keys;
        TZvAniProp Prop1, Prop2;
        void (*SetPair)(TZorvComponent *, float, float);
    };
    /** Where a box change goes: the position and the pair, from and to. */
    struct TBoxEnds
    {
        QPointF From, To, PairFrom, PairTo;
    };
    /** A box change of resize and scale: a recovery run takes the ends kept by the
     *  forward run, which works them out with @p AForward and keeps them. The position
     *  (unless the anchor keeps it, @p AMovesPosition false) and the pair are animated
     *  where they change, or set at once. */
    void PlayBoxChange(TZvAniPlans &AAniItems, const TBoxKind &AKind, bool AMovesPosition,
                       const std::function<TBoxEnds()> &AForward);
    /** The pair a box change starts from: @p ACurrent, or the two parameters. */
    QPointF PairFrom(const QPointF &ACurrent, TZvParam AFrom1, TZvParam AFrom2) const;

    // Parameters and recovery values; a missing one or one of the wrong form raises EZvConvertError.
    // Parameters are read through the command's prepared names (resolved at
    // the start of each parse; a step run later resolves them again first).
    double ParamFloat(TZvParam AName) const;
    int ParamInt(TZvParam AName) const;
    qint64 ParamInt64(TZvParam AName) const;
    bool ParamBool(TZvParam AName) const;
    bool HasParam(TZvParam AName) const;
    const QVariant &ParamRaw(TZvParam AName) const;
    /** Resolves the command's parameter names (again). */
    void PrepareParams();
    double RecoveryFloat(const QString &AKey) const;
    int RecoveryInt(const QString &AKey) const;
    QVariant RecoveryRaw(const QString &AKey) const;
    void SetRecovery(const QList<TKeyValue> &AValues);
    /** The recovery values of those keys, in order, as numbers, into @p AValues. */
    void RecoveryFloats(const QStringList &AKeys, double *AValues) const;
    /** The recovery list becomes those keys with those numbers (floating values). */
    void SetRecoveryFloats(const QStringList &AKeys, std::initializer_list<double> AValues);

private:
    bool FIsDoRecovery = false;
    // IsNeedAniWork of one parse, asked several times while it builds.
    mutable bool FNeedAni = false;
    mutable const TInteractiveCommand *FNeedAniOf = nullptr;
    const TZvPreparedParams *FParams = nullptr;
    /** The names of the command last parsed: a player kept for its command resolves them once. */
    TZvPreparedParams FPrepared;
};

// Value conversions as the parsers use them: text read invariantly, halves to
// the even neighbour; null or malformed values raise EZvConvertError.
double ZvVarToFloat(const QVariant &AValue);
int ZvVarToInt(const QVariant &AValue);
qint64 ZvVarToInt64(const QVariant &AValue);
bool ZvVarToBool(const QVariant &AValue);

#define ZV_DECLARE_PARSER(NAME)                                                                                     \
    class NAME : public TZorvInteractiveCmdParser                                                                   \
    {                                                                                                                \
    protected:                                                                                                       \
        void doParseCommand(TZvAniPlans &AAniItems) override;                                            \
    };

ZV_DECLARE_PARSER(TParser_CmdVisibility)
class TParser_CmdMove : public TZorvInteractiveCmdParser
{
public:
    /** Where a move of @p AMove starts and ends on @p ACom: from x, from y, to x, to y. */
    static std::array<double, 4> MoveEnds(const TZvCompiledCmd &AMove, const TZorvComponent *ACom);

protected:
    void doParseCommand(TZvAniPlans &AAniItems) override;
    bool doCompile(TZvCompiledCmd &AOut) override;

private:
    /** The move's own parameters (the animation's aside), read as a forward run reads them. */
    void ReadMove(TZvCompiledCmd &AOut) const;
};
ZV_DECLARE_PARSER(TParser_CmdResizeState)
ZV_DECLARE_PARSER(TParser_CmdScaleState)
ZV_DECLARE_PARSER(TParser_CmdRotateState)
ZV_DECLARE_PARSER(TParser_CmdTerminate)
ZV_DECLARE_PARSER(TParser_CmdPopupState)
ZV_DECLARE_PARSER(TParser_CmdHover)
ZV_DECLARE_PARSER(TParser_CmdStackState)
ZV_DECLARE_PARSER(TParser_CmdScroll)
ZV_DECLARE_PARSER(TParser_CmdText)
ZV_DECLARE_PARSER(TParser_CmdColor)
ZV_DECLARE_PARSER(TParser_CmdTextColor)

#undef ZV_DECLARE_PARSER

/** Registers the thirteen parsers with the command registry under their class names. */
void RegisterInteractiveCmdParsers();
