// The run time on the manual clock: starts, sequences, delays, recovery,
// termination, finish reports and what it keeps alive.

#include "InteractionTestSupport.h"

#include <foundation/HalvikLogger.h>

#include <QFile>

#include <pugixml.hpp>

#include <string_view>

#include <functional>
#include <QTemporaryDir>

#include <document/UZorvInteractiveCommandFactory.h>
#include <foundation/UZorvServices.h>
#include <interactions/UZorvInteractiveAni.h>
#include <interactions/ZvInteractionsRegistration.h>

using namespace itest;

namespace {

class RunTimeTest : public InteractionFixture
{
protected:
    /** A source with one behaviour: one target of AMode on ATarget with the commands. */
    TInteractiveTarget *Wire(TZorvComponent *ASource, TZorvComponent *ATarget, TInteractiveExecuteMode AMode,
                             const QList<std::pair<QString, QVariantMap>> &ACommands)
    {
        TInteractiveTarget *t = AddTarget(Behaviour(ASource), ATarget, AMode);
        for (const auto &[name, values] : ACommands)
            AddCommand(t, name, values);
        return t;
    }
    /** Texts a box is given, each with the clock's time since AFrom. */
    QStringList Timeline;
    void Record(TTestBox *ABox, qint64 AFrom)
    {
        ABox->OnSetText = [this, AFrom](const QString &AText) {
            Timeline << QStringLiteral("%1@%2").arg(AText).arg(Clock->Now() - AFrom);
        };
    }
    static QVariantMap Text(const QString &AText, int ADelay)
    {
        return {{"ToValue", AText}, {"Delay", ADelay}};
    }
    struct TMoveCase
    {
        TTestBox *Source, *Target, *Other;
        TInteractiveTarget *Wired;
    };
    /** A source, its target and another box (named APrefix, S/T/O, AN); the source moves the target by 5 at once. */
    TMoveCase MoveCase(const QString &APrefix, int AN)
    {
        TMoveCase m;
        m.Source = Box(QStringLiteral("%1S%2").arg(APrefix).arg(AN));
        m.Target = Box(QStringLiteral("%1T%2").arg(APrefix).arg(AN));
        m.Other = Box(QStringLiteral("%1O%2").arg(APrefix).arg(AN));
        m.Wired = Wire(m.Source, m.Target, emSequence, {{"Move", {{"ByX", 5}, {"AniInterpolation", 0}, {"Delay", 0}}}});
        return m;
    }
};

/** A box that lists the positions it is moved to (each move of the item once). */
class TMoveListingBox : public TTestBox
{
public:
    TMoveListingBox(TZorvGroupBase *AGroup, const QString &AID) : TTestBox(AGroup, AID)
    {
        setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    }
    QList<QPointF> Moves;

protected:
    QVariant itemChange(GraphicsItemChange AChange, const QVariant &AValue) override
    {
        if (AChange == ItemPositionHasChanged)
            Moves << AValue.toPointF();
        return TTestBox::itemChange(AChange, AValue);
    }
};

} // namespace

TEST_F(RunTimeTest, AMoveStepsItsComponentOnceForBothCoordinates)
{
    // x and y of a move are one change of the item per step: at the start,
    // every step between (one easing, or two) and the end.
    const struct
    {
        const char *Name;
        QVariantMap Values;
        QList<QPointF> Moves;
    } rows[] = {
        {"duration 0", {{"MoveMode", 1}, {"ToX", 40}, {"ToY", 60}, {"ValueFromCurrent", false}, {"AniDuration", 0}},
         {QPointF(0, 0), QPointF(40, 60)}},
        {"two steps", {{"MoveMode", 1}, {"ToX", 40}, {"ToY", 60}, {"ValueFromCurrent", false}, {"AniDuration", 2}},
         {QPointF(0, 0), QPointF(20, 30), QPointF(40, 60)}},
        {"from the current place (no start to write)",
         {{"ByX", 10}, {"ByY", -10}, {"ValueFromCurrent", true}, {"AniDuration", 0}},
         {QPointF(25, 15)}},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TTestBox *source = Box(QStringLiteral("MS%1").arg(n));
        auto *target = new TMoveListingBox(Page.get(), QStringLiteral("MT%1").arg(n++));
        target->SetPoisition(15, 25);
        target->Moves.clear();
        Wire(source, target, emSequence, {{"Move", row.Values}});
        Fire(source);
        Clock->Advance(30);
        ASSERT_FALSE(Manager->IsRunning());
        EXPECT_EQ(target->Moves, row.Moves);
    }
}

TEST_F(RunTimeTest, AMovesTwoAnimationsPlayedAsOneEndTogetherUnderEitherId)
{
    // x and y change together at every step; both halves are reported in
    // their order whichever id ends the move; a cancel ends both without a
    // report; a hidden box does not start.
    struct TClient : IZvAniClient
    {
        QList<std::pair<quint64, bool>> Ends;
        void AniFinished(quint64 AId, bool IsByTerminate) override { Ends.append({AId, IsByTerminate}); }
    };
    enum TEnd { Played, TerminatedByX, TerminatedByY, CancelledByY, Hidden };
    const struct
    {
        const char *Name;
        TEnd End;
    } rows[] = {{"played", Played},
                {"terminated by x", TerminatedByX},
                {"terminated by y", TerminatedByY},
                {"cancelled by y", CancelledByY},
                {"hidden", Hidden}};
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        auto *box = new TMoveListingBox(Page.get(), QStringLiteral("PM%1").arg(n++));
        box->SetPoisition(5, 10);
        box->setVisible(row.End != Hidden);
        box->Moves.clear();
        TZvAniPlan x, y;
        for (TZvAniPlan *p : {&x, &y}) {
            p->Target = box;
            p->DurationSec = 0.01;
        }
        x.Property = TZvAniProp::PositionX;
        y.Property = TZvAniProp::PositionY;
        x.StopFloat = 100;
        y.StopFloat = 200;
        ASSERT_TRUE(ZvPlaysAsOneMove(x, y));
        TClient client;
        const int before = ZvPlayingAniCount();
        const quint64 id = ZvPlayMoveAni(x, y, &client);
        if (row.End == Hidden) {
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(ZvPlayingAniCount(), before);
            EXPECT_EQ(box->pos(), QPointF(5, 10));
            continue;
        }
        ASSERT_NE(id, 0u);
        EXPECT_EQ(ZvPlayingAniCount(), before + 2);
        EXPECT_EQ(box->pos(), QPointF(0, 0)); // its start, written at once
        for (int i = 0; i < 20 && box->pos() == QPointF(0, 0); ++i)
            Clock->Advance(1);
        const QPointF mid = box->pos();
        ASSERT_GT(mid.x(), 0);
        ASSERT_LT(mid.x(), 100);
        if (row.End == TerminatedByX)
            ZvTerminateAni(id);
        else if (row.End == TerminatedByY)
            ZvTerminateAni(id + 1);
        else if (row.End == CancelledByY)
            ZvCancelAni(id + 1);
        Clock->Advance(30);
        EXPECT_EQ(box->pos(), row.End == Played ? QPointF(100, 200) : mid);
        EXPECT_EQ(ZvPlayingAniCount(), before);
        const bool terminated = row.End == TerminatedByX || row.End == TerminatedByY;
        const QList<std::pair<quint64, bool>> ends =
            row.End == CancelledByY ? QList<std::pair<quint64, bool>>()
                                    : QList<std::pair<quint64, bool>>({{id, terminated}, {id + 1, terminated}});
        EXPECT_EQ(client.Ends, ends);
        // Never one coordinate without the other.
        for (const QPointF &at : std::as_const(box->Moves))
            EXPECT_DOUBLE_EQ(at.y(), 2 * at.x()) << at.x() << "," << at.y();
        // Ending it again under either id does nothing.
        ZvTerminateAni(id);
        ZvTerminateAni(id + 1);
        EXPECT_EQ(client.Ends, ends);
    }
}

TEST_F(RunTimeTest, AStartWaitsTenMillisecondsThenPlaysAndReportsOnce)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(10, 20, 100, 50));
    Wire(source, target, emSequence, {{"Move", {{"ByX", 200}, {"AniDuration", 100}}}});
    Fire(source);
    Clock->Advance(9);
    EXPECT_FALSE(Manager->IsRunning());
    Clock->Advance(1);
    EXPECT_TRUE(Manager->IsRunning());
    EXPECT_TRUE(Manager->IsComBusy(source));
    EXPECT_TRUE(Manager->IsComBusy(target));
    Clock->Advance(50);
    EXPECT_GT(target->X(), 10);
    EXPECT_LT(target->X(), 210);
    Clock->Advance(60);
    EXPECT_FLOAT_EQ(target->X(), 210);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(Finishes, QList<bool>({false}));
}

