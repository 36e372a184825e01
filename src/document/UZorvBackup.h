#pragma once

#include <foundation/HalvikError.h>
#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TBackupManager;
class QTimer;

namespace UZorvBackupTypes {
Q_NAMESPACE
/** Why a backup was made; stored by name in the property entry (an older program reads
 *  a name it does not know as bmNormal). bmNormal is the timed backup; bmReplacedFile a
 *  file that a save, a download or a restore wrote over; bmBeforeRestore what a restore
 *  replaced; bmSessionEnd what was unsaved when the program was told to end. */
enum TBackupMode { bmNormal, bmProjectCovert, bmAdjustment, bmSynchronize, bmReplacedFile, bmBeforeRestore,
                   bmSessionEnd };
Q_ENUM_NS(TBackupMode)
} // namespace UZorvBackupTypes
using namespace UZorvBackupTypes;

/** How the listing reads a file: its property entry, or its name only. */
enum TBackupLoadMode { BlNormal, BlSimple };

QString BackupModeToName(TBackupMode mode);
/** An unknown name reads as bmNormal. */
TBackupMode BackupModeFromName(const QString &name);
/** Copies kept because something wrote over a file or the window's project (a format
 *  upgrade, a sync, a save over another file, a download, a restore): the only copy of
 *  what was there. The cap on a project's
 *  backups never thins them; only the user or the age the options set
 *  (KeptBackupMaxAgeDays) removes them. */
bool IsKeptBackupMode(TBackupMode mode);

/** The extension of a backup file and the name of the property entry inside it. */
inline constexpr const char *BackupFileExt = ".zbxbak";
inline constexpr const char *BackupPropertyEntry = "Zorv.property";

/**
 * A project title made fit for a file name: separators, control and reserved
 * characters become "_", leading/trailing dots and blanks go, ".." cannot
 * survive and the length is capped. An empty result becomes "Untitled".
 */
QString SafeBackupTitle(const QString &title);
/** "{ID}-title-yyyyMMddhhmmss.zbxbak" (name only, no folder). The ID passes the same check. */
QString BackupFileName(const QString &projectID, const QString &projectTitle, const QDateTime &time);

/** One backup file. */
class TBackupEntry
{
public:
    TBackupEntry(TBackupManager *projectBackup, const QString &backupFilename);

    TBackupManager *ProjectBackup() const { return FProjectBackup; }
    QString ProjectID() const { return FProjectID; }
    QString ProjectName() const { return FProjectName; }
    QDateTime BackupTime() const { return FBackupTime; }
    QString BackupFilename() const { return FBackupFilename; }
    QString ProjectPath() const { return FProjectPath; }
    void SetProjectPath(const QString &v) { FProjectPath = v; }
    /** The identity of the project file when the backup was made ("device:inode"); empty
     *  for a project never saved and in backups written before it was recorded. */
    QString ProjectFileID() const { return FProjectFileID; }
    void SetProjectFileID(const QString &v) { FProjectFileID = v; }
    TBackupMode BackupMode() const { return FBackupMode; }
    void SetBackupMode(TBackupMode v) { FBackupMode = v; }
    /** The stored type, except that a personal project stored inside the
     *  team-project folder reads as a team project. */
    TZorvProjectType ProjectType() const;
    void SetProjectType(TZorvProjectType v) { FProjectType = v; }

    void SetProjectID(const QString &v) { FProjectID = v; }
    void SetProjectName(const QString &v) { FProjectName = v; }
    void SetBackupTime(const QDateTime &v) { FBackupTime = v; }

    /** Same file and information; the thumbnails are not copied. */
    std::unique_ptr<TBackupEntry> Clone() const;
    /** True when the backup file exists. */
    bool Validate() const;

