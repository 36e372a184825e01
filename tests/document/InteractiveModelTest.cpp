/*
 * Checks the in-memory interaction tree, which runs from an entry through events, behaviours and
 * targets down to commands and their parameters, and the registry that gives each command name its
 * title, parser class and frame class. The model tests build trees with CreateNewTarget and the
 * command templates, then copy, edit or delete parts and see what values, pointers and handlers
 * report. The registry and language tests work on process-wide state, the frame factories and
 * MessageTable, and put it back before they end. The last two tests pin the change counters by
 * which readers judge whether what they kept still stands.
 */
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvInteractiveData.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikReader.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Wraps a number as uchar, the metatype in which the templates keep small numbers such as 200.
// Arguments must stay within 0 to 255, because the cast drops the higher bits: U8(300) would hold
// 44.
QVariant U8(int v) { return QVariant::fromValue(static_cast<uchar>(v)); }

/** An entry whose one event holds one target with a Move command. */
std::unique_ptr<TInteractiveEntry> EntryWithMove(const QString &targetId)
{
    auto entry = std::make_unique<TInteractiveEntry>();
    // One call makes the event, its behaviour and the target. The record merely refers to them, so
    // the returned entry is what keeps them alive.
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), targetId, true);
    rec.Target->CommandItems.InitMoveCmd();
    return entry;
}

} // namespace

TEST(InteractiveModel, GetValueOfAMissingDelayIsZeroAndOtherNamesNull)
{
    TInteractiveCommand cmd;
    // The command has no parameters at all, so this zero comes from a special case for the name
    // Delay and not from a stored value. ToX is just as absent and gives an invalid variant.
    const QVariant delay = cmd.GetValue(QStringLiteral("Delay"));
    // An invalid variant would also give 0 from toInt(), so it is the metatype that shows a real
    // uchar zero came back.
    EXPECT_EQ(delay.metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(delay.toInt(), 0);
    EXPECT_FALSE(cmd.GetValue(QStringLiteral("ToX")).isValid());
    EXPECT_FALSE(cmd.GetValue(QStringLiteral("delay")).isValid()) << "names are compared exactly";
}

// SetValue is the path that reports to handlers and leaves unknown names alone; the list's
// AssignParam is the silent path that creates what is absent. The log in calls tells them apart.
TEST(InteractiveModel, SetValueChangesOnlyExistingParametersAndReportsRealChanges)
{
    TInteractiveCommandList list;
    list.InitMoveCmd();
    TInteractiveCommand *cmd = list.FindByName(QStringLiteral("Move"));
    ASSERT_NE(cmd, nullptr);
    QStringList calls;
    // Reads ByX from inside the handler. The line "before 200" in the log shows that this handler
    // runs while the old value is still stored.
    cmd->OnValueChangeBefore = [&](TInteractiveCommand *c) {
        calls << QStringLiteral("before ") + HalvikVariant::ToString(c->GetValue(QStringLiteral("ByX")));
    };
    // The new value arrives before the old one, while the log line is written old to new, so the
    // two change places here.
    cmd->OnValueChange = [&](const QString &name, const QVariant &now, const QVariant &old) {
        calls << name + QLatin1Char(' ') + HalvikVariant::ToString(old) + QStringLiteral("->") + HalvikVariant::ToString(now);
    };

    const int count = cmd->Params.Count();
    cmd->SetValue(QStringLiteral("Nope"), 5);
    EXPECT_EQ(cmd->Params.Count(), count) << "SetValue creates nothing";
    EXPECT_FALSE(cmd->Params.HasParam(QStringLiteral("Nope")));

    // The template holds ByX as uchar 200. Values are compared as numbers, so 200.0 is no change:
    // no handler runs and the stored uchar is not replaced by a double.
    cmd->SetValue(QStringLiteral("ByX"), 200.0);
    EXPECT_TRUE(calls.isEmpty()) << "uchar 200 equals 200.0";
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ByX")).metaType(), QMetaType::fromType<uchar>());

    // A real change stores the variant as it was given, so the metatype goes from uchar to int.
    // Code that reads ByX must therefore not count on one stored type.
    cmd->SetValue(QStringLiteral("ByX"), 150);
    EXPECT_EQ(calls, (QStringList{"before 200", "ByX 200->150"}));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ByX")).metaType(), QMetaType::fromType<int>());

    list.AssignParam(QStringLiteral("Move"), QStringLiteral("Nope"), 5);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("Nope")).toInt(), 5) << "AssignParam creates";
    EXPECT_EQ(calls.size(), 2) << "AssignParam fires nothing";
}

