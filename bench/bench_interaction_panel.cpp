// The interaction editor on a loaded page: showing a component with many
// triggers and targets (its parameter frame included), and opening the target
// picker over a large page.

#include "BenchSupport.h"

#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <interactions/FrameCmdParams.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>

#include <QApplication>

#include <memory>

namespace {

/** A source offering twelve triggers. */
class TBenchSource : public TZorvComponent
{
public:
    TBenchSource(TZorvGroupBase *AGroup) : TZorvComponent(AGroup, -1, nullptr, QStringLiteral("Button"))
    {
        // A fixed ID that cannot collide with the page's buttons, which are named C0, C1 and so
        // on.
        _ResetID_(QStringLiteral("SRC"));
    }
    void FillEventsSupported(QList<TEventReco> &AList) override
    {
        // Gives atEvent0 to atEvent11. BM_PanelUpdate builds the same names in its own loop to 12,
        // so the two counts and the name pattern must change together.
        for (int i = 0; i < 12; ++i)
            AddSupportedEvent(AList, QStringLiteral("atEvent%1").arg(i), QStringLiteral("Event %1").arg(i), ecBasic,
                              false);
    }
};

/** A one-page project loaded in a page worker, with ACount buttons. */
struct TLoadedPage
{
    // Declared before Worker, so it is destroyed after it: the worker is handed a bare pointer to
    // this document.
    std::unique_ptr<TZorvDocument> Doc;
    std::unique_ptr<TZorvPageWorker> Worker;
    TZorvPage *Page = nullptr;

    // The order matters: factory and component types are registered before the document is
    // created, and the controls are written into the page's XML before LoadPage reads the page.
    explicit TLoadedPage(int ACount)
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        ZvRegisterComponents();
        Doc = std::make_unique<TZorvDocument>();
        Doc->ProjectParam().Params.ZorvPlatform = MtWeb;
        Doc->ProjectParam().Params.FDefaultPageSize = QSize(800, 600);
        Page = Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        for (int i = 0; i < ACount; ++i) {
            pugi::xml_node c = controls.append_child("control");
            // pugixml copies the assigned text, so the temporary UTF-8 buffer may die at the end
            // of the statement.
            c.append_attribute("controlID") = QStringLiteral("C%1").arg(i).toUtf8().constData();
            c.append_attribute("controlTypeID") = "Button";
            c.append_attribute("zOrder") = i;
            // A grid of 40 columns at a 20 pixel pitch, filling the 800 pixel width: i = 45 gives
            // x = 100, y = 20. With 5000 buttons the last row starts at y = 2480, far below the
            // 600 pixel page.
            c.append_attribute("x") = (i % 40) * 20;
            c.append_attribute("y") = (i / 40) * 20;
            c.append_attribute("w") = 18;
            c.append_attribute("h") = 18;
        }
        Worker = std::make_unique<TZorvPageWorker>(Doc->ProjectParam().Params);
        Worker->resize(800, 600);
        Worker->SetDocument(Doc.get());
        Worker->LoadPage(Page, false, false);
    }
};

void BM_PanelUpdate(benchmark::State &state)
{
    // Twenty buttons, C0 to C19, exactly the IDs the target loop below looks up.
    TLoadedPage page(20);
    RegisterInteractiveCmdFrames();
    auto *source = new TBenchSource(page.Worker->RootGroup());
    TInteractiveEntry *entry = source->InteractiveEntries().Count() ? source->InteractiveEntries().Items(0)
                                                                    : source->AddWholeAreaEntry();
    TInteractiveRecord shown;
    // Twelve triggers with 20 targets each make 240 Move commands; the first pair gets four more,
    // 244 in all.
    for (int e = 0; e < 12; ++e) {
        const QString type = QStringLiteral("atEvent%1").arg(e);
        for (int t = 0; t < 20; ++t) {
            TInteractiveRecord rec;
            source->AddInteractiveCmd(entry, type, rec, true, QStringLiteral("Move"),
                                      page.Worker->RootGroup()->GetComByID(QStringLiteral("C%1").arg(t), true));
            if (e == 0 && t == 0) {
                for (const char *cmd : {"Rotate", "Scale", "Resize", "Change Visibility"})
                    source->AddInteractiveCmd(entry, type, rec, true, QString::fromLatin1(cmd),
                                              page.Worker->RootGroup()->GetComByID(QStringLiteral("C0"), true));
                // Taken after the extra commands, so the panel is shown the record of atEvent0 on
                // C0, the one target with five commands.
                shown = rec;
            }
        }
    }
    page.Worker->RootGroup()->AddComToSelItems(source);
    // Declared after page, so the panel is destroyed while the worker it was given still exists.
    TFrame_InteractivePanel panel;
    panel.SetPageWorker(page.Worker.get());
    panel.resize(300, 680);
    panel.show();
    for (auto _ : state) {
        panel.Update(source, shown, true);
        benchmark::DoNotOptimize(panel.ParamPanel());
    }
    panel.Clear();
}
BENCHMARK(BM_PanelUpdate)->Unit(benchmark::kMillisecond);

void BM_PickerOpen(benchmark::State &state)
{
    TLoadedPage page(5000);
    page.Worker->RootGroup()->AddComToSelItems(page.Worker->RootGroup()->GetComByID(QStringLiteral("C0"), true));
    QWidget host;
    host.resize(300, 680);
    host.show();
    for (auto _ : state) {
        // Built inside the loop, so each iteration times the selector's construction, opening,
        // closing and destruction together.
        TInteractiveComSelector selector;
        selector.Popup(&host, &host, page.Worker.get(), QStringLiteral("atClick"));
        benchmark::DoNotOptimize(selector.Tree()->topLevelItemCount());
        selector.ClosePopup();
    }
}
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Created before benchmark::Initialize, which strips the flags it recognises from argv, so the
    // reporter sees the full command line.
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names looked up here must match the functions registered with BENCHMARK.
    std::printf("panel_update_ms %.3f\n", reporter.Time("BM_PanelUpdate"));
    std::printf("picker_open_ms %.3f\n", reporter.Time("BM_PickerOpen"));
    benchmark::Shutdown();
    return 0;
}
