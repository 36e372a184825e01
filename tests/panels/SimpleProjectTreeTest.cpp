/*
 * Checks how the project tree opens, remembers, counts and reorders pages. Every test first calls
 * Open, which gives it a tree over a project, then drives the tree by calls or clicks. Results are
 * read from three places: the titles recorded in Events.Opened, the tree's own rows, and the
 * document nodes behind them. Row order and expansion live in both the tree and the nodes, and
 * UpdatePageItemIndex carries them from the tree to the nodes. Some tests also change state
 * outside the tree, namely the LastOpenPages option list and CurrentProjectType.
 */
#include "TreeFixture.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvPageDocument_new.h>

namespace {

using zvtest::TreeFixture;

const auto Standard = zvtest::StandardProject;

using SimpleProjectTreeTest = TreeFixture;

TEST_F(SimpleProjectTreeTest, TheProgramsTreeIsTheManagersDisplayAndOpensTheFirstPage)
{
    Open(Standard);
    EXPECT_EQ(Tree()->parent(), &Host);
    EXPECT_EQ(Tree()->GetControl(), Tree());
    EXPECT_EQ(Events.Opened, QStringList{"P1"});
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P1"));
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(SimpleProjectTreeTest, TheLastOpenedPageOpensAgainUnlessItIsGone)
{
    Open(Standard);
    Tree()->OpenPage(Page("b1"));
    Tree()->UpdateLastOpenPage();
    const QList<TProjectLastOpenPageBean> &list = GetAppOption()->Project()->LastOpenPages;
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.last().PageID, Node("b1")->ID());
    // Both modules around b1 are collapsed in the document first, so the expanded rows checked
    // below can only come from reopening b1.
    Node("A")->SetIsExpanded(false);
    Node("B")->SetIsExpanded(false);
    Events.Opened.clear();
    Tree()->LoadProject();
    EXPECT_EQ(Events.Opened, QStringList{"b1"});
    // Opened inside collapsed modules: both are expanded again.
    EXPECT_TRUE(Item("A")->isExpanded());
    EXPECT_TRUE(Item("B")->isExpanded());

    // With the remembered page removed, its ID no longer finds a node and loading falls back to
    // the first page, P1.
    Node("B")->RemoveNode(Node("b1"), true, false);
    Events.Opened.clear();
    Tree()->LoadProject();
    EXPECT_EQ(Events.Opened, QStringList{"P1"});
}

TEST_F(SimpleProjectTreeTest, AProjectWithoutPagesAsksForASpecialPage)
{
    Open(nullptr, false);
    // The program's (editing) tree makes the page and opens it.
    ASSERT_EQ(Doc()->GetAllPageCount(), 1);
    EXPECT_EQ(Tree()->AskedActions(), QList<TProjectAction>{paCreateSpecialPage});
    EXPECT_EQ(Events.Opened, QStringList{Doc()->GetFirstPage()->Title()});
    // The navigating tree alone only asks.
    Doc()->GetMainModule()->RemoveNode(Doc()->GetFirstPage(), true, false);
    Events.Opened.clear();
    // A second tree over the same manager, without the editing tree's page creation: the request
    // is recorded, the top row is selected and no page opens.
    TZorvSimpleProjectTree simple(nullptr, PM.get());
    simple.LoadProject();
    EXPECT_EQ(simple.AskedActions(), QList<TProjectAction>{paCreateSpecialPage});
    EXPECT_EQ(simple.Selected(), simple.TopItem(0));
    EXPECT_TRUE(Events.Opened.isEmpty());
}

TEST_F(SimpleProjectTreeTest, TwentyProjectsAreRememberedMatchedWithoutCaseOrBlanks)
{
    Open(Standard);
    QList<TProjectLastOpenPageBean> &list = GetAppOption()->Project()->LastOpenPages;
    list.clear();
    // Fills the list to its limit of 20 with foreign projects. Recording this project would make
    // 21, so the oldest entry, other-0, drops out and other-1 becomes the first.
    for (int i = 0; i < 20; ++i) {
        TProjectLastOpenPageBean e;
        e.ProjectID = QStringLiteral("other-%1").arg(i);
        e.PageID = QStringLiteral("x");
        list << e;
    }
    Tree()->UpdateLastOpenPage();
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.first().ProjectID, QStringLiteral("other-1"));
    EXPECT_EQ(list.last().ProjectID, PM->ID());

