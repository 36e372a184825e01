#pragma once

#include "UZorvInteractiveAni.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveData.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <vector>

class TZorvInteractiveCmdParser;
class TInteractiveManager;
class TInteractiveWorker;
class TInteractiveTargetWorker;

/** A part's finish report: who reports, and whether it ended by a terminate request. */
using TInteractionFinishEvent = std::function<void(void *ASender, bool IsByTerminate)>;
/** Runs a procedure once after a delay in milliseconds (the run time's clock). */
using TInteractionScheduler = std::function<void(int AMs, std::function<void()> AProc)>;

/** One command of a running target: waits its delay, then plays the parser's
 *  animations (records on the shared clock) or makes its direct change. Owns
 *  its parser; its animations end with it. */
class TInteractiveCommandWorker : private IZvAniClient
{
public:
    TInteractiveCommandWorker(TInteractiveTargetWorker *AOwner, std::shared_ptr<TInteractiveCommand> ACommand,
                              bool IsRecovery, TZorvComponent *ATargetCom);
    ~TInteractiveCommandWorker() override;
    TInteractiveCommandWorker(const TInteractiveCommandWorker &) = delete;
    TInteractiveCommandWorker &operator=(const TInteractiveCommandWorker &) = delete;

    TInteractiveCommand *Command() const { return FCommand.get(); }
    TZorvComponent *TargetCom() const { return FTargetCom; }
    TInteractiveWorkStateType State() const { return FState; }
    /** The animations of the current run, as the parser gave them. */
    const QList<TZvAniPlan> &Items() const { return FAniItems; }
    /** Animations of the current run still playing. */
    int PlayingCount() const { return int(FPlaying.size()); }
    TZorvInteractiveCmdParser *Parser() const { return FParser.get(); }
    /** The delay is still being waited for. */
    bool IsDelayPending() const { return FDelayPending; }
    TInteractionFinishEvent OnFinish;

    void Start();
    void Terminate();

    static int LiveCount();

private:
    void PlayAnimations();
    void RunDirect();
    void AniFinished(quint64 AId, bool IsByTerminate) override;
    void Report(bool IsByTerminate);
    template <typename F>
    void Guarded(F &&AProc);

    TInteractiveTargetWorker *FOwner;
    std::shared_ptr<TInteractiveCommand> FCommand;
    QPointer<TZorvComponent> FTargetCom;
    std::unique_ptr<TZorvInteractiveCmdParser> FParser;
    QList<TZvAniPlan> FAniItems;
    QVarLengthArray<quint64, 4> FPlaying;
    TInteractiveWorkStateType FState = wsNone;
    bool FDelayPending = false;
    quint64 FDelayTicket = 0;
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};

/** One target of a running behaviour: its commands one after another or all at once. */
class TInteractiveTargetWorker
{
public:
    TInteractiveTargetWorker(TInteractiveWorker *AOwner, std::shared_ptr<TInteractiveTarget> ATarget);
    ~TInteractiveTargetWorker();
    TInteractiveTargetWorker(const TInteractiveTargetWorker &) = delete;
    TInteractiveTargetWorker &operator=(const TInteractiveTargetWorker &) = delete;

    TInteractiveTarget *Target() const { return FTarget.get(); }
    TInteractiveWorkStateType State() const { return FState; }
    const std::vector<std::unique_ptr<TInteractiveCommandWorker>> &Items() const { return FItems; }
    TInteractiveCommandWorker *FindCommand(const QString &ACmdName) const;
    TInteractionFinishEvent OnFinish;
    TInteractiveWorker *Owner() const { return FOwner; }

    void Start();
    void Terminate();

private:
    bool IsRecovering() const;
    void Run();
    void CommandFinished(bool IsByTerminate);
    void Reset();
    void RotateDelays(bool AForward);

    TInteractiveWorker *FOwner;
    std::shared_ptr<TInteractiveTarget> FTarget;
    std::vector<std::unique_ptr<TInteractiveCommandWorker>> FItems;
    int FItemFinishCount = 0;
    TInteractiveWorkStateType FState = wsNone;
    bool FTargetItemsTerminating = false;
    bool FRecovering = false;
    /** The component this run drives, counted busy with the manager while it runs. */
    const TZorvComponent *FBusyCom = nullptr;
};

/** One started behaviour: its targets one after another or all at once. */
class TInteractiveWorker
{
public:
    TInteractiveWorker(TInteractiveManager *AManager, TZorvComponent *ASourceCom);
    ~TInteractiveWorker();
    TInteractiveWorker(const TInteractiveWorker &) = delete;
    TInteractiveWorker &operator=(const TInteractiveWorker &) = delete;

