/*
 * Connects the personal cloud sync engine to the main window. The bridge lets the engine query and
 * save the open project, the adapter presents the engine as an ISyncManager, and the scope object
 * registers the factory, commands and callbacks for as long as it lives. A share command, for
 * example, goes from the command services to the window's sync manager, which points the bridge at
 * the current page worker and project before the engine publishes.
 */
#include "UShellCloudSync.h"

#include "FormMain.h"
#include "UMainManager.h"
#include "UProgramCommandServices.h"

#include <cloud/personal/UCloudManager.h>
#include <cloud/personal/UZorvCloudProjectManager.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvDataDirs.h>

#include <QPointer>

#include <algorithm>

namespace {

/** The editor and the open project as the engine sees them. */
class TPageEditorBridge : public ICloudPageEditor
{
public:
    void EndEditAllGroup() override
    {
        if (Worker)
            Worker->EndEditAllGroup();
    }
    void SavePageComsData() override
    {
        if (Worker)
            Worker->SavePageComsData(true);
    }
    // The global scope operator is needed because this method has the same name as the function it
    // calls and would hide it.
    bool IsDemoProject() const override { return Project && ::IsDemoProject(Project); }
    TZorvPlatform Platform() const override { return Worker ? Worker->ProjectPlatform() : MtWeb; }
    bool HasProject() const override { return Project && Project->Document(); }
    QString ProjectName() const override { return Project ? Project->Name() : QString(); }
    bool IsModified() const override { return Project && Project->CanSave(); }
    // Without a project this answers true, while IsModified, HasProject and Save answer false.
    bool IsNeverSaved() const override { return !Project || Project->CanSaveAs(); }
    bool Save() override { return Project && Project->Save(); }
    // The file name is read after SaveAs, so it is the newly chosen one; a SaveAs that does not
    // succeed gives an empty string.
    QString SaveAsOtherName() override { return Project && Project->SaveAs() ? Project->FileName() : QString(); }
    bool ForceBackup() override
    {
        // A missing project, a missing backup manager and a failed backup all end in null, which
        // also clears the copy from an earlier download so that it cannot be mistaken for this
        // one.
        TBackupEntry *entry =
            Project && Project->BackupManager() ? Project->BackupManager()->ForceBackup(bmSynchronize) : nullptr;
        // Kept for the reload after the merge: it falls back on this one instead of taking another.
        DownloadBackup = entry ? entry->Clone() : nullptr;
        return entry != nullptr;
    }
    TProjectManager *ProjectManager() const override { return Project; }

