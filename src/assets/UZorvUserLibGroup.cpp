/*
 * Keeps the libraries of an account in step in three places: the group's index.xml, a folder per
 * library beside it, and the asset objects in memory. Load builds the objects from the index;
 * later changes usually go into the index first, through EditLibElement, and then into Info().
 * FUserLibList owns the objects, while FShowUserLibList only points at the visible ones among
 * them. Results from the cloud arrive in the After... methods, which look a library up by its
 * local id or its cloud id. Imports and downloads build a folder under a temporary name and rename
 * it into place once it is whole.
 */
#include "UZorvUserLibGroup.h"

#include "UUserAssetsCompatible.h"
#include "UUserLibStore.h"

#include <document/UZorvAccountAccess.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/USysUtils.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <pugixml.hpp>

using namespace UserLibStore;

namespace {

// toStdString gives UTF-8, which pugixml expects for its char strings, so names outside ASCII come
// back intact through QString::fromUtf8.
std::string GroupUtf8(const QString &AText)
{
    return AText.toStdString();
}

// Matches the local "id", not the cloud's "libid". The node found is only a handle into ADoc and
// must not outlive it; a null node means that no element has this id.
pugi::xml_node FindLibElement(pugi::xml_document &ADoc, const QString &AID)
{
    const std::string id = GroupUtf8(AID);
    for (pugi::xml_node lib : ADoc.document_element().children("lib"))
        if (id == lib.attribute("id").value())
            return lib;
    return pugi::xml_node();
}

/** Reads the group index, lets @p AEdit change the library's element (a null node when the
 *  index no longer holds it) and writes the index back; false when either file step fails. */
template <typename TEdit> bool EditLibElement(const QString &AIndexPath, const QString &AID, TEdit &&AEdit)
{
    // Each call parses the whole index and writes it back, so no node may be kept once AEdit has
    // returned. True means that the file was written, not that the library was found: with a null
    // node the callers' lambdas do nothing and the index is saved with the same content.
    pugi::xml_document doc;
    if (!LoadXml(doc, AIndexPath))
        return false;
    AEdit(FindLibElement(doc, AID));
    return SaveXml(doc, AIndexPath);
}

// Changes the attribute in place or appends it when the element lacks it, so an element written
// before an attribute existed gains it on its first change and no name is added twice.
void SetAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    // The temporary std::string lives to the end of this statement, which is enough because
    // pugixml copies the value into the document.
    a = GroupUtf8(AValue).c_str();
}

void SetBoolAttr(pugi::xml_node ANode, const char *AName, bool AValue)
{
    SetAttr(ANode, AName, BoolToText(AValue));
}

/** A library of the signed-in user. */
void AppendNewLib(pugi::xml_document &ADoc, const QString &AID, const QString &AName, const QString &ADescription)
{
    const TZorvAccountUser user = CurrentAccountUser();
    AppendLibElement(ADoc.document_element(), AID, AName, ADescription, user.ID, user.Email, user.NickName);
}

} // namespace

/** The fixed part of a new library folder: sub-folders, thumbnail and an empty library index. */
bool MakeUserLibFolder(const QString &APath, const QString &AID, const QString &AName, const QString &ADescription,
                       const QString &AThumbPath)
{
    if (!QDir().mkpath(APath + QStringLiteral("/thumbs")) || !QDir().mkpath(APath + QStringLiteral("/images")))
        return false;
    const QString thumb = APath + QStringLiteral("/thumb.png");
    // QFile::copy refuses to overwrite, so an old thumbnail has to go first. When no picture is
    // given or the copy fails, the default PNG is written instead; a failure to write it does not
    // fail the folder.
    QFile::remove(thumb);
    bool thumbDone = false;
    if (!AThumbPath.isEmpty())
        thumbDone = QFile::copy(AThumbPath, thumb);
    if (!thumbDone) {
        QFile f(thumb);
        if (f.open(QIODevice::WriteOnly))
            f.write(DefaultLibThumbPng());
    }
    pugi::xml_document index;
    pugi::xml_node root = index.append_child("lib");
    root.append_attribute("id") = GroupUtf8(AID).c_str();
    root.append_attribute("name") = GroupUtf8(URLEncodeSafe(AName)).c_str();
    root.append_attribute("description") = GroupUtf8(URLEncodeSafe(ADescription)).c_str();
    root.append_attribute("version") = "1";
    return SaveXml(index, APath + QStringLiteral("/index.xml"));
}

// Insertion sort in place, by code unit and not by locale, so capitals come before small letters:
// "B", "a", "C" becomes "B", "C", "a". Since >= is used, a later library with an equal name is put
// in front of the earlier one, so two libraries of the same name change places at each sort.
void SortUserLibsByName(QList<TZorvUserLibAsset *> &AList)
{
    for (int i = 1; i < AList.size(); ++i) {
        const QString &name = AList[i]->Info().Name;
        for (int j = 0; j < i; ++j) {
            if (QString::compare(AList[j]->Info().Name, name, Qt::CaseSensitive) >= 0) {
                AList.move(i, j);
                break;
            }
        }
    }
}

