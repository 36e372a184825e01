#pragma once

#include "UZorvUserLibManager.h"

#include <foundation/HalvikHttpUtils.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/** What a library operation of the cloud client ended with. */
struct TUserLibSyncCallBackInfo
{
    /** The library's local id; empty for the two list operations. */
    QString LibGuid;
    /** 0 success, 404 the cloud no longer holds the library, 1 a failure the client found,
     *  anything else the service's own code. */
    qint32 Code = 0;
    /** The reply's "message" or the client's own localised text. */
    QString ServerMessage;
    /** Filled only by the share operations; a copy, so it outlives the operation. */
    QList<TUserLibShareUserInfo> ShareUserList;
};

using TUserLibSyncCallBack = std::function<void(const TUserLibSyncCallBackInfo &AInfo)>;

/** The readers of the "/lib/" replies, kept apart from the transfers so that they can be
 *  checked on their own. A reply that is not one JSON object with "code" is unreadable
 *  and counts as a failed transfer of its request. */
namespace UserLibReply {

/** "code" and "message" of @p AText; false when it is not an object holding "code". */
bool Read(const QByteArray &AText, qint32 &ACode, QString &AMessage, QJsonObject &AObject);
/** The elements of "libs" of "/lib/list" and "/lib/publiclibs"; elements that are not
 *  objects are skipped. */
QList<TZorvUserLibSyncInfo> ReadCloudLibs(const QJsonObject &AReply);
QList<TZorvPublicLibInfo> ReadPublicLibs(const QJsonObject &AReply);
/** "users" of "/lib/sharedusers" and "user" of "/lib/share". */
QList<TUserLibShareUserInfo> ReadShareUsers(const QJsonObject &AReply);
bool ReadShareUser(const QJsonObject &AReply, TUserLibShareUserInfo &AUser);
/** The same lists written back as the service sends them (tests and fuzzing read them again). */
QJsonObject WriteCloudLibs(const QList<TZorvUserLibSyncInfo> &ALibs);
QJsonObject WritePublicLibs(const QList<TZorvPublicLibInfo> &ALibs);
QJsonObject WriteShareUsers(const QList<TUserLibShareUserInfo> &AUsers);
/** A "version" as decimal text. */
QString VersionText(const QJsonValue &AValue);
/** Strings of an array member; members that are not strings are skipped. */
QStringList ReadStringArray(const QJsonObject &AReply, const char *AKey);

} // namespace UserLibReply

/**
 * The client of the service's "/lib/" requests. Every operation returns at once and ends
 * by calling its callback exactly once on the main thread (the list operations not at all
 * when their owner is freed first). Each operation keeps its own library, cloud id and
 * callback, so operations started together each get their own completion; the callers
 * still run library operations one after another under a shade.
 *
 * The manager makes and owns the one client and hands it the account's group.
 */
class TZorvUserLibSync : public TCommonInterfaced
{
public:
    explicit TZorvUserLibSync(TZorvUserLibManager *AManager);
    ~TZorvUserLibSync() override;

    void SetUserLibGroup(TZorvUserLibGroup *AGroup) { FUserlibGroup = AGroup; }
    TZorvUserLibGroup *UserLibGroup() const { return FUserlibGroup; }

    /** The library operations do nothing at all (no request, no callback) when @p ALibGuid
     *  is not in the store. */
    void CheckSyncInfo(const QString &ALibGuid, TUserLibSyncCallBack ACallBack);
    void SyncUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBack);
    void DownloadUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    void DownloadPublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    void PublishUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBack);
    void RemovePublishUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    void RemoveUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    void RemovePublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    /** Bound to @p AOwner: freeing it cancels the request and no callback comes. */
    void GetAllCloudUserLibInfo(QObject *AOwner, TUserLibSyncCallBack ACallBack);
    void GetAllPublicLibInfo(QObject *AOwner, TUserLibSyncCallBack ACallBack);
    void GetShareUserList(QObject *AOwner, const QString &ALibGuid, TUserLibSyncCallBack ACallBack,
                          const QString &ALibID);
    void ShareUser(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack,
                   const QString &AEmail);
    void DeleteShareUser(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack,
                         const QString &AUserID);

    /** The public thumbnail of @p ALibID in @p AThumbDir (the manager's PublicLibThumbDir());
     *  empty when the id is not of [A-Za-z0-9_-]{1,64}, so a hostile id never names a file
     *  elsewhere. */
    static QString PublicLibThumbFile(const QString &ALibID, const QString &AThumbDir = GetPublicLibThumbDir());

    /** Caps of the downloads. */
    static constexpr qint64 MaxArchiveBytes = qint64(256) << 20;
    static constexpr qint64 MaxThumbBytes = qint64(2) << 20;

    /** Operations still waiting for their reply (tests). */
    int PendingCount() const;
    /** Sees every request of this client as it starts (tests, diagnostics). */
    std::function<void(const TBaseRequest &ARequest)> OnRequest;

private:
    struct TOperation;
    using TOperationPtr = std::shared_ptr<TOperation>;

    TOperationPtr Begin(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBack);
    void Finish(const TOperationPtr &AOp, qint32 ACode, const QString &AMessage);
    void Finish(const TOperationPtr &AOp);
    /** Rebuilds the panel now, or flags it while the manager dialog is open. */
    void RebuildOrFlag();
    void BuildLibrary(const QString &ALibGuid = QString());
    void Start(TBaseRequest *ARequest);

    void Post(const TOperationPtr &AOp, const QString &APath, THttpMethod AMethod, const TParamHeaders &AQuery,
              const TParamHeaders &AForm, const QString &AFailText, QObject *AOwner,
              std::function<void(const QJsonObject &)> AOnReply);
    void Upload(const TOperationPtr &AOp, const QString &APath, const QString &AFileName, const TParamHeaders &AForm,
                const QString &AFailText, std::function<void(const QJsonObject &)> AOnReply);
    void Download(const TOperationPtr &AOp, const QString &AURL, const QString &AFailText,
                  std::function<void(const QByteArray &)> AOnData);

    void RequestCheck(const TOperationPtr &AOp);
    void RequestSync(const TOperationPtr &AOp);
    void RequestPatch(const TOperationPtr &AOp);
    void RequestUpload(const TOperationPtr &AOp, const QString &AZipFile);
    void RequestDownload(const TOperationPtr &AOp, const QString &AFailText);
    void RequestRemove(const TOperationPtr &AOp, bool AUnpublish);
    void RequestAddPublicLib(const TOperationPtr &AOp);
    void RequestRemovePublicLib(const TOperationPtr &AOp);
    void DownloadLibPatch(const TOperationPtr &AOp, const QString &AURL);
    void DownloadLibArchive(const TOperationPtr &AOp, const QString &AURL, const QString &AFailText);
    void DownloadPublicLibThumb(const TZorvPublicLibInfo &AInfo);
    void ApplyCloudDeleted(const TOperationPtr &AOp, bool ADispatch);

    TZorvUserLibManager *FManager;
    TZorvUserLibGroup *FUserlibGroup = nullptr;
    QList<TOperationPtr> FPending;
};
