// Reading and writing the interaction and page-link subtrees of a large page
// through the model, against pugixml parsing and printing the same bytes; and
// playing interactions: parsing commands, the run time on a manual clock, one
// animation step, and what the run time keeps alive.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>

#include <foundation/UXmlNodeHelper.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <foundation/UZorvServices.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <interactions/UZorvInteractiveAni.h>
#include <interactions/UZorvInteractiveCmdParse.h>
#include <interactions/UZorvInteractiveWorker.h>

#include "../tests/interactions/ManualClock.h"

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <preview/UZorvPreviewController.h>

#include <QVBoxLayout>

#include <QApplication>

#include <ctime>
#include <map>
#include <memory>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

constexpr int kComponents = 2000;

/** An entry: two events with one target each (two targets), three commands
 *  per target, six parameters (every stored kind) per command. */
void FillEntry(TInteractiveEntry &entry, int com, int index)
{
    entry.Title = QStringLiteral("Entry %1 of component %2").arg(index).arg(com);
    entry.Area().Coords = QRectF(QPointF(0, 0), QPointF(120.5, 40));
    const char *events[] = {"atClick", "atDoubleClick"};
    const char *commands[] = {"Move", "Set Color", "Rotate"};
    for (int t = 0; t < 2; ++t) {
        const char *eventType = events[t];
        {
            const QString targetId = QStringLiteral("C%1").arg((com + t + 1) % kComponents);
            TInteractiveTarget *target =
                entry.CreateNewTarget(QString::fromLatin1(eventType), targetId, true).Target.get();
            for (const char *name : commands) {
                const QString cmd = QString::fromLatin1(name);
                target->AssignParam(cmd, QStringLiteral("AniInterpolation"), QVariant::fromValue<uchar>(1));
                target->AssignParam(cmd, QStringLiteral("AniDuration"), QVariant::fromValue<qint32>(200 + com));
                target->AssignParam(cmd, QStringLiteral("AniAutoReverse"), false);
                target->AssignParam(cmd, QStringLiteral("FromValue"), QVariant::fromValue<quint32>(0xFF41C7D6u));
                target->AssignParam(cmd, QStringLiteral("Ratio"), 0.25 * t);
                target->AssignParam(cmd, QStringLiteral("Text"), QStringLiteral("Welcome back"));
                target->CommandItems.FindByName(cmd)->IsChecked = true;
            }
        }
    }
}

QByteArray MakePage()
{
    pugi::xml_document doc;
    pugi::xml_node controls = doc.append_child("zizaze").append_child("controls");
    for (int c = 0; c < kComponents; ++c) {
        const QString id = QStringLiteral("C%1").arg(c);
        pugi::xml_node control = controls.append_child("control");
        control.append_attribute("controlID") = id.toUtf8().constData();
        pugi::xml_node props = control.append_child("controlProperties");
        TInteractiveEntries entries;
        for (int e = 0; e < 3; ++e)
            FillEntry(*entries.Add(), c, e);
        entries.ExportXml(props.append_child("interactiveData"), id);
        TZorvLinks links;
        for (int l = 0; l < 2; ++l) {
            TZorvLink *link = links.Add();
            link->SetTargetPageID(l == 0 ? QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}")
                                         : QStringLiteral("command:back"));
            link->Title = QStringLiteral("Go to page %1").arg(l);
            link->Area().Coords = QRectF(QPointF(0, 20.0 * l), QPointF(120, 20.0 * l + 20));
        }
        links.SetAnimate(AmPushLeft);
        links.ExportToXML(props.append_child("links"));
    }
    return XmlSaveToBytes(doc);
}

struct TStringWriter : pugi::xml_writer
{
    std::string Data;
    void write(const void *data, size_t size) override { Data.append(static_cast<const char *>(data), size); }
};

const QByteArray &Page()
{
    static const QByteArray page = MakePage();
    return page;
}

