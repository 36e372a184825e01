// The page worker in preview (page changes waiting for running interactions,
// the page-load interactions, what is put back before a page is left), and
// the undo steps of panel containers, interaction edits and group editing.

#include "PageWorkerFixture.h"
#include <ZvLocalService.h>
#include "PageXmlHelpers.h"

#include <editor/UPageArrange.h>
#include <editor/USelectionTransforms.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvGroupCmd.h>
#include <editor/UZorvMultiPanelCmd.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/UZorvServices.h>
#include <platform/ZvMessaging.h>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using pagexml::Control;
using pagexml::NodeXml;

/** The interaction run time as the preview sees it; registered for one test. */
class TFakeInteractiveManager : public IInteractiveManager
{
public:
    TFakeInteractiveManager() { TZorvServices::RegisterService(this, 0); }
    // The object lives on a test's stack, so it must be out of the service registry before it is
    // destroyed.
    ~TFakeInteractiveManager() override { TZorvServices::UnRegisterService(this); }

    bool IsRunning() const override { return Running; }
    // Records just the source's ID, in call order; the behaviour and the target are ignored, and
    // nothing is run.
    void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *, TZorvComponent *) override
    {
        Started << ASourceCom->ID();
    }
    void TerminateAll() override { ++TerminateCalls; }
    // Keeps one procedure, the latest; it waits here until the test calls FinishTermination.
    void SetTerminateFinishProc(std::function<void()> AProc) override { FinishProc = std::move(AProc); }

    /** The last worker stopped: what the run time does after a termination. */
    void FinishTermination()
    {
        // Cleared before the procedure runs, so that a page load started from it finds nothing
        // running and does not wait again.
        Running = false;
        // Taken out of the field before the call: a procedure that sets a new finish procedure
        // would otherwise have it wiped by the line below.
        std::function<void()> proc = std::move(FinishProc);
        FinishProc = nullptr;
        if (proc)
            proc();
    }

    bool Running = false;
    int TerminateCalls = 0;
    QStringList Started;
    std::function<void()> FinishProc;
};

/** A group whose children may not be left behind (a form asking to be saved first). */
class TRefusingGroup : public TZorvGroup
{
public:
    using TZorvGroup::TZorvGroup;
    // Counts each question and gives the answer the test has set; false, the starting value, keeps
    // the page from being left.
    bool doBeforeSkipPage() override
    {
        ++Asked;
        return Answer;
    }
    bool Answer = false;
    int Asked = 0;
};

/** A panel container standing in for the container kinds: counts its layout refreshes. */
class TPanelContainer : public TZorvGroup, public IContentPanelRefresh
{
public:
    using TZorvGroup::TZorvGroup;
    void Refresh() override { ++Refreshes; }
    int Refreshes = 0;
};

/** An entry of ACom whose "atLoad" event aims at ATarget with a move command. */
void AddLoadInteraction(TZorvComponent *ACom, const QString &ATarget)
{
    // Every component starts with one entry, the one the page load starts.
    TInteractiveEntry *entry = ACom->InteractiveEntries().Items(0);
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atLoad"), ATarget, true);
    rec.Target->CommandItems.AssignParam(QStringLiteral("Move"), QStringLiteral("ByX"), 10);
}

// Starts each test in preview on Page, which holds button A at (30, 40) and group G with G1
// inside. Second holds just B, so the root's child IDs tell which page is shown.
class PreviewPageTest : public PageWorkerFixture
{
protected:
    PreviewPageTest() : PageWorkerFixture(QSize(1000, 800)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        Second = Doc->AddPage(Doc->MainModule(), QStringLiteral("Q"));
        Second->PageDocument()->SetPageSize(QSize(800, 600));
        pugi::xml_document frag;
        frag.load_string(Control("B", "Button", 0).toUtf8().constData());
        // The parsed node belongs to frag, which dies at the end of SetUp, so the page document
        // gets a copy.
        Second->PageDocument()->ControlsData().append_copy(frag.first_child());
        SetControls(Control("A", "Button", 0, 30, 40) +
                    Control("G", "__group__", 1, 100, 100, Control("G1", "Button", 0)));
        Worker->SetIsPreview(true);
        Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
    }

    QStringList RootIDs() const { return Worker->RootGroup()->ChildIDs(); }
    TZorvPage *Second = nullptr;
};

} // namespace

