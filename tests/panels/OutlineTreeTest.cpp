// The outline beside a real page worker, driven by mouse events on its rows.

#include "../editor/PageWorkerFixture.h"

#include <panels/UOutlineTree.h>

#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>
#include <editor/UGroupSelection.h>
#include <foundation/HalvikError.h>
#include <editor/UUndo.h>
#include <editor/UZorvLockLayers.h>
#include <platform/ZvMessaging.h>

#include "ScopedMessageTexts.h"
#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <foundation/UZorvLanguage.h>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace pagexml;

namespace {

/** A component whose name cannot be read while Fail is set. */
class TNamelessCom : public TZorvComponent
{
public:
    using TZorvComponent::TZorvComponent;
    QString GetDisplayName() override
    {
        if (Fail)
            RaiseError(QStringLiteral("no name"));
        return TZorvComponent::GetDisplayName();
    }
    // Off from the start, so the component can be constructed normally; a test raises it just
    // before the outline has to read the name.
    bool Fail = false;
};

// Time stands still unless a test adds to Now, so the gaps between clicks are exact and no test
// has to sleep.
class TManualClock : public IUiClock
{
public:
    qint64 NowMs() const override { return Now; }
    qint64 Now = 100000;
};

// Gives each test a 300 x 400 outline attached to the fixture's Worker. The helpers lead from a
// component ID to its row, from the row to a point in the viewport, and from there to a mouse
// event, so the tests take the same path as a user.
class OutlineTreeTest : public PageWorkerFixture
{
protected:
    OutlineTreeTest() : PageWorkerFixture(QSize(800, 600)) {}
    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        // SetUiClock hands back the clock that was installed before; it is kept so that TearDown
        // can put it back.
        FOldClock = SetUiClock(&Clock);
        Outline = std::make_unique<TOutlineTreeView>();
        Outline->resize(300, 400);
        Outline->SetPageWorker(Worker.get());
        Outline->show();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The outline goes first, while the Worker it points to and the
        // manual clock still exist; the old clock must be back before the Clock member dies with
        // the fixture.
        Outline.reset();
        SetUiClock(FOldClock);
        PageWorkerFixture::TearDown();
    }
    /** A, B and the group G (holding G1 and G2) at z-orders 0, 1 and 2. */
    void LoadStandard()
    {
        LoadWith(Control("A", "Image", 0, 10, 10) + Control("B", "Image", 1, 100, 10) +
                 Control("G", "__group__", 2, 200, 200,
                         Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 50, 0)));
        Outline->Load(Worker->RootGroup());
        // Load only schedules the build, so without this round of events there would be no rows to
        // look up.
        QCoreApplication::processEvents();
    }
    TZorvComponent *Com(const char *AID) const
    {
        return Worker->RootGroup()->GetComByID(QString::fromLatin1(AID), true);
    }
    // The IDs of the visible rows from top to bottom. A row without a component appears as "?", so
    // it fails a comparison of lists instead of crashing the test.
    QStringList Rows() const
    {
        QStringList r;
        for (TOutlineTreeItem *Row : Outline->VisibleRows())
            r << (Row->ComData() ? Row->ComData()->ID() : QStringLiteral("?"));
        return r;
    }
    // Finds visible rows only: G1 gives nullptr while G is collapsed. NameAt passes the result
    // straight on to NameRect, so it is meant for rows that are showing.
    TOutlineTreeItem *RowOf(const char *AID) const
    {
        for (TOutlineTreeItem *Row : Outline->VisibleRows())
            if (Row->ComData() && Row->ComData()->ID() == QLatin1String(AID))
                return Row;
        return nullptr;
    }
    // The row rectangles are in viewport coordinates, so mouse events go to the viewport and not
    // to the outline itself.
    QWidget *View() const { return Outline->ScrollArea()->viewport(); }
    // Worked out afresh at each call, because rows move when a group opens or the order changes.
    QPoint NameAt(const char *AID) const { return Outline->NameRect(RowOf(AID)).center(); }
    void Click(QPoint APos, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::mouseClick(View(), Qt::LeftButton, AMods, APos);
    }
    // Reads the selection of the active group, not of the page: once G is entered, this lists what
    // is selected inside G.
    QStringList Selected() const
    {
        QStringList r;
        for (TZorvComponent *C : Worker->ActiveGroup()->SelItems())
            r << C->ID();
        return r;
    }
    int Steps() const { return Worker->UndoManager()->CurrentPage()->Count(); }
    /** Readable captions for the pictures (the tests' language table is empty). */
    void NameAll()
    {
        for (const char *ID : {"A", "B", "G", "G1", "G2"})
            if (TZorvComponent *C = Com(ID))
                C->SetCaption(QStringLiteral("Layer %1").arg(QLatin1String(ID)));
    }

    TManualClock Clock;
    IUiClock *FOldClock = nullptr;
    std::unique_ptr<TOutlineTreeView> Outline;
};

} // namespace

