// "My cloud projects": the list showing 500 projects, rows laid out to the header's
// columns, against a plain QListWidget filled with the same texts; and a 50 MB cloud
// project downloaded from the list into a new file (list request, download request, the
// download and the write) against a raw GET of the same download address written with
// QSaveFile, both against the local web service; and the same download over a project
// file, which keeps the project it replaces in a backup first, on a line of its own.

#include "BenchCloudService.h"
#include "BenchMain.h"

#include <cloud/personal/FormCloudProjectList.h>
#include <cloud/personal/UCloudManager.h>
#include <controls/UPromptWindows.h>
#include <document/ZipFileEx.h>
#include <document/UZorvPages.h>
#include <foundation/UZorvAlert.h>
#include <foundation/ZvShownTimes.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using namespace zvbench;

constexpr int kProjects = 500;
const QByteArray kSecret = QByteArrayLiteral("bench-secret-0123456789abcdefghijklmnop");
const QString kTitle = QStringLiteral("Big project");

template <class TDone>
bool RunUntil(TDone ADone, int ATimeOutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!ADone()) {
        if (t.elapsed() > ATimeOutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QList<TCloudProjectInfo> Projects()
{
    QList<TCloudProjectInfo> list;
    for (int i = 0; i < kProjects; ++i) {
        TCloudProjectInfo p;
        p.ID = QStringLiteral("id-%1").arg(i);
        p.Name = QStringLiteral("Project number %1").arg(i);
        p.Platform = i % 3 == 0 ? MtMobile : MtWeb;
        p.LatestVersionTime = QDateTime(QDate(2026, 12, 1 + i % 28), QTime(10, i % 60));
        p.PublishedState = i % 2 == 0;
        p.URL = QStringLiteral("http://127.0.0.1/prototype/%1").arg(i);
        p.key = p.Platform == MtMobile ? QStringLiteral("K%1").arg(i) : QString();
        p.Password = i % 4 == 0 ? QStringLiteral("pw%1").arg(i) : QString();
        list << p;
    }
    return list;
}

/** The texts a row shows, as one line of a plain list. */
QString RowText(const TCloudProjectInfo &p)
{
    const QStringList cells{p.Name, GetPlatformText(p.Platform), ShownDateTime(p.LatestVersionTime),
                            p.PublishedState ? p.URL : QString(),
                            p.key, p.Password};
    return cells.join(QLatin1Char('\t'));
}

void BM_CloudListFill(benchmark::State &state)
{
    const QList<TCloudProjectInfo> projects = Projects();
    TFrm_CloudList list;
    list.OnCreateComplete = [&](TFrm_CloudList::TListSuccess ASuccess, TFrm_CloudList::TListFailure) {
        ProgressIndicator()->Hide();
        ASuccess(projects);
    };
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.LoadList();
        QCoreApplication::processEvents(); // the layout
        list.List->viewport()->repaint();
    }
    if (list.ProjectCount() != kProjects)
        state.SkipWithError("the list did not show every project");
}
BENCHMARK(BM_CloudListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainListWidgetFill(benchmark::State &state)
{
    const QList<TCloudProjectInfo> projects = Projects();
    QListWidget list;
    list.resize(1080, 460);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.clear();
        for (const TCloudProjectInfo &p : projects)
            list.addItem(RowText(p));
        list.setCurrentRow(0);
        QCoreApplication::processEvents();
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_PlainListWidgetFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---------------------------------------------------------------- download

/** Answers "Downloaded. Open it now?" with Yes, so the list closes as a user's would. */
class TYesAlerts : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &, const QString &, int, int) override { return arOk; }
    TAlertResult OkCanel(const QString &, const QString &) override { return arCancel; }
    TAlertResult YesNo(const QString &, const QString &, int, int) override { return arYes; }
    TAlertResult YesNoCanel(const QString &, const QString &) override { return arCancel; }
    void ShowLanguageStringError(const QString &, const QString &, const QString &) override {}
};

class TNoEditor : public ICloudPageEditor
{
public:
    void EndEditAllGroup() override {}
    void SavePageComsData() override {}
    bool IsDemoProject() const override { return false; }
    TZorvPlatform Platform() const override { return MtWeb; }
    bool HasProject() const override { return false; }
    QString ProjectName() const override { return QString(); }
    bool IsModified() const override { return false; }
    bool IsNeverSaved() const override { return false; }
    bool Save() override { return true; }
    bool ForceBackup() override { return true; }
};

struct TWorld {
    std::unique_ptr<zvtest::TLocalService> Service;
    QTemporaryDir Dir;
    TYesAlerts Alerts;
    TNoEditor Editor;
    std::unique_ptr<TSyncManager> Engine;
    QString ID, URL;
    /** What the download holds at least: the pages' bytes. */
    qint64 Size = 0;
    bool Ready = false;
};

/** 50 MB of pages that do not deflate: the size on the wire is the size on disk. */
QByteArray Container()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    zip.Add(QByteArray("main index"), QStringLiteral("Main.zvk"), zcDeflate);
    QByteArray page(50 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 1000; ++i) {
        QRandomGenerator random(quint32(i) * 7919u);
        random.fillRange(reinterpret_cast<quint32 *>(page.data()), page.size() / 4);
        zip.Add(page, QStringLiteral("ZBX/p%1.xml").arg(i, 4, 10, QLatin1Char('0')), zcStored);
    }
    zip.Close();
    return buffer.data();
}

