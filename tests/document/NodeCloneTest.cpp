/*
 * GoogleTest cases that copy tree nodes and check which state the copy keeps, resets or redirects.
 * The batch tests clone linked pages while a TCloneBatch is open; links between the copies are
 * rewritten once the outermost batch closes, and the link source entries on the target pages must
 * agree with the XML. Further tests clone folders, a master page and a team page directly, outside
 * any batch, and check IDs, versions, authors and failure. The last group drives the link source
 * lists by hand, watching lookup, cleaning and the page's modified flag.
 */
#include "TreeTestSupport.h"

#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// Walks the links in the page's XML and returns the last target seen, since each callback
// overwrites the previous one. A page without links gives an empty string.
QString LinkTarget(TZorvAbstractPage *page)
{
    QString target;
    page->AbstractPageDocument()->TraversalAllLink(
        [&](const QString &, pugi::xml_node link) { target = XmlGetAttrStr(link, "targetPageID"); });
    return target;
}

/** Pages A and B, A's button linking to B. */
struct TLinkedPages
{
    TTestDocument doc;
    TZorvPage *a;
    TZorvPage *b;
    TLinkedPages()
    {
        a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
        b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
        // B has to exist before this step, because its ID is substituted for the placeholder in
        // A's XML.
        SetPageXml(a, Fixture(QStringLiteral("page_with_link.xml")).replace("{TARGET}", b->ID().toUtf8()));
    }
    // Deep-copies the page with a new ID and adds the copy to the main module. When cloning fails,
    // nothing is added and null goes back to the caller.
    TZorvPage *CloneInto(TZorvPage *source)
    {
        auto *copy = static_cast<TZorvPage *>(source->Clone(true, true));
        if (copy)
            doc.MainModule()->AddNode(copy, true, true);
        return copy;
    }
};

