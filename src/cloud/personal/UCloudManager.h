#pragma once

#include "UCloudProtocol.h"
#include "UCloudTypes.h"
#include <cloud/publish/UPublishTypes.h>

#include <document/UHtmlOptions.h>

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TFrmSyncAlarmInfo;
class TProjectManager;
class TFrm_CloudList;

/**
 * What the sync engine needs of the editor and the open project. The engine lives below
 * the editor, so the window hands it this; tests give a fake.
 */
class ICloudPageEditor
{
public:
    virtual ~ICloudPageEditor() = default;
    virtual void EndEditAllGroup() = 0;
    /** Stores the edited page's components into the document. */
    virtual void SavePageComsData() = 0;
    virtual bool IsDemoProject() const = 0;
    virtual TZorvPlatform Platform() const = 0;

    virtual bool HasProject() const = 0;
    /** The project title, the cloud key of the project. */
    virtual QString ProjectName() const = 0;
    /** The project has unsaved changes. */
    virtual bool IsModified() const = 0;
    /** The project was never saved to a file. */
    virtual bool IsNeverSaved() const = 0;
    virtual bool Save() = 0;
    /** Saves the project under a name the user chooses (the save dialog): the project's
     *  new file, or empty when it was not saved. */
    virtual QString SaveAsOtherName() { return {}; }
    /** A synchronisation backup of the project file; false when none was made. The engine
     *  asks for one per download, right before the patch is merged into the file. */
    virtual bool ForceBackup() = 0;
    /** The open project for the release alert (its name and preview shell); may be null. */
    virtual TProjectManager *ProjectManager() const { return nullptr; }
};

/** What a publish tells its caller: the view code, the share address, the password and
 *  whether the project is published now. */
using TPublishResultProc =
    std::function<void(const QString &AKey, const QString &AShareURL, const QString &APassword, bool AIsPublished)>;

/** The share password request: code 0 calls ASuccess with the reply's text; another code
 *  calls AFailure with the service's message, no reply with an empty one. */
void RequestSetSharePassword(QObject *AOwner, const QString &AID, const QString &APassword,
                             std::function<void(const QString &AReply)> ASuccess,
                             std::function<void(const QString &AMessage)> AFailure);

/** The modal prompts before a sync; each returns the dialog's modal result. */
struct TSyncPrompts {
    std::function<int()> SavePrompt;
    std::function<int(TSyncType)> VersionNotice;
    std::function<int(const QString &AKey, const QString &ARootName, const QString &AFileName)> NameNotice;
    std::function<int(TZorvPlatform)> PublishIntroduction;
    /** The real dialogs. */
    static TSyncPrompts Dialogs(QWidget *AMainForm);
};

/**
 * The personal cloud engine: keeps the open project and its cloud copy in step. A sync
 * builds the project index, asks the service, then does nothing, merges a pull patch
 * (after a synchronisation backup) or uploads a push patch, with the sync dialog where
 * the answer needs a decision. A failed sync leaves the project file as it was.
 */
class TSyncManager : public QObject
{
    Q_OBJECT
public:
    explicit TSyncManager(QWidget *AMainForm, const QString &ARecordFile);
    ~TSyncManager() override;

    void Init(ICloudPageEditor *AEditor) { FEditor = AEditor; }
    void Execute(const QString &APath, TSyncType ASyncType, bool AIsNeedSave);
    void Publish(const QString &APath, bool AShowCloudInfoForm);
    /** The project closes: starts the closing sync, or forgets the project. */
    void Clear(bool AIsNeedSave);
    /** Local changes: SyChange, or SyNone for a project never saved (AFileName empty). */
    void SymbolProjectSyncState(const QString &AFileName);
    void Reset();
    void SetCanClose(bool AValue) { FCanClose = AValue; }

    /** "My cloud projects", modal; refused while it shows. A project downloaded from it
     *  to open goes to OnSyncProjectDownloadedProc once the list has closed. */
    void ShowCloudProjectList();
    /** The list request bound to AOwner; AFinished runs first on any outcome. A reply
     *  that is no list of projects fails with an empty message. */
    void ListSyncProject(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                         std::function<void(const QString &)> AFailure, std::function<void()> AFinished);
    /** The whole project's download address; any failure calls AFailure. */
    void DownloadSyncProject(QObject *AOwner, const QString &AID, std::function<void(const QString &AURL)> ASuccess,
                             std::function<void()> AFailure);
    /** Where a downloaded project goes: the save dialog, proposing the project name as a
     *  plain file name; empty when cancelled. */
    QString SelectSaveFile(const QString &AName);
    void DoSyncProjectDownloaded(const QString &AFileName);
    void RemoveFromCloud(const QString &AName, const QString &AID, std::function<void(const QString &AID)> ASuccess,
                         std::function<void()> AFailure);
    /** The list while it shows. */
    TFrm_CloudList *CloudListForm() const;
    /** The list's publish switch: a published project is unpublished (UnPublish), another
     *  published (PublishProject, with its release alert). */
    void SwitchPublished(const QString &AID, bool AIsPublished, TPublishResultProc AResult,
                         std::function<void()> AFailure, TZorvPlatform APlatform);

    TSyncType SyncType() const { return FSyncType; }
    TSyncState CurrentProjectSyncState() const { return FState; }
    bool IsRunning() const { return FIsRuning; }
    TSyncRecordManager &Record() { return FRecord; }
    /** The cloud copy each file was last in step with ("syncBases.json" beside the record). */
    TSyncBaseRecord &Bases() { return FBases; }
    /** The file of those bases for a sync record file. */
    static QString BasesFileOf(const QString &ARecordFile);
    /** The sync dialog while it shows. */
    TFrmSyncAlarmInfo *SyncAlarmForm() const;

