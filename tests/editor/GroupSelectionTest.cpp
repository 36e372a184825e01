// Selecting all, locks, searches under a point, size modes of groups, z-order
// moves, snapshots and deleting inside an edited group.
#include "TestSupport.h"
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <editor/UGroupSelection.h>
#include <editor/UUndo.h>

#include <components/UZorvGroup.h>

namespace {

// Position is required while size defaults to 40 by 30, so components placed 50 apart in x, as
// many tests do, leave a gap of 10 and never overlap. AChildren takes the joined text of further
// Control calls, which is how a group gets its content.
QString Control(const QString &AID, const QString &AType, int AZ, int AX, int AY, int AW = 40, int AH = 30,
                const QString &AChildren = QString())
{
    return pagexml::SizedControl(AID, AType, AZ, AX, AY, AW, AH, AChildren);
}

// The lookups go by ID on every call instead of keeping pointers, so a test can ask again after an
// undo, a redo or a delete and see what the page holds now.
class GroupSelectionTest : public PageWorkerFixture
{
protected:
    GroupSelectionTest() : PageWorkerFixture(QSize(1000, 800)) {}
    TZorvRootGroup *Root() const { return Worker->RootGroup(); }
    // With true the search goes into groups as well: the tests find G1 this way although its
    // parent is G and not the root. An ID that is no longer on the page gives null, which the
    // delete tests rely on.
    TZorvComponent *Com(const char *AID) const { return Root()->GetComByID(QString::fromLatin1(AID), true); }
    // Null both when the ID is gone and when the component found is not a group, since
    // qobject_cast passes null through.
    TZorvGroup *Grp(const char *AID) const { return qobject_cast<TZorvGroup *>(Com(AID)); }
    // The position in the undo page. Tests compare it before and after an action: one higher means
    // the whole action was recorded as a single step, however many components it touched.
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    QPointF Scene(TZorvComponent *ACom, QPointF ALocal) const { return ACom->mapToScene(ALocal); }
};

TEST_F(GroupSelectionTest, SelectAllLeavesOutLockedAndPopupContainers)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("L", "Image", 1, 50, 0) +
             Control("P", "PopupPanel", 2, 100, 100, 200, 200));
    Com("L")->SetIsLocked(true, false);
    SelAll(Root());
    EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>({Com("A")}));

    LoadWith(Control("A", "Image", 0, 0, 0));
    SelAll(Root());
    EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>({Com("A")}));
    // A is still selected from the call before, so this also shows that selecting all replaces the
    // old selection: once A is locked, nothing may remain selected.
    Com("A")->SetIsLocked(true, false);
    SelAll(Root());
    EXPECT_TRUE(Root()->SelItems().isEmpty());
}

TEST_F(GroupSelectionTest, LockingTogglesAsOneStepAndUndoes)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("B", "Image", 1, 50, 0));
    Root()->AddComToSelItems(Com("A"));
    Root()->AddComToSelItems(Com("B"));
    // The mark is cleared after loading and selecting, so that the check below can only pass if
    // LockComs itself sets it.
    Page->SetIsModified(false);
    LockComs(*Worker);
    EXPECT_TRUE(Com("A")->Locked());
    EXPECT_TRUE(Com("B")->Locked());
    EXPECT_TRUE(Page->IsModified());
    EXPECT_EQ(Steps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_FALSE(Com("A")->Locked());
    EXPECT_FALSE(Com("B")->Locked());
    Worker->UndoManager()->Redo();
    EXPECT_TRUE(Com("A")->Locked());

    // Size locks: A already size-locked turns off, B turns on; one step undoes both.
    Worker->UndoManager()->Undo();
    // The selection is built anew, so the size lock works on exactly A and B whatever undo and
    // redo left selected.
    Root()->SelNone(false);
    Root()->AddComToSelItems(Com("A"));
    Root()->AddComToSelItems(Com("B"));
    Com("A")->SetSizeLocked(true);
    // Counted from here and not from zero, because the undo and redo above have already moved the
    // position.
    const int Before = Steps();
    LockComsSizeSwitch(*Worker);
    EXPECT_FALSE(Com("A")->SizeLocked());
    EXPECT_TRUE(Com("B")->SizeLocked());
    EXPECT_EQ(Steps(), Before + 1);
    // Undo must give each component its own earlier state, A on and B off; writing one common
    // value to both would fail one of the two checks.
    Worker->UndoManager()->Undo();
    EXPECT_TRUE(Com("A")->SizeLocked());
    EXPECT_FALSE(Com("B")->SizeLocked());

    UnLockCom(*Worker, nullptr, true);  // ignored
    // The lock is set directly on the component, so the undo below has to take back the step
    // recorded by UnLockCom and bring the lock back.
    Com("A")->SetIsLocked(true, false);
    UnLockCom(*Worker, Com("A"), true);
    EXPECT_FALSE(Com("A")->Locked());
    Worker->UndoManager()->Undo();
    EXPECT_TRUE(Com("A")->Locked());
}