    /** Fills ThumbList and NameList from the backup file (main thread: it opens
     *  the file as a document). False, with both lists empty, when the file is
     *  missing or cannot be read. */
    bool LoadProject();
    /** Empties the lists. */
    void Clear();
    /** One picture per page, parallel to NameList. */
    const QList<QImage> &ThumbList() const { return FThumbList; }
    /** Each page's tree path with "/" between the levels. */
    const QStringList &NameList() const { return FNameList; }
    /** Where ThumbList holds a blank card because the backup stores no picture of that page. */
    const QList<int> &PagesWithoutThumb() const { return FPagesWithoutThumb; }
    /** Side of the square a page without a usable picture is drawn in. */
    static constexpr int ThumbSize = 160;

    /** The property entry's text: key=value lines ended by CR LF. */
    QByteArray PropertyText() const;
    /** Fills the entry from a property entry's text (a byte-order mark selects
     *  the encoding); unknown names and unparsable times get defaults. */
    void ReadPropertyText(const QByteArray &text);

private:
    TBackupManager *FProjectBackup;
    QString FProjectID;
    QString FProjectName;
    QDateTime FBackupTime;
    QString FBackupFilename;
    QString FProjectPath;
    QString FProjectFileID;
    TBackupMode FBackupMode = bmNormal;
    TZorvProjectType FProjectType = ptPersonalProject;
    QList<QImage> FThumbList;
    QStringList FNameList;
    QList<int> FPagesWithoutThumb;
};

using TBackupEntryList = QList<TBackupEntry *>;

/** What the manager needs to know about the open project, read on the main
 *  thread each time it is needed. */
struct TBackupProjectInfo {
    QString ID;
    QString Name;
    /** The project file; empty for a never-saved project. */
    QString FileName;
    TZorvProjectType ProjectType = ptPersonalProject;
    /** The main module's change code; a timed backup is made only when it
     *  differs from the one of the last backup. */
    QString ChangeCode;
    /** The project manager's worker status is psNormal. */
    bool IsIdle = true;
    /** Backups are allowed in this process (the project manager's IsUseBackup). */
    bool UseBackup = true;
    /** Team sync ID of a synced team project, otherwise empty. */
    QString TeamSyncID;
};

/**
 * Whether a backup is one of the file the project info describes: the same project ID,
 * and made of that file, known by its path (the same file under another spelling counts)
 * or by its identity (the file reached by another path, or moved since). A project never
 * saved owns only the backups made while it had no file; a saved one also those made
 * before its first save. Another file of the same project (a Save As copy) owns none of
 * them. A team project's file, renamed by its syncs, keeps the backups made under its
 * earlier names in the same folder. Reads the file system; any thread.
 */
bool BackupBelongsToFile(const TBackupEntry &entry, const TBackupProjectInfo &info);

/** The worker status the manager sets while it works (psNormal, psBackuping, psRestore). */
enum class TBackupWorkerStatus { Normal, Backuping, Restore };

/** What the project manager does for the backup manager; every member may be empty. */
struct TBackupHooks {
    /** Sets the project manager's worker status. */
    std::function<void(TBackupWorkerStatus)> SetWorkerStatus;
    /** Opens the restored project file again without a further backup; raises
     *  on failure. It releases the backup manager, which is not touched after. */
    std::function<void()> ReopenProject;
    /** Asks the team server to free the user's page locks of a project; not waited for. */
    std::function<void(const QString &syncID)> FreeTeamLocks;
    /** Puts what the editor shows and the project does not hold yet into the project
     *  (the page on the canvas): run before every backup, so that a backup holds what
     *  the window shows. It clears no modified flag. */
    std::function<void()> StoreShownPage;
    /** Whether the project's file holds something else than the project last read or
     *  wrote there (another program or instance wrote it): a restore over it keeps that
     *  version among the backups first. */
    std::function<bool()> IsFileChangedOutside;
};

/** Where a restore without an open project goes: the user picks the path.
 *  The path stored in the backup is only offered as a suggestion. */
