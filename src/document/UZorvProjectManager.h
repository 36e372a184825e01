#pragma once

#include <document/UEnterpriseTypes.h>
#include <document/UTeamProjectHelper.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageInterface.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvProjectEvents.h>
#include <document/UZorvTypes.h>

#include <foundation/ZvFileIdentity.h>

#include <QBuffer>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TProjectManager;

/** What the manager is busy with; a busy value is never replaced by another busy one. */
enum class TWorkerStatus { psNormal, psOpening, psSaving, psBackuping, psRestore, psWorking };

enum TProjectCloseState { pcsCloseOK = 0x1, pcsCloseSave = 0x2 };
using TProjectCloseStatus = QFlags<TProjectCloseState>;

/** Makes the project tree and the masters panel for a manager. The user interface
 *  registers one; without it the manager uses a display without widgets. A display
 *  is dropped by releasing its pointer (a widget display frees its control in the
 *  deleter); a masters panel also gets ReleaseDisplay first. */
class IProjectDisplayFactory
{
public:
    virtual ~IProjectDisplayFactory() = default;
    virtual std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *AManager) = 0;
    /** Not called for a nil parent (the window has no place for the panel). */
    virtual std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *AMasterParent, TProjectManager *AManager) = 0;
};

/** What the manager needs of the application shell: the recent-projects list and the
 *  save dialog. */
class IProjectShell
{
public:
    virtual ~IProjectShell() = default;
    /** Makes the file the current project and puts it on top of the recent list; never raises. */
    virtual void AddProject(const QString &AFilename) = 0;
    /** The save dialog (overwrite prompt, only "*.zv"); an empty result is a cancel. */
    virtual QString AskSaveFileName(const QString &AProposedName) = 0;
};

/** The project tree without widgets: notifications are ignored, the status is kept
 *  (read-only sticks once set). */
class TSimpleProjectDisplay : public IProjectDisplay
{
public:
    explicit TSimpleProjectDisplay(QObject *AParent = nullptr) : FParent(AParent) {}
    void LoadProject() override {}
    TZorvPage *GetCurrentOpenPage() override { return nullptr; }
    TProjectStatus GetProjectStatus() override { return FStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override;
    void BeforeSave() override {}
    void AfterSave() override {}
    void UpdateLastOpenPage() override {}
    void UpdatePageItemIndex() override {}
    void UpdatePageModified(TZorvAbstractNode *) override {}
    void UpdatePageItemTitle(TZorvAbstractNode *) override {}
    void UpdateItemLockInfo(TZorvAbstractNode *) override {}
    void RefreshSelectedPages() override {}
    QList<TZorvAbstractNode *> GetSelectedPages() override { return {}; }
    void BeforeImportFragment() override {}
    void AfterImportFragment(TZorvAbstractNode *, const QList<TZorvAbstractNode *> &) override {}
    QObject *GetControl() override { return nullptr; }
    QObject *GetParent() override { return FParent; }
    bool CanExecuteAction(TProjectAction) override { return false; }
    QObject *ExecuteAction(TProjectAction, void *) override { return nullptr; }
    void OpenPage(TZorvPage *) override {}
    void OpenPage(const QString &) override {}
    void EnsurePageVisualArea(TZorvPage *) override {}
    int GetSelectedPageCount() override { return 0; }
    int GetSelectedModuleWithoutChildCount() override { return 0; }
    void UpdatePageItem(TZorvAbstractNode *, bool) override {}

private:
    QObject *FParent;
    TProjectStatus FStatus = TProjectStatus::psNormal;
};

/**
 * The one owner of the open project: creates, opens, saves, reloads and closes it,
 * keeps an in-memory copy of the container file and the project's backups, and
 * reaches the user interface only through interfaces (display factory, shell,
 * IProjectAlert, TAlert, the registered event listener), so it runs headless.
 *
 * Every write of the project file builds the whole container in memory, checks it
 * and replaces the file through a temporary file; a failed save leaves the file as
 * it was and is reported as a failure. Main thread only.
 */
class TProjectManager : public IProjectEventHost, public IProjectUpdateHost, public IProjectPagesHost
{
public:
    TProjectManager();
    ~TProjectManager() override;
    TProjectManager(const TProjectManager &) = delete;
    TProjectManager &operator=(const TProjectManager &) = delete;