TEST(InteractiveModel, AnEmptyParameterNameStandsForTheCommandName)
{
    TInteractiveCommandList list;
    // The list is still empty, so this creates the command along with the parameter. The fourth
    // argument ends up as the command's description, and the new command starts unchecked.
    list.AssignParam(QStringLiteral("Move"), QString(), 7, QStringLiteral("desc"));
    TInteractiveCommand *cmd = list.FindByName(QStringLiteral("Move"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Descrition, QStringLiteral("desc"));
    EXPECT_FALSE(cmd->IsChecked);
    // One parameter and not none: the empty name was replaced by the command's own name, so the 7
    // sits in a parameter called Move.
    ASSERT_EQ(cmd->Params.Count(), 1);
    EXPECT_EQ(cmd->Params[0]->ParamName(), QStringLiteral("Move"));
    // Setter and getter make the same substitution, so 9 replaces the 7 in that parameter and is
    // found again through the empty name.
    list.SetCmdParamValue(QStringLiteral("Move"), QString(), 9);
    EXPECT_EQ(list.GetCmdParamValue(QStringLiteral("Move"), QString()).toInt(), 9);
    // There is no Rotate command in this list. The lookup ends there and answers with an invalid
    // variant instead of an error.
    EXPECT_FALSE(list.GetCmdParamValue(QStringLiteral("Rotate"), QString()).isValid());
}

TEST(InteractiveModel, TemplatesStartWithTheCommonParametersInOrder)
{
    TInteractiveCommandList list;
    list.InitMoveCmd();
    list.InitSetColorCmd(0xFF41C7D6u);
    list.InitSetTextCmd(QStringLiteral("hi"));
    list.InitRotateCmd();
    const TInteractiveCommand *move = list.FindByName(QStringLiteral("Move"));
    QStringList names;
    for (const auto &p : move->Params)
        names << p->ParamName();
    // Compared in list order, so the positions are pinned as well as the names. Move has 17
    // parameters in all, the figure the deep copy test counts again.
    EXPECT_EQ(names, (QStringList{"AniInterpolation", "AniDuration", "AniAutoReverse", "AniLoop",
                                  "AniInterpolationTypeOut", "Delay", "MoveMode", "ValueFromCurrent", "FromX", "FromY",
                                  "ToX", "ToY", "ByX", "ByY", "TerminateLoopByClick", "MovePlaceVert",
                                  "MovePlaceHori"}));
    EXPECT_EQ(move->GetValue(QStringLiteral("AniDuration")), U8(200));
    EXPECT_EQ(move->GetValue(QStringLiteral("ByX")), U8(200));
    EXPECT_EQ(move->GetValue(QStringLiteral("AniLoop")), QVariant(false));

    const TInteractiveCommand *color = list.FindByName(QStringLiteral("Set Color"));
    EXPECT_EQ(color->GetValue(QStringLiteral("AniInterpolation")), U8(0)) << "overwritten in place";
    // Index 0 still carries this name, so the template's own value was written into the existing
    // parameter instead of a second one being appended.
    EXPECT_EQ(color->Params[0]->ParamName(), QStringLiteral("AniInterpolation"));
    // The color is held as an unsigned 32-bit number: 0xFF41C7D6 is 4282501078, which is more than
    // a signed 32-bit int can hold.
    EXPECT_EQ(color->GetValue(QStringLiteral("ToValue")), QVariant::fromValue<quint32>(0xFF41C7D6u));
    EXPECT_EQ(list.FindByName(QStringLiteral("Set Text"))->GetValue(QStringLiteral("FromValue")),
              QVariant(QStringLiteral("hi")));
    EXPECT_EQ(list.FindByName(QStringLiteral("Rotate"))->GetValue(QStringLiteral("CenterMode")), U8(rdCenter));

    TInteractiveCommand copy;
    copy.Assign(*move);
    // The new duration 1000 does not fit a uchar and is held as qint32, while the source keeps its
    // uchar 200. A shared parameter would show 1000 in both commands.
    copy.SetAni(aiBounce, 1000, true, false);
    EXPECT_EQ(copy.GetValue(QStringLiteral("AniInterpolation")), U8(aiBounce));
    EXPECT_EQ(copy.GetValue(QStringLiteral("AniDuration")), QVariant::fromValue<qint32>(1000));
    EXPECT_EQ(move->GetValue(QStringLiteral("AniDuration")), U8(200)) << "Assign copies deeply";
}

TEST(InteractiveModel, CreateNewTargetFindsBeforeItCreates)
{
    TInteractiveEntry entry;
    EXPECT_THROW(entry.CreateNewTarget(QStringLiteral("atClick"), QString(), true), EZvException);
    // EXPECT_THROW does not hand over the exception, so the call is made once more to read its
    // text. If nothing were thrown, the line above would already have failed.
    try {
        entry.CreateNewTarget(QStringLiteral("atClick"), QString(), true);
    } catch (const EZvException &e) {
        EXPECT_STREQ(e.what(), "TargetID can not be a null string.");
    }
    // The empty ID is refused before anything is made: after two failed calls the entry still has
    // no event.
    EXPECT_EQ(entry.Data()->EventItems.Count(), 0);

    // Nothing exists yet, so event, behaviour and target are all made here, and the false flag
    // goes to the new event and the new target. No command comes with them, so the record's
    // Command tests false.
    const TInteractiveRecord a = entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T1"), false);
    ASSERT_TRUE(a.Target);
    EXPECT_FALSE(a.Event->IsChecked);
    EXPECT_FALSE(a.Target->IsChecked);
    EXPECT_FALSE(a.Command);
    EXPECT_EQ(a.EntryIndex, 0);
    // T1 is found under atClick and the same object comes back. The true flag is written to the
    // event and its behaviour but not to the found target, so repeating the call cannot switch a
    // target on.
    const TInteractiveRecord b = entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T1"), true);
    EXPECT_EQ(b.Target.get(), a.Target.get());
    EXPECT_TRUE(b.Event->IsChecked);
    EXPECT_TRUE(b.Behaviour->IsChecked);
    EXPECT_FALSE(b.Target->IsChecked) << "a found target keeps its flag";
    // A target is looked up within its event. T1 under atLoad is therefore a new object that takes
    // the flag, while atClick keeps its single T1.
    entry.CreateNewTarget(QStringLiteral("atLoad"), QStringLiteral("T1"), true);
    EXPECT_EQ(entry.Data()->EventItems.Count(), 2);
    EXPECT_EQ(entry.Data()->GetEvent(QStringLiteral("atClick"))->BehaviourItems[0]->TargetItems.Count(), 1);
    EXPECT_TRUE(entry.Data()->GetEvent(QStringLiteral("atLoad"))->BehaviourItems[0]->TargetItems[0]->IsChecked);
}

TEST(InteractiveModel, RemoveTargetByIdDropsEmptyBehavioursThenEvents)
{
    TInteractiveEntry entry;
    // An event holding only its default empty behaviour loses it, then itself.
    entry.Data()->EventItems.Add()->EventType = QStringLiteral("atLoad");
    entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("A"), true);
    entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), true);
    entry.CreateNewTarget(QStringLiteral("atDoubleClick"), QStringLiteral("A"), true);
    // B exists by now, so this adds nothing and returns a record of the existing nodes, which is
    // used below to watch them disappear.
    TInteractiveRecord kept = entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), true);

    // A is removed under both of its events. That empties the behaviour of atDoubleClick, which
    // goes and takes its event along, and the preset atLoad goes in the same sweep although it
    // never held A. atClick stays because its behaviour still holds B, so one event of three is
    // left.
    entry.RemoveTargetByID(QStringLiteral("A"));
    ASSERT_EQ(entry.Data()->EventItems.Count(), 1);
    EXPECT_EQ(entry.Data()->EventItems[0]->EventType, QStringLiteral("atClick"));
    EXPECT_TRUE(kept.Target) << "the other target stays";
    entry.RemoveTargetByID(QStringLiteral("B"));
    EXPECT_EQ(entry.Data()->EventItems.Count(), 0);
    // The record does not keep its nodes alive. Once B is gone its target, behaviour and event are
    // gone too, and the fields test false, so a record held across edits has to be tested before
    // use.
    EXPECT_FALSE(kept.Target) << "a vanished node reads as none";
    EXPECT_FALSE(kept.Event);
}