TEST_F(GroupSelectionTest, LockedComponentUnderAPointOnlyWhenItIsOnTop)
{
    // L covers 0 to 100 and U, above it, 50 to 150 in both directions. So (20, 20) hits only L,
    // (70, 70) hits both with U on top, and (300, 300) hits neither.
    LoadWith(Control("L", "Image", 0, 0, 0, 100, 100) + Control("U", "Image", 1, 50, 50, 100, 100));
    Com("L")->SetIsLocked(true, false);
    EXPECT_EQ(FindLockedComByPoint(Root(), {20, 20}, 1), Com("L"));
    EXPECT_EQ(FindLockedComByPoint(Root(), {70, 70}, 1), nullptr);  // the unlocked one lies above
    EXPECT_EQ(FindLockedComByPoint(Root(), {300, 300}, 1), nullptr);
    // A locked component that cannot be edited is not offered either, even where nothing covers
    // it.
    Com("L")->SetCanEdited(false);
    EXPECT_EQ(FindLockedComByPoint(Root(), {20, 20}, 1), nullptr);
}

TEST_F(GroupSelectionTest, GroupSizeModesAndMinimumFollowTheChildren)
{
    // F is fixed in both directions, H stretches in width and V in height. In a direction where a
    // child stretches, only its minimum counts, so V's actual height of 90 plays no part; where it
    // is fixed, the larger of its size and its minimum counts.
    LoadWith(Control("G", "__group__", 0, 0, 0, 200, 200,
                     Control("F", "Image", 0, 0, 0, 50, 20) + Control("H", "Image", 1, 0, 30, 70, 25) +
                         Control("V", "Image", 2, 0, 60, 30, 90)));
    TZorvGroup *G = Grp("G");
    Com("F")->SetSizeModes({});
    Com("H")->SetSizeModes({SmHori});
    Com("H")->SetMinSize({10, 40});
    Com("V")->SetSizeModes({SmVert});
    Com("V")->SetMinSize({45.7, 12});
    ConfirmSizeModeAndMinSize(G);
    EXPECT_TRUE(G->SizeModes().Contains(SmHori));
    EXPECT_TRUE(G->SizeModes().Contains(SmVert));
    // MW = max(50 fixed, 10 min of H, max(30, 45.7) of V) = 50; MH = max(20, max(25, 40), 12) = 40.
    EXPECT_EQ(G->MinSize(), QSizeF(50, 40));
    // Now V decides the width: max(30, 60.9) = 60.9 is above F's 50. The earlier 45.7 lost against
    // 50 and so could not show what happens to a fraction.
    Com("V")->SetMinSize({60.9, 12});
    ConfirmSizeModeAndMinSize(G);
    EXPECT_EQ(G->MinSize(), QSizeF(60, 40));  // cut, not rounded
    // The group's modes are worked out afresh from the children on each call, so modes found
    // earlier must disappear once no child stretches.
    Com("H")->SetSizeModes({});
    Com("V")->SetSizeModes({});
    ConfirmSizeModeAndMinSize(G);
    EXPECT_TRUE(G->SizeModes().IsEmpty());
}

TEST_F(GroupSelectionTest, MovingToAZOrderKeepsPopupsOnTopAndUndoes)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("B", "Image", 1, 50, 0) + Control("C", "Image", 2, 100, 0) +
             Control("P", "PopupPanel", 3, 100, 100, 200, 200));
    // Index 3 is the popup's place, so A goes only as far as it can below P: from A, B, C, P to
    // index 2.
    MoveComToZOrder(Root(), Com("A"), 3);
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"B", "C", "A", "P"}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"A", "B", "C", "P"}));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"B", "C", "A", "P"})) << "redo keeps the popup on top";
    // The popup cannot leave the top: nothing changes, and nothing is recorded.
    const int steps = Worker->UndoManager()->CurrentPage()->Header();
    MoveComToZOrder(Root(), Com("P"), 0);
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"B", "C", "A", "P"}));
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), steps);
}

TEST_F(GroupSelectionTest, SendingAPopupToBackLeavesItOnTop)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("B", "Image", 1, 50, 0) +
             Control("P", "PopupPanel", 2, 100, 100, 200, 200));
    // The popup is selected together with B. B moves from index 1 to 0 while P keeps the last
    // place, so one selection can hold components that move and others that stay.
    Root()->AddComToSelItems(Com("P"));
    Root()->AddComToSelItems(Com("B"));
    Root()->ChangeComsZOrder(CzSendToBack);
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"B", "A", "P"}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"A", "B", "P"}));
}

