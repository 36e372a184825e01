#pragma once

#include "UZorvInteractiveAni.h"
#include "UZorvInteractiveCmdParse.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveData.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVarLengthArray>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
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
 *  animations (records on the shared clock) or makes its direct change, and
 *  reports its end to its target worker. Owns its parser; its animations end
 *  with it. */
class TInteractiveCommandWorker : private IZvAniClient
{
public:
    /** @p AParser plays the command (ZvTakeCommandParser). */
    TInteractiveCommandWorker(TInteractiveTargetWorker *AOwner, std::shared_ptr<TInteractiveCommand> ACommand,
                              std::shared_ptr<TZorvInteractiveCmdParser> AParser, bool IsRecovery,
                              TZorvComponent *ATargetCom);
    ~TInteractiveCommandWorker() override;
    TInteractiveCommandWorker(const TInteractiveCommandWorker &) = delete;
    TInteractiveCommandWorker &operator=(const TInteractiveCommandWorker &) = delete;

    TInteractiveCommand *Command() const { return FCommand.get(); }
    TZorvComponent *TargetCom() const { return FTargetCom.data(); }
    TInteractiveWorkStateType State() const { return FState; }
    /** The animations of the current run, as the parser gave them (a compiled
     *  run's are made when asked for: it plays them without a list). */
    const TZvAniPlans &Items() const;
    /** Animations of the current run still playing. */
    int PlayingCount() const { return int(FPlaying.size()); }
    TZorvInteractiveCmdParser *Parser() const { return FParser.get(); }
    /** The delay is still being waited for. */
    bool IsDelayPending() const { return FDelayPending; }

    void Start();
    void Terminate();
    /** The command's delay was read for this run already (and may have been moved to another command). */
    void SetDelayGiven() { FDelayGiven = true; }
    /** Readies a kept worker for its command's next run (nothing of the last one plays any more). */
    void Rearm(bool IsRecovery, TZorvComponent *ATargetCom);
    /** Stops whatever of the last run is left, without a report. */
    void Halt();
    /** What a worker was made for: its command under the name it had. */
    struct TMadeFor
    {
        const TInteractiveCommand *Command = nullptr;
        QString Name;
        /** @p ACommand under its present name (a renamed command needs another player). */
        bool Suits(const TInteractiveCommand *ACommand) const
        {
            // Name shares the text it was given: a write to the command's name detaches it first.
            const QString &now = ACommand->CmdName;
            return ACommand == Command &&
                   ((now.constData() == Name.constData() && now.size() == Name.size()) || now == Name);
        }
    };

    static int LiveCount();
private:
    friend class TInteractiveTargetWorker; // readies it for a run (FReadiedFor)
    void PlayAnimations();
    void PlayPlans(TZvAniPlans &APlans);
    /** Holds the ids of a compiled run started at @p AId (0: it did not start, the command ends). */
    void HoldCompiled(quint64 AId, int ACount);
    /** Drops the plans of the last run, if any were made. */
    void DropPlans();
    /** Ends a run whose animations did not start. */
    void EndUnstarted();
    void RunDirect();
    /** The player set up for a run of its own (not needed by a compiled run). */
    void ReadyParser();
    void AniFinished(quint64 AId, bool IsByTerminate) override;
    void MoveFinished(quint64 AId, bool IsByTerminate) override;
    /** The run's last animation ended. */
    void AnisEnded(bool IsByTerminate);
    void Report(bool IsByTerminate);
    template <typename F>
    void Guarded(F &&AProc);

