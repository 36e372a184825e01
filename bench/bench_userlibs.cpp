// The user libraries: a ".zvl" of 500 components imported as the library menu imports it
// (archive checks, staging, the library loaded with its thumbnails and search keys)
// against only extracting the archive, parsing its index and component files and
// decoding the thumbnails.
#include "BenchMain.h"
#include "BenchSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikSystemUtils.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <memory>

namespace {

constexpr int kComponents = 500;

/** A library of kComponents components packed as a ".zvl", and a store to import it into. */
struct TUserLibArchive
{
    TUserLibArchive()
    {
        const QString lib = Dir.filePath(QStringLiteral("source"));
        QDir().mkpath(lib + QStringLiteral("/thumbs"));
        QDir().mkpath(lib + QStringLiteral("/images"));
        pugi::xml_document index;
        pugi::xml_node root = index.append_child("lib");
        root.append_attribute("id") = "11111111-2222-3333-4444-555555555555";
        root.append_attribute("name") = "Bench";
        QImage thumb(100, 100, QImage::Format_ARGB32);
        for (int i = 0; i < kComponents; ++i) {
            const QString id = QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
            pugi::xml_node el = root.append_child("component");
            el.append_attribute("id") = id.toUtf8().constData();
            el.append_attribute("name") = URLEncodeSafe(QStringLiteral("按钮 Button %1").arg(i)).toUtf8().constData();
            el.append_attribute("isdeleted") = "False";
            el.append_attribute("createtime") = "2020-01-02 03:04:05 ";
            QFile f(lib + QLatin1Char('/') + id + QStringLiteral(".xml"));
            f.open(QIODevice::WriteOnly);
            f.write("<ComponentLib version=\"5\" minAllowVersion=\"4.3\" platform=\"web\" pageID=\"p\" projectID=\"q\">"
                    "<control controlTypeID=\"Button\" caption=\"Button\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>"
                    "</ComponentLib>");
            thumb.fill(QColor::fromHsv(i % 360, 120, 220));
            QPainter p(&thumb);
            p.drawText(thumb.rect(), Qt::AlignCenter, id);
            p.end();
            thumb.save(lib + QStringLiteral("/thumbs/") + id + QStringLiteral(".png"), "PNG");
        }
        UserLibStore::SaveXml(index, lib + QStringLiteral("/index.xml"));
        thumb.save(lib + QStringLiteral("/thumb.png"), "PNG");
        Archive = Dir.filePath(QStringLiteral("Bench.zvl"));
        TZipFileEx::ZipDirectoryContents(Archive, lib);
        Store = Dir.filePath(QStringLiteral("store"));
        UserLibStore::EnsureAccountStore(Store);
    }

    QTemporaryDir Dir;
    QString Archive;
    QString Store;
};

std::unique_ptr<TUserLibArchive> GArchive;

TUserLibArchive &Archive()
{
    if (!GArchive)
        GArchive = std::make_unique<TUserLibArchive>();
    return *GArchive;
}

void BM_UserLibImport(benchmark::State &state)
{
    TUserLibArchive &a = Archive();
    TZorvUserLibGroup group(true);
    group.SetTestPath(a.Store);
    group.Load();
    for (auto _ : state) {
        TZorvUserLibAsset *lib = group.ImportLibFile(a.Archive);
        if (!lib || lib->AssetList().size() != kComponents) {
            state.SkipWithError("the import failed");
            break;
        }
        for (TZorvUserLibComAsset *com : lib->AssetList())
            benchmark::DoNotOptimize(com->SearchEntry()->GetLowerMatchContent());
        state.PauseTiming();
        group.RemoveLib(lib, true);
        state.ResumeTiming();
    }
}

void BM_UserLibUnzipParse(benchmark::State &state)
{
    TUserLibArchive &a = Archive();
    const QString target = a.Dir.filePath(QStringLiteral("raw"));
    for (auto _ : state) {
        TZipFileEx zip;
        zip.Open(a.Archive, zmRead);
        zip.ExtractAll(target);
        zip.Close();
        pugi::xml_document index;
        UserLibStore::LoadXml(index, target + QStringLiteral("/index.xml"));
        for (pugi::xml_node el : index.document_element().children("component")) {
            const QString id = QString::fromUtf8(el.attribute("id").value());
            pugi::xml_document com;
            benchmark::DoNotOptimize(UserLibStore::LoadXml(com, target + QLatin1Char('/') + id + QStringLiteral(".xml")));
            QImage thumb(target + QStringLiteral("/thumbs/") + id + QStringLiteral(".png"));
            benchmark::DoNotOptimize(thumb.constBits());
        }
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_UserLibImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserLibUnzipParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Whatever the runs write goes to a data folder of this run.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    return zvbench::RunQtBenchmarks(argc, argv, [](zvbench::RatioReporter &AReporter) {
        // One line per pair of runs; a further benchmark of this program adds its own here.
        AReporter.PrintRatio("userlib_import_vs_unzip_parse", "BM_UserLibImport", "BM_UserLibUnzipParse");
        GArchive.reset();
    });
}