/**
 * What a run reads from and prints into: the same two buffers every run. The page
 * is about 100 MB; read and printed into memory taken fresh each run, a run would
 * mostly time the system handing out some 200 MB page by page, which on a busy
 * machine varies many times over, and differently for either side of a ratio.
 */
struct TPageBuffers
{
    std::vector<char> Input;
    TStringWriter Output;

    /** The page copied in and parsed in place (what load_buffer does, less the allocation). */
    void Load(pugi::xml_document &ADoc)
    {
        const QByteArray &page = Page();
        Input.assign(page.constData(), page.constData() + page.size());
        ADoc.load_buffer_inplace(Input.data(), Input.size());
    }
    const std::string &Print(const pugi::xml_document &ADoc)
    {
        Output.Data.clear();
        ADoc.save(Output, "\t", pugi::format_indent, pugi::encoding_utf8);
        return Output.Data;
    }
};

TPageBuffers &Buffers()
{
    static TPageBuffers buffers;
    return buffers;
}

/** Parses the page, reads every interaction and link subtree into the model (and, with
 *  @p AWrite, writes it back), prints the page; gives the printed size. */
size_t ThroughModel(bool AWrite)
{
    TPageBuffers &b = Buffers();
    pugi::xml_document doc;
    b.Load(doc);
    for (pugi::xml_node control : doc.child("zizaze").child("controls").children("control")) {
        const QString id = QString::fromUtf8(control.attribute("controlID").value());
        pugi::xml_node props = control.child("controlProperties");
        TInteractiveEntries entries;
        entries.ImportXml(props.child("interactiveData"), id);
        TZorvLinks links;
        links.ImportFromXML(props.child("links"));
        if (AWrite) {
            entries.ExportXml(props.child("interactiveData"), id);
            links.ExportToXML(props.child("links"));
        }
    }
    const std::string &out = b.Print(doc);
    benchmark::DoNotOptimize(out.data());
    return out.size();
}

/** Parses the page and prints it. */
size_t ParseAndPrint()
{
    TPageBuffers &b = Buffers();
    pugi::xml_document doc;
    b.Load(doc);
    const std::string &out = b.Print(doc);
    benchmark::DoNotOptimize(out.data());
    return out.size();
}

void BM_InteractionXmlThroughModel(benchmark::State &state)
{
    const QByteArray &page = Page();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ThroughModel(true);
    if (bytes != static_cast<size_t>(page.size()))
        state.SkipWithError("the model did not write the page back unchanged");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
}
BENCHMARK(BM_InteractionXmlThroughModel)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_ImportOnly(benchmark::State &state)
{
    for (auto _ : state)
        ThroughModel(false);
}
BENCHMARK(BM_ImportOnly)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_RawParseAndPrint(benchmark::State &state)
{
    const QByteArray &page = Page();
    for (auto _ : state)
        ParseAndPrint();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
}
BENCHMARK(BM_RawParseAndPrint)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

/** The processor time this thread has used, in milliseconds. */
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/**
 * The two sides of interaction_xml_vs_raw timed in turns, the side that goes first
 * changing every iteration, each by the processor time of this thread: on a machine
 * shared with other work both sides meet it alike, and the time the thread waits for
 * a processor, which there is most of the clock's time and varies from run to run,
 * counts for neither. Reports the mean of either side per iteration.
 */
