// Eight large photographs taken through the image dialog into a carousel
// against a raw decode of them at the canvas's size. (The image kinds' load
// against the plain stand-ins is one of bench_kinds' pages.)

#include "BenchMain.h"
#include "BenchPage.h"

#include <components/UZorvGroup.h>
#include <editor/UUndo.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvPictureWrites.h>
#include <kinds/FormMultiImgSelect.h>
#include <kinds/UZorvComImageCarousel.h>

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

const char *const kKinds[] = {"ImageCarousel", "ImageBackground"};

std::unique_ptr<zvbench::TKindsBenchPage> GCanvas;

zvbench::TKindsBenchPage &Canvas()
{
    if (!GCanvas)
        GCanvas = std::make_unique<zvbench::TKindsBenchPage>(kKinds, true);
    return *GCanvas;
}

// Eight 4000 x 3000 photographs (JPEG), made once.
struct TPhotos
{
    TPhotos()
    {
        for (int i = 0; i < 8; ++i) {
            QImage img(4000, 3000, QImage::Format_RGB32);
            QPainter p(&img);
            for (int y = 0; y < 3000; y += 100)
                p.fillRect(0, y, 4000, 100, QColor::fromHsv((i * 40 + y / 10) % 360, 160, 200));
            p.end();
            const QString path = Dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            img.save(path, "JPEG", 85);
            Files << path;
        }
    }
    QTemporaryDir Dir;
    QStringList Files;
};

TPhotos &Photos()
{
    static TPhotos photos;
    return photos;
}

void BM_CarouselImport(benchmark::State &state)
{
    zvbench::TKindsBenchPage &c = Canvas();
    const QStringList files = Photos().Files;
    QTemporaryDir temp;
    SetTempBaseDir(temp.path());
    for (auto _ : state) {
        state.PauseTiming();
        c.Worker->LoadPage(c.Page, false, false);
        c.Worker->UndoManager()->SetEnable(false);
        auto *carousel = qobject_cast<TZorvImageCarousel *>(
            c.Worker->RootGroup()->CreateNewCom(QStringLiteral("ImageCarousel"), QPointF(0, 0), false, QString()));
        state.ResumeTiming();
        // Through the dialog as the user takes them: tiles, then the carousel's pictures.
        {
            const std::unique_ptr<TForm_MultiImgSelected> dialog = carousel->MakeImagesDialog(nullptr);
            dialog->AddFiles(files);
            carousel->SetImages(dialog->ImgList());
        }
        benchmark::DoNotOptimize(carousel->Images().size());
        // The import is done when its copies are written, even if they are written in the background.
        zvpictures::WaitForAllPictureFiles();
        state.PauseTiming();
        c.Worker->UndoManager()->SetEnable(true);
        state.ResumeTiming();
    }
    zvpictures::WaitForAllPictureFiles();
    SetTempBaseDir(QString());
}

void BM_RawDecode(benchmark::State &state)
{
    const QStringList files = Photos().Files;
    const QSize canvas(2000, 2000);
    for (auto _ : state) {
        for (const QString &f : files) {
            QImageReader reader(f);
            reader.setScaledSize(reader.size().scaled(canvas, Qt::KeepAspectRatio));
            benchmark::DoNotOptimize(reader.read().width());
        }
    }
}

BENCHMARK(BM_CarouselImport)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return zvbench::RunQtBenchmarks(argc, argv, [](const zvbench::RatioReporter &AReporter) {
        AReporter.PrintRatio("carousel_import_vs_decode", "BM_CarouselImport/iterations:3", "BM_RawDecode/iterations:3");
        GCanvas.reset();
    });
}