TEST(InteractiveModel, DeepCopiesKeepLoopFlagsAndReplaceTheDestination)
{
    auto entry = EntryWithMove(QStringLiteral("T"));
    TInteractiveData *data = entry->Data();
    data->Title = QStringLiteral("t");
    TInteractiveBehaviour *b = data->EventItems[0]->BehaviourItems[0];
    b->IsLoop = true;
    b->IsWait = true;
    b->TargetItems[0]->IsLoop = true;
    b->TargetItems[0]->IsAutoRecovery = true;
    // Set to true so that the check on the copy means something: with false in the source, a
    // copied flag and one left out would look the same.
    b->TargetItems[0]->ShouldRecovery = true;

    std::shared_ptr<TInteractiveData> copy;
    // The shared pointer is still empty here, and AssignTo creates the destination object itself.
    data->AssignTo(copy);
    ASSERT_TRUE(copy);
    const TInteractiveBehaviour *cb = copy->EventItems[0]->BehaviourItems[0];
    EXPECT_TRUE(cb->IsLoop);
    EXPECT_TRUE(cb->IsWait);
    EXPECT_TRUE(cb->TargetItems[0]->IsLoop);
    EXPECT_TRUE(cb->TargetItems[0]->IsAutoRecovery);
    EXPECT_FALSE(cb->TargetItems[0]->ShouldRecovery) << "run-time state is not copied";
    // The same position holds a different object, so the command was cloned and an edit of the
    // copy cannot reach the source.
    EXPECT_NE(cb->TargetItems[0]->CommandItems[0], b->TargetItems[0]->CommandItems[0]);
    EXPECT_EQ(cb->TargetItems[0]->CommandItems[0]->Params.Count(), 17);

    // Undo copies old data over the entry's: a selection into it reads as none afterwards.
    TInteractiveRecord sel;
    sel.Target = b->TargetItems[0];
    sel.Command = b->TargetItems[0]->CommandItems[0];
    auto before = std::make_shared<TInteractiveData>();
    // The source is new and empty, so the assignment has to clear what the destination holds and
    // not merge into it. The data object itself stays in place; its events and its title go.
    before->AssignTo(*data);
    EXPECT_EQ(data->EventItems.Count(), 0);
    EXPECT_TRUE(data->Title.isEmpty());
    EXPECT_FALSE(sel.Target);
    EXPECT_FALSE(sel.Command);

    // A fresh event as destination loses its default behaviour.
    TInteractiveEvent source;
    // A new event starts with one behaviour, so the source must be cleared first if it is to have
    // none.
    source.BehaviourItems.Clear();
    auto dest = std::make_shared<TInteractiveEvent>();
    source.AssignTo(dest);
    EXPECT_EQ(dest->BehaviourItems.Count(), 0);
}