    // Recorded again under a differently written ID: moved to the end, not doubled.
    list.last().ProjectID = QStringLiteral("  ") + PM->ID().toUpper() + QStringLiteral(" ");
    // Moves this project's entry to the front, so finding it last again shows that it was moved
    // and not merely updated in place.
    list.move(19, 0);
    Tree()->OpenPage(Page("a2"));
    Tree()->UpdateLastOpenPage();
    ASSERT_EQ(list.size(), 20);
    int mine = 0;
    for (const TProjectLastOpenPageBean &e : list)
        mine += e.ProjectID.trimmed().toLower() == PM->ID().toLower() ? 1 : 0;
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(list.last().PageID, Node("a2")->ID());
}

TEST_F(SimpleProjectTreeTest, BigPagesShowTheWaitNoticeWhileTheyOpen)
{
    Open(Standard);
    // The limit is exclusive: 200 components open without the notice, 201 open with it.
    for (int count : {200, 201}) {
        Page("a1")->PageDocument()->SetComponentCount(count);
        bool shown = false;
        // The notice has to be sampled inside the event, since it is gone again once OpenPage
        // returns. P2 raises events too, but a1 opens last and its value is the one that stays.
        Events.OnEvent = [&](TZorvPage *, TPageChangeMode AMode) {
            if (AMode == PmNone)
                shown = TPopInfo::Current() != nullptr;
        };
        // On the second pass a1 is already the open page, so another page is opened in between to
        // make a1 really open again.
        Tree()->OpenPage(Page("P2"));
        Tree()->OpenPage(Page("a1"));
        EXPECT_EQ(shown, count == 201) << count;
        EXPECT_EQ(TPopInfo::Current(), nullptr);
    }
    // The handler refers to a local of the loop body, so it must not outlive the loop.
    Events.OnEvent = nullptr;
}

TEST_F(SimpleProjectTreeTest, ReadOnlyStatusIsFinal)
{
    Open(Standard);
    Tree()->SetProjectStatus(TProjectStatus::psReadonly);
    Tree()->SetProjectStatus(TProjectStatus::psOpening);
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psReadonly);
    Tree()->LoadProject();
    EXPECT_EQ(Tree()->GetProjectStatus(), TProjectStatus::psReadonly);
}

TEST_F(SimpleProjectTreeTest, SelectedPageCountsSkipDeletedBranches)
{
    Open(Standard);
    Tree()->SetSelected(Item("A"));
    EXPECT_EQ(Tree()->GetSelectedPageCount(), 3);
    EXPECT_EQ(Tree()->GetSelectedModuleWithoutChildCount(), 1);
    EXPECT_EQ(Tree()->GetSelectedPages(), QList<TZorvAbstractNode *>{Node("A")});
    // A holds a1, a2 and, through B, b1. Once B is flagged deleted in a team project, b1 is no
    // longer counted although B itself carries the flag, which leaves 2.
    CurrentProjectType = ptTeamProject;
    Node("B")->SetIsDeleted(true);
    EXPECT_EQ(Tree()->GetSelectedPageCount(), 2);
}

TEST_F(SimpleProjectTreeTest, AClickOpensPagesOrGoesToThePickersHandler)
{
    Open(Standard);
    Events.Opened.clear();
    Click(Item("A")); // a module opens nothing
    EXPECT_TRUE(Events.Opened.isEmpty());
    Click(Item("a2"));
    EXPECT_EQ(Events.Opened, QStringList{"a2"});
    EXPECT_EQ(Tree()->OpenItem(), Item("a2"));

    // With user control on, a click only reaches OnItemClick: the open item stays a2 and no page
    // is opened.
    QList<TZorvTreeViewItem *> picked;
    Tree()->SetIsUserControlClick(true);
    Tree()->OnItemClick = [&](TZorvTreeViewItem *I) { picked << I; };
    Click(Item("P2"));
    EXPECT_EQ(picked, QList<TZorvTreeViewItem *>{Item("P2")});
    EXPECT_EQ(Tree()->OpenItem(), Item("a2"));
    EXPECT_EQ(Events.Opened, QStringList{"a2"});

    // Suspended: clicks do nothing.
    Tree()->SetIsUserControlClick(false);
    // User control is switched off before this, otherwise the unchanged open item would not show
    // that suspension blocks the click.
    Tree()->SetProjectStatus(TProjectStatus::psSuspended);
    Click(Item("P1"));
    EXPECT_EQ(Tree()->OpenItem(), Item("a2"));
    Tree()->SetProjectStatus(TProjectStatus::psNormal);
}

