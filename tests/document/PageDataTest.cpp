/*
 * Checks how page contents move between memory and a store, and how image lists own their entries.
 * The manager keeps loaded pages in the order of their last load; in automatic mode, once the list
 * passes its limit, it hands the oldest pages to a registered handler, which stores and recycles
 * each page and takes it off the list. The loading tests follow the content itself: it has to be
 * stored before a page is recycled, it comes back at the next use, and the stored copy goes away
 * once loading succeeds. They look into the test document's Store to see, damage or remove the
 * bytes.
 */
#include "TreeTestSupport.h"

#include <document/UZorvDocumentImages.h>

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// ---- page-data management ----------------------------------------------------

TEST(PageDataManagement, Defaults)
{
    // A manager standing alone starts automatic with a limit of 20, but the one inside the
    // document starts manual, so the test switches it before expecting a call.
    TZorvDocumentPageDataManagement fresh;
    EXPECT_EQ(fresh.GetWorkerMode(), wmAutoManagement);
    EXPECT_EQ(fresh.GetMaxAllowLoadPageCount(), 20);

    TTestDocument doc;
    EXPECT_EQ(doc.PageDataManagement()->GetWorkerMode(), wmManualManagement);
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    bool called = false;
    doc.SaveHandler = [&](TZorvAbstractPage *) { called = true; };
    doc.PageDataManagement()->SetWorkerMode(wmAutoManagement);
    doc.PageDataManagement()->SetMaxAllowLoadPageCount(1);
    doc.PageDataManagement()->AddLoadedPage(p);
    auto *q = doc.AddPage(doc.MainModule(), QStringLiteral("Q"));
    doc.PageDataManagement()->AddLoadedPage(q);
    EXPECT_TRUE(called) << "the document's handler is registered";
}

// Holds a manager apart from the document's own, so it tracks only the pages a test adds. The
// document is declared first and so destroyed last, after the manager that points at its pages.
struct TFixture
{
    TTestDocument doc;
    TZorvDocumentPageDataManagement manager;
    QList<TZorvPage *> pages;

    TFixture()
    {
        for (const char *t : {"A", "B", "C", "D"})
            pages << doc.AddPage(doc.MainModule(), QString::fromLatin1(t));
    }
    QStringList Tracked() const
    {
        QStringList out;
        for (TZorvAbstractPage *p : manager.LoadedPages())
            out << p->Title();
        return out;
    }
};

TEST(PageDataManagement, ReloadMovesThePageToTheEnd)
{
    TFixture f;
    f.manager.SetWorkerMode(wmManualManagement);
    // A, then A B, then B A: loading A again moves it behind B instead of listing it twice.
    for (int i : {0, 1, 0})
        f.manager.AddLoadedPage(f.pages[i]);
    f.manager.AddLoadedPage(nullptr);
    EXPECT_EQ(f.Tracked(), QStringList({"B", "A"}));

    // Removing, removing what is not tracked and adding again keep the order
    // of last load and track each page once.
    f.manager.RemoveLoadedPage(f.pages[1]);
    f.manager.RemoveLoadedPage(f.pages[1]);
    f.manager.RemoveLoadedPage(f.pages[3]);
    EXPECT_EQ(f.Tracked(), QStringList({"A"}));
    // Traced from A: A B, A B C, B C A, C A B, C A B D, C A D B.
    for (int i : {1, 2, 0, 1, 3, 1})
        f.manager.AddLoadedPage(f.pages[i]);
    EXPECT_EQ(f.Tracked(), QStringList({"C", "A", "D", "B"}));
    f.manager.RemoveLoadedPage(f.pages[0]);
    f.manager.AddLoadedPage(f.pages[0]);
    EXPECT_EQ(f.Tracked(), QStringList({"C", "D", "B", "A"}));
}

TEST(PageDataManagement, AutomaticModeUnloadsTheOldest)
{
    TFixture f;
    f.manager.SetWorkerMode(wmAutoManagement);
    f.manager.SetMaxAllowLoadPageCount(2);
    // The manager picks the page; the handler has two duties, to store and unload it and to take
    // it off the list.
    f.manager.RegisterCleanPageDataEvent([&](TZorvAbstractPage *p) {
        f.doc.StoreAndRecycle(p);
        f.manager.RemoveLoadedPage(p);
    });
    for (int i : {0, 1, 2})
        f.manager.AddLoadedPage(f.pages[i]);
    EXPECT_EQ(f.Tracked(), QStringList({"B", "C"}));
    EXPECT_FALSE(f.pages[0]->IsLoaded());
    EXPECT_TRUE(f.pages[1]->IsLoaded());
    EXPECT_TRUE(f.doc.Store.IsExist(f.pages[0]->ID()));
}