// Only prepares the store folder. The library lists are filled by Load, or one at a time by Add
// and ImportLibFile.
TZorvUserLibGroup::TZorvUserLibGroup(bool ATestMode, const QString &ALibRoot) : FTestMode(ATestMode), FLibRoot(ALibRoot)
{
    const QString path = GetPath();
    if (!path.isEmpty())
        EnsureAccountStore(path);
}

TZorvUserLibGroup::~TZorvUserLibGroup()
{
    Clear();
}

// Just remembers the folder; the store in it is set up and read by the next Load. It has an effect
// only in test mode, because GetPath ignores it otherwise.
void TZorvUserLibGroup::SetTestPath(const QString &APath)
{
    FTestPath = APath;
}

// Worked out afresh at each call from the signed-in user, so the paths change with the account at
// once, while the lists keep the libraries already loaded until Load or Clear runs.
QString TZorvUserLibGroup::GetPath() const
{
    if (FTestMode)
        return FTestPath;
    return AccountStorePath(CurrentAccountUser().Email, FLibRoot);
}

// An empty store path gives an empty index path, not "/index.xml" at the root of the file system.
QString TZorvUserLibGroup::GetIndexPath() const
{
    const QString path = GetPath();
    return path.isEmpty() ? QString() : path + QStringLiteral("/index.xml");
}

// The visible list is emptied first because its pointers are borrowed from FUserLibList, whose
// objects are deleted next. Pointers to libraries held elsewhere dangle after this call.
void TZorvUserLibGroup::Clear()
{
    FShowUserLibList.clear();
    qDeleteAll(FUserLibList);
    FUserLibList.clear();
}

// Replaces all library objects, so callers must look up again whatever they held. It returns true
// on each path: without a store, or with an index that does not parse, the group is simply empty.
bool TZorvUserLibGroup::Load()
{
    Clear();
    const QString path = GetPath();
    if (path.isEmpty())
        return true;
    EnsureAccountStore(path);
    pugi::xml_document doc;
    if (!LoadXml(doc, GetIndexPath())) {
        // KeepBrokenGroupIndex is called while the log text is being put together, so taking out
        // the log line would take out that step too.
        WriteLog(QStringLiteral("The user library index of %1 does not parse; it is kept as %2.")
                     .arg(path, KeepBrokenGroupIndex(GetIndexPath())));
        return true;
    }
    for (pugi::xml_node el : doc.document_element().children("lib")) {
        const QString id = QString::fromUtf8(el.attribute("id").value());
        if (id.isEmpty())
            continue; // an empty id would stand for a new library
        TZorvUserLibAsset *lib = nullptr;
        // One library that throws must not stop the rest from loading. If the constructor itself
        // throws, lib is still null and the delete below does nothing; if Load throws, the
        // half-loaded object is deleted before it reaches either list.
        try {
            lib = new TZorvUserLibAsset(id, this);
            if (lib->Info().IsDeleted || !lib->CheckUserLib()) {
                delete lib;
                continue;
            }
            // A hidden library gets its attributes only; its components are loaded when ShowLib
            // first makes it visible.
            if (lib->Info().IsShow)
                lib->Load();
        } catch (...) {
            delete lib;
            continue;
        }
        if (lib->Info().IsShow)
            FShowUserLibList.append(lib);
        FUserLibList.append(lib);
    }
    SortUserLibsByName(FShowUserLibList);
    SortUserLibsByName(FUserLibList);
    return true;
}

// Creates a library, or with a cloud id takes up the element that already carries it, and returns
// the local id, empty on failure. For a new library the element is saved before the asset object
// is made, because the object reads its attributes from the group index. The library joins the
// visible list whatever its "show" attribute says, so callers that want it hidden must take it out
// again.
QString TZorvUserLibGroup::Add(const TZorvUserLibEntry &AEntry, const QString &ACloudID)
{
    const QString indexPath = GetIndexPath();
    if (indexPath.isEmpty() || !QFileInfo(indexPath).isFile())
        return QString();
    pugi::xml_document doc;
    if (!LoadXml(doc, indexPath))
        return QString();
    QString id = NewGuidString();
    bool reused = false;
    if (!ACloudID.isEmpty()) {
        // The search goes through the file and not through FUserLibList, so it also finds elements
        // that Load skipped, such as deleted libraries. The first element with this cloud id wins.
        const std::string cloud = GroupUtf8(ACloudID);
        for (pugi::xml_node lib : doc.document_element().children("lib"))
            if (cloud == lib.attribute("libid").value()) {
                id = QString::fromUtf8(lib.attribute("id").value());
                reused = true;
                break;
            }
    }
    // A reused id comes from the index file and is about to become part of a folder path, so it
    // must be a plain name that cannot lead out of the store.
    if (!IsSafeStoreName(id))
        return QString();
    if (!reused) {
        AppendNewLib(doc, id, AEntry.Name, AEntry.Description);
        if (!SaveXml(doc, indexPath))
            return QString();
    }
    // A reused element keeps the library it already has: a fresh index would unlist its components.
    const QString folder = GetPath() + QLatin1Char('/') + id;
    const bool keep = reused && QFileInfo(folder + QStringLiteral("/index.xml")).isFile();
    if (!keep && !MakeUserLibFolder(folder, id, AEntry.Name, AEntry.Description, AEntry.ThumbPath))
        return QString();
    // When an object for this id exists, it is refreshed in place. A second object would put the
    // same folder into the lists twice, and pointers held by others would stay on the old one.
    if (TZorvUserLibAsset *old = FindLib(id)) {
        old->ReLoad();
        return id;
    }
    auto *lib = new TZorvUserLibAsset(id, this);
    lib->Load();
    FUserLibList.append(lib);
    FShowUserLibList.append(lib);
    SortUserLibsByName(FShowUserLibList);
    SortUserLibsByName(FUserLibList);
    return id;
}

