/*
 * Follows an interaction from a pick on the page to a command stored on the source component:
 * which commands fit a target, what the dialog preselects and remembers, and what a selector adds
 * or refuses. The fixture loads a small page and hands its page worker to a selector. The selector
 * tests replace the question to the user by a callback that fills in event and command and returns
 * whether the user agreed. Results are read back from the source's first interactive entry, and
 * from the undo step count where steps matter.
 */
#include "TestSupport.h"
#include "PageWorkerFixture.h"

#include <EnglishMessageTexts.h>
#include <ScriptedAlerts.h>
#include <editor/FormInteractionSet.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UUndo.h>

#include <components/UZorvGroup.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvaneOptions.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <platform/ZvMessaging.h>

#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>

namespace {

// Builds one control element of the page XML. x follows from the z-order, 10 + 50 * AZ, so
// siblings 40 wide stand side by side: z-order 0 gives 10, 3 gives 160. AChildren is ready-made
// XML and goes in unescaped; when it is empty the properties element is left out.
QString Control(const QString &AID, const QString &AType, int AZ, const QString &AChildren = QString())
{
    QString xml = QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" zOrder="%3" x="%4" y="10" w="40" h="30">)")
                      .arg(AID, AType)
                      .arg(AZ)
                      .arg(10 + 50 * AZ);
    if (!AChildren.isEmpty())
        xml += QStringLiteral("<controlProperties><groupChildrenDescriptors>%1</groupChildrenDescriptors></controlProperties>")
                   .arg(AChildren);
    return xml + QStringLiteral("</control>");
}

QStringList ListTexts(const QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << AList->item(i)->text();
    return r;
}

// A target that is not there counts as 0, the same as one without commands, so checks after a
// failure or an undo need not know which of the two is left.
int CommandCount(TInteractiveEntry *AEntry, const QString &AEvent, const QString &ATargetID)
{
    TInteractiveTarget *t = AEntry->FindTarget(AEvent, ATargetID);
    return t ? t->CommandItems.Count() : 0;
}

using EnglishTexts = TEnglishMessageTexts;

/** Keeps the remembered choices of the options as they were. */
struct RememberedChoicesGuard
{
    // Taken at construction, which for a fixture member comes before SetUp and the test body; the
    // destructor writes both maps back even when an assertion ended the test early.
    TMapEntity Events = GetAppOption()->Worker()->InteractiveEventType();
    TMapEntity Commands = GetAppOption()->Worker()->InteractiveCmdName();
    ~RememberedChoicesGuard()
    {
        GetAppOption()->Worker()->InteractiveEventType() = Events;
        GetAppOption()->Worker()->InteractiveCmdName() = Commands;
    }
};

// The page has button S, group G holding button T, text input L and tree R. T is not at the top
// level, so the lookups that start from the root group have to reach into G to find it.
class InteractionSetTest : public PageWorkerFixture
{
protected:
    InteractionSetTest() : PageWorkerFixture(QSize(800, 600)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        LoadWith(Control(QStringLiteral("S"), QStringLiteral("Button"), 0) +
                 Control(QStringLiteral("G"), QStringLiteral("__group__"), 1,
                         Control(QStringLiteral("T"), QStringLiteral("Button"), 0)) +
                 Control(QStringLiteral("L"), QStringLiteral("LabelTextInput"), 2) +
                 Control(QStringLiteral("R"), QStringLiteral("Tree"), 3));
        Source = Worker->RootGroup()->GetComByID(QStringLiteral("S"), true);
        Target = Worker->RootGroup()->GetComByID(QStringLiteral("T"), true);
        ASSERT_TRUE(Source && Target);
        Entry = Source->InteractiveEntries().Items(0);
        Selector.SetPageWorker(Worker.get());
    }

    TZorvComponent *Source = nullptr;
    TZorvComponent *Target = nullptr;
    TInteractiveEntry *Entry = nullptr;
    TInteractiveTargetComSelector Selector;
    RememberedChoicesGuard Remembered;
};

} // namespace