TEST_F(OutlineTreeTest, TheBuildWaitsForTheEventAndListsTheFrontMostFirst)
{
    // The z-orders 0, 1 and 2 put C in front, so the expected list runs C, B, A.
    LoadWith(Control("A", "Image", 0) + Control("B", "Image", 1) + Control("C", "Image", 2));
    Outline->Load(Worker->RootGroup());
    EXPECT_TRUE(Rows().isEmpty()); // not before the page's opening has been handled
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), QStringList({"C", "B", "A"}));
    // A restack in the editor re-sorts the rows.
    MoveComToZOrder(Worker->RootGroup(), Com("A"), 2);
    // A goes from z-order 0 to 2, which moves B down to 0 and C to 1; read from the front that is
    // A, C, B.
    EXPECT_EQ(Rows(), QStringList({"A", "C", "B"}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Rows(), QStringList({"C", "B", "A"}));
}

TEST_F(OutlineTreeTest, AClearOrAnotherLoadDropsTheDeferredBuild)
{
    LoadWith(Control("A", "Image", 0));
    Outline->Load(Worker->RootGroup());
    // Comes before the events are handled, so the build that Load has scheduled is still waiting
    // and must not run afterwards.
    Outline->Clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(Outline->IsStopCreate());
    // Components added after Clear get no rows either.
    Worker->RootGroup()->NotificationComsAdd({Com("A")});
    EXPECT_TRUE(Rows().isEmpty());

    Outline->Load(Worker->RootGroup());
    // Two loads before one round of events must leave a single build; if both ran, A could be
    // listed twice.
    Outline->Load(Worker->RootGroup());
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), QStringList({"A"}));
}

TEST_F(OutlineTreeTest, CaptionsShowTheDisplayNameBeside)
{
    LoadStandard();
    TZorvComponent *A = Com("A");
    const QString Name = A->GetDisplayName();
    // With no caption set, the row shows the display name alone, without brackets.
    EXPECT_EQ(RowOf("A")->DisplayCaption(), Name);
    A->SetCaption(QStringLiteral("Logo"));
    EXPECT_EQ(RowOf("A")->DisplayCaption(), QStringLiteral("Logo (%1)").arg(Name));
    // A caption equal to the display name is not repeated: the row reads "Name", not "Name
    // (Name)".
    A->SetCaption(Name);
    EXPECT_EQ(RowOf("A")->DisplayCaption(), Name);
}

