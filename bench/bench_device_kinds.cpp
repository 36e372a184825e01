// The device kinds: a page of 5,000 of them loaded onto the canvas against the
// same page with the plain component that keeps everything standing in for
// each; 100 vector shells of mixed types, sizes and directions painted against
// replaying the same drawing, recorded once, with the bare painter.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <kinds/UZorvShellBox.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char *const kKinds[] = {"Switch",        "SwitchIOS",     "StatusBar(IOS)", "StatusBar(Android)",
                              "NavigationBar", "Top ActionBar", "Contexual ActionBar", "Keyboard",
                              "Avatar(Mobile)", "QuickContact", "TimePicker",     "TimePicker2",
                              "IPad2",         "TabletPC2",     "IPhone2",        "Android",
                              "IPad",          "TabletPC",      "IPhone",         "Phone"};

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

void BM_DeviceKindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_DeviceGenericLoad(benchmark::State &state)
{
    Load(state, true);
}

/** 100 shells of the four types, portrait and landscape, from half to twice the design size. */
std::vector<TShellBox> &Shells()
{
    static std::vector<TShellBox> shells = [] {
        std::vector<TShellBox> out;
        for (int i = 0; i < 100; ++i) {
            TShellBox s;
            s.ShellType = TShellBox::TShellType(i % 4);
            s.Direction = (i / 4) % 2 ? SmHori : SmVert;
            s.SetFillColor(i % 3 ? 0xFFF8F9F9 : 0xFF202020);
            const double f = 0.5 + (i % 7) * 0.25;
            QSizeF size = TShellBox::GetShellDesignSize(s.ShellType) * f;
            if (s.Direction == SmHori)
                size.transpose();
            s.SetSize(size);
            out.push_back(s);
        }
        return out;
    }();
    return shells;
}

QImage &Target()
{
    static QImage img(1404, 1404, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void BM_ShellPaint(benchmark::State &state)
{
    for (auto _ : state) {
        QPainter p(&Target());
        for (TShellBox &s : Shells())
            s.Paint(p);
    }
}

void BM_ShellRawPaint(benchmark::State &state)
{
    // The same drawing recorded once: the paths, rectangles and texts replayed as they are.
    static const std::vector<QPicture> recorded = [] {
        std::vector<QPicture> out;
        for (TShellBox &s : Shells()) {
            QPicture pic;
            QPainter p(&pic);
            s.Paint(p);
            p.end();
            out.push_back(pic);
        }
        return out;
    }();
    for (auto _ : state) {
        QPainter p(&Target());
        for (const QPicture &pic : recorded)
            p.drawPicture(0, 0, pic);
    }
}

BENCHMARK(BM_DeviceKindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceGenericLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellRawPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_ad_load_vs_generic", "BM_DeviceKindsLoad", "BM_DeviceGenericLoad");
    reporter.PrintRatio("shell_paint_vs_raw", "BM_ShellPaint", "BM_ShellRawPaint");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
