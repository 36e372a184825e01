#include "UTeamSync.h"

#include "UCloudProtocol.h"
#include "UTeamRefusals.h"

#include <document/UEnterpriseFileManager.h>
#include <document_ui/FormTeamProjectRevision.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

std::shared_ptr<IMobilePreviewStatus> &PreviewStatusSlot()
{
    static std::shared_ptr<IMobilePreviewStatus> status;
    return status;
}

Enterprise::TSyncManager::TRevisionWindowProc &RevisionWindowSlot()
{
    static Enterprise::TSyncManager::TRevisionWindowProc proc;
    return proc;
}

Enterprise::TSyncManager::TRestoreGuardProc &RestoreGuardSlot()
{
    static Enterprise::TSyncManager::TRestoreGuardProc proc;
    return proc;
}

THeaderParam Param(const char *AKey, const QString &AValue)
{
    return MakeHeaderParam(QString::fromLatin1(AKey), AValue);
}

/** What the user reads for a failed call to APath: the network's own failure as given, a
 *  reply that is no answer of the service as the client's failure, a refusal in the
 *  interface's language. */
QString FailureText(const THTTP *AHttp, const char *APath, int ACode, const QString &AMessage)
{
    if (ACode == -1)
        return AMessage;
    if (ACode <= 0) {
        WriteLog(QStringLiteral("team request %1 failed: %2").arg(QString::fromLatin1(APath), AMessage));
        return MessageTable[msgUserParseNetworkDataError];
    }
    return TeamRefusalText(QString::fromLatin1(APath), ACode, AMessage, AHttp->ReplyObject());
}

/** A call whose failures reach AFail with the text the user reads. */
THTTP *Call(QObject *AOwner, const char *APath, const THeaderParams &AParams, const Enterprise::TStrProc &AFail)
{
    auto *http = new THTTP(AOwner, AParams, TURLHelper::Api(QString::fromLatin1(APath)));
    http->OnErrorCode = [http, APath, AFail](const QString &AMessage, int ACode) {
        if (AFail)
            AFail(FailureText(http, APath, ACode, AMessage));
    };
    return http;
}

/** The members of a reply's "payload"; nil when there is none. */
std::unique_ptr<QList<TEnterpriseMemberInfo>> Members(const QJsonObject &AReply)
{
    const QJsonValue payload = AReply.value(QLatin1String("payload"));
    if (!payload.isArray())
        return nullptr;
    auto list = std::make_unique<QList<TEnterpriseMemberInfo>>();
    const QJsonArray array = payload.toArray();
    list->reserve(array.size());
    for (const QJsonValue &v : array) {
        TEnterpriseMemberInfo member;
        member.CreateFrom(v.toObject());
        list->append(member);
    }
    return list;
}

void GetMembers(QObject *AOwner, const char *APath, const THeaderParams &AParams, Enterprise::TMemberListProc ASuccess,
                Enterprise::TStrProc AFail)
{
    THTTP *http = Call(AOwner, APath, AParams, AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        const auto list = Members(AReply);
        if (ASuccess)
            ASuccess(list.get());
    };
    http->Get();
}

void Download(QObject *AOwner, const QString &AFileName, const Enterprise::TStrProc &AFail,
              const Enterprise::TProgressProc &AProgress, const Enterprise::TStrProc &ASuccess, const QString &AURL)
{
    // Server-given addresses are followed only as web addresses.
    if (!IsWebAddress(AURL)) {
        // Reported later like every other outcome, never inside the call.
        QPointer<QObject> owner(AOwner);
        const bool owned = AOwner != nullptr;
        CallBySyncThread([owner, owned, AFail] {
            if ((!owned || owner) && AFail)
                AFail(HttpMessage("msgRequestFileDownloadError", "File download failed"));
        });
        return;
    }
    (new TFileDownload(AOwner))->Download(AURL, AFileName, AProgress, AFail, ASuccess);
}

} // namespace

void SetMobilePreviewStatus(std::shared_ptr<IMobilePreviewStatus> AStatus)
{
    PreviewStatusSlot() = std::move(AStatus);
}

std::shared_ptr<IMobilePreviewStatus> MobilePreviewStatus()
{
    return PreviewStatusSlot();
}

