// The HTML export of a 100-page phone project (40 components a page, five of
// them link sources the player shows on their own) with an empty snapshot
// cache, against the picture export of the same pages at the same scale plus
// deflating those pictures and the container's entries with zlib, in the
// same run.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <document/ZipFileEx.h>
#include <export/html/UExportHtml.h>
#include <export/UExportUtils.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <export/ZvExportRegistration.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct THtmlBenchProject
{
    explicit THtmlBenchProject(const QString &AFolder) : Folder(AFolder)
    {
        const QSize size(360, 640);
        TZorvProjectParams params(MtMobile, QSizeF(size));
        params.SetDefaultPageSize(size);
        PM.CreateNew(nullptr, nullptr, params);
        Doc = PM.Document();
        Doc->ProjectParam().Title = QStringLiteral("Bench");
        Pages << Doc->GetFirstPage();
        while (Pages.size() < 100)
            Pages << Doc->AddPage(Doc->GetMainModule(), QStringLiteral("Page %1").arg(Pages.size()));
        for (TZorvPage *p : Pages) {
            p->PageDocument()->SetPageSize(size);
            zvbench::FillPage(p, zvbench::ControlsXml(40, "Shape", 5, 64, 56, 56));
        }
        Worker = std::make_unique<TZorvPageWorker>(params);
        Worker->resize(1400, 1000);
        Worker->SetDocument(Doc);
        // Five link sources a page, each to the next page.
        for (int i = 0; i < Pages.size(); ++i) {
            Worker->LoadPage(Pages[i], false, false);
            const QList<TZorvComponent *> items = Worker->RootGroup()->Items();
            for (int k = 0; k < 5 && k < items.size(); ++k) {
                TZorvLink *link = items[k]->Links().Add();
                link->SetTargetPageID(Pages[(i + 1) % Pages.size()]->ID());
                link->Area().Coords = QRectF(0, 0, 20, 20);
            }
            Worker->SavePageComsData(true);
        }
        Worker->LoadPage(Pages.first(), false, false);
        PM.SaveProjectToFile(Folder + QStringLiteral("/Bench.zv"), sstNormal);

        Template = Folder + QStringLiteral("/Html.zip");
        TZipFileEx zip;
        zip.Open(Template, zmWrite);
        zip.Add(QByteArray("<html><!-- DATA --></html>"), QStringLiteral("index.html"));
        zip.Add(QByteArray("<!-- CONFIG -->"), QStringLiteral("js/config.js"));
        zip.Add(QByteArray(2048, 'p'), QStringLiteral("js/player.js"));
        zip.Add(QByteArray(1024, 'l'), QStringLiteral("assets/logo.png"));
        zip.Close();
        Resource.SetTemplatePath(Template);

        Setting.Scale = 2;
        Setting.ShowFacade = false;
        Setting.IncludeCommentComs = true;
        Setting.FileExtension = QStringLiteral(".png");
        Setting.OverrideSave = true;
        Setting.IsEffectiveArea = false;
        NewCache();
    }
    ~THtmlBenchProject()
    {
        Cache.reset();
        Worker.reset();
    }

    void NewCache()
    {
        Cache.reset();
        QDir(Folder + QStringLiteral("/cache")).removeRecursively();
        Cache = std::make_unique<TZorvCacheManager>(Folder + QStringLiteral("/cache"));
        Cache->SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), &PM));
        Cache->WaitForSizeCheck();
    }

    /** The HTML package; its size, 0 on failure. */
    qint64 Html()
    {
        const QString target = Export(Resource, QStringLiteral("/html"), true);
        return target.isEmpty() ? 0 : QFileInfo(target).size();
    }

    /** The package as a folder with the real player template, for chromium; its folder, empty on failure. */
    QString PlayerFolder()
    {
        TZorvExportHtmlResource real;
        real.SetTemplatePath(QStringLiteral(ZV_BINARY_DIR "/app/dat/Html.zip"));
        return Export(real, QStringLiteral("/player"), false);
    }

    /** What the export wrote (the zip or the folder), empty on failure. */
    QString Export(TZorvExportHtmlResource &AResource, const QString &ASubfolder, bool AZip)
    {
        TExportHtmlParams params;
        params.HtmlOptions.TargetFloder = Folder + ASubfolder;
        params.HtmlOptions.IsCompressZip = AZip;
        params.PageWorker = Worker.get();
        params.Cache = Cache.get();
        params.PictureScale = 2;
        TExportHtmlResult result;
        try {
            AResource.Resource().ExportSource(&PM, params, result);
        } catch (...) {
            return QString();
        }
        return result.Target;
    }

    /** The picture export of the same pages, then every picture and container entry deflated. */
    qint64 PicturesAndZip()
    {
        Setting.FilePath = Folder + QStringLiteral("/pictures");
        QList<TZorvAbstractNode *> nodes;
        for (TZorvPage *p : Pages)
            nodes << p;
        TExportPicture job(Worker.get(), nodes, Setting);
        job.SetCacheManager(Cache.get());
        bool ok = false;
        job.FSuccessProc = [&ok] { ok = true; };
        job.Start();
        if (!ok)
            return 0;
        qint64 total = 0;
        auto deflate = [&total](const QByteArray &ABytes) {
            uLongf size = compressBound(uLong(ABytes.size()));
            QByteArray out(qsizetype(size), Qt::Uninitialized);
            if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                          reinterpret_cast<const Bytef *>(ABytes.constData()), uLong(ABytes.size()), 6) == Z_OK)
                total += qint64(size);
        };
        QDirIterator it(Setting.FilePath, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                deflate(f.readAll());
        }
        TZipFileEx container;
        container.Open(PM.FileName(), zmRead);
        for (int i = 0; i < container.FileCount(); ++i) {
            QByteArray bytes;
            container.Read(i, bytes);
            deflate(bytes);
        }
        return total;
    }

    QString Folder, Template;
    TProjectManager PM;
    TZorvDocument *Doc = nullptr;
    QList<TZorvPage *> Pages;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
    TZorvExportHtmlResource Resource;
    TExportPictureSetting Setting;
};

