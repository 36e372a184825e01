#include "UZorvInteractiveAni.h"

#include <components/UZorvComBase.h>

#include <QAnimationGroup>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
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
// Ids stay unique for the process, also across a clock made again.
quint64 GLastAniId = 0;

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

/** Qt's easing curve of a kind and direction; none for linear (nothing to ease). */
const QEasingCurve *EasedCurveOf(int AIndex)
{
    static const QEasingCurve Curves[] = {
        QEasingCurve(QEasingCurve::InCirc),    QEasingCurve(QEasingCurve::OutCirc),
        QEasingCurve(QEasingCurve::InBack),    QEasingCurve(QEasingCurve::OutBack),
        QEasingCurve(QEasingCurve::InElastic), QEasingCurve(QEasingCurve::OutElastic),
        QEasingCurve(QEasingCurve::InBounce),  QEasingCurve(QEasingCurve::OutBounce),
    };
    return &Curves[AIndex];
}

[[gnu::always_inline]] inline const QEasingCurve *CurveOf(TAniInterpolationType AType, bool AIsOut)
{
    // Asked for every record played: the linear kinds go without the table.
    const int out = AIsOut ? 1 : 0;
    switch (AType) {
    case aiAccelerative: return EasedCurveOf(0 + out);
    case aiBack: return EasedCurveOf(2 + out);
    case aiElastic: return EasedCurveOf(4 + out);
    case aiBounce: return EasedCurveOf(6 + out);
    default: return nullptr;
    }
}

/** As Qt's float interpolation over the key values of a run (start, stop, and
 *  back to the start when it reverses): eased progress, then its interval. */
float ValueAt(qreal AProgress, const QEasingCurve *AEasing, float AFrom, float ATo, bool AAutoReverse)
{
    qreal progress = AEasing ? AEasing->valueForProgress(AProgress) : AProgress;
    float a = AFrom, b = ATo;
    if (AAutoReverse) {
        if (progress <= 0.5) {
            progress = progress / 0.5;
        } else {
            a = ATo;
            b = AFrom;
            progress = (progress - 0.5) / 0.5;
        }
    }
    return float(a + (b - a) * progress);
}

/** A command's animation playing on the shared clock. */
struct TZvAniRecord
{
    /** A move's record holds two animations: x has Id, y the next id. */
    quint64 Id = 0;
    bool Dead = false;
    bool AutoReverse = false;
    /** Plays a move's x (From, To) and y (FromY, ToY) together. */
    bool Move = false;
    TZvAniProp Prop = TZvAniProp::Unknown;
    float From = 0, To = 0;
    float FromY = 0, ToY = 0;
    int Elapsed = 0;
    int LoopMs = 1;
    int Total = 1; // -1: loops until stopped
    const QEasingCurve *Easing = nullptr;
    IZvAniClient *Client = nullptr;
    /** The client's guard of the component when it gave one, else one of the
     *  record's own (OwnsGuard), made apart: records stay plain bytes, moved as
     *  such when the list closes up after a step. */
    const QPointer<TZorvComponent> *Guard = nullptr;
    bool OwnsGuard = false;
    /** The component while it lives. */
    TZorvComponent *Com() const { return Guard ? Guard->data() : nullptr; }
};
static_assert(std::is_trivially_copyable_v<TZvAniRecord>);

} // namespace

class TZvAniTicker;
/** The clock while it exists: made by its first record, gone with the application
 *  (it is the application's child) or when freed; asked for by every record started. */
static TZvAniTicker *GTickerNow = nullptr;
static quint64 GAniSteps = 0;

/**
 * One clock for all running property animations. Qt steps this group as a
 * single animation and it steps its running members from a flat list, so a
 * member neither registers with Qt's animation timer nor goes through the
 * variant interpolation on every step. A member started while the group runs
 * joins at the next step, as it would have joined Qt's timer; its last step
 * goes through Qt, which writes the end value and ends it.
 *
 * It also plays the commands' animations as plain records: no object, timer or
 * signal of their own; each step moves them on, and the last writes the end
 * value and tells the record's client directly.
 */