    // ---- the neighbours (not owned) -------------------------------------------
    void SetDisplayFactory(IProjectDisplayFactory *AFactory) { FDisplayFactory = AFactory; }
    void SetShell(IProjectShell *AShell) { FShell = AShell; }

    // ---- queries ------------------------------------------------------------------
    TZorvDocument *Document() const { return FDocument.get(); }
    QString Name() const;
    QString FileName() const override { return FFileName; }
    QString FileNameWithoutExtension() const;
    /** The project ID; empty when no project is open. */
    QString ID() const;
    TWorkerStatus WorkerStatus() const { return FWorkerStatus; }
    void SetWorkerStatus(TWorkerStatus AStatus);
    bool IsUseBackup() const override { return FIsUseBackup; }
    void SetIsUseBackup(bool AValue) { FIsUseBackup = AValue; }
    bool IsReadOnly() const { return FReadonly; }
    void SetIsReadOnly(bool AValue) { FReadonly = AValue; }
    TBackupManager *BackupManager() const { return FBackupManager.get(); }
    /** True while timed backups may run (switched off around saves and opening). */
    bool IsBackupActive() const { return FBackupActive; }
    TProjectEventAdapter &Events() { return *FEventsAdapter; }
    TProjectPropertities &Properities() { return *FProperities; }
    TProjectFragment &Fragment() { return *FFragment; }
    IProjectAlert *PromptAlert() override { return FPromptAlert.get(); }
    TEnterpriseProjectSyncState EnterpriseSyncState() const { return FEnterpriseSyncState; }
    /** Stores the sync state and tells OnSyncStateChange. */
    void SetEnterpriseSyncState(TEnterpriseProjectSyncState AState);
    /** The team operations of this manager; nil when no cloud layer registered a factory. */
    ITeamProjectHelper *TeamHelper() const { return FTeamHelper.get(); }
    /** Replaces the helper (tools and tests that build their own). */
    void SetTeamHelper(std::unique_ptr<ITeamProjectHelper> AHelper) { FTeamHelper = std::move(AHelper); }
    /** Where this manager's team project files live: the process-wide team folder
     *  unless one was set (each member's copy has a folder of its own, also when two
     *  copies are open in one process). */
    ITeamProjectFiles &TeamFiles() const;
    void SetTeamFiles(std::shared_ptr<ITeamProjectFiles> AFiles) { FTeamFiles = std::move(AFiles); }
    std::function<void(TEnterpriseProjectSyncState)> OnSyncStateChange;
    /** The team layer's calls after a team project was reloaded, run later on the main
     *  thread: the sync-state check after 100 ms, then (with a sync ID) the contributors
     *  after 200 ms; IsMine tells whether the signed-in user is the project's author. */
    std::function<void()> OnCheckSyncState;
    /** Asks the team server to free the user's page locks of a project after a restore. */
    std::function<void(const QString &ASyncID)> OnFreeTeamLocks;
    std::function<void(const QString &ASyncID, bool IsMine)> OnFetchContributors;
    /** Progress of writing the project file (bytes written, total); for a progress bar. */
    TProjectWriteProgress OnWriteProgress;
    /** The in-memory copy of the project file as last read or written. */
    QByteArray MemoryCopy() const { return FMemoryStream ? FMemoryStream->data() : QByteArray(); }
    /** The project file holds something else than this manager last read or wrote there
     *  (another program or instance wrote it meanwhile): its identity, size and times
     *  differ and so do its bytes. */
    bool IsFileChangedOutside() const;

    bool CanSave() const;
    bool CanSaveAs() const;
    bool IsIdle() const;
    /** Largest page width and height over the nodes and everything below them. */
    static QPointF GetMaxValidSize(const QList<TZorvAbstractNode *> &ANodes, bool IsOnlyCalculationWorkerSpaceSize);

    /** The container checks (a ZIP archive with "Main.zvk"; a team project's index has
     *  "enterprise"); any error gives false. */
    static bool ValidateFileFormat(const QString &APath) { return ValidateProjectFileFormat(APath); }
    static bool ValidateFileFormat(QIODevice *AStream) { return ValidateProjectFileFormat(AStream); }
    static bool ValidateEnterpriseFileFormat(QIODevice *AStream) { return ::ValidateEnterpriseFileFormat(AStream); }