TEST_F(OutlineTreeTest, ClicksSelectInTheEditorAndTheEditorSelectsRows)
{
    LoadStandard();
    EXPECT_EQ(Rows(), QStringList({"G", "B", "A"})); // a group's rows wait until it is entered
    Click(NameAt("B"));
    EXPECT_EQ(Selected(), QStringList({"B"}));
    Click(NameAt("A"), Qt::ControlModifier);
    // B was clicked first, yet A comes first here because its z-order is 0 and B's is 1.
    EXPECT_EQ(Selected(), QStringList({"A", "B"})); // the group keeps its selection in z-order
    EXPECT_EQ(Outline->SelCount(), 2);
    // Ctrl on a row that is already selected takes it out again and leaves the others as they
    // were.
    Click(NameAt("B"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList({"A"}));
    Click(NameAt("G"));
    EXPECT_EQ(Selected(), QStringList({"G"}));
    // An empty part of the outline clears both.
    Click(QPoint(50, 300));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(Outline->SelCount(), 0);

    // The opposite direction: the selection is made in the group without a mouse event, and the
    // rows have to follow.
    Worker->RootGroup()->SelOneItem(Com("B"));
    EXPECT_TRUE(RowOf("B")->IsSelected());
    EXPECT_FALSE(RowOf("A")->IsSelected());
    EXPECT_EQ(Outline->MultiSelectedItems(), QList<TOutlineTreeItem *>({RowOf("B")}));
}

TEST_F(OutlineTreeTest, ExpandingEntersTheGroupAndCollapsingLeavesIt)
{
    LoadStandard();
    TOutlineTreeItem *G = RowOf("G");
    ASSERT_TRUE(G);
    EXPECT_FALSE(G->IsLeaf());
    EXPECT_FALSE(G->IsExpanded());
    Click(Outline->ExpandRect(G).center());
    EXPECT_EQ(Worker->ActiveGroup(), Com("G"));
    // The children are placed directly below their group, front-most first: G2 has z-order 1 and
    // G1 has 0, counted within G.
    EXPECT_EQ(Rows(), QStringList({"G", "G2", "G1", "B", "A"}));
    NameAll();
    zvtest::SaveShot(Outline->grab(), QStringLiteral("outline-group-entered.png"));
    // A row outside the entered group cannot be selected by a click.
    Click(NameAt("A"));
    EXPECT_TRUE(Worker->ActiveGroup()->SelItems().isEmpty());
    Click(NameAt("G1"));
    EXPECT_EQ(Selected(), QStringList({"G1"}));
    // Looks the row up again, so the click lands where the arrow is now that the group is open.
    Click(Outline->ExpandRect(RowOf("G")).center());
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(Rows(), QStringList({"G", "B", "A"}));
}

TEST_F(OutlineTreeTest, ADoubleClickOnAnEmptyPartLeavesTheGroup)
{
    LoadStandard();
    Worker->EditGroup(qobject_cast<TZorvGroup *>(Com("G")), true);
    // Entering through the Worker opens the group in the outline too: G, G2, G1, B and A make five
    // rows, and y = 300 must be below them for the double click to hit an empty part.
    EXPECT_EQ(Rows().size(), 5);
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 300));
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    // At the page level nothing happens.
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 300));
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
}

TEST_F(OutlineTreeTest, ReadOnlyGroupsHaveNoArrow)
{
    LoadWith(Control("G", "__group__", 0, 10, 10, Control("G1", "Image", 0)));
    // Set before Load, so the row is built for a group that is already read-only.
    qobject_cast<TZorvGroup *>(Com("G"))->SetEditMode(emReadonly);
    Outline->Load(Worker->RootGroup());
    QCoreApplication::processEvents();
    TOutlineTreeItem *G = RowOf("G");
    ASSERT_TRUE(G);
    EXPECT_TRUE(G->IsLeaf());
    // Clicks where the arrow would be; the group must stay closed and the page level active.
    Click(Outline->ExpandRect(G).center());
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(Rows(), QStringList({"G"}));
}

TEST_F(OutlineTreeTest, DroppingOnAHalfPlacesTheRowThereWithUndo)
{
    // One drag and the row order expected from it, top to bottom. Each case starts from C, B, A.
    struct Case
    {
        const char *Dragged;
        const char *Target;
        bool UpperHalf;
        QStringList After;
    };
    // The upper half of the target puts the row above it and the lower half below it. A on C's
    // upper half gives A, C, B; on the lower half it gives C, A, B.
    const Case Cases[] = {
        {"A", "C", true, {"A", "C", "B"}},  {"A", "C", false, {"C", "A", "B"}},
        {"C", "A", false, {"B", "A", "C"}}, {"C", "A", true, {"B", "C", "A"}},
        {"A", "B", false, {"C", "B", "A"}}, // already there: nothing recorded
    };
    LoadWith(Control("A", "Image", 0) + Control("B", "Image", 1) + Control("C", "Image", 2));
    Outline->Load(Worker->RootGroup());
    QCoreApplication::processEvents();
    for (const Case &c : Cases) {
        // Both rectangles are taken before the press, while the rows are still in their starting
        // order.
        const QRect From = Outline->NameRect(RowOf(c.Dragged));
        const QRect To = Outline->NameRect(RowOf(c.Target));
        // Four pixels inside the edge keeps the point on the target row and clearly in one half of
        // it.
        const QPoint Drop(To.center().x(), c.UpperHalf ? To.top() + 4 : To.bottom() - 4);
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, From.center());
        // A first short move away from the press point gets the drag going; the second one carries
        // it to the target.
        QTest::mouseMove(View(), From.center() + QPoint(0, 10));
        QTest::mouseMove(View(), Drop);
        // The drop mark exists only during the drag: it is set over the target and gone again
        // after the release.
        EXPECT_FALSE(Outline->DropPoint().isNull());
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Drop);
        EXPECT_EQ(Rows(), c.After) << c.Dragged << " on " << c.Target;
        EXPECT_TRUE(Outline->DropPoint().isNull());
        // Every earlier move was undone: what can be undone now is this drop alone.
        if (c.After == QStringList({"C", "B", "A"})) {
            EXPECT_FALSE(Worker->UndoManager()->CanUndo());
            continue;
        }
        // Exactly one step per drop: one undo brings back C, B, A and leaves nothing more to undo,
        // which also resets the rows for the next case.
        ASSERT_TRUE(Worker->UndoManager()->CanUndo());
        Worker->UndoManager()->Undo();
        EXPECT_FALSE(Worker->UndoManager()->CanUndo());
        EXPECT_EQ(Rows(), QStringList({"C", "B", "A"}));
    }
}

