#pragma once

#include "UZorvUserLib.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/** What a new library starts with. */
struct TZorvUserLibEntry
{
    QString Name;
    QString Description;
    /** A picture to use as the library thumbnail; empty for the built-in one. */
    QString ThumbPath;
};

/** Every library of the signed-in account and the group index that lists them. */
class TZorvUserLibGroup : public TCommonInterfaced
{
public:
    /** In test mode the account store is the test path; otherwise the store of the signed-in
     *  account's e-mail below @p ALibRoot (GetUserLibsDir() when empty). */
    explicit TZorvUserLibGroup(bool ATestMode = false, const QString &ALibRoot = QString());
    ~TZorvUserLibGroup() override;

    void SetTestPath(const QString &APath);
    /** The account store; empty when nobody is signed in. */
    QString GetPath() const;
    QString GetIndexPath() const;

    bool Load();
    bool BuildAssets() { return Load(); }
    void Clear();

    /** The new library's id, empty on failure. */
    QString Add(const TZorvUserLibEntry &AEntry, const QString &ACloudID = QString());
    TZorvUserLibAsset *CreateLib(const QString &AName, const QString &ADescription);
    bool RemoveLib(TZorvUserLibAsset *ALib, bool ADeleteElement);
    bool EditLibInfo(const QString &AID, const QString &AName, bool AThumbChanged, const QString &ADescription);
    TZorvUserLibAsset *FindLib(const QString &AID) const;
    TZorvUserLibAsset *FindLibByLibID(const QString &ALibID) const;
    bool GetLibShowState(const QString &AID) const;
    bool ShowLib(const QString &AID, bool AShow);
    void Sort();
    bool ReloadLib(const QString &AID);
    bool SetLibModified(const QString &AID);
    bool ExportLib(const QString &AID, const QString &AFileName) const;
    /** Imports a ".zvl" or ".zvb" the user picked (@p APickFile returns empty when cancelled);
     *  @p AToast shows the failure. Null when nothing was imported. */
    TZorvUserLibAsset *ImportLib(const std::function<QString()> &APickFile,
                                 const std::function<void(const QString &)> &AToast);
    /** Imports @p AFileName as a new library; on failure @p AError gets the message to show. */
    TZorvUserLibAsset *ImportLibFile(const QString &AFileName, QString *AError = nullptr);
    QString CompressLib(const QString &AID);

    /** Merges of the cloud client's results: each finds the library by its local id and
     *  answers True when it changed something; a failed one leaves the group index and the
     *  memory as they were. Streams are whole ZIP archives, staged and checked before any
     *  file of the library changes. */
    bool AfterCheckSyncInfo(const QString &AID, TUserLibCloudState AState);
    bool AfterCheckLocalPublicLib(const QString &AID, TUserLibCloudState AState);
    bool AfterCheckDownloadPublicLibComplete(const QString &AID);
    bool AfterDownloadUserLibComplete(const QString &AID, const QByteArray &AStream);
    bool AfterGetShareUsersComplete(const QString &AID, int ACount);
    bool AfterPublishComplete(const QString &AID, const QString &ALibID, const QString &AVersion);
    bool AfterUnpublishUserLibComplete(const QString &AID);
    bool AfterRemovePublicLibComplete(const QString &AID);
    bool AfterGetUserLibSyncInfoComplete(const QString &AID, const QString &AVersion, const QStringList &AToUpload,
                                         const QStringList &AToDelete, const QString &ANewIndex);
    bool AfterUploadUserLibPatchComplete(const QString &AID, const QString &AVersion, const QString &ANewIndex);
    /** Owners are compared with the signed-in account's e-mail. */
    bool AfterGetAllCloudUserLibInfoComplete(const QList<TZorvUserLibSyncInfo> &AList);
    bool AfterGetAllPublicLibInfoComplete(const QList<TZorvPublicLibInfo> &AList);

    static bool IsValidLibFile(const QString &AFileName);
    static bool IsValidOldLibFile(const QString &AFileName);
    static QString GetOldLibType(const QString &AFileName);

    const QList<TZorvUserLibAsset *> &UserLibList() const { return FUserLibList; }
    const QList<TZorvUserLibAsset *> &ShowUserLibList() const { return FShowUserLibList; }
    TUserLibSortType LibSortType() const { return FLibSortType; }
    void SetLibSortType(TUserLibSortType AType) { FLibSortType = AType; }

private:
    bool RegisterPublicLib(const TZorvPublicLibInfo &AInfo, const QString &AID, bool AKeepShow, bool ANeedDownload);
    static bool FindLibElementInFile(const QString &AIndexPath, const QString &AID);
    QList<TZorvUserLibAsset *> FUserLibList;
    QList<TZorvUserLibAsset *> FShowUserLibList;
    TUserLibSortType FLibSortType = TUserLibSortType::stSortByLibTime;
    bool FTestMode;
    QString FTestPath;
    QString FLibRoot;
};

/** Creates a library folder: "thumbs", "images", "thumb.png" (a copy of @p AThumbPath, else the
 *  built-in picture) and an empty library index. */
bool MakeUserLibFolder(const QString &APath, const QString &AID, const QString &AName, const QString &ADescription,
                       const QString &AThumbPath);

/** The name order of the group's lists: insertion before the first name >= it (equal names swap). */
void SortUserLibsByName(QList<TZorvUserLibAsset *> &AList);
