// Loading a page onto the canvas against parsing its XML, a page of kinds not
// built yet (which keep what they do not read) loaded and saved against
// parsing and printing it, and finding the top-most component under a point
// on a large page.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvTopLayer.h>
#include <components/UZorvGroup.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvXmlArena.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

/** A page of about ACount components: shapes, labels and nested groups of three, on a grid. */
QByteArray PageXml(int ACount, int AWidth, int AHeight)
{
    QByteArray out;
    out.reserve(ACount * 200);
    out += "<controls>";
    int made = 0, z = 0, id = 0;
    std::mt19937 rng(7);
    const int cols = std::max(1, int(std::sqrt(double(ACount))));
    const int cell = std::max(4, AWidth / cols);
    auto one = [&](const char *type, int x, int y, int zz) {
        QByteArray c = "<control controlID=\"C" + QByteArray::number(id++) + "\" controlTypeID=\"" + type +
                       "\" zOrder=\"" + QByteArray::number(zz) + "\" x=\"" + QByteArray::number(x) + "\" y=\"" +
                       QByteArray::number(y) + "\" w=\"" + QByteArray::number(cell) + "\" h=\"" +
                       QByteArray::number(cell) + "\" caption=\"Text\"/>";
        ++made;
        return c;
    };
    while (made < ACount) {
        const int x = (made % cols) * cell, y = ((made / cols) * cell) % std::max(cell, AHeight);
        const int kind = int(rng() % 10);
        if (kind == 0 && ACount - made >= 4) {
            QByteArray g = "<control controlID=\"G" + QByteArray::number(id++) + "\" controlTypeID=\"__group__\" zOrder=\"" +
                           QByteArray::number(z++) + "\" x=\"" + QByteArray::number(x) + "\" y=\"" +
                           QByteArray::number(y) + "\" w=\"" + QByteArray::number(cell) + "\" h=\"" +
                           QByteArray::number(cell) + "\"><controlProperties><groupChildrenDescriptors>";
            ++made;
            for (int k = 0; k < 3; ++k)
                g += one(k == 1 ? "Label" : "Shape", 0, 0, k);
            g += "</groupChildrenDescriptors></controlProperties></control>";
            out += g;
        } else {
            out += one(kind < 5 ? "Shape" : "Label", x, y, z++);
        }
    }
    out += "</controls>";
    return out;
}

/** Kinds the factory has no class for yet: each keeps what the base does not read. */
const char *const kGenericKinds[] = {"Button", "Label", "List", "Switch", "Tab", "DataGrid", "ComboBox"};

/** A page of ACount generic components on a grid, each with AChildren children and two attributes the
 *  component base does not read (AChildren 0: the same page without them). */
QByteArray GenericPageXml(int ACount, int AChildren)
{
    QByteArray out = "<controls>";
    out.reserve(ACount * (300 + AChildren * 40));
    for (int i = 0; i < ACount; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<control controlID=\"G" + n + "\" controlTypeID=\"" + kGenericKinds[i % std::size(kGenericKinds)] +
               "\" zOrder=\"" + n + "\" x=\"" + QByteArray::number((i % 70) * 28) + "\" y=\"" +
               QByteArray::number((i / 70) * 28) + "\" w=\"26\" h=\"26\" caption=\"Text\"";
        if (AChildren > 0)
            out += " isHitTestInPreview=\"True\" isClipArea=\"False\"";
        out += "><controlProperties><basic color=\"4294967295\"/>";
        for (int k = 0; k < AChildren; ++k)
            out += "<own" + QByteArray::number(k) + ">" + QByteArray::number(k * 7 + i) + "</own" +
                   QByteArray::number(k) + ">";
        out += "</controlProperties></control>";
    }
    out += "</controls>";
    return out;
}

struct TCanvas : zvbench::TBenchPage
{
    explicit TCanvas(int ACount, int AWidth = 2000, int AHeight = 2000)
        : TBenchPage(QSize(AWidth, AHeight)), Xml(PageXml(ACount, AWidth, AHeight))
    {
    }
    /** Puts the generated components into the page as the program writes them
     *  (built once and saved), and keeps that text as the page's XML. */
    void PutXml() { PutAsTheProgramWrites(Xml); }
    QByteArray Xml;
};

// Freed at the end of main, before the program's exit handlers run.
std::unique_ptr<TCanvas> GSmall;

/** The canvas in ASlot, made at first use: 5,000 components, or the page AXml when given. */
TCanvas &Made(std::unique_ptr<TCanvas> &ASlot, const QByteArray &AXml = QByteArray())
{
    if (!ASlot) {
        ASlot = std::make_unique<TCanvas>(AXml.isEmpty() ? 5000 : 0);
        if (!AXml.isEmpty())
            ASlot->Xml = AXml;
        ASlot->PutXml();
    }
    return *ASlot;
}

TCanvas &Small() { return Made(GSmall); }

