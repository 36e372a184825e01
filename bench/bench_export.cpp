// The image export of a 100-page project (50 phone pages in their device
// frame, 50 web pages, 40 top-level components each) at scale 2 as PNG: with
// an empty snapshot cache, and again with the cache filled, both against
// loading each page, painting the same rectangle with QGraphicsScene::render
// and writing it with QImageWriter in the same run.
// The conversion of a team project file to a personal one: an index of 60,000 other
// elements and 60,000 team elements, and an archive of 60,000 copies of the index,
// against parsing and saving that index, and copying that archive's bytes.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <editor/UZorvPageShell.h>
#include <document/ZipFileEx.h>
#include <export/UExportUtils.h>
#include <export/UFunctionModules.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <export/ZvExportRegistration.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

/** A project of 50 pages of the platform, 40 components on each, a page worker (with the device
 *  frame on phone pages) and a cache in a folder of its own. */
struct TExportBenchProject
{
    TExportBenchProject(TZorvPlatform APlatform, QSize APageSize, const QString &AFolder) : Folder(AFolder)
    {
        TZorvProjectParams params(APlatform, QSizeF(APageSize));
        params.SetDefaultPageSize(APageSize);
        PM.CreateNew(nullptr, nullptr, params);
        Doc = PM.Document();
        // The new project's own first page is reused, so the loop adds 49 more, titled "Page 1" to
        // "Page 49".
        Pages << Doc->GetFirstPage();
        while (Pages.size() < 50)
            Pages << Doc->AddPage(Doc->GetMainModule(), QStringLiteral("Page %1").arg(Pages.size()));
        for (TZorvPage *p : Pages) {
            p->PageDocument()->SetPageSize(APageSize);
            zvbench::FillPage(p, zvbench::ControlsXml(40, "Shape", 5, 64, 56, 56));
        }
        Worker = std::make_unique<TZorvPageWorker>(params);
        Worker->resize(1400, 1000);
        Worker->SetDocument(Doc);
        // Only phone projects get a shell. It stays null for web pages, and Raw() relies on that
        // to choose the rectangle it paints.
        if (APlatform == MtMobile)
            Shell = std::make_unique<TZorvPageShell>(Worker.get());
        Worker->LoadPage(Pages.first(), false, false);
        // Raw() multiplies by the same factor, written there as a literal 2. Change both together,
        // or the two sides no longer paint equally large pictures.
        Setting.Scale = 2;
        Setting.ShowFacade = APlatform == MtMobile;
        Setting.IncludeCommentComs = true;
        Setting.FileExtension = QStringLiteral(".png");
        Setting.OverrideSave = true;
        Setting.IsEffectiveArea = false;
        NewCache();
    }
    ~TExportBenchProject()
    {
        // The cache's adapter and the shell were both given the bare Worker pointer, so they go
        // before the worker. PM is destroyed after this body and is still alive for all three.
        Cache.reset();
        Shell.reset();
        Worker.reset();
    }