TZorvUserLibAsset *TZorvUserLibGroup::CreateLib(const QString &AName, const QString &ADescription)
{
    const QString id = Add(TZorvUserLibEntry{AName, ADescription, QString()});
    return id.isEmpty() ? nullptr : FindLib(id);
}

// Removes a library in one of two ways. One that is not public, or any library with
// ADeleteElement, loses its object, so ALib must not be used after a true result. A public library
// without ADeleteElement keeps its object and its element, hidden and marked for download, so that
// it can be fetched again.
bool TZorvUserLibGroup::RemoveLib(TZorvUserLibAsset *ALib, bool ADeleteElement)
{
    if (!ALib || !ALib->DeleteLib())
        return false;
    const bool isPublic = ALib->Info().IsPublicLib;
    const bool saved = EditLibElement(GetIndexPath(), ALib->Info().ID, [&](pugi::xml_node el) {
        if (!el)
            return;
        // Without ADeleteElement the element stays in the index. For a library that is not public
        // it is marked "isdeleted", which makes the next Load pass over it.
        if (ADeleteElement) {
            XmlRemoveNode(el);
            return;
        }
        SetBoolAttr(el, "show", false);
        SetBoolAttr(el, "isneeddownload", true);
        if (isPublic) {
            SetBoolAttr(el, "isaddpubliclib", false);
            SetBoolAttr(el, "ismotified", true);
        } else {
            SetBoolAttr(el, "isdeleted", true);
        }
    });
    if (!saved)
        return false;
    if (!ALib->Info().IsPublicLib || ADeleteElement) {
        FShowUserLibList.removeAll(ALib);
        FUserLibList.removeAll(ALib);
        delete ALib;
    } else {
        // The object survives here, so its components are dropped and its attributes are read back
        // from the element just written.
        ALib->Clear();
        ALib->ReadInfo();
        FShowUserLibList.removeAll(ALib);
    }
    return true;
}

// Changes the texts in the library itself through EditInfo and then in the group index. The index
// holds name and description URL-encoded, while Info() holds them plain.
bool TZorvUserLibGroup::EditLibInfo(const QString &AID, const QString &AName, bool AThumbChanged,
                                    const QString &ADescription)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib)
        return false;
    lib->EditInfo(AName, ADescription);
    const bool saved = EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
        if (!el)
            return;
        SetAttr(el, "name", URLEncodeSafe(AName));
        SetAttr(el, "description", URLEncodeSafe(ADescription));
        SetBoolAttr(el, "ismotified", true);
        if (AThumbChanged)
            SetBoolAttr(el, "isthumbmotified", true);
    });
    if (!saved)
        return false;
    lib->Info().Name = AName;
    lib->Info().Description = ADescription;
    lib->Info().IsMotified = true;
    if (AThumbChanged)
        lib->Info().IsThumbMotified = true;
    return true;
}

TZorvUserLibAsset *TZorvUserLibGroup::FindLib(const QString &AID) const
{
    for (TZorvUserLibAsset *lib : FUserLibList)
        if (lib->Info().ID == AID)
            return lib;
    return nullptr;
}

// Libraries without a cloud id have an empty LibID, so an empty ALibID would match the first of
// those. Callers have to rule out the empty id themselves.
TZorvUserLibAsset *TZorvUserLibGroup::FindLibByLibID(const QString &ALibID) const
{
    for (TZorvUserLibAsset *lib : FUserLibList)
        if (lib->Info().LibID == ALibID)
            return lib;
    return nullptr;
}

bool TZorvUserLibGroup::GetLibShowState(const QString &AID) const
{
    const TZorvUserLibAsset *lib = FindLib(AID);
    return lib && lib->Info().IsShow;
}

// Writes the "show" attribute first and touches the visible list only when that worked. Hiding
// keeps the object and its loaded components, so showing the library again is cheap.
bool TZorvUserLibGroup::ShowLib(const QString &AID, bool AShow)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !QFileInfo(GetIndexPath()).isFile())
        return false;
    if (!EditLibElement(GetIndexPath(), AID, [AShow](pugi::xml_node el) {
            if (el)
                SetBoolAttr(el, "show", AShow);
        }))
        return false;
    lib->Info().IsShow = AShow;
    if (AShow) {
        if (!FShowUserLibList.contains(lib)) {
            // Load leaves the components of hidden libraries unread, so they are read the first
            // time the library is shown.
            if (!lib->IsLoad())
                lib->ReLoad();
            FShowUserLibList.append(lib);
            SortUserLibsByName(FShowUserLibList);
        }
    } else {
        FShowUserLibList.removeAll(lib);
    }
    return true;
}

