/*
 * Checks what the project tree shows and how it answers clicks, keys and calls, apart from
 * dragging: titles, icons, renaming, selection, page history, clipboard and locks. A test opens a
 * project through the fixture, finds rows by title, acts on them and reads the state back from the
 * rows, the document or the recorded page events. Where a test changes status, deletion or locks
 * on nodes directly, it calls LoadProject before looking at the rows. Waiting is avoided: a manual
 * clock supplies the time between clicks, and timers are fired by hand.
 */
#include "TreeFixture.h"
#include "TestSupport.h"
#include <QPixmap>

#include "ManualUiClock.h"
#include "ScopedMessageTexts.h"

#include <controls/UPromptWindows.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QLineEdit>
#include <QScrollBar>

namespace {

using zvtest::TreeFixture;

// At namespace scope, so that lambdas without a capture can call it and add their own changes to
// the standard project.
const auto Standard = zvtest::StandardProject;

using TManualClock = zvtest::TManualUiClock;

// Adds rename handlers that record instead of renaming. A committed title therefore shows up in
// Renamed, while the node and its row keep the old one.
class TreeViewTest : public TreeFixture
{
protected:
    /** Lets every item of the tree be renamed, recording the titles committed. */
    void AllowRename()
    {
        // Walks the rows that exist at the time of the call, so it has to run after Open; a row
        // made later has no such handlers. The handlers already set on the rows are replaced.
        std::function<void(TZorvTreeViewItem *)> hook = [&](TZorvTreeViewItem *I) {
            I->OnItemBeforeRename = [](TZorvTreeViewItem *, bool &Can) { Can = true; };
            // Captures this and not the local hook, because the handler is called long after
            // AllowRename has returned.
            I->OnItemRename = [this](TZorvTreeViewItem *S, const QString &T) {
                Renamed << (S->DataSource()->Title() + QLatin1String("->") + T);
            };
            for (int i = 0; i < I->childCount(); ++i)
                hook(I->ChildItem(i));
        };
        hook(Tree()->TopItem(0));
    }
    // One entry for each commit, as "old->new", for example "a2->New". Tests that run several
    // cases clear it before each.
    QStringList Renamed;
};

TEST_F(TreeViewTest, ModuleTitlesCountThePagesBelowThem)
{
    Open(Standard);
    // Pages a1, a2 and b1. The nested module B is not counted itself, only the page in it.
    EXPECT_EQ(Item("A")->text(0), QStringLiteral("A (3)"));
    EXPECT_EQ(Item("B")->text(0), QStringLiteral("B (1)"));
    // A module without pages shows no "(0)".
    EXPECT_EQ(Item("E")->text(0), QStringLiteral("E"));
    EXPECT_EQ(Item("a1")->text(0), QStringLiteral("a1"));
    EXPECT_EQ(Item("C")->text(0), QStringLiteral("C (1)"));
    // The six pages of the whole project: P1, a1, a2, b1, P2 and c1. Only the ending is compared,
    // as the main module's own title is not set by the test.
    EXPECT_TRUE(Tree()->TopItem(0)->text(0).endsWith(QStringLiteral(" (6)")));

    // A team project hides a deleted page and leaves it out of the count.
    CurrentProjectType = ptTeamProject;
    Node("a1")->SetIsDeleted(true);
    Tree()->LoadProject();
    EXPECT_EQ(Item("A")->text(0), QStringLiteral("A (2)"));
    // The row stays in the tree and is merely hidden, so it can still be found by its node.
    EXPECT_TRUE(Item("a1")->isHidden());
}

TEST_F(TreeViewTest, IconsFollowStatusExpansionAndTheOpenPage)
{
    Open([](TZorvDocument *D) {
        Standard(D);
        // The default page exists before the shape is applied, so it is the first child. This
        // status is set before saving and has to survive the file, while B's green below is set on
        // the loaded document.
        D->GetMainModule()->AllNodeItems()[0]->SetPageStatus(psBlue); // P1
    });
    Node("B")->SetPageStatus(psGreen);
    Tree()->LoadProject();
    EXPECT_EQ(Tree()->TopItem(0)->IconType(), titMainModule);
    // P1 is the open page after loading.
    EXPECT_EQ(Item("P1")->IconType(), titBlueSelected);
    EXPECT_TRUE(Item("P1")->IsBoldStatus());
    EXPECT_EQ(Item("B")->IconType(), titFolderGreenOpen);
    // Collapsing changes the icon at once, without another LoadProject.
    Item("B")->setExpanded(false);
    EXPECT_EQ(Item("B")->IconType(), titFolderGreen);
    // Opening a1 must touch two rows: P1 loses the selected icon and the bold title but keeps its
    // blue, and a1 gets the selected form of its white icon.
    Tree()->OpenPage(Page("a1"));
    EXPECT_EQ(Item("P1")->IconType(), titBlue);
    EXPECT_EQ(Item("a1")->IconType(), titWhiteSelected);
    EXPECT_FALSE(Item("P1")->IsBoldStatus());
}

TEST_F(TreeViewTest, RenameNeedsTheOwnersConsentAndANonEmptyTitle)
{
    Open(Standard);
    TZorvTreeViewItem *a2 = Item("a2");
    a2->OnItemBeforeRename = nullptr; // the program's tree sets one on every row
    a2->OnItemRename = nullptr;
    a2->SetIsEditStatus(true); // no handler: nothing
    EXPECT_FALSE(a2->IsEditStatus());
    EXPECT_FALSE(Tree()->RenameEditor()->isVisible());

    AllowRename();
    struct TCase
    {
        const char *Name;
        QString Text;
        Qt::Key Key;
        QStringList Renamed;
    };
    // The three cases share one row. Each can expect the box to start with "a2" because the
    // recording handler never applies the new title.
    const QList<TCase> cases = {
        {"Escape keeps the title", QStringLiteral("X"), Qt::Key_Escape, {}},
        {"an empty title renames nothing", QString(), Qt::Key_Return, {}},
        {"Enter commits", QStringLiteral("New"), Qt::Key_Return, {QStringLiteral("a2->New")}},
    };
    for (const TCase &c : cases) {
        Renamed.clear();
        a2->SetIsEditStatus(true);
        QLineEdit *edit = Tree()->RenameEditor();
        ASSERT_TRUE(edit->isVisible()) << c.Name;
        EXPECT_EQ(edit->text(), QStringLiteral("a2")) << c.Name;
        edit->setText(c.Text);
        QTest::keyClick(edit, c.Key);
        EXPECT_FALSE(edit->isVisible()) << c.Name;
        EXPECT_EQ(Renamed, c.Renamed) << c.Name;
        // Holds after Enter as well: the tree hands the text to OnItemRename and does not write it
        // into the row itself.
        EXPECT_EQ(a2->text(0), QStringLiteral("a2")) << c.Name;
    }
}

TEST_F(TreeViewTest, ARenameCommittedWhileScrolledOutOfViewIsApplied)
{
    Open([](TZorvDocument *D) {
        for (int i = 0; i < 60; ++i)
            D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
    });
    AllowRename();
    TZorvTreeViewItem *p1 = Item("P1");
    p1->SetIsEditStatus(true);
    Tree()->RenameEditor()->setText(QStringLiteral("Far"));
    Tree()->scrollToItem(Item("N59"));
    // Makes sure the scroll really took the row out of view; otherwise the commit below would
    // prove nothing.
    ASSERT_FALSE(Tree()->IsItemInVisualArea(p1));
    // Ending the edit state from code commits the text, unlike Escape, which drops it.
    p1->SetIsEditStatus(false);
    EXPECT_EQ(Renamed, QStringList{QStringLiteral("P1->Far")});
}

TEST_F(TreeViewTest, TheRenameBoxStaysOnItsRowWhateverMovesTheRows)
{
    Open([](TZorvDocument *D) {
        TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("M"));
        D->AddPage(m, QStringLiteral("m1"));
        D->AddPage(m, QStringLiteral("m2"));
        for (int i = 0; i < 40; ++i)
            D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
    });
    AllowRename();
    ASSERT_NE(Item("M"), nullptr);
    // The shape leaves M collapsed. It must be open here so that closing it in a case below moves
    // the rows under it.
    Tree()->expandItem(Item("M"));
    Tree()->show();
    // Small enough that more than 40 rows do not fit, which gives the scrolling case something to
    // scroll.
    Tree()->resize(220, 300);
    QCoreApplication::processEvents();
    TZorvTreeViewItem *row = Item("N8");
    ASSERT_NE(row, nullptr);
    row->SetIsEditStatus(true);
    QLineEdit *edit = Tree()->RenameEditor();
    ASSERT_TRUE(edit->isVisible());
    // Events are processed first, so that a delayed layout has moved both row and box. The box is
    // one pixel inside the row at top and bottom: for a row from 100 to 123 it must span 101 to
    // 122.
    auto onItsRow = [&] {
        QCoreApplication::processEvents();
        const QRect r = Tree()->visualItemRect(row);
        return edit->geometry().top() == r.top() + 1 && edit->geometry().bottom() == r.bottom() - 1;
    };
    ASSERT_TRUE(onItsRow());
    struct TCase
    {
        const char *Name;
        std::function<void()> Move;
    };
    // The cases run in this order on one open box, each starting from the layout the previous one
    // left. M is closed and then opened again, so the page Z added last appears above N8 and
    // pushes it down.
    const TCase cases[] = {
        {"scrolled", [&] { Tree()->verticalScrollBar()->setValue(Tree()->verticalScrollBar()->value() + 37); }},
        {"a module above closed", [&] { Tree()->collapseItem(Item("M")); }},
        {"a module above opened", [&] { Tree()->expandItem(Item("M")); }},
        {"the tree made narrower and shorter", [&] { Tree()->resize(180, 240); }},
        {"a page made above",
         [&] { Doc()->AddPage(dynamic_cast<TZorvModule *>(Item("M")->DataSource()), QStringLiteral("Z")); }},
    };
    for (const TCase &c : cases) {
        c.Move();
        EXPECT_TRUE(onItsRow()) << c.Name;
    }
    // Pictures for looking at, with no check on them. The pixmap grows with the ratio, so 180 by
    // 240 becomes 360 by 480 pixels at ratio 2 and still shows the whole tree.
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap p(Tree()->size() * ratio);
        p.setDevicePixelRatio(ratio);
        Tree()->render(&p);
        zvtest::SaveShot(p, QStringLiteral("tree-rename-box-%1.png").arg(int(ratio * 100)));
    }
    QTest::keyClick(edit, Qt::Key_Escape);
}