    /** An empty cache. */
    void NewCache()
    {
        // The old manager is let go before its folder is deleted, and the new one then starts
        // without any files from earlier exports. Waiting for the size check at the end keeps that
        // work out of the exports timed afterwards.
        Cache.reset();
        QDir(CacheFolder()).removeRecursively();
        Cache = std::make_unique<TZorvCacheManager>(CacheFolder());
        Cache->SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), &PM));
        Cache->WaitForSizeCheck();
    }
    // A sibling of the "out" and "raw" folders, so emptying the cache leaves the written pictures
    // alone.
    QString CacheFolder() const { return Folder + QStringLiteral("/cache"); }

    /** The image export of every page; the pictures written. */
    int Export()
    {
        // The same folder on every call, so from the second export on the job meets the pictures
        // of the run before.
        Setting.FilePath = Folder + QStringLiteral("/out");
        QList<TZorvAbstractNode *> nodes;
        for (TZorvPage *p : Pages)
            nodes << p;
        TExportPicture job(Worker.get(), nodes, Setting);
        job.SetCacheManager(Cache.get());
        // Set through the job's success callback and read as soon as Start() returns. If the
        // callback has not run by then, the export counts as 0 pictures, and the callers see all
        // 50 pages as missing.
        bool ok = false;
        job.FSuccessProc = [&ok] { ok = true; };
        job.Start();
        return ok ? job.CurrentExportIndex() : 0;
    }

    /** Each page loaded, the rectangle the export paints rendered at scale 2 and written as PNG. */
    int Raw()
    {
        QDir().mkpath(Folder + QStringLiteral("/raw"));
        int written = 0;
        for (TZorvPage *p : Pages) {
            Worker->LoadPage(p, false, false);
            // The device frame is painted where there is one. Without a shell, or when
            // ShellFrame() gives null, the page content is the source. A source of 1100 x 800
            // becomes an image of 2200 x 1600.
            QGraphicsItem *frame = Shell ? Worker->ShellFrame() : nullptr;
            const QRectF source = frame ? frame->sceneBoundingRect() : Worker->Content()->sceneBoundingRect();
            QImage img((source.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
            // QImage leaves new pixels uninitialised, so whatever the scene does not cover would
            // otherwise be garbage.
            img.fill(Qt::transparent);
            {
                // The inner block ends the painter before the writer reads the image.
                QPainter painter(&img);
                // The target is the image's own size, already rounded to whole pixels, rather than
                // the source size doubled again.
                Worker->Scene()->render(&painter, QRectF(QPointF(), QSizeF(img.size())), source);
            }
            // Numbered by successful writes: after a failed write the next page takes the same
            // number, and the returned count equals the number of names used.
            QImageWriter writer(Folder + QStringLiteral("/raw/%1.png").arg(written));
            writer.setFormat("png");
            if (writer.write(img))
                ++written;
        }
        return written;
    }

    QString Folder;
    // Declared ahead of Worker, Shell and Cache, so it is destroyed after them. Doc and Pages are
    // plain pointers obtained through it.
    TProjectManager PM;
    TZorvDocument *Doc = nullptr;
    QList<TZorvPage *> Pages;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvPageShell> Shell;
    std::unique_ptr<TZorvCacheManager> Cache;
    TExportPictureSetting Setting;
};

// Filled in main() once the QApplication exists and reset there before it goes. Left to static
// destruction, the widgets would outlive the application object.
std::unique_ptr<TExportBenchProject> GPhone, GWeb;
// Pages not written, summed over all iterations of the three picture benchmarks. Each iteration
// expects 100: 50 from the phone project and 49 from the web project would add 1. It stays 0 when
// every page is written.
int GMissing = 0;

void BM_PictureExportEmptyCache(benchmark::State &state)
{
    for (auto _ : state) {
        // Emptying the caches happens with the clock stopped, so only the two exports are timed.
        state.PauseTiming();
        GPhone->NewCache();
        GWeb->NewCache();
        state.ResumeTiming();
        GMissing += 100 - GPhone->Export() - GWeb->Export();
    }
}
BENCHMARK(BM_PictureExportEmptyCache)->Unit(benchmark::kMillisecond);

void BM_PictureExportCacheFilled(benchmark::State &state)
{
    // Filled once by an export: what a second export of the same pages finds.
    GPhone->NewCache();
    // The library may call this function several times while it settles on an iteration count.
    // Each call empties and refills both caches, so the result does not depend on which benchmark
    // ran before.
    GWeb->NewCache();
    GPhone->Export();
    GWeb->Export();
    for (auto _ : state)
        GMissing += 100 - GPhone->Export() - GWeb->Export();
}
BENCHMARK(BM_PictureExportCacheFilled)->Unit(benchmark::kMillisecond);

// Goes past the cache managers entirely, so one figure serves as baseline for both the empty and
// the filled cache.
void BM_RawLoadRenderWrite(benchmark::State &state)
{
    for (auto _ : state)
        GMissing += 100 - GPhone->Raw() - GWeb->Raw();
}
BENCHMARK(BM_RawLoadRenderWrite)->Unit(benchmark::kMillisecond);

// ---- the team project conversion ---------------------------------------------------

constexpr int kTeamCopies = 60000;
// Paths set in main() before the benchmarks run. The target is shared by the conversions and the
// raw copy, and each removes it after use so that the next iteration starts without it.
QString GTeamWide, GTeamCopies, GTeamTarget;
QByteArray GTeamIndex;

// All the <x/> elements come before the <enterprise> ones. A search by name that restarted at the
// first child for each team element would pass 60,000 others 60,000 times, 3.6 billion steps, so
// such quadratic cost would show clearly in the ratio.
QByteArray TeamIndex()
{
    QByteArray index = "<project version=\"2.4\" name=\"T\"><params><projectParam projectType=\"ptTeamProject\"/></params>";
    for (int i = 0; i < kTeamCopies; ++i)
        index += "<x/>";
    for (int i = 0; i < kTeamCopies; ++i)
        index += "<enterprise id=\"E\"/>";
    return index + "<pages/><masters/></project>";
}

QString WriteArchive(const QString &AFile, const QByteArray &AIndex, int ACopies)
{
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    TZipFileEx zip;
    zip.Open(&f, zmWrite);
    // Every entry gets the same name, so with ACopies above 1 the archive holds that many entries
    // called Main.zvk.
    for (int i = 0; i < ACopies; ++i)
        zip.Add(AIndex, QStringLiteral("Main.zvk"), zcStored);
    // The archive is finished while its file is still open; f closes itself only when the function
    // returns.
    zip.Close();
    return AFile;
}

void Convert(benchmark::State &state, const QString &ASource)
{
    // Removing the target is part of the timed work, as it is in BM_RawCopyArchive.
    for (auto _ : state) {
        ConvertTeamProjectFile(ASource, GTeamTarget);
        QFile::remove(GTeamTarget);
    }
}

void BM_TeamToPersonalWideIndex(benchmark::State &state) { Convert(state, GTeamWide); }
BENCHMARK(BM_TeamToPersonalWideIndex)->Unit(benchmark::kMillisecond);

void BM_TeamToPersonalIndexCopies(benchmark::State &state) { Convert(state, GTeamCopies); }
BENCHMARK(BM_TeamToPersonalIndexCopies)->Unit(benchmark::kMillisecond);

void BM_RawParseSaveIndex(benchmark::State &state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(GTeamIndex.constData(), size_t(GTeamIndex.size()));
        std::ostringstream out;
        doc.save(out);
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_RawParseSaveIndex)->Unit(benchmark::kMillisecond);

void BM_RawCopyArchive(benchmark::State &state)
{
    for (auto _ : state) {
        QFile in(GTeamCopies);
        in.open(QIODevice::ReadOnly);
        QFile out(GTeamTarget);
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll());
        out.close();
        QFile::remove(GTeamTarget);
    }
}
BENCHMARK(BM_RawCopyArchive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the registrations and before any project is made, so that code reading this
    // variable finds the temporary folder, which is deleted with dir.
    qputenv("ZORVANE_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    ZvRegisterKinds();
    ZvRegisterExport();
    CurrentProjectType = ptPersonalProject;

    // Needs the registrations above: the constructor creates a project and fills its pages with
    // components straight away.
    GPhone = std::make_unique<TExportBenchProject>(MtMobile, QSize(360, 640), dir.filePath(QStringLiteral("phone")));
    GWeb = std::make_unique<TExportBenchProject>(MtWeb, QSize(1100, 800), dir.filePath(QStringLiteral("web")));
    // Once by hand, checked: every page is written.
    if (GPhone->Export() != 50 || GWeb->Export() != 50 || GPhone->Raw() != 50 || GWeb->Raw() != 50) {
        // Stops before any timing, since figures from an export that skips pages would look too
        // good. std::_Exit ends the process at once, without running destructors.
        std::fprintf(stderr, "the export did not write every page\n");
        std::_Exit(1);
    }

    GTeamIndex = TeamIndex();
    GTeamWide = WriteArchive(dir.filePath(QStringLiteral("wide.zvt")), GTeamIndex, 1);
    // Each entry holds just the 10 bytes of "<project/>", some 600,000 bytes in all, so the
    // conversion's time goes mostly into handling entries rather than their content.
    GTeamCopies = WriteArchive(dir.filePath(QStringLiteral("copies.zvt")), "<project/>", kTeamCopies);
    GTeamTarget = dir.filePath(QStringLiteral("personal.zv"));

    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed beside the ratios because a missing page makes a run faster: the ratios compare
    // equal work only when this is 0.
    std::printf("export_pages_missing %d\n", GMissing);
    reporter.PrintRatio("picture_export_vs_raw", "BM_PictureExportEmptyCache", "BM_RawLoadRenderWrite");
    reporter.PrintRatio("cache_hit_export_vs_raw", "BM_PictureExportCacheFilled", "BM_RawLoadRenderWrite");
    reporter.PrintRatio("team_to_personal_wide_vs_parse", "BM_TeamToPersonalWideIndex", "BM_RawParseSaveIndex");
    reporter.PrintRatio("team_to_personal_copies_vs_copy", "BM_TeamToPersonalIndexCopies", "BM_RawCopyArchive");
    std::fflush(stdout);
    // Both projects go while the application and the temporary folder holding their caches still
    // exist.
    GPhone.reset();
    GWeb.reset();
    return 0;
}