void TZorvUserLibGroup::Sort()
{
    SortUserLibsByName(FShowUserLibList);
    SortUserLibsByName(FUserLibList);
}

bool TZorvUserLibGroup::ReloadLib(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    return lib && lib->ReLoad();
}

bool TZorvUserLibGroup::SetLibModified(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib)
        return false;
    if (!EditLibElement(GetIndexPath(), AID, [](pugi::xml_node el) {
            if (el)
                SetBoolAttr(el, "ismotified", true);
        }))
        return false;
    lib->Info().IsMotified = true;
    return true;
}

// Zips the library's folder as it stands. When zipping throws, whatever is at AFileName is
// removed, so no half-written archive stays behind.
bool TZorvUserLibGroup::ExportLib(const QString &AID, const QString &AFileName) const
{
    const TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || lib->GetPath().isEmpty())
        return false;
    try {
        TZipFileEx::ZipDirectoryContents(AFileName, lib->GetPath());
        return true;
    } catch (...) {
        QFile::remove(AFileName);
        return false;
    }
}

// Cancelling the picker, or picking something that is not a file, ends quietly with null; only a
// failed import of a real file reaches AToast.
TZorvUserLibAsset *TZorvUserLibGroup::ImportLib(const std::function<QString()> &APickFile,
                                                const std::function<void(const QString &)> &AToast)
{
    const QString file = APickFile ? APickFile() : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    QString error;
    TZorvUserLibAsset *lib = ImportLibFile(file, &error);
    if (!lib && !error.isEmpty() && AToast)
        AToast(error);
    return lib;
}

// Takes a ".zvl" file or one of the older formats and always gives the library a new id, so
// importing the same file twice makes two libraries. On failure it returns null and, if AError is
// given, a message.
TZorvUserLibAsset *TZorvUserLibGroup::ImportLibFile(const QString &AFileName, QString *AError)
{
    auto fail = [&](TZorvMessageID AID) -> TZorvUserLibAsset * {
        if (AError)
            *AError = MessageTable[AID];
        return nullptr;
    };
    const QFileInfo info(AFileName);
    // The comparison is case-sensitive: "Parts.zvl" counts as the current format, while
    // "Parts.ZVL" and a file without a suffix must be recognised by GetOldLibType or are refused.
    const bool current = info.suffix().isEmpty() ? false : (QLatin1Char('.') + info.suffix()) == QLatin1String(".zvl");
    const QString oldType = current ? QString() : GetOldLibType(AFileName);
    if (current ? !IsValidLibFile(AFileName) : oldType.isEmpty())
        return fail(msgUserLibImportLibFailedHint);
    const QString store = GetPath();
    const QString indexPath = GetIndexPath();
    if (store.isEmpty() || !QFileInfo(indexPath).isFile())
        return fail(msgImportFail);

    // The archive is checked and unpacked beside the libraries first; the group index learns of
    // it only once the folder is complete, so a refused import leaves the store as it was.
    const QString id = NewGuidString();
    const QString staging = store + QStringLiteral("/.import-") + id;
    const QString target = store + QLatin1Char('/') + id;
    // Only the last suffix is cut off, so "my.parts.zvl" becomes a library named "my.parts".
    const QString name = info.completeBaseName();
    try {
        TZipFileEx zip;
        zip.Open(AFileName, zmRead);
        // Nothing has been unpacked yet, so this can return directly without the clean-up done in
        // the catch block.
        if (!CheckArchiveSize(zip))
            return fail(msgUserLibImportLibFailedHint);
        // The folder is made before unpacking so that an archive without a thumbnail or without
        // the sub-folders still ends up with both.
        if (!MakeUserLibFolder(staging, id, name, QString(), QString()))
            throw EHalvikError(QStringLiteral("staging folder"));
        for (int i = 0; i < zip.FileCount(); ++i) {
            const QString entry = zip.GetFileName(i);
            if (entry.endsWith(QLatin1Char('/')))
                continue;
            zip.Extract(i, staging, true);
        }
        zip.Close();
        if (!current) {
            // The template step runs only for the type "LtTemplete", and only when the first
            // conversion reported success, because && stops at a false result.
            if (TUserAssetsCompatible::DoMakeCompatible_2_2(staging, QString()) && oldType == QLatin1String("LtTemplete"))
                TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(staging);
            QFile::remove(staging + QStringLiteral("/zizaze.property"));
            QFile::remove(staging + QStringLiteral("/compatible.dat"));
        }
        // Staging and target share a parent folder, so this is a plain rename and not a copy, and
        // the library appears under its final name complete.
        if (!QDir().rename(staging, target))
            throw EHalvikError(QStringLiteral("rename"));
        pugi::xml_document doc;
        if (!LoadXml(doc, indexPath))
            throw EHalvikError(QStringLiteral("index"));
        AppendNewLib(doc, id, name, QString());
        if (!SaveXml(doc, indexPath))
            throw EHalvikError(QStringLiteral("index"));
    } catch (...) {
        QDir(staging).removeRecursively();
        // The target folder goes only if the index does not list the id. Should the save have
        // reached the disk in spite of the error, the folder stays, since an element without its
        // folder would be worse.
        if (!FindLibElementInFile(indexPath, id))
            QDir(target).removeRecursively();
        return fail(msgImportFail);
    }
    auto *lib = new TZorvUserLibAsset(id, this);
    // Folder and index entry are in place by now, so the import counts as done. If reading the
    // components throws, the library is still listed, just without them.
    try {
        lib->ReLoad();
    } catch (...) {
        lib->Clear();
    }
    FUserLibList.append(lib);
    FShowUserLibList.append(lib);
    SortUserLibsByName(FShowUserLibList);
    SortUserLibsByName(FUserLibList);
    return lib;
}

