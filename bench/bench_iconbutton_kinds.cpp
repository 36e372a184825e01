// The icon-button family, the icon bar, the field bars and the toolbars: a page
// of 5,000 of them, each made as the editor makes a new one (with its parts and
// cells), loaded onto the canvas against the same page with the plain component
// that keeps everything standing in for each top-level one. The time is taken
// per component built: an icon button builds its four parts, an icon bar its
// four buttons with theirs, the stand-in only itself.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvGroup.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"IconButton2", "IconLabel2",  "AlarmIcon2",        "IconBar",     "TopField",
                              "BottomField", "EditToolbar", "FormattingToolbar", "QuickToolbar"};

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

void Load(benchmark::State &state, bool AGeneric)
{
    TCanvas &c = Canvas();
    if (AGeneric)
        zvbench::RegisterGenericStandIns(kKinds);
    qsizetype built = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!c.Worker->LoadPage(c.Page, false, false))
            state.SkipWithError("load failed");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        QList<TZorvComponent *> all;
        c.Worker->RootGroup()->GetAllChildComs(all);
        built = all.size();
        state.SetIterationTime(took.count() / double(std::max<qsizetype>(1, built)));
    }
    state.counters["built"] = double(built);
    ZvRegisterKinds();
}

void BM_IconButtonKindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_IconButtonGenericLoad(benchmark::State &state)
{
    Load(state, true);
}

// The time given per iteration is one component's share of a whole load: left to
// itself the library would repeat the load until those shares add up to its
// minimum time, tens of thousands of whole loads. A fixed count of loads keeps
// what is measured and lets the run end.
BENCHMARK(BM_IconButtonKindsLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconButtonGenericLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_ah_load_vs_generic", "BM_IconButtonKindsLoad/iterations:8/manual_time",
                       "BM_IconButtonGenericLoad/iterations:8/manual_time");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
