#include "UZorvUserLibSync.h"

struct TZorvUserLibSync::TOperation
{
};

TZorvUserLibSync::TZorvUserLibSync(TZorvUserLibManager *AManager) : FManager(AManager) {}
TZorvUserLibSync::~TZorvUserLibSync() = default;
void TZorvUserLibSync::CheckSyncInfo(const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::SyncUserLib(const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::DownloadUserLib(const QString &, const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::DownloadPublicLib(const QString &, const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::PublishUserLib(const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::RemovePublishUserLib(const QString &, const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::RemoveUserLib(const QString &, const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::RemovePublicLib(const QString &, const QString &, TUserLibSyncCallBack) {}
void TZorvUserLibSync::GetAllCloudUserLibInfo(QObject *, TUserLibSyncCallBack) {}
void TZorvUserLibSync::GetAllPublicLibInfo(QObject *, TUserLibSyncCallBack) {}
void TZorvUserLibSync::GetShareUserList(QObject *, const QString &, TUserLibSyncCallBack, const QString &) {}
void TZorvUserLibSync::ShareUser(const QString &, const QString &, TUserLibSyncCallBack, const QString &) {}
void TZorvUserLibSync::DeleteShareUser(const QString &, const QString &, TUserLibSyncCallBack, const QString &) {}
QString TZorvUserLibSync::PublicLibThumbFile(const QString &) { return QString(); }
int TZorvUserLibSync::PendingCount() const { return FPending.size(); }
