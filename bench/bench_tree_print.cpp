// Printing a 100-page web project (40 components a page) to a PDF file with the
// snapshot cache filled, against drawing the same pictures, already in memory,
// into a QPrinter PDF at the same resolution and places in the same run.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <export/UZorvCache.h>
#include <export/UZorvCacheAdapter.h>
#include <export/UZorvPrinter.h>
#include <export/ZvExportRegistration.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct TPrintBenchProject
{
    explicit TPrintBenchProject(const QString &AFolder) : Folder(AFolder)
    {
        QDir().mkpath(Folder);
        const QSize size(1100, 800);
        TZorvProjectParams params(MtWeb, QSizeF(size));
        params.SetDefaultPageSize(size);
        PM.CreateNew(nullptr, nullptr, params);
        Doc = PM.Document();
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
        Worker->LoadPage(Pages.first(), false, false);
        Cache = std::make_unique<TZorvCacheManager>(Folder + QStringLiteral("/cache"));
        Cache->SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(Worker.get(), &PM));
        Cache->WaitForSizeCheck();
    }
    ~TPrintBenchProject()
    {
        Cache.reset();
        Worker.reset();
    }

    QString Pdf(const char *AName) const { return Folder + QLatin1Char('/') + QLatin1String(AName); }

    /** The whole project through the print job to "PDF file"; the sheets printed. */
    int Print()
    {
        auto backEnd = CreatePlatformPrintBackEnd();
        backEnd->SetActivePrinter(MessageTable[msgPrintPdfFile]);
        backEnd->SetOutputFile(Pdf("print.pdf"));
        TZorvPrinter printer(Worker.get(), std::move(backEnd), Cache.get());
        printer.FContents << Doc->MainModule();
        printer.PrintOption().FAutoRotate = false;
        printer.DoPrint();
        return QFileInfo::exists(Pdf("print.pdf")) ? printer.PageNumber() : 0;
    }

    /** The pictures the cache holds, read once for the raw side. */
    void TakePictures()
    {
        Pictures.clear();
        for (TZorvPage *p : Pages) {
            auto q = TZorvPageCacheQueryParameter::Create(p);
            TZorvPrinter::SetPrintQuery(*q, 1);
            if (auto entry = Cache->FindPageCache(*q, false))
                Pictures << entry->GetBitmap();
        }
    }

    /** The same pictures straight into a QPrinter PDF, fitted inside 1 cm margins of A4. */
    int Raw()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Pdf("raw.pdf"));
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(1200);
        const QSize page = printer.pageLayout().fullRectPixels(1200).size();
        const int m = qRound(1200 / 2.54);
        const QRect area(m, m, page.width() - 2 * m, page.height() - 2 * m);
        QPainter painter(&printer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int n = 0;
        for (const QImage &img : std::as_const(Pictures)) {
            if (n++ > 0)
                printer.newPage();
            painter.drawImage(PrintTargetRect(area, img.size(), 100, true), img);
        }
        painter.end();
        return n;
    }

    QString Folder;
    TProjectManager PM;
    TZorvDocument *Doc = nullptr;
    QList<TZorvPage *> Pages;
    std::unique_ptr<TZorvPageWorker> Worker;
    std::unique_ptr<TZorvCacheManager> Cache;
    QList<QImage> Pictures;
};

std::unique_ptr<TPrintBenchProject> GPrint;
int GMissing = 0;

void BM_PrintPdfCacheFilled(benchmark::State &state)
{
    for (auto _ : state)
        GMissing += 100 - GPrint->Print();
}
BENCHMARK(BM_PrintPdfCacheFilled)->Unit(benchmark::kMillisecond);

void BM_RawPicturesIntoPdf(benchmark::State &state)
{
    for (auto _ : state)
        GMissing += 100 - GPrint->Raw();
}
BENCHMARK(BM_RawPicturesIntoPdf)->Unit(benchmark::kMillisecond);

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

    GPrint = std::make_unique<TPrintBenchProject>(dir.filePath(QStringLiteral("print")));
    // The first print fills the cache; checked: every page printed, and the raw side has them all.
    const int printed = GPrint->Print();
    GPrint->TakePictures();
    if (printed != 100 || GPrint->Pictures.size() != 100 || GPrint->Raw() != 100) {
        std::fprintf(stderr, "the print did not reach every page\n");
        std::_Exit(1);
    }

    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("print_pages_missing %d\n", GMissing);
    reporter.PrintRatio("print_pdf_vs_raw", "BM_PrintPdfCacheFilled", "BM_RawPicturesIntoPdf");
    std::fflush(stdout);
    GPrint.reset();
    return 0;
}