TEST_F(RunTimeTest, AStartAskedOfAManagerThatIsGoneBeforeItFallsDueNeverPlays)
{
    // Rows: how many managers are made after the first one goes (the next may
    // take its place in memory); each pending start of the gone one stays
    // unplayed, the new manager plays only its own.
    for (const int later : {0, 1, 3}) {
        SCOPED_TRACE(later);
        TTestBox *source = Box(QStringLiteral("GS%1").arg(later));
        TTestBox *target = Box(QStringLiteral("GT%1").arg(later), QRectF(10, 20, 100, 50));
        TTestBox *own = Box(QStringLiteral("GO%1").arg(later));
        TTestBox *ownTarget = Box(QStringLiteral("GU%1").arg(later), QRectF(10, 20, 100, 50));
        Wire(source, target, emSequence, {{"Move", {{"ByX", 5}, {"AniInterpolation", 0}}}});
        Wire(own, ownTarget, emSequence, {{"Move", {{"ByX", 7}, {"AniInterpolation", 0}}}});
        TZorvServices::UnRegisterService(Manager.get());
        Manager.reset();
        auto gone = std::make_unique<TInteractiveManager>();
        gone->SetScheduler(Clock->Scheduler());
        TZorvServices::RegisterService(gone.get(), 0);
        Fire(source);
        Fire(source); // refused or not, both calls wait on the clock
        TZorvServices::UnRegisterService(gone.get());
        gone.reset();
        std::vector<std::unique_ptr<TInteractiveManager>> made;
        for (int i = 0; i < later; ++i) {
            made.push_back(std::make_unique<TInteractiveManager>());
            made.back()->SetScheduler(Clock->Scheduler());
        }
        Manager = made.empty() ? std::make_unique<TInteractiveManager>() : std::move(made.back());
        Manager->SetScheduler(Clock->Scheduler());
        TZorvServices::RegisterService(Manager.get(), 0);
        Fire(own);
        Clock->Advance(30);
        EXPECT_FLOAT_EQ(target->X(), 10);
        EXPECT_FLOAT_EQ(ownTarget->X(), 17);
        EXPECT_FALSE(Manager->IsRunning());
    }
}

TEST_F(RunTimeTest, ABusySourceOrTargetRefusesAStartUnlessATerminateAimsAtIt)
{
    TTestBox *first = Box(QStringLiteral("S1"));
    TTestBox *other = Box(QStringLiteral("S2"));
    TTestBox *stopper = Box(QStringLiteral("S3"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    Wire(first, target, emSequence, {{"Move", {{"ByX", 100}, {"AniDuration", 1000}}}});
    Wire(other, target, emSequence, {{"Move", {{"ByY", 100}, {"AniDuration", 10}}}});
    Wire(stopper, target, emSequence, {{"Terminate", {{"AniInterpolation", 0}}}});
    Fire(first);
    Clock->Advance(20);
    ASSERT_TRUE(Manager->IsComBusy(target));
    Fire(first);
    Fire(other);
    Clock->Advance(20);
    EXPECT_EQ(Manager->LiveWorkers().size(), 1u) << "neither the busy source nor the busy target started again";
    Fire(stopper);
    Clock->Advance(10);
    EXPECT_FALSE(Manager->IsComBusy(target)) << "the terminate stopped the first interaction";
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_LT(target->X(), 100);
    EXPECT_EQ(Finishes, QList<bool>({false})) << "the stopper's run ends normally, the stopped one by termination";
}

TEST_F(RunTimeTest, TwoStartsWithinTenMillisecondsForFreeComponentsBothPlay)
{
    TTestBox *a = Box(QStringLiteral("A"));
    TTestBox *b = Box(QStringLiteral("B"));
    TTestBox *ta = Box(QStringLiteral("TA"), QRectF(0, 0, 10, 10));
    TTestBox *tb = Box(QStringLiteral("TB"), QRectF(0, 0, 10, 10));
    Wire(a, ta, emSequence, {{"Move", {{"ByX", 5}, {"AniInterpolation", 0}}}});
    Wire(b, tb, emSequence, {{"Move", {{"ByX", 7}, {"AniInterpolation", 0}}}});
    Fire(a);
    Clock->Advance(3);
    Fire(b);
    Clock->Advance(20);
    EXPECT_FLOAT_EQ(ta->X(), 5);
    EXPECT_FLOAT_EQ(tb->X(), 7);
    EXPECT_EQ(Finishes, QList<bool>({false, false}));
}

TEST_F(RunTimeTest, AutoRecoveryPlaysTheMirrorTimelineEverySecondRun)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    TInteractiveTarget *t = Wire(source, target, emSequence,
                                 {{"Set Text", Text("1", 100)}, {"Set Text", Text("2", 200)}, {"Set Text", Text("3", 300)}});
    t->IsAutoRecovery = true;
    const QStringList expected[] = {
        {"1@100", "2@300", "3@600"},
        {"2@100", "1@400", "@600"}, // from the last command back, waiting 100, 300, 200
        {"1@100", "2@300", "3@600"},
    };
    for (const QStringList &run : expected) {
        Timeline.clear();
        Fire(source);
        Clock->Advance(10);
        Record(target, Clock->Now());
        Clock->Advance(700);
        EXPECT_EQ(Timeline, run);
    }
    EXPECT_EQ(Finishes, QList<bool>({false, false, false}));
    QList<int> delays;
    for (const auto &c : t->CommandItems)
        delays << c->UsedDelay;
    EXPECT_EQ(delays, QList<int>({100, 200, 300})) << "the delays are back in their places";
}

TEST_F(RunTimeTest, AParallelRecoveryTargetStartsAllItsCommandsAtOnceBothWays)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    TInteractiveTarget *t = Wire(source, target, emParallel,
                                 {{"Move", {{"ByX", 50}, {"AniInterpolation", 0}, {"Delay", 100}}},
                                  {"Set Text", Text("x", 100)}});
    t->IsAutoRecovery = true;
    Fire(source);
    Clock->Advance(110);
    EXPECT_FLOAT_EQ(target->X(), 50);
    EXPECT_EQ(target->Text(), "x");
    Fire(source);
    Clock->Advance(110);
    EXPECT_FLOAT_EQ(target->X(), 0);
    EXPECT_EQ(target->Text(), "");
}

TEST_F(RunTimeTest, TerminatingDuringADelayNeverMakesTheChangeAndReportsAtOnce)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    Wire(source, target, emSequence, {{"Set Text", Text("late", 300)}});
    int loads = 0;
    Manager->SetTerminateFinishProc([&] { ++loads; });
    Fire(source);
    Clock->Advance(110);
    Manager->TerminateAll();
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(Finishes, QList<bool>({true}));
    EXPECT_EQ(loads, 1);
    Clock->Advance(500);
    EXPECT_EQ(target->Text(), "");

    // The procedure is one-shot: a later terminated finish does not run it again.
    Fire(source);
    Clock->Advance(20);
    Manager->TerminateAll();
    EXPECT_EQ(Finishes, QList<bool>({true, true}));
    EXPECT_EQ(loads, 1);
}

TEST_F(RunTimeTest, AFireCommandReportsBeforeItsChangeSoTheNextCommandComesFirst)
{
    QStringList log;
    TTestBox *source = Box(QStringLiteral("S"));
    auto *stack = new TTestStack(Page.get(), QStringLiteral("K"), 3);
    stack->Log = &log;
    Wire(source, stack, emSequence,
         {{"Switch Stack Panel", {{"SelecedIndex", 2}, {"AniInterpolation", 0}}},
          {"Set Text", {{"ToValue", QStringLiteral("after")}}}});
    Fire(source);
    Clock->Advance(10);
    EXPECT_EQ(log, QStringList({"text after", "switch 2"}));
}

TEST_F(RunTimeTest, ADurationOfZeroPlaysOneMillisecond)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    Wire(source, target, emSequence, {{"Move", {{"ByX", 40}, {"AniDuration", 0}}}});
    Fire(source);
    Clock->Advance(10);
    ASSERT_EQ(Manager->LiveWorkers().size(), 1u);
    const auto &cmd = Manager->LiveWorkers()[0]->Items()[0]->Items()[0];
    ASSERT_EQ(cmd->Items().size(), 2);
    const TZvAniPlan &ani = cmd->Items()[0];
    EXPECT_DOUBLE_EQ(ani.DurationSec, 0.001);
    EXPECT_EQ(ani.DurationMs(), 1);
    EXPECT_EQ(cmd->PlayingCount(), 2);
    Clock->Advance(1);
    EXPECT_FLOAT_EQ(target->X(), 40);
    EXPECT_EQ(cmd->PlayingCount(), 0);
    Clock->Advance(1);
    EXPECT_FLOAT_EQ(target->X(), 40);
    EXPECT_EQ(Finishes, QList<bool>({false}));
}

