// The icons tab on the built libraries: the panel made, its vector All list built and
// its first screen painted, against rendering the same visible glyphs with QSvgRenderer
// into one picture; and one word typed into the vector search box with its results
// listed, against a plain scan of the same lower-cased keys.
#include "BenchSupport.h"
#include "BenchWidgets.h"

#include <assets/UIconManager.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLanguage.h>
#include <panels/FrameIconPanel.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const QSize kHost(260, 720);
const QString kWord = QStringLiteral("arrow");

struct TPanelBench {
    TPanelBench() { Manager.LoadLibrary(); }
    /** A host with the icons tab opened in it, as the window opens it: showing it paints the
     *  first screen once, into the window's picture, as the glyphs are rendered into one. */
    std::unique_ptr<QWidget> Open()
    {
        auto host = std::make_unique<QWidget>();
        host->resize(kHost);
        Manager.CreateLibPanel(host.get());
        auto *panel = qobject_cast<TFrame_IconPanel *>(Manager.LibPanel());
        panel->BuildLibrary();
        host->show();
        QCoreApplication::processEvents();
        return host;
    }
    static TFrame_IconPanel *Panel(QWidget *AHost) { return AHost->findChild<TFrame_IconPanel *>(); }

    TIconManager Manager;
};

std::unique_ptr<TPanelBench> GBench;

TPanelBench &Bench()
{
    if (!GBench)
        GBench = std::make_unique<TPanelBench>();
    return *GBench;
}

void BM_IconPanelOpen(benchmark::State &state)
{
    TPanelBench &b = Bench();
    zvbench::TPaintCount<TFrame_IconPanel> paints;
    for (auto _ : state) {
        auto host = b.Open();
        benchmark::DoNotOptimize(host.get());
    }
    // The time is an open with its first screen drawn, not a host that was never painted.
    if (paints.Count() < int(state.iterations()))
        state.SkipWithError("an open painted no icon panel");
    state.counters["paints"] = double(paints.Count()) / double(qMax<benchmark::IterationCount>(1, state.iterations()));
}

void BM_IconPanelOpenRender(benchmark::State &state)
{
    // The glyphs the first screen shows, at the size the list draws them.
    TPanelBench &b = Bench();
    QList<QByteArray> svgs;
    QSize cell;
    {
        auto host = b.Open();
        TVaskGridView *list = TPanelBench::Panel(host.get())->VectorIcons()->AllList();
        const QRect view = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualRect(list->Row(i));
            if (!r.intersects(view))
                continue;
            cell = r.size();
            auto *asset = TIconFrameBase::ItemAsset(list->Row(i));
            if (auto *svg = dynamic_cast<TZorvSvgAsset *>(asset))
                svgs << svg->GetContents();
        }
    }
    const int side = qMax(16, qMin(cell.width(), cell.height()) / 2);
    for (auto _ : state) {
        QImage image(kHost, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < svgs.size(); ++i) {
            QSvgRenderer renderer(svgs.at(i));
            renderer.render(&p, QRectF(i % 6 * 40 + 10, i / 6 * 40 + 10, side, side));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["glyphs"] = double(svgs.size());
}

std::unique_ptr<QWidget> GSearchHost;

void BM_IconSearch(benchmark::State &state)
{
    if (!GSearchHost)
        GSearchHost = Bench().Open();
    TVaskSearchEdit *search = TPanelBench::Panel(GSearchHost.get())->VectorIcons()->SearchEdit();
    qsizetype hits = 0;
    for (auto _ : state) {
        search->setText(kWord);
        search->RunSearch();
        QCoreApplication::processEvents();
        hits = search->SearchResults().size();
        search->CloseDropDown();
    }
    state.counters["hits"] = double(hits);
}

void BM_IconSearchScan(benchmark::State &state)
{
    if (!GSearchHost)
        GSearchHost = Bench().Open();
    ISearchDataAdapter *adapter = TPanelBench::Panel(GSearchHost.get())->VectorIcons()->SearchEdit()->Adapter();
    QStringList keys;
    qsizetype hits = 0;
    for (int i = 0; i < adapter->GetCount(); ++i)
        keys << adapter->GetItem(i)->GetLowerMatchContent();
    for (auto _ : state) {
        QList<int> found;
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i).contains(kWord))
                found << i;
        hits = found.size();
    }
    state.counters["keys"] = double(keys.size());
    state.counters["hits"] = double(hits);
}

BENCHMARK(BM_IconPanelOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconPanelOpenRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconSearchScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    zvbench::UseBuildTreeResources();
    // The icons' search keys follow the interface language.
    LanguageManager().SwitchLanguage(QStringLiteral("English"));
    ZvRegisterIconPanel();
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("icon_panel_open_vs_render", "BM_IconPanelOpen", "BM_IconPanelOpenRender");
    reporter.PrintRatio("icon_search_vs_scan", "BM_IconSearch", "BM_IconSearchScan");
    std::printf("time icon_search_keystroke_ms %.3f (target under 16)\n", reporter.Time("BM_IconSearch"));
    GSearchHost.reset();
    GBench.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.ExitCode();
}