    QPointer<TZorvPageWorker> Worker;
    // Unlike Worker, this pointer does not turn null by itself, so the project has to stay alive
    // until Init sets another or the engine stops using the bridge.
    TProjectManager *Project = nullptr;
    /** The backup the last download took before its merge. */
    std::unique_ptr<TBackupEntry> DownloadBackup;
};

class TCloudSyncAdapter;

/** The engines of the windows, for whether any of them syncs. */
QList<TCloudSyncAdapter *> &LiveAdapters()
{
    // Holds plain pointers: each adapter enters itself on construction and leaves on destruction,
    // so the list never owns an entry. It has no lock of its own.
    static QList<TCloudSyncAdapter *> adapters;
    return adapters;
}

// Forwards ISyncManager calls to the engine and the engine's callbacks to the public ones of this
// object. The forwarding lambdas look at the public callback when they fire, so the owner may set
// or change it after construction, and an unset one is skipped.
class TCloudSyncAdapter : public ISyncManager
{
public:
    explicit TCloudSyncAdapter(QWidget *AMainForm)
        : FEngine(AMainForm, GetSyncRecordFileName())
    {
        LiveAdapters().append(this);
        FEngine.UseCloseFlow(&CloseFlowManager);
        FEngine.OnSyncProjectDownloadedProc = [this](const QString &AFileName) {
            if (OnSyncProjectDownloadedProc)
                OnSyncProjectDownloadedProc(AFileName);
        };
        FEngine.AskSaveFileName = [](QWidget *AParent, const QString &AProposedName) {
            return ShellFileDialogs().AskSaveProjectFileName(AParent, AProposedName);
        };
        FEngine.OnPullProc = [this] {
            if (OnPullProc)
                OnPullProc();
        };
        FEngine.OnSyncStateChanged = [this](TSyncState AState) {
            if (OnSyncStateChanged)
                OnSyncStateChanged(AState);
        };
        FEngine.OnRunningChanged = [this](bool ARunning) {
            if (OnRunningChanged)
                OnRunningChanged(ARunning);
        };
    }
    void Init(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager) override
    {
        FBridge.Worker = APageWorker;
        FBridge.Project = AProjectManager;
        FEngine.Init(&FBridge);
    }
    void Execute(const QString &AFileName, TSyncType ASyncType, bool AIsNeedSave) override
    {
        // Block is public on both objects: it is handed over before the run and copied back
        // afterwards, so a change the engine makes to it is seen here too.
        FEngine.Block = Block;
        FEngine.Execute(AFileName, ASyncType, AIsNeedSave);
        Block = FEngine.Block;
    }
    TSyncType GetSyncType() const override { return FEngine.SyncType(); }
    bool IsRunning() const override { return FEngine.IsRunning(); }
    void Clear(bool AIsNeedSave) override { FEngine.Clear(AIsNeedSave); }
    void SymbolProjectSyncState(const QString &AFileName) override { FEngine.SymbolProjectSyncState(AFileName); }
    void SetCanClose(bool AValue) override { FEngine.SetCanClose(AValue); }
    // Moves the copy out, so a second call gives null until the next ForceBackup.
    std::unique_ptr<TBackupEntry> TakeDownloadBackup() override { return std::move(FBridge.DownloadBackup); }
    ~TCloudSyncAdapter() override
    {
        LiveAdapters().removeOne(this);
        // The engine resets as it goes; the window it would tell may be half gone by then.
        FEngine.OnSyncStateChanged = nullptr;
        FEngine.OnRunningChanged = nullptr;
        FEngine.OnPullProc = nullptr;
        FEngine.OnSyncProjectDownloadedProc = nullptr;
    }
    void Publish(const QString &AFileName, bool AShowCloudInfoForm) override
    {
        // Uses the worker and project last given to this object's Init, so callers run that first,
        // as Share does.
        FEngine.Init(&FBridge);
        FEngine.Publish(AFileName, AShowCloudInfoForm);
    }
    void ShowCloudProjectList() override { FEngine.ShowCloudProjectList(); }
    bool IsPersonalSyncRunning() const { return FEngine.IsRunning(); }

private:
    // Declared before FEngine and so destroyed after it: the engine keeps a valid bridge while it
    // resets in its own destructor.
    TPageEditorBridge FBridge;
    TSyncManager FEngine;
};

} // namespace

std::unique_ptr<ISyncManager> MakeCloudSyncManager(QWidget *AMainForm)
{
    return std::make_unique<TCloudSyncAdapter>(AMainForm);
}

namespace {

/** The user's sync command goes through the facade, which holds this window's engine. */
void SyncDo(TFrm_Main &AWindow)
{
    if (PersonalSyncManager(AWindow))
        MainManager().Sync_Do();
}

void Share(TFrm_Main &AWindow)
{
    ISyncManager *sync = PersonalSyncManager(AWindow);
    TProjectManager *project = AWindow.ProjectManager();
    // A running sync is left alone, because Init would point its bridge at another worker or
    // project halfway through.
    if (!sync || !project || sync->IsRunning())
        return;
    sync->Init(AWindow.PageWorker(), project);
    sync->Publish(project->FileName(), true);
}

} // namespace