TEST_F(RunTimeTest, AnIdleTerminateAllCallsNothing)
{
    int calls = 0;
    Manager->SetTerminateFinishProc([&] { ++calls; });
    Manager->RegisterExtraFinishProc([&] { ++calls; });
    Manager->TerminateAll();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Finishes.isEmpty());
    EXPECT_FALSE(Manager->IsRunning());
}

TEST_F(RunTimeTest, AnExtraFinishProcedureRunsAtTheNextFinishOnly)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    Wire(source, target, emSequence, {{"Set Text", Text("x", 0)}});
    int calls = 0;
    Manager->RegisterExtraFinishProc([&] { ++calls; });
    for (int i = 0; i < 2; ++i) {
        Fire(source);
        Clock->Advance(10);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Finishes.size(), 2);
}

TEST_F(RunTimeTest, AHiddenComponentsAnimationDoesNotStartAndItsCommandEndsAtOnce)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    target->SetVisible(false);
    Wire(source, target, emSequence, {{"Move", {{"ByX", 40}, {"AniDuration", 500}}}});
    Fire(source);
    Clock->Advance(10);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(Finishes, QList<bool>({false}));
    EXPECT_FLOAT_EQ(target->X(), 0);
}

TEST_F(RunTimeTest, BehavioursOfTargetsInSequencePlayOneTargetAfterTheOther)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *a = Box(QStringLiteral("A"));
    TTestBox *b = Box(QStringLiteral("B"));
    TInteractiveBehaviour *beh = Behaviour(source);
    beh->ExecMode = emSequence;
    AddCommand(AddTarget(beh, a, emSequence), QStringLiteral("Set Text"), Text("a", 100));
    AddCommand(AddTarget(beh, b, emSequence), QStringLiteral("Set Text"), Text("b", 100));
    Fire(source);
    Clock->Advance(10);
    const qint64 start = Clock->Now();
    Record(a, start);
    Record(b, start);
    Clock->Advance(300);
    EXPECT_EQ(Timeline, QStringList({"a@100", "b@200"}));
}

TEST_F(RunTimeTest, ABehaviourChangedBetweenRunsPlaysAsItIsNow)
{
    // The run time keeps players, their resolved parameter names and the
    // target it found between runs: none of that may replay an older model.
    using TChange = std::function<void(TInteractiveTarget *, TInteractiveCommand *, TTestBox *ATarget, TTestBox *AOther)>;
    const auto paramIndex = [](TInteractiveCommand *C, const QString &AName) {
        for (int i = 0; i < C->Params.Count(); ++i)
            if (C->Params[i]->ParamName() == AName)
                return i;
        return -1;
    };
    struct TCase
    {
        const char *Name;
        TChange Change;
        int DelayMs;
        float TargetX, OtherX; // after the second run (the first moves the target from 10 to 15)
        bool Plays;
    };
    const TCase cases[] = {
        {"a value set", [](auto *, auto *C, auto *, auto *) { C->SetValue(QStringLiteral("ByX"), 7); }, 0, 22, 10, true},
        {"a parameter replaced by a new one",
         [&](auto *, auto *C, auto *, auto *) {
             C->Params.Delete(paramIndex(C, QStringLiteral("ByX")));
             TInteractiveCommandParam *p = C->Params.Add();
             p->SetParamName(QStringLiteral("ByX"));
             p->SetValue(9);
         },
         0, 24, 10, true},
        {"a delay set", [](auto *, auto *C, auto *, auto *) { C->SetValue(QStringLiteral("Delay"), 50); }, 50, 20, 10,
         true},
        {"another target", [](auto *T, auto *, auto *, auto *O) { T->TargetID = O->ID(); }, 0, 15, 15, true},
        {"a target ID given to another component",
         [](auto *, auto *, auto *A, auto *O) {
             const QString id = A->ID();
             A->_ResetID_(QStringLiteral("elsewhere"));
             O->_ResetID_(id);
         },
         0, 15, 15, true},
        {"the target taken off the page", [this](auto *, auto *, auto *A, auto *) { Page->RemoveItem(A); }, 0, 15, 10,
         false},
        {"renamed to a command without a player",
         [](auto *, auto *C, auto *, auto *) { C->CmdName = QStringLiteral("No such command"); }, 0, 15, 10, true},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        const auto [source, target, other, t] = MoveCase(QString(), n);
        TInteractiveCommand *cmd = t->CommandItems[0];
        Finishes.clear();
        Fire(source);
        Clock->Advance(20);
        ASSERT_FLOAT_EQ(target->X(), 15);
        c.Change(t, cmd, target, other);
        Fire(source);
        Clock->Advance(9 + c.DelayMs);
        EXPECT_FLOAT_EQ(target->X(), 15);
        EXPECT_FLOAT_EQ(other->X(), 10);
        Clock->Advance(2);
        EXPECT_FLOAT_EQ(target->X(), c.TargetX);
        EXPECT_FLOAT_EQ(other->X(), c.OtherX);
        EXPECT_EQ(Finishes, c.Plays ? QList<bool>({false, false}) : QList<bool>({false}));
        EXPECT_FALSE(Manager->IsRunning());
        if (!target->ParentGroup())
            Page->InsertItem(target, -1);
    }
}

TEST_F(RunTimeTest, AListChangedBetweenRunsPlaysAsItIsNow)
{
    // The run time keeps a behaviour's workers and each command's resolved
    // parameters while the lists they were made from are unchanged: an item
    // added, deleted, replaced or unchecked in between is played by the next run.
    using TChange = std::function<void(TInteractiveBehaviour *, TInteractiveTarget *, TTestBox *AOther)>;
    const auto moveBy = [](int AByX) {
        return MakeCommand(QStringLiteral("Move"), {{"ByX", AByX}, {"AniInterpolation", 0}, {"Delay", 0}});
    };
    const auto byX = [](TInteractiveCommand *C) {
        for (int i = 0; i < C->Params.Count(); ++i)
            if (C->Params[i]->ParamName() == QLatin1String("ByX"))
                return i;
        return -1;
    };
    struct TCase
    {
        const char *Name;
        TChange Change;
        float TargetX, OtherX; // after the second run (the first moves the target from 10 to 15)
    };
    const TCase cases[] = {
        {"a command added", [&](auto *, auto *T, auto *) { T->CommandItems.Add(moveBy(7)); }, 27, 10},
        {"the command unchecked", [](auto *, auto *T, auto *) { T->CommandItems[0]->IsChecked = false; }, 15, 10},
        {"the command deleted", [](auto *, auto *T, auto *) { T->CommandItems.Delete(0); }, 15, 10},
        {"the command replaced by a new one",
         [&](auto *, auto *T, auto *) {
             T->CommandItems.Delete(0);
             T->CommandItems.Add(moveBy(7));
         },
         22, 10},
        {"the parameter list replaced", [&](auto *, auto *T, auto *) { T->CommandItems[0]->Params = moveBy(9)->Params; },
         24, 10},
        {"a parameter the move needs deleted (the run stops)",
         [&](auto *, auto *T, auto *) { T->CommandItems[0]->Params.Delete(byX(T->CommandItems[0])); }, 15, 10},
        {"a target added",
         [&](auto *B, auto *, auto *O) { AddTarget(B, O, emSequence)->CommandItems.Add(moveBy(5)); }, 20, 15},
        {"the target unchecked", [](auto *, auto *T, auto *) { T->IsChecked = false; }, 15, 10},
        {"the target deleted", [](auto *B, auto *, auto *) { B->TargetItems.Delete(0); }, 15, 10},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        const auto [source, target, other, t] = MoveCase(QStringLiteral("L"), n);
        Finishes.clear();
        Fire(source);
        Clock->Advance(20);
        ASSERT_FLOAT_EQ(target->X(), 15);
        c.Change(Behaviour(source), t, other);
        Fire(source);
        Clock->Advance(20);
        EXPECT_FLOAT_EQ(target->X(), c.TargetX);
        EXPECT_FLOAT_EQ(other->X(), c.OtherX);
        EXPECT_EQ(Finishes, QList<bool>({false, false}));
        EXPECT_FALSE(Manager->IsRunning());
        EXPECT_FALSE(Manager->IsComBusy(target));
        // A third run plays the changed behaviour again, from the kept workers.
        Fire(source);
        Clock->Advance(20);
        EXPECT_FLOAT_EQ(target->X(), c.TargetX + (c.TargetX - 15));
        EXPECT_EQ(Finishes.size(), 3);
    }
}