TEST_F(OutlineTreeTest, ASlowSecondClickOnTheNameRenames)
{
    LoadStandard();
    struct Case
    {
        qint64 Gap;
        bool Armed;
    };
    // Gaps in milliseconds between the two clicks: 300 is too quick, 800 arms a rename, and 2500
    // is too late.
    const Case Cases[] = {{300, false}, {800, true}, {2500, false}};
    for (const Case &c : Cases) {
        // B must be unselected at the start of each round, as it is the selecting click that
        // starts the count.
        Worker->RootGroup()->SelNone(true);
        Click(NameAt("B")); // selects: the count starts
        Clock.Now += c.Gap;
        Click(NameAt("B"));
        EXPECT_EQ(Outline->PendingRename() == RowOf("B"), c.Armed) << c.Gap;
        // Stands in for the timer running out, so there is no real wait. With nothing pending, the
        // tick must not open an editor.
        Outline->RenameTimerTick();
        EXPECT_EQ(Outline->IsEditing(), c.Armed) << c.Gap;
        // Closes the editor a round may have opened, so that the next round begins without one.
        if (Outline->NameEdit())
            QTest::keyClick(Outline->NameEdit(), Qt::Key_Escape);
        // Puts the next round's first click far beyond the rename window, so it cannot pair up
        // with the last click of this round.
        Clock.Now += 10000;
    }
    // 2,500 ms started a new count: a third click 800 ms later renames.
    Worker->RootGroup()->SelNone(true);
    Click(NameAt("B"));
    Clock.Now += 2500;
    Click(NameAt("B"));
    // The third click is 3300 ms after the first but only 800 ms after the second. It arms the
    // rename only because the late second click restarted the count.
    Clock.Now += 800;
    Click(NameAt("B"));
    EXPECT_EQ(Outline->PendingRename(), RowOf("B"));
}

TEST_F(OutlineTreeTest, TwoQuickRenamesOpenOnlyTheLast)
{
    LoadStandard();
    Worker->RootGroup()->SelOneItem(Com("A"));
    Outline->DoLongDblClick(RowOf("A"));
    Worker->RootGroup()->SelOneItem(Com("B"));
    Outline->DoLongDblClick(RowOf("B"));
    // The second request replaces the first: one pending row and one timer, so a single tick opens
    // the editor for B and not for A.
    EXPECT_EQ(Outline->PendingRename(), RowOf("B"));
    EXPECT_TRUE(Outline->RenameTimer()->isActive());
    Outline->RenameTimerTick();
    ASSERT_TRUE(Outline->IsEditing());
    // The editor lies exactly over the name it replaces and starts with the text shown for a
    // component that has no caption.
    EXPECT_EQ(Outline->NameEdit()->geometry(), Outline->NameRect(RowOf("B")));
    EXPECT_EQ(Outline->NameEdit()->text(), Com("B")->GetDisplayName());
}

