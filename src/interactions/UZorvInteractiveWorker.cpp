#include "UZorvInteractiveWorker.h"

#include "UZorvInteractiveAni.h"
#include "UZorvInteractiveCmdParse.h"

#include <components/UZorvPopupPanel.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

int GLiveWorkers = 0;

QString WhatOf(const std::exception &AError)
{
    if (auto *z = dynamic_cast<const EZvException *>(&AError))
        return z->Message();
    return QString::fromUtf8(AError.what());
}

TZorvComponent *AsCom(QObject *AObject)
{
    return qobject_cast<TZorvComponent *>(AObject);
}

/** A hover request to a hover panel: the panel still opening or closing takes it, the
 *  request stopping that run (the pointer has moved on meanwhile). */
bool IsHoverRequest(const TInteractiveTarget &ATarget, const TZorvComponent *ACom)
{
    if (!qobject_cast<const TZorvHoverPanel *>(ACom))
        return false;
    for (const auto &cmd : ATarget.CommandItems.Raw())
        if (cmd->IsChecked && cmd->CmdName == QLatin1String("Hover"))
            return true;
    return false;
}

template <typename T>
std::shared_ptr<T> SharedOf(T *ANode)
{
    if (!ANode)
        return nullptr;
    if (std::shared_ptr<T> s = ANode->weak_from_this().lock())
        return s;
    // A node nobody shares (built on the stack by a caller): held without owning it.
    return std::shared_ptr<T>(ANode, [](T *) {});
}

/** Starts the parts of a run: all at once in list order (a part may finish at
 *  once; the list does not change meanwhile), or only the first, the last
 *  when the run plays backwards. */
template <typename W>
void StartParts(const std::vector<std::unique_ptr<W>> &AItems, TInteractiveExecuteMode AMode, bool AFromLast)
{
    if (AMode == emParallel) {
        for (size_t i = 0; i < AItems.size(); ++i)
            AItems[i]->Start();
    } else {
        (AFromLast ? AItems.back() : AItems.front())->Start();
    }
}

/** Milliseconds of the program's steady clock. */
qint64 MonotonicMs()
{
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

} // namespace

// ---------------------------------------------------------------------------
// command worker

TInteractiveCommandWorker::TInteractiveCommandWorker(TInteractiveTargetWorker *AOwner,
                                                     std::shared_ptr<TInteractiveCommand> ACommand,
                                                     std::shared_ptr<TZorvInteractiveCmdParser> AParser,
                                                     bool IsRecovery, TZorvComponent *ATargetCom)
    : FCommand(std::move(ACommand)), FTargetCom(ATargetCom), FRecovering(IsRecovery), FOwner(AOwner),
      FParser(std::move(AParser))
{
    ++GLiveWorkers;
    ReadyParser();
}

void TInteractiveCommandWorker::ReadyParser()
{
    if (FParser) {
        FParser->SetIsDoRecovery(FRecovering);
        FParser->Command = FCommand.get();
        FParser->TargetCom = FTargetCom.data();
    }
}

TInteractiveCommandWorker::~TInteractiveCommandWorker()
{
    ZvStoreCompiledRecovery(FCompiled, FCommand.get());
    for (quint64 id : FPlaying)
        ZvCancelAni(id);
    --GLiveWorkers;
}

void TInteractiveCommandWorker::Halt()
{
    // A run that ended on its own left nothing: its worker is readied from its first lines.
    if (FHoldsAnis) {
        for (quint64 id : FPlaying)
            ZvCancelAni(id);
        FPlaying.clear();
        DropPlans();
        FHoldsAnis = false;
    }
    FState = wsNone;
    if (FDelayPending) {
        FDelayPending = false;
        ++FDelayTicket; // a delay still on the clock finds it is not its run any more
    }
    FDelayGiven = false;
}

void TInteractiveCommandWorker::Rearm(bool IsRecovery, TZorvComponent *ATargetCom)
{
    Halt();
    // Compared first: taking a guarded pointer anew costs more than the comparison.
    if (FTargetCom.data() != ATargetCom)
        FTargetCom = ATargetCom;
    // The player is set up when it plays (a compiled run does not read it).
    FRecovering = IsRecovery;
}

int TInteractiveCommandWorker::LiveCount()
{
    return GLiveWorkers;
}

template <typename F>
void TInteractiveCommandWorker::Guarded(F &&AProc)
{
    try {
        AProc();
    } catch (const std::exception &e) {
        FOwner->Owner()->Fail(WhatOf(e));
    } catch (...) {
        FOwner->Owner()->Fail(QStringLiteral("unknown error"));
    }
}

