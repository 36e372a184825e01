// Printing a 100-page web project (40 components a page) to a PDF file with the
// snapshot cache filled, against drawing the same pictures, already in memory,
// into a QPrinter PDF at the same resolution and places in the same run.
//
// The page-tree mind map of a 1,000-page project (10 folders of 9 folders of
// 10 pages): building it from the project, laying it out and painting all of it,
// against raw QPainter drawing the same boxes, titles and connectors from
// geometry worked out beforehand, into the same picture.

#include "BenchPage.h"
#include "BenchSupport.h"

#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <export/pagetree/UZorvDiagram.h>
#include <export/print/UZorvPrinter.h>
#include <export/ZvExportRegistration.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Prepares a printable project and a page tree, and measures the program's own output of each
// against bare Qt drawing. The print side builds 100 pages, prints them once to fill the cache,
// then takes the cached pictures out so that Raw() can draw the very same images. The tree side
// builds its project on first use and keeps one diagram worker and one picture for both
// benchmarks. main registers the factory, components and export code before creating any project,
// and refuses to measure unless a trial run reaches all 100 pages.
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
        // The new project already has a first page, which counts: 99 more are added, titled "Page
        // 1" to "Page 99".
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
        // Waits for the cache's size check to finish, so that it does not run on into the measured
        // prints.
        Cache->WaitForSizeCheck();
    }
    ~TPrintBenchProject()
    {
        // The cache goes first because its adapter points at the worker, and the worker before the
        // project manager whose document it shows.
        Cache.reset();
        Worker.reset();
    }

    QString Pdf(const char *AName) const { return Folder + QLatin1Char('/') + QLatin1String(AName); }

    /** The whole project through the print job to "PDF file"; the sheets printed. */
    int Print()
    {
        auto backEnd = CreatePlatformPrintBackEnd();
        // The printer is chosen by its name, and for the PDF entry that name is a text from the
        // message table, so it is looked up there and not written out.
        backEnd->SetActivePrinter(MessageTable[msgPrintPdfFile]);
        backEnd->SetOutputFile(Pdf("print.pdf"));
        TZorvPrinter printer(Worker.get(), std::move(backEnd), Cache.get());
        printer.FContents << Doc->MainModule();
        printer.PrintOption().FAutoRotate = false;
        printer.DoPrint();
        // Without a file the result is 0, whatever the printer counted, and the benchmark then
        // books all 100 pages as missing.
        return QFileInfo::exists(Pdf("print.pdf")) ? printer.PageNumber() : 0;
    }

    /** The pictures the cache holds, read once for the raw side. */
    void TakePictures()
    {
        // Needs a Print() before it, which fills the cache. A page without a cached picture is
        // left out, so main can tell from the number of pictures whether the raw side has them
        // all.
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
        // With full page on, coordinates start at the corner of the paper, so the margin worked
        // out below is the only one applied.
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(1200);
        const QSize page = printer.pageLayout().fullRectPixels(1200).size();
        // One centimetre in printer pixels: 1200 / 2.54 is 472.4, rounded to 472, so the area is
        // 944 pixels narrower and lower than the sheet.
        const int m = qRound(1200 / 2.54);
        const QRect area(m, m, page.width() - 2 * m, page.height() - 2 * m);
        QPainter painter(&printer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int n = 0;
        for (const QImage &img : std::as_const(Pictures)) {
            // Starting the painter already opens the first sheet, so a new one is asked for before
            // every picture but the first: 100 pictures take 99 calls.
            if (n++ > 0)
                printer.newPage();
            painter.drawImage(PrintTargetRect(area, img.size(), 100, true), img);
        }
        // Ends the drawing so that the PDF is finished within the measured call.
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

// Made in main after QApplication and reset there before it goes, since a global left to static
// destruction would outlive the application.
std::unique_ptr<TPrintBenchProject> GPrint;
// Pages short of 100, added up over every iteration of both print benchmarks; 0 at the end means
// that each run was complete.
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

namespace {

std::unique_ptr<TProjectManager> NewProjectManager()
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    CurrentProjectType = ptPersonalProject;
    auto manager = std::make_unique<TProjectManager>();
    manager->CreateNew(nullptr, nullptr, TZorvProjectParams());
    return manager;
}

/** A 1,000-page project and its mind map, and the picture both sides paint into. */
struct TTreeProject
{
    TTreeProject()
    {
        Manager = NewProjectManager();
        TZorvDocument *doc = Manager->Document();
        TZorvMainModule *main = doc->GetMainModule();
        // Walks a copy, because RemoveNode() changes the list that AllNodeItems() stands for. The
        // default pages go so that the tree holds just what is added below.
        for (TZorvAbstractNode *n : QList<TZorvAbstractNode *>(main->AllNodeItems()))
            main->RemoveNode(n, true, false);
        // Ten modules, 90 sections and 900 pages make 1,000 nodes under the main module.
        for (int m = 0; m < 10; ++m) {
            TZorvModule *mod = doc->AddModule(main, QStringLiteral("Module %1").arg(m));
            for (int s = 0; s < 9; ++s) {
                TZorvModule *sub = doc->AddModule(mod, QStringLiteral("Section %1.%2").arg(m).arg(s));
                for (int p = 0; p < 10; ++p)
                    doc->AddPage(sub, QStringLiteral("Page %1.%2.%3").arg(m).arg(s).arg(p));
            }
        }
        Worker = std::make_unique<TDiagramWorker>();
        Worker->SetInnerPadding(4);
        Worker->SetReadonly(true);
        Worker->SetProjectManager(Manager.get());
        Worker->SetEntryPage(main);
        // The picture takes its size from the content, so the diagram has to be built and laid out
        // first.
        Worker->BuildFromProject();
        Picture = QImage(Worker->Content()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    std::unique_ptr<TProjectManager> Manager;
    std::unique_ptr<TDiagramWorker> Worker;
    QImage Picture;
};

TTreeProject &Project()
{
    // Built at the first call, after main has set everything up. Both tree benchmarks call this
    // ahead of their loops, so the building is not measured.
    static TTreeProject p;
    return p;
}

/** What the raw side draws: one entry per box, and the connectors as paths. */
struct TRawBox
{
    QRectF Rect;
    QString Title;
    // True for a node shown as a line along its bottom edge instead of a box; Radius is then
    // unused.
    bool Line;
    double Radius;
};

void BM_TreeDiagram(benchmark::State &state)
{
    TTreeProject &p = Project();
    for (auto _ : state) {
        // The rebuild belongs to what is measured: each round starts from the project, not from a
        // finished layout.
        p.Worker->BuildFromProject();
        p.Picture.fill(Qt::transparent);
        QPainter painter(&p.Picture);
        p.Worker->Content()->PaintTo(painter, QRectF());
    }
    state.counters["pages"] = p.Worker->AllPageCount();
}
BENCHMARK(BM_TreeDiagram)->Unit(benchmark::kMillisecond);

void BM_RawPaint(benchmark::State &state)
{
    TTreeProject &p = Project();
    // Rebuilt so that the bounds read below belong to the present layout, whichever benchmarks ran
    // before. All geometry is collected ahead of the loop and is not timed.
    p.Worker->BuildFromProject();
    const TNodeStyle style;
    QList<TRawBox> boxes;
    QList<QPainterPath> links;
    QList<QRectF> dots;
    p.Worker->EnumItems(p.Worker->RootNode(), [&](TNode *N) {
        // The root has no parent and gets corners of radius 6; all other nodes get 4.
        boxes.append({N->Bounds(), N->Title(), N->ShapeKind() == skBottomLine, N->ParentNode() ? 4.0 : 6.0});
        const QRectF n = N->Bounds();
        for (const auto &c : N->Items()) {
            const QRectF r = c->Bounds();
            // A connector leaves from the middle of the right edge, or from the bottom line of a
            // line-shaped node; the half pixel centres a one-pixel pen on a pixel. With a right
            // edge at 100 and a centre at 50 it starts at (99.5, 49.5). It runs 20 to the right,
            // curves to the child's height and ends straight over the last 6 pixels.
            const QPointF s(n.right() - 0.5, (N->ShapeKind() == skBottomLine ? n.bottom() : n.center().y()) - 0.5);
            const QPointF e(r.left() - 0.5, (c->ShapeKind() == skBottomLine ? r.bottom() : r.center().y()) - 0.5);
            QPainterPath path(s);
            path.lineTo(s.x() + 20, s.y());
            path.quadTo(QPointF(s.x() + 20, e.y()), QPointF(e.x() - 6, e.y()));
            path.lineTo(e);
            links.append(path);
            // Centred on the point where the connector bends: 17 plus half the width of 6 is 20
            // from the start. Added together with its path, so links and dots share an index.
            dots.append(QRectF(s.x() + 17, s.y() - 3, 6, 6));
        }
    });
    const QFont font = p.Worker->NodeFont();
    for (auto _ : state) {
        p.Picture.fill(Qt::transparent);
        QPainter painter(&p.Picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(p.Picture.rect(), Qt::white);
        const QPen linkPen(QColor::fromRgba(style.StrokeColor), 1);
        for (qsizetype i = 0; i < links.size(); ++i) {
            painter.setPen(linkPen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(links.at(i));
            // The white filling hides the stretch of connector under the dot, which is why the dot
            // is drawn after its path.
            painter.setBrush(Qt::white);
            painter.drawEllipse(dots.at(i));
        }
        painter.setFont(font);
        for (const TRawBox &b : boxes) {
            // Pulled in by half a pixel on each side, so that the one-pixel outline falls on whole
            // pixels and stays inside the node's bounds.
            const QRectF box = b.Rect.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(QColor::fromRgba(style.StrokeColor), 1));
            if (b.Line)
                painter.drawLine(QPointF(b.Rect.left(), box.bottom()), QPointF(b.Rect.right(), box.bottom()));
            else {
                QLinearGradient g(box.topLeft(), box.bottomLeft());
                g.setColorAt(0, QColor::fromRgba(style.Color));
                g.setColorAt(1, QColor::fromRgba(style.Color1));
                painter.setBrush(g);
                painter.drawRoundedRect(box, b.Radius, b.Radius);
            }
            // The text needs another colour than the outline, so the pen changes here and is set
            // back at the start of the next box.
            painter.setPen(QColor::fromRgba(style.FontColor));
            painter.drawText(b.Rect, Qt::AlignCenter | Qt::TextSingleLine, b.Title);
        }
    }
}
BENCHMARK(BM_RawPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ZvUseXmlArena();
    // A platform chosen by the caller is kept. QApplication reads the variable when it is
    // constructed, so this has to come first.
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
    // The pictures can be taken now that the trial print has filled the cache; the measured prints
    // then find their pages there too.
    GPrint->TakePictures();
    if (printed != 100 || GPrint->Pictures.size() != 100 || GPrint->Raw() != 100) {
        std::fprintf(stderr, "the print did not reach every page\n");
        std::_Exit(1);
    }

    benchmark::Initialize(&argc, argv);
    zvbench::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed next to the ratios, so that a fast time gained by losing pages can be told from a
    // real one.
    std::printf("print_pages_missing %d\n", GMissing);
    reporter.PrintRatio("print_pdf_vs_raw", "BM_PrintPdfCacheFilled", "BM_RawPicturesIntoPdf");
    reporter.PrintRatio("tree_diagram_vs_raw_paint", "BM_TreeDiagram", "BM_RawPaint");
    std::fflush(stdout);
    // Closes the project and the cache while the application and the temporary folder they use
    // still exist.
    GPrint.reset();
    return 0;
}