TCloudSyncScope::TCloudSyncScope()
{
    // The factory is called without a window, so these engines are built with a null main form.
    FOld = SetSyncManagerFactory([] { return MakeCloudSyncManager(nullptr); });
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    services.Register(QStringLiteral("Act_CloudProjectSync"), SyncDo);
    services.Register(QStringLiteral("Act_CloudProjectShare"), Share);
    services.Register(QStringLiteral("Act_CloudProjectHelp"),
                      [](TFrm_Main &) { MainCommandServices().OpenUrl(TURLHelper::CloudProjectHelpUrl); });
    services.Register(QStringLiteral("Act_CloudProjectManage"), [](TFrm_Main &AWindow) {
        if (TMainSmallCommands *commands = MainSmallCommands(AWindow))
            if (ISyncManager *sync = commands->SyncManager())
                sync->ShowCloudProjectList();
    });
    // The project menu's revisions: the open project's history; a downloaded revision
    // opens in the window that asked, like a project downloaded from the list.
    services.Register(QStringLiteral("Act_CloudProjectVersion"), [](TFrm_Main &AWindow) {
        TProjectManager *project = AWindow.ProjectManager();
        if (!project || !project->Document())
            return;
        // The callback outlives this command, and the window may be closed before a revision
        // arrives; the QPointer then turns null and the download is not opened.
        const QPointer<TFrm_Main> window(&AWindow);
        // There is one callback for the whole program, so the window that last ran this command
        // receives the downloads.
        ZorvCloudProjectManager().Event().FOpenDownloadProject = [window](const QString &AFileName) {
            if (!window)
                return;
            if (TMainSmallCommands *commands = MainSmallCommands(*window))
                if (ISyncManager *sync = commands->SyncManager())
                    sync->Block = true;
            window->OpenOrReloadProject(AFileName);
        };
        ZorvCloudProjectManager().ShowCloudProjectInfo(::IsDemoProject(project), QString(), {}, project->Name(),
                                                       &AWindow);
    });
    TZorvCloudProjectManager &revisions = ZorvCloudProjectManager();
    // Copied rather than moved, because the existing callback stays in use until the version
    // command first replaces it; AskSaveFileName is replaced right here and can be moved.
    FOldOpenRevision = revisions.Event().FOpenDownloadProject;
    FOldAskRevisionFile = std::move(revisions.AskSaveFileName);
    revisions.AskSaveFileName = [](QWidget *AParent, const QString &AProposedName) {
        return ShellFileDialogs().AskSaveProjectFileName(AParent, AProposedName);
    };
    // A personal project restored from a backup: its next sync keeps what was restored, or asks.
    FOldRestored = TBackupManager::SetRestoredFileListener([](const QString &AFileName) {
        // The record object is built for this one call from the bases file that belongs to the
        // sync record file, so no engine or open window is needed.
        TSyncBaseRecord(TSyncManager::BasesFileOf(GetSyncRecordFileName())).TakeRestored(AFileName);
    });
    FOldRunning = std::move(services.PersonalSyncRunning);
    // Answers for all windows together: with one engine idle and another running the result is
    // true, and with no engines it is false.
    services.PersonalSyncRunning = [] {
        const QList<TCloudSyncAdapter *> &adapters = LiveAdapters();
        return std::any_of(adapters.begin(), adapters.end(),
                           [](const TCloudSyncAdapter *AAdapter) { return AAdapter->IsPersonalSyncRunning(); });
    };
}

TCloudSyncScope::~TCloudSyncScope()
{
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    // Put back before the handlers are removed, because each Register call checks it: if it is
    // empty and no other handler remains, the last removal also uninstalls the command services.
    services.PersonalSyncRunning = std::move(FOldRunning);
    // An empty handler removes the entry; whatever was bound to these names before the scope is
    // not restored.
    for (const char *name : {"Act_CloudProjectSync", "Act_CloudProjectShare", "Act_CloudProjectHelp",
                             "Act_CloudProjectManage", "Act_CloudProjectVersion"})
        services.Register(QLatin1String(name), {});
    ZorvCloudProjectManager().Event().FOpenDownloadProject = std::move(FOldOpenRevision);
    ZorvCloudProjectManager().AskSaveFileName = std::move(FOldAskRevisionFile);
    SetSyncManagerFactory(std::move(FOld));
    TBackupManager::SetRestoredFileListener(std::move(FOldRestored));
}