void BM_InteractionXmlAgainstRaw(benchmark::State &state)
{
    double model = 0, raw = 0;
    bool modelFirst = true;
    // Warmed up once, untimed: the buffers and the arena hold their memory from then on.
    ThroughModel(true);
    ParseAndPrint();
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool isModel = (side == 0) == modelFirst;
            const double start = ThreadCpuMs();
            if (isModel)
                ThroughModel(true);
            else
                ParseAndPrint();
            (isModel ? model : raw) += ThreadCpuMs() - start;
        }
        modelFirst = !modelFirst;
    }
    state.counters["model_cpu_ms"] = benchmark::Counter(model, benchmark::Counter::kAvgIterations);
    state.counters["raw_cpu_ms"] = benchmark::Counter(raw, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InteractionXmlAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(12);

// ---- playing interactions -------------------------------------------------------------------

TPageWorkerContext &BenchContext()
{
    static TPageWorkerContext context;
    return context;
}

/** The suite's manual clock: the run time's deferred calls and Qt's animations. */
using TBenchClock = itest::TManualClock;

std::shared_ptr<TInteractiveCommand> MakeCommand(const QString &AName, const QVariantMap &AValues)
{
    TInteractiveCommandList list;
    if (AName == QLatin1String("Move"))
        list.InitMoveCmd();
    else if (AName == QLatin1String("Resize"))
        list.InitResizeCmd();
    else if (AName == QLatin1String("Scale"))
        list.InitScaleCmd();
    else if (AName == QLatin1String("Rotate"))
        list.InitRotateCmd();
    else if (AName == QLatin1String("Change Visibility"))
        list.InitVisibilityCmd();
    else
        list.InitSetTextCmd(QStringLiteral("t"));
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        list.AssignParam(AName, it.key(), it.value());
    auto cmd = list.TakeCmd(AName);
    cmd->IsChecked = true;
    return cmd;
}

/** A page of 500 components, each the source and target of four commands, stored and read back. */
struct TParsePage
{
    std::unique_ptr<TZorvRootGroup> Root;
    QList<TZorvComponent *> Coms;
    std::string Xml;
    QList<std::pair<TZorvComponent *, TInteractiveCommand *>> Commands;

    TParsePage()
    {
        Root = std::make_unique<TZorvRootGroup>(nullptr, &BenchContext());
        const char *names[] = {"Move", "Resize", "Scale", "Rotate", "Change Visibility", "Set Text"};
        pugi::xml_document doc;
        pugi::xml_node page = doc.append_child("page");
        for (int c = 0; c < 500; ++c) {
            auto *com = new TZorvComponent(Root.get(), -1, nullptr, QStringLiteral("Rect"));
            com->SetPoisition(c, 2 * c);
            com->SetSize(QSizeF(100, 50));
            Coms << com;
            TInteractiveEntries entries;
            TInteractiveEntry *entry = entries.Add();
            TInteractiveTarget *target =
                entry->CreateNewTarget(QStringLiteral("atClick"), com->ID(), true).Target.get();
            for (int k = 0; k < 4; ++k)
                target->CommandItems.Add(MakeCommand(QLatin1String(names[(c + k) % 6]), {}));
            entries.ExportXml(page.append_child("interactiveData"), com->ID());
        }
        TStringWriter w;
        doc.save(w, "\t", pugi::format_indent, pugi::encoding_utf8);
        Xml = std::move(w.Data);
        // The model the parsers read: the page's entries read back.
        pugi::xml_document back;
        back.load_buffer(Xml.data(), Xml.size());
        int c = 0;
        for (pugi::xml_node data : back.child("page").children("interactiveData")) {
            TZorvComponent *com = Coms[c++];
            com->InteractiveEntries().ImportXml(data, com->ID());
            TInteractiveEntry *entry = com->InteractiveEntries().Items(0);
            for (const auto &ev : entry->Data()->EventItems)
                for (const auto &b : ev->BehaviourItems)
                    for (const auto &t : b->TargetItems)
                        for (const auto &cmd : t->CommandItems)
                            Commands.append({com, cmd.get()});
        }
    }
};

TParsePage &ParsePage()
{
    static TParsePage page;
    return page;
}

void BM_ParseCommands(benchmark::State &state)
{
    TParsePage &page = ParsePage();
    RegisterInteractiveCmdParsers();
    TZvAniPlans anis;
    for (auto _ : state) {
        for (const auto &[com, cmd] : page.Commands) {
            std::unique_ptr<TZorvInteractiveCmdParser> parser =
                GetInteractiveCommandParserClass(cmd->CmdName).Create();
            parser->Command = cmd;
            parser->TargetCom = com;
            parser->ParseCommand(anis);
            benchmark::DoNotOptimize(parser->IsNeedAniWork());
            anis.clear();
        }
    }
    state.counters["commands"] = double(page.Commands.size());
}
BENCHMARK(BM_ParseCommands)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_RawParseInteractiveData(benchmark::State &state)
{
    const std::string &xml = ParsePage().Xml;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size());
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_RawParseInteractiveData)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