// ---- preview page changes --------------------------------------------------------------------

TEST_F(PreviewPageTest, PageChangeWaitsForRunningInteractionsThenRunsAfterProcAtOnce)
{
    TFakeInteractiveManager manager;
    manager.Running = true;
    int after = 0;
    // The request ends the running interactions and returns without loading. The page and the
    // procedure follow from the finish procedure that the worker hands to the manager.
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 5000, false, false);
    EXPECT_EQ(manager.TerminateCalls, 1);
    EXPECT_EQ(Worker->CurrentPage(), Page) << "nothing loads while interactions run";
    EXPECT_EQ(after, 0);
    manager.FinishTermination();
    EXPECT_EQ(Worker->CurrentPage(), Second);
    EXPECT_EQ(RootIDs(), QStringList({"B"}));
    // No event loop is run between FinishTermination and this line, so a kept delay of 5000 would
    // leave after at 0.
    EXPECT_EQ(after, 1) << "the delay asked for is dropped after a wait";
}

TEST_F(PreviewPageTest, PageChangeWithNothingRunningLoadsAtOnceAndKeepsTheDelay)
{
    TFakeInteractiveManager manager;
    int after = 0;
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 30, false, false);
    EXPECT_EQ(manager.TerminateCalls, 0);
    EXPECT_EQ(Worker->CurrentPage(), Second);
    EXPECT_EQ(after, 0);
    // The page is already there, but the procedure comes from a timer, so events must be processed
    // until it has run.
    EXPECT_TRUE(zvtest::WaitFor([&] { return after > 0; }));
    EXPECT_EQ(after, 1);
}

TEST_F(PreviewPageTest, AWaitedPageThatVanishedIsNotLoaded)
{
    TFakeInteractiveManager manager;
    manager.Running = true;
    int after = 0;
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 0, false, false);
    // The page leaves the document while its load is still pending. The worker has to notice that
    // when the termination ends, and then neither loads the page nor runs the procedure.
    Doc->MainModule()->RemoveNode(Second, true, true);
    manager.FinishTermination();
    EXPECT_EQ(Worker->CurrentPage(), Page);
    EXPECT_EQ(after, 0);
}

TEST_F(PreviewPageTest, ARefusingChildKeepsThePageAfterPuttingBackInteractionChanges)
{
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    ASSERT_NE(g, nullptr);
    // Placed inside G and not on the root, so the question reaches it just if G passes it on to
    // its children.
    auto *refusing = new TRefusingGroup(g, -1, nullptr, QStringLiteral("__group__"), Worker.get());
    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), false);
    // The dictionary holds the value from before the interaction: X was 30, becomes 300 below, and
    // must read 30 again once a page change is attempted.
    a->InteractivePropDictionary().append(TPropNameValue{QStringLiteral("X"), 30.0});
    a->SetX(300); // moved by an interaction

    int after = 0;
    // Putting back comes before asking, so even a refused page change leaves A at 30 with the page
    // still shown.
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 0, false, false);
    EXPECT_EQ(refusing->Asked, 1) << "a group asks its children";
    EXPECT_EQ(Worker->CurrentPage(), Page);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(a->X(), 30.0f) << "what interactions changed is put back before asking";

    refusing->Answer = true;
    Worker->LoadPageInPreviewState(Second, [&] { ++after; }, 0, false, false);
    EXPECT_EQ(Worker->CurrentPage(), Second);
    EXPECT_EQ(after, 1);
}

TEST_F(PreviewPageTest, PageLoadInteractionsStartGroupFirstAndOnlyInPreview)
{
    TFakeInteractiveManager manager;
    TZorvRootGroup *root = Worker->RootGroup();
    auto *g = qobject_cast<TZorvGroup *>(root->GetComByID(QStringLiteral("G"), false));
    TZorvComponent *g1 = g->GetComByID(QStringLiteral("G1"), false);
    TZorvComponent *a = root->GetComByID(QStringLiteral("A"), false);
    AddLoadInteraction(g1, QStringLiteral("A"));
    AddLoadInteraction(g, QStringLiteral("A"));
    AddLoadInteraction(a, QStringLiteral("G1"));
    // A has a load interaction too, but a component that does not support being a source is passed
    // over, so it is missing from the list below.
    a->SetIsSupportSetAsSource(false);

    Worker->StartOnLoadInteraction(nullptr);
    // The group comes before its child, although G1 was given its interaction first.
    EXPECT_EQ(manager.Started, QStringList({"G", "G1"}));

    manager.Started.clear();
    // With a group as argument just what lies inside it starts; G itself is not started again.
    Worker->StartOnLoadInteraction(g);
    EXPECT_EQ(manager.Started, QStringList({"G1"}));

    manager.Started.clear();
    Worker->SetIsPreview(false);
    Worker->StartOnLoadInteraction(nullptr);
    EXPECT_TRUE(manager.Started.isEmpty()) << "nothing runs on the editing canvas";
    Worker->SetIsPreview(true);
}