TEST_F(RunTimeTest, AStartPlaysTheBehaviourItsEntryHoldsNowAfterAnyEditOfItsEvents)
{
    // A start finds its behaviour through the nodes it found last time while
    // their lists are unchanged: an event's flag or type set in place, an event
    // or a behaviour added, deleted or replaced must take effect at the next start.
    using TChange = std::function<void(TInteractiveData *, TTestBox *AOther)>;
    const auto moveBy = [](int AByX) {
        return MakeCommand(QStringLiteral("Move"), {{"ByX", AByX}, {"AniInterpolation", 0}, {"Delay", 0}});
    };
    const auto behaviourOn = [&](TInteractiveEvent *AEvent, TTestBox *ABox) {
        TInteractiveBehaviour *b = AEvent->BehaviourItems[0];
        b->IsChecked = true;
        AddTarget(b, ABox, emSequence)->CommandItems.Add(moveBy(5));
    };
    const auto addEvent = [&](TInteractiveData *D, TTestBox *ABox) {
        TInteractiveEvent *ev = D->EventItems.Add();
        ev->EventType = QStringLiteral("atClick");
        ev->IsChecked = true;
        behaviourOn(ev, ABox);
    };
    struct TCase
    {
        const char *Name;
        TChange Change;
        float TargetX, OtherX; // after the second start (the first moves the target from 10 to 15)
    };
    const TCase cases[] = {
        {"nothing", [](auto *, auto *) {}, 20, 10},
        {"the event unchecked", [](auto *D, auto *) { D->EventItems[0]->IsChecked = false; }, 15, 10},
        {"the event's type set to another",
         [](auto *D, auto *) { D->EventItems[0]->EventType = QStringLiteral("atDoubleClick"); }, 15, 10},
        {"the event's type set anew to the same text",
         [](auto *D, auto *) { D->EventItems[0]->EventType = QString::fromLatin1("atClick"); }, 20, 10},
        {"the event unchecked, another of the type added",
         [&](auto *D, auto *O) {
             D->EventItems[0]->IsChecked = false;
             addEvent(D, O);
         },
         15, 15},
        {"the event deleted, another of the type added",
         [&](auto *D, auto *O) {
             D->EventItems.Delete(0);
             addEvent(D, O);
         },
         15, 15},
        {"the behaviour replaced",
         [&](auto *D, auto *O) {
             TInteractiveEvent *ev = D->EventItems[0];
             ev->BehaviourItems.Delete(0);
             ev->BehaviourItems.Add();
             behaviourOn(ev, O);
         },
         15, 15},
        {"the events cleared", [](auto *D, auto *) { D->EventItems.Clear(); }, 15, 10},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        const auto [source, target, other, t] = MoveCase(QStringLiteral("E"), n);
        Finishes.clear();
        Fire(source);
        Clock->Advance(20);
        ASSERT_FLOAT_EQ(target->X(), 15);
        c.Change(source->InteractiveEntries().Items(0)->Data(), other);
        Fire(source);
        Clock->Advance(20);
        EXPECT_FLOAT_EQ(target->X(), c.TargetX);
        EXPECT_FLOAT_EQ(other->X(), c.OtherX);
        EXPECT_FALSE(Manager->IsRunning());
    }
}

// An event's type edited in place to another of the same length (its text at
// the same address, as a freed text's memory may also come back) is another
// type: the next start of the old type finds nothing.
TEST_F(RunTimeTest, AnEventTypeRewrittenInPlaceIsNoLongerTheTypeItWas)
{
    const auto [source, target, other, t] = MoveCase(QStringLiteral("P"), 1);
    TInteractiveEvent *ev = source->InteractiveEntries().Items(0)->Data()->EventItems[0];
    ev->EventType = QString::fromLatin1("atClick"); // text of its own
    Fire(source);
    Clock->Advance(20);
    ASSERT_FLOAT_EQ(target->X(), 15);
    const QChar *before = ev->EventType.constData();
    ev->EventType.data()[2] = QLatin1Char('K');
    ASSERT_EQ(ev->EventType.constData(), before) << "the text is rewritten where it lies";
    Fire(source);
    Clock->Advance(20);
    EXPECT_FLOAT_EQ(target->X(), 15) << "no event of the type is left";
    Fire(source, QStringLiteral("atKlick"));
    Clock->Advance(20);
    EXPECT_FLOAT_EQ(target->X(), 20);
    EXPECT_FALSE(Manager->IsRunning());
}

// The same for a command's name: rewritten in place to a name no player has,
// the command is not played by the player its old name had.
TEST_F(RunTimeTest, ACommandNameRewrittenInPlaceIsNoLongerTheCommandItWas)
{
    const auto [source, target, other, t] = MoveCase(QStringLiteral("Q"), 1);
    TInteractiveCommand *cmd = t->CommandItems[0];
    cmd->CmdName = QString::fromLatin1("Move"); // text of its own
    Fire(source);
    Clock->Advance(20);
    ASSERT_FLOAT_EQ(target->X(), 15);
    cmd->CmdName.data()[3] = QLatin1Char('a');
    ASSERT_EQ(cmd->CmdName, QLatin1String("Mova"));
    Fire(source);
    Clock->Advance(20);
    EXPECT_FLOAT_EQ(target->X(), 15) << "a command without a player is skipped";
    EXPECT_FALSE(Manager->IsRunning());
}

TEST_F(RunTimeTest, AnAnimatedMoveEditedBetweenRunsPlaysInItsNewForm)
{
    // An animated move is compiled once for its target and played from that
    // record: whatever changes the command (or its target's list) between two
    // runs must make the next run play it as it is now, also after a change
    // that no count of its own list shows (a flag or a name set in place).
    using TChange = std::function<void(TInteractiveBehaviour *, TInteractiveTarget *, TTestBox *AOther)>;
    const QVariantMap animated = {{"ByX", 5}, {"AniInterpolation", 1}, {"AniDuration", 10}, {"Delay", 0}};
    const auto cmd0 = [](TInteractiveTarget *T) { return T->CommandItems[0]; };
    struct TCase
    {
        const char *Name;
        TChange Change;
        float TargetX, OtherX; // after the second run (the first moves the target from 10 to 15)
        bool AtOnce = false;   // the second run moves the target without an animation
    };
    const TCase cases[] = {
        {"a value set", [&](auto *, auto *T, auto *) { cmd0(T)->SetValue(QStringLiteral("ByX"), 7); }, 22, 10},
        {"the mode set to a move to",
         [&](auto *, auto *T, auto *) {
             cmd0(T)->SetValue(QStringLiteral("MoveMode"), QVariant::fromValue<uchar>(uchar(mmMoveTo)));
             cmd0(T)->SetValue(QStringLiteral("ToX"), 40);
         },
         40, 10},
        {"a parameter replaced by a new one",
         [&](auto *, auto *T, auto *) {
             TInteractiveCommand *C = cmd0(T);
             C->Params.Delete(C->Params.IndexOf(C->Params.Find(QStringLiteral("ByX"))));
             TInteractiveCommandParam *p = C->Params.Add();
             p->SetParamName(QStringLiteral("ByX"));
             p->SetValue(9);
         },
         24, 10},
        {"the parameter list replaced",
         [&](auto *, auto *T, auto *) {
             QVariantMap v = animated;
             v["ByX"] = 3;
             cmd0(T)->Params = MakeCommand(QStringLiteral("Move"), v)->Params;
         },
         18, 10},
        {"made a direct move", [&](auto *, auto *T, auto *) { cmd0(T)->SetValue(QStringLiteral("AniInterpolation"), 0); },
         20, 10, true},
        {"a parameter the move needs deleted (the run stops)",
         [&](auto *, auto *T, auto *) {
             TInteractiveCommand *C = cmd0(T);
             C->Params.Delete(C->Params.IndexOf(C->Params.Find(QStringLiteral("ByX"))));
         },
         15, 10},
        {"unchecked", [&](auto *, auto *T, auto *) { cmd0(T)->IsChecked = false; }, 15, 10},
        {"renamed to a command without a player",
         [&](auto *, auto *T, auto *) { cmd0(T)->CmdName = QStringLiteral("No such command"); }, 15, 10},
        {"another move added after it",
         [&](auto *, auto *T, auto *) { T->CommandItems.Add(MakeCommand(QStringLiteral("Move"), animated)); }, 25, 10},
        {"its target deleted, another one added",
         [&](auto *B, auto *, auto *O) {
             B->TargetItems.Delete(0);
             AddTarget(B, O, emSequence)->CommandItems.Add(MakeCommand(QStringLiteral("Move"), animated));
         },
         15, 15},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        TTestBox *source = Box(QStringLiteral("AS%1").arg(n));
        TTestBox *target = Box(QStringLiteral("AT%1").arg(n));
        TTestBox *other = Box(QStringLiteral("AO%1").arg(n));
        TInteractiveTarget *t = Wire(source, target, emSequence, {{"Move", animated}});
        Finishes.clear();
        Fire(source);
        Clock->Advance(10 + 5);
        EXPECT_FLOAT_EQ(target->X(), 12.5f) << "half way";
        Clock->Advance(10);
        ASSERT_FLOAT_EQ(target->X(), 15);
        c.Change(Behaviour(source), t, other);
        for (int run = 2; run <= 3; ++run) {
            Fire(source);
            Clock->Advance(11);
            if (run == 2 && c.TargetX != 15)
                EXPECT_EQ(target->X() == c.TargetX, c.AtOnce) << "one step after the start: " << target->X();
            Clock->Advance(29);
            EXPECT_FALSE(Manager->IsRunning());
            EXPECT_EQ(Finishes.size(), run);
        }
        // The third run plays the changed behaviour again: a move by goes as far once more.
        const bool movesBy = c.TargetX != 40;
        EXPECT_FLOAT_EQ(target->X(), movesBy ? c.TargetX + (c.TargetX - 15) : 40);
        EXPECT_FLOAT_EQ(other->X(), c.OtherX == 10 ? 10 : 20);
        EXPECT_FALSE(Manager->IsComBusy(target));
    }
}

