// The interaction editor panel and its target picker on a page loaded in the
// real page worker, driven through mouse and key events on the real widgets.

#include "InteractionTestSupport.h"
#include "TestSupport.h"

#include "../editor/PageWorkerFixture.h"

#include <EnglishMessageTexts.h>
#include <ScopedMessageTexts.h>
#include <foundation/UZorvLanguage.h>
#include <platform/ZvMessaging.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/UUndo.h>
#include <interactions/FrameCmdGeometry.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace itest;

namespace {

/** A stacked panel whose child panels are its own children. */
class TStackGroup : public TZorvGroup, public IStackPanelCom
{
    Q_OBJECT
public:
    // Registers itself with the type name "StackPanel", so a test can build a stacked panel
    // without a page file. The group hangs under AParent like other page components.
    TStackGroup(TZorvGroupBase *AParent, const QString &AID) : TZorvGroup(AParent, -1, nullptr, QStringLiteral("StackPanel"))
    {
        // Puts the given ID in place of the one from construction. The picking test compares the
        // reported ID with "K", so it has to be a known one.
        _ResetID_(AID);
    }
    // The direct children are the panels, in child order. That order gives a child its index: with
    // KA and KB added in turn, KB is panel 1.
    QList<TZorvComponent *> GetPanelItems() const override { return Items(); }
    // A fixed current panel. A pick of the stack itself is therefore expected to report index 0,
    // whatever children it holds.
    int GetItemIndex() const override { return 0; }
    QVariant GetCurrentCmdParamValue() const override { return {}; }
    void SetCurrentCmdParamValue(const QVariant &) override {}
    QStringList GetChildTags() const override
    {
        // One tag per child, in the same order as GetPanelItems, so tag i belongs to panel i.
        QStringList r;
        for (TZorvComponent *c : Items())
            r << c->Caption();
        return r;
    }
};

// The arguments of one OnInteractiveTargetSelect call, copied so that they can be compared after
// the picker that sent them has been freed.
struct TPick
{
    QString ID, Param;
    QVariant Value;
};

class InteractionPanelTest : public PageWorkerFixture
{
protected:
    InteractionPanelTest() : PageWorkerFixture(QSize(800, 600)) {}

    // Builds the state the tests share: a page with six controls, S selected as the source, and a
    // visible panel bound to the worker. The page comes first, because the component pointers and
    // the event list are read from it.
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // The tests recognise a command's parameter frame by its class through dynamic_cast, so
        // the frames are registered before the panel exists and shows any command.
        RegisterInteractiveCmdFrames();
        // S, T and U are plain buttons for source and targets. B is a border the picker leaves
        // out, P a popup that takes no added commands, and C a content panel the picker lists but
        // refuses.
        LoadWith(pagexml::Control("S", "Button", 0, 10, 10) + pagexml::Control("T", "Button", 1, 60, 10) +
                 pagexml::Control("U", "Button", 2, 110, 10) + pagexml::Control("B", "Border", 3, 160, 10) +
                 pagexml::SizedControl("P", "PopupPanel", 4, 10, 100, 200, 100) +
                 pagexml::Control("C", "ScrollViewContentPanel", 5, 10, 300));
        Source = Com(QStringLiteral("S"));
        // A fatal failure here leaves SetUp, and the test framework then skips the test body but
        // still runs TearDown, which copes with a Panel that was not created.
        ASSERT_TRUE(Source && Com("T") && Com("U") && Com("P"));
        // Captions differ from IDs ("Box T" for T), so a list that showed the ID by mistake would
        // fail the text comparisons. B gets no caption.
        for (const char *id : {"S", "T", "U", "P", "C"})
            Com(QString::fromLatin1(id))->SetCaption(QStringLiteral("Box ") + QString::fromLatin1(id));
        // This pointer is used across undo and redo, while the targets beneath it are looked up
        // again with FindTarget each time, since undo replaces the entry's data.
        Entry = Source->InteractiveEntries().Items(0);
        // The picker takes its header from the selection, so S has to be selected for the header
        // link to name and pick the source.
        Select({QStringLiteral("S")});
        Events = Source->QueryInteractiveEventsSupported();
        // Several tests use EventType(0) and EventType(1) without a check of their own. A third
        // event is optional, and tests that use it test the size first.
        ASSERT_GE(Events.size(), 2);
        Panel = std::make_unique<TFrame_InteractivePanel>();
        Panel->SetPageWorker(Worker.get());
        Panel->resize(300, 680);
        // Shown and made active, since the tests send real mouse clicks and keys, need row
        // rectangles from a laid-out list and set the keyboard focus.
        Panel->show();
        QApplication::setActiveWindow(Panel.get());
    }
    void TearDown() override
    {
        // The panel goes before the worker it points to. Objects it released with deleteLater are
        // then freed by hand, because no event loop runs here to do it, and they must be gone
        // before the base class takes the page down.
        Panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PageWorkerFixture::TearDown();
    }