class TZvAniTicker : public QAnimationGroup
{
public:
    static TZvAniTicker &Instance()
    {
        if (!GTickerNow)
            new TZvAniTicker(QCoreApplication::instance());
        return *GTickerNow;
    }
    /** The clock if it exists: ending a record never makes one (nor after the application). */
    static TZvAniTicker *Existing() { return GTickerNow; }
    ~TZvAniTicker() override
    {
        if (GTickerNow == this)
            GTickerNow = nullptr;
        for (TZvAniRecord &r : FRecords)
            if (r.OwnsGuard)
                delete r.Guard;
        FRecords.clear();
        // Members belong to their workers, never to the clock.
        for (TZvPropertyAni *ani : FRunning)
            if (ani)
                ani->FTickerSlot = -1;
        while (animationCount() > 0)
            takeAnimation(animationCount() - 1);
    }

    /** A guard of its own for a record whose client gave none of @p ACom; null when the client's serves.
     *  Made before the record: a record in the list is always whole. */
    static std::unique_ptr<QPointer<TZorvComponent>> OwnGuardFor(TZorvComponent *ACom,
                                                                 const QPointer<TZorvComponent> *AGuard,
                                                                 bool AGuardHolds = false)
    {
        if (AGuard && (AGuardHolds || AGuard->data() == ACom))
            return nullptr;
        return std::make_unique<QPointer<TZorvComponent>>(ACom);
    }
    /** The timing, easing, client and component of a record; @p AOwn from OwnGuardFor (taken over). */
    static void Shape(TZvAniRecord &r, TZorvComponent *ACom, const QPointer<TZorvComponent> *AGuard,
                      std::unique_ptr<QPointer<TZorvComponent>> AOwn, IZvAniClient *AClient, int ADurationMs,
                      bool AAutoReverse, bool ALoop, TAniInterpolationType AType, bool AIsOut)
    {
        r.AutoReverse = AAutoReverse;
        r.LoopMs = ADurationMs * (AAutoReverse ? 2 : 1);
        r.Total = ALoop ? -1 : r.LoopMs;
        r.Easing = CurveOf(AType, AIsOut);
        r.Client = AClient;
        r.OwnsGuard = AOwn != nullptr;
        r.Guard = AOwn ? AOwn.release() : AGuard;
    }
    /** Plays @p APlan on its own. */
    quint64 Play(const TZvAniPlan &APlan, IZvAniClient *AClient, bool AWriteStart)
    {
        TZorvComponent *com = APlan.Target;
        if (!com || !com->isVisible())
            return 0;
        std::unique_ptr<QPointer<TZorvComponent>> own = OwnGuardFor(com, APlan.Guard);
        TZvAniRecord &r = FRecords.emplace_back();
        r.Id = ++GLastAniId;
        r.Prop = APlan.Property;
        r.From = APlan.StartFromCurrent ? ReadAniProp(com, APlan.Property) : APlan.StartFloat;
        r.To = APlan.StopFloat;
        Shape(r, com, APlan.Guard, std::move(own), AClient, APlan.DurationMs(), APlan.AutoReverse, APlan.Loop,
              APlan.Interpolation, APlan.IsOut);
        ++FPlaying;
        const quint64 id = r.Id;
        const float from = r.From;
        EnsureRunning();
        // A start read from the component is already its value.
        if (!APlan.StartFromCurrent && AWriteStart)
            WriteAniProp(com, APlan.Property, from);
        return id;
    }
    /** Plays a move's x and y as one record. */
    quint64 PlayMove(const TZvMovePlay &AMove, IZvAniClient *AClient)
    {
        TZorvComponent *com = AMove.Target;
        if (!com || !com->isVisible())
            return 0;
        std::unique_ptr<QPointer<TZorvComponent>> own = OwnGuardFor(com, AMove.Guard, AMove.GuardHolds);
        TZvAniRecord &r = FRecords.emplace_back();
        r.Id = ++GLastAniId;
        ++GLastAniId; // the y half's id
        r.Move = true;
        r.Prop = TZvAniProp::PositionX;
        if (AMove.StartFromCurrent && !AMove.FromIsCurrent) {
            const QPointF at = com->pos();
            r.From = float(at.x());
            r.FromY = float(at.y());
        } else {
            r.From = AMove.FromX;
            r.FromY = AMove.FromY;
        }
        r.To = AMove.ToX;
        r.ToY = AMove.ToY;
        Shape(r, com, AMove.Guard, std::move(own), AClient, AMove.DurationMs, AMove.AutoReverse, AMove.Loop,
              AMove.Interpolation, AMove.IsOut);
        FPlaying += 2;
        const quint64 id = r.Id;
        EnsureRunning();
        if (!AMove.StartFromCurrent)
            com->SetPoisition(AMove.FromX, AMove.FromY);
        return id;
    }
    /** Ends a record: silently, or reporting it terminated. */
    void End(quint64 AId, bool AReport)
    {
        TZvAniRecord *r = FindRecord(AId);
        if (!r)
            return;
        IZvAniClient *client = r->Client;
        const quint64 first = r->Id;
        const bool move = r->Move;
        Bury(*r);
        if (!FTicking)
            Compact();
        if (AReport && client) {
            // Both halves of a move end with it, in their order.
            if (move)
                client->MoveFinished(first, true);
            else
                client->AniFinished(first, true);
        }
    }
    int Playing() const { return FPlaying; }