TEST_F(RunTimeTest, AnAnimatedMoveSavesItsComponentsPlaceOnceEachTimeThePreviewBeginsAgain)
{
    // The run time finds a component's saved values once for the runs of a
    // target; a component that begins the preview again must have its place
    // saved anew by the next move, also in the middle of a run.
    using TChange = std::function<void(TInteractiveTarget *, TTestBox *ATarget, TTestBox *AOther)>;
    const QVariantMap animated = {{"ByX", 5}, {"AniInterpolation", 1}, {"AniDuration", 10}, {"Delay", 0}};
    struct TCase
    {
        const char *Name;
        int ChangeAtMs; // after the second run's start was asked for
        TChange Change;
        float SavedX;      // the target's saved place after the second run
        float OtherSavedX; // the other box's, or 0 when it has none
    };
    const auto begins = [](auto *, TTestBox *A, auto *) { A->SetInteractionHasExecuted(true); };
    const TCase cases[] = {
        {"nothing", 0, [](auto *, auto *, auto *) {}, 10, 0},
        {"the preview begun again before the run", 0, begins, 20, 0},
        {"the preview begun again during its first move", 15, begins, 25, 0},
        {"another value saved meanwhile",
         0, [](auto *, TTestBox *A, auto *) { A->InteractivePropDictionary().append({QStringLiteral("Width"), 33.0}); },
         10, 0},
        {"another target", 0, [](TInteractiveTarget *T, auto *, TTestBox *O) { T->TargetID = O->ID(); }, 10, 10},
    };
    const auto savedX = [](TTestBox *ABox) {
        float x = 0;
        int found = 0;
        for (const TPropNameValue &pv : ABox->InteractivePropDictionary())
            if (pv.PropName == QLatin1String("X")) {
                x = pv.Value.toFloat();
                ++found;
            }
        EXPECT_LE(found, 1) << "saved once";
        return x;
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        TTestBox *source = Box(QStringLiteral("VS%1").arg(n));
        TTestBox *target = Box(QStringLiteral("VT%1").arg(n));
        TTestBox *other = Box(QStringLiteral("VO%1").arg(n));
        TInteractiveTarget *t = Wire(source, target, emSequence, {{"Move", animated}, {"Move", animated}});
        Fire(source);
        Clock->Advance(40);
        ASSERT_FLOAT_EQ(target->X(), 20);
        ASSERT_FLOAT_EQ(savedX(target), 10);
        if (c.ChangeAtMs == 0)
            c.Change(t, target, other);
        Fire(source);
        Clock->Advance(c.ChangeAtMs);
        if (c.ChangeAtMs > 0)
            c.Change(t, target, other);
        Clock->Advance(40 - c.ChangeAtMs);
        EXPECT_FALSE(Manager->IsRunning());
        EXPECT_FLOAT_EQ(savedX(target), c.SavedX);
        EXPECT_FLOAT_EQ(savedX(other), c.OtherSavedX);
    }
}

TEST_F(RunTimeTest, ARecoveryRunAfterAnEditGoesBackToWhereTheForwardRunStarted)
{
    // A compiled move keeps the values that play it backwards beside its
    // record; when the record is dropped (the command changed, its target's
    // commands changed, the kept workers freed) they go to the command, where
    // the next recovery run finds them however it plays.
    using TChange = std::function<void(TInteractiveTarget *)>;
    const QVariantMap animated = {{"ByX", 50}, {"AniInterpolation", 1}, {"AniDuration", 10}, {"Delay", 0}};
    struct TCase
    {
        const char *Name;
        TChange Change;
        float NextBy; // the forward run after the recovery moves by this
    };
    const TCase cases[] = {
        {"nothing changed", [](auto *) {}, 50},
        {"a value set", [](auto *T) { T->CommandItems[0]->SetValue(QStringLiteral("ByX"), 7); }, 7},
        {"made a direct move", [](auto *T) { T->CommandItems[0]->SetValue(QStringLiteral("AniInterpolation"), 0); },
         50},
        {"an unchecked command added",
         [](auto *T) {
             T->CommandItems.Add(MakeCommand(QStringLiteral("Set Text"), {{"ToValue", QStringLiteral("x")}}));
             T->CommandItems[1]->IsChecked = false;
         },
         50},
        {"no room to keep the workers (they are freed at the next start)",
         [this](auto *) { Manager->SetMaxKeptCommands(0); }, 50},
    };
    const int room = Manager->MaxKeptCommands();
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        TTestBox *source = Box(QStringLiteral("RS%1").arg(n));
        TTestBox *target = Box(QStringLiteral("RT%1").arg(n));
        TInteractiveTarget *t = Wire(source, target, emSequence, {{"Move", animated}});
        t->IsAutoRecovery = true;
        Fire(source);
        Clock->Advance(40);
        ASSERT_FLOAT_EQ(target->X(), 60);
        c.Change(t);
        Fire(source);
        Clock->Advance(40);
        EXPECT_FLOAT_EQ(target->X(), 10) << "the recovery run";
        Fire(source);
        Clock->Advance(40);
        EXPECT_FLOAT_EQ(target->X(), 10 + c.NextBy);
        Fire(source);
        Clock->Advance(40);
        EXPECT_FLOAT_EQ(target->X(), 10) << "the second recovery run";
        EXPECT_FALSE(Manager->IsRunning());
        Manager->SetMaxKeptCommands(room);
    }
}

TEST_F(RunTimeTest, AValueWrittenThroughAnyWriterOfTheModelIsPlayedAtTheNextRun)
{
    // A kept player keeps its command's numbers between runs: every writer of
    // a parameter value must make the next run read them again.
    using TWrite = std::function<void(TZorvComponent *ASource, TInteractiveTarget *, TInteractiveCommand *)>;
    const QVariant seventy = QVariant::fromValue<qint32>(70);
    const struct
    {
        const char *Name;
        TWrite Write;
    } cases[] = {
        {"the command's SetValue", [&](auto *, auto *, auto *C) { C->SetValue(QStringLiteral("ToX"), seventy); }},
        {"the list's SetCmdParamValue",
         [&](auto *, auto *T, auto *) { T->CommandItems.SetCmdParamValue(QStringLiteral("Move"), QStringLiteral("ToX"), seventy); }},
        {"the target's AssignParam",
         [&](auto *, auto *T, auto *) { T->AssignParam(QStringLiteral("Move"), QStringLiteral("ToX"), seventy); }},
        {"a parameter's Assign",
         [&](auto *, auto *, auto *C) {
             TInteractiveCommandParam from;
             from.SetParamName(QStringLiteral("ToX"));
             from.SetValue(seventy);
             C->Params.Find(QStringLiteral("ToX"))->Assign(from);
         }},
        {"the command's Assign",
         [&](auto *, auto *, auto *C) {
             auto other = MakeCommand(QStringLiteral("Move"),
                                      {{"MoveMode", 1}, {"ToX", seventy}, {"ToY", 20}, {"AniInterpolation", 0}});
             other->IsChecked = true;
             C->Assign(*other);
         }},
        {"the entries read from XML into the same entries",
         [&](TZorvComponent *S, auto *, auto *) {
             pugi::xml_document doc;
             pugi::xml_node root = doc.append_child("interactiveData");
             S->InteractiveEntries().ExportXml(root, S->ID());
             pugi::xml_node param = root.find_node([](pugi::xml_node n) {
                 return std::string_view(n.name()) == "param" && std::string_view(n.attribute("name").value()) == "ToX";
             });
             ASSERT_TRUE(param);
             param.attribute("value").set_value("70");
             S->InteractiveEntries().ImportXml(root, S->ID(), true);
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        TTestBox *source = Box(QStringLiteral("WS%1").arg(n));
        TTestBox *target = Box(QStringLiteral("WT%1").arg(n));
        TInteractiveTarget *t = Wire(source, target, emSequence,
                                     {{"Move", {{"MoveMode", 1}, {"ToX", 40}, {"ToY", 20}, {"AniInterpolation", 0}}}});
        Fire(source);
        Clock->Advance(20);
        ASSERT_FLOAT_EQ(target->X(), 40);
        c.Write(source, t, t->CommandItems[0]);
        Fire(source);
        Clock->Advance(20);
        EXPECT_FLOAT_EQ(target->X(), 70);
        EXPECT_FALSE(Manager->IsRunning());
    }
}

TEST_F(RunTimeTest, ACommandWithoutAPlayerIsSkippedAndTheRunEndsNormally)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    Wire(source, target, emSequence, {{"Set Image", {}}, {"Set Text", Text("x", 0)}});
    Fire(source);
    Clock->Advance(10);
    EXPECT_EQ(target->Text(), "x");
    EXPECT_EQ(Finishes, QList<bool>({false}));
}

TEST_F(RunTimeTest, APopupCommandOnAPlainComponentEndsTheRunCleanly)
{
    // The log goes to a private file for this test and back afterwards.
    const QString oldLog = CurrentLogFileName();
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    const QString log = logDir.filePath(QStringLiteral("log.txt"));
    InitLogFile(log);
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    Wire(source, target, emParallel,
         {{"Move", {{"ByX", 100}, {"AniDuration", 1000}}}, {"Popup State Change", {{"AniInterpolation", 0}}}});
    Fire(source);
    Clock->Advance(10);
    InitLogFile(oldLog);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll())
                    .contains(QStringLiteral("Interaction stopped: This command''s target component must be a "
                                             "TZorvPopupPanelBase type.")));
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(Finishes, QList<bool>({false}));
    EXPECT_FALSE(Manager->IsComBusy(target));
    const float stoppedAt = target->X();
    Clock->Advance(200);
    EXPECT_FLOAT_EQ(target->X(), stoppedAt) << "the move was stopped with the run";
    // The run time takes the next start as usual.
    Fire(source);
    Clock->Advance(10);
    EXPECT_EQ(Finishes, QList<bool>({false, false}));
}

