// The user libraries: a ".zvl" of 500 components imported as the library menu imports it
// (archive checks, staging, the library loaded with its thumbnails and search keys)
// against only extracting the archive, parsing its index and component files and
// decoding the thumbnails. And the "My libraries" tab opened on 20 shown libraries whose
// open drawer holds 500 components, until painted, against decoding the thumbnails it
// shows from their files and drawing them.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "BenchWidgets.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibManager.h>
#include <controls/VaskListBox.h>
#include <document/UZorvAccountAccess.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/FrameUserLibs.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikSystemUtils.h>

#include <QDir>
#include <QImage>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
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

/** The panel's account, signed in for the program's run. */
class TBenchAccount : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override
    {
        TZorvAccountUser user;
        user.Email = QStringLiteral("bench@example.test");
        user.ID = QStringLiteral("7");
        user.NickName = QStringLiteral("Bench");
        return user;
    }
};

constexpr int kPanelLibraries = 20;
const QSize kPanelHost(260, 720);

/** An account store of 20 shown libraries, the first (by name) with 500 components and
 *  the others with 10 each, loaded by a manager as at sign-in. */
struct TPanelStore
{
    TPanelStore()
    {
        RegisterAccountAccess(&Account);
        Manager = std::make_unique<TZorvUserLibManager>(Root.path());
        Manager->Load(Account.CurrentUser().Email);
        TZorvUserLibGroup *group = Manager->UserLibGroup();
        const QString sheet = QStringLiteral("<ComponentLib version=\"5\" minAllowVersion=\"4.3\" platform=\"web\" "
                                             "pageID=\"p\" projectID=\"q\"><control controlTypeID=\"Button\" "
                                             "caption=\"Button\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/></ComponentLib>");
        QImage thumb(100, 100, QImage::Format_ARGB32);
        for (int l = 0; l < kPanelLibraries; ++l) {
            TZorvUserLibAsset *lib = group->CreateLib(QStringLiteral("Library %1").arg(l, 2, 10, QLatin1Char('0')), QString());
            const int count = l == 0 ? kComponents : 10;
            for (int i = 0; i < count; ++i) {
                thumb.fill(QColor::fromHsv((i * 7 + l * 40) % 360, 120, 220));
                QPainter p(&thumb);
                p.drawText(thumb.rect(), Qt::AlignCenter, QString::number(i));
                p.end();
                lib->AddCom({QStringLiteral("Button %1").arg(i), sheet, thumb});
            }
        }
    }
    ~TPanelStore()
    {
        Manager.reset();
        RegisterAccountAccess(nullptr);
    }
    /** The tab as the window opens it: the panel made in its host, built and painted once,
     *  as the thumbnails are drawn once. Showing lays the host out and paints it whole in the
     *  events that follow; that picture is the final one, so it is not painted again. */
    std::unique_ptr<QWidget> Open()
    {
        GetAppOption()->UserLibOpenedIndex = 0;
        auto host = std::make_unique<QWidget>();
        host->resize(kPanelHost);
        // What the manager's CreateUserLibPanel does through the window's widgets.
        CreateUserLibsFrame(host.get(), Manager->UserLibGroup(), Manager.get())->BuildLibrary(false, QString());
        host->show();
        QCoreApplication::processEvents();
        return host;
    }

    TBenchAccount Account;
    QTemporaryDir Root;
    std::unique_ptr<TZorvUserLibManager> Manager;
};

std::unique_ptr<TPanelStore> GPanelStore;

TPanelStore &PanelStore()
{
    if (!GPanelStore)
        GPanelStore = std::make_unique<TPanelStore>();
    return *GPanelStore;
}

void BM_UserLibPanelOpen(benchmark::State &state)
{
    TPanelStore &s = PanelStore();
    int shown = 0;
    zvbench::TPaintCount<TFrame_UserLibs> paints;
    for (auto _ : state) {
        auto host = s.Open();
        shown = host->findChild<TFrame_UserLibs *>()->CurrentListBox()->count();
        benchmark::DoNotOptimize(host.get());
    }
    // The time is an open with its thumbnails drawn, not a host that was never painted.
    if (paints.Count() < int(state.iterations()))
        state.SkipWithError("an open painted no library panel");
    state.counters["components"] = double(shown);
    state.counters["paints"] = double(paints.Count()) / double(qMax<benchmark::IterationCount>(1, state.iterations()));
}

void BM_UserLibPanelDecode(benchmark::State &state)
{
    // The thumbnails the opened tab shows, decoded from their files and drawn at the
    // place and size the grid gives them.
    TPanelStore &s = PanelStore();
    QStringList files;
    QList<QRect> cells;
    {
        auto host = s.Open();
        TFrame_UserLibs *panel = host->findChild<TFrame_UserLibs *>();
        TVaskListBox *list = panel->CurrentListBox();
        QWidget *view = panel->ScrollBox()->viewport();
        TZorvUserLibAsset *lib = s.Manager->UserLibGroup()->ShowUserLibList().first();
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->visualItemRect(list->item(i));
            const QRect seen(list->viewport()->mapTo(view, r.topLeft()), r.size());
            if (!seen.intersects(view->rect()))
                continue;
            files << lib->AssetList().at(i)->GetThumbFileName();
            cells << seen.adjusted(9, 9, -9, -27);
        }
    }
    for (auto _ : state) {
        QImage image(kPanelHost, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < files.size(); ++i) {
            const QImage thumb(files.at(i));
            const QSize fit = thumb.size().scaled(cells.at(i).size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(cells.at(i).topLeft(), fit), thumb);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["thumbnails"] = double(files.size());
}

BENCHMARK(BM_UserLibImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserLibUnzipParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserLibPanelOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserLibPanelDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Whatever the runs write goes to a data folder of this run.
    QTemporaryDir data;
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    return zvbench::RunQtBenchmarks(argc, argv, [](zvbench::RatioReporter &AReporter) {
        // One line per pair of runs; a further benchmark of this program adds its own here.
        AReporter.PrintRatio("userlib_import_vs_unzip_parse", "BM_UserLibImport", "BM_UserLibUnzipParse");
        AReporter.PrintRatio("userlibs_panel_open_vs_decode", "BM_UserLibPanelOpen", "BM_UserLibPanelDecode");
        GArchive.reset();
        GPanelStore.reset();
    });
}
