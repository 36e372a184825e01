// The preview: following a push-transition link between two phone pages of 500
// components, both page pictures included, against loading the target page in
// preview alone; and one move of the text-selection band over 5,000 text
// components against the scene's own index for that rectangle.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvTextComponent.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UXmlNodeHelper.h>
#include <interactions/UPreview.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewController.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

/** A preview of a project of the given platform shown in a window. */
struct TPreviewBench : zvbench::TTwoPageWindow
{
    TPreviewBench(TZorvPlatform APlatform, QSize APageSize) : TTwoPageWindow(APlatform, APageSize) {}
    // Shows the form and page A first, then runs ABeforePreview while no controller exists yet, so
    // the page can still be edited there. The controller gets its container, worker and project
    // before it starts.
    void Start(const std::function<void()> &ABeforePreview = {})
    {
        Form.show();
        QCoreApplication::processEvents();
        ZvShowPageInWorkArea(Container, A);
        if (ABeforePreview)
            ABeforePreview();
        Controller = new TZorvPreviewController(Container);
        Controller->SetPageworkeContainer(Container);
        Controller->SetPageworker(Worker);
        Controller->SetProjectManager(&PM);
        // Transitions are started, never played: the clock of their start is held.
        Controller->SetTransitionScheduler([](int, std::function<void()>) {});
        Controller->Start(0);
        QCoreApplication::processEvents();
    }
    // Null until Start has run.
    TZorvPreviewController *Controller = nullptr;
};

// GLink holds the two phone pages of the link benchmarks, GBand the web page of the selection
// band.
std::unique_ptr<TPreviewBench> GLink, GBand;
// Follows that did not end on page B. Counted while the timer is paused and printed after the run,
// since a missed follow would make the time meaningless.
int GMissed = 0;

/** The link of the first component of the page shown (page A): made anew with every load of A. */
TZorvLink *LinkToB()
{
    // Needs a page with at least one component, since first() is not valid on an empty list. The
    // result must not be kept over a load of A, so each follow looks it up again.
    TZorvLinks &links = GLink->Worker->RootGroup()->Items().first()->Links();
    for (int i = 0; i < links.Count(); ++i)
        if (links.Items(i)->TargetPageID() == GLink->B->ID()) {
            // As a click's trigger does: the link takes the list's transition.
            links.Items(i)->Animate = links.Animate();
            return links.Items(i);
        }
    // No link of the first component leads to B.
    return nullptr;
}

// Puts both link benchmarks back to the same start. A player left from the last follow is stopped
// before page A is loaded under it.
void BackToA()
{
    if (GLink->Controller->PageView())
        GLink->Controller->PageView()->Stop();
    GLink->Worker->LoadPageInPreviewState(GLink->A, nullptr, 0, false, false);
}

