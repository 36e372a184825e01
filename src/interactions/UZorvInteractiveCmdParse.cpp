#include "UZorvInteractiveCmdParse.h"

#include "UZorvInteractiveAni.h"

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

// ---------------------------------------------------------------------------
// conversions

namespace {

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

} // namespace

double ZvVarToFloat(const QVariant &AValue)
{
    if (IsNullValue(AValue))
        RaiseConvert(AValue, "Double");
    switch (AValue.typeId()) {
    case QMetaType::QString: {
        if (const auto v = TryStrToFloatInv(AValue.toString().trimmed()))
            return double(*v);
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

qint64 ZvVarToInt64(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return AValue.toLongLong();
    case QMetaType::ULongLong: return qint64(AValue.toULongLong());
    default: break;
    }
    // Floating values and number texts round to the nearest whole number, halves to even.
    const double v = ZvVarToFloat(AValue);
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        RaiseConvert(AValue, "Int64");
    return qint64(std::nearbyint(v));
}

int ZvVarToInt(const QVariant &AValue)
{
    const qint64 v = ZvVarToInt64(AValue);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RaiseConvert(AValue, "Integer");
    return int(v);
}

bool ZvVarToBool(const QVariant &AValue)
{
    if (IsNullValue(AValue))
        RaiseConvert(AValue, "Boolean");
    if (AValue.typeId() == QMetaType::Bool)
        return AValue.toBool();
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
// the framework

void TZorvInteractiveCmdParser::ParseCommand(QList<TZvAniPlan> &AAniItems)
{
    if (!Command)
        return;
    FNeedAniOf = nullptr; // read afresh for every parse
    doParseCommand(AAniItems);
}

bool TZorvInteractiveCmdParser::IsNeedAniWork() const
{
    if (!Command)
        return false;
    if (FNeedAniOf == Command)
        return FNeedAni;
    const QVariant v = Command->GetValue(QStringLiteral("AniInterpolation"));
    // A command without the parameter has nothing to animate with.
    FNeedAni = !IsNullValue(v) && ZvVarToInt(v) != 0;
    FNeedAniOf = Command;
    return FNeedAni;
}

void TZorvInteractiveCmdParser::ResetSavedPropsIfNew()
{
    if (TargetCom && TargetCom->InteractionHasExecuted()) {
        TargetCom->SetInteractionHasExecuted(false);
        TargetCom->InteractivePropDictionary().clear();
    }
}

void TZorvInteractiveCmdParser::SaveProps(const QStringList &ANames)
{
    if (!TargetCom)
        return;
    ResetSavedPropsIfNew();
    QList<TPropNameValue> &saved = TargetCom->InteractivePropDictionary();
    for (const QString &name : ANames) {
        const bool known = std::any_of(saved.cbegin(), saved.cend(),
                                       [&](const TPropNameValue &pv) { return pv.PropName == name; });
        if (known)
            continue;
        const QVariant v = TargetCom->GetComponentPropValue(name);
        if (!v.isValid())
            continue;
        saved.append(TPropNameValue{name, v});
    }
}

void TZorvInteractiveCmdParser::BuildAnimations(QList<TZvAniPlan> &AAniItems, const QStringList &ANames,
                                                const QList<float> &AStarts, const QList<float> &AStops)
{
    if (ANames.size() != AStops.size() || (!AStarts.isEmpty() && AStarts.size() != ANames.size()))
        throw EHalvikError(QStringLiteral("Invalid Params!"));
    const double duration = ParamFloat(QStringLiteral("AniDuration")) / 1000.0;
    const bool fromCurrent = AStarts.isEmpty() || ParamBool(QStringLiteral("ValueFromCurrent"));
    const bool isOut = ParamBool(QStringLiteral("AniInterpolationTypeOut"));
    const auto interpolation = TAniInterpolationType(ParamInt(QStringLiteral("AniInterpolation")));
    const bool autoReverse = ParamBool(QStringLiteral("AniAutoReverse"));
    const bool loop = ParamBool(QStringLiteral("AniLoop"));
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        TZvAniPlan &ani = AAniItems.emplace_back();
        ani.Target = TargetCom;
        ani.Property = AniPropOfName(ANames[i]);
        ani.DurationSec = duration;
        ani.StartFromCurrent = fromCurrent;
        ani.StartFloat = AStarts.isEmpty() ? 0 : AStarts[i];
        ani.StopFloat = AStops[i];
        ani.Interpolation = interpolation;
        ani.IsOut = isOut;
        ani.AutoReverse = autoReverse;
        ani.Loop = loop;
    }
}

QVariant TZorvInteractiveCmdParser::ParamRaw(const QString &AName) const
{
    return Command ? Command->GetValue(AName) : QVariant();
}

double TZorvInteractiveCmdParser::ParamFloat(const QString &AName) const
{
    return ZvVarToFloat(ParamRaw(AName));
}

int TZorvInteractiveCmdParser::ParamInt(const QString &AName) const
{
    return ZvVarToInt(ParamRaw(AName));
}

qint64 TZorvInteractiveCmdParser::ParamInt64(const QString &AName) const
{
    return ZvVarToInt64(ParamRaw(AName));
}

bool TZorvInteractiveCmdParser::ParamBool(const QString &AName) const
{
    return ZvVarToBool(ParamRaw(AName));
}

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

void TZorvInteractiveCmdParser::SetRecovery(const QList<TKeyValue> &AValues)
{
    if (Command)
        Command->RecoveryValueArray = AValues;
}

QList<double> TZorvInteractiveCmdParser::RecoveryFloats(const QStringList &AKeys) const
{
    QList<double> values;
    values.reserve(AKeys.size());
    for (const QString &key : AKeys)
        values << RecoveryFloat(key);
    return values;
}

void TZorvInteractiveCmdParser::SetRecoveryFloats(const QStringList &AKeys, const QList<double> &AValues)
{
    if (!Command)
        return;
    // Every run of a command stores the same keys: the values change in place.
    QList<TKeyValue> &old = Command->RecoveryValueArray;
    if (old.size() == AKeys.size() &&
        std::equal(old.cbegin(), old.cend(), AKeys.cbegin(), [](const TKeyValue &kv, const QString &k) { return kv.Key == k; })) {
        for (qsizetype i = 0; i < AKeys.size(); ++i)
            old[i].Value = QVariant(AValues.value(i));
        return;
    }
    QList<TKeyValue> list;
    list.reserve(AKeys.size());
    for (qsizetype i = 0; i < AKeys.size(); ++i)
        list << TKeyValue(AKeys[i], QVariant(AValues.value(i)));
    SetRecovery(list);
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

void StartFireEntry(TZorvComponent *APanel, TZorvComponent *ARootSource)
{
    if (APanel && APanel->InteractiveEntries().Count() > 0)
        APanel->StartInteraction(QStringLiteral("atFire"), APanel->InteractiveEntries().Items(0), ARootSource);
}

void ShowLayerMissing()
{
    TToast::Show(MessageTable[msgInteractionTargetLayerNotExist], false, 0);
}

TZorvComponent *SourceOf(const TInteractiveCommand *ACmd)
{
    return ACmd ? qobject_cast<TZorvComponent *>(ACmd->SourceCom.data()) : nullptr;
}

/** Text properties the "Set Text" command writes, in the order it looks for them. */
QString TextPropOf(TZorvComponent *ACom)
{
    for (const char *name : {"Text", "MultilineText"})
        if (ACom->GetComponentPropValue(QLatin1String(name)).isValid())
            return QLatin1String(name);
    return QString();
}

} // namespace

void TParser_CmdVisibility::doParseCommand(QList<TZvAniPlan> &AAniItems)
{
    SaveProps({QStringLiteral("Visible"), QStringLiteral("IsShow"), QStringLiteral("Alpha100")});
    const bool forceFromInit = ParamBool(QStringLiteral("ForceFromInitValue"));
    const bool forceSetVisible =
        Command->Params.HasParam(QStringLiteral("ForceSetVisible")) && ParamBool(QStringLiteral("ForceSetVisible"));
    int mode;
    if (IsDoRecovery()) {
        mode = RecoveryInt(QStringLiteral("ToValue"));
    } else {
        mode = ParamInt(QStringLiteral("Value"));
        const int opposite = mode == vbShow ? vbHide : mode == vbHide ? vbShow : vbToggle;
        SetRecovery({TKeyValue(QStringLiteral("ToValue"), U8(opposite))});
    }
    TZorvComponent *com = TargetCom;
    const float design = com ? com->AlphaValue() : 1.0f;
    QPointer<TZorvComponent> t = com;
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
    if (mode == vbToggle) {
        if (com->IsShow())
            stop = 0;
        else {
            com->setOpacity(0);
            stop = design;
        }
    } else if (mode == vbShow) {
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
            if (t && !t->IsShow()) {
                t->SetVisible(true);
                t->SetIsShow(true);
            }
        };
    AniEndProc = [apply] { apply(true); };
    BuildAnimations(AAniItems, {QStringLiteral("Alpha")}, {}, {stop});
}

void TParser_CmdMove::doParseCommand(QList<TZvAniPlan> &AAniItems)
{
    static const QStringList xy = {QStringLiteral("X"), QStringLiteral("Y")};
    SaveProps(xy);
    double fromX, fromY, toX, toY;
    static const QStringList keys = {QStringLiteral("FromX"), QStringLiteral("FromY"), QStringLiteral("ToX"),
                                     QStringLiteral("ToY")};
    if (IsDoRecovery()) {
        const QList<double> r = RecoveryFloats(keys);
        fromX = r[0];
        fromY = r[1];
        toX = r[2];
        toY = r[3];
    } else {
        const double x = TargetCom->X(), y = TargetCom->Y();
        const double w = TargetCom->Width(), h = TargetCom->Height();
        if (ParamBool(QStringLiteral("ValueFromCurrent"))) {
            fromX = x;
            fromY = y;
        } else {
            fromX = ParamFloat(QStringLiteral("FromX"));
            fromY = ParamFloat(QStringLiteral("FromY"));
        }
        switch (ParamInt(QStringLiteral("MoveMode"))) {
        case mmMoveBy:
            toX = fromX + ParamFloat(QStringLiteral("ByX"));
            toY = fromY + ParamFloat(QStringLiteral("ByY"));
            break;
        case mmMoveTo:
            toX = ParamFloat(QStringLiteral("ToX"));
            toY = ParamFloat(QStringLiteral("ToY"));
            break;
        case mmMovePlaceHori:
            toY = y;
            toX = ParamInt(QStringLiteral("MovePlaceHori")) == 0 ? x - w : x + w;
            break;
        default:
            toX = x;
            toY = ParamInt(QStringLiteral("MovePlaceVert")) == 2 ? y - h : y + h;
            break;
        }
        SetRecoveryFloats(keys, {toX, toY, fromX, fromY});
    }
    if (IsNeedAniWork()) {
        BuildAnimations(AAniItems, xy, {float(fromX), float(fromY)},
                        {float(toX), float(toY)});
        return;
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, toX, toY] {
        if (t)
            t->SetPoisition(float(toX), float(toY));
    };
}

void TParser_CmdTerminate::doParseCommand(QList<TZvAniPlan> &)
{
    QPointer<TZorvComponent> source = SourceOf(Command);
    QPointer<TZorvComponent> target = TargetCom;
    DirectProc = [source, target] {
        if (IInteractiveManager *m = InteractiveManager())
            m->TerminateWorkerByTargetCom(source, target);
    };
}

void TParser_CmdPopupState::doParseCommand(QList<TZvAniPlan> &)
{
    auto *panel = qobject_cast<TZorvPopupPanelBase *>(TargetCom);
    if (!panel)
        throw EHalvikError(QStringLiteral("This command''s target component must be a TZorvPopupPanelBase type."));
    ResetSavedPropsIfNew();
    QPointer<TZorvPopupPanelBase> p = panel;
    // The state is read when the change is made, not when the command is parsed.
    DirectProc = [this, p] {
        int state;
        if (IsDoRecovery()) {
            state = RecoveryInt(QStringLiteral("ToValue"));
        } else {
            state = ParamInt(QStringLiteral("Value"));
            const int opposite = state == stPopup ? stClose : state == stClose ? stPopup : stPopupClose;
            SetRecovery({TKeyValue(QStringLiteral("ToValue"), U8(opposite))});
        }
        if (!p)
            return;
        p->SetCurrentCmdParamValue(U8(state));
        StartFireEntry(p, nullptr);
    };
}

void TParser_CmdHover::doParseCommand(QList<TZvAniPlan> &)
{
    auto *panel = qobject_cast<TZorvHoverPanel *>(TargetCom);
    if (!panel)
        throw EHalvikError(QStringLiteral("This command''s target component must be a TZorvHoverPanel type."));
    ResetSavedPropsIfNew();
    QPointer<TZorvHoverPanel> p = panel;
    DirectProc = [this, p] {
        const QVariant value = ParamRaw(QStringLiteral("Value"));
        if (!p)
            return;
        p->SetCurrentCmdParamValue(value);
        StartFireEntry(p, SourceOf(Command));
    };
}

void TParser_CmdStackState::doParseCommand(QList<TZvAniPlan> &)
{
    QPointer<TZorvComponent> t = TargetCom;
    if (dynamic_cast<IStackPanelCom *>(TargetCom)) {
        SaveProps({QStringLiteral("ItemIndex")});
        DirectProc = [this, t] {
            const int index = ParamInt(QStringLiteral("SelecedIndex"));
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
        SetRecovery({TKeyValue(QStringLiteral("ToValue"), QVariant(qint32(content->GetSelectedIndex())))});
        index = ParamInt(QStringLiteral("SelecedIndex"));
    }
    DirectProc = [t, index] {
        auto *panel = dynamic_cast<IContentPanelCom *>(t.data());
        if (!panel)
            return;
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

void TParser_CmdScroll::doParseCommand(QList<TZvAniPlan> &)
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
        switch (ParamInt(QStringLiteral("ScrollTo"))) {
        case spCenter: pos = std::nearbyint((content - viewport) / 2); break;
        case spBottom: pos = content - viewport; break;
        default: pos = 0; break;
        }
    }
    view->SetVertPosition(float(pos));
}

void TParser_CmdText::doParseCommand(QList<TZvAniPlan> &)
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
        endText = VarToStrInv(ParamRaw(QStringLiteral("ToValue")));
        SetRecovery({TKeyValue(QStringLiteral("FromValue"), endText), TKeyValue(QStringLiteral("ToValue"), startText)});
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, prop, endText] {
        if (t)
            t->SetComponentPropValue(prop, endText);
    };
}

void TParser_CmdColor::doParseCommand(QList<TZvAniPlan> &)
{
    const QVariant current = TargetCom->GetComponentPropValue(QStringLiteral("Color"));
    if (!current.isValid())
        return;
    SaveProps({QStringLiteral("Color")});
    quint32 endColor;
    if (IsDoRecovery()) {
        endColor = quint32(ZvVarToInt64(RecoveryRaw(QStringLiteral("ToValue"))));
    } else {
        endColor = quint32(ParamInt64(QStringLiteral("ToValue")));
        SetRecovery({TKeyValue(QStringLiteral("FromValue"), QVariant(endColor)),
                     TKeyValue(QStringLiteral("ToValue"), QVariant(quint32(current.toLongLong())))});
    }
    QPointer<TZorvComponent> t = TargetCom;
    DirectProc = [t, endColor] {
        if (t)
            t->SetComponentPropValue(QStringLiteral("Color"), QVariant(endColor));
    };
}

void TParser_CmdTextColor::doParseCommand(QList<TZvAniPlan> &)
{
    const QMetaObject *mo = TargetCom->metaObject();
    const int index = mo->indexOfProperty("TextColor");
    if (index < 0)
        return;
    const QMetaProperty p = mo->property(index);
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
        if (isOrdinal() && p.isReadable())
            current = quint32(p.read(TargetCom).toLongLong());
        endColor = quint32(ParamInt64(QStringLiteral("ToValue")));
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
        if (v.convert(p.metaType()))
            p.write(t.data(), v);
    };
}

// ---------------------------------------------------------------------------
// registration

void RegisterInteractiveCmdParsers()
{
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
