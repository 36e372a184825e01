#pragma once

// The client of the team service's sync and page-lock endpoints: it builds the
// requests, turns the replies into records and calls back. Applying the answers to a
// project is the sync workflow's business, not this class's.

#include <document/UEnterpriseTypes.h>
#include <document/UZorvDocumentTreeTypes.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;
class QObject;

/**
 * One per project manager. Holds nothing between operations: each operation makes its
 * own request and keeps the caller's callback until that request ends, so several may
 * run at once. Every call returns at once and never raises; its outcome arrives
 * through the callback on the main thread (a nil callback is skipped).
 *
 * The uploads (check, merge, push) and the downloads that follow them are not bound to
 * AComponent: they run to their end. The lock calls (getlocks, lock, freelock) are
 * bound to AComponent (the default request owner when nil) and go silently with it.
 */
class TZorvEnterpriseSync
{
public:
    using TProcedure = std::function<void()>;
    /** The check's answer (empty unless the code is 0), its result, and the caller's
     *  continuation passed through unchanged. */
    using TCheckProc = std::function<void(const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult,
                                          const TProcedure &APublishProc)>;
    using TNewVersionProc = std::function<void(bool AHasNewer, const TEnterpriseCallBackInfo &AResult)>;
    /** Nil list: the transfer failed or the reply's lock list could not be read. A
     *  service error gives an empty list. The list lives during the call only. */
    using TLockListProc =
        std::function<void(const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AResult)>;
    /** APagesID: exactly the "pageIDs" text that was sent. */
    using TLockProc = std::function<void(const QString &APagesID, const TEnterpriseCallBackInfo &AResult)>;
    /** AStream (nil on failure) is open for reading at its start and lives during the
     *  call only; AIsIndexFile: it is a whole index rather than a patch archive. */
    using TMergeProc =
        std::function<void(QIODevice *AStream, bool AIsIndexFile, const TEnterpriseCallBackInfo &AResult)>;
    /** ASyncID: the project's new sync ID (empty when the upload failed); AStream as for
     *  TMergeProc: the index to store in the project file. */
    using TPushProc =
        std::function<void(const QString &ASyncID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult)>;

    /** Uploads the project index AFilePath (a copy of the container's "Main.zvk") to
     *  "/coprojectsync/check". */
    void Check(QObject *AComponent, const QString &AFilePath, TProcedure APublishProc, TCheckProc ACheckProc,
               const QString &AProjectSyncID);
    /** Whether the service holds a revision newer than AProjectVersion. */
    void CheckNewVersion(QObject *AComponent, const QString &AProjectSyncID, TNewVersionProc ACallBackProc,
                         int AProjectVersion);
    void GetPagesLockInfo(QObject *AComponent, const QString &AProjectSyncID, TLockListProc ACallBackProc);
    /** APagesID: page IDs joined by ",". */
    void LockPage(QObject *AComponent, const QString &AProjectSyncID, TLockProc ACallBackProc,
                  const QString &APagesID);
    void UnLockPage(QObject *AComponent, const QString &AProjectSyncID, TLockProc ACallBackProc,
                    const QString &APagesID);
    /** Uploads the change list ADiffFilePath and the patch APathFilePath against
     *  ABaseVersion with the choice ("mine" or "theirs") and the user's comments, then
     *  downloads what the service answers (a patch, else the index). */
    void Merge(QObject *AComponent, const QString &AProjectSyncID, TMergeProc ADownloadProc,
               const QString &APathFilePath, const QString &ADiffFilePath, int ABaseVersion, const QString &AChoose,
               const QString &AComments);
    /** First upload of a whole project file without sync ID, then the download of the
     *  index the service made for it. A reply without "indexURL" fails with the reply's
     *  message. */
    void Push(QObject *AComponent, const QString &AComments, TPushProc AUpdateIndexProc, const QString &AFilePath);

    // Reply records, also for tests and the fuzz targets. None raises on any input.
    /** A check reply's "payload" as a record; absent or mistyped parts stay empty. */
    static TSyncCheckInfo ReadCheckInfo(const QJsonObject &APayload);
    /** The record as the payload ReadCheckInfo reads. */
    static QJsonObject CheckInfoToJSON(const TSyncCheckInfo &AInfo);
    /** Locks of a "locks" array; false (and nothing in AList) when the value is no array
     *  or an entry is not a lock: an object with a non-empty "pageID", a whole-number
     *  "userID" and, when present, a "lockTime" date-time text (kept as UTC). */
    static bool ReadLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList);
    /** A lock in the keys ReadLocks reads (the time as UTC with milliseconds). */
    static QJsonObject LockToJSON(const TEnterprisePageLockInfo &ALock);

    /** Largest download accepted after a merge or push (a whole project). */
    static constexpr qint64 MaxDownloadBytes = 256LL * 1024 * 1024;

private:
    static void DoDownloadFile(const QString &AURL, bool AIsIndexFile, TMergeProc ADownloadProc);
    static void DoDownloadIndex(const QString &ASyncID, const QString &AURL, TPushProc AUpdateIndexProc);
};
