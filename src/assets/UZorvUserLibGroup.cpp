#include "UZorvUserLibGroup.h"

#include "UUserAssetsCompatible.h"
#include "UUserLibStore.h"

#include <document/UZorvAccountAccess.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

using namespace UserLibStore;

namespace {

constexpr int kMaxArchiveEntries = 20000;
constexpr qint64 kMaxArchiveExpanded = qint64(1) << 30;

std::string Utf8(const QString &AText)
{
    return AText.toStdString();
}

pugi::xml_node FindLibElement(pugi::xml_document &ADoc, const QString &AID)
{
    const std::string id = Utf8(AID);
    for (pugi::xml_node lib : ADoc.document_element().children("lib"))
        if (id == lib.attribute("id").value())
            return lib;
    return pugi::xml_node();
}

/** Reads the group index, lets @p AEdit change the library's element (a null node when the
 *  index no longer holds it) and writes the index back; false when either file step fails. */
template <typename TEdit> bool EditLibElement(const QString &AIndexPath, const QString &AID, TEdit &&AEdit)
{
    pugi::xml_document doc;
    if (!LoadXml(doc, AIndexPath))
        return false;
    AEdit(FindLibElement(doc, AID));
    return SaveXml(doc, AIndexPath);
}

void SetAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a = Utf8(AValue).c_str();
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
    root.append_attribute("id") = Utf8(AID).c_str();
    root.append_attribute("name") = Utf8(URLEncodeSafe(AName)).c_str();
    root.append_attribute("description") = Utf8(URLEncodeSafe(ADescription)).c_str();
    root.append_attribute("version") = "1";
    return SaveXml(index, APath + QStringLiteral("/index.xml"));
}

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

void TZorvUserLibGroup::SetTestPath(const QString &APath)
{
    FTestPath = APath;
}

QString TZorvUserLibGroup::GetPath() const
{
    if (FTestMode)
        return FTestPath;
    return AccountStorePath(CurrentAccountUser().Email, FLibRoot);
}

QString TZorvUserLibGroup::GetIndexPath() const
{
    const QString path = GetPath();
    return path.isEmpty() ? QString() : path + QStringLiteral("/index.xml");
}

void TZorvUserLibGroup::Clear()
{
    FShowUserLibList.clear();
    qDeleteAll(FUserLibList);
    FUserLibList.clear();
}

bool TZorvUserLibGroup::Load()
{
    Clear();
    const QString path = GetPath();
    if (path.isEmpty())
        return true;
    EnsureAccountStore(path);
    pugi::xml_document doc;
    if (!LoadXml(doc, GetIndexPath())) {
        WriteLog(QStringLiteral("The user library index of %1 does not parse; it is kept as %2.")
                     .arg(path, KeepBrokenGroupIndex(GetIndexPath())));
        return true;
    }
    for (pugi::xml_node el : doc.document_element().children("lib")) {
        const QString id = QString::fromUtf8(el.attribute("id").value());
        if (id.isEmpty())
            continue; // an empty id would stand for a new library
        TZorvUserLibAsset *lib = nullptr;
        try {
            lib = new TZorvUserLibAsset(id, this);
            if (lib->Info().IsDeleted || !lib->CheckUserLib()) {
                delete lib;
                continue;
            }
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
        const std::string cloud = Utf8(ACloudID);
        for (pugi::xml_node lib : doc.document_element().children("lib"))
            if (cloud == lib.attribute("libid").value()) {
                id = QString::fromUtf8(lib.attribute("id").value());
                reused = true;
                break;
            }
    }
    if (!IsSafeStoreName(id))
        return QString();
    if (!reused) {
        AppendNewLib(doc, id, AEntry.Name, AEntry.Description);
        if (!SaveXml(doc, indexPath))
            return QString();
    }
    if (!MakeUserLibFolder(GetPath() + QLatin1Char('/') + id, id, AEntry.Name, AEntry.Description, AEntry.ThumbPath))
        return QString();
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

bool TZorvUserLibGroup::RemoveLib(TZorvUserLibAsset *ALib, bool ADeleteElement)
{
    if (!ALib || !ALib->DeleteLib())
        return false;
    const bool isPublic = ALib->Info().IsPublicLib;
    const bool saved = EditLibElement(GetIndexPath(), ALib->Info().ID, [&](pugi::xml_node el) {
        if (!el)
            return;
        if (ADeleteElement) {
            el.parent().remove_child(el);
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
        ALib->Clear();
        ALib->ReadInfo();
        FShowUserLibList.removeAll(ALib);
    }
    return true;
}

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

TZorvUserLibAsset *TZorvUserLibGroup::ImportLibFile(const QString &AFileName, QString *AError)
{
    auto fail = [&](TZorvMessageID AID) -> TZorvUserLibAsset * {
        if (AError)
            *AError = MessageTable[AID];
        return nullptr;
    };
    const QFileInfo info(AFileName);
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
    const QString name = info.completeBaseName();
    try {
        TZipFileEx zip;
        zip.Open(AFileName, zmRead);
        if (zip.FileCount() > kMaxArchiveEntries)
            return fail(msgUserLibImportLibFailedHint);
        qint64 expanded = 0;
        for (int i = 0; i < zip.FileCount(); ++i)
            expanded += zip.GetUncompressedSize(i);
        if (expanded > kMaxArchiveExpanded)
            return fail(msgUserLibImportLibFailedHint);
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
            if (TUserAssetsCompatible::DoMakeCompatible_2_2(staging, QString()) && oldType == QLatin1String("LtTemplete"))
                TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(staging);
            QFile::remove(staging + QStringLiteral("/zizaze.property"));
            QFile::remove(staging + QStringLiteral("/compatible.dat"));
        }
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
        if (!FindLibElementInFile(indexPath, id))
            QDir(target).removeRecursively();
        return fail(msgImportFail);
    }
    auto *lib = new TZorvUserLibAsset(id, this);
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