    int duration() const override { return -1; }

    /** Before the member starts: Qt leaves a member of a running group to its group. */
    void Join(TZvPropertyAni *AAni)
    {
        if (AAni->group() != this)
            addAnimation(AAni);
        EnsureRunning();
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
        StopWhenIdle();
    }

protected:
    void updateCurrentTime(int ACurrentTime) override
    {
        const int delta = ACurrentTime - FLast;
        FLast = ACurrentTime;
        // Qt also sets the time when the group starts; only a real step moves the members.
        if (delta <= 0 || FTicking)
            return;
        ++GAniSteps;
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
        TickRecords(delta);
        StopWhenIdle();
    }

private:
    explicit TZvAniTicker(QObject *AParent) : QAnimationGroup(AParent) { GTickerNow = this; }

    void EnsureRunning()
    {
        // A step runs only while the clock does (records started from a report land here).
        if (!FTicking && state() != QAbstractAnimation::Running) {
            FLast = 0;
            start();
        }
    }
    void StopWhenIdle()
    {
        if (FRunning.empty() && FPlaying == 0 && !FTicking && state() == QAbstractAnimation::Running)
            stop();
    }
    TZvAniRecord *FindRecord(quint64 AId)
    {
        // Records stay in the order of their ids (appended, compacted in order);
        // a move's record holds its id and the next.
        auto it = std::lower_bound(FRecords.begin(), FRecords.end(), AId,
                                   [](const TZvAniRecord &r, quint64 id) { return r.Id + (r.Move ? 1 : 0) < id; });
        if (it == FRecords.end() || it->Dead || (it->Id != AId && !(it->Move && it->Id + 1 == AId)))
            return nullptr;
        return &*it;
    }
    void Bury(TZvAniRecord &ARecord)
    {
        ARecord.Dead = true;
        ARecord.Client = nullptr;
        if (ARecord.OwnsGuard) {
            delete ARecord.Guard;
            ARecord.OwnsGuard = false;
        }
        ARecord.Guard = nullptr;
        FPlaying -= ARecord.Move ? 2 : 1;
        FRecordHoles = true;
    }
    void Compact()
    {
        if (!FRecordHoles)
            return;
        FRecordHoles = false;
        FRecords.erase(std::remove_if(FRecords.begin(), FRecords.end(), [](const TZvAniRecord &r) { return r.Dead; }),
                       FRecords.end());
    }
    void TickRecords(int ADelta)
    {
        FTicking = true;
        // Records started from a report below join at the next step; the list may grow meanwhile.
        const size_t n = FRecords.size();
        for (size_t i = 0; i < n; ++i) {
            TZvAniRecord &r = FRecords[i];
            if (r.Dead)
                continue;
            r.Elapsed += ADelta;
            TZorvComponent *com = r.Com();
            // A move's x and y step together: the component moves once per step.
            TZvAniRecord *y = r.Move ? nullptr : Partner(r, i + 1 < n ? &FRecords[i + 1] : nullptr, ADelta);
            if (y) {
                y->Elapsed += ADelta;
                ++i;
            }
            if (r.Total >= 0 && r.Elapsed >= r.Total) {
                if (com) {
                    const float x = ValueAt(1.0, r.Easing, r.From, r.To, r.AutoReverse);
                    if (r.Move)
                        com->SetPoisition(x, ValueAt(1.0, r.Easing, r.FromY, r.ToY, r.AutoReverse));
                    else if (y)
                        com->SetPoisition(x, ValueAt(1.0, y->Easing, y->From, y->To, y->AutoReverse));
                    else
                        WriteAniProp(com, r.Prop, x);
                }
                const quint64 id = r.Id, idY = r.Move ? r.Id + 1 : y ? y->Id : 0;
                const bool move = r.Move;
                IZvAniClient *client = r.Client;
                Bury(r); // r may move once the client starts others
                if (y)
                    Bury(*y);
                // A command's first report (of two) changes nothing: both go after the write.
                if (client && move) {
                    client->MoveFinished(id, false);
                } else if (client) {
                    client->AniFinished(id, false);
                    if (idY)
                        client->AniFinished(idY, false);
                }
                continue;
            }
            if (com) {
                const qreal progress = qreal(r.Elapsed % r.LoopMs) / qreal(r.LoopMs);
                const float x = ValueAt(progress, r.Easing, r.From, r.To, r.AutoReverse);
                if (r.Move)
                    com->SetPoisition(x, ValueAt(progress, r.Easing, r.FromY, r.ToY, r.AutoReverse));
                else if (y)
                    com->SetPoisition(x, ValueAt(qreal(y->Elapsed % y->LoopMs) / qreal(y->LoopMs), y->Easing,
                                                 y->From, y->To, y->AutoReverse));
                else
                    WriteAniProp(com, r.Prop, x);
            }
        }
        FTicking = false;
        Compact();
    }

