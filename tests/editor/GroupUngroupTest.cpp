/*
 * Checks how the page worker puts components into a group, takes them out again and edits a group
 * in place, with undo and redo where a step is recorded. The tests load a page from generated XML,
 * act through Worker and read order, positions, marks and selection back from the components.
 * Grouping turns page positions into positions relative to the group and ungrouping turns them
 * back. Editing keeps a chain of entered groups with the innermost active: what lies outside it is
 * frozen, and leaving it goes back one level.
 */
#include <editor/UZorvGroupCmd.h>
#include <editor/UZorvPageWorker.h>

#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using pagexml::Control;

class GroupUngroupTest : public PageWorkerFixture
{
protected:
    GroupUngroupTest() : PageWorkerFixture(QSize(1000, 800)) {}
    /** Eight children C0..C7 at x = 10 * i, y = 5 * i. */
    void LoadEight()
    {
        // The z-order is i as well, so until a test changes the page, Items()[i] is the component
        // Ci.
        QString xml;
        for (int i = 0; i < 8; ++i)
            xml += Control(QStringLiteral("C%1").arg(i), QStringLiteral("Image"), i, 10 * i, 5 * i);
        LoadWith(xml);
    }
    TZorvRootGroup *Root() const { return Worker->RootGroup(); }
    QStringList RootIDs() const { return Root()->ChildIDs(); }

};

// The group takes the place of its topmost member, less the members taken away below it: C5 is at
// index 5, C2 below it leaves, so the group lands at 5 - 1 = 4 and C6 follows at 5.
TEST_F(GroupUngroupTest, GroupingTwoAndFiveOfEightPutsTheGroupAtFour)
{
    LoadEight();
    // The upper one is selected first, yet the group must hold C2 before C5: z-order decides, not
    // the order of selection.
    Root()->AddComToSelItems(Root()->Items()[5]);
    Root()->AddComToSelItems(Root()->Items()[2]);
    TZorvGroup *g = Worker->Group(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Root()->ItemCount(), 7);
    EXPECT_EQ(Root()->IndexOfItem(g), 4);
    EXPECT_EQ(Root()->Items()[5]->ID(), QStringLiteral("C6"));
    EXPECT_EQ(g->ZOrder(), 4);
    EXPECT_EQ(g->ChildIDs(), QStringList({"C2", "C5"}));
    EXPECT_EQ(g->Items()[0]->ZOrder(), 0);
    EXPECT_EQ(g->Items()[1]->ZOrder(), 1);
    // The group covers its children; they keep their page positions.
    EXPECT_EQ(QPointF(g->X(), g->Y()), QPointF(20, 10));
    // Inside the group C5 is stored relative to the group's corner, (50 - 20, 25 - 10) = (30, 15).
    // The absolute rectangle also includes the root's own offset, so that is added to the expected
    // page position.
    EXPECT_EQ(g->Items()[1]->GetAbsoluteRect().topLeft(), QPointF(50, 25) + Root()->GetAbsoluteRect().topLeft());
    EXPECT_FALSE(g->Items()[0]->HitTest()) << "clicks go to the group";
    EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>({g}));

    // Kept as text because g is not used again after the undo; from here on the group is
    // recognised by its ID.
    const QString id = g->ID();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7"}));
    EXPECT_EQ(QPointF(Root()->Items()[5]->X(), Root()->Items()[5]->Y()), QPointF(50, 25));
    Worker->UndoManager()->Redo();
    ASSERT_EQ(Root()->ItemCount(), 7);
    EXPECT_EQ(Root()->Items()[4]->ID(), id) << "redo makes the same group";
    // A second round shows that the ID stays the same on later redos too, not just on the first.
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Root()->Items()[4]->ID(), id);
}

TEST_F(GroupUngroupTest, GroupingTheTopmostAppendsAndCommentsOnlyFromComments)
{
    LoadEight();
    // Only the two components about to be grouped are marked, so the first group is made of
    // comments alone.
    Root()->Items()[6]->SetIsCommentCom(true);
    Root()->Items()[7]->SetIsCommentCom(true);
    TZorvGroup *g = Worker->GroupItem({Root()->Items()[7], Root()->Items()[6]}, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Root()->Items().last(), g);
    EXPECT_TRUE(g->IsCommentCom());
    // A group can be a member itself. Here g is marked and C0 is not, and one unmarked member is
    // enough to leave the new group unmarked.
    TZorvGroup *g2 = Worker->GroupItem({Root()->Items()[0], g}, false);
    ASSERT_NE(g2, nullptr);
    EXPECT_FALSE(g2->IsCommentCom());
    EXPECT_EQ(Worker->UndoManager()->CanUndo(), false) << "without IsAddUndo nothing is recorded";
}