/** 1,000 sources, each with one behaviour of ten sequential moves (duration 0, no delay) on its own target. */
struct TRunPage
{
    std::unique_ptr<TZorvRootGroup> Root;
    QList<TZorvComponent *> Sources, Targets;
    TRunPage()
    {
        Root = std::make_unique<TZorvRootGroup>(nullptr, &BenchContext());
        for (int i = 0; i < 1000; ++i) {
            auto *source = new TZorvComponent(Root.get(), -1, nullptr, QStringLiteral("Rect"));
            auto *target = new TZorvComponent(Root.get(), -1, nullptr, QStringLiteral("Rect"));
            TInteractiveRecord rec = source->InteractiveEntries().Count() > 0
                                         ? source->InteractiveEntries().Items(0)->CreateNewTarget(
                                               QStringLiteral("atClick"), target->ID(), true)
                                         : source->AddWholeAreaEntry()->CreateNewTarget(QStringLiteral("atClick"),
                                                                                         target->ID(), true);
            rec.Target->ExecMode = emSequence;
            for (int k = 0; k < 10; ++k)
                rec.Target->CommandItems.Add(
                    MakeCommand(QStringLiteral("Move"), {{"MoveMode", 1}, {"ToX", k}, {"ToY", k}, {"AniDuration", 0}}));
            Sources << source;
            Targets << target;
        }
    }
    void StartAll()
    {
        for (TZorvComponent *s : std::as_const(Sources))
            s->StartInteraction(QStringLiteral("atClick"), s->InteractiveEntries().Items(0), nullptr);
    }
};

void BM_RunQueued(benchmark::State &state)
{
    RegisterInteractiveCmdParsers();
    TRunPage page;
    TBenchClock clock;
    TInteractiveManager manager;
    manager.SetScheduler(clock.Scheduler());
    TZorvServices::RegisterService(&manager, 0);
    for (auto _ : state) {
        page.StartAll();
        do
            clock.Advance(1);
        while (manager.IsRunning() || clock.Pending() > 0);
    }
    TZorvServices::UnRegisterService(&manager);
}
BENCHMARK(BM_RunQueued)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_SetValuesDirectly(benchmark::State &state)
{
    TRunPage page;
    for (auto _ : state)
        for (TZorvComponent *t : std::as_const(page.Targets))
            for (int k = 0; k < 10; ++k) {
                t->SetX(float(k));
                t->SetY(float(k));
            }
}
BENCHMARK(BM_SetValuesDirectly)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

/** 200 moves, 400 animations, running on the manual clock. */
struct TStepPage
{
    std::unique_ptr<TZorvRootGroup> Root;
    QList<TZorvComponent *> Coms;
    std::vector<std::unique_ptr<TZvPropertyAni>> Anis;
    TStepPage()
    {
        Root = std::make_unique<TZorvRootGroup>(nullptr, &BenchContext());
        for (int i = 0; i < 200; ++i) {
            auto *com = new TZorvComponent(Root.get(), -1, nullptr, QStringLiteral("Rect"));
            Coms << com;
            for (const char *path : {"Position.X", "Position.Y"}) {
                auto ani = std::make_unique<TZvPropertyAni>(com, QLatin1String(path));
                ani->SetDurationSec(1e6);
                ani->StopFloat = 1e6;
                Anis.push_back(std::move(ani));
            }
        }
    }
};

