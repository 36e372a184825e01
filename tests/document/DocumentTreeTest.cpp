/*
 * Tests the document tree: a main module holding folders and pages, and a separate module holding
 * masters. Nodes are added, moved, removed and looked up, and the tests then compare child lists,
 * flags, change codes and the calls received by a recording listener. Much of the behaviour
 * depends on the project kind: while a TTeamScope is alive, removing a node with a sync version
 * only flags it as deleted, whereas elsewhere removal frees it. Tests therefore copy IDs before a
 * removal and use a QPointer where they need to know whether a node was freed.
 */
#include "TreeTestSupport.h"

#include <foundation/HalvikTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvValueForms.h>

#include <QPointer>
#include <gtest/gtest.h>

using namespace treetest;

namespace {

// One row of the title test: the titles already in the folder, the title being added, and the
// title the node should end up with.
struct TitleCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    QStringList existing;
    QString added;
    bool autoRename;
    bool existingDeletedInTeam;
    QString expected;
};

class UniqueTitles : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(UniqueTitles, AddNodeGivesTheExpectedTitle)
{
    const TitleCase &c = GetParam();
    // Declared before the document, so the team setting outlasts it when both are destroyed.
    std::unique_ptr<TTeamScope> team;
    if (c.existingDeletedInTeam)
        team = std::make_unique<TTeamScope>();
    TTestDocument doc;
    TZorvModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    for (const QString &t : c.existing) {
        TZorvPage *p = doc.AddPage(folder, t);
        ASSERT_EQ(p->Title(), t);
        if (c.existingDeletedInTeam) {
            // With a sync version in a team project, RemoveNode keeps the page and only flags it,
            // which is why p can still be read afterwards.
            p->SetSyncVersion(3);
            folder->RemoveNode(p, true, false);
            ASSERT_TRUE(p->IsDeleted());
        }
    }
    // Built by hand instead of through AddPage, so that the row decides whether AddNode may change
    // the title.
    auto *node = new TZorvPage(folder, NewGuidString());
    node->SetTitle(c.added);
    folder->AddNode(node, c.autoRename, true);
    EXPECT_EQ(node->Title(), c.expected);
}

