#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/** One revision of a team project as the team server keeps it. */
struct TProjectHistoryVersionInfo {
    int Version = 0;
    QString Owner;
    QDateTime SyncTime;
    QString Comments;
    QString DownloadURL;
};

/** The team server's calls the revisions window makes. The team sync manager provides
 *  them in the program; TWebTeamRevisionService speaks to the web service directly. */
class ITeamRevisionService
{
public:
    virtual ~ITeamRevisionService() = default;
    virtual void GetProjectHistoryVersion(const QString &ProjectID, QObject *Owner,
                                          std::function<void(const QList<TProjectHistoryVersionInfo> &)> OnSuccess,
                                          std::function<void(const QString &)> OnFail) = 0;
    virtual void DownloadHistoryVersion(const QString &URL, const QString &FilePath, QObject *Owner,
                                        std::function<void(int)> OnProgress, std::function<void(const QString &)> OnFail,
                                        std::function<void(const QString &)> OnSuccess) = 0;
    /** Code 0 with an empty message on success; the server's code and message otherwise. */
    virtual void FreeUserAllLockPages(const QString &ProjectID, QObject *Owner,
                                      std::function<void(int Code, const QString &Message)> OnDone) = 0;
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

/** The calls above on the web service's endpoints. */
class TWebTeamRevisionService : public ITeamRevisionService
{
public:
    void GetProjectHistoryVersion(const QString &ProjectID, QObject *Owner,
                                  std::function<void(const QList<TProjectHistoryVersionInfo> &)> OnSuccess,
                                  std::function<void(const QString &)> OnFail) override;
    void DownloadHistoryVersion(const QString &URL, const QString &FilePath, QObject *Owner,
                                std::function<void(int)> OnProgress, std::function<void(const QString &)> OnFail,
                                std::function<void(const QString &)> OnSuccess) override;
    void FreeUserAllLockPages(const QString &ProjectID, QObject *Owner,
                              std::function<void(int Code, const QString &Message)> OnDone) override;

    /** Revisions from the "data" array of a reply, in the order received. */
    static QList<TProjectHistoryVersionInfo> ParseRevisions(const QJsonArray &Data);
};