    std::shared_ptr<TInteractiveCommand> FCommand;
    QPointer<TZorvComponent> FTargetCom;
    /** The run of its target worker it was last readied for (TInteractiveTargetWorker::Ready). */
    quint32 FReadiedFor = 0;
    TInteractiveWorkStateType FState = wsNone;
    bool FDelayPending = false;
    bool FDelayGiven = false;
    bool FRecovering = false;
    /** This run plays the compiled record: the player has no steps of it. */
    bool FCompiledRun = false;
    /** Plans or playing animations may be left (false: Halt need not look at them). */
    bool FHoldsAnis = false;
    /** FAniItems holds plans (a parsed run's, or a compiled run's asked for). */
    mutable bool FPlansMade = false;
    /** The command compiled (filled at its first run): a run reads it with the worker's own lines. */
    TZvCompiledCmd FCompiled;
    TInteractiveTargetWorker *FOwner;
    /** Where the compiled run goes (PlayCompiled). */
    TZvCompiledEnds FRunEnds{};
    QVarLengthArray<quint64, 2> FPlaying;
    std::shared_ptr<TZorvInteractiveCmdParser> FParser;
    mutable TZvAniPlans FAniItems;
    quint64 FDelayTicket = 0;
    /** Made with the first delay: a delayed step finds out whether its worker is still there. */
    std::shared_ptr<char> FAlive;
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
    /** Idle, kept for the next run: nothing counts as running any more. */
    void Park();

private:
    friend class TInteractiveCommandWorker; // reports its end (CommandFinished)
    bool IsRecovering() const;
    /** The command workers of the last run still match the target's commands. */
    bool CanReuseCommands() const;
    void BuildCommands(TZorvComponent *ATargetCom, bool ARotates);
    void Run();
    void CommandFinished(bool IsByTerminate);
    void Reset();
    void RotateDelays(bool AForward);
    /** The command worker @p AIndex readied for this run (Rearm), once. */
    TInteractiveCommandWorker *Ready(size_t AIndex);

    TInteractiveWorker *FOwner;
    std::shared_ptr<TInteractiveTarget> FTarget;
    std::vector<std::unique_ptr<TInteractiveCommandWorker>> FItems;
    int FItemFinishCount = 0;
    TInteractiveWorkStateType FState = wsNone;
    bool FTargetItemsTerminating = false;
    bool FRecovering = false;
    /** The run plays its commands one after another (the mode taken when it starts). */
    bool FSequence = true;
    /** The component this run drives, counted busy with the manager while it runs. */
    const TZorvComponent *FBusyCom = nullptr;
    /** The command list's change count the command workers were made at; 0: none made. */
    quint64 FBuiltAt = 0;
    /** What each command worker was made for, in their order: a start compares
     *  the commands with these and reads no worker. */
    std::vector<TInteractiveCommandWorker::TMadeFor> FMadeFor;
    /** The component of this run, given to each command worker when it is readied. */
    QPointer<TZorvComponent> FRunCom;
    /** Counts the runs: a command worker readied for this one has its number. */
    quint32 FRun = 0;
    /** The last run ended with every command reporting a normal end: nothing of
     *  it plays or waits, and each worker is readied only when it starts. */
    bool FEndedClean = false;
};

/** One started behaviour: its targets one after another or all at once. */
class TInteractiveWorker
{
public:
    TInteractiveWorker(TInteractiveManager *AManager, TZorvComponent *ASourceCom);
    ~TInteractiveWorker();
    TInteractiveWorker(const TInteractiveWorker &) = delete;
    TInteractiveWorker &operator=(const TInteractiveWorker &) = delete;

    TZorvComponent *Source() const { return FSource.data(); }
    TInteractiveBehaviour *Behaviour() const { return FBehaviour.get(); }
    TInteractiveWorkStateType State() const { return FState; }
    const std::vector<std::unique_ptr<TInteractiveTargetWorker>> &Items() const { return FItems; }
    TInteractiveCommandWorker *FindCommand(const QString &ACmdName) const;
    TInteractiveManager *Manager() const { return FManager; }
    TInteractionFinishEvent OnFinish;

    void Start(std::shared_ptr<TInteractiveBehaviour> ABehaviour);
    void Terminate();
    /** An idle worker kept for its behaviour's next run lets go of the behaviour meanwhile. */
    void Park();
    /** The behaviour this worker was made for, also while it is kept. */
    const std::weak_ptr<TInteractiveBehaviour> &MadeFor() const { return FMadeFor; }
    /** Command workers below it (counted as its targets make and free them). */
    int CommandCount() const { return FCommandCount; }
    /** Plays from another source next time (a kept worker handed to the same behaviour). */
    void SetSource(TZorvComponent *ASourceCom);
    /** Something failed while the behaviour played: stop what runs, log, and report a normal finish. */
    void Fail(const QString &AMessage);

