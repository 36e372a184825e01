// The annotation and window kinds: a page of 5,000 of them loaded onto the
// canvas against the same page with the plain component standing in for each;
// a 100,000-point graffiti list read against reading its numbers alone; one
// repaint of the drawing board during a stroke of 100,000 points against the
// same repaint when the stroke is only the new segment.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <editor/UZorvPageWorker.h>
#include <kinds/UZorvComGraffiti.h>

#include <QApplication>
#include <QMouseEvent>

#include <charconv>
#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"IconButton", "IconLabel",   "AlarmIcon",    "HelpButton",      "StickyNote",
                              "CallOut",    "ToolTip",     "HCurly",       "VCurly",          "GroupBox",
                              "Subtitle",   "HotSpot",     "PointyButton", "Control PopOver", "Alert",
                              "TitleWindow", "BrowserWindow", "Graffiti"};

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

void BM_AnnotationKindsLoad(benchmark::State &state)
{
    Canvas().LoadRepeatedly(state, false);
}

void BM_AnnotationGenericLoad(benchmark::State &state)
{
    Canvas().LoadRepeatedly(state, true);
}

const QString &PointText()
{
    static const QString text = [] {
        QList<TGraffitiPoint> points;
        for (int i = 0; i < 100000; ++i)
            points << TGraffitiPoint{float(i % 997) + 0.5f, float(i % 613), i % 50 == 0 ? 1 : 2};
        return GraffitiPointsText(points);
    }();
    return text;
}

void BM_GraffitiParse(benchmark::State &state)
{
    const QString &text = PointText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseGraffitiPoints(text).size());
}

void BM_GraffitiRawNumbers(benchmark::State &state)
{
    // The same numbers read with std::from_chars straight from the text's bytes.
    const QByteArray bytes = PointText().toLatin1();
    for (auto _ : state) {
        double sum = 0;
        const char *p = bytes.constData(), *end = p + bytes.size();
        while (p < end) {
            if (*p == '(' || *p == ',' || *p == '|' || *p == ')') {
                ++p;
                continue;
            }
            float v = 0;
            const auto r = std::from_chars(p, end, v);
            sum += v;
            p = r.ptr == p ? p + 1 : r.ptr;
        }
        benchmark::DoNotOptimize(sum);
    }
}

/** A board open over a graffiti, a stroke being drawn. */
struct TBoard
{
    TZorvGraffiti *Graffiti = nullptr;
    TGraffitiCanvas *Board = nullptr;
    int Step = 0;

    explicit TBoard(int APoints)
    {
        TCanvas &c = Canvas();
        c.Worker->resize(1000, 800);
        c.Worker->show(); // a hidden board would not paint at all
        if (!c.Worker->LoadPage(c.Page, false, false))
            return;
        Graffiti = qobject_cast<TZorvGraffiti *>(
            c.Worker->RootGroup()->CreateNewCom(QStringLiteral("Graffiti"), QPointF(10, 10), false, QString()));
        QList<TGraffitiPoint> points;
        for (int i = 0; i < APoints; ++i)
            points << TGraffitiPoint{float(20 + i % 300), float(20 + (i / 300) % 300), i == 0 ? 1 : 2};
        Graffiti->SetPointList(points);
        Graffiti->DoEditCanvas();
        QCoreApplication::processEvents(); // shown and exposed before the first paint
        Board = Graffiti->Canvas();
        Board->repaint();
        Press(QPointF(50, 50));
    }
    ~TBoard()
    {
        if (Graffiti)
            Graffiti->ExitEdit();
        Canvas().Worker->hide();
    }
    QPointF At(QPointF ABoard) const { return Board->DrawRect().topLeft() + ABoard * Canvas().Worker->ScaleValue(); }
    void Press(QPointF ABoard)
    {
        QMouseEvent e(QEvent::MouseButtonPress, At(ABoard), Board->mapToGlobal(At(ABoard)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Board, &e);
    }
    /** A board that did not paint would measure nothing: every point must be in its drawn strokes. */
    bool Painted() const { return Board->DrawnCount() == Board->PointList().size(); }
    void MoveAndRepaint()
    {
        const QPointF b(50 + (Step % 200), 50 + (Step / 200) % 200);
        ++Step;
        QMouseEvent e(QEvent::MouseMove, At(b), Board->mapToGlobal(At(b)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(Board, &e);
        Board->repaint();
    }
};

void BM_BoardMoveLongStroke(benchmark::State &state)
{
    TBoard board(100000);
    if (!board.Board) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state)
        board.MoveAndRepaint();
    if (!board.Painted())
        state.SkipWithError("the board did not paint");
}

void BM_BoardMoveNewSegmentOnly(benchmark::State &state)
{
    TBoard board(0);
    if (!board.Board) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The stroke so far is the new segment only: the board starts empty each time.
        board.Board->SetPointList({TGraffitiPoint{50, 50, 1}});
        board.Board->repaint();
        state.ResumeTiming();
        board.MoveAndRepaint();
    }
    if (!board.Painted())
        state.SkipWithError("the board did not paint");
}

BENCHMARK(BM_AnnotationKindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationGenericLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraffitiParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraffitiRawNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardMoveLongStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardMoveNewSegmentOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_ag_load_vs_generic", "BM_AnnotationKindsLoad", "BM_AnnotationGenericLoad");
    reporter.PrintRatio("graffiti_parse_vs_raw", "BM_GraffitiParse", "BM_GraffitiRawNumbers");
    reporter.PrintRatio("graffiti_move_vs_segment", "BM_BoardMoveLongStroke", "BM_BoardMoveNewSegmentOnly");
    GCanvas.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