namespace Enterprise {

void TSyncManager::LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TStrProc AFail)
{
    THTTP *http = Call(AOwner, "/coproject/list", EmptyHeaderParams(), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        const QJsonArray array = AReply.value(QLatin1String("payload")).toArray();
        TProjectInfoList list;
        list.reserve(size_t(array.size()));
        for (const QJsonValue &v : array)
            list.push_back(TProjectInfo::ParseFromJSON(v.toObject()));
        if (ASuccess)
            ASuccess(std::move(list));
    };
    http->Get();
}

void TSyncManager::GetProjectDownloadURL(QObject *AOwner, const QString &ASavePath, TStrProc AFail,
                                         TDownloadURLProc ASuccess, const TProjectInfo *AProject)
{
    THTTP *http = Call(AOwner, "/coprojectsync/download", {Param("ID", AProject ? AProject->ID : QString())}, AFail);
    http->OnSuccess = [ASuccess, ASavePath](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply.value(QLatin1String("payload")).toString(), ASavePath);
    };
    http->Get();
}

void TSyncManager::DownladProject(QObject *AOwner, const QString &AFileName, TStrProc AFail, TProgressProc AProgress,
                                  TStrProc ASuccess, const QString &AURL)
{
    Download(AOwner, AFileName, AFail, AProgress, ASuccess, AURL);
}

void TSyncManager::DownloadHistoryVersion(QObject *AOwner, const QString &ASavePath, TStrProc AFail,
                                          TProgressProc AProgress, TStrProc ASuccess, const QString &ADownloadURL)
{
    Download(AOwner, ASavePath, AFail, AProgress, ASuccess, ADownloadURL);
}

void TSyncManager::RestoreHistoryVersion(QObject *AOwner, const QString &AProjectID, int ARevision,
                                         const QString &AMessage, const QString &ASavePath, TStrProc AFail,
                                         TProgressProc AProgress, TStrProc ASuccess)
{
    THTTP *http = Call(AOwner, "/coprojectsync/restore",
                       {Param("id", AProjectID), Param("revision", QString::number(ARevision)), Param("message", AMessage)},
                       AFail);
    QPointer<QObject> owner(AOwner);
    const bool owned = AOwner != nullptr;
    http->OnSuccess = [owner, owned, ASavePath, AFail, AProgress, ASuccess](const QJsonObject &AReply) {
        if (owned && !owner)
            return;
        const QString url = AReply.value(QLatin1String("payload")).toObject().value(QLatin1String("URL")).toString();
        Download(owner, ASavePath, AFail, AProgress, ASuccess, url);
    };
    http->Post();
}

void TSyncManager::GetProjectHistoryVersion(QObject *AOwner, const QString &AProjectID, TStrProc AFail,
                                            THistoryListProc ASuccess)
{
    THTTP *http = Call(AOwner, "/coprojectsync/revisions", {Param("ID", AProjectID)}, AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        const QJsonArray array = AReply.value(QLatin1String("payload")).toArray();
        QList<TProjectHistoryVersionInfo> list;
        list.reserve(array.size());
        for (const QJsonValue &v : array) {
            TProjectHistoryVersionInfo info;
            ParseHistoryVersionInfo(v.toObject(), info);
            list.append(info);
        }
        if (ASuccess)
            ASuccess(list);
    };
    http->Get();
}

void TSyncManager::ShowProjectHistoryVersion(const QString &AProjectID, const QString &AProjectName,
                                             TStrProc ADownloadedProc)
{
    const TStrProc downloaded = [ADownloadedProc](const QString &AFileName) {
        CallByTimeOut(5, [ADownloadedProc, AFileName] {
            if (ADownloadedProc)
                ADownloadedProc(AFileName);
            if (const auto status = MobilePreviewStatus())
                status->UpdateMobilePreviewWebServerStatus();
        });
    };
    const TRevisionRestoreGuard guard = RestoreGuardSlot() ? RestoreGuardSlot()(AProjectID) : TRevisionRestoreGuard();
    if (const TRevisionWindowProc window = RevisionWindow()) {
        window(AProjectID, AProjectName, downloaded, guard);
        return;
    }
    // The file manager lives as long as the process; the window only borrows it.
    std::shared_ptr<ITeamProjectFiles> files(&EnterpriseFileManager(), [](ITeamProjectFiles *) {});
    TFormTeamProjectRevisions form(std::make_shared<TSyncManager>(), files,
                                   std::make_shared<TMessageBoxRevisionPrompts>(), QApplication::activeWindow());
    form.ProjectID = AProjectID;
    form.ProjectName = AProjectName;
    form.OnDownloaded = downloaded;
    form.Guard = guard;
    form.exec();
}

