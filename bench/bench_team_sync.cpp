// Team projects: "My team projects" showing 500 projects, rows laid out to the header's
// columns, against a plain QListWidget filled with the same texts; and a sync of a
// 1,000-page team project in which one page changed (check, merge, download, merge
// into the file, reload) against the local service, against uploading the index and
// that page, writing the container once and opening the project once.

#include "BenchCloudService.h"
#include "BenchMain.h"
#include "BenchProject.h"

#include <cloud/team/FormTeamProjectList.h>
#include <cloud/team/UProjectHelper.h>
#include <cloud/team/UTeamProjectUpgrade.h>
#include <cloud/team/UTeamSyncDialogHost.h>
#include <document/UDocumentParams.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UZorvAlert.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace zvbench;

constexpr int kProjects = 500;

// Makes a new list on each call because ShowProjects() takes it over by move. Both fill benchmarks
// call it inside their timed loop, so its cost falls on both sides. The remainders mix the
// variants: project 15 is MtMobile with key K15, unpublished, without a password and not mine.
TProjectInfoList Projects()
{
    TProjectInfoList list;
    list.reserve(kProjects);
    for (int i = 0; i < kProjects; ++i) {
        auto p = std::make_unique<TProjectInfo>();
        p->ID = QStringLiteral("id-%1").arg(i);
        p->Title = QStringLiteral("Project number %1").arg(i);
        p->Platform = i % 3 == 0 ? MtMobile : MtWeb;
        // The remainders keep the date and time valid: days stay within 1 to 28 and minutes within
        // 0 to 59, so project 499 gets 24 December, 10:19.
        p->UpdateTime = QDateTime(QDate(2026, 12, 1 + i % 28), QTime(10, i % 60));
        p->SetIsPublished(i % 2 == 0);
        p->SetShareURL(QStringLiteral("http://127.0.0.1/prototype/%1").arg(i));
        p->SetKey(p->Platform == MtMobile ? QStringLiteral("K%1").arg(i) : QString());
        p->SetPassword(i % 4 == 0 ? QStringLiteral("pw%1").arg(i) : QString());
        p->IsMine = i % 5 != 0;
        list.push_back(std::move(p));
    }
    return list;
}

/** The texts a row shows, as one line of a plain list. */
QString RowText(const TProjectInfo &p)
{
    // The address is shown for published projects alone, and an empty cell still keeps its tab, so
    // a row has six fields whatever it holds.
    const QStringList cells{p.Title, GetPlatformText(p.Platform), p.UpdateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                            p.IsPublished() ? p.ShareURL() : QString(), p.Key(), p.Password()};
    return cells.join(QLatin1Char('\t'));
}