TEST_F(GroupUngroupTest, UngroupingKeepsEachChildsCommentMarkUnlessTheGroupWasMarkedSince)
{
    // (comment marks of C0 and C1, the group's mark set after grouping or not) -> the marks after ungrouping
    const struct
    {
        bool First, Second;
        int GroupMark; // -1: left as grouping made it
        bool FirstAfter, SecondAfter;
    } cases[] = {
        {true, false, -1, true, false}, {true, true, -1, true, true},  {true, false, 1, true, true},
        {true, true, 0, false, false},  {false, false, 1, true, true}, {false, false, -1, false, false},
    };
    // A group starts marked only if both children are. If its mark is left alone, ungrouping gives
    // each child its own back: true and false stay true and false. If it was changed, both
    // children take the group's: with true and false the group starts unmarked, and setting it
    // makes both true; with true and true it starts marked, and clearing it makes both false.
    for (const auto &c : cases) {
        // Loaded again for each case, since ungrouping leaves the marks of the previous case on
        // the page.
        LoadEight();
        Root()->Items()[0]->SetIsCommentCom(c.First);
        Root()->Items()[1]->SetIsCommentCom(c.Second);
        TZorvGroup *g = Worker->GroupItem({Root()->Items()[0], Root()->Items()[1]}, false);
        ASSERT_NE(g, nullptr);
        if (c.GroupMark >= 0)
            g->SetIsCommentCom(c.GroupMark == 1);
        Worker->UnGroupItem(g, false, false);
        EXPECT_EQ(Root()->GetComByID("C0", false)->IsCommentCom(), c.FirstAfter) << c.First << c.Second << c.GroupMark;
        EXPECT_EQ(Root()->GetComByID("C1", false)->IsCommentCom(), c.SecondAfter) << c.First << c.Second << c.GroupMark;
    }
}

TEST_F(GroupUngroupTest, UngroupMovesChildrenOutAtTheGroupsPlace)
{
    LoadWith(Control("A", "Image", 0, 0, 0) +
             Control("G", "__group__", 1, 100, 50,
                     Control("G1", "Image", 0, 10, 20) + Control("G2", "Image", 1, 30, 40)) +
             Control("B", "Image", 2, 0, 0));
    auto *g = qobject_cast<TZorvGroup *>(Root()->GetComByID("G", false));
    ASSERT_NE(g, nullptr);
    // The states are set before ungrouping to see which of them survive: the hidden G1 must come
    // out visible and movable, while the locked G2 must still take no mouse.
    g->Items()[0]->SetIsShow(false);
    g->Items()[0]->SetVisible(false);
    g->Items()[1]->SetLocked(true);
    g->Items()[1]->SetHitTest(false);
    // UnGroup works on the selection, so the group has to be selected first.
    Root()->SelOneItem(g);
    QList<TZorvComponent *> result;
    // The first argument records the step that is undone below. With false as the second, nothing
    // is selected afterwards; the children that came out are handed back through result.
    Worker->UnGroup(true, false, &result);
    // The children take the group's index 1 in their old order and B moves up behind them.
    EXPECT_EQ(RootIDs(), QStringList({"A", "G1", "G2", "B"}));
    TZorvComponent *g1 = Root()->GetComByID("G1", false);
    // The group's position is added to the child's: (100 + 10, 50 + 20) = (110, 70).
    EXPECT_EQ(QPointF(g1->X(), g1->Y()), QPointF(110, 70));
    EXPECT_TRUE(g1->Visible());
    EXPECT_TRUE(g1->CanMove());
    EXPECT_FALSE(Root()->GetComByID("G2", false)->HitTest()) << "a locked child still takes no mouse";
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    EXPECT_EQ(result.size(), 2);

    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"A", "G", "B"}));
    // Looked up again by ID, because the old pointer is not used once the group has been taken
    // apart.
    auto *back = qobject_cast<TZorvGroup *>(Root()->GetComByID("G", false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ChildIDs(), QStringList({"G1", "G2"}));
    EXPECT_EQ(QPointF(back->X(), back->Y()), QPointF(100, 50));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(RootIDs(), QStringList({"A", "G1", "G2", "B"}));
}

TEST_F(GroupUngroupTest, NothingToGroupOrUngroupRecordsNothing)
{
    LoadEight();
    EXPECT_EQ(Worker->Group(true), nullptr);
    // A single plain component is selected, so there is something to work on but no group to take
    // apart; this too must leave the undo list empty.
    Root()->SelOneItem(Root()->Items()[0]);
    Worker->UnGroup(true, true);
    EXPECT_EQ(Root()->ItemCount(), 8);
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

// ---- editing a group in place -------------------------------------------------------------

class EditGroupTest : public GroupUngroupTest
{
protected:
    // Two levels of groups, H inside G, with A and L beside G on the page, so that a test can tell
    // what lies outside the inner group from what lies outside both.
    void LoadNested()
    {
        LoadWith(Control("A", "Image", 0, 0, 0) +
                 Control("G", "__group__", 1, 100, 50,
                         Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 30, 40) +
                             Control("H", "__group__", 2, 60, 60, Control("H1", "Image", 0, 0, 0) +
                                                                      Control("H2", "Image", 1, 10, 10))) +
                 Control("L", "Image", 2, 300, 300));
        G = qobject_cast<TZorvGroup *>(Root()->GetComByID("G", false));
        H = qobject_cast<TZorvGroup *>(G->GetComByID("H", false));
        A = Root()->GetComByID("A", false);
        L = Root()->GetComByID("L", false);
        L->SetLocked(true);
        // A locked component takes no mouse. It is set here so that a test can see whether leaving
        // a group wrongly turns it back on.
        L->SetHitTest(false);
        ASSERT_TRUE(G && H && A && L);
    }
    TZorvGroup *G = nullptr;
    TZorvGroup *H = nullptr;
    TZorvComponent *A = nullptr;
    TZorvComponent *L = nullptr;
};

