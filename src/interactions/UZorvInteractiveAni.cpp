#include "UZorvInteractiveAni.h"

#include <components/UZorvComBase.h>

#include <QAnimationGroup>
#include <QCoreApplication>

#include <atomic>
#include <vector>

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

/**
 * One clock for all running property animations. Qt steps this group as a
 * single animation and it steps its running members from a flat list, so a
 * member neither registers with Qt's animation timer nor goes through the
 * variant interpolation on every step. A member started while the group runs
 * joins at the next step, as it would have joined Qt's timer; its last step
 * goes through Qt, which writes the end value and ends it.
 */
class TZvAniTicker : public QAnimationGroup
{
public:
    static TZvAniTicker &Instance()
    {
        static QPointer<TZvAniTicker> GTicker;
        if (!GTicker)
            GTicker = new TZvAniTicker(QCoreApplication::instance());
        return *GTicker;
    }
    ~TZvAniTicker() override
    {
        // Members belong to their workers, never to the clock.
        for (TZvPropertyAni *ani : FRunning)
            if (ani)
                ani->FTickerSlot = -1;
        while (animationCount() > 0)
            takeAnimation(animationCount() - 1);
    }

    int duration() const override { return -1; }

    /** Before the member starts: Qt leaves a member of a running group to its group. */
    void Join(TZvPropertyAni *AAni)
    {
        if (AAni->group() != this)
            addAnimation(AAni);
        if (state() != QAbstractAnimation::Running) {
            FLast = 0;
            start();
        }
    }
    void Started(TZvPropertyAni *AAni)
    {
        // A member of a stopped group is stepped by Qt itself.
        if (AAni->FTickerSlot >= 0 || state() != QAbstractAnimation::Running)
            return;
        AAni->FTickerSlot = int(FRunning.size());
        FRunning.push_back(AAni);
    }
    void Stopped(TZvPropertyAni *AAni)
    {
        const int slot = AAni->FTickerSlot;
        if (slot < 0 || size_t(slot) >= FRunning.size() || FRunning[size_t(slot)] != AAni)
            return;
        AAni->FTickerSlot = -1;
        if (FTicking) {
            // Slots stay put while a step walks the list.
            FRunning[size_t(slot)] = nullptr;
            FHoles = true;
            return;
        }
        TZvPropertyAni *last = FRunning.back();
        FRunning[size_t(slot)] = last;
        last->FTickerSlot = slot;
        FRunning.pop_back();
        if (FRunning.empty())
            stop();
    }

protected:
    void updateCurrentTime(int ACurrentTime) override
    {
        const int delta = ACurrentTime - FLast;
        FLast = ACurrentTime;
        // Qt also sets the time when the group starts; only a real step moves the members.
        if (delta <= 0 || FTicking)
            return;
        FTicking = true;
        const size_t n = FRunning.size(); // members joining now start at the next step
        for (size_t i = 0; i < n; ++i)
            if (TZvPropertyAni *ani = FRunning[i])
                ani->Tick(delta);
        FTicking = false;
        if (FHoles) {
            FHoles = false;
            size_t out = 0;
            for (TZvPropertyAni *ani : FRunning)
                if (ani) {
                    ani->FTickerSlot = int(out);
                    FRunning[out++] = ani;
                }
            FRunning.resize(out);
        }
        if (FRunning.empty())
            stop();
    }

private:
    explicit TZvAniTicker(QObject *AParent) : QAnimationGroup(AParent) {}

    std::vector<TZvPropertyAni *> FRunning;
    int FLast = 0;
    bool FTicking = false;
    bool FHoles = false;
};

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
    if (FTickerSlot >= 0)
        TZvAniTicker::Instance().Stopped(this);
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
    FFrom = from;
    FElapsed = 0;
    FLoopMs = duration();
    FEasing = easingCurve();
    FLinear = FEasing.type() == QEasingCurve::Linear;
    TZvAniTicker::Instance().Join(this);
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

void TZvPropertyAni::updateState(QAbstractAnimation::State ANewState, QAbstractAnimation::State AOldState)
{
    TZorvFloatAni::updateState(ANewState, AOldState);
    if (ANewState == QAbstractAnimation::Running && group() == &TZvAniTicker::Instance())
        TZvAniTicker::Instance().Started(this);
    else if (AOldState == QAbstractAnimation::Running)
        TZvAniTicker::Instance().Stopped(this);
}

void TZvPropertyAni::Tick(int AMs)
{
    FElapsed += AMs;
    const int total = totalDuration();
    if (total >= 0 && FElapsed >= total) {
        setCurrentTime(total);
        return;
    }
    TZorvComponent *com = FTarget.data();
    if (!com)
        return;
    // As Qt's float interpolation over the key values: eased progress, then its interval.
    qreal progress = qreal(FElapsed % FLoopMs) / qreal(FLoopMs);
    if (!FLinear)
        progress = FEasing.valueForProgress(progress);
    float a = FFrom, b = StopFloat;
    if (AutoReverse) {
        if (progress <= 0.5) {
            progress = progress / 0.5;
        } else {
            a = StopFloat;
            b = FFrom;
            progress = (progress - 0.5) / 0.5;
        }
    }
    WriteAniProp(com, FProp, float(a + (b - a) * progress));
}