TEST_F(TreeViewTest, ASlowSecondClickRenamesUnlessAThirdFollows)
{
    Open(Standard);
    AllowRename();
    Tree()->SetIsUseRepeatClickRename(true);
    // Time between clicks is what the test adds to Now, so the gaps are exact however slowly the
    // test runs.
    TManualClock clock;
    struct TCase
    {
        const char *Name;
        qint64 Gap;
        bool ThirdClick;
        bool TimerRuns;
        bool Renames;
    };
    // The gap decides: 300 ms is too short and 7 s too long to count as a slow second click, while
    // 1 s starts the timer. The third click comes 100 ms after the second and stops the timer
    // again.
    const QList<TCase> cases = {
        {"300 ms apart: a double click, no rename", 300, false, false, false},
        {"1 s apart: rename 400 ms later", 1000, false, true, true},
        {"a third click cancels", 1000, true, false, false},
        {"7 s apart: nothing", 7000, false, false, false},
    };
    TZorvTreeViewItem *a1 = Item("a1");
    for (const TCase &c : cases) {
        // A different row in between forgets the earlier clicks.
        Click(Item("P2"));
        // Longer than the longest gap among the cases, so clicks of the previous case cannot pair
        // with those that follow.
        clock.Now += 10000;
        Click(a1);
        clock.Now += c.Gap;
        Click(a1);
        if (c.ThirdClick) {
            clock.Now += 100;
            Click(a1);
        }
        EXPECT_EQ(Tree()->SlowDoubleClickTimer().IsActive(), c.TimerRuns) << c.Name;
        // Stands in for the 400 ms running out. It is fired only when active, so the cases without
        // a timer show that no rename came from the clicks themselves.
        if (Tree()->SlowDoubleClickTimer().IsActive())
            Tree()->SlowDoubleClickTimer().Fire();
        EXPECT_EQ(a1->IsEditStatus(), c.Renames) << c.Name;
        // Closes the box, or the next case would begin with a1 still being edited.
        if (a1->IsEditStatus())
            QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Escape);
    }
}