TEST(InteractiveModel, RemovedCommandLivesOnWhileAWorkerHoldsIt)
{
    auto entry = EntryWithMove(QStringLiteral("T"));
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"));
    ASSERT_NE(t, nullptr);
    // Takes a second share in the command beside the list's own, as a worker that is running it
    // would.
    std::shared_ptr<TInteractiveCommand> worker = t->CommandItems[0]->shared_from_this();
    TWeakNode<TInteractiveCommand> weak = worker;
    // The command has to match by event, target and name. Rotate is not in the target and atLoad
    // is not in the entry, so both calls return false and Move stays where it is.
    EXPECT_FALSE(entry->RemoveInteractiveCmd(QStringLiteral("atClick"), QStringLiteral("T"), QStringLiteral("Rotate")));
    EXPECT_FALSE(entry->RemoveInteractiveCmd(QStringLiteral("atLoad"), QStringLiteral("T"), QStringLiteral("Move")));
    EXPECT_TRUE(entry->RemoveInteractiveCmd(QStringLiteral("atClick"), QStringLiteral("T"), QStringLiteral("Move")));
    EXPECT_EQ(t->CommandItems.Count(), 0);
    // The list is empty, yet the worker's share still owns the command, so its parameters can be
    // read after the removal. The weak node adds no share of its own.
    EXPECT_TRUE(weak);
    EXPECT_EQ(worker->GetValue(QStringLiteral("ByX")), U8(200));
    worker.reset();
    EXPECT_FALSE(weak) << "released with its last holder";
}

