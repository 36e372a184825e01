// The icon libraries the build makes: both groups loaded as the main window
// loads them (map, tags, recent icons) against reading each archive's index
// and parsing it; and a page of 200 different glyph icons loaded and painted
// against painting the same SVG texts from memory.
#include "BenchPage.h"
#include "BenchSupport.h"

#include <assets/UIconManager.h>
#include <document/ZipFileEx.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvDataDirs.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cstdio>
#include <memory>

namespace {

constexpr int kGlyphs = 200;
constexpr int kSide = 40;

QStringList LibraryFiles()
{
    QStringList files;
    for (const QString &folder : {GetWireframeIconsDir(), GetIconsDir() + QStringLiteral("/svg")})
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.zvi2")}, QDir::Files, QDir::Name))
            files << folder + QLatin1Char('/') + name;
    return files;
}

void BM_IconLibsLoad(benchmark::State &state)
{
    // The manager's two groups, loaded again and again (each load replaces everything); the
    // recent icons are read at every load and written only when a group goes.
    TIconManager manager;
    TIconAssetLibGroup<TZorvIconAsset> &pictures = *manager.IconLibrary();
    TIconAssetLibGroup<TZorvSvgAsset> &glyphs = *manager.SvgLibrary();
    for (auto _ : state) {
        pictures.LoadLibs();
        glyphs.LoadLibs(&TIconManager::CheckIconFont);
        benchmark::DoNotOptimize(glyphs.FindAsset(QStringLiteral("zvLine_E900.svg")));
    }
}

void BM_IconLibsRaw(benchmark::State &state)
{
    const QStringList files = LibraryFiles();
    for (auto _ : state) {
        for (const QString &path : files) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QByteArray bytes = f.readAll();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            TZipFileEx zip;
            zip.Open(&buffer, zmRead);
            QByteArray index;
            zip.Read(QStringLiteral("index.xml"), index);
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(index.constData(), size_t(index.size())));
        }
    }
}

/** A page of 200 glyph icons of zvLine, ten a row, and the manager that lends them. */
struct TGlyphPage
{
    TGlyphPage() : Page(QSize(kSide * 10, kSide * kGlyphs / 10))
    {
        Manager.LoadLibrary();
        QByteArray xml = "<controls>";
        for (int i = 0; i < kGlyphs; ++i) {
            const int code = 0xE900 + i;
            xml += "<control controlID=\"I" + QByteArray::number(i) + "\" controlTypeID=\"Icon\" zOrder=\"" +
                   QByteArray::number(i) + "\" x=\"" + QByteArray::number(i % 10 * kSide) + "\" y=\"" +
                   QByteArray::number(i / 10 * kSide) + "\" w=\"" + QByteArray::number(kSide) + "\" h=\"" +
                   QByteArray::number(kSide) +
                   "\"><controlProperties><icon><ID/><iconFontName>zvLine</iconFontName><iconCode>" +
                   QByteArray::number(code) + "</iconCode></icon></controlProperties></control>";
            Svg << Manager.FindSvgIcon(QStringLiteral("zvLine_") + QString::number(code, 16).toUpper() + QStringLiteral(".svg"))
                       ->GetContents();
        }
        Page.PutControls(xml + "</controls>");
    }
    QRectF PageRect() const { return Page.Worker->Content()->mapRectToScene(Page.Worker->Content()->boundingRect()); }

    TIconManager Manager;
    zvbench::TBenchPage Page;
    QList<QByteArray> Svg;
};

std::unique_ptr<TGlyphPage> GPage;

TGlyphPage &GlyphPage()
{
    if (!GPage)
        GPage = std::make_unique<TGlyphPage>();
    return *GPage;
}

void BM_IconGlyphDraw(benchmark::State &state)
{
    TGlyphPage &g = GlyphPage();
    for (auto _ : state) {
        g.Page.Worker->LoadPage(g.Page.Page, false, false);
        const QRectF page = g.PageRect();
        QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        g.Page.Worker->Scene()->render(&p, QRectF(QPointF(0, 0), page.size()), page);
    }
}

void BM_IconGlyphDrawRaw(benchmark::State &state)
{
    TGlyphPage &g = GlyphPage();
    const QRectF page = g.PageRect();
    for (auto _ : state) {
        QImage img(page.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < g.Svg.size(); ++i) {
            QSvgRenderer renderer(g.Svg[i]);
            renderer.render(&p, QRectF(i % 10 * kSide, i / 10 * kSide, kSide, kSide));
        }
    }
}

BENCHMARK(BM_IconLibsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconLibsRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconGlyphDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconGlyphDrawRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The recent icons the manager writes go to a data folder of this run.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    SetIconLibBaseDir(QStringLiteral(ZV_BINARY_DIR "/app/libs"));
    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("icon_libs_load_vs_raw", "BM_IconLibsLoad", "BM_IconLibsRaw");
    reporter.PrintRatio("icon_glyph_draw_vs_raw", "BM_IconGlyphDraw", "BM_IconGlyphDrawRaw");
    GPage.reset();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
