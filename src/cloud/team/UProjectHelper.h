#pragma once

// The team operations of a project manager: page locks, the sync that brings the
// local team file and the service's copy into step, the state check after opening,
// and publishing a team project.

#include <controls/UPromptWindows.h>
#include <document/UTeamProjectHelper.h>

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;
class TProjectManager;
class TZorvAbstractNode;
class TZorvEnterpriseSync;

/** List by list, the entries of A in their order, then those of B not yet there. */
TSyncInfo UnionSyncInfo(const TSyncInfo &A, const TSyncInfo &B);
/** The change list of a merge: "page" and "master", each with "local" and "remote",
 *  each with "add", "update" and "remove"; compact. */
QByteArray MakeSyncChangeList(const TSyncInfo &APageLocal, const TSyncInfo &APageRemote,
                              const TSyncInfo &AMasterLocal, const TSyncInfo &AMasterRemote);

/**
 * The team helper of one project manager (made by the factory ZvRegisterCloud
 * installs). Every reply is dropped once the project it was asked for has closed or
 * was replaced, and when the helper goes. Main thread only.
 */
class TProjectHelper : public ITeamProjectHelper
{
public:
    /** A project file larger than this, or more pages than the next, asks before a merge. */
    static constexpr qint64 MaxSyncFileSize = 52428800;
    static constexpr int MaxSyncPageCount = 500;
    /** Whether a project file of AFileBytes bytes with APages pages asks before a merge. */
    static bool IsTooLargeToSync(qint64 AFileBytes, int APages)
    {
        return AFileBytes > MaxSyncFileSize || APages > MaxSyncPageCount;
    }

    explicit TProjectHelper(TProjectManager *AManager);
    ~TProjectHelper() override;
    TProjectHelper(const TProjectHelper &) = delete;
    TProjectHelper &operator=(const TProjectHelper &) = delete;

    // ---- page locks ----------------------------------------------------------------
    void EnterpriseCheckNewVersion(TNewVersionProc ACallBack) override;
    void EnterpriseGetPagesLockInfo(TLockListProc ACallBack) override;
    void EnterpriseLockPages(const QString &APagesID, TLockProc ACallBack) override;
    void EnterpriseUnLockPages(const QString &APagesID) override;
    void ApplyPagesLockInfo(const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) override;
    void AfterLockPages(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo);
    void AfterUnLockPages(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo);
    /** Takes the locks of every visible page for the user, without a note. */
    void AfterPush();

    // ---- sync ----------------------------------------------------------------------
    void EnterpriseSync(QObject *AOwner, TContinuation AContinuation) override;
    void EnterpriseCheckProjectSyncState() override;
    TEnterpriseProjectSyncOperation EnterpriseGetSyncOperationState() const override { return FSyncOperationState; }
    TEnterpriseProjectSyncState EnterpriseNeedSync() const override;
    void SetCloseProc(TContinuation AProc) override { FCloseProc = std::move(AProc); }
    /** Stamps the user as author of the project and its visible pages, then saves. */
    void EnterpriseStampAuthor();
    /** A patch container of those pages and masters at position 0; nil on any error. */
    std::unique_ptr<QIODevice> ExtractPagesDataStream(const QStringList &APages, const QStringList &AMasters);

    // ---- publishing ----------------------------------------------------------------
    void EnterprisePublishAndSync() override;
    void EnterprisePublish();

    // ---- the wait overlay and notes ------------------------------------------------
    void ShowEnterpriseAlert(const QString &APrompt);
    void HideEnterpriseAlert();
    TFullScreenAlertWindow *AlertWindow() const { return FAlertWindow; }
    /** The last note or failure the user was told (tests read it). */
    QString LastMessage() const { return FLastMessage; }
    /** The folder of the running sync's temporary files; empty between syncs. */
    QString SyncFolder() const;

private:
    struct TMergeState;
    void EnterpriseCheck(QObject *AOwner, TContinuation AContinuation);
    void EnterpriseAfterCheckComplete(const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult,
                                      TContinuation AContinuation);
    void DoExtractSyncData(bool AKeepMine, const QString &ADescription, TContinuation AContinuation,
                           const TSyncCheckInfo &AInfo);
    void AfterMerge(const std::shared_ptr<TMergeState> &AState, QIODevice *AStream, bool AIsIndex,
                    const TEnterpriseCallBackInfo &AResult);
    void EnterprisePush(QObject *AOwner, TContinuation AContinuation);
    void AfterPushUpload(const QString &ASyncID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult,
                         TContinuation AContinuation);
    /** Ends a sync that brought nothing: needs sync, no operation, backups on. */
    void EndSyncFailed();
    /** Ends a sync the user declined (the dialog or a question): no operation, backups on;
     *  while closing without a continuation, the project closes a moment later unsynced. */
    void SyncDeclined(TContinuation AContinuation);
    /** After a modal question: false, and the sync ended, when the project went meanwhile. */
    bool StillOpenAfterAsking(const QPointer<TZorvAbstractNode> &AMain);
    /** The titles of the pages the user holds that the check brings down from the service. */
    QStringList HeldPagesComingDown(const TSyncCheckInfo &AInfo) const;
    /** Sets (ATaken) or clears the locks of the nodes a lock reply names; false, and the
     *  reply's message shown, when the reply failed. */
    bool MarkLocks(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo, bool ATaken);
    /** A backup before a merge; false (and the user told) when it could not be made. */
    bool BackupBeforeMerge();
    void SetBackups(bool AOn);
    /** A toast over the project's window, for what went well; ADuration 0: the toast's own. */
    void Message(const QString &AText, int ADuration = 0);
    /** What failed or was refused, and what to do: a box that stays until the user closes
     *  it. Shown last in a reply's handling, once the helper's state is whole again. */
    void Failure(const QString &AText);
    /** The box of a sync that failed (the client's own words) or was refused (the
     *  service's reason); for a former member, KeepWorkOfFormerMember. */
    void SyncFailure(const TEnterpriseCallBackInfo &AResult);
    /** The service no longer takes this account's work on the project: the unsynced work
     *  goes into a backup, and the user is told where it is. */
    void KeepWorkOfFormerMember();
    QWidget *MainForm() const;
    TZorvAbstractNode *MainModule() const;
    QString SyncID() const;
    /** True while the project a reply was asked for (its main module) is still open. */
    bool IsSameProject(const QPointer<TZorvAbstractNode> &AMain) const;
    /** A fresh folder for one sync's temporary files. */
    QString NewSyncFolder();
    void DropSyncFolder();

    TProjectManager *FManager;
    std::unique_ptr<TZorvEnterpriseSync> FEnterpriseSync;
    /** The owner of the lock requests: they go with the helper. */
    std::unique_ptr<QObject> FRequests;
    QPointer<TFullScreenAlertWindow> FAlertWindow;
    TEnterpriseProjectSyncOperation FSyncOperationState = psoNone;
    TContinuation FCloseProc;
    std::unique_ptr<QTemporaryDir> FSyncDir;
    QString FLastMessage;
    /** The backup last kept of a former member's work, and the project's change code then:
     *  told again while nothing changed, instead of a second copy. */
    QString FFormerMemberBackup;
    QDateTime FFormerMemberBackupTime;
    QString FFormerMemberChangeCode;
    /** Replies hold it weakly: nothing runs after the helper went. */
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/** Installs the team helper factory for every project manager made from now on, and
 *  takes it away again (the previous factory comes back). */
void ZvRegisterCloud();
void ZvUnregisterCloud();