TEST_F(RunTimeTest, FinishedWorkersAreFreedAtTheNextStart)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"), QRectF(0, 0, 10, 10));
    Wire(source, target, emParallel,
         {{"Move", {{"ByX", 1}, {"AniDuration", 0}}}, {"Set Text", Text("x", 0)}});
    const int workersBefore = TInteractiveWorker::LiveCount();
    const int anisBefore = TZvPropertyAni::LiveCount() + ZvPlayingAniCount();
    for (int i = 0; i < 20; ++i) {
        Fire(source);
        Clock->Advance(12);
    }
    EXPECT_EQ(Finishes.size(), 20);
    // One behaviour, one target and two command workers of the last run; its animations ended with it.
    EXPECT_EQ(TInteractiveWorker::LiveCount() - workersBefore, 4);
    EXPECT_EQ(TZvPropertyAni::LiveCount() + ZvPlayingAniCount() - anisBefore, 0);
    EXPECT_EQ(Manager->TrashCount(), 0);
}

TEST_F(RunTimeTest, KeptWorkersStayWithinTheirBoundAndGoWithTheTrashPool)
{
    // A finished behaviour's workers are kept for its next run, up to a bound
    // of command workers; beyond it they are freed, and ClearTrashPool frees all.
    Manager->SetMaxKeptCommands(2);
    QList<TTestBox *> targets;
    QList<TTestBox *> sources;
    for (int i = 0; i < 4; ++i) {
        sources << Box(QStringLiteral("KS%1").arg(i));
        targets << Box(QStringLiteral("KT%1").arg(i));
        Wire(sources[i], targets[i], emSequence, {{"Set Text", Text(QStringLiteral("run"), 0)}});
    }
    const int before = TInteractiveWorker::LiveCount();
    for (TTestBox *s : std::as_const(sources)) {
        Fire(s);
        Clock->Advance(12);
    }
    EXPECT_EQ(Finishes.size(), 4);
    // Two kept (one command each), the third freed when it did not fit, the last one's still live.
    EXPECT_EQ(Manager->KeptCount(), 2);
    EXPECT_EQ(TInteractiveWorker::LiveCount() - before, 9);
    EXPECT_EQ(Manager->TrashCount(), 0);
    // A kept behaviour plays again from its kept workers; the bound holds.
    targets[0]->SetText(QString());
    Fire(sources[0]);
    Clock->Advance(12);
    EXPECT_EQ(targets[0]->Text(), "run");
    EXPECT_EQ(Manager->KeptCount(), 1);
    EXPECT_EQ(TInteractiveWorker::LiveCount() - before, 6);
    Manager->ClearTrashPool();
    EXPECT_EQ(Manager->KeptCount(), 0);
    EXPECT_EQ(TInteractiveWorker::LiveCount() - before, 3) << "only the last run's workers, not yet swept";
    // Freed, they are made again.
    targets[1]->SetText(QString());
    Fire(sources[1]);
    Clock->Advance(12);
    EXPECT_EQ(targets[1]->Text(), "run");
    EXPECT_EQ(Finishes.size(), 6);
}

TEST_F(RunTimeTest, TheKeepCountsTheCommandWorkersOfABehavioursLatestRun)
{
    // The bound counts what a kept behaviour holds now: its commands changed
    // between two runs (more, fewer, its target unchecked) count as they are
    // after the second run, and decide whether another finished behaviour (of
    // two commands) still fits.
    const struct
    {
        const char *Name;
        std::function<void(TInteractiveTarget *)> Edit;
        int MaxKept;
        int Kept;
    } rows[] = {
        {"unchanged (one command)", [](TInteractiveTarget *) {}, 3, 2},
        {"two commands added", [this](TInteractiveTarget *T) {
             AddCommand(T, QStringLiteral("Set Text"), Text(QStringLiteral("b"), 0));
             AddCommand(T, QStringLiteral("Set Text"), Text(QStringLiteral("c"), 0));
         }, 3, 1},
        {"one command added, one of the two unchecked", [this](TInteractiveTarget *T) {
             AddCommand(T, QStringLiteral("Set Text"), Text(QStringLiteral("b"), 0));
             T->CommandItems[0]->IsChecked = false;
         }, 3, 2},
        {"the target unchecked", [](TInteractiveTarget *T) { T->IsChecked = false; }, 2, 2},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Manager->SetMaxKeptCommands(row.MaxKept);
        TTestBox *source = Box(QStringLiteral("CS%1").arg(n));
        TTestBox *other = Box(QStringLiteral("CO%1").arg(n));
        TTestBox *last = Box(QStringLiteral("CL%1").arg(n));
        TTestBox *target = Box(QStringLiteral("CT%1").arg(n++));
        TInteractiveTarget *wired = Wire(source, target, emSequence, {{"Set Text", Text(QStringLiteral("a"), 0)}});
        Wire(other, target, emSequence,
             {{"Set Text", Text(QStringLiteral("o"), 0)}, {"Set Text", Text(QStringLiteral("p"), 0)}});
        Wire(last, target, emSequence, {{"Set Text", Text(QStringLiteral("z"), 0)}});
        // Each start sweeps the run before it into the keep: the source's second
        // takes its first back, the other's keeps the source's second, the
        // last one's keeps the other's if it still fits.
        Fire(source);
        Clock->Advance(12);
        // The row before's last run was kept by this start: the keep starts empty.
        Manager->ClearTrashPool();
        row.Edit(wired);
        for (TTestBox *s : {source, other, last}) {
            Fire(s);
            Clock->Advance(12);
        }
        EXPECT_EQ(Manager->KeptCount(), row.Kept);
        EXPECT_EQ(target->Text(), "z");
    }
    Manager->ClearTrashPool();
}

TEST_F(RunTimeTest, StartsAskedAtOneMomentFallDueTogetherAndEachLaterOneAtItsOwnTime)
{
    // Each source sets its target's text at once when its start falls due.
    QList<TTestBox *> sources;
    for (int i = 0; i < 5; ++i) {
        TTestBox *source = Box(QStringLiteral("S%1").arg(i));
        TTestBox *target = Box(QStringLiteral("T%1").arg(i));
        Wire(source, target, emSequence, {{"Set Text", Text(QString::number(i), 0)}});
        Record(target, 0);
        sources << source;
    }
    // An animation of one millisecond that asks for source 3 as it ends, in the step after
    // source 4 was asked for: that step of the animations ends source 4's moment even though
    // the clock's calls of the step have not run yet.
    TTestBox *mover = Box(QStringLiteral("M"));
    struct TClient : IZvAniClient
    {
        std::function<void()> OnEnd;
        void AniFinished(quint64, bool) override { OnEnd(); }
    } client;
    client.OnEnd = [&] { Fire(sources[3]); };
    TZvAniPlan plan;
    plan.Target = mover;
    plan.Property = TZvAniProp::PositionX;
    plan.DurationSec = 0.001;
    plan.StopFloat = 50;
    Clock->Advance(1);
    const qint64 t0 = Clock->Now();
    ASSERT_EQ(Clock->Pending(), 0);
    Fire(sources[0]);
    ASSERT_NE(ZvPlayAni(plan, &client), 0u);
    Fire(sources[1]);
    Fire(sources[2]);
    EXPECT_EQ(Clock->Pending(), 2) << "one call of the clock for the three starts, one that ends their moment";
    Clock->Advance(1);
    Fire(sources[4]);
    Clock->Advance(20);
    for (QString &entry : Timeline)
        entry = entry.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') +
                QString::number(entry.section(QLatin1Char('@'), 1).toLongLong() - t0);
    EXPECT_EQ(Timeline, (QStringList{"0@10", "1@10", "2@10", "4@11", "3@12"}));
}