    /** A command on a target under an event of the source, as a pick would add it. */
    TInteractiveRecord Add(const QString &AEvent, const QString &ATarget, const QString &ACmd)
    {
        // Passed in empty and filled by the call with the event, target and command it created or
        // found. Adding to an existing target, as with T twice, extends that target's command
        // list.
        TInteractiveRecord rec;
        Source->AddInteractiveCmd(Entry, AEvent, rec, true, ACmd, Com(ATarget));
        return rec;
    }
    // Rebuilds the panel from the entry's present data and asks for the rows named by
    // LastInteractiveRec. Tests clear that record first when they need the first row of each list.
    void Show() { Panel->Update(Source, Source->LastInteractiveRec, true); }
    // A text snapshot of the source's entries. Two equal snapshots mean that nothing stored in the
    // entries changed, which is how the tests prove both that an edit happened and that undo took
    // it back.
    QString EntriesXml() const
    {
        pugi::xml_document doc;
        Source->InteractiveEntries().ExportXml(doc.append_child("interactiveData"), Source->ID());
        // The default area follows the component's size when it is painted: not part of an edit.
        for (const pugi::xpath_node &a : doc.select_nodes("//area[@coords]"))
            a.node().remove_attribute("coords");
        return pagexml::NodeXml(doc.first_child());
    }
    // Counts the steps on the current page's undo list. Tests compare it with an earlier count
    // instead of a fixed number, so steps made while preparing do not matter.
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    /** Undo restores ABefore, redo gives AAfter back, each one step. */
    void ExpectOneUndoStep(const QString &ABefore, const QString &AAfter, int AStepsBefore)
    {
        // The count is read before the undo. With 3 steps before the edit it must be 4 now; an
        // edit that recorded two steps would give 5, and one Undo would not reach ABefore.
        EXPECT_EQ(Steps(), AStepsBefore + 1);
        Worker->UndoManager()->Undo();
        EXPECT_EQ(EntriesXml(), ABefore) << pagexml::Difference(EntriesXml(), ABefore);
        Worker->UndoManager()->Redo();
        EXPECT_EQ(EntriesXml(), AAfter) << pagexml::Difference(EntriesXml(), AAfter);
        // Undo and redo replace the data that the list rows point to, so the panel is filled again
        // before the test goes on. The edit itself stays applied, as redo came last.
        Show();
    }
    static QStringList Texts(const QListWidget *L)
    {
        QStringList r;
        for (int i = 0; i < L->count(); ++i)
            r << L->item(i)->text();
        return r;
    }
    static void ClickRow(QListWidget *L, int ARow)
    {
        // Clicks go to the viewport, which is the widget that receives a list's mouse events and
        // whose coordinates visualItemRect uses. The point lies 20 pixels right of the centre,
        // away from the check box, so the row is chosen without being ticked.
        const QRect r = L->visualItemRect(L->item(ARow));
        QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.center().x() + 20, r.center().y()));
    }
    static void ClickCheckBox(QListWidget *L, int ARow)
    {
        // Ten pixels in from the row's left edge falls on the check box, so this toggles the tick
        // instead of only choosing the row.
        const QRect r = L->visualItemRect(L->item(ARow));
        QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 10, r.center().y()));
    }
    /** What a drag ends with over a list: entering it, then the drop. */
    static void Drop(QListWidget *AList, QMimeData *AData, QPoint AAt)
    {
        // The events are sent directly, without starting a drag, which would block the test until
        // the mouse is released. The enter has to come first: QApplication hands the move and the
        // drop to the widget that accepted it. AData stays with the caller and must outlive the
        // call.
        QDragEnterEvent enter(AAt, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AList->viewport(), &enter);
        QDragMoveEvent move(AAt, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AList->viewport(), &move);
        QDropEvent drop(AAt, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(AList->viewport(), &drop);
    }
    /** A double click as the user makes it: the first click, then the second, whose
     *  release ends it (QTest counts the button down until a release, and would then
     *  send later moves as drags, which enter nothing). */
    static void DoubleClick(QAbstractItemView *AView, QPoint AAt)
    {
        // A guarded pointer, because the second click can make a pick that closes and frees the
        // view together with its viewport. It then reads null instead of dangling.
        QPointer<QWidget> viewport = AView->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, AAt);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, AAt);
        if (viewport) {
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, AAt);
        } else {
            QWidget elsewhere; // the double click freed the view: the button still comes up
            QTest::mouseRelease(&elsewhere, Qt::LeftButton, Qt::NoModifier, AAt);
        }
    }
    // A disabled widget ignores the click, and tests rely on that to show that a button which is
    // off does nothing.
    static void Click(QWidget *W) { QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, W->rect().center()); }
    /** Chooses an action of a menu that is open, by mouse. */
    static void ChooseFromMenu(QMenu *M, QAction *A)
    {
        // A fatal failure here leaves this helper but not the calling test, so the caller goes on
        // and its later checks fail too. The menu has to be visible because actionGeometry needs a
        // laid-out menu.
        ASSERT_TRUE(M->isVisible());
        QTest::mouseClick(M, Qt::LeftButton, Qt::NoModifier, M->actionGeometry(A).center());
    }
    int EventRow(const QString &AType) const
    {
        // The panel lists the supported events in the order of Events, so an index found here is
        // also the row in Lst_Events. An unsupported type gives -1.
        for (int i = 0; i < Events.size(); ++i)
            if (Events[i].EventType == AType)
                return i;
        return -1;
    }
    // No range check: indices 0 and 1 are covered by SetUp, anything higher is for the caller to
    // check.
    QString EventType(int i) const { return Events[i].EventType; }

    // Belongs to the loaded page and is valid until the base class tears the page down.
    TZorvComponent *Source = nullptr;
    TInteractiveEntry *Entry = nullptr;
    QList<TEventReco> Events;
    // Held by a smart pointer so that TearDown can destroy the panel at a chosen moment, ahead of
    // the worker.
    std::unique_ptr<TFrame_InteractivePanel> Panel;
    // Keeps the English texts in force for the whole test, which literal expectations such as
    // "Self" and "Triggers" depend on.
    TEnglishMessageTexts English;
};

} // namespace

TEST_F(InteractionPanelTest, AnInvisibleInteractiveSourceShowsNothingAndTakesNoTarget)
{
    // P is a popup panel: it can be the target of an interaction but offers no triggers of its
    // own. The panel still takes it as its current component, with both lists empty.
    TZorvComponent *popup = Com(QStringLiteral("P"));
    Panel->Update(popup, popup->LastInteractiveRec, true);
    EXPECT_EQ(Panel->CurrentCom(), popup);
    EXPECT_EQ(Panel->Lst_Events->count(), 0);
    EXPECT_EQ(Panel->Lst_Targets->count(), 0);
    EXPECT_FALSE(Panel->Btn_Add_Target->isEnabled());
    // No component at all is a valid argument too, and leaves the add button off.
    Panel->Update(nullptr, TInteractiveRecord(), true);
    EXPECT_FALSE(Panel->Btn_Add_Target->isEnabled());
}