bool TZorvUserLibGroup::FindLibElementInFile(const QString &AIndexPath, const QString &AID)
{
    pugi::xml_document doc;
    return LoadXml(doc, AIndexPath) && FindLibElement(doc, AID);
}

// The archive is a temporary file inside the library's own folder. An old one must be removed
// first; if that fails, the result is empty, so a caller never gets a stale archive.
QString TZorvUserLibGroup::CompressLib(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || lib->GetPath().isEmpty())
        return QString();
    const QString file = lib->GetPath() + QStringLiteral("/templib.zip");
    if (QFileInfo::exists(file) && !QFile::remove(file))
        return QString();
    return lib->CompressLib(file) ? file : QString();
}

bool TZorvUserLibGroup::IsValidLibFile(const QString &AFileName)
{
    return UserLibStore::IsValidLibFile(AFileName);
}

bool TZorvUserLibGroup::IsValidOldLibFile(const QString &AFileName)
{
    return UserLibStore::IsValidOldLibFile(AFileName);
}

QString TZorvUserLibGroup::GetOldLibType(const QString &AFileName)
{
    return UserLibStore::GetOldLibType(AFileName);
}

// ---- cloud results ------------------------------------------------------------

namespace {

/** The element of a library the cloud no longer holds: unshared, hidden, flagged. */
bool WriteCloudDeleted(const QString &AIndexPath, const QString &AID, bool AIsPublic)
{
    return EditLibElement(AIndexPath, AID, [&](pugi::xml_node el) {
        if (!el)
            return;
        SetBoolAttr(el, "share", false);
        SetAttr(el, "sharecount", QStringLiteral("0"));
        SetBoolAttr(el, "show", false);
        if (AIsPublic)
            SetBoolAttr(el, "isaddpubliclib", false);
        SetBoolAttr(el, "isclouddeleted", true);
    });
}

} // namespace

bool TZorvUserLibGroup::AfterCheckSyncInfo(const QString &AID, TUserLibCloudState AState)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib)
        return false;
    const bool isPublic = lib->Info().IsPublicLib;
    if (!WriteCloudDeleted(GetIndexPath(), AID, isPublic))
        return false;
    if (AState == TUserLibCloudState::csDelete) {
        TZorvUserLibInfo &info = lib->Info();
        info.IsShared = false;
        info.IsShow = false;
        info.ShareCount = 0;
        if (isPublic)
            info.IsAddPublicLib = false;
        info.IsCloudDeleted = true;
        FShowUserLibList.removeAll(lib);
    }
    return true;
}

bool TZorvUserLibGroup::AfterCheckLocalPublicLib(const QString &AID, TUserLibCloudState AState)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib)
        return false;
    if (!WriteCloudDeleted(GetIndexPath(), AID, lib->Info().IsPublicLib))
        return false;
    if (AState != TUserLibCloudState::csDelete)
        return true;
    return RemoveLib(lib, true);
}

bool TZorvUserLibGroup::AfterCheckDownloadPublicLibComplete(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [](pugi::xml_node el) {
            if (!el)
                return;
            SetBoolAttr(el, "isaddpubliclib", true);
            SetBoolAttr(el, "isclouddeleted", false);
        }))
        return false;
    lib->Info().IsAddPublicLib = true;
    lib->Info().IsCloudDeleted = false;
    return true;
}