void TSyncManager::SetRevisionWindow(TRevisionWindowProc AProc)
{
    RevisionWindowSlot() = std::move(AProc);
}

TSyncManager::TRevisionWindowProc TSyncManager::RevisionWindow()
{
    return RevisionWindowSlot();
}

TSyncManager::TRestoreGuardProc TSyncManager::SetRestoreGuard(TRestoreGuardProc AProc)
{
    return std::exchange(RestoreGuardSlot(), std::move(AProc));
}

void TSyncManager::GetContributorsInfo(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail,
                                       TMemberListProc ASuccess)
{
    GetMembers(AOwner, "/coprojectsync/contributors", {Param("id", AProjectSyncID)}, ASuccess, AFail);
}

void TSyncManager::GetRecentAddContributorsInfo(QObject *AOwner, TMemberListProc ASuccess, TStrProc AFail)
{
    GetMembers(AOwner, "/user/contacts", EmptyHeaderParams(), ASuccess, AFail);
}

namespace {

/** A contributor change: the e-mail goes as given, the success gets it back. */
void PostContributor(QObject *AOwner, const char *APath, const QString &AProjectSyncID, const TStrProc &AFail,
                     const TStrProc &ASuccess, const QString &AMemberEmail)
{
    THTTP *http = Call(AOwner, APath, {Param("id", AProjectSyncID), Param("email", AMemberEmail)}, AFail);
    http->OnSuccess = [ASuccess, AMemberEmail](const QJsonObject &) {
        if (ASuccess)
            ASuccess(AMemberEmail);
    };
    http->Post();
}

} // namespace

void TSyncManager::AddProjectContributor(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail,
                                         TStrProc ASuccess, const QString &AMemberEmail)
{
    PostContributor(AOwner, "/coprojectsync/addcontributor", AProjectSyncID, AFail, ASuccess, AMemberEmail);
}

void TSyncManager::RemoveProjectContributor(QObject *AOwner, const QString &AProjectSyncID, TStrProc AFail,
                                            TStrProc ASuccess, const QString &AMemberEmail)
{
    PostContributor(AOwner, "/coprojectsync/removecontributor", AProjectSyncID, AFail, ASuccess, AMemberEmail);
}

void TSyncManager::FreeUserAllLockPages(QObject *AOwner, const QString &AProjectSyncID, TCallBackProc ACallBackProc)
{
    static const char *const route = "/coprojectlock/freeall";
    auto *http = new THTTP(AOwner, {Param("id", AProjectSyncID)}, TURLHelper::Api(QString::fromLatin1(route)));
    http->OnSuccess = [ACallBackProc](const QJsonObject &AReply) {
        if (ACallBackProc)
            ACallBackProc({AReply.value(QLatin1String("code")).toInt(), AReply.value(QLatin1String("message")).toString()});
    };
    http->OnErrorCode = [http, ACallBackProc](const QString &AMessage, int ACode) {
        // Up to zero the client found the failure (no answer, an unreadable one).
        if (ACallBackProc)
            ACallBackProc({ACode > 0 ? ACode : 1, FailureText(http, route, ACode, AMessage)});
    };
    http->Post();
}

void TSyncManager::PublishedProject(QObject *AOwner, TProjectInfo *AProject, TProjectFailProc AFail,
                                    TProjectProc ASuccess)
{
    QPointer<TProjectInfo> project(AProject);
    const bool published = AProject && AProject->IsPublished();
    const char *const route = published ? "/coprojectsync/unpublish" : "/coprojectsync/publish";
    auto *http = new THTTP(AOwner, {Param("id", AProject ? AProject->ID : QString())},
                           TURLHelper::Api(QString::fromLatin1(route)));
    http->OnSuccess = [project, ASuccess](const QJsonObject &AReply) {
        if (!project)
            return;
        project->SetIsPublished(!project->IsPublished());
        project->SetKey(AReply.value(QLatin1String("Key")).toString());
        project->SetShareURL(AReply.value(QLatin1String("ShareURL")).toString());
        project->SetPassword(AReply.value(QLatin1String("Password")).toString());
        project->QRCodeURL = AReply.value(QLatin1String("URL")).toString();
        if (ASuccess)
            ASuccess(project);
    };
    http->OnErrorCode = [http, route, project, AFail](const QString &AMessage, int ACode) {
        if (project && AFail)
            AFail(FailureText(http, route, ACode, AMessage), project);
    };
    http->Post();
}