// The expected titles show the rule: digits at the end are taken off and the first free number is
// put on. "Page1" beside "Page" and "Page1" becomes "Page2", not "Page11". "123" is nothing but
// digits, so no base is left and the result is "1". A sibling flagged as deleted does not occupy
// its title.
INSTANTIATE_TEST_SUITE_P(
    Tree, UniqueTitles,
    ::testing::Values(
        TitleCase{"NumberedAfterPageAndPage1", {"Page", "Page1"}, "Page", true, false, "Page2"},
        TitleCase{"CopyOfPage1", {"Page", "Page1"}, "Page1", true, false, "Page2"},
        TitleCase{"NoAutoRenameKeepsDuplicate", {"Page", "Page1"}, "Page", false, false, "Page"},
        TitleCase{"DigitsOnlyTitle", {"123"}, "123", true, false, "1"},
        TitleCase{"NoClash", {"Home"}, "Login", true, false, "Login"},
        TitleCase{"DeletedTeamSiblingDoesNotClash", {"Page"}, "Page", true, true, "Page"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentTree, AddPageWithEmptyTitleUsesNumberedDefault)
{
    TTestDocument doc;
    TZorvPage *first = doc.AddPage(doc.MainModule(), QString());
    TZorvPage *second = doc.AddPage(doc.MainModule(), QString());
    // The first default title carries no number; counting starts at 1 with the second.
    EXPECT_EQ(first->Title(), QStringLiteral("Page"));
    EXPECT_EQ(second->Title(), QStringLiteral("Page1"));
    EXPECT_EQ(doc.AddModule(doc.MainModule(), QString())->Title(), QStringLiteral("Folder"));
    EXPECT_EQ(doc.AddMaster(QString())->Title(), QStringLiteral("Master"));
    // A page made by AddPage already has its document in memory, and that document carries the
    // page's own ID.
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(first->PageDocument()->PageVersion(), QStringLiteral("4.6"));
    EXPECT_EQ(first->PageDocument()->ID(), first->ID());
}

TEST(DocumentTree, DefaultTitlesComeFromTheLanguageTable)
{
    // The table is shared by all tests in the process, so it is restored before the result is
    // checked.
    const QStringList saved = MessageTable.Strings();
    QStringList texts = saved;
    texts[msgPage] = QStringLiteral("页面");
    MessageTable.Assign(texts);
    TTestDocument doc;
    const QString title = doc.AddPage(doc.MainModule(), QString())->Title();
    MessageTable.Assign(saved);
    EXPECT_EQ(title, QStringLiteral("页面"));
}

TEST(DocumentTree, AddRefusesWrongParentKinds)
{
    TTestDocument doc;
    TZorvMasterPage *master = doc.AddMaster(QStringLiteral("M"));
    EXPECT_THROW(doc.AddPage(master, QStringLiteral("P")), EZvException);
    EXPECT_THROW(doc.AddPage(doc.MasterModule(), QStringLiteral("P")), EZvException);
    EXPECT_THROW(doc.AddPage(nullptr, QStringLiteral("P")), EZvException);
    // The refused calls must not leave a half-added page: the master is still alone in its module,
    // and the main module is empty.
    EXPECT_EQ(doc.MasterModule()->AllNodeItems().size(), 1);
    EXPECT_TRUE(doc.MainModule()->AllNodeItems().isEmpty());
}

TEST(DocumentTree, ReAddingAChildMovesItInPersonalAndKeepsItsPlaceInTeam)
{
    for (bool teamProject : {false, true}) {
        std::unique_ptr<TTeamScope> team;
        if (teamProject)
            team = std::make_unique<TTeamScope>();
        TTestDocument doc;
        TZorvPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
        doc.AddPage(doc.MainModule(), QStringLiteral("B"));
        // The page is already a child. In a personal project it is taken out and appended, giving
        // B, A; in a team project it keeps its position.
        doc.MainModule()->AddNode(a, true, true);
        EXPECT_EQ(Titles(doc.MainModule()->AllNodeItems()),
                  teamProject ? QStringList({"A", "B"}) : QStringList({"B", "A"}))
            << "team " << teamProject;
        EXPECT_EQ(a->Title(), QStringLiteral("A")) << "a node never clashes with itself";
    }
}

TEST(DocumentTree, InsertNodeBeyondCountAppends)
{
    TTestDocument doc;
    doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    auto *c = new TZorvPage(doc.MainModule(), NewGuidString());
    c->SetTitle(QStringLiteral("C"));
    // Only two children exist, so index 17 means the end. Index 0 below puts D in front of all.
    doc.MainModule()->InsertNode(17, c, false, false);
    auto *d = new TZorvPage(doc.MainModule(), NewGuidString());
    d->SetTitle(QStringLiteral("D"));
    doc.MainModule()->InsertNode(0, d, false, false);
    EXPECT_EQ(Titles(doc.MainModule()->AllNodeItems()), QStringList({"D", "A", "B", "C"}));
}

TEST(DocumentTree, EveryNodeSitsInExactlyOneChildList)
{
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvModule *g = doc.AddModule(doc.MainModule(), QStringLiteral("G"));
    // Made with a parent but not added yet: not a child of it.
    auto *p = new TZorvPage(f, NewGuidString());
    p->SetTitle(QStringLiteral("P"));
    // p names f as its parent but is not in its list, so neither call may free it; the test goes
    // on using p.
    f->RemoveNode(p, true, false);
    f->PurgeNode(p);
    EXPECT_TRUE(f->AllNodeItems().isEmpty());
    f->AddNode(p, false, false);
    // Adding the same node twice must not produce a second entry.
    f->AddNode(p, false, false);
    EXPECT_EQ(Titles(f->AllNodeItems()), QStringList({"P"}));

    // Added elsewhere: it leaves the first list.
    g->InsertNode(0, p, false, false);
    EXPECT_TRUE(f->AllNodeItems().isEmpty());
    EXPECT_EQ(Titles(g->AllNodeItems()), QStringList({"P"}));
    f->RemoveNode(p, true, false); // no longer f's: nothing happens
    EXPECT_EQ(p->ParentNode(), g);

    // There and back again, followed by an AddNode to the parent it already has: the page still
    // ends up in one list, once.
    p->MoveToParent(f);
    p->MoveToParent(g);
    g->AddNode(p, false, false);
    EXPECT_TRUE(f->AllNodeItems().isEmpty());
    EXPECT_EQ(Titles(g->AllNodeItems()), QStringList({"P"}));

    // A child freed on its own leaves its parent's list; a large list built
    // one AddNode at a time keeps its order.
    delete p;
    EXPECT_TRUE(g->AllNodeItems().isEmpty());
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        auto *n = new TZorvPage(f, NewGuidString());
        n->SetTitle(QString::number(i));
        f->AddNode(n, false, false);
        expected << QString::number(i);
    }
    EXPECT_EQ(Titles(f->AllNodeItems()), expected);
    // The titles equal the positions, so taking out the child at 5 must remove exactly the title
    // "5" and leave the rest in order.
    f->RemoveNode(f->AllNodeItems().at(5), true, false);
    expected.removeAt(5);
    EXPECT_EQ(Titles(f->AllNodeItems()), expected);
}

TEST(DocumentTree, RemovingAStrangerChangesNothing)
{
    TTestDocument doc;
    TRecordingNotify listener;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    doc.RegisterDocumentNotify(&listener);
    f->SetIsModified(false);
    // Cleared after the set-up calls, so that whatever is recorded from here on comes from
    // RemoveNode.
    listener.Calls.clear();
    f->RemoveNode(p, true, false);
    EXPECT_TRUE(listener.Calls.isEmpty());
    EXPECT_FALSE(f->IsModified());
    EXPECT_EQ(p->ParentNode(), doc.MainModule());
}

TEST(DocumentTree, RemovingAPageRecordsItsEntryOnceAndAnnouncesDescendantsFirst)
{
    TTestDocument doc;
    TRecordingNotify listener;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvPage *child = doc.AddPage(p, QStringLiteral("Child"));
    doc.AddPage(child, QStringLiteral("Grandchild"));
    // Copied now because p is freed by the removal below.
    const QString id = p->ID();
    doc.RegisterDocumentNotify(&listener);
    // Turns null when the page is destroyed, which tells freeing apart from merely taking it out
    // of the list.
    QPointer<TZorvPage> guard(p);

    doc.MainModule()->RemoveNode(p, true, false);
    EXPECT_TRUE(guard.isNull());
    // The deepest node is announced first, so a listener hears of a child before it hears of the
    // child's parent.
    EXPECT_EQ(listener.Filter(QStringLiteral("Remove")), QStringList({"Grandchild", "Child", "P"}));
    EXPECT_EQ(doc.RemoveItems().count(id), 1);
    // One entry for each freed node: the page, its child and its grandchild.
    EXPECT_EQ(doc.RemoveItems().size(), 3);

    // A node carrying the same ID removed again is still recorded once.
    auto *again = new TZorvPage(doc.MainModule(), id);
    doc.MainModule()->AddNode(again, false, false);
    doc.MainModule()->RemoveNode(again, true, false);
    EXPECT_EQ(doc.RemoveItems().count(id), 1);
}

TEST(DocumentTree, SyncedTeamNodeIsOnlyFlaggedDeleted)
{
    TTeamScope team;
    TTestDocument doc;
    TZorvModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("Folder"));
    TZorvPage *inside = doc.AddPage(folder, QStringLiteral("Inside"));
    // Only the folder gets a sync version. That alone decides that the removal flags it instead of
    // freeing it.
    folder->SetSyncVersion(5);
    folder->SetIsExpanded(true);

    doc.MainModule()->RemoveNode(folder, true, true);
    // The node stays in AllNodeItems and disappears only from NodeItems, the list of visible
    // children.
    ASSERT_EQ(doc.MainModule()->AllNodeItems().size(), 1);
    EXPECT_TRUE(folder->IsDeleted());
    EXPECT_TRUE(folder->IsDataModified());
    EXPECT_FALSE(folder->IsExpanded());
    EXPECT_TRUE(inside->IsDeleted()) << "children are flagged with IsMarkChildrenDeleted";
    EXPECT_TRUE(doc.MainModule()->NodeItems().isEmpty());
    // Nothing was freed, so no removal is recorded.
    EXPECT_TRUE(doc.RemoveItems().isEmpty());
    // The ordinary lookup skips deleted pages; code that must still reach them has to use
    // FindAllPageByID.
    EXPECT_EQ(doc.FindPageByID(inside->ID()), nullptr);
    EXPECT_EQ(doc.FindAllPageByID(inside->ID()), inside);
    EXPECT_EQ(doc.GetAllPageCount(), 0) << "walks go through the visible children";
}