TEST_F(EditGroupTest, ReadonlyGroupIsNotEntered)
{
    LoadNested();
    int events = 0;
    // Counts the changes of the chain; a refused entry must not report one. EditGroup is called
    // with true, so an entry would also have shown up as an undo step.
    Worker->OnGroupChainChange = [&](TZorvPageWorker *, const QList<TZorvGroup *> &) { ++events; };
    G->SetEditMode(emReadonly);
    Worker->EditGroup(G, true);
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

TEST_F(EditGroupTest, EnteringFreezesEverythingOutsideByTheFreezeState)
{
    LoadNested();
    // A value other than 1, so that giving back the component's own opacity can be told from
    // simply resetting it to full.
    A->setOpacity(0.8);
    Worker->EditGroup(G, false);
    EXPECT_EQ(Worker->ActiveGroup(), G);
    EXPECT_EQ(Worker->GroupChainItems(), QList<TZorvGroup *>({G}));
    EXPECT_TRUE(G->IsEditing());
    EXPECT_TRUE(Worker->IsFrozen(A));
    EXPECT_FALSE(Worker->IsFrozen(G));
    EXPECT_FALSE(A->HitTest());
    // The light state sets the opacity to 0.5 instead of multiplying it, which would give 0.8 *
    // 0.5 = 0.4.
    EXPECT_DOUBLE_EQ(A->opacity(), 0.5);
    EXPECT_TRUE(G->Items()[0]->HitTest()) << "the children take the mouse";
    Worker->SetFreezeState(FsInvisible);
    EXPECT_DOUBLE_EQ(A->opacity(), 0);
    Worker->SetFreezeState(FsVisible);
    EXPECT_DOUBLE_EQ(A->opacity(), 0.8);
    // Dimmed again before leaving: in the visible state A already has 0.8, and the check after
    // leaving would pass even if nothing were restored.
    Worker->SetFreezeState(FsLightVisible);

    Worker->EndEditGroup(G, false);
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_TRUE(Worker->GroupChainItems().isEmpty());
    EXPECT_DOUBLE_EQ(A->opacity(), 0.8);
    EXPECT_TRUE(A->HitTest());
    EXPECT_FALSE(L->HitTest()) << "a locked sibling stays unclickable";
    EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>({G}));
    EXPECT_FALSE(G->Items()[0]->HitTest());
}

TEST_F(EditGroupTest, LeavingAnAutoSizedGroupFollowsChildrenMovedRight)
{
    LoadNested();
    Worker->EditGroup(G, false);
    QList<QPointF> before;
    for (TZorvComponent *c : G->Items()) {
        c->SetX(c->X() + 20);
        // Taken after the move but before leaving, because leaving may change the group's and the
        // children's own coordinates but not where they appear.
        before << c->scenePos();
    }
    const float x = G->X();
    Worker->EndEditGroup(G, false);
    // The group closes up to its leftmost child: its x goes from 100 to 120 while G1 goes from 20
    // back to 0, so the sum, and with it the place on the page, stays the same.
    EXPECT_FLOAT_EQ(G->X(), x + 20);
    for (int i = 0; i < G->ItemCount(); ++i)
        EXPECT_EQ(G->Items()[i]->scenePos(), before[i]) << i;
    EXPECT_FLOAT_EQ(G->Items()[0]->X(), 0);
}

TEST_F(EditGroupTest, LeavingANestedGroupReturnsToTheOuterOneAndUndoReEnters)
{
    LoadNested();
    Worker->EditGroup(G, true);
    Worker->EditGroup(H, true);
    EXPECT_EQ(Worker->GroupChainItems(), QList<TZorvGroup *>({G, H}));
    // G1 belongs to G but lies outside H, so it freezes while H is edited and is released on
    // return to G. A is outside both and stays frozen throughout.
    EXPECT_TRUE(Worker->IsFrozen(G->GetComByID("G1", false)));
    Worker->EndEditGroup(H, true);
    EXPECT_EQ(Worker->ActiveGroup(), G);
    EXPECT_TRUE(G->IsEditing());
    EXPECT_EQ(G->SelItems(), QList<TZorvComponent *>({H}));
    EXPECT_FALSE(Worker->IsFrozen(G->GetComByID("G1", false)));
    EXPECT_TRUE(Worker->IsFrozen(A));

    // Leaving was recorded as a step of its own, so undoing it enters H again and redoing it goes
    // back to G.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), H);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), G);
    Worker->EndEditAllGroup();
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_FALSE(Worker->IsFrozen(A));
    // With no group being edited the call changes nothing, so it can be made without asking first.
    Worker->EndEditAllGroup();
    EXPECT_EQ(Worker->ActiveGroup(), Root());
}

} // namespace