TWorld &World()
{
    static TWorld *world = [] {
        auto *w = new TWorld;
        w->Service = StartSignedInService(kSecret, QStringLiteral("list-bench@example.test"));
        if (!w->Service)
            return w;
        // Backups of replaced projects go to a folder of this run only, never the user's.
        qputenv("ZORVANE_DATA_DIR", w->Dir.filePath(QStringLiteral("data")).toUtf8());
        TAlert::SetDisplay(&w->Alerts);
        // The project goes to the cloud as a first push of every entry.
        const QString file = w->Dir.filePath(QStringLiteral("source.zv"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(Container()) <= 0)
            return w;
        f.close();
        w->Size = 1000LL * 50 * 1024;
        bool done = false;
        CloudSync::TPreSyncReply reply;
        CloudRequests::PreSync(
            nullptr, kTitle, CloudSync::GetProjectIndex(file, {}), QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) {
                reply = r;
                done = true;
            },
            [&](const QString &) { done = true; });
        if (!RunUntil([&] { return done; }) || !reply.HasPush)
            return w;
        const QString patch = CloudSync::ExtractPatch(file, CloudSync::PushNames(reply.Push));
        done = false;
        CloudRequests::Push(
            nullptr, kTitle, patch, reply.Push, QString(),
            [&](const QString &AID) {
                w->ID = AID;
                done = true;
            },
            [&](const QString &) { done = true; });
        if (!RunUntil([&] { return done; }) || w->ID.isEmpty())
            return w;
        QFile::remove(patch);
        // The service builds a version's archive once, at the first address asked for it, and
        // offers it again after: asked once here, so that neither the list's download nor the
        // raw transfer times that one-time work of the service (the raw one asks for its
        // address untimed, and ran after the list's first download).
        done = false;
        CloudRequests::DownloadProject(
            nullptr, w->ID, [&](const QString &) { done = true; }, [&](const QString &) { done = true; });
        if (!RunUntil([&] { return done; }))
            return w;
        w->Engine = std::make_unique<TSyncManager>(nullptr, w->Dir.filePath(QStringLiteral("sync/syncRecord.xml")));
        w->Engine->Prompts = TSyncPrompts{};
        w->Engine->Init(&w->Editor);
        w->Ready = true;
        return w;
    }();
    return *world;
}

/** Downloads the project from the list into the file the save dialog names, as often as
 *  the state asks; AOverProject: the file already holds a project (the last download), so
 *  the download keeps it in a backup first. Otherwise the file is gone before each run. */
void ListDownload(benchmark::State &state, bool AOverProject)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the upload failed");
        return;
    }
    const QString target = w.Dir.filePath(QStringLiteral("listed.zv"));
    w.Engine->AskSaveFileName = [&](QWidget *, const QString &) { return target; };
    QString opened;
    w.Engine->OnSyncProjectDownloadedProc = [&](const QString &AFile) { opened = AFile; };
    if (AOverProject && !QFileInfo::exists(target) && !QFile::copy(w.Dir.filePath(QStringLiteral("source.zv")), target)) {
        state.SkipWithError("the project to replace could not be made");
        return;
    }
    for (auto _ : state) {
        if (!AOverProject) {
            state.PauseTiming();
            QFile::remove(target);
            state.ResumeTiming();
        }
        opened.clear();
        QTimer script;
        script.setInterval(1);
        bool clicked = false;
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            TFrm_CloudList *list = w.Engine->CloudListForm();
            if (clicked || !list || list->ProjectCount() == 0)
                return;
            clicked = true;
            list->DownloadButton(0)->click();
        });
        script.start();
        w.Engine->ShowCloudProjectList();
        if (opened != target || QFileInfo(target).size() < w.Size) {
            state.SkipWithError("the list did not download the project");
            return;
        }
    }
}

/** Into a new file: the download itself. */
void BM_ListDownload(benchmark::State &state) { ListDownload(state, false); }
BENCHMARK(BM_ListDownload)->Unit(benchmark::kMillisecond)->Iterations(5);

/** Over a project file: the download and the backup of the project it replaces. */
void BM_ListDownloadOverProject(benchmark::State &state) { ListDownload(state, true); }
BENCHMARK(BM_ListDownloadOverProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawGetAndSaveFile(benchmark::State &state)
{
    TWorld &w = World();
    if (!w.Ready) {
        state.SkipWithError("the local service or the upload failed");
        return;
    }
    const QString target = w.Dir.filePath(QStringLiteral("raw.zv"));
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    for (auto _ : state) {
        // The same address the list's download asks for, asked for the same way.
        state.PauseTiming();
        QString url;
        bool done = false;
        CloudRequests::DownloadProject(
            nullptr, w.ID,
            [&](const QString &AURL) {
                url = AURL;
                done = true;
            },
            [&](const QString &) { done = true; });
        RunUntil([&] { return done; });
        state.ResumeTiming();
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        if (!RunUntil([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError) {
            state.SkipWithError("the raw download failed");
            return;
        }
        const QByteArray data = reply->readAll();
        QSaveFile file(target);
        if (data.size() < w.Size || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
            !file.commit()) {
            state.SkipWithError("the raw write failed");
            return;
        }
        reply->deleteLater();
    }
}
BENCHMARK(BM_RawGetAndSaveFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintRatio("cloud_list_fill_vs_listwidget", "BM_CloudListFill/min_time:1.000",
                             "BM_PlainListWidgetFill/min_time:1.000");
        AReporter.PrintRatio("cloud_download_vs_raw", "BM_ListDownload/iterations:5",
                             "BM_RawGetAndSaveFile/iterations:5");
        AReporter.PrintRatio("cloud_download_over_project_vs_raw", "BM_ListDownloadOverProject/iterations:5",
                             "BM_RawGetAndSaveFile/iterations:5");
        TWorld &w = World();
        w.Engine.reset();
        TAlert::SetDisplay(nullptr);
        w.Service.reset();
    });
}