TEST(DocumentTree, PurgingAFlaggedNodeFreesIt)
{
    TTeamScope team;
    TTestDocument doc;
    TZorvModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("Folder"));
    TZorvPage *inside = doc.AddPage(folder, QStringLiteral("Inside"));
    // Taken before the purge, which frees the page along with its folder.
    const QString insideID = inside->ID();
    auto *pdm = static_cast<TZorvDocumentPageDataManagement *>(doc.PageDataManagement());
    // Puts the page on the list of loaded pages, so the last check can show that freeing it also
    // takes it off that list.
    pdm->AddLoadedPage(inside);
    folder->SetSyncVersion(2);
    doc.MainModule()->RemoveNode(folder, true, true);
    ASSERT_EQ(doc.MainModule()->AllNodeItems().size(), 1);
    QPointer<TZorvModule> guard(folder);
    // RemoveNode left the folder flagged in the list. PurgeNode really frees it, and only now do
    // the removed IDs get recorded.
    doc.MainModule()->PurgeNode(folder);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(doc.MainModule()->AllNodeItems().isEmpty());
    EXPECT_TRUE(doc.RemoveItems().contains(insideID));
    EXPECT_TRUE(pdm->LoadedPages().isEmpty()) << "no dangling page stays tracked";
}

TEST(DocumentTree, TeamPageInDeletedFolderIsHiddenButFoundByFindAll)
{
    TTeamScope team;
    TTestDocument doc;
    TZorvModule *folder = doc.AddModule(doc.MainModule(), QStringLiteral("Folder"));
    TZorvPage *inside = doc.AddPage(folder, QStringLiteral("Inside"));
    // Only the folder is flagged, not the page. The lookup must therefore take a page's ancestors
    // into account, not just its own flag.
    folder->SetIsDeleted(true);
    EXPECT_EQ(doc.FindPageByID(inside->ID()), nullptr);
    EXPECT_EQ(doc.FindAllPageByID(inside->ID()), inside);
    EXPECT_TRUE(folder->NodeItems().isEmpty());
    EXPECT_TRUE(inside->NodeItems().isEmpty());
}