    TZorvComponent *Source() const { return FSource; }
    TInteractiveBehaviour *Behaviour() const { return FBehaviour.get(); }
    TInteractiveWorkStateType State() const { return FState; }
    const std::vector<std::unique_ptr<TInteractiveTargetWorker>> &Items() const { return FItems; }
    TInteractiveCommandWorker *FindCommand(const QString &ACmdName) const;
    TInteractiveManager *Manager() const { return FManager; }
    TInteractionFinishEvent OnFinish;

    void Start(std::shared_ptr<TInteractiveBehaviour> ABehaviour);
    void Terminate();
    /** Something failed while the behaviour played: stop what runs, log, and report a normal finish. */
    void Fail(const QString &AMessage);

    /** Behaviour, target and command workers alive in the process (memory checks). */
    static int LiveCount();

private:
    friend class TInteractiveTargetWorker;
    void Run();
    void TargetFinished(bool IsByTerminate);
    void Reset();

    TInteractiveManager *FManager;
    QPointer<TZorvComponent> FSource;
    std::vector<std::unique_ptr<TInteractiveTargetWorker>> FItems;
    std::shared_ptr<TInteractiveBehaviour> FBehaviour;
    TInteractiveWorkStateType FState = wsNone;
    int FItemFinishCount = 0;
    bool FTargetItemsTerminating = false;
    bool FFailing = false;
    const TZorvComponent *FBusyCom = nullptr;
};

/**
 * The interaction run time of the preview: plays behaviours as trees of
 * workers, knows which components are being driven, stops on request and
 * tells who waits when everything has finished. Everything runs on the main
 * thread. Starts are deferred by 10 ms and command delays wait on the
 * scheduler (by default the program's one-shot timer call).
 */
class TInteractiveManager : public IInteractiveManager
{
public:
    TInteractiveManager();
    ~TInteractiveManager() override;

    // IInteractiveManager
    bool IsRunning() const override { return FState == wsRunning; }
    void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *ABehaviour, TZorvComponent *ARootSource) override;
    void TerminateAll() override;
    /** One-shot: cleared before it is called. */
    void SetTerminateFinishProc(std::function<void()> AProc) override { FTerminateFinishProc = std::move(AProc); }
    void TerminateWorkerByTargetCom(TZorvComponent *ATerminateSourceCom, TZorvComponent *ATargetCom) override;
    bool IsComBusy(const TZorvComponent *ACom) const override;
    void ClearTrashPool() override;

    TInteractiveWorkStateType State() const { return FState; }
    std::function<void(TInteractiveManager *, bool IsByTerminate)> OnFinish;
    const std::function<void()> &TerminateFinishProc() const { return FTerminateFinishProc; }
    void TerminateWorker(TInteractiveWorker *AWorker);
    void TerminateHoveredWorker(TZorvComponent *ASourceCom);
    TInteractiveWorker *FindWorkerBySourceCom(TZorvComponent *ASourceCom) const;
    void RegisterExtraFinishProc(std::function<void()> AProc);
    TInteractiveWorker *AddWorker(TZorvComponent *ASourceCom);
    void DispatchFinish(bool IsByTerminate);
    const std::vector<std::unique_ptr<TInteractiveWorker>> &LiveWorkers() const { return FLive; }
    int TrashCount() const { return int(FTrash.size()); }

    /** Replaces the clock of the 10 ms start and the command delays; an empty one restores the timer call. */
    void SetScheduler(TInteractionScheduler AScheduler);
    /** A worker's run begins (+1) or ends (-1) driving @p ACom: the busy test counts, never walks the workers. */
    void MarkBusy(const TZorvComponent *ACom, int ADelta);
    void Schedule(int AMs, std::function<void()> AProc) const { FScheduler(AMs, std::move(AProc)); }

private:
    void DeferredStart(const QPointer<TZorvComponent> &ASource, const std::shared_ptr<TInteractiveBehaviour> &B);
    void WorkerFinished(TInteractiveWorker *AWorker, bool IsByTerminate);

    int FItemFinishCount = 0;
    TInteractiveWorkStateType FState = wsNone;
    std::function<void()> FTerminateFinishProc;
    std::vector<std::unique_ptr<TInteractiveWorker>> FLive;
    QList<std::function<void()>> FExtraFinishProcs;
    std::vector<std::unique_ptr<TInteractiveWorker>> FTrash;
    /** Some live worker has finished since the last sweep into the trash pool. */
    bool FHasIdle = false;
    QHash<const TZorvComponent *, int> FBusy;
    TInteractionScheduler FScheduler;
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};
