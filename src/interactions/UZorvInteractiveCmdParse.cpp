/*
 * Turns the parameters of an interactive command into work on a target component: animation plans,
 * or steps kept as closures that run later. A player is taken for a command, its parameters are
 * resolved by name once and kept until a change count moves, and the parser for that command saves
 * the component's old values, reads its parameters and leaves plans or steps behind. A forward run
 * also stores the values that undo it in the command, and a recovery run reads those instead of
 * the parameters. Animated moves have a shorter way: they compile into a record that is played
 * again without parsing, and whose recovery values are written back to the command separately. The
 * target has to be set before a parse, as several parsers read it straight away.
 */
#include "UZorvInteractiveCmdParse.h"

#include "UZorvInteractiveAni.h"
#include "UZorvInteractiveWorker.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvPopupPanel.h>
#include <controls/UPromptWindows.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QMetaProperty>
#include <QPointer>

#include <cmath>
#include <optional>

#include <QHash>

// ---------------------------------------------------------------------------
// conversions

namespace {

// Never returns, so callers need no value after it. An empty variant is reported as Null because
// it has no useful type name of its own.
[[noreturn]] void RaiseConvert(const QVariant &AValue, const char *ATo)
{
    const QString from = AValue.isNull() ? QStringLiteral("Null") : QString::fromLatin1(AValue.typeName());
    throw EZvConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                              .arg(from, QLatin1String(ATo)));
}

bool IsNullValue(const QVariant &AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// Reads the variant's storage as a T without any check. The caller must have matched typeId() to
// exactly this T first; another type would have its bytes misread.
template <typename T>
T As(const QVariant &AValue)
{
    return *static_cast<const T *>(AValue.constData());
}

/** The number a variant of a plain number kind holds, read without Qt's general conversion. */
std::optional<double> PlainNumber(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Double: return As<double>(AValue);
    case QMetaType::Float: return double(As<float>(AValue));
    case QMetaType::Int: return double(As<int>(AValue));
    case QMetaType::UInt: return double(As<uint>(AValue));
    case QMetaType::LongLong: return double(As<qlonglong>(AValue));
    case QMetaType::ULongLong: return double(As<qulonglong>(AValue));
    case QMetaType::UChar: return double(As<uchar>(AValue));
    case QMetaType::SChar: return double(As<signed char>(AValue));
    case QMetaType::Char: return double(As<char>(AValue));
    case QMetaType::Short: return double(As<short>(AValue));
    case QMetaType::UShort: return double(As<ushort>(AValue));
    // Bool and text are left out on purpose of the result: an empty optional tells ZvVarToFloat to
    // go on with its own rules for them.
    default: return std::nullopt;
    }
}

} // namespace

// Tries the cheap plain kinds first, then refuses null, then parses text, and leaves the remaining
// types to Qt. Text must be a number once its outer blanks are trimmed: " 1.5 " gives 1.5, while
// "abc" or an empty text raises. Null raises too instead of counting as 0, so a missing parameter
// is noticed.
double ZvVarToFloat(const QVariant &AValue)
{
    if (const auto v = PlainNumber(AValue))
        return *v;
    if (IsNullValue(AValue))
        RaiseConvert(AValue, "Double");
    switch (AValue.typeId()) {
    case QMetaType::QString: {
        if (const auto v = TryStrToDoubleInv(AValue.toString().trimmed()))
            return *v;
        RaiseConvert(AValue, "Double");
    }
    case QMetaType::Bool: return AValue.toBool() ? 1.0 : 0.0;
    default: {
        bool ok = false;
        const double v = AValue.toDouble(&ok);
        if (!ok)
            RaiseConvert(AValue, "Double");
        return v;
    }
    }
}

// Whole kinds are copied without passing through double, which would lose digits above 2^53.
// Everything else goes through ZvVarToFloat and is rounded: 2.5 gives 2, 3.5 gives 4, and the text
// "7" gives 7.
qint64 ZvVarToInt64(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int: return As<int>(AValue);
    case QMetaType::UInt: return As<uint>(AValue);
    case QMetaType::LongLong: return As<qlonglong>(AValue);
    case QMetaType::UChar: return As<uchar>(AValue);
    case QMetaType::Char: return As<char>(AValue);
    case QMetaType::SChar: return As<signed char>(AValue);
    case QMetaType::Short: return As<short>(AValue);
    case QMetaType::UShort: return As<ushort>(AValue);
    case QMetaType::ULongLong: return qint64(As<qulonglong>(AValue));
    default: break;
    }
    // Floating values and number texts round to the nearest whole number, halves to even.
    const double v = ZvVarToFloat(AValue);
    // The bound lies just below 2^63 (about 9.223e18), so the cast that follows stays within
    // range. NaN and the infinities have no whole number and raise as well.
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        RaiseConvert(AValue, "Int64");
    return qint64(std::nearbyint(v));
}

// Narrows with a range check: 2147483648 raises a convert error instead of wrapping round to a
// negative number.
int ZvVarToInt(const QVariant &AValue)
{
    const qint64 v = ZvVarToInt64(AValue);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RaiseConvert(AValue, "Integer");
    return int(v);
}

// Takes a real bool first, then the words true and false in any letter case, then any number,
// where only 0 is false. So "0.5" is true, and a text such as "yes" raises from ZvVarToFloat, with
// Double named as the wanted type.
bool ZvVarToBool(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::Bool)
        return As<bool>(AValue);
    if (IsNullValue(AValue))
        RaiseConvert(AValue, "Boolean");
    if (AValue.typeId() == QMetaType::QString) {
        const QString t = AValue.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return ZvVarToFloat(AValue) != 0;
}

// ---------------------------------------------------------------------------
// prepared parameter names

