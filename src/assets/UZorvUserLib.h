#pragma once

#include <editor/UUserLibTransfer.h>
#include <foundation/ComSearchInterface.h>
#include <foundation/HalvikTypes.h>

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TZorvUserLibAsset;
class TZorvUserLibComAsset;
class TZorvUserLibGroup;

enum class TUserLibSortType { stSortByLibName, stSortByLibTime };

/** One component of a library as its index lists it. */
struct TZorvComponentInfo
{
    QString ID;
    QString Name;
    bool IsDeleted = false;
    QDateTime CreateTime;
};

/** A library's attributes as the group index holds them (texts decoded). */
struct TZorvUserLibInfo
{
    QString ID;
    QString Name;
    QString Description;
    QString LibID;
    QString Version;
    QString OwnerID;
    QString OwnerName;
    QString OwnerEmail;
    bool IsShared = false;
    int ShareCount = 0;
    bool IsMotified = false;
    bool IsShow = false;
    bool IsDeleted = false;
    bool IsNeedDownlaod = false;
    bool IsCloudDeleted = false;
    bool IsPublicLib = false;
    bool IsAddPublicLib = false;
    QString PreviewURL;
    bool IsThumbMotified = false;
};

/** One library of the account's cloud list ("/lib/list"); name and description URL-encoded
 *  as the service sends them. */
struct TZorvUserLibSyncInfo
{
    QString LibID;
    QString Name;
    QString Description;
    QString Version;
    QString OwnerEmail;
    int SharedCount = 0;
    bool isPublic = false;
};

/** One library of the public catalogue ("/lib/publiclibs"); name and description URL-encoded
 *  as sent, the owner name plain. */
struct TZorvPublicLibInfo
{
    QString LibID;
    QString Name;
    QString Description;
    QString Version;
    int ShareCount = 0;
    QString ThumbURL;
    QString OwnerID;
    QString OwnerEmail;
    QString OwnerName;
    bool IsAdd = false;
    QString PreviewURL;
};

/** Whether the cloud still holds a library. */
enum class TUserLibCloudState { csNomarl, csDelete };

/** A library component as the search box sees it: its name, and in Chinese its pinyin too. */
class TSearchEntry : public ISearchData
{
public:
    explicit TSearchEntry(TZorvUserLibComAsset *ACom);
    QString GetMatchContent() const override;
    QString GetDisplayName() const override;
    QString GetKey() const override { return QString(); }
    QImage GetBitmap() const override;
    const QString &GetLowerMatchContent() const override;
    TZorvUserLibComAsset *GetCom() const { return FCom; }

private:
    TZorvUserLibComAsset *FCom;
    mutable QString FName;
    mutable int FLocale = -1;
    mutable QString FLower;
    mutable bool FMatchMade = false;
};

/** One component of a library: its file, thumbnail and search entry. */
class TZorvUserLibComAsset : public TCommonInterfaced
{
public:
    explicit TZorvUserLibComAsset(TZorvUserLibAsset *ALib);
    ~TZorvUserLibComAsset() override;

    /** Takes @p AID; false (and its thumbnail deleted) when the component file is missing. */
    bool Load(const QString &AID);
    bool CheckAsset() const;
    void Clear();

    TZorvComponentInfo &Info() { return FInfo; }
    const TZorvComponentInfo &Info() const { return FInfo; }
    QString LibID() const { return FLibID; }
    TSearchEntry *SearchEntry() const { return FSearchEntry.get(); }
    TZorvUserLibAsset *Lib() const { return FLib; }
    /** Null when there is none or it could not be read. */
    const QImage &Thumb() const { return FThumb; }

    /** The component file's path and its thumbnail's path. */
    QString GetFileName() const;
    QString GetThumbFileName() const;

    /** The component's XML for a page, its pictures copied to the temporary folder.
     *  Raises EHalvikError ("Library "%s" has been deleted.") when the file is gone. */
    QString Data() const;

private:
    TZorvComponentInfo FInfo;
    QString FLibID;
    std::unique_ptr<TSearchEntry> FSearchEntry;
    TZorvUserLibAsset *FLib;
    QImage FThumb;
};