class IBackupRestoreTarget
{
public:
    virtual ~IBackupRestoreTarget() = default;
    /** The chosen project file, or empty when the user cancelled. */
    virtual QString PickRestorePath(const TBackupEntry &entry, const QString &suggestedPath) = 0;
};

/** A failed write of a backup file; Kind is a TFileErrorKind. */
class EBackupWriteError : public EHalvikError
{
public:
    EBackupWriteError(const QString &message, int kind) : EHalvikError(message), Kind(kind) {}
    int Kind;
};

/** Writes one whole backup file or nothing; called on the backup worker thread.
 *  Failures raise EBackupWriteError. */
class IBackupFileWriter
{
public:
    virtual ~IBackupFileWriter() = default;
    virtual void WriteFile(const QString &path, const QByteArray &bytes) = 0;
};

/** Through a temporary file and a rename: a failure leaves no partial file. */
class TBackupSaveFileWriter : public IBackupFileWriter
{
public:
    void WriteFile(const QString &path, const QByteArray &bytes) override;
};

/** A backup's page picture for the history list: the page's own thumbnail, or for
 *  web and blank projects and pages without one a white card (160 x 160 when there
 *  is no thumbnail) with the thumbnail at the top left and a 2-pixel light frame. */
QImage MakeBackupThumb(const QImage &thumb, TZorvPlatform platform);

/**
 * The bytes of a backup file: every entry of the container deflated (stored
 * ones are compressed here, off the main thread), in order and with its time,
 * any old property entry left out, then the property entry. Pure; any thread.
 */
QByteArray BuildBackupFileBytes(const QByteArray &container, const QByteArray &propertyText,
                                const QDateTime &backupTime);

/**
 * Keeps copies of one project (or, without a project, lists every copy in the
 * backup folder). The project is serialised on the main thread; a timed
 * backup then compresses and writes on a worker thread and hands the entry
 * back through a queued call. Forced backups do the same work on the calling
 * thread because their callers need the file before going on. The listing
 * runs on a worker thread too; the manager's lists are only ever touched on
 * the main thread.
 */
class TBackupManager
{
public:
    /** Writes the current project container into the stream. */
    using TBackupCallback = std::function<void(QIODevice *)>;
    using TProjectInfoCallback = std::function<TBackupProjectInfo()>;
    /** Sends an error report: operation name and text. */
    using TErrorReporter = std::function<void(const QString &module, const QString &text)>;

    /** A manager without project info is folder-wide. A project's manager gets a
     *  disabled timer whose interval comes from the backup option. */
    explicit TBackupManager(TProjectInfoCallback projectInfo = {});
    ~TBackupManager();
    TBackupManager(const TBackupManager &) = delete;
    TBackupManager &operator=(const TBackupManager &) = delete;

    /** At most this many timed backups (and others not IsKeptBackupMode) of one project
     *  file are kept. */
    static constexpr int MaxBackupCount = 60;
    /** Timer interval in ms for an interval in minutes: 5..60 minutes as given, otherwise 10 minutes. */
    static int BackupIntervalMs(int minutes);

    void SetBackupCallback(TBackupCallback callback) { FBackupCallback = std::move(callback); }
    void SetLoadCompleteCallback(std::function<void()> callback) { FLoadCompleteCallback = std::move(callback); }
    void SetHooks(TBackupHooks hooks) { FHooks = std::move(hooks); }
    /** Not owned. Without one a restore without an open project cannot ask and fails. */
    void SetRestoreTarget(IBackupRestoreTarget *target) { FRestoreTarget = target; }
    void SetFileWriter(std::shared_ptr<IBackupFileWriter> writer);
    /** The default sends a report to the web service. */
    void SetErrorReporter(TErrorReporter reporter) { FErrorReporter = std::move(reporter); }
    /** Called on the main thread when a timed backup has ended: the new entry, or
     *  nullptr when it failed (the failure was already shown and reported). */
    void SetBackupDoneCallback(std::function<void(TBackupEntry *)> callback) { FBackupDone = std::move(callback); }
    /** Whether a failure of a backup is shown in a box (full disk, no memory); it is
     *  always reported and logged. Off where nobody may be there to answer (the program
     *  ending at the system's request). */
    void SetShowErrors(bool show) { FShowErrors = show; }
    /** The time a new backup is stamped with; the default is the local time now. */
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    TBackupLoadMode LoadMode() const { return FLoadMode; }
    void SetLoadMode(TBackupLoadMode mode) { FLoadMode = mode; }
    bool HasProject() const { return bool(FProjectInfo); }