TEST(DocumentTree, SetTitleTrimsAndMarksModified)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("Home"));
    // Adding the page already marked it as modified, so both flags are cleared to see what
    // SetTitle does.
    p->SetIsModified(false);
    p->SetIsSpecialModified(false);
    const QString code = p->RandomCode();
    // The comparison with the current title comes before the trimming: "  Home\t" differs from
    // "Home", so the page is marked as modified although its title ends up the same. Plain "Home"
    // in the loop below changes nothing.
    p->SetTitle(QStringLiteral("  Home\t"));
    EXPECT_EQ(p->Title(), QStringLiteral("Home"));
    EXPECT_TRUE(p->IsModified());
    EXPECT_TRUE(p->IsSpecialModified());
    EXPECT_NE(p->RandomCode(), code);
    EXPECT_EQ(p->RandomCode().size(), 10);

    p->SetIsModified(false);
    // Blank titles are ignored too: three spaces would trim to nothing, and the page keeps its old
    // title.
    for (const QString &ignored : {QString(), QStringLiteral("Home"), QStringLiteral("   ")}) {
        p->SetTitle(ignored);
        EXPECT_EQ(p->Title(), QStringLiteral("Home"));
        EXPECT_FALSE(p->IsModified()) << qPrintable(ignored);
    }
}

TEST(DocumentTree, PageStatusOnlyMarksAChange)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    p->SetIsModified(false);
    // A new page already has this status, so setting it again must not mark the page as modified.
    p->SetPageStatus(psWhite);
    EXPECT_FALSE(p->IsModified());
    p->SetPageStatus(psRed);
    EXPECT_TRUE(p->IsModified());
    EXPECT_EQ(EnumToName(p->PageStatus()), QStringLiteral("psRed"));
}