// Replaces the library's content with the downloaded archive but keeps components that exist only
// here. Example: the local index lists A, B and a deleted C, the archive lists A and D. The new
// index then lists A, D and B; C is dropped, and since B was kept the library is marked modified,
// as the cloud does not have it yet.
bool TZorvUserLibGroup::AfterDownloadUserLibComplete(const QString &AID, const QByteArray &AStream)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || lib->GetPath().isEmpty() || !QFileInfo(GetIndexPath()).isFile() || !IsValidLibData(AStream))
        return false;
    // The new content is built beside the library: a copy of what is there, the archive over it,
    // and the local components the archive lacks kept in its index. Only a whole folder replaces
    // the library, so a failed download changes nothing.
    const QString path = lib->GetPath();
    const QString staging = GetPath() + QStringLiteral("/.download-") + NewGuidString();
    const QString old = GetPath() + QStringLiteral("/.replaced-") + NewGuidString();
    auto fail = [&]() {
        QDir(staging).removeRecursively();
        return false;
    };
    if (!QDir().mkpath(staging))
        return fail();
    if (QFileInfo(path).isDir()) {
        // Hidden files are asked for explicitly, because QDirIterator would leave them out and
        // they would be lost when the copy replaces the folder.
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = staging + QLatin1Char('/') + QDir(path).relativeFilePath(file);
            if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
                return fail();
        }
    }
    pugi::xml_document local;
    const bool hadLocal = LoadXml(local, staging + QStringLiteral("/index.xml"));
    // The old index is held in memory by now and must leave the staging folder: otherwise an
    // archive without an index.xml would pass the check below with the old index taken for the new
    // one.
    QFile::remove(staging + QStringLiteral("/index.xml"));
    if (!ExtractArchive(AStream, staging, nullptr, nullptr))
        return fail();
    pugi::xml_document fresh;
    if (!LoadXml(fresh, staging + QStringLiteral("/index.xml")))
        return fail();
    bool keptLocal = false;
    if (hadLocal) {
        QSet<QString> known;
        pugi::xml_node root = fresh.document_element();
        for (pugi::xml_node el : root.children("component"))
            known.insert(QString::fromUtf8(el.attribute("id").value()));
        for (pugi::xml_node el : local.document_element().children("component")) {
            const QString id = QString::fromUtf8(el.attribute("id").value());
            // A local component is carried over only if the archive lacks it, it is not marked
            // deleted, its id is a plain name and its file is really in the staging folder. Adding
            // the id to the set afterwards keeps a duplicate in the local index from being copied
            // twice.
            if (known.contains(id) || TextToBool(QString::fromUtf8(el.attribute("isdeleted").value())) ||
                !IsSafeStoreName(id) || !QFileInfo(staging + QLatin1Char('/') + id + QStringLiteral(".xml")).isFile())
                continue;
            known.insert(id);
            root.append_copy(el);
            keptLocal = true;
        }
        if (keptLocal && !SaveXml(fresh, staging + QStringLiteral("/index.xml")))
            return fail();
    }
    // The swap takes two renames, with the old folder set aside until the group index is saved. If
    // the second rename or the save fails, the old folder is moved back under its name.
    if (QFileInfo(path).isDir() && !QDir().rename(path, old))
        return fail();
    if (!QDir().rename(staging, path)) {
        QDir().rename(old, path);
        return fail();
    }
    if (!EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
            if (!el)
                return;
            SetBoolAttr(el, "share", true);
            SetBoolAttr(el, "ismotified", keptLocal);
            SetBoolAttr(el, "isneeddownload", false);
        })) {
        QDir(path).removeRecursively();
        QDir().rename(old, path);
        return false;
    }
    QDir(old).removeRecursively();
    lib->Clear();
    lib->Load();
    TZorvUserLibInfo &info = lib->Info();
    info.IsNeedDownlaod = false;
    info.IsShared = true;
    info.IsMotified = keptLocal;
    // A public library is made visible once its content is here. Others keep the state they had,
    // and a hidden one is taken out of the visible list.
    if (info.IsPublicLib)
        ShowLib(AID, true);
    if (!info.IsShow)
        FShowUserLibList.removeAll(lib);
    return true;
}

bool TZorvUserLibGroup::AfterGetShareUsersComplete(const QString &AID, int ACount)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [ACount](pugi::xml_node el) {
            if (el)
                SetAttr(el, "sharecount", QString::number(ACount));
        }))
        return false;
    lib->Info().ShareCount = ACount;
    return true;
}

// Stores the cloud id given on publishing; from then on FindLibByLibID can match this library with
// entries of the cloud lists.
bool TZorvUserLibGroup::AfterPublishComplete(const QString &AID, const QString &ALibID, const QString &AVersion)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
            if (!el)
                return;
            SetAttr(el, "libid", ALibID);
            SetAttr(el, "version", AVersion);
            SetBoolAttr(el, "ismotified", false);
            SetBoolAttr(el, "share", true);
        }))
        return false;
    TZorvUserLibInfo &info = lib->Info();
    info.LibID = ALibID;
    info.Version = AVersion;
    info.IsMotified = false;
    info.IsShared = true;
    return true;
}

// Undoes AfterPublishComplete: without a cloud id the lists from the cloud no longer match the
// library, and the version returns to "1", the value a new library folder starts with.
bool TZorvUserLibGroup::AfterUnpublishUserLibComplete(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [](pugi::xml_node el) {
            if (!el)
                return;
            SetAttr(el, "libid", QString());
            SetAttr(el, "version", QStringLiteral("1"));
            SetBoolAttr(el, "ismotified", false);
            SetBoolAttr(el, "share", false);
        }))
        return false;
    TZorvUserLibInfo &info = lib->Info();
    info.LibID.clear();
    info.Version = QStringLiteral("1");
    info.IsMotified = false;
    info.IsShared = false;
    return true;
}