namespace {

// The position of a name is its TZvParam value, so this list and the enum must keep the same
// order. Names are matched letter by letter and case by case, so each has to be spelled exactly as
// the parameters carry it.
constexpr const char *ParamNames[] = {
    "AniInterpolation", "AniDuration",   "AniInterpolationTypeOut", "AniAutoReverse", "AniLoop",
    "ValueFromCurrent", "ValueMode",     "Value",                   "ToValue",        "FromX",
    "FromY",            "ToX",           "ToY",                     "ByX",            "ByY",
    "MoveMode",         "MovePlaceHori", "MovePlaceVert",           "SelecedIndex",   "ForceSetVisible",
    "ForceFromInitValue", "FromWidth",   "FromHeight",              "ToWidth",        "ToHeight",
    "FromScaleX",       "FromScaleY",    "ToScaleX",                "ToScaleY",       "FromAngle",
    "ToAngle",          "ScrollTo",      "ResizeDirection",         "ScaleDirection", "RotateDirection",
    "RotateCenterX",    "RotateCenterY", "CenterMode",              "Delay"};
// Catches a name added on one side only. Two names swapped would still pass, and each would then
// read the other's parameter.
static_assert(std::size(ParamNames) == size_t(TZvParam::Count));

/** A cheap key of a name: its length and three of its letters. */
template <typename TText>
unsigned ParamKeyOf(const TText &AName)
{
    // The name must not be empty, since the first and last letters are read. For "ToX" the sum is
    // 3*131 + 84*31 + 88*7 + 111 = 3724, and its low eight bits give key 140. Both the table's
    // Latin-1 names and the QString looked up go through this one formula, so equal names get
    // equal keys.
    const qsizetype n = AName.size();
    const auto letter = [&](qsizetype i) { return unsigned(QChar(AName.at(i)).unicode()); };
    return (unsigned(n) * 131u + letter(0) * 31u + letter(n - 1) * 7u + letter(n / 2)) & 255u;
}

// Gives the TZvParam number of a name, or -1 for a name the players do not know.
int ParamIdOf(const QString &AName)
{
    // A name's key finds its one candidate, which a compare confirms: hashing every letter
    // of every parameter's name cost more than the rest of a command's parse.
    static const std::array<qint8, 256> Slots = [] {
        std::array<qint8, 256> table;
        table.fill(-1);
        for (int i = 0; i < int(TZvParam::Count); ++i) {
            // Names with the same key move on to the next free place, wrapping from 255 to 0. The
            // 39 names leave most of the 256 places free, which is what ends both this search and
            // the look-up below. Ids fit a qint8 as long as there are no more than 128 names.
            unsigned key = ParamKeyOf(QLatin1StringView(ParamNames[i]));
            while (table[key] >= 0)
                key = (key + 1) & 255u;
            table[key] = qint8(i);
        }
        return table;
    }();
    // ParamKeyOf reads the first letter, which an empty name does not have.
    if (AName.isEmpty())
        return -1;
    // Follows the same path as the filling of the table. A free place holds -1, which ends the
    // search and is itself the answer for an unknown name; a place with another name's id is
    // stepped over.
    for (unsigned key = ParamKeyOf(AName);; key = (key + 1) & 255u) {
        const int id = Slots[key];
        if (id < 0 || AName == QLatin1StringView(ParamNames[id]))
            return id;
    }
}

// A lasting empty variant, so that ParamRaw can return a reference even when the parameter is
// absent.
const QVariant &NullVariant()
{
    static const QVariant none;
    return none;
}

bool IsPlain(const TZvParamValue &AValue)
{
    return AValue.Kind == TZvParamValue::Whole || AValue.Kind == TZvParamValue::Floating ||
           AValue.Kind == TZvParamValue::Boolean;
}

} // namespace

namespace {

/** The value as the players read it, the plain kinds apart (the same kinds ZvVarToInt64 and PlainNumber take). */
TZvParamValue ValueOf(const QVariant &AValue)
{
    TZvParamValue v;
    switch (AValue.typeId()) {
    case QMetaType::Int: v.Kind = TZvParamValue::Whole; v.WholeValue = As<int>(AValue); break;
    case QMetaType::UInt: v.Kind = TZvParamValue::Whole; v.WholeValue = As<uint>(AValue); break;
    case QMetaType::LongLong: v.Kind = TZvParamValue::Whole; v.WholeValue = As<qlonglong>(AValue); break;
    case QMetaType::UChar: v.Kind = TZvParamValue::Whole; v.WholeValue = As<uchar>(AValue); break;
    case QMetaType::Char: v.Kind = TZvParamValue::Whole; v.WholeValue = As<char>(AValue); break;
    case QMetaType::SChar: v.Kind = TZvParamValue::Whole; v.WholeValue = As<signed char>(AValue); break;
    case QMetaType::Short: v.Kind = TZvParamValue::Whole; v.WholeValue = As<short>(AValue); break;
    case QMetaType::UShort: v.Kind = TZvParamValue::Whole; v.WholeValue = As<ushort>(AValue); break;
    case QMetaType::Double: v.Kind = TZvParamValue::Floating; v.FloatValue = As<double>(AValue); break;
    case QMetaType::Float: v.Kind = TZvParamValue::Floating; v.FloatValue = double(As<float>(AValue)); break;
    case QMetaType::Bool: v.Kind = TZvParamValue::Boolean; v.WholeValue = As<bool>(AValue) ? 1 : 0; break;
    // ULongLong, text and the rest are not unpacked. The Param* readers see Other and convert the
    // parameter's own variant with ZvVarTo*, which also raises the errors.
    default: v.Kind = TZvParamValue::Other; break;
    }
    return v;
}

} // namespace

// Two number compares stand in for a walk over the parameters. Both must agree before the resolved
// slots and values may be used again.
bool TZvPreparedParams::Matches(const TInteractiveCmdParamList &AParams) const
{
    // The list's count is never the same for two lists nor for two states of one.
    return FRevision == ZvInteractiveValuesRevision() && FListChange == AParams.ChangeCount();
}

// Resolves each parameter's name to a TZvParam and keeps its place in FNodes along with its
// unpacked value. Slots are cleared first, so a parameter removed from the list is no longer
// found. With the list Value, Foo, Value the slot of Value becomes 0: Foo gets a node but no slot,
// and the second Value is passed over.
void TZvPreparedParams::Prepare(const TInteractiveCmdParamList &AParams)
{
    // The count before the reads: a write meanwhile (none on this thread) is seen next time.
    FRevision = ZvInteractiveValuesRevision();
    FListChange = AParams.ChangeCount();
    FNodes.clear();
    FSlots.fill(-1);
    FValues.fill(TZvParamValue());
    for (const auto &p : AParams.Raw()) {
        const qsizetype slot = FNodes.size();
        FNodes.append(p);
        const int id = ParamIdOf(p->ParamName());
        // The first of a name counts, as a look-up by name finds it; a list too long for a slot is read past.
        if (id >= 0 && FSlots[size_t(id)] < 0 && slot <= 127) {
            FSlots[size_t(id)] = qint8(slot);
            FValues[size_t(id)] = ValueOf(p->Value());
        }
    }
}

// Gives a player ready for ParseCommand or Compile, with its Command set but no target yet. The
// result is null for a null command and for a name with no registered parser, so callers must test
// it. ASlot may be null, in which case a new player is made on each call.
std::shared_ptr<TZorvInteractiveCmdParser> ZvTakeCommandParser(const std::shared_ptr<TInteractiveCommand> &ACommand,
                                                               TZvPlayerSlot *ASlot)
{
    if (!ACommand)
        return nullptr;
    const QString &name = ACommand->CmdName;
    // A use count of 1 means that only the slot owns the player, so no run is still using its
    // steps. The name is compared by address and length, not by letters; a name that no longer
    // shares its text just leads to a new player.
    if (ASlot && ASlot->Command == ACommand.get() && ASlot->Player && ASlot->Player.use_count() == 1 &&
        name.constData() == ASlot->CmdName.constData() && name.size() == ASlot->CmdName.size()) {
        // The kept player is free (nobody but the slot holds it) and made for this command's name.
        ASlot->Player->ClearSteps();
        ASlot->Player->Command = ACommand.get();
        return ASlot->Player;
    }
    const TInteractiveCmdParserClass cls = GetInteractiveCommandParserClass(name);
    if (!cls.Create)
        return nullptr;
    std::shared_ptr<TZorvInteractiveCmdParser> player(cls.Create());
    player->Command = ACommand.get();
    // A player still busy with this same command stays in the slot, and the second one lives only
    // as long as its caller holds it. An empty slot, another command's slot or a free player is
    // replaced.
    if (ASlot && (!ASlot->Player || ASlot->Command != ACommand.get() || ASlot->Player.use_count() == 1)) {
        ASlot->Command = ACommand.get();
        ASlot->CmdName = name;
        ASlot->Player = player;
    }
    return player;
}

// ---------------------------------------------------------------------------
// what the players and the compiled runs share