void TInteractiveCommandWorker::Start()
{
    if (!FCommand || FState != wsNone || !FParser)
        return;
    DropPlans();
    FHoldsAnis = true;
    if (!FCompiled.Holds(*FCommand)) {
        // First run, or the command changed since it was compiled.
        ZvStoreCompiledRecovery(FCompiled, FCommand.get());
        ReadyParser();
        FParser->Compile(FCompiled);
    }
    FCompiledRun = FCompiled.Kind != TZvCompiledCmd::None;
    if (FCompiledRun && (FDelayGiven ? FCommand->UsedDelay : FCompiled.DelayMs) < 1) {
        // The usual step of a sequence: played at once, in one go.
        FState = wsRunning;
        int ids = 0;
        bool plays = false;
        const quint64 id = TZorvInteractiveCmdParser::PlayCompiledNow(
            FCompiled, FCommand.get(), FTargetCom.data(), &FTargetCom, FRecovering, FRunEnds, this, ids, plays);
        if (plays)
            HoldCompiled(id, ids);
        else
            Report(false);
        return;
    }
    int parsedDelay;
    bool nothingToPlay;
    if (FCompiledRun) {
        nothingToPlay = !TZorvInteractiveCmdParser::PlayCompiled(FCompiled, FCommand.get(), FTargetCom.data(),
                                                                 FRecovering, FRunEnds);
        parsedDelay = FCompiled.DelayMs;
    } else {
        ReadyParser();
        FPlansMade = true;
        FParser->ParseCommand(FAniItems);
        parsedDelay = FParser->ParsedDelayMs();
        nothingToPlay = FAniItems.isEmpty();
    }
    // A compiled run leaves the command's delay alone: only the rotation of a
    // recovery run (which gives the delays first) reads it back.
    if (!FDelayGiven && !FCompiledRun)
        FCommand->UsedDelay = parsedDelay;
    FState = wsRunning;
    const bool animated = FCompiledRun || FParser->IsNeedAniWork();
    if (animated && nothingToPlay) {
        Report(false);
        return;
    }
    const int delay = FDelayGiven ? FCommand->UsedDelay : parsedDelay;
    if (delay < 1) {
        if (animated)
            PlayAnimations();
        else
            RunDirect();
        return;
    }
    FDelayPending = true;
    const quint64 ticket = ++FDelayTicket;
    if (!FAlive)
        FAlive = std::make_shared<char>();
    std::weak_ptr<char> alive = FAlive;
    FOwner->Owner()->Manager()->Schedule(delay, [this, alive, ticket, animated] {
        if (alive.expired() || !FDelayPending || ticket != FDelayTicket)
            return;
        FDelayPending = false;
        Guarded([&] {
            if (animated)
                PlayAnimations();
            else
                RunDirect();
        });
    });
}

const TZvAniPlans &TInteractiveCommandWorker::Items() const
{
    if (FCompiledRun && FState == wsRunning && !FPlansMade) {
        FPlansMade = true;
        TZorvInteractiveCmdParser::CompiledPlans(FCompiled, FTargetCom.data(), FRunEnds, FAniItems);
        for (TZvAniPlan &ani : FAniItems)
            ani.DurationSec = TZvAniPlan::PlayedSec(ani.DurationSec);
    }
    return FAniItems;
}

void TInteractiveCommandWorker::EndUnstarted()
{
    // Not started (its component is hidden or gone): the command ends here, once.
    DropPlans();
    FHoldsAnis = false;
    Report(false);
}

void TInteractiveCommandWorker::DropPlans()
{
    if (FPlansMade) {
        FAniItems.clear();
        FPlansMade = false;
    }
}

void TInteractiveCommandWorker::PlayAnimations()
{
    if (FCompiledRun) {
        // Played from the record's ends: no plan is made.
        // The count is known once the start has run: read in the same call's arguments, it
        // could be taken before (the run then held no animation, and a terminate never ended it).
        int ids = 0;
        const quint64 id =
            TZorvInteractiveCmdParser::StartCompiled(FCompiled, FTargetCom.data(), &FTargetCom, FRunEnds, this, ids);
        HoldCompiled(id, ids);
        return;
    }
    if (FParser->AniBeginProc)
        FParser->AniBeginProc();
    PlayPlans(FAniItems);
}

void TInteractiveCommandWorker::HoldCompiled(quint64 AId, int ACount)
{
    if (AId == 0) {
        EndUnstarted();
        return;
    }
    for (int i = 0; i < ACount; ++i)
        FPlaying.push_back(AId + quint64(i));
    FHoldsAnis = true; // also when a write of the start ended the run meanwhile: Halt must see the ids
}

void TInteractiveCommandWorker::PlayPlans(TZvAniPlans &APlans)
{
    for (TZvAniPlan &ani : APlans) {
        ani.DurationSec = TZvAniPlan::PlayedSec(ani.DurationSec);
        // The records end before this worker lets its guard go (Halt, destructor).
        ani.Guard = &FTargetCom;
    }
    if (APlans.size() == 2 && ZvPlaysAsOneMove(APlans[0], APlans[1])) {
        // A move's two animations play as one: one record, one position write per step.
        const quint64 id = ZvPlayMoveAni(APlans[0], APlans[1], this);
        if (id == 0) {
            EndUnstarted();
            return;
        }
        FPlaying.push_back(id);
        FPlaying.push_back(id + 1);
        FHoldsAnis = true;
        return;
    }
    // A move's two animations start together: the component is moved to the start once.
    const bool moveStart = APlans.size() == 2 && APlans[0].Property == TZvAniProp::PositionX &&
                           APlans[1].Property == TZvAniProp::PositionY && !APlans[0].StartFromCurrent &&
                           !APlans[1].StartFromCurrent && APlans[0].Target == APlans[1].Target;
    for (TZvAniPlan &ani : APlans) {
        const quint64 id = ZvPlayAni(ani, this, !moveStart);
        if (id == 0) {
            for (quint64 other : FPlaying)
                ZvCancelAni(other);
            FPlaying.clear();
            EndUnstarted();
            return;
        }
        FPlaying.push_back(id);
        FHoldsAnis = true; // also when a write above ended the run meanwhile: Halt must see the id
    }
    if (moveStart)
        APlans[0].Target->SetPoisition(APlans[0].StartFloat, APlans[1].StartFloat);
}