TEST_F(TreeViewTest, ASlowSecondClicksRenameWaitsForNothingElseToHappen)
{
    Open(Standard);
    AllowRename();
    Tree()->SetIsUseRepeatClickRename(true);
    QWidget *window = Tree()->window();
    window->show();
    // The last case depends on the tree losing the focus, so its window has to be the active one
    // to begin with.
    QApplication::setActiveWindow(window);
    TManualClock clock;
    TZorvTreeViewItem *a1 = Item("a1");
    TZorvTreeViewItem *p2 = Item("P2");
    struct TCase
    {
        const char *Name;
        std::function<void()> Meanwhile;
    };
    // Each entry happens between the second click and the end of the wait, and each must call off
    // the pending rename. In the second case the row has already been renamed, so a box opening
    // again would be a second one.
    const QList<TCase> cases = {
        {"a click on another row", [&] { Click(p2); }},
        {"the row renamed by F2 and Enter",
         [&] {
             a1->SetIsEditStatus(true);
             QTest::keyClicks(Tree()->RenameEditor(), QStringLiteral("x"));
             QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Return);
         }},
        {"a key in the tree", [&] { QTest::keyClick(Tree(), Qt::Key_Down); }},
        {"the focus gone elsewhere", [&] {
             QLineEdit elsewhere;
             elsewhere.show();
             QApplication::setActiveWindow(&elsewhere);
             elsewhere.setFocus();
             // The tree's window is active again before the wait ends, so the case also shows that
             // coming back does not revive the rename.
             QApplication::setActiveWindow(window);
         }},
    };
    for (const TCase &c : cases) {
        Click(Item("c1"));
        clock.Now += 10000;
        Click(a1);
        clock.Now += 1000;
        Click(a1);
        // Without a running timer the checks below would pass for the wrong reason.
        ASSERT_TRUE(Tree()->SlowDoubleClickTimer().IsActive()) << c.Name;
        Renamed.clear();
        c.Meanwhile();
        // The wait ends now, however long what came between took.
        if (Tree()->SlowDoubleClickTimer().IsActive())
            Tree()->SlowDoubleClickTimer().Fire();
        EXPECT_EQ(Tree()->EditItem(), nullptr) << c.Name << ": a rename box opened";
        EXPECT_FALSE(Tree()->RenameEditor()->isVisible()) << c.Name;
        EXPECT_FALSE(Tree()->SlowDoubleClickTimer().IsActive()) << c.Name;
        // Reached with a box open only when a check above has failed; it keeps that failure from
        // spreading to the next case.
        if (Tree()->EditItem())
            QTest::keyClick(Tree()->RenameEditor(), Qt::Key_Escape);
    }
}