TEST_F(InteractionPanelTest, TriggersTargetsAndCommandsShowTheEntryAndRememberTheLastShown)
{
    const QString first = EventType(0), second = EventType(1);
    // The first trigger gets S with one command and T with two, the second gets U with one. The
    // differing counts let each later check tell which target is shown.
    Add(first, QStringLiteral("S"), QStringLiteral("Move"));
    Add(first, QStringLiteral("T"), QStringLiteral("Move"));
    Add(first, QStringLiteral("T"), QStringLiteral("Rotate"));
    Add(second, QStringLiteral("U"), QStringLiteral("Scale"));
    // An event without targets: its row is grey and cannot be chosen.
    TInteractiveEvent *empty = Entry->Data()->EventItems.Add();
    // With just two supported events the type "none" matches no row, and the checks on the grey
    // row are skipped.
    empty->EventType = Events.size() > 2 ? EventType(2) : QStringLiteral("none");
    empty->BehaviourItems.Clear();
    const int steps = Steps();
    const QString xml = EntriesXml();
    // With no remembered record the panel starts at the first trigger, its first target and that
    // target's first command.
    Source->LastInteractiveRec.Clear();
    Show();
    EXPECT_EQ(EntriesXml(), xml) << "showing writes nothing";
    EXPECT_EQ(Steps(), steps);
    ASSERT_EQ(Panel->Lst_Events->count(), Events.size());
    EXPECT_EQ(Panel->Lst_Events->currentRow(), 0);
    EXPECT_EQ(Panel->Lst_Events->item(0)->checkState(), Qt::Checked);
    if (Events.size() > 2) {
        EXPECT_FALSE(Panel->Lst_Events->item(2)->flags() & Qt::ItemIsEnabled);
        EXPECT_FALSE(Panel->Lst_Events->item(2)->flags() & Qt::ItemIsSelectable);
        EXPECT_EQ(Panel->Lst_Events->item(2)->checkState(), Qt::Unchecked);
    }
    // Targets appear in the order they were added. The source is shown as "Self" instead of by its
    // caption.
    EXPECT_EQ(Texts(Panel->Lst_Targets), QStringList({"Self", Com("T")->Caption()}));
    EXPECT_EQ(Panel->Lst_Commands->count(), 1);
    ASSERT_TRUE(Panel->ParamPanel());
    // The frame's class follows the chosen command, here the Move on S.
    EXPECT_TRUE(dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel()));
    zvtest::SaveShot(Panel->grab(), QStringLiteral("interaction-panel.png"));

    // The second target, its second command; then away to the other trigger and back.
    ClickRow(Panel->Lst_Targets, 1);
    EXPECT_EQ(Panel->Lst_Commands->count(), 2);
    ClickRow(Panel->Lst_Commands, 1);
    EXPECT_TRUE(dynamic_cast<TFrame_CmdRotate *>(Panel->ParamPanel()));
    // Choosing a row also writes the source's LastInteractiveRec, which is how the choice survives
    // a later Update.
    EXPECT_EQ(Source->LastInteractiveRec.Command->CmdName, QStringLiteral("Rotate"));
    ClickRow(Panel->Lst_Events, 1);
    EXPECT_EQ(Texts(Panel->Lst_Targets), QStringList({Com("U")->Caption()}));
    if (Events.size() > 2) {
        ClickRow(Panel->Lst_Events, 2);
        EXPECT_EQ(Panel->Lst_Events->currentRow(), 1) << "a grey row cannot be chosen";
    }
    ClickRow(Panel->Lst_Events, 0);
    // Coming back to the first trigger restores T and Rotate, row 1 in both lists, instead of
    // starting at row 0.
    EXPECT_EQ(Panel->Lst_Targets->currentRow(), 1);
    EXPECT_EQ(Panel->Lst_Commands->currentRow(), 1);
    // Going to S and back shows that the last command is remembered per target as well: S has a
    // single command, yet T returns to its second.
    ClickRow(Panel->Lst_Targets, 0);
    ClickRow(Panel->Lst_Targets, 1);
    EXPECT_EQ(Panel->Lst_Commands->currentRow(), 1) << "the target's last command";
    EXPECT_EQ(Steps(), steps) << "choosing rows records nothing";
    EXPECT_EQ(EntriesXml(), xml);
}

TEST_F(InteractionPanelTest, EveryEditIsOneUndoStepBackToTheEntrysEarlierData)
{
    const QString type = EventType(0);
    // T holds Move and Rotate, U holds Scale, so both lists have two rows to tick and to reorder.
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Add(type, QStringLiteral("T"), QStringLiteral("Rotate"));
    Add(type, QStringLiteral("U"), QStringLiteral("Scale"));
    Show();
    // Each entry performs one user gesture and the loop below does the checking. An ASSERT inside
    // a lambda leaves just that lambda; the loop then reports the edit as having changed nothing.
    struct Edit
    {
        const char *Name;
        std::function<void()> Do;
    } edits[] = {
        {"tick a command", [&] { ClickCheckBox(Panel->Lst_Commands, 1); }},
        {"tick a target", [&] { ClickCheckBox(Panel->Lst_Targets, 1); }},
        {"tick the trigger", [&] { ClickCheckBox(Panel->Lst_Events, 0); }},
        {"targets in parallel", [&] { Click(Panel->Btn_TargetParallel); }},
        {"commands in parallel", [&] { Click(Panel->Btn_Cmd_Parallel); }},
        {"auto recovery", [&] { Click(Panel->Btn_AutoRecovery); }},
        {"a parameter",
         [&] {
             auto *move = dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel());
             ASSERT_TRUE(move);
             // A single key press steps the X value once and so must record a single undo step.
             QTest::keyClick(move->Spn_X, Qt::Key_Up);
         }},
        {"the interpolation",
         [&] {
             auto *move = dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel());
             ASSERT_TRUE(move);
             // The combo box gets the focus first, so that the Down key moves its choice as it
             // would for a user.
             move->Manager()->AnimateFrame()->Cmb_Ani->setFocus();
             QTest::keyClick(move->Manager()->AnimateFrame()->Cmb_Ani, Qt::Key_Down);
         }},
        {"a command dragged down",
         [&] {
             // The data describes row 0 and is dropped on the middle of row 1. It is held here
             // because the events do not take it over, and it has to last until Drop returns.
             std::unique_ptr<QMimeData> data(Panel->Lst_Commands->RowMimeData(0));
             const QPoint at = Panel->Lst_Commands->visualItemRect(Panel->Lst_Commands->item(1)).center();
             Drop(Panel->Lst_Commands, data.get(), at);
         }},
        {"a target dragged up",
         [&] {
             // Moves U above T. It stands last in the table because earlier edits choose row 0 to
             // reach T.
             std::unique_ptr<QMimeData> data(Panel->Lst_Targets->RowMimeData(1));
             const QPoint at = Panel->Lst_Targets->visualItemRect(Panel->Lst_Targets->item(0)).center();
             Drop(Panel->Lst_Targets, data.get(), at);
         }},
    };
    // The edits build on one another: each round ends with a redo, so the next one starts from
    // data that already holds the earlier changes.
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.Name);
        Show();
        // Matches "a parameter" and "the interpolation". Both need the Move frame of T, but the
        // tick on target row 1 may have left U chosen, so T in row 0 is clicked first.
        if (QString::fromLatin1(e.Name).startsWith(QLatin1String("a p")) ||
            QString::fromLatin1(e.Name).startsWith(QLatin1String("the i")))
            ClickRow(Panel->Lst_Targets, 0);
        const QString before = EntriesXml();
        const int steps = Steps();
        // Cleared so that a set flag afterwards can come only from this edit, not from an earlier
        // one or from preparing the page.
        Page->SetIsModified(false);
        e.Do();
        const QString after = EntriesXml();
        EXPECT_NE(after, before);
        EXPECT_TRUE(Page->IsModified());
        ExpectOneUndoStep(before, after, steps);
    }
}

