#pragma once

#include <document/UZorvInteractiveData.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TZorvComponent;
struct TZvAniPlan;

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
 * One parser lives as long as its command worker; the worker sets Command,
 * TargetCom and the recovery flag and parses once per run.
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

    /** Appends the command's animations to @p AAniItems (an empty list); nothing without a command. */
    void ParseCommand(QList<TZvAniPlan> &AAniItems);
    /** The command plays as animations ("AniInterpolation" other than 0). */
    bool IsNeedAniWork() const;

protected:
    virtual void doParseCommand(QList<TZvAniPlan> &AAniItems) = 0;

    bool IsDoRecovery() const { return FIsDoRecovery; }
    /** Saves the target's current value of each name once (see the class comment). */
    void SaveProps(const QStringList &ANames);
    /** Clears the saved values when the target has just entered the preview. */
    void ResetSavedPropsIfNew();
    /** One animation per name, from the start to the stop value (both lists as
     *  long as the names; @p AStarts may be empty when every animation starts
     *  from the current value). Raises "Invalid Params!" when the lengths differ;
     *  a name outside the property table animates nothing. */
    void BuildAnimations(QList<TZvAniPlan> &AAniItems, const QStringList &ANames, const QList<float> &AStarts,
                         const QList<float> &AStops);
    /** A box change of resize and scale: the position (unless the anchor keeps it) and a
     *  pair of values named @p AName1 and @p AName2, animated where they change or set at
     *  once through @p ASetPair. */
    void PlayBoxChange(QList<TZvAniPlan> &AAniItems, bool AMovesPosition, const QPointF &AFrom,
                       const QPointF &ATo, const char *AName1, const char *AName2, const QPointF &APairFrom,
                       const QPointF &APairTo, void (*ASetPair)(TZorvComponent *, float, float));

    // Parameters and recovery values; a missing one or one of the wrong form raises EZvConvertError.
    double ParamFloat(const QString &AName) const;
    int ParamInt(const QString &AName) const;
    qint64 ParamInt64(const QString &AName) const;
    bool ParamBool(const QString &AName) const;
    QVariant ParamRaw(const QString &AName) const;
    double RecoveryFloat(const QString &AKey) const;
    int RecoveryInt(const QString &AKey) const;
    QVariant RecoveryRaw(const QString &AKey) const;
    void SetRecovery(const QList<TKeyValue> &AValues);
    /** The recovery values of those keys, in order, as numbers. */
    QList<double> RecoveryFloats(const QStringList &AKeys) const;
    /** The recovery list becomes those keys with those numbers (floating values). */
    void SetRecoveryFloats(const QStringList &AKeys, const QList<double> &AValues);

private:
    bool FIsDoRecovery = false;
    // IsNeedAniWork of one parse, asked several times while it builds.
    mutable const TInteractiveCommand *FNeedAniOf = nullptr;
    mutable bool FNeedAni = false;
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
        void doParseCommand(QList<TZvAniPlan> &AAniItems) override;                                            \
    };

ZV_DECLARE_PARSER(TParser_CmdVisibility)
ZV_DECLARE_PARSER(TParser_CmdMove)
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
