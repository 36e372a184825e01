#pragma once

// The revisions of a personal cloud project: the revision record, the reply reader and
// the client that fetches the list and downloads one revision into a project file.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace CloudRevisions {

/** One revision of a cloud project as the history shows it. */
struct TCloudProjectInfo {
    /** The number shown: 1 is the oldest revision. */
    int Version = 0;
    /** UTC; invalid when the service sent no readable time. */
    QDateTime SyncTime;
    QString Comments;
    QString DownloadURL;
};

} // namespace CloudRevisions

/** How a revisions request or a revision download ended; Code 0 is success. */
struct TNetCallBackInfo {
    QString ProjectID;
    int Code = 0;
    QString ServerMessage;
};

/** An XML-schema date-time (ISO 8601, optional fraction and zone; no zone reads as UTC)
 *  as a UTC date-time; invalid for any other text. Never raises. */
QDateTime XSDateTimeToUTC(const QString &AText);

/** The revisions of a reply: "code" and "message" into AInfo; with code 0 the
 *  "revisions" array read from its last element to its first, numbered 1, 2, 3 … in that
 *  order (elements that are no object are left out). Never raises. */
QList<CloudRevisions::TCloudProjectInfo> ReadRevisionsReply(const QJsonObject &AReply, TNetCallBackInfo *AInfo);

/** The revisions client. Each request is bound to its owner: gone owner, no answer. */
class TCloudProjectNet
{
public:
    using TListProc =
        std::function<void(const QList<CloudRevisions::TCloudProjectInfo> &, const TNetCallBackInfo &)>;
    using TResultProc = std::function<void(const TNetCallBackInfo &)>;

    void GetProjectInfoList(QObject *AOwner, const QString &AProjectName, TListProc AProc);
    /** Downloads AURL and writes it to AFileName as a whole (a failure leaves no file and
     *  changes none); AProgress takes per cent. Failure: Code 1 with "Failed to download.". */
    void DownloadProject(QObject *AOwner, const QString &AProjectID, std::function<void(int)> AProgress,
                         TResultProc AResult, const QString &AFileName, const QString &AURL);

private:
    QList<CloudRevisions::TCloudProjectInfo> FCloudProjectList;
    TNetCallBackInfo FCallBackInfo;
    QString FDownloadFileName;
};