TEST_F(TreeViewTest, SameParentModeRefusesAnItemOfAnotherModule)
{
    Open(Standard);
    Tree()->SetMultiSelect(true);
    ASSERT_EQ(Tree()->MultiSelectionMode(), MtSameParent);
    // Opening the project can leave a row selected, and the first Ctrl click would then be judged
    // against that row's parent.
    Tree()->ClearSelection();
    Click(Item("a1"), Qt::ControlModifier); // an empty selection takes any item
    // P2 lies under the main module and a1 under A, so the click is refused and the selection
    // stays as it was.
    Click(Item("P2"), Qt::ControlModifier);
    EXPECT_EQ(Tree()->MultiSelected(), QList<TZorvTreeViewItem *>{Item("a1")});
    Click(Item("a2"), Qt::ControlModifier);
    EXPECT_EQ(Tree()->MultiSelected(), (QList<TZorvTreeViewItem *>{Item("a1"), Item("a2")}));
    EXPECT_EQ(Tree()->MultiSelection(), stPage);
    // B is a child of A like a1 and a2, so it is accepted; with a module among the pages the kind
    // changes from stPage to stMixed.
    Click(Item("B"), Qt::ControlModifier);
    EXPECT_EQ(Tree()->MultiSelection(), stMixed);
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndEnterOpensPagesOnly)
{
    Open(Standard);
    QWidget *t = Tree();
    Tree()->ClearSelection();
    QTest::keyClick(t, Qt::Key_Up); // nothing selected: nothing
    EXPECT_EQ(Tree()->Selected(), nullptr);
    QTest::keyClick(t, Qt::Key_Home);
    EXPECT_EQ(Tree()->Selected(), Tree()->TopItem(0));
    QTest::keyClick(t, Qt::Key_Up); // the first item: nothing
    EXPECT_EQ(Tree()->Selected(), Tree()->TopItem(0));
    QTest::keyClick(t, Qt::Key_Down);
    EXPECT_EQ(Tree()->Selected(), Item("P1"));
    QTest::keyClick(t, Qt::Key_End);
    EXPECT_EQ(Tree()->Selected(), Item("E"));
    // Forgets the pages reported so far, so that the comparisons below see what Enter opens and
    // nothing else.
    Events.Opened.clear();
    QTest::keyClick(t, Qt::Key_Return); // a module opens nothing
    EXPECT_TRUE(Events.Opened.isEmpty());
    // Moves from E to C and not to c1: the keys follow the rows on screen, and C is collapsed.
    QTest::keyClick(t, Qt::Key_Up); // the collapsed C: its page is not shown
    EXPECT_EQ(Tree()->Selected(), Item("C"));
    QTest::keyClick(t, Qt::Key_Up);
    EXPECT_EQ(Tree()->Selected(), Item("P2"));
    QTest::keyClick(t, Qt::Key_Return);
    EXPECT_EQ(Events.Opened, QStringList{"P2"});
    QTest::keyClick(t, Qt::Key_Return); // the open page: nothing more
    EXPECT_EQ(Events.Opened, QStringList{"P2"});

    // End on a tree whose last item is hidden selects the last visible one.
    CurrentProjectType = ptTeamProject;
    // With E hidden the last row in view is C, since c1 lies inside the collapsed module.
    Node("E")->SetIsDeleted(true);
    Tree()->LoadProject();
    QTest::keyClick(t, Qt::Key_End);
    EXPECT_EQ(Tree()->Selected(), Item("C"));
}