    /** The next Execute only records StOpened. */
    bool Block = false;
    TCloseFlowWithSyncManager CloseFlowManager;
    /** Runs the window's pending close action instead of CloseFlowManager's. */
    void UseCloseFlow(TCloseFlowWithSyncManager *AFlow) { FCloseFlow = AFlow ? AFlow : &CloseFlowManager; }
    TSyncPrompts Prompts;
    /** Called after a finished pull: the window reloads the project. */
    std::function<void()> OnPullProc;
    std::function<void(TSyncState)> OnSyncStateChanged;
    /** The engine began or ended its work (IsRunning changed): what it held back, the
     *  preview for one, may be offered again. */
    std::function<void(bool ARunning)> OnRunningChanged;
    /** A project was downloaded from the list to open. */
    std::function<void(const QString &AFileName)> OnSyncProjectDownloadedProc;
    /** The save dialog of SelectSaveFile (tests script it); empty: the platform's. */
    std::function<QString(QWidget *AParent, const QString &AProposedName)> AskSaveFileName;
    /** Publishing after a release sync and of the demo project: PublishProject and
     *  ShowDemoRelease unless replaced. */
    std::function<void(const QString &AID)> DoPublish;
    std::function<void()> PublishDemo;

    /** Publishes the cloud project and shows the release alert; AResult runs after the
     *  publish and again, with the password confirmed in the alert, once it has closed,
     *  each time once the service has answered the default settings. APlatform counts when the
     *  project is not the one open. */
    void PublishProject(const QString &AID, TPublishResultProc AResult = {}, TZorvPlatform APlatform = MtMobile,
                        std::function<void()> AFailure = {});
    /** AResult gets empty texts and false. */
    void UnPublish(const QString &AID, TPublishResultProc AResult, std::function<void()> AFailure);
    /** The prototype settings from the options; AThen runs once the service answered,
     *  whatever it answered. */
    void SubmitDefaultHTMLConfig(const QString &AID, std::function<void()> AThen = {});
    /** The release alert's settings: icon upload, settings, share password. */
    void DoSetHTMLOptions(THtmlOptions AOptions, const QString &AID, std::function<void(const QString &)> AFailure,
                          std::function<void()> ASuccess, const QString &APassword);
    void DoSetHTMLConfig(const QString &AID, const QString &AConfig, std::function<void(const QString &)> AFailure,
                         std::function<void()> ASuccess);
    /** The demo project's release alert, without settings. */
    void ShowDemoRelease();
    /** The default settings SubmitDefaultHTMLConfig sends. */
    THtmlOptions DefaultHTMLOptions() const;

private:
    /** ABeforeReport (may be empty) runs before each call of AResult, which waits for it. */
    void PublishAndShowAlert(const QString &AID, TPublishResultProc AResult, TZorvPlatform APlatform,
                             std::function<void()> AFailure,
                             std::function<void(std::function<void()> AThen)> ABeforeReport);
    void SetState(TSyncState AState);
    void SetRunning(bool AValue);
    /** The cloud holds another project (another project ID) under this project's name. */
    bool IsOtherProjectInCloud() const;
    /** The user chose to rename the project before syncing it: it is saved under another
     *  name and that one syncs (a new cloud project); the cloud's project stays. */
    void RenameAndSync();
    bool GetCloudProjectInfo(const QString &APath);
    void StartPreSync();
    void DoPreSyncComplete(bool AIsNewProject);
    void ShowSyncAlarm();
    void CloseSyncAlarm(int AResult);
    void SetAlarmProgress(int AValue);
    /** The backup of the local side that a merge needs; false when none was made. */
    bool BackupBeforeMerge();
    void Pull();
    void DownloadPatch(const QString &AURL);
    /** The file is in step with the cloud copy of this index now. */
    void RecordBase(const QString &AIndex);
    void DoPullFinished();
    void Push(const QString &AComment);
    void DoPushFinished();
    void RunCloseFlow();
    void Fail(const QString &AMessage, const QString &ATitle = QString());
    QDateTime LocalFileTime() const;
    void StartListDownload(TFrm_CloudList *AList, const QString &AID, const QString &AName, bool AOpenAfter);

    QPointer<QWidget> FMainForm;
    TCloseFlowWithSyncManager *FCloseFlow = &CloseFlowManager;
    ICloudPageEditor *FEditor = nullptr;
    TSyncState FState = SyNone;
    QJsonObject FPullInfo, FPushInfo;
    TCloudProjectInfo FProjectInfo;
    /** The project ID of the local file the pre-sync described, and the one the cloud's
     *  newest version under the same name holds. */
    QString FLocalProjectID, FCloudProjectID;
    TSyncType FSyncType = StNormal;
    bool FIsRuning = false;
    QPointer<TFrmSyncAlarmInfo> FSyncAlarmForm;
    QPointer<TFrm_CloudList> FCloudList;
    bool FIsShowCloudList = false;
    /** The project downloaded from the list to open. */
    QString FDownloadedFile;
    QDateTime FLastVersionTime;
    int FSyncVersionPageCount = 0;
    TSyncRecordManager FRecord;
    TSyncBaseRecord FBases;
    QString FCureentFilePath;
    bool FShowCloudInfoForm = true;
    bool FCanClose = false;
    bool FAutoUploadByRelease = false;
    bool FIsNewProject = false;
    /** Answers that arrive after the engine is gone or reset are dropped. */
    int FGeneration = 0;
};