    /** @p ANext when it is the y half of @p AX's move: the same client, component
     *  and timing (so the two end at the same step); else null. */
    static TZvAniRecord *Partner(const TZvAniRecord &AX, TZvAniRecord *ANext, int ADelta)
    {
        if (!ANext || AX.Prop != TZvAniProp::PositionX || ANext->Dead || ANext->Prop != TZvAniProp::PositionY ||
            !AX.Client || ANext->Client != AX.Client || ANext->Total != AX.Total || ANext->LoopMs != AX.LoopMs ||
            ANext->Elapsed + ADelta != AX.Elapsed || ANext->Com() != AX.Com())
            return nullptr;
        return ANext;
    }

    std::vector<TZvAniRecord> FRecords;
    int FPlaying = 0;
    bool FRecordHoles = false;

    std::vector<TZvPropertyAni *> FRunning;
    int FLast = 0;
    bool FTicking = false;
    bool FHoles = false;
};

int TZvAniPlan::DurationMs() const
{
    // Qt counts whole milliseconds; anything shorter still plays one.
    return std::max(1, int(std::lround(DurationSec * 1000)));
}

quint64 ZvPlayAni(const TZvAniPlan &APlan, IZvAniClient *AClient, bool AWriteStart)
{
    return TZvAniTicker::Instance().Play(APlan, AClient, AWriteStart);
}

