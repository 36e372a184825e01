// The container kinds: a page of 5,000 of them, each made as the editor makes
// a new one (with its panels, areas and their children), loaded onto the
// canvas against the same page with the plain component that keeps
// everything standing in for each top-level container. The time is taken per
// component built: a container builds its panels and children, the stand-in
// only itself.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvGroup.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"Panel", "ScrollView", "StackPanel", "ContentPanel", "ImageSlider"};

struct TCanvas : zvbench::TKindsBenchPage
{
    TCanvas() : TKindsBenchPage(kKinds, true) {}
};

std::unique_ptr<TCanvas> GCanvas;

TCanvas &Canvas()
{
    if (!GCanvas)
        GCanvas = std::make_unique<TCanvas>();
    return *GCanvas;
}

void BM_ContainerKindsLoad(benchmark::State &state)
{
    Canvas().LoadPerComponentBuilt(state, false);
}

void BM_ContainerGenericLoad(benchmark::State &state)
{
    Canvas().LoadPerComponentBuilt(state, true);
}

// The time given per iteration is one component's share of a whole load: left to
// itself the library would repeat the load until those shares add up to its
// minimum time, tens of thousands of whole loads. A fixed count of loads keeps
// what is measured and lets the run end.
BENCHMARK(BM_ContainerKindsLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerGenericLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_ab_load_vs_generic", "BM_ContainerKindsLoad/iterations:8/manual_time",
                       "BM_ContainerGenericLoad/iterations:8/manual_time");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