void TSyncManager::ChangeSharePassword(QObject *AOwner, TProjectInfo *AProject, TStrProc AFail, TProcedure ASuccess,
                                       const QString &NewPwd)
{
    THTTP *http = Call(AOwner, "/coprojectsync/setpassword",
                       {Param("id", AProject ? AProject->ID : QString()), Param("password", NewPwd)}, AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &) {
        if (ASuccess)
            ASuccess();
    };
    http->Post();
}

void TSyncManager::RemoveCloudProject(QObject *AOwner, TProjectInfo *AProject, TStrProc AFail, TProjectProc ASuccess)
{
    QPointer<TProjectInfo> project(AProject);
    THTTP *http = Call(AOwner, "/coprojectsync/remove", {Param("id", AProject ? AProject->ID : QString())}, AFail);
    http->OnSuccess = [project, ASuccess](const QJsonObject &) {
        if (project && ASuccess)
            ASuccess(project);
    };
    http->Post();
}

void TSyncManager::NotifyReview(QObject *AOwner, const QString &AProjectID, TStrProc AFail, TReplyProc ASuccess,
                                const QString &AEmails, const QString &AContent)
{
    THTTP *http = Call(AOwner, "/project/reviewnotify",
                       {Param("id", AProjectID), Param("content", AContent), Param("emails", AEmails)}, AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply);
    };
    http->Post();
}

namespace {

/** The steps of the online-options chain after the icon: the options, then the password. */
void SendConfigAndPassword(QPointer<QObject> AOwner, bool AOwned, std::shared_ptr<TProjectInfo> AProject,
                           THtmlOptions AOption, QString APassword, TStrProc AFail, TProcedure ASuccess)
{
    if (AOwned && !AOwner)
        return;
    THTTP *config = Call(AOwner, "/coprojectsync/config",
                         {Param("ID", AProject->ID), Param("config", AOption.ToJSONString())}, AFail);
    config->OnSuccess = [AOwner, AOwned, AProject, APassword, AFail, ASuccess](const QJsonObject &) {
        if (AOwned && !AOwner)
            return;
        THTTP *password = Call(AOwner, "/coprojectsync/setpassword",
                               {Param("id", AProject->ID), Param("password", APassword)}, AFail);
        password->OnSuccess = [AProject, ASuccess](const QJsonObject &) {
            if (ASuccess)
                ASuccess();
        };
        password->Post();
    };
    config->Post();
}

} // namespace

void TSyncManager::SetHTMLConfig(QObject *AOwner, const QString &AProjectID, TStrProc AFail, TProcedure ASuccess,
                                 const THtmlOptions &AOption, const QString &ASharePassword)
{
    // The chain's record; the last step's procedures hold it until the chain ends.
    auto project = std::make_shared<TProjectInfo>();
    project->ID = AProjectID;
    QPointer<QObject> owner(AOwner);
    const bool owned = AOwner != nullptr;
    if (AOption.BrowserIcon.isEmpty()) {
        // Without a browser icon there is nothing to upload: the options go as they are.
        SendConfigAndPassword(owner, owned, project, AOption, ASharePassword, AFail, ASuccess);
        return;
    }
    auto *upload = new TFileUpload(AOwner);
    // The icon goes to the personal cloud's picture store, whose refusals mean what they
    // mean there.
    upload->RefusalText = [](int ACode, const QString &AServiceText, const QJsonObject &) {
        return CloudSync::IconRefusalText(ACode, AServiceText);
    };
    upload->Upload(
        TURLHelper::Api(QStringLiteral("/upload/image")), {MakeHeaderParam(QStringLiteral("file"), AOption.BrowserIcon)},
        {}, AFail,
        [owner, owned, project, AOption, ASharePassword, AFail, ASuccess](const QJsonObject &AReply) mutable {
            THtmlOptions option = AOption;
            option.LogoURL = AReply.value(QLatin1String("URL")).toString();
            SendConfigAndPassword(owner, owned, project, option, ASharePassword, AFail, ASuccess);
        });
}

void TSyncManager::SubmitHTMLConfigByCurrentProject(const THtmlOptions &AOption, const QString &AProjectID,
                                                    TStrProc AFailt, TProcedure ASuccess, const QString &APassword)
{
    SetHTMLConfig(nullptr, AProjectID, AFailt, ASuccess, AOption, APassword);
}

} // namespace Enterprise