TEST_F(GroupSelectionTest, InteractionTargetUnderAPoint)
{
    LoadWith(Control("S", "Image", 0, 0, 0) + Control("B", "Image", 1, 100, 0) +
             Control("G", "__group__", 2, 200, 0, 100, 100, Control("G1", "Image", 0, 0, 0, 100, 100)));
    // The points are in scene coordinates, each 5 units inside its component, and the last one
    // lies on an empty part of the page. S, B and G do not overlap, so each point has one
    // candidate at most.
    const QPointF OnB = Scene(Com("B"), {5, 5}), OnG = Scene(Com("G1"), {5, 5}), Nothing = Scene(Root(), {700, 500});
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), OnB), nullptr);  // no source selected
    // The source is taken from the selection, which is why the same point gave null just before
    // and gives B now.
    Root()->SelOneItem(Com("S"));
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), OnB), Com("B"));
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), Nothing), nullptr);
    // A closed group that does not hold the source is the target as a whole.
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), OnG), Com("G"));
    Com("B")->SetIsSupportSetAsTarget(false);
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), OnB), nullptr);  // its parent is the page
}

/** The search the link drag uses too: a child not shown is not under the mouse. */
TEST_F(GroupSelectionTest, InteractionTargetPassesOverHiddenChildren)
{
    // B and U have the same rectangle and differ only in z-order, so every point on B is also on
    // U.
    LoadWith(Control("S", "Image", 0, 0, 0) + Control("B", "Image", 1, 100, 0) + Control("U", "Image", 2, 100, 0));
    Root()->SelOneItem(Com("S"));
    const QPointF OnB = Scene(Com("B"), {5, 5});
    EXPECT_EQ(FindInteractiveTargetOf(Root(), Com("S"), OnB), Com("U")) << "the upper of two";
    // Both searches must now fall through to B: the one given its source directly and the one that
    // takes it from the selection.
    Com("U")->setVisible(false);
    EXPECT_EQ(FindInteractiveTargetOf(Root(), Com("S"), OnB), Com("B"));
    EXPECT_EQ(FindTopInteractiveTargetCom(*Worker, Root(), OnB), Com("B"));
    EXPECT_EQ(FindInteractiveTargetOf(Root(), nullptr, OnB), nullptr) << "no source";
}

// Stands in for real painting: it remembers which components it was asked for and returns a small
// image that is not null. The pixels are left uninitialised, so a test may check only whether an
// image came back, not what it shows.
class FakeSnapshotter : public IComSnapshotter
{
public:
    QList<TZorvComponent *> Coms;
    QImage SnapshotControls(const QList<TZorvComponent *> &AComs) override
    {
        Coms = AComs;
        return QImage(4, 4, QImage::Format_ARGB32);
    }
};

TEST_F(GroupSelectionTest, SnapshotOfTheSelectionClearsItFirst)
{
    LoadWith(Control("A", "Image", 0, 0, 0) + Control("B", "Image", 1, 50, 0));
    FakeSnapshotter Shots;
    // The fake never returns a null image, so null here comes from MakeScreenShotForSelComs itself
    // when nothing is selected.
    EXPECT_TRUE(MakeScreenShotForSelComs(Root(), Shots).isNull());
    Root()->AddComToSelItems(Com("B"));
    EXPECT_FALSE(MakeScreenShotForSelComs(Root(), Shots).isNull());
    // The component still reaches the snapshotter although the selection is empty afterwards: the
    // list has to be taken before the selection is cleared.
    EXPECT_EQ(Shots.Coms, QList<TZorvComponent *>({Com("B")}));
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    EXPECT_FALSE(Com("B")->IsSelected());
}