TEST_F(InteractionSetTest, CommandsOfferedFitTheTarget)
{
    auto *group = Worker->RootGroup()->GetComByID(QStringLiteral("G"), true);
    TZorvComponent *input = Worker->RootGroup()->GetComByID(QStringLiteral("L"), true);
    TZorvComponent *tree = Worker->RootGroup()->GetComByID(QStringLiteral("R"), true);
    ASSERT_TRUE(input && tree);
    // The answer depends on the pair, not on the command alone: Hover is refused on the source
    // itself but offered for a group, and Move is refused once there is no target.
    struct Case
    {
        TZorvComponent *Source, *Target;
        const char *Command;
        bool Offered;
    } cases[] = {
        {Source, Source, "Popup State Change", false},
        {Source, Source, "Hover", false},
        {Source, group, "Hover", true},
        {Source, Target, "Set Text Color", true},  // a button shows a text in its text colour
        {Source, group, "Set Text Color", false},  // a group has no text colour
        {Source, tree, "Set Text Color", true},
        {Source, tree, "Set Text", true},
        {Source, input, "Set Text", false},
        {Source, Target, "Move", true},
        {Source, nullptr, "Move", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsInteractionCommandOffered(c.Source, c.Target, QString::fromLatin1(c.Command)), c.Offered)
            << c.Command;
}

TEST_F(InteractionSetTest, DialogPreselectsTheRememberedChoicesAndRemembersTheNewOnes)
{
    TWorkerData *opts = GetAppOption()->Worker();
    // Emptied so that the first FormShow has nothing to preselect from; the fixture's guard brings
    // the old entries back.
    opts->InteractiveEventType().clear();
    opts->InteractiveCmdName().clear();
    EnglishTexts english;
    TFrm_InteractionSet dlg;
    dlg.SetCom(Source, Target);
    dlg.FormShow();
    const QStringList events = ListTexts(dlg.lst_Event), commands = ListTexts(dlg.Lst_Command);
    // Index 1 of the events and index 2 of the commands are used below, so shorter lists must stop
    // the test here.
    ASSERT_GE(events.size(), 2);
    ASSERT_GE(commands.size(), 3);
    // Nothing remembered: the first items.
    EXPECT_EQ(dlg.lst_Event->currentRow(), 0);
    EXPECT_EQ(dlg.Lst_Command->currentRow(), 0);

    // The choice for the type comes second to the choice for any target.
    const QList<TEventReco> offered = Source->QueryInteractiveEventsSupported(Target);
    TInteractiveCommandList &cmds = Target->InteractiveCmdsSupported();
    // Collects the command names in list order, leaving out those not offered, so that names[1]
    // should be the command in row 1 of the dialog. The options store these names, while the label
    // shows the title.
    QStringList names;
    for (int i = 0; i < cmds.Count(); ++i)
        if (IsInteractionCommandOffered(Source, Target, cmds[i]->CmdName))
            names << cmds[i]->CmdName;
    // The two maps take different paths. For events the _Default_ entry is not offered, so the
    // dialog falls back to the Button entry, offered[1]. For commands the _Default_ entry names[2]
    // is offered and wins over names[1] under Button.
    opts->InteractiveEventType().Push(QStringLiteral("_Default_"), QStringLiteral("noSuchEvent"));
    opts->InteractiveEventType().Push(QStringLiteral("Button"), offered[1].EventType);
    opts->InteractiveCmdName().Push(QStringLiteral("_Default_"), names[2]);
    opts->InteractiveCmdName().Push(QStringLiteral("Button"), names[1]);
    dlg.FormShow();
    EXPECT_EQ(dlg.SelEventType(), offered[1].EventType);
    EXPECT_EQ(dlg.SelCommandName(), names[2]);
    EXPECT_TRUE(dlg.Lab_Info->text().endsWith(QStringLiteral(" to execute the command of \"%1\".")
                                                   .arg(GetInteractiveCommandTitle(names[2]))))
        << dlg.Lab_Info->text().toStdString();

    // Cancel remembers nothing; OK remembers under both keys.
    dlg.lst_Event->setCurrentRow(0);
    // Row 1 differs from the remembered names[2], so a command stored by reject would show in the
    // next check. The selection outlives reject, and accept then stores it.
    dlg.Lst_Command->setCurrentRow(1);
    dlg.reject();
    EXPECT_EQ(opts->InteractiveCmdName().Get(QStringLiteral("_Default_")), names[2]);
    dlg.accept();
    EXPECT_EQ(opts->InteractiveEventType().Get(QStringLiteral("_Default_")), offered[0].EventType);
    EXPECT_EQ(opts->InteractiveEventType().Get(QStringLiteral("Button")), offered[0].EventType);
    EXPECT_EQ(opts->InteractiveCmdName().Get(QStringLiteral("_Default_")), names[1]);
    EXPECT_EQ(opts->InteractiveCmdName().Get(QStringLiteral("Button")), names[1]);

    dlg.show();
    zvtest::SaveShot(dlg.grab(), QStringLiteral("interaction-set.png"));
}

TEST_F(InteractionSetTest, DoneFindsANestedTargetAndAddsTheChosenCommand)
{
    // The start value -2 means that no message came, so it cannot be mistaken for the expected
    // index 0.
    int asked = 0, announced = -2;
    TZorvComponent *askedTarget = nullptr;
    // Takes the place of the dialog: AChoice is filled with the event, then the command, and the
    // return value says whether the user confirmed.
    Selector.SetAsk([&](TZorvComponent *, TZorvComponent *ATarget, TInteractionChoice &AChoice) {
        ++asked;
        askedTarget = ATarget;
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Move")};
        return true;
    });
    TMessageSubscription sub(TMessageManager::DefaultManager().Subscribe<TZorvEntryIndexChangedMessage>(
        [&](const void *, TZorvEntryIndexChangedMessage &m) { announced = m.EntryIndex(); }));
    TInteractiveRecord rec;
    EXPECT_FALSE(Selector.Done(Source, Entry, QStringLiteral("nobody"), QString(), QVariant(), rec));
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(Selector.Done(Source, Entry, QStringLiteral("T"), QString(), QVariant(), rec));
    EXPECT_EQ(askedTarget, Target);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(CommandCount(Entry, QStringLiteral("atClick"), QStringLiteral("T")), 1);
    ASSERT_TRUE(rec.Command);
    EXPECT_EQ(rec.Command->CmdName, QStringLiteral("Move"));

    // Cancelled, or closed without a command: nothing changes.
    Selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        // The choice is filled in although the callback returns false: the return value decides,
        // so Rotate must not be added.
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Rotate")};
        return false;
    });
    EXPECT_FALSE(Selector.Done(Source, Entry, QStringLiteral("T"), QString(), QVariant(), rec));
    Selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        // Confirmed, but with no command chosen, which counts as no pick. The final count of 1
        // covers both refusals, as it would include any further command for atClick on T.
        AChoice = {QStringLiteral("atClick"), QString()};
        return true;
    });
    EXPECT_FALSE(Selector.Done(Source, Entry, QStringLiteral("T"), QString(), QVariant(), rec));
    EXPECT_EQ(CommandCount(Entry, QStringLiteral("atClick"), QStringLiteral("T")), 1);
}