/** What is asked of the user while pictures are imported (the shell supplies it). */
struct TImportPicturesUI
{
    /** The picked files; empty when cancelled. */
    std::function<QStringList()> PickFiles;
    std::function<void(const QString &ATitle, const QString &ADetail)> ShowProgress;
    std::function<void()> CloseProgress;
    std::function<void(const QString &AText)> Alert;
    std::function<void(const QString &AText)> Toast;
    /** Rebuilds the panel on this library after at least one picture came in. */
    std::function<void()> Rebuild;
};

/** One library of the account: its folder, index and components. */
class TZorvUserLibAsset : public TCommonInterfaced, public IZorvUserLibAsset
{
public:
    /** An empty id makes a new GUID; the attributes are read from the group index. */
    TZorvUserLibAsset(const QString &AID, TZorvUserLibGroup *AGroup);
    ~TZorvUserLibAsset() override;

    bool Load();
    bool ReLoad();
    void Clear();
    /** Re-reads the attributes from the group index. */
    void ReadInfo();

    bool CheckUserLib() const;
    bool CheckPermission() const;

    /** Adds a component made in the editor; raises EHalvikError (or EFileNotFoundError for a picture
     *  that is gone or not allowed). Returns the new component, null when the library folder is gone. */
    TZorvUserLibComAsset *AddCom(const TZorvUserLibComAssetEntry &AEntry);
    void Add(const TZorvUserLibComAssetEntry &AEntry) override { AddCom(AEntry); }
    bool Remove(TZorvUserLibComAsset *ACom);
    bool Rename(TZorvUserLibComAsset *ACom, const QString &ANewName);
    bool EditInfo(const QString &AName, const QString &ADescription);
    TZorvUserLibComAsset *FindComAsset(const QString &AID) const;
    int GetAvailableComCount() const;
    void Sort(TUserLibSortType ASortType);
    bool ShowLib(bool AShow);
    bool CompressLib(const QString &AFileName) const;
    bool DeleteLib();
    /** Imports picked pictures one by one through @p AImportOne (at most 100 at a time, never
     *  beyond 500 components); @p AImportOne gives whether it took its file. The number taken. */
    int ImportPictures(const std::function<bool(const QString &AFileName)> &AImportOne, const TImportPicturesUI &AUI);

    /** The library's part of a sync answer: deletes, builds the upload patch, writes the
     *  new index. Checks everything first, so a refused answer changes nothing. */
    bool AfterGetUserLibSyncInfoComplete(const QString &ANewIndex, const QStringList &AToDelete,
                                         const QStringList &AToUpload);
    bool AfterUploadUserLibPatchComplete(const QString &ANewIndex);
    /** Merges a download patch (a union by component id; "thumb.png" is skipped) and reloads. */
    bool AfterDownloadUserLibPatch(const QByteArray &AStream);
    /** Builds "upload.zip" for @p AToUpload (and the thumbnail when changed); deletes an old one. */
    void BuildUploadPatch(const QStringList &AToUpload);

    QString GetPath() const;
    QString GetIndexPath() const;
    QString GetThumbFile() const;
    QString ThumbFile() const { return GetThumbFile(); }
    QString GetUploadPatchPath() const;
    QString GetThumbsPath() const;
    QString GetImagesPath() const;

    const QList<TZorvUserLibComAsset *> &AssetList() const { return FAssetList; }
    bool IsLoad() const { return FIsLoad; }
    TZorvUserLibGroup *Group() const { return FGroup; }
    TZorvUserLibInfo &Info() { return FInfo; }
    const TZorvUserLibInfo &Info() const { return FInfo; }

    static constexpr int MaxComCount = 500;
    static constexpr int MaxImportPictures = 100;

private:
    QList<TZorvUserLibComAsset *> FAssetList;
    bool FIsLoad = false;
    TZorvUserLibGroup *FGroup;
    TZorvUserLibInfo FInfo;
};

/** A name that can only be a file directly in its folder (ids from a store are checked by it). */
bool IsSafeStoreName(const QString &AName);
/** The file of component @p AComID in the library folder @p ALibPath; empty when they name none. */
QString UserLibComFile(const QString &ALibPath, const QString &AComID);
/** The library picture a "URL" text names: only "images\\<name>" (or "/") inside the library's
 *  "images" folder; empty for any other text. */
QString LibraryImageFile(const QString &ALibPath, const QString &AText);

/** The insertion order of the store's sorts, exposed for tests. */
void SortUserLibComs(QList<TZorvUserLibComAsset *> &AList, TUserLibSortType ASortType);
