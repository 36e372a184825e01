// The choice, list and grid kinds: a page of 5,000 of them loaded onto the
// canvas against the same page with the plain component that keeps
// everything standing in for each; a 1,000-row data grid painted against a
// 20-row one; a 10,000-line list text set against allocating its links and
// entries alone.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <document/UZorvComModels.h>
#include <kinds/UZorvComDataGrid.h>
#include <kinds/UZorvComListKinds.h>
#include <kinds/ZvKindsRegistration.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

// Measures three pairs of benchmarks, each setting a costly case against a cheaper one, and prints
// a ratio for each pair. The benchmarks share one canvas, built on first use by Canvas(). The load
// pair hands it to LoadRepeatedly, while the others load the page untimed, empty its root group
// and create the single component they need. main creates the application before running anything
// and destroys the canvas before the application goes.
const char *const kKinds[] = {"CheckBox", "RadioButton", "RadioButtonGroup", "CheckBoxGroup", "ComboBox",
                              "List",     "TableView",   "Menu",             "MenuBar",       "DataGrid"};

struct TCanvas : zvbench::TKindsBenchPage
{
    TCanvas() : TKindsBenchPage(kKinds) {}
};

// A global would otherwise be destroyed after main returns, when the QApplication local to main is
// already gone, so main resets it by hand.
std::unique_ptr<TCanvas> GCanvas;

TCanvas &Canvas()
{
    // Built on the first call rather than at program start, because the scene and its items need
    // the QApplication that main creates.
    if (!GCanvas)
        GCanvas = std::make_unique<TCanvas>();
    return *GCanvas;
}

void Load(benchmark::State &state, bool AGeneric)
{
    Canvas().LoadRepeatedly(state, AGeneric);
}

void BM_ChoiceKindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_ChoiceGenericLoad(benchmark::State &state)
{
    Load(state, true);
}

/** A data grid of ARows rows and 10 columns, painted at 400 x 200 again and again. */
void PaintGrid(benchmark::State &state, int ARows)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    // The loaded page is emptied so that the grid is the one component left in the root group to
    // paint.
    c.Worker->RootGroup()->DeleteAllComs(false);
    auto *grid = qobject_cast<TZorvDataGrid *>(
        c.Worker->RootGroup()->CreateNewCom(QStringLiteral("DataGrid"), QPointF(0, 0), false, QString()));
    QStringList lines;
    // Row 3, column 7 becomes "R3C7". The ten cells of a row are joined by commas and the rows by
    // CR LF, without a trailing break.
    for (int r = 0; r < ARows; ++r) {
        QStringList cells;
        for (int col = 0; col < 10; ++col)
            cells << QStringLiteral("R%1C%2").arg(r).arg(col);
        lines << cells.join(u',');
    }
    grid->SetMultilineText(lines.join(QStringLiteral("\r\n")));
    grid->SetSize(QSizeF(400, 200));
    QImage img(400, 200, QImage::Format_ARGB32_Premultiplied);
    const QRectF source = grid->sceneBoundingRect();
    // The fill and the painter's construction are timed too, but they cost the same for both row
    // counts. The painter ends with each pass, before the image is filled again.
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        c.Worker->Scene()->render(&p, QRectF(0, 0, 400, 200), source);
    }
}

void BM_DataGridPaint1000(benchmark::State &state)
{
    PaintGrid(state, 1000);
}

void BM_DataGridPaint20(benchmark::State &state)
{
    PaintGrid(state, 20);
}

QString ListText(int ALines, const QString &APrefix)
{
    QStringList lines;
    // With 3 lines and the prefix "Item " the result is "Item 0", "Item 1" and "Item 2", separated
    // by CR LF.
    for (int i = 0; i < ALines; ++i)
        lines << APrefix + QString::number(i);
    return lines.join(QStringLiteral("\r\n"));
}

/** A list's 10,000-line text set on a list holding one line. */
void BM_List10000Text(benchmark::State &state)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    c.Worker->RootGroup()->DeleteAllComs(false);
    auto *list = qobject_cast<TZorvList *>(
        c.Worker->RootGroup()->CreateNewCom(QStringLiteral("List"), QPointF(0, 0), false, QString()));
    const QString text = ListText(10000, QStringLiteral("Item "));
    for (auto _ : state) {
        // Going back to one line is untimed, so each pass measures the growth from 1 line to
        // 10,000 and not the setting of an unchanged text.
        state.PauseTiming();
        list->SetMultilineText(QStringLiteral("One"));
        state.ResumeTiming();
        list->SetMultilineText(text);
        benchmark::DoNotOptimize(list->Links().Count());
    }
}

/** The same 10,000 links and 10,000 entries allocated on a plain component. */
void BM_List10000Alloc(benchmark::State &state)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    c.Worker->RootGroup()->DeleteAllComs(false);
    TZorvComponent *plain = c.Worker->RootGroup()->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), false, QString());
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed, links and entries are cut back to one each, from the end. The timed loop starts
        // at 1 for that reason: 9,999 additions bring each list to 10,000.
        while (plain->Links().Count() > 1)
            plain->Links().Delete(plain->Links().Count() - 1);
        while (plain->InteractiveEntries().Count() > 1)
            plain->InteractiveEntries().Delete(plain->InteractiveEntries().Count() - 1);
        state.ResumeTiming();
        for (int i = 1; i < 10000; ++i) {
            plain->____AddLink(QString(), nullptr);
            plain->____AddEntry(nullptr);
        }
        benchmark::DoNotOptimize(plain->Links().Count());
    }
}

BENCHMARK(BM_ChoiceKindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChoiceGenericLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGridPaint1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGridPaint20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List10000Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List10000Alloc)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The last two arguments must match the names registered with BENCHMARK above.
    reporter.PrintRatio("kinds_ac_load_vs_generic", "BM_ChoiceKindsLoad", "BM_ChoiceGenericLoad");
    reporter.PrintRatio("datagrid_paint_1000_vs_20", "BM_DataGridPaint1000", "BM_DataGridPaint20");
    reporter.PrintRatio("list_10000_vs_alloc", "BM_List10000Text", "BM_List10000Alloc");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