    /** Behaviour, target and command workers alive in the process (memory checks). */
    static int LiveCount();

private:
    friend class TInteractiveTargetWorker;
    void Run();
    void TargetFinished(bool IsByTerminate);
    void Reset();
    /** The target workers of the last run still match the behaviour's checked targets. */
    bool CanReuseTargets() const;

    TInteractiveManager *FManager;
    QPointer<TZorvComponent> FSource;
    std::vector<std::unique_ptr<TInteractiveTargetWorker>> FItems;
    std::shared_ptr<TInteractiveBehaviour> FBehaviour;
    std::weak_ptr<TInteractiveBehaviour> FMadeFor;
    /** The target list's change count the target workers were made at; 0: none made. */
    quint64 FBuiltAt = 0;
    TInteractiveWorkStateType FState = wsNone;
    int FItemFinishCount = 0;
    /** The command workers its target workers hold. */
    int FCommandCount = 0;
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
    void LinkTarget(TInteractiveTarget *ATarget, TZorvComponent *ATargetCom, TZorvComponent *ASourceCom,
                    TZorvComponent *ARootSourceCom) override;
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
    /** Stops every run that @p ASourceCom is the source of and that still plays. */
    void TerminateRunsOfSource(TZorvComponent *ASourceCom);
    TInteractiveWorker *FindWorkerBySourceCom(TZorvComponent *ASourceCom) const;
    void RegisterExtraFinishProc(std::function<void()> AProc);
    TInteractiveWorker *AddWorker(TZorvComponent *ASourceCom);
    void DispatchFinish(bool IsByTerminate);
    const std::vector<std::unique_ptr<TInteractiveWorker>> &LiveWorkers() const { return FLive; }
    int TrashCount() const { return int(FTrash.size()); }
    /** Idle workers kept for their behaviours' next runs. */
    int KeptCount() const { return int(FKept.size()); }
    /** Command workers the kept workers may hold in all (a run of a large page keeps its workers). */
    int MaxKeptCommands() const { return FMaxKeptCommands; }
    void SetMaxKeptCommands(int AValue) { FMaxKeptCommands = AValue; }

    /** Replaces the clock of the 10 ms start and the command delays; an empty one restores the timer call. */
    void SetScheduler(TInteractionScheduler AScheduler);
    /** A worker's run begins (+1) or ends (-1) driving @p ACom: the busy test counts, never walks the workers. */
    void MarkBusy(const TZorvComponent *ACom, int ADelta);
    /** The players kept for @p ATarget's commands between its runs (one slot per command, in order). */
    std::vector<TZvPlayerSlot> &PlayerSlots(const std::shared_ptr<TInteractiveTarget> &ATarget);
    void Schedule(int AMs, std::function<void()> AProc) const { FScheduler(AMs, std::move(AProc)); }

private:
    /** The manager of that serial while it is alive; null after. */
    static TInteractiveManager *LiveManager(quint64 ASerial);
    void DeferredStart(const QPointer<TZorvComponent> &ASource, const std::shared_ptr<TInteractiveBehaviour> &B);
    void WorkerFinished(TInteractiveWorker *AWorker, bool IsByTerminate);
    /** Keeps an idle worker for its behaviour's next run, or moves it to the trash pool. */
    void KeepOrTrash(std::unique_ptr<TInteractiveWorker> AWorker);
    /** The kept worker of @p B, taken out of the keep; null when there is none. */
    std::unique_ptr<TInteractiveWorker> TakeKept(const TInteractiveBehaviour *B);
    void FreeTrash();

