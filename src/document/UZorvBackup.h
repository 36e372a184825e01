#pragma once

#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class TBackupManager;

/** Why a backup was made; stored by name in the property entry. */
enum TBackupMode { bmNormal, bmProjectCovert, bmAdjustment, bmSynchronize };
/** How the listing reads a file: its property entry, or its name only. */
enum TBackupLoadMode { BlNormal, BlSimple };

QString BackupModeToName(TBackupMode mode);
/** An unknown name reads as bmNormal. */
TBackupMode BackupModeFromName(const QString &name);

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
    TBackupMode FBackupMode = bmNormal;
    TZorvProjectType FProjectType = ptPersonalProject;
};

using TBackupEntryList = QList<TBackupEntry *>;

/** What the manager needs to know about the open project. */
struct TBackupProjectInfo {
    QString ID;
    QString Name;
    QString FileName;
    TZorvProjectType ProjectType = ptPersonalProject;
};

/**
 * Keeps copies of one project (or, without a project, lists every copy in the
 * backup folder). Writing a backup happens on the calling thread; the listing
 * runs on a worker thread and hands the finished list over under a lock.
 */
class TBackupManager
{
public:
    /** Writes the current project container into the stream. */
    using TBackupCallback = std::function<void(QIODevice *)>;
    using TProjectInfoCallback = std::function<TBackupProjectInfo()>;

    /** A manager without project info is folder-wide. */
    explicit TBackupManager(TProjectInfoCallback projectInfo = {});
    ~TBackupManager();
    TBackupManager(const TBackupManager &) = delete;
    TBackupManager &operator=(const TBackupManager &) = delete;

    /** At most this many backups of one project are kept. */
    static constexpr int MaxBackupCount = 60;
    /** Timer interval in ms for an interval in minutes: 5..60 minutes as given, otherwise 10 minutes. */
    static int BackupIntervalMs(int minutes);

    void SetBackupCallback(TBackupCallback callback) { FBackupCallback = std::move(callback); }
    void SetLoadCompleteCallback(std::function<void()> callback) { FLoadCompleteCallback = std::move(callback); }
    TBackupLoadMode LoadMode() const { return FLoadMode; }
    void SetLoadMode(TBackupLoadMode mode) { FLoadMode = mode; }
    bool HasProject() const { return bool(FProjectInfo); }

    /** Writes the project through the callback into a new backup file; the entry
     *  belongs to the manager. Errors propagate. */
    TBackupEntry *ForceBackup(TBackupMode mode);
    /** Backs up a project file from its bytes on disk (mode bmProjectCovert). */
    TBackupEntry *ForceBackup(const QString &fileName);
    /** Adds the property entry to the container and writes the backup file. */
    TBackupEntry *SaveBackupFile(QIODevice *container, TBackupMode mode);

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
    /** Size of the backup files in the folder; other files and sub-folders are cleared out. */
    static qint64 GetBackupDiskSize();

private:
    void ClearLists();
    void RunLoad(std::vector<std::unique_ptr<TBackupEntry>> &out) const;

    TBackupCallback FBackupCallback;
    std::function<void()> FLoadCompleteCallback;
    TProjectInfoCallback FProjectInfo;
    TBackupEntryList FBackupList;
    QList<TBackupEntryList> FAllBackupList;
    TBackupLoadMode FLoadMode = BlNormal;

    struct TLoadState;
    std::shared_ptr<TLoadState> FLoad;
};
