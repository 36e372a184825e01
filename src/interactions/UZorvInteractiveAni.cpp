#include "UZorvInteractiveAni.h"

#include <components/UZorvComBase.h>

#include <atomic>

namespace {

struct TPathRow
{
    const char *Path;
    TZvAniProp Prop;
};

// The one table from the commands' property paths onto the component.
constexpr TPathRow PathTable[] = {
    {"Position.X", TZvAniProp::PositionX},       {"Position.Y", TZvAniProp::PositionY},
    {"Opacity", TZvAniProp::Opacity},            {"Scale.X", TZvAniProp::ScaleX},
    {"Scale.Y", TZvAniProp::ScaleY},             {"RotateAngle", TZvAniProp::RotateAngle},
    {"RotationCenter.X", TZvAniProp::RotationCenterX}, {"RotationCenter.Y", TZvAniProp::RotationCenterY},
    {"Width", TZvAniProp::Width},                {"Height", TZvAniProp::Height},
};

std::atomic<int> GLiveAnis{0};

QEasingCurve::Type EasingOf(TAniInterpolationType AType, bool AIsOut)
{
    switch (AType) {
    case aiAccelerative: return AIsOut ? QEasingCurve::OutCirc : QEasingCurve::InCirc;
    case aiBack: return AIsOut ? QEasingCurve::OutBack : QEasingCurve::InBack;
    case aiElastic: return AIsOut ? QEasingCurve::OutElastic : QEasingCurve::InElastic;
    case aiBounce: return AIsOut ? QEasingCurve::OutBounce : QEasingCurve::InBounce;
    default: return QEasingCurve::Linear;
    }
}

} // namespace

TZvAniProp AniPropFromPath(const QString &APath)
{
    for (const TPathRow &row : PathTable)
        if (APath.compare(QLatin1String(row.Path), Qt::CaseInsensitive) == 0)
            return row.Prop;
    return TZvAniProp::Unknown;
}

QString AniPathOfName(const QString &AName)
{
    static const std::pair<const char *, const char *> Short[] = {
        {"X", "Position.X"}, {"Y", "Position.Y"}, {"ScaleX", "Scale.X"}, {"ScaleY", "Scale.Y"}, {"Alpha", "Opacity"}};
    for (const auto &[name, path] : Short)
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(path);
    return AName;
}

float ReadAniProp(const TZorvComponent *ACom, TZvAniProp AProp)
{
    if (!ACom)
        return 0;
    switch (AProp) {
    case TZvAniProp::PositionX: return ACom->X();
    case TZvAniProp::PositionY: return ACom->Y();
    case TZvAniProp::Opacity: return float(ACom->opacity());
    case TZvAniProp::ScaleX: return ACom->ScaleX();
    case TZvAniProp::ScaleY: return ACom->ScaleY();
    case TZvAniProp::RotateAngle: return ACom->RotateAngle();
    case TZvAniProp::RotationCenterX: return float(ACom->RotationCenter().x());
    case TZvAniProp::RotationCenterY: return float(ACom->RotationCenter().y());
    case TZvAniProp::Width: return ACom->Width();
    case TZvAniProp::Height: return ACom->Height();
    case TZvAniProp::Unknown: break;
    }
    return 0;
}

void WriteAniProp(TZorvComponent *ACom, TZvAniProp AProp, float AValue)
{
    if (!ACom)
        return;
    switch (AProp) {
    case TZvAniProp::PositionX: ACom->SetX(AValue); break;
    case TZvAniProp::PositionY: ACom->SetY(AValue); break;
    case TZvAniProp::Opacity: ACom->setOpacity(AValue); break;
    case TZvAniProp::ScaleX: ACom->SetScaleX(AValue); break;
    case TZvAniProp::ScaleY: ACom->SetScaleY(AValue); break;
    case TZvAniProp::RotateAngle: ACom->SetRotateAngle(AValue); break;
    case TZvAniProp::RotationCenterX: ACom->SetRotationCenter(QPointF(AValue, ACom->RotationCenter().y())); break;
    case TZvAniProp::RotationCenterY: ACom->SetRotationCenter(QPointF(ACom->RotationCenter().x(), AValue)); break;
    case TZvAniProp::Width: ACom->SetWidth(AValue); break;
    case TZvAniProp::Height: ACom->SetHeight(AValue); break;
    case TZvAniProp::Unknown: break;
    }
}

TZvPropertyAni::TZvPropertyAni(TZorvComponent *ATarget, const QString &APropertyPath)
    : FTarget(ATarget), FPath(APropertyPath), FProp(AniPropFromPath(APropertyPath))
{
    ++GLiveAnis;
    SetDurationSec(FDurationSec);
}

TZvPropertyAni::~TZvPropertyAni()
{
    --GLiveAnis;
}

TZorvComponent *TZvPropertyAni::Target() const
{
    return FTarget.data();
}

void TZvPropertyAni::SetDurationSec(double ASeconds)
{
    FDurationSec = ASeconds;
}

void TZvPropertyAni::SetInterpolation(TAniInterpolationType AType, bool AIsOut)
{
    setEasingCurve(EasingOf(AType, AIsOut));
}

void TZvPropertyAni::StartAni()
{
    TZorvComponent *com = FTarget.data();
    if (!com || !com->isVisible())
        return;
    const float from = StartFromCurrent ? ReadAniProp(com, FProp) : StartFloat;
    // Qt counts whole milliseconds; anything shorter still plays one.
    const int ms = std::max(1, int(std::lround(FDurationSec * 1000)));
    if (AutoReverse) {
        setDuration(ms * 2);
        setKeyValues({{0.0, QVariant(from)}, {0.5, QVariant(StopFloat)}, {1.0, QVariant(from)}});
    } else {
        setDuration(ms);
        setKeyValues({{0.0, QVariant(from)}, {1.0, QVariant(StopFloat)}});
    }
    setLoopCount(Loop ? -1 : 1);
    start();
    if (state() == QAbstractAnimation::Running)
        WriteAniProp(com, FProp, from);
}

int TZvPropertyAni::LiveCount()
{
    return GLiveAnis.load();
}

void TZvPropertyAni::updateCurrentValue(const QVariant &AValue)
{
    // Setting the key values computes a value too; only a running animation writes.
    if (state() != QAbstractAnimation::Running)
        return;
    WriteAniProp(FTarget.data(), FProp, AValue.toFloat());
}