    int FItemFinishCount = 0;
    TInteractiveWorkStateType FState = wsNone;
    std::function<void()> FTerminateFinishProc;
    std::vector<std::unique_ptr<TInteractiveWorker>> FLive;
    QList<std::function<void()>> FExtraFinishProcs;
    std::vector<std::unique_ptr<TInteractiveWorker>> FTrash;
    /** Idle workers by the behaviour they were made for (held weakly while kept). */
    using TKeep = std::unordered_map<const TInteractiveBehaviour *, std::unique_ptr<TInteractiveWorker>>;
    TKeep FKept;
    /** Entries of the keep taken out, made again for the next kept workers (a run takes and keeps them all). */
    std::vector<TKeep::node_type> FKeptNodes;
    int FKeptCommands = 0;
    int FKeepsSinceSweep = 0;
    int FMaxKeptCommands = 16384;
    /** Some live worker has finished since the last sweep into the trash pool. */
    bool FHasIdle = false;
    /** Runs driving each component, in one flat table (a behaviour's start and end count twice each). */
    class TBusyCounts
    {
    public:
        int Value(const TZorvComponent *ACom) const;
        /** Adds @p ADelta (a count stays at 0 or above); a missing one is made only by a rise. */
        void Add(const TZorvComponent *ACom, int ADelta);

    private:
        struct TSlot
        {
            const TZorvComponent *Com = nullptr;
            int Count = 0;
        };
        size_t Home(const TZorvComponent *ACom) const;
        /** The slot of @p ACom, or the empty one where it would go. */
        size_t Find(const TZorvComponent *ACom) const;
        void Grow();
        std::vector<TSlot> FSlots;
        /** Slots taken, idle ones (count 0) included. */
        size_t FUsed = 0;
        /** Slots whose count is above 0. */
        size_t FBusyNow = 0;
    };
    TBusyCounts FBusy;
    struct TTargetPlayers
    {
        std::weak_ptr<const TInteractiveTarget> Owner;
        std::vector<TZvPlayerSlot> Slots;
    };
    /** By target; an entry whose target is gone is made again or swept when the table has doubled. */
    std::unordered_map<const TInteractiveTarget *, TTargetPlayers> FPlayers;
    size_t FPlayersSweepAt = 256;
    TInteractionScheduler FScheduler;
    /** Starts waiting their 10 ms, in the order they were asked for. */
    struct TPendingStart
    {
        quint64 Ticket = 0;
        /** The ticket of the first start of its batch (those asked at one moment fall due together). */
        quint64 Batch = 0;
        QPointer<TZorvComponent> Source;
        std::shared_ptr<TInteractiveBehaviour> Behaviour;
    };
    std::deque<TPendingStart> FPendingStarts;
    /** Runs the pending start @p AStart (its 10 ms have passed). */
    void TakePendingStart(std::deque<TPendingStart>::iterator AStart);
    quint64 FLastStartTicket = 0;
    /** The batch still taking starts (its first ticket; 0: none) and the clock's steps when it opened. */
    quint64 FOpenBatch = 0;
    quint64 FOpenBatchSteps = 0;
    /** With the program's timer: the millisecond the batch opened (a long turn of the event loop spans several). */
    qint64 FOpenBatchMs = 0;
    /** The scheduler is the program's timer call (SetScheduler with none). */
    bool FTimerScheduler = true;
    /** Ends the open batch @p ABatch at the next turn of the event loop (or of the scheduler's clock). */
    void CloseBatchSoon(quint64 ABatch);
    /** Runs the starts of batch @p ABatch, in the order they were asked for, while that manager lives. */
    static void TakeBatch(quint64 ASerial, quint64 ABatch);
    /**
     * Targets whose commands were all linked to what the target itself links,
     * with the change count their command list had then: while it stands, a
     * start that gives the target what it holds already reads none of its
     * commands. Counts are never the same for two lists, so a target made
     * later at the same address does not match. A cache only: emptied when
     * it grows large.
     */
    std::unordered_map<const TInteractiveTarget *, quint64> FLinked;
    /** Told apart from a manager made later at the same address. */
    const quint64 FSerial;
};