TEST_F(TreeViewTest, OpeningAnotherPagePushesTheLeftOneOntoTheHistory)
{
    Open(Standard);
    ASSERT_EQ(Tree()->OpenItem(), Item("P1"));
    Tree()->OpenPage(Page("a2"));
    // The history holds IDs, not titles, and takes the page being left, not the one being opened.
    EXPECT_EQ(Tree()->PageNavigation().PreviousPages(), QStringList{Node("P1")->ID()});
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("a2"));
    // Freeing the open item pushes nothing.
    delete Item("a2");
    EXPECT_EQ(Tree()->OpenItem(), nullptr);
    EXPECT_EQ(Tree()->PageNavigation().PreviousPages(), QStringList{Node("P1")->ID()});
}

TEST_F(TreeViewTest, TheLastChildLeavingCollapsesItsModule)
{
    Open(Standard);
    TZorvTreeViewItem *b = Item("B");
    ASSERT_TRUE(b->isExpanded());
    // TakeChildItem hands the row over to the caller, who has to delete it. B is left without
    // children, and that alone collapses it and changes its icon to the closed one.
    delete b->TakeChildItem(Item("b1"));
    EXPECT_FALSE(b->isExpanded());
    EXPECT_EQ(b->IconType(), titFolderWhite);
}