TEST(DocumentTree, TreePaths)
{
    TTestDocument doc;
    TZorvModule *account = doc.AddModule(doc.MainModule(), QStringLiteral("Account"));
    TZorvPage *login = doc.AddPage(account, QStringLiteral("Login"));
    TZorvMasterPage *master = doc.AddMaster(QStringLiteral("Header"));
    // A page's path starts with the title of the main module, while a master's path leaves its
    // module out.
    EXPECT_EQ(login->GetTreePath(QStringLiteral("/")), QStringLiteral("Shop/Account/Login"));
    EXPECT_EQ(master->GetTreePath(QStringLiteral("/")), QStringLiteral("Header"));
    // Levels count from the main module: Shop is 0, Account 1, Login 2.
    EXPECT_EQ(login->Level(), 2);
    EXPECT_EQ(login->GetPath(), QStringLiteral("ZBX/") + login->ID() + QStringLiteral(".zbx"));
    EXPECT_EQ(master->GetPath(), QStringLiteral("Master/") + master->ID() + QStringLiteral(".zbx"));
    EXPECT_EQ(login->GetThumbPath(),
              QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/") + login->ID() + QStringLiteral(".png"));
    // A folder has no file of its own; it returns the directory its pages are stored in, without
    // its own ID.
    EXPECT_EQ(account->GetPath(), QStringLiteral("ZBX"));
    EXPECT_EQ(doc.MasterModule()->GetPath(), QStringLiteral("Master"));
}

TEST(DocumentTree, ThumbnailFollowsTheChangeCode)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    EXPECT_TRUE(p->IsNeedMakeThumb());
    // 320 x 80 is halved to fit a 160 x 160 thumbnail, giving 160 x 40, centred on rows 60 to 99.
    // Pixel (80, 80) therefore lies in the picture and (80, 10) in the empty area above it.
    QImage wide(320, 80, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    p->SetThumb(wide);
    EXPECT_FALSE(p->IsNeedMakeThumb());
    EXPECT_EQ(p->Thumb().size(), QSize(160, 160));
    EXPECT_EQ(p->Thumb().pixelColor(80, 80), QColor(Qt::red));
    EXPECT_EQ(p->Thumb().pixelColor(80, 10).alpha(), 0) << "fitted on a transparent ground";
    // Marking the page as modified gives it a new change code, and the stored thumbnail no longer
    // matches it.
    p->SetIsModified(true);
    EXPECT_TRUE(p->IsNeedMakeThumb());

    // The picture keeps its 40 x 40 pixels and sits on columns 60 to 99, so (50, 80) is empty.
    // Enlarged to the full size, it would cover that point.
    QImage small(40, 40, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    p->SetThumb(small);
    EXPECT_EQ(p->Thumb().pixelColor(80, 80), QColor(Qt::blue));
    EXPECT_EQ(p->Thumb().pixelColor(50, 80).alpha(), 0) << "never enlarged";
}

TEST(DocumentTree, NotificationSuspension)
{
    TTestDocument doc;
    TRecordingNotify listener;
    doc.RegisterDocumentNotify(&listener);
    // Restarting without a suspension must not be saved up: the single SuspendNotification below
    // still has to silence the document.
    doc.RestartNotification();
    doc.RestartNotification();
    EXPECT_TRUE(doc.CanUpdate());

    doc.SuspendNotification();
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("Quiet"));
    const QString code = p->RandomCode();
    p->SetIsModified(true);
    doc.MainModule()->RemoveNode(p, true, false);
    EXPECT_TRUE(listener.Calls.isEmpty());
    TZorvPage *kept = doc.AddPage(doc.MainModule(), QStringLiteral("Kept"));
    const QString keptCode = kept->RandomCode();
    kept->SetIsModified(true);
    EXPECT_EQ(kept->RandomCode(), keptCode) << "no new change code while suspended";
    Q_UNUSED(code);
    doc.RestartNotification();

    // Only this page is announced. What happened during the suspension is not sent afterwards.
    doc.AddPage(doc.MainModule(), QStringLiteral("Loud"));
    EXPECT_EQ(listener.Filter(QStringLiteral("Add")), QStringList({"Loud"}));
    // Adding a page also leads to a title call for the main module, not only to the announcement
    // of the page.
    EXPECT_TRUE(listener.Filter(QStringLiteral("Title")).contains(QStringLiteral("Shop")));
}

TEST(DocumentTree, LookUps)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvMasterPage *m = doc.AddMaster(QStringLiteral("M"));
    // A master is not a page for this lookup. FindNodeByID covers both parts of the tree.
    EXPECT_EQ(doc.FindPageByID(m->ID()), nullptr);
    EXPECT_EQ(doc.FindNodeByID(m->ID()), m);
    EXPECT_EQ(doc.FindMasterByID(m->ID()), m);
    EXPECT_EQ(doc.FindMasterByID(p->ID()), nullptr);
    EXPECT_EQ(doc.FindPageByID(p->ID()), p);
    EXPECT_EQ(doc.FindNodeByID(QStringLiteral("nope")), nullptr);
}