TEST_F(InteractionPanelTest, ADropFromTheOtherListChangesNothing)
{
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Add(type, QStringLiteral("T"), QStringLiteral("Rotate"));
    Add(type, QStringLiteral("U"), QStringLiteral("Scale"));
    Show();
    const QString xml = EntriesXml();
    const int steps = Steps();
    // Row 0 exists in both lists, so a command list that looked at the row number alone would move
    // its own first command. The data therefore has to tell which list it came from.
    std::unique_ptr<QMimeData> data(Panel->Lst_Targets->RowMimeData(0));
    const QPoint at = Panel->Lst_Commands->visualItemRect(Panel->Lst_Commands->item(1)).center();
    Drop(Panel->Lst_Commands, data.get(), at);
    EXPECT_EQ(EntriesXml(), xml);
    EXPECT_EQ(Steps(), steps);
    // Checks the row as well as the stored data, since a list could move its item on screen
    // without touching the entry.
    EXPECT_EQ(Panel->Lst_Commands->item(0)->text(), GetInteractiveCommandTitle(QStringLiteral("Move")));
    // Plain text from elsewhere is not taken either.
    QMimeData text;
    // The text "0" could be read as a row number, which makes it a stronger test than arbitrary
    // words.
    text.setText(QStringLiteral("0"));
    QDragEnterEvent enter2(at, Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Panel->Lst_Commands->viewport(), &enter2);
    EXPECT_FALSE(enter2.isAccepted());
}

TEST_F(InteractionPanelTest, DeletingTheLastCommandTakesTheTargetAndTheLastTargetTheEvent)
{
    // The targets are T with one command, U with two and S with one, in that order. The steps
    // below remove them one after another, and since each check ends with a redo, every step
    // starts with the previous deletion in place.
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Add(type, QStringLiteral("U"), QStringLiteral("Scale"));
    Add(type, QStringLiteral("U"), QStringLiteral("Rotate"));
    Add(type, QStringLiteral("S"), QStringLiteral("Move"));
    Show();
    // The only command of T, through the command drop-down menu.
    QString before = EntriesXml();
    int steps = Steps();
    Click(Panel->Btn_Cmd_Menu);
    ChooseFromMenu(Panel->Pop_Cmd_Drop, Panel->Mu_DeleteCmd);
    EXPECT_FALSE(Entry->FindTarget(type, QStringLiteral("T")));
    // Removing T moves U up to row 0, which the next step relies on when it clicks that row.
    EXPECT_EQ(Texts(Panel->Lst_Targets), QStringList({Com("U")->Caption(), "Self"}));
    ExpectOneUndoStep(before, EntriesXml(), steps);

    // One of two commands: only the command goes (Delete key in the list).
    ClickRow(Panel->Lst_Targets, 0);
    ClickRow(Panel->Lst_Commands, 1);
    before = EntriesXml();
    steps = Steps();
    QTest::keyClick(Panel->Lst_Commands, Qt::Key_Delete);
    // U is looked up again by ID after the deletion. A pointer kept from before an undo or redo
    // would refer to replaced data.
    ASSERT_TRUE(Entry->FindTarget(type, QStringLiteral("U")));
    EXPECT_EQ(Entry->FindTarget(type, QStringLiteral("U"))->CommandItems.Count(), 1);
    ExpectOneUndoStep(before, EntriesXml(), steps);

    // "Delete all commands" takes the target too.
    ClickRow(Panel->Lst_Targets, 0);
    // Makes sure the click chose U in the data that the redo put in place, since "delete all" acts
    // on the panel's current target.
    ASSERT_EQ(Panel->CurrentTarget(), Entry->FindTarget(type, QStringLiteral("U")));
    before = EntriesXml();
    steps = Steps();
    Click(Panel->Btn_Cmd_Menu);
    ChooseFromMenu(Panel->Pop_Cmd_Drop, Panel->Mu_DeleteAllCmds);
    EXPECT_FALSE(Entry->FindTarget(type, QStringLiteral("U")));
    EXPECT_EQ(Texts(Panel->Lst_Targets), QStringList({"Self"}));
    ExpectOneUndoStep(before, EntriesXml(), steps);

    // The last targets go: so does the event, and its row is unticked.
    before = EntriesXml();
    steps = Steps();
    Click(Panel->Btn_Target_Menu);
    ChooseFromMenu(Panel->Pop_Target_Drop, Panel->Mu_DeleteAllTargets);
    // An event with no targets left is dropped from the entry, so its absence here is the result
    // of deleting the targets, not a separate action.
    EXPECT_FALSE(Entry->Data()->GetEvent(type));
    EXPECT_EQ(Panel->Lst_Events->item(EventRow(type))->checkState(), Qt::Unchecked);
    EXPECT_EQ(Panel->Lst_Targets->count(), 0);
    // With no targets left there is nothing to delete, so the item goes off together with the list
    // becoming empty.
    EXPECT_FALSE(Panel->Mu_DeleteAllTargets->isEnabled());
    ExpectOneUndoStep(before, EntriesXml(), steps);
}

TEST_F(InteractionPanelTest, DeletingTheOnlyTargetByKeyRemovesTheEvent)
{
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Show();
    const QString before = EntriesXml();
    const int steps = Steps();
    // The Delete key is handled by the list, so it has to hold the focus as it would after a
    // click.
    Panel->Lst_Targets->setFocus();
    QTest::keyClick(Panel->Lst_Targets, Qt::Key_Delete);
    EXPECT_FALSE(Entry->Data()->GetEvent(type));
    EXPECT_EQ(Panel->Lst_Events->item(0)->checkState(), Qt::Unchecked);
    // The trigger's row stays in the list, because the source still supports the event, but it is
    // greyed like other triggers without targets.
    EXPECT_FALSE(Panel->Lst_Events->item(0)->flags() & Qt::ItemIsEnabled);
    ExpectOneUndoStep(before, EntriesXml(), steps);
}