namespace {

// The flag says that the saved values belong to an earlier round. Clearing it along with them
// makes this happen once, so the commands that follow add to the same set instead of wiping it.
void ResetSavedIfNew(TZorvComponent *ACom)
{
    if (ACom && ACom->InteractionHasExecuted()) {
        ACom->SetInteractionHasExecuted(false);
        ACom->InteractivePropDictionary().clear();
    }
}

/** Every name of @p ANames among the saved values by address (saved from that very list). */
bool HoldsSavedNames(const QList<TPropNameValue> &ASaved, const QStringList &ANames)
{
    // Comparing addresses can miss equal texts held in different buffers. That costs only time, as
    // SaveComProps then compares the letters before it saves anything.
    const auto sameText = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    return std::all_of(ANames.cbegin(), ANames.cend(), [&](const QString &name) {
        return std::any_of(ASaved.cbegin(), ASaved.cend(),
                           [&](const TPropNameValue &pv) { return sameText(pv.PropName, name); });
    });
}

/** Saves @p ACom's current value of each name once (until it enters the preview again). */
void SaveComProps(TZorvComponent *ACom, const QStringList &ANames)
{
    if (!ACom)
        return;
    // Has to come before the saved names are looked at; otherwise values left from an earlier
    // round would count as saved and the current ones would not be kept.
    ResetSavedIfNew(ACom);
    const QList<TPropNameValue> &saved = ACom->SavedInteractiveProps();
    // Names saved from the same list share their text: once every name is
    // there by address (the usual case after a command's first run) no text
    // is compared.
    if (HoldsSavedNames(saved, ANames))
        return;
    for (const QString &name : ANames) {
        const bool known = std::any_of(saved.cbegin(), saved.cend(), [&](const TPropNameValue &pv) {
            return (pv.PropName.constData() == name.constData() && pv.PropName.size() == name.size()) ||
                   pv.PropName == name;
        });
        if (known)
            continue;
        // A property the component does not have reads as invalid and is skipped, so callers may
        // name properties that only some components carry. The first value saved stands: later
        // commands find the name known and do not overwrite it.
        const QVariant v = ACom->GetComponentPropValue(name);
        if (!v.isValid())
            continue;
        ACom->InteractivePropDictionary().append(TPropNameValue{name, v});
    }
}

// AValues must have room for one number per key. Without a command, or with a value that is
// missing, ZvVarToFloat gets an empty variant and raises, so a recovery that has nothing stored
// does not quietly go to 0.
void RecoveryFloatsOf(const TInteractiveCommand *ACommand, const QStringList &AKeys, double *AValues)
{
    for (qsizetype i = 0; i < AKeys.size(); ++i)
        AValues[i] = ZvVarToFloat(ACommand ? ACommand->GetRecoveryValue(AKeys[i]) : QVariant());
}

// Values are matched to keys by position, and a key without a value gets 0. The array is replaced
// as a whole when its keys differ, so what another kind of run stored there is gone.
void SetRecoveryFloatsOf(TInteractiveCommand *ACommand, const QStringList &AKeys, std::initializer_list<double> AValues)
{
    if (!ACommand)
        return;
    const double *values = AValues.begin();
    const auto valueAt = [&](qsizetype i) { return i < qsizetype(AValues.size()) ? values[i] : 0.0; };
    // Every run of a command stores the same keys: the values change in place.
    QList<TKeyValue> &old = ACommand->RecoveryValueArray;
    // Keys copied from the same list share their text: most compare by address.
    const auto sameKey = [](const TKeyValue &kv, const QString &k) {
        return (kv.Key.constData() == k.constData() && kv.Key.size() == k.size()) || kv.Key == k;
    };
    // The keys must agree in number and order before the values may be changed in place, since
    // only the values are written on this path.
    if (old.size() == AKeys.size() && std::equal(old.cbegin(), old.cend(), AKeys.cbegin(), sameKey)) {
        for (qsizetype i = 0; i < AKeys.size(); ++i) {
            QVariant &v = old[i].Value;
            // Writing into the variant's storage is right only while it holds a double. A value of
            // another type is replaced by a new variant.
            if (v.typeId() == QMetaType::Double)
                *static_cast<double *>(v.data()) = valueAt(i);
            else
                v = QVariant(valueAt(i));
        }
        return;
    }
    QList<TKeyValue> list;
    list.reserve(AKeys.size());
    for (qsizetype i = 0; i < AKeys.size(); ++i)
        list << TKeyValue(AKeys[i], QVariant(valueAt(i)));
    ACommand->RecoveryValueArray = list;
}

/** One animation per track, shaped as @p AShape says. */
void AppendPlans(TZvAniPlans &AAniItems, const TZvCompiledCmd &AShape, TZorvComponent *ACom,
                 const TZorvInteractiveCmdParser::TTrack *ATracks, qsizetype ACount, bool AStartAtZero)
{
    for (qsizetype i = 0; i < ACount; ++i) {
        TZvAniPlan &ani = AAniItems.emplace_back();
        ani.Target = ACom;
        ani.Property = ATracks[i].Prop;
        ani.DurationSec = AShape.DurationSec;
        ani.StartFromCurrent = AShape.FromCurrent;
        // With AStartAtZero the track's own start is dropped. BuildAnimations asks for this when
        // the animation starts from the current value, and the plan then carries StartFromCurrent
        // as well.
        ani.StartFloat = AStartAtZero ? 0 : ATracks[i].Start;
        ani.StopFloat = ATracks[i].Stop;
        ani.Interpolation = AShape.Interpolation;
        ani.IsOut = AShape.IsOut;
        ani.AutoReverse = AShape.AutoReverse;
        ani.Loop = AShape.Loop;
    }
}

// Read by every move played: made once, without a guard to check on each read.
const QStringList GMoveSavedNames = {QStringLiteral("X"), QStringLiteral("Y")};

inline const QStringList &MoveSavedNames()
{
    return GMoveSavedNames;
}

/** Where a compiled move goes from where @p ACom is (TParser_CmdMove::MoveEnds). */
[[gnu::always_inline]] inline std::array<double, 4> MoveEndsOf(const TZvCompiledCmd &AMove,
                                                               const TZorvComponent *ACom)
{
    // The result is ordered fromX, fromY, toX, toY, and the recovery keys and animation tracks
    // rely on that order. The position is narrowed to float before any sum is made from it.
    const QPointF at = ACom->pos();
    const double x = float(at.x()), y = float(at.y());
    const double fromX = AMove.MoveFromCurrent ? x : AMove.FromX;
    const double fromY = AMove.MoveFromCurrent ? y : AMove.FromY;
    // The size is read only by the moves that need it: a step reads as little of the component as it can.
    switch (AMove.MoveMode) {
    // The offset is added to the start, not to where the component stands. From the current place
    // (100, 50) an offset of (30, -10) ends at (130, 40); with a given start of (0, 0) it ends at
    // (30, -10).
    case mmMoveBy: return {fromX, fromY, fromX + AMove.A, fromY + AMove.B};
    case mmMoveTo: return {fromX, fromY, AMove.A, AMove.B};
    // Place 0 goes one width towards smaller x, any other value one width the other way: at x 100
    // with width 40 the end is 60 or 140. The end is measured from the component's current place
    // even when the start was given by FromX and FromY.
    case mmMovePlaceHori: {
        const double w = ACom->Width();
        return {fromX, fromY, AMove.Place == 0 ? x - w : x + w, y};
    }
    // Takes any remaining mode as a vertical move, as ReadMove does. Here it is Place 2 that
    // subtracts the height; any other value adds it.
    default: {
        const double h = ACom->Height();
        return {fromX, fromY, x, AMove.Place == 2 ? y - h : y + h};
    }
    }
}

// The order must match the four numbers that MoveEndsOf and the recovery arrays carry, because
// values are stored and read by position.
const QStringList &MoveRecoveryKeys()
{
    static const QStringList keys = {QStringLiteral("FromX"), QStringLiteral("FromY"), QStringLiteral("ToX"),
                                     QStringLiteral("ToY")};
    return keys;
}

} // namespace