/** The page's text parsed in place, then its components built into the scene (and written back). */
void LoadOntoCanvas(benchmark::State &state, TCanvas &c, bool ASave)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        QByteArray bytes = c.Xml;
        XmlLoadInPlace(doc, bytes);
        benchmark::DoNotOptimize(doc.first_child());
        if (!c.Worker->LoadPage(c.Page, false, false) || (ASave && !c.Worker->SavePageComsData(true)))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(c.Worker->RootGroup()->ItemCount());
    }
}

void BM_LoadPageOntoCanvas(benchmark::State &state)
{
    LoadOntoCanvas(state, Small(), false);
}

/** The page's text parsed in place (and printed again). */
void ParseText(benchmark::State &state, TCanvas &c, bool APrint)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        QByteArray bytes = c.Xml;
        XmlLoadInPlace(doc, bytes);
        benchmark::DoNotOptimize(doc.first_child());
        if (APrint)
            benchmark::DoNotOptimize(XmlNodeToBytes(doc.document_element()).size());
    }
}

void BM_ParseInPlace(benchmark::State &state)
{
    ParseText(state, Small(), false);
}

BENCHMARK(BM_LoadPageOntoCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInPlace)->Unit(benchmark::kMillisecond);

std::unique_ptr<TCanvas> GGeneric;

/** 5,000 generic components, each with five children and two attributes the base does not read. */
TCanvas &Generic() { return Made(GGeneric, GenericPageXml(5000, 5)); }

void BM_GenericLoadAndSave(benchmark::State &state)
{
    LoadOntoCanvas(state, Generic(), true);
}

void BM_GenericParsePrint(benchmark::State &state)
{
    ParseText(state, Generic(), true);
}

BENCHMARK(BM_GenericLoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericParsePrint)->Unit(benchmark::kMillisecond);

/** The page's top-level rectangles and captions, for drawing them raw. */
struct TRawItem
{
    QRectF Rect;
    bool HasText;
};

std::vector<TRawItem> RawItems(TCanvas &c)
{
    std::vector<TRawItem> out;
    for (TZorvComponent *com : c.Worker->RootGroup()->Items())
        out.push_back({QRectF(com->X(), com->Y(), com->Width(), com->Height()), !com->TypeID().startsWith('_')});
    return out;
}

/** The whole page, drawn into an image of the page's size at zoom 1. */
void BM_RepaintView(benchmark::State &state)
{
    TCanvas &c = Small();
    c.Worker->LoadPage(c.Page, false, false);
    const QRectF page = c.Worker->Content()->mapRectToScene(c.Worker->Content()->boundingRect());
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        c.Worker->Scene()->render(&p, QRectF(QPointF(0, 0), page.size()), page);
    }
}

/** The same rectangles and texts drawn straight with QPainter. */
void BM_RepaintRaw(benchmark::State &state)
{
    TCanvas &c = Small();
    c.Worker->LoadPage(c.Page, false, false);
    const std::vector<TRawItem> items = RawItems(c);
    const QRectF page = c.Worker->Content()->boundingRect();
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const QString text = QStringLiteral("Text");
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(Qt::black);
        p.setBrush(QColor(0xEE, 0xEE, 0xEE));
        for (const TRawItem &it : items) {
            p.drawRect(it.Rect);
            if (it.HasText)
                p.drawText(it.Rect, Qt::AlignCenter, text);
        }
    }
}

/** One mouse-move step dragging 500 selected components through the selection
 *  frame with snapping on, with the repaint of the area it changed. */
void BM_Drag500(benchmark::State &state)
{
    TCanvas &c = Small();
    c.Worker->LoadPage(c.Page, false, false);
    auto *opts = GetAppOption()->Worker();
    const bool oldAlign = opts->IsSnapAlign;
    opts->IsSnapAlign = true;
    TZorvRootGroup *root = c.Worker->RootGroup();
    root->SelNone(false);
    const QList<TZorvComponent *> items = root->Items();
    for (int i = 0; i < 500 && i < items.size(); ++i)
        root->AddComToSelItems(items[i]);
    TZorvSelectFrame *frame = c.Worker->SelectFrame();
    frame->Refresh();
    const QRectF page = c.Worker->Content()->mapRectToScene(c.Worker->Content()->boundingRect());
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const QPointF start = frame->pos() + QPointF(5, 5);
    frame->MouseDown(mbLeft, ssLeft, frame->mapFromParent(start));
    int step = 0;
    for (auto _ : state) {
        const QRectF before = frame->mapRectToScene(frame->boundingRect());
        const QPointF to = start + QPointF(7 + (step++ % 40), 3);
        frame->MouseMove(ssLeft, frame->mapFromParent(to));
        const QRectF dirty = before | frame->mapRectToScene(frame->boundingRect());
        QPainter p(&img);
        c.Worker->Scene()->render(&p, dirty.translated(-page.topLeft()), dirty);
    }
    frame->MouseUp(mbLeft, TShiftState(), frame->mapFromParent(start));
    root->SelNone(false);
    opts->IsSnapAlign = oldAlign;
}