TEST_F(InteractionPanelTest, TheCommandMenuAddsToTheTargetButNotToAPopupAndTerminateHasNoRecovery)
{
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    // Set directly on the data so that the test can see it cleared again when a command is added.
    Entry->FindTarget(type, QStringLiteral("T"))->IsAutoRecovery = true;
    Show();
    ASSERT_TRUE(Panel->Btn_Add_Cmd->isEnabled());
    const QString before = EntriesXml();
    const int steps = Steps();
    Click(Panel->Btn_Add_Cmd);
    QAction *rotate = nullptr;
    // Actions are found by the command name in their data, not by their text, which is a
    // translated title.
    for (QAction *a : Panel->Pop_CmdItems->actions())
        if (a->data().toString() == QLatin1String("Rotate"))
            rotate = a;
    ASSERT_TRUE(rotate);
    ChooseFromMenu(Panel->Pop_CmdItems, rotate);
    TInteractiveTarget *t = Entry->FindTarget(type, QStringLiteral("T"));
    ASSERT_EQ(t->CommandItems.Count(), 2);
    EXPECT_FALSE(t->IsAutoRecovery) << "adding a command switches auto recovery off";
    EXPECT_EQ(Panel->Lst_Commands->currentRow(), 1);
    EXPECT_TRUE(dynamic_cast<TFrame_CmdRotate *>(Panel->ParamPanel()));
    ExpectOneUndoStep(before, EntriesXml(), steps);

    // A popup container as target: no command menu.
    TInteractiveRecord rec = Entry->CreateNewTarget(type, QStringLiteral("P"), true);
    rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Popup State Change")));
    // And a target whose command is "Terminate".
    TInteractiveRecord term = Entry->CreateNewTarget(type, QStringLiteral("U"), true);
    term.Target->CommandItems.Add(MakeCommand(QStringLiteral("Terminate")));
    Show();
    ClickRow(Panel->Lst_Targets, 1);
    EXPECT_FALSE(Panel->Btn_Add_Cmd->isEnabled());
    // Switched on by force so that the click reaches the handler, which has to refuse the popup on
    // its own and not rely on the button being off.
    Panel->Btn_Add_Cmd->setEnabled(true);
    Click(Panel->Btn_Add_Cmd);
    EXPECT_FALSE(Panel->Pop_CmdItems->isVisible());
    ClickRow(Panel->Lst_Targets, 2);
    EXPECT_EQ(Panel->Lst_Commands->count(), 1);
    EXPECT_FALSE(Panel->Btn_AutoRecovery->isEnabled());
    EXPECT_FALSE(Panel->ParamPanel()) << "Terminate has no parameters";
    // Back on T the button is on again, so the state follows the chosen target and is not stuck
    // from Terminate.
    ClickRow(Panel->Lst_Targets, 0);
    EXPECT_TRUE(Panel->Btn_AutoRecovery->isEnabled());
}

TEST_F(InteractionPanelTest, APickedTargetGoesThroughTheHandlerAsOneUndoStep)
{
    TInteractiveTargetComSelector selector;
    selector.SetPageWorker(Worker.get());
    // Answers the question of which trigger and command to use, so no dialog waits for a user.
    // Returning true accepts the choice.
    selector.SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        AChoice = {QStringLiteral("atClick"), QStringLiteral("Move")};
        return true;
    });
    int calls = 0;
    // Plays the part of the surrounding editor: the panel only reports the pick, and this handler
    // creates the interaction and shows the resulting record. When no record was made the panel is
    // left as it is.
    Panel->OnInteractiveTargetSelect = [&](QObject *Sender, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                           const QString &AID, const QString &AParam, const QVariant &AValue) {
        ++calls;
        EXPECT_EQ(Sender, Panel.get());
        TInteractiveRecord rec;
        if (RunInteractiveTargetSelect(selector, ASource, AEntry, AID, AParam, AValue, rec))
            Panel->Update(ASource, rec, true);
    };
    Show();
    const QString before = EntriesXml();
    const int steps = Steps();
    Click(Panel->Btn_Add_Target);
    // A guarded pointer, so the end of the test can see that the picker was really freed and not
    // just hidden.
    QPointer<TInteractiveComSelector> picker = Panel->TargetComSelector();
    ASSERT_TRUE(picker);
    int released = 0;
    // The panel's own closing function is kept and still called inside the wrapper. Without that
    // call the picker would be counted as closed but never released.
    auto close = picker->CloseSelf;
    picker->CloseSelf = [&, close] {
        ++released;
        close();
    };
    ASSERT_TRUE(picker->PopupWidget()->isVisible());
    EXPECT_EQ(picker->PopupWidget()->size(), QSize(300, 400));
    zvtest::SaveShot(picker->PopupWidget()->grab(), QStringLiteral("interaction-target-picker.png"));
    // Pending events are handled so that the popup and its tree are laid out before a row's
    // position is read.
    QCoreApplication::processEvents();
    QTreeWidgetItem *row = picker->Tree()->FindItem(Com(QStringLiteral("T")));
    ASSERT_TRUE(row);
    const QRect r = picker->Tree()->visualItemRect(row);
    DoubleClick(picker->Tree(), r.center());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(released, 1);
    // The picker is released with a deferred delete, which has to be delivered by hand before the
    // guarded pointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker) << "freed after the pick";
    // The trigger and command come from the answer given in SetAsk above, while the target comes
    // from the row that was double-clicked.
    ASSERT_TRUE(Entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
    ExpectOneUndoStep(before, EntriesXml(), steps);
    EXPECT_EQ(Texts(Panel->Lst_Targets), QStringList({Com("T")->Caption()}));
}