TEST(InteractiveModel, EntriesHitTestOnlyValidEntriesWithHalfOpenEdges)
{
    TInteractiveEntries entries;
    // This entry has an area but no events, and the next one has a target but an empty area.
    // Validity needs both, so neither takes part in the hit test.
    TInteractiveEntry *noEvents = entries.Add();
    noEvents->Area().Coords = QRectF(0, 0, 100, 100);
    TInteractiveEntry *empty = entries.Add();
    empty->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("X"), true);
    TInteractiveEntry *hit = entries.Add();
    // Built from two corner points and not from a size: the area runs from 10 to 50 across and
    // from 10 to 40 down.
    hit->Area().Coords = QRectF(QPointF(10, 10), QPointF(50, 40));
    hit->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("X"), true);

    EXPECT_FALSE(noEvents->IsValidEntry());
    EXPECT_FALSE(empty->IsValidEntry()) << "area (0,0,0,0)";
    EXPECT_TRUE(entries.HasAvailableEntry());
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(10, 10)), hit);
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(49.9, 39.9)), hit);
    // The left and top edges at 10 belong to the area, the right edge at 50 does not: x = 49.9
    // hits and x = 50 misses.
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(50, 20)), nullptr);
    // This point lies inside the first entry's 100 by 100 area, but that entry has no events and
    // is passed over. The same holds for (10,10) above, which goes to the third entry although the
    // first one also covers it.
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(5, 5)), nullptr);
    EXPECT_EQ(entries.GetIndexByItem(hit), 2);
    EXPECT_EQ(entries.GetIndexByItem(nullptr), -1);
    EXPECT_TRUE(entries.FindTargetID(QStringLiteral("atClick"), QStringLiteral("X")));
    EXPECT_FALSE(entries.FindTargetID(QStringLiteral("atLoad"), QStringLiteral("X")));

    QObject target, other;
    TInteractiveTarget *t = hit->FindTarget(QStringLiteral("atClick"), QStringLiteral("X"));
    t->CommandItems.Add()->CmdName = QStringLiteral("Terminate");
    // The command has to be in the list before this call, since the target hands the component on
    // to the commands it holds.
    t->SetTargetCom(&target);
    EXPECT_EQ(t->CommandItems[0]->TargetCom, &target) << "the link reaches every command";
    // The answer depends on the component and not on the name alone: the same Terminate command
    // does not count for an object it is not linked to.
    EXPECT_TRUE(entries.HasTerminateCmd(&target));
    EXPECT_FALSE(entries.HasTerminateCmd(&other));

    // Watches the entry without owning it, and reads null once Delete has destroyed it. The raw
    // pointers hit and t must not be used after that.
    TTrackedPtr<TInteractiveEntry> watch = hit;
    entries.Delete(2);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(entries.Count(), 2);
}

TEST(InteractiveModel, EveryCommandHoldsItsTargetsLinksAfterAnyEditBetweenTwoLinkings)
{
    // A start links a target's components again and again: one that gives the
    // target what it already holds may leave its commands unread, never
    // unlinked after its list or the components changed in between.
    struct TCase
    {
        const char *Name;
        std::function<void(TInteractiveTarget &, QObject *&ATarget, QObject *&ASource, QObject *AOther,
                           std::unique_ptr<QObject> &AOwnedTarget)>
            Edit;
    };
    const auto addMove = [](TInteractiveTarget &T) { T.CommandItems.Add()->CmdName = QStringLiteral("Move"); };
    const TCase cases[] = {
        {"nothing changed", [](auto &, auto *&, auto *&, auto *, auto &) {}},
        {"a command added", [&](auto &T, auto *&, auto *&, auto *, auto &) { addMove(T); }},
        {"a command deleted and another added",
         [&](auto &T, auto *&, auto *&, auto *, auto &) {
             // One command goes and one comes, so the list still has two. A check that looked at
             // the count alone would miss that the new command has no links yet.
             T.CommandItems.Delete(0);
             addMove(T);
         }},
        {"the list replaced by another's",
         [&](auto &T, auto *&, auto *&, auto *, auto &) {
             // The replacement also holds two commands, so here again the count says nothing while
             // both commands are strangers to the target. The list they come from ends with this
             // block.
             TInteractiveTarget other;
             other.CommandItems.Add()->CmdName = QStringLiteral("Resize");
             other.CommandItems.Add()->CmdName = QStringLiteral("Rotate");
             T.CommandItems = other.CommandItems;
         }},
        {"another target component", [](auto &, auto *&AT, auto *&, auto *AO, auto &) { AT = AO; }},
        {"another source and a command added",
         [&](auto &T, auto *&, auto *&AS, auto *AO, auto &) {
             AS = AO;
             addMove(T);
         }},
        {"the target component gone, then a new one",
         [](auto &, auto *&AT, auto *&, auto *, auto &AOwned) {
             // The new object is built before the old one is destroyed, so the two have different
             // addresses, and the target's old link has lapsed by the time the next linking runs.
             AOwned = std::make_unique<QObject>();
             AT = AOwned.get();
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto t = std::make_shared<TInteractiveTarget>();
        t->CommandItems.Add()->CmdName = QStringLiteral("Move");
        t->CommandItems.Add()->CmdName = QStringLiteral("Set Text");
        auto ownedTarget = std::make_unique<QObject>();
        QObject ownedSource, other;
        QObject *target = ownedTarget.get(), *source = &ownedSource;
        // Captures target and source by reference, so the same lambda links the new components
        // after an edit has redirected the pointers.
        const auto linkAll = [&] {
            t->SetTargetCom(target);
            t->SetSourceCom(source);
            t->SetRootSourceCom(nullptr);
        };
        linkAll();
        // The second pass gives the target exactly what it holds already, the state in which the
        // commands may be left unread. The pass after the edit has to notice that this no longer
        // applies.
        linkAll();
        c.Edit(*t, target, source, &other, ownedTarget);
        linkAll();
        // An edit that left the list empty would otherwise pass, since the loop below would have
        // nothing to check.
        ASSERT_GT(t->CommandItems.Count(), 0);
        for (const auto &cmd : t->CommandItems) {
            EXPECT_EQ(cmd->TargetCom.data(), target);
            EXPECT_EQ(cmd->SourceCom.data(), source);
            EXPECT_EQ(cmd->RootSourceCom.data(), nullptr);
        }
        EXPECT_EQ(t->TargetCom(), target);
        EXPECT_EQ(t->SourceCom(), source);
    }
}

TEST(InteractiveRegistry, HoldsThirteenCommandsInOrderMatchedExactly)
{
    const QVector<TInteractiveCommandMap> &items = InteractiveCommandFactory().Items();
    QStringList names;
    for (const auto &m : items)
        names << m.Name;
    EXPECT_EQ(names, (QStringList{"Change Visibility", "Move", "Resize", "Scale", "Rotate", "Terminate",
                                  "Popup State Change", "Hover", "Switch Stack Panel", "Scroll Position",
                                  "Set Color", "Set Text Color", "Set Text"}));
    // Names are compared with their letter case, so "move" is unknown. An unknown name gives an
    // empty title or an empty class, not an error.
    EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("move")), QString());
    EXPECT_FALSE(GetInteractiveCommandParserClass(QStringLiteral("Set Image")));
    EXPECT_FALSE(GetInteractiveCommandFrameClass(QStringLiteral("Terminate")));
    EXPECT_EQ(GetInteractiveCommandParserClass(QStringLiteral("Terminate")).ClassName,
              QStringLiteral("TParser_CmdTerminate"));
    // Both color commands name the same frame class but have different parser classes. One factory
    // registered for that frame therefore serves both, which the next test relies on.
    EXPECT_EQ(GetInteractiveCommandFrameClass(QStringLiteral("Set Color")).ClassName,
              GetInteractiveCommandFrameClass(QStringLiteral("Set Text Color")).ClassName);
    EXPECT_NE(GetInteractiveCommandParserClass(QStringLiteral("Set Color")).ClassName,
              GetInteractiveCommandParserClass(QStringLiteral("Set Text Color")).ClassName);
    // Asks about each registered name in turn, so a command wrongly counted as fire would show up
    // just as an absent one would.
    QStringList fire;
    for (const auto &m : items)
        if (IsFireInteractiveCommand(m.Name))
            fire << m.Name;
    EXPECT_EQ(fire, (QStringList{"Popup State Change", "Hover", "Switch Stack Panel"}));
}