TEST_F(SimpleProjectTreeTest, OpeningByIdIgnoresUnknownIds)
{
    Open(Standard);
    Tree()->OpenPage(QStringLiteral("no such page"));
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("P1"));
    Tree()->OpenPage(Node("b1")->ID());
    EXPECT_EQ(Tree()->GetCurrentOpenPage(), Page("b1"));
    Tree()->EnsurePageVisualArea(nullptr);
    EXPECT_TRUE(Tree()->IsItemInVisualArea(Item("b1")));
}

TEST_F(SimpleProjectTreeTest, APartlyBuiltTreeStillSavesEveryPage)
{
    Open(Standard);
    // The ID is kept as a string because the project is closed and reopened below, and the page is
    // then looked up afresh.
    const QString a1 = Node("a1")->ID();
    // The row of a1 is gone (a tree built in part); the order is written back and saved.
    delete Item("a1");
    // The remaining rows a2, B become B, a2. A node without a row is kept behind those that have
    // one, hence B, a2, a1.
    Item("A")->InsertChildItem(0, Item("a2")->ParentItem()->TakeChildItem(Item("B")));
    Tree()->UpdatePageItemIndex();
    EXPECT_EQ(Children(Node("A")), (QStringList{"B", "a2", "a1"}));
    Doc()->GetMainModule()->SetIsModified(true);
    ASSERT_TRUE(PM->Save());
    const QString file = PM->FileName();
    PM->CloseProject();
    ASSERT_TRUE(PM->OpenProject(&Host, nullptr, file, false));
    ASSERT_NE(Doc()->FindPageByID(a1), nullptr);
    EXPECT_EQ(Children(Node("A")), (QStringList{"B", "a2", "a1"}));
}

TEST_F(SimpleProjectTreeTest, EveryWriteBackFollowsWhatChangedSinceTheLastOne)
{
    Open(Standard);
    Tree()->UpdatePageItemIndex();
    ASSERT_TRUE(Node("A")->IsExpanded());
    // Nothing moved: a module collapsed in the tree is still written.
    Item("A")->setExpanded(false);
    Tree()->UpdatePageItemIndex();
    EXPECT_FALSE(Node("A")->IsExpanded());
    Item("A")->setExpanded(true);
    // Rows moved in the tree: the order follows.
    Item("A")->InsertChildItem(0, Item("A")->TakeChildItem(Item("a2")));
    Tree()->UpdatePageItemIndex();
    EXPECT_EQ(Children(Node("A")), (QStringList{"a2", "a1", "B"}));
    EXPECT_TRUE(Node("A")->IsExpanded());
    // The document's lists changed behind the tree: the tree's order is written again.
    Node("A")->SetChildOrder({Node("B"), Node("a1"), Node("a2")}, nullptr);
    Tree()->UpdatePageItemIndex();
    EXPECT_EQ(Children(Node("A")), (QStringList{"a2", "a1", "B"}));
    // A leaf flagged expanded by a document change is written collapsed.
    Node("B")->SetIsExpanded(false);
    Node("a1")->SetIsExpanded(true);
    // Adding a page changes the document again. The write-back then takes expansion from the rows:
    // B's row is still expanded, so its node becomes expanded again, while a1 has no children and
    // is reset.
    Doc()->AddPage(Node("E"), QStringLiteral("e1"));
    Tree()->UpdatePageItemIndex();
    EXPECT_FALSE(Node("a1")->IsExpanded());
    EXPECT_TRUE(Node("B")->IsExpanded());
}

} // namespace