bool ZvPlaysAsOneMove(const TZvAniPlan &AX, const TZvAniPlan &AY)
{
    return AX.Property == TZvAniProp::PositionX && AY.Property == TZvAniProp::PositionY && AX.Target == AY.Target &&
           AX.Guard == AY.Guard && AX.StartFromCurrent == AY.StartFromCurrent && AX.DurationSec == AY.DurationSec &&
           AX.AutoReverse == AY.AutoReverse && AX.Loop == AY.Loop &&
           CurveOf(AX.Interpolation, AX.IsOut) == CurveOf(AY.Interpolation, AY.IsOut);
}

quint64 ZvPlayMoveAni(const TZvAniPlan &AX, const TZvAniPlan &AY, IZvAniClient *AClient)
{
    TZvMovePlay move;
    move.Target = AX.Target;
    move.Guard = AX.Guard;
    move.StartFromCurrent = AX.StartFromCurrent;
    move.FromX = AX.StartFloat;
    move.FromY = AY.StartFloat;
    move.ToX = AX.StopFloat;
    move.ToY = AY.StopFloat;
    move.DurationMs = AX.DurationMs();
    move.AutoReverse = AX.AutoReverse;
    move.Loop = AX.Loop;
    move.Interpolation = AX.Interpolation;
    move.IsOut = AX.IsOut;
    return ZvPlayMove(move, AClient);
}

quint64 ZvPlayMove(const TZvMovePlay &AMove, IZvAniClient *AClient)
{
    return TZvAniTicker::Instance().PlayMove(AMove, AClient);
}

void ZvTerminateAni(quint64 AId)
{
    if (TZvAniTicker *ticker = TZvAniTicker::Existing())
        ticker->End(AId, true);
}

void ZvCancelAni(quint64 AId)
{
    if (TZvAniTicker *ticker = TZvAniTicker::Existing())
        ticker->End(AId, false);
}

quint64 ZvAniStepCount()
{
    return GAniSteps;
}

int ZvPlayingAniCount()
{
    const TZvAniTicker *ticker = TZvAniTicker::Existing();
    return ticker ? ticker->Playing() : 0;
}

TZvAniProp AniPropOfName(const QString &AName)
{
    // The names the players use, exactly as they spell them; anything else by the case-blind tables.
    static const std::pair<QString, TZvAniProp> Exact[] = {
        {QStringLiteral("X"), TZvAniProp::PositionX},         {QStringLiteral("Y"), TZvAniProp::PositionY},
        {QStringLiteral("Alpha"), TZvAniProp::Opacity},       {QStringLiteral("ScaleX"), TZvAniProp::ScaleX},
        {QStringLiteral("ScaleY"), TZvAniProp::ScaleY},       {QStringLiteral("RotateAngle"), TZvAniProp::RotateAngle},
        {QStringLiteral("Width"), TZvAniProp::Width},         {QStringLiteral("Height"), TZvAniProp::Height},
    };
    for (const auto &[name, prop] : Exact)
        if (AName == name)
            return prop;
    return AniPropFromPath(AniPathOfName(AName));
}

const QString &AniPathOfProp(TZvAniProp AProp)
{
    static const QString Paths[] = {QString(),
                                    QStringLiteral("Position.X"),
                                    QStringLiteral("Position.Y"),
                                    QStringLiteral("Opacity"),
                                    QStringLiteral("Scale.X"),
                                    QStringLiteral("Scale.Y"),
                                    QStringLiteral("RotateAngle"),
                                    QStringLiteral("RotationCenter.X"),
                                    QStringLiteral("RotationCenter.Y"),
                                    QStringLiteral("Width"),
                                    QStringLiteral("Height")};
    return Paths[int(AProp)];
}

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
    TZvAniPlan plan; // for its rounding to whole milliseconds
    plan.DurationSec = FDurationSec;
    const int ms = plan.DurationMs();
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
    WriteAniProp(com, FProp,
                 ValueAt(qreal(FElapsed % FLoopMs) / qreal(FLoopMs), FLinear ? nullptr : &FEasing, FFrom, StopFloat,
                         AutoReverse));
}
