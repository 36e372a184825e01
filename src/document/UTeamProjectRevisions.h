#pragma once

#include "UEnterpriseTypes.h"
#include "UZorvDocumentTreeTypes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/** One revision of a team project as the team server keeps it. */
struct TProjectHistoryVersionInfo {
    /** The number the window shows (counted from the oldest listed). */
    int Version = 0;
    /** The service's own number of the revision; 0 when it gave none. */
    int Number = 0;
    QString Owner;
    QDateTime SyncTime;
    QString Comments;
    QString DownloadURL;
};

/** The team server's calls the revisions window makes; the team requests of the cloud
 *  layer provide them. Outcomes arrive later on the main thread, nothing after Owner went. */
class ITeamRevisionService
{
public:
    virtual ~ITeamRevisionService() = default;
    /** The revisions, newest first. */
    virtual void GetProjectHistoryVersion(QObject *AOwner, const QString &AProjectID,
                                          std::function<void(const QString &)> AFail,
                                          std::function<void(const QList<TProjectHistoryVersionInfo> &)> ASuccess) = 0;
    /** ASuccess gets the saved file. */
    virtual void DownloadHistoryVersion(QObject *AOwner, const QString &ASavePath,
                                        std::function<void(const QString &)> AFail, std::function<void(int)> AProgress,
                                        std::function<void(const QString &)> ASuccess, const QString &ADownloadURL) = 0;
    /** Makes revision ARevision the project's next revision at the server (the newest as
     *  it is when that one is chosen), with AMessage as its note, and downloads it into
     *  ASavePath; ASuccess gets the saved file. A refusal reaches AFail as the user's text. */
    virtual void RestoreHistoryVersion(QObject *AOwner, const QString &AProjectID, int ARevision,
                                       const QString &AMessage, const QString &ASavePath,
                                       std::function<void(const QString &)> AFail, std::function<void(int)> AProgress,
                                       std::function<void(const QString &)> ASuccess) = 0;
    /** Code 0 on success; otherwise 1 (found by the client) or the server's code, with its message. */
    virtual void FreeUserAllLockPages(QObject *AOwner, const QString &AProjectSyncID,
                                      std::function<void(const TEnterpriseCallBackInfo &)> ACallBackProc) = 0;
};

/** What the revisions window asks of the open copy of the project before a restore
 *  replaces it (nothing when the project is not open). */
struct TRevisionRestoreGuard {
    /** The open copy holds changes not synced yet: the question says a restore replaces them. */
    bool HasLocalChanges = false;
    /** The titles of the open copy's pages with work not synced yet (UnsyncedTeamWork),
     *  which the question names. */
    QStringList UnsyncedPages;
    /** Runs once the user confirmed, before anything is replaced, and keeps the open copy's
     *  work; false stops the restore (the user was told why). */
    std::function<bool()> BeforeRestore;
};

/** Where a team project lives on disk (the team-project file manager provides it). */
class ITeamProjectFiles
{
public:
    virtual ~ITeamProjectFiles() = default;
    virtual QString GetFilePathBySyncID(const QString &ASyncID) = 0;
    virtual QString MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID,
                                 bool AIsDeletedLocalFile) = 0;
};

class TZorvAbstractNode;
class TZorvAbstractDocument;
class TProjectManager;

/** The titles of a team project's pages, folders and master pages whose changes are not
 *  synced yet (changed, added or removed here since the last sync), in tree order. */
QStringList UnsyncedTeamWork(const TZorvAbstractDocument &ADocument);
/** The same of a team project file on disk; empty when it holds none, is no team project
 *  or cannot be read. */
QStringList UnsyncedTeamWorkOfFile(const QString &APath);

/**
 * Puts a downloaded team project (a restored revision, a download from the list) into
 * its local file ATarget: whole or not at all, and the file it replaces first kept among
 * its project's backups. Refused while the file is open for editing (by any path) unless
 * AOpenHere (the window that asked has it open and keeps its own work). Raises
 * EHalvikError with the text to show when it refuses or fails.
 */
void WriteDownloadedTeamFile(const QString &ATarget, const QByteArray &ABytes, bool AOpenHere);

/** The team server's page-lock calls of one open project (the project's own sync ID
 *  and version). Replies arrive later on the main thread; a call never raises. */
class ITeamPageLocks
{
public:
    using TNewVersionProc = std::function<void(bool AHasNewer, const TEnterpriseCallBackInfo &AInfo)>;
    /** The list is null when the transfer failed or the reply could not be read. */
    using TLockListProc =
        std::function<void(const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo)>;
    using TLockProc = std::function<void(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo)>;

    virtual ~ITeamPageLocks() = default;
    /** Whether the server holds a revision newer than the project's sync version. */
    virtual void EnterpriseCheckNewVersion(TNewVersionProc ACallBack) = 0;
    /** Without a callback the list replaces the locks of the project's nodes. */
    virtual void EnterpriseGetPagesLockInfo(TLockListProc ACallBack) = 0;
    /** APagesID: node IDs joined by ","; without a callback the nodes become mine. A project
     *  never uploaded asks nothing (the service knows no ID to lock under): the nodes become
     *  mine at once and no callback runs. */
    virtual void EnterpriseLockPages(const QString &APagesID, TLockProc ACallBack) = 0;
    virtual void EnterpriseUnLockPages(const QString &APagesID) = 0;
};

/** What the user reads when taking (ATaking) or giving up editing permissions failed: no
 *  answer, an answer that could not be read, or the service's refusal with its reason; each
 *  with what to do. */
QString TeamLockFailureText(const TEnterpriseCallBackInfo &AInfo, bool ATaking);

/** Locks of a "locks" array; false (and nothing in AList) when an entry is not a lock:
 *  an object with a non-empty "pageID" and a whole-number "userID". */
bool ParseTeamPageLocks(const QJsonValue &ALocks, QList<TEnterprisePageLockInfo> &AList);
/** Clears the lock of every visible node under AMain, then stores each lock on the node
 *  of its page ID (unknown pages are skipped). */
void ApplyTeamPageLocks(TZorvAbstractNode *AMain, const QList<TEnterprisePageLockInfo> &AList);
