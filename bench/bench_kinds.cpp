// The built kinds of the first catalogue page: a page of 5,000 of them loaded
// onto the canvas against the same page with the plain component that keeps
// everything standing in for each, and the page repainted at zoom 1 against
// raw QPainter drawing the same boxes and texts.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvTextComponent.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvXmlArena.h>
#include <kinds/ZvKindsRegistration.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

const char *const kKinds[] = {"Button", "Label", "Link", "BigTitle", "TextInput", "TextField", "LabelTextInput",
                              "Search", "TextArea", "HRule", "QRCode", "ColorPicker", "RedX", "LineChart"};

struct TCanvas : zvbench::TBenchPage
{
    TCanvas()
    {
        ZvRegisterKinds();
        // The elements as the program writes them: built once and saved.
        Xml = zvbench::KindsPageXml(5000, kKinds);
        PutAsTheProgramWrites(Xml);
    }
    QByteArray Xml;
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
    TCanvas &c = Canvas();
    if (AGeneric)
        zvbench::RegisterGenericStandIns(kKinds);
    for (auto _ : state) {
        pugi::xml_document doc;
        QByteArray bytes = c.Xml;
        XmlLoadInPlace(doc, bytes);
        benchmark::DoNotOptimize(doc.first_child());
        if (!c.Worker->LoadPage(c.Page, false, false))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(c.Worker->RootGroup()->ItemCount());
    }
    ZvRegisterKinds();
}

void BM_KindsLoad(benchmark::State &state)
{
    Load(state, false);
}

void BM_GenericLoad(benchmark::State &state)
{
    Load(state, true);
}

QRectF PageRect(TCanvas &c)
{
    return c.Worker->Content()->mapRectToScene(c.Worker->Content()->boundingRect());
}

void BM_KindsRepaint(benchmark::State &state)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    const QRectF page = PageRect(c);
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        c.Worker->Scene()->render(&p, QRectF(QPointF(0, 0), page.size()), page);
    }
}

/** The same boxes, outlines and texts drawn straight with QPainter. */
void BM_KindsRepaintRaw(benchmark::State &state)
{
    TCanvas &c = Canvas();
    c.Worker->LoadPage(c.Page, false, false);
    struct TItem
    {
        QRectF Rect;
        QString Text;
        QFont Font;
    };
    std::vector<TItem> items;
    for (TZorvComponent *com : c.Worker->RootGroup()->Items()) {
        auto *t = qobject_cast<TZorvTextComponent *>(com);
        items.push_back({QRectF(com->X(), com->Y(), com->Width(), com->Height()), t ? t->Text() : QString(),
                         t ? t->CanvasFont() : QFont()});
    }
    const QRectF page = PageRect(c);
    QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const TItem &i : items) {
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.setBrush(Qt::white);
            p.drawRoundedRect(i.Rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            if (!i.Text.isEmpty()) {
                p.setFont(i.Font);
                p.setPen(Qt::black);
                p.drawText(i.Rect, Qt::AlignCenter, i.Text);
            }
        }
    }
}

BENCHMARK(BM_KindsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KindsRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KindsRepaintRaw)->Unit(benchmark::kMillisecond);

// The icon-button family, the icon bar, the field bars, the toolbars, the image
// carousel and its pictures: 5,000 of them made as the editor makes new ones (with their parts and cells),
// loaded against the plain component that keeps everything standing in for
// each top-level one. The time is given per component built (an icon button
// builds its four parts, an icon bar four buttons with theirs, a stand-in only
// itself), for a fixed count of whole loads.
const char *const kIconButtonKinds[] = {"IconButton2", "IconLabel2",  "AlarmIcon2",        "IconBar",     "TopField",
                                        "BottomField", "EditToolbar", "FormattingToolbar", "QuickToolbar",
                                        "ImageCarousel", "ImageBackground"};

std::unique_ptr<zvbench::TKindsBenchPage> GIconButtonPage;

void IconButtonLoad(benchmark::State &state, bool AGeneric)
{
    if (!GIconButtonPage)
        GIconButtonPage = std::make_unique<zvbench::TKindsBenchPage>(kIconButtonKinds, true);
    GIconButtonPage->LoadPerComponentBuilt(state, AGeneric);
}

void BM_IconButtonKindsLoad(benchmark::State &state)
{
    IconButtonLoad(state, false);
}

void BM_IconButtonGenericLoad(benchmark::State &state)
{
    IconButtonLoad(state, true);
}

BENCHMARK(BM_IconButtonKindsLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconButtonGenericLoad)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("kinds_aa_load_vs_generic", "BM_KindsLoad", "BM_GenericLoad");
    reporter.PrintRatio("kinds_aa_paint_vs_raw", "BM_KindsRepaint", "BM_KindsRepaintRaw");
    reporter.PrintRatio("kinds_ah_load_vs_generic", "BM_IconButtonKindsLoad/iterations:8/manual_time",
                        "BM_IconButtonGenericLoad/iterations:8/manual_time");
    GCanvas.reset();
    GIconButtonPage.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