// Lookups by ID are answered from an index once a second lookup comes at the same
// tree shape: each step below changes the shape and then looks every ID up twice,
// expecting what a walk of the tree finds.
TEST(DocumentTree, LookUpsByIdFollowEveryChangeOfTheTree)
{
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *a = doc.AddPage(f, QStringLiteral("A"));
    TZorvPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    TZorvPage *gone = doc.AddPage(a, QStringLiteral("Gone"));
    const QString goneId = gone->ID();
    TZorvMasterPage *m = doc.AddMaster(QStringLiteral("M"));
    // The positions matter: ids[0] is the folder and ids[4] the master, and both are used at the
    // end. The lower-case ID and the unknown one make sure that misses are compared as well.
    QStringList ids{f->ID(), a->ID(), b->ID(), goneId, m->ID(), a->ID().toLower(), QStringLiteral("nope")};
    auto expectLookUps = [&](const char *step) {
        // The second round repeats the lookups on an unchanged tree, so the answers come from the
        // index and must equal those of the first.
        for (int round = 0; round < 2; ++round)
            for (const QString &id : ids) {
                // The reference answer comes from searching the nodes themselves, the main module
                // first and the masters after it.
                TZorvAbstractNode *walked = doc.MainModule()->FindNodeByID(id);
                if (!walked)
                    walked = doc.MasterModule()->FindNodeByID(id);
                EXPECT_EQ(doc.FindNodeByID(id), walked) << step << " " << id.toStdString();
                // FindPageByID must return null for folders and masters, even though FindNodeByID
                // finds them.
                TZorvPage *page = walked && walked->NodeDataType() == ndtPageData ? static_cast<TZorvPage *>(walked)
                                                                                  : nullptr;
                EXPECT_EQ(doc.FindPageByID(id), page) << step << " " << id.toStdString();
            }
    };
    expectLookUps("built");
    EXPECT_EQ(doc.FindPageByID(a->ID().toLower()), nullptr) << "IDs are compared exactly";

    TZorvPage *added = doc.AddPage(f, QStringLiteral("Added"));
    ids << added->ID();
    expectLookUps("added");
    EXPECT_EQ(doc.FindPageByID(added->ID()), added);

    a->RemoveNode(gone, true, false);
    expectLookUps("freed");
    EXPECT_EQ(doc.FindPageByID(goneId), nullptr);

    // The second argument is false, so the page is taken out without being freed and can be added
    // to another parent below.
    f->RemoveNode(added, false, false);
    expectLookUps("taken out");
    EXPECT_EQ(doc.FindPageByID(added->ID()), nullptr);
    b->AddNode(added, false, true);
    expectLookUps("put back");
    EXPECT_EQ(doc.FindPageByID(added->ID()), added);

    b->MoveToParent(f);
    expectLookUps("moved");
    // The same nodes in another order. This matters to an index because tree order decides which
    // of two nodes with the same ID is found.
    f->SetChildOrder({b, a}, {});
    expectLookUps("reordered");

    // A copy keeping its ID: the first in tree order is the one found.
    TZorvAbstractNode *twin = a->Clone(false, false);
    // Position 0 puts the copy ahead of folder F, and so ahead of the original page inside it.
    doc.MainModule()->InsertNode(0, twin, false, true);
    expectLookUps("twin first");
    EXPECT_EQ(doc.FindPageByID(a->ID()), twin);
    // The freed copy shared its ID with a, so an index that simply dropped the ID would now miss
    // the original.
    doc.MainModule()->RemoveNode(twin, true, false);
    expectLookUps("twin freed");
    EXPECT_EQ(doc.FindPageByID(a->ID()), a);

    // The pages a, b and added go with the folder. The lookups that follow use only the stored ID
    // strings, never those pointers.
    delete f; // freed directly: its row in the main module goes with it
    expectLookUps("folder deleted");
    EXPECT_EQ(doc.FindNodeByID(ids[0]), nullptr);
    EXPECT_EQ(doc.FindNodeByID(ids[4]), m);
}

TEST(DocumentTree, NavigationInTreeOrder)
{
    TTestDocument doc;
    // Shop: A(A1, A2), F(B), C
    TZorvPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TZorvPage *a1 = doc.AddPage(a, QStringLiteral("A1"));
    TZorvPage *a2 = doc.AddPage(a, QStringLiteral("A2"));
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *b = doc.AddPage(f, QStringLiteral("B"));
    TZorvPage *c = doc.AddPage(doc.MainModule(), QStringLiteral("C"));

    EXPECT_EQ(a1->GetPreviousNode(ndtPageData), a) << "the first child's previous page is its parent";
    // Tree order is A, A1, A2, F, B, C. Going back from B passes the folder F, which is not a
    // page, and arrives at A2.
    EXPECT_EQ(b->GetPreviousNode(ndtPageData), a2);
    // Only the main module comes before A, and it does not count as a page.
    EXPECT_EQ(a->GetPreviousNode(ndtPageData), nullptr);
    EXPECT_EQ(a->GetNextNode(ndtPageData), a1);
    EXPECT_EQ(a2->GetNextNode(ndtPageData), b);
    EXPECT_EQ(b->GetNextNode(ndtPageData), c);
    EXPECT_EQ(c->GetNextNode(ndtPageData), nullptr);
    EXPECT_EQ(a2->GetNextNode(ndtModuleData), f);
    EXPECT_EQ(doc.MainModule()->GetLastNode(ndtPageData), c);
    // The last page within A's own subtree, not within the whole document.
    EXPECT_EQ(a->GetLastNode(ndtPageData), a2);
    EXPECT_EQ(doc.GetFirstPage(), a);
    // Some node kinds are refused with an exception instead of being answered with null.
    EXPECT_THROW(doc.MainModule()->GetFirstNode(ndtMainModuleData), EZvException);
    EXPECT_THROW(a->GetNextNode(ndtMasterModuleData), EZvException);

    EXPECT_EQ(Titles(doc.MainModule()->GetAllNodes(true, {ndtPageData, ndtModuleData, ndtMainModuleData})),
              QStringList({"Shop", "A", "A1", "A2", "F", "B", "C"}));
    EXPECT_EQ(doc.GetAllPageCount(), 5);
    // Sets the flag directly, so A2 stays in the tree and only the walks that respect the flag
    // leave it out.
    a2->SetIsDeleted(true);
    EXPECT_EQ(Titles(a->GetAllVisibleNodes(true)), QStringList({"A", "A1"}));
    // The node itself is not counted. Of A's two children only A1 is visible, giving 1; with
    // deleted nodes included it is 2.
    EXPECT_EQ(a->GetAllNodeCount(false, false, {ndtPageData}), 1);
    EXPECT_EQ(a->GetAllNodeCount(true, false, {ndtPageData}), 2);
    EXPECT_EQ(a1->GetAllParentsAndChildrenNode().size(), 2);
}

