// The range, widget, chart and form kinds: a page of 5,000 of them, the charts
// and forms with texts of 20 lines, loaded onto the canvas against the same
// page with the plain component that keeps everything standing in for each.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvGroup.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/UZorvComChartKinds.h>

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"Slider",        "VolumeSlider",  "HorizontalScrollBar", "VerticalScrollbar",
                              "ProgressBar",   "NumericStepper", "DateTimePicker",     "Spinner",
                              "HSlider",       "VSlider",        "CircleProgressBar",  "ColumnChart",
                              "BarChart",      "PageControl",    "PageControlEx",      "ColumnChartEx",
                              "BarChartEx",    "PieChartEx",     "LineChartEx",        "Form"};

/** Twenty data lines of the kind (form rows for the form). */
QString TwentyLines(const TZorvComponent *ACom)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i) {
        if (ACom->TypeID() == QLatin1String("Form"))
            lines << QStringLiteral("Field %1,value %1,%2").arg(i).arg(i % 3 ? QStringLiteral("v60") : QStringLiteral("(o)"));
        else if (ACom->TypeID() == QLatin1String("LineChartEx"))
            lines << QStringLiteral("%1,%2,-,%3").arg(i * 5).arg(100 - i * 5).arg(i * 3);
        else
            lines << QStringLiteral("%1.5,%2").arg(i * 5).arg(i % 2 ? QStringLiteral("red") : QString());
    }
    return lines.join(QStringLiteral("\r\n"));
}

struct TCanvas : zvbench::TKindsBenchPage
{
    TCanvas() : TKindsBenchPage(kKinds)
    {
        // The page as the program writes it, then the charts and forms given their 20 lines.
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            if (qobject_cast<TZorvChartBase *>(c) || qobject_cast<TZorvFormComponent *>(c))
                qobject_cast<TZorvTextComponent *>(c)->SetMultilineText(TwentyLines(c));
        Worker->SavePageComsData(true);
    }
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

void BM_RangeKindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_RangeGenericLoad(benchmark::State &state)
{
    Load(state, true);
}

BENCHMARK(BM_RangeKindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeGenericLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_af_load_vs_generic", "BM_RangeKindsLoad", "BM_RangeGenericLoad");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