// The handler either throws or leaves the page as it is. The exception stays inside AddLoadedPage,
// and in both cases the manager stops tracking the pages while their contents stay in memory, so
// no content is lost.
TEST(PageDataManagement, FailingHandlerEmptiesTheListAndUnloadsNothing)
{
    for (bool raise : {true, false}) {
        TFixture f;
        f.manager.SetMaxAllowLoadPageCount(2);
        f.manager.RegisterCleanPageDataEvent([&](TZorvAbstractPage *) {
            if (raise)
                throw EHalvikError(QStringLiteral("no"));
            // otherwise: leaves the page loaded
        });
        for (int i : {0, 1, 2})
            f.manager.AddLoadedPage(f.pages[i]);
        EXPECT_TRUE(f.Tracked().isEmpty()) << "raise " << raise;
        for (int i : {0, 1, 2})
            EXPECT_TRUE(f.pages[i]->IsLoaded());
    }
}

// Brackets are counted: while one is open the list may exceed the limit, and closing the outermost
// one unloads. Here three pages meet a limit of 1, so the handler runs twice, for A and B, and C
// stays.
TEST(PageDataManagement, NestedBracketsCleanUpOnceAtTheOutermostEnd)
{
    TFixture f;
    f.manager.SetMaxAllowLoadPageCount(1);
    int calls = 0;
    f.manager.RegisterCleanPageDataEvent([&](TZorvAbstractPage *p) {
        ++calls;
        f.doc.StoreAndRecycle(p);
        f.manager.RemoveLoadedPage(p);
    });
    f.manager.BeginLoadPageData();
    f.manager.BeginLoadPageData();
    f.manager.AddLoadedPage(f.pages[0]);
    f.manager.AddLoadedPage(f.pages[1]);
    f.manager.AddLoadedPage(f.pages[2]);
    f.manager.EndLoadPageData();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.Tracked().size(), 3);
    f.manager.EndLoadPageData();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.Tracked(), QStringList({"C"}));
    EXPECT_EQ(f.manager.CacheCounter(), 0);
}

// Four pages pass a limit of 1 without a call: in manual mode the limit has no effect.
TEST(PageDataManagement, ManualModeKeepsEverything)
{
    TFixture f;
    f.manager.SetWorkerMode(wmManualManagement);
    f.manager.SetMaxAllowLoadPageCount(1);
    int calls = 0;
    f.manager.RegisterCleanPageDataEvent([&](TZorvAbstractPage *) { ++calls; });
    for (TZorvPage *p : f.pages)
        f.manager.AddLoadedPage(p);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.Tracked().size(), 4);
}

// ---- loading and recycling pages -------------------------------------------------

TEST(PageLoading, RecycleAndLoadRoundTrip)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    p->PageDocument()->SetRemark(QStringLiteral("kept"));

    EXPECT_THROW(p->RecyclePage(), EZvException) << "the content must be stored first";
    EXPECT_TRUE(p->IsLoaded());

    doc.StoreAndRecycle(p);
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_FALSE(p->IsModified());
    p->RecyclePage(); // not loaded: nothing happens
    EXPECT_FALSE(p->IsLoaded());

    // Saving an unloaded page copies the stored content.
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    p->SaveToStream(&out);
    EXPECT_TRUE(out.data().contains("kept"));

    // Asking for the content loads it, so this line causes the state that the next checks look at.
    EXPECT_EQ(p->PageDocument()->Remark(), QStringLiteral("kept"));
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_FALSE(doc.Store.IsExist(p->ID())) << "the loaded page owns its content again";
    EXPECT_EQ(doc.AfterLoadedCount, 1);
    auto *pdm = static_cast<TZorvDocumentPageDataManagement *>(doc.PageDataManagement());
    EXPECT_TRUE(pdm->LoadedPages().contains(p));

    p->SetIsLoadToWorker(true);
    EXPECT_FALSE(pdm->LoadedPages().contains(p)) << "the page in the editor is never a candidate";
    p->SetIsLoadToWorker(false);
    EXPECT_TRUE(pdm->LoadedPages().contains(p));
}