void BM_AnimationStep(benchmark::State &state)
{
    TStepPage page;
    TBenchClock clock;
    for (auto &a : page.Anis)
        a->StartAni();
    clock.Advance(1);
    for (auto _ : state)
        clock.Advance(1);
}
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);

void BM_SetAnimatedValuesDirectly(benchmark::State &state)
{
    TStepPage page;
    float v = 0;
    for (auto _ : state) {
        v += 1;
        for (TZorvComponent *c : std::as_const(page.Coms)) {
            c->SetX(v);
            c->SetY(v);
        }
    }
}
BENCHMARK(BM_SetAnimatedValuesDirectly)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);

/** Workers and animations alive after 10,000 runs of one animated behaviour. */
int RetainedAfterRuns()
{
    RegisterInteractiveCmdParsers();
    auto root = std::make_unique<TZorvRootGroup>(nullptr, &BenchContext());
    auto *source = new TZorvComponent(root.get(), -1, nullptr, QStringLiteral("Rect"));
    auto *target = new TZorvComponent(root.get(), -1, nullptr, QStringLiteral("Rect"));
    TInteractiveEntry *entry =
        source->InteractiveEntries().Count() > 0 ? source->InteractiveEntries().Items(0) : source->AddWholeAreaEntry();
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), target->ID(), true);
    rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Move"), {{"ByX", 1}, {"AniDuration", 0}}));
    TBenchClock clock;
    TInteractiveManager manager;
    manager.SetScheduler(clock.Scheduler());
    TZorvServices::RegisterService(&manager, 0);
    const int before = TInteractiveWorker::LiveCount() + TZvPropertyAni::LiveCount() + ZvPlayingAniCount();
    for (int i = 0; i < 10000; ++i) {
        source->StartInteraction(QStringLiteral("atClick"), entry, nullptr);
        do
            clock.Advance(1);
        while (manager.IsRunning() || clock.Pending() > 0);
    }
    const int alive = TInteractiveWorker::LiveCount() + TZvPropertyAni::LiveCount() + ZvPlayingAniCount() - before;
    TZorvServices::UnRegisterService(&manager);
    return alive;
}

/**
 * A phone project of two pages of the same 500 buttons, shown in a window: on
 * page A every button moves itself when the page loads, page B has no
 * interactions. A run starts the preview (F5) on one of them and ends with
 * its first frame painted.
 */
struct TPageLoadBench : zvbench::TTwoPageWindow
{
    TPageLoadBench() : TTwoPageWindow(MtMobile, QSize(360, 640))
    {
        Manager.SetScheduler(Clock.Scheduler());
        TZorvServices::RegisterService(&Manager, 0);
        for (TZorvPage *page : {A, B})
            zvbench::FillPage(page, zvbench::ControlsXml(500, "Button", 20, 18, 16, 16));
        Form.show();
        QCoreApplication::processEvents();
        ZvShowPageInWorkArea(Container, A);
        for (TZorvComponent *c : Worker->RootGroup()->Items()) {
            TInteractiveEntry *entry =
                c->InteractiveEntries().Count() > 0 ? c->InteractiveEntries().Items(0) : c->AddWholeAreaEntry();
            TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atLoad"), c->ID(), true);
            rec.Target->CommandItems.Add(MakeCommand(QStringLiteral("Move"), {{"ByX", 1}, {"AniDuration", 0}}));
        }
        Worker->SavePageComsData(false);
    }
    ~TPageLoadBench() { TZorvServices::UnRegisterService(&Manager); }
    /** What a run times, on its own for a profiler to collect alone. */
    [[gnu::noinline]] void FirstFrame(TZorvPreviewController &AController)
    {
        AController.Start(0);
        QCoreApplication::processEvents();
        Container->grab();
    }
    /** F5 on @p APage up to the preview's first painted frame (timed when @p AState is given); gives the
     *  number of the page's components that moved by their page-load interaction once it played out. */
    int Preview(TZorvPage *APage, benchmark::State *AState)
    {
        if (AState)
            AState->PauseTiming();
        ZvShowPageInWorkArea(Container, APage);
        auto controller = std::make_unique<TZorvPreviewController>(Container);
        controller->SetPageworkeContainer(Container);
        controller->SetPageworker(Worker);
        controller->SetProjectManager(&PM);
        controller->SetTransitionScheduler([](int, std::function<void()>) {});
        if (AState)
            AState->ResumeTiming();
        FirstFrame(*controller);
        if (AState)
            AState->PauseTiming();
        // The page's interactions play out, then the preview ends.
        do
            Clock.Advance(10);
        while (Manager.IsRunning() || Clock.Pending() > 0);
        int moved = 0;
        const QList<TZorvComponent *> items = Worker->RootGroup()->Items();
        for (int k = 0; k < items.size(); ++k)
            moved += items[k]->X() == float(k % 20 * 18 + 1);
        controller->Stop();
        QCoreApplication::processEvents();
        controller.reset();
        QCoreApplication::processEvents();
        if (AState)
            AState->ResumeTiming();
        return moved;
    }
    TBenchClock Clock;
    TInteractiveManager Manager;
};