TEST_F(GroupSelectionTest, TheCanvasSnapshotHoldsOnlyTheSelectedComponents)
{
    LoadWith(Control("A", "Image", 0, 0, 0, 60, 40) + Control("C", "Image", 1, 70, 0, 60, 40) +
             Control("B", "Image", 2, 140, 0, 60, 40));
    Root()->AddComToSelItems(Com("A"));
    Root()->AddComToSelItems(Com("B"));
    TComSceneSnapshotter Shots;
    const QImage Img = MakeScreenShotForSelComs(Root(), Shots);
    if (qEnvironmentVariableIsSet("ZV_SAVE_PNG"))
        zvtest::SaveShot(Img, QStringLiteral("selshot.png"));
    // From the left edge of A at 0 to the right edge of B at 140 + 60 = 200. This is an ASSERT
    // because the column ranges below are only valid for an image of that width.
    ASSERT_EQ(Img.size(), QSize(200, 40));
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    // Counts the pixels that are not fully transparent in columns AX0 up to, but not including,
    // AX1, over the full height.
    auto Painted = [&](int AX0, int AX1) {
        int N = 0;
        for (int Y = 0; Y < Img.height(); ++Y)
            for (int X = AX0; X < AX1; ++X)
                N += qAlpha(Img.pixel(X, Y)) > 0;
        return N;
    };
    EXPECT_GT(Painted(0, 60), 0);
    EXPECT_GT(Painted(140, 200), 0);
    // C would fill columns 70 to 130. The range is wider than C, but stays 2 pixels away from A,
    // which ends at 60, and from B, which starts at 140.
    EXPECT_EQ(Painted(62, 138), 0);  // C lies between them and is left out
}

// Deleting while a group is edited in place: the selection is made in G, the active group, and not
// in the root.
class EditedGroupDeleteTest : public GroupSelectionTest
{
protected:
    void LoadGroup()
    {
        LoadWith(Control("A", "Image", 0, 0, 0) +
                 Control("G", "__group__", 1, 100, 50, 100, 100,
                         Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 30, 40)));
        G = Grp("G");
        ASSERT_NE(G, nullptr);
        Worker->EditGroup(G, false);
        ASSERT_EQ(Worker->ActiveGroup(), G);
    }
    // Tests that make the group disappear stop using this pointer after the delete and look the
    // group up by ID instead.
    TZorvGroup *G = nullptr;
};

TEST_F(EditedGroupDeleteTest, DeletingAllButOneChildDissolvesTheGroupInOneStep)
{
    LoadGroup();
    // On the page G2 is at (100 + 30, 50 + 40) = (130, 90). Its own coordinates change when it
    // moves from G to the root, so only the scene position can show that it stayed in place.
    const QPointF G2At = Com("G2")->scenePos();
    G->AddComToSelItems(Com("G1"));
    const int Before = Steps();
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Com("G"), nullptr);
    EXPECT_EQ(Com("G1"), nullptr);
    ASSERT_NE(Com("G2"), nullptr);
    EXPECT_EQ(Com("G2")->ParentGroup(), Root());
    EXPECT_EQ(Com("G2")->scenePos(), G2At);
    // The edited group no longer exists, so editing must have ended with it and the root is active
    // again.
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    // Deleting G1, moving G2 out and removing G count as one step, so a single undo brings all of
    // it back.
    EXPECT_EQ(Steps(), Before + 1);

    Worker->UndoManager()->Undo();
    ASSERT_NE(Grp("G"), nullptr);
    EXPECT_EQ(Grp("G")->ChildIDs(), QStringList({"G1", "G2"}));
    EXPECT_EQ(Com("G2")->scenePos(), G2At);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Com("G"), nullptr);
    EXPECT_EQ(Com("G1"), nullptr);
    EXPECT_EQ(Com("G2")->ParentGroup(), Root());
}

TEST_F(EditedGroupDeleteTest, DeletingEveryChildDeletesTheGroupInOneStep)
{
    LoadGroup();
    G->AddComToSelItems(Com("G1"));
    G->AddComToSelItems(Com("G2"));
    const int Before = Steps();
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Com("G"), nullptr);
    EXPECT_EQ(Root()->ChildIDs(), QStringList({"A"}));
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    EXPECT_EQ(Steps(), Before + 1);
    Worker->UndoManager()->Undo();
    ASSERT_NE(Grp("G"), nullptr);
    EXPECT_EQ(Grp("G")->ChildIDs(), QStringList({"G1", "G2"}));
}

// The two exceptions to dissolving: three children less one leaves two, enough for a group, and a
// group that allows being empty stays even with none. Comparing with G shows that it is still the
// same object, not a rebuilt one.
TEST_F(EditedGroupDeleteTest, AGroupThatMayBeEmptyOrKeepsTwoStays)
{
    LoadWith(Control("G", "__group__", 0, 100, 50, 100, 100,
                     Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 30, 40) +
                         Control("G3", "Image", 2, 60, 40)));
    G = Grp("G");
    Worker->EditGroup(G, false);
    G->AddComToSelItems(Com("G1"));
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Grp("G"), G);
    EXPECT_EQ(G->ChildIDs(), QStringList({"G2", "G3"}));
    G->SetIsAllowEmpty(true);
    G->AddComToSelItems(Com("G2"));
    G->AddComToSelItems(Com("G3"));
    DeleteSelComs(*Worker, true);
    EXPECT_EQ(Grp("G"), G);
    EXPECT_EQ(G->ItemCount(), 0);
}

} // namespace
