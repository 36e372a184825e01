/*
 * Runs the three selection transforms against a page loaded from small XML strings: selection to
 * repeater, selection to popup panel, and one component to an image with hot spots. A test loads
 * controls, selects by ID or passes a component, calls the transform, then reads the root group's
 * children by position. The undo page's Header is noted beforehand where steps are counted,
 * because a transform that deletes, creates and regroups must still be undone by a single Undo.
 * After Undo or Redo the children are looked up afresh by index instead of reusing pointers taken
 * before.
 */
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <ScriptedAlerts.h>
#include <components/UZorvComImage.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>

#include <components/UZorvGroup.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvRepeater.h>
#include <editor/USelectionTransforms.h>

namespace {

// The five numbers are drawing order, left, top, width and height. AChildren takes XML already
// built by other calls, so groups are nested by calling Control inside Control.
QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW, int AH,
                const QString &AChildren = QString())
{
    // A label sized by hand is stored with auto-size off (one sized to its text takes the measured size when read).
    if (AType == QLatin1String("Label") && AChildren.isEmpty())
        return pagexml::ControlWith(AID, AType, AZ, AX, AY, AW, AH,
                                    QStringLiteral(R"(<controlProperties><basic isAutoSize="False"/></controlProperties>)"));
    return pagexml::SizedControl(AID, AType, AZ, AX, AY, AW, AH, AChildren);
}

class SelectionTransformsTest : public PageWorkerFixture
{
protected:
    SelectionTransformsTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Replaces the selection. Items are added in the root group's own order, not in the order of
    // AIDs, and an ID that matches no root child is silently skipped, so a mistyped ID gives a
    // smaller selection instead of a failure. An empty list just clears.
    void Select(const QStringList &AIDs)
    {
        TZorvGroup *root = Worker->RootGroup();
        root->SelNone(false);
        for (TZorvComponent *c : root->Items())
            if (AIDs.contains(c->ID()))
                root->AddComToSelItems(c);
    }
    QStringList RootIDs() const { return Worker->RootGroup()->ChildIDs(); }
    // Indexes the root group's children without a range check, so a test has to know that enough
    // children are left before it calls this.
    TZorvComponent *Root(int i) const { return Worker->RootGroup()->Items()[i]; }
};

TEST_F(SelectionTransformsTest, AGroupBecomesARepeaterAndUndoesInOneStep)
{
    LoadWith(Control("A", "Button", 0, 5, 5, 40, 30) +
             Control("G", "__group__", 1, 100, 50, 120, 40, Control("G1", "Button", 0, 100, 50, 120, 40)) +
             Control("B", "Button", 2, 300, 300, 40, 30));
    Select({"G"});
    // Header is the baseline for the whole test. It is compared below with Count after the
    // conversion and with Header after Undo, so it must be read before the transform runs.
    const int stepsBefore = Worker->UndoManager()->CurrentPage()->Header();

    TZorvRepeater *rep = TransformToRepeater(*Worker);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(QRectF(rep->pos(), QSizeF(rep->Width(), rep->Height())), QRectF(100, 50, 120, 40));
    EXPECT_FALSE(RootIDs().contains("G"));
    EXPECT_EQ(RootIDs().size(), 3);
    EXPECT_EQ(Root(1), rep); // in the group's place of the drawing order
    EXPECT_EQ(Worker->RootGroup()->GetSelOneItem(), rep);
    ASSERT_EQ(rep->Items().size(), 1); // one cell of exactly the group's size
    EXPECT_EQ(rep->Items()[0]->pos(), QPointF(0, 0));
    // Deleting the group and inserting the repeater must share one step. Two steps would give
    // stepsBefore + 2 here, and the single Undo below would stop halfway.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), stepsBefore + 1);

    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"A", "G", "B"}));
    auto *g = qobject_cast<TZorvGroup *>(Root(1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pos(), QPointF(100, 50));
    // Position alone would not show a group that came back locked, so its ability to move is
    // checked as well.
    EXPECT_TRUE(g->CanMove());
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), stepsBefore);

    Worker->UndoManager()->Redo();
    EXPECT_FALSE(RootIDs().contains("G"));
    auto *again = qobject_cast<TZorvRepeater *>(Root(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pos(), QPointF(100, 50));
    EXPECT_EQ(again->Items().size(), 1);
}