// ---- undo steps -------------------------------------------------------------------------------

namespace {

class PanelStepsTest : public PageWorkerFixture
{
protected:
    PanelStepsTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Writes the canvas into the page document and returns its controls as text. Tests compare two
    // such texts to prove that an undo or redo restored the whole page, not just the part they
    // look at.
    QString Saved()
    {
        Worker->SavePageComsData(false);
        return NodeXml(Page->PageDocument()->ControlsData());
    }
    /** A container "P" (the stand-in) holding panels P1 and P2 (P2 in a group "PG"), on a loaded page. */
    TPanelContainer *LoadContainer()
    {
        SetControls(Control("A", "Button", 0));
        EXPECT_TRUE(Worker->LoadPage(Page, false, false));
        auto *p = new TPanelContainer(Worker->RootGroup(), -1, nullptr, QStringLiteral("__group__"), Worker.get());
        // Panel steps find their container by ID when they run, so it needs a known one in place
        // of the ID it was created with.
        p->_ResetID_(QStringLiteral("P"));
        p->CreateComItemsByXMLStr(QStringLiteral("<controls>%1%2</controls>")
                                      .arg(Control("P1", "Button", 0),
                                           Control("PG", "__group__", 1, 50, 50, Control("P2", "Label", 0))),
                                  nullptr, QPointF(), zmForceEqual);
        return p;
    }
};

} // namespace

TEST_F(PanelStepsTest, DeletedPanelsComeBackInTheirGroupsAndGoAgain)
{
    TPanelContainer *p = LoadContainer();
    TZorvComponent *p1 = p->GetComByID(QStringLiteral("P1"), true);
    TZorvComponent *p2 = p->GetComByID(QStringLiteral("P2"), true);
    ASSERT_TRUE(p1 && p2);
    const QString before = Saved();

    // Recorded while both panels are still alive, because the step keeps their XML and the group
    // each one sits in.
    AddMultiPanelDelUndoCommand(Worker.get(), p, {p2, p1});
    // P2 is deleted through PG, its own parent, and P1 through the container. Neither pointer may
    // be used afterwards: undo builds new components from the kept XML.
    qobject_cast<TZorvGroup *>(p2->ParentGroup())->DeleteCom2(p2, false, false, false);
    p->DeleteCom2(p1, false, false, false);
    const QString after = Saved();
    ASSERT_NE(before, after);

    Worker->UndoManager()->Undo();
    EXPECT_EQ(Saved(), before);
    // One refresh for the whole step, although two panels came back.
    EXPECT_EQ(p->Refreshes, 1);
    EXPECT_EQ(Worker->RootGroup()->SelItems(), QList<TZorvComponent *>({p})) << "the container is selected";
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Saved(), after);
    EXPECT_EQ(p->Refreshes, 2);
    // A second undo shows that the redo left the step's snapshots fit for use again.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(PanelStepsTest, AddedPanelGoesOnUndoAndComesBackOnRedo)
{
    TPanelContainer *p = LoadContainer();
    const QString before = Saved();
    QList<TZorvComponent *> made;
    p->CreateComItemsByXMLStr(QStringLiteral("<controls>%1</controls>").arg(Control("P3", "Button", 2)), &made,
                              QPointF(), zmForceEqual);
    ASSERT_EQ(made.size(), 1);
    // An add is recorded after the panel exists, the other way round from a delete: there is
    // nothing to take a snapshot of before.
    AddMultiPanelAddUndoCommand(Worker.get(), p, made);
    const QString after = Saved();

    Worker->UndoManager()->Undo();
    EXPECT_EQ(Saved(), before);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Saved(), after);
    EXPECT_NE(p->GetComByID(QStringLiteral("P3"), false), nullptr);
}