TEST_F(RunTimeTest, ABatchOpenWhenTheClockIsReplacedTakesNoMoreStarts)
{
    TTestBox *first = Box(QStringLiteral("S0"));
    TTestBox *second = Box(QStringLiteral("S1"));
    TTestBox *target0 = Box(QStringLiteral("T0"));
    TTestBox *target1 = Box(QStringLiteral("T1"));
    Wire(first, target0, emSequence, {{"Set Text", Text("0", 0)}});
    Wire(second, target1, emSequence, {{"Set Text", Text("1", 0)}});
    Record(target0, 0);
    Record(target1, 0);
    ASSERT_EQ(Clock->Pending(), 0);
    const qint64 t0 = Clock->Now();
    Fire(first);
    // Only the new clock may end a moment from now on: the open batch is ended here.
    Manager->SetScheduler(Clock->Scheduler());
    Fire(second);
    EXPECT_EQ(Clock->Pending(), 4) << "each start on a call of its own, each with one that ends its moment";
    Clock->Advance(20);
    EXPECT_EQ(Timeline, (QStringList{QStringLiteral("0@%1").arg(t0 + 10), QStringLiteral("1@%1").arg(t0 + 10)}));
}

TEST_F(RunTimeTest, ASourceFreedBeforeTheDeferredStartStartsNothing)
{
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    Wire(source, target, emSequence, {{"Set Text", Text("x", 0)}});
    Fire(source);
    delete source;
    Clock->Advance(20);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(target->Text(), "");
    EXPECT_TRUE(Manager->LiveWorkers().empty());
}

TEST_F(RunTimeTest, AKeptRunFindsItsTargetsNewComponentAfterTheOldOneWasFreedAndLetsGoOfItWhenItIsFreedInTurn)
{
    // The kept workers take their components without asking the guards while no
    // component was freed: a target freed between two runs and made again under
    // its ID (often at the same address) must be taken anew, guard included.
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *target = Box(QStringLiteral("T"));
    Wire(source, target, emSequence,
         {{"Move", {{"ByX", 5}, {"AniInterpolation", 0}, {"Delay", 0}}},
          {"Move", {{"ByX", 5}, {"AniInterpolation", 1}, {"AniDuration", 100}, {"Delay", 0}}}});
    Fire(source);
    Clock->Advance(200);
    ASSERT_FLOAT_EQ(target->X(), 20);
    ASSERT_FALSE(Manager->IsRunning());
    delete target;
    TTestBox *again = Box(QStringLiteral("T"));
    Fire(source);
    Clock->Advance(200);
    EXPECT_FLOAT_EQ(again->X(), 20) << "the new component plays the run";
    EXPECT_FALSE(Manager->IsRunning());
    // Freed half way through its animated move: the run lets go of it and ends.
    Fire(source);
    Clock->Advance(60);
    ASSERT_TRUE(Manager->IsRunning());
    delete again;
    Clock->Advance(200);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(ZvPlayingAniCount(), 0);
    EXPECT_EQ(Finishes.size(), 3);
}

TEST_F(RunTimeTest, AnOrdinaryWriteBetweenRunsIsPlayedAtTheNextRun)
{
    // Writes as any caller makes them, through the model's own members and
    // references, with nothing announced: the next run plays what is there.
    using TChange = std::function<TTestBox *(TTestBox *ASource, TTestBox *ATarget, TInteractiveCommand *)>;
    struct TCase
    {
        const char *Name;
        TChange Change;
        float X; // of the box returned, after the second run (the first moves the target from 10 to 15)
    };
    const TCase cases[] = {
        {"a value written through the parameter found by name",
         [](auto *, auto *T, auto *C) {
             C->Params.Find(QStringLiteral("ByX"))->SetValue(7);
             return T;
         },
         22},
        {"the command renamed through a reference to its name",
         [](auto *, auto *T, auto *C) {
             QString &name = C->CmdName;
             name = QStringLiteral("No such command");
             return T;
         },
         15},
        {"the event renamed through a reference to its type",
         [](auto *S, auto *T, auto *) {
             QString &type = S->InteractiveEntries().Items(0)->Data()->EventItems[0]->EventType;
             type = QStringLiteral("atDoubleClick");
             return T;
         },
         15},
        {"the target freed and another made under its ID",
         [this](auto *, auto *T, auto *) {
             const QString id = T->ID();
             delete T;
             return Box(id);
         },
         15},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        const auto [source, target, other, t] = MoveCase(QStringLiteral("W"), n);
        Fire(source);
        Clock->Advance(20);
        ASSERT_FLOAT_EQ(target->X(), 15);
        TTestBox *watched = c.Change(source, target, t->CommandItems[0]);
        Fire(source);
        Clock->Advance(20);
        EXPECT_FLOAT_EQ(watched->X(), c.X);
        EXPECT_FLOAT_EQ(other->X(), 10);
        EXPECT_FALSE(Manager->IsRunning());
        EXPECT_EQ(ZvPlayingAniCount(), 0);
    }
}

TEST_F(RunTimeTest, AStartFindsAnEarlierEventOfItsTypeOnceItIsChecked)
{
    // A start keeps the behaviour it found, also through a later event: an earlier
    // event of the type checked afterwards is found first from then on.
    TTestBox *source = Box(QStringLiteral("S"));
    TTestBox *first = Box(QStringLiteral("A"));
    TTestBox *second = Box(QStringLiteral("B"));
    const QVariantMap by5 = {{"ByX", 5}, {"AniInterpolation", 0}, {"Delay", 0}};
    TInteractiveBehaviour *early = Behaviour(source);
    AddCommand(AddTarget(early, first, emSequence), QStringLiteral("Move"), by5);
    TInteractiveData *data = source->InteractiveEntries().Items(0)->Data();
    data->EventItems[0]->IsChecked = false;
    TInteractiveEvent *later = data->EventItems.Add();
    later->EventType = QStringLiteral("atClick");
    later->IsChecked = true;
    later->BehaviourItems[0]->IsChecked = true;
    AddCommand(AddTarget(later->BehaviourItems[0], second, emSequence), QStringLiteral("Move"), by5);
    for (int run = 1; run <= 2; ++run) {
        Fire(source);
        Clock->Advance(40);
    }
    ASSERT_FLOAT_EQ(second->X(), 20);
    ASSERT_FLOAT_EQ(first->X(), 10);
    data->EventItems[0]->IsChecked = true;
    Fire(source);
    Clock->Advance(40);
    EXPECT_FLOAT_EQ(first->X(), 15);
    EXPECT_FLOAT_EQ(second->X(), 20);
}

TEST(InteractionsBusyCount, ComponentsCountedBusyRiseAndFallInAnyOrder)
{
    // The run time counts the runs driving each component in a table of its
    // own: many components, ends in any order and ends without a start must
    // leave each one busy exactly while it has runs.
    TInteractiveManager manager;
    std::vector<const TZorvComponent *> coms;
    for (quintptr k = 1; k <= 150; ++k) {
        coms.push_back(reinterpret_cast<const TZorvComponent *>(k * 4096)); // alike in their low bits
        coms.push_back(reinterpret_cast<const TZorvComponent *>(k * 48 + 8));
    }
    std::vector<int> model(coms.size(), 0);
    quint32 seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int step = 0; step < 20000; ++step) {
        const size_t i = next() % coms.size();
        const int delta = next() % 3 == 0 ? -1 : +1;
        manager.MarkBusy(coms[i], delta);
        model[i] = model[i] + delta > 0 ? model[i] + delta : 0;
        if (step % 997 == 0 || step == 19999)
            for (size_t k = 0; k < coms.size(); ++k)
                ASSERT_EQ(manager.IsComBusy(coms[k]), model[k] > 0) << "step " << step << ", component " << k;
    }
    for (size_t k = 0; k < coms.size(); ++k)
        for (; model[k] > 0; --model[k])
            manager.MarkBusy(coms[k], -1);
    for (const TZorvComponent *com : coms)
        EXPECT_FALSE(manager.IsComBusy(com));
    EXPECT_FALSE(manager.IsComBusy(nullptr));
    // Waves of new components, each driven once, every tenth left running: the idle
    // ones make room for later waves and the running ones stay counted through it.
    std::vector<const TZorvComponent *> running;
    for (quintptr wave = 0; wave < 8; ++wave) {
        std::vector<const TZorvComponent *> now;
        for (quintptr k = 0; k < 500; ++k)
            now.push_back(reinterpret_cast<const TZorvComponent *>(0x100000 + (wave * 500 + k) * 64));
        for (const TZorvComponent *com : now)
            manager.MarkBusy(com, +1);
        for (size_t k = 0; k < now.size(); ++k)
            if (k % 10 == 0)
                running.push_back(now[k]);
            else
                manager.MarkBusy(now[k], -1);
        for (size_t k = 0; k < now.size(); ++k)
            ASSERT_EQ(manager.IsComBusy(now[k]), k % 10 == 0) << "wave " << wave << ", component " << k;
        for (const TZorvComponent *com : running)
            ASSERT_TRUE(manager.IsComBusy(com)) << "wave " << wave;
    }
    for (const TZorvComponent *com : running)
        manager.MarkBusy(com, -1);
    for (const TZorvComponent *com : running)
        EXPECT_FALSE(manager.IsComBusy(com));
}