TEST(NodeClone, BatchCopyRedirectsLinksBetweenCopies)
{
    TLinkedPages t;
    TZorvPage *copyA = nullptr;
    TZorvPage *copyB = nullptr;
    {
        // The inner braces set the moment of redirection: the batch closes at the end of this
        // block, so the expectations below see the finished links.
        TCloneBatch batch(t.doc.CloneHubs());
        copyA = t.CloneInto(t.a);
        copyB = t.CloneInto(t.b);
        ASSERT_TRUE(copyA && copyB);
        EXPECT_EQ(LinkTarget(copyA), t.b->ID()) << "nothing is redirected before the batch closes";
    }
    EXPECT_EQ(LinkTarget(copyA), copyB->ID());
    EXPECT_EQ(LinkTarget(t.a), t.b->ID()) << "the source keeps its link";
    // Redirecting also moves the bookkeeping: the entry for the copied button sits with B's copy,
    // and B itself has none.
    ASSERT_EQ(copyB->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(copyB->LinkSources().ComLinkSources().first()->SourcePageID(), copyA->ID());
    EXPECT_EQ(copyB->LinkSources().ComLinkSources().first()->ComID(), QStringLiteral("BTN-1"));
    EXPECT_TRUE(t.b->LinkSources().ComLinkSources().isEmpty());
    // The copy is added next to the page titled "A", and its title comes out as "A1".
    EXPECT_EQ(copyA->Title(), QStringLiteral("A1"));
    EXPECT_EQ(copyA->PageDocument()->ID(), copyA->ID()) << "the copy's XML names the copy";
    EXPECT_EQ(t.doc.CloneHubs().CloneItemCount(), 0);
}

TEST(NodeClone, CopyingOnlyTheSourceKeepsItsLink)
{
    TLinkedPages t;
    TZorvPage *copyA = nullptr;
    {
        // B has no copy in this batch, so closing it finds no new target and the copied link stays
        // on B.
        TCloneBatch batch(t.doc.CloneHubs());
        copyA = t.CloneInto(t.a);
    }
    EXPECT_EQ(LinkTarget(copyA), t.b->ID());
    // The copy's link is B's to know of as well: removing B takes it off the copy too.
    ASSERT_EQ(t.b->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(t.b->LinkSources().ComLinkSources().first()->SourcePageID(), copyA->ID());
    EXPECT_EQ(t.b->LinkSources().ComLinkSources().first()->ComID(), QStringLiteral("BTN-1"));
}

TEST(NodeClone, NestedBatchesRedirectAtTheOutermostClose)
{
    TLinkedPages t;
    TCloneBatch outer(t.doc.CloneHubs());
    TZorvPage *copyA = nullptr;
    TZorvPage *copyB = nullptr;
    {
        TCloneBatch inner(t.doc.CloneHubs());
        copyA = t.CloneInto(t.a);
    }
    // The inner batch has closed, but the outer one is still open, so the link must not have moved
    // yet.
    EXPECT_EQ(LinkTarget(copyA), t.b->ID());
    {
        TCloneBatch inner(t.doc.CloneHubs());
        copyB = t.CloneInto(t.b);
    }
    EXPECT_EQ(LinkTarget(copyA), t.b->ID());
    // Closes the outer level by hand so that the redirected link can be checked while the guard
    // object is still alive.
    t.doc.CloneHubs().AfterClone();
    EXPECT_EQ(LinkTarget(copyA), copyB->ID());
    t.doc.CloneHubs().BeforeClone(); // balance the guard
}

TEST(NodeClone, CopiesFreedBeforeTheCloseAreSkipped)
{
    TLinkedPages t;
    TCloneBatch batch(t.doc.CloneHubs());
    TZorvPage *copyA = t.CloneInto(t.a);
    t.CloneInto(t.b);
    // Removes a copy that the open batch still counts. The count stays at 2, and the batch closes
    // only when the test ends, before the document is destroyed, so getting through that close is
    // part of the test.
    t.doc.MainModule()->RemoveNode(copyA, true, false);
    EXPECT_EQ(t.doc.CloneHubs().CloneItemCount(), 2);
}

TEST(NodeClone, FolderCopies)
{
    TTestDocument doc;
    TZorvModule *f = doc.AddModule(doc.MainModule(), QStringLiteral("F"));
    TZorvPage *p = doc.AddPage(f, QStringLiteral("P"));
    doc.AddPage(p, QStringLiteral("Q"));
    f->SetPageStatus(psGreen);

    // The first argument selects whether children are copied, the second whether new IDs are
    // given. The copy is never added to a module, so the test owns it.
    std::unique_ptr<TZorvAbstractNode> shallow(f->Clone(false, true));
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(shallow->AllNodeItems().isEmpty());
    EXPECT_NE(shallow->ID(), f->ID());
    EXPECT_TRUE(shallow->IsFolder());
    EXPECT_EQ(shallow->PageStatus(), psGreen);

    std::unique_ptr<TZorvAbstractNode> sameIds(f->Clone(true, false));
    ASSERT_TRUE(sameIds);
    QStringList sourceIds, copyIds;
    for (TZorvAbstractNode *n : f->GetAllNodes(true, {ndtModuleData, ndtPageData}))
        sourceIds << n->ID();
    for (TZorvAbstractNode *n : sameIds->GetAllNodes(true, {ndtModuleData, ndtPageData}))
        copyIds << n->ID();
    // Comparing ordered lists checks the sequence of the nodes as well as their IDs.
    EXPECT_EQ(copyIds, sourceIds);
    EXPECT_EQ(Titles(sameIds->GetAllNodes(false, {ndtPageData})), QStringList({"P", "Q"}));
}

TEST(NodeClone, MasterCopyCarriesReferences)
{
    TTestDocument doc;
    TZorvMasterPage *m = doc.AddMaster(QStringLiteral("M"));
    m->AddPageReference(QStringLiteral("page-1"), 3);
    std::unique_ptr<TZorvAbstractNode> copy(m->Clone(true, true));
    auto *mc = dynamic_cast<TZorvMasterPage *>(copy.get());
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->PageReferences().value(QStringLiteral("page-1")), 3);
    EXPECT_TRUE(mc->IsLoaded());
    EXPECT_TRUE(mc->MasterDocument()->GetControlsData());
}

TEST(NodeClone, TeamCopyStartsUnsyncedAndLockedByMe)
{
    TTeamScope team(QStringLiteral("77"));
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    // These values differ from what a fresh copy should have, so a plainly copied field would
    // show: 12 must become 0, author 5 must become 77, and the cleared modified flag must be set.
    p->SetSyncVersion(12);
    p->SetAuthor(5);
    p->SetIsModified(false);
    std::unique_ptr<TZorvAbstractNode> copy(p->Clone(true, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->SyncVersion(), 0);
    EXPECT_TRUE(copy->IsModified());
    EXPECT_FALSE(copy->IsDeleted());
    EXPECT_EQ(copy->Author(), 77);
    EXPECT_EQ(copy->LastEditor(), 77);
    EXPECT_EQ(copy->LockEidtorInfo().UserID, 77);
    EXPECT_EQ(copy->LockEidtorInfo().PageID, copy->ID());
}

TEST(NodeClone, FailedCopyGivesNull)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    doc.StoreAndRecycle(p);
    // The page was stored and recycled first, so cloning has to read this broken content back and
    // fail.
    doc.Store.Items[p->ID()] = "not xml";
    TRecordingNotify listener;
    doc.RegisterDocumentNotify(&listener);
    EXPECT_EQ(p->Clone(true, true), nullptr);
    // A failed clone must not announce a node that never came to be.
    EXPECT_TRUE(listener.Filter(QStringLiteral("Add")).isEmpty());
}

TEST(NodeClone, GetCloneNodeKeepsIdentity)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    p->SetSyncVersion(4);
    p->SetAuthor(9);
    // Unlike Clone(true, true), this keeps the ID, sync version and author. Master pages and null
    // input give null, as checked at the end.
    std::unique_ptr<TZorvAbstractNode> copy(GetCloneNode(p));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ID(), p->ID());
    EXPECT_EQ(copy->RandomCode(), p->RandomCode());
    EXPECT_EQ(copy->SyncVersion(), 4);
    EXPECT_EQ(copy->Author(), 9);
    EXPECT_EQ(copy->Title(), QStringLiteral("P"));
    EXPECT_EQ(GetCloneNode(doc.AddMaster(QStringLiteral("M"))), nullptr);
    EXPECT_EQ(GetCloneNode(nullptr), nullptr);
}