TEST_F(PanelStepsTest, PanelStepOfAVanishedContainerDoesNothing)
{
    TPanelContainer *p = LoadContainer();
    TZorvComponent *p1 = p->GetComByID(QStringLiteral("P1"), true);
    // Built by hand and kept off the undo stack, so that the container can be deleted between
    // taking the snapshot and running the step.
    auto cmd = std::make_unique<TMultiPanelDelCmd>(QStringLiteral("P"));
    cmd->AddComponent(p1, ComXmlText(p1));
    EXPECT_EQ(cmd->Entries().first().GroupPath, QStringLiteral("P")) << "the panel's direct parent, not a path";
    Worker->RootGroup()->DeleteCom2(p, false, false, false);
    const QString before = Saved();
    // Off the stack, the command has to be given its page worker here. Both directions then look
    // for container P, find none and leave the page as it was.
    cmd->SetPageWorker(Worker.get());
    cmd->Execute();
    cmd->UnExecute();
    EXPECT_EQ(Saved(), before);
}

TEST_F(PanelStepsTest, InteractionStepPutsBackTheEditorsSelectionAndTellsThePanel)
{
    SetControls(Control("A", "Button", 0) + Control("T", "Button", 1) + Control("U", "Button", 2));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), false);
    TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T"), true);
    TInteractiveData old;
    // Copies the entry's data as it stands with target T alone; the edits below change the entry
    // but not this copy.
    entry->Data()->AssignTo(old);
    // The edit: a second target with two commands, the editor showing its second command.
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("U"), true);
    rec.Target->CommandItems.AssignParam(QStringLiteral("Move"), QStringLiteral("ByX"), 10);
    rec.Target->CommandItems.AssignParam(QStringLiteral("Resize"), QStringLiteral("ToWidth"), 50);
    rec.Command = rec.Target->CommandItems.FindByName(QStringLiteral("Resize"));
    // Must be set before the command is made, which takes over the record as the selection to show
    // again on redo.
    a->LastInteractiveRec = rec;
    Worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(a, old, 0));

    int told = 0;
    Worker->OnComInteractiveDataChanged = [&](TZorvPageWorker *) { ++told; };
    // Emptied so that what is read after the undo can come from the step alone.
    a->LastInteractiveRec.Clear();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(told, 1);
    // The old data still has the atClick event with target T, so the event is found again while
    // target U is not.
    EXPECT_EQ(a->LastInteractiveRec.Event->EventType, QStringLiteral("atClick"));
    EXPECT_FALSE(a->LastInteractiveRec.Target) << "the old data has no target U";
    EXPECT_EQ(Worker->RootGroup()->SelItems(), QList<TZorvComponent *>({a}));

    Worker->UndoManager()->Redo();
    EXPECT_EQ(told, 2);
    const TInteractiveRecord &back = a->LastInteractiveRec;
    ASSERT_TRUE(back.Target && back.Command);
    EXPECT_EQ(back.Target->TargetID, QStringLiteral("U"));
    EXPECT_EQ(back.Command->CmdName, QStringLiteral("Resize"));
    // Compares addresses, not names. Undo and redo replace the entry's data, so a record kept from
    // before would point at objects no longer in use there.
    EXPECT_EQ(back.Target.get(), entry->Data()->FindTarget(QStringLiteral("atClick"), QStringLiteral("U")))
        << "the record points into the entry's new data";
}

TEST_F(PanelStepsTest, InteractionStepWithoutARecordedTargetTakesTheFirstOne)
{
    SetControls(Control("A", "Button", 0) + Control("T", "Button", 1));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), false);
    TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
    TInteractiveData old;
    entry->Data()->AssignTo(old);
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T"), true);
    rec.Target->CommandItems.AssignParam(QStringLiteral("Move"), QStringLiteral("ByX"), 10);
    // The command is made with no target or command recorded, so redo falls back on the first
    // target, T, and its first command, Move.
    a->LastInteractiveRec.Clear();
    Worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(a, old, 0));
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Redo();
    ASSERT_TRUE(a->LastInteractiveRec.Target && a->LastInteractiveRec.Command);
    EXPECT_EQ(a->LastInteractiveRec.Target->TargetID, QStringLiteral("T"));
    EXPECT_EQ(a->LastInteractiveRec.Command->CmdName, QStringLiteral("Move"));
}

