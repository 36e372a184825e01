// The outline on a page of 5,000 top-level components: its build and first
// paint against a plain tree view over a standard model of the same captions,
// and 1,000 components added to the page in one notification.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvXmlArena.h>
#include <panels/UOutlineTree.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kComponents = 5000;
constexpr int kAdded = 1000;

// Builds one flat list of ACount controls on a grid of 50 columns with a step of 20, in order of
// k. Number 123 gets x = 23 * 20 = 460 and y = 2 * 20 = 40; the last of 5,000 gets x = 980 and y =
// 1980.
QByteArray ControlsXml(int ACount)
{
    QByteArray out = "<controls>";
    for (int k = 0; k < ACount; ++k)
        out += "<control controlID=\"c" + QByteArray::number(k) + "\" controlTypeID=\"Image\" zOrder=\"" +
               QByteArray::number(k) + "\" x=\"" + QByteArray::number(k % 50 * 20) + "\" y=\"" +
               QByteArray::number(k / 50 * 20) + "\" w=\"16\" h=\"16\"/>";
    return out + "</controls>";
}

// The captions are collected from the loaded page, so the plain tree shows the text of the same
// components without asking for it while it is timed.
struct TOutlinePage : zvbench::TBenchPage
{
    TOutlinePage()
    {
        PutControls(ControlsXml(kComponents));
        Worker->LoadPage(Page, false, false);
        for (TZorvComponent *C : Worker->RootGroup()->Items())
            Captions << C->GetDisplayName() + QStringLiteral(" ") + C->ID();
    }
    QStringList Captions;
};

// Built in main once the application exists; the benchmarks use it without a check.
std::unique_ptr<TOutlinePage> GPage;

void BM_OutlineLoadAndPaint(benchmark::State &state)
{
    TOutlineTreeView Outline;
    Outline.resize(300, 800);
    Outline.SetPageWorker(GPage->Worker.get());
    QImage Target(300, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Outline.Load(GPage->Worker->RootGroup());
        // Events that the load posts are handled here, so their work counts in the measured time
        // and is done before the picture is taken.
        QCoreApplication::processEvents();
        Outline.render(&Target);
    }
    // The outline lets go of the page's components here; the page itself lives on for the next
    // benchmark.
    Outline.Clear();
}
BENCHMARK(BM_OutlineLoadAndPaint)->Unit(benchmark::kMillisecond);

void BM_PlainTreeView(benchmark::State &state)
{
    QTreeView View;
    View.resize(300, 800);
    QImage Target(300, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The model is made and destroyed in each iteration, so the time includes freeing its
        // items.
        QStandardItemModel Model;
        QStandardItem *Root = Model.invisibleRootItem();
        // The rows run from the last caption to the first: row 0 holds component 4999.
        for (int i = GPage->Captions.size() - 1; i >= 0; --i)
            Root->appendRow(new QStandardItem(GPage->Captions.at(i)));
        View.setModel(&Model);
        View.render(&Target);
        // The view is detached before the model goes out of scope.
        View.setModel(nullptr);
    }
}
BENCHMARK(BM_PlainTreeView)->Unit(benchmark::kMillisecond);

/** Milliseconds for the outline to take 1,000 components added in one notification. */
double AddThousandMs()
{
    TOutlineTreeView Outline;
    Outline.resize(300, 800);
    Outline.SetPageWorker(GPage->Worker.get());
    Outline.Load(GPage->Worker->RootGroup());
    QCoreApplication::processEvents();
    TZorvRootGroup *Root = GPage->Worker->RootGroup();
    QList<TZorvComponent *> Added;
    // The z orders go on after the page's own, from 5000 to 5999. Building the components stays
    // outside the timed part, which holds the notification alone.
    for (int i = 0; i < kAdded; ++i)
        Added << new TZorvComponent(Root, kComponents + i, nullptr, QStringLiteral("Image"));
    const auto t0 = std::chrono::steady_clock::now();
    Root->NotificationComsAdd(Added);
    const auto t1 = std::chrono::steady_clock::now();
    // The outline is emptied before the components it was told about are deleted; this function
    // owns them.
    Outline.Clear();
    qDeleteAll(Added);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first, before the page builds its XML.
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GPage = std::make_unique<TOutlinePage>();
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("outline_load_vs_treeview", "BM_OutlineLoadAndPaint", "BM_PlainTreeView");
    std::printf("add1000_ms %.3f\n", AddThousandMs());
    std::fflush(stdout);
    benchmark::Shutdown();
    // Released by hand: as a global it would otherwise outlive the application and the factories.
    GPage.reset();
    ReleaseFactoryInstance();
    return 0;
}