TEST_F(TreeViewTest, CutItemsAreDrawnAtHalfOpacityUntilTheClipboardClears)
{
    Open(Standard);
    // The list belongs to the tree, so the rows are added to it in place. They count as cut once
    // the type is CtCut, and ClearClipboard both empties the list and takes the mark away.
    Tree()->ClipboardList() << Item("a1") << Item("a2");
    Tree()->SetClipboardType(CtCut);
    EXPECT_TRUE(Item("a1")->IsCutStatus());
    Tree()->ClearClipboard();
    EXPECT_FALSE(Item("a1")->IsCutStatus());
    EXPECT_TRUE(Tree()->ClipboardList().isEmpty());
}

TEST_F(TreeViewTest, LockIconsAndPlainTextHintsInATeamProject)
{
    zvtest::TTestAccount me;
    RegisterAccountAccess(&me);
    // The %s receives the name of the user who holds the lock.
    TScopedMessageTexts texts({{msgEnterpriseProjectTreeClickToLockByLocked, QStringLiteral("%s is editing.")}});
    Open(Standard);
    CurrentProjectType = ptTeamProject;
    // Synchronised once: the tree stamps no lock of its own.
    Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
    TEnterprisePageLockInfo mine;
    mine.UserID = 7;
    Node("a1")->SetLockEidtorInfo(mine);
    TEnterprisePageLockInfo other;
    other.UserID = 9;
    // A name with markup in it: the hint must show the tags as typed, not as bold text.
    other.UserName = QStringLiteral("<b>Eve</b>");
    Node("a2")->SetLockEidtorInfo(other);
    Tree()->LoadProject();
    // The main module's row has no lock icon, even in a team project.
    EXPECT_FALSE(Tree()->TopItem(0)->IsLockVisible());
    // No lock was set on P1, so its icon offers to take one and the hint is the message for that.
    EXPECT_EQ(Item("P1")->LockType(), ltUnlock);
    EXPECT_EQ(Item("P1")->LockHint(), MessageTable[msgEnterpriseProjectTreeClickToLock]);
    EXPECT_EQ(Item("a1")->LockType(), ltLockMine);
    EXPECT_EQ(Item("a2")->LockType(), ltLockOthers);
    EXPECT_EQ(Item("a2")->LockHint(), QStringLiteral("<b>Eve</b> is editing."));
    // A press on the icon runs its handler and selects nothing.
    QList<TZorvTreeViewItem *> clicked;
    // Replaces the row's handler with one that records, so the press is seen without a lock being
    // asked for.
    Item("a2")->OnLockImageClick = [&](TZorvTreeViewItem *I) { clicked << I; };
    Tree()->ClearSelection();
    // The selection is emptied just before, so a press that also selected the row would show up as
    // a non-null Selected.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Tree()->LockRectOf(Item("a2")).center().toPoint());
    EXPECT_EQ(clicked, QList<TZorvTreeViewItem *>{Item("a2")});
    EXPECT_EQ(Tree()->Selected(), nullptr);
    CurrentProjectType = ptPersonalProject;
}