    // ---- timer ----
    /** Whether the timer runs; false without a timer. */
    bool BackupEnable() const;
    /** Runs the timer only when Value and the project allows backups; nothing without a timer. */
    void SetBackupEnable(bool value);
    /** In minutes (see BackupIntervalMs). */
    void SetBackupInterval(int minutes);
    /** The interval in ms as it is, for tests and tools that cannot wait minutes. */
    void SetBackupIntervalMs(int ms);
    /** The timer's interval in ms; 0 without a timer. */
    int BackupTimerInterval() const;
    /** One tick of the timer: a timed backup when the project is idle and changed. */
    void TimerTick();
    /** True while a timed backup is compressed and written on the worker. */
    bool IsBackupWriting() const;
    /** Blocks until a running timed backup has been handed over (tests, shutdown). */
    void WaitForBackup();

    /** A backup now, whether or not the project changed. The result belongs to
     *  the manager; nullptr when it failed (the failure was shown and reported). */
    TBackupEntry *ForceBackup(TBackupMode mode);
    /** Backs up a project file from its bytes on disk. Errors propagate. */
    TBackupEntry *ForceBackup(const QString &fileName, TBackupMode mode = bmProjectCovert);
    /** Adds the property entry to the container and writes the backup file on
     *  this thread. Errors propagate and leave no file. */
    TBackupEntry *SaveBackupFile(QIODevice *container, TBackupMode mode);

    /**
     * Keeps a project file that something is about to write over in a backup of its own
     * project (ID, title and type read from its index), so that the file it was can be
     * restored. Nothing for a missing file or one that holds no project; raises when the
     * copy cannot be made, and then the file must not be replaced. The backup's file name;
     * empty when nothing was kept. The mode is bmReplacedFile unless the caller names
     * another kept reason (IsKeptBackupMode), such as bmBeforeRestore.
     */
    static QString KeepReplacedFile(const QString &fileName, TBackupMode mode = bmReplacedFile);

    /** Restores the open project from a backup over the project's own file, then
     *  reopens it through the hooks. Failures are shown and reported. True when
     *  the file was replaced and the reopening was asked for; the manager may be
     *  gone after a true result. A team project's file keeps its team state
     *  (RebaseRestoredTeamProject): what was restored is the next upload. */
    bool RestoreProject(TBackupEntry *entry);
    /** Restores a backup while no project is open, to the path the restore target
     *  picks, and passes that path to proc. False when it failed or was cancelled.
     *  Over a team project's file as RestoreProject. */
    bool RestoreProjectByGlobal(TBackupEntry *entry, const std::function<void(const QString &)> &proc);

    /** ID, title and type of the project a container holds (empty when its index cannot be
     *  read); none when the bytes are no project container. */
    static std::optional<TBackupProjectInfo> ProjectInfoOf(const QByteArray &container);
    /** The project container a backup holds: the backup file without its property entry. */
    static QByteArray ProjectContainerOf(const QByteArray &backupFile);
    /** Told of each project file a restore has written, before the project opens from it,
     *  so that the personal cloud takes what was restored as the file's own changes. */
    using TRestoredFileListener = std::function<void(const QString &fileName)>;
    /** Replaces the listener (empty: none); returns the previous one. */
    static TRestoredFileListener SetRestoredFileListener(TRestoredFileListener listener);

