// The project tree on 5,000 pages in 200 modules: building it against a plain
// tree widget of the same rows, opening a page by ID, and writing the order
// back against a plain walk of the nodes (as a save finds it, and right after
// a row moved, when every row is compared again), and pasting 500 copied pages
// against the document cloning and adding them alone.

#include "BenchSupport.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvSimpleProject.h>

#include <QApplication>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kModules = 200;
constexpr int kPagesPerModule = 25;

/** A new personal project of the default factory. */
std::unique_ptr<TProjectManager> NewProjectManager()
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    CurrentProjectType = ptPersonalProject;
    auto manager = std::make_unique<TProjectManager>();
    manager->CreateNew(nullptr, nullptr, TZorvProjectParams());
    return manager;
}

struct TProject
{
    TProject()
    {
        Manager = NewProjectManager();
        TZorvDocument *doc = Manager->Document();
        TZorvMainModule *main = doc->GetMainModule();
        for (TZorvAbstractNode *n : QList<TZorvAbstractNode *>(main->AllNodeItems()))
            main->RemoveNode(n, true, false);
        for (int m = 0; m < kModules; ++m) {
            TZorvModule *mod = doc->AddModule(main, QStringLiteral("Module %1").arg(m));
            for (int p = 0; p < kPagesPerModule; ++p)
                Pages << doc->AddPage(mod, QStringLiteral("Page %1.%2").arg(m).arg(p))->ID();
        }
        Tree = std::make_unique<TZorvSimpleProjectTree>(nullptr, Manager.get());
        Tree->resize(300, 800);
    }
    ~TProject()
    {
        Tree.reset();
        Manager.reset();
        ReleaseFactoryInstance();
    }
    std::unique_ptr<TProjectManager> Manager;
    std::unique_ptr<TZorvSimpleProjectTree> Tree;
    QStringList Pages;
};

TProject &Project()
{
    static TProject *p = new TProject;
    return *p;
}

