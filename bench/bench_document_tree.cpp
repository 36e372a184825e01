// Walking and finding over a project tree of about 5,000 nodes: the finder's
// collected walk against a bare recursive walk over the same child lists.

#include "BenchSupport.h"

#include <document/UZorvAbstractDocument.h>

#include <memory>

namespace {

// A document that exists only as two in-memory module roots: it has no data store, and the page
// load and save hooks do nothing, so the benchmarks time the tree code alone.
class TBenchDocument : public TZorvAbstractDocument
{
public:
    TBenchDocument() : FMain(std::make_unique<TZorvMainModule>(this)), FMaster(std::make_unique<TZorvMainMasterModule>(this))
    {
    }
    ~TBenchDocument() override
    {
        // reset() clears the pointer before it deletes the module, so GetMainModule() already
        // returns null while the main module is being destroyed, with the master module still in
        // place.
        FMain.reset();
        FMaster.reset();
    }
    IDocumentDataStore *GetDocumentDataStore() const override { return nullptr; }
    TZorvMainModule *GetMainModule() const override { return FMain.get(); }
    TZorvMainMasterModule *GetMasterModule() const override { return FMaster.get(); }
    void DoAfterPageLoaded(TZorvAbstractPage *) override {}
    void SavePageToDataStore(TZorvAbstractPage *) override {}

private:
    std::unique_ptr<TZorvMainModule> FMain;
    std::unique_ptr<TZorvMainMasterModule> FMaster;
};

/** 50 folders, each with 20 pages, each page with 4 sub-pages: 5,050 nodes. */
TBenchDocument &Tree()
{
    // Built on the first call and never deleted. Each benchmark calls Tree() ahead of its timed
    // loop, so the building is not measured.
    static TBenchDocument *doc = [] {
        auto *d = new TBenchDocument;
        d->SuspendNotification();
        // One counter numbers pages and sub-pages together: "Page 1" holds "Sub 2" to "Sub 5", and
        // the next page is "Page 6".
        int n = 0;
        for (int f = 0; f < 50; ++f) {
            auto *folder = new TZorvModule(d->MainModule(), NewGuidString());
            folder->SetTitle(QStringLiteral("Folder %1").arg(f));
            d->MainModule()->AddNode(folder, false, false);
            for (int p = 0; p < 20; ++p) {
                auto *page = new TZorvPage(folder, NewGuidString());
                page->SetTitle(QStringLiteral("Page %1").arg(++n));
                folder->AddNode(page, false, false);
                for (int s = 0; s < 4; ++s) {
                    auto *sub = new TZorvPage(page, NewGuidString());
                    sub->SetTitle(QStringLiteral("Sub %1").arg(++n));
                    page->AddNode(sub, false, false);
                }
            }
        }
        d->RestartNotification();
        return d;
    }();
    return *doc;
}

// Counts the page nodes below n, not n itself, and descends into every child whatever its type. A
// page with four leaf sub-pages adds 5 to its parent's total: 1 for itself and 4 from the
// recursion.
int PlainCount(const TZorvAbstractNode *n)
{
    int count = 0;
    for (const TZorvAbstractNode *c : n->AllNodeItems()) {
        if (c->NodeDataType() == ndtPageData)
            ++count;
        count += PlainCount(c);
    }
    return count;
}

void BM_PlainWalk(benchmark::State &state)
{
    TBenchDocument &doc = Tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainCount(doc.MainModule()));
}
BENCHMARK(BM_PlainWalk);

void BM_FindAll(benchmark::State &state)
{
    TBenchDocument &doc = Tree();
    for (auto _ : state) {
        // The result list is built anew in every iteration, so its allocation and filling are part
        // of the time, while the plain walk only counts.
        QList<TZorvAbstractNode *> pages = doc.Finder().GetAllNodes(doc.MainModule(), false, false, {ndtPageData});
        benchmark::DoNotOptimize(pages.size());
    }
}
BENCHMARK(BM_FindAll);

void BM_FindLastNodeByID(benchmark::State &state)
{
    TBenchDocument &doc = Tree();
    // Fetched outside the loop so that only the lookup is timed. With the last page node as the
    // goal, a search in tree order has to pass nearly all other nodes first.
    const QString last = doc.MainModule()->GetLastNode(ndtPageData)->ID();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.FindNodeByID(last));
}
BENCHMARK(BM_FindLastNodeByID);

void BM_TraverseAllPages(benchmark::State &state)
{
    TBenchDocument &doc = Tree();
    for (auto _ : state) {
        int count = 0;
        doc.TraverseAllPages([&](TZorvPage *) { ++count; });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_TraverseAllPages);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    // The reporter gets the command line before benchmark::Initialize removes the flags it
    // recognises.
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered benchmarks exactly. All three ratios share the plain
    // walk as their baseline.
    reporter.PrintRatio("find_all_vs_plain_walk", "BM_FindAll", "BM_PlainWalk");
    reporter.PrintRatio("find_by_id_vs_plain_walk", "BM_FindLastNodeByID", "BM_PlainWalk");
    reporter.PrintRatio("traverse_pages_vs_plain_walk", "BM_TraverseAllPages", "BM_PlainWalk");
    benchmark::Shutdown();
    return 0;
}
