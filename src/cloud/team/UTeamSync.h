#pragma once

// The team service's requests outside the sync and lock protocol: project list,
// downloads, revisions, contributors, publishing, share password, online options,
// removal, review notices and releasing all of the caller's page locks.

#include "UTeamRecords.h"

#include <document/UHtmlOptions.h>
#include <document/UTeamProjectRevisions.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

/** Refreshes the local preview server's status after a revision replaced the open
 *  project; the export layer registers it. None registered: nothing is refreshed. */
class IMobilePreviewStatus
{
public:
    virtual ~IMobilePreviewStatus() = default;
    virtual void UpdateMobilePreviewWebServerStatus() = 0;
};
void SetMobilePreviewStatus(std::shared_ptr<IMobilePreviewStatus> AStatus);
std::shared_ptr<IMobilePreviewStatus> MobilePreviewStatus();

namespace Enterprise {

using TStrProc = std::function<void(const QString &)>;
using TProgressProc = std::function<void(int APercent)>;
using TProcedure = std::function<void()>;
using TProjectListProc = std::function<void(TProjectInfoList &&AList)>;
using TDownloadURLProc = std::function<void(const QString &AURL, const QString &ASavePath)>;
using THistoryListProc = std::function<void(const QList<TProjectHistoryVersionInfo> &AList)>;
/** Nil when the reply had no member list. */
using TMemberListProc = std::function<void(const QList<TEnterpriseMemberInfo> *AList)>;
using TProjectProc = std::function<void(TProjectInfo *AProject)>;
using TProjectFailProc = std::function<void(const QString &AMessage, TProjectInfo *AProject)>;
using TCallBackProc = std::function<void(const TEnterpriseCallBackInfo &AInfo)>;
using TReplyProc = std::function<void(const QJsonObject &AReply)>;

/**
 * The team requests. Holds nothing: a value made for one call (or kept, as the
 * revision window keeps it) sends the request and returns at once. Every outcome
 * arrives later on the main thread through exactly one of the call's procedures,
 * unless AOwner went first: a request is bound to its owner (the main window when
 * nil) and freeing the owner cancels it silently. Project records passed in are not
 * owned; one freed before the reply makes the reply deliver nothing.
 */
class TSyncManager : public ITeamRevisionService
{
public:
    /** GET "/coproject/list": one record per element of "payload" (none when absent). */
    void LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TStrProc AFail);
    /** GET "/coprojectsync/download": the short-lived download address and ASavePath. */
    void GetProjectDownloadURL(QObject *AOwner, const QString &ASavePath, TStrProc AFail, TDownloadURLProc ASuccess,
                               const TProjectInfo *AProject);
    /** Downloads AURL (http or https only) into AFileName; ASuccess gets the saved path. */
    void DownladProject(QObject *AOwner, const QString &AFileName, TStrProc AFail, TProgressProc AProgress,
                        TStrProc ASuccess, const QString &AURL);
    void DownloadHistoryVersion(QObject *AOwner, const QString &ASavePath, TStrProc AFail, TProgressProc AProgress,
                                TStrProc ASuccess, const QString &ADownloadURL) override;
    /** POST "/coprojectsync/restore" ("id", "revision", "message"), then the revision it
     *  answers (its "payload"."URL") downloaded into ASavePath. */
    void RestoreHistoryVersion(QObject *AOwner, const QString &AProjectID, int ARevision, const QString &AMessage,
                               const QString &ASavePath, TStrProc AFail, TProgressProc AProgress,
                               TStrProc ASuccess) override;
    /** GET "/coprojectsync/revisions": the revisions in reply order (newest first). */
    void GetProjectHistoryVersion(QObject *AOwner, const QString &AProjectID, TStrProc AFail,
                                  THistoryListProc ASuccess) override;
    /** Shows the revision window modally (returns when it closes). A downloaded revision
     *  reaches ADownloadedProc 5 ms after the window reports it, then the phone preview
     *  status is refreshed. A restore over a project open in the program first asks what
     *  the restore guard says. */
    void ShowProjectHistoryVersion(const QString &AProjectID, const QString &AProjectName, TStrProc ADownloadedProc);
    /** GET "/coprojectsync/contributors". */
    void GetContributorsInfo(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail, TMemberListProc ASuccess);
    /** GET "/user/contacts": the accounts the caller added recently, newest first. */
    void GetRecentAddContributorsInfo(QObject *AOwner, TMemberListProc ASuccess, TStrProc AFail);
    /** POST "/coprojectsync/addcontributor"; ASuccess gets AMemberEmail (sent as given). */
    void AddProjectContributor(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail, TStrProc ASuccess,
                               const QString &AMemberEmail);
    void RemoveProjectContributor(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail, TStrProc ASuccess,
                                  const QString &AMemberEmail);
    /** POST "/coprojectlock/freeall": code 0 on success, otherwise 1 (found by the client)
     *  or the service's code, with the message; never a separate failure. */
    void FreeUserAllLockPages(QObject *AOwner, const QString &AProjectSyncID, TCallBackProc ACallBackProc) override;
    /** Unpublishes a published project, publishes another; on success the record's
     *  IsPublished flips and Key, ShareURL, Password and QRCodeURL take the reply's values. */
    void PublishedProject(QObject *AOwner, TProjectInfo *AProject, TProjectFailProc AFail, TProjectProc ASuccess);
    void ChangeSharePassword(QObject *AOwner, TProjectInfo *AProject, TStrProc AFail, TProcedure ASuccess,
                             const QString &NewPwd);
    void RemoveCloudProject(QObject *AOwner, TProjectInfo *AProject, TStrProc AFail, TProjectProc ASuccess);
    /** AEmails: the addresses joined by ","; ASuccess gets the reply object. */
    void NotifyReview(QObject *AOwner, const QString &AProjectID, TStrProc AFail, TReplyProc ASuccess,
                      const QString &AEmails, const QString &AContent);
    /** Uploads the browser icon, sends the options with the icon's address, then the
     *  share password; the first failure ends the chain with its text. */
    void SetHTMLConfig(QObject *AOwner, const QString &AProjectID, TStrProc AFail, TProcedure ASuccess,
                       const THtmlOptions &AOption, const QString &ASharePassword);
    void SubmitHTMLConfigByCurrentProject(const THtmlOptions &AOption, const QString &AProjectID, TStrProc AFailt,
                                          TProcedure ASuccess, const QString &APassword);

    /** What ShowProjectHistoryVersion shows; tests and the shell may replace it. The
     *  default is TFormTeamProjectRevisions with this class, the team file manager and
     *  message boxes, shown modally. */
    using TRevisionWindowProc = std::function<void(const QString &AProjectID, const QString &AProjectName,
                                                   TStrProc AOnDownloaded, const TRevisionRestoreGuard &AGuard)>;
    static void SetRevisionWindow(TRevisionWindowProc AProc);
    static TRevisionWindowProc RevisionWindow();
    /** What the window asks of the project with that sync ID when it is open somewhere (the
     *  shell sets it); none set: nothing is asked. Returns the previous one. */
    using TRestoreGuardProc = std::function<TRevisionRestoreGuard(const QString &AProjectID)>;
    static TRestoreGuardProc SetRestoreGuard(TRestoreGuardProc AProc);
};

} // namespace Enterprise