TEST(InteractiveRegistry, FactoriesRegisteredFromAboveSurviveLanguageChanges)
{
    int made = 0;
    // The key is a frame class name, not a command name. The lambda refers to a local of this
    // test, so it has to be taken out of the registry before the test returns.
    RegisterInteractiveCmdFrameClass(QStringLiteral("TFrame_CmdColor"), [&](QWidget *) {
        ++made;
        return nullptr;
    });
    // Terminate is a command name without a frame class, so registering under it must not give
    // that command a frame; the lookup below stays empty.
    RegisterInteractiveCmdFrameClass(QStringLiteral("Terminate"), [&](QWidget *) { return nullptr; });
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    const TInteractiveCmdFrameClass frame = GetInteractiveCommandFrameClass(QStringLiteral("Set Text Color"));
    ASSERT_TRUE(frame.Create);
    // The factory returns no widget, so the counter is what shows that it ran.
    frame.Create(nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(GetInteractiveCommandFrameClass(QStringLiteral("Terminate"))) << "Terminate has no frame";
    // Leave the registry as it was for other tests.
    RegisterInteractiveCmdFrameClass(QStringLiteral("TFrame_CmdColor"), nullptr);
    RegisterInteractiveCmdFrameClass(QStringLiteral("Terminate"), nullptr);
    // A null factory clears the registered one, so Create tests false again.
    EXPECT_FALSE(GetInteractiveCommandFrameClass(QStringLiteral("Set Color")).Create);
}

TEST(InteractiveRegistry, TitlesFollowTheLanguage)
{
    // The table is shared by the whole process and the switches below change it, so its strings
    // are copied first.
    const QStringList saved = MessageTable.Strings();
    {
        TLanguageManager m(std::make_unique<TLanguageFactory>());
        ASSERT_TRUE(m.LoadDefaultLanguage());
        ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("English")));
        EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("Scale")), QStringLiteral("Zoom"));
        EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("Change Visibility")), QStringLiteral("Show / Hide"));
        TInteractiveCommand cmd;
        cmd.CmdName = QStringLiteral("Switch Stack Panel");
        // This command is in no list. Its title comes from its name alone and follows the current
        // language.
        EXPECT_EQ(cmd.GetTitle(), QStringLiteral("Switch content"));
        ASSERT_TRUE(m.SwitchLanguage(QStringLiteral("Chinese")));
        EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("Scale")), MessageTable[msgScale]);
        // The comparison with the table would also pass if the switch had changed nothing, so the
        // title must differ from the English one too.
        EXPECT_NE(GetInteractiveCommandTitle(QStringLiteral("Scale")), QStringLiteral("Zoom"));
        EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("Terminate")), QStringLiteral("终止"));
    }
    // Put the language back as the other tests found it.
    MessageTable.Assign(saved);
    // Sent after the strings are back, so that whoever listens reads the restored table. The check
    // below compares a title with that table.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    EXPECT_EQ(GetInteractiveCommandTitle(QStringLiteral("Scale")), MessageTable[msgScale]);
}