bool TZvCompiledCmd::Holds(const TInteractiveCommand &ACommand)
{
    // Every change of a list moves the trees' count too: while it stands, the
    // command's list is the one it was made from (the worker keeps its command).
    Q_ASSERT(Revision != ZvInteractiveValuesRevision() || ListChange == ACommand.Params.ChangeCount());
    // A ListChange of 0 marks a record that was never filled by Compile. The list itself is
    // compared only in the assert above, so the release path costs two tests.
    Q_UNUSED(ACommand)
    return ListChange != 0 && Revision == ZvInteractiveValuesRevision();
}

// Hands the recovery values kept in the record over to the command, where a run that goes through
// the parser looks for them. The flag is dropped as they are taken, so a second call does nothing.
// After a move from (100, 50) to (130, 40) the command holds FromX 130, FromY 40, ToX 100 and ToY
// 50.
void ZvStoreCompiledRecovery(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand)
{
    if (!ACompiled.HasRecovery)
        return;
    ACompiled.HasRecovery = false;
    const double *r = ACompiled.Recovery;
    if (ACompiled.Kind == TZvCompiledCmd::AnimatedMove)
        SetRecoveryFloatsOf(ACommand, MoveRecoveryKeys(), {r[0], r[1], r[2], r[3]});
}

void TZorvInteractiveCmdParser::Compile(TZvCompiledCmd &AOut)
{
    // Starting from an empty record also drops recovery values not yet passed to
    // ZvStoreCompiledRecovery, so a caller that still needs them must store them first.
    AOut = TZvCompiledCmd();
    if (!Command)
        return;
    // The answer is remembered per command, not per parameter value, so a changed AniInterpolation
    // would go unnoticed without this reset.
    FNeedAniOf = nullptr; // what an earlier parse found may no longer hold
    PrepareParams();
    // The counts before the reads, as the prepared parameters take them.
    const quint64 list = Command->Params.ChangeCount();
    const quint64 revision = ZvInteractiveValuesRevision();
    try {
        // A parser may have filled part of the record before it declined or raised. Both ways out
        // put back an empty record, whose kind is then not played by the compiled functions.
        if (!doCompile(AOut))
            AOut = TZvCompiledCmd();
        else
            AOut.DelayMs = ParsedDelayMs();
    } catch (const std::exception &) {
        // The player raises the same when it plays the command.
        AOut = TZvCompiledCmd();
    }
    // Not compiled holds as well: the player plays it until something changes.
    AOut.ListChange = list;
    AOut.Revision = revision;
}

// Each parameter read here has to be present, as a missing one raises: Compile turns that into
// "not compiled", while a parse passes it on. ValueFromCurrent is the exception when AFromCurrent
// is true, because it is then not read at all.
void TZorvInteractiveCmdParser::CompileAnimation(TZvCompiledCmd &AOut, bool AFromCurrent) const
{
    // The reads of BuildAnimations, in its order.
    AOut.DurationSec = ParamFloat(TZvParam::AniDuration) / 1000.0;
    TZvAniPlan played; // its rounding, as the worker plays it
    played.DurationSec = TZvAniPlan::PlayedSec(AOut.DurationSec);
    AOut.PlayMs = played.DurationMs();
    AOut.FromCurrent = AFromCurrent || ParamBool(TZvParam::ValueFromCurrent);
    AOut.IsOut = ParamBool(TZvParam::AniInterpolationTypeOut);
    AOut.Interpolation = TAniInterpolationType(ParamInt(TZvParam::AniInterpolation));
    AOut.AutoReverse = ParamBool(TZvParam::AniAutoReverse);
    AOut.Loop = ParamBool(TZvParam::AniLoop);
}

namespace {

/** The work of TZorvInteractiveCmdParser::PlayCompiled, one body for PlayCompiledNow as well. */
[[gnu::always_inline]] inline bool PlayCompiledIn(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand,
                                                  TZorvComponent *ATargetCom, bool IsRecovery, TZvCompiledEnds &AEnds)
{
    // A target gone meanwhile is not played: the run goes on without it.
    if (!ATargetCom)
        return false;
    switch (ACompiled.Kind) {
    case TZvCompiledCmd::AnimatedMove: {
        // The place is saved before the move starts, so the saved X and Y are those from before
        // any interaction.
        SaveComProps(ATargetCom, MoveSavedNames());
        double fromX, fromY, toX, toY;
        // Values still in the record are newer than the command's, since each forward run writes
        // them here and the command gets them only from ZvStoreCompiledRecovery. A recovery run
        // writes nothing back, so it can be repeated with the same ends.
        if (IsRecovery) {
            double r[4];
            if (ACompiled.HasRecovery)
                std::copy_n(ACompiled.Recovery, 4, r);
            else
                RecoveryFloatsOf(ACommand, MoveRecoveryKeys(), r);
            fromX = r[0], fromY = r[1], toX = r[2], toY = r[3];
        } else {
            const std::array<double, 4> e = MoveEndsOf(ACompiled, ATargetCom);
            fromX = e[0], fromY = e[1], toX = e[2], toY = e[3];
            // Kept here until the record is dropped (ZvStoreCompiledRecovery).
            double *r = ACompiled.Recovery;
            // Start and end change places, so playing the recovery runs the same way back.
            r[0] = toX, r[1] = toY, r[2] = fromX, r[3] = fromY;
            ACompiled.HasRecovery = true;
        }
        // The same narrowing to float that TParser_CmdMove::doParseCommand applies, so a compiled
        // move and a parsed one end at the same points.
        AEnds = {float(fromX), float(fromY), float(toX), float(toY)};
        return true;
    }
    case TZvCompiledCmd::None: break;
    }
    return false;
}

} // namespace

// Only works out the ends and keeps the recovery values; nothing moves until StartCompiled or
// CompiledPlans is given these ends. AEnds is written only when the result is true.
bool TZorvInteractiveCmdParser::PlayCompiled(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand,
                                             TZorvComponent *ATargetCom, bool IsRecovery, TZvCompiledEnds &AEnds)
{
    return PlayCompiledIn(ACompiled, ACommand, ATargetCom, IsRecovery, AEnds);
}

namespace {

/** The work of TZorvInteractiveCmdParser::StartCompiled; @p AFromIsCurrent as TZvMovePlay::FromIsCurrent. */
[[gnu::always_inline]] inline quint64 StartCompiledIn(const TZvCompiledCmd &ACompiled, TZorvComponent *ATargetCom,
                                                      const QPointer<TZorvComponent> *AGuard,
                                                      const TZvCompiledEnds &AEnds, IZvAniClient *AClient,
                                                      int &AIdCount, bool AFromIsCurrent)
{
    // Set before the kind is looked at, so that a record with nothing to play returns 0 with a
    // count of 0.
    AIdCount = 0;
    switch (ACompiled.Kind) {
    case TZvCompiledCmd::AnimatedMove: {
        TZvMovePlay move;
        move.Target = ATargetCom;
        move.Guard = AGuard;
        Q_ASSERT(!AGuard || AGuard->data() == ATargetCom);
        move.GuardHolds = AGuard != nullptr; // the caller's guard holds the target it gave
        move.StartFromCurrent = ACompiled.FromCurrent;
        move.FromIsCurrent = AFromIsCurrent;
        move.FromX = AEnds[0];
        move.FromY = AEnds[1];
        move.ToX = AEnds[2];
        move.ToY = AEnds[3];
        move.DurationMs = ACompiled.PlayMs;
        move.AutoReverse = ACompiled.AutoReverse;
        move.Loop = ACompiled.Loop;
        move.Interpolation = ACompiled.Interpolation;
        move.IsOut = ACompiled.IsOut;
        // One move drives both X and Y, so it counts as two animations, just as CompiledPlans
        // makes two plans of it.
        AIdCount = 2;
        return ZvPlayMove(move, AClient);
    }
    case TZvCompiledCmd::None: break;
    }
    return 0;
}

} // namespace