TEST_F(SelectionTransformsTest, NothingSelectedGivesNoRepeaterAndNoStep)
{
    LoadWith(Control("A", "Button", 0, 5, 5, 40, 30));
    Select({});
    EXPECT_EQ(TransformToRepeater(*Worker), nullptr);
    EXPECT_EQ(RootIDs(), QStringList({"A"}));
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

TEST_F(SelectionTransformsTest, LooseComponentsAreGroupedIntoOneCellAndUndoneInOneStep)
{
    // A, B and C span x from 10 to 100 and y from 20 to 80, which gives the 90 x 60 rectangle
    // expected below. C alone reaches y = 80, so its size has to be fixed and not measured from a
    // font. D stays unselected and must survive beside the repeater.
    LoadWith(Control("A", "Button", 0, 10, 20, 40, 30) + Control("B", "Button", 1, 60, 20, 40, 30) +
             Control("C", "Label", 2, 10, 60, 90, 20) + Control("D", "Button", 3, 400, 400, 40, 30));
    Select({"A", "B", "C"});
    const int before = Worker->UndoManager()->CurrentPage()->Header();
    TZorvRepeater *rep = TransformToRepeater(*Worker);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(QRectF(rep->pos(), QSizeF(rep->Width(), rep->Height())), QRectF(10, 20, 90, 60));
    EXPECT_EQ(rep->Items().size(), 1);
    EXPECT_EQ(RootIDs().size(), 2);
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"A", "B", "C", "D"}));
    // B was inside a cell in the meantime. Undo must give it back its page position, not one
    // relative to the cell.
    EXPECT_EQ(Root(1)->pos(), QPointF(60, 20));
}

TEST_F(SelectionTransformsTest, TwoComponentsMoveIntoAPopupPanelAndUndoInOneStep)
{
    // A covers 100..140 by 50..80 and B covers 200..260 by 120..140, so their union starts at
    // (100, 50) and measures 160 x 90. That is the content rectangle expected below.
    LoadWith(Control("A", "Button", 0, 100, 50, 40, 30) + Control("B", "Label", 1, 200, 120, 60, 20) +
             Control("C", "Button", 2, 400, 400, 40, 30));
    Select({"A", "B"});
    const int before = Worker->UndoManager()->CurrentPage()->Header();

    TZorvPopupPanel *panel = TransToPopupPanel(*Worker);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(RootIDs().size(), 2);
    EXPECT_FALSE(RootIDs().contains("A"));
    EXPECT_FALSE(RootIDs().contains("B"));
    EXPECT_EQ(Worker->RootGroup()->GetSelOneItem(), panel);
    auto *content = qobject_cast<TZorvGroup *>(panel->Content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QRectF(content->pos(), QSizeF(content->Width(), content->Height())), QRectF(100, 50, 160, 90));
    ASSERT_EQ(content->Items().size(), 2);
    // The copies keep their places on the page and have new IDs.
    const QList<QPointF> expected{QPointF(100, 50), QPointF(200, 120)};
    for (int i = 0; i < 2; ++i) {
        TZorvComponent *c = content->Items()[i];
        // A child's position is relative to the content group, so the group's own position is
        // added before comparing with the page. For B this is (100, 50) + (100, 70) = (200, 120).
        EXPECT_EQ(content->pos() + c->pos(), expected[i]) << i;
        EXPECT_NE(c->ID(), "A");
        EXPECT_NE(c->ID(), "B");
        EXPECT_EQ(c->ZOrder(), i);
    }
    // Removing two components and adding a panel counts as one step, which the Undo and Redo below
    // rely on.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);

    // One step: never a page left with neither the panel nor the components.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"A", "B", "C"}));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(RootIDs().size(), 2);
    EXPECT_FALSE(RootIDs().contains("A"));
}

TEST_F(SelectionTransformsTest, NoSelectionMakesNoPopupPanel)
{
    LoadWith(Control("A", "Button", 0, 5, 5, 40, 30));
    Select({});
    EXPECT_EQ(TransToPopupPanel(*Worker), nullptr);
    EXPECT_EQ(RootIDs(), QStringList({"A"}));
}