TEST(InteractiveModel, TemplateCopiesAreIndependentAndFollowTheirValue)
{
    // Lists built one after another with different values, then the first value again.
    TInteractiveCommandList a, b, c;
    a.InitSetColorCmd(0xFF000001u);
    b.InitSetColorCmd(0xFF000002u);
    // The first color returns after a different one, so a template kept from the call before must
    // not be handed out for it.
    c.InitSetColorCmd(0xFF000001u);
    const QString color = QStringLiteral("Set Color"), to = QStringLiteral("ToValue");
    EXPECT_EQ(a.GetCmdParamValue(color, to), QVariant::fromValue<quint32>(0xFF000001u));
    EXPECT_EQ(b.GetCmdParamValue(color, to), QVariant::fromValue<quint32>(0xFF000002u));
    EXPECT_EQ(c.GetCmdParamValue(color, to), QVariant::fromValue<quint32>(0xFF000001u));
    // The values are equal but the objects are separate, down to the first parameter, so an edit
    // in one list cannot show in the other.
    EXPECT_NE(a.FindByName(color), c.FindByName(color));
    EXPECT_NE(a.FindByName(color)->Params[0], c.FindByName(color)->Params[0]);

    // Changing one list's command leaves every later copy alone.
    a.SetCmdParamValue(color, to, QVariant::fromValue<quint32>(7));
    a.FindByName(color)->IsChecked = true;
    TInteractiveCommandList d;
    // This asks for the color list a started with. Had a been given the kept template itself, the
    // 7 and the checked mark would turn up here.
    d.InitSetColorCmd(0xFF000001u);
    EXPECT_EQ(d.GetCmdParamValue(color, to), QVariant::fromValue<quint32>(0xFF000001u));
    EXPECT_FALSE(d.FindByName(color)->IsChecked);

    // A list that has the command already gets the values in place, no second command.
    d.AssignParam(color, QStringLiteral("Extra"), 1);
    d.InitSetColorCmd(0xFF000003u);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetCmdParamValue(color, to), QVariant::fromValue<quint32>(0xFF000003u));
    EXPECT_EQ(d.GetCmdParamValue(color, QStringLiteral("Extra")).toInt(), 1);
}

TEST(InteractiveModel, AListsChangeCountMovesWithEveryChangeOfItsItemsAndIsItsOwn)
{
    // Readers keep what they took from a list while its count stays: every
    // change of the items must move it on, and no other list may share it.
    TInteractiveCmdParamList list;
    list.Add()->SetParamName(QStringLiteral("A"));
    list.Add()->SetParamName(QStringLiteral("B"));
    using TEdit = std::function<void(TInteractiveCmdParamList &)>;
    const struct
    {
        const char *Name;
        TEdit Edit;
    } edits[] = {
        {"Add", [](auto &L) { L.Add(); }},
        {"Add of an item", [](auto &L) { L.Add(std::make_shared<TInteractiveCommandParam>()); }},
        {"Delete", [](auto &L) { L.Delete(0); }},
        {"Extract", [](auto &L) { L.Extract(0); }},
        {"Clear", [](auto &L) { L.Clear(); }},
        {"assigned a copy", [](auto &L) { L = TInteractiveCmdParamList(L); }},
        {"assigned another list", [](auto &L) {
             TInteractiveCmdParamList other;
             other.Add();
             L = other;
         }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.Name);
        const quint64 before = list.ChangeCount();
        // The edits run one after another on the same list, each finding what the one before has
        // left.
        e.Edit(list);
        EXPECT_NE(list.ChangeCount(), before);
        // Gives the next edit an item to work on, which matters after Clear. The count is read
        // anew for each case, so this addition does not blur the result.
        list.Add();
    }
    // Reading, and a value written in place, leave it (values have their own count).
    const quint64 now = list.ChangeCount();
    // A went with Delete and B with Extract, so the name is not found; a failed search must not
    // move the count either.
    EXPECT_EQ(list.Find(QStringLiteral("B")), nullptr);
    list[0]->SetValue(3);
    EXPECT_EQ(list.ChangeCount(), now);
    // A copy, a moved-from list and a new one never share a count.
    TInteractiveCmdParamList copy(list);
    EXPECT_NE(copy.ChangeCount(), list.ChangeCount());
    const quint64 copied = copy.ChangeCount();
    TInteractiveCmdParamList moved(std::move(copy));
    EXPECT_NE(moved.ChangeCount(), copied);
    // The list that was moved from gets a new count as well, because its items have gone and
    // whatever a reader kept from it no longer holds.
    EXPECT_NE(copy.ChangeCount(), copied);
    // Two new empty lists already differ, so counts cannot simply start from the same number in
    // each list.
    EXPECT_NE(TInteractiveCmdParamList().ChangeCount(), TInteractiveCmdParamList().ChangeCount());
}