TEST(PageLoading, DamagedPageIsReportedAndKeepsItsStoredCopy)
{
    TTestDocument doc;
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("Broken"));
    doc.StoreAndRecycle(p);
    // The controls tag is not closed, so parsing fails.
    doc.Store.Items[p->ID()] = QByteArray("<zizaze><controls></zizaze>");
    try {
        p->PageDocument();
        FAIL() << "a damaged page must not load";
    } catch (const EHalvikError &e) {
        // The user reads the page's title; the report gets its ID besides.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken")));
        EXPECT_TRUE(ReportedMessage(e).contains(p->ID()));
    }
    // A failed load changes nothing: unlike a good one it leaves the bytes in the store, so a
    // later save can still pass them on.
    EXPECT_FALSE(p->IsLoaded());
    EXPECT_EQ(doc.Store.Items.value(p->ID()), QByteArray("<zizaze><controls></zizaze>"));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    p->SaveToStream(&out);
    EXPECT_EQ(out.data(), QByteArray("<zizaze><controls></zizaze>")) << "saving writes it back unchanged";

    TZorvPage *missing = doc.AddPage(doc.MainModule(), QStringLiteral("Missing"));
    doc.StoreAndRecycle(missing);
    // Without stored bytes there is nothing to load from, and that is an error instead of an empty
    // page.
    doc.Store.Items.remove(missing->ID());
    EXPECT_THROW(missing->LoadPage(), EZvException);
}

// ---- image list ------------------------------------------------------------------------

TEST(ImageList, ReplacingFreesTheOldOwnedEntity)
{
    int alive = 0;
    // Counts live instances, so the test sees each deletion. The counter is declared outside the
    // inner block because the owning list deletes its last entity when that block ends.
    struct Counted : TImageCacheEntity
    {
        explicit Counted(int &n) : counter(n) { ++counter; }
        ~Counted() { --counter; }
        int &counter;
    };
    {
        TDocumentImageList owning(true);
        owning.Add(QStringLiteral("K.png"), new Counted(alive));
        auto *second = new Counted(alive);
        owning.Add(QStringLiteral("K.png"), second);
        EXPECT_EQ(alive, 1);
        // Replacing deletes the old entity, so the list has to notice that old and new are the
        // same; otherwise it would keep a deleted pointer.
        owning.Add(QStringLiteral("K.png"), second);
        EXPECT_EQ(owning.GetItems(QStringLiteral("K.png")), second) << "re-adding the same entity keeps it";

        TDocumentImageList page(false);
        page.AddRange(owning);
        page.Clear();
        EXPECT_EQ(alive, 1) << "a page's list never frees";
        EXPECT_THROW(owning.Add(QString(), new TImageCacheEntity), EZvException);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ImageList, ClearByReferenceCount)
{
    TDocumentImageList list(true);
    for (const char *k : {"A.png", "B.png", "C.jpg"})
        list.Add(QString::fromLatin1(k), new TImageCacheEntity(QString::fromLatin1(k), QStringLiteral("/cache/x")));
    // The sequence is to reset, count the uses, then clear: an entry at 0 when the clearing runs
    // is removed, and its key goes to the callback.
    list.ResetImageReferenceCount();
    for (const char *k : {"A.png", "B.png", "C.jpg"})
        list.GetItems(QString::fromLatin1(k))->UseCount = 1;
    QStringList told;
    list.ClearImagesByReferenceCount([&](const QString &k) { told << k; });
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(list.Count(), 3);

    list.GetItems(QStringLiteral("B.png"))->UseCount = 0;
    list.ClearImagesByReferenceCount([&](const QString &k) { told << k; });
    EXPECT_EQ(told, QStringList({"B.png"}));
    EXPECT_FALSE(list.Contain(QStringLiteral("B.png")));
    EXPECT_FALSE(list.Contain(QStringLiteral("a.png"))) << "keys compare exactly";

    QStringList keys;
    for (auto [key, entity] : list)
        keys << key;
    keys.sort();
    EXPECT_EQ(keys, QStringList({"A.png", "C.jpg"}));
    // A null callback is accepted, here with both remaining entries in use and nothing to remove.
    list.ClearImagesByReferenceCount(nullptr);
}

} // namespace