// Does the work of PlayCompiled and StartCompiled in one call. APlays tells a move that was not
// played at all from one that was handed to ZvPlayMove, whatever number that returned.
quint64 TZorvInteractiveCmdParser::PlayCompiledNow(TZvCompiledCmd &ACompiled, TInteractiveCommand *ACommand,
                                                   TZorvComponent *ATargetCom, const QPointer<TZorvComponent> *AGuard,
                                                   bool IsRecovery, TZvCompiledEnds &AEnds, IZvAniClient *AClient,
                                                   int &AIdCount, bool &APlays)
{
    AIdCount = 0;
    APlays = PlayCompiledIn(ACompiled, ACommand, ATargetCom, IsRecovery, AEnds);
    if (!APlays)
        return 0;
    // A forward move from where the component is was given that place just now.
    const bool fromIsCurrent = ACompiled.FromCurrent && ACompiled.MoveFromCurrent && !IsRecovery;
    return StartCompiledIn(ACompiled, ATargetCom, AGuard, AEnds, AClient, AIdCount, fromIsCurrent);
}

// Passes false for the start being current: the ends were worked out in an earlier call, and the
// component may have moved since.
quint64 TZorvInteractiveCmdParser::StartCompiled(const TZvCompiledCmd &ACompiled, TZorvComponent *ATargetCom,
                                                 const QPointer<TZorvComponent> *AGuard, const TZvCompiledEnds &AEnds,
                                                 IZvAniClient *AClient, int &AIdCount)
{
    return StartCompiledIn(ACompiled, ATargetCom, AGuard, AEnds, AClient, AIdCount, false);
}

// Makes ordinary plans from the same ends, for a caller that wants list entries instead of a
// started move. Numbers 0 and 2 of the ends belong to X, 1 and 3 to Y. The plans are added to what
// the list already holds.
void TZorvInteractiveCmdParser::CompiledPlans(const TZvCompiledCmd &ACompiled, TZorvComponent *ATargetCom,
                                              const TZvCompiledEnds &AEnds, TZvAniPlans &AAniItems)
{
    switch (ACompiled.Kind) {
    case TZvCompiledCmd::AnimatedMove: {
        const TTrack tracks[] = {{TZvAniProp::PositionX, AEnds[0], AEnds[2]}, {TZvAniProp::PositionY, AEnds[1], AEnds[3]}};
        AppendPlans(AAniItems, ACompiled, ATargetCom, tracks, 2, false);
        break;
    }
    case TZvCompiledCmd::None: break;
    }
}

// ---------------------------------------------------------------------------
// the framework

void TZorvInteractiveCmdParser::ClearSteps()
{
    DirectProc = nullptr;
    AniBeginProc = nullptr;
    AniEndProc = nullptr;
    FNeedAniOf = nullptr;
}

// Adds to AAniItems without clearing it, and leaves the steps in the player for the caller to run.
// Convert errors and wrong-target errors raised by the parser pass through to the caller.
void TZorvInteractiveCmdParser::ParseCommand(TZvAniPlans &AAniItems)
{
    if (!Command)
        return;
    ClearSteps(); // a player used again starts clean
    PrepareParams();
    doParseCommand(AAniItems);
}

// Cheap enough to call before each group of reads: when nothing has changed it only compares
// counts. Steps that read parameters when they run call it again for that reason.
void TZorvInteractiveCmdParser::PrepareParams()
{
    if (!Command) {
        FParams = nullptr;
        return;
    }
    // The names stay resolved while the command's list holds the same parameters.
    if (!FPrepared.Matches(Command->Params))
        FPrepared.Prepare(Command->Params);
    FParams = &FPrepared;
}

int TZorvInteractiveCmdParser::DelayMs()
{
    if (!Command)
        return 0;
    PrepareParams();
    return ParsedDelayMs();
}

// PrepareParams must have run, or the delay reads as 0. Unlike ParamInt this does not raise: an
// absent parameter or a text that is no number also gives 0, so a command without a delay plays at
// once.
int TZorvInteractiveCmdParser::ParsedDelayMs() const
{
    if (FParams) {
        const TZvParamValue &d = FParams->Value(TZvParam::Delay);
        if (d.Kind == TZvParamValue::Whole && d.WholeValue >= std::numeric_limits<int>::min() &&
            d.WholeValue <= std::numeric_limits<int>::max())
            return int(d.WholeValue);
    }
    const QVariant &v = ParamRaw(TZvParam::Delay);
    return v.isValid() ? v.toInt() : 0;
}

// Tells whether the command animates (AniInterpolation present and not 0) or is applied in one
// step. The answer is kept until ClearSteps or Compile resets it, as parsers may ask more than
// once in a run.
bool TZorvInteractiveCmdParser::IsNeedAniWork() const
{
    if (!Command)
        return false;
    if (FNeedAniOf == Command)
        return FNeedAni;
    if (!FParams)
        const_cast<TZorvInteractiveCmdParser *>(this)->PrepareParams();
    // A command without the parameter has nothing to animate with.
    if (IsPlain(FParams->Value(TZvParam::AniInterpolation)))
        FNeedAni = ParamInt(TZvParam::AniInterpolation) != 0;
    else {
        // Null is tested here because ParamInt would raise on it, while a command without the
        // parameter simply does not animate.
        const QVariant &v = ParamRaw(TZvParam::AniInterpolation);
        FNeedAni = !IsNullValue(v) && ZvVarToInt(v) != 0;
    }
    FNeedAniOf = Command;
    return FNeedAni;
}

void TZorvInteractiveCmdParser::ResetSavedPropsIfNew()
{
    ResetSavedIfNew(TargetCom);
}

void TZorvInteractiveCmdParser::SaveProps(const QStringList &ANames)
{
    SaveComProps(TargetCom, ANames);
}

// Uses CompileAnimation for the timing, so parsed and compiled animations read the same parameters
// in the same way. With AFromCurrent the Start of each track has no effect.
void TZorvInteractiveCmdParser::BuildAnimations(TZvAniPlans &AAniItems, const TTrack *ATracks, qsizetype ACount,
                                                bool AFromCurrent)
{
    TZvCompiledCmd shape;
    CompileAnimation(shape, AFromCurrent);
    AppendPlans(AAniItems, shape, TargetCom, ATracks, ACount, AFromCurrent);
}

const QVariant &TZorvInteractiveCmdParser::ParamRaw(TZvParam AName) const
{
    const TInteractiveCommandParam *p = FParams ? FParams->Find(AName) : nullptr;
    return p ? p->Value() : NullVariant();
}

// True for a parameter that is present even if its value is null. Use it before reading an
// optional parameter, since the typed readers raise on an absent one.
bool TZorvInteractiveCmdParser::HasParam(TZvParam AName) const
{
    return FParams && FParams->Find(AName);
}