void TInteractiveCommandWorker::RunDirect()
{
    const bool isFire = IsFireInteractiveCommand(FCommand->CmdName);
    const std::function<void()> proc = FParser->DirectProc;
    if (isFire) {
        Report(false);
        if (proc)
            proc();
    } else {
        if (proc)
            proc();
        Report(false);
    }
}

void TInteractiveCommandWorker::AniFinished(quint64 AId, bool IsByTerminate)
{
    Guarded([&] {
        const auto it = std::find(FPlaying.begin(), FPlaying.end(), AId);
        if (it == FPlaying.end())
            return;
        FPlaying.erase(it);
        if (FPlaying.empty())
            AnisEnded(IsByTerminate);
    });
}

void TInteractiveCommandWorker::MoveFinished(quint64 AId, bool IsByTerminate)
{
    // The usual case, a run of one move: its end at once.
    if (FPlaying.size() == 2 && FPlaying[0] == AId && FPlaying[1] == AId + 1) {
        // Taken off one by one: emptying the list at once makes Qt set it up again.
        FPlaying.removeLast();
        FPlaying.removeLast();
        Guarded([&] { AnisEnded(IsByTerminate); });
        return;
    }
    AniFinished(AId, IsByTerminate);
    AniFinished(AId + 1, IsByTerminate);
}

void TInteractiveCommandWorker::AnisEnded(bool IsByTerminate)
{
    DropPlans();
    FHoldsAnis = false;
    FState = wsNone;
    if (!IsByTerminate && !FCompiledRun && FParser->AniEndProc)
        FParser->AniEndProc();
    Report(IsByTerminate);
}

void TInteractiveCommandWorker::Terminate()
{
    if (FState == wsNone) {
        Report(true);
        return;
    }
    if (FDelayPending) {
        FDelayPending = false;
        ++FDelayTicket;
        Report(true);
        return;
    }
    // Each reports itself terminated; the last one's report ends the command.
    const QVarLengthArray<quint64, 4> playing(FPlaying.cbegin(), FPlaying.cend());
    for (quint64 id : playing)
        ZvTerminateAni(id);
}

void TInteractiveCommandWorker::Report(bool IsByTerminate)
{
    FOwner->CommandFinished(IsByTerminate);
}

// ---------------------------------------------------------------------------
// target worker

TInteractiveTargetWorker::TInteractiveTargetWorker(TInteractiveWorker *AOwner, std::shared_ptr<TInteractiveTarget> ATarget)
    : FOwner(AOwner), FTarget(std::move(ATarget))
{
    ++GLiveWorkers;
}

TInteractiveTargetWorker::~TInteractiveTargetWorker()
{
    FOwner->FCommandCount -= int(FItems.size());
    Reset();
    --GLiveWorkers;
}

TInteractiveCommandWorker *TInteractiveTargetWorker::FindCommand(const QString &ACmdName) const
{
    for (const auto &w : FItems)
        if (w->Command() && w->Command()->CmdName == ACmdName)
            return w.get();
    return nullptr;
}

bool TInteractiveTargetWorker::IsRecovering() const
{
    return FTarget && FTarget->IsAutoRecovery && FTarget->ShouldRecovery;
}

void TInteractiveTargetWorker::Reset()
{
    if (FState == wsRunning)
        FOwner->Manager()->MarkBusy(FBusyCom, -1);
    FBusyCom = nullptr;
    FState = wsNone;
    FTargetItemsTerminating = false;
    FItemFinishCount = 0;
}

void TInteractiveTargetWorker::RotateDelays(bool AForward)
{
    const auto &cmds = FTarget->CommandItems;
    const int n = cmds.Count();
    if (n < 2)
        return;
    if (AForward) {
        const qint32 first = cmds[0]->UsedDelay;
        for (int i = 0; i < n - 1; ++i)
            cmds[i]->UsedDelay = cmds[i + 1]->UsedDelay;
        cmds[n - 1]->UsedDelay = first;
    } else {
        const qint32 last = cmds[n - 1]->UsedDelay;
        for (int i = n - 1; i > 0; --i)
            cmds[i]->UsedDelay = cmds[i - 1]->UsedDelay;
        cmds[0]->UsedDelay = last;
    }
}

bool TInteractiveTargetWorker::CanReuseCommands() const
{
    // An unchanged list holds the same commands in the same order; which are
    // checked and what they are called may have changed in place.
    if (FBuiltAt == 0 || FBuiltAt != FTarget->CommandItems.ChangeCount())
        return false;
    size_t k = 0;
    for (const auto &cmd : FTarget->CommandItems.Raw()) {
        if (!cmd->IsChecked)
            continue;
        if (k >= FMadeFor.size() || !FMadeFor[k].Suits(cmd.get()))
            return false;
        ++k;
    }
    return k == FMadeFor.size();
}

TInteractiveCommandWorker *TInteractiveTargetWorker::Ready(size_t AIndex)
{
    TInteractiveCommandWorker *w = FItems[AIndex].get();
    if (w->FReadiedFor != FRun) {
        w->FReadiedFor = FRun;
        w->Rearm(FRecovering, FRunCom.data());
    }
    return w;
}

void TInteractiveTargetWorker::Park()
{
    // A run ended by a failure may leave a part counted as running. The
    // command workers are readied when they play again (Rearm).
    Reset();
}