TEST_F(OutlineTreeTest, ARenameIsOneUndoStepAlsoForAnUnselectedComponent)
{
    LoadStandard();
    // Cleared first, so that the modified flag checked below can only come from the rename.
    Page->SetIsModified(false);
    Worker->RootGroup()->SelOneItem(Com("A"));
    // Opens the editor at once, without the pending state and the timer that DoLongDblClick goes
    // through.
    Outline->StartRenaming(RowOf("B")); // B is not selected
    ASSERT_TRUE(Outline->IsEditing());
    QLineEdit *E = Outline->NameEdit();
    zvtest::SaveShot(Outline->grab(), QStringLiteral("outline-rename.png"));
    E->selectAll();
    QTest::keyClicks(E, QStringLiteral("Banner"));
    QTest::keyClick(E, Qt::Key_Return);
    EXPECT_FALSE(Outline->IsEditing());
    EXPECT_EQ(Com("B")->Caption(), QStringLiteral("Banner"));
    // The step has to be recorded for B although A is the selected component; undoing it brings
    // back the empty caption.
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Page->IsModified());
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("B")->Caption(), QString());

    // The same text records nothing; Escape writes nothing.
    Worker->UndoManager()->Redo();
    Outline->StartRenaming(RowOf("B"));
    QTest::keyClick(Outline->NameEdit(), Qt::Key_Return);
    EXPECT_EQ(Steps(), 1);
    Outline->StartRenaming(RowOf("B"));
    QTest::keyClicks(Outline->NameEdit(), QStringLiteral("X"));
    QTest::keyClick(Outline->NameEdit(), Qt::Key_Escape);
    EXPECT_EQ(Com("B")->Caption(), QStringLiteral("Banner"));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(OutlineTreeTest, ADeletedComponentDropsItsRowAndPendingRename)
{
    LoadStandard();
    Click(NameAt("B"));
    Outline->DoLongDblClick(RowOf("B"));
    ASSERT_EQ(Outline->PendingRename(), RowOf("B"));
    Worker->RootGroup()->DeleteSelComs(true);
    EXPECT_EQ(Rows(), QStringList({"G", "A"}));
    // The pending rename refers to a row. It has to be dropped together with that row and its
    // timer stopped, or a later tick would work on a row that is gone.
    EXPECT_EQ(Outline->PendingRename(), nullptr);
    EXPECT_FALSE(Outline->RenameTimer()->isActive());
    EXPECT_EQ(Outline->SelCount(), 0);
    Worker->UndoManager()->Undo();
    // The row comes back in its old place between G and A, because the restored component has its
    // z-order again.
    EXPECT_EQ(Rows(), QStringList({"G", "B", "A"}));
}

TEST_F(OutlineTreeTest, AdjacentSelectedRowsShareOneFrame)
{
    LoadStandard();
    Click(NameAt("B"));
    Click(NameAt("A"), Qt::ControlModifier);
    NameAll();
    // Grabs the viewport only, so the pixel positions match the coordinates that NameRect returns.
    const QImage Shot = View()->grab().toImage();
    zvtest::SaveShot(Shot, QStringLiteral("outline-two-selected.png"));
    const QRect B = Outline->NameRect(RowOf("B"));
    const QRect G = Outline->NameRect(RowOf("G"));
    const int X = B.center().x() + 60;
    const QRgb Frame = 0xFF41C7D6;
    // B's top edge (G above is not selected) is framed; between B and A there is no line.
    EXPECT_EQ(Shot.pixel(X, B.top()), Frame);
    // QRect::bottom() is the last pixel line inside the rectangle, so bottom and bottom + 1 are
    // the two lines on either side of the seam between B and A. Neither may carry the frame
    // colour.
    EXPECT_NE(Shot.pixel(X, B.bottom()), Frame);
    EXPECT_NE(Shot.pixel(X, B.bottom() + 1), Frame);
    EXPECT_NE(Shot.pixel(X, G.top()), Frame);
}