// The plain kinds come from the prepared values, converted as ZvVarTo* would;
// anything else, and every failure (so that it raises the same message), from
// the parameter.

double TZorvInteractiveCmdParser::ParamFloat(TZvParam AName) const
{
    if (FParams) {
        const TZvParamValue &v = FParams->Value(AName);
        if (v.Kind == TZvParamValue::Whole || v.Kind == TZvParamValue::Boolean)
            return double(v.WholeValue);
        if (v.Kind == TZvParamValue::Floating)
            return v.FloatValue;
    }
    return ZvVarToFloat(ParamRaw(AName));
}

qint64 TZorvInteractiveCmdParser::ParamInt64(TZvParam AName) const
{
    if (FParams) {
        const TZvParamValue &v = FParams->Value(AName);
        if (v.Kind == TZvParamValue::Whole || v.Kind == TZvParamValue::Boolean)
            return v.WholeValue;
        // The limits are those of ZvVarToInt64. A number outside them falls through to it and
        // raises there.
        if (v.Kind == TZvParamValue::Floating && std::isfinite(v.FloatValue) && std::fabs(v.FloatValue) <= 9.2e18)
            return qint64(std::nearbyint(v.FloatValue));
    }
    return ZvVarToInt64(ParamRaw(AName));
}

int TZorvInteractiveCmdParser::ParamInt(TZvParam AName) const
{
    if (FParams && IsPlain(FParams->Value(AName))) {
        const qint64 v = ParamInt64(AName);
        // A value such as 3000000000 does not fit and goes on to ZvVarToInt, which raises the
        // convert error.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
    }
    return ZvVarToInt(ParamRaw(AName));
}

bool TZorvInteractiveCmdParser::ParamBool(TZvParam AName) const
{
    if (FParams) {
        const TZvParamValue &v = FParams->Value(AName);
        if (v.Kind == TZvParamValue::Whole || v.Kind == TZvParamValue::Boolean)
            return v.WholeValue != 0;
        if (v.Kind == TZvParamValue::Floating)
            return v.FloatValue != 0;
    }
    return ZvVarToBool(ParamRaw(AName));
}

// Without a command the result is an empty variant, and RecoveryFloat and RecoveryInt raise on
// that.
QVariant TZorvInteractiveCmdParser::RecoveryRaw(const QString &AKey) const
{
    return Command ? Command->GetRecoveryValue(AKey) : QVariant();
}

double TZorvInteractiveCmdParser::RecoveryFloat(const QString &AKey) const
{
    return ZvVarToFloat(RecoveryRaw(AKey));
}

int TZorvInteractiveCmdParser::RecoveryInt(const QString &AKey) const
{
    return ZvVarToInt(RecoveryRaw(AKey));
}

// Replaces the whole array, so all values one recovery needs must be given in a single call.
void TZorvInteractiveCmdParser::SetRecovery(const QList<TKeyValue> &AValues)
{
    if (Command)
        Command->RecoveryValueArray = AValues;
}

void TZorvInteractiveCmdParser::RecoveryFloats(const QStringList &AKeys, double *AValues) const
{
    RecoveryFloatsOf(Command, AKeys, AValues);
}

void TZorvInteractiveCmdParser::SetRecoveryFloats(const QStringList &AKeys, std::initializer_list<double> AValues)
{
    SetRecoveryFloatsOf(Command, AKeys, AValues);
}

// ---------------------------------------------------------------------------
// the parsers (resize, scale and rotate: UZorvInteractiveCmdParseGeometry.cpp)

namespace {

QVariant U8(int AValue)
{
    return QVariant::fromValue<uchar>(uchar(AValue));
}

QVariant F(double AValue)
{
    return QVariant(AValue);
}

// Starts only the first of the panel's entries and does nothing if it has none. Callers set the
// panel's new value or index first, so that it is in place when the entry runs.
void StartFireEntry(TZorvComponent *APanel, TZorvComponent *ARootSource)
{
    if (APanel && APanel->InteractiveEntries().Count() > 0)
        APanel->StartInteraction(QStringLiteral("atFire"), APanel->InteractiveEntries().Items(0), ARootSource);
}

void ShowLayerMissing()
{
    TToast::Show(MessageTable[msgInteractionTargetLayerNotExist], false, 0);
}

// Null when there is no command, when the source is gone, or when it is not a TZorvComponent.
TZorvComponent *SourceOf(const TInteractiveCommand *ACmd)
{
    return ACmd ? qobject_cast<TZorvComponent *>(ACmd->SourceCom.data()) : nullptr;
}

/** Text properties the "Set Text" command writes, in the order it looks for them. */
QString TextPropOf(TZorvComponent *ACom)
{
    // A valid value is taken as the sign that the component has the property, and the first hit
    // wins. Neither found gives an empty name, on which the caller gives up.
    for (const char *name : {"Text", "MultilineText"})
        if (ACom->GetComponentPropValue(QLatin1String(name)).isValid())
            return QLatin1String(name);
    return QString();
}

} // namespace

// Shows, hides or toggles the target, in one step or as a fade of its opacity. The fade needs the
// component shown while it runs, so a begin step shows it, and the end step sets the final state.
void TParser_CmdVisibility::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps({QStringLiteral("Visible"), QStringLiteral("IsShow"), QStringLiteral("Alpha100")});
    const bool forceFromInit = ParamBool(TZvParam::ForceFromInitValue);
    // ForceSetVisible is optional; HasParam keeps ParamBool from raising when it is absent.
    const bool forceSetVisible =
        HasParam(TZvParam::ForceSetVisible) && ParamBool(TZvParam::ForceSetVisible);
    int mode;
    if (IsDoRecovery()) {
        mode = RecoveryInt(QStringLiteral("ToValue"));
    } else {
        mode = ParamInt(TZvParam::Value);
        // Show and hide undo each other, and a toggle is undone by another toggle. A recovery run
        // reads this value and stores none of its own.
        const int opposite = mode == vbShow ? vbHide : mode == vbHide ? vbShow : vbToggle;
        SetRecovery({TKeyValue(QStringLiteral("ToValue"), U8(opposite))});
    }
    TZorvComponent *com = TargetCom;
    const float design = com ? com->AlphaValue() : 1.0f;
    QPointer<TZorvComponent> t = com;
    // Captures everything by value, since it runs after the parse has returned. The QPointer
    // becomes null if the component is destroyed meanwhile, and the step then does nothing.
    const auto apply = [t, mode, design, forceSetVisible](bool AAnimated) {
        if (!t)
            return;
        if (mode == vbToggle)
            t->SetIsShow(AAnimated ? t->opacity() != 0 : !t->IsShow());
        else if (mode == vbShow) {
            t->SetIsShow(true);
            t->setOpacity(design);
        } else
            t->SetIsShow(false);
        if (forceSetVisible)
            t->SetVisible(t->IsShow());
    };
    if (!IsNeedAniWork()) {
        DirectProc = [apply] { apply(false); };
        return;
    }
    if (!com)
        return;
    float stop;
    // A shown component fades to 0. A hidden one is set to opacity 0 first, so that it does not
    // flash at full opacity when the begin step shows it, and then fades up to its design value.
    if (mode == vbToggle) {
        if (com->IsShow())
            stop = 0;
        else {
            com->setOpacity(0);
            stop = design;
        }
    } else if (mode == vbShow) {
        // Puts the component into the opposite state first, so the fade runs in full even if it is
        // already shown.
        if (forceFromInit)
            com->SetIsShow(false);
        if (!com->IsShow())
            com->setOpacity(0);
        stop = design;
    } else {
        if (forceFromInit)
            com->SetIsShow(true);
        stop = 0;
    }
    if (mode == vbShow || mode == vbToggle)
        AniBeginProc = [t] {
            // For a toggle that fades out the component is still shown, so this does nothing. It
            // acts only for one that has to appear.
            if (t && !t->IsShow()) {
                t->SetVisible(true);
                t->SetIsShow(true);
            }
        };
    AniEndProc = [apply] { apply(true); };
    // The fade starts from the opacity the component has then, so the 0 given as start is not
    // used.
    BuildAnimations(AAniItems, {{TZvAniProp::Opacity, 0, stop}}, true);
}