void TInteractiveTargetWorker::BuildCommands(TZorvComponent *ATargetCom, bool ARotates)
{
    FBuiltAt = 0;
    FOwner->FCommandCount -= int(FItems.size());
    FItems.clear();
    FMadeFor.clear();
    const int count = FTarget->CommandItems.Count();
    FItems.reserve(size_t(count));
    std::vector<TZvPlayerSlot> &kept = FOwner->Manager()->PlayerSlots(FTarget);
    kept.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<TInteractiveCommand> &cmd = FTarget->CommandItems.Raw()[size_t(i)];
        std::shared_ptr<TZorvInteractiveCmdParser> player = cmd->IsChecked ? ZvTakeCommandParser(cmd, &kept[size_t(i)]) : nullptr;
        if (ARotates)
            cmd->UsedDelay = player ? player->DelayMs() : cmd->GetValue(QStringLiteral("Delay")).toInt();
        if (!cmd->IsChecked)
            continue;
        if (!player) {
            WriteLog(QStringLiteral("Interaction command without a player skipped: ") + cmd->CmdName);
            continue;
        }
        std::unique_ptr<TInteractiveCommandWorker> worker(
            new TInteractiveCommandWorker(this, cmd, std::move(player), FRecovering, ATargetCom));
        if (ARotates)
            worker->SetDelayGiven();
        worker->FReadiedFor = FRun; // made for this run
        FMadeFor.push_back({cmd.get(), cmd->CmdName});
        FItems.push_back(std::move(worker));
        ++FOwner->FCommandCount;
    }
    FBuiltAt = FTarget->CommandItems.ChangeCount();
}

void TInteractiveTargetWorker::Start()
{
    if (!FTarget || FState != wsNone)
        return;
    Reset();
    FRecovering = IsRecovering();
    FSequence = FTarget->ExecMode == emSequence;
    TZorvComponent *targetCom = AsCom(FTarget->TargetCom());
    if (FRunCom.data() != targetCom)
        FRunCom = targetCom;
    ++FRun;
    // The recovery rotation below moves every command's delay: then all are read
    // for this run first; otherwise each command reads its own when it starts.
    const bool rotates = FRecovering && FTarget->ExecMode == emSequence;
    const bool endedClean = FEndedClean;
    FEndedClean = false;
    if (CanReuseCommands()) {
        // The last run's command workers play this one: nothing is made or freed.
        // After a clean end each is readied when it starts (a step reads it then
        // anyway); otherwise all are readied now, stopping what is left of the last run.
        if (rotates || !endedClean) {
            size_t k = 0;
            for (const auto &cmd : FTarget->CommandItems.Raw()) {
                if (!cmd->IsChecked) {
                    if (rotates)
                        cmd->UsedDelay = cmd->GetValue(QStringLiteral("Delay")).toInt();
                    continue;
                }
                TInteractiveCommandWorker *w = Ready(k++);
                if (rotates) {
                    cmd->UsedDelay = w->Parser()->DelayMs();
                    w->SetDelayGiven();
                }
            }
        }
    } else {
        BuildCommands(targetCom, rotates);
    }
    if (rotates)
        RotateDelays(true);
    Run();
}

void TInteractiveTargetWorker::Run()
{
    if (FItems.empty()) {
        if (OnFinish)
            OnFinish(this, false);
        return;
    }
    FState = wsRunning;
    FBusyCom = FRunCom.data(); // the target's component, taken as the run began (Start)
    FOwner->Manager()->MarkBusy(FBusyCom, +1);
    // All at once in list order (a command may finish at once; the list does
    // not change meanwhile), or only the first, the last when the run plays backwards.
    if (FTarget->ExecMode == emParallel) {
        for (size_t i = 0; i < FItems.size(); ++i)
            Ready(i)->Start();
    } else {
        Ready(FRecovering ? FItems.size() - 1 : 0)->Start();
    }
}

void TInteractiveTargetWorker::CommandFinished(bool IsByTerminate)
{
    ++FItemFinishCount;
    const int total = int(FItems.size());
    if (FItemFinishCount == total) {
        FEndedClean = !IsByTerminate && !FTargetItemsTerminating;
        FTarget->IsLoop = false;
        if (FTarget->IsAutoRecovery) {
            if (FRecovering && FSequence)
                RotateDelays(false);
            FTarget->ShouldRecovery = !FTarget->ShouldRecovery;
        }
        Reset();
        if (OnFinish)
            OnFinish(this, IsByTerminate);
        return;
    }
    if (FItemFinishCount < total && FSequence && !IsByTerminate && FState == wsRunning &&
        !FTargetItemsTerminating) {
        const int next = FRecovering ? total - FItemFinishCount - 1 : FItemFinishCount;
        Ready(size_t(next))->Start();
    }
}

void TInteractiveTargetWorker::Terminate()
{
    if (FState != wsRunning) {
        if (OnFinish)
            OnFinish(this, true);
        return;
    }
    FTargetItemsTerminating = true;
    // A command not started yet in this run is readied first: it reports its end at once.
    for (size_t i = 0; i < FItems.size(); ++i)
        Ready(i)->Terminate();
}

// ---------------------------------------------------------------------------
// behaviour worker

TInteractiveWorker::TInteractiveWorker(TInteractiveManager *AManager, TZorvComponent *ASourceCom)
    : FManager(AManager), FSource(ASourceCom)
{
    ++GLiveWorkers;
}

TInteractiveWorker::~TInteractiveWorker()
{
    // Children first: their parsers may still point into the behaviour.
    FItems.clear();
    Reset();
    --GLiveWorkers;
}