TEST_F(SelectionTransformsTest, AGroupWithThreeLinksBecomesAnImageAndThreeHotSpots)
{
    LoadWith(Control("A", "Button", 0, 5, 5, 40, 30) +
             Control("G", "__group__", 1, 100, 50, 200, 100, Control("G1", "Button", 0, 100, 50, 200, 100)));
    auto *g = Root(1);
    // Starts from no links whatever the loaded XML produced, so exactly three remain after the
    // loop.
    g->Links().Clear();
    // The areas are relative to the group, not to the page. The hot spots are later expected at
    // these same rectangles inside the new group.
    const QList<QRectF> areas{QRectF(10, 5, 50, 20), QRectF(60, 0, 50, 20), QRectF(0, 40, 100, 30)};
    for (int i = 0; i < 3; ++i) {
        TZorvLink *l = g->Links().Add();
        l->SetTargetPageID(QStringLiteral("PAGE%1").arg(i));
        l->Area().Coords = areas[i];
    }
    // Read after the links are set up but before the refused attempt, so the check for one step at
    // the end also proves that answering No recorded nothing.
    const int before = Worker->UndoManager()->CurrentPage()->Header();

    // Stands in for the message box: Answers supplies the replies and Texts collects the
    // questions, so one text means the user was asked once.
    zvtest::TScriptedAlerts boxes;
    boxes.Answers = {arNo};

    EXPECT_EQ(TransToImage(*Worker, g), nullptr); // No leaves the page as it was
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(Root(1), g);

    boxes.Answers = {arYes};
    TZorvComponent *x = TransToImage(*Worker, g);
    auto *grp = qobject_cast<TZorvGroup *>(x);
    ASSERT_NE(grp, nullptr);
    EXPECT_EQ(Root(1), x);
    EXPECT_EQ(x->ID(), "G");
    EXPECT_EQ(QRectF(x->pos(), QSizeF(x->Width(), x->Height())), QRectF(100, 50, 200, 100));
    // One image plus three hot spots. The image has to be the first child, or it would lie over
    // the spots in the drawing order.
    ASSERT_EQ(grp->Items().size(), 4);
    EXPECT_NE(qobject_cast<TZorvImage *>(grp->Items()[0]), nullptr);
    for (int i = 0; i < 3; ++i) {
        TZorvComponent *spot = grp->Items()[i + 1];
        EXPECT_EQ(spot->TypeID(), "HotSpot");
        EXPECT_EQ(QRectF(spot->pos(), QSizeF(spot->Width(), spot->Height())), areas[i]) << i;
        ASSERT_EQ(spot->Links().Count(), 1);
        EXPECT_EQ(spot->Links().Items(0)->TargetPageID(), QStringLiteral("PAGE%1").arg(i));
    }
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 1);

    Worker->UndoManager()->Undo(); // one step brings the group back
    EXPECT_EQ(RootIDs(), QStringList({"A", "G"}));
    EXPECT_EQ(Root(1)->TypeID(), "__group__");
    EXPECT_EQ(qobject_cast<TZorvGroup *>(Root(1))->Items()[0]->ID(), "G1");
}

TEST_F(SelectionTransformsTest, AComponentWithOneLinkBecomesAPlainImageWithoutAQuestion)
{
    LoadWith(Control("A", "Button", 0, 20, 30, 80, 40) + Control("S", "Button", 1, 300, 300, 40, 30));
    // S sets A's text and shows it: the text command goes, the other stays.
    TInteractiveEntry *entry = Root(1)->InteractiveEntries().Count() ? Root(1)->InteractiveEntries().Items(0)
                                                                      : Root(1)->AddWholeAreaEntry();
    // The new event is expected to come with a first behaviour already in it, since First() is
    // called on its list straight away without adding one.
    TInteractiveEvent *event = entry->Data()->EventItems.Add();
    event->EventType = QStringLiteral("OnClick");
    TInteractiveTarget *target = event->BehaviourItems.First()->TargetItems.Add();
    target->TargetID = QStringLiteral("A");
    target->CommandItems.Add()->CmdName = QStringLiteral("Set Text");
    target->CommandItems.Add()->CmdName = QStringLiteral("Show");
    Root(0)->Links().Clear();
    TZorvLink *l = Root(0)->Links().Add();
    l->SetTargetPageID(QStringLiteral("NEXT"));
    // The link covers the full 80 x 40 of A, so nothing needs a separate hot spot and the image
    // can carry the link itself.
    l->Area().Coords = QRectF(0, 0, 80, 40);
    // No answers are scripted: the transform must not ask here, and the empty Texts below confirms
    // it.
    zvtest::TScriptedAlerts boxes;
    TZorvComponent *x = TransToImage(*Worker, Root(0));
    EXPECT_TRUE(boxes.Texts.isEmpty());
    ASSERT_NE(qobject_cast<TZorvImage *>(x), nullptr);
    // The image takes over A's ID, so the target stored in S, which refers to A by ID, still finds
    // it.
    EXPECT_EQ(x->ID(), "A");
    EXPECT_EQ(QRectF(x->pos(), QSizeF(x->Width(), x->Height())), QRectF(20, 30, 80, 40));
    ASSERT_EQ(x->Links().Count(), 1);
    EXPECT_EQ(x->Links().Items(0)->TargetPageID(), "NEXT");
    EXPECT_EQ(RootIDs(), QStringList({"A", "S"}));
    // target was obtained before the conversion, so this also relies on S's event data being
    // edited in place and not rebuilt.
    ASSERT_EQ(target->CommandItems.Count(), 1);
    EXPECT_EQ(target->CommandItems.Items(0)->CmdName, "Show");
}

} // namespace
