/*
 * Drives drags in the project tree with synthetic mouse events sent to its viewport, then compares
 * the rows with the document behind them. The tree is moved into a main form registered with the
 * application, because the running drag and its thumb image are read from that form. A test
 * therefore opens its project through OpenInForm first, selects rows, presses and moves past the
 * start distance, moves to a target and releases. Tests that end without a drop still send the
 * release, so that the drag is over.
 */
#include "TreeFixture.h"

#include "ScopedMessageTexts.h"

#include <controls/UZorvForm.h>
#include <foundation/UMessageTable.h>
#include <panels/UZorvProjectTree.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

using zvtest::TreeFixture;

const auto Standard = zvtest::StandardProject;

/** The tree inside the program's own main form, whose drag carries the items. */
class TreeDragTest : public TreeFixture
{
protected:
    // The limit's %d is filled in when the message is shown: with 100 rows allowed it reads "No
    // more than 100 rows may be dragged.", which a test below compares word for word.
    TScopedMessageTexts Texts{{msgProjectTreeDragNodesLimit, QStringLiteral("No more than %d rows may be dragged.")},
                              {msgEnterpriseProjectTreeCannotMoveByNoLock, QStringLiteral("Get the page's lock first.")}};
    void SetUp() override
    {
        TreeFixture::SetUp();
        // Kept so that TearDown can put it back. Form is a member and dies with the test object,
        // so its address must not stay registered after that.
        FOldForm = ApplicationMainForm();
        SetApplicationMainForm(&Form);
        Form.resize(400, 520);
    }
    void TearDown() override
    {
        SetApplicationMainForm(FOldForm);
        TreeFixture::TearDown();
    }
    void OpenInForm(const std::function<void(TZorvDocument *)> &AShape)
    {
        Open(AShape);
        Form.setCentralWidget(Tree());
        Host.hide();
        Form.show();
        // Lets the show and the layout run before a test asks for row rectangles, from which the
        // mouse points are computed.
        QCoreApplication::processEvents();
        Tree()->SetIsDragAllowed(true);
        Tree()->SetMultiSelect(true);
    }
    void Mouse(QEvent::Type AType, const QPoint &AAt, Qt::MouseButtons AHeld)
    {
        QWidget *vp = Tree()->viewport();
        // Qt reports no causing button for a move; the held one appears in AHeld alone. For the
        // same reason a release passes Qt::NoButton as AHeld, since the button is already up by
        // then.
        const Qt::MouseButton b = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(AType, QPointF(AAt), QPointF(vp->mapToGlobal(AAt)), b, AHeld, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    /** Press on AFrom, move by ADelta with the button held. */
    void PressAndMove(TZorvTreeViewItem *AFrom, const QPoint &ADelta)
    {
        const QPoint p = RowPoint(AFrom);
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        Mouse(QEvent::MouseMove, p + ADelta, Qt::LeftButton);
    }
    /** Drags the selection from AFrom to a point (viewport coordinates) and drops it. */
    void DragTo(TZorvTreeViewItem *AFrom, const QPoint &ATo)
    {
        PressAndMove(AFrom, QPoint(0, 8));
        // A failed ASSERT leaves this helper, not the calling test, which goes on to its own
        // checks without a drop having happened.
        ASSERT_TRUE(Form.IsDragDrop());
        Mouse(QEvent::MouseMove, ATo, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, ATo, Qt::NoButton);
    }
    /** A point in the lower half of an item's row, ADx right of its start. */
    QPoint Lower(TZorvTreeViewItem *AItem, int ADx) const
    {
        const QRect r = Tree()->visualItemRect(AItem);
        // Three quarters down the row: for a row 24 pixels high this is 18 below its top. Taking
        // off half the height, as the drop test does, gives 6, which is in the upper half.
        return QPoint(r.left() + ADx, r.top() + r.height() * 3 / 4);
    }
    void Select(const QStringList &ATitles)
    {
        QList<TZorvTreeViewItem *> items;
        for (const QString &t : ATitles)
            items << Item(t);
        Tree()->SelectItems(items);
    }
    /** Every module's children in the document equal its row's children. */
    void ExpectDocumentEqualsTree()
    {
        // A std::function captured by reference, so that the lambda can call itself. The titles
        // are compared in order at each level, so a wrong position fails as well as a wrong
        // parent.
        std::function<void(TZorvTreeViewItem *)> check = [&](TZorvTreeViewItem *I) {
            EXPECT_EQ(Children(I->DataSource()), ItemChildren(I)) << I->DataSource()->Title().toStdString();
            for (int k = 0; k < I->childCount(); ++k)
                check(I->ChildItem(k));
        };
        check(Tree()->TopItem(0));
    }
    int Ind() const { return Tree()->indentation(); }

    TZorvForm Form;

private:
    QWidget *FOldForm = nullptr;
};

TEST_F(TreeDragTest, ADragStartsOnlyOutsideTheFourPixelSquare)
{
    OpenInForm(Standard);
    PressAndMove(Item("a1"), QPoint(3, 3));
    EXPECT_FALSE(Form.IsDragDrop());
    // Still the same press. This point is 5 pixels from the press but only 2 to the right of the
    // previous move, so the distance has to be counted from the press, not from move to move.
    Mouse(QEvent::MouseMove, RowPoint(Item("a1"), 5, 0), Qt::LeftButton);
    EXPECT_TRUE(Form.IsDragDrop());
    EXPECT_EQ(Tree()->DragList(), QList<TZorvTreeViewItem *>{Item("a1")});
    EXPECT_TRUE(Form.DragThumbImage()->isVisible());
    Mouse(QEvent::MouseButtonRelease, RowPoint(Item("a1"), 5, 0), Qt::NoButton);
    EXPECT_FALSE(Form.IsDragDrop());
}

TEST_F(TreeDragTest, AHundredItemsDragButNotAHundredAndOne)
{
    // With P1 the main module gets 101 children, just enough for the larger of the two selections.
    OpenInForm([](TZorvDocument *D) {
        for (int i = 0; i < 100; ++i)
            D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
    });
    // The refused count comes first, so the second round also shows that a refusal does not block
    // the next drag.
    for (int n : {101, 100}) {
        QList<TZorvTreeViewItem *> items;
        TZorvTreeViewItem *top = Tree()->TopItem(0);
        for (int i = 0; i < n; ++i)
            items << top->ChildItem(i);
        Tree()->SelectItems(items);
        // Cleared after selecting, so that what is compared below comes from the press and move
        // alone.
        Boxes.Texts.clear();
        PressAndMove(items.first(), QPoint(0, 8));
        EXPECT_EQ(Form.IsDragDrop(), n == 100) << n;
        // The refused drag says why, once.
        EXPECT_EQ(Boxes.Texts, n == 100 ? QStringList()
                                        : QStringList{QStringLiteral("No more than 100 rows may be dragged.")})
            << n;
        Mouse(QEvent::MouseButtonRelease, RowPoint(items.first(), 0, 8), Qt::NoButton);
    }
}

TEST_F(TreeDragTest, DropPlacesFollowThePointer)
{
    struct TCase
    {
        const char *Name;
        QStringList Dragged;
        QString Target;
        int Dx; // from the target row's start, in indentations (+ a few pixels)
        // Added to the indentations: with an indentation of 20 pixels, Dx 1 and Extra 6 point 26
        // pixels right of the row's start.
        int Extra;
        bool Upper; // in the upper half of the row
        // Empty stands for the main module, whose row is taken as TopItem(0).
        QString Parent;
        QStringList Children;
    };
    // The horizontal offset chooses the level. b1 lies two levels below A, so two indentations
    // left of its start is A's own level and the drop lands behind A. At P2, one indentation means
    // after it, and 6 pixels more mean into it.
    const QList<TCase> cases = {
        {"one indentation right of P2: after it", {"a2"}, "P2", 1, 0, false, "", {"P1", "A", "P2", "a2", "C", "E"}},
        {"further right: into P2", {"a2"}, "P2", 1, 6, false, "P2", {"a2"}},
        {"near the left of b1's row: after its module A", {"b1"}, "b1", -2, 2, false, "", {"P1", "A", "b1", "P2", "C", "E"}},
        {"upper half of A's first child: A is the reference, into it", {"P2"}, "a1", 1, 0, true, "A",
         {"P2", "a1", "a2", "B"}},
        {"into an expanded module: at its top, in order", {"P1", "P2"}, "A", 1, 6, false, "A", {"P1", "P2", "a1", "a2", "B"}},
        {"into a collapsed module: at its end, in order", {"P1", "P2"}, "C", 1, 6, false, "C", {"c1", "P1", "P2"}},
    };
    for (const TCase &c : cases) {
        // Opened anew for each case and closed at its end, so a drop never changes the rows the
        // next case starts from.
        OpenInForm(Standard);
        Select(c.Dragged);
        TZorvTreeViewItem *target = Item(c.Target);
        QPoint at = Lower(target, c.Dx * Ind() + c.Extra);
        if (c.Upper)
            at.ry() -= Tree()->visualItemRect(target).height() / 2;
        DragTo(Item(c.Dragged.first()), at);
        TZorvTreeViewItem *parent = c.Parent.isEmpty() ? Tree()->TopItem(0) : Item(c.Parent);
        EXPECT_EQ(ItemChildren(parent), c.Children) << c.Name;
        EXPECT_EQ(Tree()->MultiSelected().size(), c.Dragged.size()) << c.Name;
        // The program's tree gives the document the drop at its end.
        ExpectDocumentEqualsTree();
        // Document and tree agreed before this call, and must still agree after it.
        Tree()->UpdatePageItemIndex();
        ExpectDocumentEqualsTree();
        PM->CloseProject();
    }
}

TEST_F(TreeDragTest, AModuleDroppedOntoItsOwnPageIsRefusedAndDrawnSo)
{
    OpenInForm(Standard);
    Tree()->SetDisableDragPromptColor(Qt::red);
    Select({"A"});
    PressAndMove(Item("A"), QPoint(0, 8));
    ASSERT_TRUE(Form.IsDragDrop());
    const QPoint at = Lower(Item("a1"), Ind() + 6);
    Mouse(QEvent::MouseMove, at, Qt::LeftButton);
    QPointF from, to;
    // Starts as true, so the false expected below must have been written by DropLine.
    bool allowed = true;
    ASSERT_TRUE(Tree()->DropLine(from, to, allowed));
    EXPECT_FALSE(allowed);
    EXPECT_EQ(Tree()->DragData().DragMarker, DmEnter);
    // The line starts one indentation and 20 pixels into the row.
    EXPECT_EQ(from.x(), std::round(Tree()->visualItemRect(Item("a1")).left() + Ind() + 20.0));
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    // The release over a refused place leaves both child lists as they were.
    EXPECT_EQ(ItemChildren(Item("A")), (QStringList{"a1", "a2", "B"}));
    EXPECT_EQ(ItemChildren(Item("a1")), QStringList{});
}

TEST_F(TreeDragTest, TheLastPageOutOfAModuleCollapsesIt)
{
    OpenInForm(Standard);
    Select({"b1"});
    DragTo(Item("b1"), Lower(Item("P2"), Ind()));
    EXPECT_FALSE(Item("B")->isExpanded());
    EXPECT_EQ(Item("B")->IconType(), titFolderWhite);
    EXPECT_EQ(Item("B")->text(0), QStringLiteral("B"));
    // The count takes in pages of nested modules: a1, a2 and b1 made 3, and b1 leaving B lowers
    // A's count too, although A's direct children are the same.
    EXPECT_EQ(Item("A")->text(0), QStringLiteral("A (2)"));
}

TEST_F(TreeDragTest, TeamProjectsAskForTheDestinationsLock)
{
    zvtest::TTestAccount me;
    RegisterAccountAccess(&me);
    OpenInForm(Standard);
    // Switched after opening, so the project is created, saved and loaded as a personal one.
    CurrentProjectType = ptTeamProject;
    struct TCase
    {
        const char *Name;
        QString Dragged, Target;
        int Dx;
        bool MineOnTarget;
        bool Allowed;
    };
    const QList<TCase> cases = {
        {"reordering inside its own module", "a1", "a2", 1, false, true},
        {"under another module without its lock", "a1", "C", 2, false, false},
        {"under another module with its lock", "a1", "C", 2, true, true},
        {"after the main module's own child P2 (the main module needs none)", "P1", "P2", 1, false, true},
    };
    for (const TCase &c : cases) {
        TEnterprisePageLockInfo lock;
        // 7 is the id TTestAccount signs in with. Writing 0 in the other cases also overwrites a
        // lock that an earlier case put on the same node.
        lock.UserID = c.MineOnTarget ? 7 : 0;
        Node(c.Target)->SetLockEidtorInfo(lock);
        TEnterprisePageLockInfo mine;
        mine.UserID = 7; // only what the user holds can be dragged at all
        Node(c.Dragged)->SetLockEidtorInfo(mine);
        Select({c.Dragged});
        PressAndMove(Item(c.Dragged), QPoint(0, 8));
        ASSERT_TRUE(Form.IsDragDrop()) << c.Name;
        // One indentation drops after the target, so the parent is the target's own. Two and 6
        // pixels point into the target, which then becomes the parent whose lock is asked for.
        const QPoint at = Lower(Item(c.Target), c.Dx * Ind() + (c.Dx > 1 ? 6 : 0));
        Mouse(QEvent::MouseMove, at, Qt::LeftButton);
        EXPECT_EQ(Tree()->CanDropItems(), c.Allowed) << c.Name;
        // Released off the tree: nothing moves, the next row starts from the same tree.
        Mouse(QEvent::MouseMove, QPoint(-500, -500), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, QPoint(-500, -500), Qt::NoButton);
        EXPECT_FALSE(Form.IsDragDrop()) << c.Name;
    }
    // A page whose lock the user does not hold does not start a drag, and the toast says why.
    Node("a1")->SetLockEidtorInfo(TEnterprisePageLockInfo());
    Select({"a1"});
    PressAndMove(Item("a1"), QPoint(0, 8));
    EXPECT_FALSE(Form.IsDragDrop());
    auto *edit = dynamic_cast<TZorvProjectTree *>(Tree());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->LastToast(), QStringLiteral("Get the page's lock first."));
    Mouse(QEvent::MouseButtonRelease, QPoint(-500, -500), Qt::NoButton);
    CurrentProjectType = ptPersonalProject;
}

TEST_F(TreeDragTest, SlideModeScrollsNearTheEndsEveryTick)
{
    OpenInForm([](TZorvDocument *D) {
        for (int i = 0; i < 80; ++i)
            D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
    });
    QScrollBar *sb = Tree()->verticalScrollBar();
    // A middle position, so that the slide has room in both directions.
    sb->setValue(200);
    Tree()->OpenSlideMode();
    EXPECT_TRUE(Tree()->ContentSlideTimer().IsActive());
    Tree()->SetSlidePointer(QPointF(40, 10));
    // Runs one tick by hand instead of waiting. The pointer 10 pixels below the top edge scrolls
    // up by 30, from 200 to 170; 5 pixels above the bottom edge scrolls down by 30, back to 200.
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 170);
    Tree()->SetSlidePointer(QPointF(40, Tree()->viewport()->height() - 5));
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 200);
    Tree()->SetSlidePointer(QPointF(40, -10)); // outside: nothing
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 200);
    // A move of the mouse over the tree ends it.
    Mouse(QEvent::MouseMove, QPoint(40, 40), Qt::NoButton);
    EXPECT_FALSE(Tree()->ContentSlideTimer().IsActive());
}

} // namespace