int TInteractiveWorker::LiveCount()
{
    return GLiveWorkers;
}

TInteractiveCommandWorker *TInteractiveWorker::FindCommand(const QString &ACmdName) const
{
    for (const auto &t : FItems)
        if (TInteractiveCommandWorker *c = t->FindCommand(ACmdName))
            return c;
    return nullptr;
}

void TInteractiveWorker::Reset()
{
    if (FState == wsRunning)
        FManager->MarkBusy(FBusyCom, -1);
    FBusyCom = nullptr;
    FState = wsNone;
    FTargetItemsTerminating = false;
    FItemFinishCount = 0;
}

bool TInteractiveWorker::CanReuseTargets() const
{
    if (FBuiltAt == 0 || FBuiltAt != FBehaviour->TargetItems.ChangeCount() || FMadeFor.lock() != FBehaviour)
        return false;
    size_t k = 0;
    for (const auto &t : FBehaviour->TargetItems.Raw()) {
        if (!t->IsChecked)
            continue;
        if (k >= FItems.size() || FItems[k]->Target() != t.get())
            return false;
        ++k;
    }
    return k == FItems.size();
}

void TInteractiveWorker::Start(std::shared_ptr<TInteractiveBehaviour> ABehaviour)
{
    FBehaviour = std::move(ABehaviour);
    if (!FBehaviour || FState != wsNone)
        return;
    Reset();
    if (!CanReuseTargets()) {
        FBuiltAt = 0;
        FItems.clear();
        FMadeFor = FBehaviour;
        for (int i = 0; i < FBehaviour->TargetItems.Count(); ++i) {
            std::shared_ptr<TInteractiveTarget> target = FBehaviour->TargetItems.Shared(i);
            if (!target->IsChecked)
                continue;
            auto worker = std::make_unique<TInteractiveTargetWorker>(this, target);
            worker->OnFinish = [this](void *, bool IsByTerminate) { TargetFinished(IsByTerminate); };
            FItems.push_back(std::move(worker));
        }
        FBuiltAt = FBehaviour->TargetItems.ChangeCount();
    }
    for (const auto &t : FItems)
        if (TZorvComponent *com = AsCom(t->Target()->TargetCom()))
            if (com->InteractiveSourceCom() != Source())
                com->SetInteractiveSourceCom(Source());
    Run();
}

void TInteractiveWorker::Park()
{
    Reset();
    for (const auto &t : FItems)
        t->Park();
    // Kept, it must not keep a page's model alive: the keep holds it weakly.
    FBehaviour.reset();
}

void TInteractiveWorker::SetSource(TZorvComponent *ASourceCom)
{
    if (FSource.data() != ASourceCom)
        FSource = ASourceCom;
}

void TInteractiveWorker::Run()
{
    if (FItems.empty()) {
        if (OnFinish)
            OnFinish(this, false);
        return;
    }
    FState = wsRunning;
    FBusyCom = Source();
    FManager->MarkBusy(FBusyCom, +1);
    StartParts(FItems, FBehaviour->ExecMode, false);
}

void TInteractiveWorker::TargetFinished(bool IsByTerminate)
{
    if (FFailing)
        return;
    ++FItemFinishCount;
    const int total = int(FItems.size());
    if (FItemFinishCount == total) {
        FBehaviour->IsLoop = false;
        Reset();
        if (OnFinish)
            OnFinish(this, IsByTerminate);
        return;
    }
    if (FItemFinishCount < total && FBehaviour->ExecMode == emSequence && !IsByTerminate && FState == wsRunning &&
        !FTargetItemsTerminating)
        FItems[size_t(FItemFinishCount)]->Start();
}

void TInteractiveWorker::Terminate()
{
    if (FState != wsRunning) {
        if (OnFinish)
            OnFinish(this, true);
        return;
    }
    FTargetItemsTerminating = true;
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Terminate();
}

void TInteractiveWorker::Fail(const QString &AMessage)
{
    WriteLog(QStringLiteral("Interaction stopped: ") + AMessage);
    if (FFailing || FState != wsRunning)
        return;
    FFailing = true;
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Terminate();
    FFailing = false;
    Reset();
    if (OnFinish)
        OnFinish(this, false);
}

// ---------------------------------------------------------------------------
// manager

namespace {

/** The managers alive, by serial (a pending start finds out whether its manager is still there). */
std::vector<std::pair<quint64, TInteractiveManager *>> &LiveManagers()
{
    static std::vector<std::pair<quint64, TInteractiveManager *>> managers;
    return managers;
}

quint64 GLastManagerSerial = 0;

} // namespace

TInteractiveManager::TInteractiveManager() : FSerial(++GLastManagerSerial)
{
    SetScheduler(nullptr);
    LiveManagers().emplace_back(FSerial, this);
}

TInteractiveManager::~TInteractiveManager()
{
    std::erase_if(LiveManagers(), [this](const auto &e) { return e.second == this; });
    FLive.clear();
    ClearTrashPool();
}