TEST_F(InteractionPanelTest, PickingAStackedPanelOrItsChildPassesThePanelAndTheIndex)
{
    // The stack K gets two boxes: KA becomes index 0 and KB index 1. Picking KB should report K
    // with index 1, not KB itself.
    auto *stack = new TStackGroup(Worker->RootGroup(), QStringLiteral("K"));
    auto *a = new TTestBox(stack, QStringLiteral("KA"));
    auto *b = new TTestBox(stack, QStringLiteral("KB"));
    Q_UNUSED(a);
    QList<TPick> picks;
    Panel->OnInteractiveTargetSelect = [&](QObject *, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                           const QString &AID, const QString &AParam, const QVariant &AValue) {
        EXPECT_EQ(ASource, Source);
        EXPECT_EQ(AEntry, Entry);
        // Records the pick without adding anything, so each case runs on the same page and entry.
        picks << TPick{AID, AParam, AValue};
    };
    Show();
    struct Case
    {
        TZorvComponent *Picked;
        TPick Expected;
        // The expected type inside the variant. A child's index arrives as an int, the stack's own
        // current index as an unsigned char, and a plain target brings an empty string with no
        // parameter.
        int Type;
    } cases[] = {
        {b, {"K", "SelecedIndex", 1}, QMetaType::Int},
        {stack, {"K", "SelecedIndex", 0}, QMetaType::UChar},
        {Com("T"), {"T", "", ""}, QMetaType::QString},
    };
    for (const Case &c : cases) {
        picks.clear();
        Click(Panel->Btn_Add_Target);
        TInteractiveComSelector *picker = Panel->TargetComSelector();
        ASSERT_TRUE(picker);
        QCoreApplication::processEvents();
        QTreeWidgetItem *row = picker->Tree()->FindItem(c.Picked);
        ASSERT_TRUE(row) << c.Expected.ID.toStdString();
        // A row outside the visible part would have a rectangle beyond the viewport and the click
        // would miss it, so it is scrolled in before its rectangle is read.
        picker->Tree()->scrollToItem(row);
        DoubleClick(picker->Tree(), picker->Tree()->visualItemRect(row).center());
        ASSERT_EQ(picks.size(), 1);
        EXPECT_EQ(picks[0].ID, c.Expected.ID);
        EXPECT_EQ(picks[0].Param, c.Expected.Param);
        // The type is checked apart from the value, since toInt would give the same number for an
        // int and an unsigned char.
        EXPECT_EQ(picks[0].Value.typeId(), c.Type);
        if (c.Type == QMetaType::QString)
            EXPECT_EQ(picks[0].Value.toString(), QString());
        else
            EXPECT_EQ(picks[0].Value.toInt(), c.Expected.Value.toInt());
        // Frees this round's picker before the next click on the button opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The header link picks the source itself.
    picks.clear();
    Click(Panel->Btn_Add_Target);
    TInteractiveComSelector *picker = Panel->TargetComSelector();
    // The link ends with the selected component's caption in brackets, here " (Box S)".
    EXPECT_TRUE(picker->HeaderLink()->text().endsWith(QStringLiteral(" (") + Source->Caption() + QLatin1Char(')')));
    QTest::mouseClick(picker->HeaderLink(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].ID, QStringLiteral("S"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(InteractionPanelTest, ThePickerListsNoBordersBadgesTheSourceAndRefusesAScrollContentPanel)
{
    QWidget main;
    main.resize(400, 300);
    // Registers a plain window as the application's main form. It lives on this test's stack, so
    // it is taken out again below before it is destroyed.
    SetApplicationMainForm(&main);
    int picked = 0;
    TInteractiveComSelector selector;
    selector.OnSelected = [&](QObject *, TZorvComponent *) { ++picked; };
    int released = 0;
    // This selector is a local object, so the close callback just counts instead of freeing it.
    selector.CloseSelf = [&] { ++released; };
    selector.Popup(Panel.get(), Panel->Btn_Add_Target, Worker.get(), QStringLiteral("atClick"));
    TComponentTreeView *tree = selector.Tree();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree->FindItem(Com(QStringLiteral("B")))) << "no borders";
    ASSERT_TRUE(tree->FindItem(Source));
    // The badge marks the component the interaction starts from; T, which is not the source, has
    // none.
    EXPECT_TRUE(TComponentTreeView::HasBadge(tree->FindItem(Source)));
    EXPECT_FALSE(TComponentTreeView::HasBadge(tree->FindItem(Com(QStringLiteral("T")))));
    QTreeWidgetItem *content = tree->FindItem(Com(QStringLiteral("C")));
    ASSERT_TRUE(content);
    // The refusal is told over the window the user works in: the picker's, while it is active.
    auto toasts = [] {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += qobject_cast<TToast *>(w) && !w->isHidden() ? 1 : 0;
        return n;
    };
    // Toasts are counted as a difference, because one from an earlier action may still be on
    // screen.
    const int toastsBefore = toasts();
    DoubleClick(tree, tree->visualItemRect(content).center());
    // A refused row makes no pick and leaves the popup open, so the close below is the first
    // release.
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(toasts(), toastsBefore + 1);
    // Closing without a pick releases the selector, once.
    selector.PopupWidget()->close();
    EXPECT_EQ(released, 1);
    SetApplicationMainForm(nullptr);

    // No selection: the header reads without a caption and picks nothing.
    Select({});
    // A second selector, opened after the selection was cleared, because the header is built when
    // the popup opens. It also gets no anchor button and an empty trigger.
    TInteractiveComSelector bare;
    bare.OnSelected = [&](QObject *, TZorvComponent *) { ++picked; };
    bare.Popup(Panel.get(), nullptr, Worker.get(), QString());
    EXPECT_FALSE(bare.HeaderLink()->text().contains(QLatin1Char('(')));
    QTest::mouseClick(bare.HeaderLink(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The counter is shared by both selectors, so zero covers the refused row as well as the
    // header link without a source.
    EXPECT_EQ(picked, 0);
}

TEST_F(InteractionPanelTest, AStaleRowAfterUndoFallsBackInsteadOfCrashing)
{
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Show();
    ClickRow(Panel->Lst_Targets, 0);
    // Adds a second command and chooses it, so that the following undo removes the very command
    // the panel is showing.
    Click(Panel->Btn_Add_Cmd);
    ChooseFromMenu(Panel->Pop_CmdItems, Panel->Pop_CmdItems->actions().first());
    ClickRow(Panel->Lst_Commands, 1);
    // Called without Show afterwards, on purpose: the lists keep two command rows while the data
    // has one again.
    Worker->UndoManager()->Undo();
    // The rows still point at the replaced data: choosing them does nothing harmful.
    ClickRow(Panel->Lst_Targets, 0);
    Click(Panel->Btn_Cmd_Parallel);
    Panel->Update(Source, Source->LastInteractiveRec, true);
    EXPECT_EQ(Panel->Lst_Targets->count(), 1);
    EXPECT_EQ(Panel->Lst_Commands->count(), 1);
    // The remembered record named the second command, which no longer exists, so the panel falls
    // back to row 0.
    EXPECT_EQ(Panel->Lst_Commands->currentRow(), 0);
}

TEST_F(InteractionPanelTest, AStackSwitchOnAnotherKindOfTargetIsCaughtAndTheRestStillShows)
{
    const QString type = EventType(0);
    // T is a button and has no panels to switch between. The commands go directly into the data,
    // as such a mismatch is what the test needs.
    TInteractiveRecord rec = Entry->CreateNewTarget(type, QStringLiteral("T"), true);
    rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 1}}));
    rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Move")));
    const QString xml = EntriesXml();
    const int steps = Steps();
    // Filling the frame for the switch fails on this target. The panel catches that itself, so
    // Update returns normally and the command list is complete.
    EXPECT_NO_THROW(Show());
    EXPECT_TRUE(dynamic_cast<TFrame_StackPanelSwitch *>(Panel->ParamPanel())) << "left as far as it got";
    EXPECT_EQ(Panel->Lst_Commands->count(), 2);
    ClickRow(Panel->Lst_Commands, 1);
    EXPECT_TRUE(dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel()));
    // The failed display must not have altered the odd command or recorded a step.
    EXPECT_EQ(EntriesXml(), xml);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(InteractionPanelTest, TheTextsFollowTheLanguageAndAFreedSourceIsForgotten)
{
    Add(EventType(0), QStringLiteral("T"), QStringLiteral("Move"));
    Show();
    EXPECT_EQ(Panel->Lab_Events->text(), QStringLiteral("Triggers"));
    {
        // The replaced texts hold until the end of this block. Changing them alone does not touch
        // the labels; the panel rereads them when the language message arrives.
        const TScopedMessageTexts other{{msgTrigger, QStringLiteral("Ausloeser")},
                                        {msgInteractionDeleteAllTarget, QStringLiteral("Alle Ziele loeschen")}};
        TMessageManager::DefaultManager().SendMessage(nullptr, new TLanguageChangedMessage, true);
        EXPECT_EQ(Panel->Lab_Events->text(), QStringLiteral("Ausloeser"));
        EXPECT_EQ(Panel->Mu_DeleteAllTargets->text(), QStringLiteral("Alle Ziele loeschen"));
    }
    // The block has put the English texts back, but the panel shows the German ones until it is
    // told again.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TLanguageChangedMessage, true);
    EXPECT_EQ(Panel->Lab_Events->text(), QStringLiteral("Triggers"));

    // A component outside any page, owned by the test, so it can be destroyed while the panel is
    // showing it.
    auto loose = std::make_unique<TZorvComponent>(nullptr, -1, nullptr, QStringLiteral("Button"));
    Panel->Update(loose.get(), loose->LastInteractiveRec, true);
    EXPECT_EQ(Panel->CurrentCom(), loose.get());
    loose.reset();
    // The panel notices the destruction by itself and reads null; nothing called Update in
    // between.
    EXPECT_FALSE(Panel->CurrentCom());
    // With no current component both clicks must pass without effect. Reaching the end of the test
    // is the check.
    Click(Panel->Btn_Add_Cmd);
    Click(Panel->Btn_TargetParallel);
}

namespace {

int VisibleToasts()
{
    // Hidden toasts are left out, as they may linger as objects after they have faded from view.
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<TToast *>(w) && !w->isHidden() ? 1 : 0;
    return n;
}

QString HintOf(const QWidget *W)
{
    // The hint is kept in a dynamic property. A widget without one gives an empty string, not an
    // error.
    return W->property("ZvHint").toString();
}

/** A click on a list's blank area, below its rows: the row that was chosen is let go. */
void ClickBeside(QListWidget *L)
{
    // Four pixels above the bottom edge. This works as long as the rows do not fill the list down
    // to there, which holds for the few rows used in these tests.
    QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, L->viewport()->height() - 4));
}