std::unique_ptr<THtmlBenchProject> GProject;
int GFailed = 0;

void BM_HtmlExportColdCache(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        GProject->NewCache();
        state.ResumeTiming();
        GFailed += GProject->Html() > 0 ? 0 : 1;
    }
}
BENCHMARK(BM_HtmlExportColdCache)->Unit(benchmark::kMillisecond);

void BM_PicturesPlusZipColdCache(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        GProject->NewCache();
        state.ResumeTiming();
        GFailed += GProject->PicturesAndZip() > 0 ? 0 : 1;
    }
}
BENCHMARK(BM_PicturesPlusZipColdCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("ZORVANE_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    ZvRegisterComponents();
    ZvRegisterKinds();
    ZvRegisterExport();
    CurrentProjectType = ptPersonalProject;

    QDir().mkpath(dir.filePath(QStringLiteral("p")));
    GProject = std::make_unique<THtmlBenchProject>(dir.filePath(QStringLiteral("p")));
    if (GProject->Html() <= 0 || GProject->PicturesAndZip() <= 0) {
        std::fprintf(stderr, "an export failed\n");
        std::_Exit(1);
    }

    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("html_export_failures %d\n", GFailed);
    reporter.PrintRatio("html_export_vs_pictures_zip", "BM_HtmlExportColdCache", "BM_PicturesPlusZipColdCache");
    std::fflush(stdout);

    // The player's first page in chromium against a plain page of the same pictures, measured by
    // the player's own script on the 100-page package (it prints the ratio line).
    const QString package = GProject->PlayerFolder();
    if (package.isEmpty()) {
        std::fprintf(stderr, "the package for the player could not be exported\n");
    } else {
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ZV_PLAYER_NODE_PATH));
        env.insert(QStringLiteral("ZV_CHROMIUM"), QStringLiteral(ZV_CHROMIUM_EXE));
        node.setProcessEnvironment(env);
        node.setProcessChannelMode(QProcess::ForwardedChannels);
        node.start(QStringLiteral(ZV_NODE_EXE), {QStringLiteral(ZV_SOURCE_DIR "/player/bench/open_vs_plain.cjs"), package});
        if (!node.waitForStarted() || !node.waitForFinished(300000) || node.exitCode() != 0)
            std::fprintf(stderr, "the player's benchmark failed\n");
    }
    GProject.reset();
    return 0;
}