TEST(InteractiveModel, EveryWriteOfAParameterMovesTheTreesCountAndReadsLeaveIt)
{
    // The run time keeps what it read of a command's parameters while this
    // count stands: a write it missed would play the old value.
    auto cmd = std::make_shared<TInteractiveCommand>();
    cmd->CmdName = QStringLiteral("Move");
    cmd->SetOrAddParam(QStringLiteral("ToX"), 10);
    TInteractiveCommand other;
    other.SetOrAddParam(QStringLiteral("ToX"), 20);
    TInteractiveCommandList list;
    list.AssignParam(QStringLiteral("Move"), QStringLiteral("ToX"), 1);
    using TEdit = std::function<void()>;
    const struct
    {
        const char *Name;
        TEdit Edit;
    } writes[] = {
        {"a value through the parameter", [&] { cmd->Params.Find(QStringLiteral("ToX"))->SetValue(70); }},
        {"a name through the parameter", [&] { cmd->Params[0]->SetParamName(QStringLiteral("ToY")); }},
        {"a value through the command", [&] { cmd->SetValue(QStringLiteral("ToY"), 71); }},
        {"a value set or added", [&] { cmd->SetOrAddParam(QStringLiteral("ToY"), 72); }},
        {"a parameter added by value", [&] { cmd->SetOrAddParam(QStringLiteral("ByX"), 3); }},
        {"a parameter assigned over", [&] { cmd->Params[0]->Assign(*other.Params[0]); }},
        {"the command assigned over", [&] { cmd->Assign(other); }},
        {"a value through the list", [&] { list.AssignParam(QStringLiteral("Move"), QStringLiteral("ToX"), 2); }},
        {"a value through the list's setter", [&] { list.SetCmdParamValue(QStringLiteral("Move"), QStringLiteral("ToX"), 4); }},
        {"a parameter deleted", [&] { other.Params.Delete(0); }},
    };
    // The writes build on one another, so their order matters: the second renames ToX to ToY, the
    // next two set ToY, and assigning the whole command brings back ToX with 20, which the reads
    // below expect. The last one deletes from other after it was copied, which leaves cmd as it
    // is.
    for (const auto &w : writes) {
        SCOPED_TRACE(w.Name);
        // One counter serves all trees: writes to cmd, to other and to list move it although the
        // three have nothing in common. A reader may thus see it move for a tree it does not use.
        const quint64 before = ZvInteractiveValuesRevision();
        w.Edit();
        EXPECT_NE(ZvInteractiveValuesRevision(), before);
    }
    const quint64 now = ZvInteractiveValuesRevision();
    // Bound as const, so that the reads through it can use const members alone.
    const TInteractiveCommand &read = *cmd;
    EXPECT_EQ(read.GetValue(QStringLiteral("ToX")), QVariant(20));
    EXPECT_EQ(read.Params[0]->ParamName(), QStringLiteral("ToX"));
    EXPECT_EQ(list.GetCmdParamValue(QStringLiteral("Move"), QStringLiteral("ToX")), QVariant(4));
    EXPECT_EQ(ZvInteractiveValuesRevision(), now);
    // A single-precision value is kept as the XML knows it.
    cmd->SetOrAddParam(QStringLiteral("ToX"), QVariant(1.5f));
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ToX")).typeId(), QMetaType::Double);
}