TEST(InteractionsRegistration, TheRunTimeBecomesTheProgramsInteractionManagerOnce)
{
    const int services = TZorvServices::Count();
    ZvRegisterInteractions();
    ZvRegisterInteractions();
    EXPECT_EQ(TZorvServices::Count(), services + 1);
    EXPECT_EQ(InteractiveManager(), &TheInteractiveManager());
    EXPECT_TRUE(GetInteractiveCommandParserClass(QStringLiteral("Rotate")).Create);
    TZorvServices::UnRegisterService(&TheInteractiveManager());
}

TEST_F(RunTimeTest, ARecordWithoutItsClientsGuardStopsWritingAComponentFreedMeanwhileAndStillEnds)
{
    // Records without a guard of the client's hold one of their own, made apart from the
    // record; many such records start and end around the freed one, so the list closes
    // up under it while it plays.
    struct TClient : IZvAniClient
    {
        QList<quint64> Ended;
        void AniFinished(quint64 AId, bool IsByTerminate) override
        {
            if (!IsByTerminate)
                Ended << AId;
        }
    } client;
    const auto play = [&](TTestBox *ABox, double ASec) {
        TZvAniPlan plan;
        plan.Target = ABox;
        plan.Property = TZvAniProp::PositionX;
        plan.DurationSec = ASec;
        plan.StopFloat = 100;
        return ZvPlayAni(plan, &client);
    };
    TTestBox *kept = Box(QStringLiteral("K"), QRectF(0, 0, 10, 10));
    auto *freed = Box(QStringLiteral("F"), QRectF(0, 0, 10, 10));
    quint64 keptId = 0, freedId = 0;
    QList<quint64> shortIds;
    Manager->Schedule(0, [&] {
        for (int i = 0; i < 8; ++i)
            shortIds << play(Box(QStringLiteral("S%1").arg(i), QRectF(0, 0, 10, 10)), 0.01);
        freedId = play(freed, 0.05);
        keptId = play(kept, 0.05);
    });
    Clock->Advance(20);
    ASSERT_NE(freedId, 0u);
    ASSERT_NE(keptId, 0u);
    EXPECT_EQ(client.Ended, shortIds) << "the short ones end first, in their order";
    delete freed;
    // Thousands more records grow the list under the two; the first to end cancels another
    // one of its own guard while the step goes on.
    TTestBox *many = Box(QStringLiteral("N"), QRectF(0, 0, 10, 10));
    struct TBurst : IZvAniClient
    {
        quint64 Cancel = 0;
        int Ended = 0;
        void AniFinished(quint64, bool IsByTerminate) override
        {
            if (IsByTerminate)
                return;
            if (Ended++ == 0)
                ZvCancelAni(Cancel);
        }
    } burst;
    Manager->Schedule(0, [&] {
        TZvAniPlan plan;
        plan.Target = many;
        plan.Property = TZvAniProp::PositionY;
        plan.DurationSec = 0.002;
        plan.StopFloat = 7;
        for (int i = 0; i < 5000; ++i)
            if (const quint64 id = ZvPlayAni(plan, &burst); i == 4999)
                burst.Cancel = id;
    });
    Clock->Advance(60);
    EXPECT_FLOAT_EQ(kept->X(), 100);
    EXPECT_FLOAT_EQ(many->Y(), 7);
    EXPECT_EQ(burst.Ended, 4999) << "the cancelled one reports nothing";
    EXPECT_EQ(client.Ended.mid(shortIds.size()), (QList<quint64>{freedId, keptId}))
        << "a record whose component went still reports its end, in its place";
    EXPECT_EQ(ZvPlayingAniCount(), 0);
}

TEST_F(RunTimeTest, APropertyAnimationPlaysEveryStepAsQtsOwnAnimationWould)
{
    struct TCase
    {
        TAniInterpolationType Easing;
        bool Out, Reverse, Loop;
    };
    const TCase cases[] = {
        {aiLinear, false, false, false},     {aiAccelerative, false, false, false}, {aiBack, true, false, false},
        {aiElastic, false, true, false},     {aiBounce, true, false, true},         {aiLinear, false, true, true},
    };
    // The first case starts the shared clock; the others join it while another animation runs.
    TTestBox *other = Box(QStringLiteral("K"), QRectF(0, 0, 10, 10));
    TZvPropertyAni keeper(other, QStringLiteral("Position.Y"));
    keeper.SetDurationSec(10);
    keeper.StopFloat = 100;
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("easing %1 out %2 reverse %3 loop %4")
                         .arg(int(c.Easing)).arg(c.Out).arg(c.Reverse).arg(c.Loop).toStdString());
        TTestBox *box = Box(QStringLiteral("B%1").arg(n), QRectF(0, 0, 10, 10));
        TTestBox *recordBox = Box(QStringLiteral("R%1").arg(n), QRectF(0, 0, 10, 10));
        TZvPropertyAni ani(box, QStringLiteral("Position.X"));
        // The same animation as a command plays it: a record on the shared clock.
        TZvAniPlan plan;
        plan.Target = recordBox;
        plan.Property = TZvAniProp::PositionX;
        plan.DurationSec = 0.05;
        plan.StartFloat = 10;
        plan.StopFloat = 50;
        plan.AutoReverse = c.Reverse;
        plan.Loop = c.Loop;
        plan.Interpolation = c.Easing;
        plan.IsOut = c.Out;
        struct TClient : IZvAniClient
        {
            int Reports = 0;
            void AniFinished(quint64, bool IsByTerminate) override { Reports += IsByTerminate ? 100 : 1; }
        } client;
        quint64 record = 0;
        ani.SetDurationSec(0.05);
        ani.StartFloat = 10;
        ani.StopFloat = 50;
        ani.AutoReverse = c.Reverse;
        ani.Loop = c.Loop;
        ani.SetInterpolation(c.Easing, c.Out);
        // The same curve as one of Qt's own animations, started at the same moment of the clock.
        QVariantAnimation reference;
        reference.setDuration(c.Reverse ? 100 : 50);
        if (c.Reverse)
            reference.setKeyValues({{0.0, QVariant(10.0f)}, {0.5, QVariant(50.0f)}, {1.0, QVariant(10.0f)}});
        else
            reference.setKeyValues({{0.0, QVariant(10.0f)}, {1.0, QVariant(50.0f)}});
        reference.setEasingCurve(ani.easingCurve());
        reference.setLoopCount(c.Loop ? -1 : 1);
        Manager->Schedule(0, [&] {
            ani.StartAni();
            record = ZvPlayAni(plan, &client);
            reference.start();
        });
        for (int ms = 0; ms < 260; ms += 3) {
            Clock->Advance(3);
            ASSERT_FLOAT_EQ(box->X(), reference.currentValue().toFloat()) << "at " << ms + 3 << " ms";
            ASSERT_EQ(ani.state(), reference.state()) << "at " << ms + 3 << " ms";
            ASSERT_FLOAT_EQ(recordBox->X(), reference.currentValue().toFloat()) << "record at " << ms + 3 << " ms";
            ASSERT_EQ(client.Reports, reference.state() == QAbstractAnimation::Stopped ? 1 : 0)
                << "record at " << ms + 3 << " ms";
        }
        ASSERT_NE(record, 0u);
        ZvCancelAni(record);
        EXPECT_EQ(client.Reports, c.Loop ? 0 : 1) << "a cancelled record reports nothing";
        ani.stop();
        reference.stop();
        if (n++ == 0)
            keeper.StartAni();
    }
    EXPECT_EQ(keeper.state(), QAbstractAnimation::Running);
}