void BM_LinkFollowWithTransition(benchmark::State &state)
{
    for (auto _ : state) {
        // Finding the link is part of the measured time; checking the page and going back to A are
        // not.
        GLink->Controller->SkipPage(LinkToB());
        state.PauseTiming();
        if (GLink->Worker->CurrentPage() != GLink->B)
            ++GMissed;
        BackToA();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkFollowWithTransition)->Unit(benchmark::kMillisecond);

void BM_LoadTargetInPreview(benchmark::State &state)
{
    for (auto _ : state) {
        // The baseline loads the same target from the same starting page, without the link and its
        // transition.
        GLink->Worker->LoadPageInPreviewState(GLink->B, nullptr, 0, true, false);
        state.PauseTiming();
        BackToA();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadTargetInPreview)->Unit(benchmark::kMillisecond);

// Gives a slightly different rectangle for each step; the callers use its bottom right corner
// only. Step 0 gives (509, 409), as QRect's corner is left + width - 1, and step 12 gives (515,
// 423). Two steps in a row never give the same corner, so each move really changes the band.
QRect BandRect(int AStep)
{
    return QRect(10 + AStep % 7, 10 + AStep % 5, 500 + AStep % 11, 400 + AStep % 13);
}

void BM_SelectBandMove(benchmark::State &state)
{
    TSelectLayer *band = GBand->Controller->SelectLayer();
    GBand->Controller->ShowSelectLayer();
    // Five pixels right of the left panel and five below the top, in the layer's coordinates.
    const QPoint anchor(GBand->Controller->LeftPanel()->width() + 5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, anchor, band->mapToGlobal(anchor), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press starts the drag that the moves continue; it is sent once, outside the timing.
    QApplication::sendEvent(band, &press);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = anchor + BandRect(step++).bottomRight();
        // As in a real drag, no button changed but the left one is held. sendEvent delivers the
        // event directly, so the handler's work falls within the iteration.
        QMouseEvent move(QEvent::MouseMove, to, band->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(band, &move);
        benchmark::DoNotOptimize(band->SelComRectItems().size());
    }
    QMouseEvent release(QEvent::MouseButtonRelease, anchor, band->mapToGlobal(anchor), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Ends the drag, so that the layer is not left in the middle of a selection.
    QApplication::sendEvent(band, &release);
}
BENCHMARK(BM_SelectBandMove)->Unit(benchmark::kMicrosecond);

void BM_SceneItemsForBand(benchmark::State &state)
{
    TSelectLayer *band = GBand->Controller->SelectLayer();
    const QPoint anchor(GBand->Controller->LeftPanel()->width() + 5, 5);
    int step = 0;
    for (auto _ : state) {
        // The same anchor and steps as in the band benchmark. The corners are taken from the layer
        // to its window and from there to the scene; this mapping is timed along with the query.
        const QRect r(anchor, anchor + BandRect(step++).bottomRight());
        const QPointF tl = MapWidgetPoint(band, band->window(), r.topLeft());
        const QPointF br = MapWidgetPoint(band, band->window(), r.bottomRight());
        const QRectF scene = MapWorkRect(GBand->Worker, QRectF(tl, br), TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
        benchmark::DoNotOptimize(GBand->Worker->Scene()->items(scene, Qt::IntersectsItemBoundingRect).size());
    }
}
BENCHMARK(BM_SceneItemsForBand)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The factory is registered before the first preview fixture creates its project.
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    CurrentProjectType = ptPersonalProject;
    // The text kinds are not built yet: the text base stands in for labels.
    GlobalFactory().RegisterCreator(QStringLiteral("Label"),
                                    [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                       TZorvComContext c) -> TZorvComponent * { return new TZorvTextComponent(g, z, d, id, c); });

    // Assigned before Start is called, because the function given to Start reaches the fixture
    // through GLink.
    GLink = std::make_unique<TPreviewBench>(MtMobile, QSize(360, 640));
    zvbench::FillPage(GLink->A, zvbench::ControlsXml(500, "Button", 20, 18, 16, 16));
    zvbench::FillPage(GLink->B, zvbench::ControlsXml(500, "Button", 20, 18, 16, 16));
    GLink->Start([] {
        // In the editor: the first component of A links to B with a push transition.
        TZorvComponent *source = GLink->Worker->RootGroup()->Items().first();
        source->____AddLink(GLink->B->ID(), nullptr)->Animate = AmPushLeft;
        // The transition is set on the list as well, because LinkToB copies the list's value over
        // the link's own.
        source->Links().SetAnimate(AmPushLeft);
        // Page A is loaded again after each follow, so the link has to be in the saved page and
        // not only in the live components.
        GLink->Worker->SavePageComsData(false);
    });
    // Once by hand, checked: the link shows B and the player holds both pictures.
    if (!LinkToB() || LinkToB()->Animate != AmPushLeft) {
        std::fprintf(stderr, "no link\n");
        // Leaves at once, without destructors, so no benchmark figures are printed for a setup
        // that does not work.
        std::_Exit(1);
    }
    GLink->Controller->SkipPage(LinkToB());
    if (GLink->Worker->CurrentPage() != GLink->B || !GLink->Controller->PageView() ||
        GLink->Controller->PageView()->NextImg()->Bitmap().isNull()) {
        std::fprintf(stderr, "the link did not play\n");
        std::_Exit(1);
    }
    // The check has left B on show; the first iteration has to find A and its link.
    BackToA();

    GBand = std::make_unique<TPreviewBench>(MtWeb, QSize(2000, 2000));
    zvbench::FillPage(GBand->A, zvbench::ControlsXml(5000, "Label", 100, 20, 18, 18));
    GBand->Start();
    // The unchecked cast relies on the creator registered above, which makes a TZorvTextComponent
    // for each "Label"; this page was filled with nothing else. Each one gets a text for the band
    // to find.
    for (TZorvComponent *c : GBand->Worker->RootGroup()->Items())
        static_cast<TZorvTextComponent *>(c)->SetMultilineText(QStringLiteral("t"));

    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("link_follow_missed %d\n", GMissed);
    reporter.PrintRatio("link_follow_vs_load", "BM_LinkFollowWithTransition", "BM_LoadTargetInPreview");
    reporter.PrintRatio("select_band_vs_bsp", "BM_SelectBandMove", "BM_SceneItemsForBand");
    std::fflush(stdout);
    benchmark::Shutdown();
    // Both fixtures go while the application and the factories still exist.
    GLink.reset();
    GBand.reset();
    ZvRegisterComponents();
    ReleaseFactoryInstance();
    return 0;
}