    static QString GetDefaultProjectName();
    static QString GetDefaultHomePageName();

    /** Whether a project file is open for editing: in a project manager of this process, in
     *  a process of the machine that marks it (any user's instance), or in another running
     *  instance as their shared state last read says. The file is known by its identity,
     *  whatever path reaches it. Nothing may write over such a file but the manager that
     *  holds it. Main thread. */
    static bool IsProjectFileOpen(const QString &APath);

    // ---- lifecycle ----------------------------------------------------------------
    bool CreateNew(QObject *AParent, QObject *AMasterParent, const TZorvProjectParams &AParams);
    bool OpenProject(QObject *AParent, QObject *AMasterParent, const QString &AFilename, bool IsAddHistory);
    /** Whether the file reads as a project (its archive, format and index), told to the
     *  user as an open tells it when not; nothing is kept, written or asked. A window
     *  asks it before it closes the project it has for another one. */
    static bool CheckProjectFileOpens(const QString &AFilename, bool AReadonly);
    TProjectCloseStatus CloseProject();
    bool Save();
    bool SaveAs();
    /** Opens the file again, after a backup of the project as it is in memory; a reopening
     *  that fails opens that backup. With ABackupTaken (a backup the caller made of the same
     *  project just before it changed the file) no other is taken and that one is the fallback. */
    bool ReloadProject(const TBackupEntry *ABackupTaken = nullptr);
    void ReloadProjectThrowException(bool ForceBackup, const TBackupEntry *ABackupTaken = nullptr);
    /** Writes the whole project to a file and makes it the current file; raises on failure. */
    void SaveProjectToFile(const QString &AFileName, TProjectSaveStorageType AStorageType);
    /** Merges downloaded team data (a new index, or a zip of page files) into a project
     *  file and writes it to the current file; raises when anything fails. */
    bool UpdatePagesData(const QString &AFilename, QIODevice *AStream, bool AIsIndexFile,
                         const QStringList &ARemovePages);
    bool RemovePagesData(const QStringList &) { return false; }

    // ---- IProjectEventHost ----------------------------------------------------
    TZorvAbstractDocument *HostDocument() override { return FDocument.get(); }
    IProjectDisplay *Display() override { return FProjectDisplay.get(); }
    IMasterDisplay *Masters() override { return FMasterDisplay.get(); }
    void SetPageItemModifiedChange(TZorvAbstractNode *PageItem) override;

    // ---- IProjectPagesHost -----------------------------------------------------
    TZorvDocument *PagesDocument() override { return FDocument.get(); }
    IProjectDisplay *PagesDisplay() override { return FProjectDisplay.get(); }
    TProjectEventAdapter *PagesEvents() override { return FEventsAdapter.get(); }
    IProjectAlert *PagesAlert() override { return FPromptAlert.get(); }
    void SetPagesWorking(bool AWorking) override;
    /** A backup before every page is changed at once (mode bmAdjustment). */
    void ForcePagesBackup() override;