// ---- link sources ------------------------------------------------------------

TEST(LinkSources, EqualEntriesKeepTheFirst)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvComLinkSources &ls = p->LinkSources();
    QList<TZorvComLinkSource *> made;
    for (int i = 0; i < 3; ++i) {
        TZorvComLinkSource *e = ls.CreateComLinkSource();
        e->SetSourcePageID(QStringLiteral("S"));
        e->SetComID(QStringLiteral("C"));
        made << e;
    }
    // The third entry differs only in link type, yet it still counts as a duplicate: page and
    // component decide equality.
    made[2]->SetComLinkType(cltComLink);
    // Creating the entries may touch the flag, so it is cleared here to tie the later check to the
    // cleaning alone.
    p->SetIsModified(false);
    ls.CheckAndCleanEqualLinkSource();
    ASSERT_EQ(ls.ComLinkSources().size(), 1);
    EXPECT_EQ(ls.ComLinkSources().first(), made[0]);
    EXPECT_TRUE(p->IsModified());
}

TEST(LinkSources, QueriesAndModification)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    TZorvComLinkSources &ls = p->LinkSources();
    TZorvComLinkSource *fresh = ls.GetComLinkSource({QStringLiteral("S"), QStringLiteral("C")});
    ASSERT_EQ(ls.ComLinkSources().size(), 1) << "no match adds an empty entry";
    EXPECT_TRUE(fresh->SourcePageID().isEmpty());

    p->SetIsModified(false);
    fresh->SetComID(QStringLiteral("C"));
    EXPECT_TRUE(p->IsModified()) << "an entry without source page finds nothing";
    p->SetIsModified(false);
    fresh->SetSourcePageID(QStringLiteral("S"));
    EXPECT_FALSE(p->IsModified()) << "a valid entry finds itself";
    EXPECT_EQ(ls.GetComLinkSource({QStringLiteral("S"), QStringLiteral("C")}), fresh);
    // Unlike GetComLinkSource, this lookup returns null on a miss and adds no entry.
    EXPECT_EQ(ls.FindComLinkSource(TZorvLinkSourceQueryParameter{QStringLiteral("S"), QStringLiteral("X")}), nullptr);

    ls.RemoveComLinkSource(nullptr);
    EXPECT_FALSE(p->IsModified());
    // Emptying the list leaves the page unmodified, whereas removing duplicates marks it.
    ls.CleanAllLinkSource();
    EXPECT_FALSE(ls.HaveSourceLink());
    EXPECT_FALSE(p->IsModified());
}

TEST(LinkSources, InvalidEntriesAndRemovedPages)
{
    TLinkedPages t;
    TZorvComLinkSource *good = t.b->LinkSources().CreateComLinkSource();
    good->SetSourcePageID(t.a->ID());
    good->SetComID(QStringLiteral("BTN-1"));
    TZorvComLinkSource *stale = t.b->LinkSources().CreateComLinkSource();
    stale->SetSourcePageID(t.a->ID());
    stale->SetComID(QStringLiteral("GONE"));

    // The link sources name components of the page that holds them.
    TZorvComLinkSource *own = t.a->LinkSources().CreateComLinkSource();
    own->SetSourcePageID(t.b->ID());
    own->SetComID(QStringLiteral("LBL-1"));
    TZorvComLinkSource *ownStale = t.a->LinkSources().CreateComLinkSource();
    ownStale->SetSourcePageID(t.b->ID());
    ownStale->SetComID(QStringLiteral("GONE"));
    // Only the entry whose component exists in page A survives; the one naming "GONE" is dropped.
    t.a->LinkSources().CleanInvalidLinkSource();
    ASSERT_EQ(t.a->LinkSources().ComLinkSources().size(), 1);
    EXPECT_EQ(t.a->LinkSources().ComLinkSources().first(), own);

    t.a->SetIsModified(false);
    // B's entries lead to the pages linking to it: A's button loses its target and A becomes
    // modified. The stale entry beside the good one must not prevent this.
    t.doc.CleanLinkPageReferenceWhenRemovePage(t.b);
    EXPECT_EQ(LinkTarget(t.a), QString());
    EXPECT_TRUE(t.a->IsModified());
}

} // namespace