TEST(DocumentTree, TraverseWithEmptySetSkipsMasters)
{
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    doc.AddPage(f, QStringLiteral("P"));
    doc.AddMaster(QStringLiteral("M"));
    QStringList seen;
    // An empty set does not mean nothing: folders and pages are visited, while masters and the
    // main module are left out.
    doc.TraverseAllNodes([&](TZorvAbstractNode *n) { seen << n->Title(); }, {});
    EXPECT_EQ(seen, QStringList({"F", "P"}));
    seen.clear();
    // Pages come before masters whatever order the set names them in, and the folder F is skipped
    // because its kind is not listed.
    doc.TraverseAllNodes([&](TZorvAbstractNode *n) { seen << n->Title(); }, {ndtMasterPageData, ndtPageData});
    EXPECT_EQ(seen, QStringList({"P", "M"}));
    EXPECT_THROW(doc.TraverseAllNodes([](TZorvAbstractNode *) {}, {ndtMainModuleData}), EZvException);
}

TEST(DocumentTree, MoveToParent)
{
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvPage *child = doc.AddPage(p, QStringLiteral("Child"));
    // Cleared so that the flag checked below can only come from the move.
    f->SetIsModified(false);
    p->MoveToParent(f);
    EXPECT_EQ(p->ParentNode(), f);
    EXPECT_EQ(Titles(doc.MainModule()->AllNodeItems()), QStringList({"F"}));
    EXPECT_TRUE(f->IsModified());
    // child lies below p, so the move would cut both off from the tree and close a loop.
    EXPECT_THROW(p->MoveToParent(child), EZvException) << "a node cannot move into its own subtree";

    // A synced team node moves as well: a move is not a deletion.
    TTeamScope team;
    // With this version RemoveNode would only flag the page and leave it in F. MoveToParent has to
    // take it out of the list without that.
    p->SetSyncVersion(9);
    p->MoveToParent(doc.MainModule());
    EXPECT_EQ(p->ParentNode(), doc.MainModule());
    EXPECT_FALSE(p->IsDeleted());
    EXPECT_TRUE(f->AllNodeItems().isEmpty());
}

TEST(DocumentTree, TeamLocks)
{
    // The scope's argument is the current user's ID, which the checks below expect as lock holder
    // and author.
    TTeamScope team(QStringLiteral("42"));
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *p = doc.AddPage(f, QStringLiteral("P"));
    EXPECT_EQ(p->LockEidtorInfo().UserID, 42) << "a new page is locked by its maker";
    EXPECT_EQ(p->LockEidtorInfo().UserEmail, QStringLiteral("nick@example.org"));
    EXPECT_TRUE(p->IsLockedEditor());
    EXPECT_FALSE(p->CanLockCurrentPage()) << "already locked, even by me";
    EXPECT_EQ(p->Author(), 42);

    // Takes away the lock the page received when it was made.
    p->SetDefaultLockInfo(false);
    TEnterprisePageLockInfo other;
    other.UserID = 7;
    // The folder was locked by its maker as well. With an empty lock here, the results below
    // depend only on the page.
    f->SetLockEidtorInfo(TEnterprisePageLockInfo{});
    EXPECT_TRUE(f->CanLockCurrentPage());
    p->SetLockEidtorInfo(other);
    EXPECT_FALSE(f->CanLockCurrentPage()) << "a page below is locked by someone else";
    // The page is locked by user 7, so only the folder's ID is listed.
    EXPECT_EQ(f->GetAllVisibleNoLockNodesID(true), f->ID());
    p->SetLockInfoIsMine();
    // The folder has no lock, so the list holds just the page that was locked again for the
    // current user.
    EXPECT_EQ(f->GetAllVisibleMyLockNodesID(false), p->ID());
}