    // ---- IProjectUpdateHost ---------------------------------------------------
    void BackupBeforeUpgrade() override;
    /** Switches the timed backup on or off (the backup manager also needs IsUseBackup). */
    void SetBackupActive(bool AActive) override;

private:
    void ShowAlert(const QString &AText);
    /** AOwnFreshFile: the file this manager has just written (no attribute check). */
    void LoadProjectFile(const QString &APath, bool AOwnFreshFile = false);
    /** Remembers the project file as this manager left it (identity, size, times and a
     *  digest of ABytes, what it read or wrote there) and marks it open for editing. */
    void StampDiskFile(const QByteArray &ABytes);
    /** What the user chose for a project file another program or instance changed since
     *  this manager read or wrote it; NotChanged when it did not, and nothing is asked. */
    enum class TChangedFileChoice { NotChanged, KeepTheirs, SaveMine, SaveAs, Cancel };
    TChangedFileChoice AskAboutChangedFile(bool AClosing);
    /** A backup of what the window holds (the canvas page included); false, and the user
     *  told, when none could be made. */
    bool KeepWindowInBackups();
    /** The window's work into the backups, then the file's version opened in its place. */
    bool TakeTheirVersion();
    /** The whole project over the file another program changed, that version kept first. */
    bool SaveOverChangedFile(TProjectSaveStorageType AStorageType);
    /** Before a save over the project's own file: what the user chose when another program
     *  or instance changed it. Empty when the save goes on; otherwise what the save returns. */
    std::optional<bool> SettleChangedFileBeforeSave(TProjectSaveStorageType AStorageType);
    void CreateNewDocument();
    void DoCreateBackupManager();
    void CreateProjectDisplay(QObject *AParent);
    void CreateMasterDisplay(QObject *AMasterParent);
    void ReleaseProject();
    void DoOpenProject(QObject *AParent, QObject *AMasterParent, const QString &AFilename, bool IsAddHistory);
    /** A stopped save's file beside the project that holds a whole, newer project: the
     *  user opens it (the project's old file going into the backups first) or declines
     *  it (it goes into the backups and leaves the project's folder). */
    bool AskToOpenRecoveredSave(const QString &AProject, const QString &ASaveFile);
    void TakeRecoveredSave(const QString &ASaveFile);
    void SetDeclinedSaveAside(const QString &ASaveFile);
    void CheckDemoProjectReadonly();
    bool IsDemoProject(const QString &APath) const;
    bool CanDoSave() const;
    bool DoSave(TProjectSaveStorageType AStorageType);
    void SaveInPlace(TProjectSaveStorageType AStorageType);
    /** What every save does last, whether it worked or not. */
    void EndSave(TProjectSaveStorageType AStorageType);
    bool DoSaveAs(TProjectSaveStorageType AStorageType);
    QString AskSaveFileName();
    void HandleSaveError(const std::exception &E, const QString &AOperation);
    void CheckWritable(const QString &APath) const;
    QByteArray WriteWholeDocument();
    /** KeepReplacedFile for a file a save is about to write over; raises (with a text for
     *  the user) when it cannot be kept, and then the file must stay as it is. */
    void KeepReplacedProjectFile(const QString &APath);
    void DoReopenProject();
    void RestoreFromBackup(const TBackupEntry &AEntry, QObject *AParent, QObject *AMasterParent);
    void AddHistory(const QString &AFilename);
    QString TeamFilePath() const;

    QString FFileName;
    std::unique_ptr<QBuffer> FMemoryStream;
    TFileStamp FDiskStamp;
    TFileOpenMark FOpenMark;
    /** A close whose save question ended in "keep theirs": the project closes unsaved. */
    bool FClosedWithTheirs = false;
    TWorkerStatus FWorkerStatus = TWorkerStatus::psNormal;
    // Listeners before the document: the document notifies them while it goes.
    std::unique_ptr<TDocumentNotify> FDocumentNotify;
    std::unique_ptr<TDocumentUpdateNotify> FDocumentUpdateNotify;
    std::unique_ptr<TZorvDocument> FDocument;
    std::unique_ptr<TBackupManager> FBackupManager;
    std::shared_ptr<IProjectDisplay> FProjectDisplay;
    std::shared_ptr<IMasterDisplay> FMasterDisplay;
    IProjectAlertPtr FPromptAlert;
    bool FIsReceivingModifyChange = true;
    bool FIsUseBackup = true;
    bool FBackupActive = false;
    bool FUpgradeBackupDone = false;
    std::unique_ptr<TProjectEventAdapter> FEventsAdapter;
    std::unique_ptr<TProjectPropertities> FProperities;
    std::unique_ptr<TProjectFragment> FFragment;
    bool FReadonly = false;
    TEnterpriseProjectSyncState FEnterpriseSyncState = psNone;
    IProjectDisplayFactory *FDisplayFactory = nullptr;
    IProjectShell *FShell = nullptr;
    std::shared_ptr<ITeamProjectFiles> FTeamFiles;
    /** Last: it goes first, while the project it works on is still there. */
    std::unique_ptr<ITeamProjectHelper> FTeamHelper;
    /** Deferred calls hold it weakly, so none runs after the manager is gone. */
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