QStringList CommandNames(const TInteractiveTarget *T)
{
    // Plain copies of the names in list order, so a list taken before an edit can be compared
    // after the target has changed.
    QStringList r;
    for (int i = 0; i < T->CommandItems.Count(); ++i)
        r << T->CommandItems[i]->CmdName;
    return r;
}

} // namespace

// Every command the "+" menu offers, for a plain component and a master instance as the
// source, on a trigger and on the page-load trigger, for targets of several kinds: with a
// target chosen the command lands on it as one undo step; with no target or no trigger
// chosen the button is off and its hint names what to choose first; a target let go while
// the menu is open is told over the window, and nothing is added.
TEST_F(InteractionPanelTest, EveryCommandOfThePlusMenuLandsOnTheChosenTargetOrTellsWhatToChooseFirst)
{
    // Creates a component through the factory directly on the page, with its type name as caption.
    auto make = [&](const char *AType, int AZ) {
        TZorvComponent *c = GlobalFactory().CreateComponent(QString::fromLatin1(AType), Worker->RootGroup(), AZ);
        c->SetCaption(QString::fromLatin1(AType));
        return c;
    };
    // Serves as a source and as a target: it is in both lists below, and the inner loop skips the
    // pairing with itself.
    TZorvComponent *master = make("Master", 20);
    const QList<TZorvComponent *> targets = {Com(QStringLiteral("T")), make("ScrollView", 21), make("StackPanel", 22),
                                             make("Label", 23), master};
    const QString chooseTarget = MessageTable[msgInteractionChooseTargetFirst];
    const QString chooseTrigger = MessageTable[msgInteractionChooseTriggerFirst];
    // An empty text would match a button with no hint at all and make the hint checks pointless.
    ASSERT_FALSE(chooseTarget.isEmpty());
    QSet<QString> offered;
    for (TZorvComponent *source : {Source, master}) {
        // A component made by the factory may have no entry yet, and the commands below need one
        // to be added to.
        if (source->InteractiveEntries().Count() == 0)
            source->AddWholeAreaEntry();
        TInteractiveEntry *entry = source->InteractiveEntries().Items(0);
        const QList<TEventReco> events = source->QueryInteractiveEventsSupported();
        // The first supported trigger and "atLoad" are each combined with every target. With five
        // targets that gives 10 rounds for S and, leaving out the master itself, 8 for the master.
        for (const QString &type : {events.first().EventType, QStringLiteral("atLoad")}) {
            for (TZorvComponent *target : targets) {
                if (target == source)
                    continue;
                SCOPED_TRACE((source->TypeID() + QLatin1Char(' ') + type + QStringLiteral(" -> ") + target->TypeID())
                                 .toStdString());
                const TInteractiveCommandList &supported = target->InteractiveCmdsSupportedView();
                ASSERT_GT(supported.Count(), 0);
                // One command to start with, so that the target exists and has a row. The record
                // is reused to return to this same target before each step.
                TInteractiveRecord seed;
                source->AddInteractiveCmd(entry, type, seed, true, supported[0]->CmdName, target);
                auto show = [&] {
                    // Both the stored record and the argument name the seed, so each round starts
                    // on this target whatever row the previous click left chosen.
                    source->LastInteractiveRec = seed;
                    Panel->Update(source, seed, true);
                    // Inside a lambda a fatal failure leaves just the lambda. The check is for a
                    // selected row, not merely a current one, since the add button depends on the
                    // row being selected.
                    ASSERT_TRUE(Panel->Lst_Targets->currentItem() && Panel->Lst_Targets->currentItem()->isSelected());
                };
                // Nothing is undone between rounds, so the target's list grows: with 5 supported
                // commands it goes from 1 to 6 names. Each check compares with the list just
                // before its own click.
                for (int i = 0; i < supported.Count(); ++i) {
                    const QString name = supported[i]->CmdName;
                    offered << name;
                    show();
                    ASSERT_TRUE(Panel->Btn_Add_Cmd->isEnabled());
                    EXPECT_EQ(HintOf(Panel->Btn_Add_Cmd), MessageTable[msgInteractionAddCommand]);
                    const QStringList before = CommandNames(seed.Target.get());
                    const int steps = Steps();
                    Click(Panel->Btn_Add_Cmd);
                    ASSERT_EQ(Panel->Pop_CmdItems->actions().size(), supported.Count());
                    // The menu offers the commands in the order of the supported list, so the same
                    // index serves both; the next line confirms it by name.
                    QAction *a = Panel->Pop_CmdItems->actions().at(i);
                    EXPECT_EQ(a->data().toString(), name);
                    ChooseFromMenu(Panel->Pop_CmdItems, a);
                    EXPECT_EQ(CommandNames(seed.Target.get()), before + QStringList{name});
                    EXPECT_EQ(Steps(), steps + 1);
                }

                // No target chosen: a click beside the rows lets the chosen one go.
                show();
                // Taken after all commands were added, as the reference for the refused attempts
                // below.
                const QString xml = EntriesXml();
                const int steps = Steps();
                ClickBeside(Panel->Lst_Targets);
                EXPECT_FALSE(Panel->Btn_Add_Cmd->isEnabled());
                EXPECT_EQ(HintOf(Panel->Btn_Add_Cmd), chooseTarget);
                EXPECT_FALSE(Panel->Mu_DeleteTarget->isEnabled());
                if (source == Source && target == targets.first())
                    zvtest::SaveShot(Panel->grab(), QStringLiteral("interaction-panel-no-target-chosen.png"));
                // The button is off, so this click must not open the menu.
                Click(Panel->Btn_Add_Cmd);
                EXPECT_FALSE(Panel->Pop_CmdItems->isVisible());
                // Choosing the row again brings the button back.
                ClickRow(Panel->Lst_Targets, 0);
                EXPECT_TRUE(Panel->Btn_Add_Cmd->isEnabled());
                EXPECT_EQ(HintOf(Panel->Btn_Add_Cmd), MessageTable[msgInteractionAddCommand]);

                // No trigger chosen.
                ClickBeside(Panel->Lst_Events);
                EXPECT_FALSE(Panel->Btn_Add_Cmd->isEnabled());
                EXPECT_EQ(HintOf(Panel->Btn_Add_Cmd), chooseTrigger);

                // The target is let go while the menu is open (the lists changed under it).
                show();
                Click(Panel->Btn_Add_Cmd);
                ASSERT_TRUE(Panel->Pop_CmdItems->isVisible());
                // The button was on when the menu opened, so its state cannot prevent this. The
                // menu's own handler has to check again that a target is chosen.
                Panel->Lst_Targets->clearSelection();
                const int toasts = VisibleToasts();
                ChooseFromMenu(Panel->Pop_CmdItems, Panel->Pop_CmdItems->actions().first());
                EXPECT_EQ(VisibleToasts(), toasts + 1) << "the pick is answered";
                EXPECT_EQ(EntriesXml(), xml);
                EXPECT_EQ(Steps(), steps);
            }
        }
    }
    // Every command a kind offers was picked at least once.
    for (const char *name : {"Change Visibility", "Move", "Resize", "Scale", "Rotate", "Set Color", "Set Text",
                             "Set Text Color", "Scroll Position", "Switch Stack Panel"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(name))) << name;
}

