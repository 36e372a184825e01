// The page editor as a designer meets it: the real main window (offscreen) with a
// project of a 500-component page of mixed kinds and a page of one component,
// every panel as after a normal start, input sent as events on the real view,
// each step timed until the event loop is idle again with the canvas repainted.
// Each against the same step on the bare canvas (the page worker in its work
// area, no window) in the same run: what the window's answers to the editor
// (inspector, outline, status bar, tool bars, modified marks) cost on top.

#include "BenchPage.h"
#include "BenchSupport.h"
#include "BenchWidgets.h"

#include <components/UZorvGroup.h>
#include <controls/VaskSmallControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvDataDirs.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/FormMain.h>
#include <shell/UStartApplication.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace zvbench;

constexpr int kBig = 500;
const char *const kMixedKinds[] = {"Button", "Label", "TextInput", "CheckBox", "RadioButton",
                                   "Image",  "Shape", "ComboBox",  "TextArea", "Link"};
const QString kBigId = QStringLiteral("W0000000-0000-4000-8000-000000000001");
const QString kOneId = QStringLiteral("W0000000-0000-4000-8000-000000000002");

/** ACount components of the mixed kinds in turn, 60 x 30 each, 25 to a row. */
QByteArray ControlsXml(int ACount)
{
    QByteArray out = "<controls>";
    for (int i = 0; i < ACount; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<control controlID=\"M" + n + "\" controlTypeID=\"" + kMixedKinds[i % std::size(kMixedKinds)] +
               "\" zOrder=\"" + n + "\" x=\"" + QByteArray::number(20 + (i % 25) * 64) + "\" y=\"" +
               QByteArray::number(20 + (i / 25) * 34) + "\" w=\"60\" h=\"30\"/>";
    }
    return out + "</controls>";
}

QByteArray PageFileXml(const QString &AId, int ACount)
{
    return "<zizaze version=\"4.6\" minAllowVersion=\"4.6\" ID=\"" + AId.toUtf8() + "\">" + ControlsXml(ACount) +
           "<param/></zizaze>";
}