// The flags are set before RemoveLib because that call may delete the object. With false as second
// argument the element stays in the index, and a public library remains listed but hidden.
bool TZorvUserLibGroup::AfterRemovePublicLibComplete(const QString &AID)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [](pugi::xml_node el) {
            if (!el)
                return;
            SetBoolAttr(el, "isaddpubliclib", false);
            SetBoolAttr(el, "share", false);
        }))
        return false;
    lib->Info().IsAddPublicLib = false;
    lib->Info().IsShared = false;
    return RemoveLib(lib, false);
}

bool TZorvUserLibGroup::AfterGetUserLibSyncInfoComplete(const QString &AID, const QString &AVersion,
                                                        const QStringList &AToUpload, const QStringList &AToDelete,
                                                        const QString &ANewIndex)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !QFileInfo(GetIndexPath()).isFile())
        return false;
    // This has to come first: it writes the library's new index, from which name and description
    // are taken for the group index below. A refused answer ends here with the group index
    // untouched.
    if (!lib->AfterGetUserLibSyncInfoComplete(ANewIndex, AToDelete, AToUpload))
        return false;
    pugi::xml_document index;
    QString name, description;
    if (LoadXml(index, lib->GetIndexPath())) {
        // Decoding and then encoding again brings the text into the one encoded form that the
        // group index uses.
        name = URLEncodeSafe(URLDecodeSafe(QString::fromUtf8(index.document_element().attribute("name").value())));
        description =
            URLEncodeSafe(URLDecodeSafe(QString::fromUtf8(index.document_element().attribute("description").value())));
    }
    if (!EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
            if (!el)
                return;
            SetAttr(el, "name", name);
            SetAttr(el, "description", description);
            SetAttr(el, "version", AVersion);
            SetBoolAttr(el, "ismotified", false);
        }))
        return false;
    lib->ReadInfo();
    return true;
}

// The library takes its new index first, then the group index gets the new version and both change
// flags are cleared. The result is that of the final reload.
bool TZorvUserLibGroup::AfterUploadUserLibPatchComplete(const QString &AID, const QString &AVersion,
                                                        const QString &ANewIndex)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !lib->AfterUploadUserLibPatchComplete(ANewIndex))
        return false;
    if (!EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
            if (!el)
                return;
            SetAttr(el, "version", AVersion);
            SetBoolAttr(el, "ismotified", false);
            SetBoolAttr(el, "isthumbmotified", false);
        }))
        return false;
    return lib->ReLoad();
}

// Brings the local libraries into line with the account's cloud list. An unknown entry becomes a
// new library waiting for download, a public library that was not added is registered again, and
// one of the user's own gets its share count. Other libraries are left alone.
bool TZorvUserLibGroup::AfterGetAllCloudUserLibInfoComplete(const QList<TZorvUserLibSyncInfo> &AList)
{
    const QString email = CurrentAccountUser().Email;
    bool hadOutcome = false;
    bool result = false;
    for (const TZorvUserLibSyncInfo &entry : AList) {
        TZorvUserLibAsset *lib = FindLibByLibID(entry.LibID);
        if (entry.LibID.isEmpty())
            continue; // an entry without a cloud id names no library
        if (!lib) {
            const QString id =
                Add(TZorvUserLibEntry{URLDecodeSafe(entry.Name), URLDecodeSafe(entry.Description), QString()},
                    entry.LibID);
            if (id.isEmpty())
                continue;
            const bool mine = entry.OwnerEmail == email;
            const bool saved = EditLibElement(GetIndexPath(), id, [&](pugi::xml_node el) {
                if (!el)
                    return;
                SetAttr(el, "libid", entry.LibID);
                SetAttr(el, "version", entry.Version);
                if (entry.isPublic)
                    SetBoolAttr(el, "ispubliclib", true);
                if (!entry.OwnerEmail.isEmpty()) {
                    SetAttr(el, "owneremail", entry.OwnerEmail);
                    // Add enters the signed-in user as owner. For someone else's library that is
                    // wrong, and the cloud entry brings only an e-mail address, so id and name are
                    // blanked instead of left pointing at the current user.
                    if (!mine) {
                        SetAttr(el, "ownerid", QString());
                        SetAttr(el, "ownername", QString());
                    } else {
                        SetAttr(el, "sharecount", QString::number(entry.SharedCount));
                    }
                }
                SetBoolAttr(el, "share", true);
                // Only the frame of the library may exist so far; the flag stands until
                // AfterDownloadUserLibComplete has put the content in place and clears it.
                SetBoolAttr(el, "isneeddownload", true);
            });
            if (saved) {
                if (TZorvUserLibAsset *added = FindLib(id)) {
                    TZorvUserLibInfo &info = added->Info();
                    info.LibID = entry.LibID;
                    info.Version = entry.Version;
                    if (entry.isPublic)
                        info.IsPublicLib = true;
                    info.OwnerEmail = entry.OwnerEmail;
                    if (!mine) {
                        info.OwnerID.clear();
                        info.OwnerName.clear();
                    } else {
                        info.ShareCount = entry.SharedCount;
                    }
                    info.IsShared = true;
                    info.IsNeedDownlaod = true;
                }
            }
            hadOutcome = true;
            // Each entry that leads to an action overwrites the result, so the last one decides: a
            // failed save followed by a successful one gives true, the reverse gives false.
            result = saved;
        } else if (lib->Info().IsPublicLib && !lib->Info().IsAddPublicLib) {
            const TZorvUserLibInfo &own = lib->Info();
            TZorvPublicLibInfo again;
            again.LibID = own.LibID;
            // RegisterPublicLib expects the name encoded, as the service sends it, while Info()
            // holds it plain, so it is encoded here. The owner name is passed plain because
            // RegisterPublicLib encodes that one itself.
            again.Name = URLEncodeSafe(own.Name);
            again.Version = own.Version;
            again.OwnerID = own.OwnerID;
            again.OwnerEmail = own.OwnerEmail;
            again.OwnerName = own.OwnerName;
            again.IsAdd = true;
            again.PreviewURL = own.PreviewURL;
            const bool ok = RegisterPublicLib(again, own.ID, true, false);
            if (ok) {
                lib->Clear();
                lib->Load();
            }
            hadOutcome = true;
            result = ok;
        } else if (!lib->Info().IsPublicLib && lib->CheckPermission()) {
            // Updated in memory only; the "sharecount" in the index is written by
            // AfterGetShareUsersComplete.
            lib->Info().ShareCount = entry.SharedCount;
            hadOutcome = true;
            result = true;
        }
    }
    if (hadOutcome && result)
        SortUserLibsByName(FUserLibList);
    return hadOutcome && result;
}