// Reads only the parameters that the mode needs, because a missing one raises: a move by an offset
// need not carry ToX, nor a move from the current place FromX.
void TParser_CmdMove::ReadMove(TZvCompiledCmd &AOut) const
{
    AOut.MoveFromCurrent = ParamBool(TZvParam::ValueFromCurrent);
    if (!AOut.MoveFromCurrent) {
        AOut.FromX = ParamFloat(TZvParam::FromX);
        AOut.FromY = ParamFloat(TZvParam::FromY);
    }
    AOut.MoveMode = ParamInt(TZvParam::MoveMode);
    switch (AOut.MoveMode) {
    case mmMoveBy:
        AOut.A = ParamFloat(TZvParam::ByX);
        AOut.B = ParamFloat(TZvParam::ByY);
        break;
    case mmMoveTo:
        AOut.A = ParamFloat(TZvParam::ToX);
        AOut.B = ParamFloat(TZvParam::ToY);
        break;
    case mmMovePlaceHori: AOut.Place = ParamInt(TZvParam::MovePlaceHori); break;
    default: AOut.Place = ParamInt(TZvParam::MovePlaceVert); break;
    }
}

std::array<double, 4> TParser_CmdMove::MoveEnds(const TZvCompiledCmd &AMove, const TZorvComponent *ACom)
{
    return MoveEndsOf(AMove, ACom);
}

bool TParser_CmdMove::doCompile(TZvCompiledCmd &AOut)
{
    // Only the animated move: a direct one plays once its delay has passed, from a step kept until then.
    if (!IsNeedAniWork())
        return false;
    ReadMove(AOut);
    CompileAnimation(AOut, false);
    AOut.Kind = TZvCompiledCmd::AnimatedMove;
    return true;
}

// The parsed counterpart of PlayCompiledIn; the two must stay alike in their ends, narrowing and
// recovery values, as a command may be played by either.
void TParser_CmdMove::doParseCommand(TZvAniPlans &AAniItems)
{
    SaveProps(MoveSavedNames());
    double fromX, fromY, toX, toY;
    if (IsDoRecovery()) {
        double r[4];
        RecoveryFloats(MoveRecoveryKeys(), r);
        fromX = r[0];
        fromY = r[1];
        toX = r[2];
        toY = r[3];
    } else {
        TZvCompiledCmd move;
        ReadMove(move);
        const std::array<double, 4> e = MoveEnds(move, TargetCom);
        fromX = e[0];
        fromY = e[1];
        toX = e[2];
        toY = e[3];
        SetRecoveryFloats(MoveRecoveryKeys(), {toX, toY, fromX, fromY});
    }
    if (IsNeedAniWork()) {
        BuildAnimations(AAniItems, {{TZvAniProp::PositionX, float(fromX), float(toX)},
                                    {TZvAniProp::PositionY, float(fromY), float(toY)}});
        return;
    }
    // The end point is fixed now, at the parse. If the component moves before the step runs, it
    // still goes to this point.
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, toX, toY] {
        if (t)
            t->SetPoisition(float(toX), float(toY));
    };
}

// Source and target are held as QPointers because either may be destroyed before the step runs.
// The manager is looked up when the step runs, and without one nothing happens.
void TParser_CmdTerminate::doParseCommand(TZvAniPlans &)
{
    QPointer<TZorvComponent> source = SourceOf(Command);
    QPointer<TZorvComponent> target = TargetCom;
    DirectProc = [source, target] {
        if (IInteractiveManager *m = InteractiveManager())
            m->TerminateWorkerByTargetCom(source, target);
    };
}

// Raises at the parse when the target is no popup panel. The step captures this player, so the
// player has to live until the step has run or been dropped by ClearSteps.
void TParser_CmdPopupState::doParseCommand(TZvAniPlans &)
{
    auto *panel = qobject_cast<TZorvPopupPanelBase *>(TargetCom);
    if (!panel)
        throw EHalvikError(QStringLiteral("This command''s target component must be a TZorvPopupPanelBase type."));
    ResetSavedPropsIfNew();
    QPointer<TZorvPopupPanelBase> p = panel;
    // The state is read when the change is made, not when the command is parsed.
    DirectProc = [this, p] {
        PrepareParams(); // the parameters may have changed since the parse
        int state;
        if (IsDoRecovery()) {
            state = RecoveryInt(QStringLiteral("ToValue"));
        } else {
            state = ParamInt(TZvParam::Value);
            // Popup and close undo each other; any other state is undone by stPopupClose.
            const int opposite = state == stPopup ? stClose : state == stClose ? stPopup : stPopupClose;
            SetRecovery({TKeyValue(QStringLiteral("ToValue"), U8(opposite))});
        }
        if (!p)
            return;
        p->SetCurrentCmdParamValue(U8(state));
        StartFireEntry(p, nullptr);
    };
}

// Passes the raw parameter value to the panel without converting it, then starts the panel's entry
// with this command's source as its root source.
void TParser_CmdHover::doParseCommand(TZvAniPlans &)
{
    auto *panel = qobject_cast<TZorvHoverPanel *>(TargetCom);
    if (!panel)
        throw EHalvikError(QStringLiteral("This command''s target component must be a TZorvHoverPanel type."));
    ResetSavedPropsIfNew();
    QPointer<TZorvHoverPanel> p = panel;
    DirectProc = [this, p] {
        PrepareParams();
        const QVariant value = ParamRaw(TZvParam::Value);
        if (!p)
            return;
        // What the panel still plays of the last request (the pointer has moved on
        // meanwhile) gives way to this one.
        if (auto *m = dynamic_cast<TInteractiveManager *>(InteractiveManager()))
            m->TerminateRunsOfSource(p);
        p->SetCurrentCmdParamValue(value);
        StartFireEntry(p, SourceOf(Command));
    };
}