TEST_F(PanelStepsTest, EnteringNestedGroupsAtOnceUndoesAndRedoesTheWholeChain)
{
    SetControls(Control("G", "__group__", 0, 100, 50,
                        Control("G1", "Button", 0) + Control("H", "__group__", 1, 60, 60, Control("H1", "Button", 0))));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    auto *h = qobject_cast<TZorvGroup *>(g->GetComByID(QStringLiteral("H"), false));
    h->SetIsIgnoreParentGroupEdit(true); // entering G goes on into H
    // With true the entering is recorded as an undo step. H ignores its parent's editing, so this
    // one call goes through G and ends in H, with both in the chain.
    Worker->EditGroup(g, true);
    ASSERT_EQ(Worker->ActiveGroup(), h);
    ASSERT_EQ(Worker->GroupChainItems(), QList<TZorvGroup *>({g, h}));

    // One step covers the whole chain: a single undo leaves H and G together and returns to the
    // root group.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_FALSE(g->IsEditing());
    EXPECT_FALSE(h->IsEditing());
    EXPECT_TRUE(Worker->GroupChainItems().isEmpty());
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), h);
    EXPECT_EQ(Worker->GroupChainItems(), QList<TZorvGroup *>({g, h})) << "redo enters from the outermost group";
}

TEST_F(PanelStepsTest, GroupStepOfAnEditStateEntersAndLeaves)
{
    SetControls(Control("G", "__group__", 0, 100, 50, Control("G1", "Button", 0) + Control("G2", "Button", 1)));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    // Both calls pass false and so record nothing; the step under test is then added by hand, in
    // the state after the group was left.
    Worker->EditGroup(g, false);
    Worker->EndEditGroup(g, false);
    auto cmd = std::make_unique<TGroupCmd>(GtUnEditGroup, QString(), QStringList());
    cmd->SetGroupCom(g, false);
    Worker->UndoManager()->AddCommand(std::move(cmd));
    // The step stands for leaving the group, so undoing it enters G and redoing it leaves G again.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), g);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_FALSE(g->IsEditing());
}

TEST_F(PanelStepsTest, LockedPageRefusesNudgeAndTransforms)
{
    SetControls(Control("A", "Button", 0, 30, 40) + Control("B", "Button", 1, 90, 40));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvRootGroup *root = Worker->RootGroup();
    TZorvComponent *a = root->GetComByID(QStringLiteral("A"), false);
    root->SelOneItem(a);
    // The flag says whether the page may be edited: false locks it, and true, sent further down,
    // unlocks it.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    const QString before = Saved();
    MoveCom(*Worker, DtRight, false);
    EXPECT_EQ(a->X(), 30.0f);
    // Two components are selected, so that a refusal below is due to the lock and not to too small
    // a selection.
    root->AddComToSelItems(root->GetComByID(QStringLiteral("B"), false));
    EXPECT_EQ(Worker->Group(true), nullptr);
    EXPECT_EQ(TransformToRepeater(*Worker), nullptr);
    EXPECT_EQ(TransToPopupPanel(*Worker), nullptr);
    EXPECT_EQ(MasterSelection(*Worker, true, QString(), QString()), nullptr);
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
    root->SelOneItem(a);
    MoveCom(*Worker, DtRight, false);
    // The same nudge that was refused under the lock now moves A by one, from 30 to 31.
    EXPECT_EQ(a->X(), 31.0f);
}

TEST_F(PanelStepsTest, EditStepOfAVanishedGroupIsSkippedAndKeepsTheStack)
{
    SetControls(Control("A", "Button", 0) + Control("G", "__group__", 1, 100, 50, Control("G1", "Button", 0)));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    Worker->AssignComPropValue({Worker->RootGroup()->GetComByID(QStringLiteral("A"), false)}, QStringLiteral("X"), 60.0);
    Worker->EditGroup(g, true);
    Worker->EndEditGroup(g, false);
    // G goes without a step of its own, so the newest step on the stack is the entering of a group
    // that is no longer there.
    Worker->RootGroup()->DeleteCom2(g, false, false, false);
    // The step for G moves over to the redo side without effect, and the earlier change of A's X
    // stays on the undo side.
    Worker->UndoManager()->Undo();
    EXPECT_TRUE(Worker->UndoManager()->CanRedo());
    EXPECT_TRUE(Worker->UndoManager()->CanUndo()) << "the step before is still there";
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
}