TEST_F(TreeViewTest, ATeamProjectNotYetSynchronisedMarksEveryPageAsLockedByMe)
{
    zvtest::TTestAccount me;
    RegisterAccountAccess(&me);
    Open(Standard);
    CurrentProjectType = ptTeamProject;
    // The stamping depends on an empty SyncID, which a project made by the fixture has.
    ASSERT_TRUE(Doc()->EnterpriseParams().SyncID.isEmpty());
    TEnterprisePageLockInfo other;
    other.UserID = 9;
    // Another user's lock on a2, to show that before the first synchronisation LoadProject
    // overwrites it with the signed-in user's 7.
    Node("a2")->SetLockEidtorInfo(other);
    Tree()->LoadProject();
    for (const char *title : {"P1", "A", "a1", "a2", "b1", "E"}) {
        // Names the title in a failure message, as the three checks are the same for each node.
        SCOPED_TRACE(title);
        EXPECT_EQ(Node(title)->LockEidtorInfo().UserID, 7);
        EXPECT_TRUE(Node(title)->IsLockedEditor());
        EXPECT_EQ(Item(title)->LockType(), ltLockMine);
    }
    // Once synchronised the locks are the server's: none is stamped.
    Doc()->EnterpriseParams().SyncID = QStringLiteral("S1");
    // Has to be set again, because the first LoadProject replaced it with the user's own lock.
    Node("a2")->SetLockEidtorInfo(other);
    Tree()->LoadProject();
    EXPECT_EQ(Node("a2")->LockEidtorInfo().UserID, 9);
    EXPECT_EQ(Item("a2")->LockType(), ltLockOthers);
    CurrentProjectType = ptPersonalProject;
}

TEST_F(TreeViewTest, ShiftWithUpAndDownGrowsAndShrinksTheRange)
{
    Open([](TZorvDocument *D) {
        TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("M"));
        for (int i = 1; i <= 5; ++i)
            D->AddPage(m, QStringLiteral("m%1").arg(i));
        m->SetIsExpanded(true);
    });
    Tree()->SetMultiSelect(true);
    QWidget *t = Tree();
    auto selected = [&] {
        QStringList r;
        for (TZorvTreeViewItem *i : Tree()->MultiSelected())
            r << i->DataSource()->Title();
        // Sorted, so that the comparison does not depend on the order in which the rows joined the
        // selection.
        r.sort();
        return r;
    };
    // Makes m3 the fixed end of the range. The steps below move the other end, and the selection
    // is what lies between the two.
    Click(Item("m3"));
    ASSERT_EQ(selected(), QStringList{"m3"});
    // Selected is the moving end, so it differs from m3 as soon as the range has more than one
    // row.
    struct TStep { Qt::Key Key; QStringList Expected; TZorvTreeViewItem *Selected; };
    // The steps build on each other. After two steps down the range is m3 to m5, two steps up
    // bring it back to m3, and further steps up extend it on the other side to m1. At either end
    // of the module a further step changes nothing.
    const QList<TStep> steps{
        {Qt::Key_Down, {"m3", "m4"}, Item("m4")},       // grows down
        {Qt::Key_Down, {"m3", "m4", "m5"}, Item("m5")},
        {Qt::Key_Down, {"m3", "m4", "m5"}, Item("m5")}, // the end of the module: nothing
        {Qt::Key_Up, {"m3", "m4"}, Item("m4")},         // shrinks back towards the start
        {Qt::Key_Up, {"m3"}, Item("m3")},
        {Qt::Key_Up, {"m2", "m3"}, Item("m2")},         // and grows past it upwards
        {Qt::Key_Up, {"m1", "m2", "m3"}, Item("m1")},
        {Qt::Key_Up, {"m1", "m2", "m3"}, Item("m1")},   // M is of another parent: refused
        {Qt::Key_Down, {"m2", "m3"}, Item("m2")},       // shrinks from the top
    };
    for (const TStep &s : steps) {
        QTest::keyClick(t, s.Key, Qt::ShiftModifier);
        EXPECT_EQ(selected(), s.Expected);
        EXPECT_EQ(Tree()->Selected(), s.Selected);
    }
    // Up without Shift leaves the range: one item again.
    QTest::keyClick(t, Qt::Key_Up);
    EXPECT_EQ(selected(), QStringList{"m1"});
}

