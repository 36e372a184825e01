// The navigation kinds: a page of 5,000 of them loaded onto the canvas
// against the same page with the plain component that keeps everything
// standing in for each; a 2,000-line site map (half of it one chain 1,000
// deep) built and laid out against ten 200-line maps of the same shape.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <document/UZorvComModels.h>
#include <kinds/UZorvComNavKinds.h>
#include <kinds/ZvKindsRegistration.h>

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"ButtonBar", "ScopeBar",       "LinkBar", "BreadCrumbs", "SiteMap",
                              "Tab",       "VerticalTabBar", "Tabs",    "Accordion"};

struct TCanvas : zvbench::TKindsBenchPage
{
    TCanvas() : TKindsBenchPage(kKinds) {}
};

std::unique_ptr<TCanvas> GCanvas;

TCanvas &Canvas()
{
    if (!GCanvas)
        GCanvas = std::make_unique<TCanvas>();
    return *GCanvas;
}

void Load(benchmark::State &state, bool AGeneric)
{
    Canvas().LoadRepeatedly(state, AGeneric);
}

void BM_NavKindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_NavGenericLoad(benchmark::State &state)
{
    Load(state, true);
}

/** A map of ALines lines: a root, a chain half as deep as the map, then flat pages under the root. */
QString MapText(int ALines)
{
    QStringList lines{QStringLiteral("Home")};
    const int chain = ALines / 2;
    for (int i = 1; i <= chain; ++i)
        lines << QString(i, u'-') + QStringLiteral("Deep ") + QString::number(i);
    while (lines.size() < ALines)
        lines << QStringLiteral("-Page ") + QString::number(lines.size());
    return lines.join(QStringLiteral("\r\n"));
}

/** AMaps site maps of ALines lines each, their text set (built, measured, laid out) again and again. */
void BuildMaps(benchmark::State &state, int AMaps, int ALines)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    c.Worker->RootGroup()->DeleteAllComs(false);
    std::vector<TZorvSiteMap *> maps;
    for (int i = 0; i < AMaps; ++i)
        maps.push_back(qobject_cast<TZorvSiteMap *>(
            c.Worker->RootGroup()->CreateNewCom(QStringLiteral("SiteMap"), QPointF(0, 0), false, QString())));
    const QString text = MapText(ALines);
    for (auto _ : state) {
        state.PauseTiming();
        for (TZorvSiteMap *m : maps)
            m->SetMultilineText(QStringLiteral("Home"));
        state.ResumeTiming();
        for (TZorvSiteMap *m : maps)
            m->SetMultilineText(text);
        benchmark::DoNotOptimize(maps.front()->Width());
    }
}

void BM_SiteMap2000(benchmark::State &state)
{
    BuildMaps(state, 1, 2000);
}

void BM_SiteMap10x200(benchmark::State &state)
{
    BuildMaps(state, 10, 200);
}

BENCHMARK(BM_NavKindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavGenericLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteMap2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteMap10x200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_ae_load_vs_generic", "BM_NavKindsLoad", "BM_NavGenericLoad");
    reporter.PrintRatio("sitemap_2000_vs_10x200", "BM_SiteMap2000", "BM_SiteMap10x200");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