TEST_F(InteractionSetTest, AParameterThatFailsAddsNothingAndRecordsNoStep)
{
    zvtest::TScriptedAlerts boxes;
    Selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Move")};
        return true;
    });
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    TInteractiveRecord rec;
    // A parameter the command has, with no value to take.
    EXPECT_FALSE(RunInteractiveTargetSelect(Selector, Source, Entry, QStringLiteral("T"),
                                            QStringLiteral("ByX"), QVariant(), rec));
    // The choice itself was confirmed and only the parameter failed, so the whole pick has to
    // leave no trace: no command on the target, one message to the user and the same number of
    // undo steps.
    EXPECT_EQ(CommandCount(Entry, QStringLiteral("atClick"), QStringLiteral("T")), 0);
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps);
}

TEST_F(InteractionSetTest, APickIsOneUndoStepAndMarksThePage)
{
    Selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Move")};
        return true;
    });
    // Cleared first, so that the flag seen afterwards comes from the pick and not from loading the
    // page.
    Page->SetIsModified(false);
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    TInteractiveRecord rec;
    ASSERT_TRUE(RunInteractiveTargetSelect(Selector, Source, Entry, QStringLiteral("T"), QString(), QVariant(), rec));
    EXPECT_TRUE(Page->IsModified());
    EXPECT_EQ(Source->LastInteractiveRec.Command.get(), rec.Command.get());
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps + 1);
    Worker->UndoManager()->Undo();
    // The entry is fetched from Source again instead of through Entry, so the check does not rely
    // on undo and redo keeping the same entry object.
    EXPECT_EQ(CommandCount(Source->InteractiveEntries().Items(0), QStringLiteral("atClick"), QStringLiteral("T")), 0);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(CommandCount(Source->InteractiveEntries().Items(0), QStringLiteral("atClick"), QStringLiteral("T")), 1);
}

TEST_F(InteractionSetTest, APostedPickRunsAfterTheDropHandlerReturned)
{
    // The posting call takes no selector, so the answer has to be set on the shared one; the
    // fixture's own Selector plays no part here.
    TInteractiveTargetComSelector &shared = InteractiveTargetSelector();
    int asked = 0;
    shared.SetAsk([&](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        ++asked;
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Move")};
        return true;
    });
    int finished = 0;
    bool result = false;
    // Only queues the pick. Both callbacks refer to locals of this test, so processEvents has to
    // run them before it returns.
    PostInteractiveTargetSelect(Worker.get(), Source, Entry, QStringLiteral("T"), QString(), QVariant(),
                                [&](bool AOk, const TInteractiveRecord &) {
                                    ++finished;
                                    result = AOk;
                                });
    EXPECT_EQ(asked, 0); // not inside the caller
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(CommandCount(Entry, QStringLiteral("atClick"), QStringLiteral("T")), 1);
    // The shared selector outlives this test: a callback left in it would refer to the dead local
    // asked, and a page worker left in it would belong to a fixture that is gone.
    shared.SetAsk({});
    shared.SetPageWorker(nullptr);
}