TEST_F(TreeViewTest, VisibleAreaTellsWhereARowLies)
{
    Open([](TZorvDocument *D) {
        for (int i = 0; i < 60; ++i)
            D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
    });
    // Centred among about sixty rows, so that the first row is out of view above and the last one
    // below.
    Tree()->scrollToItem(Item("N30"), QAbstractItemView::PositionAtCenter);
    EXPECT_EQ(Tree()->IsItemInVisualAreaDetail(Item("N30")), amContain);
    EXPECT_EQ(Tree()->IsItemInVisualAreaDetail(Item("P1")), amUpOver);
    EXPECT_EQ(Tree()->IsItemInVisualAreaDetail(Item("N59")), amDownOver);
    EXPECT_FALSE(Tree()->IsItemInVisualArea(Item("N59")));
    // The link drag asks by node.
    EXPECT_EQ(Tree()->ItemInVisualArea(Node("N30")), amContain);
    // The centre of the row's rectangle is in viewport coordinates, which is what NodeAt is given
    // here.
    EXPECT_EQ(Tree()->NodeAt(QPointF(Tree()->visualItemRect(Item("N30")).center())), Node("N30"));
    EXPECT_EQ(Tree()->ParentItem(Node("N30")), Doc()->GetMainModule());
}

TEST_F(TreeViewTest, HelperOperations)
{
    Open(Standard);
    // Pictures: one per key.
    EXPECT_THROW(Tree()->AddIconBitmap(titWhite, QImage(4, 4, QImage::Format_ARGB32)), EZvException);
    EXPECT_FALSE(Tree()->GetIconBitmap(titBlue).isNull());
    // Sorting by sibling index, both ways.
    QList<TZorvTreeViewItem *> list{Item("B"), Item("a1"), Item("a2")};
    TZorvTreeView::SortItemsByIndex(list, true);
    EXPECT_EQ(list, (QList<TZorvTreeViewItem *>{Item("a1"), Item("a2"), Item("B")}));
    TZorvTreeView::SortItemsByIndex(list, false);
    EXPECT_EQ(list, (QList<TZorvTreeViewItem *>{Item("B"), Item("a2"), Item("a1")}));
    // SelectItems makes exactly these the selection, the first the selected item.
    Tree()->SelectItems({Item("a2"), Item("a1")});
    EXPECT_EQ(Tree()->Selected(), Item("a2"));
    EXPECT_EQ(Tree()->MultiSelected().size(), 2);
    // Putting the selection back under a parent at given places (undo of a failed move).
    Tree()->RestoreMultiSelected(Item("B"), {0, 1});
    EXPECT_EQ(ItemChildren(Item("B")), (QStringList{"a2", "a1", "b1"}));
    // A node that is neither page nor module cannot be shown.
    auto *stray = new TZorvTreeViewItem(Tree());
    EXPECT_THROW(stray->SetDataSource(Doc()->GetMasterModule()), EZvException);
    delete stray;
}

TEST_F(TreeViewTest, TheTreeLooksAsDrawn)
{
    Open([](TZorvDocument *D) {
        Standard(D);
        D->GetMainModule()->AllNodeItems()[0]->SetPageStatus(psRed);
    });
    // Together with the red P1 and the cut P2, this makes one picture cover several ways of
    // drawing a row.
    Item("a2")->SetIsModified(true);
    Tree()->ClipboardList() << Item("P2");
    Tree()->SetClipboardType(CtCut);
    // Grabbing paints the viewport into an image, so the row drawing runs even when the picture is
    // not saved.
    const QImage shot = Tree()->viewport()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Saves the picture for a look by eye when the variable names a file; the test itself does not
    // need it.
    if (qEnvironmentVariableIsSet("ZV_TREE_SHOT"))
        shot.save(qEnvironmentVariable("ZV_TREE_SHOT"));
    // The dashed line from the main folder to an unselected child: some pixels of
    // the line colour left of its icon.
    const QRect r = Tree()->visualItemRect(Item("P2"));
    int dark = 0;
    for (int x = r.left() - Tree()->indentation() - 10; x < r.left(); ++x)
        dark += qGray(shot.pixel(x, r.top() + r.height() / 2)) < 200 ? 1 : 0;
    EXPECT_GT(dark, 2);
}

} // namespace