std::unique_ptr<TPageLoadBench> GPageLoad;

TPageLoadBench &PageLoad()
{
    if (!GPageLoad) {
        RegisterInteractiveCmdParsers();
        GPageLoad = std::make_unique<TPageLoadBench>();
        // Once by hand, checked: every interaction of A starts, and B has none.
        const int movedA = GPageLoad->Preview(GPageLoad->A, nullptr);
        const int movedB = GPageLoad->Preview(GPageLoad->B, nullptr);
        if (movedA != 500 || movedB != 0) {
            std::fprintf(stderr, "page-load interactions moved %d of 500 on A, %d on B\n", movedA, movedB);
            std::_Exit(1);
        }
    }
    return *GPageLoad;
}

void BM_PageLoadWithInteractions(benchmark::State &state)
{
    TPageLoadBench &b = PageLoad();
    for (auto _ : state)
        b.Preview(b.A, &state);
}
BENCHMARK(BM_PageLoadWithInteractions)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_PageLoadPlain(benchmark::State &state)
{
    TPageLoadBench &b = PageLoad();
    for (auto _ : state)
        b.Preview(b.B, &state);
}
BENCHMARK(BM_PageLoadPlain)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    CurrentProjectType = ptPersonalProject;
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintCounterRatio("interaction_xml_vs_raw",
                               "BM_InteractionXmlAgainstRaw/iterations:12", "model_cpu_ms", "raw_cpu_ms");
    // Informational: reading alone (parse, read into the model, print).
    reporter.PrintRatio("interaction_read_vs_raw", "BM_ImportOnly/min_warmup_time:0.500",
                        "BM_RawParseAndPrint/min_warmup_time:0.500");
    reporter.PrintRatio("parse_page_vs_raw", "BM_ParseCommands/min_warmup_time:0.500",
                        "BM_RawParseInteractiveData/min_warmup_time:0.500");
    reporter.PrintRatio("run_queued_vs_direct", "BM_RunQueued/min_warmup_time:0.500",
                        "BM_SetValuesDirectly/min_warmup_time:0.500");
    reporter.PrintRatio("animation_step_vs_raw", "BM_AnimationStep/min_warmup_time:0.500",
                        "BM_SetAnimatedValuesDirectly/min_warmup_time:0.500");
    reporter.PrintRatio("page_load_interactions_ms", "BM_PageLoadWithInteractions/min_warmup_time:0.500",
                        "BM_PageLoadPlain/min_warmup_time:0.500");
    GPageLoad.reset();
    // One behaviour worker, one target worker and one command worker (its animations ended with it).
    std::printf("retained_after_runs %d\n", RetainedAfterRuns());
    return 0;
}
