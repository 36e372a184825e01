#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

/** One contributor of a team project. */
struct TEnterpriseMemberInfo
{
    QString FEmail;
    QString FName;
    qint64 FID = 0;
    QString FRole;

    /** Takes "id", "email", "name" and "role" from a service reply, each only
     *  when present; the other fields keep their values. */
    void CreateFrom(const QJsonObject &AObject)
    {
        if (AObject.contains(QLatin1String("id")))
            FID = AObject.value(QLatin1String("id")).toInteger();
        if (AObject.contains(QLatin1String("email")))
            FEmail = AObject.value(QLatin1String("email")).toString();
        if (AObject.contains(QLatin1String("name")))
            FName = AObject.value(QLatin1String("name")).toString();
        if (AObject.contains(QLatin1String("role")))
            FRole = AObject.value(QLatin1String("role")).toString();
    }
};

/** The outcome of a team-server request as passed to its callback (0: success). */
struct TEnterpriseCallBackInfo
{
    int Code = 0;
    QString ServerMessage;
    /** The service refused because the signed-in account is not a member of the project
     *  (any more): the project can no longer be synced from here. */
    bool NotMember = false;
    /** The service gave no answer at all (no connection, the service stopped, no reply in
     *  time), as opposed to an answer that could not be read. */
    bool NoAnswer = false;
};

/** Page IDs added, updated and removed on one side of a sync. */
struct TSyncInfo
{
    QStringList AddPages;
    QStringList UpdatePages;
    QStringList RemovePages;
    bool IsEmpty() const { return AddPages.isEmpty() && UpdatePages.isEmpty() && RemovePages.isEmpty(); }
};

struct TSyncConflictPagesInfo
{
    TSyncInfo LocalInfo;
    TSyncInfo RemoteInfo;
};

struct TSyncConflictInfo
{
    TSyncConflictPagesInfo MinSyncInfo;
    TSyncConflictPagesInfo TheirsSyncInfo;
    QStringList ServerMessage;
};

/** The team server's answer to a sync check. */
struct TSyncCheckInfo
{
    int BaseVersion = 0;
    QStringList Meta;
    QString ShareURL;
    TSyncConflictInfo PageConflictInfo;
    TSyncInfo PageLocalInfo;
    TSyncInfo PageRemoteInfo;
    TSyncConflictInfo MasterConflictInfo;
    TSyncInfo MasterLocalInfo;
    TSyncInfo MasterRemoteInfo;

    bool IsNeedUploadData() const { return !PageRemoteInfo.IsEmpty(); }
    bool PageHasConflict() const { return !PageConflictInfo.ServerMessage.isEmpty(); }
    bool MasterHasConflict() const { return !MasterConflictInfo.ServerMessage.isEmpty(); }
};

enum TEnterpriseSyncState { ssPush, ssCheck, ssSync };
enum TEnterpriseProjectSyncState { psNone, psNeedSync };
enum TEnterpriseProjectSyncOperation { psoNone, psoSync };
enum TSyncProjectAction { paPublished, paPassword, paCopyURL, paCheck, paDownload, paHistory, paRemove, paReview, paTeam };