TEST(DocumentTree, ObserversHearOfTheRelease)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvAbstractNode *released = nullptr;
    TFuncObserver observer([&](TMessage *m) {
        // Other messages may reach the observer too, so the cast picks out the release. Only the
        // pointer is kept.
        if (auto *r = dynamic_cast<TZorvNodeReleaseMessage *>(m))
            released = r->Node;
    });
    p->Observable()->RegObserver(&observer);
    TZorvAbstractNode *raw = p;
    doc.MainModule()->RemoveNode(p, true, false);
    // The node is gone by now; the two pointers are compared but not followed.
    EXPECT_EQ(released, raw);
}

TEST(DocumentTree, MasterReferencesFollowThePage)
{
    TTestDocument doc;
    TZorvMasterPage *m1 = doc.AddMaster(QStringLiteral("M1"));
    TZorvMasterPage *m2 = doc.AddMaster(QStringLiteral("M2"));
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    QByteArray xml = Fixture(QStringLiteral("page_params.xml"));
    // IDs are generated anew on each run, so the placeholders in the fixture are replaced with
    // those of the two masters.
    xml.replace("\"M1\"", "\"" + m1->ID().toUtf8() + "\"").replace("\"M2\"", "\"" + m2->ID().toUtf8() + "\"");
    SetPageXml(p, xml);
    // A reference from a page that does not exist, planted here for CleanupPageReferences to
    // remove further down.
    m2->AddPageReference(QStringLiteral("other"), 1);

    p->AfterUpdateData();
    // Each master keeps a count for each page: this page uses the first master twice and the
    // second once.
    EXPECT_EQ(m1->PageReferences().value(p->ID()), 2);
    EXPECT_EQ(m2->PageReferences().value(p->ID()), 1);
    EXPECT_EQ(p->GetUsingMasters(), QList<TZorvMasterPage *>({m1, m2}));

    SetPageXml(p, Fixture(QStringLiteral("page_with_link.xml")));
    p->AfterUpdateData();
    // The counts are worked out again from the new content, and a page that no longer uses a
    // master loses its entry instead of keeping a zero.
    EXPECT_FALSE(m1->PageReferences().contains(p->ID()));
    m2->CleanupPageReferences();
    EXPECT_TRUE(m2->PageReferences().isEmpty()) << "references to pages that do not exist go";

    // A master ID the document lacks (in an element the page does not read as an
    // instance) is no reference, and the page is written all the same.
    SetPageXml(p, xml.replace(m2->ID().toUtf8(), "GONE"));
    EXPECT_NO_THROW(p->AfterUpdateData());
    EXPECT_EQ(m1->PageReferences().value(p->ID()), 2);
    EXPECT_FALSE(m2->PageReferences().contains(p->ID()));
    EXPECT_EQ(doc.FindMasterByID(QStringLiteral("GONE")), nullptr);
}

TEST(DocumentTree, MasterSortOrders)
{
    TTestDocument doc;
    TZorvMasterPage *b = doc.AddMaster(QStringLiteral("beta"));
    TZorvMasterPage *a = doc.AddMaster(QStringLiteral("Alpha"));
    TZorvMasterPage *c = doc.AddMaster(QStringLiteral("gamma"));
    // The dates are set by hand so that they run against the order of creation. Creation gives
    // beta, Alpha, gamma, names give Alpha, beta, gamma, and dates give gamma, Alpha, beta, so
    // neither sort can pass by leaving the list as it was.
    b->SetCreateDate(QDateTime(QDate(2020, 1, 3), QTime(0, 0)));
    a->SetCreateDate(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    c->SetCreateDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    doc.MasterModule()->SetSortType(stSortByName);
    EXPECT_EQ(Titles(doc.MasterModule()->AllNodeItems()), QStringList({"Alpha", "beta", "gamma"}));
    // Changing the sort type reorders the existing children at once, with the oldest first.
    doc.MasterModule()->SetSortType(stSortByDate);
    EXPECT_EQ(Titles(doc.MasterModule()->AllNodeItems()), QStringList({"gamma", "Alpha", "beta"}));
}

} // namespace