void TInteractiveManager::KeepOrTrash(std::unique_ptr<TInteractiveWorker> AWorker)
{
    const std::shared_ptr<TInteractiveBehaviour> owner = AWorker->MadeFor().lock();
    const int commands = AWorker->CommandCount();
    if (owner && !FKept.contains(owner.get())) {
        if (FKeptCommands + commands > FMaxKeptCommands && ++FKeepsSinceSweep > int(FKept.size()) / 2) {
            // Full: workers kept for behaviours that are gone make room (now and then, not per finish).
            FKeepsSinceSweep = 0;
            for (auto it = FKept.begin(); it != FKept.end();) {
                if (it->second->MadeFor().expired()) {
                    FKeptCommands -= it->second->CommandCount();
                    FTrash.push_back(std::move(it->second));
                    it = FKept.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (FKeptCommands + commands <= FMaxKeptCommands) {
            AWorker->Park();
            FKeptCommands += commands;
            if (FKeptNodes.empty()) {
                FKept.emplace(owner.get(), std::move(AWorker));
            } else {
                TKeep::node_type node = std::move(FKeptNodes.back());
                FKeptNodes.pop_back();
                node.key() = owner.get();
                node.mapped() = std::move(AWorker);
                FKept.insert(std::move(node));
            }
            return;
        }
    }
    FTrash.push_back(std::move(AWorker));
}

std::unique_ptr<TInteractiveWorker> TInteractiveManager::TakeKept(const TInteractiveBehaviour *B)
{
    const auto it = FKept.find(B);
    if (it == FKept.end())
        return nullptr;
    TKeep::node_type node = FKept.extract(it);
    std::unique_ptr<TInteractiveWorker> worker = std::move(node.mapped());
    // At most one spare entry for each worker that may be kept again.
    if (FKeptNodes.size() <= FLive.size())
        FKeptNodes.push_back(std::move(node));
    FKeptCommands -= worker->CommandCount();
    // Alive, so the same behaviour: an address is not reused while its object lives.
    if (worker->MadeFor().lock().get() != B) {
        FTrash.push_back(std::move(worker));
        return nullptr;
    }
    return worker;
}

void TInteractiveManager::SetScheduler(TInteractionScheduler AScheduler)
{
    FTimerScheduler = !AScheduler;
    // A batch open on the old clock would be closed by it only.
    FOpenBatch = 0;
    if (AScheduler)
        FScheduler = std::move(AScheduler);
    else
        FScheduler = [](int AMs, std::function<void()> AProc) { CallByTimeOut(AMs, std::move(AProc)); };
}

void TInteractiveManager::MarkBusy(const TZorvComponent *ACom, int ADelta)
{
    if (ACom)
        FBusy.Add(ACom, ADelta);
}

size_t TInteractiveManager::TBusyCounts::Home(const TZorvComponent *ACom) const
{
    return size_t((quint64(reinterpret_cast<quintptr>(ACom)) >> 4) * 0x9E3779B97F4A7C15ull >> 24) & (FSlots.size() - 1);
}

size_t TInteractiveManager::TBusyCounts::Find(const TZorvComponent *ACom) const
{
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(ACom);
    while (FSlots[i].Com && FSlots[i].Com != ACom)
        i = (i + 1) & mask;
    return i;
}

int TInteractiveManager::TBusyCounts::Value(const TZorvComponent *ACom) const
{
    if (FBusyNow == 0)
        return 0;
    const TSlot &slot = FSlots[Find(ACom)];
    return slot.Com ? slot.Count : 0;
}

void TInteractiveManager::TBusyCounts::Add(const TZorvComponent *ACom, int ADelta)
{
    if (FSlots.empty()) {
        if (ADelta <= 0)
            return;
        FSlots.resize(64);
    }
    size_t i = Find(ACom);
    if (!FSlots[i].Com) {
        if (ADelta <= 0)
            return;
        if ((FUsed + 1) * 2 > FSlots.size()) {
            Grow();
            i = Find(ACom);
        }
        FSlots[i] = {ACom, ADelta};
        ++FUsed;
        ++FBusyNow;
        return;
    }
    // A count that falls to 0 keeps its slot: the component is driven again at its
    // next run, and a start and an end then only find it. Idle slots go when the
    // table would grow.
    const int was = FSlots[i].Count;
    FSlots[i].Count = std::max(0, was + ADelta);
    FBusyNow += (FSlots[i].Count > 0 ? 1 : 0) - (was > 0 ? 1 : 0);
}

void TInteractiveManager::TBusyCounts::Grow()
{
    std::vector<TSlot> old;
    old.swap(FSlots);
    size_t busy = 0;
    for (const TSlot &slot : old)
        if (slot.Com && slot.Count > 0)
            ++busy;
    // Only the busy come along; the table doubles when they fill a quarter of it, so
    // that at least a quarter is left for new ones before the next time.
    FSlots.resize((busy + 1) * 4 > old.size() ? old.size() * 2 : old.size());
    FUsed = 0;
    for (const TSlot &slot : old)
        if (slot.Com && slot.Count > 0) {
            FSlots[Find(slot.Com)] = slot;
            ++FUsed;
        }
}

std::vector<TZvPlayerSlot> &TInteractiveManager::PlayerSlots(const std::shared_ptr<TInteractiveTarget> &ATarget)
{
    auto it = FPlayers.find(ATarget.get());
    // Alive, so the same target: an address is not reused while its object lives.
    if (it != FPlayers.end() && !it->second.Owner.expired())
        return it->second.Slots;
    if (it == FPlayers.end()) {
        if (FPlayers.size() >= FPlayersSweepAt) {
            std::erase_if(FPlayers, [](const auto &e) { return e.second.Owner.expired(); });
            FPlayersSweepAt = std::max<size_t>(256, FPlayers.size() * 2);
        }
        it = FPlayers.try_emplace(ATarget.get()).first;
    } else {
        it->second.Slots.clear(); // a target gone, another one at its address
    }
    it->second.Owner = ATarget;
    return it->second.Slots;
}

bool TInteractiveManager::IsComBusy(const TZorvComponent *ACom) const
{
    return ACom && FBusy.Value(ACom) > 0;
}

void TInteractiveManager::Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *ABehaviour, TZorvComponent *)
{
    if (!ABehaviour || !ASourceCom)
        return;
    if (IsComBusy(ASourceCom))
        return;
    for (int i = ABehaviour->TargetItems.Count() - 1; i >= 0; --i) {
        TZorvComponent *com = AsCom(ABehaviour->TargetItems[i]->TargetCom());
        if (com && IsComBusy(com) && !ASourceCom->HasTerminteCmd(com) && !IsHoverRequest(*ABehaviour->TargetItems[i], com))
            return;
    }
    // The start waits here, the clock holds only its batch's ticket and this
    // manager's serial: a call small enough to need no block of its own. Starts
    // asked at one moment (a page's load, a click on many sources) fall due
    // together on one call of the clock: the moment ends with the next turn of
    // the clock's calls, or with any step of the animations.
    const quint64 ticket = ++FLastStartTicket;
    const quint64 steps = ZvAniStepCount();
    const qint64 ms = FTimerScheduler ? MonotonicMs() : 0;
    const bool joins = FOpenBatch != 0 && FOpenBatchSteps == steps && FOpenBatchMs == ms;
    FPendingStarts.push_back({ticket, joins ? FOpenBatch : ticket, ASourceCom, SharedOf(ABehaviour)});
    if (joins)
        return;
    FOpenBatch = ticket;
    FOpenBatchSteps = steps;
    FOpenBatchMs = ms;
    CloseBatchSoon(ticket);
    const quint64 serial = FSerial;
    Schedule(10, [serial, ticket] { TakeBatch(serial, ticket); });
}

void TInteractiveManager::LinkTarget(TInteractiveTarget *ATarget, TZorvComponent *ATargetCom,
                                     TZorvComponent *ASourceCom, TZorvComponent *ARootSourceCom)
{
    const quint64 change = ATarget->CommandItems.ChangeCount();
    if (ATarget->TargetCom() == ATargetCom && ATarget->SourceCom() == ASourceCom &&
        ATarget->RootSourceCom() == ARootSourceCom) {
        const auto it = FLinked.find(ATarget);
        if (it != FLinked.end() && it->second == change)
            return;
    }
    ATarget->SetLinks(ATargetCom, ASourceCom, ARootSourceCom);
    if (FLinked.size() >= 100000) // mostly targets long gone
        FLinked.clear();
    FLinked[ATarget] = change;
}

void TInteractiveManager::CloseBatchSoon(quint64 ABatch)
{
    const quint64 serial = FSerial;
    const auto close = [serial, ABatch] {
        if (TInteractiveManager *m = LiveManager(serial); m && m->FOpenBatch == ABatch)
            m->FOpenBatch = 0;
    };
    // The timer call runs a call of no delay at once: the next turn of the event loop ends the moment.
    if (FTimerScheduler)
        QTimer::singleShot(0, close);
    else
        Schedule(0, close);
}

void TInteractiveManager::TakeBatch(quint64 ASerial, quint64 ABatch)
{
    // Each start may free the manager (a page closed by a command): looked up again before the next.
    while (TInteractiveManager *m = LiveManager(ASerial)) {
        if (m->FOpenBatch == ABatch)
            m->FOpenBatch = 0;
        // At the front unless an earlier batch's call never came (its clock was replaced).
        auto it = m->FPendingStarts.begin();
        if (it != m->FPendingStarts.end() && it->Batch != ABatch)
            it = std::find_if(it, m->FPendingStarts.end(), [ABatch](const TPendingStart &p) { return p.Batch == ABatch; });
        if (it == m->FPendingStarts.end())
            return;
        // Taken out before it runs: one that fails is reported as any deferred call's
        // failure and leaves the others of its batch to run, as each did on a call of its own.
        try {
            m->TakePendingStart(it);
        } catch (...) {
            HandleDeferredException(std::current_exception());
        }
    }
}

TInteractiveManager *TInteractiveManager::LiveManager(quint64 ASerial)
{
    for (const auto &[serial, manager] : LiveManagers())
        if (serial == ASerial)
            return manager;
    return nullptr;
}

void TInteractiveManager::TakePendingStart(std::deque<TPendingStart>::iterator AStart)
{
    // Taken out first: the start may ask for others meanwhile.
    const TPendingStart start = std::move(*AStart);
    FPendingStarts.erase(AStart);
    DeferredStart(start.Source, start.Behaviour);
}

void TInteractiveManager::DeferredStart(const QPointer<TZorvComponent> &ASource,
                                        const std::shared_ptr<TInteractiveBehaviour> &B)
{
    if (!ASource) {
        FState = wsNone;
        FItemFinishCount = 0;
        return;
    }
    if (FHasIdle) {
        // One sweep after finishes, keeping the running workers in their order.
        FHasIdle = false;
        const auto idle = std::stable_partition(FLive.begin(), FLive.end(),
                                                [](const auto &w) { return w->State() != wsNone; });
        for (auto it = idle; it != FLive.end(); ++it)
            KeepOrTrash(std::move(*it));
        FLive.erase(idle, FLive.end());
    }
    // Nothing of a finished run is on the stack here: its workers go now.
    FreeTrash();
    FItemFinishCount = 0;
    TInteractiveWorker *worker;
    if (std::unique_ptr<TInteractiveWorker> kept = TakeKept(B.get())) {
        kept->SetSource(ASource);
        FLive.push_back(std::move(kept));
        worker = FLive.back().get();
    } else {
        worker = AddWorker(ASource);
    }
    FState = wsRunning;
    worker->OnFinish = [this, worker](void *, bool IsByTerminate) { WorkerFinished(worker, IsByTerminate); };
    try {
        worker->Start(B);
    } catch (const std::exception &e) {
        worker->Fail(WhatOf(e));
    } catch (...) {
        worker->Fail(QStringLiteral("unknown error"));
    }
    if (worker->State() == wsNone)
        FHasIdle = true;
}

TInteractiveWorker *TInteractiveManager::AddWorker(TZorvComponent *ASourceCom)
{
    FLive.push_back(std::make_unique<TInteractiveWorker>(this, ASourceCom));
    return FLive.back().get();
}

void TInteractiveManager::WorkerFinished(TInteractiveWorker *AWorker, bool IsByTerminate)
{
    FHasIdle = true;
    if (FState == wsNone)
        return;
    ++FItemFinishCount;
    if (TZorvComponent *source = AWorker->Source())
        source->doAfterInteractionFinish(IsByTerminate);
    if (FItemFinishCount != int(FLive.size()))
        return;
    FState = wsNone;
    FItemFinishCount = 0;
    DispatchFinish(IsByTerminate);
    if (IsByTerminate && FTerminateFinishProc) {
        // One-shot: a later terminated finish must not run this (page load) again.
        std::function<void()> proc = std::move(FTerminateFinishProc);
        FTerminateFinishProc = nullptr;
        proc();
    }
}

void TInteractiveManager::DispatchFinish(bool IsByTerminate)
{
    const QList<std::function<void()>> procs = FExtraFinishProcs;
    FExtraFinishProcs.clear();
    for (const auto &p : procs)
        if (p)
            p();
    if (OnFinish)
        OnFinish(this, IsByTerminate);
}

void TInteractiveManager::RegisterExtraFinishProc(std::function<void()> AProc)
{
    FExtraFinishProcs.append(std::move(AProc));
}

void TInteractiveManager::TerminateAll()
{
    if (FState != wsRunning)
        return;
    // Only what still runs: a finished worker reporting again would be counted
    // twice and end the run while others still play.
    QList<TInteractiveWorker *> running;
    for (const auto &w : FLive)
        if (w->State() == wsRunning)
            running << w.get();
    for (TInteractiveWorker *w : std::as_const(running))
        w->Terminate();
}

void TInteractiveManager::TerminateWorker(TInteractiveWorker *AWorker)
{
    if (AWorker)
        AWorker->Terminate();
}

TInteractiveWorker *TInteractiveManager::FindWorkerBySourceCom(TZorvComponent *ASourceCom) const
{
    for (const auto &w : FLive)
        if (w->Source() == ASourceCom)
            return w.get();
    return nullptr;
}

void TInteractiveManager::TerminateHoveredWorker(TZorvComponent *ASourceCom)
{
    for (const auto &w : FLive)
        if (w->Source() == ASourceCom && w->FindCommand(QStringLiteral("Hover"))) {
            TerminateWorker(w.get());
            return;
        }
}

void TInteractiveManager::TerminateRunsOfSource(TZorvComponent *ASourceCom)
{
    if (FState != wsRunning || !ASourceCom)
        return;
    // Only what still runs, as in TerminateAll: a finished worker would be counted twice.
    QList<TInteractiveWorker *> running;
    for (const auto &w : FLive)
        if (w->Source() == ASourceCom && w->State() == wsRunning)
            running << w.get();
    for (TInteractiveWorker *w : std::as_const(running))
        w->Terminate();
}

void TInteractiveManager::TerminateWorkerByTargetCom(TZorvComponent *ATerminateSourceCom, TZorvComponent *ATargetCom)
{
    if (FState != wsRunning || !ATargetCom)
        return;
    try {
        QList<TInteractiveTargetWorker *> found;
        for (const auto &w : FLive)
            for (const auto &t : w->Items()) {
                TInteractiveTarget *target = t->Target();
                // Only running targets: a finished one reporting again would be counted twice.
                if (t->State() != wsRunning || !target || target->TargetID != ATargetCom->ID())
                    continue;
                if (target->SourceCom() == ATerminateSourceCom)
                    continue;
                if (!found.contains(t.get()))
                    found << t.get();
            }
        for (TInteractiveTargetWorker *t : std::as_const(found))
            t->Terminate();
    } catch (...) {
        // The terminate command itself must not fail the interaction that runs it.
    }
}

void TInteractiveManager::ClearTrashPool()
{
    for (auto &[b, w] : FKept)
        FTrash.push_back(std::move(w));
    FKept.clear();
    FKeptNodes.clear();
    FKeptCommands = 0;
    FreeTrash();
}

void TInteractiveManager::FreeTrash()
{
    try {
        while (!FTrash.empty()) {
            std::unique_ptr<TInteractiveWorker> w = std::move(FTrash.back());
            FTrash.pop_back();
        }
    } catch (...) {
        WriteLog(QStringLiteral("TInteractiveManager.ClearTrashPool Error!"));
    }
    FTrash.clear();
}