void BM_TeamListFill(benchmark::State &state)
{
    TFormTeamProjectList list;
    // Shown without asking the service: the bench fills the rows itself.
    list.LoadOnShow = false;
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.ClearList();
        list.ShowProjects(Projects());
        QCoreApplication::processEvents(); // the layout
        // repaint() paints at once, whereas update() would leave the painting to a later turn of
        // the loop and could move it out of this iteration.
        list.Lst_Project->viewport()->repaint();
    }
    // Checked once after the loop, so it costs no measured time. Besides the row count, two rows
    // near the top must have their cells, or the figure would stand for a list that had not built
    // what it shows.
    if (list.RowCount() != kProjects)
        state.SkipWithError("the list did not show every project");
    else if (!list.Row(0)->HasItemRender() || !list.Row(5)->HasItemRender())
        state.SkipWithError("the rows in view have no cells");
}
// The minimum time becomes part of the reported name, as "/min_time:1.000", and main has to ask
// for the result under that name.
BENCHMARK(BM_TeamListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainTeamListWidgetFill(benchmark::State &state)
{
    QListWidget list;
    list.resize(1140, 520);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The projects are made inside the loop here too, to match the call to Projects() in
        // BM_TeamListFill.
        const TProjectInfoList projects = Projects();
        list.clear();
        for (const std::unique_ptr<TProjectInfo> &p : projects)
            list.addItem(RowText(*p));
        list.setCurrentRow(0);
        QCoreApplication::processEvents();
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_PlainTeamListWidgetFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- a sync with one changed page ---------------------------------------------------------

const QByteArray kSecret = QByteArrayLiteral("team-bench-secret-0123456789abcdefghijkl");

template <class TDone>
bool RunUntil(TDone ADone, int ATimeOutMs = 300000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so a result that arrives late in the last turn
    // still counts. The default limit is 300,000 ms, five minutes.
    while (!ADone()) {
        if (t.elapsed() > ATimeOutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

/** The signed-in account as the document sees it. */
class TBenchAccount : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override { return {QStringLiteral("1"), QStringLiteral("bench"), QString()}; }
};

/** Says Yes to the size guard (the project has 1,000 pages) and OK to everything else. */
class TYesAlerts : public IAlertDisplay
{
public:
    // Each question is answered at once without a window, so a modal dialog cannot stop the run.
    TAlertResult Ok(const QString &, const QString &, int, int) override { return arOk; }
    TAlertResult OkCanel(const QString &, const QString &) override { return arOk; }
    TAlertResult YesNo(const QString &, const QString &, int, int) override { return arYes; }
    TAlertResult YesNoCanel(const QString &, const QString &) override { return arYes; }
    void ShowLanguageStringError(const QString &, const QString &, const QString &) override {}
};

/** The service, and the generated 1,000-page project made a team project and pushed once. */
struct TTeamWorld
{
    QTemporaryDir Dir;
    std::unique_ptr<zvtest::TLocalService> Service;
    // Account and Alerts are registered by address, so this object must stay in place until
    // Release() has taken both registrations back.
    TBenchAccount Account;
    TYesAlerts Alerts;
    TShowTeamSyncDialog OldDialog;
    QObject Parent;
    std::unique_ptr<TProjectManager> Manager;
    // Owned by Manager once Setup() has handed it over; valid just as long as Manager is.
    TProjectHelper *Helper = nullptr;
    // Goes up with every change, so each round gives the page a title it has not had before: "Page
    // 500, round 1", then "round 2".
    int Round = 0;
    bool Ready = false;

    // Starts the sync and turns the event loop until the helper is idle and no network service is
    // left. True means that it came to an end in time, not that it succeeded, so callers test the
    // outcome themselves.
    bool Sync()
    {
        Helper->EnterpriseSync(nullptr, {});
        // Ends with the lock refresh that follows the reload.
        return RunUntil([this] {
            return Helper->EnterpriseGetSyncOperationState() == psoNone && NetworkServiceGroup().Count() == 0;
        });
    }

    bool Setup()
    {
        Service = StartSignedInService(kSecret, QStringLiteral("team-sync-bench@example.test"));
        if (!Service || !Dir.isValid())
            return false;
        RegisterAccountAccess(&Account);
        TAlert::SetDisplay(&Alerts);
        OldDialog = SetTeamSyncDialog([](QWidget *, TEnterpriseSyncState, const TSyncCheckInfo &, const QString &) {
            return TTeamSyncDialogAnswer{true, QStringLiteral("one page"), true};
        });
        const QString personal = Dir.filePath(QStringLiteral("bench.zv"));
        // The runs rename pages and save, so they work on a copy in the temporary folder and leave
        // the shared bench project as it was.
        if (!QFile::copy(BenchProjectFile(), personal))
            return false;
        Manager = std::make_unique<TProjectManager>();
        auto helper = std::make_unique<TProjectHelper>(Manager.get());
        // The plain pointer is taken before the move, after which the unique_ptr is empty and
        // Manager owns the helper.
        Helper = helper.get();
        Manager->SetTeamHelper(std::move(helper));
        Manager->SetTeamFiles(std::make_shared<TEnterpriseFileManager>(Dir.filePath(QStringLiteral("team"))));
        if (!Manager->OpenProject(&Parent, nullptr, personal, false))
            return false;
        // What the upgrade command does, without its questions.
        TZorvDocument *doc = Manager->Document();
        ResetTeamAttributes(*doc, Account.CurrentUser().IDAsInteger(), QDateTime::currentDateTime());
        // The project type lives in two places, the document's parameters and a global. Both are
        // switched before SaveAs(), so that the file is saved as a team project and the reload
        // that follows reads it back as one.
        doc->ProjectParam().ProjectType = ptTeamProject;
        CurrentProjectType = ptTeamProject;
        if (!Manager->SaveAs())
            return false;
        Manager->ReloadProjectThrowException(false);
        // Sync() cannot tell success from failure, so the sync ID is tested too: without one the
        // first upload has not registered the project.
        if (!Sync() || Manager->Document()->EnterpriseParams().SyncID.isEmpty())
            return false;
        // Leaves one change waiting, so the first timed sync already has a page to upload.
        return ChangeOnePage();
    }

    /** One page renamed and marked changed, saved to the file: what the next sync uploads. */
    bool ChangeOnePage()
    {
        // The document and its nodes are looked up anew each time, because a sync reloads the
        // project and pointers from before it need not hold any longer.
        TZorvDocument *doc = Manager->Document();
        const QList<TZorvAbstractNode *> nodes = doc->GetMainModule()->GetAllVisibleNodes(false);
        if (nodes.size() < 500)
            return false;
        TZorvAbstractNode *n = nodes.at(500);
        n->SetTitle(QStringLiteral("Page 500, round %1").arg(++Round));
        // The title is set from code, so the change is flagged by hand at three levels, the page,
        // the team parameters and the document, before the file is saved.
        n->SetIsDataModified(true);
        doc->EnterpriseParams().IsModified = true;
        doc->SetIsModified(true);
        return Manager->Save();
    }

    void Release()
    {
        // The manager goes first, and the helper with it, while the account, alerts and service it
        // may still use are in place. The service goes last.
        Manager.reset();
        SetTeamSyncDialog(std::move(OldDialog));
        TAlert::SetDisplay(nullptr);
        RegisterAccountAccess(nullptr);
        Service.reset();
    }
};

/** Made by the first sync benchmark that runs; kept for the rest of the program. */
TTeamWorld *GTeamWorld = nullptr;

TTeamWorld &TeamWorld()
{
    if (!GTeamWorld) {
        // Setup is tried once. After a failure the world stays with Ready false, and both sync
        // benchmarks skip with an error instead of trying again.
        GTeamWorld = new TTeamWorld;
        GTeamWorld->Ready = GTeamWorld->Setup();
    }
    return *GTeamWorld;
}

void BM_TeamSyncOnePage(benchmark::State &state)
{
    TTeamWorld &w = TeamWorld();
    if (!w.Ready) {
        state.SkipWithError("the local service, the team project or its first upload failed");
        return;
    }
    for (auto _ : state) {
        // An ended sync is not enough: the project must also be in step with the service, or the
        // time would be that of a sync that broke off.
        if (!w.Sync() || w.Manager->EnterpriseSyncState() != psNone) {
            state.SkipWithError("the sync did not end in step");
            return;
        }
        // Renaming and saving the page for the next round is not part of a sync, so the clock
        // stands still meanwhile. After the last round one change stays unsent in the file, which
        // the raw benchmark merely reads.
        state.PauseTiming();
        const bool changed = w.ChangeOnePage();
        state.ResumeTiming();
        if (!changed) {
            state.SkipWithError("cannot change the project");
            return;
        }
    }
}
BENCHMARK(BM_TeamSyncOnePage)->Unit(benchmark::kMillisecond)->Iterations(5);

QHttpPart FilePart(const QByteArray &AName, const QByteArray &AFileName, const QByteArray &ABody)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"" + AName + "\"; filename=\"" + AFileName + "\""));
    part.setBody(ABody);
    return part;
}

void BM_RawUploadWriteOpen(benchmark::State &state)
{
    TTeamWorld &w = TeamWorld();
    if (!w.Ready) {
        state.SkipWithError("the local service, the team project or its first upload failed");
        return;
    }
    QNetworkAccessManager network;
    // The service runs on this machine, so a proxy set up for the system must not come between.
    network.setProxy(QNetworkProxy::NoProxy);
    const QUrl echo(w.Service->Api(QStringLiteral("/test/echo")));
    const QString source = w.Manager->FileName();
    const QString target = w.Dir.filePath(QStringLiteral("raw.zvt"));
    // The entry of the page that ChangeOnePage() alters, at the same index 500, so both sides send
    // the same page.
    const QString page = QStringLiteral("ZBX/") + w.Manager->Document()->GetMainModule()->GetAllVisibleNodes(false).at(500)->ID()
                         + QStringLiteral(".zbx");
    for (auto _ : state) {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the project");
            return;
        }
        // The whole container is held in memory: the zip reader picks the two entries out of it,
        // and the same bytes are written to the target further down without being packed again.
        const QByteArray container = f.readAll();
        QBuffer buffer;
        buffer.setData(container);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        const int indexEntry = zip.IndexOf(QStringLiteral("Main.zvk"));
        const int pageEntry = zip.IndexOf(page);
        if (indexEntry < 0 || pageEntry < 0) {
            state.SkipWithError("the project has no index or no such page");
            return;
        }
        QByteArray index, pageData;
        zip.Read(indexEntry, index);
        zip.Read(pageEntry, pageData);
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        form->append(FilePart("file", "Main.zvk", index));
        form->append(FilePart("page", "page.zbx", pageData));
        QNetworkReply *reply = network.post(QNetworkRequest(echo), form);
        // The form must live until the upload has finished. As a child of the reply it does, and
        // it is deleted along with it.
        form->setParent(reply);
        if (!RunUntil([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError) {
            state.SkipWithError("the upload failed");
            return;
        }
        reply->deleteLater();
        WriteProjectFileSafely(target, container);
        // A new manager for each round makes every open start from nothing. Closing the project at
        // the end of the scope falls inside the measured time as well.
        TProjectManager opened;
        QObject parent;
        if (!opened.OpenProject(&parent, nullptr, target, false)) {
            state.SkipWithError("cannot open the written project");
            return;
        }
    }
}
BENCHMARK(BM_RawUploadWriteOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Backups and team files of the runs go into a folder that goes with the program.
    QTemporaryDir data;
    // Set before the factory is registered and the benchmarks run, so that code asking for the
    // data folder finds the temporary one.
    qputenv("ZORVANE_DATA_DIR", data.filePath(QStringLiteral("data")).toUtf8());
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    return RunQtBenchmarks(argc, argv, [](const RatioReporter &AReporter) {
        AReporter.PrintRatio("team_list_fill_vs_listwidget", "BM_TeamListFill/min_time:1.000",
                             "BM_PlainTeamListWidgetFill/min_time:1.000");
        AReporter.PrintRatio("team_sync_one_page_vs_raw", "BM_TeamSyncOnePage/iterations:5",
                             "BM_RawUploadWriteOpen/iterations:5");
        // The pointer is tested directly because TeamWorld() would build the world: a run filtered
        // to the list benchmarks has none to release. The factory goes after it, once the world's
        // manager is gone.
        if (GTeamWorld)
            GTeamWorld->Release();
        ReleaseFactoryInstance();
    });
}