TEST_F(OutlineTreeTest, ATeamPageLockLocksTheOutlineButTheWheelScrolls)
{
    QString Many;
    // Forty rows are more than a 400 pixel panel can show, so the scroll bar has a range to move
    // in.
    for (int i = 0; i < 40; ++i)
        Many += Control(QStringLiteral("C%1").arg(i), "Image", i);
    LoadWith(Many);
    Outline->Load(Worker->RootGroup());
    QCoreApplication::processEvents();
    CurrentProjectType = ptTeamProject; // the fixture restores it
    // The flag works the other way round from what the name suggests: false locks the outline and
    // true, sent further down, releases it.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    EXPECT_TRUE(Outline->IsLocked());
    EXPECT_TRUE(Outline->LockLayer()->IsLocked());
    // The lock layer lies over the rows and takes the click, so no row is selected.
    QTest::mouseClick(Outline->LockLayer(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    EXPECT_TRUE(Selected().isEmpty());
    QScrollBar *V = Outline->ScrollArea()->verticalScrollBar();
    ASSERT_GT(V->maximum(), 0);
    const QPointF At(60, 60);
    // An angle delta of -120 is one wheel notch downwards. It is sent to the layer, which has to
    // pass it on to the scroll area.
    QWheelEvent Turn(At, Outline->LockLayer()->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Outline->LockLayer(), &Turn);
    EXPECT_GT(V->value(), 0);
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
    EXPECT_FALSE(Outline->LockLayer()->IsLocked());
}

TEST_F(OutlineTreeTest, TextsFollowALanguageSwitch)
{
    // The new texts must be in place before the message goes out, since the outline fetches its
    // texts again when it receives it.
    TScopedMessageTexts Texts({{msgComOutline, QStringLiteral("Layers")}, {msgRename, QStringLiteral("Rename it")}});
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    // The outline puts a blank in front of the title, so "Layers" becomes " Layers".
    EXPECT_EQ(Outline->findChild<QLabel *>()->text(), QStringLiteral(" Layers"));
    bool Found = false;
    for (QAction *A : Outline->ItemPopupMenu()->actions())
        Found = Found || A->text() == QStringLiteral("Rename it");
    EXPECT_TRUE(Found);
}

TEST_F(OutlineTreeTest, APopupPanelIsAlwaysSelectedAlone)
{
    LoadWith(Control("A", "Image", 0) + Control("B", "Image", 1) + Control("P", "PopupPanel", 2));
    Outline->Load(Worker->RootGroup());
    QCoreApplication::processEvents();
    ASSERT_TRUE(RowOf("P"));
    Click(NameAt("A"));
    Click(NameAt("B"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList({"A", "B"}));
    // Ctrl would normally add P to A and B, but a popup panel replaces the selection. The same
    // holds on the way back: Ctrl on A drops P instead of joining it.
    Click(NameAt("P"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList({"P"}));
    Click(NameAt("A"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList({"A"}));
}

TEST_F(OutlineTreeTest, PadlockHoverMenuAndSizeState)
{
    LoadStandard();
    // A lock set in the editor shows the padlock; a click on it unlocks.
    Com("B")->SetIsLocked(true, false);
    TOutlineTreeItem *B = RowOf("B");
    ASSERT_TRUE(B->IsLocked());
    EXPECT_TRUE(B->ShowsPadlock());
    const QRect R = Outline->ItemRect(B);
    // The padlock sits at the right end of the row, so the click goes 12 pixels in from the
    // viewport's right edge, at the row's middle height.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(View()->width() - 12, R.center().y()));
    EXPECT_FALSE(Com("B")->Locked());
    EXPECT_FALSE(B->IsLocked());

    // Hover frames the component in the editor.
    QTest::mouseMove(View(), NameAt("A"));
    EXPECT_EQ(Outline->HoverdItem(), RowOf("A"));
    EXPECT_TRUE(Com("A")->IsHovered());
    // Moving on to B must also take the hover off A, so that two components are not framed at
    // once.
    QTest::mouseMove(View(), NameAt("B"));
    EXPECT_FALSE(Com("A")->IsHovered());
    EXPECT_TRUE(Com("B")->IsHovered());

    // The row menu selects an unselected row first; a locked row has none.
    QContextMenuEvent Menu(QContextMenuEvent::Mouse, NameAt("A"), View()->mapToGlobal(NameAt("A")));
    QApplication::sendEvent(View(), &Menu);
    EXPECT_EQ(Selected(), QStringList({"A"}));
    EXPECT_TRUE(Outline->ItemPopupMenu()->isVisible());
    // Hidden again, so that the visibility check further down speaks for the locked row's request
    // alone.
    Outline->ItemPopupMenu()->hide();
    Com("B")->SetIsLocked(true, false);
    QContextMenuEvent Locked(QContextMenuEvent::Mouse, NameAt("B"), View()->mapToGlobal(NameAt("B")));
    QApplication::sendEvent(View(), &Locked);
    EXPECT_FALSE(Outline->ItemPopupMenu()->isVisible());
    EXPECT_EQ(Selected(), QStringList({"A"}));

    // The size button switches between the normal and the largest size.
    QList<TLibsExpandState> States;
    Outline->OnExpandChanged = [&](TLibsExpandState S) { States << S; };
    QTest::mouseClick(Outline->ExpandIcon(), Qt::LeftButton);
    QTest::mouseClick(Outline->ExpandIcon(), Qt::LeftButton);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(States, (QList<TLibsExpandState>{esMax, esNormal}));

    // A double click on a group's row enters it.
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, NameAt("G"));
    EXPECT_EQ(Worker->ActiveGroup(), Com("G"));
}

TEST_F(OutlineTreeTest, ARowFailureIsReportedWithTheOperationsName)
{
    LoadStandard();
    auto *C = new TNamelessCom(Worker->RootGroup(), 3, nullptr, QStringLiteral("Image"));
    // Raised after construction and before the group announces the component, so the failure
    // happens while the outline builds the row.
    C->Fail = true;
    Worker->RootGroup()->NotificationComsAdd({C}); // does not throw into the group
    EXPECT_TRUE(Outline->LastRowFailure().startsWith(QLatin1String("TOutlineTreeItem.OnAddCom.")))
        << Outline->LastRowFailure().toStdString();
    EXPECT_TRUE(Outline->LastRowFailure().contains(QLatin1String("no name")));
    // The tree must be back in its normal state after the failure, not left halfway through
    // adding.
    EXPECT_EQ(Outline->TreeState(), tsNormal);
    // The order matters: the name becomes readable again, Clear lets go of the rows, and only then
    // is the component deleted, so the outline holds no row for a freed object.
    C->Fail = false;
    Outline->Clear();
    delete C;
}

// A page of many components is listed at once and its names are measured as the rows
// come into view: a long name further down can still be scrolled to its end once the
// rows bring it into view, whichever way they get there.
TEST_F(OutlineTreeTest, ALongNameScrolledIntoViewCanBeScrolledToItsEnd)
{
    QScrollBar *H = Outline->ScrollArea()->horizontalScrollBar();
    QScrollBar *V = Outline->ScrollArea()->verticalScrollBar();
    QWidget *Wheeled = View();
    struct TWay
    {
        const char *Name;
        std::function<void()> Reach;
    };
    const TWay Ways[] = {
        {"the wheel",
         [&] {
             // Stops at the bottom; the limit of 40 turns ends the loop even if the wheel does not
             // move the rows.
             for (int i = 0; i < 40 && V->value() < V->maximum(); ++i) {
                 const QPointF At(60, 60);
                 QWheelEvent Turn(At, Wheeled->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(Wheeled, &Turn);
             }
         }},
        {"a taller panel",
         [&] {
             // Room for all 60 rows plus 200 pixels for the rest of the panel, so the bottom row
             // comes into view without scrolling.
             Outline->resize(300, 60 * Outline->ItemHeight() + 200);
             QCoreApplication::processEvents();
         }},
    };
    for (const TWay &Way : Ways) {
        SCOPED_TRACE(Way.Name);
        // Each way starts from the small panel and a freshly loaded page, so the second cannot
        // profit from rows the first has already brought into view.
        Outline->resize(300, 400);
        QString Many;
        for (int i = 0; i < 60; ++i)
            Many += Control(QStringLiteral("C%1").arg(i), "Image", i);
        LoadWith(Many);
        // C0 has z-order 0 and is therefore listed last, far below the part that shows after
        // loading.
        Com("C0")->SetCaption(QString(120, QLatin1Char('W'))); // the bottom row
        Outline->Load(Worker->RootGroup());
        QCoreApplication::processEvents();
        const TOutlineTreeItem *Bottom = RowOf("C0");
        ASSERT_NE(Bottom, nullptr);
        const int Overhang = Bottom->NaturalWidth() - View()->width();
        ASSERT_GT(V->maximum(), 0) << "the rows do not fit the panel";
        ASSERT_GT(Overhang, 0) << "the long name is wider than the panel";
        Way.Reach();
        // The width is read again instead of using Overhang, because a taller panel can lose its
        // vertical scroll bar and so get a wider viewport. For a row of 1500 pixels in a view of
        // 280, the scroll bar must reach at least 1220.
        EXPECT_GE(H->maximum(), Bottom->NaturalWidth() - View()->width()) << "the end of the long name is out of reach";
    }
}