    /** Starts listing the backup folder on a worker thread; the load-complete
     *  callback runs on the main thread afterwards. */
    void LoadBackups();
    /** Blocks until a running listing has been handed over (tests, shutdown). */
    void WaitForLoad();
    bool IsLoading() const;

    /** Newest first, each project's backups together. Main thread only. */
    const TBackupEntryList &BackupList() const { return FBackupList; }
    /** Groups by project (folder-wide managers only). */
    const QList<TBackupEntryList> &AllBackupList() const { return FAllBackupList; }

    /** Reads one backup file's information; raises EHalvikError for a damaged file. */
    std::unique_ptr<TBackupEntry> ReadBackupFile(const QString &fileName) const;
    /** Information from the file name alone; nullptr when the name does not fit. */
    std::unique_ptr<TBackupEntry> ReadBackupFileName(const QString &fileName) const;
    /** The sort of the listing: newest first, then gathered by project. */
    static void SortBackups(TBackupEntryList &list);
    /** Size of the backup files in the folder. Nothing else is removed but the temporaries
     *  of our own backup writes (ZvIsOwnTemporary); a file or folder someone put there stays. */
    static qint64 GetBackupDiskSize();
    /** A ZIP archive holding the project index. */
    static bool ValidateBackupFile(const QString &fileName);

private:
    struct TBackupJob;
    struct TLoadState;

    void ClearLists();
    /** Serialises the project (main thread) and describes the file to write. */
    std::unique_ptr<TBackupJob> PrepareJob(QIODevice *container, TBackupMode mode, const TBackupProjectInfo &info);
    /** Compresses and writes the job's file; any thread. */
    static void RunJob(TBackupJob &job, IBackupFileWriter &writer);
    /** Puts the written entry into the list and thins the list (main thread). */
    TBackupEntry *AdoptEntry(std::unique_ptr<TBackupEntry> entry);
    /** Removes the project file's timed backups beyond the newest 60 and its kept copies
     *  older than the options allow; never the one just made. */
    void ThinBackups(const TBackupEntry *made);
    /** The timed or forced backup with the failure handling of both. */
    TBackupEntry *DoCreateBackupEntry(bool forced, TBackupMode mode, bool onWorker);
    void ReportBackupError(const QString &message, int kind);
    void RememberChangeCode(const QString &code, quint64 serial);
    void RestartTimer(const TBackupProjectInfo &info);
    void SetWorkerStatus(TBackupWorkerStatus status);
    /** The StoreShownPage hook; a failure is logged and the backup goes on. */
    void StoreShownPage();

    TBackupCallback FBackupCallback;
    std::function<void()> FLoadCompleteCallback;
    std::function<void(TBackupEntry *)> FBackupDone;
    TProjectInfoCallback FProjectInfo;
    TBackupHooks FHooks;
    IBackupRestoreTarget *FRestoreTarget = nullptr;
    std::shared_ptr<IBackupFileWriter> FWriter;
    TErrorReporter FErrorReporter;
    std::function<QDateTime()> FClock;
    TBackupEntryList FBackupList;
    QList<TBackupEntryList> FAllBackupList;
    /** Files of backups made while a listing ran: kept when the listing missed them. */
    QStringList FMadeWhileLoading;
    std::unique_ptr<QTimer> FBackupTimer;
    QString FLastBackupMainModuleRandomCode;
    /** Order of serialisation: a timed backup handed back late does not put an
     *  older change code over the one of a forced backup made meanwhile. */
    quint64 FNextJobSerial = 1;
    quint64 FLastCodeSerial = 0;
    /** A failure box is open: ticks from its event loop make no further backup. */
    bool FShowingError = false;
    bool FShowErrors = true;
    TBackupLoadMode FLoadMode = BlNormal;

    std::shared_ptr<TLoadState> FLoad;
};