namespace {

/** A group whose children are built only when asked (as a scroll area's viewport). */
class TDeferringGroup : public TZorvGroup
{
public:
    TDeferringGroup(TZorvGroupBase *AParent, IPageWorker *AContext)
        : TZorvGroup(AParent, -1, nullptr, QStringLiteral("__group__"), AContext)
    {
        // Has to be set before SetXmlNode is called: with it off, the group keeps its children as
        // XML until ResolveChildNodes.
        SetImmediatelyResolveChildNodes(false);
    }
};

} // namespace

TEST_F(PanelStepsTest, DeferredChildrenSurviveASaveAndStartTheirLoadInteractionsWhenBuilt)
{
    SetControls(Control("A", "Button", 0));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvRootGroup *root = Worker->RootGroup();
    // A child with a page-load interaction aimed at A, as its element.
    TZorvComponent *t = root->CreateNewCom(QStringLiteral("Button"), QPointF(5, 5), false, QString());
    t->_ResetID_(QStringLiteral("T"));
    AddLoadInteraction(t, QStringLiteral("A"));
    // T is built just to get true XML for a child with a load interaction. It is then deleted, so
    // that the same ID can come back inside D.
    const QString childXml = ComXmlText(t);
    root->DeleteCom2(t, false, false, false);

    auto *d = new TDeferringGroup(root, Worker.get());
    d->_ResetID_(QStringLiteral("D"));
    pugi::xml_document el;
    const QByteArray bytes = QStringLiteral(R"(<control controlID="D" controlTypeID="__group__" zOrder="1" x="50" y="50" w="100" h="80"><controlProperties><groupChildrenDescriptors>%1%2</groupChildrenDescriptors></controlProperties></control>)")
                                 .arg(childXml, Control("D2", "Button", 1))
                                 .toUtf8();
    ASSERT_TRUE(el.load_buffer(bytes.constData(), size_t(bytes.size())));
    d->SetXmlNode(el.document_element());
    // Nothing is built yet, so the save that follows can take T and D2 from the kept XML alone.
    EXPECT_EQ(d->ItemCount(), 0);

    const QString saved = Saved();
    EXPECT_TRUE(saved.contains(QStringLiteral("controlID=\"T\""))) << "unbuilt children are written back";
    EXPECT_TRUE(saved.contains(QStringLiteral("controlID=\"D2\"")));

    TFakeInteractiveManager manager;
    // Preview is switched on around the build alone, since load interactions start in no other
    // state.
    Worker->SetIsPreview(true);
    d->ResolveChildNodes();
    Worker->SetIsPreview(false);
    EXPECT_EQ(d->ChildIDs(), QStringList({"T", "D2"}));
    // D2 is built as well but has no load interaction, so just T is started.
    EXPECT_EQ(manager.Started, QStringList({"T"}));
    d->ResolveChildNodes(); // once only
    EXPECT_EQ(d->ItemCount(), 2);
    const QString after = Saved();
    // Once built, T is written from its component and no longer from the kept XML as well, which
    // would make it appear twice.
    EXPECT_EQ(after.count(QStringLiteral("controlID=\"T\"")), 1);
}

TEST_F(PanelStepsTest, InteractionStepOfADeletedComponentAndABadPanelSnapshotChangeNothing)
{
    SetControls(Control("A", "Button", 0) + Control("B", "Button", 1));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), false);
    TInteractiveData old;
    Worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(a, old, 0));
    // The step outlives its component. Undo and redo must both pass over it without touching the
    // page, and the step stays on the stack.
    Worker->RootGroup()->DeleteCom2(a, false, false, false);
    const QString before = Saved();
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Worker->UndoManager()->CanUndo()) << "nothing failed";

    // A snapshot that is not XML: the recording helper records nothing and raises nothing.
    TMultiPanelAddCmd cmd(QStringLiteral("B"));
    // AddComponent throws on text that does not parse and does so before an entry is stored, which
    // is why the count stays 0.
    EXPECT_ANY_THROW(cmd.AddComponent(Worker->RootGroup()->GetComByID(QStringLiteral("B"), false), QStringLiteral("<control")));
    EXPECT_EQ(cmd.Count(), 0);
}