// Registers each entry of the public catalogue, adding those not known yet. As with the cloud
// list, the last entry registered decides the result, and an entry that Add refuses leaves it
// unchanged.
bool TZorvUserLibGroup::AfterGetAllPublicLibInfoComplete(const QList<TZorvPublicLibInfo> &AList)
{
    const QString email = CurrentAccountUser().Email;
    bool result = false;
    for (const TZorvPublicLibInfo &entry : AList) {
        if (entry.LibID.isEmpty())
            continue;
        if (TZorvUserLibAsset *lib = FindLibByLibID(entry.LibID)) {
            result = RegisterPublicLib(entry, lib->Info().ID, true, false);
            continue;
        }
        const QString id = Add(
            TZorvUserLibEntry{URLDecodeSafe(entry.Name), URLDecodeSafe(entry.Description), QString()}, entry.LibID);
        // A newly added library stays visible only if the signed-in user owns it; others are
        // hidden, though Add has just put them into the visible list. It still needs its content,
        // hence the download flag, which a library found above is not given.
        if (!id.isEmpty())
            result = RegisterPublicLib(entry, id, entry.OwnerEmail == email, true);
    }
    if (result)
        Sort();
    return result;
}

// Writes a catalogue entry into the group index and then into the object. AKeepShow leaves the
// visibility as it is and does not turn it on; ANeedDownload likewise only sets its flag and never
// clears it.
bool TZorvUserLibGroup::RegisterPublicLib(const TZorvPublicLibInfo &AInfo, const QString &AID, bool AKeepShow,
                                          bool ANeedDownload)
{
    TZorvUserLibAsset *lib = FindLib(AID);
    if (!lib || !EditLibElement(GetIndexPath(), AID, [&](pugi::xml_node el) {
            if (!el)
                return;
            SetAttr(el, "name", AInfo.Name);
            SetAttr(el, "libid", AInfo.LibID);
            SetAttr(el, "version", AInfo.Version);
            SetAttr(el, "ownerid", AInfo.OwnerID);
            SetAttr(el, "ownername", URLEncodeSafe(AInfo.OwnerName));
            SetAttr(el, "owneremail", AInfo.OwnerEmail);
            SetBoolAttr(el, "share", true);
            if (ANeedDownload)
                SetBoolAttr(el, "isneeddownload", true);
            if (!AKeepShow)
                SetBoolAttr(el, "show", false);
            SetBoolAttr(el, "isclouddeleted", false);
            SetBoolAttr(el, "ispubliclib", true);
            SetBoolAttr(el, "isaddpubliclib", AInfo.IsAdd);
            SetAttr(el, "previewurl", AInfo.PreviewURL);
        }))
        return false;
    TZorvUserLibInfo &info = lib->Info();
    // The name arrives encoded and goes into the index unchanged, so it is decoded for memory; the
    // owner name arrives plain, so it is encoded for the index and copied as it is here.
    info.Name = URLDecodeSafe(AInfo.Name);
    info.LibID = AInfo.LibID;
    info.Version = AInfo.Version;
    info.OwnerID = AInfo.OwnerID;
    info.OwnerName = AInfo.OwnerName;
    info.OwnerEmail = AInfo.OwnerEmail;
    info.IsShared = true;
    if (ANeedDownload)
        info.IsNeedDownlaod = true;
    if (!AKeepShow) {
        info.IsShow = false;
        FShowUserLibList.removeAll(lib);
    }
    info.IsAddPublicLib = AInfo.IsAdd;
    info.IsPublicLib = true;
    info.PreviewURL = AInfo.PreviewURL;
    return true;
}