/** The project file: the one-component page first (the page shown on opening), then the big one. */
QString ProjectFile(const QTemporaryDir &ADir)
{
    const QString path = ADir.filePath(QStringLiteral("window.zv"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    TZipFileEx zip;
    zip.Open(&out, zmWrite);
    zip.Add(PageFileXml(kOneId, 1), QStringLiteral("ZBX/") + kOneId + QStringLiteral(".zbx"));
    zip.Add(PageFileXml(kBigId, kBig), QStringLiteral("ZBX/") + kBigId + QStringLiteral(".zbx"));
    const QByteArray page = " expanded=\"False\" code=\"ABCDEFGHIJ\" thumbCode=\"ABCDEFGHIJ\" status=\"psWhite\" isfolder=\"False\" />\n";
    zip.Add("\xEF\xBB\xBF<project version=\"2.4\" name=\"Window\" ID=\"W0000000-0000-4000-8000-FFFFFFFFFFFF\">\n"
            "  <params>\n    <pageParam version=\"4.6\" minAllowVersion=\"4.6\" />\n"
            "    <projectParam version=\"2.4\" minAllowVersion=\"2.4\" platform=\"MtWeb\" pageSize=\"(1700,1000)\" />\n"
            "  </params>\n  <pages>\n"
            "    <page name=\"One\" ID=\"" + kOneId.toUtf8() + "\"" + page +
            "    <page name=\"Big\" ID=\"" + kBigId.toUtf8() + "\"" + page +
            "  </pages>\n  <masters />\n  <images />\n</project>",
            QStringLiteral("Main.zvk"));
    zip.Add(QByteArray("\xEF\xBB\xBF<LinkSources version=\"1.02\" />"), QStringLiteral("Config/ComLinkSource.xml"));
    zip.Close();
    return path;
}

/** Until nothing is left to do: posted events (the scene's and the widgets' repaint requests among
 *  them) and zero-time timers, a few rounds since each round may post the next. */
void UntilIdle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

/** A timed step: the input, then the wait until idle. Not inlined, so that a profile can be
 *  taken of the timed steps alone (callgrind's --toggle-collect on this function). */
[[gnu::noinline]] void Step(const std::function<void()> &AInput)
{
    AInput();
    UntilIdle();
}

void Mouse(QWidget *AWidget, QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
{
    QMouseEvent e(AType, QPointF(APos), AWidget->mapToGlobal(QPointF(APos)), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
}

QPoint ViewPointOf(TZorvPageWorker *AWorker, TZorvComponent *ACom)
{
    return AWorker->mapFromScene(ACom->mapToScene(ACom->LocalRect().center()));
}

/** Where the editor runs: the page worker, the group being edited and the way to its pages. */
struct TEditorHost
{
    virtual ~TEditorHost() = default;
    virtual TZorvPageWorker *Worker() = 0;
    TZorvGroup *Group() { return Worker()->ActiveGroup(); }
    /** Shows the page with many components (true) or with one. */
    virtual void ShowPage(bool ABig) = 0;
    virtual void SelectAll() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    /** The host's window becomes the active one, as the one a designer works in: keys and
     *  shortcuts reach only that. */
    virtual void Activate() = 0;
};

/** The main window with the project open, as after a normal start. */
struct TWindowHost : TEditorHost
{
    TWindowHost()
    {
        Window = std::make_unique<TFrm_Main>();
        Window->SetCommandLineProject(QString());
        Window->resize(1600, 1000);
        Window->show();
        UntilIdle();
        Window->OpenProjectFromFile(ProjectFile(Dir), false);
        UntilIdle();
    }
    TZorvPageWorker *Worker() override { return Window->PageWorker(); }
    TZorvProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TZorvProjectTree *>(Window->ProjectManager()->Display()) : nullptr;
    }
    /** A click on the page's row in the project tree. */
    void ShowPage(bool ABig) override
    {
        TZorvProjectTree *tree = Tree();
        TZorvPage *page = Window->ProjectManager()->Document()->FindPageByID(ABig ? kBigId : kOneId);
        // A click on the row of the page already shown would start renaming it.
        if (page && Worker()->CurrentPage() == page)
            return;
        TZorvTreeViewItem *item = tree && page ? tree->FindTreeViewItem(page) : nullptr;
        if (!item)
            return;
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    }
    void SelectAll() override { QTest::keyClick(Worker(), Qt::Key_A, Qt::ControlModifier); }
    void Undo() override { QTest::keyClick(Worker(), Qt::Key_Z, Qt::ControlModifier); }
    void Redo() override { QTest::keyClick(Worker(), Qt::Key_Y, Qt::ControlModifier); }
    void Activate() override { QApplication::setActiveWindow(Window.get()); }

    QTemporaryDir Dir;
    std::unique_ptr<TFrm_Main> Window;
};

/** The same pages on the page worker in its work area alone, with the editor's own steps. */
struct TCanvasHost : TEditorHost
{
    explicit TCanvasHost(QSize AAreaSize) : Page(QSize(1700, 1000))
    {
        Page.PutControls(ControlsXml(kBig));
        Small = Page.Doc->AddPage(Page.Doc->MainModule(), QStringLiteral("One"));
        Small->PageDocument()->SetPageSize(QSize(1700, 1000));
        pugi::xml_document one;
        QByteArray text = ControlsXml(1);
        XmlLoadInPlace(one, text);
        XmlCopyNode(Small->PageDocument()->ControlsData(), one.document_element());
        Area = std::make_unique<TZorvPageWorkContainer>();
        Area->SetWorker(Page.Worker.get());
        // The canvas's size in the window: the same area to repaint.
        Area->resize(AAreaSize);
        Area->show();
        UntilIdle();
    }
    ~TCanvasHost() override
    {
        // The worker belongs to the page, not to the area that shows it.
        Area->SetWorker(nullptr);
        Page.Worker->setParent(nullptr);
        Area.reset();
    }
    TZorvPageWorker *Worker() override { return Page.Worker.get(); }
    void ShowPage(bool ABig) override { Page.Worker->LoadPage(ABig ? Page.Page : Small, false, false); }
    void SelectAll() override
    {
        TZorvGroup *g = Group();
        g->SelNone(false);
        for (TZorvComponent *c : g->Items())
            g->AddComToSelItems(c);
        g->SelCurrentItems();
    }
    void Undo() override { Page.Worker->UndoManager()->Undo(); }
    void Redo() override { Page.Worker->UndoManager()->Redo(); }
    void Activate() override { QApplication::setActiveWindow(Area.get()); }

    TBenchPage Page;
    TZorvPage *Small = nullptr;
    std::unique_ptr<TZorvPageWorkContainer> Area;
};

std::unique_ptr<TWindowHost> GWindow;
std::unique_ptr<TCanvasHost> GCanvas;

TEditorHost &Host(bool AWindow)
{
    if (AWindow) {
        if (!GWindow)
            GWindow = std::make_unique<TWindowHost>();
        return *GWindow;
    }
    if (!GCanvas) {
        auto *area = static_cast<TWindowHost &>(Host(true)).Window->findChild<TZorvPageWorkContainer *>();
        GCanvas = std::make_unique<TCanvasHost>(area ? area->size() : QSize(1000, 800));
    }
    return *GCanvas;
}

/** The big page shown, with ASelected of its components selected (all for 0), the view at its start. */
TEditorHost &Ready(benchmark::State &state, bool AWindow, int ASelected)
{
    TEditorHost &h = Host(AWindow);
    h.Activate();
    h.ShowPage(true);
    UntilIdle();
    TZorvGroup *g = h.Group();
    if (!g || g->Items().size() < kBig) {
        state.SkipWithError("the big page is not shown");
        return h;
    }
    g->SelNone(false);
    const QList<TZorvComponent *> items = g->Items();
    for (int i = 0; i < (ASelected ? ASelected : int(items.size())); ++i)
        g->AddComToSelItems(items[i]);
    g->SelCurrentItems();
    h.Worker()->setFocus();
    UntilIdle();
    return h;
}

void Nudge(benchmark::State &state, bool AWindow)
{
    TEditorHost &h = Ready(state, AWindow, 0);
    TZorvComponent *last = h.Group()->Items().last();
    const double x = last->X();
    bool right = true;
    for (auto _ : state) {
        Step([&] { QTest::keyClick(h.Worker(), right ? Qt::Key_Right : Qt::Key_Left); });
        right = !right;
        if (!right && last->X() == x) {
            state.SkipWithError("the arrow key moved nothing");
            break;
        }
    }
}
void BM_WindowNudge500(benchmark::State &state) { Nudge(state, true); }
void BM_CanvasNudge500(benchmark::State &state) { Nudge(state, false); }

/** One mouse move of a drag of ASelected components, pressed on the first of them. */
void DragStep(benchmark::State &state, bool AWindow, int ASelected)
{
    TEditorHost &h = Ready(state, AWindow, ASelected);
    QWidget *view = h.Worker()->viewport();
    const QPoint from = ViewPointOf(h.Worker(), h.Group()->Items().first());
    Mouse(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    UntilIdle();
    TZorvComponent *last = h.Group()->Items().at(ASelected - 1);
    const QPointF at(last->X(), last->Y());
    int step = 0;
    for (auto _ : state) {
        ++step;
        Step([&] { Mouse(view, QEvent::MouseMove, from + QPoint(7 + step % 40, 3 + step % 7), Qt::NoButton, Qt::LeftButton); });
    }
    Mouse(view, QEvent::MouseButtonRelease, from + QPoint(7 + step % 40, 3 + step % 7), Qt::LeftButton, Qt::NoButton);
    UntilIdle();
    // The components take their place when the button is let go.
    if (QPointF(last->X(), last->Y()) == at)
        state.SkipWithError("the drag moved nothing");
}
void BM_WindowDragStep1(benchmark::State &state) { DragStep(state, true, 1); }
void BM_CanvasDragStep1(benchmark::State &state) { DragStep(state, false, 1); }
void BM_WindowDragStep500(benchmark::State &state) { DragStep(state, true, kBig); }
void BM_CanvasDragStep500(benchmark::State &state) { DragStep(state, false, kBig); }

void SelectAll(benchmark::State &state, bool AWindow)
{
    TEditorHost &h = Ready(state, AWindow, 1);
    for (auto _ : state) {
        Step([&] { h.SelectAll(); });
        state.PauseTiming();
        if (h.Group()->SelItems().size() != h.Group()->Items().size()) {
            state.SkipWithError("select-all left components out");
            break;
        }
        h.Group()->SelOneItem(h.Group()->Items().first());
        UntilIdle();
        state.ResumeTiming();
    }
}
void BM_WindowSelectAll500(benchmark::State &state) { SelectAll(state, true); }
void BM_CanvasSelectAll500(benchmark::State &state) { SelectAll(state, false); }

/** Undo and redo, in turn, of a move of every component of the big page. */
void UndoRedo(benchmark::State &state, bool AWindow)
{
    TEditorHost &h = Ready(state, AWindow, 0);
    TZorvComponent *last = h.Group()->Items().last();
    const double y = last->Y();
    QTest::keyClick(h.Worker(), Qt::Key_Down);
    UntilIdle();
    if (last->Y() == y)
        state.SkipWithError("the arrow key moved nothing");
    bool undo = true;
    for (auto _ : state) {
        Step([&] {
            if (undo)
                h.Undo();
            else
                h.Redo();
        });
        undo = !undo;
        if ((last->Y() == y) != !undo) {
            state.SkipWithError("undo or redo did not move the components");
            break;
        }
    }
}
void BM_WindowUndoRedo500(benchmark::State &state) { UndoRedo(state, true); }
void BM_CanvasUndoRedo500(benchmark::State &state) { UndoRedo(state, false); }

/** X typed into the inspector for every component of the big page, and Return. */
void BM_WindowInspectorX500(benchmark::State &state)
{
    TEditorHost &h = Ready(state, true, 0);
    auto *box = GWindow->Window->findChild<TZorvPropPanelContainer *>();
    TPropLayout *row = box && box->PositionPanel() ? box->PositionPanel()->RowOf(QStringLiteral("X")) : nullptr;
    auto *x = row ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
    if (!x || !x->isVisible()) {
        state.SkipWithError("the inspector shows no X box");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        Step([&] {
            x->setFocus();
            x->selectAll();
            QTest::keyClicks(x, QString::number(100 + value++ % 50));
            QTest::keyClick(x, Qt::Key_Return);
        });
    }
    h.Worker()->setFocus();
}

/** To the big page and back to the one-component page. */
void PageSwitch(benchmark::State &state, bool AWindow)
{
    TEditorHost &h = Host(AWindow);
    h.Activate();
    for (auto _ : state) {
        Step([&] { h.ShowPage(true); });
        Step([&] { h.ShowPage(false); });
    }
    if (h.Group()->Items().size() != 1)
        state.SkipWithError("the switch did not come back to the one-component page");
}
void BM_WindowPageSwitch(benchmark::State &state) { PageSwitch(state, true); }
void BM_CanvasPageLoad(benchmark::State &state) { PageSwitch(state, false); }

BENCHMARK(BM_WindowNudge500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasNudge500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDragStep1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasDragStep1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDragStep500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasDragStep500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSelectAll500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSelectAll500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowUndoRedo500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasUndoRedo500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowInspectorX500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPageSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasPageLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The window writes its options into a folder of its own.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toLocal8Bit());
    // The window loads the icon libraries at start and stops if they are missing.
    zvbench::UseBuildTreeResources();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // A desktop screen of 1920 x 1080 (the offscreen screen is 800 x 800 otherwise), so the
        // canvas has the room it has on a designer's screen.
        const QString screens = data.filePath(QStringLiteral("screen.json"));
        QFile f(screens);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    StartApplication([&reporter] {
        {
            zvbench::TEndRunAlerts alerts;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        GWindow.reset();
        GCanvas.reset();
        return 0;
    });
    reporter.PrintRatio("window_nudge_vs_canvas", "BM_WindowNudge500", "BM_CanvasNudge500");
    reporter.PrintRatio("window_drag_step_vs_canvas", "BM_WindowDragStep500", "BM_CanvasDragStep500");
    reporter.PrintRatio("window_drag_step_1_vs_canvas", "BM_WindowDragStep1", "BM_CanvasDragStep1");
    reporter.PrintRatio("window_select_all_vs_canvas", "BM_WindowSelectAll500", "BM_CanvasSelectAll500");
    reporter.PrintRatio("window_undo_vs_canvas", "BM_WindowUndoRedo500", "BM_CanvasUndoRedo500");
    reporter.PrintRatio("window_page_switch_vs_load", "BM_WindowPageSwitch", "BM_CanvasPageLoad");
    // The benchmarks report in milliseconds: a frame is 16.
    std::printf("window_drag_step_1_ms %.3f\n", reporter.Time("BM_WindowDragStep1"));
    std::printf("window_nudge_500_ms %.3f\n", reporter.Time("BM_WindowNudge500"));
    std::printf("window_inspector_x_500_ms %.3f\n", reporter.Time("BM_WindowInspectorX500"));
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.ExitCode();
}
