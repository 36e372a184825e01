// The inspector's rows: a mixed selection of 500 components of five classes
// against a plain scan asking each class for the 168 map names, and building
// and filling the common panel for one text component.

#include "BenchSupport.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <document/UZorvPropConsts.h>
#include <editor/UZorvPageWorker.h>
#include <panels/UZorvPropertyPanel.h>

#include <QApplication>
#include <QSet>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// One page shared by both benchmarks and by the fill timing, so all three work on the same
// components. Mixed and Text point at components created through the worker's root group.
struct TPage
{
    TPage()
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(2000, 2000);
        TZorvPage *page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        page->PageDocument()->SetPageSize(QSize(2000, 2000));
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(Doc.get());
        Worker->LoadPage(page, false, false);
        const char *kinds[] = {"Button", "Image", "Tree", "AvatarEx", "Repeater"};
        // The kinds take turns, which gives 100 components of each. They stand in a grid of 20
        // columns and 25 rows: i = 499 lands in column 19, row 24, at (1150, 1450), inside the
        // 2000 by 2000 page.
        for (int i = 0; i < 500; ++i)
            if (TZorvComponent *c = Worker->RootGroup()->CreateNewCom(QString::fromLatin1(kinds[i % 5]),
                                                                     QPointF(10 + (i % 20) * 60, 10 + (i / 20) * 60),
                                                                     false, QString()))
                Mixed << c;
        Text = Worker->RootGroup()->CreateNewCom(QStringLiteral("TextInput"), QPointF(5, 5), false, QString());
        QSet<QByteArray> classes;
        for (TZorvComponent *c : std::as_const(Mixed))
            classes.insert(c->metaObject()->className());
        // A kind that could not be created is skipped above, which would make both sides of the
        // ratio cheaper without notice, so the run ends here instead.
        if (Mixed.size() != 500 || classes.size() != 5 || !Text) {
            std::fprintf(stderr, "the page lacks components: %d of 5 classes\n", int(classes.size()));
            std::abort();
        }
        // Converted once here because indexOfProperty takes a C string; the conversion stays out
        // of the timed scan.
        for (const TPropMapEntry *e : TPropMap::GetItems())
            Names << e->Name.toLatin1();
    }
    std::unique_ptr<TZorvDocument> Doc;
    std::unique_ptr<TZorvPageWorker> Worker;
    QList<TZorvComponent *> Mixed;
    TZorvComponent *Text = nullptr;
    QList<QByteArray> Names;
};

TPage &Page()
{
    // Built on the first call, which comes after main has made the QApplication that widgets need.
    // It is never deleted: a static object would be destroyed after main returns, when the
    // application is already gone.
    static TPage *p = new TPage;
    return *p;
}

void BM_Mixed500Rows(benchmark::State &state)
{
    TPage &p = Page();
    TPropertyValueBuidler builder;
    for (auto _ : state) {
        // The builder lives across the rounds, so the rows of the round before are cleared first.
        builder.ClearPropObjects();
        builder.SetCurrentComList(&p.Mixed);
        builder.BuildComPropjects();
        benchmark::DoNotOptimize(builder.PropObjects().size());
    }
}
BENCHMARK(BM_Mixed500Rows)->Unit(benchmark::kMillisecond);

void BM_Mixed500Scan(benchmark::State &state)
{
    TPage &p = Page();
    for (auto _ : state) {
        int found = 0;
        // Each component is asked for each name, so 168 names make 84,000 lookups a round.
        // indexOfProperty gives -1 for a missing property, so the comparison adds 1 only for a
        // hit.
        for (TZorvComponent *c : std::as_const(p.Mixed))
            for (const QByteArray &n : std::as_const(p.Names))
                found += c->metaObject()->indexOfProperty(n.constData()) >= 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Mixed500Scan)->Unit(benchmark::kMillisecond);

/** Milliseconds to show and fill the common panel for one text component. */
double FillOneMilliseconds()
{
    TPage &p = Page();
    TCommonPropertyPanel panel;
    panel.resize(300, 800);
    panel.Builder()->PageWorker = p.Worker.get();
    panel.Initia();
    // One load before the clock starts, so that work done only the first time stays out of the
    // mean.
    panel.LoadProperties({p.Text});
    const int n = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        panel.LoadProperties({p.Text});
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication, which picks its platform plugin when it is constructed. A value
    // given by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("mixed500_rows_vs_scan", "BM_Mixed500Rows", "BM_Mixed500Scan");
    // Timed by hand outside the benchmark library, so it is printed whichever benchmarks a filter
    // selects.
    std::printf("fill_one_ms %.3f\n", FillOneMilliseconds());
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
