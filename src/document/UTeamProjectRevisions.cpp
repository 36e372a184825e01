#include "UTeamProjectRevisions.h"

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

QList<TProjectHistoryVersionInfo> TWebTeamRevisionService::ParseRevisions(const QJsonArray &Data)
{
    QList<TProjectHistoryVersionInfo> list;
    for (const QJsonValue &v : Data) {
        const QJsonObject o = v.toObject();
        TProjectHistoryVersionInfo info;
        info.Owner = o.value(QStringLiteral("owner")).toString();
        info.SyncTime = QDateTime::fromString(o.value(QStringLiteral("syncTime")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        info.Comments = o.value(QStringLiteral("comments")).toString();
        info.DownloadURL = o.value(QStringLiteral("downloadURL")).toString();
        list.append(info);
    }
    return list;
}

void TWebTeamRevisionService::GetProjectHistoryVersion(
    const QString &ProjectID, QObject *Owner, std::function<void(const QList<TProjectHistoryVersionInfo> &)> OnSuccess,
    std::function<void(const QString &)> OnFail)
{
    auto *http = new THTTP(Owner, {MakeHeaderParam(QStringLiteral("ID"), ProjectID)}, TURLHelper::TeamURL.ProjectRevisions);
    http->OnSuccess = [OnSuccess](const QJsonObject &Reply) {
        if (OnSuccess)
            OnSuccess(ParseRevisions(Reply.value(QStringLiteral("data")).toArray()));
    };
    http->OnFail = OnFail;
    http->Post();
}

void TWebTeamRevisionService::DownloadHistoryVersion(const QString &URL, const QString &FilePath, QObject *Owner,
                                                     std::function<void(int)> OnProgress,
                                                     std::function<void(const QString &)> OnFail,
                                                     std::function<void(const QString &)> OnSuccess)
{
    // The address comes from the server: only web addresses are followed.
    const QString scheme = QUrl(URL).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        if (OnFail)
            OnFail(HttpMessage("msgRequestFileDownloadError", "File download failed"));
        return;
    }
    (new TFileDownload(Owner))->Download(URL, FilePath, OnProgress, OnFail, OnSuccess);
}

void TWebTeamRevisionService::FreeUserAllLockPages(const QString &ProjectID, QObject *Owner,
                                                   std::function<void(int, const QString &)> OnDone)
{
    auto *http = new THTTP(Owner, {MakeHeaderParam(QStringLiteral("ID"), ProjectID)},
                           TURLHelper::Api(QStringLiteral("/coprojectlock/freeall")));
    http->OnSuccess = [OnDone](const QJsonObject &) {
        if (OnDone)
            OnDone(0, QString());
    };
    http->OnErrorCode = [OnDone](const QString &Message, int Code) {
        if (OnDone)
            OnDone(Code, Message);
    };
    http->Post();
}