// A target or command row chosen by a right click or the keys is the one the panel shows,
// the "+" menu adds to and the delete menus remove; with nothing chosen those items are off.
TEST_F(InteractionPanelTest, ARowChosenByKeyOrRightClickIsTheOneTheMenusActOn)
{
    // The rows are T 0, U 1 and S 2, each with one command, so a command added to the wrong target
    // would show in its count.
    const QString type = EventType(0);
    Add(type, QStringLiteral("T"), QStringLiteral("Move"));
    Add(type, QStringLiteral("U"), QStringLiteral("Scale"));
    Add(type, QStringLiteral("S"), QStringLiteral("Rotate"));
    struct Case
    {
        const char *Name;
        std::function<void()> Choose; // chooses the second target, U
    } cases[] = {
        {"right click",
         [&] {
             const QRect r = Panel->Lst_Targets->visualItemRect(Panel->Lst_Targets->item(1));
             QTest::mouseClick(Panel->Lst_Targets->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
             // The right click may open the context menu, which is closed again so that it does
             // not take the next mouse click.
             if (Panel->Pop_Taraget->isVisible())
                 Panel->Pop_Taraget->close();
         }},
        {"arrow key",
         [&] {
             // Starting from row 0, one Down reaches U in row 1.
             Panel->Lst_Targets->setFocus();
             QTest::keyClick(Panel->Lst_Targets, Qt::Key_Down);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared so that each case starts at T in row 0; otherwise the second case would already
        // begin on U and prove nothing.
        Source->LastInteractiveRec.Clear();
        Show();
        ASSERT_EQ(Panel->Lst_Targets->currentRow(), 0);
        c.Choose();
        TInteractiveTarget *u = Entry->FindTarget(type, QStringLiteral("U"));
        ASSERT_EQ(Panel->CurrentTarget(), u);
        EXPECT_EQ(Texts(Panel->Lst_Commands), QStringList({GetInteractiveCommandTitle(QStringLiteral("Scale"))}));
        Click(Panel->Btn_Add_Cmd);
        ChooseFromMenu(Panel->Pop_CmdItems, Panel->Pop_CmdItems->actions().first());
        EXPECT_EQ(CommandNames(Entry->FindTarget(type, QStringLiteral("U"))).size(), 2);
        EXPECT_EQ(CommandNames(Entry->FindTarget(type, QStringLiteral("T"))), QStringList({"Move"}));
        // Takes the added command away again, so that U has a single Scale when the next case
        // starts. The Show at the top of the loop then refills the lists.
        Worker->UndoManager()->Undo();
    }
    // The context menu of the targets deletes the row right-clicked, not the one shown before.
    Source->LastInteractiveRec.Clear();
    Show();
    const QRect r = Panel->Lst_Targets->visualItemRect(Panel->Lst_Targets->item(2));
    QTest::mouseClick(Panel->Lst_Targets->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    ASSERT_TRUE(Panel->Mu_DeleteSelTarget->isEnabled());
    // Triggered directly, because the point here is which row the item acts on: S in row 2 was
    // right-clicked while T in row 0 was shown before.
    Panel->Mu_DeleteSelTarget->trigger();
    EXPECT_TRUE(Entry->FindTarget(type, QStringLiteral("T")));
    EXPECT_FALSE(Entry->FindTarget(type, QStringLiteral("S")));

    // A row let go by a click beside the rows: the delete items that need it are off, so the
    // menus never offer a delete of a row the designer no longer sees chosen.
    Show();
    ClickBeside(Panel->Lst_Commands);
    EXPECT_FALSE(Panel->Mu_DeleteCmd->isEnabled());
    EXPECT_FALSE(Panel->Mu_DeleteSelCmd->isEnabled());
    // Deleting all commands needs only a chosen target, which is still there, so it stays on while
    // the single delete is off.
    EXPECT_TRUE(Panel->Mu_DeleteAllCmds->isEnabled());
    ClickBeside(Panel->Lst_Targets);
    EXPECT_FALSE(Panel->Mu_DeleteTarget->isEnabled());
    EXPECT_FALSE(Panel->Mu_DeleteSelTarget->isEnabled());
    // In the same way, deleting all targets depends on the trigger and not on a chosen target row.
    EXPECT_TRUE(Panel->Mu_DeleteAllTargets->isEnabled());
}

#include "InteractionPanelTest.moc"