BENCHMARK(BM_RepaintView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drag500)->Unit(benchmark::kMillisecond);

/** Heap and parser memory in use now. */
size_t MemoryInUse()
{
    return size_t(mallinfo2().uordblks) + ZvXmlArenaInUseBytes();
}

/** What the values 5,000 generic components keep (ten children each) cost, against what the page's
 *  text costs parsed: the same page loaded with and without the children, the difference over the
 *  parse of the text with them. */
double KeptMemoryVsParsed()
{
    auto loadCost = [](int AChildren) {
        TCanvas c(0);
        c.Xml = GenericPageXml(5000, AChildren);
        pugi::xml_document doc;
        QByteArray bytes = c.Xml;
        XmlLoadInPlace(doc, bytes);
        XmlCopyNode(c.Page->PageDocument()->ControlsData(), doc.document_element());
        const size_t before = MemoryInUse();
        if (!c.Worker->LoadPage(c.Page, false, false))
            return size_t(0);
        return MemoryInUse() - before;
    };
    const QByteArray text = GenericPageXml(5000, 10);
    const size_t before = MemoryInUse();
    size_t parsed = 0;
    {
        pugi::xml_document doc;
        QByteArray bytes = text;
        XmlLoadInPlace(doc, bytes);
        parsed = MemoryInUse() - before;
    }
    const size_t with = loadCost(10), without = loadCost(0);
    return parsed > 0 && with > without ? double(with - without) / double(parsed) : 0;
}

/** Mean microseconds per top-most lookup at random points of a 100,000-component page. */
double HitTestMicroseconds()
{
    TCanvas c(100000, 20000, 20000);
    c.PutXml();
    if (!c.Worker->LoadPage(c.Page, false, false))
        return -1;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dx(0, 20000), dy(0, 20000);
    const int n = 20000;
    std::vector<std::pair<float, float>> points(n);
    for (auto &p : points)
        p = {dx(rng), dy(rng)};
    const auto t0 = std::chrono::steady_clock::now();
    int found = 0;
    for (const auto &p : points)
        found += c.Worker->GetTopMostCom(p.first, p.second, false, false, false) != c.Worker->RootGroup();
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

/** Mean milliseconds of one marquee step (the marquee's test of every arrow, by intersection, and the
 *  repaint of the area it swept) over 1,000 bent arrows on a page; a frame is 16.7 ms. */
double MarqueeOverArrowsMilliseconds()
{
    TCanvas c(0, 2000, 2000);
    QByteArray xml = "<controls>";
    for (int i = 0; i < 1000; ++i) {
        const int x = (i % 40) * 50, y = (i / 40) * 80;
        xml += "<control controlID=\"A" + QByteArray::number(i) + "\" controlTypeID=\"Arrow\" zOrder=\"" +
               QByteArray::number(i) + "\" x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) +
               "\" w=\"45\" h=\"70\"/>";
    }
    xml += "</controls>";
    c.Xml = xml;
    c.PutXml();
    auto *opts = GetAppOption()->Worker();
    const bool oldIntersect = opts->IsSelectComIntersect;
    opts->IsSelectComIntersect = true;
    TZorvTopLayer *layer = c.Worker->TopLayer();
    const QRectF page = c.Worker->Content()->mapRectToScene(c.Worker->Content()->boundingRect());
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer->setVisible(true);
    layer->MouseDown(mbLeft, ssLeft, layer->mapFromScene(page.topLeft() + QPointF(1, 1)));
    const int n = 60;
    QRectF last(page.topLeft(), QSizeF(1, 1));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const QPointF to = page.topLeft() + QPointF(300 + i * 25, 200 + i * 25);
        layer->MouseMove(ssLeft, layer->mapFromScene(to));
        const QRectF swept = last | QRectF(page.topLeft(), to);
        last = QRectF(page.topLeft(), to);
        QPainter p(&img);
        c.Worker->Scene()->render(&p, swept.translated(-page.topLeft()), swept);
    }
    const auto t1 = std::chrono::steady_clock::now();
    layer->MouseUp(mbLeft, TShiftState(), layer->mapFromScene(last.bottomRight()));
    opts->IsSelectComIntersect = oldIntersect;
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("load_vs_parse", "BM_LoadPageOntoCanvas", "BM_ParseInPlace");
    reporter.PrintRatio("generic_roundtrip_vs_parse", "BM_GenericLoadAndSave", "BM_GenericParsePrint");
    reporter.PrintRatio("repaint_vs_raw", "BM_RepaintView", "BM_RepaintRaw");
    reporter.PrintRatio("drag500_vs_raw", "BM_Drag500", "BM_RepaintRaw");
    GSmall.reset();
    GGeneric.reset();
    std::printf("ratio generic_kept_memory_vs_parsed %.3f\n", KeptMemoryVsParsed());
    std::printf("hit_test_us %.3f\n", HitTestMicroseconds());
    std::printf("marquee_1000_arrows_ms %.3f\n", MarqueeOverArrowsMilliseconds());
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