void BM_TreeBuild(benchmark::State &state)
{
    TProject &p = Project();
    for (auto _ : state)
        p.Tree->LoadProject();
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidget(benchmark::State &state)
{
    QTreeWidget tree;
    tree.resize(300, 800);
    for (auto _ : state) {
        tree.clear();
        auto *top = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Project")));
        for (int m = 0; m < kModules; ++m) {
            auto *mod = new QTreeWidgetItem(top, QStringList(QStringLiteral("Module %1").arg(m)));
            for (int k = 0; k < kPagesPerModule; ++k)
                new QTreeWidgetItem(mod, QStringList(QStringLiteral("Page %1.%2").arg(m).arg(k)));
        }
        top->setExpanded(true);
    }
}
BENCHMARK(BM_PlainTreeWidget)->Unit(benchmark::kMillisecond);

void BM_WriteOrder(benchmark::State &state)
{
    TProject &p = Project();
    p.Tree->LoadProject();
    for (auto _ : state)
        p.Tree->UpdatePageItemIndex();
}
BENCHMARK(BM_WriteOrder)->Unit(benchmark::kMicrosecond);

/** The write-back after a row moved: the whole tree is compared again. */
void BM_WriteOrderAfterAMove(benchmark::State &state)
{
    TProject &p = Project();
    p.Tree->LoadProject();
    TZorvTreeViewItem *main = p.Tree->TopItem(0);
    for (auto _ : state) {
        // The last module leaves and comes back to its place: the rows changed.
        TZorvTreeViewItem *last = main->ChildItem(main->childCount() - 1);
        const bool expanded = last->isExpanded();
        main->TakeChildItem(last);
        main->AddChildItem(last);
        last->setExpanded(expanded);
        p.Tree->UpdatePageItemIndex();
    }
}
BENCHMARK(BM_WriteOrderAfterAMove)->Unit(benchmark::kMicrosecond);

void BM_WalkNodes(benchmark::State &state)
{
    TProject &p = Project();
    TZorvMainModule *main = p.Manager->Document()->GetMainModule();
    for (auto _ : state) {
        int seen = 0;
        std::function<void(TZorvAbstractNode *)> walk = [&](TZorvAbstractNode *n) {
            n->SetIsExpanded(n->IsExpanded());
            ++seen;
            for (TZorvAbstractNode *c : n->AllNodeItems())
                walk(c);
        };
        walk(main);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_WalkNodes)->Unit(benchmark::kMicrosecond);

constexpr int kPastedPages = 500;

/** A project with a folder of 500 pages to copy and an empty folder to paste into. */
struct TPasteProject
{
    TPasteProject()
    {
        Manager = NewProjectManager();
        TZorvDocument *doc = Manager->Document();
        TZorvMainModule *main = doc->GetMainModule();
        Source = doc->AddModule(main, QStringLiteral("Source"));
        for (int p = 0; p < kPastedPages; ++p)
            doc->AddPage(Source, QStringLiteral("Page %1").arg(p));
        Target = doc->AddModule(main, QStringLiteral("Target"));
        Tree = std::make_unique<TZorvProjectTree>(nullptr, Manager.get());
        Tree->resize(300, 800);
        Tree->LoadProject();
    }
    /** Empties the target folder (not timed). */
    void Clear()
    {
        for (TZorvAbstractNode *n : QList<TZorvAbstractNode *>(Target->AllNodeItems()))
            Target->RemoveNode(n, true, false);
    }
    std::unique_ptr<TProjectManager> Manager;
    std::unique_ptr<TZorvProjectTree> Tree;
    TZorvModule *Source = nullptr;
    TZorvModule *Target = nullptr;
};

TPasteProject &PasteProject()
{
    static TPasteProject *p = new TPasteProject;
    return *p;
}

void BM_Paste500(benchmark::State &state)
{
    TPasteProject &p = PasteProject();
    TZorvTreeViewItem *source = p.Tree->FindTreeViewItem(p.Source);
    QList<TZorvTreeViewItem *> pages;
    for (int i = 0; i < source->childCount(); ++i)
        pages << source->ChildItem(i);
    p.Tree->SelectItems(pages);
    p.Tree->Copy(true);
    for (auto _ : state) {
        p.Tree->SelectItems({p.Tree->FindTreeViewItem(p.Target)});
        p.Tree->Paste();
        state.PauseTiming();
        p.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste500)->Unit(benchmark::kMillisecond);

/** The document's share of the same paste: cloning the 500 pages and adding them. */
void BM_Clone500(benchmark::State &state)
{
    TPasteProject &p = PasteProject();
    TZorvDocument *doc = p.Manager->Document();
    const QList<TZorvAbstractNode *> pages = p.Source->AllNodeItems();
    for (auto _ : state) {
        {
            TCloneBatch batch(doc->CloneHubs());
            for (TZorvAbstractNode *n : pages)
                p.Target->AddNode(n->Clone(true, true), true, true);
        }
        state.PauseTiming();
        p.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone500)->Unit(benchmark::kMillisecond);

/** Microseconds per OpenPage by ID over AKinds pages far apart (the document keeps
 *  20 pages loaded: up to that the pages' contents are read once, beyond it most
 *  openings read the page again). */
double OpenPageMicroseconds(int AKinds)
{
    TProject &p = Project();
    p.Tree->LoadProject();
    QStringList ids;
    for (int i = 0; i < AKinds; ++i)
        ids << p.Pages[(i * 997) % p.Pages.size()];
    for (const QString &id : ids) // the contents read once before timing
        p.Tree->OpenPage(id);
    const int n = 400;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        p.Tree->OpenPage(ids[i % ids.size()]);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("tree_build_vs_plain", "BM_TreeBuild", "BM_PlainTreeWidget");
    reporter.PrintRatio("write_order_vs_walk", "BM_WriteOrder", "BM_WalkNodes");
    reporter.PrintRatio("paste500_vs_clone", "BM_Paste500", "BM_Clone500");
    reporter.PrintRatio("write_order_after_a_move_vs_walk", "BM_WriteOrderAfterAMove", "BM_WalkNodes");
    std::printf("open_page_us %.3f\n", OpenPageMicroseconds(10));
    std::printf("open_page_reading_the_page_us %.3f\n", OpenPageMicroseconds(400));
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