// Handles two kinds of target. A stack panel is given the index as a value and switches through
// its entry, with the index read when the step runs. A content panel has its index set directly,
// with the index read at the parse.
void TParser_CmdStackState::doParseCommand(TZvAniPlans &)
{
    QPointer<TZorvComponent> t = TargetCom;
    if (dynamic_cast<IStackPanelCom *>(TargetCom)) {
        SaveProps({QStringLiteral("ItemIndex")});
        DirectProc = [this, t] {
            PrepareParams();
            const int index = ParamInt(TZvParam::SelecedIndex);
            // The cast is made again from the QPointer, since the interface pointer found at the
            // parse would not show that the component is gone.
            auto *stack = dynamic_cast<IStackPanelCom *>(t.data());
            if (!stack)
                return;
            if (index < 0 || index >= stack->GetPanelItems().size()) {
                ShowLayerMissing();
                return;
            }
            if (index == stack->GetItemIndex())
                return;
            stack->SetCurrentCmdParamValue(QVariant(qint32(index)));
            StartFireEntry(t, nullptr);
        };
        return;
    }
    auto *content = dynamic_cast<IContentPanelCom *>(TargetCom);
    // A target of another kind cannot switch panels: the command does nothing.
    if (!content)
        return;
    SaveProps({QStringLiteral("SelectedIndex")});
    int index;
    if (IsDoRecovery()) {
        index = RecoveryInt(QStringLiteral("ToValue"));
    } else {
        // Recovery goes back to the index selected now: with panel 2 open and a command for panel
        // 0, ToValue is 2.
        SetRecovery({TKeyValue(QStringLiteral("ToValue"), QVariant(qint32(content->GetSelectedIndex())))});
        index = ParamInt(TZvParam::SelecedIndex);
    }
    DirectProc = [t, index] {
        auto *panel = dynamic_cast<IContentPanelCom *>(t.data());
        if (!panel)
            return;
        // Checked when the step runs, because the number of panels may differ from that at the
        // parse.
        if (index < 0 || index >= panel->GetPanelItems().size()) {
            ShowLayerMissing();
            return;
        }
        if (index == panel->GetSelectedIndex())
            return;
        panel->SetSelectedIndex(index);
        StartFireEntry(t, nullptr);
    };
}

// Scrolls during the parse itself and leaves neither a plan nor a step. A view that cannot scroll
// vertically returns before anything is saved, so the command's recovery values stay as they were.
void TParser_CmdScroll::doParseCommand(TZvAniPlans &)
{
    auto *view = dynamic_cast<IScrollViewCom *>(TargetCom);
    if (!view)
        throw EHalvikError(QStringLiteral("This command''s target component must be a TZorvScrollView type."));
    if (!view->CanVertScroll())
        return;
    SaveProps({QStringLiteral("VertPosition")});
    double pos;
    if (IsDoRecovery()) {
        pos = RecoveryFloat(QStringLiteral("ToValue"));
    } else {
        SetRecovery({TKeyValue(QStringLiteral("ToValue"), F(view->GetVertPosition()))});
        const double content = view->GetMaxValue().height(), viewport = view->GetViewPortSize().height();
        switch (ParamInt(TZvParam::ScrollTo)) {
        // With content 1000 high and a viewport of 300 the centre is 350 and the bottom 700.
        // Rounding keeps the centre on a whole position.
        case spCenter: pos = std::nearbyint((content - viewport) / 2); break;
        case spBottom: pos = content - viewport; break;
        default: pos = 0; break;
        }
    }
    view->SetVertPosition(float(pos));
}

void TParser_CmdText::doParseCommand(TZvAniPlans &)
{
    const QString prop = TextPropOf(TargetCom);
    if (prop.isEmpty())
        return;
    SaveProps({QStringLiteral("Text")});
    QString endText;
    if (IsDoRecovery()) {
        endText = VarToStrInv(RecoveryRaw(QStringLiteral("ToValue")));
    } else {
        const QString startText = TargetCom->GetComponentPropValue(prop).toString();
        endText = VarToStrInv(ParamRaw(TZvParam::ToValue));
        // ToValue holds the old text because recovery reads that key, so the text being replaced
        // becomes the end text of the way back.
        SetRecovery({TKeyValue(QStringLiteral("FromValue"), endText), TKeyValue(QStringLiteral("ToValue"), startText)});
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, prop, endText] {
        if (t)
            t->SetComponentPropValue(prop, endText);
    };
}

void TParser_CmdColor::doParseCommand(TZvAniPlans &)
{
    const QVariant current = TargetCom->GetComponentPropValue(QStringLiteral("Color"));
    if (!current.isValid())
        return;
    SaveProps({QStringLiteral("Color")});
    quint32 endColor;
    if (IsDoRecovery()) {
        endColor = quint32(ZvVarToInt64(RecoveryRaw(QStringLiteral("ToValue"))));
    } else {
        // Read as 64 bits and then cut to 32: a colour such as 4294901760 is too large for int,
        // and ParamInt would raise on it.
        endColor = quint32(ParamInt64(TZvParam::ToValue));
        SetRecovery({TKeyValue(QStringLiteral("FromValue"), QVariant(endColor)),
                     TKeyValue(QStringLiteral("ToValue"), QVariant(quint32(current.toLongLong())))});
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, endColor] {
        if (t)
            t->SetComponentPropValue(QStringLiteral("Color"), QVariant(endColor));
    };
}

// Goes through the meta-property because TextColor may be of different types in different
// components. A component without it is left alone.
void TParser_CmdTextColor::doParseCommand(TZvAniPlans &)
{
    const QMetaObject *mo = TargetCom->metaObject();
    const int index = mo->indexOfProperty("TextColor");
    if (index < 0)
        return;
    const QMetaProperty p = mo->property(index);
    // Only enums and whole-number types can take the colour as a number; a property of another
    // type gets no step.
    const auto isOrdinal = [&p] {
        if (p.isEnumType())
            return true;
        switch (p.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return true;
        default: return false;
        }
    };
    SaveProps({QStringLiteral("TextColor")});
    quint32 endColor;
    if (IsDoRecovery()) {
        endColor = quint32(ZvVarToInt64(RecoveryRaw(QStringLiteral("ToValue"))));
    } else {
        quint32 current = 0;
        // For a property that cannot be read as a number the stored recovery colour stays 0.
        if (isOrdinal() && p.isReadable())
            current = quint32(p.read(TargetCom).toLongLong());
        endColor = quint32(ParamInt64(TZvParam::ToValue));
        SetRecovery({TKeyValue(QStringLiteral("FromValue"), QVariant(endColor)),
                     TKeyValue(QStringLiteral("ToValue"), QVariant(current))});
    }
    if (!isOrdinal() || !p.isWritable())
        return;
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, p, endColor] {
        if (!t)
            return;
        QVariant v(endColor);
        // The property may be an enum or a wider integer, so the number is converted to its own
        // type first and written only if that works.
        if (v.convert(p.metaType()))
            p.write(t.data(), v);
    };
}

// ---------------------------------------------------------------------------
// registration

void RegisterInteractiveCmdParsers()
{
// The class name itself becomes the registered key, so renaming a class also changes the name its
// commands are found by. This has to run before ZvTakeCommandParser, which returns null for a name
// that has no parser yet.
#define ZV_REGISTER(NAME)                                                                                           \
    RegisterInteractiveCmdParserClass(QStringLiteral(#NAME),                                                        \
                                      []() -> std::unique_ptr<TZorvInteractiveCmdParser> { return std::make_unique<NAME>(); })
    ZV_REGISTER(TParser_CmdVisibility);
    ZV_REGISTER(TParser_CmdMove);
    ZV_REGISTER(TParser_CmdResizeState);
    ZV_REGISTER(TParser_CmdScaleState);
    ZV_REGISTER(TParser_CmdRotateState);
    ZV_REGISTER(TParser_CmdTerminate);
    ZV_REGISTER(TParser_CmdPopupState);
    ZV_REGISTER(TParser_CmdHover);
    ZV_REGISTER(TParser_CmdStackState);
    ZV_REGISTER(TParser_CmdScroll);
    ZV_REGISTER(TParser_CmdText);
    ZV_REGISTER(TParser_CmdColor);
    ZV_REGISTER(TParser_CmdTextColor);
#undef ZV_REGISTER
}
